// ui::Application: the process-wide application object of the platform: its windows (by
// level) and key window, the status bar, opening URLs, the badge, the network activity
// indicator, local notifications (recorded), the application states with their delegate
// calls and notifications, and the terminate hook.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include <map>

#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace ui {

class Window;

inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* ApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* ApplicationStatusBarOrientationUserInfoKey = "UIApplicationStatusBarOrientationUserInfoKey";
inline constexpr const char* StatusBarAnimationDurationUserInfoKey = "UIStatusBarAnimationDurationUserInfoKey";
inline constexpr const char* ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// What the application tells its delegate; each call comes before the notification of the
// same name.
class ApplicationDelegate {
public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillTerminate() {}
  // Remote notifications: the token description, the refusal, an arriving payload.
  virtual void applicationDidRegisterForRemoteNotifications(const std::string& token) {}
  virtual void applicationDidFailToRegisterForRemoteNotifications(const std::string& error) {}
  virtual void applicationDidReceiveRemoteNotification(const sys::Value& payload) {}
};

// Remote-notification types (a mask).
inline constexpr unsigned RemoteNotificationTypeBadge = 1;
inline constexpr unsigned RemoteNotificationTypeSound = 2;
inline constexpr unsigned RemoteNotificationTypeAlert = 4;

// Opens a URL outside the application. The system opener starts "xdg-open" with the URL as
// its only argument (no shell); tests install a recording opener.
class URLOpener {
public:
  virtual ~URLOpener() = default;
  virtual bool canOpen(const std::string& url) = 0;
  virtual bool open(const std::string& url) = 0;
};

class SystemURLOpener : public URLOpener {
public:
  bool canOpen(const std::string& url) override;
  bool open(const std::string& url) override;
};

class RecordingURLOpener : public URLOpener {
public:
  bool canOpen(const std::string& url) override { return answer; }
  bool open(const std::string& url) override {
    opened.push_back(url);
    return answer;
  }
  std::vector<std::string> opened;
  bool answer = true;
};

// A local notification request as the application schedules it.
struct LocalNotification {
  std::string alertBody;
  std::string alertAction;
  double fireDate = 0;
  std::string soundName;
  long badgeNumber = 0;
  std::map<std::string, std::string> userInfo;
};

enum class StatusBarStyle { Default = 0, LightContent = 1 };

// Puts the whole platform UI state back as at start: device profile, application, alerts,
// keyboard, first responder, warnings. Registered with sys::SharedReset.
void resetPlatformState();

class Application {
public:
  static Application& shared();
  // Forgets windows, state and recorded requests; installs the system URL opener.
  static void reset();

  // ---- windows
  void addWindow(const std::shared_ptr<Window>& w);
  void removeWindow(const Window* w);
  // Visible windows, lowest level first (registration order within a level).
  std::vector<std::shared_ptr<Window>> windows() const;
  Window* keyWindow() const;
  std::shared_ptr<Window> keyWindowShared() const { return key_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& w);
  // The front-most window that takes a screen point (falls through to lower windows).
  Window* windowAt(gfx::Point screenPoint) const;

  // ---- status bar
  double statusBarHeight() const { return Device::current().statusBarHeight(); }
  gfx::Rect statusBarFrame() const;
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool v);
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s);
  InterfaceOrientation statusBarOrientation() const { return Device::current().orientation(); }
  // Turns the interface: posts will-change and did-change with the duration, rotates the
  // windows' root controllers.
  void setStatusBarOrientation(InterfaceOrientation o, double duration = 0.3);

  // ---- services
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url);
  void setURLOpener(std::shared_ptr<URLOpener> opener) { opener_ = std::move(opener); }
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long n) { badge_ = n; }
  bool isNetworkActivityIndicatorVisible() const { return activity_; }
  void setNetworkActivityIndicatorVisible(bool v) { activity_ = v; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }
  void scheduleLocalNotification(LocalNotification n) { localNotifications_.push_back(std::move(n)); }
  void cancelAllLocalNotifications() { localNotifications_.clear(); }
  const std::vector<LocalNotification>& scheduledLocalNotifications() const { return localNotifications_; }
  // ---- remote notifications (a stand-in: the token comes from the device profile, an empty
  // one refuses). Registration tells the delegate at once; the enabled types are those of
  // the registration (or the user-notification settings registered before it).
  void registerForRemoteNotificationTypes(unsigned types);
  void registerUserNotificationSettings(unsigned types) { notificationSettings_ = types; }
  void registerForRemoteNotifications() { registerForRemoteNotificationTypes(notificationSettings_); }
  unsigned enabledRemoteNotificationTypes() const { return enabledRemoteTypes_; }
  int remoteNotificationRegistrations() const { return remoteRegistrations_; }
  // Hands a payload to the delegate (tests, the walk and the window's push key).
  void deliverRemoteNotification(const sys::Value& payload);
  // The user opens the application from a push: from the background, will enter foreground,
  // the payload, then did become active (the platform's order); otherwise the payload alone.
  void openFromRemoteNotification(const sys::Value& payload);
  // System sounds (4095 vibrates): recorded in order; the platform plays no sounds.
  void playSystemSound(unsigned soundID) { systemSounds_.push_back(soundID); }
  const std::vector<unsigned>& playedSystemSounds() const { return systemSounds_; }

  // Ignoring interaction: injected touches are dropped while the count is positive.
  void beginIgnoringInteractionEvents() { ++ignoring_; }
  void endIgnoringInteractionEvents() { if (ignoring_ > 0) --ignoring_; }
  bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

  // ---- states (active at start)
  ApplicationState applicationState() const { return state_; }
  void setDelegate(std::weak_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
  // To the background: will resign active, then did enter background (nothing when already
  // there). To the foreground: will enter foreground, then did become active (nothing when
  // active). Each step tells the delegate, then posts its notification.
  void enterBackground();
  void enterForeground();
  // What hears (main thread) that the application went to the background or came back from
  // it, once the move is done: what it shows left the screen or came back. One listener; the
  // web views set it.
  using BackgroundListener = void (*)();
  static void setBackgroundListener(BackgroundListener listener);
  bool inBackground() const { return state_ == ApplicationState::Background; }
  // Focus lost and regained while in the foreground (a window host's focus): will resign
  // active (nothing unless active), did become active (nothing unless inactive).
  void resignActive();
  void becomeActive();

  // Ending the process: tells the delegate, posts the will-terminate notification, then runs
  // the hook (the default hook does nothing, so tests keep running).
  void setTerminateHandler(std::function<void()> fn) { terminate_ = std::move(fn); }
  void terminate();

private:
  void enterForeground(const sys::Value* payload);

  std::vector<unsigned> systemSounds_;
  unsigned notificationSettings_ = 0;
  unsigned enabledRemoteTypes_ = 0;
  int remoteRegistrations_ = 0;
  struct Entry {
    std::shared_ptr<Window> window;
    unsigned long order;
  };
  std::vector<Entry> windows_;
  unsigned long nextOrder_ = 0;
  std::weak_ptr<Window> key_;
  bool statusBarHidden_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  std::shared_ptr<URLOpener> opener_ = std::make_shared<SystemURLOpener>();
  long badge_ = 0;
  bool activity_ = false;
  bool idleTimerDisabled_ = false;
  std::vector<LocalNotification> localNotifications_;
  int ignoring_ = 0;
  std::function<void()> terminate_;
  ApplicationState state_ = ApplicationState::Active;
  std::weak_ptr<ApplicationDelegate> delegate_;
};

}  // namespace ui
