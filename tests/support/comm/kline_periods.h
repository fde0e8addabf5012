// Longer K-line bars put together from day bars, as a K-line server makes them: the reference
// the simulator's week, month and custom-day bars and the chart's indicators over them are
// checked against.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "charts/qzr_tech_value.h"

namespace qzrtest {

// The day bars (oldest first) grouped into calendar weeks (cycle 5), calendar months (6) or
// runs of `step` trading days counted from the newest (7), each dated by its newest day: the
// first open, the highest high, the lowest low, the last close, and the volumes added (with
// `lastVolume`, the last day's: a money fund's yield column). Oldest first; the oldest period
// may lack days older than those given.
inline std::vector<qzrTechValue> groupDayBars(const std::vector<qzrTechValue>& days, int cycle, int64_t step,
                                              bool lastVolume) {
  auto keyOf = [&](uint32_t date, std::size_t back) -> int64_t {
    if (cycle == 6) return date / 100;
    if (cycle == 5) {
      using namespace std::chrono;
      const sys_days d{year_month_day{year{static_cast<int>(date / 10000)}, month{date / 100 % 100}, day{date % 100}}};
      return (d.time_since_epoch().count() + 3) / 7;  // weeks from Monday 1969-12-29
    }
    return static_cast<int64_t>(back) / std::max<int64_t>(step, 1);
  };
  std::vector<qzrTechValue> periods;  // newest first while grouping
  int64_t key = 0;
  for (std::size_t back = 0; back < days.size(); ++back) {
    const qzrTechValue& day = days[days.size() - 1 - back];
    const int64_t k = keyOf(day.ulTime, back);
    if (periods.empty() || k != key) {
      periods.push_back(day);
      key = k;
      continue;
    }
    qzrTechValue& bar = periods.back();
    bar.nOpenPrice = day.nOpenPrice;
    bar.nHighPrice = std::max(bar.nHighPrice, day.nHighPrice);
    bar.nLowPrice = std::min(bar.nLowPrice, day.nLowPrice);
    if (!lastVolume) bar.ulTotal_h += day.ulTotal_h;
  }
  std::reverse(periods.begin(), periods.end());
  return periods;
}

}  // namespace qzrtest
