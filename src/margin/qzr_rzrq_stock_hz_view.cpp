/*
 * Runs a form that moves shares between an ordinary and a credit account through a chain of server
 * requests, each sent when the one before is answered. A code picked or typed sets CurStockCode_
 * and sends 429; its answer fills the credit accounts and sends 151, whose answer fills the
 * ordinary accounts and, with the login flag on, asks the quantity by 117 or 403. Those two
 * actions also fetch the stock list, so bInquireCC_ tells the two uses apart. A transfer passes
 * CheckInput, a confirmation and OnSend, which checks the form again before sending 430.
 */
#include "margin/qzr_rzrq_stock_hz_view.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "trade/qzr_trade_input_rules.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr int64_t kHzHundredMillion = 100000000;

// Without a configuration object the flag counts as on, so the 117 and quantity steps are then
// used.
bool hzLoginFlag() {
  auto config = QZRCSystermConfig::existingShareClass();
  return !config || config->bRZRQHZLogin();
}

// A positive whole number of shares, else nothing.
// The quantity passes the shared quantity rule (a positive whole number).
bool hzQuantity(const std::string& text) { return !qzrCheckInput(qzrInputKind::Quantity, text); }

// The server names its grid columns by fields that hold a column number. An empty or absent field
// becomes -1, so it can't be mistaken for column 0.
int64_t hzColumn(const qzrNewMSParse& answer, const char* name) {
  const std::string text = answer.GetByName(name).value_or("");
  return text.empty() ? -1 : sys::intValue(text);
}

// Accepts the -1 of hzColumn as well as a column past a short row, and gives an empty string for
// both. The sign is tested before the cast, since -1 as std::size_t would be a huge index.
std::string hzCell(const std::vector<std::string>& row, int64_t column) {
  return column >= 0 && column < static_cast<int64_t>(row.size()) ? row[static_cast<std::size_t>(column)] : std::string();
}

// Codes are compared without regard to case, so "sh0001" and "SH0001" match.
bool hzSameCode(std::string a, std::string b) {
  return sys::toLower(std::move(a)) == sys::toLower(std::move(b));
}

}  // namespace

qzrRZRQStockHzView::qzrRZRQStockHzView() : pAyPicker_{"划入信用账户", "划出信用账户"} {}

// ---- layout and defaults

void qzrRZRQStockHzView::setFrame(gfx::Rect frame) {
  // A null or empty frame is ignored, so the form isn't built until a usable size arrives.
  if (frame.isNull() || frame.isEmpty()) return;
  qzrRZRQBaseTradeView::setFrame(frame);
  gfx::Rect area(0, 0, frame.size.width, frame.size.height);
  // A visible tool bar takes its height off the form: a frame 600 high with a bar of 50 leaves
  // 550.
  if (auto bar = pTradeToolBar(); bar && !bar->isHidden()) area.size.height -= bar->frame().size.height;
  if (pStockHz_) {
    pStockHz_->setFrame(area);
  } else {
    pStockHz_ = qzrUIVCBaseView::create(area);
    // weak_from_this needs a shared_ptr that already owns this view, which no constructor has yet;
    // that is one reason the form can't be built in the constructor.
    pStockHz_->setQzrDelegate(weak_from_this());
    pStockHz_->setTableConfig(kDefinition);
    // One row of order controls on a tablet: the tool bar's (划 转, 清 空, 刷 新 are its 确定,
    // 清空, 刷新).
    HideOrderRowForToolBar(*pStockHz_, "QZRANN");
    addSubview(pStockHz_);
  }
  // Runs on each usable frame, not just the first. The chosen direction survives a resize because
  // SetDefaultData reads the index before it refills the list.
  SetDefaultData();
}

void qzrRZRQStockHzView::SetDefaultData() {
  if (!pStockHz_) return;
  const int64_t direction = std::max<int64_t>(DirectionIndex(), 0);
  pStockHz_->setComBoxData(pAyPicker_, pAyPicker_, direction, kDirection);
}

