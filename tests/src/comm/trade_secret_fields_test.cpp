#include <gtest/gtest.h>

#include <string>

#include "comm/comm_log.h"
#include "platform/sys/value.h"

namespace {

// The secret fields the trading requests send, in the spellings and letter cases they
// arrive in: every one is hidden in a log line.
TEST(TradeSecretFields, EveryTradingPasswordAndTokenFieldIsHidden) {
  const char* const names[] = {"password",      "PASSWORD",      "Password",     "NewPassword", "newpassword",
                               "ComPassword",   "COMPASSWORD",   "BANKPASSWORD", "BankPassword", "FETCHPASSWORD",
                               "fetchpassword", "Token",         "TOKEN",        "FUNDPASSWORD", "OldPassword"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(qzrIsSecretField(name));
    sys::Value request = {{"Action", "100"}, {name, "s3cr3t-value"}, {"account", "880001"}};
    qzrRedactSecrets(request);
    EXPECT_EQ(request[name].get<std::string>(), "***");
    EXPECT_EQ(request["account"].get<std::string>(), "880001");
    const std::string line = qzrRedactLogText(std::string("\"") + name + "\": \"s3cr3t-value\", " + name + "=s3cr3t-value");
    EXPECT_EQ(line.find("s3cr3t-value"), std::string::npos) << line;
  }
  for (const char* plain : {"account", "FundAccount", "YybCode", "accounttype", "needmobile"}) EXPECT_FALSE(qzrIsSecretField(plain));
}

}  // namespace
