/*
 * Keeps the simulated customers, their logins and their trade history in memory, behind one mutex.
 * load reads the authored data from JSON, and reset copies it into the working customers, drops
 * logins and test rules, and generates a history from a seed. A login yields a token; checkToken
 * judges it on a request and countAnswer counts the answers given, which can hand out a fresh
 * token or mark the login as ended. Tokens with the same session number belong to one login.
 * Queries return copies, and customers are changed in place through updateCustomer.
 */
#include "sim/engine/trade/sim_trade_book.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>

#include <fmt/format.h>

#include "platform/sys/clock.h"
#include "platform/sys/resources.h"
#include "platform/sys/value.h"
#include "sim/engine/sim_market.h"

namespace sim {

namespace {

// Calendar days, weekends included: about 64 weekdays, of which roughly 16 per customer get
// entries.
constexpr int kTradeHistoryDays = 90;

// A missing key and a value that is not a string both give an empty text, so a bad field does not
// stop the load.
std::string tradeBookText(const sys::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Reads one customer row, with defaults for absent keys. Neither fundAccountCash nor frozenCash is
// read from the file, so after a load the first fund account holds the customer's whole cash.
SimTradeCustomer tradeCustomerFromJson(const sys::Value& row) {
  SimTradeCustomer c;
  c.account = tradeBookText(row, "account");
  c.accountType = tradeBookText(row, "accountType");
  c.branch = tradeBookText(row, "branch");
  c.tradePassword = tradeBookText(row, "tradePassword");
  c.fundsPassword = tradeBookText(row, "fundsPassword");
  c.comPassword = tradeBookText(row, "comPassword");
  c.comPasswordKind = row.value("comPasswordKind", 0);
  for (const auto& f : row.value("fundAccounts", sys::Value::array())) c.fundAccounts.push_back(f.get<std::string>());
  c.userName = tradeBookText(row, "userName");
  c.clientRights = tradeBookText(row, "clientRights");
  c.mobile = tradeBookText(row, "mobile");
  const sys::Value shareholders = row.value("shareholders", sys::Value::object());
  for (const auto& [market, account] : shareholders.items())
    c.shareholders[market] = account.get<std::string>();
  const sys::Value cash = row.value("cash", sys::Value::object());
  for (const auto& [currency, amount] : cash.items())
    c.cash[currency] = amount.get<double>();
  for (const auto& h : row.value("holdings", sys::Value::array()))
    c.holdings.push_back({tradeBookText(h, "code"), h.value("quantity", int64_t{0}), h.value("cost", 0.0)});
  for (const auto& b : row.value("banks", sys::Value::array())) {
    SimTradeBank bank{tradeBookText(b, "code"),     tradeBookText(b, "name"),
                      tradeBookText(b, "currency"), tradeBookText(b, "flag"),
                      tradeBookText(b, "password"), tradeBookText(b, "fundAccount"),
                      b.value("balance", 0.0)};
    c.banks.push_back(std::move(bank));
  }
  return c;
}

// "YYYYMMDD" of a day number (days since 1970-01-01).
std::string tradeBookDate(std::chrono::sys_days day) {
  std::chrono::year_month_day ymd{day};
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

std::chrono::sys_days tradeBookDay() {
  // The market's calendar is Beijing time (UTC+8).
  const auto seconds = static_cast<int64_t>(sys::Clock::now()) + 8 * 3600;
  // Integer division rounds toward zero, so negative seconds are shifted first to round down: -1
  // becomes -86400 / 86400, day -1, not day 0.
  return std::chrono::sys_days{std::chrono::days{seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400}};
}

}  // namespace

std::string simTradeBookPath() { return (sys::Resources::root() / "sim" / "trading-book.json").string(); }

bool simReadJsonObject(const std::string& path, const std::string& what, sys::Value& root, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  // Parsing with exceptions off gives a discarded value for malformed text, which the next test
  // catches together with valid JSON that is not an object.
  root = sys::Value::parse(in, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    if (error) *error = "not a " + what + ": " + path;
    return false;
  }
  return true;
}

// A book that cannot be read is not an error here: the object starts without customers and load
// can be called again with another path.
SimTradeBook::SimTradeBook() {
  std::string ignored;
  load(simTradeBookPath(), &ignored);
}

bool SimTradeBook::load(const std::string& path, std::string* error) {
  sys::Value root;
  // Everything is parsed into locals first, so a file that cannot be read or is not an object
  // leaves the current book as it was.
  if (!simReadJsonObject(path, "trading book", root, error)) return false;
  std::vector<SimTradeCustomer> rows;
  for (const auto& row : root.value("customers", sys::Value::array())) rows.push_back(tradeCustomerFromJson(row));
  std::vector<SimTradeCompany> companies;
  for (const auto& row : root.value("companies", sys::Value::array())) {
    SimTradeCompany company{tradeBookText(row, "code"), tradeBookText(row, "name"), {}};
    for (const auto& b : row.value("branches", sys::Value::array()))
      company.branches.push_back({tradeBookText(b, "code"), tradeBookText(b, "name"), b.value("comPasswordKind", 0)});
    companies.push_back(std::move(company));
  }
  std::vector<SimTradeAccountType> types;
  for (const auto& row : root.value("accountTypes", sys::Value::array()))
    types.push_back({tradeBookText(row, "code"), tradeBookText(row, "name"), row.value("tokenKind", 0)});
  {
    // The lock covers just the swap and is released at the end of this block, because reset takes
    // the same mutex_ itself.
    std::lock_guard lock(mutex_);
    path_ = path;
    authored_ = std::move(rows);
    companies_ = std::move(companies);
    accountTypes_ = std::move(types);
  }
  reset();
  return true;
}

// Returns the book to its authored state: added accounts, changed passwords, moved cash, planned
// failures and delays are gone. tokenSerial_ and sessionSerial_ keep counting, so tokens handed
// out before the reset are not soon given to a new login.
void SimTradeBook::reset(uint32_t seed) {
  std::lock_guard lock(mutex_);
  customers_ = authored_;
  added_.clear();
  logins_.clear();
  failures_.clear();
  tokenRefresh_ = 0;
  sessionAnswers_.clear();
  endRules_.clear();
  delays_.clear();
  // Comes after customers_ is restored, since the history is generated from that list. It takes no
  // lock and relies on the one held here.
  generateHistory(seed);
}

void SimTradeBook::generateHistory(uint32_t seed) {
  history_.clear();
  // std::mt19937 gives the same sequence for a seed everywhere, so the same seed, day, customers
  // and stocks produce the same history. Adding or reordering a draw below changes everything
  // generated after it.
  std::mt19937 random(seed);
  const auto& stocks = simStocks();
  const auto today = tradeBookDay();
  for (const SimTradeCustomer& c : customers_) {
    // Runs from the oldest day to yesterday, so entries dated today come from addHistory.
    for (int back = kTradeHistoryDays; back >= 1; --back) {
      const auto day = today - std::chrono::days{back};
      const std::chrono::weekday weekday{day};
      if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) continue;
      if (random() % 4 != 0) continue;  // about one business day in four
      const std::string date = tradeBookDate(day);
      if (!stocks.empty()) {
        const auto& stock = stocks[random() % stocks.size()];
        // Whole lots of 100, from 100 to 2000 shares; the price below lies between 5.00 and 34.99.
        const int64_t quantity = 100 * static_cast<int64_t>(1 + random() % 20);
        const double price = static_cast<double>(500 + random() % 3000) / 100.0;
        SimTradeHistoryEntry order{"order", c.account, date, stock.code, quantity, price, price * quantity, {}};
        history_.push_back(order);
        // A trade and its delivery repeat the order's date, quantity and price; only the kind
        // differs. Holdings and cash are not adjusted to match.
        if (random() % 3 != 0) {  // most orders trade and are delivered
          SimTradeHistoryEntry trade = order;
          trade.kind = "trade";
          history_.push_back(trade);
          trade.kind = "delivery";
          history_.push_back(trade);
        }
      }
      if (!c.banks.empty() && random() % 5 == 0) {
        // Amounts run from 100 to 10000 and are positive, which the transfer log shows as bank to
        // securities. The 0 in the quantity place means there is no serial number.
        const double amount = static_cast<double>(1 + random() % 100) * 100.0;
        history_.push_back({"transfer", c.account, date, c.banks[random() % c.banks.size()].code, 0, 0, amount, {}});
      }
    }
  }
}

std::vector<SimTradeCustomer> SimTradeBook::customers() const {
  std::lock_guard lock(mutex_);
  return customers_;
}

// Returns a copy taken under the lock: it does not follow later changes, and editing it does not
// change the book.
std::optional<SimTradeCustomer> SimTradeBook::customer(const std::string& account) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : customers_)
    if (c.account == account) return c;
  return std::nullopt;
}

