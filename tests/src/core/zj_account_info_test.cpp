/*
 * Exercises the trade account record: copying it, keeping the last-used account per type, keeping
 * a list of saved accounts, and taking over data from older files. Account details go enciphered
 * into plists, while the communication password goes into the secret store under the account's own
 * item and the trade password is not kept. Reads are not passive: they may move secrets, create
 * empty entries, or delete or blank an old file, so tests check the disk after reading as well as
 * the record. Most tests plant a store or save a record, read it into a fresh one and compare.
 */
#include "core/qzr_zj_account_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/qzr_keychain.h"
#include "core/qzr_stored_value.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/secret_store.h"
#include "platform/sys/shared_reset.h"
#include "records_fixture.h"

namespace {

namespace fs = std::filesystem;

class ZJAccountTest : public qzrtest::RecordsTest {
protected:
  // Some tests set their own key text, which is not part of the fixture, so it is set back before
  // the base class cleans up.
  void TearDown() override {
    setQzrStoredValueKey("");
    RecordsTest::TearDown();
  }

  fs::path store(std::string_view name) const { return documents() / (std::string(name) + ".plist"); }
  // A missing store gives a default value instead of a failure, so a check that a store is empty
  // does not tell an emptied file from an absent one.
  sys::Value readStore(std::string_view name) const {
    return sys::readPlist(store(name)).value_or(sys::Value());
  }
  void copyFixture(std::string_view fixture, const fs::path& to) const {
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "trade" / fixture, to, fs::copy_options::overwrite_existing);
  }
  fs::path configFile() const { return documents() / "QzrData/Config/Systerm.cfg"; }

  static std::string comPwdItem(const std::string& account) {
    const auto v = qzrKeyChain::load(std::string(kQzrKeyChainComPass) + account);
    return v && v->is_string() ? v->get<std::string>() : std::string("<none>");
  }

