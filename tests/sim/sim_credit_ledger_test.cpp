// qzr-sim's credit ledger through the simulator's trading listener: order sequences of the
// six kinds (resting with what they freeze, then filled) with the cash, frozen amounts,
// holdings and debts after each step; an order through the best price fills at once; the
// largest quantities follow the ledger and an order above them is refused; a new sim day
// expires resting orders, releases what they froze and accrues interest; the answers of the
// funds, debt, lending-debt and code-list rows; the delisting stocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "platform/sys/clock.h"
#include "platform/sys/text.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/simulator.h"
#include "sim_credit_fixture.h"
#include "support/home_fixture.h"

namespace sim {
namespace {

TEST_F(SimCreditLedgerTest, OrderSequencesByKindFreezeThenFill) {
  // The cases run on one account and build on each other, so each takes its own snapshot first.
  // Kind 5 buys back 500 shares of 000001 because that is the account's whole opening lending debt
  // in that stock; the check for zero shares owed afterwards depends on it.
  struct Case {
    int creditType;
    const char* code;
    int64_t volume;
  } cases[] = {{1, "600519", 100}, {2, "600006", 1000}, {3, "600036", 1000},
               {4, "600036", 500},  {5, "000001", 500},  {6, "600000", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.creditType);
    const SimTradeQuote q = quote(c.code);
    const bool buy = c.creditType == 1 || c.creditType == 3 || c.creditType == 5;
    // A price that rests: the lower limit to buy, the upper to sell.
    const double price = buy ? q.limitDown : q.limitUp;
    // The amount is rounded first, then the fee and the duty are each taken from the rounded
    // amount and rounded themselves. Another order of rounding could differ by a cent and break
    // the comparisons below. Stamp duty is charged on sells alone.
    const double amount = creditTestCents(price * static_cast<double>(c.volume));
    const double fee = creditTestCents(amount * kSimTradeFeeRate);
    const double duty = buy ? 0 : creditTestCents(amount * kSimTradeStampDuty);
    const SimCreditAccount before = account();
    const int64_t heldBefore = held(c.code);

    auto placed = order(c.code, c.creditType, price, c.volume);
    ASSERT_EQ(placed->GetErrorNo(), 0) << placed->GetErrorMessage().value_or("");
    EXPECT_NE(placed->GetErrorMessage().value_or("").find("合同号"), std::string::npos);
    // The contract number from the answer is the key to the same order in the ledger, where the
    // test reads its state and fills it directly.
    const std::string contract = placed->GetByName("EntrustNo").value_or("");
    ASSERT_EQ(simulator_.creditLedger().order(contract)->state, "已报");
    SimCreditAccount resting = account();
    // What a resting order holds back depends on its kind. Kinds 1 and 5 freeze the customer's own
    // cash with the fee, kind 3 freezes the financing line with the fee, kind 4 freezes the
    // lending line by the bare amount, and kinds 2 and 6 freeze the shares to be sold.
    switch (c.creditType) {
      case 1:
      case 5: EXPECT_DOUBLE_EQ(resting.frozenCash, before.frozenCash + creditTestCents(amount + fee)); break;
      case 3: EXPECT_DOUBLE_EQ(resting.financingFrozen, creditTestCents(amount + fee)); break;
      case 4: EXPECT_DOUBLE_EQ(resting.lendingFrozen, amount); break;
      default: EXPECT_EQ(heldFrozen(c.code), c.volume); break;
    }
    // Freezing is kept apart from the balance: until the fill, cash stays the same for all six
    // kinds.
    EXPECT_DOUBLE_EQ(resting.cash, before.cash);

    // Without a quantity the whole order is filled. It has to be filled before the next case
    // starts, because the checks expect the frozen amounts to be exactly zero after it.
    ASSERT_TRUE(simulator_.creditLedger().fill(contract));
    const SimCreditAccount after = account();
    EXPECT_DOUBLE_EQ(after.frozenCash, 0);
    EXPECT_DOUBLE_EQ(after.financingFrozen, 0);
    EXPECT_DOUBLE_EQ(after.lendingFrozen, 0);
    EXPECT_EQ(heldFrozen(c.code), 0);
    switch (c.creditType) {
      case 1:
        EXPECT_DOUBLE_EQ(after.cash, creditTestCents(before.cash - amount - fee));
        EXPECT_EQ(held(c.code), heldBefore + c.volume);
        break;
      case 2:
        EXPECT_DOUBLE_EQ(after.cash, creditTestCents(before.cash + amount - fee - duty));
        EXPECT_EQ(held(c.code), heldBefore - c.volume);
        break;
      // The cost with its fee becomes debt, and the customer's cash is not touched.
      case 3:
        EXPECT_DOUBLE_EQ(after.financingDebt(), creditTestCents(before.financingDebt() + amount + fee));
        EXPECT_DOUBLE_EQ(after.cash, before.cash);
        EXPECT_EQ(held(c.code), heldBefore + c.volume);
        break;
      // The shares sold are borrowed, so they are added to the shares owed. The proceeds, less fee
      // and duty, go to a separate restricted sum that does not raise the available cash.
      case 4:
        EXPECT_EQ(after.lendingShares(c.code), before.lendingShares(c.code) + c.volume);
        EXPECT_DOUBLE_EQ(after.restrictedProceeds, creditTestCents(before.restrictedProceeds + amount - fee - duty));
        EXPECT_DOUBLE_EQ(after.available(), before.available()) << "the proceeds are restricted";
        break;
      // The bought shares repay the lender instead of joining the holding. Cash pays for the
      // purchase and its fee, and for the lending interest accrued so far.
      case 5:
        EXPECT_EQ(after.lendingShares(c.code), 0);
        EXPECT_DOUBLE_EQ(after.cash, creditTestCents(before.cash - amount - fee - before.lendingInterest()));
        EXPECT_EQ(held(c.code), heldBefore) << "the shares went back";
        break;
      case 6: {
        const double proceeds = creditTestCents(amount - fee - duty);
        // The proceeds pay the financing debt and its interest first, and just the surplus reaches
        // cash. With 100 owed and proceeds of 150, the debt ends at 0 and cash gains 50; with 150
        // owed and proceeds of 100, 50 stays owed and cash is unchanged. Debt and interest are
        // compared as a sum, so the test does not fix how a payment is split between them.
        const double owed = before.financingDebt() + before.financingInterest();
        EXPECT_DOUBLE_EQ(after.financingDebt() + after.financingInterest(), creditTestCents(std::max(0.0, owed - proceeds)));
        EXPECT_DOUBLE_EQ(after.cash, creditTestCents(before.cash + std::max(0.0, proceeds - owed)));
        EXPECT_EQ(held(c.code), heldBefore - c.volume);
        break;
      }
    }
    EXPECT_EQ(simulator_.creditLedger().order(contract)->state, "已成");
  }
}

TEST_F(SimCreditLedgerTest, FinancingBuyThroughTheAskFillsAtOnce) {
  const SimTradeQuote q = quote("600036");
  ASSERT_FALSE(q.asks.empty());
  const double ask1 = q.asks.front().first;
  // The limit is the day's upper limit, so the order crosses the best ask and fills at the ask,
  // not at its own limit. With an ask of 10.00 and a limit of 11.00, 200 shares freeze 2200 plus
  // fee but leave a debt of 2000 plus fee.
  auto placed = order("600036", 3, q.limitUp, 200);
  ASSERT_EQ(placed->GetErrorNo(), 0) << placed->GetErrorMessage().value_or("");
  const auto o = simulator_.creditLedger().order(placed->GetByName("EntrustNo").value_or(""));
  EXPECT_EQ(o->state, "已成");
  const double amount = creditTestCents(ask1 * 200);
  const SimCreditAccount a = account();
  // A new financing debt is added at the end of the list, so back() is the one this order opened.
  EXPECT_DOUBLE_EQ(a.financing.back().amount, creditTestCents(amount + creditTestCents(amount * kSimTradeFeeRate)));
  EXPECT_EQ(a.financing.back().quantity, 200);
  EXPECT_DOUBLE_EQ(a.financingFrozen, 0) << "the freeze at the limit price is released";
  // Bought today: not sellable until the next day.
  auto sell = info("600036", 2);
  // This grid has no title row: row 0 is already the record, and its column 2 is the largest
  // quantity.
  EXPECT_EQ(sell->GetArrayByName("Grid").at(0).at(2), "0");
}

TEST_F(SimCreditLedgerTest, LargestQuantitiesFollowTheLedgerAndBoundTheOrder) {
  const SimTradeQuote q = quote("600036");
  const std::string price = fmt(q.last);
  const struct {
    int creditType;
    const char* code;
  } cases[] = {{1, "600036"}, {2, "600006"}, {3, "600036"}, {4, "600036"}, {5, "000001"}, {6, "600000"}, {4, "600006"}};
  // The last case asks to sell 600006 as a borrowed stock, for which the largest quantity is 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.creditType << " " << c.code);
    const SimTradeQuote cq = quote(c.code);
    // The price is turned into text once and that text is used on both sides, so the server and
    // the direct ledger call work from the same two-decimal value.
    const std::string p = fmt(cq.last);
    auto answer = info(c.code, c.creditType, p);
    ASSERT_EQ(answer->GetErrorNo(), 0);
    const auto rows = answer->GetArrayByName("Grid");
    ASSERT_EQ(rows.size(), 1u);
    const int64_t largest = std::atoll(rows[0][2].c_str());
    EXPECT_EQ(largest, simulator_.creditLedger().largest(kCreditAccount, c.code, c.creditType, std::atof(p.c_str())));
    // The refusal below is about going above a positive limit, so codes without one stop here.
    if (largest == 0) continue;
    // Goes over the limit by 100 shares at the same price: with a largest quantity of 300, 400 are
    // ordered. The message is checked too, so that a refusal for another reason does not pass.
    auto refused = order(c.code, c.creditType, std::atof(p.c_str()), largest + 100);
    EXPECT_LT(refused->GetErrorNo(), 0);
    EXPECT_NE(refused->GetErrorMessage().value_or("").find("超过最大可委托数量"), std::string::npos)
        << refused->GetErrorMessage().value_or("");
  }
  // Not a lending target: nothing to lend.
  EXPECT_EQ(simulator_.creditLedger().largest(kCreditAccount, "600006", 4, 5.0), 0);
  (void)price;
}

TEST_F(SimCreditLedgerTest, CodeInformationAnswer) {
  const SimTradeQuote q = quote("600000");
  auto answer = info("600000", 3);
  ASSERT_EQ(answer->GetErrorNo(), 0);
  EXPECT_EQ(answer->GetByName("StockCode"), "600000");
  EXPECT_EQ(answer->GetByNameUnicode("Title"), "浦发银行");
  EXPECT_EQ(answer->GetByName("Volume"), "2");
  EXPECT_EQ(answer->GetByName("Price"), fmt(q.last));
  // In this answer ContactID carries the best ask price, while Price carries the last one.
  EXPECT_EQ(answer->GetByName("ContactID"), fmt(q.asks.front().first));
  EXPECT_EQ(answer->GetByName("CommBatchEntrustInfo"), "1");
  EXPECT_EQ(answer->GetArrayByName("Grid").at(0).at(0), "E200000001");
  EXPECT_EQ(answer->GetArrayByName("Grid").at(0).at(1), "SHACCOUNT");
  // The quotes come as one text of 24 parts separated by bars.
  EXPECT_EQ(sys::split(answer->GetByName("buysell").value_or(""), "|").size(), 24u);
  // An unknown code: an empty title.
  EXPECT_EQ(info("699999", 1)->GetByNameUnicode("Title").value_or("x"), "");
  // A kind that does not match the action is refused.
  EXPECT_LT(ask(428, {{"StockCode", "600000"}, {"CREDITTYPE", "2"}, {"Direction", "S"}})->GetErrorNo(), 0);
}

TEST_F(SimCreditLedgerTest, DelistingStocks) {
  // CommBatchEntrustInfo has three values in these tests: "1" for an ordinary stock, "0" for one
  // with a delisting notice and "-1" for one whose trading has ended. In the last two cases
  // BankMoney holds the text that goes with it.
  auto notice = info("600066", 3);
  EXPECT_EQ(notice->GetByName("CommBatchEntrustInfo"), "0");
  EXPECT_FALSE(notice->GetByNameUnicode("BankMoney").value_or("").empty());
  auto ended = info("000070", 1);
  EXPECT_EQ(ended->GetByName("CommBatchEntrustInfo"), "-1");
  EXPECT_FALSE(ended->GetByNameUnicode("BankMoney").value_or("").empty());
  const SimTradeQuote q = quote("000070");
  // order() sends CommBatchEntrustInfo as "1" whatever the code information said, so the refusal
  // has to come from the server's own check of the stock.
  auto refused = order("000070", 1, q.last, 100);
  EXPECT_LT(refused->GetErrorNo(), 0);
}

TEST_F(SimCreditLedgerTest, ANewDayExpiresRestingOrdersAndAccruesInterest) {
  const SimCreditAccount before = account();
  const SimTradeQuote q = quote("600036");
  // One resting order for each thing that can be frozen: cash, the financing line, the lending
  // line and held shares. Buys are placed at the lower limit and sells at the upper one so that
  // none fills before the day ends.
  auto buy = order("600036", 1, q.limitDown, 100);
  auto fin = order("600036", 3, q.limitDown, 100);
  auto lend = order("600036", 4, q.limitUp, 100);
  auto sell = order("600006", 2, quote("600006").limitUp, 500);
  for (const auto& a : {buy, fin, lend, sell}) ASSERT_EQ(a->GetErrorNo(), 0) << a->GetErrorMessage().value_or("");
  EXPECT_GT(account().frozenCash, 0);
  sys::Clock::advance(24 * 3600);
  // The next day's first request rolls the ledger over (on a new connection: the silent one
  // was closed meanwhile).
  reconnect();
  ask(402, {{"StockCode", "600036"}, {"StartPos", "0"}, {"Maxcount", "100"}});
  const SimCreditAccount after = account();
  EXPECT_DOUBLE_EQ(after.frozenCash, 0);
  EXPECT_DOUBLE_EQ(after.financingFrozen, 0);
  EXPECT_DOUBLE_EQ(after.lendingFrozen, 0);
  EXPECT_EQ(heldFrozen("600006"), 0);
  // Expired orders cost nothing: cash is back to the exact opening figure, with no fee taken.
  EXPECT_DOUBLE_EQ(after.cash, before.cash);
  EXPECT_TRUE(simulator_.creditLedger().orders().empty());
  // The financing buy expired unfilled, so it must not have opened a debt.
  ASSERT_EQ(after.financing.size(), before.financing.size());
  // One day's interest is the debt times the yearly rate over 360, added to the earlier interest
  // and rounded to cents. A debt of 10000 at a rate of 0.072 would gain 2.00.
  EXPECT_DOUBLE_EQ(after.financing[0].interest,
                   creditTestCents(before.financing[0].interest + before.financing[0].amount * before.financingRate / 360));
  EXPECT_GT(after.lending[0].interest, before.lending[0].interest);
  std::size_t expired = 0;
  // Each comparison adds 1 or 0, so this counts the orders recorded as expired; the four placed
  // above must all be there.
  for (const auto& r : after.history) expired += r.kind == "order" && r.remark == "已过期";
  EXPECT_EQ(expired, 4u);
}

TEST_F(SimCreditLedgerTest, FundsDebtsAndCodeListAnswers) {
  auto funds = ask(402, {{"StockCode", "600000"}, {"StartPos", "0"}, {"Maxcount", "100"}});
  ASSERT_EQ(funds->GetErrorNo(), 0);
  // The answer names the column to read. A missing index becomes -1, which at() rejects by
  // throwing, so the test fails rather than reading a wrong cell.
  const int usable = std::atoi(funds->GetByName("UsableIndex").value_or("-1").c_str());
  const auto fundRows = funds->GetArrayByName("Grid");
  // Row 0 holds the titles and row 1 the account's single record.
  ASSERT_EQ(fundRows.size(), 2u);
  EXPECT_EQ(fundRows[1].at(usable), "300000.00");

  auto debts = ask(406, {{"StockCode", "600000"}, {"StartPos", "0"}, {"Maxcount", "100"}});
  ASSERT_EQ(debts->GetErrorNo(), 0);
  const int total = std::atoi(debts->GetByName("fzzjeindex").value_or("-1").c_str());
  const int financing = std::atoi(debts->GetByName("FZJEINDEX").value_or("-1").c_str());
  const auto debtRows = debts->GetArrayByName("Grid");
  ASSERT_EQ(debtRows.size(), 2u);
  ASSERT_GE(debtRows[1].size(), 3u);
  // The opening financing debt of 9802.94 and its interest of 96.58 are shown as one figure,
  // 9899.52.
  EXPECT_EQ(debtRows[1].at(financing), fmt(9802.94 + 96.58));
  EXPECT_GT(std::atof(debtRows[1].at(total).c_str()), 9802.94 + 96.58) << "with the lending debt";

  auto lending = ask(408, {{"StockCode", "000001"}, {"StartPos", "0"}, {"Maxcount", "100"}});
  const auto lendRows = lending->GetArrayByName("Grid");
  // A title row and one record: the account starts with a single lending debt, the 500 shares of
  // 000001 that kind 5 buys back in the first test.
  ASSERT_EQ(lendRows.size(), 2u);
  EXPECT_EQ(lendRows[1].at(std::atoi(lending->GetByName("stockindex")->c_str())), "000001");
  EXPECT_EQ(lendRows[1].at(std::atoi(lending->GetByName("DebitaMountIndex")->c_str())), "500");
  EXPECT_EQ(ask(408, {{"StartPos", "0"}, {"MaxCount", "1000"}, {"Stockcode", ""}})->GetArrayByName("Grid").size(), 2u);

  // The row counts include the title row, so 3 rows for 403 mean two holdings, and the first code
  // is read from row 1.
  const struct {
    int action;
    std::size_t rows;
    const char* first;
  } lists[] = {{403, 3, "600006"}, {415, 9, "600000"}, {416, 6, "600000"}};
  for (const auto& l : lists) {
    auto answer = ask(l.action, {{"StartPos", "0"}, {"MaxCount", "1000"}, {"Stockcode", ""}});
    ASSERT_EQ(answer->GetErrorNo(), 0) << l.action;
    const auto rows = answer->GetArrayByName("Grid");
    EXPECT_EQ(rows.size(), l.rows) << l.action;
    EXPECT_EQ(answer->GetByName("StockCodeIndex"), "0");
    EXPECT_EQ(answer->GetByName("StockNameIndex"), "1");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], l.first) << l.action;
  }
}

