// qzr-sim's margin queries and cancels through the trading listener: after a day of orders,
// a part fill, a fill, cancels and a new sim day, the lists agree with the ledger (funds,
// holdings, orders with their cancel flags, trades, debts, contracts, history); the paging
// windows cover every record once; the cancels refuse filled, cancelled, unknown and
// mismatched records; the transfer lists and their cancel; every query action answers a
// titled grid; the rows shared with ordinary pages answer an ordinary login from the book;
// another action number answers as 411 through the same function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "sim/engine/margin/sim_credit_queries.h"
#include "sim_credit_fixture.h"

namespace sim {
namespace {

using Grid = std::vector<std::vector<std::string>>;

class SimCreditQueriesTest : public SimCreditLedgerTest {
protected:
  // A field in extra replaces the default of the same name instead of being added beside it, so
  // {"MaxCount", "7"} is sent once, as 7. Names are compared exactly, including upper and lower
  // case.
  std::shared_ptr<qzrNewMSParse> list(int action, Fields extra = {}) {
    Fields f = {{"StartPos", "0"}, {"MaxCount", "1000"}};
    for (auto& e : extra) {
      auto it = std::find_if(f.begin(), f.end(), [&](const auto& p) { return p.first == e.first; });
      if (it != f.end()) it->second = e.second;
      else f.push_back(e);
    }
    return ask(action, f);
  }
  // The records of a list (title row dropped).
  Grid records(int action, Fields extra = {}) {
    auto answer = list(action, std::move(extra));
    EXPECT_EQ(answer->GetErrorNo(), 0) << action << " " << answer->GetErrorMessage().value_or("");
    Grid rows = answer->GetArrayByName("Grid");
    // This fits lists read from StartPos 0, the default. Later windows carry no title row, so the
    // paging test strips the titles itself.
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
  }
  // The column of a title in a list's title row.
  int column(int action, const std::string& title, Fields extra = {}) {
    // Sends a request of its own on every call. Pass the same extra fields as for the records, so
    // that both come from the same list. A title that is not found gives -1, which makes the
    // caller's at() throw.
    const Grid rows = list(action, std::move(extra))->GetArrayByName("Grid");
    if (rows.empty()) return -1;
    auto it = std::find(rows[0].begin(), rows[0].end(), title);
    return it == rows[0].end() ? -1 : static_cast<int>(it - rows[0].begin());
  }
  // Unless given, the batch text is built from the same account and contract, for example
  // ",E200000001,999;". Passing another text makes the two parts of the request disagree.
  std::shared_ptr<qzrNewMSParse> cancel(int action, const std::string& account, const std::string& contract,
                                        const std::string& batch = "") {
    return ask(action, {{"wtaccount", account},
                        {"contactid", contract},
                        {"StartPos", "0"},
                        {"count", "1"},
                        {"CommBatchEntrustInfo", batch.empty() ? "," + account + "," + contract + ";" : batch}});
  }
};

TEST_F(SimCreditQueriesTest, ListsAgreeWithTheLedgerAfterADayOfBusiness) {
  // Four orders meant to end the day in four different states: one cancelled, one part-filled and
  // then cancelled, one filled, and one left open until it expires.
  const SimTradeQuote q19 = quote("600519"), q06 = quote("600006"), q36 = quote("600036"), q00 = quote("600000");
  const std::string c1 = order("600519", 1, q19.limitDown, 100)->GetByName("EntrustNo").value_or("");
  const std::string c2 = order("600006", 2, q06.limitUp, 1000)->GetByName("EntrustNo").value_or("");
  // Fills 400 of the 1000 shares, so 600 remain frozen for the cancel below to release.
  ASSERT_TRUE(simulator_.creditLedger().fill(c2, 400));
  // Priced at the best ask, so it fills as soon as it is placed.
  const std::string c3 = order("600036", 3, q36.asks.front().first, 200)->GetByName("EntrustNo").value_or("");
  const std::string c4 = order("600000", 1, q00.limitDown, 100)->GetByName("EntrustNo").value_or("");
  ASSERT_EQ(simulator_.creditLedger().order(c3)->state, "已成");

  // The cancels: resting, part-filled, then the refusals.
  auto done = cancel(401, "E200000001", c1);
  EXPECT_EQ(done->GetErrorNo(), 0);
  EXPECT_NE(done->GetErrorMessage().value_or("").find(c1), std::string::npos);
  EXPECT_EQ(simulator_.creditLedger().order(c1)->state, "已撤");
  EXPECT_EQ(cancel(401, "E200000001", c2)->GetErrorNo(), 0);
  // A cancel after a part fill ends in its own state, different from that of an order cancelled
  // with nothing filled.
  EXPECT_EQ(simulator_.creditLedger().order(c2)->state, "部撤");
  EXPECT_EQ(heldFrozen("600006"), 0) << "the rest of the sell is released";
  // In order: a filled order, one already cancelled, an unknown number, a batch text naming
  // another contract, and an open order asked for under the Shenzhen account although it was
  // placed under the Shanghai one.
  for (const auto& refused : {cancel(401, "E200000001", c3), cancel(401, "E200000001", c1), cancel(401, "E200000001", "999"),
                              cancel(401, "E200000001", c4, ",E200000001,999;"), cancel(401, "0600000001", c4)}) {
    EXPECT_LT(refused->GetErrorNo(), 0);
    EXPECT_FALSE(refused->GetErrorMessage().value_or("").empty());
  }
  // Two of the refused requests named this order, and it must still be open after both.
  EXPECT_EQ(simulator_.creditLedger().order(c4)->state, "已报");

  // Taken after the last cancel, so the lists below can be compared with one unchanging snapshot.
  const SimCreditAccount a = account();
  // 402: balance, usable = balance - frozen (less restricted proceeds), frozen.
  const Grid funds = records(402);
  ASSERT_EQ(funds.size(), 1u);
  EXPECT_EQ(funds[0].at(column(402, "资金余额")), fmt(a.cash));
  EXPECT_EQ(funds[0].at(column(402, "可用资金")), fmt(a.cash - a.frozenCash - a.restrictedProceeds));
  EXPECT_EQ(funds[0].at(column(402, "冻结资金")), fmt(a.frozenCash));
  // 403: every holding with its quantity.
  std::set<std::pair<std::string, std::string>> held, listed;
  for (const auto& h : a.holdings)
    if (h.quantity > 0) held.insert({h.code, std::to_string(h.quantity)});
  for (const auto& r : records(403)) listed.insert({r.at(0), r.at(2)});
  EXPECT_EQ(listed, held);
  // 404: the day's orders with their states and cancel flags; Direction "1" the open one only.
  const Grid orders = records(404);
  // Filled and cancelled orders stay in the day's list; just the flag tells which can still be
  // cancelled.
  ASSERT_EQ(orders.size(), 4u);
  const int state = column(404, "委托状态"), flag = column(404, "可撤标志");
  for (const auto& r : orders) {
    const auto o = simulator_.creditLedger().order(r.at(0));
    ASSERT_TRUE(o);
    EXPECT_EQ(r.at(state), o->state);
    EXPECT_EQ(r.at(flag), o->open() ? "1" : "0");
  }
  const Grid open = records(404, {{"Direction", "1"}});
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].at(0), c4);
  // 405: the part fill and the fill.
  const Grid trades = records(405);
  ASSERT_EQ(trades.size(), 2u);
  std::multiset<std::string> traded;
  for (const auto& r : trades) traded.insert(r.at(column(405, "成交数量")));
  // 400 from the part-filled sell and 200 from the financing buy. The cancelled 600 shares are no
  // trade.
  EXPECT_EQ(traded, (std::multiset<std::string>{"200", "400"}));
  // 406 / 407 / 408: the debts and contracts.
  EXPECT_EQ(records(406).at(0).at(column(406, "融资负债")), fmt(a.financingDebt() + a.financingInterest()));
  const Grid financing = records(407);
  ASSERT_EQ(financing.size(), a.financing.size());
  // The rows are expected in the same order as the ledger's own list, contract by contract.
  for (std::size_t i = 0; i < financing.size(); ++i) {
    EXPECT_EQ(financing[i].at(0), a.financing[i].contract);
    EXPECT_EQ(financing[i].at(column(407, "未还金额")), fmt(a.financing[i].amount));
  }
  EXPECT_EQ(records(408).size(), a.lending.size());
  EXPECT_EQ(records(417).size(), a.financing.size());
  EXPECT_EQ(records(454).size(), 1u) << "the financing buy opened a debt today";
  EXPECT_EQ(records(411).size(), 2u) << "today's cash flows: the sell and the financing buy";

