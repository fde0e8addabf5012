/*
 * Answers the fund queries and cancels, and registers the handler for each action number. A ledger
 * query takes a CustomerView, a copy of the customer's data made under the ledger's mutex, and a
 * builder turns it into a table of titles, rows and column positions that simFundListWindow cuts
 * to the requested page. Cancelling an order or ending a plan goes to the ledger itself and
 * changes its state under that mutex. Fixed tables and reserved withdrawals do not touch the
 * ledger; the withdrawals live in one object shared by their list and cancel handlers.
 */
#include "sim/engine/fund/sim_fund_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

using Rows = std::vector<std::vector<std::string>>;
using View = SimFundLedger::CustomerView;

SimAnswer fundQueryRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

// Prints a whole number of small units with a fixed count of places: 10150 with 4 gives "1.0150",
// and -5 with 2 gives "-0.05". The sign is taken off first because -5 / 100 is 0 and would lose
// it, and the remainder is padded with zeros to the full width.
std::string fundQueryDecimal(int64_t units, int decimals) {
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const char* sign = units < 0 ? "-" : "";
  const int64_t magnitude = units < 0 ? -units : units;
  return fmt::format("{}{}.{:0{}}", sign, magnitude / scale, magnitude % scale, decimals);
}
std::string fundQueryMoney(int64_t cents) { return fundQueryDecimal(cents, 2); }

// The names do double duty: they are shown in the product type column, and the product search
// (10213) compares its kind filter with them, so changing one changes what that filter accepts.
const char* fundQueryKind(SimFundKind kind) {
  switch (kind) {
    case SimFundKind::Counter: return "开放式";
    case SimFundKind::Wealth: return "理财";
    case SimFundKind::Exchange: return "LOF";
    case SimFundKind::Graded: return "分级";
    case SimFundKind::Money: return "货币";
  }
  return "";
}

// The result points into the view and is good as long as the view lives. Null means the ledger has
// no such product, which callers must allow for; a graded fund's sub-code is one such case.
const SimFundProduct* fundQueryProduct(const View& v, const std::string& code) {
  for (const auto& p : v.products)
    if (p.code == code) return &p;
  return nullptr;
}

// An unknown company gives an empty name, so the row that asks for it is still shown.
std::string fundQueryCompanyName(const View& v, const std::string& code) {
  for (const auto& c : v.companies)
    if (c.code == code) return c.name;
  return {};
}

// Within BeginDate .. EndDate, each bound only when given.
bool fundQueryInRange(const std::string& date, const SimRequest& request) {
  // Compares text, which orders dates correctly when both sides are written YYYYMMDD. Both bounds
  // are included, and with neither given every date passes.
  const std::string begin = request.field("BeginDate");
  const std::string end = request.field("EndDate");
  return (begin.empty() || date >= begin) && (end.empty() || date <= end);
}

// ---- lists from the ledger

enum class OrderList {
  Today, Cancellable, History, Confirmed,  // over the counter
  Money,                                   // every order of a money-market fund
  Wealth, WealthCancellable,               // wealth products, today
  ExchangeToday, ExchangeCancellable, ExchangeHistory, ExchangeTrades, ExchangeHistoryTrades,  // on the exchange
};

