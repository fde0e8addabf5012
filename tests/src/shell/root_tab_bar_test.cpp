// The root tab-bar controller: tab selection through the strip with its gates, the page IDs
// that become hub messages, the options, the tab-changed flag, and the stacks the page
// framework finds through it.
#include "shell/qzr_ui_base_tab_bar_view_controller.h"

#include <gtest/gtest.h>

#include <map>

#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/bars.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A page of a class named at run time (gate classes the system does not build); it keeps
// what is set on it by name.
class RootTabNamedPage : public QZRUIBaseViewController {
public:
  explicit RootTabNamedPage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  // Filled by the hooks the fixture registers, with the setter's name as key, such as
  // "setPStrMenID:".
  std::map<std::string, sys::Param> set;

private:
  std::string name_;
};

// Pairs of class name and parent name, parents first. The margin page is also a trade page through
// its parent, yet the login gate must answer it with 4797 and not with the trade page's 4799.
const char* const kRootTabNamedClasses[][2] = {
    {"qzrUITradeViewController_iPad", "QZRUIBaseViewController"},
    {"qzrUIRZRQTradeViewController_iPad", "qzrUITradeViewController_iPad"},
    {"qzrUITQViewController", "QZRUIBaseViewController"},
    {"QZRUIReportViewController", "QZRUIBaseViewController"},
};

// Fixture for a controller without a simulator. Named pages stand in for the gate classes, and a
// message watcher records what the controller sends, so a refused tab can be told from a selected
// one by the messages as well as by the return value.
class RootTabBarTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    for (const auto& c : kRootTabNamedClasses) {
      std::string name = c[0];
      // The factory holds its own copy of the name because it is called later, when the loop
      // variable is gone.
      sys::ClassRegistry::shared().add(
          name, [name] { return std::static_pointer_cast<sys::Object>(std::make_shared<RootTabNamedPage>(name)); },
          c[1]);
      for (const char* setter : {"setPStrMenID:"})
        sys::Hooks::add<RootTabNamedPage>(name, setter, [s = std::string(setter)](RootTabNamedPage& p, const sys::Param& v) {
          p.set[s] = v;
        });
    }
    // The watcher captures the fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param&, const sys::Param& l) {
      messages.push_back(id);
      lParams.push_back(l.isInt() ? l.asInt() : -1);
    });
    // Login state is shared by the process; clearing all logins makes the gate tests start logged
    // out whatever ran before.
    QZRUserInfoDeal::SetTradeLogState(0, kQzrAllLoginsMask);
  }
  void TearDown() override {
    qzrmsg::setMessageWatcher(nullptr);
    qzrSetRootTabBarController({});
    qzrSetCurrentNavigationController({});
    // A tab change leaves this flag set until a push uses it up, so it is cleared here to keep it
    // from the next test's first push.
    qzrUINavigationController::setNoAnimationOnce(false);
    for (const auto& c : kRootTabNamedClasses) {
      for (const char* setter : {"setPStrMenID:"}) sys::Hooks::remove(c[0], setter);
      sys::ClassRegistry::shared().remove(c[0]);
    }
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    ShellTest::TearDown();
  }

  // The controller with one stack per profile text; the root page of a stack is a page of
  // the class named in `roots` (a plain base page for "").
  void build(const std::vector<std::string>& texts, const std::vector<std::string>& roots) {
    auto profile = QZRTabBarProfile::getShareInstance();
    profile->ayTabBarItem.clear();
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The first field of the text is read as a hexadecimal page ID: "10002" becomes 0x10002,
      // which the stack made from it carries as well.
      auto entry = QZRPageInfoItem::CreateByString(texts[i]);
      profile->ayTabBarItem.push_back(entry);
      std::shared_ptr<ui::ViewController> page;
      if (i < roots.size() && !roots[i].empty()) page = qzrmsg::createPage(roots[i]);
      // Also reached when createPage returns null, so a stack has a root page even if the named
      // class cannot be built.
      if (!page) page = std::make_shared<QZRUIBaseViewController>();
      auto nav = qzrUINavigationController::create(page);
      nav->setNPageID(static_cast<int32_t>(entry->nPageID));
      stacks.push_back(nav);
    }
    bar = QZRUIBaseTabBarViewController::create();
    bar->setViewControllers(stacks);
    // Calling build again replaces the root with a new controller that has no selection. Recorded
    // messages are kept, so tests that build in a loop clear them afterwards.
    qzrSetRootTabBarController(bar);
  }
  std::shared_ptr<ui::NavigationController> stack(std::size_t i) const {
    return std::dynamic_pointer_cast<ui::NavigationController>(bar->viewControllers()[i]);
  }
  static sys::Param options(const sys::Value& dict) { return sys::Param::dictionary(dict); }

  std::shared_ptr<QZRUIBaseTabBarViewController> bar;
  std::vector<int64_t> messages;
  // The lParam of each message: its integer, -1 for anything else.
  std::vector<int64_t> lParams;
};

