// The own-stock store against qzr-sim in-process, the quote and trade links pointed at it:
// add, delete, upload, merge and download (the last three through the hub's messages with
// the logins in place) leave the server's list and the local list as the rules predict at
// each step; the download's identification value reaches the server and no log. Lists of
// any length download whole or not at all (a window that never comes, the first too, is
// told), an add or a delete made while a window is on its way starts the download again and
// stays in its list, long codes are neither cut nor sent, a code the server holds twice is
// stored once and stays deleted, an emptied list is filled by the phone list page's
// download, and the recent list page asks for the newest 300 codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_message_box.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/sys/clock.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/navigation_controller.h"
#include "quotes/qzr_user_stock.h"
#include "report_page_support.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "support/recorded.h"
#include "support/captured_output.h"

namespace {

namespace fs = std::filesystem;
using Codes = std::vector<std::string>;
using qzrtest::pumpUntil;
using sim::Fault;
using sim::Role;

constexpr const char* kMobile = "13800000000";
constexpr const char* kAccount = "310000012345";
constexpr const char* kPid = "PIDVALUE-7f3a9c";

class UserStockSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    ASSERT_TRUE(startSimulator());
    auto list = QZRServerListDeal::getShareClass();
    list->SetJYPort(simulator.port(Role::Trade));
    list->SetZXPort(simulator.port(Role::Info));
    list->SetKHPort(simulator.port(Role::AccountOpening));
    // A request made while its link still connects is not sent: both links are open before
    // the test's first request.
    ASSERT_TRUE(qzrtest::openSharedQuoteLink());
    auto trade = qzrMoblieStockComm::getShareInstance();
    trade->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] {
      auto link = trade->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
  }
  void TearDown() override {
    qzrSetLogMask(3);
    qzrUserStock::freeShareClass();
    qzrJYLoginInfo::sessionsOfKind(0).clear();
    stopSimulator();
    HubTest::TearDown();
  }

  static std::shared_ptr<qzrStockInfo> stock(const std::string& code, int type = 4353) {
    auto s = qzrStockInfo::create();
    s->setStockCode(code);
    s->setStockType(type);
    return s;
  }
  static Codes local() {
    Codes codes;
    for (const auto& e : qzrUserStock::GetUserStockArray(true).value_or(sys::Value::array()))
      codes.push_back(e.value("Code", ""));
    return codes;
  }
  Codes server() { return simulator.ownStocks().list(kMobile).value_or(Codes{"<none>"}); }
  std::size_t answered(int action) const {
    std::size_t n = 0;
    for (const auto& r : simulator.requests()) n += r.request.action == action && !r.answerToken.empty();
    return n;
  }
  qzrtest::Recorded<sim::RequestRecord> requestsOf(int action) const {
    qzrtest::Recorded<sim::RequestRecord> out;
    for (const auto& r : simulator.requests())
      if (r.request.action == action) out.push_back(r);
    return out;
  }
  // Waits for the answer's "操作成功" and closes it.
  void takeDone() {
    ASSERT_TRUE(pumpUntil([&] { return shownMessage() == "操作成功"; }))
        << "awaited the sync's \"操作成功\"; shown: \"" << shownMessage() << "\"";
    answerMessage(0);
  }
  // A hub message whose confirmation box is answered with OK.
  void confirm(int64_t msg, const std::string& title = "自选股云同步") {
    QZRUIBaseVCMsg::OnMsg(msg);
    ASSERT_EQ(shownMessageTitle(), title);
    ASSERT_TRUE(answerMessage(0));
  }
  // A registered mobile number, logged in as the hub's sync messages need it.
  void registerMobile() {
    ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(kMobile)));
    qzrUserData::getShareClass()->setNsMobileCode(kMobile);
    setLogin(0x1 | 0x10000);
  }
  // Codes "6xxxxx" from `from`, newest first as the server keeps them.
  static Codes serverCodes(int count, int from = 0) {
    Codes codes;
    for (int i = 0; i < count; ++i) codes.push_back(std::to_string(600000 + from + i));
    return codes;
  }
  static Codes reversed(Codes codes) { return Codes(codes.rbegin(), codes.rend()); }
  // The phone list page of a menu entry, opened as the hub opens it.
  std::shared_ptr<qzrUIReportViewController_iphone> openListPage(const std::string& line) {
    const std::string id = line.substr(0, line.find('|'));
    auto nodes = std::make_shared<std::map<std::string, sys::Value>>();
    (*nodes)[id] = reportpagetest::menuNode({line});
    reportpagetest::installMarketMenu(nodes);
    QZRUIBaseVCMsg::OnMsg(12002, sys::Param(id), sys::Param());
    auto nav = tab(kQzrTabQuotes);
    auto page = std::dynamic_pointer_cast<qzrUIReportViewController_iphone>(nav->viewControllers().back());
    window_->layoutNow();
    return page;
  }
  static Codes shownCodes(qzrUIReportViewController_iphone& page) {
    Codes codes;
    for (const auto& row : page.pReportGrid()->reportView()->ayData()) codes.push_back(row->back()->text);
    return codes;
  }

};

