/*
 * Drives the toolkit's view controllers through a real key window and injected touches, then
 * checks what came of it: the order of appearance calls, the frames of pages and panels, and which
 * requests are refused. Pages write their calls into a string log owned by the test, and small
 * delegates count what they are asked and told. A test usually builds its controllers, hands one
 * to a window as root, lays the window out where frames or taps matter, acts, and compares the log
 * or the geometry. Tests for the tablet switch the shared device's idiom before making the window,
 * because the expected numbers assume a 1024 x 768 screen instead of 320 x 568.
 */
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/cairo_context.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class ControllerTest : public qzrtest::UiTest {};

// A page that logs its lifecycle calls as "<name>.<call>".
class Page : public ViewController {
public:
  // The log is borrowed and has to outlive the page. The tests declare the vector ahead of the
  // pages, so their own references to the pages go before it does.
  Page(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_->push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }
  unsigned supportedInterfaceOrientations() const override { return mask; }
  void didRotateFromInterfaceOrientation(InterfaceOrientation) override { log_->push_back(name_ + ".didRotate"); }
  // Public and read afresh on each query, so a test can widen it while the page is on screen. By
  // default it allows the two portrait orientations and neither landscape.
  unsigned mask = InterfaceOrientationMaskPortrait | InterfaceOrientationMaskPortraitUpsideDown;

private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST_F(ControllerTest, ViewsLoadLazilyOnce) {
  std::vector<std::string> log;
  auto p = std::make_shared<Page>("p", &log);
  EXPECT_FALSE(p->isViewLoaded());
  auto v = p->view();
  // The second request hands back the same view and must not load again, which is why the log
  // below holds a single entry.
  EXPECT_EQ(p->view(), v);
  EXPECT_EQ(log, (std::vector<std::string>{"p.load"}));
  EXPECT_EQ(v->viewController(), p.get());
}

TEST_F(ControllerTest, NavigationStackAndAppearanceCallOrder) {
  std::vector<std::string> log;
  auto a = std::make_shared<Page>("a", &log);
  auto b = std::make_shared<Page>("b", &log);
  auto c = std::make_shared<Page>("c", &log);
  auto nav = std::make_shared<NavigationController>(a);
  auto w = makeKeyWindow();
  w->setRootViewController(nav);
  // Giving the window its root runs load, willAppear and didAppear before the call returns, so the
  // log can be compared at once.
  EXPECT_EQ(log, (std::vector<std::string>{"a.load", "a.willAppear", "a.didAppear"}));
  log.clear();
  nav->pushViewController(b, true);
  // The new page loads between the old page's willDisappear and its own willAppear, since nothing
  // asked for its view earlier. Although the push is animated, both "did" calls are already logged
  // here without any waiting.
  EXPECT_EQ(log, (std::vector<std::string>{"a.willDisappear", "b.load", "b.willAppear", "a.didDisappear", "b.didAppear"}));
  EXPECT_TRUE(nav->lastTransitionAnimated());
  EXPECT_EQ(b->navigationController(), nav.get());
  nav->pushViewController(c, false);
  nav->pushViewController(c, false);  // the same page again is refused
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  log.clear();
  // Two pages leave the stack, b and c, but the expected log names just c and a: b was covered by
  // c, so it was not on screen and gets no appearance calls.
  auto popped = nav->popToRootViewControllerAnimated(false);
  EXPECT_EQ(popped.size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
  EXPECT_EQ(nav->topViewController(), a.get());
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
  // The list is the whole new stack, root first, so b ends on top and c becomes the root. Pages
  // popped earlier can be used again.
  nav->setViewControllers({c, a, b}, false);
  EXPECT_EQ(nav->topViewController(), b.get());
  EXPECT_EQ(nav->viewControllers().front(), c);
}

// A swap of the root is told after it, with the window; setting the same root again is no swap.
TEST_F(ControllerTest, ARootSwapIsToldWithTheWindow) {
  auto w = makeKeyWindow();
  std::vector<ViewController*> rootsTold;
  // The callback writes to locals captured by reference. The token is declared after them, so it
  // is destroyed first. A notification that carries another window is recorded as nullptr, which
  // would not match where a or b is expected.
  auto token = sys::NotificationCenter::shared().addObserver(
      WindowRootViewControllerDidChangeNotification, [&](const sys::Notification& n) {
        auto window = n.object.asObject<Window>();
        rootsTold.push_back(window == w ? window->rootViewController() : nullptr);
      });
  auto a = std::make_shared<ViewController>();
  auto b = std::make_shared<ViewController>();
  w->setRootViewController(a);
  w->setRootViewController(a);
  w->setRootViewController(b);
  w->setRootViewController(nullptr);
  // Four assignments give three entries: the repeated a is silent, while clearing the root to
  // nullptr counts as a swap.
  EXPECT_EQ(rootsTold, (std::vector<ViewController*>{a.get(), b.get(), nullptr}));
}

TEST_F(ControllerTest, TitleBarIsSixtyFourPointsAndPagesSitBelowIt) {
  auto page = std::make_shared<ViewController>();
  page->setTitle("行情");
  // Keeps the page from extending under the bars. Its top is then 20 points of status bar plus 44
  // of title bar, 64 in all, which leaves 504 of the 568 points.
  page->setEdgesForExtendedLayout(RectEdgeNone);
  auto nav = std::make_shared<NavigationController>(page);
  auto w = makeKeyWindow();
  w->setRootViewController(nav);
  w->layoutNow();
  EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 20, 320, 44));
  EXPECT_EQ(page->view()->frame(), Rect(0, 64, 320, 568 - 64));
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "行情");
  nav->setNavigationBarHidden(true);
  // No layout pass is requested after hiding the bar, so the page's frame must already be right
  // when the call returns. It then covers the full screen, the status bar's strip included.
  EXPECT_EQ(page->view()->frame(), Rect(0, 0, 320, 568));
}

