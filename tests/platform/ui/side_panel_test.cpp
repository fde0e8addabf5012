// The side-panel container: opening and closing on the clock with the delegate's calls and
// the panels' appearance calls, per-side offsets, the busy state, pans that follow the
// finger and settle by the half-way rule, the views a pan may start on, and the cover's tap.
#include "platform/ui/side_panel_controller.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// Writes its appearance calls, prefixed with the page's name, into the log it shares with the
// delegate, so one vector comparison checks the order across both.
class PanelPage : public ViewController {
public:
  explicit PanelPage(std::string name, qzrtest::CallLog* log) : name_(std::move(name)), log_(log) {}
  void viewWillAppear(bool) override { log_->add(name_ + " willAppear"); }
  void viewDidAppear(bool) override { log_->add(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { log_->add(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { log_->add(name_ + " didDisappear"); }

private:
  std::string name_;
  // Not owned. It points at the fixture's log, which is declared before the pages and the delegate
  // there and so is destroyed after the fixture lets go of them.
  qzrtest::CallLog* log_;
};

// Logs the open and close calls beside the pages' entries and gives the container the pan settings
// a test has put in its public fields. Those fields can be changed in the middle of a test.
class PanelDelegate : public SidePanelControllerDelegate {
public:
  explicit PanelDelegate(qzrtest::CallLog* log) : log_(log) {}
  // Tells only left from the rest: a top or bottom side would also be logged as "right".
  static std::string sideName(SidePanelSide s) { return s == SidePanelLeft ? "left" : "right"; }
  void sidePanelWillOpen(SidePanelController&, ViewController&, SidePanelSide s) override {
    log_->add("willOpen " + sideName(s));
  }
  void sidePanelDidOpen(SidePanelController&, ViewController&, SidePanelSide s) override {
    log_->add("didOpen " + sideName(s));
  }
  void sidePanelWillClose(SidePanelController&, ViewController&, SidePanelSide s) override {
    log_->add("willClose " + sideName(s));
  }
  void sidePanelDidClose(SidePanelController&, ViewController&, SidePanelSide s) override {
    log_->add("didClose " + sideName(s));
  }
  // Counts the requests as well as answering them, so that a test can tell a fresh query from a
  // remembered answer.
  std::vector<std::shared_ptr<View>> sidePanelPanGestureViews(SidePanelController&) override {
    ++viewsAsked;
    return customViews;
  }
  std::optional<unsigned> sidePanelDirectionsAllowedForPanning(SidePanelController&, View&) override {
    return allowed;
  }
  std::vector<std::shared_ptr<View>> customViews;
  // Empty means the delegate sets no limit; a value names the sides a pan may move, as in the
  // tests that set SidePanelLeft.
  std::optional<unsigned> allowed;
  int viewsAsked = 0;

private:
  qzrtest::CallLog* log_;
};

class SidePanelTest : public qzrtest::UiTest {
protected:
  // Builds a closed container with a page on each side, 32 points of the centre staying visible
  // for either. Bounce is off so that an opened centre goes straight to its final x; the bounce
  // test turns it on again.
  void SetUp() override {
    UiTest::SetUp();
    centreRoot = std::make_shared<ViewController>();
    centre = std::make_shared<NavigationController>(centreRoot);
    container = SidePanelController::create(centre);
    delegate = std::make_shared<PanelDelegate>(&log);
    container->setDelegate(delegate);
    container->setBouncesWhenOpening(false);
    left = std::make_shared<PanelPage>("left", &log);
    right = std::make_shared<PanelPage>("right", &log);
    container->preloadViewController(left, SidePanelLeft, 32);
    container->preloadViewController(right, SidePanelRight, 32);
    window = makeKeyWindow();
    window->setRootViewController(container);
    window->layoutNow();
    // Must stay last: anything logged while the pages are loaded and the window is laid out would
    // otherwise stand in front of the calls a test expects.
    log.calls.clear();
  }
  // Gives up the window and then the container before the base fixture is torn down; the pages and
  // the centre are held by the fixture until it is destroyed.
  void TearDown() override {
    window.reset();
    container.reset();
    UiTest::TearDown();
  }
  // Left edge of the centre: 0 when closed, positive with the left side open, negative with the
  // right one open.
  double centreX() const { return centre->view()->frame().origin.x; }

  qzrtest::CallLog log;
  std::shared_ptr<ViewController> centreRoot;
  std::shared_ptr<NavigationController> centre;
  std::shared_ptr<SidePanelController> container;
  std::shared_ptr<PanelDelegate> delegate;
  std::shared_ptr<PanelPage> left;
  std::shared_ptr<PanelPage> right;
  std::shared_ptr<Window> window;
};

TEST_F(SidePanelTest, OpeningAndClosingRunOnTheClockWithTheDelegateAndAppearanceCalls) {
  // The test reads the state twice for each direction, right after the call and once the clock has
  // run. The will-calls and sideToClose() change at once, the did-calls only at the end of the
  // movement.
  ASSERT_TRUE(container->openSide(SidePanelLeft, true));
  EXPECT_EQ(container->sideToClose(), SidePanelLeft) << "open from the call on";
  EXPECT_FALSE(container->wasClosed());
  EXPECT_FALSE(container->ignoredTouch()) << "busy while the centre moves";
  EXPECT_EQ(log.calls, (std::vector<std::string>{"willOpen left", "left willAppear"}));
  EXPECT_FALSE(left->view()->isHidden());
  // The extra 0.05 takes the clock past the end of the animation, so the closing callbacks have
  // run before the log is compared.
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"willOpen left", "left willAppear", "left didAppear", "didOpen left"}));
  EXPECT_TRUE(container->ignoredTouch());
  EXPECT_DOUBLE_EQ(centreX(), 320 - 32) << "32 points of the centre stay visible";

  log.calls.clear();
  // Popping on the container is what closes the open side. It returns true when there was one to
  // close, hence the false at the end of this test.
  ASSERT_TRUE(container->popViewControllerAnimated(true));
  EXPECT_EQ(container->sideToClose(), SidePanelNone);
  EXPECT_TRUE(container->wasClosed());
  EXPECT_FALSE(left->view()->isHidden()) << "shown until the centre is back";
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"willClose left", "left willDisappear", "left didDisappear", "didClose left"}));
  EXPECT_TRUE(left->view()->isHidden());
  EXPECT_DOUBLE_EQ(centreX(), 0);
  EXPECT_FALSE(container->popViewControllerAnimated(true)) << "nothing is open";
}

