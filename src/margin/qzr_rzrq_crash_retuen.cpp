/*
 * Takes a securities return from the typed code to the confirmed request. The code is kept in
 * CurStockCode_, which sendForCode puts into its queries; answers come back through OnCommNotify,
 * which passes them on by action number. Holdings have to be taken before the debt, because
 * takeDebt compares with the nMaxReturn_ that takeHoldings leaves. Sending has two steps:
 * CheckInput shows the confirmation, and OnConfirmed then starts OnSend, which reads the form
 * again. The form exists only after the first setFrame with a usable frame, so code that touches
 * it must allow for a null pCrashReturn_.
 */
#include "margin/qzr_rzrq_crash_retuen.h"

#include <cstdlib>
#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/utf8.h"
#include "trade/qzr_trade_input_rules.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr int64_t kCrashReturnTagReturn = 4000;
constexpr int64_t kCrashReturnTagOk = 10000;
constexpr int64_t kCrashReturnTagRefresh = 10001;
constexpr int64_t kCrashReturnTagClear = 10002;
// One 亿, which is 10^8; qzrRZRQFormatMaxReturn changes its notation above this value, not at it.
constexpr int64_t kCrashReturnYi = 100000000;

// The leading integer of a cell, as a 64-bit value (0 for none).
int64_t crashReturnInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

// Rounds in integer arithmetic, so no floating-point error can reach the shown figure. 123456789
// gives (123456789 + 5000) / 10000 = 12346, shown as "1.2346亿"; exactly 100000000 still prints as
// a plain integer.
std::string qzrRZRQFormatMaxReturn(int64_t quantity) {
  if (quantity <= kCrashReturnYi) return sys::sprintf("%lld", static_cast<long long>(quantity));
  const int64_t tenThousandths = (quantity + 5000) / 10000;  // of a 亿, rounded
  // %04 keeps the leading zeros of the fraction: 100050000 gives 10005, which must read "1.0005亿"
  // and not "1.5亿".
  return sys::sprintf("%lld.%04lld亿", static_cast<long long>(tenThousandths / 10000),
                      static_cast<long long>(tenThousandths % 10000));
}

qzrRZRQCrashRetuen::qzrRZRQCrashRetuen() = default;
qzrRZRQCrashRetuen::~qzrRZRQCrashRetuen() = default;

// The form is built on the first usable frame and only resized afterwards, so typed text survives
// a new layout. Building it in the constructor would not work, since weak_from_this() yields an
// empty pointer until a shared_ptr owns the view.
void qzrRZRQCrashRetuen::setFrame(gfx::Rect frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect b = bounds();
  const gfx::Rect formFrame(0, 0, b.size.width, b.size.height);
  if (!pCrashReturn_) {
    pCrashReturn_ = qzrUIVCBaseView::create(formFrame);
    pCrashReturn_->setQzrDelegate(weak_from_this());
    pCrashReturn_->setTableConfig("qzrRZRQTradeCrashReturn");
    // One row of order controls on a tablet: the tool bar's.
    HideOrderRowForToolBar(*pCrashReturn_);
    addSubview(pCrashReturn_);
  } else {
    pCrashReturn_->setFrame(formFrame);
  }
  // The form covers the bar's area, but the bar stays on top, where its buttons can be tapped.
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

// A missing form and a control without text both read as "", so callers need only one test for
// emptiness.
std::string qzrRZRQCrashRetuen::editorText(int64_t tag) const {
  return pCrashReturn_ ? pCrashReturn_->GetEidtorText(tag).value_or("") : std::string();
}

// Checks the index against both arrays because OnSend reads ayAccount_ and ayType_ at the same
// row. With two accounts but one type, row 1 gives -1 instead of reading past the end of ayType_.
int64_t qzrRZRQCrashRetuen::selectedAccountRow() const {
  if (!pCrashReturn_) return -1;
  const int64_t index = pCrashReturn_->getComBoxSelctedIndex(kRZRQReturnAccount);
  if (index < 0 || index >= static_cast<int64_t>(ayAccount_.size()) || index >= static_cast<int64_t>(ayType_.size()))
    return -1;
  return index;
}

// ---- code entry

void qzrRZRQCrashRetuen::setStockCode(const std::string& code) {
  // A shorter code is ignored, and the code already held stays in place.
  if (sys::utf16Length(code) < 6) return;
  CurStockCode_ = code;
  if (pCrashReturn_) pCrashReturn_->setEditorText(code, std::nullopt, kRZRQReturnCode, false);
}

void qzrRZRQCrashRetuen::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (TagCodeOf(control) != kRZRQReturnCode) return;
  // Unfinished text is stored too, so CurStockCode_ follows the field; sendForCode refuses it
  // while it is short. Typing "60000" only stores it, and the sixth character, as in "600000",
  // starts the 429 query.
  CurStockCode_ = text;
  if (sys::utf16Length(text) == 6) OnRefresh();
}

