// The start-up request object: the requests it sends on the quote link, the market-menu
// answer (tree, menu lines, file), the sub-menu lookup, and the home-page, information-URL,
// log-volume and own-stock answers, against a stand-in for the quote server.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_reqno.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_comm_login_account.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "quotes/qzr_user_stock.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_msg_host.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/plist.h"
#include "platform/ui/device.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell_fixture.h"
#include "support/comm/quote_link_double.h"

namespace {

using qzrtest::AnswerFields;

// A three-row menu: 1 at the top, 11 below it, 111 below 11.
const std::string kThreeRows = "1|0|A|0|1\r\n11|1|B|20193|1\r\n111|11|C|5|1\r\n";

// A menu line on the phone: the 14 fields with the phone's colour.
std::string phoneLine(const std::string& id, const std::string& name, const std::string& param,
                      const std::string& sort, const std::string& tail = "||") {
  // The default tail of "||" makes the last three fields empty, which brings the line to 14
  // fields: five up to the sort, four empty, the colour, one empty and three from the tail. A tail
  // of "S|P|F" fills those three instead.
  return id + "|" + name + "|3201|" + param + "|" + sort + "|||||26,26,26||" + tail;
}

// Each test drives one menu object over a quote-link double: the object sends a request, the test
// answers it by hand, and the effects are read from the files under documents(), the object's
// getters and the texts collected in notices.
class InitReportMarketMenuTest : public shelltest::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
    // The initialisation requests share one notification name, and the object text tells which of
    // them has finished, so the text is what is recorded.
    notices_ = sys::NotificationCenter::shared().addObserver(
        kQzrOnInitFinish, [this](const sys::Notification& n) { notices.push_back(n.object.asText()); });
  }
  void TearDown() override {
    // The menu objects go before link_, because a live one may still be registered as a listener
    // on the link's comm object. The fixture's own object and the shared one are separate, so both
    // are released here.
    if (menu_) menu_->removeFromSuperview();
    menu_.reset();
    QZRInitReportMarketMenu::freeShareInstance();
    notices_.reset();
    link_.reset();
    ShellTest::TearDown();
  }

  QZRInitReportMarketMenu& menu() {
    // Creation waits for the first call, so a test can put files in place beforehand. Later calls
    // return the same object, which lets state from one answer carry over to the next request.
    if (!menu_) menu_ = QZRInitReportMarketMenu::create();
    return *menu_;
  }
  // Sends a request through `send` and answers it with the fields.
  void answer(std::string_view action, const AnswerFields& fields) {
    // The caller must have sent the request already; the newest one for the action is answered,
    // and calling again answers that same request a second time. A failed assertion leaves only
    // this helper, so the test itself carries on.
    auto request = link_->last(action);
    ASSERT_TRUE(request) << "no request " << action;
    link_->answerNow(*request, fields);
  }
  void answerMenu(const AnswerFields& fields) {
    menu().RequestReportMarketMenu();
    answer("20190", fields);
  }
  // This reads the file anew each time, so it shows what was written and not what the object holds
  // in memory. It is empty when there is no file.
  std::optional<sys::Value> storedMenu() const { return sys::readPlistDictionary(documents() / "qzrMarketMenu.plist"); }
  void setDefaultStocks(const std::vector<std::string>& codes) {
    sys::Value list = sys::Value::array();
    for (const auto& code : codes) list.push_back(sys::Value{{"Code", code}, {"Name", "n" + code}});
    auto config = QZRCSystermConfig::getShareClass();
    // The existing dictionary is copied and extended so that the other configuration keys survive;
    // a new object is made only when there is none to extend.
    sys::Value dict = config->pDict().is_object() ? config->pDict() : sys::Value::object();
    dict["qzrDefaultUserStock"] = list;
    config->setPDict(dict);
  }
  // A saved common login with that account and log volume.
  void saveCommonLogin(const std::string& account, int64_t logVolume) {
    // A saved login takes both parts: a flag of at least 1 and the account record. The record
    // alone is not enough.
    ASSERT_TRUE(sys::writeFileAtomic(documents() / "qzrLoginFlag.plist", "1"));
    qzrZJAccountInfo record;
    record.setNsAccount(account);
    record.setNLogVolume(logVolume);
    record.SaveCurrentData(kQzrCommLoginType, kQzrCustomerFile);
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  std::shared_ptr<QZRInitReportMarketMenu> menu_;
  std::vector<std::string> notices;
  sys::ObserverToken notices_;
};

// ---------------------------------------------------------------- market menu

