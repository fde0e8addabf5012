// qzr-sim's serving path under requests that once stalled it and clients that misbehave:
// long K-line cycles and slow handlers hold up no other connection or role; connections,
// bytes held per connection and silence are bounded; the request log stays bounded (and can
// go to a file without secrets); a heartbeat with wrong check bytes is dropped.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "comm/qzr_frame.h"
#include "comm/qzr_link_token.h"
#include "loopback_client.h"
#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/crypto.h"
#include "sim/engine/sim_role_loop.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"
#include "support/temp_dir.h"

namespace {

using simtest::LoopbackClient;

constexpr int kServingQuotesLink = 16;
constexpr int kServingTradeLink = 1;
constexpr int kServingEcho = 9001;
constexpr int kServingSlow = 9002;
constexpr int kServingBlob = 9003;

sim::SimAnswer servingEcho(const sim::SimRequest& request) {
  return sim::SimAnswer().set("ErrorNo", "0").set("Echo", request.field("Text"));
}

// An answer of Size bytes that do not compress.
sim::SimAnswer servingBlob(const sim::SimRequest& request) {
  std::mt19937 random(7);
  std::string bytes(static_cast<std::size_t>(std::atoi(request.field("Size").c_str())), '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return sim::SimAnswer().set("ErrorNo", "0").set("Blob", bytes);
}

std::shared_ptr<LoopbackClient> servingClient(const sim::Simulator& simulator, sim::Role role, int linkType) {
  auto client = LoopbackClient::create(linkType);
  EXPECT_TRUE(client->connect(simulator.port(role)));
  return client;
}

void resetServingTokens() { QzrLinkTokenTable::shared().reset(); }

// Connects a plain socket to the port on 127.0.0.1 (blocking); false when refused.
bool servingConnect(int fd, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The number of bars in a K-line answer (24 bytes each in its Base64 grid).
std::size_t servingBars(const qzrNewMSParse& answer) {
  return sys::base64Decode(answer.GetByName("Grid").value_or("")).value_or("").size() / 24;
}

// Requests that once sent the market generator into an endless loop (a custom minute cycle
// longer than a trading day) or kept it busy for seconds (a custom day cycle of ten million
// days) are answered, and meanwhile a heartbeat on another role is answered too.
TEST(SimServing, LongCustomCyclesAreAnsweredWhileOtherRolesAnswer) {
  resetServingTokens();
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  auto quotes = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  auto trade = servingClient(simulator, sim::Role::Trade, kServingTradeLink);
  auto kline = [&](std::int32_t number, const char* cycle, const char* length) {
    quotes->send(64, number,
                 {{"StockCode", "600519"}, {"StartPos", "0"}, {"MaxCount", "600"}, {"StockIndex", cycle}, {"Volume", length}});
  };
  kline(1, "8", "242");
  kline(2, "7", "10000000");
  kline(3, "8", "999999999999999999999");
  trade->send(kQzrHeartbeatAction, 1);
  ASSERT_TRUE(trade->waitUntil([&] { return trade->heartbeatsLocked() == 1; }));
  for (std::int32_t number : {1, 2, 3}) {
    ASSERT_TRUE(quotes->waitForAnswers(number)) << number;
  }
  EXPECT_EQ(quotes->answersTo(1)[0].answer->GetErrorNo(), 0);
  EXPECT_EQ(servingBars(*quotes->answersTo(1)[0].answer), 600u);
  EXPECT_EQ(servingBars(*quotes->answersTo(2)[0].answer), 1u);
  EXPECT_EQ(servingBars(*quotes->answersTo(3)[0].answer), 1u);
  resetServingTokens();
}

// A handler that does not return holds up only the connection that asked: another
// connection of the same role and other roles keep getting answers.
TEST(SimServing, ASlowHandlerHoldsUpNoOtherConnection) {
  resetServingTokens();
  sim::Simulator simulator;
  // Declared after the simulator, so it opens (also when an assertion ends the test early)
  // before the simulator waits for its handler threads.
  struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened = promise.get_future().share();
    std::once_flag once;
    void open() { std::call_once(once, [this] { promise.set_value(); }); }
    ~Gate() { open(); }
  } gate;
  std::atomic<int> started{0};
  simulator.addHandler({kServingSlow, "slow", [&started, opened = gate.opened](const sim::SimRequest& request) {
                          ++started;
                          opened.wait();
                          return servingEcho(request);
                        }});
  simulator.addHandler({kServingEcho, "echo", servingEcho});
  ASSERT_TRUE(simulator.startAllRoles());

  auto slow = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  auto other = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  auto trade = servingClient(simulator, sim::Role::Trade, kServingTradeLink);
  slow->send(kServingSlow, 1, {{"Text", "slow"}});
  slow->send(kServingEcho, 2, {{"Text", "after the slow one"}});
  ASSERT_TRUE(sys::Activity::waitUntil([&] { return started.load() == 1; }, 10));

  other->send(kQzrHeartbeatAction, 1);
  other->send(kServingEcho, 2, {{"Text", "other"}});
  trade->send(kQzrHeartbeatAction, 1);
  trade->send(kServingEcho, 2, {{"Text", "trade"}});
  ASSERT_TRUE(other->waitUntil([&] { return other->heartbeatsLocked() == 1; }));
  ASSERT_TRUE(other->waitForAnswers(2));
  ASSERT_TRUE(trade->waitUntil([&] { return trade->heartbeatsLocked() == 1; }));
  ASSERT_TRUE(trade->waitForAnswers(2));
  EXPECT_EQ(started.load(), 1) << "the slow handler is still running";
  EXPECT_TRUE(slow->answersTo(1).empty());

  gate.open();
  ASSERT_TRUE(slow->waitForAnswers(1));
  ASSERT_TRUE(slow->waitForAnswers(2));
  // The connection's answers keep its requests' order.
  const auto routed = slow->routed();
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0].number, 1);
  EXPECT_EQ(routed[1].number, 2);
  resetServingTokens();
}

