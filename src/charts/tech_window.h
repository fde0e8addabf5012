// Sliding windows for the indicator calculations, giving exactly the values a loop over each
// window gives: the highest and lowest values in blocks of running extremes, and running sums
// of integers with a check that a floating-point sum of the same integers is exact.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "charts/tech_math.h"

namespace tech {

// A double holds every integer up to 2^53 exactly, a float every integer up to 2^24. A sum of
// integers in either, in any order, is therefore exact (the integer sum itself) while the
// absolute values of its terms add up to at most that limit.
inline constexpr uint64_t kExactInDouble = uint64_t{1} << 53;
inline constexpr uint64_t kExactInFloat = uint64_t{1} << 24;

// The highest and the lowest of every window of `window` consecutive values, by van Herk and
// Gil-Werman's method: the values are cut into blocks of `window`, and each block gets its
// running highs and lows forwards (from its first value) and backwards (from its last). A
// window spans at most two blocks, so its highest is the larger of the first block's backward
// run at the window's start and the second block's forward run at its end. Three comparisons
// per value and per extreme, whatever the window, and no branch on the data.
class SlidingHighLow {
public:
  // `storage`: room for 4 * count values. high(i) and low(i) give value i's two sides.
  template <class High, class Low>
  SlidingHighLow(int64_t* storage, std::size_t count, std::size_t window, High high, Low low)
      : window_(std::max<std::size_t>(window, 1)),
        foreHigh_(storage),
        backHigh_(storage + count),
        foreLow_(storage + 2 * count),
        backLow_(storage + 3 * count) {
    for (std::size_t start = 0; start < count; start += window_) {
      const std::size_t end = std::min(count, start + window_);
      int64_t h = high(start), l = low(start);
      foreHigh_[start] = h;
      foreLow_[start] = l;
      for (std::size_t i = start + 1; i < end; ++i) {
        h = std::max<int64_t>(h, high(i));
        l = std::min<int64_t>(l, low(i));
        foreHigh_[i] = h;
        foreLow_[i] = l;
      }
      h = high(end - 1);
      l = low(end - 1);
      backHigh_[end - 1] = h;
      backLow_[end - 1] = l;
      for (std::size_t i = end - 1; i-- > start;) {
        h = std::max<int64_t>(h, high(i));
        l = std::min<int64_t>(l, low(i));
        backHigh_[i] = h;
        backLow_[i] = l;
      }
    }
  }
  // The extremes of the window ending at value i, for i from window - 1 on.
  int64_t highest(std::size_t i) const { return std::max(backHigh_[i + 1 - window_], foreHigh_[i]); }
  int64_t lowest(std::size_t i) const { return std::min(backLow_[i + 1 - window_], foreLow_[i]); }

private:
  std::size_t window_;
  int64_t* foreHigh_;
  int64_t* backHigh_;
  int64_t* foreLow_;
  int64_t* backLow_;
};

// A running sum of the integers in a sliding window, with the sum of their absolute values,
// so a caller can tell whether a floating-point sum of the same window would be exact.
class ExactWindowSum {
public:
  void add(int64_t v) {
    sum_ += v;
    abs_ += magnitude(v);
  }
  void remove(int64_t v) {
    sum_ -= v;
    abs_ -= magnitude(v);
  }
  // True when a sum of the window's values in a floating-point type whose exact range
  // ends at `limit` gives exactly sum().
  bool exactWithin(uint64_t limit) const { return abs_ <= limit; }
  // The sum; fits in 64 bits whenever exactWithin(kExactInDouble) holds.
  int64_t sum() const { return static_cast<int64_t>(sum_); }

private:
  static unsigned __int128 magnitude(int64_t v) {
    return v < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(v)) : static_cast<unsigned __int128>(v);
  }
  __int128 sum_ = 0;
  unsigned __int128 abs_ = 0;
};

