// The remaining indicator calculations of a K-line pane: BRAR, CR, VR, OBV, ASI, EMV,
// WVAD, SAR, CCI, ROC and BIAS, under the same conventions as the first group (running
// sums only where they are exact, per-bar terms computed once).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charts/qzr_tech_pane.h"
#include "charts/tech_bars.h"
#include "charts/tech_math.h"
#include "charts/tech_window.h"

using namespace tech;

namespace {

using Line = qzrTechPane::Line;

// Terms below 2^33 in size: up to this many sum exactly in double.
constexpr std::size_t kExactWideTermCount = std::size_t{1} << 20;
// Terms below 2^31 in size (a price, a price difference of a quarter): up to this many.
constexpr std::size_t kExactPriceTermCount = std::size_t{1} << 22;

// The middle price of bar k, as CR takes it.
inline double crMiddle(const Bars& b, std::size_t k) { return static_cast<double>((H(b, k) + L(b, k) + C(b, k)) / 3); }

// The SAR lines of bars[0..size), each entry written once: SAR, direction, and the SAR
// again on rising and on falling bars (none where the SAR is not above 0).
struct SarOut {
  int64_t* sar;
  int64_t* dir;
  int64_t* rising;
  int64_t* falling;
  void put(std::size_t i, int64_t s, bool up) const {
    sar[i] = s;
    dir[i] = up ? 1 : 0;
    // Chosen by masks: which line a bar goes to follows the prices, and a branch on it
    // would often be mispredicted.
    const bool shown = s > 0;
    const int64_t toRising = -static_cast<int64_t>(shown & up), toFalling = -static_cast<int64_t>(shown & !up);
    rising[i] = (s & toRising) | (kNoValue & ~toRising);
    falling[i] = (s & toFalling) | (kNoValue & ~toFalling);
  }
};

// The acceleration factor after a bar: 0.02 more on a new extreme (adding 0.0 leaves it as
// it was), at least `floor` (0 changes nothing: the factor is never negative), at most 0.2.
// A new extreme follows the prices, so this takes no branch.
inline double sarFactor(double af, bool newExtreme, double floor) {
  static constexpr double kStep[2] = {0.0, 0.02};
#if defined(__SSE2__)
  const __m128d a = _mm_max_sd(_mm_add_sd(_mm_set_sd(af), _mm_load_sd(&kStep[newExtreme])), _mm_set_sd(floor));
  return _mm_cvtsd_f64(_mm_min_sd(a, _mm_set_sd(0.2)));
#else
  return std::min(std::max(af + kStep[newExtreme], floor), 0.2);
#endif
}

// One run of bars in one direction, from bar i (the bar after a start) until the
// direction turns or the bars end; returns the bar after the last one done and tells
// whether the direction turned. Every step waits for the SAR before it, so that chain is
// kept short: the SAR stays in a double (a whole number), truncated there.
//
// Each SAR lies between the one before and a high (the factor is at most 0.2), so it stays
// within the 32-bit prices: the plain conversion is trunc64's, and the double difference of
// two whole numbers is the exact one the integer subtraction gives.
template <bool kRising>
[[gnu::always_inline]] inline std::size_t sarRun(const qzrTechValue* bar, std::size_t i, std::size_t size,
                                                std::size_t n, double& af, int64_t& ep, int64_t& prev,
                                                const SarOut& out, bool& turned) {
  double prevD = static_cast<double>(prev);
  turned = false;
  for (; i < size; ++i) {
    // The highest high of bars i - n - 1 .. i - 2.
    int64_t hh = bar[i - n - 1].nHighPrice;
    for (std::size_t j = i - n; j + 1 < i; ++j) hh = std::max<int64_t>(hh, bar[j].nHighPrice);
    af = sarFactor(af, hh != ep, kRising ? 0.02 : 0.0);
    ep = hh;
    const double next = prevD + af * (static_cast<double>(hh) - prevD);
    const int64_t s = static_cast<int64_t>(next);
    const bool up = bar[i - 1].nClosePrice >= prev;
    out.put(i, s, up);
    prev = s;
    prevD = std::trunc(next);
    if (up != kRising) {
      turned = true;
      return i + 1;
    }
  }
  return i;
}

// The SAR over the bars with a window of n >= 1. Built twice where the processor may lack
// SSE4.1 (chosen when the program loads): with it, the truncation on the SAR's chain is one
// rounding instruction instead of a conversion to an integer and back.
QZR_SSE41_CLONES void sarLines(const qzrTechValue* bar, std::size_t size, std::size_t n, const SarOut& out) {
  for (std::size_t i = 0; i < std::min(n, size); ++i) {
    out.sar[i] = out.dir[i] = out.rising[i] = out.falling[i] = kNoValue;
  }
  bool rising = true;
  double af = 0;
  int64_t ep = 0, prev = 0;
  std::size_t i = n;
  while (i < size) {
    // A start: the window's extremes of bars i - n .. i - 1, the factor back to 0.
    int64_t hh = bar[i - n].nHighPrice, ll = bar[i - n].nLowPrice;
    for (std::size_t j = i - n; j < i; ++j) {
      hh = std::max<int64_t>(hh, bar[j].nHighPrice);
      ll = std::min<int64_t>(ll, bar[j].nLowPrice);
    }
    ep = hh;
    prev = rising ? ll : hh;
    out.put(i, prev, rising);
    af = 0;
    bool turned = false;
    i = rising ? sarRun<true>(bar, i + 1, size, n, af, ep, prev, out, turned)
               : sarRun<false>(bar, i + 1, size, n, af, ep, prev, out, turned);
    if (turned) rising = !rising;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// ROC of bars from `from` on, four a step, where the processor has AVX: one division
// instruction for four bars, each lane rounding as a single division does (see
// CalculateROCValues), and the quotients made whole numbers in the vector. A quotient is
// below 2^46 in size, so once truncated, adding 1.5 * 2^52 leaves it in the low bits of the
// sum, which one integer subtraction takes out. A zero base gives no value: its lane takes
// the no-value mark before the conversion. Returns the first bar left to do.
[[gnu::target("avx")]] std::size_t rocAvx(const qzrTechValue* bar, std::size_t from, std::size_t size, std::size_t n,
                                          int64_t* roc) {
  const __m256d scale = _mm256_set1_pd(10000.0), none = _mm256_set1_pd(static_cast<double>(kNoValue));
  const __m256d magic = _mm256_set1_pd(0x1.8p52);
  const __m128i magicBits = _mm_set1_epi64x(std::bit_cast<int64_t>(0x1.8p52));
  std::size_t i = from;
  for (; i + 4 <= size; i += 4) {
    const __m256d base = _mm256_cvtepi32_pd(_mm_set_epi32(bar[i + 3 - n].nClosePrice, bar[i + 2 - n].nClosePrice,
                                                          bar[i + 1 - n].nClosePrice, bar[i - n].nClosePrice));
    const __m256d close = _mm256_cvtepi32_pd(
        _mm_set_epi32(bar[i + 3].nClosePrice, bar[i + 2].nClosePrice, bar[i + 1].nClosePrice, bar[i].nClosePrice));
    const __m256d q = _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(close, base), scale), base);
    const __m256d shown = _mm256_blendv_pd(q, none, _mm256_cmp_pd(base, _mm256_setzero_pd(), _CMP_EQ_OQ));
    const __m256d sum = _mm256_add_pd(_mm256_round_pd(shown, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), magic);
    const __m128i lowHalf = _mm_sub_epi64(_mm_castpd_si128(_mm256_castpd256_pd128(sum)), magicBits);
    const __m128i highHalf = _mm_sub_epi64(_mm_castpd_si128(_mm256_extractf128_pd(sum, 1)), magicBits);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(roc + i), lowHalf);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(roc + i + 2), highHalf);
  }
  return i;
}
#endif

