// Start-up against qzr-sim in-process, on the virtual clock: the start-up screen balances
// with the simulator's balancing listener, creates the links and asks for the market menu,
// and reaches step 8; with a silent balancing listener it goes on with the configured
// addresses once the attempts are used up; with the simulator's update offer the update
// object holds what the answer said.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_update.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using sim::Role;

// The repository's resources, which the in-process simulator reads too (its market menu).
class InitStartupSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    qzrSetBundleName("WKVN_iphone");
    ASSERT_TRUE(startSimulator());
    auto list = QZRServerListDeal::getShareClass();
    list->SetJYPort(simulator.port(Role::Trade));
    list->SetZXPort(simulator.port(Role::Info));
    list->SetKHPort(simulator.port(Role::AccountOpening));
    list->SetQzrJHServer("127.0.0.1&127.0.0.2");
    auto config = QZRCSystermConfig::getShareClass();
    config->setQzriniturl("");  // no launch image fetched from outside
    config->setBJHOpen(1);
    config->setQzrJHPort(simulator.port(Role::Balancing));
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    screen.reset();
    QZRInitReportMarketMenu::freeShareInstance();
    stopSimulator();
    window.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  // Runs start-up until step 8 (at most `limit` seconds of virtual time); answers how long it took.
  std::optional<double> runStartUp(double limit = 40) {
    screen = QZRInitViewController::create();
    window->setRootViewController(screen);
    window->layoutNow();
    const double t0 = sys::Clock::now();
    screen->OpenInit(true);
    const bool finished = sys::MainLoop::shared().runUntil(
        [&] { return screen->nInitStep() == QZRInitViewController::kStepFinished; }, limit);
    if (!finished) return std::nullopt;
    return sys::Clock::now() - t0;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<QZRInitViewController> screen;
};

TEST_F(InitStartupSimTest, BalancedStartUpReachesTheEndWithTheSimulatorsMenu) {
  const auto took = runStartUp();
  ASSERT_TRUE(took);
  EXPECT_LT(*took, 1.5) << "answered balancing and market menu need no time-out";
  auto list = QZRServerListDeal::getShareClass();
  EXPECT_EQ(list->ayJHAddList(), std::vector<std::string>{"127.0.0.1"}) << "the simulator's balancing servers";
  EXPECT_NE(QZRServerListDeal::GetJHSysDate(), 0);
  for (auto get : {&qzrMoblieStockComm::gethqInstance, &qzrMoblieStockComm::getInstance,
                   &qzrMoblieStockComm::getzxInstance}) {
    auto comm = get();
    ASSERT_TRUE(comm && comm->dataSocket());
    EXPECT_EQ(comm->dataSocket()->hostname(), "127.0.0.1");
  }
  EXPECT_EQ(qzrMoblieStockComm::gethqInstance()->dataSocket()->hostport(), simulator.port(Role::Quotes));
  EXPECT_TRUE(qzrtest::pumpUntil([] {
    return qzrMoblieStockComm::gethqInstance()->dataSocket()->sessionflag() == kQzrLinkOpen;
  }));
  // The market menu the simulator answered is the documents copy now.
  auto menu = qzrReadDocumentDictionary("qzrMarketMenu.plist");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->contains("system"));
  EXPECT_FALSE((*menu)["system"].empty());
  auto update = qzrUpdate::existing();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->nUpdateSin(), 0) << "no update offered";
  EXPECT_FALSE(screen->noServerAnswered());
  EXPECT_FALSE(screen->pInitView()->tipinfo().starts_with(QZRInitViewController::kTipNoServer));
}

