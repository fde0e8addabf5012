// The platform's side of a screen host: the screen-changed signal, the keyboard window,
// the host's input (pointer, pinch, wheel, text) and the status-bar provider.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/text.h"
#include "platform/ui/animation.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/host_input.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_changes.h"
#include "platform/ui/screen_host.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

// Each test starts with a key window and the signal down, so a raised signal comes from the test's
// own steps.
class ScreenHostTest : public qzrtest::UiTest {
protected:
  // The screen as PNG in QZR_UI_SAMPLE_DIR when it is set, to look at.
  static void sample(const std::string& file) {
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) Renderer::writeScreenPng(std::filesystem::path(dir) / file);
  }
  void SetUp() override {
    UiTest::SetUp();
    window = makeKeyWindow();
    settleAndLower();
  }
  // Runs what is pending and lowers the signal, as a host does after presenting.
  void settleAndLower() {
    // The order counts: pending work and layout can raise the signal themselves, so it is lowered
    // only after both.
    EventInjector::settle(1);
    window->layoutNow();
    ScreenChanges::lower();
  }
  std::shared_ptr<Window> window;
};

TEST_F(ScreenHostTest, SignalStaysDownWhileNothingChanges) {
  EXPECT_FALSE(ScreenChanges::isUp());
  EventInjector::settle(5);
  EXPECT_FALSE(ScreenChanges::take());
  // A view outside every window changes nothing on the screen.
  auto loose = std::make_shared<View>(Rect(0, 0, 10, 10));
  loose->setNeedsDisplay();
  loose->setNeedsLayout();
  EXPECT_FALSE(ScreenChanges::isUp());
}

TEST_F(ScreenHostTest, SignalRisesForEachKindOfChange) {
  auto v = std::make_shared<View>(Rect(10, 10, 50, 50));
  window->addSubview(v);
  settleAndLower();
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Lives outside the table because three cases share it: one makes the window, the next makes it
  // key, the third hides it. They work only in this order.
  std::shared_ptr<Window> other;
  // The view is not shown again after the hidden case, so the fade also shows that a change to a
  // hidden view counts.
  const Case cases[] = {
      {"display request", [&] { v->setNeedsDisplay(); }},
      {"layout request", [&] { v->setNeedsLayout(); }},
      {"moved", [&] { v->setCenter({40, 40}); }},
      {"hidden", [&] { v->setHidden(true); }},
      {"faded", [&] { v->setAlpha(0.5); }},
      {"window shown", [&] {
         other = std::make_shared<Window>(Device::current().screenBounds());
         other->setHidden(false);
       }},
      {"key window", [&] { other->makeKeyWindow(); }},
      {"window hidden", [&] { other->setHidden(true); }},
      {"status bar", [&] { Application::shared().setStatusBarStyle(StatusBarStyle::LightContent); }},
  };
  for (const auto& c : cases) {
    c.change();
    // take answers and lowers in one step, so the signal must be down right after it and each case
    // has to raise it anew.
    EXPECT_TRUE(ScreenChanges::take()) << c.what;
    EXPECT_FALSE(ScreenChanges::isUp()) << c.what;
  }
}

TEST_F(ScreenHostTest, RunningAnimationHoldsTheSignalUpUntilItEnds) {
  auto v = std::make_shared<View>(Rect(0, 0, 50, 50));
  window->addSubview(v);
  settleAndLower();
  bool done = false;
  animate(0.5, [&] { v->setAlpha(0); }, [&](bool) { done = true; });
  // While something moves, the signal counts as up even after a take, which is why the loop below
  // can take it three times in a row.
  EXPECT_GT(ScreenChanges::moving(), 0);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(ScreenChanges::take()) << frame;
    // Three frames of 0.1 reach 0.3 of the animation's 0.5 seconds; the settle after the loop
    // carries it past the end.
    sys::Clock::advance(0.1);
    sys::MainLoop::shared().drain();
  }
  EventInjector::settle(0.5);
  EXPECT_TRUE(done);
  EXPECT_EQ(ScreenChanges::moving(), 0);
  EXPECT_TRUE(ScreenChanges::take());  // the frame where it ended
  EXPECT_FALSE(ScreenChanges::take());
}

