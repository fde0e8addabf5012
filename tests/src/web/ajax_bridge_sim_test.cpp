// The ajax bridge against qzr-sim in-process, on the virtual clock: a page's /reqxml and
// /reqbinary reach the link its ReqLinkType names, the request is built from the page's
// parameters with the connection's own request number, and every request gets exactly one
// reply, whatever the simulator does (answers late, twice, with another time part, never;
// the link fails; the send is refused), and a browser that leaves gets none.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_message_box.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_saved_document.h"
#include "http_server_fixture.h"
#include "sim_links_fixture.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/window.h"
#include "sim/engine/sim_documents.h"
#include "sim/engine/simulator.h"
#include "support/recorded.h"
#include "web/qzr_http_send_data.h"
#include "support/captured_output.h"

namespace {

namespace fs = std::filesystem;
using qzrtest::pumpUntil;
using qzrtest::settle;
using sim::Fault;
using sim::Role;
using webtest::RawClient;
using webtest::RawRequest;

constexpr int kEcho = sim::kSimEchoAction;
const std::string kEchoText = std::to_string(sim::kSimEchoAction);

class AjaxBridgeSimTest : public webtest::SimLinksTest {
protected:
  void SetUp() override {
    SimLinksTest::SetUp();
    finishObserver = sys::NotificationCenter::shared().addObserver(
        kQzrNotifiOnFinishLoad, [this](const sys::Notification& notification) {
          if (notification.object.isNone()) {
            ++hides;
          } else if (notification.object.isText() && notification.object.asText() == kQzrShowIndicator) {
            ++shows;
          }
        });
  }
  void TearDown() override {
    finishObserver = {};
    SimLinksTest::TearDown();
  }

  static RawRequest bridgeRequest(const std::string& target, const std::string& body = "") {
    RawRequest request;
    request.method = body.empty() ? "GET" : "POST";
    request.target = target;
    request.body = body;
    if (!body.empty()) request.fields = {{"Content-Type", "application/x-www-form-urlencoded"}};
    return request;
  }
  static sys::Value json(const std::optional<webtest::RawResponse>& response) {
    if (!response) return sys::Value();
    return sys::Value::parse(response->body, nullptr, false);
  }
  static std::string field(const sys::Value& reply, const char* name) {
    return reply.is_object() && reply.contains(name) && reply[name].is_string() ? reply[name].get<std::string>()
                                                                                : std::string("<none>");
  }
  // One bridge request on a new connection and its reply.
  sys::Value bridge(const std::string& target, const std::string& body = "") {
    return json(exchange(bridgeRequest(target, body)));
  }

  // The newest request of an action the simulator read.
  qzrtest::Found<sim::RequestRecord> lastOf(int action) const {
    qzrtest::Found<sim::RequestRecord> found;
    for (auto& record : simulator.requests())
      if (record.request.action == action) found = record;
    return found;
  }
  std::size_t countOf(int action) const {
    std::size_t n = 0;
    for (auto& record : simulator.requests()) n += record.request.action == action;
    return n;
  }
  // Values of a request field as the server read it, every one of that name (any case).
  static std::vector<std::string> sent(const sim::RequestRecord& record, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& [key, value] : record.request.fields)
      if (strcasecmp(key.c_str(), name.c_str()) == 0) values.push_back(value);
    return values;
  }

  sys::ObserverToken finishObserver;
  int shows = 0;
  int hides = 0;
};

