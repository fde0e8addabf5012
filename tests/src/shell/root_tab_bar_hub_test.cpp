// The root tab-bar controller installed as the application's root tab bar: the hub's tab
// messages select their tabs through it and leave the current navigation controller on the
// selected stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "function_pages_fixture.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/window.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"

namespace {

// The service centre is a later page; a base page stands in for it under its name.
class RootHubServiceStandIn : public QZRUIBaseViewController {
public:
  // Reports the name it is registered under, so code that asks the page for its class name sees
  // the service centre and not the base page.
  std::string className() const override { return "qzrUIServiceCenterViewController"; }
};

class RootTabBarHubTest : public shelltest::FunctionPagesTest {
protected:
  void SetUp() override {
    FunctionPagesTest::SetUp();
    sys::ClassRegistry::shared().add(
        "qzrUIServiceCenterViewController",
        [] { return std::static_pointer_cast<sys::Object>(std::make_shared<RootHubServiceStandIn>()); },
        "QZRUIBaseViewController");
    auto profile = QZRTabBarProfile::getShareInstance();
    profile->ayTabBarItem.clear();
    for (const char* text : {"10001|a|b|首页", "10002|a|b|行情", "10004|a|b|交易", "10003|a|b|资讯", "10016|a|b|服务"})
      profile->ayTabBarItem.push_back(QZRPageInfoItem::CreateByString(text));
    auto navs = qzrMainTabFactory::makeTabBarViewController();
    tabs_.clear();
    for (auto& nav : navs) tabs_.emplace_back(qzrPageIDOf(nav.get()), std::static_pointer_cast<qzrUINavigationController>(nav));
    realRoot_ = QZRUIBaseTabBarViewController::create();
    realRoot_->setViewControllers({navs.begin(), navs.end()});
    window_->setRootViewController(realRoot_);
    window_->layoutNow();
    qzrSetRootTabBarController(realRoot_);
  }
  void TearDown() override {
    qzrSetRootTabBarController({});
    FunctionPagesTest::TearDown();
    realRoot_.reset();
    sys::ClassRegistry::shared().remove("qzrUIServiceCenterViewController");
  }
  std::shared_ptr<QZRUIBaseTabBarViewController> realRoot_;
};

TEST_F(RootTabBarHubTest, TabMessagesSelectTheirTabs) {
  // The cases run on one controller without a reset, so 10318 arrives with its tab already
  // selected by 3601. Message 5801 ends on a stack with page ID 0x10006, although the profile text
  // for that tab says 10016.
  const std::vector<std::pair<int64_t, int32_t>> cases = {
      {3601, 0x10003}, {10318, 0x10003}, {12250, 0x10004}, {5801, 0x10006}, {3200, 0x10001}};
  for (const auto& [message, tabID] : cases) {
    SCOPED_TRACE(message);
    QZRUIBaseVCMsg::OnMsg(message, sys::Param(), sys::Param());
    auto nav = qzrCurrentNavigationController();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(qzrPageIDOf(nav.get()), tabID);
    EXPECT_EQ(realRoot_->viewControllers()[static_cast<std::size_t>(realRoot_->selectedIndex())], nav);
  }
}

}  // namespace
