/*
 * Recomputes technical indicator lines for a chart pane straight from its bars, using plain loops
 * over the bars. calculate() picks a routine by KLineZhibiao_, and that routine fills the shared
 * ayParamsValue_, whose lines hold one entry per bar once filled. The routines run in a set order:
 * beginLines() drops the old result, the parameters and line count are checked, the lines are
 * created and sized, and then bars are walked from oldest index to newest. Bars without enough
 * history keep kNoValue. Many steps convert to whole numbers in the middle of a formula, so
 * reordering the arithmetic can change the last digits.
 */
#include "indicators_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "charts/qzr_tech_indicator_table.h"
#include "charts/tech_bars.h"
#include "charts/tech_math.h"
#include "core/qzr_compress.h"

namespace indicatorref {

using namespace tech;

using Line = ReferencePane::Line;

// Highest high and lowest low of bars [from, to].
static std::pair<int64_t, int64_t> refHighLow(const Bars& b, std::size_t from, std::size_t to) {
  // The scan is seeded from bar from, so that bar must exist; both ends are included and the
  // indices are not checked here.
  int64_t hh = H(b, from), ll = L(b, from);
  for (std::size_t j = from + 1; j <= to; ++j) {
    hh = std::max(hh, H(b, j));
    ll = std::min(ll, L(b, j));
  }
  return {hh, ll};
}

// Mean of the n entries of a line ending at i, or nothing when one of them has no value.
static std::optional<double> refMeanOfLine(const Line& line, std::size_t i, int64_t n) {
  // A window longer than the entries up to i is refused before the unsigned start index is
  // computed, which would otherwise wrap. With i = 3 and n = 5, 4 < 5 gives no mean.
  if (n < 1 || static_cast<int64_t>(i) + 1 < n) return std::nullopt;
  double sum = 0;
  for (std::size_t j = i + 1 - static_cast<std::size_t>(n); j <= i; ++j) {
    // A single missing entry voids the whole mean, so an average starts n - 1 entries after its
    // source line does, and a gap in the source blanks the n means that cover it.
    if (line[j] == kNoValue) return std::nullopt;
    sum += static_cast<double>(line[j]);
  }
  return sum / static_cast<double>(n);
}

// The result is returned by value, so the caller's lines are separate from the member. A value
// without a case runs no routine, and ayParamsValue_ is then returned as it stands.
std::vector<Line> ReferencePane::calculate() {
  switch (KLineZhibiao_) {
    case kTechKLine: case kTechVOL: CalculateMAParamValues(); break;
    case kTechMACD: CalculateMACDValues(); break;
    case kTechDMI: CalculateDMIValues(); break;
    case kTechDMA: CalculateDMAValues(); break;
    case kTechTRIX: CalculateTRIXValues(); break;
    case kTechBRAR: CalculateBRARValues(); break;
    case kTechVR: CalculateVRValues(); break;
    case kTechOBV: CalculateOBVValues(); break;
    case kTechASI: CalculateASIValues(); break;
    case kTechEMV: CalculateEMVValues(); break;
    case kTechWVAD: CalculateWVADValues(); break;
    case kTechRSI: CalculateRSIValues(); break;
    case kTechWR: CalculateWRValues(); break;
    case kTechKDJ: CalculateKDJValues(); break;
    case kTechCCI: CalculateCCIValues(); break;
    case kTechROC: CalculateROCValues(); break;
    case kTechBOLL: CalculateBOLLValues(); break;
    case kTechBIAS: CalculateBIASValues(); break;
    case kTechCR: CalculateCRValues(); break;
    case kTechSAR: CalculateSARValues(); break;
    default: break;
  }
  return ayParamsValue_;
}

// Clearing comes before the parameter test, so a routine that stops early returns no lines instead
// of those of an earlier run. The routines read params() only after this returns true.
bool ReferencePane::beginLines() {
  ayParamsValue_.clear();
  return techParamSet_.has_value();
}

// A negative count becomes zero. The new lines have no entries yet, so they must be sized with
// assign or markNoValue() before they are indexed.
void ReferencePane::makeLines(int32_t n) {
  ayParamsValue_.assign(static_cast<std::size_t>(std::max(0, n)), Line{});
}

// Only the first count lines get entries. If valueNums() asks for more lines than a routine
// computes, the extra ones stay empty.
void ReferencePane::markNoValue(std::size_t count) {
  const std::size_t size = bars().size();
  for (std::size_t k = 0; k < count && k < ayParamsValue_.size(); ++k) ayParamsValue_[k].assign(size, kNoValue);
}

// Appends to ayParamsValue_ and therefore relies on beginLines() having cleared it. Parameters 6,
// 0, 12 append one line and then return false; the caller stops there, leaving that line without
// entries.
bool ReferencePane::makeParameterLines() {
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, valueNums())), params().size());
  for (std::size_t j = 0; j < count; ++j) {
    if (params()[j] < 1) return false;
    ayParamsValue_.emplace_back();
  }
  return true;
}

