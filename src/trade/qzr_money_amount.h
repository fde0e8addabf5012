// qzrMoneyAmount: a sum of money in whole cents. Amounts typed on the transfer forms are
// read from their decimal text and sent with exactly two decimals, so the money sent is the
// money typed (a binary floating-point value would change 1000.01 into 1000.010010).
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class qzrMoneyAmount {
public:
  // Most integer digits a typed amount may have (keeps every amount far inside int64 cents).
  static constexpr std::size_t kMaxIntegerDigits = 15;

  qzrMoneyAmount() = default;
  static qzrMoneyAmount fromCents(std::int64_t cents) { return qzrMoneyAmount(cents); }
  // Reads decimal text: ASCII digits with at most one ".", followed by at most two digits
  // ("5", "5.", "5.1", "1000.01", ".5"); blanks around it are ignored. Nothing for anything
  // else: an empty text, a sign, an exponent, grouping commas, a third decimal, or more than
  // kMaxIntegerDigits integer digits (leading zeros not counted).
  static std::optional<qzrMoneyAmount> fromText(std::string_view text);

  std::int64_t cents() const { return cents_; }
  bool isZero() const { return cents_ == 0; }
  // The amount with exactly two decimals: "1000.01", "5.00", "0.50" ("-" before a negative).
  std::string text() const;

  friend auto operator<=>(const qzrMoneyAmount&, const qzrMoneyAmount&) = default;

private:
  explicit qzrMoneyAmount(std::int64_t cents) : cents_(cents) {}
  std::int64_t cents_ = 0;
};