TEST_F(ControllerTest, BackButtonPopsThePage) {
  auto a = std::make_shared<ViewController>();
  auto b = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(a);
  auto w = makeKeyWindow();
  w->setRootViewController(nav);
  nav->pushViewController(b, false);
  w->layoutNow();
  // A button with no superview could not be hit, so this is checked before the tap. The layout
  // pass above comes first for the same reason: the tap needs the button's final place.
  ASSERT_NE(nav->navigationBar()->backButton()->superview(), nullptr);
  ASSERT_TRUE(EventInjector::tapView(*nav->navigationBar()->backButton()));
  EXPECT_EQ(nav->topViewController(), a.get());
}

TEST_F(ControllerTest, ModalPresentationIsRefusedWhileOneIsPresented) {
  std::vector<std::string> log;
  auto root = std::make_shared<Page>("root", &log);
  auto w = makeKeyWindow();
  w->setRootViewController(root);
  auto sheet = std::make_shared<Page>("sheet", &log);
  auto second = std::make_shared<Page>("second", &log);
  log.clear();
  bool done = false;
  // The completion has run by the time the call returns, even for an animated presentation, as the
  // next check shows.
  ASSERT_TRUE(root->presentViewController(sheet, true, [&] { done = true; }));
  EXPECT_TRUE(done);
  EXPECT_EQ(root->presentedViewController(), sheet.get());
  EXPECT_EQ(sheet->presentingViewController(), root.get());
  // Here the covered page's didDisappear comes after the new page's didAppear. A navigation push
  // has these two the other way round, so the two sequences must not be merged into one.
  EXPECT_EQ(log, (std::vector<std::string>{"root.willDisappear", "sheet.load", "sheet.willAppear", "sheet.didAppear",
                                           "root.didDisappear"}));
  // A refused presentation must leave no trace on the second page, so its presenter is still null
  // and it can be presented later in this test.
  EXPECT_FALSE(root->presentViewController(second, false));
  EXPECT_EQ(second->presentingViewController(), nullptr);
  // Asserted, not merely expected, because calling back() on an empty list is undefined.
  ASSERT_FALSE(uiWarnings().empty());
  EXPECT_NE(uiWarnings().back().find("already presenting"), std::string::npos);
  // Dismissing from the presented page closes it; the completion runs after.
  log.clear();
  // The dismissal is asked of the sheet itself, not of the page that presented it, and still
  // clears the link on root.
  sheet->dismissViewControllerAnimated(true, [&] { log.push_back("completion"); });
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(sheet->wasDismissedAnimated());
  EXPECT_EQ(log, (std::vector<std::string>{"sheet.willDisappear", "root.willAppear", "sheet.didDisappear",
                                           "root.didAppear", "completion"}));
  // With the first sheet gone, the page that was refused above is accepted, so the refusal
  // depended on the current state and left nothing behind.
  EXPECT_TRUE(root->presentViewController(second, false));
}

