// Scripted walks: lines are cut into steps and words as written, every step reaches its row
// of the device actions, a failing step stops the walk with its line, and pictures stay in
// the out folder.
#include "walk.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_message_label.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/screen_host.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/window.h"
#include "support/busy_core.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "walk_guard.h"
#include "web/qzr_http_response.h"

namespace {

TEST(WalkLines, AreCutIntoStepAndWordsAsWritten) {
  struct Case {
    std::string line;
    std::string step;
    std::vector<std::string> words;
    std::vector<bool> quoted;
  };
  const Case cases[] = {
      {"tap 12", "tap", {"12"}, {false}},
      {"  tap   \"12\"  ", "tap", {"12"}, {true}},
      {"tap \"自选 股\"", "tap", {"自选 股"}, {true}},
      {"type \"a\\nb\\b\\\"c\\\\\"", "type", {"a\nb\b\"c\\"}, {true}},
      {"wait page QZRUIReportViewController 5\r", "wait", {"page", "QZRUIReportViewController", "5"}, {false, false, false}},
      {"swipe 10,20 300,20", "swipe", {"10,20", "300,20"}, {false, false}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto parsed = qzrParseWalkLine(c.line, &error);
    ASSERT_TRUE(parsed.has_value()) << c.line << ": " << error;
    EXPECT_EQ(parsed->step, c.step) << c.line;
    EXPECT_EQ(parsed->call.words, c.words) << c.line;
    EXPECT_EQ(parsed->call.quotedWords, c.quoted) << c.line;
    EXPECT_FALSE(parsed->call.fromKey);
  }
  for (const char* nothing : {"", "   ", "# a comment", "  # indented comment"}) {
    std::string error = "x";
    EXPECT_FALSE(qzrParseWalkLine(nothing, &error).has_value()) << nothing;
    EXPECT_TRUE(error.empty()) << nothing;
  }
  std::string error;
  EXPECT_FALSE(qzrParseWalkLine("tap \"open", &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(WalkActions, EveryRowHasAStepAndKeysAreOneEach) {
  std::vector<std::string_view> keys;
  for (const auto& a : qzrDeviceActions()) {
    EXPECT_FALSE(a.step.empty());
    EXPECT_NE(a.run, nullptr) << a.step;
    EXPECT_EQ(qzrDeviceActionForStep(a.step), &a) << a.step;
    if (a.key.empty()) continue;
    EXPECT_EQ(qzrDeviceActionForKey(a.key), &a) << a.key;
    EXPECT_FALSE(a.keyHelp.empty()) << "the window's key help says what " << a.key << " does";
    EXPECT_EQ(std::count(keys.begin(), keys.end(), a.key), 0) << a.key;
    keys.push_back(a.key);
  }
  EXPECT_EQ(qzrDeviceActionForKey(""), nullptr);
  for (std::string_view key : {"F2", "F3", "F4", "F5", "F12"}) EXPECT_NE(qzrDeviceActionForKey(key), nullptr) << key;
  const std::string help = qzrDeviceActionsHelp();
  for (const auto& a : qzrDeviceActions()) EXPECT_NE(help.find("  " + std::string(a.step)), std::string::npos);
  // The window lists its keys, not the walk's steps.
  const std::string keysHelp = qzrWindowKeysHelp();
  for (std::string_view key : {"F2", "F3", "F4", "F5", "F12"}) EXPECT_NE(keysHelp.find("  " + std::string(key) + " "), std::string::npos);
  EXPECT_EQ(keysHelp.find("wait"), std::string::npos);
}

class WalkTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    page = std::make_shared<ui::ViewController>();
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    context.shots = home() / "out";
    context.host = &host;
    context.say = [this](const std::string& line) { said.push_back(line); };
  }
  void TearDown() override {
    window.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }
  QzrWalkOutcome walk(std::string_view text) { return qzrRunWalkText(text, "test.walk", context, 0.1); }
  // A button at a place of the screen, with a tag and a title, counting its presses.
  static std::shared_ptr<ui::Button> button(gfx::Rect frame, long tag, const std::string& title, int* pressed) {
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    b->setFrame(frame);
    b->setTag(tag);
    if (!title.empty()) b->setTitle(title, ui::ControlStateNormal);
    if (pressed) b->addAction([pressed](ui::Control&) { ++*pressed; }, ui::ControlEventTouchUpInside);
    return b;
  }

  std::shared_ptr<ui::ViewController> page;
  std::shared_ptr<ui::Window> window;
  ui::HeadlessScreenHost host;
  QzrActionContext context;
  std::vector<std::string> said;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(WalkTest, APauseLetsTheApplicationRunThatLong) {
  int fired = 0;
  sys::MainLoop::shared().postAfter(5, [&] { ++fired; });
  const double start = sys::Clock::now();
  auto outcome = walk("pause 3\n");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(fired, 0);
  EXPECT_GE(sys::Clock::now() - start, 3.0);
  outcome = walk("pause 3\n");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(fired, 1) << "work due meanwhile runs";
  for (const char* wrong : {"pause\n", "pause x\n", "pause -1\n", "pause 601\n"}) EXPECT_NE(walk(wrong).status, 0) << wrong;
}

TEST_F(WalkTest, StepsTapTypeAndShootThroughTheInjector) {
  int pressed = 0;
  auto open = button(gfx::Rect(20, 100, 120, 40), 7, "Open 打开", &pressed);
  auto field = std::make_shared<ui::TextField>(gfx::Rect(20, 200, 200, 30));
  field->setTag(8);
  page->view()->addSubview(open);
  page->view()->addSubview(field);
  auto outcome = walk(
      "# a walk\n"
      "wait text \"Open 打开\" 1\n"
      "tap \"Open 打开\"\n"
      "tap 7\n"
      "tap 80,120\n"
      "wait tag 8\n"
      "tap 8\n"
      "type \"abc\\bd\"\n"
      "network off\n"
      "shot first\n"
      "network on\n"
      "background\n"
      "foreground\n"
      "shot second.png\n");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(pressed, 3);
  EXPECT_EQ(field->text(), "abd");
  EXPECT_TRUE(net::Reachability::shared()->isReachable());
  EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Active);
  ASSERT_EQ(context.pictures.size(), 2u);
  EXPECT_EQ(context.pictures[0], home() / "out" / "first.png");
  EXPECT_EQ(context.pictures[1], home() / "out" / "second.png");
  for (const auto& p : context.pictures) EXPECT_TRUE(std::filesystem::exists(p)) << p;
}

// "hold" presses a point for a second (or as long as given) and lets go: a long press, which
// a tap is not.
TEST_F(WalkTest, AHeldPressIsALongPress) {
  int longPresses = 0, taps = 0;
  auto target = button(gfx::Rect(20, 100, 120, 40), 7, "F10", &taps);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>();
  press->addTarget(std::weak_ptr<void>(target), [&](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::Began) ++longPresses;
  });
  target->addGestureRecognizer(press);
  page->view()->addSubview(target);
  auto outcome = walk("tap 80,120\nhold 80,120\nhold 80,120 2\n");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(longPresses, 2);
  EXPECT_EQ(taps, 1);
  for (const char* wrong : {"hold\n", "hold x\n", "hold 80,120 0\n", "hold 80,120 61\n"}) EXPECT_NE(walk(wrong).status, 0) << wrong;
}

// At the quick pace a step's pause ends once the client has settled: work the step set going
// within the pause still runs before the next step, work due after the pause does not hold
// the walk, and a server request on its way (the network activity indicator) holds it for the
// whole pause, as the person's pace always does.
TEST_F(WalkTest, TheQuickPaceEndsAStepsPauseOnceTheClientHasSettled) {
  constexpr double kPause = 2;
  page->view()->addSubview(button(gfx::Rect(20, 100, 120, 40), 7, "", nullptr));
  struct Case {
    const char* what;
    QzrWalkPace pace;
    std::string text;
    std::function<void()> arrange;
    double least, most;  // the walk's length on the clock
  };
  auto later = button(gfx::Rect(20, 200, 120, 40), 9, "", nullptr);
  std::shared_ptr<qzrMessageLabel> notice;
  const Case cases[] = {
      {"nothing to do", QzrWalkPace::Quick, "tap 7\n", [] {}, 0, 0.01},
      {"the person's pace", QzrWalkPace::Person, "tap 7\n", [] {}, kPause, kPause + 0.01},
      {"work due within the pause", QzrWalkPace::Quick, "tap 7\ntap 9\n",
       [&] { sys::MainLoop::shared().postAfter(1.2, [&] { page->view()->addSubview(later); }); }, 1.2, 1.21},
      {"work due after the pause", QzrWalkPace::Quick, "tap 7\n",
       [&] { sys::MainLoop::shared().postAfter(30, [] {}, &kPause); }, 0, 0.01},
      {"a request on its way", QzrWalkPace::Quick, "tap 7\n",
       [] { ui::Application::shared().setNetworkActivityIndicatorVisible(true); }, kPause, kPause + 0.01},
      // A notice takes every touch while it shows, and goes only after the pause.
      {"a notice over the screen", QzrWalkPace::Quick, "tap 7\n",
       [&] {
         sys::MainLoop::shared().postAfter(0.1, [&] {
           notice = std::make_shared<qzrMessageLabel>();
           notice->setNsContent("登录成功");
           notice->ShowForView(page->view().get());
         });
       },
       kPause, kPause + 0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    later->removeFromSuperview();
    c.arrange();
    const double start = sys::Clock::now();
    auto outcome = qzrRunWalkText(c.text, "test.walk", context, kPause, c.pace);
    const double took = sys::Clock::now() - start;
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    EXPECT_GE(took, c.least);
    EXPECT_LE(took, c.most);
    sys::MainLoop::shared().cancelDelayed(&kPause);
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    sys::MainLoop::shared().runFor(3);  // a notice goes by itself
  }
}

// A tap on a tag or a text waits for its target to come and to be free to touch, as a person
// waits for an answer or for a notice to go; a point is tapped at once.
TEST_F(WalkTest, ATapOnATagOrTextWaitsForItsTargetToBeFree) {
  int pressed = 0;
  auto go = button(gfx::Rect(20, 100, 120, 40), 7, "Go 前往", &pressed);
  auto cover = std::make_shared<ui::View>(window->bounds());
  cover->setUserInteractionEnabled(true);
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> arrange;
    double least;  // when the tap lands, on the clock
  };
  const Case cases[] = {
      {"a tag that comes later", "tap 7\n",
       [&] { sys::MainLoop::shared().postAfter(1.5, [&] { page->view()->addSubview(go); }); }, 1.5},
      {"a text that comes later", "tap \"Go 前往\"\n",
       [&] { sys::MainLoop::shared().postAfter(1.5, [&] { page->view()->addSubview(go); }); }, 1.5},
      {"a tag under a cover that goes", "tap 7\n",
       [&] {
         page->view()->addSubview(go);
         window->addSubview(cover);
         sys::MainLoop::shared().postAfter(2, [&] { cover->removeFromSuperview(); });
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    go->removeFromSuperview();
    pressed = 0;
    c.arrange();
    const double start = sys::Clock::now();
    auto outcome = qzrRunWalkText(c.text, "test.walk", context, 0, QzrWalkPace::Quick);
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    EXPECT_EQ(pressed, 1);
    EXPECT_GE(sys::Clock::now() - start, c.least);
  }
  // A cover that stays: the tap fails after the usual wait and says what covers the view.
  pressed = 0;
  window->addSubview(cover);
  auto outcome = walk("tap 7\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.message.find("does not take the tap (covered by UIView"), std::string::npos) << outcome.message;
  EXPECT_EQ(pressed, 0);
}

// The walk echoes each line it runs, except what is typed into a password field: that
// reaches the field but not the echo.
TEST_F(WalkTest, TextTypedIntoAPasswordFieldIsNotEchoed) {
  auto account = std::make_shared<ui::TextField>(gfx::Rect(20, 100, 200, 30));
  account->setTag(8);
  auto password = std::make_shared<ui::TextField>(gfx::Rect(20, 200, 200, 30));
  password->setTag(9);
  password->setSecureTextEntry(true);
  page->view()->addSubview(account);
  page->view()->addSubview(password);
  auto outcome = walk("tap 8\ntype 10880001\ntap 9\ntype \"s3cret-4711\\n\"\ntap 8\ntype more\n");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(account->text(), "10880001more");
  EXPECT_EQ(password->text(), "s3cret-4711");
  std::string echoed;
  for (const auto& line : said) echoed += line + "\n";
  EXPECT_NE(echoed.find("test.walk:2: type 10880001\n"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("test.walk:4: type ********"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("test.walk:6: type more\n"), std::string::npos) << echoed;
  EXPECT_EQ(echoed.find("s3cret"), std::string::npos) << echoed;
}

TEST_F(WalkTest, AFailingStepStopsTheWalkWithItsLine) {
  struct Case {
    std::string text;
    int line;
    std::string says;
  };
  const Case cases[] = {
      {"wait tag 99 0.5\nshot never\n", 1, "timed out waiting for tag 99"},
      {"\n# comment\nwait text \"nowhere\" 0.2\n", 3, "timed out waiting for text nowhere"},
      {"wait page NoSuchPage 0.2\n", 1, "(on top: UIViewController)"},
      {"fly away\n", 1, "unknown step"},
      {"tap \"missing\"\n", 1, "no text"},
      {"tap 5\n", 1, "no visible view with tag 5"},
      {"shot ../escape\n", 1, "leaves the pictures folder"},
      {"shot /tmp/escape\n", 1, "leaves the pictures folder"},
      {"network maybe\n", 1, "expects on or off"},
      {"alert 0\n", 1, "no alert"},
      {"type \"unclosed\n", 1, "quote"},
      {"swipe 1,2\n", 1, "expects"},
      {"rotate sideways\n", 1, "unknown orientation"},
  };
  for (const auto& c : cases) {
    auto outcome = walk(c.text);
    EXPECT_NE(outcome.status, 0) << c.text;
    EXPECT_EQ(outcome.failedLine, c.line) << c.text;
    EXPECT_NE(outcome.message.find("test.walk:" + std::to_string(c.line) + ":"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
  }
  EXPECT_TRUE(context.pictures.empty());
  EXPECT_FALSE(std::filesystem::exists(home() / "escape.png"));
}

// A view whose every drawing changes the screen and leaves work behind, as a header that lays
// out its labels while it draws: the virtual clock stands still while it is on the screen.
class RestlessView : public ui::View {
public:
  using ui::View::View;
  void drawRect(gfx::Context& ctx, gfx::Rect rect) override {
    ui::View::drawRect(ctx, rect);
    ctx.drawText("here", bounds(), gfx::Font::system(12));
    setNeedsDisplay();
    sys::MainLoop::shared().post([] {});
  }
};

// A wait over a screen that keeps changing ends at its limit whatever keeps coming, with the
// step's failure; one whose target is there ends at once. A guard ends a wait that would run
// for ever, and the test fails if it had to.
TEST_F(WalkTest, AWaitOverAScreenThatKeepsChangingEndsAtItsLimit) {
  page->view()->addSubview(std::make_shared<RestlessView>(gfx::Rect(20, 100, 200, 40)));
  struct Case {
    const char* text;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"wait text \"nowhere\" 0.5\n", 1, "test.walk:1: wait: timed out waiting for text nowhere"},
      {"wait text \"here\" 600\ntap \"here\"\n", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Half a minute of real time: the wait's half second of work, stretched by a loaded
    // machine, ends long before.
    apptest::WalkGuard guard(std::chrono::seconds(30));
    const QzrWalkOutcome outcome = qzrRunWalkText(c.text, "test.walk", context, 0);
    EXPECT_FALSE(guard.end()) << "the wait still ran after half a minute";
    EXPECT_EQ(outcome.status, c.status) << outcome.message;
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
  }
}

// A web page of the client's own content that its server did not find fails the step it
// came up in: the person would have read "404 Not Found".
TEST_F(WalkTest, AStepDuringWhichAWebPageWasNotFoundFails) {
  sys::MainLoop::shared().postAfter(1.6, [] { qzrNoteWebPageNotFound("/service/gone.htm"); });
  auto outcome = walk("pause 1\npause 1\npause 1\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.failedLine, 2);
  EXPECT_NE(outcome.message.find("404 Not Found for /service/gone.htm"), std::string::npos) << outcome.message;
}

// A wait for the web pages counts the own time of the client and of the processes that bring
// them. A page whose load a busy core stretches past the wait's time-out (a six-second script
// on a core its web process shares with eight spinning threads) is waited for; a page that
// never comes (its server never answers) still ends the wait at its time-out.
TEST_F(WalkTest, AWaitForTheWebPagesCountsTheOwnTimeOfTheProcessesThatBringThem) {
#ifndef QZR_HAVE_WEBENGINE
  GTEST_SKIP() << "built without WebKitGTK";
#endif
  sys::Clock::useReal();
  ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
  auto web = std::make_shared<ui::WebView>(page->view()->bounds());
  page->view()->addSubview(web);
  web->layoutSubviews();
  auto* engine = dynamic_cast<ui::WebKitWebEngine*>(web->engine());
  ASSERT_NE(engine, nullptr);
  web->loadHTMLString("<html><body>busy<script>var end=Date.now()+6000;while(Date.now()<end){}</script></body></html>",
                      "file:///");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return engine->pageProcessId() != 0; })) << "the page's web process never named itself";
  {
    qzrtest::BusyCore core(engine->pageProcessId(), 8);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = walk("wait web 3\n");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(outcome.status, 0) << outcome.message << " after " << took << " s";
    EXPECT_TRUE(web->hasCommittedPage() && !web->isLoading()) << "the page has not loaded after " << took << " s";
  }
  // A page whose server takes the connection and never answers.
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
  web->loadRequest("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never.htm");
  const auto outcome = walk("wait web 2\n");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.message.find("timed out waiting for web"), std::string::npos) << outcome.message;
  ::close(server);
  web->removeFromSuperview();
  ui::WebKitWebEngine::endProcess();
}

class WalkChosenButton : public ui::AlertViewDelegate {
public:
  void clickedButtonAtIndex(ui::AlertView&, long index) override { chosen = index; }
  long chosen = -1;
};

TEST_F(WalkTest, AlertButtonsAndRotation) {
  auto chooser = std::make_shared<WalkChosenButton>();
  auto alert = std::make_shared<ui::AlertView>("Title", "Message", chooser, "Cancel", std::vector<std::string>{"OK"});
  alert->show();
  auto outcome = walk("alert 1\nrotate landscape-left\n");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(chooser->chosen, 1);
  EXPECT_EQ(ui::Device::current().orientation(), ui::InterfaceOrientation::LandscapeLeft);
}

}  // namespace
