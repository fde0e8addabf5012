/*
 * Drives a TCP connection by splitting each operation between the calling thread and the socket's
 * strand. The public methods check the state under the mutex, note the current generation and
 * queue the real work for the strand. A connect passes through startConnect and connectTo to
 * onConnected, which then starts the reads and writes that queued up meanwhile. Failures on the
 * strand end in fail, which reports the disconnect before closeSocket drops what is left. Results
 * travel back through deliverLocked to the delegate's queue.
 */
#include "platform/net/tcp_client.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/address.hpp>
#include <iterator>
#include <string>

#include "platform/net/io_context_internal.h"
#include "platform/net/tcp_client_impl.h"
#include "platform/sys/activity.h"
#include "platform/sys/queue.h"

namespace net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// The most one socketDidRead can carry: with 100,000 bytes waiting, the first read takes at most
// 65,536 and the rest needs another read call with its own tag.
constexpr std::size_t kReadChunk = 64 * 1024;

// The queue that hands time-outs to the sockets' strands.
const std::shared_ptr<sys::Queue>& timeoutQueue() {
  static const std::shared_ptr<sys::Queue> queue = sys::Queue::create("net.timeouts");
  return queue;
}

}  // namespace

TcpClient::Impl::Impl(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue,
                      asio::io_context& context)
    : delegate(std::move(delegate)),
      delegateQueue(std::move(delegateQueue)),
      strand(asio::make_strand(context)),
      watch(detail::IoWatch::make()),
      socket(context),
      resolver(context) {}

void TcpClient::Impl::adoptAccepted(tcp::socket accepted) {
  boost::system::error_code ignored;
  accepted.set_option(tcp::no_delay(true), ignored);
  auto remote = accepted.remote_endpoint(ignored);
  auto local = accepted.local_endpoint(ignored);
  socket = std::move(accepted);
  socket.non_blocking(true, ignored);
  watch->setDescriptor(socket.native_handle());
  socketOpen = true;
  generation = socketGeneration = 1;
  state = State::Connected;
  host = remote.address().to_string();
  port = remote.port();
  localPort = local.port();
}

// The queued function takes the mutex that is held here, so the executor must queue it and not run
// it in place. Delegate and owner are looked up only when it runs, so a change made meanwhile
// counts. The lock is released before the call, which lets the callback use the socket's own
// methods.
void TcpClient::Impl::deliverLocked(std::function<void(TcpClientDelegate&, TcpClient&)> call) {
  if (!delegateQueue) {
    return;
  }
  delegateQueue([self = shared_from_this(), call = std::move(call)] {
    std::shared_ptr<TcpClientDelegate> target;
    TcpClient* client = nullptr;
    {
      std::lock_guard lock(self->mutex);
      target = self->delegate.lock();
      client = self->owner;
    }
    if (target && client) {
      call(*target, *client);
    }
  });
}

void TcpClient::Impl::deliverIfLive(std::uint64_t gen,
                                    std::function<void(TcpClientDelegate&, TcpClient&)> call) {
  // Check and hand-over share one lock: a disconnect from another thread either comes first and
  // this call is dropped, or comes later and its notice queues behind this one.
  std::lock_guard lock(mutex);
  if (liveLocked(gen)) {
    deliverLocked(std::move(call));
  }
}

std::shared_ptr<sys::Timer> TcpClient::Impl::afterOnStrand(double seconds, std::function<void(Impl&)> check) {
  // Weak, so a long time-out does not keep a dropped socket's state alive. Cancelling the timer
  // cannot recall a check already posted to the strand, so the checks test the generation again.
  std::weak_ptr<Impl> weak = shared_from_this();
  return sys::Timer::once(timeoutQueue(), seconds, [weak, check = std::move(check)] {
    if (auto self = weak.lock()) {
      detail::postCounted(self->strand, [self, check] { check(*self); });
    }
  });
}

