// The trading login and add-account pages end to end against qzr-sim in-process, on phone
// and tablet: a trading message without a login opens the login page through the hub's
// gate, the demo customer logs in (record registered, account saved enciphered, the held
// message run once), an account added through 200/201/208 logs in afterwards, a wrong
// password shows the sim's message, a login the server does not answer in time or whose
// connection closes is given up and told, and no password reaches the log. The pages are
// drawn to QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/login_fates.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_more_accounts_query.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_add_account_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "support/captured_output.h"

namespace {

using qzrtest::pumpUntil;

constexpr const char* kLoginSimDemo = "10880001";
constexpr const char* kLoginSimDemoPassword = "111111";

std::string loginSimReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TradeLoginSimTest : public hubtest::HubTest, protected qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    hubtest::registerPages({"qzrUIStockBuySellViewController", "qzrUISysLoginViewController"});
    configure();
    ASSERT_TRUE(startSimulatorWithTradeLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
  void configure() {
    setConfig({{"RegistHelp", "温馨提示：\\r\\n1. 交易密码为6位以上数字，请妥善保管。\\r\\n2. 登录后请完成手机号码验证。"}});
    auto config = QZRCSystermConfig::getShareClass();
    config->setSYYBCode("0001");
    config->setSRZRQYYBCode("0001");
  }
  void usePad(bool pad) {
    if (window_) window_->setHidden(true);
    useDevice(pad);
    setLogin(0);
    configure();
  }
  void verifyMobile() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  }
  std::shared_ptr<qzrUITradeLogindViewController> loginPage() {
    auto pages = shownPagesOf<qzrUITradeLogindViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // The form's 登 录.
  static std::shared_ptr<qzrUIButton> loginButton(qzrTradeLoginView& form) {
    return std::dynamic_pointer_cast<qzrUIButton>(form.qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
  }
  // Types into the form and taps its login button; waits until the answer was handled.
  void logIn(qzrTradeLoginView& form, const std::string& account, const std::string& password) {
    form.qzrTableView()->setComBoxText(account, kQzrTradeLoginAccount);
    form.qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
    auto button = loginButton(form);
    ASSERT_TRUE(button);
    const auto requests = simulator.requests().size();
    form.OnButtonClick(*button);
    ASSERT_TRUE(pumpUntil([&] { return simulator.requests().size() > requests; }));
    qzrtest::settle();
  }
  static std::string shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

};

TEST_F(TradeLoginSimTest, GatedMessageLogsInWithTheDemoCustomerAndRunsOnce) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    qzrJYLoginInfo::clearAllLogins();
    verifyMobile();
    recordSentMessages();
    {
      auto stock = qzrStockInfo::create();
      stock->setStockCode("600000");
      stock->setStockType(1);
      QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock));
    }
    auto page = loginPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), pad ? hubtest::Shown::Popover : hubtest::Shown::Presented);
    EXPECT_FALSE(pageOf("qzrUIStockBuySellViewController"));
    sys::MainLoop::shared().drain();
    auto form = page->pTradeLoginView();
    ASSERT_TRUE(form);
    logIn(*form, kLoginSimDemo, kLoginSimDemoPassword);
    ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); }));
    EXPECT_FALSE(pageOf("qzrUIStockBuySellViewController")) << "a tenth of a second later";
    sys::Clock::advance(0.1);
    ASSERT_TRUE(pumpUntil([&] { return !form->awaitsMoreAccounts(); })) << "the further fund accounts answered";
    sys::MainLoop::shared().drain();

    auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->nsAccount(), kLoginSimDemo);
    EXPECT_EQ(record->nsUserName(), simulator.tradeBook().customer(kLoginSimDemo)->userName);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
    auto order = pageOf("qzrUIStockBuySellViewController");
    EXPECT_EQ(order->textOf("setCurStockCode:"), "600000");
    int runs = 0;
    for (const auto& m : sent_) runs += m.id == 3803 ? 1 : 0;
    EXPECT_EQ(runs, 2) << "the gated message, then its one replay";

    // Saved enciphered: the account number is nowhere in the files as text.
    for (const char* store : {"qzrRecentAccountEx.plist", "qzrAccountData.plist"}) {
      const std::string bytes = loginSimReadFile(documents() / store);
      EXPECT_FALSE(bytes.empty()) << store;
      EXPECT_EQ(bytes.find(kLoginSimDemo), std::string::npos) << store;
      EXPECT_EQ(bytes.find(kLoginSimDemoPassword), std::string::npos) << store;
    }
    qzrZJAccountInfo last;
    last.ReadLastSaveData(0);
    EXPECT_EQ(last.nsAccount(), kLoginSimDemo);
    std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
    qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->nsAccount(), kLoginSimDemo);
  }
}

