// The fund ledger tests' fixture: a simulator with its trading listener, a loopback client
// logged in as a customer of the trading book, requests with the login's token, and the
// customer's cash, shares and frozen amounts as integer units.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/simulator.h"
#include "loopback_client.h"
#include "support/home_fixture.h"

namespace sim::fundtest {

using Fields = std::vector<std::pair<std::string, std::string>>;
constexpr const char* kFundCustomer = "10880001";

// Rounds instead of truncating because a double may fall just short of the cent: 1.15 * 100 is
// slightly below 115 and a plain cast would give 114.
inline int64_t fundTestCents(double money) { return std::llround(money * 100); }

// Runs a simulator with a trading listener for each test and talks to it as one logged-in
// customer. Requests go through ask(), which numbers them, adds the token and waits for the
// matching answer. The balance helpers bypass the connection and read the trading book and fund
// ledger directly, for whichever account logIn() stored last. Tests can therefore compare what the
// client was told with what the simulator holds.
class SimFundLedgerTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    ASSERT_TRUE(simulator_.start({{Role::Trade, 0}}));
    logIn(kFundCustomer, "111111");
  }
  void logIn(const std::string& account, const std::string& password) {
    // The old token must go first, or ask() would attach it to the login request itself.
    token_.clear();
    client_ = simtest::LoopbackClient::create(1);
    ASSERT_TRUE(client_->connect(simulator_.port(Role::Trade)));
    auto login = ask(100, {{"accounttype", "ZJACCOUNT"}, {"YybCode", account == "40880001" ? "0002" : "0001"},
                           {"account", account}, {"password", password}});
    token_ = login->GetByName("Token").value_or("");
    ASSERT_FALSE(token_.empty());
    account_ = account;
  }
  void TearDown() override {
    // The client goes before the simulator it is connected to. The token table is shared beyond
    // this object, so it is cleared here as well as in SetUp().
    client_.reset();
    simulator_.stop();
    QzrLinkTokenTable::shared().reset();
    HomeTest::TearDown();
  }
  std::shared_ptr<qzrNewMSParse> ask(int action, Fields fields, bool withToken = true) {
    if (withToken && !token_.empty()) fields.emplace_back("Token", token_);
    const int number = ++number_;
    client_->send(action, number, fields);
    EXPECT_TRUE(client_->waitForAnswers(number)) << action;
    auto answers = client_->answersTo(number);
    // A missing answer has already been recorded as a failure; the empty object lets callers go on
    // dereferencing the result.
    return answers.empty() ? std::make_shared<qzrNewMSParse>() : answers.front().answer;
  }
  std::shared_ptr<qzrNewMSParse> order(int action, const std::string& code, const std::string& amount) {
    return ask(action, {{"Price", amount}, {"Money", amount}, {"FUNDCODE", code}});
  }
  // Cash and frozen cash of the customer in cents.
  std::pair<int64_t, int64_t> cash() {
    auto c = simulator_.tradeBook().customer(account_);
    EXPECT_TRUE(c);
    if (!c) return {0, 0};
    auto money = c->cash.find("RMB"), frozen = c->frozenCash.find("RMB");
    // A currency without an entry counts as 0.
    return {money == c->cash.end() ? 0 : fundTestCents(money->second),
            frozen == c->frozenCash.end() ? 0 : fundTestCents(frozen->second)};
  }
  // Whole shares and frozen shares of an on-exchange holding.
  std::pair<int64_t, int64_t> exchangeShares(const std::string& code) {
    auto c = simulator_.fundLedger().customer(account_);
    if (!c) return {0, 0};
    const SimFundExchangeHolding* h = c->exchangeHolding(code);
    return h ? std::pair<int64_t, int64_t>{h->shares, h->frozen} : std::pair<int64_t, int64_t>{0, 0};
  }
  // In hundredths of a share. A fund that is not held, or an unknown code, reads as 0 and 0.
  std::pair<int64_t, int64_t> shares(const std::string& code) {
    auto c = simulator_.fundLedger().customer(account_);
    if (!c) return {0, 0};
    const SimFundHolding* h = c->holding(code);
    return h ? std::pair<int64_t, int64_t>{h->shares, h->frozen} : std::pair<int64_t, int64_t>{0, 0};
  }
  // Every unconfirmed order of the customer holds exactly what the book and the holdings
  // show frozen (no stock orders rest in these tests).
  void expectFrozenMatchesOrders() {
    int64_t frozenCash = 0;
    // Kept apart because the units differ: hundredths over the counter, whole shares on the
    // exchange.
    std::map<std::string, int64_t> frozenShares, frozenOnExchange;
    for (const auto& o : simulator_.fundLedger().orders()) {
      if (o.account != account_ || o.confirmed()) continue;
      frozenCash += o.frozenCash;
      (o.exchange ? frozenOnExchange : frozenShares)[o.code] += o.frozenShares;
      // The amount of a redemption or conversion is in shares; for the other operations it is
      // cash.
      const bool shares = o.operation == SimFundOperation::Redeem || o.operation == SimFundOperation::Convert;
      EXPECT_EQ(shares ? o.frozenShares : o.frozenCash, o.amount) << o.contract;
    }
    EXPECT_EQ(cash().second, frozenCash);
    auto c = simulator_.fundLedger().customer(account_);
    if (!c) return;
    for (const auto& h : c->holdings) {
      // A holding without open orders gets 0 from the map, so shares left frozen after settlement
      // fail here.
      EXPECT_EQ(h.frozen, frozenShares[h.code]) << h.code;
      EXPECT_GE(h.usable(), 0) << h.code;
    }
    for (const auto& h : c->exchangeHoldings) {
      EXPECT_EQ(h.frozen, frozenOnExchange[h.code]) << h.code;
      EXPECT_GE(h.usable(), 0) << h.code;
    }
  }

  Simulator simulator_;
  std::shared_ptr<simtest::LoopbackClient> client_;
  std::string token_, account_;
  // Keeps counting across logins, so a number is not reused within a test.
  int number_ = 0;
};

}  // namespace sim::fundtest
