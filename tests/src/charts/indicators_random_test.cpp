// The pane's indicator calculations (running sums, monotonic queues, kept storage) against
// their straightforward form on random bars and parameters: every line bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "chart_test_util.h"
#include "indicators_reference.h"

namespace charttest {
namespace {

using Line = qzrTechPane::Line;

// Kinds of bar series: each one reaches different paths of the calculations.
enum class Series {
  Walk,      // a random walk around 10000 with volumes, rises, falls and equal closes
  Flat,      // long runs of equal prices: zero ranges, zero divisors
  Wild,      // prices and volumes without order (high below low, fractional volumes)
  Extreme,   // prices across the whole 32-bit range: sums too large to be exact in double
  Spiky,     // closes near 0 inside huge ranges, tiny volumes: ratios beyond 2^53 and 2^24
};

std::vector<qzrTechValue> randomBars(std::mt19937& rng, Series kind, std::size_t count) {
  std::vector<qzrTechValue> bars;
  auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  int64_t close = 10000;
  for (std::size_t i = 0; i < count; ++i) {
    int64_t o = 0, h = 0, l = 0, c = 0;
    double v = static_cast<double>(pick(0, 500000));
    switch (kind) {
      case Series::Walk:
        o = close;
        close = std::max<int64_t>(1, close + pick(-150, 150) * (pick(0, 4) == 0 ? 0 : 1));
        c = close;
        h = std::max(o, c) + pick(0, 80);
        l = std::max<int64_t>(1, std::min(o, c) - pick(0, 80));
        if (pick(0, 20) == 0) v = 0;
        break;
      case Series::Flat:
        if (pick(0, 9) == 0) close += pick(-2, 2);
        o = h = l = c = close;
        if (pick(0, 3) == 0) h = c + 1;
        v = static_cast<double>(pick(0, 3));
        break;
      case Series::Wild:
        o = pick(-50, 300);
        h = pick(-50, 300);
        l = pick(-50, 300);
        c = pick(-50, 300);
        v = static_cast<double>(pick(0, 1000)) * 0.37 - 20;
        break;
      case Series::Extreme: {
        const int64_t lo = INT32_MIN / 2, hi = INT32_MAX / 2;
        o = pick(lo, hi);
        c = pick(lo, hi);
        h = std::max(o, c) + pick(0, hi / 2);
        l = std::min(o, c) - pick(0, hi / 2);
        v = static_cast<double>(pick(0, int64_t{1} << 40));
        break;
      }
      case Series::Spiky:
        o = pick(-3, 3);
        c = pick(-3, 3);
        h = std::max(o, c) + (pick(0, 1) ? pick(0, 3) : pick(0, int64_t{1} << 30));
        l = std::min(o, c) - (pick(0, 1) ? pick(0, 3) : pick(0, int64_t{1} << 30));
        v = static_cast<double>(pick(1, 3));
        break;
    }
    bars.push_back(bar(static_cast<int32_t>(o), static_cast<int32_t>(h), static_cast<int32_t>(l),
                       static_cast<int32_t>(c), v));
  }
  return bars;
}

// A random parameter set: sometimes none, with lengths around the bar count, zeros and
// negatives among them.
std::optional<qzrtechParamSet> randomSet(std::mt19937& rng, std::size_t bars) {
  auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  if (pick(0, 30) == 0) return std::nullopt;
  qzrtechParamSet set;
  set.setValueNums(static_cast<int32_t>(pick(0, 6)));
  const int64_t count = pick(0, 6);
  for (int64_t k = 0; k < count; ++k) {
    int64_t v = 0;
    switch (pick(0, 9)) {
      case 0: v = pick(-2, 0); break;
      case 1: v = 1; break;
      case 2: v = static_cast<int64_t>(bars) + pick(-2, 2); break;
      case 3: v = pick(1, 300); break;
      default: v = pick(1, 30); break;
    }
    set.ayParams().push_back(static_cast<int32_t>(v));
  }
  // Mostly enough lines and parameters for the indicator to calculate.
  if (pick(0, 2) > 0) {
    set.setValueNums(std::max(set.valueNums(), static_cast<int32_t>(pick(3, 5))));
    while (set.ayParams().size() < 5) set.ayParams().push_back(static_cast<int32_t>(pick(1, 30)));
  }
  return set;
}

std::string describe(int32_t id, const std::optional<qzrtechParamSet>& set, Series kind, std::size_t bars) {
  std::string s = "indicator " + std::to_string(id) + ", series " + std::to_string(static_cast<int>(kind)) + ", " +
                  std::to_string(bars) + " bars";
  if (!set) return s + ", no parameter set";
  s += ", lines " + std::to_string(set->valueNums()) + ", parameters";
  for (int32_t p : set->ayParams()) s += " " + std::to_string(p);
  return s;
}

class IndicatorsRandom : public PaneTest {
protected:
  // Calculates with the pane and with the straightforward form; the lines must be equal.
  void check(int32_t id, std::optional<qzrtechParamSet> set, Series kind) {
    pane.setKLineZhibiao(id);
    pane.setTechParamSet(set);
    pane.CalculateParamValues();
    indicatorref::ReferencePane reference(owner->bars, id, set, pane.lDiv());
    const std::vector<Line> expected = reference.calculate();
    ASSERT_EQ(pane.ayParamsValue(), expected) << describe(id, set, kind, owner->bars.size());
  }
};

std::vector<int32_t> calculatedIndicators() {
  std::vector<int32_t> ids;
  for (const qzrTechIndicator& row : qzrTechIndicators()) {
    if (row.calculate) ids.push_back(row.id);
  }
  return ids;
}

TEST_F(IndicatorsRandom, EveryIndicatorGivesTheStraightforwardValues) {
  std::mt19937 rng(20240611);
  const Series kinds[] = {Series::Walk, Series::Flat, Series::Wild, Series::Extreme, Series::Spiky};
  // One pane for every case: lines and storage kept from one calculation must never leak
  // into the next, whatever the bar count and parameters.
  for (int round = 0; round < 60; ++round) {
    for (Series kind : kinds) {
      const std::size_t count = round < 8 ? static_cast<std::size_t>(round) : std::uniform_int_distribution<std::size_t>(0, 260)(rng);
      owner->bars = randomBars(rng, kind, count);
      for (int32_t id : calculatedIndicators()) {
        // ASI multiplies price differences in 64 bits: 32-bit-wide prices overflow it.
        if (kind == Series::Extreme && id == kTechASI) continue;
        check(id, randomSet(rng, count), kind);
        if (HasFatalFailure()) return;
        check(id, pane.techParamSet(), kind);  // again over the kept lines
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Closes across the 32-bit range: the squares of the deviations pass 2^53, where a running
// sum of squares would round differently from the loop.
TEST_F(IndicatorsRandom, BollingerBandsOfPricesTooWideForExactSquares) {
  std::mt19937 rng(17);
  owner->bars = randomBars(rng, Series::Extreme, 3000);
  for (int32_t n = 2; n <= 6; ++n) {
    for (int32_t k = 1; k <= 3; ++k) {
      qzrtechParamSet set;
      set.setValueNums(3);
      set.ayParams() = {n, k};
      check(kTechBOLL, set, Series::Extreme);
    }
  }
}

// A steep rise whose lows barely dip below the previous middle price: CR values in the
// millions, whose single-precision averages are no longer exact.
TEST_F(IndicatorsRandom, CrAveragesBeyondSinglePrecision) {
  std::mt19937 rng(23);
  auto pick = [&rng](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  owner->bars.clear();
  int64_t close = 1000, middle = 1000;
  for (int i = 0; i < 400; ++i) {
    const int64_t open = close;
    close += 1000 + pick(0, 50);
    const int64_t high = close + pick(0, 500);
    const int64_t low = std::min(open, middle - pick(1, 3));
    owner->bars.push_back(bar(static_cast<int32_t>(open), static_cast<int32_t>(high), static_cast<int32_t>(low),
                              static_cast<int32_t>(close)));
    middle = (high + low + close) / 3;
  }
  for (int32_t n : {1, 2, 5, 26}) {
    qzrtechParamSet set;
    set.setValueNums(5);
    set.ayParams() = {n, 2, 3, 7, 10};
    check(kTechCR, set, Series::Walk);
  }
}

// Windows longer than 2^20 bars: sums that could pass 2^53 are summed term by term.
TEST_F(IndicatorsRandom, WindowsTooLongForExactRunningSums) {
  std::mt19937 rng(7);
  const std::size_t window = (std::size_t{1} << 20) + 1;
  owner->bars = randomBars(rng, Series::Walk, window + 3);
  for (int32_t id : {kTechDMI, kTechBRAR, kTechCR}) {
    qzrtechParamSet set;
    set.setValueNums(id == kTechCR ? 5 : 4);
    set.ayParams() = {static_cast<int32_t>(window), 2, 3, 4, 5};
    check(id, set, Series::Walk);
  }
}

// A recalculation over the same bars reuses every line's storage.
TEST_F(IndicatorsRandom, RecalculationKeepsTheLinesStorage) {
  std::mt19937 rng(3);
  owner->bars = randomBars(rng, Series::Walk, 500);
  for (int32_t id : calculatedIndicators()) {
    pane.setKLineZhibiao(id);
    pane.CalculateParamValues();
    std::vector<const int64_t*> before;
    for (const Line& line : pane.ayParamsValue()) before.push_back(line.data());
    pane.CalculateParamValues();
    std::vector<const int64_t*> after;
    for (const Line& line : pane.ayParamsValue()) after.push_back(line.data());
    EXPECT_EQ(before, after) << "indicator " << id;
  }
}

}  // namespace
}  // namespace charttest
