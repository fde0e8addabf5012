/*
 * Keeps one trading day's orders in memory and moves cash and shares in the book's customers as
 * those orders are placed, filled, cancelled or expired. An order request is checked against a
 * quote built from the simulated market, freezes cash or shares, and fills at once when it meets
 * the opposite side; otherwise it rests until a fill, a cancel or the day end. Orders, trades,
 * repo loans and price overrides share mutex_, and the methods ending in Locked expect the caller
 * to hold it. Stock queries, new orders and holdings first roll the day, so a changed date settles
 * the old day before anything new is read.
 */
#include "sim/engine/trade/sim_trade_orders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "sim/engine/sim_decimal.h"
#include "sim/engine/sim_trend.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {

namespace {

// Halves round away from zero: 10.126 at 2 decimals becomes 1012.6, then 1013, then 10.13.
double orderRound(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// Cash sums pass through here after each addition or subtraction, so binary residue does not build
// up in the balances.
double orderCents(double value) { return orderRound(value, 2); }

std::string orderNumber(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

std::string orderAccountType(const SimStock& stock) { return simTradeAccountType(stock); }

int orderDecimals(const SimStock& stock) { return simTradePriceDecimals(stock); }

// Every type other than SHACCOUNT is judged by the second list, so callers must turn away an empty
// account type first, as placeOrder does.
bool orderPriceTypeValid(const std::string& accountType, const std::string& priceType) {
  static const std::vector<std::string> sh = {"0", "U", "R"};
  static const std::vector<std::string> sz = {"0", "Q", "S", "U", "T", "V"};
  const auto& allowed = accountType == "SHACCOUNT" ? sh : sz;
  return std::find(allowed.begin(), allowed.end(), priceType) != allowed.end();
}

SimAnswer orderRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

// Frozen cash is still part of the cash balance, so what can be spent is the difference. A
// customer without an RMB entry counts as having zero.
double orderAvailable(const SimTradeCustomer& c) {
  const auto cash = c.cash.find("RMB");
  const auto frozen = c.frozenCash.find("RMB");
  return (cash == c.cash.end() ? 0.0 : cash->second) - (frozen == c.frozenCash.end() ? 0.0 : frozen->second);
}

// The pointer leads into c.holdings, so it is valid only while c lives and its holdings are
// neither added to nor erased.
const SimTradeHolding* orderHolding(const SimTradeCustomer& c, const std::string& code) {
  for (const auto& h : c.holdings)
    if (h.code == code) return &h;
  return nullptr;
}

// Adds an empty holding when the code is not held yet, so callers can add to the result directly.
// A later insertion or erasure in c.holdings invalidates the reference.
SimTradeHolding& orderHoldingFor(SimTradeCustomer& c, const std::string& code) {
  for (auto& h : c.holdings)
    if (h.code == code) return h;
  c.holdings.push_back(SimTradeHolding{code, 0, 0, 0, 0});
  return c.holdings.back();
}

// Largest reverse repurchase: whole lots of ten 100-yuan bonds the available cash lends.
int64_t orderLargestRepo(double available) {
  if (available <= 0) return 0;
  // The face value is raised by the fee rate so that principal and fee together fit the cash. The
  // 1e-9 keeps a quotient that came out a hair under a whole number from losing a bond.
  const auto bonds = static_cast<int64_t>(std::floor(available / (kSimRepoFace * (1 + kSimRepoFeeRate)) + 1e-9));
  // Integer division drops the incomplete lot: with lots of ten, 57 bonds become 50.
  return bonds / kSimRepoLot * kSimRepoLot;
}

// Largest buy: whole lots of 100 the available cash pays at the price with the fee.
int64_t orderLargestBuy(double available, double price) {
  // A zero price would divide by zero below, so it answers that nothing can be bought.
  if (price <= 0 || available <= 0) return 0;
  const auto shares = static_cast<int64_t>(std::floor(available / (price * (1 + kSimTradeFeeRate)) + 1e-9));
  // Cash for 1234 shares gives 1200, which passes the lot check that placeOrder applies to buys.
  return shares / 100 * 100;
}

}  // namespace

// The top hex digit must be 1, the lowest must not be 0, and the second picks the exchange: 0x1101
// gives SHACCOUNT, 0x1201 gives SZACCOUNT, 0x1100 gives an empty text. stockInfo and placeOrder
// take the empty text to mean that the security cannot be ordered.
std::string simTradeAccountType(const SimStock& stock) {
  if ((stock.marketType & 0xF000) != 0x1000 || (stock.marketType & 0x000F) == 0) return {};
  switch (stock.marketType & 0x0F00) {
    case 0x0100: return "SHACCOUNT";
    case 0x0200: return "SZACCOUNT";
    default: return {};
  }
}

// Funds are settled by market type first; for the rest the leading digit decides, and its meaning
// depends on the exchange: a leading 5 gives 3 decimals under 0x0100 but 2 elsewhere. An empty
// code is read as a blank, matches no digit and gives 2.
int simTradePriceDecimals(const SimStock& stock) {
  if (qzrIsFundMarketType(stock.marketType)) return 3;
  const char first = stock.code.empty() ? ' ' : stock.code[0];
  if ((stock.marketType & 0x0F00) == 0x0100) return first == '1' || first == '2' || first == '5' ? 3 : 2;
  return first == '1' ? 3 : 2;
}

// Works in whole price steps, so "10.25" at 2 decimals is 1025 steps and gives 10.25. The target
// of price is written only when the result is Ok; callers must set it beforehand if they read it
// in other cases.
SimOrderPrice simReadOrderPrice(const std::string& text, int decimals, double* price) {
  const std::optional<int64_t> ticks = simDecimalUnits(text, decimals);
  // The second, wider parse separates the two failures: at 2 decimals "10.255" fails the first and
  // passes the second, while "abc" fails both.
  if (!ticks) {
    // A number that only has too many decimals is off the price step.
    return simDecimalUnits(text, kSimDecimalMaxIntegerDigits) ? SimOrderPrice::OffTick : SimOrderPrice::NotNumber;
  }
  if (*ticks == 0) return SimOrderPrice::Zero;
  *price = static_cast<double>(*ticks) / std::pow(10.0, decimals);
  return SimOrderPrice::Ok;
}

// The error numbers are parameters so that each kind of order can answer in its own number range
// while the messages stay the same.
std::optional<SimPriceRefusal> simOrderPriceRefusal(SimOrderPrice read, int notNumber, int offTick, int zero) {
  switch (read) {
    case SimOrderPrice::Ok: return std::nullopt;
    case SimOrderPrice::NotNumber: return SimPriceRefusal{notNumber, "委托价格不正确"};
    case SimOrderPrice::OffTick: return SimPriceRefusal{offTick, "委托价格不符合最小变动价位"};
    case SimOrderPrice::Zero: return SimPriceRefusal{zero, "委托价格无效"};
  }
  // Reached only if read holds a value outside the cases above.
  return std::nullopt;
}

// The client reads this record by position, 24 fields in all: total volume at 0, best ask at 1-2,
// best bid at 3-4, previous close and the two limits at 5-7, asks two to five at 8-15, bids two to
// five at 16-23. Each level is a price followed by its volume.
std::string simTradeBuySellRecord(const SimTradeQuote& q, int decimals) {
  auto level = [&](const std::vector<std::pair<double, int64_t>>& side, std::size_t i, std::vector<std::string>& out) {
    if (i < side.size()) {
      out.push_back(orderNumber(side[i].first, decimals));
      out.push_back(std::to_string(side[i].second));
    } else {
      // A missing level still writes two fields; leaving them out would shift every later
      // position.
      out.push_back("0");
      out.push_back("0");
    }
  };
  std::vector<std::string> items = {std::to_string(q.totalShares)};
  level(q.asks, 0, items);
  level(q.bids, 0, items);
  items.push_back(orderNumber(q.preClose, decimals));
  items.push_back(orderNumber(q.limitUp, decimals));
  items.push_back(orderNumber(q.limitDown, decimals));
  for (std::size_t i = 1; i < 5; ++i) level(q.asks, i, items);
  for (std::size_t i = 1; i < 5; ++i) level(q.bids, i, items);
  std::string buysell;
  // The bar goes between fields, so unlike a Grid row this record has no closing bar.
  for (std::size_t i = 0; i < items.size(); ++i) buysell += (i ? "|" : "") + items[i];
  return buysell;
}

SimTradeOrders::SimTradeOrders(std::shared_ptr<SimTradeBook> book, std::shared_ptr<const SimMarket> market)
    : book_(std::move(book)), market_(std::move(market)) {}

// ---- quote

std::optional<SimTradeQuote> SimTradeOrders::quote(const std::string& code) const {
  // For callers outside the class. Methods that already hold mutex_ must use quoteLocked, since
  // calling this one would lock the mutex a second time on the same thread.
  std::lock_guard lock(mutex_);
  return quoteLocked(code);
}

std::optional<SimTradeQuote> SimTradeOrders::quoteLocked(const std::string& code) const {
  // Gives nothing for an unknown code or for a day without minutes, so each caller has to test the
  // result before using it.
  const SimStock* stock = findSimStock(code);
  if (!stock) return std::nullopt;
  // The day's minutes up to the clock: the same record the quote answers carry now.
  const SimTrendPosition now = simTrendPosition(simTrendSessions(stock->marketType), market_->wallNow());
  std::vector<SimMinute> soFar = simTrendDay(*stock, now.date);
  if (soFar.empty()) return std::nullopt;
  // Slots count from zero, so slot 29 keeps 30 minutes. The clamp keeps at least the first minute
  // and stops at the day's length, so resize only cuts and does not append blank minutes.
  soFar.resize(static_cast<std::size_t>(std::clamp<int>(now.slot + 1, 1, static_cast<int>(soFar.size()))));
  const TNewPriceData record = simQuoteRecord(*stock, now.date, soFar);
  // The record carries integer prices: 10250 stands for 10.25 on a stock, while a fund needs
  // 102500 for the same price.
  const double unit = qzrIsFundMarketType(stock->marketType) ? 10000.0 : 1000.0;
  const int decimals = orderDecimals(*stock);
  SimTradeQuote q;
  q.stock = stock;
  q.preClose = orderRound(record.nPreClosePrice / unit, decimals);
  q.last = orderRound(record.nNewPrice / unit, decimals);
  // Both limits come from the rounded previous close: 12.34 gives 13.574, hence 13.57, and 11.106,
  // hence 11.11. They are not touched by a price set through setLastPrice.
  q.limitUp = orderRound(q.preClose * 1.1, decimals);
  q.limitDown = orderRound(q.preClose * 0.9, decimals);
  // Volumes in shares, as the quote record carries them.
  q.totalShares = record.ulTotalVolume;
  const auto& d = record.stockData;
  const std::pair<int32_t, uint32_t> bids[] = {{d.nBuyPrice1, d.ulBuyVolume1}, {d.nBuyPrice2, d.ulBuyVolume2},
                                               {d.nBuyPrice3, d.ulBuyVolume3}, {d.nBuyPrice4, d.ulBuyVolume4},
                                               {d.nBuyPrice5, d.ulBuyVolume5}};
  const std::pair<int32_t, uint32_t> asks[] = {{d.nSellPrice1, d.ulSellVolume1}, {d.nSellPrice2, d.ulSellVolume2},
                                               {d.nSellPrice3, d.ulSellVolume3}, {d.nSellPrice4, d.ulSellVolume4},
                                               {d.nSellPrice5, d.ulSellVolume5}};
  // A price set by a test moves the whole ladder with it.
  double shift = 0;
  if (auto it = lastPrices_.find(code); it != lastPrices_.end()) {
    // The difference must be taken before q.last is replaced. With a last price of 10.00 set to
    // 10.50 the shift is 0.50, and a bid of 9.99 becomes 10.49.
    shift = it->second - q.last;
    q.last = it->second;
  }
  // Levels without a price are left out, so a side can hold fewer than five entries or none; users
  // of front() must check for an empty side first.
  for (const auto& [price, volume] : bids)
    if (price > 0) q.bids.emplace_back(orderRound(price / unit + shift, decimals), int64_t{volume});
  for (const auto& [price, volume] : asks)
    if (price > 0) q.asks.emplace_back(orderRound(price / unit + shift, decimals), int64_t{volume});
  return q;
}

// ---- days

void SimTradeOrders::rollDayLocked() {
  // The first call only notes the date, as there is nothing to settle. Later the old day is closed
  // before day_ changes; a jump over several dates still runs a single day end.
  const std::string today = SimTradeBook::today();
  if (day_.empty()) {
    day_ = today;
    return;
  }
  if (today == day_) return;
  endDayLocked();
  day_ = today;
}

// Closes the day on demand without changing day_, so orders placed afterwards keep the same date
// until the calendar date moves.
void SimTradeOrders::endDay() {
  std::lock_guard lock(mutex_);
  endDayLocked();
}

// Open orders are expired first so that their frozen cash and shares are released before the order
// list is cleared; after that nothing would remember what to release.
void SimTradeOrders::endDayLocked() {
  std::vector<SimTradeHistoryEntry> moved;
  for (SimTradeOrder& o : orders_) {
    if (o.open()) {
      const int64_t rest = o.quantity - o.filled;
      // Buys and repos hold frozen cash, other sells hold frozen shares. The repo test is needed
      // because a repo carries direction S although it freezes cash. A partly filled sell gives
      // back only its unfilled shares.
      book_->updateCustomer(o.customer, [&](SimTradeCustomer& c) {
        if (o.direction == 'B' || o.repo) c.frozenCash["RMB"] = orderCents(c.frozenCash["RMB"] - o.frozenCash);
        else orderHoldingFor(c, o.code).frozen -= rest;
      });
      o.frozenCash = 0;
      o.state = "已过期";
    }
    // Orders go into the history whether filled or not, with the ordered quantity and price; what
    // really traded is in the trade entries appended below.
    moved.push_back({"order", o.customer, o.date, o.code, o.quantity, o.price, orderCents(o.price * o.quantity), {}});
  }
  moved.insert(moved.end(), dayTrades_.begin(), dayTrades_.end());
  book_->addHistory(moved);
  // Cash lent overnight comes back with one day's interest.
  for (const SimTradeRepoLoan& loan : repoLoans_) {
    // The rate is a yearly percentage: 100000 lent at 1.825 earns 100000 * 1.825 / 100 / 365 =
    // 5.00. The fee was charged at the fill and is not returned.
    const double interest = orderCents(loan.principal * loan.rate / 100 / 365);
    book_->updateCustomer(loan.customer, [&](SimTradeCustomer& c) {
      c.cash["RMB"] = orderCents(c.cash["RMB"] + loan.principal + interest);
    });
  }
  repoLoans_.clear();
  // Today's purchases become sellable.
  for (const SimTradeCustomer& c : book_->customers()) {
    book_->updateCustomer(c.account, [](SimTradeCustomer& changed) {
      for (auto& h : changed.holdings) h.boughtToday = 0;
    });
  }
  orders_.clear();
  dayTrades_.clear();
  // Numbering restarts at 1. That is possible because orders_ was just emptied, so fill and
  // cancel, which search by contract, cannot meet an earlier order with the same number.
  contractSerial_ = 0;
}

// ---- fills

void SimTradeOrders::fillLocked(SimTradeOrder& o, int64_t quantity, double price) {
  // Expects mutex_ to be held and quantity to lie between 1 and this rest, as fill and placeOrder
  // ensure. The rest is read before o.filled grows, because the share of frozen cash to release is
  // measured against it.
  const int64_t rest = o.quantity - o.filled;
  if (o.repo) {
    // The lent cash leaves the account until the day end repays it.
    const double principal = orderCents(kSimRepoFace * static_cast<double>(quantity));
    const double repoFee = orderCents(principal * kSimRepoFeeRate);
    book_->updateCustomer(o.customer, [&](SimTradeCustomer& c) {
      // The last fill releases whatever is still frozen instead of a computed share, so rounding
      // leaves no cent behind.
      const double released = quantity >= rest ? o.frozenCash : orderCents(o.frozenCash * quantity / rest);
      o.frozenCash = orderCents(o.frozenCash - released);
      c.frozenCash["RMB"] = orderCents(c.frozenCash["RMB"] - released);
      c.cash["RMB"] = orderCents(c.cash["RMB"] - principal - repoFee);
    });
    repoLoans_.push_back({o.customer, o.code, principal, price});
    o.filled += quantity;
    o.filledAmount = orderCents(o.filledAmount + principal);
    o.state = o.filled >= o.quantity ? "已成" : "部成";
    dayTrades_.push_back({"trade", o.customer, o.date, o.code, quantity, price, principal, {}});
    return;
  }
  const double amount = orderCents(price * static_cast<double>(quantity));
  const double fee = orderCents(amount * kSimTradeFeeRate);
  book_->updateCustomer(o.customer, [&](SimTradeCustomer& c) {
    SimTradeHolding& h = orderHoldingFor(c, o.code);
    if (o.direction == 'B') {
      // Of 3000.90 frozen for 300 shares, a fill of 100 releases 1000.30 and the closing fill of
      // 200 releases the remaining 2000.60. Cash is charged by the actual amount, so a limit of
      // 10.10 filled at 10.00 hands the difference back to the available cash.
      const double released = quantity >= rest ? o.frozenCash : orderCents(o.frozenCash * quantity / rest);
      o.frozenCash = orderCents(o.frozenCash - released);
      c.frozenCash["RMB"] = orderCents(c.frozenCash["RMB"] - released);
      c.cash["RMB"] = orderCents(c.cash["RMB"] - amount - fee);
      // The fee is part of the cost, and the old quantity must be used before it grows: 100 shares
      // at 10.000 plus 100 at 11.00 with a 0.40 fee give 2100.40 / 200 = 10.502.
      const double total = h.cost * static_cast<double>(h.quantity) + amount + fee;
      h.quantity += quantity;
      h.boughtToday += quantity;
      h.cost = orderRound(total / static_cast<double>(h.quantity), 3);
    } else {
      const double duty = orderCents(amount * kSimTradeStampDuty);
      // The shares were frozen when the order was placed, so quantity and frozen fall together.
      // The unit cost of the remaining shares does not change on a sale.
      h.quantity -= quantity;
      h.frozen -= quantity;
      c.cash["RMB"] = orderCents(c.cash["RMB"] + amount - fee - duty);
      // An emptied holding is removed, so a later purchase starts with a fresh cost. The erase
      // invalidates h, which must not be used after it.
      if (h.quantity <= 0) {
        c.holdings.erase(std::remove_if(c.holdings.begin(), c.holdings.end(),
                                        [&](const SimTradeHolding& x) { return x.code == o.code; }),
                         c.holdings.end());
      }
    }
  });
  o.filled += quantity;
  o.filledAmount = orderCents(o.filledAmount + amount);
  o.state = o.filled >= o.quantity ? "已成" : "部成";
  dayTrades_.push_back({"trade", o.customer, o.date, o.code, quantity, price, amount, {}});
}

// Fills a resting order at its own price. A quantity of zero or less, or above the open remainder,
// fills the whole remainder; false means no open order has this contract number.
bool SimTradeOrders::fill(const std::string& contract, int64_t quantity) {
  std::lock_guard lock(mutex_);
  for (SimTradeOrder& o : orders_) {
    if (o.contract != contract || !o.open()) continue;
    const int64_t rest = o.quantity - o.filled;
    fillLocked(o, quantity <= 0 || quantity > rest ? rest : quantity, o.price);
    return true;
  }
  return false;
}

// Only the unfilled remainder is undone: its frozen cash or shares are released, while earlier
// fills, their trades and loans stay. The final state tells a partly filled order from an
// untouched one.
bool SimTradeOrders::cancel(const std::string& contract) {
  std::lock_guard lock(mutex_);
  for (SimTradeOrder& o : orders_) {
    if (o.contract != contract || !o.open()) continue;
    const int64_t rest = o.quantity - o.filled;
    book_->updateCustomer(o.customer, [&](SimTradeCustomer& c) {
      if (o.direction == 'B' || o.repo) c.frozenCash["RMB"] = orderCents(c.frozenCash["RMB"] - o.frozenCash);
      else orderHoldingFor(c, o.code).frozen -= rest;
    });
    // Cleared together with the customer's frozen amount, so the order no longer claims cash that
    // was given back.
    o.frozenCash = 0;
    o.state = o.filled > 0 ? "部撤" : "已撤";
    return true;
  }
  return false;
}

// A price of zero or less removes the override, and the quote follows the simulated market again.
void SimTradeOrders::setLastPrice(const std::string& code, double price) {
  std::lock_guard lock(mutex_);
  if (price <= 0) lastPrices_.erase(code);
  else lastPrices_[code] = price;
}

// placeOrder checks this flag and refuses new orders; fill and cancel do not consult it, so
// resting orders can still be worked while the market is closed.
void SimTradeOrders::setMarketClosed(bool closed) {
  std::lock_guard lock(mutex_);
  closed_ = closed;
}

// The list is copied under the lock, so the caller's version does not follow later fills or
// cancels.
std::vector<SimTradeOrder> SimTradeOrders::orders() const {
  std::lock_guard lock(mutex_);
  return orders_;
}

std::optional<SimTradeOrder> SimTradeOrders::order(const std::string& contract) const {
  std::lock_guard lock(mutex_);
  for (const auto& o : orders_)
    if (o.contract == contract) return o;
  return std::nullopt;
}

std::vector<std::string> SimTradeOrders::remarks() const {
  std::lock_guard lock(mutex_);
  return remarks_;
}

std::vector<SimTradeRepoLoan> SimTradeOrders::repoLoans() const {
  std::lock_guard lock(mutex_);
  return repoLoans_;
}

// ---- 150 / 151

SimAnswer SimTradeOrders::stockInfo(const SimRequest& request, const SimTradeLogin& login, bool buy) {
  if (auto missing = simTradeMissingField(request, {"StockCode"})) return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("StockCode");
  const auto q = quoteLocked(code);
  if (!q) return orderRefusal(-150001, fmt::format("无此证券:{}", code));
  const std::string type = orderAccountType(*q->stock);
  if (type.empty()) return orderRefusal(-150002, fmt::format("该证券不能委托:{}", code));
  auto c = book_->customer(login.account);
  if (!c) return orderRefusal(-150003, "客户不存在");
  const int decimals = orderDecimals(*q->stock);
  // Text that is not a number reads as 0 and falls back to the last price. This price only sizes
  // the largest buy; placeOrder parses its own price strictly.
  const double asked = std::atof(request.field("PRICE").c_str());
  const double price = asked > 0 ? asked : q->last;
  const double available = orderCents(orderAvailable(*c));

  std::vector<std::vector<std::string>> rows;
  // A customer without a shareholder account for this exchange gets an empty Grid, not an error.
  if (auto it = c->shareholders.find(type); it != c->shareholders.end() && !it->second.empty()) {
    int64_t largest = 0;
    // Repos come before the buy test because they lend cash on either query, whatever the side
    // asked for.
    if (simIsRepoType(q->stock->marketType)) {
      largest = orderLargestRepo(available);
    } else if (buy) {
      largest = orderLargestBuy(available, price);
    } else if (const SimTradeHolding* h = orderHolding(*c, code)) {
      largest = std::max<int64_t>(0, h->sellable());
    }
    rows.push_back({it->second, type, std::to_string(largest)});
  }

  SimAnswer answer;
  answer.set("ErrorNo", "0").set("StockCode", code).set("Title", q->stock->name);
  // The two special codes still answer with ErrorNo 0 and carry their warning in BankMoney; the
  // delisted one is actually refused in placeOrder.
  if (code == kSimTradeDelistNoticeCode) {
    answer.set("CommBatchEntrustInfo", "0").set("BankMoney", "该股票已进入退市整理期，请注意投资风险。");
  } else if (code == kSimTradeDelistedCode) {
    answer.set("CommBatchEntrustInfo", "-1").set("BankMoney", "该股票已终止上市，不能委托买卖。");
  } else {
    answer.set("CommBatchEntrustInfo", "1");
  }
  // A buyer trades against the asks and a seller against the bids; ContactID carries the best
  // price of that side, or stays empty when the side has no levels.
  const auto& opposite = buy ? q->asks : q->bids;
  const std::string buysell = simTradeBuySellRecord(*q, decimals);

  // Volume holds the number of price decimals here, not a quantity.
  answer.set("Grid", simTradeGrid(rows))
      .set("Volume", std::to_string(decimals))
      .set("Usable", orderNumber(available, 2))
      .set("Price", orderNumber(q->last, decimals))
      .set("ContactID", opposite.empty() ? std::string() : orderNumber(opposite.front().first, decimals))
      .set("buysell", buysell);
  return answer;
}

// ---- 110

SimAnswer SimTradeOrders::placeOrder(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing =
          simTradeMissingField(request, {"WTAccount", "WTAccountType", "StockCode", "Price", "Volume", "Direction"}))
    return *missing;
  // The lock is held from the funds check through the freeze and the fill, so two orders cannot
  // both pass on the same cash or shares. The order of the checks decides which error is answered
  // when several apply.
  std::lock_guard lock(mutex_);
  rollDayLocked();
  if (closed_) return orderRefusal(-110001, "当前非交易时间，不能委托");
  const std::string code = request.field("StockCode");
  const auto q = quoteLocked(code);
  if (!q) return orderRefusal(-110002, fmt::format("无此证券:{}", code));
  const std::string type = orderAccountType(*q->stock);
  if (type.empty()) return orderRefusal(-110003, fmt::format("该证券不能委托:{}", code));
  if (code == kSimTradeDelistedCode) return orderRefusal(-110004, "该股票已终止上市，不能委托买卖");
  const std::string direction = request.field("Direction");
  if (direction != "B" && direction != "S") return orderRefusal(-110005, "买卖方向不正确");
  const bool buy = direction == "B";
  auto c = book_->customer(login.account);
  if (!c) return orderRefusal(-110006, "客户不存在");
  if (request.field("WTAccountType") != type) return orderRefusal(-110007, "股东账号与证券市场不符");
  if (auto it = c->shareholders.find(type); it == c->shareholders.end() || it->second != request.field("WTAccount"))
    return orderRefusal(-110008, "股东账号不正确");
  std::string priceType = request.field("PriceType");
  if (priceType.empty()) priceType = "0";
  if (!orderPriceTypeValid(type, priceType)) return orderRefusal(-110009, "委托方式不正确");
  const std::optional<int64_t> whole = simWholeUnits(request.field("Volume"));
  if (!whole || *whole <= 0) return orderRefusal(-110010, "委托数量不正确");
  const int64_t quantity = *whole;
  const bool repo = simIsRepoType(q->stock->marketType);
  if (repo && buy) return orderRefusal(-110017, "逆回购只能以卖出方向委托");
  if (repo && quantity % kSimRepoLot != 0) return orderRefusal(-110018, "逆回购数量必须为10张的整数倍");
  // Only buys are tied to lots of 100; a sale of 150 shares passes here and is limited by the
  // sellable quantity further down.
  if (!repo && buy && quantity % 100 != 0) return orderRefusal(-110011, "买入数量必须为100股的整数倍");

  const int decimals = orderDecimals(*q->stock);
  const bool market = priceType != "0";
  const auto& opposite = buy ? q->asks : q->bids;
  double price = 0;
  std::optional<double> fillPrice;
  // A market order takes the best opposite price for its whole quantity, without looking at the
  // volume on that level. The Price field must be present, but its value is not read.
  if (market) {
    if (opposite.empty()) return orderRefusal(-110012, "无对手方报价，市价委托不能成交");
    price = opposite.front().first;
    fillPrice = price;
  } else {
    if (auto refusal = simOrderPriceRefusal(simReadOrderPrice(request.field("Price"), decimals, &price), -110013,
                                            -110019, -110020))
      return orderRefusal(refusal->errorNo, refusal->message);
    // The 1e-9 margin lets a price exactly on a limit pass despite binary rounding.
    if (price > q->limitUp + 1e-9 || price < q->limitDown - 1e-9)
      return orderRefusal(-110014, fmt::format("委托价格超出涨跌停范围({}-{})", orderNumber(q->limitDown, decimals),
                                               orderNumber(q->limitUp, decimals)));
    // A limit order that crosses fills at the better opposite price: a buy at 10.10 against an ask
    // of 10.00 trades at 10.00. A buy at 9.99 leaves fillPrice empty and the order rests.
    if (!opposite.empty() && (buy ? price >= opposite.front().first - 1e-9 : price <= opposite.front().first + 1e-9))
      fillPrice = opposite.front().first;
  }

  SimTradeOrder o;
  o.date = day_;
  o.customer = c->account;
  o.shareholder = request.field("WTAccount");
  o.accountType = type;
  o.code = code;
  o.name = q->stock->name;
  o.direction = buy ? 'B' : 'S';
  o.priceType = priceType;
  o.price = price;
  o.quantity = quantity;
  o.state = "已报";
  o.repo = repo;
  if (repo) {
    const double principal = orderCents(kSimRepoFace * static_cast<double>(quantity));
    const double freeze = orderCents(principal + principal * kSimRepoFeeRate);
    // Principal and fee must both be covered. The refusal comes before any change to the customer,
    // so a refused order leaves nothing frozen.
    if (freeze > orderAvailable(*c) + 1e-9) return orderRefusal(-110015, "可用资金不足");
    o.frozenCash = freeze;
    book_->updateCustomer(c->account, [&](SimTradeCustomer& x) { x.frozenCash["RMB"] = orderCents(x.frozenCash["RMB"] + freeze); });
  } else if (buy) {
    const double amount = orderCents(price * static_cast<double>(quantity));
    const double freeze = orderCents(amount + amount * kSimTradeFeeRate);
    if (freeze > orderAvailable(*c) + 1e-9) return orderRefusal(-110015, "可用资金不足");
    o.frozenCash = freeze;
    book_->updateCustomer(c->account, [&](SimTradeCustomer& x) { x.frozenCash["RMB"] = orderCents(x.frozenCash["RMB"] + freeze); });
  } else {
    // A code that is not held counts as zero sellable shares, so its sale is refused before
    // orderHoldingFor could add an empty holding.
    const SimTradeHolding* h = orderHolding(*c, code);
    const int64_t sellable = h ? h->sellable() : 0;
    if (quantity > sellable) return orderRefusal(-110016, fmt::format("可卖数量不足，可卖{}股", sellable));
    book_->updateCustomer(c->account, [&](SimTradeCustomer& x) { orderHoldingFor(x, code).frozen += quantity; });
  }
  // Numbered only after all checks have passed, so refused orders use up no contract number.
  o.contract = std::to_string(++contractSerial_);
  orders_.push_back(o);
  // The fill comes after the freeze because it releases what was frozen, and it works on the
  // stored order; the local o is a copy that now serves only the contract number in the answer.
  if (fillPrice) fillLocked(orders_.back(), quantity, *fillPrice);
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("委托已提交，合同号:{}", o.contract))
      .set("EntrustNo", o.contract);
}

