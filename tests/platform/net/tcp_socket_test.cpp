#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/scheduler.h"
#include "socket_recorder.h"

namespace {

using nettest::AcceptRecorder;
using nettest::SocketRecorder;

// The virtual clock for one test; the suite otherwise runs on the real one.
struct ScopedVirtualClock {
  ScopedVirtualClock() { sys::Clock::useVirtual(); }
  ~ScopedVirtualClock() { sys::Clock::useReal(); }
};

// A listening socket on 127.0.0.1 whose accept queue is full (backlog 0, one connection
// never accepted): Linux drops further connection requests, so a connect to it neither
// succeeds nor fails until it is abandoned or times out.
class StalledListener {
public:
  StalledListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    connected_ = filler_ >= 0 && ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~StalledListener() {
    if (filler_ >= 0) ::close(filler_);
    if (listener_ >= 0) ::close(listener_);
  }
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  int port() const { return port_; }
  // For a listening socket Linux reports the accept queue's length and limit in TCP_INFO;
  // requests are dropped while the length is above the limit. The filler's connect has
  // returned by now, and the server side counts it as soon as its last handshake packet
  // is processed, normally before that.
  bool full() const {
    for (int tries = 0; tries < 100000 && connected_; ++tries) {
      tcp_info info{};
      socklen_t size = sizeof info;
      if (::getsockopt(listener_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
      if (info.tcpi_unacked > info.tcpi_sacked) return true;
      std::this_thread::yield();
    }
    return false;
  }

private:
  int listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int port_ = 0;
  bool connected_ = false;
};

// A listener on 127.0.0.1 with a port of its choosing, its accepted connections recorded,
// and one client socket with its own recorder.
class TcpSocketTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(listener.listen(0));
    port = listener.port();
    ASSERT_GT(port, 0);
  }

  void connectClient() {
    ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
    ASSERT_TRUE(recorder->waitFor("connect"));
    ASSERT_TRUE(accepted->waitForConnections(1));
  }

  net::Executor serverQueue = net::makeSerialExecutor();
  net::Executor clientQueue = net::makeSerialExecutor();
  std::shared_ptr<AcceptRecorder> accepted = std::make_shared<AcceptRecorder>(serverQueue);
  net::TcpListener listener{accepted, serverQueue};
  int port = 0;
  std::shared_ptr<SocketRecorder> recorder = std::make_shared<SocketRecorder>();
  net::TcpClient client{recorder, clientQueue};
};

TEST_F(TcpSocketTest, WritesAndReadsBothWaysWithTheirTags) {
  connectClient();
  EXPECT_EQ(client.connectedHost(), "127.0.0.1");
  EXPECT_EQ(client.connectedPort(), port);

  net::TcpClient& server = accepted->connection(0);
  EXPECT_EQ(server.connectedHost(), "127.0.0.1");
  EXPECT_EQ(server.connectedPort(), client.localPort());
  ASSERT_TRUE(server.read(0));
  ASSERT_TRUE(client.write("hello", -1, 7));
  ASSERT_TRUE(recorder->waitFor("write 7 5"));
  ASSERT_TRUE(accepted->recorder(0).waitForBytes(5));
  EXPECT_EQ(accepted->recorder(0).received(), "hello");

  ASSERT_TRUE(client.read(3));
  ASSERT_TRUE(server.write("world", 30, 9));
  ASSERT_TRUE(accepted->recorder(0).waitFor("write 9 5"));
  ASSERT_TRUE(recorder->waitFor("read 3 world"));
  EXPECT_EQ(recorder->events(),
            (std::vector<std::string>{"connect 127.0.0.1", "write 7 5", "read 3 world"}));
}

// The inodes of this process's sockets, and of those the ones opened without close-on-exec.
std::pair<std::set<std::string>, std::set<std::string>> socketsAndInheritable() {
  std::set<std::string> all, inheritable;
  for (int fd = 0; fd < 1024; ++fd) {
    char target[128];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0 || std::string(target, static_cast<std::size_t>(n)).rfind("socket:", 0) != 0) continue;
    const std::string inode(target, static_cast<std::size_t>(n));
    all.insert(inode);
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string key, flags;
    while (info >> key >> flags && key != "flags:") {}
    if (key == "flags:" && !(std::stoul(flags, nullptr, 8) & 02000000)) inheritable.insert(inode);
  }
  return {all, inheritable};
}

