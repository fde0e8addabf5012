#include "sim/engine/sim_socket_watch.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sys/activity.h"

namespace sim {

namespace {

// How long after a send the peer's socket may still not show the bytes (loopback delivery
// normally happens inside the sending call; this covers delivery the kernel defers).
constexpr double kSimSendSettleSeconds = 0.002;
// A ready socket's handler ends as counted work and wakes the waiter; this is only the
// longest wait before the probe is asked again.
constexpr double kSimReadyRecheckSeconds = 0.005;

std::int64_t simSteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SimFdRegistry {
public:
  static SimFdRegistry& shared() {
    // Never destroyed: the probe added to sys::Activity refers to it until the process ends.
    static auto* registry = new SimFdRegistry;
    return *registry;
  }

  void add(int fd) {
    std::lock_guard lock(mutex_);
    fds_.push_back(fd);
  }
  void remove(int fd) {
    std::lock_guard lock(mutex_);
    if (auto it = std::find(fds_.begin(), fds_.end(), fd); it != fds_.end()) {
      *it = fds_.back();
      fds_.pop_back();
    }
  }
  void noteSent() { lastSend_.store(simSteadyNanos(), std::memory_order_relaxed); }

private:
  SimFdRegistry() {
    sys::Activity::addProbe([this] { return probe(); });
  }

  // 0 when no socket has anything waiting and nothing was sent just now.
  double probe() {
    std::vector<pollfd> polled;
    {
      std::lock_guard lock(mutex_);
      polled.reserve(fds_.size());
      for (int fd : fds_) {
        polled.push_back(pollfd{fd, POLLIN | POLLRDHUP, 0});
      }
    }
    // A descriptor closed and reused meanwhile answers for its new socket: at worst one
    // needless re-check.
    if (!polled.empty() && ::poll(polled.data(), polled.size(), 0) > 0) {
      return kSimReadyRecheckSeconds;
    }
    const double sinceSend = double(simSteadyNanos() - lastSend_.load(std::memory_order_relaxed)) / 1e9;
    return sinceSend < kSimSendSettleSeconds ? kSimSendSettleSeconds - sinceSend : 0;
  }

  std::mutex mutex_;
  std::vector<int> fds_;
  std::atomic<std::int64_t> lastSend_{0};
};

}  // namespace

void SimSocketWatch::add(int fd) { SimFdRegistry::shared().add(fd); }

void SimSocketWatch::remove(int fd) { SimFdRegistry::shared().remove(fd); }

void SimSocketWatch::noteSent() { SimFdRegistry::shared().noteSent(); }

}  // namespace sim
