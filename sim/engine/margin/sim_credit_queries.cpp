/*
 * Turns one credit account's state into the text tables that answer the credit query actions.
 * creditQueryHandlers registers a handler per entry of cqRows; a handler runs inside
 * simTradeGuarded, takes one View from the ledger, lets simCreditList choose the builder for the
 * action and passes the table through simTradeListWindow. The builders only read that View, so the
 * account figures inside an answer belong together, while prices are asked from the quotes as the
 * rows are built. A table carries its index fields as zero-based column positions written as text,
 * so titles, row cells and index fields have to change together. An ordinary login gets answers
 * from the book for two actions and an error for the rest.
 */
#include "sim/engine/margin/sim_credit_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_orders.h"

namespace sim {

namespace {

using CqRows = std::vector<std::vector<std::string>>;
using CqIndex = std::vector<std::pair<std::string, std::string>>;

std::string cqMoney(double v) { return fmt::format("{:.2f}", std::round(v * 100) / 100 + 0.0); }

// An unknown code stands in for its own name, so the name cell still tells the user which security
// the row is about.
std::string cqName(const std::string& code) {
  const SimStock* stock = findSimStock(code);
  return stock ? stock->name : code;
}

// The number of decimals follows the stock, so one price column can mix precisions; an unknown
// code gets two decimals.
std::string cqPrice(double v, const std::string& code) {
  const SimStock* stock = findSimStock(code);
  return fmt::format("{:.{}f}", v, stock ? simTradePriceDecimals(*stock) : 2);
}

// Finds the shareholder account through the stock's account type, the key of the shareholders map
// (SHACCOUNT or SZACCOUNT). An unknown stock and an account without that type both end at end(),
// which gives an empty cell and is never dereferenced.
std::string cqHolder(const SimCreditAccount& a, const std::string& code) {
  const SimStock* stock = findSimStock(code);
  const auto it = stock ? a.shareholders.find(simTradeAccountType(*stock)) : a.shareholders.end();
  return it == a.shareholders.end() ? std::string() : it->second;
}

// Without a quote the caller's fallback decides the value: holdings pass their cost, lending
// contracts their lending price and the collateral list 0.
double cqLast(const SimTradeOrders& quotes, const std::string& code, double fallback) {
  const auto q = quotes.quote(code);
  return q ? q->last : fallback;
}

// CREDITTYPE is used directly as the array index, so slot 0 is only a filler. The range check must
// grow with the array; a type outside 1 to 6 gives an empty text.
const char* cqKind(int creditType) {
  static const char* const names[] = {"", "担保品买入", "担保品卖出", "融资买入", "融券卖出", "买券还券", "卖券还款"};
  return creditType >= 1 && creditType <= 6 ? names[creditType] : "";
}

// Arguments are taken by value and moved on, so a builder can hand over its rows without copying
// them. Nothing here checks that a row has as many cells as there are titles, or that an index
// position exists.
SimTradeList cqList(std::vector<std::string> titles, CqRows rows, CqIndex index = {}) {
  SimTradeList list;
  list.titles = std::move(titles);
  list.rows = std::move(rows);
  list.indexFields = std::move(index);
  return list;
}

// Dated lists: the records of the request's BeginDate .. EndDate, each bound when given.
bool cqInRange(const SimRequest& request, const std::string& date) {
  // Dates are compared as text, which gives calendar order only while both sides use the same
  // fixed-width, year-first form: "20260105" sorts before "20260110". Both bounds are inclusive
  // and an empty bound is open.
  const std::string begin = request.field("BeginDate"), end = request.field("EndDate");
  return (begin.empty() || date >= begin) && (end.empty() || date <= end);
}
// One bound is enough to make a request dated; the missing one stays open in cqInRange.
bool cqDated(const SimRequest& request) { return !request.field("BeginDate").empty() || !request.field("EndDate").empty(); }

// The history records of a kind that a list shows, newest first: the day's ("today"), the
// past ones in the dates ("past"), or today's unless dates are given ("todayOrDates").
enum class CqWhen { Today, Past, TodayOrDates };
// Selects by kind and date, then sorts. The result is a copy, because the view is const and its
// history has to keep its order for the other lists.
std::vector<SimCreditRecord> cqRecords(const SimCreditLedger::View& v, const SimRequest& request, const char* kind,
                                       CqWhen when) {
  std::vector<SimCreditRecord> out;
  // Past is dated even when the request has no bounds, which then lists the whole past.
  // TodayOrDates becomes dated only through a bound.
  const bool dated = when == CqWhen::Past || (when == CqWhen::TodayOrDates && cqDated(request));
  for (const SimCreditRecord& r : v.account.history) {
    if (r.kind != kind) continue;
    // A dated list stops before the current day. With day "20260110" and a range of 20260105 to
    // 20260110, the records of the 5th to the 9th are kept and those of the 10th are left to the
    // undated request.
    if (dated ? (r.date >= v.day || !cqInRange(request, r.date)) : r.date != v.day) continue;
    out.push_back(r);
  }
  // The sort compares dates only, so it must be stable to keep records of the same day in the
  // order the history holds them.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  return out;
}

// Counts the full quantity, including shares frozen by sell orders or bought today: they cannot be
// sold now but are still assets.
double cqHoldingValue(const SimCreditAccount& a, const SimTradeOrders& quotes) {
  double sum = 0;
  for (const auto& h : a.holdings) sum += static_cast<double>(h.quantity) * cqLast(quotes, h.code, h.cost);
  return sum;
}
// Values the owed shares at the latest price, unlike lendingUsed(), which keeps the lending price
// for the quota. For 1000 shares lent at 10.00 and now at 12.00 the debt is 12000 while the quota
// used stays 10000.
double cqLendingValue(const SimCreditAccount& a, const SimTradeOrders& quotes) {
  double sum = 0;
  for (const auto& l : a.lending) sum += static_cast<double>(l.quantity) * cqLast(quotes, l.code, l.price);
  return sum;
}
// The whole debt: financing principal and interest, plus the owed shares at market value and the
// lending interest. The ratio, the asset list and the debt list share it so that their totals
// follow one definition.
double cqDebt(const SimCreditAccount& a, const SimTradeOrders& quotes) {
  return a.financingDebt() + a.financingInterest() + cqLendingValue(a, quotes) + a.lendingInterest();
}
// A code missing from the collateral list has rate 0, so such a holding adds nothing to the
// collateral value although it still counts in the market value.
double cqRate(const SimCreditAccount& a, const std::string& code) {
  for (const auto& c : a.collateral)
    if (c.code == code) return c.ratio;
  return 0;
}
// Discounts each holding by its own collateral rate before adding: 1000 shares at 20.00 with a
// rate of 0.70 add 14000.
double cqCollateralValue(const SimCreditAccount& a, const SimTradeOrders& quotes) {
  double sum = 0;
  for (const auto& h : a.holdings) sum += static_cast<double>(h.quantity) * cqLast(quotes, h.code, h.cost) * cqRate(a, h.code);
  return sum;
}
// Maintenance ratio in percent; nothing without debt.
std::string cqRatio(const SimCreditAccount& a, const SimTradeOrders& quotes) {
  const double debt = cqDebt(a, quotes);
  // Without debt the ratio has no meaning and the division would be by zero, so the cell stays
  // empty instead of showing a number.
  if (debt <= 0) return "";
  // Cash counts in full here, including frozen cash and restricted lending proceeds. Cash of 50000
  // and holdings of 100000 against a debt of 60000 give "250.00%".
  return cqMoney((a.cash + cqHoldingValue(a, quotes)) / debt * 100) + "%";
}

// ---- funds, holdings, debts

SimTradeList cqFunds(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  const double value = cqHoldingValue(a, quotes);
  // available() also takes off the restricted lending proceeds and can fall below zero, which is
  // shown as 0. With cash 100000, frozen 20000 and restricted 30000 it is 50000, so balance minus
  // frozen need not equal the available cell.
  const double available = std::max(0.0, a.available());
  // Usable and withdrawable cash show the same figure in two columns, and the two index fields
  // point at them separately.
  return cqList({"币种", "资金余额", "可用资金", "冻结资金", "可取资金", "证券市值", "总资产"},
                {{"人民币", cqMoney(a.cash), cqMoney(available), cqMoney(a.frozenCash), cqMoney(available), cqMoney(value),
                  cqMoney(a.cash + value)}},
                {{"UsableIndex", "2"}, {"AvailableIndex", "4"}});
}

// StockCode, when given, keeps that stock's row (the securities return's narrowing).
SimTradeList cqHoldings(const SimCreditLedger::View& v, const SimTradeOrders& quotes, const SimRequest& request) {
  const SimCreditAccount& a = v.account;
  const std::string code = request.field("StockCode");
  CqRows rows;
  for (const auto& h : a.holdings) {
    // A holding sold down to zero may still be in the account, so it is filtered here; an empty
    // StockCode keeps all the others.
    if (h.quantity <= 0 || (!code.empty() && h.code != code)) continue;
    // With the cost as fallback, a stock without a quote shows a floating profit of 0 rather than
    // a loss of its whole cost.
    const double last = cqLast(quotes, h.code, h.cost);
    const double value = last * static_cast<double>(h.quantity);
    // Sellable shares leave out those frozen and those bought today: 1000 held with 200 frozen and
    // 300 bought today leave 500. A negative result is shown as 0.
    rows.push_back({h.code, cqName(h.code), std::to_string(h.quantity), std::to_string(std::max<int64_t>(0, h.sellable())),
                    fmt::format("{:.3f}", h.cost), cqPrice(last, h.code), cqMoney(value),
                    cqMoney(value - h.cost * static_cast<double>(h.quantity)), cqHolder(a, h.code)});
  }
  return cqList({"证券代码", "证券名称", "股份余额", "可卖数量", "成本价", "最新价", "市值", "浮动盈亏", "股东账号"},
                std::move(rows),
                // StockCodeIndex is also the collateral form's STOCKCODEINDEX (names are upper-cased).
                {{"StockCodeIndex", "0"},
                 {"StockNameIndex", "1"},
                 {"STOCKNAME", "1"},
                 {"KYIndex", "3"},
                 {"YKIndex", "7"},
                 {"AccountIndex", "8"}});
}

// Shared by the credit and the ordinary answer to 406, so both rows must fill the same 14 columns
// in this order.
const std::vector<std::string>& cqDebtTitles() {
  static const std::vector<std::string> titles = {"币种代码", "币种",     "可用资金", "负债总额",   "融资负债",
                                                  "融资利息", "可直接还款", "融券负债", "担保比例", "可转出担保",
                                                  "费用负债", "其他负债", "信用余额", "融资本金"};
  return titles;
}
// Several names may point at one column, as ZJKYINDEX and UsableIndex do at column 2. A column
// inserted in cqDebtTitles shifts the positions after it here and in both row builders.
const CqIndex& cqDebtIndex() {
  static const CqIndex index = {{"ZJKYINDEX", "2"},       {"MoneyTypeIndex", "0"},     {"MoneyNameIndex", "1"},
                                {"UsableIndex", "2"},
                                {"fzzjeindex", "3"},      {"fzjeindex", "4"},          {"fzlxindex", "5"},
                                {"ZJHKIndex", "6"},       {"RZRQIndex", "7"},          {"DBBLIndex", "8"},
                                {"KZCDBIndex", "9"},      {"FareDebitIndex", "10"},    {"OtherDebitIndex", "11"},
                                {"CreditBalanceIndex", "12"}, {"FinanceDebitIndex", "13"}};
  return index;
}

SimTradeList cqDebts(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  // Principal and interest together fill the financing debt column; the principal alone goes into
  // the last one.
  const double financingTotal = a.financingDebt() + a.financingInterest();
  const double lendingValue = cqLendingValue(a, quotes);
  const double usable = std::max(0.0, a.available());
  // The directly repayable amount is the smaller of usable cash and financing debt: 50000 usable
  // against 30500 owed gives 30500. The total debt also holds the lending interest, which has no
  // column of its own, so the financing and lending cells can add up to less than the total.
  return cqList(cqDebtTitles(),
                {{"RMB", "人民币", cqMoney(usable), cqMoney(cqDebt(a, quotes)), cqMoney(financingTotal),
                  cqMoney(a.financingInterest()), cqMoney(std::min(usable, financingTotal)), cqMoney(lendingValue),
                  cqRatio(a, quotes), cqMoney(usable), "0.00", "0.00", cqMoney(a.restrictedProceeds),
                  cqMoney(a.financingDebt())}},
                cqDebtIndex());
}

// An ordinary login's 406: its cash, no debt.
SimTradeList cqOrdinaryDebts(const SimTradeCustomer& c) {
  // at() throws for a missing key, hence the contains() test first; a customer without an RMB
  // entry counts as having 0.
  const double cash = c.cash.contains("RMB") ? c.cash.at("RMB") : 0.0;
  const double frozen = c.frozenCash.contains("RMB") ? c.frozenCash.at("RMB") : 0.0;
  // The ratio cell is empty rather than "0.00", matching what cqRatio gives for an account without
  // debt.
  return cqList(cqDebtTitles(),
                {{"RMB", "人民币", cqMoney(cash - frozen), "0.00", "0.00", "0.00", "0.00", "0.00", "", cqMoney(cash - frozen),
                  "0.00", "0.00", "0.00", "0.00"}},
                cqDebtIndex());
}

// ---- today's orders and trades

SimTradeList cqOrders(const SimCreditLedger::View& v, bool openOnly) {
  CqRows rows;
  for (const SimCreditOrder& o : v.orders) {
    // open() covers orders resting untouched and those partly filled, since the rest of a partly
    // filled order can still be cancelled.
    if (openOnly && !o.open()) continue;
    // The "1" or "0" cell is the one DrawIndex points at; it uses the same open() test as the
    // filter, so with openOnly it is "1" in all rows.
    rows.push_back({o.contract, o.code, o.name, cqKind(o.creditType), cqPrice(o.price, o.code), std::to_string(o.quantity),
                    std::to_string(o.filled), o.state, o.open() ? "1" : "0", o.shareholder, o.date});
  }
  return cqList({"合同号", "证券代码", "证券名称", "委托类别", "委托价格", "委托数量", "成交数量", "委托状态", "可撤标志",
                 "股东账号", "委托日期"},
                std::move(rows),
                {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"DrawIndex", "8"},
                 {"AccountIndex", "9"}});
}

// One builder serves the day's trades, the past trades and the deliveries. The delivery form puts
// two more columns in front of the shareholder account.
SimTradeList cqTrades(const SimCreditLedger::View& v, const SimRequest& request, CqWhen when, bool delivery) {
  CqRows rows;
  for (const SimCreditRecord& r : cqRecords(v, request, "trade", when)) {
    std::vector<std::string> row = {r.date, r.contract, r.code, cqName(r.code), cqKind(r.creditType), cqPrice(r.price, r.code),
                                    std::to_string(r.quantity), cqMoney(r.amount)};
    if (delivery) {
      // The fee is worked out again from the recorded amount, as the record has no fee field; a
      // rate that changes would also change the fees shown for old trades.
      const double fee = r.amount * kSimTradeFeeRate;
      row.push_back(cqMoney(fee));
      // The cleared amount is signed from the account's side: the buying kinds 1, 3 and 5 pay
      // amount plus fee, the others receive amount less fee. On an amount of 10000 with a fee of
      // 5, a buy shows -10005.00 and a sell 9995.00.
      row.push_back(cqMoney(r.creditType == 1 || r.creditType == 3 || r.creditType == 5 ? -(r.amount + fee) : r.amount - fee));
    }
    row.push_back(cqHolder(v.account, r.code));
    rows.push_back(std::move(row));
  }
  std::vector<std::string> titles = {delivery ? "交割日期" : "成交日期", "合同号", "证券代码", "证券名称", "业务名称",
                                     "成交价格", "成交数量", "成交金额"};
  // The extra titles go in before the shareholder title, in the same order as the extra cells of
  // the rows; this is why AccountIndex moves from 8 to 10.
  if (delivery) titles.insert(titles.end(), {"手续费", "清算金额"});
  titles.push_back("股东账号");
  return cqList(std::move(titles), std::move(rows),
                {{"ContactIndex", "1"}, {"StockCodeIndex", "2"}, {"StockNameIndex", "3"},
                 {"AccountIndex", std::to_string(delivery ? 10 : 8)}});
}

SimTradeList cqHistoryOrders(const SimCreditLedger::View& v, const SimRequest& request) {
  CqRows rows;
  // An order record keeps its final state in the remark, which is what fills the state column.
  for (const SimCreditRecord& r : cqRecords(v, request, "order", CqWhen::Past))
    rows.push_back({r.date, r.code, cqName(r.code), cqKind(r.creditType), cqPrice(r.price, r.code), std::to_string(r.quantity),
                    r.remark, cqHolder(v.account, r.code)});
  return cqList({"委托日期", "证券代码", "证券名称", "委托类别", "委托价格", "委托数量", "委托状态", "股东账号"},
                std::move(rows), {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "7"}});
}

