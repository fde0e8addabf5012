// The settings host page (view class and title by message ID, the speed-test title button,
// reading on appearing and writing on leaving) and the pages as the hub opens them, with the
// real classes registered on the hub harness's tab stacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_keychain.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_title_view.h"
#include "charts/qzr_tech_setting.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/button.h"
#include "settings_fixture.h"
#include "shell/qzr_send_to_friend_view.h"
#include "shell/qzr_system_setting_view.h"
#include "shell/qzr_ui_sys_login_view_controller.h"

namespace {

// A settings view that counts the hook's calls.
class CountingSetView : public qzrUIBaseSetView {
public:
  // The same string is the registry key in SetUp() and the name given to setQzrSetViewClass(),
  // which is how the page comes to make this class from a name alone. The three must stay equal.
  std::string className() const override { return "shelltestCountingSetView"; }
  // The flag tells the direction: true counts a read into the form, false a write back to the
  // settings. The tests compare the two counters separately.
  void onReadWriteSettingValue(bool read) override { ++(read ? reads : writes); }
  int reads = 0, writes = 0;
};

// Adds two things to the shared settings fixture: the counting view is known to the class registry
// before a test runs, and the hub's message hook is empty again after it.
class SettingsPageTest : public shelltest::SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // Registered after the base SetUp() with qzrUIBaseSetView as its base class name. The factory
    // hands out a new view each time, so counters start at 0 for every page.
    sys::ClassRegistry::shared().add("shelltestCountingSetView",
                                     [] { return std::static_pointer_cast<sys::Object>(std::make_shared<CountingSetView>()); },
                                     "qzrUIBaseSetView");
  }
  // The hub's slot outlives the test: a recorder writing into a test's locals goes with it.
  void TearDown() override {
    // Cleared before the base class tears down, so that nothing the base teardown does can reach a
    // recorder whose test has already returned.
    qzrPageHub::setOnMsg(nullptr);
    SettingsTest::TearDown();
  }
};

// Runs each message ID through a fresh page and checks what setNMsgType() derives from it: the
// view class, the title and the title bar's type. Title type 513 goes with the speed-test button,
// 257 goes without it, and both ways of triggering the button must send the same hub message.
TEST_F(SettingsPageTest, TheMessageChoosesTheViewTheTitleAndTheTitleButton) {
  struct Case {
    int64_t id;
    std::string viewClass, title;
    int32_t titleType;
  };
  // 5818 and 10313 have titles in the strings table; the others show the built-in ones.
  const std::vector<Case> cases = {
      {5802, "qzrHQSetView", "行情设置", 257},         {5803, "qzrKLineSetView", "K线设置", 257},
      {5807, "qzrSendToFriendView", "好友推荐", 257},  {5810, "qzrServerSettingView", "服务器设置", 513},
      {10311, "qzrServerSettingView", "服务器设置", 513}, {5815, "qzrCheckServerListView", "服务器测速", 257},
      {10312, "qzrCheckServerListView", "服务器测速", 257}, {5818, "qzrSystemSettingView", "系统设置", 257},
      {10313, "qzrSystemSettingView", "系统设置", 257},
  };
  std::vector<int64_t> hubMessages;
  qzrPageHub::setOnMsg([&](int64_t id, const sys::Param&, const sys::Param&) {
    // Only the ID is kept. The list is compared as a whole below, so a message sent twice fails
    // just as a missing one does.
    hubMessages.push_back(id);
    return true;
  });
  // The hook captures this test's locals: it must not outlive the test.
  struct HookReset {
    // A failing ASSERT returns from the test at once, and this destructor runs on that path too.
    // It is declared after hubMessages and so destroyed before it, which means the hook never
    // points at a dead vector.
    ~HookReset() { qzrPageHub::setOnMsg(nullptr); }
  } hookReset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto page = std::make_shared<qzrBaseSetViewController>();
    // Before a message ID is set the page names the plain base view, so the class checked below
    // can only come from setNMsgType().
    EXPECT_EQ(page->qzrSetViewClass(), "qzrUIBaseSetView");
    page->setNMsgType(c.id);
    EXPECT_EQ(page->nMsgType(), c.id);
    EXPECT_EQ(page->qzrSetViewClass(), c.viewClass);
    EXPECT_EQ(page->nsTitle(), c.title);
    // Asks for the page's view before the title bar is read, so the bar is looked at on a page
    // whose view has been loaded.
    page->view();
    auto bar = page->qzrTitleView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->nType(), c.titleType);
    // The page claims the add-stock action on the server pages alone. Calling the method directly
    // on another page must still send nothing, which the empty list below checks.
    EXPECT_EQ(page->responds(qzrOwnerOp::OnBtnAddStock), c.titleType == 513);
    hubMessages.clear();
    page->OnBtnAddStock(nullptr);
    // 5815 is itself a row of the table above: it opens qzrCheckServerListView. A server page
    // (5810 or 10311) therefore leads to the speed-test page by way of the hub.
    EXPECT_EQ(hubMessages, c.titleType == 513 ? std::vector<int64_t>{5815} : std::vector<int64_t>{});
    // The title bar's "测速" button on the server pages.
    auto* button = dynamic_cast<ui::Button*>(bar->viewWithTag(qzrBaseSetViewController::kSpeedTestButtonTag));
    // Compares both ways: a missing button fails on the 513 pages, and an unexpected one fails on
    // the 257 pages.
    ASSERT_EQ(button != nullptr, c.titleType == 513);
    if (button) {
      EXPECT_FALSE(button->isHidden());
      // The direct OnBtnAddStock() call has already recorded a 5815. Without clearing, the tap
      // would give two entries and the comparison with one would fail.
      hubMessages.clear();
      button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      EXPECT_EQ(hubMessages, std::vector<int64_t>{5815});
    }
  }
  // Another ID keeps the class and the title.
  auto page = std::make_shared<qzrBaseSetViewController>();
  // 5801 has no row in the table. It replaces the stored ID, but the class and title chosen by
  // 5803 stay, so the ID and the view can differ after such a call.
  page->setNMsgType(5803);
  page->setNMsgType(5801);
  EXPECT_EQ(page->nMsgType(), 5801);
  EXPECT_EQ(page->qzrSetViewClass(), "qzrKLineSetView");
  EXPECT_EQ(page->nsTitle(), "K线设置");
}

