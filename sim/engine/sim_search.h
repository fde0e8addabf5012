// The stock search of the simulated quote server (action 32): the typed text (StockCode) is
// matched against the served stocks' codes by prefix, against their pinyin initials by prefix
// (ignoring case) and against their names as a part of the name. The exchange indices are
// found under the client's codes "1A0001" and "2A01".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

// The most results one answer holds: a screenful of result rows.
inline constexpr int kSimSearchResultsMax = 15;

// The stocks the text finds: the one whose code is the text first, then in the served list's
// order those whose code begins with it, then initials, then names (each stock once), at most
// kSimSearchResultsMax. Empty text finds nothing.
std::vector<SimStock> simSearchStocks(std::string_view text);

// Action 32: BinData "code|name|code|name|...|", NewMarketNo the types joined by "|", and
// for a single result its type in stockType as well. No result: an empty BinData.
SimAnswer simStockSearchAnswer(const SimRequest& request);

}  // namespace sim
