/*
 * Supplies the conversion form to the fund page base, hands it back under its own type, and
 * registers the by-name hook that passes a stock code to the page as text.
 */
#include "fund/qzr_ui_fund_zh_vc.h"

#include "fund/qzr_fund_zh_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"

std::shared_ptr<qzrFundBaseTradeView> qzrUIFundZHVC::MakeForm() { return std::make_shared<qzrFundZHView>(); }

std::shared_ptr<qzrFundZHView> qzrUIFundZHVC::pFundTradeZH() const {
  return std::dynamic_pointer_cast<qzrFundZHView>(pForm());
}

void qzrUIFundZHVC::registerHooks() {
  sys::Hooks::addBuiltin<qzrUIFundZHVC>(
      "qzrUIFundZHVC", "setCurStockCode:",
      [](qzrUIFundZHVC& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
}
