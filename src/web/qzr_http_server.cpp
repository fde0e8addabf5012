/*
 * Runs the loopback HTTP servers that serve local pages, and asks the link which local web files
 * to delete. The listener, port, running flag and connection class are used on the serial server
 * queue, while the connection list has its own lock. An accepted socket becomes a connection, is
 * listed and then started, and leaves the list through its die notification or a stop. Limits on
 * waiting and kept connections are met by evicting older ones. The shared instances at the end
 * create, start, stop and free the two concrete servers and build page URLs for them.
 */
#include "web/qzr_http_server.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "platform/net/io_threads.h"
#include "platform/sys/crypto.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/value.h"
#include "web/qzr_http_file.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_web_log.h"

namespace {

// sendWebFileCheck sends under this action and OnCommNotify demands it of the answer, so both have
// to change together.
constexpr std::string_view kHttpCheckAction = "3010";

// The rows of a check answer as the web-file list takes them: arrays of cell texts.
sys::Value checkAnswerRows(const qzrNewMSParse& answer) {
  sys::Value rows = sys::Value::array();
  for (const auto& row : answer.GetArrayByName("GRID")) {
    sys::Value cells = sys::Value::array();
    for (const auto& cell : row) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

void sendWebFileCheck(const std::shared_ptr<qzrMoblieStockComm>& link, const QzrListenerKey& requester,
                      int32_t number, const std::string& crcList) {
  sys::Value request = sys::Value::object();
  request["grid"] = crcList;
  // The number tells the two checks apart: OnCommNotify tests the answer against the same
  // requester key with each of the two numbers.
  request["Reqno"] = qzrMakeReqno(requester, number);
  request["qzrIphoneReSend"] = "1";
  qzrWebLog(kQzrLogTraffic, "同步SendValue = " + crcList);
  link->onSendDataAction(kHttpCheckAction, request);
}

// The URL of a page on a server at `port` (a "/" put in front of the path when missing),
// with the secret when the server listens.
std::string localUrlOnPort(std::string_view path, uint16_t port, bool withSecret) {
  std::string url = fmt::format("http://127.0.0.1:{}", port);
  // The empty test comes first because front() needs at least one character. "x.htm" becomes
  // "/x.htm", and an empty path becomes "/".
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return withSecret ? qzrHTTPAddSecret(url) : url;
}

// Runs work on the main thread: at once when called there, else posted.
void onMainThread(std::function<void()> work) {
  if (sys::MainLoop::isMainThread()) {
    work();
  } else {
    sys::MainLoop::shared().post(std::move(work));
  }
}

}  // namespace

// The listening socket's delegate: hands accepted sockets to the server while it lives.
struct qzrHTTPServer::AcceptSink : net::TcpListenerDelegate {
  // Weak, because the server owns both this sink and the listener; a strong pointer would form a
  // cycle and the server would never be destroyed.
  std::weak_ptr<qzrHTTPServer> server;
  void listenerDidAccept(net::TcpListener&, std::unique_ptr<net::TcpClient> connection) override {
    if (auto target = server.lock()) {
      target->acceptNewSocket(std::move(connection));
    } else {
      connection->disconnect();
    }
  }
};

qzrHTTPServer::qzrHTTPServer() = default;

qzrHTTPServer::~qzrHTTPServer() {
  dieObserver_.reset();
  // Null when init() never ran. The delegate is detached before the stop, so the closing listener
  // no longer reports to the sink.
  if (asyncSocket_) {
    asyncSocket_->detachDelegate();
    asyncSocket_->stop();
  }
  std::lock_guard guard(connectionsLock_);
  // Stopping under the lock cannot re-enter connectionDidDie through the observer, since its weak
  // pointer no longer locks once destruction has begun.
  for (auto& connection : connections_) connection->stop();
  connections_.clear();
}

// Separate from the constructor because shared_from_this() needs an owning shared_ptr to exist
// already. The queue is made first, as the listener delivers on it and the accessors synchronise
// on it.
void qzrHTTPServer::init() {
  sys::requireMainThread("qzrHTTPServer::init");
  serverQueue_ = sys::Queue::create("qzrHTTPServer.server");
  acceptSink_ = std::make_shared<AcceptSink>();
  acceptSink_->server = std::static_pointer_cast<qzrHTTPServer>(shared_from_this());
  asyncSocket_ = std::make_unique<net::TcpListener>(acceptSink_, net::onQueue(serverQueue_));
  connectionClass_ = qzrHTTPConnectionClassOf<qzrHTTPConnection>();
  port_ = 0;
  qzrHTTPSecret();  // made now, so every URL of the process carries the same one
  std::weak_ptr<qzrHTTPServer> weak = std::static_pointer_cast<qzrHTTPServer>(shared_from_this());
  dieObserver_ = sys::NotificationCenter::shared().addObserver(std::string(dieNotificationName()),
                                                               [weak](const sys::Notification& notification) {
                                                                 if (auto server = weak.lock())
                                                                   server->connectionDidDie(notification);
                                                               });
  auto self = std::static_pointer_cast<qzrHTTPServer>(shared_from_this());
  // Remembered so that leaveLinks() undoes exactly what was joined here, even if bKHOpen() answers
  // differently later.
  listensOnKH_ = QZRAppObj::bKHOpen();
  if (listensOnKH_) qzrMoblieStockComm::getSharekhInstance()->addObj(self);
  qzrMoblieStockComm::getSharezxInstance()->addObj(self);
  // The web-file check needs the check list, which a first start's web folder copy is still
  // filling on a worker: it is sent when the copy is done, off start-up's path.
  if (QZRAppObj::qzrWebFoldersCopied()) {
    onInitData();
  } else {
    // The wait blocks a worker rather than the main thread, then hops back to the main loop for
    // the check. Both closures hold the server weakly, so a server freed during the copy is
    // skipped.
    sys::Queue::global()->async([weak] {
      QZRAppObj::qzrWaitForWebFolders();
      sys::MainLoop::shared().post([weak] {
        if (auto server = weak.lock()) server->onInitData();
      });
    });
  }
  isRunning_ = false;
}

void qzrHTTPServer::leaveLinks() {
  // The getters used here may give null, unlike the share getters used in init(), so each result
  // is tested before the server leaves that list.
  if (listensOnKH_) {
    if (auto kh = qzrMoblieStockComm::getkhInstance()) kh->removeObj(this);
  }
  if (auto zx = qzrMoblieStockComm::getzxInstance()) zx->removeObj(this);
}

qzrHTTPConnectionClass qzrHTTPServer::connectionClass() const {
  qzrHTTPConnectionClass result;
  serverQueue_->sync([&] { result = connectionClass_; });
  return result;
}

void qzrHTTPServer::setConnectionClass(qzrHTTPConnectionClass connectionClass) {
  auto self = shared_from_this();
  // Capturing self keeps the server alive until the queued change has run. Later getters see the
  // new value, because their sync block queues behind this one.
  serverQueue_->async([this, self, connectionClass = std::move(connectionClass)]() mutable {
    connectionClass_ = std::move(connectionClass);
  });
}

uint16_t qzrHTTPServer::port() const {
  uint16_t result = 0;
  serverQueue_->sync([&] { result = port_; });
  return result;
}

void qzrHTTPServer::setPort(uint16_t port) {
  auto self = shared_from_this();
  serverQueue_->async([this, self, port] {
    // The first nonzero port wins and later calls are ignored. Page URLs are built from this
    // number, so it stays the same across a stop and a start.
    if (port_ != 0) return;
    port_ = port;
    qzrWebLog(kQzrLogTraffic, fmt::format("serverPort={}", port));
  });
}

uint16_t qzrHTTPServer::listeningPort() const {
  uint16_t result = 0;
  // Gives 0 while the server rests, even though the socket may still be bound; port() keeps
  // answering the recorded number in that state.
  serverQueue_->sync([&] { result = isRunning_ ? static_cast<uint16_t>(asyncSocket_->port()) : 0; });
  return result;
}

bool qzrHTTPServer::start(std::string* error) {
  bool started = false;
  serverQueue_->sync([&] {
    // A stop keeps the listening socket, so the port stays this server's: it only starts
    // accepting again.
    std::string reason;
    if (asyncSocket_->isListening() || asyncSocket_->listen(port_, "127.0.0.1", &reason)) {
      // This queues behind the running block. The port() call below queues behind it in turn, so
      // didStart() receives the recorded port even on a first start, when port_ was still 0 here.
      setPort(static_cast<uint16_t>(asyncSocket_->port()));
      isRunning_ = true;
      started = true;
    } else {
      qzrWebLog(kQzrLogToFile, "Failed to start HTTP Server");
      if (error) *error = reason;
    }
  });
  // The hooks run outside the block because port() synchronises on the same queue, which would
  // deadlock from within. A failed start reports didStop().
  if (started) {
    didStart(port());
  } else {
    didStop();
  }
  return started;
}

void qzrHTTPServer::stop(bool keepExistingConnections) {
  serverQueue_->sync([&] {
    // The socket stays bound and listening, so no other process can take the port while the
    // server rests; what it accepts meanwhile is closed at once.
    isRunning_ = false;
    qzrWebLog(kQzrLogTraffic, "socketDidDisconnect");
    qzrWebLog(kQzrLogTraffic, "本地接收服务断线");
    // Leaving here ends only the block: existing connections stay listed and working, and
    // didStop() is still called.
    if (keepExistingConnections) return;
    dropConnections();
  });
  didStop();
}

void qzrHTTPServer::stopListening() {
  stop();
  // Closes the socket once stop() has cleared the running flag and dropped the connections. Unlike
  // a plain stop, this gives up the port, and the next start() has to listen again.
  serverQueue_->sync([&] { asyncSocket_->stop(); });
}

void qzrHTTPServer::dropConnections() {
  std::vector<std::shared_ptr<qzrHTTPConnection>> dropped;
  {
    std::lock_guard guard(connectionsLock_);
    // The list is emptied under the lock and the connections are stopped after it. Their die
    // notifications lead to connectionDidDie, which takes the same lock and then finds nothing to
    // remove.
    dropped.swap(connections_);
  }
  for (auto& connection : dropped) connection->stop();
}

bool qzrHTTPServer::isRunning() const {
  bool result = false;
  serverQueue_->sync([&] { result = isRunning_; });
  return result;
}

std::size_t qzrHTTPServer::numberOfHTTPConnections() const {
  std::lock_guard guard(connectionsLock_);
  return connections_.size();
}

std::vector<std::shared_ptr<qzrHTTPConnection>> qzrHTTPServer::connections() const {
  std::lock_guard guard(connectionsLock_);
  // Returns a copy, so a caller can walk it without the lock while connections come and go; the
  // shared pointers keep the listed ones alive.
  return connections_;
}

std::shared_ptr<qzrHTTPConfig> qzrHTTPServer::config() {
  return std::make_shared<qzrHTTPConfig>(std::static_pointer_cast<qzrHTTPServer>(shared_from_this()));
}

std::string qzrHTTPServer::MD5(std::string_view text) { return sys::md5Hex(text); }

void qzrHTTPServer::acceptNewSocket(std::unique_ptr<net::TcpClient> socket) {
  sys::requireQueue(*serverQueue_, "qzrHTTPServer::acceptNewSocket");
  // The flag can be read directly because this already runs on the server queue, which also
  // delivers the accepted sockets.
  if (!isRunning_) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: not running, connection closed");
    socket->disconnect();
    return;
  }
  auto connection = connectionClass_(std::move(socket), config());
  if (!connection) return;
  // A type of 0 leaves the connection with its own setting.
  if (connectionTransferType() != 0) connection->setNTranseType(connectionTransferType());
  std::shared_ptr<qzrHTTPConnection> victim;
  {
    std::lock_guard guard(connectionsLock_);
    // Connections that have not shown the secret do not hold the server: at the bound, the
    // one that has waited longest makes room (one that sent nothing before one that did).
    if (countLocked(qzrHTTPConnectionPhase::Pending, nullptr) >= kQzrHttpMaxPendingConnections) {
      // Silent connections go first, then any pending one. The count is taken before the new
      // connection is added, so the newcomer is never its own victim.
      victim = oldestLocked(qzrHTTPConnectionPhase::Pending, nullptr, true);
      if (!victim) victim = oldestLocked(qzrHTTPConnectionPhase::Pending, nullptr, false);
      // Marked while the lock is still held, so a concurrent count or search passes over it and no
      // second caller picks the same victim.
      if (victim) victim->markEvicting();
    }
    connections_.push_back(connection);
  }
  if (victim) {
    qzrWebLog(kQzrLogToFile, "超出最大连接数");
    victim->evict();
  }
  // Started only after it is listed, so that a connection dying at once is found and removed by
  // connectionDidDie.
  connection->start();
}

// Decides whether a connection may join the kept ones, Busy and Idle together. The caller is left
// out of the count. Below the bound it is admitted; at the bound the longest-listed Idle
// connection makes room; if all the others are Busy the answer is false and nobody is evicted.
bool qzrHTTPServer::admitKeptConnection(qzrHTTPConnection& connection) {
  std::shared_ptr<qzrHTTPConnection> victim;
  {
    std::lock_guard guard(connectionsLock_);
    const std::size_t kept = countLocked(qzrHTTPConnectionPhase::Busy, &connection) +
                             countLocked(qzrHTTPConnectionPhase::Idle, &connection);
    if (kept < kQzrHttpMaxConnections) return true;
    victim = oldestLocked(qzrHTTPConnectionPhase::Idle, &connection, false);
    if (!victim) return false;
    victim->markEvicting();
  }
  qzrWebLog(kQzrLogToFile, "超出最大连接数");
  // Evicted after the lock is released, since a dying connection's notification needs that lock.
  victim->evict();
  return true;
}

// The caller must hold connectionsLock_. Connections already being evicted do not count, so their
// places are free before they have left the list.
std::size_t qzrHTTPServer::countLocked(qzrHTTPConnectionPhase phase, const qzrHTTPConnection* except) const {
  std::size_t count = 0;
  for (const auto& c : connections_)
    if (c.get() != except && !c->isEvicting() && c->phase() == phase) ++count;
  return count;
}

std::shared_ptr<qzrHTTPConnection> qzrHTTPServer::oldestLocked(qzrHTTPConnectionPhase phase,
                                                              const qzrHTTPConnection* except,
                                                              bool silentOnly) const {
  // New connections are appended at the back, so the first match is the oldest. The caller must
  // hold connectionsLock_.
  for (const auto& c : connections_)
    if (c.get() != except && !c->isEvicting() && c->phase() == phase && (!silentOnly || !c->hasReceivedBytes()))
      return c;
  return nullptr;
}

void qzrHTTPServer::connectionDidDie(const sys::Notification& notification) {
  auto dead = notification.object.asObject<qzrHTTPConnection>();
  if (!dead) return;
  std::shared_ptr<qzrHTTPConnection> released;  // let go after the lock
  std::lock_guard guard(connectionsLock_);
  auto it = std::find(connections_.begin(), connections_.end(), dead);
  // Not found is normal: dropConnections() may have emptied the list already.
  if (it == connections_.end()) return;
  released = std::move(*it);
  connections_.erase(it);
}

void qzrHTTPServer::onInitData() {
  auto files = qzrHTTPFile::shareqzrHTTPFile();
  // An empty list sends nothing. The second check goes over the other link object and only when
  // bKHOpen() says so.
  if (const std::string list = files->getInitCrclist(); !list.empty())
    sendWebFileCheck(qzrMoblieStockComm::getSharezxInstance(), requester_, kQzrHttpCheckReqno, list);
  if (QZRAppObj::bKHOpen()) {
    if (const std::string list = files->getInitAccountCrclist(); !list.empty())
      sendWebFileCheck(qzrMoblieStockComm::getSharekhInstance(), requester_, kQzrHttpCheckReqnoKH, list);
  }
}

// Picks out the answers to the two checks and passes their rows to the matching delete call. It
// returns 0 even for its own answers, unlike qzrHTTPSendData, which returns 1.
std::optional<uint64_t> qzrHTTPServer::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  const bool files = answer->IsIphoneKey(requester_.qzrListenerKey(), kQzrHttpCheckReqno);
  const bool accountFiles = !files && answer->IsIphoneKey(requester_.qzrListenerKey(), kQzrHttpCheckReqnoKH);
  if ((!files && !accountFiles) || !answer->IsAction(kHttpCheckAction)) return 0;
  sys::Value rows = checkAnswerRows(*answer);
  if (qzrWebLogOn(kQzrLogDetails)) qzrWebLog(kQzrLogDetails, rows.dump());
  // An answer without rows ends here and no deletion is requested.
  if (rows.empty()) return 0;
  if (files) {
    qzrHTTPFile::shareqzrHTTPFile()->deleteFileList(rows);
  } else {
    qzrHTTPFile::shareqzrHTTPFile()->deleteFileListAccount(rows);
  }
  return 0;
}

