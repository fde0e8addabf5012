// An information item through the hub's 3602: the article page for kind 0, the phone list
// page titled by the item for kind 1, nothing for other kinds.
#include <gtest/gtest.h>

#include <memory>

#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "web/qzr_info_base.h"
#include "web/qzr_web_registration.h"

namespace {

// Adds the two information pages to the hub harness, so that pagesOf() and pageOf() can tell which
// page a 3602 message opened.
class InfoHubTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    hubtest::registerPages({"qzrZXContentViewController", "qzrZXCenterViewController_iphone"});
  }
};

TEST_F(InfoHubTest, ItemKindChoosesThePage) {
  auto article = std::make_shared<qzrInfoItem>();
  article->nIsIndex = 0;
  article->InfoContent = "央行开展逆回购操作";
  QZRUIBaseVCMsg::OnMsg(3602, sys::Param(article), sys::Param());
  ASSERT_EQ(pagesOf("qzrZXContentViewController").size(), 1u);
  // The other page is checked as well, so a message that opened both would fail.
  EXPECT_TRUE(pagesOf("qzrZXCenterViewController_iphone").empty());

  auto column = std::make_shared<qzrInfoItem>();
  column->nIsIndex = 1;
  column->InfoContent = "要闻精选";
  QZRUIBaseVCMsg::OnMsg(3602, sys::Param(column), sys::Param());
  auto list = pageOf("qzrZXCenterViewController_iphone");
  ASSERT_TRUE(list);
  // The item's InfoContent must reach the page through its setNsTitle: hook.
  EXPECT_EQ(list->textOf("setNsTitle:"), "要闻精选");

  auto other = std::make_shared<qzrInfoItem>();
  other->nIsIndex = 2;
  QZRUIBaseVCMsg::OnMsg(3602, sys::Param(other), sys::Param());
  // The pages opened by the first two messages are still recorded, so both counts stay at 1 when
  // kind 2 opens nothing.
  EXPECT_EQ(pagesOf("qzrZXContentViewController").size(), 1u);
  EXPECT_EQ(pagesOf("qzrZXCenterViewController_iphone").size(), 1u);
}

}  // namespace
