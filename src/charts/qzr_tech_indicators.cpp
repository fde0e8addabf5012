// The indicator calculations of a K-line pane. Each one empties the lines, checks its
// parameters, makes its lines and fills one entry per bar; a bar a line cannot have a
// value for carries the no-value mark. Integer scales and rounding points are part of the
// indicators' definitions and are kept exactly.
//
// Windows slide with running sums and monotonic queues instead of a loop over each window,
// and give the same values bit for bit: a running sum is used only where the terms are
// integers whose floating-point sum over the window would be exact (so equal to the integer
// sum in any order), and a window that could be inexact is summed term by term as before.
// Lines and per-bar terms live in storage the pane keeps between calculations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "charts/qzr_tech_pane.h"
#include "charts/tech_bars.h"
#include "charts/tech_math.h"
#include "charts/tech_window.h"

using namespace tech;

namespace {

using Line = qzrTechPane::Line;

// Up to this many closes (each below 2^31 in size) add up to at most 2^53: their double sum
// is exact.
constexpr std::size_t kExactCloseCount = std::size_t{1} << 22;

// The bands of bars from..to-1 from their middle lines and their sums of squared deviations
// (exact whole numbers of at most 2^53; a negative sum marks a bar already done): k times
// the root of the sum over n, truncated. With k below 2^31 the width stays below 2^58, a
// plain conversion. The divisions and roots bound this loop; several bars share one
// division and one root instruction, each lane rounding as the single one does.
inline void bandWidth(const double* spread, const int64_t* mid, int64_t* up, int64_t* low, std::size_t i, double dn,
                      double dk) {
  if (spread[i] < 0) return;
  const int64_t w = static_cast<int64_t>(dk * sqrtOfNonNegative(spread[i] / dn));
  up[i] = mid[i] + w;
  low[i] = mid[i] - w;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four bars a step, where the processor has AVX.
[[gnu::target("avx")]] std::size_t bandWidthsAvx(const double* spread, const int64_t* mid, int64_t* up, int64_t* low,
                                                  std::size_t from, std::size_t to, double dn, double dk) {
  const __m256d n4 = _mm256_set1_pd(dn), k4 = _mm256_set1_pd(dk);
  std::size_t i = from;
  for (; i + 4 <= to; i += 4) {
    const __m256d d = _mm256_loadu_pd(spread + i);
    if (_mm256_movemask_pd(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_LT_OQ)) != 0) {
      for (std::size_t j = i; j < i + 4; ++j) bandWidth(spread, mid, up, low, j, dn, dk);
      continue;
    }
    alignas(32) double w[4];
    _mm256_store_pd(w, _mm256_mul_pd(k4, _mm256_sqrt_pd(_mm256_div_pd(d, n4))));
    for (std::size_t j = 0; j < 4; ++j) {
      const int64_t width = static_cast<int64_t>(w[j]);
      up[i + j] = mid[i + j] + width;
      low[i + j] = mid[i + j] - width;
    }
  }
  return i;
}
#endif

void bandWidths(const double* spread, const int64_t* mid, int64_t* up, int64_t* low, std::size_t from,
                std::size_t to, double dn, double dk) {
  std::size_t i = from;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool haveAvx = __builtin_cpu_supports("avx");
  if (haveAvx) i = bandWidthsAvx(spread, mid, up, low, i, to, dn, dk);
#endif
#if defined(__SSE2__)
  const __m128d n2 = _mm_set1_pd(dn), k2 = _mm_set1_pd(dk);
  for (; i + 2 <= to; i += 2) {
    const __m128d d = _mm_loadu_pd(spread + i);
    if (_mm_movemask_pd(_mm_cmplt_pd(d, _mm_setzero_pd())) != 0) {
      bandWidth(spread, mid, up, low, i, dn, dk);
      bandWidth(spread, mid, up, low, i + 1, dn, dk);
      continue;
    }
    const __m128d w = _mm_mul_pd(k2, _mm_sqrt_pd(_mm_div_pd(d, n2)));
    const int64_t w0 = static_cast<int64_t>(_mm_cvtsd_f64(w));
    const int64_t w1 = static_cast<int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(w, w)));
    up[i] = mid[i] + w0;
    low[i] = mid[i] - w0;
    up[i + 1] = mid[i + 1] + w1;
    low[i + 1] = mid[i + 1] - w1;
  }
#endif
  for (; i < to; ++i) bandWidth(spread, mid, up, low, i, dn, dk);
}