TEST(SimServing, TheRequestLogKeepsTheNewestAndCountsAll) {
  resetServingTokens();
  sim::SimLimits limits;
  limits.requestRingSize = 5;
  sim::Simulator simulator(limits);
  simulator.addHandler({kServingEcho, "echo", servingEcho});
  ASSERT_TRUE(simulator.startAllRoles());
  auto client = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  for (std::int32_t number = 1; number <= 8; ++number) {
    client->send(kServingEcho, number, {{"Text", std::to_string(number)}});
    ASSERT_TRUE(client->waitForAnswers(number));
  }
  EXPECT_EQ(simulator.requestCount(), 8u);
  const auto log = simulator.requests();
  ASSERT_EQ(log.size(), 5u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].request.field("Text"), std::to_string(i + 4));
  }
  resetServingTokens();
}

TEST(SimServing, TheRequestLogFileHidesTokensAndSecrets) {
  resetServingTokens();
  qzrtest::TempDir dir;
  const auto path = dir.path() / "requests.log";
  sim::Simulator simulator;
  simulator.addHandler({kServingEcho, "echo", servingEcho});
  ASSERT_TRUE(simulator.openRequestLog(path.string()));
  std::string error;
  EXPECT_FALSE(simulator.openRequestLog((dir.path() / "none" / "x.log").string(), &error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(simulator.startAllRoles());
  auto client = servingClient(simulator, sim::Role::Trade, kServingTradeLink);
  client->send(kServingEcho, 1, {{"Text", "hello world"}, {"Password", "s3cret-pw"}, {"CheckKey", "k3y-value"}});
  ASSERT_TRUE(client->waitForAnswers(1));
  client->send(kServingEcho, 2, {{"Text", "second"}});  // carries the token of the first answer
  ASSERT_TRUE(client->waitForAnswers(2));
  const auto log = simulator.requests();
  ASSERT_EQ(log.size(), 2u);
  ASSERT_FALSE(log[1].request.token.empty());

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" trade "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("action=9001"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Text=hello\\x20world"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Password=***"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("CheckKey=***"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("token=***"), std::string::npos) << lines[1];
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    EXPECT_EQ(line.find("k3y"), std::string::npos) << line;
    EXPECT_EQ(line.find(log[1].request.token), std::string::npos) << line;
  }
  resetServingTokens();
}

// One connection more than the limit is closed as soon as it is accepted; the others keep
// working, and once one closes a new one is taken again.
TEST(SimServing, ConnectionsPerRoleAreLimited) {
  resetServingTokens();
  sim::SimLimits limits;
  limits.maxConnectionsPerRole = 2;
  sim::Simulator simulator(limits);
  simulator.addHandler({kServingEcho, "echo", servingEcho});
  ASSERT_TRUE(simulator.startAllRoles());
  auto first = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  auto second = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 2));
  // The third one may see its connection closed before a wait for the open one could see it.
  auto third = LoopbackClient::create(kServingQuotesLink);
  ASSERT_TRUE(third->startConnect(simulator.port(sim::Role::Quotes)));
  ASSERT_TRUE(third->waitUntil([&] { return third->disconnectsLocked() == 1; }));
  auto trade = servingClient(simulator, sim::Role::Trade, kServingTradeLink);  // another role's own count
  for (const auto& client : {first, second, trade}) {
    client->send(kServingEcho, 1, {{"Text", "still here"}});
    ASSERT_TRUE(client->waitForAnswers(1));
  }
  simulator.closeConnection(simulator.connections(sim::Role::Quotes).front());
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 1));
  auto fourth = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  fourth->send(kServingEcho, 1, {{"Text", "taken"}});
  EXPECT_TRUE(fourth->waitForAnswers(1));
  resetServingTokens();
}