// A missing form or a negative index (nothing selected) counts as 0, so callers can use the result
// without a test of their own.
int64_t qzrRZRQStockHzView::DirectionIndex() const {
  if (!pStockHz_) return 0;
  const int64_t index = pStockHz_->getComBoxSelctedIndex(kDirection);
  return index < 0 ? 0 : index;
}

// Emptying CurStockCode_ matters as much as emptying the controls: OnRefresh then returns at once,
// and a late 429 or 151 answer that names the earlier code no longer matches and is dropped.
void qzrRZRQStockHzView::ClearData() {
  if (!pStockHz_) return;
  for (int64_t tag : {kCode, kCreditAccount, kOrdinaryAccount}) {
    pStockHz_->setComBoxData(std::vector<std::string>{}, std::vector<std::string>{}, 0, tag);
    pStockHz_->setComBoxText("", tag);
  }
  pStockHz_->setLabelText("", kName);
  pStockHz_->setLabelText("", kAvailable);
  pStockHz_->setEditorText("", std::nullopt, kVolume, false);
  CurStockCode_.clear();
}

void qzrRZRQStockHzView::message(const std::string& text) { showMessageBox(*this, text, 0, 0); }

// ---- requests

void qzrRZRQStockHzView::sendOrdinary(const std::string& action, sys::Value fields) {
  fields["tokentype"] = "0";
  const std::string token = qzrUserData::getShareClass()->nsDBPLoginToken();
  // The Token field is left out, not sent empty, when no token is stored.
  if (!token.empty()) fields["Token"] = token;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

void qzrRZRQStockHzView::onInquireCCData() {
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno(kNamedLimit);
  fields["StartPos"] = "0";
  fields["MaxCount"] = "1000";
  fields["Stockcode"] = "";
  // Must be set for the list request, because the quantity query uses the same actions 117 and
  // 403. OnCommNotify reads it to choose takeStockList over takeQuantity, and takeStockList resets
  // it.
  bInquireCC_ = true;
  // The ordinary side is asked just for direction 0 with the login flag on; with the flag off, the
  // credit side supplies the list for both directions.
  if (DirectionIndex() == 0 && hzLoginFlag()) {
    sendOrdinary("117", std::move(fields));
  } else {
    fields["tokentype"] = "1";
    qzrMoblieStockComm::getShareInstance()->onSendDataAction("403", fields);
  }
}

std::optional<sys::Value> qzrRZRQStockHzView::codeRequest() {
  // The length is counted in UTF-16 units, not in bytes of the std::string. A wrong length shows
  // the message here, so callers just return when they get nothing.
  if (sys::utf16Length(CurStockCode_) != 6) {
    message("请输入证券代码！");
    return std::nullopt;
  }
  sys::Value fields = sys::Value::object();
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  fields["StockCode"] = CurStockCode_;
  return fields;
}

void qzrRZRQStockHzView::OnRefresh() {
  // An empty code ends quietly, before codeRequest could show its message; a refresh on a cleared
  // form therefore does nothing.
  if (CurStockCode_.empty()) return;
  std::optional<sys::Value> request = codeRequest();
  if (!request) return;
  sys::Value fields = std::move(*request);
  // With the flag on, one CREDITTYPE serves both directions and no Direction is sent. With it off,
  // the direction selects the pair: index 1 gives "9" with "0t", index 0 gives "8" with "0s".
  if (hzLoginFlag()) {
    fields["CREDITTYPE"] = "2";
  } else if (DirectionIndex() == 1) {
    fields["CREDITTYPE"] = "9";
    fields["Direction"] = "0t";
  } else {
    fields["CREDITTYPE"] = "8";
    fields["Direction"] = "0s";
  }
  SendCreditRequest("429", std::move(fields));
}

void qzrRZRQStockHzView::OnRequestData() {
  // Both the combo box text and the stored code must be present; otherwise the 151 step ends
  // without a message.
  if (!pStockHz_ || pStockHz_->getComBoxText(kCode).empty() || CurStockCode_.empty()) return;
  std::optional<sys::Value> request = codeRequest();
  if (!request) return;
  sys::Value fields = std::move(*request);
  fields["Reqno"] = nextReqno();
  fields["Direction"] = "S";
  fields["StockCode"] = CurStockCode_;
  fields["CREDITTYPE"] = "2";
  fields["NeedCheck"] = "0";
  sendOrdinary("151", std::move(fields));
}

// Leaves bInquireCC_ alone, so the answer goes to takeQuantity and not to the stock list. The
// login flag isn't tested here: OnCommNotify tests it before this call.
void qzrRZRQStockHzView::OnSendCCQuertStock() {
  std::optional<sys::Value> request = codeRequest();
  if (!request) return;
  sys::Value fields = std::move(*request);
  fields["Volume"] = "100";
  fields["Reqno"] = nextReqno();
  if (DirectionIndex() != 0) {
    fields["tokentype"] = "1";
    qzrMoblieStockComm::getShareInstance()->onSendDataAction("403", fields);
  } else {
    sendOrdinary("117", std::move(fields));
  }
}

// ---- confirmation and the transfer

bool qzrRZRQStockHzView::CheckInput() {
  // While a money request is still running no second confirmation opens, and no message is shown.
  if (!pStockHz_ || MoneyRequestBusy()) return false;
  const int64_t pt = pStockHz_->getComBoxSelctedIndex(kOrdinaryAccount);
  const int64_t xy = pStockHz_->getComBoxSelctedIndex(kCreditAccount);
  // Without the ordinary side's accounts nothing could be sent: say so.
  if (ayPTAccount_.empty() || ayXYAccount_.empty()) {
    message(CurStockCode_.empty() ? "请选择证券代码!" : "账户信息出错，请重试！");
    return false;
  }
  // Accounts and types are parallel lists read with one index, so the ordinary index must fit the
  // shorter of the two.
  if (pt < 0 || pt >= static_cast<int64_t>(std::min(ayPTAccount_.size(), ayPTType_.size())) || xy < 0 ||
      xy >= static_cast<int64_t>(ayXYAccount_.size())) {
    message("请选择股东账号");
    return false;
  }
  if (CurStockCode_.empty()) {
    message("请选择证券代码!");
    return false;
  }
  const std::string volume = pStockHz_->GetEidtorText(kVolume).value_or("");
  if (!hzQuantity(volume)) {
    message("过户数量输入有误!");
    return false;
  }
  const std::string text =
      sys::sprintf("信用账户:%@\r\n普通账号:%@\r\n股票代码:%@\r\n股票名称:%@\r\n过户数量:%@\r\n\r\n确认%@该股票？",
                   ayXYAccount_[static_cast<std::size_t>(xy)], ayPTAccount_[static_cast<std::size_t>(pt)], CurStockCode_,
                   pStockHz_->GetLabelText(kName).value_or(""), volume, std::string("划转"));
  ShowConfirm(*this, text, kConfirmTag, std::string("划转"), std::string("划转"), std::string("取消"));
  // True means that the confirmation was put up, not that anything was sent; sending waits for
  // OnConfirmed.
  return true;
}

void qzrRZRQStockHzView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

// Without a login record both members keep what they held. They start empty, and OnSend refuses
// empty ones.
void qzrRZRQStockHzView::getAccountInfo() {
  if (auto record = qzrJYLoginInfo::GetCurJYLoginInfo(1)) {
    CurPTAccount_ = record->nsUserCode();
    CurAccount_ = record->nsFundAccount();
  }
}

void qzrRZRQStockHzView::OnSend() {
  if (!pStockHz_) return;
  if (ayXYType_.empty() || ayXYAccount_.empty() || ayPTAccount_.empty()) {
    message("账户信息出错，请重试！");
    return;
  }
  // Has to come before the checks below, which test the two account members it fills.
  getAccountInfo();
  const int64_t pt = pStockHz_->getComBoxSelctedIndex(kOrdinaryAccount);
  const int64_t xy = pStockHz_->getComBoxSelctedIndex(kCreditAccount);
  // What went since the confirmation is said, as before it.
  if (sys::utf16Length(CurStockCode_) != 6) return message("请选择证券代码!");
  if (CurAccount_.empty() || CurPTAccount_.empty()) return message("账户信息出错，请重试！");
  if (pt < 0 || pt >= static_cast<int64_t>(std::min(ayPTAccount_.size(), ayPTType_.size())) || xy < 0 ||
      xy >= static_cast<int64_t>(std::min(ayXYAccount_.size(), ayXYType_.size())))
    return message("请选择股东账号");
  const std::string volume = pStockHz_->GetEidtorText(kVolume).value_or("");
  if (!hzQuantity(volume)) {
    message("过户数量输入有误!");
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["Account"] = CurAccount_;
  fields["StockCode"] = CurStockCode_;
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  fields["Volume"] = volume;
  // The server counts directions from 1: index 0 (into the credit account) is sent as "1", index 1
  // as "2".
  fields["Direction"] = std::to_string(DirectionIndex() + 1);
  // The type and the account come from the same row of the 429 answer, so both must be read with
  // the same index.
  fields["WTACCOUNTTYPE"] = ayXYType_[static_cast<std::size_t>(xy)];
  fields["WTACCOUNT"] = ayXYAccount_[static_cast<std::size_t>(xy)];
  fields["PFUNDACCOUNT"] = CurPTAccount_;
  fields["PWTACCOUNT"] = ayPTAccount_[static_cast<std::size_t>(pt)];
  fields["Lead"] = CurPTAccount_;
  SendCreditMoneyRequest(qzrMoneyKind::Collateral, "430", std::move(fields));
}

// ---- taps and typing

bool qzrRZRQStockHzView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    // Gives back CheckInput's result, so a refused input returns false, while refresh and clear
    // return true.
    case 6801: return pStockHz_ && CheckInput();
    case 6802: OnRefresh(); return true;
    case 6803: ClearData(); return true;
    default: return qzrRZRQBaseTradeView::OnToolbarMenuClick(sender);
  }
}

