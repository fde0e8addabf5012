// The one price rule of every quote view: the family of a market type, the divisor of its
// prices and the scale a chart or list head gives them. Quote records, ticks, price levels and
// chart bars carry prices as integers: thousandths of the currency unit, ten-thousandths for
// the forex family (types 80 to 89 and the 0x8000 group, spot metals such as AG9999 among
// them). Every view that prints or compares a price takes its divisor from here.
#pragma once
#include <cstdint>

// The families of market types the quote views lay out differently, tested in this order
// (first match wins, comparisons unsigned). Funds (113 to 116 and the 0x4600 group) come
// before futures, whose 0x4000 group holds them: a fund has no labelled layout of its own (its
// page shows its net value elsewhere), never the futures rows.
enum class qzrPriceFamily { None, Index, Stock, HongKong, Fund, Futures, OuterMarket, Forex };
qzrPriceFamily qzrPriceFamilyOf(int32_t marketType);

// The divisor of a security's prices: 10000 for the forex family, 1000 for every other.
int32_t qzrPriceDivisorOf(int32_t marketType);

// A scale of printed prices: divisor 10^power, `decimals` places.
struct qzrPriceScale {
  int32_t power = 3;
  int32_t decimals = 2;
  int32_t divisor() const;
};

// The scale to print a head's prices with (trend, K-line, tick and price-level heads). A head
// states its own power and decimals, which every family but forex keeps. The forex family's
// prices are ten-thousandths whatever a head states, printed with the decimals of the quote
// record that comes in the same answer (the header prints that record), or the head's when
// the record gives none (0).
qzrPriceScale qzrHeadPriceScale(int32_t marketType, qzrPriceScale head, int32_t recordDecimals);
