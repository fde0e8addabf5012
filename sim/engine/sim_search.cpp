/*
 * Searches copies of the served stocks in four passes, from exact code to part of the name, and
 * packs the finds into the answer's fields. The order of the passes is the ranking, since add()
 * keeps the first find of each code and ignores everything once the list is full.
 */
#include "sim/engine/sim_search.h"

#include <algorithm>
#include <string>

#include "platform/sys/text.h"

namespace sim {
namespace {

// The served stocks as the search shows them: the two exchange indices under the codes the
// client uses for them.
SimStock searchFace(const SimStock& stock) {
  SimStock face = stock;
  // Matching and duplicate checks use this replaced code, so typing 999999 no longer matches the
  // index by code.
  if (stock.code == "999999") face.code = "1A0001";
  else if (stock.code == "399001") face.code = "2A01";
  return face;
}

}  // namespace

std::vector<SimStock> simSearchStocks(std::string_view text) {
  std::vector<SimStock> found;
  if (text.empty()) return found;
  const std::string upper = sys::toUpper(text);
  auto add = [&](const SimStock& stock) {
    if (static_cast<int>(found.size()) >= kSimSearchResultsMax) return;
    const bool seen = std::any_of(found.begin(), found.end(), [&](const SimStock& s) { return s.code == stock.code; });
    if (!seen) found.push_back(stock);
  };
  std::vector<SimStock> faces;
  for (const SimStock& stock : simStocks()) faces.push_back(searchFace(stock));
  // The security whose code is the text comes first: "00005" finds 汇丰控股 before 000052.
  for (const SimStock& s : faces) {
    // These stocks match the prefix pass again, where add() drops them as seen.
    if (sys::toUpper(s.code) == upper) add(s);
  }
  for (const SimStock& s : faces) {
    if (sys::toUpper(s.code).starts_with(upper)) add(s);
  }
  for (const SimStock& s : faces) {
    if (!s.initials.empty() && s.initials.starts_with(upper)) add(s);
  }
  for (const SimStock& s : faces) {
    // Uses the text as typed, so Latin letters in a name must match in case.
    if (s.name.find(text) != std::string::npos) add(s);
  }
  return found;
}

SimAnswer simStockSearchAnswer(const SimRequest& request) {
  const std::vector<SimStock> found = simSearchStocks(request.field("StockCode"));
  std::string bin;
  std::string types;
  for (const SimStock& s : found) {
    // Each code and name ends with a bar, while the types only have bars between them.
    bin += s.code + "|" + s.name + "|";
    if (!types.empty()) types += "|";
    types += std::to_string(s.marketType);
  }
  SimAnswer answer;
  answer.set("ErrorNo", "0").set("BinData", bin).set("NewMarketNo", types);
  if (found.size() == 1) answer.set("stockType", std::to_string(found.front().marketType));
  return answer;
}

}  // namespace sim
