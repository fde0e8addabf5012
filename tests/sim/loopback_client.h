// The client side of the loopback tests: a socket that frames requests and reads answers
// with the client's own code (frame builder with the link token, frame reader, answer
// steps, answer parser) and routes each answer to the request whose number it names, the
// way listeners match answers. It records everything so tests can check the routing.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_frame_reader.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "platform/net/tcp_client.h"

namespace simtest {

struct RoutedAnswer {
  std::int32_t number = 0;  // the request it was routed to; 0 when none matched
  std::shared_ptr<qzrNewMSParse> answer = std::make_shared<qzrNewMSParse>();
};

class LoopbackClient : public net::TcpClientDelegate,
                       public std::enable_shared_from_this<LoopbackClient> {
public:
  static std::shared_ptr<LoopbackClient> create(int linkType) {
    auto client = std::shared_ptr<LoopbackClient>(new LoopbackClient(linkType));
    client->socket_ = std::make_unique<net::TcpClient>(client, client->queue_);
    return client;
  }
  ~LoopbackClient() override {
    socket_->detachDelegate();
  }

  bool connect(int port) {
    {
      std::lock_guard lock(mutex_);
      connected_ = false;
    }
    return startConnect(port) && waitUntil([&] { return connected_; });
  }
  // Closes the connection from this side.
  void disconnect() { socket_->disconnect(); }
  // Starts connecting without waiting for the connection to open.
  bool startConnect(int port) { return socket_->connect("127.0.0.1", port, 5); }

  // Sends a request numbered number; returns its request-number text.
  std::string send(int action, std::int32_t number,
                   std::vector<std::pair<std::string, std::string>> fields = {}) {
    sys::Value dict = sys::Value::object();
    std::string reqno = qzrMakeReqno(key_, number);
    dict["Action"] = std::to_string(action);
    dict["ReqNo"] = reqno;
    for (auto& [name, value] : fields) {
      dict[name] = value;
    }
    auto frame = qzrBuildRequestFrame(dict, linkType_);
    {
      std::lock_guard lock(mutex_);
      outstanding_[number] = reqno;
    }
    if (frame) {
      socket_->write(frame->bytes, -1, number);
    }
    return reqno;
  }

  // The listener key inside this client's request numbers.
  std::int64_t listenerKey() const { return key_; }

  // Writes bytes as they are (a frame made wrong on purpose, a piece of one).
  void sendRaw(std::string bytes) { socket_->write(std::move(bytes), -1, 0); }

  void socketDidConnect(net::TcpClient& socket, const std::string&, int) override {
    socket.read(0);
    change([&] { connected_ = true; });
  }

  void socketDidRead(net::TcpClient& socket, const std::string& data, long) override {
    auto status = reader_.feed(data, [&](std::string_view payload) { onPayload(payload); });
    if (status == QzrFrameReader::Status::Oversized) {
      // The stream can no longer be trusted: drop it, as the link does before reconnecting.
      change([&] { ++streamFaults_; });
      socket.disconnect();
      return;
    }
    socket.read(0);
  }

  void socketDidDisconnect(net::TcpClient&, const net::SocketError&) override {
    reader_.reset();
    change([&] {
      ++disconnects_;
      connected_ = false;
    });
  }

  template <class Pred>
  bool waitUntil(Pred done, double seconds = 10) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), done);
  }
  bool waitForAnswers(std::int32_t number, std::size_t count = 1) {
    return waitUntil([&] { return answersLocked(number) >= count; });
  }

  std::vector<RoutedAnswer> answersTo(std::int32_t number) {
    std::lock_guard lock(mutex_);
    std::vector<RoutedAnswer> out;
    for (const auto& routed : routed_) {
      if (routed.number == number) {
        out.push_back(routed);
      }
    }
    return out;
  }
  std::vector<RoutedAnswer> routed() {
    std::lock_guard lock(mutex_);
    return routed_;
  }
  std::string outstandingReqno(std::int32_t number) {
    std::lock_guard lock(mutex_);
    return outstanding_[number];
  }
  int heartbeats() { return read([&] { return heartbeats_; }); }
  int dropped() { return read([&] { return dropped_; }); }
  int streamFaults() { return read([&] { return streamFaults_; }); }
  int disconnects() { return read([&] { return disconnects_; }); }
  int unmatched() {
    return read([&] {
      int n = 0;
      for (const auto& routed : routed_) n += routed.number == 0;
      return n;
    });
  }
  // Counters read while waiting (mutex held by the caller).
  int droppedLocked() const { return dropped_; }
  int unmatchedLocked() const {
    int n = 0;
    for (const auto& routed : routed_) n += routed.number == 0;
    return n;
  }
  int streamFaultsLocked() const { return streamFaults_; }
  int disconnectsLocked() const { return disconnects_; }
  int heartbeatsLocked() const { return heartbeats_; }
  std::size_t answersLocked(std::int32_t number) const {
    std::size_t n = 0;
    for (const auto& routed : routed_) n += routed.number == number;
    return n;
  }

private:
  explicit LoopbackClient(int linkType) : linkType_(linkType) {}

  // On the client's queue, once per complete frame.
  void onPayload(std::string_view payload) {
    QzrAnswerDelivery delivery = qzrReceiveAnswerPayload(payload, linkType_);
    switch (delivery.kind) {
      case QzrAnswerDelivery::Kind::Heartbeat:
        change([&] { ++heartbeats_; });
        return;
      case QzrAnswerDelivery::Kind::Dropped:
        change([&] { ++dropped_; });
        return;
      case QzrAnswerDelivery::Kind::StreamFault:
        // A raw length above the cap: the link drops the connection and reconnects.
        change([&] { ++streamFaults_; });
        socket_->disconnect();
        return;
      case QzrAnswerDelivery::Kind::Deliver:
        break;
    }
    RoutedAnswer routed;
    routed.answer->setActionAns2013(delivery.buffer);
    std::map<std::int32_t, std::string> outstanding;
    {
      std::lock_guard lock(mutex_);
      outstanding = outstanding_;
    }
    // Every listener is offered every answer; the one whose number it names takes it.
    for (const auto& [number, reqno] : outstanding) {
      if (routed.answer->IsIphoneKey(key_, number)) {
        routed.number = number;
        break;
      }
    }
    change([&] { routed_.push_back(std::move(routed)); });
  }

  template <class F>
  void change(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f();
    }
    cv_.notify_all();
  }
  template <class F>
  int read(F&& f) {
    std::lock_guard lock(mutex_);
    return f();
  }

  const int linkType_;
  QzrListenerKey keyHolder_;
  const std::int64_t key_ = keyHolder_.qzrListenerKey();
  net::Executor queue_ = net::makeSerialExecutor();
  std::unique_ptr<net::TcpClient> socket_;
  QzrFrameReader reader_;  // on the client's queue

  std::mutex mutex_;
  std::condition_variable cv_;
  bool connected_ = false;
  std::map<std::int32_t, std::string> outstanding_;
  std::vector<RoutedAnswer> routed_;
  int heartbeats_ = 0, dropped_ = 0, streamFaults_ = 0, disconnects_ = 0;
};

}  // namespace simtest