// CCI of bars from n - 1 on (n at most 2^22) where every typical price is below 2^30 in
// size: the average's terms summed in integers, and each deviation below 2^31, so its
// 32-bit conversion is trunc32's. `Deviations` gives the sum of the truncated deviations
// of a window from its average.
template <class Deviations>
[[gnu::always_inline]] inline void cciOfNarrowPrices(const qzrTechValue* bar, const double* typical, std::size_t size,
                                                     std::size_t n, int64_t* cci, Deviations deviations) {
  const double dn = static_cast<double>(n);
  auto quarter = [bar](std::size_t j) {
    return (static_cast<int64_t>(bar[j].nOpenPrice) + bar[j].nClosePrice + bar[j].nHighPrice + bar[j].nLowPrice) / 4;
  };
  int64_t total = 0;
  for (std::size_t j = 0; j + 1 < n; ++j) total += quarter(j);
  for (std::size_t i = n - 1; i < size; ++i) {
    const std::size_t from = i + 1 - n;
    total += quarter(i);
    const double ma = static_cast<double>(total) / dn;
    total -= quarter(from);
    const double md = deviations(typical + from, n, ma) / dn;
    cci[i] = md > 0 ? trunc32((typical[i] - ma) * 100000 / (md * 15)) : 0;
  }
}

