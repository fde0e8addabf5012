/*
 * Tests the bank-transfer model from the answer that fills it to the requests it builds. Tables of
 * named fields are packed into a frame and read back by the client's own parser, the model is
 * filled from the result, and its lists, maps and password rules are checked. The request builders
 * run on a model whose choices are set by hand, and their output is compared with requests written
 * out in full. The switch between the two password rules lives in the shared configuration, so the
 * table test of those rules sets it before each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/value.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_money_amount.h"

namespace {

using Strings = std::vector<std::string>;
using Fields = qzrtest::AnswerFields;

// An answer object parsed by the client's own code from a frame built of a field table.
qzrNewMSParse bankAnswerFrom(uint16_t action, const Fields& fields) {
  const auto buffer = qzrtest::QuoteLinkDouble::answerBuffer(action, fields, "", kQzrLinkTrade);
  EXPECT_TRUE(buffer.has_value());
  qzrNewMSParse answer;
  if (buffer) answer.setActionAns2013(*buffer);
  return answer;
}

// A field-table fixture of tests/fixtures/trade: {"action": N, "fields": [[name, value], ...]}.
qzrNewMSParse bankAnswerFixture(const std::string& name) {
  std::ifstream file(std::string(QZR_FIXTURE_DIR) + "/trade/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const sys::Value table = sys::Value::parse(bytes.str());
  Fields fields;
  for (const auto& field : table["fields"]) fields.emplace_back(field[0].get<std::string>(), field[1].get<std::string>());
  return bankAnswerFrom(table["action"].get<uint16_t>(), fields);
}

class BankModelTest : public qzrtest::HomeTest {
protected:
  // The two models a login record keeps, filled from the fixtures.
  std::shared_ptr<qzrCardBankTransform> loginModel() {
    auto model = std::make_shared<qzrCardBankTransform>();
    model->FillFromLoginAnswer(bankAnswerFixture("login_bank_answer.json"), "700800", "trade-pw");
    return model;
  }
  std::shared_ptr<qzrCardBankTransform> moreAccountsModel() {
    auto model = std::make_shared<qzrCardBankTransform>();
    // The login's fund account, 310001, differs from the 310000 that the test expects from the
    // answer, so a mix-up of the two would be seen.
    model->FillFromMoreAccountsAnswer(bankAnswerFixture("more_accounts_answer.json"), "700800", "trade-pw", "310001");
    return model;
  }
  static void useOldRule(bool on) { QZRCSystermConfig::getShareClass()->setBOldDFCGPWShow(on); }
};

TEST_F(BankModelTest, LoginAnswerFillsBanksCurrenciesAndFlags) {
  const auto m = loginModel();
  EXPECT_TRUE(m->HaveBankInfo());
  // One entry per bank: the empty name and the three-column row add nothing.
  EXPECT_EQ(m->saBankList(), (Strings{"工商银行", "建设银行", "招商银行", "农业银行", "Citi Bank"}));
  // The list keeps a currency's own spelling, here usd, while the code map is keyed in upper case,
  // as the USD lookup in the next test shows.
  EXPECT_EQ(m->saMoneyType(), (Strings{"人民币", "美元", "usd"}));
  EXPECT_TRUE(m->saAccountList().empty());
  // Same bank, two currencies: both in its array; same bank and currency twice: kept twice.
  EXPECT_EQ(m->GetMoneyListByBank("工商银行"), (Strings{"人民币", "美元"}));
  EXPECT_EQ(m->GetMoneyListByBank("建设银行"), (Strings{"人民币", "人民币"}));
  // Duplicates are dropped from the bank list but not here: 建设银行 comes twice because it was paired
  // twice with 人民币.
  EXPECT_EQ(m->GetBankListByMoney("人民币"), (Strings{"工商银行", "建设银行", "建设银行", "招商银行", "农业银行"}));
  EXPECT_EQ(m->mapBankNameToNo().at("工商银行"), "002");
  EXPECT_EQ(m->mapMoneyTypeToNo().at("美元"), "1");
  // 农业银行 and Citi Bank have no flag and so no entry, which the password rules treat differently
  // from a flag of 0.
  EXPECT_EQ(m->mapBankNameToPWFlag(),
            (qzrCardBankTransform::TextMap{{"工商银行", "34"}, {"建设银行", "0"}, {"招商银行", "1256"}}));
  EXPECT_EQ(m->sAccountPW(), "trade-pw");
  EXPECT_EQ(m->sAccount(), "700800") << "the login's account, sent as ACCOUNT";
}

TEST_F(BankModelTest, MoreAccountsAnswerFillsByNamedColumns) {
  const auto m = moreAccountsModel();
  EXPECT_TRUE(m->HaveBankInfo());
  EXPECT_EQ(m->sAccount(), "700800");
  EXPECT_EQ(m->sAccountPW(), "trade-pw");
  EXPECT_EQ(m->sFundAccount(), "310000");  // the answer's own FundAccount wins
  EXPECT_EQ(m->saAccountList(), (Strings{"310001", "310002", "310003", "310004", "310005", "310006", "310007"}));
  EXPECT_EQ(m->saBankList(), (Strings{"工商银行", "建设银行", "招商银行", "农业银行", "Citi Bank"}));
  EXPECT_EQ(m->saMoneyType(), (Strings{"人民币", "美元", "usd"}));
  EXPECT_EQ(m->GetMoneyListByBank("建设银行"), (Strings{"人民币", "人民币"}));
  EXPECT_EQ(m->mapBankNameToNo().at("招商银行"), "004");
  EXPECT_EQ(m->mapMoneyTypeToNo().at("USD"), "2");
  EXPECT_EQ(m->mapBankNameToPWFlag(),
            (qzrCardBankTransform::TextMap{{"工商银行", "34"}, {"建设银行", "0"}, {"招商银行", "1256"}}));
  EXPECT_EQ(m->GetBankNameByAccount("310002"), "工商银行");
  EXPECT_EQ(m->mapAccountToMoney().at("310002"), "美元");
  // Two accounts at the same bank in the same currency: the first in list order.
  EXPECT_EQ(m->getAccountByBank("建设银行", "人民币"), "310003");
  EXPECT_EQ(m->getAccountByBank("工商银行", "美元"), "310002");
  EXPECT_EQ(m->getAccountByBank("citi BANK", "USD"), "310007");
  // Both the bank and the currency are known, but no account joins them, so there is no value
  // rather than a near match.
  EXPECT_EQ(m->getAccountByBank("工商银行", "usd"), std::nullopt);
  EXPECT_EQ(m->getAccountByBank("", "人民币"), std::nullopt);
  EXPECT_EQ(m->getAccountByBank("工商银行", ""), std::nullopt);
}

TEST_F(BankModelTest, MoreAccountsFundAccountFallsBackToTheLogin) {
  // The two ways to lack a value: an empty field and, for the null pointer, no field at all. The
  // casts give both entries one type, which the loop needs to deduce the braced list.
  for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    Fields fields = {{"Grid", "t|t|t|t|t\r\nF1|1|B|C|0"}, {"fundaccountIndex", "0"}};
    if (value) fields.emplace_back("FundAccount", value);
    qzrCardBankTransform m;
    m.FillFromMoreAccountsAnswer(bankAnswerFrom(340, fields), "700800", "pw", "310001");
    EXPECT_EQ(m.sFundAccount(), "310001");
    // Only the fund-account column is named: no account (it needs bank and currency).
    EXPECT_TRUE(m.saAccountList().empty());
    EXPECT_TRUE(m.saBankList().empty());
    // The flag is read from the first data row itself, whose column 0 holds F1, and not from
    // whether any bank was added.
    EXPECT_TRUE(m.HaveBankInfo());
  }
}

// Column-number fields of the login answer: absent or empty give the defaults; a column
// outside a row gives no value and skips the adds that need it.
TEST_F(BankModelTest, LoginAnswerColumnNumbers) {
  struct Case {
    const char* name;
    Fields indexFields;
    Strings banks;
    Strings currencies;
    std::string firstBankNo;  // code of the first bank, "" when none
  };
  // By default the bank code is column 0, the name 1 and the currency 3. Column 4 is empty in the
  // first row and missing in the second, so a CurrencyIndex of 4 yields no currency; a bankIndex
  // of 2 makes the first bank's code 0.
  const std::string grid = "t|t|t|t|t|t|t\r\n002|工商银行|0|人民币|||34\r\n003|建设银行|1|美元";
  const Case cases[] = {
      {"absent", {}, {"工商银行", "建设银行"}, {"人民币", "美元"}, "002"},
      {"empty",
       {{"bankIndex", ""}, {"banknameIndex", ""}, {"CurrencyCodeIndex", ""}, {"CurrencyIndex", ""}},
       {"工商银行", "建设银行"},
       {"人民币", "美元"},
       "002"},
      {"swapped", {{"bankIndex", "2"}, {"CurrencyCodeIndex", "0"}}, {"工商银行", "建设银行"}, {"人民币", "美元"}, "0"},
      {"name outside", {{"banknameIndex", "9"}}, {}, {"人民币", "美元"}, ""},
      {"negative name", {{"banknameIndex", "-1"}}, {}, {"人民币", "美元"}, ""},
      {"currency outside", {{"CurrencyIndex", "4"}}, {"工商银行", "建设银行"}, {}, "002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fields fields = {{"Grid", grid}};
    fields.insert(fields.end(), c.indexFields.begin(), c.indexFields.end());
    qzrCardBankTransform m;
    m.FillFromLoginAnswer(bankAnswerFrom(100, fields), "", "");
    EXPECT_EQ(m.saBankList(), c.banks);
    EXPECT_EQ(m.saMoneyType(), c.currencies);
    // Asks for the name first, because at() throws on a missing key and the cases without banks
    // have none to look up.
    EXPECT_EQ(m.GetBankName(0) ? m.mapBankNameToNo().at(*m.GetBankName(0)) : "", c.firstBankNo);
    // Holds even where no bank was added, since column 0 of the first row still has its code.
    EXPECT_TRUE(m.HaveBankInfo());
  }
}

TEST_F(BankModelTest, BankDataFlagComesFromTheFirstDataRow) {
  struct Case {
    const char* name;
    std::string grid;
    bool haveBankInfo;
    std::size_t banks;
  };
  // In the short-row case 002|工商银行|0 has three columns, so that bank is not added and the flag
  // stays off, though the second row still adds its bank. An empty code turns the flag off without
  // stopping the add, so both banks are listed in that case.
  const Case cases[] = {
      {"code in column 0", "t\r\n002|工商银行|0|人民币", true, 1},
      {"empty column 0", "t\r\n|工商银行|0|人民币\r\n003|建设银行|0|人民币", false, 2},
      {"short first row", "t\r\n002|工商银行|0\r\n003|建设银行|0|人民币", false, 1},
      {"title only", "t|t|t|t", false, 0},
      {"no grid", "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qzrCardBankTransform m;
    m.ReceiveBankInfoSuc(true);  // a refill starts from NO
    m.FillFromLoginAnswer(bankAnswerFrom(100, c.grid.empty() ? Fields{{"ErrorNo", "0"}} : Fields{{"Grid", c.grid}}), "", "");
    EXPECT_EQ(m.HaveBankInfo(), c.haveBankInfo);
    EXPECT_EQ(m.saBankList().size(), c.banks);
  }
  // The more-accounts fill reads its flag the same way, whatever columns are named.
  qzrCardBankTransform more;
  more.FillFromMoreAccountsAnswer(bankAnswerFrom(340, {{"Grid", "t\r\n|a|b|c|d\r\nx|a|b|c|d"}}), "", "", "");
  EXPECT_FALSE(more.HaveBankInfo());
}

TEST_F(BankModelTest, RefillReplacesEverythingButTheKind) {
  const auto m = loginModel();
  // These calls set different pieces of state, so the refill has something to wipe in each group
  // checked below, and a kind to leave alone.
  m->SetTransferType(3808);
  m->SetBank("工商银行");
  m->SetTransferVolume(*qzrMoneyAmount::fromText("12"));
  m->AddAvailableVolume("310001", "人民币", "99.00");
  m->FillFromLoginAnswer(bankAnswerFrom(100, {{"Grid", "t\r\n004|招商银行|0|人民币"}}), "", "");
  EXPECT_EQ(m->saBankList(), Strings{"招商银行"});
  EXPECT_EQ(m->GetBankName(), "");
  EXPECT_EQ(m->sAccountPW(), "");  // an empty login password leaves it empty
  EXPECT_TRUE(m->fTranseVolume().isZero());
  EXPECT_EQ(m->getAvailableVolumeByAccount("310001", "人民币"), std::nullopt);
  EXPECT_EQ(m->nQuestType(), 3808);
  EXPECT_TRUE(m->mapBankNameToPWFlag().empty());
}

TEST_F(BankModelTest, AddsFollowTheFirstNonEmptyCodeRule) {
  qzrCardBankTransform m;
  // The result says whether the bank was accepted, not whether the list grew: an empty name gives
  // false, and a bank already known still gives true.
  EXPECT_FALSE(m.AddBank("", "001", "3"));
  EXPECT_TRUE(m.AddBank("Citi", "", std::nullopt));
  EXPECT_TRUE(m.AddBank("CITI", "009", "34"));  // known only with an empty code: added again
  EXPECT_TRUE(m.AddBank("citi", "010", "1"));   // known with a code: nothing changes
  // Two entries for one name ignoring case: the first has no code, so only the second reaches the
  // code map, under the upper-case key CITI.
  EXPECT_EQ(m.saBankList(), (Strings{"Citi", "CITI"}));
  EXPECT_EQ(m.mapBankNameToNo(), (qzrCardBankTransform::TextMap{{"CITI", "009"}}));
  EXPECT_EQ(m.mapBankNameToPWFlag(), (qzrCardBankTransform::TextMap{{"CITI", "34"}}));
  EXPECT_TRUE(m.AddBank("Plain", "011", ""));
  // An empty flag counts as none and is not stored.
  EXPECT_EQ(m.mapBankNameToPWFlag().count("PLAIN"), 0u);

  EXPECT_FALSE(m.AddMoneyType("", "0"));
  EXPECT_TRUE(m.AddMoneyType("Usd", "1"));
  EXPECT_TRUE(m.AddMoneyType("USD", "2"));
  // The currency was already known with code 1, so the second add changes neither the spelling in
  // the list nor the code.
  EXPECT_EQ(m.saMoneyType(), Strings{"Usd"});
  EXPECT_EQ(m.mapMoneyTypeToNo().at("USD"), "1");

  EXPECT_FALSE(m.AddAccount("", "Citi", "Usd"));
  EXPECT_FALSE(m.AddAccount("f1", "", "Usd"));
  EXPECT_FALSE(m.AddAccount("f1", "Citi", ""));
  EXPECT_TRUE(m.AddAccount("f1", "Citi", "Usd"));
  EXPECT_TRUE(m.AddAccount("F1", "Other", "RMB"));  // the same account ignoring case
  EXPECT_EQ(m.saAccountList(), Strings{"f1"});
  EXPECT_EQ(m.GetBankNameByAccount("F1"), "Citi");

  EXPECT_FALSE(m.AddBankToMoney("", "Usd"));
  EXPECT_FALSE(m.AddMoneyToBank("Usd", ""));
  // A refused add must not leave an empty list behind: the readers give no value for a name that
  // has no entry.
  EXPECT_EQ(m.GetMoneyListByBank("Citi"), std::nullopt);
  EXPECT_EQ(m.GetBankListByMoney("Usd"), std::nullopt);
}

TEST_F(BankModelTest, AmountsAreKeptByAccountAndCurrencyIgnoringCase) {
  qzrCardBankTransform m;
  EXPECT_FALSE(m.AddAvailableVolume("", "usd", "1.00"));
  EXPECT_FALSE(m.AddAvailableVolume("f1a", "usd", ""));
  EXPECT_TRUE(m.AddAvailableVolume("f1a", "usd", "100.50"));
  EXPECT_TRUE(m.AddAvailableVolume("F1A", "USD", "7.00"));  // a stored amount stays
  // An empty currency is allowed and makes a key of its own, apart from usd.
  EXPECT_TRUE(m.AddAvailableVolume("f1a", "", "3.00"));
  EXPECT_TRUE(m.AddUseVolume("f1a", "usd", "80.00"));
  EXPECT_EQ(m.getAvailableVolumeByAccount("F1A", "USD"), "100.50");
  EXPECT_EQ(m.getAvailableVolumeByAccount("f1a", ""), "3.00");
  EXPECT_EQ(m.getAvailableVolumeByAccount("f1a", "rmb"), std::nullopt);
  EXPECT_EQ(m.getUseVolumeByAccount("F1a", "Usd"), "80.00");
  // The key is the account and the currency in upper case with a bar between: f1a and usd give
  // F1A|USD.
  EXPECT_EQ(m.mapAccountToAvailableVolume().count("F1A|USD"), 1u);
  m.ClearAvailableVolumeData();
  EXPECT_EQ(m.getAvailableVolumeByAccount("f1a", "usd"), std::nullopt);
  EXPECT_EQ(m.getUseVolumeByAccount("f1a", "usd"), "80.00");  // kept apart
  m.ClearUseVolumeData();
  EXPECT_EQ(m.getUseVolumeByAccount("f1a", "usd"), std::nullopt);
}

TEST_F(BankModelTest, ReadersAndChoosers) {
  const auto m = loginModel();
  EXPECT_EQ(m->GetBankCount(), 5);
  EXPECT_EQ(m->GetMoneyTypeCount(), 3);
  EXPECT_EQ(m->GetAccountCount(), 0);
  EXPECT_EQ(m->GetBankName(4), "Citi Bank");
  // Valid positions run from 0 to 4 for five banks; one past the end and a negative number both
  // give no value.
  EXPECT_EQ(m->GetBankName(5), std::nullopt);
  EXPECT_EQ(m->GetBankName(-1), std::nullopt);
  EXPECT_EQ(m->GetMoneyType(2), "usd");
  EXPECT_EQ(m->GetAccount(0), std::nullopt);
  Strings banks = {"kept"};
  m->GetBankList(banks);
  // The list is appended to, not replaced: one entry kept plus five banks makes six.
  EXPECT_EQ(banks.size(), 6u);
  EXPECT_EQ(banks.front(), "kept");
  Strings money;
  m->GetMoneyList(money);
  EXPECT_EQ(money, m->saMoneyType());
  EXPECT_EQ(m->GetMoneyListByBank("CITI BANK"), Strings{"usd"});
  EXPECT_EQ(m->GetBankListByMoney("USD"), Strings{"Citi Bank"});
  EXPECT_EQ(m->GetMoneyListByBank("交通银行"), std::nullopt);

  m->SetBank("citi bank");
  // The chosen name stays as the caller typed it, while its code is looked up ignoring case.
  EXPECT_EQ(m->GetBankName(), "citi bank");
  EXPECT_EQ(m->sBankNo(), "009");
  EXPECT_EQ(m->strBankPWFlag(), "");
  m->SetBank("工商银行");
  EXPECT_EQ(m->sBankNo(), "002");
  EXPECT_EQ(m->strBankPWFlag(), "34");
  m->SetBank("交通银行");  // unknown: the name with an empty code
  EXPECT_EQ(m->GetBankName(), "交通银行");
  // The code 002 and flag 34 of the previous choice must go, or a request would pair this choice
  // with another bank's code.
  EXPECT_EQ(m->sBankNo(), "");
  EXPECT_EQ(m->strBankPWFlag(), "");
  m->SetBank("");
  EXPECT_EQ(m->GetBankName(), "");
  m->SetMoneyType("USD");
  EXPECT_EQ(m->GetMoneyTypeName(), "USD");
  EXPECT_EQ(m->GetMoneyType(), "2");
  m->SetMoneyType("欧元");
  EXPECT_EQ(m->GetMoneyType(), "");
  m->SetInFundAccount("in");
  m->SetOutFundAccount("out");
  m->SetInFundAccount("");
  EXPECT_EQ(m->GetInFundAccount(), "");
  EXPECT_EQ(m->GetOutFundAccount(), "out");
}

// The password rules over the banks of both fills: "34", "0", "1256", no flag and no bank,
// for bank to securities, securities to bank, balance (one kind the older rule reads as a
// number and one it does not) and two other kinds. Each answer text holds one Y or N per
// kind of kRuleKinds.
TEST_F(BankModelTest, PasswordRuleTables) {
  // The position in this list picks the letter in each answer text, so a kind added here needs a
  // letter in every row. For flag 34 under the new rule, YNNNNYY reads as yes for 3808, no for
  // 3809, 12511, 3811 and 3850, and yes for 3810 and 3845.
  const int64_t kRuleKinds[] = {3808, 3809, 12511, 3811, 3850, 3810, 3845};
  struct Case {
    const char* bank;
    bool oldRule;
    std::string_view bankPW;
    std::string_view fundPW;
  };
  const Case cases[] = {
      {"工商银行", false, "YNNNNYY", "YNNNNYY"},  // flag "34"
      {"建设银行", false, "NNNNNYY", "NNNNNYY"},  // flag "0"
      {"招商银行", false, "NYYYYYY", "NYYYYYY"},  // flag "1256"
      {"农业银行", false, "YNNYYNN", "NYYNNNN"},  // no flag
      {"", false, "NNNNNNN", "YYYYYYY"},
      {"工商银行", true, "YYYYYYY", "NYYNNNN"},
      {"建设银行", true, "NYNYNYY", "NYYNNNN"},
      {"招商银行", true, "YYYYYYY", "NYYNNNN"},
      {"农业银行", true, "YYYYYYY", "NYYNNNN"},
      {"", true, "NNNNNNN", "NYYNNNN"},
  };
  // Both fills give these banks the same flags, so one table of answers has to fit both models.
  const auto models = {loginModel(), moreAccountsModel()};
  for (const auto& c : cases) {
    useOldRule(c.oldRule);
    for (const auto& m : models) {
      for (std::size_t k = 0; k < std::size(kRuleKinds); ++k) {
        SCOPED_TRACE(::testing::Message() << c.bank << (c.oldRule ? " old" : " new") << " kind " << kRuleKinds[k]);
        EXPECT_EQ(m->IsShowBankPW(c.bank, kRuleKinds[k]), c.bankPW[k] == 'Y');
        EXPECT_EQ(m->IsShowFundPW(c.bank, kRuleKinds[k]), c.fundPW[k] == 'Y');
      }
    }
  }
  // The rules find a bank ignoring case.
  useOldRule(false);
  qzrCardBankTransform latin;
  latin.AddBank("Citi", "009", "3");
  // Flag 3 asks for the bank password from bank to securities, 3808, and not the other way, 3809.
  EXPECT_TRUE(latin.IsShowBankPW("CITI", 3808));
  EXPECT_FALSE(latin.IsShowBankPW("CITI", 3809));
}

// Asked without a kind, the flag 0 hides the bank password, while another flag, no flag, an
// unknown bank and an empty name all show it. With a kind, the table above expects no for an empty
// name.
TEST_F(BankModelTest, BankPasswordFlagZeroAlone) {
  const auto m = loginModel();
  EXPECT_FALSE(m->IsShowBankPW("建设银行"));
  EXPECT_TRUE(m->IsShowBankPW("工商银行"));
  EXPECT_TRUE(m->IsShowBankPW("农业银行"));
  EXPECT_TRUE(m->IsShowBankPW(""));
  EXPECT_TRUE(m->IsShowBankPW("交通银行"));
}

// ---- Request builders ----

enum class KindClass { Ordinary, Multi, Credit };

// Most choices have a value of their own, such as F200, F201 and F202 for the three fund accounts,
// so a builder that reads the wrong one is caught by the comparison.
struct BuilderModel {
  std::shared_ptr<qzrCardBankTransform> model = std::make_shared<qzrCardBankTransform>();
  // The amount must be a text that fromText accepts, because the result is used without a check.
  // The bank and currency are added before they are chosen, as a name the model does not know gets
  // an empty code.
  BuilderModel(int64_t kind, std::string_view amount) {
    auto& m = *model;
    m.AddBank("工商银行", "002", "34");
    m.AddMoneyType("人民币", "0");
    m.SetTransferType(kind);
    m.SetAccount("A100");
    m.SetAccountPassword("trade-pw");
    m.setFundAccount("F200");
    m.SetBankPassword("bank-pw");
    m.SetDealerPassword("fund-pw");
    m.SetBank("工商银行");
    m.SetMoneyType("人民币");
    m.SetStartDate("20261101");
    m.SetEndDate("20261215");
    m.SetInFundAccount("F201");
    m.SetOutFundAccount("F202");
    m.SetTransferVolume(*qzrMoneyAmount::fromText(amount));
  }
};

using Request = std::map<std::string, std::string>;

Request requestOf(const sys::Value& dict) {
  Request out;
  for (const auto& [key, value] : dict.items()) out[key] = value.get<std::string>();
  return out;
}

// base is a copy, so the request passed in stays as it is; a key found in both takes its value
// from more.
Request with(Request base, const Request& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

// Golden requests, written out by hand, per builder and kind class.
struct Golden {
  std::string action;
  // Compared as a complete map, so a missing, extra or differently spelt key fails the test just
  // as a wrong value does.
  Request fields;
};

// The kind class chooses the action, and Multi also names the fund account. BANKPWDFLAG is
// expected in this direction and not in the other.
Golden goldenBankToDealer(KindClass c) {
  const Request base = {{"Direction", "B"},         {"ACCOUNTYPE", "ZJACCOUNT"}, {"ACCOUNT", "A100"},
                        {"ENCRYPT", "1"},           {"PASSWORD", "trade-pw"},    {"BANKDIRECTION", "0"},
                        {"BANKPASSWORD", "bank-pw"}, {"FETCHPASSWORD", "fund-pw"}, {"BANKVOLUME", "1000.01"},
                        {"BANKINDENT", "002"},      {"MONEYTYPE", "0"},          {"BANKPWDFLAG", "34"}};
  if (c == KindClass::Credit) return {"425", base};
  if (c == KindClass::Multi) return {"345", with(base, {{"FUNDACCOUNT", "F200"}})};
  return {"126", base};
}

// The actions are the same three as for the other direction; BANKDIRECTION tells them apart, 1
// here and 0 there.
Golden goldenDealerToBank(KindClass c) {
  const Request base = {{"Direction", "B"},   {"ACCOUNTTYPE", "ZJACCOUNT"}, {"ACCOUNT", "A100"},
                        {"ENCRYPT", "1"},     {"PASSWORD", "trade-pw"},     {"BANKDIRECTION", "1"},
                        {"BANKPASSWORD", "bank-pw"}, {"FETCHPASSWORD", "fund-pw"}, {"BANKVOLUME", "1000.01"},
                        {"BANKINDENT", "002"}, {"MONEYTYPE", "0"}};
  if (c == KindClass::Credit) return {"425", base};
  if (c == KindClass::Multi) return {"345", with(base, {{"FUNDACCOUNT", "F200"}})};
  return {"126", base};
}

Golden goldenQueryBalance(KindClass c) {
  const Request base = {{"Direction", "B"},          {"ENCRYPT", "1"},      {"PASSWORD", "trade-pw"},
                        {"BANKPASSWORD", "bank-pw"}, {"BANKINDENT", "002"}, {"MONEYTYPE", "0"}};
  if (c == KindClass::Credit) return {"427", base};
  if (c == KindClass::Multi) return {"346", with(base, {{"FUNDACCOUNT", "F200"}})};
  return {"128", base};
}

// BANKPASSWORD carries the dealer password here, fund-pw, not the bank's.
const Request kGoldenHistoryBase = {{"Diretction", "B"},          {"ACCOUNTTYPE", "ZJACCOUNT"},
                                    {"ACCOUNT", "A100"},          {"ENCRYPT", "1"},
                                    {"PASSWORD", "trade-pw"},     {"BANKPASSWORD", "fund-pw"},
                                    {"BANKBEGINDATE", "20261101"}, {"BANKENDDATE", "20261215"},
                                    {"BANKINDENT", "002"},        {"MONEYTYPE", "0"}};

Golden goldenHistory(KindClass c) {
  if (c == KindClass::Credit) return {"426", kGoldenHistoryBase};
  if (c == KindClass::Multi) return {"341", with(kGoldenHistoryBase, {{"FUNDACCOUNT", "F200"}})};
  return {"127", kGoldenHistoryBase};
}

// Adds the serial number as errorno. Multi gets action 182 like Ordinary and, unlike in the plain
// history query, no fund account.
Golden goldenHistoryBySerial(KindClass c) {
  return {c == KindClass::Credit ? "427" : "182", with(kGoldenHistoryBase, {{"errorno", "S9"}})};
}

// The class is ignored: the same request is expected for every kind, with the two fund accounts in
// place of a bank.
Golden goldenBetweenAccounts(KindClass) {
  return {"344", {{"DIRECTION", "B"},
                  {"ACCOUNTTYPE", "ZJACCOUNT"},
                  {"ENCRYPT", "1"},
                  {"ACCOUNT", "A100"},
                  {"PASSWORD", "trade-pw"},
                  {"BANKDIRECTION", "1"},
                  {"FETCHPASSWORD", "fund-pw"},
                  {"BANKVOLUME", "1000.01"},
                  {"MONEYTYPE", "0"},
                  {"OUTFUNDACCOUNT", "F202"},
                  {"INFUNDACCOUNT", "F201"}}};
}

// The action is an empty text, which is still a value and so differs from the missing one that a
// null request gives.
Golden goldenBankList(KindClass) { return {"", {{"Maxcount", "10"}}}; }

TEST(BankRequestBuilders, GoldenTableAtTheKindBorders) {
  // Each range is tested at its first and last kind and just outside: Multi is 3843 to 3860 and
  // 12501 to 12599, Credit is 3920 to 3999 and 15000 to 15499. The last three kinds lie away from
  // the borders.
  const std::pair<int64_t, KindClass> kinds[] = {
      {3842, KindClass::Ordinary}, {3843, KindClass::Multi},    {3860, KindClass::Multi},
      {3861, KindClass::Ordinary}, {3919, KindClass::Ordinary}, {3920, KindClass::Credit},
      {3999, KindClass::Credit},   {4000, KindClass::Ordinary}, {12500, KindClass::Ordinary},
      {12501, KindClass::Multi},   {12599, KindClass::Multi},   {12600, KindClass::Ordinary},
      {14999, KindClass::Ordinary}, {15000, KindClass::Credit}, {15499, KindClass::Credit},
      {15500, KindClass::Ordinary}, {3808, KindClass::Ordinary}, {3847, KindClass::Multi},
      {3950, KindClass::Credit},
  };
  using Build = std::optional<std::string> (*)(const qzrCardBankTransform&, sys::Value*);
  struct Builder {
    const char* name;
    Build build;
    Golden (*golden)(KindClass);
  };
  const Builder builders[] = {
      {"MakeStrBankToDealer", [](const qzrCardBankTransform& m, sys::Value* d) { return m.MakeStrBankToDealer(d); },
       goldenBankToDealer},
      {"MakeStrDealerToBank", [](const qzrCardBankTransform& m, sys::Value* d) { return m.MakeStrDealerToBank(d); },
       goldenDealerToBank},
      {"MakeStrQueryBalance", [](const qzrCardBankTransform& m, sys::Value* d) { return m.MakeStrQueryBalance(d); },
       goldenQueryBalance},
      {"MakeStrQueryHistroy", [](const qzrCardBankTransform& m, sys::Value* d) {
         // The serial number S9 is passed in both history rows; here the flag is off, so it must
         // not show up in the request.
         return m.MakeStrQueryHistroy(false, std::string("S9"), d);
       },
       goldenHistory},
      {"MakeStrQueryHistroy flag", [](const qzrCardBankTransform& m, sys::Value* d) {
         return m.MakeStrQueryHistroy(true, std::string("S9"), d);
       },
       goldenHistoryBySerial},
      {"MakeStrZiJinNeiZhuan", [](const qzrCardBankTransform& m, sys::Value* d) { return m.MakeStrZiJinNeiZhuan(d); },
       goldenBetweenAccounts},
      {"MakeStrGetBankList", [](const qzrCardBankTransform& m, sys::Value* d) { return m.MakeStrGetBankList(d); },
       goldenBankList},
  };
  for (const auto& [kind, kindClass] : kinds) {
    const BuilderModel fixture(kind, "1000.01");
    for (const auto& b : builders) {
      SCOPED_TRACE(::testing::Message() << b.name << " kind " << kind);
      // A fresh object for each builder, because a builder keeps what is already there and
      // leftovers would break the comparison.
      sys::Value request = sys::Value::object();
      const std::optional<std::string> action = b.build(*fixture.model, &request);
      const Golden golden = b.golden(kindClass);
      ASSERT_TRUE(action.has_value());
      EXPECT_EQ(*action, golden.action);
      EXPECT_EQ(requestOf(request), golden.fields);
      // With nowhere to write the fields, a builder gives no action at all.
      EXPECT_EQ(b.build(*fixture.model, nullptr), std::nullopt);
    }
  }
}

TEST(BankRequestBuilders, AmountsGoOutAsTyped) {
  // Whole and one-decimal amounts are filled up to two decimals, 5 to 5.00 and 0.1 to 0.10. The
  // nine digits of 1234567.89 are more than a single-precision float can hold, so a detour through
  // one would show.
  const std::pair<std::string_view, std::string_view> amounts[] = {
      {"1000.01", "1000.01"}, {"1234567.89", "1234567.89"}, {"5", "5.00"}, {"0.1", "0.10"}};
  for (const auto& [typed, sent] : amounts) {
    const BuilderModel fixture(3808, typed);
    sys::Value b2s = sys::Value::object(), s2b = sys::Value::object(), inner = sys::Value::object();
    fixture.model->MakeStrBankToDealer(&b2s);
    fixture.model->MakeStrDealerToBank(&s2b);
    fixture.model->MakeStrZiJinNeiZhuan(&inner);
    EXPECT_EQ(b2s.at("BANKVOLUME").get<std::string>(), sent);
    EXPECT_EQ(s2b.at("BANKVOLUME").get<std::string>(), sent);
    EXPECT_EQ(inner.at("BANKVOLUME").get<std::string>(), sent);
  }
}

TEST(BankRequestBuilders, EmptyChoicesAreSentEmptyExceptTheFundAccountOfBankToSecurities) {
  qzrCardBankTransform m;
  m.SetTransferType(3847);
  sys::Value b2s = sys::Value::object(), s2b = sys::Value::object(), balance = sys::Value::object();
  EXPECT_EQ(m.MakeStrBankToDealer(&b2s), "345");
  EXPECT_FALSE(b2s.contains("FUNDACCOUNT"));
  EXPECT_EQ(b2s.at("ACCOUNT").get<std::string>(), "");
  EXPECT_EQ(b2s.at("BANKPWDFLAG").get<std::string>(), "");
  EXPECT_EQ(b2s.at("BANKVOLUME").get<std::string>(), "0.00");
  // The twelve base fields, BANKPASSWORD among them though none was set; FUNDACCOUNT would be the
  // thirteenth.
  EXPECT_EQ(b2s.size(), 12u);
  m.MakeStrDealerToBank(&s2b);
  EXPECT_EQ(s2b.at("FUNDACCOUNT").get<std::string>(), "");
  EXPECT_FALSE(s2b.contains("BANKPASSWORD")) << "no bank password given, none sent";
  m.MakeStrQueryBalance(&balance);
  EXPECT_EQ(balance.at("FUNDACCOUNT").get<std::string>(), "");
  EXPECT_EQ(balance.at("BANKPASSWORD").get<std::string>(), "");
}

TEST(BankRequestBuilders, HistoryAccountAndSerialNumber) {
  struct Case {
    int64_t kind;
    bool flag;
    std::optional<std::string> serial;
    // 3810 and 12363 are expected to go without ACCOUNT, while 3809 sends it.
    bool hasAccount;
    // No value means the field must be absent, and an empty text that it must be there and empty;
    // the third and fourth cases differ in just this.
    std::optional<std::string> errorno;
  };
  const Case cases[] = {
      {3810, false, std::nullopt, false, std::nullopt},
      {12363, true, std::string("7"), false, std::string("7")},
      {3809, true, std::nullopt, true, std::nullopt},
      {3809, true, std::string(""), true, std::string("")},
      {3809, false, std::string("7"), true, std::nullopt},  // the serial number goes with the flag only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const BuilderModel fixture(c.kind, "1");
    sys::Value request = sys::Value::object();
    // A field the caller has put in before; the builder must add to the object, not start it
    // afresh.
    request["Reqno"] = "kept";
    fixture.model->MakeStrQueryHistroy(c.flag, c.serial, &request);
    EXPECT_EQ(request.contains("ACCOUNT"), c.hasAccount);
    EXPECT_EQ(request.contains("errorno"), c.errorno.has_value());
    if (c.errorno) {
      EXPECT_EQ(request.at("errorno").get<std::string>(), *c.errorno);
    }
    EXPECT_EQ(request.at("Reqno").get<std::string>(), "kept");
  }
}

}  // namespace
