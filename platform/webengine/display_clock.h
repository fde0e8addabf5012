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
// animation, a spinner) come this often while it is on screen; a little over ten, so that ten
// a second reach the view though a tick comes late now and then.
inline constexpr int kDisplayTicksPerSecond = 11;

// The name WebKit gives its display clock's thread.
inline constexpr const char* kDisplayClockThread = "VBlankMonitor";

// Makes WebKit keep its display clock a sleeping one (never one of the display's vertical
// blanks, which would tick at the display's rate). Called before WebKit starts.
void useEngineDisplayClock();

}  // namespace webengine
