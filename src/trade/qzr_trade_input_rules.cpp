/*
 * Checks typed prices, quantities and amounts as text, without converting them to numbers, so a
 * long input can't overflow or be rounded on the way. qzrCheckInput looks up the row of the kind
 * and returns the first fault in a fixed order; qzrInputMessage runs it and turns a fault into the
 * text to show.
 */
#include "trade/qzr_trade_input_rules.h"

#include <algorithm>

#include <fmt/format.h>

namespace {

struct InputRule {
  qzrInputKind kind;
  bool fraction;       // whether a point may appear at all
  int fixedDecimals;   // -1: the caller's decimals
  int integerDigits;   // most whole-number digits, leading zeros not counted
};

constexpr InputRule kInputRules[] = {
    {qzrInputKind::Price, true, -1, kQzrPriceDigits},
    {qzrInputKind::Quantity, false, 0, kQzrQuantityDigits},
    {qzrInputKind::Money, true, 2, kQzrMoneyDigits},
};

// The search result is dereferenced unchecked, so each qzrInputKind needs a row in kInputRules.
const InputRule& inputRule(qzrInputKind kind) {
  return *std::find_if(std::begin(kInputRules), std::end(kInputRules),
                       [kind](const InputRule& rule) { return rule.kind == kind; });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<qzrInputFault> qzrCheckInput(qzrInputKind kind, std::string_view text, int decimals) {
  const InputRule& rule = inputRule(kind);
  if (text.empty()) return qzrInputFault::Empty;
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const bool digitsOnly = std::all_of(whole.begin(), whole.end(), isDigit) && std::all_of(part.begin(), part.end(), isDigit);
  // A lone "." has no digit on either side and counts as NotNumber, while ".5" gets past this
  // step.
  if (!digitsOnly || (whole.empty() && part.empty())) return qzrInputFault::NotNumber;
  // Tests for the point itself, so a quantity of "100." is refused even with nothing after it.
  if (point != std::string_view::npos && !rule.fraction) return qzrInputFault::NotWhole;
  const int allowed = rule.fixedDecimals >= 0 ? rule.fixedDecimals : std::max(decimals, 0);
  if (static_cast<int>(part.size()) > allowed) return qzrInputFault::TooManyDecimals;
  // Leading zeros don't count: "0001234567" has 7 digits, one too many for a price. A whole part
  // that is empty or all zeros has no such digit and goes on to the next test.
  const std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos && static_cast<int>(whole.size() - first) > rule.integerDigits)
    return qzrInputFault::TooLarge;
  const auto nonZero = [](char c) { return c != '0'; };
  // Runs last, so "0.000" with two decimals allowed is reported as TooManyDecimals, not
  // NotPositive.
  if (std::none_of(whole.begin(), whole.end(), nonZero) && std::none_of(part.begin(), part.end(), nonZero))
    return qzrInputFault::NotPositive;
  return std::nullopt;
}

std::string qzrInputFaultMessage(qzrInputFault fault, const std::string& caption, int decimals,
                                 const std::string& ownMessage) {
  switch (fault) {
    case qzrInputFault::Empty: return ownMessage.empty() ? fmt::format("请输入{}!", caption) : ownMessage;
    case qzrInputFault::NotPositive: return ownMessage.empty() ? fmt::format("{}必须大于0!", caption) : ownMessage;
    case qzrInputFault::NotNumber: return fmt::format("{}只能输入数字!", caption);
    case qzrInputFault::NotWhole: return fmt::format("{}必须为整数!", caption);
    case qzrInputFault::TooManyDecimals:
      return decimals > 0 ? fmt::format("{}最多{}位小数!", caption, decimals) : fmt::format("{}必须为整数!", caption);
    case qzrInputFault::TooLarge: return fmt::format("{}超出范围!", caption);
  }
  return ownMessage;
}

std::optional<std::string> qzrInputMessage(qzrInputKind kind, std::string_view text, const std::string& caption,
                                           const std::string& ownMessage, int decimals) {
  const std::optional<qzrInputFault> fault = qzrCheckInput(kind, text, decimals);
  if (!fault) return std::nullopt;
  const InputRule& rule = inputRule(kind);
  // Same limit as in qzrCheckInput, so the message names the number of decimals that was enforced.
  const int shown = rule.fixedDecimals >= 0 ? rule.fixedDecimals : std::max(decimals, 0);
  return qzrInputFaultMessage(*fault, caption, shown, ownMessage);
}
