/*
 * Turns a fund code into a filled order form and the filled form into an order. A typed or
 * handed-over code is kept in CurStockCode_, OnRefresh asks for its information, and
 * takeInformation accepts the answer only while it still names that code. The answer fills three
 * parallel lists (account, type, holding) that share one row index, and selectedAccount supplies
 * that index to both the check and the order. CheckInput only opens the confirmation; OnConfirmed
 * then calls OnSend, which reads the controls again.
 */
#include "fund/qzr_ui_fund_cn_trade_view.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "framework/qzr_stock_info.h"
#include "fund/qzr_fund_kinds.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "trade/qzr_trade_input_rules.h"

namespace {

constexpr std::size_t kCNCodeLength = 6;

// Counts UTF-16 units, not bytes: two Chinese characters take six bytes in UTF-8 but count as 2,
// so they do not pass for a six-character code.
std::size_t cnLength(const std::string& text) { return sys::utf16Length(text); }

}  // namespace

qzrUIFundCNTradeView::qzrUIFundCNTradeView() = default;
qzrUIFundCNTradeView::~qzrUIFundCNTradeView() = default;

// Null when the page ID has no entry; the callers then leave the captions alone and send nothing.
const qzrFundCNKind* qzrUIFundCNTradeView::kind() const { return qzrFundCNKindOf(nMsgType()); }

// ---- layout

void qzrUIFundCNTradeView::setFrame(gfx::Rect frame) {
  SetFundFrame(frame, kTableConfig);
  // Has to follow SetFundFrame, because it measures the controls as that call placed them.
  FitAmountRow();
}

void qzrUIFundCNTradeView::FitAmountRow() {
  // The amount row's 委托 does what the tool bar's 确定 does: a tablet shows the tool bar's only,
  // and the amount field reaches to where the button ended, as the fields of the other rows do.
  auto table = qzrTradeTable();
  if (!table || !ToolBarConfirms()) return;
  auto button = table->getViewWithTag(kFundCNOkLower);
  if (!button) return;
  button->setHidden(true);
  auto field = table->getViewWithTag(kFundCNAmount);
  // Frames can be compared only within one parent view; under different parents the field keeps
  // its width.
  if (!field || field->superview() != button->superview()) return;
  gfx::Rect f = field->frame();
  // With the field starting at 100 and 120 wide and the button ending at 300, the width becomes
  // 200. The maximum keeps a wider field from shrinking, so running this again changes nothing.
  f.size.width = std::max(f.size.width, button->frame().maxX() - f.minX());
  field->setFrame(f);
}

// ---- the code

void qzrUIFundCNTradeView::SetDefaultData() {
  if (!qzrTradeTable_) return;
  // The flag is set only once a table exists, so an earlier call without one does not use up the
  // single run.
  if (!captionsSet_) {
    captionsSet_ = true;
    const qzrFundCNKind* k = kind();
    const qzrFundCNOperation op = k ? k->operation : qzrFundCNOperation::None;
    if (op == qzrFundCNOperation::Purchase || op == qzrFundCNOperation::Redeem) {
      qzrTradeTable_->SetImageHidenFlag(kNetValueCell, false);
      // Rebuilding shows the amount row's button again, so FitAmountRow has to come after it.
      qzrTradeTable_->OnRefreshTableView();
      FitAmountRow();
    }
    if (op != qzrFundCNOperation::None) {
      const std::string caption = qzrFundCNAmountCaption(op);
      qzrTradeTable_->setLabelText(caption, kFundCNAmountCaption);
      qzrTradeTable_->setEditorText("", "请输入" + caption, kFundCNAmount, false);
    }
    if (op == qzrFundCNOperation::Redeem) qzrTradeTable_->setLabelText("可用份额", kFundCNUsableCaption);
  }
  // A stock object with a code wins: its code and name are shown and the handed-over code is not
  // looked at.
  if (pStock_ && pStock_->stockCode() && !pStock_->stockCode()->empty()) {
    qzrTradeTable_->setEditorText(*pStock_->stockCode(), std::nullopt, kFundCNCode, false);
    qzrTradeTable_->setLabelText(pStock_->stockName().value_or(""), kFundCNName);
    return;
  }
  // The opener's code is shown and asked for, as the subscription form does with its preset.
  if (!CurStockCode_.empty()) {
    const std::string code = CurStockCode_;
    qzrTradeTable_->setEditorText(code, std::nullopt, kFundCNCode, false);
    // Emptied so that DealWithStockCode sees a new code, clears what the form showed before and
    // stores it again. The copy above is needed because this line wipes the original.
    CurStockCode_.clear();
    DealWithStockCode(code);
  }
}

// Stores and shows the code but asks for nothing itself; a code under six characters leaves the
// form as it was.
void qzrUIFundCNTradeView::setStockCode(const std::string& code) {
  if (cnLength(code) < kCNCodeLength) return;
  CurStockCode_ = code;
  if (qzrTradeTable_) qzrTradeTable_->setEditorText(code, std::nullopt, kFundCNCode, false);
}

