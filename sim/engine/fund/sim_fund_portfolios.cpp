// The fund ledger's portfolios: the portfolio list (25024), the fund-account check of a
// portfolio's members (620), opening the missing accounts (621), the member list (624), the
// batch purchase (622), the batch redemption (623) and the holdings of the members (625).
// A batch is all or none: every line is checked before any order is placed, and the first
// failing line refuses the batch and is named.
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/sys/text.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

using PortfolioRows = std::vector<std::vector<std::string>>;

// The codes of "c1;c2;" in order (empty pieces skipped).
std::vector<std::string> portfolioCodes(const std::string& text) {
  // A code given twice stays in the list twice; the callers handle each occurrence as its own
  // member.
  std::vector<std::string> codes;
  for (const std::string& piece : sys::split(text, ";"))
    if (!piece.empty()) codes.push_back(piece);
  return codes;
}

// The lines of "code,value;..." as (code, value); a piece without "," has an empty value.
std::vector<std::pair<std::string, std::string>> portfolioLines(const std::string& text) {
  // "000009,100.00;000010" gives (000009, 100.00) and (000010, empty). The cut is at the first
  // comma, so whatever follows it, further commas included, belongs to the value and is left for
  // the caller to check.
  std::vector<std::pair<std::string, std::string>> lines;
  for (const std::string& piece : sys::split(text, ";")) {
    if (piece.empty()) continue;
    const std::size_t comma = piece.find(',');
    if (comma == std::string::npos) lines.emplace_back(piece, "");
    else lines.emplace_back(piece.substr(0, comma), piece.substr(comma + 1));
  }
  return lines;
}

// The rows must include the title row, which MaxCount leaves out: titles and three funds give 3.
// With no rows at all the unsigned subtraction would wrap round. ErrorNo starts as "0", and
// callers that report a count there set it again.
SimAnswer portfolioGridAnswer(const PortfolioRows& rows) {
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("MaxCount", std::to_string(rows.size() - 1))
      .set("Grid", simTradeGrid(rows));
}

}  // namespace

// Takes the second and third "&" parts of each comma-separated piece: "1&000009&50" gives (000009,
// 50). A piece with fewer than three parts is dropped without an error, and parts after the third
// are ignored.
std::vector<std::pair<std::string, int>> simFundPortfolioMembers(const std::string& text) {
  std::vector<std::pair<std::string, int>> members;
  for (const std::string& piece : sys::split(text, ",")) {
    const auto parts = sys::split(piece, "&");
    if (parts.size() < 3) continue;
    members.emplace_back(parts[1], sys::intValue(parts[2]));
  }
  return members;
}

// Writes the order but freezes nothing: the caller has to have frozen the same amount of cash or
// shares already, under the same hold of mutex_. The amount is in hundredths, of a share for a
// redemption and of a yuan for a purchase, and is noted in the matching frozen field so that a
// cancel can release it.
std::string SimFundLedger::addBatchOrderLocked(const std::string& account, const SimFundProduct& product,
                                               SimFundOperation operation, int64_t amount) {
  SimFundOrder order;
  order.account = account;
  order.code = product.code;
  order.company = product.company;
  order.operation = operation;
  order.amount = amount;
  (operation == SimFundOperation::Redeem ? order.frozenShares : order.frozenCash) = amount;
  order.date = day_;
  order.state = "已报";
  order.contract = nextContractLocked();
  // The list takes a copy, so the contract number can still be read from the local order for the
  // return.
  orders_.push_back(order);
  return order.contract;
}

// Hands out a copy, so the caller can read it after the mutex is released.
std::vector<SimFundPortfolio> SimFundLedger::portfolios() const {
  std::lock_guard lock(mutex_);
  return portfolios_;
}

