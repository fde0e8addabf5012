// The application launched through its delegate against qzr-sim in-process, on the virtual
// clock, for phone and tablet: start-up runs to the end, the real root replaces the start-up
// screen once, a URL handed over at launch is handled after it, the disclaimer shows once,
// the update offer is checked, no local notification is scheduled, a fresh home gets
// the stock database and the web folders once, and the device registers for pushes, whose
// banner shows in use and whose detail opens the stock from the background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_data_base.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_keychain.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/net/reachability.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/resources.h"
#include "platform/sys/value_text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_app_launch.h"
#include "shell/qzr_app_obj_service.h"
#include "shell/qzr_app_obj_shell.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_push_data_obj.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell/qzr_update.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "web/qzr_http_server.h"
#include "app_sim_fixture.h"

namespace {

using sim::Role;

class AppStartupSimTest : public shelltest::AppSimTest {
protected:
  void SetUp() override {
    AppSimTest::SetUp();
    qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param& w, const sys::Param&) {
      if (id == 3100) actions.push_back(w.asText());
      if (id == 12051) {
        auto stock = w.asObject<qzrStockInfo>();
        stockPages.push_back(stock ? stock->stockCode().value_or("") : "<no stock>");
      }
    });
  }
  void TearDown() override {
    qzrmsg::setMessageWatcher(nullptr);
    AppSimTest::TearDown();
  }

  std::vector<std::string> actions;
  std::vector<std::string> stockPages;  // the stock codes of hub message 12051
};

TEST_P(AppStartupSimTest, TheRealRootReplacesTheStartUpScreenOnce) {
  const bool pad = GetParam() == ui::Idiom::Pad;
  ASSERT_TRUE(launchAndStart(sys::Value{{kQzrLaunchOptionsURLKey, "qzrmobile://10061?skinType=1&&a=b"}}));
  auto service = QZRAppObjService::existing();
  ASSERT_NE(service, nullptr);
  auto root = service->rootTabBarController();
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->viewControllers().empty()) << "the tabs of the profile";
  auto* windowRoot = delegate->window()->rootViewController();
  if (pad) {
    EXPECT_EQ(windowRoot, root.get());
    EXPECT_EQ(service->revealSideViewController(), nullptr);
  } else {
    ASSERT_NE(service->revealSideViewController(), nullptr);
    EXPECT_EQ(windowRoot, service->revealSideViewController().get());
    EXPECT_NE(root->leftPage(), nullptr) << "the side pages are made";
    EXPECT_NE(root->rightPage(), nullptr);
  }
  // What the framework asks of the shell.
  EXPECT_EQ(qzrRootTabBarController(), std::static_pointer_cast<qzrRootTabBar>(root));
  EXPECT_EQ(qzrHostNavigationController(), service->hostNavigationController());
  EXPECT_EQ(qzrStartPageType(), 0x10001);
  auto current = qzrCurrentNavigationController();
  ASSERT_NE(current, nullptr);
  if (pad) {
    // The tablet's profile has no home page ID: the default tab stays selected.
    EXPECT_EQ(current, root->tabNavigationControllers().at(0));
  } else {
    EXPECT_EQ(qzrPageIDOf(current.get()), 0x10001) << "the start tab";
  }
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
  writeScreen(std::string("app_root_") + (pad ? "tablet" : "phone") + ".png");

  // The launch URL is handled once, after the root exists.
  EXPECT_EQ(actions, std::vector<std::string>{"10061?skinType=1&&a=b"});
  EXPECT_EQ(QZRAppObjShell::keptURL(), "");

  // The disclaimer once; its OK sets the user's flag and writes the record.
  auto alert = ui::Alerts::topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "免责条款");
  EXPECT_EQ(alert->tag(), QZRAppObjService::kDisclaimerTag);
  ASSERT_TRUE(ui::Alerts::pressButton(0));
  EXPECT_EQ(qzrUserData::getShareClass()->nMZTKFlag(), 1);
  EXPECT_TRUE(qzrLoadDictionaryPlist(QZRAppObjService::kDisclaimerFlagFile));

  EXPECT_TRUE(ui::Application::shared().scheduledLocalNotifications().empty());

  // The loopback server runs and the links are connected to the simulator.
  auto server = qzrlocalHTTPServer::existingShareInstance();
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->isRunning());
  EXPECT_EQ(qzrmsg::localServerPort(), server->port());

  // A later end of start-up builds nothing again.
  const auto tabs = root->viewControllers();
  QZRAppObj::getShareInstance()->qzrAppObjCallAppViewControl();
  sys::MainLoop::shared().runFor(1);
  EXPECT_EQ(root->viewControllers(), tabs);
  EXPECT_EQ(ui::Alerts::topAlert(), nullptr);
}

