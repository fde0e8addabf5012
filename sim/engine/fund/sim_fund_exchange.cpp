// The fund ledger's on-exchange side (code information and orders through a shareholder
// account), conversion between funds of one company and the dividend mode.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// The dividend mode a form sends ("1" cash, "0" shares) as the holding shows it.
std::optional<std::string> dividendModeOf(const std::string& code) {
  if (code == "1") return std::string("现金红利");
  if (code == "0") return std::string("红利再投资");
  // Any other code gives nothing, which setDividend turns into a refusal before it takes the lock.
  return std::nullopt;
}

}  // namespace

// The code decides which type of shareholder account applies. The request must name that type and
// the very account the customer has under it. Without the test for an empty account, an empty one
// in the request would match an empty one in the book.
bool fundShareholderMatches(const SimTradeCustomer& money, const SimRequest& request, const std::string& code) {
  const std::string type = fundExchangeAccountType(code);
  const auto holder = money.shareholders.find(type);
  return request.field("WTACCOUNTTYPE") == type && holder != money.shareholders.end() && !holder->second.empty() &&
         holder->second == request.field("WTACCOUNT");
}

// This takes the mutex itself, so it is meant for callers that do not hold it, unlike the methods
// whose names end in Locked.
bool SimFundLedger::isListed(const std::string& code) const {
  std::lock_guard lock(mutex_);
  const SimFundProduct* p = productLocked(code);
  return p && p->listed;
}

// ---- 150 / 151

std::optional<SimAnswer> SimFundLedger::exchangeInformation(const SimRequest& request, const SimTradeLogin& login) {
  const std::string code = request.field("StockCode");
  // The book's customer is copied before the ledger's lock is taken, so the cash and shareholder
  // accounts shown below are those of this moment.
  const std::optional<SimTradeCustomer> money = book_->customer(login.account);
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const SimFundProduct* p = productLocked(code);
  // The title starts as the product's own name. For a code that is not listed, gradedLocked is
  // given the title to fill in as well as choosing the product whose net value is shown.
  std::string title = p ? p->name : std::string();
  // A graded fund's codes are held on the exchange too; a sub-code at the mother's net value.
  if (!p || !p->listed) p = gradedLocked(code, &title);
  // A code that is neither listed nor graded gives no answer at all, which the caller can tell
  // apart from a refusal.
  if (!p) return std::nullopt;
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer || !money) return fundRefusal(-150003, "客户不存在");
  const std::string type = fundExchangeAccountType(code);
  // The grid has one row at most. It is empty when the customer has no shareholder account of the
  // code's type; with an account but no holding, the row shows 0 usable shares.
  std::vector<std::vector<std::string>> rows;
  if (auto it = money->shareholders.find(type); it != money->shareholders.end() && !it->second.empty()) {
    const SimFundExchangeHolding* held = customer->exchangeHolding(code);
    rows.push_back({it->second, type, std::to_string(held ? held->usable() : 0)});
  }
  const auto cash = money->cash.find(kFundCurrency);
  const auto frozen = money->frozenCash.find(kFundCurrency);
  // A currency missing from either map counts as zero. With 1000.00 in cash and 300.00 frozen,
  // this is 100000 - 30000 = 70000 cents, shown as 700.00.
  const int64_t usable = (cash == money->cash.end() ? 0 : fundCentsOf(cash->second)) -
                         (frozen == money->frozenCash.end() ? 0 : fundCentsOf(frozen->second));
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("StockCode", code)
      .set("Title", title)
      .set("Grid", simTradeGrid(rows))
      .set("Usable", fundMoney(usable))
      .set("Price", fundNav(navLocked(*p, day_)));
}

SimAnswer SimFundLedger::unknownExchangeCode(const SimRequest& request) {
  // The answer carries error number 0 and an empty title, so an unknown code is reported as a
  // result without a name and not as a failure.
  return SimAnswer().set("ErrorNo", "0").set("StockCode", request.field("StockCode")).set("Title", "");
}

// ---- 146 147 148 590 591

