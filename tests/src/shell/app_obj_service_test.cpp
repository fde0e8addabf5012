// The application object's service entry: its refusals and their log lines, the first call
// that puts up the start-up screen, the credentials and the skin taken from the host's
// dictionary, and the page types of later calls, seen through a recording hub.
#include "shell/qzr_app_obj_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/qzr_app_obj.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_popup_pages.h"
#include "core/qzr_http_private.h"
#include "core/qzr_message_box.h"
#include "core/qzr_notification_names.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/net/reachability.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_app_launch.h"
#include "shell/qzr_app_obj_shell.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_push_data_obj.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell_fixture.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "web/qzr_comm_request_view.h"

namespace {

using shelltest::ShellTest;

// Stands for the host application's object. It goes in as the third "APP" element and as the
// second argument of callService, and no test reads anything back from it.
class AppServiceHost : public sys::Object {
public:
  std::string className() const override { return "AppServiceHost"; }
};

// One hub message as the watcher saw it, kept in sending order. stock is filled while the message
// is being delivered and stays empty when w holds no stock record.
struct AppServiceMessage {
  int64_t id;
  sys::Param w;
  sys::Param l;
  std::string stock;  // "code|name|type" of a stock record in w (records live only for the call)
};

// What the log's detail lines say while a call runs.
class AppServiceLogCapture {
public:
  // Swaps the buffer under std::clog for out_ for as long as the object lives, so text() holds
  // just what was logged since construction. Captures must end in the reverse order of their
  // start, because each puts back the buffer it found.
  AppServiceLogCapture() : old_(std::clog.rdbuf(out_.rdbuf())) {}
  // The old buffer has to return before out_ is destroyed, or std::clog would go on writing into a
  // dead buffer.
  ~AppServiceLogCapture() { std::clog.rdbuf(old_); }
  std::string text() const { return out_.str(); }

private:
  // Must stay declared before old_. Members are initialised in declaration order, and the
  // initialiser of old_ already takes the buffer of out_.
  std::ostringstream out_;
  std::streambuf* old_;
};

// Each test gets a fresh window, host navigation stack and host object, and a watcher that writes
// down the hub's messages. Calls are built by call(), changed by the test where needed and sent by
// serve(). The first accepted call is special, since it puts up the start-up screen instead of
// dispatching its page type, so tests of page types begin with passFirstCall().
class AppServiceTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    QZRAppObjService::install();
    qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      std::string stock;
      // A missing code or name becomes an empty part while the bars stay, so a record with code
      // 600000, no name and type 1 reads "600000||1".
      if (auto s = w.asObject<qzrStockInfo>()) {
        stock = s->stockCode().value_or("") + "|" + s->stockName().value_or("") + "|" + std::to_string(s->stockType());
      }
      messages.push_back({id, w, l, stock});
    });
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    hostNav = std::make_shared<ui::NavigationController>();
    host = std::make_shared<AppServiceHost>();
  }
  void TearDown() override {
    // The watcher's lambda holds this fixture's address, so it has to go before the fixture does.
    qzrmsg::setMessageWatcher(nullptr);
    // The window is a member and outlives this method's body, so its screen is taken out before
    // the shared objects are freed. The check covers a set-up that stopped before the window was
    // made.
    if (window) window->setRootViewController(nullptr);
    QZRAppObjService::freeShareInstance();
    QZRAppObj::freeShareInstance();
    QZRAppObj::releaseHostCredentials();
    QZRInitReportMarketMenu::freeShareInstance();
    qzrPushDataObj::freeShareInstance();
    // From here on it is state held outside the fixture: login bits, navigation controllers, the
    // monitor and the log mask. Left alone, it would carry over into the next test in the same
    // process.
    QZRUserInfoDeal::SetTradeLogState(0, 0xfffff, false);
    qzrSetCurrentNavigationController({});
    qzrSetHostNavigationController({});
    qzrSetRootTabBarController({});
    net::Reachability::freeShared();
    qzrSetLogMask(0);
    ShellTest::TearDown();
  }

  // A call with "APP" = window, navigation controller, host, page type.
  qzrAppServiceCall call(const std::string& pageType) {
    qzrAppServiceCall c;
    // The service reads the four elements by position. The first three hold an object with empty
    // text and the fourth holds text without an object. A new call is built each time, so a test
    // can spoil one without touching another.
    c.objects["APP"] = {{window, {}}, {hostNav, {}}, {host, {}}, {nullptr, pageType}};
    return c;
  }
  // Asks for the shared application object on each call, so a test may free it in between and the
  // next call works on a new one.
  bool serve(const qzrAppServiceCall& c) { return QZRAppObj::getShareInstance()->callService(c, host); }
  // A first call that put up the start-up screen; later calls dispatch their page type.
  void passFirstCall() {
    // A failed ASSERT leaves only this helper and not the test that called it, so the test goes on
    // after the failure is reported.
    ASSERT_TRUE(serve(call("3400")));
    // Taking the start-up screen out of the window and clearing the messages lets the following
    // checks start from an empty record.
    window->setRootViewController(nullptr);
    messages.clear();
  }
  std::vector<int64_t> messageIds() const {
    std::vector<int64_t> ids;
    for (const auto& m : messages) ids.push_back(m.id);
    return ids;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> hostNav;
  std::shared_ptr<AppServiceHost> host;
  std::vector<AppServiceMessage> messages;
};