// Follows the page through one visit with the counting view: one read once it is shown and no
// write, then one write and no further read once it has left.
TEST_F(SettingsPageTest, TheViewReadsOnAppearingAndWritesBeforeLeaving) {
  auto page = std::make_shared<qzrBaseSetViewController>();
  page->setNMsgType(5802);
  // Must follow setNMsgType(), which picks a view class of its own (qzrHQSetView for 5802) and
  // would overwrite the counting class.
  page->setQzrSetViewClass("shelltestCountingSetView");
  current()->pushViewController(page, false);
  window_->layoutNow();
  // Work queued on the main loop is run before the counters are read, so a read that was only
  // posted is counted as well.
  sys::MainLoop::shared().drain();
  auto view = std::dynamic_pointer_cast<CountingSetView>(page->qzrSetView());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->reads, 1);
  EXPECT_EQ(view->writes, 0);
  // Below the title bar, over the rest of the page.
  EXPECT_EQ(view->frame().origin.y, page->titleBarBottom());
  EXPECT_EQ(view->frame().maxY(), page->qzrBounds().maxY());
  leave(page);
  EXPECT_EQ(view->reads, 1);
  EXPECT_EQ(view->writes, 1);
}

// Covers a settings view used alone, with no page to tell it that it is leaving: letting go of the
// last reference has to store the edited field.
TEST_F(SettingsPageTest, AViewReleasedWithoutItsPageWritesItsValues) {
  auto view = std::make_shared<qzrSystemSettingView>();
  view->setFrame(gfx::Rect(0, 0, 320, 480));
  ASSERT_TRUE(view->qzrTableView());
  // The edit is relative to the stored value, so it is a real change whatever the default is. A
  // default of 2, for example, becomes 7.
  const uint64_t day = qzrTechSetting::getInstance().nTechCustomDay();
  view->qzrTableView()->setEditorText(std::to_string(day + 5), std::nullopt, 2000);
  view.reset();
  EXPECT_EQ(qzrTechSetting::getInstance().nTechCustomDay(), day + 5);
  // Drops the settings held in memory, so the second check can pass only if the value was written
  // to disk.
  qzrTechSetting::resetForTests();
  EXPECT_EQ(qzrTechSetting::getInstance().nTechCustomDay(), day + 5) << "saved";
}

