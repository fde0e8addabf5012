// qzrUISysLoginView: the mobile-number system login form. It asks the trade link for a
// text-message code, logs in with number and code (44201) or automatically from the stored
// user record (40100 or the configured action), checks the log volume the server returned
// (20401), and, when its page was opened for a trading login, logs that funds account in
// (100 or 104). A success keeps the number in the user record and the secret store (never in
// a plain file), sets the system-login bit and writes the record; a failure undoes it. Its
// owner (a page, or the service centre that embeds the form) hears of the success and
// presents the text-message composer of the registration message. The login and each of its
// steps (44201 or the automatic login, 20401, 100 or 104) go out through a qzrLoginRequest:
// one at a time, 登 录 disabled while one is on its way, given up and told when no answer
// comes within the client's request time-out or its link is lost (the wait indicator then
// stops and the controls work again), and a late answer of a step given up goes no further.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_control_contract.h"
#include "platform/sys/timer.h"
#include "platform/ui/message_compose.h"
#include "platform/ui/view.h"
#include "trade/qzr_login_request.h"
#include "trade/qzr_trade_link_listener.h"

class qzrNewMSParse;
class qzrUIVCBaseView;
class qzrZJAccountInfo;
namespace ui {
class Button;
class ImageView;
class SegmentedControl;
class TextView;
}  // namespace ui

// What the form tells its owner.
class qzrUISysLoginViewDelegate {
public:
  virtual ~qzrUISysLoginViewDelegate() = default;
  virtual void OnLoginSucc() {}
};

// Tags and names of the form "qzrUIUserRegist".
inline constexpr int64_t kQzrSysLoginMobileTag = 2000;
inline constexpr int64_t kQzrSysLoginCodeTag = 2001;
inline constexpr int64_t kQzrSysLoginOKTag = 4000;
inline constexpr int64_t kQzrSysLoginCancelTag = 4001;
inline constexpr const char* kQzrSysLoginForm = "qzrUIUserRegist";
inline constexpr const char* kQzrSysLoginPasswordRow = "QZRMM";
inline constexpr const char* kQzrSysLoginUserTypeRow = "QZRYHLX";