TEST_F(AjaxBridgeSimTest, EachPathAndLinkTypeReachesItsRole) {
  struct Case {
    const char* name;
    std::string target;
    std::string body;
    bool accountOpeningSwitch;
    Role role;
  };
  const Case cases[] = {
      {"/reqbinary without ReqLinkType", "/reqbinary?Action=" + kEchoText, "", false, Role::Info},
      {"/reqxml without ReqLinkType", "/reqxml?Action=" + kEchoText, "", false, Role::Trade},
      {"/reqxml with the account-opening switch", "/reqxml?Action=" + kEchoText, "", true, Role::AccountOpening},
      {"ReqLinkType 0", "/reqxml?Action=" + kEchoText + "&ReqLinkType=0", "", false, Role::Quotes},
      {"ReqLinkType 2 in the body", "/reqxml", "Action=" + kEchoText + "&ReqLinkType=2", false, Role::Info},
      {"the query's ReqLinkType wins", "/reqxml?ReqLinkType=0", "Action=" + kEchoText + "&ReqLinkType=2", false,
       Role::Quotes},
      {"/reqbinary naming the trade link", "/reqbinary?Action=" + kEchoText + "&reqlinktype=1", "", false,
       Role::Trade},
      {"ReqLinkType 4", "/reqbinary?Action=" + kEchoText + "&ReqLinkType=4", "", false, Role::AccountOpening},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZRAppObj::setBKHOpen(c.accountOpeningSwitch);
    const std::size_t before = countOf(kEcho);
    const sys::Value reply = bridge(c.target, c.body);
    QZRAppObj::setBKHOpen(false);
    EXPECT_EQ(field(reply, "ERRORNO"), "0") << reply.dump();
    ASSERT_EQ(countOf(kEcho), before + 1);
    EXPECT_EQ(lastOf(kEcho)->request.role, c.role);
  }
}

TEST_F(AjaxBridgeSimTest, TheRequestIsBuiltFromThePageWithTheConnectionsOwnNumber) {
  const sys::Value reply =
      bridge("/reqxml?Action=" + kEchoText + "&Reqno=page&Token=page&MobileCode=13900000000&count=($maxcount)&a=1",
             "a=2&b=%E8%A1%8C%E6%83%85");
  EXPECT_EQ(field(reply, "ERRORNO"), "0") << reply.dump();
  const auto record = lastOf(kEcho);
  ASSERT_TRUE(record);
  for (const char* header : {"Reqno", "Token", "MobileCode"}) {
    for (const std::string& value : sent(*record, header)) {
      EXPECT_NE(value, "page") << header;
      EXPECT_NE(value, "13900000000") << header;
    }
  }
  EXPECT_EQ(sent(*record, "count"), std::vector<std::string>{"20"}) << "the placeholder filled";
  EXPECT_EQ(sent(*record, "a"), std::vector<std::string>{"2"}) << "the body wins";
  EXPECT_EQ(sent(*record, "b"), std::vector<std::string>{"行情"});
  // The request number names the connection and its counter; the answer echoes it.
  const qzrNewReqno reqno(record->request.reqno);
  EXPECT_EQ(reqno.getReqno(), 1);
  EXPECT_EQ(field(reply, "REQNO"), record->request.reqno);
}

TEST_F(AjaxBridgeSimTest, OneConnectionNumbersItsRequestsOneUpAndWrapsAfter65534) {
  RawClient client(port);
  ASSERT_TRUE(pumpUntil([&] { return server->numberOfHTTPConnections() == 1; }));
  auto connection = server->connections().front();
  std::vector<int32_t> numbers;
  auto ask = [&] {
    ASSERT_TRUE(client.send(text(bridgeRequest("/reqxml?Action=" + kEchoText))));
    const sys::Value reply = json(client.read());
    ASSERT_EQ(field(reply, "ERRORNO"), "0") << reply.dump();
    numbers.push_back(qzrNewReqno(lastOf(kEcho)->request.reqno).getReqno());
    EXPECT_EQ(qzrNewReqno(lastOf(kEcho)->request.reqno).getIphoneKey(), connection->qzrListenerKey());
  };
  ask();
  ask();
  connection->setNqzrReq(65533);
  ask();
  ask();
  ask();
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 65534, 1, 2}));
}

