// Prices as whole ticks: reading the price field's text, cutting extra digits, refusing what
// is no price, and writing ticks back with the form's decimals.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "trade/qzr_trade_price_ticks.h"

namespace {

TEST(TradePriceTicks, TextToTicksAndBack) {
  const struct {
    const char* text;
    int decimals;
    std::optional<int64_t> ticks;
  } cases[] = {
      {"0.01", 2, 1},     {"10.02", 2, 1002},   {"10.5", 2, 1050},   {"10", 2, 1000},  {".5", 1, 5},
      {"1.2349", 3, 1234}, {"7", 0, 7},         {" 3.10 ", 2, 310},  {"0", 2, 0},      {"", 2, std::nullopt},
      {".", 2, std::nullopt}, {"-1", 2, std::nullopt}, {"1e3", 2, std::nullopt}, {"abc", 2, std::nullopt},
      {"1.2.3", 2, std::nullopt}, {"12345678901", 2, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qzrPriceTicks(c.text, c.decimals), c.ticks) << c.text;

  EXPECT_EQ(qzrFormatPriceTicks(1, 2), "0.01");
  EXPECT_EQ(qzrFormatPriceTicks(0, 2), "0.00");
  EXPECT_EQ(qzrFormatPriceTicks(1235, 3), "1.235");
  EXPECT_EQ(qzrFormatPriceTicks(12, 0), "12");
  EXPECT_EQ(qzrFormatPriceTicks(-5, 2), "0.00");
}

}  // namespace
