// qzr-sim's trading rows and the conventions every one of them follows:
// - request fields are read ignoring letter case (SimRequest::field), under the spellings the
//   client sends; a missing required field is answered with a negative ErrorNo naming it;
// - answer field names are written upper-cased, as the real server does;
// - Grid rows are joined by "\r\n", each cell ends with "|"; texts are UTF-8;
// - every action outside the pre-login table must carry a live Token of the kind its
//   `tokentype` names (0 when absent), else it gets -204009 with a message;
// - a pending error answer of the book (SimTradeBook::failNext) comes first; a fresh Token
//   is added every N answers when the book says so; the answer is held back by the book's
//   delay for the action (SimAnswer::delaySeconds, on sys::Clock).
#pragma once
#include <functional>
#include <initializer_list>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace sim {

// Actions answered without a trading login: 100, 104 (logins), 200, 201, 208, 209 (account
// types and saved accounts), 41040 (diagnostic report) and the heartbeat 46.
const std::set<int>& simTradePreLoginActions();

// A Grid text from rows of cells.
std::string simTradeGrid(const std::vector<std::vector<std::string>>& rows);

// An answer whose field names are upper-cased on the way out.
SimAnswer simTradeUpper(SimAnswer answer);

// A negative answer naming the first missing field of names; nothing when all are present.
std::optional<SimAnswer> simTradeMissingField(const SimRequest& request, std::initializer_list<const char*> names);

// A trading row's work: the request and the login its token names (nullptr for the
// pre-login actions).
using SimTradeWork = std::function<SimAnswer(const SimRequest&, const SimTradeLogin*)>;

// Wraps a trading row: pending failures, the token check (unless pre-login), token refresh
// and upper-cased names. Later trading rows are wrapped the same way.
SimHandler simTradeGuarded(std::shared_ptr<SimTradeBook> book, int action, SimTradeWork work);

// The trading rows of a book: 100, 104 (logins), 340 (more accounts), 200, 201, 208, 209
// (companies, branches and account types, adding and removing accounts), 112 and 432 (change
// the ordinary or credit password), 116 (funds), 41047 (clearing the inbox). Holdings are valued at the market's
// current quote (the latest price of the day as the market's clock stands).
std::vector<SimHandlerRow> tradeHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<const SimMarket> market);
// The same with a market that stays at its default clock.
std::vector<SimHandlerRow> tradeHandlers(std::shared_ptr<SimTradeBook> book);

}  // namespace sim
