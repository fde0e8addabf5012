// The K-line chart's interactive side in a plain page on phone and tablet with fixed font
// metrics and the virtual clock: the drawing pass's layout, zoom, touch scripts with
// injected events, the tip box, the cursor's value boxes on the axes (with real text),
// pickers and the value editor, history-day stepping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_ui_edit_value_view.h"
#include "chart_views/qzr_ui_picker_view.h"
#include "charts/qzr_kline_layout.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_message_box.h"
#include "core/qzr_ui_ext.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "page_fixture.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/format.h"
#include "platform/sys/shared_reset.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/text_field.h"
#include "support/comm/quote_link_double.h"
#include "axis_label_check.h"
#include "support/pump.h"
#include "tech_view_host.h"

namespace {

using techviewtest::TechViewHost;

std::string buttonTitle(const ui::Button& button) { return button.titleForState(ui::ControlStateNormal).value_or(""); }
using ui::EventInjector;

class TechViewTouchTest : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    qzrTechSetting::resetForTests();
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  void TearDown() override {
    host.close();
    qzrtest::settle();
    link.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    PageTest::TearDown();
  }

  // A host on the device with a stock of the type and `count` bars, newest shown.
  void open(ui::Idiom idiom, int count = 300, int32_t type = 4353) {
    ui::Device::current().setIdiom(idiom);
    host.open();
    auto stock = qzrStockInfo::create();
    stock->setStockCode(std::string("600000"));
    stock->setStockType(type);
    chart().setStockInfo(stock, 0);
    chart().setAyTechValue(techviewtest::zigzagBars(count));
    chart().CalculateValue();
    chart().CalculateDrawIndex(kQzrKLineRangeNewest);
  }
  qzrTechView& chart() { return *host.chart; }
  gfx::RecordingContext draw() {
    gfx::RecordingContext ctx;
    chart().drawRect(ctx, chart().bounds());
    return ctx;
  }
  gfx::Point at(double x, double y) const { return host.screen({x, y}); }
  // The tip box over these bars with the cursor on the last, drawn without the pass's index
  // step, so the cursor stays there.
  gfx::RecordingContext tipsOnLastBar(const std::vector<qzrTechValue>& bars) {
    chart().setAyTechValue(bars);
    chart().CalculateValue();
    chart().setTechCursorDraw(true);
    chart().setTechCurIndex(static_cast<int64_t>(bars.size()) - 1);
    gfx::RecordingContext ctx;
    chart().onDrawTips(ctx, chart().bounds());
    return ctx;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  TechViewHost host;
};

// ---- layout ---------------------------------------------------------------------------------

TEST_F(TechViewTouchTest, DrawingPassLaysOutButtonsByPaneOnPhoneAndTablet) {
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    SCOPED_TRACE(idiom == ui::Idiom::Pad ? "tablet" : "phone");
    open(idiom);
    chart().qzrChangeZhiBiao(kTechMACD);
    const gfx::Rect b = chart().bounds();
    draw();
    // Mask 5: the price pane is one point taller in the drawing pass.
    const auto rects = qzrKLinePaneRects(5, b, true);
    ASSERT_TRUE(rects.price && rects.indicator);
    EXPECT_EQ(rects.price->height(), b.height() * 2 / 3 + 1);
    EXPECT_EQ(chart().btnZoomIn()->frame(), gfx::Rect(rects.price->maxX() - 120, rects.price->maxY() - 40, 30, 30));
    EXPECT_EQ(chart().btnZoomOut()->frame(), gfx::Rect(rects.price->maxX() - 80, rects.price->maxY() - 40, 30, 30));
    EXPECT_EQ(chart().btnCycle()->frame(), gfx::Rect(0, 0, 49, 19));
    EXPECT_FALSE(chart().btnCycle()->isHidden());
    EXPECT_EQ(buttonTitle(*chart().btnCycle()), "日线");
    // The indicator button sits on the indicator pane, titled by its indicator.
    EXPECT_EQ(chart().btnZhiBiao()->frame(), gfx::Rect(rects.indicator->minX(), rects.indicator->minY(), 49, 19));
    EXPECT_FALSE(chart().btnZhiBiao()->isHidden());
    EXPECT_EQ(buttonTitle(*chart().btnZhiBiao()), chart().TechObjMACD()->techName());

    EXPECT_EQ(buttonTitle(*chart().btnZhiBiao()), "MACD");

    // Mask 3: no indicator pane, the button moves to the volume pane.
    chart().setTechMapNum(3);
    chart().CalculateValue();
    draw();
    const auto three = qzrKLinePaneRects(3, b, true);
    EXPECT_EQ(chart().btnZhiBiao()->frame(), gfx::Rect(three.volume->minX(), three.volume->minY(), 49, 19));
    EXPECT_EQ(buttonTitle(*chart().btnZhiBiao()), chart().TechObjVol()->techName());
    EXPECT_NE(buttonTitle(*chart().btnZhiBiao()), "MACD");
    EXPECT_FALSE(chart().btnZhiBiao()->isHidden());
    // Mask 6 (volume over indicator): the indicator pane takes it again.
    chart().setTechMapNum(6);
    chart().CalculateValue();
    draw();
    const auto six = qzrKLinePaneRects(6, b, true);
    EXPECT_EQ(chart().btnZhiBiao()->frame(), gfx::Rect(six.indicator->minX(), six.indicator->minY(), 49, 19));
    EXPECT_EQ(buttonTitle(*chart().btnZhiBiao()), "MACD");
    host.close();
  }
}

