// The credit ledger's direct repayments: the returnable quantity (429 with CREDITTYPE "0"),
// cash repayment (421) and securities return (422). Money is counted in whole cents here;
// the ledger's fields take the results back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/sim_decimal.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// Answers three requests on one credit account: how many shares can go back, paying debt down in
// cash, and handing borrowed shares back. Each ledger method checks its required fields, takes
// mutex_, calls rollDayLocked and only then fetches the account, holding the lock until the answer
// is built. The two that change the account make every refusal before their first write, so a
// refusal leaves no half-applied repayment. They then spread the amount over the contracts by
// date, write history entries and end with closeContractsLocked.
constexpr const char* kRepayCurrency = "RMB";

SimAnswer repayRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

// Rounds to the nearest cent because a plain cast would truncate: 0.29 * 100 falls just below 29
// in binary floating point and would become 28.
int64_t repayCents(double value) { return std::llround(value * 100); }
double repayMoney(int64_t cents) { return static_cast<double>(cents) / 100; }
// Expects zero or more, since the remainder takes the sign of the input; 105 gives "1.05".
std::string repayText(int64_t cents) { return fmt::format("{}.{:02}", cents / 100, cents % 100); }

// Shares of the stock that the credit holding can return now: the smaller of the holding's
// usable shares and the stock's lending debt.
int64_t repayReturnable(const SimCreditAccount& a, const std::string& code) {
  // A missing holding or a negative sellable count yields 0; 300 sellable shares against 500 owed
  // yield 300.
  const SimCreditHolding* h = a.holding(code);
  return std::min(h ? std::max<int64_t>(0, h->sellable()) : 0, a.lendingShares(code));
}

// Contracts in the order they were opened (stable for one day).
template <class Contract>
std::vector<Contract*> repayOldestFirst(std::vector<Contract>& contracts) {
  // The pointers lead into the caller's own vector, so changes made through them reach the ledger,
  // but adding or removing contracts would leave them dangling. Equal dates keep their vector
  // order.
  std::vector<Contract*> out;
  for (Contract& c : contracts) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [](const Contract* x, const Contract* y) { return x->date < y->date; });
  return out;
}

}  // namespace

// An unknown stock is answered with ErrorNo 0 and an empty Title, not refused. A known stock
// without a shareholder account of its type gets an empty grid; otherwise the single row carries
// the same count that returnShares enforces as its limit.
SimAnswer SimCreditLedger::returnInfo(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"StockCode"})) return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return repayRefusal(-429001, "非信用账户");
  const std::string code = request.field("StockCode");
  const SimStock* stock = findSimStock(code);
  if (!stock) return SimAnswer().set("ErrorNo", "0").set("StockCode", code).set("Title", "");
  const std::string type = simTradeAccountType(*stock);
  std::vector<std::vector<std::string>> rows;
  if (auto it = a->shareholders.find(type); it != a->shareholders.end() && !it->second.empty())
    rows.push_back({it->second, type, std::to_string(repayReturnable(*a, code))});
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("StockCode", code)
      .set("Title", stock->name)
      .set("Grid", simTradeGrid(rows));
}

