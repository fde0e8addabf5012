#include "platform/sys/activity.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/sys/main_loop.h"

namespace sys {

namespace {

// A waiter that re-checks at least this often, for conditions changed by threads the
// counters do not track.
constexpr double kActivitySlice = 0.01;

struct ActivityState {
  std::atomic<int64_t> inFlight{0};
  std::atomic<uint64_t> ends{0};
  std::atomic<int> mainLoopWaiters{0};
  std::atomic<int> threadWaiters{0};
  std::mutex mutex;  // guards probes; waiters on other threads sleep on cv with it
  std::condition_variable cv;
  std::vector<Activity::Probe> probes;
};

ActivityState& activityState() {
  static auto* state = new ActivityState;
  return *state;
}

using SteadyTime = std::chrono::steady_clock::time_point;

SteadyTime activityAfter(SteadyTime from, double seconds) {
  return from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void Activity::begin() { activityState().inFlight.fetch_add(1); }

void Activity::end() {
  ActivityState& state = activityState();
  state.inFlight.fetch_sub(1);
  state.ends.fetch_add(1);
  if (state.mainLoopWaiters.load() > 0) MainLoop::shared().wake();
  if (state.threadWaiters.load() > 0) {
    // Taking the lock orders this notification after a waiter's check of the state.
    { std::lock_guard lock(state.mutex); }
    state.cv.notify_all();
  }
}

void Activity::addProbe(Probe probe) {
  ActivityState& state = activityState();
  std::lock_guard lock(state.mutex);
  state.probes.push_back(std::move(probe));
}

uint64_t Activity::ends() { return activityState().ends.load(); }

std::string Activity::describe() {
  ActivityState& state = activityState();
  double busiest = 0;
  {
    std::lock_guard lock(state.mutex);
    for (const Probe& probe : state.probes) busiest = std::max(busiest, probe());
  }
  return std::to_string(state.inFlight.load()) + " counted in flight, " +
         (busiest > 0 ? "a probe busy (a socket ready or just written)" : "every probe quiet");
}

bool Activity::isQuiet(double* recheck) {
  ActivityState& state = activityState();
  // Counted work hands over to a probe's state (bytes written to a socket) before it ends,
  // and a probe's state to counted work (a read handler) before it clears: so a check that
  // sees no work, then quiet probes, then still no work and no end meanwhile, saw a moment
  // with nothing in flight.
  const uint64_t before = state.ends.load();
  double wait = 0;
  if (state.inFlight.load() == 0) {
    std::lock_guard lock(state.mutex);
    for (const Probe& probe : state.probes) wait = std::max(wait, probe());
  } else {
    wait = kActivitySlice;
  }
  if (wait == 0 && (state.inFlight.load() != 0 || state.ends.load() != before)) wait = kActivitySlice;
  if (recheck) *recheck = wait;
  return wait == 0;
}

void Activity::addMainLoopWaiter() { activityState().mainLoopWaiters.fetch_add(1); }

void Activity::removeMainLoopWaiter() { activityState().mainLoopWaiters.fetch_sub(1); }

bool Activity::waitUntil(const std::function<bool()>& done, double seconds) {
  ActivityState& state = activityState();
  const SteadyTime deadline = activityAfter(std::chrono::steady_clock::now(), seconds);
  state.threadWaiters.fetch_add(1);
  bool result = false;
  for (;;) {
    const uint64_t seen = state.ends.load();
    if (done()) {
      result = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::unique_lock lock(state.mutex);
    state.cv.wait_until(lock, std::min(deadline, activityAfter(now, kActivitySlice)),
                        [&] { return state.ends.load() != seen; });
  }
  state.threadWaiters.fetch_sub(1);
  return result;
}

bool Activity::waitUntilQuiet(double seconds) {
  ActivityState& state = activityState();
  const SteadyTime deadline = activityAfter(std::chrono::steady_clock::now(), seconds);
  state.threadWaiters.fetch_add(1);
  bool quiet = false;
  for (;;) {
    const uint64_t seen = state.ends.load();
    double recheck = 0;
    if (isQuiet(&recheck)) {
      quiet = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::unique_lock lock(state.mutex);
    state.cv.wait_until(lock, std::min(deadline, activityAfter(now, recheck)),
                        [&] { return state.ends.load() != seen; });
  }
  state.threadWaiters.fetch_sub(1);
  return quiet;
}

}  // namespace sys
