// The links and communication objects against qzr-sim in-process: every role's link opens,
// sends its heartbeat first and gets one request answered; every fault mode of the
// simulator leaves the link usable (or reconnected) and no answer reaches a requester that
// did not ask for it; the HTTP mode goes through the simulator's POST endpoint.
#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_requests_on_way.h"
#include "comm/qzr_server_list_deal.h"
#include "fake_link_server.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"

namespace {

using linktest::pumpUntil;
using linktest::settle;
using sim::Fault;
using sim::Role;

constexpr int kEcho = 9001;

// Echoes the request's text, so a test can tell whose request an answer belongs to.
sim::SimAnswer echo(const sim::SimRequest& request) {
  return sim::SimAnswer().set("ErrorNo", "0").set("Echo", request.field("Text"));
}

// A page-like requester: its own key, its running numbers, and the answers it took as its
// own (request number, echoed text).
struct Requester : qzrSocketDataDelegate {
  using qzrSocketDataDelegate::OnCommNotify;
  Requester(std::string n, std::shared_ptr<qzrMoblieStockComm> c) : name(std::move(n)), comm(std::move(c)) {}

  uint64_t send(int32_t number, const char* action = "9001") {
    sent.push_back(number);
    sys::Value request = {{"Reqno", qzrMakeReqno(key.qzrListenerKey(), number)}, {"Text", text(number)}};
    return comm->onSendDataAction(action, request);
  }
  std::string text(int32_t number) const { return name + "-" + std::to_string(number); }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    for (int32_t number : sent) {
      if (answer && answer->IsIphoneKey(key.qzrListenerKey(), number)) {
        taken.emplace_back(number, answer->GetByName("Echo").value_or("<not text>"));
        lastError = answer->GetErrorNo();
      }
    }
    return 0;
  }
  int takenCount(int32_t number) const {
    int n = 0;
    for (const auto& [taken_number, echoed] : taken) n += taken_number == number;
    return n;
  }

  std::string name;
  std::shared_ptr<qzrMoblieStockComm> comm;
  QzrListenerKey key;
  std::vector<int32_t> sent;
  std::vector<std::pair<int32_t, std::string>> taken;
  int lastError = 0;
};

class LinksSimTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    simulator.addHandler({kEcho, "echo", echo});
    ASSERT_TRUE(simulator.startAllRoles());
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(Role::Trade));
    list->SetHQPort(simulator.port(Role::Quotes));
    list->SetZXPort(simulator.port(Role::Info));
    list->SetKHPort(simulator.port(Role::AccountOpening));
  }
  void TearDown() override {
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    HomeTest::TearDown();
  }

  std::vector<sim::RequestRecord> requestsOf(Role role) const {
    std::vector<sim::RequestRecord> out;
    for (auto& record : simulator.requests()) {
      if (record.request.role == role) out.push_back(record);
    }
    return out;
  }
  static bool isOpen(const std::shared_ptr<qzrMoblieStockComm>& comm) {
    auto link = comm->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  }

  sim::Simulator simulator;
};

TEST_F(LinksSimTest, EveryRoleOpensSendsItsHeartbeatFirstAndGetsARequestAnswered) {
  struct Case {
    const char* name;
    std::shared_ptr<qzrMoblieStockComm> (*get)();
    Role role;
  };
  const Case cases[] = {{"trade", &qzrMoblieStockComm::getShareInstance, Role::Trade},
                        {"quotes", &qzrMoblieStockComm::getSharehqInstance, Role::Quotes},
                        {"info", &qzrMoblieStockComm::getSharezxInstance, Role::Info},
                        {"account-opening", &qzrMoblieStockComm::getSharekhInstance, Role::AccountOpening}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto comm = c.get();
    auto requester = std::make_shared<Requester>(c.name, comm);
    comm->addObj(requester);
    comm->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] { return isOpen(comm) && !requestsOf(c.role).empty(); }));
    EXPECT_EQ(requestsOf(c.role).front().request.action, kQzrHeartbeatAction);
    EXPECT_GT(requester->send(1, "41040"), 0u);
    ASSERT_TRUE(pumpUntil([&] { return requester->takenCount(1) == 1; }));
    EXPECT_EQ(requester->lastError, 0);
    EXPECT_FALSE(comm->hasSendTimer()) << "nothing to ask at a refresh tick: the link stays quiet";
  }
}

