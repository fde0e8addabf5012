// How a K-line pane draws, read back from a recording context with fixed font metrics:
// bar styles and the rise rule, anti-aliasing switches, MACD bars, indicator lines across
// no-value gaps, fund lines, the parameter and fund rows, the value and time axes with
// their cursor labels, and the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "chart_views/qzr_tech_obj.h"
#include "charts/qzr_tech_setting.h"
#include "charts/tech_math.h"
#include "core/color_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "support/home_fixture.h"

namespace {

using Theme = qzrThemeColor;
using Op = gfx::DrawOp;
constexpr int64_t kNV = tech::kNoValue;

qzrTechValue drawBar(int32_t open, int32_t high, int32_t low, int32_t close, double volume = 100, uint32_t time = 20261201) {
  qzrTechValue v;
  v.ulTime = time;
  v.nOpenPrice = open;
  v.nHighPrice = high;
  v.nLowPrice = low;
  v.nClosePrice = close;
  v.ulTotal_h = volume;
  v.nVolume = 1;
  return v;
}

// Bars on consecutive days with the given closes (open = previous close).
std::vector<qzrTechValue> drawCloses(const std::vector<int32_t>& closes) {
  std::vector<qzrTechValue> out;
  int32_t previous = closes.empty() ? 0 : closes.front();
  for (std::size_t i = 0; i < closes.size(); ++i) {
    const int32_t c = closes[i];
    out.push_back(drawBar(previous, std::max(previous, c) + 5, std::min(previous, c) - 5, c, 1000 + 10.0 * i,
                          20260101 + static_cast<uint32_t>(i % 28)));
    previous = c;
  }
  return out;
}

class DrawBarOwner : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }
};

// Pane rectangle 320 x 200 with a 50-point value axis outside; on a phone (chart text 12.5
// points: Chinese glyph 12.5 x 15.625) the drawing rectangle is (50, 17.625, 270, 164.75)
// and the parameter row (51, 1, 268, 15.625).
class KLineDrawTest : public qzrtest::HomeTest {
protected:
  static constexpr double kRowH = 15.625;  // one line of 12.5-point text

  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrTechSetting::resetForTests();
    owner = std::make_shared<DrawBarOwner>();
    pane = std::make_shared<qzrTechObj>();
    pane->setTechView(owner);
  }
  void TearDown() override {
    pane.reset();
    qzrTechSetting::resetForTests();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // Shows the indicator over bars [start, end) with the cursor as given.
  void show(int32_t id, int32_t start, int32_t end, bool cursor = false, gfx::Point at = {}, int32_t curIndex = 0,
            int32_t cell = 6, int32_t width = 4) {
    pane->setKLineZhibiao(id);
    pane->setKLineCellWidth(cell);
    pane->setKLineWidth(width);
    pane->setYAxisWidth(50);
    ASSERT_TRUE(pane->drawBackGround(gfx::Rect(0, 0, 320, 200), 1));
    ASSERT_TRUE(pane->setDrawcursor(cursor, at, curIndex, start, end));
  }
  gfx::Rect drawRect() const { return pane->getDrawRect(); }

  std::vector<Op> opsOf(Op::Kind kind) const { return ctx.ops(kind); }
  // Fill and stroke operations, in order.
  std::vector<Op> paints() const {
    std::vector<Op> out;
    for (const Op& op : ctx.ops()) {
      if (op.kind == Op::Kind::Fill || op.kind == Op::Kind::Stroke) out.push_back(op);
    }
    return out;
  }
  const Op* textOp(const std::string& text) const {
    for (const Op& op : ctx.ops()) {
      if (op.kind == Op::Kind::Text && op.text == text) return &op;
    }
    return nullptr;
  }
  static bool vertical(const Op& op) {
    auto p = op.points();
    return p.size() == 2 && p[0].x == p[1].x && p[0].y != p[1].y;
  }

  std::shared_ptr<DrawBarOwner> owner;
  std::shared_ptr<qzrTechObj> pane;
  gfx::RecordingContext ctx;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// ---- bars

// open, close, previous close -> rises; the first slot compares open and close only.
std::vector<qzrTechValue> riseRuleBars() {
  return {
      drawBar(10, 12, 8, 10),   // first slot, open = close: falls
      drawBar(10, 14, 9, 12),   // open < close: rises
      drawBar(12, 13, 10, 11),  // open > close: falls
      drawBar(11, 12, 10, 11),  // open = close = previous close: rises
      drawBar(10, 12, 9, 10),   // open = close below previous close (11): falls
      drawBar(13, 13, 13, 13),  // open = close = high = low above previous close: rises, no wick
  };
}
const bool kRiseRuleRises[] = {false, true, false, true, false, true};

TEST_F(KLineDrawTest, BarStylesFollowTheRiseRuleWithoutAntialiasing) {
  owner->bars = riseRuleBars();
  struct Style {
    int32_t id;
    Op::Kind kind;       // the operation that carries each slot's colour
    std::size_t perSlot;  // operations of that kind per slot
  };
  const Style styles[] = {{kTechKLine, Op::Kind::Fill, 1}, {kTechVOL, Op::Kind::Fill, 1}, {kTechBOLL, Op::Kind::Stroke, 3}};
  const gfx::Color up = Theme::qzrThemeHQKLineUpColor(), down = Theme::qzrThemeHQKLineDownColor();
  for (const Style& s : styles) {
    SCOPED_TRACE(s.id);
    show(s.id, 0, 6);
    ctx.clear();
    pane->onDrawKLineValues(ctx);
    std::vector<Op> ops = opsOf(s.kind);
    ASSERT_EQ(ops.size(), 6 * s.perSlot);
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ops[i * s.perSlot].color(), kRiseRuleRises[i] ? up : down);
    }
    for (const Op& op : paints()) EXPECT_FALSE(op.state.antialias);
  }
}

