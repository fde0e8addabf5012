/*
 * Checks the strip of tabs that QZRUIToolBarView builds from a stored profile: where its cells
 * lie, which pictures they draw and what a selection does. A test writes a profile first and then
 * makes a bar, which has its buttons once it has its frame. Taps go through the button's touch-up
 * event to the recording delegate; its answer decides whether the mark moves, and its stacks
 * decide which navigation controller becomes current. The profile instance, skin index, current
 * navigation controller and notification centre are shared state, so the order of writing, posting
 * and checking matters.
 */
#include "shell/qzr_ui_tool_bar_view.h"

#include <gtest/gtest.h>

#include "controls/qzr_ui_check_button.h"
#include "core/image_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A tab-bar controller standing in: answers the selection as told and records it; an
// accepted tab makes its stack current.
class RecordingTabDelegate : public sys::Object, public QZRUIToolBarViewDelegate {
public:
  // Records the index before judging it, so a vetoed tab appears in asked too. An accepted index
  // outside stacks changes no navigation controller, which lets tests leave stacks empty.
  std::optional<bool> didSelectItemAtIndex(int64_t index, const sys::Param&) override {
    asked.push_back(index);
    const bool yes = index != refused;
    if (yes && index >= 0 && index < static_cast<int64_t>(stacks.size())) qzrSetCurrentNavigationController(stacks[index]);
    return yes;
  }
  std::vector<int64_t> asked;
  // No test selects index -100, so this value means that nothing is refused.
  int64_t refused = -100;
  std::vector<std::shared_ptr<qzrUINavigationController>> stacks;
};

// Counts OnMore calls instead of opening a menu, which shows that a tap on the more tab reached
// the page on top of the current stack.
class MorePage : public QZRUIBaseViewController {
public:
  void OnMore() override { ++mores; }
  int mores = 0;
};

class ToolBarViewTest : public ShellTest {
protected:
  // Pictures are registered before a bar exists because the expected button frames follow from the
  // icon size. The +2 names are the variants drawn for status 2.
  void SetUp() override {
    ShellTest::SetUp();
    registerImage("QZRTabBarBG.png", 320, 49);
    for (const char* name : {"home", "quote", "trade", "info", "service", "more"}) {
      registerImage(std::string(name) + ".png", 30, 30);
      registerImage(std::string(name) + "_sel.png", 30, 30);
    }
    registerImage("quote+2", 30, 30);
    registerImage("quote_sel+2", 30, 30);
    registerImage("trade+2", 30, 30);
    registerImage("qzr_footbarselectbg.png", 64, 49);
  }

  // An existing shared profile is told to load again, which matters when one test calls this twice
  // with different tabs. With no instance yet, writing the profile is enough.
  void useProfile(const std::vector<std::string>& texts, sys::Value options = sys::Value::object()) {
    options["qzrToolbar"] = toolbarEntries(texts);
    writeProfile("qzrTabBarProfile", options);
    if (auto profile = QZRTabBarProfile::existingShareInstance()) profile->LoadTabBarItem();
  }
  // The fields are id, icon, selected icon and name. Position and id differ in order: 10004 is at
  // index 2 and 10003 at index 3.
  static std::vector<std::string> phoneTabs() {
    return {"10001|home.png|home_sel.png|首页", "10002|quote.png|quote_sel.png|行情",
            "10004|trade.png|trade_sel.png|交易", "10003|info.png|info_sel.png|资讯",
            "10016|service.png|service_sel.png|服务"};
  }
  // The delegate is set before the frame, so a question asked during building would be recorded.
  // The MaxDisplay test finds just its own index 5 in asked, so the first mark is set without
  // asking.
  std::shared_ptr<QZRUIToolBarView> makeBar(double width, double height = 49) {
    auto bar = QZRUIToolBarView::create();
    bar->setPDelegate(delegate);
    bar->setFrame(gfx::Rect(0, 0, width, height));
    return bar;
  }
  static qzrUISwitch* button(QZRUIToolBarView& bar, long i) {
    return bar.viewWithTagAs<qzrUISwitch>(QZRUIToolBarView::kTagButton + i);
  }
  // A failed ASSERT leaves this helper but not the calling test, which goes on to its own checks.
  static void tap(QZRUIToolBarView& bar, long i) {
    auto* b = button(bar, i);
    ASSERT_NE(b, nullptr) << i;
    b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }
  // A missing button counts as unchecked, so false here does not prove that the button exists.
  static std::vector<bool> checks(QZRUIToolBarView& bar, long n) {
    std::vector<bool> out;
    for (long i = 0; i < n; ++i) out.push_back(button(bar, i) && button(bar, i)->checked());
    return out;
  }

  std::shared_ptr<RecordingTabDelegate> delegate = std::make_shared<RecordingTabDelegate>();
};

