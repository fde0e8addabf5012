// The price panel against qzr-sim in-process on the real quote link, on the virtual clock,
// phone and tablet: a panel requesting by itself shows one security of each family, refresh
// ticks request it again as the market moves, and the trend chart of a page feeds its
// embedded panel from its own answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_quotes_registration.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using qzrtest::settle;

// Each test runs once per idiom, given as the test parameter. The fixture brings up the simulator
// and an open quote link before the body starts, so a test can make a panel and wait for real
// answers straight away.
class PriceSimTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<ui::Idiom> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // The idiom has to follow the platform reset and precede the first look at the screen, because
    // the window's size below and the panels' layout depend on it.
    ui::Device::current().setIdiom(GetParam());
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrTechSetting::resetForTests();
    qzrRegisterQuotesClasses();
    QzrLinkTokenTable::shared().reset();
    simulator.market().setNow({20261214, 75});  // 10:45
    // The roles are started before the port is read, since SetHQPort needs the port the quotes
    // role listens on. A failure here is fatal and the test body is skipped.
    ASSERT_TRUE(simulator.startAllRoles());
    auto servers = QZRServerListDeal::getShareClass();
    servers->SetAllAddress("127.0.0.1");
    servers->SetHQPort(simulator.port(sim::Role::Quotes));
    comm = qzrMoblieStockComm::getSharehqInstance();
    comm->onInitGCDDataSocket();
    // The link opens asynchronously and may not exist yet, hence the null check inside the polled
    // condition. A panel made before this point would have no open link to ask on.
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = std::make_shared<ui::Window>(screen);
    window->makeKeyAndVisible();
  }
  // Views go first, then the link, and the simulator stops after settle() has let the outstanding
  // work run. The shared tables and settings are reset last, so that the next idiom starts from
  // the same state.
  void TearDown() override {
    for (auto& p : panels) p->removeFromSuperview();
    panels.clear();
    if (chart) chart->removeFromSuperview();
    chart.reset();
    window.reset();
    comm.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    qzrTechSetting::resetForTests();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // The stock gets a code and no type, so the type a test later reads must have come with an
  // answer. The panel is kept in panels for TearDown to detach.
  std::shared_ptr<qzrPriceView> open(const std::string& code, gfx::Rect frame) {
    auto panel = qzrPriceView::create(frame);
    window->addSubview(panel);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    panel->setStockInfo(stock, 1);
    panels.push_back(panel);
    return panel;
  }
  // Draws into a recorder instead of onto the window and returns the strings. The draw also
  // updates the panel's switch buttons, so tests look at those after calling this.
  static std::vector<std::string> texts(qzrPriceView& panel) {
    gfx::RecordingContext context;
    panel.drawRect(context, panel.bounds());
    return context.texts();
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
  std::shared_ptr<ui::Window> window;
  std::vector<std::shared_ptr<qzrPriceView>> panels;
  std::shared_ptr<qzrTrendView> chart;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_P(PriceSimTest, APanelShowsOneSecurityOfEachFamily) {
  struct Case {
    const char* code;
    int type;
    const char* marker;  // a label of the family's layout
  };
  // Code, the type the answer must bring, and a label to look for once the price information is
  // shown.
  const std::vector<Case> cases = {{"600000", 0x1101, "均价"}, {"999999", 0x1100, "上涨家数"},
                                   {"00700", 0x2001, "IEP"},   {"IF2612", 72, "持仓"},
                                   {"USDCNY", 80, "振幅"},     {"NDX", 0x5100, "成交"}};
  const bool pad = ui::isPad();
  const double width = pad ? 250 : 150;
  const double height = pad ? 600 : 440;
  double x = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Panels stand side by side with a gap of 2. When the next would cross the right edge the row
    // is cleared and starts again at 2: with a width of 150 they stand at 2, 154 and 306, and on a
    // window 320 wide the third would end at 456, so it opens a new row.
    if (x + width > window->bounds().size.width) {
      for (auto& p : panels) p->removeFromSuperview();
      panels.clear();
      x = 2;
    }
    auto panel = open(c.code, gfx::Rect(x, 22, width, height));
    x += width + 2;
    // The record is zero until an answer fills it, so a previous close other than 0 shows that the
    // first answer has arrived. No tick is sent before this wait.
    ASSERT_TRUE(pumpUntil([&] { return panel->priceData().nPreClosePrice != 0; }));
    EXPECT_EQ(panel->pStockInfo()->stockType(), c.type);
    const sim::SimStock& stock = *sim::findSimStock(c.code);
    EXPECT_EQ(panel->priceData().nPreClosePrice, stock.preClose);
    // Stocks and Hong Kong show the ladder first in style 1 (the draw shows the switch);
    // flip to the price information.
    std::vector<std::string> shown = texts(*panel);
    // On the tablet the marker has to be in the first draw, without a flip.
    if (!pad) {
      EXPECT_EQ(panel->btnPrice()->isHidden(), c.type != 0x1101 && c.type != 0x2001);
      if (!panel->btnPrice()->isHidden()) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), std::string("卖1")), shown.end());
        panel->onClickPrice(panel->btnPrice().get());
        shown = texts(*panel);
      }
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::string(c.marker)), shown.end());
    if (c.type == 0x2001) {
      // The type came with the first answer; the next request asks for level 2.
      EXPECT_EQ(+panel->priceDataEx().levels[0].nPrice, 0);
      // Acts as a refresh tick: by now the panel knows the Hong Kong type, so this request brings
      // the ladder levels that were still 0 above.
      comm->OnRequestData(0, 0);
      EXPECT_TRUE(pumpUntil([&] { return panel->priceDataEx().levels[0].nPrice != 0; }));
    }
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    // Pictures are written when the variable names a directory; otherwise rendering without a null
    // result is the whole check.
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      const std::string device = pad ? "tablet" : "phone";
      shot->writePng(std::filesystem::path(dir) / ("price_panel_sim_" + device + "_" + c.code + ".png"));
    }
  }
}

