#include "comm/wire_time.h"

#include <cmath>

#include "platform/sys/clock.h"

namespace qzrwire {

double secondsOfUtcDay(double secondsSince1970) {
  // 2001-01-01 (the reference date) and 1970-01-01 both start a UTC day, so the day's
  // seconds are the same counted from either.
  const double r = std::fmod(secondsSince1970, 86400.0);
  return r < 0 ? r + 86400.0 : r;
}

double secondsSinceMidnightUtc() {
  return secondsOfUtcDay(sys::Clock::now());
}

}  // namespace qzrwire