const std::vector<std::string> kRootTabThree = {"10001|a|b|首页", "10002|a|b|行情", "10003|a|b|资讯"};

TEST_F(RootTabBarTest, AnIndexOutOfRangeSelectsNothing) {
  build(kRootTabThree, {});
  // With three tabs, 3 is the first index past the end. No stack may become current, not even for
  // -1.
  for (int64_t index : {-1, 3, 9}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(bar->didSelectItemAtIndex(index, {}), false);
    EXPECT_EQ(qzrCurrentNavigationController(), nullptr);
    EXPECT_EQ(bar->CurrentVC(), nullptr);
  }
}

TEST_F(RootTabBarTest, TheTabChangedFlagMakesOnlyTheNextPushUnanimated) {
  build(kRootTabThree, {});
  // Selecting index 0 on the platform side first makes the next call a repeat of the same tab,
  // which must leave the flag unset.
  bar->setSelectedIndex(0);
  EXPECT_EQ(bar->didSelectItemAtIndex(0, {}), true);
  EXPECT_FALSE(qzrUINavigationController::noAnimationOnce()) << "the same tab again";
  EXPECT_EQ(qzrCurrentNavigationController(), stack(0));
  EXPECT_EQ(bar->CurrentVC(), stack(0)->viewControllers().back());

  EXPECT_EQ(bar->didSelectItemAtIndex(2, {}), true);
  EXPECT_EQ(bar->selectedIndex(), 2);
  EXPECT_TRUE(qzrUINavigationController::noAnimationOnce()) << "another tab";
  EXPECT_EQ(qzrCurrentNavigationController(), stack(2));
  stack(2)->pushViewController(std::make_shared<QZRUIBaseViewController>(), true);
  EXPECT_FALSE(qzrUINavigationController::noAnimationOnce()) << "the push cleared it";
}

TEST_F(RootTabBarTest, TheTradingLoginGateSendsItsMessage) {
  struct Case {
    const char* what;
    std::string root;
    sys::Param options;
    std::vector<int64_t> sent;
  };
  // A JYType option is itself the number of the message to send, so "4801" sends 4801. An empty
  // one sends nothing, but the tab is refused all the same. Without options the class of the root
  // page decides the message.
  const std::vector<Case> cases = {
      {"numeric JYType", "qzrUITradeViewController_iPad", options(sys::Value{{"JYType", "4801"}}), {4801}},
      {"empty JYType", "qzrUITradeViewController_iPad", options(sys::Value{{"JYType", ""}}), {}},
      {"no options", "qzrUITradeViewController_iPad", {}, {4799}},
      {"margin trade page", "qzrUIRZRQTradeViewController_iPad", {}, {4797}},
      {"third board", "qzrUITQViewController", {}, {4798}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build({"10001|a|b|首页", "10004|a|b|交易"}, {"", c.root});
    messages.clear();
    lParams.clear();
    EXPECT_EQ(bar->didSelectItemAtIndex(1, c.options), false);
    EXPECT_EQ(messages, c.sent);
    // 4799 carries the tapped tab's index, which the gate selects once the login passes.
    if (c.sent == std::vector<int64_t>{4799}) EXPECT_EQ(lParams, std::vector<int64_t>{1});
    EXPECT_EQ(bar->CurrentVC(), nullptr) << "no tab selected";
  }
}

TEST_F(RootTabBarTest, ATradeLoginLetsTheTradeTabBeSelected) {
  build({"10001|a|b|首页", "10004|a|b|交易"}, {"", "qzrUITradeViewController_iPad"});
  // The same tab and page class are refused with 4799 when logged out; with the stock login set,
  // the selection succeeds and no message goes out.
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
  EXPECT_EQ(bar->didSelectItemAtIndex(1, {}), true);
  EXPECT_EQ(messages, std::vector<int64_t>{});
  QZRUserInfoDeal::SetTradeLogState(0, kQzrAllLoginsMask);
}

TEST_F(RootTabBarTest, APageWithTheTradeLoginSignNeedsTheTradingLogin) {
  build({"10001|a|b|首页", "10004|a|b|交易"}, {});
  // The root here is a plain base page, so its class asks for no login. The sign set on the page
  // alone must bring the refusal and 4799.
  setQzrTradeLoginSign(*stack(1)->viewControllers().back(), 1);
  EXPECT_EQ(bar->didSelectItemAtIndex(1, {}), false);
  EXPECT_EQ(messages, (std::vector<int64_t>{4799}));
}

TEST_F(RootTabBarTest, ProfilePageIDsThatStandForMessages) {
  // The first three IDs map to other message numbers, while the last three are sent unchanged:
  // 1005 in the text is 0x1005, message 4101 in decimal. The tab itself is not selected in these
  // cases.
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"10008|a|b|x", 3209}, {"10013|a|b|x", 3224}, {"1002|a|b|x", 3223},
      {"1005|a|b|x", 0x1005}, {"1006|a|b|x", 0x1006}, {"1007|a|b|x", 0x1007},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    build({"10001|a|b|首页", text}, {});
    messages.clear();
    EXPECT_EQ(bar->didSelectItemAtIndex(1, {}), false);
    EXPECT_EQ(messages, (std::vector<int64_t>{message}));
    EXPECT_EQ(qzrCurrentNavigationController(), nullptr);
  }
}

