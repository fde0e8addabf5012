// The quote data panels against qzr-sim in-process on the real quote link, on the virtual
// clock, phone and tablet: each panel loads a stock, refresh ticks re-request it, and what
// it shows is what the simulator serves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "charts/qzr_quote_text.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_fen_jia_view.h"
#include "quotes/qzr_finance_view.h"
#include "quotes/qzr_large_monitor_view.h"
#include "quotes/qzr_scroll_index_view.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_quote_panels.h"
#include "sim/engine/sim_trend.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using qzrtest::settle;

// Counts the two delegate callbacks so a test can tell that an answer has arrived. The price
// distribution test waits on updates and the finance test on redraws; the other two panel tests
// set no delegate and poll the view's own data.
class PanelOwner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView&) override { ++updates; }
  void qzrhqViewNeedsDisplay(qzrHqBaseView&) override { ++redraws; }
  int updates = 0;
  int redraws = 0;
};

class DataPanelsSimTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<ui::Idiom> {
protected:
  // The order matters: the platform is reset before the idiom is set, the simulator must be
  // running before its port can be read, and the server list must hold that port before the socket
  // is started. A failed ASSERT here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(GetParam());
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    // The token table is shared by the whole process, so it is reset here and again in TearDown to
    // keep one test's entries out of the next.
    QzrLinkTokenTable::shared().reset();
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(simulator.startAllRoles());
    auto servers = QZRServerListDeal::getShareClass();
    servers->SetAllAddress("127.0.0.1");
    servers->SetHQPort(simulator.port(sim::Role::Quotes));
    comm = qzrMoblieStockComm::getSharehqInstance();
    comm->onInitGCDDataSocket();
    // The link opens asynchronously. Waiting for the open flag means that no panel sends its first
    // request before there is a session to carry it.
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    // The window takes its size from the device, so it is made after the idiom has been chosen.
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
  }
  // Undoes SetUp from the outside in: views leave the window before it is released, the fixture's
  // own comm reference goes before the shared instances are freed, and settle() runs while the
  // simulator is still up. The pointers may be null when SetUp stopped early, and reset() accepts
  // that.
  void TearDown() override {
    for (auto& view : views) view->removeFromSuperview();
    views.clear();
    window.reset();
    comm.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }
  // Panels start 64 points down. A tablet gives them a fixed 320 point column, a phone the full
  // screen width.
  gfx::Rect panelFrame(double height) const {
    const gfx::Rect screen = ui::Device::current().screenBounds();
    return gfx::Rect(0, 64, ui::isPad() ? 320 : screen.size.width, height);
  }
  // Sets the code alone, with no market type. The price distribution test relies on this when it
  // checks that the stock's type afterwards equals the simulator's.
  std::shared_ptr<qzrStockInfo> stockOf(const std::string& code) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    return stock;
  }
  // Renders on every run, so a failed render fails the test even when no pictures are wanted; the
  // PNG is written only when the environment variable names a directory. On a phone
  // "finance_panel" becomes finance_panel_sim_phone.png.
  void writePicture(const std::string& name) {
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
      shot->writePng(std::filesystem::path(dir) / (name + "_sim_" + device + ".png"));
    }
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
  std::shared_ptr<ui::Window> window;
  // Each test adds its panel right after creating it, so TearDown can detach it even when an
  // ASSERT ends the test early.
  std::vector<std::shared_ptr<qzrHqBaseView>> views;
  std::shared_ptr<PanelOwner> owner = std::make_shared<PanelOwner>();

