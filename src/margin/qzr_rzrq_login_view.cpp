/*
 * Logs in to the credit account with one of the saved accounts and manages that list. An account
 * answer (207) is split into lists by type, copied into pickerData_ and shown after a short delay
 * by OnDealData. The combo, pickerData_ and the list chosen by nLoginType_ share one index, which
 * qzrZJAccountInfo also holds as the saved account index, so they have to change together. OnLogin
 * remembers the record it sent, takeLogin uses it up, and OnOK closes the page and delivers any
 * message that was waiting for the login.
 */
#include "margin/qzr_rzrq_login_view.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/bars.h"
#include "platform/ui/device.h"
#include "platform/ui/segmented_control.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_trade_login_view.h"

namespace {

constexpr const char* kCreditLoginForm = "qzrUITradeLogin";
constexpr const char* kCreditLoginTypeRow = "QZRZHLX";
constexpr const char* kCreditLoginComPassRow = "QZRTXMM";
constexpr const char* kCreditLoginComCheckRow = "QZRTXMMSZ";
constexpr const char* kCreditLoginOpenAccountRow = "QZRKH";
// Passed to OpenAddAccountPage as the account type when the second segment is tapped.
constexpr const char* kCreditLoginAddAccountType = "10401";
}  // namespace

qzrRZRQLoginView::qzrRZRQLoginView() = default;
qzrRZRQLoginView::~qzrRZRQLoginView() = default;

// ---- layout

void qzrRZRQLoginView::setFrame(gfx::Rect frame) {
  // An empty frame is ignored, so qzrTableView_ and pickerData_ may be in use before any form
  // exists; the methods below therefore test the form pointer.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect b = bounds();
  const gfx::Rect barFrame(0, 0, b.size.width, kBarHeight);
  // Half of the width left over goes on each side, which centres the segment in the bar.
  const gfx::Rect segmentFrame((b.size.width - kSegmentWidth) / 2, kSegmentTop, kSegmentWidth, kSegmentHeight);
  const gfx::Rect formFrame(0, kBarHeight, b.size.width, std::max(0.0, b.size.height - kBarHeight));
  if (!pView_) {
    pView_ = std::make_shared<ui::Toolbar>(barFrame);
    addSubview(pView_);
    segmentControl_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"账号登录", "预设账号"});
    segmentControl_->setSelectedSegmentIndex(0);
    segmentControl_->setFrame(segmentFrame);
    ChangeSegmentFont(*segmentControl_);
    // shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns the view, so it must be
    // owned before its first usable frame. The cast gives the target the type that doSelect
    // belongs to.
    segmentControl_->addTarget(std::static_pointer_cast<qzrRZRQLoginView>(shared_from_this()),
                               &qzrRZRQLoginView::doSelect, ui::ControlEventValueChanged);
    pView_->addSubview(segmentControl_);

    qzrTableView_ = qzrUIVCBaseView::create(formFrame);
    qzrTableView_->setQzrDelegate(weak_from_this());
    qzrTableView_->setTableConfig(kCreditLoginForm);
    // The credit account's type comes with its record; the ordinary login's check box and
    // account opening are not this form's.
    qzrTableView_->SetImageHidenFlag(kCreditLoginTypeRow, false);
    qzrTableView_->SetImageHidenFlag(kCreditLoginComCheckRow, false);
    qzrTableView_->SetImageHidenFlag(kCreditLoginOpenAccountRow, false);
    // One refresh after all three flags, the same order as in showComPassRow.
    qzrTableView_->OnRefreshTableView();
    addSubview(qzrTableView_);
  } else {
    pView_->setFrame(barFrame);
    segmentControl_->setFrame(segmentFrame);
    qzrTableView_->setFrame(formFrame);
  }
  // The band and the form follow the skin, as the segment's unselected title does: on a band
  // fixed near black that title (near black on the light skin) would not show.
  const gfx::Color band = qzrThemeColor::qzrThemeBackgroundColorSegmentBar();
  // The colours are set on every layout, outside the branch that builds the views, so a later
  // setFrame also picks up a changed skin.
  qzrTableView_->setBackgroundColor(band);
  pView_->setBarTintColor(band);
  segmentControl_->setUnselectedTitleColor(qzrThemeColor::qzrThemeTextColorLabel());
  ShowTool(false);
}