// ---- flows

SimTradeList cqFlows(const SimCreditLedger::View& v, const SimRequest& request, CqWhen when, bool statement) {
  CqRows rows;
  for (const SimCreditRecord& r : cqRecords(v, request, "flow", when)) {
    // The statement form adds quantity and an empty price cell after the name. Code and name
    // therefore stay at columns 2 and 3 in both forms, and their index fields are the same.
    if (statement)
      rows.push_back({r.date, r.remark, r.code, cqName(r.code), std::to_string(r.quantity), "", cqMoney(r.amount)});
    else
      rows.push_back({r.date, r.remark, r.code, cqName(r.code), cqMoney(r.amount)});
  }
  if (statement)
    return cqList({"日期", "业务名称", "证券代码", "证券名称", "数量", "价格", "发生金额"}, std::move(rows),
                  {{"StockCodeIndex", "2"}, {"StockNameIndex", "3"}});
  return cqList({"日期", "业务名称", "证券代码", "证券名称", "发生金额"}, std::move(rows),
                {{"StockCodeIndex", "2"}, {"StockNameIndex", "3"}});
}

SimTradeList cqDebtFlows(const SimCreditLedger::View& v, const SimRequest& request, CqWhen when) {
  CqRows rows;
  // A record with a credit type is named after the order kind behind it; with type 0 there is no
  // such kind and the remark names the entry instead.
  for (const SimCreditRecord& r : cqRecords(v, request, "debt", when))
    rows.push_back({r.date, r.contract, r.code, cqName(r.code), r.creditType ? cqKind(r.creditType) : r.remark,
                    std::to_string(r.quantity), cqMoney(r.amount)});
  return cqList({"日期", "合同号", "证券代码", "证券名称", "业务名称", "数量", "金额"}, std::move(rows),
                {{"ContactIndex", "1"}, {"StockCodeIndex", "2"}, {"StockNameIndex", "3"}});
}