TEST_F(ScreenHostTest, DeceleratingScrollViewHoldsTheSignalUp) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 400));
  scroll->setContentSize({320, 4000});
  window->addSubview(scroll);
  settleAndLower();
  // The second value sends the view on after the finger lifts; the later drag without it lets the
  // view come to rest.
  scroll->drag({0, -100}, {0, -800});
  ASSERT_TRUE(scroll->isDecelerating());
  ScreenChanges::lower();
  EXPECT_TRUE(ScreenChanges::isUp());
  EventInjector::settle(ScrollView::kSettleDuration + 0.05);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_TRUE(ScreenChanges::take());
  EXPECT_FALSE(ScreenChanges::take());
  // A new drag drops a settle in progress without leaving the signal held up.
  scroll->drag({0, -100}, {0, -800});
  scroll->drag({0, 50});
  EventInjector::settle(1);
  ScreenChanges::lower();
  // If the dropped settle were still counted as moving, the signal would be up here in spite of
  // being lowered.
  EXPECT_FALSE(ScreenChanges::isUp());
}

TEST_F(ScreenHostTest, HeadlessHostPresentsOnlyWhenTheScreenChangedAndTheFrameIsTheRender) {
  auto v = std::make_shared<View>(Rect(20, 40, 100, 60));
  v->setBackgroundColor(gfx::Color::red());
  window->addSubview(v);
  HeadlessScreenHost host(1);
  // The view just added is the change that the first frame shows. Presenting lowers the signal, so
  // two idle seconds later there is still only one frame.
  EXPECT_TRUE(host.presentIfChanged());
  EXPECT_FALSE(host.presentIfChanged());
  EventInjector::settle(2);
  EXPECT_FALSE(host.presentIfChanged());
  EXPECT_EQ(host.framesPresented(), 1u);
  v->setBackgroundColor(gfx::Color::blue());
  EXPECT_TRUE(host.presentIfChanged());
  ASSERT_NE(host.lastFrame(), nullptr);
  EXPECT_EQ(host.lastFrame()->pngBytes(), Renderer::renderScreen(1)->pngBytes());
}

// Notes each touch call as phase, number of fingers and tap count, such as ended:2:1 for two
// fingers lifted after a single tap. The points are those of the last call only.
class HostTouchRecorder : public View {
public:
  using View::View;
  void touchesBegan(const TouchSet& t, const Event&) override { record("began", t); }
  void touchesMoved(const TouchSet& t, const Event&) override { record("moved", t); }
  void touchesEnded(const TouchSet& t, const Event&) override { record("ended", t); }
  void touchesCancelled(const TouchSet& t, const Event&) override { record("cancelled", t); }
  void record(const std::string& phase, const TouchSet& t) {
    calls.push_back(phase + ":" + std::to_string(t.size()) + ":" + std::to_string(t.front()->tapCount()));
    points.clear();
    // A null view gives window coordinates, not the view's own: the view starts at y 100, yet a
    // finger at 250 is noted as 250.
    for (const auto& touch : t) points.push_back(touch->locationInView(nullptr));
  }
  std::vector<std::string> calls;
  std::vector<gfx::Point> points;
};

TEST_F(ScreenHostTest, PointerIsOneFingerWithItsClickCountAndLeavingCancelsIt) {
  auto v = std::make_shared<HostTouchRecorder>(Rect(0, 100, 320, 300));
  window->addSubview(v);
  HostInput input;
  // The second argument is the click count, which the touch carries as its tap count through
  // moving and lifting.
  ASSERT_TRUE(input.pointerDown({50, 150}, 2));
  input.pointerMove({60, 160});
  input.pointerUp({60, 160});
  EXPECT_EQ(v->calls, (std::vector<std::string>{"began:1:2", "moved:1:2", "ended:1:2"}));
  v->calls.clear();
  ASSERT_TRUE(input.pointerDown({50, 150}));
  input.pointerMove({70, 150});
  input.pointerCancel();
  EXPECT_FALSE(input.isPointerDown());
  // The touch must be gone from the injector as well, or it would stay held into the next press.
  EXPECT_EQ(EventInjector::heldTouchCount(), 0u);
  EXPECT_EQ(v->calls, (std::vector<std::string>{"began:1:1", "moved:1:1", "cancelled:1:1"}));
  // Up after a cancel reaches nobody.
  input.pointerUp({70, 150});
  EXPECT_EQ(v->calls.size(), 3u);
}

