/*
 * Runs the start-up sequence and keeps what the host application hands over. Most of that data
 * sits in a shared AppState rather than in the object, so the static accessors work without an
 * instance. Steps that belong to higher layers are called through the functions in AppObjSeams,
 * which have to be installed before the step that uses them runs. Start-up goes from InitConnData
 * through InitServerList; later qzrAppObjCallAppViewControl schedules Test, which builds the real
 * root.
 */
#include "core/qzr_app_obj.h"

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/shared_instance.h"

namespace {

// Every trading login type, marked logged out when the server list is set up.
constexpr uint64_t kAppObjAllTradeLogins = 0x9000f;
// From the end of start-up to the real root.
constexpr double kAppObjRootDelay = 0.3;

struct AppState {
  std::weak_ptr<sys::Object> hostDelegate;
  bool khOpen = false;
  sys::Value credentials = sys::Value::object();
  std::string cardAccount;
  std::string cardPassword;
  bool dtPassword = false;
  // Two flags because Test is public: this one limits the timer to a single posting, while
  // rootStarted limits the build itself, so a direct call to Test before the timer fires does not
  // lead to a second root.
  bool rootTimerScheduled = false;
  bool rootStarted = false;
};

// The parts the libraries above install once at registration; kept across test resets, as
// the registrations are.
struct AppObjSeams {
  std::function<void()> linkStarter;
  std::function<void()> startupRequestMaker;
  std::function<void()> realRootBuilder;
  std::function<void()> loopbackServerStarter;
  std::function<bool(QZRAppObj&, const qzrAppServiceCall&, std::weak_ptr<sys::Object>)> serviceEntry;
};

AppObjSeams& appObjSeams() {
  static AppObjSeams seams;
  return seams;
}

AppState& state() {
  static sys::SharedState<AppState> s("QZRAppObj.state");
  return s.get();
}

sys::SharedInstance<QZRAppObj>& sharedApp() {
  static sys::SharedInstance<QZRAppObj> app("QZRAppObj");
  return app;
}

}  // namespace

std::shared_ptr<QZRAppObj> QZRAppObj::getShareInstance() { return sharedApp().get(); }

void QZRAppObj::freeShareInstance() { sharedApp().free(); }

QZRAppObj::QZRAppObj() {
  qzrBaseExtenInit();
  auto config = QZRCSystermConfig::getShareClass();
  if (config->themeColor().empty()) config->setThemeColor("0");
  QZRUserInfoDeal::SaveAndLoadLogin(true, 0);
}

// Gives nullptr once the host has released its delegate; otherwise the returned shared_ptr keeps
// it alive while the caller uses it.
std::shared_ptr<sys::Object> QZRAppObj::hostDelegate() { return state().hostDelegate.lock(); }

void QZRAppObj::setHostDelegate(std::weak_ptr<sys::Object> delegate) {
  state().hostDelegate = std::move(delegate);
}

bool QZRAppObj::callService(const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate) {
  dictCallParam_ = call;
  setHostDelegate(delegate);
  const auto& entry = appObjSeams().serviceEntry;
  // The entry gets a reference to the stored copy, not to the caller's argument, so the next
  // callService on this object changes what that reference shows. The call and delegate stay
  // stored even when no entry is installed.
  return entry ? entry(*this, dictCallParam_, std::move(delegate)) : false;
}

void QZRAppObj::setServiceEntry(
    std::function<bool(QZRAppObj& app, const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate)> entry) {
  appObjSeams().serviceEntry = std::move(entry);
}

bool QZRAppObj::bKHOpen() { return state().khOpen; }

void QZRAppObj::setBKHOpen(bool on) { state().khOpen = on; }

const sys::Value& QZRAppObj::hostCredentials() { return state().credentials; }

void QZRAppObj::setHostCredentials(sys::Value credentials) {
  // Anything but an object, such as a text, is replaced by an empty object, so readers of
  // hostCredentials can rely on getting a dictionary.
  state().credentials = credentials.is_object() ? std::move(credentials) : sys::Value::object();
}

void QZRAppObj::releaseHostCredentials() { state().credentials = sys::Value::object(); }

const std::string& QZRAppObj::cardAccount() { return state().cardAccount; }

void QZRAppObj::setCardAccount(std::string account) { state().cardAccount = std::move(account); }

const std::string& QZRAppObj::cardPassword() { return state().cardPassword; }

void QZRAppObj::setCardPassword(std::string password) { state().cardPassword = std::move(password); }

bool QZRAppObj::bJYLoginHasDtPassword() { return state().dtPassword; }

void QZRAppObj::setBJYLoginHasDtPassword(bool on) { state().dtPassword = on; }

void QZRAppObj::InitConnData() {
  if (const auto& starter = appObjSeams().linkStarter) starter();
  InitServerList();
}

void QZRAppObj::InitServerList() {
  if (const auto& maker = appObjSeams().startupRequestMaker) maker();
  QZRUserInfoDeal::SaveAndLoadLogin(true, 0);
  // Comes after the load above, so the logged-out marks are set on whatever state the saved record
  // has left.
  QZRUserInfoDeal::SetTradeLogState(0, kAppObjAllTradeLogins);
  if (const auto& starter = appObjSeams().loopbackServerStarter) starter();
}

void QZRAppObj::qzrAppObjCallAppViewControl() {
  getShareInstance()->setInitFlag(false);
  if (state().rootTimerScheduled) return;
  state().rootTimerScheduled = true;
  // Needs this object to be owned by a shared_ptr, as the one from getShareInstance is. The weak
  // capture lets the object be freed during the delay, in which case the timer does nothing.
  std::weak_ptr<QZRAppObj> weak = std::static_pointer_cast<QZRAppObj>(shared_from_this());
  sys::MainLoop::shared().postAfter(kAppObjRootDelay, [weak] {
    if (auto self = weak.lock()) self->Test();
  });
}

void QZRAppObj::Test() {
  if (state().rootStarted) return;
  // Set before the builder runs, so a call to Test from inside it returns at once. It is set
  // without a builder too: one installed after the first Test is not run.
  state().rootStarted = true;
  if (const auto& builder = appObjSeams().realRootBuilder) builder();
}

// As with the setters below, a new function replaces the earlier one, and an empty one makes its
// step be skipped.
void QZRAppObj::setLinkStarter(std::function<void()> starter) { appObjSeams().linkStarter = std::move(starter); }

void QZRAppObj::setStartupRequestMaker(std::function<void()> maker) {
  appObjSeams().startupRequestMaker = std::move(maker);
}

void QZRAppObj::setRealRootBuilder(std::function<void()> builder) {
  appObjSeams().realRootBuilder = std::move(builder);
}

void QZRAppObj::setLoopbackServerStarter(std::function<void()> starter) {
  appObjSeams().loopbackServerStarter = std::move(starter);
}