void TcpClient::Impl::startConnect(std::uint64_t gen, std::string toHost, int toPort) {
  // Closing leaves socketGeneration unchanged, so a read or write of the old connection may have
  // joined the queues after its close. Closing again empties them before the new generation takes
  // over.
  closeSocket(socketGeneration);
  socketGeneration = gen;
  // A numeric address needs no look-up (which would start the resolver's thread).
  boost::system::error_code notNumeric;
  const asio::ip::address address = asio::ip::make_address(toHost, notNumeric);
  if (!notNumeric && toPort >= 0 && toPort <= 65535) {
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(toPort));
    connectTo(gen, tcp::resolver::results_type::create(endpoint, toHost, std::to_string(toPort)), 0, "no address");
    return;
  }
  // The look-up runs on a thread of its own: it counts as activity until it answers.
  resolver.async_resolve(
      toHost, std::to_string(toPort), tcp::resolver::numeric_service,
      asio::bind_executor(strand, [self = shared_from_this(), gen, hold = std::make_shared<sys::Activity::Hold>()](
                                      boost::system::error_code ec, tcp::resolver::results_type results) {
        if (self->socketGeneration != gen || ec == asio::error::operation_aborted) {
          return;
        }
        if (ec) {
          self->fail(gen, SocketErrorCode::ConnectFailed, ec.message());
          return;
        }
        self->connectTo(gen, std::move(results), 0, "no address");
      }));
}

// Tries the resolved addresses in turn; the socket is opened here so the watch knows it.
void TcpClient::Impl::connectTo(std::uint64_t gen, tcp::resolver::results_type endpoints, std::size_t index,
                                std::string lastError) {
  // With two addresses, 0 and 1 are tried and the call with index 2 reports the error of address
  // 1. The first caller's "no address" shows only if the list was empty.
  if (index >= endpoints.size()) {
    fail(gen, SocketErrorCode::ConnectFailed, lastError);
    return;
  }
  const tcp::endpoint endpoint = std::next(endpoints.begin(), static_cast<std::ptrdiff_t>(index))->endpoint();
  boost::system::error_code ec;
  // The watch lets go of the descriptor before it is closed, because the system may give the same
  // number to another socket.
  watch->clear();
  if (socket.is_open()) {
    socket.close(ec);
  }
  detail::openCloseOnExec(socket, endpoint.protocol(), ec);
  if (ec) {
    connectTo(gen, std::move(endpoints), index + 1, ec.message());
    return;
  }
  watch->setDescriptor(socket.native_handle(), true);
  watch->arm(detail::IoWatch::Connect);
  detail::noteSent();
  socket.async_connect(endpoint, asio::bind_executor(strand, [self = shared_from_this(), gen, endpoints, index](
                                                                 boost::system::error_code ec) mutable {
    const sys::Activity::Hold hold;
    if (self->socketGeneration != gen || ec == asio::error::operation_aborted) {
      return;
    }
    self->watch->disarm(detail::IoWatch::Connect);
    if (ec) {
      self->connectTo(gen, std::move(endpoints), index + 1, ec.message());
      return;
    }
    self->onConnected(gen);
  }));
}

void TcpClient::Impl::onConnected(std::uint64_t gen) {
  socketOpen = true;
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // The read handler and continueWriting call the socket directly and take would_block as the sign
  // to wait; a blocking socket would hold up the network thread instead.
  socket.non_blocking(true, ignored);
  int local = socket.local_endpoint(ignored).port();
  {
    std::lock_guard lock(mutex);
    if (!liveLocked(gen)) {
      return;  // disconnected meanwhile; its close is queued behind this
    }
    // Only after the live check: a newer connect may already have put its own timer here, and
    // cancelling that would leave the new attempt without a limit.
    if (connectTimeout) connectTimeout->cancel();
    connectTimeout.reset();
    state = State::Connected;
    localPort = local;
    deliverLocked([host = host, port = port](TcpClientDelegate& d, TcpClient& s) {
      d.socketDidConnect(s, host, port);
    });
  }
  // Outside the lock, because a write can complete or fail at once and then takes the mutex
  // itself. The connect notice is already queued, so it precedes the read and write reports.
  startReading();
  startWriting();
}