TEST_F(TcpSocketTest, ListeningConnectedAndAcceptedSocketsAreCloseOnExec) {
  connectClient();
  const auto [sockets, inheritable] = socketsAndInheritable();
  // The listener, the client and the accepted connection at least.
  EXPECT_GE(sockets.size(), 3u);
  EXPECT_TRUE(inheritable.empty()) << inheritable.size() << " socket(s) a started program would inherit";
}

// A write asked not to report its completion goes out all the same, in its place.
TEST_F(TcpSocketTest, AnUnreportedWriteGoesOutWithoutACallback) {
  connectClient();
  net::TcpClient& server = accepted->connection(0);
  ASSERT_TRUE(server.read(0));
  ASSERT_TRUE(server.read(0));  // the two writes may arrive apart
  ASSERT_TRUE(client.write("quiet", -1, 1, false));
  ASSERT_TRUE(client.write("told", -1, 2));
  ASSERT_TRUE(recorder->waitFor("write 2 4"));
  ASSERT_TRUE(accepted->recorder(0).waitForBytes(9));
  EXPECT_EQ(accepted->recorder(0).received(), "quiettold");
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"connect 127.0.0.1", "write 2 4"}));
}

// Time-outs of a connect and of writes that completed are taken back: an idle process keeps
// no timer that would only wake it to find nothing to do.
TEST_F(TcpSocketTest, ACompletedConnectOrWriteLeavesNoTimeOutPending) {
  ScopedVirtualClock clock;
  auto& scheduler = sys::detail::Scheduler::shared();
  const std::size_t before = scheduler.pendingCount();
  connectClient();
  net::TcpClient& server = accepted->connection(0);
  ASSERT_TRUE(server.read(0));
  ASSERT_TRUE(client.write("hello", 30, 7));
  ASSERT_TRUE(recorder->waitFor("write 7 5"));
  ASSERT_TRUE(accepted->recorder(0).waitForBytes(5));
  EXPECT_EQ(scheduler.pendingCount(), before);
}

TEST_F(TcpSocketTest, ConnectIsRefusedWhileConnectingOrConnected) {
  ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
  std::string why;
  EXPECT_FALSE(client.connect("127.0.0.1", port, 5, &why));
  EXPECT_FALSE(why.empty());
  ASSERT_TRUE(recorder->waitFor("connect"));
  EXPECT_TRUE(client.isConnected());
  EXPECT_FALSE(client.connect("127.0.0.1", port, 5));
  client.disconnect();
  EXPECT_TRUE(client.isDisconnected());
  EXPECT_TRUE(client.connect("127.0.0.1", port, 5));
  EXPECT_TRUE(recorder->waitFor("connect", 2));
}

TEST_F(TcpSocketTest, BadTargetsAreRefusedWithoutCallbacks) {
  struct Case {
    std::string host;
    int port;
  };
  for (const Case& c : {Case{"", 80}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", -1},
                        Case{"127.0.0.1", 65536}}) {
    EXPECT_FALSE(client.connect(c.host, c.port, 5)) << c.host << ":" << c.port;
    EXPECT_TRUE(client.isDisconnected());
  }
  nettest::flush(clientQueue);
  EXPECT_TRUE(recorder->events().empty());
}

