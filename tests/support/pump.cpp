#include "pump.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/core_time.h"

namespace qzrtest {

namespace {

using Steady = std::chrono::steady_clock;

// How often a wait looks at the process's own time and at whether it is quiet.
constexpr double kLookEvery = 0.25;

// The processes this one started that still run, and every process of a process group one of
// them leads (a web engine's network and page processes).
std::vector<pid_t> descendants() {
  const pid_t self = ::getpid();
  const std::vector<sys::LiveProcess> all = sys::liveProcesses();
  std::vector<pid_t> children, found;
  for (const auto& p : all)
    if (p.parent == self) children.push_back(p.pid);
  for (const auto& p : all)
    if (p.parent == self || std::find(children.begin(), children.end(), p.group) != children.end())
      found.push_back(p.pid);
  return found;
}

// Whether a process this one started still runs: its work (a web engine's pages, a spawned
// program's answer) is counted nowhere in this process, so quiet here proves nothing then.
bool childRuns() {
  const pid_t self = ::getpid();
  for (const auto& p : sys::liveProcesses())
    if (p.parent == self) return true;
  return false;
}

// The process's own time since a wait began: a load-free stopwatch over every thread it has,
// those made during the wait too, and the main threads of the processes it started and of
// their process groups (a web engine and WebKit's processes bring the pages a test awaits: a
// page is late, not lost, while they wait for a core).
class OwnTime {
public:
  // `before`: real seconds the wait took before the stopwatch started.
  explicit OwnTime(double before = 0) : before_(before) { watch_.start(threads()); }
  double seconds() {
    for (const auto& thread : threads()) watch_.add(thread);
    return before_ + std::chrono::duration<double>(watch_.elapsed()).count();
  }
  double realSeconds() const {
    return before_ + std::chrono::duration<double>(Steady::now() - watch_.startedAt()).count();
  }

private:
  static std::vector<sys::LoadFreeStopwatch::Thread> threads() {
    std::vector<sys::LoadFreeStopwatch::Thread> all;
    for (pid_t tid : sys::threadsOf(::getpid())) all.push_back({::getpid(), tid});
    for (pid_t pid : descendants()) all.push_back({pid, 0});
    return all;
  }
  double before_;
  sys::LoadFreeStopwatch watch_;
};

// Whether the process is quiet: nothing posted to the main loop, nothing in flight.
bool quietNow() { return sys::MainLoop::shared().pendingCount() == 0 && sys::Activity::isQuiet(); }

}  // namespace

bool pumpUntil(const std::function<bool()>& done, double seconds) {
  auto& loop = sys::MainLoop::shared();
  // Most waits are met within a look; the process's threads are read only for a longer one.
  if (loop.pumpUntil(done, std::min(kLookEvery, seconds))) return true;
  if (seconds <= kLookEvery) return false;
  OwnTime own(kLookEvery);
  const bool virtualClock = sys::Clock::isVirtual();
  bool wasQuiet = false;
  uint64_t endsThen = 0;
  Steady::time_point quietSince{};
  for (;;) {
    if (virtualClock) {
      // Quiet at two looks with no work ended between them: quiet all that while.
      const uint64_t ends = sys::Activity::ends();
      const bool quiet = quietNow();
      if (!quiet || !wasQuiet || ends != endsThen) quietSince = Steady::now();
      wasQuiet = quiet;
      endsThen = ends;
      if (quiet && Steady::now() - quietSince >= std::chrono::duration<double>(kQuietPatience) && !childRuns())
        return done();
    }
    const double left = seconds - own.seconds();
    if (left <= 0 || own.realSeconds() >= kMostStretch * seconds) return done();
    if (loop.pumpUntil(done, std::min(kLookEvery, left))) return true;
  }
}

void settle() {
  auto& loop = sys::MainLoop::shared();
  if (loop.pumpUntilQuiet(kLookEvery)) return;
  OwnTime own(kLookEvery);
  for (;;) {
    if (loop.pumpUntilQuiet(kLookEvery)) return;
    if (own.seconds() >= kPatience || own.realSeconds() >= kMostStretch * kPatience) break;
  }
  ADD_FAILURE() << "work still in flight after " << own.realSeconds() << " s (" << own.seconds()
                << " s of the process's own time): " << sys::Activity::describe() << ", "
                << loop.pendingCount() << " posted to the main loop";
}

}  // namespace qzrtest
