// The sliding windows of the indicator calculations against a loop over each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "charts/tech_math.h"
#include "charts/tech_window.h"

namespace {

TEST(TechWindow, SlidingHighsAndLowsMatchALoopOverEachWindow) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 60)(rng);
    // Windows shorter than, equal to and longer than the values; blocks that end early.
    const std::size_t window = std::uniform_int_distribution<std::size_t>(1, 25)(rng);
    // Few distinct values: ties, and runs that rise or fall through a whole window.
    std::vector<int64_t> highs, lows;
    int64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      v += std::uniform_int_distribution<int64_t>(-3, 3)(rng);
      const int64_t value = round % 3 == 0 ? static_cast<int64_t>(i) : round % 3 == 1 ? -static_cast<int64_t>(i) : v;
      highs.push_back(value);
      lows.push_back(value - std::uniform_int_distribution<int64_t>(-2, 4)(rng));
    }
    std::vector<int64_t> storage(4 * count);
    const tech::SlidingHighLow range(storage.data(), count, window, [&](std::size_t i) { return highs[i]; },
                                     [&](std::size_t i) { return lows[i]; });
    for (std::size_t i = window - 1; i < count; ++i) {
      const std::size_t from = i + 1 - window;
      EXPECT_EQ(range.highest(i), *std::max_element(highs.begin() + from, highs.begin() + i + 1)) << round << " " << i;
      EXPECT_EQ(range.lowest(i), *std::min_element(lows.begin() + from, lows.begin() + i + 1)) << round << " " << i;
    }
  }
}

TEST(TechWindow, ExactSumsStopAtTheFloatingPointLimit) {
  tech::ExactWindowSum sum;
  sum.add(int64_t{1} << 52);
  sum.add(-(int64_t{1} << 52));
  EXPECT_TRUE(sum.exactWithin(tech::kExactInDouble));  // |2^52| + |-2^52| = 2^53
  EXPECT_EQ(sum.sum(), 0);
  sum.add(1);
  EXPECT_FALSE(sum.exactWithin(tech::kExactInDouble));
  sum.remove(1);
  sum.remove(int64_t{1} << 52);
  EXPECT_TRUE(sum.exactWithin(tech::kExactInFloat << 29));
  EXPECT_FALSE(sum.exactWithin(tech::kExactInFloat));

  tech::ExactWindowSum extreme;
  extreme.add(std::numeric_limits<int64_t>::min());
  extreme.add(std::numeric_limits<int64_t>::min());
  EXPECT_FALSE(extreme.exactWithin(tech::kExactInDouble));
  extreme.remove(std::numeric_limits<int64_t>::min());
  extreme.remove(std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(extreme.exactWithin(0));
}

// Lines with missing values and with entries whose double sum is inexact (near 2^62):
// the running means are the loop's means bit for bit.
TEST(TechWindow, SlidingLineMeansMatchTheLoop) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 40)(rng);
    const int64_t n = std::uniform_int_distribution<int64_t>(1, 8)(rng);
    std::vector<int64_t> line;
    for (std::size_t i = 0; i < count; ++i) {
      switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0: line.push_back(tech::kNoValue); break;
        case 1: line.push_back(std::uniform_int_distribution<int64_t>(-(int64_t{1} << 62), int64_t{1} << 62)(rng)); break;
        case 2: line.push_back((int64_t{1} << 53) + std::uniform_int_distribution<int64_t>(-9, 9)(rng)); break;
        default: line.push_back(std::uniform_int_distribution<int64_t>(-100000, 100000)(rng)); break;
      }
    }
    tech::SlidingLineMean window(line, n);
    for (std::size_t i = 0; i < count; ++i) {
      window.enter(i);
      EXPECT_EQ(window.mean(i), tech::meanOfLine(line, i, n)) << round << " " << i;
    }
  }
}

}  // namespace

namespace {

// The multiplying divider against integer division and against the double division it
// stands for, around multiples of the divisor (where the estimate is off by one) and at
// the ends of the range (2^53).
TEST(TechWindow, WholeDividerGivesTheTruncatedQuotient) {
  std::mt19937_64 rng(9);
  const int64_t limit = int64_t{1} << 53;
  for (int64_t d : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{7}, int64_t{20}, int64_t{200}, int64_t{4194304},
                    int64_t{2147483647}}) {
    const tech::WholeDivider divide(d);
    std::vector<int64_t> xs = {0, 1, -1, d, -d, d - 1, -(d - 1), d + 1, -(d + 1), limit, -limit, limit - 1, -(limit - 1)};
    for (int k = 0; k < 2000; ++k) {
      const int64_t q = std::uniform_int_distribution<int64_t>(-(limit / d), limit / d)(rng);
      const int64_t x = q * d + std::uniform_int_distribution<int64_t>(-1, 1)(rng);
      if (x >= -limit && x <= limit) xs.push_back(x);
      xs.push_back(std::uniform_int_distribution<int64_t>(-limit, limit)(rng));
    }
    for (int64_t x : xs) {
      ASSERT_EQ(divide(x), x / d) << x << " / " << d;
      ASSERT_EQ(divide(x), tech::trunc64(static_cast<double>(x) / static_cast<double>(d))) << x << " / " << d;
    }
  }
}

// The multiply-and-shift divider over its whole range: every dividend from 0 to 2^63 - 1
// (near multiples of the divisor, where a magic number a little off would show, and at the
// top), negative ones, and divisors at and around powers of two.
TEST(TechWindow, NonNegativeDividerGivesTheTruncatedQuotient) {
  std::mt19937_64 rng(11);
  const int64_t top = INT64_MAX;
  for (int64_t d : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{5}, int64_t{7}, int64_t{20}, int64_t{63}, int64_t{64},
                    int64_t{65}, int64_t{200}, int64_t{4194303}, int64_t{4194304}, int64_t{4194305},
                    int64_t{2147483647}, int64_t{1} << 40, (int64_t{1} << 62) + 1, top}) {
    const tech::NonNegativeDivider divide(d);
    std::vector<int64_t> xs = {0, 1, d - 1, d, top, top - 1, top - d, -1, -d, -(d + 1), INT64_MIN + 1};
    if (d < top) xs.push_back(d + 1);
    for (int k = 0; k < 2000; ++k) {
      const int64_t q = std::uniform_int_distribution<int64_t>(0, top / d)(rng);
      for (int64_t r : {int64_t{-1}, int64_t{0}, d - 1}) {
        if (q == 0 && r < 0) continue;
        if (r > 0 && q * d > top - r) continue;
        xs.push_back(q * d + r);
      }
      xs.push_back(std::uniform_int_distribution<int64_t>(INT64_MIN + 1, top)(rng));
    }
    for (int64_t x : xs) ASSERT_EQ(divide(x), x / d) << x << " / " << d;
  }
}

}  // namespace
