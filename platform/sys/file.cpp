/*
 * Reads, replaces, lists and removes files through POSIX calls and std::filesystem, reporting
 * failure by return value. Replacing writes meet in replaceFile, which fills a temporary beside
 * the target and renames it; writeFileAtomic syncs first, writeCacheFile does not.
 * writeFileAtomicLater keeps the newest bytes per path in a mutex-guarded map, and a queue job
 * takes them out and calls writeFileAtomic. The temporary's name pattern is shared by replaceFile,
 * isSaveTempName and longestSavedName, so a change to the mark or suffix length affects all three.
 */
#include "platform/sys/file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sys/queue.h"

namespace fs = std::filesystem;

namespace sys {
namespace {

// write may take fewer bytes than offered, so the loop goes on from where it stopped and retries
// when a signal interrupts it. On failure, part of the bytes may already be in the file.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The writes handed to writeFileAtomicLater that have not started, by file.
struct LaterWrites {
  // One waiting save of one file. A later request overwrites bytes and mode but adds its callback,
  // so each caller hears about the write that replaced its own.
  struct Pending {
    std::string bytes;
    unsigned mode = 0600;
    std::vector<std::function<void(bool)>> done;
  };
  // Guards pending only; it is not held while a file is written or a callback runs.
  std::mutex mutex;
  std::map<fs::path, Pending> pending;
  std::shared_ptr<Queue> queue = Queue::create("filewrite.later");
};

LaterWrites& laterWrites() {
  static LaterWrites* writes = new LaterWrites;  // used by queue work until the process ends
  return *writes;
}

// Relaxed order is enough, as the flag publishes no other data.
std::atomic<bool> backgroundSaves{false};

// The name an atomic save gives its new file: the target's name, this mark and mkstemp's
// six characters.
constexpr std::string_view kSaveTempMark = ".tmp-";
constexpr std::size_t kSaveTempSuffix = 6;

// Makes the folder and its missing parents, each new one with `mode`.
bool makeFolder(const fs::path& path, unsigned mode) {
  std::error_code ec;
  // Ends the recursion at the first folder that exists, or at the empty parent of a relative path.
  if (path.empty() || fs::is_directory(path, ec)) return true;
  if (path.has_parent_path() && path.parent_path() != path && !makeFolder(path.parent_path(), mode)) return false;
  // EEXIST covers a folder made by someone else meanwhile, and "a/b/", whose parent "a/b" was just
  // made. It also covers a plain file of that name, which is why createDirectories checks the
  // result itself.
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST;
}

}  // namespace

std::optional<std::string> readFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  // Only a first guess: the loop reads to the end of the file, so bytes added meanwhile are
  // included, unlike in readRegularFile.
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

// Times become whole nanoseconds, so 2 s and 5 ns give 2000000005; a double could not hold
// present-day times that finely.
FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> regularFileIdentity(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identityOf(st);
}

std::optional<FileIdentity> touchFile(const fs::path& path) {
  // Without O_TRUNC an existing file keeps its content. O_NOFOLLOW makes the call fail when the
  // last path component is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // The times are stamped by the file system's clock, as a write would stamp them; the
  // stamp read back may be a later touch's, which is as good: it was made before the read.
  const bool touched = ::futimens(fd, nullptr) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!touched) return std::nullopt;
  return identityOf(st);
}

std::size_t longestSavedName(const fs::path& folder) {
  // pathconf returns -1 both for "no limit" and for an error; only errno tells them apart, so it
  // must be cleared first.
  errno = 0;
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // No limit stated (errno untouched) is the usual one.
  const std::size_t name = limit > 0 ? static_cast<std::size_t>(limit) : errno == 0 ? 255 : 0;
  const std::size_t temporary = kSaveTempMark.size() + kSaveTempSuffix;
  // The mark and suffix take 5 + 6 = 11 bytes, so a limit of 255 leaves 244 for the target's name.
  return name > temporary ? name - temporary : 0;
}

