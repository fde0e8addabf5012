// net::TcpClient: one asynchronous TCP connection. Connects with a time-out, writes tagged
// blocks of bytes, reads whatever arrives, and reports every event to a delegate on the
// delegate's own serial queue. The socket's I/O runs on the socket layer's threads, each
// socket serialised on a private queue of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/io_threads.h"
#include "platform/net/socket_error.h"

namespace net {

class TcpClient;

// Socket callbacks, each delivered on the delegate queue given to the socket, in the order
// the events happened. Reads report whole chunks as they arrive and writes complete whole,
// so there are no partial-read or partial-write callbacks.
class TcpClientDelegate {
public:
  virtual ~TcpClientDelegate() = default;
  virtual void socketDidConnect(TcpClient& socket, const std::string& host, int port) {}
  // One pending read (tag) completed with the bytes that arrived.
  virtual void socketDidRead(TcpClient& socket, const std::string& data, long tag) {}
  virtual void socketDidWrite(TcpClient& socket, long tag, std::size_t length) {}
  // The connection (or connect attempt) ended; error.code is None when the owner called
  // disconnect().
  virtual void socketDidDisconnect(TcpClient& socket, const SocketError& error) {}
};

class TcpClient {
public:
  // The delegate is not owned: a callback whose delegate is gone is dropped.
  TcpClient(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue);
  // Closes the connection without calling the delegate. Destroy a socket on its delegate
  // queue (or after detachDelegate) so no callback is running on it at that moment.
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Starts connecting; false (and the reason in *error) while connected or connecting, or
  // for an empty host or a port outside 1..65535. A time-out of 0 or less means none.
  bool connect(const std::string& host, int port, double timeoutSeconds,
               std::string* error = nullptr);
  // Queues a write; the delegate hears socketDidWrite(tag, length) once all bytes are out,
  // unless reportWritten is false (a caller with no use for it saves its queue a wake-up; a
  // failed write still ends the connection as usual). While connecting the write waits for
  // the connection; when disconnected it is dropped and false is returned. Writes from any
  // thread go out whole, one after another.
  bool write(std::string bytes, double timeoutSeconds, long tag, bool reportWritten = true);
  // Queues a read of whatever arrives next (no length, no time-out). Dropped (false) when
  // disconnected.
  bool read(long tag);
  // Ends the sending side once the writes queued so far are out (the peer reads the end of
  // the stream after them); reading goes on until the peer closes or disconnect().
  void shutdownSend();
  // Closes the connection at once. When it was connected or connecting the delegate hears
  // socketDidDisconnect with no error, before any callback of a later connect.
  void disconnect();

  bool isDisconnected() const;
  bool isConnected() const;
  // Host and port of the current (or last) connection; the peer's for accepted connections.
  std::string connectedHost() const;
  int connectedPort() const;
  int localPort() const;

  // Replaces the delegate and its queue (an accepted connection gets its handler this way).
  void setDelegate(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue);
  // No callback starts after this returns.
  void detachDelegate();

  struct Impl;

private:
  friend class TcpListener;
  explicit TcpClient(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
