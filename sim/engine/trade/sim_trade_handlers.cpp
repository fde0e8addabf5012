/*
 * Answers a client's trading requests from the shared trading book: logins, account and password
 * changes, bank lists and cash figures. tradeHandlers pairs action numbers with handlers, each
 * wrapped by simTradeGuarded, which takes a forced failure, checks the token, runs the work, then
 * adds a renewed token and the delay. The work functions read request fields, call the book and
 * return named fields, with tables packed into one string by simTradeGrid. They keep no state of
 * their own; what lasts between requests lives in the book. Work for an action outside
 * simTradePreLoginActions gets a checked login.
 */
#include "sim/engine/trade/sim_trade_handlers.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "sim/engine/sim_market.h"

namespace sim {

namespace {

// Two fixed decimals, so 1234.5 becomes "1234.50" and zero becomes "0.00".
std::string tradeMoney(double value) { return fmt::format("{:.2f}", value); }

// Every code other than USD and HKD, an empty one included, is shown as RMB.
std::string tradeCurrencyName(const std::string& code) {
  if (code == "USD") return "美元";
  if (code == "HKD") return "港币";
  return "人民币";
}

// 112 (ordinary) and 432 (credit login only, "2" trade / "1" funds password): the password of
// the kind changes when the old one is right.
SimAnswer tradeChangePassword(SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request, int action) {
  if (auto missing = simTradeMissingField(request, {"PASSWORDTYPE", "password", "NewPassword"})) return *missing;
  // The error number is built from the action: 112 gives -112001 and 432 gives -432001.
  const std::string failed = std::to_string(-action * 1000 - 1);
  const std::string kind = request.field("PASSWORDTYPE");
  // Only 432 is narrowed here, to a credit login and kinds "1" and "2". For 112 the kind goes to
  // the book as it came, and the book refuses an unknown one. When both conditions fail, the
  // message about the login wins.
  if (action == 432 && (login.tokenKind != 1 || (kind != "1" && kind != "2")))
    return SimAnswer().set("ErrorNo", failed).set("ErrorMessage", login.tokenKind != 1 ? "非信用账户" : "密码类型不正确");
  std::string reason;
  if (!book.changePassword(login.account, kind, request.field("password"), request.field("NewPassword"), &reason))
    return SimAnswer().set("ErrorNo", failed).set("ErrorMessage", reason);
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "密码修改成功");
}

// 100 / 104: the login. `credit` is true for 104 (credit token kind).
SimAnswer tradeLoginAnswer(SimTradeBook& book, const SimRequest& request, bool credit) {
  // The branch is not asked for yet, because the collateral login below works without one; YybCode
  // is required only once that path is ruled out.
  if (auto missing = simTradeMissingField(request, {"account", "password"})) return *missing;
  // The collateral pre-login: 100 under the credit session's token (tokentype "1") logs the
  // customer's ordinary side in for collateral transfers only.
  if (!credit && request.field("tokentype") == "1") {
    std::string reason;
    // The request's Token is the live credit token here, while account and password are those of
    // the ordinary side. Action 100 is in the pre-login set, so the guard has not checked this
    // token and collateralLogin must do it.
    auto token = book.collateralLogin(request.field("Token"), request.field("account"), request.field("password"), &reason);
    if (!token) return SimAnswer().set("ErrorNo", "-100003").set("ErrorMessage", reason);
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "登录成功").set("Token", *token);
  }
  if (auto missing = simTradeMissingField(request, {"YybCode"})) return *missing;
  const std::string account = request.field("account");
  // An unknown account is not refused at this point: the type test is skipped and book.login below
  // gives the reason. So found may be empty until a token has been issued.
  auto found = book.customer(account);
  const std::string type = request.field("accounttype");
  // 100 logs in ordinary accounts, 104 credit ones (with "RZRQZJACCOUNT" or no type).
  if (found && ((credit && found->accountType != "RZRQZJACCOUNT") ||
                (!credit && found->accountType == "RZRQZJACCOUNT") ||
                (!type.empty() && type != found->accountType))) {
    return SimAnswer().set("ErrorNo", "-100002").set("ErrorMessage", "账号类型不正确");
  }
  std::string reason;
  // The last number is the token kind, 1 for credit and 0 for ordinary. Later requests must send
  // the same kind as tokentype, since the guard passes it to checkToken.
  auto token = book.login(account, request.field("password"), request.field("YybCode"), credit ? 1 : 0, &reason);
  if (!token) return SimAnswer().set("ErrorNo", "-100001").set("ErrorMessage", reason);
  // Reached only after the book accepted the account, which is why found is read without another
  // test. It is the copy taken before the login.
  const SimTradeCustomer& c = *found;
  SimAnswer answer;
  answer.set("ErrorNo", "0").set("ErrorMessage", "登录成功");
  if (request.field("needmobile") == "1") answer.set("mobileno", c.mobile);
  // The first fund account stands for the customer; a customer without one, such as an account
  // just opened through 208, is shown under the account number itself.
  answer.set("FundAccount", c.fundAccounts.empty() ? c.account : c.fundAccounts.front())
      .set("Token", *token)
      .set("creditfund", credit ? "1" : "0")
      .set("UserCode", c.account)
      .set("KHBranch", c.branch)
      .set("CLIENT_RIGHTS", c.clientRights)
      .set("UserName", c.userName)
      .set("Score", "0")
      .set("UserLevel", "1")
      .set("LastLoginTime", SimTradeBook::today() + " 09:30:00")
      .set("lastnetAddr", "127.0.0.1")
      .set("YLXX", "")
      .set("LoginEcho", "")
      .set("OsKey", "")
      .set("sysnodeid", "1");
  std::vector<std::vector<std::string>> rows = {
      {"银行代码", "银行名称", "币种代码", "币种", "资金账号", "股东", "密码标志"}};
  // The cell order must match the title row and the index fields set below. The empty sixth cell
  // keeps the password flag in the seventh column.
  for (const SimTradeBank& bank : c.banks) {
    rows.push_back({bank.code, bank.name, bank.currency, tradeCurrencyName(bank.currency), bank.fundAccount, "",
                    bank.flag});
  }
  answer.set("Grid", simTradeGrid(rows))
      .set("bankIndex", "0")
      .set("banknameIndex", "1")
      .set("CurrencyCodeIndex", "2")
      .set("CurrencyIndex", "3");
  return answer;
}