// Bollinger bands from running sums of the closes and their squares in Sum, for every bar
// from the n-th: the middle line and the bands at k standard deviations. A variance whose
// double loop could round is taken from `variance`. In 64 bits the sums stay exact while n
// times every square is at most 2^60: false when a close is too large for that, and the
// bands are to be made in 128 bits.
template <class Sum, class WindowVariance>
bool bollingerBands(const Bars& b, int64_t n, int64_t k, int64_t* mid, int64_t* up, int64_t* low, double* spread,
                    const WindowVariance& variance) {
  const std::size_t un = static_cast<std::size_t>(n);
  const double dn = static_cast<double>(n), dk = static_cast<double>(k);
  // trunc64(double(sum) / n) equals the integer quotient for sums within 2^53.
  const NonNegativeDivider mean(n);
  // The largest close whose square, n times, is at most 2^60.
  const __int128 narrowLimit = static_cast<__int128>(1) << 60;
  int64_t largest = static_cast<int64_t>(std::sqrt(static_cast<double>(narrowLimit / n)));
  while (static_cast<__int128>(largest) * largest * n > narrowLimit) --largest;
  // Two passes. This one, in integers, gives each bar its middle line and the sum of its
  // squared deviations (as a double, exact); bandWidths then takes the roots and writes the
  // bands two bars at a time. One loop doing both was bound by the number of instructions it
  // issued per bar, which made it swing by half when another thread shared the core. The
  // bars and the size are read once here (stores to the lines would otherwise make the
  // compiler reload them every bar), and a close is checked with one comparison.
  const qzrTechValue* bar = b.data();
  const std::size_t size = b.size();
  const uint64_t span = 2 * static_cast<uint64_t>(largest);
  auto tooLarge = [&](int64_t c) {
    if constexpr (sizeof(Sum) == sizeof(int64_t)) {
      return static_cast<uint64_t>(c) + static_cast<uint64_t>(largest) > span;
    } else {
      return false;
    }
  };
  int64_t sum = 0;
  Sum squares = 0;
  std::size_t idx = 0;
  for (; idx < size && idx + 1 < un; ++idx) {
    const int64_t c = bar[idx].nClosePrice;
    if (tooLarge(c)) return false;
    sum += c;
    squares += static_cast<Sum>(c) * c;
  }
  const std::size_t first = idx;
  // A bar whose sum of squared deviations could round in double: its bands from the loop
  // over its window, out of the way of the common path.
  auto wide = [&](std::size_t i, int64_t m) __attribute__((noinline, cold)) {
    // Never negative nor not-a-number: trunc64 reduces to its upper bound.
    const double width = dk * std::sqrt(variance(i + 1 - un, i, m));
    const int64_t w = width >= 0x1p63 ? INT64_MAX : static_cast<int64_t>(width);
    up[i] = m + w;
    low[i] = m - w;
    spread[i] = -1;  // done
  };
  // The mean of a window: the multiplication for sums from 0 up (the usual case, with n at
  // least 2), the division otherwise.
  const bool byMultiplication = n >= 2;
  const qzrTechValue* leaving = bar;
  for (; idx < size; ++idx, ++leaving) {
    const int64_t c = bar[idx].nClosePrice;
    if (tooLarge(c)) return false;
    sum += c;
    squares += static_cast<Sum>(c) * c;
    const int64_t m = byMultiplication && sum >= 0 ? mean.quotientOfNonNegative(sum) : mean(sum);
    // squares - 2 m sum + n m^2 (n m - 2 sum is exact in 64 bits: both are below 2^62).
    const Sum deviations = squares - static_cast<Sum>(m) * (2 * static_cast<Sum>(sum) - static_cast<Sum>(n) * m);
    mid[idx] = m;
    if (deviations <= static_cast<Sum>(kExactInDouble)) [[likely]] {
      spread[idx] = static_cast<double>(static_cast<int64_t>(deviations));
    } else {
      wide(idx, m);
    }
    // The bar leaving the window before the next one.
    const int64_t gone = leaving->nClosePrice;
    sum -= gone;
    squares -= static_cast<Sum>(gone) * gone;
  }
  bandWidths(spread, mid, up, low, first, size, dn, dk);
  return true;
}

// A moving average of closes past its first window: its line, its window and divisor, and
// the sum of the window ending at the last bar done.
struct JoinedMean {
  int64_t* out;
  std::size_t un;
  int64_t n;
  NonNegativeDivider byN;
  int64_t sum;
};
constexpr std::size_t kMaxJoinedMeans = 5;

// The averages' entries of bars from..size-1, every bar read once for all of them; the
// number of averages is a constant, so that their sums stay in registers.
template <std::size_t kCount>
void joinedMeansFrom(const qzrTechValue* bar, std::size_t from, std::size_t size, const JoinedMean* means) {
  JoinedMean m[kCount];
  for (std::size_t k = 0; k < kCount; ++k) m[k] = means[k];
  for (std::size_t i = from; i < size; ++i) {
    const int64_t c = bar[i].nClosePrice;
    for (std::size_t k = 0; k < kCount; ++k) {
      m[k].sum += c - static_cast<int64_t>(bar[i - m[k].un].nClosePrice);
      m[k].out[i] = m[k].sum >= 0 ? m[k].byN.quotientOfNonNegative(m[k].sum) : m[k].sum / m[k].n;
    }
  }
}

}  // namespace

void qzrTechPane::recycleLines() {
  for (std::size_t k = ayParamsValue_.size(); k-- > 0;) spareLines_.push_back(std::move(ayParamsValue_[k]));
  ayParamsValue_.clear();
}

qzrTechPane::Line qzrTechPane::takeSpareLine() {
  Line line;
  if (!spareLines_.empty()) {
    line = std::move(spareLines_.back());
    spareLines_.pop_back();
  }
  // Room to take back every line made so far, so the next recycling allocates nothing.
  spareLines_.reserve(spareLines_.size() + ayParamsValue_.size() + 1);
  return line;
}

qzrTechPane::Line qzrTechPane::takeLine() {
  Line line = takeSpareLine();
  line.clear();
  return line;
}