// Moving averages of closes (K-line) or volumes (VOL), one line per parameter shown.
void ReferencePane::CalculateMAParamValues() {
  if (!beginLines()) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const bool volume = KLineZhibiao_ == kTechVOL;
  // Lines beyond the number of parameters exist but stay empty.
  const std::size_t lines = std::min<std::size_t>(ayParamsValue_.size(), params().size());
  for (std::size_t j = 0; j < lines; ++j) {
    Line& line = ayParamsValue_[j];
    line.assign(b.size(), kNoValue);
    const int64_t n = params()[j];
    // An unusable period affects its own line only, which keeps kNoValue on every bar.
    if (n < 1) continue;
    double sum = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      // The sum rolls: bar i enters and bar i - n leaves, so it covers bars i - n + 1 to i. With n
      // = 3, bar 3 enters as bar 0 leaves; the first average is written at bar 2.
      sum += volume ? b[i].ulTotal_h : static_cast<double>(C(b, i));
      if (static_cast<int64_t>(i) >= n) sum -= volume ? b[i - n].ulTotal_h : static_cast<double>(C(b, i - n));
      if (static_cast<int64_t>(i) >= n - 1) line[i] = trunc64(sum / static_cast<double>(n));
    }
  }
}

// MACD over the price (H + L + 2C) / 4, with the fixed smoothing factors 0.1538, 0.0741
// and 0.2; the parameters give only the warm-up lengths and the first averages' divisors.
void ReferencePane::CalculateMACDValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 3 || valueNums() < 3 || p[0] < 1 || p[1] < 1 || p[2] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t m = p[0], s = p[1], l = p[2];
  Line& bar = ayParamsValue_[0];
  Line& difLine = ayParamsValue_[1];
  Line& deaLine = ayParamsValue_[2];
  markNoValue(3);
  double a = 0, lng = 0, dea = 0;
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    const int64_t i = static_cast<int64_t>(idx);
    // The weighted sum is an integer but is scaled as a double, which keeps the quarters: H = 12,
    // L = 9, C = 11 gives 43 * 0.25 = 10.75.
    const double price = static_cast<double>(H(b, idx) + L(b, idx) + 2 * C(b, idx)) * 0.25;
    // The variable a has two meanings: a running sum up to bar s - 2, then an average from bar s -
    // 1. With s = 12, bars 0 to 10 are summed, bar 11 divides by 12, and bar 12 is the first
    // smoothed one. The variable lng works the same way with l.
    if (i < s - 1) a += price;
    else if (i == s - 1) a = (a + price) / static_cast<double>(s);
    else a = a + (price - a) * 0.1538;
    if (i < l - 1) lng += price;
    else if (i == l - 1) lng = (lng + price) / static_cast<double>(l);
    else lng = lng + (price - lng) * 0.0741;
    // Both averages must be updated before this skip, because warm-up bars still feed them.
    if (i < l - 1) continue;

    const double dif = a - lng;
    difLine[idx] = qzrRoundHalfAway(dif);
    if (i == l - 1) {
      dea = dif;
      continue;
    }
    // The first m differences are summed before dea becomes an average. With l = 26 and m = 9,
    // they come from bars 25 to 33, and bar 33 divides by 9 and writes the first dea and bar
    // values.
    if (i < m + l - 2) {
      dea += dif;
      continue;
    }
    dea = i == m + l - 2 ? (dea + dif) / static_cast<double>(m) : dea + (dif - dea) * 0.2;
    deaLine[idx] = qzrRoundHalfAway(dea);
    // The bar uses the unrounded values, so it need not equal twice the difference of the two
    // drawn lines. With dif = 1.4 and dea = 0.8 it is 1.2, rounded to 1, while both lines show 1.
    bar[idx] = qzrRoundHalfAway(2 * (dif - dea));
  }
}

