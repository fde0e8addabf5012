// The simulated market's K-line and intraday answers decode with the client's decoders.
// Fields of the 1-byte-packed records are checked by value (`+field`): gtest takes its
// arguments by reference, and a reference to a misaligned field is undefined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_value.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "core/qzr_data_base.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_trend.h"
#include "support/comm/kline_periods.h"
#include "support/temp_dir.h"

namespace sim {
namespace {

SimAnswer askMarket(const std::shared_ptr<const SimMarket>& market, int action,
                    std::vector<std::pair<std::string, std::string>> fields) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = action;
  request.fields = std::move(fields);
  for (const SimHandlerRow& row : market ? marketHandlers(market) : marketHandlers()) {
    if (row.action == action) return row.handler(request);
  }
  ADD_FAILURE() << "no handler for " << action;
  return {};
}

SimAnswer ask(int action, std::vector<std::pair<std::string, std::string>> fields) {
  return askMarket(nullptr, action, std::move(fields));
}

std::string field(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return value;
  return {};
}

std::vector<qzrTechValue> bars(const SimAnswer& answer) {
  const std::string rows = sys::base64Decode(field(answer, "Grid")).value_or("");
  EXPECT_EQ(rows.size() % qzrTechValue::kRowSize, 0u);
  std::vector<qzrTechValue> out;
  for (std::size_t at = 0; at + qzrTechValue::kRowSize <= rows.size(); at += qzrTechValue::kRowSize) {
    qzrTechValue v;
    v.nVolume = sys::intValue(field(answer, "Volume"));
    v.setdata(reinterpret_cast<const uint8_t*>(rows.data() + at));
    out.push_back(v);
  }
  return out;
}

TEST(SimMarket, KLinePagesAreValidSortedAndConsistent) {
  const auto newest = ask(64, {{"StockCode", "600519"}, {"StartPos", "0"}, {"MaxCount", "100"}, {"StockIndex", "0"}});
  EXPECT_EQ(field(newest, "ErrorNo"), "0");
  const auto page = bars(newest);
  ASSERT_EQ(page.size(), 100u);
  for (std::size_t i = 0; i < page.size(); ++i) {
    EXPECT_TRUE(page[i].isVaild());
    EXPECT_GE(page[i].nHighPrice, std::max(page[i].nOpenPrice, page[i].nClosePrice));
    EXPECT_LE(page[i].nLowPrice, std::min(page[i].nOpenPrice, page[i].nClosePrice));
    if (i > 0) {
      EXPECT_LT(page[i - 1].ulTime, page[i].ulTime);
    }
  }
  EXPECT_EQ(page.back().ulTime, 20261211u);
  EXPECT_EQ(sys::base64Decode(field(newest, "price"))->size(), 100u);

  TNewKLineHead head;
  qzrParseKLineHead(head, field(newest, "BinData"));
  EXPECT_EQ(+head.ucDivPower, 3);
  TNewPriceData quote;
  qzrParsePriceData(quote, field(newest, "WTAccount"));
  EXPECT_EQ(+quote.nPreClosePrice, simPreClose("600519"));

  // An older page: the 50 newest bars skipped, reaching 150 back.
  const auto older = bars(ask(64, {{"StockCode", "600519"}, {"StartPos", "50"}, {"MaxCount", "150"}, {"StockIndex", "0"}}));
  ASSERT_EQ(older.size(), 100u);
  EXPECT_EQ(older[50].ulTime, page[0].ulTime);
  EXPECT_EQ(older[50].nClosePrice, page[0].nClosePrice);
}

// A StartPos beyond every bar (up to the largest number it can name) asks for nothing: the
// answer is well formed and empty.
TEST(SimMarket, AStartBeyondEveryBarAnswersNoBars) {
  for (const char* start : {"20001", "9223372036854775000", "9223372036854775807"}) {
    SCOPED_TRACE(start);
    const auto answer =
        ask(64, {{"StockCode", "600519"}, {"StartPos", start}, {"MaxCount", "9223372036854775807"}, {"StockIndex", "0"}});
    EXPECT_EQ(field(answer, "ErrorNo"), "0");
    EXPECT_TRUE(bars(answer).empty());
  }
}

TEST(SimMarket, MinuteCyclesCarryMonthDayHourMinute) {
  const auto page = bars(ask(64, {{"StockCode", "000001"}, {"StartPos", "0"}, {"MaxCount", "10"}, {"StockIndex", "8"}, {"Volume", "1"}}));
  ASSERT_EQ(page.size(), 10u);
  EXPECT_EQ(page.back().ulTime, 12111500u);  // 12/11 15:00
  EXPECT_EQ(page.front().ulTime, 12111451u);
}

// Every cycle length a phone can send is answered with at most the bars asked for, in
// order (year byte, then time), none older than the history start (1990-12-19). Custom
// cycles longer than a trading day, or of millions of days, once ran without end.
TEST(SimMarket, EveryCycleLengthGivesABoundedOrderedHistory) {
  struct Case {
    const char* cycle;
    const char* volume;  // the custom length (cycles 7 and 8)
    std::size_t bars;    // bars answered to MaxCount 600
    uint32_t newest, oldest;
  };
  const Case cases[] = {
      {"0", "", 600, 20261211u, 20240826u},
      {"5", "", 600, 20261211u, 20150619u},
      {"6", "", 433, 20261211u, 19901231u},             // months back to the history start
      {"7", "2", 600, 20261211u, 20220510u},            // every second trading day
      {"7", "10000000", 1, 20261211u, 20261211u},       // the next bar would predate 1990
      {"7", "99999999999999999999", 1, 20261211u, 20261211u},
      {"7", "-3", 600, 20261211u, 20240826u},           // no length: one day
      {"8", "1", 600, 12111500u, 12091303u},
      {"8", "241", 600, 12111500u, 8261500u},           // one bar a day
      {"8", "242", 600, 12111500u, 8200932u},           // bars spanning days
      {"8", "100000", 23, 12111500u, 10241050u},
      {"8", "5000000000", 1, 12111500u, 12111500u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("cycle ") + c.cycle + " length " + c.volume);
    const auto answer = ask(64, {{"StockCode", "600519"}, {"StartPos", "0"}, {"MaxCount", "600"},
                                 {"StockIndex", c.cycle}, {"Volume", c.volume}});
    ASSERT_EQ(field(answer, "ErrorNo"), "0");
    const auto page = bars(answer);
    const std::string years = sys::base64Decode(field(answer, "price")).value_or("");
    ASSERT_EQ(page.size(), c.bars);
    ASSERT_EQ(years.size(), page.size());
    EXPECT_EQ(page.back().ulTime, c.newest);
    EXPECT_EQ(page.front().ulTime, c.oldest);
    EXPECT_EQ(static_cast<uint8_t>(years.back()), 126);  // 2026
    EXPECT_GE(static_cast<uint8_t>(years.front()), 90);  // 1990 or later
    for (std::size_t i = 1; i < page.size(); ++i) {
      const auto before = std::make_pair(static_cast<uint8_t>(years[i - 1]), page[i - 1].ulTime);
      const auto after = std::make_pair(static_cast<uint8_t>(years[i]), page[i].ulTime);
      ASSERT_LT(before, after) << "bar " << i;
    }
    // The first page asked with a MaxCount far beyond a page holds the same bars: one page.
    const auto beyond = ask(64, {{"StockCode", "600519"}, {"StartPos", "0"}, {"MaxCount", "100000"},
                                 {"StockIndex", c.cycle}, {"Volume", c.volume}});
    EXPECT_EQ(bars(beyond).size(), c.bars) << "MaxCount 100000";
  }
}

TEST(SimMarket, TrendDayDecodes) {
  const auto answer = ask(20109, {{"StockCode", "600000"}, {"StartPos", "0"}});
  EXPECT_EQ(field(answer, "ErrorNo"), "241");
  EXPECT_EQ(sys::base64Decode(field(answer, "Grid"))->size(), 241u * 12);
  TNewTrendHead head;
  qzrParseTrendHead(head, field(answer, "BinData"));
  EXPECT_EQ(+head.nPreClosePrice, simPreClose("600000"));
  EXPECT_LE(+head.nLowPrice, +head.nHighPrice);

  const auto tail = ask(20109, {{"StockCode", "600000"}, {"StartPos", "240"}});
  EXPECT_EQ(field(tail, "ErrorNo"), "1");
}

// Funds answer net-value bars: ordinary funds the net value as their prices (no volume),
// money-market funds the income per 10,000 units as the close and the seven-day yield
// (percent x 10000) in the volume column, with the unit 1; both in ten-thousandths.
TEST(SimMarket, FundsAnswerNetValueBars) {
  const auto rows = qzrReadStockCsv((sys::Resources::root() / "stocks.csv").string());
  ASSERT_TRUE(rows);
  int funds = 0, moneyFunds = 0;
  for (const auto& row : *rows) {
    const int type = sys::intValue(row[3]);
    if (!qzrIsFundMarketType(type)) continue;
    SCOPED_TRACE(row[0]);
    const bool money = qzrIsMoneyFundMarketType(type);
    ++(money ? moneyFunds : funds);
    const auto answer = ask(64, {{"StockCode", row[0]}, {"StartPos", "0"}, {"MaxCount", "120"}, {"StockIndex", "0"}});
    EXPECT_EQ(field(answer, "NewMarketNo"), std::to_string(type));
    EXPECT_EQ(field(answer, "Volume"), "1");
    TNewKLineHead head;
    qzrParseKLineHead(head, field(answer, "BinData"));
    EXPECT_EQ(+head.ucDivPower, 4);
    EXPECT_EQ(+head.ucDecimal, 4);
    const auto page = bars(answer);
    ASSERT_EQ(page.size(), 120u);
    for (const auto& bar : page) {
      EXPECT_TRUE(bar.isVaild());
      EXPECT_LE(bar.nLowPrice, std::min(bar.nOpenPrice, bar.nClosePrice));
      EXPECT_GE(bar.nHighPrice, std::max(bar.nOpenPrice, bar.nClosePrice));
      if (money) {
        EXPECT_GE(bar.nClosePrice, 3000);  // 0.3 to 2 yuan per 10,000 units
        EXPECT_LE(bar.nClosePrice, 20000);
        EXPECT_GE(bar.ulTotal_h, 15000);   // 1.5% to 4%
        EXPECT_LE(bar.ulTotal_h, 40000);
      } else {
        EXPECT_GE(bar.nClosePrice, 6000);  // net value 0.6 to 3.5
        EXPECT_LE(bar.nClosePrice, 35000);
        EXPECT_EQ(bar.ulTotal_h, 0);
      }
    }
    if (money) {
      EXPECT_EQ(+head.nIncomePer10K, page.back().nClosePrice);
      EXPECT_EQ(+head.nYield7Day, static_cast<int32_t>(page.back().ulTotal_h));
    }
    // The quote record speaks the bars' scale: the newest value against the one before.
    TNewPriceData quote{};
    qzrParsePriceData(quote, field(answer, "WTAccount"));
    EXPECT_EQ(+quote.nNewPrice, page.back().nClosePrice);
    EXPECT_EQ(+quote.nPreClosePrice, page[page.size() - 2].nClosePrice);
    EXPECT_EQ(+quote.ucDecimal, 4);
    // Net values change once a day: the minute bars of one day repeat the day's value.
    const auto minutes = bars(ask(64, {{"StockCode", row[0]}, {"StartPos", "0"}, {"MaxCount", "30"}, {"StockIndex", "1"}}));
    ASSERT_EQ(minutes.size(), 30u);
    EXPECT_EQ(minutes.back().nClosePrice, page.back().nClosePrice);
  }
  EXPECT_GE(funds, 2);
  EXPECT_GE(moneyFunds, 2);
}

// A fund's story is its net values: it trades from its last net value (a money fund at its
// unit value, 1.000) to the day's, so its quote record (43, and the trend's) ends where its
// newest net-value bar does; the K-line head's week and month changes are its own values
// against five trading days and a calendar month before, so funds differ.
TEST(SimMarket, FundsTradeAtTheirNetValues) {
  std::set<int32_t> weeks;
  for (const SimStock& stock : simStocks()) {
    if (!qzrIsFundMarketType(stock.marketType)) continue;
    SCOPED_TRACE(stock.code);
    const bool money = qzrIsMoneyFundMarketType(stock.marketType);
    const auto answer = ask(64, {{"StockCode", stock.code}, {"StartPos", "0"}, {"MaxCount", "40"}, {"StockIndex", "0"}});
    const auto page = bars(answer);
    ASSERT_EQ(page.size(), 40u);
    TNewKLineHead head;
    qzrParseKLineHead(head, field(answer, "BinData"));
    TNewPriceData record{};
    qzrParsePriceData(record, field(askMarket(nullptr, 43, {{"StockCode", stock.code}}), "BinData"));
    EXPECT_EQ(+record.ucDecimal, 3);
    if (money) {
      EXPECT_EQ(+record.nPreClosePrice, 1000);
      EXPECT_EQ(+record.nNewPrice, 1000);
      EXPECT_EQ(+head.nWeekRatio, 0);
      continue;
    }
    // Thousandths against the bars' ten-thousandths.
    EXPECT_NEAR(record.nPreClosePrice * 10, page[page.size() - 2].nClosePrice, 5);
    EXPECT_NEAR(record.nNewPrice * 10, page.back().nClosePrice, 5);
    const auto change = [&](const qzrTechValue& before) {
      return static_cast<int32_t>(std::lround((page.back().nClosePrice - before.nClosePrice) * 10000.0 / before.nClosePrice));
    };
    EXPECT_NEAR(+head.nWeekRatio, change(page[page.size() - 6]), 1);
    // A month back from 2026-12-11: the last bar on or before 2026-11-11.
    const auto monthBack = std::find_if(page.rbegin(), page.rend(), [](const qzrTechValue& b) { return b.ulTime <= 20261111u; });
    ASSERT_NE(monthBack, page.rend());
    EXPECT_NEAR(+head.nMonthRatio, change(*monthBack), 1);
    weeks.insert(head.nWeekRatio);
  }
  EXPECT_GE(weeks.size(), 3u) << "every fund's own week";
}

// On a market day other than the default one a fund trades as it does on that one: from its
// last net value (the day bar before the newest) to the day's (the newest bar, reached at the
// close), its quote record saying both, whatever the value was on 2026-12-11; and the days
// differ.
TEST(SimMarketClock, FundsTradeAtTheirNetValuesOnOtherDays) {
  std::set<int32_t> lasts;
  for (const SimMarketTime now : {SimMarketTime{20261120, 240}, SimMarketTime{20261214, 120}, SimMarketTime{20270115, 240}}) {
    SCOPED_TRACE(now.date);
    auto market = std::make_shared<SimMarket>();
    market->setNow(now);
    int funds = 0;
    for (const SimStock& stock : simStocks()) {
      if (!qzrIsFundMarketType(stock.marketType) || qzrIsMoneyFundMarketType(stock.marketType)) continue;
      SCOPED_TRACE(stock.code);
      ++funds;
      const auto page = bars(askMarket(market, 64, {{"StockCode", stock.code}, {"StartPos", "0"}, {"MaxCount", "5"}, {"StockIndex", "0"}}));
      ASSERT_EQ(page.size(), 5u);
      EXPECT_EQ(page.back().ulTime, now.date);
      TNewPriceData record{};
      qzrParsePriceData(record, field(askMarket(market, 43, {{"StockCode", stock.code}}), "BinData"));
      // Thousandths against the bars' ten-thousandths.
      EXPECT_NEAR(record.nPreClosePrice * 10, page[page.size() - 2].nClosePrice, 5) << "from the last net value";
      // At the close it has come to the day's (before, it is on its way there).
      if (now.slot == 240) EXPECT_NEAR(record.nNewPrice * 10, page.back().nClosePrice, 5) << "to the day's";
      if (funds == 1) lasts.insert(record.nNewPrice);
    }
    EXPECT_GE(funds, 2);
  }
  EXPECT_EQ(lasts.size(), 3u) << "the first fund, each day at its own net value";
}

TEST(SimMarket, UnknownStockIsAnError) {
  const auto answer = ask(64, {{"StockCode", "123456"}});
  EXPECT_EQ(field(answer, "ErrorNo"), "-1");
}

TEST(SimMarket, ServesEveryStockOfTheStockListWithItsMarketType) {
  const auto rows = qzrReadStockCsv((sys::Resources::root() / "stocks.csv").string());
  ASSERT_TRUE(rows);
  for (const auto& row : *rows) {
    const SimStock* stock = findSimStock(row[0]);
    ASSERT_NE(stock, nullptr) << row[0];
    EXPECT_EQ(stock->name, row[1]);
    EXPECT_EQ(stock->marketType, sys::intValue(row[3])) << row[0];
    // One security or more of each family the price panel lays out: A shares (below 70 and
    // the exchange groups, repo codes among them), indices, Hong Kong, futures, the outer
    // market, forex, and funds.
    static const std::vector<int> kTypes = {kShanghaiAShare, kShenzhenAShare, 1,      16,     32,     0x110E,
                                            110,             kHongKongStock,  0x2301, 72,     0x4661, 95,
                                            kFuturesContract, 0x5100,         0x5F41, 80,     kSpotContract,
                                            kShanghaiRepo,    kShenzhenRepo};
    EXPECT_TRUE(qzrIsFundMarketType(stock->marketType) ||
                std::find(kTypes.begin(), kTypes.end(), stock->marketType) != kTypes.end())
        << row[0];
  }
  for (const char* index : {"999999", "399001"}) EXPECT_NE(findSimStock(index), nullptr) << index;
}

TEST(SimMarket, AnswersForStocksNearTheEndOfTheList) {
  struct Case {
    const char* code;
    int market;
  } cases[] = {{"600954", kShanghaiAShare}, {"000958", kShenzhenAShare}, {"999999", kShanghaiIndex}};
  for (const auto& c : cases) {
    const auto kline = ask(64, {{"StockCode", c.code}, {"StartPos", "0"}, {"MaxCount", "20"}, {"StockIndex", "0"}});
    EXPECT_EQ(field(kline, "ErrorNo"), "0") << c.code;
    EXPECT_EQ(field(kline, "NewMarketNo"), std::to_string(c.market)) << c.code;
    EXPECT_EQ(bars(kline).size(), 20u) << c.code;

    const auto trend = ask(20109, {{"StockCode", c.code}, {"StartPos", "0"}});
    EXPECT_EQ(field(trend, "ErrorNo"), "241") << c.code;
    EXPECT_EQ(field(trend, "NewMarketNo"), std::to_string(c.market)) << c.code;
    TNewTrendHead head;
    qzrParseTrendHead(head, field(trend, "BinData"));
    EXPECT_EQ(+head.nPreClosePrice, findSimStock(c.code)->preClose) << c.code;
    // The same request answers the same.
    EXPECT_EQ(field(ask(20109, {{"StockCode", c.code}, {"StartPos", "0"}}), "Grid"), field(trend, "Grid"));
  }
}

// Every head states the scale its prices are on: the trend (20109) and K-line (64) heads
// their power and decimals, the tick (44) and price-level (35) heads their decimals. A forex
// pair and a spot metal are on ten-thousandths with four decimals, so a peer reading the head
// prints the previous close as the quote record does; a stock (the control) stays on
// thousandths with two decimals, a fund trades in thousandths with three (its K-line bars are
// net values, ten-thousandths with four).
TEST(SimMarket, EveryHeadStatesTheScaleOfItsPrices) {
  const auto shared = std::make_shared<SimMarket>();
  SimMarket& market = *shared;
  market.setNow({20261214, 75});
  const struct {
    const char* code;
    int power, decimals;      // trend, ticks, price levels
    int barPower, barDecimals;  // K-line
  } cases[] = {{"USDCNY", 4, 4, 4, 4}, {"AG9999", 4, 4, 4, 4}, {"600000", 3, 2, 3, 2},
               {"HSI2612", 3, 2, 3, 2}, {"510050", 3, 3, 4, 4}};
  auto askHere = [&](int action, std::vector<std::pair<std::string, std::string>> fields) {
    return askMarket(shared, action, std::move(fields));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TNewPriceData record{};
    qzrParsePriceData(record, field(askHere(43, {{"StockCode", c.code}}), "BinData"));
    const std::string preClose = qzrPriceString(record.nPreClosePrice, 0, record.ucDecimal,
                                                qzrPriceDivisorOf(findSimStock(c.code)->marketType));
    auto power = [](int p) {
      int32_t d = 1;
      while (p-- > 0) d *= 10;
      return d;
    };

    TNewTrendHead trend{};
    qzrParseTrendHead(trend, field(askHere(20109, {{"StockCode", c.code}, {"StartPos", "0"}}), "BinData"));
    EXPECT_EQ(+trend.ucDivPower, c.power);
    EXPECT_EQ(+trend.ucDecimal, c.decimals);
    EXPECT_EQ(qzrPriceString(trend.nPreClosePrice, 0, trend.ucDecimal, power(trend.ucDivPower)), preClose);

    TNewKLineHead kline{};
    qzrParseKLineHead(kline, field(askHere(64, {{"StockCode", c.code}, {"StockIndex", "0"}, {"StartPos", "0"},
                                                 {"MaxCount", "10"}}),
                                        "BinData"));
    EXPECT_EQ(+kline.ucDivPower, c.barPower);
    EXPECT_EQ(+kline.ucDecimal, c.barDecimals);

    for (const int action : {44, 35}) {
      SCOPED_TRACE(action);
      TNewDetailHead detail{};
      qzrParseDetailHead(detail, field(askHere(action, {{"StockCode", c.code}, {"StartPos", "0"}, {"MaxCount", "10"}}),
                                            "BinData"));
      EXPECT_EQ(+detail.ucDecimal, c.decimals);
      EXPECT_EQ(qzrPriceString(detail.nPreClosePrice, 0, detail.ucDecimal, power(c.power)), preClose);
    }
  }
}

TEST(SimMarket, PricesComeFromTheCodeAlone) {
  // Fixed values: a change here changes every client's cached history.
  EXPECT_EQ(simPreClose("600954"), simPreClose(std::string("600") + "954"));
  EXPECT_EQ(simPreClose("600954"), 34880);
  for (const SimStock& s : simStocks()) {
    if (s.marketType == kShanghaiIndex || s.marketType == kShenzhenIndex || s.marketType == kHongKongIndex) continue;
    if (qzrIsFundMarketType(s.marketType)) {
      // Funds: a money fund's unit value, any other fund's last net value (FundsTradeAtTheirNetValues).
      EXPECT_EQ(s.preClose == 1000, qzrIsMoneyFundMarketType(s.marketType)) << s.code;
      continue;
    }
    if (simIsRepoType(s.marketType)) {
      // Repo codes: an annual rate of 1.5 to 3.5 percent with three decimals.
      EXPECT_EQ(s.preClose, simRepoRate(s.code)) << s.code;
      EXPECT_GE(s.preClose, 1500) << s.code;
      EXPECT_LE(s.preClose, 3500) << s.code;
      continue;
    }
    EXPECT_EQ(s.preClose % 10, 0) << s.code;  // whole fen, or whole hundredths of a point
    if (s.code == "IF2612" || s.code == "HSI2612") continue;  // IndexFuturesTradeNearTheirIndex
    if (simIsIndexType(s.marketType)) {
      // An index stands at a level of points (NDX, the CSI 300), never at a share's price.
      EXPECT_GE(s.preClose, 1000000) << s.code;
      EXPECT_LT(s.preClose, 25000000) << s.code;
      continue;
    }
    EXPECT_GE(s.preClose, 3000) << s.code;
    EXPECT_LT(s.preClose, 2000000) << s.code;
  }
}

// An index futures contract trades near the level of its index (within the 1 % basis); the
// other contracts keep their prices from the code.
TEST(SimMarket, IndexFuturesTradeNearTheirIndex) {
  const struct {
    const char* contract;
    const char* index;
  } pairs[] = {{"IF2612", "000300"}, {"HSI2612", "HSI"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.contract);
    const SimStock* contract = findSimStock(p.contract);
    const SimStock* index = findSimStock(p.index);
    ASSERT_TRUE(contract && index);
    EXPECT_NEAR(contract->preClose, index->preClose, index->preClose / 100 + 10);
    EXPECT_EQ(contract->preClose % 10, 0);
  }
  EXPECT_EQ(findSimStock("TF2612")->preClose, simPreClose("TF2612"));
  EXPECT_EQ(findSimStock("CL2612")->preClose, simPreClose("CL2612"));
}

TEST(SimMarket, StockListLoading) {
  qzrtest::TempDir dir;
  const auto csv = dir.path() / "stocks.csv";
  sys::writeFileAtomic(csv, "code,name,initials,market\n600001,甲,J,4353\n600001,乙,Y,4609\n000002,丙,B,4609\n");
  auto stocks = loadSimStocks(csv.string());
  ASSERT_EQ(stocks.size(), 5u);  // the repeated code once, then the three indices
  EXPECT_EQ(stocks[0].name, "甲");
  EXPECT_EQ(stocks[0].marketType, kShanghaiAShare);
  EXPECT_EQ(stocks[1].code, "000002");
  EXPECT_EQ(stocks[2].code, "999999");

  for (const char* text : {"600001,甲,J\n", ""}) {
    sys::writeFileAtomic(csv, text);
    EXPECT_EQ(loadSimStocks(csv.string()).size(), 3u) << text;  // indices only
  }
  EXPECT_EQ(loadSimStocks((dir.path() / "none.csv").string()).size(), 3u);
}

// K-line requests of one stock on a market of its own.
SimAnswer klineOn(const std::shared_ptr<SimMarket>& market, const char* cycle, const char* volume = "",
                  const char* bankDirection = "0", const char* code = "600519") {
  return askMarket(market, 64, {{"StockCode", code}, {"StartPos", "0"}, {"MaxCount", "600"},
                                {"StockIndex", cycle}, {"Volume", volume}, {"BankDirection", bankDirection}});
}

// The clock moves through the session and over the weekend; dates that are no trading day
// stand for the close of the one before.
TEST(SimMarketClock, SetAndAdvance) {
  SimMarket market;
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 240}));
  market.setNow({20261212, 10});  // a Saturday
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 240}));
  market.setNow({20261314, 10});  // no such date
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 240}));
  market.setNow({20261214, 999});
  EXPECT_EQ(market.now(), (SimMarketTime{20261214, 240}));
  market.setNow({20261211, 239});
  market.advance(1);
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 240}));
  market.advance(1);
  EXPECT_EQ(market.now(), (SimMarketTime{20261214, 0}));  // Monday's open
  market.advance(241 * 5 + 3);
  EXPECT_EQ(market.now(), (SimMarketTime{20261221, 3}));
  market.advance(-50);
  EXPECT_EQ(market.now(), (SimMarketTime{20261221, 3}));
}

