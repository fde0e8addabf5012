// qzr-sim's stock orders: the stock-information answers (150/151), the order rules of 110
// (checks, immediate fills at the best opposite price, resting orders with frozen cash or
// shares), the holdings list (117), the order record (41139), the controls and the day end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "comm/qzr_new_ms_parse.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_orders.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Fixture that drives the trading handlers through the same request and answer fields a client
// uses, while the helpers read the book and the orders behind them directly. gtest builds a new
// fixture for each test, so every test starts with its own book, a fresh login, 100000 yuan in
// cash and contract numbers from 1.
class SimTradeOrdersTest : public ::testing::Test {
protected:
  // Collects the handler rows before the login, because ask() finds its handler in rows_. The
  // login request goes out without a token, as token_ is still empty then; ask() adds it to the
  // requests that follow.
  void SetUp() override {
    rows_ = tradeHandlers(book_, market_);
    for (auto& row : tradeOrderHandlers(book_, orders_)) rows_.push_back(std::move(row));
    token_ = field(ask(100, {{"YybCode", "0001"}, {"account", "10880001"}, {"password", "111111"},
                             {"accounttype", "ZJACCOUNT"}}),
                   "TOKEN")
                 .value_or("");
    ASSERT_FALSE(token_.empty());
  }
  // Answers with the first row registered for the action, so the order in which SetUp fills rows_
  // would decide between duplicates. An action without a row fails the test and gives an empty
  // answer.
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
  // A missing ERRORNO reads as 0, because atoi of "x" is 0. Refusals are therefore checked as
  // negative numbers, and often together with their message.
  static int errorNo(const SimAnswer& answer) { return std::atoi(field(answer, "ERRORNO").value_or("x").c_str()); }
  // Runs the GRID text through the client's own parser, so the rows and columns checked here are
  // those a client would see. An answer without GRID goes in as an empty text.
  static qzrNewMSParse::Grid grid(const SimAnswer& answer) {
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    const std::string text = field(answer, "GRID").value_or("");
    fields["GRID"] = text;
    parse.setDictvalue(fields);
    return parse.GetArrayByName("Grid");
  }
  // Asks 150 for buying or 151 for selling. PRICE is sent only when given; without it the largest
  // buy is worked out from the last price.
  SimAnswer info(const std::string& code, bool buy = true, const std::string& price = "") {
    Fields f = {{"StockCode", code}, {"CommBatchEntrustInfo", "1"}, {"StartPos", "1"}, {"NeedCheck", "1"},
                {"Maxcount", "100"}};
    if (!price.empty()) f.emplace_back("PRICE", price);
    return ask(buy ? 150 : 151, f);
  }
  // Leaves the account to be derived from the code: a leading 6 takes the Shanghai account, any
  // other digit the Shenzhen one. Shanghai codes that start otherwise, such as the repo 204001,
  // need type and account passed in.
  SimAnswer order(const std::string& code, const std::string& direction, const std::string& price,
                  const std::string& volume, const std::string& priceType = "0", std::string account = "",
                  std::string type = "") {
    if (type.empty()) type = code[0] == '6' ? "SHACCOUNT" : "SZACCOUNT";
    if (account.empty()) account = type == "SHACCOUNT" ? "A100000001" : "0100000001";
    return ask(110, {{"WTAccount", account}, {"WTAccountType", type}, {"Price", price}, {"Volume", volume},
                     {"StockCode", code}, {"PriceType", priceType}, {"Direction", direction},
                     {"CommBatchEntrustInfo", "1"}});
  }
  // The whole balance, including what resting orders have frozen. Placing a resting buy leaves it
  // unchanged; only a fill moves it.
  double cash() { return book_->customer("10880001")->cash.at("RMB"); }
  // The RMB entry may be absent while nothing has been frozen, which counts as 0.
  double frozen() {
    auto c = book_->customer("10880001");
    auto it = c->frozenCash.find("RMB");
    return it == c->frozenCash.end() ? 0 : it->second;
  }
  // Returns a copy of the holding as it stands now, so call it again after each order, fill or day
  // end to see the change.
  std::optional<SimTradeHolding> holding(const std::string& code) {
    const auto customer = book_->customer("10880001");
    for (const auto& h : customer->holdings)
      if (h.code == code) return h;
    return std::nullopt;
  }
  // Writes a price as the answers and orders of two-decimal stocks do. Repo rates have three
  // decimals and would lose the last one here.
  static std::string price2(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }

