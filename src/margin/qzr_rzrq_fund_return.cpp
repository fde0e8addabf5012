/*
 * Takes a cash repayment from the debt query to the confirmed request. Each debt answer refreshes
 * the column indexes and the rows in pAyData_, from which setSelectData fills the figures and
 * OnSend later takes the currency type. Both button handlers run CheckInput before OnSend(false),
 * which only asks; OnConfirmed then calls OnSend(true), which sends. An accepted repayment answer
 * empties the amount and queries the debts again, so the figures on screen come from the server
 * and are not computed here.
 */
#include "margin/qzr_rzrq_fund_return.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/format.h"
#include "trade/qzr_trade_input_rules.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr int64_t kFundReturnTagRepay = 4000;
constexpr int64_t kFundReturnTagOk = 10000;
// The tool bar and the form's own buttons both use this tag; the next one belongs to the form
// alone.
constexpr int64_t kFundReturnTagRefresh = 6802;
constexpr int64_t kFundReturnTagRefreshButton = 10001;

// The debt answer's index fields and the members they set.
struct FundReturnIndex {
  const char* field;
  // A pointer to member, so one loop can fill all the indexes. The table itself has to stay inside
  // takeDebts, because these members are private and cannot be named at namespace scope.
  int32_t qzrRZRQFundReturn::*member;
};

}  // namespace

qzrRZRQFundReturn::qzrRZRQFundReturn() = default;
qzrRZRQFundReturn::~qzrRZRQFundReturn() = default;

void qzrRZRQFundReturn::setFrame(gfx::Rect frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  // A hidden bar takes no room, so the form then gets the full height.
  const bool bar = pTradeToolBar() && !pTradeToolBar()->isHidden();
  const gfx::Rect b = bounds();
  // The lower bound of 0 keeps the height from going negative when the view is shorter than the
  // bar.
  const gfx::Rect formFrame(0, 0, b.size.width, std::max(0.0, b.size.height - (bar ? kTradeToolBarHeight : 0)));
  if (!pFundReturn_) {
    pFundReturn_ = qzrUIVCBaseView::create(formFrame);
    // Needs a shared_ptr that already owns this view; otherwise the delegate is an empty pointer
    // and button clicks have nowhere to go. That is why the form is made here and not in the
    // constructor.
    pFundReturn_->setQzrDelegate(weak_from_this());
    pFundReturn_->setTableConfig("qzrRZRQTradeFundReturn");
    // One row of order controls on a tablet: the tool bar's.
    HideOrderRowForToolBar(*pFundReturn_);
    addSubview(pFundReturn_);
  } else {
    pFundReturn_->setFrame(formFrame);
  }
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

std::string qzrRZRQFundReturn::editorText(int64_t tag) const {
  return pFundReturn_ ? pFundReturn_->GetEidtorText(tag).value_or("") : std::string();
}

void qzrRZRQFundReturn::ClearData() {
  // Only the amount is the user's entry; the debt figures come from the server and stay.
  if (pFundReturn_) pFundReturn_->setEditorText("", std::nullopt, kRZRQRepayAmount, false);
}

void qzrRZRQFundReturn::OnRequestData() {
  sys::Value fields = sys::Value::object();
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  SendCreditRequest("406", std::move(fields));
}

// ---- answers

std::optional<uint64_t> qzrRZRQFundReturn::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // An answer that is null or not accepted by TakeCreditAnswer changes nothing; 0 is returned in
  // every case.
  if (!answer || !TakeCreditAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 406: takeDebts(*answer); break;
    case 421: {
      // The server's own text is preferred, and the fixed success text stands in when it is empty.
      const std::string message = answer->GetErrorMessage().value_or("");
      showMessageBox(*this, message.empty() ? std::string("还款成功!") : message, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
      // The amount is emptied before the new query, so the repaid sum does not stay ready to be
      // sent again.
      ClearData();
      OnRequestData();
      break;
    }
    default: break;
  }
  return 0;
}

void qzrRZRQFundReturn::takeDebts(qzrNewMSParse& answer) {
  static const FundReturnIndex indexes[] = {
      {"DBBLINDEX", &qzrRZRQFundReturn::nDBBLIndex_},
      {"FZZJEINDEX", &qzrRZRQFundReturn::nFZZJEIndex_},
      {"FZJEINDEX", &qzrRZRQFundReturn::nFZJEIndex_},
      {"FZLXINDEX", &qzrRZRQFundReturn::nFZLXIndex_},
      {"ZJHKIndex", &qzrRZRQFundReturn::nZJHKIndex_},
      {"RZRQINDEX", &qzrRZRQFundReturn::nRZRQIndex_},
      {"FareDebitIndex", &qzrRZRQFundReturn::nFareDebitIndex_},
      {"OtherDebitIndex", &qzrRZRQFundReturn::nOtherDebitIndex_},
      {"CreditBalanceIndex", &qzrRZRQFundReturn::nCreditBalanceIndex_},
      {"FinanceDebitIndex", &qzrRZRQFundReturn::nFinanceDebitIndex_},
      {"MONEYTYPEINDEX", &qzrRZRQFundReturn::nMoneyTypeIndex_},
      {"MONEYNAMEINDEX", &qzrRZRQFundReturn::nMoneyNameIndex_},
      {"KZCDBINDEX", &qzrRZRQFundReturn::nKZCDBIndex_},
  };
  // The columns are looked up again for each answer, before any row is read, since they describe
  // this answer's grid.
  for (const FundReturnIndex& index : indexes) this->*index.member = IndexField(answer, index.field);
  // Cleared before the grid test, so an answer without one leaves no old rows behind;
  // setSelectData then refuses row 0, and OnSend leaves out the currency type.
  pAyData_.clear();
  if (!answer.GetNSData("Grid")) return;
  const auto rows = answer.GetArrayByName("Grid");
  std::vector<std::string> currencies;
  // Row 0 is skipped, so a grid of three rows gives two debts and grid row 1 becomes pAyData_[0].
  // Later indexes count from that first debt.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (const std::string* name = CellAt(rows[r], nMoneyNameIndex_)) currencies.push_back(*name);
    pAyData_.push_back(rows[r]);
  }
  // Keeps the currency list from being empty when no row carries a name.
  if (currencies.empty()) currencies.push_back("人民币");
  // The stored selection, the list's selected entry and the shown row are all set to 0 together,
  // so the figures and the currency that OnSend uses describe the same debt.
  nCurrentSelect_ = 0;
  if (pFundReturn_) pFundReturn_->setComBoxData(currencies, currencies, 0, kRZRQRepayCurrency);
  setSelectData(0);
}

