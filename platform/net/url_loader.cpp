#include "platform/net/url_loader.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/loaded_library.h"
#include "platform/sys/run_end.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"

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

// libcurl's functions this loader calls. libcurl (and through it TLS, LDAP, Kerberos and
// more) is opened on the first load rather than at start: most runs never load a URL.
struct CurlCalls {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_share_init) share_init = nullptr;
  decltype(&::curl_share_setopt) share_setopt = nullptr;
  decltype(&::curl_share_cleanup) share_cleanup = nullptr;
  std::string error;  // empty once every call is bound
};

// The first load opens and initialises libcurl on whatever thread it runs, often a worker,
// and the process may end meanwhile (a picture download a page started just before the run
// ended). The libraries' exit-time clean-up must not run under that initialisation:
// OpenSSL's is not added at all (below), and the end of the process waits for an opening in
// progress before the dynamic loader runs the libraries' finalisers; once the end has
// begun, no opening starts (the load fails instead).
struct CurlOpening {
  std::mutex mutex;
  std::condition_variable done;
  bool opening = false;
  bool processEnding = false;
};

CurlOpening& curlOpening() {
  static auto* opening = new CurlOpening;  // never destroyed: the exit handler uses it
  return *opening;
}

void waitForCurlOpeningAtExit() {
  CurlOpening& o = curlOpening();
  std::unique_lock lock(o.mutex);
  o.processEnding = true;
  o.done.wait(lock, [&o] { return !o.opening; });
}

// Whether the opening may start (then it must be ended by endCurlOpening).
bool beginCurlOpening() {
  // The dynamic loader runs the libraries' finalisers after every exit handler.
  if (std::atexit(&waitForCurlOpeningAtExit) != 0) return false;
  CurlOpening& o = curlOpening();
  std::lock_guard lock(o.mutex);
  if (o.processEnding) return false;
  o.opening = true;
  return true;
}

void endCurlOpening() {
  CurlOpening& o = curlOpening();
  {
    std::lock_guard lock(o.mutex);
    o.opening = false;
  }
  o.done.notify_all();
}

// OpenSSL, libcurl's TLS library here, adds an exit handler that frees its global state
// when libcurl initialises it. Added after the wait above, it would run before it, under a
// still-running initialisation (the crash this prevents) or a TLS load. Initialised first
// without that handler, OpenSSL keeps its state until the process is gone. A libcurl built
// on another TLS library has no such function, and nothing is done.
using OpenSslInitCall = int (*)(std::uint64_t options, const void* settings);
constexpr std::uint64_t kOpenSslInitNoAtExit = 0x00080000;  // OPENSSL_INIT_NO_ATEXIT

void keepOpenSslStateToTheEnd(sys::LoadedLibraries& libraries) {
  OpenSslInitCall init = nullptr;
  libraries.bindIfPresent(init, "OPENSSL_init_crypto");
  if (init) init(kOpenSslInitNoAtExit, nullptr);
}

// Opens libcurl once and initialises it; the result tells why when it is not there.
const CurlCalls& curlCalls() {
  static const CurlCalls calls = [] {
    CurlCalls c;
    if (!beginCurlOpening()) {
      c.error = "libcurl was not opened: the process is ending";
      return c;
    }
    sys::LoadedLibraries libraries(QZR_CURL_LIBRARIES);
    libraries.bind(c.global_init, "curl_global_init");
    libraries.bind(c.easy_init, "curl_easy_init");
    libraries.bind(c.easy_setopt, "curl_easy_setopt");
    libraries.bind(c.easy_perform, "curl_easy_perform");
    libraries.bind(c.easy_getinfo, "curl_easy_getinfo");
    libraries.bind(c.easy_strerror, "curl_easy_strerror");
    libraries.bind(c.easy_cleanup, "curl_easy_cleanup");
    libraries.bind(c.slist_append, "curl_slist_append");
    libraries.bind(c.slist_free_all, "curl_slist_free_all");
    libraries.bind(c.share_init, "curl_share_init");
    libraries.bind(c.share_setopt, "curl_share_setopt");
    libraries.bind(c.share_cleanup, "curl_share_cleanup");
    if (!libraries.ok()) {
      c.error = "libcurl could not be loaded: " + libraries.error();
    } else {
      keepOpenSslStateToTheEnd(libraries);
      if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl could not be initialised";
    }
    endCurlOpening();
    return c;
  }();
  return calls;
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
    curlCalls().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curlCalls().easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    return isFollowableRedirect(status) && location;
  }
};

// The transfer's sockets are close-on-exec from the start: no program the client starts
// inherits one.
curl_socket_t openUrlSocket(void*, curlsocktype, struct curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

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

// A load gives up once the end of the run has begun (libcurl asks at least once a second):
// the end waits for the work of the queues, and a picture download may otherwise wait for its
// answer for half a minute.
int onUrlProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return sys::runEnding() ? 1 : 0; }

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
  void operator()(CURL* curl) const { curlCalls().easy_cleanup(curl); }
};
struct CurlListFree {
  void operator()(curl_slist* list) const { curlCalls().slist_free_all(list); }
};

void setUrlProxy(CURL* curl, const UrlProxy& proxy) {
  switch (proxy.mode) {
    case UrlProxy::Mode::Environment: break;
    case UrlProxy::Mode::None: curlCalls().easy_setopt(curl, CURLOPT_PROXY, ""); break;  // also ignores the environment
    case UrlProxy::Mode::Explicit: curlCalls().easy_setopt(curl, CURLOPT_PROXY, proxy.url.c_str()); break;
  }
}