// Called on every change of the code field. Going from "123456" to "12345" empties the stored code
// and the accounts without a request; typing the sixth character stores the code and asks for it.
void qzrUIFundCNTradeView::DealWithStockCode(const std::string& code) {
  if (code.empty()) {
    CurStockCode_.clear();
    ClearData();
    return;
  }
  if (cnLength(code) != kCNCodeLength) {
    CurStockCode_.clear();
    // The code field keeps its text here, so that the customer can go on typing.
    ClearDataWithOutCode();
  } else if (!sys::equalsIgnoreCase(code, CurStockCode_)) {
    CurStockCode_ = code;
    ClearDataWithOutCode();
  }
  if (cnLength(CurStockCode_) == kCNCodeLength) OnRefresh();
}

void qzrUIFundCNTradeView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (FundTagOf(control) == kFundCNCode) DealWithStockCode(text);
}

void qzrUIFundCNTradeView::inputFieldDidChangeValue(ui::View& field) {
  if (FundTagOf(field) != kFundCNCode) return;
  CurStockCode_ = FundValueOf(field);
  if (cnLength(CurStockCode_) == kCNCodeLength) OnRefresh();
}

// ---- requests

void qzrUIFundCNTradeView::OnRefresh() {
  const qzrFundCNKind* k = kind();
  if (!k || cnLength(CurStockCode_) < kCNCodeLength) return;
  sys::Value fields = sys::Value::object();
  // takeInformation compares the answer's StockCode with CurStockCode_, which is how answer and
  // request are matched.
  fields["StockCode"] = CurStockCode_;
  fields["StartPos"] = "1";
  fields["Maxcount"] = "100";
  fields["NeedCheck"] = "0";
  SendFundRequest(k->infoAction, std::move(fields), kWideReqnoLimit);
}

int64_t qzrUIFundCNTradeView::selectedAccount() const {
  if (!qzrTradeTable_) return -1;
  const int64_t index = qzrTradeTable_->getComBoxSelctedIndex(kFundCNAccount);
  // Both lists are checked because OnSend indexes both with this row; with two accounts, index 2
  // gives -1.
  if (index < 0 || index >= static_cast<int64_t>(ayAccount_.size()) || index >= static_cast<int64_t>(ayType_.size()))
    return -1;
  return index;
}

// True only when the confirmation was opened; each refusal shows its message and returns false. No
// order leaves from here.
bool qzrUIFundCNTradeView::CheckInput() {
  if (MoneyRequestBusy()) return false;
  const std::string code = FundEditorText(kFundCNCode);
  if (code.empty()) {
    ShowFundMessage("基金公司代码不能为空！");
    return false;
  }
  // The accounts come with the code's information: without one the form says so.
  const int64_t row = selectedAccount();
  if (row < 0) return RefuseMissing(qzrTradeTable_.get(), kFundCNAccount, "请选择股东账号");
  const std::optional<std::string> name = qzrTradeTable_->GetLabelText(kFundCNName);
  // An empty name means that no information has filled the form since it was last cleared. A label
  // that is absent altogether passes.
  if (name && name->empty()) {
    ShowFundMessage("数据错误!");
    return false;
  }
  const std::string& account = ayAccount_[static_cast<std::size_t>(row)];
  if (account.empty()) {
    ShowFundMessage("没有可用资金账号进行交易!");
    return false;
  }
  const qzrFundCNKind* k = kind();
  const std::string caption = qzrFundCNAmountCaption(k ? k->operation : qzrFundCNOperation::None);
  const std::string amount = FundEditorText(kFundCNAmount);
  if (amount.empty()) {
    ShowFundMessage(sys::sprintf("%@不能为空！", caption));
    return false;
  }
  // Money with two decimals; a redemption's shares on the exchange are whole.
  const bool shares = k && k->operation == qzrFundCNOperation::Redeem;
  if (auto fault = qzrInputMessage(shares ? qzrInputKind::Quantity : qzrInputKind::Money, amount, caption)) {
    ShowFundMessage(*fault);
    return false;
  }
  const std::string text = sys::sprintf("基金代码:%@\r\n%@:%@\r\n账号:%@\r\n基金名称:%@\r\n\r\n", code, caption, amount,
                                        account, name.value_or(""));
  // The tag comes back through OnConfirmed, which lets only this confirmation send an order.
  ShowConfirm(*this, text, kConfirmTag, qzrLocalizedFunctionName(nMsgType()), std::string("确定"), std::string("取消"));
  return true;
}

void qzrUIFundCNTradeView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