  // True when a file under the home, outside the secret store, holds the bytes.
  bool filesHold(std::string_view text) const {
    const auto secrets = sys::SecretStore::shared().dir();
    for (const auto& entry : fs::recursive_directory_iterator(home())) {
      if (!entry.is_regular_file()) continue;
      // Tests whether the path begins with the store's path, so everything beneath that folder is
      // left out, deeper folders included.
      if (entry.path().string().rfind(secrets.string(), 0) == 0) continue;
      const auto bytes = sys::readFile(entry.path());
      if (bytes && bytes->find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The communication password is built from the account, for example "com-pw-acc0", so a mix-up
  // between two accounts' items shows. The trade password is the same for each, and one search can
  // cover them. The negative volume checks that a sign survives storage.
  static qzrZJAccountInfo full(const std::string& account) {
    qzrZJAccountInfo r;
    r.setNsAccount(account);
    r.setNsAccountType("RZRQZJACCOUNT");
    r.setNsCellIndex("0201");
    r.setNsCellName("上海营业部");
    r.setNsPassword("trade-pw-19");
    r.setNNeedComPwd(2);
    r.setNsComPwd("com-pw-" + account);
    r.setNsAccountName("王五");
    r.setNAutoLogin(1);
    r.setGgt_rights("HK");
    r.setGgt_rightsEndDate("20301231");
    r.setNLogVolume(-3);
    return r;
  }

  // Leaves out the trade password, because it is not stored and the two records are expected to
  // differ there.
  static void expectStoredFields(const qzrZJAccountInfo& a, const qzrZJAccountInfo& b) {
    EXPECT_EQ(a.nsAccount(), b.nsAccount());
    EXPECT_EQ(a.nsAccountType(), b.nsAccountType());
    EXPECT_EQ(a.nsCellIndex(), b.nsCellIndex());
    EXPECT_EQ(a.nsCellName(), b.nsCellName());
    EXPECT_EQ(a.nNeedComPwd(), b.nNeedComPwd());
    EXPECT_EQ(a.nsComPwd(), b.nsComPwd());
    EXPECT_EQ(a.nsAccountName(), b.nsAccountName());
    EXPECT_EQ(a.nAutoLogin(), b.nAutoLogin());
    EXPECT_EQ(a.Ggt_rights(), b.Ggt_rights());
    EXPECT_EQ(a.Ggt_rightsEndDate(), b.Ggt_rightsEndDate());
    EXPECT_EQ(a.nLogVolume(), b.nLogVolume());
  }
};

// ---- the record ----

TEST_F(ZJAccountTest, CopyTakesNonEmptyTextsAndEveryNumber) {
  // The target starts with each field filled, so what the copy leaves alone can be told from what
  // it overwrites.
  qzrZJAccountInfo target = full("1");
  qzrZJAccountInfo source;
  source.setNsAccount("2");
  source.setNAutoLogin(0);
  target.SetZJAccountInfo(&source);
  EXPECT_EQ(target.nsAccount(), "2");
  EXPECT_EQ(target.nsCellName(), "上海营业部");  // the source has none: kept
  EXPECT_EQ(target.nAutoLogin(), 0);
  // Numbers have no "not set" state: the source's 0 replaces the target's 2, where an empty text
  // would have left the old value.
  EXPECT_EQ(target.nNeedComPwd(), 0);
  // A null source means clear: texts become empty and numbers 0, including the trade password that
  // the copy before had kept.
  target.SetZJAccountInfo(nullptr);
  EXPECT_EQ(target.nsAccount(), "");
  EXPECT_EQ(target.nsPassword(), "");
  EXPECT_EQ(target.nLogVolume(), 0);
}

// ---- last-used stores ----

TEST_F(ZJAccountTest, EachStoredTypeReadsBackEqualAndEnciphered) {
  setQzrStoredValueKey("fixed-test-key-12345");
  // Types 0, 1, 2, 3 and 10 are the ones with an entry of their own in this store. Each gets its
  // own account, so an entry read under the wrong type would show.
  for (const int64_t type : {0, 1, 2, 3, 10}) {
    SCOPED_TRACE(type);
    auto saved = full("acc" + std::to_string(type));
    saved.SaveCurrentData(type);
    qzrZJAccountInfo read;
    read.ReadLastSaveData(type);
    expectStoredFields(read, saved);
    EXPECT_EQ(read.nsPassword(), "");
    const auto entry = readStore("qzrRecentAccountEx")[std::string(qzrZJAccountInfo::typeKey(type))];
    EXPECT_EQ(qzrDecryptFromBase64(entry["QZRAccount"].get<std::string>()), saved.nsAccount());
    // Numbers are turned into text before they are enciphered, so -3 deciphers to "-3".
    EXPECT_EQ(qzrDecryptFromBase64(entry["QZRLogVolume"].get<std::string>()), std::string("-3"));
    EXPECT_FALSE(entry.contains("QZRComPass"));
    // The entry above has no communication password, yet the record read back has it: the read
    // fetches it from the secret store by the account's name.
    EXPECT_EQ(comPwdItem(saved.nsAccount()), saved.nsComPwd());
  }
  EXPECT_FALSE(filesHold("trade-pw-19"));
  EXPECT_FALSE(filesHold("com-pw-acc0"));
  EXPECT_FALSE(filesHold("上海营业部"));
}

TEST_F(ZJAccountTest, EmptyValuesAreStoredAsEmptyTexts) {
  qzrZJAccountInfo r;
  r.setNsAccount("9");
  r.SaveCurrentData(0);
  const auto entry = readStore("qzrRecentAccountEx")["QZRAccountPTType"];
  // An empty text is stored as it is, without enciphering, while the number 0 is a value like any
  // other and deciphers to "0".
  EXPECT_EQ(entry["QZRCellName"], "");
  EXPECT_EQ(entry["QZRGgtRights"], "");
  EXPECT_EQ(qzrDecryptFromBase64(entry["QZRComPassType"].get<std::string>()), std::string("0"));
}

TEST_F(ZJAccountTest, OtherTypesStoreNothingAndUnknownKeysSurvive) {
  ASSERT_TRUE(sys::writePlist(store("qzrRecentAccountEx"), sys::Value{{"Extra", "x"}}));
  // Type 5 has no entry name, so the save must leave the file exactly as planted. The save with
  // type 1 then adds its entry beside the unknown key instead of rebuilding the file.
  full("5").SaveCurrentData(5);
  EXPECT_EQ(readStore("qzrRecentAccountEx"), (sys::Value{{"Extra", "x"}}));
  full("6").SaveCurrentData(1);
  const auto dict = readStore("qzrRecentAccountEx");
  EXPECT_EQ(dict["Extra"], "x");
  EXPECT_TRUE(dict.contains("QZRAccountRZRQType"));
}

TEST_F(ZJAccountTest, TypeKeysAreFoundIgnoringCase) {
  // Both the type's key and the field's key are in lower case. Reading must find them, and the
  // save must replace this entry, or the next read would have two to choose from.
  sys::Value dict{{"qzraccountpttype", sys::Value{{"qzraccount", *qzrEncryptToBase64(std::string("77"))}}}};
  ASSERT_TRUE(sys::writePlist(store("qzrRecentAccountEx"), dict));
  qzrZJAccountInfo r;
  r.ReadLastSaveData(0);
  EXPECT_EQ(r.nsAccount(), "77");
  full("78").SaveCurrentData(0);
  EXPECT_EQ(readStore("qzrRecentAccountEx").size(), 1u);  // replaced, not a second entry
}

TEST_F(ZJAccountTest, MissingTypeWritesItsEmptyEntry) {
  // The record is full beforehand, so the empty account shows that a read without a stored entry
  // clears old values. The same read also writes an empty entry for type 2.
  qzrZJAccountInfo r = full("1");
  r.ReadLastSaveData(2);
  EXPECT_EQ(r.nsAccount(), "");
  EXPECT_EQ(r.nNeedComPwd(), 0);
  EXPECT_TRUE(readStore("qzrRecentAccountEx").contains("QZRAccountQHType"));
}

TEST_F(ZJAccountTest, ValuesThatDoNotDecipherReadAsEmpty) {
  // The values in this store must decipher to count: a plain "5" gives 0, not 5. The saved-account
  // list is more lenient and takes plain entries as they are.
  sys::Value dict{{"QZRAccountPTType",
                   sys::Value{{"QZRAccount", "plain-not-base64!"}, {"QZRComPassType", "5"}, {"QZRAutoLogin", "AAAA"}}}};
  ASSERT_TRUE(sys::writePlist(store("qzrRecentAccountEx"), dict));
  qzrZJAccountInfo r;
  r.ReadLastSaveData(0);
  EXPECT_EQ(r.nsAccount(), "");
  EXPECT_EQ(r.nNeedComPwd(), 0);
  EXPECT_EQ(r.nAutoLogin(), 0);
}

TEST_F(ZJAccountTest, ClearEmptiesTheWholeStoreWhateverTheType) {
  full("1").SaveCurrentData(0);
  full("2").SaveCurrentData(3);
  // The type passed in makes no difference: 7 is neither of the two saved above, and both entries
  // go.
  qzrZJAccountInfo().ClearLastSaveData(7);
  EXPECT_TRUE(readStore("qzrRecentAccountEx").empty());
}

TEST_F(ZJAccountTest, OlderStoreComPassMovesToTheSecretStore) {
  // An entry in the older shape, with the communication password in the file. One read returns it,
  // stores it under account 31 and takes the key out of the entry.
  sys::Value dict{{"QZRAccountPTType", sys::Value{{"QZRAccount", *qzrEncryptToBase64(std::string("31"))},
                                                   {"QZRComPass", *qzrEncryptToBase64(std::string("old-cp-5"))}}}};
  ASSERT_TRUE(sys::writePlist(store("qzrRecentAccountEx"), dict));
  qzrZJAccountInfo r;
  r.ReadLastSaveData(0);
  EXPECT_EQ(r.nsComPwd(), "old-cp-5");
  EXPECT_EQ(comPwdItem("31"), "old-cp-5");
  EXPECT_FALSE(readStore("qzrRecentAccountEx")["QZRAccountPTType"].contains("QZRComPass"));
}

// An account without a communication password has no item in the secret store: saving it
// writes none, and one kept from before goes when the password is no longer there.
TEST_F(ZJAccountTest, NoCommunicationPasswordMeansNoSecretItem) {
  // Gives the path of the item's file, so the test can ask whether the file exists; a load alone
  // would not tell a missing item from a damaged one.
  const auto itemFile = [](const std::string& account) {
    return sys::SecretStore::shared().itemPath(qzrKeyChain::fullItemName(std::string(kQzrKeyChainComPass) + account));
  };
  // The steps run on one account, so each starts from what the last one left. Both ways of saving
  // share the item: "cp-1" comes from the list and is removed through the last-used store, "cp-2"
  // the other way round.
  struct Step {
    const char* comPwd;
    bool list;  // the saved-account list, else the last-used store
    const char* item;  // nullptr: no item
  } steps[] = {
      {"", false, nullptr}, {"", true, nullptr}, {"cp-1", true, "cp-1"}, {"", false, nullptr}, {"cp-2", false, "cp-2"}, {"", true, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.comPwd) + (step.list ? " list" : " last-used"));
    qzrZJAccountInfo account = full("4711");
    account.setNsComPwd(step.comPwd);
    if (step.list) account.SaveAccountInfo();
    else account.SaveCurrentData(0);
    ASSERT_TRUE(itemFile("4711"));
    EXPECT_EQ(sys::exists(*itemFile("4711")), step.item != nullptr);
    if (step.item) EXPECT_EQ(comPwdItem("4711"), step.item);
  }
}

// ---- legacy files ----

TEST_F(ZJAccountTest, PlainLegacyStoreMovesEveryTypeInOnePass) {
  copyFixture("qzrRecentAccount.plist", store("qzrRecentAccount"));
  qzrZJAccountInfo ordinary;
  ordinary.ReadLastSaveData(0);
  EXPECT_EQ(ordinary.nsAccount(), "510001");
  EXPECT_EQ(ordinary.nsComPwd(), "plain-compw-33");
  EXPECT_EQ(ordinary.nNeedComPwd(), 1);
  // The first read, for type 0, has already moved the other types and deleted the old file. The
  // credit account below can therefore come from nowhere but the new store.
  EXPECT_FALSE(fs::exists(store("qzrRecentAccount")));
  qzrZJAccountInfo credit;
  credit.ReadLastSaveData(1);
  EXPECT_EQ(credit.nsAccount(), "520002");
  EXPECT_EQ(credit.nsAccountName(), "李四");
  EXPECT_EQ(credit.nLogVolume(), 12);
  EXPECT_FALSE(filesHold("plain-compw-33"));
  EXPECT_EQ(comPwdItem("510001"), "plain-compw-33");
}

TEST_F(ZJAccountTest, TextConfigurationFillsOnlyAnEmptyOrdinaryEntry) {
  copyFixture("Systerm.cfg", configFile());
  // Another type that finds nothing takes an empty entry and leaves type 0 alone.
  full("keep").SaveCurrentData(0);
  // Type 1 finds nothing and must not take the account in the text file, which belongs to type 0;
  // the entry "keep" must also survive that read.
  qzrZJAccountInfo credit;
  credit.ReadLastSaveData(1);
  EXPECT_EQ(credit.nsAccount(), "");
  qzrZJAccountInfo ordinary;
  ordinary.ReadLastSaveData(0);
  EXPECT_EQ(ordinary.nsAccount(), "keep");

  // Empties the store, because the text file is consulted for type 0 just when it has no entry
  // there.
  qzrZJAccountInfo().ClearLastSaveData(0);
  qzrZJAccountInfo fromConfig;
  fromConfig.ReadLastSaveData(0);
  EXPECT_EQ(fromConfig.nsAccount(), "700800");
  EXPECT_EQ(fromConfig.nsComPwd(), "cfg-compw-42");
  EXPECT_EQ(fromConfig.nNeedComPwd(), 1);  // "dtPasswdOrNot=0"
  // The second read comes from the new store and the secret store, as the first one has blanked
  // the password in the text file.
  qzrZJAccountInfo again;
  again.ReadLastSaveData(0);
  EXPECT_EQ(again.nsAccount(), "700800");
  EXPECT_EQ(comPwdItem("700800"), "cfg-compw-42");
  EXPECT_FALSE(filesHold("cfg-compw-42"));
  const auto cfg = sys::readFile(configFile());
  ASSERT_TRUE(cfg);
  // Just the value goes; the key and its line end stay. The lines checked next belong to other
  // readers and must be untouched, "SysAccountPW" and a value with several equal signs included.
  EXPECT_NE(cfg->find("AccountComPwJY=\r\n"), std::string::npos);
  EXPECT_NE(cfg->find("SysAccount=13900001111\r\nSysAccountPW=sys-pw\r\n"), std::string::npos);
  EXPECT_NE(cfg->find("Other=line=with=eq\r\n"), std::string::npos);
}

TEST_F(ZJAccountTest, TextConfigurationListMovesIntoTheSavedAccountList) {
  copyFixture("Systerm.cfg", configFile());
  std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  ASSERT_EQ(list.size(), 2u);  // "" and "|x|1" give nothing
  EXPECT_EQ(list[0]->nsAccount(), "900100");
  EXPECT_EQ(list[0]->nsComPwd(), "list-compw-17");
  EXPECT_EQ(list[0]->nNeedComPwd(), 2);
  EXPECT_EQ(list[1]->nsAccount(), "900200");
  EXPECT_EQ(list[1]->nsAccountType(), "");
  EXPECT_EQ(list[1]->nNeedComPwd(), 0);
  // The second account had nothing but its number. Its type is stored as an empty text, and its
  // password type is left out altogether.
  const auto grid = readStore("qzrAccountData")["Grid"];
  EXPECT_EQ(grid[1]["QZRAccountType"], "");
  EXPECT_FALSE(grid[1].contains("QZRComPassType"));
  EXPECT_FALSE(filesHold("list-compw-17"));
  EXPECT_EQ(comPwdItem("900100"), "list-compw-17");
  const auto cfg = sys::readFile(configFile());
  ASSERT_TRUE(cfg);
  // Accounts are parted by "&" and their pieces by "|". The middle piece is the password, so
  // "900100|list-compw-17|2" becomes "900100||2". Even the entry without an account, "|x|1", loses
  // its middle piece.
  EXPECT_NE(cfg->find("JYAccountList=900100||2&900200&&||1\r\n"), std::string::npos);
  // The user record still reads its own lines from the file.
  EXPECT_NE(cfg->find("SysAccount=13900001111\r\n"), std::string::npos);
}

// ---- the saved-account list ----

std::vector<std::string> accountsOf(const std::vector<std::shared_ptr<qzrZJAccountInfo>>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->nsAccount());
  return out;
}

TEST_F(ZJAccountTest, SavingMovesToTheEndAndCaseMakesAnotherEntry) {
  struct Step {
    const char* save;
    std::vector<std::string> after;
  };
  // Saving an account again removes its old entry and appends the new one, so a1 moves behind b2
  // without a duplicate. A1 differs in case and becomes a third entry.
  const Step steps[] = {
      {"a1", {"a1"}},
      {"b2", {"a1", "b2"}},
      {"a1", {"b2", "a1"}},
      {"A1", {"b2", "a1", "A1"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.save);
    full(step.save).SaveAccountInfo();
    // Reads into a new list each time, so the order compared is the one on disk.
    std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
    qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
    EXPECT_EQ(accountsOf(list), step.after);
  }
  const auto grid = readStore("qzrAccountData")["Grid"];
  EXPECT_FALSE(grid[0].contains("QZRComPass"));
  EXPECT_FALSE(filesHold("trade-pw-19"));
  EXPECT_FALSE(filesHold("com-pw-a1"));
}

TEST_F(ZJAccountTest, PlainEntriesAreEncipheredAtTheNextSave) {
  // Entries in clear, as the read still accepts them, next to a key the program does not know.
  sys::Value dict{{"Grid", sys::Value::array({sys::Value{{"QZRAccount", "plain-7"},
                                                         {"QZRCellName", "旧营业部"},
                                                         {"QZRComPass", "plain-cp-7"},
                                                         {"QZRComPassType", "1"}}})},
                  {"Other", 3}};
  ASSERT_TRUE(sys::writePlist(store("qzrAccountData"), dict));
  std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->nsCellName(), "旧营业部");
  EXPECT_EQ(list[0]->nNeedComPwd(), 1);
  EXPECT_EQ(list[0]->nsComPwd(), "plain-cp-7");

  // Saving a different account rewrites the list, and that is enough to encipher the old entry
  // too. The unknown key "Other" must come through the rewrite.
  full("n8").SaveAccountInfo();
  const auto saved = readStore("qzrAccountData");
  EXPECT_EQ(saved["Other"], 3);
  const auto& old = saved["Grid"][0];
  EXPECT_EQ(qzrDecryptFromBase64(old["QZRAccount"].get<std::string>()), std::string("plain-7"));
  EXPECT_EQ(qzrDecryptFromBase64(old["QZRCellName"].get<std::string>()), std::string("旧营业部"));
  EXPECT_FALSE(filesHold("plain-cp-7"));
  EXPECT_FALSE(filesHold("旧营业部"));
  EXPECT_EQ(comPwdItem("plain-7"), "plain-cp-7");
}

// The store was written by tests/fixtures/trade/make_account_store.sh (openssl, not this code).
TEST_F(ZJAccountTest, OpensslMadeStoreReads) {
  // A store made by another tool checks the format itself. A round trip through this code alone
  // would also pass if writing and reading shared the same mistake.
  copyFixture("qzrAccountData.plist", store("qzrAccountData"));
  // Without arguments the read fills the shared list that savedAccounts() returns.
  qzrZJAccountInfo::ReadAccountInfo();
  const auto& list = qzrZJAccountInfo::savedAccounts();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->nsAccount(), "100200300");
  EXPECT_EQ(list[0]->nsAccountType(), "ZJACCOUNT");
  EXPECT_EQ(list[0]->nsCellIndex(), "0101");
  EXPECT_EQ(list[0]->nsCellName(), "深圳营业部");
  EXPECT_EQ(list[0]->nsComPwd(), "fixture-compw-81");
  EXPECT_EQ(list[0]->nNeedComPwd(), 2);
  EXPECT_EQ(list[0]->nsAccountName(), "张三");
  EXPECT_EQ(list[0]->nLogVolume(), 7);
  EXPECT_EQ(list[1]->nsAccount(), "rzrq-55");
  EXPECT_EQ(list[1]->nsAccountType(), "RZRQZJACCOUNT");
  // The communication password left the file for the secret store; the rest stays.
  EXPECT_FALSE(filesHold("fixture-compw-81"));
  const auto dict = readStore("qzrAccountData");
  EXPECT_FALSE(dict["Grid"][0].contains("QZRComPass"));
  EXPECT_EQ(dict["KeptKey"], "kept");
  EXPECT_EQ(comPwdItem("100200300"), "fixture-compw-81");
}

