// qzrPushDataObj: the one remote-notification object. It registers for remote
// notifications, keeps the device token, registers token and device with the push service
// over the trading link (each request a one-shot qzrHTTPSendData), binds and unbinds
// trading accounts, and turns an arriving push into a status-bar banner (application in
// use) or a detail request whose answer opens a page through the hub (application opened
// from the push). Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_new_reqno.h"
#include "core/qzr_status_bar.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "web/qzr_http_send_data.h"

// The process-wide device-token text (empty until the platform hands a token over); read
// by the push requests and the system login.
const std::string& qzrDeviceTokenText();
void qzrSetDeviceTokenText(std::string text);
// The token's description with every "<" and ">" trimmed from both ends; inner blanks stay.
std::string qzrDeviceTokenFromDescription(std::string_view description);
// The bundle identifiers of the two sibling applications whose phones send "certtype" 4
// (a build setting; compared ignoring case).
const std::vector<std::string>& qzrPushSiblingBundleIdentifiers();
void qzrSetPushSiblingBundleIdentifiers(std::vector<std::string> identifiers);
// "certtype": "3" on a tablet; on a phone "4" for a sibling's bundle identifier, else "1".
std::string qzrPushCertType();

// Registers the class "qzrPushDataObj" (its shared object) and the operations other
// libraries call on it by name: "qzrRegistPush", "qzrRegistPushSucc:", "qzrDidRecivePushData:",
// "qzrRequestDetailOfPushInfo:", "qzrRequestUniqueId", "qzrSendDeviceToken",
// "qzrSendUniqueIdWithDeviceToken", "qzrSendUniqueIdWithAccount:" and "qzrRequestSignOutTrade:".
void qzrRegisterPushDataObj();

class qzrPushLinkWait;

class qzrPushDataObj : public sys::Object,
                       public qzrStatusBarDelegate,
                       public qzrHTTPSendDataDelegate,
                       public QzrListenerKey {
public:
  // Banner colours of a push received in use.
  static constexpr int kBannerRed = 67, kBannerGreen = 148, kBannerBlue = 255;
  static constexpr unsigned kVibrateSound = 4095;
  // The push kind that refreshes an open trade page.
  static constexpr int kTradeNoticeKind = 22;

  static std::shared_ptr<qzrPushDataObj> getShareInstance();
  static void freeShareInstance();
  // init: nFlag 1, observing the application's states and "QZR_OnSendDeviceToken".
  static std::shared_ptr<qzrPushDataObj> create();
  qzrPushDataObj() = default;
  ~qzrPushDataObj() override;
  std::string className() const override { return "qzrPushDataObj"; }

  // Asks the platform for remote notifications (nothing on a "Simulator" model).
  void qzrRegistPush();
  // Registration succeeded with this token description: stores the device-token text.
  void qzrRegistPushSucc(std::string token);
  // "QZR_OnSendDeviceToken": 10120, then 44804.
  void OnGetDeviceToken();
  void qzrSendDeviceToken();
  void qzrRequestUniqueId();
  void qzrSendUniqueIdWithDeviceToken();
  // Account binding ("account", "khbranch") and trading sign-out.
  void qzrSendUniqueIdWithAccount(const sys::Value& dict);
  void qzrRequestSignOutTrade(const std::string& account);
  // The push-detail request of an attachment text ("socid|type|...").
  void qzrRequestDetailOfPushInfo(const std::string& text);
  // A push arrived.
  void qzrDidRecivePushData(const sys::Value& payload);
  // The application's states.
  void didBecomActive();
  void willEnterForeground();
  void didEnterBakground();

  // qzrStatusBarDelegate: the banner was tapped.
  void qzrStatusBarClicked(qzrStatusBar* bar) override;
  // qzrHTTPSendDataDelegate: an answer of one of this object's requests.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  using qzrHTTPSendDataDelegate::OnCommNotify;

  const sys::Value& pushInfo() const { return pushInfo_; }
  void setPushInfo(sys::Value v) { pushInfo_ = std::move(v); }
  const std::string& strPushInfo() const { return strPushInfo_; }
  void setStrPushInfo(std::string v) { strPushInfo_ = std::move(v); }
  int32_t nFlag() const { return nFlag_; }
  bool bOpenPush() const { return bOpenPush_; }
  uint16_t nqzrReqNo() const { return nqzrReqNo_; }
  const std::string& deviceToken() const { return qzrDeviceTokenText(); }

private:
  void observe();
  // Sends one request on the trading link with this object's request number.
  void send(std::string_view action, sys::Value fields);
  // The request-number text of a new request: this object's number, and a serial of its own
  // in the free slot, so two requests in flight never share a text (the one-shot request
  // object takes the first answer whose text is its own).
  std::string reqno();
  void refreshTradePage();
  // The requests the trading link could not take while it was not open (it reconnects as
  // the application returns from the background, just when an opened push asks for its
  // detail): sent once it opens, dropped after the request time-out.
  void holdUntilOpen(std::string action, sys::Value fields);
  friend class qzrPushLinkWait;
  void sendHeld();
  struct HeldRequest {
    std::string action;
    sys::Value fields;
    double at = 0;
  };
  std::vector<HeldRequest> held_;
  std::shared_ptr<qzrPushLinkWait> linkWait_;

  int32_t nFlag_ = 1;
  bool bOpenPush_ = false;
  bool refreshedTradePage_ = false;
  uint16_t nqzrReqNo_ = 0;
  uint16_t requestSerial_ = 0;
  std::string strPushInfo_;
  sys::Value pushInfo_;
  std::vector<sys::ObserverToken> observers_;
};
