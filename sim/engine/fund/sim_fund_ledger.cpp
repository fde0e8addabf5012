/*
 * Keeps the simulator's funds in memory: it loads products and customers from a JSON fixture,
 * answers fund queries and orders, and settles those orders later. Request methods take mutex_ and
 * call rollDayLocked() first, so due orders are settled before anything is read or checked. An
 * order only freezes cash or shares; settlement turns the freeze into a confirmed movement at the
 * net value of the order's date. Cash belongs to the trade book and is changed through its
 * updateCustomer(), while fund shares live here. Amounts are integers: cash and counter shares in
 * hundredths, net values in ten-thousandths, exchange shares whole. Methods ending in Locked
 * expect the caller to hold mutex_.
 */
#include "sim/engine/fund/sim_fund_ledger.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "platform/sys/resources.h"
#include "platform/sys/value.h"
#include "sim/engine/fund/sim_fund_queries.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// A missing or unknown kind becomes an over-the-counter fund, so a misspelt kind in the fixture
// raises no error.
SimFundKind fundKindOf(const std::string& text) {
  if (text == "wealth") return SimFundKind::Wealth;
  if (text == "exchange") return SimFundKind::Exchange;
  if (text == "graded") return SimFundKind::Graded;
  if (text == "money") return SimFundKind::Money;
  return SimFundKind::Counter;
}

// FNV-1a: the same net values on every build and platform.
uint64_t fundHash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  // Reading the bytes as unsigned char keeps those above 127 from being sign-extended, which would
  // make the result depend on the platform's char.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Builds a product leniently: list entries of the wrong type are skipped, and numbers that cannot
// be converted take a default instead of failing the load.
SimFundProduct fundProductFromJson(const sys::Value& p) {
  SimFundProduct product;
  product.code = fundText(p, "code");
  product.name = fundText(p, "name");
  product.company = fundText(p, "company");
  product.kind = fundKindOf(fundText(p, "kind"));
  // gradedLocked() pairs subCodes and subNames by index. An entry skipped in just one of the lists
  // shifts the pairs after it.
  for (const auto& sub : p.value("subCodes", sys::Value::array()))
    if (sub.is_string()) product.subCodes.push_back(sub.get<std::string>());
  for (const auto& sub : p.value("subNames", sys::Value::array()))
    if (sub.is_string()) product.subNames.push_back(sub.get<std::string>());
  for (const auto& part : p.value("splitRatio", sys::Value::array()))
    if (part.is_number_integer()) product.splitRatio.push_back(part.get<int64_t>());
  product.state = fundText(p, "state");
  // Four decimals are kept, so the fallback 10000 means a net value of 1.0000.
  product.nav = fundUnits(fundText(p, "nav"), 4).value_or(10000);
  product.risk = p.value("risk", 0);
  product.minSubscribe = fundUnits(fundText(p, "minSubscribe"), 2).value_or(0);
  product.minPurchase = fundUnits(fundText(p, "minPurchase"), 2).value_or(0);
  product.minRedeem = fundUnits(fundText(p, "minRedeem"), 2).value_or(0);
  // The flags are gathered with |=, so order and repeats in the list do not matter. An unknown
  // name, or an entry that is not text, enables nothing.
  for (const auto& op : p.value("operations", sys::Value::array())) {
    const std::string name = op.is_string() ? op.get<std::string>() : std::string();
    product.subscribe |= name == "subscribe";
    product.purchase |= name == "purchase";
    product.redeem |= name == "redeem";
    product.convert |= name == "convert";
  }
  // An exchange fund is listed whatever the fixture says; other kinds must ask for it. Listed
  // products are left out of productList().
  product.listed = product.kind == SimFundKind::Exchange || p.value("listed", false);
  return product;
}

