/*
 * Answers account queries and order cancels from the day's orders, the book's history and customer
 * records, and the stocks' quotes. For a list action, the row registered in tradeQueryHandlers
 * runs a builder that makes the complete SimTradeList; simTradeListWindow then cuts out the part
 * the request asks for. The cancel and the contract question return their answer directly, without
 * a window. Nothing is kept between requests, so a client paging through a list gets each window
 * from a freshly built one. Builders that read orders or history pick out the login's own records
 * themselves.
 */
#include "sim/engine/trade/sim_trade_queries.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

std::string queryMoney(double v) { return fmt::format("{:.2f}", v); }
// The inner braces take the number of decimals as an argument: 4.1 becomes "4.100" for a fund or
// repurchase code and "4.10" otherwise. A code the stock list does not know also gets two
// decimals.
std::string queryPrice(double v, const std::string& code) {
  const SimStock* stock = findSimStock(code);
  const bool three = stock && (simIsRepoType(stock->marketType) || qzrIsFundMarketType(stock->marketType));
  return fmt::format("{:.{}f}", v, three ? 3 : 2);
}

// An unknown code stands in for its own name, so the name column is still filled.
std::string queryName(const std::string& code) {
  const SimStock* stock = findSimStock(code);
  return stock ? stock->name : code;
}

// A type outside the three known ones is shown as it is, not dropped.
std::string queryMarket(const std::string& accountType) {
  if (accountType == "SHACCOUNT") return "上海A股";
  if (accountType == "SZACCOUNT") return "深圳A股";
  if (accountType == "SBACCOUNT") return "三板";
  return accountType;
}

// Only the third hex digit from the right of the market type decides the exchange, so types that
// differ in the lower byte share one account type. Unknown stocks and other exchanges give an
// empty type.
std::string queryAccountTypeOf(const std::string& code) {
  const SimStock* stock = findSimStock(code);
  if (!stock) return {};
  switch (stock->marketType & 0x0F00) {
    case 0x0100: return "SHACCOUNT";
    case 0x0200: return "SZACCOUNT";
    default: return {};
  }
}

SimAnswer queryRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

// Whether a dated record lies in the request's BeginDate .. EndDate (each when given).
bool queryInRange(const SimRequest& request, const std::string& date) {
  // Dates are compared as text, which matches calendar order only while both sides are year-first
  // digits of equal width, as in YYYYMMDD. Both ends are inclusive, and an empty bound leaves that
  // side open.
  const std::string begin = request.field("BeginDate");
  const std::string end = request.field("EndDate");
  if (!begin.empty() && date < begin) return false;
  if (!end.empty() && date > end) return false;
  return true;
}

// Gathers one kind of record ("trade", "order" or "delivery" from the callers here) for the
// login's account within the request's dates. The sort is stable, so records of the same date keep
// the order the book has them in, and successive windows agree while the history is unchanged.
std::vector<SimTradeHistoryEntry> queryHistory(const SimTradeBook& book, const SimTradeLogin& login,
                                               const SimRequest& request, const char* kind) {
  std::vector<SimTradeHistoryEntry> out;
  for (const SimTradeHistoryEntry& e : book.history())
    if (e.account == login.account && e.kind == kind && queryInRange(request, e.date)) out.push_back(e);
  // Newest first, as statements are read.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  return out;
}

// The number comes from the customer's present register, by way of the stock's exchange, because
// the history lists have only the code to go by. No account on that exchange gives an empty cell.
std::string queryShareholder(const SimTradeCustomer& c, const std::string& code) {
  const auto it = c.shareholders.find(queryAccountTypeOf(code));
  return it == c.shareholders.end() ? std::string() : it->second;
}

// ---- today's orders and trades

