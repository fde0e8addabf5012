/*
 * Reads prices digit by digit into an int64_t and writes them back the same way, with no floating
 * point. Both directions clamp the decimals to 0..6, so a tick count only makes sense together
 * with the decimals it was read with.
 */
#include "trade/qzr_trade_price_ticks.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Beyond this many integer digits a price is not a price (and would overflow the ticks).
constexpr std::size_t kPriceTicksMaxIntegerDigits = 10;

}  // namespace

std::optional<int64_t> qzrPriceTicks(const std::string& text, int decimals) {
  decimals = std::clamp(decimals, 0, 6);
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  std::size_t end = text.find_last_not_of(' ') + 1;
  const std::string s = text.substr(start, end - start);
  const std::size_t dot = s.find('.');
  // Without a dot this takes the whole text. A second dot ends up in the fraction and fails the
  // digit check.
  const std::string whole = s.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (whole.size() > kPriceTicksMaxIntegerDigits) return std::nullopt;
  auto digits = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  int64_t ticks = 0;
  for (char c : whole) ticks = ticks * 10 + (c - '0');
  // Missing fraction digits count as 0: "1.2" at 3 decimals goes 1, 12, 120, 1200.
  for (int i = 0; i < decimals; ++i)
    ticks = ticks * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] - '0' : 0);
  return ticks;
}

std::string qzrFormatPriceTicks(int64_t ticks, int decimals) {
  decimals = std::clamp(decimals, 0, 6);
  if (ticks < 0) ticks = 0;
  std::string digits = std::to_string(ticks);
  if (decimals == 0) return digits;
  // Keeps one digit before the point: 5 ticks at 3 decimals become "0005", then "0.005".
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return digits;
}
