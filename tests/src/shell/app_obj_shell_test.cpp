// The application object's shell rules: URLs from other applications (own scheme only, kept
// during start-up, "&&" pairs and the skin keys), the reachability rule on the one monitor,
// and the trading-login rule on the trading tab and the left side page.
#include "shell/qzr_app_obj_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/qzr_helper_image_view.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/net/reachability.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value_text.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/sys/url.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell/qzr_vb_km_left_view_controller.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// Used both for the hub's local server port and for the expected addresses. Nothing has to listen
// on it, because the pages come from a fetch function inside the test.
constexpr int kAppShellPort = 47211;

// Records two results of a URL: the texts of message 3100, which is how the web actions are
// reached, and the texts posted with a theme change. The own scheme is set to qzrtest before each
// test.
class AppObjShellTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    setConfig(sys::Value{{QZRAppObjShell::kOwnSchemeKey, "qzrtest"}});
    qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param& w, const sys::Param&) {
      if (id == 3100) actions.push_back(w.asText());
    });
    themeToken = std::make_unique<sys::ObserverToken>(sys::NotificationCenter::shared().addObserver(
        kQzrNotifiChangeTheme, [this](const sys::Notification& n) { themes.push_back(n.object.asText()); }));
  }
  void TearDown() override {
    // The observer's lambda writes into this fixture, so it is dropped while the fixture is still
    // whole.
    themeToken.reset();
    qzrmsg::setMessageWatcher(nullptr);
    qzrSetSkinIndex(0);
    // The reachability test hands in functions that refer to a local variable of its own. They are
    // removed so that no later change of the network calls them.
    QZRAppObjShell::setLinkControl(nullptr, nullptr);
    net::Reachability::freeShared();
    ShellTest::TearDown();
  }
  // Replaces the whole dictionary instead of adding to it, so a second call also drops the own
  // scheme that SetUp stored.
  static void setConfig(sys::Value dict) { QZRCSystermConfig::getShareClass()->setPDict(std::move(dict)); }
  static std::string storedSkin() {
    auto dict = qzrLoadDictionaryPlist(QZRAppObjShell::kBgColorFile);
    return dict ? sys::dictText(*dict, QZRAppObjShell::kBgColorKey) : std::string();
  }

  std::vector<std::string> actions;
  std::vector<std::string> themes;
  std::unique_ptr<sys::ObserverToken> themeToken;
};

TEST_F(AppObjShellTest, AURLOfTheOwnSchemeReachesTheWebActionsAndMaySetTheSkin) {
  // Until start-up is reported as finished a URL is merely kept, and no action would show up
  // below.
  QZRAppObjShell::startupFinished();
  struct Case {
    std::string url;
    std::string action;  // "" = no message 3100
    std::string stored;  // the stored colour index ("" = none written)
    int32_t skin;
    bool blackTitle;
  };
  // Another scheme or a missing "//" gives no action, while the scheme's case does not matter.
  // Pairs are split at "&&" alone, so in "skinType=1&a=b" the value is "1&a=b" and is stored like
  // that, with skin 1. With SKINTYPE=1 followed by ui=0 the stored value is 1. A 7 is stored as it
  // came, but the skin index becomes 0.
  const std::vector<Case> cases = {
      {"other://10061?skinType=1", "", "", 0, true},
      {"qzrtest:10061?skinType=1", "", "", 0, true},
      {"qzrtest://10061", "10061", "", 0, true},
      {"qzrtest://10061?skinType=1&&a=b", "10061?skinType=1&&a=b", "1", 1, false},
      {"qzrtest://10061?skinType=1&a=b", "10061?skinType=1&a=b", "1&a=b", 1, false},
      {"QZRTEST://10061?UI=0", "10061?UI=0", "0", 0, true},
      {"qzrtest://10061?a=b&&SKINTYPE=1&&ui=0", "10061?a=b&&SKINTYPE=1&&ui=0", "1", 1, false},
      {"qzrtest://10061?skinType=7", "10061?skinType=7", "7", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    qzrSetSkinIndex(0);
    // Removes the colour file of the round before, so that an empty result means this URL stored
    // nothing. Where there is no path, the made-up one makes the removal do nothing.
    std::filesystem::remove(qzrDocumentPlistPath(QZRAppObjShell::kBgColorFile, false).value_or("/nonexistent"));
    actions.clear();
    themes.clear();
    // The answer is true for a URL that is not taken as well, so the recorded actions are what
    // tells the cases apart.
    EXPECT_TRUE(QZRAppObjShell::qzrHandleOpenURL(c.url));
    EXPECT_EQ(actions, c.action.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.action});
    EXPECT_EQ(storedSkin(), c.stored);
    EXPECT_EQ(themes, c.stored.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.action});
    EXPECT_EQ(qzrSkinIndex(), c.skin);
    EXPECT_EQ(qzrBlackTitle(), c.blackTitle);
  }
}

