// qzr-sim's intraday trend (action 20109): where each family's day stands on the wall
// clock (A shares with their lunch break, Hong Kong, futures whose night session runs past
// midnight into the next trading day), and the answers: the day so far, increments that
// repeat the running minute, a new day's reset, and the fields of each family.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_trend_points.h"
#include "platform/sys/crypto.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_trend.h"

namespace sim {
namespace {

using TrendFields = std::vector<std::pair<std::string, std::string>>;

SimAnswer askTrend(const SimMarket& market, TrendFields fields) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = 20109;
  request.fields = std::move(fields);
  return simTrendAnswer(request, market);
}

std::string trendField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return value;
  return {};
}
bool trendHas(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return true;
  return false;
}

std::vector<int32_t> trendInt32s(const std::string& base64) {
  const std::string bytes = sys::base64Decode(base64).value_or("");
  std::vector<int32_t> out;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    out.push_back(static_cast<int32_t>(v));
  }
  return out;
}

int trendClock(int h, int m) { return h * 60 + m; }

TEST(SimTrend, WhereEachFamilysDayStands) {
  struct Case {
    int type;
    uint32_t date;
    int minute;
    SimTrendPosition expected;
  };
  // 2026-12-10 is a Thursday, 12-11 a Friday, 12-14 the Monday after.
  const Case cases[] = {
      {kShanghaiAShare, 20261211, trendClock(9, 29), {20261210, 240, false}},
      {kShanghaiAShare, 20261211, trendClock(9, 30), {20261211, 0, true}},
      {kShanghaiAShare, 20261211, trendClock(11, 30), {20261211, 120, false}},
      {kShanghaiAShare, 20261211, trendClock(12, 10), {20261211, 120, false}},
      {kShanghaiAShare, 20261211, trendClock(13, 1), {20261211, 121, true}},
      {kShanghaiAShare, 20261211, trendClock(15, 0), {20261211, 240, false}},
      {kShanghaiAShare, 20261212, trendClock(10, 0), {20261211, 240, false}},
      {kHongKongStock, 20261211, trendClock(12, 30), {20261211, 150, false}},
      {kHongKongStock, 20261211, trendClock(16, 0), {20261211, 330, false}},
      // The night of Thursday opens Friday's day and runs past midnight.
      {kFuturesContract, 20261210, trendClock(20, 59), {20261210, 555, false}},
      {kFuturesContract, 20261210, trendClock(21, 0), {20261211, 0, true}},
      {kFuturesContract, 20261210, trendClock(23, 59), {20261211, 179, true}},
      {kFuturesContract, 20261211, trendClock(1, 0), {20261211, 240, true}},
      {kFuturesContract, 20261211, trendClock(2, 30), {20261211, 330, false}},
      {kFuturesContract, 20261211, trendClock(9, 1), {20261211, 331, true}},
      {kFuturesContract, 20261211, trendClock(10, 20), {20261211, 405, false}},
      {kFuturesContract, 20261211, trendClock(15, 0), {20261211, 555, false}},
      // Friday night belongs to Monday.
      {kFuturesContract, 20261211, trendClock(21, 0), {20261214, 0, true}},
      {kFuturesContract, 20261212, trendClock(1, 0), {20261214, 240, true}},
      {kFuturesContract, 20261213, trendClock(12, 0), {20261214, 330, false}},
      // Hong Kong's index futures open at 09:15 and close at 16:30.
      {0x5F41, 20261211, trendClock(9, 14), {20261210, 375, false}},
      {0x5F41, 20261211, trendClock(9, 15), {20261211, 0, true}},
      {0x5F41, 20261211, trendClock(16, 0), {20261211, 345, true}},
      {0x5F41, 20261211, trendClock(16, 30), {20261211, 375, false}},
      // New York's day runs overnight: Thursday evening's belongs to Friday, Friday
      // evening's to Monday.
      {0x5100, 20261210, trendClock(22, 29), {20261210, 390, false}},
      {0x5100, 20261210, trendClock(22, 30), {20261211, 0, true}},
      {0x5100, 20261211, trendClock(5, 0), {20261211, 390, false}},
      {0x5100, 20261211, trendClock(16, 30), {20261211, 390, false}},
      {0x5100, 20261212, trendClock(1, 0), {20261214, 150, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.date << " " << c.minute);
    EXPECT_EQ(simTrendPosition(simTrendSessions(c.type), {c.date, c.minute}), c.expected);
  }
  EXPECT_EQ(simTrendSessions(kShanghaiAShare).slots(), 241);
  EXPECT_EQ(simTrendSessions(kHongKongStock).slots(), 331);
  EXPECT_EQ(simTrendSessions(kFuturesContract).slots(), 556);
  EXPECT_EQ(simTrendSessions(0x5F41).slots(), 376);
  EXPECT_EQ(simTrendSessions(0x5100).slots(), 391);
  EXPECT_EQ(simTrendSlotTime(simTrendSessions(kFuturesContract), 180), "00:00");
  EXPECT_EQ(simTrendSlotTime(simTrendSessions(kShanghaiAShare), 121), "13:01");
}

TEST(SimTrend, TheWallClockMovesTheAShareClock) {
  SimMarket market;
  market.setWallTime({20261211, trendClock(12, 0)});
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 120}));
  market.advanceWall(61);
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 121}));
  market.setWallTime({20261211, trendClock(23, 0) + 180});  // 02:00 the next day
  EXPECT_EQ(market.wallNow(), (SimWallTime{20261212, trendClock(2, 0)}));
  EXPECT_EQ(market.now(), (SimMarketTime{20261211, 240}));
  market.setNow({20261210, 30});
  EXPECT_EQ(market.wallNow(), (SimWallTime{20261210, trendClock(10, 0)}));
}