// Builds all the order lists from one row layout; the list asked for decides which orders are
// kept. Orders come out in the ledger's own sequence.
SimTradeList fundQueryOrders(const View& v, const SimRequest& request, OrderList which) {
  SimTradeList list;
  list.titles = {"委托日期", "合同号", "基金代码", "基金名称", "业务", "委托金额", "委托状态", "基金公司代码", "可撤",
                 "基金账号", "账户类别", "确认份额", "确认金额", "确认净值"};
  list.indexFields = {{"DATEINDEX", "0"}, {"CONTACTINDEX", "1"}, {"JJDMINDEX", "2"}, {"JJMCINDEX", "3"},
                      {"JJGSDM", "7"},    {"DrawIndex", "8"},    {"AccountIndex", "9"}, {"MarketIndex", "10"}};
  for (const SimFundOrder& o : v.orders) {
    const SimFundProduct* p = fundQueryProduct(v, o.code);
    // An order whose product is not found counts as neither money nor wealth, so it falls under
    // the counter or exchange lists according to its exchange flag.
    const bool money = p && p->kind == SimFundKind::Money;
    const bool wealth = p && p->kind == SimFundKind::Wealth;
    const bool open = !o.confirmed() && !o.cancelled();
    const bool today = o.date == v.day;
    // Money-fund orders placed over the counter pass this test too, so they appear both in the
    // counter lists and in the money list.
    const bool counter = !wealth && !o.exchange;
    // Money funds traded on the exchange are kept out of the LOF lists; their orders are found in
    // the money list, which takes them from any date.
    const bool lof = o.exchange && !money;
    const bool inRange = fundQueryInRange(o.date, request);
    // A list value without a case below would keep nothing and give an empty table, so a new
    // OrderList value needs its own case.
    bool keep = false;
    switch (which) {
      case OrderList::Today: keep = counter && today; break;
      case OrderList::Cancellable: keep = counter && today && open; break;
      case OrderList::History: keep = counter && inRange; break;
      case OrderList::Confirmed: keep = counter && o.confirmed() && inRange; break;
      case OrderList::Money: keep = money; break;
      case OrderList::Wealth: keep = wealth && today; break;
      case OrderList::WealthCancellable: keep = wealth && today && open; break;
      case OrderList::ExchangeToday: keep = lof && today; break;
      case OrderList::ExchangeCancellable: keep = lof && today && open; break;
      case OrderList::ExchangeHistory: keep = lof && inRange; break;
      case OrderList::ExchangeTrades: keep = lof && today && o.confirmed(); break;
      case OrderList::ExchangeHistoryTrades: keep = lof && inRange && o.confirmed(); break;
    }
    if (!keep) continue;
    const SimFundAccount* account = v.customer.accountAt(o.company);
    // Exchange redemptions are counted in whole shares and printed as they are; other amounts are
    // in hundredths. An amount of 1000 thus reads "1000" for an exchange redemption and "10.00"
    // elsewhere.
    const std::string amount = o.exchange && o.operation == SimFundOperation::Redeem ? std::to_string(o.amount)
                                                                                    : fundQueryMoney(o.amount);
    // The cells follow the titles one for one. A missing product shows its code as the name, the
    // account column holds the shareholder account for exchange orders and the fund account for
    // others, and the confirmation cells stay empty until the order is confirmed.
    list.rows.push_back({o.date, o.contract, o.code, p ? p->name : o.code, fundOperationName(o.operation), amount,
                         o.state, o.company, open ? "1" : "0",
                         o.exchange ? o.shareholder : account ? account->account : std::string(),
                         o.exchange ? (o.code.rfind('5', 0) == 0 ? "SHACCOUNT" : "SZACCOUNT") : "1",
                         o.confirmed() ? fundQueryMoney(o.confirmedShares) : std::string(),
                         o.confirmed() ? fundQueryMoney(o.confirmedCash) : std::string(),
                         o.confirmed() ? fundQueryDecimal(o.nav, 4) : std::string()});
  }
  // Column 11 is the first of the three confirmation columns. The field is left out for the
  // confirmations list, whose orders have these columns filled.
  if (which != OrderList::Confirmed) list.indexFields.push_back({"HideSegmentIndex", "11"});
  return list;
}

// The shared product table: callers supply just the test that decides which products stay. It runs
// the test before returning, so a caller's lambda may capture its locals by reference.
SimTradeList fundQueryProducts(const View& v, const std::function<bool(const SimFundProduct&)>& keep) {
  SimTradeList list;
  list.titles = {"基金代码", "基金名称", "基金状态", "基金净值", "基金公司代码", "风险等级", "产品类型"};
  list.indexFields = {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"JJGSDM", "4"}, {"PRODUCTTYPEINDEX", "6"}};
  for (const auto& p : v.products)
    if (keep(p))
      list.rows.push_back({p.code, p.name, p.state, fundQueryDecimal(p.nav, 4), p.company, std::to_string(p.risk),
                           fundQueryKind(p.kind)});
  return list;
}

