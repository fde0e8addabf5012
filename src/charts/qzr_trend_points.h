// The intraday trend chart's minute points: one point (qzrTrendValue), the merge of an
// action-20109 answer's points into those held, the market-type groups the chart asks
// about, and where a stock's day is cached.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One minute of the day. Prices are raw (the trend head's divisor applies); a price field
// holds the 32-bit all-ones value when the minute has none.
class qzrTrendValue {
public:
  static constexpr uint64_t kNoPrice = 0xFFFFFFFFu;
  static constexpr int32_t kNoValue = 0x7FFFFFFF;

  // A minute with a price and a volume.
  bool isVaild() const { return ulClosePrice != kNoPrice && nTotal_h != kNoValue; }
  bool operator==(const qzrTrendValue&) const = default;

  uint64_t ulClosePrice = kNoPrice;  // price of the minute
  uint64_t ulAvgPrice = kNoPrice;    // average price up to the minute
  int32_t nTotal_h = kNoValue;       // volume of the minute
  int32_t nLead = kNoValue;          // lead indicator (indices)
  int32_t nChiCangL = kNoValue;      // open interest (futures)
};

// The largest minute volume and the open-interest range of the points held; they only grow
// until the points start over.
struct QzrTrendExtremes {
  int32_t nMaxVol = 0;
  int32_t nMaxChiCangL = 0;
  int32_t nMinChiCangL = qzrTrendValue::kNoValue;
};

// One answer's points as decoded from its fields: "Grid" (12-byte records: price offset,
// average offset, volume), "Lead" and "ChiCangL" (4-byte values, one per point, either may
// be absent or shorter than the points).
struct QzrTrendAnswerPoints {
  std::string grid;
  std::optional<std::string> lead;
  std::optional<std::string> chiCangL;
};

// Whether a decoded "Grid" holds exactly `count` records (non-empty, whole records).
bool qzrTrendGridMatches(std::string_view grid, int64_t count);

// Merges an answer's points into those held: keeps the first `position` points (clamped to
// 0 .. held), starts the extremes over when none remain (answers true then), appends one
// point per record, prices as offsets from `base` summed in 32 bits. Lead and open-interest
// values beyond their data leave the point's no-value markers. The grid must match (see
// qzrTrendGridMatches).
bool qzrMergeTrendPoints(std::vector<qzrTrendValue>& points, QzrTrendExtremes& extremes, int64_t position,
                         int32_t base, const QzrTrendAnswerPoints& answer);

// The positions an answer's "Title" lists (a count, then signed 16-bit offsets from the
// answer's first position), as the decimal texts the chart keeps; offsets below 0 and
// entries beyond the data are skipped.
std::vector<std::string> qzrTrendTitlePositions(std::string_view title, int64_t position);

// Market-type groups: a level-2 capable type (110 to 112 or the 0x2000 group, not a 0x0300
// sub-kind), and one whose day is cached (not 80 to 89, not the 0x8000 group).
bool qzrIsLevel2MarketType(int32_t marketType);
bool qzrTrendCacheUsed(int32_t marketType);

// The cache file of a stock's day: Library/Documents/Trend/<code>_<market type>.data;
// nothing when the code could name another folder (the K-line cache's rule).
std::optional<std::string> qzrTrendCachePath(std::string_view code, int32_t marketType);
