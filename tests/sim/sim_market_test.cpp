// The simulated market's K-line and intraday answers decode with the client's decoders.
#include <gtest/gtest.h>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_value.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_market.h"

namespace sim {
namespace {

SimAnswer ask(int action, std::vector<std::pair<std::string, std::string>> fields) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = action;
  request.fields = std::move(fields);
  for (const SimHandlerRow& row : marketHandlers()) {
    if (row.action == action) return row.handler(request);
  }
  ADD_FAILURE() << "no handler for " << action;
  return {};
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
  EXPECT_EQ(head.ucDivPower, 3);
  TNewPriceData quote;
  qzrParsePriceData(quote, field(newest, "WTAccount"));
  EXPECT_EQ(quote.nPreClosePrice, 1688000);

  // An older page: the 50 newest bars skipped, reaching 150 back.
  const auto older = bars(ask(64, {{"StockCode", "600519"}, {"StartPos", "50"}, {"MaxCount", "150"}, {"StockIndex", "0"}}));
  ASSERT_EQ(older.size(), 100u);
  EXPECT_EQ(older[50].ulTime, page[0].ulTime);
  EXPECT_EQ(older[50].nClosePrice, page[0].nClosePrice);
}

TEST(SimMarket, MinuteCyclesCarryMonthDayHourMinute) {
  const auto page = bars(ask(64, {{"StockCode", "000001"}, {"StartPos", "0"}, {"MaxCount", "10"}, {"StockIndex", "8"}, {"Volume", "1"}}));
  ASSERT_EQ(page.size(), 10u);
  EXPECT_EQ(page.back().ulTime, 12111500u);  // 12/11 15:00
  EXPECT_EQ(page.front().ulTime, 12111451u);
}

TEST(SimMarket, TrendDayDecodes) {
  const auto answer = ask(20109, {{"StockCode", "600000"}, {"StartPos", "0"}});
  EXPECT_EQ(field(answer, "ErrorNo"), "241");
  EXPECT_EQ(sys::base64Decode(field(answer, "Grid"))->size(), 241u * 12);
  TNewTrendHead head;
  qzrParseTrendHead(head, field(answer, "BinData"));
  EXPECT_EQ(head.nPreClosePrice, 10230);
  EXPECT_LE(head.nLowPrice, head.nHighPrice);

  const auto tail = ask(20109, {{"StockCode", "600000"}, {"StartPos", "240"}});
  EXPECT_EQ(field(tail, "ErrorNo"), "1");
}

TEST(SimMarket, UnknownStockIsAnError) {
  const auto answer = ask(64, {{"StockCode", "123456"}});
  EXPECT_EQ(field(answer, "ErrorNo"), "-1");
}

}  // namespace
}  // namespace sim