double* qzrTechPane::realScratch(std::size_t count) {
  if (realScratch_.size() < count) realScratch_.resize(count);
  return realScratch_.data();
}

int64_t* qzrTechPane::wholeScratch(std::size_t count) {
  if (wholeScratch_.size() < count) wholeScratch_.resize(count);
  return wholeScratch_.data();
}

void qzrTechPane::reserveLines() {
  if (!techParamSet_) return;
  const std::size_t size = bars().size();
  const std::size_t count = static_cast<std::size_t>(std::max(0, valueNums()));
  while (spareLines_.size() < count) spareLines_.emplace_back();
  for (Line& line : spareLines_) {
    if (line.size() < size) line.resize(size);
  }
  ayParamsValue_.reserve(count);
  spareLines_.reserve(spareLines_.size() + ayParamsValue_.size() + count + 1);
}

bool qzrTechPane::beginLines() {
  recycleLines();
  return techParamSet_.has_value();
}

void qzrTechPane::makeLines(int32_t n) {
  for (int32_t k = 0; k < n; ++k) ayParamsValue_.push_back(takeLine());
}

void qzrTechPane::makeSizedLines(int32_t n, std::size_t size) {
  for (int32_t k = 0; k < n; ++k) {
    ayParamsValue_.push_back(takeSpareLine());
    ayParamsValue_.back().resize(size);
  }
}

void qzrTechPane::markNoValue(std::size_t count) {
  const std::size_t size = bars().size();
  for (std::size_t k = 0; k < count && k < ayParamsValue_.size(); ++k) ayParamsValue_[k].assign(size, kNoValue);
}

bool qzrTechPane::makeParameterLines() {
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, valueNums())), params().size());
  for (std::size_t j = 0; j < count; ++j) {
    if (params()[j] < 1) return false;
    ayParamsValue_.push_back(takeLine());
  }
  return true;
}

void qzrTechPane::CalculateParamValues() {
  if (kLineOutFund_ != 0) return;
  const qzrTechIndicator* row = qzrFindTechIndicator(KLineZhibiao_);
  if (row && row->calculate) (this->*row->calculate)();
}

// Moving averages of closes (K-line) or volumes (VOL), one line per parameter shown.
void qzrTechPane::CalculateMAParamValues() {
  if (!beginLines()) return;
  const Bars& b = bars();
  const std::size_t size = b.size();
  // A line per parameter, each entry written below; lines shown beyond the parameters stay
  // empty.
  const int32_t shown = valueNums();
  const int32_t computed = std::min(shown, static_cast<int32_t>(params().size()));
  makeSizedLines(computed, size);
  makeLines(shown - std::max(computed, 0));
  const bool volume = KLineZhibiao_ == kTechVOL;
  const std::size_t lines = std::min<std::size_t>(ayParamsValue_.size(), params().size());
  const qzrTechValue* bar = b.data();
  // The lines of closes over windows of 2 bars or more go through the bars after their
  // longest window together (below), reading each bar once for all of them.
  auto joins = [&](int64_t n) {
    return !volume && n >= 2 && std::min(static_cast<std::size_t>(n) + 1, size) <= kExactCloseCount;
  };
  std::size_t together = 0, joined = 0;
  for (std::size_t j = 0; j < lines; ++j) {
    if (!joins(params()[j])) continue;
    together = std::max(together, static_cast<std::size_t>(params()[j]));
    ++joined;
  }
  if (joined > kMaxJoinedMeans) together = 0;
  together = std::min(together, size);
  JoinedMean joinedMeans[kMaxJoinedMeans];
  std::size_t joinedCount = 0;
  for (std::size_t j = 0; j < lines; ++j) {
    Line& line = ayParamsValue_[j];
    const int64_t n = params()[j];
    if (n < 1) {
      line.assign(size, kNoValue);
      continue;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    const double dn = static_cast<double>(n);
    if (!volume && std::min(un + 1, size) <= kExactCloseCount) {
      // The running sum never holds more than n + 1 closes: in integers it equals the double
      // sum, below 2^53 in size, so trunc64(sum / n) is the integer quotient, taken by a
      // multiplication (a division per entry bound the loop). Each entry is written once,
      // front to back, through a pointer (a push_back per entry stores the line's end on
      // every step and halves the loop's speed).
      const NonNegativeDivider byN(n);
      int64_t* out = line.data();
      int64_t sum = 0;
      std::size_t i = 0;
      for (; i < size && i + 1 < un; ++i) {
        sum += bar[i].nClosePrice;
        out[i] = kNoValue;
      }
      if (i < size) {  // the first full window
        sum += bar[i].nClosePrice;
        out[i] = byN(sum);
        ++i;
      }
      if (n == 1) {  // the mean of one close is the close
        for (; i < size; ++i) out[i] = bar[i].nClosePrice;
        continue;
      }
      // Two entries a step: the loop is bound by the instructions it issues.
      auto mean = [&byN, n](int64_t s) { return s >= 0 ? byN.quotientOfNonNegative(s) : s / n; };
      const std::size_t stop = together > 0 && joins(n) ? together : size;
      for (; i + 1 < stop; i += 2) {
        const int64_t first = sum + (bar[i].nClosePrice - static_cast<int64_t>(bar[i - un].nClosePrice));
        sum = first + (bar[i + 1].nClosePrice - static_cast<int64_t>(bar[i + 1 - un].nClosePrice));
        out[i] = mean(first);
        out[i + 1] = mean(sum);
      }
      if (i < stop) {
        sum += bar[i].nClosePrice - static_cast<int64_t>(bar[i - un].nClosePrice);
        out[i] = mean(sum);
        ++i;
      }
      if (stop != size) joinedMeans[joinedCount++] = {out, un, n, byN, sum};
      continue;
    }
    line.assign(size, kNoValue);
    double sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
      sum += volume ? b[i].ulTotal_h : static_cast<double>(C(b, i));
      if (i >= un) sum -= volume ? b[i - un].ulTotal_h : static_cast<double>(C(b, i - un));
      if (i + 1 >= un) line[i] = trunc64(sum / dn);
    }
  }
  switch (joinedCount) {
    case 0: break;
    case 1: joinedMeansFrom<1>(bar, together, size, joinedMeans); break;
    case 2: joinedMeansFrom<2>(bar, together, size, joinedMeans); break;
    case 3: joinedMeansFrom<3>(bar, together, size, joinedMeans); break;
    case 4: joinedMeansFrom<4>(bar, together, size, joinedMeans); break;
    default: joinedMeansFrom<5>(bar, together, size, joinedMeans); break;
  }
}

