// qzr-sim's fund query lists and fund cancels. Every list is windowed by StartPos /
// MaxCount (StartPos "0" or "1" is the first window and carries the title row, a larger one
// is the 1-based position of the window's first record; the answer's MaxCount is the total),
// dated lists are filtered by BeginDate / EndDate, and each names the columns the client's
// fund list reads (JJDMINDEX, JJMCINDEX, CONTACTINDEX, DATEINDEX, DrawIndex, SendSNIndex,
// ...; HideSegmentIndex on the wide reports).
//
// From the fund ledger: 134 today's orders, 157 the cancellable ones, 135 history orders,
// 136 confirmations (over the counter), 637 / 636 / 635 / 639 / 634 the on-exchange (LOF)
// orders and trades, 145 without a code (the fund list), 149 opened fund accounts, 154
// companies, 191 funds within the customer's risk level, 352 / 355 / 356 wealth products,
// holdings and orders, 553 plans, 593 money-fund orders, 616 plan funds, 10213 the product
// search, 10 the card account check (the cash-product and timed-transfer lists 554 and 558
// are in sim_fund_cash.cpp). From small fixed tables: the transfer list 556, the ETF withdraw
// list 522, the cash reserve 530 and participation 541, the reserved withdrawals 536, 571 and
// 581, the reports 674, 677, 678 and 6015-6017,
// 6020. Cancels: 141 (any unconfirmed order) and 592 (a money-market fund's), which release
// what the order froze, 552 (a plan), 537 and 576 (a reserved withdrawal).
#pragma once
#include <memory>
#include <vector>

#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {

// The window of a fund list: the title row for StartPos "0", "1" or none.
SimAnswer simFundListWindow(const SimTradeList& list, const SimRequest& request);

// 145 without a fund code: every product but the wealth products, as a list.
SimAnswer simFundList(SimFundLedger& ledger, const SimRequest& request, const SimTradeLogin& login);

// The holdings list's (117) rows of the listed funds the customer holds on the exchange:
// code, name, shares, usable shares, net value as cost and price, value, no profit, the
// shareholder account and its market.
std::vector<std::vector<std::string>> simFundExchangeHoldingRows(SimFundLedger& ledger, const SimTradeBook& book,
                                                                 const std::string& account);

// The query and cancel rows, guarded as every trading row.
std::vector<SimHandlerRow> fundQueryHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger);

}  // namespace sim
