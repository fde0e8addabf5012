// The fund-flow chart on the quote-link double: what it requests and when, how answers
// become points (and replace the last one on a refresh), its value texts, what one drawing
// pass draws (recording context, fixed font metrics, phone and tablet), and its touches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart_views/qzr_fund_flows_view.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_new_reqno.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "fund_flows_host.h"

namespace {

using fundflowtest::FundFlowsHost;
using FundFlowRows = std::vector<std::vector<std::string>>;

// A "Grid" text: the heading row, then the rows, each cell followed by "|".
std::string fundFlowGrid(const FundFlowRows& rows) {
  // The heading row is part of the text even when no data rows follow, so a grid built from no
  // rows still has one line, which the chart must not turn into a point.
  std::string grid = "时间|净额|主力|大户|中户|散户|\r\n";
  for (const auto& row : rows) {
    for (const auto& cell : row) grid += cell + "|";
    grid += "\r\n";
  }
  return grid;
}

// Rows with the given net texts and fixed other columns.
FundFlowRows netRows(const std::vector<std::string>& nets) {
  // The times are plain numbers counted up from 930, without a leading zero and without rolling
  // over at the hour: row 70 is "1000" and row 69 is "999". They tell rows apart and are no clock
  // times.
  FundFlowRows rows;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    rows.push_back({std::to_string(930 + i), nets[i], "1.50万", "-2.25万", "300.70万", "0.04亿"});
  }
  return rows;
}

// Entry i reads as i + 0.5 in units of 万, so a point's value reveals which row it came from: entry
// 999 is "999.50万" and parses to 999.5.
std::vector<std::string> manyNets(int count) {
  std::vector<std::string> nets;
  for (int i = 0; i < count; ++i) nets.push_back(std::to_string(i) + ".50万");
  return nets;
}