TEST_F(KLineDrawTest, CandlesHaveWicksAtTheCentreAndBodiesFromTheLeftEdge) {
  owner->bars = riseRuleBars();
  show(kTechKLine, 0, 6);
  ctx.clear();
  pane->onDrawPKLineStyle(ctx);
  const gfx::Rect r = drawRect();
  std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
  std::vector<Op> wicks;
  for (const Op& op : strokes) {
    if (vertical(op)) wicks.push_back(op);
  }
  // Five wicks: the flat later slot has none.
  ASSERT_EQ(wicks.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(wicks[i].points()[0].x, r.minX() + 6 * i + 2);
  EXPECT_EQ(wicks[1].bounds.minY(), pane->ValueToVertPos(r, 14));
  EXPECT_EQ(wicks[1].bounds.maxY(), pane->ValueToVertPos(r, 9));

  std::vector<Op> bodies = opsOf(Op::Kind::Fill);
  ASSERT_EQ(bodies.size(), 6u);
  EXPECT_EQ(bodies[1].bounds, gfx::Rect(r.minX() + 6, pane->ValueToVertPos(r, 12), 4,
                                        pane->ValueToVertPos(r, 10) - pane->ValueToVertPos(r, 12)));
  // The flat slot draws only its body, a horizontal line at its price.
  const Op& flat = bodies[5];
  EXPECT_EQ(flat.bounds.height(), 0);
  EXPECT_EQ(flat.bounds.minX(), r.minX() + 30);
  EXPECT_EQ(flat.bounds.width(), 4);
  EXPECT_EQ(strokes.back().bounds, flat.bounds);
}

TEST_F(KLineDrawTest, FirstFlatCandleKeepsItsDegenerateWick) {
  owner->bars = {drawBar(10, 10, 10, 10), drawBar(10, 20, 5, 15)};
  show(kTechKLine, 0, 2);
  ctx.clear();
  pane->onDrawPKLineStyle(ctx);
  // First slot: wick (a point), body, body outline; the flat rule only skips later slots.
  EXPECT_EQ(opsOf(Op::Kind::Stroke).size(), 4u);
}

TEST_F(KLineDrawTest, AmericanLinesTickAtTheTopOfTheBody) {
  owner->bars = {drawBar(10, 30, 5, 20), drawBar(25, 30, 5, 15)};
  show(kTechBOLL, 0, 2);
  ctx.clear();
  pane->onDrawAmericaLineStyle(ctx);
  const gfx::Rect r = drawRect();
  std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 6u);
  const double top0 = pane->ValueToVertPos(r, 20), top1 = pane->ValueToVertPos(r, 25);
  EXPECT_EQ(strokes[1].points(), (std::vector<gfx::Point>{{r.minX(), top0}, {r.minX() + 2, top0}}));
  EXPECT_EQ(strokes[2].points(), (std::vector<gfx::Point>{{r.minX() + 2, top0}, {r.minX() + 4, top0}}));
  EXPECT_EQ(strokes[4].points(), (std::vector<gfx::Point>{{r.minX() + 6, top1}, {r.minX() + 8, top1}}));
}

TEST_F(KLineDrawTest, VolumeBarsStandOnTheBottomAndNoneWhenTheTopIsZero) {
  owner->bars = {drawBar(10, 12, 9, 11, 500), drawBar(11, 12, 9, 10, 1000)};
  show(kTechVOL, 0, 2);
  ctx.clear();
  pane->onDrawKLineValues(ctx);
  const gfx::Rect r = drawRect();
  std::vector<Op> fills = opsOf(Op::Kind::Fill);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].bounds, gfx::Rect(r.minX() + 6, r.minY(), 4, r.height()));
  EXPECT_EQ(fills[0].bounds.minY(), r.minY() + r.height() / 2);
  EXPECT_EQ(fills[0].bounds.maxY(), r.maxY());

  ctx.clear();
  pane->onDrawVolStyle(ctx, r, owner->bars, 0);
  EXPECT_TRUE(ctx.ops().empty());
  owner->bars = {drawBar(10, 12, 9, 11, 0), drawBar(11, 12, 9, 10, 0)};
  show(kTechVOL, 0, 2);
  ctx.clear();
  pane->onDrawKLineValues(ctx);
  EXPECT_TRUE(paints().empty());
}

