/*
 * Checks the object that keeps server addresses and ports for each kind of link, from choosing and
 * replacing them to saving them in a property list. Most tests work on a list object built without
 * start-up, while the start-up and fail-over tests go through the one shared object, which loads
 * the saved file, seeds itself from the configuration and saves again when freed. The saved file
 * is the state that passes from one object to the next, so several tests depend on who saved last.
 * Failures reported by a link arrive as notifications and change addresses only when the main loop
 * runs.
 */
#include "comm/qzr_server_list_deal.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "core/qzr_app_obj.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/plist.h"
#include "platform/sys/random.h"
#include "platform/sys/resources.h"
#include "platform/sys/user_defaults.h"
#include "src/core/records_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class ServerListTest : public qzrtest::RecordsTest {
protected:
  void SetUp() override {
    RecordsTest::SetUp();
    sys::Resources::setBrandBundleName("WKVN_iphone");
  }
  void TearDown() override {
    // Removes a fixed source set by a test, so that later tests do not inherit its number.
    sys::setRandomSource({});
    RecordsTest::TearDown();
  }

  // A list object without the start-up load and seeding.
  static std::shared_ptr<QZRServerListDeal> bare() { return std::make_shared<QZRServerListDeal>(); }

  std::filesystem::path listFile() const { return documents() / "ipDkDataEx.plist"; }
  // Reads the file itself, so the checks see what was stored and not what the object holds in
  // memory.
  std::optional<sys::Value> savedFile() const { return sys::readPlistDictionary(listFile()); }

  // The balancing address is left out because it has its own list and does not move with these
  // five.
  static Strings fiveAddresses(QZRServerListDeal& l) {
    return {l.strJYAdd(), l.strHQAdd(), l.strRZAdd(), l.strZXAdd(), l.strKHAdd()};
  }
};

TEST_F(ServerListTest, NextAddressWalksTheListInOrderAndWraps) {
  auto l = bare();
  l->ayAddList() = {"a", "b", "c"};
  struct Case {
    std::string current;
    std::string next;
  };
  for (const Case& c : {Case{"b", "c"}, Case{"c", "a"}, Case{"elsewhere", "a"}, Case{"a", "b"}}) {
    l->SetJYAddress(c.current);
    // Left in place, "elsewhere" would be the fourth entry and reach "a" by wrapping from the end.
    // Dropped, it exercises the rule that an unknown address leads to the first entry.
    l->ayAddList().resize(3);  // drop what the setter appended for an address outside the list
    EXPECT_TRUE(l->GetNextAddress(QZRServerListDeal::kTrade, false));
    EXPECT_EQ(l->strJYAdd(), c.next) << "from " << c.current;
  }
  EXPECT_EQ(l->strHQAdd(), "");
}

TEST_F(ServerListTest, NextAddressPerLinkType) {
  auto l = bare();
  l->ayAddList() = {"a", "b"};
  l->ayJHAddList() = {"j1", "j2"};
  // Type 0 moves the quotes address just as kQuotes does: with none set it takes "a", and the next
  // call goes on to "b".
  EXPECT_TRUE(l->GetNextAddress(0, false));
  EXPECT_EQ(l->strHQAdd(), "a");
  EXPECT_TRUE(l->GetNextAddress(QZRServerListDeal::kQuotes, false));
  EXPECT_EQ(l->strHQAdd(), "b");
  EXPECT_TRUE(l->GetNextAddress(QZRServerListDeal::kBalancing, false));
  EXPECT_EQ(l->strJHAdd(), "j1");
  EXPECT_TRUE(l->GetNextAddress(QZRServerListDeal::kBalancing, false));
  EXPECT_EQ(l->strJHAdd(), "j2");
  // With all links, the step starts from the trade address. Trade is at "a" and quotes at "b", so
  // five times "b" shows that trade led; a step from quotes would have wrapped to "a".
  l->SetJYAddress("a");
  EXPECT_TRUE(l->GetNextAddress(QZRServerListDeal::kAllLinks, false));
  EXPECT_EQ(fiveAddresses(*l), Strings(5, "b"));
  EXPECT_EQ(l->strJHAdd(), "j2");
  EXPECT_TRUE(l->GetNextAddress(3, false));  // not a link type: nothing is set
  EXPECT_EQ(fiveAddresses(*l), Strings(5, "b"));

  auto empty = bare();
  // An empty list is the case that returns false, and the getter then has nothing to choose from.
  EXPECT_FALSE(empty->GetNextAddress(QZRServerListDeal::kTrade, true));
  EXPECT_EQ(empty->GetJYAddress(), "");
}