TEST_F(TradeLoginSimTest, WrongPasswordShowsTheSimsMessageAndRegistersNothing) {
  verifyMobile();
  QZRUIBaseVCMsg::OnMsg(10401);
  auto page = loginPage();
  ASSERT_TRUE(page);
  sys::MainLoop::shared().drain();
  logIn(*page->pTradeLoginView(), kLoginSimDemo, "123123");
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "交易密码错误");
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_NE(shownOf(*page), hubtest::Shown::None);
}

TEST_F(TradeLoginSimTest, AnAccountAddedThroughTheSimLogsInAfterwards) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.tradeBook().reset();
    qzrJYLoginInfo::clearAllLogins();
    verifyMobile();
    QZRUIBaseVCMsg::OnMsg(10401);
    auto login = loginPage();
    ASSERT_TRUE(login);
    sys::MainLoop::shared().drain();
    login->pTradeLoginView()->OnAddAccount();
    auto adds = shownPagesOf<qzrUIAddAccountViewController>();
    ASSERT_EQ(adds.size(), 1u);
    auto add = adds[0];
    auto form = add->pAddAccountView();
    ASSERT_TRUE(form);
    ASSERT_TRUE(pumpUntil([&] { return !form->ayType().empty(); }));
    EXPECT_EQ(form->ayZQGS().size(), 1u) << "the credit company is left out for an ordinary login";
    EXPECT_EQ(form->ayZQGS()[0].name, "示例证券");
    EXPECT_TRUE(form->bNeedComPass()) << "one of its branches asks for a communication password";
    EXPECT_EQ(form->ayYYB().size(), 2u);
    shot(pad ? "trade_add_account_tablet.png" : "trade_add_account_phone.png");

    const std::string account = pad ? "50880002" : "50880001";
    form->qzrTableView()->setEditorText(account, std::nullopt, kQzrAddAccountNumber);
    form->qzrTableView()->setEditorText("909090", std::nullopt, kQzrAddAccountPassword);
    form->qzrTableView()->setEditorText("5678", std::nullopt, kQzrAddAccountComPassword);
    form->AddAccount();
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "添加账号成功");
    answerMessage(0);
    auto added = simulator.tradeBook().customer(account);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->branch, "0001");
    EXPECT_EQ(added->accountType, "ZJACCOUNT");

    // The same account again is refused by the sim.
    form->qzrTableView()->setEditorText(account, std::nullopt, kQzrAddAccountNumber);
    form->qzrTableView()->setEditorText("909090", std::nullopt, kQzrAddAccountPassword);
    form->AddAccount();
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "该账号已存在");
    answerMessage(0);

    add->OnPopSelf();
    if (pad) {
      QZRUIBaseVCMsg::OnMsg(10401);
      sys::MainLoop::shared().drain();
    }
    login = loginPage();
    ASSERT_TRUE(login);
    logIn(*login->pTradeLoginView(), account, "909090");
    ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::GetCurJYLoginInfo(0) != nullptr; }));
    EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0)->nsAccount(), account);
    qzrtest::settle();
  }
}