TEST_F(KLineDrawTest, MacdBarsSkipZeroAndNoValueAndAFlatRange) {
  owner->bars = drawCloses({10, 11, 12, 13, 14, 15});
  show(kTechMACD, 0, 6);
  pane->setMaxValue(100);
  pane->setMinValue(-100);
  const gfx::Rect r(0, 0, 100, 200);
  const gfx::Color up = Theme::qzrThemeHQKLineUpColor(), down = Theme::qzrThemeHQKLineDownColor();
  struct Case {
    const char* name;
    std::vector<int64_t> values;
    int64_t maxdiff;
    std::vector<std::pair<double, gfx::Color>> bars;  // (end y, colour) per drawn bar
  };
  const Case cases[] = {
      {"zero and no value", {0, kNV, 50, -25, 2147483647, -400}, 200, {{50, up}, {125, down}, {200, down}}},
      {"flat range", {5, -5, 7}, 0, {}},
      // A range wider than 32 bits: tiny bars, no overflow.
      {"wide range", {1, 0, 0}, int64_t{1} << 40, {{100 - 200.0 / std::pow(2.0, 40), up}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.clear();
    pane->onDrawMACDStyle(ctx, r, c.values, 0, c.maxdiff);
    std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
    ASSERT_EQ(strokes.size(), c.bars.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      auto p = strokes[i].points();
      EXPECT_EQ(p[0].y, 100);  // the zero line
      EXPECT_DOUBLE_EQ(p[1].y, c.bars[i].first);
      EXPECT_EQ(strokes[i].color(), c.bars[i].second);
      EXPECT_FALSE(strokes[i].state.antialias);
    }
  }
}

TEST_F(KLineDrawTest, MacdPaneOverFlatPricesDrawsNoBars) {
  owner->bars = drawCloses(std::vector<int32_t>(40, 100));
  show(kTechMACD, 0, 40);
  ASSERT_EQ(pane->MaxValue(), pane->MinValue());
  ctx.clear();
  pane->onDrawKLineValues(ctx);
  EXPECT_TRUE(ctx.ops().empty());
}

TEST_F(KLineDrawTest, ALineBridgesARunOfNoValuesWithOneSegment) {
  // ROC(12) has no value where the close 12 bars back is 0: bars 2 to 4 make a gap at 14 to 16.
  std::vector<int32_t> closes(24);
  for (int i = 0; i < 24; ++i) closes[i] = 100 + 3 * i;
  auto bars = drawCloses(closes);
  for (int i = 2; i <= 4; ++i) bars[i].nClosePrice = 0;
  owner->bars = bars;
  show(kTechROC, 0, 24);
  const auto& line = pane->ayParamsValue().at(0);
  ASSERT_EQ(line[13] == kNV, false);
  ASSERT_TRUE(line[14] == kNV && line[15] == kNV && line[16] == kNV);
  ASSERT_NE(line[17], kNV);
  ctx.clear();
  pane->onDrawParamLines(ctx);
  std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
  const double x0 = drawRect().minX() + 2;
  // Bars 12 to 23 have values but 14 to 16: segments 12-13, 13-17, 17-18, ..., 22-23.
  ASSERT_EQ(strokes.size(), 8u);
  auto p = strokes[1].points();
  EXPECT_EQ(p[0].x, x0 + 6 * 13);
  EXPECT_EQ(p[1].x, x0 + 6 * 17);
  for (const Op& op : strokes) {
    EXPECT_TRUE(op.state.antialias);
    EXPECT_EQ(op.color(), Theme::qzrThemeHQParamColors()[0]);
  }
}

TEST_F(KLineDrawTest, MovingAverageLinesStopAtTheSettingsCountAndMacdLeavesItsBarLine) {
  std::vector<int32_t> closes;
  for (int i = 0; i < 40; ++i) closes.push_back(1000 + 10 * i + (i % 3) * 15);
  owner->bars = drawCloses(closes);
  const auto colors = Theme::qzrThemeHQParamColors();
  auto lineColours = [&] {
    std::vector<gfx::Color> seen;
    for (const Op& op : opsOf(Op::Kind::Stroke)) {
      if (seen.empty() || !(seen.back() == op.color())) seen.push_back(op.color());
    }
    return seen;
  };
  show(kTechKLine, 0, 40);
  ASSERT_EQ(pane->ayParamsValue().size(), 3u);
  qzrTechSetting::getInstance().setTechParamSettingMAnum(2);
  ctx.clear();
  pane->onDrawParamLines(ctx);
  EXPECT_EQ(lineColours(), (std::vector<gfx::Color>{colors[0], colors[1]}));

  show(kTechMACD, 0, 40);
  ctx.clear();
  pane->onDrawParamLines(ctx);
  EXPECT_EQ(lineColours(), (std::vector<gfx::Color>{colors[1], colors[2]}));

  ctx.clear();
  pane->onDrawLinesStyle(ctx, drawRect(), 7, 0, 0);  // no such line
  pane->onDrawLinesStyle(ctx, drawRect(), -1, 0, 0);
  EXPECT_TRUE(ctx.ops().empty());
}

TEST_F(KLineDrawTest, FundLinesInModesOneAndTwo) {
  owner->bars = {drawBar(1000, 1000, 1000, 1010, 25000), drawBar(1010, 1010, 1010, 1005, 26000),
                 drawBar(1005, 1005, 1005, 1020, 24000)};
  const gfx::Color balance = Theme::qzrThemeHQBalanceColor(), axis = Theme::qzrThemeHQAxisTextColor();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    pane->setKLineOutFund(mode);
    show(kTechKLine, 0, 3);
    EXPECT_TRUE(pane->ayParamsValue().empty());
    ctx.clear();
    pane->onDrawKLineValues(ctx);
    std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
    ASSERT_EQ(strokes.size(), static_cast<std::size_t>(mode));
    const gfx::Rect r = drawRect();
    std::vector<gfx::Point> closes;
    for (std::size_t i = 0; i < 3; ++i) {
      closes.emplace_back(r.minX() + 2 + 6.0 * i, pane->ValueToVertPos(r, owner->bars[i].nClosePrice));
    }
    EXPECT_EQ(strokes[0].points(), closes);
    EXPECT_EQ(strokes[0].color(), balance);
    EXPECT_TRUE(strokes[0].state.antialias);
    if (mode == 2) {
      EXPECT_EQ(strokes[1].color(), axis);
      EXPECT_EQ(strokes[1].points()[1].y, pane->ValueToVertPos(r, 26000));
      // The yields share the range, the highest drawn whole inside the rectangle.
      EXPECT_GE(pane->MaxValue(), 26000);
      EXPECT_NEAR(pane->ValueToVertPos(r, 26000), r.minY() + kQzrKLineStrokeRoom, 0.5);
    }
  }
}

TEST_F(KLineDrawTest, MarkerCircleRingsAndFillByType) {
  owner->bars = drawCloses({1000, 1010});
  show(kTechKLine, 0, 2, false, {}, 0, 7, 5);
  struct Case {
    int32_t type;
    std::optional<gfx::Color> fill;
  };
  for (Case c : {Case{0, Theme::qzrThemeHQUpColor()}, Case{1, Theme::qzrThemeHQDownColor()}, Case{2, std::nullopt}}) {
    SCOPED_TRACE(c.type);
    ctx.clear();
    ctx.setAlpha(0.3);
    pane->drawCircle(ctx, {100, 50}, c.type);
    std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].bounds, gfx::Rect(97, 47, 6, 6));  // radius 7 / 2 = 3
    EXPECT_EQ(strokes[1].bounds, gfx::Rect(99, 49, 2, 2));
    EXPECT_EQ(strokes[0].color(), gfx::Color::rgba(1, 1, 0));
    EXPECT_EQ(strokes[0].state.lineWidth, 1);
    std::vector<Op> fills = opsOf(Op::Kind::Fill);
    ASSERT_EQ(fills.size(), c.fill ? 1u : 0u);
    if (c.fill) {
      EXPECT_EQ(fills[0].bounds, gfx::Rect(97.5, 47.5, 5, 5));
      EXPECT_EQ(fills[0].color(), *c.fill);
      EXPECT_EQ(fills[0].state.alpha, 0.5);
    }
    EXPECT_EQ(ctx.state().alpha, 1);
  }
}

// ---- parameter rows