SimAnswer SimFundLedger::placeExchangeOrder(const SimRequest& request, const SimTradeLogin& login,
                                            SimFundOperation operation, bool moneyMarket) {
  // The operation must be Subscribe, Purchase or Redeem. The code below treats whatever is not
  // Redeem as a purchase that freezes cash, yet tests whatever is neither Subscribe nor Purchase
  // against the redeem flag.
  if (auto missing = simTradeMissingField(request, {"FUNDCODE", "VOLUME", "WTACCOUNT", "WTACCOUNTTYPE"})) return *missing;
  if (!moneyMarket) {
    if (auto missing = simTradeMissingField(request, {"PRICE"})) return *missing;
  }
  const std::optional<SimTradeCustomer> money = book_->customer(login.account);
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("FUNDCODE");
  const SimFundProduct* p = productLocked(code);
  if (!p || !p->listed) return fundRefusal(-1, "该基金不在场内交易");
  // The comparison refuses both mismatches: an ordinary fund sent as a money-market order, and a
  // money-market fund sent as an ordinary one.
  if ((p->kind == SimFundKind::Money) != moneyMarket)
    return fundRefusal(-1, moneyMarket ? "该基金不是货币基金" : "货币基金请使用货币基金委托");
  const bool accepted = operation == SimFundOperation::Subscribe ? p->subscribe
                        : operation == SimFundOperation::Purchase ? p->purchase
                                                                  : p->redeem;
  const std::string verb = fundOperationName(operation);
  if (!accepted) return fundRefusal(-1, fmt::format("该基金当前状态为{},不接受{}", p->state, verb));
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer || !money) return fundRefusal(-1, "客户不存在");
  if (!fundShareholderMatches(*money, request, code)) return fundRefusal(-1, "股东账号不正确");
  const std::string shareholder = request.field("WTACCOUNT");

  // The order stays local until it is pushed at the end, so the refusals below can simply return.
  SimFundOrder order;
  order.account = login.account;
  order.code = code;
  order.company = p->company;
  order.operation = operation;
  order.exchange = true;
  order.shareholder = shareholder;
  order.date = day_;
  order.state = "已报";
  if (operation == SimFundOperation::Redeem) {
    // On the exchange shares are whole numbers, so the volume is read without decimals. For the
    // other operations the same field is money in cents, and order.amount takes its unit from the
    // operation in the same way.
    const std::optional<int64_t> shares = fundUnits(request.field("VOLUME"), 0);
    if (!shares || *shares <= 0) return fundRefusal(-1, "赎回份额不正确");
    auto it = std::find_if(customer->exchangeHoldings.begin(), customer->exchangeHoldings.end(),
                           [&](const SimFundExchangeHolding& h) { return h.code == code; });
    if (it == customer->exchangeHoldings.end() || it->usable() < *shares) return fundRefusal(-1, "可用份额不足");
    // The shares stay in the holding but are marked frozen, so that a later order cannot count on
    // them too. settleExchangeLocked takes them out of both counts.
    it->frozen += *shares;
    order.amount = *shares;
    order.frozenShares = *shares;
  } else {
    // The risk level matters only when buying; a redemption is not held back by it.
    if (auto refusal = fundRiskRefusal(*customer, *p, verb)) return *refusal;
    const std::optional<int64_t> cents = fundUnits(request.field("VOLUME"), 2);
    if (!cents || *cents <= 0) return fundRefusal(-1, "委托金额不正确");
    const int64_t minimum = operation == SimFundOperation::Subscribe ? p->minSubscribe : p->minPurchase;
    if (*cents < minimum) return fundRefusal(-1, fmt::format("低于最低{}金额{}元", verb, fundMoney(minimum)));
    // Freezing the cash is the last step that can refuse. A refusal placed after it would have to
    // release the money again.
    if (!freezeCash(login.account, *cents)) return fundRefusal(-1, "可用资金不足");
    order.amount = *cents;
    order.frozenCash = *cents;
  }
  // The contract number is drawn after the last refusal and before the order is copied into
  // orders_, so the stored order and the answer carry the same number.
  order.contract = nextContractLocked();
  orders_.push_back(order);
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("场内{}委托已提交，合同号:{}", verb, order.contract))
      .set("ContactID", order.contract);
}

