/*
 * Decodes the byte strings of a trend answer into minute points and merges them into the points
 * already held. An answer replaces everything from its start position on, so a refresh can resend
 * the latest minutes. The caller checks the grid with qzrTrendGridMatches before merging.
 * Questions about the day's cache go to the K-line cache's functions, so a rule changed there
 * changes here too.
 */
#include "charts/qzr_trend_points.h"

#include <algorithm>

#include "charts/qzr_kline_bars.h"

namespace {

constexpr std::size_t kTrendRecordSize = 12;

// The little-endian 32-bit value at byte `at` (the caller checks the length).
uint32_t trendPointsU32(std::string_view bytes, std::size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return v;
}

// The k-th 4-byte value of an optional array; nothing beyond its data.
std::optional<int32_t> trendPointsNth(const std::optional<std::string>& values, std::size_t k) {
  // The division drops an incomplete value at the end, so the four bytes read are always there.
  if (!values || values->size() / 4 <= k) return std::nullopt;
  return static_cast<int32_t>(trendPointsU32(*values, k * 4));
}

}  // namespace

bool qzrTrendGridMatches(std::string_view grid, int64_t count) {
  return !grid.empty() && grid.size() % kTrendRecordSize == 0 &&
         static_cast<int64_t>(grid.size() / kTrendRecordSize) == count;
}

bool qzrMergeTrendPoints(std::vector<qzrTrendValue>& points, QzrTrendExtremes& extremes, int64_t position,
                         int32_t base, const QzrTrendAnswerPoints& answer) {
  // With 120 points held, position 100 replaces the last 20, position 150 appends straight after
  // the 120th, and a negative one starts over.
  const auto keep = static_cast<std::size_t>(std::clamp<int64_t>(position, 0, static_cast<int64_t>(points.size())));
  points.resize(keep);
  const bool restarted = points.empty();
  if (restarted) extremes = QzrTrendExtremes{};

  const std::size_t count = answer.grid.size() / kTrendRecordSize;
  const auto u32base = static_cast<uint32_t>(base);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = k * kTrendRecordSize;
    qzrTrendValue point;
    // Unsigned addition lets a negative offset wrap as intended: base 1000 with offset 0xFFFFFFFF
    // gives 999. Staying in 32 bits before widening keeps the result comparable with kNoPrice.
    point.ulClosePrice = static_cast<uint32_t>(trendPointsU32(answer.grid, at) + u32base);
    point.ulAvgPrice = static_cast<uint32_t>(trendPointsU32(answer.grid, at + 4) + u32base);
    point.nTotal_h = static_cast<int32_t>(trendPointsU32(answer.grid, at + 8));
    extremes.nMaxVol = std::max(extremes.nMaxVol, point.nTotal_h);
    if (auto lead = trendPointsNth(answer.lead, k)) point.nLead = *lead;
    if (auto held = trendPointsNth(answer.chiCangL, k)) {
      point.nChiCangL = *held;
      extremes.nMaxChiCangL = std::max(extremes.nMaxChiCangL, *held);
      extremes.nMinChiCangL = std::min(extremes.nMinChiCangL, *held);
    }
    points.push_back(point);
  }
  return restarted;
}

std::vector<std::string> qzrTrendTitlePositions(std::string_view title, int64_t position) {
  std::vector<std::string> out;
  if (title.size() < 4) return out;
  const auto n = static_cast<int32_t>(trendPointsU32(title, 0));
  for (int64_t k = 0; k < n; ++k) {
    const std::size_t at = 4 + static_cast<std::size_t>(k) * 2;
    // The count comes from the answer, so the data's real length ends the loop if the count claims
    // more.
    if (at + 2 > title.size()) break;
    const auto v = static_cast<int16_t>(static_cast<unsigned char>(title[at]) |
                                        (static_cast<unsigned char>(title[at + 1]) << 8));
    if (v < 0) continue;
    // Offset 5 at position 100 gives "105"; the sum is narrowed to 16 bits before it becomes text.
    out.push_back(std::to_string(static_cast<int16_t>(v + position)));
  }
  return out;
}

bool qzrIsLevel2MarketType(int32_t marketType) {
  const bool family = (marketType >= 110 && marketType <= 112) || (marketType & 0xF000) == 0x2000;
  // 0x2100 passes and 0x2300 does not. Types 110 to 112 have none of these bits set, so the
  // exclusion touches only the 0x2000 group.
  return family && (marketType & 0x0F00) != 0x0300;
}

bool qzrTrendCacheUsed(int32_t marketType) { return qzrKLineCacheReadable(marketType); }

std::optional<std::string> qzrTrendCachePath(std::string_view code, int32_t marketType) {
  return qzrChartCachePath("Trend", code, marketType);
}
