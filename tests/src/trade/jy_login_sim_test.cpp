// Trading logins end to end against qzr-sim in-process, on the virtual clock: the login form's
// request (100 or 104) goes out on the trading link, its answer registers a login record, and
// the following requests carry that record's token and account through the trading header;
// refreshed tokens, ended logins, held-back answers and a fully logged run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/value.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "support/recorded.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_trade_registration.h"
#include "support/captured_output.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

constexpr const char* kDemo = "10880001";
constexpr const char* kDemoPassword = "111111";
constexpr const char* kCredit = "20880001";
constexpr const char* kCreditPassword = "333333";
constexpr const char* kMulti = "30880001";
constexpr const char* kMultiPassword = "555555";

// What a requester keeps of one answer (the parsed answer views storage the link reuses).
struct TakenAnswer {
  int action = 0;
  int errorNo = 0;
  std::string message, token;
  qzrNewMSParse::Grid grid;
};

// A trade form on the trading link: its own listener key and request counter; it keeps the
// answers that carry its numbers and, as the login form does with a successful login answer,
// registers the login (login type 1 for action 104, else 0) with the password it sent.
struct TradeRequester : qzrSocketDataDelegate {
  using qzrSocketDataDelegate::OnCommNotify;
  explicit TradeRequester(std::shared_ptr<qzrMoblieStockComm> c) : comm(std::move(c)) {}

  int32_t send(const char* action, sys::Value fields) {
    const int32_t number = ++counter;
    fields["Reqno"] = qzrMakeReqno(key, number);
    comm->onSendDataAction(action, fields);
    return number;
  }
  // The login form's request (100 for login type 0, 104 for the others).
  int32_t sendLogin(int64_t loginType, const std::string& account, const std::string& password) {
    sys::Value fields = sys::Value::object();
    if (loginType == 0) fields["accounttype"] = "ZJACCOUNT";
    if (loginType == 1) fields["accounttype"] = "RZRQZJACCOUNT";
    fields["YybCode"] = "0001";
    fields["account"] = account;
    fields["password"] = password;
    fields["Maxcount"] = "10";
    fields["needmobile"] = "1";
    fields["tokentype"] = "0";
    // The form's chosen-account record: number, password, branch and type.
    account_ = std::make_shared<qzrZJAccountInfo>();
    account_->setNsAccount(account);
    account_->setNsPassword(password);
    account_->setNsCellIndex("0001");
    account_->setNsAccountType(loginType == 0 ? "ZJACCOUNT" : loginType == 1 ? "RZRQZJACCOUNT" : "");
    loginPassword = password;
    return send(loginType == 0 ? "100" : "104", std::move(fields));
  }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (!answer) return 0;
    for (int32_t number = 1; number <= counter; ++number) {
      if (taken.contains(number) || !answer->IsIphoneKey(key.qzrListenerKey(), number)) continue;
      TakenAnswer kept;
      kept.action = static_cast<int>(answer->GetAction());
      kept.errorNo = static_cast<int>(answer->GetErrorNo());
      kept.message = answer->GetErrorMessage().value_or("");
      kept.token = answer->GetToken().value_or("");
      kept.grid = answer->GetArrayByName("Grid");
      if (kept.errorNo >= 0 && (kept.action == 100 || kept.action == 104)) {
        registered = qzrJYLoginSetLoginInAccount(*answer, loginPassword, account_.get(), kept.action == 104 ? 1 : 0);
      }
      taken[number] = std::move(kept);
    }
    return 0;
  }

  bool waitFor(int32_t number) {
    return pumpUntil([&] { return taken.contains(number); });
  }
  const TakenAnswer& answer(int32_t number) { return taken[number]; }

  std::shared_ptr<qzrMoblieStockComm> comm;
  QzrListenerKey key;
  int32_t counter = 0;
  std::string loginPassword;
  std::shared_ptr<qzrZJAccountInfo> account_;
  std::optional<bool> registered;
  std::map<int32_t, TakenAnswer> taken;
};

class JyLoginSimTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    sys::SharedReset::resetAll();
    HomeTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    qzrRegisterTradeClasses();
    ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(Role::Trade));
    user = qzrUserData::getShareClass();
    observer = sys::NotificationCenter::shared().addObserver(kQzrNotifiChangeLoginState, [this](const sys::Notification& n) {
      loginStates.push_back(n.object.isText() ? n.object.asText() : "?");
    });
    comm = qzrMoblieStockComm::getShareInstance();
    form = std::make_shared<TradeRequester>(comm);
    comm->addObj(form);
    comm->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
  }
  void TearDown() override {
    comm->removeObj(form.get());
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    sys::SharedReset::resetAll();
    HomeTest::TearDown();
  }

  // Logs in through the sim; the token the sim handed out.
  std::string logIn(int64_t loginType, const char* account, const char* password) {
    const int32_t number = form->sendLogin(loginType, account, password);
    EXPECT_TRUE(form->waitFor(number));
    EXPECT_EQ(form->answer(number).errorNo, 0) << form->answer(number).message;
    EXPECT_EQ(form->registered, std::optional<bool>(true));
    return form->answer(number).token;
  }
  // The funds query as a trade form sends it; tokentype only when given.
  int32_t askFunds(std::optional<std::string> tokenType = std::nullopt) {
    sys::Value fields = {{"StartPos", "0"}, {"MaxCount", "10"}};
    if (tokenType) fields["tokentype"] = *tokenType;
    const int32_t number = form->send("116", std::move(fields));
    EXPECT_TRUE(form->waitFor(number));
    return number;
  }
  // The newest request of the action as the sim read it.
  qzrtest::Found<sim::RequestRecord> lastRequest(int action) const {
    auto records = sim::simRequestsOf(simulator.requests(), action);
    if (records.empty()) return std::nullopt;
    return records.back();
  }
  static std::string fieldOf(const sim::RequestRecord& record, const char* name) { return record.request.field(name); }

  sim::Simulator simulator;
  std::shared_ptr<qzrUserData> user;
  std::shared_ptr<qzrMoblieStockComm> comm;
  std::shared_ptr<TradeRequester> form;
  std::vector<std::string> loginStates;
  sys::ObserverToken observer;
};

// The demo customer's 100 login registers an ordinary record holding the sim's token in the
// slot it reserved, sets bit 1 with its notification; the funds query then carries that token,
// the record's account and its slot through the trading header and gets the book's cash.
TEST_F(JyLoginSimTest, DemoLoginRegistersARecordAndTheFundsQueryCarriesItsToken) {
  const std::string token = logIn(0, kDemo, kDemoPassword);
  ASSERT_FALSE(token.empty());
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->nsAccount(), kDemo);
  EXPECT_EQ(record->nsUserName(), simulator.tradeBook().customer(kDemo)->userName);
  EXPECT_GE(record->nTokenIndex(), 1);
  EXPECT_EQ(user->getAccountTokenOfKind(0, record->nTokenIndex()), token);
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
  EXPECT_EQ(loginStates, std::vector<std::string>{"1|1"});
  EXPECT_TRUE(qzrJYLoginInfo::HaveLoginAccount());

  // The login request as the sim read it: the form's names, spelt and cased as sent.
  auto login = lastRequest(100);
  ASSERT_TRUE(login);
  const auto names = sim::simFieldNames(*login);
  for (const char* name : {"accounttype", "YybCode", "account", "password", "Maxcount", "needmobile", "tokentype"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }

  const int32_t funds = askFunds();
  EXPECT_EQ(form->answer(funds).errorNo, 0) << form->answer(funds).message;
  auto sent = lastRequest(116);
  ASSERT_TRUE(sent);
  EXPECT_EQ(fieldOf(*sent, "Token"), token);
  EXPECT_EQ(fieldOf(*sent, "Account"), kDemo);
  const qzrNewReqno reqno(sent->request.reqno);
  EXPECT_EQ(reqno.getTokenKind(), 0);
  EXPECT_EQ(reqno.getTokenIndex(), record->nTokenIndex());
  const auto& grid = form->answer(funds).grid;
  ASSERT_GE(grid.size(), 2u);
  EXPECT_EQ(grid[1][0], "人民币");
  EXPECT_EQ(grid[1][1], fmt::format("{:.2f}", simulator.tradeBook().customer(kDemo)->cash.at("RMB")));
  EXPECT_EQ(sim::simCountRequests(simulator.requests(), 116, form->key.qzrListenerKey()), 1u);
}

