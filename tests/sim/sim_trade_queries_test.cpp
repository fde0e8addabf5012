// qzr-sim's account queries and order cancel: the window rule every list shares (titles only
// in the first window, 1-based later windows, the total in MaxCount, date ranges), today's
// orders and trades as the order rows leave them, the cancel of resting orders with its
// refusals, and the small lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_bank.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

class SimTradeQueriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    rows_ = tradeHandlers(book_, market_);
    for (auto& row : tradeOrderHandlers(book_, orders_)) rows_.push_back(std::move(row));
    for (auto& row : tradeQueryHandlers(book_, orders_)) rows_.push_back(std::move(row));
    for (auto& row : tradeBankHandlers(book_, nullptr)) rows_.push_back(std::move(row));
    logIn("10880001", "111111");
  }
  void logIn(const std::string& account, const std::string& password, const std::string& branch = "0001") {
    token_.clear();
    token_ = field(ask(100, {{"YybCode", branch}, {"account", account}, {"password", password},
                             {"accounttype", "ZJACCOUNT"}}),
                   "TOKEN")
                 .value_or("");
    ASSERT_FALSE(token_.empty());
  }
  SimAnswer ask(int action, Fields fields) {
    SimRequest request;
    request.action = action;
    request.fields = std::move(fields);
    if (!token_.empty()) request.fields.emplace_back("Token", token_);
    for (const auto& row : rows_)
      if (row.action == action) return row.handler(request);
    ADD_FAILURE() << "no trading row for " << action;
    return {};
  }
  static std::optional<std::string> field(const SimAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.fields)
      if (key == name) return value;
    return std::nullopt;
  }
  static int errorNo(const SimAnswer& answer) { return std::atoi(field(answer, "ERRORNO").value_or("x").c_str()); }
  static std::string message(const SimAnswer& answer) { return field(answer, "ERRORMESSAGE").value_or(""); }
  static qzrNewMSParse::Grid grid(const SimAnswer& answer) {
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    const std::string text = field(answer, "GRID").value_or("");
    fields["GRID"] = text;
    parse.setDictvalue(fields);
    return parse.GetArrayByName("Grid");
  }
  SimAnswer list(int action, const std::string& start, const std::string& max, Fields extra = {}) {
    Fields f = {{"StartPos", start}, {"MaxCount", max}, {"tokentype", "0"}};
    f.insert(f.end(), extra.begin(), extra.end());
    return ask(action, f);
  }
  SimAnswer buy(const std::string& price, const std::string& volume) {
    return ask(110, {{"WTAccount", "A100000001"}, {"WTAccountType", "SHACCOUNT"}, {"Price", price}, {"Volume", volume},
                     {"StockCode", "600000"}, {"PriceType", "0"}, {"Direction", "B"}});
  }
  static std::string price2(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }
  double frozen() {
    auto c = book_->customer("10880001");
    auto it = c->frozenCash.find("RMB");
    return it == c->frozenCash.end() ? 0 : it->second;
  }

  std::shared_ptr<SimTradeBook> book_ = std::make_shared<SimTradeBook>();
  std::shared_ptr<SimMarket> market_ = std::make_shared<SimMarket>();
  std::shared_ptr<SimTradeOrders> orders_ = std::make_shared<SimTradeOrders>(book_, market_);
  std::vector<SimHandlerRow> rows_;
  std::string token_;
};

