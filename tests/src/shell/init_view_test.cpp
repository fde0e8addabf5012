// The start-up screen's splash view (step timer, wait indicator, launch image name) and the
// update prompt, headless on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_wait_indicator.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/image_view.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "quotes/qzr_user_stock.h"
#include "shell/qzr_init_view.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_update.h"
#include "shell_fixture.h"

namespace {

// Records when the view reports a time-out, as seconds since this object was made. Each report
// adds an entry, so a limit that fires twice shows up as a second element and does not overwrite
// the first.
class TimeOutRecorder : public qzrInitViewDelegate {
public:
  void qzrInitViewTimeOut(qzrInitView&) override { times.push_back(sys::Clock::now() - start); }
  double start = sys::Clock::now();
  std::vector<double> times;
};

// Puts one splash view in a key window with the recorder as its delegate. Timer tests speak in
// seconds from the recorder's start, so the times they pass to runTo and the times they read back
// share one origin.
class InitViewTest : public shelltest::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    window = makeKeyWindow();
    view = qzrInitView::create(window->bounds());
    window->addSubview(view);
    view->setQzrdelegate(recorder);
  }
  // Runs to an absolute moment, not for a duration: runTo(3) followed by runTo(60) runs 3 s and
  // then 57 s, so virtual time already spent in between does not add up. Call it with rising
  // values.
  void runTo(double seconds) {
    const double target = recorder->start + seconds;
    sys::MainLoop::shared().runFor(target - sys::Clock::now());
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrInitView> view;
  // The fixture keeps its own reference because tests still read the times after the view has been
  // released.
  std::shared_ptr<TimeOutRecorder> recorder = std::make_shared<TimeOutRecorder>();
};

// A step timer set up at `at` with a time limit (negative: none).
struct TimerSetup {
  double at;
  double seconds;
};

// One row of the timer table. The setups must be in rising order of time, since the test runs the
// clock forward to each one in turn.
struct TimerCase {
  const char* name;
  std::vector<TimerSetup> setups;
  std::optional<double> tapAt;  // the user taps the wait indicator
  // Compared as a whole list with exact equality, so an additional or missing report fails as much
  // as a wrong time. An empty list means the delegate must hear nothing.
  std::vector<double> expected;  // when the delegate hears the time-out
};

class InitViewTimerTest : public InitViewTest, public ::testing::WithParamInterface<TimerCase> {};

// Applies the setups at their moments, taps if the row says so, then runs far past the limits.
// With {0, 8} and {3, 1} the second setup replaces the first: the report comes at 3 + 1 = 4 and
// none follows at 8.
TEST_P(InitViewTimerTest, ReportsTheTimeOutOnceAtTheLatestLimit) {
  const TimerCase& c = GetParam();
  for (const TimerSetup& setup : c.setups) {
    runTo(setup.at);
    view->setupInitTimerWithTimeout(setup.seconds);
    sys::MainLoop::shared().drain();
    ASSERT_TRUE(qzrUIProgressView::shared()) << "the wait indicator shows while a step runs";
  }
  // A tap counts as a time-out at the moment of the tap and also ends the timer. In the row with
  // limit 8 and a tap at 2 the list must be {2}, not {2, 8}.
  if (c.tapAt) {
    runTo(*c.tapAt);
    auto indicator = qzrUIProgressView::shared();
    ASSERT_TRUE(indicator);
    ui::EventInjector::tapView(*indicator);
    sys::MainLoop::shared().drain();
    EXPECT_FALSE(qzrUIProgressView::shared()) << "the tap hides the indicator";
    EXPECT_FALSE(view->hasInitTimer());
  }
  // 60 s lies well beyond the latest expected report, 8.5, so a replaced or tapped timer that was
  // still alive would add its entry before the comparison.
  runTo(60);
  EXPECT_EQ(recorder->times, c.expected);
}

