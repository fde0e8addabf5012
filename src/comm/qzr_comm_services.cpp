/*
 * Keeps a small block of process-wide settings behind one accessor and passes the other calls on
 * to the platform application, the device profile and the chart settings. The mutex guards the
 * facts source and the default host; the log volume is atomic and is read and written without it.
 * Setters for the indicator and badge go through onMain, so off the main thread their effect may
 * come after the call has returned.
 */
#include "comm/qzr_comm_services.h"

#include <atomic>
#include <mutex>

#include "charts/qzr_tech_setting.h"
#include "core/qzr_machine_name.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/random.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

namespace {

struct Services {
  std::mutex lock;
  std::function<QzrDeviceFacts()> deviceFacts;
  std::string defaultHost = "127.0.0.1";
  std::atomic<int32_t> logVolume{-1};
};

Services& services() {
  // The function puts each field back to its starting value, so a field added to Services needs
  // its line here too.
  static sys::SharedState<Services> s("qzrCommServices", [](Services& services) {
    std::lock_guard lock(services.lock);
    services.deviceFacts = nullptr;
    services.defaultHost = "127.0.0.1";
    services.logVolume = -1;
  });
  return s.get();
}

std::string installIdentifier() {
  constexpr const char* kKey = "qzrDeviceIdentifier";
  auto& defaults = sys::UserDefaults::shared();
  // The identifier is drawn once and then reused; empty stored text counts as none and leads to a
  // new one.
  if (std::string stored = defaults.text(kKey); !stored.empty()) return stored;
  static const char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[sys::randomBelow(16)];
  defaults.set(kKey, sys::Value(id));
  return id;
}

// The platform application belongs to the main thread.
void onMain(std::function<void()> fn) {
  // On the main thread the work is done before the caller goes on; from elsewhere it is queued,
  // and a getter called straight after may still see the old value.
  if (sys::MainLoop::isMainThread()) {
    fn();
  } else {
    sys::MainLoop::shared().post(std::move(fn));
  }
}

}  // namespace

void qzrSetNetworkActivityIndicatorVisible(bool visible) {
  onMain([visible] { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); });
}
bool qzrNetworkActivityIndicatorVisible() { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }

void qzrSetApplicationIconBadgeNumber(int64_t number) {
  onMain([number] { ui::Application::shared().setApplicationIconBadgeNumber(static_cast<long>(number)); });
}
int64_t qzrApplicationIconBadgeNumber() { return ui::Application::shared().applicationIconBadgeNumber(); }

int32_t qzrLogVolume() { return services().logVolume; }
void qzrSetLogVolume(int32_t value) { services().logVolume = value; }

int32_t qzrRequestTimerInterval() { return qzrTechSetting::getInstance().nRequestTimer(); }

QzrDeviceFacts qzrDeviceFacts() {
  // The source is copied under the lock and called after its release. Called inside, a source that
  // used qzrDefaultServerHost, which takes the same mutex, would deadlock.
  std::function<QzrDeviceFacts()> source;
  {
    std::lock_guard lock(services().lock);
    source = services().deviceFacts;
  }
  if (source) return source();
  QzrDeviceFacts facts;
  facts.machine = qzrMachineIdentifier();
  facts.systemVersion = ui::Device::current().systemVersion();
  facts.isTablet = ui::Device::current().isPad();
  facts.identifier = installIdentifier();
  return facts;
}

void qzrSetDeviceFactsSource(std::function<QzrDeviceFacts()> source) {
  std::lock_guard lock(services().lock);
  services().deviceFacts = std::move(source);
}

std::string qzrDefaultServerHost() {
  // The lock is held until the returned copy has been made, so a concurrent change cannot tear it.
  std::lock_guard lock(services().lock);
  return services().defaultHost;
}

void qzrSetDefaultServerHost(std::string host) {
  std::lock_guard lock(services().lock);
  services().defaultHost = std::move(host);
}
