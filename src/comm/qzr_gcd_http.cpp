// The link's HTTP mode: each frame goes out as one POST through the configured proxy (or
// the environment's), and the response body runs through the same frame reader. The POST
// starts from the main thread and runs on the global queue; its progress and the reader run
// on the link's queue, like a TCP connection's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <optional>
#include <string_view>

#include "comm/comm_log.h"
#include "comm/qzr_gcd_data_socket.h"
#include "platform/net/url_loader.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/thread_rule.h"

namespace {

constexpr long kHttpTimeoutMs = 5000;
constexpr const char* kUserAgent = "Nolia6230i/2.0 (03.25) Profile/MIDP-2.0 Configuration/CLDC-1.1";

// Set at the first HTTP response seen in the process.
std::atomic<bool> httpResponseSeen{false};

}  // namespace

bool qzrGCDDataSocket::SendHttpData(const std::string& frame) {
  sys::requireMainThread("qzrGCDDataSocket::SendHttpData");
  if (main_.host.empty() || main_.port < 1) return false;
  const std::string url = sys::sprintf("http://%@:%d", main_.host, main_.port);
  const uint64_t serial = ++main_.httpSerial;
  setMainState(kQzrLinkConnecting);
  std::weak_ptr<qzrGCDDataSocket> weak = self();
  ensureQueue()->async([weak, serial] {
    if (auto link = weak.lock()) link->httpStarted(serial);
  });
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
  // Runs fn on the link's queue (the link may be gone by then).
  auto onLinkQueue = [weak](std::function<void(qzrGCDDataSocket&)> fn) {
    if (auto link = weak.lock()) {
      link->queue_->async([weak, fn = std::move(fn)] {
        if (auto l = weak.lock()) fn(*l);
      });
    }
  };
  // Tells the waiting sender on the main thread that this request has moved on.
  auto settled = [weak, serial] {
    if (auto link = weak.lock()) {
      link->postToMain([serial](qzrGCDDataSocket& l) { l.main_.httpSettled = std::max(l.main_.httpSettled, serial); });
    }
  };
  sys::Queue::global()->async([onLinkQueue, settled, serial, request = std::move(request),
                               options = std::move(options)] {
    net::UrlStream stream;
    stream.onResponse = [&] {
      httpResponseSeen = true;
      onLinkQueue([serial](qzrGCDDataSocket& link) { link.httpResponseStarted(serial); });
      settled();
    };
    stream.onData = [&](std::string_view chunk) {
      onLinkQueue([serial, chunk = std::string(chunk)](qzrGCDDataSocket& link) {
        if (!link.queued_.freed && link.queued_.httpSerial == serial) link.ReceiveData(chunk);
      });
    };
    const net::UrlResult result = net::fetch(request, options, stream);
    const bool failed = !result.ok() || result.status >= 400;
    if (failed) {
      qzrCommLog(2, sys::sprintf("HTTP请求失败:%@ (%ld)", result.ok() ? std::string("No error") : result.message,
                                 result.status));
    }
    onLinkQueue([serial, failed](qzrGCDDataSocket& link) { link.httpFinished(serial, failed); });
    settled();
  });
  // Once the process has seen a response, a sender on the main thread waits until this
  // request has started its response, finished or failed.
  if (httpResponseSeen) {
    sys::MainLoop::shared().runUntil([this, serial] { return main_.freed || main_.httpSettled >= serial; },
                                     kHttpTimeoutMs / 1000.0 + 1);
  }
  return true;
}

void qzrGCDDataSocket::httpStarted(uint64_t serial) {
  if (queued_.freed) return;
  queued_.httpSerial = serial;
  ++queued_.generation;
  setState(kQzrLinkConnecting);
}

void qzrGCDDataSocket::httpResponseStarted(uint64_t serial) {
  if (queued_.freed || serial != queued_.httpSerial) return;
  setState(kQzrLinkOpen);
  queued_.reader.reset();
}

void qzrGCDDataSocket::httpFinished(uint64_t serial, bool failed) {
  if (queued_.freed || serial != queued_.httpSerial) return;
  setState(failed ? kQzrLinkFailed : kQzrLinkNoServer);
}