TEST_F(TechViewTouchTest, PaneRectanglesOfEveryMaskWithAndWithoutOverlaps) {
  const gfx::Rect r(0, 10, 300, 240);
  struct Case {
    int mask;
    std::optional<gfx::Rect> price, volume, indicator;  // with the overlaps
  };
  const Case cases[] = {
      {1, gfx::Rect(0, 10, 300, 240), {}, {}},
      {2, {}, gfx::Rect(0, 170, 300, 80), {}},
      {3, gfx::Rect(0, 10, 300, 160), gfx::Rect(0, 170, 300, 80), {}},
      {4, {}, {}, gfx::Rect(0, 10, 300, 240)},
      {5, gfx::Rect(0, 10, 300, 161), {}, gfx::Rect(0, 170, 300, 80)},
      {6, {}, gfx::Rect(0, 9, 300, 120), gfx::Rect(0, 129, 300, 120)},
      {7, gfx::Rect(0, 10, 300, 120), gfx::Rect(0, 129, 300, 60), gfx::Rect(0, 189, 300, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const auto with = qzrKLinePaneRects(c.mask, r, true);
    EXPECT_EQ(with.price, c.price);
    EXPECT_EQ(with.volume, c.volume);
    EXPECT_EQ(with.indicator, c.indicator);
    // Without the overlaps every +1 / -1 is gone.
    const auto without = qzrKLinePaneRects(c.mask, r, false);
    if (c.mask == 5) { EXPECT_EQ(without.price, gfx::Rect(0, 10, 300, 160)); }
    if (c.mask == 6) { EXPECT_EQ(without.volume, gfx::Rect(0, 10, 300, 120)); }
    if (c.mask == 7) { EXPECT_EQ(without.indicator, gfx::Rect(0, 190, 300, 60)); }
  }
}

TEST_F(TechViewTouchTest, FundsHideTheCycleAndIndicatorButtonsAndShowTabletFigures) {
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    open(idiom, 120, 116);
    auto ctx = draw();
    EXPECT_EQ(chart().KLineMapNum(), 1);
    EXPECT_TRUE(chart().btnCycle()->isHidden());
    EXPECT_TRUE(chart().btnZhiBiao()->isHidden());
    // No tip box for a fund, even with the cursor on.
    chart().setTechCursorDraw(true);
    chart().setTechCurIndex(50);
    ctx = draw();
    const auto texts = ctx.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "幅"), 0);
    host.close();
  }
}

TEST_F(TechViewTouchTest, TheDockedPickerTakes70PointsOfWidth) {
  open(ui::Idiom::Pad);
  const double full = chart().bounds().width();
  chart().setNeedPickerView(true);
  chart().CalculateValue();
  draw();
  ASSERT_NE(chart().pickerView(), nullptr);
  EXPECT_FALSE(chart().pickerView()->isHidden());
  EXPECT_EQ(chart().pickerView()->tag(), kQzrTechPickerIndicatorTag);
  EXPECT_EQ(chart().pickerView()->frame().minX(), full - 70);
  EXPECT_EQ(chart().pickerView()->frame().width(), 70);
  EXPECT_EQ(chart().KLineDrawRect().width(), full - 70);
  EXPECT_EQ(chart().btnZoomOut()->frame().maxX(), full - 70 - 80 + 30);
  // A touch start keeps a docked picker.
  EventInjector::tapPoint(at(100, 100));
  EXPECT_FALSE(chart().pickerView()->isHidden());
}

TEST_F(TechViewTouchTest, AxisWidthNeverNarrowsWhileTheViewLives) {
  open(ui::Idiom::Phone);
  const double wide = chart().YAxisWidth();
  EXPECT_GT(wide, 0);
  chart().setAyTechValue(techviewtest::zigzagBars(40, 100));
  chart().CalculateValue();
  draw();
  EXPECT_EQ(chart().YAxisWidth(), wide);
}

// ---- zoom -----------------------------------------------------------------------------------

TEST_F(TechViewTouchTest, ZoomButtonsStepTheSharedLevel) {
  open(ui::Idiom::Phone);
  ASSERT_EQ(qzrTechView::zoomLevel(), 1);
  chart().onClickZoom(chart().btnZoomIn().get());
  EXPECT_EQ(qzrTechView::zoomLevel(), 0);
  EXPECT_EQ(chart().KLineCellWidth(), 3);
  EXPECT_EQ(chart().TechObjPKLine()->KLineWidth(), 1);
  EXPECT_FALSE(chart().btnZoomIn()->isEnabled());
  EXPECT_EQ(chart().btnZoomIn()->alpha(), 0.5);
  // The newest bars stay in view after a zoom.
  EXPECT_EQ(chart().TechEndIndex(), chart().TechCount());

  const int expectedPitch[] = {4, 5, 7, 9, 13};
  for (int i = 0; i < 5; ++i) {
    chart().onClickZoom(chart().btnZoomOut().get());
    EXPECT_EQ(chart().KLineCellWidth(), expectedPitch[i]);
  }
  EXPECT_EQ(qzrTechView::zoomLevel(), 5);
  EXPECT_EQ(chart().TechObjMACD()->KLineWidth(), 11);
  EXPECT_FALSE(chart().btnZoomOut()->isEnabled());
  EXPECT_EQ(chart().btnZoomOut()->alpha(), 0.5);
  EXPECT_TRUE(chart().btnZoomIn()->isEnabled());
  EXPECT_EQ(chart().btnZoomIn()->alpha(), 1);
  chart().OnZoom(false);  // already widest
  EXPECT_EQ(qzrTechView::zoomLevel(), 5);

  // A chart made now starts at the same level; a reset brings 1 back.
  auto other = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(other->KLineCellWidth(), 13);
  other->onSetViewRequest(false);
  sys::SharedReset::resetAll();
  EXPECT_EQ(qzrTechView::zoomLevel(), 1);
}

