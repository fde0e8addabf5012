// qzr-sim's credit ledger: the margin (credit) accounts of the trading book's credit
// customers (account type "RZRQZJACCOUNT"): the credit fund account and its shareholder
// accounts, cash, financing and lending limits, holdings, financing contracts (amount,
// interest) and lending contracts (shares), the day's orders, the history of orders, trades
// and flows, the financing-target, lending-target and collateral lists and the stocks with a
// delisting notice, collateral transfers, non-trade transfer orders and repaid contracts. It
// answers the margin order form's code information (the largest quantity per order kind) and
// orders, the cancels, and gives the query rows (sim_credit_queries.h) a consistent view.
//
// Orders follow the stock orders' rules (price band, lots of 100, a limit through the best
// opposite price fills at once at that price, otherwise it rests as "已报"; bought shares are
// sellable from the next sim day) and freeze cash, shares, financing limit or lending quota.
// Fills by CREDITTYPE: 1 buy with cash; 2 sell for cash; 3 financing buy (a financing
// contract); 4 lending sell (a lending contract, proceeds restricted); 5 buy to return
// (lending contracts shrink); 6 sell to repay (financing contracts shrink first, interest
// before principal). At a new sim day resting orders expire, releasing what they froze,
// interest accrues and the day's orders and trades move to the history.
//
// One object per simulator; rows run on the handler threads, so all state is under the
// ledger's lock (it asks the stock orders for quotes under it, never the other way).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_orders.h"

namespace sim {

struct SimCreditHolding {
  std::string code;
  int64_t quantity = 0;
  int64_t frozen = 0;       // held by resting sell orders
  int64_t boughtToday = 0;  // sellable from the next sim day
  double cost = 0;
  int64_t sellable() const { return quantity - frozen - boughtToday; }
};

struct SimCreditFinancing {
  std::string contract, code, date;
  int64_t quantity = 0;
  double amount = 0;    // principal still owed
  double interest = 0;  // interest still owed
  int64_t opened = 0;   // shares bought when it was opened
  double openedAmount = 0;
};

struct SimCreditLending {
  std::string contract, code, date;
  int64_t quantity = 0;  // shares still owed
  double price = 0;      // the lending sell's price (for the quota)
  double interest = 0;
  int64_t opened = 0;    // shares lent when it was opened
};

struct SimCreditTarget {
  std::string code;
  double ratio = 0;  // margin ratio of a target, discount rate of a collateral
};

struct SimCreditDelisting {
  std::string code;
  int flag = 1;  // -1 may not be ordered, 0 ordered after the notice
  std::string notice;
};

// One past record: "order", "trade", "flow" (cash movement), "debt" (a debt opened or repaid),
// "allot" (new-share allotment numbers: quantity numbers from the one in remark) or "win"
// (new shares won: quantity shares at price).
struct SimCreditRecord {
  std::string kind, date, code;
  int creditType = 0;
  int64_t quantity = 0;
  double price = 0, amount = 0;
  std::string remark;
  std::string contract{};
  bool operator==(const SimCreditRecord&) const = default;
};

// A collateral transfer or a non-trade transfer order: pending ("已报") until the day ends,
// then "已成"; "已撤" once cancelled.
struct SimCreditTransfer {
  std::string serial, date, code, shareholder, business;
  int64_t quantity = 0;
  std::string state;
  bool booked = false;  // moved on both sides when placed (430): the day's end only settles it
  bool pending() const { return state == "已报"; }
};

// A financing ("financing") or lending ("lending") contract repaid in full.
struct SimCreditClosed {
  std::string kind, contract, code, openDate, closeDate;
  int64_t quantity = 0;
  double amount = 0, interest = 0;
};

// A shareholder meeting voted on the exchange's network under a vote code of its own (the
// stock's code is for trading): the name shown for the code, the stock, the shareholder
// account type that votes, and the motions, each named by its vote price ("1.00" the first).
struct SimShareholderMeeting {
  struct Motion {
    std::string price, title;
  };
  std::string code, name, stock, accountType;
  std::vector<Motion> motions;
};

// One vote given: the credit account, its shareholder account, the vote code, the motion's
// price and the choice (1 for, 2 against, 3 abstain).
struct SimShareholderVote {
  std::string account, shareholder, code, motion;
  int choice = 0;
  bool operator==(const SimShareholderVote&) const = default;
};

// The meetings of a book file's "meetings" list.
std::vector<SimShareholderMeeting> simShareholderMeetingsFromJson(const sys::Value& root);

struct SimCreditOrder {
  std::string contract, date, account, shareholder, accountType, code, name;
  int creditType = 1;
  char direction = 'B';
  double price = 0;
  int64_t quantity = 0, filled = 0;
  double frozenCash = 0, frozenFinancing = 0, frozenLending = 0;
  std::string state;  // "已报", "部成", "已成", "已撤", "部撤", "已过期"
  bool open() const { return state == "已报" || state == "部成"; }
};

struct SimCreditAccount {
  std::string account, fundAccount;
  std::map<std::string, std::string> shareholders;  // SHACCOUNT, SZACCOUNT
  double cash = 0, frozenCash = 0;
  double financingLimit = 0, lendingLimit = 0;
  double financingFrozen = 0, lendingFrozen = 0;  // held by resting orders
  double restrictedProceeds = 0;                   // lending sells' proceeds, part of cash
  double financingRate = 0.086, lendingRate = 0.106;  // a year, 360 days
  std::vector<SimCreditHolding> holdings;
  std::vector<SimCreditFinancing> financing;
  std::vector<SimCreditLending> lending;
  std::vector<SimCreditTarget> financingTargets, lendingTargets, collateral;
  std::vector<SimCreditDelisting> delisting;
  std::vector<SimCreditRecord> history;
  std::vector<SimCreditTransfer> transfers;  // collateral transfers
  std::vector<SimCreditTransfer> nonTrade;   // non-trade transfer orders
  std::vector<SimCreditClosed> closed;

