// qzr-sim's portfolio rows: the list by p_type or by window (25024), the account check with
// the members lacking an account (620), opening those accounts (621), the member list and
// its count (624), batch purchases and redemptions all or none with the failing line named
// (622, 623), and the members' holdings with their available quantity (625).
#include <gtest/gtest.h>

#include <string>

#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::kFundCustomer;
using fundtest::SimFundLedgerTest;

// Sends portfolio requests through the fixture's ask() and then reads the ledger to see what each
// one left behind. A Grid's row 0 holds the titles, so size checks expect one row more than there
// are members, and most columns are found through index fields of the same answer. Ledger money
// and shares are in hundredths, so 1000.00 is 100000. This helper counts orders whose confirmed()
// is still false; the batch tests expect 0 after their refusals and one per line after an accepted
// batch.
int unconfirmedOrders(const SimFundLedger& ledger) {
  int n = 0;
  for (const auto& o : ledger.orders()) n += !o.confirmed();
  return n;
}

TEST_F(SimFundLedgerTest, PortfolioListByTypeOrByWindow) {
  auto all = ask(25024, {{"p_type", "2"}});
  ASSERT_EQ(all->GetErrorNo(), 0);
  const auto grid = all->GetArrayByName("Grid");
  // Four rows are the titles plus three portfolios, so grid[2] below is the second portfolio.
  ASSERT_EQ(grid.size(), 4u);
  const int name = all->GetIntByName("GroupNameIndex"), members = all->GetIntByName("GroupStockIndex");
  const int amount = all->GetIntByName("AmountIndex");
  EXPECT_EQ(grid[2][static_cast<std::size_t>(name)], "双子成长组合");
  EXPECT_EQ(grid[2][static_cast<std::size_t>(members)], "a&000001&50,a&110011&50");
  EXPECT_EQ(grid[2][static_cast<std::size_t>(amount)], "2000.00");
  EXPECT_EQ(grid[3][static_cast<std::size_t>(amount)], "") << "no minimum";
  for (const char* field : {"ProductIndex", "GroupCodeIndex", "LatestIndex", "GroupTypeIndex", "InitDateIndex",
                            "UpdateDateIndex", "RiskWarningIndex"})
    EXPECT_GE(all->GetIntByName(field), 0) << field;
  // A window works without p_type: one portfolio plus the title row makes 2. With neither a type
  // nor a window the request is refused.
  EXPECT_EQ(ask(25024, {{"MaxCount", "1"}, {"StartPos", "0"}})->GetArrayByName("Grid").size(), 2u);
  EXPECT_LT(ask(25024, {})->GetErrorNo(), 0);
}

TEST_F(SimFundLedgerTest, AccountCheckListsTheMembersWithoutAnAccountAndOpensThem) {
  EXPECT_EQ(ask(620, {{"CommBatchEntrustInfo", "000001;000003;"}})->GetErrorNo(), 0);
  // A missing account is answered with the positive number 1 and rows to act on, whereas an
  // unknown fund code gives a negative error. Callers must tell the two apart by sign.
  auto lacking = ask(620, {{"CommBatchEntrustInfo", "000001;110011;"}});
  EXPECT_EQ(lacking->GetErrorNo(), 1);
  const auto rows = lacking->GetArrayByName("Grid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][static_cast<std::size_t>(lacking->GetIntByName("JJGSDM"))], "81");
  EXPECT_LT(ask(620, {{"CommBatchEntrustInfo", "999999;"}})->GetErrorNo(), 0);

  EXPECT_EQ(ask(621, {{"Title", ";81"}, {"FUNDACCOUNT", "30880001"}})->GetErrorMessage(), "资金账号不符");
  // Company 81 is valid and comes first, yet the unknown 99 must stop the whole request. The next
  // check would fail if companies were opened while the list was still being read.
  EXPECT_EQ(ask(621, {{"Title", ";81;99"}, {"FUNDACCOUNT", kFundCustomer}})->GetErrorMessage(), "基金公司99不存在");
  EXPECT_FALSE(simulator_.fundLedger().customer(kFundCustomer)->accountAt("81")) << "none opened";
  // The repeated 81 is opened once: the titles plus one company make 2 rows.
  auto opened = ask(621, {{"Title", ";81;81"}, {"FUNDACCOUNT", kFundCustomer}});
  ASSERT_EQ(opened->GetErrorNo(), 0);
  EXPECT_EQ(opened->GetArrayByName("Grid").size(), 2u) << "one row per company";
  EXPECT_TRUE(simulator_.fundLedger().customer(kFundCustomer)->accountAt("81"));
  EXPECT_EQ(ask(620, {{"CommBatchEntrustInfo", "000001;110011;"}})->GetErrorNo(), 0);

  // For 624 a positive error number is the member count, not a failure. The codes are sent with
  // 110011 first to show that the answer keeps the request's order rather than sorting by code.
  auto listed = ask(624, {{"CommBatchEntrustInfo", "110011;000001;"}, {"MaxCount", "10"}, {"StartPos", "0"}});
  EXPECT_EQ(listed->GetErrorNo(), 2) << "the count of members";
  const auto members = listed->GetArrayByName("Grid");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[1][0], "110011") << "in member order";
  EXPECT_EQ(listed->GetByName("MaxCount"), "2");
}

