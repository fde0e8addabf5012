// The application home folder: what the client keeps between runs. Documents/ (configuration
// copy, user record, saved accounts, own stocks, log), Library/Documents/ (answer caches, web
// files), Library/Preferences/ (user defaults) and the secret store. The root defaults to
// $XDG_DATA_HOME/qzr-mobile (~/.local/share/qzr-mobile) and can be set (--home, tests).
// Everything in it is private to the user: the root and every folder the client makes are
// 0700, its files 0600.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

  // The folders below the root that hold only what the client wrote: Documents, Library,
  // the secret store and tmp. Whatever else the root holds is left alone.
  static std::vector<std::filesystem::path> ownFolders();

  // Makes the home private at the start of a run: a root found open to others (made by an
  // older build) loses its group and other bits, and so does everything in the own folders,
  // once; the user's own bits stay (a read-only home stays read-only). Links are not
  // followed. Answers whether the root is private afterwards.
  static bool makePrivate();

  // Whether the client can keep its files: the root and the folders it writes into
  // (Documents, Library/Documents, Library/Preferences, the secret store) are made when
  // missing and a file is created and removed in each. Nothing when all can be written;
  // otherwise why not, naming the path (a root that is a file, a folder that cannot be made,
  // one whose files cannot be created).
  static std::optional<std::string> writeProblem();

  // Prepares the home for a run: makePrivate, then, on a background queue, removes the
  // temporary files of atomic saves killed in an earlier run (removeStaleSaveTemps over the
  // own folders; files of the last two seconds are kept, a save of this run may own them).
  static void prepareForRun();
};

}  // namespace sys
