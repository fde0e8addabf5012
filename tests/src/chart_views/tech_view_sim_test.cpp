// The K-line chart against qzr-sim in-process on the virtual clock: a real quote link, the
// chart's own requests and the simulator's answers. Every step's bars are compared with what
// the simulator's market data gives for the same request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_pane.h"
#include "charts/qzr_tech_setting.h"
#include "charts/qzr_tech_value.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/comm/kline_periods.h"
#include "support/pump.h"

namespace {

using sim::Role;

class TechViewSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    ASSERT_TRUE(startSimulatorWithQuoteLink({{Role::Quotes, 0}}));
    chart = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
  }
  void TearDown() override {
    if (chart) chart->onSetViewRequest(false);
    chart.reset();
    stopSimulator();
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }

  // The newest K-line request the simulator received.
  sim::SimRequest lastKLineRequest() const { return lastSimRequest(64); }
  // The bars the simulator's market data give for a request, oldest first.
  std::vector<qzrTechValue> simBars(const sim::SimRequest& request) {
    auto market = std::make_shared<sim::SimMarket>();
    market->setNow(simulator.market().now());
    for (const auto& row : sim::marketHandlers(market)) {
      if (row.action != 64) continue;
      const sim::SimAnswer answer = row.handler(request);
      std::string grid, volume;
      for (const auto& [key, value] : answer.fields) {
        if (key == "Grid") grid = sys::base64Decode(value).value_or("");
        if (key == "Volume") volume = value;
      }
      std::vector<qzrTechValue> out;
      for (std::size_t at = 0; at + qzrTechValue::kRowSize <= grid.size(); at += qzrTechValue::kRowSize) {
        qzrTechValue v;
        v.nVolume = sys::intValue(volume);
        v.setdata(reinterpret_cast<const uint8_t*>(grid.data() + at));
        out.push_back(v);
      }
      return out;
    }
    return {};
  }
  static void expectSameBar(const qzrTechValue& a, const qzrTechValue& b) {
    EXPECT_EQ(a.ulTime, b.ulTime);
    EXPECT_EQ(a.nOpenPrice, b.nOpenPrice);
    EXPECT_EQ(a.nHighPrice, b.nHighPrice);
    EXPECT_EQ(a.nLowPrice, b.nLowPrice);
    EXPECT_EQ(a.nClosePrice, b.nClosePrice);
    EXPECT_EQ(a.ulTotal_h, b.ulTotal_h);
  }
  // The chart holds exactly the simulator's bars for its newest request.
  void expectChartHoldsSimBars() {
    const auto expected = simBars(lastKLineRequest());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(chart->ayTechValue().size(), expected.size());
    expectSameBar(chart->ayTechValue().front(), expected.front());
    expectSameBar(chart->ayTechValue().back(), expected.back());
  }
  // Sends, waits for the answer (the owner hears of it), then lets everything else on its
  // way arrive (a day-cycle cache read).
  template <class F>
  void step(F&& action) {
    const int before = owner->updates;
    action();
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return owner->updates > before; }));
    qzrtest::settle();
  }

  struct Owner : qzrHqBaseViewDelegate {
    void UpdateData(qzrHqBaseView&) override { ++updates; }
    int updates = 0;
  };

  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
  std::shared_ptr<qzrTechView> chart;
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

std::shared_ptr<qzrStockInfo> stock(const std::string& code, int32_t type) {
  auto s = qzrStockInfo::create();
  s->setStockCode(code);
  s->setStockName(std::string());
  s->setStockType(type);
  return s;
}

