/*
 * Checks the strip that lays out tab bar items, turns touches into a selection, and bounces the
 * selected icon. Layout numbers come from the shared profile, so each strip is built after its own
 * profile has been loaded. A touch goes through the window to the strip, which stores the old and
 * new index, tells its delegate, and starts a bounce that moves on as the main loop runs. The
 * tests drive that loop by hand, so the number of ticks is exact.
 */
#include "shell/qzr_ui_tab_bar.h"

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/window.h"
#include "shell/qzr_ui_tab_bar_item.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

class ClickRecorder : public QZRUITabBarDelegate {
public:
  bool respondsToTabBarItemClicked() const override { return true; }
  void tabBarItemClicked(const std::shared_ptr<QZRUITabBarItem>& item) override { clicked.push_back(item); }
  std::vector<std::shared_ptr<QZRUITabBarItem>> clicked;
};

// Answers false, which also keeps the strip from starting the bounce.
class SilentDelegate : public QZRUITabBarDelegate {
public:
  bool respondsToTabBarItemClicked() const override { return false; }
};

class TabBarStripTest : public ShellTest {
protected:
  // The item count is independent of the profile, whose single entry is there to make its options
  // load. With no options an item is 64 wide, so five items fill the 320 points exactly and the
  // margin is 0.
  std::shared_ptr<QZRUITabBar> makeStrip(int items, sys::Value options = sys::Value::object()) {
    options["qzrToolbar"] = toolbarEntries({"10001"});
    writeProfile("qzrTabBarProfile", options);
    // Needed because one test may build several strips, and the shared profile would otherwise
    // keep the options of the earlier one.
    QZRTabBarProfile::getShareInstance()->LoadTabBarItem();
    auto strip = std::make_shared<QZRUITabBar>();
    strip->setFrame(gfx::Rect(0, 519, 320, 49));
    std::vector<std::shared_ptr<QZRUITabBarItem>> list;
    for (int i = 0; i < items; ++i) {
      auto icon = registerImage("i.png", 20, 20);
      list.push_back(std::make_shared<QZRUITabBarItem>("t" + std::to_string(i), icon, std::weak_ptr<sys::Object>(), ""));
      // The selected item draws this image, so without it a strip of five would record four icons.
      list.back()->selectedImage = icon;
    }
    strip->SetItemList(list);
    return strip;
  }
  void touch(QZRUITabBar& strip, double x) {
    // The point is in window coordinates, hence the strip's own top edge is added. A failed
    // assertion here leaves this helper, not the calling test.
    ASSERT_TRUE(ui::EventInjector::touchDown(gfx::Point{x, strip.frame().origin.y + 20}));
    ui::EventInjector::touchUp(gfx::Point{x, strip.frame().origin.y + 20});
  }
  std::shared_ptr<ui::Window> show(const std::shared_ptr<QZRUITabBar>& strip) {
    auto window = makeKeyWindow();
    window->addSubview(strip);
    return window;
  }
};

TEST_F(TabBarStripTest, ItemsAreLaidOutWithEqualMarginsAndHitByHalfMargins) {
  // Fixed width 10 counts for the strip (at least 10) but not for the item's own width.
  auto strip = makeStrip(4, {{"FixedIconWidth", 10}, {"MarginHead", 20}});
  int margin = 0, width = 0;
  EXPECT_EQ(strip->InitDrawRect(2, &margin, &width), gfx::Rect(20 + 130 + 2 * 140, 0, 10, 49));
  EXPECT_EQ(margin, 130);  // (320 - 20 - 40) / 2
  EXPECT_EQ(width, 10);
  EXPECT_EQ(strip->ayItemList()[0]->GetWidth(), 64);
  // Item i reaches to its left edge + width + margin / 2: 225, 365, 505, 645.
  const std::pair<double, int> hits[] = {{20, -1}, {21, 0}, {224, 0}, {225, 1}, {644, 3}, {645, -1}};
  // Item 0 starts at 20 + 130 = 150, so it reaches to 150 + 10 + 65 = 225, and that point already
  // belongs to item 1. On the left, x must be greater than MarginHead: 20 misses and 21 hits.
  for (auto [x, index] : hits) EXPECT_EQ(strip->GetPointAtIndex(gfx::Point{x, 10}), index) << x;

  // Items wider than the strip: no margin.
  auto wide = makeStrip(6, {{"FixedIconWidth", 60}});
  // Six items of 60 need 360 points, more than 320. The margin stops at 0 instead of going
  // negative, and the last item runs past the right edge.
  EXPECT_EQ(wide->InitDrawRect(5, &margin, &width), gfx::Rect(300, 0, 60, 49));
  EXPECT_EQ(margin, 0);
  // MaxDisplay beyond the list shows the list.
  wide->setMaxDisplay(9);
  EXPECT_EQ(wide->GetDisplayCount(), 6);
  wide->setMaxDisplay(2);
  EXPECT_EQ(wide->GetDisplayCount(), 2);
}

