/*
 * Shows the mobile-number login form and carries a login from the typed or stored data to the
 * delegate's OnLoginSucc. setFrame builds the form and joins the trade link, so it has to come
 * before any request. OnLogin or OnAutoLogin sends the first step, OnCommNotify sorts the answers,
 * and handleLoginAnswer stores the result and starts the follow-up step. Short timers then lead to
 * OnLoginSucc, while a failed number login goes through undoLogin. login_ tracks the step on its
 * way, and together with controlsEnabled_ and finishing_ it governs the login button.
 */
#include "shell/qzr_ui_sys_login_view.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/color_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_wait_indicator.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "shell/qzr_push_data_obj.h"
#include "shell/qzr_send_msg_view.h"
#include "trade/qzr_jy_login_records.h"

namespace {

constexpr const char* kSysLoginCodeButtonColour = "0,107,196";
constexpr double kSysLoginCodeButtonRadius = 2.5;
// The four lowest bits; passed with state 0 to withdraw the login states together.
constexpr int64_t kSysLoginTradeMask = 15;
// A minimum counted in UTF-16 units, not an exact length: longer input passes too.
constexpr std::size_t kSysLoginMobileLength = 11;

// A missing configuration, a missing key and a value that is no string all come back as empty
// text. The type is tested first because reading another kind as a string would fail.
std::string sysLoginConfigText(const char* key) {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return {};
  const sys::Value& dict = config->pDict();
  if (!dict.is_object()) return {};
  auto it = dict.find(key);
  return it != dict.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Centred HelveticaNeue 14 on every label under the control.
void sysLoginSegmentFont(ui::View& view) {
  for (const auto& sub : view.subviews()) {
    if (auto* label = dynamic_cast<ui::Label*>(sub.get())) {
      label->setFont(gfx::Font::named("HelveticaNeue", 14));
      label->setTextAlignment(gfx::TextAlignment::Center);
    }
    // The labels may lie at any depth inside the control, so the search goes down through every
    // subview.
    sysLoginSegmentFont(*sub);
  }
}

}  // namespace

// The callback may hold a bare pointer to the view because login_ is a member and ends with it.
qzrUISysLoginView::qzrUISysLoginView()
    : login_(*this, [this](qzrLoginRequest::Change change) { loginChanged(change); }) {}

qzrUISysLoginView::~qzrUISysLoginView() {
  // Steps still waiting for their delay must not run for a view that is gone.
  for (auto& timer : timers_) timer->cancel();
}

// Needs a view already owned by a shared pointer, so it cannot be used from the constructor.
std::shared_ptr<qzrUISysLoginView> qzrUISysLoginView::selfShared() {
  return std::static_pointer_cast<qzrUISysLoginView>(shared_from_this());
}

std::string qzrUISysLoginView::helpText() {
  // The setting spells its line breaks as the four characters backslash, r, backslash, n. Each
  // such group becomes a real carriage return and line feed.
  return sys::replaceAll(sysLoginConfigText("RegistTips"), "\\r\\n", "\r\n");
}

std::string qzrUISysLoginView::registrationNumber() {
  std::string configured = sysLoginConfigText("registnumber");
  return configured.empty() ? qzrBuiltInRegistNumber() : configured;
}

// ---- layout

void qzrUISysLoginView::setFrame(gfx::Rect frame) {
  // An empty rectangle is ignored whole, so the form keeps its last layout and the link is not
  // joined for a view without a size.
  if (frame.isNull() || frame.isEmpty()) return;
  ui::View::setFrame(frame);
  setBackgroundColor(gfx::Color::black());
  layoutForm(ui::isPad() ? kPadWidth : bounds().size.width);
  joinTradeLink();
}

void qzrUISysLoginView::layoutForm(double width) {
  const gfx::Rect formFrame(0, kFormTop, width, kFormHeight);
  if (!pLoginView_) {
    pLoginView_ = qzrUIVCBaseView::create(formFrame);
    pLoginView_->setQzrDelegate(weak_from_this());
    auto user = qzrUserData::getShareClass();
    // The flag is set before the table is configured, so that it is in place when the rows are
    // first built.
    pLoginView_->SetImageHidenFlag(kQzrSysLoginPasswordRow, user->iUserType() == 1);
    pLoginView_->setTableConfig(kQzrSysLoginForm);
    addSubview(pLoginView_);
  } else {
    pLoginView_->setFrame(formFrame);
    pLoginView_->OnRefreshTableView();
  }
  // These three come after the build or refresh, since they look up rows and fields of the form
  // and take their positions from them.
  placeCodeButton();
  placeUserTypeSegment();
  updateLoginButton();

  const double helpTop = kFormHeight + kFormTop;
  // The help text takes the height left below the form; on a view shorter than the form that
  // height is 0, not negative.
  const gfx::Rect helpFrame(5, helpTop, width - 10, std::max(0.0, bounds().size.height - kFormHeight - kFormTop));
  if (!pHelpInfo_) {
    pHelpInfo_ = std::make_shared<ui::TextView>();
    pHelpInfo_->setTextAlignment(gfx::TextAlignment::Left);
    pHelpInfo_->setEditable(false);
    pHelpInfo_->setUserInteractionEnabled(false);
    pHelpInfo_->setFont(gfx::Font::named("HelveticaNeue", 13));
    pHelpInfo_->setTextColor(gfx::Color::grey(1, 0.6));
    pHelpInfo_->setBackgroundColor(gfx::Color::clear());
    pHelpInfo_->setText(helpText());
    pHelpInfo_->setFrame(helpFrame);
    addSubview(pHelpInfo_);
  } else {
    pHelpInfo_->setFrame(helpFrame);
  }
  // The cover is added last and so lies over the form. setControlEnable shows it and lets it take
  // the touches while the form is locked.
  if (!pImageView_) {
    pImageView_ = std::make_shared<ui::ImageView>(bounds());
    pImageView_->setHidden(true);
    pImageView_->setUserInteractionEnabled(false);
    addSubview(pImageView_);
  }
  // The number of the last login attempt goes back into the field after the refresh.
  pLoginView_->setEditorText(nsMobileCode_, std::nullopt, kQzrSysLoginMobileTag, false);
}

// Field 2000 loses 110 points; the code button sits over its right end, in the form.
void qzrUISysLoginView::placeCodeButton() {
  auto field = pLoginView_->getViewWithTag(kQzrSysLoginMobileTag);
  if (!field) return;
  gfx::Rect f = field->frame();
  // A field that still has the width given last time is first widened to its full size, or it
  // would shrink by 110 at each layout. A field of 300 becomes 190; the next pass restores 300 and
  // arrives at 190 again. If the form was laid out anew with 320, the widths differ and the result
  // is 210.
  if (field == shortenedField_.lock() && f.size.width == shortenedWidth_) f.size.width += kFieldShortening;
  gfx::Rect shortened = f;
  shortened.size.width = std::max(0.0, f.size.width - kFieldShortening);
  field->setFrame(shortened);
  shortenedField_ = field;
  shortenedWidth_ = shortened.size.width;

  gfx::Rect inForm = f;
  // The field's frame is relative to its own parent, while the button is a child of the form, so
  // the rectangle is converted first.
  if (auto* parent = field->superview()) inForm = parent->convertRectTo(f, pLoginView_.get());
  // Measured from the unshortened field: one starting at 100 with a width of 300 puts the button
  // at 305, inside the part that was cut off.
  const gfx::Rect buttonFrame(inForm.origin.x + inForm.size.width - 95, inForm.origin.y + 5, kCodeButtonWidth,
                              inForm.size.height);
  if (!pBtnYZM_) {
    pBtnYZM_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnYZM_->setBackgroundColor(colorWithQzrRGBStr(kSysLoginCodeButtonColour));
    pBtnYZM_->layer().cornerRadius = kSysLoginCodeButtonRadius;
    pBtnYZM_->setTitle(std::string("获取验证码"), ui::ControlStateNormal);
    pBtnYZM_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    pBtnYZM_->addTarget(selfShared(), &qzrUISysLoginView::GetYZM, ui::ControlEventTouchUpInside);
  }
  pBtnYZM_->setFrame(buttonFrame);
  // On later passes the button is raised again, as the form's refreshed rows could otherwise cover
  // it.
  if (pBtnYZM_->superview() != pLoginView_.get()) pLoginView_->addSubview(pBtnYZM_);
  else pLoginView_->bringSubviewToFront(pBtnYZM_.get());
}

// The user-type segment in the right part of its row.
void qzrUISysLoginView::placeUserTypeSegment() {
  auto* cell = pLoginView_->getCellWithFlag(kQzrSysLoginUserTypeRow);
  // Without a user-type row there is nothing to align with, and the segment is not made.
  if (!cell) return;
  if (!pUserType_) {
    pUserType_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"验证码用户", "密码用户"});
    pUserType_->setSelectedSegmentIndex(qzrUserData::getShareClass()->iUserType() == 1 ? 1 : 0);
    // The view owns the control, so its handler keeps only a weak reference to the view; a strong
    // one would keep both alive.
    std::weak_ptr<qzrUISysLoginView> weak = selfShared();
    pUserType_->addTarget(selfShared(), "doSelect", [weak](ui::Control& c) {
      auto self = weak.lock();
      auto* segment = dynamic_cast<ui::SegmentedControl*>(&c);
      if (self && segment) self->doSelect(segment->selectedSegmentIndex());
    }, ui::ControlEventValueChanged);
    sysLoginSegmentFont(*pUserType_);
    pUserType_->setUnselectedTitleColor(qzrThemeColor::qzrThemeTextColorLabel());
  }
  const gfx::Rect row = cell->convertRectTo(cell->bounds(), pLoginView_.get());
  // The segment starts a third into the row but at most 90 points in, and ends 10 before the right
  // edge. A row of 300 at x 0 gives a start of 90 and a width of 200; a row of 240 gives 80 and
  // 150.
  const double left = row.origin.x + std::min(90.0, row.size.width / 3);
  pUserType_->setFrame(gfx::Rect(left, row.origin.y + 4, std::max(0.0, row.origin.x + row.size.width - left - 10),
                                 std::max(0.0, row.size.height - 8)));
  if (pUserType_->superview() != pLoginView_.get()) pLoginView_->addSubview(pUserType_);
  else pLoginView_->bringSubviewToFront(pUserType_.get());
}

