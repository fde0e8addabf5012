// The own-stock store: the two lists in the Documents folder, their notifications, the
// legacy imports, and the sync requests and answers on the quote link (test double).
#include "quotes/qzr_user_stock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "hub_harness.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/plist.h"
#include "platform/sys/secret_store.h"
#include "platform/sys/text.h"
#include "platform/sys/hooks.h"
#include "platform/ui/alert_view.h"
#include "core/qzr_foundation_ext.h"
#include "platform/sys/value.h"
#include "support/comm/quote_link_double.h"

namespace {

namespace fs = std::filesystem;

// Name and type have defaults, so a test names only what it checks. Callers mostly pass the result
// on with get() inside the same statement: the temporary shared pointer lives until that statement
// ends, which covers the call but nothing after it. A stock used in a later statement must be held
// in a variable first.
std::shared_ptr<qzrStockInfo> makeStock(const std::string& code, const std::string& name = "", int type = 0) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(type);
  return stock;
}

// The type is text here while makeStock takes a number, because the stored form holds it as text:
// a stock made with type 4609 is compared with an entry of type "4609".
sys::Value entry(const std::string& code, const std::string& name, const std::string& type) {
  return sys::Value{{"Code", code}, {"Name", name}, {"StockType", type}};
}

// Removes the item from the secret store itself, so it needs the full name that qzrKeyChain
// builds. It gives the tests the state of no item at all, which differs from an item saved as
// empty text.
void removeItem(std::string_view name) { sys::SecretStore::shared().remove(qzrKeyChain::fullItemName(name)); }

// Keeps the order of the list. An entry without a code comes out as "?" instead of being skipped,
// so it still shows up in a comparison of lengths and codes.
std::vector<std::string> codesOf(const sys::Value& list) {
  std::vector<std::string> codes;
  for (const auto& e : list) codes.push_back(e.value("Code", std::string("?")));
  return codes;
}

using Codes = std::vector<std::string>;

class UserStockTest : public hubtest::HubTest {
protected:
  // The two counters rise once per posted notification. They are not reset between the cases of
  // one test, so a test that loops over cases and checks the count sets it back to 0 itself.
  void SetUp() override {
    HubTest::SetUp();
    userStockObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiUserStock, [this](const sys::Notification&) { ++userStockPosts; });
    recentObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiRectStock, [this](const sys::Notification&) { ++recentPosts; });
    // Every request of the store goes to the test double.
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  // Frees the shared store instance as well, since it would otherwise carry its request counter,
  // account and running download into the next test. TheCounterRunsFrom1To65534 relies on a new
  // instance whose counter starts at 1.
  void TearDown() override {
    link_.reset();
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
  }

  // Own stocks as stored (oldest first); empty when there is no list.
  Codes stored() const { return codesOf(qzrUserStock::GetUserStockArray(true).value_or(sys::Value::array())); }
  // Saves through the store without asking for a notice, so setting up a list leaves
  // userStockPosts alone. The save also cleans the list (one entry per code, none without a code),
  // so a test that needs a duplicate or blank code in the file has to write it with
  // qzrSaveArrayPlist. Code 600000 gets the name "N600000" and type "1".
  void store(const Codes& oldestFirst) {
    sys::Value list = sys::Value::array();
    for (const auto& code : oldestFirst) list.push_back(entry(code, "N" + code, "1"));
    qzrUserStock::SaveUserStockArray(list);
  }
  // Reads the file itself, newest first and with the types, which the codes text does not show.
  // With no file the result is a null value and not an empty array, so a comparison with an empty
  // array also proves that the file exists.
  sys::Value recent() const { return qzrLoadArrayPlist("qzrRecentStockNew").value_or(sys::Value()); }
  // A failed ASSERT returns from this helper only: the calling test is marked as failed but runs
  // on.
  static void setMobile(const std::string& mobile) { ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(mobile))); }
  qzrtest::QuoteLinkDouble& link() { return *link_; }

  int userStockPosts = 0;
  int recentPosts = 0;

private:
  sys::ObserverToken userStockObserver_, recentObserver_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

// ---------------------------------------------------------------- the local lists

TEST_F(UserStockTest, AddingAHeldStockMovesItToTheNewestPlace) {
  // Oldest first, so the add takes 000001 out of the middle and appends it at the end, with the
  // new name and type in place of the old ones.
  store({"600000", "000001", "600036"});
  qzrUserStock::AddUserStock(makeStock("000001", "平安银行", 4609).get());
  EXPECT_EQ(stored(), (Codes{"600000", "600036", "000001"}));
  EXPECT_EQ(qzrUserStock::GetUserStockArray(true)->back(), entry("000001", "平安银行", "4609"));
  // The same list without the argument comes newest first, the reverse of the stored order.
  EXPECT_EQ(codesOf(*qzrUserStock::GetUserStockArray()), (Codes{"000001", "600036", "600000"}));
  EXPECT_EQ(userStockPosts, 1);
  // A code with blanks is the same own stock, stored without its outer blanks.
  qzrUserStock::AddUserStock(makeStock(" 600000").get());
  EXPECT_EQ(stored(), (Codes{"600036", "000001", "600000"}));
  // The index counts in stored order, so after the move 600000 stands at 2 and 600036 at 0. The
  // next lookup shows that a blank inside the code is ignored too, and the last that -1 means the
  // stock is not held.
  EXPECT_EQ(qzrUserStock::IndexUserStock(makeStock("600000").get()), 2);
  EXPECT_EQ(qzrUserStock::IndexUserStock(makeStock("600 036").get()), 0);
  EXPECT_EQ(qzrUserStock::IndexUserStock(makeStock("600001").get()), -1);
}

TEST_F(UserStockTest, AddToNoListStartsOneAndDeleteRemovesTheStock) {
  qzrUserStock::AddUserStock(makeStock("600000").get());
  EXPECT_EQ(stored(), Codes{"600000"});
  // The trailing blank does not matter for the match. The list must still exist afterwards, only
  // without entries; stored() returns the same for an empty list and for none, hence the separate
  // check of the optional.
  qzrUserStock::DelUserStock(makeStock("600000 ").get());
  ASSERT_TRUE(qzrUserStock::GetUserStockArray(true));
  EXPECT_EQ(stored(), Codes{});
  EXPECT_EQ(userStockPosts, 2);
  // Deleting with no list at all stores an empty one.
  fs::remove(documents() / "qzrUserStock.plist");
  qzrUserStock::DelUserStock(makeStock("600000").get());
  ASSERT_TRUE(qzrUserStock::GetUserStockArray(true));
  EXPECT_TRUE(qzrUserStock::GetUserStockArray(true)->empty());
}

