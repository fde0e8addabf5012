// qzr-sim's stock orders over the trading book: the stock-information answer of the order
// form (150 buying, 151 selling), the order (110), the holdings list (117) and the order
// record (41139), with the day's orders, their fills and the test controls (fill or
// part-fill a resting order, set a stock's last price, close the market, end the day).
//
// Prices come from the market's quote at its clock (the same record the quote answers
// carry), unless a test set a stock's last price. A buy at or above ask 1, a sell at or below
// bid 1, or any market-price order fills at once at that best price; any other rests as
// "已报". Buys freeze price x quantity + fee, sells freeze the shares; fills turn frozen cash
// into holdings (sellable from the next sim day) or shares into cash less fee and stamp
// duty. At a new sim day (sys::Clock, the book's calendar) or a day-end control, open orders
// expire and the day's orders and trades move to the book's history.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace sim {

inline constexpr double kSimTradeFeeRate = 0.0003;
inline constexpr double kSimTradeStampDuty = 0.0005;  // sells only
// Reverse repurchase (lending cash on a repo code, placed as a sell): the quantity counts
// bonds of 100 yuan face in tens, the price is the annual rate in percent, the fee is one
// hundred-thousandth of the amount, and the cash comes back with one day's interest at the
// next day end.
inline constexpr double kSimRepoFace = 100;
inline constexpr int64_t kSimRepoLot = 10;
inline constexpr double kSimRepoFeeRate = 0.00001;
// The stocks the book marks for delisting: ordered after a notice, and not at all.
inline constexpr const char* kSimTradeDelistNoticeCode = "600066";
inline constexpr const char* kSimTradeDelistedCode = "000070";

struct SimTradeOrder {
  std::string contract;      // per day: "1", "2", ...
  std::string date;          // YYYYMMDD
  std::string customer;      // the login's account
  std::string shareholder;   // WTAccount
  std::string accountType;   // WTAccountType
  std::string code, name;
  char direction = 'B';
  std::string priceType;     // "0" limit
  double price = 0;          // the limit price, or the fill price of a market order
  int64_t quantity = 0;
  int64_t filled = 0;
  double filledAmount = 0;
  double frozenCash = 0;     // what the order still holds of the customer's cash
  std::string state;         // "已报", "部成", "已成", "已撤", "部撤", "已过期"
  bool repo = false;         // a reverse repurchase: freezes and lends cash, not shares
  bool open() const { return state == "已报" || state == "部成"; }
};

// What one stock looks like at the market's clock for the order rows: prices in yuan, the
// five bid and ask levels (price, shares).
// Cash lent through reverse repurchase: returned with interest at the day end.
struct SimTradeRepoLoan {
  std::string customer, code;
  double principal = 0, rate = 0;  // rate: annual percent
};

struct SimTradeQuote {
  const SimStock* stock = nullptr;
  double last = 0, preClose = 0, limitUp = 0, limitDown = 0;
  uint64_t totalShares = 0;
  std::vector<std::pair<double, int64_t>> bids, asks;  // best first
};

// The shareholder-account type of a stock's exchange ("SHACCOUNT", "SZACCOUNT"); empty when
// it is not traded here.
std::string simTradeAccountType(const SimStock& stock);
// Price decimals: 3 for funds, bonds and repurchase, 2 for shares.
int simTradePriceDecimals(const SimStock& stock);
// What an order's price text is, read exactly against the stock's decimals (never rounded:
// the price booked is the price sent).
enum class SimOrderPrice {
  Ok,
  NotNumber,  // not plain decimal digits (a sign, letters, an exponent, nothing)
  OffTick,    // more decimals than the stock's price step
  Zero,       // zero: an invalid price, refused with its own number and message
};
// Reads the price; *price holds it when Ok.
SimOrderPrice simReadOrderPrice(const std::string& text, int decimals, double* price);
// The error number and message of a price that is not Ok, from the action's own numbers for
// the three faults (not a number, off the step, zero); nothing for Ok.
struct SimPriceRefusal {
  int errorNo;
  std::string message;
};
std::optional<SimPriceRefusal> simOrderPriceRefusal(SimOrderPrice read, int notNumber, int offTick, int zero);
// The order forms' bid/ask record of a quote: total shares; ask 1 and bid 1 (price,
// shares); the previous close (the reference); limit up and down; asks 2-5; bids 2-5.
std::string simTradeBuySellRecord(const SimTradeQuote& quote, int decimals);

class SimTradeOrders {
public:
  SimTradeOrders(std::shared_ptr<SimTradeBook> book, std::shared_ptr<const SimMarket> market);

  // ---- the rows' work (the login is the token's)
  SimAnswer stockInfo(const SimRequest& request, const SimTradeLogin& login, bool buy);
  SimAnswer placeOrder(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer holdings(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer orderRecord(const SimRequest& request, const SimTradeLogin& login);

  // ---- state and controls
  std::vector<SimTradeOrder> orders() const;  // the current day's
  std::optional<SimTradeOrder> order(const std::string& contract) const;
  // Fills quantity (0: the rest) of a resting order at its price; false when it is not open.
  bool fill(const std::string& contract, int64_t quantity = 0);
  // Cancels a resting order: its frozen cash or shares return; "部撤" when part of it traded.
  bool cancel(const std::string& contract);
  // The stock's last price from now on (0 goes back to the market's quote).
  void setLastPrice(const std::string& code, double price);
  // A closed market refuses orders with a message.
  void setMarketClosed(bool closed);
  // Ends the sim day: open orders expire, the day's orders and trades go to the history,
  // today's purchases become sellable.
  void endDay();
  // The remarks of the order records (41139), oldest first.
  std::vector<std::string> remarks() const;
  // Reverse repurchase loans of the current day, not yet repaid.
  std::vector<SimTradeRepoLoan> repoLoans() const;
  // The quote the rows use for a code (nothing for an unknown code).
  std::optional<SimTradeQuote> quote(const std::string& code) const;
  // Rows the holdings list (117) adds after the stocks, in its columns: the listed funds a
  // customer holds on the exchange (the fund ledger's, installed by the simulator).
  using ExtraHoldings = std::function<std::vector<std::vector<std::string>>(const std::string& account)>;
  void setExtraHoldings(ExtraHoldings rows);

private:
  void rollDayLocked();
  void endDayLocked();
  std::optional<SimTradeQuote> quoteLocked(const std::string& code) const;
  void fillLocked(SimTradeOrder& order, int64_t quantity, double price);

  mutable std::mutex mutex_;
  std::shared_ptr<SimTradeBook> book_;
  std::shared_ptr<const SimMarket> market_;
  std::string day_;
  int contractSerial_ = 0;
  std::vector<SimTradeOrder> orders_;
  std::vector<SimTradeHistoryEntry> dayTrades_;
  std::vector<SimTradeRepoLoan> repoLoans_;
  std::map<std::string, double> lastPrices_;
  bool closed_ = false;
  std::vector<std::string> remarks_;
  ExtraHoldings extraHoldings_;
};

// The order rows 150, 151, 110, 117 and 41139, guarded as every trading row.
std::vector<SimHandlerRow> tradeOrderHandlers(std::shared_ptr<SimTradeBook> book,
                                              std::shared_ptr<SimTradeOrders> orders);

}  // namespace sim