TEST_F(ZJAccountTest, DeletingTheLastAccountEmptiesTheLastUsedStore) {
  full("d1").SaveAccountInfo();
  full("d2").SaveAccountInfo();
  full("d1").SaveCurrentData(0);
  qzrZJAccountInfo().DeLAccount("d1");
  std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  EXPECT_EQ(accountsOf(list), std::vector<std::string>{"d2"});
  // d1 is gone from the list but the last-used store still has its entry, because d2 remains. That
  // store is emptied when the list runs out, as the end of this test shows.
  EXPECT_FALSE(readStore("qzrRecentAccountEx").empty());
  qzrZJAccountInfo().DeLAccount("D2");  // letter case counts
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  EXPECT_EQ(list.size(), 1u);
  qzrZJAccountInfo().DeLAccount("d2");
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(readStore("qzrRecentAccountEx").empty());
}

TEST_F(ZJAccountTest, DeletingThroughTheCustomerFileEmptiesTheCommonLogin) {
  full("c1").SaveCurrentData(10, "qzrCustomerFile");
  full("o1").SaveCurrentData(0);
  // "zz" was not saved anywhere and there is no list, yet the call still clears the common login
  // entry in the named file, and the default last-used store with it.
  qzrZJAccountInfo().DeLAccount("zz", "qzrCustomerFile");
  const auto customer = readStore("qzrCustomerFile");
  EXPECT_TRUE(customer["QZRAccountCommLoginType"].empty());
  EXPECT_TRUE(readStore("qzrRecentAccountEx").empty());
}

