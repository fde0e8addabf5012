#include "platform/sys/secret_store.h"

#include <sys/stat.h>

#include "platform/sys/file.h"
#include "platform/sys/home.h"

namespace fs = std::filesystem;

namespace sys {
namespace {

constexpr std::size_t kMaxFileName = 240;

bool isPlain(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

SecretStore& SecretStore::shared() {
  static SecretStore store;
  return store;
}

SecretStore::SecretStore(fs::path dir) : fixedDir_(std::move(dir)) {}

fs::path SecretStore::dir() const { return fixedDir_.empty() ? Home::secretsDir(false) : fixedDir_; }

std::optional<fs::path> SecretStore::itemPath(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (isPlain(c) && !(c == '.' && i == 0)) {
      file.push_back(c);
    } else {
      auto b = static_cast<unsigned char>(c);
      file.push_back('%');
      file.push_back(kHex[b >> 4]);
      file.push_back(kHex[b & 15]);
    }
  }
  if (file.size() > kMaxFileName) return std::nullopt;
  return dir() / file;
}

std::optional<std::string> SecretStore::load(std::string_view name) const {
  auto path = itemPath(name);
  if (!path) return std::nullopt;
  return readFile(*path);
}

bool SecretStore::save(std::string_view name, std::string_view bytes) {
  auto path = itemPath(name);
  if (!path) return false;
  fs::path folder = path->parent_path();
  if (!isDirectory(folder)) {
    createDirectories(folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
    ::chmod(folder.c_str(), 0700);
  }
  return writeFileAtomic(*path, bytes, 0600);
}

bool SecretStore::remove(std::string_view name) {
  auto path = itemPath(name);
  if (!path) return false;
  return removePath(*path);
}

}  // namespace sys