TEST_F(ScreenHostTest, PinchDragMovesTwoFingersMirroredAroundThePressPoint) {
  auto v = std::make_shared<HostTouchRecorder>(Rect(0, 100, 320, 300));
  window->addSubview(v);
  HostInput input;
  // The last argument asks for a pinch: two fingers, each 40 from the press point, so 160 gives
  // 200 and 120.
  ASSERT_TRUE(input.pointerDown({160, 250}, 1, true));
  ASSERT_EQ(v->points.size(), 2u);
  EXPECT_EQ(v->points[0], (gfx::Point{200, 250}));
  EXPECT_EQ(v->points[1], (gfx::Point{120, 250}));
  input.pointerMove({180, 250});  // apart
  // The pointer moved 20 to the right, which is added to the 40 on both sides: 160 + 60 and 160 -
  // 60.
  EXPECT_EQ(v->points[0], (gfx::Point{220, 250}));
  EXPECT_EQ(v->points[1], (gfx::Point{100, 250}));
  input.pointerMove({80, 250});   // together, but they never meet or cross
  // Here 40 - 80 would be -40 and the fingers would change places; the distance stops at 5
  // instead.
  EXPECT_EQ(v->points[0], (gfx::Point{165, 250}));
  EXPECT_EQ(v->points[1], (gfx::Point{155, 250}));
  input.pointerUp({80, 250});
  EXPECT_EQ(v->calls.back(), "ended:2:1");
  EXPECT_FALSE(input.isPointerDown());
}

class WheelScrollLog : public ScrollViewDelegate {
public:
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "didEndDragging:decelerate" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
  std::vector<std::string> calls;
};

TEST_F(ScreenHostTest, WheelDragsTheScrollViewUnderThePointerWithTheDelegateCalls) {
  auto outer = std::make_shared<ScrollView>(Rect(0, 0, 320, 500));
  outer->setContentSize({320, 2000});
  auto inner = std::make_shared<ScrollView>(Rect(0, 300, 320, 100));  // scrolls sideways only
  // As high as its own frame but wider than it, so it has nothing to scroll vertically and a
  // vertical wheel goes on to the view around it.
  inner->setContentSize({1000, 100});
  outer->addSubview(inner);
  window->addSubview(outer);
  auto log = std::make_shared<WheelScrollLog>();
  outer->setDelegate(log);
  ASSERT_TRUE(HostInput::wheel({100, 350}, {0, 120}));  // over the inner view: passes it by
  // All of these come within the wheel call; the end of the glide needs time to pass and comes
  // with the settle.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging:decelerate",
                                                  "willBeginDecelerating"}));
  EXPECT_GT(outer->contentOffset().y, 120);
  EXPECT_EQ(inner->contentOffset().x, 0);
  EventInjector::settle(1);
  EXPECT_EQ(log->calls.back(), "didEndDecelerating");
  // Back up past the top: it comes to rest at the top.
  HostInput::wheel({100, 100}, {0, -5000});
  EventInjector::settle(1);
  // Being back at 0 also puts the inner view under (100, 350) again for the sideways wheel: it
  // spans 300 to 400 only while the outer view is unscrolled.
  EXPECT_EQ(outer->contentOffset().y, 0);
  // Sideways over the inner view moves the inner view.
  ASSERT_TRUE(HostInput::wheel({100, 350}, {60, 0}));
  EXPECT_GT(inner->contentOffset().x, 0);
  // Nothing scrollable under the point.
  auto plain = std::make_shared<Window>(Rect(0, 0, 320, 40));
  plain->setWindowLevel(WindowLevelStatusBar);
  plain->setHidden(false);
  EXPECT_FALSE(HostInput::wheel({10, 10}, {0, 40}));
}

class HostInputLimitOfFour : public TextFieldDelegate {
public:
  std::optional<bool> shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string& s) override {
    inserts.push_back(s);
    // The length after the edit, in UTF-16 units: what is there, less what is replaced, plus what
    // comes in. Four units and a pasted cd give 4 - 0 + 2 = 6, so that paste is refused.
    return sys::utf16Length(f.text()) - range.length + sys::utf16Length(s) <= 4;
  }
  std::optional<bool> textFieldShouldReturn(TextField&) override {
    ++returns;
    return true;
  }
  std::vector<std::string> inserts;
  int returns = 0;
};