// Each case lacks one thing, and the expected log line names it. A refusal must also leave the
// window empty and the application object still waiting for its first call.
TEST_F(AppServiceTest, RefusalsAnswerNoAndLogOnlyWhatWasMissing) {
  struct Case {
    // make builds the call when its turn comes in the loop, and log is the expected line without
    // its line break.
    const char* name;
    std::function<qzrAppServiceCall()> make;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"no keys", [] { return qzrAppServiceCall(); }, "APP not Find"},
      {"no APP",
       [] {
         qzrAppServiceCall c;
         c.values["BlackTitle"] = sys::Value::array({"1"});
         return c;
       },
       "APP not Find"},
      {"three elements",
       [this] {
         auto c = call("3400");
         // Drops the page type. Window, navigation controller and host are all present, yet the
         // count alone is enough for a refusal.
         c.objects["APP"].pop_back();
         return c;
       },
       "APP params count != 4"},
      {"no window",
       [this] {
         auto c = call("3400");
         // Clearing the object keeps the list at four elements, so the call gets past the count
         // check and reaches the check of this position. The next two cases do the same for
         // positions 1 and 2.
         c.objects["APP"][0].object = nullptr;
         return c;
       },
       "window == NULL"},
      {"no navigation controller",
       [this] {
         auto c = call("3400");
         c.objects["APP"][1].object = nullptr;
         return c;
       },
       "navigationController == NULL"},
      {"no host object",
       [this] {
         auto c = call("3400");
         c.objects["APP"][2].object = nullptr;
         return c;
       },
       "app == NULL"},
  };
  // The creation sets the log mask to 1; detail lines are asked for after it.
  QZRAppObjService::getShareInstance();
  qzrSetLogMask(kQzrLogDetails);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The "no keys" case holds LOGINACCOUNT alone once the next step has run. A call with no keys
    // at all is sent at the end of the test.
    auto refused = c.make();
    // Credentials in a refused call reach neither the log nor the store.
    refused.values["LOGINACCOUNT"] = sys::Value::array({"880011", "s3cret-pwd"});
    AppServiceLogCapture log;
    EXPECT_FALSE(serve(refused));
    // The comparison covers the whole captured text, so an extra line, for instance one with the
    // account or password, would fail it.
    EXPECT_EQ(log.text(), std::string(c.log) + "\n");
    EXPECT_EQ(window->rootViewController(), nullptr);
    // A refused call does not use up the first call. The flag stays true, and it turns false once
    // a call has put up the start-up screen.
    EXPECT_TRUE(QZRAppObj::getShareInstance()->getInitFlag());
  }
  // Without log bit 8 a refusal is silent.
  qzrSetLogMask(kQzrLogTraffic);
  AppServiceLogCapture log;
  EXPECT_FALSE(serve(qzrAppServiceCall()));
  EXPECT_EQ(log.text(), "");
}

// Both page types must end in the same way. 3701 is the telling one, since on a later call it puts
// the root tab bar on the host's stack, while here the stack has to stay empty.
TEST_F(AppServiceTest, TheFirstCallPutsUpTheStartUpScreenWithoutDispatching) {
  for (const char* type : {"3701", "3400"}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(serve(call(type)));
    auto* root = dynamic_cast<QZRInitViewController*>(window->rootViewController());
    ASSERT_NE(root, nullptr);
    // root is a plain pointer into what the window holds. Taking shared ownership here keeps the
    // screen alive after the window lets go of it below, where it is still needed for OpenInit.
    auto screen = std::static_pointer_cast<QZRInitViewController>(root->shared_from_this());
    EXPECT_EQ(ui::Application::shared().keyWindowShared(), window);
    EXPECT_FALSE(QZRAppObj::getShareInstance()->getInitFlag());
    EXPECT_EQ(messages.size(), 0u);
    EXPECT_TRUE(hostNav->viewControllers().empty()) << "nothing pushed on the host's stack";
    EXPECT_EQ(qzrHostNavigationController(), hostNav);
    // The next type: a fresh application object.
    window->setRootViewController(nullptr);
    screen->OpenInit(false);
    // By now the init flag is false. Freeing the service and the application object makes the next
    // type a first call again.
    QZRAppObjService::freeShareInstance();
    QZRAppObj::freeShareInstance();
  }
}

