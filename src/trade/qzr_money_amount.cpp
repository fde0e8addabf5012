/*
 * Turns typed decimal text into whole cents and cents back into text, without floating point.
 * fromText splits at the first dot, checks both halves, then builds the number digit by digit;
 * text() reverses it with unsigned arithmetic.
 */
#include "trade/qzr_money_amount.h"


#include "platform/sys/text.h"

namespace {

bool qzrMoneyIsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<qzrMoneyAmount> qzrMoneyAmount::fromText(std::string_view text) {
  const std::string trimmed = sys::trimWhitespace(text);
  const std::string_view s = trimmed;
  const std::size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  // Handled apart because npos + 1 wraps to 0, which would make the whole text its own fraction.
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;  // "" or "."
  if (fraction.size() > 2) return std::nullopt;
  for (char c : whole) {
    if (!qzrMoneyIsDigit(c)) return std::nullopt;
  }
  // A second dot lands in the fraction and fails here, as in "1..".
  for (char c : fraction) {
    if (!qzrMoneyIsDigit(c)) return std::nullopt;
  }
  const std::size_t firstSignificant = whole.find_first_not_of('0');
  const std::string_view significant =
      firstSignificant == std::string_view::npos ? std::string_view() : whole.substr(firstSignificant);
  // Fifteen digits plus two decimals stay below 10^17, so the sums below cannot overflow int64.
  if (significant.size() > kMaxIntegerDigits) return std::nullopt;

  std::int64_t cents = 0;
  for (char c : significant) cents = cents * 10 + (c - '0');
  std::int64_t part = 0;
  // Missing decimals count as zeros: "5.1" gives 1, then 10, so 510 cents.
  for (std::size_t i = 0; i < 2; ++i) part = part * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return qzrMoneyAmount(cents * 100 + part);
}

std::string qzrMoneyAmount::text() const {
  // The magnitude as unsigned, so the lowest int64 value prints too.
  const bool negative = cents_ < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(cents_) : static_cast<std::uint64_t>(cents_);
  std::string result = negative ? "-" : "";
  result += std::to_string(magnitude / 100);
  result += '.';
  const std::uint64_t rest = magnitude % 100;
  result += static_cast<char>('0' + rest / 10);
  result += static_cast<char>('0' + rest % 10);
  return result;
}