// The counterpart of the test above: a view that has already written when its page left must not
// write a second time on release, or it would undo changes made in between.
TEST_F(SettingsPageTest, AViewThatLeftWithItsPageDoesNotWriteAgainWhenItGoes) {
  auto page = openSettings(5818);
  auto view = std::dynamic_pointer_cast<qzrSystemSettingView>(page->qzrSetView());
  ASSERT_TRUE(view);
  leave(page);
  // Changed elsewhere after the page left: the old form must not put its values back.
  qzrTechSetting::getInstance().setNRequestTimer(25);
  // The page, the local pointer and the navigation history can each keep the view alive. All three
  // let go before the check, and the drain runs what is still queued, so a late write would show
  // up as an interval other than 25.
  page.reset();
  view.reset();
  qzrUINavigationController::history().clear();
  sys::MainLoop::shared().drain();
  EXPECT_EQ(qzrTechSetting::getInstance().nRequestTimer(), 25);
}

// Opens the pages through the hub instead of building them by hand, and checks that each lands on
// top of the service tab's stack with its view and form made. Message 5807 is left to the next
// test because login pages can come before it.
TEST_F(SettingsPageTest, TheHubOpensEachSettingsPageOnTheServiceTab) {
  struct Case {
    int64_t id;
    std::string viewClass;
  };
  const std::vector<Case> cases = {{5802, "qzrHQSetView"},          {5803, "qzrKLineSetView"},
                                   {5810, "qzrServerSettingView"},  {10311, "qzrServerSettingView"},
                                   {5818, "qzrSystemSettingView"},  {10313, "qzrSystemSettingView"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto page = openSettings(c.id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), c.id);
    EXPECT_EQ(current(), tab(kQzrTabService));
    EXPECT_EQ(current()->topViewController(), page.get());
    ASSERT_TRUE(page->qzrSetView());
    EXPECT_EQ(page->qzrSetView()->className(), c.viewClass);
    EXPECT_TRUE(page->qzrSetView()->qzrTableView()) << "the form is made";
    // Each page leaves before the next ID is opened, so the check of the top page is not met by
    // one left over from the previous case.
    leave(page);
  }
}

// The same message, 5807, opens one of three pages depending on the login state. The gates are
// tried in order: trading login first, then system login, then the settings page itself.
TEST_F(SettingsPageTest, FriendRecommendationPassesTheLoginGatesFirst) {
  struct Case {
    std::string name;
    // A set of bits: 0 is no login, 1 the trading login alone, and kQzrLoginSystem | 1 both.
    uint64_t logins;
    std::string mobile;
    std::string shown;  // the page class the message opens
  };
  const std::vector<Case> cases = {
      {"no trading login: the trading login first", 0, "", "qzrUITradeLogindViewController"},
      {"no system login: the mobile-number login", 1, "", "qzrUISysLoginViewController"},
      {"both logins: the settings page", kQzrLoginSystem | 1, "13800138000", "qzrBaseSetViewController"},
  };
  setConfig(sys::Value::object(), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useDevice(false);
    setLogin(c.logins);
    // The mobile number is put both in the user data and in the key chain, so the two sources
    // agree in each case. An empty text stands for no number and also replaces the one a previous
    // case left.
    qzrUserData::getShareClass()->setNsMobileCode(c.mobile);
    qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(c.mobile));
    QZRUIBaseVCMsg::OnMsg(5807);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    // The tabs' own root pages are filtered out, so what remains is just what the message opened.
    // Comparing the whole list also catches a login page opened together with the settings page.
    std::vector<std::string> shown;
    for (auto& page : shownPages())
      if (page->className() != "hubtestTabRoot") shown.push_back(page->className());
    EXPECT_EQ(shown, std::vector<std::string>{c.shown});
    auto pages = shownPagesOf<qzrBaseSetViewController>();
    // Only the last case has a settings page. In the two login cases the list is empty and there
    // is no view to look for.
    if (!pages.empty()) EXPECT_TRUE(viewOf<qzrSendToFriendView>(pages.back()));
  }
}

}  // namespace