TEST_F(UserStockTest, InvalidStocksChangeNothing) {
  store({"600000"});
  const auto empty = makeStock("");  // held: the list below keeps only its address
  // The cast gives both elements of the braced list the same pointer type; with a bare nullptr the
  // element type could not be deduced.
  for (auto* stock : {static_cast<qzrStockInfo*>(nullptr), empty.get()}) {
    qzrUserStock::AddUserStock(stock);
    qzrUserStock::DelUserStock(stock);
    qzrUserStock::AddRecentStock(stock);
    EXPECT_EQ(qzrUserStock::IndexUserStock(stock), -1);
  }
  // The third kind of invalid stock: a code that is not set at all, as opposed to one that is
  // empty text.
  auto noCode = qzrStockInfo::create();
  noCode->setStockCode(std::nullopt);
  qzrUserStock::AddUserStock(noCode.get());
  EXPECT_EQ(stored(), Codes{"600000"});
  // An ignored visit does not even create the recent list's file, and no ignored call posts a
  // notice.
  EXPECT_FALSE(fs::exists(documents() / "qzrRecentStockNew.plist"));
  EXPECT_EQ(userStockPosts, 0);
}

// A visit puts the stock in front and removes at most one older entry: the first with exactly the
// same code whose type is missing, is "0" or equals the visited type. An entry of another type
// stays, so 600000 can be listed once as type 2 and once as type 1. Unlike the own stocks, the
// code is compared and stored with its blanks.
TEST_F(UserStockTest, RecentStocksByCodeAndMarketType) {
  struct Case {
    const char* name;
    sys::Value before;
    std::string code;
    int type;
    std::vector<std::string> after;  // code/type, newest first
  };
  // Without a type the key is left out altogether, which is the form of the entries migrated from
  // the legacy list.
  auto e = [](const std::string& code, std::optional<std::string> type) {
    sys::Value v{{"Code", code}};
    if (type) v["StockType"] = *type;
    return v;
  };
  const std::vector<Case> cases = {
      {"untyped entry replaced by any type", sys::Value{e("600000", std::nullopt), e("000001", "1")}, "600000", 2,
       {"600000/2", "000001/1"}},
      {"type 0 replaced", sys::Value{e("000001", "1"), e("600000", "0")}, "600000", 7, {"600000/7", "000001/1"}},
      {"same type replaced", sys::Value{e("000001", "1"), e("600000", "2")}, "600000", 2, {"600000/2", "000001/1"}},
      {"other type kept", sys::Value::array({e("600000", "1")}), "600000", 2, {"600000/2", "600000/1"}},
      {"blank differs", sys::Value::array({e("600000", std::nullopt)}), " 600000", 1, {" 600000/1", "600000/"}},
      {"only the first match goes", sys::Value{e("600000", "0"), e("600000", std::nullopt)}, "600000", 3,
       {"600000/3", "600000/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the whole file, so the cases do not depend on each other. The last one
    // leaves 600000 twice in it, once as type 3 and once untyped, and the codes text below is
    // built from that.
    ASSERT_TRUE(qzrSaveArrayPlist(c.before, "qzrRecentStockNew"));
    qzrUserStock::AddRecentStock(makeStock(c.code, "", c.type).get());
    std::vector<std::string> after;
    // A missing type reads as empty text, so an untyped entry appears as "600000/".
    for (const auto& r : recent()) after.push_back(r.value("Code", "") + "/" + r.value("StockType", ""));
    EXPECT_EQ(after, c.after);
  }
  // The codes text drops the types and does not merge equal codes, so both entries of 600000 are
  // named. Clearing keeps the file and leaves an empty array in it.
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "600000,600000");
  qzrUserStock::ClearRecentStock();
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "");
  EXPECT_EQ(recent(), sys::Value::array());
}

TEST_F(UserStockTest, TheRecentListKeepsItsNewest300) {
  ASSERT_EQ(qzrUserStock::kMaxRecentStocks, 300u);
  sys::Value full = sys::Value::array();
  // Fills the list to 299 entries, from 100298 at the front down to 100000 at the back. The three
  // visits that follow add 100299, 100300 and 100301: the first fills the 300th place, the other
  // two push out 100000 and 100001, which leaves 100002 as the oldest.
  for (int i = 298; i >= 0; --i) full.push_back(sys::Value{{"Code", std::to_string(100000 + i)}, {"StockType", "1"}});
  ASSERT_TRUE(qzrSaveArrayPlist(full, "qzrRecentStockNew"));
  for (int i = 299; i < 302; ++i) qzrUserStock::AddRecentStock(makeStock(std::to_string(100000 + i), "", 1).get());
  const sys::Value list = recent();
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list.front().value("Code", ""), "100301");
  EXPECT_EQ(list.back().value("Code", ""), "100002");
  // A visit of a held stock moves it and drops nothing.
  qzrUserStock::AddRecentStock(makeStock("100100", "", 1).get());
  EXPECT_EQ(recent().size(), 300u);
  EXPECT_EQ(recent().back().value("Code", ""), "100002");
  // A longer list of an older version: the codes text names the newest 300 only, and the
  // next visit cuts the file down.
  sys::Value many = sys::Value::array();
  // These 3000 entries are newest first too, so the codes text ends with 200299. The visit below
  // puts 600000 in front and keeps 299 of the old entries, up to 200298.
  for (int i = 0; i < 3000; ++i) many.push_back(sys::Value{{"Code", std::to_string(200000 + i)}});
  ASSERT_TRUE(qzrSaveArrayPlist(many, "qzrRecentStockNew"));
  const std::vector<std::string> codes = sys::split(qzrUserStock::GetNSRecentStock(), ",");
  ASSERT_EQ(codes.size(), 300u);
  EXPECT_EQ(codes.front(), "200000");
  EXPECT_EQ(codes.back(), "200299");
  qzrUserStock::AddRecentStock(makeStock("600000", "", 1).get());
  EXPECT_EQ(recent().size(), 300u);
  EXPECT_EQ(recent().back().value("Code", ""), "200298");
}

TEST_F(UserStockTest, TheRecentNoticeIsPostedOnTabletsOnly) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    // Reset for each device, because the fixture's counter runs on through the loop.
    recentPosts = 0;
    qzrUserStock::AddRecentStock(makeStock("600000").get());
    qzrUserStock::ClearRecentStock();
    qzrUserStock::postRecentStockChange();
    // One notice each for the visit, the clearing and the direct call. The device check therefore
    // also holds for postRecentStockChange itself, which posts nothing on a phone.
    EXPECT_EQ(recentPosts, pad ? 3 : 0);
  }
}

TEST_F(UserStockTest, TheLegacyRecentListIsMigratedOnceAndDeleted) {
  const fs::path legacy = documents() / "qzrRecentStock.plist";
  // The copy below needs the folder to exist, and nothing in this test has written to it yet. The
  // call does nothing when the folder is already there.
  fs::create_directories(documents());
  fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_stock/qzrRecentStock.plist", legacy);
  // Reading the codes text is enough to start the migration: it writes the entries to the new
  // file, with nothing but their codes, and deletes the legacy file.
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "600000,000001,399001");
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(recent(), (sys::Value{{{"Code", "600000"}}, {{"Code", "000001"}}, {{"Code", "399001"}}}));
  // A legacy file that comes back later is not read again.
  fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_stock/qzrRecentStock.plist", legacy);
  // The new list exists by now, so the legacy file is neither read nor deleted. The visited stock
  // has type 4609 but still replaces the migrated 000001, since that entry is untyped.
  qzrUserStock::AddRecentStock(makeStock("000001", "平安银行", 4609).get());
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "000001,600000,399001");
  EXPECT_TRUE(fs::exists(legacy));
  // Migration by the add: the legacy list goes under the visited stock.
  fs::remove(documents() / "qzrRecentStockNew.plist");
  qzrUserStock::AddRecentStock(makeStock("399001", "", 16).get());
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "399001,600000,000001");
  EXPECT_FALSE(fs::exists(legacy));
}