TEST_F(ControllerTest, FormSheetOnTheTabletIsCentredAndLeavesThePresenterShown) {
  Device::current().setIdiom(Idiom::Pad);
  std::vector<std::string> log;
  auto root = std::make_shared<Page>("root", &log);
  auto w = makeKeyWindow();
  w->setRootViewController(root);
  auto sheet = std::make_shared<ViewController>();
  sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
  log.clear();
  ASSERT_TRUE(root->presentViewController(sheet, false));
  // The presenter stays visible around a form sheet, so it gets no disappearance calls. The sheet
  // is a plain controller and writes nothing to the log.
  EXPECT_TRUE(log.empty());
  // The sheet's bounds are converted out of its own view before comparing: the left edge is (1024
  // - 540) / 2 = 242 and the top (768 - 620) / 2 = 74.
  EXPECT_EQ(sheet->view()->convertRectTo(sheet->view()->bounds(), nullptr), Rect((1024 - 540) / 2, (768 - 620) / 2, 540, 620));
}

TEST_F(ControllerTest, PresentingFromAPageWithoutAWindowIsRefused) {
  auto lonely = std::make_shared<ViewController>();
  EXPECT_FALSE(lonely->presentViewController(std::make_shared<ViewController>(), false));
}

TEST_F(ControllerTest, PopoverIsRefusedOnThePhone) {
  auto w = makeKeyWindow();
  auto content = std::make_shared<ViewController>();
  auto pop = std::make_shared<PopoverController>(content);
  EXPECT_FALSE(pop->presentPopoverFromRect(Rect(10, 10, 20, 20), w.get(), PopoverArrowDirectionAny, true));
  EXPECT_FALSE(pop->isPopoverVisible());
  // The refusal has to come before the content's view is touched, or the page would be loaded for
  // nothing.
  EXPECT_FALSE(content->isViewLoaded());
  ASSERT_FALSE(uiWarnings().empty());
  EXPECT_NE(uiWarnings().back().find("UIUserInterfaceIdiomPad"), std::string::npos);
}

// Refuses dismissal until a test sets allow, and counts the questions and the dismissals
// separately, so a refused tap can be told from one that never reached the delegate.
class PopoverLog : public PopoverControllerDelegate {
public:
  std::optional<bool> popoverControllerShouldDismissPopover(PopoverController&) override {
    ++asked;
    return allow;
  }
  void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
  bool allow = false;
  int asked = 0;
  int dismissed = 0;
};

