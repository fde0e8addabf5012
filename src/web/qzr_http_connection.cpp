// The connection's life, its request loop, the Host and secret check and the request
// analysis; the router and the routes are in qzr_http_connection_routes.cpp.
#include "web/qzr_http_connection.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/qzr_app_obj.h"
#include "core/qzr_http_private.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "platform/net/http_response_head.h"
#include "platform/net/io_threads.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "platform/sys/random.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/timer.h"
#include "platform/sys/url.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"
#include "web/qzr_http_file.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_log.h"

namespace {

// Refusals end the connection once written.
constexpr long kCloseAfterWriteTag = 31;
// After its last reply a connection reads (and drops) what the browser still sends, for at
// most this long and this much, before it closes: closing with unread bytes would reset the
// connection and could take the reply with it.
constexpr double kLingerSeconds = 2;
constexpr std::size_t kLingerBytes = 256 * 1024;

struct RecentNonces {
  std::mutex mutex;
  std::vector<std::string> list;
};

sys::SharedState<RecentNonces>& recentNonceState() {
  static sys::SharedState<RecentNonces> state("qzrHTTPConnection.recentNonces", [](RecentNonces& nonces) {
    std::lock_guard lock(nonces.mutex);
    nonces.list.clear();
  });
  return state;
}

std::string newUuidText() {
  const uint32_t a = sys::random32(), b = sys::random32(), c = sys::random32(), d = sys::random32();
  return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:04X}{:08X}", a, b >> 16, (b & 0x0FFF) | 0x4000,
                     ((c >> 16) & 0x3FFF) | 0x8000, c & 0xFFFF, d);
}

// The header fields as a JSON object for the log (later fields of a name replace earlier ones).
std::string fieldsLogText(const net::HttpRequest& request) {
  sys::Value fields = sys::Value::object();
  for (const auto& [name, value] : request.fields) fields[name] = value;
  return fields.dump(1, '\t', false, sys::Value::error_handler_t::replace);
}

}  // namespace

qzrHTTPConnection::qzrHTTPConnection(std::unique_ptr<net::TcpClient> socket, std::shared_ptr<qzrHTTPConfig> config)
    : config_(std::move(config)), asyncSocket_(std::move(socket)) {
  connectionQueue_ = config_ && config_->queue() ? config_->queue() : sys::Queue::create("qzrHTTPConnection");
}

qzrHTTPConnection::~qzrHTTPConnection() {
  if (deadline_) deadline_->cancel();
  if (asyncSocket_) {
    asyncSocket_->detachDelegate();
    asyncSocket_->disconnect();
  }
}

void qzrHTTPConnection::start() {
  auto self = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  connectionQueue_->async([self] {
    if (self->started_) return;
    self->started_ = true;
    // The connection's events run on the I/O thread that delivers them while the queue is
    // idle: a request read, answered from a stored file and written costs no thread change.
    // A connection opened while a first start still copies the web folders waits for the
    // copy in its requests: it runs on workers, so no network thread waits.
    self->asyncSocket_->setDelegate(self, QZRAppObj::qzrWebFoldersCopied()
                                              ? net::onQueueOrIoThread(self->connectionQueue_)
                                              : net::onQueue(self->connectionQueue_));
    if (self->asyncSocket_->isDisconnected()) {
      self->socketDidDisconnect(*self->asyncSocket_, {});
      return;
    }
    self->armDeadline(kQzrHttpRequestDeadline, "no complete request in time");
    self->armRead();
  });
}

void qzrHTTPConnection::stop() {
  auto self = shared_from_this();
  connectionQueue_->async([this, self] { asyncSocket_->disconnect(); });
}

void qzrHTTPConnection::evict() {
  auto self = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  auto work = [self] {
    if (self->phase_ == qzrHTTPConnectionPhase::Busy) {
      // A request of it came meanwhile: it keeps its slot.
      self->evicting_ = false;
      return;
    }
    self->asyncSocket_->disconnect();
  };
  if (connectionQueue_->isCurrent()) {
    work();
  } else {
    connectionQueue_->async(std::move(work));
  }
}