TEST_P(AppStartupSimTest, UpdateOfferIsCheckedAtTheEnd) {
  simulator.balancing().setUpdate({1, "http://127.0.0.1:17778/app/update.htm", "请升级"});
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{QZRAppObjService::kDisclaimerFlagKey, "1"}},
                                     QZRAppObjService::kDisclaimerFlagFile));
  ASSERT_TRUE(launchAndStart());
  auto alert = ui::Alerts::topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "建议升级") << "no disclaimer a second time, the update prompt instead";
}

TEST_P(AppStartupSimTest, AFreshHomeGetsTheStockDataBaseAndTheWebFoldersOnce) {
  ASSERT_TRUE(launchAndStart());
  ASSERT_TRUE(ui::Alerts::pressButton(0));  // the disclaimer
  writeScreen(std::string("app_root_start_") + (GetParam() == ui::Idiom::Pad ? "tablet" : "phone") + ".png");
  ASSERT_TRUE(qzrWaitForStockDataBase());
  const auto db = sys::Home::documentsDir() / kQzrStockDataBaseName;
  ASSERT_TRUE(sys::exists(db));
  for (const char* folder : {"service", "pub", "left", "kmlcajax", "Investment_ajax", "sjkh"}) {
    EXPECT_TRUE(FileExists(qzrHttpfilepath(folder))) << folder;
  }
  const auto stamp = std::filesystem::last_write_time(db);
  const auto page = qzrHttpfilepath("left/index.htm.d");
  ASSERT_TRUE(sys::exists(page));
  std::filesystem::remove(page);

  // A second start of the same home copies nothing again.
  delegate->window()->setRootViewController(nullptr);
  delegate.reset();
  QZRAppObjService::freeShareInstance();
  QZRAppObj::freeShareInstance();
  QZRAppObjService::getShareInstance();
  // What the second process's background preparation runs.
  ASSERT_TRUE(qzrPrepareStockDataBase());
  EXPECT_EQ(std::filesystem::last_write_time(db), stamp);
  EXPECT_FALSE(sys::exists(page)) << "a folder copied once is not refreshed";
}

// The end of start-up registers the device with the push service; a sample push shows its
// banner over the home page while in use, and opened from the background it opens its stock.
TEST_P(AppStartupSimTest, StartUpRegistersTheDeviceAndPushesReachTheirPages) {
  const bool pad = GetParam() == ui::Idiom::Pad;
  qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value("QZRU-KEPT"));
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{QZRAppObjService::kDisclaimerFlagKey, "1"}},
                                     QZRAppObjService::kDisclaimerFlagFile));
  ASSERT_TRUE(launchAndStart());
  const std::string token = qzrDeviceTokenFromDescription(ui::Device::current().remoteNotificationToken());
  // 10120 with the kept id and 44804; the 10120 answer sends 44804 once more.
  ASSERT_TRUE(sys::MainLoop::shared().runUntil(
      [&] { return simRequestsOf(10120).size() == 1 && simRequestsOf(44804).size() == 2; }, 10));
  EXPECT_EQ(lastSimRequest(10120).field("uniqueid"), "QZRU-KEPT");
  EXPECT_EQ(lastSimRequest(10120).field("devicetype"), pad ? "1" : "0");
  auto held = simulator.push().token(token);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->uniqueId, "QZRU-KEPT");
  ASSERT_TRUE(simulator.push().device("QZRU-KEPT"));
  EXPECT_EQ(simulator.push().device("QZRU-KEPT")->certType, pad ? "3" : "1");

  std::ifstream in(sys::Resources::root() / "push" / "stock-alert.json");
  const auto payload = sys::Value::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
  auto& app = ui::Application::shared();
  app.deliverRemoteNotification(payload);
  auto bar = qzrStatusBar::sharedView();
  ASSERT_TRUE(bar->isShowing());
  EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
  writeScreen(std::string("push_banner_") + (pad ? "tablet" : "phone") + ".png");
  qzrStatusBar::dismiss();
  EXPECT_TRUE(stockPages.empty());

  app.enterBackground();
  app.openFromRemoteNotification(payload);
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return !stockPages.empty(); }, 10));
  EXPECT_EQ(stockPages, std::vector<std::string>{"600000"});
  EXPECT_EQ(lastSimRequest(41048).field("uniqueid"), "QZRU-KEPT");
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, AppStartupSimTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Pad ? "Tablet" : "Phone"; });

}  // namespace
