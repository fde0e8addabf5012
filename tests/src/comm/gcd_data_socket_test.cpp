// The server link against a fake server on 127.0.0.1: connect and heartbeat, silence,
// failure policy and back-off, balancing and no-network rules, resend package, send tags,
// stream faults, and its thread rules: events on the main thread, never waiting for it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "comm/qzr_answer_budget.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "core/qzr_notification_names.h"
#include "fake_link_server.h"
#include "platform/net/reachability.h"
#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "support/home_fixture.h"

namespace {

using linktest::FakeLinkServer;
using linktest::pumpUntil;
using linktest::settle;

// Stands in for the communication object: records events and sends the heartbeat.
class RecordingDelegate : public qzrSocketDataDelegate {
public:
  std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent* event) override {
    std::lock_guard lock(mutex);
    events.push_back(eventType);
    offMain += !sys::MainLoop::isMainThread();
    if (eventType == kQzrEventAnswer && event && event->data) {
      answerActions.push_back(static_cast<uint16_t>(static_cast<uint8_t>(event->data[0]) |
                                                    static_cast<uint8_t>(event->data[1]) << 8));
      answerBytes += event->total;
      if (keepAnswers) answers.emplace_back(event->data, event->total);
    }
    if (eventType == kQzrEventWritten && event) writtenTags.push_back(static_cast<int64_t>(event->transmited));
    return 0;
  }
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse*, const qzrMessageEvent*) override { return std::nullopt; }
  std::optional<uint64_t> OnRequestOnline() override {
    offMain += !sys::MainLoop::isMainThread();
    if (auto l = link.lock()) {
      sys::Value dict = {{"Action", "46"}};
      l->onSendData("", "", dict);
    }
    return 1;
  }
  bool wantsWriteEvents() const override { return writes; }
  int count(int64_t type) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto e : events) n += e == type;
    return n;
  }
  std::vector<std::string> answerBuffers() {
    std::lock_guard lock(mutex);
    return answers;
  }
  std::mutex mutex;
  std::vector<int64_t> events;
  std::vector<std::string> answers;
  bool keepAnswers = true;  // off: only the actions and sizes of answers are kept
  std::vector<uint16_t> answerActions;
  uint64_t answerBytes = 0;
  std::vector<int64_t> writtenTags;
  bool writes = true;  // asks for the write-completed events
  int offMain = 0;  // calls that did not come on the main thread
  std::weak_ptr<qzrGCDDataSocket> link;
};

class LinkTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    server = FakeLinkServer::start();
    server->setResponder(linktest::answerHeartbeat);
  }
  void TearDown() override {
    if (link) link->freeDataSocket();
    settle();
    EXPECT_EQ(delegate->offMain, 0) << "every delegate call comes on the main thread";
    link.reset();
    server.reset();
    HomeTest::TearDown();
  }

  std::shared_ptr<qzrGCDDataSocket> makeLink(int32_t type, int port = 0) {
    link = qzrGCDDataSocket::initwithHost("127.0.0.1", port ? port : server->port(), type, delegate);
    delegate->link = link;
    return link;
  }
  // Connects and waits until both ends have the connection: the client sees its connect
  // complete before the server's thread has taken the accept, and whatever the server is told
  // to send or drop before that would miss the connection.
  bool connectAndOpen() {
    link->onConnect();
    // The heartbeat timer starts right after the open event has been handled.
    const bool open = pumpUntil([&] {
      return delegate->count(kQzrEventOpen) >= 1 && (link->hasHeartbeatTimer() || (link->getnTranstype() & 4)) &&
             server->connectionCount() >= 1;
    });
    settle();  // the heartbeat and its answer are through: bytes sent next arrive alone
    return open;
  }

  std::shared_ptr<FakeLinkServer> server;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<qzrGCDDataSocket> link;
};