// Every request moves the deadline twice: a timer already set to fire no later than the new
// deadline is kept and, when it fires, waits for the rest, so a kept connection's requests
// do not each make and cancel timers.
void qzrHTTPConnection::armDeadline(double seconds, std::string_view reason) {
  deadlineArmed_ = true;
  deadlineAt_ = sys::Clock::now() + seconds;
  deadlineReason_ = reason;
  if (deadline_ && deadlineTimerAt_ <= deadlineAt_) return;
  startDeadlineTimer(seconds);
}

void qzrHTTPConnection::startDeadlineTimer(double seconds) {
  if (deadline_) deadline_->cancel();
  deadlineTimerAt_ = sys::Clock::now() + seconds;
  std::weak_ptr<qzrHTTPConnection> weak = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  deadline_ = sys::Timer::once(connectionQueue_, seconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->deadline_.reset();
    if (!self->deadlineArmed_) return;
    if (const double left = self->deadlineAt_ - sys::Clock::now(); left > 0) {
      self->startDeadlineTimer(left);
      return;
    }
    if (self->answering_) return;
    qzrWebLog(kQzrLogErrors, "HTTP Server: connection closed: " + std::string(self->deadlineReason_));
    self->asyncSocket_->disconnect();
  });
}

void qzrHTTPConnection::cancelDeadline() { deadlineArmed_ = false; }

void qzrHTTPConnection::becomeVerified() {
  if (phase_ == qzrHTTPConnectionPhase::Pending) {
    auto server = config_ ? config_->server() : nullptr;
    phase_ = qzrHTTPConnectionPhase::Busy;
    if (server && !server->admitKeptConnection(*this)) closeAfterReply_ = true;
    return;
  }
  phase_ = qzrHTTPConnectionPhase::Busy;
}

// ---- fixed security answers ----------------------------------------------------------------

bool qzrHTTPConnection::isPasswordProtected(std::string_view) const { return false; }

std::optional<std::string> qzrHTTPConnection::passwordForUser(std::string_view) const { return std::nullopt; }

std::string qzrHTTPConnection::realm() const { return qzrHTTPRealm(); }

std::string qzrHTTPConnection::generateNonce() {
  std::string nonce = newUuidText();
  {
    auto& nonces = recentNonceState().get();
    std::lock_guard lock(nonces.mutex);
    nonces.list.push_back(nonce);
  }
  sys::Queue::global()->after(kQzrHttpNonceLifetime, [nonce] { removeRecentNonce(nonce); });
  return nonce;
}

void qzrHTTPConnection::removeRecentNonce(const std::string& nonce) {
  auto& nonces = recentNonceState().get();
  std::lock_guard lock(nonces.mutex);
  auto it = std::find(nonces.list.begin(), nonces.list.end(), nonce);
  if (it != nonces.list.end()) nonces.list.erase(it);
}

std::vector<std::string> qzrHTTPConnection::recentNonces() {
  auto& nonces = recentNonceState().get();
  std::lock_guard lock(nonces.mutex);
  return nonces.list;
}

// ---- the request loop ------------------------------------------------------------------------

void qzrHTTPConnection::armRead() {
  if (readPending_) return;
  readPending_ = asyncSocket_->read(kQzrHttpReadTag);
}

void qzrHTTPConnection::socketDidRead(net::TcpClient&, const std::string& data, long) {
  readPending_ = false;
  if (closing_) {
    // Refused: what comes is dropped until the browser has read the reply and closes.
    lingerBytes_ += data.size();
    if (lingering_ && lingerBytes_ > kLingerBytes) asyncSocket_->disconnect();
    else armRead();
    return;
  }
  if (!data.empty()) receivedBytes_ = true;
  if (phase_ == qzrHTTPConnectionPhase::Idle && !data.empty()) {
    // The next request begins: it has the same time to be complete as the first had.
    phase_ = qzrHTTPConnectionPhase::Busy;
    armDeadline(kQzrHttpRequestDeadline, "no complete request in time");
  }
  reader_.append(data);
  if (answering_) {
    // A request is being answered: its successor waits in the reader, and reading goes on
    // (up to a bound) so a browser that leaves meanwhile is noticed.
    if (reader_.buffered() < kQzrHttpWatchBytes) armRead();
    return;
  }
  readNextRequest();
}

