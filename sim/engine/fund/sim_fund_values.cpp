#include "sim/engine/fund/sim_fund_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// Most integer digits an amount may have: keeps every product of amounts and net values
// far inside 128-bit arithmetic and every amount inside int64.
constexpr std::size_t kFundMaxIntegerDigits = 13;

}  // namespace

SimAnswer fundRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

std::string fundText(const sys::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::optional<int64_t> fundUnits(const std::string& text, int decimals) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string part = point == std::string::npos ? std::string() : text.substr(point + 1);
  if ((whole.empty() && part.empty()) || part.size() > static_cast<std::size_t>(decimals)) return std::nullopt;
  auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  if (!digits(whole) || !digits(part)) return std::nullopt;
  const std::size_t first = whole.find_first_not_of('0');
  if (first != std::string::npos && whole.size() - first > kFundMaxIntegerDigits) return std::nullopt;
  int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  for (int i = 0; i < decimals; ++i) value = value * 10 + (i < static_cast<int>(part.size()) ? part[static_cast<std::size_t>(i)] - '0' : 0);
  return value;
}

std::string fundFormat(int64_t units, int decimals) {
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = units < 0;
  const uint64_t magnitude = negative ? static_cast<uint64_t>(-(units + 1)) + 1 : static_cast<uint64_t>(units);
  return fmt::format("{}{}.{:0{}}", negative ? "-" : "", magnitude / static_cast<uint64_t>(scale),
                     magnitude % static_cast<uint64_t>(scale), decimals);
}

int64_t fundCentsOf(double money) { return std::llround(money * 100); }

std::optional<SimAnswer> fundPagingRefusal(const SimRequest& request, const char* countName) {
  if (auto missing = simTradeMissingField(request, {"StartPos", countName})) return missing;
  const std::string start = request.field("StartPos");
  if (start != "0" && start != "1") return fundRefusal(-1, "StartPos 不正确");
  const std::string count = request.field(countName);
  if (count.empty() || std::atoi(count.c_str()) <= 0) return fundRefusal(-1, std::string(countName) + " 不正确");
  return std::nullopt;
}

std::size_t fundMaxRows(const SimRequest& request, const char* countName) {
  return static_cast<std::size_t>(std::max(1, std::atoi(request.field(countName).c_str())));
}

}  // namespace sim
