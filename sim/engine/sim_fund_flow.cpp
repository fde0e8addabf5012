#include "sim/engine/sim_fund_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "charts/qzr_price_scale.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_market.h"

namespace sim {

namespace {

constexpr int kFundFlowLastSlot = 240;
// The most rows one answer holds (the chart keeps no more points).
constexpr int kFundFlowMaxRows = 1000;

// splitmix64 over a per-stock seed: the flows' own series, apart from the prices'.
struct FundFlowRng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

uint64_t fundFlowSeed(std::string_view code) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  return h ^ (20118ULL << 32);
}

// "09:30" for slot 0, "11:30" for 120, "13:01" for 121, "15:00" for 240.
std::string fundFlowTime(int slot) {
  const int clock = slot <= 120 ? 9 * 60 + 30 + slot : 13 * 60 + (slot - 120);
  return fmt::format("{:02d}:{:02d}", clock / 60, clock % 60);
}

}  // namespace

std::string simFundFlowText(double value) {
  // Rounded to what two decimals show, so a tiny value is "0.00万", never "-0.00万".
  if (std::fabs(value) >= 10000) {
    const double hundredMillions = std::round(value / 100) / 100;
    return fmt::format("{:.2f}亿", hundredMillions == 0 ? 0.0 : hundredMillions);
  }
  const double rounded = std::round(value * 100) / 100;
  return fmt::format("{:.2f}万", rounded == 0 ? 0.0 : rounded);
}

std::vector<SimFundFlowRow> simFundFlowRows(std::string_view code, int lastSlot) {
  std::vector<SimFundFlowRow> rows;
  const SimStock* stock = findSimStock(code);
  if (!stock) return rows;
  const std::vector<SimMinute> day = simDayMinutes(code);
  const int last = std::min(lastSlot, static_cast<int>(day.size()) - 1);
  FundFlowRng rng{fundFlowSeed(code)};
  // Accumulated net flows of super-large, large, medium and small orders.
  std::array<double, 4> held{};
  int32_t previous = stock->preClose;
  const double divisor = simPriceScale(*stock).divisor();
  for (int slot = 0; slot <= last; ++slot) {
    const SimMinute& m = day[static_cast<std::size_t>(slot)];
    // The minute's turnover in ten thousand yuan (the price on its scale times hands of 100).
    const double amount = static_cast<double>(m.price) * m.volume / (divisor * 100);
    const double move = m.price > previous ? 1 : m.price < previous ? -1 : 0;
    previous = m.price;
    // Shares of the turnover by order size, and how far each size leans to buying: big
    // orders with the move, medium ones a little, small ones against it.
    const double superShare = 0.10 + 0.15 * rng.unit();
    const double largeShare = 0.15 + 0.15 * rng.unit();
    const double mediumShare = 0.20 + 0.15 * rng.unit();
    const std::array<double, 4> shares{superShare, largeShare, mediumShare, 1 - superShare - largeShare - mediumShare};
    const std::array<double, 4> leans{0.25, 0.20, 0.05, -0.15};
    for (std::size_t c = 0; c < 4; ++c) {
      held[c] += amount * shares[c] * (leans[c] * move + 0.4 * (rng.unit() - 0.5));
    }
    const uint64_t gaps = rng.next();

    SimFundFlowRow row;
    row.time = fundFlowTime(slot);
    row.values = {held[0] + held[1] + held[2] + held[3], held[0] + held[1], held[1], held[2], held[3]};
    for (std::size_t k = 0; k < row.values.size(); ++k) row.texts[k] = simFundFlowText(row.values[k]);
    // Now and then the server leaves the medium or the small orders out.
    if (gaps % 37 == 5) row.texts[3].clear();
    if (gaps % 41 == 7) row.texts[4].clear();
    rows.push_back(std::move(row));
  }
  return rows;
}

SimAnswer fundFlowAnswer(const SimRequest& request, const SimMarket& market) {
  const std::string code = request.field("StockCode");
  if (!findSimStock(code)) {
    return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此证券:{}", code));
  }
  const int newest = std::clamp(market.now().slot, 0, kFundFlowLastSlot);
  const int start = std::clamp(sys::intValue(request.field("StartPos")), 0, newest + 1);
  const std::vector<SimFundFlowRow> rows = simFundFlowRows(code, newest);

  std::string grid = "时间|净额|主力|大户|中户|散户|\r\n";
  const int end = std::min(newest + 1, start + kFundFlowMaxRows);
  for (int slot = start; slot < end; ++slot) {
    const SimFundFlowRow& row = rows[static_cast<std::size_t>(slot)];
    grid += row.time;
    grid += '|';
    for (const std::string& text : row.texts) {
      grid += text;
      grid += '|';
    }
    grid += "\r\n";
  }
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("StartPos", std::to_string(start))
      .set("MaxCount", std::to_string(newest + 1))
      .set("Grid", grid);
}

}  // namespace sim