TEST_F(AppObjShellTest, WithoutAConfiguredSchemeNoURLIsTaken) {
  setConfig(sys::Value::object());
  QZRAppObjShell::startupFinished();
  QZRAppObjShell::qzrHandleOpenURL("qzrtest://10061");
  // This URL has nothing in front of "://". A bare comparison would match it with a scheme that is
  // not configured, so it must be turned down too.
  QZRAppObjShell::qzrHandleOpenURL("://10061");
  EXPECT_TRUE(actions.empty());
}

TEST_F(AppObjShellTest, URLsDuringStartUpWaitAndOnlyTheLastIsHandledOnce) {
  EXPECT_TRUE(QZRAppObjShell::qzrHandleOpenURL("qzrtest://first"));
  EXPECT_TRUE(QZRAppObjShell::qzrHandleOpenURL("qzrtest://second"));
  // A URL of another scheme is not kept, so it does not push out the second one, which had
  // replaced the first.
  QZRAppObjShell::qzrHandleOpenURL("other://third");
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(QZRAppObjShell::keptURL(), "qzrtest://second");
  QZRAppObjShell::startupFinished();
  EXPECT_EQ(actions, std::vector<std::string>{"second"});
  // The kept URL was used up by the first report, so a second one must not run it again.
  QZRAppObjShell::startupFinished();
  EXPECT_EQ(actions, std::vector<std::string>{"second"});
  EXPECT_TRUE(QZRAppObjShell::keptURL().empty());
}

TEST_F(AppObjShellTest, ReachabilityClosesAndReconnectsTheLinksOnlyOnAChange) {
  std::vector<std::string> links;
  QZRAppObjShell::setLinkControl([&] { links.push_back("close"); }, [&] { links.push_back("reconnect"); });
  auto observers = QZRAppObjShell::observe();
  auto monitor = net::Reachability::makeShared();
  using S = net::Reachability::Status;
  struct Step {
    S status;
    std::vector<std::string> links;
    int32_t last;
  };
  // The links follow the last reachable status, which a loss leaves as it is. After mobile (2) and
  // a loss, mobile again equals the kept 2 and does nothing, while WiFi (1) differs and
  // reconnects. Each loss closes the links and asks for a reconnect at once.
  const std::vector<Step> steps = {
      {S::ReachableViaWWAN, {"reconnect"}, 2},
      {S::NotReachable, {"close", "reconnect"}, 2},
      {S::ReachableViaWWAN, {}, 2},
      {S::ReachableViaWiFi, {"reconnect"}, 1},
      {S::NotReachable, {"close", "reconnect"}, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.status));
    links.clear();
    monitor->setStatus(s.status);
    EXPECT_EQ(links, s.links);
    EXPECT_EQ(QZRAppObjShell::lastReachableStatus(), s.last);
  }
  // The foreground's re-post with the status unchanged reconnects nothing.
  monitor->setStatus(S::ReachableViaWiFi);
  // Drops whatever the status change itself brought, so that the check covers the direct call
  // alone.
  links.clear();
  QZRAppObjShell::reachabilityChanged();
  EXPECT_TRUE(links.empty());
}

// The trading-login rule on a phone root: a trading tab with a pushed page and the left
// side page showing the logged-in or logged-out web page.
ui::HeadlessWebEngine::FetchResult appShellFetch(const ui::URLRequest& request) {
  // Gives the same small page for each address and names the requested one as final, so tests tell
  // the pages apart by address and not by content.
  ui::HeadlessWebEngine::FetchResult r;
  r.ok = true;
  r.status = 200;
  r.finalURL = request.url;
  r.body = "<html><head><title>t</title></head><body>b</body></html>";
  return r;
}

