// qzr-sim in-process behind the client's real quote link, for the tests of views and pages
// that talk to the simulator: starts the simulator on loopback ports of its own choosing,
// points the server list at it (every address 127.0.0.1, the quote port the simulator's),
// opens the shared quote link and waits until it is open; at the end frees every shared link,
// lets what is in flight arrive and stops the simulator. The link tokens start and end empty.
//
// A mix-in beside the test's own fixture (HomeTest, PageTest, HubTest, ...): its SetUp calls
// startSimulator / openQuoteLink, its TearDown stopSimulator. Tests reach `simulator` and
// `comm` as their own members.
//
// Header-only (support/comm): include it from any test program that links qzr_sim_engine.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "sim/engine/simulator.h"
#include "support/pump.h"
#include "support/recorded.h"

namespace qzrtest {

// Opens the shared quote link to where the server list points and waits until it is open;
// false after the wait's real-time limit.
inline bool openSharedQuoteLink() {
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  comm->onInitGCDDataSocket();
  return pumpUntil([&] {
    auto link = comm->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  });
}

// What the simulator mix-ins share: the simulator and the link's communication object, the
// end, and the readers of what the simulator received.
class SimLinkBase {
protected:
  void stopSimulator() {
    comm.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
  }

  // The requests of an action the simulator read (any role), oldest first.
  Recorded<sim::SimRequest> simRequestsOf(int action) const {
    Recorded<sim::SimRequest> out;
    for (const auto& record : simulator.requests()) {
      if (record.request.action == action) out.push_back(record.request);
    }
    return out;
  }
  // The newest request of an action the simulator read; an empty one when there is none.
  sim::SimRequest lastSimRequest(int action) const {
    auto requests = simRequestsOf(action);
    return requests.empty() ? sim::SimRequest{} : std::move(requests.back());
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
};

class SimQuoteLink : public SimLinkBase {
protected:
  // Starts the simulator on the roles given (every role when none is given) and points the
  // server list at it; false when it could not listen.
  bool startSimulator(const std::vector<std::pair<sim::Role, int>>& roles = {}) {
    QzrLinkTokenTable::shared().reset();
    if (!(roles.empty() ? simulator.startAllRoles() : simulator.start(roles))) return false;
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetHQPort(simulator.port(sim::Role::Quotes));
    return true;
  }
  // Opens the shared quote link to the simulator, held in `comm`, and waits until it is open.
  bool openQuoteLink() {
    comm = qzrMoblieStockComm::getSharehqInstance();
    return openSharedQuoteLink();
  }
  bool startSimulatorWithQuoteLink(const std::vector<std::pair<sim::Role, int>>& roles = {}) {
    return startSimulator(roles) && openQuoteLink();
  }
};

}  // namespace qzrtest
