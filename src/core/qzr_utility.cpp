/*
 * Shared helpers for the log mask, property lists in the Documents folder and the bundle,
 * key=value text files, dates and the log file. A load by name tries Documents first, then the
 * bundle, then the name itself as a path, while saves go to Documents only. File names under
 * Documents pass through sys::confinedPath, and a refused name ends the call with nothing or
 * false. The log mask and the mutex of the log file live together in one shared state.
 */
#include "core/qzr_utility.h"

#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#include <fmt/format.h>

#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

namespace fs = std::filesystem;

namespace {

constexpr int kInitialLogMask = 3;
constexpr off_t kLogFileLimit = 2097152;
// The mask is atomic so that it can be read without the mutex, which is held only while the log
// file is written.
struct LogState {
  std::atomic<int> mask{kInitialLogMask};
  std::mutex fileMutex;
};

LogState& logState() {
  static sys::SharedState<LogState> s("qzr_utility", [](LogState&) { qzrResetUtilityGlobals(); });
  return s.get();
}

// A single write may take only part of the bytes, so the loop drops what was taken and goes on
// with the rest. A call interrupted by a signal is repeated, and any other error gives false with
// part of the text possibly written.
bool writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Each place is tried only when the one before gave no value, so a file in Documents hides the
// bundled one of the same name.
std::optional<sys::Value> loadPlistOfKind(std::string_view name, bool wantDictionary) {
  if (name.empty()) return std::nullopt;
  auto ofKind = [&](const std::optional<std::string>& path) -> std::optional<sys::Value> {
    if (!path) return std::nullopt;
    auto v = wantDictionary ? sys::readPlistDictionary(*path) : sys::readPlistArray(*path);
    return v;
  };
  if (auto v = ofKind(qzrDocumentPlistPath(name, false))) return v;
  if (auto v = ofKind(qzrBundlePlistPath(name))) return v;
  return ofKind(std::string(name));
}

bool savePlistOfKind(const sys::Value& data, std::string_view name, bool wantDictionary) {
  // The kind is checked before the path is asked for, because asking with create set makes an
  // empty file, which a refused value would leave behind.
  if (wantDictionary ? !data.is_object() : !data.is_array()) return false;
  auto path = qzrDocumentPlistPath(name, true);
  return path && sys::writePlist(*path, data);
}

}  // namespace

// Relaxed order is enough, as no other data is published through the mask.
int qzrLogMask() { return logState().mask.load(std::memory_order_relaxed); }

void qzrSetLogMask(int mask) { logState().mask.store(mask, std::memory_order_relaxed); }

std::string qzrBundleName() { return sys::Resources::brandBundleName(); }

void qzrSetBundleName(std::string name) { sys::Resources::setBrandBundleName(std::move(name)); }

void qzrResetUtilityGlobals() {
  qzrSetLogMask(kInitialLogMask);
  qzrSetBundleName(std::string(sys::Resources::kInitialBrandBundle));
}

std::optional<std::string> qzrBundleResourcePath(std::string_view name, std::string_view type,
                                                 std::string_view folder) {
  // On a tablet the brand bundle's tablet overlay ("ipad/<folder>") comes first: resources
  // that differ by device keep one name.
  if (ui::Device::current().isPad()) {
    // With a folder "plist" the search goes to the overlay folder followed by "/plist"; with no
    // folder it goes to the overlay folder itself.
    const std::string overlay = folder.empty() ? std::string(kQzrTabletOverlayFolder)
                                               : std::string(kQzrTabletOverlayFolder) + "/" + std::string(folder);
    auto path = sys::Resources::findInBundle(sys::Resources::brandBundleName(), name, type, overlay);
    if (path && !path->empty()) return path->string();
  }
  // Reached on other devices, and on a tablet whenever the overlay lacks the resource.
  auto path = sys::Resources::find(name, type, folder);
  if (!path || path->empty()) return std::nullopt;
  return path->string();
}

std::optional<std::string> qzrBundlePlistPath(std::string_view name) {
  return qzrBundleResourcePath(name, "plist", "plist");
}

