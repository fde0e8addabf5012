// Private to platform/net sources: the process-wide Boost.Asio context behind the sockets,
// and how socket work shows as sys::Activity.
//
// Work posted to a socket's strand counts from the post until it has run. Waits on the
// kernel (a read, write, connect or accept that is armed) count only while the kernel says
// the socket is ready, that is while an I/O thread is about to run the handler: a read
// waiting for a silent peer is not work in flight. Bytes written to a socket of this process
// whose read is armed count until that socket's kernel has them: the writer's kernel may
// hold them long after the write returned (a segment dropped for want of room awaits its
// retransmission time, a closed window its probe) while no handler runs. Handlers take their
// data out of the kernel themselves (wait, then a non-blocking call) while counted, so there
// is no moment in which bytes have left the kernel but nothing counts them.
#pragma once
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/defer.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/sys/activity.h"

namespace net::detail {

// The network threads, started on first use and run until the process ends, each run a
// context of its own; a socket (with its strand and resolver) stays on the context it was
// made on, so its waits and handlers all run on that context's thread.
// The first context: connecting sockets, listeners and serial executors. Its one thread runs
// their work in the order posted, so a connection closed before another is opened is closed
// first (a server that caps its connections counts on that).
boost::asio::io_context& sharedIoContext();
// The contexts in turn: for connections a listener accepts, which spread over the threads.
boost::asio::io_context& nextIoContext();

// The context the calling thread runs; nullptr on any thread but a network thread.
boost::asio::io_context* currentIoContext();

// Runs f on the executor (a strand), counted as sys::Activity until it has run.
template <class Executor, class F>
void postCounted(const Executor& executor, F&& f) {
  boost::asio::post(executor, [hold = sys::Activity::Hold(), f = std::forward<F>(f)]() mutable { f(); });
}

// As postCounted, but called on an I/O thread the work runs on that thread once the running
// handler has returned, without waking another thread; from any other thread it is a post.
template <class Executor, class F>
void deferCounted(const Executor& executor, F&& f) {
  boost::asio::defer(executor, [hold = sys::Activity::Hold(), f = std::forward<F>(f)]() mutable { f(); });
}

// One socket's armed waits as the activity probe sees them. Owned by the socket's state;
// written on its strand, read by the probe on any thread.
class IoWatch {
public:
  enum Wait : unsigned { Read = 1, Write = 2, Connect = 4, Accept = 8 };

  // Registered with the probe for as long as it lives.
  static std::shared_ptr<IoWatch> make();

  // `opens`: this end opens its connection (connect rather than accept); its kernel counts
  // the opening handshake among the bytes the peer acknowledged.
  void setDescriptor(int fd, bool opens = false) {
    opens_.store(opens);
    fd_.store(fd);
  }
  void arm(Wait wait) { armed_.fetch_or(wait); }
  void disarm(Wait wait) { armed_.fetch_and(~unsigned(wait)); }
  // The socket is closing: nothing is armed any more.
  void clear() {
    armed_.store(0);
    fd_.store(-1);
  }
  int descriptor() const { return fd_.load(); }
  unsigned armed() const { return armed_.load(); }
  bool opens() const { return opens_.load(); }

private:
  std::atomic<int> fd_{-1};
  std::atomic<unsigned> armed_{0};
  std::atomic<bool> opens_{false};
};

// Opens a socket or acceptor close-on-exec from its first moment (Asio sets no such flag), so
// no program the client starts inherits it, even one started meanwhile on another thread.
template <class Socket, class Protocol>
void openCloseOnExec(Socket& socket, const Protocol& protocol, boost::system::error_code& ec) {
  const int fd = ::socket(protocol.family(), protocol.type() | SOCK_CLOEXEC, protocol.protocol());
  if (fd < 0) {
    ec.assign(errno, boost::system::system_category());
    return;
  }
  socket.assign(protocol, fd, ec);
  if (ec) ::close(fd);
}

// Takes a waiting connection of a non-blocking acceptor into `socket`, close-on-exec.
template <class Acceptor, class Socket>
void acceptCloseOnExec(Acceptor& acceptor, Socket& socket, boost::system::error_code& ec) {
  const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    ec.assign(errno, boost::system::system_category());
    return;
  }
  socket.assign(acceptor.local_endpoint(ec).protocol(), fd, ec);
  if (ec) ::close(fd);
}

// Bytes, a connection request or a close just went to the kernel: for a moment the peer's
// socket may not show them yet, so the probe reports activity for a short while.
void noteSent();

}  // namespace net::detail
