// The hub's ways of showing and closing pages, called directly on phone and tablet: the
// full-screen push, the modal form sheet, closing presented pages (from the navigation
// controller, the presenter page or the presented page), and the three stack lookups.
#include <gtest/gtest.h>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/popover_controller.h"

using namespace hubtest;

namespace {

using PagePtr = std::shared_ptr<ui::ViewController>;

// A real base page under a name of its own (a subclass, as every page of the application).
class DerivedBasePage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "pptestDerivedBasePage"; }
};

// Fixture whose two recorders, menuBar and sidePops, are filled by callbacks that capture the
// fixture itself. The callbacks go in during SetUp, and onEachDevice empties the lists before each
// pass so a test sees only its own calls.
class PagePresentationTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // The hub's own closing, not a watcher another test left in the page slot.
    qzrPageHub::setIPadPopViewController(nullptr);
    qzrSetMenuBarHandler([this](bool hidden, bool animated) { menuBar.push_back({hidden, animated}); });
    qzrmsg::setSidePanelPop([this](bool animated) { sidePops.push_back(animated); });
    registerPages({"pptestPage", "pptestOther", "qzrWebViewController"});
    sys::ClassRegistry::shared().add(
        "pptestDerivedBasePage",
        [] { return std::static_pointer_cast<sys::Object>(std::make_shared<DerivedBasePage>()); },
        "QZRUIBaseViewController");
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed; a later call would otherwise write into a dead menuBar.
    qzrSetMenuBarHandler(nullptr);
    HubTest::TearDown();
  }

  // Runs the body once on the phone and once on the tablet, each on fresh tab stacks.
  template <class Body>
  void onEachDevice(Body body) {
    // A failed ASSERT inside the body leaves only that lambda, so the tablet pass still runs after
    // a fatal failure on the phone.
    for (bool pad : {false, true}) {
      SCOPED_TRACE(pad ? "tablet" : "phone");
      useDevice(pad);
      qzrmsg::setSidePanelPop([this](bool animated) { sidePops.push_back(animated); });
      menuBar.clear();
      sidePops.clear();
      body(pad);
    }
  }

  std::shared_ptr<RecordingPage> pushPage(const std::string& cls, qzrmsg::NavPtr nav = nullptr) {
    auto page = std::make_shared<RecordingPage>(cls);
    qzrmsg::pushPage(nav ? nav : current(), page, false);
    return page;
  }

  // The stack yields a raw pointer, so shared_from_this recovers the owning one and the cast
  // brings it back to a page. A null controller or an empty stack gives null.
  PagePtr topOf(const qzrmsg::NavPtr& nav) const {
    auto* top = nav ? nav->topViewController() : nullptr;
    return top ? std::dynamic_pointer_cast<ui::ViewController>(top->shared_from_this()) : nullptr;
  }

  // Presents a page from a presenter directly, as a form sheet would be.
  static void present(ui::ViewController& presenter, const PagePtr& page) {
    // ASSERT returns only from this helper, so a refused presentation is reported but the calling
    // test goes on.
    ASSERT_TRUE(presenter.presentViewController(page, false));
  }

  static bool isPresented(const ui::ViewController& page) { return page.presentingViewController() != nullptr; }

  // Pages from the root up to the top as raw pointers, which serve only for comparing identity and
  // keep no page alive.
  std::vector<ui::ViewController*> stackOf(const qzrmsg::NavPtr& nav) const {
    std::vector<ui::ViewController*> out;
    for (auto& p : nav->viewControllers()) out.push_back(p.get());
    return out;
  }

  std::vector<ui::ViewController*> history() const {
    std::vector<ui::ViewController*> out;
    for (auto& p : qzrUINavigationController::history()) out.push_back(p.get());
    return out;
  }

  struct MenuBarCall {
    bool hidden, animated;
    bool operator==(const MenuBarCall&) const = default;
  };
  std::vector<MenuBarCall> menuBar;
  std::vector<bool> sidePops;
};

// ---- closing presented pages ------------------------------------------------------------------

TEST_F(PagePresentationTest, ClosingFromThePresenterPageDismissesThePageItPresents) {
  onEachDevice([&](bool) {
    PagePtr root = topOf(current());
    auto sheet = std::make_shared<QZRUIBaseViewController>();
    QZRUIBaseVCMsg::IPadPushViewController(current(), sheet);
    ASSERT_TRUE(isPresented(*sheet));
    ASSERT_EQ(sheet->pParentVC(), root) << "the sheet knows the page it was shown over";

    bool completed = false;
    // The page given is the presenter, not the sheet, so the call must follow what that page
    // presents. The completion has run by the time the call returns, which the check on completed
    // relies on.
    QZRUIBaseVCMsg::IPadPopViewController(sheet->pParentVC(), [&] { completed = true; });
    EXPECT_FALSE(isPresented(*sheet));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(sheet->wasDismissedAnimated());
  });
}