// Whole shares at the order day's net value; the cash the whole shares do not use returns.
void SimFundLedger::settleExchangeLocked(SimFundOrder& o, SimFundCustomer& customer) {
  // The holding is looked up once for both directions. A redemption takes shares from it; a
  // purchase adds to it or creates it.
  auto it = std::find_if(customer.exchangeHoldings.begin(), customer.exchangeHoldings.end(),
                         [&](const SimFundExchangeHolding& h) { return h.code == o.code; });
  if (o.operation == SimFundOperation::Redeem) {
    o.confirmedShares = o.frozenShares;
    // Shares are whole and the net value counts ten-thousandths, so dividing by 100 gives cents:
    // 1000 shares at 12345 (1.2345) make 123450 cents, or 1234.50. The 128-bit product keeps a
    // large order from overflowing before the division.
    o.confirmedCash = static_cast<int64_t>(static_cast<__int128>(o.frozenShares) * o.nav / 100);
    if (it != customer.exchangeHoldings.end()) {
      it->shares -= o.frozenShares;
      it->frozen -= o.frozenShares;
      // An emptied holding is removed. The iterator is invalid from then on, and this branch does
      // not use it again.
      if (it->shares == 0 && it->frozen == 0) customer.exchangeHoldings.erase(it);
    }
    moveCash(o.account, o.confirmedCash, 0);
    return;
  }
  // Both divisions round down. With 100000 cents frozen at a net value of 12345, 10000000 / 12345
  // gives 810 shares, which cost 9999450 / 100 = 99994 cents. The lower bound of 1 keeps a net
  // value of zero from dividing by zero.
  o.confirmedShares = static_cast<int64_t>(static_cast<__int128>(o.frozenCash) * 100 / std::max<int64_t>(1, o.nav));
  o.confirmedCash = static_cast<int64_t>(static_cast<__int128>(o.confirmedShares) * o.nav / 100);
  // The cash falls by what the shares cost, while the whole freeze is lifted. In the example above
  // 999.94 is spent, 1000.00 is unfrozen and 0.06 becomes usable again.
  moveCash(o.account, -o.confirmedCash, -o.frozenCash);
  // Money too small for one share buys nothing: the freeze has just been lifted at no cost, and no
  // empty holding is created. The test must therefore stay after moveCash.
  if (o.confirmedShares == 0) return;
  if (it == customer.exchangeHoldings.end()) {
    customer.exchangeHoldings.push_back(SimFundExchangeHolding{o.code});
    // push_back may move the vector's storage, so the iterator is taken anew from the end.
    it = customer.exchangeHoldings.end() - 1;
  }
  it->shares += o.confirmedShares;
}

// ---- 10109 143

SimAnswer SimFundLedger::conversionTargets(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"Filename", "StartPos"})) return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  // The company code arrives in the field named Filename.
  const std::string company = request.field("Filename");
  std::vector<std::vector<std::string>> rows = {
      {"基金代码", "基金名称", "基金公司", "可用份额", "分红方式", "基金净值", "基金公司代码"}};
  for (const auto& p : products_) {
    // These are the conditions convert also sets for a target, so the list does not offer a fund
    // it would refuse for its listing, its company or its conversion flag.
    if (p.company != company || !p.convert || p.listed) continue;
    // A target need not be held already. A fund the customer does not hold is still listed, with
    // the share and dividend cells left blank instead of showing zero.
    const SimFundHolding* held = customer->holding(p.code);
    rows.push_back({p.code, p.name, companyNameLocked(p.company), held ? fundMoney(held->usable()) : std::string(),
                    held ? held->dividend : std::string(), fundNav(navLocked(p, day_)), p.company});
  }
  return fundColumnsAnswer(rows, "该基金公司没有可转换的基金");
}