TEST_F(LinkTest, ConnectOpensTheLinkAndSendsAHeartbeatFirst) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  EXPECT_EQ(link->sessionflag(), kQzrLinkOpen);
  ASSERT_TRUE(pumpUntil([&] { return server->countAction(46) == 1; }));
  EXPECT_EQ(server->requests().front().action, 46);
  EXPECT_TRUE(link->hasHeartbeatTimer());
}

// Each state the main thread learns of is told once, on the main thread, with the link: the
// connect, the open, the failure when the server drops it, and the free.
TEST_F(LinkTest, EveryStateChangeIsToldOnTheMainThread) {
  makeLink(kQzrLinkQuotes);
  std::vector<uint32_t> told;
  int otherObjects = 0, offMain = 0;
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrLinkStateChangedNotification, [&](const sys::Notification& n) {
        offMain += !sys::MainLoop::isMainThread();
        if (n.object.asObject().get() != link.get()) {
          ++otherObjects;
          return;
        }
        told.push_back(n.userInfo().value(kQzrLinkStateKey, 0u));
      });
  ASSERT_TRUE(connectAndOpen());
  EXPECT_EQ(told, (std::vector<uint32_t>{kQzrLinkConnecting, kQzrLinkOpen}));
  server->stopListening();
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return !told.empty() && told.back() == kQzrLinkFailed; }));
  settle();
  const std::size_t beforeFree = told.size();
  link->freeDataSocket();
  settle();
  ASSERT_EQ(told.size(), beforeFree + 1);
  EXPECT_EQ(told.back(), kQzrLinkClosed);
  EXPECT_EQ(otherObjects, 0);
  EXPECT_EQ(offMain, 0);
}

TEST_F(LinkTest, HeartbeatEverySixtySeconds) {
  makeLink(kQzrLinkTrade);
  ASSERT_TRUE(connectAndOpen());
  ASSERT_TRUE(pumpUntil([&] { return server->countAction(46) == 1; }));
  sys::Clock::advance(59);
  settle();
  EXPECT_EQ(server->countAction(46), 1);
  sys::Clock::advance(1);
  EXPECT_TRUE(pumpUntil([&] { return server->countAction(46) == 2; }));
  sys::Clock::advance(60);
  EXPECT_TRUE(pumpUntil([&] { return server->countAction(46) == 3; }));
  EXPECT_EQ(server->connectionCount(), 1);
}

// The heartbeat ticks 60 s, 120 s, 180 s after the open; the first tick that finds more than
// 120 s since the last received bytes reconnects, and no earlier one does.
struct SilenceCase {
  const char* name;
  double bytesAt;  // seconds after the open when the server last sent bytes (0: never)
};

class LinkSilenceTest : public LinkTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(LinkSilenceTest, TheFirstTickAfterMoreThanTwoMinutesOfSilenceReconnects) {
  server->setResponder({});  // not even the heartbeat is answered
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  const double bytesAt = GetParam().bytesAt;
  double now = 0;
  if (bytesAt > 0) {
    sys::Clock::advance(bytesAt);
    now = bytesAt;
    server->sendRaw(linktest::answerFrame(1000, {{"Name", "alive"}}));
    ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventAnswer) == 1; }));
  }
  for (int tick = 1; tick <= 3; ++tick) {
    sys::Clock::advance(60 * tick - now);
    now = 60 * tick;
    ASSERT_TRUE(pumpUntil([&] { return server->countAction(46) >= tick + 1; }));
    SCOPED_TRACE(testing::Message() << now - bytesAt << " s of silence at the tick");
    if (now - bytesAt > 120) {
      EXPECT_TRUE(pumpUntil([&] { return server->connectionCount() == 2; }));
      EXPECT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 2; }));
      EXPECT_EQ(delegate->count(kQzrEventConnectFail), 0);
      return;
    }
    settle();
    EXPECT_EQ(server->connectionCount(), 1);
  }
  ADD_FAILURE() << "no tick found the silence";
}