// ---- contracts

SimTradeList cqFinancing(const SimCreditLedger::View& v, bool detail) {
  const SimCreditAccount& a = v.account;
  CqRows rows;
  for (const auto& f : a.financing) {
    // The detail form shows the contract as opened next to what is still owed. An opened quantity
    // of 0 counts as not recorded and the current quantity takes its place. The yearly rate
    // belongs to the account, so 0.086 shows as "8.60%" on all its contracts.
    if (detail)
      rows.push_back({f.contract, f.code, cqName(f.code), f.date, std::to_string(f.opened ? f.opened : f.quantity),
                      cqMoney(f.openedAmount), cqMoney(f.amount), cqMoney(f.interest), fmt::format("{:.2f}%", a.financingRate * 100),
                      cqHolder(a, f.code)});
    else
      rows.push_back({f.contract, f.code, cqName(f.code), std::to_string(f.quantity), cqMoney(f.amount), cqMoney(f.interest),
                      f.date, cqHolder(a, f.code)});
  }
  if (detail)
    return cqList({"合同号", "证券代码", "证券名称", "开仓日期", "融资数量", "融资金额", "未还金额", "未还利息", "年利率",
                   "股东账号"},
                  std::move(rows),
                  {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "9"}});
  return cqList({"合同号", "证券代码", "证券名称", "融资数量", "未还金额", "未还利息", "开仓日期", "股东账号"}, std::move(rows),
                {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "7"}});
}

