// The K-line chart's layout arithmetic: pane rectangles by mask and the visible range.
#include <gtest/gtest.h>

#include <optional>

#include "charts/qzr_kline_layout.h"

namespace {

using R = std::optional<gfx::Rect>;

void expectRect(const R& got, const R& want, const char* pane) {
  ASSERT_EQ(got.has_value(), want.has_value()) << pane;
  if (!want) return;
  EXPECT_DOUBLE_EQ(got->origin.x, want->origin.x) << pane;
  EXPECT_DOUBLE_EQ(got->origin.y, want->origin.y) << pane;
  EXPECT_DOUBLE_EQ(got->size.width, want->size.width) << pane;
  EXPECT_DOUBLE_EQ(got->size.height, want->size.height) << pane;
}

TEST(KLineLayout, PaneRectanglesByMask) {
  const gfx::Rect rect(10, 20, 300, 120);
  struct Case {
    int64_t mask;
    bool overlaps;
    R price, volume, indicator;
  };
  const Case cases[] = {
      {1, false, gfx::Rect(10, 20, 300, 120), {}, {}},
      {2, false, {}, gfx::Rect(10, 100, 300, 40), {}},
      {3, false, gfx::Rect(10, 20, 300, 80), gfx::Rect(10, 100, 300, 40), {}},
      {4, false, {}, {}, gfx::Rect(10, 20, 300, 120)},
      {5, false, gfx::Rect(10, 20, 300, 80), {}, gfx::Rect(10, 100, 300, 40)},
      {5, true, gfx::Rect(10, 20, 300, 81), {}, gfx::Rect(10, 100, 300, 40)},
      {6, false, {}, gfx::Rect(10, 20, 300, 60), gfx::Rect(10, 80, 300, 60)},
      {6, true, {}, gfx::Rect(10, 19, 300, 60), gfx::Rect(10, 79, 300, 60)},
      {7, false, gfx::Rect(10, 20, 300, 60), gfx::Rect(10, 80, 300, 30), gfx::Rect(10, 110, 300, 30)},
      {7, true, gfx::Rect(10, 20, 300, 60), gfx::Rect(10, 79, 300, 30), gfx::Rect(10, 109, 300, 30)},
      {0, false, {}, {}, {}},
      {8, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << (c.overlaps ? " drawing" : ""));
    const QzrKLinePaneRects panes = qzrKLinePaneRects(c.mask, rect, c.overlaps);
    expectRect(panes.price, c.price, "price");
    expectRect(panes.volume, c.volume, "volume");
    expectRect(panes.indicator, c.indicator, "indicator");
  }
}

// 300 bars in a 320-point area with a 40-point axis and a pitch of 4: (320 - 40 - 2) / 4
// bars fit, 69.
const gfx::Rect kArea(0, 0, 320, 200);
constexpr double kAxis = 40, kPitch = 4;

TEST(KLineLayout, NewestBarsFirst) {
  QzrKLineRange range;
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeKeep, kArea, kAxis, kPitch, 300));
  EXPECT_EQ(range.TechCount, 300);
  EXPECT_EQ(range.TechStartIndex, 231);
  EXPECT_EQ(range.TechEndIndex, 300);
  EXPECT_EQ(range.TechCurIndex, -1);
  // Fewer bars than fit: all of them.
  QzrKLineRange few;
  ASSERT_TRUE(qzrKLineDrawIndex(few, kQzrKLineRangeNewest, kArea, kAxis, kPitch, 20));
  EXPECT_EQ(few.TechStartIndex, 0);
  EXPECT_EQ(few.TechEndIndex, 20);
}

TEST(KLineLayout, NothingToComputeChangesNothing) {
  struct Case {
    const char* what;
    gfx::Rect area;
    double pitch;
    int64_t count;
  };
  const Case cases[] = {{"empty area", gfx::Rect(0, 0, 0, 200), kPitch, 300},
                        {"flat area", gfx::Rect(0, 0, 320, 0), kPitch, 300},
                        {"pitch 0", kArea, 0, 300},
                        {"pitch below 1", kArea, 0.5, 300},
                        {"no bars", kArea, kPitch, 0}};
  for (const Case& c : cases) {
    QzrKLineRange range;
    range.TechCount = 7;
    range.TechStartIndex = 3;
    range.TechEndIndex = 5;
    EXPECT_FALSE(qzrKLineDrawIndex(range, kQzrKLineRangeKeep, c.area, kAxis, c.pitch, c.count)) << c.what;
    EXPECT_EQ(range.TechCount, 7) << c.what;
    EXPECT_EQ(range.TechStartIndex, 3) << c.what;
    EXPECT_EQ(range.TechEndIndex, 5) << c.what;
  }
}

