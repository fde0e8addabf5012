/*
 * Keeps the margin accounts in memory and answers their orders, cancels, collateral transfers and
 * stock information. Loading fills authored_ from the trading book file, and a reset copies it to
 * accounts_ and adds a seeded history. A request locks mutex_, rolls the day, checks everything
 * and then changes the account: placing freezes cash, limit or shares, a fill turns the freeze
 * into cash, shares and contracts, and a cancel gives it back. Methods ending in Locked expect
 * mutex_ to be held. The ordinary book is never called under that lock, so transfers between the
 * two sides run in separate steps.
 */
#include "sim/engine/margin/sim_credit_ledger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "platform/sys/value.h"
#include "sim/engine/margin/sim_credit_queries.h"
#include "sim/engine/sim_decimal.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// How many days before today the seeded history begins.
constexpr int kCreditHistoryDays = 60;

// Rounds halves away from zero. Balances are doubles, so the code rounds them to cents after
// nearly each booking to keep small binary errors from adding up; costs per share are kept to 3
// decimals.
double creditRound(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}
double creditCents(double value) { return creditRound(value, 2); }
std::string creditNumber(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

SimAnswer creditRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

std::string creditText(const sys::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// The lists share one shape but not one key: the ratio is read from "ratio" for the two target
// lists and from "rate" for the collateral. An entry without it gets 0.
std::vector<SimCreditTarget> creditTargets(const sys::Value& list, const char* ratioKey) {
  std::vector<SimCreditTarget> out;
  for (const auto& t : list) out.push_back({creditText(t, "code"), t.value(ratioKey, 0.0)});
  return out;
}

// Builds one account from the "credit" object of a customer. Members that are absent take the
// defaults given here, so a nearly empty object still gives a usable account without holdings or
// debts.
SimCreditAccount creditAccountFromJson(const std::string& account, const sys::Value& c) {
  SimCreditAccount a;
  a.account = account;
  a.fundAccount = creditText(c, "fundAccount");
  const sys::Value shareholders = c.value("shareholders", sys::Value::object());
  for (const auto& [market, holder] : shareholders.items())
    if (holder.is_string()) a.shareholders[market] = holder.get<std::string>();
  a.cash = c.value("cash", 0.0);
  a.financingLimit = c.value("financingLimit", 0.0);
  a.lendingLimit = c.value("lendingLimit", 0.0);
  a.restrictedProceeds = c.value("restrictedProceeds", 0.0);
  // Yearly rates as fractions; endDayLocked divides them by 360 for one day's interest.
  a.financingRate = c.value("financingRate", 0.086);
  a.lendingRate = c.value("lendingRate", 0.106);
  for (const auto& h : c.value("holdings", sys::Value::array()))
    a.holdings.push_back({creditText(h, "code"), h.value("quantity", int64_t{0}), h.value("frozen", int64_t{0}), 0,
                          h.value("cost", 0.0)});
  for (const auto& f : c.value("financingContracts", sys::Value::array()))
    a.financing.push_back({creditText(f, "contract"), creditText(f, "code"), creditText(f, "date"),
                           f.value("quantity", int64_t{0}), f.value("amount", 0.0), f.value("interest", 0.0)});
  for (const auto& l : c.value("lendingContracts", sys::Value::array()))
    a.lending.push_back({creditText(l, "contract"), creditText(l, "code"), creditText(l, "date"),
                         l.value("quantity", int64_t{0}), l.value("price", 0.0), l.value("interest", 0.0)});
  // The opening sizes are kept apart because repayments reduce quantity and amount;
  // closeContractsLocked reports the opening figures once a contract is gone.
  for (auto& f : a.financing) f.opened = f.quantity, f.openedAmount = f.amount;
  for (auto& l : a.lending) l.opened = l.quantity;
  a.financingTargets = creditTargets(c.value("financingTargets", sys::Value::array()), "ratio");
  a.lendingTargets = creditTargets(c.value("lendingTargets", sys::Value::array()), "ratio");
  a.collateral = creditTargets(c.value("collateral", sys::Value::array()), "rate");
  for (const auto& d : c.value("delisting", sys::Value::array()))
    a.delisting.push_back({creditText(d, "code"), d.value("flag", 1), creditText(d, "notice")});
  for (const auto& r : c.value("history", sys::Value::array()))
    a.history.push_back({creditText(r, "kind"), creditText(r, "date"), creditText(r, "code"), r.value("creditType", 0),
                         r.value("quantity", int64_t{0}), r.value("price", 0.0), r.value("amount", 0.0),
                         creditText(r, "remark")});
  return a;
}

// "YYYYMMDD" and back, for interest days.
std::optional<std::chrono::sys_days> creditDay(const std::string& date) {
  // Text of another length is refused before it is cut up. Letters read as 0 and month 0 or day 0
  // is not a valid date, so "2024abcd" gives nothing, and so does "20230229".
  if (date.size() != 8) return std::nullopt;
  const int y = std::atoi(date.substr(0, 4).c_str()), m = std::atoi(date.substr(4, 2).c_str()),
            d = std::atoi(date.substr(6, 2).c_str());
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

std::string creditDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

// Finds the holding or appends an empty one. Appending may move the vector, so references and
// pointers to other holdings of the account must not be used after this call. A caller that may
// leave the new entry empty follows with creditDropEmptyHoldings.
SimCreditHolding& creditHoldingFor(SimCreditAccount& a, const std::string& code) {
  for (auto& h : a.holdings)
    if (h.code == code) return h;
  a.holdings.push_back(SimCreditHolding{code});
  return a.holdings.back();
}

// A holding stays while shares or frozen shares remain. Erasing moves the later entries, so read
// what you need from a holding, such as its cost, before calling this.
void creditDropEmptyHoldings(SimCreditAccount& a) {
  a.holdings.erase(std::remove_if(a.holdings.begin(), a.holdings.end(),
                                  [](const SimCreditHolding& h) { return h.quantity <= 0 && h.frozen <= 0; }),
                   a.holdings.end());
}

int64_t creditLots(double money, double unitPrice) {
  if (money <= 0 || unitPrice <= 0) return 0;
  // The small addend keeps a quotient that should be whole from landing just under it. The integer
  // division then cuts down to lots of 100: 10000 of money at 12 a share is 833 shares, which
  // gives 800.
  return static_cast<int64_t>(std::floor(money / unitPrice + 1e-9)) / 100 * 100;
}

// The types 1, 3 and 5 buy; of the types 1 to 6 the others sell. placeOrder compares the request's
// direction with this, and the history uses it for the sign of cash flows.
bool creditIsBuy(int creditType) { return creditType == 1 || creditType == 3 || creditType == 5; }

const char* creditKindName(int creditType) {
  switch (creditType) {
    case 1: return "担保品买入";
    case 2: return "担保品卖出";
    case 3: return "融资买入";
    case 4: return "融券卖出";
    case 5: return "买券还券";
    case 6: return "卖券还款";
    default: return "";
  }
}

// The book side of a collateral transfer: shares off (negative) or onto the customer's
// ordinary holdings; false when the ordinary side cannot give that many.
bool creditMoveOrdinaryShares(SimTradeBook& book, const std::string& account, const std::string& code, int64_t quantity,
                              double cost) {
  // Set only at the end of the callback, so too few shares, or a callback that is not run, both
  // report false with nothing changed.
  bool moved = false;
  book.updateCustomer(account, [&](SimTradeCustomer& c) {
    auto h = std::find_if(c.holdings.begin(), c.holdings.end(), [&](const SimTradeHolding& x) { return x.code == code; });
    if (quantity < 0) {
      if (h == c.holdings.end() || h->sellable() < -quantity) return;
      h->quantity += quantity;
      if (h->quantity <= 0 && h->frozen <= 0) c.holdings.erase(h);
    } else if (h == c.holdings.end()) {
      c.holdings.push_back(SimTradeHolding{code, quantity, cost});
    } else {
      // Average cost weighted by shares: 100 shares at 10 joined by 300 at 12 give 4600 / 400 =
      // 11.5. Taking shares off leaves the cost as it is.
      const double total = h->cost * static_cast<double>(h->quantity) + cost * static_cast<double>(quantity);
      h->quantity += quantity;
      h->cost = creditRound(total / static_cast<double>(h->quantity), 3);
    }
    moved = true;
  });
  return moved;
}

// Gives 0 when the code is not held. It has to be called before shares are taken off, because a
// holding that runs empty is erased together with its cost.
double creditOrdinaryCost(const SimTradeBook& book, const std::string& account, const std::string& code) {
  if (auto c = book.customer(account))
    for (const SimTradeHolding& h : c->holdings)
      if (h.code == code) return h.cost;
  return 0;
}

}  // namespace

// ---- the account's sums

double SimCreditAccount::financingDebt() const {
  // Principal still owed, without interest, which financingInterest sums separately. The sum is
  // rounded once at the end and not per contract.
  double sum = 0;
  for (const auto& f : financing) sum += f.amount;
  return creditCents(sum);
}
double SimCreditAccount::financingInterest() const {
  double sum = 0;
  for (const auto& f : financing) sum += f.interest;
  return creditCents(sum);
}
double SimCreditAccount::lendingInterest() const {
  double sum = 0;
  for (const auto& l : lending) sum += l.interest;
  return creditCents(sum);
}
// Values the lent shares at the price they were sold at, so the used limit does not move with the
// market. transferCollateral values the same shares at the last price instead.
double SimCreditAccount::lendingUsed() const {
  double sum = 0;
  for (const auto& l : lending) sum += l.price * static_cast<double>(l.quantity);
  return creditCents(sum);
}
// Shares of one code still owed over its contracts. This caps an order of type 5 and decides
// whether such an order covers the whole debt.
int64_t SimCreditAccount::lendingShares(const std::string& code) const {
  int64_t sum = 0;
  for (const auto& l : lending)
    if (l.code == code) sum += l.quantity;
  return sum;
}
// The pointer leads into holdings and is good only until that vector changes; null means the code
// is not held.
const SimCreditHolding* SimCreditAccount::holding(const std::string& code) const {
  for (const auto& h : holdings)
    if (h.code == code) return &h;
  return nullptr;
}
bool SimCreditAccount::isFinancingTarget(const std::string& code) const {
  return std::any_of(financingTargets.begin(), financingTargets.end(), [&](const auto& t) { return t.code == code; });
}
bool SimCreditAccount::isLendingTarget(const std::string& code) const {
  return std::any_of(lendingTargets.begin(), lendingTargets.end(), [&](const auto& t) { return t.code == code; });
}
const SimCreditDelisting* SimCreditAccount::delistingOf(const std::string& code) const {
  for (const auto& d : delisting)
    if (d.code == code) return &d;
  return nullptr;
}

// ---- loading

SimCreditLedger::SimCreditLedger(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimTradeOrders> orders)
    : book_(std::move(book)), quotes_(std::move(orders)) {
  // The load error is dropped: when the file cannot be read the ledger stands without accounts,
  // and requests are answered as not being from a credit account.
  std::string ignored;
  load(simTradeBookPath(), &ignored);
}

// Parses into a local list before taking the lock, so a file that cannot be read leaves the
// present accounts untouched. Only customers of the credit account type that have a "credit"
// object are taken.
bool SimCreditLedger::load(const std::string& path, std::string* error) {
  sys::Value root;
  if (!simReadJsonObject(path, "trading book", root, error)) return false;
  std::vector<SimCreditAccount> accounts;
  for (const auto& row : root.value("customers", sys::Value::array())) {
    if (creditText(row, "accountType") != "RZRQZJACCOUNT") continue;
    auto credit = row.find("credit");
    if (credit == row.end() || !credit->is_object()) continue;
    accounts.push_back(creditAccountFromJson(creditText(row, "account"), *credit));
  }
  {
    std::lock_guard lock(mutex_);
    authored_ = std::move(accounts);
    meetings_ = simShareholderMeetingsFromJson(root);
  }
  // reset locks mutex_ itself, so the block above has to release it first.
  reset();
  return true;
}

// Drops all trading since the last reset and starts again from authored_. The empty day_ tells
// rollDayLocked that no request has been served yet, and the seed is kept so that the history can
// be made again for another date.
void SimCreditLedger::reset(uint32_t seed) {
  std::lock_guard lock(mutex_);
  accounts_ = authored_;
  orders_.clear();
  votes_.clear();
  day_.clear();
  contractSerial_ = 0;
  seed_ = seed;
  generateHistoryLocked(seed);
}

// A seeded history before the book's day: orders with their trades, cash and debt flows of
// the credit account's past business, new-share allotments and winnings,
// settled collateral transfers and non-trade transfer orders, and one of each still pending
// today, so the history queries and the transfer cancels have rows.
void SimCreditLedger::generateHistoryLocked(uint32_t seed) {
  const std::string todayText = SimTradeBook::today();
  seededFor_ = todayText;
  const auto today = creditDay(todayText);
  // Without a readable date there is nothing to count back from, and the accounts stay without a
  // seeded history.
  if (!today) return;
  for (SimCreditAccount& a : accounts_) {
    // Mixing in the account gives customers different histories, while the same seed and account
    // repeat the same one. Every draw shapes the ones after it, so adding, removing or reordering
    // a random() call changes all later rows.
    std::mt19937 random(seed + static_cast<uint32_t>(std::hash<std::string>{}(a.account) & 0xFFFF));
    std::vector<std::string> codes;
    for (const auto& t : a.financingTargets) codes.push_back(t.code);
    // The history draws its codes from the financing targets; an account without any gets no rows,
    // and the modulo below never meets an empty list.
    if (codes.empty()) continue;
    const auto holderOf = [&a](const std::string& code) {
      const SimStock* stock = findSimStock(code);
      const auto it = stock ? a.shareholders.find(simTradeAccountType(*stock)) : a.shareholders.end();
      return it == a.shareholders.end() ? std::string() : it->second;
    };
    int serial = 0;
    // Walks from 60 days back towards yesterday in steps of 1 to 5 days: after day 60 a draw of 3
    // goes on to day 56. Today gets no row in this loop.
    for (int day = kCreditHistoryDays; day >= 1; day -= 1 + static_cast<int>(random() % 5)) {
      const std::string date = creditDate(*today - std::chrono::days{day});
      const std::string& code = codes[random() % codes.size()];
      const int creditType = 1 + static_cast<int>(random() % 6);
      const int64_t quantity = (1 + static_cast<int64_t>(random() % 10)) * 100;
      const double price = creditCents(5 + static_cast<double>(random() % 2000) / 100.0);
      const double amount = creditCents(price * static_cast<double>(quantity));
      a.history.push_back({"order", date, code, creditType, quantity, price, amount, creditKindName(creditType)});
      a.history.push_back({"trade", date, code, creditType, quantity, price, amount, creditKindName(creditType)});
      // A flow carries no quantity or price, and its sign gives the direction of the cash:
      // negative for buying types, positive for selling ones.
      a.history.push_back({"flow", date, code, creditType, 0, 0, creditIsBuy(creditType) ? -amount : amount,
                           creditKindName(creditType)});
      // Types 3 to 6 open or repay a debt, so they get a debt row as well; plain collateral trades
      // do not.
      if (creditType >= 3)
        a.history.push_back({"debt", date, code, creditType, quantity, price, amount, creditKindName(creditType)});
      switch (random() % 3) {
        case 0: {
          const std::string first = fmt::format("{:08}", random() % 100000000);
          a.history.push_back({"allot", date, code, 0, 2 + static_cast<int64_t>(random() % 8), 0, 0, first});
          if (random() % 3 == 0) a.history.push_back({"win", date, code, 0, 500, price, creditCents(price * 500), "中签"});
          break;
        }
        case 1:
          a.transfers.push_back({fmt::format("H{}{:03}", date, ++serial), date, code, holderOf(code),
                                 random() % 2 ? "担保品划入" : "担保品划出", quantity, "已成"});
          break;
        default:
          a.nonTrade.push_back({fmt::format("F{}{:03}", date, ++serial), date, code, holderOf(code), "非交易过户",
                                quantity, "已成"});
          break;
      }
    }
    const std::string& code = codes[random() % codes.size()];
    // These two stay pending and are not marked as booked, since no shares were moved for them.
    // cancelTransfer therefore only changes their state, and the end of the day settles them.
    a.transfers.push_back({fmt::format("H{}{:03}", todayText, ++serial), todayText, code, holderOf(code), "担保品划入",
                           500, "已报"});
    a.nonTrade.push_back({fmt::format("F{}{:03}", todayText, ++serial), todayText, code, holderOf(code), "非交易过户",
                          300, "已报"});
  }
}

// ---- days

void SimCreditLedger::rollDayLocked() {
  // Brings the ledger to the current day and has to run before an account is looked up, because it
  // may replace accounts_ and leave earlier pointers dangling. It either starts the first day,
  // does nothing on the same day, or ends the day that has passed.
  const std::string today = SimTradeBook::today();
  if (day_.empty()) {
    // The first request after a reset: the seeded history ends the day before this one
    // (the clock may have been set since it was made).
    if (seededFor_ != today) {
      // The generator appends to the histories, so the accounts are put back first; otherwise the
      // rows of the earlier date would remain beside the new ones.
      accounts_ = authored_;
      generateHistoryLocked(seed_);
    }
    day_ = today;
    return;
  }
  if (today == day_) return;
  const auto from = creditDay(day_), to = creditDay(today);
  // Days without a request are charged together: from 20240105 to 20240108 is 3 days of interest.
  // The lower bound of 1 below covers a clock that was set back.
  const int days = from && to ? static_cast<int>((*to - *from).count()) : 1;
  endDayLocked(std::max(1, days));
  day_ = today;
}

// Ends the day without a change of date. day_ stays as it is, so orders placed afterwards still
// carry the same date.
void SimCreditLedger::endDay() {
  std::lock_guard lock(mutex_);
  endDayLocked(1);
}

// Closes the orders first, then settles transfers and adds interest. An open order must give back
// its freeze before the list is cleared, since the order alone records how much it froze.
void SimCreditLedger::endDayLocked(int days) {
  for (SimCreditOrder& o : orders_) {
    if (o.open()) {
      releaseLocked(o);
      o.state = "已过期";
    }
    if (SimCreditAccount* a = accountLocked(o.account)) {
      // Written after the state is final, so an expired order enters the history as expired. The
      // row shows the ordered quantity at the order's price, not what was filled.
      a->history.push_back({"order", o.date, o.code, o.creditType, o.quantity, o.price,
                            creditCents(o.price * static_cast<double>(o.quantity)), o.state});
    }
  }
  orders_.clear();
  // Contract numbers start again from 1, which is possible because the day's orders have just been
  // cleared.
  contractSerial_ = 0;
  for (SimCreditAccount& a : accounts_) {
    // Pending transfers settle: shares moved in arrive at the day's last price.
    for (auto* list : {&a.transfers, &a.nonTrade}) {
      for (SimCreditTransfer& t : *list) {
        if (!t.pending()) continue;
        t.state = "已成";
        // Only an inward transfer that is not booked adds shares here. A booked one moved them
        // when it was made, and adding them again would double the holding; other kinds just
        // change their state.
        if (t.business == "担保品划入" && !t.booked) {
          const auto q = quotes_->quote(t.code);
          SimCreditHolding& h = creditHoldingFor(a, t.code);
          const double total = h.cost * static_cast<double>(h.quantity) + (q ? q->last : 0) * static_cast<double>(t.quantity);
          h.quantity += t.quantity;
          h.cost = h.quantity > 0 ? creditRound(total / static_cast<double>(h.quantity), 3) : 0;
        }
      }
    }
    for (auto& h : a.holdings) h.boughtToday = 0;
    // Simple interest on the principal, never on earlier interest: 100000 at 0.086 gives 100000 *
    // 0.086 / 360 = 23.89 for one day and 71.67 for three.
    for (auto& f : a.financing) f.interest = creditCents(f.interest + f.amount * a.financingRate / 360 * days);
    for (auto& l : a.lending)
      l.interest = creditCents(l.interest + l.price * static_cast<double>(l.quantity) * a.lendingRate / 360 * days);
  }
}

// Books a cash movement of the credit account, positive for money in and negative for money out,
// together with its flow row. A refusal changes nothing and puts its text in reason, which may be
// null.
bool SimCreditLedger::moveCash(const std::string& account, double amount, const std::string& remark,
                               std::string* reason) {
  std::lock_guard lock(mutex_);
  // The day begins first: a first request's roll would otherwise put the authored accounts
  // back over this transfer.
  rollDayLocked();
  SimCreditAccount* a = accountLocked(account);
  if (!a) {
    if (reason) *reason = "信用账户不存在";
    return false;
  }
  // Sale proceeds of borrowed shares cannot be withdrawn. With 5000 available for return and 2000
  // restricted, 3000 may leave and 3000.01 may not; the small tolerance lets the exact limit pass.
  if (amount < 0 && -amount > a->availableForReturn() - a->restrictedProceeds + 1e-9) {
    if (reason) *reason = "可取资金不足";
    return false;
  }
  a->cash += amount;
  a->history.push_back({"flow", day_, "", 0, 0, 0, amount, remark});
  return true;
}

// The pointer leads into accounts_, so it holds only under the same lock and until the accounts
// are replaced. Null means that the customer has no credit account.
SimCreditAccount* SimCreditLedger::accountLocked(const std::string& account) {
  for (auto& a : accounts_)
    if (a.account == account) return &a;
  return nullptr;
}

// ---- largest quantities

int64_t SimCreditLedger::largest(const std::string& account, const std::string& code, int creditType,
                                 double price) const {
  // Does not roll the day, so after midnight it still answers from the old day until a request
  // that rolls has come in. An unknown account gives 0.
  std::lock_guard lock(mutex_);
  for (const auto& a : accounts_)
    if (a.account == account) return largestLocked(a, code, creditType, price);
  return 0;
}

// One rule for both the quantity shown by stockInfo and the limit enforced by placeOrder, so the
// two agree for the same price. A price of 0 gives 0 for the types that depend on it.
int64_t SimCreditLedger::largestLocked(const SimCreditAccount& a, const std::string& code, int creditType,
                                       double price) const {
  // Buying needs the fee on top of the price, so it counts into the cost of a share.
  const double unit = price * (1 + kSimTradeFeeRate);
  const SimCreditHolding* h = a.holding(code);
  switch (creditType) {
    case 1: return creditLots(a.available(), unit);
    case 2:
    case 6: return h ? std::max<int64_t>(0, h->sellable()) : 0;
    case 3: return a.isFinancingTarget(code) ? creditLots(a.financingAvailable(), unit) : 0;
    // Uses the bare price, since placeOrder freezes the lending limit without a fee.
    case 4: return a.isLendingTarget(code) ? creditLots(a.lendingAvailable(), price) : 0;
    case 5: {
      // creditLots guards itself against such a price, but this case divides directly. The result
      // is not cut to lots, so a debt of an odd number of shares can be covered completely.
      if (unit <= 0) return 0;
      const auto affordable = static_cast<int64_t>(std::floor(a.availableForReturn() / unit + 1e-9));
      return std::min(a.lendingShares(code), affordable);
    }
    default: return 0;
  }
}

// ---- 428 / 429

SimAnswer SimCreditLedger::stockInfo(const SimRequest& request, const SimTradeLogin& login, bool buy) {
  if (auto missing = simTradeMissingField(request, {"StockCode", "CREDITTYPE"})) return *missing;
  const std::string code = request.field("StockCode");
  const int creditType = std::atoi(request.field("CREDITTYPE").c_str());
  // The ordinary side's shares, read before the ledger's lock (the book's is never taken
  // under it).
  int64_t ordinarySellable = 0;
  if (creditType == 8)
    if (auto c = book_->customer(login.account))
      for (const SimTradeHolding& h : c->holdings)
        if (h.code == code) ordinarySellable = std::max<int64_t>(0, h.sellable());
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return creditRefusal(-428001, "非信用账户");
  // 8 and 9: a collateral transfer's code information, into ("0s") or out of ("0t") the
  // credit account; the quantity is the shares the side giving them may move.
  const bool collateral = !buy && (creditType == 8 || creditType == 9);
  // The type must fit the request: 428 takes only buying types and 429 only selling ones, besides
  // 8 and 9. Text that is not a number reads as 0 and is refused here.
  if (!collateral && (creditType < 1 || creditType > 6 || creditIsBuy(creditType) != buy))
    return creditRefusal(-428002, "信用交易类型不正确");
  const auto q = quotes_->quote(code);
  // An unknown code is not an error: the answer succeeds with an empty title and no grid or
  // prices.
  if (!q) return SimAnswer().set("ErrorNo", "0").set("StockCode", code).set("Title", "");
  const std::string type = simTradeAccountType(*q->stock);
  const int decimals = simTradePriceDecimals(*q->stock);
  const double asked = std::atof(request.field("PRICE").c_str());
  // A missing, zero or unreadable price falls back to the last one, so the largest quantity can be
  // shown before a price is entered.
  const double price = asked > 0 ? asked : q->last;

  std::vector<std::vector<std::string>> rows;
  // Into the credit account the ordinary side's sellable shares count, read above; out of it the
  // rule of type 2 applies, the credit account's own sellable shares.
  const int64_t largest = collateral && creditType == 8 ? ordinarySellable
                                                        : largestLocked(*a, code, collateral ? 2 : creditType, price);
  // Without a shareholder account for the stock's market the grid has no rows.
  if (auto it = a->shareholders.find(type); it != a->shareholders.end() && !it->second.empty())
    rows.push_back({it->second, type, std::to_string(largest)});
  // A buyer meets the asks and a seller the bids. The first entry is also the price at which
  // placeOrder would fill.
  const auto& opposite = buy ? q->asks : q->bids;
  SimAnswer answer;
  answer.set("ErrorNo", "0").set("StockCode", code).set("Title", q->stock->name);
  if (const SimCreditDelisting* d = a->delistingOf(code)) {
    answer.set("CommBatchEntrustInfo", std::to_string(d->flag)).set("BankMoney", d->notice);
  } else {
    answer.set("CommBatchEntrustInfo", "1");
  }
  answer.set("Grid", simTradeGrid(rows))
      .set("Volume", std::to_string(decimals))
      .set("Price", creditNumber(q->last, decimals))
      .set("ContactID", opposite.empty() ? std::string() : creditNumber(opposite.front().first, decimals))
      .set("buysell", simTradeBuySellRecord(*q, decimals));
  return answer;
}

// ---- 400

SimAnswer SimCreditLedger::placeOrder(const SimRequest& request, const SimTradeLogin& login) {
  // Runs all checks before the first change, so a refused order leaves no freeze behind. After
  // that it freezes, records the order and, when the price meets the other side, fills it at once.
  if (auto missing = simTradeMissingField(
          request, {"WTAccount", "WTAccountType", "StockCode", "Price", "Volume", "Direction", "CREDITTYPE"}))
    return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return creditRefusal(-400001, "非信用账户");
  const std::string code = request.field("StockCode");
  const auto q = quotes_->quote(code);
  if (!q) return creditRefusal(-400002, fmt::format("无此证券:{}", code));
  const std::string type = simTradeAccountType(*q->stock);
  if (type.empty()) return creditRefusal(-400003, fmt::format("该证券不能委托:{}", code));
  // Only the flag -1 stops trading; with another flag the order goes on, and stockInfo is where
  // the notice is shown.
  if (const SimCreditDelisting* d = a->delistingOf(code); d && d->flag == -1)
    return creditRefusal(-400004, "该股票已终止上市，不能委托买卖");
  const int creditType = std::atoi(request.field("CREDITTYPE").c_str());
  const std::string direction = request.field("Direction");
  if (creditType < 1 || creditType > 6) return creditRefusal(-400005, "信用交易类型不正确");
  if (direction != (creditIsBuy(creditType) ? "B" : "S")) return creditRefusal(-400006, "买卖方向与信用交易类型不符");
  if (request.field("WTAccountType") != type) return creditRefusal(-400007, "股东账号与证券市场不符");
  if (auto it = a->shareholders.find(type); it == a->shareholders.end() || it->second != request.field("WTAccount"))
    return creditRefusal(-400008, "股东账号不正确");
  const std::optional<int64_t> whole = simWholeUnits(request.field("Volume"));
  if (!whole || *whole <= 0) return creditRefusal(-400009, "委托数量不正确");
  const int64_t quantity = *whole;
  const int decimals = simTradePriceDecimals(*q->stock);
  double price = 0;
  if (auto refusal = simOrderPriceRefusal(simReadOrderPrice(request.field("Price"), decimals, &price), -400010, -400016,
                                          -400017))
    return creditRefusal(refusal->errorNo, refusal->message);
  // The tolerance lets orders exactly at the upper or lower limit pass despite the rounding of
  // doubles.
  if (price > q->limitUp + 1e-9 || price < q->limitDown - 1e-9)
    return creditRefusal(-400011, fmt::format("委托价格超出涨跌停范围({}-{})", creditNumber(q->limitDown, decimals),
                                              creditNumber(q->limitUp, decimals)));
  if (creditType == 3 && !a->isFinancingTarget(code)) return creditRefusal(-400012, "该证券不是融资标的");
  if (creditType == 4 && !a->isLendingTarget(code)) return creditRefusal(-400013, "该证券不是融券标的");
  // Buying back may break the lot rule only to cover the complete debt: with 250 shares owed, 250
  // is accepted and 150 is refused.
  const bool wholeDebt = creditType == 5 && quantity == a->lendingShares(code);
  if ((creditType == 1 || creditType == 3 || creditType == 4 || creditType == 5) && quantity % 100 != 0 && !wholeDebt)
    return creditRefusal(-400014, "委托数量必须为100股的整数倍");
  // Computed under the same lock as the freeze below, so no other order can use up the same cash,
  // limit or shares in between.
  const int64_t most = largestLocked(*a, code, creditType, price);
  if (quantity > most) return creditRefusal(-400015, fmt::format("超过最大可委托数量{}", most));

  const bool buy = creditIsBuy(creditType);
  const auto& opposite = buy ? q->asks : q->bids;
  std::optional<double> fillPrice;
  // A buy at 10.05 against a first ask of 10.02 fills at 10.02, and one at 10.00 stays open. The
  // depth behind that quote is not looked at: the whole quantity fills or none of it.
  if (!opposite.empty() && (buy ? price >= opposite.front().first - 1e-9 : price <= opposite.front().first + 1e-9))
    fillPrice = opposite.front().first;

  SimCreditOrder o;
  o.date = day_;
  o.account = a->account;
  o.shareholder = request.field("WTAccount");
  o.accountType = type;
  o.code = code;
  o.name = q->stock->name;
  o.creditType = creditType;
  o.direction = buy ? 'B' : 'S';
  o.price = price;
  o.quantity = quantity;
  o.state = "已报";
  // The freeze is taken at the order's price. A fill at a better price costs less, and fillLocked
  // releases the full freeze with the last share.
  const double amount = creditCents(price * static_cast<double>(quantity));
  const double withFee = creditCents(amount + amount * kSimTradeFeeRate);
  // Each type freezes what it will use up: cash for 1 and 5, the financing limit for 3, the
  // lending limit for 4, and shares for 2 and 6. releaseLocked and fillLocked must undo exactly
  // the same item.
  switch (creditType) {
    case 1:
    case 5:
      o.frozenCash = withFee;
      a->frozenCash = creditCents(a->frozenCash + withFee);
      break;
    case 3:
      o.frozenFinancing = withFee;
      a->financingFrozen = creditCents(a->financingFrozen + withFee);
      break;
    case 4:
      o.frozenLending = amount;
      a->lendingFrozen = creditCents(a->lendingFrozen + amount);
      break;
    default: creditHoldingFor(*a, code).frozen += quantity; break;
  }
  o.contract = std::to_string(++contractSerial_);
  orders_.push_back(o);
  // The list holds a copy of o, so the fill has to work on that copy; filling o would leave the
  // stored order open.
  if (fillPrice) fillLocked(orders_.back(), quantity, *fillPrice);
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("{}委托已提交，合同号:{}", creditKindName(creditType), o.contract))
      .set("EntrustNo", o.contract);
}

// ---- fills, cancels

void SimCreditLedger::releaseLocked(SimCreditOrder& o) {
  // Gives back what is still frozen for the unfilled part. It does not change the order's state,
  // which the caller sets afterwards, and it must run only once on an open order.
  SimCreditAccount* a = accountLocked(o.account);
  if (!a) return;
  const int64_t rest = o.quantity - o.filled;
  a->frozenCash = creditCents(a->frozenCash - o.frozenCash);
  a->financingFrozen = creditCents(a->financingFrozen - o.frozenFinancing);
  a->lendingFrozen = creditCents(a->lendingFrozen - o.frozenLending);
  // Orders keep no count of frozen shares, so the unfilled rest stands for it. Fills have already
  // taken their own shares out of the frozen ones.
  if (o.creditType == 2 || o.creditType == 6) creditHoldingFor(*a, o.code).frozen -= rest;
  o.frozenCash = o.frozenFinancing = o.frozenLending = 0;
  creditDropEmptyHoldings(*a);
}

// Books one fill of an order, partial or complete. The quantity must be positive and no larger
// than the unfilled rest: placeOrder passes the whole order and fill cuts its argument down.
void SimCreditLedger::fillLocked(SimCreditOrder& o, int64_t quantity, double price) {
  SimCreditAccount* a = accountLocked(o.account);
  if (!a) return;
  const int64_t rest = o.quantity - o.filled;
  const double amount = creditCents(price * static_cast<double>(quantity));
  const double fee = creditCents(amount * kSimTradeFeeRate);
  // Both sides pay the fee, but only sales pay stamp duty.
  const double duty = o.direction == 'S' ? creditCents(amount * kSimTradeStampDuty) : 0;
  // What the fill releases of the order's freeze: its share of it, all of it at the end.
  auto release = [&](double& frozen, double& total) {
    // With 3000 frozen for 1000 shares, a fill of 400 releases 1200 and leaves 1800; the closing
    // 600 release the 1800 as they stand. Taking the remainder at the end leaves no odd cents
    // frozen.
    const double part = quantity >= rest ? frozen : creditCents(frozen * static_cast<double>(quantity) / rest);
    frozen = creditCents(frozen - part);
    total = creditCents(total - part);
  };
  // The cost passed in is the money for all the shares, not a price per share, and it is averaged
  // over the old and new shares together.
  auto addHolding = [&](int64_t shares, double cost) {
    SimCreditHolding& h = creditHoldingFor(*a, o.code);
    const double total = h.cost * static_cast<double>(h.quantity) + cost;
    h.quantity += shares;
    h.boughtToday += shares;
    h.cost = h.quantity > 0 ? creditRound(total / static_cast<double>(h.quantity), 3) : 0;
  };
  auto takeShares = [&]() {
    // The sold shares were frozen when the order was placed, so both counts go down; lowering only
    // the quantity would leave shares frozen that are no longer there.
    SimCreditHolding& h = creditHoldingFor(*a, o.code);
    h.quantity -= quantity;
    h.frozen -= quantity;
  };
  switch (o.creditType) {
    case 1:
      release(o.frozenCash, a->frozenCash);
      a->cash = creditCents(a->cash - amount - fee);
      addHolding(quantity, amount + fee);
      break;
    case 2:
      takeShares();
      a->cash = creditCents(a->cash + amount - fee - duty);
      break;
    case 3:
      release(o.frozenFinancing, a->financingFrozen);
      // Buying on credit moves no cash: the amount with its fee becomes the contract's debt, and
      // the same sum becomes the cost of the shares.
      a->financing.push_back({fmt::format("R{}{:03}", o.date, ++contractSerial_), o.code, o.date, quantity,
                              creditCents(amount + fee), 0, quantity, creditCents(amount + fee)});
      addHolding(quantity, amount + fee);
      break;
    case 4:
      release(o.frozenLending, a->lendingFrozen);
      a->lending.push_back({fmt::format("L{}{:03}", o.date, ++contractSerial_), o.code, o.date, quantity, price, 0, quantity});
      // The net proceeds count as cash, and the same sum is added to the restricted proceeds,
      // which is what keeps moveCash from paying them out.
      a->cash = creditCents(a->cash + amount - fee - duty);
      a->restrictedProceeds = creditCents(a->restrictedProceeds + amount - fee - duty);
      break;
    case 5: {
      release(o.frozenCash, a->frozenCash);
      // Paid from the restricted proceeds first.
      a->cash = creditCents(a->cash - amount - fee);
      // Stops at zero: with 5000 restricted, a purchase costing 6000 leaves 0 restricted, while
      // cash falls by the full 6000.
      a->restrictedProceeds = creditCents(std::max(0.0, a->restrictedProceeds - amount - fee));
      int64_t left = quantity;
      // Returns shares contract by contract in list order, and a contract's interest is paid when
      // its last share is back. With contracts of 300 and 500, buying 400 finishes the first and
      // leaves 400 owed on the second.
      for (auto& l : a->lending) {
        if (l.code != o.code || left <= 0) continue;
        const int64_t returned = std::min(left, l.quantity);
        l.quantity -= returned;
        left -= returned;
        if (l.quantity == 0) {
          a->cash = creditCents(a->cash - l.interest);
          l.interest = 0;
        }
      }
      // Finished contracts are removed after the loop, since erasing within it would invalidate
      // the iteration.
      closeContractsLocked(*a, o.date);
      // Shares beyond the debt become an ordinary holding of the account. This can happen when two
      // open orders were each checked against the same debt.
      if (left > 0) addHolding(left, creditCents(price * static_cast<double>(left)));
      break;
    }
    case 6: {
      takeShares();
      double money = creditCents(amount - fee - duty);
      // Pays interest before principal, contract by contract. With 10000 to use, a first contract
      // owing 100 interest and 6000 principal is closed, and the 3900 left pays a second one's 50
      // interest and 3850 of its principal. What exceeds the debts goes to cash.
      for (auto& f : a->financing) {
        if (money <= 0) break;
        const double interest = std::min(money, f.interest);
        f.interest = creditCents(f.interest - interest);
        money = creditCents(money - interest);
        const double principal = std::min(money, f.amount);
        f.amount = creditCents(f.amount - principal);
        money = creditCents(money - principal);
      }
      closeContractsLocked(*a, o.date);
      a->cash = creditCents(a->cash + money);
      break;
    }
    default: break;
  }
  creditDropEmptyHoldings(*a);
  // Raised after the bookings, because rest and the share of the freeze are measured against what
  // was filled before.
  o.filled += quantity;
  o.state = o.filled >= o.quantity ? "已成" : "部成";
  a->history.push_back({"trade", o.date, o.code, o.creditType, quantity, price, amount, creditKindName(o.creditType),
                        o.contract});
  if (o.creditType >= 3)
    a->history.push_back({"debt", o.date, o.code, o.creditType, quantity, price, amount, creditKindName(o.creditType),
                          o.contract});
  a->history.push_back({"flow", o.date, o.code, o.creditType, 0, 0, o.direction == 'B' ? -(amount + fee) : amount - fee - duty,
                        creditKindName(o.creditType)});
}

// Contracts repaid in full leave the debts for the closed list.
void SimCreditLedger::closeContractsLocked(SimCreditAccount& a, const std::string& date) {
  // Copies the finished contracts to the closed list before erasing them. A financing contract is
  // finished when both principal and interest are gone, a lending one as soon as no share is owed,
  // its interest having been settled by then.
  for (const SimCreditFinancing& f : a.financing)
    if (f.amount <= 0 && f.interest <= 0)
      a.closed.push_back({"financing", f.contract, f.code, f.date, date, f.opened ? f.opened : f.quantity, f.openedAmount, 0});
  a.financing.erase(std::remove_if(a.financing.begin(), a.financing.end(),
                                   [](const SimCreditFinancing& f) { return f.amount <= 0 && f.interest <= 0; }),
                    a.financing.end());
  for (const SimCreditLending& l : a.lending)
    if (l.quantity <= 0)
      a.closed.push_back({"lending", l.contract, l.code, l.date, date, l.opened, creditCents(l.price * static_cast<double>(l.opened)), 0});
  a.lending.erase(std::remove_if(a.lending.begin(), a.lending.end(), [](const SimCreditLending& l) { return l.quantity <= 0; }),
                  a.lending.end());
}

// Fills an open order at its own price, not at a quote. A quantity of 0 or less, or one above the
// rest, means the whole rest: with 600 left, 0 and 900 both fill 600. False means that no open
// order has this number.
bool SimCreditLedger::fill(const std::string& contract, int64_t quantity) {
  std::lock_guard lock(mutex_);
  for (SimCreditOrder& o : orders_) {
    if (o.contract != contract || !o.open()) continue;
    const int64_t rest = o.quantity - o.filled;
    fillLocked(o, quantity <= 0 || quantity > rest ? rest : quantity, o.price);
    return true;
  }
  return false;
}

// Cancels by contract number alone, without the account checks of cancelOrder. Shares filled
// earlier stay booked, which the state tells apart as partly cancelled.
bool SimCreditLedger::cancel(const std::string& contract) {
  std::lock_guard lock(mutex_);
  for (SimCreditOrder& o : orders_) {
    if (o.contract != contract || !o.open()) continue;
    releaseLocked(o);
    o.state = o.filled > 0 ? "部撤" : "已撤";
    return true;
  }
  return false;
}

// ---- 401 / 431

namespace {

// The account and contract a cancel names: wtaccount and contactid, which the batch text
// ",account,contract;" must repeat exactly; nothing (and *refusal) when they disagree.
std::optional<std::pair<std::string, std::string>> creditCancelTarget(const SimRequest& request, int action,
                                                                      SimAnswer* refusal) {
  if (auto missing = simTradeMissingField(request, {"wtaccount", "contactid", "CommBatchEntrustInfo"})) {
    *refusal = *missing;
    return std::nullopt;
  }
  const std::string account = request.field("wtaccount"), contract = request.field("contactid");
  // For account A1 and contract 7 the text must be ",A1,7;". The error number is built from the
  // action: 401 gives -401002 and 431 gives -431002.
  if (request.field("CommBatchEntrustInfo") != "," + account + "," + contract + ";") {
    *refusal = creditRefusal(-action * 1000 - 2, "撤单信息与委托账号、合同号不符");
    return std::nullopt;
  }
  return std::make_pair(account, contract);
}

}  // namespace

SimAnswer SimCreditLedger::cancelOrder(const SimRequest& request, const SimTradeLogin& login) {
  SimAnswer refusal;
  const auto target = creditCancelTarget(request, 401, &refusal);
  if (!target) return refusal;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  if (!accountLocked(login.account)) return creditRefusal(-401001, "非信用账户");
  const auto& [shareholder, contract] = *target;
  for (SimCreditOrder& o : orders_) {
    // An order of another customer or another shareholder account is passed over and answered like
    // one that does not exist.
    if (o.contract != contract || o.account != login.account || o.shareholder != shareholder) continue;
    if (!o.open()) return creditRefusal(-401003, fmt::format("合同号{}:委托{}，不能撤单", contract, o.state));
    releaseLocked(o);
    o.state = o.filled > 0 ? "部撤" : "已撤";
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("撤单成功，合同号:{}", contract));
  }
  return creditRefusal(-401004, fmt::format("合同号{}:无此委托", contract));
}

