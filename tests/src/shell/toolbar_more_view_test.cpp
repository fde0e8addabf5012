/*
 * Checks the pop-up menu qzrToolbarMoreView, which shows its entries as a grid or a list, first
 * alone and then as a base page opens it. Entries, position and sizes are set before setFrame,
 * which computes the panel and builds its view. Choosing an entry or tapping beside the panel
 * posts the hidden notification at once, while the view leaves its parent when the slide ends, so
 * the tests run the main loop before they look for removal. The fixture counts those notifications
 * and records the messages that reach the page hub.
 */
#include "shell/qzr_toolbar_more_view.h"

#include <gtest/gtest.h>

#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// One message as the hub received it; the hook's third argument is not kept.
struct MoreHubCall {
  int64_t msg;
  sys::Param w;
};

class MoreViewTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    registerImage("small.png", 20, 20);
    registerImage("Icon.png", 57, 57);
    // The hook answers true for every message, so an entry's message ends here and opens no page.
    // It captures the fixture and therefore must be cleared in TearDown.
    qzrPageHub::setOnMsg([this](int64_t msg, const sys::Param& w, const sys::Param&) { hub.push_back({msg, w});
      return true;
    });
    closings = sys::NotificationCenter::shared().addObserver(kQzrNotifiHiddenMoreView,
                                                             [this](const sys::Notification&) { ++closed; });
  }
  // The hook and the observer both point into this fixture, so they go before the base class tears
  // down the rest.
  void TearDown() override {
    qzrPageHub::setOnMsg(nullptr);
    closings.reset();
    ShellTest::TearDown();
  }
  // Entries have the form picture|caption|message, for example small.png|e0|700 for the first one.
  static std::vector<std::string> entries(int n) {
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back("small.png|e" + std::to_string(i) + "|" + std::to_string(700 + i));
    return texts;
  }
  // A loaded base page in a key window.
  std::shared_ptr<QZRUIBaseViewController> shownPage() {
    auto page = std::make_shared<QZRUIBaseViewController>();
    // The window is kept in the fixture so that it outlives this helper; taps and animations need
    // the page to stay in it.
    window = makeKeyWindow();
    window->setRootViewController(page);
    window->layoutNow();
    return page;
  }

  std::vector<MoreHubCall> hub;
  int closed = 0;
  sys::ObserverToken closings;
  std::shared_ptr<ui::Window> window;
};

