// The link's HTTP mode: each frame goes out as one POST through the configured proxy (or
// the environment's), and the response body runs through the same frame reader, on the
// main thread.
#include <atomic>
#include <chrono>
#include <optional>
#include <string_view>

#include "comm/comm_log.h"
#include "comm/qzr_gcd_data_socket.h"
#include "platform/net/url_loader.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"

namespace {

constexpr long kHttpTimeoutMs = 5000;
constexpr const char* kUserAgent = "Nolia6230i/2.0 (03.25) Profile/MIDP-2.0 Configuration/CLDC-1.1";

// Set at the first HTTP response seen in the process.
std::atomic<bool> httpResponseSeen{false};

}  // namespace

bool qzrGCDDataSocket::SendHttpData(const std::string& frame) {
  std::string url;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (hostname_.empty() || hostport_ < 1) return false;
    url = sys::sprintf("http://%@:%d", hostname_, hostport_);
    sessionflag_ = kQzrLinkConnecting;
    generation = ++generation_;
  }
  std::weak_ptr<qzrGCDDataSocket> weak = std::static_pointer_cast<qzrGCDDataSocket>(shared_from_this());
  net::UrlRequest request;
  request.url = url;
  request.method = net::UrlRequest::Method::Post;
  request.body = frame;
  request.headers = {
      {"Content-Length", sys::sprintf("%ld", static_cast<long>(frame.size()))},
      {"Content-Type", "application/octet-stream"},
      {"Accept", "application/octet-stream, */*"},
      {"X-Online-Host", url},
      {"User-Agent", kUserAgent},
      {"Connection", "Keep-Alive"},
      {"Host", url},
      {"Expect", ""},
  };
  net::UrlLoadOptions options;
  options.schemes = {"http"};
  options.totalTimeout = std::chrono::milliseconds(kHttpTimeoutMs);
  options.maxBodyBytes = 0;  // the frame reader caps every frame it is handed
  // No proxy setting means none: the environment is not asked again.
  if (std::optional<std::string> proxy = qzrHttpProxySetting()) {
    options.proxy = {net::UrlProxy::Mode::Explicit, std::move(*proxy)};
  } else {
    options.proxy.mode = net::UrlProxy::Mode::None;
  }
  sys::Queue::global()->async([weak, generation, request = std::move(request), options = std::move(options)] {
    net::UrlStream stream;
    stream.onResponse = [weak, generation] {
      sys::MainLoop::shared().post([weak, generation] {
        if (auto link = weak.lock()) link->httpResponseStarted(generation);
      });
    };
    stream.onData = [weak, generation](std::string_view chunk) {
      sys::MainLoop::shared().post([weak, generation, chunk = std::string(chunk)] {
        auto link = weak.lock();
        if (link && link->isCurrent(generation)) link->ReceiveData(chunk);
      });
    };
    const net::UrlResult result = net::fetch(request, options, stream);
    const bool failed = !result.ok() || result.status >= 400;
    if (failed) {
      qzrCommLog(2, sys::sprintf("HTTP请求失败:%@ (%ld)", result.ok() ? std::string("No error") : result.message,
                                 result.status));
    }
    sys::MainLoop::shared().post([weak, generation, failed] {
      if (auto link = weak.lock()) link->httpFinished(generation, failed);
    });
  });
  // Once the process has seen a response, a sender on the main thread waits until this
  // request has started its response, finished or failed.
  if (httpResponseSeen && sys::MainLoop::isMainThread()) {
    sys::MainLoop::shared().runUntil(
        [this, generation] {
          std::lock_guard lock(mutex_);
          return generation != generation_ || sessionflag_ != kQzrLinkConnecting;
        },
        kHttpTimeoutMs / 1000.0 + 1);
  }
  return true;
}

void qzrGCDDataSocket::httpResponseStarted(uint64_t generation) {
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || sessionflag_ == kQzrLinkClosed) return;
    sessionflag_ = kQzrLinkOpen;
  }
  httpResponseSeen = true;
  std::lock_guard lock(readerMutex_);
  reader_.reset();
}

void qzrGCDDataSocket::httpFinished(uint64_t generation, bool failed) {
  std::lock_guard lock(mutex_);
  if (generation != generation_ || sessionflag_ == kQzrLinkClosed) return;
  sessionflag_ = failed ? kQzrLinkFailed : kQzrLinkNoServer;
}
