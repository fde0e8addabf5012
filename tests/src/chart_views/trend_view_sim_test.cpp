// The intraday trend chart against qzr-sim in-process on the virtual clock: a real quote
// link, the chart's own requests and the simulator's answers while the market's wall clock
// moves on. At every step the points held equal the simulator's minutes of the day so far.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/crypto.h"
#include "platform/ui/device.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_trend.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using sim::Role;

class TrendViewSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    ASSERT_TRUE(startSimulatorWithQuoteLink({{Role::Quotes, 0}}));
    chart = qzrTrendView::create(gfx::Rect(0, 0, 320, 300));
    chart->setQzrdelegate(owner);
  }
  void TearDown() override {
    if (chart) chart->onSetViewRequest(false);
    chart.reset();
    stopSimulator();
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }

  // The simulator's minutes of the day so far, as a whole-day answer at its clock gives them.
  std::vector<qzrTrendValue> simPoints(const std::string& code) {
    sim::SimMarket market;
    market.setWallTime(simulator.market().wallNow());
    sim::SimRequest request;
    request.role = Role::Quotes;
    request.action = 20109;
    request.fields = {{"StockCode", code}, {"StartPos", "0"}};
    const sim::SimAnswer answer = sim::simTrendAnswer(request, market);
    std::string grid, head;
    for (const auto& [key, value] : answer.fields) {
      if (key == "Grid") grid = sys::base64Decode(value).value_or("");
      if (key == "BinData") head = value;
    }
    TNewTrendHead parsed{};
    qzrParseTrendHead(parsed, head);
    std::vector<qzrTrendValue> points;
    QzrTrendExtremes extremes;
    qzrMergeTrendPoints(points, extremes, 0, parsed.nLowPrice, {grid, std::nullopt, std::nullopt});
    return points;
  }
  void expectHeldIsSim(const std::string& code) {
    const auto expected = simPoints(code);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(chart->ayTrendValues().size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(chart->ayTrendValues()[k].ulClosePrice, expected[k].ulClosePrice) << k;
      EXPECT_EQ(chart->ayTrendValues()[k].ulAvgPrice, expected[k].ulAvgPrice) << k;
      EXPECT_EQ(chart->ayTrendValues()[k].nTotal_h, expected[k].nTotal_h) << k;
    }
  }
  // Sends and waits until the live answer is applied and nothing else is on its way.
  template <class F>
  void step(F&& action) {
    const int before = owner->updates;
    action();
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return owner->updates > before; }));
    qzrtest::settle();
  }
  // The newest trend request the simulator received.
  sim::SimRequest lastTrendRequest() const { return lastSimRequest(20109); }
  // The clock moves on; a refresh tick asks from the last point held on.
  void tick(int minutes) {
    const std::size_t held = chart->ayTrendValues().size();
    simulator.market().advanceWall(minutes);
    step([&] { comm->OnRequestData(0, 0); });
    EXPECT_EQ(lastTrendRequest().field("StartPos"), std::to_string(held - 1));
  }

  struct TrendSimOwner : qzrHqBaseViewDelegate {
    void UpdateData(qzrHqBaseView&) override { ++updates; }
    int updates = 0;
  };

  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
  std::shared_ptr<qzrTrendView> chart;
  std::shared_ptr<TrendSimOwner> owner = std::make_shared<TrendSimOwner>();
};

std::shared_ptr<qzrStockInfo> trendSimStock(const std::string& code, int32_t type) {
  auto s = qzrStockInfo::create();
  s->setStockCode(code);
  s->setStockName(std::string());
  s->setStockType(type);
  return s;
}

TEST_F(TrendViewSimTest, AStockGrowsAcrossTheLunchBreak) {
  simulator.market().setWallTime({20261211, 10 * 60});
  step([&] { chart->setStockInfo(trendSimStock("600000", sim::kShanghaiAShare), 1); });
  expectHeldIsSim("600000");
  EXPECT_EQ(chart->ayTrendValues().size(), 31u);
  EXPECT_EQ(chart->nMaxCount(), 241);
  EXPECT_EQ(chart->trendEndDate(), "20261211");
  EXPECT_EQ(chart->pStockInfo()->stockName(), "浦发银行");

  for (int minutes : {80, 70, 30, 5, 115}) {  // 11:20, 12:30 (lunch), 13:00, 13:05, 15:00
    SCOPED_TRACE(minutes);
    tick(minutes);
    expectHeldIsSim("600000");
  }
  EXPECT_EQ(chart->ayTrendValues().size(), 241u);
}

TEST_F(TrendViewSimTest, TheFuturesNightSessionRunsPastMidnight) {
  simulator.market().setWallTime({20261210, 22 * 60});  // Thursday night: Friday's day
  step([&] { chart->setStockInfo(trendSimStock("AU2612", sim::kFuturesContract), 1); });
  expectHeldIsSim("AU2612");
  EXPECT_EQ(chart->nMaxCount(), 556);
  EXPECT_EQ(chart->trendTimes(), "21:00|02:30|09:00|10:15|10:30|11:30|13:30|15:00|");
  EXPECT_EQ(chart->trendEndDate(), "20261211");
  EXPECT_LT(chart->nMinChiCangL(), 0x7FFFFFFF);

  for (int minutes : {110, 40, 70, 240, 400}) {  // 23:50, 00:30, 01:40, 05:40, 12:20
    SCOPED_TRACE(minutes);
    tick(minutes);
    expectHeldIsSim("AU2612");
    EXPECT_EQ(chart->trendEndDate(), "20261211");
  }
  // Friday night opens Monday's day: the chart starts over.
  simulator.market().setWallTime({20261211, 21 * 60 + 5});
  step([&] { comm->OnRequestData(0, 0); });
  expectHeldIsSim("AU2612");
  EXPECT_EQ(chart->ayTrendValues().size(), 6u);
  EXPECT_EQ(chart->trendEndDate(), "20261214");
}

}  // namespace
