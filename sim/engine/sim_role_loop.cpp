#include "sim/engine/sim_role_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "platform/sys/activity.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "sim/engine/sim_socket_watch.h"

namespace sim {

namespace {

// The loop's read buffer: large enough for a whole K-line request burst in one read.
constexpr std::size_t kLoopReadBufferBytes = 64 * 1024;
// Connection requests taken in a row before the loop serves its connections.
constexpr int kAcceptsPerTurn = 16;
// After an accept failed for want of descriptors or memory, the next try waits this long.
constexpr double kAcceptRetrySeconds = 0.1;

// The queue the loops' sys::Clock waits fire on; each hands its work on to its loop.
const std::shared_ptr<sys::Queue>& roleLoopClockQueue() {
  static const std::shared_ptr<sys::Queue> queue = sys::Queue::create("qzr-sim.clock");
  return queue;
}

}  // namespace

SimRoleLoop::SimRoleLoop(Role role, SimServices& services) : role_(role), services_(services) {
  thread_ = std::thread([this] {
    // Named after the role, so a profiler or top shows which loop is busy.
    const std::string name = "sim-" + std::string(roleInfo(role_).name);
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
    loop_.run();
  });
}

SimRoleLoop::~SimRoleLoop() { stopThread(); }

void SimRoleLoop::stopThread() {
  if (!thread_.joinable()) {
    return;
  }
  loop_.stop();
  thread_.join();
}

void SimRoleLoop::runAndWait(const std::function<void()>& fn) {
  if (!thread_.joinable()) {
    return;
  }
  std::promise<void> done;
  loop_.post([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

bool SimRoleLoop::listen(int port, const std::vector<std::string>& hosts, std::string* error) {
  bool listening = false;
  runAndWait([&] {
    if (!listeners_.empty()) {
      if (error) *error = "already listening";
      return;
    }
    int chosen = port;
    std::vector<int> opened;
    for (const std::string& host : hosts) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      const int one = 1;
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(chosen));
      socklen_t length = sizeof address;
      const bool ok = isSimLoopbackHost(host) && ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1 &&
                      fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(fd, SOMAXCONN) == 0 &&
                      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                      loop_.watch(fd, EPOLLIN, [this, fd](std::uint32_t) { acceptPending(fd); });
      if (!ok) {
        if (error) *error = host + ": " + (isSimLoopbackHost(host) ? std::strerror(errno) : "not a loopback address");
        if (fd >= 0) ::close(fd);
        for (int other : opened) {
          loop_.unwatch(other);
          ::close(other);
        }
        return;
      }
      chosen = ntohs(address.sin_port);
      opened.push_back(fd);
    }
    if (opened.empty()) {
      if (error) *error = "no address to listen on";
      return;
    }
    listeners_ = opened;
    ++listenerSerial_;
    port_.store(chosen);
    for (int fd : listeners_) SimSocketWatch::add(fd);
    listening = true;
  });
  return listening;
}

// Takes the waiting connection requests, a few at a time (the listener is watched
// level-triggered, so the loop comes back for the rest after serving its connections).
void SimRoleLoop::acceptPending(int listener) {
  for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      adopt(fd);
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
      return;
    }
    // Out of descriptors or memory: the request stays queued in the kernel. The listener
    // rests (watched level-triggered, it would be reported again at once) and tries later.
    loop_.modify(listener, 0);
    after(kAcceptRetrySeconds, [this, listener, serial = listenerSerial_] {
      if (listenerSerial_ == serial && std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
        loop_.modify(listener, EPOLLIN);
      }
    });
    return;
  }
}

void SimRoleLoop::adopt(int fd) {
  const SimLimits& limits = services_.limits();
  if (connections_.size() >= limits.maxConnectionsPerRole) {
    // Clients that closed and connect again are often heard connecting before their old
    // connection's end is read: those ends are taken first, so they do not count.
    std::vector<std::shared_ptr<SimConnection>> gone;
    for (const auto& [id, connection] : connections_)
      if (connection->peerGone()) gone.push_back(connection);
    for (const auto& connection : gone) connection->close();
  }
  if (connections_.size() >= limits.maxConnectionsPerRole) {
    // Over the limit: the client sees the connection closed at once.
    ::close(fd);
    SimSocketWatch::noteSent();
    if (!refusedWhileFull_) {
      refusedWhileFull_ = true;
      std::fprintf(stderr, "qzr-sim: %s: %zu connections open, closing new ones (--max-connections)\n",
                   std::string(roleInfo(role_).name).c_str(), connections_.size());
    }
    return;
  }
  const ConnectionId id = services_.nextConnectionId();
  // The address the client reached: its probe rule applies.
  sockaddr_in local{};
  socklen_t length = sizeof local;
  char text[INET_ADDRSTRLEN] = "";
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
    ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  }
  auto connection = std::make_shared<SimConnection>(*this, role_, id, fd, text);
  connections_[id] = connection;
  // Started first, so a test that sees the connection open also finds its idle watch armed.
  connection->start();
  if (!connection->isClosed()) {
    services_.connectionOpened(id, role_);
  }
}

void SimRoleLoop::stopListening() {
  for (int listener : listeners_) {
    SimSocketWatch::remove(listener);
    loop_.unwatch(listener);
    ::close(listener);
  }
  listeners_.clear();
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

std::unique_ptr<SimLoopHold> SimRoleLoop::hold() {
  if (!thread_.joinable()) {
    return nullptr;
  }
  std::promise<void> release;
  auto held = std::make_shared<std::promise<void>>();
  loop_.post([held, released = release.get_future().share()] {
    held->set_value();
    released.wait();
  });
  held->get_future().wait();
  return std::make_unique<SimLoopHold>(std::move(release));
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

FaultRule SimRoleLoop::takeFault(ConnectionId id, Role role, int action) {
  return services_.takeFault(id, role, action);
}

void SimRoleLoop::offLoop(std::function<void()> work) { services_.offLoop(std::move(work)); }

SimAnswer SimRoleLoop::answer(const SimRequest& request) { return services_.answer(request); }

std::function<void(std::function<void()>)> SimRoleLoop::loopPoster() {
  return [weak = weak_from_this()](std::function<void()> fn) {
    if (auto self = weak.lock()) {
      self->loop_.post(std::move(fn));
    }
  };
}

void SimRoleLoop::record(RequestRecord record) { services_.record(std::move(record)); }

// A pause in real time; it counts as activity until it has run (or is dropped).
void SimRoleLoop::after(double seconds, std::function<void()> fn) { loop_.after(seconds, std::move(fn)); }

// A wait on sys::Clock: a one-shot timer (kept alive by its schedule) hands fn to the loop.
// Once the loop is gone the post does nothing.
void SimRoleLoop::atClock(double seconds, std::function<void()> fn) {
  sys::Timer::once(roleLoopClockQueue(), seconds, [post = loopPoster(), fn = std::move(fn)]() mutable {
    post(std::move(fn));
  });
}

void SimRoleLoop::connectionClosed(ConnectionId id) {
  if (connections_.erase(id) > 0 && connections_.size() < services_.limits().maxConnectionsPerRole) {
    refusedWhileFull_ = false;
  }
  services_.connectionClosed(id);
}

}  // namespace sim
