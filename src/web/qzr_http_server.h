// The loopback HTTP server: qzrHTTPServer owns the listening socket on 127.0.0.1, the list
// of open connections (at most 20) and the port, which the first successful start fixes for
// the life of the object. A stop keeps the socket bound (only the free operation closes it),
// so no other process can take the port between a stop and the next start; qzrlocalHTTPServer is the application's shared instance with the
// class operations that create, start, stop and free it and build page URLs on it. At
// creation the server asks the information server which cached web files changed (action
// 3010) and deletes them. qzrHTTPServerKH / qzrlocalHTTPServerKH are the account-opening
// twins, which nothing in the application creates.
//
// Threads: accepts and the port, connection-class and running state live on the server's
// serial queue; start, stop, port, isRunning and listeningPort wait on it, so they must not
// be called from it. The connection list is guarded by its lock. Creation, the class
// operations and the check's answer run on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "platform/net/tcp_listener.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "web/qzr_http_connection.h"

namespace sys {
class Queue;
}

class qzrHTTPServer;

// The configuration handed to each new connection: its server (not retained) and, when
// given, a queue the connections share (the server gives none: each connection has its own
// serial queue, so connections are answered side by side).
class qzrHTTPConfig {
public:
  // initWithServer: (no queue) and initWithServer:queue:.
  explicit qzrHTTPConfig(std::weak_ptr<qzrHTTPServer> server, std::shared_ptr<sys::Queue> queue = nullptr)
      : server_(std::move(server)), queue_(std::move(queue)) {}
  std::shared_ptr<qzrHTTPServer> server() const { return server_.lock(); }
  const std::shared_ptr<sys::Queue>& queue() const { return queue_; }

private:
  std::weak_ptr<qzrHTTPServer> server_;
  std::shared_ptr<sys::Queue> queue_;
};

// The connection class: makes the connection object of an accepted socket.
using qzrHTTPConnectionClass =
    std::function<std::shared_ptr<qzrHTTPConnection>(std::unique_ptr<net::TcpClient>, std::shared_ptr<qzrHTTPConfig>)>;

template <class Connection>
qzrHTTPConnectionClass qzrHTTPConnectionClassOf() {
  return [](std::unique_ptr<net::TcpClient> socket, std::shared_ptr<qzrHTTPConfig> config) {
    return std::static_pointer_cast<qzrHTTPConnection>(std::make_shared<Connection>(std::move(socket), std::move(config)));
  };
}

// Connections that have shown the secret and Host kept open at most; a new one of them takes
// the slot of the one that has waited longest for its next request, or, when every one is
// answering, is closed after its own reply.
inline constexpr std::size_t kQzrHttpMaxConnections = 20;
// Connections that have not shown them yet, at most; a new one closes the one that has
// waited longest (one that sent nothing first). Each also ends at its request deadline.
inline constexpr std::size_t kQzrHttpMaxPendingConnections = 128;
// The request numbers of the web-file check: web files, account-opening web files.
inline constexpr int32_t kQzrHttpCheckReqno = 1;
inline constexpr int32_t kQzrHttpCheckReqnoKH = 2;

class qzrHTTPServer : public sys::Object, public qzrSocketDataDelegate {
public:
  // A new server, initialised (init): queues, listening socket, connection class, the
  // death observer, the links it listens on and the web-file check.
  template <class Server>
  static std::shared_ptr<Server> create() {
    auto server = std::make_shared<Server>();
    server->init();
    return server;
  }

  qzrHTTPServer();
  ~qzrHTTPServer() override;
  std::string className() const override { return "qzrHTTPServer"; }

  qzrHTTPConnectionClass connectionClass() const;
  void setConnectionClass(qzrHTTPConnectionClass connectionClass);
  // The stored port (0 until the first successful start).
  uint16_t port() const;
  // Stores the port only while the stored one is 0 (asynchronously on the server queue).
  void setPort(uint16_t port);
  // The listening socket's port while running, else 0.
  uint16_t listeningPort() const;

  // Listens on 127.0.0.1 at the stored port (0: the system picks); the first success fixes
  // the port. After a stop the socket is still bound and the server only accepts again.
  // False and the reason in *error when it cannot listen.
  bool start(std::string* error = nullptr);
  // stop(false): stops serving and drops every connection; stop(true) keeps them. The
  // listening socket stays bound, so the port remains the server's across a stop (the
  // background phase): connections that arrive meanwhile are closed at once.
  void stop(bool keepExistingConnections = false);
  // stop(), then closes the listening socket: the port is given back (the free operation).
  void stopListening();
  bool isRunning() const;
  std::size_t numberOfHTTPConnections() const;
  // A new configuration for a connection: this server and no shared queue.
  std::shared_ptr<qzrHTTPConfig> config();

