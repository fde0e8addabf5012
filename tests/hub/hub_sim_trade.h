// The hub's window with qzr-sim in-process behind the client's real trading link: the base of
// the end-to-end fixtures of the trading, fund and margin pages. SetUp starts the simulator
// (trading role), applies the fixture's configure() and opens the shared trading link;
// TearDown stops the simulator. usePad switches the device with no login and the
// configuration applied again; requestsOf reads the requests of an action the simulator got.
//
// Header-only: include it from a test program that links qzr_hubtest and qzr_sim_engine.
#pragma once
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "hub_harness.h"
#include "platform/ui/window.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/sim_trade_link.h"

namespace hubtest {

class HubSimTradeTest : public HubTest, public qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    ASSERT_TRUE(startTradeSimulator());
    configure();
    ASSERT_TRUE(openTradeLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
  // The configuration every test of the fixture starts from (and usePad applies again).
  virtual void configure() {}
  void usePad(bool pad) {
    if (window_) window_->setHidden(true);
    useDevice(pad);
    setLogin(0);
    configure();
  }
  std::vector<sim::RequestRecord> requestsOf(int action) { return sim::simRequestsOf(simulator.requests(), action); }
};

}  // namespace hubtest
