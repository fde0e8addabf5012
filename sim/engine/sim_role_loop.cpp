#include "sim/engine/sim_role_loop.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include "platform/sys/activity.h"
#include "sim/engine/sim_socket_watch.h"

namespace sim {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// The loop's read buffer: large enough for a whole K-line request burst in one read.
constexpr std::size_t kLoopReadBufferBytes = 64 * 1024;
// Connection requests taken in a row before the loop serves its connections.
constexpr int kAcceptsPerTurn = 16;
// After an accept failed for want of descriptors or memory, the next try waits this long.
constexpr double kAcceptRetrySeconds = 0.1;

}  // namespace

SimRoleLoop::SimRoleLoop(Role role, SimServices& services)
    : role_(role), services_(services), io_(1), work_(asio::make_work_guard(io_)) {
  thread_ = std::thread([this] { io_.run(); });
}

SimRoleLoop::~SimRoleLoop() { stopThread(); }

void SimRoleLoop::stopThread() {
  if (!thread_.joinable()) {
    return;
  }
  work_.reset();
  io_.stop();
  thread_.join();
}

void SimRoleLoop::runAndWait(const std::function<void()>& fn) {
  if (!thread_.joinable()) {
    return;
  }
  std::promise<void> done;
  asio::post(io_, [&, hold = sys::Activity::Hold()] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

bool SimRoleLoop::listen(int port, std::string* error) {
  bool listening = false;
  runAndWait([&] {
    if (acceptor_) {
      if (error) *error = "already listening";
      return;
    }
    boost::system::error_code ec;
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) acceptor->non_blocking(true, ec);
    if (ec) {
      if (error) *error = ec.message();
      return;
    }
    port_.store(acceptor->local_endpoint(ec).port());
    acceptor_ = std::move(acceptor);
    SimSocketWatch::add(acceptor_->native_handle());
    armAccept();
    listening = true;
  });
  return listening;
}

void SimRoleLoop::armAccept() {
  // Handlers of the loop's own objects hold the loop plainly: they run only on its thread,
  // and those still queued when it ends are dropped with it.
  acceptor_->async_wait(tcp::acceptor::wait_read, [this, acceptor = acceptor_.get()](const boost::system::error_code& ec) {
    const sys::Activity::Hold hold;
    if (ec == asio::error::operation_aborted || acceptor_.get() != acceptor) {
      return;
    }
    acceptPending();
  });
}

// Takes the waiting connection requests (the waits are edge-triggered, so until the kernel
// has none left), a few at a time.
void SimRoleLoop::acceptPending() {
  if (!acceptor_) {
    return;
  }
  for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_->accept(socket, ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      armAccept();
      return;
    }
    if (ec) {
      // Out of descriptors or memory: the request stays queued in the kernel; try later.
      after(kAcceptRetrySeconds, [this] { acceptPending(); });
      return;
    }
    adopt(std::move(socket));
  }
  asio::post(io_, [this, hold = sys::Activity::Hold()] { acceptPending(); });
}

void SimRoleLoop::adopt(tcp::socket socket) {
  const SimLimits& limits = services_.limits();
  if (connections_.size() >= limits.maxConnectionsPerRole) {
    // Over the limit: the client sees the connection closed at once.
    boost::system::error_code ignored;
    socket.close(ignored);
    SimSocketWatch::noteSent();
    if (!refusedWhileFull_) {
      refusedWhileFull_ = true;
      std::fprintf(stderr, "qzr-sim: %s: %zu connections open, closing new ones (--max-connections)\n",
                   std::string(roleInfo(role_).name).c_str(), connections_.size());
    }
    return;
  }
  const ConnectionId id = services_.nextConnectionId();
  auto connection = std::make_shared<SimConnection>(*this, role_, id, std::move(socket));
  connections_[id] = connection;
  // Started first, so a test that sees the connection open also finds its idle watch armed.
  connection->start();
  services_.connectionOpened(id, role_);
}

void SimRoleLoop::stopListening() {
  if (acceptor_) {
    SimSocketWatch::remove(acceptor_->native_handle());
    boost::system::error_code ignored;
    acceptor_->close(ignored);
    acceptor_.reset();
  }
  port_.store(0);
}

void SimRoleLoop::closeAll() {
  runAndWait([this] {
    stopListening();
    std::vector<std::shared_ptr<SimConnection>> closing;
    for (auto& [id, connection] : connections_) closing.push_back(connection);
    for (auto& connection : closing) connection->close();
    connections_.clear();
  });
}

void SimRoleLoop::closeConnection(ConnectionId id) {
  runAndWait([this, id] {
    if (auto it = connections_.find(id); it != connections_.end()) {
      auto connection = it->second;
      connection->close();
    }
  });
}

std::span<char> SimRoleLoop::readBuffer() {
  if (!readBuffer_) {
    readBuffer_.reset(new char[kLoopReadBufferBytes]);
  }
  return {readBuffer_.get(), kLoopReadBufferBytes};
}

Fault SimRoleLoop::takeFault(ConnectionId id, Role role, int action) {
  return services_.takeFault(id, role, action);
}

void SimRoleLoop::offLoop(std::function<void()> work) { services_.offLoop(std::move(work)); }

SimAnswer SimRoleLoop::answer(const SimRequest& request) { return services_.answer(request); }

std::function<void(std::function<void()>)> SimRoleLoop::loopPoster() {
  return [weak = weak_from_this()](std::function<void()> fn) {
    if (auto self = weak.lock()) {
      asio::post(self->io_, [hold = sys::Activity::Hold(), fn = std::move(fn)] { fn(); });
    }
  };
}

void SimRoleLoop::record(RequestRecord record) { services_.record(std::move(record)); }

// A pause in real time; it counts as activity until it has run (or is dropped).
void SimRoleLoop::after(double seconds, std::function<void()> fn) {
  auto timer = std::make_shared<asio::steady_timer>(
      io_, std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
  timer->async_wait([timer, hold = sys::Activity::Hold(), fn = std::move(fn)](const boost::system::error_code& ec) {
    if (!ec) {
      fn();
    }
  });
}

void SimRoleLoop::connectionClosed(ConnectionId id) {
  if (connections_.erase(id) > 0 && connections_.size() < services_.limits().maxConnectionsPerRole) {
    refusedWhileFull_ = false;
  }
  services_.connectionClosed(id);
}

}  // namespace sim
