// qzr-sim's fund ledger, beside the trading book and keyed by its customers: the fund
// companies, the products (over-the-counter funds, wealth products, on-exchange, graded
// and money-market funds) with their state, net value, risk level, minimum amounts and the
// operations each accepts, and per customer the fund accounts held at companies, holdings
// (shares, frozen shares, dividend mode), orders, plans and the risk assessment.
//
// Fund codes are not in the sim's stock universe: the ledger carries their prices. The
// customer's money is the ordinary account's cash in the trading book (RMB). An order
// checks and freezes cash (subscription, purchase) or shares (redemption) and stays
// unconfirmed until the settlement, which runs at each new sim day and on settle(); it
// confirms at the order day's net value: shares = amount / net value cut to two decimals, a
// redemption pays shares x net value cut to cents. All amounts are integers (cents of money,
// hundredths of shares, ten-thousandths of net value), never floats.
//
// Funds listed on the exchange (on-exchange funds, and money-market funds marked "listed")
// are held on the customer's shareholder account of the code's market (5... Shanghai, else
// Shenzhen) in whole shares, and ordered through it (146-148, 590, 591). Holdings of one
// company convert into its other funds open for conversion (143); a holding's dividend mode
// is the customer's choice (142).
//
// One object per simulator; rows run on the handler threads, so all state is under the
// ledger's lock (it takes the book's lock inside its own, never the other way).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace sim {

struct SimFundCompany {
  std::string code, name;
};

enum class SimFundKind { Counter, Wealth, Exchange, Graded, Money };

struct SimFundProduct {
  std::string code, name, company;
  SimFundKind kind = SimFundKind::Counter;
  std::vector<std::string> subCodes;  // a graded fund's two sub-codes
  std::vector<std::string> subNames;  // and their names
  std::vector<int64_t> splitRatio;    // sub-shares per mother shares: {a, b} splits a + b into a and b
  std::string state;                  // "正常", "认购期", "暂停申购", ...
  int64_t nav = 10000;                // net value in ten-thousandths (1.2345 -> 12345)
  int risk = 0;                       // 0 (lowest) to 4, as the customers' levels
  int64_t minSubscribe = 0, minPurchase = 0;  // cents
  int64_t minRedeem = 0;                      // hundredths of a share
  bool subscribe = false, purchase = false, redeem = false;
  bool convert = false;  // open for conversion into it and out of it
  bool listed = false;   // traded on the exchange (every on-exchange fund; money funds marked so)
};

struct SimFundHolding {
  std::string code;
  int64_t shares = 0;  // hundredths
  int64_t frozen = 0;  // held by unconfirmed redemptions
  std::string dividend = "红利再投资";
  int64_t usable() const { return shares - frozen; }
};

// An on-exchange fund held on the shareholder account of its market, in whole shares.
struct SimFundExchangeHolding {
  std::string code;
  int64_t shares = 0;
  int64_t frozen = 0;  // held by unconfirmed redemptions
  int64_t usable() const { return shares - frozen; }
};

struct SimFundAccount {
  std::string company, account;
};

// A fixed-investment plan: every month (or week) on its deduction day between its begin and
// end dates, the settlement places a purchase of its amount.
struct SimFundPlan {
  std::string code, day;  // day: "1".."31" of the month, or "1".."7" (Monday 1) of the week
  int64_t amount = 0;     // cents
  std::string sendSn, sno;        // the application number and the plan number
  std::string date;               // the day it was applied for ("YYYYMMDD")
  std::string company;            // the fund's company
  std::string begin, end, title;  // "YYYYMMDD", "YYYYMMDD", the plan's purpose
  bool weekly = false;
  std::string lastRun;            // the last day it placed its purchase
};

enum class SimFundOperation { Subscribe, Purchase, Redeem, Convert };

// 认购, 申购, 赎回 or 转换.
const char* fundOperationName(SimFundOperation op);

struct SimFundOrder {
  std::string contract, date, account, code, company;
  SimFundOperation operation = SimFundOperation::Purchase;
  int64_t amount = 0;        // cents of money, or hundredths of shares for a redemption or
                             // a conversion (whole shares on the exchange)
  bool exchange = false;     // ordered on the exchange through a shareholder account
  std::string shareholder;   // that account
  std::string target;        // a conversion's target fund
  int64_t frozenCash = 0;    // cents held until the settlement
  int64_t frozenShares = 0;  // hundredths held until the settlement
  std::string state;         // "已报" until settled, then "已确认"
  int64_t nav = 0;           // the net value it settled at
  int64_t confirmedShares = 0, confirmedCash = 0;
  double placedAt = sys::Clock::now();  // the sim's clock when the order was made
  bool confirmed() const { return state == "已确认"; }
  bool cancelled() const { return state == "已撤"; }
};

