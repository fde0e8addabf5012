// qzr-sim's fund ledger through the simulator's trading listener: sequences of
// subscriptions, purchases and redemptions (with the refusals for no fund account, below
// the minimum, short cash or shares, a state that does not accept the operation) with the
// cash, frozen amounts, shares and orders after each step; the settlement at a new sim day
// and on the control, at the day's net value in integer units; the list, holding,
// information and risk rows with the spellings the forms send.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::SimFundLedgerTest;
using fundtest::kFundCustomer;

TEST_F(SimFundLedgerTest, OrderSequencesFreezeThenSettleAtTheDaysNetValue) {
  struct Step {
    const char* name;
    int action;
    const char* code;
    const char* amount;
    const char* refusal;  // nullptr: accepted
    int64_t cashAfter, frozenAfter;
    const char* sharesCode;
    int64_t sharesAfter, frozenSharesAfter;
  };
  // 100000.00 cash; 5000.00 shares of 000003 and 20000.00 of 500002 at start.
  const Step steps[] = {
      {"purchase freezes cash", 139, "000001", "1000.00", nullptr, 10000000, 100000, "000001", 0, 0},
      {"purchase below the minimum", 139, "000003", "0.01", "低于最低申购金额10.00元", 10000000, 100000, "000003", 500000, 0},
      {"purchase of the minimum", 139, "000003", "10", nullptr, 10000000, 101000, "000003", 500000, 0},
      {"subscription in its period", 144, "000002", "2000.5", nullptr, 10000000, 301050, "000002", 0, 0},
      {"subscription below the minimum", 144, "000002", "999.99", "低于最低认购金额1000.00元", 10000000, 301050, "000002", 0, 0},
      {"subscription out of its period", 144, "000001", "1000", "该基金当前状态为正常,不接受认购", 10000000, 301050, "000001", 0, 0},
      {"purchase while suspended", 139, "000005", "1000", "该基金当前状态为暂停申购,不接受申购", 10000000, 301050, "000005", 0, 0},
      {"no fund account at the company", 139, "110011", "1000", "未开立该基金公司的基金账户", 10000000, 301050, "110011", 0, 0},
      {"short cash", 139, "000001", "97000", "可用资金不足", 10000000, 301050, "000001", 0, 0},
      {"a third decimal", 139, "000001", "100.001", "委托金额不正确", 10000000, 301050, "000001", 0, 0},
      {"redemption freezes shares", 140, "000003", "1200.50", nullptr, 10000000, 301050, "000003", 500000, 120050},
      {"redemption above the usable shares", 140, "000003", "3800", "可用份额不足", 10000000, 301050, "000003", 500000, 120050},
      {"redemption below the minimum", 140, "000003", "5", "低于最低赎回份额10.00份", 10000000, 301050, "000003", 500000, 120050},
      {"redemption of everything usable", 140, "000003", "3799.50", nullptr, 10000000, 301050, "000003", 500000, 500000},
      {"redemption of a fund not held", 140, "000001", "100", "可用份额不足", 10000000, 301050, "000001", 0, 0},
      {"unknown code", 139, "999999", "100", "基金代码不存在", 10000000, 301050, "999999", 0, 0},
      {"wealth product purchase", 139, "500002", "10000", nullptr, 10000000, 1301050, "500002", 2000000, 0},
  };
  int contracts = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    auto answer = order(s.action, s.code, s.amount);
    if (s.refusal) {
      EXPECT_LT(answer->GetErrorNo(), 0);
      EXPECT_EQ(answer->GetErrorMessage(), s.refusal);
    } else {
      EXPECT_EQ(answer->GetErrorNo(), 0) << answer->GetErrorMessage().value_or("");
      ++contracts;
      EXPECT_NE(answer->GetErrorMessage().value_or("").find("合同号:" + std::to_string(contracts)), std::string::npos);
    }
    EXPECT_EQ(cash(), std::make_pair(s.cashAfter, s.frozenAfter));
    EXPECT_EQ(shares(s.sharesCode), std::make_pair(s.sharesAfter, s.frozenSharesAfter));
    expectFrozenMatchesOrders();
  }
  ASSERT_EQ(simulator_.fundLedger().orders().size(), static_cast<std::size_t>(contracts));
  for (const auto& o : simulator_.fundLedger().orders()) EXPECT_EQ(o.state, "已报");

  // The next sim day confirms every order of the day before at that day's net value.
  const std::string day = SimTradeBook::today();
  const int64_t nav1 = *simulator_.fundLedger().nav("000001", day);
  const int64_t nav2 = *simulator_.fundLedger().nav("000002", day);
  const int64_t nav3 = *simulator_.fundLedger().nav("000003", day);
  const int64_t navW = *simulator_.fundLedger().nav("500002", day);
  sys::Clock::advance(24 * 3600);
  // The next day's first request settles (on a new connection: the silent one was closed).
  logIn(kFundCustomer, "111111");
  auto holdings = ask(137, {{"StartPos", "0"}, {"MaxCount", "2000"}});
  EXPECT_EQ(holdings->GetErrorNo(), 0);
  for (const auto& o : simulator_.fundLedger().orders()) {
    EXPECT_TRUE(o.confirmed()) << o.contract;
    EXPECT_EQ(o.frozenCash + o.frozenShares, 0) << o.contract;
  }
  const int64_t bought1 = int64_t{100000} * 10000 / nav1;
  const int64_t bought3 = int64_t{1000} * 10000 / nav3;
  const int64_t subscribed2 = int64_t{200050} * 10000 / nav2;
  const int64_t boughtW = int64_t{1000000} * 10000 / navW;
  // The two redemptions settle one by one, each cut to cents.
  const int64_t paid3 = int64_t{120050} * nav3 / 10000 + int64_t{379950} * nav3 / 10000;
  EXPECT_EQ(shares("000001"), std::make_pair(bought1, int64_t{0}));
  EXPECT_EQ(shares("000002"), std::make_pair(subscribed2, int64_t{0}));
  EXPECT_EQ(shares("000003"), std::make_pair(bought3, int64_t{0})) << "all 5000.00 redeemed, the purchase added";
  EXPECT_EQ(shares("500002"), std::make_pair(2000000 + boughtW, int64_t{0}));
  EXPECT_EQ(cash(), std::make_pair(10000000 - 100000 - 1000 - 200050 - 1000000 + paid3, int64_t{0}));
  expectFrozenMatchesOrders();
}