  std::shared_ptr<SimTradeBook> book_ = std::make_shared<SimTradeBook>();
  std::shared_ptr<SimMarket> market_ = std::make_shared<SimMarket>();
  // Members are initialised in the order they are declared, so this must stay below book_ and
  // market_, which it is built from. Sharing both with the handlers lets a test change the orders
  // directly and see the result in the next answer.
  std::shared_ptr<SimTradeOrders> orders_ = std::make_shared<SimTradeOrders>(book_, market_);
  std::vector<SimHandlerRow> rows_;
  std::string token_;
};

// The trading quote counts volumes as the quote server does: the total and every level's
// volume of 150's record are the shares of the price panel's record (43) for the same stock
// at the same moment.
TEST_F(SimTradeOrdersTest, TheTradingQuoteCountsVolumesAsTheQuoteServerDoes) {
  for (const char* code : {"600000", "000001", "600519"}) {
    SCOPED_TRACE(code);
    // rows_ holds only trading handlers, so the price panel's request goes straight to the market
    // handlers, over the same market_ that the trading quote is drawn from.
    SimRequest request;
    request.role = Role::Quotes;
    request.action = 43;
    request.fields = {{"StockCode", code}};
    SimAnswer quote;
    for (const SimHandlerRow& row : marketHandlers(market_))
      if (row.action == 43) quote = row.handler(request);
    TNewPriceData record{};
    qzrParsePriceData(record, field(quote, "BinData").value_or(""));
    const TNewStockData& d = record.stockData;
    const uint32_t asks[] = {d.ulSellVolume1, d.ulSellVolume2, d.ulSellVolume3, d.ulSellVolume4, d.ulSellVolume5};
    const uint32_t bids[] = {d.ulBuyVolume1, d.ulBuyVolume2, d.ulBuyVolume3, d.ulBuyVolume4, d.ulBuyVolume5};
    // Without traded volume, equal zeros on both sides would let the comparison pass without
    // showing anything.
    ASSERT_GT(record.ulTotalVolume, 0u);

    const auto items = sys::split(field(info(code), "BUYSELL").value_or(""), "|");
    ASSERT_EQ(items.size(), 24u);
    EXPECT_EQ(items[0], std::to_string(record.ulTotalVolume));
    EXPECT_EQ(items[2], std::to_string(asks[0]));
    EXPECT_EQ(items[4], std::to_string(bids[0]));
    // From item 8 on, the record alternates price and volume, four pairs of asks and then four of
    // bids, so the volumes sit at odd positions. Ask 2 (level 1) is item 9 and ask 5 is item 15;
    // bid 2 is item 17 and bid 5 is item 23.
    for (std::size_t level = 1; level < 5; ++level) {
      EXPECT_EQ(items[9 + 2 * (level - 1)], std::to_string(asks[level])) << "ask " << level + 1;
      EXPECT_EQ(items[17 + 2 * (level - 1)], std::to_string(bids[level])) << "bid " << level + 1;
    }
  }
}