  // A new sim day: the day's business is history.
  const std::string yesterday = SimTradeBook::today();
  sys::Clock::advance(24 * 3600);
  reconnect();
  EXPECT_TRUE(records(404).empty());
  const Fields dates = {{"BeginDate", yesterday}, {"EndDate", yesterday}};
  // The snapshot has to follow a request: the first one of the new day rolls the ledger over and
  // moves the orders into the history.
  const SimCreditAccount b = account();
  // Counts the ledger's history records of one kind dated yesterday, the expected length of the
  // lists below.
  auto recorded = [&](const char* kind) {
    return static_cast<std::size_t>(std::count_if(b.history.begin(), b.history.end(), [&](const SimCreditRecord& r) {
      return r.kind == kind && r.date == yesterday;
    }));
  };
  // Begin and end are the same day and its records are still found, so both bounds are inclusive.
  const Grid history = records(446, dates);
  EXPECT_EQ(history.size(), recorded("order"));
  std::multiset<std::string> states;
  for (const auto& r : history) states.insert(r.at(column(446, "委托状态", dates)));
  // Each of the four orders appears once with its final state; the one left open has become an
  // expired one.
  for (const char* s : {"已撤", "部撤", "已成", "已过期"}) EXPECT_EQ(states.count(s), 1u) << s;
  // 433 and 412 both list the trades, 434 and 411 the cash flows, and 419 the debt records.
  EXPECT_EQ(records(433, dates).size(), recorded("trade"));
  EXPECT_EQ(records(412, dates).size(), recorded("trade"));
  EXPECT_EQ(records(434, dates).size(), recorded("flow"));
  EXPECT_EQ(records(411, dates).size(), recorded("flow"));
  EXPECT_EQ(records(419, dates).size(), recorded("debt"));
  // Guards the comparisons above, which would also hold for two empty lists: at least the part
  // fill and the fill must be recorded.
  EXPECT_GE(recorded("trade"), 2u);
  EXPECT_TRUE(records(411).empty()) << "no flows yet today";
}