TEST_F(ToolBarViewTest, PhoneCellsAreCentredInTheBar) {
  useProfile(phoneTabs());
  // Five cells of 64 fill 320 exactly. At 375 there are 55 points left; half of that is 27.5, and
  // the first cell starts at the whole number 27.
  for (auto [width, firstX] : {std::pair{320.0, 0.0}, std::pair{375.0, 27.0}}) {
    SCOPED_TRACE(width);
    auto bar = makeBar(width);
    for (long i = 0; i < 5; ++i) {
      ASSERT_NE(button(*bar, i), nullptr);
      // The insets come from the 30-point icon: (64 - 30) / 2 = 17 across and (49 - 30) / 2 = 9.5
      // down.
      EXPECT_EQ(button(*bar, i)->frame(), gfx::Rect(firstX + 64 * i + 17, 9.5, 30, 30)) << "the icon's size, centred";
    }
    EXPECT_EQ(bar->pBackGroundView()->frame(), gfx::Rect(0, 0, width, 49));
    EXPECT_NE(bar->pBackGroundView()->image(), nullptr);
    EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(bar->nPreSelectd(), 0);
    // Phone without names: the icon is the unchecked image, the selected icon the checked one.
    EXPECT_EQ(button(*bar, 1)->noImage, imageQzrNamed("quote.png"));
    EXPECT_EQ(button(*bar, 1)->yesImage, imageQzrNamed("quote_sel.png"));
  }
}

TEST_F(ToolBarViewTest, TabletCellsWithTheLogo) {
  // The idiom is set before the bar is made, as it decides the layout: full-height cells 111 wide
  // here, icon-sized buttons on a phone.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  registerImage("QZRLogo.png", 90, 40);
  useProfile({"1|quote.png|quote_sel.png|a", "4|quote.png||b", "100|trade.png||c", "1000|info.png||d",
              "4000|service.png||e", "1002|home.png||f", "1005|more.png||g"},
             {{"ShowSeperator", 1}, {"SeperatorColor", "40,40,40"}});
  auto bar = makeBar(1024, 56);
  // This is integer division: 1024 - 777 = 247, and 247 / 2 gives 123. With 2.0 the expected cells
  // would be half a point off.
  const double first = (1024 - 111 * 7) / 2;  // 123
  for (long i = 0; i < 7; ++i) {
    EXPECT_EQ(button(*bar, i)->frame(), gfx::Rect(first + 111 * i, 0, 111, 56)) << i;
    auto* line = bar->viewWithTag(QZRUIToolBarView::kTagSeparator + i);
    ASSERT_NE(line, nullptr);
    // The separator is the last point of its cell, 110 of 111, and stops 5 short of the top and
    // bottom: 56 - 10 = 46. The last tab has one as well.
    EXPECT_EQ(line->frame(), gfx::Rect(first + 111 * i + 110, 5, 1, 46));
  }
  auto* logo = bar->viewWithTagAs<ui::Button>(QZRUIToolBarView::kTagLogo);
  ASSERT_NE(logo, nullptr);
  // The logo keeps its picture's width of 90 but takes the bar's height of 56 instead of the
  // picture's 40.
  EXPECT_EQ(logo->frame(), gfx::Rect(10, 0, 90, 56));
  // A tablet tab shows its icon inside a full cell, with the selection background.
  EXPECT_EQ(button(*bar, 0)->yesImage, imageQzrNamed("qzr_footbarselectbg.png"));
  auto* icon = bar->viewWithTagAs<ui::ImageView>(QZRUIToolBarView::kTagIcon + 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->superview(), button(*bar, 1));
  EXPECT_EQ(bar->viewWithTag(QZRUIToolBarView::kTagTitle + 1), nullptr) << "no title on a tablet";
}

TEST_F(ToolBarViewTest, MaxDisplayNeverReadsPastTheItems) {
  useProfile({"10001|home.png", "10002|quote.png", "10004|trade.png", "10003|info.png", "10016|service.png",
              "10005|more.png"},
             {{"MaxDisplay", 4}});
  auto bar = makeBar(320);
  // Four of the six items are shown, so a cell is 320 / 4 = 80 wide and the icon is inset by (80 -
  // 30) / 2 = 25.
  for (long i = 0; i < 4; ++i) EXPECT_EQ(button(*bar, i)->frame().origin.x, 80 * i + 25) << i;
  EXPECT_EQ(button(*bar, 4), nullptr);
  // Index 5 has no button: asked, accepted, the previous tab unchecked and none checked.
  bar->OnDealToolBarAtIndex(5, sys::Param());
  EXPECT_EQ(delegate->asked, (std::vector<int64_t>{5}));
  EXPECT_EQ(checks(*bar, 4), (std::vector<bool>{false, false, false, false}));
  // Both indexes move to 5 although no button carries the mark, so a reader of them must allow for
  // a missing button.
  EXPECT_EQ(bar->nSelected(), 5);
  EXPECT_EQ(bar->nPreSelectd(), 5);

  useProfile({"10001|home.png", "10002|quote.png", "10004|trade.png"}, {{"MaxDisplay", 9}});
  auto wide = makeBar(320);
  // The three items limit the count, not the 9. Cells are 320 / 3 = 106 wide, the 2 points left
  // over give a margin of 1, and the icon inset is (106 - 30) / 2 = 38.
  for (long i = 0; i < 3; ++i) EXPECT_EQ(button(*wide, i)->frame().origin.x, 106 * i + 1 + 38) << i;
  EXPECT_EQ(button(*wide, 3), nullptr);
}

