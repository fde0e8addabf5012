#include "platform/net/io_threads.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/io_context_internal.h"
#include "platform/sys/queue.h"
#include "platform/sys/run_end.h"

namespace net {
namespace detail {
namespace {

constexpr int kIoThreadCount = 2;
// How long after a send the peer's socket may still not show it (loopback delivery normally
// happens inside the sending call; this covers delivery that the kernel defers).
constexpr double kSendSettleSeconds = 0.002;
// A ready socket's handler ends as counted work and wakes the waiter; this is only the
// longest wait before the probe is asked again.
constexpr double kReadyRecheckSeconds = 0.005;
// The longest wait before asking again while the kernel carries bytes between two of the
// process's sockets (their arrival wakes no waiter: nothing counted ends then).
constexpr double kCarriedRecheckSeconds = 0.005;

std::atomic<std::int64_t> g_lastSendNanos{0};

// A socket's own or its peer's address as comparable bytes (family, port, address); empty
// when the socket has none.
std::string endpointKey(int fd, bool peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0) return {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return std::string("4") + std::string(reinterpret_cast<const char*>(&v4.sin_port), sizeof v4.sin_port) +
           std::string(reinterpret_cast<const char*>(&v4.sin_addr), sizeof v4.sin_addr);
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    return std::string("6") + std::string(reinterpret_cast<const char*>(&v6.sin6_port), sizeof v6.sin6_port) +
           std::string(reinterpret_cast<const char*>(&v6.sin6_addr), sizeof v6.sin6_addr);
  }
  return {};
}

// TCP_INFO as the kernel fills it, up to the byte counts (glibc's struct ends before them).
struct KernelTcpInfo {
  tcp_info base;
  std::uint64_t pacingRate;
  std::uint64_t maxPacingRate;
  std::uint64_t bytesAcked;
  std::uint64_t bytesReceived;
};
static_assert(offsetof(KernelTcpInfo, bytesReceived) == 128, "the kernel's tcp_info layout");

bool kernelTcpInfo(int fd, KernelTcpInfo& info) {
  socklen_t size = sizeof info;
  return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && size >= sizeof info;
}

// A connection's end seen by the probe: its descriptor and whether it opened the connection.
struct SocketEnd {
  int fd;
  bool opens;
};

// The bytes an end has written, acknowledged or not (the handshake left out); false when it
// is no TCP socket.
bool writtenBytes(const SocketEnd& end, std::uint64_t& written) {
  KernelTcpInfo info{};
  int unacknowledged = 0;
  if (!kernelTcpInfo(end.fd, info) || ::ioctl(end.fd, SIOCOUTQ, &unacknowledged) != 0) return false;
  const std::uint64_t handshake = end.opens && info.bytesAcked > 0 ? 1 : 0;
  written = info.bytesAcked - handshake + static_cast<std::uint64_t>(std::max(unacknowledged, 0));
  return true;
}

// Whether one of the sockets has written bytes that its peer, a socket of this process with
// a read armed, has not yet received: the kernel still carries them (a segment dropped for
// want of room and due again at its retransmission time, a window probe, a deferred
// delivery), and the armed read takes them as soon as they land. No counter sees them
// meanwhile, and that can last a retransmission time-out, backed off to seconds. Bytes the
// peer has received but not yet acknowledged (a delayed acknowledgement) are no longer on
// their way; bytes to a peer that is not reading, or to another process, wait for nothing
// this process does.
bool bytesOnTheirWayToAReader(const std::vector<SocketEnd>& all, const std::vector<int>& reading) {
  // A connection is known by both its ends: a listener's connections share their own end.
  std::map<std::string, int> readers;
  for (int fd : reading) {
    const std::string own = endpointKey(fd, false), peer = endpointKey(fd, true);
    if (!own.empty() && !peer.empty()) readers.emplace(own + peer, fd);
  }
  if (readers.empty()) return false;
  for (const SocketEnd& end : all) {
    int unacknowledged = 0;
    if (::ioctl(end.fd, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged <= 0) continue;
    const auto reader = readers.find(endpointKey(end.fd, true) + endpointKey(end.fd, false));
    if (reader == readers.end()) continue;
    // Written first, received second: what the reader has can only have grown meanwhile.
    std::uint64_t written = 0;
    KernelTcpInfo received{};
    if (writtenBytes(end, written) && kernelTcpInfo(reader->second, received) && written > received.bytesReceived)
      return true;
  }
  return false;
}

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class IoWatchRegistry {
public:
  static IoWatchRegistry& shared() {
    static auto* registry = new IoWatchRegistry;
    return *registry;
  }
  IoWatchRegistry() {
    sys::Activity::addProbe([this] { return probe(); });
  }

  void add(const std::shared_ptr<IoWatch>& watch) {
    std::lock_guard lock(mutex_);
    // A process that never asks the probe still drops the watches of closed sockets.
    if (watches_.size() >= pruneAt_) {
      std::erase_if(watches_, [](const std::weak_ptr<IoWatch>& weak) { return weak.expired(); });
      pruneAt_ = std::max<std::size_t>(64, 2 * watches_.size());
    }
    watches_.push_back(watch);
  }

  // sys::Activity probe: 0 when no armed wait is ready, nothing was sent just now and no
  // bytes are on their way between two of the process's sockets to an armed read.
  double probe() {
    std::vector<pollfd> ready;
    std::vector<SocketEnd> open;
    std::vector<int> reading;
    {
      std::lock_guard lock(mutex_);
      std::erase_if(watches_, [](const std::weak_ptr<IoWatch>& weak) { return weak.expired(); });
      for (const auto& weak : watches_) {
        auto watch = weak.lock();
        if (!watch) continue;
        const unsigned armed = watch->armed();
        const int fd = watch->descriptor();
        if (fd >= 0) open.push_back({fd, watch->opens()});
        if (armed & IoWatch::Read && fd >= 0) reading.push_back(fd);
        if (!armed || fd < 0) continue;
        short events = 0;
        if (armed & (IoWatch::Read | IoWatch::Accept)) events |= POLLIN | POLLRDHUP;
        if (armed & (IoWatch::Write | IoWatch::Connect)) events |= POLLOUT;
        ready.push_back(pollfd{fd, events, 0});
      }
    }
    // Bytes on their way are looked for before readiness: bytes that land between the two
    // looks then make their reader ready at the second, where the other order would miss them
    // at both (not yet readable, then no longer on their way).
    const bool carried = bytesOnTheirWayToAReader(open, reading);
    // A descriptor closed and reused meanwhile answers for its new socket: at worst one
    // needless re-check.
    if (!ready.empty() && ::poll(ready.data(), ready.size(), 0) > 0) return kReadyRecheckSeconds;
    const double sinceSend = double(steadyNanos() - g_lastSendNanos.load()) / 1e9;
    if (sinceSend < kSendSettleSeconds) return kSendSettleSeconds - sinceSend;
    return carried ? kCarriedRecheckSeconds : 0;
  }

private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<IoWatch>> watches_;
  std::size_t pruneAt_ = 64;
};

// One io_context per network thread, each run by its thread alone: a socket (with its strand
// and timers) belongs to one context, so its events are waited for and handled on one thread
// and no event is handed from the thread that waited to another. Connections a listener
// accepts take the contexts in turn, so many of them spread over every thread; everything
// else shares the first context, whose one thread runs its work in the order posted (a link
// that closes its connection and then opens a new one has the close done first).
// The contexts are deliberately never destroyed: at the end of the run (sys::endRun) the
// threads are stopped and joined, before exit() destroys the static objects their handlers
// use, and handlers still queued (holding sockets) are left alone instead of being torn down.
thread_local boost::asio::io_context* t_threadContext = nullptr;

class IoThreads {
public:
  IoThreads() {
    for (int i = 0; i < kIoThreadCount; ++i) {
      // A concurrency hint of 1: one thread runs it (others may still post to it).
      auto* context = new boost::asio::io_context(1);
      contexts_.push_back(context);
      work_.push_back(boost::asio::make_work_guard(*context));
    }
    for (auto* context : contexts_) {
      threads_.emplace_back([context] {
        pthread_setname_np(pthread_self(), "qzr-net");
        t_threadContext = context;
        context->run();
      });
    }
    sys::addRunEndStep([this] { stop(); });
  }
  ~IoThreads() { stop(); }
  // Stops the threads once their handlers in progress have returned.
  void stop() {
    work_.clear();
    for (auto* context : contexts_) {
      context->stop();
    }
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }
  boost::asio::io_context& shared() { return *contexts_.front(); }
  boost::asio::io_context& next() {
    return *contexts_[next_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
  }

private:
  std::vector<boost::asio::io_context*> contexts_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
};

IoThreads& ioThreads() {
  static IoThreads threads;
  return threads;
}

}  // namespace

boost::asio::io_context& sharedIoContext() { return ioThreads().shared(); }

boost::asio::io_context& nextIoContext() { return ioThreads().next(); }

boost::asio::io_context* currentIoContext() { return t_threadContext; }

std::shared_ptr<IoWatch> IoWatch::make() {
  auto watch = std::make_shared<IoWatch>();
  IoWatchRegistry::shared().add(watch);
  return watch;
}

void noteSent() { g_lastSendNanos.store(steadyNanos()); }

}  // namespace detail

void startIoThreads() { detail::ioThreads(); }

Executor makeSerialExecutor() {
  auto strand = boost::asio::make_strand(detail::sharedIoContext());
  return [strand](std::function<void()> work) { detail::postCounted(strand, std::move(work)); };
}

Executor onQueueOrIoThread(std::shared_ptr<sys::Queue> queue) {
  return [queue = std::move(queue)](std::function<void()> work) {
    boost::asio::io_context* context = detail::currentIoContext();
    if (!context) {
      queue->async(std::move(work));
      return;
    }
    auto executor = context->get_executor();
    // Deferred: it runs on this thread once the socket's handler has returned (and its lock
    // is released), with no other thread woken.
    queue->async(std::move(work), [executor](std::function<void()> turn) {
      detail::deferCounted(executor, std::move(turn));
    });
  };
}

Executor onQueue(std::shared_ptr<sys::Queue> queue) {
  return [queue = std::move(queue)](std::function<void()> work) { queue->async(std::move(work)); };
}

}  // namespace net
