/*
 * Takes a fund split or merge from the code to the order. A six-character code, typed or given by
 * the opener, is kept in CurStockCode_ and asked for by OnRefresh; takeInformation accepts an
 * answer only for that code and fills the name, the holding and the account lists. The button
 * leads to CheckInput, which puts up a confirmation, and OnConfirmed then calls OnSend. The
 * account lists share one index with the account box, so they must be filled and emptied together.
 */
#include "fund/qzr_ui_fund_fc_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "trade/qzr_trade_input_rules.h"

namespace {

constexpr std::size_t kFCCodeLength = 6;

}  // namespace

qzrUIFundFCView::qzrUIFundFCView() = default;
qzrUIFundFCView::~qzrUIFundFCView() = default;

// Entry 0 pairs 拆分 with "{" and entry 1 pairs 合并 with "}" in ayTypeData(), so both lists must keep
// the same order; selectedDirection() turns the box's index into the code.
const std::vector<std::string>& qzrUIFundFCView::ayType() {
  static const std::vector<std::string> texts = {"拆分", "合并"};
  return texts;
}

const std::vector<std::string>& qzrUIFundFCView::ayTypeData() {
  static const std::vector<std::string> codes = {"{", "}"};
  return codes;
}

void qzrUIFundFCView::setFrame(gfx::Rect frame) {
  const std::optional<bool> made = SetFundFrame(frame, kTableConfig, true);
  // Only a form just made gets the directions; offering them again on a resize would put the
  // choice back to entry 0.
  if (made && *made) qzrTradeTable_->setComBoxData(ayTypeData(), ayType(), 0, kFundFCDirection);
}

// ---- the code

void qzrUIFundFCView::SetDefaultData() {
  if (!qzrTradeTable_ || CurStockCode_.empty()) return;
  qzrTradeTable_->setEditorText(CurStockCode_, std::nullopt, kFundFCCode, false);
  OnRefresh();
}

void qzrUIFundFCView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  // Length is counted in UTF-16 units, not bytes. An emptied field, as ClearData leaves it, has
  // length 0 and sends nothing.
  if (FundTagOf(control) != kFundFCCode || sys::utf16Length(text) != kFCCodeLength) return;
  CurStockCode_ = text;
  OnRefresh();
}

// ---- requests

void qzrUIFundFCView::OnRefresh() {
  if (sys::utf16Length(CurStockCode_) < kFCCodeLength) return;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["StartPos"] = "1";
  fields["Maxcount"] = "100";
  fields["NeedCheck"] = "0";
  SendFundRequest("151", std::move(fields), kWideReqnoLimit);
}

void qzrUIFundFCView::ShowMoneyFiguresNotKnown() { ShowNotKnown(qzrTradeTable_.get(), {kFundFCHolding}); }

int64_t qzrUIFundFCView::selectedAccount() const {
  if (!qzrTradeTable_) return -1;
  const int64_t index = qzrTradeTable_->getComBoxSelctedIndex(kFundFCAccount);
  // Both lists are checked because OnSend indexes ayAccount_ and ayAccountType_ with the same row;
  // with two accounts, 0 and 1 pass and 2 gives -1.
  if (index < 0 || index >= static_cast<int64_t>(ayAccount_.size()) ||
      index >= static_cast<int64_t>(ayAccountType_.size()))
    return -1;
  return index;
}

std::optional<std::string> qzrUIFundFCView::selectedDirection() const {
  if (!qzrTradeTable_) return std::nullopt;
  const int64_t index = qzrTradeTable_->getComBoxSelctedIndex(kFundFCDirection);
  if (index < 0 || index >= static_cast<int64_t>(ayTypeData().size())) return std::nullopt;
  return ayTypeData()[static_cast<std::size_t>(index)];
}