// KDJ with a window of N + 1 bars, in hundredths of a percent.
void ReferencePane::CalculateKDJValues() {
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
  int64_t k = 5000, d = 5000;
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    const int64_t i = static_cast<int64_t>(idx);
    if (i < n - 1) continue;
    // The window below reaches back to bar i - n, which does not exist yet at bar n - 1. That bar
    // shows the neutral 5000, the same value that seeds k and d.
    if (i == n - 1) {
      kl[idx] = dl[idx] = jl[idx] = 5000;
      continue;
    }
    const auto [hhv, llv] = refHighLow(b, static_cast<std::size_t>(i - n), idx);
    // A window with no price range gives 0 instead of dividing by zero.
    const int64_t rsv = hhv == llv ? 0 : trunc32(static_cast<double>(C(b, idx) - llv) * 10000.0 / static_cast<double>(hhv - llv));
    // Integer division at each step is part of the result, and d uses the k just updated. From
    // 5000 and 5000, rsv = 8000 gives k = 18000 / 3 = 6000, d = 16000 / 3 = 5333 and j = 18000 -
    // 10666 = 7334.
    k = (rsv + 2 * k) / 3;
    d = (k + 2 * d) / 3;
    kl[idx] = k;
    dl[idx] = d;
    jl[idx] = 3 * k - 2 * d;
  }
}

// RSI, one line per parameter; a parameter below 1 leaves every line empty.
void ReferencePane::CalculateRSIValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1) return;
  if (!makeParameterLines()) return;
  const Bars& b = bars();
  for (std::size_t j = 0; j < ayParamsValue_.size(); ++j) {
    Line& line = ayParamsValue_[j];
    line.assign(b.size(), kNoValue);
    const int64_t n = p[j];
    double u = 0, d = 0, au = 0, ad = 0;
    // Bar 0 has no previous close, so changes start at bar 1 and the first value falls on bar n.
    for (std::size_t idx = 1; idx < b.size(); ++idx) {
      const int64_t i = static_cast<int64_t>(idx);
      const int64_t change = C(b, idx) - C(b, idx - 1);
      if (i <= n) {
        if (change > 0) u += static_cast<double>(change);
        if (change < 0) d -= static_cast<double>(change);
        if (i < n) continue;
        // The averages are seeded at ten times the price change, so later changes are multiplied
        // by 10 as well before they are blended in.
        au = u * 10 / static_cast<double>(n);
        ad = d * 10 / static_cast<double>(n);
        // Adding 5 before dividing by 10 rounds the last digit. Gains of 3 and losses of 1 give
        // 75000, then 75005 / 10, stored as 7500. If no close changed, the result is 0.
        line[idx] = au + ad == 0 ? 0 : trunc64((u * 100000 / (u + d) + 5) / 10);
        continue;
      }
      const double up = change > 0 ? static_cast<double>(change) * 10 : 0;
      const double down = change < 0 ? static_cast<double>(-change) * 10 : 0;
      // The old average keeps weight n - 1 and the new change gets weight 1: with n = 5, au = 20
      // and a rise of 3, the result is (80 + 30) / 5 = 22.
      au = (au * static_cast<double>(n - 1) + up) / static_cast<double>(n);
      ad = (ad * static_cast<double>(n - 1) + down) / static_cast<double>(n);
      line[idx] = au + ad == 0 ? 0 : trunc64((au * 100000 / (au + ad) + 5) / 10);
    }
  }
}

// Williams %R, one line per parameter, in hundredths of a percent.
void ReferencePane::CalculateWRValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1) return;
  if (!makeParameterLines()) return;
  const Bars& b = bars();
  for (std::size_t j = 0; j < ayParamsValue_.size(); ++j) {
    Line& line = ayParamsValue_[j];
    line.assign(b.size(), kNoValue);
    const int64_t n = p[j];
    for (std::size_t idx = 0; idx < b.size(); ++idx) {
      if (static_cast<int64_t>(idx) < n - 1) continue;
      // The window is exactly n bars including the current one, one bar shorter than the KDJ
      // window for the same parameter.
      const auto [hhv, llv] = refHighLow(b, idx + 1 - static_cast<std::size_t>(n), idx);
      // The distance is measured down from the high: with a high of 120, a low of 100 and a close
      // of 105, it is 15 * 10000 / 20 = 7500. A flat window gives 0.
      line[idx] = hhv == llv ? 0 : trunc64(static_cast<double>(hhv - C(b, idx)) * 10000.0 / static_cast<double>(hhv - llv));
    }
  }
}

