// The quote panels' answers of qzr-sim: volume by price (35) and finance figures (37), which
// tell the same company as the quote record.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "platform/sys/format.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_quote_panels.h"
#include "sim/engine/sim_ticks.h"

namespace sim {
namespace {

// Puts quote requests to the market's handler rows without a socket and compares the decoded
// answers with what the engine's own functions compute for the same stock and market. marketAt
// fixes the day and the moment, askPanels finds the row and runs it, and panelField picks one
// field, which the tests then decode from base64 or split into lines and cells. Expected values
// are largely computed and not written down, so a request and its expectation must use a market at
// the same slot.
SimAnswer askPanels(const std::shared_ptr<const SimMarket>& market, int action,
                    std::vector<std::pair<std::string, std::string>> fields) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = action;
  request.fields = std::move(fields);
  for (const SimHandlerRow& row : marketHandlers(market))
    if (row.action == action) return row.handler(request);
  ADD_FAILURE() << "no handler for " << action;
  return {};
}

std::string panelField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return value;
  // A missing field reads as an empty string here, so a check for an empty Grid accepts both.
  return {};
}

// Every call makes a new market on the same date, so two calls with different slots show one day
// at two moments, as the volume comparison of slots 75 and 200 relies on.
std::shared_ptr<SimMarket> marketAt(int slot) {
  auto market = std::make_shared<SimMarket>();
  market->setNow({20261214, slot});
  return market;
}

TEST(SimQuotePanels, PriceLevelsAddUpToTheDaysVolumeInCentsLowestFirst) {
  auto market = marketAt(75);
  const SimStock& stock = *findSimStock("600000");
  const SimAnswer answer = askPanels(market, 35, {{"StockCode", "600000"}, {"StartPos", "0"}, {"MaxCount", "200"}});
  EXPECT_EQ(panelField(answer, "ErrorNo"), "0");
  EXPECT_EQ(panelField(answer, "NewMarketNo"), std::to_string(stock.marketType));
  const auto levels =
      qzrParsePriceLevelRecords(sys::base64Decode(panelField(answer, "Grid")).value_or(std::string()));
  // A Grid that is not valid base64 was turned into an empty string above, so it ends the test
  // here.
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels, simPriceLevels(stock, *market));
  uint64_t shares = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Prices are in thousandths: 10.25 is 10250 and passes, while 10255 would be half a cent and
    // fail.
    EXPECT_EQ(levels[i].price % 10, 0u) << "whole cents";
    // Strictly greater, so the order is ascending and no price appears twice.
    if (i > 0) { EXPECT_GT(levels[i].price, levels[i - 1].price); }
    shares += levels[i].volume;
  }
  TNewPriceData quote{};
  qzrParsePriceData(quote, panelField(answer, "WTAccount"));
  // One answer carries both the levels and the quote record, and they must agree: the level
  // volumes add up to the record's total, in shares.
  EXPECT_EQ(quote.ulTotalVolume, shares);
  TNewDetailHead head{};
  qzrParseDetailHead(head, panelField(answer, "BinData"));
  EXPECT_EQ(head.nPreClosePrice, stock.preClose);
  EXPECT_EQ(head.ucDecimal, 2);

  // Later in the day there is more volume.
  uint64_t later = 0;
  for (const auto& l : simPriceLevels(stock, *marketAt(200))) later += l.volume;
  EXPECT_GT(later, shares);
}

TEST(SimQuotePanels, PriceLevelWindowsAndUnknownCodes) {
  auto market = marketAt(240);
  const auto all = simPriceLevels(*findSimStock("600000"), *market);
  // More than three levels make sure that all[1] and all[2] exist and that the window asked for
  // below is a real part of the list.
  ASSERT_GT(all.size(), 3u);
  // StartPos counts from zero, so start 1 with count 2 gives the second and third levels.
  const SimAnswer window = askPanels(market, 35, {{"StockCode", "600000"}, {"StartPos", "1"}, {"MaxCount", "2"}});
  EXPECT_EQ(qzrParsePriceLevelRecords(sys::base64Decode(panelField(window, "Grid")).value_or(std::string())),
            (std::vector<QzrPriceLevelRecord>{all[1], all[2]}));
  // In the answer MaxCount is the number of levels there are in total, not the 2 that were asked
  // for and returned.
  EXPECT_EQ(panelField(window, "MaxCount"), std::to_string(all.size()));
  EXPECT_EQ(panelField(askPanels(market, 35, {{"StockCode", "nope"}}), "ErrorNo"), "-1");
}

