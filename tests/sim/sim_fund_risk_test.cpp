// qzr-sim's suitability and fund-account rows: a fresh customer's status moves from not
// assessed (0) through assessed (1, after a score) to signed (2); the level table of the
// scores; 189 reflects the new level; 153 opens an account at a company (the registrar
// account kept when given), refuses a second one, and the purchase refused for the missing
// account then goes through; every purchase path refuses a fund above the customer's assessed
// level; 187 answers the contact details on file.
#include <gtest/gtest.h>

#include <string>

#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::Fields;
using fundtest::SimFundLedgerTest;
using fundtest::kFundCustomer;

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
  // 110011 is of level 3: the level-2 customer is assessed again, as 积极型 (3).
  ASSERT_EQ(ask(560, {{"SCORE", "65"}})->GetErrorNo(), 0);
  EXPECT_EQ(order(139, "110011", "1000")->GetErrorNo(), 0);

  logIn("40880001", "777777");
  ASSERT_EQ(ask(153, {{"JJDJGSDM", "80"}, {"JJTADM", "TA123"}})->GetErrorNo(), 0);
  auto customer = simulator_.fundLedger().customer("40880001");
  ASSERT_TRUE(customer);
  ASSERT_TRUE(customer->accountAt("80"));
  EXPECT_EQ(customer->accountAt("80")->account, "TA123");
}

TEST_F(SimFundLedgerTest, EveryPurchasePathRefusesAFundAboveTheAssessedLevel) {
  // 10880001 is 平衡型 (2); 110011 (over the counter), 161725 and 501088 (on the exchange) are
  // of level 3.
  ASSERT_EQ(ask(153, {{"JJDJGSDM", "81"}, {"JJTADM", ""}})->GetErrorNo(), 0);
  const auto money = simulator_.tradeBook().customer(kFundCustomer);
  ASSERT_TRUE(money);
  const std::string shenzhen = money->shareholders.at("SZACCOUNT");
  const std::string shanghai = money->shareholders.at("SHACCOUNT");
  const std::string refusal = "该基金风险等级为3级，高于您的风险承受能力(平衡型)，不能";
  const struct {
    const char* name;
    int action;
    Fields fields;
    std::string message;
  } paths[] = {
      {"purchase", 139, {{"Price", "1000"}, {"Money", "1000"}, {"FUNDCODE", "110011"}}, refusal + "申购"},
      {"on-exchange subscription", 146,
       {{"FUNDCODE", "501088"}, {"VOLUME", "2000"}, {"WTACCOUNT", shanghai}, {"WTACCOUNTTYPE", "SHACCOUNT"},
        {"PRICE", "1.0000"}},
       refusal + "认购"},
      {"on-exchange purchase", 147,
       {{"FUNDCODE", "161725"}, {"VOLUME", "2000"}, {"WTACCOUNT", shenzhen}, {"WTACCOUNTTYPE", "SZACCOUNT"},
        {"PRICE", "1.0000"}},
       refusal + "申购"},
      {"plan", 551,
       {{"FundAccount", kFundCustomer}, {"FundCode", "110011"}, {"SendDay", "2"}, {"BeginDate", "20200101"},
        {"EndDate", "20201231"}, {"Volume", "300"}, {"ACTIONMODE", "0"}},
       refusal + "定投"},
      {"portfolio purchase", 622, {{"CommBatchEntrustInfo", "000001,400.00;110011,600.00;"}},
       "基金110011风险等级为3级，高于您的风险承受能力(平衡型)，不能申购"},
  };
  const auto before = cash();
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    auto answer = ask(path.action, path.fields);
    EXPECT_EQ(answer->GetErrorNo(), kSimFundRiskRefused);
    EXPECT_EQ(answer->GetErrorMessage(), path.message);
  }
  EXPECT_TRUE(simulator_.fundLedger().orders().empty());
  EXPECT_EQ(cash(), before) << "nothing frozen";
  EXPECT_EQ(simulator_.fundLedger().customer(kFundCustomer)->plans.size(), 1u) << "the authored plan only";
  // A fund of the customer's level or below goes through.
  EXPECT_EQ(order(139, "000001", "1000")->GetErrorNo(), 0);
  // An unassessed customer is not refused by level: the client asks for the assessment first.
  logIn("40880001", "777777");
  ASSERT_EQ(ask(153, {{"JJDJGSDM", "81"}, {"JJTADM", ""}})->GetErrorNo(), 0);
  EXPECT_EQ(order(139, "110011", "1000")->GetErrorNo(), 0);
}

TEST_F(SimFundLedgerTest, AConversionIntoAFundAboveTheAssessedLevelIsRefused) {
  // Assessed anew as 稳健型 (1): 000001 (level 2) is above it, 000009 (level 0) is not.
  ASSERT_EQ(ask(560, {{"SCORE", "35"}})->GetErrorNo(), 0);
  auto refused = ask(143, {{"OFUNDCODE", "000003"}, {"VOLUME", "1000"}, {"IFUNDCODE", "000001"}});
  EXPECT_EQ(refused->GetErrorNo(), kSimFundRiskRefused);
  EXPECT_EQ(refused->GetErrorMessage(), "该基金风险等级为2级，高于您的风险承受能力(稳健型)，不能转换");
  EXPECT_TRUE(simulator_.fundLedger().orders().empty());
  EXPECT_EQ(simulator_.fundLedger().customer(kFundCustomer)->holding("000003")->usable(), 500000) << "nothing frozen";
  EXPECT_EQ(ask(143, {{"OFUNDCODE", "000003"}, {"VOLUME", "1000"}, {"IFUNDCODE", "000009"}})->GetErrorNo(), 0);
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
