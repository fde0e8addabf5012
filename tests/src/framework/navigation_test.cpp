/*
 * Checks how pages are pushed, popped, remembered and found again by class name, kind and type.
 * Small page classes are registered by name, so that the find-or-create functions can build them
 * and compare their ancestry. Each page carries its kind and type, and the matching rule on these
 * decides whether a page on a tab's stack is taken again or a new one is made. The history is one
 * list shared by all navigation controllers, so a push on one can reorder what another has added.
 * The last test covers the parser that turns a parameter text into a dictionary.
 */
#include "framework/qzr_navigation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "page_fixture.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"

namespace {

using qzrtest::PageTest;
using Pages = std::vector<std::shared_ptr<ui::ViewController>>;

class PageA : public ui::ViewController {
public:
  std::string className() const override { return "TestPageA"; }
};
class PageB : public ui::ViewController {
public:
  std::string className() const override { return "TestPageB"; }
};
// Derived from PageA both in C++ and in the registration, so that a search for TestPageA can find
// it as a subclass.
class PageA2 : public PageA {
public:
  std::string className() const override { return "TestPageA2"; }
};
// The name matters: find-or-create treats the page with this class name differently from the
// others.
class FenShi : public ui::ViewController {
public:
  std::string className() const override { return "qzrUIFenShiViewController_iphone"; }
};
class HidingPage : public ui::ViewController, public qzrToolbarHidingPage {
public:
  // Keeps every value it is told, so that the order and number of calls can be compared as well.
  void SetToolbarHiddens(bool hidden) override { told.push_back(hidden); }
  std::vector<bool> told;
};

class Navigation : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    // The second name is the parent class. TestPageA comes before TestPageA2, which names it as
    // its parent.
    qzrtest::registerPageClass<PageA>("TestPageA", "UIViewController");
    qzrtest::registerPageClass<PageB>("TestPageB", "UIViewController");
    qzrtest::registerPageClass<PageA2>("TestPageA2", "TestPageA");
    qzrtest::registerPageClass<FenShi>("qzrUIFenShiViewController_iphone", "UIViewController");
  }
  static Pages& history() { return qzrUINavigationController::history(); }
};

TEST_F(Navigation, PageIdentityIsKeptAsTextAndDefaultsWhenUnset) {
  auto page = std::make_shared<PageA>();
  EXPECT_EQ(getVcShowKind(*page), 0);
  EXPECT_EQ(getVcShowType(*page), std::nullopt);
  EXPECT_EQ(getQzrTradeLoginSign(*page), 0);
  setVcShowKind(*page, kQzrShowKindTrade);
  setVcShowType(*page, "3801");
  setQzrTradeLoginSign(*page, 1);
  // 0x10004 is the value behind kQzrShowKindTrade; the matching tests below use the bare number.
  EXPECT_EQ(getVcShowKind(*page), 0x10004);
  EXPECT_EQ(getVcShowType(*page), "3801");
  EXPECT_EQ(getQzrTradeLoginSign(*page), 1);
  // Setting no type is not the same as never setting one: it is kept as the text "(null)", while
  // an untouched page gives no value at all.
  setVcShowType(*page, std::nullopt);
  EXPECT_EQ(getVcShowType(*page), "(null)");
  // Values belong to the page: another page made later carries none.
  page.reset();
  auto other = std::make_shared<PageA>();
  EXPECT_EQ(getVcShowKind(*other), 0);
}

