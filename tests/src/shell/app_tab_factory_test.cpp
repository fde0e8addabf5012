// The tablet's tab pages: the page ID of a profile entry chooses the page, its set-up and its
// wrapper; entries whose class is not built give no tab and the rest keep their order.
#include "shell/qzr_app_tab_factory.h"

#include <gtest/gtest.h>

#include <map>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/navigation_controller.h"
#include "shell/qzr_menu_view_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar_item.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A page standing in for a class a later part builds; it keeps what is set on it by name.
class AppTabStandIn : public QZRUIBaseViewController {
public:
  explicit AppTabStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  // Keyed by the full setter name with its trailing colon, such as "setNPageType:". A second call
  // of the same setter overwrites the first value.
  std::map<std::string, sys::Param> set;

private:
  std::string name_;
};

// Registration and TearDown both walk this list, so a name added here is also removed again after
// the test.
const std::vector<std::string>& appTabStandInNames() {
  static const std::vector<std::string> names = {
      "QZRUIReportViewController",        "qzrUITradeViewController_iPad", "qzrUIRZRQTradeViewController_iPad",
      "qzrUIDVQViewController",           "qzrUITQViewController",         "qzrUIServiceCenterViewController_iPad",
      "qzrUIDVQSWebVC",                   "qzrUIServiceCenterViewController"};
  return names;
}
const std::vector<std::string>& appTabStandInSetters() {
  static const std::vector<std::string> setters = {"setNTransType:", "setNPageType:", "setNsProfileName:"};
  return setters;
}

// The helpers work on process-wide singletons: the class registry, the hooks, the tab bar profile
// and the configuration. Each test therefore sets up the profile or configuration it depends on
// before it calls the factory.
class AppTabFactoryTest : public ShellTest {
protected:
  void TearDown() override {
    for (const auto& name : appTabStandInNames()) {
      sys::ClassRegistry::shared().remove(name);
      for (const auto& setter : appTabStandInSetters()) sys::Hooks::remove(name, setter);
    }
    ShellTest::TearDown();
  }
  // The creating lambda holds its own copy of the name, because it runs later, when the factory
  // asks for the class and the argument may be gone.
  static void registerStandIn(const std::string& name) {
    sys::ClassRegistry::shared().add(
        name, [name] { return std::static_pointer_cast<sys::Object>(std::make_shared<AppTabStandIn>(name)); },
        "QZRUIBaseViewController");
    for (const auto& setter : appTabStandInSetters()) {
      // The hook stores the value under the setter's own name, which lets a test read back what
      // the factory set on a page without the real class.
      sys::Hooks::add<AppTabStandIn>(name, setter, [setter](AppTabStandIn& page, const sys::Param& v) {
        page.set[setter] = v;
      });
    }
  }
  static void registerStandIns() {
    for (const auto& name : appTabStandInNames()) registerStandIn(name);
  }
  static std::shared_ptr<QZRPageInfoItem> item(const std::string& text) { return QZRPageInfoItem::CreateByString(text); }
  // Clears the shared profile first, so a second call within one test replaces the entries instead
  // of adding to them.
  static void useProfile(const std::vector<std::string>& texts) {
    auto profile = QZRTabBarProfile::getShareInstance();
    profile->ayTabBarItem.clear();
    for (const auto& t : texts) profile->ayTabBarItem.push_back(item(t));
  }
  static void setConfig(const sys::Value& dict) { QZRCSystermConfig::getShareClass()->setPDict(dict); }
  // Gives null for a null controller as well as for an empty stack, so the result of tab() can be
  // passed in directly and checked once.
  static std::shared_ptr<ui::ViewController> root(const std::shared_ptr<ui::NavigationController>& nav) {
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : nullptr;
  }
  // The flag defaults to 1, the value with which a known entry builds; the tests pass 0 and 2 to
  // see it refused.
  static std::shared_ptr<ui::NavigationController> tab(const std::string& text, long flag = 1) {
    return qzrAppTabFactory::GetTabBarViewController(0, item(text), flag);
  }
};

