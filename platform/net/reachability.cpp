#include "platform/net/reachability.h"

#include <mutex>

#include "platform/sys/notification_center.h"
#include "platform/sys/shared_reset.h"

namespace net {
namespace {

std::mutex& monitorLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<Reachability>& monitor() {
  static std::shared_ptr<Reachability> instance;
  return instance;
}

const bool kReachabilityResetAdded = [] {
  sys::SharedReset::add("net::Reachability", [] { Reachability::freeShared(); });
  return true;
}();

}  // namespace

std::shared_ptr<Reachability> Reachability::shared() {
  std::lock_guard lock(monitorLock());
  return monitor();
}

std::shared_ptr<Reachability> Reachability::makeShared() {
  std::lock_guard lock(monitorLock());
  if (!monitor()) monitor() = std::make_shared<Reachability>();
  return monitor();
}

void Reachability::freeShared() {
  std::lock_guard lock(monitorLock());
  monitor().reset();
}

void Reachability::setStatus(Status status) {
  if (status_.exchange(status) == status) return;
  sys::NotificationCenter::shared().post(kReachabilityChangedNotification,
                                         sys::Param(static_cast<int64_t>(status)));
}

bool networkMayBeReachable() {
  auto reach = Reachability::shared();
  return !reach || reach->isReachable();
}

}  // namespace net