TEST_F(AppServiceTest, TheLaunchPutsUpTheStartUpScreenAndKeepsALaunchURL) {
  // The order matters: write the profile, drop the configuration and create it again so that it
  // takes the profile up, then launch. The own scheme has to be known by then, because a URL of
  // another scheme is not kept.
  writeProfile("qzrSystermSetting", sys::Value{{QZRAppObjShell::kOwnSchemeKey, "qzrtest"}});
  QZRCSystermConfig::freeShareClass();
  QZRCSystermConfig::initShareClass();
  auto delegate = qzrLaunchApplication(sys::Value{{kQzrLaunchOptionsURLKey, "qzrtest://10061?a=b"}});
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(ui::Application::shared().delegate(), std::static_pointer_cast<ui::ApplicationDelegate>(delegate));
  ASSERT_NE(delegate->window(), nullptr);
  EXPECT_NE(dynamic_cast<QZRInitViewController*>(delegate->window()->rootViewController()), nullptr);
  EXPECT_EQ(ui::Application::shared().keyWindowShared(), delegate->window());
  EXPECT_EQ(QZRAppObjShell::keptURL(), "qzrtest://10061?a=b") << "handled once start-up has finished";
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(qzrLogMask(), 1) << "the application object's mask follows the delegate's 7";
  delegate->window()->setRootViewController(nullptr);
}

TEST_F(AppServiceTest, CreationSetsTheProcessUp) {
  // Starting from 7 gives the later check for 1 its meaning, as it shows that the call changed the
  // mask.
  qzrSetLogMask(7);
  ASSERT_TRUE(serve(call("3400")));
  // The test does not create the service itself. The accepted call did so on its way, and
  // existing() hands that one back.
  auto service = QZRAppObjService::existing();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(qzrLogMask(), 1);
  EXPECT_EQ(sys::Resources::brandBundleName(), QZRAppObjService::kBrandBundle);
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
  EXPECT_NE(net::Reachability::shared(), nullptr);
  ASSERT_NE(service->rootTabBarController(), nullptr);
  EXPECT_TRUE(service->rootTabBarController()->viewControllers().empty());
  EXPECT_NE(service->pCommRequest(), nullptr);
  EXPECT_EQ(qzrStartPageType(), 0x10001);
  EXPECT_TRUE(QZRAppObj::bKHOpen());
  EXPECT_TRUE(ui::Application::shared().scheduledLocalNotifications().empty());
}

