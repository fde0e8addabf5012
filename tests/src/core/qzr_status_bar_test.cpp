/*
 * Shows notices at position 0, a strip over the status bar, and at position 1, a banner along the
 * bottom of the current page, and checks what they display and what closes them. Notices are
 * opened through static calls and inspected through the one shared view, so a new notice takes
 * over the state of the one before. Time is moved on by settling the event injector, which lets
 * the scroll ticks, time-outs and closing run. A notice ends when its lines run out, at its
 * time-out, by a tap on the text or the close button, by a dismiss call, or when the application
 * enters the background.
 */
#include "core/qzr_status_bar.h"

#include <gtest/gtest.h>

#include "core/color_ext.h"
#include "platform/sys/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "ui_core_fixture.h"

namespace {

using gfx::Rect;

// Keeps the sender of each call in order, so a test can check both how often the delegate was told
// and by which bar.
struct TapRecorder : qzrStatusBarDelegate {
  std::vector<qzrStatusBar*> taps;
  void qzrStatusBarClicked(qzrStatusBar* bar) override { taps.push_back(bar); }
};

class StatusBarTest : public qzrtest::CoreUiTest {
protected:
  static void advance(double seconds) { ui::EventInjector::settle(seconds); }
  static std::shared_ptr<qzrStatusBar> bar() { return qzrStatusBar::sharedView(); }
  // A notice counts as shown while its overlay window is among the application's windows; that the
  // shared view exists says nothing, since it outlives the notices.
  static bool onScreen() {
    for (auto& w : ui::Application::shared().windows())
      if (w.get() == bar()->existingOverlayWindow()) return true;
    return false;
  }
  std::shared_ptr<TapRecorder> recorder = std::make_shared<TapRecorder>();
};

TEST_F(StatusBarTest, StripOverTheStatusBarShowsOneWhiteLine) {
  // Red is passed as the text colour to show that it has no effect. The -1 sets no time-out, and
  // the final 0 is the position.
  qzrStatusBar::qzrShowMessageInStatusBar("通讯超时", colorWithQzrRGBStr("67,148,255"), gfx::Color::red(), -1, {}, 0);
  ASSERT_TRUE(onScreen());
  EXPECT_EQ(bar()->existingOverlayWindow()->windowLevel(), ui::WindowLevelStatusBar);
  EXPECT_EQ(bar()->topBar()->frame(), Rect(0, 0, 320, 20));
  EXPECT_EQ(bar()->topBar()->backgroundColor(), colorWithQzrRGBStr("67,148,255"));
  auto* label = bar()->stringLabel();
  EXPECT_EQ(label->font().size, 14);
  // A 14 point font gives a line of 16.8 points, which leaves (20 - 16.8) / 2 = 1.6 points above
  // and below it in the strip.
  EXPECT_EQ(label->frame(), Rect(0, (20 - 16.8) / 2, 320, 16.8)) << "exactly one line shows";
  EXPECT_EQ(label->textColor(), gfx::Color::white()) << "whatever colour the caller passed";
  EXPECT_EQ(label->text(), "通讯超时");
  EXPECT_EQ(bar()->existingCloseButton(), nullptr);
  // A touch outside the strip reaches the windows below.
  EXPECT_EQ(ui::Application::shared().windowAt({160, 300}), window.get());
}

TEST_F(StatusBarTest, LinesMoveUpEveryFiveSecondsThenTheNoticeCloses) {
  struct Case {
    const char* text;
    std::vector<double> offsets;  // offset after each tick that scrolls
  } cases[] = {
      // Lines of 16.8 points, steps of 16: one line closes at the first tick.
      {"一行", {}},
      {"第一行\n第二行\n第三行", {16, 32}},
  };
  // Three lines are 50.4 points high. Offset 32 still leaves 18.4 points, enough for a line of
  // 16.8, but the next offset, 48, would leave 2.4, so the third tick closes the notice.
  for (const auto& c : cases) {
    qzrStatusBar::qzrShowMessageInStatus(c.text);
    auto* label = bar()->stringLabel();
    // Stopping 0.1 s short of the first tick keeps each later check clear of a tick: they fall at
    // 9.9 s and 14.9 s, between the ticks at 5, 10 and 15 s.
    advance(4.9);
    EXPECT_TRUE(onScreen()) << c.text;
    EXPECT_EQ(label->contentOffset().y, 0);
    for (double expected : c.offsets) {
      advance(5);
      ASSERT_TRUE(onScreen()) << c.text;
      EXPECT_EQ(label->contentOffset().y, expected) << c.text;
    }
    advance(5);
    EXPECT_FALSE(onScreen()) << c.text << ": no full line left below the next offset";
    EXPECT_EQ(bar()->existingTopBar(), nullptr);
  }
}

TEST_F(StatusBarTest, TimeOutClosesWhileLinesRemainAndOnlyItsOwnNotice) {
  // Five lines would keep scrolling until the fifth tick, at 25 s, so a close at about 3 s can
  // only come from the time-out.
  qzrStatusBar::qzrShowMessageInStatusBar("1\n2\n3\n4\n5", gfx::Color::black(), gfx::Color::white(), 3, {}, 0);
  advance(2.9);
  EXPECT_TRUE(onScreen());
  advance(0.6);
  EXPECT_FALSE(onScreen());

  qzrStatusBar::qzrShowMessageInStatusBar("1\n2\n3\n4\n5", gfx::Color::black(), gfx::Color::white(), 3, {}, 0);
  advance(1);
  qzrStatusBar::qzrShowMessageInStatusBar("后来的\n通知", gfx::Color::black(), gfx::Color::white(), -1, {}, 0);
  // This is 4 s after the first show, so its 3 s time-out has passed, but only 3 s after the
  // second.
  advance(3);
  EXPECT_TRUE(onScreen()) << "the earlier notice's time-out does not close a later one";
  EXPECT_EQ(bar()->stringLabel()->contentOffset().y, 0) << "one tick chain: the first tick is 5 s after this show";
}

TEST_F(StatusBarTest, BannerAtTheBottomOfThePageWithACloseButton) {
  // The page ends at 64 + 460 = 524, so a banner 35 points high starts at 489.
  auto page = std::make_shared<ui::View>(Rect(0, 64, 320, 460));
  qzrStatusBar::setCurrentPageViewProvider([page] { return page.get(); });
  qzrStatusBar::qzrShowMessageInStatusBar("推送消息", gfx::Color::blue(), gfx::Color::white(), -1, recorder, 1);
  EXPECT_EQ(bar()->topBar()->frame(), Rect(0, 524 - 35, 320, 35));
  ASSERT_NE(bar()->existingCloseButton(), nullptr);
  EXPECT_EQ(bar()->existingCloseButton()->frame(), Rect(320 - 35, 524 - 35, 35, 35)) << "in the banner's right end";
  EXPECT_NE(bar()->existingCloseButton()->backgroundImageForState(ui::ControlStateNormal), nullptr);
  EXPECT_EQ(bar()->stringLabel()->font().size, 15);
  EXPECT_EQ(bar()->stringLabel()->frame().maxX(), 320 - 35) << "the text stops at the close button";
  ASSERT_TRUE(ui::EventInjector::tapView(*bar()->existingCloseButton()));
  // Closing is not checked at once; the half second lets it finish.
  advance(0.5);
  EXPECT_FALSE(onScreen());
  EXPECT_TRUE(recorder->taps.empty()) << "the close button does not call the delegate";

  // The font was fixed when the text view was made: 15 pt at position 0 too.
  qzrStatusBar::qzrShowMessageInStatus("之后");
  EXPECT_EQ(bar()->stringLabel()->font().size, 15);
  // Position 0 shows no close button, but the one made for the banner may be kept hidden, so both
  // outcomes are accepted.
  EXPECT_TRUE(bar()->existingCloseButton() == nullptr || bar()->existingCloseButton()->isHidden());
}

// The page's own buttons just above the banner keep their taps while it shows (the close
// button once sat over the stock page's 持仓).
TEST_F(StatusBarTest, ThePagesButtonAboveTheBannersRightEndTakesItsTap) {
  auto page = std::make_shared<ui::View>(Rect(0, 64, 320, 460));
  window->addSubview(page);
  auto hold = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // In window coordinates the button spans 459 to 489 and ends exactly where the banner begins.
  // The tap at (305, 479) is 10 points above the banner, in the same columns as the close button,
  // which starts at x = 285.
  hold->setFrame(Rect(240, 460 - 35 - 30, 80, 30));
  page->addSubview(hold);
  int taps = 0;
  hold->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEventTouchUpInside);
  qzrStatusBar::setCurrentPageViewProvider([page] { return page.get(); });
  qzrStatusBar::qzrShowMessageInStatusBar("您的委托已成交", gfx::Color::blue(), gfx::Color::white(), -1, recorder, 1);
  ASSERT_TRUE(ui::EventInjector::tapPoint({305, 524 - 35 - 10}));
  EXPECT_EQ(taps, 1);
  advance(0.5);
  EXPECT_TRUE(onScreen()) << "the banner stays";
}

