// Daily K-line bars for the drawing benchmarks: a deterministic random walk around 20 yuan
// (prices in thousandths), the same series for the same seed.
//
// Header-only: for the benchmark programs that link the chart libraries.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "charts/qzr_tech_value.h"

namespace qzrbench {

inline std::vector<qzrTechValue> klineWalk(int count, std::uint32_t seed) {
  std::vector<qzrTechValue> out;
  double price = 20000;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525 + 1013904223;
    const double step = (static_cast<int>(seed >> 16) % 801 - 400) * 0.5;
    qzrTechValue v;
    v.ulTime = 20200101 + static_cast<std::uint32_t>((i / 28) % 12 * 100 + i % 28);
    v.nOpenPrice = static_cast<std::int32_t>(price);
    price = std::max(1000.0, price + step);
    v.nClosePrice = static_cast<std::int32_t>(price);
    v.nHighPrice = std::max(v.nOpenPrice, v.nClosePrice) + static_cast<std::int32_t>(seed % 200);
    v.nLowPrice = std::min(v.nOpenPrice, v.nClosePrice) - static_cast<std::int32_t>((seed >> 8) % 200);
    v.ulTotal_h = 100000 + (seed % 50000) * 10.0;
    v.nVolume = 100;
    out.push_back(v);
  }
  return out;
}

}  // namespace qzrbench
