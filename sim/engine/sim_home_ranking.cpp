/*
 * Builds one window of the A-share ranking. The rows are sorted before the window is cut, so
 * StartPos counts places in the ranking. One loop then writes a share's grid line, colour bytes
 * and market type together, which keeps the three in the same order.
 */
#include "sim/engine/sim_home_ranking.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "charts/qzr_quote_text.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_lists.h"

namespace sim {

namespace {

// The name without a market prefix ("SZ.").
std::string homeRankingName(const std::string& name) {
  // Cuts at the first dot; a name without one comes back whole.
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

SimAnswer simHomeRankingAnswer(const SimRequest& request, const SimMarket& market) {
  std::vector<SimListRow> rows = simMarketListRows(0x1001, market.now());
  // Change percentage, highest first unless Direction asks for the lowest first.
  simSortListRows(rows, 0, request.field("Direction") != "1");
  const int64_t total = static_cast<int64_t>(rows.size());
  // Both bounded by the list before they are added: a start and a count near 2^63 would overflow.
  const int64_t start = std::clamp<int64_t>(sys::longLongValue(request.field("StartPos")), 1, total + 1);
  int64_t count = sys::longLongValue(request.field("MaxCount"));
  // The 2 is not bounded by the list; the loop's own test against total covers a shorter one.
  count = count < 1 ? 2 : std::min(count, total);

  constexpr char kUp = static_cast<char>(kSimListRiseColour), kDown = static_cast<char>(kSimListFallColour),
                 kLevel = static_cast<char>(kSimListFlatColour);
  std::string grid = "名称|最新|涨跌|涨幅|代码|\r\n";
  // The initializer list keeps the two leading zero bytes, at which a plain C string would end.
  std::string colours = {'\0', '\0', kLevel, kLevel, kLevel, kLevel, kLevel};
  std::string types;
  for (int64_t i = start - 1; i < total && i < start - 1 + count; ++i) {
    const SimListRow& row = rows[static_cast<std::size_t>(i)];
    const int32_t change = simListChange(row);
    // The sign comes from change and the digits from its absolute value, so a level share shows no
    // sign there, while a percentage of 0 prints as "+0.00%".
    grid += fmt::format("{}|{}|{}{}|{:+.2f}%|{}|\r\n", homeRankingName(row.name), simListPrice(row, row.last),
                        change > 0 ? "+" : change < 0 ? "-" : "",
                        qzrChangeString(std::abs(change), row.decimals, row.divisor), row.changePercent(), row.code);
    const char move = change > 0 ? kUp : change < 0 ? kDown : kLevel;
    // Name and code stay level; price, change and percentage share one colour.
    colours += std::string{kLevel, move, move, move, kLevel};
    types += (types.empty() ? "" : "|") + std::to_string(row.marketType);
  }
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("MaxCount", std::to_string(total))
      .set("Grid", grid)
      .set("BinData", sys::base64Encode(colours))
      .set("StockNameIndex", "0")
      .set("NewPriceIndex", "1")
      .set("UpDownIndex", "2")
      .set("UpDownPIndex", "3")
      .set("StockCodeIndex", "4")
      .set("NewMarketNo", types);
}

}  // namespace sim