INSTANTIATE_TEST_SUITE_P(Ticks, LinkSilenceTest,
                         ::testing::Values(SilenceCase{"ExactlyTwoMinutesIsNotTooLong", 0},
                                           SilenceCase{"HalfASecondOverTwoMinutesIsTooLong", 59.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, AnswersKeepTheLinkAlive) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  for (int tick = 1; tick <= 4; ++tick) {
    sys::Clock::advance(60);
    ASSERT_TRUE(pumpUntil([&] { return server->countAction(46) == tick + 1; }));
    settle();
  }
  EXPECT_EQ(server->connectionCount(), 1);
}

TEST_F(LinkTest, ANewConnectionAfterALongOutageIsNotDroppedForOldSilence) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  server->stopListening();
  server->dropConnections();
  // The immediate reconnect is refused; the link then waits for a new address.
  ASSERT_TRUE(pumpUntil([&] { return link->sessionflag() == kQzrLinkFailed && link->recount() >= 2; }));
  sys::Clock::advance(300);
  server->listenAgain();
  link->onDisReconnect();
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 2; }));
  settle();
  EXPECT_EQ(server->connectionCount(), 2);
  EXPECT_EQ(link->sessionflag(), kQzrLinkOpen);
}

TEST_F(LinkTest, FirstFailureReconnectsAtOnceLaterOnesWaitAndAskForTheNextAddress) {
  std::atomic<int> asked{0};
  std::string askedType;
  auto token = sys::NotificationCenter::shared().addObserver(kQzrNotifiOnGetServerAddPort,
                                                             [&](const sys::Notification& n) {
                                                               askedType = n.object.asText();
                                                               ++asked;
                                                             });
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 2; })) << "reconnected at once";
  // The server counts the accept on its own thread; it may lag behind the client's open.
  EXPECT_TRUE(pumpUntil([&] { return server->connectionCount() == 2; }));
  EXPECT_TRUE(pumpUntil([&] { return link->recount() == 0; }));

  // The drop is the first failure since the open: an immediate reconnect, which is refused.
  // That second failure waits: no connect is tried (the count stays at 2) and no address is
  // asked for until 3 s have passed.
  server->stopListening();
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return link->recount() == 2; }));
  settle();
  EXPECT_EQ(link->recount(), 2) << "the second failure reconnected at once";
  EXPECT_EQ(asked, 0);
  sys::Clock::advance(2.9);
  settle();
  EXPECT_EQ(asked, 0);
  sys::Clock::advance(0.1);
  EXPECT_TRUE(pumpUntil([&] { return asked == 1; }));
  EXPECT_EQ(askedType, "16");
  EXPECT_EQ(delegate->count(kQzrEventConnectFail), 0);
}

// A server that drops every connection before answering (it closes on the heartbeat): each
// drop is a failure, since a connection counts as good only from its first whole answer.
// The first one reconnects at once; after each later one the link waits before it asks for
// the next address, 3 s and then twice as long each time, up to 30 s. One answer makes the
// connection good again, and the next drop reconnects at once.
TEST_F(LinkTest, DropsBeforeTheFirstAnswerAreFailuresThatBackOff) {
  constexpr std::size_t kAsks = 6;
  std::vector<double> asked;
  auto token = sys::NotificationCenter::shared().addObserver(kQzrNotifiOnGetServerAddPort,
                                                             [&](const sys::Notification&) {
                                                               asked.push_back(sys::Clock::now());
                                                               // What the communication object does
                                                               // with the next address.
                                                               if (asked.size() < kAsks) link->onDisReconnect();
                                                             });
  server->setDropOn(kQzrHeartbeatAction);
  makeLink(kQzrLinkQuotes);
  const double start = sys::Clock::now();
  link->onConnect();
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return asked.size() == kAsks; }, 300));
  settle();
  const double expected[kAsks] = {3, 9, 21, 45, 75, 105};
  for (std::size_t i = 0; i < kAsks; ++i) EXPECT_NEAR(asked[i] - start, expected[i], 1e-6) << i;
  EXPECT_EQ(server->connectionCount(), 7) << "one connect at once, then one after each wait";
  EXPECT_EQ(link->recount(), 7);

  server->setDropOn(0);
  link->onDisReconnect();
  ASSERT_TRUE(pumpUntil([&] { return link->recount() == 0; })) << "answered: good";
  const int connects = server->connectionCount();
  const double now = sys::Clock::now();
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return server->connectionCount() == connects + 1 && link->recount() == 0; }));
  EXPECT_EQ(sys::Clock::now(), now) << "no wait after a good connection";
  EXPECT_EQ(asked.size(), kAsks);
}

