/*
 * Tests the base page class: how it builds and sizes its views, routes tool-bar tags, goes back,
 * and opens popovers, message boxes and call sheets, plus how the tool-bar and title-bar helpers
 * place their buttons. Page subclasses the base page and logs the calls it receives, while the
 * BasePage fixture catches what leaves the page through the hub. BackRule adds two tabs and the
 * shared page history, because the return rules read both. Device idiom, orientation,
 * configuration, current tab and hub slots are shared by the whole process, so a test sets them
 * before the call that reads them.
 */
#include "framework/qzr_base_view_controller.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/qzr_message_box.h"
#include "core/qzr_skin.h"
#include "framework/qzr_bar_button_item.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_msg_host.h"
#include "page_fixture.h"
#include "platform/gfx/image.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_reset.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "support/captured_output.h"

namespace {

using Pages = std::vector<std::shared_ptr<ui::ViewController>>;

// A page that records what the base page calls on it.
class Page : public QZRUIBaseViewController {
public:
  // Has to match the name given to the class registry in SetUp, which also records the base page
  // as this class's parent.
  std::string className() const override { return "TestBasePage"; }
  // Does not forward to the base class, unlike the other overrides, so the tests see only that a
  // layout was asked for.
  void LoadLayoutView() override { calls.push_back("layout"); }
  void OnMore() override {
    calls.push_back("more");
    QZRUIBaseViewController::OnMore();
  }
  // Logs the call before deciding whether to run the real return rule, so a test can check the
  // routing alone.
  void OnReturnBack() override {
    calls.push_back("back");
    if (realBack) QZRUIBaseViewController::OnReturnBack();
  }
  void reloadTheme() override {
    calls.push_back("theme");
    QZRUIBaseViewController::reloadTheme();
  }
  // Calls in the order they arrived. Loading the view already logs one "theme", so tests that
  // compare the whole list either expect that entry or clear the list first.
  std::vector<std::string> calls;
  // Set to false where a test has no tab bar or navigation stack for the real return to act on.
  bool realBack = true;
};

// A plain page (not a base page).
class Foreign : public ui::ViewController {};

// A view that answers "OnReturnBack" by name, as record-detail views and side pages do.
class BackView : public ui::View {
public:
  // Hooks are registered per class name, so this string and the one in SetUp must change together
  // or the count stays at zero.
  std::string className() const override { return "TestBackView"; }
  int backs = 0;
};
// The controller counterpart of BackView, used as the left and right side pages of the tab bar.
class BackPage : public ui::ViewController {
public:
  std::string className() const override { return "TestBackPage"; }
  int backs = 0;
};

// One message that reached the hub. The handler receives its parameters by reference, so they are
// copied here to be checked after the call has returned.
struct HubCall {
  int64_t msg;
  sys::Param w, l;
};

// Fixture for a page without tabs. It fills both hub slots with recorders, so messages and tablet
// pops end up in vectors instead of acting on a shell.
class BasePage : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    // The test classes are registered under their platform parents. None of them has a factory,
    // since the tests build the objects themselves.
    sys::ClassRegistry::shared().add("TestBasePage", nullptr, "QZRUIBaseViewController");
    sys::ClassRegistry::shared().add("TestBackView", nullptr, "UIView");
    sys::ClassRegistry::shared().add("TestBackPage", nullptr, "UIViewController");
    // The page finds "OnReturnBack" on these classes by name rather than through a C++ interface;
    // the hook turns that call into a counter.
    sys::Hooks::add<BackView>("TestBackView", "OnReturnBack", [](BackView& v) { ++v.backs; });
    sys::Hooks::add<BackPage>("TestBackPage", "OnReturnBack", [](BackPage& p) { ++p.backs; });
    // Both handlers capture this fixture, so they must not outlive it; TearDown empties the slots.
    qzrPageHub::setOnMsg([this](int64_t msg, const sys::Param& w, const sys::Param& l) {
      hub.push_back({msg, w, l});
      return true;
    });
    qzrPageHub::setIPadPopViewController([this](std::shared_ptr<ui::ViewController> target) { pops.push_back(target); });
  }
  void TearDown() override {
    // Emptied while the fixture is still alive, because the lambdas push into its members.
    qzrPageHub::setOnMsg(nullptr);
    qzrPageHub::setIPadPopViewController(nullptr);
    PageTest::TearDown();
  }
  // Asking for the view is what makes the page load it, so the base view, title view and theme are
  // in place on return. LoadLayoutView has not run by then: the log holds "theme" alone.
  static std::shared_ptr<Page> loadedPage() {
    auto page = std::make_shared<Page>();
    page->view();
    return page;
  }
  std::vector<HubCall> hub;
  std::vector<std::shared_ptr<ui::ViewController>> pops;
};

