/*
 * Drives alerts, action sheets and animations through their whole life and checks what callers are
 * told and in which order. Alert tests press buttons by index or by a touch on the screen, then
 * compare the delegate's log. Animation tests move a clock by hand: advancing it changes what is
 * drawn, and drain() then lets due callbacks run. They keep the model value, which changes at
 * once, apart from the presentation value, which follows the clock.
 */
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view_controller.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class AlertTest : public qzrtest::UiTest {};

// Writes the calls for alerts and sheets into one list, so a test can compare their exact order
// and not just their number.
class AlertLog : public AlertViewDelegate, public ActionSheetDelegate {
public:
  void clickedButtonAtIndex(AlertView& a, long i) override { calls.push_back("clicked " + std::to_string(a.tag()) + ":" + std::to_string(i)); }
  using ActionSheetDelegate::willDismissWithButtonIndex;
  using ActionSheetDelegate::didDismissWithButtonIndex;
  // Declaring this name for alerts would hide the sheet overload of the same name, which is why
  // the using lines bring it back. The sheet versions stay the inherited ones, so a sheet's
  // dismissal leaves nothing in the list.
  void willDismissWithButtonIndex(AlertView&, long i) override { calls.push_back("willDismiss " + std::to_string(i)); }
  void didDismissWithButtonIndex(AlertView&, long i) override { calls.push_back("didDismiss " + std::to_string(i)); }
  void clickedButtonAtIndex(ActionSheet& s, long i) override { calls.push_back("sheet " + s.buttonTitleAtIndex(i)); }
  std::vector<std::string> calls;
};

TEST_F(AlertTest, ThePressedButtonReachesTheDelegateThenTheCompletion) {
  auto log = std::make_shared<AlertLog>();
  auto alert = std::make_shared<AlertView>("提示", "确定要退出吗？", std::weak_ptr<AlertViewDelegate>(log), "取消",
                                           std::vector<std::string>{"确定", "稍后"});
  alert->setTag(17185);
  // The completion writes into the delegate's list, which makes its place between the click and
  // the dismissal visible.
  alert->setCompletion([&](long i) { log->calls.push_back("completion " + std::to_string(i)); });
  // The cancel title takes index 0 and the others follow in order, so the third button, 稍后, has
  // index 2.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(2), "稍后");
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(Alerts::topAlert(), alert);
  ASSERT_TRUE(EventInjector::pressAlertButton(1));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 17185:1", "completion 1", "willDismiss 1", "didDismiss 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(Alerts::top(), nullptr);
  // The history keeps the alert after it has left the screen.
  EXPECT_EQ(Alerts::history().size(), 1u);
  // With no alert left, a press finds nothing and answers false.
  EXPECT_FALSE(EventInjector::pressAlertButton(0));
}

TEST_F(AlertTest, TappingTheButtonOnScreenPressesIt) {
  makeKeyWindow();
  auto log = std::make_shared<AlertLog>();
  auto alert = std::make_shared<AlertView>("t", "m", std::weak_ptr<AlertViewDelegate>(log), "取消",
                                           std::vector<std::string>{"确定"});
  alert->show();
  ASSERT_NE(alert->buttonView(1), nullptr);
  // This goes by way of a touch on the button's view, so it also fails if the alert is drawn where
  // touches do not reach it.
  ASSERT_TRUE(EventInjector::tapView(*alert->buttonView(1)));
  ASSERT_FALSE(log->calls.empty());
  EXPECT_EQ(log->calls.front(), "clicked 0:1");
}

TEST_F(AlertTest, DismissingFromCodeSkipsTheClick) {
  auto log = std::make_shared<AlertLog>();
  auto alert = std::make_shared<AlertView>("t", "m", std::weak_ptr<AlertViewDelegate>(log), std::nullopt,
                                           std::vector<std::string>{"好"});
  // Without a cancel title the cancel index is -1, and the first other button moves up to index 0.
  EXPECT_EQ(alert->cancelButtonIndex(), -1);
  alert->show();
  alert->dismissWithClickedButtonIndex(0, false);
  // A dismissal from code still announces itself before and after, but there is no "clicked"
  // entry, as nobody pressed anything.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
}

TEST_F(AlertTest, ActionSheetIndexesRunFromTheFirstButtonToCancel) {
  auto log = std::make_shared<AlertLog>();
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(log), "取消", std::nullopt,
                                             std::vector<std::string>{"拨打电话"});
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "拨打电话");
  // Unlike an alert, a sheet puts cancel last: one other button at 0, cancel at 1.
  EXPECT_EQ(sheet->cancelButtonIndex(), 1);
  auto w = makeKeyWindow();
  sheet->showInView(w.get());
  EXPECT_EQ(sheet->anchor(), SheetAnchor::View);
  ASSERT_TRUE(Alerts::pressButton(0));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"sheet 拨打电话"}));
  auto destructive = std::make_shared<ActionSheet>("t", std::weak_ptr<ActionSheetDelegate>(), "取消", "删除",
                                                   std::vector<std::string>{"a", "b"});
  // The destructive button leads the sheet: 删除 is 0, a and b are 1 and 2, and 取消 is 3.
  EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
  EXPECT_EQ(destructive->buttonTitleAtIndex(3), "取消");
}