// One row for each fund account the customer holds; the state column is the same fixed word for
// all of them.
SimTradeList fundQueryAccounts(const View& v) {
  SimTradeList list;
  list.titles = {"基金公司代码", "基金公司名称", "基金账号", "账户状态"};
  list.indexFields = {{"JJGSDM", "0"}, {"JJGSMC", "1"}, {"AccountIndex", "2"}};
  for (const auto& a : v.customer.fundAccounts)
    list.rows.push_back({a.company, fundQueryCompanyName(v, a.company), a.account, "正常"});
  return list;
}

// All companies the ledger knows, whether or not the customer has an account with them;
// fundQueryAccounts gives the opened ones.
SimTradeList fundQueryCompanies(const View& v) {
  SimTradeList list;
  list.titles = {"基金公司代码", "基金公司名称"};
  list.indexFields = {{"JJGSDM", "0"}, {"JJGSMC", "1"}};
  for (const auto& c : v.companies) list.rows.push_back({c.code, c.name});
  return list;
}

SimTradeList fundQueryWealthHoldings(const View& v) {
  SimTradeList list;
  list.titles = {"产品代码", "产品名称", "产品公司", "可用份额", "分红方式", "产品净值", "产品份额"};
  list.indexFields = {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"JJGSDM", "2"}, {"JJKYINDEX", "3"},
                      {"CURRENTSET", "4"}};
  for (const auto& h : v.customer.holdings) {
    const SimFundProduct* p = fundQueryProduct(v, h.code);
    // Without the product its kind cannot be told, so such a holding is dropped here, unlike in
    // the order list, where the code stands in for the name. Holdings sold down to zero are
    // dropped too.
    if (!p || p->kind != SimFundKind::Wealth || h.shares <= 0) continue;
    list.rows.push_back({h.code, p->name, p->company, fundQueryMoney(h.usable()), h.dividend,
                         fundQueryDecimal(p->nav, 4), fundQueryMoney(h.shares)});
  }
  return list;
}


// Lists every plan of the customer. The deduction day is a bare number, so the cycle column is
// needed to read it: 5 means Friday with "3" and the fifth of the month with "0".
SimTradeList fundQueryPlans(const View& v) {
  SimTradeList list;
  list.titles = {"基金代码", "基金名称", "扣款日", "定投金额", "申请编号", "定投编号", "基金公司代码", "基金公司名称",
                 "开始日期", "结束日期", "扣款周期", "投资用途", "产品类型", "申请日期"};
  list.indexFields = {{"JJDMINDEX", "0"},       {"JJMCINDEX", "1"},     {"KGRQIndex", "2"},  {"TZJEIndex", "3"},
                      {"SendSNIndex", "4"},     {"SNoIndex", "5"},      {"JJGSDM", "6"},     {"JJGSMC", "7"},
                      {"BeginDateIndex", "8"},  {"EndDateIndex", "9"},  {"KGZQIndex", "10"}, {"TZYTIndex", "11"},
                      {"PRODUCTTYPEINDEX", "12"}, {"DATEINDEX", "13"}, {"HideSegmentIndex", "8"}};
  for (const auto& plan : v.customer.plans) {
    const SimFundProduct* p = fundQueryProduct(v, plan.code);
    // The cycle as the plan form sends it: "3" weekly, "0" monthly.
    list.rows.push_back({plan.code, p ? p->name : plan.code, plan.day, fundQueryMoney(plan.amount), plan.sendSn,
                         plan.sno, plan.company, fundQueryCompanyName(v, plan.company), plan.begin, plan.end,
                         plan.weekly ? "3" : "0", plan.title, "0", plan.date});
  }
  return list;
}