TEST_F(AjaxBridgeSimTest, AMissingActionIsAnsweredAtOnceAndNothingIsSent) {
  auto served = [&] {
    std::size_t n = 0;
    for (auto& record : simulator.requests()) n += record.request.action != kQzrHeartbeatAction;
    return n;
  };
  const std::size_t before = served();
  for (const std::string& target : {std::string("/reqxml?a=1"), std::string("/reqbinary?Action=")}) {
    const sys::Value reply = bridge(target);
    EXPECT_EQ(field(reply, "ERRORNO"), "-100") << target;
    EXPECT_EQ(field(reply, "ERRORMESSAGE"), "Action功能号不能为空!!") << target;
  }
  settle();
  EXPECT_EQ(served(), before);
  EXPECT_EQ(shows + hides, 0);
}

// The trading header rewrites "Reqno" (token kind and slot, a new time) in the dictionary
// the sender keeps, so the answer to a request with "tokentype" still finds its sender.
TEST_F(AjaxBridgeSimTest, ATokenTypeRequestOfALoggedInSessionIsAnswered) {
  auto session = std::make_shared<qzrJYLoginInfo>();
  session->setNsAccount("10880001");
  session->setNsFundAccount("10880001");
  session->setNTokenIndex(3);
  qzrJYLoginInfo::placeRegisteredRecord(session, 0);
  qzrUserData::getShareClass()->setAccountToken("T-session", 0, 3);
  const sys::Value reply = bridge("/reqxml?Action=" + kEchoText + "&tokentype=0");
  EXPECT_EQ(field(reply, "ERRORNO"), "0") << reply.dump();
  const auto record = lastOf(kEcho);
  ASSERT_TRUE(record);
  const qzrNewReqno reqno(record->request.reqno);
  EXPECT_EQ(reqno.getTokenIndex(), 3) << record->request.reqno;
  EXPECT_EQ(sent(*record, "Token"), std::vector<std::string>{"T-session"});
  EXPECT_EQ(field(reply, "ACCOUNT"), "10880001");
}