class FundFlowsTest : public qzrtest::HomeTest {
protected:
  // The fixed metrics and the link double must be in place before a test opens the host, because
  // opening it with a stock code sends a request straight away and the width checks count on known
  // character sizes.
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  // Undoes the set-up from the outside in: the host closes first, while the link double still
  // exists, because closing takes the chart off the link's listeners. The font metrics go after
  // the views that measure with them.
  void TearDown() override {
    host.close();
    link.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  QZRUIFundFlowsView& chart() { return *host.chart; }
  // A missing request is recorded as a failure, and an empty request is returned in its place, so
  // the caller carries on to its own checks and never reads an empty optional.
  qzrtest::SentRequest lastRequest() {
    auto request = link->last("20118");
    EXPECT_TRUE(request.has_value());
    return request.value_or(qzrtest::SentRequest{});
  }
  // Answers the chart's newest request with data rows.
  void answerRows(const FundFlowRows& rows) { link->answerNow(lastRequest(), {{"ErrorNo", "0"}, {"Grid", fundFlowGrid(rows)}}); }
  // Opens the chart on a stock and loads the given net values as its first answer.
  void load(const std::vector<std::string>& nets, const std::string& code = "600000") {
    // The code is sent with the opening request, which answerRows then answers. The ASSERT below
    // leaves just this helper, so a test that goes on after a failed load reports further failures
    // of its own.
    host.open(code);
    answerRows(netRows(nets));
    ASSERT_EQ(chart().ayFundFlowsValues().size(), nets.size());
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  FundFlowsHost host;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// ---- requests ---------------------------------------------------------------------------

TEST_F(FundFlowsTest, RequestsTheDayFirstThenFromTheLastPointHeld) {
  host.open("600000");
  // One request right after opening: the chart does not wait for the first tick.
  ASSERT_EQ(link->count("20118"), 1u);
  auto first = lastRequest();
  EXPECT_EQ(first.field("StockCode"), "600000");
  EXPECT_EQ(first.field("StartPos"), "0");
  EXPECT_EQ(first.field("MaxCount"), "1000");
  // The request number combines the chart with a counter that starts at 1 and goes up by one per
  // request; the refresh below therefore carries 2.
  EXPECT_EQ(first.reqno(), qzrMakeReqno(chart(), 1));
  EXPECT_EQ(chart().pPreStockCode(), "600000");

  answerRows(netRows(manyNets(57)));
  ASSERT_EQ(chart().ayFundFlowsValues().size(), 57u);
  link->tick();
  auto refresh = lastRequest();
  // StartPos is the index of the last point held, not the number of points: with 57 points it is
  // 56. The server thus sends that point again, and the chart can replace it.
  EXPECT_EQ(refresh.field("StartPos"), "56");
  EXPECT_EQ(refresh.field("MaxCount"), "1");
  EXPECT_EQ(refresh.reqno(), qzrMakeReqno(chart(), 2));

  // The same stock again keeps the points; another one empties them before its request.
  chart().setStockCode("600000", 1);
  EXPECT_EQ(lastRequest().field("StartPos"), "56");
  EXPECT_EQ(chart().ayFundFlowsValues().size(), 57u);
  chart().setStockCode("000001", 1);
  auto other = lastRequest();
  EXPECT_EQ(other.field("StockCode"), "000001");
  EXPECT_EQ(other.field("StartPos"), "0");
  EXPECT_EQ(other.field("MaxCount"), "1000");
  EXPECT_TRUE(chart().ayFundFlowsValues().empty());
  // The points and their parsed net values are two parallel arrays. Both must be emptied together,
  // or index i would pair a new stock's point with the old stock's value.
  EXPECT_TRUE(chart().fFundFlowsJinE().empty());
  EXPECT_EQ(chart().pPreStockCode(), "000001");
}

// The two guards of the request path: without a stock code neither a tick nor setting an empty
// code sends anything, and the request counter restarts at 1 before it can outgrow its range.
TEST_F(FundFlowsTest, CounterWrapsAndNothingIsSentWithoutACode) {
  host.open("");
  link->tick();
  EXPECT_EQ(link->count("20118"), 0u) << "no stock, no request";
  chart().setStockCode(std::string(""), 1);
  EXPECT_EQ(link->count("20118"), 0u);

  chart().setStockCode("600000", 1);
  // From 65534 the next request is numbered 1, not 65535 and not 0.
  chart().setNqzrHqReq(65534);
  link->tick();
  EXPECT_EQ(chart().nqzrHqReq(), 1);
  EXPECT_EQ(lastRequest().reqno(), qzrMakeReqno(chart(), 1));
}

// Being shown decides whether the chart is a listener of the link. Hiding removes it and clears
// bRequest, which also stops a tick handed to it directly; showing registers it again and sends
// without waiting for a tick.
TEST_F(FundFlowsTest, AHiddenChartLeavesTheLinkAndShowingItRequestsAtOnce) {
  host.open("600000");
  ASSERT_TRUE(link->comm().hasListener(&chart()));
  chart().setHidden(true);
  EXPECT_FALSE(link->comm().hasListener(&chart()));
  EXPECT_FALSE(chart().bRequest());
  const std::size_t sent = link->count("20118");
  link->tick();
  chart().OnRequestData(0, 0);  // even a tick that reached it
  EXPECT_EQ(link->count("20118"), sent);

  chart().setHidden(false);
  EXPECT_TRUE(link->comm().hasListener(&chart()));
  EXPECT_EQ(link->count("20118"), sent + 1) << "showing requests at once";
  link->tick();
  // One tick brings exactly one more request, which also shows that the chart was registered once
  // when shown; a second registration would have made it two.
  EXPECT_EQ(link->count("20118"), sent + 2);

  // The pane taking it away takes it off the link too.
  auto* removed = host.chart.get();
  host.close();
  // The pointer was saved before the host closed and serves here just as the key to look the
  // listener up by.
  EXPECT_FALSE(link->comm().hasListener(removed));
}

// ---- answers ----------------------------------------------------------------------------

TEST_F(FundFlowsTest, AnswerRowsBecomePoints) {
  host.open("600000");
  // Kept so that both answers below carry the same request number. The chart accepts a second
  // answer to its newest request; it does not drop the number after the first one.
  const auto request = lastRequest();

  // Heading only: nothing added, no redraw, but the owner is told.
  chart().clearNeedsDisplay();
  // The owner's count still goes up for an answer without rows, so the owner can tell that the
  // answer came, while the chart saves itself a redraw.
  link->answerNow(request, {{"ErrorNo", "0"}, {"Grid", fundFlowGrid({})}});
  EXPECT_TRUE(chart().ayFundFlowsValues().empty());
  EXPECT_FALSE(chart().needsDisplay());
  EXPECT_EQ(host.owner->needsDisplay, 1);

  // A five-column row is skipped; an empty net column gives a point with net 0.
  link->answerNow(request, {{"ErrorNo", "0"},
                            {"Grid", fundFlowGrid({{"0930", "1.00万", "2.00万", "3.00万", "4.00万"},
                                                   {"0930", "", "-1.20万", "", "0.05亿", "12"},
                                                   {"0931", "0.05亿", "-356.80万", "1万", "2万", "3万", "extra"}})}});
  // Three rows came and two points remain: the row with five columns lacks a field, while the row
  // with seven is accepted and its surplus cell ignored.
  ASSERT_EQ(chart().ayFundFlowsValues().size(), 2u);
  EXPECT_TRUE(chart().needsDisplay());
  EXPECT_EQ(host.owner->needsDisplay, 2);
  const auto& first = *chart().ayFundFlowsValues()[0];
  EXPECT_EQ(first.pTime(), "0930");
  // An empty cell becomes a missing value, not an empty string, which is what lets the top row
  // tell "nothing sent" from a text. Its number is still 0, so the value array keeps one entry per
  // point.
  EXPECT_FALSE(first.pJing().has_value());
  EXPECT_EQ(first.pZhuLi(), "-1.20万");
  EXPECT_FALSE(first.pDaHu().has_value());
  EXPECT_EQ(first.pZhongHu(), "0.05亿");
  EXPECT_EQ(first.pSanHu(), "12");
  EXPECT_EQ(chart().fFundFlowsJinE()[0], 0.0f);
  // 亿 is ten thousand 万 and values are held in 万, so 0.05亿 becomes 0.05 × 10000 = 500.
  EXPECT_EQ(chart().fFundFlowsJinE()[1], 500.0f);

  // Not this chart's: another action, an older request number.
  link->answer(20109, {{"Grid", fundFlowGrid(netRows({"9万"}))}}, request.reqno());
  link->answer(20118, {{"Grid", fundFlowGrid(netRows({"9万"}))}}, qzrMakeReqno(chart(), 7));
  // The two answers above are queued, not handed over at once. Without draining the loop, the
  // checks that nothing changed would pass before the chart had seen either of them.
  sys::MainLoop::shared().drain();
  EXPECT_EQ(chart().ayFundFlowsValues().size(), 2u);
  EXPECT_EQ(host.owner->needsDisplay, 2);
}

TEST_F(FundFlowsTest, ARefreshReplacesTheLastPointAndAddsTheNewOnes) {
  load({"1.00万", "2.00万", "3.00万"});
  link->tick();
  ASSERT_EQ(lastRequest().field("StartPos"), "2");
  // The server sends the last point again with its latest values.
  answerRows({{"0932", "3.50万", "a", "b", "c", "d"}});
  // Three points were held and the request started at index 2, so the single row overwrites that
  // point and the count stays at 3. Adding it instead would show the minute twice.
  ASSERT_EQ(chart().ayFundFlowsValues().size(), 3u);
  EXPECT_EQ(chart().ayFundFlowsValues()[2]->pJing(), "3.50万");
  EXPECT_FLOAT_EQ(chart().fFundFlowsJinE()[2], 3.5f);

  link->tick();
  answerRows({{"0932", "3.60万", "a", "b", "c", "d"}, {"0933", "-4.00万", "a", "b", "c", "d"}});
  // The first row again replaces index 2 and the second is appended as index 3, giving 4 points.
  // The value array must follow the same two steps, which the next check reads in full.
  ASSERT_EQ(chart().ayFundFlowsValues().size(), 4u);
  EXPECT_EQ(std::vector<float>(chart().fFundFlowsJinE().begin(), chart().fFundFlowsJinE().end()),
            (std::vector<float>{1, 2, 3.6f, -4}));
  EXPECT_EQ(chart().ayFundFlowsValues()[3]->pTime(), "0933");
}

// The buffer holds 1000 points, indices 0 to 999. Rows beyond it are dropped at the end, so of
// 1005 rows the last one kept is "999.50万".
TEST_F(FundFlowsTest, PointsStopAtTheBufferSize) {
  host.open("600000");
  answerRows(netRows(manyNets(1005)));
  ASSERT_EQ(chart().ayFundFlowsValues().size(), QZRUIFundFlowsView::kMaxPoints);
  ASSERT_EQ(chart().fFundFlowsJinE().size(), QZRUIFundFlowsView::kMaxPoints);
  EXPECT_FLOAT_EQ(chart().fFundFlowsJinE()[999], 999.5f);

  link->tick();
  EXPECT_EQ(lastRequest().field("StartPos"), "999");
  // A full chart still refreshes: the first row replaces index 999 with 7, and the other two find
  // no room and are dropped, so neither 8 nor 9 ends up in the last place.
  answerRows({{"t", "7万", "a", "b", "c", "d"}, {"t", "8万", "a", "b", "c", "d"}, {"t", "9万", "a", "b", "c", "d"}});
  EXPECT_EQ(chart().ayFundFlowsValues().size(), QZRUIFundFlowsView::kMaxPoints);
  EXPECT_FLOAT_EQ(chart().fFundFlowsJinE()[999], 7.0f);
}

// ---- texts ------------------------------------------------------------------------------

TEST(FundFlowsText, NumbersDisplayFormsAndAxisLabels) {
  struct NumberCase {
    std::optional<std::string> text;
    float value;
  };
  // The parser gives numbers in 万: 亿 multiplies by 10000 (1.5 becomes 15000), while 万 or no unit
  // leaves the number as it is. A unit without digits, an empty text and a missing one all give 0.
  for (const NumberCase& c : std::vector<NumberCase>{{"0.05亿", 500.0f},
                                                      {"-356.80万", -356.8f},
                                                      {"12", 12.0f},
                                                      {"1.5亿", 15000.0f},
                                                      {"万", 0.0f},
                                                      {"", 0.0f},
                                                      {std::nullopt, 0.0f},
                                                      {"-0.5万", -0.5f}}) {
    EXPECT_FLOAT_EQ(QZRUIFundFlowsView::NSstringChangFloat(c.text), c.value) << c.text.value_or("(none)");
  }

  struct TextCase {
    std::string in, out;
  };
  // Decimals are cut off, not rounded, and just for texts in 万: 1234.99万 becomes 1234万, not 1235万.
  // Texts in 亿 keep their decimals, since 0.05亿 would otherwise shrink to 0.
  for (const TextCase& c : std::vector<TextCase>{{"-356.80万", "-356万"},
                                                  {"1234.99万", "1234万"},
                                                  {"0.05亿", "0.05亿"},
                                                  {"12", "12"},
                                                  {"", ""}}) {
    EXPECT_EQ(QZRUIFundFlowsView::ValueSubstring(c.in), c.out) << c.in;
  }

  struct LabelCase {
    float value;
    std::string label;
  };
  // The unit switches by magnitude, so negative values follow the same rule, and the switch comes
  // strictly above 10000: 12300 / 10000 gives "1.23亿", while 10000 itself stays "10000.00万".
  for (const LabelCase& c : std::vector<LabelCase>{{12300, "1.23亿"},
                                                    {-12300, "-1.23亿"},
                                                    {356.8f, "356.80万"},
                                                    {10000, "10000.00万"},
                                                    {-5, "-5.00万"},
                                                    {0, "0.00万"}}) {
    EXPECT_EQ(QZRUIFundFlowsView::AxisLabelText(c.value), c.label) << c.value;
  }
}

TEST_F(FundFlowsTest, LeftMarginFitsTheWidestLabel) {
  load({"-356.80万", "1.23亿"});
  gfx::RecordingContext context;
  // The drawing pass runs first so that the scales, and with them the three label texts, follow
  // the loaded data before the margin is read.
  chart().drawRect(context, chart().bounds());
  // "1.23亿": four narrow characters and one wide one at 12 points; "-356.80万": seven and one.
  EXPECT_FLOAT_EQ(chart().GetLeftMargin(), 7 * 6 + 12);
  // The middle label can be the widest: 1万 to 19999万 puts "10000.00万" between "1.00万" and "2.00亿".
  load({"1万", "19999万"}, "600001");
  chart().drawRect(context, chart().bounds());
  // The middle of 1 and 19999 is 10000, written "10000.00万": eight narrow characters of 6 and a
  // wide one of 12 make 60. Measuring just the two ends would leave the margin too small.
  EXPECT_FLOAT_EQ(chart().GetLeftMargin(), 8 * 6 + 12);
}

// ---- drawing ----------------------------------------------------------------------------

class FundFlowsDrawTest : public FundFlowsTest, public ::testing::WithParamInterface<ui::Idiom> {
protected:
  // The device kind is set after the base set-up, because that one resets the platform state.
  void SetUp() override {
    FundFlowsTest::SetUp();
    ui::Device::current().setIdiom(GetParam());
  }
  // One drawing pass.
  void draw() {
    // The context collects drawing operations across passes; clearing it first means counts and
    // indices in the tests refer to one pass.
    context.clear();
    chart().drawRect(context, chart().bounds());
  }
  // The strokes of the net line (those before the axis line, which is drawn at half alpha).
  std::vector<gfx::DrawOp> lineStrokes() const {
    std::vector<gfx::DrawOp> out;
    for (const auto& op : context.ops(gfx::DrawOp::Kind::Stroke)) {
      // The loop ends at the first stroke that is not fully opaque. That is the axis line, so the
      // cursor line, which is drawn after it, is left out as well despite its full alpha.
      if (op.state.alpha != 1) break;
      out.push_back(op);
    }
    return out;
  }
  std::vector<gfx::DrawOp> textOps() const { return context.ops(gfx::DrawOp::Kind::Text); }
  float height() { return static_cast<float>(chart().bounds().size.height); }
  // The place of point i: the first point stands 1 to the right of the axis, and each further
  // point one step on.
  float x(std::size_t i) { return chart().fLeftWidth() + 1 + static_cast<float>(i) * chart().fTwoPointWidth(); }

  gfx::RecordingContext context;
};

INSTANTIATE_TEST_SUITE_P(Devices, FundFlowsDrawTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

TEST_P(FundFlowsDrawTest, ScalesFollowTheOwnersAxisAndTheData) {
  load({"5万", "5万", "5万", "5万"});
  draw();
  const float width = static_cast<float>(chart().bounds().size.width);
  EXPECT_FLOAT_EQ(chart().fTwoPointWidth(), (width - chart().fLeftWidth()) / 241);
  auto strokes = lineStrokes();
  // Four points make three segments. Equal values leave a range of zero that cannot be divided by,
  // so the chart puts them halfway between the plot's limits, y 21 and height - 1.
  ASSERT_EQ(strokes.size(), 3u) << "all equal: a flat line through the plot's middle";
  const float middle = (21 + height() - 1) / 2;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const auto points = strokes[i].points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, x(i));
    EXPECT_FLOAT_EQ(points[1].x, x(i + 1));
    EXPECT_EQ(points[0].y, middle);
    EXPECT_EQ(points[1].y, middle);
  }

  // Without a point count from the owner the chart spreads a trading day's minutes.
  chart().setNMaxCount(0);
  draw();
  EXPECT_FLOAT_EQ(chart().fTwoPointWidth(), (width - chart().fLeftWidth()) / 241);
  // A count from the owner replaces the default: 60 points spread over the same width make the
  // step about four times as wide as 241 do.
  chart().setNMaxCount(60);
  draw();
  EXPECT_FLOAT_EQ(chart().fTwoPointWidth(), (width - chart().fLeftWidth()) / 60);
}

// The range spans the plot, from a point below the top row to a point above the bottom edge:
// every value keeps its own height (none flattened along an edge).
TEST_P(FundFlowsDrawTest, TheLineSpansThePlotAndColoursBySign) {
  load({"-1万", "2万", "-3万", "0万", "1万"});
  draw();
  EXPECT_EQ(chart().fMinValue(), -3);
  EXPECT_EQ(chart().fMaxValue(), 2);
  const float h = height();
  // The expected scale, worked out apart from the chart: the minimum -3 lands on h - 1, the
  // maximum 2 on 21, and the rest in proportion. For 0 that is 3/5 of the way up, (h - 1) - 0.6 ×
  // (h - 22).
  auto y = [&](float v) { return (h - 1) - (v - -3.0f) / (2.0f - -3.0f) * (h - 1 - 21); };
  EXPECT_EQ(chart().ValueToPoint(2), 21) << "the maximum just below the top row";
  EXPECT_EQ(chart().ValueToPoint(-3), h - 1) << "the minimum just above the bottom edge";
  EXPECT_FLOAT_EQ(chart().ValueToPoint(0), y(0));
  EXPECT_FLOAT_EQ(chart().ValueToPoint(-2.9f), y(-2.9f));
  EXPECT_LT(chart().ValueToPoint(-2.9f), h - 1) << "a value near the minimum is not flattened";

  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor(), down = qzrThemeColor::qzrThemeHQDownColor();
  // Were the two theme colours equal, the colour checks below would pass whatever the chart chose.
  ASSERT_NE(up, down);
  auto strokes = lineStrokes();
  ASSERT_EQ(strokes.size(), 4u);
  // The segments end at 2, -3, 0 and 1. The third shows that zero counts as down: a positive value
  // alone gets the up colour.
  const std::vector<gfx::Color> colours = {up, down, down, up};  // by the sign of each end point
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    EXPECT_EQ(strokes[i].color(), colours[i]) << i;
    EXPECT_EQ(strokes[i].state.lineWidth, 1.0);
  }
  EXPECT_FLOAT_EQ(strokes[0].points()[1].y, 21) << "2万 at the top";
  EXPECT_FLOAT_EQ(strokes[1].points()[1].y, h - 1) << "-3万 at the bottom";
  EXPECT_FLOAT_EQ(strokes[2].points()[1].y, y(0));

  // Evenly spaced values stand evenly spaced, the lowest ones too.
  load({"0万", "1万", "2万", "3万", "4万", "5万", "6万", "7万", "8万", "9万", "10万"}, "600001");
  draw();
  for (int v = 1; v <= 10; ++v) {
    EXPECT_NEAR(chart().ValueToPoint(static_cast<float>(v - 1)) - chart().ValueToPoint(static_cast<float>(v)),
                (h - 22) / 10, 1e-3)
        << v;
  }
}

TEST_P(FundFlowsDrawTest, InvalidValuesAreSkippedWithoutAStep) {
  load({"1万", "2万", "3万", "4万", "5万"});
  // The marker is written straight into the value array, after the points are loaded; the next
  // drawing pass works out the range anew from what it finds there.
  chart().fFundFlowsJinE()[2] = QZRUIFundFlowsView::kInvalidValue;
  draw();
  EXPECT_EQ(chart().fMaxValue(), 5) << "the invalid value widens nothing";
  auto strokes = lineStrokes();
  // Four valid values, 1, 2, 4 and 5, make three segments. The middle one runs from 2 straight to
  // 4, and the points after the gap move one step left, so no empty step remains.
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_FLOAT_EQ(strokes[1].points()[1].x, x(2)) << "point 3 takes point 2's place";
  EXPECT_FLOAT_EQ(strokes[1].points()[1].y, chart().ValueToPoint(4));
  EXPECT_FLOAT_EQ(strokes[2].points()[1].x, x(3));

  // An invalid first value does not stretch the range either.
  chart().fFundFlowsJinE()[0] = QZRUIFundFlowsView::kInvalidValue;
  draw();
  // The valid values are now 2, 4 and 5. A range that began with the first entry unchecked would
  // take the marker as its minimum.
  EXPECT_EQ(chart().fMinValue(), 2);
}

// The three labels end at the axis with their sign and every digit: in HelveticaNeue 12
// where the axis area holds the widest, smaller (to 8 points) where it does not; a label too
// wide even then starts at the view's edge and runs over the axis.
TEST_P(FundFlowsDrawTest, AxisAndLabels) {
  load({"-356.80万", "1.23亿"});
  const float h = height();
  struct Case {
    const char* what;
    float left;
    double size;
  };
  const double margin = 7 * 6 + 12;  // "-356.80万" at 12 points
  // The size shrinks in the ratio of axis width to widest label, within 8 to 12. A width of 80
  // exceeds the 54 needed and stays at 12; a width of 10 would give 12 × 10 / 54, about 2.2, and
  // is raised to 8.
  const Case cases[] = {
      {"room for the widest", 80, 12},
      {"the trend chart's axis", fundflowtest::trendAxisWidth(), 12 * fundflowtest::trendAxisWidth() / margin},
      {"too narrow", 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chart().setFLeftWidth(c.left);
    draw();
    auto strokes = context.ops(gfx::DrawOp::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 2u) << "one segment, the axis line, no cursor";
    const auto& axis = strokes[1];
    EXPECT_EQ(axis.state.alpha, 0.5);
    EXPECT_EQ(axis.color(), gfx::Color::white());
    EXPECT_EQ(axis.points(), (std::vector<gfx::Point>{{c.left, 20}, {c.left, h}}));

    auto texts = textOps();
    ASSERT_EQ(texts.size(), 8u) << "three labels, then the top row";
    // Halfway through the range: -356.8 + 12656.8 × 0.5 = 5971.6. It is computed in float, like
    // the chart's values, so that both round to the same label text.
    const float middle = -356.8f + (12300 - -356.8f) * 0.5f;
    // The number beside each text is its top y. The -1 is a marker for the lowest label, whose y
    // depends on its measured height because it rests on the view's bottom edge.
    const std::vector<std::pair<std::string, double>> labels = {
        {"1.23亿", 20}, {QZRUIFundFlowsView::AxisLabelText(middle), (h - 20) * 0.5 + 10}, {"-356.80万", -1}};
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(texts[i].text, labels[i].first);
      EXPECT_EQ(texts[i].state.alpha, 1);
      // Red, lightened until it reads on the quote background.
      EXPECT_EQ(texts[i].color(), gfx::readableOn(gfx::Color::rgba(1, 0, 0), qzrThemeColor::qzrThemeBackgroundColorHQ()));
      EXPECT_GE(gfx::contrastRatio(texts[i].color(), qzrThemeColor::qzrThemeBackgroundColorHQ()), 4.5);
      EXPECT_NEAR(texts[i].font.size, c.size, 1e-5);
      const gfx::Size size = gfx::FontMetrics::current().measure(labels[i].first, texts[i].font);
      // Labels are aligned to the right against the axis but never start left of 0. With the axis
      // at 10 and size 8, "1.23亿" is 4 × 4 + 8 = 24 wide, so it starts at 0 and runs on to 24.
      EXPECT_DOUBLE_EQ(texts[i].rect.origin.x, std::max(0.0, c.left - size.width));
      EXPECT_GE(texts[i].rect.origin.x, 0) << "nothing of the label is cut off";
      EXPECT_DOUBLE_EQ(texts[i].rect.origin.y, labels[i].second < 0 ? h - size.height : labels[i].second);
    }
  }
}

TEST_P(FundFlowsDrawTest, CursorLineClampsToThePoints) {
  load({"1万", "2万", "3万"});
  const float left = chart().fLeftWidth();
  chart().setBCursorLine(true);
  struct Case {
    double x, drawn;
  };
  draw();  // the scales first
  const float w = chart().fTwoPointWidth();
  for (const Case& c : std::vector<Case>{{left - 30, left + 1},
                                         {left, left + 1},
                                         {left + 5000, left + w * 3},
                                         {left + 1 + w * 3, left + w * 3},
                                         {left + 1 + w, left + 1 + w}}) {
    // The position is set afresh for each case because drawing replaces it with the clamped one.
    // The limits are left + 1, where the first point stands, and left + 3 steps for three points;
    // what lies between stays as it is.
    chart().setPCurPoint({c.x, 50});
    draw();
    auto strokes = context.ops(gfx::DrawOp::Kind::Stroke);
    // Two segments, then the axis line, then the cursor line, which is why the cursor is at index
    // 3 and why 3 strokes remain once it is off.
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_EQ(strokes[3].color(), gfx::Color::white());
    EXPECT_EQ(strokes[3].points(), (std::vector<gfx::Point>{{c.drawn, 20}, {c.drawn, height()}})) << c.x;
    EXPECT_DOUBLE_EQ(chart().pCurPoint().x, c.drawn) << "written back";
  }
  chart().setBCursorLine(false);
  draw();
  EXPECT_EQ(context.ops(gfx::DrawOp::Kind::Stroke).size(), 3u);
}

TEST_P(FundFlowsDrawTest, TopRowNamesThePointUnderTheCursor) {
  host.open("600000");
  answerRows({{"0930", "-356.80万", "1.20亿", "-2.00万", "", "3.50万"},
              {"0931", "0.05亿", "-7.90万", "12", "300.00万", "-0.40万"}});
  const double size = ui::isPad() ? 15 : 10.5;
  const gfx::Font font = gfx::Font::named("HelveticaNeue", size);
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  // The fields' colours, each made readable on the quote background (the red one lightened).
  std::vector<gfx::Color> colours = {gfx::Color::rgba(1, 1, 0), gfx::Color::white(), setting.kLineUpColor(),
                                     setting.kLineDownColor(), gfx::Color::white()};
  for (gfx::Color& colour : colours) colour = gfx::readableOn(colour, qzrThemeColor::qzrThemeBackgroundColorHQ());
  // Draws once and compares the five fields of the top row, which come after the three axis labels
  // and so start at index 3. Each field begins 2 to the right of the end of the one before it,
  // starting from the axis.
  auto expectRow = [&](const std::vector<std::string>& expected, const std::string& what) {
    draw();
    auto texts = textOps();
    ASSERT_EQ(texts.size(), 8u) << what;
    double x = chart().fLeftWidth();
    for (std::size_t i = 0; i < 5; ++i) {
      const auto& op = texts[3 + i];
      EXPECT_EQ(op.text, expected[i]) << what;
      EXPECT_EQ(op.color(), colours[i]) << what << " " << i;
      EXPECT_EQ(op.font, font);
      EXPECT_DOUBLE_EQ(op.rect.origin.x, x) << what << " " << i;
      EXPECT_DOUBLE_EQ(op.rect.origin.y, 20 - size * 1.25) << "the height of \"-\" above y 20";
      x += gfx::FontMetrics::current().measure(expected[i], font).width + 2;
    }
  };
  // The step width is known after a drawing pass, and the cursor positions below are given in
  // steps.
  draw();
  const float left = chart().fLeftWidth(), w = chart().fTwoPointWidth();
  // The index is the distance from the axis in steps with the fraction cut off: 0.5 and -0.5 both
  // give 0, and 1.5 gives 1. Results outside the points, such as 50 or -3, select the last point.
  // The cursor line is not turned on here, so drawing does not clamp the position first.
  chart().setPCurPoint({left + w * 0.5, 30});
  // The empty cell shows as "--" after its field's name, so a missing value cannot be read as
  // zero.
  expectRow({"净-356万", "主1.20亿", "大-2万", "中--", "散3万"}, "at point 0");
  chart().setPCurPoint({left - w * 0.5, 30});
  expectRow({"净-356万", "主1.20亿", "大-2万", "中--", "散3万"}, "just left of the axis: index 0");
  chart().setPCurPoint({left + w * 1.5, 30});
  expectRow({"净0.05亿", "主-7万", "大12", "中300万", "散0万"}, "at point 1");
  chart().setPCurPoint({left + w * 50, 30});
  expectRow({"净0.05亿", "主-7万", "大12", "中300万", "散0万"}, "past the points: the last");
  chart().setPCurPoint({left - w * 3, 30});
  expectRow({"净0.05亿", "主-7万", "大12", "中300万", "散0万"}, "left of the axis: the last");

  // No width for the points: the dashed labels.
  chart().setFLeftWidth(static_cast<float>(chart().bounds().size.width));
  expectRow({"-净", "-主", "-大", "-中", "-散"}, "no width");
}

TEST_P(FundFlowsDrawTest, OnePointAndNoPoint) {
  host.open("600000");
  draw();
  auto texts = context.texts();
  ASSERT_EQ(texts.size(), 8u);
  // With no points the top row keeps its five fields, in their dashed form, so the text count is 8
  // with or without data.
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()),
            (std::vector<std::string>{"-净", "-主", "-大", "-中", "-散"}));
  EXPECT_EQ(texts[0], "0.00万");

  answerRows({{"0930", "8.00万", "1万", "2万", "3万", "4万"}});
  draw();
  EXPECT_TRUE(lineStrokes().empty()) << "one point draws no line";
  EXPECT_EQ(context.texts()[3], "净8万");
}