TEST(SimTradeListWindow, TitlesFirstThenOneBasedWindowsAndTheTotal) {
  SimTradeList list;
  list.titles = {"a", "b"};
  for (int i = 1; i <= 7; ++i) list.rows.push_back({std::to_string(i), "x"});
  list.indexFields = {{"StockCodeIndex", "0"}};
  const struct {
    const char* start;
    const char* max;
    std::vector<std::string> firstCells;
  } cases[] = {
      {"0", "3", {"a", "1", "2", "3"}}, {"", "", {"a", "1", "2", "3", "4", "5", "6", "7"}},
      {"1", "3", {"1", "2", "3"}},      {"6", "3", {"6", "7"}},
      {"9", "3", {}},                   {"3", "0", {}},
      // Numbers past the int range count as the largest: past the end, or every record.
      {"4294967297", "3", {}},          {"1", "4294967296", {"1", "2", "3", "4", "5", "6", "7"}},
      {"6", "9223372036854775807", {"6", "7"}},
  };
  for (const auto& c : cases) {
    SimRequest request;
    request.fields = {{"StartPos", c.start}, {"MaxCount", c.max}};
    const SimAnswer answer = simTradeUpper(simTradeListWindow(list, request));
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    for (const auto& [k, v] : answer.fields) fields[k] = v;
    parse.setDictvalue(fields);
    std::vector<std::string> first;
    for (const auto& row : parse.GetArrayByName("Grid")) first.push_back(row.empty() ? "" : row[0]);
    EXPECT_EQ(first, c.firstCells) << c.start << "/" << c.max;
    EXPECT_EQ(parse.GetByName("MaxCount"), "7");
    EXPECT_EQ(parse.GetByName("StockCodeIndex"), "0");
  }
}

TEST_F(SimTradeQueriesTest, TodaysOrdersTradesAndTheCancel) {
  const auto q = orders_->quote("600000");
  const std::string low = price2(q->bids.front().first - 0.10);
  ASSERT_EQ(errorNo(buy(low, "100")), 0);                                // 1 rests
  ASSERT_EQ(errorNo(buy(price2(q->asks.front().first), "200")), 0);    // 2 fills
  ASSERT_EQ(errorNo(buy(low, "300")), 0);                                // 3 rests, part-filled below
  ASSERT_TRUE(orders_->fill("3", 100));

  // 152: the cancellable ones, flag column and index fields for the cancel list.
  const SimAnswer open = list(152, "0", "20");
  ASSERT_EQ(errorNo(open), 0);
  auto rows = grid(open);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "合同号");
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[2][0], "3");
  EXPECT_EQ(rows[2][8], "部成");
  EXPECT_EQ(rows[1][9], "1");
  EXPECT_EQ(rows[1][10], "A100000001");
  EXPECT_EQ(field(open, "CONTACTINDEX"), "0");
  EXPECT_EQ(field(open, "DRAWINDEX"), "9");
  EXPECT_EQ(field(open, "ACCOUNTINDEX"), "10");
  EXPECT_EQ(field(open, "MARKETINDEX"), "11");
  EXPECT_EQ(field(open, "MAXCOUNT"), "2");

  // 113: every order of the day with its state and flag.
  rows = grid(list(113, "0", "20"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2][8], "已成");
  EXPECT_EQ(rows[2][9], "0");
  // 114: what traded.
  rows = grid(list(114, "0", "20"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][5], "200");
  EXPECT_EQ(rows[2][5], "100");

  // 120: the resting order is cancelled and its cash returns; the part-filled one becomes 部撤.
  const double before = frozen();
  const SimAnswer cancelled = ask(120, {{"CommBatchEntrustInfo", ",A100000001,1;"}});
  ASSERT_EQ(errorNo(cancelled), 0) << message(cancelled);
  EXPECT_EQ(message(cancelled), "撤单成功，合同号:1");
  EXPECT_EQ(orders_->order("1")->state, "已撤");
  EXPECT_LT(frozen(), before);
  ASSERT_EQ(errorNo(ask(120, {{"CommBatchEntrustInfo", ",A100000001,3;"}})), 0);
  EXPECT_EQ(orders_->order("3")->state, "部撤");
  EXPECT_NEAR(frozen(), 0, 1e-6);
  EXPECT_EQ(grid(list(152, "0", "20")).size(), 1u) << "nothing left to cancel";

  // Refusals: filled, cancelled, unknown, another account's, a malformed entry.
  for (const char* entry : {",A100000001,2;", ",A100000001,1;", ",A100000001,99;", ",0100000001,3;", "3;", ""}) {
    const SimAnswer refused = ask(120, {{"CommBatchEntrustInfo", entry}});
    EXPECT_LT(errorNo(refused), 0) << entry;
    EXPECT_FALSE(message(refused).empty()) << entry;
  }
  // Another customer cannot cancel these orders.
  ASSERT_EQ(errorNo(buy(low, "100")), 0);  // 4
  logIn("40880001", "777777", "0002");
  EXPECT_LT(errorNo(ask(120, {{"CommBatchEntrustInfo", ",A100000001,4;"}})), 0);
  EXPECT_TRUE(orders_->order("4")->open());
  EXPECT_EQ(grid(list(113, "0", "20")).size(), 1u) << "only the title row: the orders are the other customer's";
}

