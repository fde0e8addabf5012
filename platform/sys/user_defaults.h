// User defaults: a persistent key-value store kept as a property list in
// Library/Preferences ("<bundle identifier>.plist"), written again after every change: in
// the caller, or on a background queue when sys::savesInBackground() is on (the client's
// choice), where changes made before the write starts are written together.
#pragma once
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/value.h"

namespace sys {

class UserDefaults {
public:
  // The store of the current home (followed when the home changes).
  static UserDefaults& shared();

  // A store in the given file; an empty path follows the current home.
  explicit UserDefaults(std::filesystem::path file = {});
  ~UserDefaults();
  std::filesystem::path file() const;

  std::optional<Value> object(std::string_view key);
  // Numbers (fractions dropped) and flags as integers, texts by their leading integer; 0 when
  // absent or of another kind.
  long long integer(std::string_view key);
  // The text; "" when absent or not a text.
  std::string text(std::string_view key);
  Value dictionary();

  // Each change is saved at once; false when the file could not be written (the change is
  // kept in memory). Setting the value a key has, or removing an absent key, writes nothing
  // while the file holds what is in memory. Saving in the background, the change is readable
  // at once and the result is that of the saves finished so far (false after a failed one).
  bool set(std::string_view key, Value value);
  bool remove(std::string_view key);

  // Forgets what was read; the next access reads the file again.
  void reload();

private:
  Value& loaded();  // mutex_ held
  bool save();      // mutex_ held
  bool unsaved() const { return unsaved_ || laterFailed_->load(); }

  std::mutex mutex_;
  std::filesystem::path fixedFile_;
  std::filesystem::path loadedFrom_;
  std::unique_ptr<Value> data_;
  bool unsaved_ = false;  // the last save failed: memory holds more than the file
  // The last background save failed (set on the writing queue).
  std::shared_ptr<std::atomic<bool>> laterFailed_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace sys