// The back button must end the presentation, not pop the tab: the sheet was never on the tab's
// stack, so that still holds its one root page.
TEST_F(PagePresentationTest, BackButtonOfABasePageShownAsAFormSheetClosesItOnTheTablet) {
  useDevice(true);
  auto sheet = std::make_shared<DerivedBasePage>();
  QZRUIBaseVCMsg::IPadPushViewController(current(), sheet);
  ASSERT_TRUE(isPresented(*sheet));
  sheet->OnReturnBack();
  EXPECT_FALSE(isPresented(*sheet));
  EXPECT_EQ(current()->viewControllers().size(), 1u) << "the tab's stack is left alone";
}

// A given page that presents something loses what it presents; one that presents nothing is closed
// itself. Null and a navigation controller go to the end of the chain instead, so with T
// presenting A and A presenting B they remove B alone, while giving T removes A and B with it.
TEST_F(PagePresentationTest, TheTargetFollowsThePresentedChainOrIsTheGivenObject) {
  // What each closing call takes away, from the current stack's top page T presenting A,
  // which presents B.
  enum class Given { Nothing, CurrentNav, TopPage, FirstPresented, LastPresented };
  struct Case {
    const char* name;
    Given given;
    bool aStays, bStays;
  } cases[] = {
      {"nil: the current navigation controller's chain end", Given::Nothing, true, false},
      {"the navigation controller: its chain end", Given::CurrentNav, true, false},
      {"the presenter page: all it presents", Given::TopPage, false, false},
      {"a presented page that presents: what it presents", Given::FirstPresented, true, false},
      {"the chain end itself", Given::LastPresented, true, false},
  };
  onEachDevice([&](bool) {
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      PagePtr top = topOf(current());
      auto a = std::make_shared<RecordingPage>("pptestPage");
      auto b = std::make_shared<RecordingPage>("pptestOther");
      // Presented through the navigation controller, yet recorded on its top page, as the
      // assertion below confirms; the TopPage case depends on that.
      present(*current(), a);
      present(*a, b);
      ASSERT_EQ(top->presentedViewController(), a.get());

      PagePtr given;
      switch (c.given) {
        case Given::Nothing: break;
        case Given::CurrentNav: given = current(); break;
        case Given::TopPage: given = top; break;
        case Given::FirstPresented: given = a; break;
        case Given::LastPresented: given = b; break;
      }
      QZRUIBaseVCMsg::IPadPopViewController(given);
      EXPECT_EQ(isPresented(*a), c.aStays);
      EXPECT_EQ(isPresented(*b), c.bStays);
      // Leave nothing presented for the next case.
      if (top->presentedViewController()) top->dismissViewControllerAnimated(false);
    }
  });
}

TEST_F(PagePresentationTest, APresentedNavigationControllerWithNothingAboveClosesItself) {
  onEachDevice([&](bool) {
    // With nothing presented above it, the sheet's controller is the end of its own chain, so the
    // call closes the controller it was given.
    auto sheetNav = qzrUINavigationController::create(std::make_shared<RecordingPage>("pptestPage"));
    QZRUIBaseVCMsg::IPadPushViewController(current(), sheetNav);
    ASSERT_TRUE(isPresented(*sheetNav));
    QZRUIBaseVCMsg::IPadPopViewController(sheetNav, true);
    EXPECT_FALSE(isPresented(*sheetNav));
    EXPECT_TRUE(sheetNav->wasDismissedAnimated()) << "the animated form passes its flag on";

    // A navigation controller that is not presented and presents nothing: nothing happens.
    pushPage("pptestPage");
    QZRUIBaseVCMsg::IPadPopViewControllerEx(current(), false, {});
    EXPECT_EQ(current()->viewControllers().size(), 2u);
  });
}