SimAnswer SimFundLedger::portfolioList(const SimRequest& request, const SimTradeLogin&) {
  // The purchase forms ask with p_type "2", the redemption page with the paging fields.
  std::size_t most = static_cast<std::size_t>(-1);
  // For "2" the paging fields are neither checked nor applied, and most stays at the largest
  // size_t, which means no limit.
  if (request.field("p_type") != "2") {
    if (auto refusal = fundPagingRefusal(request, "MaxCount")) return *refusal;
    most = fundMaxRows(request, "MaxCount");
  }
  std::lock_guard lock(mutex_);
  PortfolioRows rows = {{"组合代码", "组合名称", "产品", "组合类型", "最低金额", "成立日期", "更新日期", "成分基金",
                         "组合概况", "风险提示"}};
  for (const auto& p : portfolios_) {
    // The title row is counted in rows.size(), so the test is "greater than": with most at 2 the
    // loop stops at size 3, the titles and two portfolios.
    if (rows.size() > most) break;
    // A negative minimum amount shows as an empty cell, while zero is printed as an amount.
    rows.push_back({p.code, p.name, p.product, p.type, p.minAmount < 0 ? std::string() : fundMoney(p.minAmount), p.initDate, p.updateDate, p.members,
                    p.overview, p.riskWarning});
  }
  // The index fields give each column's position in the title row above. Moving or inserting a
  // column means changing the titles, the row cells and these numbers together.
  return portfolioGridAnswer(rows)
      .set("GroupCodeIndex", "0")
      .set("GroupNameIndex", "1")
      .set("ProductIndex", "2")
      .set("GroupTypeIndex", "3")
      .set("AmountIndex", "4")
      .set("InitDateIndex", "5")
      .set("UpdateDateIndex", "6")
      .set("GroupStockIndex", "7")
      .set("LatestIndex", "8")
      .set("RiskWarningIndex", "9");
}

// Lists the members that still need a fund account, one row for each such member. Two members of
// one company give two rows with the same company code; portfolioOpenAccounts drops such repeats.
// An unknown fund code refuses the whole check.
SimAnswer SimFundLedger::portfolioAccountCheck(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"CommBatchEntrustInfo"})) return *missing;
  std::lock_guard lock(mutex_);
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  PortfolioRows rows = {{"基金代码", "基金名称", "基金公司代码", "基金公司名称"}};
  for (const std::string& code : portfolioCodes(request.field("CommBatchEntrustInfo"))) {
    const SimFundProduct* p = productLocked(code);
    if (!p) return fundRefusal(-1, fmt::format("基金{}不存在", code));
    if (customer->accountAt(p->company)) continue;
    // Stays empty when the company is not in the ledger's list; the row is still given, with the
    // company code to go by.
    std::string companyName;
    for (const auto& c : companies_)
      if (c.code == p->company) companyName = c.name;
    rows.push_back({p->code, p->name, p->company, companyName});
  }
  // The answer leaves here with ErrorNo "0", which stands when no member lacks an account;
  // otherwise the count replaces it below.
  SimAnswer answer = portfolioGridAnswer(rows).set("JJDMINDEX", "0").set("JJMCINDEX", "1").set("JJGSDM", "2").set(
      "JJGSMC", "3");
  // A positive number (how many): the rows name the members whose company holds no account yet.
  if (rows.size() > 1)
    answer.set("ErrorNo", std::to_string(rows.size() - 1)).set("ErrorMessage", "以下基金公司尚未开立基金账户");
  return answer;
}

// Works in two passes: the first resolves every company code, the second opens the accounts. An
// unknown code thus refuses the request before any account has been added.
SimAnswer SimFundLedger::portfolioOpenAccounts(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"Title", "FUNDACCOUNT"})) return *missing;
  if (request.field("FUNDACCOUNT") != login.account) return fundRefusal(-1, "资金账号不符");
  std::lock_guard lock(mutex_);
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  std::vector<std::pair<std::string, std::string>> companies;  // code, name
  for (const std::string& code : sys::split(request.field("Title"), ";")) {
    if (code.empty()) continue;
    const SimFundCompany* found = nullptr;
    for (const auto& c : companies_)
      if (c.code == code) found = &c;
    if (!found) return fundRefusal(-1, fmt::format("基金公司{}不存在", code));
    // Keeps the first mention of a company and drops later ones, so "80;80" opens one account and
    // gives one result row.
    bool listed = false;
    for (const auto& [c, n] : companies) listed |= c == code;
    if (!listed) companies.emplace_back(found->code, found->name);
  }
  if (companies.empty()) return fundRefusal(-1, "没有需要开户的基金公司");
  PortfolioRows rows = {{"基金公司代码", "基金公司名称", "基金账号", "结果"}};
  for (const auto& [code, name] : companies) {
    // An account already held is no error: its existing number is reported and nothing is added,
    // so sending the same request twice leaves one account per company.
    if (const SimFundAccount* held = customer->accountAt(code)) {
      rows.push_back({code, name, held->account, "已开户"});
      continue;
    }
    // The number is "F", the company code and the login account joined: company 80 and account
    // 1001 give F801001. It is fixed by those two values, so no serial is needed.
    const std::string account = fmt::format("F{}{}", code, login.account);
    customer->fundAccounts.push_back({code, account});
    rows.push_back({code, name, account, "开户成功"});
  }
  return portfolioGridAnswer(rows).set("ErrorMessage", "基金账户开户成功");
}

