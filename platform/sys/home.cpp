#include "platform/sys/home.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

#include "platform/sys/file.h"

namespace fs = std::filesystem;

namespace sys {
namespace {

std::mutex gHomeMutex;
fs::path gRoot;  // empty: the default

fs::path ensure(const fs::path& dir, bool create) {
  if (create) createDirectories(dir);
  return dir;
}

}  // namespace

fs::path Home::defaultRoot() {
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

fs::path Home::secretsDir(bool create) {
  fs::path dir = root(false) / "Secrets";
  if (create) {
    createDirectories(dir.parent_path());
    ::mkdir(dir.c_str(), 0700);
    ::chmod(dir.c_str(), 0700);
  }
  return dir;
}

}  // namespace sys
