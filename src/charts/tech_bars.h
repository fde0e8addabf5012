// Short names for the bar fields the indicator calculations read: O, H, L, C and V of bar i.
#pragma once
#include <cstdint>
#include <vector>

#include "charts/qzr_tech_value.h"

namespace tech {

using Bars = std::vector<qzrTechValue>;

inline int64_t O(const Bars& b, std::size_t i) { return b[i].nOpenPrice; }
inline int64_t H(const Bars& b, std::size_t i) { return b[i].nHighPrice; }
inline int64_t L(const Bars& b, std::size_t i) { return b[i].nLowPrice; }
inline int64_t C(const Bars& b, std::size_t i) { return b[i].nClosePrice; }
inline double V(const Bars& b, std::size_t i) { return b[i].ulTotal_h; }

}  // namespace tech
