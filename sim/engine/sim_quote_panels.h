// The quote panels' answers of the simulated quote server: the volume by price of the day
// (action 35), made from the same minutes the intraday trend serves, up to where the market
// clock stands, and a security's key financial figures (action 37), fixed by its code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

// The security's traded volume at each price of its day so far, lowest price first: each
// minute's volume (in shares) counted at the minute's price rounded to the cent (a fund's to
// the tenth of a cent), the unit the panel shows.
std::vector<QzrPriceLevelRecord> simPriceLevels(const SimStock& stock, const SimMarket& market);

// The most levels one answer holds, whatever MaxCount asks.
inline constexpr int kSimPriceLevelsPerAnswerMax = 200;

// Action 35: the levels of StartPos and MaxCount (lowest price first) in Grid, the head in
// BinData, the quote record in WTAccount and the market type in NewMarketNo.
SimAnswer simPriceLevelAnswer(const SimRequest& request, const SimMarket& market);

// The day's active trades of a security by order size so far, from its tick list: counts
// and hands of the trades at a rising price (buys, flag 1) and at a falling one (sells,
// flag 2), each in four classes by hands: 超大 from 2000, 大单 from 800, 中单 from 300,
// 小单 below.
struct SimLargeOrderClasses {
  int64_t buyCount[4] = {}, buyHands[4] = {}, sellCount[4] = {}, sellHands[4] = {};
};
inline constexpr const char* kSimLargeClassNames[4] = {"超大", "大单", "中单", "小单"};
SimLargeOrderClasses simLargeOrderClasses(const SimStock& stock, const SimMarket& market);

// Action 20119: Grid rows buy title, header, four buy classes, sell title, header, four sell
// classes (name, trades, hands); Level2Bin rows of the net hands per class with their share;
// BinData two leading bytes and one colour byte per Level2Bin row.
SimAnswer simLargeOrderAnswer(const SimRequest& request, const SimMarket& market);

// Action 20401 for the index ticker: the codes of the request's Grid ("1A0001,HSI") as a
// title line and one line per known code (name with its market prefix, last price, change,
// change percent, code), the column of each in StockNameIndex and the others, the market
// types in NewMarketNo and one colour byte per title and per column after two leading bytes
// in BinData (red up, green down, light grey level and for the texts).
SimAnswer simIndexTickerAnswer(const SimRequest& request, const SimMarket& market);

// The security's financial figures as "name:value" texts, the same every run, from its
// company (sim_company.h: the share counts, net assets and PE its quote record shows too);
// none for a security without one (an index, a fund, futures, forex).
std::vector<std::string> simFinanceItems(const SimStock& stock);

// Action 37: up to MaxCount of the figures from StartPos, one Grid row each.
SimAnswer simFinanceAnswer(const SimRequest& request);

}  // namespace sim