TEST_F(SimTradeOrdersTest, StockInformationForBuyingAndSelling) {
  const auto q = orders_->quote("600000");
  ASSERT_TRUE(q);
  ASSERT_FALSE(q->asks.empty());
  ASSERT_FALSE(q->bids.empty());

  const SimAnswer buy = info("600000");
  ASSERT_EQ(errorNo(buy), 0);
  EXPECT_EQ(field(buy, "STOCKCODE"), "600000");
  EXPECT_EQ(field(buy, "TITLE"), "浦发银行");
  EXPECT_EQ(field(buy, "COMMBATCHENTRUSTINFO"), "1");
  // VOLUME carries the number of price decimals, not a quantity: 2 for this stock, 3 for the repo
  // codes further down.
  EXPECT_EQ(field(buy, "VOLUME"), "2");
  EXPECT_EQ(field(buy, "USABLE"), "100000.00");
  EXPECT_EQ(field(buy, "PRICE"), price2(q->last));
  // CONTACTID carries the best opposite price, which is ask 1 for a buy and bid 1 for a sell.
  EXPECT_EQ(field(buy, "CONTACTID"), price2(q->asks.front().first));
  const auto rows = grid(buy);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][0], "A100000001");
  EXPECT_EQ(rows[0][1], "SHACCOUNT");
  // The fee is part of the cost of each share, and the result is cut down to whole lots of 100.
  // The cast comes before the division so that it drops the remainder: 9970.3 shares become 9970,
  // then 99 lots, then 9900.
  const int64_t largest = static_cast<int64_t>(std::floor(100000.0 / (q->last * (1 + kSimTradeFeeRate)))) / 100 * 100;
  EXPECT_EQ(rows[0][2], std::to_string(largest));

  // The quote record: total, ask 1, bid 1, reference, limits, asks 2-5, bids 2-5.
  const auto items = sys::split(field(buy, "BUYSELL").value_or(""), "|");
  ASSERT_EQ(items.size(), 24u);
  EXPECT_EQ(items[0], std::to_string(q->totalShares));
  EXPECT_EQ(items[1], price2(q->asks[0].first));
  EXPECT_EQ(items[3], price2(q->bids[0].first));
  EXPECT_EQ(items[5], price2(q->preClose));
  EXPECT_EQ(items[6], price2(q->limitUp));
  EXPECT_EQ(items[7], price2(q->limitDown));
  EXPECT_EQ(items[8], price2(q->asks[1].first));
  EXPECT_EQ(items[16], price2(q->bids[1].first));

  // A given price decides the largest buy; the sell side offers the sellable shares.
  const SimAnswer atTen = info("600000", true, "10.00");
  EXPECT_EQ(grid(atTen)[0][2], std::to_string(static_cast<int64_t>(100000.0 / (10 * (1 + kSimTradeFeeRate))) / 100 * 100));
  const SimAnswer sell = info("600000", false);
  EXPECT_EQ(grid(sell)[0][2], "1000");
  EXPECT_EQ(field(sell, "CONTACTID"), price2(q->bids.front().first));
  // A Shenzhen stock offers the Shenzhen account; one not held offers 0 to sell.
  const SimAnswer sz = info("000016", false);
  EXPECT_EQ(grid(sz)[0][0], "0100000001");
  EXPECT_EQ(grid(sz)[0][2], "0");

  // An unknown code and a request without any fields are both refused with a negative number.
  EXPECT_LT(errorNo(info("999999")), 0);
  EXPECT_LT(errorNo(ask(150, {})), 0);
}

TEST_F(SimTradeOrdersTest, DelistingFlagsOfTheBook) {
  const struct {
    const char* code;
    const char* flag;
    bool notice;
  } cases[] = {{"600000", "1", false}, {kSimTradeDelistNoticeCode, "0", true}, {kSimTradeDelistedCode, "-1", true}};
  // The flag is "1" for an ordinary stock, "0" for the notice code and "-1" for the delisted one.
  // BANKMONEY is present only for the last two, so its mere presence matters to a reader of the
  // answer.
  for (const auto& c : cases) {
    const SimAnswer a = info(c.code);
    EXPECT_EQ(field(a, "COMMBATCHENTRUSTINFO"), c.flag) << c.code;
    EXPECT_EQ(field(a, "BANKMONEY").has_value(), c.notice) << c.code;
  }
}