// Reads only the opening position: nothing frozen is taken from the fixture, and plans get their
// numbers later, in reset().
SimFundCustomer fundCustomerFromJson(const sys::Value& c) {
  SimFundCustomer customer;
  customer.account = fundText(c, "account");
  for (const auto& a : c.value("fundAccounts", sys::Value::array()))
    customer.fundAccounts.push_back({fundText(a, "company"), fundText(a, "account")});
  for (const auto& h : c.value("holdings", sys::Value::array())) {
    SimFundHolding holding;
    holding.code = fundText(h, "code");
    holding.shares = fundUnits(fundText(h, "shares"), 2).value_or(0);
    // An empty text leaves the holding's own default dividend mode in place.
    if (const std::string dividend = fundText(h, "dividend"); !dividend.empty()) holding.dividend = dividend;
    customer.holdings.push_back(holding);
  }
  for (const auto& h : c.value("exchangeHoldings", sys::Value::array())) {
    SimFundExchangeHolding holding;
    holding.code = fundText(h, "code");
    // Exchange holdings are whole shares, unlike the counter holdings above with two decimals: 500
    // is stored here as 500, there as 50000.
    holding.shares = fundUnits(fundText(h, "shares"), 0).value_or(0);
    customer.exchangeHoldings.push_back(holding);
  }
  for (const auto& p : c.value("plans", sys::Value::array())) {
    SimFundPlan plan;
    plan.code = fundText(p, "code");
    plan.day = fundText(p, "day");
    plan.amount = fundUnits(fundText(p, "amount"), 2).value_or(0);
    customer.plans.push_back(std::move(plan));
  }
  customer.riskLevel = c.value("riskLevel", -1);
  customer.riskName = fundText(c, "riskName");
  customer.riskAssessed = c.value("riskAssessed", false);
  // A signature counts only together with an assessment, so a customer can never be signed but not
  // assessed after loading.
  customer.riskSigned = customer.riskAssessed && c.value("riskSigned", false);
  const sys::Value contact = c.value("contact", sys::Value::object());
  customer.address = fundText(contact, "address");
  customer.post = fundText(contact, "post");
  customer.telephone = fundText(contact, "telephone");
  customer.mobile = fundText(contact, "mobile");
  customer.email = fundText(contact, "email");
  return customer;
}

SimFundPortfolio fundPortfolioFromJson(const sys::Value& p) {
  SimFundPortfolio portfolio;
  portfolio.code = fundText(p, "code");
  portfolio.name = fundText(p, "name");
  portfolio.product = fundText(p, "product");
  portfolio.type = fundText(p, "type");
  portfolio.initDate = fundText(p, "initDate");
  portfolio.updateDate = fundText(p, "updateDate");
  portfolio.riskWarning = fundText(p, "riskWarning");
  portfolio.overview = fundText(p, "overview");
  portfolio.members = fundText(p, "members");
  // The fallback is -1, not 0, so an absent minimum can be told from one authored as zero.
  portfolio.minAmount = fundUnits(fundText(p, "minAmount"), 2).value_or(-1);
  return portfolio;
}

}  // namespace

const char* fundOperationName(SimFundOperation op) {
  switch (op) {
    case SimFundOperation::Subscribe: return "认购";
    case SimFundOperation::Purchase: return "申购";
    case SimFundOperation::Redeem: return "赎回";
    case SimFundOperation::Convert: return "转换";
  }
  return "";
}

// The first row with the code wins, and null means nothing held. The pointer is good only until
// holdings gains or loses a row.
const SimFundHolding* SimFundCustomer::holding(const std::string& code) const {
  for (const auto& h : holdings)
    if (h.code == code) return &h;
  return nullptr;
}

const SimFundExchangeHolding* SimFundCustomer::exchangeHolding(const std::string& code) const {
  for (const auto& h : exchangeHoldings)
    if (h.code == code) return &h;
  return nullptr;
}

// Null means the customer has no account with that fund company, which placeOrder() treats as a
// refusal.
const SimFundAccount* SimFundCustomer::accountAt(const std::string& company) const {
  for (const auto& a : fundAccounts)
    if (a.company == company) return &a;
  return nullptr;
}

std::string simFundLedgerPath() { return (sys::Resources::root() / "sim" / "funds.json").string(); }

// A fixture that cannot be read does not stop construction: the error text is dropped, and the
// ledger starts without products or authored customers.
SimFundLedger::SimFundLedger(std::shared_ptr<SimTradeBook> book) : book_(std::move(book)) {
  std::string ignored;
  load(simFundLedgerPath(), &ignored);
}

// Parses everything into local lists before touching the ledger, so a file that fails to read
// leaves the current state as it was. A successful load also drops all orders and changed
// holdings, through reset().
bool SimFundLedger::load(const std::string& path, std::string* error) {
  sys::Value root;
  if (!simReadJsonObject(path, "fund file", root, error)) return false;
  std::vector<SimFundCompany> companies;
  for (const auto& c : root.value("companies", sys::Value::array()))
    companies.push_back({fundText(c, "code"), fundText(c, "name")});
  std::vector<SimFundProduct> products;
  for (const auto& p : root.value("products", sys::Value::array())) products.push_back(fundProductFromJson(p));
  std::vector<SimFundCustomer> customers;
  for (const auto& c : root.value("customers", sys::Value::array())) customers.push_back(fundCustomerFromJson(c));
  std::vector<SimFundPortfolio> portfolios;
  for (const auto& p : root.value("portfolios", sys::Value::array())) portfolios.push_back(fundPortfolioFromJson(p));
  {
    // The lock covers just the swap and ends with this block, because reset() takes mutex_ itself.
    std::lock_guard lock(mutex_);
    companies_ = std::move(companies);
    products_ = std::move(products);
    portfolios_ = std::move(portfolios);
    authored_ = std::move(customers);
  }
  reset();
  return true;
}

