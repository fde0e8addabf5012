// The trend chart's drawing arithmetic by value: slot count, periods and clock texts (a
// period across midnight), the time grid, the time-axis labels with their collision rule,
// the layout rectangles and the no-average market types.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "charts/qzr_trend_layout.h"

namespace {

constexpr const char* kTrendTestDay = "09:30|11:30|13:00|15:00|";
constexpr const char* kTrendTestFutures = "21:00|02:30|09:00|10:15|10:30|11:30|13:30|15:00|";

TEST(TrendLayout, SlotsBelowTwoAreADay) {
  for (auto [given, drawn] : std::vector<std::pair<int32_t, int32_t>>{{0, 241}, {1, 241}, {-5, 241}, {2, 2}, {556, 556}}) {
    EXPECT_EQ(qzrTrendSlots(given), drawn) << given;
  }
}

TEST(TrendLayout, ClockTextsAndPeriods) {
  EXPECT_EQ(qzrTrendTimeData("09:30"), 570);
  EXPECT_EQ(qzrTrendTimeData("21:00"), 1260);
  EXPECT_EQ(qzrTrendTimeData("0930"), 0);
  EXPECT_EQ(qzrTrendTimeData(""), 0);

  const auto day = qzrTrendPeriods(kTrendTestDay);
  ASSERT_EQ(day.size(), 2u);
  EXPECT_EQ(day[0], (QzrTrendPeriod{"09:30", "11:30", 570, 690, 120}));
  EXPECT_EQ(day[1].span, 120);
  const auto night = qzrTrendPeriods(kTrendTestFutures);
  ASSERT_EQ(night.size(), 4u);
  EXPECT_EQ(night[0].span, 330) << "21:00 to 02:30 runs across midnight";
  EXPECT_EQ(night[1].span, 75);
  // A missing or empty text ends the list.
  EXPECT_EQ(qzrTrendPeriods("09:30|11:30|13:00").size(), 1u);
  EXPECT_EQ(qzrTrendPeriods("09:30||13:00|15:00|").size(), 0u);
  EXPECT_TRUE(qzrTrendPeriods("").empty());
}

TEST(TrendLayout, TheClockTextOfAPoint) {
  struct Case {
    const char* periods;
    int64_t pos;
    int32_t slots;
    const char* text;
  };
  const Case cases[] = {
      {kTrendTestDay, 0, 241, "09:30"},
      {kTrendTestDay, 60, 241, "10:30"},
      {kTrendTestDay, 120, 241, "11:30"},
      {kTrendTestDay, 121, 241, "13:01"},
      {kTrendTestDay, 240, 241, "15:00"},
      {kTrendTestDay, 241, 241, ""},  // beyond the periods
      {"21:00|02:30|", 200, 331, "00:20"},
      {"21:00|02:30|", 330, 331, "02:30"},
      {kTrendTestFutures, 331, 556, "09:01"},
      {kTrendTestFutures, 555, 556, "15:00"},
      {"", 10, 241, ""},
      {"09:30", 10, 241, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qzrTrendTimeOfPos(c.periods, c.pos, c.slots), c.text) << c.periods << " " << c.pos;
  }
}

TEST(TrendLayout, TheTimeGrid) {
  const QzrTrendTimeGrid day = qzrTrendTimeGridLines(kTrendTestDay, 241);
  EXPECT_EQ(day.solid, (std::vector<int>{120, 240}));
  EXPECT_EQ(day.dashed, (std::vector<int>{60, 120, 180, 240}));
  // 330 minutes across midnight: two dashed lines 150 apart; 75: one at the half-hour.
  const QzrTrendTimeGrid night = qzrTrendTimeGridLines(kTrendTestFutures, 556);
  EXPECT_EQ(night.solid, (std::vector<int>{330, 405, 465, 555}));
  EXPECT_EQ(night.dashed, (std::vector<int>{150, 300, 360, 435, 495}));
  // Periods start only while the count stays within the slots.
  EXPECT_EQ(qzrTrendTimeGridLines(kTrendTestDay, 100).solid, (std::vector<int>{120}));
  EXPECT_EQ(qzrTrendTimeGridLines("", 241), QzrTrendTimeGrid{});
}

TEST(TrendLayout, TimeLabelsKeepClearOfEachOther) {
  const auto width = [](std::string_view text) { return 6.0 * static_cast<double>(text.size()); };  // 30 a label
  // 240 minutes over 480 points: 09:30 at the left, 11:30 ending 2 points before the middle
  // line and 13:00 starting 2 points after it (the lunch break shows both, apart), 15:00
  // ending at the right edge (drawn though it lacks room: the last).
  EXPECT_EQ(qzrTrendTimeLabels(kTrendTestDay, 241, 10, 490, 2, width),
            (std::vector<QzrTrendTimeLabel>{{"09:30", 10}, {"11:30", 218}, {"13:00", 252}, {"15:00", 460}}));
  // However wide the axis, no label starts before the one before it ends plus a point.
  for (double right : {250.0, 490.0, 1000.0}) {
    for (const char* periods : {kTrendTestDay, kTrendTestFutures}) {
      const int32_t slots = periods == kTrendTestDay ? 241 : 556;
      const auto labels = qzrTrendTimeLabels(periods, slots, 10, right, (right - 10) / (slots - 1), width);
      for (std::size_t i = 1; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].x, labels[i - 1].x + width(labels[i - 1].text) + 1)
            << periods << " over " << right << ": " << labels[i - 1].text << " then " << labels[i].text;
      }
    }
  }
  // Narrow: labels that would overlap the one before or crowd the right edge are left out,
  // the first and the last kept.
  const auto narrow = qzrTrendTimeLabels(kTrendTestFutures, 556, 0, 300, 300.0 / 555, width);
  std::vector<std::string> texts;
  for (const auto& label : narrow) texts.push_back(label.text);
  // 09:00 starts just after the line where 02:30 ends; 10:15 would run into it, 10:30 starts
  // clear of it, and 13:30 lacks room before the right edge.
  EXPECT_EQ(texts, (std::vector<std::string>{"21:00", "02:30", "09:00", "10:30", "15:00"}));
  EXPECT_DOUBLE_EQ(narrow.back().x, 270);
  EXPECT_TRUE(qzrTrendTimeLabels("", 241, 0, 300, 1, width).empty());
}