TEST_F(SimTradeOrdersTest, RestingBuyFreezesCashUntilFilledOrCancelled) {
  const auto q = orders_->quote("600000");
  // Five cents under bid 1 cannot meet any ask, so the order rests instead of filling at once.
  const double price = q->bids.front().first - 0.05;
  const SimAnswer placed = order("600000", "B", price2(price), "1000");
  ASSERT_EQ(errorNo(placed), 0) << field(placed, "ERRORMESSAGE").value_or("");
  EXPECT_EQ(field(placed, "ERRORMESSAGE"), "委托已提交，合同号:1");
  const auto o = orders_->order("1");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->state, "已报");
  // The freeze covers the fee as well as the amount, so a later fill cannot run short. The
  // tolerance below allows one cent of rounding difference.
  const double freeze = std::round((price * 1000 * (1 + kSimTradeFeeRate)) * 100) / 100;
  EXPECT_NEAR(frozen(), freeze, 0.011);
  EXPECT_DOUBLE_EQ(cash(), 100000.0);
  // The next stock information and the funds list see the frozen cash.
  EXPECT_EQ(field(info("600000"), "USABLE"), price2(100000.0 - frozen()));
  const auto funds = grid(ask(116, {{"StartPos", "0"}}));
  ASSERT_GE(funds.size(), 2u);
  // Columns 2 and 3 of the funds row are the available and the frozen cash, which together make up
  // the unchanged balance.
  EXPECT_EQ(funds[1][2], price2(100000.0 - frozen()));
  EXPECT_EQ(funds[1][3], price2(frozen()));

  // Part-fill, then the rest: the frozen cash turns into shares.
  ASSERT_TRUE(orders_->fill("1", 400));
  EXPECT_EQ(orders_->order("1")->state, "部成");
  EXPECT_EQ(holding("600000")->quantity, 1400);
  ASSERT_TRUE(orders_->fill("1"));
  EXPECT_EQ(orders_->order("1")->state, "已成");
  EXPECT_NEAR(frozen(), 0, 1e-6);
  EXPECT_EQ(holding("600000")->quantity, 2000);
  EXPECT_EQ(holding("600000")->sellable(), 1000);  // bought today: sellable tomorrow
  const double amount = price * 1000;
  // The tolerance leaves room for cents rounded in each of the two fills.
  EXPECT_NEAR(cash(), 100000.0 - amount - amount * kSimTradeFeeRate, 0.03);
  // A completed order has nothing left to fill, so a further fill returns false.
  EXPECT_FALSE(orders_->fill("1"));

  // A cancelled resting order gives its cash back.
  ASSERT_EQ(errorNo(order("600000", "B", price2(price), "100")), 0);
  EXPECT_GT(frozen(), 0);
  EXPECT_TRUE(orders_->cancel("2"));
  EXPECT_EQ(orders_->order("2")->state, "已撤");
  EXPECT_NEAR(frozen(), 0, 1e-6);
}

TEST_F(SimTradeOrdersTest, MarketableOrdersFillAtOnceAtTheBestPrice) {
  const auto q = orders_->quote("600000");
  const double ask1 = q->asks.front().first;
  // A limit above ask 1 fills at ask 1.
  ASSERT_EQ(errorNo(order("600000", "B", price2(ask1 + 0.02), "200")), 0);
  EXPECT_EQ(orders_->order("1")->state, "已成");
  // The amount follows the ask, not the limit. With ask 1 at 10.00 and a limit of 10.02, 200
  // shares cost 2000.00 and not 2004.00.
  EXPECT_DOUBLE_EQ(orders_->order("1")->filledAmount, std::round(ask1 * 200 * 100) / 100);
  EXPECT_EQ(holding("600000")->quantity, 1200);
  EXPECT_NEAR(frozen(), 0, 1e-6);

  // A sell at bid 1 gets cash less fee and stamp duty.
  const double bid1 = q->bids.front().first;
  const double before = cash();
  ASSERT_EQ(errorNo(order("600000", "S", price2(bid1), "300")), 0);
  EXPECT_EQ(orders_->order("2")->state, "已成");
  const double amount = std::round(bid1 * 300 * 100) / 100;
  // Fee and stamp duty are each rounded to the cent before they are taken off. Rounding their sum
  // once could differ by a cent, which the tight tolerance would not accept.
  const double fee = std::round(amount * kSimTradeFeeRate * 100) / 100;
  const double duty = std::round(amount * kSimTradeStampDuty * 100) / 100;
  EXPECT_NEAR(cash(), before + amount - fee - duty, 1e-6);
  // 1200 less 300. The 200 shares bought above are not yet sellable, so the sale draws on the 1000
  // held from the start.
  EXPECT_EQ(holding("600000")->quantity, 900);

  // A Shenzhen market order ("对手方最优价格") carries price "1" and fills at ask 1.
  const auto sz = orders_->quote("000016");
  ASSERT_EQ(errorNo(order("000016", "B", "1", "100", "Q")), 0);
  EXPECT_EQ(orders_->order("3")->state, "已成");
  // The booked price is the ask the order filled at, not the "1" that was sent.
  EXPECT_DOUBLE_EQ(orders_->order("3")->price, sz->asks.front().first);

  // A resting sell holds its shares.
  ASSERT_EQ(errorNo(order("000004", "S", price2(orders_->quote("000004")->asks.front().first + 0.05), "200")), 0);
  EXPECT_EQ(orders_->order("4")->state, "已报");
  // 500 shares could be sold before; the resting order holds 200 of them, and the sell-side answer
  // must offer the same 300.
  EXPECT_EQ(holding("000004")->sellable(), 300);
  EXPECT_EQ(field(info("000004", false), "GRID").value_or("").find("|300|") != std::string::npos, true);
}