TEST_F(UserStockTest, CodesTextSeedsTheConfiguredDefaultsOnce) {
  // The defaults are configured oldest first, as the list is stored, so the last one configured is
  // the first one shown.
  setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value{entry("600000", "浦发银行", "4353"),
                                                            entry("600036", "上海食品", "4353"),
                                                            entry("000001", "平安银行", "4609")}}});
  // Stored in configured order (oldest first) and listed newest first, by the call that seeds
  // the list as by every later one: the list shows one order from the start.
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "000001,600036,600000");
  EXPECT_EQ(stored(), (Codes{"600000", "600036", "000001"}));
  // Seeding happens inside a read and posts nothing; a reader that reloads on the notice is not
  // called back by its own read.
  EXPECT_EQ(userStockPosts, 0);
  EXPECT_EQ(qzrUserStock::GetNSUserStock(false), "000001,600036,600000");
  EXPECT_EQ(codesOf(qzrUserStock::ShownUserStockArray()), (Codes{"000001", "600036", "600000"}));
  // Entries without a code are left out of the text.
  store({"600000", "", "000001"});
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "000001,600000");
}

TEST_F(UserStockTest, CodesTextWithoutDefaultsStoresAnEmptyList) {
  // The defaults are configured here, but as an empty array, and that is stored as an empty list.
  // It differs from a configuration without the key, where AnEmptiedListStaysEmpty expects no file
  // at all.
  setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value::array()}});
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "");
  ASSERT_TRUE(qzrUserStock::GetUserStockArray(true));
  EXPECT_TRUE(qzrUserStock::GetUserStockArray(true)->empty());
}