// Works through the segments' labels and passes over a segment that has none.
void qzrRZRQLoginView::ChangeSegmentFont(ui::SegmentedControl& control) {
  for (std::size_t i = 0; i < control.numberOfSegments(); ++i) {
    if (auto* label = control.labelForSegment(i)) {
      label->setFont(gfx::Font::system(kSegmentFontSize));
      label->setTextAlignment(gfx::TextAlignment::Center);
    }
  }
}

// The second segment works as a button: it opens the page for adding an account, and the selection
// goes back to the first. If that reset raises the event again, the index is 0 and the test above
// returns at once.
void qzrRZRQLoginView::doSelect(ui::SegmentedControl* control) {
  if (!control || control->selectedSegmentIndex() != 1) return;
  OnAddAccount();
  control->setSelectedSegmentIndex(0);
}

// ---- the account list

void qzrRZRQLoginView::OnRefreshData() {
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno(kLoginReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("207", fields);
}

// Sorts the saved accounts into the two lists that getCurrentAccountAy and recordAt choose from.
// It must run again after each change to the saved accounts, or the indexes point into old lists.
void qzrRZRQLoginView::setAccountWithType() { SplitSavedAccounts(pickPtData_, pickRZRQData_); }

std::optional<std::vector<std::shared_ptr<qzrZJAccountInfo>>> qzrRZRQLoginView::getCurrentAccountAy() const {
  const auto& list = nLoginType_ == 1 ? pickPtData_ : pickRZRQData_;
  // No value, instead of an empty list, is what makes OnSetPicker stop early.
  if (list.empty()) return std::nullopt;
  return list;
}

std::shared_ptr<qzrZJAccountInfo> qzrRZRQLoginView::recordAt(int64_t index) const {
  // The choice must stay the same as in getCurrentAccountAy. The picker is filled from that list,
  // so a different one here would turn a combo index into another account's record.
  const auto& list = nLoginType_ == 1 ? pickPtData_ : pickRZRQData_;
  // A combo without a selection gives -1 and so ends as nullptr, which callers test for.
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(index)];
}

void qzrRZRQLoginView::OnSetPicker() {
  pickerData_.clear();
  auto accounts = getCurrentAccountAy();
  // Returns without scheduling OnDealData, so the combo is not touched here; offerAccounts makes
  // that call itself for an empty list.
  if (!accounts) return;
  const std::string preferred = qzrJYLoginInfo::GetDefaultAccount(1).value_or(std::string());
  // Falls back to the first account when no default is stored or it is no longer in the list. With
  // three accounts and the third as default, the loop ends with selected = 2.
  int64_t selected = 0;
  for (std::size_t i = 0; i < accounts->size(); ++i) {
    const std::string& number = (*accounts)[i]->nsAccount();
    if (!preferred.empty() && preferred == number) selected = static_cast<int64_t>(i);
    pickerData_.push_back(number);
  }
  // Stored now because OnDealData runs after the delay and reads the index from there.
  qzrZJAccountInfo::setSavedAccountIndex(selected);
  after(kPickerDelay, &qzrRZRQLoginView::OnDealData);
}

void qzrRZRQLoginView::OnDealData() {
  if (!qzrTableView_) return;
  const int64_t index = qzrZJAccountInfo::savedAccountIndex();
  qzrTableView_->setComBoxShowType(qzrUIDroplistView::kListSecure, kQzrTradeLoginAccount);
  if (auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(qzrTableView_->getViewWithTag(kQzrTradeLoginAccount)))
    list->title = "交易账号";
  // The index is checked again, since both it and pickerData_ can change during the delay. One
  // that no longer fits becomes -1 and the combo text is emptied, so no stale account stays on
  // show.
  if (index >= 0 && index < static_cast<int64_t>(pickerData_.size())) {
    qzrTableView_->setComBoxData(pickerData_, pickerData_, index, kQzrTradeLoginAccount);
  } else {
    qzrZJAccountInfo::setSavedAccountIndex(-1);
    qzrTableView_->setComBoxData(pickerData_, pickerData_, -1, kQzrTradeLoginAccount);
    qzrTableView_->setComBoxText("", kQzrTradeLoginAccount);
  }
  if (auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(qzrTableView_->getViewWithTag(kQzrTradeLoginAccount)))
    if (auto* table = list->listView()) table->reloadData();
  // The communication-password row follows the selected account.
  if (auto record = recordAt(index); record && (record->nNeedComPwd() != 0) != bNeedCommPass_)
    showComPassRow(record->nNeedComPwd() != 0);
}