TEST_F(TechViewTouchTest, TwoFingersSpreadingWidenOneLevelPerMove) {
  open(ui::Idiom::Phone);
  chart().setBTechMoved(true);
  ASSERT_TRUE(EventInjector::touchesDown({at(100, 100), at(140, 100)}));
  std::vector<int> levels;
  for (int i = 1; i <= 6; ++i) {
    EventInjector::touchesMove({at(100 - 5 * i, 100), at(140 + 5 * i, 100)});
    levels.push_back(qzrTechView::zoomLevel());
  }
  EventInjector::touchesUp({at(70, 100), at(170, 100)});
  EXPECT_EQ(levels, (std::vector<int>{2, 3, 4, 5, 5, 5}));
  // Pinching narrows again.
  ASSERT_TRUE(EventInjector::touchesDown({at(60, 100), at(200, 100)}));
  EventInjector::touchesMove({at(70, 100), at(190, 100)});
  EventInjector::touchesUp({at(70, 100), at(190, 100)});
  EXPECT_EQ(qzrTechView::zoomLevel(), 4);
}

// ---- touches ----------------------------------------------------------------------------------

TEST_F(TechViewTouchTest, DraggingRightAt500PointsPerSecondPagesFiveBarsPerMove) {
  open(ui::Idiom::Phone);
  chart().setBTechMoved(true);
  const int64_t first = chart().TechStartIndex();
  ASSERT_GT(first, 20);
  // Exact binary steps: 15.625 points every 1/32 s is 500 points per second.
  const double t0 = 4096;
  ASSERT_TRUE(EventInjector::touchesDown({at(100, 100)}, t0));
  std::vector<int64_t> starts;
  for (int i = 1; i <= 3; ++i) {
    EventInjector::touchesMove({at(100 + 15.625 * i, 100)}, t0 + i / 32.0);
    starts.push_back(chart().TechStartIndex());
  }
  EXPECT_EQ(starts, (std::vector<int64_t>{first - 5, first - 10, first - 15}));
  // The same time stamp again: no speed, nothing moves.
  EventInjector::touchesMove({at(100 + 15.625 * 4, 100)}, t0 + 3 / 32.0);
  EXPECT_EQ(chart().TechStartIndex(), first - 15);
  EventInjector::touchesUp({at(100 + 15.625 * 4, 100)}, t0 + 4 / 32.0);
  EXPECT_FALSE(chart().TechCursorDraw());  // a drag is not a tap
  EXPECT_TRUE(link->sentOf("64").empty());
}

TEST_F(TechViewTouchTest, DraggingPastTheOldestBarAsksForOlderBars) {
  open(ui::Idiom::Phone, 100);
  chart().setBTechMoved(true);
  const double t0 = 4096;
  ASSERT_TRUE(EventInjector::touchesDown({at(20, 100)}, t0));
  for (int i = 1; i <= 40 && link->sentOf("64").empty(); ++i) {
    EventInjector::touchesMove({at(20 + 15.625 * i, 100)}, t0 + i / 32.0);
  }
  const auto sent = link->sentOf("64");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("StartPos"), "100");
  // The indexes wait past the end for the older bars (the next pass shows the oldest ones).
  EXPECT_EQ(chart().TechStartIndex(), 100);
  EXPECT_EQ(chart().TechCurIndex(), 100);
  EventInjector::touchesUp({at(200, 100)}, t0 + 2);
  EXPECT_EQ(chart().TechStartIndex(), 0);
}

TEST_F(TechViewTouchTest, DraggingLeftStopsWithTheNewestBarAtTheRightEdge) {
  open(ui::Idiom::Phone);
  chart().setBTechMoved(true);
  chart().setTechStartIndex(100);
  chart().CalculateDrawIndex(kQzrKLineRangeDragNewer);
  const double t0 = 4096;
  // 8 points every 1/128 s: 1,024 points per second, ten bars per move.
  ASSERT_TRUE(EventInjector::touchesDown({at(300, 100)}, t0));
  for (int i = 1; i <= 30; ++i) EventInjector::touchesMove({at(300 - 8 * i, 100)}, t0 + i / 128.0);
  EventInjector::touchesUp({at(60, 100)}, t0 + 1);
  EXPECT_EQ(chart().TechEndIndex(), 300);
  EXPECT_GT(chart().TechStartIndex(), 100);
}

TEST_F(TechViewTouchTest, ATapTogglesTheCursorAndTipBox) {
  open(ui::Idiom::Phone);
  ASSERT_TRUE(EventInjector::tapPoint(at(150, 100)));
  EXPECT_TRUE(chart().TechCursorDraw());
  EXPECT_GE(chart().TechCurIndex(), chart().TechStartIndex());
  EXPECT_EQ(host.owner->horizen, 1);
  auto texts = draw().texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "幅"), 1);
  ASSERT_TRUE(EventInjector::tapPoint(at(150, 100)));
  EXPECT_FALSE(chart().TechCursorDraw());
  texts = draw().texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "幅"), 0);
}

TEST_F(TechViewTouchTest, DoubleTapsGoToTheOwnerOnlyWhenCloseVertically) {
  open(ui::Idiom::Phone);
  ASSERT_TRUE(EventInjector::tapPoint(at(150, 100)));
  ASSERT_TRUE(EventInjector::tapPointWithCount(at(150, 110), 2));  // 10 points lower: two taps
  EXPECT_TRUE(host.owner->clicks.empty());
  EXPECT_FALSE(chart().TechCursorDraw());  // toggled twice
  ASSERT_TRUE(EventInjector::tapPoint(at(150, 100)));
  ASSERT_TRUE(EventInjector::tapPointWithCount(at(152, 103), 2));
  EXPECT_EQ(host.owner->clicks, (std::vector<int64_t>{2}));
}

