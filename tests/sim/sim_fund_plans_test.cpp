// qzr-sim's fixed-investment plans through the trading listener: 551 opens a plan with its
// numbers and refuses what no server would take, 615 changes the plan its numbers name, the
// day's plans place unconfirmed purchases when the sim's day turns (weekly by weekday,
// monthly by day, a short month's last day for a later day), and 132 lists the money by
// currency.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::Fields;
using fundtest::SimFundLedgerTest;

// The virtual clock starts on Wednesday 2020-01-01 (Shanghai).
Fields planFields(const std::string& code, const std::string& day, const std::string& mode,
                  const std::string& amount = "300", const std::string& begin = "20200101",
                  const std::string& end = "20201231") {
  return {{"FundAccount", "10880001"}, {"FundCode", code},   {"JJDJGSDM", ""},        {"SendDay", day},
          {"BeginDate", begin},        {"EndDate", end},     {"Title", "子女教育"},   {"Volume", amount},
          {"ACTIONMODE", mode}};
}

TEST_F(SimFundLedgerTest, PlansOpenWithNumbersAndRefuseWhatNoServerTakes) {
  auto made = ask(551, planFields("000001", "2", "0"));
  ASSERT_EQ(made->GetErrorNo(), 0) << made->GetErrorMessage().value_or("");
  const std::string sendSn = made->GetByName("SENDSN").value_or("");
  const std::string sno = made->GetByName("SNO").value_or("");
  EXPECT_FALSE(sendSn.empty());
  EXPECT_FALSE(sno.empty());
  auto customer = simulator_.fundLedger().customer("10880001");
  ASSERT_TRUE(customer);
  const SimFundPlan& plan = customer->plans.back();
  EXPECT_EQ(plan.sno, sno);
  EXPECT_EQ(plan.sendSn, sendSn);
  EXPECT_EQ(plan.amount, 30000);
  EXPECT_EQ(plan.day, "2");
  EXPECT_FALSE(plan.weekly);
  EXPECT_EQ(plan.company, "80");
  EXPECT_EQ(plan.title, "子女教育");
  EXPECT_EQ(plan.date, "20200101");
  EXPECT_NE(customer->plans.front().sno, sno) << "the authored plan has its own number";

  const struct {
    const char* name;
    Fields fields;
    const char* refusal;
  } refusals[] = {
      {"a fund in its subscription period", planFields("000002", "2", "0"), "该基金不支持定投"},
      {"a money-market fund", planFields("000009", "2", "0"), "该基金不支持定投"},
      {"an on-exchange fund", planFields("161725", "2", "0"), "该基金不支持定投"},
      {"unknown code", planFields("999999", "2", "0"), "基金代码不存在"},
      {"no fund account at the company", planFields("110011", "2", "0", "1000"), "未开立该基金公司的基金账户"},
      {"end before begin", planFields("000001", "2", "0", "300", "20200301", "20200201"), "结束日期不能早于开始日期"},
      {"weekly day above 7", planFields("000001", "8", "3"), "每周扣款日应为1至7"},
      {"monthly day above 31", planFields("000001", "32", "0"), "每月扣款日应为1至31"},
      {"an invalid date", planFields("000001", "2", "0", "300", "20200230"), "日期格式不正确"},
      {"no amount", planFields("000001", "2", "0", "0"), "定投金额不正确"},
      {"below the fund's minimum", planFields("000001", "2", "0", "99.99"), "低于最低申购金额100.00元"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    auto answer = ask(551, r.fields);
    EXPECT_LT(answer->GetErrorNo(), 0);
    EXPECT_EQ(answer->GetErrorMessage(), r.refusal);
  }
  EXPECT_EQ(simulator_.fundLedger().customer("10880001")->plans.size(), 2u);

  // 615 changes the plan its numbers name, and refuses an unknown one.
  auto changed = ask(615, [&] {
    Fields f = planFields("000001", "5", "3", "800");
    f.insert(f.end(), {{"SENDSN", sendSn}, {"SNO", sno}, {"ENTRUSTDATE", "20200101"}});
    return f;
  }());
  ASSERT_EQ(changed->GetErrorNo(), 0) << changed->GetErrorMessage().value_or("");
  const SimFundPlan after = simulator_.fundLedger().customer("10880001")->plans.back();
  EXPECT_EQ(after.amount, 80000);
  EXPECT_EQ(after.day, "5");
  EXPECT_TRUE(after.weekly);
  EXPECT_EQ(after.sno, sno);
  for (const Fields& unknown : {Fields{{"SENDSN", "SQ999999"}, {"SNO", "DT999999"}}, Fields{{"SNO", sno}, {"ENTRUSTDATE", "20191231"}},
                                Fields{}}) {
    Fields f = planFields("000001", "5", "3", "900");
    f.insert(f.end(), unknown.begin(), unknown.end());
    auto answer = ask(615, f);
    EXPECT_EQ(answer->GetErrorMessage(), "定投计划不存在");
  }
  EXPECT_EQ(simulator_.fundLedger().customer("10880001")->plans.back().amount, 80000);
}

TEST_F(SimFundLedgerTest, DuePlansPlaceUnconfirmedPurchasesWhenTheDayTurns) {
  // Thursday 2020-01-02 is weekday 4; a monthly plan on the 31st deducts on 2020-02-29.
  ASSERT_EQ(ask(551, planFields("000001", "4", "3", "300"))->GetErrorNo(), 0);
  ASSERT_EQ(ask(551, planFields("000003", "31", "0", "50"))->GetErrorNo(), 0);
  ASSERT_EQ(ask(551, planFields("000003", "2", "0", "20", "20200105"))->GetErrorNo(), 0);
  EXPECT_TRUE(simulator_.fundLedger().orders().empty()) << "nothing is due on the day a plan opens";
  const auto before = cash();

  sys::Clock::advance(24 * 3600);
  logIn("10880001", "111111");
  // The day's first fund request turns the ledger's day.
  ask(137, {{"StartPos", "1"}, {"MaxCount", "100"}});
  auto orders = simulator_.fundLedger().orders();
  ASSERT_EQ(orders.size(), 1u) << "the weekly plan only; the other starts on the 5th";
  EXPECT_EQ(orders[0].code, "000001");
  EXPECT_EQ(orders[0].amount, 30000);
  EXPECT_EQ(orders[0].operation, SimFundOperation::Purchase);
  EXPECT_EQ(orders[0].state, "已报");
  EXPECT_EQ(orders[0].date, "20200102");
  EXPECT_EQ(cash().second, before.second + 30000);
  expectFrozenMatchesOrders();
  // Settling the same day confirms the order and places nothing new.
  EXPECT_EQ(simulator_.fundLedger().settle(), 1);
  EXPECT_EQ(simulator_.fundLedger().orders().size(), 1u);

  // To 2020-02-29: the weekly plan each Thursday, the monthly one on the month's last day.
  for (int d = 0; d < 58; ++d) {
    sys::Clock::advance(24 * 3600);
    simulator_.fundLedger().settle();
  }
  expectFrozenMatchesOrders();
  int weekly = 0, fromFifth = 0;
  std::vector<std::string> monthly;
  for (const auto& o : simulator_.fundLedger().orders()) {
    if (o.code == "000001") ++weekly;
    if (o.code == "000003" && o.amount == 5000) monthly.push_back(o.date);
    if (o.code == "000003" && o.amount == 2000) ++fromFifth;
  }
  EXPECT_EQ(weekly, 9) << "Thursdays from 2 January to 27 February";
  EXPECT_EQ(monthly, (std::vector<std::string>{"20200131", "20200229"}));
  EXPECT_EQ(fromFifth, 1) << "2 February only";
}

// A plan opened while its fund suited the customer deducts nothing once a new assessment
// puts the fund above the customer's level; the customer's other plans go on.
TEST_F(SimFundLedgerTest, ADuePlanOfAFundAboveANewlyAssessedLevelIsSkipped) {
  // 110011 is of level 3, 000001 within level 2 (平衡型).
  ASSERT_EQ(ask(153, {{"JJDJGSDM", "81"}, {"JJTADM", ""}})->GetErrorNo(), 0);
  ASSERT_EQ(ask(560, {{"SCORE", "65"}})->GetErrorNo(), 0);
  auto opened = ask(551, planFields("110011", "4", "3", "1000"));
  ASSERT_EQ(opened->GetErrorNo(), 0) << opened->GetErrorMessage().value_or("");
  ASSERT_EQ(ask(551, planFields("000001", "4", "3", "300"))->GetErrorNo(), 0);
  ASSERT_EQ(ask(560, {{"SCORE", "45"}})->GetErrorNo(), 0);
  const auto before = cash();

  sys::Clock::advance(24 * 3600);
  logIn("10880001", "111111");
  ask(137, {{"StartPos", "1"}, {"MaxCount", "100"}});
  const auto orders = simulator_.fundLedger().orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].code, "000001");
  EXPECT_EQ(cash().second, before.second + 30000) << "only the suitable plan's money is frozen";
  expectFrozenMatchesOrders();
}

TEST_F(SimFundLedgerTest, MoneyListHasTheRenminbiRow) {
  auto answer = ask(132, {{"StartPos", "0"}, {"Maxcount", "100"}});
  ASSERT_EQ(answer->GetErrorNo(), 0) << answer->GetErrorMessage().value_or("");
  const int usable = std::stoi(answer->GetByName("usableindex").value_or("-1"));
  const int currency = std::stoi(answer->GetByName("currencyindex").value_or("-1"));
  const auto rows = answer->GetArrayByName("Grid");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][static_cast<std::size_t>(currency)], "人民币");
  EXPECT_EQ(rows[1][static_cast<std::size_t>(usable)], "100000.00");
  EXPECT_LT(ask(132, {{"StartPos", "0"}})->GetErrorNo(), 0) << "without Maxcount";
}

}  // namespace
}  // namespace sim
