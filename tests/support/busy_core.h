// qzrtest::BusyCore: a process made to share one core with threads that spin on it, as on a
// busy machine: the core is the one the calling thread runs on, every thread of the process
// is moved to it (threads it makes later stay there), and the spinning threads run until the
// object goes. Other processes may be moved to the same core.
#pragma once
#include <sched.h>
#include <sys/types.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qzrtest {

class BusyCore {
public:
  BusyCore(pid_t process, int spinners);
  // Only the spinning threads: processes are moved to the core with add().
  explicit BusyCore(int spinners) : BusyCore(0, spinners) {}
  ~BusyCore();
  // Moves every thread of `process` to the core too.
  void add(pid_t process);
  // The core's number.
  int core() const;
  BusyCore(const BusyCore&) = delete;
  BusyCore& operator=(const BusyCore&) = delete;

private:
  cpu_set_t core_{};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace qzrtest
