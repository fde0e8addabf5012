// Sliding windows for the indicator calculations, giving exactly the values a loop over each
// window gives: the highest or lowest value by a monotonic queue, and running sums of
// integers with a check that a floating-point sum of the same integers is exact.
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

struct WindowEntry {
  std::size_t index;
  int64_t value;
};

// The highest (Highest true) or lowest value of a window sliding over a sequence: a queue
// of entries whose values fall (rise) from front to back, each pushed and dropped once, so
// a pass over n values costs O(n) whatever the window. The queue lives in caller storage
// of at least the window's length (or the number of values, when that is smaller).
template <bool Highest>
class SlidingExtreme {
public:
  SlidingExtreme(WindowEntry* storage, std::size_t capacity) : ring_(storage), capacity_(capacity) {}

  // Value `value` at index `index` (indices rising by one) enters the window.
  void push(std::size_t index, int64_t value) {
    while (size_ > 0 && !beats(at(size_ - 1).value, value)) --size_;
    at(size_) = {index, value};
    ++size_;
  }
  // Entries before index `first` leave the window.
  void dropBefore(std::size_t first) {
    while (size_ > 0 && ring_[head_].index < first) {
      if (++head_ == capacity_) head_ = 0;
      --size_;
    }
  }
  int64_t extreme() const { return ring_[head_].value; }

private:
  static bool beats(int64_t kept, int64_t incoming) { return Highest ? kept > incoming : kept < incoming; }
  WindowEntry& at(std::size_t k) {
    const std::size_t pos = head_ + k;
    return ring_[pos >= capacity_ ? pos - capacity_ : pos];
  }

  WindowEntry* ring_;
  std::size_t capacity_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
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