private:
  // Held by pointer so that the fixed metrics take effect in SetUp and end in TearDown, before the
  // base fixture is torn down, instead of living as long as the fixture object.
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_P(DataPanelsSimTest, PriceDistributionShowsTheSimulatorsLevels) {
  auto view = qzrFenJiaView::create(panelFrame(400));
  views.push_back(view);
  view->setQzrdelegate(owner);
  window->addSubview(view);
  view->setStockInfo(stockOf("600000"), 1);
  ASSERT_TRUE(pumpUntil([&] { return owner->updates > 0; }));

  const sim::SimStock& stock = *sim::findSimStock("600000");
  const auto levels = sim::simPriceLevels(stock, simulator.market());
  ASSERT_FALSE(levels.empty());
  // The panel is expected to hold at most 200 levels: 260 served levels would leave 200 rows,
  // compared one by one with the first 200 served.
  ASSERT_EQ(view->ayData().size(), std::min<std::size_t>(levels.size(), 200));
  for (std::size_t i = 0; i < view->ayData().size(); ++i) {
    EXPECT_EQ(view->ayData()[i].nPrice, levels[i].price) << i;
    EXPECT_EQ(view->ayData()[i].nCount, levels[i].volume) << i;
  }
  EXPECT_EQ(view->GetCurrentStock()->stockType(), stock.marketType);
  EXPECT_EQ(view->detailHead().nPreClosePrice, stock.preClose);
  // Summed in 64 bits so that adding many level volumes cannot wrap. The sum is used again below
  // as the base for the later minutes.
  std::uint64_t total = 0;
  for (const auto& l : levels) total += l.volume;
  EXPECT_EQ(static_cast<std::uint64_t>(view->GetNewPriceData().ulTotalVolume), total)
      << "the quote record's volume is the levels' sum";
  writePicture("price_distribution");

  // The clock moves on: a refresh tick asks again and the new minutes' volume shows.
  simulator.market().advance(5);
  // Read before the tick, so the wait below cannot be satisfied by the answer that has already
  // been counted.
  const int before = owner->updates;
  comm->OnRequestData(0, 0);
  ASSERT_TRUE(pumpUntil([&] { return owner->updates > before; }));
  // Worked out after the advance, at the minute the second answer was served for. The shown sum
  // covers the panel's rows and the served sum every level, so their equality also needs the later
  // list to fit the panel's 200 rows.
  const auto later = sim::simPriceLevels(stock, simulator.market());
  std::uint64_t shown = 0, served = 0;
  for (const auto& l : view->ayData()) shown += l.nCount;
  for (const auto& l : later) served += l.volume;
  EXPECT_EQ(shown, served);
  EXPECT_GT(served, total);
}

TEST_P(DataPanelsSimTest, FinancePanelShowsTheSimulatorsFigures) {
  auto view = qzrFinanceView::create(panelFrame(400));
  views.push_back(view);
  view->setQzrdelegate(owner);
  window->addSubview(view);
  view->setStockInfo(stockOf("600000"), 1);
  // This panel's answer is recognised by its redraw callback, not by UpdateData.
  ASSERT_TRUE(pumpUntil([&] { return owner->redraws > 0; }));
  const std::vector<std::string> items = sim::simFinanceItems(*sim::findSimStock("600000"));
  const auto& rows = view->finaceInView()->ayData();
  ASSERT_EQ(rows.size(), items.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_FALSE(rows[i].empty());
    EXPECT_EQ(rows[i][0], items[i]);
  }
  // Thirty points a row less two for the whole list: 10 items give 298.
  EXPECT_EQ(view->GetFinaceViewHeight(), 30.0 * static_cast<double>(items.size()) - 2);
  writePicture("finance_panel");

  // The second half checks only that a tick leads to another redraw; the figures are not compared
  // again.
  const int before = owner->redraws;
  comm->OnRequestData(0, 0);
  ASSERT_TRUE(pumpUntil([&] { return owner->redraws > before; })) << "a refresh tick asks again";
}