// 408 keeps the order form's columns (stockindex, DebitaMountIndex) and filters by StockCode.
SimTradeList cqLending(const SimCreditLedger::View& v, const SimRequest& request) {
  const std::string code = request.field("StockCode");
  CqRows rows;
  for (const auto& l : v.account.lending) {
    // Contracts are not merged by stock: two lendings of the same code give two rows, each with
    // its own contract number and the shares still owed on it.
    if (!code.empty() && l.code != code) continue;
    rows.push_back({l.code, cqName(l.code), std::to_string(l.quantity), l.contract, l.date, cqMoney(l.interest),
                    fmt::format("{:.2f}", l.price)});
  }
  return cqList({"证券代码", "证券名称", "负债数量", "合同号", "开仓日期", "融券利息", "融券价格"}, std::move(rows),
                {{"stockindex", "0"}, {"StockCodeIndex", "0"}, {"StockNameIndex", "1"}, {"DebitaMountIndex", "2"},
                 {"ContactIndex", "3"}});
}

SimTradeList cqLendingDetail(const SimCreditLedger::View& v) {
  const SimCreditAccount& a = v.account;
  CqRows rows;
  // Opened and owed shares stand side by side: a contract opened with 1000 shares of which 400
  // were returned shows 1000 and 600.
  for (const auto& l : a.lending)
    rows.push_back({l.contract, l.code, cqName(l.code), l.date, std::to_string(l.opened ? l.opened : l.quantity),
                    std::to_string(l.quantity), fmt::format("{:.2f}", l.price), cqMoney(l.interest),
                    fmt::format("{:.2f}%", a.lendingRate * 100), cqHolder(a, l.code)});
  return cqList({"合同号", "证券代码", "证券名称", "开仓日期", "融券数量", "未还数量", "融券价格", "未还利息", "年利率",
                 "股东账号"},
                std::move(rows),
                {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "9"}});
}