// ---- the shared instances ------------------------------------------------------------------

namespace {

// The second function makes the instance and the third tears it down in the same order as
// freeSharedServer: first the port is given up, then the link objects' listener lists are left.
sys::SharedInstance<qzrlocalHTTPServer>& sharedLocalServer() {
  static sys::SharedInstance<qzrlocalHTTPServer> shared(
      "qzrlocalHTTPServer", [] { return qzrHTTPServer::create<qzrlocalHTTPServer>(); },
      [](qzrlocalHTTPServer& server) {
        server.stopListening();
        server.leaveLinks();
      });
  return shared;
}

sys::SharedInstance<qzrlocalHTTPServerKH>& sharedLocalServerKH() {
  static sys::SharedInstance<qzrlocalHTTPServerKH> shared(
      "qzrlocalHTTPServerKH", [] { return qzrHTTPServer::create<qzrlocalHTTPServerKH>(); },
      [](qzrlocalHTTPServerKH& server) {
        server.stopListening();
        server.leaveLinks();
      });
  return shared;
}

template <class Server>
void startSharedServer(const std::shared_ptr<Server>& server) {
  // Returning early when already running lets getShareInstance() call this on each access; it also
  // brings a stopped server back.
  if (!server || server->isRunning()) return;
  std::string error;
  if (!server->start(&error)) {
    qzrWebLog(kQzrLogToFile, fmt::format("Error starting HTTP Server:{}", "error"));
  } else {
    qzrWebLog(kQzrLogDetails, "starting HTTP Server OK");
  }
}

// Takes the pointer by value, so the server stays alive through both steps although the shared
// slot has already let go of it.
template <class Server>
void freeSharedServer(std::shared_ptr<Server> server) {
  if (!server) return;
  server->stopListening();
  server->leaveLinks();
}

// The URL of a page on a shared server: the secret only while it listens, so a URL built
// while it cannot start never hands the secret to whoever holds the port then.
template <class Server>
std::string sharedServerUrl(std::string_view path) {
  // Full URLs pass through unchanged, without creating or starting a server.
  if (path.substr(0, 4) == "http") return std::string(path);
  // Building a URL has side effects: this creates the server if needed and tries to start it, and
  // it has to run on the main thread.
  auto server = Server::getShareInstance();
  return localUrlOnPort(path, server->port(), server->isRunning());
}

}  // namespace

