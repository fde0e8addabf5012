// The application delegate: the launch dictionary, background and foreground driven by the
// application states, the login-failure alert and its dismissal, the orientation and portrait
// rules, and push registration by device model.
#include "shell/qzr_app_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_comm_services.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/net/reachability.h"
#include "platform/sys/app_info.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_obj_service.h"
#include "shell/qzr_app_obj_shell.h"
#include "shell/qzr_push_data_obj.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A page with chosen orientations.
class AppDelegateOrientedPage : public QZRUIBaseViewController {
public:
  // The mask is fixed at construction, so a test can tell whether an answer from the delegate came
  // from this page or from one of its own rules.
  explicit AppDelegateOrientedPage(unsigned mask) : mask_(mask) {}
  unsigned supportedInterfaceOrientations() const override { return mask_; }

private:
  unsigned mask_;
};

// Every test gets a new window and delegate, while the application, device, notification center
// and shared instances are process-wide. The fixture puts two recorders between the delegate and
// those globals: calls holds what would go to the application service, and pushMessages holds the
// push messages sent through qzrmsg.
class AppDelegateTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Each call is copied, so its dictionaries can still be examined after the launch has
    // returned. The true result tells the caller that the call was handled.
    QZRAppObj::setServiceEntry([this](QZRAppObj&, const qzrAppServiceCall& call, std::weak_ptr<sys::Object>) {
      calls.push_back(call);
      return true;
    });
    // The watcher sees other messages too, so only id 3216 is kept, as a pair of the text in the
    // first parameter and the number in the second. Tests can then compare the whole list, and an
    // extra push message fails them.
    qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      if (id == 3216) pushMessages.emplace_back(w.asText(), l.asInt());
    });
    // The window comes first because the delegate is created with it, and the launch test expects
    // this same object back in the service call.
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    delegate = qzrAppDelegate::create(window);
  }
  void TearDown() override {
    // The watcher captures this, so it has to be gone before the fixture is destroyed. A message
    // sent later would otherwise append to a dead vector.
    qzrmsg::setMessageWatcher(nullptr);
    QZRAppObjService::install();
    qzrSetCurrentNavigationController({});
    // State 0 over mask 0xfffff clears the low twenty bits, which include the 0x40000, 0x10000 and
    // 0x1 that the login test sets. Login state is global and would otherwise reach the next test.
    QZRUserInfoDeal::SetTradeLogState(0, 0xfffff, false);
    delegate.reset();
    window.reset();
    // The shared instances outlive the fixture. Freeing them keeps a stored token, push dictionary
    // or network status from leaking into the next test.
    QZRAppObj::freeShareInstance();
    qzrPushDataObj::freeShareInstance();
    net::Reachability::freeShared();
    // Dismissing the login alert leaves the volume at -1, so it is put back to 0 here.
    qzrSetLogVolume(0);
    ShellTest::TearDown();
  }
  // Object keys are listed before value keys, each group in its container's own order. The launch
  // test compares the whole list, so an unexpected key fails as surely as a missing one.
  static std::vector<std::string> keysOf(const qzrAppServiceCall& call) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : call.objects) keys.push_back(k);
    for (const auto& [k, v] : call.values.items()) keys.push_back(k);
    return keys;
  }
  // The failure travels through the shared notification center, not through a direct call, so the
  // delegate's own subscription is exercised too. Tests using this launch the delegate first.
  void loginFail(const std::string& text) {
    sys::NotificationCenter::shared().post(kQzrNotifiCheckUserLoginFail, sys::Param(text));
  }

  std::vector<qzrAppServiceCall> calls;
  std::vector<std::pair<std::string, int64_t>> pushMessages;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrAppDelegate> delegate;
};