void qzrUISysLoginView::joinTradeLink() {
  // Yields nothing while no shared pointer owns the view, which is why joining is left to setFrame
  // and not done on construction.
  auto self = weak_from_this().lock();
  if (!self) return;
  membership_.join(std::shared_ptr<qzrSocketDataDelegate>(self, static_cast<qzrSocketDataDelegate*>(this)));
}

void qzrUISysLoginView::leaveTradeLink() { membership_.leave(); }

// ---- requests

std::string qzrUISysLoginView::nextReqno() {
  // Each request gets a new number and nReqno_ keeps only the latest. OnCommNotify relies on this
  // to drop answers to older requests that are not login steps.
  nReqno_ = qzrNextRequestCounter(static_cast<uint16_t>(nReqno_));
  return qzrMakeReqno(*this, nReqno_);
}

void qzrUISysLoginView::sendRequest(const std::string& action, sys::Value& fields) {
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

bool qzrUISysLoginView::sendLoginStep(const std::string& action, sys::Value fields) {
  // One login step at a time. The test comes before nextReqno, so a refused step does not use up a
  // number and turn the answer to an earlier request stale.
  if (login_.onItsWay()) return false;
  fields["Reqno"] = nextReqno();
  return login_.send(action, fields, *this, nReqno_);
}

// These answers are matched by login_ and not by the latest request number. The configured action
// counts only when it is set. The code request 44200 is left out, as it is no step of the login.
bool qzrUISysLoginView::isLoginStep(qzrNewMSParse& answer) {
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string regAction = config ? config->strRegAction() : std::string();
  return answer.IsAction("44201") || answer.IsAction("40100") || (!regAction.empty() && answer.IsAction(regAction)) ||
         answer.IsAction("20401") || answer.IsAction("100") || answer.IsAction("104");
}

// Any change short of giving up affects the login button alone.
void qzrUISysLoginView::loginChanged(qzrLoginRequest::Change change) {
  if (change != qzrLoginRequest::Change::GivenUp) {
    updateLoginButton();
    return;
  }
  // Nothing more comes of this login: its wait ends and the form works again.
  qzrUIProgressView::hidden();
  setControlEnable(true);
}

void qzrUISysLoginView::GetYZM() {
  if (!pLoginView_) return;
  const std::string mobile = pLoginView_->GetEidtorText(kQzrSysLoginMobileTag).value_or("");
  if (sys::utf16Length(mobile) < kSysLoginMobileLength) return;
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["mobile_tel"] = mobile;
  fields["needToken"] = "0";
  // Sent directly and not through login_. It raises nReqno_, but a login step under way is still
  // recognised, because its answer is checked by login_.
  sendRequest("44200", fields);
}

void qzrUISysLoginView::OnLogin() {
  if (!pLoginView_ || loginBusy()) return;
  const std::string mobile = pLoginView_->GetEidtorText(kQzrSysLoginMobileTag).value_or("");
  // A number that is too short ends the attempt silently, while a missing code is reported.
  if (sys::utf16Length(mobile) < kSysLoginMobileLength) return;
  const std::string code = pLoginView_->GetEidtorText(kQzrSysLoginCodeTag).value_or("");
  if (code.empty()) {
    showMessageBox(*this, "请输入验证码!", 0, 0);
    return;
  }
  nsMobileCode_ = mobile;
  // The number goes into the user record before the answer arrives, because handleLoginAnswer
  // takes an empty one as a failed login. undoLogin removes it again on failure.
  qzrUserData::getShareClass()->setNsMobileCode(mobile);
  sys::Value fields = sys::Value::object();
  fields["mobile_tel"] = mobile;
  fields["checkkey"] = code;
  fields["needToken"] = "0";
  fields["op_type"] = "1";
  sendLoginStep("44201", std::move(fields));
}

void qzrUISysLoginView::OnAutoLogin() {
  if (loginBusy()) return;
  auto user = qzrUserData::getShareClass();
  const std::string mobile = user->nsMobileCode();
  // At most 10 units, so 11 is the first length accepted, as in OnLogin. Here the user is told,
  // since nothing was typed that would explain the silence.
  if (sys::utf16Length(mobile) <= kSysLoginMobileLength - 1) {
    showMessageBox(*this, "手机号码输入有误，请重新输入!", 0, 0);
    return;
  }
  // The form is locked before sending, so the number cannot be edited while the login runs; a
  // refused send unlocks it below.
  setControlEnable(false);
  nsMobileCode_ = mobile;
  sys::Value fields = sys::Value::object();
  fields["MobileCode"] = mobile;
  if (!user->nsCheckKEY().empty()) {
    if (user->iUserType() == 1) fields["password"] = user->nsPassword();
    else fields["CheckKEY"] = user->nsCheckKEY();
  }
  fields["login_Type"] = std::to_string(user->iUserType());
  fields["Version"] = qzrGetSysFromVer();
  if (!qzrDeviceTokenText().empty()) fields["devicetoken"] = qzrDeviceTokenText();
  auto config = QZRCSystermConfig::existingShareClass();
  // The configured registration action goes first and 40100 stands in when none is set.
  // isLoginStep and OnCommNotify accept both.
  const std::string action = config && !config->strRegAction().empty() ? config->strRegAction() : "40100";
  // A send the link does not take was told: the form works again.
  if (!sendLoginStep(action, std::move(fields))) {
    setControlEnable(true);
    return;
  }
  // Shown only after the link has taken the step. OnCommNotify hides it on the answer, and
  // loginChanged does so if the step is given up.
  qzrUIProgressView::showWithMsg("系统自动登录中...");
}

void qzrUISysLoginView::CheckLoginState(const std::string& logVolume) {
  // Without a volume text there is nothing to check, and the account login follows at once. Any
  // other text, even "0", is sent with 20401.
  if (logVolume.empty()) {
    OnJYAutoLogin();
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["LogVolume"] = logVolume;
  sendLoginStep("20401", std::move(fields));
}

// A login without an account to log in sends nothing: there is nothing to log in.
void qzrUISysLoginView::OnJYAutoLogin() {
  if (!pCurZJAccount_) return;
  sys::Value fields = sys::Value::object();
  const qzrZJAccountInfo& account = *pCurZJAccount_;
  // Empty account values are left out of the request instead of being sent as empty fields.
  auto put = [&](const char* key, const std::string& value) {
    if (!value.empty()) fields[key] = value;
  };
  put("accounttype", account.nsAccountType());
  put("YybCode", account.nsCellIndex());
  put("account", account.nsAccount());
  put("password", account.nsPassword());
  fields["Maxcount"] = "10";
  fields["needmobile"] = "1";
  fields["tokentype"] = "0";
  // The account type picks the action: "ZJACCOUNT" goes out as 100, every other type as 104.
  // handleTradeLogin reads the kind back from that number.
  sendLoginStep(account.nsAccountType() == "ZJACCOUNT" ? "100" : "104", std::move(fields));
}

// ---- the form

void qzrUISysLoginView::OnButtonClick(qzrUIButton& button) {
  // The form's buttons share this one handler and are told apart by their tag code; other tags are
  // ignored.
  const int64_t tag = sys::intValue(button.qzrtagcode());
  if (tag == kQzrSysLoginOKTag) {
    OnLogin();
  } else if (tag == kQzrSysLoginCancelTag) {
    if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem)) qzrJYLoginSetLoginAllOut(true);
    qzrPageHub::IPadPopViewController(nullptr);
  }
}