// A client that closed only its sending side (FIN; it could still read) is gone: at the cap,
// a connection the loop hears before it reads that end takes the place. The loop is held so
// that the new connection and the end arrive together, the connection first.
TEST(SimServing, AConnectionItsClientHalfClosedDoesNotCountAtTheCap) {
  resetServingTokens();
  sim::SimLimits limits;
  limits.maxConnectionsPerRole = 2;
  sim::Simulator simulator(limits);
  simulator.addHandler({kServingEcho, "echo", servingEcho});
  ASSERT_TRUE(simulator.start({{sim::Role::Quotes, 0}}));
  const int port = simulator.port(sim::Role::Quotes);
  auto kept = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  const int halfClosed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(halfClosed, 0);
  ASSERT_TRUE(servingConnect(halfClosed, port));
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 2));
  auto next = LoopbackClient::create(kServingQuotesLink);
  {
    const auto hold = simulator.holdRole(sim::Role::Quotes);
    ASSERT_TRUE(hold);
    ASSERT_TRUE(next->connect(port)) << "the connection completes in the listener's queue";
    ASSERT_EQ(::shutdown(halfClosed, SHUT_WR), 0);
    // The server's side has the end once it acknowledged the FIN (this side in FIN-WAIT-2).
    tcp_info info{};
    socklen_t length = sizeof info;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::getsockopt(halfClosed, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state != TCP_FIN_WAIT2 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(info.tcpi_state, TCP_FIN_WAIT2) << "waited for the FIN to be acknowledged";
  }
  next->send(kServingEcho, 1, {{"Text", "taken"}});
  ASSERT_TRUE(next->waitUntil([&] { return next->answersLocked(1) >= 1 || next->disconnectsLocked() > 0; }));
  EXPECT_EQ(next->disconnects(), 0) << "the new connection was refused at the cap";
  EXPECT_EQ(next->answersTo(1).size(), 1u);
  kept->send(kServingEcho, 1, {{"Text", "still here"}});
  EXPECT_TRUE(kept->waitForAnswers(1));
  EXPECT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 2)) << "waited for the kept and the new connection";
  ::close(halfClosed);
  resetServingTokens();
}