TEST_F(SidePanelTest, SidesAndOffsets) {
  struct Case {
    SidePanelSide side;
    double offset;
    double x;
  };
  // The expected x is 320 less the offset, negated for the right: an offset of 32 gives 288 or
  // -288, 0 gives 320, and 100 on the right gives -220.
  for (const Case& c : {Case{SidePanelLeft, 32, 288}, Case{SidePanelRight, 32, -288}, Case{SidePanelLeft, 0, 320},
                        Case{SidePanelRight, 100, -220}}) {
    SCOPED_TRACE(c.x);
    // Done while closed, so it only stores the offset; the centre moves with the openSide call
    // below.
    container->changeOffset(c.offset, c.side, false);
    EXPECT_DOUBLE_EQ(container->offsetForSide(c.side), c.offset);
    ASSERT_TRUE(container->openSide(c.side, false));
    EXPECT_DOUBLE_EQ(centreX(), c.x);
    // An assertion that stops the test, since the next line dereferences the cover.
    ASSERT_NE(container->coverView(), nullptr);
    EXPECT_EQ(container->coverView()->frame(), centre->view()->frame()) << "the cover lies over the centre";
    EXPECT_FALSE(container->openSide(c.side == SidePanelLeft ? SidePanelRight : SidePanelLeft, false))
        << "one side at a time";
    // Each case has to start from closed, because a second side is refused while one is open.
    container->popViewControllerAnimated(false);
    EXPECT_DOUBLE_EQ(centreX(), 0);
  }
  // Top and bottom keep their offsets; there is no panel there.
  container->changeOffset(32, SidePanelTop, false);
  EXPECT_DOUBLE_EQ(container->offsetForSide(SidePanelTop), 32);
  EXPECT_FALSE(container->openSide(SidePanelTop, false));
}

TEST_F(SidePanelTest, AnOffsetChangeMovesAnOpenSideOnTheClock) {
  // Opened without animation, so the movement seen below comes from the offset change alone.
  container->openSide(SidePanelLeft, false);
  container->changeOffset(0, SidePanelLeft, true);
  EXPECT_TRUE(container->isAnimating());
  EXPECT_FALSE(container->ignoredTouch());
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_DOUBLE_EQ(centreX(), 320) << "the panel covers the whole screen";
  EXPECT_TRUE(container->ignoredTouch());
  container->changeOffset(32, SidePanelLeft, true);
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_DOUBLE_EQ(centreX(), 288);
}

TEST_F(SidePanelTest, ASideWithoutAControllerDoesNotOpen) {
  // This container has a centre but no side controllers, so the refusal must leave sideToClose()
  // at none and not half open.
  auto bare = SidePanelController::create(std::make_shared<ViewController>());
  EXPECT_FALSE(bare->openSide(SidePanelLeft, false));
  EXPECT_EQ(bare->sideToClose(), SidePanelNone);
}