TEST_F(ControllerTest, PopoverOnTheTabletPointsAtTheRectAndAsksBeforeDismissing) {
  Device::current().setIdiom(Idiom::Pad);
  auto w = makeKeyWindow();
  w->setRootViewController(std::make_shared<ViewController>());
  auto content = std::make_shared<ViewController>();
  auto pop = std::make_shared<PopoverController>(content);
  pop->setPopoverContentSize({270, 250});
  auto d = std::make_shared<PopoverLog>();
  pop->setDelegate(d);
  ASSERT_TRUE(pop->presentPopoverFromRect(Rect(500, 100, 40, 30), w.get(), PopoverArrowDirectionAny, true));
  EXPECT_EQ(pop->arrowDirection(), PopoverArrowDirectionUp);
  // The arrow points up, so the panel hangs below the rectangle: its bottom is 100 + 30 = 130,
  // plus 13 points between it and the panel. Across, the rectangle's middle is 500 + 20 = 520, and
  // half of 270 is 135, so the panel starts at 385.
  EXPECT_EQ(pop->panelFrame(), Rect(520 - 135, 130 + 13, 270, 250));
  EXPECT_EQ(content->popoverController(), pop.get());
  // Nothing can be presented from inside a pop-over.
  EXPECT_FALSE(content->presentViewController(std::make_shared<ViewController>(), false));
  // The point lies left of and below the panel, which spans 385 to 655 across and 143 to 393 down.
  // The first such tap asks the delegate and is refused; the second, after allow is set, closes
  // the pop-over.
  EventInjector::tapPoint({50, 700});
  EXPECT_EQ(d->asked, 1);
  EXPECT_TRUE(pop->isPopoverVisible());
  d->allow = true;
  EventInjector::tapPoint({50, 700});
  EXPECT_FALSE(pop->isPopoverVisible());
  EXPECT_EQ(d->dismissed, 1);
}