void qzrRZRQFundReturn::setSelectData(int32_t row) {
  // Row 0 of an empty list ends here, so takeDebts can call this without checking that it found a
  // debt.
  if (!pFundReturn_ || row < 0 || static_cast<std::size_t>(row) >= pAyData_.size()) return;
  const auto& cells = pAyData_[static_cast<std::size_t>(row)];
  const std::pair<int64_t, int32_t> shown[] = {
      {kRZRQRepayDebt, nFZJEIndex_}, {kRZRQRepayInterest, nFZLXIndex_}, {kRZRQRepayable, nZJHKIndex_}};
  // A cell that CellAt does not find is passed over, and its control keeps the text it had.
  for (const auto& [tag, index] : shown)
    if (const std::string* cell = CellAt(cells, index)) pFundReturn_->setEditorText(*cell, std::nullopt, tag, false);
}

// ---- repaying

bool qzrRZRQFundReturn::CheckInput() {
  if (MoneyRequestBusy()) return false;
  // The amount is read as the exact decimal it is: whole cents, at least one, within the
  // money rule's range; the form's one message says what is wrong.
  if (!qzrCheckInput(qzrInputKind::Money, editorText(kRZRQRepayAmount))) return true;
  const std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  showMessageBox(*this, "还款金额输入不正确!", 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), title);
  return false;
}

// Both kinds of outcome lead to the same query, so the parameter is not needed.
void qzrRZRQFundReturn::OnMoneyLinkBack(qzrMoneyKind) { OnRequestData(); }

void qzrRZRQFundReturn::ShowMoneyFiguresNotKnown() {
  ShowNotKnown(pFundReturn_.get(), {kRZRQRepayDebt, kRZRQRepayInterest, kRZRQRepayable});
}

void qzrRZRQFundReturn::OnSend(bool send) {
  // Read on both passes: once for the confirmation text and again for the request, as no copy is
  // kept in between.
  const std::string amount = editorText(kRZRQRepayAmount);
  if (!send) {
    ShowMoneyConfirm(qzrMoneyKind::Repay, sys::sprintf("还款类型:现金还款\r\n还款金额:%@\r\n是否确认还款？", amount),
                     kConfirmTag, "直接还款", "还款", "取消");
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["Volume"] = amount;
  // The list may be empty if no debts have arrived. The repayment then goes out without MoneyType,
  // as it also does when the cell is missing or empty.
  if (nCurrentSelect_ >= 0 && static_cast<std::size_t>(nCurrentSelect_) < pAyData_.size()) {
    const std::string* type = CellAt(pAyData_[static_cast<std::size_t>(nCurrentSelect_)], nMoneyTypeIndex_);
    if (type && !type->empty()) fields["MoneyType"] = *type;
  }
  SendCreditMoneyRequest(qzrMoneyKind::Repay, "421", std::move(fields), kNamedLimit);
}

void qzrRZRQFundReturn::OnConfirmed(int32_t tag) {
  // This is the one place that passes true, so a repayment is sent only after the confirmation
  // with this tag.
  if (tag == kConfirmTag) OnSend(true);
}

// ---- buttons

bool qzrRZRQFundReturn::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6801:
      // OnSend does not check the amount itself, so this test has to come first; a refused amount
      // returns false.
      if (!CheckInput()) return false;
      OnSend(false);
      return true;
    case kFundReturnTagRefresh: OnRequestData(); return true;
    default: return qzrBaseTradeView::OnToolbarMenuClick(sender);
  }
}

void qzrRZRQFundReturn::OnButtonClick(qzrUIButton& button) {
  switch (TagCodeOf(button)) {
    case kFundReturnTagRepay:
    case kFundReturnTagOk:
      if (CheckInput()) OnSend(false);
      return;
    case kFundReturnTagRefresh:
    case kFundReturnTagRefreshButton: OnRequestData(); return;
    default: return;
  }
}