// The sum of the truncated deviations, two converted at a time.
inline double narrowDeviations(const double* t, std::size_t n, double ma) {
  int64_t dev = 0;
  for (std::size_t j = 0; j < n; ++j) dev += static_cast<int32_t>(std::fabs(t[j] - ma));
  return static_cast<double>(dev);
}

#if defined(__x86_64__) && defined(__GNUC__)
// With AVX, four deviations a step, truncated where they are, in double: each is a whole
// number below 2^31 and at most 2^22 of them sum exactly, so the sum is the integer one.
[[gnu::target("avx")]] void cciOfNarrowPricesAvx(const qzrTechValue* bar, const double* typical, std::size_t size,
                                                 std::size_t n, int64_t* cci) {
  cciOfNarrowPrices(bar, typical, size, n, cci, [](const double* t, std::size_t count, double ma)
                                                    __attribute__((target("avx"))) {
    const __m256d mean = _mm256_set1_pd(ma), magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
    __m256d sum = _mm256_setzero_pd();
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
      const __m256d d = _mm256_and_pd(_mm256_sub_pd(_mm256_loadu_pd(t + j), mean), magnitude);
      sum = _mm256_add_pd(sum, _mm256_round_pd(d, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    }
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
    double dev = _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
    for (; j < count; ++j) dev += static_cast<double>(static_cast<int32_t>(std::fabs(t[j] - ma)));
    return dev;
  });
}
#endif

}  // namespace

// BRAR: buying and selling pressure against the previous close (BR) and the open (AR),
// scaled by 20000.
void qzrTechPane::CalculateBRARValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 2) return;
  makeLines(valueNums());
  if (p[0] < 1) return;
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  Line& br = ayParamsValue_[0];
  Line& ar = ayParamsValue_[1];
  markNoValue(2);
  // Bar j's four pressures, each below 2^33.
  struct Pressure {
    int64_t brA, brB, arA, arB;
  };
  auto pressure = [&b](std::size_t j) {
    return Pressure{std::max<int64_t>(H(b, j) - C(b, j - 1), 0), std::max<int64_t>(C(b, j - 1) - L(b, j), 0),
                    std::max<int64_t>(H(b, j) - O(b, j), 0), std::max<int64_t>(O(b, j) - L(b, j), 0)};
  };
  const bool running = n <= kExactWideTermCount;
  int64_t sums[4] = {0, 0, 0, 0};
  auto addTo = [&sums](const Pressure& q, int64_t sign) {
    sums[0] += sign * q.brA;
    sums[1] += sign * q.brB;
    sums[2] += sign * q.arA;
    sums[3] += sign * q.arB;
  };
  if (running) {
    for (std::size_t j = 1; j < n && j < b.size(); ++j) addTo(pressure(j), 1);
  }
  for (std::size_t i = n; i < b.size(); ++i) {
    double brA = 0, brB = 0, arA = 0, arB = 0;
    if (running) {
      addTo(pressure(i), 1);
      brA = static_cast<double>(sums[0]);
      brB = static_cast<double>(sums[1]);
      arA = static_cast<double>(sums[2]);
      arB = static_cast<double>(sums[3]);
      addTo(pressure(i + 1 - n), -1);
    } else {
      for (std::size_t j = i + 1 - n; j <= i; ++j) {
        const Pressure q = pressure(j);
        brA += static_cast<double>(q.brA);
        brB += static_cast<double>(q.brB);
        arA += static_cast<double>(q.arA);
        arB += static_cast<double>(q.arB);
      }
    }
    br[i] = brA == 0 || brB == 0 ? 0 : trunc32(brA * 20000 / brB);
    ar[i] = arA == 0 || arB == 0 ? 0 : trunc32(arA * 20000 / arB);
  }
}

