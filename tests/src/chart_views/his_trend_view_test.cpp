// The past-day trend chart: its request (a day with "BeginDate" from its start, or today's
// next minutes), refresh only in today mode, the swipes that step through days while no
// cursor shows; against the quote-link double in a host page, and against qzr-sim in-process
// on the virtual clock (a past day's points are the simulator's day).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_his_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "framework/qzr_stock_info.h"
#include "page_fixture.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/home.h"
#include "platform/ui/event_injector.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_trend.h"
#include "sim/engine/simulator.h"
#include "support/comm/quote_link_double.h"
#include "support/pump.h"
#include "trend_answers.h"
#include "trend_view_host.h"

namespace {

using qzrtest::SentRequest;

// The code and the type are what the chart's request is built from: they come back as "StockCode"
// and "NewMarketNo". The name is left empty.
std::shared_ptr<qzrStockInfo> hisTrendStock(const std::string& code, int32_t type) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(std::string());
  stock->setStockType(type);
  return stock;
}

class HisTrendViewTest : public qzrtest::PageTest {
protected:
  // The recording panel is registered and the settings are reset before the host opens, and the
  // link double exists by then too, so the chart never meets the real ones while it is being
  // built.
  void SetUp() override {
    PageTest::SetUp();
    trendviewtest::registerRecordingPanel();
    qzrTechSetting::resetForTests();
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    host.open(0, true);
    chart = host.pastDayChart();
    ASSERT_TRUE(chart);
  }
  // The test's own hold on the chart goes first, then the host, and pending work is run off while
  // the link double still exists. The shared comm instances are freed last, once no view is left
  // that could use them.
  void TearDown() override {
    chart.reset();
    host.close();
    qzrtest::settle();
    link.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    PageTest::TearDown();
  }
  std::size_t sent() const { return link->count("20109"); }
  SentRequest lastRequest() const { return link->last("20109").value_or(SentRequest{}); }
  // The host's order: the stock, a clear, the day.
  void showDay(const std::string& day, const std::string& code = "600000", int32_t type = 4353) {
    // The stock comes first because the request takes its code and type from it; the clear makes a
    // following request start at position 0.
    chart->setPStockInfo(hisTrendStock(code, type));
    chart->onClearData();
    chart->onRequestHisData(day);
  }
  // Answers the newest request and then lets queued work finish, so the points can be read right
  // after the call.
  void answer(const trendtest::TrendAnswer& a) {
    link->answerNow(lastRequest(), trendtest::fields(a));
    qzrtest::settle();
  }
  void swipe(double fromX, double toX) {
    // Both ends lie at half the plot's height, so the movement is purely horizontal and takes one
    // of the two swipe directions.
    const gfx::Rect t = chart->TrendDrawRect();
    ASSERT_TRUE(ui::EventInjector::swipe(host.screen({fromX, t.midY()}), host.screen({toX, t.midY()})));
  }
  void drawOnce() {
    gfx::RecordingContext rec;
    chart->drawRect(rec, chart->bounds());
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  trendviewtest::TrendViewHost host;
  std::shared_ptr<qzrHisTrendView> chart;
};

TEST_F(HisTrendViewTest, MadeWithoutPanelWithSwipesInTodayMode) {
  EXPECT_EQ(chart->className(), "qzrHisTrendView");
  EXPECT_EQ(chart->qzrPriceStyle(), 0);
  EXPECT_TRUE(chart->bHide());
  EXPECT_FALSE(chart->bHisDate());
  ASSERT_TRUE(chart->swipeLeftTap() && chart->swipeRightTap());
  EXPECT_EQ(chart->swipeLeftTap()->direction, ui::SwipeDirectionLeft);
  EXPECT_EQ(chart->swipeRightTap()->direction, ui::SwipeDirectionRight);
  EXPECT_TRUE(chart->swipeLeftTap()->isEnabled());
  // Set up again: the recognisers are kept, not doubled.
  const auto left = chart->swipeLeftTap();
  // A repeated set-up must find the existing recognisers. A second pair would report one swipe as
  // two day changes.
  chart->initdata();
  EXPECT_EQ(chart->swipeLeftTap(), left);
  EXPECT_EQ(chart->gestureRecognizers().size(), 2u);
}

TEST_F(HisTrendViewTest, ADayIsAskedFromItsStartTodayFromTheLastPoint) {
  showDay("20261204");
  // Setting the stock and clearing send nothing; the single request comes from asking for the day.
  ASSERT_EQ(sent(), 1u);
  const SentRequest day = lastRequest();
  EXPECT_EQ(day.field("BeginDate"), "20261204");
  EXPECT_EQ(day.field("StartPos"), "0");
  EXPECT_EQ(day.field("StockCode"), "600000");
  EXPECT_EQ(day.field("NewMarketNo"), "4353");
  EXPECT_EQ(day.field("AccountIndex"), "2");
  EXPECT_FALSE(day.has("level"));
  EXPECT_FALSE(day.has("EndDate"));
  // Taken apart again, the number holds the chart's current request counter, by which the chart
  // can tell the answer to its newest request from an older one.
  const qzrNewReqno reqno = qzrNewReqno::reqnoWithString(day.reqno());
  EXPECT_EQ(reqno.getReqdefOne(), 0);
  EXPECT_EQ(reqno.getReqno(), chart->nqzrHqReq());
  EXPECT_TRUE(chart->bHisDate());

  // The answer fills the chart; it is not cached.
  trendtest::TrendAnswer a;
  a.points = trendtest::minutes(0, 50);
  answer(a);
  ASSERT_EQ(chart->ayTrendValues().size(), 50u);
  EXPECT_FALSE(std::filesystem::exists(sys::Home::libraryDocumentsDir(false) / "Trend" / "600000_4353.data"));

  // A past day is not refreshed.
  link->tick();
  link->tick();
  EXPECT_EQ(sent(), 1u);

  // Today: from the last point held, no day; refresh ticks ask again.
  chart->onRequestHisData("");
  ASSERT_EQ(sent(), 2u);
  // Fifty points are held, so the last has index 49, and that point is asked for again along with
  // what follows it. The points of the past day are kept here, as the host has not called for a
  // clear.
  EXPECT_EQ(lastRequest().field("StartPos"), "49");
  EXPECT_FALSE(lastRequest().has("BeginDate"));
  EXPECT_FALSE(chart->bHisDate());
  EXPECT_EQ(chart->ayTrendValues().size(), 50u) << "not cleared";
  link->tick();
  EXPECT_EQ(sent(), 3u);
  EXPECT_EQ(lastRequest().field("StartPos"), "49");
  // No value at all means today, just as the empty text does.
  chart->onRequestHisData(std::nullopt);
  EXPECT_EQ(sent(), 4u);
  EXPECT_FALSE(lastRequest().has("BeginDate"));

  // A level-2 capable type still asks without "level".
  showDay("20261204", "00700", 0x2101);
  EXPECT_FALSE(lastRequest().has("level"));
  // 0x2101 is 8449 in decimal: the type is sent as a decimal number.
  EXPECT_EQ(lastRequest().field("NewMarketNo"), "8449");
}

// The stock is checked before anything else changes. The chart is first put into past-day mode so
// that the refused request for today, which would have left that mode, can be seen to have no
// effect.
TEST_F(HisTrendViewTest, AStockWithoutCodeSendsNothing) {
  showDay("20261204");
  ASSERT_TRUE(chart->bHisDate());
  auto blank = qzrStockInfo::create();
  blank->setStockCode(std::string());
  chart->setPStockInfo(blank);
  chart->onRequestHisData("");
  chart->setPStockInfo(nullptr);
  chart->onRequestHisData("20261203");
  EXPECT_EQ(sent(), 1u);
  EXPECT_TRUE(chart->bHisDate()) << "the mode is unchanged";
}

TEST_F(HisTrendViewTest, ANeverCachedTypeIsClearedTwiceForADay) {
  chart->setPStockInfo(hisTrendStock("AG9999", 85));
  trendtest::TrendAnswer a;
  a.marketType = 85;
  a.points = trendtest::minutes(0, 20);
  chart->onRequestHisData("");
  answer(a);
  ASSERT_EQ(chart->ayTrendValues().size(), 20u);
  // Clears are counted from here because the steps above may already have cleared the panel; just
  // the two that belong to the day request matter.
  const int clears = host.panel()->clears;
  chart->onRequestHisData("20261204");
  EXPECT_EQ(host.panel()->clears, clears + 2);
  EXPECT_EQ(lastRequest().field("StartPos"), "0");
  EXPECT_TRUE(chart->ayTrendValues().empty());
  // In today mode the never-cached type always asks for the whole day.
  chart->onRequestHisData("");
  EXPECT_EQ(lastRequest().field("StartPos"), "0");
}

TEST_F(HisTrendViewTest, SwipesStepThroughDaysWhileNoCursorShows) {
  showDay("20261204");
  trendtest::TrendAnswer a;
  a.points = trendtest::minutes(0, 241);
  answer(a);
  drawOnce();
  const gfx::Rect t = chart->TrendDrawRect();
  // The swipe starts and ends 10 inside the plot's edges. Moving the finger to the left reports 1
  // to the owner and moving it to the right reports 0.
  swipe(t.maxX() - 10, t.minX() + 10);
  EXPECT_EQ(host.owner->dayChanges, std::vector<uint16_t>{1});
  swipe(t.minX() + 10, t.maxX() - 10);
  EXPECT_EQ(host.owner->dayChanges, (std::vector<uint16_t>{1, 0}));
  EXPECT_FALSE(chart->bTrendDrawCursor()) << "a swipe is no drag of the cursor";

  // A tap shows the cursor: the swipes stop; a swipe now drags the cursor.
  ASSERT_TRUE(ui::EventInjector::tapPoint(host.screen({t.midX(), t.midY()})));
  ASSERT_TRUE(chart->bTrendDrawCursor());
  EXPECT_FALSE(chart->swipeLeftTap()->isEnabled());
  EXPECT_FALSE(chart->swipeRightTap()->isEnabled());
  // With the recognisers disabled the same movement reaches the cursor handling: the cursor stays
  // on and the number of day changes stays at 2.
  swipe(t.maxX() - 10, t.minX() + 10);
  EXPECT_EQ(host.owner->dayChanges.size(), 2u);
  EXPECT_TRUE(chart->bTrendDrawCursor());
  // Even reached directly, a swipe does nothing while the cursor shows.
  chart->OnMoveLeftOrRight(*chart->swipeLeftTap());
  EXPECT_EQ(host.owner->dayChanges.size(), 2u);

  // The next tap hides the cursor and the swipes work again.
  ASSERT_TRUE(ui::EventInjector::tapPoint(host.screen({t.midX(), t.midY()})));
  EXPECT_FALSE(chart->bTrendDrawCursor());
  EXPECT_TRUE(chart->swipeLeftTap()->isEnabled());
  swipe(t.maxX() - 10, t.minX() + 10);
  EXPECT_EQ(host.owner->dayChanges, (std::vector<uint16_t>{1, 0, 1}));
}

// ---- against qzr-sim ---------------------------------------------------------------------------

class HisTrendSimTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    QzrLinkTokenTable::shared().reset();
    // Port 0 lets the system pick a free port, which is read back below through simulator.port.
    // Fixed ports could clash between test runs.
    ASSERT_TRUE(simulator.start({{sim::Role::Quotes, 0}}));
    // The clock is a date and the minutes since midnight: 10 × 60 is 10:00 in the morning.
    simulator.market().setWallTime({20261211, 10 * 60});
    auto list = QZRServerListDeal::getShareClass();
    // Address and port must be set before the socket is initialised, since that is when the
    // connection starts. The test then waits for the session to be open, so the first request is
    // not sent into an unfinished handshake.
    list->SetAllAddress("127.0.0.1");
    list->SetHQPort(simulator.port(sim::Role::Quotes));
    comm = qzrMoblieStockComm::getSharehqInstance();
    comm->onInitGCDDataSocket();
    ASSERT_TRUE(qzrtest::pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    chart = qzrHisTrendView::create(gfx::Rect(0, 0, 320, 300));
    chart->setQzrdelegate(owner);
  }
  void TearDown() override {
    // The chart is missing when an assertion in the set-up failed early. Otherwise it stops asking
    // for data before it is released, and the simulator stops after the client side has been freed
    // and settled.
    if (chart) chart->onSetViewRequest(false);
    chart.reset();
    comm.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }
  // Runs an action and waits until the owner hears of an update. The count is read before the
  // action, so an answer that arrives during it is not missed.
  template <class F>
  void step(F&& action) {
    const int before = owner->updates;
    action();
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return owner->updates > before; }));
    qzrtest::settle();
  }
  std::size_t trendRequests() const {
    std::size_t n = 0;
    for (const auto& record : simulator.requests()) n += record.request.action == 20109 ? 1 : 0;
    return n;
  }
  void expectDay(const std::vector<sim::SimMinute>& minutes) {
    // The sizes must match before the loop, which indexes the chart's points by the simulator's
    // minutes.
    ASSERT_EQ(chart->ayTrendValues().size(), minutes.size());
    for (std::size_t k = 0; k < minutes.size(); ++k) {
      const qzrTrendValue& p = chart->ayTrendValues()[k];
      EXPECT_EQ(p.ulClosePrice, static_cast<uint64_t>(minutes[k].price)) << k;
      EXPECT_EQ(p.ulAvgPrice, static_cast<uint64_t>(minutes[k].average)) << k;
      EXPECT_EQ(p.nTotal_h, minutes[k].volume) << k;
    }
  }

  struct Owner : qzrHqBaseViewDelegate {
    void UpdateData(qzrHqBaseView&) override { ++updates; }
    int updates = 0;
  };

  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
  std::shared_ptr<qzrHisTrendView> chart;
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(HisTrendSimTest, APastDaysPointsAreTheSimulatorsDay) {
  const sim::SimStock& stock = *sim::findSimStock("600000");
  chart->setPStockInfo(hisTrendStock("600000", sim::kShanghaiAShare));
  for (const char* day : {"20261209", "20261210"}) {
    SCOPED_TRACE(day);
    // Without the clear the second day would be laid over the points of the first.
    chart->onClearData();
    step([&] { chart->onRequestHisData(std::string(day)); });
    expectDay(sim::simTrendDay(stock, static_cast<uint32_t>(std::stoul(day))));
    EXPECT_EQ(chart->trendEndDate(), day);
    EXPECT_EQ(chart->nMaxCount(), 241);
  }
  // Refresh ticks leave the day alone.
  const std::size_t asked = trendRequests();
  comm->OnRequestData(0, 0);
  qzrtest::settle();
  // The tick is given directly to the comm object and its work is run off first, so an unwanted
  // request would have been recorded by now.
  EXPECT_EQ(trendRequests(), asked);

  // A weekend has no points.
  chart->onClearData();
  // The step still completes, because the owner is told of an answer even when it holds no points.
  step([&] { chart->onRequestHisData(std::string("20261206")); });
  EXPECT_TRUE(chart->ayTrendValues().empty());

  // Back to today: the day so far, extended by refresh ticks.
  chart->onClearData();
  step([&] { chart->onRequestHisData(std::string()); });
  auto today = sim::simTrendDay(stock, 20261211);
  // The day's minutes start at 9:30 and both ends count, so at 10:00 there are 31 points, indices
  // 0 to 30.
  today.resize(31);
  // The half is rounded up: a full volume of 101 would show as 51.
  today.back().volume = (today.back().volume + 1) / 2;  // the running minute, half traded
  expectDay(today);
  simulator.market().advanceWall(5);
  step([&] { comm->OnRequestData(0, 0); });
  // Five more minutes on the clock: the refresh brings the running minute again, which replaces
  // the last point, and adds 5 new ones, 31 + 5 = 36. A count of 37 would mean the repeated minute
  // had been appended.
  EXPECT_EQ(chart->ayTrendValues().size(), 36u);
}

}  // namespace