TEST_F(LinkTest, FailoverWaitDoublesUpToThirtySeconds) {
  const std::pair<int32_t, double> cases[] = {{1, 3}, {2, 6}, {3, 12}, {4, 24}, {5, 30}, {6, 30}, {1000, 30}};
  for (const auto& [failures, wait] : cases) EXPECT_EQ(qzrGCDDataSocket::failoverWait(failures), wait) << failures;
}

// The link's queue hands answers to the main loop and goes on: a main thread that is busy
// (here: not pumping at all) holds up neither the reading nor the other answers.
// The queue's news that the link is open reaches the main thread through the main loop; a
// request sent before that news has run (here: the main thread does not pump at all) is
// still written, since the queue says the link is open.
TEST_F(LinkTest, ARequestSentBeforeTheOpenNewsReachedTheMainThreadIsWritten) {
  makeLink(kQzrLinkQuotes);
  link->onConnect();
  ASSERT_TRUE(sys::Activity::waitUntil([&] { return link->sessionflag() == kQzrLinkOpen; }, 10));
  EXPECT_EQ(delegate->count(kQzrEventOpen), 0) << "the open event waits on the main loop";
  sys::Value request = {{"Action", "1000"}, {"Code", "600000"}};
  EXPECT_GT(link->onSendData("", "", request), 0u);
  EXPECT_TRUE(pumpUntil([&] { return server->countAction(1000) == 1; }));
}

TEST_F(LinkTest, AnswersGoToTheMainLoopWithoutTheLinkWaitingForIt) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  settle();
  const int before = delegate->count(kQzrEventAnswer);
  std::string three;
  for (uint16_t action : {1000, 1001, 1002}) three += linktest::answerFrame(action, {{"Name", "n"}});
  server->sendRaw(three);
  EXPECT_TRUE(sys::Activity::waitUntil([] { return sys::MainLoop::shared().pendingCount() >= 3; }, 10))
      << "all three read and handed over while the main thread does not run";
  EXPECT_EQ(delegate->count(kQzrEventAnswer), before);
  EXPECT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventAnswer) == before + 3; }));
}