// Bollinger bands: middle line, and K standard deviations above and below it.
void ReferencePane::CalculateBOLLValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 3 || p[0] < 1 || p[1] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t n = p[0], k = p[1];
  Line& mid = ayParamsValue_[0];
  Line& up = ayParamsValue_[1];
  Line& low = ayParamsValue_[2];
  markNoValue(3);
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    if (static_cast<int64_t>(idx) < n - 1) continue;
    const std::size_t from = idx + 1 - static_cast<std::size_t>(n);
    double sum = 0;
    for (std::size_t j = from; j <= idx; ++j) sum += static_cast<double>(C(b, j));
    // The mean becomes an integer before the deviations are taken, so the variance is measured
    // around the drawn middle line, not the exact mean.
    const int64_t m = trunc64(sum / static_cast<double>(n));
    double var = 0;
    for (std::size_t j = from; j <= idx; ++j) {
      const double dev = static_cast<double>(C(b, j) - m);
      var += dev * dev;
    }
    var /= static_cast<double>(n);
    // The width is converted once and used for both bands, which keeps them symmetric. Closes 10
    // and 14 with n = 2 and k = 2 give m = 12, variance 4 and width 4, so the bands are 16 and 8.
    const int64_t width = trunc64(static_cast<double>(k) * std::sqrt(var));
    mid[idx] = m;
    up[idx] = m + width;
    low[idx] = m - width;
  }
}

// DMI: +DI, -DI, ADX and ADXR, in hundredths of a percent.
void ReferencePane::CalculateDMIValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 4 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t n = p[0];
  const std::size_t size = b.size();
  Line& pdi = ayParamsValue_[0];
  Line& mdi = ayParamsValue_[1];
  Line& adx = ayParamsValue_[2];
  Line& adxr = ayParamsValue_[3];
  markNoValue(4);

  std::vector<int64_t> dx(size, 0);
  // Each window bar is compared with the one before it, so the first full window ends at bar n and
  // covers bars 1 to n.
  for (std::size_t idx = static_cast<std::size_t>(n); idx < size; ++idx) {
    double tr = 0, pdm = 0, mdm = 0;
    for (std::size_t j = idx + 1 - static_cast<std::size_t>(n); j <= idx; ++j) {
      const int64_t prevC = C(b, j - 1);
      tr += static_cast<double>(std::max({std::llabs(H(b, j) - L(b, j)), std::llabs(H(b, j) - prevC), std::llabs(L(b, j) - prevC)}));
      const int64_t up = std::max<int64_t>(H(b, j) - H(b, j - 1), 0);
      const int64_t down = std::max<int64_t>(L(b, j - 1) - L(b, j), 0);
      // Only the larger of the two moves counts, and a tie counts for neither. A high up by 5 with
      // a low down by 3 adds 5 to pdm and nothing to mdm.
      if (up > down) pdm += static_cast<double>(up);
      if (down > up) mdm += static_cast<double>(down);
    }
    pdi[idx] = tr == 0 ? 0 : trunc64(pdm * 10000 / tr);
    mdi[idx] = tr == 0 ? 0 : trunc64(mdm * 10000 / tr);
    const int64_t sum = pdi[idx] + mdi[idx];
    // This works on the stored integer values, not on the raw sums: 3000 and 1000 give 2000 *
    // 10000 / 4000 = 5000.
    dx[idx] = sum == 0 ? 0 : std::llabs(pdi[idx] - mdi[idx]) * 10000 / sum;
  }
  // The first ADX is the plain mean of dx over bars n + 1 to 2n, which is n values; with n = 14,
  // bars 15 to 28. Later bars build on the previous ADX, so they must be computed in ascending
  // order.
  const std::size_t first = static_cast<std::size_t>(2 * n);
  if (first < size) {
    int64_t total = 0;
    for (std::size_t j = static_cast<std::size_t>(n) + 1; j <= first; ++j) total += dx[j];
    adx[first] = total / n;
    for (std::size_t idx = first + 1; idx < size; ++idx) adx[idx] = ((n - 1) * adx[idx - 1] + dx[idx]) / n;
  }
  // Starting at 3n keeps idx - n at 2n or later, where ADX has a value. An earlier start would
  // average kNoValue into the result.
  for (std::size_t idx = static_cast<std::size_t>(3 * n); idx < size; ++idx) {
    adxr[idx] = trunc64(static_cast<double>(adx[idx] + adx[idx - static_cast<std::size_t>(n)]) * 0.5);
  }
}

