/*
 * Carries the application through launch, background and foreground changes, push and URL
 * callbacks, a failed login and the final release. Launch first keeps the push data, since the
 * parameter dictionary built after it includes that data, and registers the login-failure observer
 * last. Background and foreground drive the server and the links through a replaceable set of
 * functions. A login failure raises an alert and logs the user out; dismissing an alert with
 * button 0 then passes the kept push's attachment text on as a message. The object must be owned
 * by a shared pointer, because several methods hand out references to it.
 */
#include "shell/qzr_app_delegate.h"

#include <iostream>
#include <utility>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/net/reachability.h"
#include "platform/sys/app_info.h"
#include "platform/sys/home.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_obj_shell.h"
#include "shell/qzr_push_data_obj.h"
#include "web/qzr_http_server.h"

namespace {

constexpr int kAppDelegateLaunchLogMask = 7;
constexpr const char* kAppDelegateStartType = "3400";
constexpr int64_t kAppDelegatePushAttachmentMsg = 3216;
// Cleared in this order on a failed system login.
constexpr uint64_t kAppDelegateLogoutMasks[] = {0x40000, 0x10000, 0x9000f};

// The length of a text as the platform counts it (UTF-16 code units).
int64_t appDelegateTextLength(const std::string& text) {
  int64_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the sequence length, and only four-byte sequences count as two
    // units (a surrogate pair). "K汇" is 1 + 3 bytes and gives 2. A stray continuation byte counts
    // as one unit and advances by one, so the loop always moves on; a sequence cut off at the end
    // merely carries i past the size.
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

}  // namespace

qzrAppDelegate::Services qzrAppDelegate::defaultServices() {
  // The entries are matched to the fields of Services by position: proxy check, stop, start,
  // close, reconnect. All have the same type, so a swapped pair would still compile.
  return {
      [] { qzrCheckProxyMode(); },
      [] { qzrlocalHTTPServer::stopShareInstance(); },
      [] { qzrlocalHTTPServer::starShareInstance(); },
      [] { qzrMoblieStockComm::freeAllInstanceSocket(); },
      [] { qzrMoblieStockComm::getAllInstance(); },
  };
}

std::shared_ptr<qzrAppDelegate> qzrAppDelegate::create(std::shared_ptr<ui::Window> window) {
  return std::make_shared<qzrAppDelegate>(std::move(window));
}

qzrAppDelegate::qzrAppDelegate(std::shared_ptr<ui::Window> window)
    : window_(std::move(window)), services_(defaultServices()) {}

// Calls shared_from_this, so it can't run from the constructor or on a delegate that no shared
// pointer owns. The push key is left out altogether when nothing was kept.
qzrAppServiceCall qzrAppDelegate::launchCall(std::shared_ptr<ui::NavigationController> nav) {
  qzrAppServiceCall call;
  call.objects["APP"] = {{window_, {}}, {nav, {}}, {shared_from_this(), {}}, {nullptr, kAppDelegateStartType}};
  call.values["BlackTitle"] = sys::Value::array({"1"});
  if (pushOptions_) call.values["qzrPushInfo"] = *pushOptions_;
  return call;
}

bool qzrAppDelegate::didFinishLaunchingWithOptions(const std::optional<sys::Value>& launchOptions) {
  // The platform's web engine keeps no URL cache, so no cache is set up here.
  sys::Home::prepareForRun();
  if (launchOptions && launchOptions->is_object()) {
    auto push = launchOptions->find(kLaunchOptionsRemoteNotificationKey);
    // A push is unwrapped only if it is a dictionary with "aps", which puts "aps" at the top level
    // where openPushInfo looks for it. Otherwise the options are kept whole.
    if (push != launchOptions->end() && push->is_object() && push->contains("aps")) pushOptions_ = *push;
    else pushOptions_ = *launchOptions;
  }
  qzrSetLogMask(kAppDelegateLaunchLogMask);
  auto nav = std::make_shared<ui::NavigationController>();
  // Must come after pushOptions_ is filled, because launchCall reads it.
  QZRAppObj::getShareInstance()->callService(launchCall(nav), weak_from_this());
  if (ui::Device::current().model().find("Simulator") == std::string::npos) {
    qzrPushDataObj::getShareInstance()->qzrRegistPush();
  }
  // The observer holds the delegate weakly; a strong capture would keep the delegate alive for as
  // long as the observer stays registered.
  std::weak_ptr<qzrAppDelegate> weak = std::static_pointer_cast<qzrAppDelegate>(shared_from_this());
  loginFailToken_ = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiCheckUserLoginFail, [weak](const sys::Notification& n) {
        if (auto self = weak.lock()) self->CheckUserLoginState(n);
      });
  return true;
}

void qzrAppDelegate::applicationDidEnterBackground() {
  if (qzrLogMask() & kQzrLogDetails) std::clog << "当前切换到断网模式\n";
  // Each service is tested before the call, since a replaced set may leave some empty and calling
  // an empty std::function throws.
  if (services_.stopServer) services_.stopServer();
  if (services_.closeLinks) services_.closeLinks();
}

void qzrAppDelegate::applicationWillEnterForeground() {
  if (services_.checkProxyMode) services_.checkProxyMode();
  // Stopping again right before the start means the server is started after a stop even if no
  // background call came first.
  if (services_.stopServer) services_.stopServer();
  if (services_.startServer) services_.startServer();
  if (services_.reconnectLinks) services_.reconnectLinks();
  if (auto monitor = net::Reachability::shared()) {
    // Posts the current network status on every return to the foreground, whether or not it
    // changed while the application was away.
    sys::NotificationCenter::shared().post(net::kReachabilityChangedNotification,
                                           sys::Param(static_cast<int64_t>(monitor->currentReachabilityStatus())));
  }
}