void qzrlocalHTTPServer::init() {
  // The base goes first, because it creates the queue that setConnectionClass() needs and sets the
  // default class replaced here.
  qzrHTTPServer::init();
  setConnectionClass(qzrHTTPConnectionClassOf<qzrlocalHTTPConnection>());
}

void qzrlocalHTTPServer::didStart(uint16_t port) {
  // The hub builds page URLs itself: they name the same port, and the web container trusts
  // the pages of this origin while the server listens.
  onMainThread([port] { qzrmsg::setLocalServerPort(port); });
}

// Also reached when a start fails, so the hub is told that the server is stopped in that case too.
void qzrlocalHTTPServer::didStop() {
  onMainThread([] { qzrmsg::setLocalServerStopped(); });
}

std::shared_ptr<qzrlocalHTTPServer> qzrlocalHTTPServer::getShareInstance() {
  sys::requireMainThread("qzrlocalHTTPServer::getShareInstance");
  // get() comes before the start, because starShareInstance() only peeks and does nothing when no
  // instance exists.
  auto server = sharedLocalServer().get();
  starShareInstance();
  return server;
}

std::shared_ptr<qzrlocalHTTPServer> qzrlocalHTTPServer::existingShareInstance() { return sharedLocalServer().peek(); }

void qzrlocalHTTPServer::starShareInstance() { startSharedServer(sharedLocalServer().peek()); }