TEST_F(TcpSocketTest, ConnectToAClosedPortReportsFailureAndDropsReadsAndWrites) {
  listener.stop();
  EXPECT_EQ(listener.port(), 0);
  ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
  ASSERT_TRUE(recorder->waitFor("disconnect"));
  EXPECT_EQ(recorder->events(), std::vector<std::string>{"disconnect connect-failed"});
  EXPECT_TRUE(client.isDisconnected());
  EXPECT_FALSE(client.write("x", -1, 1));
  EXPECT_FALSE(client.read(1));
}

TEST_F(TcpSocketTest, UnresolvableHostReportsConnectFailure) {
  ASSERT_TRUE(client.connect("no-such-host.invalid", port, 5));
  ASSERT_TRUE(recorder->waitFor("disconnect"));
  EXPECT_EQ(recorder->events(), std::vector<std::string>{"disconnect connect-failed"});
}

// A forced reconnect disconnects and connects again at once; the owner relies on hearing the
// disconnect before anything of the new connection.
TEST_F(TcpSocketTest, DisconnectCallbackComesBeforeTheNextConnection) {
  connectClient();
  client.disconnect();
  ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
  ASSERT_TRUE(recorder->waitFor("connect", 2));
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"connect 127.0.0.1", "disconnect none",
                                                          "connect 127.0.0.1"}));
  ASSERT_TRUE(accepted->waitForConnections(2));
  ASSERT_TRUE(accepted->connection(1).read(0));
  ASSERT_TRUE(client.write("again", -1, 2));
  EXPECT_TRUE(accepted->recorder(1).waitForBytes(5));
}

// The abandoned attempt's own completion must not surface as a connect of its own. The
// attempt goes to a listener that never answers, so it is surely still connecting when
// it is abandoned.
TEST_F(TcpSocketTest, DisconnectWhileConnectingReportsOnceAndNothingOfThatAttempt) {
  StalledListener stalled;
  ASSERT_TRUE(stalled.full());
  ASSERT_TRUE(client.connect("127.0.0.1", stalled.port(), 5));
  client.disconnect();
  client.disconnect();
  ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
  ASSERT_TRUE(recorder->waitFor("connect"));
  nettest::flush(clientQueue);
  EXPECT_EQ(recorder->events(),
            (std::vector<std::string>{"disconnect none", "connect 127.0.0.1"}));
}

TEST_F(TcpSocketTest, PeerCloseIsReported) {
  connectClient();
  ASSERT_TRUE(client.read(0));
  accepted->connection(0).disconnect();
  ASSERT_TRUE(accepted->recorder(0).waitFor("disconnect none"));
  ASSERT_TRUE(recorder->waitFor("disconnect"));
  EXPECT_EQ(recorder->events().back(), "disconnect closed-by-peer");
  EXPECT_TRUE(client.isDisconnected());
}

// Ending the sending side: the peer reads what was queued before it, then the end of the
// stream; the socket that ended it still reads. (The peer closes on the end of the stream,
// so what the ending socket reads afterwards is what the peer sent before: a read issued
// after the close reads it, then sees the close.)
TEST_F(TcpSocketTest, AnEndedSendingSideComesAfterTheQueuedWritesAndReadingGoesOn) {
  connectClient();
  net::TcpClient& server = accepted->connection(0);
  ASSERT_TRUE(client.write("ping", -1, 8));
  ASSERT_TRUE(recorder->waitFor("write 8 4"));
  ASSERT_TRUE(client.read(0));
  ASSERT_TRUE(client.read(0));
  ASSERT_TRUE(server.write("bye", 30, 4));
  server.shutdownSend();
  ASSERT_TRUE(recorder->waitFor("disconnect"));
  EXPECT_EQ(recorder->received(), "bye");
  EXPECT_EQ(recorder->events().back(), "disconnect closed-by-peer");

  auto& serverRecorder = accepted->recorder(0);
  ASSERT_TRUE(server.read(5));
  ASSERT_TRUE(serverRecorder.waitFor("read 5 ping"));
  ASSERT_TRUE(server.read(6));
  ASSERT_TRUE(serverRecorder.waitFor("disconnect"));
  EXPECT_EQ(serverRecorder.events().back(), "disconnect closed-by-peer");
}

