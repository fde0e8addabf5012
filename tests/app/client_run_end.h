// The end of a test's client run against the simulator: the run ended, every server link
// freed and the simulator stopped before the platform's state is reset, so no late answer
// reaches the next test.
#pragma once
#include <memory>

#include "app_run.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "platform/ui/application.h"
#include "sim/engine/simulator.h"
#include "support/pump.h"

namespace apptest {

inline void endClientRun(std::unique_ptr<QzrAppRun>& run, sim::Simulator& simulator) {
  if (run) run->end();
  run.reset();
  qzrMoblieStockComm::freeAllCommInstance();
  qzrtest::settle();
  simulator.stop();
  ui::resetPlatformState();
}

}  // namespace apptest