TEST_F(ServerListTest, RandomChoiceUsesTheRandomSource) {
  // A getter with no stored address picks from the list by the random number modulo its size, so a
  // constant source makes the pick predictable.
  sys::setRandomSource([] { return 4u; });
  auto l = bare();
  l->ayAddList() = {"a", "b", "c"};
  EXPECT_EQ(l->GetJYAddress(), "b");  // 4 mod 3
  EXPECT_EQ(l->GetZXAddress(), "b");
}

// Once a trade address is set, the quotes getter neither picks nor stores one, and the caller gets
// an empty string. With no trade address it chooses from the list itself.
TEST_F(ServerListTest, QuotesAddressIsChosenOnlyWithoutATradeAddress) {
  auto l = bare();
  l->ayAddList() = {"a", "b"};
  l->SetJYAddress("a");
  EXPECT_EQ(l->GetHQAddress(), "");
  EXPECT_EQ(l->strHQAdd(), "");
  auto m = bare();
  m->ayAddList() = {"a"};
  EXPECT_EQ(m->GetHQAddress(), "a");
}

TEST_F(ServerListTest, PortRules) {
  auto l = bare();
  EXPECT_EQ(l->GetJyPort(), 7778);
  EXPECT_EQ(l->GetZXPort(), 7778);
  // Zero or a negative port means "not given". ZX then falls back to the trade port, whereas RZ
  // and KH below go to 7778 even with the trade port at 8002.
  l->SetZXPort(0);
  EXPECT_EQ(l->nZXPort(), 7778);  // the trade port, 7778 when none is set
  l->SetJYPort(8002);
  // For quotes, 8001 is swapped for the trade port when it is stored, which gives 8002 here.
  l->SetHQPort(8001);
  EXPECT_EQ(l->nHQPort(), 8002);
  l->SetZXPort(-1);
  EXPECT_EQ(l->nZXPort(), 8002);
  l->SetRZPort(0);
  l->SetKHPort(-3);
  EXPECT_EQ(l->nRZPort(), 7778);
  EXPECT_EQ(l->nKHPort(), 7778);
  // Balancing borrows the trade port until it has its own.
  EXPECT_EQ(l->GetJHPort(), 8002);
  l->setNJHPort(9000);
  EXPECT_EQ(l->GetJHPort(), 9000);
  // Ports that were set are listed once each, after fallback: 7778 came from SetZXPort(0). The
  // balancing port 9000 is not listed.
  EXPECT_EQ(l->ayPortList(), (Strings{"7778", "8002"}));

  auto m = bare();
  m->SetJYPort(8001);
  m->SetHQPort(8001);
  EXPECT_EQ(m->nHQPort(), 8001);
  EXPECT_EQ(m->GetHQPort(), 8001);  // a stored 8001 reads as the trade port
}

TEST_F(ServerListTest, ServerGroupsRebuildTheListUnforced) {
  auto l = bare();
  l->SetLocList("x");
  l->SetServerList("a&b|c&d");
  // '|' separates groups and '&' the addresses inside one; groups are numbered from 0 in text
  // order.
  EXPECT_EQ(l->ayList(), (sys::Value{{"SERVER_0", {"a", "b"}}, {"SERVER_1", {"c", "d"}}}));
  // A new server text also discards the earlier local list, and since an empty list is not saved,
  // the file has no LOC_LIST key.
  EXPECT_TRUE(l->ayLocList().empty());
  EXPECT_EQ(l->ayAddList(), (Strings{"a", "b", "c", "d"}));
  // Without the force flag, all five links are reset to the first entry of the rebuilt list.
  EXPECT_EQ(fiveAddresses(*l), Strings(5, "a"));
  const auto saved = savedFile();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["ADD_LIST"], sys::Value({"a", "b", "c", "d"}));
  EXPECT_EQ((*saved)["SERVER_LIST"], l->ayList());
  EXPECT_FALSE(saved->contains("LOC_LIST"));
}