// DMA: short minus long average of closes, and its average (AMA).
void ReferencePane::CalculateDMAValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 2 || p[0] < 1 || p[1] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  // Sorting the two periods makes their order in the parameters irrelevant. The shorter one is
  // also the averaging length of AMA.
  const int64_t s = std::min(p[0], p[1]), l = std::max(p[0], p[1]);
  Line& dma = ayParamsValue_[0];
  Line& ama = ayParamsValue_[1];
  markNoValue(2);
  double shortSum = 0, longSum = 0;
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    const int64_t i = static_cast<int64_t>(idx);
    shortSum += static_cast<double>(C(b, idx));
    longSum += static_cast<double>(C(b, idx));
    if (i >= s) shortSum -= static_cast<double>(C(b, idx - s));
    if (i >= l) longSum -= static_cast<double>(C(b, idx - l));
    if (i < l - 1) continue;
    dma[idx] = trunc32(shortSum / static_cast<double>(s) - longSum / static_cast<double>(l));
    // AMA needs s entries of dma, the first of which is at bar l - 1. With s = 10 and l = 50, it
    // starts at bar 58.
    if (i >= l + s - 2) {
      if (auto mean = refMeanOfLine(dma, idx, s)) ama[idx] = trunc32(*mean);
    }
  }
}

// TRIX: triple exponential smoothing in single precision, its rate of change in
// thousandths of a percent, and the average of that rate (TMA).
void ReferencePane::CalculateTRIXValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 2 || p[0] < 1 || p[1] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  // The larger parameter is the smoothing period and the smaller one is the averaging length,
  // whichever comes first.
  const int64_t n = std::max(p[0], p[1]), m = std::min(p[0], p[1]);
  Line& trix = ayParamsValue_[0];
  Line& tma = ayParamsValue_[1];
  markNoValue(2);
  if (b.empty()) return;
  const float f = 2.0f / static_cast<float>(n + 1);
  // The first close seeds all three smoothing stages, so the loop starts at bar 1.
  float e1 = static_cast<float>(C(b, 0)), e2 = e1;
  int64_t prevT = C(b, 0);
  for (std::size_t idx = 1; idx < b.size(); ++idx) {
    e1 = e1 + f * (static_cast<float>(C(b, idx)) - e1);
    e2 = e2 + f * (e1 - e2);
    const float tPrev = static_cast<float>(prevT);
    // The third stage is stored as an integer and fed back in that form, so its conversion affects
    // all later bars. Keeping a fraction here would give a different line.
    const int64_t t = trunc64(static_cast<double>(tPrev + f * (e2 - tPrev)));
    // A zero third average leaves the rate of change undefined: that bar has no value.
    if (static_cast<int64_t>(idx) >= n - 1 && prevT != 0) {
      // The rate is relative to the previous third average: going from 1000 to 1010 gives 0.01 *
      // 100000 = 1000, or 1.000 percent.
      const float rate = static_cast<float>(t - prevT) / static_cast<float>(prevT) * 100000.0f;
      trix[idx] = trunc64(static_cast<double>(rate));
    }
    // This runs during warm-up too, so the smoothing has history when the first rate is written.
    prevT = t;
  }
  // TMA takes a second pass over the finished line; bars whose window still includes a missing
  // rate keep kNoValue.
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    if (auto mean = refMeanOfLine(trix, idx, m)) tma[idx] = trunc32(*mean);
  }
}

// BRAR: buying and selling pressure against the previous close (BR) and the open (AR),
// scaled by 20000.
void ReferencePane::CalculateBRARValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 2) return;
  makeLines(valueNums());
  // The lines already exist at this point, so a period below 1 returns them without entries, not
  // an empty result.
  if (p[0] < 1) return;
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  Line& br = ayParamsValue_[0];
  Line& ar = ayParamsValue_[1];
  markNoValue(2);
  for (std::size_t i = n; i < b.size(); ++i) {
    double brA = 0, brB = 0, arA = 0, arB = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
      brA += static_cast<double>(std::max<int64_t>(H(b, j) - C(b, j - 1), 0));
      brB += static_cast<double>(std::max<int64_t>(C(b, j - 1) - L(b, j), 0));
      arA += static_cast<double>(std::max<int64_t>(H(b, j) - O(b, j), 0));
      arB += static_cast<double>(std::max<int64_t>(O(b, j) - L(b, j), 0));
    }
    // Either sum being zero gives 0, which also covers the division. With brA = 30 and brB = 40
    // the value is 600000 / 40 = 15000.
    br[i] = brA == 0 || brB == 0 ? 0 : trunc32(brA * 20000 / brB);
    ar[i] = arA == 0 || arB == 0 ? 0 : trunc32(arA * 20000 / arB);
  }
}