// A tablet's sheet shown from a rect stands as a pop-over: it holds a view added to it (a
// date picker) whole, stands under its anchor or over it where the room under it ends at the
// application's tab bar, leaves the screen around it undimmed, and a tap beside it puts it
// away as its cancel button does; a phone's sheet dims the screen and waits for a button.
// The colour of what a touch at the screen point lands on in the alerts' window.
gfx::Color backdropAt(gfx::Point point) {
  // A miss answers opaque white, so a check for a clear backdrop fails when nothing was hit and
  // cannot pass by accident.
  View* hit = Alerts::window()->hitTest(point, nullptr);
  return hit ? hit->backgroundColor() : gfx::Color::white();
}

TEST_F(AlertTest, ATabletSheetFromARectHoldsItsContentStaysAboveTheTabBarAndGoesWithATapBeside) {
  Device::current().setIdiom(Idiom::Pad);
  auto w = makeKeyWindow();
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({std::make_shared<ViewController>()});
  w->setRootViewController(tabs);
  // The layout is forced so that the tab bar has its place before its top is read.
  w->layoutNow();
  const double barTop = TabBarController::tabBarTopIn(*w);
  ASSERT_LT(barTop, w->bounds().maxY());
  struct Case {
    const char* what;
    Rect anchor;
    double top;  // where the sheet stands
  };
  // The first anchor ends at 130, and a gap of 8 puts the sheet at 138. The second ends at barTop
  // - 270, where a sheet 300 high would run to barTop + 38, over the bar. It goes above instead:
  // the anchor's top, less the gap, less its own height.
  const Case cases[] = {
      {"room under the anchor", Rect(300, 100, 200, 30), 138},
      {"the room under it ends at the tab bar", Rect(300, barTop - 300, 200, 30), barTop - 300 - 8 - 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto log = std::make_shared<AlertLog>();
    // A blank title and empty button titles must add no height of their own; otherwise the sheet
    // would be taller than the 300 of the view it holds.
    auto sheet = std::make_shared<ActionSheet>("  ", std::weak_ptr<ActionSheetDelegate>(log), std::nullopt, std::nullopt,
                                               std::vector<std::string>{"", "", ""});
    sheet->addSubview(std::make_shared<View>(Rect(0, 0, 280, 300)));
    sheet->showFromRect(c.anchor, w.get(), true);
    const Rect shown = sheet->convertRectTo(sheet->bounds(), nullptr);
    EXPECT_EQ(shown.size.height, 300) << "as tall as what it holds";
    EXPECT_EQ(shown.minY(), c.top);
    EXPECT_LE(shown.maxY(), barTop);
    EXPECT_TRUE(backdropAt({20, 20}).isClear()) << "the page beside it stays undimmed";
    ASSERT_TRUE(EventInjector::tapPoint({20, 20}));
    EXPECT_FALSE(sheet->isVisible());
    // The cancel index is -1 here, and the title for that index is empty, so the entry ends after
    // "sheet ".
    EXPECT_EQ(log->calls, (std::vector<std::string>{"sheet "})) << "told as the cancel button (none: -1)";
  }
  // The same call on a phone ignores the pop-over manner, so the same tap at (20, 20) now hits a
  // dimmed backdrop and changes nothing.
  Device::current().setIdiom(Idiom::Phone);
  auto phoneSheet = std::make_shared<ActionSheet>("t", std::weak_ptr<ActionSheetDelegate>(), "取消", std::nullopt,
                                                  std::vector<std::string>{"a"});
  phoneSheet->showFromRect(Rect(10, 10, 100, 30), w.get(), true);
  EXPECT_FALSE(backdropAt({20, 20}).isClear());
  EventInjector::tapPoint({20, 20});
  EXPECT_TRUE(phoneSheet->isVisible());
}

// An alert over a page stands in the page, dims only it and takes its touches, while a tap
// beside the page reaches what lies there, even after an alert of the whole screen came and
// went meanwhile; it goes with its page, and a message longer than the page is cut to it.
TEST_F(AlertTest, AnAlertOverAPageLeavesTheRestOfTheScreenLive) {
  Device::current().setIdiom(Idiom::Pad);
  auto w = makeKeyWindow();
  int barTaps = 0;
  // The bar fills the top 64 points and the page begins beneath it at x 300, so a tap at (20, 20)
  // is on the bar and beside the page.
  auto bar = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 1024, 64));
  bar->addAction([&](Control&) { ++barTaps; }, ControlEventTouchUpInside);
  w->addSubview(bar);
  auto page = std::make_shared<View>(Rect(300, 64, 724, 640));
  w->addSubview(page);
  auto log = std::make_shared<AlertLog>();
  auto alert = std::make_shared<AlertView>("来自 example.com", "确定提交?", std::weak_ptr<AlertViewDelegate>(log), "确定",
                                           std::vector<std::string>{"取消"});
  alert->showOverPage(*page);
  EXPECT_EQ(alert->superview(), page.get());
  EXPECT_EQ(Alerts::topAlert(), alert);
  const Rect shown = alert->convertRectTo(alert->bounds(), nullptr);
  // The middle is that of the page and not of the screen: 300 + 362 = 662 across and 64 + 320 =
  // 384 down, give or take a point.
  EXPECT_NEAR(shown.midX(), 300 + 724 / 2.0, 1);
  EXPECT_NEAR(shown.midY(), 64 + 640 / 2.0, 1);
  EXPECT_FALSE(page->hitTest({10, 10}, nullptr) == page.get()) << "the page under the alert took a touch";

  // The whole screen's alert comes and goes: the screen beside the page is live again.
  auto whole = std::make_shared<AlertView>("提示", "网络已断开", std::weak_ptr<AlertViewDelegate>(), "确定");
  whole->show();
  // The tap does land on something, hence true, but that is the full-screen alert and not the bar.
  EXPECT_TRUE(EventInjector::tapPoint({20, 20}));
  EXPECT_EQ(barTaps, 0) << "the screen's alert let a tap through";
  ASSERT_TRUE(EventInjector::tapView(*whole->buttonView(0)));
  EXPECT_TRUE(EventInjector::tapPoint({20, 20}));
  EXPECT_EQ(barTaps, 1) << "the title bar beside the page's alert took no tap";

  // The titles are passed the other way round here: 确定 stands in the cancel place with index 0, so
  // index 1 is 取消.
  ASSERT_TRUE(EventInjector::tapView(*alert->buttonView(1)));
  EXPECT_EQ(log->calls.front(), "clicked 0:1");
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(page->subviews().empty()) << "the alert's backdrop stayed on the page";

  // A message far longer than the page: the alert keeps to the page, its buttons within it.
  auto low = std::make_shared<View>(Rect(300, 64, 724, 240));
  w->addSubview(low);
  std::string longText;
  // Sixty times twelve characters make 720, far more than a page 240 high can show.
  for (int i = 0; i < 60; ++i) longText += "这是一段很长的网页提示。";
  auto cut = std::make_shared<AlertView>("来自 example.com", longText, std::weak_ptr<AlertViewDelegate>(), "确定",
                                         std::vector<std::string>{"取消"});
  cut->showOverPage(*low);
  EXPECT_LE(cut->frame().size.height, 240);
  EXPECT_GE(cut->frame().minY(), 0);
  // The height alone would not prove the buttons usable: they could still be pushed below the cut,
  // out of reach of a tap.
  EXPECT_TRUE(EventInjector::viewTakesTap(*cut->buttonView(0))) << "the alert's button lies outside its page";
  // The page is removed while its alert is still up. The alert must not go on blocking the screen,
  // so the bar gets its second tap.
  low->removeFromSuperview();
  EXPECT_TRUE(EventInjector::tapPoint({20, 20}));
  EXPECT_EQ(barTaps, 2);
}

