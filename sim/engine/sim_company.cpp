/*
 * Derives a share's figures by hashing its code with an item number, so a code gives the same
 * figures on each call and nothing is stored.
 */
#include "sim/engine/sim_company.h"

#include <cmath>

namespace sim {

uint64_t simCompanySeed(std::string_view code, uint64_t item) {
  uint64_t h = 1469598103934665603ULL ^ item;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

double simCompanyFigure(std::string_view code, uint64_t item, double low, double high) {
  // The remainder is at most 999999, so high stays out of reach. A remainder of 250000 between
  // 0.05 and 3.2 gives 0.8375.
  return low + (high - low) * static_cast<double>(simCompanySeed(code, item) % 1000000) / 1000000.0;
}

double SimCompany::pe(const SimStock& stock) const {
  // preClose counts thousandths: 12500 with eps 0.5 gives 12.5 / 0.5 = 25.
  return eps > 0 ? static_cast<double>(stock.preClose) / 1000 / eps : 0;
}

std::optional<SimCompany> simCompany(const SimStock& stock) {
  const auto t = static_cast<uint32_t>(stock.marketType);
  const uint32_t group = t & 0xF000u, kind = t & 0x0F00u, last = t & 0x000Fu;
  // In group 0x1000, 0x1100 is excluded but 0x1101 passes.
  const bool aShare = (t < 70 || t == 210 || t == 211 || group == 0x1000u) && !simIsRepoType(stock.marketType) &&
                      !(t == 16 || t == 32 || (group == 0x1000u && kind != 0 && (last == 0 || last == 0xE)));
  const bool hongKongShare = (t >= 110 && t <= 112) || (group == 0x2000u && last != 0);
  if (!aShare && !hongKongShare) return std::nullopt;
  const std::string_view code = stock.code;
  // Share counts in whole ten thousands, as the record carries them.
  auto tenThousands = [](double hundredMillions) { return std::round(hundredMillions * 10000) / 10000; };
  SimCompany company{};
  company.eps = simCompanyFigure(code, 1, 0.05, 3.2);
  company.bookValue = simCompanyFigure(code, 2, 1.5, 25);
  company.shares = tenThousands(simCompanyFigure(code, 3, 2, 600));
  // The factor stays below 1, so floating never exceeds shares, even after rounding.
  company.floating = tenThousands(company.shares * simCompanyFigure(code, 4, 0.55, 1.0));
  return company;
}

}  // namespace sim