TEST_P(PriceSimTest, RefreshTicksRequestAgainAsTheMarketMoves) {
  auto panel = open("600000", gfx::Rect(0, 22, 160, 400));
  ASSERT_TRUE(pumpUntil([&] { return panel->priceData().nPreClosePrice != 0; }));
  // Both values belong to minute 75 of the market clock. The clock then moves on to 90, and the
  // wait is on the volume, because the previous close is already set and would end it at once.
  const uint32_t before = panel->priceData().ulTotalVolume;
  const uint16_t request = panel->nqzrHqReq();
  simulator.market().setNow({20261214, 90});
  comm->OnRequestData(0, 0);
  ASSERT_TRUE(pumpUntil([&] { return panel->priceData().ulTotalVolume != before; }));
  EXPECT_GT(panel->priceData().ulTotalVolume, before);
  EXPECT_EQ(panel->nqzrHqReq(), request + 1);

  // Requests stop with onSetViewRequest NO.
  panel->onSetViewRequest(false);
  comm->OnRequestData(0, 0);
  // Gives a request that should not exist the time to show up before the counter is compared.
  settle();
  EXPECT_EQ(panel->nqzrHqReq(), request + 1);
}

TEST_P(PriceSimTest, TheTrendChartFeedsItsEmbeddedPanel) {
  if (ui::isPad()) GTEST_SKIP() << "the phone page's chart embeds the panel";
  chart = qzrTrendView::create(gfx::Rect(0, 22, 320, 300));
  window->addSubview(chart);
  // The chart makes and owns this panel, so the raw pointer is good as long as the chart member
  // lives.
  auto* panel = dynamic_cast<qzrPriceView*>(chart->priceView().get());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->qzrPriceStyle(), 1);
  auto stock = qzrStockInfo::create();
  stock->setStockCode("600000");
  chart->setStockInfo(stock, 1);
  ASSERT_TRUE(pumpUntil([&] { return panel->priceData().nPreClosePrice != 0; }));
  EXPECT_EQ(+panel->priceData().nNewPrice, +chart->GetNewPriceData()->nNewPrice);
  // Compares pointers: chart and panel must share one stock object, not hold equal ones.
  EXPECT_EQ(panel->pStockInfo(), chart->pStockInfo());
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    shot->writePng(std::filesystem::path(dir) / "price_panel_in_trend_phone.png");
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PriceSimTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