TEST_F(SimFundLedgerTest, SettlementOnTheControlAndNetValuesStayPut) {
  ASSERT_EQ(order(139, "000009", "0.01")->GetErrorNo(), 0);
  ASSERT_EQ(order(140, "000003", "100")->GetErrorNo(), 0);
  EXPECT_EQ(simulator_.fundLedger().settle(), 2);
  EXPECT_EQ(simulator_.fundLedger().settle(), 0) << "each order once";
  EXPECT_EQ(shares("000009"), std::make_pair(int64_t{1}, int64_t{0})) << "money-market at 1.0000: 0.01 buys 0.01";
  const int64_t nav3 = *simulator_.fundLedger().nav("000003", SimTradeBook::today());
  EXPECT_EQ(cash(), std::make_pair(10000000 - 1 + 10000 * nav3 / 10000, int64_t{0}));
  // Net values: four decimals, at most 2% from the authored value, the same for a code and
  // a day, the money-market fund fixed.
  for (const char* code : {"000001", "000003", "110011", "500002"}) {
    const auto product = simulator_.fundLedger().product(code);
    ASSERT_TRUE(product);
    for (const char* day : {"20261214", "20261215", "20270101"}) {
      const int64_t nav = *simulator_.fundLedger().nav(code, day);
      EXPECT_EQ(nav, *simulator_.fundLedger().nav(code, day));
      EXPECT_LE(std::llabs(nav - product->nav), product->nav * 2 / 100 + 1) << code << " " << day;
    }
  }
  EXPECT_EQ(*simulator_.fundLedger().nav("000009", "20261215"), 10000);
  EXPECT_FALSE(simulator_.fundLedger().nav("999999", "20261215"));
}

