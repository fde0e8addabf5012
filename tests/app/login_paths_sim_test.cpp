// The trading logins as a customer meets them in the whole client against qzr-sim, on phone
// and tablet with the shipped configuration: a page behind the credit or the trading login,
// asked for from a menu entry or a qzrmobile:// link, opens by itself once the login and the
// run's phone verification have succeeded (a link to 资金内转, an entry of the tablet's menu
// only, on the phone too); the ordinary login's 添加账号 and 删除账号
// buttons add an account at the server (208) and, once the customer confirms, remove it (209),
// after which the login no longer offers it.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "core/qzr_user_info_deal.h"
#include "controls/qzr_ui_droplist_view.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"
#include "trade/qzr_ui_add_account_view_controller.h"
#include "platform/sys/clock.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/screen_host.h"
#include "walk.h"
#include "walk_guard.h"

namespace {

using apptest::ClientSimTest;
using apptest::shownOnScreen;

// Where the phone's title bar draws its back arrow.
constexpr gfx::Point kLoginPathsBackArrow{20, 42};

class LoginPathsSimTest : public ClientSimTest {
protected:
  // The login the gate showed, then the phone verification, filled in as a customer does;
  // true when both showed.
  bool logInAndVerify(int64_t loginType) {
    settle();
    auto login = shownPage<qzrUITradeLogindViewController>();
    if (!login || login->nLoginType() != loginType) return false;
    logIn(*login);
    auto verify = shownPage<qzrUISysLoginViewController>();
    if (!verify) return false;
    verifyPhone(*verify);
    settle();
    return QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem);
  }
  // The ordinary login page, opened by the trading login message.
  std::shared_ptr<qzrUITradeLogindViewController> openLogin() {
    QZRUIBaseVCMsg::OnMsg(3801);
    settle();
    return shownPage<qzrUITradeLogindViewController>();
  }
};

TEST_P(LoginPathsSimTest, AMenuEntryBehindTheCreditLoginOpensItsPageAfterTheLogin) {
  // 直接还款, as its menu entry sends it.
  QZRUIBaseVCMsg::OnMsg(3928);
  ASSERT_TRUE(logInAndVerify(1));
  EXPECT_TRUE(shownPage<ui::ViewController>() && topPage() && topPage()->className() == "qzrUIRZRQFundReturnViewController")
      << (topPage() ? topPage()->className() : "nothing on top");
}

TEST_P(LoginPathsSimTest, ALinkBehindTheTradingLoginOpensItsPageAfterTheLogin) {
  for (const auto& [url, page] : {std::pair{"qzrmobile://4024", "QZRUIFundDTKHVC"},
                                  std::pair{"qzrmobile://3807", "qzrUIChangePWViewController"}}) {
    SCOPED_TRACE(url);
    goHome();
    ASSERT_TRUE(run->delegate()->handleOpenURL(url));
    if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) ASSERT_TRUE(logInAndVerify(0));
    settle();
    closeAlerts();
    ASSERT_TRUE(topPage());
    EXPECT_EQ(topPage()->className(), page);
  }
}

// A link to 资金内转 (3845), which only the tablet's trading menu offers, opens its form on
// either device once the logins pass, with the customer's two fund accounts and no word of
// too few; a link to 银行转证券 (3808) opens its own as before.
TEST_P(LoginPathsSimTest, ALinkToAFunctionOfTheTabletsTradingMenuOpensItsFormOnEitherDevice) {
  stockAccount = "30880001";
  stockPassword = "555555";
  for (const auto& [url, kind, title] : {std::tuple{"qzrmobile://3845/", 3845, "资金内转"},
                                         std::tuple{"qzrmobile://3808/", 3808, "银行转证券"}}) {
    SCOPED_TRACE(url);
    goHome();
    ASSERT_TRUE(run->delegate()->handleOpenURL(url));
    if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) ASSERT_TRUE(logInAndVerify(0));
    settle();
    EXPECT_EQ(shownMessage(), "");
    auto page = shownPage<qzrUIBankDealerViewController>();
    ASSERT_TRUE(page) << (topPage() ? topPage()->className() : "nothing on top");
    EXPECT_EQ(page->nMsgType(), kind);
    EXPECT_EQ(page->nsTitle(), title);
    ASSERT_TRUE(page->pBankDealerView());
    EXPECT_EQ(page->pBankDealerView()->nTransferType(), kind);
    EXPECT_TRUE(shownOnScreen(*page->pBankDealerView()));
  }
}

