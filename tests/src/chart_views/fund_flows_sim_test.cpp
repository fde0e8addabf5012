// The fund-flow chart against qzr-sim in-process on the real quote link, on the virtual
// clock: the day so far loads, each minute the market clock moves on adds one point on the
// next refresh, the values are the simulator's, and pictures of the chart with its cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "chart_views/qzr_fund_flows_view.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "sim/engine/sim_fund_flow.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "fund_flows_host.h"

namespace {

using qzrtest::pumpUntil;

class FundFlowsSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    simulator.market().setNow({20261214, 60});  // 10:30
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    host.close();
    stopSimulator();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  // The chart holds exactly the simulator's rows up to the minute slot.
  void expectSimulatorRows(const std::string& code, int slot) {
    const auto rows = sim::simFundFlowRows(code, slot);
    const auto& points = host.chart->ayFundFlowsValues();
    ASSERT_EQ(points.size(), rows.size());
    const std::array<const qzrFundFlowsValue::Text* (*)(const qzrFundFlowsValue&), 5> fields = {
        [](const qzrFundFlowsValue& v) { return &v.pJing(); }, [](const qzrFundFlowsValue& v) { return &v.pZhuLi(); },
        [](const qzrFundFlowsValue& v) { return &v.pDaHu(); }, [](const qzrFundFlowsValue& v) { return &v.pZhongHu(); },
        [](const qzrFundFlowsValue& v) { return &v.pSanHu(); }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(points[i]->pTime(), rows[i].time);
      for (std::size_t k = 0; k < 5; ++k) {
        const auto& text = *fields[k](*points[i]);
        EXPECT_EQ(text.value_or(""), rows[i].texts[k]) << rows[i].time << " column " << k;
      }
      // The net value read from its text is the simulator's value to the text's precision.
      const double precision = std::abs(rows[i].values[0]) >= 10000 ? 50 : 0.005;
      EXPECT_NEAR(host.chart->fFundFlowsJinE()[i], rows[i].values[0], precision + 1e-3) << rows[i].time;
    }
  }

  // One refresh tick of the link, and its answer.
  void refresh() {
    const auto before = simulator.requests().size();
    comm->OnRequestData(0, 0);
    const int owner = host.owner->needsDisplay;
    ASSERT_TRUE(pumpUntil([&] { return host.owner->needsDisplay > owner; }));
    EXPECT_GT(simulator.requests().size(), before);
  }

  fundflowtest::FundFlowsHost host;
};

TEST_F(FundFlowsSimTest, TheDaySoFarThenOnePointPerMinute) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  gfx::ScopedFontMetrics fixed(std::make_shared<gfx::FixedMetrics>());
  host.open("600000");
  ASSERT_TRUE(pumpUntil([&] { return host.owner->needsDisplay > 0; }));
  expectSimulatorRows("600000", 60);
  EXPECT_EQ(host.chart->ayFundFlowsValues().size(), 61u) << "09:30 to 10:30";

  refresh();
  EXPECT_EQ(host.chart->ayFundFlowsValues().size(), 61u) << "the clock stood still: nothing new";
  for (int minute = 1; minute <= 10; ++minute) {
    simulator.market().advance(1);
    refresh();
    ASSERT_EQ(host.chart->ayFundFlowsValues().size(), 61u + minute);
  }
  expectSimulatorRows("600000", 70);

  // Another stock starts over with its own day.
  host.chart->setStockCode("000001", 1);
  const int owner = host.owner->needsDisplay;
  ASSERT_TRUE(pumpUntil([&] { return host.owner->needsDisplay > owner; }));
  expectSimulatorRows("000001", 70);
}

TEST_F(FundFlowsSimTest, ChartPictures) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    simulator.market().setNow({20261214, 200});
    host.open("600000");
    ASSERT_TRUE(pumpUntil([&] { return host.owner->needsDisplay > 0; }));
    ASSERT_EQ(host.chart->ayFundFlowsValues().size(), 201u);
    host.chart->setBCursorLine(true);
    host.chart->setPCurPoint({host.chart->fLeftWidth() + host.chart->bounds().size.width * 0.4, 40});
    auto shot = ui::Renderer::renderWindow(*host.window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      const std::string device = idiom == ui::Idiom::Phone ? "phone" : "tablet";
      shot->writePng(std::filesystem::path(dir) / ("fund_flows_" + device + ".png"));
    }
    host.close();
    host.owner = std::make_shared<fundflowtest::FundFlowsOwner>();
  }
}

}  // namespace