// As text, "SERVER_10" sorts before "SERVER_2", so collecting groups by sorted key would put g10
// and g11 ahead of g2. The flat list has to follow the group numbers.
TEST_F(ServerListTest, GroupsOfTenOrMoreKeepTheirOrderAndSkipEmptyPieces) {
  auto l = bare();
  std::string text;
  for (int i = 0; i < 12; ++i) text += (i ? "|g" : "g") + std::to_string(i) + "&&g" + std::to_string(i);
  l->SetServerList_LocList(text, "loc");
  Strings expected;
  for (int i = 0; i < 12; ++i) expected.push_back("g" + std::to_string(i));
  expected.push_back("loc");
  EXPECT_EQ(l->ayAddList(), expected);
  // The group keeps its pieces as they were split, including the empty one and the repeat; only
  // the flat address list drops them.
  EXPECT_EQ(l->ayList()["SERVER_3"], sys::Value({"g3", "", "g3"}));
}

// When forced, the rebuild puts the server groups first, then the user's addresses, then the
// addresses in use that are not yet listed. These last also join the user list, so "u" comes
// before "t" and "q" although it was added after them. "t" serves two links but appears once, and
// RZ, which had no address, stays empty.
TEST_F(ServerListTest, ForcedRebuildKeepsTheCurrentAddresses) {
  auto l = bare();
  l->setBForce(true);
  l->SetJYAddress("t");
  l->SetHQAddress("q");
  l->SetZXAddress("t");
  l->AddAddress("u");
  l->SetServerList("a&b|c&d");
  EXPECT_EQ(l->ayAddList(), (Strings{"a", "b", "c", "d", "u", "t", "q"}));
  EXPECT_EQ(l->ayUserAddList(), (Strings{"u", "t", "q"}));
  EXPECT_EQ(l->strJYAdd(), "t");
  EXPECT_EQ(l->strHQAdd(), "q");
  EXPECT_EQ(l->strRZAdd(), "");
  EXPECT_EQ((*savedFile())["SET_FORCE"], "1");
}

TEST_F(ServerListTest, DealServerListAndKeys) {
  auto l = bare();
  sys::Value groups = {{"old", 1}};
  // Empty text fails but still clears the target, so old groups do not survive a failed call. A
  // null target is refused too.
  EXPECT_FALSE(l->DealServerList("", &groups));
  EXPECT_TRUE(groups.empty());
  EXPECT_FALSE(l->DealServerList("a", nullptr));
  EXPECT_TRUE(l->DealServerList("a|b&c", &groups));
  EXPECT_EQ(groups, (sys::Value{{"SERVER_0", {"a"}}, {"SERVER_1", {"b", "c"}}}));
  EXPECT_EQ(QZRServerListDeal::GetKeyString(7), "SERVER_7");
}

TEST_F(ServerListTest, BalancingServers) {
  auto l = bare();
  l->SetQzrJHServer("x&&y&x");
  EXPECT_EQ(l->ayJHAddList(), (Strings{"x", "y"}));
  EXPECT_EQ(l->strJHAdd(), "x");
  // An empty text clears the list but leaves the current address, so the balancing link still has
  // "x" to use.
  l->SetQzrJHServer("");
  EXPECT_TRUE(l->ayJHAddList().empty());
  EXPECT_EQ(l->strJHAdd(), "x");
  EXPECT_EQ(l->GetJHAddress(), "x");
  QZRServerListDeal::SetJHSysDate(20261214);
  EXPECT_EQ(QZRServerListDeal::GetJHSysDate(), 20261214);
  sys::UserDefaults::shared().reload();
  EXPECT_EQ(QZRServerListDeal::GetJHSysDate(), 20261214);
}