TEST_F(UserStockSimTest, SyncSequenceKeepsServerAndLocalListsInStep) {
  qzrSetLogMask(0x7FFFFFFF);
  qzrtest::CapturedOutput captured;
  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(kMobile)));
  ASSERT_TRUE(qzrKeyChain::save(std::string(kQzrKeyChainPID) + "-" + kAccount, sys::Value(kPid)));
  auto login = std::make_shared<qzrJYLoginInfo>();
  login->setNsAccount(kAccount);
  qzrJYLoginInfo::sessionsOfKind(0).push_back(login);
  qzrJYLoginInfo::setCurrentIndex(0, 0);
  qzrUserData::getShareClass()->setNsMobileCode(kMobile);
  setLogin(0x1 | 0x10000);
  qzrUserStock::SaveUserStockArray(sys::Value{{{"Code", "600000"}, {"Name", "浦发银行"}, {"StockType", "4353"}},
                                             {{"Code", "000001"}, {"Name", "平安银行"}, {"StockType", "4609"}}});

  // Add: appended locally, put first on the server.
  qzrUserStock::AddUserStock(stock("600036").get());
  EXPECT_EQ(local(), (Codes{"600000", "000001", "600036"}));
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(server(), Codes{"600036"});

  // Delete: gone locally; the server had no 000001 and keeps its list.
  qzrUserStock::DelUserStock(stock("000001", 4609).get());
  EXPECT_EQ(local(), (Codes{"600000", "600036"}));
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(server(), Codes{"600036"});
  qzrUserStock::AddUserStock(stock("000001", 4609).get());
  ASSERT_NO_FATAL_FAILURE(takeDone());
  qzrUserStock::DelUserStock(stock("000001", 4609).get());
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(server(), Codes{"600036"});

  // Upload (hub 3304): the server's list becomes the local one, newest first.
  ASSERT_NO_FATAL_FAILURE(confirm(3304));
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(server(), (Codes{"600036", "600000"}));

  // Another device adds 000002 on the server; this one holds 399001 only locally. Merge
  // (hub 3306): the server keeps its order and gains the local codes it lacked.
  simulator.ownStocks().setList(kMobile, {"000002", "600036", "600000"});
  qzrUserStock::SaveUserStockArray(sys::Value{{{"Code", "600000"}}, {{"Code", "600036"}}, {{"Code", "399001"}}});
  ASSERT_NO_FATAL_FAILURE(confirm(3306));
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(server(), (Codes{"000002", "600036", "600000", "399001"}));
  EXPECT_EQ(local(), (Codes{"600000", "600036", "399001"}));

  // Download (hub 3305): the local list becomes the server's, oldest first, with names and
  // types from the answer's default columns.
  ASSERT_NO_FATAL_FAILURE(confirm(3305));
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(local(), (Codes{"399001", "600000", "600036", "000002"}));
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "000002,600036,600000,399001");
  const sys::Value downloaded = *qzrUserStock::GetUserStockArray(true);
  EXPECT_EQ(downloaded[1], (sys::Value{{"Name", "浦发银行"}, {"Code", "600000"}, {"StockType", "4353"}}));
  // The request carried the account of the ordinary login and its identification value.
  auto downloads = requestsOf(56);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].request.field("Account"), kAccount);
  EXPECT_EQ(downloads[0].request.field("Price"), kPid);
  EXPECT_EQ(downloads[0].request.field("MobileCode"), kMobile);

  // Download again (hub 10104): this answer names its columns and gives no type.
  ASSERT_NO_FATAL_FAILURE(confirm(10104));
  ASSERT_NO_FATAL_FAILURE(takeDone());
  EXPECT_EQ(local(), (Codes{"399001", "600000", "600036", "000002"}));
  EXPECT_FALSE(qzrUserStock::GetUserStockArray(true)->at(1).contains("StockType"));
  EXPECT_EQ(qzrUserStock::GetUserStockArray(true)->at(1).value("Name", ""), "浦发银行");

  // A user the server has no list for: the error answer changes nothing and shows nothing.
  simulator.ownStocks().clear();
  qzrUserStock::getShareClass()->Download();
  ASSERT_TRUE(pumpUntil([&] { return answered(56) == 3; }));
  qzrtest::settle();
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(local(), (Codes{"399001", "600000", "600036", "000002"}));

  // The identification value is in no log line and no file of the home folder.
  const std::string console = captured.take();
  EXPECT_EQ(console.find(kPid), std::string::npos);
  EXPECT_NE(console.find("ACTION"), std::string::npos) << "answers are dumped with every log bit on";
  for (const auto& entry : fs::recursive_directory_iterator(home())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (entry.path().parent_path().filename() == "Secrets") continue;  // the secret store itself
    EXPECT_EQ(bytes.find(kPid), std::string::npos) << entry.path();
  }
}

