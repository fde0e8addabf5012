#include "trade/qzr_trade_login_view.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_view.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_more_accounts_query.h"
#include "trade/qzr_ui_add_account_view_controller.h"

namespace {

constexpr const char* kTradeLoginForm = "qzrUITradeLogin";
constexpr const char* kTradeLoginTypeRow = "QZRZHLX";
constexpr const char* kTradeLoginComPassRow = "QZRTXMM";
constexpr const char* kTradeLoginSysLoginPage = "qzrUISysLoginViewController";
constexpr const char* kTradeLoginAddAccountPage = "qzrUIAddAccountViewController";

int64_t tradeLoginTagOf(const qzrUIBaseViewDelegate& control) { return sys::intValue(control.qzrtagcode()); }
}  // namespace

qzrTradeLoginView::qzrTradeLoginView() : pCurZJAccount_(std::make_shared<qzrZJAccountInfo>()) {}

qzrTradeLoginView::~qzrTradeLoginView() = default;

std::string qzrTradeLoginView::helpText() {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return {};
  const sys::Value& dict = config->pDict();
  auto it = dict.is_object() ? dict.find("RegistHelp") : dict.end();
  if (!dict.is_object() || it == dict.end() || !it->is_string()) return {};
  return sys::replaceAll(it->get<std::string>(), "\\r\\n", "\r\n");
}

// ---- layout

void qzrTradeLoginView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const bool made = !qzrTableView_;
  if (made) {
    qzrTableView_ = qzrUIVCBaseView::create(gfx::Rect(0, kFormTop, bounds().size.width, kFormHeight));
    qzrTableView_->setQzrDelegate(weak_from_this());
    qzrTableView_->setTableConfig(kTradeLoginForm);
    addSubview(qzrTableView_);
    bHasMobileCode_ = QZRUserInfoDeal::HasVerifiedMobile();
    pHelpInfo_ = std::make_shared<ui::TextView>();
    pHelpInfo_->setTextAlignment(gfx::TextAlignment::Left);
    pHelpInfo_->setEditable(false);
    pHelpInfo_->setUserInteractionEnabled(false);
    pHelpInfo_->setBackgroundColor(gfx::Color::clear());
    pHelpInfo_->setFont(gfx::Font::named("HelveticaNeue", 13));
    pHelpInfo_->setText(helpText());
    addSubview(pHelpInfo_);
  }
  // The help text lies on the page: the skin's label colour (white on the dark skin).
  pHelpInfo_->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
  layoutForm();
  ShowTool(false);
  SetHZ();
  comPassChecked_ = true;
  qzrTableView_->setCheckBoxValue(true, kQzrTradeLoginComCheck);
  setComPassPlaceholder();
}

void qzrTradeLoginView::layoutForm() {
  const gfx::Rect b = bounds();
  // 150 points, or what the form's rows need when that is more: the login button is never
  // under the help text.
  qzrTableView_->setFrame(gfx::Rect(0, kFormTop, b.size.width, kFormHeight));
  const double height = std::max(kFormHeight, qzrTableView_->contentSize().height);
  qzrTableView_->setFrame(gfx::Rect(0, kFormTop, b.size.width, height));
  pHelpInfo_->setFrame(gfx::Rect(b.origin.x + 5, height + kFormTop, b.size.width - 10,
                                 std::max(0.0, b.size.height - height - kFormTop)));
}

void qzrTradeLoginView::rebuildTables() {
  rebuilding_ = true;
  qzrTableView_->OnRefreshTableView();
  rebuilding_ = false;
  layoutForm();
  // A rebuild gives the controls their defined state again; the check box keeps the
  // user's choice, and the second password's placeholder follows it.
  qzrTableView_->setCheckBoxValue(comPassChecked_, kQzrTradeLoginComCheck);
  setComPassPlaceholder();
  UpdateLoginButton();
}

// ---- the account picker

