// qzrHTTPConnection: one browser socket of the loopback server. It reads one request at a
// time (net::HttpRequestReader: header and body caps, pipelined bytes kept for the next
// request), refuses requests without the right Host or the per-process secret, checks
// version and method, answers an unchanged web file with 304 and routes the rest by path
// prefix: private files, the web-file loader, local values, the page map, native actions,
// the signature hook, and every other path to the web-file cache. Every request gets
// exactly one reply, written through the response writer; the next request is read when it
// has been written.
//
// Threads: socket callbacks, the request analysis, the private-file routes and stored web
// files of at most kQzrHttpInlineFileBytes (read and deciphered there, with no state of the
// main thread) run on the connection queue, a serial queue of each connection's own; while
// it is idle, an event the socket delivers runs on the network thread that delivers it
// (net::onQueueOrIoThread), so a request answered there is read, answered and written with
// no thread change. Nothing on the connection queue waits for another thread's answer but
// a first start's web-folder copy, and a connection opened before that copy ended runs on
// workers only. Routes that read the application's
// state (server list, local values, page map, hooks) do their work on the main loop, and the
// web-file loader (downloads, larger stored files) completes there. Replies may be written
// from any of these; the socket keeps writes in order.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/net/http_request_reader.h"
#include "platform/net/tcp_client.h"
#include "platform/sys/object.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_request_watch.h"
#include "platform/sys/value.h"
#include "web/qzr_http_response.h"
#include "web/qzr_http_send_data.h"

// A web path with each skin folder ("/skin/", recognised in any case) named for a skin: as it
// stands for skin 0, "/skinNN/" for skin NN.
std::string qzrHttpSkinPath(const std::string& path, int32_t skin);

namespace sys {
class Queue;
class Timer;
}
namespace ui {
class NavigationController;
class View;
}  // namespace ui

class qzrHTTPConfig;
class qzrMoblieStockComm;
class qzrNewMSParse;

// Posted by a connection whose socket disconnected, with the connection as object.
inline constexpr std::string_view kQzrHTTPConnectionDidDie = "HTTPConnectionDidDie";
inline constexpr std::string_view kQzrHTTPConnectionDidDieKH = "HTTPConnectionDidDieKH";
// Transfer type of a connection of the account-opening server.
inline constexpr int32_t kQzrHttpTransferKH = 32;
// Read tag of the request loop.
inline constexpr long kQzrHttpReadTag = 15;
// Bytes of later requests kept while one is being answered; reading goes on below this, so
// a browser that closes its socket meanwhile is noticed.
inline constexpr std::size_t kQzrHttpWatchBytes = 64 * 1024;
// Seconds a connection has, from its accept (or from the first byte after a reply), to send a
// complete request; then it is closed. A connection that has not shown the secret and Host
// holds no slot past it.
inline constexpr double kQzrHttpRequestDeadline = 5;
// Stored web files up to this size are read and answered on the connection queue; larger
// ones are read on a queue of their own, so that one large file does not hold up the other
// connections' requests.
inline constexpr std::size_t kQzrHttpInlineFileBytes = 256 * 1024;
// Seconds a connection may wait for its next request after a reply; then it is closed.
inline constexpr double kQzrHttpIdleTimeout = 15;
// Every reply's referrer policy: a page's URL (with its secret) goes with its requests to
// this server's own origin and nowhere else.
inline constexpr std::string_view kQzrHttpReferrerPolicy = "same-origin";
// Recent nonces are forgotten after this many seconds.
inline constexpr double kQzrHttpNonceLifetime = 300;

// The ajax bridge's fixed texts and codes.
inline constexpr int kQzrAjaxBridgeError = -100;
inline constexpr std::string_view kQzrAjaxNoAction = "Action功能号不能为空!!";
inline constexpr std::string_view kQzrAjaxTimeoutText = kQzrRequestTimeoutText;
inline constexpr std::string_view kQzrAjaxFailedText = kQzrRequestFailedText;
// The answer action of a document, written to a file and opened natively.
inline constexpr int kQzrAjaxDocumentAction = 20106;

// Where a connection stands, for the server's slots: Pending until a request of it passed
// the Host and secret checks; then Busy while a request is being read or answered, Idle
// while it waits for the next one.
enum class qzrHTTPConnectionPhase { Pending, Busy, Idle };