TEST_F(TechViewTouchTest, TheHistoryButtonAsksTheOwnerForTheCursorBarsDay) {
  open(ui::Idiom::Phone);
  ASSERT_TRUE(EventInjector::tapPoint(at(150, 100)));
  auto ctx = draw();
  const gfx::Rect his = chart().rcHisTrend();
  ASSERT_FALSE(his.isNull());
  const auto texts = ctx.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "分时"), 1);
  ASSERT_TRUE(EventInjector::tapPoint(at(his.midX(), his.midY())));
  ASSERT_EQ(host.owner->hisTrend.size(), 1u);
  const auto* bar = chart().GetCurIndexTechValue();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(host.owner->hisTrend[0], std::make_pair(std::string("600000"), std::to_string(bar->ulTime)));
  EXPECT_TRUE(chart().TechCursorDraw());  // the tap went to the button only

  // An owner that does not implement it: nothing happens.
  chart().setQzrdelegate(std::make_shared<qzrHqBaseViewDelegate>());
  ASSERT_TRUE(EventInjector::tapPoint(at(his.midX(), his.midY())));
  EXPECT_TRUE(chart().TechCursorDraw());
  EXPECT_EQ(host.owner->hisTrend.size(), 1u);
}

// ---- tip box ----------------------------------------------------------------------------------

// The text drawn right after a label in the tip box, with its colour.
std::optional<std::pair<std::string, gfx::Color>> tipValue(const gfx::RecordingContext& ctx, const std::string& label) {
  const auto ops = ctx.ops(gfx::DrawOp::Kind::Text);
  for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
    if (ops[i].text == label) return std::make_pair(ops[i + 1].text, ops[i + 1].color());
  }
  return std::nullopt;
}

TEST_F(TechViewTouchTest, TipBoxRowsAndColoursAgainstThePreviousClose) {
  open(ui::Idiom::Phone);
  auto bars = techviewtest::zigzagBars(300);
  // Bar 299 rises against bar 298's close; its low is below it.
  bars[298].nClosePrice = 12000;
  bars[299] = bars[298];
  bars[299].ulTime = 20250101;
  bars[299].nOpenPrice = 12000;
  bars[299].nHighPrice = 12500;
  bars[299].nLowPrice = 11900;
  bars[299].nClosePrice = 12300;
  bars[299].ulTotal_h = 123456;
  chart().setAyTechValue(bars);
  chart().CalculateValue();
  chart().setTechCursorDraw(true);
  chart().setTechCurIndex(299);
  const qzrTechObj& price = *chart().TechObjPKLine();
  // Drawn without the pass's index step, so the cursor stays on bar 299.
  gfx::RecordingContext ctx;
  chart().onDrawTips(ctx, chart().bounds());
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor(), down = qzrThemeColor::qzrThemeHQDownColor(),
                   level = qzrThemeColor::qzrThemeHQBalanceColor();
  struct Row {
    std::string label, value;
    gfx::Color colour;
  };
  const Row rows[] = {
      {"时 ", "20250101", qzrThemeColor::qzrThemeHQAxisTextColor()},
      {"开", price.getValueString(12000), level},
      {"高", price.getValueString(12500), up},
      {"低", price.getValueString(11900), down},
      {"收", price.getValueString(12300), up},
      {"涨", price.getValueString(300), up},
      {"幅", "2.50%", up},
      {"量", qzrAmountStringULL(123456), up},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto value = tipValue(ctx, row.label);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->first, row.value);
    EXPECT_EQ(value->second, row.colour);
  }
}

// The tip box's time reads as the time axis prints it on the minute cycles, whose bar times
// are MMDDHHMM ("12/11 11:05", not "12111105"), and the box is wide enough for it; a day,
// week or month keeps its date number (the control).
TEST_F(TechViewTouchTest, TipBoxTimeReadsAsTheAxisOnMinuteCycles) {
  open(ui::Idiom::Phone);
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  struct Case {
    int32_t cycle;
    uint32_t time;
    const char* shown;
  };
  for (const Case& c : {Case{1, 12111105, "12/11 11:05"}, Case{90, 12111459, "12/11 14:59"},
                        Case{4, 12111030, "12/11 10:30"}, Case{0, 20261211, "20261211"},
                        Case{5, 20261211, "20261211"}}) {
    SCOPED_TRACE(c.cycle);
    chart().setKLineCycleStyle(c.cycle);
    auto bars = techviewtest::zigzagBars(300);
    bars[298].ulTime = c.time - 5;
    bars[299].ulTime = c.time;
    const gfx::RecordingContext ctx = tipsOnLastBar(bars);
    const auto value = tipValue(ctx, "时 ");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->first, c.shown);
    const auto fills = ctx.ops(gfx::DrawOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_GE(fills.front().bounds.width(), gfx::FontMetrics::current().measure(std::string("时 ") + c.shown, font).width);
  }
}

// The tip box is as wide as its time row, and wider when a label and its value need it: a
// volume of 9744.86万 stands clear of "量" inside the box; a narrow day keeps the time row's
// width (the control).
TEST_F(TechViewTouchTest, TipBoxValuesStandClearOfTheirLabels) {
  open(ui::Idiom::Phone);
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  auto width = [&](const std::string& text) { return gfx::FontMetrics::current().measure(text, font).width; };
  for (const uint64_t volume : {uint64_t{5}, uint64_t{97448600}, uint64_t{1974486000}}) {
    SCOPED_TRACE(volume);
    auto bars = techviewtest::zigzagBars(300);
    bars[299].ulTotal_h = static_cast<double>(volume);
    if (volume == 5) {
      // The control: a day of narrow figures, the box as wide as its time row.
      for (std::size_t k : {std::size_t{298}, std::size_t{299}}) {
        bars[k].nOpenPrice = bars[k].nHighPrice = bars[k].nLowPrice = bars[k].nClosePrice = 1000;
      }
    }
    const gfx::RecordingContext ctx = tipsOnLastBar(bars);
    const auto fills = ctx.ops(gfx::DrawOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    const gfx::Rect box = fills.front().bounds;
    const auto ops = ctx.ops(gfx::DrawOp::Kind::Text);
    ASSERT_EQ(ops.size(), 16u) << "eight rows of a label and a value";
    EXPECT_EQ(ops[15].text, qzrAmountStringULL(volume));
    double needed = width(sys::sprintf("时 %u", static_cast<unsigned>(bars[298].ulTime)));
    for (std::size_t i = 2; i + 1 < ops.size(); i += 2) needed = std::max(needed, width(ops[i].text) + 4 + width(ops[i + 1].text));
    EXPECT_DOUBLE_EQ(box.width(), needed + 2);
    if (volume == 5) EXPECT_DOUBLE_EQ(box.width(), width(sys::sprintf("时 %u", static_cast<unsigned>(bars[298].ulTime))) + 2);
    for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
      const gfx::DrawOp& label = ops[i];
      const gfx::DrawOp& value = ops[i + 1];
      SCOPED_TRACE(label.text);
      EXPECT_GE(value.rect.minX(), label.rect.minX() + width(label.text)) << value.text << " runs into its label";
      EXPECT_LE(value.rect.minX() + width(value.text), box.maxX() + 1e-9) << value.text;
    }
  }
}

