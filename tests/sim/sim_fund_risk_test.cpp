// qzr-sim's suitability and fund-account rows: a fresh customer's status moves from not
// assessed (0) through assessed (1, after a score) to signed (2); the level table of the
// scores; 189 reflects the new level; 153 opens an account at a company (the registrar
// account kept when given), refuses a second one, and the purchase refused for the missing
// account then goes through; 187 answers the contact details on file.
#include <gtest/gtest.h>

#include <string>

#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::SimFundLedgerTest;

TEST_F(SimFundLedgerTest, SuitabilityMovesFromNotAssessedToSigned) {
  logIn("40880001", "777777");
  auto status = ask(188, {{"HsString", "PMD"}});
  ASSERT_EQ(status->GetErrorNo(), 0);
  EXPECT_EQ(status->GetByName("Signed"), "0");
  EXPECT_EQ(ask(510, {})->GetErrorMessage(), "请先进行风险测评");

  auto scored = ask(560, {{"SCORE", "35"}});
  ASSERT_EQ(scored->GetErrorNo(), 0);
  EXPECT_EQ(scored->GetErrorMessage(), "测评完成，您的风险等级为:稳健型");
  status = ask(188, {{"HsString", "PMD"}});
  EXPECT_EQ(status->GetByName("Signed"), "1");
  EXPECT_EQ(status->GetByName("levname"), "稳健型");
  EXPECT_EQ(status->GetByName("LEVID"), "1");
  auto risk = ask(189, {});
  ASSERT_EQ(risk->GetErrorNo(), 0);
  EXPECT_EQ(risk->GetArrayByName("Grid").back()[1], "1");

  auto signedAnswer = ask(510, {});
  EXPECT_EQ(signedAnswer->GetErrorNo(), 0);
  EXPECT_EQ(signedAnswer->GetErrorMessage().value_or(""), "") << "the client shows its own success text";
  EXPECT_EQ(ask(188, {{"HsString", "PMD"}})->GetByName("Signed"), "2");
  // A new assessment changes the level and keeps the signature.
  EXPECT_EQ(ask(560, {{"SCORE", "85"}})->GetErrorNo(), 0);
  status = ask(188, {{"HsString", "PMD"}});
  EXPECT_EQ(status->GetByName("Signed"), "2");
  EXPECT_EQ(status->GetByName("levname"), "激进型");
  EXPECT_EQ(status->GetByName("LEVID"), "4") << "the top of the client's level table, which every fund suits";
  EXPECT_EQ(ask(188, {}, false)->GetErrorNo(), -204009);
}

TEST_F(SimFundLedgerTest, QuestionnaireScoresMapToLevels) {
  const struct {
    const char* score;
    const char* level;  // nullptr: refused
  } cases[] = {{"0", "保守型"}, {"19", "保守型"}, {"20", "稳健型"}, {"59", "平衡型"}, {"60", "积极型"},
               {"100", "激进型"}, {"101", nullptr}, {"-1", nullptr}, {"3.5", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    auto answer = ask(560, {{"SCORE", c.score}});
    if (!c.level) {
      EXPECT_LT(answer->GetErrorNo(), 0);
      continue;
    }
    ASSERT_EQ(answer->GetErrorNo(), 0);
    EXPECT_EQ(ask(188, {})->GetByName("levname"), c.level);
  }
}

TEST_F(SimFundLedgerTest, OpeningAFundAccountLetsTheCustomerBuy) {
  EXPECT_EQ(order(139, "110011", "1000")->GetErrorMessage(), "未开立该基金公司的基金账户");
  EXPECT_EQ(ask(153, {{"JJDJGSDM", "99"}, {"JJTADM", ""}})->GetErrorMessage(), "基金公司代码不存在");
  auto opened = ask(153, {{"JJDJGSDM", "81"}, {"JJTADM", ""}});
  ASSERT_EQ(opened->GetErrorNo(), 0);
  EXPECT_EQ(opened->GetErrorMessage(), "开户成功,基金账号:F8110880001");
  EXPECT_EQ(ask(153, {{"JJDJGSDM", "81"}, {"JJTADM", "TA123"}})->GetErrorMessage(), "已开立该基金公司的基金账户");
  EXPECT_EQ(order(139, "110011", "1000")->GetErrorNo(), 0);

  logIn("40880001", "777777");
  ASSERT_EQ(ask(153, {{"JJDJGSDM", "80"}, {"JJTADM", "TA123"}})->GetErrorNo(), 0);
  auto customer = simulator_.fundLedger().customer("40880001");
  ASSERT_TRUE(customer);
  ASSERT_TRUE(customer->accountAt("80"));
  EXPECT_EQ(customer->accountAt("80")->account, "TA123");
}

TEST_F(SimFundLedgerTest, ContactDetailsOnFile) {
  auto contact = ask(187, {});
  ASSERT_EQ(contact->GetErrorNo(), 0);
  const auto rows = contact->GetArrayByName("Grid");
  ASSERT_EQ(rows.size(), 2u);
  auto cell = [&](const char* index) { return rows[1][std::stoul(contact->GetByName(index).value_or("9"))]; };
  EXPECT_EQ(cell("AddressIndex"), "青岚市湖滨路18号");
  EXPECT_EQ(cell("PostIndex"), "310000");
  EXPECT_EQ(cell("TelePhoneIndex"), "057188880001");
  EXPECT_EQ(cell("MobilePhoneIndex"), "13800000001");
  EXPECT_EQ(cell("EmailIndex"), "zhang@example.com");
}

}  // namespace
}  // namespace sim