class qzrHTTPConnection : public sys::Object, public net::TcpClientDelegate, public qzrHTTPSendDataDelegate {
public:
  // initWithAsyncSocket:configuration: the socket is owned; its callbacks run on the
  // configuration's queue (a queue of the connection's own when the configuration has none)
  // once start() has been called.
  qzrHTTPConnection(std::unique_ptr<net::TcpClient> socket, std::shared_ptr<qzrHTTPConfig> config);
  ~qzrHTTPConnection() override;
  std::string className() const override { return "qzrHTTPConnection"; }

  // The first call asks the socket for the first request; later calls do nothing.
  void start();
  // Disconnects the socket (on the connection queue).
  void stop();

  // ---- slots (read from any thread; see qzrHTTPServer)
  qzrHTTPConnectionPhase phase() const { return phase_; }
  // Whether the server chose this connection to make room; true only for the first caller.
  bool markEvicting() { return !evicting_.exchange(true); }
  bool isEvicting() const { return evicting_; }
  // Whether any byte has come from the browser.
  bool hasReceivedBytes() const { return receivedBytes_; }
  // Closes a connection chosen to make room, unless a request of it is under way by now (on
  // the connection queue; at once when called there).
  void evict();

  const std::shared_ptr<qzrHTTPConfig>& config() const { return config_; }
  const std::shared_ptr<sys::Queue>& connectionQueue() const { return connectionQueue_; }

  // 32 marks a connection of the account-opening server: web files come from that server
  // and the death notification is "HTTPConnectionDidDieKH". Set before start().
  int32_t nTranseType() const { return nTranseType_; }
  void setNTranseType(int32_t type) { nTranseType_ = type; }
  const std::string& nsFileType() const { return nsFileType_; }
  void setNsFileType(std::string v) { nsFileType_ = std::move(v); }
  const std::string& nsFileName() const { return nsFileName_; }
  void setNsFileName(std::string v) { nsFileName_ = std::move(v); }
  // The ajax request counter: 1 to 65534, then 1 again; raised before each ajax request
  // (main loop).
  int32_t nqzrReq() const { return nqzrReq_; }
  // Sets the counter (tests; main loop).
  void setNqzrReq(int32_t value) { nqzrReq_ = value; }
  // The key the connection's ajax requests carry in their "Reqno".
  int64_t qzrListenerKey() const { return requesterKey_.qzrListenerKey(); }

  // ---- the ajax bridge (main loop)
  // The link of a "ReqLinkType": 0 quotes, 2 information, 4 account opening, else trade.
  static std::shared_ptr<qzrMoblieStockComm> commOfLinkType(int64_t linkType);
  // The link type of a request: the query's "ReqLinkType" when not empty, else the body's,
  // else 4 while the account-opening link switch is on and 1 otherwise.
  static int64_t ajaxLinkType(const sys::Value& query, const sys::Value& body);
  // Fills a new request from the page's query, then its body (a body value replaces a query
  // value of the same key): filtered keys dropped, placeholders filled; then the counter is
  // raised and "Reqno" set from the connection's key and the counter.
  void OnDealRequestData(sys::Value& dict, const sys::Value* query, const sys::Value* body, int64_t tokenType);

