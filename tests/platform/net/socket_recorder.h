// Test helpers for the socket suites: delegates that record every callback as a line of
// text and let the test wait for what it expects.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/tcp_client.h"
#include "platform/net/tcp_listener.h"
#include "platform/sys/activity.h"

namespace nettest {

// The tests compare these names as part of the disconnect lines, so changing one means changing
// the expectations too.
inline const char* codeName(net::SocketErrorCode code) {
  switch (code) {
    case net::SocketErrorCode::None: return "none";
    case net::SocketErrorCode::ConnectFailed: return "connect-failed";
    case net::SocketErrorCode::ConnectTimeout: return "connect-timeout";
    case net::SocketErrorCode::ClosedByPeer: return "closed-by-peer";
    case net::SocketErrorCode::ReadFailed: return "read-failed";
    case net::SocketErrorCode::WriteFailed: return "write-failed";
    case net::SocketErrorCode::WriteTimeout: return "write-timeout";
  }
  return "?";
}

// Waits on a condition that other threads change, re-checking whenever notified.
class Waitable {
public:
  // Returns false if the condition still does not hold after the given seconds of real time; a
  // virtual clock does not shorten the wait. The condition runs with mutex_ held, so it must read
  // the fields directly: calling a locking member such as events() would deadlock.
  bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), done);
  }

protected:
  template <class F>
  void change(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f();
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
};

class SocketRecorder : public net::TcpClientDelegate, public Waitable {
public:
  void socketDidConnect(net::TcpClient&, const std::string& host, int port) override {
    change([&] { events_.push_back("connect " + host); });
  }
  void socketDidRead(net::TcpClient&, const std::string& data, long tag) override {
    change([&] {
      // The line shows at most 16 bytes of the data; received_ keeps all of it.
      events_.push_back("read " + std::to_string(tag) + " " + data.substr(0, 16));
      received_ += data;
    });
  }
  void socketDidWrite(net::TcpClient&, long tag, std::size_t length) override {
    change([&] { events_.push_back("write " + std::to_string(tag) + " " + std::to_string(length)); });
  }
  void socketDidDisconnect(net::TcpClient&, const net::SocketError& error) override {
    change([&] { events_.push_back(std::string("disconnect ") + codeName(error.code)); });
  }

  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::string received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::size_t count(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    return countLocked(prefix);
  }
  // Counts from the recorder's creation, not from this call: to wait for a second connect, pass 2.
  // Matching is by prefix, so "write 7 5" would also accept "write 7 50".
  bool waitFor(const std::string& prefix, std::size_t times = 1, double seconds = 10) {
    return waitUntil([&] { return countLocked(prefix) >= times; }, seconds);
  }
  bool waitForAnyEvent(double seconds = 10) {
    return waitUntil([&] { return !events_.empty(); }, seconds);
  }
  bool waitForBytes(std::size_t length, double seconds = 10) {
    return waitUntil([&] { return received_.size() >= length; }, seconds);
  }

private:
  // The caller must hold mutex_.
  std::size_t countLocked(const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& e : events_) {
      n += e.compare(0, prefix.size(), prefix) == 0;
    }
    return n;
  }
  std::vector<std::string> events_;
  std::string received_;
};

// Keeps every accepted connection, each with a recorder of its own as delegate.
class AcceptRecorder : public net::TcpListenerDelegate, public Waitable {
public:
  explicit AcceptRecorder(net::Executor queue) : queue_(std::move(queue)) {}
  void listenerDidAccept(net::TcpListener&, std::unique_ptr<net::TcpClient> connection) override {
    auto recorder = std::make_shared<SocketRecorder>();
    // Set before the connection is published below, so a test that can reach the connection finds
    // its recorder already listening.
    connection->setDelegate(recorder, queue_);
    // Both lists grow under one lock, so an index names a connection and its own recorder.
    change([&] {
      connections_.push_back(std::move(connection));
      recorders_.push_back(recorder);
    });
  }
  bool waitForConnections(std::size_t n) {
    return waitUntil([&] { return connections_.size() >= n; });
  }
  std::size_t connectionCount() {
    std::lock_guard lock(mutex_);
    return connections_.size();
  }
  // The reference outlives the lock. It stays valid while the vector grows, since only the
  // pointers move, but not past drop(i), after which this must not be called for i.
  net::TcpClient& connection(std::size_t i) {
    std::lock_guard lock(mutex_);
    return *connections_.at(i);
  }
  SocketRecorder& recorder(std::size_t i) {
    std::lock_guard lock(mutex_);
    return *recorders_.at(i);
  }
  void drop(std::size_t i) {
    std::lock_guard lock(mutex_);
    // Empties the slot without erasing it, so the other indices keep their meaning.
    connections_.at(i).reset();
  }

private:
  net::Executor queue_;
  std::vector<std::unique_ptr<net::TcpClient>> connections_;
  std::vector<std::shared_ptr<SocketRecorder>> recorders_;
};

// For states no callback announces: re-checks whenever socket or queue work ends.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
  return sys::Activity::waitUntil(done, seconds);
}

// Runs everything queued on a serial executor so far, then returns.
inline void flush(const net::Executor& queue) {
  std::promise<void> done;
  queue([&] { done.set_value(); });
  // Capturing the promise by reference works because this waits for the task to run. Called from
  // the queue itself it would wait forever.
  done.get_future().wait();
}

}  // namespace nettest