TEST_F(InitReportMarketMenuTest, ThreeRowMenuBuildsLevelsLinesAndTheFile) {
  answerMenu({{"ErrorNo", "0"}, {"Volume", "7"}, {"BankIndent", "1.5"}, {"Grid", kThreeRows}});
  // The fourth and fifth cells of a row make the parameter. Row 1 has 0 and 1, giving "1#0", and
  // row 111 has 5 and 1, giving "1#5". Row 11 has 20193, which replaces the type 1 with 3202 and
  // sets the sort to 18.
  const std::string line1 = phoneLine("1", "A", "1#0", "");
  const std::string line11 = phoneLine("11", "B", "3202#20193", "18");
  const std::string line111 = phoneLine("111", "C", "1#5", "");
  auto file = storedMenu();
  ASSERT_TRUE(file);
  const sys::Value& top = (*file)["tradelist"];
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["Image"], "1");
  // Level counts from the first step below a root: a root has no such key, its child has "1" and
  // the grandchild "2".
  EXPECT_FALSE(top[0].contains("Level"));
  EXPECT_EQ(top[0]["MenuData"], line1);
  const sys::Value& child = top[0]["children"][0];
  EXPECT_EQ(child["Image"], "11");
  EXPECT_EQ(child["Level"], "1");
  EXPECT_EQ(child["MenuData"], line11);
  const sys::Value& grandchild = child["children"][0];
  EXPECT_EQ(grandchild["Image"], "111");
  EXPECT_EQ(grandchild["Level"], "2");
  EXPECT_EQ(grandchild["Show"], "1");
  EXPECT_EQ(grandchild["Expanded"], "0");
  // The tree nests the nodes, while "system" holds the same menu lines flat, in the order of the
  // rows.
  EXPECT_EQ((*file)["system"], (sys::Value{line1, line11, line111}));
  EXPECT_EQ((*file)["Volume"], "7");
  EXPECT_EQ((*file)["BankIndent"], "1.5");
  // Read back through the loader: the held menu is the file, its version goes with the next request.
  EXPECT_EQ(menu().pReportMenu(), file);
  EXPECT_EQ(menu().strVolume(), "7");
  EXPECT_EQ(menu().strVersion(), "1.5");
  EXPECT_FALSE(menu().IsNewMenu());
  EXPECT_EQ(notices, std::vector<std::string>{"QZROnInitReportMarketInfo"});
  menu().RequestReportMarketMenu();
  // Both version values are sent back as stored. They let the server leave out the rows when the
  // client's menu is current, in which case the stored file stays as it is.
  EXPECT_EQ(link_->last("20190")->field("Volume"), "7");
  EXPECT_EQ(link_->last("20190")->field("BankIndent"), "1.5");
}