TEST_P(LoginPathsSimTest, TheTradingTabTappedOpensOnceTheLoginsPass) {
  // The tab strip's third button is 交易 on both devices; the tablet asks for the trading
  // login and the phone verification first, the phone for neither.
  constexpr long kTradingTab = 2;
  ui::View* button = nullptr;
  for (const auto& window : ui::Application::shared().windows())
    if (!button) button = window->viewWithTag(kFirstTabTag + kTradingTab);
  ASSERT_TRUE(button && tappable(*button));
  ui::EventInjector::tapView(*button);
  if (tablet()) ASSERT_TRUE(logInAndVerify(0));
  settle();
  closeAlerts();
  auto strip = QZRUIToolBarView::sharedToolBarView();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->nSelected(), kTradingTab) << "the tab strip's selection";
  if (tablet()) EXPECT_TRUE(shownPage<qzrUITradeViewController_iPad>()) << (topPage() ? topPage()->className() : "");
}

// A walk over the trading login the trading tab asks for (the tablet's stands over the stock
// page's lists and price panel): a wait for a text the login shows ends once it is drawn, and
// one for a text it never shows, or a tap on one, ends at its limit with the step's failure,
// the client's clock having run that limit. Each look for a text paints the screen, and views
// under the login laid themselves out anew at every painting (the lists' header, the price
// panel's 五档 switch and ladder), so the clock stood still and the wait ran for ever.
TEST_P(LoginPathsSimTest, AWalkOverTheTradingLoginEndsAWaitForAnAbsentTextAtItsLimit) {
  if (!tablet()) {
    // The phone's trading tab needs no login: the login comes by its message.
    ASSERT_TRUE(openLogin());
  }
  ui::HeadlessScreenHost host;
  QzrActionContext context;
  context.host = &host;
  struct Case {
    std::string steps;
    int status;
    std::string says;
    double clockRuns;  // the least time the client's clock runs meanwhile: the screen came to rest
  };
  const Case cases[] = {
      {(tablet() ? "tap " + std::to_string(kFirstTabTag + 2) + "\n" : "") + "wait text \"请输入资金账号\" 20\n", 0, "", 0},
      {"wait text \"没有这段字\" 2\n", 1, "login.walk:1: wait: timed out waiting for text 没有这段字", 2},
      {"tap \"没有这段字\"\n", 1, "login.walk:1: tap: no text \"没有这段字\" on the screen", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    // Far beyond the ten seconds of work the longest of these waits may do on a loaded machine.
    apptest::WalkGuard guard(std::chrono::seconds(120));
    const double started = sys::Clock::now();
    const QzrWalkOutcome outcome = qzrRunWalkText(c.steps, "login.walk", context, 0.5, QzrWalkPace::Quick);
    ASSERT_FALSE(guard.end()) << "the walk still ran after two minutes";
    EXPECT_EQ(outcome.status, c.status) << outcome.message;
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
    EXPECT_GE(sys::Clock::now() - started, c.clockRuns) << "the client's clock stood still while the step waited";
  }
  EXPECT_TRUE(shownPage<qzrUITradeLogindViewController>()) << "the login stays";
}

TEST_P(LoginPathsSimTest, TheLoginsAccountButtonsAddAndRemoveAccounts) {
  auto login = openLogin();
  ASSERT_TRUE(login);
  // 添加账号 opens the account page, whose lists come from the server.
  ASSERT_TRUE(tapTitled("添加账号"));
  auto add = shownPage<qzrUIAddAccountViewController>();
  ASSERT_TRUE(add);
  auto form = add->pAddAccountView();
  ASSERT_TRUE(form);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !form->ayType().empty() && !form->ayYYB().empty(); }));
  auto table = form->qzrTableView();
  table->setEditorText("10880009", std::nullopt, kQzrAddAccountNumber);
  table->setEditorText("999999", std::nullopt, kQzrAddAccountPassword);
  const std::size_t adds = requestCount(208);
  auto button = table->getViewWithTag(kQzrAddAccountButton);
  ASSERT_TRUE(button && tappable(*button));
  ui::EventInjector::tapView(*button);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return messageShown(); }));
  EXPECT_EQ(requestCount(208), adds + 1) << "one tap, one request";
  EXPECT_FALSE(shownMessage().empty()) << "the server's answer is shown";
  closeAlerts();
  goHome();

  // The account the server now knows is offered on the login. 删除账号 asks first, as the
  // list's ⊗ does; on OK the server removes it and the login no longer offers it, also
  // when it is opened again.
  const auto offered = [&] {
    auto page = openLogin();
    auto list = page ? std::dynamic_pointer_cast<qzrUIDroplistView>(
                           page->pTradeLoginView()->qzrTableView()->getViewWithTag(kQzrTradeLoginAccount))
                     : nullptr;
    return list && list->ayValue ? *list->ayValue : std::vector<std::string>{};
  };
  const std::vector<std::string> before = offered();
  ASSERT_EQ(std::count(before.begin(), before.end(), "10880009"), 1);
  const std::size_t removes = requestCount(209);
  ASSERT_TRUE(tapTitled("删除账号"));
  EXPECT_EQ(requestCount(209), removes) << "nothing is removed before the customer confirms";
  EXPECT_NE(shownMessage().find("确定要删除"), std::string::npos) << shownMessage();
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return requestCount(209) > removes && messageShown(); }));
  EXPECT_EQ(requestCount(209), removes + 1) << "one confirmation, one request";
  EXPECT_EQ(shownMessage(), "删除账号成功");
  closeAlerts();
  settle();
  goHome();
  const std::vector<std::string> after = offered();
  EXPECT_EQ(std::count(after.begin(), after.end(), "10880009"), 0) << "offered again after the login is reopened";
  closeAlerts();
}