void qzrUISysLoginView::setControlEnable(bool enabled) {
  controlsEnabled_ = enabled;
  if (pLoginView_) {
    pLoginView_->setEditorEnable(enabled, kQzrSysLoginMobileTag);
    pLoginView_->setEditorEnable(enabled, kQzrSysLoginCodeTag);
  }
  updateLoginButton();
  if (pImageView_) {
    // The cover is the reverse of the form: hidden and passing touches while the form works,
    // visible and catching them while it is locked.
    pImageView_->setHidden(enabled);
    pImageView_->setUserInteractionEnabled(!enabled);
  }
}

void qzrUISysLoginView::updateLoginButton() {
  if (!pLoginView_) return;
  // The button is looked up by its tag each time, since a refreshed form may hold another object.
  // An unlocked form is not enough; no login may be under way either.
  if (auto button = std::dynamic_pointer_cast<ui::Control>(pLoginView_->getViewWithTag(kQzrSysLoginOKTag)))
    button->setEnabled(controlsEnabled_ && !loginBusy());
}

void qzrUISysLoginView::doSelect(long index) {
  auto user = qzrUserData::getShareClass();
  // Only index 1 selects the password user; every other index, including one for no selection,
  // counts as the code user.
  user->setIUserType(index == 1 ? 1 : 0);
  if (!pLoginView_) return;
  pLoginView_->SetImageHidenFlag(kQzrSysLoginPasswordRow, index == 1);
  pLoginView_->OnRefreshTableView();
  // The refresh rebuilds the rows, so the code button and the segment must be placed again before
  // the texts are written.
  placeCodeButton();
  placeUserTypeSegment();
  updateLoginButton();
  if (pUserType_) sysLoginSegmentFont(*pUserType_);
  pLoginView_->setEditorText(user->nsMobileCode(), std::nullopt, kQzrSysLoginMobileTag, false);
  // Password users get their stored password filled in. A code is good for one login, so the field
  // starts empty for code users.
  pLoginView_->setEditorText(index == 1 ? user->nsPassword() : std::string(), std::nullopt, kQzrSysLoginCodeTag,
                             false);
}