TEST_F(InitReportMarketMenuTest, MenuLinesFollowTheTypeAndTheDevice) {
  struct Case {
    std::vector<std::string> row;
    bool pad;
    std::string line;
  };
  // A row holds id, parent, name, value, type, then optionally a sort and the last three fields of
  // the line. Value 60 turns type 9 into 3204 with sort 18, and 20198 turns it into 3203; type
  // 4353 stays, and "020192" keeps its leading zero. A sixth cell becomes the sort, so Rank ends
  // up with 4. The tablet line carries two image names where the phone has a colour and an empty
  // field.
  const Case cases[] = {
      {{"2", "0", "Recent", "60", "9"}, false, phoneLine("2", "Recent", "3204#60", "18")},
      {{"12", "0", "Rank", "20198", "9", "4"}, false, phoneLine("12", "Rank", "3203#20198", "4")},
      {{"6", "3", "AShares", "20192", "4353", "", "S", "P", "F"}, false, phoneLine("6", "AShares", "4353#20192", "", "S|P|F")},
      {{"6", "3", "AShares", "020192", "4353", "3"}, false, phoneLine("6", "AShares", "4353#020192", "3")},
      {{"7", "0", "Pad", "20193", "1"}, true, "7|Pad|3201|3202#20193|18|||||QZRMenuCellColor.png|QZRMenuSelect.png|||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The line depends on the current device, so the idiom has to be set before the row is
    // converted.
    ui::Device::current().setIdiom(c.pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    EXPECT_EQ(QZRInitReportMarketMenu::menuLineForRow(c.row), c.line);
  }
}

TEST_F(InitReportMarketMenuTest, ARowWhoseParentComesLaterKeepsItsLineButGetsNoNode) {
  // Rows are placed in one pass. When row 5 is handled its parent 4 is not in the tree yet, and it
  // is not tried again once 4 arrives.
  answerMenu({{"ErrorNo", "0"}, {"Grid", "5|4|Early|0|1\r\n4|0|Parent|0|1\r\nshort|0|x\r\n"}});
  auto file = storedMenu();
  ASSERT_TRUE(file);
  ASSERT_EQ((*file)["tradelist"].size(), 1u);
  EXPECT_EQ((*file)["tradelist"][0]["Image"], "4");
  EXPECT_FALSE((*file)["tradelist"][0].contains("children"));
  // The short row gives neither node nor line.
  EXPECT_EQ((*file)["system"], (sys::Value{phoneLine("5", "Early", "1#0", ""), phoneLine("4", "Parent", "1#0", "")}));
  // A version that the answer does not carry is left out of the file, not stored as an empty text.
  EXPECT_FALSE(file->contains("Volume"));
}

TEST_F(InitReportMarketMenuTest, ParentSearchGivesTheDepthOfTheParent) {
  answerMenu({{"ErrorNo", "0"}, {"Grid", kThreeRows}});
  // The tree is kept in a local variable because the search returns a pointer to a node, which
  // must stay usable while it is checked.
  sys::Value tree = (*storedMenu())["tradelist"];
  for (const auto& [id, depth] : std::vector<std::pair<std::string, int>>{{"1", 1}, {"11", 2}, {"111", 3}}) {
    // The count starts from the caller's 1, so a match among the roots leaves it at 1 and 111, two
    // steps further down, gives 3.
    int level = 1;
    sys::Value* parent = QZRInitReportMarketMenu::GetParent(tree, id, &level);
    ASSERT_TRUE(parent) << id;
    EXPECT_EQ((*parent)["Image"], id);
    EXPECT_EQ(level, depth) << id;
  }
  int level = 1;
  // Zero and empty ids stand for no parent, which is how rows with parent 0 become roots. "1111"
  // shows that an id must match as a whole, since its beginning "111" is in the tree.
  for (const char* id : {"", "0", "00", "x1", "1111"}) EXPECT_FALSE(QZRInitReportMarketMenu::GetParent(tree, id, &level)) << id;
}

// A hostile answer cannot make the walks recurse without end or the answer take quadratic
// time: the tree stops at 32 levels (deeper rows keep their lines) and 4096 rows are taken.
TEST_F(InitReportMarketMenuTest, TheTreeDepthAndTheRowCountAreBounded) {
  std::string chain;
  // Each row names the one before it as its parent, so the 40 rows would form a single branch 40
  // levels deep.
  for (int i = 1; i <= 40; ++i) chain += std::to_string(i) + "|" + std::to_string(i - 1) + "|n|0|1\r\n";
  answerMenu({{"ErrorNo", "0"}, {"Grid", chain}});
  auto file = storedMenu();
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)["system"].size(), 40u);
  int depth = 0;
  // The walk follows the first child only, which is enough here as no node has more than one.
  // depth goes up once for each node visited.
  for (const sys::Value* node = &(*file)["tradelist"][0]; node; ++depth) {
    auto children = node->find("children");
    node = children != node->end() && !children->empty() ? &(*children)[0] : nullptr;
  }
  EXPECT_EQ(depth, 32);
  EXPECT_TRUE(menu().GetSubMenuById(std::nullopt, "32"));
  // Row 33 still has its line in "system", but the lookup goes by the tree, where the branch ends
  // at 32.
  EXPECT_FALSE(menu().GetSubMenuById(std::nullopt, "33"));

  std::string many;
  // These rows are all roots, so only the limit on rows applies and not the one on depth: 4096 of
  // the 5000 remain.
  for (int i = 1; i <= 5000; ++i) many += std::to_string(i) + "|0|n|0|1\r\n";
  answerMenu({{"ErrorNo", "0"}, {"Grid", many}});
  EXPECT_EQ((*storedMenu())["system"].size(), 4096u);
}

TEST_F(InitReportMarketMenuTest, AnAnswerWithoutRowsChangesOnlyTheErrorAndColumnsAndStillPostsTheNotice) {
  answerMenu({{"ErrorNo", "0"}, {"Volume", "3"}, {"Grid", kThreeRows}});
  const auto before = storedMenu();
  EXPECT_EQ(menu().nMenuIDIndex(), 0);
  notices.clear();
  answerMenu({{"ErrorNo", "-1"}, {"Volume", "9"}, {"ErrorMessage", "busy"}});
  // The answer's error number is kept as it came, and a negative one makes IsNewMenu true; the
  // earlier answer with 0 left it false.
  EXPECT_EQ(menu().nNewMenu(), -1);
  EXPECT_TRUE(menu().IsNewMenu());
  // The column numbers are set by an answer even if it has no rows. They count from 0, so the
  // parent is the second cell of a row and the show flag the ninth.
  EXPECT_EQ(menu().nParentIDIndex(), 1);
  EXPECT_EQ(menu().nShowFlag(), 8);
  EXPECT_EQ(storedMenu(), before);
  // The version of an answer without rows is not taken over. Had 9 been kept, the next request
  // would claim a menu that was never stored.
  EXPECT_EQ(menu().strVolume(), "3");
  EXPECT_EQ(notices, std::vector<std::string>{"QZROnInitReportMarketInfo"});
}

