// The push-news (汇泽速递) receive window: the daily times between which the server sends the
// service's news, kept on the server. The phone page qzrRMQESettingViewController (its own
// title bar, "速递设置") hosts the form view qzrRMQESettingView (form "qzrUIRMQESet": begin
// and end drop lists, the service address, set and back buttons); the tablet shows
// qzrRMQESettingView_iPad (qzr_rmqe_setting_view_ipad.h). Both query the window (41037) and
// set it (41034) on the trading link with "HHmm" texts, shown as "HH:mm" in Asia/Shanghai.
// The hub opens them for 5816 (kQzrPushNewsSettingsMsg), the service menus' 速递设置 rows.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_control_contract.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_trade_link_listener.h"

class QZRUIBaseTitleView;
class qzrNewMSParse;
class qzrUIVCBaseView;

// Tags of the form "qzrUIRMQESet".
inline constexpr int64_t kQzrRMQEBeginTime = 2000;
inline constexpr int64_t kQzrRMQEEndTime = 2001;
inline constexpr int64_t kQzrRMQEAddress = 5000;
inline constexpr int64_t kQzrRMQESetButton = 6000;
inline constexpr int64_t kQzrRMQEBackButton = 6001;

// The window's defaults, on screen and on the wire.
inline constexpr const char* kQzrRMQEDefaultBegin = "08:00";
inline constexpr const char* kQzrRMQEDefaultEnd = "20:00";
inline constexpr const char* kQzrRMQETimeZone = "Asia/Shanghai";

// A screen time as the wire's "HHmm". A text shorter than five characters is the default;
// a longer one must be "HH:MM" with hour 0-23 and minute 0-59, else it is the default too.
std::string qzrRMQEWireTime(const std::optional<std::string>& screen, bool end);
// A server time as the screen's "HH:mm": an empty value is the default; a value that is no
// "HHmm" number of 0-2359 with minutes 0-59 is the default too.
std::string qzrRMQEScreenTime(const std::optional<std::string>& wire, bool end);

// Registers the phone page, its form view and the tablet view (made with create()).
void qzrRegisterRMQESettingClasses();

// What both layouts share: the trading-link listing while the view lives, the request
// numbering, and the two requests.
class qzrRMQEWindowRequester : public QZRUIBaseView, public qzrSocketDataDelegate, public QzrListenerKey {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // 41037, and 41034 with the "HHmm" texts.
  void RequestPushTime();
  void sendWindow(const std::string& begin, const std::string& end);

protected:
  // Lists the view on the trading link (it leaves when the view goes).
  void joinTradeLink();
  // The answer is this view's current request's.
  bool isMine(qzrNewMSParse& answer);
  // 41037: the two screen texts of the answer; 41034: its ErrorMessage in a message box.
  // Answers whether the answer was one of the two.
  bool takeAnswer(qzrNewMSParse& answer, std::string* begin, std::string* end);

private:
  std::string nextReqno();
  qzrTradeLinkMembership membership_;
};

class qzrRMQESettingView : public qzrRMQEWindowRequester, public qzrUIButtonDelegate {
public:
  qzrRMQESettingView() = default;
  ~qzrRMQESettingView() override;
  // init: joins the trading link.
  static std::shared_ptr<qzrRMQESettingView> create();
  std::string className() const override { return "qzrRMQESettingView"; }

  // The form fills the view (made once); label 5000 shows the trade address.
  void setFrame(gfx::Rect frame) override;
  void SetPushTime();
  void OnButtonClick(qzrUIButton& button) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  const std::shared_ptr<qzrUIVCBaseView>& pVCBaseView() const { return pVCBaseView_; }
  const std::string& nsTime() const { return nsTime_; }
  void setNsTime(std::string v) { nsTime_ = std::move(v); }
  const std::string& nsServer() const { return nsServer_; }
  void setNsServer(std::string v) { nsServer_ = std::move(v); }

private:
  std::shared_ptr<qzrUIVCBaseView> pVCBaseView_;
  std::string nsTime_;
  std::string nsServer_;
};

class qzrRMQESettingViewController : public QZRUIBaseViewController {
public:
  // The title bar with the status-bar strip its buttons sit under, as on every page.
  static constexpr double kTitleHeight = 64;
  static constexpr int32_t kTitleType = 257;

  std::string className() const override { return "qzrRMQESettingViewController"; }
  void viewDidLoad() override;
  // The title bar (0, 0, width, 44) and the settings view below it, made once and moved.
  void LoadLayoutView() override;

  const std::shared_ptr<QZRUIBaseTitleView>& pTitleView() const { return pTitleView_; }
  const std::shared_ptr<qzrRMQESettingView>& pSetView() const { return pSetView_; }

private:
  std::shared_ptr<QZRUIBaseTitleView> pTitleView_;
  std::shared_ptr<qzrRMQESettingView> pSetView_;
};