TEST_F(AppServiceTest, CredentialsStayInMemoryAndFollowTheHostsAccounts) {
  passFirstCall();
  auto app = QZRAppObj::getShareInstance();
  // Page type 9000 sends no message and pushes nothing, as the table of later page types shows, so
  // these calls exercise the dictionary keys alone.
  auto c = call("9000");
  c.values["LOGINACCOUNT"] = sys::Value::array({"880011", "pw1"});
  ASSERT_TRUE(serve(c));
  EXPECT_EQ(QZRAppObj::hostCredentials(), (sys::Value{{"qzrLogAccount", "880011"}, {"qzrLogPWD", "pw1"}}));

  struct Step {
    const char* account;
    bool loggedOut;
  };
  // A trading account replaces the credentials; a different one (ignoring case) logs the
  // stock-trading session out, the same one does not.
  const Step steps[] = {{"AB12", true}, {"ab12", false}, {"CD34", true}};
  // The steps build on one another. AB12 meets no earlier account and logs out, ab12 equals the
  // kept AB12 apart from case and keeps the session, and CD34 differs from ab12 and logs out
  // again.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.account);
    // Logs in anew for each step, since the step before may have ended the session and the check
    // below would then prove nothing.
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
    auto next = call("9000");
    next.values["LOGINACCOUNT"] = sys::Value::array({"880011", "pw1", "pw2"});
    next.values["JYACCOUNT"] = sys::Value::array({s.account});
    ASSERT_TRUE(serve(next));
    // LOGINACCOUNT comes in the same call with its passwords, yet the trading account stands alone
    // in the result, without a password entry.
    EXPECT_EQ(QZRAppObj::hostCredentials(), (sys::Value{{"qzrLogAccount", s.account}}));
    EXPECT_EQ(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock), !s.loggedOut);
    // The kept account takes the spelling of the latest call even when the session stays, so after
    // the second step it reads ab12.
    EXPECT_EQ(app->nsOrder_nsJyAccount(), s.account);
  }

  // A card account drops the trading account handed over with it.
  auto card = call("9000");
  card.values["JYACCOUNT"] = sys::Value::array({"EF56"});
  card.values["ZJACCOUNT"] = sys::Value::array({"6222", "cardpw", "Card"});
  ASSERT_TRUE(serve(card));
  EXPECT_EQ(QZRAppObj::cardAccount(), "6222");
  EXPECT_EQ(QZRAppObj::cardPassword(), "cardpw");
  // Still CD34 from the last step above. EF56 came in the same call as the card and was not taken
  // over.
  EXPECT_EQ(app->nsOrder_nsJyAccount(), "CD34");
  EXPECT_EQ(QZRAppObj::hostCredentials(), sys::Value::object());

  // Without "Card" the card fields stay; every call starts without credentials.
  auto other = call("9000");
  other.values["ZJACCOUNT"] = sys::Value::array({"7777", "x", "Bank"});
  ASSERT_TRUE(serve(other));
  EXPECT_EQ(QZRAppObj::cardAccount(), "6222");
  EXPECT_EQ(QZRAppObj::hostCredentials(), sys::Value::object());
}

// Sets the configured colour against the title value the host sends and checks the skin index, the
// title flag and the stored colour for each pair.
TEST_F(AppServiceTest, TheConfiguredSkinDecidesTheBlackTitle) {
  struct Case {
    const char* themeColor;
    const char* blackTitle;
    int32_t skin;
    bool black;
  };
  // Colours 0 and 1 overrule the host: 1 gives a title that is not black although the host sends
  // "1", and 0 gives a black one although it sends "0". An empty colour acts like 0. With colour 2
  // the skin index is 0 and the host's value decides, "0" for not black and "1" for black.
  const Case cases[] = {
      {"1", "1", 1, false}, {"0", "0", 0, true}, {"", "0", 0, true}, {"2", "0", 0, false}, {"2", "1", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.themeColor) + "/" + c.blackTitle);
    // Undoes the index 1 left by the first case, so that a later 0 does not depend on it.
    qzrSetSkinIndex(0);
    QZRCSystermConfig::getShareClass()->setThemeColor(c.themeColor);
    auto next = call("9000");
    next.values["BlackTitle"] = sys::Value::array({c.blackTitle});
    // The first round is the application object's first call and the others are later ones. The
    // skin step is expected to work alike in both.
    serve(next);
    EXPECT_EQ(qzrSkinIndex(), c.skin);
    EXPECT_EQ(qzrBlackTitle(), c.black);
    const auto stored = qzrLoadDictionaryPlist("BackgroundColorSet");
    ASSERT_TRUE(stored);
    // Looks at the first character, which is the terminator for an empty text, and then expects
    // "0". The colour is stored as configured, so "2" is kept as "2" even though the skin index is
    // 0.
    EXPECT_EQ((*stored)["BgColorIndex"], std::string(*c.themeColor ? c.themeColor : "0"));
    window->setRootViewController(nullptr);
  }
}

// Each key of a call runs the skin step: the file is replaced only when it does not hold the
// value yet, so a call of several keys with the kept skin writes nothing.
TEST_F(AppServiceTest, TheSkinFileIsWrittenOnlyWhenItsValueChanges) {
  // The file's inode number tells a replaced file from an untouched one even when the content is
  // the same. The result is 0 when there is no file.
  const auto inode = [] {
    struct stat st {};
    const auto path = qzrDocumentPlistPath("BackgroundColorSet", false);
    return path && ::stat(path->c_str(), &st) == 0 ? st.st_ino : 0;
  };
  QZRCSystermConfig::getShareClass()->setThemeColor("1");
  auto first = call("9000");
  first.values["BlackTitle"] = sys::Value::array({"1"});
  serve(first);
  const auto written = inode();
  // Without this check, two missing files would compare as 0 and 0 and pass for an unchanged file.
  ASSERT_NE(written, 0u);
  window->setRootViewController(nullptr);
  auto again = call("9000");
  again.values["BlackTitle"] = sys::Value::array({"1"});
  // With "APP" this makes three keys, so the skin step has several chances to write the file
  // again.
  again.values["TEST"] = sys::Value::array({"x"});
  serve(again);
  EXPECT_EQ(inode(), written) << "the same value is not written again";
  window->setRootViewController(nullptr);
  QZRCSystermConfig::getShareClass()->setThemeColor("0");
  // No extra key is needed, since "APP" is itself a key and sets off the skin step.
  serve(call("9000"));
  // A missing file would differ too, as its number is 0. The content check that follows shows that
  // the new file is there.
  EXPECT_NE(inode(), written);
  EXPECT_EQ((*qzrLoadDictionaryPlist("BackgroundColorSet"))["BgColorIndex"], "0");
  EXPECT_EQ(qzrSkinIndex(), 0);
}

