// qzr-sim's trading book: the securities company, its branches and account types, the
// customers (passwords, fund accounts, shareholder accounts, cash per currency, holdings,
// linked banks), a seeded history of past business, the live login tokens and the test
// controls (end a login, error answers for the next requests of an action, a fresh token
// every N answers). Later trading services add their state beside the customers.
//
// One object per simulator, shared by the trading rows; answers run on the simulator's
// handler threads, so every member is used under the book's lock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/value.h"

namespace sim {

struct SimTradeBank {
  std::string code, name, currency, flag, password, fundAccount;
  double balance = 0;
};

struct SimTradeHolding {
  std::string code;
  int64_t quantity = 0;
  double cost = 0;
  int64_t frozen = 0;       // held by resting sell orders
  int64_t boughtToday = 0;  // bought on the current sim day: sellable from the next one
  int64_t sellable() const { return quantity - frozen - boughtToday; }
};

struct SimTradeCustomer {
  std::string account, accountType, branch;
  std::string tradePassword, fundsPassword, comPassword;
  int comPasswordKind = 0;
  std::vector<std::string> fundAccounts;
  std::string userName, clientRights, mobile;
  std::map<std::string, std::string> shareholders;  // SHACCOUNT, SZACCOUNT, SBACCOUNT
  std::map<std::string, double> cash;               // RMB, USD, HKD
  std::map<std::string, double> frozenCash;         // held by resting buy orders
  // The part of cash the fund accounts after the first hold, per currency (the first holds
  // the rest); moved by transfers between the customer's fund accounts.
  std::map<std::string, std::map<std::string, double>> fundAccountCash;
  std::vector<SimTradeHolding> holdings;
  std::vector<SimTradeBank> banks;
};

// One past business record: "order", "trade", "transfer" or "delivery". A transfer's code is
// the bank's, its amount negative when the money went to the bank, its quantity the serial
// number (0 for the seeded history) and currency its currency code (empty: RMB).
struct SimTradeHistoryEntry {
  std::string kind, account, date, code;  // date "YYYYMMDD"
  int64_t quantity = 0;
  double price = 0, amount = 0;
  std::string currency;
  bool operator==(const SimTradeHistoryEntry&) const = default;
};

struct SimTradeLogin {
  std::string account;
  int tokenKind = 0;    // 0 ordinary, 1 credit
  int endingError = 0;  // non-zero: the login was ended; its next request gets this number
  int answers = 0;      // answers given under this token (for the token refresh)
  uint64_t session = 0; // the login this token belongs to (refreshed tokens share it)
  bool collateral = false;  // the ordinary side of a credit customer, for collateral transfers
};

// A standing rule: every login of the account ends once this many requests were answered
// under it; its next request gets errorNo.
struct SimTradeEndRule {
  int afterAnswers = 0;
  int errorNo = -204009;
};

// A branch of the securities company; comPasswordKind non-zero: its accounts log in with a
// communication password.
struct SimTradeBranch {
  std::string code, name;
  int comPasswordKind = 0;
};

struct SimTradeCompany {
  std::string code, name;
  std::vector<SimTradeBranch> branches;
};

struct SimTradeAccountType {
  std::string code, name;
  int tokenKind = 0;
};

struct SimTradeFailure {
  int remaining = 0;
  std::string errorNo, message;
};

class SimTradeBook {
public:
  // Reads resources/sim/trading-book.json on first use; the history seed is 1.
  SimTradeBook();

  // The authored data again, no logins, no controls, history from the seed.
  void reset(uint32_t seed = 1);
  // Loads another book file; false and *error when it cannot be read.
  bool load(const std::string& path, std::string* error = nullptr);

  // Copies of the state, for tests and the command line.
  std::vector<SimTradeCustomer> customers() const;
  std::optional<SimTradeCustomer> customer(const std::string& account) const;
  std::vector<SimTradeHistoryEntry> history() const;
  std::map<std::string, SimTradeLogin> logins() const;  // by token
  std::vector<SimTradeCompany> companies() const;
  std::optional<SimTradeCompany> company(const std::string& code) const;
  std::vector<SimTradeAccountType> accountTypes() const;

  // Opens a customer account at a branch (the add-account request): the account, its type
  // and passwords; no money and no holdings. Nothing, with *reason, for an account that
  // exists, an unknown branch or account type, or an empty account or password.
  bool addAccount(const std::string& account, const std::string& accountType, const std::string& branch,
                  const std::string& password, const std::string& comPassword, std::string* reason);
  // Removes an account added by addAccount (authored customers stay); its logins end.
  bool removeAddedAccount(const std::string& account, const std::string& accountType, const std::string& branch,
                          std::string* reason);