// The securities of one market share its day: every Hong Kong type (110 to 112 and the
// 0x2000 group) trades 09:30-12:00 and 13:00-16:00, Hong Kong's index futures 09:15-12:00
// and 13:00-16:30, an American index New York's day overnight, Shanghai's futures with their
// night session, and at the default close (the clock nobody set) each has its whole day, as
// an A share has its own; the quote record is timed at the day's last minute.
TEST(SimTrend, AtTheCloseEachMarketShowsItsWholeDay) {
  const SimMarket market;
  EXPECT_EQ(market.wallNow(), (SimWallTime{20261211, trendClock(16, 30)}));
  const struct {
    const char* code;
    const char* periods;
    int points;
    int hour;
    int minute;
  } cases[] = {{"00005", "09:30|12:00|13:00|16:00|", 331, 16, 0},
               {"00700", "09:30|12:00|13:00|16:00|", 331, 16, 0},
               {"08001", "09:30|12:00|13:00|16:00|", 331, 16, 0},
               {"HSI", "09:30|12:00|13:00|16:00|", 331, 16, 0},
               {"HSI2612", "09:15|12:00|13:00|16:30|", 376, 16, 30},
               {"NDX", "22:30|05:00|", 391, 5, 0},
               {"600000", "09:30|11:30|13:00|15:00|", 241, 15, 0},
               {"AU2612", "21:00|02:30|09:00|10:15|10:30|11:30|13:30|15:00|", 556, 15, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const SimAnswer day = askTrend(market, {{"StockCode", c.code}, {"StartPos", "0"}});
    EXPECT_EQ(trendField(day, "BeginDate"), c.periods);
    EXPECT_EQ(trendField(day, "MaxCount"), std::to_string(c.points));
    EXPECT_EQ(trendField(day, "ErrorNo"), std::to_string(c.points));
    TNewPriceData record{};
    qzrParsePriceData(record, trendField(day, "WTAccount"));
    EXPECT_EQ(+record.ucHour, c.hour);
    EXPECT_EQ(+record.ucMinute, c.minute);
  }
}

TEST(SimTrend, TheDaySoFarThenIncrementsThatRepeatTheRunningMinute) {
  SimMarket market;
  market.setWallTime({20261211, trendClock(10, 0)});
  const SimAnswer day = askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}});
  EXPECT_EQ(trendField(day, "ErrorNo"), "31");
  EXPECT_EQ(trendField(day, "MaxCount"), "241");
  EXPECT_EQ(trendField(day, "StartPos"), "0");
  EXPECT_EQ(trendField(day, "BeginDate"), "09:30|11:30|13:00|15:00|");
  EXPECT_EQ(trendField(day, "EndDate"), "20261211");
  TNewTrendHead head{};
  qzrParseTrendHead(head, trendField(day, "BinData"));
  EXPECT_EQ(head.cReset, 0);
  const auto minutes = simTrendDay(*findSimStock("600000"), 20261211);
  const auto grid = trendInt32s(trendField(day, "Grid"));
  ASSERT_EQ(grid.size(), 31u * 3);
  for (std::size_t m = 0; m < 31; ++m) {
    EXPECT_EQ(grid[m * 3] + head.nLowPrice, minutes[m].price) << m;
    EXPECT_EQ(grid[m * 3 + 1] + head.nLowPrice, minutes[m].average) << m;
  }
  EXPECT_EQ(grid[30 * 3 + 2], (minutes[30].volume + 1) / 2) << "the running minute, half traded";
  // The Title lists the session openings among the answer's minutes.
  EXPECT_EQ(trendInt32s(trendField(day, "Title")).front(), 1);

  market.advanceWall(5);
  const SimAnswer next = askTrend(market, {{"StockCode", "600000"}, {"StartPos", "30"}, {"EndDate", "20261211"}});
  EXPECT_EQ(trendField(next, "ErrorNo"), "6");
  EXPECT_EQ(trendField(next, "StartPos"), "30");
  const auto more = trendInt32s(trendField(next, "Grid"));
  EXPECT_EQ(more[2], minutes[30].volume) << "minute 30 again, whole";

  // A client still holding yesterday starts over with the reset flag.
  const SimAnswer reset = askTrend(market, {{"StockCode", "600000"}, {"StartPos", "200"}, {"EndDate", "20261210"}});
  qzrParseTrendHead(head, trendField(reset, "BinData"));
  EXPECT_EQ(head.cReset, 1);
  EXPECT_EQ(trendField(reset, "StartPos"), "0");
  EXPECT_EQ(trendField(reset, "ErrorNo"), "36");
}

