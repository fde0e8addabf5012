#include "platform/net/tcp_client.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "platform/net/io_context_internal.h"
#include "platform/net/tcp_client_impl.h"
#include "platform/sys/queue.h"

namespace net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// The queue that hands time-outs to the sockets' strands.
const std::shared_ptr<sys::Queue>& timeoutQueue() {
  static const std::shared_ptr<sys::Queue> queue = sys::Queue::create("net.timeouts");
  return queue;
}

}  // namespace

TcpClient::Impl::Impl(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue)
    : delegate(std::move(delegate)),
      delegateQueue(std::move(delegateQueue)),
      strand(asio::make_strand(detail::ioContext())),
      socket(detail::ioContext()),
      resolver(detail::ioContext()),
      readBuffer(std::make_shared<std::vector<char>>(kReadChunk)) {}

void TcpClient::Impl::adoptAccepted(tcp::socket accepted) {
  boost::system::error_code ignored;
  accepted.set_option(tcp::no_delay(true), ignored);
  auto remote = accepted.remote_endpoint(ignored);
  auto local = accepted.local_endpoint(ignored);
  socket = std::move(accepted);
  socketOpen = true;
  generation = socketGeneration = 1;
  state = State::Connected;
  host = remote.address().to_string();
  port = remote.port();
  localPort = local.port();
}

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
  std::lock_guard lock(mutex);
  if (liveLocked(gen)) {
    deliverLocked(std::move(call));
  }
}

void TcpClient::Impl::afterOnStrand(double seconds, std::function<void(Impl&)> check) {
  std::weak_ptr<Impl> weak = shared_from_this();
  timeoutQueue()->after(seconds, [weak, check = std::move(check)] {
    if (auto self = weak.lock()) {
      asio::post(self->strand, [self, check] { check(*self); });
    }
  });
}

void TcpClient::Impl::startConnect(std::uint64_t gen, std::string toHost, int toPort) {
  closeSocket(socketGeneration);
  socketGeneration = gen;
  readBuffer = std::make_shared<std::vector<char>>(kReadChunk);
  auto self = shared_from_this();
  resolver.async_resolve(
      toHost, std::to_string(toPort), tcp::resolver::numeric_service,
      asio::bind_executor(strand, [self, gen](boost::system::error_code ec,
                                              tcp::resolver::results_type results) {
        if (self->socketGeneration != gen || ec == asio::error::operation_aborted) {
          return;
        }
        if (ec) {
          self->fail(gen, SocketErrorCode::ConnectFailed, ec.message());
          return;
        }
        asio::async_connect(
            self->socket, results,
            asio::bind_executor(self->strand, [self, gen](boost::system::error_code ec,
                                                          const tcp::endpoint&) {
              if (self->socketGeneration != gen || ec == asio::error::operation_aborted) {
                return;
              }
              if (ec) {
                self->fail(gen, SocketErrorCode::ConnectFailed, ec.message());
                return;
              }
              self->onConnected(gen);
            }));
      }));
}

void TcpClient::Impl::onConnected(std::uint64_t gen) {
  socketOpen = true;
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  int local = socket.local_endpoint(ignored).port();
  {
    std::lock_guard lock(mutex);
    if (!liveLocked(gen)) {
      return;  // disconnected meanwhile; its close is queued behind this
    }
    state = State::Connected;
    localPort = local;
    deliverLocked([host = host, port = port](TcpClientDelegate& d, TcpClient& s) {
      d.socketDidConnect(s, host, port);
    });
  }
  startReading();
  startWriting();
}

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
  if (socketGeneration != gen) {
    return;
  }
  boost::system::error_code ignored;
  resolver.cancel();
  if (socket.is_open()) {
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
  socketOpen = false;
  readTags.clear();
  reading = false;
  writes.clear();
  writing = false;
}

void TcpClient::Impl::startReading() {
  if (reading || readTags.empty() || !socketOpen) {
    return;
  }
  reading = true;
  auto self = shared_from_this();
  auto gen = socketGeneration;
  auto buffer = readBuffer;
  socket.async_read_some(
      asio::buffer(*buffer),
      asio::bind_executor(strand, [self, gen, buffer](boost::system::error_code ec,
                                                      std::size_t length) {
        if (self->socketGeneration != gen || ec == asio::error::operation_aborted) {
          return;
        }
        self->reading = false;
        if (ec) {
          self->fail(gen,
                     ec == asio::error::eof ? SocketErrorCode::ClosedByPeer
                                            : SocketErrorCode::ReadFailed,
                     ec.message());
          return;
        }
        long tag = self->readTags.front();
        self->readTags.pop_front();
        self->deliverIfLive(gen, [data = std::string(buffer->data(), length), tag](
                                     TcpClientDelegate& d, TcpClient& s) {
          d.socketDidRead(s, data, tag);
        });
        self->startReading();
      }));
}