// Two ordinary logins: the header follows the registry's current record, and after the
// current one logs out it names the remaining one again.
TEST_F(JyLoginSimTest, TradingHeaderFollowsTheCurrentRecord) {
  const std::string first = logIn(0, kDemo, kDemoPassword);
  const std::string second = logIn(0, kMulti, kMultiPassword);
  ASSERT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 2u);
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(0), 1);
  askFunds();
  EXPECT_EQ(fieldOf(*lastRequest(116), "Token"), second);
  EXPECT_EQ(fieldOf(*lastRequest(116), "Account"), kMulti);

  ASSERT_TRUE(qzrJYLoginInfo::SetLoginOutAccount(kMulti));
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(0), 0);
  const int32_t funds = askFunds();
  EXPECT_EQ(form->answer(funds).errorNo, 0);
  EXPECT_EQ(fieldOf(*lastRequest(116), "Token"), first);
  EXPECT_EQ(fieldOf(*lastRequest(116), "Account"), kDemo);
}

// The credit customer's 104 login makes a type-1 record with bit 8; a request with tokentype
// "1" carries the credit token, one without it names the ordinary kind and is refused.
TEST_F(JyLoginSimTest, CreditLoginAndATokenTypeOneRequest) {
  const std::string token = logIn(1, kCredit, kCreditPassword);
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->nsAccount(), kCredit);
  EXPECT_EQ(record->nTokenKind(), 1);
  EXPECT_EQ(user->getAccountTokenOfKind(1, record->nTokenIndex()), token);
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_EQ(loginStates, std::vector<std::string>{"8|1"});
  EXPECT_EQ(fieldOf(*lastRequest(104), "accounttype"), "RZRQZJACCOUNT");

  const int32_t credit = askFunds("1");
  EXPECT_EQ(form->answer(credit).errorNo, 0) << form->answer(credit).message;
  EXPECT_EQ(fieldOf(*lastRequest(116), "Token"), token);
  EXPECT_EQ(qzrNewReqno(lastRequest(116)->request.reqno).getTokenKind(), 1);
  EXPECT_EQ(form->answer(credit).grid.at(1).at(1),
            fmt::format("{:.2f}", simulator.tradeBook().customer(kCredit)->cash.at("RMB")));

  const int32_t ordinary = askFunds();
  EXPECT_EQ(form->answer(ordinary).errorNo, -204009);
  EXPECT_EQ(fieldOf(*lastRequest(116), "Token"), "");
}

// A wrong password is refused with a negative, non-ending number and a message; nothing is
// registered and no login bit or notification appears.
TEST_F(JyLoginSimTest, WrongPasswordRegistersNothing) {
  const int32_t number = form->sendLogin(0, kDemo, "999999");
  ASSERT_TRUE(form->waitFor(number));
  EXPECT_LT(form->answer(number).errorNo, 0);
  EXPECT_NE(form->answer(number).errorNo, -204009);
  EXPECT_FALSE(form->answer(number).message.empty());
  EXPECT_TRUE(form->answer(number).token.empty());
  EXPECT_FALSE(form->registered);
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(0).empty());
  EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask() & 15, 0u);
  EXPECT_TRUE(loginStates.empty());
  EXPECT_TRUE(simulator.tradeBook().logins().empty());
}

