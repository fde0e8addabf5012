// qzr-sim's fund query lists and cancels over the fund ledger: windows and totals, the
// cancellable and on-exchange lists, the cancels that release what an order froze (and
// refuse what is confirmed or not a money-market fund's), plans, reserved withdrawals, the
// card check and the fund list without a code.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "sim_fund_fixture.h"

namespace sim::fundtest {
namespace {

// Places orders through the fixture, asks for the lists as a client would, and compares one column
// at a time as a joined string. Contract numbers start at 1 in each test and follow the order of
// placing, which is why the tests cancel and expect literal numbers such as 1 or 3. Columns are
// mostly addressed by fixed position, so moving a column in an answer breaks these tests even when
// its index field is right. Time moves only through the virtual clock or a direct settle().
class SimFundQueriesTest : public SimFundLedgerTest {
protected:
  std::vector<std::vector<std::string>> grid(const std::shared_ptr<qzrNewMSParse>& answer) {
    return answer->GetArrayByName("Grid");
  }
  // Joins one column of the rows with commas, so a single comparison covers values, order and
  // count. Starting at row 1 skips the titles; pass 0 for a window that has no title row, or its
  // first order would be dropped. No rows give an empty string. Each row must reach the column,
  // since the index is not checked.
  std::string codes(const std::shared_ptr<qzrNewMSParse>& answer, std::size_t column, std::size_t from = 1) {
    std::string out;
    const auto rows = grid(answer);
    for (std::size_t i = from; i < rows.size(); ++i) out += (out.empty() ? "" : ",") + rows[i][column];
    return out;
  }
  std::string message(const std::shared_ptr<qzrNewMSParse>& answer) { return answer->GetErrorMessage().value_or(""); }
};

TEST_F(SimFundQueriesTest, OrderListsAreWindowedWithTheirTotal) {
  for (const char* amount : {"100.00", "200.00", "300.00"}) order(139, "000001", amount);
  auto first = ask(134, {{"StartPos", "0"}, {"MaxCount", "2"}});
  // The answer's MaxCount is the total of matching orders, 3 here, not the window size of 2 that
  // was asked for.
  EXPECT_EQ(first->GetByName("MaxCount").value_or(""), "3");
  EXPECT_EQ(grid(first)[0][1], "合同号");
  EXPECT_EQ(codes(first, 1), "1,2");
  EXPECT_EQ(first->GetByName("CONTACTINDEX").value_or(""), "1");
  EXPECT_EQ(first->GetByName("DrawIndex").value_or(""), "8");
  // Positions count from 1: StartPos 3 of three orders returns just the third, though two were
  // allowed.
  auto later = ask(134, {{"StartPos", "3"}, {"MaxCount", "2"}});
  EXPECT_EQ(codes(later, 1, 0), "3") << "no title row after the first window";
  // Numbers past the int range count as the largest: past the end, or every order.
  EXPECT_EQ(codes(ask(134, {{"StartPos", "4294967297"}, {"MaxCount", "2"}}), 1, 0), "");
  EXPECT_EQ(codes(ask(134, {{"StartPos", "1"}, {"MaxCount", "4294967296"}}), 1), "1,2,3");
  const auto holdings = ask(137, {{"StartPos", "0"}, {"MaxCount", "4294967296"}});
  EXPECT_EQ(holdings->GetErrorNo(), 0) << holdings->GetErrorMessage().value_or("");
  EXPECT_GT(grid(holdings).size(), 1u);
}

TEST_F(SimFundQueriesTest, CancelsReleaseWhatTheOrderFroze) {
  order(139, "000001", "1000.00");
  order(140, "000003", "100.00");
  // A purchase freezes money and a redemption freezes shares: 1000.00 becomes 100000 of cash,
  // 100.00 shares become 10000. Both orders can still be cancelled, so both are listed.
  EXPECT_EQ(codes(ask(157, {{"StartPos", "0"}, {"MaxCount", "10"}, {"Direction", "1"}}), 1), "1,2");
  EXPECT_EQ(cash().second, 100000);
  EXPECT_EQ(shares("000003").second, 10000);

  auto cancelled = ask(141, {{"FUNDCODE", "000001"}, {"ContactID", "1"}});
  EXPECT_EQ(cancelled->GetErrorNo(), 0);
  EXPECT_EQ(message(cancelled), "撤单成功,合同号:1");
  EXPECT_EQ(cash().second, 0);
  EXPECT_EQ(ask(141, {{"FUNDCODE", "000003"}, {"ContactID", "2"}})->GetErrorNo(), 0);
  EXPECT_EQ(shares("000003").second, 0);
  // Cancelled orders leave the cancellable list but stay in the day's list, with the state in
  // column 6 and 0 in column 8.
  EXPECT_EQ(codes(ask(157, {{"StartPos", "0"}, {"MaxCount", "10"}}), 1), "");
  auto today = ask(134, {{"StartPos", "0"}, {"MaxCount", "10"}});
  EXPECT_EQ(codes(today, 6), "已撤,已撤");
  EXPECT_EQ(codes(today, 8), "0,0");

  struct Refusal {
    int action;
    Fields fields;
    const char* message;
  };
  // This order gets number 3, because cancelled orders keep theirs. Settling it gives the table
  // one cancelled order (1) and one confirmed order (3) to be refused.
  order(139, "000001", "500.00");
  simulator_.fundLedger().settle();
  const std::vector<Refusal> refusals = {
      {141, {{"ContactID", "1"}}, "该委托已撤单"},
      {141, {{"ContactID", "3"}}, "该委托已确认,不能撤单"},
      {141, {{"ContactID", "99"}}, "委托不存在"},
      {141, {{"FUNDCODE", "000001"}}, nullptr},
      {592, {{"ContactID", "3"}}, "该委托不是货币基金委托"},
  };
  // Order 3 is both confirmed and not a money-market order; through 592 the refusal must name the
  // kind of fund. A null message means that only the error number is checked, as for the request
  // without a ContactID.
  for (const auto& r : refusals) {
    auto answer = ask(r.action, r.fields);
    EXPECT_LT(answer->GetErrorNo(), 0) << r.action;
    if (r.message) EXPECT_EQ(message(answer), r.message);
  }
  // The settled order is in the confirmations of its day, not in today's cancellable ones.
  const std::string day = SimTradeBook::today();
  // Only order 3 appears, since the cancelled 1 and 2 were never confirmed. A date range that
  // misses the day returns nothing.
  auto confirmed = ask(136, {{"StartPos", "0"}, {"MaxCount", "10"}, {"BeginDate", day}, {"EndDate", day}});
  EXPECT_EQ(codes(confirmed, 1), "3");
  EXPECT_EQ(codes(ask(136, {{"StartPos", "0"}, {"MaxCount", "10"}, {"BeginDate", "20000101"}, {"EndDate", "20000102"}}), 1), "");
}

TEST_F(SimFundQueriesTest, OrdersSettleTheSetTimeAfterTheyWerePlaced) {
  // The delay is in seconds and counts from each order's own placing. Order 1 is placed at 0 and
  // settles at 20; order 2 is placed at 10 and settles at 30. The test never calls settle()
  // itself, so the change must show in the next query.
  simulator_.fundLedger().setSettleAfter(20);
  order(139, "000001", "1000.00");
  // Asks again on every call, so each check sees the states at the clock's current time.
  auto states = [&] { return codes(ask(134, {{"StartPos", "0"}, {"MaxCount", "10"}}), 6); };
  EXPECT_EQ(states(), "已报");
  sys::Clock::advance(10);
  order(139, "000003", "100.00");
  EXPECT_EQ(states(), "已报,已报");
  // A cancel in time still works; the order it cancels never settles.
  order(139, "000001", "100.00");
  EXPECT_EQ(ask(141, {{"FUNDCODE", "000001"}, {"ContactID", "3"}})->GetErrorNo(), 0);
  sys::Clock::advance(10);
  EXPECT_EQ(states(), "已确认,已报,已撤") << "the first, 20 seconds after it was placed";
  // The confirmed shares make up the whole holding, because the customer had none of 000001
  // before.
  EXPECT_EQ(shares("000001").first, simulator_.fundLedger().order("1")->confirmedShares);
  sys::Clock::advance(10);
  EXPECT_EQ(states(), "已确认,已确认,已撤");
  EXPECT_EQ(message(ask(141, {{"FUNDCODE", "000003"}, {"ContactID", "2"}})), "该委托已确认,不能撤单");
  // Off again: a new order waits for the day to turn.
  simulator_.fundLedger().setSettleAfter(0);
  order(139, "000001", "100.00");
  // 60 seconds is well past the former delay of 20, yet the new order stays unconfirmed. Orders
  // already settled keep their state.
  sys::Clock::advance(60);
  EXPECT_EQ(states(), "已确认,已确认,已撤,已报");
}

TEST_F(SimFundQueriesTest, OnExchangeAndMoneyMarketOrdersAreListedAndCancelled) {
  // Assessed again as 积极型 (3), whom the on-exchange funds (level 3) suit.
  ASSERT_EQ(ask(560, {{"SCORE", "65"}})->GetErrorNo(), 0);
  // Taken before either order, so the comparison at the end shows that both cancels gave back all
  // they froze.
  const auto before = cash();
  ask(147, {{"FUNDCODE", "161725"}, {"VOLUME", "2000"}, {"WTACCOUNT", "0100000001"}, {"WTACCOUNTTYPE", "SZACCOUNT"},
            {"PRICE", "1.3050"}});
  ask(590, {{"FUNDCODE", "511770"}, {"VOLUME", "500"}, {"WTACCOUNT", "A100000001"}, {"WTACCOUNTTYPE", "SHACCOUNT"}});
  // The on-exchange order is number 1 and the money-market order number 2. Each must appear in its
  // own list, 637 or 593, and in neither case in 134.
  auto lof = ask(637, {{"StartPos", "0"}, {"MaxCount", "10"}});
  EXPECT_EQ(codes(lof, 2), "161725");
  EXPECT_EQ(codes(lof, 9), "0100000001");
  EXPECT_EQ(codes(ask(593, {{"StartPos", "0"}, {"MaxCount", "10"}}), 2), "511770");
  EXPECT_EQ(codes(ask(134, {{"StartPos", "0"}, {"MaxCount", "10"}}), 2), "") << "over-the-counter lists leave them out";
  // The money-market order is cancelled through 592, the other on-exchange order through the
  // ordinary 141.
  EXPECT_EQ(ask(592, {{"ContactID", "2"}, {"FUNDCODE", "511770"}})->GetErrorNo(), 0);
  EXPECT_EQ(ask(141, {{"ContactID", "1"}, {"FUNDCODE", "161725"}})->GetErrorNo(), 0);
  EXPECT_EQ(cash(), before);
  EXPECT_EQ(codes(ask(637, {{"StartPos", "0"}, {"MaxCount", "10"}, {"Direction", "1"}}), 2), "");
}

TEST_F(SimFundQueriesTest, TheHoldingsListShowsListedFundsHeldOnTheExchange) {
  // Assessed again as 积极型 (3), whom the on-exchange funds (level 3) suit.
  ASSERT_EQ(ask(560, {{"SCORE", "65"}})->GetErrorNo(), 0);
  ask(147, {{"FUNDCODE", "161725"}, {"VOLUME", "2000"}, {"WTACCOUNT", "0100000001"}, {"WTACCOUNTTYPE", "SZACCOUNT"},
            {"PRICE", "1.3050"}});
  // Read after placing but before settling, so the rise checked below comes from the confirmation
  // alone.
  const int64_t before = exchangeShares("161725").first;
  simulator_.fundLedger().settle();
  ASSERT_GT(exchangeShares("161725").first, before);
  auto holdings = ask(117, {{"StartPos", "0"}, {"MaxCount", "50"}});
  EXPECT_EQ(holdings->GetByName("JJDMINDEX").value_or(""), "0");
  const auto rows = grid(holdings);
  // The row is searched for by code because its position depends on what else the customer holds.
  // The test for an empty row keeps r[0] valid.
  auto it = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return !r.empty() && r[0] == "161725"; });
  ASSERT_NE(it, rows.end());
  EXPECT_EQ((*it)[2], std::to_string(exchangeShares("161725").first));
  // 成本价 and 最新价 both to the listed fund's three places.
  ASSERT_EQ(rows[0][4], "成本价");
  ASSERT_EQ(rows[0][5], "最新价");
  // The length from the point to the end includes the point itself, so three places give 4, as in
  // ".305".
  for (int column : {4, 5}) EXPECT_EQ((*it)[column].size() - (*it)[column].find('.'), 4u) << (*it)[column];
  EXPECT_EQ((*it)[8], "0100000001");
  EXPECT_EQ((*it)[9], "深圳A股");
  // The total leaves out the title row, hence the subtraction of 1.
  EXPECT_EQ(holdings->GetByName("MaxCount").value_or(""), std::to_string(rows.size() - 1));
}

