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

TEST(TechWindow, SlidingExtremesMatchALoopOverEachWindow) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 60)(rng);
    const std::size_t window = std::uniform_int_distribution<std::size_t>(1, 20)(rng);
    // Few distinct values: ties, and runs that rise or fall through a whole window.
    std::vector<int64_t> values;
    int64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      v += std::uniform_int_distribution<int64_t>(-3, 3)(rng);
      values.push_back(round % 3 == 0 ? static_cast<int64_t>(i) : round % 3 == 1 ? -static_cast<int64_t>(i) : v);
    }
    const std::size_t capacity = std::min(window, count);
    std::vector<tech::WindowEntry> storage(2 * capacity + 1);
    tech::SlidingExtreme<true> highs(storage.data(), capacity);
    tech::SlidingExtreme<false> lows(storage.data() + capacity, capacity);
    for (std::size_t i = 0; i < count; ++i) {
      if (i >= window) {
        highs.dropBefore(i + 1 - window);
        lows.dropBefore(i + 1 - window);
      }
      highs.push(i, values[i]);
      lows.push(i, values[i]);
      const std::size_t from = i + 1 >= window ? i + 1 - window : 0;
      EXPECT_EQ(highs.extreme(), *std::max_element(values.begin() + from, values.begin() + i + 1)) << round << " " << i;
      EXPECT_EQ(lows.extreme(), *std::min_element(values.begin() + from, values.begin() + i + 1)) << round << " " << i;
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