TEST_F(KLineDrawTest, ParameterRowTexts) {
  owner->bars = drawCloses({1000, 1010, 1030, 1020, 1050, 1040, 1060, 1080, 1070, 1090, 1100, 1120, 1110, 1130,
                            1150, 1140, 1160, 1180, 1170, 1190, 1200, 1220, 1210, 1230, 1250, 1240, 1260, 1280,
                            1270, 1290});
  struct Case {
    const char* name;
    int32_t id;
    bool cursor;
    int32_t curIndex;
    std::vector<std::string> labels;  // the "=" texts in order
    int32_t start = 0, end = 30;      // the visible window
  };
  // Without the cursor the row gives each line's newest value, also while the window is
  // dragged back to older bars; the cursor's bar is the one the row follows.
  const Case cases[] = {
      {"MACD", kTechMACD, false, 0, {"MACD(9,12,26)=", "DIF=", "DEA="}},
      {"price", kTechKLine, false, 0, {"MA5=", "MA10=", "MA20="}},
      {"cursor", kTechKLine, true, 7, {"MA5=", "MA10=", "MA20="}},
      {"KDJ", kTechKDJ, true, 999, {"K=", "D=", "J="}},
      {"dragged back", kTechKLine, false, 0, {"MA5=", "MA10=", "MA20="}, 5, 20},
      {"dragged back, cursor", kTechKLine, true, 12, {"MA5=", "MA10=", "MA20="}, 5, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.id, c.start, c.end, c.cursor, {100, 60}, c.curIndex);
    ctx.clear();
    pane->onDrawParams(ctx);
    const std::size_t at = c.cursor ? static_cast<std::size_t>(std::min(c.curIndex, 29)) : 29;
    if (c.cursor) {
      EXPECT_EQ(pane->KLineCurIndex(), static_cast<int32_t>(at));  // clamped and stored back
    }
    std::vector<std::string> expected;
    const std::string title = c.id == kTechKDJ ? "KDJ(9)" : "";
    if (!title.empty()) expected.push_back(title);
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      expected.push_back(c.labels[k]);
      expected.push_back(pane->getValueString(pane->ayParamsValue()[k][at]));
    }
    EXPECT_EQ(ctx.texts(), expected);
    // Texts run from x = 51 + 4 -> 55 (the larger of that and 50), label then value + 4.
    const auto texts = opsOf(Op::Kind::Text);
    double x = 55;
    for (const Op& op : texts) {
      EXPECT_EQ(op.rect.minX(), x) << op.text;
      EXPECT_EQ(op.rect.minY(), 1 + (kRowH - kRowH) / 2);
      x += gfx::FixedMetrics().measure(op.text, op.font).width + (op.text.back() == '=' || op.text == title ? 0 : 4);
    }
    EXPECT_EQ(texts.front().font, gfx::Font::named("HelveticaNeue", 12.5));
    EXPECT_EQ(texts.front().color(), title.empty() ? Theme::qzrThemeHQParamColors()[0] : Theme::qzrThemeHQFixTextColor());
  }
}

// "MA20=6915.5" and "MA120=5.39" ran past a phone pane's right edge: the row shrinks to fit,
// and what still does not fit at the smallest size is left out whole, never cut.
TEST_F(KLineDrawTest, AParameterRowWiderThanItsPaneShrinksThenLeavesOutWholeTexts) {
  owner->bars = drawCloses({1000, 1010, 1030, 1020, 1050, 1040, 1060, 1080, 1070, 1090, 1100, 1120, 1110, 1130,
                            1150, 1140, 1160, 1180, 1170, 1190, 1200, 1220, 1210, 1230, 1250, 1240, 1260, 1280,
                            1270, 1290});
  struct Case {
    const char* what;
    double width;
    bool shrinks;
    bool whole;  // every label and value shown
  };
  const Case cases[] = {
      {"room for all at the full size", 320, false, true},
      {"shrunk to fit", 200, true, true},
      {"too narrow even when shrunk", 120, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(kTechKLine, 0, 30);
    ASSERT_TRUE(pane->drawBackGround(gfx::Rect(0, 0, c.width, 200), 1));
    ctx.clear();
    pane->onDrawParams(ctx);
    const auto texts = opsOf(Op::Kind::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().font.size < 12.5, c.shrinks);
    EXPECT_EQ(texts.size() == 6, c.whole) << texts.size();
    EXPECT_EQ(texts.size() % 2, 0u) << "a name is never shown without its value";
    for (const Op& op : texts) {
      EXPECT_GE(op.font.size, 8);
      EXPECT_LE(op.rect.minX() + gfx::FixedMetrics().measure(op.text, op.font).width, c.width - 2 + 1e-9) << op.text;
    }
  }
}

TEST_F(KLineDrawTest, ParameterRowPrintsADashForAnEmptyOrMissingValue) {
  owner->bars = drawCloses({1000, 1010, 1030, 1020, 1050, 1040, 1060});
  show(kTechKLine, 0, 7);
  // MA20 over 7 bars has no value yet.
  ctx.clear();
  pane->onDrawParams(ctx);
  EXPECT_EQ(ctx.texts().back(), "-");
  EXPECT_EQ(ctx.texts()[4], "MA20=");

  // RSI with a parameter below 1 leaves the lines made so far empty; names without a line
  // are left out.
  show(kTechRSI, 0, 7);
  qzrtechParamSet set = *pane->techParamSet();
  set.ayParams() = {6, 0, 24};
  pane->setTechParamSet(set);
  pane->CalculateParamValues();
  ASSERT_EQ(pane->ayParamsValue().size(), 1u);
  ASSERT_TRUE(pane->ayParamsValue()[0].empty());
  ctx.clear();
  pane->onDrawParams(ctx);
  EXPECT_EQ(ctx.texts(), (std::vector<std::string>{"RSI(6,0)", "6=", "-"}));

  // Volume moving averages print "-" for a missing value, not the mark as a number.
  show(kTechVOL, 0, 7);
  ctx.clear();
  pane->onDrawParams(ctx);
  EXPECT_EQ(ctx.texts().back(), "-");
}

TEST_F(KLineDrawTest, StoredTitlesAreNeverFormats) {
  owner->bars = drawCloses({1000, 1010, 1030, 1020, 1050, 1040, 1060, 1080, 1070, 1090, 1100});
  qzrTechSetting& setting = qzrTechSetting::getInstance();
  qzrtechParamSet set = *setting.paramSet(kTechKDJ);
  set.setKindName("%s%n(%d)");
  set.ayNames() = {"%@K", "%n%d", "%%s"};
  setting.techParamSetting()["1914"] = set;
  show(kTechKDJ, 0, 11);
  ctx.clear();
  pane->onDrawParams(ctx);
  const auto texts = ctx.texts();
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[0], "%s%n(9)");
  EXPECT_EQ(texts[1], "%@K=");
  EXPECT_EQ(texts[3], "%n0=");  // the second name takes the parameters after the first: none
  EXPECT_EQ(texts[5], "%s=");
}