// What a server's own-stock answer gives in MaxCount.
enum class ServerTotal { Length, None, EchoesWindow };

TEST_F(UserStockSimTest, ListsOfAnyLengthDownloadWholeOrNotAtAll) {
  registerMobile();
  constexpr const char* kKept = qzrUserStock::kDownloadIncomplete;
  struct Case {
    const char* name;
    int serverCount;
    std::vector<sim::FaultRule> faults;  // for the answers to 56, in turn
    Codes starts;                        // StartPos of the windows asked for
    bool replaced;
    std::string said;
    double wait = 0;                     // seconds the test lets pass before looking
    double afterwards = 0;               // seconds after that (a late answer comes)
    // A server that does not page answers every window from the first row, cut at the
    // window's MaxCount.
    bool ignoresStart = false;
    ServerTotal total = ServerTotal::Length;
  };
  const sim::FaultRule asIs{Fault::Delay, 1, 56, 0};
  const double lost = qzrUserStock::kDownloadWindowTimeout;
  const std::vector<Case> cases = {
      {"40", 40, {}, {"1"}, true, "操作成功"},
      {"200: one more window answers none", 200, {}, {"1", "201"}, true, "操作成功"},
      {"250", 250, {}, {"1", "201"}, true, "操作成功"},
      {"450", 450, {}, {"1", "201", "401"}, true, "操作成功"},
      {"250, the second window answered twice", 250, {asIs, {Fault::Twice, 1, 56}}, {"1", "201"}, true, "操作成功"},
      {"250, the second window lost", 250, {asIs, {Fault::Silent, 1, 56}}, {"1", "201"}, false, kKept,
       qzrUserStock::kDownloadWindowTimeout},
      {"250, the second window late", 250, {asIs, {Fault::Delay, 1, 56, 20000}}, {"1", "201"}, false, kKept,
       qzrUserStock::kDownloadWindowTimeout, 6},
      {"250, the first window lost", 250, {{Fault::Silent, 1, 56}}, {"1"}, false, kKept, lost},
      {"40 from a server that does not page", 40, {}, {"1"}, true, "操作成功", 0, 0, true},
      {"40 from a server that does not page, without a total", 40, {}, {"1"}, true, "操作成功", 0, 0, true,
       ServerTotal::None},
      // A full first window answered again: the larger window from the first row tells 200
      // held from a longer list cut at the window asked.
      {"200 from a server that does not page", 200, {}, {"1", "201", "1"}, true, "操作成功", 0, 0, true},
      {"200 from a server that does not page, without a total", 200, {}, {"1", "201", "1"}, true, "操作成功", 0, 0,
       true, ServerTotal::None},
      {"200 from a server that does not page, the window echoed", 200, {}, {"1", "201", "1"}, true, "操作成功", 0, 0,
       true, ServerTotal::EchoesWindow},
      {"250 from a server that does not page: its total says more", 250, {}, {"1", "201"}, false, kKept, 0, 0, true},
      {"250 cut at the window asked, without a total", 250, {}, {"1", "201", "1"}, true, "操作成功", 0, 0, true,
       ServerTotal::None},
      {"250 cut at the window asked, the window echoed", 250, {}, {"1", "201", "1"}, true, "操作成功", 0, 0, true,
       ServerTotal::EchoesWindow},
      {"250 cut at the window asked, the larger window lost", 250, {asIs, asIs, {Fault::Silent, 1, 56}},
       {"1", "201", "1"}, false, kKept, lost, 0, true, ServerTotal::None},
      // Servers that page, echoing the window asked or giving no total.
      {"250, the window echoed", 250, {}, {"1", "201"}, true, "操作成功", 0, 0, false, ServerTotal::EchoesWindow},
      {"200, the window echoed", 200, {}, {"1", "201"}, true, "操作成功", 0, 0, false, ServerTotal::EchoesWindow},
      {"250 without a total", 250, {}, {"1", "201"}, true, "操作成功", 0, 0, false, ServerTotal::None},
  };
  const Codes before{"399001", "000001"};
  const sim::SimHandler paging = simulator.handlerOf(56);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzrUserStock::SaveUserStockArray(sys::Value{{{"Code", before[0]}}, {{"Code", before[1]}}});
    simulator.ownStocks().setList(kMobile, serverCodes(c.serverCount));
    simulator.faults().clear();
    for (const auto& rule : c.faults) simulator.faults().addForRole(Role::Quotes, rule);
    simulator.addHandler({56, "own stocks: a kind of server",
                          [paging, ignoresStart = c.ignoresStart, total = c.total](const sim::SimRequest& request) {
                            sim::SimRequest asked = request;
                            if (ignoresStart)
                              for (auto& [name, value] : asked.fields)
                                if (name == "StartPos") value = "1";
                            sim::SimAnswer answer = paging(asked);
                            if (total == ServerTotal::Length) return answer;
                            std::erase_if(answer.fields, [](const auto& f) { return f.first == "MaxCount"; });
                            if (total == ServerTotal::EchoesWindow) answer.set("MaxCount", request.field("MaxCount"));
                            return answer;
                          }});
    const std::size_t asked = requestsOf(56).size();
    confirm(3305);
    if (c.wait > 0) {
      // The first window is in and the next asked for; then time passes.
      ASSERT_TRUE(pumpUntil([&] { return requestsOf(56).size() > asked; }));
      qzrtest::settle();
      EXPECT_EQ(shownMessage(), "") << "still waiting";
      sys::Clock::advance(c.wait);
    }
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); })) << "the customer is told";
    qzrtest::settle();
    EXPECT_EQ(shownMessage(), c.said);
    answerMessage(0);
    if (c.afterwards > 0) {
      sys::Clock::advance(c.afterwards);
      ASSERT_TRUE(pumpUntil([&] { return requestsOf(56).size() == asked + c.starts.size(); }));
      qzrtest::settle();
    }
    Codes starts;
    const auto downloads = requestsOf(56);
    for (std::size_t i = asked; i < downloads.size(); ++i) {
      const std::string start = downloads[i].request.field("StartPos");
      // After the first window, StartPos 1 is the larger window from the first row.
      const bool wholeCheck = i > asked && start == "1";
      EXPECT_EQ(downloads[i].request.field("MaxCount"),
                wholeCheck ? std::to_string(qzrUserStock::kDownloadMaxRows) : "200");
      starts.push_back(start);
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(local(), c.replaced ? reversed(serverCodes(c.serverCount)) : before);
    EXPECT_EQ(shownMessage(), "") << "one message only";
  }
}