void qzrTradeLoginView::OnRefreshData() {
  if (!qzrTableView_) return;
  if (nLoginType_ == 1) {
    qzrTableView_->SetImageHidenFlag(kTradeLoginTypeRow, false);
    qzrTableView_->setComBoxPlaceholder("请输入融资融券账号", kQzrTradeLoginAccount);
  }
  rebuildTables();
  if (!pCurZJAccount_) pCurZJAccount_ = std::make_shared<qzrZJAccountInfo>();
  qzrZJAccountInfo::ReadAccountInfo();
  setAccountWithType();
  OnSetPicker();
  // The device's accounts the server knows, each with its branch: an account of another
  // branch than the configured one, typed in, logs in at its own. Asked once while the form
  // lives (again after a refusal or a send the link did not take): the list does not change
  // with each appearance of the page, and a page shown again at a login's end asks nothing.
  if (deviceAccountsAsked_) return;
  sys::Value fields = sys::Value::object();
  // Its answer stays the form's when a login took a newer number meanwhile.
  fields["Reqno"] = nextReqnoKept(207, kReqnoLimit);
  deviceAccountsAsked_ = qzrMoblieStockComm::getShareInstance()->onSendDataAction("207", fields) != 0;
}

void qzrTradeLoginView::takeDeviceAccounts(qzrNewMSParse& answer) {
  // Read with the saved-account list's own rules, into a list of the form's own: the picker
  // keeps offering the accounts saved here, as it always did.
  auto& list = qzrZJAccountInfo::savedAccounts();
  auto saved = std::move(list);
  list.clear();
  if (qzrJYLoginSetAccountList(answer)) deviceAccounts_ = std::move(list);
  list = std::move(saved);
}

void qzrTradeLoginView::setAccountWithType() { SplitSavedAccounts(pickPtData_, pickRZRQData_); }

std::optional<std::vector<std::shared_ptr<qzrZJAccountInfo>>> qzrTradeLoginView::getCurrentAccountAy() const {
  const auto& list = nLoginType_ == 0 ? pickPtData_ : pickRZRQData_;
  if (list.empty()) return std::nullopt;
  return list;
}

void qzrTradeLoginView::OnSetPicker() {
  pickerData_.clear();
  auto accounts = getCurrentAccountAy();
  if (!accounts) return;
  qzrZJAccountInfo::savedAccounts() = *accounts;
  qzrZJAccountInfo::setSavedAccountIndex(-1);
  const std::string preferred = qzrJYLoginInfo::GetDefaultAccount(nLoginType_).value_or(std::string());
  bool matched = false;
  for (std::size_t i = 0; i < accounts->size(); ++i) {
    const std::string& number = (*accounts)[i]->nsAccount();
    if (!preferred.empty() && preferred == number) {
      qzrZJAccountInfo::setSavedAccountIndex(static_cast<int64_t>(i));
      matched = true;
    }
    pickerData_.push_back(number);
  }
  if (!matched) qzrZJAccountInfo::setSavedAccountIndex(0);
  after(kPickerDelay, &qzrTradeLoginView::OnDealData);
}

void qzrTradeLoginView::OnDealData() {
  if (!qzrTableView_) return;
  const int64_t index = qzrZJAccountInfo::savedAccountIndex();
  if (index >= 0 && static_cast<int64_t>(pickerData_.size()) > index) {
    qzrTableView_->setComBoxData(pickerData_, pickerData_, index, kQzrTradeLoginAccount);
  } else {
    qzrZJAccountInfo::setSavedAccountIndex(-1);
    qzrTableView_->setComBoxData(pickerData_, pickerData_, -1, kQzrTradeLoginAccount);
  }
  if (auto types = std::dynamic_pointer_cast<qzrUIDroplistView>(qzrTableView_->getViewWithTag(kQzrTradeLoginAccountType)))
    types->setSelectindex(2);
}

