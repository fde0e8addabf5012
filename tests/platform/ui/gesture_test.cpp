/*
 * Injects taps, swipes, long presses and several-finger touches through EventInjector and checks
 * which touch callbacks and gesture handlers run, in what order and with what data. The views
 * under test are mostly logs: TouchLog keeps phase names and the last ended touch's data, while
 * EventLog keeps a full entry for each event. A test builds a key window, adds a view and any
 * recognisers to it, injects input, and then reads what was recorded. Logs and counters grow over
 * a whole test, so later expectations include earlier input unless the log is cleared in between.
 */
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/gesture_recognizer.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class GestureTest : public qzrtest::UiTest {};

// Records the four phases in the order they arrive. Tap count and location are written only when
// touches end, so a cancelled sequence leaves both at their former values.
class TouchLog : public View {
public:
  using View::View;
  void touchesBegan(const TouchSet&, const Event&) override { calls.push_back("began"); }
  void touchesMoved(const TouchSet&, const Event&) override { calls.push_back("moved"); }
  void touchesEnded(const TouchSet& t, const Event&) override {
    calls.push_back("ended");
    // Both values come from the first touch of the set, which must therefore not be empty.
    lastTapCount = t.front()->tapCount();
    lastLocation = t.front()->locationInView(this);
  }
  void touchesCancelled(const TouchSet&, const Event&) override { calls.push_back("cancelled"); }
  std::vector<std::string> calls;
  int lastTapCount = 0;
  gfx::Point lastLocation;
};

// Answers both delegate questions from flags a test can flip between taps. Both start as true, so
// a fresh Veto stops nothing.
class Veto : public GestureRecognizerDelegate {
public:
  std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) override { return allow; }
  std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
  bool allow = true;
  bool receive = true;
};

// The view's origin is (100, 200), so a tap at (110, 230) lands at (10, 30) inside it. Two taps
// give two began and ended pairs, and the count read at the last end is 2.
TEST_F(GestureTest, TouchesCarryLocationsInTheViewAndTheTapCount) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<TouchLog>(Rect(100, 200, 50, 50));
  w->addSubview(v);
  ASSERT_TRUE(EventInjector::tapPoint({110, 230}, 2));
  EXPECT_EQ(v->calls, (std::vector<std::string>{"began", "ended", "began", "ended"}));
  EXPECT_EQ(v->lastTapCount, 2);
  EXPECT_EQ(v->lastLocation, (gfx::Point{10, 30}));
}