// 340: the customer's fund accounts with their banks, after a title row (the client reads
// the rows from row 1 on).
SimAnswer tradeMoreAccounts(SimTradeBook& book, const SimTradeLogin& login) {
  // This is a copy, so the rows come from one moment of the book. It is read without a test, so
  // login must name an account the book holds.
  auto c = book.customer(login.account);
  std::vector<std::vector<std::string>> rows = {{"资金账号", "银行代码", "银行名称", "币种代码", "币种", "密码标志"}};
  for (const SimTradeBank& bank : c->banks) {
    rows.push_back({bank.fundAccount, bank.code, bank.name, bank.currency, tradeCurrencyName(bank.currency),
                    bank.flag});
  }
  // The index fields give each column's position in the grid, counted from 0. The order differs
  // from the login's grid: the fund account comes first here, so bankIndex is 1 instead of 0.
  // Moving a column means changing its index too.
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("FundAccount", c->fundAccounts.empty() ? c->account : c->fundAccounts.front())
      .set("Grid", simTradeGrid(rows))
      .set("fundaccountIndex", "0")
      .set("bankIndex", "1")
      .set("banknameIndex", "2")
      .set("CurrencyCodeIndex", "3")
      .set("CurrencyIndex", "4")
      .set("PasswordIdentifyIndex", "5");
}

// 200: the securities companies, code and name (every row is data).
SimAnswer tradeCompanies(SimTradeBook& book) {
  std::vector<std::vector<std::string>> rows;
  for (const SimTradeCompany& c : book.companies()) rows.push_back({c.code, c.name});
  return SimAnswer().set("ErrorNo", "0").set("Grid", simTradeGrid(rows));
}

// 201: a company's branches, whether its accounts need a communication password, and the
// account types as "CODE|NAME|" lines.
SimAnswer tradeCompanyDetail(SimTradeBook& book, const SimRequest& request) {
  if (auto missing = simTradeMissingField(request, {"YybCode"})) return *missing;
  auto company = book.company(request.field("YybCode"));
  if (!company) return SimAnswer().set("ErrorNo", "-100003").set("ErrorMessage", "证券公司不存在");
  std::vector<std::vector<std::string>> rows;
  // One flag covers the whole company: a single branch with a non-zero kind is enough to turn it
  // to "1", even when the others need no communication password.
  bool comPassword = false;
  for (const SimTradeBranch& b : company->branches) {
    rows.push_back({b.code, b.name});
    comPassword = comPassword || b.comPasswordKind != 0;
  }
  std::string types;
  for (const SimTradeAccountType& t : book.accountTypes()) types += t.code + "|" + t.name + "|\r\n";
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ComPassword", comPassword ? "1" : "0")
      .set("Grid", simTradeGrid(rows))
      .set("accounttype", types);
}