TEST_F(AppServiceTest, LaterPageTypesReachTheirMessages) {
  passFirstCall();
  // The first message the call sends (the hub may send more on its way).
  struct Case {
    const char* type;
    std::vector<int64_t> ids;
    bool rootPushed;
  };
  // The message id is not simply the page type: 3429 sends 5801, and 4013 sends 4014, while 4014
  // as a page type sends nothing. The unlisted 7777 goes out under its own number. 3404 and 3703
  // also put the root tab bar on top of the host's stack.
  const std::vector<Case> cases = {
      {"9000", {}, false},         {"4014", {}, false},         {"3429", {5801}, false},
      {"3430", {5818}, false},     {"3431", {5810}, false},     {"3436", {5805}, false},
      {"3404", {3202}, true},      {"3408", {3302}, false},     {"4013", {4014}, false},
      {"3831", {3807}, false},     {"3703", {50121}, true},     {"4065", {50133}, false},
      {"7777", {7777}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    messages.clear();
    // Empties the stack each round, since a root tab bar left by 3404 would otherwise count as
    // pushed in the cases after it.
    hostNav->setViewControllers({}, false);
    auto next = call(c.type);
    next.values["StockInfo"] = sys::Value::array({"x", "600000|浦发银行|1"});
    EXPECT_TRUE(serve(next));
    auto ids = messageIds();
    // Cuts the list to its first id. An empty list stays empty, so the cases that expect no
    // message still fail on any message.
    if (ids.size() > 1) ids.resize(1);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(qzrCurrentNavigationController(), hostNav);
    const auto& stack = hostNav->viewControllers();
    // The emptiness test comes first because back() on an empty stack is undefined.
    const bool pushed = !stack.empty() && stack.back() == QZRAppObjService::existing()->rootTabBarController();
    EXPECT_EQ(pushed, c.rootPushed);
  }
  // An unknown type carries the "StockInfo" array and 1.
  ASSERT_FALSE(messages.empty());
  // These checks read what the last round left, so 7777 has to stay the last case in the table.
  // The loop clears the messages at the start of a round, not at its end.
  ASSERT_NE(messages.back().w.asValue(), nullptr);
  EXPECT_EQ(*messages.back().w.asValue(), sys::Value::array({"x", "600000|浦发银行|1"}));
  EXPECT_EQ(messages.back().l.asInt(), 1);
  // An empty page type is refused.
  messages.clear();
  EXPECT_FALSE(serve(call("")));
  EXPECT_TRUE(messages.empty());
}

TEST_F(AppServiceTest, AStockSearchOpensTheFirstStockWithTheListAndTheRootOnce) {
  passFirstCall();
  auto next = call("3401");
  // Stocks are read from index 1 on. "ignored" at index 0 is passed over, 600000 is the one
  // opened, the empty text is left out, and 000001 comes without a type, which makes two entries
  // in "View".
  next.values["StockInfo"] = sys::Value::array({"ignored", "600000|浦发银行|1", "", "000001|平安银行"});
  ASSERT_TRUE(serve(next));
  // The same call again sends its message again, but it must not put a second root tab bar on the
  // stack.
  ASSERT_TRUE(serve(next));
  ASSERT_EQ(messageIds(), (std::vector<int64_t>{3300, 3300}));
  EXPECT_EQ(messages[0].stock, "600000|浦发银行|1");
  ASSERT_NE(messages[0].l.asValue(), nullptr);
  const sys::Value& view = (*messages[0].l.asValue())["View"];
  ASSERT_EQ(view.size(), 2u) << "the empty entry is skipped";
  EXPECT_EQ(view[1]["Code"], "000001");
  // The stock's detail page opens above it.
  const auto& stack = hostNav->viewControllers();
  const auto root = QZRAppObjService::existing()->rootTabBarController();
  EXPECT_EQ(std::count(stack.begin(), stack.end(), root), 1) << "the root tab bar is on the host's stack once";

  // One stock text is not enough.
  messages.clear();
  auto single = call("3401");
  single.values["StockInfo"] = sys::Value::array({"only"});
  // With one element there is nothing at index 1, so no page opens. The call is answered with yes
  // all the same, unlike one with an empty page type.
  EXPECT_TRUE(serve(single));
  EXPECT_TRUE(messages.empty());
}

TEST_F(AppServiceTest, OwnStockQuotesAskForTheHostsCountOrTwenty) {
  passFirstCall();
  auto withCount = call("3594");
  // The count comes as plain text and not as an array like the other values. The second call
  // leaves the key out and expects 20, so the 5 is not remembered.
  withCount.values["USERSTOCK"] = "5";
  ASSERT_TRUE(serve(withCount));
  EXPECT_EQ(QZRInitReportMarketMenu::getShareInstance()->nStockNum(), 5);
  ASSERT_TRUE(serve(call("3594")));
  EXPECT_EQ(QZRInitReportMarketMenu::getShareInstance()->nStockNum(), 20);
}

TEST_F(AppServiceTest, TradingShortcuts) {
  passFirstCall();
  auto service = QZRAppObjService::existing();
  // Trading: the root tab bar goes on the host's stack, whose pages above the root go.
  auto page = std::make_shared<ui::ViewController>();
  // Two pages are on the host's stack before the call and one after it.
  hostNav->setViewControllers({std::make_shared<ui::ViewController>(), page}, false);
  ASSERT_TRUE(serve(call("3701")));
  EXPECT_EQ(hostNav->viewControllers().size(), 1u) << "popped to the root after the push";

  // A trading log-out logs the stock session out and every session through the trading
  // store.
  int allOut = 0;
  // Counts the log-outs that reach the trading store. The hook holds allOut by reference, so it is
  // removed before the variable goes out of scope.
  sys::Hooks::add("qzrJYLoginInfo", "SetLoginAllOut", [&](sys::Object&) { ++allOut; });
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
  ASSERT_TRUE(serve(call("3802")));
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_EQ(allOut, 1);
  sys::Hooks::remove("qzrJYLoginInfo", "SetLoginAllOut");

  // Resetting the communication password names the host's account.
  messages.clear();
  auto reset = call("3603");
  reset.values["LOGINACCOUNT"] = sys::Value::array({"880011", "pw"});
  ASSERT_TRUE(serve(reset));
  ASSERT_EQ(messageIds(), std::vector<int64_t>{55005});
  // Of the LOGINACCOUNT pair just the account goes into the message. The password is not part of
  // w.
  EXPECT_EQ(messages[0].w.asText(), "880011");
  EXPECT_EQ(messages[0].l.asObject<QZRAppObj>(), QZRAppObj::getShareInstance());
}

TEST_F(AppServiceTest, WebAction10054HandsTheTextToTheDocumentRequestView) {
  passFirstCall();
  // The pairs are split at "&&", and the url value is percent-encoded so that its own separators
  // stay inside it. It decodes to funcId=7&Action=41040, from which the action 41040 is taken. The
  // file type UNDEFINED ends up as "pdf".
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param("10054/?qzrfiledata=FileData&&qzrfiletype=UNDEFINED&&url=funcId%3D7%26Action%3D41040"));
  auto view = std::dynamic_pointer_cast<qzrCommRequestView>(QZRAppObjService::existing()->pCommRequest());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->nsQzrFileType(), "pdf");
  EXPECT_EQ(view->nsQzrFileData(), "FileData");
  EXPECT_EQ(view->nsReqAction(), "41040") << "sent as the document request";
}

