// The phone's tab pages: stacks built from the tab-bar profile, the pages pushed onto an
// existing stack, and the trade grid of the nine-cell tab.
#include "shell/qzr_main_view_controller.h"

#include <gtest/gtest.h>

#include <map>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar_item.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A page standing in for a class a later part builds; it keeps what is set on it by name.
class MainTabStandIn : public QZRUIBaseViewController {
public:
  explicit MainTabStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  // The keys are the full setter names with their colon, as "setLocalWebURL:". A setter that was
  // called twice leaves only its last value.
  std::map<std::string, sys::Param> set;

private:
  std::string name_;
};

class MainTabFactoryTest : public ShellTest {
protected:
  // The base fixture is set up first. The fixed port makes the web page's address predictable, so
  // the test below can compare the whole URL.
  void SetUp() override {
    ShellTest::SetUp();
    qzrmsg::setLocalServerPort(8123);
  }
  void TearDown() override {
    for (const char* name : {"qzrWebViewController", "qzrUIServiceCenterViewController"}) {
      sys::ClassRegistry::shared().remove(name);
      for (const char* setter : {"setNHasToolbar:", "setLocalWebURL:", "setNsProfileName:"})
        sys::Hooks::remove(name, setter);
    }
    qzrmsg::setLocalServerPort(0);
    ShellTest::TearDown();
  }
  // Makes the class name buildable and lets the code under test reach the page by setter name.
  // Both registrations need the same name, because the page returns it from className. The factory
  // closure copies the name, since it runs after this function has returned.
  static void registerStandIn(const std::string& name) {
    sys::ClassRegistry::shared().add(
        name, [name] { return std::static_pointer_cast<sys::Object>(std::make_shared<MainTabStandIn>(name)); },
        "QZRUIBaseViewController");
    for (const char* setter : {"setNHasToolbar:", "setLocalWebURL:", "setNsProfileName:"}) {
      // The closure keeps its own copy of the setter name, so each hook writes under its own key
      // in the page's map.
      sys::Hooks::add<MainTabStandIn>(name, setter, [s = std::string(setter)](MainTabStandIn& page, const sys::Param& v) {
        page.set[s] = v;
      });
    }
  }
  static void registerStandIns() {
    registerStandIn("qzrWebViewController");
    registerStandIn("qzrUIServiceCenterViewController");
  }
  static std::shared_ptr<QZRPageInfoItem> item(const std::string& text) { return QZRPageInfoItem::CreateByString(text); }
  // The profile is one shared instance, so the old entries are cleared before the new ones go in.
  // The order of the texts is the order in which the tabs are expected.
  static void useProfile(const std::vector<std::string>& texts) {
    auto profile = QZRTabBarProfile::getShareInstance();
    profile->ayTabBarItem.clear();
    for (const auto& t : texts) profile->ayTabBarItem.push_back(item(t));
  }
  static void setConfig(const sys::Value& dict) { QZRCSystermConfig::getShareClass()->setPDict(dict); }
  // The bottom page of a stack, or null for a null or empty stack. Callers that dereference the
  // result directly rely on the stack having a page.
  static std::shared_ptr<ui::ViewController> root(const std::shared_ptr<ui::NavigationController>& nav) {
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : nullptr;
  }
};

TEST_F(MainTabFactoryTest, AProfileGivesOneStackPerEntryThatBuildsAPage) {
  // The middle entry yields no stack, so tabs[1] belongs to the third entry. The digits of an ID
  // are read as hexadecimal: "10001" is compared with 0x10001, which is 65537.
  useProfile({"10001|a.png|b.png|首页", "10005|a.png|b.png|更多", "10003|a.png|b.png|资讯"});
  auto tabs = qzrMainTabFactory::makeTabBarViewController();
  // The size is asserted, not just expected, because the lines below index the first two stacks.
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(qzrPageIDOf(tabs[0].get()), 0x10001);
  EXPECT_EQ(qzrPageIDOf(tabs[1].get()), 0x10003);
  EXPECT_EQ(root(tabs[0])->className(), "qzrHomePageViewController_iphone");
  EXPECT_EQ(root(tabs[1])->className(), "qzrZXCenterViewController_iphone");
  for (auto& nav : tabs) {
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_NE(dynamic_cast<QZRUITabBarItem*>(&nav->tabBarItem()), nullptr);
    // A page without a show type reads as an empty text here and fails the comparison.
    EXPECT_EQ(getVcShowType(*root(nav)).value_or(""), "-3");
  }
}

TEST_F(MainTabFactoryTest, NoProfileEntriesGiveNoTabs) {
  useProfile({});
  EXPECT_TRUE(qzrMainTabFactory::makeTabBarViewController().empty());
}