SimTradeList queryOrders(const SimTradeOrders& orders, const SimTradeLogin& login, bool openOnly) {
  // orders() returns a vector by value, so the loop works on its own copy and later fills or
  // cancels do not disturb it.
  SimTradeList list;
  list.titles = {"合同号", "证券代码", "证券名称", "买卖标志", "委托价格", "委托数量", "成交数量",
                 "成交均价", "委托状态", "可撤标志", "股东账号", "交易市场", "委托日期"};
  for (const SimTradeOrder& o : orders.orders()) {
    if (o.customer != login.account || (openOnly && !o.open())) continue;
    // An order without fills shows an average of 0, which also avoids dividing by zero. With 300
    // shares filled for 3030.00 the average is 10.10.
    const double average = o.filled > 0 ? o.filledAmount / static_cast<double>(o.filled) : 0;
    list.rows.push_back({o.contract, o.code, o.name, o.direction == 'B' ? "买入" : "卖出", queryPrice(o.price, o.code),
                         std::to_string(o.quantity), std::to_string(o.filled), queryPrice(average, o.code), o.state,
                         o.open() ? "1" : "0", o.shareholder, queryMarket(o.accountType), o.date});
  }
  // These values are zero-based positions in the titles above, and the rows are pushed in the same
  // sequence. Moving or inserting a column means changing titles, rows and positions together;
  // DrawIndex 9, for example, is the column holding "1" for an order that can still be cancelled.
  list.indexFields = {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"DrawIndex", "9"},
                      {"AccountIndex", "10"}, {"marketIndex", "11"}, {"HideSegmentIndex", "10"}};
  return list;
}

// Gives one row per order, not per fill: part fills are already added up in the order, so the
// price shown is their average. An order cancelled after a part fill still appears, because the
// filled quantity decides and not the state.
SimTradeList queryTodayTrades(const SimTradeOrders& orders, const SimTradeLogin& login) {
  SimTradeList list;
  list.titles = {"合同号", "证券代码", "证券名称", "买卖标志", "成交价格", "成交数量", "成交金额", "股东账号"};
  for (const SimTradeOrder& o : orders.orders()) {
    if (o.customer != login.account || o.filled <= 0) continue;
    list.rows.push_back({o.contract, o.code, o.name, o.direction == 'B' ? "买入" : "卖出",
                         queryPrice(o.filledAmount / static_cast<double>(o.filled), o.code), std::to_string(o.filled),
                         queryMoney(o.filledAmount), o.shareholder});
  }
  list.indexFields = {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "7"}};
  return list;
}

// Trades summed per stock and side (5017).
SimTradeList queryTradeSummary(const SimTradeOrders& orders, const SimTradeLogin& login) {
  // Keyed by code and side, so buys and sells of one stock stay apart and the rows come out sorted
  // by code. Buys of 100 shares for 1000.00 and 300 for 3300.00 make one row: 400 shares, 4300.00,
  // average 10.75.
  std::map<std::pair<std::string, char>, std::pair<int64_t, double>> sums;
  for (const SimTradeOrder& o : orders.orders()) {
    // Leaving out orders without fills also guarantees that each sum has a quantity above zero,
    // which the average below divides by.
    if (o.customer != login.account || o.filled <= 0) continue;
    auto& s = sums[{o.code, o.direction}];
    s.first += o.filled;
    s.second += o.filledAmount;
  }
  SimTradeList list;
  list.titles = {"证券代码", "证券名称", "买卖标志", "成交数量", "成交金额", "成交均价"};
  for (const auto& [key, s] : sums)
    list.rows.push_back({key.first, queryName(key.first), key.second == 'B' ? "买入" : "卖出", std::to_string(s.first),
                         queryMoney(s.second), queryPrice(s.second / static_cast<double>(s.first), key.first)});
  list.indexFields = {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}};
  return list;
}

// ---- history

SimTradeList queryHistoryList(const SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request,
                              const char* kind, const char* dateTitle) {
  // Looked up once for the shareholder column. If the book has no such customer, the records are
  // still listed with that cell empty.
  const auto c = book.customer(login.account);
  SimTradeList list;
  list.titles = {dateTitle, "证券代码", "证券名称", "价格", "数量", "金额", "股东账号"};
  for (const SimTradeHistoryEntry& e : queryHistory(book, login, request, kind))
    list.rows.push_back({e.date, e.code, queryName(e.code), queryPrice(e.price, e.code), std::to_string(e.quantity),
                         queryMoney(e.amount), c ? queryShareholder(*c, e.code) : std::string()});
  list.indexFields = {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "6"}};
  return list;
}

SimTradeList queryDelivery(const SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request) {
  SimTradeList list;
  list.titles = {"交割日期", "证券代码", "证券名称", "成交价格", "成交数量", "成交金额", "手续费", "清算金额"};
  for (const SimTradeHistoryEntry& e : queryHistory(book, login, request, "delivery")) {
    // The fee is worked out from the rate used for orders, not read from the record: an amount of
    // 10000.00 gives 3.00. The last column is the negated sum of both, here -10003.00.
    const double fee = e.amount * kSimTradeFeeRate;
    list.rows.push_back({e.date, e.code, queryName(e.code), queryPrice(e.price, e.code), std::to_string(e.quantity),
                         queryMoney(e.amount), queryMoney(fee), queryMoney(-(e.amount + fee))});
  }
  list.indexFields = {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}};
  return list;
}