// MACD over the price (H + L + 2C) / 4, with the fixed smoothing factors 0.1538, 0.0741
// and 0.2; the parameters give only the warm-up lengths and the first averages' divisors.
void qzrTechPane::CalculateMACDValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 3 || valueNums() < 3 || p[0] < 1 || p[1] < 1 || p[2] < 1) return;
  const Bars& b = bars();
  const std::size_t size = b.size();
  // The three lines get every entry written once, below; further lines shown stay empty.
  makeSizedLines(3, size);
  makeLines(valueNums() - 3);
  const int64_t m = p[0], s = p[1], l = p[2];
  int64_t* barLine = ayParamsValue_[0].data();
  int64_t* difLine = ayParamsValue_[1].data();
  int64_t* deaLine = ayParamsValue_[2].data();
  const qzrTechValue* bar = b.data();
  auto priceOf = [bar](std::size_t idx) {
    return static_cast<double>(static_cast<int64_t>(bar[idx].nHighPrice) + bar[idx].nLowPrice +
                               2 * static_cast<int64_t>(bar[idx].nClosePrice)) *
           0.25;
  };
  // Prices are below 2^33 in size, and so are the averages and their differences: the
  // rounding's conversion is a plain one.
  auto rounded = [](double v) { return static_cast<int64_t>(v > 0 ? v + 0.5 : v - 0.5); };
  double a = 0, lng = 0, dea = 0;
  // The warm-up, up to the first bar where all three averages are past their first mean.
  const std::size_t warm = static_cast<std::size_t>(std::min<int64_t>(
      std::max({s - 1, l - 1, m + l - 2}) + 1, static_cast<int64_t>(size)));
  for (std::size_t idx = 0; idx < warm; ++idx) {
    const int64_t i = static_cast<int64_t>(idx);
    const double price = priceOf(idx);
    if (i < s - 1) a += price;
    else if (i == s - 1) a = (a + price) / static_cast<double>(s);
    else a = a + (price - a) * 0.1538;
    if (i < l - 1) lng += price;
    else if (i == l - 1) lng = (lng + price) / static_cast<double>(l);
    else lng = lng + (price - lng) * 0.0741;
    barLine[idx] = difLine[idx] = deaLine[idx] = kNoValue;
    if (i < l - 1) continue;

    const double dif = a - lng;
    difLine[idx] = rounded(dif);
    if (i == l - 1) {
      dea = dif;
      continue;
    }
    if (i < m + l - 2) {
      dea += dif;
      continue;
    }
    dea = i == m + l - 2 ? (dea + dif) / static_cast<double>(m) : dea + (dif - dea) * 0.2;
    deaLine[idx] = rounded(dea);
    barLine[idx] = rounded(2 * (dif - dea));
  }
  // Every bar after it: three smoothings, each a chain of its own, and no branch.
  for (std::size_t idx = warm; idx < size; ++idx) {
    const double price = priceOf(idx);
    a = a + (price - a) * 0.1538;
    lng = lng + (price - lng) * 0.0741;
    const double dif = a - lng;
    dea = dea + (dif - dea) * 0.2;
    difLine[idx] = rounded(dif);
    deaLine[idx] = rounded(dea);
    barLine[idx] = rounded(2 * (dif - dea));
  }
}

// KDJ with a window of N + 1 bars, in hundredths of a percent.
void qzrTechPane::CalculateKDJValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 3 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t n = p[0];
  Line& kl = ayParamsValue_[0];
  Line& dl = ayParamsValue_[1];
  Line& jl = ayParamsValue_[2];
  markNoValue(3);
  const std::size_t window = static_cast<std::size_t>(n) + 1;
  const SlidingHighLow range(wholeScratch(4 * b.size()), b.size(), window, [&b](std::size_t j) { return H(b, j); },
                             [&b](std::size_t j) { return L(b, j); });
  int64_t k = 5000, d = 5000;
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    const int64_t i = static_cast<int64_t>(idx);
    if (i < n - 1) continue;
    if (i == n - 1) {
      kl[idx] = dl[idx] = jl[idx] = 5000;
      continue;
    }
    const int64_t hhv = range.highest(idx), llv = range.lowest(idx);
    const int64_t rsv = hhv == llv ? 0 : trunc32(static_cast<double>(C(b, idx) - llv) * 10000.0 / static_cast<double>(hhv - llv));
    k = (rsv + 2 * k) / 3;
    d = (k + 2 * d) / 3;
    kl[idx] = k;
    dl[idx] = d;
    jl[idx] = 3 * k - 2 * d;
  }
}