// Goes back to the authored customers, which are kept apart in authored_ and copied, so it can be
// repeated. The trade book's cash and freezes are not touched, and settleAfter_ keeps its value.
void SimFundLedger::reset() {
  std::lock_guard lock(mutex_);
  customers_ = authored_;
  orders_.clear();
  // An empty day makes the next request count as the ledger's first, so it runs no plans.
  day_.clear();
  contractSerial_ = 0;
  planSerial_ = 0;
  companyIndexOnly_ = false;
  // Has to follow both the copy of the customers and the zeroing of planSerial_.
  for (auto& c : customers_) numberPlansLocked(c);
}

void SimFundLedger::setHoldingCompanyIndexOnly(bool on) {
  std::lock_guard lock(mutex_);
  companyIndexOnly_ = on;
}

// Looks up the customer and, for an account known only to the book, adds an empty one. That append
// may move customers_, so a pointer from an earlier call must not be kept across a call for
// another account. Null means the book does not know the account either.
SimFundCustomer* SimFundLedger::customerLocked(const std::string& account) {
  for (auto& c : customers_)
    if (c.account == account) return &c;
  // A customer of the book without authored funds: no fund accounts, nothing held.
  if (!book_->customer(account)) return nullptr;
  SimFundCustomer customer;
  customer.account = account;
  customers_.push_back(std::move(customer));
  return &customers_.back();
}

// Matches a product's own code only; the sub-codes of a graded fund are found by gradedLocked().
const SimFundProduct* SimFundLedger::productLocked(const std::string& code) const {
  for (const auto& p : products_)
    if (p.code == code) return &p;
  return nullptr;
}

// Computes the net value from code and day without storing it, so the same pair gives the same
// value whenever it is asked. A money-market fund stays at its authored value.
int64_t SimFundLedger::navLocked(const SimFundProduct& product, const std::string& day) const {
  if (product.kind == SimFundKind::Money) return product.nav;
  // The remainder is 0 to 400, which gives a change of -200 to +200 basis points. With nav 10000
  // and 150 basis points the result is 10150, or 1.0150. The cast comes before the subtraction
  // because an unsigned remainder below 200 would wrap around.
  const int64_t basisPoints = static_cast<int64_t>(fundHash(product.code + "|" + day) % 401) - 200;
  return product.nav + product.nav * basisPoints / 10000;
}

// ---- days and settlement

void SimFundLedger::rollDayLocked() {
  const std::string today = SimTradeBook::today();
  // Must be read before day_ is overwritten. It says only that the ledger had a day before;
  // whether the day changed is tested next.
  const bool newDay = !day_.empty();
  if (day_ != today) {
    // day_ is set before settling, because settleLocked(true) compares order dates with it:
    // yesterday's open orders are confirmed, today's wait.
    day_ = today;
    settleLocked(true);
    // Plans deduct when the sim's day turns (not on the ledger's first request).
    if (newDay) runPlansLocked();
  }
  // Runs on every call, so within a day the orders can still be confirmed by age.
  settleDueLocked();
}

// Zero, or a negative value raised to zero, switches settling by age off.
void SimFundLedger::setSettleAfter(double seconds) {
  std::lock_guard lock(mutex_);
  settleAfter_ = std::max(0.0, seconds);
}

// There is no timer behind this: an order that has reached its age is confirmed when the next
// request rolls the day.
void SimFundLedger::settleDueLocked() {
  if (settleAfter_ <= 0) return;
  const double now = sys::Clock::now();
  settleOrdersLocked([&](const SimFundOrder& o) { return now - o.placedAt >= settleAfter_; });
}

// With true it settles orders dated before day_, with false all open ones. The dates are compared
// with <, so their form must sort by time.
int SimFundLedger::settleLocked(bool onlyBeforeToday) {
  return settleOrdersLocked([&](const SimFundOrder& o) { return !onlyBeforeToday || o.date < day_; });
}

