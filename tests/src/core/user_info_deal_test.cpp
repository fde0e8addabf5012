/*
 * Exercises how the user's record is saved and read back, how login bits change and announce
 * themselves, and how account lists reach disk. The record tests work on one shared record object:
 * they fill it, write it out, usually reset or alter it or the files, then read and compare. A
 * read looks first in the secret store, then in the record plist, then in the legacy text file, so
 * each test must plant or remove these sources in the right order. Two guard types make writes
 * fail for the length of a scope. The login tests collect notifications and host calls in one
 * list, so their order can be compared.
 */
#include "core/qzr_user_info_deal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>

#include "core/qzr_app_obj.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_stored_value.h"
#include "core/qzr_user_data.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/plist.h"
#include "platform/sys/secret_store.h"
#include "platform/sys/shared_reset.h"
#include "records_fixture.h"

namespace fs = std::filesystem;

namespace {

class UserRecordTest : public qzrtest::RecordsTest {
protected:
  // The key text is set through a free function and can outlive the fixture, so it is set back
  // after each test; a key changed by one test could otherwise carry over into the next.
  void TearDown() override {
    setQzrStoredValueKey("");
    RecordsTest::TearDown();
  }

  // Fills the shared instance itself, not a copy, so the next write picks these values up. Lock
  // time and secure level are left alone on purpose: they come back as "20" and "1", the default
  // arguments of expectFilled.
  static std::shared_ptr<qzrUserData> fill() {
    auto record = qzrUserData::getShareClass();
    record->setNsMobileCode("13800138000");
    record->setNsCheckKEY("check-key-77");
    record->setIUserType(2);
    record->setNMZTKFlag(1);
    record->setBRememberPWD(true);
    record->setNsPassword("pw-secret-91");
    return record;
  }

  static void expectFilled(const qzrUserData& r, const std::string& lock = "20", const std::string& secure = "1") {
    EXPECT_EQ(r.nsMobileCode(), "13800138000");
    EXPECT_EQ(r.nsCheckKEY(), "check-key-77");
    EXPECT_EQ(r.iUserType(), 2);
    EXPECT_EQ(r.nMZTKFlag(), 1);
    EXPECT_TRUE(r.bRememberPWD());
    EXPECT_EQ(r.nsPassword(), "pw-secret-91");
    EXPECT_EQ(r.nsLockTradeTime(), lock);
    EXPECT_EQ(r.nsSecure(), secure);
  }

  // This must match the path the code under test uses, odd spelling included, because tests plant
  // a file here and expect the read to find it.
  fs::path recordPlist() const { return documents() / "qzrUserSysternInfo.plist"; }

