// qzrRZRQBaseTradeView: the base of the margin forms. Every request goes on the trading link
// with the next request number (the limit the request names) and tokentype "1", so the
// trading header adds the credit session's token and account; an answer counts only when it
// is the form's latest (the shared answer rule), a session-ended answer logs out and shows
// its message, any other failure shows its message; confirmations are boxes with the form's
// own tags.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/value.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_confirm_box.h"

class qzrNewMSParse;
namespace ui {
class View;
}

class qzrRZRQBaseTradeView : public qzrBaseTradeView, public qzrTradeConfirmBoxes {
public:
  using qzrBaseTradeView::OnCommNotify;
  using qzrBaseTradeView::OnRequestData;
  using qzrTradeConfirmBoxes::clickedButtonAtIndex;

  // The confirmation tag of most margin forms.
  static constexpr int32_t kConfirmTag = 4369;
  // The request-number limit of code lists and orders (other requests wrap at 65534).
  static constexpr uint16_t kNamedLimit = 65533;

  std::string className() const override { return "qzrRZRQBaseTradeView"; }

  // Adds Reqno (counter advanced within the limit) and tokentype "1" and sends the action
  // on the trading link; answers the link's result (0: the socket refused it).
  int64_t SendCreditRequest(const std::string& action, sys::Value fields, uint16_t limit = kReqnoLimit);
  // The same, numbered by nextReqnoKept: the answer is taken also after the form's next order
  // took a newer number (what the form asks again once an order's outcome is unknown).
  int64_t SendCreditRequestKept(const std::string& action, sys::Value fields);
  // An order, repayment, return or transfer: tokentype "1", then the base's in-flight rule
  // (SendMoneyRequest). NO when nothing went out.
  bool SendCreditMoneyRequest(qzrMoneyKind kind, const std::string& action, sys::Value fields,
                              uint16_t limit = kReqnoLimit);
  // The answer rule (a session-ended answer's message is shown by it). YES when the form
  // should use the answer.
  bool TakeCreditAnswer(qzrNewMSParse& answer);

  // The name a code-information answer (428, 429) gives for the current code: nothing when
  // it answers another code, or has no Title ("该股票代码不存在!" is shown then).
  std::optional<std::string> TakeStockTitle(qzrNewMSParse& answer, const std::string& currentCode);
  // The shareholder rows of a code-information answer, from row 0: account, account type and
  // quantity of every row with at least three cells and an account.
  static void ReadAccountRows(qzrNewMSParse& answer, std::vector<std::string>& accounts, std::vector<std::string>& types,
                              std::vector<std::string>& quantities);

  // An order or return answer: its message (the success text) when it has one, then ClearData.
  void ShowResultAndClear(qzrNewMSParse& answer);

  // A control's tag code from its page definition, else its view tag.
  static int64_t TagCodeOf(ui::View& control);
  // A column index an answer field gives: -1 when absent or empty, else its integer value.
  static int32_t IndexField(qzrNewMSParse& answer, const char* name);
  // The cell of a row at a column index; nothing when the index is negative or beyond it.
  static const std::string* CellAt(const std::vector<std::string>& row, int32_t index);

};