// The one loop behind each way of settling; the predicate picks the orders. Confirmed and
// cancelled orders are passed over, so it can be run repeatedly without paying twice. The loop
// holds references into orders_, so nothing called from it may add an order.
int SimFundLedger::settleOrdersLocked(const std::function<bool(const SimFundOrder&)>& due) {
  int settled = 0;
  for (SimFundOrder& o : orders_) {
    if (o.confirmed() || o.cancelled() || !due(o)) continue;
    const SimFundProduct* product = productLocked(o.code);
    SimFundCustomer* customer = customerLocked(o.account);
    // An order whose product or customer cannot be found stays open and is tried again at the next
    // settlement.
    if (!product || !customer) continue;
    // Takes the net value of the order's own date, so settling a day late does not change the
    // price.
    o.nav = navLocked(*product, o.date);
    if (o.exchange) {
      settleExchangeLocked(o, *customer);
    } else if (o.operation == SimFundOperation::Convert) {
      settleConversionLocked(o, *customer);
    } else {
      settleOrderLocked(o, *customer);
    }
    // Cleared only after the settlement methods, which read the frozen amounts to know what to
    // move.
    o.frozenCash = 0;
    o.frozenShares = 0;
    o.state = "已确认";
    ++settled;
  }
  return settled;
}

// An over-the-counter order at its day's net value: a redemption pays shares x net value,
// a subscription or purchase buys amount / net value shares.
void SimFundLedger::settleOrderLocked(SimFundOrder& o, SimFundCustomer& customer) {
  if (o.operation == SimFundOperation::Redeem) {
    // Hundredths of shares times ten-thousandths, divided by 10000, gives cents: 1000.00 shares at
    // 1.0150 are 100000 * 10150 / 10000 = 101500, or 1015.00. The product is formed in 128 bits so
    // it cannot overflow, and fractions of a cent are cut off.
    const auto paid = static_cast<__int128>(o.frozenShares) * o.nav / 10000;
    o.confirmedShares = o.frozenShares;
    o.confirmedCash = static_cast<int64_t>(paid);
    for (auto it = customer.holdings.begin(); it != customer.holdings.end(); ++it) {
      if (it->code != o.code) continue;
      it->shares -= o.frozenShares;
      it->frozen -= o.frozenShares;
      // The erase invalidates the iterator, which is why the loop ends right after it. A row with
      // shares left, or frozen by another order, stays.
      if (it->shares == 0 && it->frozen == 0) customer.holdings.erase(it);
      break;
    }
    // The frozen part is 0 because a redemption froze shares, not cash.
    moveCash(o.account, o.confirmedCash, 0);
  } else {
    // 1000.00 at 1.0150 buys 100000 * 10000 / 10150 = 98522, or 985.22 shares, rounded down, while
    // the full amount is charged. The lower bound of 1 prevents a division by zero.
    const auto shares = static_cast<__int128>(o.frozenCash) * 10000 / std::max<int64_t>(1, o.nav);
    o.confirmedShares = static_cast<int64_t>(shares);
    o.confirmedCash = o.frozenCash;
    // Balance and freeze fall by the same amount, so the customer's usable cash does not change at
    // settlement; it already fell when the order was placed.
    moveCash(o.account, -o.frozenCash, -o.frozenCash);
    auto it = std::find_if(customer.holdings.begin(), customer.holdings.end(),
                           [&](const SimFundHolding& h) { return h.code == o.code; });
    if (it == customer.holdings.end()) {
      customer.holdings.push_back(SimFundHolding{o.code});
      // push_back() may have moved the rows, so the iterator is taken afresh.
      it = customer.holdings.end() - 1;
    }
    it->shares += o.confirmedShares;
  }
}

void SimFundLedger::moveCash(const std::string& account, int64_t cash, int64_t frozen) {
  book_->updateCustomer(account, [cash, frozen](SimTradeCustomer& c) {
    c.cash[kFundCurrency] = static_cast<double>(fundCentsOf(c.cash[kFundCurrency]) + cash) / 100;
    c.frozenCash[kFundCurrency] = static_cast<double>(fundCentsOf(c.frozenCash[kFundCurrency]) + frozen) / 100;
  });
}

// Returns false with nothing changed when the usable cash is too small. The flag starts as false,
// so an account for which the callback never runs is refused too. An amount equal to the usable
// cash passes.
bool SimFundLedger::freezeCash(const std::string& account, int64_t cents) {
  bool enough = false;
  // The check and the freeze happen under the book's lock in one step.
  book_->updateCustomer(account, [&](SimTradeCustomer& c) {
    const int64_t usable = fundCentsOf(c.cash[kFundCurrency]) - fundCentsOf(c.frozenCash[kFundCurrency]);
    enough = usable >= cents;
    if (enough) c.frozenCash[kFundCurrency] = static_cast<double>(fundCentsOf(c.frozenCash[kFundCurrency]) + cents) / 100;
  });
  return enough;
}