// Every way a request can end gives the page one reply, one show and one hide of the busy
// indicator (none for a refused send), the status-bar text of its kind, and leaves the
// link's listener list as it was.
TEST_F(AjaxBridgeSimTest, EveryRequestGetsExactlyOneReply) {
  struct Case {
    const char* name;
    std::optional<sim::FaultRule> fault;
    double advance;        // seconds moved on once the request waits
    double afterwards;     // seconds moved on after the reply (a late answer)
    bool linkFails;        // the trade role stops while the request waits, the network gone
    bool refused;          // the link is down when the request goes out
    const char* errorNo;
    const char* statusText;
  };
  const Case cases[] = {
      {"plain answer", std::nullopt, 0, 0, false, false, "0", ""},
      {"no answer: the time-out", sim::FaultRule{Fault::Silent, 1, kEcho}, 30, 0, false, false, "-100",
       "通讯超时,请确认您的网络状态并重试。"},
      {"the answer twice", sim::FaultRule{Fault::Twice, 1, kEcho}, 0, 0, false, false, "0", ""},
      {"the answer after the time-out", sim::FaultRule{Fault::Delay, 1, kEcho, 31000}, 30, 2, false, false, "-100",
       "通讯超时,请确认您的网络状态并重试。"},
      {"another time part", sim::FaultRule{Fault::ReqnoTime, 1, kEcho}, 30, 0, false, false, "-100",
       "通讯超时,请确认您的网络状态并重试。"},
      {"refused send", std::nullopt, 0, 0, false, true, "-100", "通讯失败,请确认您的网络状态并重试。"},
      {"link event 8", sim::FaultRule{Fault::Silent, 1, kEcho}, 0, 0, true, false, "-100",
       "通讯失败,请确认您的网络状态并重试。"},
  };
  auto trade = qzrMoblieStockComm::getShareInstance();
  auto bar = qzrStatusBar::sharedView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shows = hides = 0;
    bar->stringLabel()->setText("");
    const std::size_t listeners = trade->listenerCount();
    const std::uint64_t read = simulator.requestCount();
    simulator.faults().clear();
    if (c.fault) simulator.faults().setForRole(Role::Trade, *c.fault);
    if (c.refused) {
      // No link, and none may connect: the link refuses the request.
      trade->freeSocketComm();
      qzrSetConnectionMode(kQzrConnModeOff);
    }

    RawClient client(port);
    ASSERT_TRUE(client.send(text(bridgeRequest("/reqxml?Action=" + kEchoText))));
    if (c.advance > 0 || c.linkFails) {
      ASSERT_TRUE(pumpUntil([&] { return trade->listenerCount() == listeners + 1; }));
      settle();
    }
    if (c.linkFails) {
      net::Reachability::makeShared()->setStatus(net::Reachability::Status::NotReachable);
      simulator.stopRole(Role::Trade);
    }
    if (c.advance > 0) {
      sys::Clock::advance(c.advance - 0.1);
      settle();
      EXPECT_TRUE(client.pending().empty()) << "no reply before the time-out";
      sys::Clock::advance(0.1);
    }
    const sys::Value reply = json(client.read());
    EXPECT_EQ(field(reply, "ERRORNO"), c.errorNo) << reply.dump();
    EXPECT_FALSE(reply.contains("ERRORMESSAGE") && std::string(c.errorNo) == "-100");
    if (c.afterwards > 0) {
      sys::Clock::advance(c.afterwards);
      ASSERT_TRUE(pumpUntil([&] { return simulator.requestCount() > read; })) << "the late answer went out";
    }
    settle();
    EXPECT_TRUE(client.pending().empty()) << "one reply only";
    EXPECT_EQ(trade->listenerCount(), listeners) << "the sender left the list";
    EXPECT_EQ(shows, c.refused ? 0 : 1);
    EXPECT_EQ(hides, c.refused ? 0 : 1);
    EXPECT_EQ(bar->stringLabel()->text(), c.statusText);

    if (c.linkFails) {
      net::Reachability::freeShared();
      ASSERT_TRUE(simulator.restartRole(Role::Trade));
    }
    if (c.refused) qzrSetConnectionMode(kQzrConnModeDirect);
    if (c.linkFails || c.refused) {
      trade->onInitGCDDataSocket();
      trade->dataSocket()->onConnect();
      ASSERT_TRUE(pumpUntil([&] { return isOpen(trade); }));
    }
  }
}

// A page that leaves while its request waits gets nothing written, and the late answer is
// dropped: the sender still ends and leaves the list.
TEST_F(AjaxBridgeSimTest, ABrowserThatLeavesGetsNoReplyAndTheLateAnswerIsDropped) {
  auto trade = qzrMoblieStockComm::getShareInstance();
  const std::size_t listeners = trade->listenerCount();
  simulator.faults().setForRole(Role::Trade, {Fault::Delay, 1, kEcho, 5000});
  std::weak_ptr<qzrHTTPConnection> weak;
  {
    RawClient client(port);
    ASSERT_TRUE(client.send(text(bridgeRequest("/reqxml?Action=" + kEchoText))));
    ASSERT_TRUE(pumpUntil([&] { return trade->listenerCount() == listeners + 1; }));
    weak = server->connections().front();
  }
  ASSERT_TRUE(pumpUntil([&] { return server->numberOfHTTPConnections() == 0; }));
  settle();
  EXPECT_TRUE(weak.expired()) << "the waiting request does not keep the connection";
  sys::Clock::advance(5);
  ASSERT_TRUE(pumpUntil([&] { return trade->listenerCount() == listeners; }));
  settle();
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(hides, 1);
}