// An empty list that was saved and a list that was never saved must stay apart: only the second
// takes the defaults. Whether the file exists decides this and not the number of entries, so a
// customer who removes the last stock does not get the defaults back.
TEST_F(UserStockTest, AnEmptiedListStaysEmpty) {
  setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value::array({entry("600000", "浦发银行", "4353")})}});
  setMobile("13800000000");
  struct Case {
    const char* name;
    std::function<void()> empty;
  };
  const std::vector<Case> cases = {
      {"the last stock deleted", [] { qzrUserStock::DelUserStock(makeStock("600000").get()); }},
      {"the editor saves an empty list",
       [] { qzrUserStock::SaveUserStockArray(sys::Value::array(), true); }},
      {"a download without rows",
       [this] {
         // Download sends its request as action 56. An answer with an empty Grid is a valid empty
         // list and replaces the local one; the message it brings up is closed so that it does not
         // remain for later checks.
         qzrUserStock::getShareClass()->Download();
         link().answerNow(*link().last("56"), {{"MaxCount", "0"}, {"Grid", ""}});
         answerMessage(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the file the list counts as never saved, so every case starts again from the one
    // default, 600000.
    fs::remove(documents() / "qzrUserStock.plist");
    EXPECT_EQ(qzrUserStock::GetNSUserStock(), "600000") << "a list never saved takes the defaults";
    c.empty();
    // Read twice, since a first read that wrongly stored the defaults might show them only on the
    // second. The explicit call to seed must also decline, with false, while the empty list is
    // there.
    for (int call = 0; call < 2; ++call) EXPECT_EQ(qzrUserStock::GetNSUserStock(), "");
    EXPECT_EQ(stored(), Codes{});
    EXPECT_FALSE(qzrUserStock::seedDefaultUserStock());
  }
  // Without configured defaults nothing is stored, so defaults configured later still seed.
  fs::remove(documents() / "qzrUserStock.plist");
  // An empty object replaces the whole configuration, so the key for the defaults is missing and
  // not merely empty. The read must leave no file behind, or a later configuration could no longer
  // seed.
  QZRCSystermConfig::getShareClass()->setPDict(sys::Value::object());
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "");
  EXPECT_FALSE(fs::exists(documents() / "qzrUserStock.plist"));
}

TEST_F(UserStockTest, EveryStoreKeepsOneEntryPerCodeAndNoneWithoutACode) {
  setMobile("13800000000");
  // Builds a list as it is given. It is written with qzrSaveArrayPlist, past the cleaning done by
  // the store, so a case can start from a file that holds a code twice.
  auto raw = [](std::vector<sys::Value> entries) {
    sys::Value list = sys::Value::array();
    for (auto& e : entries) list.push_back(std::move(e));
    return list;
  };
  struct Case {
    const char* name;
    sys::Value before;  // the file as written (oldest first)
    std::function<void()> store;
    sys::Value after;
  };
  const std::vector<Case> cases = {
      {"a saved list: the newest entry of a code wins, trimmed; code-less entries go",
       sys::Value::array(),
       [] {
         // The entries are oldest first, so of the two for 600000 the later one wins: its name
         // "new" and its place after 000001 are kept, and its blanks are trimmed. Empty, blank and
         // missing codes go, and so does the last element, which is plain text and no entry.
         qzrUserStock::SaveUserStockArray(sys::Value{entry("600000", "old", "1"), entry("000001", "N1", "1"),
                                                     entry(" 600000 ", "new", "1"), entry("", "none", "1"),
                                                     sys::Value{{"Name", "no code"}}, entry("  ", "blank", "1"),
                                                     sys::Value("600036")});
       },
       sys::Value{entry("000001", "N1", "1"), entry("600000", "new", "1")}},
      {"a delete takes every entry of the code",
       raw({entry("600000", "a", "1"), entry("000001", "b", "1"), entry("600000 ", "c", "1")}),
       [] { qzrUserStock::DelUserStock(makeStock("600000").get()); },
       sys::Value::array({entry("000001", "b", "1")})},
      {"an add replaces every entry of the code",
       raw({entry("600000", "a", "1"), entry(" 600000", "b", "1"), entry("000001", "c", "1")}),
       [] { qzrUserStock::AddUserStock(makeStock("600000", "浦发银行", 4353).get()); },
       sys::Value{entry("000001", "c", "1"), entry("600000", "浦发银行", "4353")}},
      {"a download with a code twice and a row without one",
       raw({entry("399001", "x", "1")}),
       [this] {
         // The rows come newest first and are turned round for storing: 600000, the blank row,
         // 000001, 600000. The blank row is dropped and the newest 600000 wins, which leaves
         // 000001 and then 600000.
         qzrUserStock::getShareClass()->Download();
         link().answerNow(*link().last("56"),
                            {{"Grid", "SH.浦发银行|600000 |4353\r\nSZ.平安银行|000001|4609\r\n空|  |0\r\n"
                                      "SH.浦发银行|600000|4353\r\n"}});
         answerMessage(0);
       },
       sys::Value{entry("000001", "平安银行", "4609"), entry("600000", "浦发银行", "4353")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written directly, so that the duplicates are still in the file when the step under test
    // runs.
    ASSERT_TRUE(qzrSaveArrayPlist(c.before, "qzrUserStock"));
    link().clear();
    c.store();
    EXPECT_EQ(*qzrUserStock::GetUserStockArray(true), c.after);
  }
  // After the delete the stock is gone for the list pages too.
  ASSERT_TRUE(qzrSaveArrayPlist(raw({entry("600000", "a", "1"), entry("600000 ", "c", "1")}), "qzrUserStock"));
  qzrUserStock::DelUserStock(makeStock("600000").get());
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "");
}

TEST_F(UserStockTest, SaveWithPostNotifiesEvenForNoArray) {
  // The flag alone decides about the notice: the first save posts, the second posts although its
  // value is no array, and the third leaves the flag off and posts nothing. That makes two, and
  // the third save leaves an empty list.
  qzrUserStock::SaveUserStockArray(sys::Value::array({entry("1", "a", "0")}), true);
  qzrUserStock::SaveUserStockArray(sys::Value(), true);
  qzrUserStock::SaveUserStockArray(sys::Value::array());
  EXPECT_EQ(userStockPosts, 2);
  EXPECT_EQ(stored(), Codes{});
}

// ---------------------------------------------------------------- legacy block file

TEST_F(UserStockTest, LegacyBlockFilesAreImportedAndDeleted) {
  const fs::path blk = documents() / "QzrData/Block/UserStock.blk";
  fs::create_directories(blk.parent_path());
  fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_stock/UserStock_120.blk", blk);
  // The import writes the own-stock list with type "0" for each entry and posts no notice, and the
  // block file is deleted after reading.
  qzrUserStock::readOldVersionUserStock();
  EXPECT_EQ(*qzrUserStock::GetUserStockArray(true),
            (sys::Value{entry("600000", "浦发银行", "0"), entry("000001", "平安银行", "0")}));
  EXPECT_FALSE(fs::exists(blk));
  EXPECT_EQ(userStockPosts, 0);

  // The list of the first import is removed so that the check below sees only what the second
  // import does. That file yields no list, not even an empty one, and is deleted all the same.
  fs::remove(documents() / "qzrUserStock.plist");
  fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "user_stock/UserStock_55.blk", blk);
  qzrUserStock::readOldVersionUserStock();
  EXPECT_FALSE(qzrUserStock::GetUserStockArray(true));
  EXPECT_FALSE(fs::exists(blk));
}

// ---------------------------------------------------------------- a failed write

TEST_F(UserStockTest, AFailedWriteIsLoggedReportedAndStillNotified) {
  // A second test double, on the other connection. The failure report goes there as action 41040,
  // apart from the store's own requests on link().
  qzrtest::QuoteLinkDouble trade(qzrMoblieStockComm::getShareInstance());
  store({"600000"});
  // Turns on logging to the file, which is read back at the end of the test.
  qzrSetLogMask(kQzrLogToFile);
  // The Documents folder can no longer take the list: its file name is now a folder the
  // atomic rename cannot replace.
  fs::remove(documents() / "qzrUserStock.plist");
  fs::create_directories(documents() / "qzrUserStock.plist" / "x");
  qzrUserStock::AddUserStock(makeStock("000001").get());
  // The notice goes out although nothing was saved.
  EXPECT_EQ(userStockPosts, 1);
  ASSERT_EQ(trade.count("41040"), 1u);
  const std::string report = trade.last("41040")->field("Grid");
  // The text stops right after "Line=", so the check does not depend on where the failing call
  // stands in the source. The report must also carry the code of the stock that could not be
  // saved.
  EXPECT_NE(report.find("File=qzr_user_stock\r\nFunction=AddUserStock:\r\nLine="), std::string::npos) << report;
  EXPECT_NE(report.find("本地保存自选股失败:"), std::string::npos);
  EXPECT_NE(report.find("000001"), std::string::npos);
  const std::string log = sys::readFile(documents() / "qzrlog.plist").value_or("");
  EXPECT_NE(log.find("本地保存自选股失败:"), std::string::npos);
  EXPECT_NE(log.find("Function=AddUserStock:"), std::string::npos);
}

// A failure that lasts is reported once, not on every read: while the list cannot be made
// at all (here its name is a link into a folder that does not exist) every read seeds the
// configured defaults again and fails again. Once a write succeeds, the next failure is new
// and reported again.
TEST_F(UserStockTest, ALastingWriteFailureIsReportedOnceUntilAWriteSucceeds) {
  setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value::array({entry("600000", "浦发银行", "4353")})}});
  qzrtest::QuoteLinkDouble trade(qzrMoblieStockComm::getShareInstance());
  qzrSetLogMask(kQzrLogToFile);
  const fs::path list = documents() / "qzrUserStock.plist";
  // Makes the list's name a link whose target folder is missing. An existence check follows the
  // link and finds nothing, so a read takes the list as never saved, and a write to that name has
  // nowhere to go.
  const auto block = [&] { fs::create_symlink(home() / "gone" / "qzrUserStock.plist", list); };
  block();
  // The defaults are returned even though they cannot be stored. These three reads and the add
  // after them make four failed writes in a row and a single report.
  for (int read = 0; read < 3; ++read) EXPECT_EQ(qzrUserStock::GetNSUserStock(false), "600000");
  qzrUserStock::AddUserStock(makeStock("000001").get());
  EXPECT_EQ(trade.count("41040"), 1u);
  const std::string log = sys::readFile(documents() / "qzrlog.plist").value_or("");
  EXPECT_NE(log.find("本地保存自选股失败:"), std::string::npos);
  // The first and the last occurrence are at the same position, so the text is in the log exactly
  // once.
  EXPECT_EQ(log.find("本地保存自选股失败:"), log.rfind("本地保存自选股失败:")) << "logged once";

  // Removes the link itself and not its target, after which the add can write. The list then holds
  // just 000001: an add to a missing list does not bring in the defaults, and the failed add
  // before left nothing behind. This success also makes the next failure count as new.
  fs::remove(list);
  qzrUserStock::AddUserStock(makeStock("000001").get());
  EXPECT_EQ(stored(), Codes{"000001"});
  EXPECT_EQ(trade.count("41040"), 1u);
  fs::remove(list);
  block();
  qzrUserStock::GetNSUserStock(false);
  qzrUserStock::GetNSUserStock(false);
  // The two reads after the second block fail like the first ones and add one report between them,
  // which gives two in all.
  EXPECT_EQ(trade.count("41040"), 2u);
}

// ---------------------------------------------------------------- sync requests

