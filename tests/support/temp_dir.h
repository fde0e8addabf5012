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

}  // namespace qzrtest
