// The K-line chart's bar list: bars decoded from an answer's rows and year bytes, the merge
// that keeps one bar per time, and where the day cycle's answers are cached.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/qzr_tech_value.h"

// Appends the bars of a decoded "Grid" (whole 24-byte rows; trailing bytes ignored), each
// with the volume unit (below 1 counts as 1) and the next year byte while there are any;
// bars that are not valid are dropped. Answers the number of rows read; *ragged (when
// given) tells whether the length was not a multiple of 24.
std::size_t qzrAppendKLineBars(std::vector<qzrTechValue>& bars, std::string_view grid, std::string_view years,
                               int32_t unit, bool* ragged = nullptr);

// Sorts by year byte, time and total volume, then keeps the last bar of every run of equal
// times (the one with the largest volume): a refreshed running bar replaces its older form.
void qzrMergeKLineBars(std::vector<qzrTechValue>& bars);

// Market-type groups of the charts: a fund (113 to 116, or the 0x4600 group) and a money-market
// fund (116, or a 0x4600-group type whose low four bits are 4).
bool qzrIsFundMarketType(int32_t marketType);
bool qzrIsMoneyFundMarketType(int32_t marketType);

// Whether the day-cycle cache is read for a market type (not 80 to 89, not the 0x8000
// group); it is written for every type.
bool qzrKLineCacheReadable(int32_t marketType);

// The day-cycle cache file of a security: Library/Documents/Tech/<code>_<market type>.data.
// Nothing when the code could name another folder: a code is used only when it is made of
// letters, digits, '.', '_' and '-' and is not "." or "..".
std::optional<std::string> qzrKLineCachePath(std::string_view code, int32_t marketType);

// The rule behind the chart caches: Library/Documents/<folder>/<code>_<market type>.data,
// nothing for a code that is not plain (see above).
std::optional<std::string> qzrChartCachePath(std::string_view folder, std::string_view code, int32_t marketType);