TEST_F(UserStockTest, AddAndDeleteTellTheServerOnlyWithARegisteredMobile) {
  struct Case {
    std::optional<std::string> mobile;
    bool add, del;
  };
  // No number and an empty number send nothing. The number "1" shows that the two calls have
  // different conditions: it is enough for the delete but not for the add.
  for (const Case& c : {Case{std::nullopt, false, false}, Case{"", false, false}, Case{"1", false, true},
                        Case{"13800000000", true, true}}) {
    SCOPED_TRACE(c.mobile.value_or("<none>"));
    qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(c.mobile.value_or("")));
    // The save above has stored empty text for this case; removing the item turns that into no
    // number at all.
    if (!c.mobile) removeItem(kQzrKeyChainMobileCode);
    link().clear();
    qzrUserStock::AddUserStock(makeStock("600000").get());
    qzrUserStock::DelUserStock(makeStock("600000").get());
    const auto sent = link().sentOf("47");
    // Both calls use action 47 and are told apart by their fields: Direction 0 with Volume 999 for
    // the add, Direction 1 with Volume 0 for the delete. The four cases give 0, 0, 1 and 2
    // requests.
    ASSERT_EQ(sent.size(), (c.add ? 1u : 0u) + (c.del ? 1u : 0u));
    std::size_t i = 0;
    if (c.add) {
      EXPECT_EQ(sent[i].field("Direction"), "0");
      EXPECT_EQ(sent[i].field("Volume"), "999");
      EXPECT_EQ(sent[i].field("Grid"), "600000");
      // Moves on only if an add was sent, so the checks of the delete find their request at index
      // 0 for the number "1" and at index 1 for the full number.
      ++i;
    }
    if (c.del) {
      EXPECT_EQ(sent[i].field("Direction"), "1");
      EXPECT_EQ(sent[i].field("Volume"), "0");
      EXPECT_EQ(sent[i].field("Grid"), "600000");
    }
    // The local change happens either way.
    EXPECT_EQ(stored(), Codes{});
  }
}

// The codes go out newest first, each filling six bytes with blanks behind it: 000001 and then HK
// give "HK    000001". Length counts in bytes and not in characters, so two Chinese characters of
// three bytes each in UTF-8 just fit. A code that is too long is left out whole, as a cut one
// would name another stock, and the message lists such codes newest first too.
TEST_F(UserStockTest, UploadSendsSixByteCodesNewestFirstAndNamesTheCodesLeftOut) {
  struct Case {
    const char* name;
    sys::Value oldestFirst;          // written as an older file may hold it
    // Empty text and no value differ here. An empty local list is still sent, with an empty Grid;
    // a list whose codes are all too long sends nothing.
    std::optional<std::string> bytes;  // nothing: no request
    std::string message;             // shown with the answer, or at once without a request
  };
  auto list = [](std::vector<std::string> codes) {
    sys::Value v = sys::Value::array();
    for (auto& code : codes) v.push_back(sys::Value{{"Code", code}});
    return v;
  };
  const std::vector<Case> cases = {
      {"six and two bytes", list({"000001", "HK"}), "HK    000001", "操作成功"},
      {"empty list", sys::Value::array(), "", "操作成功"},
      {"longer codes are left out and named, not cut", list({"12345678", "AB", "HSI2612", "600000"}),
       "600000AB    ", "操作成功\n以下自选股代码超过6位，未上传：HSI2612,12345678"},
      {"blanks around a code do not count", list({" 600000 ", "000001  "}), "000001600000", "操作成功"},
      {"a code twice goes once", list({"600000", "600000 ", "000001"}), "000001600000", "操作成功"},
      {"a six-byte code of two characters", list({"中国"}), "中国", "操作成功"},
      {"nothing fits: the server's list is kept", list({"HSI2612"}), std::nullopt,
       "以下自选股代码超过6位，未上传：HSI2612"},
  };
  auto instance = qzrUserStock::getShareClass();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written past the store's cleaning, so blanks and repeated codes reach the upload, which has
    // to deal with them itself.
    ASSERT_TRUE(qzrSaveArrayPlist(c.oldestFirst, "qzrUserStock"));
    link().clear();
    qzrUserStock::UploadUserStock();
    ASSERT_EQ(link().count("41"), c.bytes ? 1u : 0u);
    if (c.bytes) {
      const auto request = *link().last("41");
      const sys::Value* grid = qzrObjectForKey(request.dict, "Grid");
      // The Grid of an upload is binary data, unlike the text Grid of the add, delete and merge
      // requests.
      ASSERT_TRUE(grid && grid->is_binary());
      EXPECT_EQ(std::string(grid->get_binary().begin(), grid->get_binary().end()), *c.bytes);
      EXPECT_EQ(request.field("Direction"), "0");
      EXPECT_EQ(request.field("Volume"), "999");
      link().answerNow(request, {{"ErrorNo", "0"}});
    }
    // With a request the message appears only once the answer is there, and names the codes left
    // out below the server's result. Without one it is shown at once.
    EXPECT_EQ(shownMessage(), c.message);
    answerMessage(0);
  }
  // No mobile number is needed.
  EXPECT_FALSE(qzrKeyChain::load(kQzrKeyChainMobileCode));
}

TEST_F(UserStockTest, MergeSendsTheCodesText) {
  store({"600000", "000001"});
  qzrUserStock::getShareClass()->Merger();
  const auto request = *link().last("47");
  // A merge has the same action and Direction as an add; Volume 0 in place of 999 sets it apart.
  // Its Grid is the codes text, separated by commas and newest first.
  EXPECT_EQ(request.field("Direction"), "0");
  EXPECT_EQ(request.field("Volume"), "0");
  EXPECT_EQ(request.field("Grid"), "000001,600000");
}

