// The large-order monitor on the quote-link double with the recording context and fixed
// font metrics: the action-20119 request and its counter, requests only once asked, the
// answer taken whole, the two tables with their title fallbacks and class marks, the pie's
// values and slices, the phone's extra table and its colours, answers with missing rows or
// columns, and pictures on phone and tablet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "comm/qzr_new_reqno.h"
#include "core/color_ext.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/crypto.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_large_monitor_view.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"

namespace {

// Twelve grid rows as the server sends them, class values as given.
std::string largeGrid(const std::vector<std::string>& values, const std::string& buyTitle = "买入|主动买入(手)",
                      const std::string& sellTitle = "卖出|主动卖出(手)") {
  const char* names[4] = {"超大", "大单", "中单", "小单"};
  std::string grid;
  for (int side = 0; side < 2; ++side) {
    // Each side gives a title row, a header row and four class rows, so two sides make the twelve
    // rows. The default titles have two columns. Passing just "买入" gives a one-column title, which
    // is how a test reaches the fallback.
    grid += (side == 0 ? buyTitle : sellTitle) + "|\r\n";
    grid += "类别|笔数|成交量|\r\n";
    // The buy side takes values 0 to 3 and the sell side 4 to 7, so callers must pass at least
    // eight; the index is not checked. The counts run from 10 to 13 on both sides, so tests that
    // search for a value should pick figures outside that range.
    for (int k = 0; k < 4; ++k)
      grid += std::string(names[k]) + "|" + std::to_string(10 + k) + "|" + values[static_cast<std::size_t>(side * 4 + k)] + "|\r\n";
  }
  return grid;
}

class LargeMonitorTest : public qzrtest::QuoteViewTest<qzrLargeMonitorView> {
protected:
  void open(double width = 320, double height = 300) {
    show([&] { return qzrLargeMonitorView::create(gfx::Rect(0, 0, width, height)); });
  }
  // Giving the view its stock is also what makes it start asking: after this call one 20119
  // request has gone out, which answer() can then reply to. Tests therefore call request() before
  // any answer.
  void request(const std::string& code, int type = 4353) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(type);
    list->setStockInfo(stock, 1);
  }
  // Replies to the most recent request, so a test that wants to answer an older one has to keep
  // its lastSent() and call the link itself.
  void answer(const qzrtest::AnswerFields& fields) { link->answerNow(lastSent(), fields); }
  // The two optional fields are left out altogether when empty, rather than sent empty. The extra
  // table's rows go as plain text, while the colour bytes are base64 encoded because they hold
  // zeros and values above 0x7F.
  void answerGrid(const std::string& grid, const std::string& other = "", const std::string& colours = "") {
    qzrtest::AnswerFields f = {{"ErrorNo", "0"}, {"Grid", grid}};
    if (!other.empty()) f.emplace_back("Level2Bin", other);
    if (!colours.empty()) f.emplace_back("BinData", sys::base64Encode(colours));
    answer(f);
  }
  gfx::RecordingContext draw() {
    gfx::RecordingContext context;
    list->drawRect(context, list->bounds());
    return context;
  }
  // The fills in one of the class colours centred in an area, in order.
  std::vector<gfx::DrawOp> classFills(const gfx::RecordingContext& context, gfx::Rect area) {
    // The class colours are read from the view itself, so a fill counts as a slice or a key by its
    // colour and by where its centre lies. The area is what tells the two apart, since both use
    // the same eight colours.
    std::vector<gfx::Color> classColours;
    for (const std::string& rgb : list->ayRGB()) classColours.push_back(colorWithQzrRGBStr(rgb));
    std::vector<gfx::DrawOp> out;
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Fill))
      if (std::find(classColours.begin(), classColours.end(), op.color()) != classColours.end() &&
          area.contains(op.bounds.center()))
        out.push_back(op);
    return out;
  }
  // The pie's slices, in order.
  std::vector<gfx::DrawOp> slices(const gfx::RecordingContext& context) { return classFills(context, list->rcPie()); }
  // The class keys of the tables, in order: squares of the class colours.
  std::vector<gfx::DrawOp> keys(const gfx::RecordingContext& context) { return classFills(context, list->rcInfo()); }
  // The angle (0 to 2π) at which a slice ends, from its last point around the pie's centre.
  double endAngle(const gfx::DrawOp& slice) {
    // A slice's path starts at the pie's centre. If it also returns there at the end, the last
    // point says nothing about the angle, so the one before it is taken.
    const auto points = slice.points();
    const gfx::Point c = points.front();
    const gfx::Point e = points.back() == c && points.size() > 1 ? points[points.size() - 2] : points.back();
    double a = std::atan2(e.y - c.y, e.x - c.x);
    // atan2 answers from -π to π, so the lower half of the range is moved up a full turn: -π/2
    // becomes 3π/2. An end at 0, give or take rounding, becomes 2π, which is what the last slice
    // of a full circle must read.
    if (a <= 1e-9) a += 2 * std::numbers::pi;
    return a;
  }
  std::vector<std::string> texts(const gfx::RecordingContext& context) { return context.texts(); }
  bool drew(const gfx::RecordingContext& context, const std::string& text) {
    const auto all = context.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
};