// ---- form events

void qzrRZRQLoginView::showComPassRow(bool show) {
  // Recorded even when there is no form, so the flag gives the wanted state of the row; OnDealData
  // and the selection handler compare with it to avoid a needless rebuild.
  bNeedCommPass_ = show;
  if (!qzrTableView_) return;
  // Despite the method's name, true shows the row and false hides it.
  qzrTableView_->SetImageHidenFlag(kCreditLoginComPassRow, show);
  qzrTableView_->OnRefreshTableView();
  UpdateLoginButton();
  // Both passwords are emptied, so what was typed for one account is not sent with another.
  qzrTableView_->setEditorText("", std::nullopt, kQzrTradeLoginPassword, false);
  qzrTableView_->setEditorText("", std::nullopt, kQzrTradeLoginComPassword, false);
}

void qzrRZRQLoginView::OnButtonClick(qzrUIButton& button) {
  // Clicks from other buttons of the form are ignored; only the login button goes on.
  if (sys::intValue(button.qzrtagcode()) != kQzrTradeLoginButton) return;
  if (qzrTableView_ && qzrTableView_->CheckInput()) OnLogin();
}

void qzrRZRQLoginView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (!qzrTableView_ || sys::intValue(list.qzrtagcode()) != kQzrTradeLoginAccount) return;
  // Saved under the same kind, 1, that OnSetPicker reads back, so this account is selected the
  // next time the list is offered.
  qzrJYLoginInfo::SetDefaultAccount(list.text(), 1);
  qzrZJAccountInfo::setSavedAccountIndex(index);
  auto record = recordAt(index);
  if (!record) return;
  const bool need = record->nNeedComPwd() != 0;
  // When the communication-password row stays as it is, emptying the trade password is enough;
  // otherwise showComPassRow empties both.
  if (need == bNeedCommPass_) {
    qzrTableView_->setEditorText("", std::nullopt, kQzrTradeLoginPassword);
  } else {
    showComPassRow(need);
  }
}

// ---- login

void qzrRZRQLoginView::OnLogin() {
  // A second tap while a login is on its way is dropped, which keeps loginRecord_ tied to a single
  // request.
  if (!qzrTableView_ || loginInFlight()) return;
  auto record = recordAt(qzrTableView_->getComBoxSelctedIndex(kQzrTradeLoginAccount));
  if (!record || record->nsAccount().empty()) return;
  const std::string password = qzrTableView_->GetEidtorText(kQzrTradeLoginPassword).value_or("");
  if (password.empty()) return;
  sys::Value fields = sys::Value::object();
  // Type and branch code are left out when the record has none, instead of being sent as empty
  // fields.
  if (!record->nsAccountType().empty()) fields["accounttype"] = record->nsAccountType();
  if (!record->nsCellIndex().empty()) fields["YybCode"] = record->nsCellIndex();
  fields["account"] = record->nsAccount();
  fields["password"] = password;
  fields["Maxcount"] = "100";
  // The field depends on the control being present in the form, not on bNeedCommPass_.
  if (qzrTableView_->getViewWithTag(kQzrTradeLoginComPassword))
    fields["ComPassword"] = qzrTableView_->GetEidtorText(kQzrTradeLoginComPassword).value_or("");
  fields["tokentype"] = "1";
  // Kept only if the request really went out. takeLogin works with this record, so choosing
  // another account in the meantime does not change whose login is completed.
  if (SendLogin("104", std::move(fields), kLoginReqnoLimit)) loginRecord_ = record;
}

std::optional<uint64_t> qzrRZRQLoginView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  if (answer->IsAction("207")) {
    // As on the ordinary login: the saved accounts are asked when the form opens, and a
    // refused list costs nothing (no message, and no login is ended by it).
    if (AcceptAnswer(*answer) && answer->GetErrorNo() >= 0) takeAccountList(*answer);
    return 0;
  }
  // Only the answer of the login on its way: one given up (told then) makes no login.
  if ((answer->IsAction("100") || answer->IsAction("104")) && !TakeLoginAnswer(*answer)) return 0;
  if (TakeAnswer(*answer) != qzrTradeAnswer::Take) return 0;
  if (answer->IsAction("100") || answer->IsAction("104")) {
    takeLogin(*answer);
  } else if (answer->IsAction("209")) {
    TakeRemoveAnswer(*answer);
  }
  return 0;
}