// The first failure of a live generation sets the state to Disconnected, so a second one, or one
// after disconnect(), reports nothing. A connect timer that fires after a refused connection ends
// here the same way. The lock is dropped before closing; a connect made in that gap queues its
// strand work behind this.
void TcpClient::Impl::fail(std::uint64_t gen, SocketErrorCode code, const std::string& message) {
  {
    std::lock_guard lock(mutex);
    if (liveLocked(gen)) {
      state = State::Disconnected;
      deliverLocked([error = SocketError{code, message}](TcpClientDelegate& d, TcpClient& s) {
        d.socketDidDisconnect(s, error);
      });
    }
  }
  closeSocket(gen);
}

void TcpClient::Impl::closeSocket(std::uint64_t gen) {
  // A close meant for generation 1 must leave the socket alone once socketGeneration is 2.
  if (socketGeneration != gen) {
    return;
  }
  boost::system::error_code ignored;
  resolver.cancel();
  watch->clear();
  if (socket.is_open()) {
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    detail::noteSent();
  }
  socketOpen = false;
  readTags.clear();
  // The handler of an aborted wait returns before resetting this flag; left true, it would make
  // startReading refuse every read on the next connection. Writes dropped below get no report of
  // their own.
  reading = false;
  if (writeTimeout) writeTimeout->cancel();
  writeTimeout.reset();
  writes.clear();
  writing = false;
  sendShutdownWanted = false;
  writeOffset = 0;
}

// Keeps at most one wait outstanding and starts none without a tag, so unrequested bytes stay in
// the kernel and the end of the stream is noticed only while a read is pending.
void TcpClient::Impl::startReading() {
  if (reading || readTags.empty() || !socketOpen) {
    return;
  }
  reading = true;
  watch->arm(detail::IoWatch::Read);
  socket.async_wait(tcp::socket::wait_read, asio::bind_executor(strand, [self = shared_from_this(),
                                                                         gen = socketGeneration](
                                                                            boost::system::error_code ec) {
    // Counted before the bytes leave the kernel: until then the watch shows them.
    const sys::Activity::Hold hold;
    if (self->socketGeneration != gen || ec == asio::error::operation_aborted) {
      return;
    }
    std::size_t length = 0;
    if (!ec) {
      // Not zero-filled: only the bytes read are ever looked at.
      if (!self->readBuffer) self->readBuffer.reset(new char[kReadChunk]);
      length = self->socket.read_some(asio::buffer(self->readBuffer.get(), kReadChunk), ec);
    }
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      self->reading = false;
      self->startReading();
      return;
    }
    self->reading = false;
    self->watch->disarm(detail::IoWatch::Read);
    if (ec) {
      self->fail(gen, ec == asio::error::eof ? SocketErrorCode::ClosedByPeer : SocketErrorCode::ReadFailed,
                 ec.message());
      return;
    }
    // Tags leave in the order of the calls, and only after a successful read: after read(7) and
    // read(8) the first chunk is reported as 7. The callback gets a copy of the bytes, so the next
    // read can reuse readBuffer.
    long tag = self->readTags.front();
    self->readTags.pop_front();
    self->deliverIfLive(gen, [data = std::string(self->readBuffer.get(), length), tag](TcpClientDelegate& d,
                                                                                          TcpClient& s) {
      d.socketDidRead(s, data, tag);
    });
    self->startReading();
  }));
}

void TcpClient::Impl::shutdownSendWhenWritten() {
  // While connecting or with writes left, the wish stays set, and startWriting comes back to it
  // when the queue runs empty.
  if (!sendShutdownWanted || writing || !writes.empty() || !socketOpen) return;
  sendShutdownWanted = false;
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  detail::noteSent();
}