  // True when any file under the home holds the text in clear.
  bool homeHoldsInClear(std::string_view text) const { return holds(text, false); }
  // The same, leaving out the secret store.
  bool filesOutsideTheStoreHold(std::string_view text) const { return holds(text, true); }

private:
  // Walks the whole home and searches the raw bytes, so it finds a text only as it stands, not an
  // encoded or enciphered form of it. A file that cannot be read counts as not holding the text.
  bool holds(std::string_view text, bool outsideTheStore) const {
    const fs::path store = sys::SecretStore::shared().dir();
    for (const auto& entry : fs::recursive_directory_iterator(home())) {
      if (!entry.is_regular_file()) continue;
      // Compares the direct parent folder, so this leaves out files lying immediately in the
      // store's folder, not those in a folder below it.
      if (outsideTheStore && entry.path().parent_path() == store) continue;
      const auto bytes = sys::readFile(entry.path());
      if (bytes && bytes->find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// Makes every file write of this process fail (works for root too) while it lives.
class FailingWrites {
public:
  // With a size limit of zero, a write that would make a file grow fails. The system also raises
  // SIGXFSZ, whose default action ends the process, so the signal is ignored before the limit is
  // set; the write then just returns an error.
  FailingWrites() {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    // Lowers the soft limit and leaves the hard one as it was, so the destructor can raise it
    // again without special rights.
    small.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Undoes the constructor in reverse: the limit is lifted while the signal is still ignored, so
  // no write can meet the limit with the old handler in force.
  ~FailingWrites() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// Makes the secret store refuse every save while it lives: its folder is replaced by a plain
// file (the folder is put aside and brought back), which no one can write into.
class StoreRefusing {
public:
  // The rename fails when the store has no folder yet; moved_ then stays false and the plain file
  // is still made. The temporary stream closes at the end of its statement, so the file is
  // complete before the test goes on.
  StoreRefusing() : dir_(sys::SecretStore::shared().dir()), aside_(dir_.string() + ".aside") {
    std::error_code error;
    fs::rename(dir_, aside_, error);
    moved_ = !error;
    std::ofstream(dir_) << "not a folder";
  }
  // The plain file has to go first, since a folder cannot be renamed onto an existing file.
  // Without a folder put aside, nothing is brought back and the path is simply free again.
  ~StoreRefusing() {
    std::error_code error;
    fs::remove(dir_, error);
    if (moved_) fs::rename(aside_, dir_, error);
  }
  // A copy would run the destructor a second time on the same paths, and fs::remove also deletes
  // an empty folder, so the restored store could vanish.
  StoreRefusing(const StoreRefusing&) = delete;
  StoreRefusing& operator=(const StoreRefusing&) = delete;

private:
  // Members are initialised in the order they are declared, and aside_ is built from dir_, so dir_
  // must stay first.
  fs::path dir_;
  fs::path aside_;
  bool moved_ = false;
};

// The flag chooses the direction: false saves, true loads. The reset between the two calls makes
// sure that the values compared at the end came from storage and not from memory.
TEST_F(UserRecordTest, WriteThenReadGivesTheSameRecord) {
  fill();
  EXPECT_TRUE(QZRUserInfoDeal::SaveAndLoadLogin(false));
  qzrUserData::getShareClass()->reSetUserData();
  EXPECT_TRUE(QZRUserInfoDeal::SaveAndLoadLogin(true));
  expectFilled(*qzrUserData::getShareClass());
}

// The secret store keeps the whole record; the record file beside it keeps the plain form,
// in which neither the check key nor the password is found, in clear or decodable.
TEST_F(UserRecordTest, OnlyTheStoreKeepsTheCheckKeyAndThePassword) {
  auto record = fill();
  record->setNsLockTradeTime("45");
  record->setNsSecure("3");
  QZRUserInfoDeal::writeQzrUserData();

  const auto fromStore = qzrKeyChain::load(kQzrKeyChainUserData);
  ASSERT_TRUE(fromStore);
  EXPECT_EQ((*fromStore)["qzrUserDataVersion"], "1");
  // Eight fields in a fixed order, each closed by a bar, which is why the text ends in one: mobile
  // number, check key, user type, the MZTK flag, remember flag, password, lock time, secure level.
  EXPECT_EQ(qzrDecryptFromBase64((*fromStore)["qzrUserDataValue"].get<std::string>()),
            std::optional<std::string>("13800138000|check-key-77|2|1|1|pw-secret-91|45|3|"));
  const auto fromPlist = sys::readPlistDictionary(recordPlist());
  ASSERT_TRUE(fromPlist);
  // The whole dictionary is compared, so an added key would fail the test too. The two secrets are
  // present as empty texts rather than missing, and version "0" marks the plain form, where the
  // store's copy has "1".
  EXPECT_EQ(*fromPlist, (sys::Value{{"qzrUserDataVersion", "0"},
                                    {"qzrMobileCode", "13800138000"},
                                    {"qzrCheckKEY", ""},
                                    {"qzrUserType", "2"},
                                    {"QZRMZTKFLAG", "1"},
                                    {"qzrRememberPWD", "1"},
                                    {"qzrPassword", ""},
                                    {"qzrLockTradeTime", "45"},
                                    {"qzrSecure", "3"}}));
  for (const char* secret : {"pw-secret-91", "check-key-77"}) {
    EXPECT_FALSE(filesOutsideTheStoreHold(secret)) << secret;
  }
}

// A record file of an older build holds the check key and the password (in the stored-value
// form, whose key every copy of the program has, or in plain keys): the next read moves the
// record into the secret store and only then rewrites the file without them. A record the
// store already keeps wins; when the store cannot take it the file keeps everything.
TEST_F(UserRecordTest, SecretsOfAnOlderRecordFileMoveIntoTheStoreOnce) {
  const std::string older = *qzrEncryptToBase64(std::string("13800138000|check-key-77|2|1|1|pw-secret-91|45|3|"));
  // Each case plants a file, may put another record into the store or make writes fail, and then
  // states the check key the read must give and whether the file must have lost its secrets.
  struct Case {
    const char* name;
    sys::Value file;
    bool storeHoldsAnother;
    bool storeRefuses;
    const char* checkKeyRead;
    bool fileScrubbed;
  } cases[] = {
      {"stored value", {{"qzrUserDataVersion", "1"}, {"qzrUserDataValue", older}}, false, false, "check-key-77", true},
      {"plain keys",
       {{"qzrUserDataVersion", "0"}, {"qzrMobileCode", "13800138000"}, {"qzrCheckKEY", "check-key-77"},
        {"qzrPassword", "pw-secret-91"}},
       false, false, "check-key-77", true},
      {"store wins", {{"qzrUserDataVersion", "1"}, {"qzrUserDataValue", older}}, true, false, "store-key-5", true},
      {"store refuses", {{"qzrUserDataVersion", "1"}, {"qzrUserDataValue", older}}, false, true, "check-key-77", false},
      {"value of another key", {{"qzrUserDataVersion", "1"}, {"qzrUserDataValue", "AAAAAAAAAAAAAAAAAAAAAA=="}},
       false, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one home. An item left by the case before would win over the planted file
    // and hide what this case is about.
    sys::SecretStore::shared().remove(qzrKeyChain::fullItemName(kQzrKeyChainUserData));
    if (c.storeHoldsAnother) {
      auto record = qzrUserData::getShareClass();
      record->reSetUserData();
      record->setNsMobileCode("13900000000");
      record->setNsCheckKEY("store-key-5");
      QZRUserInfoDeal::writeQzrUserData();
    }
    // The file is planted after the store was filled, because writeQzrUserData writes this same
    // plist and would replace the planted content.
    ASSERT_TRUE(sys::writePlist(recordPlist(), c.file));
    {
      // The optional lets the guard exist for just one case, and the inner scope ends it right
      // after the read, so that planting the file and the later checks run with normal writes.
      std::optional<FailingWrites> failing;
      if (c.storeRefuses) failing.emplace();
      QZRUserInfoDeal::readQzrUserData();
    }

    EXPECT_EQ(qzrUserData::getShareClass()->nsCheckKEY(), c.checkKeyRead);
    const auto file = sys::readPlistDictionary(recordPlist());
    ASSERT_TRUE(file);
    // One comparison covers both outcomes: a scrubbed file must differ from the planted one, an
    // unscrubbed one must equal it. For "store refuses" that is true == !false.
    EXPECT_EQ(*file == c.file, !c.fileScrubbed);
    if (c.fileScrubbed) {
      EXPECT_FALSE(filesOutsideTheStoreHold("check-key-77"));
      EXPECT_FALSE(filesOutsideTheStoreHold("pw-secret-91"));
      // The enciphered text counts as a secret as well, so its exact form must be gone from the
      // files, not just the clear words inside it.
      EXPECT_FALSE(filesOutsideTheStoreHold(older));
      // The store now gives the record back without the file's help.
      fs::remove(recordPlist());
      QZRUserInfoDeal::readQzrUserData();
      EXPECT_EQ(qzrUserData::getShareClass()->nsCheckKEY(), c.checkKeyRead);
    }
  }
}

TEST_F(UserRecordTest, PlainFormKeepsNoSecretsAndReadsBack) {
  fill();
  // The key is set after filling and before writing, so the refusal meets the write itself.
  // TearDown sets the key back.
  setQzrStoredValueKey(std::string(33, 'k'));  // a key text the cipher refuses: the plain form is written
  QZRUserInfoDeal::writeQzrUserData();
  const auto saved = sys::readPlistDictionary(recordPlist());
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["qzrUserDataVersion"], "0");
  EXPECT_FALSE(saved->contains("qzrUserDataValue"));
  EXPECT_EQ((*saved)["qzrCheckKEY"], "");
  EXPECT_EQ((*saved)["qzrPassword"], "");
  // Searches the secret store as well: when the value cannot be enciphered, the password must not
  // end up in clear there either.
  EXPECT_FALSE(homeHoldsInClear("pw-secret-91"));

  // The shared record was not reset and still holds the filled check key and password, so finding
  // them empty below shows that the read overwrote them.
  QZRUserInfoDeal::readQzrUserData();
  auto r = qzrUserData::getShareClass();
  EXPECT_EQ(r->nsMobileCode(), "13800138000");
  EXPECT_EQ(r->nsCheckKEY(), "");
  EXPECT_EQ(r->nsPassword(), "");
  EXPECT_EQ(r->iUserType(), 2);
  EXPECT_EQ(r->nMZTKFlag(), 1);
  EXPECT_TRUE(r->bRememberPWD());
  EXPECT_EQ(r->nsLockTradeTime(), "20");
  EXPECT_EQ(r->nsSecure(), "1");
}

// "111|222|3" gives three pieces, too few to be accepted, so none of them is used although the
// version is "1". The mobile number is 13900000000, not 111, and the missing secure level comes
// back as "1".
TEST_F(UserRecordTest, StoredValueOfTooFewPiecesKeepsThePlainKeys) {
  const sys::Value dict = {{"qzrUserDataVersion", "1"},
                           {"qzrUserDataValue", *qzrEncryptToBase64("111|222|3")},
                           {"QZRMOBILECODE", "13900000000"},  // keys are matched ignoring case
                           {"qzrUserType", "4"},
                           {"qzrMZTKFLAG", "1"},
                           {"qzrLockTradeTime", "60"}};
  ASSERT_TRUE(sys::writePlist(recordPlist(), dict));
  QZRUserInfoDeal::readQzrUserData();
  auto r = qzrUserData::getShareClass();
  EXPECT_EQ(r->nsMobileCode(), "13900000000");
  EXPECT_EQ(r->iUserType(), 4);
  EXPECT_EQ(r->nMZTKFlag(), 1);
  EXPECT_EQ(r->nsLockTradeTime(), "60");
  EXPECT_EQ(r->nsSecure(), "1");
}

// The text splits into 138, ck, 1, 0 and an empty last piece. These replace the plain keys they
// stand for, so "plain" gives way to 138, while password and secure level have no piece and keep
// "plainpw" and "5". The version is accepted with its leading space.
TEST_F(UserRecordTest, StoredValuePiecesReplaceThePlainKeys) {
  const sys::Value dict = {{"qzrUserDataVersion", " 1"},
                           {"qzrUserDataValue", *qzrEncryptToBase64("138|ck|1|0|")},
                           {"qzrMobileCode", "plain"},
                           {"qzrPassword", "plainpw"},
                           {"qzrSecure", "5"}};
  ASSERT_TRUE(sys::writePlist(recordPlist(), dict));
  QZRUserInfoDeal::readQzrUserData();
  auto r = qzrUserData::getShareClass();
  EXPECT_EQ(r->nsMobileCode(), "138");
  EXPECT_EQ(r->nsCheckKEY(), "ck");
  EXPECT_EQ(r->iUserType(), 1);
  EXPECT_EQ(r->nMZTKFlag(), 0);
  EXPECT_FALSE(r->bRememberPWD());  // the fourth field is empty: nothing stored
  EXPECT_EQ(r->nsPassword(), "plainpw");
  EXPECT_EQ(r->nsSecure(), "5");
}

TEST_F(UserRecordTest, StoreItemWinsOverThePlist) {
  fill();
  QZRUserInfoDeal::writeQzrUserData();
  // The write above filled both places. Replacing the plist alone makes the two disagree, so the
  // number read tells which one won.
  ASSERT_TRUE(sys::writePlist(recordPlist(), sys::Value{{"qzrUserDataVersion", "0"}, {"qzrMobileCode", "other"}}));
  QZRUserInfoDeal::readQzrUserData();
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
}

TEST_F(UserRecordTest, DamagedStoreItemFallsBackToThePlist) {
  // Saved through the store directly, past the key chain's own packing, so the item exists but
  // cannot be unpacked. Loading gives nullopt, and the read goes on to the plist.
  ASSERT_TRUE(sys::SecretStore::shared().save(qzrKeyChain::fullItemName(kQzrKeyChainUserData), "not an archive"));
  EXPECT_EQ(qzrKeyChain::load(kQzrKeyChainUserData), std::nullopt);
  ASSERT_TRUE(sys::writePlist(recordPlist(), sys::Value{{"qzrUserDataVersion", "0"}, {"qzrMobileCode", "13700000000"}}));
  QZRUserInfoDeal::readQzrUserData();
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13700000000");
}

// With neither a store item nor a record plist present, the read goes down to the legacy text
// file.
TEST_F(UserRecordTest, LegacyFileGivesMobileAndCheckKey) {
  ASSERT_TRUE(sys::createDirectories(documents() / "QzrData/Config"));
  fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_record/Systerm.cfg", documents() / "QzrData/Config/Systerm.cfg");
  QZRUserInfoDeal::readQzrUserData();
  auto r = qzrUserData::getShareClass();
  EXPECT_EQ(r->nsMobileCode(), "13800138000");
  EXPECT_EQ(r->nsCheckKEY(), "CK");  // a line of three "=" pieces gives its second piece
  // Unlike a record plist, where missing values come back as "20" and "1", the legacy route leaves
  // these two empty.
  EXPECT_EQ(r->nsLockTradeTime(), "");
  EXPECT_EQ(r->nsSecure(), "");
}

// The legacy file's check key moves into the secret store; the file keeps every other line
// as it was and the check key's line without any of its value.
TEST_F(UserRecordTest, LegacyCheckKeyMovesIntoTheStore) {
  const fs::path legacy = documents() / "QzrData/Config/Systerm.cfg";
  ASSERT_TRUE(sys::createDirectories(legacy.parent_path()));
  fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_record/Systerm.cfg", legacy);
  QZRUserInfoDeal::readQzrUserData();
  // Compared byte for byte: line ends, the blank line and the unrelated entries must survive, and
  // just the text after "SysAccountPW=" is dropped.
  EXPECT_EQ(sys::readFile(legacy), std::optional<std::string>("Version=3\r\nSysAccount=13800138000\r\nSysAccountPW=\r\n\r\nOther=1\r\n"));
  // The file no longer has the check key and the reset takes it out of memory, so the "CK" found
  // after the second read must come from the store.
  qzrUserData::getShareClass()->reSetUserData();
  QZRUserInfoDeal::readQzrUserData();
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
  EXPECT_EQ(qzrUserData::getShareClass()->nsCheckKEY(), "CK");
}

// Only the secret store refuses (its folder is a plain file, so no item can be written there,
// whoever runs the test); every other file can be written. A record file or a legacy file
// that holds the check key keeps it, as the store did not take it: blanked now, the key
// would be lost with the next start. Once the store takes the record, the next read moves it.
TEST_F(UserRecordTest, FilesKeepTheirSecretsWhileOnlyTheStoreRefuses) {
  const std::string older = *qzrEncryptToBase64(std::string("13800138000|check-key-77|2|1|1|pw-secret-91|45|3|"));
  const fs::path legacy = documents() / "QzrData/Config/Systerm.cfg";
  struct Case {
    const char* name;
    bool legacyFile;
    const char* checkKey;
  };
  const Case cases[] = {
      {"record file", false, "check-key-77"},
      {"legacy file", true, "CK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears all three sources, because the cases share one home and the read prefers the store,
    // then the plist. A plist left by the first case would hide the legacy file of the second.
    sys::SecretStore::shared().remove(qzrKeyChain::fullItemName(kQzrKeyChainUserData));
    fs::remove(recordPlist());
    fs::remove(legacy);
    const fs::path file = c.legacyFile ? legacy : recordPlist();
    if (c.legacyFile) {
      ASSERT_TRUE(sys::createDirectories(legacy.parent_path()));
      fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_record/Systerm.cfg", legacy);
    } else {
      ASSERT_TRUE(sys::writePlist(recordPlist(), sys::Value{{"qzrUserDataVersion", "1"}, {"qzrUserDataValue", older}}));
    }
    // Taken before the store is blocked, so that later comparisons are against the exact bytes
    // planted.
    const std::optional<std::string> before = sys::readFile(file);
    ASSERT_TRUE(before);
    {
      StoreRefusing refusing;
      // Proves that the guard works. If the store still accepted items, the checks below would be
      // testing the ordinary move instead.
      ASSERT_FALSE(sys::SecretStore::shared().save("probe", "x")) << "the store refuses";
      // Two rounds, because the loss would show in the second: had the first read blanked the
      // file, the key would still be right in memory and missing at the next start. The reset
      // plays the part of that start.
      for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        qzrUserData::getShareClass()->reSetUserData();
        QZRUserInfoDeal::readQzrUserData();
        EXPECT_EQ(qzrUserData::getShareClass()->nsCheckKEY(), c.checkKey);
        EXPECT_EQ(sys::readFile(file), before) << "the file keeps what the store did not take";
      }
    }
    // The store takes it now: the file loses the secret, the store gives the record back.
    QZRUserInfoDeal::readQzrUserData();
    // The guard's scope has ended and the store's folder is back, so this one read has to do both
    // steps: save the item and then take the secret out of the file.
    ASSERT_TRUE(qzrKeyChain::load(kQzrKeyChainUserData));
    EXPECT_NE(sys::readFile(file), before);
    if (c.legacyFile) {
      EXPECT_EQ(sys::readFile(legacy),
                std::optional<std::string>("Version=3\r\nSysAccount=13800138000\r\nSysAccountPW=\r\n\r\nOther=1\r\n"));
    } else {
      EXPECT_FALSE(filesOutsideTheStoreHold("check-key-77"));
    }
    qzrUserData::getShareClass()->reSetUserData();
    QZRUserInfoDeal::readQzrUserData();
    EXPECT_EQ(qzrUserData::getShareClass()->nsCheckKEY(), c.checkKey);
  }
}

TEST_F(UserRecordTest, LegacyFileThatIsNotUtf8IsIgnored) {
  ASSERT_TRUE(sys::createDirectories(documents() / "QzrData/Config"));
  // The bytes FF and FE cannot occur in UTF-8. The file must be passed over as a whole, so the
  // number stays empty instead of taking the raw bytes.
  writeFile(documents(), "QzrData/Config/Systerm.cfg", "SysAccount=\xff\xfe\r\n");
  QZRUserInfoDeal::readQzrUserData();
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "");
}

TEST_F(UserRecordTest, RecordSurvivesARestartOfTheSharedInstances) {
  fill()->setNsSecure("7");
  QZRUserInfoDeal::writeQzrUserData();
  // Drops the shared instances as the end of the program would. The home root is set again before
  // anything is read, so the load looks in this test's folder.
  sys::SharedReset::resetAll();
  sys::Home::setRoot(home());
  // existingShareClass does not create the instance, so null here shows that the old record is
  // really gone before the load fills a new one.
  EXPECT_EQ(qzrUserData::existingShareClass(), nullptr);
  QZRUserInfoDeal::SaveAndLoadLogin(true);
  expectFilled(*qzrUserData::getShareClass(), "20", "7");
}

// 0x10009 is the three bits 0x10000, 0x8 and 0x1. Writing a record with no mobile number clears
// every one of them, even though the record has a password.
TEST_F(UserRecordTest, WriteWithoutMobileLogsEveryoneOut) {
  QZRUserInfoDeal::SetTradeLogState(1, 0x10009);
  qzrUserData::getShareClass()->setNsPassword("x");
  QZRUserInfoDeal::writeQzrUserData();
  EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0u);
}

TEST_F(UserRecordTest, FailedSaveKeepsThePreviousRecordReadable) {
  fill();
  QZRUserInfoDeal::writeQzrUserData();
  auto record = qzrUserData::getShareClass();
  record->setNsMobileCode("13911112222");
  record->setNsPassword("changed");
  {
    // Two obstacles at once: the size limit stops file content from growing, and a folder without
    // write permission stops an ordinary user from creating or renaming files in it.
    FailingWrites failing;
    fs::permissions(sys::Home::secretsDir(), fs::perms::owner_read | fs::perms::owner_exec);
    QZRUserInfoDeal::writeQzrUserData();
    // Full rights return before the scope ends, so the load below and the later clean-up can work
    // in the folder again.
    fs::permissions(sys::Home::secretsDir(), fs::perms::owner_all);
  }
  // The old item must still unpack, which means that a failed save may not have emptied or cut it.
  // The record read from it is the first one, not 13911112222.
  const auto item = qzrKeyChain::load(kQzrKeyChainUserData);
  ASSERT_TRUE(item);
  record->reSetUserData();
  QZRUserInfoDeal::readQzrUserData();
  expectFilled(*qzrUserData::getShareClass());
}

// ---- login state ----

struct LoginStateRecorder {
  // Entries have the form "name detail" in order of arrival. A host delegate may append to the
  // same list, which puts notifications and host calls into one sequence.
  std::vector<std::string> events;
  // Kept as long as the recorder lives. The observers capture this, so a recorder must stay where
  // it was built and not be copied or moved.
  std::vector<sys::ObserverToken> tokens;

  LoginStateRecorder() {
    for (const char* name : {kQzrNotifiChangeLoginState, kQzrNotifiCheckTradeGrid, kQzrNotifiChangeShortCut}) {
      tokens.push_back(sys::NotificationCenter::shared().addObserver(name, [this](const sys::Notification& n) {
        // A text object is taken as it is and a dictionary as its JSON. Anything else gives an
        // empty detail, so such an entry ends in the blank after the name.
        std::string detail = n.object.isText() ? n.object.asText() : n.object.isDictionary() ? n.object.asValue()->dump() : "";
        events.push_back(n.name + " " + detail);
      }));
    }
  }
};

// Is both a plain sys::Object and a qzrHostCallback, so it can be set as host delegate and answer
// calls. It does not own the list it writes to, so the recorder must outlive it.
class HostDelegate : public sys::Object, public qzrHostCallback {
public:
  explicit HostDelegate(std::vector<std::string>* events) : events_(events) {}
  void callback(std::string_view sender, const sys::Value& params) override {
    events_->push_back("host " + std::string(sender) + " " + params.dump());
  }

private:
  std::vector<std::string>* events_;
};

using LoginStateTest = qzrtest::RecordsTest;

// 0x9 is 0x8 and 0x1 together. With just 0x1 set, the all-bits test fails and the any-bit test
// passes; adding 0x8 keeps the earlier bit, so both are then set.
TEST_F(LoginStateTest, AllAndAnyBitTests) {
  QZRUserInfoDeal::SetTradeLogState(1, 0x1);
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(0x9));
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(0x9));
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(0x1));
  QZRUserInfoDeal::SetTradeLogState(1, 0x8);
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(0x9));
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(0x10000));
}

