// qzr-sim's tick list (action 44): the day's trades agree with the trend's minutes (volume,
// closing price of each minute, times in the minute, direction flags), stop where the market
// clock stands, and are served newest first in windows with the total, the head, the quote
// record and one seconds byte per trade.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "platform/sys/crypto.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_ticks.h"
#include "sim/engine/sim_trend.h"

namespace sim {
namespace {

SimAnswer askTicks(const SimMarket& market, std::string code, int start, int count) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = 44;
  request.fields = {{"StockCode", std::move(code)}, {"StartPos", std::to_string(start)},
                    {"MaxCount", std::to_string(count)}, {"Level", "1"}, {"AccountIndex", "1"}};
  return simTickAnswer(request, market);
}

std::string tickField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return value;
  return {};
}
bool tickHas(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return true;
  return false;
}
std::vector<QzrTickRecord> tickRecords(const SimAnswer& answer) {
  return qzrParseTickRecords(sys::base64Decode(tickField(answer, "Grid")).value_or(""));
}

int tickClock(int h, int m) { return h * 60 + m; }

TEST(SimTicks, TheDayAgreesWithTheTrendMinutes) {
  SimMarket market;  // the close of 2026-12-11
  const SimStock& stock = *findSimStock("600000");
  const std::vector<SimTick> ticks = simDayTicks(stock, market);
  const std::vector<SimMinute> minutes = simTrendDay(stock, 20261211);
  ASSERT_EQ(minutes.size(), 241u);

  // The opening slot is the day's first trade, at 09:30:00; slots 1-120 trade in the minutes
  // 09:30-11:29 and slots 121-240 in 13:00-14:59, in order.
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0], (SimTick{9, 30, 0, minutes[0].price, minutes[0].volume * 100, 0}));
  auto slotMinute = [](int slot) {
    return slot <= 120 ? tickClock(9, 30) + slot - 1 : tickClock(13, 0) + slot - 121;
  };
  std::size_t at = 1;
  for (int slot = 1; slot <= 240; ++slot) {
    SCOPED_TRACE(slot);
    const SimMinute& m = minutes[static_cast<std::size_t>(slot)];
    std::vector<SimTick> trades;
    int32_t volume = 0;
    while (at < ticks.size() && volume < m.volume * 100) {
      trades.push_back(ticks[at++]);
      volume += trades.back().volume;
    }
    ASSERT_FALSE(trades.empty());
    EXPECT_LE(trades.size(), 4u);
    for (const SimTick& t : trades) {
      EXPECT_EQ(t.hour * 60 + t.minute, slotMinute(slot));
      EXPECT_GE(t.volume, 100);
      EXPECT_LT(t.second, 60);
      EXPECT_GE(t.second, trades.front().second);
    }
    EXPECT_EQ(volume, m.volume * 100);
    EXPECT_EQ(trades.back().price, m.price);
  }
  EXPECT_EQ(at, ticks.size());

  // Seconds rise within a minute; flags follow the price against the trade before.
  EXPECT_EQ(ticks.front().flag, 0);
  for (std::size_t k = 1; k < ticks.size(); ++k) {
    const SimTick& t = ticks[k];
    const SimTick& before = ticks[k - 1];
    if (t.hour == before.hour && t.minute == before.minute) { EXPECT_GE(t.second, before.second) << k; }
    if (t.price > before.price) EXPECT_EQ(t.flag, 1) << k;
    else if (t.price < before.price) EXPECT_EQ(t.flag, 2) << k;
    else EXPECT_TRUE(t.flag == 1 || t.flag == 2) << k;
  }
  // The same every time.
  EXPECT_EQ(simDayTicks(stock, market), ticks);
}

TEST(SimTicks, TheDayStopsAtTheMarketClock) {
  const SimStock& stock = *findSimStock("600000");
  SimMarket market;
  market.setWallTime({20261211, tickClock(10, 0)});  // slot 30 is running
  const std::vector<SimTick> ticks = simDayTicks(stock, market);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.back().hour, 9);
  EXPECT_EQ(ticks.back().minute, 59);
  for (const SimTick& t : ticks)
    if (t.hour == 9 && t.minute == 59) { EXPECT_LT(t.second, 30); }
  // The running minute's trades end at its price: the quote record's latest price.
  const auto minutes = simTrendDay(stock, 20261211);
  EXPECT_EQ(ticks.back().price, minutes[30].price);
  const SimAnswer answer = askTicks(market, "600000", 0, 5);
  TNewPriceData quote{};
  qzrParsePriceData(quote, tickField(answer, "WTAccount"));
  EXPECT_EQ(quote.nNewPrice, ticks.back().price);

  // The full day holds every trade of the morning as well.
  SimMarket closed;
  const std::vector<SimTick> day = simDayTicks(stock, closed);
  ASSERT_GT(day.size(), ticks.size());
  for (std::size_t k = 0; k + 1 < ticks.size(); ++k) EXPECT_EQ(day[k], ticks[k]) << k;

  // Before the open the list is the last trading day's.
  market.setWallTime({20261214, tickClock(9, 0)});
  EXPECT_EQ(simDayTicks(stock, market), day);
}

