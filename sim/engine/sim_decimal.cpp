/*
 * Reads typed decimal text as scaled integers by digit arithmetic alone; the whole-number reader
 * refuses a point, then uses the same parser at scale 0.
 */
#include "sim/engine/sim_decimal.h"

#include <algorithm>

namespace sim {

std::optional<int64_t> simDecimalUnits(const std::string& text, int decimals) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string part = point == std::string::npos ? std::string() : text.substr(point + 1);
  if ((whole.empty() && part.empty()) || part.size() > static_cast<std::size_t>(decimals)) return std::nullopt;
  auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  if (!digits(whole) || !digits(part)) return std::nullopt;
  const std::size_t first = whole.find_first_not_of('0');
  // Leading zeros do not count towards the limit, so fifteen digits such as "000000000000012"
  // still pass as 12.
  if (first != std::string::npos && whole.size() - first > kSimDecimalMaxIntegerDigits) return std::nullopt;
  int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  // Decimals not typed count as zeros: ".5" at 2 goes 0, 5, 50, and "5." gives 500.
  for (int i = 0; i < decimals; ++i) value = value * 10 + (i < static_cast<int>(part.size()) ? part[static_cast<std::size_t>(i)] - '0' : 0);
  return value;
}

std::optional<int64_t> simWholeUnits(const std::string& text) {
  if (text.find('.') != std::string::npos) return std::nullopt;
  return simDecimalUnits(text, 0);
}

}  // namespace sim