namespace {

// One RSI line being calculated: its length, its sums over the first bars and its averages.
struct RsiLine {
  int64_t n = 0;
  double dn = 0, dn1 = 0;
  double u = 0, d = 0, au = 0, ad = 0;
  int64_t* out = nullptr;
};

// A bar's rise and fall, each ten times the change of the close or 0.
struct RsiMove {
  int64_t change;
  double up, down;
};

inline RsiMove rsiMove(const qzrTechValue* bar, std::size_t idx) {
  const int64_t change = static_cast<int64_t>(bar[idx].nClosePrice) - bar[idx - 1].nClosePrice;
  return {change, change > 0 ? static_cast<double>(change) * 10 : 0, change < 0 ? static_cast<double>(-change) * 10 : 0};
}

// The RSI of averages au and ad (never negative), in hundredths of a percent.
inline int64_t rsiValue(double au, double ad) {
  return au + ad == 0 ? 0 : trunc64((au * 100000 / (au + ad) + 5) / 10);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The bars from `from` on, where every line is past its first bars, for up to four lines
// at once where the processor has AVX: the lines' averages, their ratios and the scaling
// each take one division instruction for all lines, each lane rounding as alone. The
// averages and their sums are never negative and far below 2^53, so each value is a
// plain conversion.
[[gnu::target("avx")]] void rsiSteadyAvx(const qzrTechValue* bar, std::size_t from, std::size_t size, RsiLine* lines,
                                         std::size_t count) {
  alignas(32) double au[4] = {1, 1, 1, 1}, ad[4] = {1, 1, 1, 1}, dn[4] = {1, 1, 1, 1}, dn1[4] = {1, 1, 1, 1};
  for (std::size_t k = 0; k < count; ++k) {
    au[k] = lines[k].au;
    ad[k] = lines[k].ad;
    dn[k] = lines[k].dn;
    dn1[k] = lines[k].dn1;
  }
  __m256d vu = _mm256_load_pd(au), vd = _mm256_load_pd(ad);
  const __m256d n = _mm256_load_pd(dn), n1 = _mm256_load_pd(dn1);
  const __m256d scale = _mm256_set1_pd(100000), five = _mm256_set1_pd(5), ten = _mm256_set1_pd(10);
  int64_t* out[4] = {};
  for (std::size_t k = 0; k < count; ++k) out[k] = lines[k].out;
  for (std::size_t idx = from; idx < size; ++idx) {
    const RsiMove m = rsiMove(bar, idx);
    vu = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(vu, n1), _mm256_set1_pd(m.up)), n);
    vd = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(vd, n1), _mm256_set1_pd(m.down)), n);
    const __m256d sum = _mm256_add_pd(vu, vd);
    const __m256d value = _mm256_div_pd(_mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(vu, scale), sum), five), ten);
    // A zero sum has no ratio: those lanes give 0.
    const __m256d shown = _mm256_andnot_pd(_mm256_cmp_pd(sum, _mm256_setzero_pd(), _CMP_EQ_OQ), value);
    alignas(32) double v[4];
    _mm256_store_pd(v, shown);
    for (std::size_t k = 0; k < count; ++k) out[k][idx] = static_cast<int64_t>(v[k]);
  }
  _mm256_store_pd(au, vu);
  _mm256_store_pd(ad, vd);
  for (std::size_t k = 0; k < count; ++k) {
    lines[k].au = au[k];
    lines[k].ad = ad[k];
  }
}
#endif

}  // namespace