TEST_F(AppTabFactoryTest, EachPageIDBuildsItsPageSetUpAndWrapper) {
  registerStandIns();
  // App is a qzrUINavigationController whose page ID stays 0, AppID is the same type carrying the
  // entry's ID, and Plain is a navigation controller of another type.
  enum Wrap { App, AppID, Plain };
  struct Case {
    std::string text;
    std::string className;
    Wrap wrap;
    std::string title;  // the page's title ("" = none set)
    int64_t transType;  // -1 = not set
    int64_t pageType;   // -1 = not set
  };
  // The first field of an entry is the page ID in hexadecimal, so "8000" is expected back as page
  // type 0x8000. The two "10006" rows differ only in a fifth field: with it the page takes that
  // text as its title, without it the title stays empty.
  const std::vector<Case> cases = {
      {"1|a|b|沪深", "QZRUIReportViewController", App, "沪深", 1, 0x1},
      {"4|a|b|板块", "QZRUIReportViewController", App, "板块", 0, 0x4},
      {"8000|a|b|港股", "QZRUIReportViewController", App, "港股", 1, 0x8000},
      {"100|a|b|交易", "qzrUITradeViewController_iPad", App, "交易", -1, -1},
      {"101|a|b|融资", "qzrUIRZRQTradeViewController_iPad", App, "融资", -1, -1},
      {"1000|a|b|资讯", "qzrZXCenterViewController", App, "资讯", -1, -1},
      {"1001|a|b|投顾", "qzrUIDVQViewController", Plain, "投顾", -1, -1},
      {"1002|a|b|空", "QZRUIBaseViewController", App, "", -1, -1},
      {"1005|a|b|空", "QZRUIBaseViewController", App, "", -1, -1},
      {"1010|a|b|调仓", "qzrUITQViewController", Plain, "调仓", -1, -1},
      {"4000|a|b|服务", "qzrUIServiceCenterViewController_iPad", App, "服务", -1, -1},
      {"10000|a|b|网页", "qzrUIDVQSWebVC", App, "网页", -1, -1},
      {"10001|a|b|首页", "qzrHomePageViewController_iphone", AppID, "", -1, -1},
      {"10003|a|b|资讯", "qzrZXCenterViewController_iphone", AppID, "", -1, -1},
      {"10006|a|b|设置", "qzrUIServiceCenterViewController", AppID, "", -1, -1},
      {"10006|a|b|设置|系统设置", "qzrUIServiceCenterViewController", AppID, "系统设置", -1, -1},
      {"10008|a|b|空", "QZRUIBaseViewController", App, "", -1, -1},
      {"10013|a|b|空", "QZRUIBaseViewController", App, "", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto nav = tab(c.text);
    ASSERT_NE(nav, nullptr);
    auto page = std::dynamic_pointer_cast<QZRUIBaseViewController>(root(nav));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->className(), c.className);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_NE(dynamic_cast<QZRUITabBarItem*>(&nav->tabBarItem()), nullptr);
    EXPECT_EQ(getVcShowType(*page).value_or(""), "-3");
    auto* appNav = dynamic_cast<qzrUINavigationController*>(nav.get());
    EXPECT_EQ(appNav != nullptr, c.wrap != Plain);
    // For "10001|a|b|首页" the expected ID is 0x10001, since that row is AppID; "1000|a|b|资讯" is App
    // and must give 0.
    EXPECT_EQ(qzrPageIDOf(nav.get()), c.wrap == AppID ? static_cast<int32_t>(qzrScanHexPageID(c.text)) : 0);
    EXPECT_EQ(page->nsTitle(), c.title);
    // Null for pages built from their real class, such as "qzrZXCenterViewController", so it is
    // asserted only in the branches that read the recorded setters.
    auto* standIn = dynamic_cast<AppTabStandIn*>(page.get());
    if (c.transType >= 0) {
      ASSERT_NE(standIn, nullptr);
      EXPECT_EQ(standIn->set["setNTransType:"].asInt(-1), c.transType);
      EXPECT_EQ(standIn->set["setNPageType:"].asInt(-1), c.pageType);
    }
    if (c.className == "qzrUIServiceCenterViewController") {
      ASSERT_NE(standIn, nullptr);
      EXPECT_EQ(standIn->set["setNsProfileName:"].asText(), "qzrTableSystemSetting");
      EXPECT_EQ(page->nMsgType(), 5801);
    }
  }
  EXPECT_TRUE(qzrmsg::undeclaredCalls().empty());
}

TEST_F(AppTabFactoryTest, TheRankingTabHidesItsMenus) {
  auto nav = tab("10002|a|b|行情|沪深");
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(qzrPageIDOf(nav.get()), 0x10002);
  auto menu = std::dynamic_pointer_cast<qzrMenuViewController_iphone>(root(nav));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->nsTitle(), "综合排名");
  EXPECT_EQ(menu->nsHiddenMenuID(), "1|12|5|10|13");
}