// A cash-product agreement: idle money above the retained amount sweeps into the product.
struct SimFundCashSigning {
  std::string code, company, date, serial;
  int64_t retained = 0;  // cents
  std::string mobile, email;
};

// A timed fixed-amount transfer into a product on a day (1-28) of every month.
struct SimFundTimedTransfer {
  std::string code, company, day, date, serial;
  int64_t amount = 0;  // cents
};

// A portfolio: a basket of over-the-counter funds with whole-number weights in percent,
// listed by 25024 and bought or redeemed in one batch.
struct SimFundPortfolio {
  std::string code, name, product, type, initDate, updateDate, riskWarning, overview;
  std::string members;    // "a&<code>&<weight>,..."
  int64_t minAmount = -1;  // cents; -1: no minimum (listed as an empty text)
};

struct SimFundCustomer {
  std::string account;
  std::vector<SimFundAccount> fundAccounts;
  std::vector<SimFundHolding> holdings;
  std::vector<SimFundExchangeHolding> exchangeHoldings;
  std::vector<SimFundPlan> plans;
  std::vector<SimFundCashSigning> cashSignings;
  std::vector<SimFundTimedTransfer> timedTransfers;
  int riskLevel = -1;  // -1: not assessed
  std::string riskName;
  bool riskAssessed = false;
  bool riskSigned = false;  // the risk disclosure is signed
  // Contact details on file (187): address, post code, telephone, mobile phone, e-mail.
  std::string address, post, telephone, mobile, email;

  const SimFundHolding* holding(const std::string& code) const;
  const SimFundExchangeHolding* exchangeHolding(const std::string& code) const;
  const SimFundAccount* accountAt(const std::string& company) const;
};

class SimFundLedger {
public:
  explicit SimFundLedger(std::shared_ptr<SimTradeBook> book);

  // Reads a fund file (simFundLedgerPath() by default); false and *error when it cannot.
  bool load(const std::string& path, std::string* error = nullptr);
  // The authored state again, no orders.
  void reset();

