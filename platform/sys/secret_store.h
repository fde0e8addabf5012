// The secret store, in place of the platform keychain: one item per name, kept as a file of
// mode 0600 in a folder of mode 0700 (Home::secretsDir by default). A save replaces the item
// atomically, so a failed save keeps the old item.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

class SecretStore {
public:
  // The store in the secrets folder of the current home (followed when the home changes).
  static SecretStore& shared();

  // A store in the given folder; an empty path follows the current home.
  explicit SecretStore(std::filesystem::path dir = {});
  std::filesystem::path dir() const;

  // The item's bytes; nothing when absent or unreadable.
  std::optional<std::string> load(std::string_view name) const;
  // Creates or replaces the item; false (old item kept) on any failure.
  bool save(std::string_view name, std::string_view bytes);
  // True only when the item existed and is gone.
  bool remove(std::string_view name);

  // The file that holds the item: the name with every byte outside [A-Za-z0-9_-] and any
  // leading "." written as "%XX", so any name stays inside the folder. Nothing for an empty
  // name or one too long for a file name.
  std::optional<std::filesystem::path> itemPath(std::string_view name) const;

private:
  std::filesystem::path fixedDir_;
};

}  // namespace sys