// A notice of something that happened in use closes when the user leaves the application:
// one opened later from a push finds no stale banner over its page.
TEST_F(StatusBarTest, EnteringTheBackgroundClosesTheNotice) {
  for (int position : {1, 0}) {
    qzrStatusBar::qzrShowMessageInStatusBar("您的委托已成交", gfx::Color::blue(), gfx::Color::white(), -1, recorder,
                                            position);
    ASSERT_TRUE(onScreen()) << position;
    ui::Application::shared().enterBackground();
    advance(0.5);
    EXPECT_FALSE(onScreen()) << position;
    EXPECT_TRUE(recorder->taps.empty());
    // The next pass has to start with the application in front again.
    ui::Application::shared().enterForeground();
  }
}

TEST_F(StatusBarTest, TapOnTheTextTellsTheDelegateOnceAndCloses) {
  qzrStatusBar::qzrShowMessageInStatusBar("点我", gfx::Color::black(), gfx::Color::white(), -1, recorder, 0);
  ASSERT_TRUE(ui::EventInjector::tapView(*bar()->stringLabel()));
  ASSERT_EQ(recorder->taps.size(), 1u);
  EXPECT_EQ(recorder->taps[0], bar().get());
  advance(0.5);
  EXPECT_FALSE(onScreen());
  // Closing also drops the delegate, so it is not carried over into the next notice.
  EXPECT_EQ(bar()->qzrDelegate(), nullptr);
}

TEST_F(StatusBarTest, PushPayloadShowsItsAlertText) {
  // The text comes from "alert" inside "aps", while the whole payload is kept as the user info.
  sys::Value push = {{"aps", {{"alert", "新公告"}, {"att", "42"}}}};
  qzrStatusBar::qzrShowPushInfoInStatusBar(push, gfx::Color::blue(), gfx::Color::white(), -1, {}, 1);
  EXPECT_EQ(bar()->stringLabel()->text(), "新公告");
  EXPECT_EQ(bar()->qzrUserInfo(), push);
  // The first notice must be gone before the empty payload is tried, or the last check would see
  // the old window.
  qzrStatusBar::dismiss();
  advance(0.5);
  qzrStatusBar::qzrShowPushInfoInStatusBar(sys::Value::object(), gfx::Color::blue(), gfx::Color::white(), -1, {}, 1);
  EXPECT_FALSE(onScreen()) << "no text, nothing shown";
}

}  // namespace