// The kinds must be equal, whatever the types say. A type of -1 on either side then refuses, even
// against 0. After that a missing, empty, "(null)", 0 or -2 type on either side fits everything;
// other types must be the same text apart from upper and lower case. So 12x does not fit 12, as
// nothing is compared as a number.
TEST_F(Navigation, MatchingRuleOfKindAndType) {
  struct Case {
    const char* pageType;  // nullptr: never set
    const char* askedType;
    int32_t askedKind;
    bool match;
  };
  const Case cases[] = {
      {"12", "-1", 0x10004, false}, {"-1", "12", 0x10004, false}, {"-1", "0", 0x10004, false},
      {"(null)", "ABC", 0x10004, true}, {"ABC", "(null)", 0x10004, true}, {"ABC", "", 0x10004, true},
      {"12", "0", 0x10004, true},   {"12", nullptr, 0x10004, true}, {nullptr, "12", 0x10004, true},
      {"0", "12", 0x10004, true},   {"-2", "123", 0x10004, true}, {"ABC", "-2", 0x10004, true},
      {"ABC", "abc", 0x10004, true}, {"ABC", "abd", 0x10004, false}, {"12", "12", 0x10002, false},
      {"12x", "12", 0x10004, false}, {"", "12", 0x10004, true},
  };
  for (const auto& c : cases) {
    auto page = std::make_shared<PageA>();
    setVcShowKind(*page, 0x10004);
    if (c.pageType) setVcShowType(*page, c.pageType);
    // The optional keeps apart asking without a type and asking with an empty one.
    std::optional<std::string_view> asked;
    if (c.askedType) asked = c.askedType;
    EXPECT_EQ(isKindofVcKind(*page, c.askedKind, asked), c.match)
        << (c.pageType ? c.pageType : "unset") << " vs " << (c.askedType ? c.askedType : "none");
  }
}

TEST_F(Navigation, RootTakesTypeMinusThreeAndCannotBeSwipedBack) {
  auto root = std::make_shared<PageA>();
  auto nav = qzrUINavigationController::create(root);
  EXPECT_EQ(getVcShowType(*root), "-3");
  EXPECT_FALSE(nav->interactivePopGestureEnabled());
  EXPECT_TRUE(history().empty());
}

TEST_F(Navigation, HistoryFollowsPushesAndPops) {
  auto root = std::make_shared<PageA>();
  auto nav = qzrUINavigationController::create(root);
  std::shared_ptr<ui::ViewController> a = std::make_shared<PageA>(), b = std::make_shared<PageB>(),
                                      c = std::make_shared<PageB>();
  nav->pushViewController(a, false);
  nav->pushViewController(b, false);
  EXPECT_EQ(history(), (Pages{a, b}));

  // A page pushed again moves to the end, once.
  auto other = qzrUINavigationController::create(std::make_shared<PageB>());
  // a is still on the first controller's stack. Pushing it on a second one moves its single entry
  // from the front to the end.
  other->pushViewController(a, false);
  EXPECT_EQ(history(), (Pages{b, a}));

  // A tab root never enters the history.
  setVcShowType(*c, "-3");
  nav->pushViewController(c, false);
  EXPECT_EQ(history(), (Pages{b, a}));
  // With an ordinary type c can enter the history when it is pushed again below.
  setVcShowType(*c, "5");

  // c was never recorded, so this pop changes nothing in the history; the next one removes b and
  // leaves a.
  EXPECT_EQ(nav->popViewControllerAnimated(false), c);
  EXPECT_EQ(nav->popViewControllerAnimated(false), b);
  EXPECT_EQ(history(), (Pages{a}));

  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  // Popping to a page leaves the history alone; popping to the root trims it.
  nav->popToViewController(b.get(), false);
  EXPECT_EQ(history(), (Pages{a, b, c}));
  auto popped = nav->popToRootViewControllerAnimated(false);
  // The removed pages come back from the bottom up. Only these two are taken out of the history,
  // so c remains.
  EXPECT_EQ(popped, (Pages{a, b}));
  EXPECT_EQ(history(), (Pages{c}));
  // Only the root is left, and a root is not popped.
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
}

TEST_F(Navigation, PushAfterATabSwitchIsNotAnimatedOnce) {
  auto nav = qzrUINavigationController::create(std::make_shared<PageA>());
  // The flag wins over the animation asked for by the next push and is used up by it, so the push
  // after that is animated again.
  qzrUINavigationController::setNoAnimationOnce(true);
  nav->pushViewController(std::make_shared<PageB>(), true);
  EXPECT_FALSE(nav->lastTransitionAnimated());
  EXPECT_FALSE(qzrUINavigationController::noAnimationOnce());
  nav->pushViewController(std::make_shared<PageB>(), true);
  EXPECT_TRUE(nav->lastTransitionAnimated());
}

