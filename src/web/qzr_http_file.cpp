#include "web/qzr_http_file.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/qzr_app_obj.h"
#include "core/qzr_http_private.h"
#include "core/qzr_utility.h"
#include "core/qzr_web_stored_form.h"
#include "platform/net/url_loader.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/plist.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"
#include "web/qzr_web_log.h"

namespace {

sys::SharedInstance<qzrHTTPFile>& sharedHttpFile() {
  static sys::SharedInstance<qzrHTTPFile> shared("qzrHTTPFile");
  return shared;
}

sys::SharedState<double>& httpFileTimeout() {
  static sys::SharedState<double> state("qzrHttpFileLoadTimeout",
                                        [](double& seconds) { seconds = kQzrHttpFileTimeoutSeconds; });
  return state;
}

void httpFileLog(int bit, std::string_view text) { qzrWebLog(bit, text); }

// A modification time at the precision of the writer's ETag ("%f").
double httpFileDate(double seconds) { return std::floor(seconds * 1e6) / 1e6; }

sys::Value loadCrcList(const std::string& path) {
  if (auto list = sys::readPlistDictionary(path)) return *list;
  sys::createDirectories(std::filesystem::path(path).parent_path());
  return sys::Value::object();
}

int64_t crcEntryValue(const sys::Value& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_string()) return std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
  return 0;
}

bool endsWithSlash(std::string_view text) { return !text.empty() && text.back() == '/'; }

bool hasControlByte(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

net::UrlResult fetchWebFile(const std::string& url, int maxRedirects) {
  net::UrlLoadOptions options;
  options.schemes = {"http", "https"};
  options.maxRedirects = maxRedirects;
  const auto limit = std::chrono::milliseconds(static_cast<int64_t>(qzrHttpFileLoadTimeout() * 1000));
  options.connectTimeout = limit;
  options.totalTimeout = limit;
  options.maxBodyBytes = kQzrHttpFileMaxBytes;
  options.proxy.mode = net::UrlProxy::Mode::None;
  net::UrlRequest request;
  request.url = url;
  return net::fetch(request, options);
}

// The body of a completed 2xx answer; nothing otherwise.
std::optional<std::string> loadedBody(const std::string& url, int maxRedirects) {
  auto result = fetchWebFile(url, maxRedirects);
  if (!result.ok() || result.status < 200 || result.status > 299) {
    httpFileLog(kQzrLogErrors, fmt::format("web file not loaded: {} ({} {})", url, result.status, result.message));
    return std::nullopt;
  }
  return std::move(result.body);
}

void postCompletion(qzrHttpFileCompletion complete, std::optional<double> date, std::optional<std::string> data,
                    std::string mime, int64_t flags) {
  sys::MainLoop::shared().post([complete = std::move(complete), date, data = std::move(data), mime = std::move(mime),
                                flags]() mutable { complete(date, std::move(data), mime, flags); });
}

}  // namespace

std::optional<double> qzrHttpFileDate(const std::string& path) {
  const auto seconds = sys::modificationTime(path);
  if (!seconds) return std::nullopt;
  return httpFileDate(*seconds);
}

double qzrHttpFileLoadTimeout() {
  const double seconds = httpFileTimeout().get();
  return seconds > 0 ? seconds : kQzrHttpFileTimeoutSeconds;
}

void qzrSetHttpFileLoadTimeout(double seconds) { httpFileTimeout().get() = seconds; }

std::shared_ptr<qzrHTTPFile> qzrHTTPFile::shareqzrHTTPFile() { return sharedHttpFile().get(); }

void qzrHTTPFile::freeShare() { sharedHttpFile().free(); }

// The check list is read once a first start's web folder copy has added to it.
qzrHTTPFile::qzrHTTPFile()
    : qzrFileCrc_((QZRAppObj::qzrWaitForWebFolders(), loadCrcList(qzrhttpcrcPath()))),
      qzrFileAccountCrc_(loadCrcList(qzrhttpAccountcrcPath())) {}