TEST_F(InitReportMarketMenuTest, ColumnNumbersStartUnsetAndTheRequestCarriesTheStartVersion) {
  EXPECT_EQ(menu().nMenuIDIndex(), -1);
  EXPECT_EQ(menu().nShowFlag(), 0);
  EXPECT_EQ(menu().nqzrReqNo(), 65535);
  menu().RequestReportMarketMenu();
  auto request = link_->last("20190");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("Volume"), "");
  // With no stored menu Volume is empty and BankIndent has its start value, so the request claims
  // no version and the whole menu is due.
  EXPECT_EQ(request->field("BankIndent"), "0.00");
  EXPECT_EQ(request->field("AccountType"), "1");
  EXPECT_EQ(request->field("qzrIphoneReSend"), "1");
  // The inner find gives the first '=' and the outer one the second, so the text compared is the
  // listener key, '=' and the request number 65535. What follows the second '=' is left out.
  EXPECT_EQ(request->reqno().substr(0, request->reqno().find('=', request->reqno().find('=') + 1)),
            std::to_string(menu().qzrListenerKey()) + "=65535");
}

TEST_F(InitReportMarketMenuTest, AnAnswerForAnotherRequesterIsIgnored) {
  menu().RequestReportMarketMenu();
  QzrListenerKey other;
  // Both parts of the reqno have to match. This answer has the right number but another listener's
  // key; the next has the right key but number 7 instead of 65535.
  link_->answer(20190, {{"ErrorNo", "0"}, {"Grid", kThreeRows}}, qzrMakeReqno(other, 65535));
  link_->answer(20190, {{"ErrorNo", "0"}, {"Grid", kThreeRows}}, qzrMakeReqno(menu(), 7));
  // The loop is drained so that answers still waiting are delivered. Without it the checks below
  // could pass merely because nothing had arrived.
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(storedMenu());
  EXPECT_TRUE(notices.empty());
}

TEST_F(InitReportMarketMenuTest, SubMenuLookups) {
  answerMenu({{"ErrorNo", "0"}, {"Grid", kThreeRows + "Hk|0|HK|20192|5\r\n"}});
  const std::string line1 = phoneLine("1", "A", "1#0", "");
  const std::string line11 = phoneLine("11", "B", "3202#20193", "18");
  const std::string line111 = phoneLine("111", "C", "1#5", "");
  const sys::Value menuFile = *storedMenu();
  const sys::Value node11 = menuFile["tradelist"][0]["children"][0];
  const sys::Value node111 = node11["children"][0];
  const sys::Value nodeHk = menuFile["tradelist"][1];

  // Without a menu argument the held menu is searched, and an empty id returns it whole, version
  // keys included if there are any.
  EXPECT_EQ(menu().GetSubMenuById(std::nullopt, ""), menuFile);
  struct Case {
    std::string id;
    std::optional<sys::Value> expected;
  };
  // A node with children gives those children as the tree and the lines of everything below it, so
  // 1 yields the lines of 11 and 111 but not its own, which is found under MenuData. A leaf such
  // as 111 stands in its own result, so the caller still gets one entry. Ids match without regard
  // to case: "hK" finds "Hk".
  const Case cases[] = {
      {"1", sys::Value{{"tradelist", {node11}}, {"system", {line11, line111}}, {"MenuData", line1}}},
      {"11", sys::Value{{"tradelist", {node111}}, {"system", {line111}}, {"MenuData", line11}}},
      {"111", sys::Value{{"tradelist", {node111}}, {"system", {line111}}, {"MenuData", line111}}},
      {"hK", sys::Value{{"tradelist", {nodeHk}}, {"system", {nodeHk["MenuData"]}}, {"MenuData", nodeHk["MenuData"]}}},
      {"1111", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(menu().GetSubMenuById(std::nullopt, c.id), c.expected);
  }
  // A menu given by the caller is searched instead of the held one.
  sys::Value other = {{"tradelist", {nodeHk}}, {"system", sys::Value::array()}};
  // The held menu does contain 11, so this shows that a given menu is not backed up by the held
  // one. The next lookup succeeds although "system" is empty, because the tree decides.
  EXPECT_FALSE(menu().GetSubMenuById(other, "11"));
  EXPECT_TRUE(menu().GetSubMenuById(other, "HK"));
}

TEST_F(InitReportMarketMenuTest, TheStoredMenuIsLoadedAtCreationAndLookedUpThroughTheClassHook) {
  answerMenu({{"ErrorNo", "0"}, {"Volume", "4"}, {"Grid", kThreeRows}});
  // The fixture's own object has to go, so that what the shared one knows can come only from the
  // file.
  menu_->removeFromSuperview();
  menu_.reset();
  // The hub's call: the shared object is made on first use from the stored file.
  EXPECT_FALSE(QZRInitReportMarketMenu::existingShareInstance());
  auto answerOf = qzrmsg::classCall("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:", {sys::Param(), sys::Param("11")});
  ASSERT_TRUE(answerOf && answerOf->asValue());
  EXPECT_EQ((*answerOf->asValue())["MenuData"], phoneLine("11", "B", "3202#20193", "18"));
  auto shared = QZRInitReportMarketMenu::existingShareInstance();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->strVolume(), "4");
  // The answer had no BankIndent and the file therefore has none, which leaves the start value in
  // place.
  EXPECT_EQ(shared->strVersion(), "0.00");
  EXPECT_TRUE(link_->comm().hasListener(shared.get()));
  // Callers may pass the id as a number; 111 is looked up as the text "111".
  auto integerId = qzrmsg::classCall("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:", {sys::Param(), sys::Param(111)});
  ASSERT_TRUE(integerId && integerId->asValue());
  EXPECT_EQ((*integerId->asValue())["MenuData"], phoneLine("111", "C", "1#5", ""));
  auto whole = qzrmsg::classCall("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:", {sys::Param(), sys::Param("")});
  ASSERT_TRUE(whole && whole->asValue());
  EXPECT_EQ(*whole->asValue(), storedMenu());
  auto unknown = qzrmsg::classCall("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:", {sys::Param(), sys::Param("9")});
  // The result has two layers: the class did answer the call, but the value inside is empty
  // because no node has that id.
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->asValue());
  // The local pointer keeps the object alive past this call, so the check below shows that freeing
  // the shared instance takes the listener off by itself, without waiting for the destructor.
  QZRInitReportMarketMenu::freeShareInstance();
  EXPECT_FALSE(link_->comm().hasListener(shared.get()));
}