// The tap is recognised as the finger lifts, so the view gets "cancelled" in the place where
// "ended" would have come. With cancelling turned off the handler still runs and the view sees the
// normal end.
TEST_F(GestureTest, ARecognisedTapCancelsTheViewsTouchesUnlessToldNotTo) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<TouchLog>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  int taps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
    EXPECT_EQ(g.state(), GestureRecognized);
    ++taps;
  });
  v->addGestureRecognizer(tap);
  EventInjector::tapPoint({50, 50});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(v->calls, (std::vector<std::string>{"began", "cancelled"}));
  v->calls.clear();
  tap->setCancelsTouchesInView(false);
  EventInjector::tapPoint({50, 50});
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(v->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, DelegateVetoesStopARecogniser) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<TouchLog>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  int taps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
  auto veto = std::make_shared<Veto>();
  tap->setDelegate(veto);
  v->addGestureRecognizer(tap);
  // Only one veto is active at a time: here the recogniser may receive the touch but not begin,
  // and further down it is the other way round. The last tap, with both flags true, shows that the
  // recogniser still works after being refused.
  veto->allow = false;
  EventInjector::tapPoint({50, 50});
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(v->calls.back(), "ended") << "the view keeps its touches";
  veto->allow = true;
  veto->receive = false;
  EventInjector::tapPoint({50, 50});
  EXPECT_EQ(taps, 0);
  veto->receive = true;
  EventInjector::tapPoint({50, 50});
  EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, SwipesRecogniseTheirDirectionOnly) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<View>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  std::vector<std::string> got;
  auto left = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { got.push_back("left"); });
  left->direction = SwipeDirectionLeft;
  auto right = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { got.push_back("right"); });
  right->direction = SwipeDirectionRight;
  v->addGestureRecognizer(left);
  v->addGestureRecognizer(right);
  // A leftward swipe of 150 points may drift 5 points down and still count as left.
  EventInjector::swipe({250, 100}, {100, 105});
  EventInjector::swipe({50, 100}, {200, 100});
  EventInjector::swipe({50, 100}, {55, 250});  // downwards: neither
  EXPECT_EQ(got, (std::vector<std::string>{"left", "right"}));
  // Repeats the swipe that was recognised as right before, so an unchanged size of 2 can only come
  // from disabling the recogniser.
  right->setEnabled(false);
  EventInjector::swipe({50, 100}, {200, 100});
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(GestureTest, PanReportsTranslationAndEnds) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<View>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  std::vector<GestureState> states;
  gfx::Point last;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    states.push_back(g.state());
    // The cast holds because this handler is attached to a pan recogniser alone. The value is
    // overwritten on each call, so the check at the end sees the translation reported with Ended:
    // 160 - 100 = 60 across and 140 - 100 = 40 down.
    last = static_cast<PanGestureRecognizer&>(g).translationInView(v.get());
  });
  v->addGestureRecognizer(pan);
  EventInjector::swipe({100, 100}, {160, 140}, 6);
  // Stops the test here when nothing was reported, since front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), GestureState::Began);
  EXPECT_EQ(states.back(), GestureState::Ended);
  EXPECT_EQ(last, (gfx::Point{60, 40}));
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationOnTheClock) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<View>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  std::vector<GestureState> states;
  auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { states.push_back(g.state()); });
  v->addGestureRecognizer(press);
  EventInjector::touchDown({50, 50});
  // The finger stays down for 0.4 s without a report, and the next 0.2 s bring the hold to 0.6 s,
  // so the default duration must lie between the two.
  EventInjector::settle(0.4);
  EXPECT_TRUE(states.empty());
  EventInjector::settle(0.2);
  EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began}));
  EventInjector::touchUp({50, 50});
  EXPECT_EQ(states.back(), GestureState::Ended);
}

// The overlay covers only the top 20 points. The tap at y 10 lies in both windows and goes to the
// overlay, while the one at y 100 lies in the main window alone. Each tap logs two phases.
TEST_F(GestureTest, WindowsAreHitFrontFirstAndFallThrough) {
  auto main = makeKeyWindow();
  auto overlay = std::make_shared<Window>(Rect(0, 0, 320, 20));
  overlay->setWindowLevel(WindowLevelStatusBar);
  overlay->setHidden(false);
  auto base = std::make_shared<TouchLog>(Rect(0, 0, 320, 568));
  main->addSubview(base);
  auto top = std::make_shared<TouchLog>(Rect(0, 0, 320, 20));
  overlay->addSubview(top);
  EventInjector::tapPoint({10, 10});
  EventInjector::tapPoint({10, 100});
  EXPECT_EQ(top->calls.size(), 2u);
  EXPECT_EQ(base->calls.size(), 2u);
  // The inner view and its window both stop taking touches, so nothing in the overlay can be hit.
  top->setUserInteractionEnabled(false);
  overlay->setUserInteractionEnabled(false);
  EventInjector::tapPoint({10, 10});
  EXPECT_EQ(base->calls.size(), 4u) << "falls through to the key window";
  // The overlay is still last in the window list, so the touch passed through it without any
  // change of order.
  EXPECT_EQ(Application::shared().windows().back(), overlay);
}

}  // namespace

