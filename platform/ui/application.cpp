/*
 * Keeps the application-wide state (windows, key window, status bar, URL opener, foreground or
 * background state) and announces its changes. State moves between Active, Inactive and
 * Background; each step sets the new state first, then tells the delegate, then posts the
 * notification, so listeners read the new state. Changes to windows and the status bar raise the
 * screen-changed signal. Resetting returns this shared object to its defaults for the next user.
 */
#include "platform/ui/application.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/sys/notification_center.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/spawn.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen_changes.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// A URL the opener accepts: a scheme (letter, then letters, digits, "+-.") and ":", so the
// text can never be read as an option of the opener program.
bool hasScheme(const std::string& url) {
  // The cast matters: isalpha() is undefined for negative char values, which bytes of UTF-8 text
  // can be.
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (char c : url) {
    // The first colon settles it: "a+b:x" passes, while "1a:x" and text without a colon fail.
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

}  // namespace

// Judges the form of the text alone, not whether some program handles that scheme.
bool SystemURLOpener::canOpen(const std::string& url) { return hasScheme(url); }

bool SystemURLOpener::open(const std::string& url) {
  if (!hasScheme(url)) return false;
  sys::SpawnOptions options;
  options.program = "xdg-open";
  options.args = {url};
  options.searchPath = true;
  const auto child = sys::spawnProcess(options);
  if (!child) return false;
  const pid_t pid = *child;
  // The opener hands the URL on and exits; reap it so no zombie is left.
  int status = 0;
  // Blocks the caller until the opener exits.
  waitpid(pid, &status, 0);
  // An opener ended by a signal counts as a failure, like a non-zero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void resetPlatformState() {
  Responder::clearFirstResponder();
  Alerts::reset();
  Application::reset();
  Device::reset();
  clearUiWarnings();
}

namespace {

// Called without arguments both on entering and on leaving the background. Application::reset()
// leaves it in place.
Application::BackgroundListener& backgroundListener() {
  static Application::BackgroundListener listener = nullptr;
  return listener;
}

}  // namespace

void Application::setBackgroundListener(BackgroundListener listener) { backgroundListener() = listener; }

Application& Application::shared() {
  // The reset function comes back to shared() through Application::reset(), so it must not run
  // while this static is still being constructed.
  static sys::SharedState<Application> app("ui", [](Application&) { resetPlatformState(); });
  return app.get();
}

void Application::reset() {
  Application& a = shared();
  a.windows_.clear();
  a.key_.reset();
  a.statusBarHidden_ = false;
  a.statusBarStyle_ = StatusBarStyle::Default;
  // Puts the system opener back in place of whichever one was set.
  a.opener_ = std::make_shared<SystemURLOpener>();
  a.badge_ = 0;
  a.activity_ = false;
  a.idleTimerDisabled_ = false;
  a.localNotifications_.clear();
  a.systemSounds_.clear();
  a.notificationSettings_ = 0;
  a.enabledRemoteTypes_ = 0;
  a.remoteRegistrations_ = 0;
  a.ignoring_ = 0;
  a.terminate_ = nullptr;
  // Set directly: a reset calls no delegate method and posts no notification for the state change.
  a.state_ = ApplicationState::Active;
  a.delegate_.reset();
  Keyboard::reset();
  ScreenChanges::raise();
}

void Application::addWindow(const std::shared_ptr<Window>& w) {
  for (auto& e : windows_) {
    // Adding a window again keeps its first place in the order.
    if (e.window == w) return;
  }
  // The entry owns the window until removeWindow() or reset(). The rising number decides between
  // windows of the same level.
  windows_.push_back({w, nextOrder_++});
  ScreenChanges::raise();
}

void Application::removeWindow(const Window* w) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [&](const Entry& e) { return e.window.get() == w; }),
                 windows_.end());
  ScreenChanges::raise();
}

// Lists the windows from back to front: by level, then by order of adding. A level 0 window added
// after a level 1 window still comes before it. Sorting a copy leaves the stored order alone.
std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<Entry> sorted = windows_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    if (a.window->windowLevel() != b.window->windowLevel()) {
      return a.window->windowLevel() < b.window->windowLevel();
    }
    return a.order < b.order;
  });
  std::vector<std::shared_ptr<Window>> out;
  for (auto& e : sorted) out.push_back(e.window);
  return out;
}

// The key window is held weakly, so this is null once it is gone. The pointer returned doesn't
// keep the window alive.
Window* Application::keyWindow() const { return key_.lock().get(); }

void Application::setKeyWindow(const std::shared_ptr<Window>& w) {
  key_ = w;
  ScreenChanges::raise();
}

void Application::setStatusBarHidden(bool v) {
  statusBarHidden_ = v;
  ScreenChanges::raise();
}

void Application::setStatusBarStyle(StatusBarStyle s) {
  statusBarStyle_ = s;
  ScreenChanges::raise();
}

Window* Application::windowAt(gfx::Point screenPoint) const {
  auto list = windows();
  // Goes from front to back; a window whose hitTest() finds nothing lets the point through to the
  // next one below.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = it->get();
    if (w->hitTest(w->convertFromScreen(screenPoint), nullptr)) return w;
  }
  return nullptr;
}

gfx::Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return {};
  return gfx::Rect(0, 0, Device::current().screenBounds().size.width, statusBarHeight());
}

