// qzr-sim's mobile-number login rows (44200, 44201, 40100, 20401 on the trade role) and the
// friend recommendation (48): codes per number, check keys and log volumes kept across
// requests, the older volume ending with a new login.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/engine/sim_mobile_login.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Every test gets a fresh SimMobileLogins, and all its requests share it through state_, so keys
// and volumes issued by one request can be checked by a later one.
class SimMobileLoginTest : public ::testing::Test {
protected:
  SimAnswer ask(int action, Fields fields, Role role = Role::Trade) {
    SimRequest request;
    request.role = role;
    request.action = action;
    request.fields = std::move(fields);
    // The rows are rebuilt for each request around the same state_, so whatever must outlast a
    // request has to live there. The lambda takes the place of the index ticker and marks its
    // answer with ticker=1, which shows when a 20401 was passed on to it.
    for (const auto& row : mobileLoginHandlers(state_, [](const SimRequest&) {
           return SimAnswer().set("ErrorNo", "0").set("ticker", "1");
         }))
      if (row.action == action) return row.handler(request);
    ADD_FAILURE() << "no row for " << action;
    return {};
  }
  static std::string field(const SimAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.fields)
      if (key == name) return value;
    // A marker instead of an empty string, so an absent field cannot pass for an empty value.
    return "<none>";
  }
  std::shared_ptr<SimMobileLogins> state_ = std::make_shared<SimMobileLogins>();
};

TEST_F(SimMobileLoginTest, CodesAreFixedPerNumberAndShownInTheMessage) {
  const std::string code = SimMobileLogins::codeFor("13800138000");
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(SimMobileLogins::codeFor("13800138000"), code);
  auto answer = ask(44200, {{"mobile_tel", "13800138000"}});
  EXPECT_EQ(field(answer, "ErrorNo"), "0");
  EXPECT_NE(field(answer, "ErrorMessage").find(code), std::string::npos);
  // Ten digits, eleven characters ending in a letter, and nothing at all: the second shows that
  // length alone does not make a number valid.
  for (const char* bad : {"1380013800", "1380013800x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(field(ask(44200, {{"mobile_tel", bad}}), "ErrorNo"), "-1");
  }
}

TEST_F(SimMobileLoginTest, LoginsIssueKeysAndVolumesAndTheLatestIsCurrent) {
  const std::string mobile = "13800138000";
  // Seven characters can never equal a six-character code, so this login fails whatever codeFor
  // gives for the number.
  EXPECT_EQ(field(ask(44201, {{"mobile_tel", mobile}, {"checkkey", "000000x"}}), "ErrorNo"), "-2");
  auto first = ask(44201, {{"mobile_tel", mobile}, {"checkkey", SimMobileLogins::codeFor(mobile)}});
  ASSERT_EQ(field(first, "ErrorNo"), "0");
  const std::string key = field(first, "password"), volume = field(first, "LogVolume");
  EXPECT_EQ(field(ask(20401, {{"LogVolume", volume}}), "ErrorNo"), "0");

  struct Case {
    std::string name;
    Fields fields;
    std::string errorNo;
  };
  // login_Type 0 logs in with the check key from the 44201 answer, 1 with a password. The cases
  // run in order on one state, and the two that succeed are the later logins that end the first
  // volume.
  const std::vector<Case> autos = {
      {"check key", {{"MobileCode", mobile}, {"CheckKEY", key}, {"login_Type", "0"}}, "0"},
      {"wrong key", {{"MobileCode", mobile}, {"CheckKEY", "CKX"}, {"login_Type", "0"}}, "-3"},
      {"no key", {{"MobileCode", mobile}, {"login_Type", "0"}}, "-3"},
      {"password user", {{"MobileCode", "13800138000"}, {"password", "888888"}, {"login_Type", "1"}}, "0"},
      {"wrong password", {{"MobileCode", "13800138000"}, {"password", "1"}, {"login_Type", "1"}}, "-3"},
      {"no password user", {{"MobileCode", "13700137000"}, {"password", "1"}, {"login_Type", "1"}}, "-3"},
  };
  for (const Case& c : autos) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field(ask(40100, c.fields), "ErrorNo"), c.errorNo);
  }
  // The first volume ended with the later logins.
  EXPECT_EQ(field(ask(20401, {{"LogVolume", volume}}), "ErrorNo"), "-202008");
  EXPECT_EQ(field(ask(20401, {{"LogVolume", volume}}), "ErrorMessage"), "登录已失效");
  // Dereferencing is sound only because logins for this number succeeded above. The volume is read
  // from the state since the loop keeps no answers.
  const std::string latest = std::to_string(*state_->logVolume(mobile));
  EXPECT_EQ(field(ask(20401, {{"LogVolume", latest}}), "ErrorNo"), "0");
  state_->expireAll();
  EXPECT_EQ(field(ask(20401, {{"LogVolume", latest}}), "ErrorNo"), "-202008");
  // On the quote role 20401 is the index ticker's.
  EXPECT_EQ(field(ask(20401, {{"LogVolume", latest}}, Role::Quotes), "ticker"), "1");
}

TEST_F(SimMobileLoginTest, ARecommendationNamesTheNumber) {
  // The recommended number travels in the StockCode field.
  auto answer = ask(48, {{"StockCode", "13900139000"}});
  EXPECT_EQ(field(answer, "ErrorNo"), "0");
  EXPECT_NE(field(answer, "ErrorMessage").find("13900139000"), std::string::npos);
  EXPECT_EQ(field(ask(48, {{"StockCode", ""}}), "ErrorNo"), "-1");
}

}  // namespace
}  // namespace sim
