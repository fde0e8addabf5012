// The client as it runs, in-process against qzr-sim on the virtual clock, for phone and
// tablet: launched through the application delegate, start-up balances against the
// simulator and connects every link, the real root replaces the start-up screen and both
// pictures are written; a URL handed over at launch is handled once the root exists; the
// push that launched it asks for its detail; a trip to the background closes the links and
// stops the loopback server, the return reconnects and restarts them; a change of the
// network's reachability closes and reconnects the links; the end releases
// what the delegate holds. With QZR_UI_SAMPLE_DIR set the pictures go there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_run.h"
#include "walk.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_msg_host.h"
#include "platform/net/reachability.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_push_data_obj.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "sim/engine/simulator.h"
#include "sim_config.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_http_server.h"

namespace {

using sim::Role;

// The links start-up makes, with their simulator roles.
struct AppRunLink {
  const char* name;
  std::shared_ptr<qzrMoblieStockComm> (*existing)();
  Role role;
};
const AppRunLink kStartupLinks[] = {
    {"trade", &qzrMoblieStockComm::getInstance, Role::Trade},
    {"quotes", &qzrMoblieStockComm::gethqInstance, Role::Quotes},
    {"info", &qzrMoblieStockComm::getzxInstance, Role::Info},
};

bool linkOpen(const AppRunLink& link) {
  auto comm = link.existing();
  auto socket = comm ? comm->dataSocket() : nullptr;
  return socket && socket->sessionflag() == kQzrLinkOpen;
}

class AppRunSimTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    ASSERT_TRUE(simulator.startAllRoles());
    ASSERT_TRUE(apptest::writeConfigurationFor(home(), apptest::simulatorPorts(simulator)));
    watcher_ = [this](int64_t id, const sys::Param& w, const sys::Param&) {
      if (id != 3100) return;
      urlMessages.push_back(w.asText());
      // Whether the real root had replaced the start-up screen when the message came.
      ui::ViewController* root = run && run->window() ? run->window()->rootViewController() : nullptr;
      rootAtUrlMessage.push_back(root && !dynamic_cast<QZRInitViewController*>(root));
    };
    qzrmsg::setMessageWatcher(watcher_);
  }
  void TearDown() override {
    qzrmsg::setMessageWatcher(nullptr);
    run.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    metrics_.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  bool tablet() const { return GetParam(); }
  std::filesystem::path shots() const {
    const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
    return dir && *dir ? std::filesystem::path(dir) : home() / "shots";
  }
  QzrAppRunSettings settings() const {
    QzrAppRunSettings s;
    s.tablet = tablet();
    s.shots = shots();
    return s;
  }
  // Launches and runs until the real root is built and every start-up link is open.
  void launchUntilRoot(QzrAppRunSettings s) {
    run = std::make_unique<QzrAppRun>(std::move(s), [this](const std::string& line) { said.push_back(line); });
    run->launch();
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return run->rootBuilt(); }, 60)) << saidText();
    for (const auto& link : kStartupLinks) {
      ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return linkOpen(link); }, 20)) << link.name;
    }
  }
  std::string saidText() const {
    std::string text;
    for (const auto& line : said) text += line + "\n";
    return text;
  }
  bool saidLine(const std::string& start) const {
    for (const auto& line : said) {
      if (line.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  sim::Simulator simulator;
  std::unique_ptr<QzrAppRun> run;
  std::vector<std::string> said;
  std::vector<std::string> urlMessages;
  std::vector<bool> rootAtUrlMessage;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  qzrmsg::MessageWatcher watcher_;
};

TEST_P(AppRunSimTest, StartUpBalancesConnectsAndBuildsTheRealRootWithItsPictures) {
  launchUntilRoot(settings());
  EXPECT_TRUE(run->startupFinished());
  // Balancing took the simulator's answer.
  auto list = QZRServerListDeal::getShareClass();
  EXPECT_EQ(list->ayJHAddList(), std::vector<std::string>{"127.0.0.1"});
  EXPECT_NE(QZRServerListDeal::GetJHSysDate(), 0);
  for (const auto& link : kStartupLinks) {
    EXPECT_EQ(link.existing()->dataSocket()->hostport(), simulator.port(link.role)) << link.name;
    // The client's connect can finish before the simulator's accept has been handled.
    EXPECT_TRUE(simulator.waitForConnection(link.role).has_value()) << link.name;
    EXPECT_TRUE(saidLine(std::string("[") + link.name + "] link 127.0.0.1:")) << link.name << "\n" << saidText();
  }
  // The real root: the tab bar itself on a tablet, the side-panel container around it on a phone.
  ui::ViewController* root = run->window()->rootViewController();
  ASSERT_TRUE(root);
  if (tablet()) {
    EXPECT_NE(dynamic_cast<QZRUIBaseTabBarViewController*>(root), nullptr) << root->className();
  } else {
    EXPECT_NE(dynamic_cast<ui::SidePanelController*>(root), nullptr) << root->className();
  }
  EXPECT_TRUE(qzrRootTabBarController());
  EXPECT_TRUE(qzrCurrentNavigationController());
  // The loopback server was started at start-up.
  auto server = qzrlocalHTTPServer::existingShareInstance();
  ASSERT_TRUE(server);
  EXPECT_TRUE(server->isRunning());
  EXPECT_GT(server->port(), 0);
  // The run tells where a browser finds the service tab's page, secret included.
  const std::string webUrl = "QZR-WEB-URL http://127.0.0.1:" + std::to_string(server->port()) +
                             "/service/index.htm?qzrsecret=" + qzrHTTPSecret();
  EXPECT_TRUE(sys::MainLoop::shared().runUntil([&] { return saidLine(webUrl); }, 5)) << saidText();
  // The start-up screen was pictured as start-up finished, the first tab a little later.
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return run->pictures().size() == 2; }, 5)) << saidText();
  EXPECT_EQ(run->pictures(), (std::vector<std::filesystem::path>{run->startupPicture(), run->firstTabPicture()}));
  for (const auto& picture : run->pictures()) {
    ASSERT_TRUE(std::filesystem::exists(picture)) << picture;
    EXPECT_GT(std::filesystem::file_size(picture), 1000u) << picture;
  }
  EXPECT_TRUE(std::filesystem::exists(documents() / "qzrstock.db"));
}

