/*
 * Hosts the account opening form and decides how it starts: with the company its opener named, or
 * with the form's own defaults. FormMade reads the company code, name and nReturn_ when the form
 * is made, so the setters, also reachable by name through registerHooks, must have run by then.
 */
#include "fund/qzr_ui_found_hk_vc.h"

#include "fund/qzr_ui_fund_kh_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

std::shared_ptr<qzrFundBaseTradeView> qzrUIFoundHKVC::MakeForm() { return std::make_shared<qzrUIFundKHView>(); }

// Null while there is no form, or if the form is of another class.
std::shared_ptr<qzrUIFundKHView> qzrUIFoundHKVC::pFundKhView() const {
  return std::dynamic_pointer_cast<qzrUIFundKHView>(pForm());
}

void qzrUIFoundHKVC::FormMade(qzrFundBaseTradeView& form) {
  auto* kh = dynamic_cast<qzrUIFundKHView*>(&form);
  if (!kh) return;
  // Both name and code are needed; with only one of them the form falls back to its defaults.
  if (!nsJJGSMC_.empty() && !nsJJGSDM_.empty()) kh->SetShowMSG(nsJJGSMC_, nsJJGSDM_, nReturn_);
  else kh->SetDefaultData();
}

bool qzrUIFoundHKVC::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrUIFoundHKVC::registerHooks() {
  using P = qzrUIFoundHKVC;
  sys::Hooks::addBuiltin<P>("qzrUIFoundHKVC", "setNsJJGSDM:", [](P& p, const sys::Param& v) { p.setNsJJGSDM(v.asText()); });
  sys::Hooks::addBuiltin<P>("qzrUIFoundHKVC", "setNsJJGSMC:", [](P& p, const sys::Param& v) { p.setNsJJGSMC(v.asText()); });
  sys::Hooks::addBuiltin<P>("qzrUIFoundHKVC", "setNReturn:", [](P& p, const sys::Param& v) {
    // An integer is taken as it is and other values are parsed from their text, so 2 and "2" both
    // store 2.
    p.setNReturn(v.isInt() ? v.asInt() : sys::longLongValue(v.asText()));
  });
}