bool SimTradeBook::updateCustomer(const std::string& account,
                                  const std::function<void(SimTradeCustomer&)>& change) {
  std::lock_guard lock(mutex_);
  for (auto& c : customers_) {
    if (c.account != account) continue;
    // Runs with mutex_ held, so change should keep to the customer it is given and not call back
    // into the book. The result says whether the account was found, not whether change accepted
    // the request; a caller reports that through its own captured variable.
    change(c);
    return true;
  }
  return false;
}

void SimTradeBook::addHistory(const std::vector<SimTradeHistoryEntry>& entries) {
  std::lock_guard lock(mutex_);
  history_.insert(history_.end(), entries.begin(), entries.end());
}

std::vector<SimTradeHistoryEntry> SimTradeBook::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}

std::map<std::string, SimTradeLogin> SimTradeBook::logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

std::vector<SimTradeCompany> SimTradeBook::companies() const {
  std::lock_guard lock(mutex_);
  return companies_;
}

std::optional<SimTradeCompany> SimTradeBook::company(const std::string& code) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : companies_)
    if (c.code == code) return c;
  return std::nullopt;
}

std::vector<SimTradeAccountType> SimTradeBook::accountTypes() const {
  std::lock_guard lock(mutex_);
  return accountTypes_;
}

bool SimTradeBook::addAccount(const std::string& account, const std::string& accountType, const std::string& branch,
                              const std::string& password, const std::string& comPassword, std::string* reason) {
  std::lock_guard lock(mutex_);
  auto refuse = [reason](const char* text) {
    if (reason) *reason = text;
    return false;
  };
  if (account.empty() || password.empty()) return refuse("账号或密码为空");
  for (const auto& c : customers_)
    if (c.account == account) return refuse("该账号已存在");
  // Points into companies_, which cannot change while the lock is held.
  const SimTradeBranch* found = nullptr;
  for (const auto& company : companies_)
    for (const auto& b : company.branches)
      if (b.code == branch) found = &b;
  if (!found) return refuse("营业部不存在");
  bool knownType = false;
  for (const auto& t : accountTypes_) knownType = knownType || t.code == accountType;
  if (!knownType) return refuse("账号类型不正确");
  // A branch whose kind is not 0 requires a communication password; for kind 0 an empty one is
  // accepted.
  if (found->comPasswordKind != 0 && comPassword.empty()) return refuse("请输入通讯密码");
  SimTradeCustomer c;
  c.account = account;
  c.accountType = accountType;
  c.branch = branch;
  c.tradePassword = password;
  c.comPassword = comPassword;
  c.comPasswordKind = found->comPasswordKind;
  // The account is its own first fund account and starts with an RMB entry of 0, so the fund
  // balances have a row to show for it.
  c.fundAccounts = {account};
  c.cash = {{"RMB", 0.0}};
  customers_.push_back(std::move(c));
  // Recorded so that removeAddedAccount can tell it from an authored customer.
  added_.push_back(account);
  return true;
}