// ---- touch ------------------------------------------------------------------------------

class FundFlowsTouchTest : public FundFlowsDrawTest {
protected:
  // The injector takes screen positions, while the tests and the owner's records use the chart's
  // own coordinates.
  gfx::Point screen(double x, double y) { return chart().convertPointTo({x, y}, nullptr); }
  // Presses at the first point, moves through the others and releases at the last one. The release
  // adds no position of its own, so the moves the owner sees come from the points after the first.
  void drag(std::vector<gfx::Point> viewPoints) {
    ASSERT_TRUE(ui::EventInjector::touchDown(screen(viewPoints[0].x, viewPoints[0].y)));
    for (std::size_t i = 1; i < viewPoints.size(); ++i) ui::EventInjector::touchMove(screen(viewPoints[i].x, viewPoints[i].y));
    ui::EventInjector::touchUp(screen(viewPoints.back().x, viewPoints.back().y));
  }
};

// Google Test instantiates parameters per fixture class, so this derived fixture needs its own
// list; the one for FundFlowsDrawTest does not carry over.
INSTANTIATE_TEST_SUITE_P(Devices, FundFlowsTouchTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

TEST_P(FundFlowsTouchTest, ATapTogglesTheCursorAndADragLeavesItOn) {
  load({"1万", "2万", "3万"});
  auto& owner = *host.owner;
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(80, 40)));
  EXPECT_TRUE(chart().bCursorLine());
  EXPECT_EQ(chart().pCurPoint(), (gfx::Point{80, 40}));
  ASSERT_EQ(owner.shows.size(), 1u) << "a tap tells the owner on both devices";
  EXPECT_EQ(owner.shows[0], std::make_pair(true, gfx::Point{80, 40}));
  ASSERT_TRUE(ui::EventInjector::tapPoint(screen(90, 40)));
  EXPECT_FALSE(chart().bCursorLine());
  ASSERT_EQ(owner.shows.size(), 2u);
  EXPECT_FALSE(owner.shows[1].first);

  // A drag, with the cursor on or off before it, leaves it on.
  for (bool before : {true, false}) {
    chart().setBCursorLine(before);
    owner.shows.clear();
    owner.moves.clear();
    chart().clearNeedsDisplay();
    drag({{60, 40}, {70, 42}, {100, 44}});
    EXPECT_TRUE(chart().bCursorLine());
    EXPECT_FALSE(chart().Move());
    EXPECT_TRUE(chart().needsDisplay());
    // The press at (60, 40) starts the drag and is not reported as a move.
    EXPECT_EQ(owner.moves, (std::vector<gfx::Point>{{70, 42}, {100, 44}}));
    if (ui::isPad()) {
      ASSERT_EQ(owner.shows.size(), 1u) << "a tablet is told at the end of a drag";
      EXPECT_EQ(owner.shows[0], std::make_pair(true, gfx::Point{100, 44}));
    } else {
      EXPECT_TRUE(owner.shows.empty()) << "a phone is not told at the end of a drag";
    }
  }
}

TEST_P(FundFlowsTouchTest, OnlyPointsInsideReachTheOwner) {
  load({"1万", "2万", "3万"});
  auto& owner = *host.owner;
  // The press is not reported, then the moves fail one by one: y is -5, x is -3, x is exactly 0, y
  // is exactly 0. Just (45, 10) passes, so a point on the edge counts as outside.
  drag({{60, 40}, {50, -5}, {-3, 30}, {0, 30}, {40, 0}, {45, 10}});
  EXPECT_EQ(owner.moves, (std::vector<gfx::Point>{{45, 10}})) << "both coordinates above 0";
}

}  // namespace