// An add or a delete made on the device while a download window is on its way: the server
// changes its list between the windows, so the download starts again from its first window
// and ends whole, with the edit in it; the window answered before the edit is not taken; the
// edit's own answer is told. An edit the server refuses stays in the downloaded list too.
TEST_F(UserStockSimTest, AnEditDuringTheDownloadStartsItAgainAndStays) {
  registerMobile();
  struct Case {
    const char* name;
    bool add;
    std::size_t window;  // the window on its way at the edit
    bool refused = false;
  };
  const std::vector<Case> cases = {
      {"an add during the first window", true, 1},
      {"a delete during the first window", false, 1},
      {"an add during the second window", true, 2},
      {"a delete during the second window", false, 2},
      {"an add the server refuses, during the first window", true, 1, true},
      {"a delete the server refuses, during the second window", false, 2, true},
  };
  constexpr double kHeld = 1;  // seconds the window on its way is held at the server
  const sim::SimHandler changes = simulator.handlerOf(47);
  const sim::SimHandler refuses = [](const sim::SimRequest&) {
    return sim::SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", "自选股已满");
  };
  const Codes before{"399001", "000001"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzrUserStock::SaveUserStockArray(sys::Value{{{"Code", before[0]}}, {{"Code", before[1]}}});
    // Two windows: rows 600000 (newest) to 600249.
    const Codes onServer = serverCodes(250);
    simulator.ownStocks().setList(kMobile, onServer);
    simulator.addHandler({47, "own stocks: add, delete, merge", c.refused ? refuses : changes});
    simulator.faults().clear();
    if (c.window == 2) simulator.faults().addForRole(Role::Quotes, {Fault::Delay, 1, 56, 0});
    simulator.faults().addForRole(Role::Quotes, {Fault::Delay, 1, 56, static_cast<int>(kHeld * 1000)});
    const std::size_t asked = requestsOf(56).size();
    confirm(3305);
    // The server has the window asked and holds its answer (a request is logged once answered).
    if (c.window == 2) ASSERT_TRUE(pumpUntil([&] { return requestsOf(56).size() == asked + 1; }));
    qzrtest::settle();

    // 000002 is new to the list; 600005 is in its first window.
    const std::string code = c.add ? "000002" : "600005";
    Codes expected = onServer;  // newest first
    if (c.add) {
      qzrUserStock::AddUserStock(stock(code, 4609).get());
      expected.insert(expected.begin(), code);
    } else {
      qzrUserStock::DelUserStock(stock(code).get());
      std::erase(expected, code);
    }
    // The server answers the window held back, then the edit, then the windows asked again.
    sys::Clock::advance(kHeld);
    std::vector<std::string> said;
    ASSERT_TRUE(pumpUntil([&] {
      while (!QZRUIMessageBox::openBoxes().empty()) {
        said.push_back(shownMessage());
        answerMessage(0);
      }
      return local() == reversed(expected);
    })) << "local: " << local().size() << " codes, said: " << testing::PrintToString(said);
    qzrtest::settle();
    EXPECT_EQ(shownMessage(), "") << "nothing more is said";
    const std::vector<std::string> told = c.refused ? std::vector<std::string>{"操作成功"}
                                                    : std::vector<std::string>{"操作成功", "操作成功"};
    EXPECT_EQ(said, told) << "the edit's answer, when it is taken, and the download's";
    EXPECT_EQ(server(), c.refused ? onServer : expected);
    Codes starts;
    const auto downloads = requestsOf(56);
    for (std::size_t i = asked; i < downloads.size(); ++i) starts.push_back(downloads[i].request.field("StartPos"));
    EXPECT_EQ(starts, c.window == 1 ? (Codes{"1", "1", "201"}) : (Codes{"1", "201", "1", "201"}));
  }
  simulator.addHandler({47, "own stocks: add, delete, merge", changes});
}