// RSI, one line per parameter; a parameter below 1 leaves every line empty.
void qzrTechPane::CalculateRSIValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1) return;
  if (!makeParameterLines()) return;
  const Bars& b = bars();
  const qzrTechValue* bar = b.data();
  // Each line's averages are a chain whose every step waits for a division; the lines'
  // chains are independent, so up to kTogether lines go through the bars together and
  // their divisions overlap. Each line computes exactly as it would alone.
  constexpr std::size_t kTogether = 4;
  for (std::size_t from = 0; from < ayParamsValue_.size(); from += kTogether) {
    RsiLine lines[kTogether];
    const std::size_t count = std::min(kTogether, ayParamsValue_.size() - from);
    int64_t longest = 0;
    for (std::size_t k = 0; k < count; ++k) {
      Line& line = ayParamsValue_[from + k];
      line.assign(b.size(), kNoValue);
      lines[k].n = p[from + k];
      lines[k].dn = static_cast<double>(lines[k].n);
      lines[k].dn1 = static_cast<double>(lines[k].n - 1);
      lines[k].out = line.data();
      longest = std::max(longest, lines[k].n);
    }
    // The bars up to every line's first average, one line at a time, then the steady bars.
    // The number of lines is a constant, so that the compiler keeps every line's averages in
    // registers.
    const std::size_t steady = std::min(static_cast<std::size_t>(longest) + 1, b.size());
    auto run = [bar, steady, size = b.size()](auto together, RsiLine* group, bool steadyDone) {
      constexpr std::size_t kCount = decltype(together)::value;
      RsiLine r[kCount];
      for (std::size_t k = 0; k < kCount; ++k) r[k] = group[k];
      for (std::size_t idx = 1; idx < (steadyDone ? steady : size); ++idx) {
        const int64_t i = static_cast<int64_t>(idx);
        const RsiMove m = rsiMove(bar, idx);
        for (std::size_t k = 0; k < kCount; ++k) {
          if (i <= r[k].n) {
            if (m.change > 0) r[k].u += static_cast<double>(m.change);
            if (m.change < 0) r[k].d -= static_cast<double>(m.change);
            if (i < r[k].n) continue;
            r[k].au = r[k].u * 10 / r[k].dn;
            r[k].ad = r[k].d * 10 / r[k].dn;
            r[k].out[idx] = r[k].au + r[k].ad == 0 ? 0 : trunc64((r[k].u * 100000 / (r[k].u + r[k].d) + 5) / 10);
            continue;
          }
#if defined(__SSE2__)
          // Both averages in one division instruction, each lane rounding as alone.
          const __m128d both = _mm_div_pd(
              _mm_add_pd(_mm_mul_pd(_mm_set_pd(r[k].ad, r[k].au), _mm_set1_pd(r[k].dn1)), _mm_set_pd(m.down, m.up)),
              _mm_set1_pd(r[k].dn));
          r[k].au = _mm_cvtsd_f64(both);
          r[k].ad = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
#else
          r[k].au = (r[k].au * r[k].dn1 + m.up) / r[k].dn;
          r[k].ad = (r[k].ad * r[k].dn1 + m.down) / r[k].dn;
#endif
          r[k].out[idx] = rsiValue(r[k].au, r[k].ad);
        }
      }
      for (std::size_t k = 0; k < kCount; ++k) group[k] = r[k];
    };
    bool steadyDone = false;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool haveAvx = __builtin_cpu_supports("avx");
    steadyDone = haveAvx;
#endif
    switch (count) {
      case 1: run(std::integral_constant<std::size_t, 1>(), lines, steadyDone); break;
      case 2: run(std::integral_constant<std::size_t, 2>(), lines, steadyDone); break;
      case 3: run(std::integral_constant<std::size_t, 3>(), lines, steadyDone); break;
      default: run(std::integral_constant<std::size_t, 4>(), lines, steadyDone); break;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (steadyDone) rsiSteadyAvx(bar, std::max<std::size_t>(steady, 1), b.size(), lines, count);
#endif
  }
}

// Williams %R, one line per parameter, in hundredths of a percent.
void qzrTechPane::CalculateWRValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1) return;
  if (!makeParameterLines()) return;
  const Bars& b = bars();
  for (std::size_t j = 0; j < ayParamsValue_.size(); ++j) {
    Line& line = ayParamsValue_[j];
    line.assign(b.size(), kNoValue);
    const std::size_t n = static_cast<std::size_t>(p[j]);
    const SlidingHighLow range(wholeScratch(4 * b.size()), b.size(), n, [&b](std::size_t i) { return H(b, i); },
                               [&b](std::size_t i) { return L(b, i); });
    for (std::size_t idx = n - 1; idx < b.size(); ++idx) {
      const int64_t hhv = range.highest(idx), llv = range.lowest(idx);
      // Below 2^47 in size and never not-a-number: trunc64 is a plain conversion here.
      line[idx] = hhv == llv ? 0 : static_cast<int64_t>(static_cast<double>(hhv - C(b, idx)) * 10000.0 / static_cast<double>(hhv - llv));
    }
  }
}

// Bollinger bands: middle line, and K standard deviations above and below it.
void qzrTechPane::CalculateBOLLValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 3 || p[0] < 1 || p[1] < 1) return;
  const Bars& b = bars();
  // The three bands get every entry written below; further lines shown stay empty.
  makeSizedLines(3, b.size());
  makeLines(valueNums() - 3);
  const int64_t n = p[0], k = p[1];
  const std::size_t un = static_cast<std::size_t>(n);
  const double dn = static_cast<double>(n);
  Line& mid = ayParamsValue_[0];
  Line& up = ayParamsValue_[1];
  Line& low = ayParamsValue_[2];
  // The variance over the window, term by term, for a window whose sum of squares could
  // be inexact in double.
  auto windowVariance = [&](std::size_t from, std::size_t to, int64_t m) {
    double var = 0;
    for (std::size_t j = from; j <= to; ++j) {
      const double dev = static_cast<double>(C(b, j) - m);
      var += dev * dev;
    }
    return var / dn;
  };
  if (un > kExactCloseCount) {
    markNoValue(3);
    for (std::size_t idx = un - 1; idx < b.size(); ++idx) {
      const std::size_t from = idx + 1 - un;
      double sum = 0;
      for (std::size_t j = from; j <= idx; ++j) sum += static_cast<double>(C(b, j));
      const int64_t m = trunc64(sum / dn);
      const int64_t width = trunc64(static_cast<double>(k) * std::sqrt(windowVariance(from, idx, m)));
      mid[idx] = m;
      up[idx] = m + width;
      low[idx] = m - width;
    }
    return;
  }
  // Running sums of the closes and of their squares, in integers. With MID truncated, the
  // sum of (C - MID)^2 is squares - 2 MID sum + n MID^2 exactly; while it is at most 2^53
  // every term and partial sum of the double loop is an exact integer, so the loop would
  // give this very value. The sums fit 64 bits for every price series but extreme ones;
  // otherwise they are kept in 128 bits.
  for (std::size_t idx = 0; idx + 1 < un && idx < b.size(); ++idx) mid[idx] = up[idx] = low[idx] = kNoValue;
  double* spread = realScratch(b.size());
  if (!bollingerBands<int64_t>(b, n, k, mid.data(), up.data(), low.data(), spread, windowVariance)) {
    bollingerBands<__int128>(b, n, k, mid.data(), up.data(), low.data(), spread, windowVariance);
  }
}

