// The credit ledger tests' fixture: qzr-sim in-process with its trading listener, a loopback
// client logged in as the credit customer (104), and helpers that ask with the credit token,
// place orders of the six kinds and read the ledger's account.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "loopback_client.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"

namespace sim {

using Fields = std::vector<std::pair<std::string, std::string>>;
// Used both for the login and for direct ledger lookups, so the two sides speak of the same
// account.
inline constexpr const char* kCreditAccount = "20880001";

// Rounds to whole cents, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
inline double creditTestCents(double v) { return std::round(v * 100) / 100; }

class SimCreditLedgerTest : public qzrtest::HomeTest {
protected:
  // The token table is shared by the process, so it is reset before the login and again in
  // TearDown. The listener must be up before reconnect() asks for its port.
  void SetUp() override {
    HomeTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    ASSERT_TRUE(simulator_.start({{Role::Trade, 0}}));
    reconnect();
  }
  // The token is cleared first because ask() adds any token it holds, and the 104 login has to go
  // out without the old one.
  void reconnect() {
    token_.clear();
    client_ = simtest::LoopbackClient::create(1);
    ASSERT_TRUE(client_->connect(simulator_.port(Role::Trade)));
    auto login = ask(104, {{"accounttype", "RZRQZJACCOUNT"}, {"YybCode", "0001"}, {"account", kCreditAccount},
                           {"password", "333333"}});
    token_ = login->GetByName("Token").value_or("");
    ASSERT_FALSE(token_.empty());
  }
  void TearDown() override {
    // The client is dropped before the simulator it is connected to stops.
    client_.reset();
    simulator_.stop();
    QzrLinkTokenTable::shared().reset();
    HomeTest::TearDown();
  }
  // Each request takes a fresh number, by which its answers are found. When none arrives the test
  // is marked failed, and an empty answer is returned so that callers can still read from it.
  std::shared_ptr<qzrNewMSParse> ask(int action, Fields fields) {
    if (!token_.empty()) {
      fields.emplace_back("Token", token_);
      fields.emplace_back("tokentype", "1");
    }
    const int number = ++number_;
    client_->send(action, number, fields);
    EXPECT_TRUE(client_->waitForAnswers(number)) << action;
    auto answers = client_->answersTo(number);
    return answers.empty() ? std::make_shared<qzrNewMSParse>() : answers.front().answer;
  }
  // Odd kinds buy and ask with 428, even kinds sell and ask with 429. An empty price leaves the
  // PRICE field out.
  std::shared_ptr<qzrNewMSParse> info(const std::string& code, int creditType, const std::string& price = "") {
    const bool buy = creditType == 1 || creditType == 3 || creditType == 5;
    Fields f = {{"StockCode", code},         {"CommBatchEntrustInfo", "1"}, {"StartPos", "1"}, {"NeedCheck", "1"},
                {"Maxcount", "100"},         {"CREDITTYPE", std::to_string(creditType)},
                {"Direction", buy ? "B" : "S"}};
    if (!price.empty()) f.emplace_back("PRICE", price);
    return ask(buy ? 428 : 429, f);
  }
  // A code starting with 6, such as 600519, goes to the Shanghai account; others, such as 000001,
  // go to the Shenzhen one.
  std::shared_ptr<qzrNewMSParse> order(const std::string& code, int creditType, double price, int64_t volume) {
    const bool buy = creditType == 1 || creditType == 3 || creditType == 5;
    const bool sh = code[0] == '6';
    return ask(400, {{"WTAccount", sh ? "E200000001" : "0600000001"},
                     {"WTAccountType", sh ? "SHACCOUNT" : "SZACCOUNT"},
                     {"Price", fmt(price)},
                     {"Volume", std::to_string(volume)},
                     {"StockCode", code},
                     {"CREDITTYPE", std::to_string(creditType)},
                     {"Direction", buy ? "B" : "S"},
                     {"CommBatchEntrustInfo", "1"}});
  }
  static std::string fmt(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }
  // Returns a copy, so a test can keep a snapshot while the ledger moves on.
  SimCreditAccount account() { return *simulator_.creditLedger().account(kCreditAccount); }
  int64_t held(const std::string& code) {
    auto a = account();
    // The pointer leads into the local copy, so that copy has to be named and outlive it. A code
    // without a holding counts as 0.
    const SimCreditHolding* h = a.holding(code);
    return h ? h->quantity : 0;
  }
  int64_t heldFrozen(const std::string& code) {
    auto a = account();
    const SimCreditHolding* h = a.holding(code);
    return h ? h->frozen : 0;
  }
  SimTradeQuote quote(const std::string& code) { return *simulator_.tradeOrders().quote(code); }

  Simulator simulator_;
  std::shared_ptr<simtest::LoopbackClient> client_;
  std::string token_;
  // Tests that send by hand also count this up, which keeps their numbers apart from those of
  // ask().
  int number_ = 0;
};

}  // namespace sim