TEST_F(ScreenHostTest, TextReachesTheFirstResponderThroughItsOwnChecks) {
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  window->addSubview(field);
  auto limit = std::make_shared<HostInputLimitOfFour>();
  field->setDelegate(limit);
  EXPECT_FALSE(HostInput::commitText("x"));  // nobody edits yet
  EXPECT_FALSE(HostInput::isTextResponderFirst());
  // From here the text goes to this field; before it no responder takes text and commitText
  // answers false.
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(HostInput::isTextResponderFirst());
  EXPECT_TRUE(HostInput::commitText("中文"));
  EXPECT_TRUE(HostInput::paste("ab"));
  EXPECT_FALSE(HostInput::paste("cd"));  // one edit: refused whole
  EXPECT_EQ(field->text(), "中文ab");
  // cd arrives as one piece; if it were typed letter by letter, the last entry would be a single
  // letter.
  EXPECT_EQ(limit->inserts.back(), "cd");
  EXPECT_TRUE(HostInput::deleteBackward());
  EXPECT_EQ(field->text(), "中文a");
  HostInput::pressReturn();
  EXPECT_EQ(limit->returns, 1);
  auto rect = HostInput::textInputRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(*rect, Rect(10, 100, 200, 30));
  EXPECT_TRUE(HostInput::resignFirstResponder());
  EXPECT_FALSE(HostInput::textInputRect().has_value());
  EXPECT_FALSE(HostInput::deleteBackward());

  auto area = std::make_shared<TextView>(Rect(10, 200, 200, 100));
  window->addSubview(area);
  ASSERT_TRUE(area->becomeFirstResponder());
  HostInput::commitText("a");
  // A text view takes the return key as a line break, where the field above asked its delegate.
  HostInput::pressReturn();
  HostInput::commitText("b");
  EXPECT_EQ(area->text(), "a\nb");
}

TEST_F(ScreenHostTest, KeyboardWindowShowsTheInputViewAtTheKeyboardFrameAndGoesWithIt) {
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  auto pad = std::make_shared<View>(Rect(0, 0, 320, 216));
  field->setInputView(pad);
  window->addSubview(field);
  EXPECT_EQ(Keyboard::window(), nullptr);
  ASSERT_TRUE(field->becomeFirstResponder());
  auto kw = Keyboard::window();
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->frame(), Keyboard::frame());
  EXPECT_EQ(kw->frame(), Rect(0, 352, 320, 216));
  EXPECT_EQ(pad->superview(), kw.get());
  EXPECT_EQ(pad->frame(), Rect(0, 0, 320, 216));
  // In front of the other windows but not key, so the field's window keeps that role while the
  // keyboard takes the taps that fall on it.
  EXPECT_EQ(Application::shared().windows().back(), kw);
  EXPECT_EQ(Application::shared().keyWindow(), window.get());
  // A tap on the input view reaches it.
  EXPECT_EQ(Application::shared().windowAt({100, 400}), kw.get());

  // The system keyboard: the panel takes the input view's place.
  field->setInputView(nullptr);
  // Exchanges the views while the field stays first responder, inside the window that is already
  // up.
  field->reloadInputViews();
  EXPECT_EQ(pad->superview(), nullptr);
  ASSERT_EQ(kw->subviews().size(), 1u);
  EXPECT_EQ(kw->subviews().front()->frame(), Rect(0, 0, 320, 216));
  gfx::RecordingContext drawn;
  Renderer::paintView(*kw, drawn);
  EXPECT_EQ(drawn.texts(), (std::vector<std::string>{Keyboard::kPanelText}));
  sample("keyboard-panel-phone.png");

  field->resignFirstResponder();
  EXPECT_EQ(Keyboard::window(), nullptr);
  // The test still holds the window, so it can check that it was emptied and not just dropped from
  // the list.
  EXPECT_TRUE(kw->subviews().empty());
  for (const auto& w : Application::shared().windows()) EXPECT_NE(w, kw);
}

TEST_F(ScreenHostTest, KeyboardPanelOnTheTabletIsTheTabletsKeyboardHeight) {
  Device::current().setIdiom(Idiom::Pad);
  // The fixture's window was made for the phone, so the tablet gets one of its own size.
  auto big = std::make_shared<Window>(Device::current().screenBounds());
  big->makeKeyAndVisible();
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  big->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  auto kw = Keyboard::window();
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->frame(), Rect(0, 768 - 350, 1024, 350));
  EXPECT_EQ(kw->subviews().front()->frame().size, (gfx::Size{1024, 350}));
  sample("keyboard-panel-tablet.png");
}