  // ---- the rows' work (the login is the token's)
  SimAnswer productList(const SimRequest& request, const SimTradeLogin& login, int action);  // 664 665 353 354
  SimAnswer holdingList(const SimRequest& request, const SimTradeLogin& login);              // 137
  SimAnswer information(const SimRequest& request, const SimTradeLogin& login, bool shares);  // 145, 666
  SimAnswer customerRisk(const SimRequest& request, const SimTradeLogin& login);             // 189
  SimAnswer placeOrder(const SimRequest& request, const SimTradeLogin& login, SimFundOperation operation);  // 144 139 140
  // 150 / 151 for a listed fund: name, the shareholder account of its market with the holding
  // on it, usable cash and the net value; nothing when the code is no listed fund.
  std::optional<SimAnswer> exchangeInformation(const SimRequest& request, const SimTradeLogin& login);
  // 150 / 151 of the fund forms (NeedCheck "0") for a code that is no listed fund: an empty
  // Title.
  static SimAnswer unknownExchangeCode(const SimRequest& request);
  bool isListed(const std::string& code) const;
  // 146 147 148 (on-exchange funds, with PRICE) and 590 591 (listed money-market funds).
  SimAnswer placeExchangeOrder(const SimRequest& request, const SimTradeLogin& login, SimFundOperation operation,
                               bool moneyMarket);
  SimAnswer conversionTargets(const SimRequest& request, const SimTradeLogin& login);  // 10109
  SimAnswer convert(const SimRequest& request, const SimTradeLogin& login);            // 143
  SimAnswer setDividend(const SimRequest& request, const SimTradeLogin& login);        // 142
  // Fixed-investment plans: 551 opens one, 615 changes the one its numbers name.
  SimAnswer openPlan(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer changePlan(const SimRequest& request, const SimTradeLogin& login);
  // A fund a plan may buy: an over-the-counter fund open for purchase.
  static bool planEligible(const SimFundProduct& product);

  // ---- state and controls
  std::vector<SimFundCompany> companies() const;
  std::optional<SimFundProduct> product(const std::string& code) const;
  std::optional<SimFundCustomer> customer(const std::string& account) const;
  std::vector<SimFundOrder> orders() const;
  std::optional<SimFundOrder> order(const std::string& contract) const;
  // The net value of a product on a day ("YYYYMMDD"), in ten-thousandths: the authored value
  // moved by at most 2% by the code and the day (money-market funds stay at theirs).
  std::optional<int64_t> nav(const std::string& code, const std::string& day) const;
  // Confirms every unconfirmed order now; answers how many.
  int settle();
  // Orders settle once they have waited this many seconds of the sim's clock since they were
  // placed (0: only when the day turns or settle() is called), at the ledger's next answer;
  // kept by reset().
  void setSettleAfter(double seconds);
  // The holdings list (137) names its company column by "JJGSDMINDEX" instead of "JJGSDM",
  // as some servers do (off after reset()).
  void setHoldingCompanyIndexOnly(bool on);

  // ---- the query lists and cancels (sim_fund_queries.cpp)
  // What a customer's lists read, copied under the lock with the day rolled first.
  struct CustomerView {
    std::string day;
    SimFundCustomer customer;
    std::vector<SimFundOrder> orders;  // the customer's, oldest first
    std::vector<SimFundProduct> products;
    std::vector<SimFundCompany> companies;
  };
  std::optional<CustomerView> customerView(const std::string& account);
  // Cancels the customer's unconfirmed order of that contract and releases what it froze
  // (with `moneyOnly`, only an order of a money-market fund); a refusal otherwise.
  SimAnswer cancelOrder(const SimTradeLogin& login, const std::string& contract, const std::string& code,
                        bool moneyOnly);
  // Ends the customer's plan of that fund and plan number.
  SimAnswer endPlan(const SimTradeLogin& login, const std::string& code, const std::string& serial);

  // ---- graded funds (sim_fund_graded.cpp; 150 / 151 answer their codes as listed funds)
  // 110 with Direction "{" splits mother shares into the sub-codes by the fund's ratio, "}"
  // merges sub-shares back; the holdings change at once.
  SimAnswer splitOrMerge(const SimRequest& request, const SimTradeLogin& login);

  // ---- cash products and timed transfers (sim_fund_cash.cpp)
  SimAnswer cashSign(const SimRequest& request, const SimTradeLogin& login);        // 555
  SimAnswer timedTransfer(const SimRequest& request, const SimTradeLogin& login);  // 557

  // ---- suitability and fund accounts (sim_fund_risk.cpp)
  SimAnswer riskStatus(const SimRequest& request, const SimTradeLogin& login);        // 188
  SimAnswer riskQuestionnaire(const SimRequest& request, const SimTradeLogin& login);  // 560
  SimAnswer riskSign(const SimRequest& request, const SimTradeLogin& login);          // 510
  SimAnswer openAccount(const SimRequest& request, const SimTradeLogin& login);       // 153
  SimAnswer contactDetails(const SimRequest& request, const SimTradeLogin& login);    // 187

  // ---- portfolios (sim_fund_portfolios.cpp)
  std::vector<SimFundPortfolio> portfolios() const;
  SimAnswer portfolioList(const SimRequest& request, const SimTradeLogin& login);          // 25024
  SimAnswer portfolioAccountCheck(const SimRequest& request, const SimTradeLogin& login);  // 620
  SimAnswer portfolioOpenAccounts(const SimRequest& request, const SimTradeLogin& login);  // 621
  SimAnswer portfolioMembers(const SimRequest& request, const SimTradeLogin& login);       // 624
  SimAnswer portfolioPurchase(const SimRequest& request, const SimTradeLogin& login);      // 622
  SimAnswer portfolioRedeem(const SimRequest& request, const SimTradeLogin& login);        // 623
  SimAnswer portfolioHoldings(const SimRequest& request, const SimTradeLogin& login);      // 625

private:
  SimFundCustomer* customerLocked(const std::string& account);
  const SimFundProduct* productLocked(const std::string& code) const;
  void rollDayLocked();
  int settleLocked(bool onlyBeforeToday);
  // The orders whose wait set by setSettleAfter has passed.
  void settleDueLocked();
  int settleOrdersLocked(const std::function<bool(const SimFundOrder&)>& due);
  // Places the purchases of the plans due on the ledger's day (once a plan a day).
  void runPlansLocked();
  // Numbers the plans that have no numbers yet (the authored ones).
  void numberPlansLocked(SimFundCustomer& customer);
  // Checks and reads the plan fields of 551 / 615 into the plan; the refusal when they fail.
  std::optional<SimAnswer> readPlanLocked(const SimRequest& request, SimFundCustomer& customer, SimFundPlan& plan);
  int64_t navLocked(const SimFundProduct& product, const std::string& day) const;
  // The graded fund whose mother or sub-code the code is, and the code's name in *name;
  // nullptr for other codes.
  const SimFundProduct* gradedLocked(const std::string& code, std::string* name) const;
  void settleOrderLocked(SimFundOrder& order, SimFundCustomer& customer);
  void settleExchangeLocked(SimFundOrder& order, SimFundCustomer& customer);
  void settleConversionLocked(SimFundOrder& order, SimFundCustomer& customer);
  // Adds cents to the customer's cash and frozen cash in the book.
  void moveCash(const std::string& account, int64_t cash, int64_t frozen);
  // Freezes cents of usable cash; false when there is not enough.
  bool freezeCash(const std::string& account, int64_t cents);
  // An unconfirmed order of a portfolio batch, its cash (a purchase) or shares (a
  // redemption) already frozen; its contract number.
  std::string addBatchOrderLocked(const std::string& account, const SimFundProduct& product, SimFundOperation operation,
                                  int64_t amount);
  // The next contract number.
  std::string nextContractLocked() { return std::to_string(++contractSerial_); }

  mutable std::mutex mutex_;
  std::shared_ptr<SimTradeBook> book_;
  std::vector<SimFundCompany> companies_;
  std::vector<SimFundProduct> products_;
  std::vector<SimFundCustomer> authored_;
  std::vector<SimFundCustomer> customers_;
  std::vector<SimFundPortfolio> portfolios_;
  std::vector<SimFundOrder> orders_;
  std::string day_;
  int contractSerial_ = 0;
  int planSerial_ = 0;
  bool companyIndexOnly_ = false;
  double settleAfter_ = 0;

  // A fund list whose columns are code, name, company name, usable shares, dividend mode and
  // net value, the company's code last (137 and 10109): the rows after the title row, or
  // `emptyMessage` when there are none.
  SimAnswer fundColumnsAnswer(const std::vector<std::vector<std::string>>& rows, const char* emptyMessage) const;
  // The name of the company with the code (the code itself for an unknown one).
  std::string companyNameLocked(const std::string& code) const;
};

// 132: the customer's money by currency (StartPos "0", Maxcount up to 100), with usableindex
// and currencyindex naming the usable money and the currency ("人民币", "美元", "港币").
SimAnswer simFundMoneyList(const SimTradeBook& book, const SimRequest& request, const SimTradeLogin& login);

// The risk level of a questionnaire score (0-100): level 0 (保守型) to 4 (激进型), the scale
// of the products' levels (0 money-market to 4 graded); nothing for a score outside that range.
struct SimFundRiskLevel {
  int level = 0;
  const char* name = "";
};
std::optional<SimFundRiskLevel> fundRiskLevelOfScore(int score);

// The back end's suitability rule: a subscription, purchase, plan or portfolio purchase of a
// fund whose risk level is above the customer's assessed level is refused (with `verb`, the
// operation's name, and the fund's code when `named`); nothing when it suits or the customer
// has not been assessed (the client's own check asks for the assessment first).
inline constexpr int kSimFundRiskRefused = -150010;
std::optional<SimAnswer> fundRiskRefusal(const SimFundCustomer& customer, const SimFundProduct& product,
                                         const std::string& verb, bool named = false);

// A ledger operation a row runs for the request's trading login.
using SimFundLedgerWork = SimAnswer (SimFundLedger::*)(const SimRequest&, const SimTradeLogin&);
// One row that runs the operation, guarded as every trading row.
SimHandlerRow fundLedgerRow(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger, int action,
                            const char* name, SimFundLedgerWork work);

// The rows 188, 560, 510, 153 and 187, guarded as every trading row.
std::vector<SimHandlerRow> fundRiskHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger);