TEST_F(BasePage, LoadingBuildsTheSkeleton) {
  // The image has to be in the store before the page loads, because the background view is looked
  // up right after loading.
  gfx::ImageStore::shared().add("QZRMainPBack.png", gfx::Image::blank({320, 568}));
  auto page = loadedPage();
  auto v = page->view();
  auto base = page->qzrBaseView();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(v->subviews().front(), base) << "the base view is at the back";
  EXPECT_EQ(base->frame(), v->bounds());
  EXPECT_EQ(page->qzrBounds(), base->bounds());
  EXPECT_EQ(page->edgesForExtendedLayout(), ui::RectEdgeNone);
  auto* back = base->viewWithTagAs<ui::ImageView>(kQzrTagPageBackground);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->frame(), gfx::Rect(0, 0, 320, 568));
  auto title = page->qzrTitleView();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->superview(), base.get());
  EXPECT_EQ(title->pDelegate(), page);
  // Loading applies the theme exactly once and does not ask for a layout.
  EXPECT_EQ(page->calls, (std::vector<std::string>{"theme"}));
}

TEST_F(BasePage, PageFramesByDeviceOrientationAndBottomBar) {
  struct Case {
    const char* name;
    ui::Idiom idiom;
    ui::InterfaceOrientation orientation;
    bool hidesBottomBar;
    int32_t showKind;
    int32_t configToolBar;
    gfx::Size area;
    std::optional<gfx::Rect> frame;  // none: the view's frame is left as it was
  };
  using O = ui::InterfaceOrientation;
  // On the 320 x 568 phone the area height is 568 - 20 - 49 = 499, and the frame adds the 20 back
  // to give 519. Hiding the bar or using the pop-over kind drops the 49, giving 548 and 568. A
  // configured height of 60 replaces the 49: 568 - 20 - 60 = 488, frame 508. The tablet takes off
  // 56 instead: 768 - 20 - 56 = 692 in landscape and 1024 - 20 - 56 = 948 in portrait, where the
  // area is still computed but the frame is not touched.
  const Case cases[] = {
      {"phone", ui::Idiom::Phone, O::Portrait, false, 0, 0, {320, 499}, gfx::Rect(0, 0, 320, 519)},
      {"phone hides bar", ui::Idiom::Phone, O::Portrait, true, 0, 0, {320, 548}, gfx::Rect(0, 0, 320, 568)},
      {"phone pop-over kind", ui::Idiom::Phone, O::Portrait, false, kQzrShowKindPopover, 0, {320, 548},
       gfx::Rect(0, 0, 320, 568)},
      {"phone configured bar", ui::Idiom::Phone, O::Portrait, false, 0, 60, {320, 488}, gfx::Rect(0, 0, 320, 508)},
      {"tablet", ui::Idiom::Pad, O::LandscapeLeft, false, 0, 0, {1024, 692}, gfx::Rect(0, 0, 1024, 712)},
      {"tablet portrait", ui::Idiom::Pad, O::Portrait, false, 0, 0, {768, 948}, std::nullopt},
  };
  for (const auto& c : cases) {
    ui::Device::current().setIdiom(c.idiom);
    ui::Device::current().setOrientation(c.orientation);
    // Written for every case, zero included, because the configuration is a shared object and the
    // 60 of one case would otherwise carry over to the next.
    QZRCSystermConfig::getShareClass()->setNToolBarHeight(c.configToolBar);
    auto page = std::make_shared<Page>();
    page->setHidesBottomBarWhenPushed(c.hidesBottomBar);
    if (c.showKind) setVcShowKind(*page, c.showKind);
    // An unlikely starting frame, so that a frame left alone can be told from one that was
    // computed.
    page->setView(std::make_shared<ui::View>(gfx::Rect(1, 2, 3, 4)));
    page->LoadLayoutViewEx();
    // The area is read through free functions, not from the page, so it reflects the latest layout
    // and must be checked before the next case runs.
    EXPECT_EQ(gfx::Size(qzrPageAreaWidth(), qzrPageAreaHeight()), c.area) << c.name;
    EXPECT_EQ(page->view()->frame(), c.frame.value_or(gfx::Rect(1, 2, 3, 4))) << c.name;
  }
}

TEST_F(BasePage, RotationSizesTheViewWithTheDefaultBarHeight) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  // The platform turns the screen before the page hears of the turn: a tablet turned from one
  // landscape to the other already reads landscape. Either way the page spans the landscape
  // screen: W = 1024, H = 768 - 20 - 49.
  const ui::InterfaceOrientation screens[] = {ui::InterfaceOrientation::Portrait,
                                              ui::InterfaceOrientation::LandscapeLeft,
                                              ui::InterfaceOrientation::LandscapeRight};
  for (const auto screen : screens) {
    SCOPED_TRACE(static_cast<int>(screen));
    auto page = loadedPage();
    // Drops the "theme" entry from loading, so the list below holds only what the rotation causes.
    page->calls.clear();
    ui::Device::current().setOrientation(screen);
    page->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight, 0.3);
    // A rotation uses 49 for the bar and gives the frame the area's own height, 699. The layout
    // path gives 712 for the same landscape tablet, so the two results are not interchangeable.
    EXPECT_EQ(page->view()->frame(), gfx::Rect(0, 0, 1024, 768 - 20 - 49));
    EXPECT_EQ(gfx::Size(qzrPageAreaWidth(), qzrPageAreaHeight()), gfx::Size(1024, 699));
    EXPECT_EQ(page->calls, (std::vector<std::string>{"layout"}));
    EXPECT_EQ(page->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskLandscape);
    EXPECT_FALSE(page->shouldAutorotate());
  }
}

