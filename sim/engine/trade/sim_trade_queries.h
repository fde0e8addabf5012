// qzr-sim's account queries and order cancel over the trading book and the day's orders: one
// query engine windows every list by StartPos / MaxCount (StartPos "0" is the first window
// and carries the title row; otherwise the 1-based position of the window's first record;
// the answer's MaxCount is the total), filters dated lists by BeginDate / EndDate and names
// the columns the client's lists need (StockCodeIndex, StockNameIndex, AccountIndex,
// DrawIndex, ContactIndex, marketIndex, YKIndex; HideSegmentIndex on wide lists).
//
// Lists: 152 today's cancellable orders, 113 today's orders (已报, 部成, 已成, 已撤, 部撤),
// 114 today's trades, 115 history trades, 389 and 5018 history orders, 121 delivery, 122
// shareholder accounts, 123 allotment numbers, 125 fund detail (with the bank transfers;
// the transfer log 127 is the bank side's, sim_trade_bank.h), and the
// small lists 349, 463, 511, 631, 651, 652, 5001, 5013, 5014, 5017, 7006, 10125. Requests:
// 120 cancels resting orders (",account,contract;" entries), 7017 answers a contract
// question (343, the fund collection, is the bank side's: sim_trade_bank.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_orders.h"

namespace sim {

// A titled list before windowing: the title row, the records, and the index fields.
struct SimTradeList {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, std::string>> indexFields;
};

// The answer of a list for a request: the window of StartPos / MaxCount (title row only for
// StartPos "0" or empty; with titleUpToOne for any StartPos up to 1), MaxCount = the number of
// records, the index fields. A StartPos past the end gives no records, a MaxCount beyond
// them every record from StartPos, however large either is.
SimAnswer simTradeListWindow(const SimTradeList& list, const SimRequest& request, bool titleUpToOne = false);

// The ordinary account's statement (463), for the row that answers the credit ledger and the
// book alike.
SimTradeList simTradeStatementList(const SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request);

// The query and cancel rows, guarded as every trading row.
std::vector<SimHandlerRow> tradeQueryHandlers(std::shared_ptr<SimTradeBook> book,
                                              std::shared_ptr<SimTradeOrders> orders);

}  // namespace sim