TEST_F(Navigation, WebDataHooksMayTakePushesAndPops) {
  auto nav = qzrUINavigationController::create(std::make_shared<PageA>());
  auto elsewhere = qzrUINavigationController::create(std::make_shared<PageB>());
  auto page = std::make_shared<PageB>();
  int dealt = 0;
  // A controller returned by this hook means that the push has been dealt with: the asking
  // controller keeps only its root, and nothing is recorded.
  sys::Hooks::add("qzrHTTPData", "qzrPushViewController:nav:",
                  [&](sys::Object&, const sys::Param& p, const sys::Param& n) -> sys::Param {
                    EXPECT_EQ(p.asObject<ui::ViewController>(), page);
                    EXPECT_EQ(n.asObject<ui::NavigationController>(), nav);
                    return sys::Param(std::static_pointer_cast<sys::Object>(elsewhere));
                  });
  sys::Hooks::add("qzrHTTPData", "qzrShouldDealLeftViewController:", [&](sys::Object&, const sys::Param&) { ++dealt; });
  nav->pushViewController(page, false);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(history().empty());

  // The pop hook hands the pop to another controller, whose result comes back.
  sys::Hooks::remove("qzrHTTPData", "qzrPushViewController:nav:");
  // The push hook had to go first, or this push would be taken as well and there would be no page
  // to pop.
  elsewhere->pushViewController(page, false);
  sys::Hooks::add("qzrHTTPData", "qzrPopViewControllerAnimated:",
                  [&](sys::Object&, const sys::Param& n) -> std::optional<sys::Param> {
                    // No value means that the hook leaves the pop to the controller. Without this
                    // exception the pop of elsewhere would be handed to elsewhere again, without
                    // end.
                    if (n.asObject<ui::NavigationController>() == elsewhere) return std::nullopt;
                    return sys::Param(std::static_pointer_cast<sys::Object>(elsewhere));
                  });
  EXPECT_EQ(nav->popViewControllerAnimated(false), page);
  EXPECT_EQ(elsewhere->viewControllers().size(), 1u);
  EXPECT_EQ(dealt, 1) << "only the answering controller made a pop";
}