void qzrUISysLoginView::gotoSendMsgVC() {
  auto page = std::make_shared<QZRSendMsgViewController>();
  QZRSendMsgViewController::show(page, delegate());
}

void qzrUISysLoginView::OnSendMessage() {
  if (!qzrPresentSmsComposer(delegate(), registrationNumber())) showMessageBox(*this, "此设备不支持该功能！", 0, 0);
}

// ---- answers

std::optional<uint64_t> qzrUISysLoginView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // A result of 0 means the answer was not for this view, 1 that it was dealt with, even when it
  // reported a failure.
  if (!answer) return 0;
  // A login step's answer only while that step is awaited (one given up was told then, and
  // its late answer goes no further, whatever the view asked since); any other answer only
  // for the view's latest request.
  if (isLoginStep(*answer) ? !login_.take(*answer)
                           : nReqno_ == 0 || !answer->IsIphoneKey(qzrListenerKey(), nReqno_))
    return 0;
  qzrUIProgressView::hidden();
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string regAction = config ? config->strRegAction() : std::string();
  // Covers only the answers to the number login itself. A failed 20401, 100 or 104 is shown too,
  // but does not erase the number.
  const bool loginAnswer =
      answer->IsAction("40100") || answer->IsAction("44201") || (!regAction.empty() && answer->IsAction(regAction));
  // Only negative numbers are failures; zero and positive ones go on to the success branches.
  if (answer->GetErrorNo() < 0) {
    // Every failure is shown; a failed login also undoes what the login had set.
    showMessageBox(*this, answer->GetErrorMessage().value_or(""), 0, 0);
    if (loginAnswer) undoLogin();
    return 1;
  }
  if (answer->IsAction("100") || answer->IsAction("104")) {
    handleTradeLogin(*answer);
  } else if (answer->IsAction("44200")) {
    showMessageBox(*this, answer->GetErrorMessage().value_or(""), 1, 0);
  } else if (loginAnswer) {
    handleLoginAnswer(*answer);
  } else if (answer->IsAction("20401")) {
    after(kVolumeStepDelay, &qzrUISysLoginView::OnLoginSucc);
  }
  return 1;
}