TEST_P(DataPanelsSimTest, LargeOrderMonitorShowsTheSimulatorsClasses) {
  const bool pad = ui::isPad();
  // The tablet panel gets a wide 600 by 200 frame here in place of the usual 320 point column.
  auto view = qzrLargeMonitorView::create(pad ? gfx::Rect(0, 64, 600, 200) : panelFrame(300));
  views.push_back(view);
  window->addSubview(view);
  view->setStockInfo(stockOf("600000"), 1);
  // With no delegate to count calls, the full set of 12 grid rows marks the answer as loaded.
  ASSERT_TRUE(pumpUntil([&] { return view->ayGridData().size() == 12; }));
  const sim::SimLargeOrderClasses classes = sim::simLargeOrderClasses(*sim::findSimStock("600000"), simulator.market());
  // The panel is drawn once by hand into a recording context before its pie, bin and other data
  // are read, so these checks do not depend on the window having been rendered.
  gfx::RecordingContext context;
  view->drawRect(context, view->bounds());
  // The pie data list the four buy classes first and then the four sell classes, eight texts in
  // all. The total takes in both sides during the first loop.
  std::vector<std::string> expected;
  std::int64_t total = 0;
  for (int k = 0; k < 4; ++k) {
    expected.push_back(std::to_string(classes.buyHands[k]));
    total += classes.buyHands[k] + classes.sellHands[k];
  }
  for (int k = 0; k < 4; ++k) expected.push_back(std::to_string(classes.sellHands[k]));
  EXPECT_EQ(view->ayPieData(), expected);
  EXPECT_GT(total, 0);
  EXPECT_EQ(view->ayOtherData().size(), 5u);
  EXPECT_EQ(view->ayBinData().size(), 5u);
  view->setNeedsDisplay();
  writePicture("large_orders");

  // Later in the day a refresh tick brings the new trades.
  simulator.market().advance(30);
  const auto later = sim::simLargeOrderClasses(*sim::findSimStock("600000"), simulator.market());
  comm->OnRequestData(0, 0);
  // Waits for a value, not for the row count, which was already 12 before the tick. Row 2, column
  // 2 holds the first buy class. The size checks come first because the condition is polled while
  // the grid may be empty or its row short.
  ASSERT_TRUE(pumpUntil([&] {
    return !view->ayGridData().empty() && view->ayGridData()[2].size() > 2 &&
           view->ayGridData()[2][2] == std::to_string(later.buyHands[0]);
  }));
  std::int64_t laterTotal = 0;
  for (int k = 0; k < 4; ++k) laterTotal += later.buyHands[k] + later.sellHands[k];
  EXPECT_GT(laterTotal, total);
}

TEST_P(DataPanelsSimTest, IndexTickerShowsTheSimulatorsIndices) {
  const gfx::Rect screen = ui::Device::current().screenBounds();
  auto view = qzrScrollIndexView::create(gfx::Rect(0, 64, screen.size.width, 20));
  views.push_back(view);
  window->addSubview(view);
  view->layoutIfNeeded();
  // The simulator's line for a code, as the ticker shows it.
  const auto expected = [&](const std::string& codes, std::size_t line) {
    sim::SimRequest request;
    request.role = sim::Role::Quotes;
    request.action = 20401;
    request.fields = {{"Grid", codes}};
    std::string grid;
    for (const auto& [key, value] : sim::simIndexTickerAnswer(request, simulator.market()).fields)
      if (key == "Grid") grid = value;
    const auto lines = sys::split(grid, "\r\n");
    const auto columns = sys::split(lines.at(line), "|");
    // The name is what follows the first dot, so "x.NAME" gives "NAME". Without a dot, find()
    // returns npos, adding one wraps to 0, and the whole text is kept. The other three columns are
    // joined by two spaces, as in the data label.
    return std::pair{columns.at(0).substr(columns.at(0).find('.') + 1),
                     columns.at(1) + "  " + columns.at(2) + "  " + columns.at(3)};
  };
  // The order counts: the checks after the loop expect the ticker to be left on 0x2001, with HSI
  // as its second index.
  for (const std::int32_t type : {0x1101, 0x2001}) {
    SCOPED_TRACE(type);
    const std::string codes = type == 0x2001 ? "1A0001,HSI" : "1A0001,2A01";
    view->setNMarketType(type);
    view->onSetViewRequest(true);
    view->onRequestData(true);
    const auto second = expected(codes, 2);
    // Waits on the second cell because its index differs between the two types. The first is
    // 1A0001 both times, so its name would already match before the new answer came.
    ASSERT_TRUE(pumpUntil([&] { return view->cell(8193)->nameLabel()->text() == second.first; }));
    EXPECT_EQ(view->cell(8193)->dataLabel()->text(), second.second);
    const auto first = expected(codes, 1);
    EXPECT_EQ(view->cell(8192)->nameLabel()->text(), first.first);
    EXPECT_EQ(view->cell(8192)->dataLabel()->text(), first.second);
  }
  EXPECT_EQ(view->cell(8193)->nameLabel()->text(), "恒生指数");
  writePicture("index_ticker");

  // The clock moves on: a refresh tick shows the new prices.
  simulator.market().advance(40);
  const auto later = expected("1A0001,HSI", 1);
  comm->OnRequestData(0, 0);
  ASSERT_TRUE(pumpUntil([&] { return view->cell(8192)->dataLabel()->text() == later.second; }));
  settle();
  EXPECT_TRUE(std::filesystem::exists(qzrScrollIndexView::cachePath()));
}

