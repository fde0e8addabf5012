// The application home folder: what the client keeps between runs. Documents/ (configuration
// copy, user record, saved accounts, own stocks, log), Library/Documents/ (answer caches, web
// files), Library/Preferences/ (user defaults) and the secret store. The root defaults to
// $XDG_DATA_HOME/qzr-mobile (~/.local/share/qzr-mobile) and can be set (--home, tests).
#pragma once
#include <filesystem>

namespace sys {

class Home {
public:
  // Sets the root for everything below; an empty path goes back to the default.
  static void setRoot(const std::filesystem::path& root);

  // The folders, created (with their parents) on demand when `create` is set.
  static std::filesystem::path root(bool create = true);
  static std::filesystem::path documentsDir(bool create = true);
  static std::filesystem::path libraryDir(bool create = true);
  static std::filesystem::path libraryDocumentsDir(bool create = true);
  static std::filesystem::path preferencesDir(bool create = true);
  // The secret store's folder, mode 0700.
  static std::filesystem::path secretsDir(bool create = true);

  static std::filesystem::path defaultRoot();
};

}  // namespace sys