// Start-up ends without servers as it always did, and says that none answered: the last tip
// and a notice over the status bar (which outlasts the screen) read the client's words for
// a failed link. With only the balancing servers gone the links open and nothing is said.
TEST_F(InitStartupSimTest, NoServerAnsweringIsToldWhenStartUpEnds) {
  struct Case {
    std::vector<Role> stopped;
    bool told;
  };
  const Case cases[] = {
      {{Role::Balancing}, false},
      {{Role::Balancing, Role::Trade, Role::Quotes, Role::Info, Role::AccountOpening}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told ? "no server" : "no balancing");
    for (Role role : c.stopped) simulator.stopRole(role);
    ASSERT_TRUE(runStartUp());
    EXPECT_EQ(screen->noServerAnswered(), c.told);
    EXPECT_EQ(screen->pInitView()->tipinfo().starts_with(QZRInitViewController::kTipNoServer), c.told)
        << screen->pInitView()->tipinfo();
    auto notice = qzrStatusBar::sharedView();
    EXPECT_EQ(notice->isShowing(), c.told);
    if (c.told) EXPECT_EQ(notice->stringLabel()->text(), QZRInitViewController::kTipNoServer);
    qzrStatusBar::dismiss();
    window->setRootViewController(nullptr);
    screen.reset();
    for (Role role : c.stopped) ASSERT_TRUE(simulator.restartRole(role));
    qzrMoblieStockComm::freeAllCommInstance();
  }
}

TEST_F(InitStartupSimTest, ASilentBalancingListenerIsLeftAfterTheAttempts) {
  simulator.faults().addForRole(Role::Balancing, {sim::Fault::Silent, 0, 2});
  auto list = QZRServerListDeal::getShareClass();
  const std::vector<std::string> before = list->ayAddList();
  const auto took = runStartUp();
  ASSERT_TRUE(took);
  // Two balancing addresses: the first is silent until its 8 s run out; the second refuses
  // at once (nothing listens there), whose failure notice starts the resend, which finds
  // the attempts used up: balancing ends at 8 s and the market menu is answered.
  EXPECT_GE(*took, 8.0);
  EXPECT_LT(*took, 9.5);
  EXPECT_EQ(list->ayJHAddList(), std::vector<std::string>({"127.0.0.1", "127.0.0.2"})) << "nothing applied";
  EXPECT_EQ(list->ayAddList(), before);
  EXPECT_FALSE(qzrUpdate::existing());
  EXPECT_TRUE(qzrMoblieStockComm::gethqInstance() && qzrMoblieStockComm::gethqInstance()->dataSocket())
      << "start-up went on with the configured addresses";
}

TEST_F(InitStartupSimTest, TheSimulatorsUpdateOfferFillsTheUpdateObject) {
  simulator.balancing().setUpdate({2, "http://127.0.0.1:17778/app/update.htm", "请升级到 2.0 版"});
  ASSERT_TRUE(runStartUp());
  auto update = qzrUpdate::existing();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->nUpdateSin(), 2);
  EXPECT_EQ(update->nsUpdateURL(), "http://127.0.0.1:17778/app/update.htm");
  EXPECT_EQ(update->nsTips(), "请升级到 2.0 版");
  EXPECT_EQ(screen->nsUpdateURL(), "http://127.0.0.1:17778/app/update.htm");
}

TEST_F(InitStartupSimTest, ARefusalOr25026EndsBalancingWithNothingApplied) {
  for (const bool refuse : {true, false}) {
    if (refuse) {
      simulator.balancing().setMode(sim::SimBalancingMode::Refuse, -9, "暂停服务");
    } else {
      simulator.balancing().setMode(sim::SimBalancingMode::Redirect);
    }
    QZRServerListDeal::getShareClass()->SetQzrJHServer("127.0.0.1&127.0.0.2");
    const auto took = runStartUp();
    ASSERT_TRUE(took) << refuse;
    EXPECT_LT(*took, 1.5) << refuse;
    EXPECT_EQ(QZRServerListDeal::getShareClass()->ayJHAddList(), std::vector<std::string>({"127.0.0.1", "127.0.0.2"}))
        << refuse;
    EXPECT_FALSE(qzrUpdate::existing()) << refuse;
    window->setRootViewController(nullptr);
    screen.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
  }
}

}  // namespace
