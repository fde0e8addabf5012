// qzr-sim's direct repayments through the trading listener: cash repayment (421) pays the
// financing interest first, then the oldest contracts' principal, lowers the cash and the
// debts of 406 and records its flows (411, 454) and the contracts it closes (474), and it
// refuses amounts that are not whole positive cents, above the debt or the usable cash, or
// in another currency; the returnable quantity (429 with CREDITTYPE "0") is the smaller of
// the usable credit holding and the stock's lending debt; securities return (422) repays the
// oldest lending contracts from the holding, records 475 and refuses more than returnable;
// 403 and 408 narrow to a StockCode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim_credit_fixture.h"

namespace sim {
namespace {

using Grid = std::vector<std::vector<std::string>>;

class SimCreditRepayTest : public SimCreditLedgerTest {
protected:
  std::shared_ptr<qzrNewMSParse> list(int action, Fields extra = {}) {
    Fields f = {{"StartPos", "0"}, {"MaxCount", "1000"}};
    for (auto& e : extra) f.push_back(e);
    return ask(action, f);
  }
  // The records of a list whose column `title` holds `text` (title row dropped).
  Grid rowsWith(int action, const std::string& title, const std::string& text, Fields extra = {}) {
    const Grid grid = list(action, std::move(extra))->GetArrayByName("Grid");
    Grid out;
    if (grid.empty()) return out;
    const auto it = std::find(grid[0].begin(), grid[0].end(), title);
    if (it == grid[0].end()) return out;
    const auto column = static_cast<std::size_t>(it - grid[0].begin());
    for (std::size_t r = 1; r < grid.size(); ++r)
      if (column < grid[r].size() && grid[r][column] == text) out.push_back(grid[r]);
    return out;
  }
  // The cell of the 406 row at the column an index field names.
  std::string debtCell(const char* indexField) {
    auto answer = list(406);
    const Grid grid = answer->GetArrayByName("Grid");
    const int index = answer->GetIntByName(indexField);
    if (grid.size() < 2 || index < 0 || index >= static_cast<int>(grid[1].size())) return "?";
    return grid[1][static_cast<std::size_t>(index)];
  }
  std::shared_ptr<qzrNewMSParse> repay(const std::string& volume, const std::string& currency = "") {
    Fields f = {{"Volume", volume}};
    if (!currency.empty()) f.emplace_back("MoneyType", currency);
    return ask(421, f);
  }
  std::shared_ptr<qzrNewMSParse> giveBack(const std::string& code, const std::string& volume,
                                          const std::string& holder = "E200000001", const std::string& direction = "B") {
    return ask(422, {{"WTAccount", holder},
                     {"WTAccountType", code[0] == '6' ? "SHACCOUNT" : "SZACCOUNT"},
                     {"Volume", volume},
                     {"StockCode", code},
                     {"Direction", direction}});
  }
  std::shared_ptr<qzrNewMSParse> returnable(const std::string& code) {
    return ask(429, {{"StockCode", code}, {"StartPos", "1"}, {"Maxcount", "100"}, {"Direction", "0w"}, {"CREDITTYPE", "0"}});
  }
};

TEST_F(SimCreditRepayTest, CashRepaymentPaysInterestFirstThenPrincipalAndClosesTheContract) {
  // The seeded contract: 9802.94 owed with 96.58 of interest.
  const SimCreditAccount before = account();
  ASSERT_EQ(before.financing.size(), 1u);
  EXPECT_EQ(debtCell("FZJEINDEX"), "9899.52");
  EXPECT_EQ(debtCell("FZLXINDEX"), "96.58");
  EXPECT_EQ(debtCell("ZJHKIndex"), "9899.52") << "the smaller of the usable cash and the debt with interest";

  auto paid = repay("100.00", "RMB");
  ASSERT_EQ(paid->GetErrorNo(), 0) << paid->GetErrorMessage().value_or("");
  EXPECT_EQ(paid->GetErrorMessage(), "还款成功，归还利息96.58元，归还本金3.42元");
  SimCreditAccount after = account();
  EXPECT_DOUBLE_EQ(after.financing[0].interest, 0);
  EXPECT_DOUBLE_EQ(after.financing[0].amount, 9799.52);
  EXPECT_DOUBLE_EQ(after.cash, before.cash - 100);
  EXPECT_EQ(debtCell("FZJEINDEX"), "9799.52");
  EXPECT_EQ(debtCell("FZLXINDEX"), "0.00");
  EXPECT_EQ(rowsWith(411, "业务名称", "直接还款").size(), 1u);
  EXPECT_EQ(rowsWith(411, "业务名称", "直接还款")[0].back(), "-100.00");
  EXPECT_EQ(rowsWith(454, "业务名称", "直接还款").size(), 1u);
  EXPECT_TRUE(rowsWith(474, "合同号", "R20261102001").empty());

  // The rest, given without decimals, closes the contract.
  ASSERT_EQ(repay("9799.52")->GetErrorNo(), 0);
  after = account();
  EXPECT_TRUE(after.financing.empty());
  EXPECT_DOUBLE_EQ(after.cash, before.cash - 9899.52);
  EXPECT_EQ(debtCell("FZJEINDEX"), "0.00");
  EXPECT_EQ(rowsWith(474, "合同号", "R20261102001").size(), 1u);
  auto nothing = repay("1");
  EXPECT_EQ(nothing->GetErrorNo(), -421004);
}

TEST_F(SimCreditRepayTest, CashRepaymentRefusesWhatIsNotAPayableAmount) {
  std::string reason;
  // Leave 50.00 of usable cash (a transfer before any other request of the day).
  ASSERT_TRUE(simulator_.creditLedger().moveCash(kCreditAccount, -(account().available() - 50), "证券转银行", &reason)) << reason;
  struct Case {
    const char* volume;
    const char* currency;
    int errorNo;
  } cases[] = {
      {"0", "", -421003},        {"0.009", "", -421003},   {"-5", "", -421003},       {"1e2", "", -421003},
      {"12.345", "", -421003},   {"", "", -1},             {"9899.53", "", -421005},  {"50.01", "", -421006},
      {"10", "USD", -421002},    {"50.00", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    const double cash = account().cash;
    auto answer = repay(c.volume, c.currency);
    if (c.errorNo == -1) {
      EXPECT_LT(answer->GetErrorNo(), 0);
    } else {
      EXPECT_EQ(answer->GetErrorNo(), c.errorNo) << answer->GetErrorMessage().value_or("");
    }
    if (c.errorNo < 0) EXPECT_DOUBLE_EQ(account().cash, cash) << "nothing moves";
  }
  EXPECT_EQ(repay("9899.53")->GetErrorMessage(), "还款金额超过应还负债9849.52");
}

TEST_F(SimCreditRepayTest, SecuritiesReturnRepaysTheOldestLendingContractsFromTheHolding) {
  // 000001 is owed (500) but not held: nothing to return.
  auto none = returnable("000001");
  ASSERT_EQ(none->GetErrorNo(), 0);
  EXPECT_EQ(none->GetByName("Title"), "平安银行");
  EXPECT_EQ(none->GetArrayByName("Grid"), (Grid{{"0600000001", "SZACCOUNT", "0"}}));
  EXPECT_EQ(giveBack("000001", "100", "0600000001")->GetErrorNo(), -422007);
  EXPECT_EQ(returnable("888888")->GetByName("Title"), "");

  // Two lending sells of 600000 (held 1000): the returnable quantity is the debt.
  const SimTradeQuote q = quote("600000");
  ASSERT_EQ(order("600000", 4, q.bids.front().first, 300)->GetErrorNo(), 0);
  ASSERT_EQ(order("600000", 4, q.bids.front().first, 200)->GetErrorNo(), 0);
  const SimCreditAccount lent = account();
  ASSERT_EQ(lent.lendingShares("600000"), 500);
  EXPECT_EQ(returnable("600000")->GetArrayByName("Grid"), (Grid{{"E200000001", "SHACCOUNT", "500"}}));

  struct Refusal {
    std::string volume, holder, direction;
    int errorNo;
  } refusals[] = {{"501", "E200000001", "B", -422007},
                  {"0", "E200000001", "B", -422006},
                  {"12a", "E200000001", "B", -422006},
                  {"100", "A100000001", "B", -422005},
                  {"100", "E200000001", "S", -422002}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.volume + r.holder + r.direction);
    EXPECT_EQ(giveBack("600000", r.volume, r.holder, r.direction)->GetErrorNo(), r.errorNo);
  }
  EXPECT_EQ(held("600000"), 1000);

  // 400 returned: the first contract closes, the second keeps 100.
  auto done = giveBack("600000", "400");
  ASSERT_EQ(done->GetErrorNo(), 0) << done->GetErrorMessage().value_or("");
  EXPECT_EQ(done->GetErrorMessage(), "还券成功，还券数量:400");
  EXPECT_EQ(held("600000"), 600);
  const SimCreditAccount after = account();
  EXPECT_EQ(after.lendingShares("600000"), 100);
  const Grid owed = rowsWith(408, "证券代码", "600000", {{"StockCode", "600000"}});
  ASSERT_EQ(owed.size(), 1u);
  EXPECT_EQ(owed[0][2], "100");
  EXPECT_EQ(rowsWith(475, "证券代码", "600000").size(), 1u);
  EXPECT_EQ(rowsWith(454, "业务名称", "直接还券").size(), 2u);
  EXPECT_EQ(returnable("600000")->GetArrayByName("Grid"), (Grid{{"E200000001", "SHACCOUNT", "100"}}));
}

TEST_F(SimCreditRepayTest, HoldingsAndDebtsNarrowToAStockCode) {
  auto holdings = list(403, {{"StockCode", "600006"}});
  const Grid grid = holdings->GetArrayByName("Grid");
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[1][0], "600006");
  EXPECT_EQ(grid[1][static_cast<std::size_t>(holdings->GetIntByName("KYIndex"))], "2000");
  EXPECT_EQ(holdings->GetIntByName("STOCKCODEINDEX"), 0);
  EXPECT_EQ(list(403)->GetArrayByName("Grid").size(), 3u) << "no code: every holding";
  auto debts = list(408, {{"StockCode", "600006"}});
  EXPECT_EQ(debts->GetArrayByName("Grid").size(), 1u) << "the title row only";
  EXPECT_EQ(debts->GetIntByName("DebitaMountIndex"), 2);
  auto answer = list(406);
  for (const char* field : {"DBBLINDEX", "FZZJEINDEX", "FZJEINDEX", "FZLXINDEX", "ZJHKIndex", "RZRQINDEX", "FareDebitIndex",
                            "OtherDebitIndex", "CreditBalanceIndex", "FinanceDebitIndex", "MONEYTYPEINDEX", "MONEYNAMEINDEX",
                            "KZCDBINDEX"}) {
    EXPECT_GE(answer->GetIntByName(field), 0) << field;
  }
}

}  // namespace
}  // namespace sim