void qzrUIFundCNTradeView::OnSend() {
  const std::string code = FundEditorText(kFundCNCode);
  if (code.empty()) {
    ShowFundMessage("基金公司代码不能为空！");
    return;
  }
  // Code, account and amount are read and checked anew, since the confirmation carries only its
  // tag and not the values it showed.
  const int64_t row = selectedAccount();
  if (row < 0) {
    RefuseMissing(qzrTradeTable_.get(), kFundCNAccount, "请选择股东账号");
    return;
  }
  const std::string amount = FundEditorText(kFundCNAmount);
  const qzrFundCNKind* k = kind();
  if (amount.empty()) {
    ShowFundMessage(sys::sprintf("%@不能为空！", qzrFundCNAmountCaption(k ? k->operation : qzrFundCNOperation::None)));
    return;
  }
  // A page without a kind, or a kind without an order action, sends nothing.
  if (!k || !k->orderAction) return;
  sys::Value fields = sys::Value::object();
  fields["FUNDCODE"] = code;
  fields["VOLUME"] = amount;
  fields["WTACCOUNT"] = ayAccount_[static_cast<std::size_t>(row)];
  fields["WTACCOUNTTYPE"] = ayType_[static_cast<std::size_t>(row)];
  // The price goes out as the label shows it, that is, as takeInformation last wrote it.
  if (k->withPrice) fields["PRICE"] = FundLabelText(kFundCNPrice);
  SendMoneyRequest(qzrMoneyKind::Fund, k->orderAction, std::move(fields));
}

// ---- answers

std::optional<uint64_t> qzrUIFundCNTradeView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // 0 leaves the answer to others; an answer that was taken returns 1, even when its action has no
  // case below.
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 150:
    case 151:
      takeInformation(*answer);
      break;
    case 146:
    case 147:
    case 148:
    case 590:
    case 591:
      ShowFundMessage(answer->GetErrorMessage().value_or(""));
      // Empties the code as well, so the next order starts with entering a code again.
      ClearData();
      break;
    default: break;
  }
  return 1;
}

void qzrUIFundCNTradeView::takeInformation(qzrNewMSParse& answer) {
  const std::string code = answer.GetByName("StockCode").value_or("");
  // Drops a late answer: if the customer has moved from "123456" to "654321", the first code's
  // accounts must not fill the second's form.
  if (code.empty() || code != CurStockCode_ || !qzrTradeTable_) return;
  const std::string title = answer.GetByNameUnicode("Title").value_or("");
  if (title.empty()) {
    ShowFundMessage("该证券代码不存在!");
    return;
  }
  qzrTradeTable_->setLabelText(title, kFundCNName);
  ayAccount_.clear();
  ayType_.clear();
  ayStockNum_.clear();
  for (const auto& row : answer.GetArrayByName("Grid")) {
    // A short row or one without an account is skipped whole, which keeps the three lists equally
    // long and their indexes matching.
    if (row.size() < 3 || row[0].empty()) continue;
    ayAccount_.push_back(row[0]);
    ayType_.push_back(row[1]);
    ayStockNum_.push_back(row[2]);
  }
  qzrTradeTable_->setComBoxData(ayType_, ayAccount_, 0, kFundCNAccount);
  const qzrFundCNKind* k = kind();
  if (k && k->operation == qzrFundCNOperation::Redeem) {
    // The holding of row 0 belongs to the account the list starts on.
    if (!ayStockNum_.empty()) qzrTradeTable_->setLabelText(qzrFormatLargeNumber(ayStockNum_.front(), 2), kFundCNUsable);
  } else {
    std::string usable;
    // The first non-empty value wins: with Banklsh empty and Usable "1000.00", the label shows
    // 1000.00. If all three are empty, the label is emptied.
    for (const char* name : {"Banklsh", "Usable", "BankVolume"}) {
      usable = answer.GetByName(name).value_or("");
      if (!usable.empty()) break;
    }
    qzrTradeTable_->setLabelText(usable, kFundCNUsable);
  }
  if (const std::string price = answer.GetByName("Price").value_or(""); !price.empty())
    qzrTradeTable_->setLabelText(price, kFundCNPrice);
}

// ---- clearing

void qzrUIFundCNTradeView::ClearData() {
  if (qzrTradeTable_) qzrTradeTable_->setEditorText("", std::nullopt, kFundCNCode, false);
  ClearDataWithOutCode();
  CurStockCode_.clear();
}

void qzrUIFundCNTradeView::ClearDataWithOutCode() {
  // The lists are emptied before the table is tested, so no old account survives even when there
  // is no table.
  ayAccount_.clear();
  ayType_.clear();
  ayStockNum_.clear();
  if (!qzrTradeTable_) return;
  qzrTradeTable_->setLabelText("", kFundCNName);
  // Without data and with index -1, selectedAccount finds no row and CheckInput refuses until new
  // information arrives.
  qzrTradeTable_->setComBoxData(std::nullopt, std::nullopt, -1, kFundCNAccount);
  qzrTradeTable_->setEditorText("", std::nullopt, kFundCNAmount, false);
  qzrTradeTable_->setLabelText("", kFundCNUsable);
  qzrTradeTable_->setLabelText("", kFundCNPrice);
}

// ---- buttons

void qzrUIFundCNTradeView::OnButtonClick(qzrUIButton& button) { OnButton(FundTagOf(button)); }

void qzrUIFundCNTradeView::OnButton(int64_t tag) {
  switch (tag) {
    case kFundCNOk:
    case kFundCNOkLower: CheckInput(); break;
    case kFundCNClearAndBack:
      // Clears before leaving; the plain back button below leaves the form's contents alone.
      ClearData();
      OnFundBack();
      break;
    case kFundCNBack: OnFundBack(); break;
    default: break;
  }
}
