/*
 * Locates the application's home folder and its subfolders, creates them on demand, and checks and
 * prepares them for a run. The paths all derive from one root, kept in gRoot under a mutex, with
 * an environment-based default when it is empty. A changed root therefore affects later calls
 * only; paths already handed out, including those captured by the cleanup in prepareForRun, keep
 * pointing to the old one.
 */
#include "platform/sys/home.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/file.h"
#include "platform/sys/queue.h"

namespace fs = std::filesystem;

namespace sys {
namespace {

std::mutex gHomeMutex;
fs::path gRoot;  // empty: the default

fs::path ensure(const fs::path& dir, bool create) {
  if (create) createDirectories(dir);
  return dir;
}

// A killed save's file younger than this may still belong to a save of the new run: the
// file system stamps files with a coarser clock than the one read here.
constexpr double kSaveTempMargin = 2.0;

// Masking with 07700 clears exactly these bits: 0755 becomes 0700 and 0644 becomes 0600.
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

// Clears the group and other bits of everything below the folder (links untouched).
void closeToOthers(const fs::path& folder) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    struct stat st {};
    // chmod follows links, so a link must be skipped here or the mode of its target, possibly
    // outside the home, would change.
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode) || !(st.st_mode & kOthersBits)) continue;
    ::chmod(it->path().c_str(), st.st_mode & 07700);
  }
}

}  // namespace

fs::path Home::defaultRoot() {
  // A relative XDG_DATA_HOME is ignored. Without a usable HOME either, the data goes below the
  // system's temporary folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return fs::path(xdg) / "qzr-mobile";
  }
  const char* home = std::getenv("HOME");
  fs::path base = (home && *home) ? fs::path(home) : fs::temp_directory_path();
  return base / ".local" / "share" / "qzr-mobile";
}

void Home::setRoot(const fs::path& root) {
  std::lock_guard lock(gHomeMutex);
  gRoot = root;
}

fs::path Home::root(bool create) {
  fs::path r;
  {
    std::lock_guard lock(gHomeMutex);
    // Copied under the lock, so that folders are created without holding it.
    r = gRoot;
  }
  if (r.empty()) r = defaultRoot();
  return ensure(r, create);
}

fs::path Home::documentsDir(bool create) { return ensure(root(false) / "Documents", create); }

fs::path Home::libraryDir(bool create) { return ensure(root(false) / "Library", create); }

fs::path Home::libraryDocumentsDir(bool create) {
  return ensure(root(false) / "Library" / "Documents", create);
}

fs::path Home::preferencesDir(bool create) {
  return ensure(root(false) / "Library" / "Preferences", create);
}

std::vector<fs::path> Home::ownFolders() {
  const fs::path r = root(false);
  return {r / "Documents", r / "Library", r / "Secrets", r / "tmp"};
}

bool Home::makePrivate() {
  const fs::path r = root(true);
  struct stat st {};
  if (::stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A root that is already private ends the work here, so the walk over the own folders is not
  // repeated at each start.
  if (!(st.st_mode & kOthersBits)) return true;
  // Only the group and other bits go: a home its user made read-only stays so.
  if (::chmod(r.c_str(), st.st_mode & 07700) != 0) return false;
  // Failures below the root are passed over; the answer speaks for the root alone.
  for (const auto& folder : ownFolders()) {
    struct stat f {};
    if (::lstat(folder.c_str(), &f) != 0 || !S_ISDIR(f.st_mode)) continue;
    ::chmod(folder.c_str(), f.st_mode & 07700);
    closeToOthers(folder);
  }
  return true;
}

std::optional<std::string> Home::writeProblem() {
  const fs::path r = root(false);
  std::error_code ec;
  for (const fs::path& folder : {r, r / "Documents", r / "Library" / "Documents", r / "Library" / "Preferences",
                                 r / "Secrets"}) {
    // Climbs from the folder to the root, looking for a file in the way. If Library is a file, the
    // check of Library/Documents names Library itself instead of a general failure to create the
    // folder.
    for (fs::path part = folder; part != r.parent_path() && !part.empty(); part = part.parent_path()) {
      if (fs::exists(part, ec) && !fs::is_directory(part, ec)) return part.string() + " is not a folder";
      if (part == r) break;
    }
    // Cleared so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    if (!createDirectories(folder, 0700) || !fs::is_directory(folder, ec)) {
      const int why = errno;
      return "cannot make the folder " + folder.string() + (why ? std::string(": ") + std::strerror(why) : "");
    }
    // mkstemp replaces the X's in this buffer with a name not yet in use, so no existing file is
    // touched, and the same buffer then names the file to remove.
    std::string probe = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return "cannot create files in " + folder.string() + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
  }
  return std::nullopt;
}

void Home::prepareForRun() {
  makePrivate();
  // File times are wall-clock times, whatever clock the run's timers read.
  const double started =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The folders and the limit are fixed before posting, so a late start of the queue cannot make
  // this run's newer saves look stale. With a start at 1000.0 the limit is 998.0.
  Queue::global()->async([folders = ownFolders(), before = started - kSaveTempMargin] {
    for (const auto& folder : folders) removeStaleSaveTemps(folder, before);
  });
}

fs::path Home::secretsDir(bool create) {
  fs::path dir = root(false) / "Secrets";
  if (create) {
    createDirectories(dir);
    ::chmod(dir.c_str(), 0700);
  }
  return dir;
}

}  // namespace sys