TEST_F(ZJAccountTest, WebAccountListAndCurrentAccount) {
  EXPECT_EQ(qzrZJAccountInfo::GetWebAccountList(), "");
  auto a = full("a");
  a.SaveAccountInfo();
  qzrZJAccountInfo b;
  b.setNsAccount("b");
  b.SaveAccountInfo();
  // Pairs of account and account name, joined by "|". An account without a name keeps its equal
  // sign.
  EXPECT_EQ(qzrZJAccountInfo::GetWebAccountList(), "a=王五|b=");

  EXPECT_EQ(qzrZJAccountInfo::savedAccountIndex(), -1);
  EXPECT_EQ(qzrZJAccountInfo::GetCurAccount(), nullptr);
  // The index counts from 0. With two accounts, 1 gives b, while -1 (nothing chosen) and 2 (one
  // past the end) give null.
  qzrZJAccountInfo::setSavedAccountIndex(1);
  ASSERT_NE(qzrZJAccountInfo::GetCurAccount(), nullptr);
  EXPECT_EQ(qzrZJAccountInfo::GetCurAccount()->nsAccount(), "b");
  qzrZJAccountInfo::setSavedAccountIndex(2);
  EXPECT_EQ(qzrZJAccountInfo::GetCurAccount(), nullptr);
  // Even a valid index gives null when the record there has no account, so callers must check the
  // pointer and not just the index.
  qzrZJAccountInfo::savedAccounts()[0]->setNsAccount("");
  qzrZJAccountInfo::setSavedAccountIndex(0);
  EXPECT_EQ(qzrZJAccountInfo::GetCurAccount(), nullptr);
  sys::SharedReset::resetAll();
  EXPECT_EQ(qzrZJAccountInfo::savedAccountIndex(), -1);
  EXPECT_TRUE(qzrZJAccountInfo::savedAccounts().empty());
}

}  // namespace
