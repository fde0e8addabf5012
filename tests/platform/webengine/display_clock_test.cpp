// The pace of the pages' display clock: ten ticks a second on the whole, however the thread
// that waits for them is woken late now and then, and no burst after it was held up.
#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/webengine/display_clock.h"

namespace {

constexpr long long kMs = 1000000;
constexpr long long kPeriod = 1000 * kMs / webengine::kDisplayTicksPerSecond;
constexpr long long kAsked = 16667 * kMs / 1000;  // WebKit's own sleep: a sixtieth of a second
constexpr long long kStart = 5000 * kMs;          // the monotonic clock's time when the clock starts

// The times the clock's thread ticks over `seconds`: it asks to sleep kAsked, sleeps until the
// next tick (and at least as asked), wakes `late(tick number)` after that and works 0.3 ms
// before it sleeps again, as the engine's nanosleep paces WebKit's thread.
std::vector<long long> ticks(double seconds, const std::function<long long(int)>& late) {
  std::vector<long long> at;
  long long now = kStart, due = 0;
  while (now < kStart + static_cast<long long>(seconds * 1000) * kMs) {
    due = webengine::nextDisplayTick(due, now, kPeriod);
    const long long woke = std::max(now + kAsked, due) + late(static_cast<int>(at.size()));
    at.push_back(woke);
    now = woke + kMs * 3 / 10;
  }
  return at;
}

long ticksBetween(const std::vector<long long>& at, long long from, long long to) {
  return std::count_if(at.begin(), at.end(), [&](long long t) { return t >= from && t < to; });
}

TEST(DisplayClockTest, TicksTenTimesASecondThoughWokenLateNowAndThen) {
  struct Case {
    const char* name;
    std::function<long long(int)> late;
  };
  const Case cases[] = {
      {"woken on time", [](int) { return 0LL; }},
      {"every tick woken 5 ms late", [](int) { return 5 * kMs; }},
      {"every third tick woken 40 ms late", [](int n) { return n % 3 == 2 ? 40 * kMs : 0LL; }},
      {"a tick now and then woken 90 ms late", [](int n) { return n % 10 == 7 ? 90 * kMs : 0LL; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto at = ticks(12, c.late);
    // Ten seconds once the clock runs: ten ticks in each, one more or less at the ends.
    const long count = ticksBetween(at, kStart + 1000 * kMs, kStart + 11000 * kMs);
    EXPECT_GE(count, 10 * webengine::kDisplayTicksPerSecond - 1);
    EXPECT_LE(count, 10 * webengine::kDisplayTicksPerSecond + 1);
    // Never sooner after the one before than the thread asked to sleep.
    for (std::size_t i = 1; i < at.size(); ++i) ASSERT_GE(at[i] - at[i - 1], kAsked) << "tick " << i;
  }
}

// A clock held up for a second (its thread off the cores) takes up its pace again from then:
// no burst of the ticks it missed.
TEST(DisplayClockTest, AClockHeldUpLongStartsAgainWithoutABurst) {
  const auto at = ticks(6, [](int n) { return n == 20 ? 1000 * kMs : 0LL; });
  const long long resumed = at[20];
  EXPECT_LE(ticksBetween(at, resumed, resumed + 1000 * kMs), webengine::kDisplayTicksPerSecond);
  EXPECT_GE(ticksBetween(at, resumed, resumed + 1000 * kMs), webengine::kDisplayTicksPerSecond - 1);
  EXPECT_GE(at[21] - resumed, kAsked);
}

}  // namespace