// The funds a plan may buy, or the one FUNDCODE names (the plan form asks for its fund).
SimTradeList fundQueryPlanFunds(const View& v, const SimRequest& request) {
  // Uses the ledger's own planEligible, so a fund offered here is not refused by kind or purchase
  // state when the plan is opened. An unknown or unsuitable FUNDCODE gives an empty table, not an
  // error.
  SimTradeList list;
  list.titles = {"基金代码", "基金名称", "基金公司代码", "基金公司名称", "基金状态", "基金净值"};
  list.indexFields = {{"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"JJGSDM", "2"}, {"JJGSMC", "3"}};
  const std::string code = request.field("FUNDCODE");
  for (const auto& p : v.products)
    if (SimFundLedger::planEligible(p) && (code.empty() || p.code == code))
      list.rows.push_back({p.code, p.name, p.company, fundQueryCompanyName(v, p.company), p.state,
                           fundQueryDecimal(p.nav, 4)});
  return list;
}

// ---- the fixed tables: lists where the ledger keeps nothing

struct FixedList {
  // One action with its whole answer. Every row needs as many cells as there are titles, and the
  // index fields count the columns from 0.
  int action;
  const char* what;
  std::vector<std::string> titles;
  std::vector<std::pair<std::string, std::string>> indexFields;
  Rows rows;
};

// Returned by value, so the registration loop may move the parts out. These rows stay the same
// whatever the customer trades; an entry with empty rows answers with titles alone.
std::vector<FixedList> fundQueryFixedLists() {
  return {
      {556, "timed transfers", {"产品代码", "产品名称", "转账金额", "转账周期", "下次转账日"},
       {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}},
       {{"000009", "青岚货币A", "2000.00", "每月", "20270105"}}},
      {522, "ETF orders", {"委托时间", "合同号", "证券代码", "证券名称", "业务", "委托数量", "状态", "可撤"},
       {{"CONTACTINDEX", "1"}, {"JJDMINDEX", "2"}, {"JJMCINDEX", "3"}, {"DrawIndex", "7"}}, {}},
      {530, "cash reserve", {"产品代码", "产品名称", "保留额度", "有效期", "基金公司代码"},
       {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"EXPDATEINDEX", "3"}, {"JJGSDM", "4"}},
       {{"000009", "青岚货币A", "10000.00", "20271231", "80"}}},
      {541, "participation", {"产品代码", "产品名称", "参与状态", "基金公司代码"},
       {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"JJGSDM", "3"}},
       {{"000009", "青岚货币A", "参与", "80"}}},
      {674, "asset ratio", {"资产类别", "市值", "占比"}, {},
       {{"股票", "0.00", "0.00%"}, {"基金", "5281.00", "100.00%"}}},
      {677, "daily summary", {"日期", "总资产", "股票市值", "基金市值", "现金", "当日盈亏", "累计盈亏"},
       {{"DATEINDEX", "0"}, {"HideSegmentIndex", "5"}},
       {{"20261214", "105281.00", "0.00", "5281.00", "100000.00", "12.40", "281.00"}}},
      {678, "weekly summary", {"周", "总资产", "股票市值", "基金市值", "现金", "本周盈亏", "累计盈亏"},
       {{"HideSegmentIndex", "5"}},
       {{"2026-50", "105281.00", "0.00", "5281.00", "100000.00", "48.10", "281.00"}}},
      {6015, "margin of products", {"产品代码", "产品名称", "状态"}, {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}},
       {{"500002", "青岚理财二号", "正常"}}},
      {6016, "product signing", {"产品代码", "产品名称", "签约日期"}, {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}},
       {{"500002", "青岚理财二号", "20260601"}}},
      {6017, "product contracts", {"合同号", "产品代码", "产品名称"}, {{"CONTACTINDEX", "0"}, {"JJDMINDEX", "1"}},
       {{"HT0001", "500002", "青岚理财二号"}}},
      {6020, "product orders", {"产品代码", "产品名称", "净值", "风险", "公司", "方向"},
       {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}},
       {{"500001", "青岚理财一号", "1.0000", "2", "82", "1"}, {"500002", "青岚理财二号", "1.0150", "2", "82", "0"}}},
  };
}

