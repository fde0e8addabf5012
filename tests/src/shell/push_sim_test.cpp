// The push object against qzr-sim in-process on the shared trading link, with pushes handed
// over by the platform's remote-notification stand-in in its order of states: the device
// registers (44802 -> 44804, 10120 -> 44804) and the sim holds token and device; an account
// binding stores the sim's push id; the sample pushes show their banner in use, open the
// stock page from the background through 41048 and 12051, and a trade notice refreshes an
// open buy/sell page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_zj_account_info.h"
#include "hub_harness.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/resources.h"
#include "platform/sys/value.h"
#include "platform/sys/value_text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/text_view.h"
#include "shell/qzr_app_obj_service.h"
#include "shell/qzr_push_data_obj.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"

namespace {

// The application delegate's part in pushes: token and payloads go to the push object.
class PushSimForwarder : public ui::ApplicationDelegate {
public:
  void applicationDidRegisterForRemoteNotifications(const std::string& token) override {
    qzrPushDataObj::getShareInstance()->qzrRegistPushSucc(token);
  }
  void applicationDidReceiveRemoteNotification(const sys::Value& payload) override {
    qzrPushDataObj::getShareInstance()->qzrDidRecivePushData(payload);
  }
};

sys::Value pushSimSample(const std::string& name) {
  std::ifstream in(sys::Resources::root() / "push" / (name + ".json"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return sys::Value::parse(text, nullptr, false);
}

class PushSimTest : public hubtest::HubTest, protected qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    ASSERT_TRUE(startSimulatorWithTradeLink());
    hubtest::registerPages({"qzrUIFenShiViewController_iphone", "qzrUIStockBuySellViewController",
                            "qzrWebViewController", "qzrUITradeLogindViewController"});
    // The push-detail page's address.
    setConfig({{"qzrPushInfo", "http://127.0.0.1:%d/qzrsite/push/detail.htm?type=%@&id=%@"}});
    ui::Application::shared().setDelegate(forwarder);
    ui::Device::current().setRemoteNotificationToken("<ab12cd34 ef56ab78>");
    push = qzrPushDataObj::getShareInstance();
    push->qzrRegistPush();
  }
  void TearDown() override {
    qzrStatusBar::dismiss();
    push.reset();
    qzrPushDataObj::freeShareInstance();
    QZRAppObjService::freeShareInstance();
    stopSimulator();
    HubTest::TearDown();
  }

  // Registers the device as start-up does: a unique id from the sim, then the token.
  std::string registerDevice() {
    push->qzrRequestUniqueId();
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return stored(kQzrKeyChainUniqueID) != ""; }));
    return stored(kQzrKeyChainUniqueID);
  }
  static std::string stored(std::string_view item) {
    auto v = qzrKeyChain::load(item);
    return v ? sys::asText(&*v) : std::string();
  }
  std::size_t countOf(int action) const { return simRequestsOf(action).size(); }

  std::shared_ptr<PushSimForwarder> forwarder = std::make_shared<PushSimForwarder>();
  std::shared_ptr<qzrPushDataObj> push;
};

TEST_F(PushSimTest, TheDeviceRegistersAndTheSimHoldsTokenAndDevice) {
  EXPECT_EQ(push->deviceToken(), "ab12cd34 ef56ab78");
  const std::string id = registerDevice();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(simulator.push().issuedIds(), std::vector<std::string>{id});
  // The id's answer sends the device at once.
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return countOf(44804) == 1; }));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return simulator.push().device(id).has_value(); }));
  auto device = simulator.push().device(id);
  EXPECT_EQ(device->token, "ab12cd34 ef56ab78");
  EXPECT_EQ(device->certType, "1");
  EXPECT_FALSE(device->resolution.empty());

  // Start-up's end: 10120 with the id, then 44804; the 10120 answer sends 44804 once more.
  sys::NotificationCenter::shared().post(kQzrOnSendDeviceToken, sys::Param(std::string("FinishInit")));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return countOf(10120) == 1 && countOf(44804) == 3; }));
  EXPECT_EQ(lastSimRequest(10120).field("uniqueid"), id);
  auto token = simulator.push().token("ab12cd34 ef56ab78");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->uniqueId, id);
}