TEST_F(BasePage, MessageTypeFixesTheShowType) {
  struct Case {
    int32_t kind;
    std::optional<std::string> type;
    std::optional<std::string> after;
  };
  // Setting the message type fills in a show type that is unset or "0". The trade kind gets the
  // message type as text, "3801"; the current and info kinds get "-1"; the market kind stays
  // unset. A type that already says something else is kept, whether it is a number such as "12" or
  // not, such as "abc".
  const Case cases[] = {
      {kQzrShowKindTrade, "0", "3801"},          {kQzrShowKindTrade, std::nullopt, "3801"},
      {kQzrShowKindTrade, "12", "12"},           {kQzrShowKindCurrent, std::nullopt, "-1"},
      {kQzrShowKindInfo, "0", "-1"},             {kQzrShowKindMarket, std::nullopt, std::nullopt},
      {kQzrShowKindInfo, "abc", "abc"},
  };
  for (const auto& c : cases) {
    auto page = std::make_shared<Page>();
    // Kind and type go in before the message type, because setNMsgType reads them at that moment
    // to decide on the show type.
    setVcShowKind(*page, c.kind);
    if (c.type) setVcShowType(*page, *c.type);
    page->setNMsgType(3801);
    EXPECT_EQ(page->nMsgType(), 3801);
    EXPECT_EQ(getVcShowType(*page), c.after) << std::hex << c.kind << " " << c.type.value_or("unset");
  }
}

TEST_F(BasePage, ToolBarTagsRouteToThePageOrTheHub) {
  auto page = loadedPage();
  auto stock = qzrStockInfo::create();
  stock->setStockCode("600000");
  page->setPStockInfo(stock);
  // This fixture installs no tab bar, so the return is only logged.
  page->realBack = false;
  auto button = std::make_shared<ui::Button>();
  // 3599 goes to the page's own return and 3310 to its "more" handler. The other two have no page
  // handler and go to the hub as messages numbered by their tag, which is why the hub holds two
  // entries after four clicks.
  for (long tag : {3599L, 3310L, 3200L, 6801L}) {
    button->setTag(tag);
    page->OnToolbarMenuClick(button.get());
  }
  EXPECT_EQ(page->calls, (std::vector<std::string>{"theme", "back", "more"}));
  ASSERT_EQ(hub.size(), 2u);
  EXPECT_EQ(hub[0].msg, 3200);
  // A forwarded tag carries the page's current stock, so the receiver knows what the click was
  // about.
  EXPECT_EQ(hub[0].w.asObject<qzrStockInfo>(), stock);
  EXPECT_EQ(hub[0].l, sys::Param(0));
  EXPECT_EQ(hub[1].msg, 6801);

  // 6807 closes the record-detail view laid over the page, and nothing without one.
  button->setTag(6807);
  page->OnToolbarMenuClick(button.get());
  auto detail = std::make_shared<BackView>();
  detail->setTag(kQzrTagRecordDetail);
  page->qzrBaseView()->addSubview(detail);
  page->OnToolbarMenuClick(button.get());
  // Of the two 6807 clicks only the second finds a detail view, and neither adds a hub message:
  // the count stays at 2.
  EXPECT_EQ(detail->backs, 1);
  EXPECT_EQ(hub.size(), 2u);

  // A grid cell's number takes the same road to the hub as an unhandled tool-bar tag.
  page->qzrNineGridView_clickCellData(nullptr, 5808);
  EXPECT_EQ(hub.back().msg, 5808);
}

TEST_F(BasePage, MorePanelTogglesWhenTheShellProvidesIt) {
  // The panel is created by class name through the registry, so a factory has to be registered,
  // and the configuration has to list at least the entry below, before OnMore is called.
  sys::ClassRegistry::shared().add("qzrToolbarMoreView", [] { return std::make_shared<ui::View>(); }, "UIView");
  QZRCSystermConfig::getShareClass()->loadDictionary(sys::Value{{"QZRToolbarMoreDefault", {"资讯|3700"}}});
  auto page = loadedPage();
  page->OnMore();
  ui::View* panel = page->view()->viewWithTag(kQzrTagMorePanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->frame(), page->qzrBaseView()->frame());
  // The second call finds the open panel by its tag and removes it rather than adding another.
  page->OnMore();
  EXPECT_EQ(page->view()->viewWithTag(kQzrTagMorePanel), nullptr);
}

// Fixture for the return rules. The expected outcome depends on three things together: the current
// tab's stack, the shared history, and which tab is the start tab.
class BackRule : public BasePage {
protected:
  void SetUp() override {
    BasePage::SetUp();
    freshTabs();
  }
  // A home tab and a quotes tab (the start tab, current), and an empty history.
  void freshTabs() {
    // Also called between the cases of one test. The history is static, so it is cleared last;
    // pages left from an earlier case would otherwise decide where the next return goes.
    tabs = installTabBar();
    home = tabs->addTab(kQzrShowKindHome, std::make_shared<Foreign>());
    quotes = tabs->addTab(kQzrShowKindMarket, std::make_shared<Foreign>());
    qzrSetStartPageType(kQzrShowKindMarket);
    qzrSetCurrentNavigationController(quotes);
    qzrUINavigationController::history().clear();
  }
  // Pushing also appends the page to the shared history, whichever tab it is pushed on. Tests that
  // need another history overwrite it afterwards.
  std::shared_ptr<Page> push(const std::shared_ptr<qzrUINavigationController>& nav) {
    auto page = loadedPage();
    nav->pushViewController(page, false);
    return page;
  }
  std::shared_ptr<qzrtest::TestTabBar> tabs;
  std::shared_ptr<qzrUINavigationController> home, quotes;
};