  // The owner (not retained); the server never calls it.
  std::shared_ptr<sys::Object> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<sys::Object> delegate) { delegate_ = std::move(delegate); }

  // MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
  static std::string MD5(std::string_view text);

  // The web-file check (called once from init) and its answer.
  void onInitData();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  using qzrSocketDataDelegate::OnCommNotify;

  // Leaves the links' listener lists (the links hold their listeners, so a server that is
  // freed must call this first).
  void leaveLinks();

  // An accepted socket (on the server queue): closed while the server is stopped, else made
  // a pending connection (the oldest pending one closed at the bound), listed and started.
  void acceptNewSocket(std::unique_ptr<net::TcpClient> socket);
  // A connection's request passed the Host and secret checks (on the connection queue): it
  // takes a kept slot, closing the longest idle kept connection at the bound; false when
  // every kept connection is answering (the connection then ends after its reply).
  bool admitKeptConnection(qzrHTTPConnection& connection);
  // Removes the dead connection (the notification's object) from the list.
  void connectionDidDie(const sys::Notification& notification);

  // The open connections, oldest first (tests).
  std::vector<std::shared_ptr<qzrHTTPConnection>> connections() const;

  const std::shared_ptr<sys::Queue>& serverQueue() const { return serverQueue_; }

  // The second half of construction, called once by create().
  virtual void init();

protected:
  // The twins differ in these.
  virtual std::string_view dieNotificationName() const { return kQzrHTTPConnectionDidDie; }
  virtual int32_t connectionTransferType() const { return 0; }
  // After each successful start, with the fixed port.
  virtual void didStart(uint16_t port) {}
  // After each stop and each failed start.
  virtual void didStop() {}

private:
  struct AcceptSink;
  // Empties the list and stops every connection in it.
  void dropConnections();
  // Under the lock: the listed connections in a phase, those chosen to make room and
  // `except` left out; the oldest of them (only ones that received nothing when asked).
  std::size_t countLocked(qzrHTTPConnectionPhase phase, const qzrHTTPConnection* except) const;
  std::shared_ptr<qzrHTTPConnection> oldestLocked(qzrHTTPConnectionPhase phase, const qzrHTTPConnection* except,
                                                  bool silentOnly) const;

  std::shared_ptr<sys::Queue> serverQueue_;
  std::shared_ptr<AcceptSink> acceptSink_;
  std::unique_ptr<net::TcpListener> asyncSocket_;
  qzrHTTPConnectionClass connectionClass_;  // on the server queue
  uint16_t port_ = 0;                       // on the server queue
  bool isRunning_ = false;                  // on the server queue
  mutable std::mutex connectionsLock_;
  std::vector<std::shared_ptr<qzrHTTPConnection>> connections_;
  std::weak_ptr<sys::Object> delegate_;
  sys::ObserverToken dieObserver_;
  QzrListenerKey requester_;
  bool listensOnKH_ = false;
};

// The application's server: connections of class qzrlocalHTTPConnection.
class qzrlocalHTTPServer : public qzrHTTPServer {
public:
  std::string className() const override { return "qzrlocalHTTPServer"; }

  // The shared instance, created (and then started) when missing; callers get a running
  // server unless the start failed.
  static std::shared_ptr<qzrlocalHTTPServer> getShareInstance();
  // The shared instance as it is, never made here.
  static std::shared_ptr<qzrlocalHTTPServer> existingShareInstance();
  // Starts the shared instance when it exists and is not running.
  static void starShareInstance();
  static void stopShareInstance();
  // Stops the shared instance, takes it off the links and releases it.
  static void freeShareInstance();
  // The URL of a page on the server: a text beginning with "http" unchanged; otherwise
  // "http://127.0.0.1:<port>" + the path (a "/" put in front when missing), with the secret
  // parameter appended ("?qzrsecret=..." or "&qzrsecret=...") while the server listens (a
  // server that could not start gets no secret: its port may be another process's). A
  // caller that needs a query passes it inside the path ("list.htm?id=3") and never appends
  // one to the result, which may end in the secret.
  static std::string getLocalHttpUrl(std::string_view path);

  void init() override;

protected:
  // Each start and stop is told to the hub (qzrmsg::setLocalServerPort, setLocalServerStopped).
  void didStart(uint16_t port) override;
  void didStop() override;
};

// The account-opening twins: their own queues and shared instance, the death notification
// "HTTPConnectionDidDieKH", connections of transfer type 32.
class qzrHTTPServerKH : public qzrHTTPServer {
public:
  std::string className() const override { return "qzrHTTPServerKH"; }

protected:
  std::string_view dieNotificationName() const override { return kQzrHTTPConnectionDidDieKH; }
  int32_t connectionTransferType() const override { return kQzrHttpTransferKH; }
};

class qzrlocalHTTPServerKH : public qzrHTTPServerKH {
public:
  std::string className() const override { return "qzrlocalHTTPServerKH"; }

  static std::shared_ptr<qzrlocalHTTPServerKH> getShareInstance();
  static std::shared_ptr<qzrlocalHTTPServerKH> existingShareInstance();
  static void starShareInstance();
  static void stopShareInstance();
  static void freeShareInstance();
  static std::string getLocalHttpUrl(std::string_view path);

  void init() override;
};
