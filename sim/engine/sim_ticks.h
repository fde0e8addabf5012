// The tick list of the simulated quote server (action 44): a security's trades of the day,
// made from the same minutes the intraday trend serves, up to where the market clock stands
// in its family's day. Each minute's volume is split into one to four trades at seconds of
// that minute whose prices walk from the previous minute's price to the minute's own (the
// opening slot is one trade at the open); indices have one snapshot per minute and no
// seconds. Position 0 of a request is the
// newest trade: a window lists trades newest first, so a list opened at 0 shows the latest.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

// One trade: clock time, price in thousandths, volume in shares, direction (1 at a higher
// price than the trade before, 2 at a lower one, a seeded 1 or 2 at the same price, 0 for
// the day's first trade).
struct SimTick {
  uint8_t hour = 0, minute = 0, second = 0;
  int32_t price = 0;
  int32_t volume = 0;
  uint8_t flag = 0;
  bool operator==(const SimTick&) const = default;
};

// Whether the security's ticks carry seconds (every family but indices).
bool simTicksHaveSeconds(int marketType);

// The security's trades of its day as the market stands, oldest first. A minute still running
// has traded only the trades of its first half minute.
std::vector<SimTick> simDayTicks(const SimStock& stock, const SimMarket& market);

// The most trades one answer holds, whatever MaxCount asks.
inline constexpr int kSimTicksPerAnswerMax = 500;

// Action 44: the window of StartPos and MaxCount (newest first), the total in MaxCount, the
// head in BinData, the quote record in WTAccount and the seconds in Level2Bin.
SimAnswer simTickAnswer(const SimRequest& request, const SimMarket& market);

}  // namespace sim