TEST_F(BackRule, OneHistoryEntryGoesToTheStartTabWhenTheStackEmpties) {
  struct Case {
    int pushed;  // pages above the root of the current stack
    std::size_t stackAfter;
    bool toStartTab;
  };
  // With one page pushed the stack goes from 2 to 1, only the root is left, and the start tab is
  // selected. With two pushed it goes from 3 to 2, and the page below is simply shown, although
  // the history is just as empty.
  for (const Case c : {Case{1, 1, true}, Case{2, 2, false}, Case{3, 3, false}}) {
    freshTabs();
    std::shared_ptr<Page> top;
    for (int i = 0; i < c.pushed; ++i) top = push(quotes);
    // Only the top page is in the history.
    auto& h = qzrUINavigationController::history();
    h.assign({top});
    top->OnReturnBack();
    EXPECT_EQ(quotes->viewControllers().size(), c.stackAfter) << c.pushed;
    EXPECT_TRUE(h.empty()) << c.pushed;
    // Selections are pairs whose first part is the tab's kind. The list may be empty, so that is
    // tested before back() is used.
    const bool switched = !tabs->selections.empty() && tabs->selections.back().first == kQzrShowKindMarket;
    EXPECT_EQ(switched, c.toStartTab) << c.pushed;
  }
}

TEST_F(BackRule, LastEntryWithASingleRootPageIsDroppedWithoutPopping) {
  // The page is deliberately not pushed: the stack holds the root alone, so there is nothing to
  // pop and only the history entry goes.
  auto page = loadedPage();
  qzrUINavigationController::historyAppend(page);
  page->OnReturnBack();
  EXPECT_EQ(quotes->viewControllers().size(), 1u);
  EXPECT_TRUE(qzrUINavigationController::history().empty());
  EXPECT_EQ(tabs->selections.back(), (std::pair<int32_t, int32_t>{kQzrShowKindMarket, 0}));
}

TEST_F(BackRule, NewLastEntryInAnotherTabSwitchesToIt) {
  // History is onHome, a, b. Returning from b leaves a as the last entry, in the same tab, so the
  // stack is popped and no tab is selected. Returning from a leaves onHome, which lives in the
  // other tab, so that tab is selected and becomes the current one.
  auto onHome = push(home);
  auto a = push(quotes);
  auto b = push(quotes);
  EXPECT_EQ(qzrUINavigationController::history(), (Pages{onHome, a, b}));
  b->OnReturnBack();
  EXPECT_EQ(quotes->topViewController(), a.get());
  EXPECT_TRUE(tabs->selections.empty()) << "a is in the same tab";
  a->OnReturnBack();
  EXPECT_EQ(tabs->selections.back(), (std::pair<int32_t, int32_t>{kQzrShowKindHome, 0}));
  EXPECT_EQ(qzrCurrentNavigationController(), home);
}

TEST_F(BackRule, RecordDetailAndSidePanelComeFirstOnThePhone) {
  auto a = push(quotes);
  auto detail = std::make_shared<BackView>();
  detail->setTag(kQzrTagRecordDetail);
  a->qzrBaseView()->addSubview(detail);
  auto button = std::make_shared<ui::Button>();
  button->setTag(kQzrToolbarTagBack);
  a->OnToolbarMenuClick(button.get());
  EXPECT_EQ(detail->backs, 1);
  // The stack still holds the root and the page: an open detail view uses up the return.
  EXPECT_EQ(quotes->viewControllers().size(), 2u);
  // Taken away so that the returns below can get past the detail view and reach the side pages.
  detail->removeFromSuperview();

  auto left = std::make_shared<BackPage>(), right = std::make_shared<BackPage>();
  tabs->left = left;
  tabs->right = right;
  // Three returns, yet each side page counts one, so at least one of these side values reaches
  // neither page. The stack keeps its 2 entries for all three.
  for (int side : {2, 4, 1}) {
    tabs->side = side;
    a->OnReturnBack();
  }
  EXPECT_EQ(left->backs, 1);
  EXPECT_EQ(right->backs, 1);
  EXPECT_EQ(quotes->viewControllers().size(), 2u) << "the side panel never touches the stack";
}

TEST_F(BackRule, WithoutUsableHistoryThePlainStackIsPopped) {
  auto a = push(quotes);
  auto b = push(quotes);
  bool menuShown = false;
  qzrSetMenuBarHandler([&](bool hidden, bool animated) { menuShown = !hidden && animated; });
  // The pushes filled the history; emptying it forces the fallback that works on the navigation
  // stack alone.
  qzrUINavigationController::history().clear();
  quotes->setNavigationBarHidden(true);
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  b->OnReturnBack();
  EXPECT_EQ(quotes->topViewController(), a.get());
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  // The page now on top is a base page, so the platform's navigation bar stays hidden. The next
  // return uncovers the plain root, and then both that bar and the menu bar come back.
  EXPECT_TRUE(quotes->isNavigationBarHidden());
  a->OnReturnBack();
  EXPECT_FALSE(quotes->isNavigationBarHidden()) << "the new top is not a base page";
  EXPECT_TRUE(menuShown);
  // One page left and no history: home.
  a->OnReturnBack();
  // The page was popped by the previous call and is alive only through the local pointer; the rule
  // looks at the current stack, finds the root alone and selects the home tab.
  EXPECT_EQ(tabs->selections.back(), (std::pair<int32_t, int32_t>{kQzrShowKindHome, 0}));
}