TEST_F(SimTradeOrdersTest, RefusalsOfTheOrder) {
  const auto q = orders_->quote("600000");
  // One cent below bid 1 is a valid price that would rest, so a case using it can only be refused
  // for the fault it names. Empty account and type fields let order() pick the matching ones.
  const std::string near = price2(q->bids.front().first - 0.01);
  const struct {
    const char* what;
    std::string code, direction, price, volume, priceType, account, type;
  } cases[] = {
      {"unknown code", "999999", "B", "10.00", "100", "0", "A100000001", "SHACCOUNT"},
      {"price type of the other market", "600000", "B", near, "100", "Q", "", ""},
      {"unknown price type", "000016", "B", "10.00", "100", "X", "", ""},
      {"above the limit", "600000", "B", price2(q->limitUp + 0.01), "100", "0", "", ""},
      {"below the limit", "600000", "S", price2(q->limitDown - 0.01), "100", "0", "", ""},
      {"odd lot buy", "600000", "B", near, "150", "0", "", ""},
      {"no quantity", "600000", "B", near, "0", "0", "", ""},
      {"not enough cash", "600000", "B", near, "100000", "0", "", ""},
      {"beyond the sellable shares", "600000", "S", near, "1100", "0", "", ""},
      {"another shareholder account", "600000", "B", near, "100", "0", "A999999999", "SHACCOUNT"},
      {"account of the other market", "600000", "B", near, "100", "0", "0100000001", "SZACCOUNT"},
      {"delisted stock", kSimTradeDelistedCode, "B", "10.00", "100", "0", "", ""},
  };
  for (const auto& c : cases) {
    const SimAnswer a = order(c.code, c.direction, c.price, c.volume, c.priceType, c.account, c.type);
    EXPECT_LT(errorNo(a), 0) << c.what;
    EXPECT_FALSE(field(a, "ERRORMESSAGE").value_or("").empty()) << c.what;
  }
  // A refused order must leave no trace: no order in the list, no frozen cash and no frozen
  // shares.
  EXPECT_TRUE(orders_->orders().empty());
  EXPECT_NEAR(frozen(), 0, 1e-9);
  EXPECT_EQ(holding("600000")->frozen, 0);

  // A closed market refuses every order with a message.
  orders_->setMarketClosed(true);
  // The same order is refused while the market is closed and accepted right after it opens, so the
  // closed market is the only cause.
  EXPECT_LT(errorNo(order("600000", "B", near, "100")), 0);
  orders_->setMarketClosed(false);
  EXPECT_EQ(errorNo(order("600000", "B", near, "100")), 0);
}

TEST_F(SimTradeOrdersTest, RefusesAnOrderPriced0AsAnInvalidPrice) {
  // Zero has its own error number, apart from the -110013 given for text that is no price at all,
  // and it is recognised however many decimals it is written with.
  for (const char* price : {"0", "0.00", "0.0"}) {
    SCOPED_TRACE(price);
    const SimAnswer a = order("600000", "B", price, "100");
    EXPECT_EQ(errorNo(a), -110020);
    EXPECT_EQ(field(a, "ERRORMESSAGE"), "委托价格无效");
  }
  EXPECT_TRUE(orders_->orders().empty());
}

// Prices and quantities are read exactly as sent: nothing is rounded, so the price booked is
// the price the customer confirmed, or the order is refused with its own reason.
TEST_F(SimTradeOrdersTest, PricesOffTheStepAndQuantitiesThatAreNoWholeNumbersAreRefused) {
  const auto q = orders_->quote("600000");  // two decimals
  const std::string near = price2(q->bids.front().first - 0.01);
  // Three reasons are kept apart: -110019 for too many decimals, -110013 for a price that is not a
  // plain number, -110010 for a bad quantity. The decimals are counted as sent, so "6.8050" is
  // refused although its value equals 6.805 only in form. The twenty-digit quantity does not fit
  // into a signed 64-bit integer.
  const struct {
    const char* price;
    const char* volume;
    int errorNo;
  } cases[] = {
      {"6.805", "100", -110019},  {"6.939", "100", -110019},  {"6.8050", "100", -110019},
      {"abc", "100", -110013},    {"-1", "100", -110013},     {"1e1", "100", -110013},
      {"", "100", -110013},       {"6.80", "100.5", -110010}, {"6.80", "1e3", -110010},
      {"6.80", "100abc", -110010}, {"6.80", "12345678901234567890", -110010}, {"6.80", "-100", -110010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.volume);
    // The valid part of each case lies near the market, so only the fault is refused.
    const std::string price = std::string(c.price) == "6.80" ? near : c.price;
    EXPECT_EQ(errorNo(order("600000", "B", price, c.volume)), c.errorNo);
  }
  EXPECT_TRUE(orders_->orders().empty());
  EXPECT_NEAR(frozen(), 0, 1e-9);
  // A price with the stock's decimals is booked as sent.
  ASSERT_EQ(errorNo(order("600000", "B", near, "100")), 0);
  ASSERT_EQ(orders_->orders().size(), 1u);
  EXPECT_EQ(price2(orders_->orders().front().price), near);
}

