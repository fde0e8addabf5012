// The intraday trend chart's drawing and touch in a host page on phone and tablet, with
// fixed font metrics and the virtual clock: the layout, the time grid and labels, what the
// drawing pass draws (read from a recording context), the cursor and tip box (its price box
// beside the axis labels with real text), and the touches that show, hide and move the
// cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "axis_label_check.h"
#include "chart_views/qzr_fund_flows_view.h"
#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "charts/qzr_trend_layout.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/color_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "page_fixture.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "support/comm/quote_link_double.h"
#include "support/pump.h"
#include "trend_answers.h"
#include "trend_view_host.h"

namespace {

using gfx::DrawOp;
using trendtest::TrendAnswer;

constexpr double kTrendDrawTol = 1e-6;

bool trendNear(double a, double b) { return std::fabs(a - b) < 1e-6; }

// Every text op with that text.
std::vector<DrawOp> trendTexts(const gfx::RecordingContext& rec, const std::string& text) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : rec.ops(DrawOp::Kind::Text)) {
    if (op.text == text) out.push_back(op);
  }
  return out;
}

// Strokes in a colour.
std::vector<DrawOp> trendStrokes(const gfx::RecordingContext& rec, const gfx::Color& color) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : rec.ops(DrawOp::Kind::Stroke)) {
    if (op.state.strokeColor == color) out.push_back(op);
  }
  return out;
}

// Vertical two-point strokes at x (dashed or solid).
int trendVerticalsAt(const gfx::RecordingContext& rec, double x, bool dashed) {
  int n = 0;
  for (const DrawOp& op : rec.ops(DrawOp::Kind::Stroke)) {
    const auto p = op.points();
    if (p.size() == 2 && trendNear(p[0].x, x) && trendNear(p[1].x, x) && op.state.dash.lengths.empty() != dashed) ++n;
  }
  return n;
}

// The longest stroke (most points) in a colour.
std::vector<gfx::Point> trendLine(const gfx::RecordingContext& rec, const gfx::Color& color) {
  std::vector<gfx::Point> best;
  for (const DrawOp& op : trendStrokes(rec, color)) {
    auto p = op.points();
    if (p.size() > best.size()) best = p;
  }
  return best;
}

std::shared_ptr<qzrStockInfo> trendDrawStock(const std::string& code, int32_t type) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(std::string());
  stock->setStockType(type);
  return stock;
}

// A head on the answers' scale: previous close 11.000, high 12.000, low 10.000 (D = 1000).
TNewTrendHead trendDrawHead(int32_t preClose = 11000, int32_t high = 12000, int32_t low = 10000, uint8_t power = 3) {
  TNewTrendHead head{};
  head.nPreClosePrice = preClose;
  head.nHighPrice = high;
  head.nLowPrice = low;
  head.ucDecimal = 2;
  head.ucDivPower = power;
  return head;
}

qzrTrendValue trendDrawPoint(uint64_t price, int32_t volume, uint64_t average = qzrTrendValue::kNoPrice) {
  qzrTrendValue v;
  v.ulClosePrice = price;
  v.ulAvgPrice = average == qzrTrendValue::kNoPrice ? price : average;
  v.nTotal_h = volume;
  return v;
}

class TrendDrawTest : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    trendviewtest::registerRecordingPanel();
    qzrTechSetting::resetForTests();
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    open(ui::Idiom::Phone);
  }
  void TearDown() override {
    host.close();
    qzrtest::settle();
    link.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    PageTest::TearDown();
  }

  void open(ui::Idiom idiom, double width = 0, bool pastDay = false) {
    host.close();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    qzrTechSetting::resetForTests();
    host.open(width, pastDay);
  }
  qzrTrendView& chart() { return *host.chart; }
  // An answer through the link for a stock of the type.
  void feed(const TrendAnswer& a, const std::string& code = "600000") {
    auto stock = trendDrawStock(code, a.marketType);
    chart().setStockInfo(stock, 1);
    qzrtest::settle();
    link->answerNow(*link->last("20109"), trendtest::fields(a));
    qzrtest::settle();
  }
  // Points held without the link, with a head and the default day.
  void hold(std::vector<qzrTrendValue> points, const TNewTrendHead& head = trendDrawHead()) {
    QzrTrendExtremes extremes;
    for (const auto& p : points) {
      if (p.nTotal_h != qzrTrendValue::kNoValue) extremes.nMaxVol = std::max(extremes.nMaxVol, p.nTotal_h);
      if (p.nChiCangL != qzrTrendValue::kNoValue) {
        extremes.nMaxChiCangL = std::max(extremes.nMaxChiCangL, p.nChiCangL);
        extremes.nMinChiCangL = std::min(extremes.nMinChiCangL, p.nChiCangL);
      }
    }
    chart().setAyTrendValues(std::move(points));
    chart().setTrendHead(head);
    chart().setExtremes(extremes);
  }
  gfx::RecordingContext draw() {
    gfx::RecordingContext rec;
    chart().drawRect(rec, chart().bounds());
    return rec;
  }
  QzrTrendLayoutInput layoutInput() {
    QzrTrendLayoutInput in;
    in.rect = chart().bounds();
    in.yAxisWidth = chart().fYAxisWidth();
    in.textHeight = qzrTechSetting::getInstance().chinaTxtSize().height;
    in.panelShown = !chart().bHide();
    in.priceViewWidth = chart().nPriceViewWidth();
    in.pad = ui::isPad();
    in.hideVolume = chart().bHideVolume();
    in.hiddenTime = chart().bHiddenTime();
    in.fundFlowsUsed = !chart().bHideFundFlows();
    return in;
  }
  gfx::Point screen(gfx::Point p) { return host.screen(p); }
  double axisLabelWidth(const std::string& text) {
    return gfx::FontMetrics::current().measure(text, qzrTechSetting::getInstance().drawTxtFont()).width;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  trendviewtest::TrendViewHost host;
};

// ---- layout -----------------------------------------------------------------------------------