TEST_F(TcpSocketTest, PendingReadsCompleteInOrderWithWhatArrives) {
  connectClient();
  net::TcpClient& server = accepted->connection(0);
  ASSERT_TRUE(client.read(1));
  ASSERT_TRUE(client.read(2));
  ASSERT_TRUE(server.write("first", -1, 0));
  ASSERT_TRUE(recorder->waitFor("read 1 first"));
  ASSERT_TRUE(server.write("second", -1, 0));
  ASSERT_TRUE(recorder->waitFor("read 2 second"));
  // No read pending: the bytes wait in the connection until one is asked for.
  ASSERT_TRUE(server.write("third", -1, 0));
  ASSERT_TRUE(client.read(5));
  ASSERT_TRUE(recorder->waitFor("read 5 third"));
}

TEST_F(TcpSocketTest, WritesFromManyThreadsGoOutWhole) {
  connectClient();
  net::TcpClient& server = accepted->connection(0);
  constexpr int kThreads = 8, kWrites = 40, kSize = 4096;
  auto& serverRecorder = accepted->recorder(0);
  // Enough reads for every chunk the server may receive.
  for (int i = 0; i < kThreads * kWrites * 4; ++i) {
    ASSERT_TRUE(server.read(0));
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        char fill = static_cast<char>('A' + (t * kWrites + i) % 58);
        client.write(std::string(kSize, fill), -1, t * 1000 + i);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  ASSERT_TRUE(recorder->waitFor("write", kThreads * kWrites));
  ASSERT_TRUE(serverRecorder.waitForBytes(std::size_t(kThreads) * kWrites * kSize));
  std::string all = serverRecorder.received();
  ASSERT_EQ(all.size(), std::size_t(kThreads) * kWrites * kSize);
  for (std::size_t block = 0; block < all.size(); block += kSize) {
    ASSERT_EQ(std::count(all.begin() + block, all.begin() + block + kSize, all[block]), kSize)
        << "writes interleaved in block " << block / kSize;
  }
}

TEST_F(TcpSocketTest, DetachedDelegateHearsNothingMore) {
  connectClient();
  ASSERT_TRUE(client.read(0));
  ASSERT_TRUE(client.read(1));
  client.detachDelegate();
  net::TcpClient& server = accepted->connection(0);
  ASSERT_TRUE(server.write("late", -1, 0));
  server.disconnect();
  ASSERT_TRUE(nettest::waitUntil([&] { return client.isDisconnected(); }));
  nettest::flush(clientQueue);
  EXPECT_EQ(recorder->events(), std::vector<std::string>{"connect 127.0.0.1"});
}

TEST_F(TcpSocketTest, WriteThatCannotFinishInTimeDisconnects) {
  ScopedVirtualClock clock;
  connectClient();
  // The server never reads: 64 MiB cannot fit the loopback buffers. Once the buffers are
  // full nothing moves, and the time-out on the clock ends the write.
  ASSERT_TRUE(client.write(std::string(64 << 20, 'x'), 0.3, 4));
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
  EXPECT_EQ(recorder->count("write"), 0u);
  sys::Clock::advance(0.3);
  ASSERT_TRUE(recorder->waitFor("disconnect"));
  EXPECT_EQ(recorder->events().back(), "disconnect write-timeout");
  EXPECT_EQ(recorder->count("write"), 0u);
}

// Answers every chunk it reads with "pong".
struct PongServer : net::TcpClientDelegate {
  void socketDidRead(net::TcpClient& socket, const std::string&, long) override {
    socket.write("pong", -1, 0);
    socket.read(0);
  }
};

// On the virtual clock a pump moves time only when nothing is in flight: an answer on its
// way over loopback arrives before a time-out due 1 ms later fires, however slowly the
// threads run. Reads armed on a connection with nothing sent are not work in flight.
TEST_F(TcpSocketTest, VirtualTimeWaitsForAnAnswerOnItsWayButNotForASilentConnection) {
  ScopedVirtualClock clock;
  connectClient();
  auto pong = std::make_shared<PongServer>();
  net::TcpClient& server = accepted->connection(0);
  server.setDelegate(pong, serverQueue);
  ASSERT_TRUE(server.read(0));
  ASSERT_TRUE(client.read(1));
  EXPECT_TRUE(sys::Activity::waitUntilQuiet(10)) << "armed reads on a silent connection";

  for (int round = 1; round <= 20; ++round) {
    const double start = sys::Clock::now();
    const std::string answer = "read " + std::to_string(round) + " pong";
    bool timedOut = false;
    sys::MainLoop::shared().postAfter(0.001, [&] { timedOut = true; });
    ASSERT_TRUE(client.write("ping", -1, round));
    EXPECT_TRUE(sys::MainLoop::shared().runUntil([&] { return recorder->count(answer) == 1; }, 10));
    EXPECT_FALSE(timedOut) << round;
    EXPECT_DOUBLE_EQ(sys::Clock::now(), start) << round;
    sys::MainLoop::shared().runFor(0.001);
    ASSERT_TRUE(timedOut);
    ASSERT_TRUE(client.read(round + 1));
  }
}

// The descriptor of this process's TCP socket with the given local and peer ports; -1 if none.
int socketBetween(int localPort, int peerPort) {
  for (int fd = 0; fd < 1024; ++fd) {
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 && local.sin_family == AF_INET &&
        ntohs(local.sin_port) == localPort && ntohs(peer.sin_port) == peerPort)
      return fd;
  }
  return -1;
}