TEST_F(SimTradeOrdersTest, ASetLastPriceMovesTheQuote) {
  orders_->setLastPrice("600000", 12.34);
  const auto q = orders_->quote("600000");
  EXPECT_DOUBLE_EQ(q->last, 12.34);
  EXPECT_EQ(field(info("600000"), "PRICE"), "12.34");
  // Ask and bid move along with the set price: their gap may be at most about two cents.
  EXPECT_NEAR(q->asks.front().first - q->bids.front().first, 0.01, 0.011);
  // Setting 0 lifts the fixed price, and the quote no longer shows 12.34.
  orders_->setLastPrice("600000", 0);
  EXPECT_NE(orders_->quote("600000")->last, 12.34);
}

TEST_F(SimTradeOrdersTest, DayEndExpiresOpenOrdersAndMovesTheDayToHistory) {
  const auto q = orders_->quote("600000");
  const std::size_t historyBefore = book_->history().size();
  // The first order rests below the bid and the second fills at ask 1, so the day end meets one
  // open and one completed order.
  ASSERT_EQ(errorNo(order("600000", "B", price2(q->bids.front().first - 0.05), "100")), 0);
  ASSERT_EQ(errorNo(order("600000", "B", price2(q->asks.front().first), "100")), 0);
  EXPECT_EQ(holding("600000")->sellable(), 1000);
  orders_->endDay();
  EXPECT_TRUE(orders_->orders().empty());
  EXPECT_NEAR(frozen(), 0, 1e-6);
  // The 100 shares bought today join the 1000 sellable ones only once the day has ended.
  EXPECT_EQ(holding("600000")->sellable(), 1100);
  const auto history = book_->history();
  ASSERT_EQ(history.size(), historyBefore + 3);  // two orders, one trade
  // The day's orders go into the history before its trades, so the last entry is the trade.
  EXPECT_EQ(history.back().kind, "trade");
  // Contract numbers start again.
  ASSERT_EQ(errorNo(order("600000", "S", price2(q->bids.front().first), "100")), 0);
  EXPECT_TRUE(orders_->order("1"));
}

TEST_F(SimTradeOrdersTest, HoldingsListAndOrderRecord) {
  const SimAnswer first = ask(117, {{"StartPos", "0"}, {"MaxCount", "1000"}, {"tokentype", "0"}});
  ASSERT_EQ(errorNo(first), 0);
  const auto rows = grid(first);
  // A window from position 0 starts with the title row, followed by two holdings. MAXCOUNT counts
  // the holdings alone and is therefore 2.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "证券代码");
  EXPECT_EQ(rows[1][0], "600000");
  EXPECT_EQ(rows[1][1], "浦发银行");
  EXPECT_EQ(rows[1][3], "1000");
  EXPECT_EQ(rows[1][8], "A100000001");
  EXPECT_EQ(rows[2][8], "0100000001");
  EXPECT_EQ(field(first, "STOCKCODEINDEX"), "0");
  EXPECT_EQ(field(first, "STOCKNAMEINDEX"), "1");
  EXPECT_EQ(field(first, "MAXCOUNT"), "2");
  // A later window has no title row.
  const auto later = grid(ask(117, {{"StartPos", "2"}, {"MaxCount", "10"}}));
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0][0], "000004");

  const SimAnswer record = ask(41139, {{"remark", "看好后市"}, {"stockcode", "600000"}});
  EXPECT_EQ(errorNo(record), 0);
  EXPECT_FALSE(field(record, "ERRORMESSAGE").value_or("").empty());
  ASSERT_EQ(orders_->remarks().size(), 1u);
  EXPECT_EQ(orders_->remarks()[0], "看好后市");
}