TEST_F(AppServiceTest, TheDefaultStartIndex) {
  EXPECT_EQ(QZRAppObjService::getDefaultStartIndex(), -1) << "no file";
  // A stored 0 counts as no choice and gives -1, just like a missing file. The second file holds
  // its value as text, and "3" is read as the number 3.
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{"qzrstartpage", 0}}, "qzrstartpageset"));
  EXPECT_EQ(QZRAppObjService::getDefaultStartIndex(), -1);
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{"qzrstartpage", "3"}}, "qzrstartpageset"));
  EXPECT_EQ(QZRAppObjService::getDefaultStartIndex(), 3);
}

}  // namespace

namespace {

TEST_F(AppServiceTest, TheReachabilityMonitorWatchesTheConfiguredHost) {
  writeProfile("qzrSystermSetting", sys::Value{{QZRAppObjService::kReachabilityHostKey, "www.example.test"}});
  // The configuration has to be read again before the service is created, because the monitor gets
  // its host name at that creation.
  QZRCSystermConfig::freeShareClass();
  QZRCSystermConfig::initShareClass();
  QZRAppObjService::getShareInstance();
  auto monitor = net::Reachability::shared();
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->hostName(), "www.example.test");
  // The shell's reachability rule follows the monitor from now on.
  monitor->setStatus(net::Reachability::Status::ReachableViaWWAN);
  // The test registers no observer itself, so a kept status of 2 for the mobile network shows that
  // creating the service tied the shell's rule to this monitor.
  EXPECT_EQ(QZRAppObjShell::lastReachableStatus(), 2);
}

