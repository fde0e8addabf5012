/*
 * Puts controls in a window, sends them touches through the event injector and checks which
 * actions arrive, how often and with what state. Actions are registered per event, either as a
 * target with a method or as a plain block, and a touch is turned into events by the control it
 * began on. The later tests cover how a button picks and lays out its content, and controls that
 * change their own value before they report it.
 */
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class ControlTest : public qzrtest::UiTest {};

// Counts the calls of two different methods, so a test can tell a doubled action from a second
// one. The sender is kept only to compare its address.
class Target : public sys::Object {
public:
  void onTap(Button* sender) {
    ++taps;
    last = sender;
  }
  void onOther() { ++others; }
  int taps = 0;
  int others = 0;
  Button* last = nullptr;
};

TEST_F(ControlTest, ATapSendsEachTargetActionExactlyOnce) {
  auto w = makeKeyWindow();
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  w->addSubview(button);
  auto target = std::make_shared<Target>();
  // Added again at every layout: still one call per tap.
  for (int i = 0; i < 3; ++i) button->addTarget(target, &Target::onTap, ControlEventTouchUpInside);
  // Another method on the same target is a pair of its own and is not merged with the first.
  button->addTarget(target, &Target::onOther, ControlEventTouchUpInside);
  int downs = 0;
  button->addAction([&](Control&) { ++downs; }, ControlEventTouchDown);
  ASSERT_TRUE(EventInjector::tapView(*button));
  EXPECT_EQ(target->taps, 1);
  EXPECT_EQ(target->others, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(target->last, button.get());
  // Three equal registrations count once and onOther is the second; the touch-down action belongs
  // to another event and is left out.
  EXPECT_EQ(button->targetActionCount(ControlEventTouchUpInside), 2u);
}

TEST_F(ControlTest, RemovingTargetsStopsTheirActions) {
  auto w = makeKeyWindow();
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  w->addSubview(button);
  auto a = std::make_shared<Target>();
  auto b = std::make_shared<Target>();
  button->addTarget(a, &Target::onTap, ControlEventTouchUpInside);
  button->addTarget(b, &Target::onTap, ControlEventTouchUpInside);
  // An empty action name stands for every action of this target, while b's registration is
  // untouched.
  button->removeTarget(std::weak_ptr<void>(a), "", ControlEventAllEvents);
  EventInjector::tapView(*button);
  EXPECT_EQ(a->taps, 0);
  EXPECT_EQ(b->taps, 1);
  // A null target with every event removes all.
  button->removeTarget(std::weak_ptr<void>(), "", ControlEventAllEvents);
  EventInjector::tapView(*button);
  EXPECT_EQ(b->taps, 1);
  EXPECT_EQ(button->targetActionCount(), 0u);
}

TEST_F(ControlTest, ADeadTargetIsNotCalled) {
  auto w = makeKeyWindow();
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  w->addSubview(button);
  int calls = 0;
  {
    auto t = std::make_shared<Target>();
    // The button gets only a weak reference, and the target dies at the end of this block. The
    // action itself uses nothing of the target and could still run, so only a check that the
    // target is alive keeps calls at 0.
    button->addTarget(std::weak_ptr<void>(t), "x", [&](Control&) { ++calls; }, ControlEventTouchUpInside);
  }
  EventInjector::tapView(*button);
  EXPECT_EQ(calls, 0);
}

TEST_F(ControlTest, DraggingOutAndReleasingOutsideIsNotATap) {
  auto w = makeKeyWindow();
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  w->addSubview(button);
  std::vector<std::string> events;
  button->addAction([&](Control&) { events.push_back("down"); }, ControlEventTouchDown);
  button->addAction([&](Control&) { events.push_back("exit"); }, ControlEventTouchDragExit);
  button->addAction([&](Control&) { events.push_back("up-inside"); }, ControlEventTouchUpInside);
  button->addAction([&](Control&) { events.push_back("up-outside"); }, ControlEventTouchUpOutside);
  ASSERT_TRUE(EventInjector::touchDown({50, 30}));
  EXPECT_TRUE(button->isHighlighted());
  // The button ends at y 50, so this is 150 points below it. The touch still belongs to the button
  // it began on, which is why the release is reported to it as outside.
  EventInjector::touchMove({50, 200});
  EXPECT_FALSE(button->isHighlighted());
  EventInjector::touchUp({50, 200});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "up-outside"}));
}

TEST_F(ControlTest, DisabledControlsSendNothing) {
  auto w = makeKeyWindow();
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  w->addSubview(button);
  int taps = 0;
  button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  button->setEnabled(false);
  // The result of the tap is not asserted; what counts is that the action stays silent.
  EventInjector::tapView(*button);
  EXPECT_EQ(taps, 0);
}

TEST_F(ControlTest, ButtonStateValuesFallBackToNormal) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setTitle("buy", ControlStateNormal);
  button->setTitle("BUY", ControlStateHighlighted);
  button->setTitleColor(gfx::Color::red(), ControlStateSelected);
  EXPECT_EQ(button->currentTitle(), "buy");
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitle(), "BUY");
  EXPECT_EQ(button->titleLabel()->text(), "BUY");
  button->setHighlighted(false);
  button->setSelected(true);
  // Selected has a colour of its own but no title, so each property falls back to normal
  // separately.
  EXPECT_EQ(button->currentTitle(), "buy");
  EXPECT_EQ(button->currentTitleColor(), gfx::Color::red());
  EXPECT_EQ(button->titleForState(ControlStateDisabled), "buy");
  // With the normal title gone, the disabled state has nothing left to fall back to.
  button->setTitle(std::nullopt, ControlStateNormal);
  EXPECT_EQ(button->titleForState(ControlStateDisabled), std::nullopt);
}