// CR against the previous bar's middle price, and its averages moved to the right.
void ReferencePane::CalculateCRValues() {
  if (!beginLines()) return;
  const auto& p = params();
  // Each line needs its own parameter: p[0] is the CR window and p[1] onward are the averaging
  // lengths of the other lines.
  if (valueNums() < 5 || static_cast<int32_t>(p.size()) < valueNums() || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  std::vector<double> mid(b.size());
  // The division by 3 is done in integers before the conversion, so a sum of 31 gives a middle
  // price of 10.
  for (std::size_t k = 0; k < b.size(); ++k) mid[k] = static_cast<double>((H(b, k) + L(b, k) + C(b, k)) / 3);

  Line& cr = ayParamsValue_[0];
  cr.assign(b.size(), kNoValue);
  for (std::size_t i = n; i < b.size(); ++i) {
    double u = 0, d = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
      u += std::max(static_cast<double>(H(b, j)) - mid[j - 1], 0.0);
      d += std::max(mid[j - 1] - static_cast<double>(L(b, j)), 0.0);
    }
    // A window with no downward part gives 0, even if u is large. Otherwise u = 30 and d = 20 give
    // 15000.
    cr[i] = d == 0 ? 0 : trunc32(u / d * 10000);
  }

  for (std::size_t line = 1; line < ayParamsValue_.size(); ++line) {
    Line& out = ayParamsValue_[line];
    out.assign(b.size(), kNoValue);
    const int64_t m = p[line];
    if (m < 1) continue;
    const auto shift = static_cast<std::size_t>(static_cast<double>(m) / 2.5 + 1);
    // The average of the m CR values ending at k, summed in single precision.
    auto average = [&](std::size_t k) -> int64_t {
      if (static_cast<int64_t>(k) + 1 < m) return kNoValue;
      float sum = 0;
      for (std::size_t j = k + 1 - static_cast<std::size_t>(m); j <= k; ++j) {
        if (cr[j] == kNoValue) return kNoValue;
        sum += static_cast<float>(cr[j]);
      }
      return trunc64(static_cast<double>(sum / static_cast<float>(m)));
    };
    // Bar k shows the average that ended shift bars earlier. With p[0] = 26 and m = 5, the first
    // average ends at bar 30 and appears at bar 33; the first shift bars are left without a value.
    for (std::size_t k = shift; k < b.size(); ++k) out[k] = average(k - shift);
  }
}

// VR: volume on rising against falling closes, unchanged closes counted half to each.
void ReferencePane::CalculateVRValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  const double div = lDiv_;
  Line& vr = ayParamsValue_[0];
  vr.assign(b.size(), kNoValue);
  for (std::size_t i = n; i < b.size(); ++i) {
    double up = 0, down = 0, flat = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
      const double v = V(b, j) / div;
      if (C(b, j) > C(b, j - 1)) up += v;
      else if (C(b, j) < C(b, j - 1)) down += v;
      else flat += v;
    }
    // Half of the unchanged volume goes to each side: up 60, down 30 and flat 20 give 70 * 10000 /
    // 40 = 17500. A zero denominator gives 0.
    const double denominator = down + flat / 2;
    vr[i] = denominator == 0 ? 0 : trunc32((up + flat / 2) * 10000 / denominator);
  }
}

// OBV: running sum of turnover signed by the close's direction; the first bar decides
// whether amounts are scaled down by 100.
void ReferencePane::CalculateOBVValues() {
  if (!beginLines()) return;
  if (valueNums() < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  Line& obv = ayParamsValue_[0];
  obv.assign(b.size(), kNoValue);
  if (b.empty()) return;
  // The scale is fixed once for the whole line, because changing it between bars would mix units
  // in the running sum.
  const double f = V(b, 0) * static_cast<double>(C(b, 0)) / 1000000 > 268435455 ? 100 : 1;
  obv[0] = 0;
  for (std::size_t k = 1; k < b.size(); ++k) {
    // Each amount is made whole before it is added, so the sum builds on whole steps and does not
    // carry fractions forward.
    const int64_t amount = trunc32(V(b, k) * static_cast<double>(C(b, k)) / 1000000 / f);
    if (C(b, k) > C(b, k - 1)) obv[k] = obv[k - 1] + amount;
    else if (C(b, k) < C(b, k - 1)) obv[k] = obv[k - 1] - amount;
    else obv[k] = obv[k - 1];
  }
}

// ASI: accumulated swing index, in integers with 64-bit products.
void ReferencePane::CalculateASIValues() {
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
    // The largest of the three distances decides the form of r, and ties go to the earlier branch.
    // With a = 8, bb = 4, cc = 10 and d = 4, the last branch gives r = 10 + 1 = 11.
    if (a >= bb && a >= cc) r = a + bb / 2 + d / 4;
    else if (bb >= a && bb >= cc) r = bb + a / 2 + d / 4;
    else r = cc + d / 4;
    // Multiplying before dividing limits the integer loss. With a maximum of 8, x = 5 and r = 11,
    // it is 2000 / 418 = 4. If r is zero, the bar adds nothing.
    const int64_t si = r == 0 ? 0 : std::max(a, bb) * x * 50 / (r * 38);
    // Bar 0 has no previous bar and holds kNoValue, so bar 1 starts the total instead of adding to
    // it.
    asi[k] = k == 1 ? si : asi[k - 1] + si;
  }
}