TEST_F(SimTradeQueriesTest, HistoryPagesWithoutGapsOrRepeatsAndHonoursTheDates) {
  const SimAnswer first = list(115, "0", "5");
  ASSERT_EQ(errorNo(first), 0);
  const int total = std::atoi(field(first, "MAXCOUNT").value_or("0").c_str());
  ASSERT_GT(total, 5) << "the seeded history has trades";
  std::vector<std::string> seen;
  auto rows = grid(first);
  EXPECT_EQ(rows[0][0], "成交日期");
  for (std::size_t i = 1; i < rows.size(); ++i) seen.push_back(rows[i][0] + rows[i][1] + rows[i][4]);
  for (int start = 6; start <= total; start += 5) {
    rows = grid(list(115, std::to_string(start), "5"));
    for (const auto& row : rows) {
      EXPECT_NE(row[0], "成交日期") << "titles only in the first window";
      seen.push_back(row[0] + row[1] + row[4]);
    }
  }
  EXPECT_EQ(static_cast<int>(seen.size()), total);
  // Dates run newest first.
  std::vector<std::string> dates;
  for (const auto& row : grid(list(115, "0", std::to_string(total)))) dates.push_back(row[0]);
  dates.erase(dates.begin());
  EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
  // A range keeps only its days.
  const std::string from = dates[dates.size() / 2];
  for (const auto& row : grid(list(115, "1", "1000", {{"BeginDate", from}, {"EndDate", dates.front()}})))
    EXPECT_GE(row[0], from);
  EXPECT_LT(std::atoi(field(list(115, "0", "5", {{"BeginDate", from}}), "MAXCOUNT").value_or("0").c_str()), total + 1);
  EXPECT_EQ(field(list(115, "0", "5", {{"BeginDate", "29990101"}}), "MAXCOUNT"), "0");
}

TEST_F(SimTradeQueriesTest, EveryListAnswersATitledGrid) {
  for (int action : {152, 113, 114, 115, 389, 5018, 121, 122, 123, 125, 127, 349, 463, 511, 631, 651, 652, 5001, 5013,
                     5014, 5017, 7006, 10125, 117}) {
    const SimAnswer answer = list(action, "0", "10");
    EXPECT_EQ(errorNo(answer), 0) << action;
    const auto rows = grid(answer);
    ASSERT_FALSE(rows.empty()) << action;
    EXPECT_GE(rows[0].size(), 3u) << action;
    EXPECT_TRUE(field(answer, "MAXCOUNT")) << action;
  }
  // The demo customer's shareholder accounts, by kind: the third board, Shanghai, Shenzhen.
  const auto holders = grid(list(122, "0", "10"));
  ASSERT_EQ(holders.size(), 4u);
  EXPECT_EQ(holders[1][0], "C100000001");
  EXPECT_EQ(holders[2][0], "A100000001");
}

TEST_F(SimTradeQueriesTest, ContractQuestion) {
  const auto q = orders_->quote("600000");
  ASSERT_EQ(errorNo(buy(price2(q->bids.front().first - 0.10), "100")), 0);
  const SimAnswer about = ask(7017, {{"ContactID", "1"}});
  EXPECT_EQ(errorNo(about), 0);
  EXPECT_NE(message(about).find("已报"), std::string::npos);
  EXPECT_LT(errorNo(ask(7017, {{"ContactID", "9"}})), 0);
}

}  // namespace
}  // namespace sim