TEST_F(SimTradeOrdersTest, ReverseRepurchaseLendsCashUntilTheDayEnd) {
  // Shanghai 204001 and Shenzhen 131810 are repo codes of the stock list: rates with three
  // decimals, the account of their exchange, the largest quantity from the cash.
  for (const char* code : {"204001", "131810"}) {
    const auto q = orders_->quote(code);
    ASSERT_TRUE(q) << code;
    EXPECT_GE(q->preClose, 1.5) << code;
    EXPECT_LE(q->preClose, 3.5) << code;
    const SimAnswer a = info(code);
    ASSERT_EQ(errorNo(a), 0) << code;
    EXPECT_EQ(field(a, "VOLUME"), "3");
    const auto rows = grid(a);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], code[0] == '2' ? "SHACCOUNT" : "SZACCOUNT");
    // At the fee checked below, 0.10 yuan on 10000, a bond costs 100.001 yuan. The cash covers 999
    // whole bonds, which lots of ten cut to 990.
    EXPECT_EQ(rows[0][2], "990");  // 100000 yuan in tens of 100-yuan bonds, less the fee
  }
  const auto q = orders_->quote("204001");
  const auto rate = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return std::string(text);
  };
  // Lending is direction "S". Account and type are given because order() would take the leading 2
  // for a Shenzhen code.
  const auto repo = [this](const std::string& direction, const std::string& price, const std::string& volume) {
    return order("204001", direction, price, volume, "0", "A100000001", "SHACCOUNT");
  };
  // Refusals: a buy direction, quantities off the lot, more than the cash.
  EXPECT_LT(errorNo(repo("B", rate(q->bids.front().first), "10")), 0);
  // 15 bonds are not a multiple of ten, and 2000 bonds would need 200000 yuan, twice the cash.
  EXPECT_LT(errorNo(repo("S", rate(q->bids.front().first), "15")), 0);
  EXPECT_LT(errorNo(repo("S", rate(q->bids.front().first), "2000")), 0);
  EXPECT_TRUE(orders_->orders().empty());

  // A rate above bid 1 rests, freezing the cash; cancelling returns it.
  ASSERT_EQ(errorNo(repo("S", rate(q->bids.front().first + 0.01), "100")), 0);
  EXPECT_EQ(orders_->order("1")->state, "已报");
  // 100 bonds of 100 yuan are 10000 yuan, plus a fee of 0.10. Unlike a resting stock sell, this
  // order freezes cash and not shares.
  EXPECT_NEAR(frozen(), 10000.10, 1e-6);
  EXPECT_EQ(field(info("204001"), "USABLE"), price2(100000.0 - 10000.10));
  EXPECT_TRUE(orders_->cancel("1"));
  EXPECT_NEAR(frozen(), 0, 1e-6);

  // A rate at or below bid 1 lends at once: the cash leaves the account and comes back with a
  // day's interest at the day end; no holding is made.
  const double bid1 = q->bids.front().first;
  ASSERT_EQ(errorNo(repo("S", rate(bid1), "500")), 0);
  EXPECT_EQ(orders_->order("2")->state, "已成");
  // 500 bonds lend 50000 yuan for a fee of 0.50. The loan is kept in repoLoans() rather than as a
  // holding until endDay() pays it back.
  EXPECT_NEAR(cash(), 100000.0 - 50000.0 - 0.5, 1e-6);
  EXPECT_NEAR(frozen(), 0, 1e-6);
  EXPECT_FALSE(holding("204001"));
  ASSERT_EQ(orders_->repoLoans().size(), 1u);
  orders_->endDay();
  EXPECT_TRUE(orders_->repoLoans().empty());
  // The rate is a yearly percentage, paid for one day of 365 and rounded to the cent: at 2.000 it
  // would be 50000 * 2 / 100 / 365, or 2.74 yuan. The fee is not returned.
  const double interest = std::round(50000.0 * bid1 / 100 / 365 * 100) / 100;
  EXPECT_NEAR(cash(), 100000.0 - 0.5 + interest, 1e-6);
}

TEST_F(SimTradeOrdersTest, OrdersNeedALogin) {
  // With token_ empty, ask() leaves the Token field out. The login made in SetUp does not help,
  // because a request is tied to it only through that field.
  token_.clear();
  EXPECT_LT(errorNo(info("600000")), 0);
  EXPECT_LT(errorNo(order("600000", "B", "10.00", "100")), 0);
}

}  // namespace
}  // namespace sim
