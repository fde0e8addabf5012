// net::fetch: the one way the client loads a URL (http, https, file) from outside the
// process, libcurl behind it. Every rule a caller depends on is an explicit option: the
// schemes and hosts it may reach, redirects, time-outs, a body cap and the proxy. The load
// runs on the calling thread (callers run it on a worker queue) and its failure is a value.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Which hosts network URLs may name. Loopback: 127.0.0.1, localhost or [::1], and no user
// part ("127.0.0.1@example.com" names example.com and is refused). File URLs have no host
// rule.
enum class UrlHosts { Any, Loopback };

struct UrlProxy {
  enum class Mode {
    Environment,  // libcurl's reading of http_proxy, https_proxy and no_proxy
    None,         // straight to the host, whatever the environment says
    Explicit,     // through `url`
  };
  Mode mode = Mode::Environment;
  std::string url;  // "http://[user:password@]host:port"; never logged or reported
};

// Cookies kept across loads: libcurl's cookie engine behind one share per origin (host and
// port of the load's URL), so cookies an answer sets are sent with every later load of any
// thread to that origin, and to no other. A load that follows redirects keeps the jar of
// its first URL's origin.
class UrlCookieJar {
public:
  UrlCookieJar();
  ~UrlCookieJar();
  UrlCookieJar(const UrlCookieJar&) = delete;
  UrlCookieJar& operator=(const UrlCookieJar&) = delete;

  // Origins that have a jar ("127.0.0.1:8080"); for tests.
  std::vector<std::string> origins() const;

  // The loader's side (libcurl shares); opaque elsewhere.
  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

struct UrlLoadOptions {
  std::vector<std::string> schemes{"http", "https"};  // lower case
  UrlHosts hosts = UrlHosts::Any;
  // Redirects followed; 0 gives the 3xx answer itself as the result. Each hop must pass
  // the scheme and host rules above and the two below.
  int maxRedirects = 0;
  bool redirectMayChangeHost = true;
  bool redirectMayChangeScheme = true;
  // The total covers every hop; zero means none. A zero connect time-out leaves libcurl's
  // own (300 s).
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds totalTimeout{0};
  // The most body bytes taken from one answer; 0 means no cap (only for a streamed body
  // whose reader caps what it keeps).
  std::size_t maxBodyBytes = 16 * 1024 * 1024;
  bool acceptCompressed = false;  // offer gzip/deflate and hand out the inflated body
  UrlProxy proxy;
  std::shared_ptr<UrlCookieJar> cookies;  // none: no cookie is kept or sent
};

struct UrlRequest {
  enum class Method { Get, Post };
  std::string url;
  Method method = Method::Get;
  // Sent as "Name: value" on every hop (credentials and cookies only to the first host).
  // An empty value removes a header libcurl would add of itself ("Expect").
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // the POST body
};

// Streaming: the answer's progress as it happens, on the loading thread.
struct UrlStream {
  // Once, when the first answer's status line arrives.
  std::function<void()> onResponse;
  // Each piece of the final answer's body; the result's body then stays empty.
  std::function<void(std::string_view)> onData;
};

enum class UrlErrorKind {
  None,
  Refused,           // scheme or host not allowed, or not a URL
  RedirectRefused,   // a redirect broke the redirect rules
  TooManyRedirects,
  CouldNotResolve,
  CouldNotConnect,
  TimedOut,
  TooLarge,          // the body passed maxBodyBytes
  FileNotReadable,
  Failed,            // any other transfer failure
};

struct UrlResult {
  UrlErrorKind error = UrlErrorKind::None;
  std::string message;  // why it failed, in libcurl's words where libcurl failed
  long status = 0;      // the last answer's HTTP status; 0 for file URLs and before any answer
  std::string finalUrl; // the URL of the last hop
  std::string body;

  // The load completed: an answer of any status, or a file read.
  bool ok() const { return error == UrlErrorKind::None; }
};

// Loads the URL with the options; blocks until done.
UrlResult fetch(const UrlRequest& request, const UrlLoadOptions& options, const UrlStream& stream = {});

// Whether the URL passes the options' scheme and host rules ("scheme://" required).
bool urlAllowed(std::string_view url, const UrlLoadOptions& options);

}  // namespace net