void qzrTradeLoginView::SetZJAccountInfo(const std::string& account) {
  if (!qzrTableView_) return;
  std::vector<std::string> numbers;
  for (const auto& record : qzrZJAccountInfo::savedAccounts())
    if (!record->nsAccount().empty()) numbers.push_back(record->nsAccount());
  qzrTableView_->setComBoxData(numbers, numbers, 0, kQzrTradeLoginAccount);
  const std::string wanted = sys::toUpper(account);
  for (const auto& record : qzrZJAccountInfo::savedAccounts())
    if (!wanted.empty() && sys::toUpper(record->nsAccount()) == wanted) pCurZJAccount_ = record;
  qzrTableView_->setComBoxText(account, kQzrTradeLoginAccount);
  qzrTableView_->setEditorText("", std::nullopt, kQzrTradeLoginPassword);
  if (auto types = std::dynamic_pointer_cast<qzrUIDroplistView>(qzrTableView_->getViewWithTag(kQzrTradeLoginAccountType)))
    types->setSelectindex(2);
}

void qzrTradeLoginView::SetHZ() {
  if (!bISHz_) return;
  const auto& credit = qzrJYLoginInfo::sessionsOfKind(1);
  if (credit.empty() || !credit.front() || credit.front()->nsUserCode().empty()) return;
  auto record = std::make_shared<qzrZJAccountInfo>();
  record->SetZJAccountInfo(credit.front()->ZjAccountInfo().get());
  record->setNsAccount(credit.front()->nsUserCode());
  pickPtData_ = {record};
  OnSetPicker();
}

// ---- form events

void qzrTradeLoginView::OnButtonClick(qzrUIButton& button) {
  switch (tradeLoginTagOf(button)) {
    case kQzrTradeLoginButton:
      if (qzrTableView_ && qzrTableView_->CheckInput()) OnLogin();
      break;
    case kQzrTradeLoginOpenAccount: qzrPageHub::OnMsg(3702, sys::Param(), sys::Param(0)); break;
    case kQzrTradeLoginAddAccount: OnAddAccount(); break;
    case kQzrTradeLoginDelAccount: AskDelAccount(); break;
    default: break;
  }
}

void qzrTradeLoginView::qzrUIBaseView_checked(ui::View& control, bool) {
  if (rebuilding_ || !qzrTableView_ || qzrTableView_->getViewWithTag(kQzrTradeLoginComCheck).get() != &control)
    return;
  comPassChecked_ = qzrTableView_->getCheckBoxValue(kQzrTradeLoginComCheck);
  setComPassPlaceholder();
  if (qzrTableView_) qzrTableView_->setEditorText("", std::nullopt, kQzrTradeLoginComPassword);
}

void qzrTradeLoginView::setComPassPlaceholder() {
  if (!qzrTableView_) return;
  const bool comPass = qzrTableView_->getCheckBoxValue(kQzrTradeLoginComCheck);
  qzrTableView_->setEditorText(qzrTableView_->GetEidtorText(kQzrTradeLoginComPassword).value_or(""),
                               comPass ? "输入通讯密码" : "输入动态密码", kQzrTradeLoginComPassword, false);
}

void qzrTradeLoginView::setComPassRow(bool show) {
  bNeedCommPass_ = show;
  qzrTableView_->SetImageHidenFlag(kTradeLoginComPassRow, show);
  rebuildTables();
}

void qzrTradeLoginView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  // Only the account list: a chosen account type is no account.
  if (!qzrTableView_ || tradeLoginTagOf(list) != kQzrTradeLoginAccount) return;
  qzrJYLoginInfo::SetDefaultAccount(list.text(), nLoginType_);
  const auto& saved = qzrZJAccountInfo::savedAccounts();
  if (index < 0 || index >= static_cast<int64_t>(saved.size())) return;
  const int64_t kind = saved[static_cast<std::size_t>(index)]->nNeedComPwd();
  if ((bNeedCommPass_ ? 1 : 0) != kind) {
    setComPassRow(kind != 0);
  } else {
    qzrTableView_->setEditorText("", std::nullopt, kQzrTradeLoginPassword);
  }
}