TEST_F(SimFundLedgerTest, ListsHoldingsInformationAndRisk) {
  struct Case {
    int action;
    std::vector<std::string> codes;
  } cases[] = {{664, {"000002"}}, {665, {"000001", "000003", "000009", "110011", "150100"}}, {353, {"500001"}}, {354, {"500002"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    auto answer = ask(c.action, {{"StartPos", "0"}, {"MaxCount", "2000"}});
    ASSERT_EQ(answer->GetErrorNo(), 0);
    EXPECT_EQ(answer->GetByName("JJDMIndex"), "0");
    EXPECT_EQ(answer->GetByName("JJMCIndex"), "1");
    const auto rows = answer->GetArrayByName("Grid");
    ASSERT_EQ(rows.size(), c.codes.size() + 1);
    for (std::size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(rows[i + 1][0], c.codes[i]);
    // 基金公司 names the company; the code the forms read is the column JJGSDM names.
    ASSERT_EQ(rows[0][2], "基金公司");
    const auto company = static_cast<std::size_t>(std::stoi(answer->GetByName("JJGSDM").value_or("-1")));
    ASSERT_LT(company, rows[0].size());
    EXPECT_EQ(rows[0][company], "基金公司代码");
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][company].size(), 2u) << "a company code: " << rows[i][company];
      EXPECT_NE(rows[i][2], rows[i][company]) << "the name, not the code";
    }
  }
  // Paging as the forms send it; a list of two rows at most; other spellings refused.
  EXPECT_EQ(ask(665, {{"StartPos", "1"}, {"Maxcount", "2"}})->GetArrayByName("Grid").size(), 3u);
  EXPECT_LT(ask(665, {{"StartPos", "5"}, {"MaxCount", "2000"}})->GetErrorNo(), 0);
  EXPECT_LT(ask(665, {{"StartPos", "0"}})->GetErrorNo(), 0);

  auto held = ask(137, {{"StartPos", "0"}, {"Maxcount", "2000"}});
  ASSERT_EQ(held->GetErrorNo(), 0);
  for (const char* name : {"JJDMIndex", "JJMCIndex", "JJGSDM", "JJKYIndex", "currentset", "PriceIndex"})
    EXPECT_FALSE(held->GetByName(name).value_or("").empty()) << name;
  auto rows = held->GetArrayByName("Grid");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "000003");
  EXPECT_EQ(rows[1][2], "青岚基金");
  EXPECT_EQ(rows[1][static_cast<std::size_t>(std::stoi(*held->GetByName("JJGSDM")))], "80");
  EXPECT_EQ(rows[1][3], "5000.00");
  EXPECT_EQ(rows[1][4], "现金红利");

  auto info = ask(666, {{"FUNDCODE", "000003"}, {"StartPos", "0"}, {"Maxcount", "100"}});
  ASSERT_EQ(info->GetErrorNo(), 0);
  EXPECT_EQ(info->GetByName("Usable"), "100000.00");
  EXPECT_EQ(info->GetByName("StockNum"), "5000.00");
  rows = info->GetArrayByName("Grid");
  ASSERT_EQ(rows.size(), 2u);
  const auto column = [&](const char* name) { return static_cast<std::size_t>(std::stoi(*info->GetByName(name))); };
  EXPECT_EQ(rows[1][column("JJDMINDEX")], "000003");
  EXPECT_EQ(rows[1][column("JJMCINDEX")], "青岚稳健债券");
  EXPECT_EQ(rows[1][column("JJSTATEINDEX")], "正常");
  EXPECT_EQ(rows[1][column("JJGSDM")], "80");
  EXPECT_EQ(rows[1][column("RiskLevelIndex")], "1") << "a bond fund";
  EXPECT_EQ(rows[1][column("PRICEINDEX")].size(), 6u) << "four decimals";
  EXPECT_EQ(ask(145, {{"FUNDCODE", "000003"}, {"StartPos", "0"}, {"Maxcount", "100"}})->GetByName("StockNum").value_or(""),
            "");
  EXPECT_LT(ask(145, {{"FUNDCODE", "999999"}, {"StartPos", "0"}, {"Maxcount", "100"}})->GetErrorNo(), 0);

  auto risk = ask(189, {});
  ASSERT_EQ(risk->GetErrorNo(), 0);
  EXPECT_EQ(risk->GetByName("KHFXJBIndex"), "1");
  EXPECT_EQ(risk->GetArrayByName("Grid").back()[1], "2");
  // Without a token, or with a company that is not the fund's.
  EXPECT_EQ(ask(189, {}, false)->GetErrorNo(), -204009);
  EXPECT_EQ(ask(139, {{"Price", "100"}, {"Money", "100"}, {"FUNDCODE", "000001"}, {"JJDJGSDM", "81"}})->GetErrorMessage(),
            "基金公司代码不符");
}

TEST_F(SimFundLedgerTest, CustomersWithoutFundsOrAssessment) {
  logIn("40880001", "777777");
  auto held = ask(137, {{"StartPos", "0"}, {"MaxCount", "2000"}});
  EXPECT_EQ(held->GetArrayByName("Grid").size(), 1u);
  EXPECT_EQ(held->GetErrorMessage(), "没有持仓基金");
  EXPECT_EQ(order(139, "000001", "100")->GetErrorMessage(), "未开立该基金公司的基金账户");
  EXPECT_EQ(ask(189, {})->GetErrorMessage(), "客户尚未进行风险评估");
  EXPECT_EQ(cash().second, 0);
}

}  // namespace
}  // namespace sim