TEST_F(SimFundLedgerTest, BatchPurchaseIsAllOrNoneAndNamesTheFailingMember) {
  // The pair is the cash and its frozen part. Placing a purchase raises only the second, so the
  // first must stay equal throughout.
  const auto [cashBefore, frozenBefore] = cash();
  const struct {
    const char* batch;
    const char* message;
  } refused[] = {
      {"000001,400.00;110011,600.00;", "基金110011:未开立该基金公司的基金账户"},
      {"000001,50.00;000003,50.00;", "基金000001:低于最低申购金额100.00元"},
      {"000001,400.00;000003,;", "基金000003:委托金额不正确"},
      {"000002,400.00;", "基金000002当前状态为认购期,不接受申购"},
      {"000001,99999999.00;", "可用资金不足"},
      {"", "缺少字段CommBatchEntrustInfo"},
  };
  // The first and third batches open with a line that is acceptable by itself, so an order left
  // over from it would show in the checks after the loop. Lack of cash concerns the batch as a
  // whole and its message names no fund.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.batch);
    auto answer = ask(622, {{"CommBatchEntrustInfo", r.batch}});
    EXPECT_LT(answer->GetErrorNo(), 0);
    // For the empty batch only the negative error number is checked, not the text.
    if (*r.batch) EXPECT_EQ(answer->GetErrorMessage(), r.message);
  }
  EXPECT_EQ(unconfirmedOrders(simulator_.fundLedger()), 0);
  EXPECT_EQ(cash(), std::make_pair(cashBefore, frozenBefore));

  auto placed = ask(622, {{"CommBatchEntrustInfo", "000001,400.00;000003,600.00;"}});
  ASSERT_EQ(placed->GetErrorNo(), 0);
  EXPECT_EQ(placed->GetArrayByName("Grid").size(), 3u);
  EXPECT_EQ(unconfirmedOrders(simulator_.fundLedger()), 2);
  // 400.00 and 600.00 together freeze 1000.00, which is 100000 in hundredths.
  EXPECT_EQ(cash(), std::make_pair(cashBefore, frozenBefore + 100000));
}

TEST_F(SimFundLedgerTest, BatchRedemptionIsAllOrNoneAndHoldingsShowTheAvailableQuantity) {
  auto held = ask(625, {{"CommBatchEntrustInfo", "000001;000003;500002;"}, {"MaxCount", "10"}, {"StartPos", "0"}});
  ASSERT_EQ(held->GetErrorNo(), 0);
  const auto rows = held->GetArrayByName("Grid");
  ASSERT_EQ(rows.size(), 3u) << "000001 is not held";
  EXPECT_EQ(rows[1][static_cast<std::size_t>(held->GetIntByName("JJDMIndex"))], "000003");
  EXPECT_EQ(rows[1][static_cast<std::size_t>(held->GetIntByName("KYIndex"))], "5000.00");
  EXPECT_EQ(rows[2][0], "500002");

  const struct {
    const char* batch;
    const char* message;
  } refused[] = {
      {"000003,100.00;500002,;", "基金500002:赎回份额为空"},
      {"000003,5000.01;", "基金000003:可用份额不足"},
      {"000003,3000.00;000003,3000.00;", "基金000003:可用份额不足"},
      {"000001,1.00;", "基金000001:可用份额不足"},
  };
  // 5000.00 shares of 000003 are available. 5000.01 exceeds that by the smallest step, and two
  // lines of 3000.00 each fit alone but ask for 6000.00 together, so lines of one fund must be
  // added up before the check.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.batch);
    EXPECT_EQ(ask(623, {{"CommBatchEntrustInfo", r.batch}, {"FundAccount", kFundCustomer}})->GetErrorMessage(), r.message);
  }
  EXPECT_EQ(ask(623, {{"CommBatchEntrustInfo", "000003,1.00;"}, {"FundAccount", "30880001"}})->GetErrorMessage(),
            "资金账号不符");
  EXPECT_EQ(unconfirmedOrders(simulator_.fundLedger()), 0);

  ASSERT_EQ(ask(623, {{"CommBatchEntrustInfo", "000003,1000.00;500002,20000.00;"}, {"FundAccount", kFundCustomer}})
                ->GetErrorNo(),
            0);
  EXPECT_EQ(unconfirmedOrders(simulator_.fundLedger()), 2);
  EXPECT_EQ(simulator_.fundLedger().customer(kFundCustomer)->holding("000003")->frozen, 100000);
  // Freezing 1000.00 of the 5000.00 shares leaves 4000.00 available, although the redemption is
  // not yet confirmed.
  held = ask(625, {{"CommBatchEntrustInfo", "000003;"}, {"MaxCount", "10"}, {"StartPos", "0"}});
  EXPECT_EQ(held->GetArrayByName("Grid")[1][static_cast<std::size_t>(held->GetIntByName("KYIndex"))], "4000.00");
}

}  // namespace
}  // namespace sim