// ---- login

std::shared_ptr<qzrZJAccountInfo> qzrTradeLoginView::savedAccountWithBranch(const std::string& account,
                                                                          const std::string& accountType) const {
  const std::string wanted = sys::toUpper(account);
  using Accounts = std::vector<std::shared_ptr<qzrZJAccountInfo>>;
  for (const Accounts* list : {static_cast<const Accounts*>(&qzrZJAccountInfo::savedAccounts()), &deviceAccounts_}) {
    for (const auto& record : *list) {
      if (!record || record->nsCellIndex().empty() || sys::toUpper(record->nsAccount()) != wanted) continue;
      if (!accountType.empty() && !record->nsAccountType().empty() && record->nsAccountType() != accountType) continue;
      return record;
    }
  }
  return nullptr;
}

void qzrTradeLoginView::OnLogin() {
  // One login per tap: none while one is on its way, nor once one is made.
  if (!qzrTableView_ || loginInFlight() || loginMade_) return;
  const std::string account = qzrTableView_->getComBoxText(kQzrTradeLoginAccount);
  if (account.empty()) {
    showMessageBox(*this, "输入的账号不能为空!", 0, 0);
    return;
  }
  const std::string password = qzrTableView_->GetEidtorText(kQzrTradeLoginPassword).value_or("");
  if (sys::utf16Length(password) < 6) {
    showMessageBox(*this, "交易密码不能小于6位!", 0, 0);
    return;
  }
  auto config = QZRCSystermConfig::existingShareClass();
  std::string branch = config ? (nLoginType_ == 0 ? config->sYYBCode() : config->sRZRQYYBCode()) : "";
  std::optional<std::string> accountType;
  if (nLoginType_ == 0) accountType = "ZJACCOUNT";
  else if (nLoginType_ == 1) accountType = "RZRQZJACCOUNT";

  if (!pCurZJAccount_) pCurZJAccount_ = std::make_shared<qzrZJAccountInfo>();
  // An account saved or listed for the device with a branch of its own logs in at that
  // branch: the configured one would be refused for it.
  if (auto saved = savedAccountWithBranch(account, accountType.value_or(""))) {
    branch = saved->nsCellIndex();
    pCurZJAccount_->setNsCellName(saved->nsCellName());
    pCurZJAccount_->setNNeedComPwd(saved->nNeedComPwd());
  }
  pCurZJAccount_->setNsAccount(account);
  pCurZJAccount_->setNsPassword(password);
  pCurZJAccount_->setNsCellIndex(branch);
  pCurZJAccount_->setNsAccountType(accountType.value_or(""));

  sys::Value fields = sys::Value::object();
  if (accountType) fields["accounttype"] = *accountType;
  fields["YybCode"] = branch;
  fields["account"] = account;
  fields["password"] = password;
  fields["Maxcount"] = "10";
  fields["needmobile"] = "1";
  fields["tokentype"] = "0";
  SendLogin(nLoginType_ == 0 ? "100" : "104", std::move(fields), kReqnoLimit);
}

std::optional<uint64_t> qzrTradeLoginView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  if (answer->IsAction("207")) {
    // The device's accounts are asked when the form opens, before any login: a refusal costs
    // the customer nothing (no message; a typed account logs in at the configured branch),
    // and the next appearance asks again.
    if (AcceptAnswer(*answer)) {
      if (answer->GetErrorNo() >= 0) takeDeviceAccounts(*answer);
      else deviceAccountsAsked_ = false;
    }
    return 0;
  }
  // Only the answer of the login on its way: one given up (told then) makes no login.
  if ((answer->IsAction("100") || answer->IsAction("104")) && !TakeLoginAnswer(*answer)) return 0;
  if (TakeAnswer(*answer) != qzrTradeAnswer::Take) return 0;
  if (answer->IsAction("100") || answer->IsAction("104")) {
    handleLoginAnswer(*answer);
  } else if (answer->IsAction("209")) {
    TakeRemoveAnswer(*answer);
  } else if (answer->IsAction("201")) {
    fillAccountTypes(*answer);
  }
  return 0;
}