TEST_F(ServerListTest, RemovingAddresses) {
  // Any random pick lands on the first entry, which keeps the replacement addresses predictable.
  sys::setRandomSource([] { return 0u; });
  auto l = bare();
  l->ayAddList() = {"a", "b", "c"};
  l->AddAddress("b");
  l->SetAllAddress("a");
  EXPECT_FALSE(l->RemoveAddress(""));
  EXPECT_FALSE(l->RemoveAddress("zz"));
  // "b" is in both the full list and the user list, and removal takes it out of both. No link uses
  // it, so the five addresses stay put.
  EXPECT_TRUE(l->RemoveAddress("b"));
  EXPECT_EQ(l->ayAddList(), (Strings{"a", "c"}));
  EXPECT_TRUE(l->ayUserAddList().empty());
  EXPECT_EQ(fiveAddresses(*l), Strings(5, "a"));

  EXPECT_TRUE(l->RemoveAddress("a"));  // trade and quotes: all five move on
  EXPECT_EQ(fiveAddresses(*l), Strings(5, "c"));

  // Here only quotes stands on "a" while the others are already on "c", so the removal has just
  // that one link to move.
  l->ayAddList() = {"a", "c"};
  l->SetHQAddress("a");
  EXPECT_TRUE(l->RemoveAddress("a"));  // quotes only
  EXPECT_EQ(l->strHQAdd(), "c");

  l->setBForce(true);
  // With the force flag set, removing an address in use is refused and the list stays as it was.
  EXPECT_FALSE(l->RemoveAddress("c"));  // in use while forced
  EXPECT_EQ(l->ayAddList(), (Strings{"c"}));
}

TEST_F(ServerListTest, RemovingPorts) {
  auto l = bare();
  l->SetJYPort(8002);
  l->SetHQPort(8003);
  l->AddPort(9000);
  // Port 0 is not accepted, so only 9000 reaches the user list.
  l->AddPort(0);
  EXPECT_EQ(l->ayUserPortList(), (Strings{"9000"}));
  // The trade and quotes ports in use cannot be removed; 0 and the unlisted 9001 are refused as
  // well.
  EXPECT_FALSE(l->RemovePort(8002));
  EXPECT_FALSE(l->RemovePort(8003));
  EXPECT_FALSE(l->RemovePort(0));
  EXPECT_FALSE(l->RemovePort(9001));
  EXPECT_TRUE(l->RemovePort(9000));
  EXPECT_EQ(l->ayPortList(), (Strings{"8002", "8003"}));
  EXPECT_TRUE(l->ayUserPortList().empty());
}

TEST_F(ServerListTest, SaveWritesPortsOnlyWhenSetAndNeverTheBalancingPort) {
  auto l = bare();
  l->SetJYAddress("t");
  l->SetJYPort(8002);
  l->setNJHPort(9999);
  // true saves the lists and false loads them.
  l->SaveAndLoadServerList(true);
  const auto saved = savedFile();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["JY_PORT"], "8002");
  EXPECT_EQ((*saved)["JY_ADD"], "t");
  // Unset ports, empty addresses and empty lists get no key at all, so a reader must treat a
  // missing key as "not set". JH_PORT is missing although 9999 was set.
  for (const char* key : {"HQ_PORT", "RZ_PORT", "ZX_PORT", "KH_PORT", "JH_PORT", "HQ_ADD", "LOC_LIST", "USERADD_LIST"}) {
    EXPECT_FALSE(saved->contains(key)) << key;
  }
  EXPECT_EQ((*saved)["SET_FORCE"], "0");
  // The stored version decides at the next load whether the file is used.
  EXPECT_EQ((*saved)["SoftVersion"], sys::AppInfo::value("CFBundleVersion"));
}

TEST_F(ServerListTest, SavedListsComeBackWhileTheVersionIsUnchanged) {
  auto l = bare();
  l->setBForce(true);
  l->SetServerList_LocList("s1&s2", "l1");
  l->SetAllAddress("s2");
  l->SetAllPort(8100);
  l->SetQzrJHServer("j1&j2");
  l->AddPort(8200);
  l->SaveAndLoadServerList(true);

  // A fresh object holds nothing of its own, so whatever it shows after loading came through the
  // file.
  auto back = bare();
  back->SaveAndLoadServerList(false);
  EXPECT_TRUE(back->bForce());
  EXPECT_EQ(back->ayAddList(), l->ayAddList());
  EXPECT_EQ(back->ayPortList(), l->ayPortList());
  EXPECT_EQ(back->ayUserPortList(), (Strings{"8200"}));
  EXPECT_EQ(back->ayJHAddList(), (Strings{"j1", "j2"}));
  EXPECT_EQ(back->ayList(), l->ayList());
  EXPECT_EQ(back->ayLocList(), l->ayLocList());
  EXPECT_EQ(fiveAddresses(*back), Strings(5, "s2"));
  EXPECT_EQ(back->strJHAdd(), "j1");
  EXPECT_EQ(back->nHQPort(), 8100);
  EXPECT_EQ(back->nKHPort(), 8100);
}