TEST_F(TechViewSimTest, DayCyclePagingCyclesExRightsAndARunningBar) {
  // The market stands in the morning of Monday 2026-12-14.
  simulator.market().setNow({20261214, 60});
  chart->setQzrdelegate(owner);

  step([&] { chart->setStockInfo(stock("600519", sim::kShanghaiAShare), 1); });
  const auto first = lastKLineRequest();
  EXPECT_EQ(first.field("StockIndex"), "0");
  EXPECT_EQ(first.field("StartPos"), "0");
  expectChartHoldsSimBars();
  EXPECT_EQ(chart->ayTechValue().back().ulTime, 20261214u);
  EXPECT_EQ(chart->pStockInfo()->stockName(), "贵州茅台");
  EXPECT_EQ(chart->TechObjPKLine()->lDiv(), 1000);
  const std::size_t firstPage = chart->ayTechValue().size();

  // The running bar grows with the clock: a refresh tick repeats it with more volume.
  const qzrTechValue running = chart->ayTechValue().back();
  simulator.market().advance(30);
  step([&] { comm->OnRequestData(0, 0); });
  ASSERT_EQ(chart->ayTechValue().size(), firstPage);
  EXPECT_EQ(chart->ayTechValue().back().ulTime, running.ulTime);
  EXPECT_GT(chart->ayTechValue().back().ulTotal_h, running.ulTotal_h);
  expectChartHoldsSimBars();

  // Paging to older bars: the older page is merged in front.
  step([&] { chart->OnMovess(static_cast<int64_t>(firstPage)); });
  const auto paged = lastKLineRequest();
  EXPECT_EQ(paged.field("StartPos"), std::to_string(firstPage));
  const auto older = simBars(paged);
  ASSERT_FALSE(older.empty());
  ASSERT_EQ(chart->ayTechValue().size(), firstPage + older.size());
  expectSameBar(chart->ayTechValue().front(), older.front());
  EXPECT_EQ(chart->ayTechValue().back().ulTime, 20261214u);

  // 60 minutes.
  step([&] { chart->qzrChangeCycle(kQzrCycle60Min); });
  EXPECT_EQ(lastKLineRequest().field("StockIndex"), "4");
  expectChartHoldsSimBars();

  // Custom 5 days, then custom 300 minutes (longer than a trading day).
  step([&] { chart->qzrChangeCustomCycle(kQzrCycleCustomDays, 5); });
  EXPECT_EQ(lastKLineRequest().field("Volume"), "5");
  expectChartHoldsSimBars();
  step([&] { chart->qzrChangeCustomCycle(kQzrCycleCustomMinutes, 300); });
  EXPECT_EQ(lastKLineRequest().field("Volume"), "300");
  expectChartHoldsSimBars();

  // Back to the day cycle (its cache and the live answer), then ex-rights prices: the
  // newest bars are the same in both modes.
  step([&] { chart->qzrChangeCycle(kQzrCycleDay); });
  const std::vector<qzrTechValue> plain = chart->ayTechValue();
  step([&] { chart->qzrChangeCycle(kQzrCycleChuQuan); });
  EXPECT_EQ(lastKLineRequest().field("BankDirection"), "1");
  expectChartHoldsSimBars();
  ASSERT_EQ(chart->ayTechValue().size(), plain.size());
  EXPECT_EQ(chart->ayTechValue().back().nClosePrice, plain.back().nClosePrice);
}

// The 5-minute chart of every family opens with its newest bar at the right edge after the
// day chart, whose narrower volume labels (in the real fonts) fitted more bars; the day
// chart itself too.
TEST_F(TechViewSimTest, EveryFamilysFiveMinuteChartOpensAtItsNewestBar) {
  gfx::ScopedFontMetrics real(std::make_shared<gfx::PangoMetrics>());
  chart->setQzrdelegate(owner);
  const std::pair<const char*, int32_t> securities[] = {
      {"131810", sim::kShenzhenRepo}, {"08001", 0x2301}, {"AU2612", 0x5101},
      {"CL2612", 95},                 {"HSI2612", 0x5F41}, {"600000", sim::kShanghaiAShare}};
  for (const auto& security : securities) {
    SCOPED_TRACE(security.first);
    chart->setKLineCycleStyle(kQzrCycleDay);
    step([&] { chart->setStockInfo(stock(security.first, security.second), 1); });
    gfx::RecordingContext day;
    chart->drawRect(day, chart->bounds());
    EXPECT_EQ(chart->TechEndIndex(), static_cast<int64_t>(chart->ayTechValue().size()));
    const double dayAxis = chart->YAxisWidth();
    step([&] { chart->qzrChangeCycle(kQzrCycle5Min); });
    expectChartHoldsSimBars();
    gfx::RecordingContext fiveMinutes;
    chart->drawRect(fiveMinutes, chart->bounds());
    EXPECT_EQ(chart->TechEndIndex(), static_cast<int64_t>(chart->ayTechValue().size()))
        << "axis " << dayAxis << " then " << chart->YAxisWidth();
    EXPECT_GT(chart->TechStartIndex(), 0);
  }
}

TEST_F(TechViewSimTest, ShuffledBarsAreHeldInOrder) {
  simulator.market().setShuffledBars(true);
  chart->setQzrdelegate(owner);
  step([&] { chart->setStockInfo(stock("000001", sim::kShenzhenAShare), 1); });
  expectChartHoldsSimBars();  // the comparison's market answers in order
  const auto& held = chart->ayTechValue();
  EXPECT_TRUE(std::is_sorted(held.begin(), held.end(), [](const qzrTechValue& a, const qzrTechValue& b) {
    return a.uYear != b.uYear ? a.uYear < b.uYear : a.ulTime < b.ulTime;
  }));
}