TEST_F(Navigation, OnPushPushesTheNotifiedPageWithoutHistory) {
  auto nav = qzrUINavigationController::create(std::make_shared<PageA>());
  auto page = std::make_shared<PageB>();
  // The page travels as the object of the notification, and the text "0" under ANIMATED turns the
  // animation off.
  sys::Notification note{"push", sys::Param(std::static_pointer_cast<sys::Object>(page)),
                         std::make_shared<sys::Value>(sys::Value{{"ANIMATED", "0"}})};
  nav->OnPush(&note);
  EXPECT_EQ(nav->topViewController(), page.get());
  EXPECT_FALSE(nav->lastTransitionAnimated());
  EXPECT_TRUE(history().empty());
  // A missing notification and one without a page are both ignored: the stack stays at the root
  // and the one page pushed above.
  nav->OnPush(nullptr);
  sys::Notification empty{"push", {}, nullptr};
  nav->OnPush(&empty);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(Navigation, HidingTheBottomBarTellsThePage) {
  auto page = std::make_shared<HidingPage>();
  SetHidesBottomBarWhenPushed(*page, true);
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  SetHidesBottomBarWhenPushed(*page, false);
  EXPECT_EQ(page->told, (std::vector<bool>{true, false}));
}

// The service ID finds the tab added under the alternative service ID. IDs with no tab of their
// own here fall back to the current controller, so the trade controller is made current first.
TEST_F(Navigation, NavControllerLookupByPageID) {
  auto tabs = installTabBar();
  auto home = tabs->addTab(kQzrShowKindHome, std::make_shared<PageA>());
  auto service = tabs->addTab(kQzrShowKindServiceAlt, std::make_shared<PageA>());
  auto trade = tabs->addTab(kQzrShowKindTrade, std::make_shared<PageA>());
  qzrSetCurrentNavigationController(trade);
  EXPECT_EQ(qzrMainViewController::getNavController(kQzrShowKindHome), home);
  EXPECT_EQ(qzrMainViewController::getNavController(kQzrShowKindService), service);
  for (int32_t id : {kQzrShowKindCurrent, kQzrShowKindPopover, 0x10009}) {
    EXPECT_EQ(qzrMainViewController::getNavController(id), trade) << std::hex << id;
  }
}

class FindOrCreate : public Navigation {
protected:
  // Leaves the trade stack as root, a, b. Only a carries a kind and a type to be found by, and it
  // lies below b, so that moving it up can be seen.
  void SetUp() override {
    Navigation::SetUp();
    tabs = installTabBar();
    home = tabs->addTab(kQzrShowKindHome, std::make_shared<PageB>());
    root = std::make_shared<PageA>();
    trade = tabs->addTab(kQzrShowKindTrade, root);
    a = std::make_shared<PageA>();
    setVcShowKind(*a, kQzrShowKindTrade);
    setVcShowType(*a, "12");
    b = std::make_shared<PageB>();
    trade->pushViewController(a, false);
    trade->pushViewController(b, false);
  }
  std::shared_ptr<qzrtest::TestTabBar> tabs;
  std::shared_ptr<qzrUINavigationController> home, trade;
  std::shared_ptr<ui::ViewController> root, a, b;
};

TEST_F(FindOrCreate, KeepMovesTheFoundPageToTheTop) {
  // The flag starts with the opposite of the expected value, which proves that the call writes it.
  bool isNew = true;
  auto page = qzrFindOrCreateViewController("TestPageA", kQzrShowKindTrade, "12", &isNew, true);
  EXPECT_EQ(page, a);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(trade->viewControllers(), (Pages{root, b, a}));
  EXPECT_EQ(tabs->selections, (std::vector<std::pair<int32_t, int32_t>>{{kQzrShowKindTrade, 0}}));
  EXPECT_EQ(qzrCurrentNavigationController(), trade);
}

TEST_F(FindOrCreate, WithoutKeepTheFoundPageIsReplaced) {
  bool isNew = false;
  auto page = qzrFindOrCreateViewController("TestPageA", kQzrShowKindTrade, "12", &isNew, false);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page, a);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(page->className(), "TestPageA");
  EXPECT_EQ(getVcShowKind(*page), kQzrShowKindTrade);
  EXPECT_EQ(getVcShowType(*page), "12");
  // a is gone from the stack and from the history, but the new page is on neither: the function
  // only makes it, and pushing is left to the caller.
  EXPECT_EQ(trade->viewControllers(), (Pages{root, b}));
  EXPECT_EQ(history(), (Pages{b}));
}

TEST_F(FindOrCreate, SearchMatchesSubclassesButNeverTheRoot) {
  // The root is of the class but never taken.
  bool isNew = false;
  // No page has type 99, so a new one is made and the three pages on the stack stay as they are.
  auto page = qzrFindOrCreateViewController("TestPageA", kQzrShowKindTrade, "99", &isNew, true);
  EXPECT_TRUE(isNew);
  EXPECT_NE(page, root);
  EXPECT_EQ(trade->viewControllers().size(), 3u);

  auto sub = std::make_shared<PageA2>();
  setVcShowKind(*sub, kQzrShowKindTrade);
  setVcShowType(*sub, "7");
  trade->pushViewController(sub, false);
  EXPECT_EQ(qzrFindOrCreateViewController("TestPageA", kQzrShowKindTrade, "7", &isNew, true), sub);
  EXPECT_FALSE(isNew);
  // Type -1 never matches: always a new page.
  EXPECT_NE(qzrFindOrCreateViewController("TestPageA2", kQzrShowKindTrade, "-1", &isNew, true), sub);
  EXPECT_TRUE(isNew);
}

// The root carries the tab's kind and type -3, which type -2 matches: only the search's lower
// bound keeps it out.
TEST_F(FindOrCreate, TheRootIsNeverTakenEvenWhenItMatches) {
  auto homeRoot = home->viewControllers().front();
  setVcShowKind(*homeRoot, kQzrShowKindHome);
  // A page of another class lies above the root, so the search has a page to look at and pass over
  // before it reaches its lower bound.
  auto top = std::make_shared<PageA>();
  home->pushViewController(top, false);
  bool isNew = false;
  auto page = qzrFindOrCreateViewController("TestPageB", kQzrShowKindHome, "-2", &isNew, true);
  EXPECT_TRUE(isNew);
  EXPECT_NE(page, homeRoot);
  EXPECT_EQ(home->viewControllers(), (Pages{homeRoot, top}));
}

