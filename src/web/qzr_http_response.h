// The response writer of the loopback server: builds an HTTP/1.1 response (HTTP/1.0 to an
// HTTP/1.0 request) with the header set chosen by status and reply flags, the 404 page in
// place of a missing 200 body, and the body unless the request was HEAD. The connection
// writes the bytes (qzrHTTPConnection::reply).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reply flags (the router's httptype and the writer's flags).
inline constexpr int64_t kQzrHttpFlagWebFile = 1;    // web file from the cache or its server
inline constexpr int64_t kQzrHttpFlagStoredOnly = 2; // /reqloadfile by path
inline constexpr int64_t kQzrHttpFlagUrl = 4;        // /reqloadfile by url
inline constexpr int64_t kQzrHttpFlagAnalysis = 8;   // 304, 400, 405 of the request analysis
inline constexpr int64_t kQzrHttpFlagGenerated = 16; // JSON and private files: never cached
inline constexpr int64_t kQzrHttpFlagGzip = 32;      // compressed stored web file
inline constexpr int64_t kQzrHttpFlagSkin = 64;      // skin file

// "Cache-Control: max-age" of cacheable web files, in seconds.
inline constexpr int kQzrHttpWebFileCacheAge = 1800;
// Every reply is written with this time-out and tag; the connection reads the next request
// when a write of the tag completes.
inline constexpr double kQzrHttpWriteTimeout = 30;
inline constexpr long kQzrHttpReplyTag = 30;

struct qzrHTTPReply {
  int status = 200;
  std::optional<std::string> method;  // only "HEAD" changes the output
  std::optional<double> date;         // modification date of the content, seconds since 1970
  std::optional<std::string> body;    // nothing is not the same as empty
  int64_t flags = 0;
  std::optional<std::string> contentType;
  bool keepAlive = true;  // "Connection: Keep-Alive", else "close" (the connection ends after it)
  int versionMinor = 1;   // the status line's HTTP/1.<minor>: the request's
};

// The Digest realm of a 401 reply: the configuration's "qzrHttpRealm", else "qzr-mobile".
std::string qzrHTTPRealm();
// The 404 page: the brand bundle's plist/qzr404.html when it reads and is not empty, else the
// built-in page.
std::string qzrHTTP404Page();

// The paths the loopback server answered with its 404 page, oldest first (the last 64; any
// thread). Walks and demos fail or warn on them: a page the client links to is missing.
void qzrNoteWebPageNotFound(const std::string& path);
std::vector<std::string> qzrWebPagesNotFound();
int64_t qzrWebPagesNotFoundCount();

// The response bytes: the head with the writer's fields, then `extraFields` (the secret
// cookie), then the body unless the method is HEAD. The head is logged under the traffic bit.
std::string qzrHTTPResponseData(const qzrHTTPReply& reply,
                                const std::vector<std::pair<std::string, std::string>>& extraFields = {});