// A server that floods small compressed answers, each opening into 1 MiB, while the main
// thread is busy: the link opens answers only while the answers in flight stay under the
// budget's cap, then stops reading; every answer still arrives, whole and in order, once the
// main thread takes them.
TEST_F(LinkTest, AFloodOfCompressedAnswersIsOpenedOnlyWithinTheBudget) {
  delegate->keepAnswers = false;
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  settle();
  QzrAnswerBudget& budget = QzrAnswerBudget::shared();
  ASSERT_EQ(budget.inFlight(), 0u);
  budget.resetPeak();
  constexpr int kAnswers = 120;
  const std::string fill(kQzrMaxRawLength - 64, 'x');
  std::string flood;
  for (int i = 0; i < kAnswers; ++i) flood += linktest::answerFrame(static_cast<uint16_t>(2000 + i), {{"Fill", fill}});
  ASSERT_LT(flood.size(), std::size_t{1} << 20) << "the answers travel compressed";
  const std::size_t before = delegate->answerActions.size();
  server->sendRaw(std::move(flood));

  EXPECT_TRUE(sys::Activity::waitUntil([&] { return budget.waiting() > 0; }, 10))
      << "the link waits for room while the main thread does not run";
  EXPECT_LE(budget.peak(), budget.cap());
  EXPECT_GE(budget.peak(), budget.cap() / 2) << "answers up to the cap went on";
  EXPECT_EQ(delegate->answerActions.size(), before);

  ASSERT_TRUE(pumpUntil([&] { return delegate->answerActions.size() == before + kAnswers; }, 30));
  settle();
  EXPECT_LE(budget.peak(), budget.cap());
  EXPECT_EQ(budget.inFlight(), 0u);
  std::vector<uint16_t> expected;
  for (int i = 0; i < kAnswers; ++i) expected.push_back(static_cast<uint16_t>(2000 + i));
  EXPECT_EQ(std::vector<uint16_t>(delegate->answerActions.begin() + static_cast<std::ptrdiff_t>(before),
                                  delegate->answerActions.end()),
            expected);
  EXPECT_GE(delegate->answerBytes, uint64_t{kAnswers} * fill.size());
  // The link reads again: a later answer arrives.
  server->sendRaw(linktest::answerFrame(1002, {{"Name", "after"}}));
  EXPECT_TRUE(pumpUntil([&] { return delegate->answerActions.size() == before + kAnswers + 1; }));
}

// Another test program's client may reach the fake server's port (one that reconnects to a
// port it used before, which this server took since). The server closes that connection, so
// what a test sends still goes to its link.
TEST_F(LinkTest, TheFakeServerServesOnlyThisProgramsLinks) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  ASSERT_EQ(server->connectionCount(), 1);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server->port()));
  int connected[2];
  ASSERT_EQ(::pipe(connected), 0);
  const pid_t stranger = ::fork();
  if (stranger == 0) {
    // The child of a process with threads: only calls safe there; it keeps its connection
    // until it is killed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const char done = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (::write(connected[1], &done, 1) == 1 && done) ::pause();
    ::_exit(0);
  }
  ASSERT_GT(stranger, 0);
  struct Ended {
    pid_t pid;
    ~Ended() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  };
  {
    const Ended ended{stranger};
    ::close(connected[1]);
    char done = 0;
    const bool told = ::read(connected[0], &done, 1) == 1;
    ::close(connected[0]);
    ASSERT_TRUE(told && done) << "the other program's connect";
    settle();  // the server has taken the connection from its queue
    EXPECT_EQ(server->connectionCount(), 1) << "the other program's connection is none of this test's";
  }

  const int before = delegate->count(kQzrEventAnswer);
  server->sendRaw(linktest::answerFrame(1002, {{"Name", "for the link"}}));
  EXPECT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventAnswer) == before + 1; }));
}

// Room comes back while one chunk is being opened, just after its first answer found none:
// that answer is held, and the second, read from the same chunk with room now free, waits
// behind it instead of overtaking it. Both arrive, in the order they came.
TEST_F(LinkTest, AHeldAnswerKeepsItsPlaceWhenRoomComesBackWithinItsChunk) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  settle();
  QzrAnswerBudget& budget = QzrAnswerBudget::shared();
  ASSERT_EQ(budget.inFlight(), 0u);
  std::shared_ptr<QzrAnswerBudget::Room> full = budget.take(budget.cap(), nullptr);
  ASSERT_TRUE(full) << "the whole budget is in flight";
  int refused = 0;
  budget.setTakeObserver([&](std::size_t, bool given) {
    if (!given && ++refused == 1) full.reset();  // room back between the chunk's two payloads
  });
  struct ObserverGone {
    ~ObserverGone() { QzrAnswerBudget::shared().setTakeObserver({}); }
  } observerGone;
  const std::size_t before = delegate->count(kQzrEventAnswer);
  const std::string chunk = linktest::answerFrame(3001, {{"Name", std::string(40, 'a')}}) +
                            linktest::answerFrame(3002, {{"Name", std::string(40, 'b')}});
  link->dataSocketQueue()->sync([&] { link->ReceiveData(chunk); });
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventAnswer) == static_cast<int>(before) + 2; }));
  settle();
  EXPECT_EQ(refused, 1) << "the first payload was refused, the second not even asked for";
  std::vector<uint16_t> actions;
  {
    std::lock_guard lock(delegate->mutex);
    actions.assign(delegate->answerActions.end() - 2, delegate->answerActions.end());
  }
  EXPECT_EQ(actions, (std::vector<uint16_t>{3001, 3002}));
  EXPECT_EQ(budget.inFlight(), 0u);
}

