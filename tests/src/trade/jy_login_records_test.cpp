/*
 * Checks how trading logins are recorded, switched and removed. A made-up login answer is parsed
 * and handed to the registration, which files a record under its account type, gives it a token
 * slot and makes it current. The tests then read the results back through the record lists, the
 * current index, the stored tokens and the login mask. All of that state is shared by the whole
 * process, so the fixture resets it on both sides of each test. Later tests cover the saved
 * accounts, default accounts and login flag kept in files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_comm_login_account.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_stored_value.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/value.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_trade_registration.h"

namespace {

using Fields = qzrtest::AnswerFields;
using Strings = std::vector<std::string>;

// Packs the fields as the fake link would send them and parses the buffer, so the tests pass
// through the real answer format. The check does not stop the test: if packing fails, an empty
// answer comes back and the caller's own checks fail too.
qzrNewMSParse jyAnswer(const Fields& fields, uint16_t action = 100) {
  const auto buffer = qzrtest::QuoteLinkDouble::answerBuffer(action, fields, "", kQzrLinkTrade);
  EXPECT_TRUE(buffer.has_value());
  qzrNewMSParse answer;
  if (buffer) answer.setActionAns2013(*buffer);
  return answer;
}

// A header and a single bank row, enough for HaveBankInfo to be true after a login.
const char* const kBankGrid = "银行代码|银行名称|币种代码|币种名称|银行账号|状态|密码标志\r\n002|工商银行|0|人民币|||34";

// The extra fields go behind the basic ones, so a test names only what it adds. Leaving a field
// out matters as well: a second login without UserName shows that the old name is kept.
Fields loginFields(const std::string& fund, const std::string& token, Fields extra = {}) {
  Fields f{{"ErrorNo", "0"}, {"FundAccount", fund}, {"Token", token}, {"Grid", kBankGrid}};
  for (auto& e : extra) f.push_back(std::move(e));
  return f;
}

class JyLoginTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    // Runs before the base SetUp and before the user data is fetched, so nothing left by an
    // earlier test is picked up.
    sys::SharedReset::resetAll();
    HomeTest::SetUp();
    user = qzrUserData::getShareClass();
    // Records hub messages instead of opening pages. A missing parameter is stored as -99, which
    // keeps it apart from a real 0.
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      messages.push_back({id, w.isNone() ? -99 : w.asInt(), l.isNone() ? -99 : l.asInt()});
      return true;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it is removed before the fixture goes away and
    // before the reset can send anything through it.
    qzrPageHub::setOnMsg(nullptr);
    sys::SharedReset::resetAll();
    HomeTest::TearDown();
  }
  // Registers one login with the password "secret" and passes on the result. Without a saved
  // account the record's account number stays empty.
  bool login(const std::string& fund, int64_t type, const std::string& token = "tok", Fields extra = {},
             const qzrZJAccountInfo* account = nullptr) {
    return qzrJYLoginSetLoginInAccount(jyAnswer(loginFields(fund, token, std::move(extra))), "secret", account, type);
  }
  struct Msg {
    int64_t id, w, l;
  };
  std::shared_ptr<qzrUserData> user;
  std::vector<Msg> messages;
};

TEST_F(JyLoginTest, RegistrationAppendsReusesAndStoresTheToken) {
  qzrZJAccountInfo saved;
  saved.setNsAccount("880001");
  ASSERT_TRUE(login("310001", 0, "TOK-A", {{"creditfund", "1"}, {"UserName", "演示客户"}, {"Score", "80"},
                                          {"sysnodeid", "7"}, {"CLIENT_RIGHTS", "0;1"}},
                    &saved));
  auto first = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->bGetInfoSuc());
  EXPECT_EQ(first->nsFundAccount(), "310001");
  EXPECT_EQ(first->nsAccount(), "880001");
  EXPECT_EQ(first->ZjAccountInfo()->nsAccountName(), "演示客户");
  EXPECT_EQ(first->nsPassword(), "secret");
  EXPECT_EQ(first->nsRights(), "0;1");
  EXPECT_EQ(first->qzrtraderights(), "0;1");
  EXPECT_EQ(first->otherType(), 1);
  EXPECT_EQ(qzrJYLoginInfo::sysnodeid(), "7");
  // Slots in use count from 1; a record that holds no token has index -1.
  ASSERT_GE(first->nTokenIndex(), 1);
  EXPECT_EQ(user->getAccountTokenOfKind(0, first->nTokenIndex()), "TOK-A");
  // Bit 1 of the mask stands for an ordinary login, type 0.
  EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask() & 1, 1u);
  auto bank = std::dynamic_pointer_cast<qzrCardBankTransform>(first->pBDTranseInfo());
  ASSERT_TRUE(bank);
  EXPECT_TRUE(bank->HaveBankInfo());

  // A second account of the same type is appended and made current.
  ASSERT_TRUE(login("310002", 0, "TOK-B"));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 2u);
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(0), 1);
  EXPECT_NE(qzrJYLoginInfo::GetCurJYLoginInfo(0)->nTokenIndex(), first->nTokenIndex());

  // The first account again: same position, made current, old fields kept, bank model
  // filled again, otherType stays 1, the sysnodeid kept when the answer has none.
  bank->RemoveAllInfo();
  // This answer carries no name, score, creditfund or sysnodeid. The record keeps its earlier
  // values for them, while the token in its slot is replaced by the new one.
  ASSERT_TRUE(login("310001", 0, "TOK-A2"));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 2u);
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(0), 0);
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0), first);
  EXPECT_EQ(first->nsUserName(), "演示客户");
  EXPECT_EQ(first->nsScore(), "80");
  EXPECT_EQ(first->otherType(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<qzrCardBankTransform>(first->pBDTranseInfo())->HaveBankInfo());
  EXPECT_EQ(user->getAccountTokenOfKind(0, first->nTokenIndex()), "TOK-A2");
  EXPECT_EQ(qzrJYLoginInfo::sysnodeid(), "7");
  // Without a saved-account record the account number is empty.
  EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(0)[1]->nsAccount().empty());
}

// "ab01" and "AB01" make two records. An empty fund account matches nothing, not even another
// empty one, so two such logins add two more and the type holds four.
TEST_F(JyLoginTest, FundAccountsCompareExactlyAndMissingOnesNeverMatch) {
  ASSERT_TRUE(login("ab01", 0));
  ASSERT_TRUE(login("AB01", 0));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 2u);
  ASSERT_TRUE(login("", 0));
  ASSERT_TRUE(login("", 0));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 4u);
  // The same fund account under another type is a record of its own.
  ASSERT_TRUE(login("ab01", 1));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(1).size(), 1u);
  // Starts at 0, a valid list number, so the -1 read afterwards shows that a failed search writes
  // to it.
  int64_t list = 0;
  EXPECT_EQ(qzrJYLoginInfo::GetLoginIndexOfAyJYLogin("", list), -1);
  EXPECT_EQ(list, -1);
  EXPECT_EQ(qzrJYLoginInfo::GetLoginIndexOfAyJYLoginEx("ab01", 1, list), 0);
  EXPECT_EQ(list, 1);
}

// Type 0 sets bit 1 and type 1 sets bit 8; types 2, 3 and 10 set none. They still get a record and
// a token slot, so the mask alone does not tell whether such an account is logged in.
TEST_F(JyLoginTest, LoginBitsOnlyForOrdinaryAndCreditTypes) {
  struct Case {
    int64_t type;
    uint64_t bit;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 8}, Case{2, 0}, Case{3, 0}, Case{10, 0}}) {
    SCOPED_TRACE(c.type);
    // Clears every bit first, so the mask read below holds only what this case's login has set.
    QZRUserInfoDeal::SetTradeLogState(0, ~uint64_t{0}, false);
    ASSERT_TRUE(login("F" + std::to_string(c.type), c.type));
    EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), c.bit);
    auto record = qzrJYLoginInfo::GetCurJYLoginInfo(c.type);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nTokenKind(), c.type);
    EXPECT_EQ(user->getAccountTokenOfKind(c.type, record->nTokenIndex()), "tok");
  }
}

TEST_F(JyLoginTest, NoFreeTokenSlotRegistersNothing) {
  // Ten accounts use up the slots of type 1. The eleventh is then refused as a whole: no record,
  // no change of the current index, which stays at 9, and no login bit.
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(login("F" + std::to_string(i), 1));
  QZRUserInfoDeal::SetTradeLogState(0, ~uint64_t{0}, false);
  EXPECT_FALSE(login("F11", 1));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(1).size(), 10u);
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(1), 9);
  EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0u);
  // A known account keeps its own slot and logs in again.
  EXPECT_TRUE(login("F3", 1));
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(1), 2);
  // Another type has slots of its own.
  EXPECT_TRUE(login("F11", 0));
}

// Removing a record shifts those behind it, so the current index has to be corrected. With A, B
// and C and C current at 2, taking out A leaves B and C, and the index must drop to 1 to stay on
// C. When the current record itself leaves, the one before it follows, and from position 0 the
// last one does.
TEST_F(JyLoginTest, LogOutOfOneAccountKeepsTheCurrentIndexTrue) {
  struct Case {
    const char* name;
    int64_t current;
    const char* out;
    const char* expectedFund;  // nullptr: no current record
  };
  const Case cases[] = {
      {"current at 0 of three: the last becomes current", 0, "A", "C"},
      {"current in the middle: the one before", 1, "B", "A"},
      {"a record before the current one: same account stays current", 2, "A", "C"},
      {"a record after the current one: unchanged", 0, "C", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzrJYLoginSetLoginAllOut(false);
    for (const char* f : {"A", "B", "C"}) ASSERT_TRUE(login(f, 0));
    ASSERT_TRUE(qzrJYLoginInfo::SetCurJYLoginInfo(0, c.current));
    // The letter gives the position, so 'B' is 1. The record and its slot are taken before the
    // log-out, because afterwards the list no longer holds them and the cleared token and password
    // could not be checked.
    auto leaving = qzrJYLoginInfo::sessionsOfKind(0)[c.out[0] - 'A'];
    const int32_t slot = leaving->nTokenIndex();
    EXPECT_TRUE(qzrJYLoginInfo::SetLoginOutAccount(c.out));
    EXPECT_EQ(user->getAccountTokenOfKind(0, slot), "");
    EXPECT_TRUE(leaving->nsPassword().empty());
    EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 2u);
    auto current = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->nsFundAccount(), c.expectedFund);
  }
  qzrJYLoginSetLoginAllOut(false);
  ASSERT_TRUE(login("ONLY", 1));
  // An unknown fund account reports false and changes nothing. Logging out the last record of a
  // type leaves the index at -1 and no current record.
  EXPECT_FALSE(qzrJYLoginInfo::SetLoginOutAccount("NOBODY"));
  EXPECT_TRUE(qzrJYLoginInfo::SetLoginOutAccount("ONLY"));
  EXPECT_EQ(qzrJYLoginInfo::currentIndex(1), -1);
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(1), nullptr);
}

TEST_F(JyLoginTest, LogOutOfEverythingReturnsToTheStateBeforeTheFirstLogin) {
  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify);
    messages.clear();
    ASSERT_TRUE(login("A", 0));
    ASSERT_TRUE(login("B", 1));
    user->setNsDBPLoginToken("credit-token");
    // With the bits 1 and 8 from the two logins the mask is now 0x1F. The log-out must clear 1, 2,
    // 4 and 8 and leave 0x10, which does not belong to the trading logins.
    QZRUserInfoDeal::SetTradeLogState(1, 2 | 4 | 0x10);
    EXPECT_TRUE(qzrJYLoginInfo::HaveLoginAccount());
    EXPECT_TRUE(qzrJYLoginSetLoginAllOut(notify));
    EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0x10u);
    // The remaining bit is removed by hand so the next round starts from an empty mask.
    QZRUserInfoDeal::SetTradeLogState(0, 0x10, false);
    for (int64_t kind = 0; kind < qzrJYLoginInfo::kLoginKinds; ++kind)
      for (int slot = 0; slot <= 10; ++slot) EXPECT_EQ(user->getAccountTokenOfKind(kind, slot), "");
    EXPECT_EQ(user->nsDBPLoginToken(), "");
    EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
    EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
    EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(1), nullptr);
    // With nobody logged in, type 10 again answers with a stand-by record that is marked as not
    // logged in, as it does before the first login.
    auto common = qzrJYLoginInfo::GetCurJYLoginInfo(10);
    ASSERT_NE(common, nullptr);
    EXPECT_FALSE(common->bGetInfoSuc());
    if (notify) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].id, 10302);
      EXPECT_EQ(messages[0].l, 1);
    } else {
      // Being empty also shows that the two logins above sent no message of their own.
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(JyLoginTest, CommonLoginFallbackBeforeAnyLoginAndNoneOnceLoggedIn) {
  qzrZJAccountInfo common;
  common.setNsAccount("13800000000");
  // Saved under type 10, which is where the fallback looks for the account.
  common.SaveCurrentData(10, kQzrCustomerFile);
  auto fallback = qzrJYLoginInfo::GetCurJYLoginInfo(10);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->ZjAccountInfo()->nsAccount(), "13800000000");
  EXPECT_FALSE(fallback->bGetInfoSuc());
  EXPECT_EQ(fallback->nTokenIndex(), -1);
  // The fallback is made for the caller and is not entered in the list, so it does not count as a
  // login.
  EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(10).empty());
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
  ASSERT_TRUE(login("A", 0));
  // Any real login, here one of type 0, ends the fallback, and type 10 then has no current record.
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(10), nullptr);
}

TEST_F(JyLoginTest, HubLogOutReachesTheClassHook) {
  // The call below finds its class by name, so the trade classes must be registered first.
  qzrRegisterTradeClasses();
  ASSERT_TRUE(login("A", 0));
  auto answer = qzrmsg::classCall("qzrJYLoginInfo", "SetLoginAllOut");
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  ASSERT_FALSE(messages.empty());
  // Through the hook the log-out also announces itself with message 10302, as with notify set to
  // true.
  EXPECT_EQ(messages.back().id, 10302);
}

// Keeps the first two and last two characters and puts one star for each between them: eight
// digits give four stars. Exactly four characters still get one star, which makes the result
// longer than the input, and up to three stay as they are. Characters are counted, not bytes, as
// the Chinese case shows.
TEST_F(JyLoginTest, HideFundMasksTheMiddle) {
  qzrSetLogMask(kQzrLogDetails);
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"12345678", "12****78"}, {"1234", "12*34"}, {"123", "123"}, {"", ""}, {std::nullopt, ""},
      {"账号一二三四", "账号**三四"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(qzrJYLoginInfo::HideFund(in), out);
}

TEST_F(JyLoginTest, AccountListTextPerType) {
  ASSERT_TRUE(login("310001", 0, "t", {{"UserName", "张三"}}));
  ASSERT_TRUE(login("510001", 1));
  ASSERT_TRUE(login("610001", 2, "t", {{"UserName", "李四"}}));
  ASSERT_TRUE(login("710001", 3));
  ASSERT_TRUE(login("810001", 10));
  qzrJYLoginInfo::SetCurJYLoginInfo(0, 0, nullptr);  // incomplete records are left out
  // The old entry must be gone afterwards: the list is replaced, not added to.
  Strings list{"stale"};
  EXPECT_TRUE(qzrJYLoginInfo::GetJyAccountList(&list));
  // A missing name becomes five spaces. The ending follows the type: none for 0, one each for 1
  // and 2, and the same one for 3 and 10.
  EXPECT_EQ(list, (Strings{"张三--310001", "     --510001--信用账号", "李四--610001--期货账号",
                           "     --710001--港股账号", "     --810001--港股账号"}));
  EXPECT_FALSE(qzrJYLoginInfo::GetJyAccountList(nullptr));
}

TEST_F(JyLoginTest, SavedAccountListFromAGridTakesEveryRow) {
  // The rows grow from three columns to seven. A1, with three, does not reach the list, so A2
  // comes first. The fifth column is the password flag, 0 when absent, and the sixth the customer
  // number, empty when absent.
  const auto answer = jyAnswer({{"ErrorNo", "0"},
                                {"Grid", "A1|ZJACCOUNT|0001\r\nA2|ZJACCOUNT|0001|总部\r\nA3|T|0002|分部|1\r\n"
                                         "A4|T|0003|三部|2|CUST4|x"}},
                               150);
  EXPECT_TRUE(qzrJYLoginSetAccountList(answer));
  const auto& list = qzrZJAccountInfo::savedAccounts();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->nsAccount(), "A2");
  EXPECT_EQ(list[0]->nsCellName(), "总部");
  EXPECT_EQ(list[0]->nNeedComPwd(), 0);
  EXPECT_EQ(list[1]->nNeedComPwd(), 1);
  EXPECT_EQ(list[1]->nsCustomID(), "");
  EXPECT_EQ(list[2]->nsCustomID(), "CUST4");
  // An answer without a grid reports failure and also empties the list saved before.
  EXPECT_FALSE(qzrJYLoginSetAccountList(jyAnswer({{"ErrorNo", "0"}}, 150)));
  EXPECT_TRUE(qzrZJAccountInfo::savedAccounts().empty());
  // Adding compares account numbers upper-cased; deleting checks the index.
  qzrZJAccountInfo a;
  a.setNsAccount("ab1");
  qzrJYLoginInfo::AddAccountToList(&a);
  a.setNsAccount("AB1");
  qzrJYLoginInfo::AddAccountToList(&a);
  EXPECT_EQ(qzrZJAccountInfo::savedAccounts().size(), 1u);
  // The list holds one account, so index 1 is just past its end and is refused without removing
  // anything.
  EXPECT_FALSE(qzrJYLoginInfo::DelAccountIndex(1));
  EXPECT_TRUE(qzrJYLoginInfo::DelAccountIndex(0));
}

TEST_F(JyLoginTest, DefaultAccountPerTypeIsEnciphered) {
  for (int64_t type = 0; type <= 3; ++type) qzrJYLoginInfo::SetDefaultAccount("ACC" + std::to_string(type), type);
  qzrJYLoginInfo::SetDefaultAccount("ACC10", 10);
  // An empty or missing account is ignored and does not erase the stored one: types 0 and 1 still
  // read back as ACC0 and ACC1 below.
  qzrJYLoginInfo::SetDefaultAccount("", 0);
  qzrJYLoginInfo::SetDefaultAccount(std::nullopt, 1);
  for (int64_t type = 0; type <= 3; ++type) EXPECT_EQ(qzrJYLoginInfo::GetDefaultAccount(type), "ACC" + std::to_string(type));
  // Type 10 has no default account, so the value set above is not kept.
  EXPECT_EQ(qzrJYLoginInfo::GetDefaultAccount(10), std::nullopt);
  const auto dict = qzrReadDocumentDictionary("qzrDefalutAccount.plist");
  ASSERT_TRUE(dict);
  const auto* stored = qzrObjectForKey(*dict, "QZRAccountPTType");
  ASSERT_TRUE(stored && stored->is_string());
  // The file must not hold the plain text, yet decrypting its entry has to give the account back.
  EXPECT_NE(stored->get<std::string>(), "ACC0");
  EXPECT_EQ(qzrDecryptFromBase64(stored->get<std::string>()), "ACC0");
}

TEST_F(JyLoginTest, SavedCommonLoginFollowsTheLoginFlag) {
  qzrZJAccountInfo common;
  common.setNsAccount("13800000000");
  common.setGgt_rights("1");
  common.setGgt_rightsEndDate("20301231");
  common.SaveCurrentData(10, kQzrCustomerFile);
  const auto path = qzrDocumentPlistPath("qzrLoginFlag", true);
  ASSERT_TRUE(path);
  const std::pair<std::optional<std::string>, bool> cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"2", true}};
  for (const auto& [flag, present] : cases) {
    // Removing the file first makes the case without a flag a truly missing file, not the one
    // written by the case before.
    std::remove(path->c_str());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the flag is read.
    if (flag) std::ofstream(*path, std::ios::binary) << *flag;
    auto account = qzrGetSavedCommLoginAccount();
    EXPECT_EQ(account != nullptr, present);
    if (account) {
      EXPECT_EQ(account->nsAccount(), "13800000000");
      // The account number comes back from the file, but the two rights saved with it above do
      // not: they are empty until something sets them again.
      EXPECT_EQ(account->Ggt_rights(), "");
      EXPECT_EQ(account->Ggt_rightsEndDate(), "");
    }
  }
}

}  // namespace
