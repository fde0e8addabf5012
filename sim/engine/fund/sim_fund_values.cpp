/*
 * Converts the fund ledger's fixed-scale integers to and from decimal text, builds refusal answers
 * and checks the paging fields of list requests. A list first calls fundPagingRefusal and then
 * fundMaxRows, which clamps an unreadable count to one row and reports no error. Nothing here
 * keeps state.
 */
#include "sim/engine/fund/sim_fund_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/sys/text.h"
#include "sim/engine/sim_decimal.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

SimAnswer fundRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

std::string fundText(const sys::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::optional<int64_t> fundUnits(const std::string& text, int decimals) { return simDecimalUnits(text, decimals); }

std::string fundFormat(int64_t units, int decimals) {
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = units < 0;
  // Adding one before negating keeps the smallest int64 value from overflowing.
  const uint64_t magnitude = negative ? static_cast<uint64_t>(-(units + 1)) + 1 : static_cast<uint64_t>(units);
  // The remainder is padded with zeros to the number of decimals: 1205 units with 2 decimals give
  // "12.05", and -5 gives "-0.05".
  return fmt::format("{}{}.{:0{}}", negative ? "-" : "", magnitude / static_cast<uint64_t>(scale),
                     magnitude % static_cast<uint64_t>(scale), decimals);
}

int64_t fundCentsOf(double money) { return std::llround(money * 100); }

std::optional<SimAnswer> fundPagingRefusal(const SimRequest& request, const char* countName) {
  if (auto missing = simTradeMissingField(request, {"StartPos", countName})) return missing;
  const std::string start = request.field("StartPos");
  if (start != "0" && start != "1") return fundRefusal(-1, "StartPos 不正确");
  const std::string count = request.field(countName);
  if (count.empty() || sys::intValue(count) <= 0) return fundRefusal(-1, std::string(countName) + " 不正确");
  return std::nullopt;
}

std::size_t fundMaxRows(const SimRequest& request, const char* countName) {
  return static_cast<std::size_t>(std::max(1, sys::intValue(request.field(countName))));
}

}  // namespace sim
