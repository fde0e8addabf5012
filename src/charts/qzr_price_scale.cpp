/*
 * Sorts market types into price families and derives from them the divisor and decimals of prices.
 */
#include "charts/qzr_price_scale.h"

namespace {

// Ten-thousandths: the scale of the forex family's prices.
constexpr int32_t kForexPricePower = 4;

}  // namespace

qzrPriceFamily qzrPriceFamilyOf(int32_t marketType) {
  // As unsigned, a negative type becomes a large number and cannot pass the t < 70 test.
  const auto t = static_cast<uint32_t>(marketType);
  const uint32_t group = t & 0xF000u;
  const uint32_t kind = t & 0x0F00u;
  const uint32_t last = t & 0x000Fu;
  // The order of tests matters: 16 and 32 would otherwise be Stock and 90 OuterMarket, and 0x4600
  // must be tested before the 0x4000 group. Type 0x1100 is an Index, 0x1101 a Stock.
  if (t == 16 || t == 32 || t == 90 || (group == 0x1000u && kind != 0 && (last == 0 || last == 0xE)))
    return qzrPriceFamily::Index;
  if (t < 70 || t == 210 || t == 211 || group == 0x1000u) return qzrPriceFamily::Stock;
  if ((t >= 110 && t <= 112) || group == 0x2000u) return qzrPriceFamily::HongKong;
  if ((t >= 113 && t <= 116) || (t & 0xFFF0u) == 0x4600u) return qzrPriceFamily::Fund;
  if ((t >= 70 && t <= 79) || group == 0x4000u) return qzrPriceFamily::Futures;
  if ((t >= 90 && t <= 109) || group == 0x5000u) return qzrPriceFamily::OuterMarket;
  if ((t >= 80 && t <= 89) || group == 0x8000u) return qzrPriceFamily::Forex;
  return qzrPriceFamily::None;
}

int32_t qzrPriceDivisorOf(int32_t marketType) {
  return qzrPriceFamilyOf(marketType) == qzrPriceFamily::Forex ? 10000 : 1000;
}

int32_t qzrPriceScale::divisor() const {
  int32_t d = 1;
  // A power of 0 or less gives 1; above 9 the product no longer fits in int32_t.
  for (int32_t k = 0; k < power; ++k) d *= 10;
  return d;
}

qzrPriceScale qzrHeadPriceScale(int32_t marketType, qzrPriceScale head, int32_t recordDecimals) {
  if (qzrPriceFamilyOf(marketType) != qzrPriceFamily::Forex) return head;
  return {kForexPricePower, recordDecimals > 0 ? recordDecimals : head.decimals};
}