void qzrHTTPConnection::readNextRequest() {
  auto result = reader_.next();
  switch (result.kind) {
    case net::HttpRequestReader::Result::Kind::NeedMore:
      if (phase_ != qzrHTTPConnectionPhase::Pending) {
        if (reader_.buffered() == 0) {
          // Between requests: the idle time-out runs.
          if (phase_ != qzrHTTPConnectionPhase::Idle) {
            phase_ = qzrHTTPConnectionPhase::Idle;
            armDeadline(kQzrHttpIdleTimeout, "idle");
          }
        } else if (!deadlineArmed_) {
          // Part of the next request came while this one was answered.
          armDeadline(kQzrHttpRequestDeadline, "no complete request in time");
        }
      }
      armRead();
      return;
    case net::HttpRequestReader::Result::Kind::Error:
      // A request that cannot be read is refused in the version its request line named, when
      // that line came whole, else in HTTP/1.1; never in the version of an earlier request.
      responseMinor_ = result.version ? responseMinorVersion(result.version->first, result.version->second) : 1;
      if (result.error == net::HttpReadError::BodyTooLarge) {
        qzrWebLog(kQzrLogErrors, "HTTP Server: Error 413 - Request Entity Too Large");
        refuseAndClose(413);
      } else {
        qzrWebLog(kQzrLogErrors, "HTTP Server: Error 400 - Bad Request");
        refuseAndClose(400);
      }
      return;
    case net::HttpRequestReader::Result::Kind::Request:
      cancelDeadline();
      handleRequest(std::move(result.request));
      return;
  }
}

void qzrHTTPConnection::lingerAndClose() {
  closing_ = true;
  lingering_ = true;
  answering_ = false;
  asyncSocket_->shutdownSend();
  armDeadline(kLingerSeconds, "closed after its last reply");
  if (lingerBytes_ > kLingerBytes) asyncSocket_->disconnect();
  else armRead();
}

void qzrHTTPConnection::socketDidWrite(net::TcpClient&, long tag, std::size_t) {
  if (tag == kCloseAfterWriteTag) {
    lingerAndClose();
  } else if (tag == kQzrHttpReplyTag) {
    answering_ = false;
    if (closeAfterReply_) {
      lingerAndClose();
      return;
    }
    // The reply is out: the next request may already be waiting in the kept bytes.
    readNextRequest();
  }
}

void qzrHTTPConnection::socketDidDisconnect(net::TcpClient&, const net::SocketError&) {
  if (died_) return;
  died_ = true;
  cancelDeadline();
  socketGone_ = true;
  auto self = std::static_pointer_cast<qzrHTTPConnection>(shared_from_this());
  sys::NotificationCenter::shared().post(
      nTranseType_ == kQzrHttpTransferKH ? kQzrHTTPConnectionDidDieKH : kQzrHTTPConnectionDidDie, sys::Param(self));
}

void qzrHTTPConnection::writeBytes(std::string bytes, long tag) {
  asyncSocket_->write(std::move(bytes), kQzrHttpWriteTimeout, tag);
}

void qzrHTTPConnection::refuseAndClose(int status) {
  closing_ = true;
  replyOwed_ = false;
  writeBytes(net::httpResponseHead(status, 1, responseMinor_, {{"Content-Length", "0"}, {"Connection", "close"}}),
             kCloseAfterWriteTag);
}

void qzrHTTPConnection::reply(const qzrHTTPReply& reply) {
  if (!replyOwed_.exchange(false)) {
    qzrWebLog(kQzrLogErrors, fmt::format("HTTP Server: a second reply ({}) to one request dropped", reply.status));
    return;
  }
  // Requests of the page name it (and its secret) only to this server's own origin.
  std::vector<std::pair<std::string, std::string>> extra{{"Referrer-Policy", std::string(kQzrHttpReferrerPolicy)}};
  // A browser's own asking for a site icon is no page of the client's.
  if ((reply.status == 404 || (reply.status == 200 && !reply.body)) && requestPath_ != "/favicon.ico") {
    qzrNoteWebPageNotFound(requestPath_);
  }
  qzrHTTPReply answer = reply;
  answer.versionMinor = responseMinor_;
  if (closeAfterReply_) answer.keepAlive = false;
  writeBytes(qzrHTTPResponseData(answer, extra), kQzrHttpReplyTag);
}

// ---- Host, secret and analysis ---------------------------------------------------------------