// DMI: +DI, -DI, ADX and ADXR, in hundredths of a percent.
void qzrTechPane::CalculateDMIValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 4 || p[0] < 1) return;
  const Bars& b = bars();
  const int64_t n = p[0];
  const std::size_t un = static_cast<std::size_t>(n);
  const std::size_t size = b.size();
  // The four lines get every entry written below (no value before each line's first bar);
  // further lines shown stay empty.
  makeSizedLines(4, size);
  makeLines(valueNums() - 4);
  int64_t* pdi = ayParamsValue_[0].data();
  int64_t* mdi = ayParamsValue_[1].data();
  int64_t* adx = ayParamsValue_[2].data();
  int64_t* adxr = ayParamsValue_[3].data();
  const std::size_t first = 2 * un;  // the first ADX
  std::fill(pdi, pdi + std::min(un, size), kNoValue);
  std::fill(mdi, mdi + std::min(un, size), kNoValue);
  std::fill(adx, adx + std::min(first, size), kNoValue);
  std::fill(adxr, adxr + std::min(3 * un, size), kNoValue);

  // Bar j's true range and directional movements against bar j - 1.
  struct Movement {
    int64_t tr, plus, minus;
  };
  // The true range, the largest distance among the high, the low and the previous close,
  // is the largest of the three less the smallest.
  const qzrTechValue* bar = b.data();
  auto movement = [bar](std::size_t j) {
    const int64_t h = bar[j].nHighPrice, l = bar[j].nLowPrice, prevC = bar[j - 1].nClosePrice;
    const int64_t tr = std::max({h, l, prevC}) - std::min({h, l, prevC});
    const int64_t up = std::max<int64_t>(h - bar[j - 1].nHighPrice, 0);
    const int64_t down = std::max<int64_t>(bar[j - 1].nLowPrice - l, 0);
    return Movement{tr, up > down ? up : 0, down > up ? down : 0};
  };
  // Two passes: the window loops below give each bar its DI lines, each bar on its own so
  // that bars overlap in the processor; then the ADX recurrence, whose every step waits for
  // the one before, runs over the bars again, and each bar's DX is made there from its DI
  // lines, in the time the chain leaves free.
  const bool running = un <= (std::size_t{1} << 20);
  int64_t* ring = wholeScratch(running ? 3 * un : 0);  // the running sums' window (below)
  // The DI lines of bar idx from the window's sums: both quotients in one division
  // instruction, each lane rounding as a single division does.
  auto emit = [&](std::size_t idx, double tr, double pdm, double mdm) {
    int64_t plusDI = 0, minusDI = 0;
    if (tr != 0) {
#if defined(__SSE2__)
      // Movements and true ranges are never negative: each quotient is a number from 0 up,
      // which trunc64 only bounds above.
      const __m128d q = _mm_div_pd(_mm_mul_pd(_mm_set_pd(mdm, pdm), _mm_set1_pd(10000.0)), _mm_set1_pd(tr));
      const double plus = _mm_cvtsd_f64(q), minus = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
      plusDI = plus >= 0x1p63 ? INT64_MAX : static_cast<int64_t>(plus);
      minusDI = minus >= 0x1p63 ? INT64_MAX : static_cast<int64_t>(minus);
#else
      plusDI = trunc64(pdm * 10000 / tr);
      minusDI = trunc64(mdm * 10000 / tr);
#endif
    }
    pdi[idx] = plusDI;
    mdi[idx] = minusDI;
  };
  // Each term is below 2^33, so up to 2^20 of them sum exactly in double: running integer
  // sums then give the window loop's values, each bar's movements made once and kept in a
  // ring of the window's length for when the bar leaves it. Longer windows are summed bar
  // by bar.
  if (running) {
    int64_t trSum = 0, plusSum = 0, minusSum = 0;
    for (std::size_t j = 1; j < un && j < size; ++j) {
      const Movement m = movement(j);
      trSum += m.tr;
      plusSum += m.plus;
      minusSum += m.minus;
      ring[3 * j] = m.tr;
      ring[3 * j + 1] = m.plus;
      ring[3 * j + 2] = m.minus;
    }
    // Bar idx goes to slot idx mod n; the bar leaving, idx + 1 - n, is in slot (idx + 1) mod n.
    std::size_t in = 0, out = un == 1 ? 0 : 1;
    for (std::size_t idx = un; idx < size; ++idx) {
      const Movement m = movement(idx);
      trSum += m.tr;
      plusSum += m.plus;
      minusSum += m.minus;
      ring[3 * in] = m.tr;
      ring[3 * in + 1] = m.plus;
      ring[3 * in + 2] = m.minus;
      emit(idx, static_cast<double>(trSum), static_cast<double>(plusSum), static_cast<double>(minusSum));
      trSum -= ring[3 * out];
      plusSum -= ring[3 * out + 1];
      minusSum -= ring[3 * out + 2];
      in = in + 1 == un ? 0 : in + 1;
      out = out + 1 == un ? 0 : out + 1;
    }
  } else {
    for (std::size_t idx = un; idx < size; ++idx) {
      double tr = 0, pdm = 0, mdm = 0;
      for (std::size_t j = idx + 1 - un; j <= idx; ++j) {
        const Movement m = movement(j);
        tr += static_cast<double>(m.tr);
        pdm += static_cast<double>(m.plus);
        mdm += static_cast<double>(m.minus);
      }
      emit(idx, tr, pdm, mdm);
    }
  }
  // The DX of bar idx from its DI lines.
  auto dxAt = [pdi, mdi](std::size_t idx) -> int64_t {
    const int64_t plusDI = pdi[idx], minusDI = mdi[idx];
    const int64_t sum = plusDI + minusDI;
    if (sum == 0) return 0;
    const int64_t spread = std::llabs(plusDI - minusDI) * 10000;
    // Both below 2^52 and positive: the double quotient truncates to the integer one.
    return sum > 0 && spread < (int64_t{1} << 52) && sum < (int64_t{1} << 52)
               ? static_cast<int64_t>(static_cast<double>(spread) / static_cast<double>(sum))
               : spread / sum;
  };
  // ADX: the mean of the first n DX values after the first bar with DI lines, then each
  // bar's smoothing. The division by n is one multiplication, and the previous ADX stays
  // in a register, keeping each step of the chain short.
  const NonNegativeDivider byN(n);
  const int64_t nMinus1 = n - 1;
  int64_t dxTotal = 0;
  for (std::size_t idx = un + 1; idx < first && idx < size; ++idx) dxTotal += dxAt(idx);
  // ADXR, the mean of this ADX and the one n bars before, goes along off the chain.
  auto adxrAt = [&](std::size_t idx, int64_t now) {
    if (idx >= 3 * un) adxr[idx] = trunc64(static_cast<double>(now + adx[idx - un]) * 0.5);
  };
  if (first < size) {
    int64_t last = byN(dxTotal + dxAt(first));
    adx[first] = last;
    adxrAt(first, last);
    for (std::size_t idx = first + 1; idx < size; ++idx) {
      last = byN(nMinus1 * last + dxAt(idx));
      adx[idx] = last;
      adxrAt(idx, last);
    }
  }
}

