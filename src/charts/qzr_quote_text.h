// Texts every quote view prints: prices, 万/亿 amounts, K-line cycle names, indicator
// names, and the half-range of a symmetric price scale.
#pragma once
#include <cstdint>
#include <string>

// "-" for 0 and the no-value mark; otherwise value / divisor with that many decimals.
// Formatted from the integers, so large values keep every digit.
std::string qzrPriceString(int64_t value, int64_t ignored, int32_t decimals, int32_t divisor);
// A change or change rate of a quote that has a price: as qzrPriceString, except that no change
// (0) reads "0.00" (with its decimals), as the quote lists show it; the no-value mark stays "-".
std::string qzrChangeString(int64_t value, int32_t decimals, int32_t divisor);
// A price against a base (the previous close) as both are printed with those decimals and that
// divisor: 1 above, -1 below, 0 when the two print alike, whatever digits below the printed
// ones differ. Views colour a price by it, so a figure never shows rising or falling beside
// its printed equal.
int qzrComparePrinted(int64_t value, int64_t base, int32_t decimals, int32_t divisor);
// The change from base to value as the two print with those decimals and that divisor, in the
// prices' own units: each rounded to its printed digits (as qzrPriceString rounds) before the
// difference is taken. Printed with the same decimals it reads exactly as the printed value
// less the printed base: a repo at 1.560 over a close of 1.555, both "1.56", changed 0, not
// "0.01". Where the printed digits hold every digit of the prices, the plain difference.
int64_t qzrPrintedChange(int64_t value, int64_t base, int32_t decimals, int32_t divisor);
// A quote record's change (its last price, and the change the record gives to it from the
// base it is measured from, the previous close or settlement) as the last and that base print;
// the no-value mark stays as it is.
int64_t qzrPrintedRecordChange(int64_t last, int64_t change, int32_t decimals, int32_t divisor);

std::string qzrAmountString(int64_t value);
std::string qzrAmountStringU(uint64_t value);
std::string qzrAmountStringULL(uint64_t value);
std::string qzrAmountStringF(float value);

std::string qzrKLineCycleName(int32_t cycle);
std::string qzrTechIndexName(int32_t id);

// Half-range of a scale centred on base that holds high and low; 2 when both are 0.
int64_t qzrGetMaxDiff(int64_t base, int64_t high, int64_t low);