TEST_F(KLineDrawTest, ParameterRowOnlyWhenShown) {
  owner->bars = drawCloses({1000, 1010, 1030});
  pane->setBIsDrawParams(false);
  show(kTechKLine, 0, 3);
  ctx.clear();
  pane->onDrawParams(ctx);
  EXPECT_TRUE(ctx.ops().empty());
}

TEST_F(KLineDrawTest, FundRowsInModesOneAndTwo) {
  owner->bars = {drawBar(10123, 10123, 10123, 10123, 25123, 20261130), drawBar(10130, 10130, 10130, 10130, 0, 20261201)};
  const gfx::Color balance = Theme::qzrThemeHQBalanceColor(), axis = Theme::qzrThemeHQAxisTextColor();
  // The date's magenta (212, 0, 156) lightened to read on the pane (4.5:1).
  const gfx::Color timeColour = gfx::readableOn(colorWithQzrRGBStr("212,0,156"), Theme::qzrThemeBackgroundColorHQ());
  EXPECT_NE(timeColour, colorWithQzrRGBStr("212,0,156"));
  EXPECT_GE(gfx::contrastRatio(timeColour, Theme::qzrThemeBackgroundColorHQ()), 4.5);
  struct Case {
    int mode;
    int32_t curIndex;
    std::vector<std::string> texts;
    std::vector<gfx::Color> colours;
  };
  const Case cases[] = {
      {1, 0, {"2026/11/30", "净值", "10.123"}, {timeColour, balance, balance}},
      {2, 0, {"2026/11/30", "万份", "10.123", "七日", "2.51%"}, {timeColour, balance, balance, axis, axis}},
      // A cursor index outside the bars shows the last bar; a yield of 0 prints 0.00%.
      {2, 9, {"2026/12/01", "万份", "10.130", "七日", "0.00%"}, {timeColour, balance, balance, axis, axis}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    pane->setKLineOutFund(c.mode);
    show(kTechKLine, 0, 2, true, {60, 60}, c.curIndex);
    pane->setDiv(3, 3);
    pane->setDrawcursor(true, {60, 60}, c.curIndex, 0, 2);
    ctx.clear();
    pane->onDrawOutFundParams(ctx);
    EXPECT_EQ(ctx.texts(), c.texts);
    auto texts = opsOf(Op::Kind::Text);
    ASSERT_EQ(texts.size(), c.colours.size());
    double x = 50;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].color(), c.colours[i]);
      EXPECT_EQ(texts[i].rect.minX(), x);
      EXPECT_TRUE(texts[i].state.antialias);
      const double gap = i == 0 ? 0 : (texts[i].text == "万份" || texts[i].text == "七日" || texts[i].text == "净值") ? 3 : 5;
      x += gfx::FixedMetrics().measure(texts[i].text, texts[i].font).width + gap;
    }
    EXPECT_FALSE(ctx.state().antialias);
  }
}

TEST_F(KLineDrawTest, TabletFundFiguresRunRightToLeft) {
  owner->bars = drawCloses({1000, 1010});
  show(kTechKLine, 0, 2);
  TNewPriceData record{};
  record.nNewPrice = 12345;
  record.nPreClosePrice = 12000;
  record.ucDecimal = 3;
  TNewKLineHead head{};
  head.ucDecimal = 4;
  head.nWeekRatio = 152;
  head.nMonthRatio = -310;
  head.nIncomePer10K = 12345;
  head.nYield7Day = 23456;
  struct Case {
    bool money;
    std::vector<std::string> texts;  // right to left
  };
  const Case cases[] = {
      {true, {"2.35%", "七日年化", "1.2345", "万份收益"}},
      {false, {"-3.10%", "月涨幅", "1.52%", "周涨幅", "1.235", "基金净值"}},
  };
  const gfx::Rect row = pane->KLineParamRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    ctx.clear();
    pane->onDrawOutFundParams_ipadAdd(ctx, &record, head, c.money);
    auto texts = opsOf(Op::Kind::Text);
    ASSERT_EQ(ctx.texts(), c.texts);
    double end = row.maxX() - 10;
    for (const Op& op : texts) {
      const double w = gfx::FixedMetrics().measure(op.text, op.font).width;
      EXPECT_EQ(op.rect.minX(), end - w) << op.text;
      const bool label = op.text.find_first_of("0123456789") == std::string::npos;
      EXPECT_EQ(op.color(), label ? gfx::Color::white() : Theme::qzrThemeHQUpColor()) << op.text;
      end -= w + 5;
    }
  }
  record.nNewPrice = 11000;
  ctx.clear();
  pane->onDrawOutFundParams_ipadAdd(ctx, &record, head, true);
  EXPECT_EQ(opsOf(Op::Kind::Text).front().color(), Theme::qzrThemeHQDownColor());
  ctx.clear();
  pane->onDrawOutFundParams_ipadAdd(ctx, nullptr, head, true);
  EXPECT_TRUE(ctx.ops().empty());
}

// ---- axes