// Closed contracts of a kind ("" both), by the date they closed.
SimTradeList cqClosed(const SimCreditLedger::View& v, const SimRequest& request, const std::string& kind) {
  CqRows rows;
  for (const auto& c : v.account.closed) {
    // The range is tested against the closing date, not the opening one. Without bounds the whole
    // list passes, in the order the account stores it.
    if ((!kind.empty() && c.kind != kind) || !cqInRange(request, c.closeDate)) continue;
    // Only "financing" is told apart here; any other kind is labelled as lending.
    rows.push_back({c.contract, c.kind == "financing" ? "融资" : "融券", c.code, cqName(c.code), c.openDate, c.closeDate,
                    std::to_string(c.quantity), cqMoney(c.amount)});
  }
  return cqList({"合同号", "合约类别", "证券代码", "证券名称", "开仓日期", "平仓日期", "数量", "金额"}, std::move(rows),
                {{"ContactIndex", "0"}, {"StockCodeIndex", "2"}, {"StockNameIndex", "3"}});
}

// ---- transfers

SimTradeList cqTransfers(const std::vector<SimCreditTransfer>& transfers, const SimCreditLedger::View& v,
                         const SimRequest& request, bool pendingOnly, CqWhen when) {
  // Rows are first collected as copies because the sort needs a list of its own; the transfers
  // passed in belong to the view and are const.
  std::vector<SimCreditTransfer> shown;
  for (const auto& t : transfers) {
    // Pending transfers are those that 431 can still cancel, so this filter and the flag cell
    // below rest on the same pending() test.
    if (pendingOnly && !t.pending()) continue;
    if (when == CqWhen::Today && t.date != v.day) continue;
    if (when == CqWhen::Past && (t.date >= v.day || !cqInRange(request, t.date))) continue;
    shown.push_back(t);
  }
  // Newest application first; transfers of one day keep the order they were stored in.
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  CqRows rows;
  for (const auto& t : shown)
    rows.push_back({t.serial, t.date, t.code, cqName(t.code), t.business, std::to_string(t.quantity), t.state,
                    t.pending() ? "1" : "0", t.shareholder});
  return cqList({"流水号", "申请日期", "证券代码", "证券名称", "业务名称", "数量", "状态", "可撤标志", "股东账号"},
                std::move(rows),
                {{"ContactIndex", "0"}, {"StockCodeIndex", "2"}, {"StockNameIndex", "3"}, {"DrawIndex", "7"},
                 {"AccountIndex", "8"}});
}

// ---- the account

SimTradeList cqCollateral(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  CqRows rows;
  // Walks the collateral list and not the holdings, so securities the account does not hold appear
  // too, with quantity and value 0.
  for (const auto& c : a.collateral) {
    const SimCreditHolding* h = a.holding(c.code);
    const int64_t quantity = h ? h->quantity : 0;
    // An unheld code has no cost to fall back on, so a missing quote values the row at 0. With a
    // quote, 500 shares at 20.00 and a rate of 0.70 give 7000.00.
    rows.push_back({c.code, cqName(c.code), fmt::format("{:.2f}", c.ratio), std::to_string(quantity),
                    cqMoney(static_cast<double>(quantity) * cqLast(quotes, c.code, 0) * c.ratio)});
  }
  return cqList({"证券代码", "证券名称", "折算率", "持有数量", "折算市值"}, std::move(rows),
                {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}});
}