bool SimTradeBook::removeAddedAccount(const std::string& account, const std::string& accountType,
                                      const std::string& branch, std::string* reason) {
  std::lock_guard lock(mutex_);
  auto added = std::find(added_.begin(), added_.end(), account);
  auto customer = std::find_if(customers_.begin(), customers_.end(), [&](const SimTradeCustomer& c) {
    return c.account == account && c.accountType == accountType && c.branch == branch;
  });
  // Both must hold: the account was added since the last reset, and type and branch match too.
  // Authored customers therefore cannot be removed.
  if (added == added_.end() || customer == customers_.end()) {
    if (reason) *reason = "没有可删除的账号";
    return false;
  }
  customers_.erase(customer);
  added_.erase(added);
  // Its tokens go with it; a later request with one gets the expired answer from checkToken. erase
  // returns the next iterator, so the loop advances only when nothing was erased.
  for (auto it = logins_.begin(); it != logins_.end();) {
    if (it->second.account == account) it = logins_.erase(it);
    else ++it;
  }
  return true;
}

// Takes no lock: callers hold mutex_. The multiplier is odd, so different serials below 2^32 give
// different hex parts. Serial 1 of kind 0 becomes "K0-9e3779b10001".
std::string SimTradeBook::newToken(int tokenKind) {
  const uint64_t serial = ++tokenSerial_;
  return fmt::format("K{}-{:08x}{:04}", tokenKind, static_cast<uint32_t>(serial * 2654435761u), serial % 10000);
}