// A zoom button under the tip box steps aside while the box is shown, so the box's figures
// stay whole (the phone's landscape chart, where the box at the right reaches the buttons); a
// button clear of it stays, and with the cursor hidden both are back.
TEST_F(TechViewTouchTest, AZoomButtonUnderTheTipBoxStepsAside) {
  open(ui::Idiom::Phone);
  // The landscape page's chart: the screen's width, what is left under the title bar.
  chart().setFrame(gfx::Rect(0, 0, 568, 256));
  chart().CalculateValue();
  chart().CalculateDrawIndex(kQzrKLineRangeNewest);
  draw();
  const gfx::Rect area = chart().KLineDrawRect();
  int hidden = 0;
  for (const double x : {area.minX() + 80, area.maxX() - 20}) {  // the box at the right, then the left
    SCOPED_TRACE(x);
    chart().setTechCursorDraw(true);
    chart().setTechCursorPoint({x, area.midY()});
    draw();
    const gfx::Rect box = chart().tipBox();
    ASSERT_FALSE(box.isNull()) << chart().TechCurIndex() << " of " << chart().ayTechValue().size();
    for (const auto& button : {chart().btnZoomIn(), chart().btnZoomOut()}) {
      EXPECT_EQ(button->isHidden(), box.intersects(button->frame())) << button->frame().minX();
      hidden += button->isHidden();
    }
  }
  EXPECT_GE(hidden, 1) << "the box at the right reaches a zoom button";
  chart().setTechCursorDraw(false);
  draw();
  EXPECT_TRUE(chart().tipBox().isNull());
  EXPECT_FALSE(chart().btnZoomIn()->isHidden());
  EXPECT_FALSE(chart().btnZoomOut()->isHidden());
}

// The red 分时 box under the cursor is never covered: a zoom button it reaches steps aside while
// it is shown (the tablet's cursor on the zoom-out button's bars), and a tap there opens the
// day; with the cursor clear of the buttons both stay (the control).
TEST_F(TechViewTouchTest, AZoomButtonUnderTheHistoryBoxStepsAside) {
  open(ui::Idiom::Pad);
  chart().setTipsShow(false);
  draw();
  const gfx::Rect area = chart().KLineDrawRect();
  const gfx::Rect zoomOut = chart().btnZoomOut()->frame();
  struct Case {
    double x;
    bool reaches;
  };
  for (const Case& c : {Case{zoomOut.midX(), true}, Case{area.minX() + 80, false}}) {
    SCOPED_TRACE(c.x);
    chart().setTechCursorDraw(true);
    chart().setTechCursorPoint({c.x, area.midY()});
    draw();
    const gfx::Rect his = chart().rcHisTrend();
    ASSERT_FALSE(his.isNull());
    EXPECT_EQ(his.intersects(zoomOut), c.reaches);
    EXPECT_EQ(chart().btnZoomOut()->isHidden(), c.reaches);
    EXPECT_FALSE(chart().btnZoomIn()->isHidden());
    if (c.reaches) {
      ASSERT_TRUE(EventInjector::tapPoint(at(his.midX(), his.midY())));
      ASSERT_EQ(host.owner->hisTrend.size(), 1u) << "the tap opens the cursor bar's day";
    }
  }
  chart().setTechCursorDraw(false);
  draw();
  EXPECT_FALSE(chart().btnZoomOut()->isHidden());
}

TEST_F(TechViewTouchTest, TheFirstBarIsItsOwnReference) {
  open(ui::Idiom::Pad);
  chart().setTechCursorDraw(true);
  chart().setTechCurIndex(0);
  gfx::RecordingContext ctx;
  chart().onDrawTips(ctx, chart().bounds());
  const auto change = tipValue(ctx, "涨");
  const auto percent = tipValue(ctx, "幅");
  ASSERT_TRUE(change && percent);
  EXPECT_EQ(change->first, chart().TechObjPKLine()->getValueString(0));
  EXPECT_EQ(percent->first, "0.00%");
}

TEST_F(TechViewTouchTest, TipBoxRowStepFollowsThePricePaneHeight) {
  // Tall price pane on the tablet: 22-point rows and a 179-point box; on the phone the
  // rows shrink with the pane.
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    open(idiom);
    draw();
    chart().setTechCursorDraw(true);
    chart().setTechCurIndex(150);
    gfx::RecordingContext ctx;
    chart().onDrawTips(ctx, chart().bounds());
    const double r = (chart().TechObjPKLine()->getDrawRect().height() - 18) / 8;
    const double step = r > 20 ? 22 : r + 2;
    const auto ops = ctx.ops(gfx::DrawOp::Kind::Text);
    double y0 = -1, y1 = -1;
    for (const auto& op : ops) {
      if (op.text == "开") y0 = op.rect.minY();
      if (op.text == "高") y1 = op.rect.minY();
    }
    EXPECT_DOUBLE_EQ(y1 - y0, step);
    const auto fills = ctx.ops(gfx::DrawOp::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_DOUBLE_EQ(fills.front().bounds.height(), r > 20 ? 179 : (r + 2) * 8 + 3);
    host.close();
  }
}