// An existing file is answered whatever the flag says. A missing one gives nothing unless create
// is set, in which case an empty file is made first, so a path in the result means that the file
// was there at that moment.
std::optional<std::string> qzrDocumentPath(std::string_view fileName, bool create) {
  fs::path documents = sys::Home::documentsDir(false);
  auto path = sys::confinedPath(documents, fileName);
  if (!path) return std::nullopt;
  if (sys::exists(*path)) return path->string();
  if (qzrLogMask() & kQzrLogDetails) std::fprintf(stderr, ":%s\n", documents.c_str());
  if (!create || !sys::createEmptyFile(*path)) return std::nullopt;
  return path->string();
}

// Makes the missing parent folders itself, so the file name may contain subfolders.
bool qzrWriteDocumentFile(const sys::Value& data, std::string_view fileName) {
  if (!data.is_object() && !data.is_array()) return false;
  auto path = sys::confinedPath(sys::Home::documentsDir(true), fileName);
  return path && sys::createDirectories(path->parent_path()) && sys::writePlist(*path, data);
}

// True means that the write was handed over, not that the file is on disk. The value is turned
// into bytes before the call returns, so later changes to it do not reach the file.
bool qzrWriteDocumentFileLater(const sys::Value& data, std::string_view fileName) {
  if (!data.is_object() && !data.is_array()) return false;
  auto path = sys::confinedPath(sys::Home::documentsDir(true), fileName);
  auto bytes = sys::plistBytes(data);
  if (!path || !bytes || !sys::createDirectories(path->parent_path())) return false;
  sys::writeFileAtomicLater(*path, std::move(*bytes));
  return true;
}

namespace {

// The lines keyed `key` of a CR LF "key=value" file get `edit(value)` in place of their
// value: the text up to the next "=" (as the readers take it), or with `toLineEnd` all of
// the rest of the line. Written only when a value changed.
void rewriteKeyValueLines(const fs::path& path, std::string_view key, bool toLineEnd,
                          const std::function<std::string(const std::string&)>& edit) {
  const auto bytes = sys::readFile(path);
  if (!bytes) return;
  auto lines = sys::split(*bytes, "\r\n");
  bool changed = false;
  for (auto& line : lines) {
    const auto eq = line.find('=');
    // The whole text before the first "=" must equal the key, so "SysAccount" does not match a
    // line "SysAccountPW=x".
    if (eq == std::string::npos || line.compare(0, eq, key) != 0) continue;
    // For "K=a=b" the value is "a" without toLineEnd, and an edit to "x" gives "K=x=b". With
    // toLineEnd the value is "a=b", and blanking it leaves "K=".
    const auto end = toLineEnd ? std::string::npos : line.find('=', eq + 1);
    const std::string value = line.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
    const std::string edited = edit(value);
    if (edited == value) continue;
    line = line.substr(0, eq + 1) + edited + (end == std::string::npos ? std::string() : line.substr(end));
    changed = true;
  }
  if (!changed) return;
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  sys::writeFileAtomic(path, out);
}

}  // namespace

void qzrRewriteKeyValueFile(const fs::path& path, std::string_view key,
                            const std::function<std::string(const std::string&)>& edit) {
  rewriteKeyValueLines(path, key, false, edit);
}

// Blanks to the end of the line, since a value that itself contains "=" would otherwise leave its
// tail in the file.
void qzrBlankKeyValueFile(const fs::path& path, std::string_view key) {
  rewriteKeyValueLines(path, key, true, [](const std::string&) { return std::string(); });
}

// Looks in Documents only, with no fallback to the bundle, and takes the full file name with its
// extension.
std::optional<sys::Value> qzrReadDocumentDictionary(std::string_view fileName) {
  auto path = sys::confinedPath(sys::Home::documentsDir(false), fileName);
  if (!path) return std::nullopt;
  return sys::readPlistDictionary(*path);
}