// Older bars arriving in front keep the window's distance from the newest bar; so does a
// cursor bar.
TEST(KLineLayout, OlderBarsKeepTheWindowWhereItWas) {
  QzrKLineRange range;
  range.TechCursorDraw = true;
  range.cursorX = kAxis + 10 * kPitch + 1;  // the window's eleventh bar
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeNewest, kArea, kAxis, kPitch, 300));
  EXPECT_EQ(range.TechCurIndex, 241);
  // The user has paged back: the window stands at 100.
  range.TechStartIndex = 100;
  range.nStartPos = 300;
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeKeep, kArea, kAxis, kPitch, 300));
  EXPECT_EQ(range.TechStartIndex, 100);
  EXPECT_EQ(range.TechCurIndex, 110);
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeKeep, kArea, kAxis, kPitch, 450));
  EXPECT_EQ(range.TechStartIndex, 250);
  EXPECT_EQ(range.TechEndIndex, 319);
  EXPECT_EQ(range.TechCurIndex, 260);
  EXPECT_EQ(450 - range.TechEndIndex, 300 - 169);
}

// A window at the newest bar keeps it at the right edge when fewer bars fit (a wider value
// axis, as another cycle's volume labels make it); a window the user dragged to older bars
// keeps its first bar.
TEST(KLineLayout, AWiderAxisKeepsTheNewestBarInView) {
  QzrKLineRange range;
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeNewest, kArea, kAxis, kPitch, 300));
  ASSERT_EQ(range.TechStartIndex, 231);
  // The next cycle's bars: as many, with labels 16 points wider, so 65 bars fit.
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeKeep, kArea, kAxis + 16, kPitch, 300));
  EXPECT_EQ(range.TechEndIndex, 300);
  EXPECT_EQ(range.TechStartIndex, 235);
  // A new newest bar comes with a refresh: still at the right edge.
  ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeKeep, kArea, kAxis + 16, kPitch, 301));
  EXPECT_EQ(range.TechEndIndex, 301);

  QzrKLineRange dragged;
  ASSERT_TRUE(qzrKLineDrawIndex(dragged, kQzrKLineRangeNewest, kArea, kAxis, kPitch, 300));
  dragged.TechStartIndex = 200;  // a drag towards older bars
  ASSERT_TRUE(qzrKLineDrawIndex(dragged, kQzrKLineRangeKeep, kArea, kAxis + 16, kPitch, 300));
  EXPECT_EQ(dragged.TechStartIndex, 200);
  EXPECT_EQ(dragged.TechEndIndex, 265);
}

TEST(KLineLayout, AfterAZoomTheFocusBarStaysInView) {
  struct Case {
    const char* what;
    bool cursor;
    int64_t cursorIndex, start, end;
    int64_t wantStart, wantCursor;
  };
  const Case cases[] = {
      {"cursor before the window", true, 50, 100, 169, 50, 50},
      {"cursor after the window", true, 250, 100, 169, 182, 250},
      {"cursor inside", true, 120, 100, 169, 100, 120},
      {"no cursor: the last bar", false, -1, 100, 200, 131, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QzrKLineRange range;
    range.TechCount = 300;
    range.nStartPos = 300;
    range.TechCursorDraw = c.cursor;
    range.TechCurIndex = c.cursorIndex;
    range.TechStartIndex = c.start;
    range.TechEndIndex = c.end;
    ASSERT_TRUE(qzrKLineDrawIndex(range, kQzrKLineRangeZoomed, kArea, kAxis, kPitch, 300));
    EXPECT_EQ(range.TechStartIndex, c.wantStart);
    EXPECT_EQ(range.TechCurIndex, c.wantCursor);
    EXPECT_GE(range.TechCurIndex, range.TechStartIndex);
    EXPECT_LT(range.TechCurIndex, range.TechEndIndex);
    if (c.cursor) {
      EXPECT_DOUBLE_EQ(range.cursorX, kAxis + kPitch * static_cast<double>(c.wantCursor - c.wantStart) + kPitch / 2);
    }
  }
}

// Running past the newest bar: a drag towards newer bars and a zoom align the newest bar
// right (a zoom never loses its focus bar), the other modes show the oldest bars.
TEST(KLineLayout, PastTheNewestBar) {
  for (int mode : {kQzrKLineRangeKeep, kQzrKLineRangeDragNewer, kQzrKLineRangeZoomed}) {
    SCOPED_TRACE(mode);
    QzrKLineRange range;
    range.TechCount = 300;
    range.TechStartIndex = 280;
    range.nStartPos = 300;
    ASSERT_TRUE(qzrKLineDrawIndex(range, mode, kArea, kAxis, kPitch, 300));
    const bool newest = mode != kQzrKLineRangeKeep;
    EXPECT_EQ(range.TechStartIndex, newest ? 231 : 0);
    EXPECT_EQ(range.TechEndIndex, newest ? 300 : 69);
  }
}

}  // namespace
