#include "platform/ui/headless_web_engine.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"

namespace ui {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n;");
  return s.substr(a, b - a + 1);
}

std::string decodeEntities(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (auto& [from, to] : entities) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
      s.replace(at, std::strlen(from), to);
      at += std::strlen(to);
    }
  }
  return s;
}

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  auto* body = static_cast<std::string*>(out);
  // Pages larger than this are cut off; the headless engine reads titles and form values.
  constexpr std::size_t kMaxBody = 16 * 1024 * 1024;
  if (body->size() + size * n > kMaxBody) return 0;
  body->append(data, size * n);
  return size * n;
}

}  // namespace

HeadlessWebEngine::HeadlessWebEngine() : HeadlessWebEngine(&HeadlessWebEngine::fetch) {}

HeadlessWebEngine::HeadlessWebEngine(Fetcher fetcher) : fetcher_(std::move(fetcher)) {}

HeadlessWebEngine::~HeadlessWebEngine() { *alive_ = false; }

bool HeadlessWebEngine::isAllowedURL(const std::string& url) {
  std::string u = lower(url);
  if (u.rfind("file://", 0) == 0) return true;
  std::size_t scheme = u.find("://");
  if (scheme == std::string::npos) return false;
  std::string s = u.substr(0, scheme);
  if (s != "http" && s != "https") return false;
  std::string rest = u.substr(scheme + 3);
  std::size_t end = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, end);
  if (authority.find('@') != std::string::npos) return false;
  std::string host = authority;
  if (!host.empty() && host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

HeadlessWebEngine::FetchResult HeadlessWebEngine::fetch(const URLRequest& request) {
  FetchResult r;
  r.finalURL = request.url;
  if (!isAllowedURL(request.url)) {
    r.error = {-1003, "NSURLErrorDomain", "A server with the specified hostname could not be found.", request.url};
    return r;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = {-1, "NSURLErrorDomain", "unknown error", request.url};
    return r;
  }
  curl_slist* headers = nullptr;
  for (auto& [k, v] : request.headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
  }
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  if (code == CURLE_OK) {
    r.ok = true;
  } else {
    long c = code == CURLE_OPERATION_TIMEDOUT ? -1001 : code == CURLE_COULDNT_CONNECT ? -1004
           : code == CURLE_FILE_COULDNT_READ_FILE ? -1100 : -1;
    r.error = {c, "NSURLErrorDomain", curl_easy_strerror(code), request.url};
  }
  if (headers) curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return r;
}

void HeadlessWebEngine::load(const URLRequest& request) {
  unsigned generation = ++generation_;
  loads_.push_back(request.url);
  std::weak_ptr<bool> alive = alive_;
  auto deliverLater = [this, alive, generation](FetchResult result) {
    sys::MainLoop::shared().post([this, alive, generation, result = std::move(result)]() mutable {
      if (alive.expired()) return;
      deliver(generation, std::move(result));
    });
  };
  if (synchronous_) {
    deliverLater(fetcher_(request));
    return;
  }
  Fetcher fetcher = fetcher_;
  sys::Queue::global()->async([fetcher, request, deliverLater] { deliverLater(fetcher(request)); });
}

void HeadlessWebEngine::loadHTML(const std::string& html, const std::string& baseURL) {
  unsigned generation = ++generation_;
  FetchResult r;
  r.ok = true;
  r.status = 200;
  r.body = html;
  r.finalURL = baseURL.empty() ? "about:blank" : baseURL;
  std::weak_ptr<bool> alive = alive_;
  sys::MainLoop::shared().post([this, alive, generation, r]() {
    if (alive.expired()) return;
    deliver(generation, r);
  });
}

void HeadlessWebEngine::deliver(unsigned generation, FetchResult result) {
  if (generation != generation_) return;  // stopped or replaced meanwhile
  if (!result.ok) {
    if (host_) host_->engineDidFail(result.error);
    return;
  }
  html_ = std::move(result.body);
  url_ = result.finalURL;
  if (host_) host_->engineDidFinish(url_);
}

void HeadlessWebEngine::stop() { ++generation_; }

std::string HeadlessWebEngine::documentTitle() const {
  static const std::regex title("<title[^>]*>([\\s\\S]*?)</title>", std::regex::icase);
  std::smatch m;
  if (std::regex_search(html_, m, title)) return trim(decodeEntities(m[1].str()));
  return {};
}

std::optional<std::string> HeadlessWebEngine::elementValue(const std::string& id) const {
  // The opening tag carrying the id, with either quote style.
  std::regex tag("<([a-zA-Z]+)([^>]*\\bid\\s*=\\s*[\"']" + std::regex_replace(id, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                 "[\"'][^>]*)>", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(html_, m, tag)) return std::nullopt;
  std::string name = lower(m[1].str());
  std::string attrs = m[2].str();
  if (name == "textarea") {
    std::size_t start = static_cast<std::size_t>(m.position(0) + m.length(0));
    std::size_t end = lower(html_).find("</textarea", start);
    return decodeEntities(html_.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  static const std::regex value("\\bvalue\\s*=\\s*(\"([^\"]*)\"|'([^']*)')", std::regex::icase);
  std::smatch v;
  if (std::regex_search(attrs, v, value)) return decodeEntities(v[2].matched ? v[2].str() : v[3].str());
  return std::string();
}

std::string HeadlessWebEngine::evaluateScript(const std::string& script) {
  std::string s = trim(script);
  if (s == "document.title") return documentTitle();
  if (s == "document.location.href" || s == "window.location.href" || s == "location.href") return url_;
  static const std::regex byId(R"(^document\.getElementById\(\s*["']([^"']+)["']\s*\)\.value$)");
  std::smatch m;
  if (std::regex_match(s, m, byId)) return elementValue(m[1].str()).value_or("");
  scripts_.push_back(script);
  if (auto it = answers_.find(script); it != answers_.end()) return it->second;
  return {};
}

bool HeadlessWebEngine::tapLink(const std::string& url, WebViewNavigationType type) {
  if (!host_) return false;
  URLRequest r{url};
  return host_->engineShouldNavigate(r, type);
}

}  // namespace ui