  // Cash for orders: lending proceeds are restricted to buying securities back (kind 5).
  double available() const { return cash - frozenCash - restrictedProceeds; }
  double availableForReturn() const { return cash - frozenCash; }
  double financingDebt() const;
  double financingInterest() const;
  double lendingInterest() const;
  // The quota lending contracts use: shares owed at their lending price.
  double lendingUsed() const;
  double financingAvailable() const { return financingLimit - financingDebt() - financingFrozen; }
  double lendingAvailable() const { return lendingLimit - lendingUsed() - lendingFrozen; }
  int64_t lendingShares(const std::string& code) const;
  const SimCreditHolding* holding(const std::string& code) const;
  bool isFinancingTarget(const std::string& code) const;
  bool isLendingTarget(const std::string& code) const;
  const SimCreditDelisting* delistingOf(const std::string& code) const;
};

class SimCreditLedger {
public:
  SimCreditLedger(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimTradeOrders> orders);

  // Reads the credit sections of the book file (simTradeBookPath() by default); false and
  // *error when it cannot.
  bool load(const std::string& path, std::string* error = nullptr);
  // The authored accounts again, no orders, the history from the seed.
  void reset(uint32_t seed = 1);

  // ---- the rows' work (the login is the token's; a login without a credit account is refused)
  SimAnswer stockInfo(const SimRequest& request, const SimTradeLogin& login, bool buy);  // 428, 429
  SimAnswer placeOrder(const SimRequest& request, const SimTradeLogin& login);            // 400
  // A bank transfer of the credit account: cash in (positive) or out (negative, within the
  // cash free for return), listed among the day's fund flows (411) under the remark. False,
  // with *reason, for an unknown account or too much.
  bool moveCash(const std::string& account, double amount, const std::string& remark, std::string* reason);

  // Direct repayment (sim_credit_repay.cpp). 429 with CREDITTYPE "0": the stock's credit
  // shareholder account with the quantity that can be returned directly (the smaller of the
  // usable credit holding and the stock's lending debt). 421: cash repays the financing
  // debt, interest first, then the oldest contracts, within the debt and the usable cash.
  // 422 (Direction "B"): shares of the credit holding repay the stock's oldest lending
  // contracts, within the returnable quantity.
  SimAnswer returnInfo(const SimRequest& request, const SimTradeLogin& login);    // 429, CREDITTYPE "0"
  SimAnswer repayCash(const SimRequest& request, const SimTradeLogin& login);     // 421
  SimAnswer returnShares(const SimRequest& request, const SimTradeLogin& login);  // 422