// Builds one tab from each profile text and checks the stack's ID and the page's class, message
// type, title and show kind.
TEST_F(MainTabFactoryTest, EachTabPageIDBuildsItsPage) {
  registerStandIns();
  struct Case {
    std::string text;
    std::string className;
    int64_t msgType;
    std::string title;
    // The ID the stack reports, which need not be the one in the text: an entry 10016 comes out as
    // 0x10006, the same as an entry 10006.
    int32_t stackID;
    int32_t showKind;
  };
  // The optional fifth field replaces the page's default title: 10002 alone gives 其他市场, and with
  // 沪深 behind it gives 沪深. The fourth field does not become the page title, so 10006 with 设置 is
  // still titled 系统设置.
  const std::vector<Case> cases = {
      {"10001|a|b|首页", "qzrHomePageViewController_iphone", 0, "", 0x10001, 0x10001},
      {"10002|a|b|行情", "qzrMenuViewController_iphone", 12002, "其他市场", 0x10002, 0x10002},
      {"10002|a|b|行情|沪深", "qzrMenuViewController_iphone", 12002, "沪深", 0x10002, 0x10002},
      {"10003|a|b|资讯", "qzrZXCenterViewController_iphone", 10318, "资讯中心", 0x10003, 0x10003},
      {"10003|a|b|资讯|新闻", "qzrZXCenterViewController_iphone", 10318, "新闻", 0x10003, 0x10003},
      {"10004|a|b|交易", "qzrNineCellViewController", 12250, "委托交易", 0x10004, 0x10004},
      {"10006|a|b|设置", "qzrWebViewController", 0, "系统设置", 0x10006, 0x10006},
      {"10016|a|b|服务", "qzrUIServiceCenterViewController", 5801, "", 0x10006, 0x10006},
      {"10016|a|b|服务|服务中心", "qzrUIServiceCenterViewController", 5801, "服务中心", 0x10006, 0x10006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto nav = qzrMainTabFactory::GetTabBarViewController(0, item(c.text), 1);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(qzrPageIDOf(nav.get()), c.stackID);
    auto page = std::dynamic_pointer_cast<QZRUIBaseViewController>(root(nav));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->className(), c.className);
    EXPECT_EQ(page->nMsgType(), c.msgType);
    EXPECT_EQ(page->nsTitle(), c.title);
    EXPECT_EQ(getVcShowKind(*page), c.showKind);
    if (auto* standIn = dynamic_cast<MainTabStandIn*>(page.get()); standIn && c.showKind == 0x10006 &&
                                                                   c.className == "qzrWebViewController") {
      // The fallback of -1 keeps an unreadable value from passing as the expected 0.
      EXPECT_EQ(standIn->set["setNHasToolbar:"].asInt(-1), 0);
      EXPECT_EQ(standIn->set["setLocalWebURL:"].asText(), "http://127.0.0.1:8123/service/index.htm");
    } else if (standIn) {
      EXPECT_EQ(standIn->set["setNsProfileName:"].asText(), "qzrTableSystemSetting");
    }
  }
}

// A valid entry is refused with flag 0 and with flag 2, and flag 1 does not help an empty
// parameter or the ID 10009. The last line repeats the refused text with flag 1, which shows that
// the flag alone made the difference.
TEST_F(MainTabFactoryTest, OnlyAProfileEntryWithFlagOneBuilds) {
  EXPECT_EQ(qzrMainTabFactory::GetTabBarViewController(0, item("10001|a|b|c"), 0), nullptr);
  EXPECT_EQ(qzrMainTabFactory::GetTabBarViewController(0, item("10001|a|b|c"), 2), nullptr);
  EXPECT_EQ(qzrMainTabFactory::GetTabBarViewController(0, sys::Param(), 1), nullptr);
  EXPECT_EQ(qzrMainTabFactory::GetTabBarViewController(0, item("10009|a|b|c"), 1), nullptr);
  EXPECT_NE(qzrMainTabFactory::GetTabBarViewController(0, item("10001|a|b|c"), 1), nullptr);
}

TEST_F(MainTabFactoryTest, AClassNotBuiltGivesNoTab) {
  // The web page of 0x10006 taken out of the registry, as in a build without it; the
  // service centre of 0x10016 is built.
  sys::ClassRegistry::shared().remove("qzrWebViewController");
  // Only the middle entry drops out, so the service centre moves up to tabs[1].
  useProfile({"10001|a|b|首页", "10006|a|b|设置", "10016|a|b|服务"});
  auto tabs = qzrMainTabFactory::makeTabBarViewController();
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(qzrPageIDOf(tabs[0].get()), 0x10001);
  // Calling front() on an empty vector is undefined, so the stack is checked before its page is
  // read.
  ASSERT_FALSE(tabs[1]->viewControllers().empty());
  EXPECT_EQ(tabs[1]->viewControllers().front()->className(), "qzrUIServiceCenterViewController");
}