// The codes come from the request and not from a stored portfolio, and an unknown one refuses the
// whole list.
SimAnswer SimFundLedger::portfolioMembers(const SimRequest& request, const SimTradeLogin&) {
  if (auto refusal = fundPagingRefusal(request, "MaxCount")) return *refusal;
  std::lock_guard lock(mutex_);
  PortfolioRows rows = {{"基金代码", "基金名称"}};
  for (const std::string& code : portfolioCodes(request.field("CommBatchEntrustInfo"))) {
    const SimFundProduct* p = productLocked(code);
    if (!p) return fundRefusal(-1, fmt::format("基金{}不存在", code));
    rows.push_back({p->code, p->name});
  }
  // The number of members listed, as the client's member page expects before it buys.
  return portfolioGridAnswer(rows)
      .set("ErrorNo", std::to_string(rows.size() - 1))
      .set("JJDMINDEX", "0")
      .set("JJMCINDEX", "1");
}

// Checks all lines first, then freezes the total, then writes the orders. mutex_ is held
// throughout, so the products and accounts that were checked are the ones the orders are placed
// on.
SimAnswer SimFundLedger::portfolioPurchase(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"CommBatchEntrustInfo"})) return *missing;
  const auto lines = portfolioLines(request.field("CommBatchEntrustInfo"));
  if (lines.empty()) return fundRefusal(-1, "批量委托内容为空");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  // Holds pointers to the ledger's products, to be used while the lock is held.
  std::vector<std::pair<const SimFundProduct*, int64_t>> checked;
  int64_t total = 0;
  for (const auto& [code, amountText] : lines) {
    const SimFundProduct* p = productLocked(code);
    if (!p) return fundRefusal(-1, fmt::format("基金{}不存在", code));
    if (!p->purchase || p->listed) return fundRefusal(-1, fmt::format("基金{}当前状态为{},不接受申购", code, p->state));
    if (!customer->accountAt(p->company)) return fundRefusal(-1, fmt::format("基金{}:未开立该基金公司的基金账户", code));
    if (auto refusal = fundRiskRefusal(*customer, *p, "申购", true)) return *refusal;
    const std::optional<int64_t> amount = fundUnits(amountText, 2);
    if (!amount || *amount <= 0) return fundRefusal(-1, fmt::format("基金{}:委托金额不正确", code));
    if (*amount < p->minPurchase)
      return fundRefusal(-1, fmt::format("基金{}:低于最低申购金额{}元", code, fundMoney(p->minPurchase)));
    // A fund named twice stays as two entries: each has to reach the minimum by itself and each
    // gets its own order and contract number.
    checked.emplace_back(p, *amount);
    total += *amount;
  }
  // The whole batch's money is frozen in one step, or nothing is.
  if (!freezeCash(login.account, total)) return fundRefusal(-1, "可用资金不足");
  PortfolioRows rows = {{"基金代码", "基金名称", "申购金额", "合同号"}};
  for (const auto& [p, amount] : checked)
    rows.push_back({p->code, p->name, fundMoney(amount),
                    addBatchOrderLocked(login.account, *p, SimFundOperation::Purchase, amount)});
  return portfolioGridAnswer(rows);
}