class AnimationTest : public qzrtest::UiTest {};

TEST_F(AnimationTest, BlocksEndInTheFinalStateAndCompleteAfterTheDuration) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<std::string> log;
  // The new values are set inside the block, and the layer then draws its way from the old ones to
  // them.
  animate(0.3, [&] {
    v->setAlpha(0.1);
    v->setFrame(Rect(50, 0, 100, 100));
  }, [&](bool finished) { log.push_back(finished ? "done" : "cut"); });
  EXPECT_DOUBLE_EQ(v->alpha(), 0.1) << "the model value changes at once";
  EXPECT_EQ(v->frame(), Rect(50, 0, 100, 100));
  EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1.0) << "drawn from the old value until time passes";
  sys::Clock::advance(0.15);
  drain();
  // Half of the 0.3 seconds have passed. Only the bounds are checked, since the curve is not set
  // here and the exact value depends on it.
  EXPECT_GT(v->presentationAlpha(), 0.1);
  EXPECT_LT(v->presentationAlpha(), 1.0);
  EXPECT_TRUE(log.empty());
  // 0.35 seconds in all, past the end, so the completion is due at the next drain.
  sys::Clock::advance(0.2);
  drain();
  EXPECT_EQ(log, (std::vector<std::string>{"done"}));
  EXPECT_DOUBLE_EQ(v->presentationAlpha(), 0.1);
  EXPECT_FALSE(v->layer().hasAnimations());
}

