// The input rules every form that moves money or securities checks before it asks for
// confirmation, one table for all of them: prices, quantities and amounts of money. A rule
// reads the text exactly as typed (plain ASCII digits with at most one "."; no sign, no
// exponent, no blanks, no grouping) and names the first thing wrong with it; the form shows
// its own message for an empty or non-positive value where it has one, and the rule's
// message otherwise.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class qzrInputKind {
  Price,     // positive, at most the stock's decimals, below kQzrMaxPrice
  Quantity,  // a positive whole number below kQzrMaxQuantity
  Money,     // positive, at most two decimals, below kQzrMaxMoney (also fund shares)
};

enum class qzrInputFault {
  Empty,
  NotNumber,      // anything but digits and one point
  NotPositive,    // zero
  NotWhole,       // a quantity with a fraction
  TooManyDecimals,
  TooLarge,
};

// Most whole-number digits of each kind (a sane range: the largest values a customer of the
// brokerage can mean).
inline constexpr int kQzrPriceDigits = 6;     // prices below 1,000,000
inline constexpr int kQzrQuantityDigits = 9;  // below 1,000,000,000 shares
inline constexpr int kQzrMoneyDigits = 12;    // below 1,000,000,000,000 yuan

// The first fault of the text under the rule, or nothing when it passes. `decimals` is the
// price's number of decimals (the stock's nDotValid); money always has two, quantities none.
std::optional<qzrInputFault> qzrCheckInput(qzrInputKind kind, std::string_view text, int decimals = 2);

// The message of a fault for a field named `caption` ("委托价格"): the form's own message
// for an empty or non-positive value when it gives one, else the rule's ("委托价格最多2位小数!").
std::string qzrInputFaultMessage(qzrInputFault fault, const std::string& caption, int decimals,
                                 const std::string& ownMessage = {});

// Both at once: the message to show, or nothing when the text passes.
std::optional<std::string> qzrInputMessage(qzrInputKind kind, std::string_view text, const std::string& caption,
                                           const std::string& ownMessage = {}, int decimals = 2);