// A login the customer leaves right after its answer, before it goes on (the phone's back
// arrow, a tap beside the tablet's pop-over), leaves no login behind without its phone
// verification: the next trading entry, 委托买入, asks for the trading login again, not for
// the verification. The control: the same login left alone goes on to the verification, and
// then to the order form.
TEST_P(LoginPathsSimTest, ALoginLeftBeforeItGoesOnLeavesNoLoginBehind) {
  for (bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "left" : "left alone");
    goHome();
    auto login = openLogin();
    ASSERT_TRUE(login);
    auto table = login->pTradeLoginView()->qzrTableView();
    table->setComBoxText(apptest::kClientStockAccount, kQzrTradeLoginAccount);
    table->setEditorText(apptest::kClientStockPassword, std::nullopt, kQzrTradeLoginPassword);
    auto button = table->getViewWithTag(kQzrTradeLoginButton);
    ASSERT_TRUE(button && tappable(*button));
    ui::EventInjector::tapView(*button);
    // The answer in, the clock where it was: the login goes on a tenth of a second later.
    ASSERT_TRUE(qzrtest::pumpUntil([] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock); }));
    if (leave) {
      if (auto* popover = login->popoverController(); tablet() && popover && popover->isPopoverVisible()) {
        const gfx::Rect panel = popover->panelFrame();
        ui::Window* window = login->view()->window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(ui::EventInjector::tapPoint(window->convertToScreen({panel.minX() / 2, panel.midY()})));
      } else {
        ASSERT_TRUE(ui::EventInjector::tapPoint(kLoginPathsBackArrow));
      }
    }
    settle();
    if (!leave) {
      ASSERT_TRUE(shownPage<qzrUISysLoginViewController>()) << "the verification follows the login";
      verifyPhone(*shownPage<qzrUISysLoginViewController>());
      settle();
      closeAlerts();
      ASSERT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
    }
    EXPECT_FALSE(shownPage<qzrUITradeLogindViewController>()) << "the login closed";
    EXPECT_EQ(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock), !leave);
    goHome();
    QZRUIBaseVCMsg::OnMsg(3803);
    settle();
    if (leave) {
      EXPECT_TRUE(shownPage<qzrUITradeLogindViewController>()) << "委托买入 asks for the trading login";
      EXPECT_FALSE(shownPage<qzrUISysLoginViewController>()) << "not for the verification";
    } else {
      EXPECT_TRUE(topPage() && topPage()->className() == "qzrUIStockBuySellViewController")
          << (topPage() ? topPage()->className() : "nothing on top");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LoginPathsSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