TEST(SimTicks, WindowsAreServedNewestFirst) {
  SimMarket market;
  const SimStock& stock = *findSimStock("600000");
  const std::vector<SimTick> day = simDayTicks(stock, market);
  const int total = static_cast<int>(day.size());
  struct Case {
    int start, count;
    int expectedStart, expectedRows;
  };
  const Case cases[] = {
      {0, 20, 0, 20},           {30, 20, 30, 20},      {total - 5, 20, total - 5, 5},
      {total + 7, 20, total, 0}, {-4, 10, 0, 10},      {0, 0, 0, 0},
      {0, 100000, 0, kSimTicksPerAnswerMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const SimAnswer answer = askTicks(market, "600000", c.start, c.count);
    EXPECT_EQ(tickField(answer, "ErrorNo"), "0");
    EXPECT_EQ(tickField(answer, "MaxCount"), std::to_string(total));
    EXPECT_EQ(tickField(answer, "StartPos"), std::to_string(c.expectedStart));
    EXPECT_EQ(tickField(answer, "NewMarketNo"), std::to_string(stock.marketType));
    const auto records = tickRecords(answer);
    ASSERT_EQ(static_cast<int>(records.size()), c.expectedRows);
    const std::string seconds = sys::base64Decode(tickField(answer, "Level2Bin")).value_or("x");
    ASSERT_EQ(seconds.size(), records.size());
    for (int k = 0; k < c.expectedRows; ++k) {
      const SimTick& t = day[static_cast<std::size_t>(total - 1 - c.expectedStart - k)];
      EXPECT_EQ(records[static_cast<std::size_t>(k)].hour, t.hour);
      EXPECT_EQ(records[static_cast<std::size_t>(k)].minute, t.minute);
      EXPECT_EQ(records[static_cast<std::size_t>(k)].price, t.price);
      EXPECT_EQ(records[static_cast<std::size_t>(k)].volume, t.volume);
      EXPECT_EQ(records[static_cast<std::size_t>(k)].flag, t.flag);
      EXPECT_EQ(seconds[static_cast<std::size_t>(k)], static_cast<char>(t.second));
    }
  }
  // Position 0 is the day's last trade.
  const auto newest = tickRecords(askTicks(market, "600000", 0, 1));
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].hour, 14);
  EXPECT_EQ(newest[0].minute, 59);
}

TEST(SimTicks, HeadQuoteRecordAndFamilies) {
  SimMarket market;
  const SimAnswer answer = askTicks(market, "600000", 0, 10);
  TNewDetailHead head{};
  qzrParseDetailHead(head, tickField(answer, "BinData"));
  EXPECT_EQ(head.nPreClosePrice, findSimStock("600000")->preClose);
  EXPECT_EQ(head.ucDecimal, 2);
  EXPECT_EQ(tickField(answer, "BinData").substr(0, tickField(answer, "BinData").find('|')),
            findSimStock("600000")->name);
  TNewPriceData quote{};
  qzrParsePriceData(quote, tickField(answer, "WTAccount"));
  EXPECT_EQ(quote.nNewPrice, simDayTicks(*findSimStock("600000"), market).back().price);

  // Hong Kong trades carry seconds; an index has one snapshot a minute and none.
  SimMarket evening;
  evening.setWallTime({20261211, tickClock(16, 30)});
  const SimAnswer hongKong = askTicks(evening, "00700", 0, 10);
  EXPECT_TRUE(tickHas(hongKong, "Level2Bin"));
  EXPECT_EQ(tickField(hongKong, "NewMarketNo"), std::to_string(kHongKongStock));
  const auto hkNewest = tickRecords(hongKong);
  ASSERT_FALSE(hkNewest.empty());
  EXPECT_EQ(hkNewest[0].hour, 15);  // the Hong Kong day closes at 16:00
  EXPECT_EQ(hkNewest[0].minute, 59);

  const SimStock* index = nullptr;
  for (const SimStock& s : simStocks())
    if (s.marketType == kShanghaiIndex) index = &s;
  ASSERT_NE(index, nullptr);
  const SimAnswer indexAnswer = askTicks(market, index->code, 0, 10);
  EXPECT_FALSE(tickHas(indexAnswer, "Level2Bin"));
  EXPECT_EQ(tickField(indexAnswer, "MaxCount"), "241");

  const SimAnswer unknown = askTicks(market, "NOSUCH", 0, 10);
  EXPECT_EQ(tickField(unknown, "ErrorNo"), "-1");
  EXPECT_NE(tickField(unknown, "ErrorMessage").find("NOSUCH"), std::string::npos);
}

// Every security's trades lie within the day's high and low of the quote record served with
// them, on the security's price step: a fund's trades keep their third decimal and a currency
// pair's its fourth (510050 never trades at 2.890 under a low of 2.895), a share's stay in whole
// fen. At the close and with a minute running.
TEST(SimTicks, TradesLieWithinTheDaysRangeOnTheSecuritysStep) {
  SimMarket closed;
  SimMarket morning;
  morning.setWallTime({20261211, tickClock(10, 0)});
  int stepsBelowFen = 0;
  for (const SimStock& stock : simStocks()) {
    for (const SimMarket* market : {&closed, &morning}) {
      SCOPED_TRACE(stock.code + " at " + std::to_string(market->wallNow().minute));
      const std::vector<SimTick> ticks = simDayTicks(stock, *market);
      if (ticks.empty()) continue;
      TNewPriceData quote{};
      qzrParsePriceData(quote, tickField(askTicks(*market, stock.code, 0, 1), "WTAccount"));
      const int32_t step = simPriceTick(stock);
      for (const SimTick& t : ticks) {
        ASSERT_GE(t.price, quote.nLowPrice) << int{t.hour} << ":" << int{t.minute} << ":" << int{t.second};
        ASSERT_LE(t.price, quote.nHighPrice) << int{t.hour} << ":" << int{t.minute} << ":" << int{t.second};
        ASSERT_EQ(t.price % step, 0) << t.price;
        if (t.price % 10 != 0) ++stepsBelowFen;
      }
    }
  }
  EXPECT_GT(stepsBelowFen, 0) << "funds, currency pairs and indices trade between whole fen";
}

TEST(SimTicks, TheHandlerTableAnswersAction44) {
  bool found = false;
  for (const SimHandlerRow& row : marketHandlers()) found = found || row.action == 44;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace sim