TEST_F(TrendDrawTest, LayoutOnPhoneAndTablet) {
  struct Case {
    const char* name;
    bool hideVolume, hiddenTime, inside;
  };
  const Case cases[] = {
      {"default", false, false, false},
      {"hide volume", true, false, false},
      {"hidden time", false, true, false},
      {"labels inside", false, false, true},
  };
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (idiom == ui::Idiom::Pad ? " tablet" : " phone"));
      open(idiom);
      if (idiom == ui::Idiom::Pad) chart().setQzrPriceStyle(1);  // the tablet's panel, shown
      auto detail = std::make_shared<ui::Button>();
      auto noRights = std::make_shared<ui::Button>();
      chart().setPBtnDetail(detail);
      chart().setPBtnNoRights(noRights);
      chart().setBHideVolume(c.hideVolume);
      chart().setBHiddenTime(c.hiddenTime);
      chart().setBShowLeftPriceInSide(c.inside);
      feed(trendtest::morning());
      draw();
      const QzrTrendLayout expected = qzrTrendLayout(layoutInput());
      EXPECT_EQ(chart().TrendDrawRect(), expected.trend);
      EXPECT_EQ(chart().VolDrawRect(), expected.volume);
      EXPECT_EQ(chart().VolParamRect(), expected.volParam);
      EXPECT_EQ(chart().PriceDrawRect(), expected.price);
      EXPECT_EQ(chart().FundFlowsRect(), expected.fundFlows);
      // The label column and the panel beside the chart; the host's buttons under it.
      EXPECT_DOUBLE_EQ(chart().TrendDrawRect().x(), c.inside ? 0 : chart().fYAxisWidth());
      EXPECT_EQ(chart().fYAxisWidth() == 0, c.inside);
      const gfx::Rect p = chart().PriceDrawRect();
      EXPECT_DOUBLE_EQ(p.x(), chart().TrendDrawRect().maxX() + 1);
      const double panel = 0.35 * chart().bounds().width();
      EXPECT_DOUBLE_EQ(p.width(), (idiom == ui::Idiom::Pad ? std::min(panel, 200.0) : panel) - 2);
      EXPECT_EQ(chart().priceView()->frame(), p);
      EXPECT_FALSE(chart().priceView()->isHidden());
      EXPECT_EQ(detail->frame(), gfx::Rect(p.x(), p.maxY() + 3, p.width(), chart().bounds().height() - p.height()));
      EXPECT_EQ(noRights->frame(), detail->frame());
    }
  }
}

TEST_F(TrendDrawTest, ATabletPanelIsAtMost200Wide) {
  open(ui::Idiom::Pad, 900);
  EXPECT_TRUE(chart().bHide()) << "hidden by default on a tablet";
  feed(trendtest::morning());
  draw();
  EXPECT_EQ(chart().PriceDrawRect(), gfx::Rect());
  EXPECT_TRUE(chart().priceView()->isHidden());
  EXPECT_DOUBLE_EQ(chart().TrendDrawRect().maxX(), 900);

  chart().setQzrPriceStyle(1);
  ASSERT_EQ(chart().nPriceViewWidth(), 0);
  draw();
  EXPECT_DOUBLE_EQ(chart().PriceDrawRect().width(), 198);  // 200, not 35 % of 900 (315)
  EXPECT_DOUBLE_EQ(chart().TrendDrawRect().maxX(), 700);
  EXPECT_EQ(host.panel()->frame().width(), 198);
  EXPECT_EQ(host.panel()->hori.back(), chart().bHoriShow());
}

TEST_F(TrendDrawTest, TheLabelColumnOnlyGrows) {
  const double initial = chart().fYAxisWidth();
  EXPECT_DOUBLE_EQ(initial, axisLabelWidth("999.99") + 1);
  // A wide top price (C + D = 1234.560) widens the column ...
  hold({trendDrawPoint(1000000, 5)}, trendDrawHead(1000000, 1234560, 1000000));
  draw();
  const double wide = axisLabelWidth("1234.56") + 1;
  EXPECT_DOUBLE_EQ(chart().fYAxisWidth(), wide);
  // ... and a narrow one keeps it; percent mode measures the bottom percentage.
  hold({trendDrawPoint(11000, 5)});
  draw();
  EXPECT_DOUBLE_EQ(chart().fYAxisWidth(), wide);
  chart().setBPercent(true);
  hold({trendDrawPoint(11000, 5)}, trendDrawHead(1000, 100000, 1000));  // -9900.00%
  draw();
  EXPECT_DOUBLE_EQ(chart().fYAxisWidth(), axisLabelWidth("-9900.00%") + 1);
  // A large volume label counts too.
  chart().setBPercent(false);
  QzrTrendExtremes big;
  big.nMaxVol = 2000000000;
  chart().setExtremes(big);
  draw();
  EXPECT_DOUBLE_EQ(chart().fYAxisWidth(), std::max(axisLabelWidth("20.00亿") + 1, axisLabelWidth("-9900.00%") + 1));
  chart().setBShowLeftPriceInSide(true);
  draw();
  EXPECT_EQ(chart().fYAxisWidth(), 0);
}

TEST_F(TrendDrawTest, AnAttachedFundFlowPaneTakesTheLowerThird) {
  auto pane = QZRUIFundFlowsView::create(gfx::Rect(0, 0, 10, 10));
  chart().addSubview(pane);
  chart().attachFundFlowsPane(pane);
  feed(trendtest::morning());
  draw();
  const gfx::Rect t = chart().TrendDrawRect();
  EXPECT_EQ(pane->frame(), chart().FundFlowsRect());
  EXPECT_DOUBLE_EQ(pane->frame().maxX(), t.maxX());
  EXPECT_EQ(pane->nMaxCount(), 241);
  pane->removeFromSuperview();
}

// ---- time axis ---------------------------------------------------------------------------------

TEST_F(TrendDrawTest, TimeGridLabelsAndClockTexts) {
  feed(trendtest::morning());
  ASSERT_EQ(chart().nMaxCount(), 241);
  const auto rec = draw();
  const gfx::Rect t = chart().TrendDrawRect();
  const gfx::Rect v = chart().VolDrawRect();
  const double step = t.width() / 240;
  // Solid lines at the left edge, the middle and the right edge, over the price area and the
  // volume pane; dashed ones at 10:30 and 14:00, and again under 11:30 and 15:00.
  for (double x : {t.minX(), t.minX() + step * 120, t.minX() + step * 240}) EXPECT_EQ(trendVerticalsAt(rec, x, false), 2) << x;
  for (double minutes : {60.0, 120.0, 180.0, 240.0}) EXPECT_EQ(trendVerticalsAt(rec, t.minX() + step * minutes, true), 2) << minutes;
  EXPECT_EQ(trendVerticalsAt(rec, t.minX() + step * 30, true), 0);

  // Labels under the volume pane: 09:30 from the left edge, 11:30 ending just before the
  // middle line and 13:00 starting just after it, 15:00 ending at the right edge.
  const double mid = t.minX() + step * 120;
  auto label = [&](const char* text) {
    const auto ops = trendTexts(rec, text);
    EXPECT_EQ(ops.size(), 1u) << text;
    return ops.empty() ? gfx::Rect() : ops.front().rect;
  };
  const double w = gfx::FontMetrics::current().measure("09:30", qzrTechSetting::getInstance().drawTxtFont()).width;
  EXPECT_EQ(label("09:30").origin, gfx::Point(t.minX(), v.maxY()));
  EXPECT_NEAR(label("11:30").x() + w, mid - kQzrTrendBoundaryGap, kTrendDrawTol);
  EXPECT_NEAR(label("13:00").x(), mid + kQzrTrendBoundaryGap, kTrendDrawTol);
  EXPECT_NEAR(label("15:00").x() + w, t.maxX(), kTrendDrawTol);

  struct Clock {
    int64_t index;
    const char* text;
  };
  for (const Clock& c : {Clock{0, "09:30"}, Clock{120, "11:30"}, Clock{121, "13:01"}, Clock{240, "15:00"}}) {
    EXPECT_EQ(chart().getstrTimeofPos(c.index), c.text);
  }
  EXPECT_EQ(qzrTrendView::getTimeData("13:01"), 781);
  EXPECT_EQ(qzrTrendView::getTimeData("13"), 0);
  chart().setTrendTimes("21:00|02:30|");
  EXPECT_EQ(chart().getstrTimeofPos(200), "00:20");
}

