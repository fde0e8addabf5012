// qzr-sim's price panel quote (action 43): a record for every family of the stock list with
// the fields its layout shows, the level-2 ladder for level-2 Hong Kong types asked with
// level "2", the same record the trend (20109) carries at the same market clock, and every
// price on its step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_trend_points.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_price.h"
#include "sim/engine/sim_trend.h"

namespace sim {
namespace {

SimAnswer askPrice(const SimMarket& market, std::string code, bool level2 = false) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = 43;
  request.fields = {{"StockCode", std::move(code)}, {"AccountIndex", "2"}};
  if (level2) request.fields.emplace_back("level", "2");
  return simPriceAnswer(request, market);
}

std::string priceField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return value;
  return {};
}
bool priceHas(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return true;
  return false;
}
TNewPriceData priceRecord(const SimAnswer& answer, std::string_view field = "BinData") {
  TNewPriceData record{};
  qzrParsePriceData(record, priceField(answer, field));
  return record;
}

TEST(SimPrice, EveryFamilyHasASecurityWithTheFieldsItsLayoutShows) {
  SimMarket market;
  market.setNow({20261214, 75});
  // Company shares carry their company's figures and sector; a contract drawn with the stock
  // layout (the 0x4660 futures group) and funds carry none.
  enum Kind { Stock, Index, HongKong, Futures, Contract, Fund, Forex };
  struct Case {
    const char* code;
    int type;
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"688001", 1, Stock},        {"600000", 0x1101, Stock},   {"000004", 0x1201, Stock},
      {"000300", 16, Index},       {"399006", 32, Index},       {"999999", 0x1100, Index},
      {"000905", 0x110E, Index},   {"NDX", 0x5100, Index},      {"00005", 110, HongKong},
      {"00700", 0x2001, HongKong}, {"08001", 0x2301, HongKong}, {"IF2612", 72, Futures},
      {"TF2612", 0x4661, Contract}, {"CL2612", 95, Futures},    {"HSI2612", 0x5F41, Futures},
      {"USDCNY", 80, Forex},       {"510050", 113, Fund},       {"160105", 114, Fund},
      {"519888", 116, Fund},       {"159915", 0x4601, Fund},    {"511880", 0x4604, Fund},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const SimStock* stock = findSimStock(c.code);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->marketType, c.type);
    const SimAnswer answer = askPrice(market, c.code, true);
    EXPECT_EQ(priceField(answer, "ErrorNo"), "0");
    EXPECT_EQ(priceField(answer, "NewMarketNo"), std::to_string(c.type));
    const TNewPriceData q = priceRecord(answer);
    EXPECT_EQ(+q.nPreClosePrice, stock->preClose);
    EXPECT_GT(+q.nOpenPrice, 0);
    EXPECT_GE(+q.nHighPrice, std::max(+q.nOpenPrice, +q.nNewPrice));
    EXPECT_LE(+q.nLowPrice, std::min(+q.nOpenPrice, +q.nNewPrice));
    EXPECT_GT(+q.ulTotalVolume, 0u);
    EXPECT_EQ(+q.nInnerVolume + +q.nOuterVolume, static_cast<int32_t>(+q.ulTotalVolume));
    EXPECT_EQ(+q.nChange, +q.nNewPrice - +q.nPreClosePrice);
    EXPECT_EQ(+q.ucDecimal, c.kind == Forex ? 4 : c.kind == Fund ? 3 : 2);
    const bool money = qzrIsMoneyFundMarketType(c.type);
    if (money) {
      // A money fund trades at its unit value all day.
      EXPECT_EQ(+q.nPreClosePrice, 1000);
      EXPECT_EQ(+q.nHighPrice, 1000);
      EXPECT_EQ(+q.nLowPrice, 1000);
    } else {
      EXPECT_GT(+q.nAmplitude, 0);
    }
    const bool company = c.kind == Stock || c.kind == HongKong;
    if (!company) {
      EXPECT_EQ(+q.nPERatio, 0);
      EXPECT_EQ(+q.nNetAssets, 0);
      EXPECT_EQ(+q.nTotalShares, 0);
      EXPECT_EQ(+q.nFloatShares, 0);
      EXPECT_EQ(+q.nTurnoverRate, 0);
      EXPECT_EQ(qzrPriceDataBlockCode(q), "");
    }
    switch (c.kind) {
      case Index:
        EXPECT_GT(+q.indexData.usTotalCount, +q.indexData.usUpCount + +q.indexData.usDownCount);
        EXPECT_GT(+q.indexData.nBuyHands, 0);
        EXPECT_GT(+q.indexData.nSellHands, 0);
        EXPECT_EQ(+q.nOrderDiff, +q.indexData.nBuyHands - +q.indexData.nSellHands);
        break;
      case Futures: {
        const TNewStockData d = q.stockData;  // a copy: the wire record is packed
        EXPECT_GT(+d.nBuyPrice2, 0);                                  // open interest
        EXPECT_EQ(+d.nSellPrice2, +q.nInnerVolume);                    // inner volume
        EXPECT_EQ(+d.nSellPrice3, +q.nOuterVolume);                    // outer volume
        EXPECT_NEAR(+d.nBuyPrice5, stock->preClose, 100);             // previous settlement
        EXPECT_GT(+d.nBuyPrice1, 0);
        EXPECT_GT(+d.nSellPrice1, +d.nBuyPrice1);
        break;
      }
      case Stock:
      case HongKong:
        EXPECT_GT(+q.nPERatio, 0);
        EXPECT_GT(+q.nNetAssets, 0);
        EXPECT_GE(+q.nTotalShares, +q.nFloatShares);
        EXPECT_GT(+q.nFloatShares, 0);
        // The sector is the industry sector that lists the stock (SimLists.
        // TheRecordsSectorIsTheListThatHoldsTheStock); no sector lists a Hong Kong share.
        if (c.kind == HongKong) EXPECT_EQ(qzrPriceDataBlockCode(q), "");
        EXPECT_GT(+q.stockData.nSellPrice1, +q.stockData.nBuyPrice1);
        EXPECT_GE(+q.nOrderRatio, -10000);
        EXPECT_LE(+q.nOrderRatio, 10000);
        break;
      case Contract:
      case Fund:
      case Forex:
        EXPECT_GT(+q.stockData.nSellPrice1, +q.stockData.nBuyPrice1);
        break;
    }
    // Level 2 for Hong Kong types other than the 0x300 sub-kind, and only when asked.
    const bool level2 = c.kind == HongKong && (c.type & 0x0F00) != 0x300;
    EXPECT_EQ(priceHas(answer, "Level2Bin"), level2);
    EXPECT_FALSE(priceHas(askPrice(market, c.code, false), "Level2Bin"));
    if (level2) {
      TNewPriceDataEx x{};
      qzrParsePriceDataEx(x, priceField(answer, "Level2Bin"));
      EXPECT_GT(x.levels[4].nPrice, q.stockData.nSellPrice5);  // sell 6 above sell 5
      EXPECT_LT(x.levels[5].nPrice, q.stockData.nBuyPrice5);   // buy 6 below buy 5
    }
  }
}

