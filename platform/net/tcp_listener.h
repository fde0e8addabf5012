// net::TcpListener: a listening TCP socket. Accepts connections and hands each one, already
// connected and without a delegate, to its own delegate on the server queue; the receiver
// gives the connection its delegate and asks for the first read.
#pragma once
#include <memory>
#include <string>

#include "platform/net/io_threads.h"
#include "platform/net/tcp_client.h"

namespace net {

class TcpListener;

class TcpListenerDelegate {
public:
  virtual ~TcpListenerDelegate() = default;
  // The connection belongs to the receiver; it delivers nothing until it has a delegate.
  virtual void listenerDidAccept(TcpListener& listener, std::unique_ptr<TcpClient> connection) = 0;
};

class TcpListener {
public:
  // The delegate is not owned: connections accepted while it is gone are closed.
  TcpListener(std::weak_ptr<TcpListenerDelegate> delegate, Executor serverQueue);
  ~TcpListener();  // stops listening
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on host:port (port 0 picks a free one) with address reuse, so the same port can
  // be taken again right after stop(). False with the reason in *error when the address is
  // taken, invalid, or the listener is already listening.
  bool listen(int port, const std::string& host = "127.0.0.1", std::string* error = nullptr);
  // The port being listened on; 0 when not listening.
  int port() const;
  bool isListening() const;
  // Stops accepting; connections already accepted are not affected.
  void stop();
  // No accepted connection is handed out after this returns.
  void detachDelegate();

  struct Impl;

private:
  static std::unique_ptr<TcpClient> wrapAccepted(std::shared_ptr<TcpClient::Impl> connection);
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