void qzrTradeLoginView::handleLoginAnswer(qzrNewMSParse& answer) {
  if (auto mobile = answer.GetByName("mobileno"); mobile && !mobile->empty()) nsMobileNo_ = *mobile;
  const int64_t kind = answer.IsAction("104") ? 1 : 0;
  pCurZJAccount_->SaveCurrentData(kind);
  pCurZJAccount_->SaveAccountInfo();
  // The password of the login (kept in memory only, with the record).
  const std::string password = pCurZJAccount_->nsPassword();
  if (!qzrJYLoginSetLoginInAccount(answer, password, pCurZJAccount_.get(), kind)) {
    showMessageBox(*this, qzrJYLoginInfo::NoTokenSlotMessage(), 0, 0);
    return;
  }
  loginMade_ = true;
  UpdateLoginButton();
  // A credit login (or a credit fund account) needs no further fund accounts.
  madeCredit_ = qzrJYLoginInfo::getcreditfund() == 1 || kind == 1;
  madeRecord_ = madeCredit_ ? nullptr : qzrJYLoginInfo::GetCurJYLoginInfo(0);
  after(kAnswerStepDelay, &qzrTradeLoginView::goOnAfterLogin);
}

void qzrTradeLoginView::goOnAfterLogin() {
  // The form left its window meanwhile: the login was dealt with then.
  if (!loginMade_) return;
  if (madeCredit_) OnOK();
  else doInquireMoreAccount();
}

void qzrTradeLoginView::doInquireMoreAccount() {
  // Asked, not awaited: the question settles on its own, and a multi-bank form that finds no
  // further accounts asks again when it opens.
  auto record = madeRecord_.lock();
  qzrMoreAccountsQuery::Ask(record ? record : qzrJYLoginInfo::GetCurJYLoginInfo(0));
  OnOK();
}

bool qzrTradeLoginView::awaitsMoreAccounts() const {
  auto record = madeRecord_.lock();
  return record && qzrMoreAccountsQuery::Pending(record.get());
}

void qzrTradeLoginView::didMoveToWindow() {
  qzrLoginFormBase::didMoveToWindow();
  if (window() || !loginMade_) return;
  loginMade_ = false;
  UpdateLoginButton();
  // Left before the login went on (a back, a tap beside the pop-over): without a verified
  // mobile number the verification page would have followed, and its back logs out; a login
  // left without it would make the next trading entry ask for the verification, not the
  // login.
  if (!QZRUserInfoDeal::HasVerifiedMobile()) qzrJYLoginSetLoginAllOut(true);
}

void qzrTradeLoginView::fillAccountTypes(qzrNewMSParse& answer) {
  const std::string text = answer.GetByNameUnicode("AccountType").value_or("");
  if (text.empty() || !qzrTableView_) return;
  pickerTypeData_.clear();
  std::vector<std::string> names;
  for (const std::string& line : sys::split(text, "\r\n")) {
    if (line.empty()) continue;
    auto parts = sys::split(line, "|");
    if (parts.size() < 2) continue;
    pickerTypeData_.push_back(parts[0]);
    names.push_back(parts[1]);
  }
  qzrTableView_->setComBoxData(names, names, 0, kQzrTradeLoginAccountType);
}

// ---- after the login