// Confirms today's orders as well, unlike rollDayLocked(), and returns how many were confirmed. It
// sets day_ itself, so a change of day is noticed here and the next request does not run the plans
// a second time.
int SimFundLedger::settle() {
  std::lock_guard lock(mutex_);
  const std::string today = SimTradeBook::today();
  const bool newDay = !day_.empty() && day_ != today;
  day_ = today;
  const int settled = settleLocked(false);
  // A new day's plans place their purchases after the settlement: they stay unconfirmed.
  if (newDay) runPlansLocked();
  return settled;
}

// ---- rows

SimAnswer SimFundLedger::productList(const SimRequest& request, const SimTradeLogin&, int action) {
  if (auto refusal = fundPagingRefusal(request, "MaxCount")) return *refusal;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  // The four actions combine two choices: 664 and 665 list funds, 353 and 354 wealth products; 664
  // and 353 are for subscription, the other two for purchase.
  const bool wealth = action == 353 || action == 354;
  const bool subscription = action == 664 || action == 353;
  // 基金公司 shows the company's name; its code, which the forms read (JJGSDM), comes last.
  std::vector<std::vector<std::string>> rows = {{"基金代码", "基金名称", "基金公司", "基金状态", "基金净值", "基金公司代码"}};
  const std::size_t most = fundMaxRows(request, "MaxCount");
  for (const auto& p : products_) {
    // rows already holds the heading, so this lets exactly the wanted number of products through:
    // with a maximum of 2 it stops at three rows.
    if (rows.size() > most) break;
    if ((p.kind == SimFundKind::Wealth) != wealth || p.listed) continue;
    if (subscription ? !p.subscribe : !p.purchase) continue;
    rows.push_back({p.code, p.name, companyNameLocked(p.company), p.state, fundNav(navLocked(p, day_)), p.company});
  }
  SimAnswer answer = SimAnswer().set("ErrorNo", "0");
  // Only the heading is left when nothing matched. That is still a success: ErrorNo stays "0" and
  // the message explains the empty grid.
  if (rows.size() == 1)
    answer.set("ErrorMessage", std::string("没有可") + (subscription ? "认购" : "申购") + (wealth ? "的产品" : "的基金"));
  return answer.set("JJDMIndex", "0").set("JJMCIndex", "1").set("JJGSDM", "5").set("Grid", simTradeGrid(rows));
}

SimAnswer SimFundLedger::holdingList(const SimRequest& request, const SimTradeLogin& login) {
  if (auto refusal = fundPagingRefusal(request, "MaxCount")) return *refusal;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  std::vector<std::vector<std::string>> rows = {
      {"基金代码", "基金名称", "基金公司", "可用份额", "分红方式", "基金净值", "基金份额", "基金公司代码"}};
  const std::size_t most = fundMaxRows(request, "MaxCount");
  for (const auto& h : customer->holdings) {
    if (rows.size() > most) break;
    const SimFundProduct* p = productLocked(h.code);
    // A position whose product is no longer in the fixture cannot be named or priced, so it is
    // left out, as is one without shares.
    if (!p || h.shares <= 0) continue;
    // The column order is bound to the indexes fundColumnsAnswer() reports: usable shares at 3,
    // dividend mode at 4, net value at 5 and the company code last.
    rows.push_back({h.code, p->name, companyNameLocked(p->company), fundMoney(h.usable()), h.dividend,
                    fundNav(navLocked(*p, day_)), fundMoney(h.shares), p->company});
  }
  return fundColumnsAnswer(rows, "没有持仓基金");
}

