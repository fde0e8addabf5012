// The K-line chart in its test page against qzr-sim in-process on the virtual clock: a drag
// past the oldest bar fetches the older page, which then shows from its oldest bar; and
// pictures of the chart on phone and tablet (cursor with tip box, the indicator picker, a
// money fund with its tablet figures). With QZR_UI_SAMPLE_DIR set the pictures are written
// there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_stock_info.h"
#include "page_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "tech_view_host.h"

namespace {

using sim::Role;
using ui::EventInjector;

class TechViewTouchSimTest : public qzrtest::PageTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    PageTest::SetUp();
    qzrTechSetting::resetForTests();
    ASSERT_TRUE(startSimulator({{Role::Quotes, 0}}));
    simulator.market().setNow({20261214, 60});
    ASSERT_TRUE(openQuoteLink());
  }
  void TearDown() override {
    host.close();
    stopSimulator();
    qzrTechSetting::resetForTests();
    PageTest::TearDown();
  }

  // Opens the page on the device with the security and waits for its first answer.
  void show(ui::Idiom idiom, const std::string& code, int32_t type) {
    ui::Device::current().setIdiom(idiom);
    host.open();
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockName(std::string());
    stock->setStockType(type);
    waitForAnswer([&] { host.chart->setStockInfo(stock, 1); });
  }
  template <class F>
  void waitForAnswer(F&& action) {
    const int before = host.owner->updates;
    action();
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return host.owner->updates > before; }));
    qzrtest::settle();
  }
  void render(const char* name) {
    auto ctx = ui::Renderer::renderScreen();
    ASSERT_NE(ctx, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
    EXPECT_TRUE(ctx->pngBytes().has_value());
  }

  techviewtest::TechViewHost host;
};

TEST_F(TechViewTouchSimTest, DraggingPastTheOldestBarShowsTheOlderPageFromItsOldestBar) {
  show(ui::Idiom::Phone, "600519", sim::kShanghaiAShare);
  qzrTechView& chart = *host.chart;
  const int64_t held = static_cast<int64_t>(chart.ayTechValue().size());
  ASSERT_GT(held, 0);
  const uint32_t oldestBefore = chart.ayTechValue().front().ulTime;
  chart.setBTechMoved(true);

  // A fast drag right (2,000 points per second: 20 bars per move) until the request goes.
  const double t0 = 8192;
  ASSERT_TRUE(EventInjector::touchesDown({host.screen({20, 120})}, t0));
  const int before = host.owner->updates;
  for (int i = 1; i <= 18 && chart.nStartPos() == 0; ++i) {
    EventInjector::touchesMove({host.screen({20 + 15.625 * i, 120})}, t0 + i / 128.0);
  }
  EXPECT_EQ(chart.nStartPos(), held);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return host.owner->updates > before; }));
  qzrtest::settle();
  EventInjector::touchesUp({host.screen({300, 120})}, t0 + 1);

  ASSERT_GT(static_cast<int64_t>(chart.ayTechValue().size()), held);
  EXPECT_LT(chart.ayTechValue().front().ulTime, oldestBefore);
  EXPECT_EQ(chart.TechStartIndex(), 0);
  EXPECT_EQ(chart.ayTechValue()[static_cast<std::size_t>(chart.TechStartIndex())].ulTime,
            chart.ayTechValue().front().ulTime);
}

TEST_F(TechViewTouchSimTest, ChartPicturesOnPhoneAndTablet) {
  // Real text metrics: the pictures show what the device would.
  gfx::ScopedFontMetrics pango(nullptr);
  for (auto [idiom, suffix] : {std::pair{ui::Idiom::Phone, "phone"}, std::pair{ui::Idiom::Pad, "tablet"}}) {
    SCOPED_TRACE(suffix);
    show(idiom, "600519", sim::kShanghaiAShare);
    qzrTechView& chart = *host.chart;
    chart.qzrChangeZhiBiao(kTechMACD);
    // A tap two thirds across the price pane shows the cursor, tip box and "分时" box.
    const gfx::Rect b = chart.bounds();
    ASSERT_TRUE(EventInjector::tapPoint(host.screen({b.width() * 0.66, b.height() * 0.3})));
    ASSERT_TRUE(chart.TechCursorDraw());
    render((std::string("kline_view_cursor_") + suffix + ".png").c_str());

    // The indicator picker open beside its button.
    ASSERT_TRUE(EventInjector::tapPoint(host.screen({b.width() * 0.66, b.height() * 0.3})));
    chart.onClickZhiBiao(chart.btnZhiBiao().get());
    ASSERT_NE(chart.pickerView(), nullptr);
    render((std::string("kline_view_picker_") + suffix + ".png").c_str());
    host.close();
    ui::resetPlatformState();
  }
  // A money-market fund on the tablet: the income line and the fund figures.
  show(ui::Idiom::Pad, "519888", 116);
  EXPECT_EQ(host.chart->KLineMapNum(), 1);
  render("kline_view_money_fund_tablet.png");
}

}  // namespace
