// qzr-sim in-process behind the client's real trading link: the trading twin of SimQuoteLink
// (sim_quote_link.h). Starts the simulator on loopback ports of its own choosing (only the
// trading role unless told otherwise), points the server list at it (every address 127.0.0.1,
// the trading port the simulator's), opens the shared trading link and waits until it is open,
// as it is after start-up; at the end frees every shared link, lets what is in flight arrive
// and stops the simulator. The link tokens start and end empty.
//
// A mix-in beside the test's own fixture (HubTest, ShellTest, ...): its SetUp calls
// startSimulatorWithTradeLink, its TearDown stopSimulator. Tests reach `simulator` and
// `comm` (the trading link's communication object) as their own members.
//
// Header-only (support/comm): include it from any test program that links qzr_sim_engine.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "platform/sys/clock.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "support/recorded.h"

namespace qzrtest {

class SimTradeLink : public SimLinkBase {
protected:
  // Starts the simulator on the roles given (the trading role when none is given) and points
  // the server list at it; false when it could not listen.
  bool startTradeSimulator(const std::vector<std::pair<sim::Role, int>>& roles = {{sim::Role::Trade, 0}}) {
    QzrLinkTokenTable::shared().reset();
    if (!simulator.start(roles)) return false;
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(sim::Role::Trade));
    return true;
  }
  // Opens the shared trading link to the simulator, held in `comm`, and waits until it is open.
  bool openTradeLink() {
    comm = qzrMoblieStockComm::getShareInstance();
    comm->onInitGCDDataSocket();
    return pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    });
  }
  // The link lost and coming back: moves the virtual clock on half a second at a time (up to
  // 10 s), each step only once the client has done what it can, until the trading link is open
  // and `done`; false when that never came. The link may be back before the clock moves at
  // all: what the client asked on its return has then reached the simulator too.
  bool tradeLinkBack(const std::function<bool()>& done) {
    auto back = [&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen && done();
    };
    qzrtest::settle();
    for (int step = 0; step < 20 && !back(); ++step) {
      sys::Clock::advance(0.5);
      qzrtest::settle();
    }
    return back();
  }
  // Moves the virtual clock on a second at a time, each step only once the client and the
  // simulator have done what they can, until the simulator has answered more requests of
  // `action` than `before`; false when it has not after `seconds`. An answer the simulator
  // holds is held from when the request reached it, which on a loaded machine can be after a
  // test moved the clock by the hold at once: the answer would then never come.
  bool answeredWithin(int action, std::size_t before, double seconds) {
    auto answered = [&] { return sim::simCountRequests(simulator.requests(), action) > before; };
    for (double waited = 0; waited < seconds && !answered(); ++waited) {
      sys::Clock::advance(1);
      qzrtest::settle();
    }
    return answered();
  }
  // The requests of an action the simulator received, in order.
  qzrtest::Recorded<sim::RequestRecord> requestsOf(int action) { return sim::simRequestsOf(simulator.requests(), action); }
  bool startSimulatorWithTradeLink(const std::vector<std::pair<sim::Role, int>>& roles = {{sim::Role::Trade, 0}}) {
    return startTradeSimulator(roles) && openTradeLink();
  }
};

}  // namespace qzrtest