// A home that cannot be written is told in the window in the customer's words only.
TEST_P(AppRunSimTest, AHomeThatCannotBeWrittenIsToldInTheWindowInTheCustomersWords) {
  auto s = settings();
  s.homeProblem = "cannot create files in " + documents().string() + ": Permission denied";
  launchUntilRoot(s);
  const std::string told = "无法写入数据文件夹，本次运行不会保存自选股、账号和设置。";
  std::vector<std::string> shown;  // every message on screen (the disclaimer may be among them)
  const auto ours = [&] {
    return std::find_if(shown.begin(), shown.end(), [&](const std::string& text) { return text.rfind(told, 0) == 0; });
  };
  ASSERT_TRUE(qzrtest::pumpUntil([&] {
    shown.clear();
    for (const auto& box : QZRUIMessageBox::openBoxes()) shown.push_back(box->m_nsContent());
    for (const auto& alert : ui::Alerts::visible())
      if (auto view = std::dynamic_pointer_cast<ui::AlertView>(alert)) shown.push_back(view->message());
    return ours() != shown.end();
  })) << saidText();
  EXPECT_EQ(*ours(), told);
}

TEST_P(AppRunSimTest, AURLHandedOverAtLaunchIsHandledOnceTheRootExists) {
  auto s = settings();
  s.openURL = "qzrmobile://10061?skinType=1&&a=b";
  launchUntilRoot(s);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !urlMessages.empty(); })) << saidText();
  qzrtest::settle();
  EXPECT_EQ(urlMessages, std::vector<std::string>{"10061?skinType=1&&a=b"});
  EXPECT_EQ(rootAtUrlMessage, std::vector<bool>{true});
  // A URL after start-up is handled at once; one of another scheme is not.
  EXPECT_TRUE(run->delegate()->handleOpenURL("otherapp://10062"));
  EXPECT_EQ(urlMessages.size(), 1u);
  EXPECT_TRUE(run->delegate()->handleOpenURL("qzrmobile://10062?a=1"));
  ASSERT_EQ(urlMessages.size(), 2u);
  EXPECT_EQ(urlMessages[1], "10062?a=1");
}

TEST_P(AppRunSimTest, ThePushThatLaunchedTheApplicationAsksForItsDetail) {
  auto s = settings();
  s.push = sys::Value{{"aps", {{"alert", "新消息"}, {"att", "1|2|20260101"}}}};
  launchUntilRoot(s);
  EXPECT_EQ(run->delegate()->pushOptions(), s.push);
  // The detail request keeps the attachment it sends.
  ASSERT_TRUE(qzrtest::pumpUntil([] { return !qzrPushDataObj::getShareInstance()->strPushInfo().empty(); }));
  EXPECT_EQ(qzrPushDataObj::getShareInstance()->strPushInfo(), "1|2|20260101");
}

TEST_P(AppRunSimTest, BackgroundClosesTheLinksAndTheServerAndTheForegroundReopensThem) {
  launchUntilRoot(settings());
  std::map<Role, std::vector<sim::ConnectionId>> before;
  for (const auto& link : kStartupLinks) before[link.role] = simulator.connections(link.role);

  ui::Application::shared().enterBackground();
  EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Background);
  EXPECT_FALSE(qzrlocalHTTPServer::existingShareInstance()->isRunning());
  for (const auto& link : kStartupLinks) {
    EXPECT_TRUE(link.existing()) << link.name << ": the link object stays";
    EXPECT_FALSE(linkOpen(link)) << link.name;
    EXPECT_TRUE(simulator.waitForConnectionCount(link.role, 0)) << link.name << ": the simulator saw the close";
  }

  ui::Application::shared().enterForeground();
  EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Active);
  EXPECT_TRUE(qzrlocalHTTPServer::existingShareInstance()->isRunning());
  for (const auto& link : kStartupLinks) {
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return linkOpen(link); }, 20)) << link.name;
    // Open at the client once its connect finished, which can be before the simulator has
    // taken the connection in: it is waited for there as well.
    ASSERT_TRUE(simulator.waitForConnectionCount(link.role, 1)) << link.name;
    const auto now = simulator.connections(link.role);
    ASSERT_EQ(now.size(), 1u) << link.name;
    EXPECT_NE(now, before[link.role]) << link.name << ": a new connection";
  }
}