// A verified mobile number: the record's number of at least 11 UTF-16 units and the
// mobile-number login of this run; neither alone.
TEST_F(LoginStateTest, VerifiedMobileNeedsTheNumberAndTheMobileLogin) {
  // The last number has eleven characters of one UTF-16 unit each but 33 bytes in UTF-8, so it
  // pins down what is counted. Ten digits are one too few.
  struct Case {
    const char* number;
    bool systemLogin;
    bool verified;
  } cases[] = {
      {"13800000001", true, true},  {"1380000000", true, false}, {"13800000001", false, false},
      {"", true, false},            {"一二三四五六七八九十一", true, true},
  };
  EXPECT_FALSE(QZRUserInfoDeal::HasVerifiedMobile()) << "no user record yet";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    qzrUserData::getShareClass()->setNsMobileCode(c.number);
    // State 0 logs out explicitly, because the login bit of the case before would otherwise still
    // be set.
    QZRUserInfoDeal::SetTradeLogState(c.systemLogin ? 1 : 0, kQzrLoginSystem);
    EXPECT_EQ(QZRUserInfoDeal::HasVerifiedMobile(), c.verified);
  }
}

TEST_F(LoginStateTest, NotificationSequences) {
  LoginStateRecorder rec;
  auto host = std::make_shared<HostDelegate>(&rec.events);
  QZRAppObj::setHostDelegate(host);
  const std::string grid = std::string("QZRNotifi_CheckTradeGrid ") + R"({"ShowAll":"1"})";
  const std::string hostCall = std::string("host QZRUserInfoDeal ") + R"({"JYLOGOUT":["0"]})";
  const std::string shortcut = "QZRNotifi_ChangeShortCut LoginOnLoad();";

  // The steps run on one mask and build on each other, so their order matters: maskAfter of one
  // step is the starting point of the next.
  struct Step {
    uint8_t state;
    uint64_t mask;
    bool notify;
    std::vector<std::string> events;
    uint64_t maskAfter;
  };
  // The text carries the mask as passed in, in decimal, then the state. In the last step 0x9000F
  // gives 589839 although just 0x9 was set. The short-cut event appears for mask 0x1 alone, even
  // when nothing changes, and not for 0x9 or 0x9000F.
  const Step steps[] = {
      {1, 0x10000, true, {"QZRNotifi_ChangeLoginState 65536|1"}, 0x10000},
      {1, 0x1, true, {"QZRNotifi_ChangeLoginState 1|1", shortcut}, 0x10001},
      {0, 0x1, true, {"QZRNotifi_ChangeLoginState 1|0", grid, hostCall, shortcut}, 0x10000},
      {0, 0x1, true, {hostCall, shortcut}, 0x10000},  // not logged in: no change, no grid
      {0, 0x8, true, {}, 0x10000},
      {1, 0x8, false, {}, 0x10000},                   // a login without notification changes nothing
      {0, 0x10000, false, {}, 0x0},                   // a logout without notification still clears
      {1, 0x9, true, {"QZRNotifi_ChangeLoginState 9|1"}, 0x9},
      {0, 0x9000F, true, {"QZRNotifi_ChangeLoginState 589839|0", grid, hostCall}, 0x0},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& s = steps[i];
    rec.events.clear();
    QZRUserInfoDeal::SetTradeLogState(s.state, s.mask, s.notify);
    EXPECT_EQ(rec.events, s.events) << "step " << i;
    EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), s.maskAfter) << "step " << i;
  }
}