  // Shareholder voting (sim_credit_voting.cpp). 429 with CREDITTYPE "4" for a meeting's vote
  // code: the meeting's name and the credit shareholder account that votes, with the
  // shares of the stock the account holds. 440: one vote per shareholder account, vote code
  // and motion; a second vote on a motion is refused with a positive error number.
  bool isMeeting(const std::string& code) const;
  SimAnswer votingInfo(const SimRequest& request, const SimTradeLogin& login);  // 429, CREDITTYPE "4"
  SimAnswer vote(const SimRequest& request, const SimTradeLogin& login);        // 440
  std::vector<SimShareholderVote> votes() const;

  // Cancels (401: a resting order; 431: a pending collateral transfer or non-trade transfer
  // order), each named by wtaccount, contactid and the same pair in CommBatchEntrustInfo.
  SimAnswer cancelOrder(const SimRequest& request, const SimTradeLogin& login);     // 401
  SimAnswer cancelTransfer(const SimRequest& request, const SimTradeLogin& login);  // 431
  // 430: shares between the customer's ordinary holdings (the book) and the credit account,
  // booked on both sides at once and cancellable (431) until the day ends. Refuses more than
  // the usable holding, and a transfer out that would leave the assets below the debts.
  SimAnswer transferCollateral(const SimRequest& request, const SimTradeLogin& login);

  // One account with the day's orders, read under one lock after the day has rolled; nothing
  // for an account without credit.
  struct View {
    SimCreditAccount account;
    std::vector<SimCreditOrder> orders;
    std::string day;
  };
  std::optional<View> view(const std::string& account);
  // The quotes the ledger values holdings at.
  const SimTradeOrders& quotes() const { return *quotes_; }

  // ---- state and controls
  std::optional<SimCreditAccount> account(const std::string& account) const;
  std::vector<SimCreditOrder> orders() const;  // the current day's
  std::optional<SimCreditOrder> order(const std::string& contract) const;
  // The largest quantity of an order kind at a price (the code-information answer's).
  int64_t largest(const std::string& account, const std::string& code, int creditType, double price) const;
  // Fills quantity (0: the rest) of a resting order at its price; false when it is not open.
  bool fill(const std::string& contract, int64_t quantity = 0);
  // Cancels a resting order ("已撤", or "部撤" when part of it was filled); false when it is
  // not open.
  bool cancel(const std::string& contract);
  // Ends the sim day now (as a new day does).
  void endDay();

private:
  SimCreditAccount* accountLocked(const std::string& account);
  void rollDayLocked();
  void endDayLocked(int days);
  int64_t largestLocked(const SimCreditAccount& a, const std::string& code, int creditType, double price) const;
  void releaseLocked(SimCreditOrder& o);
  void fillLocked(SimCreditOrder& o, int64_t quantity, double price);
  void generateHistoryLocked(uint32_t seed);
  void closeContractsLocked(SimCreditAccount& a, const std::string& date);

  mutable std::mutex mutex_;
  std::shared_ptr<SimTradeBook> book_;
  std::shared_ptr<SimTradeOrders> quotes_;
  std::vector<SimCreditAccount> authored_;
  std::vector<SimCreditAccount> accounts_;
  std::vector<SimCreditOrder> orders_;
  std::vector<SimShareholderMeeting> meetings_;
  std::vector<SimShareholderVote> votes_;
  std::string day_;
  std::string seededFor_;  // the day the seeded history was made for
  uint32_t seed_ = 1;
  int contractSerial_ = 0;
};

// The credit order rows 428, 429 and 400, the voting rows 429 (vote codes) and 440, the direct repayments 421 and 422, the query rows
// (sim_credit_queries.h) and the cancels 401 and 431, guarded as every trading row.
std::vector<SimHandlerRow> creditHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger);

}  // namespace sim