// Every ordinary customer qzr-sim ships logs in from the phone and the tablet as
// sim/README.md says, typed in on a device that saved none of them: the login page learns
// the branch of each from the device's account list the server gives, and each logs in at
// its own: 10880001 and 30880001 at the configured 0001, 40880001 at 0002 (the configured
// branch alone was refused for it). (The credit customer logs in through the margin
// suites' gate.)
TEST_F(TradeLoginSimTest, EveryShippedCustomerLogsInOnPhoneAndTablet) {
  struct Customer {
    const char* account;
    const char* password;
    const char* branch;
  };
  const Customer customers[] = {
      {"10880001", "111111", "0001"},
      {"30880001", "555555", "0001"},
      {"40880001", "777777", "0002"},
  };
  for (bool pad : {false, true}) {
    for (const Customer& c : customers) {
      SCOPED_TRACE(std::string(pad ? "tablet " : "phone ") + c.account);
      usePad(pad);
      qzrJYLoginInfo::clearAllLogins();
      for (const Customer& other : customers) qzrZJAccountInfo().DeLAccount(other.account);
      verifyMobile();
      QZRUIBaseVCMsg::OnMsg(10401);
      auto login = loginPage();
      ASSERT_TRUE(login);
      ASSERT_TRUE(pumpUntil([&] { return !login->pTradeLoginView()->deviceAccounts().empty(); }))
          << "the device's account list arrived";
      const auto before = simulator.requests().size();
      logIn(*login->pTradeLoginView(), c.account, c.password);
      ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::GetCurJYLoginInfo(0) != nullptr || !shownMessage().empty(); }));
      EXPECT_EQ(shownMessage(), "");
      ASSERT_TRUE(qzrJYLoginInfo::GetCurJYLoginInfo(0));
      EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0)->nsAccount(), c.account);
      bool sentBranch = false;
      const auto requests = simulator.requests();
      for (std::size_t i = before; i < requests.size(); ++i)
        sentBranch = sentBranch || (requests[i].request.action == 100 && requests[i].request.field("YybCode") == c.branch);
      EXPECT_TRUE(sentBranch) << "logged in at its branch";
      qzrtest::settle();
    }
  }
}

// The device's account list is asked when the form opens; a refusal of it costs the customer
// nothing: no message over the form, and the typed account logs in at the configured branch.
TEST_F(TradeLoginSimTest, ARefusedDeviceAccountListCostsTheCustomerNothing) {
  struct Refusal {
    const char* errorNo;
    const char* message;
  };
  for (const Refusal& refusal : {Refusal{"-1", "设备账号查询失败"}, Refusal{"-207001", "设备账号查询失败"}}) {
    SCOPED_TRACE(refusal.errorNo);
    usePad(false);
    qzrJYLoginInfo::clearAllLogins();
    qzrZJAccountInfo().DeLAccount(kLoginSimDemo);
    verifyMobile();
    simulator.tradeBook().failNext(207, 1, refusal.errorNo, refusal.message);
    const auto asked = sim::simCountRequests(simulator.requests(), 207);
    QZRUIBaseVCMsg::OnMsg(10401);
    auto login = loginPage();
    ASSERT_TRUE(login);
    ASSERT_TRUE(pumpUntil([&] { return sim::simCountRequests(simulator.requests(), 207) > asked; }));
    qzrtest::settle();
    sys::Clock::advance(1);
    qzrtest::settle();
    EXPECT_EQ(shownMessage(), "") << "nothing said about the list";
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginSystem));
    ASSERT_EQ(loginPage(), login) << "the form stays";
    const auto before = simulator.requests().size();
    logIn(*login->pTradeLoginView(), kLoginSimDemo, kLoginSimDemoPassword);
    ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::GetCurJYLoginInfo(0) != nullptr || !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "");
    std::string branch;
    const auto requests = simulator.requests();
    for (std::size_t i = before; i < requests.size(); ++i)
      if (requests[i].request.action == 100) branch = requests[i].request.field("YybCode");
    EXPECT_EQ(branch, "0001") << "logged in at the configured branch";
    qzrtest::settle();
  }
}

