// The balancing server's answer by its settings: the update offer and the three modes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "sim/engine/sim_balancing.h"

namespace {

// Turns the field list into a map for lookup by name; the order is lost, and a name that occurs
// twice keeps its last value.
std::map<std::string, std::string> fieldsOf(const sim::SimAnswer& answer) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : answer.fields) out[name] = value;
  return out;
}

TEST(SimBalancing, AnswersByModeWithTheOfferedUpdate) {
  sim::SimBalancing balancing;
  sim::SimRequest request;
  request.action = 2;

  // Asked before setMode or setUpdate is called, so this is the answer under the default settings.
  auto plain = fieldsOf(balancing.answer(request));
  EXPECT_EQ(plain["ErrorNo"], "0");
  EXPECT_EQ(plain["UpdateSign"], "0");
  EXPECT_EQ(plain["UpdateAddr"], "");
  EXPECT_EQ(plain["Server"], "127.0.0.1");
  EXPECT_EQ(plain["BeginDate"].size(), 8u);

  balancing.setUpdate({1, "http://127.0.0.1:17778/app.htm", "新版本"});
  const sim::SimAnswer offered = balancing.answer(request);
  // An empty action means the answer goes out under the request's own number.
  EXPECT_FALSE(offered.action.has_value()) << "answered as action 2";
  auto fields = fieldsOf(offered);
  EXPECT_EQ(fields["UpdateSign"], "1");
  EXPECT_EQ(fields["UpdateAddr"], "http://127.0.0.1:17778/app.htm");
  EXPECT_EQ(fields["ErrorMessage"], "新版本");

  balancing.setMode(sim::SimBalancingMode::Redirect);
  // Redirect changes the number the answer goes under, while its ErrorNo stays 0.
  const sim::SimAnswer redirect = balancing.answer(request);
  EXPECT_EQ(redirect.action, std::optional<int>(25026));
  EXPECT_EQ(fieldsOf(redirect)["ErrorNo"], "0");

  balancing.setMode(sim::SimBalancingMode::Refuse, -204009, "停止服务");
  const sim::SimAnswer refused = balancing.answer(request);
  EXPECT_FALSE(refused.action.has_value());
  // The whole map is compared: a refusal has just these two fields, so the update offered above is
  // left out.
  EXPECT_EQ(fieldsOf(refused), (std::map<std::string, std::string>{{"ErrorNo", "-204009"}, {"ErrorMessage", "停止服务"}}));
  // 7 comes back as -7, while -204009 above, already negative, stays as given.
  balancing.setMode(sim::SimBalancingMode::Refuse, 7);
  EXPECT_EQ(fieldsOf(balancing.answer(request))["ErrorNo"], "-7") << "a refusal's number is negative";
}

}  // namespace
