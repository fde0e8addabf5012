#include "sim/engine/simulator.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/sys/activity.h"
#include "sim/engine/sim_role_loop.h"
#include "sim/engine/sim_own_stocks.h"
#include "sim/engine/sim_startup.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_queries.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_bank.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_queries.h"
#include "sim/engine/trade/sim_trade_third_board.h"

namespace sim {

namespace asio = boost::asio;

namespace {

// Threads that run the table handlers. Handlers are bounded in their work; two threads let
// one long answer go on while others are made.
constexpr int kHandlerThreads = 2;

}  // namespace

// The shared parts: handler table, fault rules, request log and the table of open
// connections (under `mutex`, which tests wait on), the handler threads, and one event loop
// per role that has listened.
struct Simulator::Core final : SimServices {
  explicit Core(SimLimits limitsGiven) : limitsValue(limitsGiven), log(limitsGiven.requestRingSize) {
    for (const SimHandlerRow& row : builtinHandlers()) {
      handlers[row.action] = row;
    }
    // The news rows answer from this simulator's catalogue and brand mode.
    for (SimHandlerRow& row : newsHandlers(news)) {
      handlers[row.action] = std::move(row);
    }
    // The web-file check compares with this simulator's web files.
    for (SimHandlerRow& row : webCheckHandlers(web)) handlers[row.action] = std::move(row);
    // The balancing row answers from this simulator's settings.
    for (SimHandlerRow& row : balancingHandlers(balancingSettings)) handlers[row.action] = std::move(row);
    // The market rows read this simulator's own market, so simulators stay independent.
    for (SimHandlerRow& row : marketHandlers(marketState)) handlers[row.action] = std::move(row);
    for (SimHandlerRow& row : listHandlers(marketState, listControl)) handlers[row.action] = std::move(row);
    // The own-stock rows keep each user's list on this simulator.
    for (SimHandlerRow& row : ownStockHandlers(ownStockState)) handlers[row.action] = std::move(row);
    // The trading rows share this simulator's trading book.
    for (SimHandlerRow& row : tradeHandlers(tradeBookState, marketState)) handlers[row.action] = std::move(row);
    for (SimHandlerRow& row : tradeOrderHandlers(tradeBookState, tradeOrdersState)) handlers[row.action] = std::move(row);
    for (SimHandlerRow& row : tradeQueryHandlers(tradeBookState, tradeOrdersState)) handlers[row.action] = std::move(row);
    // The third board answers its own rows, and the stock information of its codes.
    for (SimHandlerRow& row : thirdBoardHandlers(tradeBookState, tradeOrdersState, thirdBoardState))
      handlers[row.action] = std::move(row);
    // The credit rows answer from the credit ledger beside the book.
    for (SimHandlerRow& row : creditHandlers(tradeBookState, creditLedgerState)) handlers[row.action] = std::move(row);
    // The fund rows answer from the fund ledger, whose money is the book's cash.
    // 150 and 151 answer listed funds from it and pass other codes to the rows above.
    for (SimHandlerRow& row : fundHandlers(tradeBookState, fundLedgerState, handlers[150].handler, handlers[151].handler))
      handlers[row.action] = std::move(row);
    for (SimHandlerRow& row : fundQueryHandlers(tradeBookState, fundLedgerState)) handlers[row.action] = std::move(row);
    // 110 splits and merges graded funds and passes stock orders on; the cash-product and
    // timed-transfer rows list what they keep.
    for (SimHandlerRow& row : fundGradedHandlers(tradeBookState, fundLedgerState, handlers[110].handler))
      handlers[row.action] = std::move(row);
    for (SimHandlerRow& row : fundCashHandlers(tradeBookState, fundLedgerState)) handlers[row.action] = std::move(row);
    // The holdings list (117) shows the listed funds held on the exchange after the stocks.
    tradeOrdersState->setExtraHoldings([ledger = fundLedgerState, book = tradeBookState](const std::string& account) {
      return simFundExchangeHoldingRows(*ledger, *book, account);
    });
    // The bank side: transfers, balances and the transfer log over the same book (the credit
    // transfers move the ledger's cash too).
    for (SimHandlerRow& row : tradeBankHandlers(tradeBookState, creditLedgerState)) handlers[row.action] = std::move(row);
    // The push rows bind accounts of the same book.
    for (SimHandlerRow& row : pushHandlers(pushState, tradeBookState)) handlers[row.action] = std::move(row);
    // The mobile-number login's rows; 20401 stays the index ticker outside the trade role.
    SimHandler ticker = handlers.count(20401) ? handlers[20401].handler : SimHandler();
    for (SimHandlerRow& row : mobileLoginHandlers(mobileLoginState, ticker)) handlers[row.action] = std::move(row);
    // The start-up rows name pictures and pages on this simulator's web-download listener.
    for (SimHandlerRow& row : startupHandlers([this] {
           auto loop = existingLoop(Role::WebDownload);
           return loop ? loop->port() : 0;
         }))
      handlers[row.action] = std::move(row);
  }