TEST(TrendLayout, Rectangles) {
  struct Case {
    const char* name;
    QzrTrendLayoutInput in;
    QzrTrendLayout out;
  };
  const gfx::Rect phone(0, 0, 320, 400);
  // W 40, row 15: T starts 40 wide of the edge, 2 below the top, 396 high; the panel takes
  // 35 % (112) of the width.
  QzrTrendLayoutInput base{phone, 40, 13, true, 0, false, false, false, true};
  auto with = [&](auto change) {
    QzrTrendLayoutInput in = base;
    change(in);
    return in;
  };
  const Case cases[] = {
      {"default", base,
       {{40, 2, 168, 264}, {40, 281, 168, 102}, {40, 266, 168, 15}, {209, 2, 110, 381}, {0, 266, 208, 117}, 112}},
      {"hide volume", with([](auto& in) { in.hideVolume = true; }),
       {{40, 2, 168, 381}, {40, 383, 168, 0}, {40, 383, 168, 0}, {209, 2, 110, 381}, {0, 266, 208, 117}, 112}},
      {"hidden time", with([](auto& in) { in.hiddenTime = true; }),
       {{40, 2, 168, 264}, {40, 266, 168, 132}, {40, 266, 168, 15}, {209, 2, 110, 396}, {0, 266, 208, 117}, 112}},
      {"labels inside", with([](auto& in) { in.yAxisWidth = 0; }),
       {{0, 2, 208, 264}, {0, 281, 208, 102}, {0, 266, 208, 15}, {209, 2, 110, 381}, {0, 266, 208, 117}, 112}},
      {"no panel, no fund flows", with([](auto& in) { in.panelShown = false; in.fundFlowsUsed = false; }),
       {{40, 2, 280, 264}, {40, 281, 280, 102}, {40, 266, 280, 15}, {}, {}, 0}},
      {"fixed panel", with([](auto& in) { in.priceViewWidth = 250; }),
       {{40, 2, 30, 264}, {40, 281, 30, 102}, {40, 266, 30, 15}, {71, 2, 248, 381}, {0, 266, 70, 117}, 250}},
  };
  for (const Case& c : cases) EXPECT_EQ(qzrTrendLayout(c.in), c.out) << c.name;

  // A tablet's panel is at most 200: 35 % of 900 would be 315; a fixed 250 is 200 too.
  QzrTrendLayoutInput pad{gfx::Rect(0, 0, 900, 600), 50, 15, true, 0, true, false, false, false};
  EXPECT_EQ(qzrTrendLayout(pad).panelWidth, 200);
  EXPECT_EQ(qzrTrendLayout(pad).price.width(), 198);
  EXPECT_EQ(qzrTrendLayout(pad).trend.width(), 650);
  pad.priceViewWidth = 250;
  EXPECT_EQ(qzrTrendLayout(pad).panelWidth, 200);
  pad.priceViewWidth = 120;
  EXPECT_EQ(qzrTrendLayout(pad).panelWidth, 120);
}

TEST(TrendLayout, TypesWithoutAverageLine) {
  struct Case {
    int32_t type;
    const char* code;
    bool average;
  };
  const Case cases[] = {
      {4353, "600000", true},     // 0x1101, A share
      {0x1200, "399001", false},  // an exchange index
      {0x110E, "000300", false},
      {0x1000, "000001", true},   // no exchange sub-kind
      {16, "X", false},          {32, "X", false}, {90, "X", false}, {85, "AG9999", true},
      {0x2100, "HSI", true},      // Hong Kong group
      {0x1100, "1A0001", true},   // the exceptions by code
      {0x1100, "2A01xx", true},
      {0x1100, "1A0002", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qzrTrendShowsAverage(c.type, c.code), c.average) << c.type << " " << c.code;
}

}  // namespace
