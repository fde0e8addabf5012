// The tablet's trading tab after a trading login ends, in the whole client against qzr-sim:
// logged in again, the customer is at the function that was open when the server ended the
// login, or at the one chosen from the tab's list while it was off, never merely at the
// list's first function (委托买入); after the customer's own log-out (退出登录) nothing is kept,
// and the next login opens the first function. The functions used are not the first, so a
// tab that always opens its first function fails.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_user_info_deal.h"
#include "menu_walk.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_login_form_base.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

using apptest::MenuPath;
using apptest::MenuWalkTest;

// The tab's list entries and the functions they show: a list that asks the server at its 刷新,
// an order form, and the first function.
constexpr const char* kFunds = "查询 > 查询资金";
constexpr const char* kSell = "委托卖出";
constexpr int64_t kSellId = 3804;
constexpr int64_t kFirstId = 3803;  // 委托买入

class TabletFunctionAfterLoginSimTest : public MenuWalkTest {
protected:
  // The function the trading tab shows (its content view on the screen), 0 for none.
  static int64_t shownFunction() {
    auto page = shownPage<qzrUITradeViewController_iPad>();
    if (!page || !page->pBaseView() || !page->pBaseView()->superview()) return 0;
    return page->pBaseView()->nMsgType();
  }
  // The trading login asked for over the screen.
  static bool tradingLoginShown() {
    auto page = shownPage<qzrUITradeLogindViewController>();
    return page && page->nLoginType() == 0;
  }
  // The server ends the trading login; the customer hears it at the list's 刷新 and closes the
  // message.
  void serverEndsTheLogin() {
    simulator.tradeBook().endLogin(apptest::kClientStockAccount, -207001);
    ASSERT_TRUE(tapTitled("刷新")) << "no 刷新 on the screen";
    for (int second = 0; second < 8; ++second) settle(1);
    ASSERT_FALSE(shownMessage().empty()) << "the end is told";
    closeAlerts();
    ASSERT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  }
  // Closes the login pop-over as a customer does: a tap beside it.
  void closeLogin() {
    auto page = shownPage<qzrUITradeLogindViewController>();
    ASSERT_TRUE(page);
    auto* popover = page->popoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    const gfx::Rect panel = popover->panelFrame();
    ui::Window* window = page->view()->window();
    ASSERT_TRUE(window);
    ui::EventInjector::tapPoint(window->convertToScreen({panel.minX() / 2, panel.midY()}));
    settle();
    ASSERT_FALSE(tradingLoginShown()) << "the login closed";
  }
  // Taps an entry of the tab's list on the screen as it is (no login filled in).
  static bool tapEntry(const char* title) {
    if (!tapStep(apptest::MenuStep{title})) return false;
    settle();
    return true;
  }
};

TEST_P(TabletFunctionAfterLoginSimTest, TheFunctionOpenWhenTheServerEndedTheLoginShowsOnceLoggedInAgain) {
  ASSERT_TRUE(follow({{kFunds}}));
  const int64_t funds = shownFunction();
  ASSERT_NE(funds, 0);
  ASSERT_NE(funds, kFirstId);
  ASSERT_NO_FATAL_FAILURE(serverEndsTheLogin());
  EXPECT_EQ(shownFunction(), 0) << "nothing of the ended login shows";
  ASSERT_TRUE(tradingLoginShown()) << "the login over the tab";
  ASSERT_TRUE(passLogins());
  closeAlerts();
  EXPECT_EQ(shownFunction(), funds) << "logged in again: the function that was open";
}

TEST_P(TabletFunctionAfterLoginSimTest, AFunctionChosenWhileTheLoginWasOffShowsOnceLoggedIn) {
  ASSERT_TRUE(follow({{kFunds}}));
  ASSERT_NO_FATAL_FAILURE(serverEndsTheLogin());
  ASSERT_NO_FATAL_FAILURE(closeLogin());
  ASSERT_TRUE(tapEntry(kSell));
  ASSERT_TRUE(tradingLoginShown()) << "the function asks for the login first";
  EXPECT_EQ(shownFunction(), 0) << "nothing shows before the login";
  ASSERT_TRUE(passLogins());
  closeAlerts();
  EXPECT_EQ(shownFunction(), kSellId) << "logged in: the function chosen, not the one open when the login ended";
  EXPECT_TRUE(shownOrderForm()) << "the order form on the screen";
}

// The control: the customer's own log-out keeps no function, so the next login opens the first.
TEST_P(TabletFunctionAfterLoginSimTest, AfterTheCustomersOwnLogOutTheFirstFunctionShows) {
  ASSERT_TRUE(follow({{kFunds}}));
  ASSERT_TRUE(tapEntry("退出登录"));
  closeAlerts();
  ASSERT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  goHome();
  auto page = tradePage();
  ASSERT_TRUE(page) << "the trading tab, logged in again";
  closeAlerts();
  EXPECT_EQ(shownFunction(), kFirstId);
}

INSTANTIATE_TEST_SUITE_P(Tablet, TabletFunctionAfterLoginSimTest, ::testing::Values(true),
                         [](const auto&) { return "tablet"; });

}  // namespace