void qzrRZRQLoginView::takeAccountList(qzrNewMSParse& answer) {
  // The old index refers to the list about to be replaced, so it is dropped first; OnSetPicker
  // sets a new one if there are accounts.
  qzrZJAccountInfo::setSavedAccountIndex(-1);
  qzrJYLoginSetAccountList(answer);
  offerAccounts();
  QZRUserInfoDeal::SaveAndLoadJYAccountList(true);
}

void qzrRZRQLoginView::takeLogin(qzrNewMSParse& answer) {
  // 104 is the login this form sends and gives kind 1; an answer to 100 gives 0.
  const int64_t kind = answer.IsAction("104") ? 1 : 0;
  const std::string password =
      qzrTableView_ ? qzrTableView_->GetEidtorText(kQzrTradeLoginPassword).value_or("") : std::string();
  // Taking the record out leaves loginRecord_ null, so it serves one answer only, whether or not
  // the login can be stored.
  const auto record = std::exchange(loginRecord_, nullptr);
  // On failure the page stays open with a message, and OnOK is not scheduled.
  if (!qzrJYLoginSetLoginInAccount(answer, password, record.get(), kind)) {
    showMessageBox(*this, qzrJYLoginInfo::NoTokenSlotMessage(), 0, 0);
    return;
  }
  after(kAnswerStepDelay, &qzrRZRQLoginView::OnOK);
}

void qzrRZRQLoginView::OnOK() {
  qzrPageHub::IPadPopViewController(nullptr);
  if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock | kQzrLoginMargin)) return;
  // The waiting message is moved out before it is delivered, so it goes out once, even if OnMsg
  // leads back here. Without a login the return above leaves it in pending_.
  qzrTradePendingMessage message = std::exchange(pending_, qzrTradePendingMessage{});
  if (message.has()) qzrPageHub::OnMsg(message.nMsgID, message.pMsgInfo, message.lParam);
}

// ---- saved accounts

void qzrRZRQLoginView::OnDelAccount() {
  const int64_t index = qzrZJAccountInfo::savedAccountIndex();
  auto record = recordAt(index);
  if (!record) {
    showMessageBox(*this, "没有账号可以操作!", 0, 0);
    return;
  }
  // A record with a cell name is removed through the server, and the local copy is not touched
  // here; one without a name goes straight to ForgetSavedAccount.
  if (!record->nsCellName().empty()) {
    SendRemoveAccount(record, kLoginReqnoLimit);
    return;
  }
  // An account saved on this device only: removed here.
  ForgetSavedAccount(record);
}

void qzrRZRQLoginView::ForgetSavedAccount(const std::shared_ptr<qzrZJAccountInfo>& record) {
  auto& saved = qzrZJAccountInfo::savedAccounts();
  // Removes by pointer, so another record with the same number would stay. The reference is still
  // used after the erase, so callers must pass a pointer of their own and not an element of
  // savedAccounts().
  saved.erase(std::remove(saved.begin(), saved.end(), record), saved.end());
  record->DeLAccount(record->nsAccount());
  QZRUserInfoDeal::SaveAndLoadJYAccountList(true);
  // The removal shifts the later entries, so the old index would name another account;
  // offerAccounts then rebuilds the lists and chooses again.
  qzrZJAccountInfo::setSavedAccountIndex(-1);
  offerAccounts();
}

void qzrRZRQLoginView::offerAccounts() {
  // The split has to come first, because OnSetPicker reads the lists it fills.
  setAccountWithType();
  OnSetPicker();
  // Without credit accounts the combo shows none (not the entries of an earlier list).
  if (pickerData_.empty()) OnDealData();
}

void qzrRZRQLoginView::OnAddAccount() {
  // pending_ goes along to the page that is opened for adding an account.
  qzrTradeLoginView::OpenAddAccountPage(*this, kCreditLoginAddAccountType, 1, pending_);
}