// Each case launches a new delegate and checks the single service call it makes. A payload holding
// aps is taken out of the options and passed on alone; a URL launch, or a push without aps, passes
// the whole options dictionary on.
TEST_F(AppDelegateTest, TheLaunchDictionaryByLaunchOptions) {
  const sys::Value push = {{"aps", {{"alert", "hi"}, {"att", "1|20|x"}}}};
  const sys::Value byURL = {{"UIApplicationLaunchOptionsURLKey", "qzrmobile://10061"}};
  const sys::Value pushWithoutAps = {{qzrAppDelegate::kLaunchOptionsRemoteNotificationKey, {{"att", "1|2"}}}};
  struct Case {
    const char* name;
    std::optional<sys::Value> options;
    // An empty value means that the qzrPushInfo key must be absent, not present with an empty
    // value.
    std::optional<sys::Value> pushInfo;
  };
  const std::vector<Case> cases = {
      {"no options", std::nullopt, std::nullopt},
      {"a push with aps", sys::Value{{qzrAppDelegate::kLaunchOptionsRemoteNotificationKey, push}}, push},
      {"by URL", byURL, byURL},
      {"a push without aps", pushWithoutAps, pushWithoutAps},
  };
  // The first case has to create the application object itself, because the mask ends at 1 only in
  // a launch that creates it. Later cases find the object already there and keep 7.
  QZRAppObj::freeShareInstance();
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    auto d = qzrAppDelegate::create(window);
    EXPECT_TRUE(d->didFinishLaunchingWithOptions(c.options));
    // Log mask 7 holds until the application object is made, which sets 1.
    EXPECT_EQ(qzrLogMask(), first ? 1 : 7);
    first = false;
    // A fatal check, since calls[0] is read next and would be out of range if the launch made no
    // call.
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls[0];
    EXPECT_EQ(keysOf(call), c.pushInfo ? (std::vector<std::string>{"APP", "BlackTitle", "qzrPushInfo"})
                                       : (std::vector<std::string>{"APP", "BlackTitle"}));
    const auto& app = call.objects.at("APP");
    // The APP list is positional: window, navigation controller, delegate, then a text. The size
    // is asserted first because all four places are indexed below.
    ASSERT_EQ(app.size(), 4u);
    EXPECT_EQ(app[0].object, window);
    EXPECT_NE(std::dynamic_pointer_cast<ui::NavigationController>(app[1].object), nullptr);
    EXPECT_EQ(app[2].object, d);
    EXPECT_EQ(app[3].text, "3400");
    EXPECT_EQ(call.values["BlackTitle"], sys::Value::array({"1"}));
    if (c.pushInfo) { EXPECT_EQ(call.values["qzrPushInfo"], *c.pushInfo); }
    EXPECT_EQ(d->pushOptions(), c.pushInfo);
    // The application object survives from case to case, so this shows that the host delegate is
    // replaced at each launch and does not stay with the first one.
    EXPECT_EQ(QZRAppObj::hostDelegate(), d);
  }
}

TEST_F(AppDelegateTest, PushRegistrationIsAskedForExceptOnASimulator) {
  // The counter belongs to the shared application and may already be above zero, so the test
  // checks the difference and not an absolute count.
  const int before = ui::Application::shared().remoteNotificationRegistrations();
  delegate->didFinishLaunchingWithOptions(std::nullopt);
  EXPECT_EQ(ui::Application::shared().remoteNotificationRegistrations(), before + 1);
  ui::Device::current().setModel("iPhone Simulator");
  qzrAppDelegate::create(window)->didFinishLaunchingWithOptions(std::nullopt);
  EXPECT_EQ(ui::Application::shared().remoteNotificationRegistrations(), before + 1);
  // Pushes and tokens go to the push object unchanged.
  delegate->didRegisterForRemoteNotificationsWithDeviceToken("<0a0b>");
  delegate->didReceiveRemoteNotification(sys::Value{{"aps", {{"att", "1|2"}}}});
  // The angle brackets are dropped on the way: "<0a0b>" is stored as "0a0b". The push dictionary
  // below is kept whole, with its aps level.
  EXPECT_EQ(qzrPushDataObj::getShareInstance()->deviceToken(), "0a0b");
  EXPECT_EQ(qzrPushDataObj::getShareInstance()->pushInfo(), (sys::Value{{"aps", {{"att", "1|2"}}}}));
}