TEST_F(BackRule, TabletPopsOrClosesThePresentedPage) {
  // Set after the fixture has built its tabs, so only the return itself runs under the tablet
  // rules.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto a = push(quotes);
  a->OnReturnBack();
  EXPECT_EQ(quotes->viewControllers().size(), 1u);
  EXPECT_TRUE(pops.empty());
  // A page outside the stack but with a parent is treated as presented: closing it hands the
  // parent to the hub's tablet pop slot and leaves the stack alone.
  auto presented = loadedPage();
  auto parent = std::make_shared<Foreign>();
  presented->setPParentVC(parent);
  presented->OnReturnBack();
  EXPECT_EQ(pops, (Pages{parent}));
}

TEST_F(BasePage, AppearanceTakesTheTabsPageIDAsShowKind) {
  auto root = std::make_shared<Foreign>();
  auto nav = qzrUINavigationController::create(root);
  nav->setNPageID(kQzrShowKindTrade);
  auto page = loadedPage();
  nav->pushViewController(page, false);
  page->viewDidAppear(false);
  EXPECT_EQ(getVcShowKind(*page), kQzrShowKindTrade);
  // Without a navigation controller there is no page ID to take over, so the kind falls back to
  // home.
  auto alone = loadedPage();
  alone->viewDidAppear(false);
  EXPECT_EQ(getVcShowKind(*alone), kQzrShowKindHome);
}

TEST_F(BasePage, ThemeChangeReloadsColoursAndLayout) {
  auto page = loadedPage();
  // Loading logged a "theme" of its own, which would hide whether the notification caused one.
  page->calls.clear();
  qzrSetSkinIndex(1);
  sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
  // Colours come before layout, and each runs once for one notification.
  EXPECT_EQ(page->calls, (std::vector<std::string>{"theme", "layout"}));
  EXPECT_EQ(page->qzrBaseView()->backgroundColor(), gfx::Color::rgb255(249, 249, 249));
}

TEST_F(BasePage, PopoversOnlyOnTheTablet) {
  auto window = makeKeyWindow();
  auto page = loadedPage();
  window->addSubview(page->view());
  auto content = std::make_shared<Foreign>();
  page->PopViewControllerWithoutArrow(content, gfx::Rect(100, 100, 400, 300));
  EXPECT_EQ(page->PopViewController(), nullptr) << "refused on the phone and dropped";
  // The content is marked as a pop-over before the device check, so the mark stays even though
  // nothing was opened.
  EXPECT_EQ(getVcShowKind(*content), kQzrShowKindPopover);

  ui::Device::current().setIdiom(ui::Idiom::Pad);
  // A new window and page are made after the switch to the tablet, so that their sizes come from
  // the tablet's screen.
  auto padWindow = makeKeyWindow();
  auto padPage = loadedPage();
  padWindow->addSubview(padPage->view());
  padPage->PopViewController(content, gfx::Rect(100, 100, 400, 300));
  ASSERT_NE(padPage->PopViewController(), nullptr);
  EXPECT_TRUE(padPage->PopViewController()->isPopoverVisible());
  // The content size is taken from the size of the rectangle passed in, 400 x 300; its origin
  // plays no part here.
  EXPECT_EQ(padPage->PopViewController()->popoverContentSize(), gfx::Size(400, 300));
  padPage->PopViewControllerDismiss();
  EXPECT_EQ(padPage->PopViewController(), nullptr);
}

TEST_F(BasePage, PhoneCallSheetDialsTheChosenNumber) {
  auto opener = std::make_shared<ui::RecordingURLOpener>();
  ui::Application::shared().setURLOpener(opener);
  // The sheet needs a key window to be shown in, though the test never uses the window directly.
  makeKeyWindow();
  auto page = loadedPage();
  page->OnShowPhoneList(std::string("95555 8"));
  auto sheet = ui::Alerts::topSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), "拨打电话");
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "95555 8");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  ASSERT_TRUE(ui::Alerts::pressButton(0));
  // The number is escaped for the URL: the space in "95555 8" becomes %20, while the button keeps
  // the readable form.
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"tel:95555%208"}));
}