// "host:port" of a URL, the scheme's port when none is given; empty when it has no host.
std::string urlOriginOf(std::string_view url) {
  const auto parts = sys::parseUrl(url);
  if (!parts || parts->host.empty()) return {};
  int port = parts->port;
  if (port < 0) port = parts->scheme == "https" ? 443 : 80;
  return sys::asciiLower(parts->host) + ":" + std::to_string(port);
}

}  // namespace

// One libcurl share per origin, each guarded by a lock of its own for libcurl's callbacks.
struct UrlCookieJar::Impl {
  struct Share {
    CURLSH* handle = nullptr;
    std::mutex lock;
  };
  static void lockShare(CURL*, curl_lock_data, curl_lock_access, void* user) {
    static_cast<Share*>(user)->lock.lock();
  }
  static void unlockShare(CURL*, curl_lock_data, void* user) { static_cast<Share*>(user)->lock.unlock(); }

  ~Impl() {
    for (auto& [origin, share] : shares)
      if (share->handle) curlCalls().share_cleanup(share->handle);
  }
  // The share of an origin, made on first use; nullptr when libcurl cannot make one.
  CURLSH* shareFor(const std::string& origin) {
    std::lock_guard guard(mutex);
    auto& share = shares[origin];
    if (!share) {
      share = std::make_unique<Share>();
      const CurlCalls& calls = curlCalls();
      if (calls.error.empty() && (share->handle = calls.share_init())) {
        calls.share_setopt(share->handle, CURLSHOPT_LOCKFUNC, &Impl::lockShare);
        calls.share_setopt(share->handle, CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
        calls.share_setopt(share->handle, CURLSHOPT_USERDATA, share.get());
        calls.share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      }
    }
    return share->handle;
  }

  mutable std::mutex mutex;
  std::map<std::string, std::unique_ptr<Share>> shares;
};

UrlCookieJar::UrlCookieJar() : impl_(std::make_unique<Impl>()) {}

UrlCookieJar::~UrlCookieJar() = default;

std::vector<std::string> UrlCookieJar::origins() const {
  std::lock_guard guard(impl_->mutex);
  std::vector<std::string> out;
  for (const auto& [origin, share] : impl_->shares) out.push_back(origin);
  return out;
}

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
  if (sys::runEnding()) return failedLoad(std::move(result), UrlErrorKind::Failed, "the run is ending");
  const CurlCalls& calls = curlCalls();
  if (!calls.error.empty()) return failedLoad(std::move(result), UrlErrorKind::Failed, calls.error);
  std::unique_ptr<CURL, CurlEasyFree> curl(calls.easy_init());
  if (!curl) return failedLoad(std::move(result), UrlErrorKind::Failed, "could not start a transfer");

  UrlTransfer transfer;
  transfer.curl = curl.get();
  transfer.options = &options;
  transfer.stream = &stream;

  std::string protocols;
  for (const std::string& scheme : options.schemes) protocols += (protocols.empty() ? "" : ",") + scheme;
  CURL* c = curl.get();
  calls.easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols.c_str());
  calls.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed here, under the rules
  calls.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  calls.easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &openUrlSocket);
  calls.easy_setopt(c, CURLOPT_HEADERFUNCTION, &onUrlHeader);
  calls.easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  calls.easy_setopt(c, CURLOPT_WRITEFUNCTION, &onUrlBody);
  calls.easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  calls.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  calls.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onUrlProgress);
  if (options.connectTimeout.count() > 0) {
    calls.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  }
  if (options.acceptCompressed) calls.easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  setUrlProxy(c, options.proxy);
  if (options.cookies) {
    if (const std::string origin = urlOriginOf(request.url); !origin.empty()) {
      if (CURLSH* share = options.cookies->impl().shareFor(origin)) {
        calls.easy_setopt(c, CURLOPT_SHARE, share);
        calls.easy_setopt(c, CURLOPT_COOKIEFILE, "");  // the cookie engine on, no file read
      }
    }
  }

  const auto started = std::chrono::steady_clock::now();
  std::string url = request.url;
  UrlRequest::Method method = request.method;
  bool sameHostAsFirst = true;
  for (int hop = 0;; ++hop) {
    transfer.body.clear();
    transfer.received = 0;
    transfer.tooLarge = false;
    calls.easy_setopt(c, CURLOPT_URL, url.c_str());

    curl_slist* lines = nullptr;
    for (const auto& [name, value] : request.headers) {
      if (!sameHostAsFirst && isCredentialHeader(name)) continue;
      lines = calls.slist_append(lines, (value.empty() ? name + ":" : name + ": " + value).c_str());
    }
    std::unique_ptr<curl_slist, CurlListFree> headers(lines);
    calls.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (method == UrlRequest::Method::Post) {
      calls.easy_setopt(c, CURLOPT_POST, 1L);
      calls.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      calls.easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    } else {
      calls.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    if (options.totalTimeout.count() > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      const auto left = options.totalTimeout - spent;
      if (left.count() <= 0) return failedLoad(std::move(result), UrlErrorKind::TimedOut, calls.easy_strerror(CURLE_OPERATION_TIMEDOUT));
      calls.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }

    const CURLcode code = calls.easy_perform(c);
    calls.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) return failedLoad(std::move(result), errorKindOf(code, transfer.tooLarge), calls.easy_strerror(code));

    char* location = nullptr;
    calls.easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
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