TEST_F(LargeMonitorTest, AsksOnlyOnceAHostTurnsRequestsOn) {
  open();
  EXPECT_FALSE(list->bRequest());
  // A tick reaches a view that has no stock yet, and it must not lead to a request.
  link->tick();
  EXPECT_EQ(link->count("20119"), 0u) << "listening but not asking";
  request("600000", 4353);
  ASSERT_EQ(link->count("20119"), 1u);
  const auto sent = lastSent();
  EXPECT_EQ(sent.field("StockCode"), "600000");
  EXPECT_EQ(sent.field("DeviceType"), "0");
  EXPECT_EQ(sent.field("MaxCount"), "8");
  EXPECT_EQ(sent.field("NewMarketNo"), "4353");
  EXPECT_EQ(qzrNewReqno::reqnoWithString(sent.reqno()).getReqno(), list->nqzrHqReq());
  // Dropping the recorded requests first means the single one counted below can only come from the
  // tick.
  link->clear();
  link->tick();
  EXPECT_EQ(link->count("20119"), 1u) << "refresh ticks repeat it";
  // The counter starts again at 1 after 65534 instead of going on to 65535.
  list->setNqzrHqReq(65534);
  list->onRequestData(false);
  EXPECT_EQ(list->nqzrHqReq(), 1);
}

TEST_F(LargeMonitorTest, NoRequestWithoutACode) {
  open();
  // Requests are switched on and one is asked for directly, yet nothing goes out, because no stock
  // was ever set. The switch alone is not enough.
  list->onSetViewRequest(true);
  list->onRequestData(true);
  EXPECT_EQ(link->count("20119"), 0u);
}

TEST_F(LargeMonitorTest, AnAnswerReplacesEverything) {
  open();
  request("600000");
  // The colour field starts with two bytes that are not colours: four bytes go in and two colours
  // come out, the second from 0xE0. The length given to std::string matters, as the literal would
  // otherwise end at its first zero and be empty. The extra table's title row is kept as a row,
  // hence two rows below.
  answerGrid(largeGrid({"1", "2", "3", "4", "5", "6", "7", "8"}), "净额|手|占比|\r\n特大单|+5|+1.00%|\r\n",
             std::string("\0\0", 2) + "\xFC\xE0");
  EXPECT_EQ(list->ayGridData().size(), 12u);
  EXPECT_EQ(list->ayOtherData().size(), 2u);
  ASSERT_EQ(list->ayBinData().size(), 2u);
  EXPECT_EQ(list->ayBinData()[1], colorWithChar(static_cast<std::int8_t>(0xE0)));
  // Another request's answer is left; one without rows clears.
  const auto first = lastSent();
  // A second request makes the first one stale, so the late reply with a single row must leave the
  // twelve rows alone. The reply after it goes to the newer request and does count.
  list->onRequestData(false);
  link->answerNow(first, {{"ErrorNo", "0"}, {"Grid", "x|y|z|\r\n"}});
  EXPECT_EQ(list->ayGridData().size(), 12u);
  answer({{"ErrorNo", "0"}});
  EXPECT_TRUE(list->ayGridData().empty());
  EXPECT_TRUE(list->ayOtherData().empty());
  const auto context = draw();
  EXPECT_TRUE(texts(context).empty()) << "no tables";
  EXPECT_TRUE(slices(context).empty()) << "no pie";
}