TEST_F(ToolBarViewTest, NamesDrawnUnderTheIcons) {
  useProfile(phoneTabs(), {{"DrawName", 1}});
  auto bar = makeBar(320);
  auto* b = button(*bar, 1);
  EXPECT_EQ(b->frame(), gfx::Rect(64, 0, 64, 49));
  EXPECT_EQ(b->noImage, nullptr) << "unchecked, the button shows only its icon and title";
  auto* icon = b->viewWithTagAs<ui::ImageView>(QZRUIToolBarView::kTagIcon + 1);
  ASSERT_NE(icon, nullptr);
  // u = (49 - 4) / 4 = 11.25; icon box 33.75 high; a 30-point icon centred in it.
  EXPECT_EQ(icon->frame(), gfx::Rect(17, 1.875, 30, 30));
  auto* title = b->viewWithTagAs<ui::Label>(QZRUIToolBarView::kTagTitle + 1);
  ASSERT_NE(title, nullptr);
  // The title starts at 3 x 11.25 = 33.75 and ends at 45, which leaves the 4 points that were
  // taken off the height first.
  EXPECT_EQ(title->frame(), gfx::Rect(0, 33.75, 64, 11.25));
  EXPECT_EQ(title->text(), "行情");
  EXPECT_EQ(title->font().size, 12);
}

TEST_F(ToolBarViewTest, StatusVariantsAndThemeChangeReuseTheButtons) {
  useProfile(phoneTabs());
  // This profile takes effect once the skin index is 1. Its second tab is trade, so the picture on
  // button 1 tells which profile is in use.
  writeProfile("qzrTabBarProfileForWhite",
               {{"qzrToolbar", toolbarEntries({"10001|home.png|home_sel.png", "10002|trade.png|trade_sel.png"})}});
  auto bar = makeBar(320);
  auto* quote = button(*bar, 1);
  EXPECT_EQ(quote->noImage, imageQzrNamed("quote.png"));

  writeStatuses({{"tab2", "2"}});
  bar->ReloadToolBar(sys::Param());
  EXPECT_EQ(button(*bar, 1), quote);
  EXPECT_EQ(quote->noImage, imageQzrNamed("quote+2")) << "status 2 draws quote+2";
  EXPECT_EQ(quote->yesImage, imageQzrNamed("quote_sel+2"));

  // The index has to change before the post, because the checks below expect the bar to be rebuilt
  // when post returns.
  qzrSetSkinIndex(1);
  sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
  EXPECT_EQ(button(*bar, 1), quote) << "the same button view";
  EXPECT_EQ(quote->noImage, imageQzrNamed("trade+2")) << "the new skin's item, with the status of its tab";
  EXPECT_EQ(quote->frame().origin.x, 160 + 65) << "two cells of 160";
  // The skin's profile has two tabs: the other three buttons are gone, not left visible.
  for (long i = 2; i < 5; ++i) EXPECT_EQ(button(*bar, i), nullptr) << i;
}

TEST_F(ToolBarViewTest, HubMessage1901ReloadsTheStatusesThroughTheInstalledReloader) {
  useProfile(phoneTabs());
  auto bar = makeBar(320);
  // The text holds pairs joined by &&, and tab2 belongs to item 1. Nothing is called on the bar
  // itself, so the new picture shows that its installed reloader ran.
  QZRUIBaseVCMsg::OnMsg(1901, sys::Param("tab2=2&&tab1=0"));
  EXPECT_EQ(QZRTabBarProfile::existingShareInstance()->ayTabBarItem[1]->nStatus, 2);
  EXPECT_EQ(button(*bar, 1)->noImage, imageQzrNamed("quote+2"));
  // A web page's rewrite arrives as a notification.
  writeStatuses({{"tab2", "0"}});
  sys::NotificationCenter::shared().post(kQzrNotifiChangeTabBarStatus, sys::Param("tab2=0"));
  EXPECT_EQ(button(*bar, 1)->noImage, imageQzrNamed("quote.png"));
  // The reloader goes with the strip.
  bar.reset();
  EXPECT_FALSE(qzrmsg::reloadToolBar(sys::Param()));
}