TEST_F(KLineDrawTest, ValueAxisLabelsInsideAndOutside) {
  owner->bars = {drawBar(1000, 1400, 1000, 1200), drawBar(1200, 1300, 1100, 1250)};
  pane->setDiv(3, 2);
  struct Case {
    bool inside;
    bool maxMin;
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "inside " << c.inside << " maxmin " << c.maxMin);
    pane->setBShowLeftInSide(c.inside);
    pane->setBShowMaxMin(c.maxMin);
    show(kTechKLine, 0, 2);
    pane->setMaxValue(1400);
    pane->setMinValue(1000);
    ctx.clear();
    pane->onDrawYAxis(ctx, 3);
    const gfx::Rect r = drawRect();
    std::vector<std::string> expected = {"1.40"};
    if (!c.maxMin) expected.insert(expected.end(), {"1.10", "1.20", "1.30"});
    expected.push_back("1.00");
    EXPECT_EQ(ctx.texts(), expected);
    const double w = 4 * 6.25;  // "1.40"
    const double x = c.inside ? r.minX() + 2 : r.minX() - w;
    EXPECT_EQ(textOp("1.40")->rect.origin, gfx::Point(x, r.minY()));
    EXPECT_EQ(textOp("1.00")->rect.origin, gfx::Point(x, r.maxY() - kRowH));
    if (!c.maxMin) {
      EXPECT_EQ(textOp("1.10")->rect.origin, gfx::Point(x, r.maxY() - r.height() / 4 - kRowH / 2));
    }
    // White half-transparent boxes behind the top and bottom labels inside only.
    std::vector<Op> fills = opsOf(Op::Kind::Fill);
    ASSERT_EQ(fills.size(), c.inside ? 2u : 0u);
    for (const Op& f : fills) {
      EXPECT_EQ(f.color(), gfx::Color::white());
      EXPECT_EQ(f.state.alpha, 0.5);
    }
    // Three dashed grid lines across the drawing rectangle in every case.
    std::vector<Op> grid = opsOf(Op::Kind::Stroke);
    ASSERT_EQ(grid.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(grid[i].state.dash, (gfx::LineDash{0, {3, 3}}));
      EXPECT_EQ(grid[i].state.lineWidth, 0.5);
      EXPECT_EQ(grid[i].points(), (std::vector<gfx::Point>{{r.minX(), r.maxY() - (i + 1) * r.height() / 4},
                                                           {r.maxX(), r.maxY() - (i + 1) * r.height() / 4}}));
    }
  }
}

TEST_F(KLineDrawTest, AxesFollowTheAxisStyleAndVolumeBottomIsAnAmount) {
  owner->bars = {drawBar(1000, 1400, 1000, 1200, 123456789), drawBar(1200, 1300, 1100, 1250, 23456789)};
  show(kTechVOL, 0, 2);
  ctx.clear();
  pane->onDrawAxis(ctx);
  auto texts = ctx.texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], pane->getValueString(pane->MaxValue()));
  EXPECT_EQ(texts[1], "0");  // qzrAmountStringU of the bottom: no inner lines outside the price pane
  EXPECT_EQ(texts.size(), 4u);  // and the two time labels

  pane->setKLineAxisStyle(0);
  ctx.clear();
  pane->onDrawAxis(ctx);
  EXPECT_TRUE(ctx.ops().empty());
}

TEST_F(KLineDrawTest, TimeAxisLabelCountFollowsTheVisibleWidth) {
  // Day-cycle times are 10 characters, 62.5 points at 12.5 points; cells of 5 points.
  std::vector<int32_t> closes(140, 1000);
  owner->bars = drawCloses(closes);
  struct Case {
    int32_t visible;
    std::size_t labels;
  };
  // 250 points hold 4 label widths, 350 hold 5.6, 600 hold 9.6, 650 hold 10.4, 930 hold 14.9.
  const Case cases[] = {{50, 2}, {70, 3}, {120, 3}, {130, 5}, {186, 5}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visible);
    owner->bars = drawCloses(std::vector<int32_t>(static_cast<std::size_t>(c.visible), 1000));
    show(kTechKLine, 0, c.visible, false, {}, 0, 5, 3);
    ctx.clear();
    pane->onDrawXAxis(ctx);
    auto texts = opsOf(Op::Kind::Text);
    ASSERT_EQ(texts.size(), c.labels);
    const gfx::Rect r = drawRect();
    EXPECT_EQ(texts.front().rect.minX(), r.minX());
    EXPECT_EQ(texts.front().rect.minY(), r.maxY() + (kRowH + 2 - kRowH) / 2);
    EXPECT_EQ(opsOf(Op::Kind::Stroke).size(), c.labels - 2);  // ticks under the inner labels
    for (const Op& tick : opsOf(Op::Kind::Stroke)) {
      EXPECT_FALSE(tick.state.antialias);
      EXPECT_EQ(tick.state.dash, (gfx::LineDash{0, {3, 3}}));
      EXPECT_EQ(tick.bounds.minY(), r.maxY() - 2);
      EXPECT_EQ(tick.bounds.maxY(), r.maxY() + 2);
    }
  }
}

TEST_F(KLineDrawTest, TimeAxisPlacesTheLastLabelAndTheInnerOnesByBar) {
  std::vector<qzrTechValue> bars;
  for (int i = 0; i < 130; ++i) bars.push_back(drawBar(1000, 1010, 990, 1000, 100, 20260000 + 100 * (1 + i / 28) + 1 + i % 28));
  owner->bars = bars;
  show(kTechKLine, 0, 130, false, {}, 0, 5, 3);
  ctx.clear();
  pane->onDrawXAxis(ctx);
  auto texts = opsOf(Op::Kind::Text);
  ASSERT_EQ(texts.size(), 5u);
  const gfx::Rect r = drawRect();
  const double w = 62.5, W = 650;
  for (int k = 0; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(texts[k].text, pane->getTimeString(bars[static_cast<std::size_t>(k * 129 / 4)].ulTime));
  }
  EXPECT_EQ(texts[1].rect.minX(), r.minX() + W / 4 - w / 2);
  // The last label is pulled in to end inside the rectangle.
  EXPECT_EQ(texts[4].rect.minX(), r.maxX() - w);

  // Labels that would crowd the previous one are pushed right first: 2 visible bars.
  owner->bars = {bars[0], bars[1]};
  show(kTechKLine, 0, 2, false, {}, 0, 5, 3);
  ctx.clear();
  pane->onDrawXAxis(ctx);
  texts = opsOf(Op::Kind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].rect.minX(), r.minX() + 1.5 * w + 2 - w / 2);
}

TEST_F(KLineDrawTest, TimeAxisDrawsNothingWithoutVisibleBars) {
  owner->bars = drawCloses({1000, 1010, 1020});
  show(kTechKLine, 0, 3, true, {60, 60});
  pane->setKLineStart(3);
  ctx.clear();
  pane->onDrawXAxis(ctx);
  EXPECT_TRUE(ctx.ops().empty());
}