TEST(SimQuotePanels, LargeOrdersClassTheDaysActiveTrades) {
  auto market = marketAt(120);
  const SimStock& stock = *findSimStock("600000");
  const SimLargeOrderClasses c = simLargeOrderClasses(stock, *market);
  const SimAnswer answer = askPanels(market, 20119, {{"StockCode", "600000"}, {"DeviceType", "0"}, {"MaxCount", "8"}});
  std::vector<std::vector<std::string>> rows;
  // Every line ends in a bar, which is cut off before splitting so that it does not add an empty
  // last cell.
  for (const std::string& line : sys::split(panelField(answer, "Grid"), "\r\n"))
    if (!line.empty()) rows.push_back(sys::split(line.substr(0, line.size() - 1), "|"));
  // Two blocks of six, buys then sells, each with two heading rows and four size classes; hence
  // the classes start at rows 2 and 8. Asserted because the rows are indexed up to 11 below.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"买入", "主动买入(手)"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"卖出", "主动卖出(手)"}));
  int64_t trades = 0, hands = 0;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rows[2 + k], (std::vector<std::string>{kSimLargeClassNames[k], std::to_string(c.buyCount[k]),
                                                     std::to_string(c.buyHands[k])}));
    EXPECT_EQ(rows[8 + k], (std::vector<std::string>{kSimLargeClassNames[k], std::to_string(c.sellCount[k]),
                                                     std::to_string(c.sellHands[k])}));
    trades += c.buyCount[k] + c.sellCount[k];
    hands += c.buyHands[k] + c.sellHands[k];
  }
  // Every trade but the day's first is a buy or a sell.
  EXPECT_EQ(trades + 1, static_cast<int64_t>(simDayTicks(stock, *market).size()));
  EXPECT_GT(hands, 0);
  const std::string colours = sys::base64Decode(panelField(answer, "BinData")).value_or(std::string());
  const auto other = sys::split(panelField(answer, "Level2Bin"), "\r\n");
  // Splitting leaves an empty piece after the last line break, which the minus one drops. The
  // colours open with two bytes that belong to no row, so ten rows would need twelve bytes.
  EXPECT_EQ(colours.size(), 2 + (other.size() - 1)) << "one colour byte per Level2Bin row";
}

TEST(SimQuotePanels, TheClientsIndexCodesAndTheHangSengIndex) {
  auto market = marketAt(100);
  // The client's codes name the exchange indices' own series, K-line and intraday alike.
  for (const auto& [client, own] : {std::pair{"1A0001", "999999"}, std::pair{"2A01", "399001"}}) {
    SCOPED_TRACE(client);
    // Compares pointers: both codes must lead to the very same stock entry, not to an equal copy.
    EXPECT_EQ(findSimStock(client), findSimStock(own));
    for (int action : {64, 20109}) {
      const std::vector<std::pair<std::string, std::string>> fields = {{"StartPos", "0"}, {"MaxCount", "100"}};
      // The two requests differ in the code alone, so any difference between the grids would come
      // from the code.
      auto mine = fields, theirs = fields;
      mine.emplace_back("StockCode", client);
      theirs.emplace_back("StockCode", own);
      const SimAnswer a = askPanels(market, action, mine);
      EXPECT_GE(sys::intValue(panelField(a, "ErrorNo")), 0) << action;  // the trend's is its point count
      EXPECT_FALSE(panelField(a, "Grid").empty()) << action;
      EXPECT_EQ(panelField(a, "Grid"), panelField(askPanels(market, action, theirs), "Grid")) << action;
    }
  }
  const SimStock* hsi = findSimStock("HSI");
  ASSERT_NE(hsi, nullptr);
  // The mask keeps the top four of the sixteen bits. The 8192 that the ticker test expects for
  // this index is 0x2000 and matches; the 4352 of the Shanghai index is 0x1100 and would give
  // 0x1000.
  EXPECT_EQ(hsi->marketType & 0xF000, 0x2000);
  EXPECT_GT(sys::intValue(panelField(askPanels(market, 20109, {{"StockCode", "HSI"}}), "ErrorNo")), 0);
}