// A turn with a field in edit: the keyboard goes to the foot of the turned screen, as wide as
// it (an input view of its own size centred there), says where with the show notification,
// and the rest of the screen still takes taps; turning back puts it where it stood.
struct KeyboardTurn {
  const char* name;
  bool pad;
  std::optional<gfx::Size> inputView;  // the app's own keyboard, or the system keyboard's panel
  InterfaceOrientation turnedTo;
  Rect turned;       // the keyboard as turned
  Rect shownInside;  // what it shows, inside its window
};
// A view of the app's own keeps its 320 by 216 and is centred: (568 - 320) / 2 = 124. The panel
// fills the width, and its height follows profile and orientation: 162 on the phone sideways, 350
// on the tablet either way.
const KeyboardTurn kKeyboardTurns[] = {
    {"PhoneOwnKeyboardSideways", false, gfx::Size{320, 216}, InterfaceOrientation::LandscapeRight,
     Rect(0, 320 - 216, 568, 216), Rect(124, 0, 320, 216)},
    {"PhonePanelSideways", false, std::nullopt, InterfaceOrientation::LandscapeLeft, Rect(0, 320 - 162, 568, 162),
     Rect(0, 0, 568, 162)},
    {"TabletPanelOtherLandscape", true, std::nullopt, InterfaceOrientation::LandscapeLeft,
     Rect(0, 768 - 350, 1024, 350), Rect(0, 0, 1024, 350)},
    {"TabletPanelUpright", true, std::nullopt, InterfaceOrientation::Portrait, Rect(0, 1024 - 350, 768, 350),
     Rect(0, 0, 768, 350)},
};

TEST_F(ScreenHostTest, KeyboardGoesToTheFootOfTheTurnedScreenAndBack) {
  for (const KeyboardTurn& c : kKeyboardTurns) {
    SCOPED_TRACE(c.name);
    resetPlatformState();
    Device::current().setIdiom(c.pad ? Idiom::Pad : Idiom::Phone);
    // Saved because the profiles start differently: the phone upright, the tablet on its side.
    const InterfaceOrientation start = Device::current().orientation();
    auto screen = std::make_shared<Window>(Device::current().screenBounds());
    screen->makeKeyAndVisible();
    auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
    if (c.inputView) field->setInputView(std::make_shared<View>(Rect(gfx::Point(), *c.inputView)));
    screen->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    const Rect before = Keyboard::frame();
    ASSERT_EQ(before.maxY(), Device::current().screenBounds().maxY());
    std::vector<Rect> announced;
    // Added only after the keyboard has come up, so the list holds what the turn announces and not
    // the first showing.
    auto token = sys::NotificationCenter::shared().addObserver(KeyboardWillShowNotification, [&](const sys::Notification& n) {
      announced.push_back(Keyboard::rectFromValue(n.userInfo()[KeyboardFrameBeginUserInfoKey]));
      announced.push_back(Keyboard::rectFromValue(n.userInfo()[KeyboardFrameEndUserInfoKey]));
    });

    ASSERT_TRUE(EventInjector::rotate(c.turnedTo));
    auto kw = Keyboard::window();
    ASSERT_NE(kw, nullptr);
    EXPECT_EQ(kw->frame(), c.turned);
    EXPECT_EQ(Keyboard::frame(), c.turned);
    ASSERT_EQ(kw->subviews().size(), 1u);
    EXPECT_EQ(kw->subviews().front()->frame(), c.shownInside);
    // Exactly one notification, leading from the old frame to the new one. It is compared before
    // turning back, which moves the keyboard a second time.
    EXPECT_EQ(announced, (std::vector<Rect>{before, c.turned}));
    EXPECT_TRUE(field->isFirstResponder());
    // Above the keyboard the screen takes the taps; on it, the keyboard does.
    EXPECT_EQ(Application::shared().windowAt({c.turned.midX(), c.turned.minY() - 10}), screen.get());
    EXPECT_EQ(Application::shared().windowAt({c.turned.midX(), c.turned.midY()}), kw.get());
    sample(std::string("keyboard-turned-") + c.name + ".png");

    ASSERT_TRUE(EventInjector::rotate(start));
    EXPECT_EQ(Keyboard::frame(), before);
    EXPECT_EQ(kw->frame(), before);
    field->resignFirstResponder();
    EXPECT_EQ(Keyboard::window(), nullptr);
  }
}

TEST_F(ScreenHostTest, StatusBarShowsTheProvidersTextsAndFixedOnesWithout) {
  // Paints into a new context each time, so texts of an earlier call are not in the answer.
  auto texts = [] {
    gfx::RecordingContext ctx;
    Renderer::paintStatusBar(ctx, 320);
    return ctx.texts();
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"9:41", "qzr"}));
  Renderer::setStatusBarProvider([] { return StatusBarContent{"10:05", "qzr offline"}; });
  EXPECT_EQ(texts(), (std::vector<std::string>{"10:05", "qzr offline"}));
  // Brings the fixed texts back. The provider is set on the renderer, not on this test, so it
  // could otherwise outlast it.
  Renderer::setStatusBarProvider(nullptr);
  EXPECT_EQ(texts(), (std::vector<std::string>{"9:41", "qzr"}));
}

}  // namespace