  // Connections close first, so handlers still running answer nobody; then the handler
  // threads end (their answers reach loops that still run), then the loops.
  ~Core() override {
    for (auto& loop : allLoops()) loop->closeAll();
    workers.stop();
    workers.join();
    for (auto& loop : allLoops()) loop->stopThread();
  }

  std::vector<std::shared_ptr<SimRoleLoop>> allLoops() const {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<SimRoleLoop>> out;
    for (const auto& [role, loop] : loops) out.push_back(loop);
    return out;
  }

  std::shared_ptr<SimRoleLoop> loopFor(Role role) {
    std::lock_guard lock(mutex);
    auto& loop = loops[role];
    if (!loop) {
      loop = std::make_shared<SimRoleLoop>(role, *this);
    }
    return loop;
  }

  std::shared_ptr<SimRoleLoop> existingLoop(Role role) const {
    std::lock_guard lock(mutex);
    auto it = loops.find(role);
    return it == loops.end() ? nullptr : it->second;
  }

  // SimServices
  const SimLimits& limits() const override { return limitsValue; }
  FaultRule takeFault(ConnectionId id, Role role, int action) override { return faultBook.take(id, role, action); }
  SimAnswer answer(const SimRequest& request) override {
    SimHandler handler;
    {
      std::lock_guard lock(mutex);
      if (auto it = handlers.find(request.action); it != handlers.end()) {
        handler = it->second.handler;
      }
    }
    return handler ? handler(request) : unknownActionAnswer(request);
  }
  // Handler work counts as sys::Activity until it has run, so a client pumping on the
  // virtual clock waits for the simulator's answer before time moves.
  void offLoop(std::function<void()> work) override {
    asio::post(workers, [hold = sys::Activity::Hold(), work = std::move(work)] { work(); });
  }
  void record(RequestRecord entry) override { log.add(std::move(entry)); }
  SimWebFiles& webFiles() override { return web; }
  SimProbeRule probeRule(const std::string& host) override { return addressBook.probeRule(host); }
  ConnectionId nextConnectionId() override { return ++lastId; }
  void connectionOpened(ConnectionId id, Role role) override {
    {
      std::lock_guard lock(mutex);
      open[id] = role;
    }
    changed.notify_all();
  }
  void connectionClosed(ConnectionId id) override {
    {
      std::lock_guard lock(mutex);
      open.erase(id);
    }
    faultBook.forgetConnection(id);
    changed.notify_all();
  }

  const SimLimits limitsValue;
  FaultBook faultBook;
  SimAddresses addressBook;
  RequestLog log;
  SimWebFiles web;
  SimNews news;
  SimBalancing balancingSettings;
  asio::thread_pool workers{kHandlerThreads};
  std::atomic<ConnectionId> lastId{0};

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<int, SimHandlerRow> handlers;
  std::shared_ptr<SimMarket> marketState = std::make_shared<SimMarket>();
  std::shared_ptr<SimListControl> listControl = std::make_shared<SimListControl>();
  std::shared_ptr<SimOwnStocks> ownStockState = std::make_shared<SimOwnStocks>();
  std::shared_ptr<SimTradeBook> tradeBookState = std::make_shared<SimTradeBook>();
  std::shared_ptr<SimTradeOrders> tradeOrdersState = std::make_shared<SimTradeOrders>(tradeBookState, marketState);
  std::shared_ptr<SimThirdBoard> thirdBoardState = std::make_shared<SimThirdBoard>(tradeBookState);
  std::shared_ptr<SimCreditLedger> creditLedgerState = std::make_shared<SimCreditLedger>(tradeBookState, tradeOrdersState);
  std::shared_ptr<SimFundLedger> fundLedgerState = std::make_shared<SimFundLedger>(tradeBookState);
  std::shared_ptr<SimPushService> pushState = std::make_shared<SimPushService>();
  std::shared_ptr<SimMobileLogins> mobileLoginState = std::make_shared<SimMobileLogins>();
  std::map<ConnectionId, Role> open;
  std::map<Role, std::shared_ptr<SimRoleLoop>> loops;
  std::map<Role, int> stoppedPorts;  // ports of roles stopped by stopRole
};

Simulator::Simulator(SimLimits limits) : core_(std::make_shared<Core>(limits)) {}

Simulator::~Simulator() { stop(); }

bool Simulator::start(const std::vector<std::pair<Role, int>>& ports, std::string* error) {
  std::vector<std::shared_ptr<SimRoleLoop>> started;
  for (const auto& [role, port] : ports) {
    auto loop = core_->loopFor(role);
    std::string why = "already listening";
    if (loop->port() != 0 || !loop->listen(port, core_->addressBook.hosts(), &why)) {
      if (error) {
        *error = std::string(roleInfo(role).name) + " on port " + std::to_string(port) + ": " + why;
      }
      for (auto& listening : started) listening->closeAll();
      return false;
    }
    started.push_back(loop);
  }
  // The balancing answer hands out every address the links can reach.
  std::string servers;
  for (const std::string& host : core_->addressBook.hosts()) servers += (servers.empty() ? "" : "&") + host;
  core_->balancingSettings.setServers(servers);
  return true;
}

bool Simulator::startAllRoles(std::string* error) {
  std::vector<std::pair<Role, int>> ports;
  for (const RoleInfo& info : roleTable()) {
    ports.emplace_back(info.role, 0);
  }
  return start(ports, error);
}

void Simulator::stop() {
  for (auto& loop : core_->allLoops()) loop->closeAll();
  core_->changed.notify_all();
}

int Simulator::port(Role role) const {
  auto loop = core_->existingLoop(role);
  return loop ? loop->port() : 0;
}

void Simulator::stopRole(Role role) {
  auto loop = core_->existingLoop(role);
  if (!loop) return;
  const int was = loop->port();
  loop->closeAll();
  if (was != 0) {
    std::lock_guard lock(core_->mutex);
    core_->stoppedPorts[role] = was;
  }
  core_->changed.notify_all();
}

bool Simulator::restartRole(Role role, std::string* error) {
  int was = 0;
  {
    std::lock_guard lock(core_->mutex);
    auto it = core_->stoppedPorts.find(role);
    if (it == core_->stoppedPorts.end()) {
      if (error) *error = "the role was not stopped";
      return false;
    }
    was = it->second;
  }
  if (!core_->loopFor(role)->listen(was, core_->addressBook.hosts(), error)) return false;
  std::lock_guard lock(core_->mutex);
  core_->stoppedPorts.erase(role);
  return true;
}

void Simulator::addHandler(SimHandlerRow row) {
  std::lock_guard lock(core_->mutex);
  core_->handlers[row.action] = std::move(row);
}

SimHandler Simulator::handlerOf(int action) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->handlers.find(action);
  return it == core_->handlers.end() ? SimHandler() : it->second.handler;
}

