// The pane's value range, scale of its texts, bars needed, positions and geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart_test_util.h"
#include "charts/qzr_quote_text.h"

namespace charttest {
namespace {

class Pane : public PaneTest {
protected:
  void window(int32_t start, int32_t end) {
    pane.setKLineCellWidth(5);
    ASSERT_TRUE(pane.setDrawcursor(false, {}, start, start, end));
  }
};

TEST_F(Pane, WithoutVisibleBarsThePriceRangeStaysOpen) {
  pane.setKLineZhibiao(kTechKLine);
  pane.CalculateValue();
  EXPECT_EQ(pane.MaxValue(), -2147483648LL);
  EXPECT_EQ(pane.MinValue(), 2147483647);
  pane.setKLineCellWidth(5);
  EXPECT_FALSE(pane.setDrawcursor(false, {}, 0, 0, 10));  // no bars: nothing changes
}

TEST_F(Pane, PriceRangeCoversTheVisibleBarsOnly) {
  owner->bars = {bar(10, 50, 5, 20), bar(10, 30, 8, 20), bar(10, 25, 9, 20)};
  pane.setKLineZhibiao(kTechKLine);
  window(1, 3);
  EXPECT_EQ(pane.MaxValue(), 30);
  EXPECT_LE(pane.MinValue(), 8);  // moving averages may widen it, never narrow it
}

// The price pane's range reaches past its lowest and highest value drawn, so an average lowest
// in view (an average under a jump) lies kQzrKLineStrokeRoom points above the drawing
// rectangle's bottom, drawn whole, not on the border with half its stroke cut; every bar and
// line stays inside that room. The volume pane keeps its exact range from 0 (the control).
TEST_F(Pane, PriceRangeLeavesRoomForTheLinesAtItsEnds) {
  std::vector<qzrTechValue> bars(140, flat(10000));
  for (int k = 0; k < 20; ++k) bars.push_back(bar(100000, 100500 + 10 * k, 99500, 100000 + 10 * k));
  owner->bars = bars;
  pane.setKLineZhibiao(kTechKLine);
  pane.setKLineCellWidth(5);
  pane.setBIsDrawParams(false);
  pane.setKLineAxisStyle(0);
  ASSERT_TRUE(pane.drawBackGround(gfx::Rect(0, 0, 100, 200), 1));
  ASSERT_TRUE(pane.setDrawcursor(false, {}, 140, 140, 160));
  const gfx::Rect draw = pane.getDrawRect();
  int64_t lowest = INT64_MAX, highest = INT64_MIN;
  for (int k = 140; k < 160; ++k) {
    lowest = std::min<int64_t>(lowest, bars[k].nLowPrice);
    highest = std::max<int64_t>(highest, bars[k].nHighPrice);
  }
  ASSERT_FALSE(pane.ayParamsValue().empty());
  for (const qzrTechPane::Line& line : pane.ayParamsValue()) {
    for (int k = 140; k < 160; ++k) {
      if (line[k] == tech::kNoValue) continue;
      lowest = std::min(lowest, line[k]);
      highest = std::max(highest, line[k]);
    }
  }
  ASSERT_LT(lowest, 20000) << "an average is the lowest value in view";
  EXPECT_NEAR(pane.ValueToVertPos(draw, lowest), draw.maxY() - kQzrKLineStrokeRoom, 0.5);
  EXPECT_LE(pane.ValueToVertPos(draw, lowest), draw.maxY() - kQzrKLineStrokeRoom + 1e-9);
  EXPECT_GE(pane.ValueToVertPos(draw, highest), draw.minY() + kQzrKLineStrokeRoom - 1e-9);
  EXPECT_LE(pane.MinValue(), lowest);
  EXPECT_GE(pane.MaxValue(), highest);

  pane.setKLineZhibiao(kTechVOL);
  owner->bars = {flat(10, 300), flat(10, 700)};
  ASSERT_TRUE(pane.drawBackGround(gfx::Rect(0, 0, 100, 200), 1));
  ASSERT_TRUE(pane.setDrawcursor(false, {}, 0, 0, 2));
  EXPECT_EQ(pane.MinValue(), 0);
  EXPECT_EQ(pane.MaxValue(), 700);
}

TEST_F(Pane, BollRangeTakesInThePriceRange) {
  // BOLL(20,2) over two bars has no band values yet; the range is the bars' prices all the same.
  owner->bars = {bar(10, 50, 5, 20), bar(10, 30, 8, 20)};
  pane.setKLineZhibiao(kTechBOLL);
  window(0, 2);
  EXPECT_EQ(pane.MaxValue(), 50);
  EXPECT_EQ(pane.MinValue(), 5);
}

TEST_F(Pane, VolumeRangeStartsAtZero) {
  owner->bars = {flat(10, 300), flat(10, 700)};
  pane.setKLineZhibiao(kTechVOL);
  window(0, 2);
  EXPECT_EQ(pane.MinValue(), 0);
  EXPECT_EQ(pane.MaxValue(), 700);
}

TEST_F(Pane, KdjRangeIsNeverNarrowerThanZeroTo10000) {
  // Nine bars: the lines stand at 5000 on the last one only; the range is still 0 to 10000.
  owner->bars = closes({10, 10, 10, 10, 10, 10, 10, 10, 10});
  pane.setKLineZhibiao(kTechKDJ);
  window(0, 9);
  EXPECT_EQ(pane.MinValue(), 0);
  EXPECT_EQ(pane.MaxValue(), 10000);

  // Two more flat bars drive J below 0 (RSV 0: K 3333, 2222; D 4444, 3703; J 1111, -740),
  // and the range widens to hold it.
  owner->bars = closes({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  window(0, 11);
  EXPECT_EQ(pane.MinValue(), -740);
  EXPECT_EQ(pane.MaxValue(), 10000);
}

TEST_F(Pane, NoValueMarksNeverWidenTheRange) {
  owner->bars = closes({10, 20, 30, 40, 50, 60, 70});
  pane.setKLineZhibiao(kTechROC);  // ROC(12): every bar without a value
  window(0, 7);
  EXPECT_EQ(pane.MaxValue(), -2147483648LL);
  EXPECT_EQ(pane.MinValue(), 2147483647);
}

TEST_F(Pane, ValueTextsFollowTheIndicatorNotThePaneHistory) {
  // MACD shows price units: its texts take the K-line head's scale whatever the pane
  // showed before.
  pane.setDiv(3, 2);
  pane.setKLineZhibiao(kTechKDJ);
  EXPECT_EQ(pane.lDiv(), 100);
  pane.setKLineZhibiao(kTechMACD);
  EXPECT_EQ(pane.lDiv(), 1000);
  EXPECT_EQ(pane.lDecimal(), 2);
  EXPECT_EQ(pane.getValueString(12340), "12.34");
  pane.setKLineZhibiao(kTechVOL);
  EXPECT_EQ(pane.getValueString(25000), "2.50万");
}

// Every indicator's texts in its own unit for a security priced in ten-thousandths with 3
// decimals: price-unit lines in the head's scale, percentages in hundredths (TRIX in
// thousandths), BIAS in whole percent, volumes as the volume pane writes them. An
// indicator's 0 is a value; only the K-line's prices print 0 as none.
TEST_F(Pane, ValueTextsOfEveryIndicatorInItsUnit) {
  struct Unit {
    std::vector<int32_t> ids;
    const char* value;  // of 12346
    const char* zero;
  };
  const Unit units[] = {
      {{kTechKLine}, "1.235", "-"},
      {{kTechMACD, kTechDMA, kTechBOLL, kTechSAR}, "1.235", "0.000"},
      {{kTechDMI, kTechBRAR, kTechVR, kTechOBV, kTechASI, kTechEMV, kTechRSI, kTechWR, kTechKDJ, kTechCCI, kTechROC,
        kTechCR},
       "123.46", "0.00"},
      {{kTechTRIX}, "12.346", "0.000"},
      {{kTechBIAS}, "12346", "0"},
      {{kTechVOL, kTechWVAD}, "1.23万", "0"},
  };
  pane.setDiv(4, 3);
  for (const Unit& unit : units) {
    for (int32_t id : unit.ids) {
      SCOPED_TRACE(qzrTechIndexName(id));
      pane.setKLineZhibiao(id);
      EXPECT_EQ(pane.getValueString(12346), unit.value);
      EXPECT_EQ(pane.getValueString(0), unit.zero);
      if (id != kTechVOL) EXPECT_EQ(pane.getValueString(2147483647), "-");
    }
  }
  pane.setKLineZhibiao(kTechWVAD);
  EXPECT_EQ(pane.getValueString(-250000000), "-2.50亿");
}

TEST_F(Pane, DivisorPowersAboveNineAreRefused) {
  pane.setKLineZhibiao(kTechKLine);
  pane.setDiv(9, 2);
  EXPECT_EQ(pane.lDiv(), 1000000000);
  pane.setDiv(10, 2);
  EXPECT_EQ(pane.lDiv(), 1000000000);
}

TEST_F(Pane, BarsNeededCoverTheWidthAndTheWarmUp) {
  pane.setKLineZhibiao(kTechMACD);  // 9, 12, 26: 26 + 9 - 2 = 33 beyond the width
  pane.setYAxisWidth(40);
  pane.setKLineCellWidth(10);
  ASSERT_TRUE(pane.drawBackGround(gfx::Rect(0, 0, 240, 200), 1));
  // Drawing width 200 plus the axis 40, divided by the cell width capped at 4.
  EXPECT_EQ(pane.getNeedNumber(), 240 / 4 + 33);
}

TEST_F(Pane, CellWidthBelowOneIsIgnored) {
  pane.setKLineCellWidth(6);
  pane.setKLineCellWidth(0);
  pane.setKLineCellWidth(-3);
  EXPECT_EQ(pane.KLineCellWidth(), 6);
}

TEST_F(Pane, TimeTexts) {
  pane.setKLineCycleStyle(0);
  EXPECT_EQ(pane.getTimeString(20150105), "2015/01/05");
  pane.setKLineCycleStyle(1);
  EXPECT_EQ(pane.getTimeString(1051430), "01/05 14:30");
}

TEST_F(Pane, ValuesAndPositions) {
  const gfx::Rect r(0, 100, 50, 200);
  pane.setMaxValue(500);
  pane.setMinValue(500);
  EXPECT_EQ(pane.ValueToVertPos(r, 0), 100);
  EXPECT_EQ(pane.ValueToVertPos(r, 999), 100);
  pane.setMinValue(100);
  EXPECT_EQ(pane.ValueToVertPos(r, 300), 200);
  EXPECT_EQ(pane.ValueToVertPos(r, 9999), 100);   // clamped to the top
  EXPECT_EQ(pane.ValueToVertPos(r, -9999), 300);  // and to the bottom
}

TEST_F(Pane, GeometryTakesTheParameterAndTimeStrips) {
  // Fixed metrics: one line of the phone chart font (12.5 points) is 15.625 high.
  const double h = qzrTechSetting::getInstance().chinaTxtSize().height;
  pane.setYAxisWidth(30);
  ASSERT_TRUE(pane.drawBackGround(gfx::Rect(0, 0, 330, 200), 1));
  EXPECT_EQ(pane.KLineParamRect(), gfx::Rect(31, 1, 298, h));
  EXPECT_EQ(pane.getDrawRect(), gfx::Rect(30, h + 2, 300, 200 - 2 * (h + 2)));

  pane.setBIsDrawParams(false);
  ASSERT_TRUE(pane.drawBackGround(gfx::Rect(0, 0, 330, 200), 1));
  EXPECT_EQ(pane.getDrawRect().y(), 1);
  EXPECT_EQ(pane.getDrawRect().height(), 200 - 2 * (h + 2) + h);

  EXPECT_FALSE(pane.drawBackGround(gfx::Rect(0, 0, 330, 2 * (h + 2)), 1));
}

TEST_F(Pane, CursorValueFromItsHeight) {
  owner->bars = {bar(10, 200, 100, 150)};
  pane.setKLineZhibiao(kTechKLine);
  pane.setBIsDrawParams(false);
  pane.setKLineAxisStyle(0);
  pane.setBShowLeftInSide(true);
  const double h = qzrTechSetting::getInstance().chinaTxtSize().height;
  ASSERT_TRUE(pane.drawBackGround(gfx::Rect(0, 0, 100, 101 + h), 1));
  const gfx::Rect draw = pane.getDrawRect();
  pane.setKLineCellWidth(5);
  const double quarter = draw.y() + draw.height() / 4;
  ASSERT_TRUE(pane.setDrawcursor(true, {10, quarter}, 0, 0, 1));
  const int64_t range = pane.MaxValue() - pane.MinValue();
  EXPECT_EQ(pane.KLineCursorValue(), pane.MaxValue() - range / 4);
}

}  // namespace
}  // namespace charttest