// ---------------------------------------------------------------- home page

TEST_F(InitReportMarketMenuTest, HomePageRequestCrcAndScreenSize) {
  struct Case {
    const char* name;
    std::optional<sys::Value> list;  // the stored home-page list
    bool pad;
    std::optional<std::string> crc;  // nothing: the field is not sent
    std::string width, height;
  };
  // With no list, or an empty one, the version is sent as an empty text. A list that has content
  // but no version leaves the field out altogether, and the key is found whatever its case.
  const Case cases[] = {
      {"no list", std::nullopt, false, "", "640", "1136"},
      {"empty list", sys::Value::object(), false, "", "640", "1136"},
      {"list without crc", sys::Value{{"Grid", sys::Value::array()}}, false, std::nullopt, "640", "1136"},
      {"crc in other case", sys::Value{{"CRC", "77"}}, true, "77", "2048", "1536"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sys::removePath(documents() / "qzrHomePage");
    if (c.list) {
      std::filesystem::create_directories(documents() / "qzrHomePage");
      ASSERT_TRUE(sys::writePlist(documents() / "qzrHomePage" / "qzrHomePagePlist.plist", *c.list));
    }
    ui::Device::current().setIdiom(c.pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    menu().RequestHomePageData();
    auto request = link_->last("28001");
    ASSERT_TRUE(request);
    // Presence is checked apart from the value, because a field sent empty and a field not sent
    // are different outcomes here.
    EXPECT_EQ(request->has("Crc"), c.crc.has_value());
    if (c.crc) { EXPECT_EQ(request->field("Crc"), *c.crc); }
    EXPECT_EQ(request->field("Width"), c.width);
    EXPECT_EQ(request->field("Height"), c.height);
    EXPECT_EQ(request->field("qzrIphoneReSend"), "1");
  }
}

TEST_F(InitReportMarketMenuTest, HomePageAnswerWritesTheListAndSkipsUnsafeImageNames) {
  // A file of an earlier answer goes with the folder.
  writeFile(documents(), "qzrHomePage/old.png", "x");
  menu().RequestHomePageData();
  answer("28001", {{"ErrorNo", "0"},
                   {"Crc", "42"},
                   {"Grid", "one|a|http://127.0.0.1:1/one\r\n../up|b|http://127.0.0.1:1/up\r\nsub/x|c|http://127.0.0.1:1/x\r\n"
                            "short|b\r\n"}});
  auto list = sys::readPlistDictionary(documents() / "qzrHomePage" / "qzrHomePagePlist.plist");
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["crc"], "42");
  EXPECT_FALSE(list->contains("Bg_image"));
  // Missing parts of the answer are not treated alike: the background image gets no key at all,
  // while the function list is stored as an empty array.
  EXPECT_EQ((*list)["Function"], sys::Value::array());
  // The list keeps all four rows as they came, even the one with "../up" as its name and the short
  // one.
  ASSERT_EQ((*list)["Grid"].size(), 4u);
  EXPECT_EQ((*list)["Grid"][1][0], "../up");
  EXPECT_FALSE(std::filesystem::exists(documents() / "qzrHomePage" / "old.png"));
  EXPECT_EQ(notices, std::vector<std::string>{"QZROnInitDownloadHomePage"});
  // The name becomes part of a file path, so slashes, an empty name and two dots in a row are
  // refused, as are spaces and non-ASCII letters. Single dots, '-' and '_' are accepted.
  EXPECT_TRUE(QZRInitReportMarketMenu::isSafeHomePageName("home_1-a.b"));
  for (const char* name : {"../up", "sub/x", "..", "a..b", "", "/abs", "a b", "名"})
    EXPECT_FALSE(QZRInitReportMarketMenu::isSafeHomePageName(name)) << name;
  // The next request sends the stored version back.
  menu().RequestHomePageData();
  EXPECT_EQ(link_->last("28001")->field("Crc"), "42");
  // No rows: nothing is written, the notice still goes out.
  notices.clear();
  answer("28001", {{"ErrorNo", "0"}, {"Crc", "42"}});
  EXPECT_TRUE(std::filesystem::exists(documents() / "qzrHomePage" / "qzrHomePagePlist.plist"));
  EXPECT_EQ(notices, std::vector<std::string>{"QZROnInitDownloadHomePage"});
}

// ---------------------------------------------------------------- information URL

TEST_F(InitReportMarketMenuTest, InformationUrlCrcByDayAndByUrl) {
  const std::string today = qzrFormatDate("yyyyMMdd", 0);
  struct Case {
    const char* name;
    std::optional<sys::Value> old;
    std::string url;
    std::optional<std::string> crc;
  };
  // A crc of "1" marks an address that is new or was last stored on another day. With the same URL
  // on the same day the old value is carried over, and if the old list had none the key stays out.
  // The one-character URL "y" is stored but does not count as a change, so crc remains "0".
  const Case cases[] = {
      {"first answer", std::nullopt, "http://a/x", "1"},
      {"same url, same day", sys::Value{{"qzrUrl", "http://a/x"}, {"date", today}, {"crc", "0"}}, "http://a/x", "0"},
      {"other url", sys::Value{{"qzrUrl", "http://a/x"}, {"date", today}, {"crc", "0"}}, "http://a/y", "1"},
      {"later day", sys::Value{{"qzrUrl", "http://a/x"}, {"date", "20000101"}, {"crc", "0"}}, "http://a/x", "1"},
      {"old list without crc", sys::Value{{"qzrUrl", "http://a/x"}, {"date", today}}, "http://a/x", std::nullopt},
      {"one-character url", sys::Value{{"qzrUrl", "http://a/x"}, {"date", today}, {"crc", "0"}}, "y", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each answer with a URL rewrites this file, so it is removed to keep one case from becoming
    // the old list of the next.
    sys::removePath(documents() / "qzrInfoTest.plist");
    if (c.old) { ASSERT_TRUE(sys::writePlist(documents() / "qzrInfoTest.plist", *c.old)); }
    notices.clear();
    menu().RequestInfoUrl();
    answer("44001", {{"ErrorNo", "0"}, {"url", c.url}});
    auto list = sys::readPlistDictionary(documents() / "qzrInfoTest.plist");
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)["qzrUrl"], c.url);
    EXPECT_EQ((*list)["date"], today);
    EXPECT_EQ(list->contains("crc"), c.crc.has_value());
    if (c.crc) { EXPECT_EQ((*list)["crc"], *c.crc); }
    EXPECT_EQ(notices, std::vector<std::string>{"QZROnInitRequestUrl"});
  }
  // An answer without a URL writes nothing.
  sys::removePath(documents() / "qzrInfoTest.plist");
  // No new request is sent here; the last one of the loop is answered again.
  answer("44001", {{"ErrorNo", "0"}});
  EXPECT_FALSE(std::filesystem::exists(documents() / "qzrInfoTest.plist"));
}