void qzrRZRQStockHzView::OnButtonClick(qzrUIButton& button) {
  switch (sys::intValue(button.qzrtagcode())) {
    case kConfirmButton: CheckInput(); break;
    case kClearButton: ClearData(); break;
    case kRefreshButton: OnRefresh(); break;
    default: break;
  }
}

void qzrRZRQStockHzView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  const int64_t tag = sys::intValue(list.qzrtagcode());
  // The stock list is fetched when the code list asks for its data, so it follows the direction
  // set at that moment.
  if (tag == kCode) onInquireCCData();
  else if (tag == kDirection) ClearData();
}

void qzrRZRQStockHzView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (!pStockHz_) return;
  const int64_t tag = sys::intValue(list.qzrtagcode());
  if (tag == kDirection) {
    // The code, accounts and quantity belong to the direction they were asked under, so a new
    // direction starts from an empty form.
    ClearData();
    return;
  }
  if (tag != kCode) return;
  nCurrentSel_ = static_cast<int32_t>(index);
  const std::string text = pStockHz_->getComBoxText(kCode);
  // Entries have the form "code(name)", as takeStockList builds them: "600001(ABC)" has its
  // bracket at 6 and gives "600001". Without a bracket, or with one at position 0, the stored code
  // stays as it was.
  if (const auto open = text.find('('); open != std::string::npos && open > 0) CurStockCode_ = text.substr(0, open);
  // The previous code's accounts, name and quantities go before the new request, so they aren't
  // shown beside the new code while the answers are awaited.
  for (int64_t accounts : {kCreditAccount, kOrdinaryAccount}) {
    pStockHz_->setComBoxData(std::vector<std::string>{}, std::vector<std::string>{}, 0, accounts);
    pStockHz_->setComBoxText("", accounts);
  }
  pStockHz_->setLabelText("", kName);
  pStockHz_->setLabelText("", kAvailable);
  pStockHz_->setEditorText("", std::nullopt, kVolume, false);
  OnRefresh();
}

