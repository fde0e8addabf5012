// The fund ledger's graded funds: a mother fund listed with two sub-codes, held on the
// customer's shareholder account of its market in whole shares. A split turns mother shares
// into sub-shares by the fund's ratio ({a, b}: every a + b mother shares become a shares of
// the first sub-code and b of the second); a merge turns matching sub-shares back. Both
// change the holdings at once, as the exchange does on the day.
#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// The ratio of a graded fund: two positive parts, {1, 1} when the fixture gives none.
std::pair<int64_t, int64_t> gradedRatio(const SimFundProduct& mother) {
  // Both parts are positive on either path, so a + b is at least 2 and the caller can divide by
  // it. A list of any other length, or one with a zero or negative part, falls back to {1, 1}.
  if (mother.splitRatio.size() == 2 && mother.splitRatio[0] > 0 && mother.splitRatio[1] > 0)
    return {mother.splitRatio[0], mother.splitRatio[1]};
  return {1, 1};
}

// Finds the customer's row for the code or appends one. The append may move the vector, which
// invalidates earlier references and pointers into exchangeHoldings, so callers use the result
// within one statement.
SimFundExchangeHolding& gradedHoldingFor(SimFundCustomer& customer, const std::string& code) {
  auto it = std::find_if(customer.exchangeHoldings.begin(), customer.exchangeHoldings.end(),
                         [&](const SimFundExchangeHolding& h) { return h.code == code; });
  if (it != customer.exchangeHoldings.end()) return *it;
  customer.exchangeHoldings.push_back(SimFundExchangeHolding{code});
  return customer.exchangeHoldings.back();
}

// Sweeps the whole list, not just the codes of the last split or merge. A row with no shares but
// something still frozen stays.
void gradedDropEmpty(SimFundCustomer& customer) {
  auto& held = customer.exchangeHoldings;
  held.erase(std::remove_if(held.begin(), held.end(),
                            [](const SimFundExchangeHolding& h) { return h.shares == 0 && h.frozen == 0; }),
             held.end());
}

}  // namespace

// Accepts the mother code or a sub-code and returns the mother product in both cases, so a caller
// that needs the mother itself must compare the code. The name goes out only when the pointer is
// not null. The caller holds mutex_, and the result points into products_.
const SimFundProduct* SimFundLedger::gradedLocked(const std::string& code, std::string* name) const {
  for (const auto& p : products_) {
    if (p.kind != SimFundKind::Graded) continue;
    if (p.code == code) {
      if (name) *name = p.name;
      return &p;
    }
    for (std::size_t i = 0; i < p.subCodes.size(); ++i) {
      if (p.subCodes[i] != code) continue;
      // The fixture may give fewer names than sub-codes; such a sub-code is then shown by its
      // code.
      if (name) *name = i < p.subNames.size() ? p.subNames[i] : code;
      return &p;
    }
  }
  return nullptr;
}

// Makes all checks before the first change, so a refusal leaves the split or merge undone as a
// whole. No order is added to orders_: the holdings change here and now.
SimAnswer SimFundLedger::splitOrMerge(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"StockCode", "VOLUME", "Direction", "WTACCOUNT", "WTACCOUNTTYPE"}))
    return *missing;
  const std::string direction = request.field("Direction");
  const bool split = direction == "{";
  if (!split && direction != "}") return fundRefusal(-1, "委托类型错误");
  const std::optional<SimTradeCustomer> money = book_->customer(login.account);
  std::lock_guard lock(mutex_);
  // Settles what has fallen due first, so the checks below see current holdings.
  rollDayLocked();
  const std::string code = request.field("StockCode");
  const SimFundProduct* mother = gradedLocked(code, nullptr);
  // gradedLocked() also finds a mother by its sub-code, hence the comparison. The size check is
  // what allows subCodes[0] and subCodes[1] below.
  if (!mother || mother->code != code || mother->subCodes.size() != 2)
    return fundRefusal(-1, "该基金不是分级基金母基金，不能拆分合并");
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer || !money) return fundRefusal(-1, "客户不存在");
  if (!fundShareholderMatches(*money, request, code)) return fundRefusal(-1, "股东账号不正确");
  const std::optional<int64_t> quantity = fundUnits(request.field("VOLUME"), 0);
  if (!quantity || *quantity <= 0) return fundRefusal(-1, "委托数量不正确");
  const auto [a, b] = gradedRatio(*mother);
  // With ratio {4, 6}, 1000 mother shares pass and stand for 400 and 600 sub-shares; 1005 leaves a
  // remainder of 5 and is refused.
  if (*quantity % (a + b) != 0) return fundRefusal(-1, fmt::format("拆分合并数量必须为{}的整数倍", a + b));
  // The division is exact after the check above, so shareA + shareB equals the quantity. Dividing
  // first also keeps the intermediate values below the quantity.
  const int64_t shareA = *quantity / (a + b) * a;
  const int64_t shareB = *quantity / (a + b) * b;
  const std::string& subA = mother->subCodes[0];
  const std::string& subB = mother->subCodes[1];
  if (split) {
    const SimFundExchangeHolding* held = customer->exchangeHolding(code);
    if (!held || held->usable() < *quantity) return fundRefusal(-1, "可用份额不足");
    // The held pointer must not be used from here on, as adding a sub-code's row may move the
    // vector.
    gradedHoldingFor(*customer, code).shares -= *quantity;
    gradedHoldingFor(*customer, subA).shares += shareA;
    gradedHoldingFor(*customer, subB).shares += shareB;
  } else {
    const SimFundExchangeHolding* heldA = customer->exchangeHolding(subA);
    const SimFundExchangeHolding* heldB = customer->exchangeHolding(subB);
    // VOLUME counts mother shares in a merge too: with {1, 1}, a volume of 1000 needs 500 usable
    // shares of each sub-code.
    if (!heldA || !heldB || heldA->usable() < shareA || heldB->usable() < shareB)
      return fundRefusal(-1, "子份额不足，不能合并");
    gradedHoldingFor(*customer, subA).shares -= shareA;
    gradedHoldingFor(*customer, subB).shares -= shareB;
    gradedHoldingFor(*customer, code).shares += *quantity;
  }
  // Comes after all three changes, so a position emptied by them leaves no zero row.
  gradedDropEmpty(*customer);
  // The order of the chain matters: nextContractLocked() runs for the message before
  // contractSerial_ is read for EntrustNo.
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("{}委托已提交，合同号:{}", split ? "拆分" : "合并", nextContractLocked()))
      .set("EntrustNo", std::to_string(contractSerial_));
}

// Action 110 is shared with ordinary stock orders, so this row takes the stock handler and chooses
// by direction on each request.
std::vector<SimHandlerRow> fundGradedHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger,
                                              SimHandler stockOrder) {
  SimHandler gradedRow = simTradeGuarded(book, 110, [ledger](const SimRequest& r, const SimTradeLogin* login) {
    return ledger->splitOrMerge(r, *login);
  });
  return {{110, "stock order, or a graded fund's split or merge",
           [gradedRow, stockOrder](const SimRequest& r) {
             const std::string direction = r.field("Direction");
             // Without a stock handler, other directions also reach gradedRow, where
             // splitOrMerge() refuses them as a wrong order type.
             if (direction == "{" || direction == "}" || !stockOrder) return gradedRow(r);
             return stockOrder(r);
           }}};
}

}  // namespace sim