// An unbooked transfer only changes its state. A booked one into the credit account is taken off
// there first and then given to the ordinary side; one out of it is taken from the ordinary side
// first and then added here. Taking before giving means that shares are never on both sides at
// once.
SimAnswer SimCreditLedger::cancelTransfer(const SimRequest& request, const SimTradeLogin& login) {
  SimAnswer refusal;
  const auto target = creditCancelTarget(request, 431, &refusal);
  if (!target) return refusal;
  const std::string shareholder = target->first;
  const std::string serial = target->second;
  const auto cancelled = [&serial] {
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("撤单成功，流水号:{}", serial));
  };
  // A booked transfer moves its shares back; the book's lock is never taken under the
  // ledger's, so the ordinary side's part happens outside it.
  std::optional<SimCreditTransfer> booked;
  double cost = 0;
  {
    std::lock_guard lock(mutex_);
    rollDayLocked();
    SimCreditAccount* a = accountLocked(login.account);
    if (!a) return creditRefusal(-431001, "非信用账户");
    SimCreditTransfer* found = nullptr;
    for (auto* list : {&a->transfers, &a->nonTrade})
      for (SimCreditTransfer& t : *list)
        if (!found && t.serial == serial && t.shareholder == shareholder) found = &t;
    if (!found) return creditRefusal(-431004, fmt::format("流水号{}:无此委托", serial));
    if (!found->pending()) return creditRefusal(-431003, fmt::format("流水号{}:{}，不能撤单", serial, found->state));
    if (!found->booked) {
      found->state = "已撤";
      return cancelled();
    }
    // Copied because the pointer into the list may not be used once the lock is released.
    booked = *found;
    if (found->business == "担保品划入") {
      SimCreditHolding* h = nullptr;
      for (auto& x : a->holdings)
        if (x.code == found->code) h = &x;
      // Shares sold or frozen since the transfer cannot go back, so the cancel is refused before
      // anything has changed.
      if (!h || h->sellable() < found->quantity)
        return creditRefusal(-431005, fmt::format("流水号{}:股份已不足，不能撤单", serial));
      // Read before the holding can be dropped; the ordinary side takes the shares over at this
      // cost.
      cost = h->cost;
      h->quantity -= found->quantity;
      creditDropEmptyHoldings(*a);
      found->state = "已撤";
    }
  }
  if (booked->business == "担保品划入") {
    creditMoveOrdinaryShares(*book_, login.account, booked->code, booked->quantity, cost);
    return cancelled();
  }
  // Read before the shares leave, since emptying the holding erases its cost as well.
  const double ordinaryCost = creditOrdinaryCost(*book_, login.account, booked->code);
  if (!creditMoveOrdinaryShares(*book_, login.account, booked->code, -booked->quantity, 0))
    return creditRefusal(-431005, fmt::format("流水号{}:股份已不足，不能撤单", serial));
  {
    std::lock_guard lock(mutex_);
    // The lock was released in between, so the account and the transfer are looked up again and
    // the transfer must still be pending. If it is not, the shares just taken are returned below.
    if (SimCreditAccount* a = accountLocked(login.account)) {
      for (SimCreditTransfer& t : a->transfers) {
        if (t.serial != serial || !t.pending()) continue;
        SimCreditHolding& h = creditHoldingFor(*a, t.code);
        const double total = h.cost * static_cast<double>(h.quantity) + ordinaryCost * static_cast<double>(t.quantity);
        h.quantity += t.quantity;
        h.cost = creditRound(total / static_cast<double>(h.quantity), 3);
        t.state = "已撤";
        return cancelled();
      }
    }
  }
  // Cancelled meanwhile: the shares go back to the ordinary side.
  creditMoveOrdinaryShares(*book_, login.account, booked->code, booked->quantity, ordinaryCost);
  return creditRefusal(-431004, fmt::format("流水号{}:无此委托", serial));
}