// ---------------------------------------------------------------- log volume

TEST_F(InitReportMarketMenuTest, LogVolumeCheckNeedsASavedCommonLogin) {
  EXPECT_FALSE(menu().RequestLogVolumeValid());
  // The notice goes out at once even though no request is sent, so that whoever waits for the
  // check to finish is not left waiting.
  EXPECT_EQ(notices, std::vector<std::string>{"QZRNotifi_RequestLogVolume"});
  EXPECT_EQ(link_->count("41081"), 0u);
  saveCommonLogin("8001", 12);
  EXPECT_TRUE(menu().RequestLogVolumeValid());
  auto request = link_->last("41081");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("Account"), "8001");
  // The saved log volume travels as the check key, and the server's answer then decides whether it
  // may stay.
  EXPECT_EQ(request->field("CheckKEY"), "12");
  // A flag below 1 means no saved login.
  ASSERT_TRUE(sys::writeFileAtomic(documents() / "qzrLoginFlag.plist", "0"));
  EXPECT_FALSE(menu().RequestLogVolumeValid());
}

TEST_F(InitReportMarketMenuTest, LogVolumeAnswerResetsTheSavedVolumeUnlessItIsOne) {
  struct Case {
    const char* name;
    AnswerFields fields;
    int64_t volumeAfter;
  };
  // Only a Volume of "1" keeps the saved 12. A missing Volume counts the same as "0", and an error
  // resets it too.
  const Case cases[] = {
      {"valid", {{"ErrorNo", "0"}, {"Volume", "1"}}, 12},
      {"not valid", {{"ErrorNo", "0"}, {"Volume", "0"}}, 0},
      {"no volume", {{"ErrorNo", "0"}}, 0},
      {"error", {{"ErrorNo", "-3"}, {"ErrorMessage", "未知账号"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is saved again for every case, since a failed check has already set the volume in
    // the file to 0.
    saveCommonLogin("8001", 12);
    notices.clear();
    ASSERT_TRUE(menu().RequestLogVolumeValid());
    answer("41081", c.fields);
    EXPECT_EQ(notices, std::vector<std::string>{"QZRNotifi_RequestLogVolume"});
    auto saved = qzrGetSavedCommLoginAccount();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nLogVolume(), c.volumeAfter);
  }
}

TEST_F(InitReportMarketMenuTest, TheLogVolumeNoticeSendsTheCheckAfterAFifthOfASecond) {
  saveCommonLogin("8001", 5);
  // The call is made for its side effect: the object must exist before the notice is posted, or
  // nobody would be listening for it.
  menu();
  sys::NotificationCenter::shared().post("qzrCheckLogVolume");
  sys::MainLoop::shared().drain();
  EXPECT_EQ(link_->count("41081"), 0u);
  // The test moves the clock itself, so the 0.2 seconds are bracketed without sleeping: 0.19 is
  // still too early, and another 0.02 makes 0.21.
  sys::Clock::advance(0.19);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(link_->count("41081"), 0u);
  sys::Clock::advance(0.02);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(link_->count("41081"), 1u);
}

// ---------------------------------------------------------------- own stocks

TEST_F(InitReportMarketMenuTest, OwnStockRequestTakesTheFirstEntriesAndCountsSkippedOnes) {
  // Stored oldest first: the request walks them newest first.
  sys::Value stored = sys::Value::array();
  for (const char* code : {"000005", "000004", "000003", "000002", "000001"}) stored.push_back(sys::Value{{"Code", code}});
  stored[3] = sys::Value::object();  // "000002" becomes an empty entry
  // Written as a file of an older version would hold it (the store leaves such entries out).
  ASSERT_TRUE(qzrSaveArrayPlist(stored, "qzrUserStock"));
  menu().RequestUserBlockStock(3);
  auto request = link_->last("60");
  ASSERT_TRUE(request);
  // Three entries are walked from the end: "000001", the empty one, "000003". The empty entry uses
  // up one of the three places, so only two codes are sent while MaxCount stays 3.
  EXPECT_EQ(request->field("Grid"), "000001,000003");
  EXPECT_EQ(request->field("MaxCount"), "3");
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"StockIndex", "1"}, {"NewMarketNo", "1"}, {"StartPos", "0"}, {"AccountIndex", "9"}, {"Direction", "0"}, {"Lead", "1"}})
    EXPECT_EQ(request->field(key), value) << key;
  menu().RequestUserBlockStock(9);
  // The count is capped at the length of the list: 9 are asked for, but 5 are stored.
  EXPECT_EQ(link_->last("60")->field("MaxCount"), "5");
  // Refresh ticks repeat the last count; 0 sends nothing.
  link_->clear();
  link_->tick();
  EXPECT_EQ(link_->count("60"), 1u);
  // The 0 replaces the remembered count of 9, so the next tick sends nothing and the total stays
  // at the one request from before.
  menu().RequestUserBlockStock(0);
  link_->tick();
  EXPECT_EQ(link_->count("60"), 1u);
}