SimTradeList queryShareholders(const SimTradeBook& book, const SimTradeLogin& login) {
  const auto c = book.customer(login.account);
  SimTradeList list;
  list.titles = {"股东账号", "账号类别", "交易市场", "资金账号", "客户姓名"};
  // A login whose customer is not in the book gets the titles and no rows.
  if (c) {
    for (const auto& [type, account] : c->shareholders) {
      if (account.empty()) continue;
      // Without any fund account the customer's own account fills the column; otherwise the first
      // fund account is shown on each row.
      list.rows.push_back({account, type, queryMarket(type), c->fundAccounts.empty() ? c->account : c->fundAccounts[0],
                           c->userName});
    }
  }
  list.indexFields = {{"AccountIndex", "0"}};
  return list;
}

// Allotment numbers of the subscriptions among the past orders: a start number and count.
SimTradeList queryAllotments(const SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request) {
  SimTradeList list;
  list.titles = {"配号日期", "证券代码", "证券名称", "起始配号", "配号数量", "股东账号"};
  const auto c = book.customer(login.account);
  for (const SimTradeHistoryEntry& e : queryHistory(book, login, request, "order")) {
    // One number is given per full 1000 of quantity, so 2500 yields 2. Smaller orders are left out
    // because their count would be 0.
    if (e.quantity < 1000) continue;
    // The start number is made from date and code, cut to twelve digits and padded with zeros, so
    // asking again in the same run gives the same number without storing it. std::hash does not
    // promise equal values across runs or libraries, so tests should not fix the digits.
    const std::string first = fmt::format("{:012}", std::hash<std::string>{}(e.date + e.code) % 1000000000000ULL);
    list.rows.push_back({e.date, e.code, queryName(e.code), first, std::to_string(e.quantity / 1000),
                         c ? queryShareholder(*c, e.code) : std::string()});
  }
  list.indexFields = {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "5"}};
  return list;
}

// The cash movements of the past: trades and bank transfers, newest first.
SimTradeList queryFundDetail(const SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request,
                             bool statement) {
  // The statement flag selects one of two column layouts. Titles, rows and index fields each
  // branch on it and must stay in step.
  SimTradeList list;
  list.titles = statement ? std::vector<std::string>{"日期", "业务名称", "证券代码", "证券名称", "数量", "价格", "发生金额"}
                          : std::vector<std::string>{"日期", "业务名称", "发生金额", "证券代码", "证券名称"};
  // Two kinds are collected in one pass and sorted together so that trades and transfers
  // interleave by date; queryHistory takes a single kind.
  std::vector<SimTradeHistoryEntry> moves;
  for (const SimTradeHistoryEntry& e : book.history())
    if (e.account == login.account && (e.kind == "trade" || e.kind == "transfer") && queryInRange(request, e.date))
      moves.push_back(e);
  std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  for (const SimTradeHistoryEntry& e : moves) {
    const bool transfer = e.kind == "transfer";
    // A transfer carries its direction in its sign: -500 is shown as "银行转取" with "-500.00", and
    // 500 as "银行转存" with "500.00". Its stock cells stay empty.
    const std::string business = transfer ? (e.amount < 0 ? "银行转取" : "银行转存") : "证券买入";
    const std::string amount = queryMoney(transfer ? e.amount : -e.amount);
    const std::string code = transfer ? std::string() : e.code;
    const std::string name = transfer ? std::string() : queryName(e.code);
    if (statement)
      list.rows.push_back({e.date, business, code, name, transfer ? "" : std::to_string(e.quantity),
                           transfer ? "" : queryPrice(e.price, e.code), amount});
    else
      list.rows.push_back({e.date, business, amount, code, name});
  }
  list.indexFields = statement ? std::vector<std::pair<std::string, std::string>>{{"StockCodeIndex", "2"},
                                                                                   {"StockNameIndex", "3"}}
                               : std::vector<std::pair<std::string, std::string>>{{"StockCodeIndex", "3"},
                                                                                   {"StockNameIndex", "4"}};
  return list;
}