std::optional<uint64_t> qzrUISysLoginView::OnNotify(uint64_t wParam, const qzrMessageEvent*) {
  // Of the link's events only a failed connection matters here, and login_ is told because the
  // answer it waits for can no longer come.
  if (wParam == static_cast<uint64_t>(kQzrEventConnectFail)) login_.linkFailed();
  return 0;
}

void qzrUISysLoginView::handleTradeLogin(qzrNewMSParse& answer) {
  if (!pCurZJAccount_) return;
  // The kind is 1 for an answer to 104 and 0 for 100; the account is saved and the login recorded
  // under the same value.
  const int64_t kind = answer.IsAction("104") ? 1 : 0;
  pCurZJAccount_->SaveCurrentData(kind);
  pCurZJAccount_->SaveAccountInfo();
  // When the login cannot be recorded, the message replaces the final step and the delegate is not
  // told of a success.
  if (!qzrJYLoginSetLoginInAccount(answer, pCurZJAccount_->nsPassword(), pCurZJAccount_.get(), kind)) {
    showMessageBox(*this, qzrJYLoginInfo::NoTokenSlotMessage(), 0, 0);
    return;
  }
  // Both branches wait equally long and end in OnLoginSucc, since doInquireMoreAccount calls it
  // directly.
  after(kTradeStepDelay, kind == 1 || qzrJYLoginInfo::getcreditfund() == 1 ? &qzrUISysLoginView::OnLoginSucc
                                                                           : &qzrUISysLoginView::doInquireMoreAccount);
}

