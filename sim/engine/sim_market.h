// Deterministic market data of the simulated quote server: a small universe of stocks,
// their K-line bars per cycle and their intraday minutes, made from a seed per stock so
// every run answers the same. Serves the K-line (64) and intraday trend (20109) actions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

struct SimStock {
  std::string code;
  std::string name;
  int marketType;
  int32_t preClose;  // previous close, thousandths
};

const std::vector<SimStock>& simStocks();
const SimStock* findSimStock(std::string_view code);

// The handler rows of the market data actions.
std::vector<SimHandlerRow> marketHandlers();

}  // namespace sim