bool SimTradeBook::changePassword(const std::string& account, const std::string& kind, const std::string& oldPassword,
                                  const std::string& newPassword, std::string* reason) {
  auto refuse = [reason](const char* text) {
    if (reason) *reason = text;
    return false;
  };
  std::lock_guard lock(mutex_);
  auto c = std::find_if(customers_.begin(), customers_.end(), [&](const SimTradeCustomer& x) { return x.account == account; });
  if (c == customers_.end()) return refuse("资金账号不存在");
  // Kind "2" is the trade password, "1" the funds password and "0" the communication password.
  // Logins already open are not touched by a change.
  std::string* password = kind == "2" ? &c->tradePassword : kind == "1" ? &c->fundsPassword : kind == "0" ? &c->comPassword : nullptr;
  if (!password) return refuse("密码类型不正确");
  if (*password != oldPassword) return refuse("原密码错误");
  if (newPassword.empty()) return refuse("新密码不能为空");
  *password = newPassword;
  return true;
}

std::optional<std::string> SimTradeBook::login(const std::string& account, const std::string& password,
                                               const std::string& branch, int tokenKind, std::string* reason) {
  std::lock_guard lock(mutex_);
  for (const auto& c : customers_) {
    if (c.account != account) continue;
    if (c.branch != branch) {
      if (reason) *reason = "营业部代码不正确";
      return std::nullopt;
    }
    if (c.tradePassword != password) {
      if (reason) *reason = "交易密码错误";
      return std::nullopt;
    }
    std::string token = newToken(tokenKind);
    // Each login opens a new session and leaves earlier tokens of the account in place, so one
    // account can have several sessions at once.
    logins_[token] = SimTradeLogin{c.account, tokenKind, 0, 0, ++sessionSerial_};
    return token;
  }
  if (reason) *reason = "资金账号不存在";
  return std::nullopt;
}

// On a refusal errorNo and message are written without a null test, so callers must pass both.
std::optional<SimTradeLogin> SimTradeBook::checkToken(const std::string& token, int tokenKind, int* errorNo,
                                                      std::string* message) {
  std::lock_guard lock(mutex_);
  auto it = logins_.find(token);
  // The words name the login the token is of: the credit login for a credit token.
  const char* login = tokenKind == 1 ? "融资融券登录" : "交易登录";
  // A token of the wrong kind is treated like an unknown one, but it stays in logins_ and keeps
  // working for its own kind.
  if (token.empty() || it == logins_.end() || it->second.tokenKind != tokenKind) {
    *errorNo = -204009;
    *message = std::string(login) + "已失效,请重新登录";
    return std::nullopt;
  }
  if (it->second.endingError != 0) {
    *errorNo = it->second.endingError;
    *message = std::string(login) + "已被结束,请重新登录";
    // The ending number is given once per token. With the token erased, a repeat request falls
    // into the branch above and gets -204009.
    logins_.erase(it);
    return std::nullopt;
  }
  return it->second;
}

std::optional<std::string> SimTradeBook::countAnswer(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto it = logins_.find(token);
  if (it == logins_.end()) return std::nullopt;
  const SimTradeLogin counted = it->second;
  // Answers are counted per session, and only while the account has a rule, because the increment
  // comes after that test. With afterAnswers 2 the second answer marks the session's tokens, and
  // checkToken refuses the next request.
  if (auto rule = endRules_.find(counted.account);
      rule != endRules_.end() && ++sessionAnswers_[counted.session] >= rule->second.afterAnswers) {
    // The login's next request, under any of its tokens, gets the ending number.
    for (auto& [other, login] : logins_)
      if (login.session == counted.session) login.endingError = rule->second.errorNo;
  }
  if (tokenRefresh_ <= 0) return std::nullopt;
  // With a refresh of 3, the third, sixth and ninth answers on a token each bring a new one. The
  // old token stays valid and goes on counting.
  if (++it->second.answers % tokenRefresh_ != 0) return std::nullopt;
  // Copied after the ending mark is set, so a fresh token of an ended session is refused too. It
  // keeps the session number and starts its own answer count at 0.
  SimTradeLogin fresh = it->second;
  fresh.answers = 0;
  std::string next = newToken(fresh.tokenKind);
  logins_[next] = fresh;
  return next;
}