SimAnswer SimFundLedger::convert(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"OFUNDCODE", "VOLUME", "IFUNDCODE"})) return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string from = request.field("OFUNDCODE");
  const std::string to = request.field("IFUNDCODE");
  const SimFundProduct* source = productLocked(from);
  const SimFundProduct* target = productLocked(to);
  // Conversion works on holdings off the exchange, so a listed fund is refused with the same words
  // as an unknown code.
  if (!source || source->listed) return fundRefusal(-1, "转出基金代码不存在");
  if (!target || target->listed) return fundRefusal(-1, "转入基金代码不存在");
  if (from == to) return fundRefusal(-1, "转入基金不能与转出基金相同");
  if (target->company != source->company) return fundRefusal(-1, "只能转换为同一基金公司的基金");
  if (!source->convert || !target->convert) return fundRefusal(-1, "该基金不接受转换");
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  // The conversion buys the target fund: the customer's level must suit it, as for a purchase.
  if (auto refusal = fundRiskRefusal(*customer, *target, "转换")) return *refusal;
  // Shares off the exchange have two decimals and are counted in hundredths, unlike the whole
  // shares of placeExchangeOrder: 1000.00 shares are 100000 here.
  const std::optional<int64_t> shares = fundUnits(request.field("VOLUME"), 2);
  if (!shares || *shares <= 0) return fundRefusal(-1, "转换份额不正确");
  auto it = std::find_if(customer->holdings.begin(), customer->holdings.end(),
                         [&](const SimFundHolding& h) { return h.code == from; });
  if (it == customer->holdings.end() || it->usable() < *shares) return fundRefusal(-1, "可用份额不足");
  // Only the source shares are frozen, and only after the last refusal. The target holding is left
  // alone until settleConversionLocked.
  it->frozen += *shares;

  SimFundOrder order;
  order.account = login.account;
  // The order is filed under the source fund, with the other fund in target. Settlement relies on
  // this when it applies the order's net value to the source shares and looks up the target's
  // separately.
  order.code = from;
  order.target = to;
  order.company = source->company;
  order.operation = SimFundOperation::Convert;
  order.amount = *shares;
  order.frozenShares = *shares;
  order.date = day_;
  order.state = "已报";
  order.contract = nextContractLocked();
  orders_.push_back(order);
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("转换委托已提交，合同号:{}", order.contract))
      .set("ContactID", order.contract);
}

// The source shares at the source's net value become shares of the target at the target's
// (both of the order day); the value is cut to cents, the target shares to hundredths.
void SimFundLedger::settleConversionLocked(SimFundOrder& o, SimFundCustomer& customer) {
  const SimFundProduct* target = productLocked(o.target);
  // Hundredths of shares times ten-thousandths of net value, divided by 10000, gives cents. For
  // 1000.00 shares at 1.2345 that is 100000 * 12345 / 10000 = 123450.
  const int64_t value = static_cast<int64_t>(static_cast<__int128>(o.frozenShares) * o.nav / 10000);
  // The target's net value is that of the order's date and not of day_, so settling on a later day
  // does not change the ratio between the funds.
  const int64_t targetNav = target ? navLocked(*target, o.date) : 0;
  o.confirmedCash = value;
  // Continuing the example, a target at 1.0500 gives 123450 * 10000 / 10500 = 117571, or 1175.71
  // shares, with the rest cut off. A missing target or a net value of zero gives zero shares
  // instead of a division by zero.
  o.confirmedShares = targetNav > 0 ? static_cast<int64_t>(static_cast<__int128>(value) * 10000 / targetNav) : 0;
  for (auto it = customer.holdings.begin(); it != customer.holdings.end(); ++it) {
    if (it->code != o.code) continue;
    it->shares -= o.frozenShares;
    it->frozen -= o.frozenShares;
    if (it->shares == 0 && it->frozen == 0) customer.holdings.erase(it);
    // The loop must stop here, because the erase may have invalidated its iterator.
    break;
  }
  if (o.confirmedShares == 0) return;
  // The target is searched for only after the source is settled, since erasing the source holding
  // would invalidate an iterator taken earlier.
  auto it = std::find_if(customer.holdings.begin(), customer.holdings.end(),
                         [&](const SimFundHolding& h) { return h.code == o.target; });
  if (it == customer.holdings.end()) {
    customer.holdings.push_back(SimFundHolding{o.target});
    it = customer.holdings.end() - 1;
  }
  it->shares += o.confirmedShares;
}

// ---- 142

SimAnswer SimFundLedger::setDividend(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"FUNDCODE", "FHTYPE"})) return *missing;
  const std::optional<std::string> mode = dividendModeOf(request.field("FHTYPE"));
  if (!mode) return fundRefusal(-1, "分红方式不正确");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  const std::string code = request.field("FUNDCODE");
  // A holding without shares does not count as held, so the mode can be set only while there are
  // shares it applies to.
  auto it = std::find_if(customer->holdings.begin(), customer->holdings.end(),
                         [&](const SimFundHolding& h) { return h.code == code && h.shares > 0; });
  if (it == customer->holdings.end()) return fundRefusal(-1, "未持有该基金，不能设置分红方式");
  // The mode takes effect at once, without an order. It is kept in the holding, so it goes when a
  // conversion empties and erases that holding, and one created later starts with the default.
  it->dividend = *mode;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("分红方式已设置为{}", *mode));
}

}  // namespace sim