TEST_F(SidePanelTest, BounceOvershootsThenSettles) {
  container->setBouncesWhenOpening(true);
  container->openSide(SidePanelLeft, true);
  // Read before the clock runs: the frame already holds the overshoot target, 288 plus the bounce
  // distance.
  EXPECT_DOUBLE_EQ(centreX(), 288 + SidePanelController::kBounceDistance);
  // Twice the usual time, to cover the way out to the overshoot and the way back to 288.
  EventInjector::settle(SidePanelController::kAnimationSeconds * 2);
  EXPECT_DOUBLE_EQ(centreX(), 288);
  EXPECT_EQ(log.calls.back(), "didOpen left");
}

// A drag on the centre's navigation bar from closed: released past half of the way (144 of
// 288 points) it opens, before it the centre goes back.
TEST_F(SidePanelTest, ADragReleasedPastHalfTheTravelOpens) {
  container->setPanInteractionsWhenClosed(SidePanelInteractionNavigationBar);
  struct Case {
    double to;
    SidePanelSide open;
    double x;
  };
  // Both drags start at x 20. Ending at 220 is a travel of 200, over the 144 needed, so the left
  // side opens; ending at 140 is a travel of 120, so the centre returns to 0.
  for (const Case& c : {Case{20 + 200, SidePanelLeft, 288}, Case{20 + 120, SidePanelNone, 0}}) {
    SCOPED_TRACE(c.to);
    ASSERT_TRUE(EventInjector::swipe({20, 40}, {c.to, 40}, 8));
    EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
    EXPECT_EQ(container->sideToClose(), c.open);
    EXPECT_DOUBLE_EQ(centreX(), c.x);
    // In the second case nothing is open and the call returns false, which is why its result is
    // not asserted.
    container->popViewControllerAnimated(false);
  }
  // A leftward drag opens the right side the same way.
  ASSERT_TRUE(EventInjector::swipe({300, 40}, {60, 40}, 8));
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_EQ(container->sideToClose(), SidePanelRight);
  EXPECT_DOUBLE_EQ(centreX(), -288);
}

TEST_F(SidePanelTest, ThePanFollowsTheFingerAndTheContainerIsBusyMeanwhile) {
  container->setPanInteractionsWhenClosed(SidePanelInteractionNavigationBar);
  ASSERT_TRUE(EventInjector::touchDown({20, 40}));
  EventInjector::touchMove({40, 40});
  EventInjector::touchMove({120, 40});
  EXPECT_TRUE(container->isPanning());
  EXPECT_FALSE(container->ignoredTouch());
  // Measured from the touch down, not from the first move: 120 - 20 = 100.
  EXPECT_DOUBLE_EQ(centreX(), 100);
  EXPECT_FALSE(left->view()->isHidden()) << "the panel shows under the moving centre";
  EXPECT_TRUE(log.calls.empty()) << "nothing is decided while the finger is down";
  // The finger has travelled 580 points by now, far more than the 288 the centre may move.
  EventInjector::touchMove({600, 40});
  EXPECT_DOUBLE_EQ(centreX(), 288) << "never past the offset";
  EventInjector::touchUp({600, 40});
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  // The whole sequence appears only after the release, since the log was still empty during the
  // pan.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"willOpen left", "left willAppear", "left didAppear", "didOpen left"}));
}

TEST_F(SidePanelTest, WhileClosedAPanStartsOnlyWhereTheInteractionFlagsSay) {
  container->setPanInteractionsWhenClosed(SidePanelInteractionNavigationBar);
  // At y 300 the finger is on the content, not the bar. The 240 points of travel would be enough
  // to open the side, so a closed result shows that no pan began.
  ASSERT_TRUE(EventInjector::swipe({20, 300}, {260, 300}, 8)) << "on the content";
  EventInjector::settle(1);
  EXPECT_EQ(container->sideToClose(), SidePanelNone);

  container->setPanInteractionsWhenClosed(SidePanelInteractionContentView);
  ASSERT_TRUE(EventInjector::swipe({20, 300}, {260, 300}, 8));
  EventInjector::settle(1);
  EXPECT_EQ(container->sideToClose(), SidePanelLeft);
  container->popViewControllerAnimated(false);

  // The delegate's views carry the pan whatever the flags say, asked again on refresh.
  auto strip = std::make_shared<View>(gfx::Rect(0, 500, 320, 49));
  centreRoot->view()->addSubview(strip);
  delegate->customViews = {strip};
  container->setPanInteractionsWhenClosed(SidePanelInteractionNone);
  // Taken just before the refresh, so that requests made earlier, during setup or by the flag
  // changes, do not enter the comparison.
  const int asked = delegate->viewsAsked;
  container->refreshGestureViews();
  EXPECT_EQ(delegate->viewsAsked, asked + 1);
  ASSERT_TRUE(EventInjector::swipe({20, 520}, {260, 520}, 8));
  EventInjector::settle(1);
  EXPECT_EQ(container->sideToClose(), SidePanelLeft);
  container->popViewControllerAnimated(false);
  ASSERT_TRUE(EventInjector::swipe({20, 300}, {260, 300}, 8)) << "no longer on the content";
  EventInjector::settle(1);
  EXPECT_EQ(container->sideToClose(), SidePanelNone);
}