void qzrAppDelegate::releaseSharedObjects() {
  // The window lets go of its root page before the shared objects are freed, so the page is no
  // longer installed when they go.
  if (window_) window_->setRootViewController(nullptr);
  QZRServerListDeal::freeShareClass();
  qzrlocalHTTPServer::freeShareInstance();
  qzrMoblieStockComm::freeAllCommInstance();
  qzrSetCurrentNavigationController({});
}

bool qzrAppDelegate::handleOpenURL(const std::string& url) { return QZRAppObjShell::qzrHandleOpenURL(url); }

void qzrAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) {
  qzrPushDataObj::getShareInstance()->qzrRegistPushSucc(token);
}

void qzrAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
  if (!(qzrLogMask() & kQzrLogToFile)) return;
  qzrWriteLog(qzrErrorLogHead(__FILE__, __func__, __LINE__) + "Error in registration. Error: " + error, 1);
}

void qzrAppDelegate::didReceiveRemoteNotification(const sys::Value& payload) {
  qzrPushDataObj::getShareInstance()->qzrDidRecivePushData(payload);
}

unsigned qzrAppDelegate::supportedInterfaceOrientationsForWindow() const {
  if (ui::isPad()) return ui::InterfaceOrientationMaskLandscape;
  auto nav = qzrCurrentNavigationController();
  ui::ViewController* top = nav ? nav->topViewController() : nullptr;
  // While a page presents another, portrait is answered without asking either of them for its own
  // mask.
  if (!top || top->presentedViewController()) return ui::InterfaceOrientationMaskPortrait;
  return top->supportedInterfaceOrientations();
}

void qzrAppDelegate::willShowViewController(ui::NavigationController&, ui::ViewController& page, bool) {
  // The exempt page is recognised by its className text, so a change to that string must be
  // repeated here or the page will be turned to portrait like the others.
  if (ui::isPad() || page.className() == "qzrUIHQHoriViewController_iphone") return;
  if (!ui::isLandscape(page.interfaceOrientation())) return;
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

std::string qzrAppDelegate::loginFailTitle() {
  std::string title = sys::AppInfo::value("CFBundleDisplayName");
  // A non-empty configured title wins over the bundle's display name; the default is used only
  // when both are empty.
  if (auto config = QZRCSystermConfig::existingShareClass(); config && !config->strMainTitle().empty()) {
    title = config->strMainTitle();
  }
  return title.empty() ? std::string(kDefaultAlertTitle) : title;
}

void qzrAppDelegate::CheckUserLoginState(const sys::Notification& notification) {
  if (notification.name != kQzrNotifiCheckUserLoginFail) return;
  // The flag limits the alert to one at a time. Further failures while it is up keep the first
  // message but still go through the logout and the return to the root page below.
  if (!bShowAlert_) {
    // A notice whose object is not text still raises the alert, with an empty message.
    const std::string message = notification.object.isText() ? notification.object.asText() : std::string();
    std::weak_ptr<ui::AlertViewDelegate> self = std::static_pointer_cast<qzrAppDelegate>(shared_from_this());
    alert_ = std::make_shared<ui::AlertView>(loginFailTitle(), message, self, std::string("确定"));
    alert_->setTag(kLoginFailAlertTag);
    alert_->show();
    bShowAlert_ = true;
  }
  for (uint64_t mask : kAppDelegateLogoutMasks) QZRUserInfoDeal::SetTradeLogState(0, mask);
  if (auto nav = qzrCurrentNavigationController()) nav->popToRootViewControllerAnimated(false);
}

void qzrAppDelegate::didDismissWithButtonIndex(ui::AlertView& alert, long index) {
  // Any other button leaves the flag, the kept push and the badge untouched.
  if (index != 0) return;
  if (alert.tag() == kLoginFailAlertTag) {
    bShowAlert_ = false;
    qzrSetLogVolume(-1);
    // Only the alert held here is released, not another one with the same tag. This may drop the
    // last reference, so alert must not be used after this line.
    if (alert_.get() == &alert) alert_.reset();
  }
  // Runs for button 0 of any alert that reports here, not just the login failure.
  openPushInfo();
  ui::Application::shared().setApplicationIconBadgeNumber(0);
}

// Leaves without sending unless the kept data has an "aps" dictionary holding a text "att". With
// {"aps":{"att":"AB12"}} the message carries "AB12" and 4.
void qzrAppDelegate::openPushInfo() {
  if (!pushOptions_ || !pushOptions_->is_object() || pushOptions_->empty()) return;
  if (qzrLogMask() & kQzrLogTraffic) std::clog << pushOptions_->dump() << "\n";
  auto aps = pushOptions_->find("aps");
  if (aps == pushOptions_->end() || !aps->is_object()) return;
  auto att = aps->find("att");
  if (att == aps->end() || !att->is_string()) return;
  const std::string text = att->get<std::string>();
  // The second parameter counts UTF-16 units, not bytes, so it differs from text.size() once the
  // text goes beyond ASCII.
  QZRUIBaseVCMsg::OnMsg(kAppDelegatePushAttachmentMsg, sys::Param(text), sys::Param(appDelegateTextLength(text)));
}