// CR against the previous bar's middle price, and its averages moved to the right.
void qzrTechPane::CalculateCRValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (valueNums() < 5 || static_cast<int32_t>(p.size()) < valueNums() || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  // Bar j's pull above and below the previous middle price: whole numbers below 2^33.
  auto upTerm = [&b](std::size_t j) { return std::max(static_cast<double>(H(b, j)) - crMiddle(b, j - 1), 0.0); };
  auto downTerm = [&b](std::size_t j) { return std::max(crMiddle(b, j - 1) - static_cast<double>(L(b, j)), 0.0); };

  Line& cr = ayParamsValue_[0];
  cr.assign(b.size(), kNoValue);
  const bool running = n <= kExactWideTermCount;
  int64_t upSum = 0, downSum = 0;
  if (running) {
    for (std::size_t j = 1; j < n && j < b.size(); ++j) {
      upSum += static_cast<int64_t>(upTerm(j));
      downSum += static_cast<int64_t>(downTerm(j));
    }
  }
  for (std::size_t i = n; i < b.size(); ++i) {
    double u = 0, d = 0;
    if (running) {
      upSum += static_cast<int64_t>(upTerm(i));
      downSum += static_cast<int64_t>(downTerm(i));
      u = static_cast<double>(upSum);
      d = static_cast<double>(downSum);
      upSum -= static_cast<int64_t>(upTerm(i + 1 - n));
      downSum -= static_cast<int64_t>(downTerm(i + 1 - n));
    } else {
      for (std::size_t j = i + 1 - n; j <= i; ++j) {
        u += upTerm(j);
        d += downTerm(j);
      }
    }
    cr[i] = d == 0 ? 0 : trunc32(u / d * 10000);
  }

  for (std::size_t line = 1; line < ayParamsValue_.size(); ++line) {
    Line& out = ayParamsValue_[line];
    out.assign(b.size(), kNoValue);
    const int64_t m = p[line];
    if (m < 1) continue;
    const std::size_t um = static_cast<std::size_t>(m);
    const auto shift = static_cast<std::size_t>(static_cast<double>(m) / 2.5 + 1);
    // The average of the m CR values ending at k, summed in single precision.
    auto average = [&](std::size_t k) -> int64_t {
      if (k + 1 < um) return kNoValue;
      float sum = 0;
      for (std::size_t j = k + 1 - um; j <= k; ++j) {
        if (cr[j] == kNoValue) return kNoValue;
        sum += static_cast<float>(cr[j]);
      }
      return trunc64(static_cast<double>(sum / static_cast<float>(m)));
    };
    // The same averages from a running window: a float sum of whole numbers is exact while
    // their sizes add up to at most 2^24.
    ExactWindowSum window;
    std::size_t noValues = 0;
    for (std::size_t k = 0; k + shift < b.size(); ++k) {
      if (cr[k] == kNoValue) ++noValues;
      else window.add(cr[k]);
      if (k >= um) {
        if (cr[k - um] == kNoValue) --noValues;
        else window.remove(cr[k - um]);
      }
      int64_t value = kNoValue;
      if (k + 1 >= um && noValues == 0) {
        value = window.exactWithin(kExactInFloat)
                    ? trunc64(static_cast<double>(static_cast<float>(window.sum()) / static_cast<float>(m)))
                    : average(k);
      }
      out[k + shift] = value;
    }
  }
}

// VR: volume on rising against falling closes, unchanged closes counted half to each.
void qzrTechPane::CalculateVRValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  const double div = lDiv_;
  Line& vr = ayParamsValue_[0];
  vr.assign(b.size(), kNoValue);
  if (b.size() <= n) return;
  // Each bar's volume once, as its rising, falling and unchanged share (two of them 0).
  // Adding 0 leaves a sum that starts at +0 unchanged, so the window sums below are the
  // sums of the volumes of each kind, in bar order, as before.
  double* terms = realScratch(3 * b.size());
  for (std::size_t j = 1; j < b.size(); ++j) {
    const double v = V(b, j) / div;
    const bool rising = C(b, j) > C(b, j - 1), falling = C(b, j) < C(b, j - 1);
    terms[3 * j] = rising ? v : 0.0;
    terms[3 * j + 1] = falling ? v : 0.0;
    terms[3 * j + 2] = rising || falling ? 0.0 : v;
  }
  for (std::size_t i = n; i < b.size(); ++i) {
    double up = 0, down = 0, flat = 0;
    for (const double* t = terms + 3 * (i + 1 - n); t != terms + 3 * (i + 1); t += 3) {
      up += t[0];
      down += t[1];
      flat += t[2];
    }
    const double denominator = down + flat / 2;
    vr[i] = denominator == 0 ? 0 : trunc32((up + flat / 2) * 10000 / denominator);
  }
}

