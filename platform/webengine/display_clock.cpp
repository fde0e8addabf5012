#include "platform/webengine/display_clock.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>

namespace webengine {

namespace {

constexpr long kNanosPerSecond = 1000000000L;

long long nanosOf(timespec t) { return static_cast<long long>(t.tv_sec) * kNanosPerSecond + t.tv_nsec; }

timespec timespecOf(long long nanos) {
  return {static_cast<time_t>(nanos / kNanosPerSecond), static_cast<long>(nanos % kNanosPerSecond)};
}

// Whether the calling thread is WebKit's display clock (its name is set when it starts).
bool onDisplayClockThread() {
  thread_local int known = -1;
  if (known < 0) {
    char name[17] = {};
    known = ::prctl(PR_GET_NAME, name) == 0 && ::strcmp(name, kDisplayClockThread) == 0 ? 1 : 0;
  }
  return known == 1;
}

// The end of the next tick after `now` for a clock ticking every `periodNanos` whose last tick
// was due at `last` (zero: none yet): one period on, or, when that is already past (the thread
// ran late), one period from now, so a late clock does not tick in a burst.
timespec nextDisplayTick(timespec last, timespec now, long periodNanos) {
  const long long next = nanosOf(last) + periodNanos;
  const long long current = nanosOf(now);
  if (nanosOf(last) == 0 || next <= current) return timespecOf(current + periodNanos);
  return timespecOf(next);
}

// nanosleep's answer for clock_nanosleep's: 0, or -1 with errno.
int sleepResult(int error) {
  if (error == 0) return 0;
  errno = error;
  return -1;
}

}  // namespace

void useEngineDisplayClock() { ::setenv("WEBKIT_FORCE_VBLANK_TIMER", "1", 1); }

}  // namespace webengine

// The C library's nanosleep, as WebKit's display clock calls it: on that thread the sleep
// lasts until the clock's next tick (and at least as long as asked); elsewhere as asked.
extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  using namespace webengine;
  if (!request || !onDisplayClockThread()) return sleepResult(::clock_nanosleep(CLOCK_REALTIME, 0, request, remaining));
  thread_local timespec tick{};
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  tick = nextDisplayTick(tick, now, kNanosPerSecond / kDisplayTicksPerSecond);
  const long long asked = nanosOf(now) + nanosOf(*request), due = nanosOf(tick);
  const timespec end = timespecOf(asked > due ? asked : due);
  int error;
  // An interrupted sleep goes on: the clock's thread wants its tick, not the signal.
  while ((error = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr)) == EINTR) {
  }
  if (remaining) *remaining = {};
  return sleepResult(error);
}
