// Number conversions shared by the indicator calculations: a real value becomes an integer
// by truncation toward zero, saturating at the target's bounds, with not-a-number as 0.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tech {

// Marks a bar without a value on an indicator line: never drawn, never widens a range.
inline constexpr int64_t kNoValue = 2147483647;

template <class Int>
Int truncSat(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

inline int64_t trunc64(double v) { return truncSat<int64_t>(v); }
inline int64_t trunc32(double v) { return truncSat<int32_t>(v); }

// trunc64(sum / d) for a whole number sum of at most 2^53 in size and d at least 1: the
// quotient is finite and within 64 bits, so it needs no checks.
inline int64_t wholeQuotient(int64_t sum, double d) { return static_cast<int64_t>(static_cast<double>(sum) / d); }

// trunc32 of a value that is never not-a-number, without branches.
inline int64_t trunc32Number(double v) { return static_cast<int64_t>(std::min(std::max(v, -2147483648.0), 2147483647.0)); }

// Nearest integer, halves away from zero.
inline int64_t roundAway(double v) { return trunc64(v > 0 ? v + 0.5 : v - 0.5); }

}  // namespace tech
