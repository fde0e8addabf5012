// A guard for a walk that might never end: after a span of real time it makes the main loop's
// waits return (the walk then fails its step), and says whether it had to. The span is far
// beyond what the walk's own limits allow on a loaded machine.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sys/main_loop.h"

namespace apptest {

class WalkGuard {
public:
  explicit WalkGuard(std::chrono::seconds span)
      : thread_([this, span] {
          const auto end = std::chrono::steady_clock::now() + span;
          while (!ended_.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          if (ended_.load()) return;
          fired_.store(true);
          sys::MainLoop::shared().setWaitsInterrupted(true);
        }) {}
  ~WalkGuard() { end(); }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;

  // Stops the guard (the walk is over) and answers whether it had to end the walk's waits.
  bool end() {
    ended_.store(true);
    if (thread_.joinable()) thread_.join();
    sys::MainLoop::shared().setWaitsInterrupted(false);
    return fired_.load();
  }

private:
  std::atomic<bool> ended_{false};
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

}  // namespace apptest
