/*
 * Checks a money amount in both directions: decimal text becomes a 64-bit count of cents or is
 * refused, and cents become text with two decimals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "trade/qzr_money_amount.h"

namespace {

TEST(MoneyAmount, ReadsDecimalTextWithAtMostTwoDecimals) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> cents;  // nothing: refused
  };
  // A short fraction is padded, so "5.1" gives 510, while a third decimal is refused, not rounded.
  // Fifteen integer digits are the limit; the largest row is still far below the 64-bit maximum.
  const Case cases[] = {
      {"1000.01", 100001},
      {"1234567.89", 123456789},
      {"5", 500},
      {"5.", 500},
      {"5.1", 510},
      {".5", 50},
      {"0.01", 1},
      {"0", 0},
      {"007.20", 720},
      {" 12.30 ", 1230},
      {"999999999999999.99", 99999999999999999},
      {"0000000000000000001", 100},  // leading zeros are not integer digits
      {"", std::nullopt},
      {".", std::nullopt},
      {"0.001", std::nullopt},
      {"0.0011", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1e3", std::nullopt},
      {"1,000.00", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12a", std::nullopt},
      {"１２", std::nullopt},  // full-width digits
      {"1000000000000000", std::nullopt},  // sixteen integer digits
  };
  for (const auto& c : cases) {
    const auto amount = qzrMoneyAmount::fromText(c.text);
    // Stops the test on a mismatch, so the dereference of c.cents below can't meet an empty
    // optional.
    ASSERT_EQ(amount.has_value(), c.cents.has_value()) << "'" << c.text << "'";
    if (amount) {
      EXPECT_EQ(amount->cents(), *c.cents) << c.text;
    }
  }
}

TEST(MoneyAmount, WritesExactlyTwoDecimals) {
  // Negative amounts enter through fromCents, since fromText refuses a sign. INT64_MIN has no
  // positive 64-bit counterpart, so plain negation before formatting would overflow.
  const std::pair<std::int64_t, std::string_view> cases[] = {
      {100001, "1000.01"}, {123456789, "1234567.89"}, {500, "5.00"}, {50, "0.50"},
      {7, "0.07"},         {0, "0.00"},               {-250, "-2.50"},
      {INT64_MIN, "-92233720368547758.08"},
  };
  for (const auto& [cents, text] : cases) EXPECT_EQ(qzrMoneyAmount::fromCents(cents).text(), text);
  EXPECT_EQ(qzrMoneyAmount::fromText("1000.01")->text(), "1000.01");
  // Compares 1 cent with 10.
  EXPECT_LT(*qzrMoneyAmount::fromText("0.01"), *qzrMoneyAmount::fromText("0.1"));
  EXPECT_TRUE(qzrMoneyAmount().isZero());
}

}  // namespace