TEST_F(KLineDrawTest, CursorLabelsStayInsideTheRectangle) {
  owner->bars = drawCloses({1000, 1010, 1020, 1030, 1040});
  pane->setDiv(3, 2);
  const gfx::Rect pr(0, 0, 320, 200);
  struct Case {
    const char* name;
    gfx::Point cursor;
    int32_t curIndex;
  };
  const Case cases[] = {{"top left", {50, 17.625}, -3}, {"bottom right", {320, 182.375}, 40}, {"middle", {150, 100}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(kTechKLine, 0, 5, true, c.cursor, c.curIndex);
    const gfx::Rect r = drawRect();
    ctx.clear();
    pane->onDrawYAxis(ctx, 3);
    const Op valueText = opsOf(Op::Kind::Text).back();
    EXPECT_EQ(valueText.text, pane->getValueString(pane->KLineCursorValue()));
    EXPECT_GE(valueText.rect.minY(), r.minY());
    EXPECT_LE(valueText.rect.minY(), r.maxY() - kRowH);
    EXPECT_EQ(valueText.textOptions.minimumFontSize, 8);
    EXPECT_EQ(valueText.textOptions.lineBreak, gfx::LineBreakMode::TruncatingMiddle);
    const Op box = opsOf(Op::Kind::Stroke).back();
    EXPECT_EQ(box.bounds.minX(), r.minX() - 50);
    EXPECT_EQ(box.bounds.width(), 50);
    EXPECT_EQ(box.bounds.minY(), valueText.rect.minY() - 1);
    EXPECT_EQ(box.bounds.height(), kRowH + 2);
    EXPECT_FALSE(box.state.antialias);
    EXPECT_EQ(box.state.alpha, 0.8);
    EXPECT_EQ(box.color(), Theme::qzrThemeHQHideGridColor());

    ctx.clear();
    pane->onDrawXAxis(ctx);
    const int32_t clamped = std::clamp(c.curIndex, 0, 4);
    EXPECT_EQ(pane->KLineCurIndex(), clamped);
    const Op timeText = opsOf(Op::Kind::Text).back();
    EXPECT_EQ(timeText.text, pane->getTimeString(owner->bars[clamped].ulTime));
    EXPECT_GE(timeText.rect.minX(), r.minX());
    EXPECT_LE(timeText.rect.minX(), r.maxX() - 62.5);
    const Op timeBox = opsOf(Op::Kind::Stroke).back();
    EXPECT_EQ(timeBox.bounds, gfx::Rect(timeText.rect.minX() - 1, timeText.rect.minY() - 1, 64.5, kRowH + 2));
    EXPECT_FALSE(pr.isEmpty());
  }
}

// The cursor's time box stands on the time axis: an axis label it covers even in part is left
// out (one date in the box, never "2026/09/1015" of the box and a label's tail); the labels
// clear of it stay, and without the cursor every label is drawn (the control).
TEST_F(KLineDrawTest, TheCursorsTimeBoxLeavesOutTheAxisLabelsItCovers) {
  std::vector<qzrTechValue> bars;
  for (int i = 0; i < 130; ++i) bars.push_back(drawBar(1000, 1010, 990, 1000, 100, 20260000 + 100 * (1 + i / 28) + 1 + i % 28));
  owner->bars = bars;
  // A label's place: its text is 62.5 points wide and one row high.
  auto placeOf = [](const Op& text) { return gfx::Rect(text.rect.minX(), text.rect.minY(), 62.5, kRowH); };
  show(kTechKLine, 0, 130, false, {}, 0, 5, 3);
  ctx.clear();
  pane->onDrawXAxis(ctx);
  const std::vector<Op> labels = opsOf(Op::Kind::Text);
  ASSERT_EQ(labels.size(), 5u) << "without the cursor, every label";
  struct Case {
    const char* name;
    double x;  // the cursor's x
    int32_t curIndex;
    std::vector<std::size_t> hidden;  // the labels (by place) under the box
  };
  // Labels start at x 50, 181.25, 343.75, 506.25 and (the last, pulled in) 257.5.
  const Case cases[] = {{"on the first label", 60, 1, {0}},
                        {"over the second label's left edge", 150, 20, {1}},
                        {"between the second and the last", 240, 37, {1, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(kTechKLine, 0, 130, true, {c.x, 100}, c.curIndex, 5, 3);
    ctx.clear();
    pane->onDrawXAxis(ctx);
    const std::vector<Op> texts = opsOf(Op::Kind::Text);
    ASSERT_EQ(texts.size(), labels.size() - c.hidden.size() + 1);
    const Op& cursor = texts.back();
    EXPECT_EQ(cursor.text, pane->getTimeString(bars[static_cast<std::size_t>(c.curIndex)].ulTime));
    const gfx::Rect box = opsOf(Op::Kind::Stroke).back().bounds;
    EXPECT_EQ(box, gfx::Rect(cursor.rect.minX() - 1, cursor.rect.minY() - 1, 64.5, kRowH + 2));
    for (std::size_t k = 0; k < labels.size(); ++k) {
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), k) != c.hidden.end();
      const bool drawn = std::any_of(texts.begin(), texts.end() - 1, [&](const Op& t) { return t.rect == labels[k].rect; });
      EXPECT_EQ(drawn, !hidden) << labels[k].text;
      EXPECT_EQ(box.intersects(placeOf(labels[k])), hidden) << labels[k].text;
    }
  }
}

TEST_F(KLineDrawTest, CursorValueTextShrinksInANarrowAxis) {
  owner->bars = drawCloses({100000000, 100000010});
  show(kTechKLine, 0, 2, true, {100, 100});
  pane->setYAxisWidth(30);
  ctx.clear();
  pane->onDrawYAxis(ctx, 0);
  const Op valueText = opsOf(Op::Kind::Text).back();
  EXPECT_EQ(valueText.rect.width(), 30);
  EXPECT_LT(valueText.font.size, 12.5);
  EXPECT_GE(valueText.font.size, 8);
}

TEST_F(KLineDrawTest, CursorCrossOnlyWithinTheRectangle) {
  owner->bars = drawCloses({1000, 1010, 1020});
  struct Case {
    gfx::Point at;
    std::size_t lines;
  };
  for (Case c : {Case{{100, 100}, 2}, Case{{10, 100}, 1}, Case{{100, 5}, 1}, Case{{10, 5}, 0}}) {
    show(kTechKLine, 0, 3, true, c.at);
    ctx.clear();
    pane->onDrawCursor(ctx);
    std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
    ASSERT_EQ(strokes.size(), c.lines);
    for (const Op& s : strokes) EXPECT_EQ(s.color(), Theme::qzrThemeHQCursorColor());
  }
  show(kTechKLine, 0, 3, false, {100, 100});
  ctx.clear();
  pane->onDrawCursor(ctx);
  EXPECT_TRUE(ctx.ops().empty());
}

// ---- frame and order

TEST_F(KLineDrawTest, FrameFillsOutlinesAndSeparates) {
  owner->bars = drawCloses({1000, 1010});
  show(kTechKLine, 0, 2);
  ctx.clear();
  ASSERT_TRUE(pane->drawBackGround(gfx::Rect(0, 0, 320, 200), 0.7, ctx));
  const gfx::Rect r = drawRect();
  std::vector<Op> ops = paints();
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].kind, Op::Kind::Fill);
  EXPECT_EQ(ops[0].color(), Theme::qzrThemeBackgroundColorHQ());
  EXPECT_EQ(ops[1].bounds, gfx::Rect(0, 0, 320, 200));
  EXPECT_EQ(ops[1].state.lineJoin, gfx::LineJoin::Round);
  EXPECT_EQ(ops[2].points(), (std::vector<gfx::Point>{{0, r.maxY()}, {320, r.maxY()}}));
  EXPECT_EQ(ops[3].points(), (std::vector<gfx::Point>{{0, 16.625}, {319, 16.625}}));
  EXPECT_EQ(ops[4].points(), (std::vector<gfx::Point>{{50, r.minY()}, {50, r.maxY()}}));
  EXPECT_EQ(ops[4].state.lineWidth, 0.2);
  for (const Op& op : ops) {
    EXPECT_EQ(op.state.alpha, 0.7);
    if (op.kind == Op::Kind::Stroke) {
      EXPECT_EQ(op.color(), Theme::qzrThemeHQGridColor());
    }
  }
}