// Each operation states where it runs; a call from elsewhere stops the process at once
// instead of racing on the link's state.
TEST_F(LinkTest, OperationsCalledOffTheirThreadStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  makeLink(kQzrLinkQuotes);
  EXPECT_DEATH(std::thread([&] { link->onConnect(); }).join(),
               "thread rule broken: qzrGCDDataSocket::onConnect must run on the main thread");
  sys::Value request = {{"Action", "1000"}};
  EXPECT_DEATH(std::thread([&] { link->onSendData("", "", request); }).join(),
               "qzrGCDDataSocket::onSendData must run on the main thread");
  EXPECT_DEATH(link->ReceiveData("x"), "qzrGCDDataSocket::ReceiveData must run on its queue");
  EXPECT_DEATH(link->onSendHostData("x", 2), "qzrGCDDataSocket::onSendHostData must run on its queue");
}

// The dropped connection's "disconnected" arrives after the new connection is open; taken
// for a failure of the new one, it would fail the link and reconnect once more.
TEST_F(LinkTest, AForcedReconnectIgnoresTheDroppedConnectionsLateCallbacks) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  EXPECT_TRUE(link->onDisReconnect());
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 2 && server->connectionCount() == 2; }));
  settle();
  EXPECT_EQ(server->connectionCount(), 2);
  EXPECT_EQ(link->sessionflag(), kQzrLinkOpen);
  EXPECT_EQ(link->recount(), 0);
  EXPECT_EQ(delegate->count(kQzrEventConnectFail), 0);
}

TEST_F(LinkTest, BalancingLinkNeverReconnectsByItself) {
  makeLink(kQzrLinkBalancing);
  ASSERT_TRUE(connectAndOpen());
  EXPECT_FALSE(link->hasHeartbeatTimer());
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventConnectFail) == 1; }));
  settle();
  sys::Clock::advance(10);
  settle();
  EXPECT_EQ(server->connectionCount(), 1);
  EXPECT_EQ(server->countAction(46), 0) << "no heartbeat on the balancing link";
}

TEST_F(LinkTest, NoReconnectWhileTheNetworkIsUnreachable) {
  net::Reachability::makeShared();
  makeLink(kQzrLinkTrade);
  ASSERT_TRUE(connectAndOpen());
  net::Reachability::shared()->setStatus(net::Reachability::Status::NotReachable);
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventConnectFail) == 1; }));
  settle();
  sys::Clock::advance(10);
  settle();
  EXPECT_EQ(server->connectionCount(), 1);
  EXPECT_FALSE(link->hasHeartbeatTimer());
}

