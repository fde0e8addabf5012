/*
 * Supplies the split and merge form to the base fund page, which does the layout, title and tool
 * bar, and lets the page turn on tablets only.
 */
#include "fund/qzr_ui_fund_cf_vc.h"

#include "fund/qzr_ui_fund_fc_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"

std::shared_ptr<qzrFundBaseTradeView> qzrUIFundCFVC::MakeForm() { return std::make_shared<qzrUIFundFCView>(); }

// Null before the first layout; the page holds its form weakly.
std::shared_ptr<qzrUIFundFCView> qzrUIFundCFVC::pFundTradeCF() const {
  return std::dynamic_pointer_cast<qzrUIFundFCView>(pForm());
}

bool qzrUIFundCFVC::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrUIFundCFVC::registerHooks() {
  sys::Hooks::addBuiltin<qzrUIFundCFVC>(
      "qzrUIFundCFVC", "setCurStockCode:",
      [](qzrUIFundCFVC& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
}