TEST_F(TrendDrawTest, AClearedChartDrawsNoTimeGridAndStillHas241Slots) {
  feed(trendtest::morning());
  chart().onClearData();
  ASSERT_EQ(chart().nMaxCount(), 0);
  ASSERT_TRUE(chart().trendTimes().empty());
  // Points held again without a count (as a cached answer without MaxCount leaves them).
  std::vector<qzrTrendValue> points;
  for (int k = 0; k < 241; ++k) points.push_back(trendDrawPoint(10500 + 5 * k, 100 + k));
  hold(points);
  chart().setBTrendDrawCursor(true);
  chart().setTrendCursor({chart().bounds().maxX() - 1, 50});
  const auto rec = draw();
  const gfx::Rect t = chart().TrendDrawRect();
  // Only the left edge's lines stand upright in the grid colour, and no time label.
  int verticals = 0;
  for (const DrawOp& op : trendStrokes(rec, qzrThemeColor::qzrThemeHQGridColor())) {
    const auto p = op.points();
    if (p.size() == 2 && p[0].x == p[1].x) ++verticals;
  }
  EXPECT_EQ(verticals, 2);
  EXPECT_TRUE(trendTexts(rec, "09:30").empty());
  EXPECT_TRUE(chart().getstrTimeofPos(10).empty());
  // The price line spans the width over 241 slots; the cursor time box holds no text.
  const auto line = trendLine(rec, qzrThemeColor::qzrThemeHQBalanceColor());
  ASSERT_EQ(line.size(), 241u);
  EXPECT_NEAR(line.back().x, t.maxX(), kTrendDrawTol);
  EXPECT_EQ(chart().TrendCurIndex(), 240);
  EXPECT_FALSE(trendTexts(rec, "新").empty()) << "the tip box is drawn, its time row without text";
}

// ---- the drawing pass -----------------------------------------------------------------------------

TEST_F(TrendDrawTest, NoPointsDrawGridAxesAndLabelsOnly) {
  chart().onClearData();
  chart().setBTrendDrawCursor(true);
  const auto rec = draw();
  EXPECT_TRUE(rec.ops(DrawOp::Kind::Gradient).empty());
  EXPECT_TRUE(rec.ops(DrawOp::Kind::Clip).empty());
  EXPECT_TRUE(trendStrokes(rec, qzrThemeColor::qzrThemeHQBalanceColor()).empty());
  EXPECT_TRUE(trendStrokes(rec, qzrThemeColor::qzrThemeHQCursorColor()).empty());
  EXPECT_TRUE(trendTexts(rec, "时").empty());
  // A zero head: D is 2, so the top label reads 2 and the middle one "-".
  const gfx::Rect t = chart().TrendDrawRect();
  ASSERT_FALSE(trendTexts(rec, "2").empty());
  EXPECT_DOUBLE_EQ(trendTexts(rec, "2").front().rect.y(), t.minY());
  const auto dash = trendTexts(rec, "-");
  ASSERT_FALSE(dash.empty());
  EXPECT_GT(dash.front().rect.y(), t.minY());
  EXPECT_LT(dash.front().rect.y(), t.midY());
  EXPECT_FALSE(rec.ops(DrawOp::Kind::Stroke).empty());
}