// The reserved withdrawals: rows a cancel removes, kept per simulator.
class FundReservations {
public:
  // Copies the rows under the lock, so paging works on a list that a cancel cannot change
  // meanwhile. Action 581 shows the bank rows, any other action the fund rows, and the two have
  // different columns.
  SimTradeList withdrawals(int action) const {
    std::lock_guard lock(mutex_);
    SimTradeList list;
    if (action == 581) {
      list.titles = {"产品代码", "合同号", "银行代码", "币种", "取款金额", "预约日期"};
      list.indexFields = {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}, {"bankindex", "2"}, {"currencycodeindex", "3"},
                          {"balanceindex", "4"}, {"DATEINDEX", "5"}};
      for (const auto& r : bank_) list.rows.push_back(r);
    } else {
      list.titles = {"产品代码", "合同号", "基金公司代码", "预约日期", "流水号", "取款金额"};
      list.indexFields = {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}, {"JJGSDM", "2"}, {"INITDATE", "3"},
                          {"SERIALNO", "4"}, {"balanceindex", "5"}};
      for (const auto& r : fund_) list.rows.push_back(r);
    }
    return list;
  }
  // 576: by date and amount; 537: by serial number.
  SimAnswer cancel(int action, const SimRequest& request) {
    // Finding and erasing happen under one lock, so of two equal cancels for a single row, one
    // succeeds and the other finds nothing.
    std::lock_guard lock(mutex_);
    Rows& rows = action == 576 ? bank_ : fund_;
    // The numbers are column positions in the two row layouts: for the bank rows 5 is the date and
    // 4 the amount, for the fund rows 4 is the serial number and 0 the product. Values are
    // compared as text, so a Balance of "5000" does not match "5000.00".
    auto it = std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) {
      return action == 576 ? r[5] == request.field("DealDate") && r[4] == request.field("Balance")
                           : r[4] == request.field("SERIALNO") && r[0] == request.field("FUNDCODE");
    });
    if (it == rows.end()) return fundQueryRefusal(-1, "没有可撤的预约取款");
    rows.erase(it);
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "预约取款已撤销");
  }

private:
  // Mutable because withdrawals() is const and still has to lock.
  mutable std::mutex mutex_;
  // The cells must keep the order of the titles in withdrawals(), since cancel() finds its values
  // by the same positions.
  Rows bank_ = {{"000009", "R1", "0102", "RMB", "5000.00", "20261216"}};
  Rows fund_ = {{"000009", "R2", "80", "20261216", "SN0001", "3000.00"}, {"000009", "R3", "80", "20261217", "SN0002", "800.00"}};
};

// The card check (10): the card account must be a customer of the book, the password its
// trading password.
SimAnswer fundQueryCardCheck(const SimTradeBook& book, const SimRequest& request) {
  // An empty account, an unknown one and a wrong password all get the same answer. The customer is
  // tested before the password is read, because the optional may be empty.
  const std::string account = request.field("Account");
  const std::optional<SimTradeCustomer> customer = book.customer(account);
  if (account.empty() || !customer || customer->tradePassword != request.field("password"))
    return fundQueryRefusal(-1, "客户账号或密码错误");
  SimTradeList list;
  list.titles = {"客户账号", "客户姓名", "营业部"};
  list.rows = {{customer->account, customer->userName, customer->branch}};
  list.indexFields = {{"AccountIndex", "0"}};
  return simFundListWindow(list, request);
}

// 10213: the products matching every filter given (company, code prefix, kind, name part,
// state).
SimTradeList fundQuerySearch(const View& v, const SimRequest& r) {
  // An empty filter lets every product through, and the filters given must all hold. The code is
  // matched from its start, so "5000" finds 500001 and 500002; the name may match anywhere, while
  // company, kind and state must be equal.
  const std::string company = r.field("jjgsdm"), code = r.field("jjdm"), kind = r.field("jjtype");
  const std::string name = r.field("jjmc"), state = r.field("jjstate");
  return fundQueryProducts(v, [&](const SimFundProduct& p) {
    return (company.empty() || p.company == company) && (code.empty() || p.code.rfind(code, 0) == 0) &&
           (kind.empty() || kind == fundQueryKind(p.kind)) && (name.empty() || p.name.find(name) != std::string::npos) &&
           (state.empty() || p.state == state);
  });
}

}  // namespace

// ---- the ledger's side

std::optional<SimFundLedger::CustomerView> SimFundLedger::customerView(const std::string& account) {
  // Takes everything a list needs in one hold of the mutex, so the day, the holdings and the
  // orders belong together. The day is rolled before copying. Builders then work on the copy
  // without the lock, and changes to it do not reach the ledger.
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const SimFundCustomer* customer = customerLocked(account);
  if (!customer) return std::nullopt;
  // Filled by position: the day, the customer, the orders, the products and the companies. The
  // orders start empty and take those of this account below.
  CustomerView view{day_, *customer, {}, products_, companies_};
  for (const auto& o : orders_)
    if (o.account == account) view.orders.push_back(o);
  return view;
}