std::string qzrHTTPFile::listText(const sys::Value& list) {
  std::string text;
  for (auto it = list.begin(); it != list.end(); ++it)
    text += fmt::format("{}|{}|\r\n", it.key(), static_cast<uint32_t>(crcEntryValue(*it)));
  return text;
}

std::string qzrHTTPFile::getInitCrclist() {
  httpFileLog(kQzrLogTraffic, "获取crc列表");
  std::string text;
  {
    std::lock_guard guard(lock_);
    text = listText(qzrFileCrc_);
  }
  httpFileLog(kQzrLogTraffic, "获取crc列表:\r\n" + text);
  return text;
}

std::string qzrHTTPFile::getInitAccountCrclist() {
  std::lock_guard guard(lock_);
  return listText(qzrFileAccountCrc_);
}

sys::Value qzrHTTPFile::qzrFileCrc() {
  std::lock_guard guard(lock_);
  return qzrFileCrc_;
}

sys::Value qzrHTTPFile::qzrFileAccountCrc() {
  std::lock_guard guard(lock_);
  return qzrFileAccountCrc_;
}

void qzrHTTPFile::writeFile(std::string data, std::string filename, std::string urlpath, uint32_t crc,
                           std::function<void(bool)> done) {
  auto self = weak_from_this().lock();  // queued work keeps a shared instance alive
  sys::Queue::create("filewrite")->async([this, self, data = std::move(data), filename = std::move(filename),
                                          urlpath = std::move(urlpath), crc, done = std::move(done)] {
    bool written = false;
    {
      std::lock_guard guard(lock_);
      // The file must be the cache file of its key: nothing else is written here.
      if (qzrHttpPathIsConfined(urlpath) && filename == qzrHttpfilepath(urlpath) + ".d") {
        httpFileLog(kQzrLogTraffic, "写文件:" + filename);
        written = sys::writeFileAtomic(filename, data);
        if (written) {
          qzrFileCrc_[urlpath + ".d"] = fmt::format("{}", static_cast<int32_t>(crc));
          sys::writePlist(qzrhttpcrcPath(), qzrFileCrc_);
        }
        httpFileLog(kQzrLogTraffic, "写文件完成:" + filename);
      } else {
        httpFileLog(kQzrLogErrors, "web file not recorded, path outside the cache: " + urlpath);
      }
    }
    if (done) done(written);
  });
}

void qzrHTTPFile::deleteRows(sys::Value& list, const std::string& listPath, const sys::Value& rows, bool account) {
  httpFileLog(kQzrLogTraffic, std::string(account ? "删除开户文件列表:" : "删除文件列表:") + rows.dump());
  {
    std::lock_guard guard(lock_);
    if (rows.is_array()) {
      for (const auto& row : rows) {
        if (!row.is_array() || row.empty() || !row[0].is_string()) continue;
        const std::string key = row[0].get<std::string>();
        if (key.empty()) continue;
        // The keys come from the server: only entries of this list that name a file inside
        // the cache folder are deleted.
        if (!list.contains(key) || !qzrHttpPathIsConfined(key)) {
          httpFileLog(kQzrLogErrors, "Delefile skipped:" + key);
          continue;
        }
        if (qzrhttpfiledel(key)) {
          httpFileLog(kQzrLogErrors, "Delefile:" + key);
          list.erase(key);
        }
      }
    }
    sys::writePlist(listPath, list);
  }
  httpFileLog(kQzrLogTraffic, "删除文件结束");
}

void qzrHTTPFile::deleteFileList(const sys::Value& rows, std::function<void()> done) {
  auto self = weak_from_this().lock();
  sys::Queue::create("filedel")->async([this, self, rows, done = std::move(done)] {
    deleteRows(qzrFileCrc_, qzrhttpcrcPath(), rows, false);
    if (done) done();
  });
}

void qzrHTTPFile::deleteFileListAccount(const sys::Value& rows, std::function<void()> done) {
  auto self = weak_from_this().lock();
  sys::Queue::create("accountfiledel")->async([this, self, rows, done = std::move(done)] {
    deleteRows(qzrFileAccountCrc_, qzrhttpAccountcrcPath(), rows, true);
    if (done) done();
  });
}