TEST_F(SimCreditQueriesTest, PagingWindowsCoverEveryRecordOnce) {
  const Grid all = records(446);
  // More than 15 records make the window of 7 need three requests and the window of 10 two.
  ASSERT_GT(all.size(), 15u);
  for (int window : {7, 10, static_cast<int>(all.size())}) {
    SCOPED_TRACE(window);
    Grid seen;
    for (int start = 0; start == 0 || start <= static_cast<int>(all.size());) {
      auto answer = list(446, {{"StartPos", std::to_string(start)}, {"MaxCount", std::to_string(window)}});
      // In the answer MaxCount is the number of records in the whole list, not the size of the
      // window asked for.
      EXPECT_EQ(answer->GetByName("MaxCount"), std::to_string(all.size()));
      Grid rows = answer->GetArrayByName("Grid");
      if (start == 0) {
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].at(0), "委托日期") << "the first window carries the titles";
        rows.erase(rows.begin());
      }
      if (rows.empty()) break;
      seen.insert(seen.end(), rows.begin(), rows.end());
      // Position 0 is the title row and records count from 1. With a window of 7 the first answer
      // brings the titles and records 1 to 7, so the next starts are 8 and 15; adding just 7 to
      // the first start would read record 7 twice.
      start = start == 0 ? window + 1 : start + window;
    }
    // Comparing the full sequence shows a gap, a repeat or a changed order alike.
    EXPECT_EQ(seen, all);
  }
  // Dates bound the history on both sides.
  const std::string last = all.front().at(0), first = all.back().at(0);
  EXPECT_EQ(records(446, {{"BeginDate", last}}).size(),
            static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& r) { return r[0] == last; })));
  EXPECT_EQ(records(446, {{"EndDate", first}}).size(),
            static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& r) { return r[0] == first; })));
}