TEST_F(BasePage, MessageBoxFormsFillInTheDefaults) {
  auto window = makeKeyWindow();
  auto page = loadedPage();
  page->setTitle("委托");
  auto listener = std::make_shared<QZRUIMessageBoxDelegate>();
  auto box = page->showMessageBox("确认撤单?", 3, 7, listener, std::string(), std::nullopt, std::string());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->tag(), 7);
  EXPECT_EQ(box->m_nsContent(), "确认撤单?");
  EXPECT_EQ(box->m_nsOK(), "确定");
  EXPECT_EQ(box->m_nsCancel(), "取消");
  EXPECT_EQ(box->m_pDelegate(), listener);
  // setTitle stores the text in the page's own field, so the box does not pick up 委托 and shows its
  // default title.
  EXPECT_EQ(box->m_nsTitle(), QZRUIMessageBox::kDefaultTitle) << "the page's platform title stays empty";
  EXPECT_EQ(QZRUIMessageBox::openBoxCount(), 1);

  // The short form leaves out the listener, and the box then has none rather than falling back to
  // the page.
  auto plain = page->showMessageBox("已提交", 1, 0);
  EXPECT_EQ(plain->m_pDelegate(), nullptr);
  auto titled = page->showMessageBox("内容", 3, 2, listener, std::string("提示"), std::string("是"), std::string("否"));
  EXPECT_EQ(titled->m_nsTitle(), "提示");
  EXPECT_EQ(titled->m_nsOK(), "是");
  EXPECT_EQ(titled->m_nsCancel(), "否");
}

TEST_F(BasePage, SettersTheHubCallsByNameReachThePage) {
  auto page = loadedPage();
  // The kind must be set before the message type arrives, since it decides that the show type
  // becomes "3801".
  setVcShowKind(*page, kQzrShowKindTrade);
  auto stock = qzrStockInfo::create();
  auto parent = std::make_shared<Foreign>();
  // Calls go by selector name with its trailing colon, so renaming a setter compiles without
  // complaint and fails only here.
  sys::perform(*page, "setNMsgType:", {sys::Param(3801)});
  sys::perform(*page, "setTitle:", {sys::Param("买入")});
  sys::perform(*page, "setPStockInfo:", {sys::Param(stock)});
  sys::perform(*page, "setPParentVC:", {sys::Param(std::static_pointer_cast<sys::Object>(parent))});
  EXPECT_EQ(page->nMsgType(), 3801);
  EXPECT_EQ(getVcShowType(*page), "3801");
  EXPECT_EQ(page->nsTitle(), "买入");
  EXPECT_EQ(page->pStockInfo(), stock);
  EXPECT_EQ(page->pParentVC(), parent);
}

TEST_F(BasePage, HubPopoversOfABasePageAreThePagesOwn) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto window = makeKeyWindow();
  auto page = loadedPage();
  window->addSubview(page->view());
  auto content = std::make_shared<Foreign>();
  // For a base page the hub opens the popover through the page itself, so the page's getter and
  // the hub's query see the same popover, and dismissing it through the hub clears the page's own
  // reference.
  qzrmsg::popoverWithoutArrow(*page, content, gfx::Rect(512, 384, 500, 500));
  ASSERT_NE(page->PopViewController(), nullptr);
  EXPECT_EQ(qzrmsg::openPopoverContent(*page), content);
  EXPECT_EQ(getVcShowKind(*content), kQzrShowKindPopover);
  qzrmsg::popoverDismiss(*page);
  EXPECT_EQ(page->PopViewController(), nullptr);
}

TEST_F(BasePage, TitleBarTakesTypeTitleAndTheTopSixtyFourPoints) {
  auto page = loadedPage();
  page->onSetQzrTitleView(std::string("行情"), 257);
  auto title = page->qzrTitleView();
  EXPECT_EQ(title->nType(), 257);
  EXPECT_EQ(title->nsTitle(), "行情");
  EXPECT_EQ(title->frame(), gfx::Rect(0, 0, 320, 64));
  page->onSetQzrTitleView(std::nullopt, 8465);
  // Type and title are handled separately: the type changes to 8465 while the missing title leaves
  // the old text standing.
  EXPECT_EQ(title->nsTitle(), "行情") << "no title keeps the previous one";
  EXPECT_EQ(title->nType(), 8465);

  page->setTitle("资讯");
  // The platform's title is left blank on purpose of the override: the text lives in nsTitle and
  // is passed on to the title view.
  EXPECT_EQ(page->ui::ViewController::title(), "");
  EXPECT_EQ(page->nsTitle(), "资讯");
  EXPECT_EQ(title->nsTitle(), "资讯");
}

// A tablet's bar shows a centred title only with its centre field; the ordinary page types
// get it there, so a page's title shows on both devices. Other types stay as asked.
TEST_F(BasePage, OrdinaryTitleTypesShowTheTitleOnATablet) {
  struct Case {
    bool pad;
    int32_t type, shown;
    bool title;
  } cases[] = {{false, 257, 257, true},  {false, 1, 1, true},     {true, 257, 257 | 0x1000, true},
               {true, 1, 4097, true},     {true, 4096, 4096, true}, {true, 8465, 8465, true},
               {true, 256, 256, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.pad ? "tablet " : "phone ") << c.type);
    ui::Device::current().setIdiom(c.pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    auto page = loadedPage();
    page->onSetQzrTitleView(std::string("基金转换"), c.type);
    auto bar = page->qzrTitleView();
    ASSERT_TRUE(bar);
    // On the tablet 257 becomes 257 + 4096 = 4353 and 1 becomes 4097; 4096, 8465 and 256 come back
    // unchanged, and of these only 256 shows no title.
    EXPECT_EQ(bar->nType(), c.shown);
    ui::Label* label = bar->titlelabel();
    EXPECT_EQ(label && !label->isHidden() && label->text() == "基金转换", c.title || !c.pad);
  }
  ui::Device::current().setIdiom(ui::Idiom::Phone);
}

