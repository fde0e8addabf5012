// The arithmetic of the K-line chart's layout: pane rectangles by pane mask, and the visible
// range (which bars fit in the chart area, where the cursor bar is) in its four modes. The
// chart view keeps the state and calls these.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/gfx/geometry.h"

// Pane mask bits: price pane, volume pane, indicator pane.
inline constexpr int64_t kQzrKLinePricePane = 1;
inline constexpr int64_t kQzrKLineVolumePane = 2;
inline constexpr int64_t kQzrKLineIndicatorPane = 4;

struct QzrKLinePaneRects {
  std::optional<gfx::Rect> price, volume, indicator;
};

// The panes' rectangles for a mask (1 to 7) in the chart's rectangle; with `overlaps` the
// one-point overlaps of the drawing pass are applied. Masks outside 1..7 give no pane.
QzrKLinePaneRects qzrKLinePaneRects(int64_t mask, const gfx::Rect& rect, bool overlaps);

// The chart's visible-range state.
struct QzrKLineRange {
  int64_t TechCount = 0;       // bars when the range was last computed
  int64_t TechStartIndex = 0;  // first visible bar
  int64_t TechEndIndex = 0;    // one past the last visible bar
  int64_t TechFit = 0;         // bars that fitted when the range was last computed
  int64_t TechCurIndex = -1;   // cursor bar; -1 for none
  bool TechCursorDraw = false; // the cursor is shown
  bool bMoved = false;         // the current touch has moved
  int64_t nStartPos = 0;       // StartPos of the current request
  double cursorX = 0;          // the cursor point's x
};

// Modes of qzrKLineDrawIndex.
enum : int {
  kQzrKLineRangeNewest = 0,    // show the newest bars
  kQzrKLineRangeKeep = 1,      // keep the position (bars added in front shift it; a window
                               // that showed the newest bar keeps it at the right edge)
  kQzrKLineRangeZoomed = 2,    // after a zoom: keep the cursor or last bar in view
  kQzrKLineRangeDragNewer = 3, // after a drag towards newer bars
};

// Computes the visible range for `count` bars in a chart area whose left edge and width are
// given, with the value axis `yAxisWidth` wide and `cellWidth` points per bar. False, with
// nothing changed, when the area is empty, cellWidth is below 1 or there are no bars.
bool qzrKLineDrawIndex(QzrKLineRange& range, int mode, const gfx::Rect& area, double yAxisWidth, double cellWidth,
                       int64_t count);