// A fresh token in an answer goes to the record's slot (the token hook), and the next request
// carries it and succeeds.
TEST_F(JyLoginSimTest, RefreshedTokenIsPickedUp) {
  const std::string token = logIn(0, kDemo, kDemoPassword);
  const int32_t slot = qzrJYLoginInfo::GetCurJYLoginInfo(0)->nTokenIndex();
  simulator.tradeBook().setTokenRefresh(1);
  const int32_t refreshed = askFunds();
  const std::string fresh = form->answer(refreshed).token;
  ASSERT_FALSE(fresh.empty());
  EXPECT_NE(fresh, token);
  EXPECT_EQ(user->getAccountTokenOfKind(0, slot), fresh);
  simulator.tradeBook().setTokenRefresh(0);
  const int32_t next = askFunds();
  EXPECT_EQ(form->answer(next).errorNo, 0);
  EXPECT_EQ(fieldOf(*lastRequest(116), "Token"), fresh);
}

// After the sim ends the login (at once, or after a number of answers as the command line
// does it) the next request gets -204009.
TEST_F(JyLoginSimTest, EndedLoginAnswersTheEndingNumber) {
  logIn(0, kDemo, kDemoPassword);
  EXPECT_EQ(form->answer(askFunds()).errorNo, 0);
  simulator.tradeBook().endLogin(kDemo);
  const int32_t ended = askFunds();
  EXPECT_EQ(form->answer(ended).errorNo, -204009);
  EXPECT_FALSE(form->answer(ended).message.empty());

  simulator.tradeBook().endLoginAfter(kDemo, 2);
  logIn(0, kDemo, kDemoPassword);
  EXPECT_EQ(form->answer(askFunds()).errorNo, 0);
  EXPECT_EQ(form->answer(askFunds()).errorNo, 0);
  EXPECT_EQ(form->answer(askFunds()).errorNo, -204009);
}

// An answer held back on the book's clock reaches the form only once the virtual clock has
// moved past the delay; nothing blocks meanwhile.
TEST_F(JyLoginSimTest, DelayedAnswerWaitsForTheClock) {
  logIn(0, kDemo, kDemoPassword);
  simulator.tradeBook().setAnswerDelay(3, 116);
  const int32_t number = form->send("116", {{"StartPos", "0"}, {"MaxCount", "10"}});
  qzrtest::settle();
  EXPECT_FALSE(form->taken.contains(number));
  sys::Clock::advance(2.5);
  qzrtest::settle();
  EXPECT_FALSE(form->taken.contains(number));
  sys::Clock::advance(0.5);
  ASSERT_TRUE(form->waitFor(number));
  EXPECT_EQ(form->answer(number).errorNo, 0);
}

// With every log bit on, a login round trip (with a refreshed token and a refused login)
// writes no password or token text to the console or the log file.
TEST_F(JyLoginSimTest, EveryLogBitOnLeavesNoPasswordOrToken) {
  qzrSetLogMask(0x7FFFFFFF);
  qzrtest::CapturedOutput captured;
  const std::string token = logIn(0, kDemo, kDemoPassword);
  simulator.tradeBook().setTokenRefresh(1);
  const std::string fresh = form->answer(askFunds()).token;
  simulator.tradeBook().setTokenRefresh(0);
  askFunds();
  const int32_t refused = form->sendLogin(1, kCredit, "424242");
  ASSERT_TRUE(form->waitFor(refused));
  qzrWriteLog("trading round trip done", 1);
  qzrtest::settle();
  const std::string console = captured.take();
  qzrResetUtilityGlobals();

  ASSERT_FALSE(token.empty());
  ASSERT_FALSE(fresh.empty());
  EXPECT_NE(console.find("116"), std::string::npos) << "the traffic is logged";
  const std::filesystem::path file = documents() / "qzrlog.plist";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("trading round trip done"), std::string::npos);
  for (const std::string& secret : {std::string(kDemoPassword), std::string("424242"), token, fresh}) {
    EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