// ---- 117

void SimTradeOrders::setExtraHoldings(ExtraHoldings rows) {
  std::lock_guard lock(mutex_);
  extraHoldings_ = std::move(rows);
}

SimAnswer SimTradeOrders::holdings(const SimRequest& request, const SimTradeLogin& login) {
  std::vector<std::vector<std::string>> data;
  ExtraHoldings extra;
  {
    std::lock_guard lock(mutex_);
    rollDayLocked();
    // Copied under the lock because setExtraHoldings may replace it while the copy is being called
    // further down.
    extra = extraHoldings_;
    auto c = book_->customer(login.account);
    if (!c) return orderRefusal(-117001, "客户不存在");
    for (const SimTradeHolding& h : c->holdings) {
      if (h.quantity <= 0) continue;
      const SimStock* stock = findSimStock(h.code);
      const auto q = quoteLocked(h.code);
      // Without a quote the cost stands in for the last price, so the floating gain comes out near
      // zero. With one, 200 shares costing 10.000 at a last price of 10.50 show a value of 2100.00
      // and a gain of 100.00.
      const double last = q ? q->last : h.cost;
      const std::string type = stock ? orderAccountType(*stock) : std::string();
      const auto holder = c->shareholders.find(type);
      const double value = orderCents(last * static_cast<double>(h.quantity));
      data.push_back({h.code, stock ? stock->name : h.code, std::to_string(h.quantity),
                      std::to_string(std::max<int64_t>(0, h.sellable())), orderNumber(h.cost, 3), orderNumber(last, 2),
                      orderNumber(value, 2), orderNumber(value - h.cost * static_cast<double>(h.quantity), 2),
                      holder == c->shareholders.end() ? std::string() : holder->second,
                      type == "SHACCOUNT" ? "上海A股" : type == "SZACCOUNT" ? "深圳A股" : ""});
    }
  }
  // Outside the lock: the provider takes the fund ledger's lock, which takes the book's.
  if (extra)
    for (auto& row : extra(login.account)) data.push_back(std::move(row));
  SimTradeList list;
  // The titles, the cells pushed above, the provider's rows and the zero-based positions in
  // indexFields must keep the same column order; moving a column means changing all of them.
  list.titles = {"证券代码", "证券名称", "股份余额", "可卖数量", "成本价", "最新价", "市值", "浮动盈亏", "股东账号", "交易市场"};
  list.rows = std::move(data);
  // The fund lists read the code and name columns by their own names; the collateral transfer
  // its code and quantity columns (StockIndex, KYIndex).
  list.indexFields = {{"StockCodeIndex", "0"}, {"StockIndex", "0"},  {"StockNameIndex", "1"}, {"KYIndex", "3"},
                      {"YKIndex", "7"},        {"AccountIndex", "8"}, {"JJDMINDEX", "0"},     {"JJMCINDEX", "1"}};
  return simTradeListWindow(list, request);
}

