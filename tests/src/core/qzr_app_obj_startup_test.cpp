// The application object's start-up duties: the connections step's parts run in order
// (links, then the start-up request object, the user record and every trading login
// marked logged out), and the hand-over after start-up builds the real root once, 0.3 s
// after the first call, however often the start-up screen calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qzr_app_obj.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/main_loop.h"
#include "support/home_fixture.h"

namespace {

class AppObjStartUpTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    QZRAppObj::setLinkStarter({});
    QZRAppObj::setStartupRequestMaker({});
    QZRAppObj::setRealRootBuilder({});
    HomeTest::TearDown();
  }
};

TEST_F(AppObjStartUpTest, InitConnDataStartsTheLinksThenSetsUpTheServerList) {
  std::vector<std::string> calls;
  QZRAppObj::setLinkStarter([&] { calls.push_back("links"); });
  QZRAppObj::setStartupRequestMaker([&] { calls.push_back("requests"); });
  QZRUserInfoDeal::SetTradeLogState(1, 0x10009);
  ASSERT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0x10009u);
  QZRAppObj::InitConnData();
  EXPECT_EQ(calls, (std::vector<std::string>{"links", "requests"}));
  EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0u) << "every login of the mask 0x9000f is marked logged out";
}

TEST_F(AppObjStartUpTest, TheRealRootIsBuiltOnceAfterTheHandOver) {
  int built = 0;
  QZRAppObj::setRealRootBuilder([&] { ++built; });
  auto app = QZRAppObj::getShareInstance();
  EXPECT_TRUE(app->getInitFlag());
  app->qzrAppObjCallAppViewControl();
  EXPECT_FALSE(app->getInitFlag());
  sys::MainLoop::shared().runFor(0.29);
  EXPECT_EQ(built, 0);
  app->qzrAppObjCallAppViewControl();  // a second finish schedules nothing new
  sys::MainLoop::shared().runFor(0.02);
  EXPECT_EQ(built, 1);
  sys::MainLoop::shared().runFor(1);
  app->Test();
  EXPECT_EQ(built, 1);
}

}  // namespace