// ---- 430

SimAnswer SimCreditLedger::transferCollateral(const SimRequest& request, const SimTradeLogin& login) {
  // Direction "1" moves shares into the credit account and "2" out of it. The giving side is
  // always reduced before the receiving side is increased, and the book is called only while
  // mutex_ is free.
  if (auto missing = simTradeMissingField(request, {"StockCode", "Volume", "Direction", "WTACCOUNT", "PWTACCOUNT"}))
    return *missing;
  const std::string code = request.field("StockCode");
  const std::string direction = request.field("Direction");
  const int64_t quantity = std::atoll(request.field("Volume").c_str());
  if (direction != "1" && direction != "2") return creditRefusal(-430001, "划转方向有误");
  if (quantity <= 0) return creditRefusal(-430002, "划转数量有误");
  const auto q = quotes_->quote(code);
  if (!q) return creditRefusal(-430003, fmt::format("证券代码不存在:{}", code));
  const bool in = direction == "1";
  const std::string type = simTradeAccountType(*q->stock);
  // The shareholder accounts named are the customer's of the stock's market: the credit one
  // and the ordinary one.
  const auto holderOf = [&type](const std::map<std::string, std::string>& holders) {
    const auto it = holders.find(type);
    return it == holders.end() ? std::string() : it->second;
  };
  // A copy made under a short lock, so the book can be asked next without holding mutex_.
  const auto creditSide = account(login.account);
  if (!creditSide) return creditRefusal(-430004, "非信用账户");
  if (holderOf(creditSide->shareholders) != request.field("WTACCOUNT"))
    return creditRefusal(-430008, "信用股东账号有误");
  const auto ordinarySide = book_->customer(login.account);
  if (!ordinarySide || holderOf(ordinarySide->shareholders) != request.field("PWTACCOUNT"))
    return creditRefusal(-430009, "普通股东账号有误");
  // Into the credit account: the ordinary side gives first (the book's lock is never taken
  // under the ledger's).
  const double ordinaryCost = creditOrdinaryCost(*book_, login.account, code);
  if (in && !creditMoveOrdinaryShares(*book_, login.account, code, -quantity, 0))
    return creditRefusal(-430005, "普通账户可划转数量不足");
  std::unique_lock lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  // The account was checked before, but the lock was free since then; shares already taken from
  // the ordinary side are handed back.
  if (!a) {
    lock.unlock();
    if (in) creditMoveOrdinaryShares(*book_, login.account, code, quantity, ordinaryCost);
    return creditRefusal(-430004, "非信用账户");
  }
  double cost = 0;
  if (in) {
    SimCreditHolding& h = creditHoldingFor(*a, code);
    // The shares keep their ordinary cost, averaged with those already held here.
    const double total = h.cost * static_cast<double>(h.quantity) + ordinaryCost * static_cast<double>(quantity);
    h.quantity += quantity;
    h.cost = creditRound(total / static_cast<double>(h.quantity), 3);
  } else {
    SimCreditHolding* h = nullptr;
    for (auto& x : a->holdings)
      if (x.code == code) h = &x;
    if (!h || h->sellable() < quantity) return creditRefusal(-430006, "信用账户可划转数量不足");
    double holdings = 0;
    for (const auto& x : a->holdings) {
      const auto xq = quotes_->quote(x.code);
      // Holdings count at the last price, or at cost without a quote; lent shares below fall back
      // to the price they were sold at.
      holdings += static_cast<double>(x.quantity) * (xq ? xq->last : x.cost);
    }
    double lent = 0;
    for (const auto& l : a->lending) {
      const auto lq = quotes_->quote(l.code);
      lent += static_cast<double>(l.quantity) * (lq ? lq->last : l.price);
    }
    const double debts = a->financingDebt() + a->financingInterest() + lent + a->lendingInterest();
    const double after = a->cash + holdings - static_cast<double>(quantity) * q->last;
    // What remains must cover the debts. With 20000 cash, 80000 of holdings and 60000 owed, shares
    // worth 40000 may leave because exactly 60000 stays, but 50000 is refused. Without debts only
    // the sellable shares limit the transfer.
    if (debts > 0 && after < debts) return creditRefusal(-430007, "划出后担保资产不足以覆盖负债");
    cost = h->cost;
    h->quantity -= quantity;
    creditDropEmptyHoldings(*a);
  }
  const auto holder = a->shareholders.find(type);
  const std::string serial = fmt::format("H{}{:03}", day_, a->transfers.size() + 1);
  SimCreditTransfer t{serial, day_, code, holder == a->shareholders.end() ? std::string() : holder->second,
                      in ? "担保品划入" : "担保品划出", quantity, "已报"};
  // Records that the shares have already moved: endDayLocked then does not add them again, and
  // cancelTransfer knows that it has to move them back.
  t.booked = true;
  a->transfers.push_back(t);
  // Released before the ordinary side receives its shares, to keep the book's lock out of this
  // one.
  lock.unlock();
  if (!in) creditMoveOrdinaryShares(*book_, login.account, code, quantity, cost);
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("划转成功，流水号:{}", serial));
}

