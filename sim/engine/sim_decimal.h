// Exact decimal amounts for qzr-sim's ledgers: typed money and shares are read as integers
// of a fixed scale (cents, hundredths of shares, ten-thousandths of a net value), never as
// binary floating point, so 0.009 stays below 0.01.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// Most integer digits an amount may have: keeps every product of amounts and net values
// far inside 128-bit arithmetic and every amount inside int64.
inline constexpr std::size_t kSimDecimalMaxIntegerDigits = 13;

// Decimal text with at most `decimals` decimals as an integer of that scale ("12.3" at 2 is
// 1230); nothing for anything else (signs, exponents, more decimals, no digits, more than
// kSimDecimalMaxIntegerDigits integer digits).
std::optional<int64_t> simDecimalUnits(const std::string& text, int decimals);
// A whole number written as plain digits (no point, at most kSimDecimalMaxIntegerDigits
// digits): its value; nothing for anything else ("100.5", "1e3", "100abc", 20 digits).
std::optional<int64_t> simWholeUnits(const std::string& text);

}  // namespace sim