SimAnswer SimCreditLedger::repayCash(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"Volume"})) return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return repayRefusal(-421001, "非信用账户");
  // An empty MoneyType passes as the default currency; only a different, non-empty one is refused.
  if (const std::string currency = request.field("MoneyType"); !currency.empty() && currency != kRepayCurrency)
    return repayRefusal(-421002, fmt::format("不支持的币种:{}", currency));
  const std::optional<int64_t> amount = simDecimalUnits(request.field("Volume"), 2);
  if (!amount || *amount <= 0) return repayRefusal(-421003, "还款金额不正确");
  const int64_t debt = repayCents(a->financingDebt()) + repayCents(a->financingInterest());
  if (debt <= 0) return repayRefusal(-421004, "没有需要偿还的融资负债");
  if (*amount > debt) return repayRefusal(-421005, fmt::format("还款金额超过应还负债{}", repayText(debt)));
  // The floor at zero keeps a negative balance out of the refusal text, which repayText could not
  // format properly.
  const int64_t usable = std::max<int64_t>(0, repayCents(a->available()));
  if (*amount > usable) return repayRefusal(-421006, fmt::format("可用资金不足，可用资金{}", repayText(usable)));

  // Interest first, then principal, each from the oldest contract on.
  const std::vector<SimCreditFinancing*> contracts = repayOldestFirst(a->financing);
  // Runs parallel to contracts and sums both passes, so a contract that has interest and principal
  // paid gets one debt entry.
  std::vector<int64_t> paid(contracts.size(), 0);
  int64_t left = *amount, interestPaid = 0, principalPaid = 0;
  for (std::size_t i = 0; i < contracts.size() && left > 0; ++i) {
    // With interest of 3.00 and 2.00 on two contracts, a payment of 4.00 clears the first, leaves
    // 1.00 on the second and touches no principal.
    const int64_t part = std::min(left, repayCents(contracts[i]->interest));
    contracts[i]->interest = repayMoney(repayCents(contracts[i]->interest) - part);
    paid[i] += part;
    interestPaid += part;
    left -= part;
  }
  // Money reaches this pass only once the interest of all contracts is covered, because the first
  // pass stops early when left hits zero.
  for (std::size_t i = 0; i < contracts.size() && left > 0; ++i) {
    const int64_t part = std::min(left, repayCents(contracts[i]->amount));
    contracts[i]->amount = repayMoney(repayCents(contracts[i]->amount) - part);
    paid[i] += part;
    principalPaid += part;
    left -= part;
  }
  for (std::size_t i = 0; i < contracts.size(); ++i)
    if (paid[i] > 0)
      a->history.push_back({"debt", day_, contracts[i]->code, 0, 0, 0, repayMoney(paid[i]), "直接还款", contracts[i]->contract});
  // The amount was compared with the usable cash under this same lock, so no other request can
  // have spent it in between.
  a->cash = repayMoney(repayCents(a->cash) - *amount);
  a->history.push_back({"flow", day_, "", 0, 0, 0, -repayMoney(*amount), "直接还款"});
  closeContractsLocked(*a, day_);
  return SimAnswer().set("ErrorNo", "0").set(
      "ErrorMessage", fmt::format("还款成功，归还利息{}元，归还本金{}元", repayText(interestPaid), repayText(principalPaid)));
}

SimAnswer SimCreditLedger::returnShares(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"WTAccount", "WTAccountType", "Volume", "StockCode", "Direction"}))
    return *missing;
  if (request.field("Direction") != "B") return repayRefusal(-422002, "还券方向不正确");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return repayRefusal(-422001, "非信用账户");
  const std::string code = request.field("StockCode");
  const SimStock* stock = findSimStock(code);
  if (!stock) return repayRefusal(-422003, fmt::format("无此证券:{}", code));
  const std::string type = simTradeAccountType(*stock);
  if (request.field("WTAccountType") != type) return repayRefusal(-422004, "股东账号与证券市场不符");
  if (auto it = a->shareholders.find(type); it == a->shareholders.end() || it->second != request.field("WTAccount"))
    return repayRefusal(-422005, "股东账号不正确");
  const std::string volumeText = request.field("Volume");
  char* end = nullptr;
  // Trailing characters leave end short of the terminator and are refused. Empty text parses as 0
  // and fails the positive check, and a number too large clamps to the type's maximum, which the
  // returnable limit then stops.
  const long long quantity = std::strtoll(volumeText.c_str(), &end, 10);
  if (*end != '\0' || quantity <= 0) return repayRefusal(-422006, "还券数量不正确");
  const int64_t returnable = repayReturnable(*a, code);
  if (quantity > returnable) return repayRefusal(-422007, fmt::format("超过可还券数量{}", returnable));

  int64_t left = quantity;
  // Returning 400 shares against contracts of 300 and then 500 clears the first and takes 100 from
  // the second, leaving 400 owed there.
  for (SimCreditLending* l : repayOldestFirst(a->lending)) {
    if (l->code != code || left <= 0) continue;
    const int64_t returned = std::min<int64_t>(left, l->quantity);
    l->quantity -= returned;
    left -= returned;
    a->history.push_back({"debt", day_, code, 0, returned, l->price, repayMoney(repayCents(l->price * static_cast<double>(returned))),
                          "直接还券", l->contract});
    // A partly returned contract keeps its interest outstanding; nothing is charged until its
    // quantity reaches zero.
    if (l->quantity == 0 && l->interest > 0) {
      // A contract returned in full settles its interest in cash.
      a->cash = repayMoney(repayCents(a->cash) - repayCents(l->interest));
      a->history.push_back({"flow", day_, code, 0, 0, 0, -l->interest, "还券利息"});
      // Must follow the flow entry above, which still reads the interest.
      l->interest = 0;
    }
  }
  for (SimCreditHolding& h : a->holdings)
    if (h.code == code) h.quantity -= quantity;
  // An entry with frozen shares stays even at zero quantity, so the frozen count is not lost.
  a->holdings.erase(std::remove_if(a->holdings.begin(), a->holdings.end(),
                                   [](const SimCreditHolding& h) { return h.quantity <= 0 && h.frozen <= 0; }),
                    a->holdings.end());
  closeContractsLocked(*a, day_);
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("还券成功，还券数量:{}", quantity));
}

}  // namespace sim