// Answers one fund with the customer's usable cash; the shares flag adds the usable shares as
// StockNum. Only products found by their own code are known here.
SimAnswer SimFundLedger::information(const SimRequest& request, const SimTradeLogin& login, bool shares) {
  if (auto missing = simTradeMissingField(request, {"FUNDCODE"})) return *missing;
  if (auto refusal = fundPagingRefusal(request, "Maxcount")) return *refusal;
  const std::optional<SimTradeCustomer> money = book_->customer(login.account);
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("FUNDCODE");
  const SimFundProduct* p = productLocked(code);
  if (!p) return fundRefusal(-1, "基金代码不存在");
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer || !money) return fundRefusal(-1, "客户不存在");
  const auto cash = money->cash.find(kFundCurrency);
  const auto frozen = money->frozenCash.find(kFundCurrency);
  // A currency missing from either map counts as zero, so a customer without an entry gets 0
  // instead of an error. Frozen cash is taken off, the same sum that freezeCash() checks.
  const int64_t usable = (cash == money->cash.end() ? 0 : fundCentsOf(cash->second)) -
                         (frozen == money->frozenCash.end() ? 0 : fundCentsOf(frozen->second));
  // Here column 4 carries the company's code itself, so JJGSDM points to it directly; the list
  // answers show the name and put the code last.
  std::vector<std::vector<std::string>> rows = {
      {"基金代码", "基金名称", "基金状态", "基金净值", "基金公司", "收费方式", "风险等级"},
      {p->code, p->name, p->state, fundNav(navLocked(*p, day_)), p->company, "前端", std::to_string(p->risk)}};
  SimAnswer answer = SimAnswer().set("ErrorNo", "0");
  answer.set("JJDMINDEX", "0")
      .set("JJMCINDEX", "1")
      .set("JJSTATEINDEX", "2")
      .set("PRICEINDEX", "3")
      .set("JJGSDM", "4")
      .set("JJSFFSINDEX", "5")
      .set("RiskLevelIndex", "6")
      .set("Grid", simTradeGrid(rows))
      .set("Usable", fundMoney(usable));
  if (shares) {
    const SimFundHolding* h = customer->holding(code);
    answer.set("StockNum", fundMoney(h ? h->usable() : 0));
  }
  return answer;
}

SimAnswer SimFundLedger::customerRisk(const SimRequest&, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  // Without this refusal the answer would show the loader's placeholder level of -1.
  if (!customer->riskAssessed) return fundRefusal(-1, "客户尚未进行风险评估");
  const std::vector<std::vector<std::string>> rows = {{"风险名称", "风险等级"},
                                                      {customer->riskName, std::to_string(customer->riskLevel)}};
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("您的风险承受能力等级为:{}({}级)", customer->riskName, customer->riskLevel))
      .set("KHFXJBIndex", "1")
      .set("Grid", simTradeGrid(rows));
}

// Handles subscription, purchase and redemption; Money holds cash for the first two and shares for
// the last. The freeze is made only once the other checks have passed, so a refused order leaves
// nothing frozen and uses no contract number.
SimAnswer SimFundLedger::placeOrder(const SimRequest& request, const SimTradeLogin& login, SimFundOperation operation) {
  if (auto missing = simTradeMissingField(request, {"Money", "FUNDCODE"})) return *missing;
  const std::string amountText = request.field("Money");
  const std::string priceText = request.field("Price");
  // Price may be left out, but when sent it must repeat Money as text: "100" and "100.00" do not
  // match.
  if (!priceText.empty() && priceText != amountText) return fundRefusal(-1, "委托金额不一致");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("FUNDCODE");
  const SimFundProduct* p = productLocked(code);
  if (!p) return fundRefusal(-1, "基金代码不存在");
  const std::string company = request.field("JJDJGSDM");
  if (!company.empty() && company != p->company) return fundRefusal(-1, "基金公司代码不符");
  const bool accepted = operation == SimFundOperation::Subscribe ? p->subscribe
                        : operation == SimFundOperation::Purchase ? p->purchase
                                                                  : p->redeem;
  const std::string verb = fundOperationName(operation);
  if (!accepted) return fundRefusal(-1, fmt::format("该基金当前状态为{},不接受{}", p->state, verb));
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  if (!customer->accountAt(p->company)) return fundRefusal(-1, "未开立该基金公司的基金账户");
  // Two decimals in either meaning, so 100.00 becomes 10000 hundredths of a share or cents.
  const std::optional<int64_t> amount = fundUnits(amountText, 2);
  if (!amount || *amount <= 0) return fundRefusal(-1, operation == SimFundOperation::Redeem ? "赎回份额不正确" : "委托金额不正确");

  SimFundOrder order;
  order.account = login.account;
  order.code = code;
  order.company = p->company;
  order.operation = operation;
  order.amount = *amount;
  order.date = day_;
  order.state = "已报";
  if (operation == SimFundOperation::Redeem) {
    auto it = std::find_if(customer->holdings.begin(), customer->holdings.end(),
                           [&](const SimFundHolding& h) { return h.code == code; });
    const int64_t usable = it == customer->holdings.end() ? 0 : it->usable();
    // This also covers a customer without the fund: usable is 0 and the amount is positive, so the
    // method returns before the end iterator could be used below.
    if (*amount > usable) return fundRefusal(-1, "可用份额不足");
    // Less than the minimum is accepted only when it clears everything usable. With a minimum of
    // 100.00 and 60.00 usable, 60.00 passes and 50.00 is refused.
    if (*amount < p->minRedeem && *amount != usable)
      return fundRefusal(-1, fmt::format("低于最低赎回份额{}份", fundMoney(p->minRedeem)));
    it->frozen += *amount;
    order.frozenShares = *amount;
  } else {
    if (auto refusal = fundRiskRefusal(*customer, *p, verb)) return *refusal;
    const int64_t minimum = operation == SimFundOperation::Subscribe ? p->minSubscribe : p->minPurchase;
    if (*amount < minimum) return fundRefusal(-1, fmt::format("低于最低{}金额{}元", verb, fundMoney(minimum)));
    // Stands last among the checks because it changes the book; a refusal after it would leave the
    // cash frozen without an order.
    if (!freezeCash(login.account, *amount)) return fundRefusal(-1, "可用资金不足");
    order.frozenCash = *amount;
  }
  order.contract = nextContractLocked();
  orders_.push_back(order);
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("{}委托已提交，合同号:{}", verb, order.contract))
      .set("ContactID", order.contract);
}

