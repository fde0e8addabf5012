// qzrAppDelegate: the application's delegate, made in code with its window. It launches the
// application object with the parameter dictionary, stops and restarts the loopback server
// and the links around background and foreground, hands URLs and pushes on, answers a
// failed system login with one alert and a full logout, and decides the orientations.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/qzr_app_obj.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace ui {
class Window;
}  // namespace ui

class qzrAppDelegate : public sys::Object,
                       public ui::ApplicationDelegate,
                       public ui::AlertViewDelegate,
                       public ui::NavigationControllerDelegate {
public:
  // The launch-options key of the push that launched the application.
  static constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
  static constexpr long kLoginFailAlertTag = 22136;
  // The alert title when neither the display name nor the configured main title gives one.
  static constexpr const char* kDefaultAlertTitle = "K汇财讯";

  // What background and foreground drive; the loopback server and the links unless
  // replaced (tests).
  struct Services {
    std::function<void()> checkProxyMode;
    std::function<void()> stopServer;
    std::function<void()> startServer;
    std::function<void()> closeLinks;
    std::function<void()> reconnectLinks;
  };
  static Services defaultServices();

  static std::shared_ptr<qzrAppDelegate> create(std::shared_ptr<ui::Window> window);
  explicit qzrAppDelegate(std::shared_ptr<ui::Window> window);
  std::string className() const override { return "qzrAppDelegate"; }

  // The launch: the push (or the whole options) kept, log mask 7, the parameter dictionary
  // handed to the application object, push registration (not on a simulator), the
  // login-failure observer. Answers true.
  bool didFinishLaunchingWithOptions(const std::optional<sys::Value>& launchOptions);
  // The dictionary the launch hands over: "APP" (window, a new navigation controller, this
  // delegate, "3400"), "BlackTitle" ["1"], and "qzrPushInfo" with a kept push.
  qzrAppServiceCall launchCall(std::shared_ptr<ui::NavigationController> nav);

  // ---- ui::ApplicationDelegate
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // ---- URLs and pushes
  bool handleOpenURL(const std::string& url);
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
  void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
  void didReceiveRemoteNotification(const sys::Value& payload);
  // The platform's remote-notification callbacks, forwarded to the three above.
  void applicationDidRegisterForRemoteNotifications(const std::string& token) override {
    didRegisterForRemoteNotificationsWithDeviceToken(token);
  }
  void applicationDidFailToRegisterForRemoteNotifications(const std::string& error) override {
    didFailToRegisterForRemoteNotificationsWithError(error);
  }
  void applicationDidReceiveRemoteNotification(const sys::Value& payload) override {
    didReceiveRemoteNotification(payload);
  }

  // ---- orientation
  // 24 on a tablet; 2 without a current page or when it presents one; else the page's own.
  unsigned supportedInterfaceOrientationsForWindow() const;
  // On a phone a page other than the landscape chart shown while the device is turned
  // sideways turns the device back to portrait.
  void willShowViewController(ui::NavigationController& nav, ui::ViewController& page, bool animated) override;

  // ---- the login failure and the launch push
  void CheckUserLoginState(const sys::Notification& notification);
  void didDismissWithButtonIndex(ui::AlertView& alert, long index) override;
  // Hub message 3216 with the launch push's "aps" → "att" text and its length.
  void openPushInfo();
  static std::string loginFailTitle();

  // What the delegate releases as the application goes, in this order: the server list, the
  // loopback server (stopped and freed), every link object, the current navigation
  // controller; the window's pages leave it.
  void releaseSharedObjects();

  const std::optional<sys::Value>& pushOptions() const { return pushOptions_; }
  const std::shared_ptr<ui::Window>& window() const { return window_; }
  bool bShowAlert() const { return bShowAlert_; }
  const std::shared_ptr<ui::AlertView>& loginFailAlert() const { return alert_; }
  void setServices(Services services) { services_ = std::move(services); }

private:
  std::shared_ptr<ui::Window> window_;
  std::optional<sys::Value> pushOptions_;
  bool bShowAlert_ = false;
  std::shared_ptr<ui::AlertView> alert_;
  std::optional<sys::ObserverToken> loginFailToken_;
  Services services_;
};