// ---- 41139

SimAnswer SimTradeOrders::orderRecord(const SimRequest& request, const SimTradeLogin&) {
  // Remarks are kept in order of arrival and are not cleared by the day end.
  std::lock_guard lock(mutex_);
  remarks_.push_back(request.field("remark"));
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "委托记录已保存");
}

// ---- rows

std::vector<SimHandlerRow> tradeOrderHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimTradeOrders> orders) {
  // The work functions dereference login without a test: none of these actions belongs to the
  // pre-login set, the only case in which it is nullptr. Each function holds its own shared
  // pointer to orders, which keeps the object alive as long as the rows.
  std::vector<SimHandlerRow> rows;
  rows.push_back({150, "stock information, buying",
                  simTradeGuarded(book, 150, [orders](const SimRequest& r, const SimTradeLogin* login) {
                    return orders->stockInfo(r, *login, true);
                  })});
  rows.push_back({151, "stock information, selling",
                  simTradeGuarded(book, 151, [orders](const SimRequest& r, const SimTradeLogin* login) {
                    return orders->stockInfo(r, *login, false);
                  })});
  rows.push_back({110, "stock order", simTradeGuarded(book, 110, [orders](const SimRequest& r, const SimTradeLogin* login) {
                    return orders->placeOrder(r, *login);
                  })});
  rows.push_back({117, "holdings", simTradeGuarded(book, 117, [orders](const SimRequest& r, const SimTradeLogin* login) {
                    return orders->holdings(r, *login);
                  })});
  rows.push_back({41139, "order record",
                  simTradeGuarded(book, 41139, [orders](const SimRequest& r, const SimTradeLogin* login) {
                    return orders->orderRecord(r, *login);
                  })});
  return rows;
}

}  // namespace sim