void qzrlocalHTTPServer::stopShareInstance() {
  // Uses peek(), so stopping never creates a server. The port stays bound and the next
  // getShareInstance() resumes on it.
  if (auto server = sharedLocalServer().peek()) server->stop();
}

void qzrlocalHTTPServer::freeShareInstance() { freeSharedServer(sharedLocalServer().take()); }

std::string qzrlocalHTTPServer::getLocalHttpUrl(std::string_view path) {
  return sharedServerUrl<qzrlocalHTTPServer>(path);
}

void qzrlocalHTTPServerKH::init() {
  qzrHTTPServer::init();
  // Queued after the default class set by the base, so accepted sockets become this server's own
  // kind of connection.
  setConnectionClass(qzrHTTPConnectionClassOf<qzrlocalHTTPConnectionKH>());
}

std::shared_ptr<qzrlocalHTTPServerKH> qzrlocalHTTPServerKH::getShareInstance() {
  sys::requireMainThread("qzrlocalHTTPServerKH::getShareInstance");
  auto server = sharedLocalServerKH().get();
  starShareInstance();
  return server;
}

std::shared_ptr<qzrlocalHTTPServerKH> qzrlocalHTTPServerKH::existingShareInstance() {
  return sharedLocalServerKH().peek();
}

void qzrlocalHTTPServerKH::starShareInstance() { startSharedServer(sharedLocalServerKH().peek()); }

void qzrlocalHTTPServerKH::stopShareInstance() {
  if (auto server = sharedLocalServerKH().peek()) server->stop();
}

// Taking the instance out empties the slot, so existingShareInstance() no longer returns this
// server while it is being torn down.
void qzrlocalHTTPServerKH::freeShareInstance() { freeSharedServer(sharedLocalServerKH().take()); }

std::string qzrlocalHTTPServerKH::getLocalHttpUrl(std::string_view path) {
  return sharedServerUrl<qzrlocalHTTPServerKH>(path);
}