// EMV: ease of movement over N bars, and its M-bar average (EMVA).
void ReferencePane::CalculateEMVValues() {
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
  for (std::size_t i = n; i < b.size(); ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
      // Skipped bars add nothing to the sum, but the division below still uses n, so they pull the
      // result towards zero.
      if (H(b, j) == L(b, j) || trunc64(V(b, j)) < 1) continue;
      const double br = static_cast<double>((H(b, j) + L(b, j) + 2 * C(b, j)) / 4) * V(b, j) /
                        static_cast<double>(H(b, j) - L(b, j));
      if (br == 0) continue;
      // Each midpoint is halved in integers before subtracting: 205 / 2 = 102 and 201 / 2 = 100
      // give a move of 2.
      const int64_t move = (H(b, j) + L(b, j)) / 2 - (H(b, j - 1) + L(b, j - 1)) / 2;
      sum += static_cast<double>(move) * 1e9 / br;
    }
    emv[i] = trunc64(sum / static_cast<double>(n));
  }
  for (std::size_t i = n; i < b.size(); ++i) {
    // An averaging length below 1 yields zeros from bar n on, not missing values.
    if (m < 1) {
      emva[i] = 0;
    } else if (static_cast<int64_t>(i) >= static_cast<int64_t>(n) + m - 1) {
      // The condition above keeps the window at bar n or later, where emv is filled, so no
      // kNoValue check is needed. With n = 14 and m = 9 the first average is at bar 22.
      double sum = 0;
      for (std::size_t j = i + 1 - static_cast<std::size_t>(m); j <= i; ++j) sum += static_cast<double>(emv[j]);
      emva[i] = trunc64(sum / static_cast<double>(m));
    }
  }
}

// WVAD: volume weighted by where the close lies between open and the bar's range.
void ReferencePane::CalculateWVADValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const int64_t n = p[0];
  Line& wvad = ayParamsValue_[0];
  // A period below 1 gives a line of zeros, unlike a short history, which gives kNoValue.
  if (n < 1) {
    wvad.assign(b.size(), 0);
    return;
  }
  wvad.assign(b.size(), kNoValue);
  const double div = lDiv_;
  for (std::size_t i = static_cast<std::size_t>(n - 1); i < b.size(); ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - static_cast<std::size_t>(n); j <= i; ++j) {
      const double v = V(b, j) / div;
      if (H(b, j) == L(b, j) || v <= 0) continue;
      // An open of 10, close of 12, high of 14 and low of 10 with v = 100 add 2 * 100 / 4 = 50.
      // Skipped bars still count in the divisor n.
      sum += static_cast<double>(C(b, j) - O(b, j)) * v / static_cast<double>(H(b, j) - L(b, j));
    }
    wvad[i] = trunc32(sum * 100 / static_cast<double>(n));
  }
}