TEST(SimQuotePanels, IndexTickerLinesAndColours) {
  auto market = marketAt(100);
  const SimAnswer answer = askPanels(market, 20401, {{"Grid", "1A0001,HSI"}, {"MaxCount", "2"}});
  const std::vector<std::string> lines = sys::split(panelField(answer, "Grid"), "\r\n");
  ASSERT_EQ(lines.size(), 4u);  // titles, two indices, the empty end
  EXPECT_EQ(lines[0], "名称|最新|涨跌|涨幅|代码|");
  const std::vector<std::string> first = sys::split(lines[1], "|");
  // Guards the cells read below, up to index 4.
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first[0], "SH.上证指数");
  EXPECT_EQ(first[4], "1A0001");
  EXPECT_EQ(sys::split(lines[2], "|")[0], "HK.恒生指数");
  EXPECT_EQ(panelField(answer, "StockNameIndex"), "0");
  EXPECT_EQ(panelField(answer, "NewPriceIndex"), "1");
  EXPECT_EQ(panelField(answer, "UpDownIndex"), "2");
  EXPECT_EQ(panelField(answer, "UpDownPIndex"), "3");
  EXPECT_EQ(panelField(answer, "StockCodeIndex"), "4");
  // One market number per index, in the order of the codes in the request.
  EXPECT_EQ(panelField(answer, "NewMarketNo"), "4352|8192");
  const std::string colours = sys::base64Decode(panelField(answer, "BinData")).value_or(std::string());
  // Two leading bytes, then one byte for each of the five columns of the title line and of the two
  // index lines, 17 in all.
  EXPECT_EQ(colours.size(), 2u + 5 + 5 + 5);
  // The price's colour follows the change.
  const bool up = first[2][0] == '+' && first[2] != "+0.00";
  const bool down = first[2][0] == '-';
  // Index 8: past the two leading bytes and the five of the titles, then column 1, the price of
  // the first index. The cast is needed because a plain char may be signed, and 0xE0 would then
  // compare as -32.
  const auto priceByte = static_cast<unsigned char>(colours[2 + 5 + 1]);
  // A change of +0.00 carries a plus sign but counts as unchanged, so it takes the third colour.
  EXPECT_EQ(priceByte, up ? 0xE0 : down ? 0x1C : 0xDB);
  // Unknown codes give no line.
  EXPECT_EQ(sys::split(panelField(askPanels(market, 20401, {{"Grid", "nope"}}), "Grid"), "\r\n").size(), 2u);
}

TEST(SimQuotePanels, FinanceFiguresAreNameValueRowsFixedByTheCode) {
  auto market = marketAt(75);
  const SimAnswer answer = askPanels(market, 37, {{"StockCode", "600000"}, {"StartPos", "0"}, {"MaxCount", "30"}});
  const std::vector<std::string> items = simFinanceItems(*findSimStock("600000"));
  // The request above asks for up to 30 rows, so the whole list fits into one answer and can be
  // compared directly.
  EXPECT_EQ(items.size(), 30u);
  std::string grid = panelField(answer, "Grid");
  std::vector<std::string> rows;
  for (const std::string& line : sys::split(grid, "\r\n"))
    if (!line.empty()) rows.push_back(line.substr(0, line.size() - 1));  // the trailing "|"
  EXPECT_EQ(rows, items);
  for (const char* name : {"每股收益", "每股净资产", "净资产收益率", "总股本", "流通股本"}) {
    bool found = false;
    // rfind from position 0 tests whether the item starts with the name; the colon keeps a longer
    // name with the same beginning from matching.
    for (const std::string& item : items) found = found || item.rfind(std::string(name) + ":", 0) == 0;
    EXPECT_TRUE(found) << name;
  }
  EXPECT_EQ(simFinanceItems(*findSimStock("600000")), items) << "the same every run";
  EXPECT_NE(simFinanceItems(*findSimStock("000001")), items);
  const SimAnswer few = askPanels(market, 37, {{"StockCode", "600000"}, {"StartPos", "0"}, {"MaxCount", "3"}});
  EXPECT_EQ(sys::split(panelField(few, "Grid"), "\r\n").size(), 4u) << "three rows and the empty end";
}