// The search runs from the top down: of two matching pages the upper one is taken.
TEST_F(FindOrCreate, TheUppermostMatchingPageIsTaken) {
  auto upper = std::make_shared<PageA>();
  setVcShowKind(*upper, kQzrShowKindTrade);
  setVcShowType(*upper, "12");
  trade->pushViewController(upper, false);
  bool isNew = true;
  EXPECT_EQ(qzrFindOrCreateViewController("TestPageA", kQzrShowKindTrade, "12", &isNew, true), upper);
  EXPECT_FALSE(isNew);
  // The page was already on top, so the order does not change, and the equally fitting a stays
  // below.
  EXPECT_EQ(trade->viewControllers(), (Pages{root, a, b, upper}));
}

TEST_F(FindOrCreate, StockDetailPageIsKeptEvenWithoutKeep) {
  auto detail = std::make_shared<FenShi>();
  setVcShowKind(*detail, kQzrShowKindTrade);
  // The page has no type of its own, which fits any asked type but -1. Another page goes on top of
  // it, so that bringing it back up can be seen.
  trade->pushViewController(detail, false);
  trade->pushViewController(std::make_shared<PageB>(), false);
  bool isNew = true;
  EXPECT_EQ(qzrFindOrCreateViewController("qzrUIFenShiViewController_iphone", kQzrShowKindTrade, "0", &isNew, false),
            detail);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(trade->topViewController(), detail.get());
}

TEST_F(FindOrCreate, WithASidePanelOpenAlwaysMakesANewPage) {
  // An open side panel stops the search before it starts: a would fit, yet it stays where it is
  // and no tab is selected.
  tabs->side = 2;
  bool isNew = false;
  auto page = qzrFindOrCreateViewController("TestPageA", kQzrShowKindTrade, "12", &isNew, true);
  EXPECT_NE(page, a);
  EXPECT_TRUE(isNew);
  EXPECT_TRUE(tabs->selections.empty());
  EXPECT_EQ(trade->viewControllers().size(), 3u);
}

TEST_F(FindOrCreate, SpareOnlyForTheOwnStockDetailAndUnknownClassesGiveNothing) {
  auto spare = std::make_shared<PageB>();
  bool isNew = false;
  // The spare page is handed back only for this class name, and it counts as new. For any other
  // name it is ignored and a page is built from the registered class; a name that is not
  // registered gives null.
  EXPECT_EQ(qzrFindOrCreateViewControllerEx("qzruserstockdetailviewcontroller", kQzrShowKindHome, "1", &isNew, false, spare),
            spare);
  EXPECT_TRUE(isNew);
  EXPECT_NE(qzrFindOrCreateViewControllerEx("TestPageB", kQzrShowKindHome, "1", &isNew, false, spare), spare);
  EXPECT_EQ(qzrFindOrCreateViewController("NoSuchPage", kQzrShowKindHome, "1", &isNew, false), nullptr);
}

// Everything up to the question mark is dropped; without one the whole text is read. A text with
// no pair in it gives an empty dictionary, while no text, or nothing after the question mark,
// gives no dictionary at all.
TEST(GetDictFromParam, SplitsPairsAtDoubleAmpersandsAfterTheQuestionMark) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<sys::Value> want;
  };
  // Pairs split at their first equals sign, so a single ampersand stays in the value: b becomes
  // 2&c=3. In the longest case the later k=z replaces the earlier k, =e is kept under an empty
  // key, and the empty piece and the bare n are dropped. Percent signs are left undecoded.
  const Case cases[] = {
      {"10061?a=1&&b=2&c=3", sys::Value{{"a", "1"}, {"b", "2&c=3"}}},
      {"a=1", sys::Value{{"a", "1"}}},
      {"abc", sys::Value::object()},
      {"abc?", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
      {"x?k=v=w&&&&=e&&k=z&&n", sys::Value{{"k", "z"}, {"", "e"}}},
      {"url=http://h/p?q=1", sys::Value{{"q", "1"}}},
      {"a=%20b", sys::Value{{"a", "%20b"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDictFromParam(c.text), c.want) << c.text.value_or("<none>");
  }
}

}  // namespace
