#include "comm/qzr_comm_services.h"

#include <sys/utsname.h>

#include <atomic>
#include <mutex>

#include "platform/sys/random.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/user_defaults.h"

namespace {

struct Services {
  std::mutex lock;
  std::function<int32_t()> requestTimer;
  std::function<QzrDeviceFacts()> deviceFacts;
  std::string defaultHost = "127.0.0.1";
};

Services& services() {
  static Services s;
  return s;
}

std::atomic<bool> activityVisible{false};
std::atomic<int64_t> badgeNumber{0};
std::atomic<int32_t> logVolume{-1};

const bool registered = [] {
  sys::SharedReset::add("qzrCommServices", [] {
    Services& s = services();
    std::lock_guard lock(s.lock);
    s.requestTimer = nullptr;
    s.deviceFacts = nullptr;
    s.defaultHost = "127.0.0.1";
    activityVisible = false;
    badgeNumber = 0;
    logVolume = -1;
  });
  return true;
}();

std::string installIdentifier() {
  constexpr const char* kKey = "qzrDeviceIdentifier";
  auto& defaults = sys::UserDefaults::shared();
  if (std::string stored = defaults.text(kKey); !stored.empty()) return stored;
  static const char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[sys::randomBelow(16)];
  defaults.set(kKey, sys::Value(id));
  return id;
}

}  // namespace

void qzrSetNetworkActivityIndicatorVisible(bool visible) { activityVisible = visible; }
bool qzrNetworkActivityIndicatorVisible() { return activityVisible; }

void qzrSetApplicationIconBadgeNumber(int64_t number) { badgeNumber = number; }
int64_t qzrApplicationIconBadgeNumber() { return badgeNumber; }

int32_t qzrLogVolume() { return logVolume; }
void qzrSetLogVolume(int32_t value) { logVolume = value; }

int32_t qzrRequestTimerInterval() {
  std::function<int32_t()> source;
  {
    std::lock_guard lock(services().lock);
    source = services().requestTimer;
  }
  return source ? source() : 5;
}

void qzrSetRequestTimerSource(std::function<int32_t()> source) {
  std::lock_guard lock(services().lock);
  services().requestTimer = std::move(source);
}

QzrDeviceFacts qzrDeviceFacts() {
  std::function<QzrDeviceFacts()> source;
  {
    std::lock_guard lock(services().lock);
    source = services().deviceFacts;
  }
  if (source) return source();
  QzrDeviceFacts facts;
  utsname name{};
  if (uname(&name) == 0) {
    facts.machine = name.machine;
    facts.systemVersion = name.release;
  }
  facts.identifier = installIdentifier();
  return facts;
}

void qzrSetDeviceFactsSource(std::function<QzrDeviceFacts()> source) {
  std::lock_guard lock(services().lock);
  services().deviceFacts = std::move(source);
}

std::string qzrDefaultServerHost() {
  std::lock_guard lock(services().lock);
  return services().defaultHost;
}

void qzrSetDefaultServerHost(std::string host) {
  std::lock_guard lock(services().lock);
  services().defaultHost = std::move(host);
}