TEST_F(AppServiceTest, APushDetailNeedsTwoBarSeparatedParts) {
  struct Case {
    const char* name;
    sys::Value push;  // "qzrPushInfo" of the launch call (null: none)
    std::string text;
    std::vector<std::string> requests;
  };
  // A text given to the method goes before the one in the launch call, so "7|8" is sent and not
  // "1|20|x". "120" has no bar and asks for nothing, and an "att" outside "aps" is not looked at.
  const std::vector<Case> cases = {
      {"the launch push", {{"aps", {{"att", "1|20|x"}}}}, "", {"1|20|x"}},
      {"a text wins", {{"aps", {{"att", "1|20|x"}}}}, "7|8", {"7|8"}},
      {"no bar", {{"aps", {{"att", "120"}}}}, "", {}},
      {"no aps", {{"att", "1|2"}}, "", {}},
      {"no push", nullptr, "", {}},
  };
  passFirstCall();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new push object starts with an empty text, so a request from the round before cannot pass
    // for one of this round.
    qzrPushDataObj::freeShareInstance();
    auto launch = call("9000");
    // Leaves the key out when there is no push instead of sending it with a null value.
    if (!c.push.is_null()) launch.values["qzrPushInfo"] = c.push;
    serve(launch);
    QZRAppObjService::existing()->qzrGetPushDetailInfo(c.text);
    // The detail request keeps the text it sends.
    EXPECT_EQ(qzrPushDataObj::getShareInstance()->strPushInfo(), c.requests.empty() ? std::string() : c.requests[0]);
  }
}

TEST_F(AppServiceTest, TheHostsMenuBarMovesOutOfAndIntoView) {
  passFirstCall();
  const double height = window->frame().size.height;
  // The bar takes up the lowest 49 points of the window. Hidden, its top sits at the window's full
  // height, just below the visible area, and shown, it is back at height - 49.
  auto bar = std::make_shared<ui::View>(gfx::Rect(0, height - 49, 320, 49));
  auto withBar = call("9000");
  withBar.objects["menuBarView"] = {{bar, {}}};
  ASSERT_TRUE(serve(withBar));
  qzrSetMenuBarHidden(true, false);
  EXPECT_EQ(bar->frame(), gfx::Rect(0, height, 320, 49));
  qzrSetMenuBarHidden(false, true);
  // With true as the second argument the move needs time, so the frame is read after 0.3 seconds.
  // With false it is read at once.
  ui::EventInjector::settle(0.3);
  EXPECT_EQ(bar->frame(), gfx::Rect(0, height - 49, 320, 49));
  // A call without the bar forgets it.
  ASSERT_TRUE(serve(call("9000")));
  qzrSetMenuBarHidden(true, false);
  // The call before carried no bar, so hiding moves nothing and the bar stays where it was last
  // shown.
  EXPECT_EQ(bar->frame().origin.y, height - 49);
}