// DMA: short minus long average of closes, and its average (AMA).
void qzrTechPane::CalculateDMAValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 2 || p[0] < 1 || p[1] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t s = std::min(p[0], p[1]), l = std::max(p[0], p[1]);
  Line& dma = ayParamsValue_[0];
  Line& ama = ayParamsValue_[1];
  markNoValue(2);
  SlidingLineMean amaWindow(dma, s);
  double shortSum = 0, longSum = 0;
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    const int64_t i = static_cast<int64_t>(idx);
    shortSum += static_cast<double>(C(b, idx));
    longSum += static_cast<double>(C(b, idx));
    if (i >= s) shortSum -= static_cast<double>(C(b, idx - s));
    if (i >= l) longSum -= static_cast<double>(C(b, idx - l));
    if (i >= l - 1) dma[idx] = trunc32(shortSum / static_cast<double>(s) - longSum / static_cast<double>(l));
    amaWindow.enter(idx);
    if (i >= l + s - 2) {
      if (auto mean = amaWindow.mean(idx)) ama[idx] = trunc32(*mean);
    }
  }
}

// TRIX: triple exponential smoothing in single precision, its rate of change in
// thousandths of a percent, and the average of that rate (TMA).
void qzrTechPane::CalculateTRIXValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 2 || p[0] < 1 || p[1] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t n = std::max(p[0], p[1]), m = std::min(p[0], p[1]);
  Line& trix = ayParamsValue_[0];
  Line& tma = ayParamsValue_[1];
  markNoValue(2);
  if (b.empty()) return;
  const float f = 2.0f / static_cast<float>(n + 1);
  float e1 = static_cast<float>(C(b, 0)), e2 = e1;
  int64_t prevT = C(b, 0);
  for (std::size_t idx = 1; idx < b.size(); ++idx) {
    e1 = e1 + f * (static_cast<float>(C(b, idx)) - e1);
    e2 = e2 + f * (e1 - e2);
    const float tPrev = static_cast<float>(prevT);
    const int64_t t = trunc64(static_cast<double>(tPrev + f * (e2 - tPrev)));
    // A zero third average leaves the rate of change undefined: that bar has no value.
    if (static_cast<int64_t>(idx) >= n - 1 && prevT != 0) {
      const float rate = static_cast<float>(t - prevT) / static_cast<float>(prevT) * 100000.0f;
      trix[idx] = trunc64(static_cast<double>(rate));
    }
    prevT = t;
  }
  SlidingLineMean tmaWindow(trix, m);
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    tmaWindow.enter(idx);
    if (auto mean = tmaWindow.mean(idx)) tma[idx] = trunc32(*mean);
  }
}