// Opens an ordinary (kind 0) login on the strength of a live credit login (kind 1) of the same
// account, plus the trade password.
std::optional<std::string> SimTradeBook::collateralLogin(const std::string& creditToken, const std::string& account,
                                                         const std::string& password, std::string* reason) {
  std::lock_guard lock(mutex_);
  auto credit = logins_.find(creditToken);
  if (creditToken.empty() || credit == logins_.end() || credit->second.tokenKind != 1 ||
      credit->second.endingError != 0) {
    if (reason) *reason = "信用账户未登录";
    return std::nullopt;
  }
  if (credit->second.account != account) {
    if (reason) *reason = "客户号与信用账户不符";
    return std::nullopt;
  }
  auto c = std::find_if(customers_.begin(), customers_.end(), [&](const SimTradeCustomer& x) { return x.account == account; });
  if (c == customers_.end() || c->tradePassword != password) {
    if (reason) *reason = "交易密码错误";
    return std::nullopt;
  }
  std::string token = newToken(0);
  // Gets a session of its own, so its answers are counted apart from those of the credit login.
  // The collateral mark is what renewCollateral looks for.
  SimTradeLogin login{account, 0, 0, 0, ++sessionSerial_};
  login.collateral = true;
  logins_[token] = login;
  return token;
}

// Gives another kind 0 token for the same session and leaves the old one valid. Unknown, ended and
// non-collateral tokens yield nothing.
std::optional<std::string> SimTradeBook::renewCollateral(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto it = logins_.find(token);
  if (it == logins_.end() || !it->second.collateral || it->second.endingError != 0) return std::nullopt;
  SimTradeLogin fresh = it->second;
  fresh.answers = 0;
  std::string next = newToken(0);
  logins_[next] = fresh;
  return next;
}

// Marks the account's tokens instead of erasing them, so that checkToken can still answer with
// errorNo on their next use.
void SimTradeBook::endLogin(const std::string& account, int errorNo) {
  std::lock_guard lock(mutex_);
  for (auto& [token, login] : logins_)
    if (login.account == account) login.endingError = errorNo;
}

void SimTradeBook::failNext(int action, int count, std::string errorNo, std::string message) {
  std::lock_guard lock(mutex_);
  if (count <= 0) {
    failures_.erase(action);
    return;
  }
  // Replaces a failure already planned for the action; the counts do not add up.
  failures_[action] = SimTradeFailure{count, std::move(errorNo), std::move(message)};
}

std::optional<SimTradeFailure> SimTradeBook::takeFailure(int action) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(action);
  if (it == failures_.end()) return std::nullopt;
  // Copied before the count goes down, as the entry may be erased next. With a count of 2, two
  // calls return the failure and the third returns nothing.
  SimTradeFailure out = it->second;
  if (--it->second.remaining <= 0) failures_.erase(it);
  return out;
}

void SimTradeBook::setTokenRefresh(int n) {
  std::lock_guard lock(mutex_);
  // Zero or less turns refreshing off; countAnswer tests for it before taking the remainder.
  tokenRefresh_ = n;
}

// A count of zero or less drops the rule. Endings already marked on tokens stay, as do the answers
// counted so far for a session.
void SimTradeBook::endLoginAfter(const std::string& account, int n, int errorNo) {
  std::lock_guard lock(mutex_);
  if (n <= 0) {
    endRules_.erase(account);
    return;
  }
  endRules_[account] = SimTradeEndRule{n, errorNo};
}

void SimTradeBook::setAnswerDelay(double seconds, int action) {
  std::lock_guard lock(mutex_);
  if (seconds <= 0) {
    // Removing an action's own delay makes it fall back to the one of action 0, if that is set.
    delays_.erase(action);
    return;
  }
  delays_[action] = seconds;
}

double SimTradeBook::answerDelay(int action) const {
  std::lock_guard lock(mutex_);
  // The action's own delay comes first, then the general one stored under action 0, then none.
  // With 2 seconds for 0 and 5 for 126, action 126 waits 5 and 127 waits 2.
  if (auto it = delays_.find(action); it != delays_.end()) return it->second;
  if (auto it = delays_.find(0); it != delays_.end()) return it->second;
  return 0;
}

// The same Beijing calendar and YYYYMMDD form as the generated history, so new entries sort and
// filter together with it.
std::string SimTradeBook::today() { return tradeBookDate(tradeBookDay()); }

}  // namespace sim