TEST_F(ControlTest, ButtonLaysTitleAndImageOutAsAGroup) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 100, 40));
  button->setImage(gfx::Image::blank({20, 20}), ControlStateNormal);
  button->setTitle("abcd", ControlStateNormal);  // 4 x 7.5 = 30 wide, 18.75 high at 15 pt
  button->layoutIfNeeded();
  // Image and title are centred as one group: 20 + 30 = 50 wide in 100 leaves 25 on the left, and
  // the title follows at 45. Each is centred on its own in height, the image at (40 - 20) / 2 =
  // 10.
  EXPECT_EQ(button->imageView()->frame(), Rect(25, 10, 20, 20));
  EXPECT_EQ(button->titleLabel()->frame(), Rect(45, (40 - 18.75) / 2, 30, 18.75));
  button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  button->setTitleEdgeInsets({0, 5, 0, 0});
  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView()->frame().origin.x, 0);
  // Aligned left, the image is at 0 and the title would follow at 20; the left inset of 5 moves it
  // to 25.
  EXPECT_EQ(button->titleLabel()->frame().origin.x, 25);
}

TEST_F(ControlTest, ToggleControlsChangeStateBeforeTheActionArrives) {
  auto w = makeKeyWindow();
  // The frame has no size, yet the taps below land, so the switch must bring its own.
  auto sw = std::make_shared<Switch>(Rect(10, 10, 0, 0));
  w->addSubview(sw);
  std::vector<bool> seen;
  // The state is read inside the action: an action sent before the change would record false, then
  // true.
  sw->addAction([&](Control& c) { seen.push_back(static_cast<Switch&>(c).isOn()); }, ControlEventValueChanged);
  EventInjector::tapView(*sw);
  EventInjector::tapView(*sw);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"A", "B", "C"});
  seg->setFrame(Rect(0, 100, 300, 30));
  w->addSubview(seg);
  // -2 is no index a selection could give, so it shows whether the action ran at all.
  long chosen = -2;
  seg->addAction([&](Control& c) { chosen = static_cast<SegmentedControl&>(c).selectedSegmentIndex(); },
                 ControlEventValueChanged);
  // Three segments share 300 points, 100 each, so x 250 falls in the third, index 2.
  EventInjector::tapPoint({250, 115});
  EXPECT_EQ(chosen, 2);
  chosen = -2;
  seg->setSelectedSegmentIndex(0);
  EXPECT_EQ(chosen, -2) << "a selection from code sends nothing";
  ASSERT_NE(seg->labelForSegment(1), nullptr);
  EXPECT_EQ(seg->labelForSegment(1)->text(), "B");
}

TEST_F(ControlTest, AnAncestorsTapRecogniserDoesNotTakeAButtonsTap) {
  auto w = makeKeyWindow();
  auto panel = std::make_shared<View>(Rect(0, 0, 320, 200));
  w->addSubview(panel);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  panel->addSubview(button);
  int recognised = 0, taps = 0;
  panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++recognised; }));
  button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  EventInjector::tapView(*button);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(recognised, 0);
  // Inside the panel but beside the button: this proves that the recogniser works and was only
  // passed over before.
  EventInjector::tapPoint({200, 150});
  EXPECT_EQ(recognised, 1);
}

// The wheel takes a person's touches: a tap on a row it shows picks that row's value, a drag
// turns it by the rows passed (up: later values), both held to the limits; a tap on the band
// or on a row beyond the limits (shown empty) picks nothing.
TEST_F(ControlTest, ADatePickerWheelTurnsToATappedRowOrByADrag) {
  const double day = 86400, today = 1710460800;  // 2024-03-15 00:00 UTC
  auto w = makeKeyWindow();
  struct Case {
    const char* what;
    gfx::Point from, to;  // in the picker, 216 high: the band at 108, rows of 36
    double picked;        // days from today; NAN: nothing sent
  };
  // Days are the distance from the band divided by 36: a tap at 144 gives (144 - 108) / 36 = 1.
  // The second case moves 2 points and must still be a tap. Drags round to whole rows: 70 / 36 is
  // nearly 2, and 40 / 36 is about 1. The long drag of 190 would pass five rows but is held to the
  // limit of 3.
  const Case cases[] = {
      {"the row under the band", {160, 144}, {160, 144}, 1},
      {"two rows above", {160, 36}, {160, 38}, -2},
      {"the band", {160, 110}, {160, 110}, NAN},
      {"a drag up by two rows", {160, 180}, {160, 110}, 2},
      {"a drag down by one row", {160, 60}, {160, 100}, -1},
      {"a drag past the limit", {160, 200}, {160, 10}, 3},
      {"a row past the limit", {160, 108 + 4 * 36}, {160, 108 + 4 * 36}, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto picker = std::make_shared<DatePicker>(Rect(0, 100, 320, 216));
    w->addSubview(picker);
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setDate(today);
    picker->setMaximumDate(today + 3 * day);
    int sent = 0;
    picker->addAction([&](Control&) { ++sent; }, ControlEventValueChanged);
    // The picker stands at y 100 in the window, so its own coordinates are moved down by that
    // much. Equal ends make the swipe a plain tap.
    EventInjector::swipe({c.from.x, c.from.y + 100}, {c.to.x, c.to.y + 100}, 4);
    // NAN does not equal even itself, so it has to be asked for with isnan.
    if (std::isnan(c.picked)) {
      EXPECT_EQ(sent, 0);
      EXPECT_EQ(picker->date(), today);
    } else {
      // One event for the whole gesture, even where a drag passes several rows.
      EXPECT_EQ(sent, 1);
      EXPECT_EQ(picker->date(), today + c.picked * day);
    }
    // Taken out again so that the next case finds a single wheel in the window.
    picker->removeFromSuperview();
  }
}

}  // namespace
