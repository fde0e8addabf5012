// The web-file cache: the shared object qzrHTTPFile that keeps the two CRC lists (the web
// files' and the account-opening files') and records and deletes cached files under its
// lock, and the loader the loopback server's routes call (qzrhttpfiledownload), which serves
// a stored copy or downloads it from the information server and records it. The path, type
// and MIME rules are core's (core/qzr_http_private.h), the stored form too
// (core/qzr_web_stored_form.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/value.h"

// Type bits of a load, handed back to the completion.
inline constexpr int64_t kQzrHttpFileUnpack = 1;      // take the stored form apart; download a missing file
inline constexpr int64_t kQzrHttpFileStoredOnly = 2;  // the /reqloadfile path form (no test of its own)
inline constexpr int64_t kQzrHttpFileUrl = 4;         // the text is a full URL, loaded as it is
inline constexpr int64_t kQzrHttpFileGzip = 32;       // added for an enciphered type: the payload is gzip
inline constexpr int64_t kQzrHttpFileSkin = 64;       // skin file, passed through

// Limits of every load: a slower answer or a larger body gives no data.
inline constexpr double kQzrHttpFileTimeoutSeconds = 30.0;
inline constexpr std::size_t kQzrHttpFileMaxBytes = 16u << 20;
// The time-out in force (kQzrHttpFileTimeoutSeconds until set; tests shorten it, as the
// load's wait is real time on the socket).
double qzrHttpFileLoadTimeout();
void qzrSetHttpFileLoadTimeout(double seconds);

class qzrHTTPFile : public std::enable_shared_from_this<qzrHTTPFile> {
public:
  // The shared instance, made (and both lists read) on first use.
  static std::shared_ptr<qzrHTTPFile> shareqzrHTTPFile();
  // Forgets the shared instance; holders keep theirs, the next use makes a new one that
  // reads both lists from their files again.
  static void freeShare();

  // Reads both lists; a missing or unreadable list starts empty and creates the Config folder.
  qzrHTTPFile();
  qzrHTTPFile(const qzrHTTPFile&) = delete;
  qzrHTTPFile& operator=(const qzrHTTPFile&) = delete;

  // The list texts reported to the server: "key|crc|\r\n" per entry in key order, the CRC
  // unsigned; "" for an empty list.
  std::string getInitCrclist();
  std::string getInitAccountCrclist();

  // On a "filewrite" queue of its own: writes the stored form atomically to `filename` and,
  // only when that succeeds, records urlpath + ".d" -> crc ("%d") and rewrites the list.
  // `done` (optional) runs on that queue afterwards with the write's success.
  void writeFile(std::string data, std::string filename, std::string urlpath, uint32_t crc,
                 std::function<void(bool)> done = {});

  // On a "filedel" ("accountfiledel") queue of its own: for each row (an array whose first
  // cell is a list key) deletes the cached file and, when one was deleted, its list entry;
  // then rewrites the list. Keys not in the list or not confined to the cache folder are
  // skipped and logged. `done` (optional) runs on that queue afterwards.
  void deleteFileList(const sys::Value& rows, std::function<void()> done = {});
  void deleteFileListAccount(const sys::Value& rows, std::function<void()> done = {});

  // Copies of the lists in memory.
  sys::Value qzrFileCrc();
  sys::Value qzrFileAccountCrc();

private:
  void deleteRows(sys::Value& list, const std::string& listPath, const sys::Value& rows, bool account);
  std::string listText(const sys::Value& list);

  std::mutex lock_;
  sys::Value qzrFileCrc_;
  sys::Value qzrFileAccountCrc_;
};

// The modification date of a cached file in seconds since 1970, at microsecond precision, so
// that its "%f" text (the writer's ETag) reads back as the same value; nothing when missing.
std::optional<double> qzrHttpFileDate(const std::string& path);

// What a load hands back on the main thread: the stored file's modification date (or now
// for a file just downloaded; nothing when not taken apart), the data (nothing when neither
// the cache nor the server had it), the MIME type and the flags.
using qzrHttpFileCompletion =
    std::function<void(std::optional<double> date, std::optional<std::string> data, const std::string& mime, int64_t flags)>;

// Serves `path` from the cache or, with kQzrHttpFileUnpack, downloads it from
// http://host:port/download<path>.d and records it; a path ending in "/" names its
// "index.htm". With kQzrHttpFileUrl the path is an http or https URL loaded as it is. The
// work runs on a "downloadfile" queue made for the call; the completion runs on the main
// loop. A path with a ".." or "." component or a control byte gives no data and touches no file.
void qzrhttpfiledownload(std::string_view path, std::string_view host, int port, int64_t type,
                         qzrHttpFileCompletion complete);

// What a load gives: as the completion above receives it.
struct qzrHttpFileLoaded {
  std::optional<double> date;
  std::optional<std::string> data;
  std::string mime;
  int64_t flags = 0;
};

// The stored copy of `path` served at once, on the calling thread, exactly as
// qzrhttpfiledownload would hand it to its completion; nothing when there is no stored file
// of at most `maxBytes` (nor for a URL, a refused path or a missing file): the caller then
// loads it the usual way. It reads the file and takes the stored form apart, both safe on any
// thread, and touches no other state but a memo of the payloads lately served (kept while
// their file's identity and the download key stay the same, and only for a file changed
// before its read began, as the file system's clock tells it; see the .cpp).
std::optional<qzrHttpFileLoaded> qzrhttpfileLoadStored(std::string_view path, int64_t type, std::size_t maxBytes);

// The memo of stored files qzrhttpfileLoadStored keeps: the payloads of at most this many bytes.
inline constexpr std::size_t kQzrStoredFileMemoBytes = 8u << 20;
struct qzrStoredFileMemoStats {
  std::size_t files = 0;  // kept now
  std::size_t bytes = 0;  // of their payloads
  uint64_t hits = 0;      // loads answered from it since the start
};
qzrStoredFileMemoStats qzrhttpfileMemoStats();
// Tests: the memo sees file times as a file system whose clock ticks every `seconds` would
// stamp them (0: as they are stamped; infinity: a clock that never moves on).
void qzrSetHttpFileClockTick(double seconds);

// Hands on the stored form of a cached file as it is (flags 32 for an enciphered type, else 8).
void qzrhttpfilecomplete(std::string_view path, qzrHttpFileCompletion complete);
