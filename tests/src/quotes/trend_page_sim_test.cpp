// The phone intraday page against qzr-sim in-process on the real quote link, on the virtual
// clock: a stock's trend, ticks, price distribution and (with the trading and system logins
// set as the hub tests set them) large orders, the header filled from each, with and
// without the quick-trade bar, and pictures of every tab.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_text.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_detail_view.h"
#include "quotes/qzr_fen_jia_view.h"
#include "quotes/qzr_large_monitor_view.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_ui_trend_view_iphone.h"
#include "sim/engine/sim_market.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using SimTrendPage = qzrUITrendView_iphone;

class TrendPageSimTest : public qzrtest::HomeTest, public qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // The pictures measure text as they draw it.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(nullptr);
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startSimulatorWithQuoteLink());
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    window->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  }
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    window.reset();
    stopSimulator();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  void open(const std::string& code) {
    const sim::SimStock* served = sim::findSimStock(code);
    ASSERT_NE(served, nullptr);
    stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(served->marketType);
    // The pager's place on a phone: under the title bar, above the tab bar.
    page = SimTrendPage::create(gfx::Rect(0, 64, 320, 455));
    window->addSubview(page);
    page->setStockInfo(stock, 1);
  }
  std::string headerPrice() const {
    return page->pQuoteView()->btnNewPriceValue()->titleForState(0).value_or("");
  }
  // The last price the simulator's quote record carries now, as the header shows it.
  std::string servedPrice() const {
    const TNewPriceData* record = page->pTrendView()->GetNewPriceData();
    return qzrPriceString(record->nNewPrice, 0, record->ucDecimal, 1000);
  }
  void picture(const std::string& name) {
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      shot->writePng(std::filesystem::path(dir) / ("intraday_page_" + name + "_sim_phone.png"));
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<SimTrendPage> page;
  std::shared_ptr<qzrStockInfo> stock;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(TrendPageSimTest, EveryTabWithTheHeaderFilledFromIt) {
  // Logins as the hub tests set them: the trading and system bits, a mobile number.
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock | kQzrLoginSystem, true);
  open("600000");

  ASSERT_TRUE(pumpUntil([&] { return !page->pTrendView()->ayTrendValues().empty() && headerPrice() != "-"; }));
  EXPECT_EQ(headerPrice(), servedPrice());
  EXPECT_NE(page->pQuoteView()->lblTimeValue()->text(), ":");
  picture("trend");

  page->OnBtnClick(page->tabButton(SimTrendPage::kTabDetail));
  ASSERT_TRUE(pumpUntil([&] { return !page->pDetailView()->ayDetailData().empty(); }));
  EXPECT_EQ(headerPrice(), qzrPriceString(page->pDetailView()->GetNewPriceData().nNewPrice, 0,
                                          page->pDetailView()->GetNewPriceData().ucDecimal, 1000));
  picture("ticks");

  page->OnBtnClick(page->tabButton(SimTrendPage::kTabFenJia));
  ASSERT_TRUE(pumpUntil([&] { return !page->pFenJiaView()->ayData().empty(); }));
  EXPECT_NE(headerPrice(), "-");
  picture("price_distribution");

  auto largeOrders = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  largeOrders->setTag(SimTrendPage::kTabLargeOrders);
  page->OnBtnClick(largeOrders.get());
  ASSERT_FALSE(page->pLargInfoView()->isHidden());
  ASSERT_TRUE(pumpUntil([&] { return !page->pLargInfoView()->ayGridData().empty(); }));
  // The header asks for its own record (action 43) while the large orders show.
  ASSERT_TRUE(pumpUntil([&] { return !simRequestsOf(43).empty(); }));
  EXPECT_NE(headerPrice(), "-");
  picture("large_orders");
}

TEST_F(TrendPageSimTest, WithoutTheQuickTradeBar) {
  QZRCSystermConfig::getShareClass()->setBFenShiSupportTrade(true);
  open("000001");
  ASSERT_TRUE(pumpUntil([&] { return !page->pTrendView()->ayTrendValues().empty() && headerPrice() != "-"; }));
  EXPECT_EQ(page->tradeButton(SimTrendPage::kTradeBuy), nullptr);
  EXPECT_EQ(page->pTrendView()->frame().size.height, 455 - 60 - 32);
  picture("trend_no_trade_bar");
}

}  // namespace
