// Dates as seconds since 1970, formatted and read with ICU date patterns ("yyyy-MM-dd
// HH:mm:ss", "yyyyMMdd", "HH:mm", "e"). The locale is fixed (not the user's):
// Gregorian calendar, Western digits, weeks starting on Monday, so "e" gives Monday = 1 ...
// Sunday = 7. Pattern letters keep their ICU meaning: "sss" is the seconds padded to three
// digits ("005"), "yMdHms" writes each field unpadded.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The device's time zone: the TZ setting (":Zone", a zoneinfo path or an Olson ID; an empty
// TZ is UTC), else the host's zone. Read at every call.
std::string deviceTimeZone();

// Formats the moment in the named zone ("Asia/Shanghai"; empty = the device's zone).
// An invalid pattern gives an empty text; an unknown zone name is read as UTC.
std::string formatDate(std::string_view pattern, double secondsSince1970,
                       std::string_view timeZone = {});

// Reads the whole text with the pattern (strict: "20240132" is no "yyyyMMdd" date, and
// trailing characters make it fail). Fields the pattern lacks take their values from
// 1970-01-01 00:00 in the zone ("08:30" as "HH:mm" is that day's 08:30).
std::optional<double> parseDate(std::string_view pattern, std::string_view text,
                                std::string_view timeZone = {});

}  // namespace sys
