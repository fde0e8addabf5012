// The simulated quote server's fund flows (action 20118): for one stock and the trading day
// so far, minute by minute, how much money flowed in net and by order size, accumulated from
// the opening. The flows are split from the turnover of the stock's simulated minutes, so
// they follow its price: big orders lean with the move, small ones against it.
//
// Answer: "Grid" rows "time|net|main force|large|medium|small|", row 0 a heading, values as
// texts in ten thousand ("-356.80万") or, from a hundred million on, in hundred millions
// ("1.23亿"); now and then the medium or small column is left empty. Row positions are
// minute slots (0 is 09:30). An answer holds the rows from StartPos to the market clock's
// newest minute, at most 1,000 of them (the most a first load asks for with MaxCount): a
// refresh asks from the last point it holds (MaxCount 1) and gets that point again with its
// latest values and every newer minute. A StartPos past the newest minute gets the heading
// only; an unknown code answers ErrorNo -1.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

class SimMarket;

// One minute of fund flows: the accumulated values in ten thousand yuan, and the texts the
// answer carries for them (an empty text is a column the answer leaves empty).
struct SimFundFlowRow {
  std::string time;                 // "09:30" .. "15:00"
  std::array<double, 5> values{};   // net, main force, large, medium, small
  std::array<std::string, 5> texts;
};

// Rows a stock has up to and including minute slot `lastSlot` (0..240), oldest first; none
// for an unknown code. The same every run.
std::vector<SimFundFlowRow> simFundFlowRows(std::string_view code, int lastSlot);

// A value in ten thousand as the answer writes it: "%.2f万", or "%.2f亿" of value / 10000
// when its size reaches 10000.
std::string simFundFlowText(double value);

// Action 20118 as the market clock stands.
SimAnswer fundFlowAnswer(const SimRequest& request, const SimMarket& market);

}  // namespace sim