// A request is on its way from its send until its answer, the heartbeat not counted; a link
// freed with a request unanswered leaves none counted.
TEST_F(LinksSimTest, ARequestIsOnItsWayFromItsSendUntilItsAnswer) {
  auto comm = qzrMoblieStockComm::getShareInstance();
  auto requester = std::make_shared<Requester>("trade", comm);
  comm->addObj(requester);
  comm->onInitGCDDataSocket();
  ASSERT_TRUE(pumpUntil([&] { return isOpen(comm) && !requestsOf(Role::Trade).empty(); }));
  ASSERT_GT(requester->send(1, "41040"), 0u);
  ASSERT_GT(requester->send(2, "41040"), 0u);
  EXPECT_EQ(qzrRequestsOnTheirWay(), 2u);
  ASSERT_TRUE(pumpUntil([&] { return requester->takenCount(1) == 1 && requester->takenCount(2) == 1; }));
  settle();
  EXPECT_EQ(qzrRequestsOnTheirWay(), 0u);
  ASSERT_GT(requester->send(3, "41040"), 0u);
  EXPECT_EQ(qzrRequestsOnTheirWay(), 1u);
  comm->freeSocketComm();
  EXPECT_EQ(qzrRequestsOnTheirWay(), 0u);
}

// The whole fail-over: a refused address fails twice, the link waits 3 s and asks for the
// next address, the server list moves the quotes link along its list and the communication
// object reconnects there.
TEST_F(LinksSimTest, ASecondFailureMovesTheLinkToTheNextAddressOfTheList) {
  auto list = QZRServerListDeal::getShareClass();
  list->SetServerList("127.0.0.2&127.0.0.1");  // nothing listens on 127.0.0.2
  ASSERT_EQ(list->GetHQAddress(), "127.0.0.2");
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  comm->onInitGCDDataSocket();
  auto link = comm->dataSocket();
  ASSERT_TRUE(link);
  ASSERT_TRUE(pumpUntil([&] { return link->recount() == 2; })) << "refused, reconnected at once, refused again";
  settle();
  EXPECT_EQ(link->hostname(), "127.0.0.2");
  EXPECT_TRUE(simulator.connections(Role::Quotes).empty());
  sys::Clock::advance(3);
  ASSERT_TRUE(pumpUntil([&] { return isOpen(comm); }));
  EXPECT_EQ(link->hostname(), "127.0.0.1");
  EXPECT_EQ(list->GetHQAddress(), "127.0.0.1");
  // The simulator takes the accept on its own thread, possibly after the client's open.
  EXPECT_TRUE(pumpUntil([&] { return simulator.connections(Role::Quotes).size() == 1; }));
}

// A server that accepts and then closes, or answers the heartbeat with an impossible length,
// on every connection: no connection ever counts as good, so the link waits longer after
// each failure instead of reconnecting at once, and a minute costs a handful of connects.
// Once the server behaves, the link comes back by itself.
TEST_F(LinksSimTest, AServerThatFailsEveryConnectionCostsAFewConnectsAMinute) {
  QZRServerListDeal::getShareClass()->SetServerList("127.0.0.1");
  for (Fault fault : {Fault::Close, Fault::Oversized}) {
    SCOPED_TRACE(std::string(sim::faultName(fault)));
    simulator.faults().clear();
    simulator.faults().setForRole(Role::Quotes, {fault, 0, kQzrHeartbeatAction});
    const std::size_t before = requestsOf(Role::Quotes).size();
    auto comm = qzrMoblieStockComm::getSharehqInstance();
    auto requester = std::make_shared<Requester>("q", comm);
    comm->addObj(requester);
    comm->onInitGCDDataSocket();
    sys::MainLoop::shared().runFor(60);
    // Every connection sends the heartbeat first, so heartbeats count connects.
    const std::size_t connects = requestsOf(Role::Quotes).size() - before;
    EXPECT_GE(connects, 4u) << "the link keeps trying";
    EXPECT_LE(connects, 6u);

    simulator.faults().clear();
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return isOpen(comm) && comm->dataSocket()->recount() == 0; }, 60))
        << "back once the server answers";
    EXPECT_GT(requester->send(1), 0u);
    EXPECT_TRUE(pumpUntil([&] { return requester->takenCount(1) == 1; }));
    comm->removeObj(requester.get());
    qzrMoblieStockComm::freeSharehqInstance();
    settle();
  }
}

