// qzr-sim: the simulated brokerage back end as a program (see --help).
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/run_end.h"
#include "sim/engine/sim_options.h"
#include "sim/engine/simulator.h"

namespace {

// Serves until SIGINT or SIGTERM; answers the exit status.
int serve(const sim::SimOptions& options) {
  std::string error;
  // SIGINT and SIGTERM are taken by sigwait below; every thread started from here on
  // inherits the blocked mask, so none of them is interrupted by the signal.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  sim::Simulator simulator(options.limits);
  if (options.marketTime) simulator.market().setNow(*options.marketTime);
  simulator.market().followRealTime(options.marketRealTime);
  simulator.market().setShuffledBars(options.shuffledBars);
  for (const auto& [action, rule] : options.listFaults) simulator.lists().setFault(action, rule);
  for (const auto& fault : options.faults) {
    if (fault.role) {
      simulator.faults().addForRole(*fault.role, fault.rule);
    } else {
      simulator.faults().addGlobal(fault.rule);
    }
  }
  if (!options.webDir.empty()) {
    simulator.webFiles().setFolder(options.webDir);
  }
  if (!options.infoDir.empty() && !simulator.news().setFolder(options.infoDir)) {
    std::fprintf(stderr, "qzr-sim: no news catalogue (menus.tsv) in %s\n", options.infoDir.c_str());
    return 1;
  }
  simulator.news().setBrand(options.brand);
  if (!options.tradeBook.empty() && !simulator.tradeBook().load(options.tradeBook, &error)) {
    std::fprintf(stderr, "qzr-sim: %s\n", error.c_str());
    return 1;
  }
  // The credit ledger reads the credit sections of the same book.
  if (!options.tradeBook.empty() && !simulator.creditLedger().load(options.tradeBook, &error)) {
    std::fprintf(stderr, "qzr-sim: %s\n", error.c_str());
    return 1;
  }
  simulator.tradeBook().reset(options.tradeSeed);
  simulator.creditLedger().reset(options.tradeSeed);
  simulator.tradeBook().setTokenRefresh(options.tradeTokenRefresh);
  for (const auto& failure : options.tradeFailures) {
    simulator.tradeBook().failNext(failure.action, failure.count, failure.errorNo, failure.message);
  }
  for (const auto& rule : options.tradeEndLogins) {
    simulator.tradeBook().endLoginAfter(rule.account, rule.afterAnswers, rule.errorNo);
  }
  for (const auto& [seconds, action] : options.tradeDelays) simulator.tradeBook().setAnswerDelay(seconds, action);
  if (options.fundSettleAfter > 0) simulator.fundLedger().setSettleAfter(options.fundSettleAfter);
  simulator.balancing().setUpdate(options.update);
  simulator.balancing().setMode(options.balancingMode, options.balancingErrorNo);
  if (!options.requestLog.empty() && !simulator.openRequestLog(options.requestLog, &error)) {
    std::fprintf(stderr, "qzr-sim: cannot write the request log: %s\n", error.c_str());
    return 1;
  }
  simulator.addresses().setHosts(options.hosts);
  for (const auto& [host, rule] : options.probeRules) simulator.addresses().setProbeRule(host, rule);
  if (!simulator.start(options.ports, &error)) {
    std::fprintf(stderr, "qzr-sim: cannot listen: %s\n", error.c_str());
    return 1;
  }
  for (const auto& [role, port] : options.ports) {
    std::printf("%s %s:%d\n", std::string(sim::roleInfo(role).name).c_str(), options.hosts.front().c_str(),
                simulator.port(role));
  }
  std::printf("ready\n");
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  simulator.stop();
  std::printf("qzr-sim: stopped (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = sim::parseSimOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "qzr-sim: %s\n\n%s", error.c_str(), sim::simUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(sim::simUsage().c_str(), stdout);
    return 0;
  }
  // The simulator is gone once serve() returns; the work it left on the queues (idle checks,
  // clock waits) is finished before the process destroys what that work uses.
  return sys::endRun(serve(*options));
}