TEST_F(TechViewSimTest, MinuteBarsAcrossAYearEndKeepTheirOrder) {
  // The first trading morning of 2027: the 60-minute bars reach back into December 2026,
  // whose times (MMDDhhmm) are larger than January's; the year bytes order them.
  simulator.market().setNow({20270104, 60});
  chart->setQzrdelegate(owner);
  chart->setStockInfo(stock("600000", sim::kShanghaiAShare), 0);
  chart->setKLineCycleStyle(kQzrCycleDay);
  step([&] { chart->qzrChangeCycle(kQzrCycle60Min); });
  expectChartHoldsSimBars();
  const auto& held = chart->ayTechValue();
  ASSERT_GT(held.size(), 10u);
  EXPECT_EQ(held.back().ulTime / 10000, 104u);  // January 4th
  EXPECT_GT(held.front().ulTime, held.back().ulTime);  // a 2026 bar: a later month
  EXPECT_EQ(held.front().uYear, 2026 - 1900);
  EXPECT_EQ(held.back().uYear, 2027 - 1900);
}

TEST_F(TechViewSimTest, AMoneyFundLoadsItsIncomeLine) {
  chart->setQzrdelegate(owner);
  step([&] { chart->setStockInfo(stock("519888", 116), 1); });
  EXPECT_EQ(chart->KLineMapNum(), 1);
  EXPECT_EQ(chart->TechObjPKLine()->kLineOutFund(), 2);
  expectChartHoldsSimBars();
  EXPECT_EQ(chart->ayTechValue().back().nVolume, 1);
  EXPECT_EQ(chart->TechObjPKLine()->lDiv(), 10000);
  EXPECT_EQ(chart->GetNewKLineHead()->nIncomePer10K, chart->ayTechValue().back().nClosePrice);
}

// Every pane reads in the security's units (prices in yuan with the head's decimals,
// percentages as percent, volumes in shares) whichever indicator it shows: the values of
// each indicator's parameter row, as drawn, for 600519 near 36 yuan.
TEST_F(TechViewSimTest, EveryIndicatorPaneReadsInTheSecuritysUnits) {
  chart->setQzrdelegate(owner);
  step([&] { chart->setStockInfo(stock("600519", sim::kShanghaiAShare), 1); });
  const double close = chart->ayTechValue().back().nClosePrice / 1000.0;
  // The values of a pane's parameter row as drawn: the text after each "NAME=".
  auto rowValues = [](qzrTechObj& pane) {
    gfx::RecordingContext rec;
    pane.onDrawParams(rec);
    const auto texts = rec.texts();
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
      if (texts[i].ends_with("=")) values.push_back(texts[i + 1]);
    }
    return values;
  };
  auto number = [](const std::string& text) { return sys::doubleValue(text); };
  auto decimals = [](const std::string& text) {
    const auto dot = text.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  };
  const std::vector<std::string> prices = rowValues(*chart->TechObjPKLine());
  ASSERT_GE(prices.size(), 3u);
  struct Reading {
    std::vector<int32_t> ids;
    std::function<void(const std::vector<std::string>&)> check;
  };
  const Reading readings[] = {
      // Price lines: yuan with the head's 2 decimals, near the price; BOLL's middle line is
      // the 20-bar average the price pane shows as MA20.
      {{kTechMACD, kTechDMA},
       [&](const auto& v) {
         for (const auto& text : v) {
           EXPECT_EQ(decimals(text), 2) << text;
           EXPECT_LT(std::abs(number(text)), close / 4) << text;
         }
       }},
      {{kTechBOLL},
       [&](const auto& v) {
         EXPECT_EQ(v.at(0), prices.at(2));
         EXPECT_GT(number(v.at(1)), number(v.at(0)));
         EXPECT_LT(number(v.at(2)), number(v.at(0)));
       }},
      // Percentages between 0 and 100.
      {{kTechRSI, kTechWR, kTechKDJ},
       [&](const auto& v) {
         for (std::size_t k = 0; k < v.size(); ++k) {
           EXPECT_EQ(decimals(v[k]), 2) << v[k];
           if (k < 2) EXPECT_LE(std::abs(number(v[k])), 100) << v[k];  // KDJ's J may run past
         }
       }},
      // TRIX: a rate of change per bar, percent; BIAS: percent off the average.
      {{kTechTRIX}, [&](const auto& v) { for (const auto& text : v) EXPECT_LT(std::abs(number(text)), 5) << text; }},
      {{kTechBIAS}, [&](const auto& v) { for (const auto& text : v) EXPECT_LT(std::abs(number(text)), 30) << text; }},
      // WVAD: shares, written as the volume pane writes them.
      {{kTechWVAD},
       [&](const auto& v) { EXPECT_TRUE(v.at(0).ends_with("万") || v.at(0).ends_with("亿")) << v.at(0); }},
  };
  for (const Reading& reading : readings) {
    for (int32_t id : reading.ids) {
      SCOPED_TRACE(qzrTechIndexName(id));
      chart->qzrChangeZhiBiao(id);
      gfx::RecordingContext rec;
      chart->drawRect(rec, chart->bounds());
      const auto values = rowValues(*chart->TechObjMACD());
      ASSERT_FALSE(values.empty());
      reading.check(values);
    }
  }
}