TEST_F(InitReportMarketMenuTest, AnEmptyOwnStockListTakesTheConfiguredDefaultsAndSavesThem) {
  menu().RequestUserBlockStock(2);
  EXPECT_EQ(link_->count("60"), 0u) << "no list and no defaults: nothing";
  setDefaultStocks({"600000", "600036", "000001"});
  menu().RequestUserBlockStock(2);
  auto request = link_->last("60");
  ASSERT_TRUE(request);
  // Newest first, as every later request (and every list) takes the saved defaults.
  EXPECT_EQ(request->field("Grid"), "000001,600036");
  // By now the defaults have been saved as the user's own list, so this request reads that list.
  // The same Grid shows that both ways give the same order.
  menu().RequestUserBlockStock(2);
  EXPECT_EQ(link_->last("60")->field("Grid"), "000001,600036");
  auto saved = qzrUserStock::GetUserStockArray();
  ASSERT_TRUE(saved);
  // All three defaults are saved although only two were asked for. The getter returns them newest
  // first, the reverse of the order in the file.
  ASSERT_EQ(saved->size(), 3u);
  EXPECT_EQ((*saved)[0]["Code"], "000001") << "newest first";
}

// A host must be a sys::Object to be set as delegate and also implement the callback interface to
// be called. This one is both, and keeps each sender and payload for checking.
class RecordingHost : public sys::Object, public qzrHostCallback {
public:
  std::string className() const override { return "RecordingHost"; }
  void callback(std::string_view sender, const sys::Value& params) override {
    senders.emplace_back(sender);
    calls.push_back(params);
  }
  std::vector<std::string> senders;
  std::vector<sys::Value> calls;
};