SimTradeList cqTargets(const SimCreditLedger::View& v, int action) {
  // The action chooses both the list and the title of the ratio column below; anything other than
  // 415 is taken as the lending side.
  const auto& targets = action == 415 ? v.account.financingTargets : v.account.lendingTargets;
  CqRows rows;
  for (const auto& t : targets) rows.push_back({t.code, cqName(t.code), fmt::format("{:.2f}", t.ratio), "正常"});
  return cqList({"证券代码", "证券名称", action == 415 ? "融资保证金比例" : "融券保证金比例", "状态"}, std::move(rows),
                {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}});
}

SimTradeList cqEligible(const SimCreditLedger::View& v) {
  const SimCreditAccount& a = v.account;
  std::vector<std::string> codes;
  // Builds the union of both target lists with each code once, financing targets first. Targets A,
  // B for financing and B, C for lending give A, B, C.
  for (const auto* list : {&a.financingTargets, &a.lendingTargets})
    for (const auto& t : *list)
      if (std::find(codes.begin(), codes.end(), t.code) == codes.end()) codes.push_back(t.code);
  // "-" marks a code that is not a target on that side, which keeps it apart from a target whose
  // ratio is 0.
  auto ratioIn = [](const std::vector<SimCreditTarget>& list, const std::string& code) {
    for (const auto& t : list)
      if (t.code == code) return fmt::format("{:.2f}", t.ratio);
    return std::string("-");
  };
  CqRows rows;
  for (const auto& code : codes)
    rows.push_back({code, cqName(code), ratioIn(a.financingTargets, code), ratioIn(a.lendingTargets, code),
                    fmt::format("{:.2f}", cqRate(a, code))});
  return cqList({"证券代码", "证券名称", "融资保证金比例", "融券保证金比例", "折算率"}, std::move(rows),
                {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}});
}

SimTradeList cqAssets(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  // The net assets below are total less debt and are not cut off at zero, so an account that owes
  // more than it has shows a negative figure.
  const double value = cqHoldingValue(a, quotes), debt = cqDebt(a, quotes);
  return cqList({"总资产", "总负债", "净资产", "维持担保比例", "现金资产", "证券市值"},
                {{cqMoney(a.cash + value), cqMoney(debt), cqMoney(a.cash + value - debt), cqRatio(a, quotes), cqMoney(a.cash),
                  cqMoney(value)}});
}

SimTradeList cqShares(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  CqRows rows;
  for (const auto& h : a.holdings) {
    if (h.quantity <= 0) continue;
    // The rate is 0 for a holding outside the collateral list: its market value is shown, its
    // collateral value is 0.00.
    const double last = cqLast(quotes, h.code, h.cost), rate = cqRate(a, h.code);
    const double value = last * static_cast<double>(h.quantity);
    rows.push_back({h.code, cqName(h.code), std::to_string(h.quantity), std::to_string(std::max<int64_t>(0, h.sellable())),
                    cqPrice(last, h.code), cqMoney(value), fmt::format("{:.2f}", rate), cqMoney(value * rate),
                    cqHolder(a, h.code)});
  }
  return cqList({"证券代码", "证券名称", "股份余额", "可用数量", "最新价", "市值", "折算率", "担保品价值", "股东账号"},
                std::move(rows), {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}, {"AccountIndex", "8"}});
}

SimTradeList cqShareholders(const SimCreditLedger::View& v) {
  CqRows rows;
  // The map is ordered by its key, so the Shanghai row comes before the Shenzhen one. Types
  // without an account number are left out, and a type other than these two shows its raw key as
  // the market.
  for (const auto& [type, holder] : v.account.shareholders)
    if (!holder.empty())
      rows.push_back({holder, type, type == "SHACCOUNT" ? "上海A股" : type == "SZACCOUNT" ? "深圳A股" : type,
                      v.account.fundAccount});
  return cqList({"股东账号", "账号类别", "交易市场", "资金账号"}, std::move(rows), {{"AccountIndex", "0"}});
}

SimTradeList cqLimits(const SimCreditLedger::View& v) {
  const SimCreditAccount& a = v.account;
  // In each row the last cell is limit less used less frozen. The used financing limit is
  // principal without interest, and the used lending limit is at lending prices, so price moves do
  // not change it. A limit that is exceeded shows as negative.
  return cqList({"授信项目", "授信额度", "已用额度", "冻结额度", "可用额度"},
                {{"融资额度", cqMoney(a.financingLimit), cqMoney(a.financingDebt()), cqMoney(a.financingFrozen),
                  cqMoney(a.financingAvailable())},
                 {"融券额度", cqMoney(a.lendingLimit), cqMoney(a.lendingUsed()), cqMoney(a.lendingFrozen),
                  cqMoney(a.lendingAvailable())}});
}

SimTradeList cqContract(const SimCreditLedger::View& v) {
  const SimCreditAccount& a = v.account;
  // The year is cut from the sim day only when it has the eight-character form; otherwise a fixed
  // year is used, which keeps atoi below on digits. A day in 2026 gives a contract from 20260101
  // to 20280101.
  const std::string year = v.day.size() == 8 ? v.day.substr(0, 4) : "2026";
  return cqList({"合同编号", "资金账号", "签约日期", "到期日期", "融资额度", "融券额度", "合同状态"},
                {{"HT" + a.fundAccount, a.fundAccount, year + "0101", std::to_string(std::atoi(year.c_str()) + 2) + "0101",
                  cqMoney(a.financingLimit), cqMoney(a.lendingLimit), "正常"}});
}