// The ticker and the index's own price panel sit on one screen: through the whole day each
// index's price, change and change percent in the ticker read as the panel prints them, also
// when the price ends in half a cent (3306.975 is 3306.98 in both).
TEST(IndexTickerFigures, MatchThePricePanelAllDay) {
  sim::SimMarket market;
  sim::SimRequest request;
  request.role = sim::Role::Quotes;
  request.action = 20401;
  request.fields = {{"Grid", "1A0001,2A01,HSI"}};
  // These pair by position with the codes in the request: 1A0001 with 999999, 2A01 with 399001,
  // and HSI with itself. Reordering one list means reordering the other.
  const char* const codes[] = {"999999", "399001", "HSI"};
  // The ticker writes a plus before a rise and the panel's text has none, so "+0.16" is compared
  // as "0.16". A minus sign stays, as both print it.
  const auto unsigned_ = [](const std::string& text) { return text.empty() || text[0] != '+' ? text : text.substr(1); };
  int halves = 0;
  for (int slot = 0; slot <= 240; ++slot) {
    market.setNow({20261214, slot});
    std::string grid;
    for (const auto& [key, value] : sim::simIndexTickerAnswer(request, market).fields)
      if (key == "Grid") grid = value;
    const auto lines = sys::split(grid, "\r\n");
    for (std::size_t k = 0; k < std::size(codes); ++k) {
      SCOPED_TRACE(::testing::Message() << codes[k] << " at minute " << slot);
      const sim::SimStock* stock = sim::findSimStock(codes[k]);
      ASSERT_TRUE(stock);
      const sim::SimTrendSoFar soFar = sim::simTrendSoFar(*stock, market);
      const TNewPriceData panel = sim::simQuoteRecord(*stock, soFar.date, soFar.minutes);
      // Prices are in thousandths, so a last digit of 5 is half a cent: 3306975 counts. The final
      // check on this counter keeps the test from passing without having met the rounding case.
      halves += panel.nNewPrice % 10 == 5;
      const auto columns = sys::split(lines.at(k + 1), "|");
      EXPECT_EQ(columns.at(1), qzrPriceString(panel.nNewPrice, 0, 2, 1000));
      if (panel.nChange != 0) EXPECT_EQ(unsigned_(columns.at(2)), qzrPriceString(panel.nChange, 0, 2, 1000));
      if (panel.nChangeRatio != 0) {
        // The ratio is in hundredths of a percent, so 123 is compared as "1.23%". Zero changes and
        // zero ratios are left out of the comparison.
        EXPECT_EQ(unsigned_(columns.at(3)), qzrPriceString(panel.nChangeRatio, 0, 2, 100) + "%");
      }
    }
  }
  EXPECT_GT(halves, 0) << "the day holds prices that end in half a cent";
}

// Runs each panel test twice, with Phone or Tablet as the name's ending. IndexTickerFigures is a
// plain TEST, uses no device and runs once.
INSTANTIATE_TEST_SUITE_P(Devices, DataPanelsSimTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
