// net::Reachability: the process-wide network reachability monitor. The application makes
// it at start-up and keeps it; until then there is none, and code that asks treats the
// network as reachable. The status is set by whoever watches the network (the shell, a
// test); each change posts "kQZRNetworkReachabilityChangedNotification" with the new
// status as an integer.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::string_view kReachabilityChangedNotification =
    "kQZRNetworkReachabilityChangedNotification";

class Reachability {
public:
  enum class Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

  // The monitor, or nullptr before it is made.
  static std::shared_ptr<Reachability> shared();
  // Makes the monitor (reachable via WiFi) when there is none, watching the host name given
  // (the first maker's name stays); answers it.
  static std::shared_ptr<Reachability> makeShared(std::string_view hostName = {});
  // Forgets the monitor (tests).
  static void freeShared();

  Status currentReachabilityStatus() const { return status_.load(); }
  bool isReachable() const { return currentReachabilityStatus() != Status::NotReachable; }
  // The host whose reachability is watched ("" when none was given).
  const std::string& hostName() const { return hostName_; }
  // Changes the status; posts the change notification when it differs.
  void setStatus(Status status);

private:
  std::atomic<Status> status_{Status::ReachableViaWiFi};
  std::string hostName_;
};

// True unless a monitor exists and reports no network.
bool networkMayBeReachable();

}  // namespace net
