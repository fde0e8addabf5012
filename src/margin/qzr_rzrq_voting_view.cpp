/*
 * Runs a voting form: a six-character code fetches the security's name and accounts, and a
 * confirmed ballot is sent as a vote. Typing calls OnRefresh, and OnCommNotify hands the answer to
 * dealInquireStock, which fills the account list and its parallel list of types. The button calls
 * OnOK(false) for the confirmation, and OnConfirmed calls OnOK(true) to send. Both passes read the
 * ballot from the controls through completeBallot.
 */
#include "margin/qzr_rzrq_voting_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/utf8.h"

namespace {

constexpr const char* kVotingForm = "qzrRZRQVotingSetting";
constexpr std::size_t kVoteCodeLength = 6;

}  // namespace

void qzrRZRQVotingView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect b = bounds();
  const gfx::Rect formFrame(0, 0, b.size.width, b.size.height);
  if (!qzrTableView_) {
    qzrTableView_ = qzrUIVCBaseView::create(formFrame);
    // Needs a shared_ptr that already owns this view, so the form is made here and not in a
    // constructor.
    qzrTableView_->setQzrDelegate(weak_from_this());
    qzrTableView_->setTableConfig(kVotingForm);
    addSubview(qzrTableView_);
  } else {
    qzrTableView_->setFrame(formFrame);
  }
}

// Before the form exists, or when a field gives no text, the result is an empty string, which the
// checks treat as missing input.
std::string qzrRZRQVotingView::editorText(int64_t tag) const {
  return qzrTableView_ ? qzrTableView_->GetEidtorText(tag).value_or("") : std::string();
}

// ---- code entry

void qzrRZRQVotingView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (TagCodeOf(control) != kRZRQVoteCode) return;
  // Follows each edit, including partial codes, so dealInquireStock can drop an answer for a code
  // that has been changed since it was asked.
  CurStockCode_ = text;
  if (sys::utf16Length(text) == kVoteCodeLength) OnRefresh();
}

// ---- requests