// YES when the request's WTACCOUNT and WTACCOUNTTYPE are the customer's shareholder account
// of the market of a code traded on the exchange.
bool fundShareholderMatches(const SimTradeCustomer& money, const SimRequest& request, const std::string& code);

// 110, which splits or merges a graded fund when Direction is "{" or "}" and passes every
// other order to the stock order row given.
std::vector<SimHandlerRow> fundGradedHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger,
                                              SimHandler stockOrder);
// 555 and 557 (sign, change or end a cash product; set up or end a timed transfer) and their
// lists 554 and 558, guarded as every trading row.
std::vector<SimHandlerRow> fundCashHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger);
// The portfolio rows 25024, 620, 621, 622, 623, 624 and 625, guarded as every trading row.
std::vector<SimHandlerRow> fundPortfolioHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger);
// A portfolio's member text as (code, weight) pairs; pieces without three "&" parts skipped.
std::vector<std::pair<std::string, int>> simFundPortfolioMembers(const std::string& text);

// The default fund file (resources folder).
std::string simFundLedgerPath();

// The fund rows 664, 665, 353, 354, 137, 145, 666, 189, 144, 139, 140, 146-148, 590, 591,
// 10109, 143, 142, the plan rows 551 and 615, the money list 132 and the suitability and
// account rows (188, 560, 510, 153, 187) and the portfolio rows, guarded as every trading row; and 150 and 151, which answer listed
// funds (and unknown codes of the fund forms) from the ledger and pass every other code to
// the stock-information rows given.
std::vector<SimHandlerRow> fundHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger,
                                        SimHandler stockInfoBuying = {}, SimHandler stockInfoSelling = {});

}  // namespace sim