TEST_F(RootTabBarTest, OptionsReachTheQuotePageOfTheNewTab) {
  build({"10001|a|b|首页", "10002|a|b|行情"}, {"", "QZRUIReportViewController"});
  auto* page = dynamic_cast<RootTabNamedPage*>(stack(1)->viewControllers().back().get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(bar->didSelectItemAtIndex(1, options(sys::Value{{"MenuID", "12"}, {"SearchStock", "600000|浦发银行"}})), true);
  EXPECT_EQ(page->set["setPStrMenID:"].asText(), "12");
  EXPECT_EQ(page->pStockInfo(), nullptr) << "two fields change nothing";
  // The tab is already selected, so this also shows that options reach the page on a repeated
  // selection. The three fields become code 600000, the name and type 17; the two-field text
  // before it left the page without a stock.
  EXPECT_EQ(bar->didSelectItemAtIndex(1, options(sys::Value{{"SearchStock", "600000|浦发银行|17"}})), true);
  auto stock = page->pStockInfo();
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->stockCode(), "600000");
  EXPECT_EQ(stock->stockName(), "浦发银行");
  EXPECT_EQ(stock->stockType(), 17);
}

TEST_F(RootTabBarTest, ThePlaceholderGetsTheRealPageOnTheFirstSelection) {
  build({"10001|a|b|首页", "10003|a|b|资讯"}, {});
  auto placeholder = std::make_shared<qzrMainPlaceholderViewController>();
  // The placeholder is given the profile entry of its tab, which leads to the real page once the
  // tab is selected.
  placeholder->setPPageInfoItem(QZRTabBarProfile::getShareInstance()->ayTabBarItem[1]);
  auto nav = qzrUINavigationController::create(placeholder);
  nav->setNPageID(0x10003);
  // This is a copy of the list, so the changed stack takes effect only when the list is set again.
  auto stacks = bar->viewControllers();
  stacks[1] = nav;
  bar->setViewControllers(stacks);
  EXPECT_EQ(bar->didSelectItemAtIndex(1, {}), true);
  // The real page is pushed above the placeholder, which stays at the bottom of the stack; hence
  // two pages and not one.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->viewControllers().back()->className(), "qzrZXCenterViewController_iphone");
  EXPECT_EQ(bar->CurrentVC(), nav->viewControllers().back());
}

TEST_F(RootTabBarTest, SelectionByPageTypeGoesThroughTheStrip) {
  build({"10001|a|b|首页", "10002|a|b|行情", "10016|a|b|服务"}, {});
  bar->didSelectItemByPageType(0x10002);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(1));
  ASSERT_NE(bar->m_pToolBarView(), nullptr);
  EXPECT_EQ(QZRUIToolBarView::sharedToolBarView(), bar->m_pToolBarView());
  bar->didSelectItemByPageType(0x10006);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(2)) << "0x10006 matches 0x10016";
  // Touches are switched off beforehand to show that the call turns them on again even when no tab
  // matches the page ID.
  bar->tabBar()->setUserInteractionEnabled(false);
  bar->didSelectItemByPageType(0x10009);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(2)) << "an unknown page ID selects nothing";
  EXPECT_TRUE(bar->tabBar()->isUserInteractionEnabled());
  // Through the framework's class operations.
  qzrMainViewController::didSelectNavController(0x10001);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(0));
}

