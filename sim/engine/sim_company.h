// The company behind a security of the simulated market: the figures its quote record (43,
// 44, 64, 20109) and its finance rows (37) both show, so the two never disagree. Only company
// shares have one: A shares and Hong Kong shares; an index, a fund, a repo, a futures
// contract, an outer-market security or a currency pair has none.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/engine/sim_market.h"

namespace sim {

struct SimCompany {
  double eps;        // earnings per share, yuan
  double bookValue;  // net assets per share, yuan
  double shares;     // total shares, hundred millions, whole ten thousands
  double floating;   // tradable shares, hundred millions, whole ten thousands
  // Price over earnings at the previous close, as the record's PE and the 市盈率 row show it.
  double pe(const SimStock& stock) const;
};

std::optional<SimCompany> simCompany(const SimStock& stock);

// A number fixed by the code and the item: a well-mixed hash, and a figure in [low, high).
uint64_t simCompanySeed(std::string_view code, uint64_t item);
double simCompanyFigure(std::string_view code, uint64_t item, double low, double high);

}  // namespace sim