// The network monitor (WiFi, 1, as the application made it) going 1 -> 0 -> 1 -> 2 -> 0:
// losing the network closes every link's connection and reconnects it; coming back with the
// last reachable status changes nothing; another reachable status asks every link to
// reconnect, which leaves an open link as it is.
TEST_P(AppRunSimTest, ReachabilityChangesCloseAndReconnectTheLinksAtTheSimulator) {
  launchUntilRoot(settings());
  auto monitor = net::Reachability::shared();
  ASSERT_TRUE(monitor) << "made by the application object";
  const auto connectionsNow = [&] {
    std::map<Role, std::vector<sim::ConnectionId>> now;
    for (const auto& link : kStartupLinks) now[link.role] = simulator.connections(link.role);
    return now;
  };
  using Status = net::Reachability::Status;
  struct Step {
    Status status;
    bool reconnects;
  };
  for (const Step& step : {Step{Status::NotReachable, true}, Step{Status::ReachableViaWiFi, false},
                           Step{Status::ReachableViaWWAN, false}, Step{Status::NotReachable, true}}) {
    SCOPED_TRACE(static_cast<int>(step.status));
    const auto before = connectionsNow();
    monitor->setStatus(step.status);
    for (const auto& link : kStartupLinks) {
      if (step.reconnects) {
        ASSERT_TRUE(sys::MainLoop::shared().runUntil(
            [&] { return simulator.connections(link.role) != before.at(link.role); }, 20))
            << link.name << ": the old connection was closed";
      }
      ASSERT_TRUE(sys::MainLoop::shared().runUntil(
          [&] { return linkOpen(link) && simulator.connections(link.role).size() == 1; }, 20))
          << link.name;
    }
    qzrtest::settle();
    const auto after = connectionsNow();
    for (const auto& link : kStartupLinks) {
      EXPECT_EQ(after.at(link.role) != before.at(link.role), step.reconnects) << link.name;
    }
  }
}

TEST_P(AppRunSimTest, TheEndTerminatesAndReleasesWhatTheDelegateHolds) {
  launchUntilRoot(settings());
  int terminations = 0;
  auto token = sys::NotificationCenter::shared().addObserver(ui::ApplicationWillTerminateNotification,
                                                             [&](const sys::Notification&) { ++terminations; });
  auto window = run->window();
  run->end();
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(window->rootViewController());
  for (const auto& link : kStartupLinks) EXPECT_FALSE(link.existing()) << link.name;
  EXPECT_FALSE(qzrlocalHTTPServer::existingShareInstance());
  EXPECT_FALSE(qzrCurrentNavigationController());
  EXPECT_FALSE(ui::Application::shared().delegate());
  for (const auto& link : kStartupLinks) {
    EXPECT_TRUE(simulator.waitForConnectionCount(link.role, 0)) << link.name;
  }
  run->end();  // a second end does nothing
  EXPECT_EQ(terminations, 1);
}

// The walk of pushes: in use each sample shows its banner; opened from the background the
// detail goes to the simulator (41048 with the sample's socid) and its answer to the hub.
TEST_P(AppRunSimTest, ThePushWalkShowsBannersAndAsksForTheDetailsOfOpenedPushes) {
  launchUntilRoot(settings());
  std::vector<int64_t> opened;
  qzrmsg::setMessageWatcher([&](int64_t id, const sys::Param&, const sys::Param&) {
    if (id == 12051 || id == 3216) opened.push_back(id);
  });
  QzrActionContext context;
  context.shots = shots();
  context.rootBuilt = [this] { return run->rootBuilt(); };
  context.say = [this](const std::string& line) { said.push_back(line); };
  const auto walk = std::filesystem::path(QZR_SOURCE_DIR) / "resources/walks/push.walk";
  const QzrWalkOutcome outcome = qzrRunWalk(walk, context);
  EXPECT_EQ(outcome.status, 0) << outcome.message << "\n" << saidText();
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return opened.size() == 2; }, 20)) << saidText();
  EXPECT_EQ(opened, (std::vector<int64_t>{3216, 12051}));
  std::vector<std::string> details;
  for (const auto& record : simulator.requests()) {
    if (record.request.action == 41048) details.push_back(record.request.field("socid"));
  }
  EXPECT_EQ(details, (std::vector<std::string>{"M20261215001", "A20261215001"}));
  EXPECT_EQ(context.pictures.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Device, AppRunSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
