// The price panel's quote (action 43) of the simulated quote server: one security's quote
// record as the market clock stands, and its level-2 ladder for Hong Kong types that have one.
#pragma once
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

SimAnswer simPriceAnswer(const SimRequest& request, const SimMarket& market);

}  // namespace sim