// Sixty clients near the cap of 64 connections, each closing its connection and connecting
// again after every five requests: a connection its client closed no longer counts, so no
// request is lost to the cap.
TEST(SimServing, ReconnectChurnNearTheCapLosesNoRequest) {
  resetServingTokens();
  sim::Simulator simulator;
  simulator.addHandler({kServingEcho, "echo", servingEcho});
  ASSERT_TRUE(simulator.start({{sim::Role::Quotes, 0}}));
  ASSERT_EQ(sim::SimLimits().maxConnectionsPerRole, 64u);
  const int port = simulator.port(sim::Role::Quotes);
  constexpr int kClients = 60, kSessions = 12, kPerSession = 5;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int session = 0; session < kSessions; ++session) {
        auto client = LoopbackClient::create(kServingQuotesLink);
        if (!client->connect(port)) continue;
        for (int n = 1; n <= kPerSession; ++n) {
          client->send(kServingEcho, n, {{"Text", "churn"}});
          client->waitUntil([&] { return client->answersLocked(n) >= 1 || client->disconnectsLocked() > 0; });
          if (client->answersTo(n).empty()) break;  // the connection was closed: the rest is lost too
          ++answered;
        }
        // Closed before the next connection is asked for, as the client's link does.
        client->disconnect();
        client->waitUntil([&] { return client->disconnectsLocked() > 0; });
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(answered.load(), kClients * kSessions * kPerSession) << "requests lost";
  resetServingTokens();
}

// A connection request that arrives while the process has no descriptor left waits in the
// kernel; the role keeps answering its other connections meanwhile and takes the waiting
// one once descriptors are back.
TEST(SimServing, AConnectionWaitingWhileDescriptorsRunOutIsTakenLater) {
  resetServingTokens();
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  const int port = simulator.port(sim::Role::Quotes);
  auto connect = [&](int fd) { return servingConnect(fd, port); };
  const int existing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int late = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_TRUE(existing >= 0 && late >= 0);
  ASSERT_TRUE(connect(existing));
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 1));
  sys::Value heartbeat = {{"Action", "46"}, {"ReqNo", "1=1"}};
  const std::string request = qzrBuildRequestFrame(heartbeat, "")->bytes;

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(lowestFree);  // no new descriptor can be made
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const bool lateConnected = connect(late);  // completes in the kernel; accept4 fails
  const bool sent = ::send(existing, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  pollfd answer{existing, POLLIN, 0};
  const bool answered = ::poll(&answer, 1, 10000) == 1;
  const std::size_t openWhileOut = simulator.connections(sim::Role::Quotes).size();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_TRUE(lateConnected);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(answered) << "the role answers while a connection waits";
  EXPECT_EQ(openWhileOut, 1u);
  EXPECT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 2));
  ::close(existing);
  ::close(late);
  resetServingTokens();
}

// A request announcing more than a connection may hold is refused before its bytes arrive.
TEST(SimServing, ARequestAboveTheBufferLimitClosesTheConnection) {
  resetServingTokens();
  sim::SimLimits limits;
  limits.maxBufferedBytes = 64 * 1024;
  sim::Simulator simulator(limits);
  ASSERT_TRUE(simulator.startAllRoles());
  auto client = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  std::string head(qzrJYData2013());
  const std::uint32_t length = 1u << 20;
  for (int i = 0; i < 4; ++i) head.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  client->sendRaw(head + std::string(1000, 'x'));
  EXPECT_TRUE(client->waitUntil([&] { return client->disconnectsLocked() == 1; }));
  EXPECT_EQ(simulator.requestCount(), 0u);
  resetServingTokens();
}

