// qzrtest::BusyCore: a process made to share one core with other work that spins on it, as on a
// busy machine: the core is the one the calling thread runs on, every thread of the process is
// moved to it (threads it makes later stay there), and processes of their own spin there until
// the object goes or the thread that made it ends (a test program that crashes or is killed
// leaves no spinner behind): other work, as the machine's, no thread of the test's or of the
// process watched. Other processes may be moved to the same core.
#pragma once
#include <sched.h>
#include <sys/types.h>

#include <vector>

namespace qzrtest {

class BusyCore {
public:
  BusyCore(pid_t process, int spinners);
  // Only the spinning processes: others are moved to the core with add().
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
  std::vector<pid_t> spinners_;
};

}  // namespace qzrtest
