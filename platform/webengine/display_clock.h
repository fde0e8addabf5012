// The engine's display clock: the pace of its pages' rendering. WebKit draws a page (runs its
// animations and requestAnimationFrame callbacks, paints what changed) at each tick of a
// display clock, a thread of WebKit's named "VBlankMonitor" that waits for the display's
// vertical blank, or (without one: the engine's own Xvfb, or when asked with
// WEBKIT_FORCE_VBLANK_TIMER) sleeps a sixtieth of a second between ticks. The pages' pictures
// reach the client at a bounded rate well below that, so the engine always takes the sleeping
// clock and paces its sleeps: this program defines the C library's `nanosleep`, which WebKit
// calls, and on that thread a sleep lasts until the next tick of a clock of
// kDisplayTicksPerSecond; every other thread sleeps as asked.
#pragma once

#include <time.h>

namespace webengine {

// Ticks of the pages' display clock per second: the pictures of a page that moves (an
// animation, a spinner) come this often while it is on screen. Each tick costs WebKit the
// same whatever the page draws, so the clock ticks no more often than the ten pictures a
// second a moving page is shown at; its ticks keep to their grid (nextDisplayTick), so a
// thread woken late now and then loses none of the ten.
inline constexpr int kDisplayTicksPerSecond = 10;

// When the display clock's next tick is due, in nanoseconds of the monotonic clock, after the
// tick due at `last` (0: none yet), the time now being `now`: one `period` after the last, so
// a tick the thread was woken late for does not move the ones after it; or, when that is
// already past (the thread ran a whole period late, or the clock was stopped while no page
// moved), one period from now, so a late clock makes up no ticks in a burst.
constexpr long long nextDisplayTick(long long last, long long now, long long period) {
  if (last <= 0 || last + period <= now) return now + period;
  return last + period;
}

// The name WebKit gives its display clock's thread.
inline constexpr const char* kDisplayClockThread = "VBlankMonitor";

// Makes WebKit keep its display clock a sleeping one (never one of the display's vertical
// blanks, which would tick at the display's rate). Called before WebKit starts.
void useEngineDisplayClock();

}  // namespace webengine
