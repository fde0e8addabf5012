// A fake server of the 2013 protocol on 127.0.0.1 for link tests: accepts connections,
// cuts the frames it receives (keeping each request's action and fields), and can answer,
// send raw bytes, drop connections and stop or restart listening on the same port. Also
// the helpers to wait for other threads while pumping the main loop.
#pragma once
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/qzr_frame.h"
#include "comm/qzr_frame_reader.h"
#include "platform/net/io_threads.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_listener.h"
#include "platform/sys/main_loop.h"
#include "support/pump.h"
#include "support/recorded.h"

namespace linktest {

// The waits shared with the other suites (tests/support/pump.h).
using qzrtest::pumpUntil;
using qzrtest::settle;

struct ReceivedRequest {
  int connection = 0;
  std::uint16_t action = 0;
  std::string reqno;
  std::map<std::string, std::string> fields;
};

// An answer frame: header fields and plain records.
inline std::string answerFrame(std::uint16_t action, const std::vector<std::pair<std::string, std::string>>& fields,
                               std::string_view reqno = {}, std::string_view token = {}) {
  std::string records;
  for (const auto& [key, value] : fields) qzrAppendBodyRecord(records, key, value);
  QzrFrameFields header;
  header.action = action;
  header.reqno = reqno;
  header.token = token;
  return qzrEncodeFrame(header, records).value();
}

// A responder that answers the heartbeat only (a connection counts as good from its first
// answer).
inline std::string answerHeartbeat(const ReceivedRequest& request) {
  return request.action == kQzrHeartbeatAction ? answerFrame(kQzrHeartbeatAction, {}) : std::string();
}

// Whether this process has a TCP socket on 127.0.0.1 with the given own and peer ports: the
// other end of a connection a server of this process accepted, when a client of this process
// opened it.
inline bool socketOfThisProcess(int ownPort, int peerPort) {
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return true;  // nothing to tell by: taken as ours
  bool found = false;
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    sockaddr_in own{}, peer{};
    socklen_t ownLength = sizeof own, peerLength = sizeof peer;
    if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&own), &ownLength) == 0 &&
        ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
        own.sin_family == AF_INET && ntohs(own.sin_port) == ownPort && ntohs(peer.sin_port) == peerPort) {
      found = true;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

class FakeLinkServer : public net::TcpListenerDelegate, public std::enable_shared_from_this<FakeLinkServer> {
public:
  // Answers one request; return the bytes to write back (empty: no answer).
  using Responder = std::function<std::string(const ReceivedRequest&)>;

  static std::shared_ptr<FakeLinkServer> start() {
    auto server = std::make_shared<FakeLinkServer>();
    server->queue_ = net::makeSerialExecutor();
    server->listener_ = std::make_unique<net::TcpListener>(server, server->queue_);
    EXPECT_TRUE(server->listener_->listen(0));
    server->port_ = server->listener_->port();
    return server;
  }

  ~FakeLinkServer() override {
    if (listener_) listener_->detachDelegate();
    std::lock_guard lock(mutex_);
    for (auto& c : connections_) c->socket->detachDelegate();
  }

  int port() const { return port_; }
  void stopListening() { listener_->stop(); }
  void listenAgain() { EXPECT_TRUE(listener_->listen(port_)); }
  void setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
  }
  // Closes a connection as soon as it has received a request with this action (0: never),
  // instead of answering it.
  void setDropOn(std::uint16_t action) {
    std::lock_guard lock(mutex_);
    dropOn_ = action;
  }

  int connectionCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
  }
  qzrtest::Recorded<ReceivedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int countAction(std::uint16_t action) const {
    int n = 0;
    for (const auto& r : requests()) n += r.action == action;
    return n;
  }
  std::vector<std::string> rawFrames() const {
    std::lock_guard lock(mutex_);
    return rawFrames_;
  }
  // Writes bytes on the newest connection (only this process's links are accepted).
  void sendRaw(std::string bytes) {
    std::lock_guard lock(mutex_);
    if (!connections_.empty()) connections_.back()->socket->write(std::move(bytes), 0, 1);
  }
  // Closes every open connection.
  void dropConnections() {
    std::lock_guard lock(mutex_);
    for (auto& c : connections_) c->socket->disconnect();
  }

  void listenerDidAccept(net::TcpListener&, std::unique_ptr<net::TcpClient> connection) override {
    // Only this process's links are served. Another test program's client may reach this
    // port (one that reconnects to a port it used before, which this server took since); it
    // is closed at once instead of becoming the connection sendRaw writes on.
    if (!socketOfThisProcess(connection->connectedPort(), port_)) {
      connection->disconnect();
      return;
    }
    auto handler = std::make_shared<Connection>();
    handler->server = weak_from_this();
    handler->socket = std::move(connection);
    {
      std::lock_guard lock(mutex_);
      connections_.push_back(handler);
      handler->index = static_cast<int>(connections_.size());
    }
    handler->socket->setDelegate(handler, queue_);
    handler->socket->read(0);
  }

private:
  struct Connection : net::TcpClientDelegate {
    std::weak_ptr<FakeLinkServer> server;
    std::unique_ptr<net::TcpClient> socket;
    QzrFrameReader reader;
    int index = 0;

    void socketDidRead(net::TcpClient& s, const std::string& data, long) override {
      auto owner = server.lock();
      if (!owner) return;
      reader.feed(data, [&](std::string_view payload) { owner->received(*this, payload); });
      s.read(0);
    }
  };

  void received(Connection& connection, std::string_view payload) {
    ReceivedRequest request;
    request.connection = connection.index;
    QzrOpenedPayload opened = qzrOpenPayload(payload);
    if (auto header = qzrParsePayloadHeader(payload)) {
      request.action = header->action;
      request.reqno = std::string(header->reqno);
    }
    qzrForEachBodyRecord(opened.body, [&](std::string_view k, std::string_view v) {
      request.fields[std::string(k)] = std::string(v);
    });
    Responder responder;
    bool drop = false;
    {
      std::lock_guard lock(mutex_);
      drop = dropOn_ != 0 && request.action == dropOn_;
      requests_.push_back(request);
      std::string frame;
      frame += qzrJYData2013();
      const auto length = static_cast<std::uint32_t>(payload.size());
      frame += std::string{char(length & 0xFF), char((length >> 8) & 0xFF), char((length >> 16) & 0xFF),
                           char(length >> 24)};
      frame += payload;
      rawFrames_.push_back(std::move(frame));
      responder = responder_;
    }
    if (drop) {
      connection.socket->disconnect();
      return;
    }
    if (responder) {
      std::string answer = responder(request);
      if (!answer.empty()) connection.socket->write(std::move(answer), 0, 1);
    }
  }

  net::Executor queue_;
  std::unique_ptr<net::TcpListener> listener_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::string> rawFrames_;
  Responder responder_;
  std::uint16_t dropOn_ = 0;
};

}  // namespace linktest