TEST_F(ServerListTest, SavedFileOfAnotherVersionIsIgnored) {
  sys::Value file = {{"SoftVersion", "0.9"}, {"JY_ADD", "old"}, {"ADD_LIST", {"old"}}, {"SET_FORCE", "1"}};
  ASSERT_TRUE(sys::writePlist(listFile(), file));
  auto l = bare();
  // On a version mismatch nothing is taken over, not even the force flag. Below, the same contents
  // load once only the version is corrected.
  l->SaveAndLoadServerList(false);
  EXPECT_TRUE(l->ayAddList().empty());
  EXPECT_EQ(l->strJYAdd(), "");
  EXPECT_FALSE(l->bForce());

  file["SoftVersion"] = sys::AppInfo::value("CFBundleVersion");
  ASSERT_TRUE(sys::writePlist(listFile(), file));
  l->SaveAndLoadServerList(false);
  EXPECT_EQ(l->strJYAdd(), "old");
  EXPECT_TRUE(l->bForce());
}

TEST_F(ServerListTest, StartUpSeedsFromTheSampleConfiguration) {
  auto l = QZRServerListDeal::getShareClass();
  // The local server group: the loopback addresses qzr-sim listens on; the first is used.
  EXPECT_EQ(l->ayAddList(), (Strings{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
  EXPECT_EQ(l->GetJYAddress(), "127.0.0.1");
  EXPECT_EQ(l->GetHQAddress(), "127.0.0.1");
  EXPECT_EQ(l->GetZXAddress(), "127.0.0.1");
  EXPECT_EQ(l->GetJHAddress(), "127.0.0.1");
  EXPECT_EQ(l->GetJyPort(), 17701);
  EXPECT_EQ(l->GetRZPort(), 17701);
  EXPECT_EQ(l->GetHQPort(), 17702);
  EXPECT_EQ(l->GetZXPort(), 17703);
  EXPECT_EQ(l->GetKHPort(), 7778);  // the account-opening switch is off
  EXPECT_EQ(l->strKHAdd(), "127.0.0.1");  // the list's first entry still reaches every link
  // Start-up has already saved by itself; nothing here asked for it.
  ASSERT_TRUE(savedFile());
  EXPECT_EQ(l, QZRServerListDeal::getShareClass());
}

TEST_F(ServerListTest, StartUpWithAccountOpeningSwitchOn) {
  // The switch has to be on before the shared object is first made, because the ports are seeded
  // at that point. The port is then 17704 instead of the 7778 seen with the switch off.
  QZRAppObj::setBKHOpen(true);
  auto l = QZRServerListDeal::getShareClass();
  EXPECT_EQ(l->GetKHPort(), 17704);
}

TEST_F(ServerListTest, UnforcedStartUpTakesConfiguredPortsOverSavedOnes) {
  auto l = bare();
  l->SetAllAddress("saved");
  l->SetAllPort(9100);
  l->SaveAndLoadServerList(true);
  // Unforced, the configured port 17701 replaces the saved 9100, while the saved address stays
  // because it heads the list.
  auto started = QZRServerListDeal::getShareClass();
  EXPECT_EQ(started->GetJyPort(), 17701);
  EXPECT_EQ(started->strJYAdd(), "saved");  // the list's first entry

  // Freeing does two jobs: it saves the started lists, which the next object loads, and it lets
  // the later getShareClass build a new object. Otherwise that call would return the existing one
  // and never read the forced file.
  QZRServerListDeal::freeShareClass();
  auto forced = bare();
  forced->SaveAndLoadServerList(false);
  forced->setBForce(true);
  forced->SetAllPort(9100);
  forced->SaveAndLoadServerList(true);
  EXPECT_EQ(QZRServerListDeal::getShareClass()->GetJyPort(), 9100);
}

// An atomic write replaces the file, so a file left alone keeps its inode.
static ino_t serverListFileInode(const std::filesystem::path& path) {
  // A missing file gives 0, so tests require a nonzero first value; otherwise two missing files
  // would compare as equal.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(ServerListTest, SavingUnchangedListsLeavesTheFileAlone) {
  auto l = bare();
  l->SetAllAddress("a1");
  l->SaveAndLoadServerList(true);
  const ino_t first = serverListFileInode(listFile());
  ASSERT_NE(first, 0u);
  l->SaveAndLoadServerList(true);
  EXPECT_EQ(serverListFileInode(listFile()), first);

  // Loaded contents saved back unchanged: not written either.
  auto loaded = bare();
  // Loading has to record what the file contains, or the save that follows would rewrite identical
  // data.
  loaded->SaveAndLoadServerList(false);
  loaded->SaveAndLoadServerList(true);
  EXPECT_EQ(serverListFileInode(listFile()), first);

  // A change is written.
  l->AddAddress("a2");
  l->SaveAndLoadServerList(true);
  const ino_t second = serverListFileInode(listFile());
  EXPECT_NE(second, first);
  EXPECT_EQ((*savedFile())["USERADD_LIST"], sys::Value({"a2"}));

  // Another writer changed the file meanwhile: the same lists are written again.
  auto other = bare();
  other->SetAllAddress("b1");
  other->SaveAndLoadServerList(true);
  // This object's lists have not changed since its own last save, so comparing with that alone
  // would leave "b1" in the file. The state of the file on disk counts as well.
  l->SaveAndLoadServerList(true);
  EXPECT_EQ((*savedFile())["JY_ADD"], "a1");

  // The file was removed: written again.
  ASSERT_TRUE(sys::removePath(listFile()));
  l->SaveAndLoadServerList(true);
  ASSERT_TRUE(savedFile());
  EXPECT_EQ((*savedFile())["JY_ADD"], "a1");
}

// The client's mode: the list is written on the background queue, a save of the same lists
// meanwhile is not asked for again, and once the write is reported back an unchanged list
// leaves the file alone as before.
TEST_F(ServerListTest, SavingInTheBackground) {
  sys::setSavesInBackground(true);
  struct Restore {
    // A destructor does this so that the mode is restored even when an ASSERT leaves the test
    // early. It waits first, so no pending write runs on into the next test.
    ~Restore() {
      sys::waitForLaterWrites();
      sys::setSavesInBackground(false);
    }
  } restore;
  auto l = bare();
  l->SetAllAddress("a1");
  l->SaveAndLoadServerList(true);
  l->SaveAndLoadServerList(true);
  sys::waitForLaterWrites();
  ASSERT_TRUE(savedFile());
  EXPECT_EQ((*savedFile())["JY_ADD"], "a1");
  const ino_t first = serverListFileInode(listFile());
  // The object learns that its write succeeded only through this report, so the queue is drained
  // before the third save is checked against the inode.
  sys::MainLoop::shared().drain();  // the write's report
  l->SaveAndLoadServerList(true);
  sys::waitForLaterWrites();
  EXPECT_EQ(serverListFileInode(listFile()), first);

  l->AddAddress("a2");
  l->SaveAndLoadServerList(true);
  auto loaded = bare();
  // No explicit wait is needed before loading: the load itself waits for the pending write, so
  // "a2" is already there.
  loaded->SaveAndLoadServerList(false);  // waits for the write
  EXPECT_EQ(loaded->ayUserAddList(), Strings{"a2"});
}

TEST_F(ServerListTest, AnotherStartWithNothingChangedLeavesTheFileAlone) {
  QZRServerListDeal::getShareClass();
  const ino_t first = serverListFileInode(listFile());
  ASSERT_NE(first, 0u);
  // Freeing saves and the new start saves again; neither may replace the file when its contents
  // are the same.
  QZRServerListDeal::freeShareClass();
  QZRServerListDeal::getShareClass();
  EXPECT_EQ(serverListFileInode(listFile()), first);
  EXPECT_EQ((*savedFile())["JY_PORT"], "17701");
}

TEST_F(ServerListTest, FreeingSavesTheLists) {
  auto l = QZRServerListDeal::getShareClass();
  l->AddAddress("added-late");
  QZRServerListDeal::freeShareClass();
  // existingShareClass looks without creating, so null shows that the shared object is really
  // gone.
  EXPECT_EQ(QZRServerListDeal::existingShareClass(), nullptr);
  EXPECT_EQ((*savedFile())["USERADD_LIST"], sys::Value({"added-late"}));
}

TEST_F(ServerListTest, FailOverMovesToTheNextAddressOnTheMainLoop) {
  auto l = QZRServerListDeal::getShareClass();
  // The unforced rebuild puts every link on "a", which is the starting point for the moves below.
  l->SetServerList("a&b&c");
  l->SetJYAddress("a");
  std::vector<std::pair<std::string, bool>> reconnects;
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOnSetServerAddPort, [&](const sys::Notification& n) {
        // Records the addresses as they are when the notification arrives, which shows that the
        // move is made before the reconnect is announced.
        reconnects.emplace_back(n.object.asText() + "->" + l->strJYAdd() + "/" + l->strHQAdd(), sys::MainLoop::isMainThread());
      });

  std::thread link([] {
    sys::NotificationCenter::shared().post(kQzrNotifiOnGetServerAddPort, sys::Param(std::string("1")));
    sys::NotificationCenter::shared().post(kQzrNotifiOnGetServerAddPort, sys::Param(std::string("16")));
    sys::NotificationCenter::shared().post(kQzrNotifiOnGetServerAddPort, sys::Param(std::string("1")));
  });
  // Once joined, all three failures have been posted, so the empty result below means they are
  // waiting for the main loop and not that they have yet to happen.
  link.join();
  EXPECT_TRUE(reconnects.empty());  // nothing is changed on the link's thread
  EXPECT_EQ(l->strJYAdd(), "a");

  sys::MainLoop::shared().drain();
  // Failures are handled one by one in posting order: "1" moves trade from a to b, "16" moves
  // quotes from a to b, and the second "1" moves trade on to c. Each leaves the other link alone.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"1->b/a", true}, {"16->b/b", true}, {"1->c/b", true}};
  EXPECT_EQ(reconnects, expected);
}

TEST_F(ServerListTest, OtherNotificationNamesAreIgnored) {
  auto l = bare();
  l->ayAddList() = {"a", "b"};
  l->SetJYAddress("a");
  sys::Notification other{"QZRNotifi_Other", sys::Param(std::string("1")), nullptr};
  // Called directly, without the main loop. Both notifications carry "1", so the name alone
  // decides whether the trade address moves.
  l->onChangeHostPort(other);
  EXPECT_EQ(l->strJYAdd(), "a");
  sys::Notification failure{kQzrNotifiOnGetServerAddPort, sys::Param(std::string("1")), nullptr};
  l->onChangeHostPort(failure);
  EXPECT_EQ(l->strJYAdd(), "b");
}

TEST_F(ServerListTest, SpeedTestOrder) {
  const auto rec = [](const char* server, const char* time) {
    return sys::Value{{"Server", server}, {"DateCount", time}};
  };
  EXPECT_EQ(QZRServerListDeal::CompareSpeedResults(rec("a", "0.5"), rec("b", "1.25")), -1);
  EXPECT_EQ(QZRServerListDeal::CompareSpeedResults(rec("a", "2"), rec("b", "1.25")), 1);
  // Times are compared as numbers: "2" and "2.0" are equal, though they differ as text.
  EXPECT_EQ(QZRServerListDeal::CompareSpeedResults(rec("a", "2"), rec("b", "2.0")), 0);

  auto l = bare();
  l->ayAddList() = {"u", "a", "b", "c"};
  // Measured servers are sorted fastest first: b at 0.2, c at 1, a at 3.5. "u" has no result and
  // keeps its place in front, and "gone" is not added because the list does not contain it.
  l->ReorderBySpeedResults({rec("a", "3.5"), rec("b", "0.2"), rec("gone", "0.1"), rec("c", "1")});
  EXPECT_EQ(l->ayAddList(), (Strings{"u", "b", "c", "a"}));

  auto one = bare();
  one->ayAddList() = {"a"};
  one->ReorderBySpeedResults({rec("a", "1")});
  EXPECT_EQ(one->ayAddList(), (Strings{"a"}));
}

}  // namespace