void qzrRZRQStockHzView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  // Typing reports the combo box's own text field, which carries the combo box's tag code.
  if (TagCodeOf(control) != kCode) return;
  if (sys::utf16Length(text) != 6) return;
  // Stored before OnRefresh, which takes the code from this member and not from the text field.
  CurStockCode_ = text;
  OnRefresh();
}

// ---- answers

void qzrRZRQStockHzView::takeStockList(qzrNewMSParse& answer, const char* codeIndex, const char* nameIndex) {
  bInquireCC_ = false;
  // codeIndex and nameIndex are names of answer fields whose values are the column numbers; they
  // differ between 403 and 117, so the caller passes them in.
  const int64_t code = hzColumn(answer, codeIndex);
  const int64_t name = hzColumn(answer, nameIndex);
  std::vector<std::string> entries;
  const auto rows = answer.GetArrayByName("Grid");
  // Starts at 1, so the grid's first row is never listed; an empty grid skips the loop.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // A row without a code is no stock to transfer: it would be listed as "()".
    if (rows[r].size() < 3 || hzCell(rows[r], code).empty()) continue;
    entries.push_back(sys::sprintf("%@(%@)", hzCell(rows[r], code), hzCell(rows[r], name)));
  }
  // An answer without usable rows leaves the list in the combo box as it is.
  if (entries.empty() || !pStockHz_) return;
  // Keeps the customer's earlier position while it still fits: position 5 in a new list of 3
  // entries falls back to 0.
  if (nCurrentSel_ < 0 || nCurrentSel_ >= static_cast<int32_t>(entries.size())) nCurrentSel_ = 0;
  pStockHz_->setComBoxData(entries, entries, nCurrentSel_, kCode, true);
}