// The device's account list (207) is asked once while a login form lives: the same form shown
// again, when the customer goes to 添加账号 and comes back with 账号登录, asks nothing more, on
// both devices. The control: a refused list is asked again when the form shows again.
TEST_F(TradeLoginSimTest, TheDeviceAccountListIsAskedOnceWhileTheFormLives) {
  for (bool pad : {false, true}) {
    for (bool refused : {false, true}) {
      SCOPED_TRACE(std::string(pad ? "tablet" : "phone") + (refused ? ", the first list refused" : ""));
      usePad(pad);
      qzrJYLoginInfo::clearAllLogins();
      verifyMobile();
      if (refused) simulator.tradeBook().failNext(207, 1, "-1", "设备账号查询失败");
      const auto asked = sim::simCountRequests(simulator.requests(), 207);
      QZRUIBaseVCMsg::OnMsg(10401);
      auto login = loginPage();
      ASSERT_TRUE(login);
      auto form = login->pTradeLoginView();
      ASSERT_TRUE(pumpUntil([&] { return sim::simCountRequests(simulator.requests(), 207) > asked; }));
      qzrtest::settle();
      for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("shown again, time " + std::to_string(round));
        auto add = form->qzrTableView()->getViewWithTag(kQzrTradeLoginAddAccount);
        ASSERT_TRUE(add && ui::EventInjector::tapView(*add)) << "添加账号";
        sys::MainLoop::shared().drain();
        auto adds = shownPagesOf<qzrUIAddAccountViewController>();
        ASSERT_EQ(adds.size(), 1u);
        auto segments = adds[0]->pAddAccountView()->segmentControl();
        ASSERT_TRUE(segments && tapSegment(*segments, 0)) << "账号登录";
        sys::MainLoop::shared().drain();
        qzrtest::settle();
        ASSERT_EQ(loginPage(), login);
        ASSERT_EQ(login->pTradeLoginView(), form) << "the same form";
        EXPECT_NE(shownOf(*login), hubtest::Shown::None);
        EXPECT_EQ(sim::simCountRequests(simulator.requests(), 207), asked + (refused ? 2 : 1));
      }
      EXPECT_FALSE(form->deviceAccounts().empty()) << "the list the form holds";
      qzrtest::settle();
    }
  }
}

// After an ordinary login the form asks the customer's further fund accounts (340) and goes
// on at once, whatever becomes of the question: answered, refused, never answered, lost with
// its connection, or not taken by the trading link at all, the login page closes a tenth of a
// second after the login and the held message runs once, nothing said about the question;
// only an answer fills the model the multi-bank transfer forms offer.
TEST_F(TradeLoginSimTest, TheFurtherFundAccountsAreAskedAndNeverHoldTheLoginUp) {
  enum class Fate { Answered, Refused, NeverAnswered, ConnectionClosed, NotSent };
  const struct {
    const char* name;
    Fate fate;
  } cases[] = {
      {"answered", Fate::Answered},
      {"refused", Fate::Refused},
      {"never answered", Fate::NeverAnswered},
      {"connection closed instead of the answer", Fate::ConnectionClosed},
      {"not taken by the trading link", Fate::NotSent},
  };
  for (bool pad : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(pad ? "tablet, " : "phone, ") + c.name);
      usePad(pad);
      qzrJYLoginInfo::clearAllLogins();
      verifyMobile();
      simulator.faults().clear();
      if (c.fate == Fate::Refused) simulator.tradeBook().failNext(340, 1, "-1", "多资金账号查询失败");
      if (c.fate == Fate::NeverAnswered) simulator.faults().setForRole(sim::Role::Trade, {sim::Fault::Silent, 1, 340});
      if (c.fate == Fate::ConnectionClosed) simulator.faults().setForRole(sim::Role::Trade, {sim::Fault::Close, 1, 340});
      recordSentMessages();
      QZRUIBaseVCMsg::OnMsg(3803);
      auto page = loginPage();
      ASSERT_TRUE(page);
      sys::MainLoop::shared().drain();
      auto form = page->pTradeLoginView();
      const std::size_t asked = sim::simCountRequests(simulator.requests(), 340);
      logIn(*form, "30880001", "555555");
      ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); }));
      if (c.fate == Fate::NotSent) {
        // The link goes down between the login's answer and the question.
        simulator.stopRole(sim::Role::Trade);
        ASSERT_TRUE(pumpUntil([&] { return !qzrtest::tradeLinkOpen(); }));
        qzrtest::settle();
      }
      sys::Clock::advance(0.1);
      sys::MainLoop::shared().drain();
      EXPECT_EQ(shownOf(*page), hubtest::Shown::None) << "the login went on without waiting";
      int runs = 0;
      for (const auto& m : sent_) runs += m.id == 3803 ? 1 : 0;
      EXPECT_EQ(runs, 2) << "the gated message, then its one replay";
      if (c.fate == Fate::NotSent) {
        ASSERT_TRUE(simulator.restartRole(sim::Role::Trade));
        // The link's reconnect timers run on the virtual clock.
        for (int step = 0; step < 60 && !qzrtest::tradeLinkOpen(); ++step) {
          sys::Clock::advance(1);
          qzrtest::settle();
        }
        ASSERT_TRUE(qzrtest::tradeLinkOpen());
      } else {
        ASSERT_TRUE(pumpUntil([&] { return sim::simCountRequests(simulator.requests(), 340) == asked + 1; }))
            << "the further fund accounts asked once";
      }
      sys::MainLoop::shared().pumpUntilQuiet(qzrtest::kPatience);
      // A question without an answer is given up after its patience, silently.
      sys::Clock::advance(qzrMoreAccountsQuery::kPatience);
      qzrtest::settle();
      EXPECT_FALSE(form->awaitsMoreAccounts());
      EXPECT_EQ(shownMessage(), "") << "nothing said about the question";
      EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
      auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
      ASSERT_TRUE(record);
      auto more = std::dynamic_pointer_cast<qzrCardBankTransform>(record->pMoreAccountTranseInfo());
      if (c.fate == Fate::Answered) {
        ASSERT_TRUE(more && more->HaveBankInfo());
        EXPECT_EQ(more->saAccountList(), (std::vector<std::string>{"30880001", "30880002"}));
      } else {
        EXPECT_FALSE(more && more->HaveBankInfo());
      }
      EXPECT_EQ(sim::simCountRequests(simulator.requests(), 340), asked + (c.fate == Fate::NotSent ? 0 : 1))
          << "asked once, never again";
      simulator.faults().clear();
      qzrtest::settle();
    }
  }
}

