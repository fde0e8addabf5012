// sys::Clock: the time every timer, time-out, delay and animation reads, as seconds since
// 1970. Real by default; tests switch to a virtual clock that moves only when advanced.
// Advancing it fires the due timers and delayed work in time order (ties in the order they
// were scheduled), each on its own queue: the clock steps to each deadline, hands the work
// to its queue and waits for it to finish before the next one, so a 60-second heartbeat runs
// in microseconds and deterministically. Work due on the main loop runs inline when
// advancing on the main thread (and the main loop's ready work runs after each step); from
// another thread it is posted to the main loop.
#pragma once

namespace sys {

class Clock {
public:
  // 2020-01-01 00:00:00 UTC, a convenient virtual start.
  static constexpr double kDefaultVirtualStart = 1577836800.0;

  static double now();
  // Switches to the virtual clock at `start`. Pending timers keep their remaining delays.
  static void useVirtual(double start = kDefaultVirtualStart);
  // Back to the real clock; pending timers keep their remaining delays.
  static void useReal();
  static bool isVirtual();
  // Virtual clock only (no effect on the real clock): moves time forward by `seconds`
  // (or to `time`), firing what falls due on the way.
  static void advance(double seconds);
  static void advanceTo(double time);
};

}  // namespace sys