// A margin order's price and quantity are read exactly as sent: a zero price is invalid, a
// price off the step and a quantity that is no whole number are refused, nothing rounded.
TEST_F(SimCreditLedgerTest, PricesAndQuantitiesAreReadExactly) {
  // One cent under the best bid is a valid price on the step, so in the cases that use it the
  // quantity is the one thing wrong.
  const std::string near = fmt(quote("600000").bids.front().first - 0.01);
  // Each fault has its own number: zero, off the step and not a number for the price, and one
  // shared number for the quantities. A lenient reader such as atoi would take 100 from "100.5"
  // and "100abc", and 1 from "1e2"; all three must be refused instead.
  const struct {
    std::string price;
    const char* volume;
    int errorNo;
  } cases[] = {
      {"0", "100", -400017},     {"0.00", "100", -400017}, {"6.805", "100", -400016},
      {"abc", "100", -400010},   {near, "100.5", -400009}, {near, "1e2", -400009},
      {near, "100abc", -400009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price + " x " + c.volume);
    // Sent by hand because order() takes numbers: it would format 6.805 to two decimals and could
    // not carry "abc" or "1e2" at all.
    const auto answer = ask(400, {{"WTAccount", "E200000001"}, {"WTAccountType", "SHACCOUNT"}, {"Price", c.price},
                                  {"Volume", c.volume}, {"StockCode", "600000"}, {"CREDITTYPE", "1"},
                                  {"Direction", "B"}, {"CommBatchEntrustInfo", "1"}});
    EXPECT_EQ(answer->GetErrorNo(), c.errorNo);
  }
  // A refused order must leave no trace in the ledger, not even a record of the refusal.
  EXPECT_TRUE(simulator_.creditLedger().orders().empty());
}