// The name generator passes each row's name to gtest, which accepts only letters, digits and
// underscores there and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Timers, InitViewTimerTest,
    ::testing::Values(TimerCase{"FiresOnceAfterItsTime", {{0, 8}}, std::nullopt, {8}},
                      TimerCase{"ANewSetUpReplacesTheRunningTimer", {{0, 8}, {3, 1}}, std::nullopt, {4}},
                      TimerCase{"ALongerNewLimitCounts", {{0, 1}, {0.5, 8}}, std::nullopt, {8.5}},
                      TimerCase{"NegativeNeverFires", {{0, -1}}, std::nullopt, {}},
                      TimerCase{"ATapReportsAtOnce", {{0, 8}}, 2.0, {2}},
                      TimerCase{"ATapEndsAWaitWithoutLimit", {{0, -1}}, 5.0, {5}}),
    [](const auto& info) { return std::string(info.param.name); });

// setTipText appends the cancel line itself, so callers pass the bare tip; the text set at
// creation has no such line. Starting the timer carries the tip into the indicator.
TEST_F(InitViewTest, TheTipCarriesTheCancelLineIntoTheIndicator) {
  EXPECT_EQ(view->tipinfo(), "正在加载数据,请稍候...");
  view->setTipText("正在连接均衡服务器...");
  EXPECT_EQ(view->tipinfo(), "正在连接均衡服务器...\r\n点击取消");
  view->setupInitTimerWithTimeout(8);
  sys::MainLoop::shared().drain();
  auto indicator = qzrUIProgressView::shared();
  ASSERT_TRUE(indicator);
  EXPECT_EQ(indicator->nsShowMsg(), "正在连接均衡服务器...\r\n点击取消");
  // Ending the timer hides the indicator like a tap does, but without a report to the delegate.
  // Running to 20 s passes the 8 s limit to show that.
  view->endInitTimer();
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(qzrUIProgressView::shared());
  runTo(20);
  EXPECT_TRUE(recorder->times.empty()) << "an ended timer never fires";
}

// The view is taken out of the window and the fixture's reference dropped while a 1 s limit is
// pending; running to 5 s shows that the pending timer neither fires nor reports.
TEST_F(InitViewTest, AViewThatGoesAwayTakesItsTimerWithIt) {
  view->setupInitTimerWithTimeout(1);
  view->removeFromSuperview();
  view.reset();
  runTo(5);
  EXPECT_TRUE(recorder->times.empty());
}

TEST_F(InitViewTest, TheImageCoversTheUsableScreenOrTheViewBeforeThereIsOne) {
  ASSERT_TRUE(view->imageview());
  EXPECT_EQ(view->imageview()->frame(), gfx::Rect(0, 0, 320, 568));
  // With a page area set, the image takes its size from there and not from the view: the view is
  // given a height of 568, yet the image ends at 504. The new area shows once the frame is set
  // again.
  qzrSetPageAreaSize(320, 504);
  view->setFrame(gfx::Rect(0, 0, 320, 568));
  EXPECT_EQ(view->imageview()->frame(), gfx::Rect(0, 0, 320, 504));
}

struct LaunchImageCase {
  ui::Idiom idiom;
  ui::InterfaceOrientation orientation;
  const char* name;
};

// The name is worked out from the current device at each call, with no view involved. On the
// tablet both portrait directions share one image and both landscape directions share another.
TEST_F(InitViewTest, TheLaunchImageFollowsDeviceAndOrientation) {
  const LaunchImageCase cases[] = {
      {ui::Idiom::Phone, ui::InterfaceOrientation::Portrait, "Default-568h@2x.png"},
      {ui::Idiom::Pad, ui::InterfaceOrientation::Portrait, "Default.png"},
      {ui::Idiom::Pad, ui::InterfaceOrientation::PortraitUpsideDown, "Default.png"},
      {ui::Idiom::Pad, ui::InterfaceOrientation::LandscapeLeft, "Default-Landscape.png"},
      {ui::Idiom::Pad, ui::InterfaceOrientation::LandscapeRight, "Default-Landscape.png"},
  };
  for (const LaunchImageCase& c : cases) {
    ui::Device::current().setIdiom(c.idiom);
    ui::Device::current().setOrientation(c.orientation);
    EXPECT_EQ(qzrInitView::launchImageName(), c.name) << static_cast<int>(c.orientation);
  }
}

// ---- update prompt ---------------------------------------------------------------------