namespace {

// What a load hands to its completion once its bytes are in (read from the stored copy or
// downloaded): a stored form of at least the minimum size is taken apart when asked (its
// date is the stored copy's, or now for a download, which is recorded); anything else is
// handed on as it is. Records through the shared qzrHTTPFile only for a download.
qzrHttpFileLoaded finishLoad(const std::string& filePath, std::optional<std::string> data, std::string mime,
                             const std::string& cacheFile, bool unpack, bool enciphered, bool downloaded, int64_t type,
                             int64_t flags, std::optional<double> storedDate = std::nullopt,
                             const std::string* key = nullptr) {
  if (data && unpack && data->size() >= kQzrStoredFormMinimum) {
    auto file = qzrUnpackWebFile(*data, enciphered, key ? *key : qzrWebDownloadKey());
    std::optional<double> date;
    if (downloaded) {
      qzrHTTPFile::shareqzrHTTPFile()->writeFile(std::move(*data), cacheFile, filePath, file->crc);
      date = sys::Clock::now();
    } else {
      date = storedDate ? storedDate : qzrHttpFileDate(cacheFile);
    }
    return {date, std::move(file->payload), std::move(mime), flags};
  }
  if ((type & kQzrHttpFileUrl) && mime == "application/binary") mime = "text/html";
  return {std::nullopt, std::move(data), std::move(mime), flags};
}

// Stored files lately served, taken apart: a page's files are asked for again and again, and
// reading and deciphering one costs more than asking whether the file changed. An entry
// serves only while its file keeps the identity it had when read (the same inode, size,
// modification and change time: a file replaced or written is read again) and the download
// key is the one it was deciphered with.
//
// A file system stamps times at its own granularity (at the clock tick on kernels before
// 6.13, whole seconds or two on some), so a file rewritten within one tick of its read keeps
// its identity. A file is therefore kept only when it was last changed before the read began
// as the file system's own clock tells it: before each read a mark file beside the cache is
// touched, and the file is kept only when its change time is earlier than the mark's. Any
// later change is then stamped no earlier than the mark, so it changes the identity. A file
// changed within the tick of its read is read again at its next request, until a read
// begins a tick later.
//
// At most kMemoBytes of payloads are kept; a file that would pass that empties the memo first.
class StoredFileMemo {
public:
  static StoredFileMemo& shared() {
    static auto* memo = new StoredFileMemo;
    return *memo;
  }

  struct Entry {
    sys::FileIdentity identity;
    std::string key;  // the download key it was deciphered with ("" when not unpacked)
    std::optional<double> date;
    std::shared_ptr<const std::string> payload;
  };

  // The entry of a file while it keeps `identity` and was deciphered with `key`.
  std::shared_ptr<const std::string> find(const std::string& file, bool unpack, const sys::FileIdentity& identity,
                                          const std::string& key, std::optional<double>& date) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find({file, unpack});
    if (it == entries_.end() || it->second.identity != identity || it->second.key != key) return nullptr;
    ++hits_;
    date = it->second.date;
    return it->second.payload;
  }

  void keep(const std::string& file, bool unpack, Entry entry) {
    const std::size_t size = entry.payload->size();
    std::lock_guard lock(mutex_);
    const std::pair<std::string, bool> name{file, unpack};
    eraseLocked(name);
    if (size > kMemoBytes) return;
    if (bytes_ + size > kMemoBytes) {
      entries_.clear();
      bytes_ = 0;
    }
    bytes_ += size;
    entries_.emplace(name, std::move(entry));
  }

  void forget(const std::string& file, bool unpack) {
    std::lock_guard lock(mutex_);
    eraseLocked({file, unpack});
  }

  qzrStoredFileMemoStats stats() {
    std::lock_guard lock(mutex_);
    qzrStoredFileMemoStats stats;
    stats.files = entries_.size();
    for (const auto& [name, entry] : entries_) stats.bytes += entry.payload->size();
    stats.hits = hits_;
    return stats;
  }

private:
  void eraseLocked(const std::pair<std::string, bool>& name) {
    if (auto it = entries_.find(name); it != entries_.end()) {
      bytes_ -= it->second.payload->size();
      entries_.erase(it);
    }
  }