void qzrTradeLoginView::OnOK() {
  loginMade_ = false;
  if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock | kQzrLoginMargin)) {
    if (auto nav = qzrmsg::currentNav()) {
      if (auto popped = nav->popViewControllerAnimated(false)) qzrmsg::historyRemove(popped.get());
    }
    return;
  }
  // The verification is read now, so one done while the page was open counts.
  bHasMobileCode_ = QZRUserInfoDeal::HasVerifiedMobile();
  qzrTradePendingMessage message = std::exchange(pending_, qzrTradePendingMessage{});
  if (!bHasMobileCode_) {
    auto account = pCurZJAccount_;
    const std::string mobile = nsMobileNo_;
    QZRUIBaseVCMsg::IPadPopViewControllerEx(nullptr, false, [message, account, mobile] {
      auto page = qzrmsg::createPage(kTradeLoginSysLoginPage);
      if (!page) return;
      qzrmsg::set(*page, "setMsgID:MsgInfo:LPARAM:", message.nMsgID, message.pMsgInfo, message.lParam);
      qzrmsg::set(*page, "setNsMobileCode:", mobile);
      qzrmsg::set(*page, "setPCurZJAccount:", account);
      QZRUIBaseVCMsg::IPadPushViewController(qzrmsg::currentNav(), page);
    });
    return;
  }
  qzrPageHub::IPadPopViewController(nullptr);
  if (message.has()) qzrPageHub::OnMsg(message.nMsgID, message.pMsgInfo, message.lParam);
}

// ---- saved accounts

void qzrTradeLoginView::OnDelAccount() {
  auto& saved = qzrZJAccountInfo::savedAccounts();
  const int64_t index = qzrZJAccountInfo::savedAccountIndex();
  if (index < 0 || index >= static_cast<int64_t>(saved.size())) {
    showMessageBox(*this, "没有账号可以操作!", 0, 0);
    return;
  }
  auto record = saved[static_cast<std::size_t>(index)];
  if (!record->nsCellName().empty()) {
    SendRemoveAccount(record, kReqnoLimit);
    return;
  }
  ForgetSavedAccount(record);
  OnRefreshData();
}

void qzrTradeLoginView::ForgetSavedAccount(const std::shared_ptr<qzrZJAccountInfo>& record) {
  auto& saved = qzrZJAccountInfo::savedAccounts();
  saved.erase(std::remove(saved.begin(), saved.end(), record), saved.end());
  record->DeLAccount(record->nsAccount());
  if (qzrTableView_) qzrTableView_->setComBoxData(std::nullopt, std::nullopt, -1, kQzrTradeLoginAccount);
}

void qzrTradeLoginView::OnAddAccount() { OpenAddAccountPage(*this, std::to_string(nMsgType()), nLoginType_, pending_); }

void qzrTradeLoginView::OpenAddAccountPage(qzrBaseTradeView& form, const std::string& showType, int64_t loginType,
                                           const qzrTradePendingMessage& message) {
  bool isNew = true;
  // Found or made among the presented pages of the current stack (no tab switch).
  auto page = qzrmsg::findOrCreate(kTradeLoginAddAccountPage, kQzrTabPresented, showType, isNew, true);
  if (!page) return;
  qzrmsg::set(*page, "setNLoginType:", loginType);
  qzrmsg::set(*page, "setMsgID:MsgInfo:LPARAM:", message.nMsgID, message.pMsgInfo, message.lParam);
  auto owner = std::dynamic_pointer_cast<QZRUIBaseViewController>(form.delegate());
  if (ui::isPad()) {
    qzrmsg::PagePtr top = qzrmsg::topPage();
    // The add-account page takes the login's place in the pop-over; "账号登录" brings the
    // login back, with the message it holds.
    auto add = std::dynamic_pointer_cast<qzrUIAddAccountViewController>(page);
    if (add && top && owner && qzrmsg::openPopoverContent(*top) == owner) add->setReturnPage(owner);
    if (top) qzrmsg::popoverWithoutArrow(*top, page, qzrmsg::centreRect(*top, {500, 600}));
    return;
  }
  if (!isNew) return;
  // The login page is presented over the stack; the add-account page takes its place on
  // screen, presented over it, and going back ("账号登录") shows the login again.
  if (!owner) return;
  qzrmsg::setParentVC(*page, owner.get());
  QZRUIBaseVCMsg::IPadPushViewController(owner, page);
}