  // qzrHTTPSendDataDelegate: the reply to the page.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event,
                                       const sys::Value* sendData) override;
  std::optional<uint64_t> onSenddataError(const sys::Value* sendData, int type) override;

  // ---- fixed security answers: no TLS, no password protection
  virtual bool isSecureServer() const { return false; }
  // The TLS identity; none.
  virtual std::optional<std::vector<std::string>> sslIdentityAndCertificates() const { return std::nullopt; }
  bool isPasswordProtected(std::string_view path) const;
  std::optional<std::string> passwordForUser(std::string_view user) const;
  std::string realm() const;
  // A new nonce (UUID text), kept in the class-wide recent list for 300 s (sys::Clock).
  static std::string generateNonce();
  static void removeRecentNonce(const std::string& nonce);
  static std::vector<std::string> recentNonces();

  // ---- request handling (on the connection queue)
  // Whether a request may reach the "/req" routes: it sends at least one of "Origin",
  // "Sec-Fetch-Site" and "Referer" (every browser does; a program that is no browser sends
  // none), its "Origin" names the server's own origin, its "Sec-Fetch-Site" is
  // "same-origin" or "none", and its "Referer" is a page of the server's own origin.
  static bool comesFromOwnOrigin(const net::HttpRequest& request, std::string_view ownOrigin);
  // Whether the request's one "Referer" is a page of the server's own origin whose URL
  // carries the secret (a page's own requests: its style sheets, scripts, pictures, ajax).
  static bool refererIsOwnPage(const net::HttpRequest& request, std::string_view ownOrigin);
  // Whether the request's version is one this server speaks: HTTP/1.0 or HTTP/1.1.
  static bool supportedVersion(const net::HttpRequest& request);
  // The minor version of the status line of a reply to the request: HTTP/1.0 to HTTP/1.0,
  // HTTP/1.1 to every other.
  static int responseMinorVersion(const net::HttpRequest& request);
  static int responseMinorVersion(int major, int minor);
  // Whether the request opens a page ("Sec-Fetch-Mode: navigate"; without fetch metadata,
  // an "Accept" that begins with "text/html").
  static bool isNavigation(const net::HttpRequest& request);
  // Whether the connection ends after this request's reply: "Connection: close", or an
  // HTTP/1.0 request that does not ask for "keep-alive".
  static bool wantsClose(const net::HttpRequest& request);
  // The "Location" of that 302: the server's own origin, the request's path with exactly one
  // leading "/" (a run of slashes and backslashes becomes one), its query and the secret.
  static std::string ownPageLocation(std::string_view ownOrigin, std::string_view path, std::string_view query);
  // "http://127.0.0.1:<the port this connection was accepted on>".
  std::string ownOrigin() const;

  // YES for the paths whose body is split into parameters and which read the token type.
  static bool bDealParamValue(std::string_view lowerPath);
  // The router: method, decoded path, query text (secret already cut), body, decode-body
  // flag, flags.
  void dataFormethod(const std::string& method, const std::string& url, const std::string& parame,
                     const std::optional<std::string>& postData, bool encodeurl, int64_t httptype);
  void dataFormethod(const std::string& method, const std::string& url, const std::string& parame, bool encodeurl,
                     int64_t httptype);
  void dataFormethod(const std::string& method, const std::string& url, bool encodeurl, int64_t httptype);

  // The private file store: the file named by the second "="-piece of the decoded query.
  // Nothing for no name, a name outside the web-file tree or one ending in ".d"; empty data
  // for a missing file.
  std::optional<std::string> reqReadFile(std::string_view decodedQuery);
  bool reqSaveFile(std::string_view decodedQuery, const std::optional<std::string>& data);

  // The JSON reply of an object (indented UTF-8 JSON, 200, flags 16); a missing object or one
  // the JSON writer refuses gets the result reply -1 instead.
  void doReplyDataToServer(const sys::Value* object);
  // The result reply: {"ERRORNO": "<code>"} plus "ERRORMESSAGE" when a message is given.
  void doReplyErrToServer(int code, const std::optional<std::string>& message);

  // The earlier form of the parameter filling that nothing calls: fills `dest` from
  // `source` as the ajax bridge's request building does, without the signature and file
  // steps, with the token type of dest's "tokentype".
  bool OnDealReplaceValue(sys::Value& dest, const sys::Value& source);

  // Document-preview answers that nothing asks: the current navigation controller, the view
  // of its top page and that view's frame.
  std::shared_ptr<ui::NavigationController> documentInteractionControllerViewControllerForPreview() const;
  ui::View* documentInteractionControllerViewForPreview() const;
  gfx::Rect documentInteractionControllerRectForPreview() const;

  // The response writer for this connection: builds the reply (with the referrer policy that
  // keeps the page's URL within this origin) and writes it. Only the first reply to a
  // request is written.
  void reply(const qzrHTTPReply& reply);

  // net::TcpClientDelegate
  void socketDidRead(net::TcpClient& socket, const std::string& data, long tag) override;
  void socketDidWrite(net::TcpClient& socket, long tag, std::size_t length) override;
  void socketDidDisconnect(net::TcpClient& socket, const net::SocketError& error) override;

protected:
  // The request analysis of the request being answered.
  void replyToHTTPRequest();

