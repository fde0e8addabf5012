#include "platform/sys/secret_store.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/shared_instance.h"

namespace fs = std::filesystem;

namespace sys {
namespace {

constexpr std::size_t kMaxFileName = 240;

// What this process last read or wrote of each item file, a missing item included. The store
// is the client's own and changes only through save() and remove(), so an item is read from
// the disk once: a request that asks for an item on every send finds it in memory.
struct KnownItems {
  std::mutex mutex;
  std::map<fs::path, std::optional<std::string>> items;

  std::optional<std::optional<std::string>> find(const fs::path& path) {
    std::lock_guard lock(mutex);
    auto it = items.find(path);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  void remember(const fs::path& path, std::optional<std::string> bytes) {
    std::lock_guard lock(mutex);
    items[path] = std::move(bytes);
  }
  void forget(const fs::path& path) {
    std::lock_guard lock(mutex);
    items.erase(path);
  }
};

KnownItems& knownItems() {
  static SharedState<KnownItems> state("sys.SecretStore.knownItems", [](KnownItems& known) {
    std::lock_guard lock(known.mutex);
    known.items.clear();
  });
  return state.get();
}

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
  if (auto known = knownItems().find(*path)) return *known;
  auto bytes = readFile(*path);
  // An item that cannot be read now (a folder without rights) is asked for again next time.
  if (bytes || !sys::exists(*path)) knownItems().remember(*path, bytes);
  return bytes;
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
  if (!writeFileAtomic(*path, bytes, 0600)) {
    knownItems().forget(*path);  // the next load looks at what the disk kept
    return false;
  }
  knownItems().remember(*path, std::string(bytes));
  return true;
}

bool SecretStore::remove(std::string_view name) {
  auto path = itemPath(name);
  if (!path) return false;
  const bool removed = removePath(*path);
  knownItems().forget(*path);
  return removed;
}

}  // namespace sys
