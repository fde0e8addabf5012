// The arithmetic of the intraday trend chart's drawing: the slot count it draws with, the
// trading periods text ("09:30|11:30|13:00|15:00|") read as periods, the clock text of a
// point, the time grid and the time-axis labels, the rectangles of the price area, volume
// pane, price panel and fund-flow pane, and the no-average market types. The chart view
// (qzrTrendView) keeps the state and calls these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"

// Minute slots of an A-share day; the chart draws with it while it holds no usable count.
inline constexpr int32_t kQzrTrendDaySlots = 241;

// The slot count the chart draws with: nMaxCount, or a day's 241 slots when it is below 2
// (0 after a clear, and an answer without "MaxCount" leaves it there).
int32_t qzrTrendSlots(int32_t nMaxCount);

// Minutes of the day of a clock text (hours, a colon, minutes); 0 when the text has fewer
// than two parts.
int qzrTrendTimeData(std::string_view text);

// One trading period of the periods text: its texts, their minutes of the day and its length
// in minutes (a period whose end is not later than its start runs across midnight).
struct QzrTrendPeriod {
  std::string startText, endText;
  int start = 0, end = 0;
  int span = 0;
  bool operator==(const QzrTrendPeriod&) const = default;
};

// The periods of a text split at "|", taken in pairs; a pair stops the list where its start
// or end text is missing or empty.
std::vector<QzrTrendPeriod> qzrTrendPeriods(std::string_view periods);

// The clock text ("%02d:%02d", hours modulo 24) of point `pos` of the day; empty when the
// periods name no pair or the point lies beyond them. `slots` is the slot count drawn.
std::string qzrTrendTimeOfPos(std::string_view periods, int64_t pos, int32_t slots);

// Grid lines of the time axis, as minute counts from the left edge: a solid line at each
// period's end and dashed lines inside a period of an hour or more (one for a period under
// two hours, else two, half-hours apart per whole hour of the period).
struct QzrTrendTimeGrid {
  std::vector<int> solid;
  std::vector<int> dashed;
  bool operator==(const QzrTrendTimeGrid&) const = default;
};
QzrTrendTimeGrid qzrTrendTimeGridLines(std::string_view periods, int32_t slots);

// A time-axis label: its text and the x of its left edge.
struct QzrTrendTimeLabel {
  std::string text;
  double x = 0;
  bool operator==(const QzrTrendTimeLabel&) const = default;
};
// How far a label at a boundary between two periods stands off the line: the earlier
// period's end label ends this far before it, the later one's start label begins this far
// after it, so both show and read apart.
inline constexpr double kQzrTrendBoundaryGap = 2;
// The labels of the time axis between left and right with `step` points per minute: each
// period's start label (the first always, a later one only where it clears the previous
// label by a point and leaves room for two labels before the right edge) and its end label,
// ending at the period's end line (on the same rule; the last one always). A boundary between
// periods shows both labels, kQzrTrendBoundaryGap off the line on either side.
std::vector<QzrTrendTimeLabel> qzrTrendTimeLabels(std::string_view periods, int32_t slots, double left,
                                                  double right, double step,
                                                  const std::function<double(std::string_view)>& width);

// What the layout needs of the view.
struct QzrTrendLayoutInput {
  gfx::Rect rect;                // the rectangle drawn
  double yAxisWidth = 0;         // width of the price-label column (0: labels inside)
  double textHeight = 0;         // height of one CJK character in the chart font
  bool panelShown = false;       // the price panel is shown
  int32_t priceViewWidth = 0;    // fixed panel width; below 1: 35 % of the rectangle
  bool pad = false;              // a tablet: the panel is at most 200 wide
  bool hideVolume = false;
  bool hiddenTime = false;
  bool fundFlowsUsed = false;    // a fund-flow pane may be placed
};

// The rectangles of one drawing pass.
struct QzrTrendLayout {
  gfx::Rect trend;      // price area
  gfx::Rect volume;     // volume bars
  gfx::Rect volParam;   // header row of the volume pane
  gfx::Rect price;      // price panel (zero when hidden)
  gfx::Rect fundFlows;  // place of a fund-flow pane (zero when not used)
  double panelWidth = 0;
  bool operator==(const QzrTrendLayout&) const = default;
};
QzrTrendLayout qzrTrendLayout(const QzrTrendLayoutInput& in);

// Market types that draw no average line (unless the code is one of the exceptions):
// 16, 32, 90, and the stock group's sub-kinds whose low four bits are 0 or 14.
bool qzrTrendNoAverageType(int32_t marketType);
// Whether the average line is drawn for a market type and code.
bool qzrTrendShowsAverage(int32_t marketType, std::string_view code);