// The connection watches its socket while a request waits; a pipelined request behind it is
// kept and answered only after the first reply.
TEST_F(AjaxBridgeSimTest, APipelinedRequestWaitsForTheBridgesReply) {
  simulator.faults().setForRole(Role::Trade, {Fault::Delay, 1, kEcho, 2000});
  auto trade = qzrMoblieStockComm::getShareInstance();
  const std::size_t listeners = trade->listenerCount();
  RawClient client(port);
  ASSERT_TRUE(client.send(text(bridgeRequest("/reqxml?Action=" + kEchoText)) +
                          text(bridgeRequest("/reqreadfile?name=none"))));
  ASSERT_TRUE(pumpUntil([&] { return trade->listenerCount() == listeners + 1; }));
  settle();
  EXPECT_TRUE(client.pending().empty()) << "nothing before the bridge's reply";
  sys::Clock::advance(2);
  const sys::Value first = json(client.read());
  EXPECT_EQ(field(first, "ERRORNO"), "0") << first.dump();
  auto second = client.read();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
  EXPECT_EQ(second->body, "");
}

// A delegate of the push service implements only OnCommNotify:lParam_: and keeps its request
// number under "ReqNo": it gets its answer, and nothing on a time-out.
struct PushLikeDelegate : qzrHTTPSendDataDelegate {
  using qzrHTTPSendDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    answers.push_back(answer ? answer->GetByName("Echoed").value_or("") : "");
    return 1;
  }
  std::vector<std::string> answers;
};

TEST_F(AjaxBridgeSimTest, TheClassOperationServesADelegateThatOnlyTakesAnswers) {
  auto trade = qzrMoblieStockComm::getShareInstance();
  auto delegate = std::make_shared<PushLikeDelegate>();
  QzrListenerKey key;
  sys::Value dict = {{"ReqNo", qzrMakeReqno(key, 1)}, {"Echoed", "one"}};
  ASSERT_TRUE(qzrHTTPSendData::socketSendData(trade, kEchoText, dict, delegate));
  ASSERT_TRUE(pumpUntil([&] { return delegate->answers.size() == 1; }));
  EXPECT_EQ(delegate->answers.front(), "one");

  simulator.faults().setForRole(Role::Trade, {Fault::Silent, 2, kEcho});
  const std::size_t listeners = trade->listenerCount();
  for (double timeout : {0.5, 1.0}) {
    SCOPED_TRACE(timeout);
    sys::Value silent = {{"reqno", qzrMakeReqno(key, 2)}, {"Echoed", "two"}};
    ASSERT_TRUE(qzrHTTPSendData::socketSendData(trade, timeout, kEchoText, silent, delegate));
    settle();
    sys::Clock::advance(29.9);
    settle();
    EXPECT_EQ(trade->listenerCount(), listeners + 1) << "still waiting: the time-out is 30 s";
    sys::Clock::advance(0.2);
    ASSERT_TRUE(pumpUntil([&] { return trade->listenerCount() == listeners; }));
  }
  settle();
  EXPECT_EQ(delegate->answers.size(), 1u);
}

}  // namespace