struct UpdateCase {
  const char* name;
  int32_t sign;
  // An empty text selects the built-in message for the sign; any other text is shown as it is.
  const char* tips;
  const char* url;
  // What is shown: nothing when the title is empty.
  const char* title;
  const char* message;
  std::vector<std::string> buttons;
  // Tells the two kinds of prompt apart: 34952 for the optional one (sign 1), 39321 for the forced
  // one (signs 2 and 3).
  long tag;
  // Index into the buttons above: 0 is the confirming button, 1 the cancel button that only the
  // optional prompt has. Not used in rows where nothing is shown.
  long press;             // the button pressed
  bool opened;            // the address was opened
  bool shownAgain;        // the prompt came back
};

// Replaces the application's URL opener with a recording one, so a pressed button leaves the
// address in a list that the test can compare.
class UpdatePromptTest : public shelltest::ShellTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    window = makeKeyWindow();
    ui::Application::shared().setURLOpener(opener);
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::RecordingURLOpener> opener = std::make_shared<ui::RecordingURLOpener>();
};

// Fills the shared update object as a server answer would, asks it to check, then presses a button
// and looks at two results: which addresses were opened and whether a prompt is up again.
TEST_P(UpdatePromptTest, ShowsTheRightPromptAndOpensOnlyAWebAddress) {
  const UpdateCase& c = GetParam();
  auto update = qzrUpdate::getShareInstance();
  update->setNUpdateSin(c.sign);
  update->setNsTips(c.tips);
  update->setNsUpdateURL(c.url);
  update->CheckUpdate();
  sys::MainLoop::shared().drain();
  auto alert = ui::Alerts::topAlert();
  // Rows that show nothing end here, before a button press that would have no alert to act on.
  if (std::string(c.title).empty()) {
    EXPECT_FALSE(alert);
    return;
  }
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), c.title);
  EXPECT_EQ(alert->message(), c.message);
  std::vector<std::string> buttons;
  for (long i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(alert->buttonTitleAtIndex(i));
  EXPECT_EQ(buttons, c.buttons);
  EXPECT_EQ(alert->tag(), c.tag);
  ASSERT_TRUE(ui::Alerts::pressButton(c.press));
  sys::MainLoop::shared().runFor(1);
  // The whole list is compared, so opening the address twice fails too.
  EXPECT_EQ(opener->opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
  auto after = ui::Alerts::topAlert();
  // The prompt counts as shown again only if the top alert is a different object from the one
  // pressed and is visible; the dismissed alert itself does not count.
  EXPECT_EQ(after && after != alert && after->isVisible(), c.shownAgain);
}

// Signs 2 and 3 differ only after the press: 2 brings the prompt back, 3 does not. The file
// address in the last row is not opened, yet the sign 2 prompt still returns.
INSTANTIATE_TEST_SUITE_P(
    Signs, UpdatePromptTest,
    ::testing::Values(
        UpdateCase{"Sign0ShowsNothing", 0, "", "http://127.0.0.1/up", "", "", {}, 0, 0, false, false},
        UpdateCase{"Sign1EmptyAddressShowsNothing", 1, "新版本", "", "", "", {}, 0, 0, false, false},
        UpdateCase{"Sign1BuiltInText", 1, "", "http://127.0.0.1/up", "建议升级", qzrUpdate::kOptionalText,
                   {"确定", "取消"}, 34952, 0, true, false},
        UpdateCase{"Sign1ServerText", 1, "新版本 2.0", "https://127.0.0.1/up", "建议升级", "新版本 2.0",
                   {"确定", "取消"}, 34952, 0, true, false},
        UpdateCase{"Sign1CancelGoesOn", 1, "", "http://127.0.0.1/up", "建议升级", qzrUpdate::kOptionalText,
                   {"确定", "取消"}, 34952, 1, false, false},
        UpdateCase{"Sign2ShowsAgain", 2, "", "http://127.0.0.1/up", "强制升级", qzrUpdate::kForcedText, {"确定"},
                   39321, 0, true, true},
        UpdateCase{"Sign2ServerText", 2, "必须升级", "http://127.0.0.1/up", "强制升级", "必须升级", {"确定"}, 39321,
                   0, true, true},
        UpdateCase{"Sign3OpensOnce", 3, "", "http://127.0.0.1/up", "强制升级", qzrUpdate::kForcedText, {"确定"},
                   39321, 0, true, false},
        UpdateCase{"ANonWebAddressIsNotOpened", 2, "", "file:///etc/passwd", "强制升级", qzrUpdate::kForcedText,
                   {"确定"}, 39321, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- the start-up screen's view life cycle ----------------------------------------------

namespace {

// Tests call show() themselves, because some settings must be in place before the screen loads.
// The window can therefore still be null in TearDown, and the screen is detached and released
// before the base fixture is torn down.
class InitScreenLifeTest : public shelltest::ShellTest {
protected:
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    screen.reset();
    ShellTest::TearDown();
  }
  void show() {
    window = makeKeyWindow();
    screen = QZRInitViewController::create();
    window->setRootViewController(screen);
    window->layoutNow();
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<QZRInitViewController> screen;
};

TEST_F(InitScreenLifeTest, LoadingShowsTheSplashUnderTheCompanyTitleWithoutStatusBar) {
  QZRCSystermConfig::getShareClass()->setStrCompanyName("");
  show();
  EXPECT_EQ(screen->title(), QZRInitViewController::kDefaultTitle);
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  ASSERT_TRUE(screen->pInitView());
  EXPECT_EQ(screen->pInitView()->frame(), screen->view()->frame());
  EXPECT_EQ(screen->pInitView()->alpha(), 1);
  EXPECT_EQ(screen->pInitView()->qzrdelegate().get(), static_cast<qzrInitViewDelegate*>(screen.get()));
  screen->viewWillDisappear(false);
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());

  // The first screen is detached and a new one made, because the name is set before loading and
  // the title is checked on the fresh screen.
  window->setRootViewController(nullptr);
  QZRCSystermConfig::getShareClass()->setStrCompanyName("某某证券");
  show();
  EXPECT_EQ(screen->title(), "某某证券");
}

TEST_F(InitScreenLifeTest, OrientationAnswersByDevice) {
  using O = ui::InterfaceOrientation;
  show();
  EXPECT_EQ(screen->supportedInterfaceOrientations(), 24u);
  EXPECT_FALSE(screen->shouldAutorotate());
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(O::Portrait));
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
  // The same screen now gives the tablet's answers, so it asks the device at each call and keeps
  // nothing from its creation. Portrait and landscape swap roles compared with the phone.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  EXPECT_TRUE(screen->shouldAutorotate());
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(O::Portrait));
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeRight));
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
  // Turning a tablet to landscape sets the usable screen to the landscape size.
  qzrSetPageAreaSize(0, 0);
  screen->willRotateToInterfaceOrientation(O::LandscapeLeft, 0);
  EXPECT_EQ(qzrPageAreaWidth(), 1024);
  EXPECT_EQ(qzrPageAreaHeight(), 768);
}