// OBV: running sum of turnover signed by the close's direction; the first bar decides
// whether amounts are scaled down by 100.
void qzrTechPane::CalculateOBVValues() {
  if (!beginLines()) return;
  if (valueNums() < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  Line& obv = ayParamsValue_[0];
  obv.assign(b.size(), kNoValue);
  if (b.empty()) return;
  const double f = V(b, 0) * static_cast<double>(C(b, 0)) / 1000000 > 268435455 ? 100 : 1;
  obv[0] = 0;
  for (std::size_t k = 1; k < b.size(); ++k) {
    const int64_t amount = trunc32(V(b, k) * static_cast<double>(C(b, k)) / 1000000 / f);
    if (C(b, k) > C(b, k - 1)) obv[k] = obv[k - 1] + amount;
    else if (C(b, k) < C(b, k - 1)) obv[k] = obv[k - 1] - amount;
    else obv[k] = obv[k - 1];
  }
}

// ASI: accumulated swing index, in integers with 64-bit products.
void qzrTechPane::CalculateASIValues() {
  if (!beginLines()) return;
  if (valueNums() < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  Line& asi = ayParamsValue_[0];
  asi.assign(b.size(), kNoValue);
  for (std::size_t k = 1; k < b.size(); ++k) {
    const std::size_t p = k - 1;
    const int64_t a = std::llabs(H(b, k) - C(b, p));
    const int64_t bb = std::llabs(L(b, k) - C(b, p));
    const int64_t cc = std::llabs(H(b, k) - L(b, p));
    const int64_t d = std::llabs(C(b, p) - O(b, p));
    const int64_t x = (C(b, k) - C(b, p)) + (C(b, k) - O(b, k)) / 2 + (C(b, p) - O(b, p));
    int64_t r;
    if (a >= bb && a >= cc) r = a + bb / 2 + d / 4;
    else if (bb >= a && bb >= cc) r = bb + a / 2 + d / 4;
    else r = cc + d / 4;
    const int64_t si = r == 0 ? 0 : std::max(a, bb) * x * 50 / (r * 38);
    asi[k] = k == 1 ? si : asi[k - 1] + si;
  }
}

// EMV: ease of movement over N bars, and its M-bar average (EMVA).
void qzrTechPane::CalculateEMVValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 2 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  const int64_t m = p[1];
  Line& emv = ayParamsValue_[0];
  Line& emva = ayParamsValue_[1];
  markNoValue(2);
  if (b.size() <= n) return;
  // Each bar's movement term once; a skipped bar adds 0, which leaves the sum unchanged.
  double* terms = realScratch(b.size());
  for (std::size_t j = 1; j < b.size(); ++j) {
    terms[j] = 0.0;
    if (H(b, j) == L(b, j) || trunc64(V(b, j)) < 1) continue;
    const double br = static_cast<double>((H(b, j) + L(b, j) + 2 * C(b, j)) / 4) * V(b, j) /
                      static_cast<double>(H(b, j) - L(b, j));
    if (br == 0) continue;
    const int64_t move = (H(b, j) + L(b, j)) / 2 - (H(b, j - 1) + L(b, j - 1)) / 2;
    terms[j] = static_cast<double>(move) * 1e9 / br;
  }
  for (std::size_t i = n; i < b.size(); ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) sum += terms[j];
    emv[i] = trunc64(sum / static_cast<double>(n));
  }
  if (m < 1) {
    for (std::size_t i = n; i < b.size(); ++i) emva[i] = 0;
    return;
  }
  const std::size_t um = static_cast<std::size_t>(m);
  ExactWindowSum window;
  for (std::size_t i = n; i < b.size(); ++i) {
    window.add(emv[i]);
    if (i >= n + um) window.remove(emv[i - um]);
    if (i + 1 < n + um) continue;
    double sum = 0;
    if (window.exactWithin(kExactInDouble)) {
      sum = static_cast<double>(window.sum());
    } else {
      for (std::size_t j = i + 1 - um; j <= i; ++j) sum += static_cast<double>(emv[j]);
    }
    emva[i] = trunc64(sum / static_cast<double>(m));
  }
}