TEST_F(PagePresentationTest, ClosingShowsTheBarsAgainWhenTheTopPageIsNoBasePage) {
  onEachDevice([&](bool) {
    // The root of each tab stack is a recording page, not a base page.
    current()->setNavigationBarHidden(true);
    // Nothing is presented at this point; the call still brings back both bars, and the menu bar
    // call arrives as not hidden and animated.
    QZRUIBaseVCMsg::IPadPopViewController(nullptr);
    EXPECT_FALSE(current()->isNavigationBarHidden());
    EXPECT_EQ(menuBar, (std::vector<MenuBarCall>{{false, true}}));

    // With a base page on top the bars are left as they are.
    menuBar.clear();
    qzrmsg::pushPage(current(), std::make_shared<DerivedBasePage>(), false);
    // Hidden after the push, so that whatever the push does to the bar cannot decide the result.
    current()->setNavigationBarHidden(true);
    QZRUIBaseVCMsg::IPadPopViewController(nullptr);
    EXPECT_TRUE(current()->isNavigationBarHidden());
    EXPECT_TRUE(menuBar.empty());
  });
}

TEST_F(PagePresentationTest, ClosingWithoutAnyNavigationControllerDoesNothing) {
  onEachDevice([&](bool) {
    // With no current controller there is no stack to start from, so the call ends early: neither
    // the completion nor the menu bar handler is reached.
    qzrSetCurrentNavigationController({});
    bool completed = false;
    QZRUIBaseVCMsg::IPadPopViewController(nullptr, [&] { completed = true; });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(menuBar.empty());
  });
}

// Two routes reach a pop-over. With null, the top page is taken and even a derived base page loses
// its pop-over; with a page given, only an instance of exactly the base-page class does.
TEST_F(PagePresentationTest, ClosingClosesTheTopBasePagesPopover) {
  useDevice(true);
  auto base = std::make_shared<DerivedBasePage>();
  qzrmsg::pushPage(current(), base, false);
  base->view();
  auto shown = std::make_shared<RecordingPage>("pptestPage");
  base->PopViewControllerWithoutArrow(shown, {100, 100, 300, 200});
  ASSERT_TRUE(base->PopViewController() && base->PopViewController()->isPopoverVisible());
  QZRUIBaseVCMsg::IPadPopViewController(nullptr);
  EXPECT_FALSE(base->PopViewController());

  // A page given directly closes its pop-over only when it is exactly of the base-page class.
  base->PopViewControllerWithoutArrow(shown, {100, 100, 300, 200});
  QZRUIBaseVCMsg::IPadPopViewController(base);
  EXPECT_TRUE(base->PopViewController()) << "a page class derived from the base page keeps it";

  auto plain = std::make_shared<QZRUIBaseViewController>();
  qzrmsg::pushPage(current(), plain, false);
  plain->view();
  plain->PopViewControllerWithoutArrow(std::make_shared<RecordingPage>("pptestOther"), {100, 100, 300, 200});
  ASSERT_TRUE(plain->PopViewController());
  QZRUIBaseVCMsg::IPadPopViewController(plain);
  EXPECT_FALSE(plain->PopViewController());
}

// ---- the modal form sheet ---------------------------------------------------------------------