TEST_F(LoginStateTest, HostThatDoesNotAnswerIsNotCalled) {
  LoginStateRecorder rec;
  // A bare object without the callback interface. The same logout gives four events in the table
  // above; here the host call is left out and the other three remain.
  auto plainHost = std::make_shared<sys::Object>();
  QZRAppObj::setHostDelegate(plainHost);
  QZRUserInfoDeal::SetTradeLogState(1, 0x1);
  rec.events.clear();
  QZRUserInfoDeal::SetTradeLogState(0, 0x1);
  EXPECT_EQ(rec.events.size(), 3u);  // change, grid, short-cut
}

// ---- saved login accounts ----

TEST_F(UserRecordTest, AccountListHoldsNoPasswords) {
  auto a = std::make_shared<qzrZJAccountInfo>();
  a->setNsAccount("1001");
  a->setNsAccountType("0");
  a->setNsCellName("营业部");
  a->setNsPassword("acct-pass-55");
  a->setNsComPwd("com-pass-66");
  a->setNNeedComPwd(1);
  auto b = std::make_shared<qzrZJAccountInfo>();
  b->setNsAccount("1002");
  qzrZJAccountInfo::savedAccounts() = {a, b};
  // Here true means save, the opposite of SaveAndLoadLogin, where true loads.
  EXPECT_EQ(QZRUserInfoDeal::SaveAndLoadJYAccountList(true), 0);

  const auto list = sys::readPlistArray(documents() / "qzrLoginUserList.plist");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  const auto& first = (*list)[0];
  EXPECT_EQ(first["nsAccount"], "1001");
  EXPECT_EQ(first["nsCellName"], "营业部");
  EXPECT_EQ(first["nNeedComPwd"], "1");
  // The cell index was not set and leaves no key at all, whereas the number nNeedComPwd is written
  // even at its default, as "0" for the second account.
  EXPECT_FALSE(first.contains("nsCellIndex"));
  for (const auto& entry : *list) {
    EXPECT_FALSE(entry.contains("nsPassword"));
    EXPECT_FALSE(entry.contains("nsComPwd"));
  }
  EXPECT_EQ((*list)[1]["nNeedComPwd"], "0");
  const auto bytes = sys::readFile(documents() / "qzrLoginUserList.plist");
  ASSERT_TRUE(bytes);
  for (const char* secret : {"acct-pass-55", "com-pass-66"}) {
    EXPECT_EQ(bytes->find(secret), std::string::npos);
    // A password put into the file in enciphered form would escape the clear search, so that form
    // is looked for as well.
    EXPECT_EQ(bytes->find(*qzrEncryptToBase64(std::string(secret))), std::string::npos);
  }
}

TEST_F(UserRecordTest, TradeAccountFileCount) {
  // A missing file counts as 0. Once it exists, kind 2 gives its number of entries, 3 here,
  // whatever they contain, and kind 0 still gives 0.
  EXPECT_EQ(QZRUserInfoDeal::SaveAddLoadJYAccountList(false, 2), 0);
  ASSERT_TRUE(sys::writePlist(documents() / "qzrTradeAccountInfo.plist", sys::Value::array({"a", "b", "c"})));
  EXPECT_EQ(QZRUserInfoDeal::SaveAddLoadJYAccountList(false, 2), 3);
  EXPECT_EQ(QZRUserInfoDeal::SaveAddLoadJYAccountList(false, 0), 0);
}

}  // namespace
