// The intraday trend of the simulated quote server (action 20109): the trading sessions of
// each family of securities (A shares and indices, Hong Kong, futures with a night session
// across midnight), where the market clock stands in a family's day, and the answer: the
// day's minutes up to the clock as offsets from the day's low, from the position asked on,
// or a past day's minutes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

// A family's trading sessions: start and end as minutes of the day (China time); a session
// that starts in the evening (18:00 or later) belongs to the next trading day and may end
// after midnight.
struct SimTrendSessions {
  std::string periods;  // "09:30|11:30|13:00|15:00|"
  std::vector<std::pair<int, int>> sessions;
  // Minute slots of a day: one for the opening minute and one per trading minute.
  int slots() const;
};

// The sessions of a market type's family: Hong Kong (types 110 to 112 and the 0x2000 group)
// 09:30-12:00 and 13:00-16:00; Hong Kong's index futures (the 0x5F40 group) 09:15-12:00 and
// 13:00-16:30; an outer-market index (0x5100, NDX) New York's day, 22:30-05:00 China time,
// the evening before its trading day; the other futures of the 0x5000 group the Shanghai
// futures day with its night session from 21:00; every other family the A-share day.
const SimTrendSessions& simTrendSessions(int marketType);

// Where a family's day stands at a wall time: the trading day it belongs to and the newest
// slot (the day's last slot after its close and before the next day's open).
struct SimTrendPosition {
  uint32_t date = 0;
  int slot = 0;
  bool running = false;  // the wall time is inside a session: the newest minute is not over
  bool operator==(const SimTrendPosition&) const = default;
};
SimTrendPosition simTrendPosition(const SimTrendSessions& sessions, SimWallTime wall);

// A stock's minutes of one trading day as the trend serves them, every slot of its family's
// day (the clock decides how many are served).
std::vector<SimMinute> simTrendDay(const SimStock& stock, uint32_t date);

// A stock's minutes of its current trading day up to the market clock (at least the opening
// one), as the price panel (43), the trend and the K-line's newest bars carry them: a minute
// still running has traded half its volume so far.
struct SimTrendSoFar {
  uint32_t date = 0;
  std::vector<SimMinute> minutes;
};
SimTrendSoFar simTrendSoFar(const SimStock& stock, const SimMarket& market);

// The calendar date and minute of a slot of a family's trading day (a night session's slots
// fall on the evening before, or after midnight); slots outside the day are taken as its
// first or last.
SimWallTime simTrendSlotWall(const SimTrendSessions& sessions, uint32_t date, int slot);

// The clock text ("21:00", "02:30") of a slot of a family's day.
std::string simTrendSlotTime(const SimTrendSessions& sessions, int slot);

// The level-2 ladder of a Hong Kong security around its last price: sell 10 to sell 6 in
// pairs 0-4, buy 6 to buy 10 in pairs 5-9 (levels 1 to 5 are the quote record's).
TNewPriceDataEx simLevel2Ladder(const SimStock& stock, int32_t last);

// Action 20109 as the market stands; with "BeginDate" (YYYYMMDD) the whole of that past
// trading day (the days of the day bars, each with its own minutes), the current day as it
// stands, and no points for a date that is no trading day up to the current one.
SimAnswer simTrendAnswer(const SimRequest& request, const SimMarket& market);

}  // namespace sim