TEST_F(UserStockTest, DownloadCarriesTheIdentificationOnlyWithAnAccountAndAnItem) {
  qzrUserStock::getShareClass()->Download();
  EXPECT_EQ(link().count("56"), 0u) << "no registered mobile";
  setMobile("13800000000");
  struct Case {
    const char* name;
    std::string own, login;
    bool item;
    std::string account;
    bool price;
  };
  // The store's own account comes first, then that of the ordinary login, else the field is empty.
  // Price is sent only if there is an account and an item saved for it. The first case saves an
  // item under the name with an empty account, which must not be picked up.
  const std::vector<Case> cases = {
      {"no account", "", "", true, "", false},
      {"own account without item", "77001", "", false, "77001", false},
      {"own account with item", "77001", "", true, "77001", true},
      {"the ordinary login's account", "", "77001", true, "77001", true},
      {"own account before the login's", "77001", "88002", true, "77001", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sessions are shared by the whole process, so the login of an earlier case would
    // otherwise supply the account here. They are cleared again after the loop for the tests that
    // follow.
    qzrJYLoginInfo::sessionsOfKind(0).clear();
    if (!c.login.empty()) {
      auto login = std::make_shared<qzrJYLoginInfo>();
      login->setNsAccount(c.login);
      qzrJYLoginInfo::sessionsOfKind(0).push_back(login);
      qzrJYLoginInfo::setCurrentIndex(0, 0);
    }
    // Named after the account the case expects to be sent, so in the last case the item belongs to
    // the own account and not to the login's.
    const std::string item = std::string(kQzrKeyChainPID) + "-" + c.account;
    if (c.item) qzrKeyChain::save(item, sys::Value("PID-secret-" + c.account));
    qzrUserStock::getShareClass()->setNsAccount(c.own);
    link().clear();
    qzrUserStock::getShareClass()->Download();
    ASSERT_EQ(link().count("56"), 1u);
    const auto r = *link().last("56");
    EXPECT_EQ(r.field("ErrorNo"), "0");
    EXPECT_EQ(r.field("StartPos"), "1");
    EXPECT_EQ(r.field("MaxCount"), "200");
    EXPECT_EQ(r.field("AccountType"), "10");
    EXPECT_EQ(r.field("Title"), "QBI");
    EXPECT_EQ(r.field("Account"), c.account);
    EXPECT_EQ(r.has("Price"), c.price);
    if (c.price) { EXPECT_EQ(r.field("Price"), "PID-secret-" + c.account); }
    // Taken away so that no later case finds the item left by this one.
    removeItem(item);
  }
  qzrJYLoginInfo::sessionsOfKind(0).clear();
}

TEST_F(UserStockTest, TheCounterRunsFrom1To65534) {
  auto instance = qzrUserStock::getShareClass();
  EXPECT_EQ(instance->nqzrReqno(), 1);
  EXPECT_TRUE(link().comm().hasListener(instance.get()));
  instance->Merger();
  EXPECT_EQ(qzrReqnoNumber(link().last("47")->reqno()), 2);
  // Set just below the limit: the next request carries 65534 and the one after it 1, so neither 0
  // nor 65535 is used as a number.
  instance->setNqzrReqno(65533);
  instance->Merger();
  EXPECT_EQ(qzrReqnoNumber(link().last("47")->reqno()), 65534);
  instance->Merger();
  EXPECT_EQ(qzrReqnoNumber(link().last("47")->reqno()), 1);
  // The number sent starts with the same eight characters as one made from this instance's
  // listener key, which is how an answer finds its requester. Searching backwards from position 0
  // can match only at the start.
  EXPECT_EQ(link().last("47")->reqno().rfind(qzrMakeReqno(instance->qzrListenerKey(), 1).substr(0, 8), 0), 0u);
  qzrUserStock::freeShareClass();
  // The local pointer keeps the freed instance alive, so its reset counter and its removal as a
  // listener can still be checked. It also means that the new instance below cannot be given the
  // same address.
  EXPECT_EQ(instance->nqzrReqno(), 0);
  EXPECT_FALSE(link().comm().hasListener(instance.get()));
  EXPECT_NE(qzrUserStock::getShareClass(), instance);
}

// ---------------------------------------------------------------- answers

TEST_F(UserStockTest, DownloadAnswersRebuildTheListFromTheLastRow) {
  setMobile("13800000000");
  struct Case {
    const char* name;
    qzrtest::AnswerFields fields;
    sys::Value stored;  // oldest first
  };
  // By default name, code and type are in columns 0, 1 and 2, and the market prefix before the dot
  // is dropped from the name. An index in the answer overrides its default unless it is empty or
  // negative: "A|1|2" then gives name A, code 1, type 2. In the second case no type is taken, and
  // the entry has no type key at all.
  const std::vector<Case> cases = {
      {"two rows, default columns",
       {{"Grid", "SH.浦发银行|600000|4353\r\nSZ.平安银行|000001|4609\r\n"}},
       sys::Value{entry("000001", "平安银行", "4609"), entry("600000", "浦发银行", "4353")}},
      {"columns named, no type",
       {{"stocknameindex", "2"}, {"stockcodeindex", "0"}, {"Grid", "600000|x|浦发银行\r\n000001|y|平安银行\r\n"}},
       sys::Value{{{"Name", "平安银行"}, {"Code", "000001"}}, {{"Name", "浦发银行"}, {"Code", "600000"}}}},
      {"negative and empty indices fall back",
       {{"stocknameindex", "-1"}, {"stockcodeindex", ""}, {"Grid", "A|1|2\r\n"}},
       sys::Value::array({entry("1", "A", "2")})},
      {"no rows empties the list", {{"Grid", ""}}, sys::Value::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives every case a local list the answer has to replace, including the case without rows,
    // which must end with an empty list.
    store({"399001"});
    userStockPosts = 0;
    link().clear();
    qzrUserStock::getShareClass()->Download();
    link().answerNow(*link().last("56"), c.fields);
    EXPECT_EQ(*qzrUserStock::GetUserStockArray(true), c.stored);
    EXPECT_EQ(userStockPosts, 1);
    EXPECT_EQ(shownMessage(), "操作成功");
    answerMessage(0);
  }
}

// One download window of the test double: rows [from, to) of a server list of codes
// "6xxxxx", with the answer's MaxCount, or refused.
struct DownloadWindow {
  // Rows count from 0 here but from 1 in StartPos, so the window {200, 250} is the answer to a
  // request with StartPos 201.
  int from = 0, to = 0;
  std::string maxCount;
  bool refused = false;
};

// Row i gets the code 600000 + i, so a stored code tells which row it came from. A refused window
// has an error number below 0 and no Grid at all.
qzrtest::AnswerFields downloadWindowAnswer(const DownloadWindow& w) {
  if (w.refused) return {{"ErrorNo", "-1"}, {"ErrorMessage", "服务器忙"}};
  std::string grid;
  for (int i = w.from; i < w.to; ++i) grid += "SH.股" + std::to_string(i) + "|" + std::to_string(600000 + i) + "|4353\r\n";
  return {{"ErrorNo", "0"}, {"MaxCount", w.maxCount}, {"Grid", grid}};
}

// A download collects its windows and replaces the local list only once it has the whole of the
// server's list. On any other ending the local list and the notice counter stay as they were,
// because half a list would silently drop stocks.
TEST_F(UserStockTest, DownloadAsksWindowAfterWindowAndStoresOnlyTheWholeList) {
  setMobile("13800000000");
  constexpr const char* kDone = "操作成功";
  constexpr const char* kKept = qzrUserStock::kDownloadIncomplete;
  struct Case {
    const char* name;
    std::vector<DownloadWindow> windows;
    // Each window starts after the rows already held, however many were asked for: 100 rows lead
    // to StartPos 101 and 250 rows to 251.
    std::vector<std::string> starts;  // StartPos of the windows asked for
    int stored;                        // rows stored from the server's list; -1: the local list kept
    std::string said;
    // Set for the cases in which the last request gets no answer, so that the waiting time has to
    // end the download.
    bool lost = false;                 // the window after the last answered one never comes
  };
  // MaxCount counts as a total only if it exceeds the rows held and does not merely echo the
  // window size. With "250" and 200 rows held, 201 is asked next and 250 rows finish. With "200"
  // and 200 rows nothing more is promised, but the window was full, so one more is asked, and a
  // short or empty one ends the list. When the first window comes again, a larger request from row
  // 1 decides: its rows are stored if they are no fewer than before, fewer than asked for, and no
  // total promises more.
  const std::vector<Case> cases = {
      {"one short window", {{0, 40, "40"}}, {"1"}, 40, kDone},
      {"250 with the total in MaxCount", {{0, 200, "250"}, {200, 250, "250"}}, {"1", "201"}, 250, kDone},
      {"250 with each window's count in MaxCount", {{0, 200, "200"}, {200, 250, "50"}}, {"1", "201"}, 250, kDone},
      {"exactly 200: one more window answers none", {{0, 200, "200"}, {200, 200, "0"}}, {"1", "201"}, 200, kDone},
      {"a server that sends 100 at a time", {{0, 100, "250"}, {100, 200, "250"}, {200, 250, "250"}},
       {"1", "101", "201"}, 250, kDone},
      {"a short window under a MaxCount that echoes the window asked", {{0, 50, "200"}}, {"1"}, 50, kDone},
      {"the window asked echoed with a longer list", {{0, 200, "200"}, {200, 250, "200"}}, {"1", "201"}, 250,
       kDone},
      {"the whole list in one answer with its total", {{0, 250, "250"}}, {"1"}, 250, kDone},
      {"the whole list in one answer without a total", {{0, 250, ""}}, {"1"}, 250, kDone},
      {"no total: full windows until a short one", {{0, 200, ""}, {200, 400, ""}, {400, 430, ""}},
       {"1", "201", "401"}, 430, kDone},
      {"more than asked, and the total says more still", {{0, 250, "450"}, {250, 450, "450"}}, {"1", "251"}, 450,
       kDone},
      {"the first window refused: nothing changes, nothing is said", {{0, 0, "", true}}, {"1"}, -1, ""},
      {"a later window refused", {{0, 200, "250"}, {0, 0, "", true}}, {"1", "201"}, -1, kKept},
      {"a later window empty though more were promised", {{0, 200, "250"}, {200, 200, "250"}}, {"1", "201"}, -1,
       kKept},
      {"a server that does not page sends its first window again", {{0, 200, "250"}, {0, 200, "250"}},
       {"1", "201"}, -1, kKept},
      {"a later window that never comes", {{0, 200, "250"}}, {"1", "201"}, -1, kKept, true},
      // A full first window answered again with no total above it: 200 held, or a longer
      // list cut at the window asked. The larger window from the first row tells.
      {"no paging, no total: the larger window holds the same 200", {{0, 200, ""}, {0, 200, ""}, {0, 200, ""}},
       {"1", "201", "1"}, 200, kDone},
      {"no paging, cut at the window asked: the larger window holds 250", {{0, 200, ""}, {0, 200, ""}, {0, 250, ""}},
       {"1", "201", "1"}, 250, kDone},
      {"no paging, the window asked echoed each time", {{0, 200, "200"}, {0, 200, "200"}, {0, 250, "5000"}},
       {"1", "201", "1"}, 250, kDone},
      {"no paging, the larger window refused", {{0, 200, ""}, {0, 200, ""}, {0, 0, "", true}}, {"1", "201", "1"}, -1,
       kKept},
      {"no paging, the larger window as full as asked", {{0, 200, ""}, {0, 200, ""}, {0, 5000, ""}},
       {"1", "201", "1"}, -1, kKept},
      {"no paging, the larger window holds less than the first", {{0, 200, ""}, {0, 200, ""}, {0, 150, ""}},
       {"1", "201", "1"}, -1, kKept},
      {"no paging, the larger window's total says more", {{0, 200, ""}, {0, 200, ""}, {0, 200, "250"}},
       {"1", "201", "1"}, -1, kKept},
      {"no paging, the larger window never comes", {{0, 200, ""}, {0, 200, ""}}, {"1", "201", "1"}, -1, kKept, true},
      // Only the first window answered again means a server that does not page.
      {"the third window repeats the second", {{0, 200, "200"}, {200, 400, "200"}, {200, 400, "200"}},
       {"1", "201", "401"}, -1, kKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store({"399001", "000001"});
    userStockPosts = 0;
    link().clear();
    qzrUserStock::getShareClass()->Download();
    // Looks up the newest request in each round, so every answer goes to the window the store has
    // just asked for. The windows of a case must therefore follow the order of its starts.
    for (const DownloadWindow& w : c.windows) link().answerNow(*link().last("56"), downloadWindowAnswer(w));
    if (c.lost) {
      // One step before the timeout nothing may be said yet; the single step after it ends the
      // download. The clock only moves the time, and draining the main loop lets the timer run.
      sys::Clock::advance(qzrUserStock::kDownloadWindowTimeout - 1);
      sys::MainLoop::shared().drain();
      EXPECT_EQ(shownMessage(), "") << "still waiting";
      sys::Clock::advance(1);
      sys::MainLoop::shared().drain();
    }
    std::vector<std::string> starts;
    for (const auto& r : link().sentOf("56")) {
      // Windows of 200; after the first, StartPos 1 is the larger window that tells whole from cut.
      const bool wholeCheck = !starts.empty() && r.field("StartPos") == "1";
      starts.push_back(r.field("StartPos"));
      EXPECT_EQ(r.field("MaxCount"), wholeCheck ? std::to_string(qzrUserStock::kDownloadMaxRows) : "200");
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(shownMessage(), c.said);
    if (c.stored < 0) {
      EXPECT_EQ(stored(), (Codes{"399001", "000001"}));
      EXPECT_EQ(userStockPosts, 0);
    } else {
      const Codes codes = stored();
      // Stops the test on a wrong size, because front() and back() below must not be called on an
      // empty vector. With 250 rows the front is 600249 and the back 600000.
      ASSERT_EQ(codes.size(), static_cast<std::size_t>(c.stored));
      // Oldest first: the server's last row first, its first row last.
      EXPECT_EQ(codes.front(), std::to_string(600000 + c.stored - 1));
      EXPECT_EQ(codes.back(), "600000");
      EXPECT_EQ(userStockPosts, 1);
    }
    answerMessage(0);
    // By now the download has given up and its message is closed. An answer to its last request
    // must neither change the list nor bring up another message.
    if (c.lost) {
      // The window that comes after all is not taken.
      link().answerNow(*link().last("56"), downloadWindowAnswer({200, 250, "250"}));
      EXPECT_EQ(stored(), (Codes{"399001", "000001"}));
      EXPECT_EQ(shownMessage(), "");
    }
  }
}

TEST_F(UserStockTest, ADownloadStopsAtItsRowLimit) {
  setMobile("13800000000");
  store({"399001"});
  qzrUserStock::getShareClass()->Download();
  // The number of full windows that reach the row limit. The loop builds windows of 200 rows,
  // which must stay equal to kDownloadWindow for this count to be right.
  const int windows = static_cast<int>(qzrUserStock::kDownloadMaxRows / qzrUserStock::kDownloadWindow);
  for (int i = 0; i < windows; ++i) {
    const int from = i * 200;
    link().answerNow(*link().last("56"), downloadWindowAnswer({from, from + 200, "999999"}));
  }
  // The total of 999999 keeps promising more rows, so only the limit can stop the download. It
  // asks for no window beyond the last allowed one, and as the list is not whole, the local one is
  // kept.
  EXPECT_EQ(link().count("56"), static_cast<std::size_t>(windows));
  EXPECT_EQ(stored(), Codes{"399001"});
  EXPECT_EQ(shownMessage(), qzrUserStock::kDownloadIncomplete);
}

// A change of the server's list sent while a window is on its way (an add, a delete, an upload
// or a merge) starts the download again from its first window; the window asked before it is
// no longer the download's, the change's own answer is still told, and a download started
// again that is refused says so (the local list, with the edit, kept).
TEST_F(UserStockTest, AChangeSentDuringTheDownloadStartsItAgain) {
  setMobile("13800000000");
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string action;
    Codes kept;  // the local list after the refused window
  };
  const std::vector<Case> cases = {
      {"add", [] { qzrUserStock::AddUserStock(makeStock("600036").get()); }, "47", {"399001", "600036"}},
      {"delete", [] { qzrUserStock::DelUserStock(makeStock("399001").get()); }, "47", {}},
      {"upload", [] { qzrUserStock::UploadUserStock(); }, "41", {"399001"}},
      {"merge", [] { qzrUserStock::getShareClass()->Merger(); }, "47", {"399001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store({"399001"});
    link().clear();
    qzrUserStock::getShareClass()->Download();
    // A copy, since the request is still needed after the restart has put a newer one in its
    // place.
    const auto before = *link().last("56");
    c.change();
    ASSERT_EQ(link().count("56"), 2u) << "asked again";
    const auto again = *link().last("56");
    EXPECT_EQ(again.field("StartPos"), "1");
    // A complete answer of two rows, which would be stored at once if it were taken. It shows the
    // server's list from before the change and would undo the edit just made.
    link().answerNow(before, downloadWindowAnswer({0, 2, "2"}));
    EXPECT_EQ(stored(), c.kept) << "the window asked before the change is not taken";
    EXPECT_EQ(shownMessage(), "");
    link().answerNow(*link().last(c.action), {{"ErrorNo", "0"}});
    EXPECT_EQ(shownMessage(), "操作成功") << "the change's answer";
    answerMessage(0);
    link().answerNow(again, {{"ErrorNo", "-1"}, {"ErrorMessage", "服务器忙"}});
    // The first window of a download that was never restarted is refused without a word; here the
    // refusal is told, because the restart was the store's own doing.
    EXPECT_EQ(shownMessage(), qzrUserStock::kDownloadIncomplete);
    answerMessage(0);
    EXPECT_EQ(stored(), c.kept);
  }
}

TEST_F(UserStockTest, AnAnswerThatArrivesTwiceIsTakenOnce) {
  setMobile("13800000000");
  store({"399001"});
  qzrUserStock::getShareClass()->Download();
  const auto request = *link().last("56");
  link().answerNow(request, downloadWindowAnswer({0, 2, "2"}));
  answerMessage(0);
  userStockPosts = 0;
  // The repeat brings three rows instead of two, so taking it would show as an additional 600002,
  // a second notice or another message.
  link().answerNow(request, downloadWindowAnswer({0, 3, "3"}));
  EXPECT_EQ(stored(), (Codes{"600001", "600000"}));
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(userStockPosts, 0);
}

TEST_F(UserStockTest, OnlyTheAnswerToTheLatestRequestWithoutErrorIsTaken) {
  setMobile("13800000000");
  store({"399001"});
  auto instance = qzrUserStock::getShareClass();
  instance->Download();
  const auto first = *link().last("56");
  instance->Download();
  const auto second = *link().last("56");
  // The earlier request's answer no longer matches the counter.
  link().answerNow(first, {{"Grid", "a|600000|1\r\n"}});
  EXPECT_EQ(stored(), Codes{"399001"});
  EXPECT_EQ(shownMessage(), "");
  // An error number below 0 is dropped silently.
  link().answerNow(second, {{"ErrorNo", "-3"}, {"Grid", "a|600000|1\r\n"}});
  EXPECT_EQ(stored(), Codes{"399001"});
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(userStockPosts, 0);
  // Another requester's number is not ours.
  link().answer(56, {{"Grid", "a|600000|1\r\n"}}, qzrMakeReqno(instance->qzrListenerKey() + 1, instance->nqzrReqno()));
  sys::MainLoop::shared().drain();
  EXPECT_EQ(stored(), Codes{"399001"});
  // Upload and merge answers only show the message.
  instance->Upload();
  link().answerNow(*link().last("41"), {{"ErrorNo", "0"}});
  EXPECT_EQ(shownMessage(), "操作成功");
  EXPECT_EQ(stored(), Codes{"399001"});
}

// ---------------------------------------------------------------- confirmation boxes

TEST_F(UserStockTest, ConfirmationBoxesSendOnOKOnly) {
  setMobile("13800000000");
  store({"600000"});
  struct Case {
    const char* op;
    std::string text;
    long tag;
    std::string action;
  };
  const std::vector<Case> cases = {
      {"UploadUserStock:", "确定要将手机本地自选股上传至服务器，且覆盖服务器原有自选股?", 4627, "41"},
      {"DownloadUserStock", "确定将服务器中自选股下载至手机，且覆盖手机本地自选股?", 4626, "56"},
      {"MergerUserStock", "确定将手机本地自选股和服务器自选股进行合并?", 4628, "47"},
  };
  // Phones show the question in the hub's own message box and tablets in a system alert, so the
  // tag is looked up in a different place for each. Button 0 is OK, and button 1 must send
  // nothing.
  for (bool pad : {false, true}) {
    useDevice(pad);
    for (const auto& c : cases) {
      for (long button : {1L, 0L}) {
        SCOPED_TRACE(std::string(c.op) + (pad ? " tablet" : " phone") + " button " + std::to_string(button));
        link().clear();
        // The hub's calls by name reach the store.
        auto fn = sys::Hooks::find("qzrUserStock", c.op);
        ASSERT_TRUE(fn);
        static sys::Object classObject;
        if (std::string(c.op) == "UploadUserStock:") (*fn)(classObject, {sys::Param(1)});
        else (*fn)(classObject, {});
        EXPECT_EQ(shownMessageTitle(), "自选股云同步");
        EXPECT_EQ(shownMessage(), c.text);
        if (!pad) {
          ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
          auto box = QZRUIMessageBox::openBoxes().back();
          EXPECT_EQ(box->tag(), c.tag);
          EXPECT_EQ(box->superview(), window_.get());
          // The last subview is drawn on top, so the question is not hidden behind another view of
          // the window.
          EXPECT_EQ(window_->subviews().back().get(), box.get());
        } else {
          ASSERT_TRUE(ui::Alerts::topAlert());
          EXPECT_EQ(ui::Alerts::topAlert()->tag(), c.tag);
        }
        ASSERT_TRUE(answerMessage(button));
        // Counts every request and not just those of the expected action, so OK must send exactly
        // one and the other button none of any kind.
        ASSERT_EQ(link().sent().size(), button == 0 ? 1u : 0u);
        if (button == 0) {
          EXPECT_EQ(link().sent()[0].action, c.action);
          // The download ends (its first window refused) before the next case changes the list;
          // the customer who confirmed it is told.
          if (c.action == "56") {
            link().answerNow(link().sent()[0], {{"ErrorNo", "-1"}});
            // A download that the customer confirmed in the box tells of a refusal of its first
            // window, while one started directly by Download() stays silent.
            EXPECT_EQ(shownMessage(), qzrUserStock::kDownloadRefused);
            answerMessage(0);
          }
        }
      }
    }
  }
  // Upload without asking sends at once.
  link().clear();
  (*sys::Hooks::find("qzrUserStock", "UploadUserStock:"))(*std::make_shared<sys::Object>(), {sys::Param(0)});
  EXPECT_EQ(link().count("41"), 1u);
  EXPECT_EQ(shownMessage(), "");
}

}  // namespace
