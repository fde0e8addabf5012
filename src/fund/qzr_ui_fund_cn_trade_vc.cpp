/*
 * Supplies the on-exchange fund form and its fixed titles to the base fund page, whose
 * device-dependent defaults for title bar and tool bar stay as they are.
 */
#include "fund/qzr_ui_fund_cn_trade_vc.h"

#include "fund/qzr_fund_kinds.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"

// GetTitle asks here when the strings table has no name; an unknown ID gives an empty title.
std::string qzrUIFundCNTradeVC::FixedTitle(int64_t id) const {
  const qzrFundCNKind* kind = qzrFundCNKindOf(id);
  return kind ? kind->title : std::string();
}

std::shared_ptr<qzrFundBaseTradeView> qzrUIFundCNTradeVC::MakeForm() { return std::make_shared<qzrUIFundCNTradeView>(); }

std::shared_ptr<qzrUIFundCNTradeView> qzrUIFundCNTradeVC::pFundTradeCN() const {
  return std::dynamic_pointer_cast<qzrUIFundCNTradeView>(pForm());
}

void qzrUIFundCNTradeVC::registerHooks() {
  sys::Hooks::addBuiltin<qzrUIFundCNTradeVC>(
      "qzrUIFundCNTradeVC", "setCurStockCode:",
      [](qzrUIFundCNTradeVC& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
}