TEST(SimTrend, EachFamilyCarriesItsOwnFields) {
  SimMarket market;
  market.setWallTime({20261211, trendClock(14, 0)});
  const SimAnswer index = askTrend(market, {{"StockCode", "999999"}, {"StartPos", "0"}});
  EXPECT_EQ(trendInt32s(trendField(index, "Lead")).size(), 181u);
  EXPECT_FALSE(trendHas(index, "ChiCangL"));

  const SimAnswer futures = askTrend(market, {{"StockCode", "AU2612"}, {"StartPos", "0"}});
  EXPECT_EQ(trendField(futures, "MaxCount"), "556");
  EXPECT_EQ(trendField(futures, "BeginDate"), "21:00|02:30|09:00|10:15|10:30|11:30|13:30|15:00|");
  EXPECT_EQ(trendField(futures, "ErrorNo"), "496");
  EXPECT_EQ(trendInt32s(trendField(futures, "ChiCangL")).size(), 496u);
  EXPECT_FALSE(trendHas(futures, "Lead"));
  EXPECT_EQ(trendInt32s(trendField(futures, "Title")).front(), 4);

  // An outer-market index is no contract: it holds no open interest.
  const SimAnswer outerIndex = askTrend(market, {{"StockCode", "NDX"}, {"StartPos", "0"}});
  EXPECT_EQ(trendField(outerIndex, "BeginDate"), "22:30|05:00|");
  EXPECT_FALSE(trendHas(outerIndex, "ChiCangL"));
  EXPECT_TRUE(trendHas(askTrend(market, {{"StockCode", "HSI2612"}, {"StartPos", "0"}}), "ChiCangL"));

  const SimAnswer hongKong = askTrend(market, {{"StockCode", "00700"}, {"StartPos", "0"}, {"level", "2"}});
  EXPECT_EQ(trendField(hongKong, "MaxCount"), "331");
  ASSERT_TRUE(trendHas(hongKong, "AnswerNo"));
  TNewPriceDataEx ladder{};
  qzrParsePriceDataEx(ladder, trendField(hongKong, "AnswerNo"));
  EXPECT_GT(ladder.levels[0].nPrice, ladder.levels[9].nPrice);
  EXPECT_FALSE(trendHas(askTrend(market, {{"StockCode", "00700"}, {"StartPos", "0"}}), "AnswerNo"));
  EXPECT_FALSE(trendHas(askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}, {"level", "2"}}), "AnswerNo"));

  const SimAnswer spot = askTrend(market, {{"StockCode", "AG9999"}, {"StartPos", "0"}});
  EXPECT_EQ(trendField(spot, "NewMarketNo"), "85");
  EXPECT_FALSE(qzrTrendCacheUsed(85));
  EXPECT_EQ(trendField(askTrend(market, {{"StockCode", "nope"}}), "ErrorNo"), "-1");
}


