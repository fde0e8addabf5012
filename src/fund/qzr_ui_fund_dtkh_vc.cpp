/*
 * Builds the plan form and hands it a copy of the opener's dictionary, which therefore has to be
 * set, by the setter or the named hook, before MakeForm runs; setting it later does not reach the
 * form.
 */
#include "fund/qzr_ui_fund_dtkh_vc.h"

#include "fund/qzr_ui_fund_dtkh_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/value_text.h"
#include "platform/ui/device.h"

std::string QZRUIFundDTKHVC::FixedTitle(int64_t id) const {
  return id == qzrUIFundDTKHView::kChangeID ? "基金定投修改" : "基金定投开户";
}

std::shared_ptr<qzrFundBaseTradeView> QZRUIFundDTKHVC::MakeForm() {
  auto form = std::make_shared<qzrUIFundDTKHView>();
  form->setPDefaultDataDict(pDefaultDataDict_);
  // The plan's fund is the code the base hands the new form.
  if (pDefaultDataDict_) setCurStockCode(sys::dictText(*pDefaultDataDict_, "qzrJJDM"));
  return form;
}

std::shared_ptr<qzrUIFundDTKHView> QZRUIFundDTKHVC::pFundTradeDTKH() const {
  // Null while there is no form or when the form is of another type.
  return std::dynamic_pointer_cast<qzrUIFundDTKHView>(pForm());
}

bool QZRUIFundDTKHVC::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void QZRUIFundDTKHVC::registerHooks() {
  sys::Hooks::addBuiltin<QZRUIFundDTKHVC>(
      "QZRUIFundDTKHVC", "setPDefaultDateDict:", [](QZRUIFundDTKHVC& page, const sys::Param& dict) {
        // A parameter that holds no value leaves the dictionary as it was.
        if (const sys::Value* value = dict.asValue()) page.setPDefaultDateDict(*value);
      });
}