void qzrRZRQCrashRetuen::ClearData() {
  if (!pCrashReturn_) return;
  // No data and index -1 leave the account list without a selection, the case that
  // selectedAccountRow reports as -1.
  pCrashReturn_->setComBoxData(std::nullopt, std::nullopt, -1, kRZRQReturnAccount);
  pCrashReturn_->setEditorText("", std::nullopt, kRZRQReturnCode, false);
  pCrashReturn_->setLabelText("", kRZRQReturnable);
  pCrashReturn_->setEditorText("", std::nullopt, kRZRQReturnVolume, false);
  pCrashReturn_->setLabelText("", kRZRQReturnName);
}

// ---- requests

void qzrRZRQCrashRetuen::sendForCode(const char* action, bool returnInfo) {
  if (sys::utf16Length(CurStockCode_) < 6) return;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["StartPos"] = "1";
  fields["Maxcount"] = "100";
  // Only the 429 query carries these two fields; 403 and 408 go out with the code and the paging
  // fields alone.
  if (returnInfo) {
    fields["Direction"] = "0w";
    fields["CREDITTYPE"] = "0";
  }
  SendCreditRequest(action, std::move(fields));
}

void qzrRZRQCrashRetuen::OnRefresh() {
  if (pCrashReturn_) sendForCode("429", true);
}

void qzrRZRQCrashRetuen::ShowMoneyFiguresNotKnown() { ShowNotKnown(pCrashReturn_.get(), {kRZRQReturnable}); }

// Starts the two-step narrowing: this answer sets nMaxReturn_, and takeHoldings then asks for the
// debt by itself.
void qzrRZRQCrashRetuen::OnInquireFund() { sendForCode("403", false); }

void qzrRZRQCrashRetuen::OnrequestMaxReturn() { sendForCode("408", false); }

std::optional<uint64_t> qzrRZRQCrashRetuen::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Answers that TakeCreditAnswer does not accept stop here, before a take method can change the
  // form or the members.
  if (!answer || !TakeCreditAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 429: takeStockInfo(*answer); break;
    case 403: takeHoldings(*answer); break;
    case 408: takeDebt(*answer); break;
    case 422: ShowResultAndClear(*answer); break;
    default: break;
  }
  return 0;
}

void qzrRZRQCrashRetuen::takeStockInfo(qzrNewMSParse& answer) {
  const auto title = TakeStockTitle(answer, CurStockCode_);
  // Without a title nothing is changed: the name, the accounts and the returnable quantity stay as
  // they were.
  if (!title) return;
  CurStockName_ = *title;
  if (!pCrashReturn_) return;
  pCrashReturn_->setLabelText(*title, kRZRQReturnName);
  ReadAccountRows(answer, ayAccount_, ayType_, ayStockNum_);
  // Row 0 is selected, so the quantity shown below is the first entry of ayStockNum_, to match.
  pCrashReturn_->setComBoxData(ayAccount_, ayAccount_, 0, kRZRQReturnAccount);
  if (!ayStockNum_.empty()) pCrashReturn_->setLabelText(ayStockNum_.front(), kRZRQReturnable);
}

void qzrRZRQCrashRetuen::takeHoldings(qzrNewMSParse& answer) {
  const int32_t available = IndexField(answer, "KYIndex");
  const int32_t codeColumn = IndexField(answer, "STOCKCODEINDEX");
  if (!answer.GetNSData("Grid")) {
    // An answer without a grid counts as holding nothing, so takeDebt compares with 0 and not with
    // an earlier stock's maximum.
    nMaxReturn_ = 0;
  } else {
    for (const auto& row : answer.GetArrayByName("Grid")) {
      // Skips rows too short to be a holding; the code comparison below then passes over rows of
      // other stocks.
      if (row.size() < 3) continue;
      const std::string* code = CellAt(row, codeColumn);
      const std::string* quantity = CellAt(row, available);
      if (!code || code->empty() || *code != CurStockCode_ || !quantity) continue;
      nMaxReturn_ = crashReturnInteger(*quantity);
    }
  }
  // Sent with or without a grid, so the debt step follows every holdings answer that gets here. It
  // must come after nMaxReturn_ is set.
  OnrequestMaxReturn();
}