// Holdings with their market value (511) or the totals per currency (631).
SimTradeList queryAssets(const SimTradeBook& book, const SimTradeOrders& orders, const SimTradeLogin& login,
                         bool totals) {
  // Both forms share this pass over the holdings: the first returns the rows, the second uses only
  // their summed market value.
  const auto c = book.customer(login.account);
  SimTradeList list;
  double marketValue = 0;
  std::vector<std::vector<std::string>> holdings;
  if (c) {
    for (const SimTradeHolding& h : c->holdings) {
      if (h.quantity <= 0) continue;
      const auto q = orders.quote(h.code);
      // Without a quote the cost stands in for the last price, so the holding keeps a value and
      // its profit comes out as 0. With a quote, 200 shares of cost 10.00 at 10.50 show a value of
      // 2100.00 and a profit of 100.00.
      const double last = q ? q->last : h.cost;
      const double value = last * static_cast<double>(h.quantity);
      marketValue += value;
      holdings.push_back({h.code, queryName(h.code), std::to_string(h.quantity), queryPrice(last, h.code),
                          queryMoney(value), queryMoney(value - h.cost * static_cast<double>(h.quantity))});
    }
  }
  if (!totals) {
    list.titles = {"证券代码", "证券名称", "股份余额", "最新价", "市值", "浮动盈亏"};
    list.rows = std::move(holdings);
    list.indexFields = {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}, {"YKIndex", "5"}};
    return list;
  }
  list.titles = {"币种", "资金余额", "证券市值", "资产总值"};
  if (c) {
    for (const auto& [currency, cash] : c->cash) {
      // The whole market value goes on the RMB row alone; adding it to each currency would count
      // the same holdings several times.
      const double value = currency == "RMB" ? marketValue : 0;
      list.rows.push_back({currency == "RMB" ? "人民币" : currency == "USD" ? "美元" : currency == "HKD" ? "港币" : currency,
                           queryMoney(cash), queryMoney(value), queryMoney(cash + value)});
    }
  }
  return list;
}

// A few stocks of the list with their quote (5001, the third-board quote list's action).
SimTradeList queryQuotes(const SimTradeOrders& orders) {
  SimTradeList list;
  list.titles = {"证券代码", "证券名称", "最新价", "昨收", "买一价", "卖一价"};
  // Counts rows added, not stocks looked at, so skipped types and stocks without a quote do not
  // use up the limit of 30.
  int count = 0;
  for (const SimStock& stock : simStocks()) {
    if (stock.marketType != kShanghaiAShare && stock.marketType != kShenzhenAShare) continue;
    const auto q = orders.quote(stock.code);
    if (!q) continue;
    // A side of the book without levels, as can happen at a price limit, gives an empty cell;
    // front() on an empty vector would be undefined.
    list.rows.push_back({stock.code, stock.name, queryPrice(q->last, stock.code), queryPrice(q->preClose, stock.code),
                         q->bids.empty() ? "" : queryPrice(q->bids.front().first, stock.code),
                         q->asks.empty() ? "" : queryPrice(q->asks.front().first, stock.code)});
    if (++count == 30) break;
  }
  list.indexFields = {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}};
  return list;
}

// A titled list without records, for services the book does not keep (securities lending,
// bond pledges, ...).
SimTradeList queryEmpty(std::vector<std::string> titles) {
  SimTradeList list;
  list.titles = std::move(titles);
  return list;
}

// ---- requests

