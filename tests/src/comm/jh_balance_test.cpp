// The balancing sequence against fake balancing servers on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "comm/qzr_jh_balance.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_notification_names.h"
#include "fake_link_server.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "support/home_fixture.h"

namespace {

using linktest::answerFrame;
using linktest::FakeLinkServer;

class BalanceTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    qzrMoblieStockComm::freeAllCommInstance();
    linktest::settle();
    HomeTest::TearDown();
  }
  // Runs a sequence; answers whether the completion ran.
  bool run() {
    bool done = false;
    balancer->onSendJHAction([&] { done = true; });
    return done;
  }
  std::shared_ptr<QZRServerListJH> balancer = QZRServerListJH::create();
};

// A port on every local address that refuses connections: bound but never listening, and
// held for the socket's life, so no other test's listener can take it meanwhile.
class RefusingPort {
public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

private:
  int fd_;
  int port_ = 0;
};

// The attempts here are driven by refused connects, not by time: the virtual clock moves only
// once each refusal has been handled, so the 6 s repeat never cuts in between a connect and
// its refusal, and the last refusal is reported before the sequence's final pause ends.
TEST_F(BalanceTest, ThreeUnreachableServersGetSevenAttemptsInListOrder) {
  RefusingPort refusing;
  const int port = refusing.port();
  ASSERT_NE(port, 0);
  auto list = QZRServerListDeal::getShareClass();
  const std::vector<std::string> before = list->ayAddList();
  list->SetQzrJHServer("127.0.0.1&127.0.0.2&127.0.0.3");
  list->setNJHPort(port);
  std::vector<std::string> hosts;
  auto token = sys::NotificationCenter::shared().addObserver(kQzrOnInitFinish, [&](const sys::Notification&) {
    if (auto jh = qzrMoblieStockComm::getjhInstance())
      if (auto link = jh->dataSocket()) hosts.push_back(link->hostname());
  });
  EXPECT_TRUE(run());
  EXPECT_EQ(balancer->nJHCount(), 7);
  const std::vector<std::string> expected = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.1",
                                             "127.0.0.2", "127.0.0.3", "127.0.0.1"};
  ASSERT_EQ(hosts.size(), expected.size());
  for (std::size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(hosts[i], expected[i]) << i;
  EXPECT_EQ(list->ayAddList(), before) << "nothing stored";
  EXPECT_FALSE(qzrMoblieStockComm::getjhInstance());
}

// A server that takes the connection but never answers is left by the 6 s repeat: with one
// balancing server the sequence makes 2 x 1 + 1 attempts and ends with nothing stored.
TEST_F(BalanceTest, ASilentServerIsLeftByTheRepeatUntilTheAttemptsRunOut) {
  auto server = FakeLinkServer::start();  // accepts and reads, never answers
  auto list = QZRServerListDeal::getShareClass();
  const std::vector<std::string> before = list->ayAddList();
  list->SetQzrJHServer("127.0.0.1");
  list->setNJHPort(server->port());
  EXPECT_TRUE(run());
  EXPECT_EQ(balancer->nJHCount(), 3);
  EXPECT_GE(server->connectionCount(), 1);
  EXPECT_EQ(list->ayAddList(), before) << "nothing stored";
  EXPECT_FALSE(qzrMoblieStockComm::getjhInstance()) << "the balancing link is closed at the end";
}

struct AnswerCase {
  const char* name;
  int action;
  std::vector<std::pair<std::string, std::string>> fields;
  bool stored;
};

class BalanceAnswerTest : public BalanceTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(BalanceAnswerTest, OneAnswerEndsTheSequence) {
  auto server = FakeLinkServer::start();
  server->setResponder([c = GetParam()](const linktest::ReceivedRequest& r) {
    return r.action == 2 ? answerFrame(static_cast<uint16_t>(c.action), c.fields) : std::string();
  });
  auto list = QZRServerListDeal::getShareClass();
  list->SetQzrJHServer("127.0.0.1&127.0.0.2");
  list->setNJHPort(server->port());
  EXPECT_TRUE(run());
  EXPECT_EQ(balancer->nJHCount(), 1);
  EXPECT_EQ(server->countAction(2), 1);
  const auto requests = server->requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().fields.count("Version"), 1u);
  if (GetParam().stored) {
    EXPECT_EQ(list->ayJHAddList(), std::vector<std::string>({"10.0.0.9", "10.0.0.8"}));
    EXPECT_EQ(list->GetJHAddress(), "10.0.0.9");
    EXPECT_EQ(QZRServerListDeal::GetJHSysDate(), 20260102);
    EXPECT_EQ(list->nUpdateSign(), -1);
  } else {
    EXPECT_EQ(list->ayJHAddList(), std::vector<std::string>({"127.0.0.1", "127.0.0.2"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BalanceAnswerTest,
    ::testing::Values(
        AnswerCase{"Stored", 2,
                   {{"ErrorNo", "0"}, {"Server", "10.0.0.1&10.0.0.2"}, {"ServerMr", "10.0.0.9&10.0.0.8"},
                    {"BeginDate", "20260102"}},
                   true},
        AnswerCase{"Action25026", 25026, {{"ErrorNo", "0"}, {"ServerMr", "10.0.0.9"}}, false},
        AnswerCase{"NegativeError", 2, {{"ErrorNo", "-1"}, {"ServerMr", "10.0.0.9"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