// The hub's slots hold what a test filled them with (its fixture, its locals); the shared
// reset between tests empties them, so a later test's pages reach the real hub, never a
// handler whose objects are gone.
TEST(PageHubSlots, TheSharedResetEmptiesThem) {
  auto owner = std::make_shared<int>(0);
  qzrPageHub::setOnMsg([owner](int64_t, const sys::Param&, const sys::Param&) { return true; });
  qzrPageHub::setIPadPopViewController([owner](std::shared_ptr<ui::ViewController>) {});
  // The local pointer plus one copy held by each stored lambda makes 3. Falling back to 1 proves
  // that both slots let go of what they captured.
  EXPECT_EQ(owner.use_count(), 3);
  sys::SharedReset::resetAll();
  EXPECT_EQ(owner.use_count(), 1);
}

TEST_F(BackRule, TitleBarCloseButtonClosesThePopoverOrPopsThePage) {
  // Installed at start; title-bar tests may have replaced it since.
  qzrSetTitleBarCloseAction(&QZRUIBaseViewController::closeTopPageFromTitleBar);
  auto a = push(quotes);
  auto b = push(quotes);
  b->qzrTitleView()->setBHasCloseBtn(true);
  b->onSetQzrTitleView(std::string("详情"), 257);
  // The cast also checks the kind of view: a null result means that no view, or one that is not a
  // button, carries this tag.
  auto* close = dynamic_cast<ui::Button*>(b->qzrTitleView()->viewWithTag(4376));
  ASSERT_NE(close, nullptr);
  close->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // No popover is open, so the close action pops the top page and uncovers the one below.
  EXPECT_EQ(quotes->topViewController(), a.get());
}

TEST_F(BasePage, ToolBarTextsTakeTheirSlotsAndSendTheirTags) {
  QZRCSystermConfig::getShareClass();
  auto page = loadedPage();
  page->CreateToolBar();
  std::vector<long> tapped;
  auto target = std::make_shared<int>(0);
  auto action = [&](ui::Control& sender) { tapped.push_back(sender.tag()); };
  qzrUIBarButtonItem::GetToolBarItemByArray({"修改|6801", "", "返回|3599"}, target, action, page->toolBar().get());
  std::vector<long> tags;
  // The cast skips bar items that are not tagged buttons, so only real entries are compared.
  for (auto& item : page->toolBar()->items()) {
    if (auto* button = dynamic_cast<qzrUIBarButtonItem*>(item.get())) tags.push_back(button->nqzrTag());
  }
  EXPECT_EQ(tags, (std::vector<long>{6801, 3599})) << "the empty text makes no item";
  // Frames are read only after the bar's own layout has run, because that pass is what could move
  // the buttons.
  page->toolBar()->layoutIfNeeded();
  auto* back = page->toolBar()->viewWithTag(3599);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->frame(), gfx::Rect(220, 0, 80, 44)) << "the third of three slots, kept by the tool bar's layout";
  static_cast<ui::Control*>(back)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(tapped, (std::vector<long>{3599}));

  // The trade bottom row leaves out the home button and splits the width.
  auto base = page->qzrBaseView();
  qzrUIBarButtonItem::getTradeBottomItemByArray({"首页|3200", "买入|3801", "卖出|3802", "撤单|3803", "查询|3804"},
                                                target, action, *base);
  ASSERT_EQ(base->GetAyToolBar().size(), 4u);
  // Four buttons share 320 points with gaps of 6: (320 - 5 x 6) / 4 = 72.5, cut to 72. Each is 38
  // high and starts 3 points into the 44-point strip, and the fourth sits at 6 + 3 x 78 = 240.
  EXPECT_EQ(base->GetAyToolBar()[0]->frame(), gfx::Rect(6, base->bounds().size.height - 44 + 3, 72, 38));
  EXPECT_EQ(base->GetAyToolBar()[3]->frame().origin.x, 240);
  EXPECT_EQ(base->GetAyToolBar()[1]->tag(), 3802);
}