// ---- the cursor's value boxes -------------------------------------------------------------------

// The cursor's value box on each pane's price axis hides the axis labels it covers: on phone
// and tablet, with real text, in the price pane and the pane under it showing volume or an
// indicator, with the cursor on and beside every label, the labels drawn in its axis column
// are exactly those clear of the box, so none shows a piece above or below it ("1457.43" over
// "1453.87"); with the cursor hidden every label is drawn (the control).
TEST_F(TechViewTouchTest, TheCursorValueBoxHidesTheAxisLabelsItCovers) {
  gfx::ScopedFontMetrics pango(nullptr);
  constexpr double kTol = 1e-6;
  using charttest::AxisLabel;
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    for (int32_t indicator : {kTechVOL, kTechMACD}) {
      SCOPED_TRACE(std::string(idiom == ui::Idiom::Pad ? "tablet, " : "phone, ") + std::to_string(indicator));
      ui::resetPlatformState();
      ui::Device::current().setIdiom(idiom);
      qzrTechSetting::resetForTests();  // sizes by device, measured with real text
      open(idiom, 120);
      chart().qzrChangeZhiBiao(indicator);
      for (const auto& pane : {chart().TechObjPKLine(), chart().TechObjMACD()}) {
        ASSERT_TRUE(pane && !pane->isHidden());
        chart().setTechCursorDraw(false);
        draw();
        const gfx::Rect r = pane->getDrawRect();
        SCOPED_TRACE(pane->techName());
        const auto inColumn = [&](const gfx::Rect& b) {  // left of the drawing rectangle, within its height
          return b.maxX() <= r.minX() + kTol && b.minY() >= r.minY() - 1 - kTol && b.maxY() <= r.maxY() + 1 + kTol;
        };
        // The labels in the pane's axis column, and the cursor's box there with its own value
        // (the text that shrinks and is cut in the middle to fit the box).
        const auto axis = [&](const gfx::RecordingContext& rec, std::optional<gfx::Rect>* box) {
          std::vector<AxisLabel> out;
          for (const gfx::DrawOp& op : rec.ops()) {
            if (!inColumn(op.bounds)) continue;
            if (op.kind == gfx::DrawOp::Kind::Text && op.textOptions.lineBreak != gfx::LineBreakMode::TruncatingMiddle) {
              out.push_back({op.text, op.bounds});
            } else if (box && op.kind == gfx::DrawOp::Kind::Stroke &&
                       op.state.strokeColor == qzrThemeColor::qzrThemeHQHideGridColor()) {
              *box = op.bounds;
            }
          }
          return out;
        };
        const std::vector<AxisLabel> labels = axis(draw(), nullptr);
        ASSERT_GE(labels.size(), 2u) << "without the cursor, every label";
        int someHidden = 0, noneHidden = 0;
        // The cursor left of the middle keeps the tip box at the right, clear of the axis. Its
        // heights: each label's middle, and where an edge of the box (centred on the cursor)
        // lies half a point either side of each edge of a label.
        chart().setTechCursorDraw(true);
        chart().setTechCursorPoint({r.minX() + r.width() / 4, r.midY()});
        std::optional<gfx::Rect> middleBox;
        axis(draw(), &middleBox);
        ASSERT_TRUE(middleBox) << "the value box on the axis";
        const double half = middleBox->height() / 2;
        std::vector<double> heights = {r.minY(), r.maxY()};
        for (const AxisLabel& label : labels) {
          heights.push_back(label.bounds.midY());
          for (double edge : {label.bounds.minY(), label.bounds.maxY()}) {
            for (double y : {edge - half - 0.5, edge - half + 0.5, edge + half - 0.5, edge + half + 0.5}) {
              if (y >= r.minY() && y <= r.maxY()) heights.push_back(y);
            }
          }
        }
        for (double y : heights) {
          SCOPED_TRACE(y);
          chart().setTechCursorPoint({r.minX() + r.width() / 4, y});
          std::optional<gfx::Rect> box;
          const std::vector<AxisLabel> shown = axis(draw(), &box);
          ASSERT_TRUE(box) << "the value box on the axis";
          (charttest::expectTheLabelsClearOfTheBox(labels, shown, *box) ? someHidden : noneHidden) += 1;
        }
        EXPECT_GT(someHidden, 0) << "the box reaches a label";
        EXPECT_GT(noneHidden, 0) << "and stands clear of them between";
        chart().setTechCursorDraw(false);
        EXPECT_EQ(axis(draw(), nullptr).size(), labels.size());
      }
      host.close();
    }
  }
}

// ---- pickers and editor ------------------------------------------------------------------------