// Bytes a socket has written stay in the kernel until their segment goes out: after a drop
// for want of room, at its retransmission time (seconds, once backed off), or behind a
// closed window. While they travel to a socket of this process with a read armed the process
// is not quiet, so a wait for quiet never ends before they are read. The writer is corked
// here: its kernel holds a small write back for 200 ms. Both ends are tried as the writer,
// the one that connected and the one that was accepted.
TEST_F(TcpSocketTest, BytesTheKernelStillCarriesToAnArmedReadAreWorkInFlight) {
  connectClient();
  net::TcpClient& server = accepted->connection(0);
  struct End {
    const char* name;
    net::TcpClient* socket;
    net::TcpClient* readingSocket;
    SocketRecorder* reader;
    int ownPort;
    int peerPort;
  };
  const End writers[] = {
      {"the accepted end", &server, &client, recorder.get(), port, client.localPort()},
      {"the connecting end", &client, &server, &accepted->recorder(0), client.localPort(), port},
  };
  for (const End& writer : writers) {
    SCOPED_TRACE(writer.name);
    const std::string before = writer.reader->received();
    ASSERT_TRUE(writer.readingSocket->read(1));
    ASSERT_TRUE(sys::Activity::waitUntilQuiet(10)) << "an armed read on a silent connection";
    const int fd = socketBetween(writer.ownPort, writer.peerPort);
    ASSERT_GE(fd, 0);
    const int on = 1;
    ASSERT_EQ(::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on), 0);

    ASSERT_TRUE(writer.socket->write("held", -1, 0));
    ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
    EXPECT_EQ(writer.reader->received(), before + "held") << "quiet while the bytes were on their way";

    // Control: bytes for a socket that is not reading keep nobody busy.
    ASSERT_TRUE(writer.socket->write("unread", -1, 0));
    EXPECT_TRUE(sys::Activity::waitUntilQuiet(10)) << "bytes for a socket that does not read";
    EXPECT_EQ(writer.reader->received(), before + "held");
    const int off = 0;
    ASSERT_EQ(::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off), 0);
  }
}