// ---- state

std::optional<SimCreditLedger::View> SimCreditLedger::view(const std::string& account) {
  // Rolls the day first, then copies the account, its orders and the date under one lock, so a
  // query works on three parts that fit together.
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const SimCreditAccount* a = accountLocked(account);
  if (!a) return std::nullopt;
  View v{*a, {}, day_};
  for (const auto& o : orders_)
    if (o.account == account) v.orders.push_back(o);
  return v;
}


// A copy as the account stands, without rolling the day.
std::optional<SimCreditAccount> SimCreditLedger::account(const std::string& account) const {
  std::lock_guard lock(mutex_);
  for (const auto& a : accounts_)
    if (a.account == account) return a;
  return std::nullopt;
}

std::vector<SimCreditOrder> SimCreditLedger::orders() const {
  std::lock_guard lock(mutex_);
  return orders_;
}

std::optional<SimCreditOrder> SimCreditLedger::order(const std::string& contract) const {
  // Looks only among the day's orders; earlier ones live on as history rows and give nothing here.
  std::lock_guard lock(mutex_);
  for (const auto& o : orders_)
    if (o.contract == contract) return o;
  return std::nullopt;
}

// ---- rows

std::vector<SimHandlerRow> creditHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger) {
  std::vector<SimHandlerRow> rows;
  auto add = [&](int action, const char* name, std::function<SimAnswer(const SimRequest&, const SimTradeLogin&)> work) {
    // The work receives the login by reference, so the guard must not call it without one.
    rows.push_back({action, name, simTradeGuarded(book, action, [work](const SimRequest& r, const SimTradeLogin* login) {
                      return work(r, *login);
                    })});
  };
  add(428, "credit stock information, buying",
      [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->stockInfo(r, l, true); });
  add(429, "credit stock information, selling or returning",
      [ledger](const SimRequest& r, const SimTradeLogin& l) {
        const std::string kind = r.field("CREDITTYPE");
        // These two cases have to be sorted out before stockInfo, which refuses type 0 and would
        // treat a meeting code of type 4 as a sale of borrowed shares.
        if (kind == "0") return ledger->returnInfo(r, l);
        if (kind == "4" && ledger->isMeeting(r.field("StockCode"))) return ledger->votingInfo(r, l);
        return ledger->stockInfo(r, l, false);
      });
  add(440, "shareholder vote", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->vote(r, l); });
  add(400, "credit order", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->placeOrder(r, l); });
  add(421, "direct cash repayment", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->repayCash(r, l); });
  add(422, "direct securities return",
      [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->returnShares(r, l); });
  add(401, "credit order cancel", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->cancelOrder(r, l); });
  add(431, "credit transfer cancel",
      [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->cancelTransfer(r, l); });
  add(430, "collateral transfer",
      [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->transferCollateral(r, l); });
  // The query rows come from their own table and share this ledger and book.
  for (SimHandlerRow& row : creditQueryHandlers(book, ledger)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace sim
