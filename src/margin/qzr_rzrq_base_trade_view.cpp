/*
 * Gives the margin forms their common ways of sending, accepting and reading. The three senders
 * all set tokentype "1" but differ in numbering: two write the request number themselves, while
 * the money sender leaves it to SendMoneyRequest. An answer passes TakeCreditAnswer first, and the
 * other helpers then read names, account rows and column positions from it.
 */
#include "margin/qzr_rzrq_base_trade_view.h"

#include <memory>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_control_contract.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/text.h"
#include "platform/ui/view.h"

int64_t qzrRZRQBaseTradeView::SendCreditRequest(const std::string& action, sys::Value fields, uint16_t limit) {
  fields["Reqno"] = nextReqno(limit);
  fields["tokentype"] = "1";
  return qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

int64_t qzrRZRQBaseTradeView::SendCreditRequestKept(const std::string& action, sys::Value fields) {
  // The number is kept per action, so the action must be numeric text: "428" is looked up as 428.
  fields["Reqno"] = nextReqnoKept(sys::intValue(action), kReqnoLimit);
  fields["tokentype"] = "1";
  return qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

bool qzrRZRQBaseTradeView::SendCreditMoneyRequest(qzrMoneyKind kind, const std::string& action, sys::Value fields,
                                                  uint16_t limit) {
  fields["tokentype"] = "1";
  return SendMoneyRequest(kind, action, std::move(fields), limit);
}

bool qzrRZRQBaseTradeView::TakeCreditAnswer(qzrNewMSParse& answer) { return TakeAnswer(answer) == qzrTradeAnswer::Take; }

std::optional<std::string> qzrRZRQBaseTradeView::TakeStockTitle(qzrNewMSParse& answer, const std::string& currentCode) {
  const std::string code = answer.GetByName("StockCode").value_or("");
  // An answer for a code that has since been replaced is dropped without a message.
  if (code.empty() || code != currentCode) return std::nullopt;
  const std::string title = answer.GetByNameUnicode("Title").value_or("");
  if (title.empty()) {
    showMessageBox(*this, "该股票代码不存在!", 0, 0);
    return std::nullopt;
  }
  return title;
}

void qzrRZRQBaseTradeView::ReadAccountRows(qzrNewMSParse& answer, std::vector<std::string>& accounts,
                                           std::vector<std::string>& types, std::vector<std::string>& quantities) {
  accounts.clear();
  types.clear();
  quantities.clear();
  for (const auto& row : answer.GetArrayByName("Grid")) {
    // A skipped row is missing from all three lists, so they stay parallel, but their index is not
    // the grid row: if row 1 has no account, row 2 becomes entry 1.
    if (row.size() < 3 || row[0].empty()) continue;
    accounts.push_back(row[0]);
    types.push_back(row[1]);
    quantities.push_back(row[2]);
  }
}

void qzrRZRQBaseTradeView::ShowResultAndClear(qzrNewMSParse& answer) {
  const std::string message = answer.GetErrorMessage().value_or("");
  if (!message.empty()) showMessageBox(*this, message, 0, 0);
  ClearData();
}

int64_t qzrRZRQBaseTradeView::TagCodeOf(ui::View& control) {
  auto* tagged = dynamic_cast<qzrUIBaseViewDelegate*>(&control);
  return tagged && !tagged->qzrtagcode().empty() ? sys::intValue(tagged->qzrtagcode()) : control.tag();
}

int32_t qzrRZRQBaseTradeView::IndexField(qzrNewMSParse& answer, const char* name) {
  const std::string text = answer.GetByName(name).value_or("");
  return text.empty() ? -1 : static_cast<int32_t>(sys::intValue(text));
}

const std::string* qzrRZRQBaseTradeView::CellAt(const std::vector<std::string>& row, int32_t index) {
  // The pointer leads into the caller's row and ends with it.
  return index >= 0 && index < static_cast<int64_t>(row.size()) ? &row[static_cast<std::size_t>(index)] : nullptr;
}