// The order is fixed: the will-change notification, the controllers' will-rotate, the turn itself
// with new window frames, the controllers' animation step, the keyboard, did-rotate and the
// did-change notification.
void Application::setStatusBarOrientation(InterfaceOrientation o, double duration) {
  InterfaceOrientation old = Device::current().orientation();
  if (old == o) return;
  auto& nc = sys::NotificationCenter::shared();
  sys::Value info = sys::Value::object();
  info[ApplicationStatusBarOrientationUserInfoKey] = static_cast<int>(o);
  info[StatusBarAnimationDurationUserInfoKey] = duration;
  nc.post(ApplicationWillChangeStatusBarOrientationNotification, {}, info);
  // The root controllers are gathered once and held, so the same ones get all three calls even if
  // a callback replaces a root or removes a window.
  std::vector<std::shared_ptr<ViewController>> roots;
  for (auto& w : windows()) {
    if (auto root = w->rootViewControllerShared()) roots.push_back(root);
  }
  for (auto& r : roots) r->willRotateToInterfaceOrientation(o, duration);
  Device::current().setOrientation(o);
  // Must follow setOrientation(), so that the bounds are read after the turn.
  for (auto& w : windows()) w->setFrame(Device::current().screenBounds());
  for (auto& r : roots) r->willAnimateRotationToInterfaceOrientation(o, duration);
  // The keyboard's window is no screen-wide window: it goes back to the foot of the turned
  // screen, once the pages stand as turned.
  Keyboard::screenTurned();
  for (auto& r : roots) r->didRotateFromInterfaceOrientation(old);
  // The same key now carries the old orientation, where the first notification carried the new
  // one.
  info[ApplicationStatusBarOrientationUserInfoKey] = static_cast<int>(old);
  nc.post(ApplicationDidChangeStatusBarOrientationNotification, {}, info);
}

bool Application::openURL(const std::string& url) { return opener_ && opener_->open(url); }

bool Application::canOpenURL(const std::string& url) { return opener_ && opener_->canOpen(url); }

void Application::enterBackground() {
  if (state_ == ApplicationState::Background) return;
  auto& nc = sys::NotificationCenter::shared();
  // An active application passes through Inactive first; one that is already inactive has
  // announced that step and goes straight to Background.
  if (state_ == ApplicationState::Active) {
    state_ = ApplicationState::Inactive;
    if (auto d = delegate()) d->applicationWillResignActive();
    nc.post(ApplicationWillResignActiveNotification);
  }
  state_ = ApplicationState::Background;
  if (auto d = delegate()) d->applicationDidEnterBackground();
  nc.post(ApplicationDidEnterBackgroundNotification);
  // Runs after the delegate and the observers have finished their own work for the background.
  if (backgroundListener()) backgroundListener()();
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
  // Counts attempts, including those that fail for lack of a token.
  ++remoteRegistrations_;
  auto d = delegate();
  const std::string& token = Device::current().remoteNotificationToken();
  if (token.empty()) {
    enabledRemoteTypes_ = 0;
    if (d) d->applicationDidFailToRegisterForRemoteNotifications("remote notifications are not available");
    return;
  }
  enabledRemoteTypes_ = types;
  if (d) d->applicationDidRegisterForRemoteNotifications(token);
}

void Application::deliverRemoteNotification(const sys::Value& payload) {
  if (auto d = delegate()) d->applicationDidReceiveRemoteNotification(payload);
}

void Application::openFromRemoteNotification(const sys::Value& payload) {
  // Outside the background the payload is delivered at once. In the background it travels with
  // enterForeground(), which hands it over between the two state steps.
  if (state_ != ApplicationState::Background) {
    deliverRemoteNotification(payload);
    return;
  }
  enterForeground(&payload);
}

void Application::enterForeground() { enterForeground(nullptr); }

void Application::enterForeground(const sys::Value* payload) {
  // An active application returns here without looking at the payload, so callers must deliver it
  // themselves in that case.
  if (state_ == ApplicationState::Active) return;
  auto& nc = sys::NotificationCenter::shared();
  // An application that is just inactive skips the foreground announcements and only becomes
  // active.
  if (state_ == ApplicationState::Background) {
    state_ = ApplicationState::Inactive;
    if (auto d = delegate()) d->applicationWillEnterForeground();
    nc.post(ApplicationWillEnterForegroundNotification);
    if (backgroundListener()) backgroundListener()();
  }
  // The push the user opened the application from arrives before it becomes active.
  if (payload) deliverRemoteNotification(*payload);
  state_ = ApplicationState::Active;
  if (auto d = delegate()) d->applicationDidBecomeActive();
  nc.post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  if (auto d = delegate()) d->applicationWillResignActive();
  sys::NotificationCenter::shared().post(ApplicationWillResignActiveNotification);
}

void Application::becomeActive() {
  // Does nothing from the background: the way back from there is enterForeground(), which makes
  // its announcements first.
  if (state_ != ApplicationState::Inactive) return;
  state_ = ApplicationState::Active;
  if (auto d = delegate()) d->applicationDidBecomeActive();
  sys::NotificationCenter::shared().post(ApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
  if (auto d = delegate()) d->applicationWillTerminate();
  sys::NotificationCenter::shared().post(ApplicationWillTerminateNotification);
  // The delegate and observers are told before the handler runs. Without a handler the method
  // simply returns and the process goes on.
  if (terminate_) terminate_();
}

}  // namespace ui