int qzrHTTPConnection::hostAndSecretRefusal(std::string& query) {
  // Only the name this server listens under: a page of another origin that resolves a
  // name of its own to 127.0.0.1 sends that name.
  const std::string host = fmt::format("127.0.0.1:{}", asyncSocket_->localPort());
  int hosts = 0;
  for (const auto& [name, value] : request_.fields)
    if (sys::equalsIgnoreCase(name, "Host")) ++hosts;
  if (hosts > 1) {
    // Which one counts is a guess others may make differently.
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 400 - more than one Host");
    return 400;
  }
  const auto sentHost = request_.field("Host");
  if (!sentHost || *sentHost != host) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 403 - Host refused: " + sentHost.value_or(""));
    return 403;
  }
  secretInUrl_ = qzrHTTPTakeSecret(query);
  if (!secretInUrl_ && !refererIsOwnPage(request_, ownOrigin())) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 403 - no secret");
    return 403;
  }
  return 0;
}

std::string qzrHTTPConnection::ownOrigin() const {
  return fmt::format("http://127.0.0.1:{}", asyncSocket_->localPort());
}

namespace {

// Whether a URL's origin is the given one, compared as browsers compare origins.
bool hasOrigin(std::string_view url, std::string_view origin) {
  const auto a = sys::urlOrigin(url);
  return a && a == sys::urlOrigin(origin);
}

}  // namespace

bool qzrHTTPConnection::refererIsOwnPage(const net::HttpRequest& request, std::string_view ownOrigin) {
  int referers = 0;
  std::string referer;
  for (const auto& [name, value] : request.fields) {
    if (!sys::equalsIgnoreCase(name, "Referer")) continue;
    ++referers;
    referer = sys::trimWhitespace(value);
  }
  if (referers != 1 || !hasOrigin(referer, ownOrigin)) return false;
  const auto parts = sys::parseUrl(referer);
  return parts && qzrHTTPQueryHasSecret(parts->query);
}

bool qzrHTTPConnection::comesFromOwnOrigin(const net::HttpRequest& request, std::string_view ownOrigin) {
  bool signalled = false;
  for (const auto& [name, value] : request.fields) {
    const std::string text = sys::trimWhitespace(value);
    if (sys::equalsIgnoreCase(name, "Origin")) {
      // "null" (a sandboxed or local page) is nobody's origin either.
      const auto parts = sys::parseUrl(text);
      if (!parts || !parts->path.empty() || parts->hasQuery || !hasOrigin(text, ownOrigin)) return false;
    } else if (sys::equalsIgnoreCase(name, "Sec-Fetch-Site")) {
      // "same-site" is exactly a page of another port of 127.0.0.1; "none" is a load the
      // user or the application started.
      if (!sys::equalsIgnoreCase(text, "same-origin") && !sys::equalsIgnoreCase(text, "none")) return false;
    } else if (sys::equalsIgnoreCase(name, "Referer")) {
      // Engines without fetch metadata still name the page a request came from.
      if (!hasOrigin(text, ownOrigin)) return false;
    } else {
      continue;
    }
    signalled = true;
  }
  // A program that is no browser sends none of them.
  return signalled;
}

bool qzrHTTPConnection::wantsClose(const net::HttpRequest& request) {
  bool close = false, keepAlive = false;
  for (const auto& [name, value] : request.fields) {
    if (!sys::equalsIgnoreCase(name, "Connection")) continue;
    for (const std::string& token : sys::split(value, ",")) {
      const std::string option = sys::trimWhitespace(token);
      if (sys::equalsIgnoreCase(option, "close")) close = true;
      else if (sys::equalsIgnoreCase(option, "keep-alive")) keepAlive = true;
    }
  }
  // HTTP/1.1 keeps the connection unless told otherwise; HTTP/1.0 ends it unless asked to keep it.
  if (close) return true;
  return !(request.versionMajor == 1 && request.versionMinor == 1) && !keepAlive;
}

bool qzrHTTPConnection::supportedVersion(const net::HttpRequest& request) {
  return request.versionMajor == 1 && (request.versionMinor == 0 || request.versionMinor == 1);
}

int qzrHTTPConnection::responseMinorVersion(const net::HttpRequest& request) {
  return responseMinorVersion(request.versionMajor, request.versionMinor);
}