TEST_F(TechViewTouchTest, CyclePickerRowsAndTheExRightsToggle) {
  open(ui::Idiom::Phone);
  chart().setStockInfo(chart().pStockInfo(), 1);
  draw();
  chart().onClickCycle(chart().btnCycle().get());
  qzrUIPickerView* picker = chart().pickerView();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->tag(), kQzrTechPickerCycleTag);
  EXPECT_FALSE(picker->isHidden());
  // The picker then fits its height to its rows.
  EXPECT_EQ(picker->frame().origin, gfx::Point(51, 0));
  EXPECT_EQ(picker->frame().width(), 70);
  EXPECT_LE(picker->frame().height(), std::min(12 * 30.0, chart().KLineDrawRect().height()));
  const auto& cycles = chart().ayCycle();
  const int64_t exRow = std::find(cycles.begin(), cycles.end(), 200) - cycles.begin();
  const int before = qzrTechSetting::getInstance().nKLineChuQuan();
  const std::string title = before != 0 ? "复权" : "除权";
  EXPECT_EQ(chart().qzrPickerView_titleForRow(*picker, exRow, 0), title);
  EXPECT_EQ(chart().qzrPickerView_isSelectForRow(*picker, exRow, 0), true);
  EXPECT_EQ(chart().qzrPickerView_isSelectForRow(*picker, 0, 0), true);  // the day cycle
  EXPECT_EQ(chart().qzrPickerView_isSelectForRow(*picker, 1, 0), false);

  chart().qzrPickerView_didSelectRow(*picker, exRow, 0);
  EXPECT_TRUE(picker->isHidden());
  EXPECT_NE(chart().qzrPickerView_titleForRow(*picker, exRow, 0), title);
  EXPECT_EQ(link->last("64")->field("BankDirection"), before != 0 ? "0" : "1");
  chart().qzrPickerView_didSelectRow(*picker, exRow, 0);
  EXPECT_EQ(chart().qzrPickerView_titleForRow(*picker, exRow, 0), title);
  EXPECT_EQ(link->last("64")->field("BankDirection"), std::to_string(before));
}

// Types a value into the editor's first field and presses OK.
void confirmEditor(qzrUIEditValueView& editor, const std::string& text) {
  auto* field = editor.viewWithTagAs<ui::TextField>(qzrUIEditValueView::kFieldTagBase);
  ASSERT_NE(field, nullptr);
  field->setText(text);
  auto* ok = editor.viewWithTagAs<ui::Button>(qzrUIEditValueView::kOKButtonTag);
  ASSERT_NE(ok, nullptr);
  editor.onButtonPressed(ok);
}

TEST_F(TechViewTouchTest, CustomDaysAreEditedCheckedAndSent) {
  open(ui::Idiom::Phone);
  chart().setStockInfo(chart().pStockInfo(), 1);
  draw();
  chart().onClickCycle(chart().btnCycle().get());
  const auto& cycles = chart().ayCycle();
  const int64_t row = std::find(cycles.begin(), cycles.end(), 7) - cycles.begin();
  EXPECT_EQ(chart().qzrPickerView_titleForRow(*chart().pickerView(), row, 0), "自定日线");
  const uint64_t old = qzrTechSetting::getInstance().nTechCustomDay();
  const std::size_t sentBefore = link->sentOf("64").size();

  // Bad values keep the old count, say so and send nothing; an empty one changes nothing.
  for (const char* bad : {"0", "-5", "1000", "1.5", "abc"}) {
    SCOPED_TRACE(bad);
    chart().qzrPickerView_didSelectRow(*chart().pickerView(), row, 0);
    qzrUIEditValueView* editor = chart().editView();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->tag(), kQzrTechEditCycleTag);
    EXPECT_EQ(editor->arrayData().size(), 1u);
    const std::size_t boxes = QZRUIMessageBox::openBoxes().size();
    confirmEditor(*editor, bad);
    EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), boxes + 1);
    EXPECT_EQ(qzrTechSetting::getInstance().nTechCustomDay(), old);
    EXPECT_EQ(link->sentOf("64").size(), sentBefore);
    EXPECT_EQ(chart().KLineCycleStyle(), kQzrCycleDay);
  }
  const std::size_t boxes = QZRUIMessageBox::openBoxes().size();
  chart().qzrPickerView_didSelectRow(*chart().pickerView(), row, 0);
  confirmEditor(*chart().editView(), "");
  EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), boxes);
  EXPECT_EQ(link->sentOf("64").size(), sentBefore);

  chart().qzrPickerView_didSelectRow(*chart().pickerView(), row, 0);
  confirmEditor(*chart().editView(), "5");
  EXPECT_TRUE(chart().editView()->isHidden());
  EXPECT_EQ(buttonTitle(*chart().btnCycle()), "5日线");
  EXPECT_EQ(qzrTechSetting::getInstance().nTechCustomDay(), 5u);
  const auto sent = link->last("64");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("StockIndex"), "7");
  EXPECT_EQ(sent->field("Volume"), "5");
  draw();  // the drawing pass keeps the custom title
  EXPECT_EQ(buttonTitle(*chart().btnCycle()), "5日线");
}

TEST_F(TechViewTouchTest, IndicatorPickerChangesThePane) {
  open(ui::Idiom::Pad);
  draw();
  chart().onClickZhiBiao(chart().btnZhiBiao().get());
  qzrUIPickerView* picker = chart().pickerView();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->tag(), kQzrTechPickerIndicatorTag);
  const gfx::Rect button = chart().btnZhiBiao()->frame();
  EXPECT_EQ(picker->frame().minX(), button.maxX() + 2);
  EXPECT_LE(picker->frame().maxY(), chart().KLineDrawRect().maxY());
  const auto& ids = chart().ayZhiBiao();
  const int64_t kdj = std::find(ids.begin(), ids.end(), 1914) - ids.begin();
  chart().qzrPickerView_didSelectRow(*picker, kdj, 0);
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(chart().TechObjMACD()->KLineZhibiao(), 1914);
  EXPECT_EQ(buttonTitle(*chart().btnZhiBiao()), qzrTechIndexName(1914));
  EXPECT_EQ(chart().qzrPickerView_isSelectForRow(*picker, kdj, 0), true);
}

