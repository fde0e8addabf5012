// The indicator calculations of a K-line pane. Each one empties the lines, checks its
// parameters, makes its lines and fills one entry per bar; a bar a line cannot have a
// value for carries the no-value mark. Integer scales and rounding points are part of the
// indicators' definitions and are kept exactly.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charts/qzr_tech_obj.h"
#include "charts/tech_bars.h"
#include "charts/tech_math.h"
#include "core/qzr_compress.h"

using namespace tech;

namespace {

using Line = qzrTechObj::Line;

// Highest high and lowest low of bars [from, to].
std::pair<int64_t, int64_t> highLow(const Bars& b, std::size_t from, std::size_t to) {
  int64_t hh = H(b, from), ll = L(b, from);
  for (std::size_t j = from + 1; j <= to; ++j) {
    hh = std::max(hh, H(b, j));
    ll = std::min(ll, L(b, j));
  }
  return {hh, ll};
}

// Mean of the n entries of a line ending at i, or nothing when one of them has no value.
std::optional<double> meanOfLine(const Line& line, std::size_t i, int64_t n) {
  if (n < 1 || static_cast<int64_t>(i) + 1 < n) return std::nullopt;
  double sum = 0;
  for (std::size_t j = i + 1 - static_cast<std::size_t>(n); j <= i; ++j) {
    if (line[j] == kNoValue) return std::nullopt;
    sum += static_cast<double>(line[j]);
  }
  return sum / static_cast<double>(n);
}

}  // namespace

bool qzrTechObj::beginLines() {
  ayParamsValue_.clear();
  return techParamSet_.has_value();
}

void qzrTechObj::makeLines(int32_t n) {
  ayParamsValue_.assign(static_cast<std::size_t>(std::max(0, n)), Line{});
}

void qzrTechObj::markNoValue(std::size_t count) {
  const std::size_t size = bars().size();
  for (std::size_t k = 0; k < count && k < ayParamsValue_.size(); ++k) ayParamsValue_[k].assign(size, kNoValue);
}

bool qzrTechObj::makeParameterLines() {
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, valueNums())), params().size());
  for (std::size_t j = 0; j < count; ++j) {
    if (params()[j] < 1) return false;
    ayParamsValue_.emplace_back();
  }
  return true;
}

void qzrTechObj::CalculateParamValues() {
  if (kLineOutFund_ != 0) return;
  const qzrTechIndicator* row = qzrFindTechIndicator(KLineZhibiao_);
  if (row && row->calculate) (this->*row->calculate)();
}

// Moving averages of closes (K-line) or volumes (VOL), one line per parameter shown.
void qzrTechObj::CalculateMAParamValues() {
  if (!beginLines()) return;
  makeLines(valueNums());
  const Bars& b = bars();
  const bool volume = KLineZhibiao_ == kTechVOL;
  const std::size_t lines = std::min<std::size_t>(ayParamsValue_.size(), params().size());
  for (std::size_t j = 0; j < lines; ++j) {
    Line& line = ayParamsValue_[j];
    line.assign(b.size(), kNoValue);
    const int64_t n = params()[j];
    if (n < 1) continue;
    double sum = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
      sum += volume ? b[i].ulTotal_h : static_cast<double>(C(b, i));
      if (static_cast<int64_t>(i) >= n) sum -= volume ? b[i - n].ulTotal_h : static_cast<double>(C(b, i - n));
      if (static_cast<int64_t>(i) >= n - 1) line[i] = trunc64(sum / static_cast<double>(n));
    }
  }
}

// MACD over the price (H + L + 2C) / 4, with the fixed smoothing factors 0.1538, 0.0741
// and 0.2; the parameters give only the warm-up lengths and the first averages' divisors.
void qzrTechObj::CalculateMACDValues() {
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
    const double price = static_cast<double>(H(b, idx) + L(b, idx) + 2 * C(b, idx)) * 0.25;
    if (i < s - 1) a += price;
    else if (i == s - 1) a = (a + price) / static_cast<double>(s);
    else a = a + (price - a) * 0.1538;
    if (i < l - 1) lng += price;
    else if (i == l - 1) lng = (lng + price) / static_cast<double>(l);
    else lng = lng + (price - lng) * 0.0741;
    if (i < l - 1) continue;

    const double dif = a - lng;
    difLine[idx] = qzrRoundHalfAway(dif);
    if (i == l - 1) {
      dea = dif;
      continue;
    }
    if (i < m + l - 2) {
      dea += dif;
      continue;
    }
    dea = i == m + l - 2 ? (dea + dif) / static_cast<double>(m) : dea + (dif - dea) * 0.2;
    deaLine[idx] = qzrRoundHalfAway(dea);
    bar[idx] = qzrRoundHalfAway(2 * (dif - dea));
  }
}

// KDJ with a window of N + 1 bars, in hundredths of a percent.
void qzrTechObj::CalculateKDJValues() {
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
    if (i == n - 1) {
      kl[idx] = dl[idx] = jl[idx] = 5000;
      continue;
    }
    const auto [hhv, llv] = highLow(b, static_cast<std::size_t>(i - n), idx);
    const int64_t rsv = hhv == llv ? 0 : trunc32(static_cast<double>(C(b, idx) - llv) * 10000.0 / static_cast<double>(hhv - llv));
    k = (rsv + 2 * k) / 3;
    d = (k + 2 * d) / 3;
    kl[idx] = k;
    dl[idx] = d;
    jl[idx] = 3 * k - 2 * d;
  }
}

