/*
 * Runs one thread's epoll loop: a turn waits for events or the next due pause, dispatches ready
 * watches and posted work, then frees ended watches and runs due pauses. Other threads only touch
 * the mutex-guarded list and stop flag, and wake the loop through an eventfd. Watches are keyed by
 * a fresh serial, not by descriptor, so a leftover event cannot reach a new watch that was given
 * the same descriptor number.
 */
#include "sim/engine/sim_event_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

// Serial of the wake-up descriptor's watch; socket watches count from 1.
constexpr std::uint64_t kSimLoopWakeSerial = 0;
constexpr int kSimLoopEventsPerWait = 128;

double simLoopSteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SimEventLoop::SimEventLoop() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kSimLoopWakeSerial;
  if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) {
    std::perror("qzr-sim: event loop");
    std::abort();
  }
}

SimEventLoop::~SimEventLoop() {
  watches_.clear();
  pauses_.clear();
  ::close(wake_);
  ::close(epoll_);
}

void SimEventLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set before the write below: a loop woken first would find the flag false, drain the counter
    // and go back to sleep.
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void SimEventLoop::post(std::function<void()> fn) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return;
    }
    // Only the post that fills an empty list writes; later ones are covered by that wake-up, which
    // is still to be handled.
    wasEmpty = posted_.empty();
    posted_.push_back(Posted{std::move(fn), sys::Activity::Hold()});
  }
  if (wasEmpty) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }
}

void SimEventLoop::after(double seconds, std::function<void()> fn) {
  // The running number keeps pauses with the same due time in order and their keys distinct;
  // emplace would drop a second pause with an equal key.
  pauses_.emplace(std::make_pair(simLoopSteadySeconds() + seconds, ++pauseOrder_),
                  Pause{std::move(fn), sys::Activity::Hold()});
}

bool SimEventLoop::watch(int fd, std::uint32_t events, Ready ready) {
  const std::uint64_t serial = ++lastSerial_;
  epoll_event event{};
  event.events = events;
  event.data.u64 = serial;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
    return false;
  }
  watches_[serial] = Watch{fd, std::make_unique<Ready>(std::move(ready))};
  serialByFd_[fd] = serial;
  return true;
}

void SimEventLoop::modify(int fd, std::uint32_t events) {
  auto it = serialByFd_.find(fd);
  if (it == serialByFd_.end()) {
    return;
  }
  epoll_event event{};
  event.events = events;
  // EPOLL_CTL_MOD replaces the user data along with the event mask, so the serial must be given
  // again.
  event.data.u64 = it->second;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
}

void SimEventLoop::unwatch(int fd) {
  auto it = serialByFd_.find(fd);
  if (it == serialByFd_.end()) {
    return;
  }
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  auto watch = watches_.find(it->second);
  retired_.push_back(std::move(watch->second));
  watches_.erase(watch);
  serialByFd_.erase(it);
}

int SimEventLoop::msUntilNextPause() const {
  if (pauses_.empty()) {
    return -1;
  }
  const double wait = pauses_.begin()->first.first - simLoopSteadySeconds();
  // Rounded up: with 0.4 ms left this waits 1 ms, where cutting to 0 would make the loop spin
  // until the pause is due.
  return wait <= 0 ? 0 : static_cast<int>(std::ceil(wait * 1000));
}

void SimEventLoop::runPosted() {
  std::uint64_t count = 0;
  // The counter is drained before the list is taken. The other way round, this read could swallow
  // the wake-up of a post made just after the swap, and that work would lie unnoticed.
  [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
  std::vector<Posted> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(posted_);
  }
  // Runs without the lock, so the work may itself post; that goes into the next batch.
  for (Posted& posted : batch) {
    posted.fn();
  }
}

void SimEventLoop::runDuePauses() {
  const double now = simLoopSteadySeconds();
  while (!pauses_.empty() && pauses_.begin()->first.first <= now) {
    // Taken out of the map before it runs, so fn may add pauses freely.
    auto node = pauses_.extract(pauses_.begin());
    node.mapped().fn();
  }
}

void SimEventLoop::run() {
  epoll_event events[kSimLoopEventsPerWait];
  for (;;) {
    const int count = ::epoll_wait(epoll_, events, kSimLoopEventsPerWait, msUntilNextPause());
    // An interrupted wait leaves count at -1: the dispatch loop is skipped, due pauses still run,
    // and the wait starts again.
    if (count < 0 && errno != EINTR) {
      std::perror("qzr-sim: epoll_wait");
      return;
    }
    for (int i = 0; i < count; ++i) {
      const std::uint64_t serial = events[i].data.u64;
      if (serial == kSimLoopWakeSerial) {
        {
          std::lock_guard lock(mutex_);
          if (stopping_) {
            return;
          }
        }
        runPosted();
        continue;
      }
      auto watch = watches_.find(serial);
      if (watch == watches_.end()) {
        continue;  // unwatched by an earlier handler of this batch
      }
      const sys::Activity::Hold hold;
      Ready& ready = *watch->second.ready;
      ready(events[i].events);
    }
    retired_.clear();
    runDuePauses();
  }
}

}  // namespace sim