TEST_F(AppTabFactoryTest, OnlyAProfileEntryWithFlagOneAndAKnownIDBuilds) {
  registerStandIns();
  EXPECT_EQ(tab("10001|a|b|c", 0), nullptr);
  EXPECT_EQ(tab("10001|a|b|c", 2), nullptr);
  EXPECT_EQ(qzrAppTabFactory::GetTabBarViewController(0, sys::Param(), 1), nullptr);
  // An object of another type than the profile entry must be turned down, just like the empty
  // parameter above.
  EXPECT_EQ(qzrAppTabFactory::GetTabBarViewController(0, std::make_shared<QZRUIBaseViewController>(), 1), nullptr);
  for (const char* text : {"1003|a|b|c", "1004|a|b|c", "10005|a|b|c", "10016|a|b|c", "0|a|b|c"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tab(text), nullptr);
  }
  // The counter-check: the same text builds with flag 1, so the nulls for flags 0 and 2 come from
  // the flag and not from the entry.
  EXPECT_NE(tab("10001|a|b|c"), nullptr);
}

TEST_F(AppTabFactoryTest, AProfileGivesTabsInItsOrderWithoutClassesNotBuilt) {
  useProfile({"10001|a|b|首页", "10002|a|b|排名", "10004|a|b|交易"});
  auto tabs = qzrAppTabFactory::makeTabBarViewController();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(qzrPageIDOf(tabs[0].get()), 0x10001);
  EXPECT_EQ(qzrPageIDOf(tabs[1].get()), 0x10002);
  EXPECT_EQ(qzrPageIDOf(tabs[2].get()), 0x10004);

  // No class "qzrUIDVQViewController" is built: its entry gives no tab.
  useProfile({"10001|a|b|首页", "1001|a|b|投顾", "10003|a|b|资讯"});
  tabs = qzrAppTabFactory::makeTabBarViewController();
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(root(tabs[0])->className(), "qzrHomePageViewController_iphone");
  EXPECT_EQ(root(tabs[1])->className(), "qzrZXCenterViewController_iphone");
  // The entry leaves the profile too, so the strip and the tab indexes match the tabs.
  auto& items = QZRTabBarProfile::getShareInstance()->ayTabBarItem;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->nPageID, 0x10001u);
  EXPECT_EQ(items[1]->nPageID, 0x10003u);
  // The entry stood at index 2 of three; with the middle one erased it is at 1, the same index as
  // its tab.
  EXPECT_EQ(QZRTabBarProfile::getShareInstance()->GetTabItemIndexByID(0x10003), 1);

  useProfile({});
  EXPECT_TRUE(qzrAppTabFactory::makeTabBarViewController().empty());
}

TEST_F(AppTabFactoryTest, TheNineCellTabTakesTheTradeGridOfTheConfiguration) {
  struct Case {
    int entries;
    int64_t wantRows;
  };
  // Rows are the entries divided by three columns, rounded up: 10 entries need 4 rows and 14 need
  // 5.
  for (const auto& c : std::vector<Case>{{10, 4}, {14, 5}}) {
    SCOPED_TRACE(c.entries);
    sys::Value grid = sys::Value::array();
    // Builds entries such as "格0|3000|" and "格1|3001|", so each cell has its own text and number.
    for (int i = 0; i < c.entries; ++i) grid.push_back("格" + std::to_string(i) + "|" + std::to_string(3000 + i) + "|");
    setConfig(sys::Value{{"QZRTradeGrid", grid}, {"qzrNineCol", 3}});
    auto page = std::dynamic_pointer_cast<qzrNineCellViewController>(root(tab("10004|a|b|交易")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nCol(), 3);
    EXPECT_EQ(page->nRow(), c.wantRows);
    EXPECT_EQ(page->fCellSize(), 60);
    EXPECT_EQ(page->nsTitle(), "委托交易");
    // The cells are not padded to fill the grid: 10 entries on 4 rows of 3 stay 10, not 12.
    EXPECT_EQ(page->pAyNineCell().size(), static_cast<std::size_t>(c.entries));
  }
  // Without the array the page keeps its own defaults and gets no title.
  setConfig(sys::Value::object());
  auto page = std::dynamic_pointer_cast<qzrNineCellViewController>(root(tab("10004|a|b|交易")));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->fCellSize(), 60);
  // The empty dictionary also lacks "qzrNineCol", so the column count stays 0, while the cell size
  // of 60 is the same with and without a grid.
  EXPECT_EQ(page->nCol(), 0);
  EXPECT_EQ(page->nsTitle(), "");
  EXPECT_TRUE(page->pAyNineCell().empty());
}

}  // namespace
