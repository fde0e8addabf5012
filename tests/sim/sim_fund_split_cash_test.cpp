// qzr-sim's graded funds, cash products and timed transfers through the trading listener:
// 151 answers a graded fund's mother and sub-codes with the shareholder account and holding;
// 110 with Direction "{" / "}" splits and merges at once by the fund's ratio and refuses odd
// or insufficient quantities, while other orders stay stock orders; 555 signs, changes and
// ends a cash-product agreement listed by 554; 557 sets up and ends a timed transfer listed
// by 558.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::Fields;
using fundtest::SimFundLedgerTest;

// Wraps the trading requests these tests repeat. The helpers act for the customer in account_ and
// read their state afresh on each call, so a test can move shares and then compare the new counts
// directly.
class SimFundSplitCashTest : public SimFundLedgerTest {
protected:
  // An unknown customer gives an empty string, so a missing login shows up as a failed expectation
  // and not as a null dereference.
  std::string shareholder() {
    auto c = simulator_.tradeBook().customer(account_);
    return c ? c->shareholders["SZACCOUNT"] : std::string();
  }
  // Action 110 also carries stock orders, so the direction alone selects the operation: "{"
  // splits, "}" merges. Price goes out empty because the fund's ratio, not a price, sets the
  // result.
  std::shared_ptr<qzrNewMSParse> splitOrMerge(const std::string& direction, const std::string& quantity,
                                              const std::string& code = "150100") {
    return ask(110, {{"StockCode", code},           {"VOLUME", quantity},          {"Price", ""},
                     {"Direction", direction},      {"WTACCOUNT", shareholder()}, {"WTACCOUNTTYPE", "SZACCOUNT"},
                     {"CommBatchEntrustInfo", "1"}});
  }
  int64_t held(const std::string& code) { return exchangeShares(code).first; }
  // Returns the data rows without the title row, so an empty result means nothing is listed. The
  // check before erase matters: an answer with no grid has no first row to remove.
  std::vector<std::vector<std::string>> listOf(int action) {
    auto answer = ask(action, {{"StartPos", "0"}, {"MaxCount", "20"}});
    auto rows = answer->GetArrayByName("Grid");
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
  }
};

