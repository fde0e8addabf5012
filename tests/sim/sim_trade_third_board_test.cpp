// qzr-sim's third board: the offers by kind and code (199), the stock information of its codes
// beside the ordinary ones (150/151), the order rules of 178 (refusals by missing or
// unmatched fields, resting intent and fixed-price orders with frozen cash or shares,
// confirmed orders filling against the offer they name, mutual reports), the day's lists
// (179 with action_in, 347), the cancel (198) and the day end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_third_board.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

class SimThirdBoardTest : public ::testing::Test {
protected:
  void SetUp() override {
    rows_ = tradeHandlers(book_, market_);
    for (auto& row : thirdBoardHandlers(book_, orders_, board_)) rows_.push_back(std::move(row));
    token_ = field(ask(100, {{"YybCode", "0001"}, {"account", "30880001"}, {"password", "555555"},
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
  static qzrNewMSParse::Grid grid(const SimAnswer& answer) {
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    // The parse keeps views of the texts: the text must outlive it.
    const std::string text = field(answer, "GRID").value_or("");
    fields["GRID"] = text;
    parse.setDictvalue(fields);
    return parse.GetArrayByName("Grid");
  }
  static Fields order(const std::string& code, const char* direction, const char* type, const char* price,
                      const char* volume, Fields extra = {}) {
    Fields f = {{"WTAccount", "C300000001"}, {"WTAccountType", "SBACCOUNT"}, {"Price", price},
                {"Volume", volume},          {"StockCode", code},             {"StockAccount", "C300000001"},
                {"Direction", direction},    {"PriceType", type}};
    for (auto& e : extra) f.push_back(std::move(e));
    return f;
  }
  double cash() { return book_->customer("30880001")->cash.at("RMB"); }
  double frozen() {
    auto c = book_->customer("30880001");
    auto it = c->frozenCash.find("RMB");
    return it == c->frozenCash.end() ? 0 : it->second;
  }

  std::shared_ptr<SimTradeBook> book_ = std::make_shared<SimTradeBook>();
  std::shared_ptr<SimMarket> market_ = std::make_shared<SimMarket>();
  std::shared_ptr<SimTradeOrders> orders_ = std::make_shared<SimTradeOrders>(book_, market_);
  std::shared_ptr<SimThirdBoard> board_ = std::make_shared<SimThirdBoard>(book_);
  std::vector<SimHandlerRow> rows_;
  std::string token_;
};

TEST_F(SimThirdBoardTest, OffersByKindAndCode) {
  const struct {
    const char* kind;
    const char* code;
    std::size_t rows;
  } cases[] = {{"", "", 8}, {"HS", "", 2}, {"OB", "830799", 1}, {"", "830800", 2}, {"OS", "870001", 0}};
  for (const auto& c : cases) {
    Fields f = {{"WTACCOUNTTYPE", "SBACCOUNT"}, {"StartPos", "0"}, {"MaxCount", "20"}};
    if (*c.kind) f.emplace_back("YXMMLB", c.kind);
    if (*c.code) f.emplace_back("StockCode", c.code);
    const SimAnswer answer = ask(199, f);
    ASSERT_EQ(errorNo(answer), 0);
    const auto rows = grid(answer);
    ASSERT_EQ(rows.size(), c.rows + 1) << c.kind << " " << c.code;
    EXPECT_EQ(field(answer, "MAXCOUNT"), std::to_string(c.rows));
    EXPECT_EQ(field(answer, "STOCKCODEINDEX"), "0");
  }
  // The seat in column 2 and the serial in column 6, as the row buttons read them.
  const auto rows = grid(ask(199, {{"WTACCOUNTTYPE", "SBACCOUNT"}, {"YXMMLB", "HS"}, {"StockCode", "830799"}}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"830799", "前海科技", "002001", "意向卖出", "1.52", "5000", "20261201001"}));
  EXPECT_LT(errorNo(ask(199, {{"StockCode", "830799"}})), 0) << "without the account type";
}

TEST_F(SimThirdBoardTest, StockInformationOfBothBoards) {
  const SimAnswer sb = ask(151, {{"StockCode", "830799"}});
  ASSERT_EQ(errorNo(sb), 0);
  EXPECT_EQ(field(sb, "TITLE"), "前海科技");
  const auto rows = grid(sb);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"C300000001", "SBACCOUNT", "5000"}));
  EXPECT_EQ(field(sb, "CONTACTID"), "1.48") << "the best buying offer for a sell";
  // An ordinary code still gets the stock orders' answer, with its market's account.
  const SimAnswer sh = ask(150, {{"StockCode", "600000"}});
  ASSERT_EQ(errorNo(sh), 0);
  ASSERT_EQ(grid(sh).size(), 1u);
  EXPECT_EQ(grid(sh)[0][1], "SHACCOUNT");
}