// An empty title means the server doesn't know the code. False makes OnCommNotify stop there, so
// no accounts are taken and the next request of the chain isn't sent.
bool qzrRZRQStockHzView::takeName(qzrNewMSParse& answer) {
  const std::string name = answer.GetByNameUnicode("Title").value_or("");
  if (name.empty()) {
    message("该股票代码不存在!");
    return false;
  }
  CurStockName_ = name;
  if (pStockHz_) pStockHz_->setLabelText(name, kName);
  return true;
}

void qzrRZRQStockHzView::takeQuantity(qzrNewMSParse& answer) {
  if (!pStockHz_) return;
  int64_t code = hzColumn(answer, "StockIndex");
  // The code column may come under either name; the second is tried when the first is absent. With
  // neither, the shown quantity is left alone.
  if (code < 0) code = hzColumn(answer, "StockCodeIndex");
  const int64_t quantity = hzColumn(answer, "KYIndex");
  if (code < 0) return;
  // Remains "0" when no usable row has the current code.
  std::string shown = "0";
  const auto rows = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() < 3 || quantity < 0 || quantity >= static_cast<int64_t>(row.size())) continue;
    if (!hzSameCode(hzCell(row, code), CurStockCode_)) continue;
    // strtoll stops at the first character that isn't part of a whole number, so "1200.00" reads
    // as 1200.
    shown = QuantityText(std::strtoll(row[static_cast<std::size_t>(quantity)].c_str(), nullptr, 10));
    break;
  }
  pStockHz_->setLabelText(shown, kAvailable);
}