TEST_F(SimCreditLedgerTest, TheBooksControlsWorkOnCreditRequests) {
  // The failure is set on the ordinary trade book, yet it has to apply to a margin order as well,
  // and before the ledger records anything.
  simulator_.tradeBook().failNext(400, 1, "-400099", "系统繁忙");
  const SimTradeQuote q = quote("600036");
  auto failed = order("600036", 1, q.limitDown, 100);
  EXPECT_EQ(failed->GetErrorNo(), -400099);
  EXPECT_EQ(failed->GetErrorMessage(), "系统繁忙");
  EXPECT_TRUE(simulator_.creditLedger().orders().empty());
  simulator_.tradeBook().endLogin(kCreditAccount);
  // The token is still sent, but its login has been ended on the server, so the request is refused
  // with -204009.
  auto ended = ask(402, {{"StartPos", "0"}, {"Maxcount", "100"}});
  EXPECT_EQ(ended->GetErrorNo(), -204009);
}

TEST_F(SimCreditLedgerTest, AnOrdinaryLoginHasNoCreditAccount) {
  // Without this the login would carry the credit token, because ask() adds any token it holds.
  token_.clear();
  auto login = ask(100, {{"accounttype", "ZJACCOUNT"}, {"YybCode", "0001"}, {"account", "10880001"},
                         {"password", "111111"}});
  const std::string ordinary = login->GetByName("Token").value_or("");
  const int number = ++number_;
  // Sent directly, since ask() would mark the token as tokentype "1". The shared counter still
  // supplies the number, so the answers cannot be mixed up.
  client_->send(428, number, {{"Token", ordinary}, {"tokentype", "0"}, {"StockCode", "600000"}, {"CREDITTYPE", "1"}});
  ASSERT_TRUE(client_->waitForAnswers(number));
  EXPECT_LT(client_->answersTo(number).front().answer->GetErrorNo(), 0);
  // 406 answers the ordinary login's cash without debt.
  const int debts = ++number_;
  client_->send(406, debts, {{"Token", ordinary}, {"tokentype", "0"}, {"StartPos", "0"}});
  ASSERT_TRUE(client_->waitForAnswers(debts));
  auto answer = client_->answersTo(debts).front().answer;
  EXPECT_EQ(answer->GetErrorNo(), 0);
  EXPECT_EQ(answer->GetArrayByName("Grid").at(1).at(3), "0.00");
  // The ordinary token does not pass as a credit one.
  const int wrong = ++number_;
  // The same valid token, now declared as a credit one: the declared type alone is not enough, and
  // the request is refused.
  client_->send(402, wrong, {{"Token", ordinary}, {"tokentype", "1"}});
  ASSERT_TRUE(client_->waitForAnswers(wrong));
  EXPECT_LT(client_->answersTo(wrong).front().answer->GetErrorNo(), 0);
}

}  // namespace
}  // namespace sim
