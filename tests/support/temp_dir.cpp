#include "temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

namespace qzrtest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzr-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void useRunTempFolder() {
  constexpr const char* kRunFolder = "QZR_TEST_RUN_TMP";
  if (std::getenv(kRunFolder)) return;  // its parent made the folder and removes it
  static std::string folder = (std::filesystem::temp_directory_path() / "qzr-run-XXXXXX").string();
  if (!mkdtemp(folder.data())) return;  // the tests then share the system's folder
  // Others may pass through, as through the system's folder, but not list it: a test that gives
  // up root's rights still reaches its own folder's files.
  ::chmod(folder.c_str(), 0711);
  ::setenv("TMPDIR", folder.c_str(), 1);
  ::setenv(kRunFolder, folder.c_str(), 1);
  // Registered before any static of the tests is made, so it runs after they are gone.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

}  // namespace qzrtest