namespace {

// Every touch event a view receives: phase, how many touches the event holds, its stamp and
// the touches' locations in the view.
class EventLog : public View {
public:
  using View::View;
  // The locations in "at" follow the order of the event's allTouches, so "fingers" equals the size
  // of "at".
  struct Entry {
    std::string phase;
    std::size_t fingers;
    double stamp;
    std::vector<gfx::Point> at;
    int tapCount;
  };
  // Finger count and locations come from all touches of the event, but the tap count comes from
  // the first touch handed to this phase, so that set must not be empty.
  void record(const char* phase, const TouchSet& t, const Event& e) {
    std::vector<gfx::Point> at;
    for (const auto& touch : e.allTouches) at.push_back(touch->locationInView(this));
    log.push_back({phase, e.allTouches.size(), e.timestamp, at, t.front()->tapCount()});
  }
  void touchesBegan(const TouchSet& t, const Event& e) override { record("began", t, e); }
  void touchesMoved(const TouchSet& t, const Event& e) override { record("moved", t, e); }
  void touchesEnded(const TouchSet& t, const Event& e) override { record("ended", t, e); }
  std::vector<Entry> log;
};

}  // namespace

TEST_F(GestureTest, TwoFingersGoDownMoveAndLiftTogether) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<EventLog>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  ASSERT_TRUE(EventInjector::touchesDown({{100, 100}, {140, 100}}));
  EventInjector::touchesMove({{90, 100}, {150, 100}});
  EventInjector::touchMove({0, 0});  // one point for two fingers: ignored
  EventInjector::touchesUp({{90, 100}, {150, 100}});
  // Three entries show that the move with a single point left no trace.
  ASSERT_EQ(v->log.size(), 3u);
  EXPECT_EQ(v->log[0].phase, "began");
  EXPECT_EQ(v->log[1].phase, "moved");
  EXPECT_EQ(v->log[2].phase, "ended");
  for (const auto& e : v->log) EXPECT_EQ(e.fingers, 2u);
  EXPECT_EQ(v->log[1].at, (std::vector<gfx::Point>{{90, 100}, {150, 100}}));
  // The injector puts at least 0.02 s between the two events. The small allowance absorbs rounding
  // in the subtraction of stamps.
  EXPECT_GE(v->log[1].stamp - v->log[0].stamp, 0.02 - 1e-6);
}

TEST_F(GestureTest, EventsCarryTheTimeStampTheTestGives) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<EventLog>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  // Stamps far ahead of the clock, so the one the injector picks follows the last given.
  const double t0 = sys::Clock::now() + 1000;
  ASSERT_TRUE(EventInjector::touchesDown({{100, 100}}, t0));
  EventInjector::touchesMove({{110, 100}}, t0 + 0.5);
  EventInjector::touchesMove({{120, 100}}, t0 + 0.5);  // the same stamp again
  EventInjector::touchMove({130, 100});           // one finger: still moved by touchMove
  EventInjector::touchUp({130, 100});
  // One down, three moves and one up: the move that repeats a stamp is delivered as an event of
  // its own.
  ASSERT_EQ(v->log.size(), 5u);
  EXPECT_DOUBLE_EQ(v->log[0].stamp, t0);
  EXPECT_DOUBLE_EQ(v->log[1].stamp, t0 + 0.5);
  EXPECT_DOUBLE_EQ(v->log[2].stamp, t0 + 0.5);
  // A move without a stamp is placed 0.02 s after the last one given: 0.5 + 0.02 = 0.52.
  EXPECT_NEAR(v->log[3].stamp, t0 + 0.52, 1e-9);
  EXPECT_EQ(v->log[4].phase, "ended");
}

TEST_F(GestureTest, ATapCarriesTheTapCountGiven) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<EventLog>(Rect(0, 0, 320, 300));
  w->addSubview(v);
  // Unlike tapPoint with a 2, which sends two full taps, this sends one down and one up that
  // already carry the count 2.
  ASSERT_TRUE(EventInjector::tapPointWithCount({50, 60}, 2));
  ASSERT_EQ(v->log.size(), 2u);
  EXPECT_EQ(v->log[0].tapCount, 2);
  EXPECT_EQ(v->log[0].at, (std::vector<gfx::Point>{{50, 60}}));
}
