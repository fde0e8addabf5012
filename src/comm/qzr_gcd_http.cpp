// The link's HTTP mode: each frame goes out as one POST through the configured proxy (or
// the environment's), and the response body runs through the same frame reader, on the
// main thread.
#include <curl/curl.h>

#include <atomic>

#include "comm/comm_log.h"
#include "comm/qzr_gcd_data_socket.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"

namespace {

constexpr long kHttpTimeoutMs = 5000;
constexpr const char* kUserAgent = "Nolia6230i/2.0 (03.25) Profile/MIDP-2.0 Configuration/CLDC-1.1";

// Set at the first HTTP response seen in the process.
std::atomic<bool> httpResponseSeen{false};

struct Transfer {
  std::weak_ptr<qzrGCDDataSocket> link;
  std::function<void(std::string)> onData;
  std::function<void()> onResponse;
  bool responded = false;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  if (!transfer->responded) {
    transfer->responded = true;
    transfer->onResponse();
  }
  (void)data;
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->onData(std::string(data, size * count));
  return size * count;
}

void initCurl() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

}  // namespace

bool qzrGCDDataSocket::SendHttpData(const std::string& frame) {
  initCurl();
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
  std::optional<std::string> proxy = qzrHttpProxySetting();
  sys::Queue::global()->async([weak, generation, url, frame, proxy] {
    CURL* curl = curl_easy_init();
    if (!curl) {
      sys::MainLoop::shared().post([weak, generation] {
        if (auto link = weak.lock()) link->httpFinished(generation, true);
      });
      return;
    }
    Transfer transfer;
    transfer.onResponse = [weak, generation] {
      sys::MainLoop::shared().post([weak, generation] {
        if (auto link = weak.lock()) link->httpResponseStarted(generation);
      });
    };
    transfer.onData = [weak, generation](std::string chunk) {
      sys::MainLoop::shared().post([weak, generation, chunk = std::move(chunk)] {
        auto link = weak.lock();
        if (link && link->isCurrent(generation)) link->ReceiveData(chunk);
      });
    };
    curl_slist* headers = nullptr;
    const std::string lines[] = {
        sys::sprintf("Content-Length: %ld", static_cast<long>(frame.size())),
        "Content-Type: application/octet-stream",
        "Accept: application/octet-stream, */*",
        "X-Online-Host: " + url,
        std::string("User-Agent: ") + kUserAgent,
        "Connection: Keep-Alive",
        "Host: " + url,
        "Expect:",
    };
    for (const std::string& line : lines) headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, frame.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(frame.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kHttpTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // No proxy means none: curl would otherwise still take one from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const bool failed = result != CURLE_OK || status >= 400;
    if (failed) qzrCommLog(2, sys::sprintf("HTTP请求失败:%@ (%ld)", curl_easy_strerror(result), status));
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