void qzrRZRQVotingView::OnRefresh() {
  // Read from the editor again and not from CurStockCode_, so a direct call checks what the field
  // holds.
  const std::string code = editorText(kRZRQVoteCode);
  if (sys::utf16Length(code) != kVoteCodeLength) {
    showMessageBox(*this, "请输入正确的证券代码!", 0, 0);
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = code;
  fields["StartPos"] = "1";
  fields["NeedCheck"] = "1";
  fields["MaxCount"] = "100";
  fields["CommBatchEntrustInfo"] = "1";
  fields["CREDITTYPE"] = "4";
  fields["Direction"] = "S";
  SendCreditRequest("429", std::move(fields));
}

std::optional<qzrRZRQVotingView::Ballot> qzrRZRQVotingView::completeBallot(int64_t& missing) const {
  // Set ahead of each test to the tag that test is about; the first failure returns with the right
  // tag in place, and 0 is left on success. New checks should keep this order. Without a form, the
  // code counts as missing.
  missing = kRZRQVoteCode;
  if (!qzrTableView_) return std::nullopt;
  Ballot b;
  b.code = editorText(kRZRQVoteCode);
  b.price = editorText(kRZRQVotePrice);
  b.volume = editorText(kRZRQVoteVolume);
  b.account = qzrTableView_->getComBoxText(kRZRQVoteAccount);
  const int64_t index = qzrTableView_->getComBoxSelctedIndex(kRZRQVoteAccount);
  // The type has no control of its own and is found by the selected position. An index outside
  // ayType_ leaves it empty, which is reported below as a missing account.
  if (index >= 0 && index < static_cast<int64_t>(ayType_.size())) b.type = ayType_[static_cast<std::size_t>(index)];
  if (sys::utf16Length(b.code) < kVoteCodeLength) return std::nullopt;
  missing = kRZRQVoteAccount;
  if (b.account.empty() || b.type.empty()) return std::nullopt;
  missing = kRZRQVotePrice;
  if (b.price.empty()) return std::nullopt;
  missing = kRZRQVoteVolume;
  if (b.volume.empty()) return std::nullopt;
  missing = 0;
  return b;
}

void qzrRZRQVotingView::refuseBallot(int64_t missing) {
  // Separates a code that is too short from none at all: "60000" is told to be corrected, an empty
  // field is asked for.
  if (missing == kRZRQVoteCode && !editorText(kRZRQVoteCode).empty()) {
    showMessageBox(*this, "请输入正确的证券代码!", 0, 0);
    return;
  }
  // The code and the account are asked for in their fields' words; the motion and the choice
  // fields hold examples ("议案编号,如1.00"), no request, so these ask in words of their own.
  if (missing == kRZRQVoteCode || missing == kRZRQVoteAccount) {
    RefuseMissing(qzrTableView_.get(), missing, missing == kRZRQVoteCode ? "请输入投票代码" : "请选择股东账号");
    return;
  }
  showMessageBox(*this, missing == kRZRQVotePrice ? "请输入议案编号" : "请输入投票意见", 0, 0);
}

void qzrRZRQVotingView::OnOK(bool send) {
  int64_t missing = 0;
  // Runs on both passes, so the controls are checked again after the confirmation and not just
  // before it.
  const auto ballot = completeBallot(missing);
  if (!ballot) return refuseBallot(missing);
  if (!send) {
    ShowConfirm(*this,
                sys::sprintf("委托账号:%@\r\n证券代码:%@\r\n投票价格:%@\r\n委托数量:%@\r\n\r\n确认投票?", ballot->account,
                             ballot->code, ballot->price, ballot->volume),
                kVoteConfirmTag, std::string("客户投票"), std::string("投票"), std::string("取消"));
    return;
  }
  // Price and quantity go as typed: the motion and the choice are the server's to check.
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = ballot->code;
  fields["Price"] = ballot->price;
  fields["Volume"] = ballot->volume;
  fields["WTACCOUNT"] = ballot->account;
  // The account's type from the same 429 or 151 row; completeBallot has already refused an empty
  // one.
  fields["WTACCOUNTTYPE"] = ballot->type;
  SendCreditRequest("440", std::move(fields));
}

// The tag ties the reply to this view's own confirmation; other tags send nothing.
void qzrRZRQVotingView::OnConfirmed(int32_t tag) {
  if (tag == kVoteConfirmTag) OnOK(true);
}

// ---- answers

std::optional<uint64_t> qzrRZRQVotingView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeCreditAnswer(*answer)) return 0;
  // A positive error number is a refusal too (a vote given twice): its message only.
  if (answer->GetErrorNo() != 0) {
    const std::string message = answer->GetErrorMessage().value_or("");
    if (!message.empty()) showMessageBox(*this, message, 0, 0);
    return 0;
  }
  const int action = answer->GetAction();
  if (action == 429 || action == 151) {
    dealInquireStock(*answer);
  } else {
    // Other actions, the answer to a vote (440) among them, just show their text, if any.
    const std::string message = answer->GetErrorMessage().value_or("");
    if (!message.empty()) showMessageBox(*this, message, 0, 0);
  }
  return 0;
}

void qzrRZRQVotingView::dealInquireStock(qzrNewMSParse& answer) {
  const std::string code = answer.GetByName("StockCode").value_or("");
  // An answer without a code, or for a code no longer in the field, changes nothing.
  if (code.empty() || code != CurStockCode_ || !qzrTableView_) return;
  qzrTableView_->setLabelText(answer.GetByNameUnicode("Title").value_or(""), kRZRQVoteName);
  const auto rows = answer.GetArrayByName("Grid");
  // The name is already set here; an answer without rows updates it but keeps the accounts listed
  // before.
  if (rows.empty()) return;
  ayAccount_.clear();
  ayType_.clear();
  for (const auto& row : rows) {
    // A skipped row is left out of both lists, which keeps position i the same account in each.
    // completeBallot depends on that when it looks up the type.
    if (row.size() < 3 || row[0].empty()) continue;
    ayAccount_.push_back(row[0]);
    ayType_.push_back(row[1]);
  }
  qzrTableView_->setComBoxData(ayType_, ayAccount_, 0, kRZRQVoteAccount);
}

// ---- buttons

void qzrRZRQVotingView::OnButtonClick(qzrUIButton& button) {
  // Passes false, so a click can't send a vote directly; it opens the confirmation or names the
  // missing input.
  if (TagCodeOf(button) == kRZRQVoteButton) OnOK(false);
}