int qzrHTTPConnection::responseMinorVersion(int major, int minor) { return major == 1 && minor == 0 ? 0 : 1; }

bool qzrHTTPConnection::isNavigation(const net::HttpRequest& request) {
  if (const auto mode = request.field("Sec-Fetch-Mode")) return sys::equalsIgnoreCase(sys::trimWhitespace(*mode), "navigate");
  // An engine without fetch metadata: a page is asked for as HTML.
  const auto accept = request.field("Accept");
  return accept && sys::asciiLower(*accept).rfind("text/html", 0) == 0;
}

std::string qzrHTTPConnection::ownPageLocation(std::string_view ownOrigin, std::string_view path, std::string_view query) {
  // An absolute URL of this very origin: a path that begins with two slashes, or with a
  // backslash (read as a slash by browsers), would name another host if it were sent alone.
  // The path keeps exactly one leading slash.
  std::size_t from = 0;
  while (from < path.size() && (path[from] == '/' || path[from] == '\\')) ++from;
  std::string location = std::string(ownOrigin) + "/" + std::string(path.substr(from));
  if (!query.empty()) location += "?" + std::string(query);
  return qzrHTTPAddSecret(location);
}

void qzrHTTPConnection::redirectToOwnPage() {
  const std::string target = ownPageLocation(ownOrigin(), requestPath_, requestQuery_);
  qzrWebLog(kQzrLogTraffic, "HTTP Server: 302 - a page reached from a page of this server gets the secret in its URL");
  replyOwed_ = false;
  writeBytes(net::httpResponseHead(302, 1, responseMinor_,
                                   {{"Location", target},
                                    {"Content-Length", "0"},
                                    {"Connection", closeAfterReply_ ? "close" : "Keep-Alive"},
                                    {"Cache-Control", "no-store"},
                                    {"Referrer-Policy", std::string(kQzrHttpReferrerPolicy)}}),
             kQzrHttpReplyTag);
}

void qzrHTTPConnection::handleRequest(net::HttpRequest request) {
  answering_ = true;
  request_ = std::move(request);
  // Every reply to this request, a refusal too, names its version.
  responseMinor_ = responseMinorVersion(request_);
  if (request_.target.empty() || request_.target[0] != '/') {
    // Only a path is asked of this server: an absolute URL, a host and port, or "*" are
    // requests meant for a proxy or another server.
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 400 - a request target that is no path");
    refuseAndClose(400);
    return;
  }
  if (wantsClose(request_)) closeAfterReply_ = true;
  const std::size_t question = request_.target.find('?');
  requestPath_ = request_.target.substr(0, question);
  requestQuery_ = question == std::string::npos ? std::string() : request_.target.substr(question + 1);
  secretInUrl_ = false;
  if (const int refusal = hostAndSecretRefusal(requestQuery_); refusal != 0) {
    refuseAndClose(refusal);
    return;
  }
  // The routes that act or answer private values serve only the server's own pages.
  const std::string routePath = sys::asciiLower(qzrdecodeURLString(requestPath_).value_or(requestPath_));
  const bool requestRoute = routePath.rfind("/req", 0) == 0;
  if (requestRoute && !comesFromOwnOrigin(request_, ownOrigin())) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 403 - a request from another origin refused: " + routePath);
    refuseAndClose(403);
    return;
  }
  becomeVerified();
  // A version this server does not speak gets its 505 (from the analysis) before anything else.
  if (supportedVersion(request_) && !secretInUrl_ && !requestRoute &&
      (request_.method == "GET" || request_.method == "HEAD") && isNavigation(request_)) {
    // A page opened from one of this server's pages: its URL gets the secret, so that what
    // it loads in turn names a page that carries it.
    redirectToOwnPage();
  } else {
    replyOwed_ = true;
    replyToHTTPRequest();
  }
  // Watches for the browser leaving while the request is answered. Asked after the route:
  // a reply made at once then reaches the socket's thread first, and both are taken there
  // in one turn.
  armRead();
}