TEST(SimMarketClock, WallClockInChinaTime) {
  struct Case {
    const char* when;  // UTC
    int64_t unixSeconds;
    SimMarketTime market;
  };
  // 2026-12-14 (a Monday) 00:00 UTC is 08:00 in China.
  const int64_t monday = 1797206400;
  const Case cases[] = {
      {"Mon 09:29", monday + 89 * 60, {20261211, 240}},
      {"Mon 09:30", monday + 90 * 60, {20261214, 0}},
      {"Mon 11:30", monday + 210 * 60, {20261214, 120}},
      {"Mon 12:15", monday + 255 * 60, {20261214, 120}},
      {"Mon 13:01", monday + 301 * 60, {20261214, 121}},
      {"Mon 15:00", monday + 420 * 60, {20261214, 240}},
      {"Mon 22:00", monday + 840 * 60, {20261214, 240}},
      {"Sun 10:00", monday - 22 * 3600, {20261211, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    EXPECT_EQ(SimMarket::marketTimeAt(c.unixSeconds), c.market);
  }
}

// A refresh while the market runs repeats the newest bar with more volume and leaves the
// older bars as they were; a new day adds a bar.
TEST(SimMarketClock, TheRunningBarGrowsWithTheClock) {
  auto market = std::make_shared<SimMarket>();
  market->setNow({20261214, 100});
  for (const char* cycle : {"0", "4", "7"}) {
    SCOPED_TRACE(std::string("cycle ") + cycle);
    const char* volume = *cycle == '7' ? "5" : "";
    const auto before = bars(klineOn(market, cycle, volume));
    market->advance(10);
    const auto after = bars(klineOn(market, cycle, volume));
    market->setNow({20261214, 100});
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(after.back().ulTime, before.back().ulTime);
    EXPECT_GT(after.back().ulTotal_h, before.back().ulTotal_h);
    for (std::size_t i = 0; i + 1 < before.size(); ++i) {
      ASSERT_EQ(before[i].ulTime, after[i].ulTime);
      ASSERT_EQ(before[i].nClosePrice, after[i].nClosePrice);
      ASSERT_EQ(before[i].ulTotal_h, after[i].ulTotal_h);
    }
  }
  // Where the newest bars stand at 11:10 on Monday.
  EXPECT_EQ(bars(klineOn(market, "0")).back().ulTime, 20261214u);
  EXPECT_EQ(bars(klineOn(market, "4")).back().ulTime, 12141130u);  // 60 minutes end at 11:30
  EXPECT_EQ(bars(klineOn(market, "1")).back().ulTime, 12141110u);
  EXPECT_EQ(bars(klineOn(market, "8", "1")).back().ulTime, 12141110u);
  // Friday's close is still the day bar before.
  const auto days = bars(klineOn(market, "0"));
  EXPECT_EQ(days[days.size() - 2].ulTime, 20261211u);
}

// Week, month and custom-day bars are their days put together: first open, highest high,
// lowest low, last close, volumes added (a money fund's yield column: the last day's). Weeks
// are calendar weeks dated by their last trading day, the running one by today, whatever
// weekday the clock stands on; the same holds after the clock moves on a day.
TEST(SimMarketClock, LongerBarsAreTheirDaysPutTogether) {
  struct Cycle {
    const char* cycle;
    const char* volume;
  };
  auto market = std::make_shared<SimMarket>();
  for (uint32_t date : {20261216u, 20261217u, 20261218u}) {  // Wednesday to Friday
    market->setNow({date, 30});
    for (const char* code : {"600519", "999999", "161005", "519888"}) {
      for (const char* mode : {"0", "1"}) {
        const auto days = bars(klineOn(market, "0", "", mode, code));
        ASSERT_EQ(days.size(), 600u);
        for (const Cycle& c : {Cycle{"5", ""}, Cycle{"6", ""}, Cycle{"7", "3"}}) {
          SCOPED_TRACE(std::string(code) + " cycle " + c.cycle + " mode " + mode + " on " + std::to_string(date));
          auto expected = qzrtest::groupDayBars(days, *c.cycle - '0', 3, std::string(code) == "519888");
          expected.erase(expected.begin());  // the oldest period may reach past the days asked for
          const auto longer = bars(klineOn(market, c.cycle, c.volume, mode, code));
          ASSERT_GE(longer.size(), expected.size());
          EXPECT_EQ(longer.back().ulTime, date);
          const std::size_t skip = longer.size() - expected.size();
          for (std::size_t i = 0; i < expected.size(); ++i) {
            const qzrTechValue& got = longer[skip + i];
            const qzrTechValue& want = expected[i];
            ASSERT_EQ(got.ulTime, want.ulTime) << "period " << i;
            ASSERT_EQ(got.nOpenPrice, want.nOpenPrice) << got.ulTime;
            ASSERT_EQ(got.nHighPrice, want.nHighPrice) << got.ulTime;
            ASSERT_EQ(got.nLowPrice, want.nLowPrice) << got.ulTime;
            ASSERT_EQ(got.nClosePrice, want.nClosePrice) << got.ulTime;
            ASSERT_EQ(got.ulTotal_h, want.ulTotal_h) << got.ulTime;
          }
        }
      }
    }
  }
  // A completed week keeps its Friday whatever day the clock stands on.
  market->setNow({20261216, 30});
  const auto midweek = bars(klineOn(market, "5"));
  EXPECT_EQ(midweek[midweek.size() - 2].ulTime, 20261211u);
  market->setNow({20261218, 30});
  const auto friday = bars(klineOn(market, "5"));
  EXPECT_EQ(friday[friday.size() - 2].ulTime, 20261211u);
}

// Unadjusted prices jump at the stock's ex-rights day; adjusted ones (BankDirection 1)
// match today's prices and are lower before it. Indices have no ex-rights.
TEST(SimMarket, ExRightsAdjustedBars) {
  auto market = std::make_shared<SimMarket>();
  const auto raw = bars(klineOn(market, "0", "", "0"));
  const auto adjusted = bars(klineOn(market, "0", "", "1"));
  ASSERT_EQ(raw.size(), adjusted.size());
  EXPECT_EQ(raw.back().nClosePrice, adjusted.back().nClosePrice);
  EXPECT_GT(raw.front().nClosePrice, adjusted.front().nClosePrice);
  for (const auto& page : {raw, adjusted}) {
    for (const auto& bar : page) {
      ASSERT_TRUE(bar.isVaild());
      ASSERT_GE(bar.nHighPrice, std::max(bar.nOpenPrice, bar.nClosePrice));
      ASSERT_LE(bar.nLowPrice, std::min(bar.nOpenPrice, bar.nClosePrice));
    }
  }
  const auto index = bars(klineOn(market, "0", "", "0", "999999"));
  const auto indexAdjusted = bars(klineOn(market, "0", "", "1", "999999"));
  EXPECT_EQ(index.front().nClosePrice, indexAdjusted.front().nClosePrice);
}

// One market: the K-line's newest day bar is the price panel's record (43) at every clock,
// in both price modes, its bar before closes at the record's previous close, the week and
// month bars end on it, and today's minute bars are the trend's (20109) points. Funds keep
// their net-value bars (FundsAnswerNetValueBars).
TEST(SimMarket, TheKLineTodayIsThePricePanelsDay) {
  struct Clock {
    const char* name;
    SimWallTime wall;
  };
  const Clock clocks[] = {
      {"Fri close", {20261211, 15 * 60}},
      {"Mon open", {20261214, 9 * 60 + 30}},
      {"Mon 10:07 running", {20261214, 10 * 60 + 7}},
      {"Mon lunch", {20261214, 12 * 60 + 10}},
      {"Wed 14:33", {20261216, 14 * 60 + 33}},
      {"Fri night", {20261218, 21 * 60 + 40}},  // futures trade Monday's night session
  };
  for (const char* code : {"600519", "000001", "999999", "00700", "AU2612"}) {
    for (const Clock& clock : clocks) {
      SCOPED_TRACE(std::string(code) + " " + clock.name);
      auto market = std::make_shared<SimMarket>();
      market->setWallTime(clock.wall);
      TNewPriceData record{};
      qzrParsePriceData(record, field(askMarket(market, 43, {{"StockCode", code}}), "BinData"));
      for (const char* mode : {"0", "1"}) {
        const auto answer = klineOn(market, "0", "", mode, code);
        const auto days = bars(answer);
        ASSERT_GE(days.size(), 2u);
        const auto& today = days.back();
        EXPECT_EQ(today.nOpenPrice, record.nOpenPrice);
        EXPECT_EQ(today.nHighPrice, record.nHighPrice);
        EXPECT_EQ(today.nLowPrice, record.nLowPrice);
        EXPECT_EQ(today.nClosePrice, record.nNewPrice);
        EXPECT_EQ(today.ulTotal_h, record.ulTotalVolume);
        EXPECT_EQ(days[days.size() - 2].nClosePrice, record.nPreClosePrice);
        for (std::size_t i = 0; i + 1 < days.size(); ++i) {
          ASSERT_EQ(days[i].nClosePrice % 10, 0) << "bar " << i;  // whole fen
          ASSERT_EQ(days[i].nLowPrice % 10, 0) << "bar " << i;
          ASSERT_GT(days[i].nLowPrice, 0) << "bar " << i;
        }
        TNewPriceData quote{};
        qzrParsePriceData(quote, field(answer, "WTAccount"));
        EXPECT_EQ(+quote.nNewPrice, +record.nNewPrice);
        EXPECT_EQ(+quote.nPreClosePrice, +record.nPreClosePrice);
        for (const char* cycle : {"5", "6"}) {
          const auto longer = bars(klineOn(market, cycle, "", mode, code));
          ASSERT_FALSE(longer.empty());
          EXPECT_EQ(longer.back().ulTime, today.ulTime);
          EXPECT_EQ(longer.back().nClosePrice, record.nNewPrice);
          EXPECT_GE(longer.back().nHighPrice, record.nHighPrice);
          EXPECT_LE(longer.back().nLowPrice, record.nLowPrice);
          EXPECT_GE(longer.back().ulTotal_h, record.ulTotalVolume);
        }
      }
    }
  }
}

// The trend's points of the day as the market stands: price and volume per slot.
std::vector<std::pair<int32_t, int32_t>> trendPoints(const std::shared_ptr<SimMarket>& market, const char* code) {
  const auto answer = askMarket(market, 20109, {{"StockCode", code}, {"StartPos", "0"}});
  TNewTrendHead head;
  qzrParseTrendHead(head, field(answer, "BinData"));
  const std::string grid = sys::base64Decode(field(answer, "Grid")).value_or("");
  auto at = [&](std::size_t offset) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(grid[offset + static_cast<std::size_t>(k)]);
    return static_cast<int32_t>(v);
  };
  std::vector<std::pair<int32_t, int32_t>> points;
  for (std::size_t p = 0; p + 12 <= grid.size(); p += 12) points.emplace_back(head.nLowPrice + at(p), at(p + 8));
  return points;
}

// Today's minute bars aggregate the trend's minutes in every family's sessions (A shares and
// indices 241 slots a day, Hong Kong 331, futures with a night session 556): a bar holds
// the slots its label ends back over its length, the day's first bar the opening minute
// too; the newest bar closes at the record's last price, every bar inside the day's high
// and low. The one-minute bar before today's first closes at the previous close.
TEST(SimMarket, TodaysMinuteBarsAreTheTrendsMinutes) {
  const struct {
    const char* name;
    std::optional<SimWallTime> wall;  // none: the default close
  } clocks[] = {{"Fri close", std::nullopt},
                {"Mon open", SimWallTime{20261214, 9 * 60 + 30}},
                {"Mon 10:07", SimWallTime{20261214, 10 * 60 + 7}},
                {"Wed 14:33", SimWallTime{20261216, 14 * 60 + 33}},
                {"Fri night", SimWallTime{20261218, 21 * 60 + 40}}};
  for (const char* code : {"600519", "000001", "999999", "08001", "00005", "AU2612", "HSI2612", "CL2612"}) {
    const SimStock* stock = findSimStock(code);
    ASSERT_NE(stock, nullptr) << code;
    const SimTrendSessions& sessions = simTrendSessions(stock->marketType);
    for (const auto& clock : clocks) {
      SCOPED_TRACE(std::string(code) + " " + clock.name);
      auto market = std::make_shared<SimMarket>();
      if (clock.wall) market->setWallTime(*clock.wall);
      const auto points = trendPoints(market, code);
      ASSERT_FALSE(points.empty());
      const int slot = static_cast<int>(points.size()) - 1;
      const auto date = static_cast<uint32_t>(
          sys::intValue(field(askMarket(market, 20109, {{"StockCode", code}, {"StartPos", "0"}}), "EndDate")));
      // Each label of the trading day, and the slot it ends at.
      std::map<uint32_t, int> slotOf;
      for (int s = 0; s < sessions.slots(); ++s) {
        const SimWallTime at = simTrendSlotWall(sessions, date, s);
        slotOf[at.date % 10000 * 10000 + static_cast<uint32_t>(at.minute / 60 * 100 + at.minute % 60)] = s;
      }
      TNewPriceData record{};
      qzrParsePriceData(record, field(askMarket(market, 43, {{"StockCode", code}}), "BinData"));
      for (const auto& [cycle, volume, length] : {std::tuple{"8", "1", 1}, std::tuple{"1", "", 5},
                                                  std::tuple{"2", "", 15}, std::tuple{"4", "", 60}}) {
        SCOPED_TRACE(std::string("cycle ") + cycle);
        const auto page = bars(klineOn(market, cycle, volume, "0", code));
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.back().nClosePrice, record.nNewPrice);
        int todays = 0;
        for (std::size_t i = 0; i < page.size(); ++i) {
          const auto& bar = page[i];
          const auto found = slotOf.find(bar.ulTime);
          if (found == slotOf.end()) continue;
          ++todays;
          const int end = found->second;
          const int first = end - length < length - 1 ? 0 : end - length + 1;
          const int to = std::min(end, slot), from = std::min(first, to);
          int32_t high = points[from].first, low = high, hands = 0;
          for (int m = from; m <= to; ++m) {
            high = std::max(high, points[m].first);
            low = std::min(low, points[m].first);
            hands += points[m].second;
          }
          EXPECT_EQ(bar.nOpenPrice, points[from].first) << bar.ulTime;
          EXPECT_EQ(bar.nClosePrice, points[to].first) << bar.ulTime;
          EXPECT_EQ(bar.nHighPrice, high) << bar.ulTime;
          EXPECT_EQ(bar.nLowPrice, low) << bar.ulTime;
          EXPECT_EQ(bar.ulTotal_h, hands * 100.0) << bar.ulTime;
          EXPECT_LE(bar.nHighPrice, record.nHighPrice) << bar.ulTime;
          EXPECT_GE(bar.nLowPrice, record.nLowPrice) << bar.ulTime;
          if (length == 1 && todays == 1 && i > 0) EXPECT_EQ(page[i - 1].nClosePrice, record.nPreClosePrice);
        }
        EXPECT_GT(todays, 0);
      }
    }
  }
}

