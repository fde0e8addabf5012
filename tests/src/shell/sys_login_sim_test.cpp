// The mobile-number login against qzr-sim in-process on the phone: a gated message shows the
// login page, the code from the simulator's message logs the number in and the held message
// opens; a restart logs in again from the stored record; an expired log volume brings the
// application delegate's login-failure alert, once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/alert_view.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "sim/engine/simulator.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;

class SysLoginSimTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    QzrLinkTokenTable::shared().reset();
    qzrSetBundleName("WKVN_iphone");
    QZRCSystermConfig::freeShareClass();
    QZRCSystermConfig::getShareClass();
    ASSERT_TRUE(simulator.start({{sim::Role::Trade, 0}}));
    hubtest::registerPages({"qzrUIStockBuySellViewController"});
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(sim::Role::Trade));
    auto comm = qzrMoblieStockComm::getShareInstance();
    comm->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
  }
  void TearDown() override {
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // Lets the answers in flight arrive, then the form's 0.5 s step run.
  void finishSteps() {
    qzrtest::settle();
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    qzrtest::settle();
  }
  std::shared_ptr<qzrUISysLoginViewController> loginPage() const {
    auto pages = shownPagesOf<qzrUISysLoginViewController>();
    return pages.empty() ? nullptr : pages.back();
  }

  sim::Simulator simulator;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(SysLoginSimTest, TheCodeFromTheSimulatorLogsInAndOpensTheHeldPage) {
  setLogin(kQzrLoginStock);
  QZRUIBaseVCMsg::OnMsg(3803);
  window_->layoutNow();
  auto page = loginPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Presented);
  EXPECT_FALSE(pageOf("qzrUIStockBuySellViewController"));
  auto view = page->pLoginView();
  view->pLoginView()->setEditorText("13800138000", std::nullopt, kQzrSysLoginMobileTag);
  view->GetYZM();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  const std::string code = sim::SimMobileLogins::codeFor("13800138000");
  EXPECT_NE(shownMessage().find(code), std::string::npos) << shownMessage();
  answerMessage(0);
  view->pLoginView()->setEditorText(code, std::nullopt, kQzrSysLoginCodeTag);
  view->OnLogin();
  ASSERT_TRUE(pumpUntil([&] { return simulator.mobileLogins().logVolume("13800138000").has_value(); }));
  qzrtest::settle();
  ASSERT_TRUE(pumpUntil([&] { return qzrLogVolume() == *simulator.mobileLogins().logVolume("13800138000"); }));
  finishSteps();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
  EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
  auto held = pageOf("qzrUIStockBuySellViewController");
  ASSERT_TRUE(held);

  // A restart: the record is read again and the login repeated from it.
  QZRUserInfoDeal::SetTradeLogState(0, ~uint64_t(0), false);
  qzrSetLogVolume(-1);
  qzrUserData::freeShareClass();
  QZRUserInfoDeal::SaveAndLoadLogin(true);
  ASSERT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
  auto again = std::make_shared<qzrUISysLoginView>();
  again->setBIsServiceVC(true);
  window_->addSubview(again);
  again->setFrame(gfx::Rect(0, 64, 320, 400));
  again->OnAutoLogin();
  ASSERT_TRUE(pumpUntil([&] { return qzrLogVolume() > 0; }));
  finishSteps();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  auto autoLogins = 0;
  for (const auto& r : simulator.requests())
    if (r.request.action == 40100) ++autoLogins;
  EXPECT_EQ(autoLogins, 1);
  again->removeFromSuperview();
}

TEST_F(SysLoginSimTest, AnExpiredVolumeShowsTheLoginFailureAlertOnce) {
  auto appDelegate = qzrAppDelegate::create(window_);
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiCheckUserLoginFail, [&](const sys::Notification& n) { appDelegate->CheckUserLoginState(n); });
  auto view = std::make_shared<qzrUISysLoginView>();
  window_->addSubview(view);
  view->setFrame(gfx::Rect(0, 64, 320, 400));
  view->pLoginView()->setEditorText("13900139000", std::nullopt, kQzrSysLoginMobileTag);
  view->pLoginView()->setEditorText("666666", std::nullopt, kQzrSysLoginCodeTag);
  qzrUserData::getShareClass()->setIUserType(1);
  view->OnLogin();
  ASSERT_TRUE(pumpUntil([&] { return qzrLogVolume() > 0; }));
  finishSteps();
  ASSERT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  EXPECT_EQ(qzrUserData::getShareClass()->nsPassword(), "666666");

  simulator.mobileLogins().expireAll();
  const std::string volume = std::to_string(qzrLogVolume());
  view->CheckLoginState(volume);
  ASSERT_TRUE(pumpUntil([&] { return ui::Alerts::topAlert() != nullptr; }));
  view->CheckLoginState(volume);
  qzrtest::settle();
  int failureAlerts = 0;
  for (const auto& alert : ui::Alerts::history())
    if (alert->tag() == qzrAppDelegate::kLoginFailAlertTag) ++failureAlerts;
  EXPECT_EQ(failureAlerts, 1);
  EXPECT_EQ(ui::Alerts::topAlert()->message(), "登录已失效");
  EXPECT_EQ(qzrLogVolume(), -1);
  view->removeFromSuperview();
  token.reset();
}

}  // namespace