// The day bars the simulator gives at its clock, the newest `count`, oldest first, asked for
// page by page (an answer holds at most 600).
std::vector<qzrTechValue> simDays(sim::Simulator& simulator, int count, const char* mode = "0") {
  auto market = std::make_shared<sim::SimMarket>();
  market->setNow(simulator.market().now());
  sim::SimHandler handler;
  for (const auto& row : sim::marketHandlers(market)) {
    if (row.action == 64) handler = row.handler;
  }
  std::vector<qzrTechValue> days;
  for (int start = 0; start < count;) {
    sim::SimRequest request;
    request.action = 64;
    request.fields = {{"StockCode", "600519"}, {"StartPos", std::to_string(start)},
                      {"MaxCount", std::to_string(std::min(start + 600, count))}, {"StockIndex", "0"},
                      {"BankDirection", mode}};
    const sim::SimAnswer answer = handler(request);
    std::string grid, years, volume;
    for (const auto& [key, value] : answer.fields) {
      if (key == "Grid") grid = sys::base64Decode(value).value_or("");
      if (key == "price") years = sys::base64Decode(value).value_or("");
      if (key == "Volume") volume = value;
    }
    const std::size_t rows = qzrAppendKLineBars(days, grid, years, sys::intValue(volume));
    if (rows == 0) break;
    start += static_cast<int>(rows);
  }
  qzrMergeKLineBars(days);
  return days;
}

// A pane of its own over given bars, computing one indicator as the chart's panes do.
class ReferencePane : public qzrTechObjDelegate {
public:
  explicit ReferencePane(std::vector<qzrTechValue> bars) : bars_(std::move(bars)) {}
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars_; }
  std::vector<qzrTechPane::Line> lines(const std::shared_ptr<ReferencePane>& self, int32_t id) {
    qzrTechPane pane;
    pane.setTechView(self);
    pane.setKLineZhibiao(id);
    pane.setDiv(3, 2);
    pane.CalculateValue();
    return pane.ayParamsValue();
  }

private:
  std::vector<qzrTechValue> bars_;
};

