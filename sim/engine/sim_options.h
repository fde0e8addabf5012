// The command line of qzr-sim: which roles listen on which ports, the fault rules to start
// with, the simulator's limits and the request log file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/engine/sim_addresses.h"
#include "sim/engine/sim_balancing.h"
#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_limits.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_roles.h"

namespace sim {

struct SimOptions {
  // Every role, on port 0 unless --demo-ports or --port says otherwise.
  std::vector<std::pair<Role, int>> ports;
  struct FaultOption {
    std::optional<Role> role;  // none: every connection
    FaultRule rule;
  };
  // In the order given; rules of one scope all apply, the first matching one first.
  std::vector<FaultOption> faults;
  SimLimits limits;
  std::string requestLog;  // a file that gets one line per request; none when empty
  // The market clock: a set time, the wall clock, or (neither) the close of 2026-12-11.
  std::optional<SimMarketTime> marketTime;
  bool marketRealTime = false;
  bool shuffledBars = false;  // K-line bars answered in shuffled order
  // Quote lists answered with an error or no rows: (action, rule), action 0 for every list.
  std::vector<std::pair<int, SimListFaultRule>> listFaults;
  std::string webDir;      // the web-file download folder; the build's when empty
  std::string infoDir;     // the news catalogue folder; the build's when empty
  bool brand = false;      // news menus in the brand's answer action and cell order
  SimUpdateOffer update;   // the update the balancing answer offers (none by default)
  SimBalancingMode balancingMode = SimBalancingMode::Answer;
  int balancingErrorNo = -1;  // the refusal's error number
  // The trading book: another book file, the history seed, a token refresh period and error
  // answers for the next requests of actions.
  std::string tradeBook;
  std::uint32_t tradeSeed = 1;
  int tradeTokenRefresh = 0;
  struct TradeFailure {
    int action = 0;
    int count = 0;
    std::string errorNo, message;
  };
  std::vector<TradeFailure> tradeFailures;
  // Logins of an account that end after a number of answered requests.
  struct TradeEndLogin {
    std::string account;
    int afterAnswers = 0;
    int errorNo = -204009;
  };
  std::vector<TradeEndLogin> tradeEndLogins;
  // Trading answers held back: (seconds, action), action 0 for every trading action.
  std::vector<std::pair<double, int>> tradeDelays;
  // Fund orders settle this many seconds after they were placed (0: when the day turns).
  int fundSettleAfter = 0;
  // The loopback addresses every role listens on (the same port on each), and how each
  // answers the server speed test's probe.
  std::vector<std::string> hosts{"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  std::vector<std::pair<std::string, SimProbeRule>> probeRules;
  bool help = false;
};

// Reads the arguments after the program name; nothing (and *error) when one is wrong.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args,
                                          std::string* error);

std::string simUsage();

// "YYYYMMDD-HH:MM" within the session (09:30 to 11:30, 13:00 to 15:00; 13:00 counts as
// 11:30) as a market time; nothing when it is not one.
std::optional<SimMarketTime> parseMarketTime(const std::string& text);

// "SIGN,ADDRESS[,TIP]" (the tip may hold commas) as an update offer; nothing when the sign is
// not a whole number from 0 to 9 or the address is not an http(s) URL (sign 0 takes any).
std::optional<SimUpdateOffer> parseUpdateOffer(const std::string& text);

}  // namespace sim
