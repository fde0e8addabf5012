// The fund ledger's values as text: amounts as integers of a fixed scale (cents, hundredths
// of a share, ten-thousandths of a net value) read from and written as decimal text, the
// refusal answer, and the paging fields the fund lists share. Used by the ledger's files only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sys/value.h"
#include "sim/engine/sim_handlers.h"

namespace sim {

// The currency of the fund ledger's money (the trading book's cash).
inline constexpr const char* kFundCurrency = "RMB";

// A negative answer with its message.
SimAnswer fundRefusal(int errorNo, const std::string& message);
// A text member of a JSON object; empty when absent or not a text.
std::string fundText(const sys::Value& object, const char* key);
// Decimal text with at most `decimals` decimals as an integer of that scale; nothing for
// anything else (signs, exponents, more decimals, no digits, too many digits).
std::optional<int64_t> fundUnits(const std::string& text, int decimals);
// An integer of a scale as decimal text with exactly that many decimals.
std::string fundFormat(int64_t units, int decimals);
inline std::string fundMoney(int64_t cents) { return fundFormat(cents, 2); }
inline std::string fundNav(int64_t units) { return fundFormat(units, 4); }
// The shareholder account type of a fund traded on the exchange: Shanghai codes start with 5.
inline std::string fundExchangeAccountType(const std::string& code) {
  return !code.empty() && code[0] == '5' ? "SHACCOUNT" : "SZACCOUNT";
}
// The book's money (a double of yuan) in whole cents.
int64_t fundCentsOf(double money);
// Rows from StartPos ("0" or "1": from the first) up to the count field; a refusal when the
// paging fields are not as the fund forms send them.
std::optional<SimAnswer> fundPagingRefusal(const SimRequest& request, const char* countName);
// The most rows the count field asks for (at least one).
std::size_t fundMaxRows(const SimRequest& request, const char* countName);

}  // namespace sim