namespace {

// Document answers (action 20106): saved in the documents folder, where the loopback server
// serves nothing, as "查看资讯", the name after the last separator (shortened to fit the file
// system with its extension) and the extension of the document's kind, and announced to the
// document page with the file's path; one that cannot be saved is told as a failure.
TEST_F(AjaxBridgeSimTest, DocumentAnswersAreSavedWhereNoPageIsServed) {
  const auto fixture = sys::readFile(sim::defaultDocumentFolder() + "/report.pdf");
  ASSERT_TRUE(fixture);
  auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});  // the message box's
  window->makeKeyAndVisible();
  std::vector<std::string> opened;
  auto observer = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOpenDocument, [&](const sys::Notification& notification) { opened.push_back(notification.object.asText()); });
  const std::string script = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><script>alert(1)</script></html>";
  const std::string longName = std::string(300, 'A') + ".txt";
  struct Case {
    const char* name;
    std::string query;                   // after "/reqxml?Action=20106&"
    std::optional<std::string> grid;     // the answer's document bytes, else the simulator's own row
    const char* errorNo;
    std::optional<std::string> message;
    std::optional<std::string> file;     // the name saved in the documents folder, if any
    std::optional<std::string> bytes;    // what it holds (the simulator's report without)
    bool folderBlocked = false;          // a file stands where the documents folder goes
  };
  const Case cases[] = {
      {"a Windows path", "FILENAME=dir%5Creport.pdf", std::nullopt, "1", std::nullopt, "查看资讯report.pdf"},
      {"through the information link", "FILENAME=report.pdf&ReqLinkType=2", std::nullopt, "1", std::nullopt,
       "查看资讯report.pdf"},
      {"parent folders stay inside, a PDF named as one", "FILENAME=..%2F..%2Fx", *fixture, "1", std::nullopt,
       "查看资讯x.pdf"},
      {"a negative error", "FILENAME=none.pdf", std::nullopt, "-1", "文件不存在:none.pdf", std::nullopt},
      {"no Grid: an empty document, announced", "FILENAME=empty.pdf", "", "1", std::nullopt, "查看资讯empty.pdf", ""},
      {"a page's extension is no document's", "FILENAME=probe.xhtml.d", script, "1", std::nullopt,
       "查看资讯probe.xhtml.pdf", script},
      {"a long name keeps its extension", "FILENAME=" + longName, "seventeen bytes.\n", "1", std::nullopt,
       "查看资讯" + std::string(sys::longestSavedName(qzrDocumentFolder()) - std::string("查看资讯.txt").size(), 'A') +
           ".txt",
       "seventeen bytes.\n"},
      {"a name that is only \"..\"", "FILENAME=a%5C..", *fixture, "-1", "文件名无效", std::nullopt},
      {"a control character", "FILENAME=a%01b.pdf", *fixture, "-1", "文件名无效", std::nullopt},
      {"the folder cannot be written", "FILENAME=report.pdf", std::nullopt, "-1", "文件保存失败", std::nullopt,
       std::nullopt, true},
  };
  const fs::path folder = sys::Home::root() / "tmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::removePath(folder);
    if (c.folderBlocked) ASSERT_TRUE(sys::writeFileAtomic(folder, "in the way"));
    opened.clear();
    for (const auto& row : sim::documentHandlers(sim::defaultDocumentFolder()))
      if (row.action == 20106) simulator.addHandler(row);
    if (c.grid) {
      const std::string grid = *c.grid;
      simulator.addHandler({20106, "test document", [grid](const sim::SimRequest&) {
                              sim::SimAnswer answer;
                              answer.set("ErrorNo", "0");
                              if (!grid.empty()) answer.set("Grid", sys::base64Encode(grid));
                              return answer;
                            }});
    }
    const sys::Value reply = bridge("/reqxml?Action=20106" + (c.query.empty() ? std::string() : "&" + c.query));
    EXPECT_EQ(field(reply, "ERRORNO"), c.errorNo) << reply.dump();
    const bool told = c.message && *c.message != "文件名无效";
    EXPECT_EQ(!QZRUIMessageBox::openBoxes().empty(), told) << "the server's message or the failure in a message box";
    if (told && !QZRUIMessageBox::openBoxes().empty()) {
      EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), *c.message);
      QZRUIMessageBox::openBoxes().back()->hide();
    }
    EXPECT_EQ(field(reply, "ERRORMESSAGE"), c.message.value_or("<none>"));
    std::vector<std::string> saved;
    if (sys::isDirectory(folder))
      for (const auto& entry : fs::directory_iterator(folder)) saved.push_back(entry.path().filename().string());
    if (c.file) {
      ASSERT_EQ(saved, std::vector<std::string>{*c.file});
      EXPECT_LE(c.file->size() + std::string(".tmp-XXXXXX").size(), 255u) << "the name and its temporary fit";
      EXPECT_EQ(sys::readFile(folder / *c.file), c.bytes ? c.bytes : fixture);
      EXPECT_EQ(opened, std::vector<std::string>{(folder / *c.file).string()});
    } else {
      EXPECT_TRUE(saved.empty());
      EXPECT_TRUE(opened.empty()) << "nothing announced";
    }
    // Nothing of it is among the loopback server's pages.
    if (sys::isDirectory(qzrHttpfilepath("")))
      for (const auto& entry : fs::recursive_directory_iterator(qzrHttpfilepath("")))
        EXPECT_EQ(entry.path().filename().string().find(kQzrDocumentFilePrefix), std::string::npos) << entry.path();
  }
  // The page a name like "probe.xhtml.d" once planted is not there.
  auto planted = get("/%E6%9F%A5%E7%9C%8B%E8%B5%84%E8%AE%AFprobe.xhtml");
  ASSERT_TRUE(planted);
  EXPECT_EQ(planted->status, 404);
  EXPECT_EQ(planted->body.find("<script>alert"), std::string::npos);
}

