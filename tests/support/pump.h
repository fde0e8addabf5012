// Waiting for other threads from a test while the main loop is pumped: for a condition, or
// until nothing is in flight. Neither moves a virtual clock, and each ends within its own
// bound, so a test waiting for what never comes fails with what it awaited instead of being
// ended by CTest's time limit.
#pragma once
#include <functional>

#include <gtest/gtest.h>

#include "platform/sys/activity.h"
#include "platform/sys/main_loop.h"

namespace qzrtest {

// Seconds of the process's own time (sys::LoadFreeStopwatch over its threads: real time less
// the time they waited for a core the machine's other work took) a wait for what must happen
// may take before the test fails. Generous: the other side (a link's queue, the simulator's
// threads) may have much to do, and a wait that is met returns at once, so only a failing test
// waits this long; a loaded machine stretches it as it stretches the work.
inline constexpr double kPatience = 60;
// On the virtual clock, real seconds the process may stay quiet (nothing in flight, nothing
// posted to the main loop, no child process that could answer) before a wait gives up: a
// pump never moves the virtual clock, so then nothing can bring what is awaited.
inline constexpr double kQuietPatience = 5;
// However loaded the machine, a wait ends after this many times its own time in real time.
inline constexpr double kMostStretch = 4;

// Pumps the main loop until done(), re-checking whenever work is posted or work on another
// thread ends; false once `seconds` of the process's own time have passed, or (on the virtual
// clock) once the process has stayed quiet for kQuietPatience real seconds.
bool pumpUntil(const std::function<bool()>& done, double seconds = kPatience);

// Pumps until nothing is in flight: every queue, socket and simulator event that was on its
// way has happened, so whatever would wrongly happen now, has. Fails the test, naming what is
// still in flight, when work is still going after kPatience seconds of the process's own time.
void settle();

}  // namespace qzrtest
