// The home page's ranking strip on the simulated quote server: action 20401 without a code
// list answers a window of every A share ranked by change percentage (highest first, or
// lowest first with Direction "1"), in the form the index ticker answers.
#pragma once
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

// StartPos (1-based, 1 when below) and MaxCount (2 when below 1) pick the window; MaxCount
// answers the number of ranked shares; a window past the end has no rows. Grid: a title
// line "名称|最新|涨跌|涨幅|代码|" and one line per share; BinData two leading bytes, then one
// colour byte per title and per cell (red up, green down, grey level); the column of each
// figure in StockNameIndex, NewPriceIndex, UpDownIndex, UpDownPIndex and StockCodeIndex;
// the market types in NewMarketNo.
SimAnswer simHomeRankingAnswer(const SimRequest& request, const SimMarket& market);

}  // namespace sim
