/*
 * Holds a non-negative decimal amount as two digit strings, so that parsing and comparing are
 * exact, with no floating-point rounding and no limit on length. Parsing strips the zeros that
 * carry no value, and the comparison relies on that form.
 */
#include "fund/qzr_fund_amount.h"

#include <algorithm>
#include <cstddef>

namespace {

bool fundAmountIsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view fundAmountTrimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<qzrFundAmount> qzrFundAmount::fromText(std::string_view text) {
  text = fundAmountTrimmed(text);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses blank text and a lone point, while "5." and ".5" pass. A second point falls into the
  // part after the first and fails the digit test, as a sign does.
  if (whole.empty() && part.empty()) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), fundAmountIsDigit) ||
      !std::all_of(part.begin(), part.end(), fundAmountIsDigit))
    return std::nullopt;
  qzrFundAmount amount;
  // "007.50" is kept as "7" and "5"; zero leaves both strings empty.
  const std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) amount.integer_ = std::string(whole.substr(first));
  const std::size_t last = part.find_last_not_of('0');
  if (last != std::string_view::npos) amount.fraction_ = std::string(part.substr(0, last + 1));
  return amount;
}

std::string qzrFundAmount::text() const {
  std::string out = integer_.empty() ? std::string("0") : integer_;
  if (!fraction_.empty()) out += "." + fraction_;
  return out;
}

std::strong_ordering qzrFundAmount::operator<=>(const qzrFundAmount& other) const {
  // With no leading zeros the longer integer is the larger one, so "100" beats "99" without
  // comparing digits.
  if (integer_.size() != other.integer_.size()) return integer_.size() <=> other.integer_.size();
  if (const int c = integer_.compare(other.integer_); c != 0) return c <=> 0;
  const std::size_t width = std::max(fraction_.size(), other.fraction_.size());
  std::string a = fraction_, b = other.fraction_;
  // Padding makes text order equal number order: 0.5 against 0.25 compares "50" with "25".
  a.resize(width, '0');
  b.resize(width, '0');
  return a.compare(b) <=> 0;
}

bool qzrFundAmountReachesMinimum(std::string_view text) {
  static const qzrFundAmount minimum = *qzrFundAmount::fromText("0.01");
  const auto amount = qzrFundAmount::fromText(text);
  // Unreadable text gives false. "0.010" reaches the minimum, "0.009" does not.
  return amount && *amount >= minimum;
}
