/*
 * Decodes price bars, fills in missing years, merges new bars into held ones, and sorts market
 * types and cache file names by rule. Held and new bars share one vector, split at firstNew, which
 * is the vector's size before the new rows were appended. Years have to be completed before
 * merging, because the merge orders and matches bars by year byte first and a bar left at year 0
 * sorts before the others.
 */
#include "charts/qzr_kline_bars.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "platform/sys/format.h"
#include "platform/sys/home.h"

std::size_t qzrAppendKLineBars(std::vector<qzrTechValue>& bars, std::string_view grid, std::string_view years,
                               int32_t unit, bool* ragged) {
  const std::size_t rows = grid.size() / qzrTechValue::kRowSize;
  if (ragged) *ragged = grid.size() % qzrTechValue::kRowSize != 0;
  bars.reserve(bars.size() + rows);
  for (std::size_t i = 0; i < rows; ++i) {
    qzrTechValue bar;
    bar.nVolume = std::max(unit, 1);
    bar.setdata(reinterpret_cast<const uint8_t*>(grid.data()) + i * qzrTechValue::kRowSize);
    // The year is picked by row number, not by bars kept, so a dropped row still uses up its byte
    // and later bars keep their own years.
    if (i < years.size()) bar.uYear = static_cast<uint8_t>(years[i]);
    if (bar.isVaild()) bars.push_back(bar);
  }
  // Dropped rows count too, so this can exceed the number of bars added.
  return rows;
}

void qzrMergeKLineBars(std::vector<qzrTechValue>& bars) {
  if (bars.empty()) return;
  // Total volume comes last so that the fullest form of a bar ends its run. The stable sort lets
  // the later entry win when volumes are equal too, which is the answer's bar over the held one.
  std::stable_sort(bars.begin(), bars.end(), [](const qzrTechValue& a, const qzrTechValue& b) {
    if (a.uYear != b.uYear) return a.uYear < b.uYear;
    if (a.ulTime != b.ulTime) return a.ulTime < b.ulTime;
    return a.ulTotal_h < b.ulTotal_h;
  });
  // Of each run of equal times the last stays; years are not compared here.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (i + 1 < bars.size() && bars[i + 1].ulTime == bars[i].ulTime) continue;
    // Compacting in place is sound because kept never passes i. Times 10, 10, 12 with volumes 5,
    // 9, 3 leave the bars with volumes 9 and 3.
    bars[kept++] = bars[i];
  }
  bars.resize(kept);
}

namespace {

// Bars sort by year byte, then time.
using KLineBarKey = std::pair<uint16_t, uint32_t>;
KLineBarKey klineBarKey(const qzrTechValue& bar) { return {bar.uYear, bar.ulTime}; }

}  // namespace

void qzrCompleteKLineYears(std::vector<qzrTechValue>& bars, std::size_t firstNew, bool newest) {
  firstNew = std::min(firstNew, bars.size());
  // The year of each time among the bars that have one: the latest year of a repeated time
  // for the newest bars, the earliest for an older page.
  std::map<uint32_t, uint16_t> yearOf;
  std::optional<KLineBarKey> fallback;
  for (const qzrTechValue& bar : bars) {
    if (bar.uYear == 0) continue;
    auto [it, added] = yearOf.emplace(bar.ulTime, bar.uYear);
    // If time 100 is held under years 5 and 6, a bar without a year gets 6 among the newest bars
    // and 5 in an older page.
    if (!added) it->second = newest ? std::max(it->second, bar.uYear) : std::min(it->second, bar.uYear);
    const KLineBarKey key = klineBarKey(bar);
    if (!fallback || (newest ? key > *fallback : key < *fallback)) fallback = key;
  }
  if (!fallback) return;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    qzrTechValue& bar = bars[i];
    if (bar.uYear != 0) continue;
    if (auto it = yearOf.find(bar.ulTime); it != yearOf.end()) {
      bar.uYear = it->second;
    } else if (i >= firstNew) {
      // Only the answer's bars take the fallback; a held bar with no match keeps year 0.
      bar.uYear = fallback->first;
    }
  }
}

bool qzrMergeKLineAnswer(std::vector<qzrTechValue>& bars, std::size_t firstNew, bool newest) {
  firstNew = std::min(firstNew, bars.size());
  bool replaced = false;
  // With nothing held or an empty answer there is no span to compare, and only the plain merge
  // runs.
  if (firstNew < bars.size() && firstNew > 0) {
    const auto answer = std::span(bars).subspan(firstNew);
    KLineBarKey low = klineBarKey(answer.front()), high = low;
    std::set<KLineBarKey> sent;
    for (const qzrTechValue& bar : answer) {
      const KLineBarKey key = klineBarKey(bar);
      low = std::min(low, key);
      high = std::max(high, key);
      sent.insert(key);
    }
    const auto held = std::span(bars).first(firstNew);
    const bool olderHeld = std::any_of(held.begin(), held.end(), [&](const auto& bar) { return klineBarKey(bar) < low; });
    const bool oldestHeld = std::any_of(held.begin(), held.end(), [&](const auto& bar) { return klineBarKey(bar) == low; });
    // Held times 1, 3, 5 and a newest answer 2, 4, 6 replace: 1 is older than 2, and 2 is not
    // held. An answer lying wholly after the held bars replaces them as well, so no gap is left
    // between the two.
    replaced = newest && olderHeld && !oldestHeld;
    const auto end = replaced ? bars.begin()
                              : std::remove_if(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(firstNew),
                                               [&](const qzrTechValue& bar) {
                                                 const KLineBarKey key = klineBarKey(bar);
                                                 // With held times 1, 2, 3, 5 and an answer 3, 4, 6,
                                                 // only 5 goes. Time 3 stays twice until the merge
                                                 // below picks one.
                                                 return low <= key && key <= high && !sent.contains(key);
                                               });
    bars.erase(end, bars.begin() + static_cast<std::ptrdiff_t>(firstNew));
  }
  qzrMergeKLineBars(bars);
  return replaced;
}

bool qzrIsFundMarketType(int32_t marketType) {
  return (marketType >= 113 && marketType <= 116) || (marketType & 0xFFF0) == 0x4600;
}

bool qzrIsMoneyFundMarketType(int32_t marketType) {
  return marketType == 116 || ((marketType & 0xFFF0) == 0x4600 && (marketType & 0xF) == 4);
}

bool qzrKLineCacheReadable(int32_t marketType) {
  return !(marketType >= 80 && marketType <= 89) && (marketType & 0xF000) != 0x8000;
}

std::optional<std::string> qzrKLineCachePath(std::string_view code, int32_t marketType, uint64_t exRightsMode) {
  auto path = qzrChartCachePath("Tech", code, marketType);
  // The suffix goes in before the extension, so "ABC_16.data" becomes "ABC_16_1.data"; this relies
  // on qzrChartCachePath ending each name in ".data".
  if (path && exRightsMode != 0) path->insert(path->size() - std::string_view(".data").size(), "_1");
  return path;
}

std::optional<std::string> qzrChartCachePath(std::string_view folder, std::string_view code, int32_t marketType) {
  if (code.empty() || code == "." || code == "..") return std::nullopt;
  // Path separators fail this test, so the code cannot lead out of the folder.
  const bool plain = std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
  if (!plain) return std::nullopt;
  const std::string name = sys::sprintf("%@_%d.data", std::string(code), static_cast<int>(marketType));
  return (sys::Home::libraryDocumentsDir(false) / std::string(folder) / name).string();
}
