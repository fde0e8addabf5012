// A uniquely named folder under the system's temporary folder, removed with its contents
// when the object goes away. Each test that touches files gets its own.
#pragma once
#include <filesystem>

namespace qzrtest {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

// Gives this test program's run a temporary folder of its own: TMPDIR names it, so TempDir
// folders and whatever the program starts go there, and it is removed with all it holds when
// the program ends. A death test's child (which never removes its fixture's folders) and
// any program a test starts inherit it and make none of their own. Call first in main().
void useRunTempFolder();

}  // namespace qzrtest