TEST_F(AppDelegateTest, BackgroundAndForegroundFollowTheApplicationStates) {
  std::vector<std::string> log;
  // The service hooks and the notification observers write to one log, so the order between the
  // two kinds of event can be checked, not just that each happened.
  delegate->setServices({[&] { log.push_back("proxy"); }, [&] { log.push_back("stop"); },
                         [&] { log.push_back("start"); }, [&] { log.push_back("close"); },
                         [&] { log.push_back("reconnect"); }});
  auto& app = ui::Application::shared();
  app.setDelegate(delegate);
  // Declared after log, the tokens are destroyed before it, and the observers write to log by
  // reference.
  std::vector<sys::ObserverToken> tokens;
  auto& center = sys::NotificationCenter::shared();
  for (const char* name : {ui::ApplicationWillResignActiveNotification, ui::ApplicationDidEnterBackgroundNotification,
                           ui::ApplicationWillEnterForegroundNotification, ui::ApplicationDidBecomeActiveNotification}) {
    tokens.push_back(center.addObserver(name, [&log, name](const sys::Notification&) { log.push_back(name); }));
  }
  tokens.push_back(center.addObserver(std::string(net::kReachabilityChangedNotification),
                                      [&](const sys::Notification& n) { log.push_back("reach " + std::to_string(n.object.asInt())); }));

  // Without a monitor the foreground posts nothing about the network.
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), ui::ApplicationState::Background);
  // The application is already in the background, so this repeat must add nothing. The expected
  // log holds a single stop and close before the foreground steps.
  app.enterBackground();
  app.enterForeground();
  EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
  EXPECT_EQ(log, (std::vector<std::string>{ui::ApplicationWillResignActiveNotification, "stop", "close",
                                           ui::ApplicationDidEnterBackgroundNotification, "proxy", "stop", "start",
                                           "reconnect", ui::ApplicationWillEnterForegroundNotification,
                                           ui::ApplicationDidBecomeActiveNotification}));
  log.clear();
  net::Reachability::makeShared("www.example.com")->setStatus(net::Reachability::Status::ReachableViaWWAN);
  // Cleared again so that anything posted while the monitor was made or its status set stays out
  // of the comparison.
  log.clear();
  app.enterBackground();
  app.enterForeground();
  // With a monitor present, the same sequence gains one entry, "reach 2", carrying the WWAN status
  // as a number. It comes after reconnect and before the will-enter-foreground notification.
  EXPECT_EQ(log, (std::vector<std::string>{ui::ApplicationWillResignActiveNotification, "stop", "close",
                                           ui::ApplicationDidEnterBackgroundNotification, "proxy", "stop", "start",
                                           "reconnect", "reach 2", ui::ApplicationWillEnterForegroundNotification,
                                           ui::ApplicationDidBecomeActiveNotification}));
  EXPECT_EQ(net::Reachability::shared()->hostName(), "www.example.com");
}

TEST_F(AppDelegateTest, TwoLoginFailuresShowOneAlertAndLogOutTwice) {
  delegate->didFinishLaunchingWithOptions(std::nullopt);
  auto nav = qzrUINavigationController::create(std::make_shared<QZRUIBaseViewController>());
  qzrSetCurrentNavigationController(nav);
  std::vector<std::string> changes;
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiChangeLoginState, [&](const sys::Notification& n) { changes.push_back(n.object.asText()); });
  // The alert from the first round is still up in the second, yet the logout and the return to the
  // root page must happen again in full.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QZRUserInfoDeal::SetTradeLogState(1, 0x40000 | 0x10000 | 0x1);
    nav->pushViewController(std::make_shared<QZRUIBaseViewController>(), false);
    // Logging in and pushing a page may post changes of their own, so only those caused by the
    // failure are kept.
    changes.clear();
    loginFail("会话已失效");
    // Each entry is a mask and its new state. In hex the masks are 0x40000, 0x10000 and 0x9000f;
    // the last covers the 0x1 bit set above, so the three together bring the login mask to 0.
    EXPECT_EQ(changes, (std::vector<std::string>{"262144|0", "65536|0", "589839|0"}));
    EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  ASSERT_NE(delegate->loginFailAlert(), nullptr);
  EXPECT_TRUE(delegate->loginFailAlert()->isVisible());
  EXPECT_EQ(delegate->loginFailAlert()->message(), "会话已失效");
  EXPECT_EQ(delegate->loginFailAlert()->tag(), qzrAppDelegate::kLoginFailAlertTag);
  EXPECT_TRUE(delegate->bShowAlert());
  // Another notification name is not this rule's.
  delegate->CheckUserLoginState({"Other", sys::Param("x"), nullptr});
}