TEST_F(SimCreditQueriesTest, TransferListsAndTheirCancel) {
  const struct {
    int list;
    const char* business;
  } cases[] = {{413, "担保品划入"}, {420, "非交易过户"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Direction "1" keeps the transfers that can still be cancelled, and each list starts with
    // one.
    const Grid pending = records(c.list, {{"Direction", "1"}});
    ASSERT_EQ(pending.size(), 1u);
    // Inside the loop this name hides the fixture's account() function.
    const int account = column(c.list, "股东账号"), flag = column(c.list, "可撤标志");
    EXPECT_EQ(pending[0].at(flag), "1");
    EXPECT_EQ(pending[0].at(column(c.list, "业务名称")), c.business);
    const std::string serial = pending[0].at(0), holder = pending[0].at(account);
    // The two wrong requests come first: the correct cancel after them shows that neither changed
    // the transfer.
    EXPECT_LT(cancel(431, holder, serial, "," + holder + ",X;")->GetErrorNo(), 0) << "batch text disagrees";
    EXPECT_LT(cancel(431, holder, "H00000000999")->GetErrorNo(), 0) << "unknown";
    auto done = cancel(431, holder, serial);
    EXPECT_EQ(done->GetErrorNo(), 0);
    EXPECT_NE(done->GetErrorMessage().value_or("").find(serial), std::string::npos);
    EXPECT_LT(cancel(431, holder, serial)->GetErrorNo(), 0) << "already cancelled";
    EXPECT_TRUE(records(c.list, {{"Direction", "1"}}).empty());
    // Starts as false, so the check also fails if the cancelled transfer has vanished from the
    // full list. It must still be listed, with the cancelled state and its flag at "0".
    bool shown = false;
    for (const auto& r : records(c.list))
      if (r.at(0) == serial) shown = r.at(column(c.list, "状态")) == "已撤" && r.at(flag) == "0";
    EXPECT_TRUE(shown);
  }
  // A settled transfer of the past cannot be cancelled.
  const Grid past = records(413, {{"BeginDate", "19700101"}});
  // The columns are read by position here: 6 is the state, 8 the shareholder account and 0 the
  // serial number.
  auto settled = std::find_if(past.begin(), past.end(), [](const auto& r) { return r.at(6) == "已成"; });
  ASSERT_NE(settled, past.end());
  EXPECT_LT(cancel(431, settled->at(8), settled->at(0))->GetErrorNo(), 0);
}

TEST_F(SimCreditQueriesTest, EveryQueryActionAnswersATitledGrid) {
  // The numbers come from the simulator's own list, so an action added there is tested without a
  // change here. The early BeginDate brings in records of past days.
  for (int action : simCreditQueryActions()) {
    SCOPED_TRACE(action);
    auto answer = list(action, {{"BeginDate", "19700101"}});
    ASSERT_EQ(answer->GetErrorNo(), 0) << answer->GetErrorMessage().value_or("");
    const Grid rows = answer->GetArrayByName("Grid");
    ASSERT_FALSE(rows.empty());
    EXPECT_FALSE(rows[0].empty());
    // The title row is not counted: a grid of 5 rows gives "4".
    EXPECT_EQ(answer->GetByName("MaxCount"), std::to_string(rows.size() - 1));
    for (const auto& r : rows) EXPECT_EQ(r.size(), rows[0].size()) << "every row as wide as the titles";
    // These fields tell the client which column to use. Not all lists set them, but an index that
    // is set must lie within the row.
    for (const char* index : {"StockCodeIndex", "AccountIndex", "ContactIndex", "DrawIndex", "YKIndex"}) {
      const auto field = answer->GetByName(index);
      if (field && !field->empty()) EXPECT_LT(std::atoi(field->c_str()), static_cast<int>(rows[0].size())) << index;
    }
  }
}

TEST_F(SimCreditQueriesTest, SharedRowsAnswerAnOrdinaryLoginFromTheBook) {
  // Cleared so that the ordinary login does not go out with the credit token.
  token_.clear();
  auto login = ask(100, {{"accounttype", "ZJACCOUNT"}, {"YybCode", "0001"}, {"account", "10880001"},
                         {"password", "111111"}});
  const std::string ordinary = login->GetByName("Token").value_or("");
  ASSERT_FALSE(ordinary.empty());
  // Sends directly with tokentype "0", because ask() would mark a token it holds as a credit one.
  auto askOrdinary = [&](int action) {
    const int number = ++number_;
    client_->send(action, number, {{"Token", ordinary}, {"tokentype", "0"}, {"StartPos", "0"}, {"MaxCount", "100"}});
    EXPECT_TRUE(client_->waitForAnswers(number));
    return client_->answersTo(number).front().answer;
  };
  for (int action : {406, 463}) {
    auto answer = askOrdinary(action);
    EXPECT_EQ(answer->GetErrorNo(), 0) << action;
    EXPECT_FALSE(answer->GetArrayByName("Grid").empty()) << action;
  }
  EXPECT_EQ(askOrdinary(463)->GetArrayByName("Grid").at(0).at(0), "日期");
  // These need a credit account, so the same valid token that served 406 and 463 is refused.
  for (int action : {402, 404, 413}) EXPECT_LT(askOrdinary(action)->GetErrorNo(), 0) << action;
}

TEST_F(SimCreditQueriesTest, AnotherActionNumberAnswersAs411) {
  // Registers the function that answers 411 under a second number; it has to be in place before
  // 9411 is asked for.
  simulator_.addHandler({9411, "configured day flows", simulator_.handlerOf(411)});
  const SimTradeQuote q = quote("600036");
  // Bought at the best ask to fill at once and leave one cash flow for today. A resting order
  // would leave both lists empty, and their equality would show nothing.
  order("600036", 3, q.asks.front().first, 100);
  const Grid configured = records(9411), flows = records(411);
  EXPECT_EQ(configured.size(), 1u);
  EXPECT_EQ(configured, flows);
}

}  // namespace
}  // namespace sim