SimAnswer queryCancel(SimTradeOrders& orders, const SimTradeLogin& login, const SimRequest& request) {
  // Handles each entry on its own, so one bad entry does not stop the others. The answer is a
  // success as soon as one order was cancelled, with the refusals appended to its message; only
  // when none was does it carry an error number.
  if (auto missing = simTradeMissingField(request, {"CommBatchEntrustInfo"})) return *missing;
  std::vector<std::string> done, refused;
  const std::string text = request.field("CommBatchEntrustInfo");
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(pos, end - pos);
    // Steps past the separator before any continue below, otherwise a skipped entry would loop
    // forever. For the last entry this goes beyond the text and ends the loop.
    pos = end + 1;
    if (entry.empty()) continue;
    // ",account,contract"
    const std::size_t first = entry.find(',');
    // Text before the first comma is ignored and everything after the second is the contract:
    // ",A1,7" gives account "A1" and contract "7". Fewer than two commas is a format refusal.
    const std::size_t second = first == std::string::npos ? std::string::npos : entry.find(',', first + 1);
    if (second == std::string::npos) {
      refused.push_back(fmt::format("撤单格式不正确:{}", entry));
      continue;
    }
    const std::string account = entry.substr(first + 1, second - first - 1);
    const std::string contract = entry.substr(second + 1);
    const auto o = orders.order(contract);
    // Contract numbers are plain serials shared by all customers, so the login must own the order
    // and the shareholder account must match. A foreign order gets the same reply as an unknown
    // one, which does not reveal that it exists.
    if (!o || o->customer != login.account || o->shareholder != account) {
      refused.push_back(fmt::format("合同号{}:无此委托", contract));
    } else if (!o->open()) {
      // Takes the last three bytes, one Chinese character in UTF-8, so "已撤" and "部撤" both read
      // "委托已撤". The state must be at least three bytes long, or substr throws.
      refused.push_back(fmt::format("合同号{}:委托已{}，不能撤单", contract, o->state.substr(o->state.size() - 3)));
    } else if (orders.cancel(contract)) {
      done.push_back(contract);
    } else {
      // The order was looked up as a copy, so it can fill or expire before cancel runs; cancel's
      // own result is what counts.
      refused.push_back(fmt::format("合同号{}:不能撤单", contract));
    }
  }
  if (done.empty()) {
    std::string message;
    for (const auto& r : refused) message += (message.empty() ? "" : ";") + r;
    // The message is empty when the text held nothing but separators, and the reply then says
    // there was nothing to cancel.
    return queryRefusal(-120001, message.empty() ? "没有要撤的委托" : message);
  }
  std::string message = "撤单成功，合同号:";
  for (std::size_t i = 0; i < done.size(); ++i) message += (i ? "," : "") + done[i];
  for (const auto& r : refused) message += ";" + r;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", message);
}

SimAnswer queryContract(const SimTradeOrders& orders, const SimTradeLogin& login, const SimRequest& request) {
  const std::string contract = request.field("ContactID");
  const auto o = orders.order(contract);
  // Another customer's contract is answered like an unknown one.
  if (!o || o->customer != login.account) return queryRefusal(-7017001, fmt::format("无此合同:{}", contract));
  return SimAnswer().set("ErrorNo", "0").set(
      "ErrorMessage", fmt::format("合同号{}:{} {} {}股，{}", contract, o->name, o->direction == 'B' ? "买入" : "卖出",
                                  o->quantity, o->state));
}

}  // namespace

// Gives callers outside this file the list in its statement layout, not yet windowed, so they can
// apply simTradeListWindow themselves.
SimTradeList simTradeStatementList(const SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request) {
  return queryFundDetail(book, login, request, true);
}

SimAnswer simTradeListWindow(const SimTradeList& list, const SimRequest& request, bool titleUpToOne) {
  const int total = static_cast<int>(list.rows.size());
  const std::string startText = request.field("StartPos");
  // Read clamped (a number past the int range counts as the largest or smallest), so a huge
  // StartPos asks past the end and a huge MaxCount for every record.
  const int startPos = sys::intValue(startText);
  // StartPos counts from 1, the index from 0, and anything at or below 0 starts at the first
  // record. With 45 records, StartPos 21 and MaxCount 20 return records 21 to 40; StartPos 41
  // returns the last 5.
  const int first = std::clamp(startPos <= 0 ? 0 : startPos - 1, 0, total);
  const std::string maxText = request.field("MaxCount");
  // Since first never exceeds total, the upper bound is never negative, which std::clamp needs,
  // and the iterators below stay within the rows. A negative MaxCount gives no records.
  const int count = maxText.empty() ? total - first : std::clamp(sys::intValue(maxText), 0, total - first);
  std::vector<std::vector<std::string>> rows;
  // By default the text itself is tested, so "1" starts at the first record but brings no titles,
  // while "0" does. The title row comes on top of MaxCount and is not counted in it.
  if (titleUpToOne ? startPos <= 1 : startText.empty() || startText == "0") rows.push_back(list.titles);
  rows.insert(rows.end(), list.rows.begin() + first, list.rows.begin() + first + count);
  SimAnswer answer;
  // MaxCount in the answer is the full number of records, not the size of this window, so a client
  // can tell how far to page.
  answer.set("ErrorNo", "0").set("Grid", simTradeGrid(rows)).set("MaxCount", std::to_string(total));
  for (const auto& [name, value] : list.indexFields) answer.set(name, value);
  return answer;
}