// Cancels one open order and releases what it had frozen. The checks all come before the first
// change, so a refused cancel leaves the order and the holdings alone. With moneyOnly set, an
// order whose product is unknown is refused as well.
SimAnswer SimFundLedger::cancelOrder(const SimTradeLogin& login, const std::string& contract, const std::string& code,
                                     bool moneyOnly) {
  std::lock_guard lock(mutex_);
  rollDayLocked();
  // The account is part of the search, so another customer's contract number is answered as not
  // existing. An empty code leaves the contract number to decide alone.
  auto it = std::find_if(orders_.begin(), orders_.end(), [&](const SimFundOrder& o) {
    return o.account == login.account && o.contract == contract && (code.empty() || o.code == code);
  });
  if (it == orders_.end()) return fundQueryRefusal(-1, "委托不存在");
  const SimFundProduct* product = productLocked(it->code);
  if (moneyOnly && (!product || product->kind != SimFundKind::Money)) return fundQueryRefusal(-1, "该委托不是货币基金委托");
  if (it->confirmed()) return fundQueryRefusal(-1, "该委托已确认,不能撤单");
  if (it->cancelled()) return fundQueryRefusal(-1, "该委托已撤单");
  SimFundCustomer* customer = customerLocked(login.account);
  if (it->frozenShares > 0 && customer) {
    // Exchange shares and counter shares are kept in separate holdings, so the release has to go
    // to the side the order was frozen on.
    if (it->exchange) {
      for (auto& h : customer->exchangeHoldings)
        if (h.code == it->code) h.frozen -= it->frozenShares;
    } else {
      for (auto& h : customer->holdings)
        if (h.code == it->code) h.frozen -= it->frozenShares;
    }
  }
  if (it->frozenCash > 0) moveCash(login.account, 0, -it->frozenCash);
  // Cleared after the release, so the order no longer claims any money or shares. The order itself
  // stays in the ledger and goes on showing in the lists, now as cancelled.
  it->frozenCash = 0;
  it->frozenShares = 0;
  it->state = "已撤";
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("撤单成功,合同号:{}", contract));
}

SimAnswer SimFundLedger::endPlan(const SimTradeLogin& login, const std::string& code, const std::string& serial) {
  std::lock_guard lock(mutex_);
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundQueryRefusal(-1, "客户不存在");
  // Without a serial the first plan on the fund is ended, so a customer with two plans on one fund
  // has to send SNO to pick the second.
  auto it = std::find_if(customer->plans.begin(), customer->plans.end(), [&](const SimFundPlan& p) {
    return p.code == code && (serial.empty() || p.sno == serial);
  });
  if (it == customer->plans.end()) return fundQueryRefusal(-1, "定投计划不存在");
  // The plan goes, but orders it has already placed stay and have to be cancelled on their own.
  customer->plans.erase(it);
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("基金{}的定投已销户", code));
}

// ---- windows and rows

SimAnswer simFundListWindow(const SimTradeList& list, const SimRequest& request) {
  // The lists built here all pass through this call, so they are paged in the same way.
  return simTradeListWindow(list, request, true);
}

// The general fund list leaves out wealth products, which have their own list (352); the customer
// is needed only to obtain a view, as the products do not depend on who asks.
SimAnswer simFundList(SimFundLedger& ledger, const SimRequest& request, const SimTradeLogin& login) {
  const auto view = ledger.customerView(login.account);
  if (!view) return fundQueryRefusal(-1, "客户不存在");
  return simFundListWindow(
      fundQueryProducts(*view, [](const SimFundProduct& p) { return p.kind != SimFundKind::Wealth; }), request);
}

