// The dates of history queries: the default range (ends today, begins nDateMargin days
// earlier, 30 when that setting is below 1) and the date texts the queries carry, always read
// and written in Beijing time whatever the device's zone, as the pickers show them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The zone every history date is read and written in.
const char* qzrHistoryTimeZone();
// Days of the default range: the chart settings' nDateMargin, 30 when it is below 1.
int32_t qzrHistoryDateMargin();
// The moment N days of the default range before `now`.
double qzrHistoryDefaultBegin(double now);
// A moment as a date text in Beijing time ("yyyyMMdd", "yyyy-MM-dd").
std::string qzrHistoryDateText(std::string_view pattern, double when);
// A date text read in Beijing time: the moment its day begins; nothing when it is no date.
std::optional<double> qzrHistoryParseDate(std::string_view pattern, std::string_view text);