TEST_F(MoreViewTest, PanelGeometry) {
  struct Case {
    const char* name;
    int32_t showType;
    int entries;
    int32_t position;
    double cellHeight;
    gfx::Size offset;
    double menuWidth;
    gfx::Rect panel;
  };
  // Show type 0 is the grid and 1 the list; position 1 is bottom, 2 top, and 8 adds the right
  // edge. Seven grid entries need 3 rows, 3 x 64 = 192, so the top is 480 - 192 = 288. A list
  // stops at 5 rows: 5 x 64 = 320, top at 160. At the top, an offset of 30 replaces the default
  // 65. At the bottom an offset lifts the panel: 480 - 50 - 20 = 410.
  const std::vector<Case> cases = {
      {"grid 7 at the bottom: 3 x 3", 0, 7, 1, 64, {0, 0}, 0, {0, 288, 320, 192}},
      {"list 8 at the bottom: 5 rows", 1, 8, 1, 64, {0, 0}, 0, {0, 160, 320, 320}},
      {"cell height 10 is 64", 1, 2, 1, 10, {0, 0}, 0, {0, 352, 320, 128}},
      {"cell height 10.5 stays", 1, 2, 1, 10.5, {0, 0}, 0, {0, 459, 320, 21}},
      {"top without offset", 1, 2, 2, 40, {0, 0}, 0, {0, 65, 320, 80}},
      {"top with offset", 1, 2, 2, 40, {0, 30}, 0, {0, 30, 320, 80}},
      {"right edge", 1, 2, 1 | 8, 40, {0, 0}, 120, {200, 400, 120, 80}},
      {"both offsets at the bottom", 0, 3, 1, 50, {10, 20}, 0, {10, 410, 320, 50}},
      {"negative offsets do not count", 0, 3, 1, 50, {-10, -20}, 0, {0, 430, 320, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto more = std::make_shared<qzrToolbarMoreView>(c.showType);
    more->setNPosition(c.position);
    more->setFCellHeight(c.cellHeight);
    more->setSzOffset(c.offset);
    more->setFMenuWidth(c.menuWidth);
    more->SetAyGridCell(entries(c.entries));
    more->setFrame({0, 0, 320, 480});
    EXPECT_EQ(more->panelFrame(), c.panel);
    ui::View* panel = c.showType == 0 ? static_cast<ui::View*>(more->pNineGridView().get())
                                      : static_cast<ui::View*>(more->pTableView().get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->frame(), c.panel);
    EXPECT_EQ(panel->superview(), more.get());
  }
  // The grid of the first case: 3 columns, 3 rows, rows of 64 not raised.
  auto more = std::make_shared<qzrToolbarMoreView>();
  more->setNPosition(1);
  more->SetAyGridCell(entries(7));
  more->setFrame({0, 0, 320, 480});
  EXPECT_EQ(more->nColCount(), 3);
  EXPECT_EQ(more->nRowCount(), 3);
  EXPECT_EQ(more->pNineGridView()->aycelldata().size(), 7u);
  // Cell 6 is the first of the third row, so it starts at 2 x 64 = 128.
  EXPECT_EQ(more->pNineGridView()->cellViewAt(6)->frame().origin.y, 128);
  EXPECT_EQ(more->pNineGridView()->cellViewAt(0)->celllab()->textColor(), gfx::Color::black());
  // The panel keeps its colour (white when none is given) through the grid's layouts.
  more->pNineGridView()->layoutSubviews();
  EXPECT_EQ(more->pNineGridView()->backgroundColor(), gfx::Color::white());
  more->setBgColor(gfx::Color::rgb255(40, 42, 48));
  // The frame is set again after the colour, and the check that follows expects the grid to carry
  // the new colour through a further layout.
  more->setFrame({0, 0, 320, 480});
  more->pNineGridView()->layoutSubviews();
  EXPECT_EQ(more->pNineGridView()->backgroundColor(), gfx::Color::rgb255(40, 42, 48));
}

TEST_F(MoreViewTest, ListShowsSixRowsForTheEnhancedProductAndNothingWithoutEntries) {
  // The product title raises the row limit from five to six: the height is 6 x 64 = 384, while the
  // top remains 480 - 5 x 64 = 160.
  QZRCSystermConfig::getShareClass()->setStrMainTitle(kQzrProductTitleYuehuiPlus);
  auto more = std::make_shared<qzrToolbarMoreView>(1);
  more->setNPosition(1);
  more->SetAyGridCell(entries(8));
  more->setFrame({0, 0, 320, 480});
  // The bottom anchor still counts five rows.
  EXPECT_EQ(more->panelFrame(), (gfx::Rect{0, 160, 320, 384}));

  auto empty = std::make_shared<qzrToolbarMoreView>();
  empty->setFrame({0, 0, 320, 480});
  EXPECT_EQ(empty->frame(), (gfx::Rect{0, 0, 320, 480}));
  EXPECT_TRUE(empty->subviews().empty());
  // An empty rectangle is ignored, and the view keeps the frame it had.
  empty->setFrame(gfx::Rect{0, 0, 0, 0});
  EXPECT_EQ(empty->frame(), (gfx::Rect{0, 0, 320, 480}));
}

TEST_F(MoreViewTest, AnimationsEndInTheirFinalFrames) {
  auto page = shownPage();
  auto more = std::make_shared<qzrToolbarMoreView>();
  more->setNPosition(1);
  more->SetAyGridCell(entries(3));
  page->view()->addSubview(more);
  more->setFrame(page->view()->bounds());
  auto grid = more->pNineGridView();
  ASSERT_TRUE(grid);
  EXPECT_FALSE(grid->layer().animationKeys().empty());
  // Half a second is longer than the opening slide, so the grid has no animation left and rests on
  // the computed panel frame.
  sys::MainLoop::shared().runFor(0.5);
  EXPECT_TRUE(grid->layer().animationKeys().empty());
  EXPECT_EQ(grid->frame(), more->panelFrame());

  more->hideMoreBar();
  // The notification comes when hiding starts, not when it ends, so an observer can still find the
  // view in its parent.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(more->superview(), page->view().get());  // removed when the slide ends
  sys::MainLoop::shared().runFor(0.1);
  EXPECT_EQ(more->superview(), page->view().get());
  // The view is still there after 0.1 seconds and gone after 0.3, so removal falls between the
  // two.
  sys::MainLoop::shared().runFor(0.2);
  EXPECT_EQ(more->superview(), nullptr);
  EXPECT_DOUBLE_EQ(grid->frame().height(), 0);
  // The grid shrinks onto its lower edge: its height goes to 0 and its origin to the bottom of the
  // panel, whose computed frame hiding leaves unchanged.
  EXPECT_DOUBLE_EQ(grid->frame().origin.y, more->panelFrame().maxY());
}

TEST_F(MoreViewTest, BasePageMoreShowsTheConfiguredEntriesAndTapsGoThroughThePage) {
  // The configuration is loaded before the page opens its menu, since the entries are taken from
  // QZRToolbarMoreDefault.
  QZRCSystermConfig::getShareClass()->loadDictionary(
      sys::Value{{"QZRToolbarMoreDefault", {"small.png|设置|5801", "small.png|资讯|3601", "small.png|帮助|5802"}}});
  auto page = shownPage();
  auto bar = std::make_shared<ui::Button>();
  bar->setTag(kQzrToolbarTagMore);
  page->OnToolbarMenuClick(bar.get());
  auto* more = dynamic_cast<qzrToolbarMoreView*>(page->view()->viewWithTag(kQzrTagMorePanel));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->nPosition(), 1);
  EXPECT_EQ(more->pDelegate(), page);
  EXPECT_EQ(more->ayGrid().size(), 3u);
  ASSERT_TRUE(more->pNineGridView());
  EXPECT_EQ(more->pNineGridView()->aycelldata().size(), 3u);
  sys::MainLoop::shared().runFor(0.5);

  // An entry: closed with one notification, its message sent through the page.
  ASSERT_TRUE(ui::EventInjector::tapView(*more->pNineGridView()->cellViewAt(1)->cellbtn()));
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(hub.size(), 1u);
  EXPECT_EQ(hub[0].msg, 3601);
  sys::MainLoop::shared().runFor(0.5);
  EXPECT_EQ(page->view()->viewWithTag(kQzrTagMorePanel), nullptr);

  // Beside the panel: closed with one notification, no message.
  page->OnMore();
  more = dynamic_cast<qzrToolbarMoreView*>(page->view()->viewWithTag(kQzrTagMorePanel));
  ASSERT_NE(more, nullptr);
  sys::MainLoop::shared().runFor(0.5);
  // The point is given in the menu's own coordinates and converted for the injector. It lies near
  // the top, away from the single row of cells at the bottom.
  const gfx::Point beside = more->convertPointTo({160, 50}, nullptr);
  ASSERT_TRUE(ui::EventInjector::tapPoint(beside));
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(hub.size(), 1u);
  sys::MainLoop::shared().runFor(0.5);
  EXPECT_EQ(page->view()->viewWithTag(kQzrTagMorePanel), nullptr);

  // A second OnMore removes the menu at once, without the notification.
  page->OnMore();
  ASSERT_NE(page->view()->viewWithTag(kQzrTagMorePanel), nullptr);
  page->OnMore();
  EXPECT_EQ(page->view()->viewWithTag(kQzrTagMorePanel), nullptr);
  EXPECT_EQ(closed, 2);
}

TEST_F(MoreViewTest, ListRowsShowCaptionsAndOnlyThreeFieldEntriesSendAMessage) {
  auto page = shownPage();
  auto more = std::make_shared<qzrToolbarMoreView>(1);
  more->setNPosition(1);
  // The caption is the second field, whatever the number of fields: the first entry shows 设置, the
  // second shows 5802, and the third has no second field and shows nothing.
  more->SetAyGridCell({"a.png|设置|5801", "系统设置|5802", "x"});
  page->view()->addSubview(more);
  more->setFrame(page->view()->bounds());
  more->setPDelegate(page);
  auto table = more->pTableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(more->numberOfRowsInSection(*table, 0), 3);
  auto row0 = more->cellForRowAtIndexPath(*table, {0, 0});
  EXPECT_EQ(row0->textLabel()->text(), "设置");
  EXPECT_EQ(row0->textLabel()->textColor(), gfx::Color::fromHex(0xC6C6C6));
  EXPECT_EQ(row0->textLabel()->font().size, 17);
  EXPECT_EQ(more->cellForRowAtIndexPath(*table, {0, 1})->textLabel()->text(), "5802");
  EXPECT_EQ(more->cellForRowAtIndexPath(*table, {0, 2})->textLabel()->text(), "");

  // A two-field entry closes the menu but sends nothing, because its message number would be the
  // third field.
  more->didSelectRowAtIndexPath(*table, {0, 1});
  EXPECT_TRUE(hub.empty());
  EXPECT_EQ(closed, 1);
  more->didSelectRowAtIndexPath(*table, {0, 0});
  ASSERT_EQ(hub.size(), 1u);
  EXPECT_EQ(hub[0].msg, 5801);
  EXPECT_EQ(closed, 2);
}

TEST_F(MoreViewTest, TheBasePageHooksAreRegistered) {
  // The menu is created by its class name and set up through hooks found by text, so renaming the
  // class or a setter breaks callers without a compile error.
  auto made = sys::ClassRegistry::shared().create("qzrToolbarMoreView");
  ASSERT_TRUE(std::dynamic_pointer_cast<qzrToolbarMoreView>(made));
  for (const char* hook : {"setNPosition:", "SetAyGridCell:", "setPDelegate:"}) {
    EXPECT_TRUE(sys::Hooks::has("qzrToolbarMoreView", hook)) << hook;
  }
}

}  // namespace