// Truncating division of whole numbers by a fixed divisor d >= 1 through a multiplication
// by 1/d, keeping the divider free for the divisions that must round. For |x| of at most
// 2^53 the estimate's relative error is below 2^-52 and the quotient below 2^52 (exact for
// d = 1 and 2), so the estimate is off by at most one, which the remainder's check corrects:
// the result equals x / d, and trunc64(double(x) / d).
class WholeDivider {
public:
  explicit WholeDivider(int64_t d) : d_(d), inverse_(1.0 / static_cast<double>(d)) {}
  int64_t operator()(int64_t x) const {
    int64_t q = static_cast<int64_t>(static_cast<double>(x) * inverse_);
    const int64_t r = x - q * d_;
    if (x >= 0) {
      q += static_cast<int64_t>(r >= d_) - static_cast<int64_t>(r < 0);
    } else {
      q += static_cast<int64_t>(r > 0) - static_cast<int64_t>(r <= -d_);
    }
    return q;
  }

private:
  int64_t d_;
  double inverse_;
};

// Truncating division by a fixed divisor d >= 1 through one multiplication by a 64-bit
// magic number M = floor(2^(63+l) / d) + 1, l = ceil(log2 d): for 0 <= x < 2^63 the high
// bits of x M, shifted right by l - 1, give x / d exactly (M d lies within (2^(63+l),
// 2^(63+l) + 2^l]). d = 1 gives x itself; a negative x is divided plainly.
class NonNegativeDivider {
public:
  NonNegativeDivider() : NonNegativeDivider(1) {}
  explicit NonNegativeDivider(int64_t d) : d_(d) {
    if (d <= 1) return;
    unsigned l = 0;
    while ((uint64_t{1} << l) < static_cast<uint64_t>(d)) ++l;
    shift_ = l - 1;
    magic_ = static_cast<uint64_t>((static_cast<unsigned __int128>(1) << (63 + l)) / static_cast<uint64_t>(d)) + 1;
  }
  int64_t operator()(int64_t x) const {
    if (x < 0 || d_ <= 1) [[unlikely]]
      return d_ == 1 ? x : x / d_;
    return quotientOfNonNegative(x);
  }
  // x / d for a divisor of at least 2 and 0 <= x, without the checks.
  int64_t quotientOfNonNegative(int64_t x) const {
    const uint64_t high =
        static_cast<uint64_t>((static_cast<unsigned __int128>(static_cast<uint64_t>(x)) * magic_) >> 64);
    return static_cast<int64_t>(high >> shift_);
  }

private:
  int64_t d_;
  unsigned shift_ = 0;
  uint64_t magic_ = 0;
};

// Mean of the n entries of a line ending at i, or nothing when one of them has no value
// (or there are fewer than n): the entries summed in double, in order.
inline std::optional<double> meanOfLine(const std::vector<int64_t>& line, std::size_t i, int64_t n) {
  if (n < 1 || static_cast<int64_t>(i) + 1 < n) return std::nullopt;
  double sum = 0;
  for (std::size_t j = i + 1 - static_cast<std::size_t>(n); j <= i; ++j) {
    if (line[j] == kNoValue) return std::nullopt;
    sum += static_cast<double>(line[j]);
  }
  return sum / static_cast<double>(n);
}

// meanOfLine for every entry in turn, from a running sum of the window (and the loop only
// where the window's sum would be inexact). Call enter(i) for i = 0, 1, 2, ... before
// mean(i); the line's entries up to i must be final by then.
class SlidingLineMean {
public:
  // n at least 1.
  SlidingLineMean(const std::vector<int64_t>& line, int64_t n) : line_(line), n_(std::max<int64_t>(n, 1)) {}
  void enter(std::size_t i) {
    add(line_[i], +1);
    if (static_cast<int64_t>(i) >= n_) add(line_[i - static_cast<std::size_t>(n_)], -1);
  }
  std::optional<double> mean(std::size_t i) const {
    if (static_cast<int64_t>(i) + 1 < n_ || noValues_ > 0) return std::nullopt;
    if (!sum_.exactWithin(kExactInDouble)) return meanOfLine(line_, i, n_);
    return static_cast<double>(sum_.sum()) / static_cast<double>(n_);
  }

private:
  void add(int64_t v, int sign) {
    if (v == kNoValue) noValues_ += sign;
    else if (sign > 0) sum_.add(v);
    else sum_.remove(v);
  }
  const std::vector<int64_t>& line_;
  int64_t n_;
  int64_t noValues_ = 0;
  ExactWindowSum sum_;
};

}  // namespace tech