// Joins two sources: the holdings and products come from the ledger, the shareholder accounts from
// the book. If either does not know the account the result is empty, with no error to tell the
// cases apart.
std::vector<std::vector<std::string>> simFundExchangeHoldingRows(SimFundLedger& ledger, const SimTradeBook& book,
                                                                 const std::string& account) {
  std::vector<std::vector<std::string>> rows;
  const auto view = ledger.customerView(account);
  const auto customer = book.customer(account);
  if (!view || !customer) return rows;
  for (const auto& h : view->customer.exchangeHoldings) {
    if (h.shares <= 0) continue;
    const SimFundProduct* p = fundQueryProduct(*view, h.code);
    // A graded fund's sub-shares: the sub-code's name, valued at the mother's net value.
    std::string name = p ? p->name : h.code;
    // Runs for a code that is no product of its own. Once a mother fund is found p is set, and the
    // !p in the inner condition ends the search. If the mother lists no name at that position, the
    // code remains as the name.
    for (const auto& mother : view->products)
      for (std::size_t i = 0; !p && i < mother.subCodes.size(); ++i)
        if (mother.subCodes[i] == h.code) {
          p = &mother;
          if (i < mother.subNames.size()) name = mother.subNames[i];
        }
    // Asks for the day's net value under the mother's code where there is one, then falls back on
    // the product's own value, and on 0 when no product was found. The value is in ten-thousandths
    // and the shares are whole: 1000 shares at 13030 show a price of 1.303 and a worth of 1000 *
    // 13030 / 100 = 130300 cents, or 1303.00.
    const int64_t nav = ledger.nav(p ? p->code : h.code, view->day).value_or(p ? p->nav : 0);
    const std::string type = h.code.rfind('5', 0) == 0 ? "SHACCOUNT" : "SZACCOUNT";
    // Looked up by the market type worked out from the code's first digit; a customer without a
    // shareholder account there gets an empty cell.
    const auto holder = customer->shareholders.find(type);
    // A listed fund is priced to 0.001: the cost and the last price both to three places (the
    // last price to two read 1.30 beside a cost of 1.303).
    rows.push_back({h.code, name, std::to_string(h.shares), std::to_string(h.usable()),
                    fundQueryDecimal(nav / 10, 3), fundQueryDecimal(nav / 10, 3), fundQueryMoney(h.shares * nav / 100),
                    "0.00", holder == customer->shareholders.end() ? std::string() : holder->second,
                    type == "SHACCOUNT" ? "上海A股" : "深圳A股"});
  }
  return rows;
}