// RSI, one line per parameter; a parameter below 1 leaves every line empty.
void qzrTechObj::CalculateRSIValues() {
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
    for (std::size_t idx = 1; idx < b.size(); ++idx) {
      const int64_t i = static_cast<int64_t>(idx);
      const int64_t change = C(b, idx) - C(b, idx - 1);
      if (i <= n) {
        if (change > 0) u += static_cast<double>(change);
        if (change < 0) d -= static_cast<double>(change);
        if (i < n) continue;
        au = u * 10 / static_cast<double>(n);
        ad = d * 10 / static_cast<double>(n);
        line[idx] = au + ad == 0 ? 0 : trunc64((u * 100000 / (u + d) + 5) / 10);
        continue;
      }
      const double up = change > 0 ? static_cast<double>(change) * 10 : 0;
      const double down = change < 0 ? static_cast<double>(-change) * 10 : 0;
      au = (au * static_cast<double>(n - 1) + up) / static_cast<double>(n);
      ad = (ad * static_cast<double>(n - 1) + down) / static_cast<double>(n);
      line[idx] = au + ad == 0 ? 0 : trunc64((au * 100000 / (au + ad) + 5) / 10);
    }
  }
}

// Williams %R, one line per parameter, in hundredths of a percent.
void qzrTechObj::CalculateWRValues() {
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
      const auto [hhv, llv] = highLow(b, idx + 1 - static_cast<std::size_t>(n), idx);
      line[idx] = hhv == llv ? 0 : trunc64(static_cast<double>(hhv - C(b, idx)) * 10000.0 / static_cast<double>(hhv - llv));
    }
  }
}

// Bollinger bands: middle line, and K standard deviations above and below it.
void qzrTechObj::CalculateBOLLValues() {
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
    const int64_t m = trunc64(sum / static_cast<double>(n));
    double var = 0;
    for (std::size_t j = from; j <= idx; ++j) {
      const double dev = static_cast<double>(C(b, j) - m);
      var += dev * dev;
    }
    var /= static_cast<double>(n);
    const int64_t width = trunc64(static_cast<double>(k) * std::sqrt(var));
    mid[idx] = m;
    up[idx] = m + width;
    low[idx] = m - width;
  }
}

// DMI: +DI, -DI, ADX and ADXR, in hundredths of a percent.
void qzrTechObj::CalculateDMIValues() {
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
  for (std::size_t idx = static_cast<std::size_t>(n); idx < size; ++idx) {
    double tr = 0, pdm = 0, mdm = 0;
    for (std::size_t j = idx + 1 - static_cast<std::size_t>(n); j <= idx; ++j) {
      const int64_t prevC = C(b, j - 1);
      tr += static_cast<double>(std::max({std::llabs(H(b, j) - L(b, j)), std::llabs(H(b, j) - prevC), std::llabs(L(b, j) - prevC)}));
      const int64_t up = std::max<int64_t>(H(b, j) - H(b, j - 1), 0);
      const int64_t down = std::max<int64_t>(L(b, j - 1) - L(b, j), 0);
      if (up > down) pdm += static_cast<double>(up);
      if (down > up) mdm += static_cast<double>(down);
    }
    pdi[idx] = tr == 0 ? 0 : trunc64(pdm * 10000 / tr);
    mdi[idx] = tr == 0 ? 0 : trunc64(mdm * 10000 / tr);
    const int64_t sum = pdi[idx] + mdi[idx];
    dx[idx] = sum == 0 ? 0 : std::llabs(pdi[idx] - mdi[idx]) * 10000 / sum;
  }
  const std::size_t first = static_cast<std::size_t>(2 * n);
  if (first < size) {
    int64_t total = 0;
    for (std::size_t j = static_cast<std::size_t>(n) + 1; j <= first; ++j) total += dx[j];
    adx[first] = total / n;
    for (std::size_t idx = first + 1; idx < size; ++idx) adx[idx] = ((n - 1) * adx[idx - 1] + dx[idx]) / n;
  }
  for (std::size_t idx = static_cast<std::size_t>(3 * n); idx < size; ++idx) {
    adxr[idx] = trunc64(static_cast<double>(adx[idx] + adx[idx - static_cast<std::size_t>(n)]) * 0.5);
  }
}

// DMA: short minus long average of closes, and its average (AMA).
void qzrTechObj::CalculateDMAValues() {
  if (!beginLines()) return;
  const auto& p = params();
  if (p.size() < 2 || valueNums() < 2 || p[0] < 1 || p[1] < 1) return;
  makeLines(valueNums());
  const Bars& b = bars();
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
    if (i >= l + s - 2) {
      if (auto mean = meanOfLine(dma, idx, s)) ama[idx] = trunc32(*mean);
    }
  }
}

// TRIX: triple exponential smoothing in single precision, its rate of change in
// thousandths of a percent, and the average of that rate (TMA).
void qzrTechObj::CalculateTRIXValues() {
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
  for (std::size_t idx = 0; idx < b.size(); ++idx) {
    if (auto mean = meanOfLine(trix, idx, m)) tma[idx] = trunc32(*mean);
  }
}