TEST_F(SimFundSplitCashTest, GradedCodesAnswerTheirHoldingOnTheShareholderAccount) {
  const struct {
    const char* code;
    const char* title;
  } cases[] = {{"150100", "青岚中证分级"}, {"150101", "青岚中证A"}, {"150102", "青岚中证B"}};
  // Splitting 600 first gives each sub-code 300 shares, so the holding column is compared with
  // real quantities for all three codes and not with zero.
  ASSERT_EQ(splitOrMerge("{", "600")->GetErrorNo(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto info = ask(151, {{"StockCode", c.code}, {"StartPos", "1"}, {"Maxcount", "100"}, {"NeedCheck", "0"}});
    EXPECT_EQ(info->GetErrorNo(), 0);
    EXPECT_EQ(info->GetByName("StockCode"), c.code);
    EXPECT_EQ(info->GetByNameUnicode("Title"), c.title);
    const auto rows = info->GetArrayByName("Grid");
    // This grid has no title row: its single row is already the data, unlike the grids listOf
    // trims.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{shareholder(), "SZACCOUNT", std::to_string(held(c.code))}));
  }
}

TEST_F(SimFundSplitCashTest, SplitAndMergeMoveSharesAtOnceAndRefuseWhatCannotBeDone) {
  ASSERT_EQ(held("150100"), 20000);
  // Half the quantity goes to each sub-code: 1000 leaves the mother at 20000 - 1000 = 19000 and
  // makes 500 of each.
  auto split = splitOrMerge("{", "1000");
  ASSERT_EQ(split->GetErrorNo(), 0) << split->GetErrorMessage().value_or("");
  EXPECT_NE(split->GetErrorMessage().value_or("").find("拆分委托已提交"), std::string::npos);
  EXPECT_EQ(held("150100"), 19000);
  EXPECT_EQ(held("150101"), 500);
  EXPECT_EQ(held("150102"), 500);

  // A merge quantity counts mother shares, so 400 uses up 200 of each sub-code and brings the
  // mother to 19400.
  auto merge = splitOrMerge("}", "400");
  ASSERT_EQ(merge->GetErrorNo(), 0) << merge->GetErrorMessage().value_or("");
  EXPECT_EQ(held("150100"), 19400);
  EXPECT_EQ(held("150101"), 300);
  EXPECT_EQ(held("150102"), 300);

  // These cases rely on the state left above, 19400 mother shares and 300 of each sub-code.
  // Merging 602 needs 301 of each, one more than is held. The wrong-code cases use the valid
  // quantity 2, so only the code can cause the refusal.
  const struct {
    const char* name;
    const char* direction;
    const char* quantity;
    const char* code;
    const char* refusal;
  } refusals[] = {
      {"an odd quantity", "{", "101", "150100", "拆分合并数量必须为2的整数倍"},
      {"more than the mother holds", "{", "40000", "150100", "可用份额不足"},
      {"more than the sub-shares make", "}", "602", "150100", "子份额不足，不能合并"},
      {"a sub-code", "}", "2", "150101", "该基金不是分级基金母基金，不能拆分合并"},
      {"a fund that is not graded", "{", "2", "161725", "该基金不是分级基金母基金，不能拆分合并"},
      {"no quantity", "{", "0", "150100", "委托数量不正确"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    auto answer = splitOrMerge(r.direction, r.quantity, r.code);
    EXPECT_LT(answer->GetErrorNo(), 0);
    EXPECT_EQ(answer->GetErrorMessage(), r.refusal);
  }
  EXPECT_EQ(held("150100"), 19400) << "nothing moved by a refusal";
  EXPECT_EQ(held("150101"), 300);

  // The holdings list shows the sub-shares by their names at the mother's net value.
  auto holdings = ask(117, {{"StartPos", "0"}, {"MaxCount", "50"}})->GetArrayByName("Grid");
  const int64_t nav = *simulator_.fundLedger().nav("150100", SimTradeBook::today());
  // Without this flag the loop would pass silently if the list had no row for 150101.
  bool found = false;
  for (const auto& row : holdings)
    if (!row.empty() && row[0] == "150101") {
      found = true;
      ASSERT_GE(row.size(), 7u);
      EXPECT_EQ(row[1], "青岚中证A");
      EXPECT_EQ(row[2], "300");
      // The net value is an integer in ten-thousandths, so 300 * nav / 100 is the amount in
      // hundredths, with any remainder dropped. A nav of 10000 gives 30000, printed as 300.00.
      EXPECT_EQ(row[6], fmt::format("{}.{:02}", 300 * nav / 100 / 100, 300 * nav / 100 % 100));
    }
  EXPECT_TRUE(found);

  // Merging back all sub-shares leaves no empty holding behind.
  ASSERT_EQ(splitOrMerge("}", "600")->GetErrorNo(), 0);
  // Merging 600 uses the last 300 of each sub-code. The check is that the entry itself is gone,
  // not merely that its count is zero.
  auto customer = simulator_.fundLedger().customer(account_);
  ASSERT_TRUE(customer);
  EXPECT_FALSE(customer->exchangeHolding("150101"));
  EXPECT_EQ(held("150100"), 20000);
}

TEST_F(SimFundSplitCashTest, OtherDirectionsStayStockOrders) {
  // 100 is even and within the holding, so it would be a valid split; the unchanged 20000 shows
  // that "B" did not trigger one.
  auto order = splitOrMerge("B", "100");
  EXPECT_LT(order->GetErrorNo(), 0);
  EXPECT_NE(order->GetErrorMessage(), "该基金不是分级基金母基金，不能拆分合并") << "the stock order row answered";
  EXPECT_EQ(held("150100"), 20000);
}

TEST_F(SimFundSplitCashTest, CashProductsAreSignedChangedAndEnded) {
  // OPERATION "A" signs, "U" changes and "D" ends. The default code and company belong together,
  // so a refusal case can vary one of them alone.
  auto sign = [&](const std::string& operation, const std::string& low, const std::string& code = "000009",
                  const std::string& company = "80") {
    return ask(555, {{"JJDJGSDM", company},         {"LOWAMT", low},
                     {"FUNDCODE", code},            {"MOBILETELPHONE", "13800000001"},
                     {"JJEMAIL", "zhang@example.com"}, {"OPERATION", operation}});
  };
  EXPECT_TRUE(listOf(554).empty());
  // Changing and ending must be tried before the first signing, while there is no agreement to act
  // on.
  EXPECT_EQ(sign("U", "100")->GetErrorMessage(), "未签约该现金产品");
  EXPECT_EQ(sign("D", "100")->GetErrorMessage(), "未签约该现金产品");
  EXPECT_EQ(sign("A", "100", "000001")->GetErrorMessage(), "该产品不是现金产品");
  EXPECT_EQ(sign("A", "100", "000009", "81")->GetErrorMessage(), "基金公司代码不符");
  EXPECT_EQ(sign("X", "100")->GetErrorMessage(), "操作类型不正确");

  ASSERT_EQ(sign("A", "5000")->GetErrorNo(), 0);
  EXPECT_EQ(sign("A", "5000")->GetErrorMessage(), "已签约该现金产品");
  auto rows = listOf(554);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "000009");
  EXPECT_EQ(rows[0][1], "青岚货币A");
  EXPECT_EQ(rows[0][3], "5000.00");
  EXPECT_EQ(rows[0][5], "80");
  EXPECT_EQ(rows[0][7], "F80000001");

  ASSERT_EQ(sign("U", "8000.5")->GetErrorNo(), 0);
  EXPECT_EQ(listOf(554)[0][3], "8000.50");
  // Ending needs no amount, so an empty LOWAMT is accepted here.
  ASSERT_EQ(sign("D", "")->GetErrorNo(), 0);
  EXPECT_TRUE(listOf(554).empty());
}

TEST_F(SimFundSplitCashTest, TimedTransfersAreSetUpAndEnded) {
  auto transfer = [&](const std::string& operation, const std::string& day, const std::string& amount = "2000",
                      const std::string& company = "19") {
    return ask(557, {{"JJDJGSDM", company}, {"VOLUME", amount}, {"FUNDCODE", "519800"}, {"SENDDAY", day},
                     {"OPERATION", operation}});
  };
  EXPECT_TRUE(listOf(558).empty());
  EXPECT_EQ(transfer("D", "")->GetErrorMessage(), "未签约该产品的定时定额转账");
  // 29 and 0 lie just outside the accepted days; 28, the upper limit, is accepted below.
  EXPECT_EQ(transfer("A", "29")->GetErrorMessage(), "参与日期不正确");
  EXPECT_EQ(transfer("A", "0")->GetErrorMessage(), "参与日期不正确");
  EXPECT_EQ(transfer("A", "5", "0")->GetErrorMessage(), "参与金额不正确");
  EXPECT_EQ(transfer("A", "5", "2000", "80")->GetErrorMessage(), "基金公司代码不符");

  ASSERT_EQ(transfer("A", "28")->GetErrorNo(), 0);
  // A different day does not make a second agreement: one per product is kept, and the row below
  // still shows day 28.
  EXPECT_EQ(transfer("A", "3")->GetErrorMessage(), "已签约该产品的定时定额转账");
  auto rows = listOf(558);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "519800");
  EXPECT_EQ(rows[0][1], "现金添利");
  EXPECT_EQ(rows[0][3], "上海登记");
  EXPECT_EQ(rows[0][4], "2000.00");
  EXPECT_EQ(rows[0][5], "28");
  ASSERT_EQ(transfer("D", "")->GetErrorNo(), 0);
  EXPECT_TRUE(listOf(558).empty());
}

}  // namespace
}  // namespace sim