// 208: opens the account at the branch, so it can log in afterwards.
SimAnswer tradeAddAccount(SimTradeBook& book, const SimRequest& request) {
  if (auto missing = simTradeMissingField(request, {"account", "password", "accounttype", "yybcode"})) return *missing;
  std::string reason;
  // ComPassword is passed on without being among the required fields. The book itself refuses an
  // existing account, an unknown branch or type, and an empty account or password.
  if (!book.addAccount(request.field("account"), request.field("accounttype"), request.field("yybcode"),
                       request.field("password"), request.field("ComPassword"), &reason)) {
    return SimAnswer().set("ErrorNo", "-100004").set("ErrorMessage", reason);
  }
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "添加账号成功");
}

// 207: the saved-account list of the device: every account of the book (the authored
// customers in the book's order, ordinary and credit mixed, then the added ones), each
// row the account, its type, branch code and name, communication-password kind, the
// customer id and the customer's name (a last cell, so the id stays second to last).
SimAnswer tradeSavedAccounts(SimTradeBook& book) {
  // Customers carry only a branch code, so the names of all companies' branches are gathered
  // first. When two branches share a code, emplace keeps the first name; a code found nowhere
  // gives an empty name cell.
  std::map<std::string, std::string> branchNames;
  for (const SimTradeCompany& company : book.companies())
    for (const SimTradeBranch& branch : company.branches) branchNames.emplace(branch.code, branch.name);
  std::vector<std::vector<std::string>> rows;
  for (const SimTradeCustomer& c : book.customers()) {
    const auto name = branchNames.find(c.branch);
    rows.push_back({c.account, c.accountType, c.branch, name == branchNames.end() ? std::string() : name->second,
                    std::to_string(c.comPasswordKind), c.account, c.userName});
  }
  return SimAnswer().set("ErrorNo", "0").set("Grid", simTradeGrid(rows));
}

// 209: removes an account opened through 208.
SimAnswer tradeRemoveAccount(SimTradeBook& book, const SimRequest& request) {
  if (auto missing = simTradeMissingField(request, {"YybCode", "account", "accounttype"})) return *missing;
  std::string reason;
  if (!book.removeAddedAccount(request.field("account"), request.field("accounttype"), request.field("YybCode"),
                               &reason)) {
    return SimAnswer().set("ErrorNo", "-100005").set("ErrorMessage", reason);
  }
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "删除账号成功");
}

// A holding's value at the market's current quote; at its cost when the market has no
// quote for it.
double tradeHoldingValue(const SimTradeHolding& holding, const SimMarket& market) {
  const double quantity = static_cast<double>(holding.quantity);
  if (const SimStock* stock = findSimStock(holding.code)) {
    if (auto quote = simDayQuote(*stock, market.now()); quote && quote->last > 0) {
      // Quotes are whole-number prices scaled by 1000, or by 10000 for funds. With 200 units and a
      // last price of 10500, a stock is worth 2100 and a fund 210. A last price of zero or less
      // counts as no quote and falls through to the cost.
      return quantity * quote->last / (quote->fund ? 10000.0 : 1000.0);
    }
  }
  return quantity * holding.cost;
}