// Week, month and custom-day bars are their days put together, so every indicator the chart
// shows over them is the one computed over the simulator's day bars grouped into those
// periods, also after the clock has moved on a day and a refresh has dated the running
// period anew.
TEST_F(TechViewSimTest, LongerCyclesShowTheIndicatorsOfTheirDays) {
  chart->setQzrdelegate(owner);
  struct Cycle {
    int32_t code;
    int64_t days;  // custom days
  };
  for (const Cycle& c : {Cycle{5, 0}, Cycle{6, 0}, Cycle{kQzrCycleCustomDays, 3}}) {
    SCOPED_TRACE(c.code);
    simulator.market().setNow({20261216, 60});
    step([&] { chart->setStockInfo(stock("600519", sim::kShanghaiAShare), 1); });
    if (c.code == kQzrCycleCustomDays) {
      step([&] { chart->qzrChangeCustomCycle(c.code, static_cast<uint64_t>(c.days)); });
    } else {
      step([&] { chart->qzrChangeCycle(c.code); });
    }
    simulator.market().setNow({20261217, 60});
    step([&] { comm->OnRequestData(0, 0); });

    const auto& held = chart->ayTechValue();
    auto periods = qzrtest::groupDayBars(simDays(simulator, 3000), c.code, c.days, false);
    periods.erase(periods.begin());  // the oldest period may lack older days
    ASSERT_GE(periods.size(), held.size());
    const std::vector<qzrTechValue> reference(periods.end() - static_cast<std::ptrdiff_t>(held.size()), periods.end());
    ASSERT_GT(held.size(), 60u);
    EXPECT_EQ(held.back().ulTime, 20261217u);
    for (std::size_t i = 0; i < held.size(); ++i) {
      ASSERT_EQ(held[i].ulTime, reference[i].ulTime) << "bar " << i;
      ASSERT_EQ(held[i].nOpenPrice, reference[i].nOpenPrice) << held[i].ulTime;
      ASSERT_EQ(held[i].nHighPrice, reference[i].nHighPrice) << held[i].ulTime;
      ASSERT_EQ(held[i].nLowPrice, reference[i].nLowPrice) << held[i].ulTime;
      ASSERT_EQ(held[i].nClosePrice, reference[i].nClosePrice) << held[i].ulTime;
      ASSERT_EQ(held[i].ulTotal_h, reference[i].ulTotal_h) << held[i].ulTime;
    }
    auto days = std::make_shared<ReferencePane>(reference);
    EXPECT_EQ(chart->TechObjPKLine()->ayParamsValue(), days->lines(days, kTechKLine)) << "moving averages";
    for (int32_t id : chart->ayZhiBiao()) {
      SCOPED_TRACE(qzrTechIndexName(id));
      chart->qzrChangeZhiBiao(id);
      EXPECT_EQ(chart->TechObjMACD()->ayParamsValue(), days->lines(days, id));
    }
    chart->qzrChangeZhiBiao(kTechVOL);
  }
}

// The K-line data rules against the simulator, each a row: what the chart holds after the
// steps is exactly the simulator's bars for the window it shows, newest first page and the
// older pages after it, with nothing of another day, another mode or a stale running bar.
TEST_F(TechViewSimTest, HeldBarsAreTheSimulatorsWhateverCameBefore) {
  chart->setQzrdelegate(owner);
  qzrTechSetting& setting = qzrTechSetting::getInstance();
  struct Rule {
    const char* what;
    std::function<void()> before;  // on a chart of its own, before the chart under test opens
    std::function<void()> after;   // on the chart under test, once it shows its first page
  };
  auto earlierVisit = [&](uint32_t date, uint64_t mode) {
    simulator.market().setNow({date, 240});
    setting.setNKLineChuQuan(mode);
    auto other = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    other->setQzrdelegate(owner);
    step([&] { other->setStockInfo(stock("600519", sim::kShanghaiAShare), 1); });
    other->onSetViewRequest(false);
  };
  const Rule rules[] = {
      {"a cached page from another day", [&] { earlierVisit(20260601, 0); }, [] {}},
      {"a cached page of the other ex-rights mode", [&] { earlierVisit(20261211, 1); }, [] {}},
      {"a drag to older bars, then a refresh while the market runs", [] {},
       [&] {
         step([&] { chart->OnMovess(static_cast<int64_t>(chart->ayTechValue().size())); });
         simulator.market().advance(30);
         step([&] { comm->OnRequestData(0, 0); });
         EXPECT_EQ(lastKLineRequest().field("StartPos"), "0");
       }},
      {"a refresh without year bytes", [] {},
       [&] {
         simulator.market().setYearlessBars(true);
         simulator.market().advance(30);
         step([&] { comm->OnRequestData(0, 0); });
         simulator.market().setYearlessBars(false);
       }},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.what);
    rule.before();
    setting.setNKLineChuQuan(0);
    simulator.market().setNow({20261211, 60});
    step([&] { chart->setStockInfo(stock("600519", sim::kShanghaiAShare), 1); });
    rule.after();
    // Paging on from what is held finds no gap.
    step([&] { chart->OnMovess(static_cast<int64_t>(chart->ayTechValue().size())); });
    const auto held = chart->ayTechValue();
    const auto days = simDays(simulator, static_cast<int>(held.size()));
    ASSERT_EQ(held.size(), days.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      ASSERT_EQ(held[i].uYear, days[i].uYear) << "bar " << i;
      ASSERT_EQ(held[i].ulTime, days[i].ulTime) << "bar " << i;
      ASSERT_EQ(held[i].nClosePrice, days[i].nClosePrice) << held[i].ulTime;
      ASSERT_EQ(held[i].ulTotal_h, days[i].ulTotal_h) << held[i].ulTime;
    }
    simulator.market().setNow({20261211, 60});
  }
}

}  // namespace
