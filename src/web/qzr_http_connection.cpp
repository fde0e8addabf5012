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
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "platform/sys/random.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/thread_rule.h"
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
    self->asyncSocket_->setDelegate(self, net::onQueue(self->connectionQueue_));
    if (self->asyncSocket_->isDisconnected()) {
      self->socketDidDisconnect(*self->asyncSocket_, {});
      return;
    }
    self->armRead();
  });
}

void qzrHTTPConnection::stop() {
  auto self = shared_from_this();
  connectionQueue_->async([this, self] { asyncSocket_->disconnect(); });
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
  if (closing_) return;  // refused: nothing more is read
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
      armRead();
      return;
    case net::HttpRequestReader::Result::Kind::Error:
      if (result.error == net::HttpReadError::BodyTooLarge) {
        qzrWebLog(kQzrLogErrors, "HTTP Server: Error 413 - Request Entity Too Large");
        refuseAndClose(413);
      } else {
        qzrWebLog(kQzrLogErrors, "HTTP Server: Error 400 - Bad Request");
        refuseAndClose(400);
      }
      return;
    case net::HttpRequestReader::Result::Kind::Request:
      handleRequest(std::move(result.request));
      return;
  }
}

void qzrHTTPConnection::socketDidWrite(net::TcpClient&, long tag, std::size_t) {
  if (tag == kCloseAfterWriteTag) {
    asyncSocket_->disconnect();
  } else if (tag == kQzrHttpReplyTag) {
    // The reply is out: the next request may already be waiting in the kept bytes.
    answering_ = false;
    readNextRequest();
  }
}

void qzrHTTPConnection::socketDidDisconnect(net::TcpClient&, const net::SocketError&) {
  if (died_) return;
  died_ = true;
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
  writeBytes(net::httpResponseHead(status, 1, 0, {{"Content-Length", "0"}, {"Connection", "close"}}),
             kCloseAfterWriteTag);
}

void qzrHTTPConnection::reply(const qzrHTTPReply& reply) {
  if (!replyOwed_.exchange(false)) {
    qzrWebLog(kQzrLogErrors, fmt::format("HTTP Server: a second reply ({}) to one request dropped", reply.status));
    return;
  }
  std::vector<std::pair<std::string, std::string>> extra;
  if (sendSecretCookie_) extra.emplace_back("Set-Cookie", qzrHTTPSecretCookie());
  // A browser's own asking for a site icon is no page of the client's.
  if ((reply.status == 404 || (reply.status == 200 && !reply.body)) && requestPath_ != "/favicon.ico") {
    qzrNoteWebPageNotFound(requestPath_);
  }
  writeBytes(qzrHTTPResponseData(reply, extra), kQzrHttpReplyTag);
}

// ---- Host, secret and analysis ---------------------------------------------------------------

bool qzrHTTPConnection::passesHostAndSecret(std::string& query) {
  // Only the name this server listens under: a page of another origin that resolves a
  // name of its own to 127.0.0.1 sends that name.
  const std::string host = fmt::format("127.0.0.1:{}", asyncSocket_->localPort());
  const auto sentHost = request_.field("Host");
  if (!sentHost || *sentHost != host) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 403 - Host refused: " + sentHost.value_or(""));
    return false;
  }
  const bool inUrl = qzrHTTPTakeSecret(query);
  bool inCookie = false;
  for (const auto& [name, value] : request_.fields)
    if (sys::equalsIgnoreCase(name, "Cookie") && qzrHTTPCookieHasSecret(value)) inCookie = true;
  if (!inUrl && !inCookie) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 403 - no secret");
    return false;
  }
  sendSecretCookie_ = inUrl;
  return true;
}

std::string qzrHTTPConnection::ownOrigin() const {
  return fmt::format("http://127.0.0.1:{}", asyncSocket_->localPort());
}

bool qzrHTTPConnection::comesFromOwnOrigin(const net::HttpRequest& request, std::string_view ownOrigin) {
  for (const auto& [name, value] : request.fields) {
    const std::string text = sys::trimWhitespace(value);
    if (sys::equalsIgnoreCase(name, "Origin")) {
      // "null" (a sandboxed or local page) is nobody's origin either.
      if (!sys::equalsIgnoreCase(text, ownOrigin)) return false;
    } else if (sys::equalsIgnoreCase(name, "Sec-Fetch-Site")) {
      // "same-site" is exactly a page of another port of 127.0.0.1; "none" is a load the
      // user or the application started.
      if (!sys::equalsIgnoreCase(text, "same-origin") && !sys::equalsIgnoreCase(text, "none")) return false;
    } else if (sys::equalsIgnoreCase(name, "Referer")) {
      // Engines without fetch metadata still name the page a request came from.
      const auto parts = sys::parseUrl(text);
      if (!parts || parts->host.empty() ||
          !sys::equalsIgnoreCase(fmt::format("{}://{}:{}", parts->scheme, parts->host, parts->port), ownOrigin))
        return false;
    }
  }
  return true;
}

void qzrHTTPConnection::handleRequest(net::HttpRequest request) {
  answering_ = true;
  request_ = std::move(request);
  const std::size_t question = request_.target.find('?');
  requestPath_ = request_.target.substr(0, question);
  requestQuery_ = question == std::string::npos ? std::string() : request_.target.substr(question + 1);
  sendSecretCookie_ = false;
  if (!passesHostAndSecret(requestQuery_)) {
    refuseAndClose(403);
    return;
  }
  replyOwed_ = true;
  armRead();  // watches for the browser leaving while the request is answered
  replyToHTTPRequest();
}

void qzrHTTPConnection::replyToHTTPRequest() {
  // A first start copies the web folders on a worker: the files are served once they are in.
  QZRAppObj::qzrWaitForWebFolders();
  const net::HttpRequest& request = request_;
  // 1. Version.
  if (request.versionMajor != 1 || (request.versionMinor != 0 && request.versionMinor != 1)) {
    qzrWebLog(kQzrLogToFile, "HTTP Server: Error 505 - Version Not Supported");
    replyOwed_ = false;
    writeBytes(net::httpResponseHead(505, request.versionMajor, request.versionMinor, {{"Content-Length", "0"}}),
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
  // The routes that act or answer private values serve only the server's own pages.
  if (sys::asciiLower(path).rfind("/req", 0) == 0 && !comesFromOwnOrigin(request, ownOrigin())) {
    qzrWebLog(kQzrLogErrors, "HTTP Server: Error 403 - a request from another origin refused: " + path);
    refuseAndClose(403);
    return;
  }
  // 3. Header fields and method.
  if (qzrWebLogOn(kQzrLogDetails))
    qzrWebLog(kQzrLogDetails, fmt::format("*****{}, \r\n {}====", path, fieldsLogText(request)));
  // 4. Conditional request for an unchanged stored web file.
  int64_t skin = 0;
  if (const auto match = request.field("If-None-Match"); match && !match->empty()) {
    const double date = sys::doubleValue(*match);
    if (qzrHttpPathIsConfined(path)) {
      std::string file = qzrHttpfilepathRSA(path);
      if (file.find("/skin/") != std::string::npos) {
        skin = kQzrHttpFlagSkin;
        if (const int32_t index = qzrSkinIndex(); index >= 1)
          file = sys::replaceAll(file, "/skin/", fmt::format("/skin{:02d}/", index));
      }
      if (const auto stored = qzrHttpFileDate(file); stored && *stored - date == 0.0) {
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
