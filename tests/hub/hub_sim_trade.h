// The hub's window with qzr-sim in-process behind the client's real trading link: the base of
// the end-to-end fixtures of the trading, fund and margin pages. SetUp starts the simulator
// (trading role), applies the fixture's configure() and opens the shared trading link;
// TearDown stops the simulator. usePad switches the device with no login and the
// configuration applied again.
//
// Header-only: include it from a test program that links qzr_hubtest and qzr_sim_engine.
#pragma once
#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "hub_harness.h"
#include "platform/ui/window.h"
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
};

}  // namespace hubtest