void qzrRZRQCrashRetuen::takeDebt(qzrNewMSParse& answer) {
  if (!pCrashReturn_) return;
  const int32_t debtColumn = IndexField(answer, "DebitaMountIndex");
  const auto rows = answer.GetArrayByName("Grid");
  // Row 0 is not read as debt, so at least two rows are needed. With a maximum of 500, a debt of
  // 800 shows "500" and a debt of 300 shows "300".
  if (rows.size() >= 2) {
    // The smaller of the holding maximum and the stock's debt, compared as integers.
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const std::string* debt = CellAt(rows[r], debtColumn);
      if (!debt || debt->empty()) continue;
      pCrashReturn_->setLabelText(crashReturnInteger(*debt) >= nMaxReturn_ ? nsMaxReturn() : *debt, kRZRQReturnable);
    }
  } else {
    // With no debt row there is nothing to return, so a holding of 1 or more still shows "0".
    pCrashReturn_->setLabelText(nMaxReturn_ >= 1 ? std::string("0") : nsMaxReturn(), kRZRQReturnable);
  }
  // Covers rows whose debt cell was missing or empty, which wrote nothing: an empty label becomes
  // "0".
  if (pCrashReturn_->GetLabelText(kRZRQReturnable).value_or("").empty())
    pCrashReturn_->setLabelText("0", kRZRQReturnable);
}

// ---- returning

bool qzrRZRQCrashRetuen::CheckInput() {
  // Tested first, so that no second confirmation opens while a money request is busy.
  if (MoneyRequestBusy()) return false;
  if (!pCrashReturn_ || !pCrashReturn_->CheckInput()) return false;
  // A send with no code or no shareholder account says which is missing.
  const std::string code = editorText(kRZRQReturnCode);
  const int64_t row = selectedAccountRow();
  if (!HasCodeAndAccount(pCrashReturn_.get(), code, kRZRQReturnCode, row, kRZRQReturnAccount)) return false;
  const std::string volume = editorText(kRZRQReturnVolume);
  // The leading integer decides here: an empty text, "abc", "0" and "-5" all stop, while "100.5"
  // reads as 100 and goes on to the quantity rule below.
  if (volume.empty() || crashReturnInteger(volume) <= 0) {
    showMessageBox(*this, "还款数量输入有误!", 0, 0);
    return false;
  }
  if (auto fault = qzrInputMessage(qzrInputKind::Quantity, volume, "还券数量", "还款数量输入有误!")) {
    showMessageBox(*this, *fault, 0, 0);
    return false;
  }
  // Nothing is sent yet. The row indexes ayAccount_ without another bounds check, so it relies on
  // HasCodeAndAccount having refused -1.
  ShowMoneyConfirm(qzrMoneyKind::Return,
                   sys::sprintf("委托账号:%@\r\n股票代码:%@\r\n委托数量:%@\r\n\r\n确认%@该股票？",
                                ayAccount_[static_cast<std::size_t>(row)], code, volume, std::string("现券还券")),
                   kConfirmTag, "现券还券", "现券还券", "取消");
  return true;
}

void qzrRZRQCrashRetuen::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

void qzrRZRQCrashRetuen::OnSend() {
  // Reads the form afresh instead of keeping the confirmed values, so code, account and a positive
  // quantity are checked again before the request is built.
  const std::string code = editorText(kRZRQReturnCode);
  const int64_t row = selectedAccountRow();
  if (!HasCodeAndAccount(pCrashReturn_.get(), code, kRZRQReturnCode, row, kRZRQReturnAccount)) return;
  const std::string volume = editorText(kRZRQReturnVolume);
  if (volume.empty() || crashReturnInteger(volume) <= 0) {
    showMessageBox(*this, "委托数量输入有误！", 0, 0);
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["WTAccount"] = ayAccount_[static_cast<std::size_t>(row)];
  // Type and account come from the same row; the two arrays are parallel and must be filled
  // together.
  fields["WTAccountType"] = ayType_[static_cast<std::size_t>(row)];
  fields["Volume"] = volume;
  fields["StockCode"] = code;
  fields["Direction"] = "B";
  SendCreditMoneyRequest(qzrMoneyKind::Return, "422", std::move(fields), kNamedLimit);
}

// ---- buttons

bool qzrRZRQCrashRetuen::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6801:
      // Like the form's own button, the tool bar asks for confirmation before sending.
      if (!pCrashReturn_ || !pCrashReturn_->CheckInput()) return false;
      // The result is dropped: the click returns true once the page check has passed, even if
      // CheckInput then refuses the entry.
      CheckInput();
      return true;
    case 6802: OnRefresh(); return true;
    case 6803: ClearData(); return true;
    default: return qzrBaseTradeView::OnToolbarMenuClick(sender);
  }
}

void qzrRZRQCrashRetuen::OnButtonClick(qzrUIButton& button) {
  switch (TagCodeOf(button)) {
    case kCrashReturnTagReturn:
    case kCrashReturnTagOk: CheckInput(); return;
    case kCrashReturnTagRefresh: OnRefresh(); return;
    case kCrashReturnTagClear: ClearData(); return;
    default: return;
  }
}