TEST_F(LinkTest, ResendPackageIsWrittenAfterReconnectUntilOneWriteCompletes) {
  makeLink(kQzrLinkTrade);
  ASSERT_TRUE(connectAndOpen());
  server->stopListening();
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return link->recount() == 2; }));

  sys::Value order = {{"Action", "303"}, {"qzrIphoneReSend", "1"}, {"Code", "600000"}};
  EXPECT_EQ(link->onSendData("", "", order), 0u) << "not connected: nothing written";
  auto package = link->sendpack();
  ASSERT_TRUE(package);
  const int64_t firstTag = package->tag();
  EXPECT_GT(firstTag, 0);
  // The send started a connect; it is refused before the server listens again (were it
  // still on its way, it could open a connection that the forced reconnect below drops
  // before its write is confirmed).
  settle();
  EXPECT_EQ(server->countAction(303), 0);

  server->listenAgain();
  link->onDisReconnect();  // what the communication object does on a new address
  ASSERT_TRUE(pumpUntil([&] { return server->countAction(303) == 1; }));
  EXPECT_TRUE(pumpUntil([&] { return link->sendpack() == nullptr; })) << "dropped after its write completed";
  settle();  // the written event follows the drop, through the main loop
  EXPECT_EQ(package->count(), 1);
  {
    std::lock_guard lock(delegate->mutex);
    EXPECT_NE(std::find(delegate->writtenTags.begin(), delegate->writtenTags.end(), firstTag),
              delegate->writtenTags.end())
        << "written again with its first tag";
  }
  server->dropConnections();
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 3; }));
  settle();
  EXPECT_EQ(server->countAction(303), 1) << "not sent again once written";
}

// Only a reconnect resends: the connect that a send starts on a link that was never open
// sends the heartbeat, not the kept request.
TEST_F(LinkTest, AResendRequestMadeBeforeTheFirstConnectIsNotSentWhenTheLinkOpens) {
  makeLink(kQzrLinkTrade);
  sys::Value order = {{"Action", "303"}, {"qzrIphoneReSend", "1"}, {"Code", "600000"}};
  EXPECT_EQ(link->onSendData("", "", order), 0u);
  EXPECT_TRUE(link->sendpack());
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return server->countAction(46) == 1; }));
  settle();
  EXPECT_EQ(server->countAction(303), 0);
}

TEST_F(LinkTest, SendTagsCountUpAndAreZeroWhenNotConnected) {
  makeLink(kQzrLinkQuotes);
  sys::Value request = {{"Action", "1000"}};
  EXPECT_EQ(link->onSendData("", "", request), 0u);
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 1; })) << "the send started a connect";
  uint64_t last = 0;
  for (int i = 0; i < 3; ++i) {
    sys::Value r = {{"Action", "1000"}};
    const uint64_t tag = link->onSendData("", "", r);
    EXPECT_GT(tag, last);
    last = tag;
  }
  EXPECT_TRUE(pumpUntil([&] { return server->countAction(1000) == 3; }));
}

// The write-completed event costs the main loop a wake-up per request: a delegate that has
// no use for it (the communication object) is spared it; the writes go out all the same.
TEST_F(LinkTest, WriteEventsReachOnlyADelegateThatWantsThem) {
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted ? "wanted" : "not wanted");
    delegate = std::make_shared<RecordingDelegate>();
    delegate->writes = wanted;
    makeLink(kQzrLinkQuotes);
    ASSERT_TRUE(connectAndOpen());
    const int before = server->countAction(1000);
    std::vector<int64_t> tags;
    for (int i = 0; i < 2; ++i) {
      sys::Value request = {{"Action", "1000"}};
      tags.push_back(static_cast<int64_t>(link->onSendData("", "", request)));
    }
    ASSERT_TRUE(pumpUntil([&] { return server->countAction(1000) == before + 2; }));
    settle();
    std::lock_guard lock(delegate->mutex);
    for (int64_t tag : tags) {
      EXPECT_EQ(std::count(delegate->writtenTags.begin(), delegate->writtenTags.end(), tag), wanted ? 1 : 0);
    }
    link->freeDataSocket();
  }
}

TEST_F(LinkTest, ConnectWithoutHostOrPortGivesNoServer) {
  link = std::make_shared<qzrGCDDataSocket>();
  link->setTransType(kQzrLinkQuotes);
  EXPECT_FALSE(link->onConnect());
  EXPECT_EQ(link->sessionflag(), kQzrLinkNoServer);
  link->setHost("127.0.0.1", 0);
  EXPECT_FALSE(link->onConnect());
  EXPECT_EQ(link->sessionflag(), kQzrLinkNoServer);
}

