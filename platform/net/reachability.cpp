/*
 * Holds one process-wide reachability status, which setStatus changes and announces and
 * networkMayBeReachable consults.
 */
#include "platform/net/reachability.h"

#include "platform/sys/notification_center.h"
#include "platform/sys/shared_instance.h"

namespace net {
namespace {

sys::SharedInstance<Reachability>& monitor() {
  static sys::SharedInstance<Reachability> shared("net::Reachability");
  return shared;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::shared() { return monitor().peek(); }

std::shared_ptr<Reachability> Reachability::makeShared(std::string_view hostName) {
  // Checked before get(), so a host name passed while an instance already exists is ignored.
  const bool made = monitor().peek() == nullptr;
  auto reach = monitor().get();
  if (made) reach->hostName_ = std::string(hostName);
  return reach;
}

void Reachability::freeShared() { monitor().free(); }

void Reachability::setStatus(Status status) {
  // The exchange stores and compares in one step, so repeating the current status posts nothing.
  if (status_.exchange(status) == status) return;
  sys::NotificationCenter::shared().post(kReachabilityChangedNotification,
                                         sys::Param(static_cast<int64_t>(status)));
}

bool networkMayBeReachable() {
  auto reach = Reachability::shared();
  // Without a monitor the answer is true: callers try the network unless a monitor reports
  // otherwise.
  return !reach || reach->isReachable();
}

}  // namespace net