TEST_F(TrendDrawTest, PriceAndPercentLabelsRatiosAndBackdrops) {
  hold({trendDrawPoint(11100, 5)});
  struct Case {
    const char* name;
    bool percent, maxMin, inside, ratio;
    std::vector<std::string> left;  // top to bottom
    int backdrops;
  };
  const Case cases[] = {
      {"prices", false, false, false, false, {"12.00", "11.50", "11.00", "10.50", "10.00"}, 0},
      {"percent", true, false, false, false, {"9.09%", "4.55%", "0.00%", "-4.55%", "-9.09%"}, 0},
      {"max and min only", false, true, false, false, {"12.00", "11.00", "10.00"}, 0},
      {"inside", false, false, true, false, {"12.00", "11.50", "10.50", "10.00"}, 4},
      {"inside with ratios", false, false, true, true, {"12.00", "11.50", "10.50", "10.00"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chart().setBPercent(c.percent);
    chart().setBShowMaxMinPrice(c.maxMin);
    chart().setBShowLeftPriceInSide(c.inside);
    chart().setBShowRightRatio(c.ratio);
    const auto rec = draw();
    const gfx::Rect t = chart().TrendDrawRect();
    double lastY = -1;
    for (const std::string& text : c.left) {
      const auto ops = trendTexts(rec, text);
      ASSERT_FALSE(ops.empty()) << text;
      const DrawOp& op = ops.front();
      EXPECT_GT(op.rect.y(), lastY) << text;
      lastY = op.rect.y();
      if (c.inside) {
        EXPECT_DOUBLE_EQ(op.rect.x(), t.minX());
      } else {
        EXPECT_LE(op.rect.x(), t.minX());
      }
    }
    const auto top = trendTexts(rec, c.left.front()).front();
    EXPECT_EQ(top.state.fillColor, qzrThemeColor::qzrThemeHQUpColor());
    EXPECT_EQ(trendTexts(rec, c.left.back()).front().state.fillColor, qzrThemeColor::qzrThemeHQDownColor());
    // Ratios right-aligned against the right edge, whatever the mode.
    const auto high = trendTexts(rec, "9.09%");
    const bool ratioDrawn = !high.empty() && high.back().rect.x() > t.midX();
    EXPECT_EQ(ratioDrawn, c.ratio);
    int white = 0;
    for (const DrawOp& op : rec.ops(DrawOp::Kind::Fill)) {
      if (op.state.fillColor == gfx::Color::grey(1, 0.5)) ++white;
    }
    EXPECT_EQ(white, c.backdrops);
  }
}

// A day that never left the previous close (a money fund at its unit value all day, a share
// that did not trade away from its close) spans one percent of the close either side, so the
// five labels read apart; a day that moved keeps its own span (the control).
TEST_F(TrendDrawTest, AFlatDaySpansOnePercentOfTheClose) {
  struct Case {
    const char* name;
    int32_t preClose, high, low;
    uint8_t decimals;
    std::vector<std::string> prices, percents;  // top to bottom
  };
  const Case cases[] = {
      {"money fund at its unit value", 1000, 1000, 1000, 3,
       {"1.010", "1.005", "1.000", "0.995", "0.990"}, {"1.00%", "0.50%", "0.00%", "-0.50%", "-1.00%"}},
      {"share that did not move", 10000, 10000, 10000, 2,
       {"10.10", "10.05", "10.00", "9.95", "9.90"}, {"1.00%", "0.50%", "0.00%", "-0.50%", "-1.00%"}},
      {"a cheap share: two printed units", 50, 50, 50, 2,
       {"0.07", "0.06", "0.05", "0.04", "0.03"}, {"40.00%", "20.00%", "0.00%", "-20.00%", "-40.00%"}},
      {"a day that moved (control)", 11000, 12000, 10000, 2,
       {"12.00", "11.50", "11.00", "10.50", "10.00"}, {"9.09%", "4.55%", "0.00%", "-4.55%", "-9.09%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNewTrendHead head = trendDrawHead(c.preClose, c.high, c.low);
    head.ucDecimal = c.decimals;
    hold({trendDrawPoint(static_cast<uint64_t>(c.preClose), 5), trendDrawPoint(static_cast<uint64_t>(c.preClose), 7)},
         head);
    for (const bool percent : {false, true}) {
      chart().setBPercent(percent);
      const auto rec = draw();
      double lastY = -1;
      for (const std::string& text : percent ? c.percents : c.prices) {
        const auto ops = trendTexts(rec, text);
        ASSERT_FALSE(ops.empty()) << text;
        EXPECT_GT(ops.front().rect.y(), lastY) << text;
        lastY = ops.front().rect.y();
      }
    }
    chart().setBPercent(false);
  }
}

// A day that ends at its high or its low ends its line in a right-hand corner, where the
// corner percentage stands: the figure sits on an opaque patch of the chart's background that
// covers the line's last stroke at the edge, on both devices.
TEST_F(TrendDrawTest, CornerPercentagesStandClearOfALineEndingInTheirCorner) {
  struct Case {
    const char* name;
    ui::Idiom idiom;
    uint64_t last;
    const char* label;
  };
  for (const Case& c : {Case{"phone, ends at the low", ui::Idiom::Phone, 10000, "-9.09%"},
                        Case{"phone, ends at the high", ui::Idiom::Phone, 12000, "9.09%"},
                        Case{"tablet, ends at the low", ui::Idiom::Pad, 10000, "-9.09%"}}) {
    SCOPED_TRACE(c.name);
    open(c.idiom);
    std::vector<qzrTrendValue> day;
    for (int i = 0; i < 241; ++i) day.push_back(trendDrawPoint(i < 240 ? 11000 : c.last, 5));
    hold(day);
    chart().setBShowRightRatio(true);
    const auto rec = draw();
    const gfx::Rect t = chart().TrendDrawRect();
    const auto& ops = rec.ops();
    const auto label = std::find_if(ops.begin(), ops.end(), [&](const DrawOp& op) {
      return op.kind == DrawOp::Kind::Text && op.text == c.label && op.bounds.x() > t.midX();
    });
    ASSERT_NE(label, ops.end());
    const auto patch = std::find_if(std::make_reverse_iterator(label), ops.rend(),
                                    [](const DrawOp& op) { return op.kind == DrawOp::Kind::Fill; });
    ASSERT_NE(patch, ops.rend());
    EXPECT_DOUBLE_EQ(patch->state.fillColor.a * patch->state.alpha, 1.0) << "the patch hides what lies under it";
    EXPECT_TRUE(patch->bounds.contains(label->bounds)) << "the patch holds the figure";
    // The line's last stroke runs down (or up) the right edge, half a line width either side.
    const std::vector<gfx::Point> line = trendLine(rec, qzrThemeColor::qzrThemeHQBalanceColor());
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.back().x, t.maxX(), 0.01);
    EXPECT_GE(patch->bounds.maxX(), t.maxX() + 1) << "the patch reaches over the line at the edge";
    EXPECT_LT(label->bounds.maxX(), t.maxX() - 1) << "the figure keeps clear of the edge";
  }
}

TEST_F(TrendDrawTest, TheAverageLineByTypeAndCode) {
  const gfx::Color average = colorWithQzrRGBStr("255,180,21");
  struct Case {
    int32_t type;
    const char* code;
    bool show;
    bool drawn;
  };
  const Case cases[] = {
      {4353, "600000", true, true},   {4353, "600000", false, false}, {0x1100, "999999", true, false},
      {0x1100, "1A0001", true, true}, {0x1200, "2A01", true, true},   {16, "X1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.type));
    TrendAnswer a = trendtest::morning();
    a.marketType = c.type;
    feed(a, c.code);
    chart().setBShowAvgPriceLine(c.show);
    const auto line = trendLine(draw(), average);
    EXPECT_EQ(line.size(), c.drawn ? 121u : 0u);
  }
  // A point without an average sits in the middle.
  chart().setBShowAvgPriceLine(true);
  feed(trendtest::morning());
  hold({trendDrawPoint(11500, 3, 11200), trendDrawPoint(11600, 3, 0)});
  const auto line = trendLine(draw(), average);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_DOUBLE_EQ(line[1].y, chart().TrendDrawRect().midY());
  EXPECT_LT(line[0].y, chart().TrendDrawRect().midY());
}

TEST_F(TrendDrawTest, PriceLineBridgesGapsAndTheAreaBelowIsFilled) {
  std::vector<qzrTrendValue> points = {trendDrawPoint(11000, 5), trendDrawPoint(11500, 5), qzrTrendValue{},
                                       trendDrawPoint(10500, 5), qzrTrendValue{}};
  hold(points);
  const auto rec = draw();
  const gfx::Rect t = chart().TrendDrawRect();
  const double step = t.width() / 240;
  const auto line = trendLine(rec, qzrThemeColor::qzrThemeHQBalanceColor());
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[0], gfx::Point(t.minX(), t.midY()));
  EXPECT_NEAR(line[1].y, t.minY() + t.height() / 4, kTrendDrawTol);  // C + D/2
  EXPECT_NEAR(line[2].x, t.minX() + 3 * step, kTrendDrawTol);         // x kept for the gap
  EXPECT_NEAR(line[2].y, t.maxY() - t.height() / 4, kTrendDrawTol);

  // The clip: from point 0 through the prices, down at the last price, back along the
  // bottom; a two-stop gradient from T's top-left to its bottom-left.
  const auto clips = rec.ops(DrawOp::Kind::Clip);
  ASSERT_EQ(clips.size(), 1u);
  const auto edge = clips.front().points();
  ASSERT_EQ(edge.size(), 6u);
  EXPECT_EQ(edge.front(), line[0]);
  EXPECT_NEAR(edge[4].x, line[2].x, 1e-4);  // the step is handed over in single precision
  EXPECT_EQ(edge[4].y, t.maxY());
  EXPECT_EQ(edge[5], gfx::Point(t.minX(), t.maxY()));
  const auto gradients = rec.ops(DrawOp::Kind::Gradient);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients.front().start, t.origin);
  EXPECT_EQ(gradients.front().end, gfx::Point(t.minX(), t.maxY()));
  EXPECT_EQ(gradients.front().stops.front().color, gfx::Color::rgba(0.1, 0.1, 0.1, 0.8));
  EXPECT_EQ(gradients.front().stops.back().color, gfx::Color::rgba(0.15, 0.15, 0.15, 0.8));

  // The light variant and a hidden volume pane change the line's colour.
  chart().setNsBackColor("1");
  EXPECT_EQ(trendLine(draw(), gfx::Color::rgb255(57, 137, 203)).size(), 3u);
  chart().setBHideVolume(true);
  EXPECT_EQ(trendLine(draw(), colorWithRGBULong(0xC5C5C5)).size(), 3u);
}

TEST_F(TrendDrawTest, LeadBarsStopAtTheFirstPointWithoutLead) {
  std::vector<qzrTrendValue> points;
  for (int32_t lead : {10, -5, 50, qzrTrendValue::kNoValue, 30}) {
    qzrTrendValue p = trendDrawPoint(11000, 5);
    p.nLead = lead;
    points.push_back(p);
  }
  hold(points);
  auto bars = [&](const gfx::RecordingContext& rec, const gfx::Color& color) {
    std::vector<std::vector<gfx::Point>> out;
    for (const DrawOp& op : trendStrokes(rec, color)) {
      const auto p = op.points();
      if (p.size() == 2 && p[0].x == p[1].x && p[0].y == chart().TrendDrawRect().midY()) out.push_back(p);
    }
    return out;
  };
  auto rec = draw();
  const gfx::Rect t = chart().TrendDrawRect();
  const auto up = bars(rec, qzrThemeColor::qzrThemeHQUpColor());
  const auto down = bars(rec, qzrThemeColor::qzrThemeHQDownColor());
  ASSERT_EQ(up.size(), 2u);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_NEAR(up[0][1].y, t.midY() - 10 * t.height() / 100, kTrendDrawTol);
  EXPECT_NEAR(up[1][1].y, t.minY(), kTrendDrawTol) << "50 reaches the top";
  EXPECT_NEAR(down[0][1].y, t.midY() + 5 * t.height() / 100, kTrendDrawTol);
  chart().setNsBackColor("1");
  rec = draw();
  EXPECT_TRUE(bars(rec, qzrThemeColor::qzrThemeHQUpColor()).empty());
  chart().setNsBackColor("0");
  chart().setBShowLeadLine(false);
  EXPECT_TRUE(bars(draw(), qzrThemeColor::qzrThemeHQUpColor()).empty());
}

TEST_F(TrendDrawTest, VolumeBarsAgainstThePreviousPointAndOpenInterest) {
  std::vector<qzrTrendValue> points = {trendDrawPoint(10500, 100), trendDrawPoint(10400, 200), trendDrawPoint(10400, 50),
                                       trendDrawPoint(10600, 400)};
  for (std::size_t k = 0; k < points.size(); ++k) points[k].nChiCangL = 1000 + 100 * static_cast<int32_t>(k % 3);
  hold(points);
  const auto rec = draw();
  const gfx::Rect v = chart().VolDrawRect();
  const double step = v.width() / 240;
  // Bars as two paths: the up-coloured bars at 0, 2 and 3, the fallen one at 1.
  auto barXs = [&](const gfx::Color& color) {
    std::vector<double> xs;
    for (const DrawOp& op : trendStrokes(rec, color)) {
      const auto p = op.points();
      if (p.size() < 2 || p.size() % 2 != 0 || p[0].y != v.maxY()) continue;
      for (std::size_t k = 0; k < p.size(); k += 2) xs.push_back(p[k].x);
    }
    return xs;
  };
  const auto up = barXs(qzrThemeColor::qzrThemeHQUpColor());
  const auto down = barXs(qzrThemeColor::qzrThemeHQDownColor());
  ASSERT_EQ(up.size(), 3u);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_NEAR(up[0], v.minX(), kTrendDrawTol);
  EXPECT_NEAR(up[1], v.minX() + 2 * step, kTrendDrawTol);
  EXPECT_NEAR(down[0], v.minX() + step, kTrendDrawTol);
  // The largest volume reaches the top, its label right-aligned against the pane.
  const auto label = trendTexts(rec, "400");
  ASSERT_EQ(label.size(), 1u);
  EXPECT_DOUBLE_EQ(label.front().rect.y(), v.minY());
  // Open interest between its extremes over the pane's height.
  bool found = false;
  for (const DrawOp& op : trendStrokes(rec, qzrThemeColor::qzrThemeHQBalanceColor())) {
    const auto p = op.points();
    if (p.size() == 4 && trendNear(p[0].y, v.maxY()) && trendNear(p[2].y, v.minY()) && trendNear(p[1].y, v.midY())) {
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(TrendDrawTest, AHeadWithALargeDivisionPowerPrintsNoPrices) {
  hold({trendDrawPoint(11100, 5)}, trendDrawHead(11000, 12000, 10000, 12));
  chart().setBShowRightRatio(false);
  auto rec = draw();
  EXPECT_EQ(trendTexts(rec, "-").size(), 5u);
  EXPECT_EQ(chart().getValueString(11000), "-");
  chart().setTrendHead(trendDrawHead(11000, 12000, 10000, 9));
  EXPECT_EQ(chart().getValueString(1100000000), "1.10");
  chart().setTrendHead(trendDrawHead(11000, 12000, 10000, 0));
  EXPECT_EQ(chart().getValueString(11000), "11000.00");
  EXPECT_EQ(qzrTrendView::getDiffPercent(50, 0), "-");
  EXPECT_EQ(qzrTrendView::getDiffPercent(-100000, 11000), "-9.09%");
}

TEST_F(TrendDrawTest, VertPosHelpers) {
  const gfx::Rect r(10, 20, 100, 200);
  EXPECT_DOUBLE_EQ(qzrTrendView::ValueToVertPos_diff(r, 50, 200), 120 - 50);
  EXPECT_DOUBLE_EQ(qzrTrendView::ValueToVertPos_diff(r, 50, 0), 120);
  EXPECT_DOUBLE_EQ(qzrTrendView::ValueToVertPos_lValue(r, 25, 100), 220 - 50);
  EXPECT_DOUBLE_EQ(qzrTrendView::ValueToVertPos_lValue(r, 25, 0), 20);
  gfx::RecordingContext rec;
  qzrTrendView::_drawGradientColor(rec, r, 3, {gfx::Color::red(), gfx::Color::green(), gfx::Color::blue()});
  const auto gradient = rec.ops(DrawOp::Kind::Gradient);
  ASSERT_EQ(gradient.size(), 1u);
  EXPECT_EQ(gradient.front().stops.size(), 3u);
  EXPECT_DOUBLE_EQ(gradient.front().stops[1].location, 0.5);
  EXPECT_EQ(gradient.front().end, gfx::Point(10, 220));
  EXPECT_EQ(rec.ops(DrawOp::Kind::Clip).size(), 1u);
}

// ---- cursor and tip box ---------------------------------------------------------------------------

TEST_F(TrendDrawTest, CursorIndexSnapsIntoThePoints) {
  feed(trendtest::morning());  // 121 points, prices 10500 + 10 k
  chart().setBTrendDrawCursor(true);
  draw();
  const gfx::Rect t = chart().TrendDrawRect();
  struct Case {
    const char* name;
    double x;
    int64_t index;
    double drawnX;
  };
  const Case cases[] = {
      {"left of the chart", t.minX() - 20, 0, t.minX()},
      {"at the left edge", t.minX() + 0.1, 0, t.minX()},
      {"past the last point", t.maxX() - 2, 120, t.minX() + 120 * t.width() / 240},
      {"inside", t.minX() + t.width() * 30.5 / 241, 30, t.minX() + t.width() * 30.5 / 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chart().setTrendCursor({c.x, t.minY() + 5});
    const auto rec = draw();
    EXPECT_EQ(chart().TrendCurIndex(), c.index);
    EXPECT_NEAR(chart().TrendCursor().x, c.drawnX, kTrendDrawTol);
    // Snapped to the point's price; the value read back at that height.
    const int64_t price = 10500 + 10 * c.index;
    EXPECT_NEAR(chart().TrendCursor().y, qzrTrendView::ValueToVertPos_diff(t, price - 11000, 2000), kTrendDrawTol);
    EXPECT_NEAR(static_cast<double>(chart().TrendCursorValue()), static_cast<double>(price), 1);
    const auto time = trendTexts(rec, chart().getstrTimeofPos(c.index));
    ASSERT_FALSE(time.empty());
    EXPECT_DOUBLE_EQ(time.front().rect.y(), chart().VolDrawRect().maxY());
    const auto dot = rec.ops(DrawOp::Kind::Fill);
    bool dotFound = false;
    for (const DrawOp& op : dot) dotFound = dotFound || op.state.fillColor == gfx::Color::rgb255(44, 155, 218);
    EXPECT_TRUE(dotFound);
  }
  // A cursor over a point without price keeps its height.
  auto points = chart().ayTrendValues();
  points[30] = qzrTrendValue{};
  chart().setAyTrendValues(points);
  chart().setTrendCursor({t.minX() + t.width() * 30.5 / 241, t.minY() + 5});
  draw();
  EXPECT_DOUBLE_EQ(chart().TrendCursor().y, t.minY() + 5);
  EXPECT_EQ(chart().TrendCursorValue(), 11000 + static_cast<int64_t>(-2000.0 * (5 - t.height() / 2) / t.height()));
}

// The cursor's time box under the volume pane hides the axis labels it would partly cover, as
// the K-line's date box does: at every minute of the day, on phone and tablet, the labels shown
// are exactly those clear of the box, so none shows beside or under it ("13:(13:52"); with the
// cursor hidden every label shows (the control).
TEST_F(TrendDrawTest, TheCursorTimeBoxHidesTheAxisLabelsItCovers) {
  int someHidden = 0, noneHidden = 0;
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    SCOPED_TRACE(idiom == ui::Idiom::Pad ? "tablet" : "phone");
    open(idiom);
    TrendAnswer day;
    day.points = trendtest::minutes(0, 241);
    feed(day);
    // The texts on the time axis, each with the rectangle it covers.
    const auto axisTexts = [&](const gfx::RecordingContext& rec) {
      std::vector<charttest::AxisLabel> out;
      for (const DrawOp& op : rec.ops(DrawOp::Kind::Text)) {
        if (!trendNear(op.rect.minY(), chart().VolDrawRect().maxY())) continue;
        out.push_back({op.text, gfx::Rect(op.rect.origin, gfx::FontMetrics::current().measure(op.text, op.font))});
      }
      return out;
    };
    const auto labels = axisTexts(draw());
    ASSERT_GE(labels.size(), 4u);
    const gfx::Rect t = chart().TrendDrawRect();
    chart().setBTrendDrawCursor(true);
    for (int64_t index = 0; index < 241; ++index) {
      SCOPED_TRACE(index);
      chart().setTrendCursor({t.minX() + t.width() * (static_cast<double>(index) + 0.5) / 241, t.minY() + 5});
      const auto rec = draw();
      std::optional<gfx::Rect> box;
      for (const DrawOp& op : rec.ops(DrawOp::Kind::Fill))
        if (op.state.fillColor == qzrThemeColor::qzrThemeHQCursorBackColor() &&
            trendNear(op.bounds.minY(), chart().VolDrawRect().maxY()))
          box = op.bounds;
      ASSERT_TRUE(box);
      std::vector<charttest::AxisLabel> shown;
      for (const auto& text : axisTexts(rec))
        if (!(text.bounds.minX() >= box->minX() - kTrendDrawTol && text.bounds.maxX() <= box->maxX() + kTrendDrawTol))
          shown.push_back(text);  // not the box's own time
      (charttest::expectTheLabelsClearOfTheBox(labels, shown, *box) ? someHidden : noneHidden) += 1;
    }
    chart().setBTrendDrawCursor(false);
    EXPECT_EQ(axisTexts(draw()).size(), labels.size());
  }
  EXPECT_GT(someHidden, 0) << "the box reaches a label somewhere in the day";
  EXPECT_GT(noneHidden, 0) << "and stands clear of them elsewhere (the tablet's wider axis)";
}

// The cursor's price box over the label column hides the labels it covers, as the time box does
// on the time axis: with the cursor on every minute of a morning that climbs from the day's low
// to its high, on phone and tablet, in prices and in percentages, with real text, the labels
// drawn in the column are exactly those clear of the box, so none shows a piece above or below
// it; with the cursor hidden every label shows (the control).
TEST_F(TrendDrawTest, TheCursorPriceBoxHidesTheAxisLabelsItCovers) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    for (bool percent : {false, true}) {
      SCOPED_TRACE(std::string(idiom == ui::Idiom::Pad ? "tablet" : "phone") + (percent ? ", percentages" : ", prices"));
      open(idiom);
      // 121 minutes from the low (10.000) to the high (12.000): the cursor, on the points and
      // left of the middle (the tip box at the right), takes every height of the chart.
      TrendAnswer morning;
      for (int k = 0; k <= 120; ++k) morning.points.push_back({10000 + 2000 * k / 120, 11000, 100 + k});
      feed(morning);
      chart().setBPercent(percent);
      draw();
      const gfx::Rect t = chart().TrendDrawRect();
      const gfx::Rect v = chart().VolDrawRect();
      // The texts in the label column left of the chart, from the price area's top to the
      // volume pane's bottom, but for the price box's own (centred in the box).
      const auto columnTexts = [&](const gfx::RecordingContext& rec) {
        std::vector<charttest::AxisLabel> out;
        for (const DrawOp& op : rec.ops(DrawOp::Kind::Text)) {
          if (op.bounds.maxX() <= t.minX() + kTrendDrawTol && op.bounds.minY() >= t.minY() - kTrendDrawTol &&
              op.bounds.maxY() <= v.maxY() + kTrendDrawTol && op.textOptions.alignment != gfx::TextAlignment::Center) {
            out.push_back({op.text, op.bounds});
          }
        }
        return out;
      };
      const std::vector<charttest::AxisLabel> labels = columnTexts(draw());
      ASSERT_GE(labels.size(), 6u) << "five price labels and the volume's";
      int someHidden = 0, noneHidden = 0;
      chart().setBTrendDrawCursor(true);
      for (int k = 0; k <= 120; ++k) {
        SCOPED_TRACE(k);
        chart().setTrendCursor({t.minX() + t.width() * (k + 0.5) / 241, t.midY()});
        const auto rec = draw();
        std::optional<gfx::Rect> box;
        for (const DrawOp& op : rec.ops(DrawOp::Kind::Fill)) {
          if (op.state.fillColor == qzrThemeColor::qzrThemeHQCursorBackColor() &&
              op.bounds.maxX() <= t.minX() + kTrendDrawTol)
            box = op.bounds;
        }
        ASSERT_TRUE(box) << "the price box over the column";
        (charttest::expectTheLabelsClearOfTheBox(labels, columnTexts(rec), *box) ? someHidden : noneHidden) += 1;
      }
      EXPECT_GT(someHidden, 0) << "the box reaches a label";
      EXPECT_GT(noneHidden, 0) << "and stands clear of them between";
      chart().setBTrendDrawCursor(false);
      EXPECT_EQ(columnTexts(draw()).size(), labels.size());
    }
  }
}

TEST_F(TrendDrawTest, ThePriceBoxInsideTheChart) {
  feed(trendtest::morning());
  chart().setBShowLeftPriceInSide(true);
  chart().setBTrendDrawCursor(true);
  chart().setTrendCursor({50, 40});
  draw();
  const std::string text = chart().getValueString(chart().TrendCursorValue());
  EXPECT_DOUBLE_EQ(chart().fYAxisWidth(), axisLabelWidth(text) + 5);
  chart().setBPercent(true);
  const auto rec = draw();
  EXPECT_FALSE(trendTexts(rec, qzrTrendView::getDiffPercent(100.0f * (chart().TrendCursorValue() - 11000), 11000)).empty());
}

TEST_F(TrendDrawTest, TipBoxRowsAndColours) {
  TrendAnswer a = trendtest::morning();
  a.points[40] = {11200, 11050, 3000};
  a.points[41] = {10800, 11040, 4000};
  a.points[42] = {11000, 11000, 12345};
  feed(a);
  chart().setBTrendDrawCursor(true);
  const gfx::Rect t = [&] {
    draw();
    return chart().TrendDrawRect();
  }();
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor(), down = qzrThemeColor::qzrThemeHQDownColor(),
                   level = qzrThemeColor::qzrThemeHQBalanceColor();
  struct Case {
    int64_t index;
    std::vector<std::pair<std::string, gfx::Color>> values;
  };
  const Case cases[] = {
      {40, {{"10:10", qzrThemeColor::qzrThemeHQAxisTextColor()}, {"11.20", up}, {"11.05", up}, {"11.00", level},
            {"0.20", up}, {"1.82%", up}, {"12.00", up}, {"10.00", down}, {"3000", level}}},
      {41, {{"10:11", qzrThemeColor::qzrThemeHQAxisTextColor()}, {"10.80", down}, {"11.04", up}, {"11.00", level},
            {"-0.20", down}, {"-1.82%", down}, {"12.00", up}, {"10.00", down}, {"4000", level}}},
      {42, {{"10:12", qzrThemeColor::qzrThemeHQAxisTextColor()}, {"11.00", level}, {"11.00", level}, {"11.00", level},
            {"-", level}, {"0.00%", level}, {"12.00", up}, {"10.00", down}, {"1.23万", level}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    chart().setTrendCursor({t.minX() + t.width() * (c.index + 0.5) / 241, t.minY()});
    const auto rec = draw();
    ASSERT_EQ(chart().TrendCurIndex(), c.index);
    // The nine labels in order, then each row's value at the label's height (the first one
    // 2 lower), right-aligned inside the box.
    std::vector<DrawOp> labels;
    for (const char* label : {"时", "新", "均", "昨", "涨", "幅", "高", "低", "现"}) {
      const auto ops = trendTexts(rec, label);
      ASSERT_EQ(ops.size(), 1u) << label;
      labels.push_back(ops.front());
      EXPECT_EQ(ops.front().state.fillColor, qzrThemeColor::qzrThemeHQFixTextColor());
    }
    const double boxX = labels.front().rect.x() - 1;
    EXPECT_DOUBLE_EQ(boxX, c.index < 120 ? t.maxX() - std::min(axisLabelWidth("新 99999.999") + 2, t.width() / 2) : 0);
    for (std::size_t k = 0; k < 9; ++k) {
      const double y = labels[k].rect.y() + (k == 0 ? 2 : 0);
      bool found = false;
      for (const DrawOp& op : trendTexts(rec, c.values[k].first)) {
        if (trendNear(op.rect.y(), y) && op.rect.x() > boxX) {
          found = true;
          EXPECT_EQ(op.state.fillColor, c.values[k].second) << c.values[k].first;
        }
      }
      EXPECT_TRUE(found) << k << " " << c.values[k].first;
    }
    // The cursor's volume in the volume pane's header row.
    const auto volume = trendTexts(rec, c.values[8].first);
    EXPECT_FALSE(trendTexts(rec, "量:").empty());
    bool header = false;
    for (const DrawOp& op : volume) header = header || trendNear(op.rect.y(), t.maxY());
    EXPECT_TRUE(header);
  }
  // No tips with a zero previous close or switched off.
  chart().setBShowTips(false);
  EXPECT_TRUE(trendTexts(draw(), "时").empty());
}

// ---- touches ------------------------------------------------------------------------------------------

TEST_F(TrendDrawTest, TapsShowAndHideTheCursorADragLeavesItShown) {
  feed(trendtest::morning());
  host.window->layoutNow();
  draw();
  const gfx::Rect t = chart().TrendDrawRect();
  const gfx::Point inside{t.midX(), t.midY()};
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(inside)));
  EXPECT_TRUE(chart().bTrendDrawCursor());
  EXPECT_EQ(chart().TrendCursor(), inside);
  ASSERT_EQ(host.owner->shows.size(), 1u);
  EXPECT_EQ(host.owner->shows.back(), std::make_pair(true, inside));
  EXPECT_EQ(host.owner->horizen, 1);
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(inside)));
  EXPECT_FALSE(chart().bTrendDrawCursor());

  // A drag moves the cursor, tells the owner every move and leaves the cursor shown.
  for (int drags = 0; drags < 2; ++drags) {
    ASSERT_TRUE(ui::EventInjector::swipe(screen({t.minX() + 10, t.midY()}), screen({t.minX() + 60, t.midY()})));
    EXPECT_TRUE(chart().bTrendDrawCursor());
    EXPECT_FALSE(chart().Move());
  }
  EXPECT_GE(host.owner->moves.size(), 6u);
  EXPECT_DOUBLE_EQ(chart().TrendCursor().x, t.minX() + 60);
  EXPECT_FALSE(chart().bPercent());
}

TEST_F(TrendDrawTest, ATapInThePriceLabelsSwitchesPercentMode) {
  feed(trendtest::morning());
  draw();
  const gfx::Rect t = chart().TrendDrawRect();
  const gfx::Point column{t.minX() - chart().fYAxisWidth() / 2, t.minY() + 30};
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(column)));
  EXPECT_TRUE(chart().bPercent());
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen({column.x, t.maxY() + 20})));  // below the price area
  EXPECT_TRUE(chart().bPercent());
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(column)));
  EXPECT_FALSE(chart().bPercent());
}