// ---- state

std::string SimFundLedger::companyNameLocked(const std::string& code) const {
  // An unknown company is shown by its code, so a gap in the fixture does not leave an empty cell.
  for (const auto& c : companies_)
    if (c.code == code) return c.name;
  return code;
}

// This and the read methods below return copies made under the lock, which stay valid when the
// ledger changes. They do not roll the day, so they show orders as they stand.
std::vector<SimFundCompany> SimFundLedger::companies() const {
  std::lock_guard lock(mutex_);
  return companies_;
}

std::optional<SimFundProduct> SimFundLedger::product(const std::string& code) const {
  std::lock_guard lock(mutex_);
  const SimFundProduct* p = productLocked(code);
  return p ? std::optional<SimFundProduct>(*p) : std::nullopt;
}

// Unlike customerLocked() it adds nobody: a customer known only to the book gives no value until a
// request has created the entry.
std::optional<SimFundCustomer> SimFundLedger::customer(const std::string& account) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : customers_)
    if (c.account == account) return c;
  return std::nullopt;
}

std::vector<SimFundOrder> SimFundLedger::orders() const {
  std::lock_guard lock(mutex_);
  return orders_;
}

std::optional<SimFundOrder> SimFundLedger::order(const std::string& contract) const {
  std::lock_guard lock(mutex_);
  for (const auto& o : orders_)
    if (o.contract == contract) return o;
  return std::nullopt;
}

// Works for any day text, past or future, since the value is computed from it.
std::optional<int64_t> SimFundLedger::nav(const std::string& code, const std::string& day) const {
  std::lock_guard lock(mutex_);
  const SimFundProduct* p = productLocked(code);
  return p ? std::optional<int64_t>(navLocked(*p, day)) : std::nullopt;
}