void qzrUISysLoginView::handleLoginAnswer(qzrNewMSParse& answer) {
  showMessageBox(*this, answer.GetErrorMessage().value_or(""), 1, 0);
  auto user = qzrUserData::getShareClass();
  // The number can have been cleared while the answer was on its way; there is then nobody to log
  // in, and the attempt is undone.
  if (user->nsMobileCode().empty()) {
    undoLogin();
    return;
  }
  switch (user->iUserType()) {
    case 1: {
      // The typed password; an automatic login with an empty field keeps the stored one.
      const std::string typed = pLoginView_ ? pLoginView_->GetEidtorText(kQzrSysLoginCodeTag).value_or("") : "";
      if (!typed.empty()) user->setNsPassword(typed);
      break;
    }
    // The answer's "password" field becomes the stored check key, which OnAutoLogin sends as
    // CheckKEY next time. Code users thus need no new code.
    case 0: user->setNsCheckKEY(answer.GetByName("password").value_or("")); break;
    // A user type other than 0 and 1 stores nothing: the form is unlocked, the login states are
    // withdrawn and no further step is sent.
    default:
      setControlEnable(true);
      QZRUserInfoDeal::SetTradeLogState(0, kSysLoginTradeMask);
      setFrame(frame());
      return;
  }
  // The tablet page reads this entry when it opens the trade query and starts an automatic login
  // if the number is long enough.
  qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(user->nsMobileCode()));
  qzrSetLogVolume(answer.GetIntByName("LogVolume"));
  CheckLoginState(answer.GetByName("LogVolume").value_or(""));
}