  // Changes one password of a customer after checking the old one: kind "2" the trade
  // password (the next login needs the new one), "1" the funds password (bank transfers
  // check it), "0" the communication password. False, with *reason, for an unknown account
  // or kind, a wrong old password or an empty new one.
  bool changePassword(const std::string& account, const std::string& kind, const std::string& oldPassword,
                      const std::string& newPassword, std::string* reason);

  // Logs a customer in; the token or nothing (wrong account, type or password).
  // *reason says which.
  std::optional<std::string> login(const std::string& account, const std::string& password,
                                   const std::string& branch, int tokenKind, std::string* reason);
  // The live login of a token of the given kind; errorNo/message set when it is refused.
  std::optional<SimTradeLogin> checkToken(const std::string& token, int tokenKind, int* errorNo,
                                          std::string* message);
  // Counts an answer under the token; a fresh token of the same login when the refresh
  // period is reached (the old token stays valid).
  std::optional<std::string> countAnswer(const std::string& token);
  // The collateral pre-login: under a live credit token, the customer's ordinary trading
  // password gives an ordinary token (kind 0) marked collateral; nothing and *reason for a
  // dead credit token, another customer or a wrong password.
  std::optional<std::string> collateralLogin(const std::string& creditToken, const std::string& account,
                                             const std::string& password, std::string* reason);
  // A fresh token for a live collateral token (the old one stays valid); nothing for others.
  std::optional<std::string> renewCollateral(const std::string& token);

  // Controls.
  // Ends every login of the account: its next request gets errorNo (-204009 by default).
  void endLogin(const std::string& account, int errorNo = -204009);
  // The next count requests of action get this error answer.
  void failNext(int action, int count, std::string errorNo, std::string message);
  // Takes one pending failure of the action.
  std::optional<SimTradeFailure> takeFailure(int action);
  // A fresh token every n answers of a login (0: never).
  void setTokenRefresh(int n);
  // Every login of the account ends after n answered requests (each new login counts
  // afresh); n 0 removes the rule. For the command line, where no test can call endLogin
  // at the right moment.
  void endLoginAfter(const std::string& account, int n, int errorNo = -204009);
  // Every trading answer of the action (0: of every action without a delay of its own) is
  // held back this many seconds of the book's clock, sys::Clock; 0 removes the delay.
  void setAnswerDelay(double seconds, int action = 0);
  // The delay of the action's answers.
  double answerDelay(int action) const;

  // Runs change on the customer under the book's lock; false for an unknown account.
  bool updateCustomer(const std::string& account, const std::function<void(SimTradeCustomer&)>& change);
  // Adds records to the history (the day's orders and trades at the day's end).
  void addHistory(const std::vector<SimTradeHistoryEntry>& entries);

  // The book's day: sys::Clock::now() as "YYYYMMDD" (local calendar of the market).
  static std::string today();

private:
  void generateHistory(uint32_t seed);
  std::string newToken(int tokenKind);

  mutable std::mutex mutex_;
  std::string path_;
  std::vector<SimTradeCustomer> authored_;
  std::vector<SimTradeCompany> companies_;
  std::vector<SimTradeAccountType> accountTypes_;
  std::vector<std::string> added_;  // accounts opened by addAccount
  std::vector<SimTradeCustomer> customers_;
  std::vector<SimTradeHistoryEntry> history_;
  std::map<std::string, SimTradeLogin> logins_;
  std::map<int, SimTradeFailure> failures_;
  int tokenRefresh_ = 0;
  uint64_t tokenSerial_ = 0;
  uint64_t sessionSerial_ = 0;
  std::map<uint64_t, int> sessionAnswers_;          // answers per login, for the end rules
  std::map<std::string, SimTradeEndRule> endRules_;  // by account
  std::map<int, double> delays_;                     // by action, 0 for every action
};

// The default book file (resources folder).
std::string simTradeBookPath();
// Reads a JSON file whose top level is an object into `root`; otherwise false, and `error`
// says why ("cannot read PATH", or "not a WHAT: PATH").
bool simReadJsonObject(const std::string& path, const std::string& what, sys::Value& root, std::string* error);

}  // namespace sim