// One tap of 登 录 sends one login: while it is on its way the button takes no tap, and once
// the login is made a tap before the page closes sends nothing either. The control: a refused
// login gives the button back, and the next tap sends the next login.
TEST_F(TradeLoginSimTest, ASecondTapOfTheLoginButtonSendsNoSecondLogin) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    qzrJYLoginInfo::clearAllLogins();
    verifyMobile();
    QZRUIBaseVCMsg::OnMsg(10401);
    auto page = loginPage();
    ASSERT_TRUE(page);
    sys::MainLoop::shared().drain();
    auto form = page->pTradeLoginView();
    auto button = loginButton(*form);
    ASSERT_TRUE(button);
    const std::size_t before = sim::simCountRequests(simulator.requests(), 100);

    form->qzrTableView()->setComBoxText(kLoginSimDemo, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("123123", std::nullopt, kQzrTradeLoginPassword);
    ASSERT_TRUE(ui::EventInjector::tapView(*button));
    EXPECT_FALSE(button->isEnabled()) << "disabled while the login is on its way";
    ui::EventInjector::tapView(*button);
    form->OnButtonClick(*button);
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "交易密码错误");
    answerMessage(0);
    EXPECT_TRUE(button->isEnabled()) << "a refused login gives the button back";
    EXPECT_EQ(sim::simCountRequests(simulator.requests(), 100), before + 1);

    form->qzrTableView()->setEditorText(kLoginSimDemoPassword, std::nullopt, kQzrTradeLoginPassword);
    ASSERT_TRUE(ui::EventInjector::tapView(*button));
    ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); }));
    // Made, the page not yet closed: a tap sends nothing.
    EXPECT_FALSE(button->isEnabled());
    form->OnButtonClick(*button);
    sys::Clock::advance(0.1);
    qzrtest::settle();
    EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
    EXPECT_EQ(sim::simCountRequests(simulator.requests(), 100), before + 2) << "one login per tap that could send one";
  }
}