// The tests stop at the first fault. True means only that the confirmation was put up; the order
// leaves later through OnConfirmed.
bool qzrUIFundFCView::CheckInput() {
  if (!qzrTradeTable_ || MoneyRequestBusy()) return false;
  if (FundEditorText(kFundFCCode).empty()) {
    ShowFundMessage("基金公司代码不能为空！");
    return false;
  }
  const std::optional<std::string> name = qzrTradeTable_->GetLabelText(kFundFCName);
  // A label that gives no value passes here and is printed as empty text below; only a present but
  // empty name is refused.
  if (name && name->empty()) {
    ShowFundMessage("数据错误!");
    return false;
  }
  const std::string account = qzrTradeTable_->getComBoxText(kFundFCAccount);
  if (account.empty()) {
    ShowFundMessage("没有可用资金账号进行交易!");
    return false;
  }
  const std::string direction = qzrTradeTable_->getComBoxText(kFundFCDirection);
  if (direction.empty()) {
    ShowFundMessage("委托类型错误!");
    return false;
  }
  const std::string quantity = FundEditorText(kFundFCQuantity);
  if (quantity.empty()) {
    ShowFundMessage("请输入委托数量!");
    return false;
  }
  if (auto fault = qzrInputMessage(qzrInputKind::Quantity, quantity, "委托数量")) {
    ShowFundMessage(*fault);
    return false;
  }
  ShowFundConfirm(sys::sprintf("基金代码:%@\r\n基金名称:%@\r\n委托账号:%@\r\n委托类型:%@\r\n委托数量:%@\r\n\r\n", CurStockCode_,
                               name.value_or(""), account, direction, quantity),
                  kConfirmTitle, "确定", "取消");
  return true;
}

void qzrUIFundFCView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

void qzrUIFundFCView::OnSend() {
  // Account and direction are looked up again after the confirmation; if either has gone, for
  // example because ClearData emptied the accounts, nothing is sent.
  const int64_t row = selectedAccount();
  const std::optional<std::string> direction = selectedDirection();
  if (row < 0 || !direction) return;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["VOLUME"] = FundEditorText(kFundFCQuantity);
  fields["Price"] = "";
  fields["Direction"] = *direction;
  fields["WTACCOUNT"] = ayAccount_[static_cast<std::size_t>(row)];
  fields["WTACCOUNTTYPE"] = ayAccountType_[static_cast<std::size_t>(row)];
  fields["CommBatchEntrustInfo"] = "1";
  SendMoneyRequest(qzrMoneyKind::Fund, "110", std::move(fields));
}

// ---- answers

std::optional<uint64_t> qzrUIFundFCView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 150:
    case 151: takeInformation(*answer); break;
    case 110:
      ShowFundMessage(answer->GetErrorMessage().value_or(""));
      // The form is emptied whatever the message says, so the next order starts from the code
      // again.
      ClearData();
      break;
    default: break;
  }
  return 1;
}

void qzrUIFundFCView::takeInformation(qzrNewMSParse& answer) {
  const std::string code = answer.GetByName("StockCode").value_or("");
  // Drops a late answer: if 111111 was asked for and 222222 typed since, the first answer no
  // longer matches CurStockCode_. After ClearData the kept code is empty, so no answer matches.
  if (code.empty() || code != CurStockCode_ || !qzrTradeTable_) return;
  const std::string title = answer.GetByNameUnicode("Title").value_or("");
  if (title.empty()) {
    ShowFundMessage("该基金代码不存在!");
    return;
  }
  qzrTradeTable_->setLabelText(title, kFundFCName);
  ayAccount_.clear();
  ayAccountType_.clear();
  ayStockNum_.clear();
  for (const auto& row : answer.GetArrayByName("Grid")) {
    // The loop begins with the first row, as no heading row is expected. A row without three cells
    // or without an account is left out whole, which keeps the three lists equally long.
    if (row.size() < 3 || row[0].empty()) continue;
    ayAccount_.push_back(row[0]);
    ayAccountType_.push_back(row[1]);
    ayStockNum_.push_back(row[2]);
  }
  // The holding shown belongs to entry 0, the account preselected below.
  qzrTradeTable_->setLabelText(ayStockNum_.empty() ? std::string() : qzrFormatLargeNumber(ayStockNum_.front(), 2),
                               kFundFCHolding);
  qzrTradeTable_->setComBoxData(ayAccount_, ayAccount_, 0, kFundFCAccount);
}

// ---- clearing and buttons

void qzrUIFundFCView::ClearData() {
  // The kept data goes before the table test, so it is emptied even when no form has been made.
  CurStockCode_.clear();
  ayAccount_.clear();
  ayAccountType_.clear();
  ayStockNum_.clear();
  if (!qzrTradeTable_) return;
  qzrTradeTable_->setEditorText("", std::nullopt, kFundFCCode, false);
  qzrTradeTable_->setLabelText("", kFundFCName);
  qzrTradeTable_->setComBoxData(std::nullopt, std::nullopt, -1, kFundFCAccount);
  qzrTradeTable_->setLabelText("", kFundFCHolding);
  qzrTradeTable_->setEditorText("", std::nullopt, kFundFCQuantity, false);
}

void qzrUIFundFCView::OnButtonClick(qzrUIButton& button) {
  if (FundTagOf(button) == kFundFCOk) CheckInput();
}
