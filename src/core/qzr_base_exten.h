// Start-up call of the base library and small helpers shared by several subsystems:
// the mobile-code check of the request headers, function titles from the strings table,
// and the shortening of large numbers with Chinese units.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Sets the log mask to 1 (errors appended to the log file only) and the brand resource
// bundle to "WKVN_iphone"; answers the major version of the device's system.
int32_t qzrBaseExtenInit();

// YES when the whole text is 11 to 40 ASCII letters or digits.
bool qzrIsValidMobileCode(std::string_view text);

// The title of a function from the strings table "qzrLocalizable.strings" of the brand
// bundle (or of the generic bundle "qzr"), key "Fuction:<id>". The shipped table is in
// the classic text form (UTF-8); a property-list table reads as well. Nothing when the
// table has no entry for the ID; the key text itself when neither bundle exists.
std::optional<std::string> qzrLocalizedFunctionName(int64_t msgId);
// Any text of that table by its key, on the same rules.
std::optional<std::string> qzrLocalizedString(std::string_view key);

// The number shortened with a unit: from 100000000 divided by 100000000 with "亿", from
// 10000 divided by 10000 with "万", with exactly `decimals` decimals (padded or cut, never
// rounded); smaller and negative values come back unchanged; nothing gives "".
// With 0 decimals the integer part and the unit are given, without a point.
std::string qzrFormatLargeNumber(const std::optional<std::string>& number, int decimals);