TEST_F(AppDelegateTest, DismissingTheAlertReplaysTheLaunchPushAndClearsTheBadge) {
  delegate->didFinishLaunchingWithOptions(
      sys::Value{{qzrAppDelegate::kLaunchOptionsRemoteNotificationKey, {{"aps", {{"att", "1|公告|9"}}}}}});
  ui::Application::shared().setApplicationIconBadgeNumber(3);
  loginFail("x");
  auto alert = delegate->loginFailAlert();
  ASSERT_NE(alert, nullptr);
  alert->pressButton(0);
  EXPECT_FALSE(delegate->bShowAlert());
  EXPECT_EQ(qzrLogVolume(), -1);
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  // The att text of the launch push arrives unsplit, exactly once, with 6 as the second parameter.
  EXPECT_EQ(pushMessages, (std::vector<std::pair<std::string, int64_t>>{{"1|公告|9", 6}}));
  // A new failure shows a new alert.
  loginFail("y");
  EXPECT_TRUE(delegate->bShowAlert());
}

TEST_F(AppDelegateTest, WithoutALaunchPushTheDismissalOnlyClearsTheBadge) {
  // A URL launch also leaves its options as push info, so this shows that stored options without
  // aps send no message.
  delegate->didFinishLaunchingWithOptions(sys::Value{{"UIApplicationLaunchOptionsURLKey", "qzrmobile://1"}});
  ui::Application::shared().setApplicationIconBadgeNumber(3);
  loginFail("x");
  delegate->loginFailAlert()->pressButton(0);
  EXPECT_TRUE(pushMessages.empty());
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, TheAlertTitleFallsBack) {
  auto config = QZRCSystermConfig::getShareClass();
  config->setStrMainTitle("主标题");
  EXPECT_EQ(qzrAppDelegate::loginFailTitle(), "主标题");
  config->setStrMainTitle("");
  const std::string display = sys::AppInfo::value("CFBundleDisplayName");
  // The configured title wins, then the bundle's display name, then a fixed text. The display name
  // depends on how the test binary is packaged, so the expected value is worked out at run time.
  EXPECT_EQ(qzrAppDelegate::loginFailTitle(), display.empty() ? "K汇财讯" : display);
}

TEST_F(AppDelegateTest, OrientationMasks) {
  EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(), 2u) << "no navigation controller";
  auto page = std::make_shared<AppDelegateOrientedPage>(ui::InterfaceOrientationMaskAllButUpsideDown);
  auto nav = qzrUINavigationController::create(page);
  qzrSetCurrentNavigationController(nav);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(), ui::InterfaceOrientationMaskAllButUpsideDown);
  page->presentViewController(std::make_shared<QZRUIBaseViewController>(), false);
  EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(), 2u) << "a presenting page";
  // The page is still presenting here, so 24 shows that the pad answer takes precedence over the
  // rule that just gave 2.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(), 24u);
}

TEST_F(AppDelegateTest, APhonePageShownSidewaysTurnsTheDeviceBack) {
  auto nav = qzrUINavigationController::create(std::make_shared<QZRUIBaseViewController>());
  struct Case {
    ui::Idiom idiom;
    std::string className;
    ui::InterfaceOrientation before;
    ui::InterfaceOrientation after;
  };
  // The class name is supplied at run time, so the exemption by name can be tested without
  // building the real page.
  class NamedPage : public QZRUIBaseViewController {
  public:
    explicit NamedPage(std::string n) : n_(std::move(n)) {}
    std::string className() const override { return n_; }

  private:
    std::string n_;
  };
  using O = ui::InterfaceOrientation;
  // Only a phone in landscape with an ordinary page is turned to portrait. The named quotes page,
  // a phone already in portrait, and a pad keep their orientation.
  const std::vector<Case> cases = {
      {ui::Idiom::Phone, "qzrAnyPage", O::LandscapeLeft, O::Portrait},
      {ui::Idiom::Phone, "qzrAnyPage", O::LandscapeRight, O::Portrait},
      {ui::Idiom::Phone, "qzrUIHQHoriViewController_iphone", O::LandscapeLeft, O::LandscapeLeft},
      {ui::Idiom::Phone, "qzrAnyPage", O::Portrait, O::Portrait},
      {ui::Idiom::Pad, "qzrAnyPage", O::LandscapeLeft, O::LandscapeLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    ui::Device::current().setIdiom(c.idiom);
    // The device is shared and the previous case may have turned it, so the starting orientation
    // is set anew for each case.
    ui::Device::current().setOrientation(c.before);
    NamedPage page(c.className);
    delegate->willShowViewController(*nav, page, false);
    EXPECT_EQ(ui::Device::current().orientation(), c.after);
  }
}

}  // namespace