private:
  void readNextRequest();
  // Closes the connection when no complete request has come `seconds` from now (replacing
  // the deadline before it); the reason goes to the log.
  void armDeadline(double seconds, std::string_view reason);
  void cancelDeadline();
  void startDeadlineTimer(double seconds);
  // A request passed the checks: the connection takes a kept slot (or closes after this
  // reply when every slot is busy).
  void becomeVerified();
  // Issues a read unless one is pending.
  void armRead();
  void handleRequest(net::HttpRequest request);
  // 0 when the request names this server once as its Host and carries the secret in its
  // URL (cut out of the query here) or in its Referer, a page of this server; else the
  // status it is refused with (400 for two Host fields, 403).
  int hostAndSecretRefusal(std::string& query);
  // The answer to a page opened from one of this server's pages without the secret in its
  // own URL: 302 to the same URL with it.
  void redirectToOwnPage();
  void refuseAndClose(int status);
  // After the last reply: ends the sending side, drops what still comes (bounded in time and
  // bytes) and closes when the browser does.
  void lingerAndClose();
  void writeBytes(std::string bytes, long tag);
  // Runs work on the main loop with this connection kept alive.
  void onMainLoop(std::function<void(qzrHTTPConnection&)> work);
  // /reqxml and /reqbinary: the request goes to a server link, its answer back as JSON.
  void ajaxRoute(bool binary, sys::Value query, sys::Value body, int64_t tokenType);
  void replyWithDocument(qzrNewMSParse& answer, const sys::Value* sendData);
  void softToDoRoute(sys::Value query, sys::Value body);
  // /reqlocal, or /reqsignature when `signature` is set.
  void localValuesRoute(sys::Value query, sys::Value body, int64_t tokenType, bool signature);
  void saveMapRoute(sys::Value query, sys::Value body);
  void readMapRoute();
  void webFileRoute(const std::string& requestPath, int64_t httptype, const std::string& method);
  void loadFileRoute(const sys::Value& query, int64_t httptype, const std::string& method);
  void replyWithLoadedFile(const std::string& method, std::optional<double> date, std::optional<std::string> data,
                           const std::string& mime, int64_t flags);

  std::shared_ptr<qzrHTTPConfig> config_;
  std::shared_ptr<sys::Queue> connectionQueue_;
  std::unique_ptr<net::TcpClient> asyncSocket_;
  bool started_ = false;
  net::HttpRequestReader reader_;
  net::HttpRequest request_;       // the request being answered
  std::string requestPath_;        // its URL's path, undecoded
  std::string requestQuery_;       // its query text with the secret cut out
  std::atomic<bool> replyOwed_{false};
  int responseMinor_ = 1;          // the status lines' HTTP/1.<minor> for the request answered
  bool secretInUrl_ = false;  // the request being answered carried the secret in its URL
  bool died_ = false;
  bool readPending_ = false;  // a read is queued on the socket
  bool answering_ = false;    // a request is being answered; the next one waits in the reader
  bool closing_ = false;      // a refusal is on its way; the connection ends after it
  bool closeAfterReply_ = false;  // no kept slot was free: the connection ends after its reply
  bool lingering_ = false;        // the last reply is out; the connection waits for the close
  std::size_t lingerBytes_ = 0;   // bytes dropped since the refusal
  std::shared_ptr<sys::Timer> deadline_;  // on the connection queue
  bool deadlineArmed_ = false;             // the connection has a deadline
  double deadlineAt_ = 0;                  // when it ends the connection (sys::Clock)
  double deadlineTimerAt_ = 0;             // when deadline_ fires
  std::string_view deadlineReason_;        // a literal
  std::atomic<qzrHTTPConnectionPhase> phase_{qzrHTTPConnectionPhase::Pending};
  std::atomic<bool> evicting_{false};
  std::atomic<bool> receivedBytes_{false};
  // Set once the browser's socket is gone: a late answer writes nothing.
  std::atomic<bool> socketGone_{false};
  int32_t nqzrReq_ = 0;
  QzrListenerKey requesterKey_;
  std::string nsFileType_;
  std::string nsFileName_;
  int32_t nTranseType_ = 0;
};

// The connection class of the application's server: the same fixed answers (no TLS).
class qzrlocalHTTPConnection : public qzrHTTPConnection {
public:
  using qzrHTTPConnection::qzrHTTPConnection;
  std::string className() const override { return "qzrlocalHTTPConnection"; }
  bool isSecureServer() const override { return false; }
  std::optional<std::vector<std::string>> sslIdentityAndCertificates() const override { return std::nullopt; }
};

// The connection class of the account-opening twin server.
class qzrlocalHTTPConnectionKH : public qzrHTTPConnection {
public:
  using qzrHTTPConnection::qzrHTTPConnection;
  std::string className() const override { return "qzrlocalHTTPConnectionKH"; }
  bool isSecureServer() const override { return false; }
  std::optional<std::vector<std::string>> sslIdentityAndCertificates() const override { return std::nullopt; }
};
