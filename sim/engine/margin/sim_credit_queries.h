// qzr-sim's margin queries: every list of the margin query and cancel pages, built from one
// view of the credit ledger (the account and the day's orders read under one lock) and
// windowed by the trading book's query engine (simTradeListWindow: StartPos / MaxCount, the
// title row for StartPos "0", MaxCount = the total; dated lists filtered by BeginDate /
// EndDate), with the index fields the client's lists read (StockCodeIndex, StockNameIndex,
// AccountIndex, ContactIndex, DrawIndex, YKIndex, and the order form's own).
//
// 402 funds, 403 holdings (StockCode filters), 404 today's orders (Direction "1": the
// cancellable ones), 405 today's trades, 406 debts, 407 financing contracts, 408 lending
// contracts (StockCode filters), 411 fund flows (today's, or those of the dates given), 412 deliveries, 413
// collateral transfers (Direction "1": the pending ones), 414 collateral, 415 / 416
// financing and lending targets, 417 / 418 their contracts in detail, 419 debt flows, 420
// today's non-trade transfer orders, 433 history trades, 434 history fund flows, 437 credit
// assets, 438 credit shares, 441 shareholder accounts, 442 credit limits, 445 closed
// contracts, 446 history orders, 448 eligible securities, 454 today's debt flows, 455 the
// credit contract, 456 guarantee money, 463 statement, 465 history non-trade
// transfers, 472 collateral ratio, 474 / 475 repaid financing and lending contracts, 7101
// new-share quota, 7102 allotment numbers, 7103 new shares won.
//
// 406 and 463 are asked by ordinary pages too: a request under an ordinary token (tokentype
// 0) gets the trading book's answer (cash without debt, the statement); every other list
// refuses an account without credit. The credit transfer log 426 is the bank side's
// (sim/engine/trade/sim_trade_bank.h), where the credit transfers are booked.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {

// The actions of the margin query lists.
const std::vector<int>& simCreditQueryActions();

// The list of a query action over a credit account's view; nothing for another action.
std::optional<SimTradeList> simCreditList(int action, const SimCreditLedger::View& view, const SimTradeOrders& quotes,
                                          const SimRequest& request);

// The guarded row of one query action (listAction picks the list, so a configured action
// text can answer as 411 does).
SimHandler creditQueryHandler(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger,
                              int listAction);

// One row per action of simCreditQueryActions().
std::vector<SimHandlerRow> creditQueryHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger);

}  // namespace sim
