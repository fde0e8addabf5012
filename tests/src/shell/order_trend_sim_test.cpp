// The order form with the intraday chart under it (bBuySellWithTrend), against qzr-sim on
// the virtual clock with every library registered: the chart the form makes by name is the
// real one; the order page opened through the gated 3803 after the trading login shows the
// five-level panel and the day's trend of the stock on the quote link. The pages are drawn
// to QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "charts/qzr_trend_points.h"
#include "chart_views/qzr_trend_view.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/control.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

class OrderTrendSimTest : public hubtest::HubTest, public qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startTradeSimulator({{Role::Trade, 0}, {Role::Quotes, 0}}));
    QZRServerListDeal::getShareClass()->SetHQPort(simulator.port(Role::Quotes));
    ASSERT_TRUE(openTradeLink());
    ASSERT_TRUE(qzrtest::openSharedQuoteLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
  void configure() {
    setConfig(sys::Value::object());
    auto config = QZRCSystermConfig::getShareClass();
    config->setSYYBCode("0001");
    config->setBBuySellWithTrend(true);
  }
  // Logs the demo customer in through the gate of 3803 with the stock; the order page.
  std::shared_ptr<qzrUIStockBuySellViewController> openAfterLogin(const std::string& code) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(4353);
    QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock));
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return nullptr;
    sys::MainLoop::shared().drain();
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText("10880001", kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); })) return nullptr;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIStockBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  static void shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }

};

TEST_F(OrderTrendSimTest, TheFormShowsTheQuotePanelAndTheRealIntradayChart) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    if (window_) window_->setHidden(true);
    useDevice(pad);
    setLogin(0);
    configure();
    auto page = openAfterLogin("600000");
    ASSERT_TRUE(page);
    auto form = page->pStockBuySell();
    ASSERT_TRUE(form);
    auto chart = std::dynamic_pointer_cast<qzrTrendView>(form->qzrTrend());
    ASSERT_TRUE(chart) << "the chart library's chart, made by name";
    EXPECT_EQ(chart->qzrPriceStyle(), 0);
    ASSERT_TRUE(pumpUntil([&] {
      return !form->ayAccount().empty() &&
             !form->qzrWudangView()->getButtonTitle(5004, ui::ControlStateNormal).value_or("").empty();
    }));
    // The chart asked the quote link for the stock's day and holds its minutes.
    ASSERT_TRUE(pumpUntil([&] { return !chart->ayTrendValues().empty(); }));
    EXPECT_EQ(chart->GetCurrentStock()->stockCode().value_or(""), "600000");
    EXPECT_EQ(chart->GetCurrentStock()->stockName().value_or(""), "浦发银行");
    const auto quote = simulator.tradeOrders().quote("600000");
    ASSERT_TRUE(quote);
    EXPECT_EQ(form->qzrWudangView()->getButtonTitle(5004, ui::ControlStateNormal).value_or(""),
              fmt::format("{:.2f}", quote->asks.front().first));
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    shot(pad ? "order_trend_tablet.png" : "order_trend_phone.png");
    EXPECT_EQ(form->qzrPageView()->nCurPage(), 1);
    // The other page: the five-level panel.
    form->qzrPageView()->scrollToIndex(0, false);
    form->qzrPageView()->handleSwipeEnd();
    EXPECT_EQ(form->qzrPageView()->nCurPage(), 0);
    sys::MainLoop::shared().drain();
    shot(pad ? "order_trend_panel_tablet.png" : "order_trend_panel_phone.png");
  }
}

}  // namespace
