/*
 * Checks how the simulator's command line becomes a set of options. Each test hands
 * parseSimOptions a list of arguments and reads the optional it returns, which is empty when an
 * argument is refused. The error pointer may be null; where a test passes a string, a refusal must
 * also leave a reason in it. Defaults are checked by parsing an empty list, and repeated options
 * show whether the later one replaces the earlier or is kept beside it. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim/engine/sim_options.h"

namespace {

// Finds the port by a linear search over the role and port pairs. A missing role gives -1 because
// 0 is a real setting, the one that asks for a free port.
int portOf(const sim::SimOptions& options, sim::Role role) {
  for (const auto& [r, port] : options.ports) {
    if (r == role) return port;
  }
  return -1;
}

TEST(SimOptions, EveryRoleListensOnAFreePortByDefault) {
  auto options = sim::parseSimOptions({}, nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->ports.size(), sim::roleTable().size());
  for (const auto& [role, port] : options->ports) {
    // Binding to port 0 lets the system pick a free port, so simulators started side by side do
    // not collide.
    EXPECT_EQ(port, 0);
  }
}

TEST(SimOptions, DemoPortsArePortsOfTheirOwnAndPortOverridesOne) {
  // --port changes just the role it names: quotes goes back to 0 while the other roles keep their
  // demo ports.
  auto options = sim::parseSimOptions({"--demo-ports", "--port", "quotes=0"}, nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(portOf(*options, sim::Role::Balancing), 17700);
  EXPECT_EQ(portOf(*options, sim::Role::Trade), 17701);
  EXPECT_EQ(portOf(*options, sim::Role::Quotes), 0);
  EXPECT_EQ(portOf(*options, sim::Role::Info), 17703);
  EXPECT_EQ(portOf(*options, sim::Role::WebDownload), sim::kDemoWebDownloadPort);
  // A set drops duplicates, so its size matches the role table only if no two roles share a demo
  // port. A new role needs a port of its own to pass.
  std::set<int> distinct;
  for (const auto& info : sim::roleTable()) distinct.insert(info.demoPort);
  EXPECT_EQ(distinct.size(), sim::roleTable().size());
}

TEST(SimOptions, FaultsWithAndWithoutRole) {
  auto options = sim::parseSimOptions(
      {"--fault", "noise,count=0", "--fault", "close,role=trade,action=100"}, nullptr);
  ASSERT_TRUE(options.has_value());
  ASSERT_EQ(options->faults.size(), 2u);
  // Without role= the scope stays unset, which is different from naming a particular role.
  EXPECT_FALSE(options->faults[0].role.has_value());
  EXPECT_EQ(options->faults[0].rule.fault, sim::Fault::Noise);
  EXPECT_EQ(options->faults[1].role, sim::Role::Trade);
  EXPECT_EQ(options->faults[1].rule.action, 100);
}

TEST(SimOptions, TwoFaultsForOneScopeAreBothKept) {
  auto options = sim::parseSimOptions(
      {"--fault", "close,action=64", "--fault", "silent,action=20109"}, nullptr);
  ASSERT_TRUE(options.has_value());
  // Neither fault names a role, so both have the same scope; the second must be added after the
  // first, not overwrite it.
  ASSERT_EQ(options->faults.size(), 2u);
  EXPECT_EQ(options->faults[0].rule.fault, sim::Fault::Close);
  EXPECT_EQ(options->faults[1].rule.fault, sim::Fault::Silent);
  EXPECT_FALSE(options->faults[1].role.has_value());
}

TEST(SimOptions, NewsCatalogueAndBrandMode) {
  auto options = sim::parseSimOptions({"--info-dir", "/tmp/info", "--brand"}, nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->infoDir, "/tmp/info");
  EXPECT_TRUE(options->brand);
  auto plain = sim::parseSimOptions({}, nullptr);
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->infoDir.empty());
  EXPECT_FALSE(plain->brand);
  std::string error;
  // An option that needs a value is refused when it comes last with nothing after it.
  EXPECT_FALSE(sim::parseSimOptions({"--info-dir"}, &error).has_value());
}

TEST(SimOptions, LimitsAndTheRequestLog) {
  auto options = sim::parseSimOptions({"--max-connections", "300", "--max-buffer", "65536", "--idle-close", "30",
                                       "--request-ring", "10", "--request-log", "/tmp/requests.log"},
                                      nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->limits.maxConnectionsPerRole, 300u);
  EXPECT_EQ(options->limits.maxBufferedBytes, 65536u);
  EXPECT_EQ(options->limits.idleCloseSeconds, 30);
  EXPECT_EQ(options->limits.requestRingSize, 10u);
  EXPECT_EQ(options->requestLog, "/tmp/requests.log");

  // Compared with a default-constructed SimLimits and not with a literal, so changing a default
  // limit needs no edit here.
  const sim::SimLimits defaults;
  auto plain = sim::parseSimOptions({}, nullptr);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->limits.maxConnectionsPerRole, defaults.maxConnectionsPerRole);
  EXPECT_TRUE(plain->requestLog.empty());
}

// The market clock and the bar order.
TEST(SimOptions, MarketTimeAndShuffledBars) {
  struct Case {
    const char* text;
    sim::SimMarketTime time;
  };
  // The second number counts trading minutes since 09:30 and leaves out the midday break. 11:30 is
  // 120 minutes in, 13:00 is still 120, 13:01 is 121, and 15:00 closes the day at 240.
  const Case cases[] = {{"20261214-09:30", {20261214, 0}},   {"20261214-11:30", {20261214, 120}},
                        {"20261214-13:00", {20261214, 120}}, {"20261214-13:01", {20261214, 121}},
                        {"20261214-15:00", {20261214, 240}}};
  for (const Case& c : cases) {
    auto options = sim::parseSimOptions({"--market-time", c.text}, nullptr);
    ASSERT_TRUE(options.has_value()) << c.text;
    EXPECT_EQ(options->marketTime, std::optional<sim::SimMarketTime>(c.time)) << c.text;
    EXPECT_FALSE(options->marketRealTime);
  }
  // The last --market-time wins: "real" must also clear the fixed time set before it, or both
  // clocks would be set at once.
  auto real = sim::parseSimOptions({"--market-time", "20261214-10:00", "--market-time", "real", "--shuffle-bars"}, nullptr);
  ASSERT_TRUE(real.has_value());
  EXPECT_TRUE(real->marketRealTime);
  EXPECT_FALSE(real->marketTime.has_value());
  EXPECT_TRUE(real->shuffledBars);
  auto plain = sim::parseSimOptions({}, nullptr);
  EXPECT_FALSE(plain->marketRealTime || plain->marketTime || plain->shuffledBars);
}

// Lists answered with no rows or an error, in the order given.
TEST(SimOptions, ListFaults) {
  // Each value is an action number, a colon and the fault; the text after "error=" becomes the
  // message.
  auto options = sim::parseSimOptions({"--list-fault", "20192:empty", "--list-fault", "0:error=维护中"}, nullptr);
  ASSERT_TRUE(options.has_value());
  ASSERT_EQ(options->listFaults.size(), 2u);
  EXPECT_EQ(options->listFaults[0].first, 20192);
  EXPECT_EQ(options->listFaults[0].second.fault, sim::SimListFault::Empty);
  EXPECT_EQ(options->listFaults[1].first, 0);
  EXPECT_EQ(options->listFaults[1].second.fault, sim::SimListFault::Error);
  EXPECT_EQ(options->listFaults[1].second.message, "维护中");
}

TEST(SimOptions, BalancingUpdateOfferAndMode) {
  auto plain = sim::parseSimOptions({}, nullptr);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->update.sign, 0);
  EXPECT_EQ(plain->balancingMode, sim::SimBalancingMode::Answer);

  // The offer is split at its first two commas only, into sign, address and tip. The tip therefore
  // keeps the comma in "新版本, 请升级".
  auto offered = sim::parseSimOptions(
      {"--update", "2,https://127.0.0.1:17778/app.htm,新版本, 请升级", "--balancing", "refuse=204009"}, nullptr);
  ASSERT_TRUE(offered.has_value());
  EXPECT_EQ(offered->update.sign, 2);
  EXPECT_EQ(offered->update.address, "https://127.0.0.1:17778/app.htm");
  EXPECT_EQ(offered->update.tip, "新版本, 请升级");
  EXPECT_EQ(offered->balancingMode, sim::SimBalancingMode::Refuse);
  // The number after refuse= is written without a sign and stored negated: 204009 becomes -204009.
  // A bare "refuse" gives -1, as checked below.
  EXPECT_EQ(offered->balancingErrorNo, -204009);

  auto redirect = sim::parseSimOptions({"--update", "1,http://127.0.0.1/u", "--balancing", "25026"}, nullptr);
  ASSERT_TRUE(redirect.has_value());
  // The tip may be left out; the offer is still accepted and the tip is empty.
  EXPECT_EQ(redirect->update.tip, "");
  EXPECT_EQ(redirect->balancingMode, sim::SimBalancingMode::Redirect);
  auto refuse = sim::parseSimOptions({"--balancing", "refuse"}, nullptr);
  ASSERT_TRUE(refuse.has_value());
  EXPECT_EQ(refuse->balancingErrorNo, -1);
}

// --help lists every option the parser takes.
TEST(SimOptions, UsageListsEveryOption) {
  const std::string usage = sim::simUsage();
  for (const char* option : {"--demo-ports", "--port", "--fault", "--max-connections", "--max-buffer",
                             "--idle-close", "--request-ring", "--request-log", "--market-time",
                             "--shuffle-bars", "--list-fault", "--update", "--balancing", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Role and fault names come from the tables the program itself uses, so a role or fault added
  // there fails this test until the help text names it.
  for (const sim::RoleInfo& info : sim::roleTable()) {
    EXPECT_NE(usage.find(info.name), std::string::npos) << info.name;
  }
  for (sim::Fault fault : sim::allFaults()) {
    EXPECT_NE(usage.find(sim::faultName(fault)), std::string::npos) << sim::faultName(fault);
  }
}

TEST(SimOptions, BadArgumentsAreRefusedWithAReason) {
  // Each entry should be wrong in one way only, so that a refusal can be put down to it. 70000 is
  // above the highest port, 65535; "12x" has a digit prefix that must not be enough; 20261212 is a
  // Saturday; 09:29, 12:00 and 15:01 lie just before, between and just after the sessions.
  const std::vector<std::vector<std::string>> cases = {
      {"--port"},           {"--port", "quotes"},     {"--port", "quotes=70000"},
      {"--port", "moon=1"}, {"--port", "quotes=12x"}, {"--fault"},
      {"--fault", "boom"},  {"--verbose"},
      {"--max-connections", "0"}, {"--max-connections", "lots"}, {"--max-buffer"},
      {"--max-buffer", "-1"},  {"--idle-close", "0"},  {"--idle-close", "1.5"},
      {"--request-ring", "0"}, {"--request-log"},       {"--request-log", ""},
      {"--market-time"}, {"--market-time", "20261212-10:00"}, {"--market-time", "20261214-09:29"},
      {"--market-time", "20261214-12:00"}, {"--market-time", "20261214-15:01"},
      {"--market-time", "20261214-10:60"}, {"--market-time", "2026121-10:00x"}, {"--market-time", "yesterday"},
      {"--list-fault"}, {"--list-fault", "20192"}, {"--list-fault", "20192:slow"},
      {"--update"}, {"--update", "1"}, {"--update", "x,http://a"}, {"--update", "12,http://a"},
      {"--update", "1,ftp://a"}, {"--update", "2,"}, {"--balancing"}, {"--balancing", "maybe"},
      {"--balancing", "refuse=0"}, {"--balancing", "refuse=-3"}, {"--balancing", "refusex"},
  };
  for (const auto& args : cases) {
    // Declared inside the loop so that a reason left by one case cannot satisfy the check for the
    // next.
    std::string error;
    EXPECT_FALSE(sim::parseSimOptions(args, &error).has_value()) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

TEST(SimOptions, TradingBookOptions) {
  // The failure value reads as action, count, error number and message. Only the first three
  // commas separate, so the message keeps its own comma.
  auto options = sim::parseSimOptions({"--trade-book", "/tmp/book.json", "--trade-seed", "7", "--trade-token-refresh",
                                       "3", "--trade-fail", "116,2,-555,维护中, 请稍后"},
                                      nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->tradeBook, "/tmp/book.json");
  EXPECT_EQ(options->tradeSeed, 7u);
  EXPECT_EQ(options->tradeTokenRefresh, 3);
  ASSERT_EQ(options->tradeFailures.size(), 1u);
  EXPECT_EQ(options->tradeFailures[0].action, 116);
  EXPECT_EQ(options->tradeFailures[0].count, 2);
  EXPECT_EQ(options->tradeFailures[0].errorNo, "-555");
  EXPECT_EQ(options->tradeFailures[0].message, "维护中, 请稍后");
  // In turn: no error number, error number 0, an action that is not a number, a count of 0, and a
  // positive error number. The message itself is optional, so a missing one is not what "116,2,-1"
  // style values are refused for.
  for (const char* wrong : {"116,2", "116,2,0", "x,2,-1", "116,0,-1", "116,2,555"}) {
    std::string error;
    EXPECT_FALSE(sim::parseSimOptions({"--trade-fail", wrong}, &error)) << wrong;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(sim::parseSimOptions({"--trade-token-refresh", "0"}, nullptr));
}

TEST(SimOptions, TradeEndLoginAndDelay) {
  auto options = sim::parseSimOptions({"--trade-end-login", "10880001,3", "--trade-end-login", "20880001,1,-204001",
                                       "--trade-delay", "1.5", "--trade-delay", "0.25,116"},
                                      nullptr);
  ASSERT_TRUE(options);
  ASSERT_EQ(options->tradeEndLogins.size(), 2u);
  // The options keep the order given. The first names no error number and gets -204009; the second
  // brings its own.
  EXPECT_EQ(options->tradeEndLogins[0].account, "10880001");
  EXPECT_EQ(options->tradeEndLogins[0].afterAnswers, 3);
  EXPECT_EQ(options->tradeEndLogins[0].errorNo, -204009);
  EXPECT_EQ(options->tradeEndLogins[1].errorNo, -204001);
  // A delay without an action is stored with action 0, so 1.5 becomes {1.5, 0}. That is why "1,0"
  // is refused below: 0 cannot also be named as an action.
  const std::vector<std::pair<double, int>> delays = {{1.5, 0}, {0.25, 116}};
  EXPECT_EQ(options->tradeDelays, delays);
  // "10880001,3,5" fails because of its positive error number, "10880001,0" because at least one
  // answer must come first.
  for (const char* wrong : {"", "10880001", "10880001,0", ",3", "10880001,3,5", "10880001,x"}) {
    EXPECT_FALSE(sim::parseSimOptions({"--trade-end-login", wrong}, nullptr)) << wrong;
  }
  // 3601 is one second over an hour. 1.2345 has four decimals, whereas 0.25 above is accepted.
  for (const char* wrong : {"", "0", "-1", "x", "1.2345", "3601", "1,0", "1,x"}) {
    EXPECT_FALSE(sim::parseSimOptions({"--trade-delay", wrong}, nullptr)) << wrong;
  }
}

TEST(SimOptions, FundSettlementDelay) {
  // 0 is the value when the option is absent, yet giving 0 explicitly is refused below.
  EXPECT_EQ(sim::parseSimOptions({}, nullptr)->fundSettleAfter, 0);
  auto options = sim::parseSimOptions({"--fund-settle-after", "20"}, nullptr);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->fundSettleAfter, 20);
  // 86401 is one second more than a day.
  for (const char* wrong : {"", "0", "-1", "x", "86401"}) {
    EXPECT_FALSE(sim::parseSimOptions({"--fund-settle-after", wrong}, nullptr)) << wrong;
  }
  EXPECT_NE(sim::simUsage().find("--fund-settle-after"), std::string::npos);
}

TEST(SimOptions, LoopbackHostsAndProbeAnswers) {
  auto plain = sim::parseSimOptions({}, nullptr);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->hosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
  EXPECT_TRUE(plain->probeRules.empty());
  auto options = sim::parseSimOptions(
      {"--hosts", "127.0.0.1,127.0.0.9,127.0.0.1", "--probe", "127.0.0.9=150", "--probe", "127.0.0.1=silent"}, nullptr);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->hosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.9"}));
  ASSERT_EQ(options->probeRules.size(), 2u);
  EXPECT_EQ(options->probeRules[0].first, "127.0.0.9");
  // The option takes milliseconds and the rule holds seconds, so 150 becomes 0.150.
  EXPECT_DOUBLE_EQ(options->probeRules[0].second.delaySeconds, 0.150);
  EXPECT_FALSE(options->probeRules[0].second.silent);
  EXPECT_TRUE(options->probeRules[1].second.silent);
  // Only loopback addresses, and delays of at most a minute.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--hosts", "0.0.0.0"}, {"--hosts", "10.0.0.1"}, {"--hosts", "127.0.0.1,"},
        {"--hosts", "localhost"}, {"--probe", "192.168.1.1=10"}, {"--probe", "127.0.0.2=60001"},
        {"--probe", "127.0.0.2=-5"}, {"--probe", "127.0.0.2"}}) {
    std::string error;
    // 60001 is one millisecond past the limit. A trailing comma in --hosts is refused, not
    // ignored.
    EXPECT_FALSE(sim::parseSimOptions(wrong, &error).has_value()) << wrong[1];
    EXPECT_FALSE(error.empty());
  }
}