void TcpClient::Impl::startWriting() {
  if (writing || writes.empty() || !socketOpen) {
    return;
  }
  writing = true;
  auto self = shared_from_this();
  auto gen = socketGeneration;
  const PendingWrite& next = writes.front();
  auto serial = next.serial;
  if (next.timeoutSeconds > 0) {
    afterOnStrand(next.timeoutSeconds, [gen, serial](Impl& impl) {
      if (impl.socketGeneration != gen || !impl.writing || impl.writes.empty() ||
          impl.writes.front().serial != serial) {
        return;
      }
      impl.fail(gen, SocketErrorCode::WriteTimeout, "write timed out");
    });
  }
  asio::async_write(
      socket, asio::buffer(*next.bytes),
      asio::bind_executor(strand, [self, gen, serial, bytes = next.bytes, tag = next.tag](
                                      boost::system::error_code ec, std::size_t length) {
        if (self->socketGeneration != gen || ec == asio::error::operation_aborted ||
            self->writes.empty() || self->writes.front().serial != serial) {
          return;
        }
        self->writing = false;
        if (ec) {
          self->fail(gen, SocketErrorCode::WriteFailed, ec.message());
          return;
        }
        self->writes.pop_front();
        self->deliverIfLive(gen, [tag, length](TcpClientDelegate& d, TcpClient& s) {
          d.socketDidWrite(s, tag, length);
        });
        self->startWriting();
      }));
}

TcpClient::TcpClient(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue)
    : TcpClient(std::make_shared<Impl>(std::move(delegate), std::move(delegateQueue))) {}

TcpClient::TcpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {
  std::lock_guard lock(impl_->mutex);
  impl_->owner = this;
}

TcpClient::~TcpClient() {
  std::lock_guard lock(impl_->mutex);
  impl_->owner = nullptr;
  impl_->delegate.reset();
  if (impl_->state != Impl::State::Disconnected) {
    impl_->state = Impl::State::Disconnected;
    asio::post(impl_->strand, [self = impl_, gen = impl_->generation] { self->closeSocket(gen); });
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
  asio::post(impl_->strand, [self = impl_, gen, host, port] { self->startConnect(gen, host, port); });
  // The time-out starts now, so a test on the virtual clock may advance it as soon as
  // connect returns.
  if (timeoutSeconds > 0) {
    impl_->afterOnStrand(timeoutSeconds, [gen](Impl& impl) {
      if (impl.socketGeneration != gen || impl.socketOpen) {
        return;
      }
      impl.fail(gen, SocketErrorCode::ConnectTimeout, "connect timed out");
    });
  }
  return true;
}

bool TcpClient::write(std::string bytes, double timeoutSeconds, long tag) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) {
    return false;
  }
  asio::post(impl_->strand, [self = impl_, gen = impl_->generation,
                             bytes = std::make_shared<const std::string>(std::move(bytes)),
                             timeoutSeconds, tag] {
    if (self->socketGeneration != gen) {
      return;
    }
    self->writes.push_back({bytes, timeoutSeconds, tag, ++self->writeSerial});
    self->startWriting();
  });
  return true;
}

bool TcpClient::read(long tag) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) {
    return false;
  }
  asio::post(impl_->strand, [self = impl_, gen = impl_->generation, tag] {
    if (self->socketGeneration != gen) {
      return;
    }
    self->readTags.push_back(tag);
    self->startReading();
  });
  return true;
}

void TcpClient::disconnect() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state == Impl::State::Disconnected) {
    return;
  }
  impl_->state = Impl::State::Disconnected;
  impl_->deliverLocked([](TcpClientDelegate& d, TcpClient& s) {
    d.socketDidDisconnect(s, SocketError{});
  });
  asio::post(impl_->strand, [self = impl_, gen = impl_->generation] { self->closeSocket(gen); });
}

bool TcpClient::isDisconnected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state == Impl::State::Disconnected;
}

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
  std::lock_guard lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
  impl_->delegateQueue = std::move(delegateQueue);
}

void TcpClient::detachDelegate() {
  std::lock_guard lock(impl_->mutex);
  impl_->delegate.reset();
}

}  // namespace net
