/*
 * Builds the display texts of prices, changes and amounts, and works out changes so that they
 * agree with those texts. Prices arrive as integers with a divisor and are rounded in integer
 * arithmetic, halves away from zero. The comparison and change functions apply the same rounding
 * before they judge a difference, so a change to the rounding in one place must be made in the
 * other. Amounts go through double and switch unit by size. The functions keep no state.
 */
#include "charts/qzr_quote_text.h"

#include "charts/qzr_tech_indicator_table.h"
#include "charts/tech_math.h"

#include <cstdlib>

#include <fmt/format.h>

namespace {

// With 18 places the largest 64-bit value times 10^18, doubled for rounding, is about 1.8e37 and
// fits a signed 128-bit integer; 19 places could overflow it. The fraction also still fits 64
// bits.
constexpr int32_t kMaxDecimals = 18;

// Counts in units of ten thousand: 12345 reads "1.23万".
std::string wan(double v) { return fmt::format("{:.2f}万", v / 10000.0); }
std::string yi(double v) { return fmt::format("{:.2f}亿", v / 100000000.0); }

// The limits belong to the smaller unit: 10000 prints as it is, and 100000000 still reads
// "10000.00万".
std::string unsignedAmount(uint64_t value) {
  if (value <= 10000) return std::to_string(value);
  if (value <= 100000000) return wan(static_cast<double>(value));
  return yi(static_cast<double>(value));
}

}  // namespace

std::string qzrPriceString(int64_t value, int64_t /*ignored*/, int32_t decimals, int32_t divisor) {
  if (value == 0 || value == tech::kNoValue) return "-";
  // Whole units are cut, not rounded: 1999 with divisor 1000 reads "1". A zero divisor prints as
  // zero rather than dividing.
  if (decimals < 1) return std::to_string(divisor == 0 ? 0 : value / divisor);
  if (divisor == 0) return fmt::format("{:.{}f}", 0.0, decimals);
  const int32_t places = std::min(decimals, kMaxDecimals);
  // value / divisor rounded to `places` decimals, halves away from zero, in exact integers.
  __int128 scale = 1;
  for (int32_t i = 0; i < places; ++i) scale *= 10;
  __int128 num = static_cast<__int128>(value) * scale;
  __int128 den = divisor;
  const bool negative = (num < 0) != (den < 0);
  if (num < 0) num = -num;
  if (den < 0) den = -den;
  // Adding half the divisor before dividing rounds halves up, and both sides are doubled to keep
  // that half an integer. For 1555, divisor 1000 and 2 decimals: (311000 + 1000) / 2000 = 156,
  // printed "1.56".
  const __int128 q = (num * 2 + den) / (den * 2);
  const auto whole = static_cast<unsigned long long>(q / scale);
  const auto frac = static_cast<unsigned long long>(q % scale);
  // The sign is dropped when the result rounds to zero, so -4 over 1000 reads "0.00" and not
  // "-0.00". The fraction is padded on the left, or 1.05 would read "1.5".
  std::string text = fmt::format("{}{}.{:0{}d}", negative && q != 0 ? "-" : "", whole, frac, places);
  if (decimals > places) text.append(static_cast<std::size_t>(decimals - places), '0');
  return text;
}

// Compares the finished texts first, and the raw values only when these differ. Zero and the
// no-value mark both print "-", so they count as equal.
int qzrComparePrinted(int64_t value, int64_t base, int32_t decimals, int32_t divisor) {
  if (qzrPriceString(value, 0, decimals, divisor) == qzrPriceString(base, 0, decimals, divisor)) return 0;
  return value > base ? 1 : value < base ? -1 : 0;
}

int64_t qzrPrintedChange(int64_t value, int64_t base, int32_t decimals, int32_t divisor) {
  if (divisor <= 0) return value - base;
  // Prices of no decimals print as whole units, cut towards zero.
  if (decimals < 1) return (value / divisor - base / divisor) * divisor;
  int64_t shown = 1;
  // Stops once the power of ten passes the divisor, so a large decimals value cannot overflow it.
  for (int32_t i = 0; i < decimals && shown <= divisor; ++i) shown *= 10;
  if (shown >= divisor || divisor % shown != 0) return value - base;
  // The price units in one step of the last printed digit: divisor 1000 with 2 decimals gives 10.
  // A value of 1566 over 1555 rounds to 157 and 156 steps, so the change is 10, not 11.
  const int64_t unit = divisor / shown;
  // Halves away from zero, as the price texts round.
  const auto rounded = [unit](int64_t v) {
    // Rounds the magnitude and puts the sign back afterwards, so negative values mirror positive
    // ones.
    const int64_t units = (v < 0 ? -v : v) * 2 / unit;
    const int64_t whole = (units + 1) / 2;
    return v < 0 ? -whole : whole;
  };
  return (rounded(value) - rounded(base)) * unit;
}

int64_t qzrPrintedRecordChange(int64_t last, int64_t change, int32_t decimals, int32_t divisor) {
  // Tested before the base is derived, since subtracting the mark from the last price would give a
  // meaningless base.
  if (change == tech::kNoValue) return change;
  return qzrPrintedChange(last, last - change, decimals, divisor);
}

std::string qzrChangeString(int64_t value, int32_t decimals, int32_t divisor) {
  if (value != 0) return qzrPriceString(value, 0, decimals, divisor);
  return decimals < 1 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

std::string qzrAmountString(int64_t value) {
  // Negating as unsigned is defined even for the lowest 64-bit value, whose magnitude has no
  // signed form. The size picks the unit and the sign is kept: -20000 reads "-2.00万".
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude <= 10000) return std::to_string(value);
  if (magnitude <= 100000000) return wan(static_cast<double>(value));
  return yi(static_cast<double>(value));
}

std::string qzrAmountStringU(uint64_t value) { return unsignedAmount(value); }
std::string qzrAmountStringULL(uint64_t value) { return unsignedAmount(value); }

std::string qzrAmountStringF(float value) {
  const double v = value;
  // Unlike the integer amounts, a small value here also gets two decimals.
  if (v <= 10000) return fmt::format("{:.2f}", v);
  if (v <= 100000000) return wan(v);
  return yi(v);
}

// The numbers do not follow the length of the cycle: one minute is 90, five minutes is 1. A number
// not listed gets the general word "周期".
std::string qzrKLineCycleName(int32_t cycle) {
  switch (cycle) {
    case 0: return "日线";
    case 90: return "1分钟";
    case 1: return "5分钟";
    case 2: return "15分钟";
    case 3: return "30分钟";
    case 4: return "60分钟";
    case 5: return "周线";
    case 6: return "月线";
    case 7: return "自定日线";
    case 8: return "自定分钟线";
    case 200: return "复权";
    case 201: return "纵横决胜";
    default: return "周期";
  }
}

std::string qzrTechIndexName(int32_t id) {
  const qzrTechIndicator* row = qzrFindTechIndicator(id);
  return row ? row->name : "";
}

int64_t qzrGetMaxDiff(int64_t base, int64_t high, int64_t low) {
  // With both at 0 the formula would return the size of the base itself.
  if (high == 0 && low == 0) return 2;
  // The larger distance wins, so both ends fit: base 100, high 130 and low 90 give 30. When high
  // and low both equal a non-zero base the result is 0, not 2.
  return std::max(std::llabs(high - base), std::llabs(base - low));
}