// A pop-over whose page is the colour of the page behind it still shows where it ends: its
// edge is drawn (without it the page behind seemed to show through its lower band).
TEST_F(ControllerTest, APopoverOverAPageOfItsOwnColourShowsItsEdge) {
  Device::current().setIdiom(Idiom::Pad);
  auto w = makeKeyWindow();
  const gfx::Color dark = gfx::Color::rgb255(32, 32, 32);
  auto page = std::make_shared<ViewController>();
  w->setRootViewController(page);
  page->view()->setBackgroundColor(dark);
  auto content = std::make_shared<ViewController>();
  content->view()->setBackgroundColor(dark);
  auto pop = std::make_shared<PopoverController>(content);
  pop->setPopoverContentSize({500, 400});
  ASSERT_TRUE(pop->presentPopoverFromRect(Rect(512, 384, 0, 0), w.get(), PopoverArrowDirectionNone, false));
  w->layoutNow();
  const Rect panel = pop->panelFrame();
  // Rendered at scale 1, so a position in points can be used directly as a pixel index.
  const auto picture = Renderer::renderScreen(1)->image();
  // The mean of the three colour channels, between 0 and 1. Coordinates are cut down to whole
  // pixels, so a bottom edge at 584 less half a point is 583.5 and reads row 583, the last one
  // inside the panel.
  auto lightness = [&](double x, double y) {
    const gfx::Color c = picture->pixel(static_cast<int>(x), static_cast<int>(y));
    return (c.r + c.g + c.b) / 3;
  };
  const double inside = lightness(panel.midX(), panel.midY());
  // Makes sure the middle of the panel really has the page's colour, about 0.125, before the edges
  // are measured against it. Each edge must then be lighter than about 0.325.
  EXPECT_NEAR(inside, 32.0 / 255, 0.01);
  for (const auto& [x, y] : {std::pair{panel.midX(), panel.maxY() - 0.5}, std::pair{panel.minX() + 0.5, panel.midY()},
                            std::pair{panel.maxX() - 0.5, panel.midY()}, std::pair{panel.midX(), panel.minY() + 0.5}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_GT(lightness(x, y) - inside, 0.2) << "the edge stands out from both sides";
  }
  pop->dismissPopoverAnimated(false);
}

TEST_F(ControllerTest, APopoverLeavesTheStatusBarAndTheTabBarInSight) {
  Device::current().setIdiom(Idiom::Pad);
  auto w = makeKeyWindow();
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({std::make_shared<ViewController>(), std::make_shared<ViewController>()});
  w->setRootViewController(tabs);
  w->layoutNow();
  const Rect bar = tabs->tabBar()->convertRectTo(tabs->tabBar()->bounds(), w.get());
  // Confirms the bar sits low on the screen, so the kept area below is a real band between the
  // status bar and the tab bar.
  ASSERT_GT(bar.minY(), 600);
  const Rect kept = PopoverController::keptArea(*w);
  EXPECT_EQ(kept, Rect(0, 20, w->bounds().width(), bar.minY() - 20));

  struct Case {
    const char* what;
    Rect from;
    unsigned arrows;
    gfx::Size size;
  };
  // The first panel asks for 760 points, more than a 768-point screen has left after the 20 at the
  // top and the bar. The second has no room above its rectangle. The third may only point down, so
  // it has to lie above its rectangle.
  const Case cases[] = {
      {"centred on the screen, taller than the room", Rect(512, 384, 0, 0), PopoverArrowDirectionNone, {600, 760}},
      {"pointing down from near the top", Rect(900, 0, 40, 10), PopoverArrowDirectionAny, {300, 400}},
      {"pointing up from above the tab bar", Rect(100, bar.minY() - 30, 40, 20), PopoverArrowDirectionDown, {320, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto content = std::make_shared<ViewController>();
    auto pop = std::make_shared<PopoverController>(content);
    pop->setPopoverContentSize(c.size);
    ASSERT_TRUE(pop->presentPopoverFromRect(c.from, w.get(), c.arrows, false));
    const Rect panel = pop->panelFrame();
    EXPECT_GE(panel.minY(), kept.minY());
    EXPECT_LE(panel.maxY(), kept.maxY());
    // The content is compared with the panel as shown, not with the size asked for, because the
    // panel may have been cut to fit.
    EXPECT_EQ(content->view()->frame().size, panel.size) << "the page fills what is shown of the panel";
    // Grown while shown, it stays clear of them as well.
    pop->setPopoverContentSize({c.size.width, c.size.height + 300});
    // The requested heights are now 1060, 700 and 800 points, so the limits must also hold when
    // the size changes after presentation.
    EXPECT_GE(pop->panelFrame().minY(), kept.minY());
    EXPECT_LE(pop->panelFrame().maxY(), kept.maxY());
    pop->dismissPopoverAnimated(false);
  }
}

// What a window shows above its tab bar ends at the bar's top wherever the root holds the
// tab-bar controller (a side-panel container holds the phone's); a hidden bar, or none, leaves
// the whole window.
TEST_F(ControllerTest, TheTabBarTopIsFoundThroughContainersAndOnlyWhileTheBarShows) {
  struct Case {
    const char* what;
    bool contained, hidden, bar;
  };
  const Case cases[] = {
      {"the root is the tab-bar controller", false, false, true},
      {"a side-panel container holds it", true, false, true},
      {"its bar is hidden", true, true, true},
      {"no tab bar", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = makeKeyWindow();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({std::make_shared<ViewController>()});
    std::shared_ptr<ViewController> root = tabs;
    if (c.contained) root = SidePanelController::create(tabs);
    // Replaces the root chosen above. In that case tabs never enters the window, and the value
    // computed for top further down is left unused.
    if (!c.bar) root = std::make_shared<ViewController>();
    w->setRootViewController(root);
    w->layoutNow();
    // Hidden after the layout pass, so the bar keeps its frame and the answer has to follow the
    // hidden flag, not the geometry.
    tabs->tabBar()->setHidden(c.hidden);
    const double top = tabs->tabBar()->convertRectTo(tabs->tabBar()->bounds(), w.get()).minY();
    EXPECT_EQ(TabBarController::tabBarTopIn(*w), c.bar && !c.hidden ? top : w->bounds().maxY());
    if (c.bar && !c.hidden) EXPECT_EQ(top, w->bounds().maxY() - TabBar::kHeight);
  }
}

// Vetoes the third tab and allows the others, comparing controllers by identity. It indexes the
// list directly, so the tab-bar controller must hold at least three.
class TabVeto : public TabBarControllerDelegate {
public:
  std::optional<bool> shouldSelectViewController(TabBarController& t, ViewController& c) override {
    return &c != t.viewControllers()[2].get();
  }
  void didSelectViewController(TabBarController&, ViewController&) override { ++selections; }
  int selections = 0;
};

TEST_F(ControllerTest, TabBarSelectionAsksTheDelegateAndBottomBarHides) {
  std::vector<std::string> log;
  auto tabs = std::make_shared<TabBarController>();
  auto first = std::make_shared<NavigationController>(std::make_shared<Page>("a", &log));
  auto second = std::make_shared<Page>("b", &log);
  auto third = std::make_shared<Page>("c", &log);
  tabs->setViewControllers({first, second, third});
  auto d = std::make_shared<TabVeto>();
  tabs->setDelegate(d);
  auto w = makeKeyWindow();
  w->setRootViewController(tabs);
  w->layoutNow();
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EventInjector::tapView(*tabs->tabBar()->viewForItem(2));
  EXPECT_EQ(tabs->selectedIndex(), 0) << "vetoed";
  EventInjector::tapView(*tabs->tabBar()->viewForItem(1));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  // One count for the accepted tap: neither the vetoed tap nor the initial selection is told to
  // the delegate.
  EXPECT_EQ(d->selections, 1);
  EXPECT_EQ(second->view()->frame(), Rect(0, 0, 320, 568 - 49));
  // Brings the first tab back to the front, so that the push below happens in the navigation
  // controller on screen.
  tabs->setSelectedIndex(0);
  auto pushed = std::make_shared<ViewController>();
  // Set before the push, because pushing is what hides the bar. Popping the page brings the bar
  // back.
  pushed->setHidesBottomBarWhenPushed(true);
  first->pushViewController(pushed, false);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  first->popViewControllerAnimated(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ControllerTest, RotationFollowsTheTopPagesMask) {
  std::vector<std::string> log;
  auto page = std::make_shared<Page>("p", &log);
  auto nav = std::make_shared<NavigationController>(page);
  auto w = makeKeyWindow();
  w->setRootViewController(nav);
  // The navigation controller answers with its top page's mask, which still allows portrait alone,
  // so the rotation fails and the device's orientation is unchanged.
  EXPECT_FALSE(EventInjector::rotate(InterfaceOrientation::LandscapeLeft));
  EXPECT_EQ(Device::current().orientation(), InterfaceOrientation::Portrait);
  page->mask = InterfaceOrientationMaskAll;
  log.clear();
  EXPECT_TRUE(EventInjector::rotate(InterfaceOrientation::LandscapeLeft));
  EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(w->bounds().size, (gfx::Size{568, 320}));
  // A rotation is not a change of page: the log was cleared just before, and no appearance calls
  // may show up beside didRotate.
  EXPECT_EQ(log, (std::vector<std::string>{"p.didRotate"}));
  EXPECT_DOUBLE_EQ(angleOf(InterfaceOrientation::LandscapeLeft), -M_PI / 2);
}

TEST_F(ControllerTest, IdiomSwitchChangesTheScreen) {
  EXPECT_EQ(Device::current().screenBounds(), Rect(0, 0, 320, 568));
  Device::current().setIdiom(Idiom::Pad);
  EXPECT_EQ(Device::current().screenBounds(), Rect(0, 0, 1024, 768));
  EXPECT_EQ(Device::current().scale(), 2);
  EXPECT_EQ(Device::current().statusBarHeight(), 20);
  Device::current().setIdiom(Idiom::Phone);
  // The mode size is in pixels: 320 x 568 points at 2 pixels a point. It also shows that the
  // switch back to the phone took effect.
  EXPECT_EQ(Device::current().screenModeSize(), (gfx::Size{640, 1136}));
}

}  // namespace
