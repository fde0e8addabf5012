// Deterministic market data of the simulated quote server: the stocks of the client's stock
// list (resources "stocks.csv", the same source as the client's stock database) plus the
// two exchange indices, their K-line bars per cycle and their intraday minutes, made from a
// seed per stock code so every run answers the same. Serves the K-line (64) and intraday
// trend (20109) actions.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

// Market types as the client's stock identity carries them (answer field "NewMarketNo"):
// 0x1000 stock group, 0x0100 Shanghai / 0x0200 Shenzhen, low four bits 1 for A shares and 0
// for the exchange's index.
inline constexpr int kShanghaiAShare = 0x1101;  // 4353
inline constexpr int kShenzhenAShare = 0x1201;  // 4609
inline constexpr int kShanghaiIndex = 0x1100;
inline constexpr int kShenzhenIndex = 0x1200;

struct SimStock {
  std::string code;
  std::string name;
  int marketType;
  int32_t preClose;  // previous close, thousandths
};

// The previous close of a stock, from its code alone (the same in every run).
int32_t simPreClose(std::string_view code);

// The stocks of a "code,name,initials,market" CSV (first line wins for a repeated code), each
// priced by simPreClose, then the two indices. Only the indices when the CSV is unreadable.
std::vector<SimStock> loadSimStocks(const std::string& csvPath);

// The served stocks: loadSimStocks of the resources folder's "stocks.csv", read on first use.
const std::vector<SimStock>& simStocks();
const SimStock* findSimStock(std::string_view code);

// A stock's turnover of the day in ten thousand yuan by order size, from its minutes: buying
// super-large, large, medium and small orders, then selling in the same classes. Zeros for an
// unknown code.
std::array<double, 8> simOrderSizeAmounts(std::string_view code);

// The handler rows of the market data actions.
std::vector<SimHandlerRow> marketHandlers();

}  // namespace sim
