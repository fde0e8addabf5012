/*
 * Turns the base query list into one for third-board quotes by choosing the action, adding filters
 * to the request and handling the tool bar's 3300. The filters are optionals set from outside
 * before a request. A small table translates the type texts into request codes.
 */
#include "trade/qzr_sb_trade_search_view.h"

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"

namespace {

struct SBQuoteType {
  const char* text;
  const char* code;
};

constexpr SBQuoteType kSBQuoteTypes[] = {
    {"定价买入", "OB"}, {"定价卖出", "OS"}, {"意向买入", "HB"}, {"意向卖出", "HS"},
};

}  // namespace

std::string qzrSBQuoteTypeCode(const std::string& typeText) {
  // The text must match exactly: "意向卖出" gives "HS", while "查询全部" is not in the table and gives an
  // empty code.
  for (const auto& type : kSBQuoteTypes)
    if (typeText == type.text) return type.code;
  return {};
}

std::string qzrSBTradeSearchView::GetReqAction(int64_t pageId) {
  // The action is stored as well as returned; an id other than these two returns whatever was
  // stored before.
  if (pageId == 3909 || pageId == 13020) setReqAction("199");
  return reqAction();
}

void qzrSBTradeSearchView::AddSearchInfo(sys::Value& request) {
  request["WTACCOUNTTYPE"] = "SBACCOUNT";
  if (nsStock_) request["StockCode"] = *nsStock_;
  if (nsHQType_ && !nsHQType_->empty()) request["YXMMLB"] = *nsHQType_;
}

bool qzrSBTradeSearchView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender || sender->tag() != 3300) return qzrTradeSearchView::OnToolbarMenuClick(sender);
  const QZRGridRowPtr row = currentRow();
  // Without a selected row or a code cell the tap still counts as handled, so it does not fall
  // through to the base list.
  if (!row) return true;
  const auto code = cellText(*row, nStockCodeIndex());
  if (!code) return true;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(*code);
  if (auto name = cellText(*row, nStockNameIndex()); name && !name->empty()) stock->setStockName(*name);
  qzrPageHub::OnMsg(3300, sys::Param(stock), sys::Param());
  return true;
}
