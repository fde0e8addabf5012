/*
 * Turns the trading periods text and the view's measurements into what the trend chart draws. The
 * text is split into pairs of clock times, and the clock text, grid lines and labels each walk
 * those periods with a running count of trading minutes, so breaks between periods take no width.
 * The layout function separately cuts one rectangle into panes. Nothing here keeps state between
 * calls.
 */
#include "charts/qzr_trend_layout.h"

#include <algorithm>
#include <cstddef>

#include <fmt/format.h>

namespace {

constexpr int kTrendLayoutMinutesPerDay = 1440;
// A tablet's price panel is at most this wide.
constexpr double kTrendLayoutPadPanelWidth = 200;
constexpr double kTrendLayoutPanelShare = 0.35;

// Empty parts are kept, so an empty text gives one empty part. The parts are views into the text,
// which must outlive them.
std::vector<std::string_view> trendLayoutSplit(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

// The leading decimal digits of a text as a number (0 when there are none).
int trendLayoutNumber(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
  long value = 0;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
    value = value * 10 + (text[k] - '0');
    // Stopping here keeps the value at 10,000,009 or less, so that hours times 60 still fits an
    // int in qzrTrendTimeData.
    if (value > 1000000) break;  // far beyond any clock text
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

int32_t qzrTrendSlots(int32_t nMaxCount) { return nMaxCount < 2 ? kQzrTrendDaySlots : nMaxCount; }

int qzrTrendTimeData(std::string_view text) {
  const auto parts = trendLayoutSplit(text, ':');
  if (parts.size() < 2) return 0;
  // "09:30" gives 9 * 60 + 30 = 570.
  return trendLayoutNumber(parts[0]) * 60 + trendLayoutNumber(parts[1]);
}

std::vector<QzrTrendPeriod> qzrTrendPeriods(std::string_view periods) {
  std::vector<QzrTrendPeriod> out;
  const auto parts = trendLayoutSplit(periods, '|');
  // "09:30|11:30|13:00|15:00|" splits into five parts; the empty fifth has no partner, which
  // leaves two periods.
  for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
    if (parts[k].empty() || parts[k + 1].empty()) break;
    QzrTrendPeriod p;
    p.startText = std::string(parts[k]);
    p.endText = std::string(parts[k + 1]);
    p.start = qzrTrendTimeData(parts[k]);
    p.end = qzrTrendTimeData(parts[k + 1]);
    // From 21:00 to 02:30 is 1440 - 1260 + 150 = 330 minutes. Equal start and end count as a full
    // day.
    p.span = p.end > p.start ? p.end - p.start : kTrendLayoutMinutesPerDay - p.start + p.end;
    out.push_back(std::move(p));
  }
  return out;
}

std::string qzrTrendTimeOfPos(std::string_view periods, int64_t pos, int32_t slots) {
  int64_t c = 0;
  for (const QzrTrendPeriod& p : qzrTrendPeriods(periods)) {
    if (c > slots) break;
    // A boundary point belongs to the earlier period: after a first period of 09:30 to 11:30,
    // point 120 reads 11:30 and point 121 reads 13:01 when the next starts at 13:00.
    if (c + p.span >= pos) {
      int64_t minute = (p.start + (pos - c)) % kTrendLayoutMinutesPerDay;
      // The remainder of a negative number is negative in C++, as for a point before the start, so
      // a day is added back.
      if (minute < 0) minute += kTrendLayoutMinutesPerDay;
      return fmt::format("{:02d}:{:02d}", minute / 60 % 24, minute % 60);
    }
    c += p.span;
  }
  return {};
}

QzrTrendTimeGrid qzrTrendTimeGridLines(std::string_view periods, int32_t slots) {
  QzrTrendTimeGrid grid;
  int c = 0;
  for (const QzrTrendPeriod& p : qzrTrendPeriods(periods)) {
    if (c > slots) break;
    c += p.span;
    if (p.span >= 60) {
      const int q = p.span / 60;
      // A 150-minute period has q = 2, so its dashed lines stand 60 and 120 minutes after its
      // start; a 90-minute one gets a single line at 30.
      const int half = 30 * q;
      const int n = p.span < 120 ? q : 2;
      for (int k = 1; k <= n; ++k) grid.dashed.push_back(c - p.span + half * k);
    }
    grid.solid.push_back(c);
  }
  return grid;
}

std::vector<QzrTrendTimeLabel> qzrTrendTimeLabels(std::string_view periods, int32_t slots, double left,
                                                  double right, double step,
                                                  const std::function<double(std::string_view)>& width) {
  std::vector<QzrTrendTimeLabel> labels;
  const auto list = qzrTrendPeriods(periods);
  double r = left;  // right edge of the last label drawn
  int c = 0;
  for (std::size_t i = 0; i < list.size() && c <= slots; ++i) {
    const QzrTrendPeriod& p = list[i];
    // At a boundary between two periods the end label stops and the start label begins a
    // little off the line, so the two stay apart ("11:30 13:00", not "11:3013:00").
    const double x = left + step * c + (i == 0 ? 0 : kQzrTrendBoundaryGap);
    const double w = width(p.startText);
    // A label clears the one before by a point.
    if (i == 0 || (r + 1 <= x && x <= right - 2 * (w + 1))) {
      labels.push_back({p.startText, x});
      r = x + w;
    }
    c += p.span;
    const bool last = i + 1 == list.size();
    const double xEnd = left + step * c - w - (last ? 0 : kQzrTrendBoundaryGap);
    if ((r + 1 <= xEnd && xEnd <= right - 2 * (w + 1)) || last) {
      labels.push_back({p.endText, xEnd});
      r = xEnd + width(p.endText);
    }
  }
  return labels;
}

QzrTrendLayout qzrTrendLayout(const QzrTrendLayoutInput& in) {
  QzrTrendLayout out;
  const gfx::Rect& r = in.rect;
  const double w = in.yAxisWidth;
  const double row = in.textHeight + 2;
  // The order of the cuts matters: the panel takes its width first, then the fund-flow pane and
  // the volume pane are each measured from the same full height.
  gfx::Rect t(r.minX() + w, r.minY() + 2, r.width() - w, r.height() - 4);

  if (in.panelShown) {
    double pw = in.priceViewWidth >= 1 ? in.priceViewWidth : kTrendLayoutPanelShare * r.width();
    if (in.pad) pw = std::min(pw, kTrendLayoutPadPanelWidth);
    out.panelWidth = pw;
    t.size.width -= pw;
  }

  if (in.fundFlowsUsed) {
    const double third = t.height() / 3;
    // Starts at x 0 so that it also runs under the price-label column, and ends at the price
    // area's right edge.
    out.fundFlows = gfx::Rect(0, t.maxY() - third, t.minX() + t.width(), third - row);
  }

  gfx::Rect v;
  gfx::Rect vp;
  if (in.hideVolume) {
    // Without a volume pane the price area still gives up one text row at the bottom; the empty
    // volume rectangle marks its new lower edge.
    t.size.height -= row;
    v = gfx::Rect(t.minX(), t.maxY(), t.width(), 0);
    vp = v;
  } else {
    const double third = t.height() / 3;
    v = gfx::Rect(t.minX(), t.maxY() - third, t.width(), third);
    t.size.height -= third;
    vp = gfx::Rect(v.minX(), v.minY(), v.width(), row);
    if (!in.hiddenTime) {
      // The bars leave one row above for the header and one below. At height 300 and row 16, the
      // price area keeps 200 and the bars get 100 - 32 = 68. With the time hidden they fill the
      // whole third, header row included.
      v.origin.y += row;
      v.size.height -= 2 * row;
    }
  }
  out.trend = t;
  out.volume = v;
  out.volParam = vp;
  // Two narrower than panelWidth and shifted by one, which leaves a point free on either side.
  if (in.panelShown) out.price = gfx::Rect(t.maxX() + 1, t.minY(), out.panelWidth - 2, v.maxY() - t.minY());
  return out;
}

bool qzrTrendNoAverageType(int32_t type) {
  if (type == 16 || type == 32 || type == 90) return true;
  const int32_t low = type & 0x000F;
  // 0x1100 and 0x110E match; 0x1000 does not, having no sub-kind, nor does 0x1101.
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && (low == 0 || low == 14);
}

bool qzrTrendShowsAverage(int32_t type, std::string_view code) {
  if (!qzrTrendNoAverageType(type)) return true;
  return code.starts_with("1A0001") || code.starts_with("2A01");
}
