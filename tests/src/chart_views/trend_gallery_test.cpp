// Pictures of the intraday trend chart over qzr-sim's answers, on phone and tablet: an
// ordinary stock mid-session with cursor and tip box, the futures contract with its night
// session and open interest, percent mode, the tablet without and with its price panel, an
// index with its lead bars, and a past day. With QZR_UI_SAMPLE_DIR set the pictures are
// written there as PNGs; each also checks what the chart drew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chart_views/qzr_his_trend_view.h"
#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_stock_info.h"
#include "page_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_trend.h"
#include "support/comm/quote_link_double.h"
#include "support/pump.h"
#include "trend_view_host.h"

namespace {

// qzr-sim's trend answer for a stock at a wall time (and a day asked for).
qzrtest::AnswerFields galleryTrendFields(const std::string& code, sim::SimWallTime wall, const std::string& day = "") {
  sim::SimMarket market;
  market.setWallTime(wall);
  sim::SimRequest request;
  request.role = sim::Role::Quotes;
  request.action = 20109;
  request.fields = {{"StockCode", code}, {"StartPos", "0"}};
  if (!day.empty()) request.fields.emplace_back("BeginDate", day);
  const sim::SimAnswer answer = sim::simTrendAnswer(request, market);
  return {answer.fields.begin(), answer.fields.end()};
}

class TrendGalleryTest : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    trendviewtest::registerRecordingPanel();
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

  // A host on the device, real text, the chart showing a stock from the simulator.
  void show(ui::Idiom idiom, const std::string& code, int32_t type, sim::SimWallTime wall, double width = 0,
            bool pastDay = false, const std::string& day = "") {
    host.close();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    qzrTechSetting::resetForTests();  // sizes by device, measured with the fonts in use
    host.open(width, pastDay);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockName(std::string());
    stock->setStockType(type);
    if (pastDay) {
      host.chart->setPStockInfo(stock);
      host.chart->onClearData();
      host.pastDayChart()->onRequestHisData(day);
    } else {
      host.chart->setStockInfo(stock, 1);
    }
    qzrtest::settle();
    link->answerNow(*link->last("20109"), galleryTrendFields(code, wall, day));
    qzrtest::settle();
    ui::Renderer::renderWindow(*host.window);  // on screen once: laid out for touches
  }
  void tapChart(gfx::Point at) {
    ASSERT_TRUE(ui::EventInjector::tapPoint(host.screen(at)));
    host.window->layoutNow();
  }
  // The picture, and what the chart drew in its own pass.
  gfx::RecordingContext shoot(const std::string& name) {
    auto shot = ui::Renderer::renderWindow(*host.window);
    EXPECT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"); dir && shot) {
      shot->writePng(std::filesystem::path(dir) / (name + (ui::isPad() ? "_tablet.png" : "_phone.png")));
    }
    gfx::RecordingContext rec;
    host.chart->drawRect(rec, host.chart->bounds());
    return rec;
  }
  static bool drew(const gfx::RecordingContext& rec, const std::string& text) {
    for (const auto& t : rec.texts()) {
      if (t == text) return true;
    }
    return false;
  }

  gfx::ScopedFontMetrics pango_{nullptr};  // real text: the pictures show what a device would
  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  trendviewtest::TrendViewHost host;
};

const ui::Idiom kTrendGalleryIdioms[] = {ui::Idiom::Phone, ui::Idiom::Pad};

TEST_F(TrendGalleryTest, StockMidSessionWithCursorAndTips) {
  for (ui::Idiom idiom : kTrendGalleryIdioms) {
    show(idiom, "600000", sim::kShanghaiAShare, {20261211, 14 * 60 + 10});
    ASSERT_EQ(host.chart->ayTrendValues().size(), 191u);
    const gfx::Rect t = host.chart->TrendDrawRect();
    tapChart({t.x() + t.width() * 0.45, t.y() + 40});

    EXPECT_TRUE(host.chart->bTrendDrawCursor());
    const auto rec = shoot("trend_stock_cursor");
    EXPECT_TRUE(drew(rec, "新"));
    EXPECT_TRUE(drew(rec, "09:30"));
    EXPECT_TRUE(drew(rec, "量:"));
    EXPECT_EQ(host.chart->priceView()->isHidden(), idiom == ui::Idiom::Pad);
  }
}

TEST_F(TrendGalleryTest, FuturesNightSessionWithOpenInterest) {
  for (ui::Idiom idiom : kTrendGalleryIdioms) {
    show(idiom, "AU2612", sim::kFuturesContract, {20261211, 11 * 60});
    EXPECT_EQ(host.chart->nMaxCount(), 556);
    EXPECT_NE(host.chart->nMaxChiCangL(), 0);
    const auto rec = shoot("trend_futures");
    EXPECT_TRUE(drew(rec, "21:00"));
    EXPECT_TRUE(drew(rec, "15:00"));
  }
}

TEST_F(TrendGalleryTest, PercentMode) {
  for (ui::Idiom idiom : kTrendGalleryIdioms) {
    show(idiom, "000001", sim::kShenzhenAShare, {20261211, 15 * 60});
    host.chart->setBPercent(true);
    const auto rec = shoot("trend_percent");
    EXPECT_TRUE(drew(rec, "0.00%"));
  }
}

TEST_F(TrendGalleryTest, TabletWithAndWithoutThePanel) {
  show(ui::Idiom::Pad, "600519", sim::kShanghaiAShare, {20261211, 10 * 60 + 40});
  EXPECT_TRUE(host.chart->bHide());
  shoot("trend_no_panel");
  show(ui::Idiom::Pad, "600519", sim::kShanghaiAShare, {20261211, 10 * 60 + 40}, 900);
  host.chart->setQzrPriceStyle(1);
  host.window->layoutNow();
  shoot("trend_panel_900");
  EXPECT_DOUBLE_EQ(host.chart->PriceDrawRect().width(), 198);
}

TEST_F(TrendGalleryTest, IndexWithLeadBars) {
  for (ui::Idiom idiom : kTrendGalleryIdioms) {
    show(idiom, "999999", sim::kShanghaiIndex, {20261211, 13 * 60 + 50});
    ASSERT_FALSE(host.chart->ayTrendValues().empty());
    EXPECT_NE(host.chart->ayTrendValues().front().nLead, qzrTrendValue::kNoValue);
    shoot("trend_index");
  }
}

TEST_F(TrendGalleryTest, PastDay) {
  for (ui::Idiom idiom : kTrendGalleryIdioms) {
    show(idiom, "600036", sim::kShanghaiAShare, {20261211, 10 * 60}, 0, true, "20261204");
    EXPECT_EQ(host.chart->ayTrendValues().size(), 241u);
    EXPECT_TRUE(host.chart->priceView()->isHidden());
    shoot("trend_past_day");
  }
}

}  // namespace