TEST_F(AnimationTest, NamedAnimationsCallStartThenStopInOrder) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<std::string> log;
  beginAnimations("animationID");
  // The settings stand between begin and commit and before the change of the centre, the one
  // change they are to govern.
  setAnimationDuration(0.6);
  setAnimationDelay(0.1);
  setAnimationCurve(AnimationCurve::Linear);
  setAnimationWillStartAction([&](const std::string& id) { log.push_back("start " + id); });
  setAnimationDidStopAction([&](const std::string& id, bool finished) { log.push_back(std::string("stop ") + id + (finished ? " 1" : " 0")); });
  v->setCenter({200, 200});
  commitAnimations();
  // 0.05 seconds is still inside the delay of 0.1, so not even the start may be reported.
  sys::Clock::advance(0.05);
  drain();
  EXPECT_TRUE(log.empty()) << "the delay holds the start";
  sys::Clock::advance(0.1);
  drain();
  EXPECT_EQ(log, (std::vector<std::string>{"start animationID"}));
  sys::Clock::advance(0.3);
  drain();
  gfx::Point mid = v->presentationCenter();
  // The clock stands at 0.45 and the delay took 0.1, so 0.35 of 0.6 seconds have run. On a linear
  // path from 50 to 200 that gives 137.5.
  EXPECT_NEAR(mid.x, 50 + 150 * (0.35 / 0.6), 1e-3);
  sys::Clock::advance(0.3);
  drain();
  EXPECT_EQ(log, (std::vector<std::string>{"start animationID", "stop animationID 1"}));
}

TEST_F(AnimationTest, RemovingAnAnimationStopsItUnfinished) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  // Starts as true, so that the false checked below can only come from the completion.
  bool finished = true;
  int completions = 0;
  animate(1.0, [&] { v->setAlpha(0); }, [&](bool f) {
    finished = f;
    ++completions;
  });
  // Removal reports to the completion at once, without a drain, and the view is then drawn at its
  // model value of 0.
  v->layer().removeAllAnimations();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(finished);
  EXPECT_DOUBLE_EQ(v->presentationAlpha(), 0);
  // Moving past the original end must not report a second time.
  sys::Clock::advance(2);
  drain();
  EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, KeyframesPassThroughTheirValuesAtTheKeyTimes) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  // Each value belongs to the key time in the same place: 0.01 at 0.2, 1.1 at 0.5, 0.9 at 0.75 and
  // the identity at 1. Key times are fractions of the duration, so with 0.4 seconds the 1.1 is
  // reached after 0.2.
  auto k = std::make_shared<KeyframeAnimation>(
      "transform",
      std::vector<AnimatedValue>{gfx::AffineTransform::scaling(0.01, 0.01), gfx::AffineTransform::scaling(1.1, 1.1),
                                 gfx::AffineTransform::scaling(0.9, 0.9), gfx::AffineTransform::identity()},
      std::vector<double>{0.2, 0.5, 0.75, 1.0});
  k->duration = 0.4;
  k->curve = AnimationCurve::Linear;
  bool stopped = false;
  k->onStop = [&](Animation&, bool) { stopped = true; };
  v->layer().addAnimation(k, "pop");
  sys::Clock::advance(0.2);  // half way: key time 0.5
  // No drain is needed before this: the drawn value is worked out from the clock when it is asked
  // for.
  EXPECT_NEAR(v->presentationTransform().a, 1.1, 1e-5);
  sys::Clock::advance(0.1);  // key time 0.75
  EXPECT_NEAR(v->presentationTransform().a, 0.9, 1e-5);
  sys::Clock::advance(0.2);
  drain();
  EXPECT_TRUE(stopped);
  // The animation never touched the view's own transform, so the identity is what remains once it
  // is over.
  EXPECT_TRUE(v->presentationTransform().isIdentity());
}

TEST_F(AnimationTest, ATransitionIsRunningOnlyForItsDuration) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto t = std::make_shared<Transition>("push", "fromRight");
  t->duration = 0.6;
  v->layer().addAnimation(t, "tip");
  EXPECT_NE(v->layer().animationForKey("tip"), nullptr);
  sys::Clock::advance(0.59);
  drain();
  EXPECT_NE(v->layer().animationForKey("tip"), nullptr);
  // 0.59 + 0.02 = 0.61 seconds, just past the 0.6, so the key is free again.
  sys::Clock::advance(0.02);
  drain();
  EXPECT_EQ(v->layer().animationForKey("tip"), nullptr);
}

}  // namespace