// The legacy own-stock block file is imported by the first screen only.
TEST_F(InitScreenLifeTest, TheLegacyOwnStocksAreImportedOnce) {
  const auto legacy = sys::Home::documentsDir() / "QzrData" / "Block" / "UserStock.blk";
  std::filesystem::create_directories(legacy.parent_path());
  // One record is 56 bytes with the six-character code at offset 2. Replacing six bytes with six
  // keeps the length at 56, and the import must yield exactly one stock from it.
  std::string record(56, '\0');
  record.replace(2, 6, "600000");
  ASSERT_TRUE(sys::writeFileAtomic(legacy, record));
  show();
  EXPECT_FALSE(std::filesystem::exists(legacy)) << "imported and deleted";
  auto stocks = qzrUserStock::GetUserStockArray();
  ASSERT_TRUE(stocks);
  ASSERT_EQ(stocks->size(), 1u);
  EXPECT_EQ((*stocks)[0]["Code"], "600000");

  // A second screen in the same run does not look again.
  qzrUserStock::SaveUserStockArray(sys::Value::array());
  std::filesystem::create_directories(legacy.parent_path());
  ASSERT_TRUE(sys::writeFileAtomic(legacy, record));
  window->setRootViewController(nullptr);
  show();
  EXPECT_TRUE(std::filesystem::exists(legacy));
}

}  // namespace