TEST_F(LargeMonitorTest, TablesTitlesHeadersAndClassRows) {
  open();
  request("600000");
  answerGrid(largeGrid({"100", "200", "300", "400", "500", "600", "700", "800"}, "买入", "卖出"));
  const auto context = draw();
  const auto all = texts(context);
  EXPECT_TRUE(drew(context, "主动买入(手)")) << "a one-column title falls back";
  EXPECT_TRUE(drew(context, "主动卖出(手)"));
  // The values are listed with the buy side first and then the sell side, the same order as the
  // class colours, so one index serves both.
  EXPECT_EQ(list->ayPieData(), (std::vector<std::string>{"100", "200", "300", "400", "500", "600", "700", "800"}));
  // Each class's key a square in its class colour, in order (a shape: no text to read).
  const auto marks = keys(context);
  ASSERT_EQ(marks.size(), 8u);
  for (std::size_t mark = 0; mark < marks.size(); ++mark) {
    EXPECT_EQ(marks[mark].color(), colorWithQzrRGBStr(list->ayRGB()[mark])) << mark;
    EXPECT_NEAR(marks[mark].bounds.size.width, marks[mark].bounds.size.height, 1e-6) << mark;
  }
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.find("■") != std::string::npos; }),
            0);
  // The sell table sits in the right half of the tables' area.
  for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text)) {
    // The first and the last value stand for their sides: 100 can only come from the buy table and
    // 800 only from the sell table. Their left edges are compared with the middle of the area.
    if (op.text == "800") { EXPECT_GE(op.rect.origin.x, list->rcInfo().origin.x + list->rcInfo().size.width / 2); }
    if (op.text == "100") { EXPECT_LT(op.rect.origin.x, list->rcInfo().origin.x + list->rcInfo().size.width / 2); }
  }
  EXPECT_EQ(list->ayRGB().front(), "80,15,42");
  EXPECT_EQ(list->ayRGB().back(), "45,206,186");
}

TEST_F(LargeMonitorTest, PieValuesNotAboveZeroCountOne) {
  struct Case {
    std::vector<std::string> values;
    std::vector<double> expectedShares;  // of 2π
  };
  // Shares are in hundredths of the value, so 1 counts 100 and 0.01 counts 1. Zero, negative and
  // unreadable values count 1 too, which leaves them a thin slice. In the last case the sum is 300
  // + 100 + 6 = 406, and the first slice ends at 300/406 of the circle, about 4.64 radians.
  const std::vector<Case> cases = {
      {{"0", "-5", "abc", "1", "0.01", "0", "0", "0"}, {1, 1, 1, 100, 1, 1, 1, 1}},
      {{"0", "0", "0", "0", "-1", "-2", "-3", "x"}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {{"3", "1", "0", "0", "0", "0", "0", "0"}, {300, 100, 1, 1, 1, 1, 1, 1}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values[0] + "," + c.values[1]);
    request("600000");
    answerGrid(largeGrid(c.values));
    draw();  // the tables collect the values
    const auto context = draw();
    const auto pie = slices(context);
    ASSERT_EQ(pie.size(), 8u);
    double sum = 0;
    for (double v : c.expectedShares) sum += v;
    double running = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      // Slices follow one another, so each should end at the sum of the shares so far. The eighth
      // ends at the full sum, which endAngle reads as 2π and not 0.
      running += c.expectedShares[i];
      EXPECT_NEAR(endAngle(pie[i]), running / sum * 2 * std::numbers::pi, 1e-6) << i;
      EXPECT_EQ(pie[i].color(), colorWithQzrRGBStr(list->ayRGB()[i])) << i;
      EXPECT_TRUE(pie[i].state.antialias);
    }
  }
}

