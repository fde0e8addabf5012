/*
 * Accepts TCP connections on a local address and hands each to a delegate as a connected
 * TcpClient. listen binds the acceptor before it returns, then acceptNextLocked starts a wait
 * whose handler starts the next one for as long as its acceptor is current. The connection's state
 * is built on the network thread, but the TcpClient around it is made on the server queue, once a
 * delegate and a listener are found. Handlers share the Impl and may outlive the TcpListener, so
 * its destructor clears the owner pointer under the mutex.
 */
#include "platform/net/tcp_listener.h"

#include <boost/asio/ip/tcp.hpp>
#include <mutex>

#include "platform/net/io_context_internal.h"
#include "platform/net/tcp_client_impl.h"
#include "platform/sys/activity.h"

namespace net {

namespace asio = boost::asio;
using asio::ip::tcp;

// Every call on the acceptor is made under `mutex`; each listen() starts a new generation
// with a new acceptor, so completions of a stopped one are recognised and dropped.
struct TcpListener::Impl : std::enable_shared_from_this<TcpListener::Impl> {
  Impl(std::weak_ptr<TcpListenerDelegate> delegate, Executor serverQueue)
      : delegate(std::move(delegate)), serverQueue(std::move(serverQueue)), watch(detail::IoWatch::make()) {}

  std::mutex mutex;
  std::weak_ptr<TcpListenerDelegate> delegate;
  Executor serverQueue;
  TcpListener* owner = nullptr;
  std::uint64_t generation = 0;
  // Shared with the pending wait's handler, so the object lasts until that handler is done, even
  // after stopLocked has let go of it.
  std::shared_ptr<tcp::acceptor> acceptor;
  int port = 0;
  std::shared_ptr<detail::IoWatch> watch;

  void acceptNextLocked();
  void stopLocked();
};

// Waits for a connection request and takes it with a non-blocking accept, so a request is
// either waiting in the kernel (seen by the watch) or being handled (counted).
void TcpListener::Impl::acceptNextLocked() {
  auto self = shared_from_this();
  auto gen = generation;
  auto current = acceptor;
  watch->arm(detail::IoWatch::Accept);
  current->async_wait(tcp::acceptor::wait_read, [self, gen, current](boost::system::error_code ec) {
    const sys::Activity::Hold hold;
    std::lock_guard lock(self->mutex);
    if (self->generation != gen || self->acceptor != current ||
        ec == asio::error::operation_aborted) {
      return;
    }
    // Each accepted connection takes the next network thread's context, so connections
    // spread over the threads while each one stays on its own.
    asio::io_context& context = detail::nextIoContext();
    tcp::socket socket(context);
    if (!ec) {
      detail::acceptCloseOnExec(*current, socket, ec);
    }
    if (!ec) {
      // Starts without a delegate or queue, so events are dropped until setDelegate is called; no
      // read is pending, so early bytes wait in the kernel.
      auto connection = std::make_shared<TcpClient::Impl>(std::weak_ptr<TcpClientDelegate>{},
                                                          Executor{}, context);
      connection->adoptAccepted(std::move(socket));
      if (self->serverQueue) {
        self->serverQueue([self, connection] {
          std::shared_ptr<TcpListenerDelegate> target;
          TcpListener* listener = nullptr;
          {
            std::lock_guard lock(self->mutex);
            target = self->delegate.lock();
            listener = self->owner;
          }
          // The lock is released by now, so the delegate may call stop() or port() from its
          // callback. With no taker, the last reference to the connection goes and its socket
          // closes.
          if (target && listener) {
            target->listenerDidAccept(*listener, TcpListener::wrapAccepted(connection));
          }
        });
      }
    }
    // Also reached after a failed wait or accept, so one lost connection does not end the
    // listening.
    self->acceptNextLocked();
  });
}

void TcpListener::Impl::stopLocked() {
  watch->clear();
  if (acceptor) {
    boost::system::error_code ignored;
    acceptor->close(ignored);
    acceptor.reset();
  }
  port = 0;
  // A handler of the closed acceptor finds another number and ends its loop. Connections already
  // handed to the server queue are still delivered after a plain stop().
  ++generation;
}

std::unique_ptr<TcpClient> TcpListener::wrapAccepted(std::shared_ptr<TcpClient::Impl> connection) {
  return std::unique_ptr<TcpClient>(new TcpClient(std::move(connection)));
}

TcpListener::TcpListener(std::weak_ptr<TcpListenerDelegate> delegate, Executor serverQueue)
    : impl_(std::make_shared<Impl>(std::move(delegate), std::move(serverQueue))) {
  impl_->owner = this;
}

TcpListener::~TcpListener() {
  std::lock_guard lock(impl_->mutex);
  impl_->owner = nullptr;
  impl_->delegate.reset();
  impl_->stopLocked();
}

bool TcpListener::listen(int port, const std::string& host, std::string* error) {
  auto refuse = [error](const std::string& why) {
    if (error) {
      *error = why;
    }
    return false;
  };
  if (port < 0 || port > 65535) {
    return refuse("port out of range");
  }
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    return refuse("not an address: " + host);
  }
  std::lock_guard lock(impl_->mutex);
  if (impl_->acceptor) {
    return refuse("already listening");
  }
  auto acceptor = std::make_shared<tcp::acceptor>(detail::sharedIoContext());
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  detail::openCloseOnExec(*acceptor, endpoint.protocol(), ec);
  // The first step to fail leaves its error in ec and skips the rest; nothing is stored in impl_
  // until all have passed, so the caller can try again.
  if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor->bind(endpoint, ec);
  if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) acceptor->non_blocking(true, ec);
  if (ec) {
    return refuse(ec.message());
  }
  // With port 0 the system picks a free port, and this reads back the one it chose.
  impl_->port = acceptor->local_endpoint(ec).port();
  impl_->watch->setDescriptor(acceptor->native_handle());
  // Acceptor and generation are set before acceptNextLocked, which copies both for its handler to
  // compare.
  impl_->acceptor = std::move(acceptor);
  ++impl_->generation;
  impl_->acceptNextLocked();
  return true;
}

int TcpListener::port() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

bool TcpListener::isListening() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->acceptor != nullptr;
}

void TcpListener::stop() {
  std::lock_guard lock(impl_->mutex);
  impl_->stopLocked();
}

void TcpListener::detachDelegate() {
  std::lock_guard lock(impl_->mutex);
  impl_->delegate.reset();
}

}  // namespace net