TEST_F(SimFundQueriesTest, PlansReservationsCardCheckAndTheFundList) {
  auto plans = ask(553, {{"StartPos", "0"}, {"MaxCount", "10"}});
  ASSERT_EQ(codes(plans, 0), "000001");
  // The serial number is read from the list instead of being written here, so the cancel uses what
  // a client would have received.
  const std::string serial = grid(plans)[1][5];
  // The foreign account is tried first: the refusal must leave the plan in place for the proper
  // cancel that follows, after which the list is empty.
  EXPECT_LT(ask(552, {{"FUNDCODE", "000001"}, {"FUNDACCOUNT", "30880001"}, {"SNO", serial}})->GetErrorNo(), 0);
  EXPECT_EQ(ask(552, {{"FUNDCODE", "000001"}, {"FUNDACCOUNT", kFundCustomer}, {"SNO", serial}})->GetErrorNo(), 0);
  EXPECT_EQ(codes(ask(553, {{"StartPos", "0"}, {"MaxCount", "10"}}), 0), "");

  EXPECT_EQ(codes(ask(536, {{"StartPos", "0"}, {"MaxCount", "10"}}), 4), "SN0001,SN0002");
  EXPECT_EQ(ask(537, {{"FUNDCODE", "000009"}, {"SERIALNO", "SN0001"}})->GetErrorNo(), 0);
  // A reservation can be cancelled once. Repeating the same serial number is refused, and SN0002
  // stays untouched.
  EXPECT_LT(ask(537, {{"FUNDCODE", "000009"}, {"SERIALNO", "SN0001"}})->GetErrorNo(), 0);
  EXPECT_EQ(codes(ask(536, {{"StartPos", "0"}, {"MaxCount", "10"}}), 4), "SN0002");
  EXPECT_EQ(ask(576, {{"DealDate", "20261216"}, {"Balance", "5000.00"}})->GetErrorNo(), 0);
  EXPECT_EQ(codes(ask(581, {{"StartPos", "0"}, {"MaxCount", "10"}}), 0), "");

  EXPECT_EQ(codes(ask(10, {{"Account", kFundCustomer}, {"password", "111111"}}), 0), kFundCustomer);
  EXPECT_EQ(message(ask(10, {{"Account", kFundCustomer}, {"password", "000000"}})), "客户账号或密码错误");

  auto funds = ask(145, {{"StartPos", "0"}, {"MaxCount", "50"}});
  EXPECT_EQ(funds->GetByName("JJDMINDEX").value_or(""), "0");
  // The search runs over the joined codes, so it finds 000001 wherever it stands in the list.
  EXPECT_NE(codes(funds, 0).find("000001"), std::string::npos);
  EXPECT_EQ(codes(funds, 0).find("500001"), std::string::npos) << "no wealth products";
  // Level 2 is what the customer starts with; the tests that need on-exchange funds raise it with
  // a new assessment first.
  EXPECT_EQ(message(ask(189, {})), "您的风险承受能力等级为:平衡型(2级)");
}

}  // namespace
}  // namespace sim::fundtest