TEST_F(PagePresentationTest, FormSheetFromANavigationControllerGoesOverItsChainEnd) {
  onEachDevice([&](bool) {
    PagePtr top = topOf(current());
    auto first = std::make_shared<QZRUIBaseViewController>();
    QZRUIBaseVCMsg::IPadPushViewController(current(), first);
    ASSERT_TRUE(isPresented(*first));
    EXPECT_EQ(first->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(first->modalTransitionStyle(), ui::ModalTransitionStyle::CoverVertical);
    EXPECT_FALSE(first->wasPresentedAnimated());
    EXPECT_EQ(first->pParentVC(), top);

    // The top page already presents: nothing more is shown, but the base page still learns
    // the chain's last page.
    auto second = std::make_shared<DerivedBasePage>();
    // The chain now ends at first, so that is the parent second receives even though it is not
    // shown; a parent being set is therefore no proof of presentation.
    QZRUIBaseVCMsg::IPadPushViewController(current(), second);
    EXPECT_FALSE(isPresented(*second));
    EXPECT_EQ(second->pParentVC(), first);
  });
}

TEST_F(PagePresentationTest, FormSheetFromAPageOrWithoutPresenter) {
  onEachDevice([&](bool) {
    auto presenter = pushPage("pptestPage");
    auto page = std::make_shared<RecordingPage>("pptestOther");
    QZRUIBaseVCMsg::IPadPushViewController(presenter, page);
    EXPECT_EQ(presenter->presentedViewController(), page.get());
    EXPECT_FALSE(page->called("setPParentVC:")) << "only a navigation-controller presenter sets the parent";
    // The presenter is still the top page of the current stack, and the last check below expects
    // that page to present nothing, so this sheet must go first.
    page->dismissViewControllerAnimated(false);

    // No presenter: the page gets its style and nothing is shown. No page: nothing at all.
    auto alone = std::make_shared<RecordingPage>("pptestOther");
    QZRUIBaseVCMsg::IPadPushViewController(nullptr, alone);
    EXPECT_EQ(alone->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    EXPECT_FALSE(isPresented(*alone));
    QZRUIBaseVCMsg::IPadPushViewController(current(), nullptr);
    EXPECT_EQ(topOf(current())->presentedViewController(), nullptr);
  });
}

TEST_F(PagePresentationTest, FormSheetWaitsForAnOpenSidePanelUnlessItIgnoresTouches) {
  onEachDevice([&](bool) {
    // Side 2 is an open left panel. The first call leaves the page unpresented and unstyled, so
    // the same object can be used again for the second.
    root_->side = 2;
    auto page = std::make_shared<RecordingPage>("pptestPage");
    QZRUIBaseVCMsg::IPadPushViewController(current(), page);
    EXPECT_FALSE(isPresented(*page));
    EXPECT_NE(page->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet) << "stopped before any change";

    // The panel is still open here; this flag alone lets the sheet through.
    root_->ignoredTouch = true;
    QZRUIBaseVCMsg::IPadPushViewController(current(), page);
    EXPECT_TRUE(isPresented(*page));
  });
}

// ---- the full-screen push ---------------------------------------------------------------------

TEST_F(PagePresentationTest, FullScreenPushRespectsTheSidePanel) {
  // Panel side 0 is none, 2 left and 4 right; an open panel takes the page onto its own stack,
  // full screen or not. With no panel the page goes to the tab, and for fullScreen 0 and -1 the
  // side container is popped first with the opposite of animated: a call with animated false
  // records true, one with true records false.
  struct Case {
    const char* name;
    int32_t side;
    int32_t fullScreen;
    bool animated;
    bool onPanel;
    // False only in the rows that are neither full screen nor on a panel.
    bool hidesBottomBar;
    std::vector<bool> sidePops;
  } cases[] = {
      {"full screen, no panel", 0, 1, true, false, true, {}},
      {"full screen, left panel open", 2, 1, true, true, true, {}},
      {"not full screen, no panel: the panel container pops first", 0, 0, false, false, false, {true}},
      {"not full screen, animated: the container pops without animation", 0, -1, true, false, false, {false}},
      {"not full screen, right panel open", 4, 0, true, true, true, {}},
  };
  onEachDevice([&](bool) {
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Each row needs fresh stacks, since the size check below expects the stack that did not
      // take the page to hold only its root; the device kind itself stays the same.
      useDevice(ui::isPad());
      qzrmsg::setSidePanelPop([this](bool animated) { sidePops.push_back(animated); });
      sidePops.clear();
      auto panelNav = qzrUINavigationController::create(std::make_shared<RecordingPage>("pptestOther"));
      // Only the left slot is filled, and the row with side 4 also expects the page on this stack.
      root_->left = panelNav;
      root_->side = c.side;
      auto page = std::make_shared<RecordingPage>("pptestPage");
      EXPECT_EQ(QZRUIBaseVCMsg::qzrPushViewContrller(page, c.animated, c.fullScreen), 1);
      EXPECT_EQ(page->hidesBottomBarWhenPushed(), c.hidesBottomBar);
      const auto& nav = c.onPanel ? qzrmsg::NavPtr(panelNav) : current();
      EXPECT_EQ(topOf(nav), page);
      EXPECT_EQ(c.onPanel ? current()->viewControllers().size() : panelNav->viewControllers().size(), 1u);
      EXPECT_EQ(sidePops, c.sidePops);
    }
  });
}

// ---- stack lookups ----------------------------------------------------------------------------

TEST_F(PagePresentationTest, CheckCurrentTakesTheTopPageOrDropsADeeperOne) {
  onEachDevice([&](bool) {
    // Only the root is of the class: nothing, and nothing changes.
    auto tab = current();
    auto rootClass = topOf(tab)->className();
    // A second page makes the stack deeper than one entry, where the root no longer counts as a
    // match; with a single entry it would be returned.
    pushPage("pptestOther");
    auto before = stackOf(tab);
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers(rootClass), nullptr);
    EXPECT_EQ(stackOf(tab), before);

    // The top page: returned, and moved to the end of the history.
    auto deep = pushPage("pptestPage");
    auto top = pushPage("pptestOther");
    // The page deep is moved to the end of the history so that finding top there afterwards proves
    // the lookup moved it.
    qzrUINavigationController::historyRemove(deep.get());
    qzrUINavigationController::historyAppend(deep);
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers("pptestOther"), top);
    EXPECT_EQ(history().back(), top.get());
    EXPECT_EQ(stackOf(tab).size(), 4u);

    // A deeper page: taken out of the stack, and nothing comes back.
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers("pptestPage"), nullptr);
    // The same call that returned a top page removes a buried one: of the four pages three are
    // left. A null result therefore does not mean that the stack is unchanged.
    auto after = stackOf(tab);
    EXPECT_EQ(std::count(after.begin(), after.end(), deep.get()), 0);
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers("noSuchPage"), nullptr);
  });
}