TEST_F(TrendDrawTest, ADoubleTapReachesOnlyTheOwnersClickAction) {
  feed(trendtest::morning());
  draw();
  const gfx::Rect t = chart().TrendDrawRect();
  const gfx::Point column{t.minX() - chart().fYAxisWidth() / 2, t.minY() + 30};
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(column), 2));
  EXPECT_EQ(host.owner->clicks, std::vector<int64_t>{2});
  // Only the first tap of the two acted: percent on, cursor shown, one report.
  EXPECT_TRUE(chart().bPercent());
  EXPECT_TRUE(chart().bTrendDrawCursor());
  EXPECT_EQ(host.owner->shows.size(), 1u);
  // A second tap far from the first is no double tap.
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(column)));
  ASSERT_TRUE(ui::EventInjector::tapPointWithCount(screen({column.x, column.y + 40}), 2));
  EXPECT_EQ(host.owner->clicks.size(), 1u);
}

TEST_F(TrendDrawTest, TheFundFlowPaneFollowsTheCursor) {
  auto pane = QZRUIFundFlowsView::create(gfx::Rect(0, 0, 10, 10));
  chart().addSubview(pane);
  chart().attachFundFlowsPane(pane);
  feed(trendtest::morning());
  draw();
  pane->setHidden(true);
  const gfx::Rect t = chart().TrendDrawRect();
  ASSERT_TRUE(ui::EventInjector::swipe(screen({t.minX() + 10, t.minY() + 30}), screen({t.minX() + 70, t.minY() + 30})));
  EXPECT_DOUBLE_EQ(pane->pCurPoint().x, t.minX() + 70);
  EXPECT_TRUE(pane->bCursorLine());
  EXPECT_TRUE(pane->isHidden()) << "a drag leaves its visibility";
  // A tap below the price area shows the pane in its place; the next hides it.
  // (In the row of the time labels: the pane, a subview, covers the volume bars once shown.)
  const gfx::Point below{t.midX(), chart().VolDrawRect().maxY() + 2};
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(below)));
  EXPECT_FALSE(pane->isHidden());
  EXPECT_EQ(pane->frame(), chart().FundFlowsRect());
  EXPECT_FALSE(pane->bCursorLine());
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(below)));
  EXPECT_TRUE(pane->isHidden());
  // A tap in the price area leaves it.
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen({t.midX(), t.minY() + 30})));
  EXPECT_TRUE(pane->isHidden());
  // Unused fund flows: the pane is left alone.
  chart().setBHideFundFlows(true);
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(below)));
  EXPECT_TRUE(pane->isHidden());

  // The owner relays the fund-flow chart's cursor.
  chart().ShowFenshiCurLine(true, {40, 60});
  EXPECT_TRUE(chart().bTrendDrawCursor());
  EXPECT_EQ(chart().TrendCursor(), gfx::Point(40, 60));
  EXPECT_FALSE(pane->isHidden());
  pane->removeFromSuperview();
}

}  // namespace
