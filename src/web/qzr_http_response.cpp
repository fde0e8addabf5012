/*
 * Turns a qzrHTTPReply into the bytes of an HTTP response and keeps a process-wide record of paths
 * that were not found. The response builder settles status and body first, because the length and
 * the choice of header fields depend on them, then adds the caller's fields and last the body. The
 * realm and the 404 page fall back to built-in text. The builder does not write to the record, so
 * a caller notes a path itself.
 */
#include "web/qzr_http_response.h"

#include <deque>
#include <mutex>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/net/http_response_head.h"
#include "platform/sys/file.h"
#include "web/qzr_web_log.h"

namespace {

constexpr std::string_view kBuiltIn404Page =
    "<!DOCTYPE html>\n"
    "<html>\n<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>访问出错</title>\n"
    "<script type=\"text/javascript\">\n"
    "window.onload = function () {\n"
    "  document.getElementById('btns').onclick = function () { window.location.reload(true); };\n"
    "};\n"
    "</script>\n"
    "</head>\n"
    "<body style=\"background-color:#ededed\">\n"
    "<h1>404 Not Found</h1>\n"
    "<p>The requested URL was not found on this server.</p>\n"
    "<input type=\"button\" id=\"btns\" value=\"重新加载\">\n"
    "</body>\n</html>\n";

// Gives "" alike for no configuration object, a dictionary that is not an object, a missing key
// and a value that is not a string, so callers need one test for their default.
std::string configText(std::string_view key) {
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    const auto& dict = config->pDict();
    if (dict.is_object()) {
      auto it = dict.find(std::string(key));
      if (it != dict.end() && it->is_string()) return it->get<std::string>();
    }
  }
  return {};
}

}  // namespace

std::string qzrHTTPRealm() {
  std::string realm = configText("qzrHttpRealm");
  return realm.empty() ? std::string("qzr-mobile") : realm;
}

std::string qzrHTTP404Page() {
  if (auto path = qzrBundleResourcePath("qzr404", "html", "plist")) {
    if (auto page = sys::readFile(*path); page && !page->empty()) return *page;
  }
  return std::string(kBuiltIn404Page);
}

namespace {

// count keeps growing while paths is capped: after 70 notes, count is 70 and paths holds the 7th
// to the 70th.
struct NotFoundPages {
  std::mutex mutex;
  std::deque<std::string> paths;
  int64_t count = 0;
};

// Never freed, so the reference stays valid for threads still running at process exit.
NotFoundPages& notFoundPages() {
  static auto* pages = new NotFoundPages;
  return *pages;
}

}  // namespace

void qzrNoteWebPageNotFound(const std::string& path) {
  NotFoundPages& pages = notFoundPages();
  std::lock_guard lock(pages.mutex);
  ++pages.count;
  pages.paths.push_back(path);
  if (pages.paths.size() > 64) pages.paths.pop_front();
}

std::vector<std::string> qzrWebPagesNotFound() {
  NotFoundPages& pages = notFoundPages();
  std::lock_guard lock(pages.mutex);
  return {pages.paths.begin(), pages.paths.end()};
}

int64_t qzrWebPagesNotFoundCount() {
  NotFoundPages& pages = notFoundPages();
  std::lock_guard lock(pages.mutex);
  return pages.count;
}

std::string qzrHTTPResponseData(const qzrHTTPReply& reply,
                                const std::vector<std::pair<std::string, std::string>>& extraFields) {
  int status = reply.status;
  // Owns the substituted page, since body only points at its text; it must live until the body is
  // appended.
  std::optional<std::string> notFound;
  const std::string* body = reply.body ? &*reply.body : nullptr;
  // Only an absent body becomes a 404; an empty string stays a 200 with Content-Length 0.
  if (status == 200 && !body) {
    notFound = qzrHTTP404Page();
    body = &*notFound;
    status = 404;
  }
  std::vector<std::pair<std::string, std::string>> fields;
  fields.emplace_back("Content-Length", fmt::format("{}", body ? body->size() : 0));
  fields.emplace_back("Connection", reply.keepAlive ? "Keep-Alive" : "close");
  if (status == 200) {
    // Flags 96 (32 + 64) with a date give gzip encoding and max-age=0; flag 8 alone gives
    // max-age=1800 and no encoding. Without a date neither Cache-Control nor ETag is sent.
    if (reply.flags & (kQzrHttpFlagAnalysis | kQzrHttpFlagGzip)) {
      if (reply.flags & kQzrHttpFlagGzip) fields.emplace_back("Content-Encoding", "gzip");
      if (reply.contentType) fields.emplace_back("Content-Type", *reply.contentType);
      if (reply.date) {
        const int age = (reply.flags & kQzrHttpFlagSkin) ? 0 : kQzrHttpWebFileCacheAge;
        fields.emplace_back("Cache-Control", fmt::format("max-age={}", age));
        fields.emplace_back("ETag", fmt::sprintf("%f", *reply.date));
      }
    } else {
      if (reply.contentType) fields.emplace_back("Content-Type", *reply.contentType);
      fields.emplace_back("Cache-Control", "no-cache");
    }
  } else if (status == 401) {
    fields.emplace_back("WWW-Authenticate", fmt::format("Digest realm=\"{}\", qop=\"auth\", nonce=\"{}\"", qzrHTTPRealm(), ""));
  }
  for (const auto& field : extraFields) fields.push_back(field);
  std::string data = net::httpResponseHead(status, 1, reply.versionMinor, fields);
  // Content-Length is already in the head, so HEAD reports the size of the body it leaves out.
  if (reply.method && *reply.method == "HEAD") return data;
  if (qzrWebLogOn(kQzrLogTraffic)) qzrWebLog(kQzrLogTraffic, data);
  if (body) data += *body;
  return data;
}