// SAR: stop and reverse with the fixed step 0.02 and cap 0.2; EP is always a highest high.
// Lines: SAR, direction (1 rising), SAR on rising bars, SAR on falling bars.
void ReferencePane::CalculateSARValues() {
  if (!beginLines()) return;
  const auto& p = params();
  // Without a window of at least one bar there is nothing to take highs and lows from.
  if (p.empty() || valueNums() < 4 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  Line& sar = ayParamsValue_[0];
  Line& dir = ayParamsValue_[1];
  // Only the first two lines are filled here; the last two are copied from sar at the end.
  markNoValue(2);
  int64_t d = 1;
  double af = 0;
  int64_t ep = 0;
  bool restart = true;
  auto highest = [&](std::size_t from, std::size_t to) {
    int64_t hh = H(b, from);
    for (std::size_t j = from + 1; j <= to; ++j) hh = std::max(hh, H(b, j));
    return hh;
  };
  for (std::size_t i = n; i < b.size(); ++i) {
    // A restart takes its start value from the n bars before i: the lowest low when rising, the
    // highest high when falling. The first bar handled is always a restart, which gives the later
    // branch a previous SAR to read.
    if (restart) {
      int64_t hh = H(b, i - n), ll = L(b, i - n);
      for (std::size_t j = i - n; j < i; ++j) {
        hh = std::max(hh, H(b, j));
        ll = std::min(ll, L(b, j));
      }
      ep = hh;
      dir[i] = d;
      sar[i] = d == 1 ? ll : hh;
      af = 0;
      restart = false;
      continue;
    }
    // This window ends two bars back. Its start cannot go below zero, because bar n is a restart
    // and this line is first reached at bar n + 1.
    const int64_t hh = highest(i - n - 1, i - 2);
    // Any change of the highest high, up or down, raises the step.
    if (hh != ep) {
      af += 0.02;
      ep = hh;
    }
    // The minimum step applies only while rising. When falling, af can stay 0, and SAR then stands
    // still until the highest high changes.
    if (d == 1 && af < 0.02) af = 0.02;
    af = std::min(af, 0.2);
    const int64_t prev = sar[i - 1];
    // SAR moves by the fraction af of its distance to hh: from 100 towards 150 with af = 0.1 it
    // becomes 105.
    sar[i] = trunc64(static_cast<double>(prev) + af * static_cast<double>(hh - prev));
    // The direction compares the previous close with the previous SAR, and equality counts as
    // rising. A turn is recorded on this bar, while the restart with the new direction happens on
    // the next.
    const int64_t next = C(b, i - 1) >= prev ? 1 : 0;
    dir[i] = next;
    if (next != d) restart = true;
    d = next;
  }
  Line& rising = ayParamsValue_[2];
  Line& falling = ayParamsValue_[3];
  rising = sar;
  falling = sar;
  for (std::size_t k = 0; k < b.size(); ++k) {
    // A SAR of zero or less is hidden from the two split lines but stays in the first line.
    if (sar[k] == kNoValue || dir[k] == kNoValue || sar[k] <= 0) {
      rising[k] = falling[k] = kNoValue;
    } else if (dir[k] == 1) {
      falling[k] = kNoValue;
    } else {
      rising[k] = kNoValue;
    }
  }
}

// CCI in hundredths of the usual units, over the typical price (O + C + H + L) / 4.
void ReferencePane::CalculateCCIValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  Line& cci = ayParamsValue_[0];
  cci.assign(b.size(), kNoValue);
  auto sum4 = [&](std::size_t j) { return O(b, j) + C(b, j) + H(b, j) + L(b, j); };
  for (std::size_t i = n - 1; i < b.size(); ++i) {
    double total = 0;
    // The mean uses prices cut to integers, while the deviations below keep the quarters, so the
    // two must not be merged into one price.
    for (std::size_t j = i + 1 - n; j <= i; ++j) total += static_cast<double>(sum4(j) / 4);
    const double ma = total / static_cast<double>(n);
    double dev = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
      dev += static_cast<double>(std::llabs(trunc32(static_cast<double>(sum4(j)) * 0.25 - ma)));
    }
    const double md = dev / static_cast<double>(n);
    // The factor is 100 / 0.015 written as 100000 / 15: a distance of 30 with md = 20 gives
    // 3000000 / 300 = 10000. With no deviation the value is 0.
    cci[i] = md > 0 ? trunc32((static_cast<double>(sum4(i)) * 0.25 - ma) * 100000 / (md * 15)) : 0;
  }
}

// ROC: change of the close over N bars, in hundredths of a percent.
void ReferencePane::CalculateROCValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.empty() || valueNums() < 1 || p[0] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const std::size_t n = static_cast<std::size_t>(p[0]);
  Line& roc = ayParamsValue_[0];
  roc.assign(b.size(), kNoValue);
  for (std::size_t i = n; i < b.size(); ++i) {
    const int64_t base = C(b, i - n);
    // A zero base leaves the bar without a value. A close going from 200 to 210 gives 10 * 10000 /
    // 200 = 500.
    if (base != 0) roc[i] = (C(b, i) - base) * 10000 / base;
  }
}

// BIAS: the close against the mean of the N closes before it, in whole percent.
void ReferencePane::CalculateBIASValues() {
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
      // The value is written before the current close enters the sum, so sum holds bars i - n to i
      // - 1. Adding first would include the current close in its own mean.
      if (i >= n) {
        // Scaling the close by n avoids a separately rounded mean. Closes 100 and 110 followed by
        // 126 with n = 2 give (252 - 210) * 100 / 210 = 20.
        out[i] = sum == 0 ? 0 : (C(b, i) * static_cast<int64_t>(n) - sum) * 100 / sum;
        sum -= C(b, i - n);
      }
      sum += C(b, i);
    }
  }
}

}  // namespace indicatorref