// Builds a whole phone root: two tabs, the side panel around them and a loaded left page. The
// login rule acts on the second tab's stack and on the left page, so both have to exist before it
// is observed.
class AppObjLoginStateTest : public AppObjShellTest {
protected:
  void SetUp() override {
    AppObjShellTest::SetUp();
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    ui::WebView::setDefaultEngineFactory([] {
      auto engine = std::make_unique<ui::HeadlessWebEngine>(&appShellFetch);
      // Loading within the call lets a test read the left page's address right after it posts a
      // change, with no waiting.
      engine->setSynchronous(true);
      return engine;
    });
    qzrmsg::setLocalServerPort(kAppShellPort);
    setConfig(sys::Value{{qzr_vb_km_LeftViewController::kNoLoginKey, "/left/index.htm"},
                         {qzr_vb_km_LeftViewController::kLoginedKey, "/left/logined.htm"}});
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (int32_t id : {0x10001, 0x10004}) {
      auto nav = qzrUINavigationController::create(std::make_shared<QZRUIBaseViewController>());
      nav->setNPageID(id);
      stacks.push_back(nav);
    }
    // The trading tab is the second stack, the one with page id 0x10004.
    trade = std::dynamic_pointer_cast<ui::NavigationController>(stacks[1]);
    bar = QZRUIBaseTabBarViewController::create();
    bar->setViewControllers(stacks);
    container = bar->makeSidePanelContainer();
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    window->layoutNow();
    qzrSetRootTabBarController(bar);
    bar->didSelectItemByIndex(0);
    qzrUIHelperImageView::qzrShowHelperView(qzr_vb_km_LeftViewController::kGuideImage,
                                           qzr_vb_km_LeftViewController::kGuideKey);
    qzrUIHelperImageView::qzrHelperViewDismiss();
    ui::EventInjector::settle(1);
    bar->initSideViewController();
    // Waits just past the preload time, so that the left page is there when a test starts.
    ui::EventInjector::settle(QZRUIBaseTabBarViewController::kPreloadSeconds + 0.01);
    // Observing starts last, when the tab bar and the left page that the rule works on are in
    // place.
    observers = QZRAppObjShell::observe();
  }
  void TearDown() override {
    // Ends the rule before the login state is reset and the views are taken down, so that it
    // cannot act on a half-dismantled root.
    observers.clear();
    QZRUserInfoDeal::SetTradeLogState(0, 0x9000f, false);
    qzrSetRootTabBarController({});
    qzrSetCurrentNavigationController({});
    window.reset();
    container.reset();
    bar.reset();
    trade.reset();
    ui::WebView::setDefaultEngineFactory(nullptr);
    qzrmsg::setLocalServerPort(0);
    AppObjShellTest::TearDown();
  }
  std::string leftPage() {
    // Gives an empty text when there is no web view, another kind of engine or no load yet, so a
    // comparison fails with a readable message instead of a crash.
    auto top = bar->leftPage()->webView()->getCurWebView();
    auto* engine = top ? dynamic_cast<ui::HeadlessWebEngine*>(top->engine()) : nullptr;
    if (!engine || engine->loadedURLs().empty()) return {};
    // Without the container's check parameter and the loopback server's secret.
    return sys::urlWithoutQueryParameter(sys::urlWithoutQueryParameter(engine->loadedURLs().back(), "QZRREQUESTCRC"),
                                         "qzrsecret");
  }
  static std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(kAppShellPort) + path; }

  std::shared_ptr<QZRUIBaseTabBarViewController> bar;
  std::shared_ptr<ui::ViewController> container;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> trade;
  std::vector<sys::ObserverToken> observers;
};

TEST_F(AppObjLoginStateTest, ALoginAndALogOutSwitchTheLeftPageAndTheLogOutPopsTheTradingTab) {
  ASSERT_NE(bar->leftPage(), nullptr);
  // A second page on the trading tab makes the pop visible: the stack stays at 2 after the login
  // and falls to 1 after the log-out.
  trade->pushViewController(std::make_shared<QZRUIBaseViewController>(), false);
  QZRUserInfoDeal::SetTradeLogState(1, 0x1);
  EXPECT_EQ(leftPage(), url("/left/logined.htm"));
  EXPECT_EQ(trade->viewControllers().size(), 2u);
  QZRUserInfoDeal::SetTradeLogState(0, 0x1);
  EXPECT_EQ(leftPage(), url("/left/index.htm"));
  EXPECT_EQ(trade->viewControllers().size(), 1u);
}

TEST_F(AppObjLoginStateTest, ALoginStateTextWithoutAStateCountsAsALogin) {
  trade->pushViewController(std::make_shared<QZRUIBaseViewController>(), false);
  // The state itself stays logged in for the whole table. With false as the third argument the
  // test posts the changes itself, and the left page is expected to follow the posted text.
  QZRUserInfoDeal::SetTradeLogState(1, 0x1, false);
  struct Case {
    std::string text;
    std::string page;
    std::size_t stack;
  };
  // The part before the bar names the kind of login and the part after it the state, where 0 means
  // logged out. "1|0" has to come last, because it pops the page that the other cases expect to
  // find on the stack.
  const std::vector<Case> cases = {
      {"1", url("/left/logined.htm"), 2},
      {"8|0", url("/left/index.htm"), 2},  // a margin log-out leaves the trading tab alone
      {"1|1", url("/left/logined.htm"), 2},
      {"1|0", url("/left/index.htm"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sys::NotificationCenter::shared().post(kQzrNotifiChangeLoginState, sys::Param(c.text));
    EXPECT_EQ(leftPage(), c.page);
    EXPECT_EQ(trade->viewControllers().size(), c.stack);
  }
}

}  // namespace