TEST_F(LargeMonitorTest, APieAddingUpToNothingIsNotDrawn) {
  open();
  gfx::RecordingContext context;
  // Zeros arriving in an answer count one each, so a sum this small has to be handed to DrawPie
  // directly. The total is 1e-7 rather than exactly 0, which shows that a tiny sum is treated as
  // nothing as well.
  list->DrawPie(context, gfx::Point(50, 50), 40, {0, 0, 1e-7}, {gfx::Color::red(), gfx::Color::red(), gfx::Color::red()});
  EXPECT_TRUE(context.ops(gfx::DrawOp::Kind::Fill).empty());
}

TEST_F(LargeMonitorTest, MissingClassRowsAndColumnsDrawWhatIsThere) {
  open();
  request("600000");
  // Ten rows: the buy table whole (one class of two columns, a header of two), then the sell
  // title, header and two classes; the last two sell classes are missing.
  const std::string grid =
      "买入|主动买入(手)|\r\n类别|笔数|\r\n特大单|1|50|\r\n大单|2|\r\n中单|3|70|\r\n小单|4|20|\r\n"
      "卖出|主动卖出(手)|\r\n类别|笔数|成交量|\r\n特大单|5|80|\r\n大单|6|90|\r\n";
  answerGrid(grid);
  ASSERT_EQ(list->ayGridData().size(), 10u);
  draw();
  const auto context = draw();
  // The buy side's "大单" row has no third column, so it adds no value: three buy values are
  // followed by two sell values, with no placeholder in the gap.
  EXPECT_EQ(list->ayPieData(), (std::vector<std::string>{"50", "70", "20", "80", "90"}));
  const auto all = texts(context);
  // A key depends on the class row being there and not on its value, so the row without a third
  // column still has one: four buy keys and two sell keys.
  EXPECT_EQ(keys(context).size(), 6u);
  EXPECT_EQ(std::count(all.begin(), all.end(), "成交量"), 1) << "only the sell header has a third column";
  const auto pie = slices(context);
  ASSERT_EQ(pie.size(), 5u) << "one slice per value collected";
  // Each slice keeps its class's colour: buy 1, 3, 4 and sell 1, 2.
  const std::vector<std::size_t> classes = {0, 2, 3, 4, 5};
  for (std::size_t i = 0; i < pie.size(); ++i)
    EXPECT_EQ(pie[i].color(), colorWithQzrRGBStr(list->ayRGB()[classes[i]])) << i;
  // The five values share the whole circle, so a missing class leaves no gap.
  EXPECT_NEAR(endAngle(pie.back()), 2 * std::numbers::pi, 1e-6);
}

