// qzr-sim's third board (the share-transfer system) beside the trading book: a handful of
// securities quoted by the offers of other members (intent and fixed-price buying and
// selling, each with an agreed serial number and the member's seat), the customers' third-
// board positions (held here, by SBACCOUNT shareholder account), and the day's third-board
// orders and trades.
//
// Orders (178): intent ("a") and fixed-price ("b") orders rest; a confirmed order ("c") names
// an offer of the other side by its serial number and seat and fills against it at the
// offer's price; a mutual-report order ("d") also names the counterparty's shareholder account
// and fills at once at its own price. Resting buys freeze cash, sells freeze shares; a cancel
// (198) returns them. At a new sim day open orders expire and the day's lists empty.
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

struct SimSBSecurity {
  std::string code, name;
  double reference = 0;  // the last trade price, the orders' price band centre
};

struct SimSBOffer {
  std::string serial;  // the agreed serial number a confirmed order names
  std::string code;
  std::string kind;    // "OB", "OS" fixed price, "HB", "HS" intent (B: the member buys)
  std::string seat;    // the offering member's seat
  double price = 0;
  int64_t quantity = 0;
};

struct SimSBOrder {
  std::string contract, date, customer, shareholder, code, name;
  char direction = 'B';
  std::string priceType;  // "a" to "d"
  double price = 0;
  int64_t quantity = 0, filled = 0;
  double frozenCash = 0;
  std::string serial, seat, oppClient;
  std::string state;  // "已报", "已成", "已撤", "已过期"
  bool open() const { return state == "已报"; }
};

struct SimSBTrade {
  std::string number, contract, customer, shareholder, code, name;
  char direction = 'B';
  double price = 0;
  int64_t quantity = 0;
  std::string serial;
};

class SimThirdBoard {
public:
  explicit SimThirdBoard(std::shared_ptr<SimTradeBook> book);

  // The authored securities, offers and positions again; no orders.
  void reset();
  bool isThirdBoard(const std::string& code) const;

  // ---- the rows' work
  SimAnswer stockInfo(const SimRequest& request, const SimTradeLogin& login, bool buy);
  SimAnswer placeOrder(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer orders(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer trades(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer cancel(const SimRequest& request, const SimTradeLogin& login);
  SimAnswer offers(const SimRequest& request);

  // ---- state, for tests
  std::vector<SimSBOffer> offerList() const;
  std::vector<SimSBOrder> orderList() const;
  std::vector<SimSBTrade> tradeList() const;
  // The shares a shareholder account holds of a code (frozen ones included).
  int64_t position(const std::string& shareholder, const std::string& code) const;
  // Ends the sim day: open orders expire, the day's lists empty.
  void endDay();

private:
  struct Position {
    int64_t quantity = 0, frozen = 0;
  };
  void rollDayLocked();
  void endDayLocked();
  // Gives back what an open order froze (cash of a buy, shares of a sale) and closes it as `state`.
  void closeOpenOrderLocked(SimSBOrder& o, const char* state);
  const SimSBSecurity* securityLocked(const std::string& code) const;
  void fillLocked(SimSBOrder& order, double price, const std::string& serial);

  mutable std::mutex mutex_;
  std::shared_ptr<SimTradeBook> book_;
  std::vector<SimSBSecurity> securities_;
  std::vector<SimSBOffer> offers_;
  std::map<std::pair<std::string, std::string>, Position> positions_;  // (shareholder, code)
  std::vector<SimSBOrder> orders_;
  std::vector<SimSBTrade> trades_;
  std::string day_;
  int contractSerial_ = 0;
  int tradeSerial_ = 0;
};

// The third-board rows 178, 179, 198, 199 and 347, and the stock-information rows 150 and 151
// answering third-board codes from the board and every other code from the stock orders.
std::vector<SimHandlerRow> thirdBoardHandlers(std::shared_ptr<SimTradeBook> book,
                                              std::shared_ptr<SimTradeOrders> orders,
                                              std::shared_ptr<SimThirdBoard> board);

}  // namespace sim