// WVAD: volume weighted by where the close lies between open and the bar's range.
void qzrTechPane::CalculateWVADValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t n = p[0];
  Line& wvad = ayParamsValue_[0];
  if (n < 1) {
    wvad.assign(b.size(), 0);
    return;
  }
  wvad.assign(b.size(), kNoValue);
  const std::size_t un = static_cast<std::size_t>(n);
  if (b.size() < un) return;
  const double div = lDiv_;
  // Each bar's weighted volume once; a bar that adds nothing adds 0.
  double* terms = realScratch(b.size());
  for (std::size_t j = 0; j < b.size(); ++j) {
    const double v = V(b, j) / div;
    terms[j] = H(b, j) == L(b, j) || v <= 0 ? 0.0
                                            : static_cast<double>(C(b, j) - O(b, j)) * v / static_cast<double>(H(b, j) - L(b, j));
  }
  for (std::size_t i = un - 1; i < b.size(); ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - un; j <= i; ++j) sum += terms[j];
    wvad[i] = trunc32(sum * 100 / static_cast<double>(n));
  }
}

// SAR: stop and reverse with the fixed step 0.02 and cap 0.2; EP is always a highest high.
// Lines: SAR, direction (1 rising), SAR on rising bars, SAR on falling bars.
void qzrTechPane::CalculateSARValues() {
  if (!beginLines()) return;
  const auto& p = params();
  // Without a window of at least one bar there is nothing to take highs and lows from.
  if (p.empty() || valueNums() < 4 || p[0] < 1) return;
  const Bars& b = bars();
  // The four lines get every entry written once, below; further lines shown stay empty.
  makeSizedLines(4, b.size());
  makeLines(valueNums() - 4);
  sarLines(b.data(), b.size(), static_cast<std::size_t>(p[0]),
           {ayParamsValue_[0].data(), ayParamsValue_[1].data(), ayParamsValue_[2].data(), ayParamsValue_[3].data()});
}

// CCI in hundredths of the usual units, over the typical price (O + C + H + L) / 4.
void qzrTechPane::CalculateCCIValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1 || p[0] < 1) return;
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  const double dn = static_cast<double>(n);
  // The first line gets every entry written once, below; further lines shown stay empty.
  makeSizedLines(1, b.size());
  makeLines(valueNums() - 1);
  int64_t* cci = ayParamsValue_[0].data();
  std::fill(cci, cci + std::min(n - 1, b.size()), kNoValue);
  if (b.size() < n) {
    std::fill(cci, cci + b.size(), kNoValue);
    return;
  }
  auto sum4 = [&](std::size_t j) { return O(b, j) + C(b, j) + H(b, j) + L(b, j); };
  // Each bar's typical price once, exactly (a whole number times 0.25).
  double* typical = realScratch(b.size());
  double largestTypical = 0;
  for (std::size_t j = 0; j < b.size(); ++j) {
    typical[j] = static_cast<double>(sum4(j)) * 0.25;
    largestTypical = std::max(largestTypical, std::fabs(typical[j]));
  }
  // With every typical price (and so the average) below 2^30 in size, each deviation is
  // below 2^31: trunc32 of it is a plain conversion, and |trunc(d)| = trunc(|d|).
  const bool narrow = largestTypical < 0x1p30;
  // The average's terms (whole quarters) and the deviations (truncated to 32 bits) are whole
  // numbers below 2^31: up to 2^22 of them sum exactly, so integer sums give the double sums.
  const bool exact = n <= kExactPriceTermCount;
  if (exact && narrow) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool haveAvx = __builtin_cpu_supports("avx");
    if (haveAvx) {
      cciOfNarrowPricesAvx(b.data(), typical, b.size(), n, cci);
      return;
    }