// Pushing uses other rules than building a tab. For 10002 with 沪深 the pushed page is titled 行情,
// the fourth field, where the tab takes 沪深. For 10003 the fifth field is not used as a title, and
// 10016 gets message type 10313 where its tab gets 5801. An entry 10001 builds a tab but pushes
// nothing.
TEST_F(MainTabFactoryTest, PushedPagesFollowTheirOwnTable) {
  registerStandIns();
  struct Case {
    std::string text;
    std::string className;  // "" = nothing pushed
    int64_t msgType;
    std::string title;
    int32_t showKind;
  };
  const std::vector<Case> cases = {
      {"10001|a|b|首页", "", 0, "", 0},
      {"10005|a|b|更多", "", 0, "", 0},
      {"10009|a|b|其他", "", 0, "", 0},
      {"10002|a|b|行情|沪深", "qzrMenuViewController_iphone", 12002, "行情", 0x10002},
      {"10003|a|b|资讯|新闻", "qzrZXCenterViewController_iphone", 10318, "", 0x10003},
      {"10004|a|b|交易|交易", "qzrNineCellViewController", 12250, "", 0x10004},
      {"10006|a|b|设置", "qzrWebViewController", 0, "系统设置", 0x10006},
      {"10016|a|b|服务|服务中心", "qzrUIServiceCenterViewController", 10313, "", 0x10006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The stack starts with one plain page, so a size of 1 means nothing was pushed and 2 means
    // one page was.
    auto nav = qzrUINavigationController::create(std::make_shared<QZRUIBaseViewController>());
    qzrMainTabFactory::addViewController(item(c.text), nav);
    if (c.className.empty()) {
      EXPECT_EQ(nav->viewControllers().size(), 1u);
      continue;
    }
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto page = std::dynamic_pointer_cast<QZRUIBaseViewController>(nav->viewControllers().back());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->className(), c.className);
    EXPECT_EQ(page->nMsgType(), c.msgType);
    EXPECT_EQ(page->nsTitle(), c.title);
    EXPECT_EQ(getVcShowKind(*page), c.showKind);
    EXPECT_EQ(getVcShowType(*page).value_or(""), "-3");
  }
}

TEST_F(MainTabFactoryTest, TheTradeGridSizesFollowTheConfiguration) {
  struct Case {
    int entries;
    int col;
    int row;
    int64_t wantCols;
    int64_t wantRows;
  };
  // With 0 for both counts the grid takes 3 columns and as many rows as the entries need, rounded
  // up: 10 entries give 4 rows and 14 give 5. Counts that are set are kept as they are, so 4
  // entries still get 4 columns and 6 rows.
  const std::vector<Case> cases = {
      {10, 0, 0, 3, 4},
      {14, 0, 0, 3, 5},
      {4, 4, 6, 4, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    sys::Value grid = sys::Value::array();
    // Only the number of entries matters here; each one has its own caption and number.
    for (int i = 0; i < c.entries; ++i) grid.push_back("格" + std::to_string(i) + "|" + std::to_string(3000 + i) + "|");
    setConfig(sys::Value{{"QZRTradeGrid", grid}, {"qzrNineCol", c.col}, {"qzrNineRow", c.row}});
    auto nav = qzrMainTabFactory::GetTabBarViewController(0, item("10004|a|b|交易"), 1);
    auto page = std::dynamic_pointer_cast<qzrNineCellViewController>(root(nav));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nCol(), c.wantCols);
    EXPECT_EQ(page->nRow(), c.wantRows);
    EXPECT_EQ(page->fCellSize(), 60);
    EXPECT_EQ(page->pAyNineCell().size(), static_cast<std::size_t>(c.entries));
  }
  // With an empty configuration the page is still built and keeps its cell size of 60, but it has
  // no cells and its column count stays 0, without the fallback to 3.
  setConfig(sys::Value::object());
  auto page = std::dynamic_pointer_cast<qzrNineCellViewController>(
      root(qzrMainTabFactory::GetTabBarViewController(0, item("10004|a|b|交易"), 1)));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->fCellSize(), 60);
  EXPECT_EQ(page->nCol(), 0);
  EXPECT_TRUE(page->pAyNineCell().empty());
}

}  // namespace