TEST_F(InitReportMarketMenuTest, OwnStockAnswerGoesToTheHost) {
  auto host = std::make_shared<RecordingHost>();
  QZRAppObj::setHostDelegate(host);
  // One default stock is needed because a request with no stocks to ask for is not sent, and
  // answer() would then find nothing to answer.
  setDefaultStocks({"600000"});
  struct Case {
    const char* name;
    AnswerFields fields;
    sys::Value entries;
  };
  // Columns are found by their header text, and each entry is put in the order market, code, name,
  // latest price, change. Markets are matched to rows by position: 4353 goes to the first and 4609
  // to the second. Without NewMarketNo, DeviceType supplies them, and a row beyond its end gets
  // "0". With no code column the code comes from the fourth cell, or is empty if the row is too
  // short, and "SH.浦发银行.x" is cut to its middle part.
  const Case cases[] = {
      {"named header",
       {{"ErrorNo", "0"}, {"Grid", "代码|名称|幅度|最新\r\n600000|浦发银行|1.2%|10.5\r\n000001|平安银行|-0.5%|12.1\r\n"},
        {"NewMarketNo", "4353|4609"}},
       {{"4353", "600000", "浦发银行", "10.5", "1.2%"}, {"4609", "000001", "平安银行", "12.1", "-0.5%"}}},
      {"no code column, market in the name",
       {{"ErrorNo", "0"}, {"Grid", "名称|幅度|最新|x\r\nSH.浦发银行.x|1.2%|10.5|600000\r\nab|1|2\r\n"}, {"DeviceType", "7"}},
       {{"7", "600000", "浦发银行", "10.5", "1.2%"}, {"0", "", "ab", "2", "1"}}},
      {"header only", {{"ErrorNo", "0"}, {"Grid", "名称|代码\r\n"}}, sys::Value::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->calls.clear();
    menu().RequestUserBlockStock(1);
    answer("60", c.fields);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->senders.back(), "QZRInitReportMarketMenu");
    EXPECT_EQ(host->calls[0], (sys::Value{{"USERSTOCK", c.entries}}));
  }
  // A host that does not derive from the callback protocol hears nothing (and nothing breaks).
  auto plain = std::make_shared<sys::Object>();
  QZRAppObj::setHostDelegate(plain);
  // This answers the last request again, now with the plain host in place. The recording host's
  // count stays at the single call of the last case.
  answer("60", cases[0].fields);
  EXPECT_EQ(host->calls.size(), 1u);
  QZRAppObj::setHostDelegate({});
}

// ---------------------------------------------------------------- own-stock store

TEST_F(InitReportMarketMenuTest, LegacyOwnStockFileIsImportedOnceIntoAnEmptyList) {
  // A record is 56 bytes padded with zeros, with the code at offset 2 and the name at offset 8. A
  // six-character code fills bytes 2 to 7 and so ends right before the name. Each replace swaps
  // equal lengths, so the size does not change.
  auto record = [](const std::string& code, const std::string& gbName) {
    std::string r(56, '\0');
    r.replace(2, code.size(), code);
    r.replace(8, gbName.size(), gbName);
    return r;
  };
  // "平安" in GB18030.
  writeFile(documents(), "QzrData/Block/UserStock.blk", record("000001", "\xC6\xBD\xB0\xB2") + record("600000", "PF") + "tail");
  qzrUserStock::readOldVersionUserStock();
  auto list = qzrUserStock::GetUserStockArray();
  ASSERT_TRUE(list);
  // The four bytes of "tail" are too few for a record and are dropped. The file's last record
  // comes first, as the getter returns the newest entry first, and the name has been converted to
  // UTF-8.
  EXPECT_EQ(*list, (sys::Value{{{"Code", "600000"}, {"Name", "PF"}, {"StockType", "0"}},
                               {{"Code", "000001"}, {"Name", "平安"}, {"StockType", "0"}}}));
  // Deleting the file after the import keeps it from being read again, for instance after the user
  // has emptied the list.
  EXPECT_FALSE(std::filesystem::exists(documents() / "QzrData/Block/UserStock.blk"));
  // A list is there: a later legacy file is left alone.
  writeFile(documents(), "QzrData/Block/UserStock.blk", record("000002", "X"));
  qzrUserStock::readOldVersionUserStock();
  EXPECT_EQ(qzrUserStock::GetUserStockArray()->size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(documents() / "QzrData/Block/UserStock.blk"));
}

TEST_F(InitReportMarketMenuTest, AShortLegacyFileHoldsNoStockButIsDeleted) {
  // One byte less than a full record, so there is nothing to import. The list then stays absent,
  // which is not the same as being stored empty.
  writeFile(documents(), "QzrData/Block/UserStock.blk", std::string(55, 'x'));
  qzrUserStock::readOldVersionUserStock();
  EXPECT_FALSE(qzrUserStock::GetUserStockArray());
  EXPECT_FALSE(std::filesystem::exists(documents() / "QzrData/Block/UserStock.blk"));
}

}  // namespace