#endif
    cciOfNarrowPrices(b.data(), typical, b.size(), n, cci, narrowDeviations);
    return;
  }
  int64_t total = 0;
  if (exact) {
    for (std::size_t j = 0; j + 1 < n; ++j) total += sum4(j) / 4;
  }
  for (std::size_t i = n - 1; i < b.size(); ++i) {
    const std::size_t from = i + 1 - n;
    double ma = 0, md = 0;
    if (exact) {
      total += sum4(i) / 4;
      ma = static_cast<double>(total) / dn;
      total -= sum4(from) / 4;
      int64_t dev = 0;
      for (std::size_t j = from; j <= i; ++j) dev += std::llabs(trunc32Number(typical[j] - ma));
      md = static_cast<double>(dev) / dn;
    } else {
      double sum = 0;
      for (std::size_t j = from; j <= i; ++j) sum += static_cast<double>(sum4(j) / 4);
      ma = sum / dn;
      double dev = 0;
      for (std::size_t j = from; j <= i; ++j) dev += static_cast<double>(std::llabs(trunc32(typical[j] - ma)));
      md = dev / dn;
    }
    cci[i] = md > 0 ? trunc32((typical[i] - ma) * 100000 / (md * 15)) : 0;
  }
}

// ROC: change of the close over N bars, in hundredths of a percent.
void qzrTechPane::CalculateROCValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1 || p[0] < 1) return;
  const Bars& b = bars();
  // The first line gets every entry written below, once, front to back; further lines shown
  // stay empty.
  makeSizedLines(1, b.size());
  makeLines(valueNums() - 1);
  const std::size_t n = static_cast<std::size_t>(p[0]);
  int64_t* roc = ayParamsValue_[0].data();
  std::fill(roc, roc + std::min(n, b.size()), kNoValue);
  // The integer quotient a / base, by a double division: with |a| below 2^53 (here below
  // 2^46) the quotient's rounding error is smaller than its distance to the next whole
  // number, so truncating it gives the integer division's result. The divisions bound the
  // loop; two bars share one division instruction, each lane rounding as a single one does.
  auto change = [&](std::size_t i, int64_t& a) {
    const int64_t base = C(b, i - n);
    a = (C(b, i) - base) * 10000;
    return base;
  };
  std::size_t i = n;
  const qzrTechValue* bar = b.data();
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool haveAvx = __builtin_cpu_supports("avx");
  if (haveAvx) i = rocAvx(bar, i, b.size(), n, roc);
#endif
#if defined(__SSE2__)
  // In double, (C - base) * 10000 is the same whole number (below 2^46): no integer steps.
  // A zero base divides into infinity or not-a-number, which is never converted: that bar
  // has no value.
  const __m128d scale = _mm_set1_pd(10000.0);
  for (; i + 2 <= b.size(); i += 2) {
    const int32_t base0 = bar[i - n].nClosePrice, base1 = bar[i + 1 - n].nClosePrice;
    const __m128d base = _mm_set_pd(base1, base0);
    const __m128d q = _mm_div_pd(_mm_mul_pd(_mm_sub_pd(_mm_set_pd(bar[i + 1].nClosePrice, bar[i].nClosePrice), base), scale),
                                 base);
    roc[i] = base0 == 0 ? kNoValue : static_cast<int64_t>(_mm_cvtsd_f64(q));
    roc[i + 1] = base1 == 0 ? kNoValue : static_cast<int64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(q, q)));
  }
#endif
  for (; i < b.size(); ++i) {
    int64_t a = 0;
    const int64_t base = change(i, a);
    roc[i] = base == 0 ? kNoValue : static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(base));
  }
}

// BIAS: the close against the mean of the N closes before it, in whole percent.
void qzrTechPane::CalculateBIASValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 3 || valueNums() < 3 || p[0] < 1 || p[1] < 1 || p[2] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  for (std::size_t line = 0; line < 3; ++line) {
    Line& out = ayParamsValue_[line];
    out.assign(b.size(), kNoValue);
    const std::size_t n = static_cast<std::size_t>(p[line]);
    int64_t sum = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (i >= n) {
        out[i] = sum == 0 ? 0 : (C(b, i) * static_cast<int64_t>(n) - sum) * 100 / sum;
        sum -= C(b, i - n);
      }
      sum += C(b, i);
    }
  }
}