TEST_F(AppServiceTest, ADocumentOpensInTheDocumentPageAndItsPreviewEndDeletesOnlyOwnFiles) {
  passFirstCall();
  auto service = QZRAppObjService::existing();
  // The name carries a prefix in front of report.pdf. The document page is expected to show the
  // name without it, while the kept path stays complete.
  const auto own = sys::Home::libraryDocumentsDir() / "查看资讯report.pdf";
  const auto elsewhere = home() / "keep.pdf";
  for (const auto& path : {own, elsewhere}) ASSERT_TRUE(sys::writeFileAtomic(path, "%PDF"));

  // The document page needs a stack to open from, so a navigation controller with one page is put
  // in the window and made the current one.
  auto presenter = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  window->setRootViewController(presenter);
  qzrSetCurrentNavigationController(presenter);
  sys::NotificationCenter::shared().post(kQzrNotifiOpenDocument, sys::Param(own.string()));
  auto page = qzrUIDocumentViewController::getShareInstance();
  EXPECT_EQ(page->nsFilePath(), own.string());
  EXPECT_EQ(QZRAppObj::getShareInstance()->nsFilePath(), own.string());
  ASSERT_TRUE(QZRAppObj::getShareInstance()->pDocumentVC());
  EXPECT_EQ(QZRAppObj::getShareInstance()->pDocumentVC()->name(), "report.pdf") << "the document's own name";
  // Works on the path kept in the application object: the file is deleted and the path emptied.
  // That is why the next part sets a path by hand before it calls this again.
  service->documentPreviewEnded();
  EXPECT_FALSE(sys::exists(own));
  EXPECT_EQ(QZRAppObj::getShareInstance()->nsFilePath(), "");

  QZRAppObj::getShareInstance()->setNsFilePath(elsewhere.string());
  service->documentPreviewEnded();
  EXPECT_TRUE(sys::exists(elsewhere)) << "outside the download and temporary folders nothing is deleted";
  qzrtest::settle();  // the preview's reading is over before the test's state goes
}

TEST_F(AppServiceTest, TheTradingLogOutAnswers) {
  passFirstCall();
  auto service = QZRAppObjService::existing();
  int allOut = 0;
  sys::Hooks::add("qzrJYLoginInfo", "SetLoginAllOut", [&](sys::Object&) { ++allOut; });
  // The message box: OK logs out and says so; the other button asks the login check.
  for (long index : {0L, 1L}) {
    // Both buttons leave the stock session logged out here, and each reaches the trading store
    // once, which gives the count of 2 after the loop.
    SCOPED_TRACE(index);
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
    auto box = QZRUIMessageBox::create(gfx::Rect(0, 0, 200, 100));
    // The tag is what marks a box as the log-out question. The same holds for the system alert
    // below, where tag 1 brings no reaction.
    box->setTag(QZRAppObjService::kTradeLogoutTag);
    service->QZRUIMessageBox_clickedButtonAtIndex(*box, index);
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  }
  EXPECT_EQ(allOut, 2);
  // The system alert sends the log-out through the hub.
  messages.clear();
  ui::AlertView alert("", "", {}, std::string("确定"));
  alert.setTag(QZRAppObjService::kTradeLogoutTag);
  service->clickedButtonAtIndex(alert, 0);
  ASSERT_FALSE(messages.empty());
  // 3802 is also the page type with which a host asks for the trading log-out.
  EXPECT_EQ(messages.front().id, 3802);
  // Other tags are not this object's.
  messages.clear();
  alert.setTag(1);
  service->clickedButtonAtIndex(alert, 0);
  EXPECT_TRUE(messages.empty());
  sys::Hooks::remove("qzrJYLoginInfo", "SetLoginAllOut");
}

}  // namespace

namespace {

TEST_F(AppServiceTest, AWebDocumentOpensByItsURLFromTheStackOnScreen) {
  // Declared first and so destroyed last, which keeps the server up while the other locals are
  // still in use.
  qzrtest::LocalHttpServer server;
  server.set("/doc.htm", "<html><title>doc</title></html>");
  passFirstCall();
  auto presenter = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  window->setRootViewController(presenter);
  window->makeKeyAndVisible();
  qzrSetCurrentNavigationController(presenter);
  // The port is known only once the server runs, so the address is put together here.
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/doc.htm";
  // The same web action as in the document request test, but url holds a web address instead of a
  // funcId query. Encoding keeps it in one piece, and the page must end up with exactly the
  // address that went in.
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param("10054/?qzrfiletype=pdf&&url=" + qzrencodeURLString(url)));
  auto page = qzrUIDocumentViewController::getShareInstance();
  EXPECT_EQ(presenter->presentedViewController(), page.get());
  ASSERT_NE(page->pWebView(), nullptr);
  EXPECT_EQ(page->pWebView()->request().url, url);
  auto view = std::dynamic_pointer_cast<qzrCommRequestView>(QZRAppObjService::existing()->pCommRequest());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->nsReqAction(), "") << "a web document is no request";
  // Closes the page and lets the closing finish while the server, the window and the shared
  // objects still exist.
  page->OnReturnBack();
  ui::EventInjector::settle(1);
}

}  // namespace
