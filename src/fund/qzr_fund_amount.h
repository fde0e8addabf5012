// qzrFundAmount: an amount typed on a fund form (money, or shares on a redemption), read as
// the exact decimal it is, so the smallest-amount check compares decimals and never a
// rounded binary value (0.009 stays below 0.01, 0.01 reaches it).
#pragma once
#include <compare>
#include <optional>
#include <string>
#include <string_view>

class qzrFundAmount {
public:
  // Reads decimal text: ASCII digits with at most one "." ("5", "5.", "0.01", ".5"), blanks
  // around it ignored. Nothing for anything else: an empty text, a sign, an exponent,
  // grouping commas, other characters.
  static std::optional<qzrFundAmount> fromText(std::string_view text);

  // The amount written plainly: no leading zeros before the point, no trailing zeros after
  // it ("0.01", "100", "0").
  std::string text() const;
  bool isZero() const { return integer_.empty() && fraction_.empty(); }

  std::strong_ordering operator<=>(const qzrFundAmount& other) const;
  bool operator==(const qzrFundAmount& other) const = default;

private:
  std::string integer_;   // digits without leading zeros ("" for 0)
  std::string fraction_;  // digits without trailing zeros
};

// YES when the text is an amount of at least 0.01 (the fund forms' smallest amount).
bool qzrFundAmountReachesMinimum(std::string_view text);
