// Number conversions shared by the indicator calculations: a real value becomes an integer
// by truncation toward zero, saturating at the target's bounds, with not-a-number as 0.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Builds a function twice on x86-64, with and without SSE4.1 (its rounding instructions),
// the copy to run chosen when the program loads. Not under the sanitizers, whose run-time
// is not ready when that choice is made.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QZR_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QZR_SANITIZED 1
#endif
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__SSE4_1__) && !defined(QZR_SANITIZED)
#define QZR_SSE41_CLONES [[gnu::target_clones("sse4.1", "default")]]
#else
#define QZR_SSE41_CLONES
#endif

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

// The square root of a value that is never negative nor not-a-number: the same result as
// std::sqrt, without the check for a negative argument that std::sqrt makes to set errno.
inline double sqrtOfNonNegative(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v)));
#else
  return std::sqrt(v);
#endif
}

// Nearest integer, halves away from zero.
inline int64_t roundAway(double v) { return trunc64(v > 0 ? v + 0.5 : v - 0.5); }

}  // namespace tech