TEST(SimPrice, TheRecordIsTheTrendsAtTheSameClock) {
  for (const SimMarketTime now : {SimMarketTime{20261214, 75}, SimMarketTime{20261211, 240}}) {
    SimMarket market;
    market.setNow(now);
    for (const char* code : {"600000", "999999", "00700", "IF2612", "USDCNY"}) {
      SCOPED_TRACE(code);
      SimRequest trend;
      trend.role = Role::Quotes;
      trend.action = 20109;
      trend.fields = {{"StockCode", code}, {"StartPos", "0"}};
      const TNewPriceData fromTrend = priceRecord(simTrendAnswer(trend, market), "WTAccount");
      const TNewPriceData fromPrice = priceRecord(askPrice(market, code));
      EXPECT_EQ(std::memcmp(&fromTrend, &fromPrice, sizeof fromPrice), 0);
      EXPECT_GT(+fromPrice.nNewPrice, 0);
    }
  }
}

// Every price of the day's minutes and of the record (open, high, low, last, the ladder of
// a stock, the level-2 ladder) is a whole number of the price's steps, one unit of the last
// decimal the record prints: a price between them prints as its neighbour, so a stock that
// did not move showed a change in colour only. Funds trade in thousandths (three decimals);
// indices keep their thousandths.
TEST(SimPrice, PricesAreWholeStepsOfWhatTheRecordPrints) {
  const struct {
    const char* code;
    int32_t tick;
  } steps[] = {{"600078", 10}, {"600000", 10}, {"00700", 10}, {"IF2612", 10}, {"159915", 1},
               {"510050", 1},  {"USDCNY", 1},  {"999999", 1},  {"399001", 1}};
  for (const auto& s : steps) {
    const SimStock* stock = findSimStock(s.code);
    ASSERT_NE(stock, nullptr) << s.code;
    EXPECT_EQ(simPriceTick(*stock), s.tick) << s.code;
  }
  SimMarket market;
  market.setNow({20261214, 75});
  for (const SimStock& stock : simStocks()) {
    if (simIsRepoType(stock.marketType)) continue;
    SCOPED_TRACE(stock.code);
    const int32_t tick = simPriceTick(stock);
    for (const SimMinute& minute : simTrendDay(stock, 20261214)) ASSERT_EQ(minute.price % tick, 0);
    const TNewPriceData q = priceRecord(askPrice(market, stock.code, true));
    std::vector<int32_t> prices = {q.nOpenPrice, q.nHighPrice, q.nLowPrice, q.nNewPrice};
    if (stock.marketType == kShanghaiAShare || stock.marketType == kShenzhenAShare) {
      const TNewStockData& d = q.stockData;
      prices.insert(prices.end(), {d.nBuyPrice1, d.nBuyPrice2, d.nBuyPrice3, d.nBuyPrice4, d.nBuyPrice5,
                                   d.nSellPrice1, d.nSellPrice2, d.nSellPrice3, d.nSellPrice4, d.nSellPrice5});
    }
    for (const int32_t price : prices) EXPECT_EQ(price % tick, 0) << price;
    if (qzrIsLevel2MarketType(stock.marketType)) {
      TNewPriceDataEx x{};
      qzrParsePriceDataEx(x, priceField(askPrice(market, stock.code, true), "Level2Bin"));
      for (const auto& level : x.levels) EXPECT_EQ(level.nPrice % tick, 0) << level.nPrice;
    }
  }
}

TEST(SimPrice, AnUnknownCodeIsAnError) {
  SimMarket market;
  EXPECT_EQ(priceField(askPrice(market, "123456"), "ErrorNo"), "-1");
}

}  // namespace
}  // namespace sim