std::optional<std::string> qzrDocumentPlistPath(std::string_view name, bool create) {
  if (name.empty()) return std::nullopt;
  return qzrDocumentPath(std::string(name) + ".plist", create);
}

bool qzrSaveDictionaryPlist(const sys::Value& dict, std::string_view name) {
  return savePlistOfKind(dict, name, true);
}

bool qzrSaveArrayPlist(const sys::Value& array, std::string_view name) {
  return savePlistOfKind(array, name, false);
}

std::optional<sys::Value> qzrLoadDictionaryPlist(std::string_view name) {
  return loadPlistOfKind(name, true);
}

std::optional<sys::Value> qzrLoadArrayPlist(std::string_view name) {
  return loadPlistOfKind(name, false);
}

// Items that are not texts are passed over but still count: in [5, "a"] the text "a" has index 1.
long qzrIndexOfString(const sys::Value& array, std::string_view text) {
  if (!array.is_array()) return -1;
  for (std::size_t i = 0; i < array.size(); ++i) {
    const auto& item = array[i];
    if (item.is_string() && item.get_ref<const std::string&>() == text) return static_cast<long>(i);
  }
  return -1;
}

long qzrIndexOfString(const std::vector<std::string>& array, std::string_view text) {
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (array[i] == text) return static_cast<long>(i);
  }
  return -1;
}

// Zero seconds stands for the current time, so the instant 0 itself cannot be formatted.
std::string qzrFormatDate(std::optional<std::string_view> format, double seconds) {
  if (seconds == 0) seconds = sys::Clock::now();
  return sys::formatDate(format.value_or("yMdHms"), seconds);
}

int qzrFormatDateInt(std::optional<std::string_view> format, double seconds) {
  return sys::intValue(qzrFormatDate(format, seconds));
}

// The message comes back unchanged on every path, so a caller cannot tell from the result whether
// it reached the file. With flag 0 nothing is printed or written.
std::string qzrWriteLog(std::string_view message, int flag) {
  if (flag == 0) return std::string(message);
  if (qzrLogMask() & kQzrLogDetails) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  }
  // Held from here to the end, so the size check, the truncation and the append of one thread do
  // not mix with those of another.
  std::lock_guard lock(logState().fileMutex);
  auto path = qzrDocumentPlistPath("qzrlog", true);
  if (!path) return std::string(message);
  int fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && sys::createEmptyFile(*path)) fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::string(message);
  off_t end = ::lseek(fd, 0, SEEK_END);
  // The size is checked before the append, so the file can pass 2097152 bytes by one entry before
  // the next call empties it. Truncating does not move the file offset; without the seek back to 0
  // the new entry would land at the old end, behind a gap of zero bytes.
  if (end > kLogFileLimit && ::ftruncate(fd, 0) == 0) ::lseek(fd, 0, SEEK_SET);
  std::string entry =
      fmt::format("<br>{}\r\n{}\r\n", qzrFormatDate("yyyy-MM-dd HH:mm:sss", 0), message);
  writeAllTo(fd, entry);
  ::close(fd);
  return std::string(message);
}

std::optional<std::string> qzrFileStem(const char* text, bool /*copy*/) {
  if (!text) return std::nullopt;
  const char* lastSlash = nullptr;
  const char* lastDot = nullptr;
  const char* p = text;
  for (; *p; ++p) {
    if (*p == '/') lastSlash = p;
    if (*p == '.') lastDot = p;
  }
  const char* begin = lastSlash ? lastSlash + 1 : text;
  // A dot counts only after the last slash: "a.b/file" gives "file", and "dir/file.tar.gz" gives
  // "file.tar". Without a usable dot the stem runs to the end of the text.
  const char* end = (lastDot && lastDot >= begin) ? lastDot : p;
  return std::string(begin, end);
}

std::string qzrErrorLogHead(const char* sourcePath, std::string_view function, int line) {
  // A null source path leaves the File field empty.
  return fmt::format("File={}\r\nFunction={}\r\nLine={}\r\n", qzrFileStem(sourcePath).value_or(""),
                     function, line);
}