std::vector<SimHandlerRow> tradeQueryHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimTradeOrders> orders) {
  using Builder = std::function<SimTradeList(const SimRequest&, const SimTradeLogin&)>;
  std::vector<SimHandlerRow> rows;
  // The helper refers to the local rows and is used only within this function. The stored handler
  // holds copies of the builder and its shared pointers, which keep the book and orders alive. It
  // dereferences the login unchecked and so relies on simTradeGuarded to supply one.
  auto list = [&rows, book](int action, const char* what, Builder build) {
    rows.push_back({action, what, simTradeGuarded(book, action, [build](const SimRequest& r, const SimTradeLogin* login) {
                      return simTradeListWindow(build(r, *login), r);
                    })});
  };
  list(152, "today's cancellable orders", [orders](const SimRequest&, const SimTradeLogin& l) { return queryOrders(*orders, l, true); });
  list(113, "today's orders", [orders](const SimRequest&, const SimTradeLogin& l) { return queryOrders(*orders, l, false); });
  list(114, "today's trades", [orders](const SimRequest&, const SimTradeLogin& l) { return queryTodayTrades(*orders, l); });
  list(115, "history trades",
       [book](const SimRequest& r, const SimTradeLogin& l) { return queryHistoryList(*book, l, r, "trade", "成交日期"); });
  list(389, "history orders",
       [book](const SimRequest& r, const SimTradeLogin& l) { return queryHistoryList(*book, l, r, "order", "委托日期"); });
  list(5018, "history orders",
       [book](const SimRequest& r, const SimTradeLogin& l) { return queryHistoryList(*book, l, r, "order", "委托日期"); });
  list(121, "delivery", [book](const SimRequest& r, const SimTradeLogin& l) { return queryDelivery(*book, l, r); });
  list(122, "shareholder accounts", [book](const SimRequest&, const SimTradeLogin& l) { return queryShareholders(*book, l); });
  list(123, "allotment numbers", [book](const SimRequest& r, const SimTradeLogin& l) { return queryAllotments(*book, l, r); });
  list(125, "fund detail", [book](const SimRequest& r, const SimTradeLogin& l) { return queryFundDetail(*book, l, r, false); });
  list(349, "fund statement", [book](const SimRequest& r, const SimTradeLogin& l) { return queryFundDetail(*book, l, r, true); });
  list(463, "statement", [book](const SimRequest& r, const SimTradeLogin& l) { return queryFundDetail(*book, l, r, true); });
  list(511, "holdings value", [book, orders](const SimRequest&, const SimTradeLogin& l) { return queryAssets(*book, *orders, l, false); });
  list(631, "total assets", [book, orders](const SimRequest&, const SimTradeLogin& l) { return queryAssets(*book, *orders, l, true); });
  list(651, "bond pledges", [](const SimRequest&, const SimTradeLogin&) {
    return queryEmpty({"证券代码", "证券名称", "质押数量", "标准券数量", "股东账号"});
  });
  list(652, "history trades by date",
       [book](const SimRequest& r, const SimTradeLogin& l) { return queryHistoryList(*book, l, r, "trade", "成交日期"); });
  list(5001, "quotes", [orders](const SimRequest&, const SimTradeLogin&) { return queryQuotes(*orders); });
  list(5013, "today's trades by stock", [orders](const SimRequest&, const SimTradeLogin& l) { return queryTradeSummary(*orders, l); });
  list(5014, "shareholder accounts", [book](const SimRequest&, const SimTradeLogin& l) { return queryShareholders(*book, l); });
  list(5017, "trade summary", [orders](const SimRequest&, const SimTradeLogin& l) { return queryTradeSummary(*orders, l); });
  list(7006, "securities lending", [](const SimRequest&, const SimTradeLogin&) {
    return queryEmpty({"证券代码", "证券名称", "出借数量", "出借期限", "出借费率", "到期日期"});
  });
  list(10125, "fund detail", [book](const SimRequest& r, const SimTradeLogin& l) { return queryFundDetail(*book, l, r, false); });
  // These two are added directly because they return a finished SimAnswer, while the helper
  // expects a builder of lists.
  rows.push_back({120, "order cancel", simTradeGuarded(book, 120, [orders](const SimRequest& r, const SimTradeLogin* l) {
                    return queryCancel(*orders, *l, r);
                  })});
  rows.push_back({7017, "contract question", simTradeGuarded(book, 7017, [orders](const SimRequest& r, const SimTradeLogin* l) {
                    return queryContract(*orders, *l, r);
                  })});
  return rows;
}

}  // namespace sim