std::optional<FileBytes> readRegularFile(const fs::path& path, std::uint64_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // The size limit is applied before memory is reserved or a byte is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  FileBytes file;
  file.modificationTime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  file.identity = identityOf(st);
  // As much as the file had when opened (a file replaced meanwhile is another file; this one
  // is read as it was). Through a buffer on the stack: reading straight into a new string
  // measured slower.
  const auto size = static_cast<std::size_t>(st.st_size);
  file.bytes.reserve(size);
  char buf[65536];
  while (file.bytes.size() < size) {
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, size - file.bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    // The file was shortened after it was opened: the bytes read so far are returned, fewer than
    // identity.size.
    if (n == 0) break;
    file.bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return file;
}

bool isSaveTempName(std::string_view fileName) {
  const std::size_t tail = kSaveTempMark.size() + kSaveTempSuffix;
  // A bare ".tmp-Ab12Cd" is exactly the tail's 11 bytes and is refused, since no target name
  // precedes it; "a.tmp-Ab12Cd" matches.
  if (fileName.size() <= tail) return false;
  const std::string_view end = fileName.substr(fileName.size() - tail);
  if (!end.starts_with(kSaveTempMark)) return false;
  for (char c : end.substr(kSaveTempMark.size())) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

std::size_t removeStaleSaveTemps(const fs::path& folder, double before) {
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // Looks at the link itself, so a symbolic link to a regular file is passed over.
    const fs::file_status st = it->symlink_status(ec);
    if (ec || !fs::is_regular_file(st) || !isSaveTempName(it->path().filename().string())) {
      // The loop condition tests ec, so an error on one entry, perhaps just deleted, would
      // otherwise end the walk. An error while advancing does end it, and the count so far is
      // returned.
      ec.clear();
      continue;
    }
    const auto changed = modificationTime(it->path());
    if (changed && *changed < before && ::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

namespace {

// Writes the bytes to a new file beside `path` and renames it over the target; `sync`
// makes the new file reach the disk before the rename.
bool replaceFile(const fs::path& path, std::string_view bytes, unsigned mode, bool sync) {
  if (path.filename().empty()) return false;
  // The temporary sits in the target's folder because rename replaces a file in one step only
  // within a single file system. mkstemp overwrites the X's with the name it chose.
  std::string tmp = path.string() + std::string(kSaveTempMark) + std::string(kSaveTempSuffix, 'X');
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner only, so the mode is set explicitly; unlike open's
  // mode, fchmod's is not reduced by the umask.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && writeAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
  // close stands first so that the descriptor is released even after a failure; its own error also
  // counts, as it can report a failed write.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// Whether the regular file at `path` holds exactly `bytes` with permission bits `mode`
// (read only when its size matches).
bool holdsBytes(const fs::path& path, std::string_view bytes, unsigned mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The mask drops the file-type bits from st_mode, leaving the permission bits to compare.
  if (static_cast<std::uint64_t>(st.st_size) != bytes.size() || (st.st_mode & 07777) != (mode & 07777)) return false;
  const auto held = readFile(path);
  return held && *held == bytes;
}

}  // namespace

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
  return replaceFile(path, bytes, mode, true);
}

bool writeCacheFile(const fs::path& path, std::string_view bytes, unsigned mode) {
  if (path.filename().empty()) return false;
  // Equal bytes under other permission bits still lead to a rewrite, which gives the file the
  // requested mode.
  return holdsBytes(path, bytes, mode) || replaceFile(path, bytes, mode, false);
}

// Only the request that creates the map entry queues a job. Three requests for one file before its
// job starts give one write with the third's bytes and mode, then all three callbacks with the
// same result.
void writeFileAtomicLater(const fs::path& path, std::string bytes, unsigned mode, std::function<void(bool)> done) {
  LaterWrites& writes = laterWrites();
  bool fresh = false;
  {
    std::lock_guard lock(writes.mutex);
    auto [it, inserted] = writes.pending.try_emplace(path);
    fresh = inserted;
    it->second.bytes = std::move(bytes);
    it->second.mode = mode;
    if (done) it->second.done.push_back(std::move(done));
  }
  if (!fresh) return;  // the write already queued for this file takes the newest bytes
  const auto write = [path, &writes] {
    LaterWrites::Pending job;
    {
      std::lock_guard lock(writes.mutex);
      auto it = writes.pending.find(path);
      if (it == writes.pending.end()) return;
      // The entry leaves the map under the lock, before the write starts. A request arriving
      // during the write thus finds none, makes a new one and queues another job, so its bytes are
      // not lost.
      job = std::move(it->second);
      writes.pending.erase(it);
    }
    const bool ok = writeFileAtomic(path, job.bytes, job.mode);
    // Called with the lock released, so a callback may itself call writeFileAtomicLater.
    for (auto& done : job.done) done(ok);
  };
  // Once the run has ended the queues take no work: the save is written here and now.
  if (!writes.queue->async(write)) write();
}

// The empty job goes behind the writes already queued; since the queue runs jobs in order, its end
// means theirs.
void waitForLaterWrites() { laterWrites().queue->sync([] {}); }

void setSavesInBackground(bool on) { backgroundSaves.store(on, std::memory_order_relaxed); }

bool savesInBackground() { return backgroundSaves.load(std::memory_order_relaxed); }

bool appendFile(const fs::path& path, std::string_view bytes) {
  // O_APPEND makes each write go to the file's current end, even when others append too.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  return (::close(fd) == 0) && ok;
}

bool truncateFile(const fs::path& path, std::uint64_t size) {
  // A size beyond the present end lengthens the file with zero bytes.
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

std::optional<std::uint64_t> fileSize(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool removePath(const fs::path& path) {
  std::error_code ec;
  // symlink_status also finds a dangling link, which exists would report as absent. remove_all
  // deletes a link itself, not its target.
  if (!fs::exists(fs::symlink_status(path, ec))) return false;
  fs::remove_all(path, ec);
  return !ec;
}

bool createDirectories(const fs::path& path, unsigned mode) {
  // The result is not needed: the check below decides, and it also catches a plain file in the
  // folder's place.
  makeFolder(path, mode);
  return isDirectory(path);
}

bool createEmptyFile(const fs::path& path) {
  if (path.has_parent_path() && !createDirectories(path.parent_path())) return false;
  // Neither O_TRUNC nor O_EXCL is given, so a file already there is accepted with its content
  // untouched.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return fileSize(path).has_value();
}

bool copyRecursive(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  auto st = fs::status(from, ec);
  if (ec) return false;
  if (fs::is_directory(st)) {
    // Copying a folder creates `to` itself but not its missing parents; those are made only in the
    // single-file branch.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  } else {
    if (to.has_parent_path() && !createDirectories(to.parent_path())) return false;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  }
  return !ec;
}

std::vector<std::string> listDirectory(const fs::path& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error while reading ends the loop, and the names gathered so far are returned.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<double> modificationTime(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

// Works on the text alone, part by part: "a//./b" gives base/a/b, while "a/../b" is refused rather
// than resolved.
std::optional<fs::path> confinedPath(const fs::path& base, std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path out = base;
  bool any = false;
  while (!name.empty()) {
    auto cut = name.find('/');
    std::string_view part = name.substr(0, cut);
    name = cut == std::string_view::npos ? std::string_view{} : name.substr(cut + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    out /= std::string(part);
    any = true;
  }
  // Names such as "." or "./" leave no part and would otherwise answer the base folder itself.
  if (!any) return std::nullopt;
  return out;
}

}  // namespace sys