TEST_F(PushSimTest, AnAccountBindingStoresTheSimsPushIdOnlyWithALogin) {
  const std::string id = registerDevice();
  push->qzrSendUniqueIdWithAccount(sys::Value{{"account", "10880001"}, {"khbranch", "0001"}});
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return simulator.push().pid(id, "10880001").has_value(); }));
  qzrtest::settle();
  EXPECT_EQ(stored(std::string(kQzrKeyChainPID) + "-10880001"), "") << "no trading login";

  qzrZJAccountInfo account;
  account.setNsAccount("10880001");
  qzrJYLoginInfo::SetCurJYLoginInfo(0, 0, &account);
  push->qzrSendUniqueIdWithAccount(sys::Value{{"account", "10880001"}, {"khbranch", "0001"}});
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return stored(std::string(kQzrKeyChainPID) + "-10880001") != ""; }));
  EXPECT_EQ(stored(std::string(kQzrKeyChainPID) + "-10880001"), *simulator.push().pid(id, "10880001"));

  push->qzrRequestSignOutTrade("10880001");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !simulator.push().signOuts().empty(); }));
  EXPECT_FALSE(simulator.push().pid(id, "10880001"));
  qzrJYLoginInfo::clearAllLogins();
}

// The detail is asked while the device registration's 44804 is still in flight: each gets
// its own answer.
TEST_F(PushSimTest, ASamplePushInUseShowsItsBannerAndATapOpensTheStock) {
  registerDevice();
  ui::Application::shared().deliverRemoteNotification(pushSimSample("stock-alert"));
  auto bar = qzrStatusBar::sharedView();
  ASSERT_TRUE(bar->isShowing());
  EXPECT_EQ(bar->stringLabel()->text(), "浦发银行(600000)涨幅超过5%");
  EXPECT_EQ(bar->qzrDelegate(), push);
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 1);
  EXPECT_EQ(countOf(41048), 0u);
  push->qzrStatusBarClicked(bar.get());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return pageOf("qzrUIFenShiViewController_iphone") != nullptr; }));
  EXPECT_EQ(lastSimRequest(41048).field("socid"), "A20261215001");
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(PushSimTest, APushOpenedFromTheBackgroundOpensTheStockPage) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    recordSentMessages();
    auto& app = ui::Application::shared();
    app.enterBackground();
    app.openFromRemoteNotification(pushSimSample("stock-alert"));
    EXPECT_FALSE(qzrStatusBar::sharedView()->isShowing()) << "no banner for an opened push";
    ASSERT_TRUE(qzrtest::pumpUntil([&] {
      for (const auto& m : sent_)
        if (m.id == 12051) return true;
      return false;
    }));
    for (const auto& m : sent_) {
      if (m.id == 12051) {
        EXPECT_EQ(m.w, "stock:600000");
      }
    }
    if (!pad) {
      auto page = pageOf("qzrUIFenShiViewController_iphone");
      ASSERT_TRUE(page);
      EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    }
    // A plain message opens the push-detail web page with its attachment.
    app.enterBackground();
    app.openFromRemoteNotification(pushSimSample("message"));
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return pageOf("qzrWebViewController") != nullptr; }));
  }
}

TEST_F(PushSimTest, ATradeNoticeRefreshesAnOpenBuySellPage) {
  int refreshed = 0;
  sys::Hooks::addFn("qzrUIStockBuySellViewController", "qzrRefreshData",
                    [&](sys::Object&, const std::vector<sys::Param>&) -> std::optional<sys::Param> {
                      ++refreshed;
                      return std::nullopt;
                    });
  auto page = std::make_shared<hubtest::RecordingPage>("qzrUIStockBuySellViewController");
  current()->pushViewController(page, false);
  ui::Application::shared().deliverRemoteNotification(pushSimSample("trade-notice"));
  EXPECT_EQ(refreshed, 1);
  auto bar = qzrStatusBar::sharedView();
  EXPECT_TRUE(bar->isShowing());
  EXPECT_EQ(bar->qzrDelegate(), nullptr) << "a tap on it opens nothing";
  // Another notice with the page gone: the banner can be tapped again.
  current()->popViewControllerAnimated(false);
  ui::Application::shared().deliverRemoteNotification(pushSimSample("trade-notice"));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(bar->qzrDelegate(), push);
  sys::Hooks::remove("qzrUIStockBuySellViewController", "qzrRefreshData");
}

}  // namespace
