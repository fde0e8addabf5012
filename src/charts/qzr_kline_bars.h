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

// Year bytes for bars that came without one (year 0, which no bar of this century carries).
// The bars from firstNew on are an answer's, those before it the bars held. A bar without a
// year takes the year of a bar of the same time that has one; failing that, an answer's bar
// takes the year of the newest bar with one (an answer of the newest bars, `newest`) or of
// the oldest (a page of older bars). So a refresh without year bytes puts its running bar
// beside the held one instead of before every other bar, and held bars without a year meet
// the answer's bars of their times. Nothing changes where no bar has a year.
void qzrCompleteKLineYears(std::vector<qzrTechValue>& bars, std::size_t firstNew, bool newest);

// Merges an answer (the bars from firstNew on) into the bars held (those before it, sorted):
// within the span of the answer's times the answer is the whole truth, so a held bar there
// whose time the answer lacks is dropped (the running week's bar of yesterday once today's
// has come); then qzrMergeKLineBars. An answer of the newest bars (`newest`) whose oldest
// time is not held although older bars are counts its periods from another day (custom
// cycles count back from today): it replaces the held bars whole. Answers whether it did.
bool qzrMergeKLineAnswer(std::vector<qzrTechValue>& bars, std::size_t firstNew, bool newest);

// Market-type groups of the charts: a fund (113 to 116, or the 0x4600 group) and a money-market
// fund (116, or a 0x4600-group type whose low four bits are 4).
bool qzrIsFundMarketType(int32_t marketType);
bool qzrIsMoneyFundMarketType(int32_t marketType);

// Whether the day-cycle cache is read for a market type (not 80 to 89, not the 0x8000
// group); it is written for every type.
bool qzrKLineCacheReadable(int32_t marketType);

// The day-cycle cache file of a security: Library/Documents/Tech/<code>_<market type>.data
// for plain prices, <code>_<market type>_1.data for prices adjusted for ex-rights (mode 1),
// so a page of one mode is never shown in the other. Nothing when the code could name
// another folder: a code is used only when it is made of letters, digits, '.', '_' and '-'
// and is not "." or "..".
std::optional<std::string> qzrKLineCachePath(std::string_view code, int32_t marketType, uint64_t exRightsMode = 0);

// The rule behind the chart caches: Library/Documents/<folder>/<code>_<market type>.data,
// nothing for a code that is not plain (see above).
std::optional<std::string> qzrChartCachePath(std::string_view folder, std::string_view code, int32_t marketType);