TEST_F(ToolBarViewTest, SelectionFollowsTheDelegatesAnswer) {
  useProfile(phoneTabs());
  auto bar = makeBar(320);
  delegate->refused = 2;
  tap(*bar, 2);
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{true, false, false, false, false})) << "a veto";
  EXPECT_EQ(bar->nSelected(), 0);

  tap(*bar, 0);
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{true, false, false, false, false})) << "re-tapping checks it again";

  tap(*bar, 3);
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(bar->nSelected(), 3);
  EXPECT_EQ(bar->nPreSelectd(), 3);

  // The tab on the screen refused (the trading tab once its login ended, tapped or selected
  // by the return to the login) keeps its mark: a tab stays marked.
  delegate->refused = 3;
  tap(*bar, 3);
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{false, false, false, true, false})) << "tapped";
  bar->OnDealToolBarAtIndex(3, sys::Param());
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{false, false, false, true, false})) << "selected";
  delegate->refused = -100;

  const auto asked = delegate->asked.size();
  // The negative index is turned away before the delegate is consulted, hence the unchanged number
  // of questions.
  bar->OnDealToolBarAtIndex(-1, sys::Param());
  EXPECT_EQ(delegate->asked.size(), asked) << "a negative index does nothing";
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{false, false, false, true, false}));

  // Without a delegate that answers, the answer is YES.
  bar->setPDelegate(std::make_shared<sys::Object>());
  bar->OnDealToolBarAtIndex(1, sys::Param());
  EXPECT_EQ(checks(*bar, 5), (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(ToolBarViewTest, TabsPopToRootAndRefillTheHistory) {
  useProfile(phoneTabs());
  auto bar = makeBar(320);
  std::vector<std::shared_ptr<ui::ViewController>> roots, pushed;
  for (int i = 0; i < 5; ++i) {
    roots.push_back(std::make_shared<ui::ViewController>());
    delegate->stacks.push_back(qzrUINavigationController::create(roots.back()));
  }
  // Two pages go onto each of these stacks in turn, so pushed[2] and pushed[3] belong to tab 1.
  for (int tab : {0, 1, 4}) {
    for (int j = 0; j < 2; ++j) {
      pushed.push_back(std::make_shared<ui::ViewController>());
      delegate->stacks[tab]->pushViewController(pushed.back(), false);
    }
  }
  // Starting on a stack that is not tapped below makes every tap a real change of controller.
  qzrSetCurrentNavigationController(delegate->stacks[2]);

  tap(*bar, 1);  // market: keeps its stack
  EXPECT_EQ(delegate->stacks[1]->viewControllers().size(), 3u);
  EXPECT_EQ(qzrUINavigationController::history(),
            (std::vector<std::shared_ptr<ui::ViewController>>{roots[1], pushed[2], pushed[3]}))
      << "bottom to top";

  for (int tab : {0, 4}) {  // home 0x10001 and service 0x10016 go back to their roots
    tap(*bar, tab);
    EXPECT_EQ(delegate->stacks[tab]->viewControllers().size(), 1u) << tab;
    EXPECT_EQ(qzrUINavigationController::history(), (std::vector<std::shared_ptr<ui::ViewController>>{roots[tab]}));
  }
}

TEST_F(ToolBarViewTest, MoreTabOpensThePagesMoreMenuAndHidingRestoresTheHighlight) {
  useProfile({"10001|home.png", "10002|quote.png", "10005|more.png"});
  auto bar = makeBar(320);
  auto page = std::make_shared<MorePage>();
  auto nav = qzrUINavigationController::create(std::make_shared<ui::ViewController>());
  nav->pushViewController(page, false);
  qzrSetCurrentNavigationController(nav);
  tap(*bar, 1);
  ASSERT_EQ(bar->nSelected(), 1);
  // Forgets the question asked for tab 1, so that the list shows what the more tab alone causes.
  delegate->asked.clear();

  tap(*bar, 2);
  EXPECT_EQ(page->mores, 1);
  EXPECT_TRUE(delegate->asked.empty()) << "the more tab switches no tab";
  EXPECT_TRUE(qzrUINavigationController::history().empty());
  EXPECT_EQ(checks(*bar, 3), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(bar->nSelected(), 2);
  // The previous index stays at 1 while the more tab is marked; closing the menu uses it to put
  // the mark back.
  EXPECT_EQ(bar->nPreSelectd(), 1);

  sys::NotificationCenter::shared().post(kQzrNotifiHiddenMoreView);
  EXPECT_EQ(checks(*bar, 3), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(bar->nSelected(), 2) << "keeps the more tab's index";
}

}  // namespace