// Button frames after the tool bar's own layout, for lists of texts on bars of some widths.
TEST_F(BasePage, ToolBarButtonsSitAtTheirSlotPositions) {
  QZRCSystermConfig::getShareClass();
  struct Case {
    const char* name;
    double barWidth;
    std::vector<std::string> texts;
    std::vector<std::pair<long, double>> tagAndX;  // every button made, in order
    double width;
  };
  // One to three texts use three slots of 80: the gap is (320 - 240) / 4 = 20, so slots start at
  // 20, 120 and 220. Five texts use slots of 45: (320 - 225) / 6 is cut to 15, which makes a step
  // of 60. On the 100-point bar the gap is (100 - 240) / 4 = -35 and the step 45; the third button
  // would start at 55 but is held at 100 + 20 - 80 = 40.
  const Case cases[] = {
      {"five texts", 320, {"a|1", "b|2", "c|3", "d|4", "e|5"}, {{1, 15}, {2, 75}, {3, 135}, {4, 195}, {5, 255}}, 45},
      {"two texts take slots 1 and 3", 320, {"修改|6801", "返回|3599"}, {{6801, 20}, {3599, 220}}, 80},
      {"one text takes slot 3", 320, {"返回|3599"}, {{3599, 220}}, 80},
      {"width 0 uses the screen's", 0, {"修改|6801", "返回|3599"}, {{6801, 20}, {3599, 220}}, 80},
      {"malformed and empty texts are skipped", 320, {"a|1", "nobar", "", "d|4", "e|5"}, {{1, 15}, {4, 195}, {5, 255}}, 45},
      {"the last slot ends at T + 20 at most", 100, {"a|1", "b|2", "c|3"}, {{1, -35}, {2, 10}, {3, 40}}, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = std::make_shared<ui::Toolbar>(gfx::Rect(0, 0, c.barWidth, 44));
    auto target = std::make_shared<int>(0);
    qzrUIBarButtonItem::GetToolBarItemByArray(c.texts, target, [](ui::Control&) {}, bar.get());
    // The slots were already worked out from the screen's 320 points; the bar gets its real width
    // only now, and the layout must keep those positions.
    if (c.barWidth == 0) bar->setFrame(gfx::Rect(0, 0, 320, 44));
    bar->layoutIfNeeded();
    std::vector<std::pair<long, double>> got;
    for (auto& item : bar->items()) {
      auto* view = bar->viewForItem(item.get());
      ASSERT_NE(view, nullptr);
      got.emplace_back(view->tag(), view->frame().origin.x);
      EXPECT_EQ(view->frame().size.width, c.width);
      EXPECT_EQ(view->frame().origin.y, 0);
      EXPECT_EQ(view->frame().size.height, 44);
    }
    // Skipped texts still use up their slot: with "nobar" and the empty text dropped, "d|4" stays
    // in the fourth slot at 15 + 3 x 60 = 195.
    EXPECT_EQ(got, c.tagAndX);
  }
}

TEST_F(BasePage, ToolBarKeepsTheFirstFifteenTextsAndLogsTheCut) {
  QZRCSystermConfig::getShareClass();
  std::vector<std::string> texts;
  // Tags run from 101 to 116, one text more than the bar takes, so 115 is the last tag that may
  // appear.
  for (int i = 1; i <= 16; ++i) texts.push_back("t" + std::to_string(i) + "|" + std::to_string(100 + i));
  auto bar = std::make_shared<ui::Toolbar>(gfx::Rect(0, 0, 1024, 44));
  auto target = std::make_shared<int>(0);
  // Capturing starts just before the call, so the log holds only its output: a single line that
  // names the 16 texts asked for.
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  qzrUIBarButtonItem::GetToolBarItemByArray(texts, target, [](ui::Control&) {}, bar.get());
  const std::string log = captured.take();
  ASSERT_EQ(bar->items().size(), 15u);
  EXPECT_EQ(bar->items().back()->tag(), 115);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("16"), std::string::npos) << log;
  // Slot count 15 and position 15 both fit their four bits: the last button sits in the
  // last of fifteen slots (gap (1024 - 675) / 16 = 21, x = 66 x 14 + 21).
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->viewWithTag(115)->frame().origin.x, 945);
}

TEST_F(BasePage, TradeBottomBarIsRebuiltInsideItsStripOnPhoneAndTablet) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    SCOPED_TRACE(idiom == ui::Idiom::Pad ? "tablet" : "phone");
    ui::Device::current().setIdiom(idiom);
    auto page = loadedPage();
    auto base = page->qzrBaseView();
    // A fixed size makes the numbers equal on both devices: the strip starts at 400 - 44 = 356.
    base->setFrame(gfx::Rect(0, 0, 320, 400));
    auto target = std::make_shared<int>(0);
    const std::vector<std::string> texts = {"首页|3200", "买入|3801", "", "卖出|3802", "首页|3200|x", "撤单|3803",
                                            "查询|3804"};
    for (int call = 0; call < 2; ++call) {
      qzrUIBarButtonItem::getTradeBottomItemByArray(texts, target, [](ui::Control&) {}, *base);
    }
    int strips = 0;
    // Adds one for each direct child with the strip's tag, so a second strip left by the repeated
    // call would show as 2.
    for (auto& sub : base->subviews()) strips += sub->tag() == 13124;
    EXPECT_EQ(strips, 1) << "the strip is rebuilt, not added twice";
    auto* strip = base->viewWithTag(13124);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->frame(), gfx::Rect(0, 356, 320, 44));
    // Of seven texts, both home entries and the empty one are dropped, and the second call
    // replaces the four buttons instead of making eight.
    ASSERT_EQ(base->GetAyToolBar().size(), 4u);
    std::vector<double> xs;
    for (auto& button : base->GetAyToolBar()) {
      xs.push_back(button->frame().origin.x);
      EXPECT_EQ(button->frame().origin.y, 359) << "3 points below the strip's top";
      EXPECT_EQ(button->frame().size, gfx::Size(72, 38));
      EXPECT_EQ(static_cast<ui::Button*>(button.get())->backgroundImageForState(ui::ControlStateNormal), nullptr);
      EXPECT_NE(button->tag(), 3200);
    }
    // The step is the cut width plus the gap, 72 + 6 = 78, starting at 6.
    EXPECT_EQ(xs, (std::vector<double>{6, 84, 162, 240}));
  }
}

}  // namespace
