// Waiting for work on other threads while pumping the main loop, for tests that talk to a
// link, qzr-sim or a background queue.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "platform/sys/main_loop.h"

namespace linktest {

// Pumps the main loop (without moving a virtual clock) until done(), re-checking whenever
// work is posted or work on another thread ends; false after `seconds` of real time.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
  return sys::MainLoop::shared().pumpUntil(done, seconds);
}

// Pumps (without moving a virtual clock) until nothing is in flight: every queue, socket
// and simulator event that was on its way has happened, so whatever would wrongly happen
// now, has.
inline void settle() {
  EXPECT_TRUE(sys::MainLoop::shared().pumpUntilQuiet()) << "work still in flight after 10 s";
}

}  // namespace linktest