TEST_F(LargeMonitorTest, ExtraTableOnPhonesWhenEveryRowHasItsColour) {
  open();
  request("600000");
  // Four rows go with the four colour bytes after the two leading ones. The title and the
  // one-column row use up a byte each, so "-3" in the fourth row takes the fourth colour, 0x1C.
  const std::string other = "净额|手|占比|\r\n特大单|+5|+1.00%|\r\n只有一列|\r\n大单|-3|-0.60%|\r\n";
  answerGrid(largeGrid({"1", "2", "3", "4", "5", "6", "7", "8"}), other, std::string("\0\0", 2) + "\xFC\xE0\xFF\x1C");
  auto context = draw();
  EXPECT_TRUE(list->bHave());
  EXPECT_TRUE(drew(context, "+5"));
  EXPECT_FALSE(drew(context, "只有一列")) << "a row of one column is skipped";
  for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text)) {
    if (op.text == "-3") {
      EXPECT_EQ(op.color(), colorWithChar(0x1C));
      EXPECT_EQ(op.textOptions.alignment, gfx::TextAlignment::Center);
      EXPECT_GE(op.rect.origin.x, list->rcOhter().origin.x);
    }
    if (op.text == "特大单" && op.rect.origin.x >= list->rcOhter().origin.x) {
      EXPECT_EQ(op.color(), gfx::Color::white());
    }
  }
  // Fewer colour bytes than rows: no extra table.
  request("600000");
  answerGrid(largeGrid({"1", "2", "3", "4", "5", "6", "7", "8"}), other, std::string("\0\0", 2) + "\xFC\xE0\xFF");
  EXPECT_EQ(list->ayBinData().size(), 3u);
  context = draw();
  // "+5" is in the second row, whose colour did arrive, and still it is not drawn: one missing
  // byte drops the whole table, not just the row without a colour.
  EXPECT_FALSE(drew(context, "+5"));
}

TEST_F(LargeMonitorTest, TabletsHaveNoExtraTable) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  open(600, 200);
  request("600000");
  // Both rows have their colours here, which would be enough on a phone, so the device is what
  // keeps the table away.
  answerGrid(largeGrid({"1", "2", "3", "4", "5", "6", "7", "8"}), "净额|手|占比|\r\n特大单|+5|+1.00%|\r\n",
             std::string("\0\0", 2) + "\xFC\xE0");
  const auto context = draw();
  EXPECT_FALSE(list->bHave());
  EXPECT_FALSE(drew(context, "+5"));
  // The pie takes a square as wide as the view is high, 200, and the tables get the remaining 600
  // - 200 = 400 to its right.
  EXPECT_EQ(list->rcPie(), gfx::Rect(1, 1, 200, 200));
  EXPECT_EQ(list->rcInfo(), gfx::Rect(201, 0, 400, 200));
}

TEST_F(LargeMonitorTest, GridLinesOfTheTablesArea) {
  open(320, 300);
  // No answer has been given, so the lines do not depend on data.
  const auto context = draw();
  const gfx::Rect info = list->rcInfo();
  EXPECT_EQ(info, gfx::Rect(1, 150, 320, 150));
  int vertical = 0, horizontal = 0;
  for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Stroke)) {
    const auto p = op.points();
    // Only strokes of a single straight segment are counted as grid lines; an outline with more
    // points is passed over.
    if (p.size() != 2) continue;
    if (p[0].x == p[1].x) ++vertical;
    if (p[0].y == p[1].y) ++horizontal;
  }
  EXPECT_EQ(vertical, 3);
  // Seven lines leave six bands between them, as many as one side has rows: title, header and four
  // classes.
  EXPECT_EQ(horizontal, 7);
}

class LargeMonitorPictureTest : public LargeMonitorTest, public ::testing::WithParamInterface<ui::Idiom> {};

TEST_P(LargeMonitorPictureTest, ALargeOrderMonitorDrawsTablesAndPie) {
  ui::Device::current().setIdiom(GetParam());
  const bool pad = GetParam() == ui::Idiom::Pad;
  open(pad ? 600 : 320, pad ? 200 : 300);
  request("600000");
  answerGrid(largeGrid({"1520", "3310", "4120", "2250", "1180", "2960", "3870", "2440"}),
             "净额|手|占比|\r\n特大单|+340|+1.57%|\r\n大单|+350|+1.62%|\r\n中单|+250|+1.15%|\r\n小单|-190|-0.88%|\r\n",
             std::string("\0\0", 2) + "\xFC\xE0\xE0\xE0\x1C");
  list->setNeedsDisplay();
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  // The picture is written only when the variable names a directory. Without it the test still
  // requires that the window can be rendered, but compares no pixels.
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string device = pad ? "tablet" : "phone";
    shot->writePng(std::filesystem::path(dir) / ("large_orders_" + device + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LargeMonitorPictureTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