// Shuffled answers hold the same bars with their year bytes, in another order; markets
// are independent of each other.
TEST(SimMarket, ShuffledBarsKeepTheirYears) {
  auto plain = std::make_shared<SimMarket>();
  auto shuffled = std::make_shared<SimMarket>();
  shuffled->setShuffledBars(true);
  const auto a = klineOn(plain, "6");
  const auto b = klineOn(shuffled, "6");
  auto rowsOf = [](const SimAnswer& answer) {
    const auto page = bars(answer);
    const std::string years = sys::base64Decode(field(answer, "price")).value_or("");
    std::vector<std::tuple<uint8_t, uint32_t, int32_t>> rows;
    for (std::size_t i = 0; i < page.size(); ++i) rows.emplace_back(years.at(i), page[i].ulTime, page[i].nClosePrice);
    return rows;
  };
  auto x = rowsOf(a), y = rowsOf(b);
  EXPECT_NE(x, y);
  std::sort(y.begin(), y.end());
  EXPECT_EQ(x, y);
  EXPECT_FALSE(plain->shuffledBars());

  // Without year bytes: the same bars, no "price" field.
  auto yearless = std::make_shared<SimMarket>();
  yearless->setYearlessBars(true);
  const auto c = klineOn(yearless, "6");
  EXPECT_EQ(field(c, "Grid"), field(a, "Grid"));
  EXPECT_TRUE(std::none_of(c.fields.begin(), c.fields.end(), [](const auto& f) { return f.first == "price"; }));
}

}  // namespace
}  // namespace sim