TEST_F(LinkTest, ConnectionModeOffConnectsAndSendsNothing) {
  qzrSetConnectionMode(kQzrConnModeOff);
  makeLink(kQzrLinkQuotes);
  EXPECT_FALSE(link->onConnect());
  EXPECT_EQ(link->SendDataToSocket("xx", false), 0u);
  settle();
  EXPECT_EQ(server->connectionCount(), 0);
}

TEST_F(LinkTest, AFreedLinkReportsNothingMore) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  link->freeDataSocket();
  server->dropConnections();
  settle();
  EXPECT_EQ(link->sessionflag(), kQzrLinkClosed);
  EXPECT_EQ(delegate->count(kQzrEventConnectFail), 0);
  EXPECT_EQ(server->connectionCount(), 1);
}

// Stream faults from the server leave the link usable (or reconnected), and answers reach
// the delegate whole, once, in order.
struct StreamCase {
  const char* name;
  std::function<void(FakeLinkServer&, const std::string& a, const std::string& b)> send;
  int answers;     // answers expected
  bool reconnect;  // the stream fault drops the connection
};

class LinkStreamTest : public LinkTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(LinkStreamTest, FaultLeavesTheLinkUsable) {
  makeLink(kQzrLinkQuotes);
  ASSERT_TRUE(connectAndOpen());
  const std::string a = linktest::answerFrame(1000, {{"Name", "first"}}, "1=1=0=1=0=0");
  const std::string b = linktest::answerFrame(1001, {{"Name", "second"}}, "1=2=0=1=0=0");
  GetParam().send(*server, a, b);
  if (GetParam().reconnect) {
    ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventOpen) == 2; }));
    ASSERT_TRUE(pumpUntil([&] { return server->connectionCount() == 2; })) << "the new connection, server side";
  }
  ASSERT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventAnswer) >= GetParam().answers; }));
  settle();
  EXPECT_EQ(delegate->count(kQzrEventAnswer), GetParam().answers);
  // Still usable: a fresh answer arrives.
  const int before = delegate->count(kQzrEventAnswer);
  server->sendRaw(linktest::answerFrame(1002, {{"Name", "after"}}));
  EXPECT_TRUE(pumpUntil([&] { return delegate->count(kQzrEventAnswer) == before + 1; }));
}

std::string split(const std::string& s, std::size_t at) { return s.substr(0, at); }

INSTANTIATE_TEST_SUITE_P(
    Faults, LinkStreamTest,
    ::testing::Values(
        StreamCase{"TwoFramesInOneChunk", [](FakeLinkServer& s, auto& a, auto& b) { s.sendRaw(a + b); }, 2, false},
        StreamCase{"NoiseBeforeAFrame", [](FakeLinkServer& s, auto& a, auto&) { s.sendRaw("noise!!" + a); }, 1,
                   false},
        StreamCase{"FrameSplitAfterItsLengthField",
                   [](FakeLinkServer& s, auto& a, auto&) {
                     s.sendRaw(split(a, 6));
                     settle();  // the link has read the first piece on its own
                     s.sendRaw(a.substr(6));
                   },
                   1, false},
        StreamCase{"BadCheckBytesAreDropped",
                   [](FakeLinkServer& s, auto& a, auto& b) {
                     std::string bad = a;
                     bad[bad.size() - 1] ^= 0x5A;
                     s.sendRaw(bad + b);
                   },
                   1, false},
        StreamCase{"EmptyFrameIsConsumed",
                   [](FakeLinkServer& s, auto& a, auto&) { s.sendRaw(std::string("\xDD\x07\0\0\0\0", 6) + a); }, 1,
                   false},
        StreamCase{"OversizedLengthDropsTheConnection",
                   [](FakeLinkServer& s, auto&, auto&) { s.sendRaw(std::string("\xDD\x07\xFF\xFF\xFF\x7F", 6)); },
                   0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