TEST(SimTrend, APastDayIsServedWholeAndOtherDatesHaveNoPoints) {
  SimMarket market;
  market.setWallTime({20261211, trendClock(10, 0)});
  const SimStock& stock = *findSimStock("600000");

  // Thursday: the whole day, its own minutes, not continued from today's.
  const SimAnswer past = askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}, {"BeginDate", "20261210"}});
  EXPECT_EQ(trendField(past, "ErrorNo"), "241");
  EXPECT_EQ(trendField(past, "EndDate"), "20261210");
  EXPECT_EQ(trendField(past, "StartPos"), "0");
  TNewTrendHead head{};
  qzrParseTrendHead(head, trendField(past, "BinData"));
  EXPECT_EQ(head.cReset, 0);
  const auto thursday = simTrendDay(stock, 20261210);
  const auto grid = trendInt32s(trendField(past, "Grid"));
  ASSERT_EQ(grid.size(), 241u * 3);
  for (std::size_t m = 0; m < 241; ++m) {
    EXPECT_EQ(grid[m * 3] + head.nLowPrice, thursday[m].price) << m;
    EXPECT_EQ(grid[m * 3 + 2], thursday[m].volume) << m;
  }
  EXPECT_NE(thursday[10].price, simTrendDay(stock, 20261209)[10].price) << "each day has its own minutes";
  // The same day asked again answers the same.
  EXPECT_EQ(trendField(askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}, {"BeginDate", "20261210"}}), "Grid"),
            trendField(past, "Grid"));

  // Today asked by date: the day as it stands.
  const SimAnswer today = askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}, {"BeginDate", "20261211"}});
  EXPECT_EQ(trendField(today, "ErrorNo"), "31");
  EXPECT_EQ(trendField(today, "Grid"), trendField(askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}}), "Grid"));

  // A futures day asked by date: its night session and all, with open interest.
  const SimAnswer futures = askTrend(market, {{"StockCode", "AU2612"}, {"StartPos", "0"}, {"BeginDate", "20261208"}});
  EXPECT_EQ(trendField(futures, "ErrorNo"), "556");
  EXPECT_EQ(trendInt32s(trendField(futures, "ChiCangL")).size(), 556u);

  // No trading day: a Saturday, a date after today, before the history, not a date.
  for (const char* date : {"20261205", "20261214", "19900101", "20261332", "2026121", "abcdefgh"}) {
    SCOPED_TRACE(date);
    const SimAnswer none = askTrend(market, {{"StockCode", "600000"}, {"StartPos", "0"}, {"BeginDate", date}});
    EXPECT_EQ(trendField(none, "ErrorNo"), "0");
    EXPECT_FALSE(trendHas(none, "Grid"));
    EXPECT_FALSE(trendHas(none, "BinData"));
    EXPECT_EQ(trendField(none, "MaxCount"), "241");
  }
}

TEST(SimTrend, TheIndexLeadStaysOnTheChartsScale) {
  SimMarket market;
  market.setWallTime({20261211, trendClock(15, 0)});
  const auto lead = trendInt32s(trendField(askTrend(market, {{"StockCode", "999999"}, {"StartPos", "0"}}), "Lead"));
  ASSERT_EQ(lead.size(), 241u);
  bool above = false, below = false;
  for (int32_t v : lead) {
    EXPECT_LE(std::abs(v), 50);
    above = above || v > 0;
    below = below || v < 0;
  }
  EXPECT_TRUE(above && below);
}

// A day asked again is the day made the first time, whatever was asked between (more days
// than are kept among them), and each of date, length and previous close makes its own day.
TEST(SimTrend, ADayAskedAgainIsTheSameAndEachOfItsInputsMakesItsOwn) {
  const auto same = [](const std::vector<SimMinute>& a, const std::vector<SimMinute>& b, std::size_t n) {
    if (a.size() < n || b.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (a[i].price != b[i].price || a[i].average != b[i].average || a[i].volume != b[i].volume) return false;
    return true;
  };
  const SimStock* stock = findSimStock("600000");
  const SimStock* fund = findSimStock("510050");
  ASSERT_TRUE(stock && fund);
  SimStock repriced = *stock;
  repriced.preClose += 1000;
  struct Ask {
    const SimStock* security;
    uint32_t date;
    int count;
  };
  const Ask asks[] = {{stock, 20261214, 241}, {stock, 20261211, 241}, {stock, 20261214, 120},
                      {&repriced, 20261214, 241}, {fund, 20261214, 241}, {fund, 20261211, 241}};
  std::vector<std::vector<SimMinute>> first;
  for (const Ask& a : asks) first.push_back(simSessionMinutes(*a.security, a.date, a.count));
  // Enough other days to fill what is kept.
  for (uint32_t date = 20250101; date < 20250101 + 40; ++date)
    for (const SimStock& other : simStocks()) (void)simSessionMinutes(other, date, 30);
  for (std::size_t i = 0; i < std::size(asks); ++i) {
    SCOPED_TRACE(i);
    const auto again = simSessionMinutes(*asks[i].security, asks[i].date, asks[i].count);
    ASSERT_EQ(again.size(), static_cast<std::size_t>(asks[i].count));
    EXPECT_TRUE(same(again, first[i], again.size()));
  }
  EXPECT_FALSE(same(first[0], first[1], 241)) << "another date, another day";
  EXPECT_TRUE(same(first[0], first[2], 120)) << "a shorter day is the longer one's start";
  EXPECT_FALSE(same(first[0], first[3], 241)) << "another previous close, another day";
  EXPECT_FALSE(same(first[4], first[5], 241)) << "a fund's day of another date";
}

}  // namespace
}  // namespace sim