TEST_F(KLineDrawTest, DrawKLineRunsInOrderAtTheAlphaAndRestores) {
  owner->bars = drawCloses({1000, 1010, 1030, 1020, 1050, 1040, 1060});
  show(kTechKLine, 0, 7, true, {100, 100}, 3);
  ctx.clear();
  pane->drawKLine(0.6, ctx);
  const auto ops = ctx.ops();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().kind, Op::Kind::Save);
  EXPECT_EQ(ops.back().kind, Op::Kind::Restore);
  // Candles first, the parameter row before the axis labels, the cursor last.
  EXPECT_EQ(paints().front().kind, Op::Kind::Stroke);  // the first wick
  const auto texts = ctx.texts();
  EXPECT_EQ(texts.front(), "MA5=");
  std::vector<Op> strokes = opsOf(Op::Kind::Stroke);
  EXPECT_EQ(strokes.back().color(), Theme::qzrThemeHQCursorColor());
  for (const Op& op : paints()) {
    if (op.state.alpha != 0.8 && op.state.alpha != 0.5) {
      EXPECT_EQ(op.state.alpha, 0.6);
    }
  }
  EXPECT_EQ(ctx.state(), gfx::GraphicsState{});

  // A fund pane shows the fund row instead of the lines and parameter row.
  pane->setKLineOutFund(1);
  show(kTechKLine, 0, 7);
  ctx.clear();
  pane->drawKLine(1, ctx);
  EXPECT_EQ(ctx.texts().at(1), "净值");
}

// An average that is the lowest value in view lies just above the drawing rectangle's bottom
// edge: its stroke is drawn whole inside the pane, none of it cut or in what lies below (the
// volume pane on the tablet, the time axis here). Read from the pixels of the screen the pane
// paints.
TEST_F(KLineDrawTest, LinesAtTheRangesEdgeStayInsideTheDrawingRectangle) {
  // Closes rising fast: from bar 30 on, the 20-bar average lags below every bar in view.
  std::vector<int32_t> closes;
  for (int i = 0; i < 60; ++i) closes.push_back(1000 + 100 * i);
  owner->bars = drawCloses(closes);
  show(kTechKLine, 30, 60);
  const gfx::Rect r = drawRect();
  const auto& ma20 = pane->ayParamsValue().at(2);
  // The average is the lowest value in view; the range reaches just past it, so it lies the
  // stroke's room above the rectangle's bottom.
  for (int i = 30; i < 60; ++i) ASSERT_LE(ma20[30], owner->bars[i].nLowPrice);
  ASSERT_LT(pane->MinValue(), ma20[30]);
  EXPECT_NEAR(pane->ValueToVertPos(r, ma20[30]), r.maxY() - kQzrKLineStrokeRoom, 0.5);

  constexpr double kScale = 4;
  gfx::CairoContext screen({320, 200}, kScale);
  screen.setFillColor(gfx::Color::black());
  screen.fillRect(gfx::Rect(0, 0, 320, 200));
  screen.setLineWidth(2);
  pane->drawKLine(1, screen);
  const gfx::Color magenta = Theme::qzrThemeHQParamColors().at(2);
  const auto rows = screen.pixelRows();
  // Pixels of the average's colour (premultiplied ARGB32 on a black ground), by row.
  const auto averageRows = [&](int from, int to) {
    int found = 0;
    for (int y = from; y < to; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(rows.row(y));
      for (int x = static_cast<int>(r.minX() * kScale); x < static_cast<int>(r.maxX() * kScale); ++x) {
        const uint32_t p = row[x];
        const double red = ((p >> 16) & 0xFF) / 255.0, green = ((p >> 8) & 0xFF) / 255.0, blue = (p & 0xFF) / 255.0;
        const double cover = std::max({red, green, blue}) / std::max({magenta.r, magenta.g, magenta.b});
        if (cover > 0.25 && std::fabs(red - cover * magenta.r) < 0.06 && std::fabs(green - cover * magenta.g) < 0.06 &&
            std::fabs(blue - cover * magenta.b) < 0.06)
          ++found;
      }
    }
    return found;
  };
  const int bottom = static_cast<int>(std::ceil(r.maxY() * kScale));
  EXPECT_GT(averageRows(bottom - 16, bottom), 0) << "the average is drawn along the bottom";
  EXPECT_EQ(averageRows(bottom - 2, bottom + 8), 0) << "whole, above the rectangle's bottom, and none of it below";
}

}  // namespace