void qzrHTTPConnection::replyToHTTPRequest() {
  // A first start copies the web folders on a worker: the files are served once they are in.
  QZRAppObj::qzrWaitForWebFolders();
  const net::HttpRequest& request = request_;
  // 1. Version.
  if (!supportedVersion(request)) {
    qzrWebLog(kQzrLogToFile, "HTTP Server: Error 505 - Version Not Supported");
    replyOwed_ = false;
    // Said in the newest version this server speaks, not in the one it refuses.
    writeBytes(net::httpResponseHead(505, 1, 1, {{"Content-Length", "0"}}),
               kQzrHttpReplyTag);
    return;
  }
  // 2. Path (decoded) and query.
  const auto decodedPath = qzrdecodeURLString(requestPath_);
  if (!decodedPath) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 400 - Bad Request: undecodable path");
    reply({400, request.method, std::nullopt, std::nullopt, kQzrHttpFlagAnalysis, std::nullopt});
    return;
  }
  const std::string& path = *decodedPath;
  // 3. Header fields and method.
  if (qzrWebLogOn(kQzrLogDetails))
    qzrWebLog(kQzrLogDetails, fmt::format("*****{}, \r\n {}====", path, fieldsLogText(request)));
  // 4. Conditional request for an unchanged stored web file. A skin file is the current
  // skin's (its folder recognised in the path asked for, in any case, as the route does). Its
  // tag (its date) tells which skin's file the browser holds only while the other skin's file
  // has another date: the two can carry one date (written within one tick of the file
  // system's clock), and a 304 then could keep the other skin's file on a page after a skin
  // change, so such a file is sent whole.
  int64_t skin = 0;
  if (const auto match = request.field("If-None-Match"); match && !match->empty()) {
    const double date = sys::doubleValue(*match);
    if (qzrHttpPathIsConfined(path)) {
      const bool skinFile = sys::asciiLower(path).find("/skin/") != std::string::npos;
      if (skinFile) skin = kQzrHttpFlagSkin;
      const int32_t shown = qzrSkinIndex();
      const auto stored = qzrHttpFileDate(qzrHttpfilepathRSA(skinFile ? qzrHttpSkinPath(path, shown) : path));
      const auto sameDateInTheOtherSkin = [&] {
        const auto other = qzrHttpFileDate(qzrHttpfilepathRSA(qzrHttpSkinPath(path, shown == 0 ? 1 : 0)));
        return other && *other == *stored;
      };
      if (stored && *stored - date == 0.0 && !(skinFile && sameDateInTheOtherSkin())) {
        reply({304, request.method, std::nullopt, std::nullopt, kQzrHttpFlagAnalysis | skin, std::nullopt});
        return;
      }
    }
  }
  // 5. Decode-body flag.
  const auto contentType = request.field("Content-Type");
  const bool decodeBody =
      contentType && !contentType->empty() && sys::asciiLower(*contentType).find("urlencoded") != std::string::npos;
  // 6. Method.
  if (request.method.empty()) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 400 - Bad Request");
    reply({400, request.method, std::nullopt, std::nullopt, kQzrHttpFlagAnalysis | skin, std::nullopt});
  } else if (request.method == "GET" || request.method == "HEAD") {
    dataFormethod(request.method, path, requestQuery_, decodeBody, skin);
  } else if (request.method == "POST") {
    if (!request.body.empty())
      qzrWebLog(kQzrLogTraffic, fmt::format("\r\n HTTPRequest: {} POSTDATA= {}", request.body.size(), request.body));
    dataFormethod(request.method, path, requestQuery_, request.body, decodeBody, skin);
  } else {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 405 - Method Not Allowed: " + request.method);
    reply({405, request.method, std::nullopt, std::nullopt, kQzrHttpFlagAnalysis | skin, std::nullopt});
  }
}

// ---- members nothing reaches -------------------------------------------------------------

std::shared_ptr<ui::NavigationController> qzrHTTPConnection::documentInteractionControllerViewControllerForPreview() const {
  return qzrmsg::currentNav();
}

ui::View* qzrHTTPConnection::documentInteractionControllerViewForPreview() const {
  auto nav = qzrmsg::currentNav();
  auto* top = nav ? nav->topViewController() : nullptr;
  return top ? top->view().get() : nullptr;
}

gfx::Rect qzrHTTPConnection::documentInteractionControllerRectForPreview() const {
  auto* view = documentInteractionControllerViewForPreview();
  return view ? view->frame() : gfx::Rect();
}
