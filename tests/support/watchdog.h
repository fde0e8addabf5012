// A bound on a wait that, when a fault breaks it, would otherwise never end (a read that
// spins on a closed stream, a write to a reader that is gone): past the bound the test
// program says which test waited for what, and ends with a failure at once, instead of
// holding the run until CTest's time limit.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qzrtest {

class Watchdog {
public:
  Watchdog(double seconds, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread thread_;
};

}  // namespace qzrtest