// Builds the table from action numbers to handlers. The handlers hold shared pointers to the
// ledger, and where needed to the book, so these live as long as the rows do.
std::vector<SimHandlerRow> fundHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger,
                                        SimHandler stockInfoBuying, SimHandler stockInfoSelling) {
  std::vector<SimHandlerRow> rows;
  // Wraps a ledger call in the login guard under its action number. work is copied into the row,
  // while rows and book are used by reference, so add itself must not outlive this function.
  auto add = [&](int action, const char* name, std::function<SimAnswer(const SimRequest&, const SimTradeLogin&)> work) {
    rows.push_back({action, name, simTradeGuarded(book, action, [work](const SimRequest& r, const SimTradeLogin* login) {
                      return work(r, *login);
                    })});
  };
  for (int action : {664, 665, 353, 354}) {
    add(action, action == 664 ? "funds open for subscription" : action == 665 ? "funds open for purchase"
                : action == 353 ? "products open for subscription" : "products open for purchase",
        [ledger, action](const SimRequest& r, const SimTradeLogin& l) { return ledger->productList(r, l, action); });
  }
  add(137, "fund holdings", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->holdingList(r, l); });
  add(145, "fund information, or the fund list without a code", [ledger](const SimRequest& r, const SimTradeLogin& l) {
    // The same action serves two forms, and an empty fund code is what selects the list.
    return r.field("FUNDCODE").empty() ? simFundList(*ledger, r, l) : ledger->information(r, l, false);
  });
  add(666, "fund information with shares",
      [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->information(r, l, true); });
  add(189, "customer risk level", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->customerRisk(r, l); });
  add(144, "fund subscription", [ledger](const SimRequest& r, const SimTradeLogin& l) {
    return ledger->placeOrder(r, l, SimFundOperation::Subscribe);
  });
  add(139, "fund purchase", [ledger](const SimRequest& r, const SimTradeLogin& l) {
    return ledger->placeOrder(r, l, SimFundOperation::Purchase);
  });
  add(140, "fund redemption", [ledger](const SimRequest& r, const SimTradeLogin& l) {
    return ledger->placeOrder(r, l, SimFundOperation::Redeem);
  });
  const struct {
    int action;
    const char* name;
    SimFundOperation operation;
    bool moneyMarket;
  } exchangeOrders[] = {
      {146, "on-exchange fund subscription", SimFundOperation::Subscribe, false},
      {147, "on-exchange fund purchase", SimFundOperation::Purchase, false},
      {148, "on-exchange fund redemption", SimFundOperation::Redeem, false},
      {590, "money-market fund purchase", SimFundOperation::Purchase, true},
      {591, "money-market fund redemption", SimFundOperation::Redeem, true},
  };
  for (const auto& o : exchangeOrders) {
    // The values are copied out because the table is local to this function, while the handler
    // runs long after it has returned.
    const SimFundOperation operation = o.operation;
    const bool money = o.moneyMarket;
    add(o.action, o.name, [ledger, operation, money](const SimRequest& r, const SimTradeLogin& l) {
      return ledger->placeExchangeOrder(r, l, operation, money);
    });
  }
  add(10109, "funds open for conversion",
      [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->conversionTargets(r, l); });
  add(143, "fund conversion", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->convert(r, l); });
  add(142, "fund dividend mode", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->setDividend(r, l); });
  add(551, "fund plan opening", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->openPlan(r, l); });
  add(615, "fund plan change", [ledger](const SimRequest& r, const SimTradeLogin& l) { return ledger->changePlan(r, l); });
  add(132, "money by currency", [book](const SimRequest& r, const SimTradeLogin& l) { return simFundMoneyList(*book, r, l); });
  for (SimHandlerRow& row : fundRiskHandlers(book, ledger)) rows.push_back(std::move(row));
  for (SimHandlerRow& row : fundPortfolioHandlers(book, ledger)) rows.push_back(std::move(row));

  // 150 / 151: the ledger answers listed funds, and codes of the fund forms that are none;
  // every other code goes on to the stock rows.
  for (const auto& [actionOf, stockRowOf] : {std::pair{150, stockInfoBuying}, std::pair{151, stockInfoSelling}}) {
    // Plain copies are needed since a lambda cannot capture a structured binding before C++20.
    const int action = actionOf;
    const SimHandler stockRow = stockRowOf;
    SimHandler fundRow = simTradeGuarded(book, action, [ledger](const SimRequest& r, const SimTradeLogin* login) {
      if (auto missing = simTradeMissingField(r, {"StockCode"})) return *missing;
      // An empty answer means the ledger does not treat the code as an exchange fund, and the
      // request ends in the unknown-code answer.
      if (auto answer = ledger->exchangeInformation(r, *login)) return *answer;
      return SimFundLedger::unknownExchangeCode(r);
    });
    rows.push_back({action, action == 150 ? "stock information, buying" : "stock information, selling",
                    [ledger, fundRow, stockRow](const SimRequest& r) {
                      // The collateral transfer's 151 also says NeedCheck "0", with its CREDITTYPE.
                      const bool fundForm = r.field("NeedCheck") == "0" && r.field("CREDITTYPE").empty();
                      // The ledger answers for a fund form, a listed code, or when no stock
                      // handler was given. A request with NeedCheck "0" and a CREDITTYPE therefore
                      // goes to the stock row unless its code is listed. The listing is looked up
                      // per request, so a reloaded fixture takes effect at once.
                      if (fundForm || ledger->isListed(r.field("StockCode")) || !stockRow) return fundRow(r);
                      return stockRow(r);
                    }});
  }
  return rows;
}

// rows must contain at least the heading, because the column count comes from its first row. The
// caller holds mutex_, as companyIndexOnly_ is read here.
SimAnswer SimFundLedger::fundColumnsAnswer(const std::vector<std::vector<std::string>>& rows,
                                           const char* emptyMessage) const {
  SimAnswer answer = SimAnswer().set("ErrorNo", "0");
  if (rows.size() == 1) answer.set("ErrorMessage", emptyMessage);
  // The company code is the last column by convention: a heading of eight columns gives index 7.
  const std::string companyCode = std::to_string(rows.front().size() - 1);
  return answer.set("JJDMIndex", "0")
      .set("JJMCIndex", "1")
      .set(companyIndexOnly_ ? "JJGSDMINDEX" : "JJGSDM", companyCode)
      .set("JJKYIndex", "3")
      .set("currentset", "4")
      .set("PriceIndex", "5")
      .set("Grid", simTradeGrid(rows));
}

}  // namespace sim