// 116: funds per currency; the title row only for the first window.
SimAnswer tradeFunds(SimTradeBook& book, const SimTradeLogin& login, const SimRequest& request,
                     const SimMarket& market) {
  auto c = book.customer(login.account);
  double marketValue = 0;
  // Sums the holdings once for the whole customer; the total is put on the RMB row alone, so it is
  // not counted again under another currency.
  for (const SimTradeHolding& h : c->holdings) marketValue += tradeHoldingValue(h, market);
  std::vector<std::vector<std::string>> rows;
  const std::string start = request.field("StartPos");
  // StartPos decides only about the title row; the currency rows below are sent whatever its
  // value.
  if (start.empty() || start == "0") rows.push_back({"币种", "资金余额", "可用资金", "冻结资金", "可取资金", "市值", "总资产"});
  for (const auto& [currency, cash] : c->cash) {
    const double value = currency == "RMB" ? marketValue : 0;
    // Resting buy orders hold part of the cash: neither usable nor to be drawn.
    const auto held = c->frozenCash.find(currency);
    const double frozen = held == c->frozenCash.end() ? 0.0 : held->second;
    // With cash 1000, frozen 200 and holdings worth 500, the RMB row reads 1000.00, 800.00,
    // 200.00, 800.00, 500.00, 1500.00. Frozen cash still belongs to the customer, so the total is
    // built from the full cash.
    rows.push_back({tradeCurrencyName(currency), tradeMoney(cash), tradeMoney(cash - frozen), tradeMoney(frozen),
                    tradeMoney(cash - frozen), tradeMoney(value), tradeMoney(cash + value)});
  }
  // MaxCount counts the currencies and leaves out the title row.
  return SimAnswer().set("ErrorNo", "0").set("Grid", simTradeGrid(rows)).set("MaxCount", std::to_string(c->cash.size()));
}

}  // namespace

// Actions that run without a token check. Their work receives a null login and their answers are
// not counted, so an action whose work reads the login must stay out of this set.
const std::set<int>& simTradePreLoginActions() {
  static const std::set<int> actions = {100, 104, 200, 201, 207, 208, 209, 41040, 46};
  return actions;
}

// Rows are joined by line breaks with none after the last: {"a","b"} and {"c",""} give "a|b|", a
// break, then "c||". Cells are written as they are, so a cell must not contain a bar or a line
// break. No rows give an empty string.
std::string simTradeGrid(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r) out += "\r\n";
    // Each cell ends with "|" (the reader drops one final bar), so an empty last cell
    // still counts as a column.
    for (const std::string& cell : rows[r]) {
      out += cell;
      out += '|';
    }
  }
  return out;
}

// Only field names are changed; values such as tokens and messages keep their case. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
SimAnswer simTradeUpper(SimAnswer answer) {
  for (auto& [name, value] : answer.fields)
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return answer;
}

// Returns the error answer for the first absent name in the order listed, or nothing when all are
// there. Names match without regard to case, so "yybcode" satisfies "YybCode". A field with an
// empty value counts as present; judging the value is left to the caller. The sizes are compared
// first so that std::equal cannot run past the end of name.
std::optional<SimAnswer> simTradeMissingField(const SimRequest& request, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    bool present = false;
    for (const auto& [key, value] : request.fields) {
      if (key.size() == std::string_view(name).size() &&
          std::equal(key.begin(), key.end(), name, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        present = true;
    }
    if (!present) {
      return SimAnswer().set("ErrorNo", "-100").set("ErrorMessage", fmt::format("缺少字段:{}", name));
    }
  }
  return std::nullopt;
}

// Wraps the work of one action in the steps shared by all rows. The returned handler holds its own
// reference to the book, which therefore lives as long as the handler does.
SimHandler simTradeGuarded(std::shared_ptr<SimTradeBook> book, int action, SimTradeWork work) {
  return [book, action, work = std::move(work)](const SimRequest& request) {
    // Comes before the token check, so a forced failure also answers a request with a dead token.
    // It uses up one pending failure, and the request neither runs the work nor counts as an
    // answer.
    if (auto failure = book->takeFailure(action)) {
      SimAnswer answer = SimAnswer().set("ErrorNo", failure->errorNo).set("ErrorMessage", failure->message);
      answer.delaySeconds = book->answerDelay(action);
      return simTradeUpper(std::move(answer));
    }
    const std::string token = request.field("Token");
    std::optional<SimTradeLogin> login;
    if (!simTradePreLoginActions().contains(action)) {
      int errorNo = 0;
      std::string message;
      // atoi turns an empty or non-numeric tokentype into 0, the ordinary kind.
      const int kind = std::atoi(request.field("tokentype").c_str());
      login = book->checkToken(token, kind, &errorNo, &message);
      if (!login) {
        SimAnswer refused = SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
        refused.delaySeconds = book->answerDelay(action);
        return simTradeUpper(std::move(refused));
      }
    }
    // The work sees a null pointer for pre-login actions and otherwise a pointer to this request's
    // copy of the login, valid only during the call.
    SimAnswer answer = work(request, login ? &*login : nullptr);
    if (!simTradePreLoginActions().contains(action)) {
      // Counting follows the work, so an error answer from the work, such as a missing field,
      // counts as well. Refused tokens returned earlier and do not.
      if (auto fresh = book->countAnswer(token)) answer.set("Token", *fresh);
      // A collateral token is renewed by every stock list and shareholder answer.
      if (login && login->collateral && (action == 117 || action == 151))
        if (auto fresh = book->renewCollateral(token)) answer.set("Token", *fresh);
    }
    // The delay is only noted in the answer; nothing waits here. The early returns above set it
    // too, so failures and refusals are held back like normal answers.
    answer.delaySeconds = book->answerDelay(action);
    return simTradeUpper(std::move(answer));
  };
}

namespace {

// Action 41047: the inbox page's "clear" ("id" "!" for every message). The messages live
// on the server with the login; the guard has checked the login, so the answer confirms.
SimAnswer tradeClearInbox(const SimRequest& request) {
  // Only the presence of id is checked; its value is not read and the book is not touched.
  if (auto missing = simTradeMissingField(request, {"id"})) return *missing;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "收件箱已清空");
}

}  // namespace