// A client that sends requests and never reads its answers is dropped once the answers the
// kernel cannot take any more exceed the limit.
TEST(SimServing, AClientThatNeverReadsIsDroppedAtTheBufferLimit) {
  resetServingTokens();
  sim::SimLimits limits;
  limits.maxBufferedBytes = 256 * 1024;
  sim::Simulator simulator(limits);
  simulator.addHandler({kServingBlob, "blob", servingBlob});
  ASSERT_TRUE(simulator.startAllRoles());

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  const int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_TRUE(servingConnect(fd, simulator.port(sim::Role::Quotes)));
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 1));
  for (int number = 1; number <= 100; ++number) {
    sys::Value request = {{"Action", std::to_string(kServingBlob)}, {"ReqNo", "1=" + std::to_string(number)}, {"Size", "200000"}};
    auto frame = qzrBuildRequestFrame(request, "");
    ASSERT_TRUE(frame);
    ASSERT_EQ(::send(fd, frame->bytes.data(), frame->bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame->bytes.size()));
  }
  EXPECT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 0));
  ::close(fd);
  resetServingTokens();
}

// A heartbeat whose check bytes are wrong is dropped like any other failed frame: no
// answer, nothing logged; a good one after it is answered.
TEST(SimServing, AHeartbeatWithWrongCheckBytesIsDropped) {
  resetServingTokens();
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  auto client = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  sys::Value heartbeat = {{"Action", "46"}, {"ReqNo", "1=1"}};
  auto frame = qzrBuildRequestFrame(heartbeat, "");
  ASSERT_TRUE(frame);
  const auto header = qzrParsePayloadHeader(std::string_view(frame->bytes).substr(kQzrFrameHeadLength));
  ASSERT_TRUE(header);
  const std::size_t body = kQzrFrameHeadLength + header->bodyOffset;
  ASSERT_EQ(frame->bytes.size(), body + 10);
  // Bytes 0 to 3 are the key; 4 to 9 carry the check bytes of the empty body.
  for (std::size_t at = 4; at < 10; ++at) {
    std::string bad = frame->bytes;
    bad[body + at] ^= 0x21;
    client->sendRaw(bad);
  }
  client->send(kQzrHeartbeatAction, 2);
  ASSERT_TRUE(client->waitUntil([&] { return client->heartbeatsLocked() >= 1; }));
  ASSERT_TRUE(simulator.waitForRequests(1));
  EXPECT_EQ(client->heartbeats(), 1);
  EXPECT_EQ(simulator.requestCount(), 1u);
  resetServingTokens();
}

// Silence is measured on sys::Clock, so a test moves the virtual clock past the limit.
class SimIdleTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    resetServingTokens();
    HomeTest::TearDown();
  }
};

TEST_F(SimIdleTest, ASilentConnectionIsClosedAfterTheLimitAndAHeartbeatKeepsOneOpen) {
  resetServingTokens();
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  auto silent = servingClient(simulator, sim::Role::Quotes, kServingQuotesLink);
  auto beating = servingClient(simulator, sim::Role::Trade, kServingTradeLink);
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 1));
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Trade, 1));
  const double limit = simulator.limits().idleCloseSeconds;
  ASSERT_GT(limit, 120) << "beyond the client's own silence limit";

  std::int32_t number = 0;
  auto beat = [&] {
    beating->send(kQzrHeartbeatAction, ++number);
    ASSERT_TRUE(beating->waitUntil([&] { return beating->heartbeatsLocked() == number; }));
  };
  for (double passed = 60; passed < limit; passed += 60) {
    sys::Clock::advance(60);
    beat();
  }
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
  EXPECT_EQ(simulator.connections(sim::Role::Quotes).size(), 1u) << "not silent for the whole limit yet";

  sys::Clock::advance(60);
  beat();
  ASSERT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 0));
  EXPECT_TRUE(silent->waitUntil([&] { return silent->disconnectsLocked() == 1; }));
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
  EXPECT_EQ(simulator.connections(sim::Role::Trade).size(), 1u);
}

}  // namespace
