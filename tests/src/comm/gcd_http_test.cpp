// The link's HTTP mode against a small HTTP server on 127.0.0.1: a frame goes out as a POST
// with the protocol's headers and the answer comes back through the frame reader.
#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "fake_link_server.h"
#include "support/home_fixture.h"

namespace {

using linktest::pumpUntil;

// Answers one request per connection with a fixed body, then hangs up. The listener and every
// accepted socket report through queue_, while the test reads results from outside, so request_,
// done_ and conns_ are touched under mutex_.
class HttpServer : public net::TcpListenerDelegate, public std::enable_shared_from_this<HttpServer> {
public:
  // Builds through make_shared because accepting calls weak_from_this(), which needs a shared
  // owner. Listening on port 0 lets the system pick a free port, which port() then reports.
  static std::shared_ptr<HttpServer> start(std::string answerBody) {
    auto server = std::make_shared<HttpServer>();
    server->body_ = std::move(answerBody);
    server->queue_ = net::makeSerialExecutor();
    server->listener_ = std::make_unique<net::TcpListener>(server, server->queue_);
    EXPECT_TRUE(server->listener_->listen(0));
    return server;
  }
  // Dereferences listener_, so an instance has to come from start().
  ~HttpServer() override { listener_->detachDelegate(); }
  int port() const { return listener_->port(); }
  std::string request() const {
    std::lock_guard lock(mutex_);
    return request_;
  }
  bool complete() const {
    std::lock_guard lock(mutex_);
    return done_;
  }

  void listenerDidAccept(net::TcpListener&, std::unique_ptr<net::TcpClient> connection) override {
    auto c = std::make_shared<Conn>();
    // Weak, because the server already owns each Conn through conns_; a strong pointer back would
    // keep both alive forever.
    c->owner = weak_from_this();
    c->socket = std::move(connection);
    c->socket->setDelegate(c, queue_);
    c->socket->read(0);
    std::lock_guard lock(mutex_);
    conns_.push_back(c);
  }

private:
  struct Conn : net::TcpClientDelegate {
    std::weak_ptr<HttpServer> owner;
    std::unique_ptr<net::TcpClient> socket;
    std::string in;
    void socketDidRead(net::TcpClient& s, const std::string& data, long) override {
      in += data;
      auto server = owner.lock();
      const auto headEnd = in.find("\r\n\r\n");
      // A request may arrive in pieces, so input gathers in `in` and another read is queued until
      // the blank line that ends the head is there.
      if (!server || headEnd == std::string::npos) {
        s.read(0);
        return;
      }
      const auto lengthAt = in.find("Content-Length: ");
      // 16 is the length of "Content-Length: ", and stoul stops at the line's CR. Without the
      // header the body counts as empty.
      const std::size_t length = lengthAt == std::string::npos ? 0 : std::stoul(in.substr(lengthAt + 16));
      // With the head ending at 200 and a length of 50, the request is whole at 200 + 4 + 50 = 254
      // bytes; fewer means reading on.
      if (in.size() < headEnd + 4 + length) {
        s.read(0);
        return;
      }
      {
        std::lock_guard lock(server->mutex_);
        server->request_ = in;
        server->done_ = true;
      }
      s.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(server->body_.size()) + "\r\nConnection: close\r\n\r\n" + server->body_,
              0, 1);
    }
    // Disconnecting waits for the write to be reported, so the answer is not cut off.
    void socketDidWrite(net::TcpClient& s, long, std::size_t) override { s.disconnect(); }
  };

  std::string body_;
  net::Executor queue_;
  std::unique_ptr<net::TcpListener> listener_;
  mutable std::mutex mutex_;
  std::string request_;
  bool done_ = false;
  // Entries are never removed, so finished connections live as long as the server.
  std::vector<std::shared_ptr<Conn>> conns_;
};

struct Recorder : qzrSocketDataDelegate {
  using qzrSocketDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(int64_t type, const qzrMessageEvent* event) override {
    // Copies by explicit length, since a binary frame may hold zero bytes.
    if (type == kQzrEventAnswer && event && event->data) answers.emplace_back(event->data, event->total);
    if (type == kQzrEventOpen) ++opens;
    return 0;
  }
  std::vector<std::string> answers;
  int opens = 0;
};

class HttpModeTest : public qzrtest::HomeTest {};

TEST_F(HttpModeTest, ProxyCheckFollowsTheSetting) {
  qzrSetHttpProxySetting("http://127.0.0.1:3128");
  qzrCheckProxyMode();
  EXPECT_EQ(qzrConnectionMode(), kQzrConnModeHttp);
  qzrSetHttpProxySetting(std::string());
  qzrCheckProxyMode();
  EXPECT_EQ(qzrConnectionMode(), kQzrConnModeDirect);
}

TEST_F(HttpModeTest, ARequestGoesOutAsPostAndItsAnswerComesBackThroughTheReader) {
  const std::string answer = linktest::answerFrame(1000, {{"Name", "over http"}}, "1=1=0=1=0=0");
  auto server = HttpServer::start(answer);
  qzrSetHttpProxySetting(std::string());  // no proxy: straight to the server
  // Set directly, because qzrCheckProxyMode() would choose direct mode while the proxy setting is
  // empty.
  qzrSetConnectionMode(kQzrConnModeHttp);
  auto recorder = std::make_shared<Recorder>();
  auto link = qzrGCDDataSocket::initwithHost("127.0.0.1", server->port(), kQzrLinkQuotes, recorder);
  EXPECT_TRUE(link->onConnect());
  EXPECT_EQ(link->sessionflag(), kQzrLinkOpen) << "open at once in HTTP mode";
  // The state is already open, but the open event may only be delivered while pumping.
  EXPECT_TRUE(pumpUntil([&] { return recorder->opens == 1; }));
  sys::Value request = {{"Action", "1000"}, {"Code", "600000"}};
  EXPECT_GT(link->onSendData("", "", request), 0u);
  ASSERT_TRUE(pumpUntil([&] { return recorder->answers.size() == 1; }));
  // The server hangs up after its answer, which moves the link to this state.
  ASSERT_TRUE(pumpUntil([&] { return link->sessionflag() == kQzrLinkNoServer; })) << "finished";
  const std::string text = server->request();
  const std::string url = "http://127.0.0.1:" + std::to_string(server->port());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("POST / HTTP/1.1\r\n", 0), 0u) << text;
  for (const std::string& line :
       {std::string("Content-Type: application/octet-stream\r\n"), std::string("Accept: application/octet-stream, */*\r\n"),
        "X-Online-Host: " + url + "\r\n", "Host: " + url + "\r\n",
        std::string("User-Agent: Nolia6230i/2.0 (03.25) Profile/MIDP-2.0 Configuration/CLDC-1.1\r\n"),
        std::string("Connection: Keep-Alive\r\n")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_NE(text.find(std::string("\xDD\x07", 2)), std::string::npos) << "the frame is the body";
  EXPECT_NE(recorder->answers.front().find("over http"), std::string::npos);
  link->freeDataSocket();
}

}  // namespace