TEST_F(UserStockSimTest, LongCodesAreNeitherCutNorSent) {
  registerMobile();
  simulator.ownStocks().setList(kMobile, {"000002"});
  // Oldest first; HSI2612 would have gone up as HSI261, another security's code.
  qzrUserStock::SaveUserStockArray(
      sys::Value{{{"Code", "HSI2612"}}, {{"Code", "600000"}}, {{"Code", "IF2612 "}}, {{"Code", "000001"}}});
  confirm(3304);
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "操作成功\n以下自选股代码超过6位，未上传：HSI2612");
  answerMessage(0);
  EXPECT_EQ(server(), (Codes{"000001", "IF2612", "600000"}));

  // A list of long codes only: nothing goes up and the server keeps its list.
  qzrUserStock::SaveUserStockArray(sys::Value::array({{{"Code", "HSI2612"}}}));
  const std::size_t uploads = requestsOf(41).size();
  confirm(3304);
  EXPECT_EQ(shownMessage(), "以下自选股代码超过6位，未上传：HSI2612");
  answerMessage(0);
  qzrtest::settle();
  EXPECT_EQ(requestsOf(41).size(), uploads);
  EXPECT_EQ(server(), (Codes{"000001", "IF2612", "600000"}));
}

TEST_F(UserStockSimTest, ACodeTheServerHoldsTwiceIsStoredOnceAndStaysDeleted) {
  registerMobile();
  simulator.ownStocks().setList(kMobile, {"600000", "600000 ", "000001"});
  qzrUserStock::SaveUserStockArray(sys::Value::array({{{"Code", "399001"}}}));
  confirm(3305);
  takeDone();
  EXPECT_EQ(local(), (Codes{"000001", "600000"}));
  qzrUserStock::DelUserStock(stock("600000").get());
  takeDone();
  EXPECT_EQ(local(), Codes{"000001"});
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "000001");
}