TEST_F(SidePanelTest, TheDelegateLimitsTheSidesAPanMoves) {
  container->setPanInteractionsWhenClosed(SidePanelInteractionNavigationBar);
  delegate->allowed = SidePanelLeft;
  // 260 points to the left would open the right side if the delegate allowed it.
  ASSERT_TRUE(EventInjector::swipe({300, 40}, {40, 40}, 8)) << "towards the right side";
  EventInjector::settle(1);
  EXPECT_EQ(container->sideToClose(), SidePanelNone);
  ASSERT_TRUE(EventInjector::swipe({20, 40}, {260, 40}, 8));
  EventInjector::settle(1);
  EXPECT_EQ(container->sideToClose(), SidePanelLeft);
}

// While a side is open the visible strip of the centre takes the pan (for the open side
// only, as the delegate allows) and a tap.
TEST_F(SidePanelTest, TheOpenSideClosesByADragOnTheStripOrATap) {
  struct Case {
    const char* what;
    SidePanelSide side;
    std::optional<unsigned> allowed;
    gfx::Point from, to;
    SidePanelSide after;
  };
  // The start points lie on the visible strip: x 288 to 320 with the left side open, 0 to 32 with
  // the right one. In the first row the centre goes from 288 to 48, under 144, and closes; in the
  // second it only reaches 208 and springs back open. The third goes from -288 to -48 and closes.
  // The fourth allows only the left side, so the open right one stays.
  const std::vector<Case> cases = {
      {"left, dragged back most of the way", SidePanelLeft, {}, {300, 300}, {60, 300}, SidePanelNone},
      {"left, dragged back a little", SidePanelLeft, {}, {300, 300}, {220, 300}, SidePanelLeft},
      {"right, dragged back", SidePanelRight, SidePanelRight, {10, 300}, {250, 300}, SidePanelNone},
      {"right, panning refused", SidePanelRight, SidePanelLeft, {10, 300}, {250, 300}, SidePanelRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    delegate->allowed = c.allowed;
    ASSERT_TRUE(container->openSide(c.side, false));
    ASSERT_TRUE(EventInjector::swipe(c.from, c.to, 8));
    EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
    EXPECT_EQ(container->sideToClose(), c.after);
    // After a close the side is SidePanelNone, so the container must also answer for the closed
    // position.
    EXPECT_DOUBLE_EQ(centreX(), container->centreXForSide(c.after));
    container->popViewControllerAnimated(false);
  }
  // Lifts the limit left by the last case, so the tap is tried with no restriction from the
  // delegate.
  delegate->allowed.reset();
  container->openSide(SidePanelLeft, false);
  // x 310 is within the 32 points of the centre still on screen, where the cover receives the tap.
  ASSERT_TRUE(EventInjector::tapPoint({310, 300}));
  EventInjector::settle(SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_EQ(container->sideToClose(), SidePanelNone);
  EXPECT_DOUBLE_EQ(centreX(), 0);
}

TEST_F(SidePanelTest, ControllersFindTheirContainer) {
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  // Loading a second controller on a side replaces the first, which must then lose its parent.
  container->preloadViewController(nav, SidePanelLeft, 32);
  EXPECT_EQ(container->viewControllerForSide(SidePanelLeft), nav);
  EXPECT_EQ(left->parentViewController(), nullptr) << "the former left page left the container";
  // The lookup starts at a page inside a navigation controller, so it has to climb past that
  // controller to reach the container. A controller with no parent gives nullptr.
  EXPECT_EQ(sidePanelControllerOf(*nav->viewControllers().front()), container.get());
  EXPECT_EQ(sidePanelControllerOf(*centreRoot), container.get());
  EXPECT_EQ(sidePanelControllerOf(*std::make_shared<ViewController>()), nullptr);
}

}  // namespace