TEST_F(TechViewTouchTest, MacdParametersAreSavedAndChangeThePanesLines) {
  open(ui::Idiom::Phone);
  chart().qzrChangeZhiBiao(kTechMACD);
  draw();
  qzrTechObj& pane = *chart().TechObjMACD();
  const auto before = pane.ayParamsValue();
  // A tap on the pane's parameter line opens the editor.
  const gfx::Rect params = pane.KLineParamRect();
  ASSERT_FALSE(params.isEmpty());
  ASSERT_TRUE(EventInjector::tapPoint(at(params.midX(), params.midY())));
  qzrUIEditValueView* editor = chart().editView();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->isHidden());
  EXPECT_EQ(editor->titleTip(), "设置MACD参数");
  ASSERT_EQ(editor->arrayData().size(), 3u);
  EXPECT_EQ(editor->arrayData()[1]["title"], "参数1:");
  EXPECT_EQ(editor->frame().width(), 150);

  sys::Value rows = editor->arrayData();
  rows[0]["value"] = "9";
  rows[1]["value"] = "10";
  rows[2]["value"] = "30";
  chart().qzrEditView_didEditValue(*editor, rows);
  EXPECT_TRUE(editor->isHidden());
  EXPECT_EQ(pane.techParamSet()->ayParams(), (std::vector<int32_t>{9, 10, 30}));
  EXPECT_NE(pane.ayParamsValue(), before);
  qzrTechSetting::resetForTests();
  qzrTechSetting::getInstance().ReadData();
  EXPECT_EQ(qzrTechSetting::getInstance().paramSet(kTechMACD)->ayParams(), (std::vector<int32_t>{9, 10, 30}));

  // A value out of range keeps the set.
  rows[0]["value"] = "1000";
  const std::size_t boxes = QZRUIMessageBox::openBoxes().size();
  chart().qzrEditView_didEditValue(*editor, rows);
  EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), boxes + 1);
  EXPECT_EQ(qzrTechSetting::getInstance().paramSet(kTechMACD)->ayParams(), (std::vector<int32_t>{9, 10, 30}));
}

TEST_F(TechViewTouchTest, VolumeParametersEditTheMovingAverageSet) {
  open(ui::Idiom::Pad);
  chart().setTechMapNum(3);
  chart().CalculateValue();
  draw();
  chart().onDbClickParam(*chart().TechObjVol());
  qzrUIEditValueView* editor = chart().editView();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->titleTip(), "设置均线(MA)参数");
  EXPECT_EQ(editor->frame().width(), 250);
  sys::Value rows = editor->arrayData();
  ASSERT_GE(rows.size(), 1u);
  rows[0]["value"] = "7";
  const auto volBefore = qzrTechSetting::getInstance().paramSet(kTechVOL);
  chart().qzrEditView_didEditValue(*editor, rows);
  EXPECT_EQ(qzrTechSetting::getInstance().paramSet(kTechKLine)->ayParams()[0], 7);
  EXPECT_EQ(qzrTechSetting::getInstance().paramSet(kTechVOL).has_value(), volBefore.has_value());
  if (volBefore) {
    EXPECT_EQ(qzrTechSetting::getInstance().paramSet(kTechVOL)->ayParams(), volBefore->ayParams());
  }

  // In drag mode a parameter tap opens nothing.
  editor->setHidden(true);
  chart().setBTechMoved(true);
  chart().onDbClickParam(*chart().TechObjVol());
  EXPECT_TRUE(editor->isHidden());
}

TEST_F(TechViewTouchTest, KeyboardAvoidanceMovesTheEditorAndBack) {
  struct Case {
    ui::Idiom idiom;
    bool landscape;
    double allowance;
  };
  const Case cases[] = {{ui::Idiom::Phone, false, 220}, {ui::Idiom::Phone, true, 160}, {ui::Idiom::Pad, true, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowance);
    open(c.idiom);
    if (c.landscape) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeRight);
    chart().qzrChangeZhiBiao(kTechMACD);
    draw();
    chart().onDbClickParam(*chart().TechObjMACD());
    qzrUIEditValueView& editor = *chart().editView();
    // A short editor low on the screen.
    const double screenHeight = ui::Device::current().screenBounds().height();
    const double wyWanted = screenHeight - 100;
    const double parentY = getqzrwindowy(*chart().editView()->superview(), nullptr);
    editor.setFrame(gfx::Rect(10, wyWanted - parentY, 150, 60));
    ui::TextField field;
    chart().qzrEditView_shouldBeginEdit(editor, field);
    const double limit = screenHeight - c.allowance;
    EXPECT_DOUBLE_EQ(chart().nKeybordOffset(), wyWanted - (limit - 60));
    EXPECT_DOUBLE_EQ(editor.frame().minY(), wyWanted - parentY - chart().nKeybordOffset());
    chart().qzrEditView_shouldEndEdit(editor, field);
    EXPECT_DOUBLE_EQ(editor.frame().minY(), wyWanted - parentY);
    EXPECT_EQ(chart().nKeybordOffset(), 0);
    host.close();
    ui::Device::reset();
  }
}

// ---- history day ---------------------------------------------------------------------------------

TEST_F(TechViewTouchTest, HisDateStepsTheCursorBar) {
  open(ui::Idiom::Phone, 30);
  struct Case {
    int64_t from;
    uint16_t direction;
    int64_t to;
    std::string answer;
  };
  const Case cases[] = {
      {10, 0, 9, "20240110"}, {0, 0, 0, "20240101"}, {29, 1, 30, ""}, {28, 1, 29, "20240130"}, {5, 7, 5, "20240106"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    chart().setTechCurIndex(c.from);
    EXPECT_EQ(chart().GetHisDate(chart(), c.direction), c.answer);
    EXPECT_EQ(chart().TechCurIndex(), c.to);
  }
  auto other = qzrTechView::create(gfx::Rect(0, 0, 10, 10));
  other->onSetViewRequest(false);
  chart().setTechCurIndex(10);
  EXPECT_EQ(chart().GetHisDate(*other, 0), "");
  EXPECT_EQ(chart().TechCurIndex(), 10);
  chart().setTechCurIndex(-1);
  EXPECT_EQ(chart().GetCurIndexTechValue(), nullptr);
}

}  // namespace