// A download the server refuses (it holds no list for the number) says the server's words
// once the customer confirmed it, and the local list stays. The control: the list page's own
// download of an empty list, which the customer never confirmed, says nothing of a refusal.
TEST_F(UserStockSimTest, ARefusedDownloadSaysTheServersWords) {
  registerMobile();
  const Codes before{"399001", "000001"};
  qzrUserStock::SaveUserStockArray(sys::Value{{{"Code", before[0]}}, {{"Code", before[1]}}});
  simulator.ownStocks().clear();
  const std::size_t asked = requestsOf(56).size();
  confirm(3305);
  ASSERT_TRUE(pumpUntil([&] { return requestsOf(56).size() > asked; }));
  qzrtest::settle();
  EXPECT_EQ(shownMessage(), "没有自选股") << "the customer is told";
  answerMessage(0);
  qzrtest::settle();
  EXPECT_EQ(shownMessage(), "") << "told once";
  EXPECT_EQ(requestsOf(56).size(), asked + 1);
  EXPECT_EQ(local(), before);

  qzrUserStock::SaveUserStockArray(sys::Value::array());
  auto page = openListPage(reportpagetest::menuLine("1", "自选股", "3202#20193", "18"));
  ASSERT_TRUE(page);
  ASSERT_TRUE(pumpUntil([&] { return requestsOf(56).size() == asked + 2; })) << "the list page's download";
  qzrtest::settle();
  EXPECT_EQ(shownMessage(), "");
  tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
}