// One company in every view: the share counts, net assets per share and PE of a company
// share's quote record (the 盘口 rows) print as its finance rows (资讯 › 财务) do, and the PE is
// the previous close over the earnings per share. A security without a company (an index,
// futures, a fund, a repo, a currency pair) has no finance rows: the client shows its empty
// state.
TEST(SimQuotePanels, TheQuoteRecordAndTheFinanceRowsTellOneCompany) {
  auto market = marketAt(75);
  for (const char* code : {"600000", "000001", "688001", "00700", "00005", "08001"}) {
    SCOPED_TRACE(code);
    TNewPriceData record{};
    qzrParsePriceData(record, panelField(askPanels(market, 43, {{"StockCode", code}}), "BinData"));
    std::map<std::string, std::string> rows;
    for (const std::string& item : simFinanceItems(*findSimStock(code))) {
      const std::size_t colon = item.find(':');
      // Splits at the first colon only, so a value may hold further ones. A name that is missing
      // later reads as an empty string from the map and fails its comparison.
      rows[item.substr(0, colon)] = item.substr(colon + 1);
    }
    // The record counts shares in units of ten thousand. The cast comes before the multiplication
    // so that the product is formed in 64 bits: 500000 units are 5000000000 shares, more than 32
    // bits can hold.
    EXPECT_EQ(rows["总股本"], qzrAmountStringULL(static_cast<uint64_t>(record.nTotalShares) * 10000) + "股");
    EXPECT_EQ(rows["流通股本"], qzrAmountStringULL(static_cast<uint64_t>(record.nFloatShares) * 10000) + "股");
    // Net assets are in ten-thousandths, so 123456 prints as 12.35; the PE below is in
    // thousandths, so 6543 prints as 6.54.
    EXPECT_EQ(rows["每股净资产"], sys::sprintf("%.2f", record.nNetAssets / 10000.0) + "元");
    EXPECT_EQ(rows["市盈率(动)"], sys::sprintf("%.2f", record.nPERatio / 1000.0));
    const double eps = sys::doubleValue(rows["每股收益"]);
    // The earnings come from printed, rounded text, so PE times earnings only comes near the
    // previous close. One percent of that close is allowed: 0.1025 for a close of 10.25.
    EXPECT_NEAR(record.nPERatio / 1000.0 * eps, record.nPreClosePrice / 1000.0, 0.01 * record.nPreClosePrice / 1000.0);
  }
  for (const char* code : {"999999", "HSI", "IF2612", "TF2612", "AU2612", "CL2612", "HSI2612", "NDX", "USDCNY", "AG9999",
                           "510050", "519888", "159915", "131810"}) {
    SCOPED_TRACE(code);
    const SimAnswer answer = askPanels(market, 37, {{"StockCode", code}, {"StartPos", "0"}, {"MaxCount", "30"}});
    // Having no company is not an error: the code is known and the answer succeeds with no rows,
    // unlike the -1 that price levels give for an unknown code.
    EXPECT_EQ(panelField(answer, "ErrorNo"), "0");
    EXPECT_EQ(panelField(answer, "Grid"), "");
  }
}

}  // namespace
}  // namespace sim