// A server whose accept queue is full drops new connection requests, so the connect
// neither succeeds nor fails until the time-out, which runs on sys::Clock, ends it.
TEST(TcpClientTimeout, ConnectThatGetsNoAnswerTimesOutOnTheClock) {
  StalledListener stalled;
  ASSERT_TRUE(stalled.full());
  ScopedVirtualClock clock;
  auto queue = net::makeSerialExecutor();
  auto recorder = std::make_shared<SocketRecorder>();
  net::TcpClient socket(recorder, queue);
  ASSERT_TRUE(socket.connect("127.0.0.1", stalled.port(), 6));
  sys::Clock::advance(5.9);
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
  nettest::flush(queue);
  EXPECT_TRUE(recorder->events().empty()) << "still connecting";
  sys::Clock::advance(0.1);
  ASSERT_TRUE(recorder->waitForAnyEvent());
  EXPECT_EQ(recorder->events(), std::vector<std::string>{"disconnect connect-timeout"});
}

// A link's socket reports on the link's own serial queue.
TEST_F(TcpSocketTest, CallbacksRunOnTheGivenSysQueue) {
  auto linkQueue = sys::Queue::create("test.link");
  struct QueueCheck : SocketRecorder {
    explicit QueueCheck(std::shared_ptr<sys::Queue> q) : queue(std::move(q)) {}
    void socketDidConnect(net::TcpClient& s, const std::string& host, int port) override {
      onQueue = queue->isCurrent();
      SocketRecorder::socketDidConnect(s, host, port);
    }
    std::shared_ptr<sys::Queue> queue;
    std::atomic<bool> onQueue{false};
  };
  auto check = std::make_shared<QueueCheck>(linkQueue);
  net::TcpClient socket(check, net::onQueue(linkQueue));
  ASSERT_TRUE(socket.connect("127.0.0.1", port, 5));
  ASSERT_TRUE(check->waitFor("connect"));
  EXPECT_TRUE(check->onQueue);
}

class TcpListenerTest : public TcpSocketTest {};

TEST_F(TcpListenerTest, ListensAgainOnTheSamePortAfterStop) {
  connectClient();
  std::string why;
  EXPECT_FALSE(listener.listen(0, "127.0.0.1", &why));
  EXPECT_FALSE(why.empty());
  // The server closes first, leaving its side of the connection in TIME_WAIT.
  ASSERT_TRUE(client.read(0));
  accepted->connection(0).disconnect();
  ASSERT_TRUE(recorder->waitFor("disconnect closed-by-peer"));
  listener.stop();
  EXPECT_FALSE(listener.isListening());
  ASSERT_TRUE(listener.listen(port));
  EXPECT_EQ(listener.port(), port);
  ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
  ASSERT_TRUE(recorder->waitFor("connect", 2));
  EXPECT_TRUE(accepted->waitForConnections(2));
}

TEST_F(TcpListenerTest, RefusesBadAddressesAndPorts) {
  net::TcpListener other{accepted, serverQueue};
  EXPECT_FALSE(other.listen(port));  // taken by the fixture's listener
  EXPECT_FALSE(other.listen(-1));
  EXPECT_FALSE(other.listen(70000));
  EXPECT_FALSE(other.listen(0, "not an address"));
  EXPECT_FALSE(other.isListening());
  EXPECT_EQ(other.port(), 0);
}

TEST_F(TcpListenerTest, WithoutADelegateAcceptedConnectionsAreClosed) {
  listener.detachDelegate();
  ASSERT_TRUE(client.connect("127.0.0.1", port, 5));
  ASSERT_TRUE(client.read(0));
  ASSERT_TRUE(recorder->waitFor("disconnect"));
  EXPECT_EQ(recorder->events().back(), "disconnect closed-by-peer");
  nettest::flush(serverQueue);
  EXPECT_EQ(accepted->connectionCount(), 0u);
}

}  // namespace