TEST_F(TabBarStripTest, ATouchSelectsTellsTheDelegateAndBouncesOnTheClock) {
  auto strip = makeStrip(5);
  auto recorder = std::make_shared<ClickRecorder>();
  strip->setDelegate(recorder);
  auto window = show(strip);
  // With margin 0 the hit areas are plain 64 point columns, so x = 202 falls in the fourth, from
  // 192 to 256.
  touch(*strip, 64 * 3 + 10);
  EXPECT_EQ(strip->selectIndex(), 3);
  EXPECT_EQ(strip->preSelIndex(), 0);
  EXPECT_FALSE(strip->IsSelectTheSameItem());
  ASSERT_EQ(recorder->clicked.size(), 1u);
  EXPECT_EQ(recorder->clicked[0], strip->ayItemList()[3]);

  EXPECT_EQ(strip->moveOffset(), 0);
  auto& loop = sys::MainLoop::shared();
  // A run just over 0.05 s lets exactly one tick through, and each tick raises the offset by 1.
  loop.runFor(0.0501);
  EXPECT_EQ(strip->moveOffset(), 1);
  {
    gfx::RecordingContext context;
    // Drawing also stores in each item the rect it was given, which is checked next.
    strip->drawRect(context, strip->bounds());
    EXPECT_EQ(strip->ayItemList()[3]->drawRect, gfx::Rect(192, 0, 64, 49));
    auto images = context.ops(gfx::DrawOp::Kind::Image);
    ASSERT_EQ(images.size(), 5u);
    // The bounced icon is drawn one point higher than a resting one (shift -1).
    EXPECT_EQ(images[3].rect.origin.y, 13.5);
    // A 20 point icon in a height of 49 rests at (49 - 20) / 2 = 14.5.
    EXPECT_EQ(images[4].rect.origin.y, 14.5);
  }
  for (int tick = 2; tick <= 50; ++tick) loop.runFor(0.0501);
  EXPECT_EQ(strip->moveOffset(), 50);
  loop.runFor(0.0501);
  EXPECT_EQ(strip->moveOffset(), 0) << "the 51st tick ends the bounce";
  loop.runFor(1);
  EXPECT_EQ(strip->moveOffset(), 0);

  // The undo goes back to the previous index, 0. ChangeSelect then records that 0 as the previous
  // one, not the 3 that was undone.
  strip->UndoSelect();
  EXPECT_EQ(strip->selectIndex(), 0);
  strip->ChangeSelect(2);
  EXPECT_EQ(strip->preSelIndex(), 0);
  EXPECT_EQ(strip->selectIndex(), 2);
}

TEST_F(TabBarStripTest, HandleMoveOnlyMarksAndASilentDelegateGetsNoBounce) {
  // With HandleMove set, a touch changes the index and sets the dragged flag, but the delegate is
  // not told.
  auto dragged = makeStrip(5, {{"HandleMove", 1}});
  auto recorder = std::make_shared<ClickRecorder>();
  dragged->setDelegate(recorder);
  auto window = show(dragged);
  touch(*dragged, 70);
  EXPECT_EQ(dragged->selectIndex(), 1);
  EXPECT_TRUE(dragged->bDragged());
  EXPECT_TRUE(recorder->clicked.empty());

  auto quiet = makeStrip(5);
  auto silent = std::make_shared<SilentDelegate>();
  quiet->setDelegate(silent);
  // Both strips have the same frame; the one added last lies on top and gets the touch.
  window->addSubview(quiet);
  touch(*quiet, 200);
  EXPECT_EQ(quiet->selectIndex(), 3);
  // Long enough for several ticks, so a bounce that had started would show as an offset above 0.
  sys::MainLoop::shared().runFor(0.2);
  EXPECT_EQ(quiet->moveOffset(), 0) << "no bounce without a delegate that answers";
}

}  // namespace