SimTradeList cqGuarantee(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  // Usable cash counts in full and holdings at their discounted value. Cash is clamped at zero
  // first, so a shortfall there does not reduce what the holdings add.
  const double total = std::max(0.0, a.available()) + cqCollateralValue(a, quotes);
  // What resting orders hold counts as used already, so placing an order lowers the usable
  // guarantee before it fills and a cancel gives it back.
  const double used = a.financingDebt() + a.lendingUsed() + a.financingFrozen + a.lendingFrozen;
  return cqList({"保证金总额", "已用保证金", "可用保证金"}, {{cqMoney(total), cqMoney(used), cqMoney(total - used)}});
}

SimTradeList cqCollateralRatio(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  // The warning and closing lines are fixed texts shown for comparison; no code here acts on them.
  // The first cell is empty when the account owes nothing.
  return cqList({"维持担保比例", "警戒线", "平仓线", "总资产", "总负债"},
                {{cqRatio(a, quotes), "150.00%", "130.00%", cqMoney(a.cash + cqHoldingValue(a, quotes)), cqMoney(cqDebt(a, quotes))}});
}

// ---- new shares

SimTradeList cqQuota(const SimCreditLedger::View& v, const SimTradeOrders& quotes) {
  const SimCreditAccount& a = v.account;
  CqRows rows;
  for (const auto& [type, holder] : a.shareholders) {
    if (holder.empty()) continue;
    // Only holdings traded under this shareholder account's type count. The cast cuts the value
    // down to whole steps: 25000 in Shanghai is 2 steps and gives 2000 shares, 12000 in Shenzhen
    // is also 2 steps and gives 1000.
    double value = 0;
    for (const auto& h : a.holdings) {
      const SimStock* stock = findSimStock(h.code);
      if (stock && simTradeAccountType(*stock) == type) value += static_cast<double>(h.quantity) * cqLast(quotes, h.code, h.cost);
    }
    // Shanghai gives 1000 shares per 10000 of value, Shenzhen 500 per 5000.
    const int64_t quota = type == "SHACCOUNT" ? static_cast<int64_t>(value / 10000) * 1000 : static_cast<int64_t>(value / 5000) * 500;
    rows.push_back({type == "SHACCOUNT" ? "上海" : "深圳", holder, std::to_string(quota)});
  }
  return cqList({"市场", "股东账号", "申购额度"}, std::move(rows), {{"AccountIndex", "1"}});
}

SimTradeList cqAllotments(const SimCreditLedger::View& v, const SimRequest& request) {
  CqRows rows;
  // For an allotment the remark holds the first number and the quantity how many numbers follow
  // from it, so the two cells together describe the range.
  for (const SimCreditRecord& r : cqRecords(v, request, "allot", CqWhen::Past))
    rows.push_back({r.date, r.code, cqName(r.code), r.remark, std::to_string(r.quantity), cqHolder(v.account, r.code)});
  return cqList({"配号日期", "证券代码", "证券名称", "起始配号", "配号数量", "股东账号"}, std::move(rows),
                {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "5"}});
}

SimTradeList cqWinnings(const SimCreditLedger::View& v, const SimRequest& request) {
  CqRows rows;
  for (const SimCreditRecord& r : cqRecords(v, request, "win", CqWhen::Past))
    rows.push_back({r.date, r.code, cqName(r.code), std::to_string(r.quantity), cqPrice(r.price, r.code), cqMoney(r.amount),
                    cqHolder(v.account, r.code)});
  return cqList({"中签日期", "证券代码", "证券名称", "中签数量", "中签价格", "中签金额", "股东账号"}, std::move(rows),
                {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "6"}});
}

struct CqRow {
  int action;
  const char* name;
};

// The one table of served actions: both simCreditQueryActions and creditQueryHandlers are built
// from it. A new entry also needs a case in simCreditList, or its handler can only answer a credit
// login with the "no such query" error.
const std::vector<CqRow>& cqRows() {
  static const std::vector<CqRow> rows = {
      {402, "credit funds"},           {403, "credit holdings"},         {404, "credit orders of the day"},
      {405, "credit trades of the day"}, {406, "credit debts"},          {407, "financing contracts"},
      {408, "lending contracts"},      {411, "credit fund flows"},       {412, "credit deliveries"},
      {413, "collateral transfers"},   {414, "collateral securities"},   {415, "financing targets"},
      {416, "lending targets"},        {417, "financing details"},       {418, "lending details"},
      {419, "debt flows"},             {420, "non-trade transfer orders"},
      {433, "credit history trades"},  {434, "credit history fund flows"}, {437, "credit assets"},
      {438, "credit shares"},          {441, "credit shareholder accounts"}, {442, "credit limits"},
      {445, "closed contracts"},       {446, "credit history orders"},   {448, "eligible securities"},
      {454, "debt flows of the day"},  {455, "credit contract"},         {456, "guarantee money"},
      {463, "credit statement"},       {465, "history non-trade transfers"}, {472, "collateral ratio"},
      {474, "repaid financing contracts"}, {475, "repaid lending contracts"}, {7101, "new-share quota"},
      {7102, "new-share allotment numbers"}, {7103, "new shares won"},
  };
  return rows;
}

}  // namespace