// Follows the same order as portfolioPurchase, checking every line before freezing. The money
// account must be the login's own, and here the shares are frozen in the customer's holdings
// instead of cash in the book.
SimAnswer SimFundLedger::portfolioRedeem(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"CommBatchEntrustInfo", "FundAccount"})) return *missing;
  if (request.field("FundAccount") != login.account) return fundRefusal(-1, "资金账号不符");
  const auto lines = portfolioLines(request.field("CommBatchEntrustInfo"));
  if (lines.empty()) return fundRefusal(-1, "批量委托内容为空");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  std::vector<std::pair<const SimFundProduct*, int64_t>> checked;
  for (const auto& [code, sharesText] : lines) {
    const SimFundProduct* p = productLocked(code);
    if (!p) return fundRefusal(-1, fmt::format("基金{}不存在", code));
    if (!p->redeem || p->listed) return fundRefusal(-1, fmt::format("基金{}当前状态为{},不接受赎回", code, p->state));
    if (sharesText.empty()) return fundRefusal(-1, fmt::format("基金{}:赎回份额为空", code));
    const std::optional<int64_t> shares = fundUnits(sharesText, 2);
    if (!shares || *shares <= 0) return fundRefusal(-1, fmt::format("基金{}:赎回份额不正确", code));
    // Zero stands for a fund that is not held, so any redemption of it fails the share test below.
    int64_t usable = 0;
    if (const SimFundHolding* h = customer->holding(code)) usable = h->usable();
    // A line repeated in the batch draws on the same holding.
    for (const auto& [earlier, taken] : checked)
      if (earlier->code == code) usable -= taken;
    if (*shares > usable) return fundRefusal(-1, fmt::format("基金{}:可用份额不足", code));
    checked.emplace_back(p, *shares);
  }
  PortfolioRows rows = {{"基金代码", "基金名称", "赎回份额", "合同号"}};
  for (const auto& [p, shares] : checked) {
    // The shares are frozen before the order is written, as addBatchOrderLocked expects. The
    // checks above guarantee that the frozen shares do not exceed the holding.
    for (auto& h : customer->holdings)
      if (h.code == p->code) h.frozen += shares;
    rows.push_back({p->code, p->name, fundMoney(shares),
                    addBatchOrderLocked(login.account, *p, SimFundOperation::Redeem, shares)});
  }
  return portfolioGridAnswer(rows);
}

// Shows the customer's holdings of the funds named in the request, in the order they are named.
// The day is rolled first, so the shares are those of the current day.
SimAnswer SimFundLedger::portfolioHoldings(const SimRequest& request, const SimTradeLogin& login) {
  if (auto refusal = fundPagingRefusal(request, "MaxCount")) return *refusal;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  PortfolioRows rows = {{"基金代码", "基金名称", "可用份额", "基金份额"}};
  const std::size_t most = fundMaxRows(request, "MaxCount");
  for (const std::string& code : portfolioCodes(request.field("CommBatchEntrustInfo"))) {
    if (rows.size() > most) break;
    const SimFundHolding* h = customer->holding(code);
    const SimFundProduct* p = productLocked(code);
    // A fund that is unknown, not held or sold out is left out without an error. The test is on
    // the total shares, so a holding that is entirely frozen still shows, with 0.00 usable.
    if (!h || !p || h->shares <= 0) continue;
    rows.push_back({code, p->name, fundMoney(h->usable()), fundMoney(h->shares)});
  }
  SimAnswer answer = portfolioGridAnswer(rows).set("JJDMIndex", "0").set("JJMCIndex", "1").set("KYIndex", "2");
  // Size 1 means the title row alone. ErrorNo stays "0", so holding nothing counts as success with
  // a message.
  if (rows.size() == 1) answer.set("ErrorMessage", "没有组合基金的持仓");
  return answer;
}

// Turns the table into handler rows, each sharing the same book and ledger. A further portfolio
// action needs an entry here, with a ledger method of the SimFundLedgerWork signature.
std::vector<SimHandlerRow> fundPortfolioHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger) {
  static const struct {
    int action;
    const char* name;
    SimFundLedgerWork work;
  } table[] = {
      {25024, "fund portfolios", &SimFundLedger::portfolioList},
      {620, "portfolio fund-account check", &SimFundLedger::portfolioAccountCheck},
      {621, "portfolio fund-account opening", &SimFundLedger::portfolioOpenAccounts},
      {624, "portfolio members", &SimFundLedger::portfolioMembers},
      {622, "portfolio batch purchase", &SimFundLedger::portfolioPurchase},
      {623, "portfolio batch redemption", &SimFundLedger::portfolioRedeem},
      {625, "portfolio member holdings", &SimFundLedger::portfolioHoldings},
  };
  std::vector<SimHandlerRow> rows;
  for (const auto& row : table) rows.push_back(fundLedgerRow(book, ledger, row.action, row.name, row.work));
  return rows;
}

}  // namespace sim
