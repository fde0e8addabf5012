/*
 * Drives a sliding switch and an alert box through their public calls and checks frames, colours,
 * callbacks and visibility. The shared fixture installs fixed font metrics, and its settle step
 * lets queued and timed work finish. Checks made before settling see the state right after a call;
 * those made after it see the state once animations have ended.
 */
#include <gtest/gtest.h>

#include "controls/qzr_close_alert_view.h"
#include "controls/qzr_sliding_switch.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "support/home_fixture.h"

namespace {

class SmallWidgetsTest : public qzrtest::HomeTest {
protected:
  // The first drain runs work already queued, so timers it starts exist before the clock moves;
  // the second runs what has become due.
  void settle(double seconds = 1) {
    sys::MainLoop::shared().drain();
    sys::Clock::advance(seconds);
    sys::MainLoop::shared().drain();
  }
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

TEST_F(SmallWidgetsTest, SwitchFlipsOnTouchDownAndReportsOnce) {
  auto sw = CUCustomSwitch::create({0, 0, 80, 30});
  int changes = 0;
  sw->addAction([&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
  EXPECT_FALSE(sw->on());
  EXPECT_EQ(sw->imgSlider()->frame(), gfx::Rect(0, 0, 40, 30));

  sw->touchesBegan({}, {});
  EXPECT_TRUE(sw->on());
  EXPECT_EQ(changes, 1);
  // The frame holds its end position at once, half of 80 to the right, while the animation is
  // still attached.
  EXPECT_EQ(sw->imgSlider()->frame(), gfx::Rect(40, 0, 40, 30));
  EXPECT_TRUE(sw->imgSlider()->layer().hasAnimations());
  // On: the "OFF" label lies under the slider and takes the text colour.
  EXPECT_EQ(sw->lblOff()->textColor(), gfx::Color::white());
  EXPECT_EQ(sw->lblOn()->textColor(), gfx::Color::grey());

  settle();
  // Settling first lets the touch's animation end, so the check below concerns this unanimated
  // call alone. Setting the state from code leaves the change count at 1.
  sw->setOn(false, false);
  EXPECT_FALSE(sw->on());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sw->imgSlider()->frame(), gfx::Rect(0, 0, 40, 30));
  EXPECT_FALSE(sw->imgSlider()->layer().hasAnimations());

  sw->setOnText("开");
  EXPECT_EQ(sw->lblOn()->text(), "开");
  // Only the label's text changed; onText() still returns its earlier value.
  EXPECT_EQ(sw->onText(), "ON");
  // A cleared colour leaves the labels alone until the next recolouring, which uses white.
  sw->setTextColor(std::nullopt);
  EXPECT_EQ(sw->lblOn()->textColor(), gfx::Color::white());
  // The switch is off here, so the slider colour goes to the "OFF" label.
  sw->setSliderTextColor(gfx::Color::red());
  EXPECT_EQ(sw->lblOff()->textColor(), gfx::Color::red());
}

TEST_F(SmallWidgetsTest, AlertOfTypeZeroHasACloseButtonThatClosesIt) {
  auto plain = std::make_shared<qzrUIAlertView>("标题", "内容", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                "确定", 1);
  plain->show();
  settle();
  // The last constructor argument is the type: 1 gives no close button, 0 gives one.
  EXPECT_EQ(plain->viewWithTag(qzrUIAlertView::kCloseTag), nullptr);
  plain->dismissWithClickedButtonIndex(0, false);

  auto alert = std::make_shared<qzrUIAlertView>("标题", "内容", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                "确定", 0);
  alert->show();
  settle();
  ASSERT_TRUE(alert->isVisible());
  auto* close = dynamic_cast<ui::Button*>(alert->viewWithTag(qzrUIAlertView::kCloseTag));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->frame(), gfx::Rect(254, 4, 20, 20));
  // Being the last subview puts the button in front of its siblings, where nothing covers it.
  EXPECT_EQ(alert->subviews().back().get(), close);
  close->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  settle();
  EXPECT_FALSE(alert->isVisible());
}

}  // namespace