// A login the server does not answer in time, or whose connection closes instead of the
// answer, is given up and told, on both devices, for the ordinary login (100) and the credit
// one (104): each fate of login_fates.h at qzr-sim, and once logged in the page closes.
TEST_F(TradeLoginSimTest, ALoginWithoutAnAnswerIsGivenUpAndTold) {
  const struct {
    const char* name;
    uint64_t type;
    int64_t held;  // the message the login gate holds
    const char* account;
    const char* password;
    int action;
    uint64_t bit;
  } logins[] = {{"ordinary", 0, 3803, kLoginSimDemo, kLoginSimDemoPassword, 100, kQzrLoginStock},
                {"credit", 1, 3922, "20880001", "333333", 104, kQzrLoginMargin}};
  for (bool pad : {false, true}) {
    for (const auto& login : logins) {
      for (const auto& c : qzrtest::loginFates()) {
        SCOPED_TRACE(std::string(pad ? "tablet, " : "phone, ") + login.name + ", " + c.name);
        usePad(pad);
        qzrJYLoginInfo::clearAllLogins();
        verifyMobile();
        QZRUIBaseVCMsg::qzrTradeLogin(login.held, sys::Param(), sys::Param(), login.type);
        auto page = loginPage();
        ASSERT_TRUE(page);
        sys::MainLoop::shared().drain();
        auto form = page->pTradeLoginView();
        form->qzrTableView()->setComBoxText(login.account, kQzrTradeLoginAccount);
        form->qzrTableView()->setEditorText(login.password, std::nullopt, kQzrTradeLoginPassword);
        qzrtest::LoginFormUnderTest under;
        under.action = login.action;
        under.button = [form] { return form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton); };
        under.onItsWay = [form] { return form->loginInFlight(); };
        under.made = [bit = login.bit] { return QZRUserInfoDeal::IsTradeLogin(bit) || qzrJYLoginInfo::HaveLoginAccount(); };
        ASSERT_NO_FATAL_FAILURE(qzrtest::runLoginFate(simulator, c, under));
        sys::Clock::advance(0.1);
        qzrtest::settle();
        EXPECT_EQ(shownOf(*page), hubtest::Shown::None) << "the page closed after the login";
        sys::Clock::advance(qzrMoreAccountsQuery::kPatience);
        qzrtest::settle();
      }
    }
  }
}

// An account added on the account page is offered by the login form from then on and logs in
// at the branch it was added at.
TEST_F(TradeLoginSimTest, AnAccountAddedAtABranchLogsInThere) {
  usePad(false);
  verifyMobile();
  QZRUIBaseVCMsg::OnMsg(10401);
  auto login = loginPage();
  ASSERT_TRUE(login);
  sys::MainLoop::shared().drain();
  login->pTradeLoginView()->OnAddAccount();
  auto adds = shownPagesOf<qzrUIAddAccountViewController>();
  ASSERT_EQ(adds.size(), 1u);
  auto form = adds[0]->pAddAccountView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayType().empty(); }));
  auto branchList =
      std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrAddAccountBranch));
  ASSERT_TRUE(branchList);
  ASSERT_EQ(form->ayYYB().size(), 2u);
  ASSERT_EQ(form->ayYYB()[1].code, "0002");
  branchList->setSelectindex(1);
  form->qzrTableView()->setEditorText("50880005", std::nullopt, kQzrAddAccountNumber);
  form->qzrTableView()->setEditorText("246810", std::nullopt, kQzrAddAccountPassword);
  form->qzrTableView()->setEditorText("1357", std::nullopt, kQzrAddAccountComPassword);
  form->AddAccount();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "添加账号成功");
  answerMessage(0);
  std::vector<std::shared_ptr<qzrZJAccountInfo>> saved;
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", saved);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back()->nsAccount(), "50880005");
  EXPECT_EQ(saved.back()->nsCellIndex(), "0002");
  EXPECT_EQ(saved.back()->nsCellName(), "深圳营业部");
  adds[0]->OnPopSelf();
  sys::MainLoop::shared().drain();
  login = loginPage();
  ASSERT_TRUE(login);
  logIn(*login->pTradeLoginView(), "50880005", "246810");
  ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::GetCurJYLoginInfo(0) != nullptr || !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "");
  std::string branch;
  for (const auto& record : simulator.requests())
    if (record.request.action == 100) branch = record.request.field("YybCode");
  EXPECT_EQ(branch, "0002");
}