  static constexpr std::size_t kMemoBytes = kQzrStoredFileMemoBytes;
  std::mutex mutex_;
  std::map<std::pair<std::string, bool>, Entry> entries_;
  std::size_t bytes_ = 0;
  uint64_t hits_ = 0;
};

// File times as the memo sees them: as stamped, or (tests) as a clock ticking every
// fileClockTick nanoseconds would have stamped them.
std::atomic<int64_t> fileClockTick{0};

sys::FileIdentity seenIdentity(sys::FileIdentity identity) {
  const int64_t tick = fileClockTick.load(std::memory_order_relaxed);
  if (tick > 1) {
    // Down to the tick before it, also for a time before 1970 (a negative remainder), without
    // adding the tick to a remainder that could then overflow.
    auto floorTo = [tick](int64_t nanos) {
      const int64_t rest = nanos % tick;
      return nanos - (rest < 0 ? rest + tick : rest);
    };
    identity.modifiedNanos = floorTo(identity.modifiedNanos);
    identity.changedNanos = floorTo(identity.changedNanos);
  }
  return identity;
}

// The mark file the file system's clock is read from, beside the cache folder (it is no web
// file: its name ends in no ".d").
std::string fileClockMarkPath() {
  return (std::filesystem::path(qzrhttpcrcPath()).parent_path() / "qzrfileclock").string();
}

// The file system's clock now, for the cache folder; nothing when it cannot be read.
std::optional<sys::FileIdentity> fileSystemNow() {
  const std::string mark = fileClockMarkPath();
  auto now = sys::touchFile(mark);
  if (!now && sys::createDirectories(std::filesystem::path(mark).parent_path())) now = sys::touchFile(mark);
  if (!now) return std::nullopt;
  return seenIdentity(*now);
}

}  // namespace

qzrStoredFileMemoStats qzrhttpfileMemoStats() { return StoredFileMemo::shared().stats(); }

void qzrSetHttpFileClockTick(double seconds) {
  const double nanos = seconds * 1e9;
  fileClockTick.store(!(nanos >= 1) ? 0
                      : nanos >= 9e18 ? std::numeric_limits<int64_t>::max()
                                      : static_cast<int64_t>(nanos),
                      std::memory_order_relaxed);
}

std::optional<qzrHttpFileLoaded> qzrhttpfileLoadStored(std::string_view path, int64_t type, std::size_t maxBytes) {
  if (type & kQzrHttpFileUrl) return std::nullopt;
  std::string filePath(path);
  if (endsWithSlash(filePath)) filePath += "index.htm";
  if (!qzrHttpPathIsConfined(filePath)) return std::nullopt;
  const std::string cacheFile = qzrHttpfilepath(filePath) + ".d";
  // Missing, no regular file or too large: the usual load decides what it gives.
  const auto identity = sys::regularFileIdentity(cacheFile);
  if (!identity || identity->size > maxBytes) return std::nullopt;
  const bool unpack = (type & kQzrHttpFileUnpack) != 0;
  const bool enciphered = unpack && qzrhttpfileIsEnc(filePath);
  const int64_t flags = type | (enciphered ? kQzrHttpFileGzip : 0);
  const std::string key = unpack ? qzrWebDownloadKey() : std::string();
  auto& memo = StoredFileMemo::shared();
  std::optional<double> keptDate;
  if (auto payload = memo.find(cacheFile, unpack, seenIdentity(*identity), key, keptDate)) {
    return qzrHttpFileLoaded{keptDate, std::string(*payload), qzrhttpfileExptype(filePath), flags};
  }
  // Read before the file is: a change after it is stamped no earlier.
  const auto now = fileSystemNow();
  auto file = sys::readRegularFile(cacheFile, maxBytes);
  if (!file) return std::nullopt;
  std::optional<std::string> data;
  if (!file->bytes.empty()) data = std::move(file->bytes);
  auto loaded = finishLoad(filePath, std::move(data), qzrhttpfileExptype(filePath), cacheFile, unpack, enciphered,
                           false, type, flags, httpFileDate(file->modificationTime), &key);
  // Kept with the identity of the file read (it may have changed since the look above), and
  // only when no change of it can share the stamp of the state read.
  const sys::FileIdentity read = seenIdentity(file->identity);
  if (loaded.data && now && now->device == read.device && read.changedNanos < now->changedNanos) {
    memo.keep(cacheFile, unpack, {read, key, loaded.date, std::make_shared<const std::string>(*loaded.data)});
  } else {
    memo.forget(cacheFile, unpack);
  }
  return loaded;
}

