#include <gtest/gtest.h>

#include <set>

#include "sim/engine/sim_options.h"

namespace {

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
    EXPECT_EQ(port, 0);
  }
}

TEST(SimOptions, DemoPortsArePortsOfTheirOwnAndPortOverridesOne) {
  auto options = sim::parseSimOptions({"--demo-ports", "--port", "quotes=0"}, nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(portOf(*options, sim::Role::Balancing), 17700);
  EXPECT_EQ(portOf(*options, sim::Role::Trade), 17701);
  EXPECT_EQ(portOf(*options, sim::Role::Quotes), 0);
  EXPECT_EQ(portOf(*options, sim::Role::Info), 17703);
  std::set<int> distinct;
  for (const auto& info : sim::roleTable()) distinct.insert(info.demoPort);
  distinct.insert(sim::kDemoWebDownloadPort);
  EXPECT_EQ(distinct.size(), sim::roleTable().size() + 1);
}

TEST(SimOptions, FaultsWithAndWithoutRole) {
  auto options = sim::parseSimOptions(
      {"--fault", "noise,count=0", "--fault", "close,role=trade,action=100"}, nullptr);
  ASSERT_TRUE(options.has_value());
  ASSERT_EQ(options->faults.size(), 2u);
  EXPECT_FALSE(options->faults[0].role.has_value());
  EXPECT_EQ(options->faults[0].rule.fault, sim::Fault::Noise);
  EXPECT_EQ(options->faults[1].role, sim::Role::Trade);
  EXPECT_EQ(options->faults[1].rule.action, 100);
}

TEST(SimOptions, BadArgumentsAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port"},           {"--port", "quotes"},     {"--port", "quotes=70000"},
      {"--port", "moon=1"}, {"--port", "quotes=12x"}, {"--fault"},
      {"--fault", "boom"},  {"--verbose"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(sim::parseSimOptions(args, &error).has_value()) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
