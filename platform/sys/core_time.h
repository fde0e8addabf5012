// How a thread has spent its time on the machine's cores: running on one, and ready to run
// while other work ran (the kernel's run-queue delay, /proc/PID/task/TID/schedstat). A
// deadline that judges whether a process still works, rather than how busy the machine is,
// leaves the waiting out: a process that loops, sleeps or is stopped for ever still misses
// it, one a loaded machine only slows does not.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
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

// A stopwatch that stands still while the machine's other work holds the watched work off
// its cores: the real time since its start less that hold-off (never less than nothing). It
// watches threads, whose waits for a core count, and knows an own set: the watched threads
// and every thread of the processes named as theirs (a process's other threads, its helper
// processes). A wait is the own set's doing as far as the own set ran on that core meanwhile,
// and the machine's other work's only for the rest:
//
// - At each look (each elapsed()) it takes, for every thread of the own set, the time it ran
//   and waited for a core since the last look (the kernel's figures) and the core it is on
//   (/proc/PID/task/TID/stat, "processor"). A watched thread's wait on a core, less what the
//   own set's other threads ran on that core since the last look, is the time other work
//   held it off. A thread that moved since the last look counts on both its cores.
// - The stopwatch leaves out, for each span between looks, the longest hold-off of any
//   watched thread. Work held off at one of its threads is late as a whole (it may be waiting
//   on that thread); threads held off on one core are held off by the same other work at the
//   same time, so their hold-offs are not added up.
//
// So own threads that take turns on one core run the stopwatch as if each had a core of its
// own (a start that spins in two of its processes reaches its deadline), and a thread that
// waits behind other work stops it (a start held off its cores is late, not hung). On a core
// it shares with other work, own work that spins moves the stopwatch at the share of the core
// it gets.
//
// The kernel adds a wait to a thread's figure only when the thread next gets a core, so a wait
// still going on is not in it: a thread ready to run at two looks that did not run between
// them (its times the same at both) waited all that while, and the stopwatch counts that as
// its wait until the kernel's figure holds it. A thread that ends keeps what was left out for
// it, and from then on waits for nothing; one the kernel never knew waits for nothing, so with
// no other the stopwatch runs as a plain one. Looks closer together than the scheduler's tick
// tell nothing of a wait: such a look counts the time since the last one in full, and the next
// look that tells sets it right.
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
  // Names one more process as the watched threads' own from now on, its threads as they come.
  void addOwn(pid_t process);
  // The time counted since the start (nothing before a start).
  std::chrono::nanoseconds elapsed() const { return elapsed(Clock::now()); }
  std::chrono::nanoseconds elapsed(Clock::time_point now) const;
  Clock::time_point startedAt() const { return started_; }

 private:
  // A thread of the own set, as the looks found it.
  struct Tracked {
    pid_t pid = 0;
    pid_t tid = 0;  // the thread's own id (the main thread's is the process's)
    bool watched = false;
    bool gone = false;
    CoreTimes atStart;
    // At the last look: its times, whether it was ready to run, its core, and when that was.
    CoreTimes lastTimes;
    bool lastReady = false;
    int lastCore = -1;
    Clock::time_point lastLook{};
    // How long it has been waiting for a core since its times last moved, as far as the looks
    // tell; the kernel's figure holds it once the thread has run.
    std::chrono::nanoseconds waitingOn{};
    // Of its wait since its first look, what the looks so far have taken.
    std::chrono::nanoseconds waitTaken{};
  };
  Tracked* find(pid_t pid, pid_t tid) const;
  void track(pid_t pid, pid_t tid, bool watched, Clock::time_point now) const;
  bool running_ = false;
  Clock::time_point started_{};
  std::vector<pid_t> own_;
  // Updated at each look.
  mutable std::vector<Tracked> tracked_;
  mutable Clock::time_point lastLook_{};
  mutable std::chrono::nanoseconds heldOff_{};
  mutable std::chrono::nanoseconds counted_{};  // at the last look that told
};

}  // namespace sys