TEST_F(UserStockSimTest, AnEmptiedListIsFilledByTheListPagesDownload) {
  registerMobile();
  setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value::array({{{"Code", "600000"}}, {{"Code", "600036"}}})}});
  simulator.ownStocks().setList(kMobile, {"600036", "000001"});
  // The list is used, then emptied: the defaults do not come back.
  EXPECT_NE(qzrUserStock::GetNSUserStock(), "");
  const sys::Value used = qzrUserStock::GetUserStockArray(true).value_or(sys::Value::array());
  ASSERT_EQ(used.size(), 2u);
  for (const auto& entry : used) {
    qzrUserStock::DelUserStock(stock(entry.value("Code", "")).get());
    takeDone();
  }
  EXPECT_EQ(qzrUserStock::GetNSUserStock(), "");
  simulator.ownStocks().setList(kMobile, {"600036", "000001"});

  // The own-stock page finds the list empty and downloads the server's, which it then shows.
  const std::size_t downloads = requestsOf(56).size();
  auto page = openListPage(reportpagetest::menuLine("1", "自选股", "3202#20193", "18"));
  ASSERT_TRUE(page);
  takeDone();
  EXPECT_EQ(requestsOf(56).size(), downloads + 1);
  EXPECT_EQ(local(), (Codes{"000001", "600036"}));
  ASSERT_TRUE(pumpUntil([&] { return shownCodes(*page) == Codes{"600036", "000001"}; }));
  tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
}

TEST_F(UserStockSimTest, TheRecentListPageAsksForTheNewest300) {
  // A list an older version let grow, then one more visit.
  sys::Value grown = sys::Value::array();
  for (int i = 348; i >= 0; --i) grown.push_back(sys::Value{{"Code", std::to_string(600000 + i)}});
  ASSERT_TRUE(qzrSaveArrayPlist(grown, "qzrRecentStockNew"));
  qzrUserStock::AddRecentStock(stock("600349").get());
  const std::size_t lists = requestsOf(60).size();
  auto page = openListPage(reportpagetest::menuLine("2", "最近浏览", "3204#60", "18"));
  ASSERT_TRUE(page);
  ASSERT_TRUE(pumpUntil([&] { return requestsOf(60).size() > lists; }));
  const Codes asked = sys::split(requestsOf(60).back().request.field("Grid"), ",");
  ASSERT_EQ(asked.size(), qzrUserStock::kMaxRecentStocks);
  EXPECT_EQ(asked.front(), "600349");
  EXPECT_EQ(asked.back(), "600050");
  // The simulator knows some of them: those rows are shown, newest first.
  ASSERT_TRUE(pumpUntil([&] { return !shownCodes(*page).empty(); }));
  for (const std::string& code : shownCodes(*page)) EXPECT_GE(code, "600050");
  tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
}

TEST_F(UserStockSimTest, AFailedWriteIsReportedOnTheTradeLink) {
  qzrUserStock::SaveUserStockArray(sys::Value{{{"Code", "600000"}}});
  fs::remove(documents() / "qzrUserStock.plist");
  fs::create_directories(documents() / "qzrUserStock.plist" / "x");
  qzrUserStock::AddUserStock(stock("600036").get());
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(41040).empty(); }));
  const auto report = requestsOf(41040).front();
  EXPECT_EQ(report.request.role, Role::Trade);
  EXPECT_NE(report.request.field("Grid").find("本地保存自选股失败:"), std::string::npos);
  EXPECT_NE(report.request.field("Grid").find("600036"), std::string::npos);
}

}  // namespace