// One answer with a title, grids and control characters: the page's reply is the answer's
// JSON form, upper-cased names, "GRID0" from "GRID", rows as arrays.
TEST_F(AjaxBridgeSimTest, TheReplyIsTheAnswersJsonForm) {
  constexpr int kRich = 9002;
  simulator.addHandler({kRich, "rich", [](const sim::SimRequest&) {
                          return sim::SimAnswer()
                              .set("ErrorNo", "0")
                              .set("title", "ti\x01tle\x09")
                              .set("Grid", "a|b|\r\nc\x02" "d|e|\r\n")
                              .set("Grid2", "x|\r\n")
                              .set("Name", "行情");
                        }});
  // What the client parsed from the same answer, taken by a listener beside the bridge.
  struct Listener : qzrSocketDataDelegate {
    using qzrSocketDataDelegate::OnCommNotify;
    std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
      if (answer && answer->GetAction() == kRich) json = answer->GetJsonData();
      return 0;
    }
    std::optional<sys::Value> json;
  };
  auto listener = std::make_shared<Listener>();
  auto trade = qzrMoblieStockComm::getShareInstance();
  trade->addObj(listener);
  const sys::Value reply = bridge("/reqxml?Action=9002");
  trade->removeObj(listener.get());
  ASSERT_TRUE(listener->json);
  EXPECT_EQ(reply, *listener->json);
  EXPECT_EQ(field(reply, "TITLE"), "title");
  EXPECT_EQ(field(reply, "NAME"), "行情");
  EXPECT_EQ(reply.value("GRID0", sys::Value()), (sys::Value{"a|b|", "c\r\nd|e|"}));
  EXPECT_EQ(reply.value("GRID2", sys::Value()), (sys::Value{"x|"}));
}

}  // namespace

namespace {

// With every log bit on, the dictionaries before and after filling, the POST body and the
// JSON answer are logged, and the trade password a placeholder filled in and the session's
// token appear in none of them.
TEST_F(AjaxBridgeSimTest, LogsOfTheBridgeHidePasswordsAndTokens) {
  auto session = std::make_shared<qzrJYLoginInfo>();
  session->setNsAccount("10880001");
  session->setNsPassword("hunter2");
  session->setNTokenIndex(1);
  qzrJYLoginInfo::placeRegisteredRecord(session, 0);
  qzrUserData::getShareClass()->setAccountToken("T0K3N", 0, 1);
  qzrSetLogMask(kQzrLogToFile | kQzrLogErrors | kQzrLogTraffic | kQzrLogDetails);
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  const sys::Value reply =
      bridge("/reqxml?tokentype=0", "Action=" + kEchoText + "&password=%28%24password%29&tradepwd=1");
  settle();
  qzrSetLogMask(0);
  const std::string console = captured.take();
  EXPECT_EQ(field(reply, "ERRORNO"), "0") << reply.dump();
  const auto record = lastOf(kEcho);
  ASSERT_TRUE(record);
  EXPECT_EQ(sent(*record, "password"), std::vector<std::string>{"hunter2"}) << "the placeholder was filled";
  const std::string file = sys::readFile(sys::Home::documentsDir() / "qzrlog.plist").value_or("");
  EXPECT_NE(console.find("替换后"), std::string::npos);
  EXPECT_NE(console.find("ajax应答JSON"), std::string::npos);
  for (const char* secret : {"hunter2", "T0K3N"}) {
    EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    EXPECT_EQ(file.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