// Uses a market of its own, built with the default settings; pass one to the other overload when
// funds must be valued at the quotes other handlers share.
std::vector<SimHandlerRow> tradeHandlers(std::shared_ptr<SimTradeBook> book) {
  return tradeHandlers(std::move(book), std::make_shared<const SimMarket>());
}

std::vector<SimHandlerRow> tradeHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<const SimMarket> market) {
  std::vector<SimHandlerRow> rows;
  // Each lambda captures the shared pointer by value because it runs long after this function has
  // returned. The action number is given twice, to the row and to the guard, and the two must
  // agree: the guard uses its own for failures, the token check and delays.
  rows.push_back({100, "trading login", simTradeGuarded(book, 100, [book](const SimRequest& r, const SimTradeLogin*) {
                    return tradeLoginAnswer(*book, r, false);
                  })});
  rows.push_back({104, "credit trading login", simTradeGuarded(book, 104, [book](const SimRequest& r, const SimTradeLogin*) {
                    return tradeLoginAnswer(*book, r, true);
                  })});
  // The login is dereferenced without a test, which holds because 340 is not a pre-login action.
  // The same goes for 112, 432 and 116 below.
  rows.push_back({340, "more accounts", simTradeGuarded(book, 340, [book](const SimRequest&, const SimTradeLogin* login) {
                    return tradeMoreAccounts(*book, *login);
                  })});
  rows.push_back({200, "securities companies", simTradeGuarded(book, 200, [book](const SimRequest&, const SimTradeLogin*) {
                    return tradeCompanies(*book);
                  })});
  rows.push_back({201, "branches and account types",
                  simTradeGuarded(book, 201, [book](const SimRequest& r, const SimTradeLogin*) {
                    return tradeCompanyDetail(*book, r);
                  })});
  rows.push_back({208, "add account", simTradeGuarded(book, 208, [book](const SimRequest& r, const SimTradeLogin*) {
                    return tradeAddAccount(*book, r);
                  })});
  rows.push_back({207, "saved accounts", simTradeGuarded(book, 207, [book](const SimRequest&, const SimTradeLogin*) {
                    return tradeSavedAccounts(*book);
                  })});
  rows.push_back({209, "remove account", simTradeGuarded(book, 209, [book](const SimRequest& r, const SimTradeLogin*) {
                    return tradeRemoveAccount(*book, r);
                  })});
  // Both password actions share one function; the captured action selects the credit-only rules
  // and the error number.
  for (int action : {112, 432}) {
    rows.push_back({action, action == 112 ? "change password" : "change credit password",
                    simTradeGuarded(book, action, [book, action](const SimRequest& r, const SimTradeLogin* login) {
                      return tradeChangePassword(*book, *login, r, action);
                    })});
  }
  rows.push_back({116, "funds", simTradeGuarded(book, 116, [book, market](const SimRequest& r, const SimTradeLogin* login) {
                    return tradeFunds(*book, *login, r, *market);
                  })});
  rows.push_back({41047, "clear the inbox", simTradeGuarded(book, 41047, [](const SimRequest& r, const SimTradeLogin*) {
                    return tradeClearInbox(r);
                  })});
  return rows;
}

}  // namespace sim