const std::vector<int>& simCreditQueryActions() {
  // Built once on first use and kept, so the returned reference stays valid for the life of the
  // program.
  static const std::vector<int> actions = [] {
    std::vector<int> out;
    for (const CqRow& row : cqRows()) out.push_back(row.action);
    return out;
  }();
  return actions;
}

// Maps an action to its builder and that builder's options. It takes a finished view and needs no
// lock of its own. An unknown action gives nothing, so the caller can tell it from an empty list.
std::optional<SimTradeList> simCreditList(int action, const SimCreditLedger::View& v, const SimTradeOrders& quotes,
                                          const SimRequest& r) {
  // Direction "1" narrows 404 to open orders and 413 and 420 to pending transfers, the entries
  // that can still be cancelled; the other actions ignore it.
  const bool direction = r.field("Direction") == "1";
  switch (action) {
    case 402: return cqFunds(v, quotes);
    case 403: return cqHoldings(v, quotes, r);
    case 404: return cqOrders(v, direction);
    case 405: return cqTrades(v, r, CqWhen::Today, false);
    case 406: return cqDebts(v, quotes);
    case 407: return cqFinancing(v, false);
    case 408: return cqLending(v, r);
    case 411: return cqFlows(v, r, CqWhen::TodayOrDates, false);
    // Deliveries are past trades with fee and cleared amount; 433 lists the same records without
    // those two columns.
    case 412: return cqTrades(v, r, CqWhen::Past, true);
    case 413: return cqTransfers(v.account.transfers, v, r, direction, CqWhen::TodayOrDates);
    case 414: return cqCollateral(v, quotes);
    case 415:
    case 416: return cqTargets(v, action);
    case 417: return cqFinancing(v, true);
    case 418: return cqLendingDetail(v);
    case 419: return cqDebtFlows(v, r, CqWhen::Past);
    case 420: return cqTransfers(v.account.nonTrade, v, r, direction, CqWhen::Today);
    case 433: return cqTrades(v, r, CqWhen::Past, false);
    case 434: return cqFlows(v, r, CqWhen::Past, false);
    case 437: return cqAssets(v, quotes);
    case 438: return cqShares(v, quotes);
    case 441: return cqShareholders(v);
    case 442: return cqLimits(v);
    case 445: return cqClosed(v, r, "");
    case 446: return cqHistoryOrders(v, r);
    case 448: return cqEligible(v);
    case 454: return cqDebtFlows(v, r, CqWhen::Today);
    case 455: return cqContract(v);
    case 456: return cqGuarantee(v, quotes);
    case 463: return cqFlows(v, r, CqWhen::Past, true);
    // The history form passes false for the pending filter, so Direction has no effect on it.
    case 465: return cqTransfers(v.account.nonTrade, v, r, false, CqWhen::Past);
    case 472: return cqCollateralRatio(v, quotes);
    case 474: return cqClosed(v, r, "financing");
    case 475: return cqClosed(v, r, "lending");
    case 7101: return cqQuota(v, quotes);
    case 7102: return cqAllotments(v, r);
    case 7103: return cqWinnings(v, r);
    default: return std::nullopt;
  }
}

// listAction chooses the table, while the guard is given the request's own action, so a row
// registered under one action can serve the table of another. The shared pointers are captured by
// value and keep book and ledger alive as long as the handler exists.
SimHandler creditQueryHandler(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger, int listAction) {
  return [book, ledger, listAction](const SimRequest& request) {
    const int action = request.action;
    return simTradeGuarded(book, action, [book, ledger, listAction](const SimRequest& r, const SimTradeLogin* login) {
      // The lambda reads login without testing it, so it depends on the guard calling it only with
      // a login. Token kind 1 is the credit login; others never reach the ledger.
      const bool credit = login->tokenKind == 1;
      // The view is a copy made under the ledger's lock, so the table is built afterwards without
      // holding up orders. It is empty when the account has no credit.
      const auto view = credit ? ledger->view(login->account) : std::nullopt;
      if (view) {
        if (auto list = simCreditList(listAction, *view, ledger->quotes(), r)) return simTradeListWindow(*list, r);
      }
      // The rows other pages share answer an ordinary login from the book.
      if (!credit) {
        // Only the 406 and 463 tables have an ordinary form. A customer the book does not know
        // falls through to the error below.
        if (listAction == 406)
          if (auto c = book->customer(login->account)) return simTradeListWindow(cqOrdinaryDebts(*c), r);
        if (listAction == 463) return simTradeListWindow(simTradeStatementList(*book, *login, r), r);
      }
      // The error number is built from the list's action: 402 gives -402001. The message says "no
      // such query" when there was a view but no table, and "not a credit account" when there was
      // no view.
      return SimAnswer()
          .set("ErrorNo", std::to_string(-listAction * 1000 - 1))
          .set("ErrorMessage", view ? "无此查询" : "非信用账户");
    })(request);
  };
}

std::vector<SimHandlerRow> creditQueryHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger) {
  std::vector<SimHandlerRow> rows;
  // Each row's action is used twice, as the number it is registered under and as the table it
  // serves, so here the two are the same.
  for (const CqRow& row : cqRows()) rows.push_back({row.action, row.name, creditQueryHandler(book, ledger, row.action)});
  return rows;
}

}  // namespace sim