void TcpClient::Impl::startWriting() {
  if (writing || writes.empty() || !socketOpen) {
    shutdownSendWhenWritten();
    return;
  }
  writing = true;
  writeOffset = 0;
  auto gen = socketGeneration;
  const PendingWrite& next = writes.front();
  auto serial = next.serial;
  // The clock starts when a write reaches the front: of two writes with 5 seconds each, the
  // second's 5 begin once the first is out. The serial tells writes apart, since tags are the
  // caller's and may repeat. The timer is set before continueWriting, which may finish this write
  // and start the next within the call.
  if (next.timeoutSeconds > 0) {
    writeTimeout = afterOnStrand(next.timeoutSeconds, [gen, serial](Impl& impl) {
      if (impl.socketGeneration != gen || !impl.writing || impl.writes.empty() ||
          impl.writes.front().serial != serial) {
        return;
      }
      impl.fail(gen, SocketErrorCode::WriteTimeout, "write timed out");
    });
  }
  continueWriting(gen, serial);
}

void TcpClient::Impl::continueWriting(std::uint64_t gen, std::uint64_t serial) {
  const std::shared_ptr<const std::string> bytes = writes.front().bytes;
  // If the kernel takes 60,000 of 100,000 bytes, the next call offers the remaining 40,000;
  // writeOffset keeps that place across waits. An empty block skips the loop and completes at once
  // with length 0.
  while (writeOffset < bytes->size()) {
    boost::system::error_code ec;
    const std::size_t sent = socket.write_some(asio::buffer(bytes->data() + writeOffset, bytes->size() - writeOffset), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      watch->arm(detail::IoWatch::Write);
      socket.async_wait(tcp::socket::wait_write, asio::bind_executor(strand, [self = shared_from_this(), gen, serial](
                                                                                 boost::system::error_code ec) {
        const sys::Activity::Hold hold;
        // The generation alone is not enough, because closeSocket leaves it unchanged; the flag
        // and the serial show whether this write is still the one in progress.
        if (self->socketGeneration != gen || ec == asio::error::operation_aborted || !self->writing ||
            self->writes.empty() || self->writes.front().serial != serial) {
          return;
        }
        self->watch->disarm(detail::IoWatch::Write);
        if (ec) {
          self->writing = false;
          self->fail(gen, SocketErrorCode::WriteFailed, ec.message());
          return;
        }
        self->continueWriting(gen, serial);
      }));
      return;
    }
    if (ec) {
      writing = false;
      fail(gen, SocketErrorCode::WriteFailed, ec.message());
      return;
    }
    writeOffset += sent;
    detail::noteSent();
  }
  const long tag = writes.front().tag;
  const bool report = writes.front().report;
  const std::size_t length = bytes->size();
  if (writeTimeout) writeTimeout->cancel();
  writeTimeout.reset();
  writing = false;
  writes.pop_front();
  if (report) deliverIfLive(gen, [tag, length](TcpClientDelegate& d, TcpClient& s) { d.socketDidWrite(s, tag, length); });
  startWriting();
}

TcpClient::TcpClient(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue)
    : TcpClient(std::make_shared<Impl>(std::move(delegate), std::move(delegateQueue), detail::sharedIoContext())) {}

TcpClient::TcpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {
  std::lock_guard lock(impl_->mutex);
  impl_->owner = this;
}

TcpClient::~TcpClient() {
  // Posted work and queued callbacks share impl_ and may outlive this object; clearing owner and
  // delegate under the lock makes those callbacks drop. A socket already Disconnected has had its
  // close arranged by disconnect or fail.
  std::lock_guard lock(impl_->mutex);
  impl_->owner = nullptr;
  impl_->delegate.reset();
  if (impl_->state != Impl::State::Disconnected) {
    impl_->state = Impl::State::Disconnected;
    detail::postCounted(impl_->strand, [self = impl_, gen = impl_->generation] { self->closeSocket(gen); });
  }
}