void qzrhttpfiledownload(std::string_view path, std::string_view host, int port, int64_t type,
                         qzrHttpFileCompletion complete) {
  std::string filePath(path);
  if (endsWithSlash(filePath)) filePath += "index.htm";
  const bool unpack = (type & kQzrHttpFileUnpack) != 0;
  const bool enciphered = unpack && qzrhttpfileIsEnc(filePath);
  const int64_t flags = type | (enciphered ? kQzrHttpFileGzip : 0);
  sys::Queue::create("downloadfile")->async([filePath, host = std::string(host), port, type, unpack, enciphered, flags,
                                             complete = std::move(complete)]() mutable {
    std::string mime = qzrhttpfileExptype(filePath);
    std::optional<std::string> data;
    bool downloaded = false;
    std::string cacheFile;
    if (type & kQzrHttpFileUrl) {
      // A full URL: http and https only, redirects included.
      if (!hasControlByte(filePath)) data = loadedBody(filePath, 5);
      downloaded = true;
    } else if (qzrHttpPathIsConfined(filePath)) {
      cacheFile = qzrHttpfilepath(filePath) + ".d";
      if (sys::exists(cacheFile) && !sys::isDirectory(cacheFile)) {
        data = sys::readFile(cacheFile);
      } else if (unpack) {
        const auto folder = std::filesystem::path(cacheFile).parent_path();
        if (!sys::isDirectory(folder)) sys::createDirectories(folder);
        if (qzrLogMask() & kQzrLogDetails)
          httpFileLog(kQzrLogDetails, fmt::format("{}={}", fmt::ptr(sys::Queue::main().get()),
                                                  fmt::ptr(sys::Queue::current().get())));
        data = loadedBody(fmt::format("http://{}:{}/download{}.d", host, port, filePath), 0);
        downloaded = true;
      }
    } else {
      httpFileLog(kQzrLogErrors, "web file path refused: " + filePath);
    }
    if (data && data->empty()) data.reset();
    sys::MainLoop::shared().post([filePath, data = std::move(data), mime = std::move(mime), cacheFile, unpack,
                                  enciphered, downloaded, type, flags, complete = std::move(complete)]() mutable {
      auto loaded = finishLoad(filePath, std::move(data), std::move(mime), cacheFile, unpack, enciphered, downloaded,
                               type, flags);
      complete(loaded.date, std::move(loaded.data), loaded.mime, loaded.flags);
    });
  });
}

void qzrhttpfilecomplete(std::string_view path, qzrHttpFileCompletion complete) {
  std::string filePath(path);
  if (endsWithSlash(filePath)) filePath += "index.htm";
  sys::Queue::create("downloadfile")->async([filePath, complete = std::move(complete)]() mutable {
    std::optional<std::string> data;
    if (qzrHttpPathIsConfined(filePath)) {
      const std::string cacheFile = qzrHttpfilepath(filePath) + ".d";
      if (sys::exists(cacheFile) && !sys::isDirectory(cacheFile)) data = sys::readFile(cacheFile);
    }
    const int64_t flags = qzrhttpfileIsEnc(filePath) ? kQzrHttpFileGzip : 8;
    postCompletion(std::move(complete), std::nullopt, std::move(data), qzrhttpfileExptype(filePath), flags);
  });
}
