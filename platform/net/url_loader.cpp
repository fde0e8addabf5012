#include "platform/net/url_loader.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/sys/text.h"

namespace net {

namespace {

// The parts of a URL the loading rules look at, lower-cased.
struct UrlTarget {
  std::string scheme;
  std::string host;  // "[::1]" keeps its brackets
  bool userInfo = false;
};

std::optional<UrlTarget> urlTargetOf(std::string_view url) {
  const std::string u = sys::asciiLower(url);
  const std::size_t separator = u.find("://");
  if (separator == std::string::npos) return std::nullopt;
  UrlTarget target;
  target.scheme = u.substr(0, separator);
  const std::string rest = u.substr(separator + 3);
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
    target.userInfo = true;
    authority = authority.substr(at + 1);
  }
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    target.host = close == std::string::npos ? authority : authority.substr(0, close + 1);
  } else {
    target.host = authority.substr(0, authority.find(':'));
  }
  return target;
}

bool passesUrlRules(const UrlTarget& target, const UrlLoadOptions& options) {
  const auto& schemes = options.schemes;
  if (std::find(schemes.begin(), schemes.end(), target.scheme) == schemes.end()) return false;
  if (target.scheme == "file" || options.hosts == UrlHosts::Any) return true;
  return !target.userInfo && (target.host == "127.0.0.1" || target.host == "localhost" || target.host == "[::1]");
}

bool isFollowableRedirect(long status) { return status >= 300 && status < 400 && status != 304; }

// Headers that carry a caller's identity; they go only to the host the request named.
bool isCredentialHeader(const std::string& name) {
  const std::string n = sys::asciiLower(name);
  return n == "authorization" || n == "cookie" || n == "proxy-authorization";
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One load's state, shared with libcurl's callbacks.
struct UrlTransfer {
  CURL* curl = nullptr;
  const UrlLoadOptions* options = nullptr;
  const UrlStream* stream = nullptr;
  std::string body;
  std::size_t received = 0;  // body bytes of the current answer
  bool tooLarge = false;
  bool responded = false;

  // The current answer is a redirect this load will follow: its body is not the result.
  bool answerIsFollowedRedirect() const {
    if (options->maxRedirects <= 0) return false;
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    return isFollowableRedirect(status) && location;
  }
};

std::size_t onUrlHeader(char*, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<UrlTransfer*>(user);
  if (!transfer->responded) {
    transfer->responded = true;
    if (transfer->stream->onResponse) transfer->stream->onResponse();
  }
  return size * count;
}

std::size_t onUrlBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<UrlTransfer*>(user);
  const std::size_t length = size * count;
  if (transfer->answerIsFollowedRedirect()) return length;
  const std::size_t cap = transfer->options->maxBodyBytes;
  if (cap != 0 && transfer->received + length > cap) {
    transfer->tooLarge = true;
    return 0;  // libcurl stops the transfer
  }
  transfer->received += length;
  if (transfer->stream->onData) {
    transfer->stream->onData(std::string_view(data, length));
  } else {
    transfer->body.append(data, length);
  }
  return length;
}

UrlErrorKind errorKindOf(CURLcode code, bool tooLarge) {
  if (tooLarge) return UrlErrorKind::TooLarge;
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return UrlErrorKind::Refused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return UrlErrorKind::CouldNotResolve;
    case CURLE_COULDNT_CONNECT: return UrlErrorKind::CouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT: return UrlErrorKind::TimedOut;
    case CURLE_FILE_COULDNT_READ_FILE: return UrlErrorKind::FileNotReadable;
    default: return UrlErrorKind::Failed;
  }
}

UrlResult failedLoad(UrlResult result, UrlErrorKind kind, std::string message) {
  result.error = kind;
  result.message = std::move(message);
  result.body.clear();
  return result;
}

struct CurlEasyFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void setUrlProxy(CURL* curl, const UrlProxy& proxy) {
  switch (proxy.mode) {
    case UrlProxy::Mode::Environment: break;
    case UrlProxy::Mode::None: curl_easy_setopt(curl, CURLOPT_PROXY, ""); break;  // also ignores the environment
    case UrlProxy::Mode::Explicit: curl_easy_setopt(curl, CURLOPT_PROXY, proxy.url.c_str()); break;
  }
}

}  // namespace

bool urlAllowed(std::string_view url, const UrlLoadOptions& options) {
  const std::optional<UrlTarget> target = urlTargetOf(url);
  return target && passesUrlRules(*target, options);
}

UrlResult fetch(const UrlRequest& request, const UrlLoadOptions& options, const UrlStream& stream) {
  UrlResult result;
  result.finalUrl = request.url;
  const std::optional<UrlTarget> first = urlTargetOf(request.url);
  if (!first || !passesUrlRules(*first, options)) {
    return failedLoad(std::move(result), UrlErrorKind::Refused, "the URL is not one this load may reach");
  }
  initCurlOnce();
  std::unique_ptr<CURL, CurlEasyFree> curl(curl_easy_init());
  if (!curl) return failedLoad(std::move(result), UrlErrorKind::Failed, "could not start a transfer");

  UrlTransfer transfer;
  transfer.curl = curl.get();
  transfer.options = &options;
  transfer.stream = &stream;

  std::string protocols;
  for (const std::string& scheme : options.schemes) protocols += (protocols.empty() ? "" : ",") + scheme;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed here, under the rules
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onUrlHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onUrlBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (options.connectTimeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  }
  if (options.acceptCompressed) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  setUrlProxy(c, options.proxy);

  const auto started = std::chrono::steady_clock::now();
  std::string url = request.url;
  UrlRequest::Method method = request.method;
  bool sameHostAsFirst = true;
  for (int hop = 0;; ++hop) {
    transfer.body.clear();
    transfer.received = 0;
    transfer.tooLarge = false;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());

    curl_slist* lines = nullptr;
    for (const auto& [name, value] : request.headers) {
      if (!sameHostAsFirst && isCredentialHeader(name)) continue;
      lines = curl_slist_append(lines, (value.empty() ? name + ":" : name + ": " + value).c_str());
    }
    std::unique_ptr<curl_slist, CurlListFree> headers(lines);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (method == UrlRequest::Method::Post) {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    } else {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    if (options.totalTimeout.count() > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      const auto left = options.totalTimeout - spent;
      if (left.count() <= 0) return failedLoad(std::move(result), UrlErrorKind::TimedOut, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) return failedLoad(std::move(result), errorKindOf(code, transfer.tooLarge), curl_easy_strerror(code));

    char* location = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    if (options.maxRedirects <= 0 || !isFollowableRedirect(result.status) || !location) break;
    if (hop >= options.maxRedirects) {
      return failedLoad(std::move(result), UrlErrorKind::TooManyRedirects,
                        "more than " + std::to_string(options.maxRedirects) + " redirects");
    }
    const std::optional<UrlTarget> next = urlTargetOf(location);
    if (!next || !passesUrlRules(*next, options) || (!options.redirectMayChangeHost && next->host != first->host) ||
        (!options.redirectMayChangeScheme && next->scheme != first->scheme)) {
      return failedLoad(std::move(result), UrlErrorKind::RedirectRefused, "a redirect to a URL this load may not reach");
    }
    if (next->host != first->host) sameHostAsFirst = false;
    // As browsers do: these answers turn a POST into a GET.
    if (result.status == 301 || result.status == 302 || result.status == 303) method = UrlRequest::Method::Get;
    url = location;
    result.finalUrl = url;
  }
  result.body = std::move(transfer.body);
  return result;
}

}  // namespace net