TEST_F(SimThirdBoardTest, OrderRefusals) {
  const struct {
    Fields fields;
    const char* why;
  } cases[] = {
      {order("830799", "B", "c", "1.52", "1000"), "confirmed without serial"},
      {order("830799", "B", "c", "1.52", "1000", {{"CONFERNO", "20261201001"}}), "confirmed without seat"},
      {order("830799", "B", "c", "1.52", "1000", {{"CONFERNO", "20261201001"}, {"OPPOSEATNO", "002003"}}),
       "serial and seat of different offers"},
      {order("830799", "S", "c", "1.52", "1000", {{"CONFERNO", "20261201001"}, {"OPPOSEATNO", "002001"}}),
       "an offer of the same side"},
      {order("830799", "B", "c", "1.52", "6000", {{"CONFERNO", "20261201001"}, {"OPPOSEATNO", "002001"}}),
       "more than the offer"},
      {order("830799", "B", "d", "1.52", "1000", {{"CONFERNO", "77"}, {"OPPOSEATNO", "002009"}}),
       "mutual report without the counterparty account"},
      {order("830799", "B", "e", "1.52", "1000"), "unknown kind"},
      {order("830799", "B", "a", "0", "1000"), "price 0"},
      {order("830799", "B", "a", "1.525", "1000"), "a price off the step"},
      {order("830799", "B", "a", "1.52", "1000.5"), "a quantity that is no whole number"},
      {order("830799", "B", "a", "1.52", "1e3"), "a quantity in exponent form"},
      {order("830799", "B", "a", "1.52", "1500"), "not a whole lot"},
      {order("830799", "S", "b", "1.52", "6000"), "more than held"},
      {order("600000", "B", "a", "10.00", "1000"), "not a third-board code"},
      {{{"WTAccount", "A300000001"}, {"WTAccountType", "SHACCOUNT"}, {"Price", "1.52"}, {"Volume", "1000"},
        {"StockCode", "830799"}, {"Direction", "B"}, {"PriceType", "a"}},
       "another market's account"},
  };
  for (const auto& c : cases) {
    const SimAnswer answer = ask(178, c.fields);
    EXPECT_LT(errorNo(answer), 0) << c.why;
    EXPECT_FALSE(field(answer, "ERRORMESSAGE").value_or("").empty()) << c.why;
  }
  EXPECT_TRUE(board_->orderList().empty());
  EXPECT_EQ(frozen(), 0);
}

TEST_F(SimThirdBoardTest, RestingFilledCancelledAndExpiredOrders) {
  const double start = cash();
  // Fixed-price buy rests with its cash frozen; an intent sell freezes shares.
  ASSERT_EQ(errorNo(ask(178, order("830800", "B", "b", "3.00", "1000"))), 0);
  EXPECT_NEAR(frozen(), 3000.90, 1e-6);
  ASSERT_EQ(errorNo(ask(178, order("830799", "S", "a", "1.60", "2000"))), 0);
  EXPECT_EQ(field(ask(151, {{"StockCode", "830799"}}), "GRID"), "C300000001|SBACCOUNT|3000|");
  // A confirmed buy fills against the intent-to-sell offer and takes its quantity.
  const SimAnswer filled =
      ask(178, order("830799", "B", "c", "1.52", "1000", {{"CONFERNO", "20261201001"}, {"OPPOSEATNO", "002001"}}));
  ASSERT_EQ(errorNo(filled), 0);
  EXPECT_EQ(field(filled, "ENTRUSTNO"), "S3");
  EXPECT_EQ(board_->position("C300000001", "830799"), 6000);
  EXPECT_NEAR(cash(), start - 1520 - 0.46, 1e-6);
  for (const auto& offer : board_->offerList())
    if (offer.serial == "20261201001") EXPECT_EQ(offer.quantity, 4000);
  // A mutual report fills at once at its own price.
  ASSERT_EQ(errorNo(ask(178, order("870001", "S", "d", "5.80", "1000",
                                   {{"CONFERNO", "88"}, {"OPPOSEATNO", "002031"}, {"oppclientno", "C900000009"}}))),
            0);
  EXPECT_EQ(board_->position("C300000001", "870001"), 1000);

  // The day's orders (all, then the open ones) and trades.
  const auto all = grid(ask(179, {{"StartPos", "0"}, {"MaxCount", "20"}}));
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[1][0], "S1");
  EXPECT_EQ(all[1][8], "已报");
  EXPECT_EQ(all[1][9], "1");
  EXPECT_EQ(all[3][8], "已成");
  EXPECT_EQ(all[3][9], "0");
  EXPECT_EQ(grid(ask(179, {{"StartPos", "0"}, {"action_in", "1"}})).size(), 3u);
  const auto trades = grid(ask(347, {{"StartPos", "0"}}));
  ASSERT_EQ(trades.size(), 3u);
  EXPECT_EQ(trades[1][9], "20261201001");

  // Cancel: the account type must be "TA" and the account the order's; cash returns.
  EXPECT_LT(errorNo(ask(198, {{"contactid", "S1"}, {"WTAccount", "C300000001"}, {"WTAccountType", "SBACCOUNT"}})), 0);
  EXPECT_LT(errorNo(ask(198, {{"contactid", "S1"}, {"WTAccount", "C399999999"}, {"WTAccountType", "TA"}})), 0);
  EXPECT_LT(errorNo(ask(198, {{"contactid", "S3"}, {"WTAccount", "C300000001"}, {"WTAccountType", "TA"}})), 0)
      << "a filled order";
  ASSERT_EQ(errorNo(ask(198, {{"contactid", "S1"}, {"WTAccount", "C300000001"}, {"WTAccountType", "TA"}})), 0);
  EXPECT_EQ(frozen(), 0);
  EXPECT_EQ(board_->orderList()[0].state, "已撤");

  // The day end: the resting sell expires and its shares are free again.
  board_->endDay();
  EXPECT_TRUE(board_->orderList().empty());
  EXPECT_EQ(field(ask(151, {{"StockCode", "830799"}}), "GRID"), "C300000001|SBACCOUNT|6000|");
}

}  // namespace
}  // namespace sim