bool TcpClient::connect(const std::string& host, int port, double timeoutSeconds,
                        std::string* error) {
  auto refuse = [error](const char* why) {
    if (error) {
      *error = why;
    }
    return false;
  };
  if (host.empty()) {
    return refuse("no host");
  }
  if (port < 1 || port > 65535) {
    return refuse("port out of range");
  }
  std::lock_guard lock(impl_->mutex);
  if (impl_->state != Impl::State::Disconnected) {
    return refuse("already connected or connecting");
  }
  impl_->state = Impl::State::Connecting;
  auto gen = ++impl_->generation;
  impl_->host = host;
  impl_->port = port;
  detail::postCounted(impl_->strand, [self = impl_, gen, host, port] { self->startConnect(gen, host, port); });
  // The time-out starts now, so a test on the virtual clock may advance it as soon as
  // connect returns.
  if (impl_->connectTimeout) impl_->connectTimeout->cancel();
  // Neither fail nor disconnect cancels this timer, so one from an earlier attempt may still be
  // here.
  impl_->connectTimeout.reset();
  if (timeoutSeconds > 0) {
    impl_->connectTimeout = impl_->afterOnStrand(timeoutSeconds, [gen](Impl& impl) {
      if (impl.socketGeneration != gen || impl.socketOpen) {
        return;
      }
      impl.fail(gen, SocketErrorCode::ConnectTimeout, "connect timed out");
    });
  }
  return true;
}

bool TcpClient::write(std::string bytes, double timeoutSeconds, long tag, bool reportWritten) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) {
    return false;
  }
  // From the socket's own network thread (a delegate's callback run there) the write goes out
  // on that thread after the callback, without waking another.
  detail::deferCounted(impl_->strand, [self = impl_, gen = impl_->generation,
                             bytes = std::make_shared<const std::string>(std::move(bytes)),
                             timeoutSeconds, tag, reportWritten] {
    // The generation was captured under the same lock as the state check, so a write made before a
    // disconnect and a new connect does not go out on the new connection.
    if (self->socketGeneration != gen) {
      return;
    }
    self->writes.push_back({bytes, timeoutSeconds, tag, ++self->writeSerial, reportWritten});
    self->startWriting();
  });
  return true;
}

bool TcpClient::read(long tag) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) {
    return false;
  }
  detail::deferCounted(impl_->strand, [self = impl_, gen = impl_->generation, tag] {
    if (self->socketGeneration != gen) {
      return;
    }
    self->readTags.push_back(tag);
    self->startReading();
  });
  return true;
}

void TcpClient::shutdownSend() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) return;
  detail::postCounted(impl_->strand, [self = impl_, gen = impl_->generation] {
    if (self->socketGeneration != gen) return;
    self->sendShutdownWanted = true;
    self->shutdownSendWhenWritten();
  });
}

void TcpClient::disconnect() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) {
    return;
  }
  // Set first, so that work still running on the strand reports nothing after the notice queued
  // below. That notice uses deliverLocked directly, as the live check would now reject it.
  impl_->state = Impl::State::Disconnected;
  impl_->deliverLocked([](TcpClientDelegate& d, TcpClient& s) {
    d.socketDidDisconnect(s, SocketError{});
  });
  detail::postCounted(impl_->strand, [self = impl_, gen = impl_->generation] { self->closeSocket(gen); });
}

bool TcpClient::isDisconnected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state == Impl::State::Disconnected;
}

// Both this and isDisconnected answer false while a connect is under way.
bool TcpClient::isConnected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state == Impl::State::Connected;
}

std::string TcpClient::connectedHost() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->host;
}

int TcpClient::connectedPort() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

int TcpClient::localPort() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->localPort;
}

void TcpClient::setDelegate(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue) {
  // Callbacks already queued still run on the old queue but look up the new delegate.
  std::lock_guard lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
  impl_->delegateQueue = std::move(delegateQueue);
}

void TcpClient::detachDelegate() {
  std::lock_guard lock(impl_->mutex);
  impl_->delegate.reset();
}

}  // namespace net