TEST_F(PagePresentationTest, CheckCurrentOnAOneEntryStackAndInAnOpenPanel) {
  onEachDevice([&](bool) {
    // One page: it comes back when it is of the class, root or not.
    auto rootClass = topOf(current())->className();
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers(rootClass), topOf(current()));
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers("pptestPage"), nullptr);

    // With a panel open, the panel's stack is searched: right for side 4, left for 2.
    auto left = qzrUINavigationController::create(std::make_shared<RecordingPage>("pptestOther"));
    auto right = qzrUINavigationController::create(std::make_shared<RecordingPage>("pptestOther"));
    root_->left = left;
    root_->right = right;
    // A page of the class goes on all three stacks, so the object returned tells which stack was
    // searched.
    auto onRight = pushPage("pptestPage", right);
    auto onLeft = pushPage("pptestPage", left);
    pushPage("pptestPage");
    root_->side = 4;
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers("pptestPage"), onRight);
    root_->side = 2;
    EXPECT_EQ(QZRUIBaseVCMsg::CheckCurrentViewContrllers("pptestPage"), onLeft);
  });
}

TEST_F(PagePresentationTest, CheckWebRemovesTheFirstWebPageOfTheType) {
  onEachDevice([&](bool) {
    auto web = [&](int64_t type) {
      auto page = pushPage("qzrWebViewController");
      page->answers["nWebType"] = sys::Param(type);
      return page;
    };
    // A stack of one page is never searched.
    QZRUIBaseVCMsg::CheckWebViewControllers(0);
    EXPECT_EQ(current()->viewControllers().size(), 1u);

    auto lowerOne = web(1);
    auto two = web(2);
    auto upperOne = web(1);
    // A page of another class on top: the search has to pass over it, and the removal takes place
    // in the middle of the stack.
    pushPage("pptestPage");
    QZRUIBaseVCMsg::CheckWebViewControllers(1);
    auto stack = stackOf(current());
    EXPECT_EQ(std::count(stack.begin(), stack.end(), upperOne.get()), 0) << "the one nearer the top goes";
    EXPECT_EQ(std::count(stack.begin(), stack.end(), lowerOne.get()), 1);
    EXPECT_EQ(std::count(stack.begin(), stack.end(), two.get()), 1);
    // No page is of type 7, so the stack keeps its four: the root, the first type 1 page, the type
    // 2 page and the top.
    QZRUIBaseVCMsg::CheckWebViewControllers(7);
    EXPECT_EQ(stackOf(current()).size(), stack.size());
  });
}

TEST_F(PagePresentationTest, SameClassLookupSearchesFromTheTopRootIncluded) {
  onEachDevice([&](bool) {
    auto rootClass = topOf(current())->className();
    // The root is of this class, yet a stack of one entry gives null; CheckCurrentViewContrllers
    // returns the page in the same situation.
    EXPECT_EQ(QZRUIBaseVCMsg::GetSameClassViewController(rootClass), nullptr) << "one page: no search";
    auto lower = pushPage("pptestPage");
    auto upper = pushPage("pptestPage");
    EXPECT_EQ(QZRUIBaseVCMsg::GetSameClassViewController("pptestPage"), upper);
    // In a deeper stack the root does count here, unlike in CheckCurrentViewContrllers, so the two
    // lookups cannot be swapped.
    EXPECT_EQ(QZRUIBaseVCMsg::GetSameClassViewController(rootClass), current()->viewControllers().front());
    EXPECT_EQ(QZRUIBaseVCMsg::GetSameClassViewController("noSuchPage"), nullptr);
    EXPECT_EQ(stackOf(current()).size(), 3u) << "the lookup changes nothing";
  });
}

}  // namespace