class qzrUISysLoginView : public ui::View,
                          public qzrSocketDataDelegate,
                          public QzrListenerKey,
                          public qzrUIButtonDelegate,
                          public ui::MessageComposeViewControllerDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  static constexpr double kFormTop = 3;
  static constexpr double kFormHeight = 150;
  static constexpr double kPadWidth = 500;
  static constexpr double kFieldShortening = 110;
  static constexpr double kCodeButtonWidth = 100;
  static constexpr double kTradeStepDelay = 0.1;
  static constexpr double kVolumeStepDelay = 0.5;

  qzrUISysLoginView();
  ~qzrUISysLoginView() override;
  std::string className() const override { return "qzrUISysLoginView"; }

  // Lays the form out (nothing for a null or empty rectangle) and joins the trade link.
  void setFrame(gfx::Rect frame) override;
  // The trade link's listener list: joined and left by the page as it shows and hides.
  void joinTradeLink();
  void leaveTradeLink();
  bool isTradeLinkListener() const { return membership_.joined(); }

  // ---- the requests
  void GetYZM();
  void OnLogin();
  void OnAutoLogin();
  void CheckLoginState(const std::string& logVolume);
  void OnJYAutoLogin();

  // ---- the form
  void OnButtonClick(qzrUIButton& button) override;
  // Fields 2000 and 2001 and 登 录 (4000; also disabled while a login is on its way), and the
  // image view the other way.
  void setControlEnable(bool enabled);
  // The user-type segment: 0 code user, 1 password user (the "QZRMM" row shown).
  void doSelect(long index);
  void gotoSendMsgVC();
  void OnSendMessage();

  // ---- answers and the end of a login
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // The link failed (event 8): a login on its way is given up.
  std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event) override;
  // Whether a login step is on its way: sent, neither answered nor given up.
  bool loginOnItsWay() const { return login_.onItsWay(); }
  // A login step on its way, or a login made whose last step (OnLoginSucc) has not run yet:
  // 登 录 and the automatic login send nothing then.
  bool loginBusy() const { return login_.onItsWay() || finishing_; }
  void OnLoginSucc();
  void doInquireMoreAccount();
  void messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController&,
                                                       ui::MessageComposeResult) override {}

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& pLoginView() const { return pLoginView_; }
  const std::shared_ptr<ui::TextView>& pHelpInfo() const { return pHelpInfo_; }
  const std::shared_ptr<ui::ImageView>& pImageView() const { return pImageView_; }
  const std::shared_ptr<ui::Button>& pBtnYZM() const { return pBtnYZM_; }
  const std::shared_ptr<ui::SegmentedControl>& pUserType() const { return pUserType_; }
  std::shared_ptr<sys::Object> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<sys::Object> d) { delegate_ = std::move(d); }
  const std::string& nsMobileCode() const { return nsMobileCode_; }
  void setNsMobileCode(std::string v) { nsMobileCode_ = std::move(v); }
  bool bIsServiceVC() const { return bIsServiceVC_; }
  void setBIsServiceVC(bool v) { bIsServiceVC_ = v; }
  const std::shared_ptr<qzrZJAccountInfo>& pCurZJAccount() const { return pCurZJAccount_; }
  void setPCurZJAccount(std::shared_ptr<qzrZJAccountInfo> v) { pCurZJAccount_ = std::move(v); }
  // The number of this view's last request (1 .. 65534).
  int32_t nRequestCounter() const { return nReqno_; }
  void setNRequestCounter(int32_t v) { nReqno_ = v; }

  // The help text: the configuration's "RegistTips" with each literal backslash-r-backslash-n
  // made a line break ("" without a configuration).
  static std::string helpText();
  // The registration service number: the configuration's "registnumber", else the setting.
  static std::string registrationNumber();

private:
  void layoutForm(double width);
  void placeCodeButton();
  void placeUserTypeSegment();
  std::string nextReqno();
  void sendRequest(const std::string& action, sys::Value& fields);
  // A step of the login, numbered here: nothing while one is on its way (false).
  bool sendLoginStep(const std::string& action, sys::Value fields);
  // Whether an answer is of a login step's action (44201, 40100 or the configured one, 20401,
  // 100, 104).
  static bool isLoginStep(qzrNewMSParse& answer);
  void loginChanged(qzrLoginRequest::Change change);
  void updateLoginButton();
  void handleTradeLogin(qzrNewMSParse& answer);
  void handleLoginAnswer(qzrNewMSParse& answer);
  void undoLogin();
  // Runs the login's last step (OnLoginSucc or doInquireMoreAccount) once, seconds from now,
  // while the view lives.
  void after(double seconds, void (qzrUISysLoginView::*step)());
  std::shared_ptr<qzrUISysLoginView> selfShared();

  std::shared_ptr<qzrUIVCBaseView> pLoginView_;
  std::shared_ptr<ui::TextView> pHelpInfo_;
  std::shared_ptr<ui::ImageView> pImageView_;
  std::string nsMobileCode_;
  int32_t nReqno_ = 0;
  std::weak_ptr<sys::Object> delegate_;
  bool bIsServiceVC_ = false;
  std::shared_ptr<qzrZJAccountInfo> pCurZJAccount_;
  std::shared_ptr<ui::Button> pBtnYZM_;
  std::shared_ptr<ui::SegmentedControl> pUserType_;
  // The mobile field as last shortened (a rebuild that keeps the field keeps its width).
  std::weak_ptr<ui::View> shortenedField_;
  double shortenedWidth_ = -1;
  qzrTradeLinkMembership membership_;
  std::vector<std::shared_ptr<sys::Timer>> timers_;
  bool controlsEnabled_ = true;
  bool finishing_ = false;
  qzrLoginRequest login_;
};