FaultBook& Simulator::faults() { return core_->faultBook; }
SimAddresses& Simulator::addresses() { return core_->addressBook; }

SimMarket& Simulator::market() { return *core_->marketState; }
SimListControl& Simulator::lists() { return *core_->listControl; }
SimOwnStocks& Simulator::ownStocks() { return *core_->ownStockState; }
SimTradeBook& Simulator::tradeBook() { return *core_->tradeBookState; }
SimPushService& Simulator::push() { return *core_->pushState; }
SimMobileLogins& Simulator::mobileLogins() { return *core_->mobileLoginState; }
SimTradeOrders& Simulator::tradeOrders() { return *core_->tradeOrdersState; }
SimThirdBoard& Simulator::thirdBoard() { return *core_->thirdBoardState; }
SimCreditLedger& Simulator::creditLedger() { return *core_->creditLedgerState; }
SimFundLedger& Simulator::fundLedger() { return *core_->fundLedgerState; }
SimWebFiles& Simulator::webFiles() { return core_->web; }

SimNews& Simulator::news() { return core_->news; }

SimBalancing& Simulator::balancing() { return core_->balancingSettings; }

const SimLimits& Simulator::limits() const { return core_->limitsValue; }

bool Simulator::openRequestLog(const std::string& path, std::string* error) {
  return core_->log.openFile(path, error);
}

std::vector<ConnectionId> Simulator::connections(Role role) const {
  std::lock_guard lock(core_->mutex);
  std::vector<ConnectionId> ids;
  for (const auto& [id, connectionRole] : core_->open) {
    if (connectionRole == role) {
      ids.push_back(id);
    }
  }
  return ids;
}

std::optional<ConnectionId> Simulator::waitForConnection(Role role, ConnectionId after,
                                                         double seconds) const {
  std::optional<ConnectionId> found;
  std::unique_lock lock(core_->mutex);
  core_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const auto& [id, connectionRole] : core_->open) {
      if (id > after && connectionRole == role) {
        found = id;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool Simulator::waitForConnectionCount(Role role, std::size_t count, double seconds) const {
  std::unique_lock lock(core_->mutex);
  return core_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    std::size_t n = 0;
    for (const auto& [id, connectionRole] : core_->open) {
      n += connectionRole == role;
    }
    return n == count;
  });
}

void Simulator::closeConnection(ConnectionId id) {
  std::optional<Role> role;
  {
    std::lock_guard lock(core_->mutex);
    if (auto it = core_->open.find(id); it != core_->open.end()) {
      role = it->second;
    }
  }
  if (role) {
    if (auto loop = core_->existingLoop(*role)) {
      loop->closeConnection(id);
    }
  }
}

std::unique_ptr<SimLoopHold> Simulator::holdRole(Role role) {
  auto loop = core_->existingLoop(role);
  return loop ? loop->hold() : nullptr;
}

std::vector<RequestRecord> Simulator::requests() const { return core_->log.recent(); }

std::uint64_t Simulator::requestCount() const { return core_->log.total(); }

bool Simulator::waitForRequests(std::size_t count, double seconds) const {
  return core_->log.waitForTotal(count, seconds);
}

}  // namespace sim
