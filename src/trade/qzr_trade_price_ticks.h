// Prices of the order forms as whole ticks of 10^-decimals: read from the price field's
// text, stepped and compared as integers, written back with the form's decimals, so a price
// of exactly one tick is one tick at every check (no float rounding).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The text as ticks of 10^-decimals (0..6 decimals); digits beyond the decimals are cut.
// Nothing for an empty text or one that is not a plain non-negative decimal number.
std::optional<int64_t> qzrPriceTicks(const std::string& text, int decimals);
// Ticks written with the decimals ("1.000" for 1000 ticks at 3 decimals).
std::string qzrFormatPriceTicks(int64_t ticks, int decimals);