// Builds the rows through small local helpers: guarded wraps any piece of work with
// simTradeGuarded, and list adds the steps a ledger list needs on top of it.
std::vector<SimHandlerRow> fundQueryHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger) {
  using Builder = std::function<SimTradeList(const View&, const SimRequest&)>;
  std::vector<SimHandlerRow> rows;
  // Captures rows by reference, which holds because the helper is used within this function alone.
  // The work itself outlives the function, so whatever it captures must be held by value or shared
  // pointer.
  auto guarded = [&rows, book](int action, const char* what, SimTradeWork work) {
    rows.push_back({action, what, simTradeGuarded(book, action, std::move(work))});
  };
  // Each request takes a fresh view, builds the table from it and cuts it to the page. The inner
  // function reads login->account, so it must be called with a login.
  auto list = [&guarded, ledger](int action, const char* what, Builder build) {
    guarded(action, what, [ledger, build](const SimRequest& r, const SimTradeLogin* login) {
      const auto view = ledger->customerView(login->account);
      if (!view) return fundQueryRefusal(-1, "客户不存在");
      return simFundListWindow(build(*view, r), r);
    });
  };
  auto orders = [](OrderList which) {
    return [which](const View& v, const SimRequest& r) { return fundQueryOrders(v, r, which); };
  };
  list(134, "today's fund orders", orders(OrderList::Today));
  list(157, "cancellable fund orders", orders(OrderList::Cancellable));
  list(135, "history fund orders", orders(OrderList::History));
  list(136, "fund confirmations", orders(OrderList::Confirmed));
  list(593, "money-fund orders", orders(OrderList::Money));
  // One action serves two lists: Direction "1" asks for the orders that can still be cancelled,
  // anything else for all of today's. Action 637 does the same for the exchange.
  list(356, "wealth orders", [](const View& v, const SimRequest& r) {
    return fundQueryOrders(v, r, r.field("Direction") == "1" ? OrderList::WealthCancellable : OrderList::Wealth);
  });
  list(637, "today's LOF orders", [](const View& v, const SimRequest& r) {
    return fundQueryOrders(v, r, r.field("Direction") == "1" ? OrderList::ExchangeCancellable : OrderList::ExchangeToday);
  });
  list(636, "history LOF orders", orders(OrderList::ExchangeHistory));
  list(635, "today's LOF trades", orders(OrderList::ExchangeTrades));
  list(639, "today's LOF trades", orders(OrderList::ExchangeTrades));
  list(634, "history LOF trades", orders(OrderList::ExchangeHistoryTrades));
  list(149, "opened fund accounts", [](const View& v, const SimRequest&) { return fundQueryAccounts(v); });
  list(154, "fund companies", [](const View& v, const SimRequest&) { return fundQueryCompanies(v); });
  // A customer without a risk assessment gets an empty list, not the lowest level. With level 3
  // the funds of risk 3 and below are shown.
  list(191, "funds within the risk level", [](const View& v, const SimRequest&) {
    return fundQueryProducts(v, [&v](const SimFundProduct& p) {
      return p.kind != SimFundKind::Wealth && v.customer.riskAssessed && p.risk <= v.customer.riskLevel;
    });
  });
  list(352, "wealth products",
       [](const View& v, const SimRequest&) { return fundQueryProducts(v, [](const SimFundProduct& p) { return p.kind == SimFundKind::Wealth; }); });
  list(355, "wealth holdings", [](const View& v, const SimRequest&) { return fundQueryWealthHoldings(v); });
  list(553, "fund plans", [](const View& v, const SimRequest&) { return fundQueryPlans(v); });
  list(616, "plan funds", [](const View& v, const SimRequest& r) { return fundQueryPlanFunds(v, r); });
  list(10213, "product search", [](const View& v, const SimRequest& r) { return fundQuerySearch(v, r); });

  for (FixedList& fixed : fundQueryFixedLists()) {
    // The parts are moved into a table that the handler then keeps as its own copy, so nothing
    // refers back to the temporary list once the loop ends.
    SimTradeList table{std::move(fixed.titles), std::move(fixed.rows), std::move(fixed.indexFields)};
    guarded(fixed.action, fixed.what,
            [table](const SimRequest& r, const SimTradeLogin*) { return simFundListWindow(table, r); });
  }
  // One object for all five reservation actions, so a row removed by a cancel is gone from the
  // next list. The handlers keep it alive; calling fundQueryHandlers again starts with the full
  // rows.
  auto reservations = std::make_shared<FundReservations>();
  for (int action : {536, 571, 581})
    guarded(action, "reserved withdrawals", [reservations, action](const SimRequest& r, const SimTradeLogin*) {
      // Actions 536 and 571 share the fund rows, so both are passed on as 536.
      return simFundListWindow(reservations->withdrawals(action == 581 ? 581 : 536), r);
    });
  for (int action : {576, 537})
    guarded(action, "reserved withdrawal cancel", [reservations, action](const SimRequest& r, const SimTradeLogin*) {
      return reservations->cancel(action, r);
    });
  // ContactID is required, while FUNDCODE may be empty and then does not narrow the search. Action
  // 592 differs in the last argument alone, which limits the cancel to money funds.
  guarded(141, "fund order cancel", [ledger](const SimRequest& r, const SimTradeLogin* login) {
    if (auto missing = simTradeMissingField(r, {"ContactID"})) return *missing;
    return ledger->cancelOrder(*login, r.field("ContactID"), r.field("FUNDCODE"), false);
  });
  guarded(592, "money-fund order cancel", [ledger](const SimRequest& r, const SimTradeLogin* login) {
    if (auto missing = simTradeMissingField(r, {"ContactID"})) return *missing;
    return ledger->cancelOrder(*login, r.field("ContactID"), r.field("FUNDCODE"), true);
  });
  guarded(552, "fund plan cancel", [ledger](const SimRequest& r, const SimTradeLogin* login) {
    if (auto missing = simTradeMissingField(r, {"FUNDCODE"})) return *missing;
    const std::string fundAccount = r.field("FUNDACCOUNT");
    // Checked when given and must be the login account itself; the linked fund accounts that
    // readPlanLocked also accepts are not accepted here.
    if (!fundAccount.empty() && fundAccount != login->account) return fundQueryRefusal(-1, "资金账号不符");
    return ledger->endPlan(*login, r.field("FUNDCODE"), r.field("SNO"));
  });
  // Works on the book and the request's own account and password; neither the ledger nor the login
  // is used.
  guarded(10, "card account check", [book](const SimRequest& r, const SimTradeLogin*) { return fundQueryCardCheck(*book, r); });
  return rows;
}

}  // namespace sim
