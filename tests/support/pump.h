// Waiting for other threads from a test while the main loop is pumped: for a condition, or
// until nothing is in flight. Neither moves a virtual clock.
#pragma once
#include <functional>

#include <gtest/gtest.h>

#include "platform/sys/activity.h"
#include "platform/sys/main_loop.h"

namespace qzrtest {

// Real seconds a wait for what must happen may take before the test fails. Generous: on a
// loaded machine the other side (a link's queue, the simulator's threads) runs late, and a
// wait that is met returns at once, so only a failing test waits this long.
inline constexpr double kPatience = 60;

// Pumps the main loop until done(), re-checking whenever work is posted or work on another
// thread ends; false after `seconds` of real time.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = kPatience) {
  return sys::MainLoop::shared().pumpUntil(done, seconds);
}

// Pumps until nothing is in flight: every queue, socket and simulator event that was on its
// way has happened, so whatever would wrongly happen now, has.
inline void settle() {
  EXPECT_TRUE(sys::MainLoop::shared().pumpUntilQuiet(kPatience))
      << "work still in flight after " << kPatience << " s: " << sys::Activity::describe() << ", "
      << sys::MainLoop::shared().pendingCount() << " posted to the main loop";
}

}  // namespace qzrtest