void qzrUISysLoginView::undoLogin() {
  setControlEnable(true);
  qzrUserData::getShareClass()->setNsMobileCode("");
  // Overwriting with empty text also stops the tablet page from logging in by itself with a number
  // that was refused.
  qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(std::string()));
  qzrSetLogVolume(-1);
  QZRUserInfoDeal::SetTradeLogState(0, kSysLoginTradeMask);
  // Setting the view's own frame runs the whole layout again. nsMobileCode_ is not cleared, so the
  // field still shows the number for another try.
  setFrame(frame());
}

// The number stays in the user record and the secret store only: the plain legacy file the
// hub migrates once is not written again.
void qzrUISysLoginView::OnLoginSucc() {
  // Cleared before the button is updated, as the button would otherwise stay disabled.
  finishing_ = false;
  updateLoginButton();
  auto user = qzrUserData::getShareClass();
  user->setNsMobileCode(nsMobileCode_);
  // The state is set before the record is saved, so the saved record already includes this login.
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  QZRUserInfoDeal::SaveAndLoadLogin(false);
  // Comes last because the tablet page may take this form out of its content area in the call. The
  // timer's callback holds the view until the step returns.
  if (auto owner = std::dynamic_pointer_cast<qzrUISysLoginViewDelegate>(delegate())) owner->OnLoginSucc();
}

void qzrUISysLoginView::doInquireMoreAccount() { OnLoginSucc(); }

void qzrUISysLoginView::after(double seconds, void (qzrUISysLoginView::*step)()) {
  // The login is made but not finished: 登 录 stays disabled until the step has run.
  finishing_ = true;
  updateLoginButton();
  std::weak_ptr<qzrUISysLoginView> weak = selfShared();
  // Timers that have already run are dropped here, so the list does not grow with repeated logins;
  // those still waiting stay.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->isRunning(); }),
                timers_.end());
  timers_.push_back(sys::Timer::once(nullptr, seconds, [weak, step] {
    if (auto self = weak.lock()) ((*self).*step)();
  }));
}
