// How a thread has spent its time on the machine's cores: running on one, and ready to run
// while other work ran (the kernel's run-queue delay, /proc/PID/task/TID/schedstat). A
// deadline that judges whether a process still works, rather than how busy the machine is,
// leaves the waiting out: a process that loops, sleeps or is stopped for ever still misses
// it, one a loaded machine only slows does not.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace sys {

struct CoreTimes {
  std::chrono::nanoseconds running{};
  std::chrono::nanoseconds waiting{};  // ready to run, another thread on the core
};

// The times of thread `tid` of process `pid` (its main thread when `tid` is 0) since the
// thread began; nothing where there is no such thread or the kernel keeps no scheduler
// statistics.
std::optional<CoreTimes> coreTimesOf(pid_t pid, pid_t tid = 0);

// The time the calling thread has run on a core since it began (its own CPU time): what
// a thread's work costs, however loaded the machine is.
std::chrono::nanoseconds threadRunningTime();

// The time process `pid` has run on the machine's cores since it began, all its threads
// together (those that ended too; to the kernel's tick); nothing where there is no such
// process.
std::optional<std::chrono::nanoseconds> processRunningTime(pid_t pid);

// The ids of the threads of process `pid` now (empty when there is no such process).
std::vector<pid_t> threadsOf(pid_t pid);

// A process that runs now (an ended one not yet reaped left out), with its parent and its
// process group.
struct LiveProcess {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
};
std::vector<LiveProcess> liveProcesses();
// The processes of process group `group` that run now, the group's leader among them.
std::vector<pid_t> processesOfGroup(pid_t group);

// A stopwatch that stands still while the threads it watches wait for a core: the real time
// since its start less their run-queue delay meanwhile (never less than nothing). A thread
// that ends keeps the wait it had at the last look that found it (a helper process that
// ended does not give back the time it was held off), and from then on waits for nothing;
// one the kernel never knew waits for nothing, so with no other the stopwatch runs as a
// plain one.
//
// The kernel adds a wait to a thread's figure only when the thread next gets a core, so a
// wait still going on is not in it: a thread ready to run at two looks that did not run
// between them (its times the same at both) waited all that while, and the stopwatch leaves
// that out until the kernel's figure holds it. Each elapsed() is such a look.
//
// Processes named as the watched threads' own (their process, say) take back from that delay
// what their other threads ran meanwhile: a core one of those took may be the one a watched
// thread waited for, and the kernel does not say which it was, so a wait is left out only in
// so far as it is more than they ran. Waiting on the machine's other work stops the watch;
// waiting on one's own does not.
class LoadFreeStopwatch {
 public:
  using Clock = std::chrono::steady_clock;
  struct Thread {
    pid_t pid = 0;
    pid_t tid = 0;  // 0: the process's main thread
  };

  // Starts now, watching `threads`, with the processes `own` as theirs.
  void start(std::vector<Thread> threads);
  void start(std::vector<Thread> threads, Clock::time_point now);
  void start(std::vector<Thread> threads, std::vector<pid_t> own, Clock::time_point now);
  // Watches one more thread from now on (one already watched is left as it is): a process
  // that starts while the stopwatch runs.
  void add(Thread thread);
  // The time counted since the start (nothing before a start).
  std::chrono::nanoseconds elapsed() const { return elapsed(Clock::now()); }
  std::chrono::nanoseconds elapsed(Clock::time_point now) const;
  Clock::time_point startedAt() const { return started_; }

 private:
  struct Watched {
    Thread thread;
    CoreTimes atStart;
    // At the last look: its times, whether it was ready to run, and when that was.
    CoreTimes lastTimes;
    bool lastReady = false;
    Clock::time_point lastLook{};
    // How long it has been waiting for a core since its times last moved, as far as the
    // looks tell; the kernel's figure holds it once the thread has run.
    std::chrono::nanoseconds waitingOn{};
    // What the last look that found it counted: its wait, and what it ran, since the start.
    std::chrono::nanoseconds waited{};
    std::chrono::nanoseconds ran{};
  };
  static std::optional<Watched> watch(Thread thread, Clock::time_point now);
  bool running_ = false;
  Clock::time_point started_{};
  mutable std::vector<Watched> watched_;  // updated at each look
  std::vector<std::pair<pid_t, std::chrono::nanoseconds>> own_;  // each own process's running at the start
};

}  // namespace sys