std::string qzrRZRQStockHzView::QuantityText(int64_t quantity) {
  // Exactly 100000000 still prints as the plain integer; the short form begins one share above it.
  if (quantity <= kHzHundredMillion) return std::to_string(quantity);
  // Four decimals of quantity / 1e8 from the integer, the last rounded half to even as
  // printf rounds an exact value.
  int64_t whole = quantity / kHzHundredMillion;
  const int64_t rest = quantity % kHzHundredMillion;
  int64_t decimals = rest / 10000;
  const int64_t dropped = rest % 10000;
  // Example: 123456789 leaves 23456789, so decimals are 2345 and 6789 is dropped, which gives
  // 1.2346亿. On a tie, 100015000 goes up from the odd 1 to 1.0002亿, while 100005000 stays at
  // 1.0000亿.
  if (dropped > 5000 || (dropped == 5000 && decimals % 2 == 1)) ++decimals;
  // Rounding up can fill the fraction: 199996000 gives 9999 with 6000 dropped, becomes 10000, and
  // carries to 2.0000亿. Without the carry, five digits would follow the point.
  if (decimals == 10000) {
    ++whole;
    decimals = 0;
  }
  return sys::sprintf("%lld.%04lld亿", static_cast<long long>(whole), static_cast<long long>(decimals));
}

std::optional<uint64_t> qzrRZRQStockHzView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  // The ordinary side's answers renew the collateral-login token: a 151 always, a 117 only
  // for the stock list.
  const bool list117 = answer->IsAction("117") && bInquireCC_;
  if (!TakeCreditAnswer(*answer)) return 0;
  if (answer->IsAction("151") || list117)
    if (auto token = answer->GetToken(); token && !token->empty())
      qzrUserData::getShareClass()->setNsDBPLoginToken(*token);
  // Clears and refills the lists together, so one index names the same row in each. Short rows and
  // rows without an account are skipped in all of them. Unlike the stock list, row 0 is read.
  const auto rowsOf = [&answer](std::vector<std::string>* a, std::vector<std::string>* b, std::vector<std::string>* c) {
    a->clear();
    b->clear();
    if (c) c->clear();
    // Every row is an account, as the order forms read these same answers (428/429, 150/151).
    for (const auto& row : answer->GetArrayByName("Grid")) {
      if (row.size() < 3 || row[0].empty()) continue;
      a->push_back(row[0]);
      b->push_back(row[1]);
      if (c) c->push_back(row[2]);
    }
  };
  if (answer->IsAction("430")) {
    if (auto text = answer->GetErrorMessage(); text && !text->empty()) message(*text);
    ClearData();
  } else if (answer->IsAction("403") && bInquireCC_) {
    takeStockList(*answer, "STOCKCODEINDEX", "STOCKNAME");
  } else if (list117) {
    takeStockList(*answer, "StockIndex", "StockNameIndex");
  } else if (answer->IsAction("429")) {
    // The code is compared first, so an answer for an earlier code is dropped before takeName can
    // show a message or change the name.
    if (answer->GetByName("StockCode").value_or("") != CurStockCode_ || !takeName(*answer)) return 0;
    rowsOf(&ayXYAccount_, &ayXYType_, &ayXYStockNum_);
    if (pStockHz_) pStockHz_->setComBoxData(ayXYAccount_, ayXYAccount_, 0, kCreditAccount);
    if (hzLoginFlag()) {
      OnRequestData();
    } else {
      // With the flag off no quantity query follows the 151 answer, so the third column of the
      // first account row is shown as the available quantity.
      if (!ayXYStockNum_.empty() && pStockHz_) pStockHz_->setLabelText(ayXYStockNum_.front(), kAvailable);
      // The ordinary side's accounts are needed to send: asked under the ordinary session.
      OnRequestData();
    }
  } else if (answer->IsAction("151")) {
    if (answer->GetByName("StockCode").value_or("") != CurStockCode_ || !takeName(*answer)) return 0;
    rowsOf(&ayPTAccount_, &ayPTType_, nullptr);
    if (pStockHz_) pStockHz_->setComBoxData(ayPTAccount_, ayPTAccount_, 0, kOrdinaryAccount);
    // Last link of the chain: the quantity is asked after both account lists are in.
    if (hzLoginFlag()) OnSendCCQuertStock();
  } else if (answer->IsAction("117") || answer->IsAction("403")) {
    takeQuantity(*answer);
  }
  return 0;
}