// The tablet's tab stacks carry no page type; the hub's selection by index (a log-out's first
// tab, 4799's tab after the login) goes through the strip all the same.
TEST_F(RootTabBarTest, TheHubSelectsATabByIndexWhenItsStackHasNoPageType) {
  build(kRootTabThree, {});
  // Clearing the IDs after the build leaves nothing for a lookup by page type to match, so the
  // selections below can succeed only by position.
  for (std::size_t i = 0; i < 3; ++i) std::dynamic_pointer_cast<qzrUINavigationController>(stack(i))->setNPageID(0);
  qzrmsg::selectTabIndex(2);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(2));
  EXPECT_EQ(bar->selectedIndex(), 2);
  qzrmsg::selectTabIndex(0);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(0));
  EXPECT_EQ(bar->m_pToolBarView()->nSelected(), 0);
  qzrmsg::selectTabIndex(3);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(0)) << "an index outside the strip selects nothing";
}

TEST_F(RootTabBarTest, ReturnToThePreviousTab) {
  build(kRootTabThree, {});
  // With no earlier tab to go back to, the call reports false. After selecting 0 and then 2 it
  // returns to 0, and the strip's own selection must follow along with the current stack.
  EXPECT_FALSE(bar->OnReturnPreSelect()) << "no switch yet";
  bar->didSelectItemByIndex(0);
  bar->didSelectItemByIndex(2);
  EXPECT_EQ(qzrCurrentNavigationController(), stack(2));
  EXPECT_TRUE(bar->OnReturnPreSelect());
  EXPECT_EQ(qzrCurrentNavigationController(), stack(0));
  EXPECT_EQ(bar->m_pToolBarView()->nSelected(), 0);
}

TEST_F(RootTabBarTest, APlatformTabTapSwitchesNothing) {
  build(kRootTabThree, {});
  bar->view();
  bar->setSelectedIndex(0);
  bar->tabBar()->setItems({std::make_shared<ui::TabBarItem>(), std::make_shared<ui::TabBarItem>(),
                           std::make_shared<ui::TabBarItem>()});
  // The layout gives the new items their views; without it viewForItem might have no control to
  // tap. The tap is then sent as a touch-up event, and the selected index must stay 0.
  bar->tabBar()->layoutSubviews();
  auto* item = dynamic_cast<ui::Control*>(bar->tabBar()->viewForItem(2));
  ASSERT_NE(item, nullptr);
  item->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(bar->selectedIndex(), 0);
}

TEST_F(RootTabBarTest, TheFrameworkFindsStacksThroughTheController) {
  build({"10001|a|b|首页", "10002|a|b|行情", "10016|a|b|服务", "10007|a|b|x"}, {});
  auto nav = std::dynamic_pointer_cast<qzrUINavigationController>(stack(2));
  nav->setNPageID(0x10006);
  // The second tab is made current first, so a lookup that falls back to the current stack can be
  // told from one that returns the first stack.
  EXPECT_EQ(bar->didSelectItemAtIndex(1, {}), true);
  EXPECT_EQ(qzrMainViewController::getNavController(0x10002), stack(1));
  EXPECT_EQ(qzrMainViewController::getNavController(0x10006), stack(2));
  // The lookup compares page IDs exactly, unlike the strip, for which 0x10006 also matches a
  // 0x10016 tab. The third stack now carries 0x10006, so asking for 0x10016 finds no stack.
  EXPECT_EQ(qzrMainViewController::getNavController(0x10016), stack(1)) << "no stack carries 0x10016: current";
  EXPECT_EQ(qzrMainViewController::getNavController(0x10000), stack(1));
  EXPECT_EQ(qzrMainViewController::getNavController(0x10007), stack(1)) << "current even with a 0x10007 tab";
  EXPECT_EQ(bar->tabNavigationControllers().size(), 4u);
  EXPECT_EQ(bar->GetTopViewController(), stack(1)->viewControllers().back());
}

TEST_F(RootTabBarTest, OrientationAnswers) {
  build(kRootTabThree, {});
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  EXPECT_EQ(bar->supportedInterfaceOrientations(), 24u);
  EXPECT_FALSE(bar->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_TRUE(bar->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  ui::Device::current().setIdiom(ui::Idiom::Phone);
  // The phone's value 30 is the tablet's 24 plus 2 and 4. The older question about a single
  // orientation is answered separately: the phone accepts upside-down portrait but refuses the
  // left landscape that the tablet accepts.
  EXPECT_EQ(bar->supportedInterfaceOrientations(), 30u);
  EXPECT_TRUE(bar->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
  EXPECT_FALSE(bar->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

}  // namespace