// The simulator misbehaves on one answer; afterwards the link still serves both requesters,
// each of them only with its own answers. Close and oversized lengths cost a reconnect.
TEST_F(LinksSimTest, EveryFaultModeLeavesTheLinkUsableAndNoAnswerReachesTheWrongRequester) {
  struct Case {
    Fault fault;
    bool firstAnswered;  // the faulty answer still reaches its requester
    bool reconnects;
    int times = 1;       // how often it reaches it
  };
  const Case cases[] = {
      {Fault::Close, false, true},       {Fault::Silent, false, false},   {Fault::Noise, true, false},
      {Fault::Split, true, false},       {Fault::Merge, true, false},     {Fault::ZeroLength, true, false},
      {Fault::BadCheck, false, false},   {Fault::BadInflate, true, false}, {Fault::Oversized, false, true},
      {Fault::WrongReqno, false, false},  {Fault::ReqnoTime, true, false},  {Fault::Delay, true, false},
      {Fault::Twice, true, false, 2}, {Fault::Lost, false, true},
  };
  for (Fault fault : sim::allFaults()) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return c.fault == fault; }))
        << sim::faultName(fault);
  }
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  auto a = std::make_shared<Requester>("a", comm);
  auto b = std::make_shared<Requester>("b", comm);
  comm->addObj(a);
  comm->addObj(b);
  comm->onInitGCDDataSocket();
  ASSERT_TRUE(pumpUntil([&] { return isOpen(comm) && simulator.connections(Role::Quotes).size() == 1; }));

  int32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(sim::faultName(c.fault)));
    const sim::ConnectionId connection = simulator.connections(Role::Quotes).back();
    const std::size_t logged = simulator.requests().size();
    simulator.faults().setForRole(Role::Quotes, {c.fault, 1, kEcho});
    const int32_t first = ++number;
    ASSERT_GT(a->send(first), 0u);
    ASSERT_TRUE(pumpUntil([&] { return simulator.requests().size() > logged; }));
    if (c.reconnects) {
      ASSERT_TRUE(pumpUntil([&] {
        auto open = simulator.connections(Role::Quotes);
        return isOpen(comm) && open.size() == 1 && open.back() > connection;
      })) << "reconnected";
    }
    const int32_t second = ++number;
    ASSERT_GT(a->send(second), 0u);
    ASSERT_GT(b->send(first), 0u) << "the same number under another key";
    ASSERT_TRUE(pumpUntil([&] { return a->takenCount(second) == 1 && b->takenCount(first) == 1; }));
    if (c.firstAnswered) {
      EXPECT_TRUE(pumpUntil([&] { return a->takenCount(first) == c.times; }));
    }
    settle();
    EXPECT_EQ(a->takenCount(first), c.firstAnswered ? c.times : 0);
    EXPECT_EQ(a->takenCount(second), 1);
    EXPECT_EQ(b->takenCount(first), 1);
  }
  // Whatever a requester took was its own: the echoed text names it (a bad-inflate answer
  // arrives without a body, so without a text).
  for (const auto* requester : {a.get(), b.get()}) {
    for (const auto& [taken, echoed] : requester->taken) {
      if (!echoed.empty()) {
        EXPECT_EQ(echoed, requester->text(taken));
      }
    }
  }
}

TEST_F(LinksSimTest, HttpModePostsTheFrameToTheSimulatorAndTheAnswerComesBackThroughTheReader) {
  qzrSetHttpProxySetting(std::string());  // no proxy: straight to the simulator
  qzrSetConnectionMode(kQzrConnModeHttp);
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  auto requester = std::make_shared<Requester>("http", comm);
  comm->addObj(requester);
  comm->onInitGCDDataSocket();
  EXPECT_TRUE(isOpen(comm)) << "open at once in HTTP mode";
  EXPECT_GT(requester->send(1), 0u);
  ASSERT_TRUE(pumpUntil([&] { return requester->takenCount(1) == 1; }));
  EXPECT_EQ(requester->taken.front().second, "http-1");
  const auto records = requestsOf(Role::Quotes);
  ASSERT_EQ(records.size(), 1u) << "no heartbeat in HTTP mode";
  const std::string& head = records.front().httpHead;
  const std::string url = "http://127.0.0.1:" + std::to_string(simulator.port(Role::Quotes));
  EXPECT_EQ(head.rfind("POST / HTTP/1.1\r\n", 0), 0u) << head;
  for (const std::string& line :
       {std::string("Content-Type: application/octet-stream"), std::string("Accept: application/octet-stream, */*"),
        "X-Online-Host: " + url, "Host: " + url,
        std::string("User-Agent: Nolia6230i/2.0 (03.25) Profile/MIDP-2.0 Configuration/CLDC-1.1"),
        std::string("Connection: Keep-Alive")}) {
    EXPECT_NE(head.find("\r\n" + line), std::string::npos) << line;
  }
}

}  // namespace
