// The mobile-number login against qzr-sim in-process on the phone: a gated message shows the
// login page, the code from the simulator's message logs the number in and the held message
// opens; a restart logs in again from the stored record; an expired log volume brings the
// application delegate's login-failure alert, once. On phone and tablet, each step of the
// login that the server does not answer in time, or whose connection closes, is given up and
// told.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_wait_indicator.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/alert_view.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_ui_service_center_view_controller_ipad.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "sim/engine/sim_accounts.h"
#include "sim/engine/simulator.h"
#include "support/comm/login_fates.h"
#include "trade/qzr_trade_search_view.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;

// The service centre's query behind its login, standing in for the real one: shown, it asks
// nothing.
class SysLoginQueryStandIn : public qzrTradeSearchView {
public:
  void OnRequestData() override {}
};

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

  // Text measured by the real fonts (for pictures to look at).
  void useRealFontMetrics() { metrics_.reset(); }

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

// Each step of the login meets each fate of login_fates.h at qzr-sim: the code login (44201)
// and the steps after it, the log-volume check (20401) and the trading account's login (100,
// asked for when the login's answer carries no volume), on the page a gated message opens,
// on phone and tablet; and the automatic login (40100) of the form the tablet's service centre
// shows before its query, whose wait indicator stops too. While a step is on its way 登 录 is
// drawn disabled and a tap sends nothing; once a step is given up the customer is told, 登 录
// works again, a late answer logs nothing in, and the customer's next login goes through.
TEST_F(SysLoginSimTest, ALoginWithoutAnAnswerIsGivenUpAndTold) {
  useRealFontMetrics();
  const std::string mobile = "13800138000";
  const sim::SimMobileUser* passwordUser = sim::findSimMobileUser(mobile);
  ASSERT_TRUE(passwordUser);
  enum class Entry { GatedPage, ServiceCentre };
  const struct {
    const char* name;
    int action;
    Entry entry;
    bool answersWithoutVolume;
    bool first;  // the login's first step (a link down refuses only that)
  } steps[] = {
      {"code login", 44201, Entry::GatedPage, false, true},
      {"log-volume check", 20401, Entry::GatedPage, false, false},
      {"trading account login", 100, Entry::GatedPage, true, false},
      {"automatic login", 40100, Entry::ServiceCentre, false, true},
  };
  const sim::SimHandler codeLogin = simulator.handlerOf(44201);
  ASSERT_TRUE(codeLogin);
  const sim::SimHandler codeLoginWithoutVolume = [codeLogin](const sim::SimRequest& request) {
    sim::SimAnswer answer = codeLogin(request);
    for (auto& [name, value] : answer.fields)
      if (name == "LogVolume") value.clear();
    return answer;
  };
  for (bool pad : {false, true}) {
    for (const auto& step : steps) {
      // The service centre shows the form on the tablet only.
      if (step.entry == Entry::ServiceCentre && !pad) continue;
      simulator.addHandler({44201, "system login: code login", step.answersWithoutVolume ? codeLoginWithoutVolume : codeLogin});
      for (const auto& c : qzrtest::loginFates()) {
        if (c.fate == qzrtest::LoginFate::LinkDown && !step.first) continue;
        SCOPED_TRACE(std::string(pad ? "tablet, " : "phone, ") + step.name + ", " + c.name);
        useDevice(pad);
        qzrJYLoginInfo::clearAllLogins();
        qzrSetLogVolume(-1);
        auto user = qzrUserData::getShareClass();
        std::shared_ptr<qzrUIServiceCenterViewController_iPad> centre;
        std::shared_ptr<qzrUISysLoginView> view;
        qzrtest::LoginFormUnderTest form;
        form.action = step.action;
        if (step.entry == Entry::GatedPage) {
          setLogin(kQzrLoginStock);
          user->setIUserType(0);
          QZRUIBaseVCMsg::OnMsg(3803);
          window_->layoutNow();
          auto page = loginPage();
          ASSERT_TRUE(page);
          view = page->pLoginView();
          ASSERT_TRUE(view);
          auto account = std::make_shared<qzrZJAccountInfo>();
          account->setNsAccountType("ZJACCOUNT");
          account->setNsCellIndex("0001");
          account->setNsAccount("10880001");
          account->setNsPassword("111111");
          view->setPCurZJAccount(account);
          view->pLoginView()->setEditorText(mobile, std::nullopt, kQzrSysLoginMobileTag);
          view->pLoginView()->setEditorText(sim::SimMobileLogins::codeFor(mobile), std::nullopt, kQzrSysLoginCodeTag);
          form.made = [] { return QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem); };
          if (step.action == 44201)
            form.picture = std::string("sys_login_unanswered_") + (pad ? "tablet" : "phone");
        } else {
          // A verified password user whose stored number logs in by itself behind the query.
          sys::ClassRegistry::shared().add("qzrTradeSearchView", [] {
            return std::static_pointer_cast<sys::Object>(std::make_shared<SysLoginQueryStandIn>());
          }, "qzrBaseTradeView");
          setLogin(kQzrLoginStock | kQzrLoginSystem);
          setConfig({}, true);
          user->setNsMobileCode(mobile);
          user->setIUserType(1);
          user->setNsPassword(passwordUser->password);
          user->setNsCheckKEY("CK-STORED");
          qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(mobile));
          centre = std::dynamic_pointer_cast<qzrUIServiceCenterViewController_iPad>(
              qzrmsg::createPage("qzrUIServiceCenterViewController_iPad"));
          ASSERT_TRUE(centre);
          qzrmsg::didSelectNavController(kQzrTabService);
          tab(kQzrTabService)->setViewControllers({centre}, false);
          root_->bar->setSelectedViewController(tab(kQzrTabService).get());
          sys::MainLoop::shared().drain();
          centre->DealWithMenu(5808, "", std::nullopt);
          sys::MainLoop::shared().drain();
          view = std::dynamic_pointer_cast<qzrUISysLoginView>(centre->currentContent());
          ASSERT_TRUE(view);
          form.start = [] {
            sys::Clock::advance(0.5);
            sys::MainLoop::shared().drain();
          };
          // After a failure the customer logs in with number and password.
          form.retry = [view, mobile, password = passwordUser->password] {
            view->pLoginView()->setEditorText(mobile, std::nullopt, kQzrSysLoginMobileTag);
            view->pLoginView()->setEditorText(password, std::nullopt, kQzrSysLoginCodeTag);
            ASSERT_TRUE(ui::EventInjector::tapView(*view->pLoginView()->getViewWithTag(kQzrSysLoginOKTag)));
          };
          form.retryRequests = 0;
          form.made = [centre] { return std::dynamic_pointer_cast<SysLoginQueryStandIn>(centre->currentContent()) != nullptr; };
          form.waitShown = [] {
            auto indicator = qzrUIProgressView::shared();
            return indicator && indicator->superview() && !indicator->isHidden();
          };
          form.picture = "sys_login_auto_unanswered_tablet";
        }
        std::weak_ptr<qzrUISysLoginView> weak = view;
        form.button = [weak]() -> std::shared_ptr<ui::View> {
          auto form = weak.lock();
          return form ? form->pLoginView()->getViewWithTag(kQzrSysLoginOKTag) : nullptr;
        };
        form.onItsWay = [weak] { return weak.lock() && weak.lock()->loginOnItsWay(); };
        form.finish = [] {
          sys::Clock::advance(qzrUISysLoginView::kVolumeStepDelay);
          sys::MainLoop::shared().drain();
          qzrtest::settle();
        };
        ASSERT_NO_FATAL_FAILURE(qzrtest::runLoginFate(simulator, c, form));
        view.reset();
        if (centre) tab(kQzrTabService)->setViewControllers({}, false);
        for (auto& [id, nav] : tabs_) nav->popToRootViewControllerAnimated(false);
      }
    }
  }
  simulator.addHandler({44201, "system login: code login", codeLogin});
}

}  // namespace