TEST_F(TradeLoginSimTest, RemovingAnAddedAccountThroughTheSim) {
  std::string reason;
  ASSERT_TRUE(simulator.tradeBook().addAccount("50880009", "ZJACCOUNT", "0001", "909090", "", &reason)) << reason;
  auto record = std::make_shared<qzrZJAccountInfo>();
  record->setNsAccount("50880009");
  record->setNsAccountType("ZJACCOUNT");
  record->setNsCellIndex("0001");
  record->setNsCellName("上海营业部");
  record->SaveAccountInfo();
  QZRUIBaseVCMsg::OnMsg(10401);
  auto page = loginPage();
  ASSERT_TRUE(page);
  sys::MainLoop::shared().drain();
  auto form = page->pTradeLoginView();
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  ASSERT_EQ(form->qzrTableView()->getComBoxSelctedIndex(kQzrTradeLoginAccount), 0);
  form->OnDelAccount();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "删除账号成功");
  EXPECT_FALSE(simulator.tradeBook().customer("50880009"));
  answerMessage(0);
  // An authored customer cannot be removed.
  EXPECT_FALSE(simulator.tradeBook().removeAddedAccount(kLoginSimDemo, "ZJACCOUNT", "0001", &reason));
  EXPECT_TRUE(simulator.tradeBook().customer(kLoginSimDemo));
}

// With every log bit on, the login and add-account round trips leave no password text in the
// console or the log file.
TEST_F(TradeLoginSimTest, EveryLogBitOnLeavesNoPasswordText) {
  qzrSetLogMask(0x7FFFFFFF);
  qzrtest::CapturedOutput captured;
  verifyMobile();
  QZRUIBaseVCMsg::OnMsg(10401);
  auto login = loginPage();
  ASSERT_TRUE(login);
  sys::MainLoop::shared().drain();
  login->pTradeLoginView()->OnAddAccount();
  auto add = shownPagesOf<qzrUIAddAccountViewController>().front();
  auto form = add->pAddAccountView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayType().empty(); }));
  form->qzrTableView()->setEditorText("50880003", std::nullopt, kQzrAddAccountNumber);
  form->qzrTableView()->setEditorText("8642097", std::nullopt, kQzrAddAccountPassword);
  form->qzrTableView()->setEditorText("7531", std::nullopt, kQzrAddAccountComPassword);
  form->AddAccount();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  answerMessage(0);
  add->OnPopSelf();
  logIn(*login->pTradeLoginView(), "50880003", "8642097");
  ASSERT_TRUE(pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); }));
  qzrWriteLog("login round trip done", 1);
  qzrtest::settle();
  const std::string console = captured.take();
  qzrResetUtilityGlobals();

  EXPECT_NE(console.find("208"), std::string::npos) << "the traffic is logged";
  const std::string logged = loginSimReadFile(documents() / "qzrlog.plist");
  EXPECT_NE(logged.find("login round trip done"), std::string::npos);
  for (const std::string secret : {"8642097", "7531"}) {
    EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
  }
}

TEST_F(TradeLoginSimTest, LoginPagePictures) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (bool pad : {false, true}) {
    usePad(pad);
    std::vector<std::shared_ptr<qzrZJAccountInfo>> saved;
    for (const char* number : {kLoginSimDemo, "30880001"}) {
      auto record = std::make_shared<qzrZJAccountInfo>();
      record->setNsAccount(number);
      record->setNsAccountType("ZJACCOUNT");
      record->SaveAccountInfo();
    }
    qzrJYLoginInfo::SetDefaultAccount(std::string("30880001"), 0);
    QZRUIBaseVCMsg::OnMsg(3805);
    auto page = loginPage();
    ASSERT_TRUE(page);
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    auto form = page->pTradeLoginView();
    EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrTradeLoginAccount), "30880001");
    EXPECT_FALSE(form->pHelpInfo()->text().empty());
    EXPECT_FALSE(shot(pad ? "trade_login_tablet.png" : "trade_login_phone.png").empty());
  }
}

}  // namespace
