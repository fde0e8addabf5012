// sim::Simulator: the simulated brokerage back end in-process. One listener per server role
// on 127.0.0.1, each role on an event loop of its own, answers from the handler table (run
// on a few handler threads), fault rules, and a log of the recent requests, so tests can run
// the back end beside the client and look at what it received.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/engine/sim_addresses.h"
#include "sim/engine/sim_balancing.h"
#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_limits.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_news.h"
#include "sim/engine/sim_own_stocks.h"
#include "sim/engine/sim_push.h"
#include "sim/engine/sim_request_log.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/sim_web_download.h"
#include "sim/engine/sim_mobile_login.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_third_board.h"

namespace sim {

class SimLoopHold;  // sim/engine/sim_role_loop.h

class Simulator {
public:
  explicit Simulator(SimLimits limits = {});
  // Stops listening, closes every connection and ends the simulator's threads.
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Starts a listener for each role given on each of addresses().hosts() (127.0.0.1 unless
  // set), all on one port per role (port 0 picks a free one). On failure nothing listens and
  // *error says why.
  bool start(const std::vector<std::pair<Role, int>>& ports, std::string* error = nullptr);
  // Every role on a port of its own choosing.
  bool startAllRoles(std::string* error = nullptr);
  // Stops the listeners and closes every connection; start may be called again.
  void stop();
  // The role's port; 0 when it does not listen.
  int port(Role role) const;
  // Stops the role's listener and closes its connections: the client's link finds the port
  // refusing. The port is kept for restartRole.
  void stopRole(Role role);
  // Listens again on the port the role had before stopRole (the listener reuses the
  // address); false and *error when it cannot.
  bool restartRole(Role role, std::string* error = nullptr);

  // Adds a handler row, replacing the row of the same action.
  void addHandler(SimHandlerRow row);
  // The answer function of an action's row (empty when no row has it), to answer another
  // action number the same way.
  SimHandler handlerOf(int action) const;

  // The loopback addresses start() listens on and how each answers the speed-test probe.
  SimAddresses& addresses();
  // Fault rules (global, per role, per connection).
  FaultBook& faults();
  // The market this simulator serves (clock, bar order); tests set and advance its clock.
  SimMarket& market();
  // The quote lists' fault rules (a list answered with an error or with no rows).
  SimListControl& lists();
  // The users' own-stock lists (actions 47, 41, 56).
  SimOwnStocks& ownStocks();
  // The trading book (customers, logins and tokens, the test controls).
  SimTradeBook& tradeBook();
  // The mobile-number logins (codes, check keys, log volumes) and their test controls.
  SimMobileLogins& mobileLogins();
  // The day's stock orders over the book (fills, last prices, closing the market, day end).
  SimTradeOrders& tradeOrders();
  // The third board: offers, positions, the day's third-board orders and trades.
  SimThirdBoard& thirdBoard();
  // The credit accounts' ledger (margin orders, debts, fills, day end).
  SimCreditLedger& creditLedger();
  // The fund ledger beside the book (products, fund accounts, holdings, orders, settlement).
  SimFundLedger& fundLedger();
  // The web files the info and web-download roles serve, with the test controls (a new
  // version of a file, slow, cut-short and 5-byte answers).
  SimWebFiles& webFiles();
  // The news catalogue and the brand mode (menu answers in the brand's action and cells).
  SimNews& news();
  // The balancing server's update offer and answer mode.
  SimBalancing& balancing();
  // The push service (device tokens, unique ids, bound accounts, push-news windows).
  SimPushService& push();

  const SimLimits& limits() const;
  // Appends one line per request read to the file from now on (secrets hidden); false and
  // *error when it cannot be opened.
  bool openRequestLog(const std::string& path, std::string* error = nullptr);

  // Open connections of a role, oldest first.
  std::vector<ConnectionId> connections(Role role) const;
  // Waits for an open connection of the role newer than `after`; its id, or nothing.
  std::optional<ConnectionId> waitForConnection(Role role, ConnectionId after = 0,
                                                double seconds = 10) const;
  // Waits until the role has exactly count open connections.
  bool waitForConnectionCount(Role role, std::size_t count, double seconds = 10) const;
  // Closes one connection from the server side.
  void closeConnection(ConnectionId id);
  // Holds the role's loop still until the returned hold goes (SimRoleLoop::hold): connection
  // requests, reads and ends that arrive meanwhile are handled together. Nothing when the
  // role has no loop. Release it before stopping the simulator.
  [[nodiscard]] std::unique_ptr<SimLoopHold> holdRole(Role role);

  // The newest requests read (at most limits().requestRingSize), in the order read.
  std::vector<RequestRecord> requests() const;
  // Requests read since the simulator was made.
  std::uint64_t requestCount() const;
  // Waits until requestCount() reaches count.
  bool waitForRequests(std::size_t count, double seconds = 10) const;

  struct Core;

private:
  std::shared_ptr<Core> core_;
};

}  // namespace sim
