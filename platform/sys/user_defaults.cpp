/*
 * Keeps a persistent dictionary in memory and on disk. Reads go through object() or dictionary()
 * and changes through set() or remove(); each of them takes mutex_, has loaded() make data_ match
 * the current file, and a change ends in save(). integer() and text() build on object(), so they
 * take no lock themselves.
 */
#include "platform/sys/user_defaults.h"

#include <cstdlib>

#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/shared_instance.h"

namespace fs = std::filesystem;

namespace sys {

UserDefaults& UserDefaults::shared() {
  static SharedState<UserDefaults> defaults("sys.user_defaults", [](UserDefaults& d) { d.reload(); });
  return defaults.get();
}

UserDefaults::UserDefaults(fs::path file) : fixedFile_(std::move(file)) {}

UserDefaults::~UserDefaults() = default;

fs::path UserDefaults::file() const {
  if (!fixedFile_.empty()) return fixedFile_;
  std::string id = AppInfo::value("CFBundleIdentifier");
  // Such an identifier would not name a plain file in the folder: "a/b" would point into a
  // subfolder.
  if (id.empty() || id.find('/') != std::string::npos || id.front() == '.') id = "qzr-mobile";
  return Home::preferencesDir(false) / (id + ".plist");
}

Value& UserDefaults::loaded() {
  fs::path f = file();
  // The path is worked out on each access, so a change of home swaps the data too.
  if (!data_ || f != loadedFrom_) {
    if (savesInBackground()) waitForLaterWrites();  // the file holds every change asked for
    data_ = std::make_unique<Value>(readPlistDictionaryOrEmpty(f));
    loadedFrom_ = f;
    unsaved_ = false;
    laterFailed_->store(false);
  }
  return *data_;
}

bool UserDefaults::save() {
  if (!savesInBackground()) {
    unsaved_ = !(createDirectories(loadedFrom_.parent_path()) && writePlist(loadedFrom_, *data_, PlistFormat::Binary));
    return !unsaved_;
  }
  // The bytes are made under mutex_, so the later write needs nothing from data_.
  auto bytes = plistBytes(*data_, PlistFormat::Binary);
  unsaved_ = !bytes || !createDirectories(loadedFrom_.parent_path());
  if (unsaved_) return false;
  // The callback shares the flag instead of holding this, so it may run after the store is gone.
  writeFileAtomicLater(loadedFrom_, std::move(*bytes), 0600,
                       [failed = laterFailed_](bool ok) { failed->store(!ok); });
  return !laterFailed_->load();
}

std::optional<Value> UserDefaults::object(std::string_view key) {
  std::lock_guard lock(mutex_);
  const Value& d = loaded();
  auto it = d.find(std::string(key));
  if (it == d.end()) return std::nullopt;
  return *it;
}

long long UserDefaults::integer(std::string_view key) {
  auto v = object(key);
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number_integer()) return v->get<long long>();
  if (v->is_number_float()) return static_cast<long long>(v->get<double>());
  if (v->is_string()) return std::strtoll(v->get_ref<const std::string&>().c_str(), nullptr, 10);
  return 0;
}

std::string UserDefaults::text(std::string_view key) {
  auto v = object(key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

Value UserDefaults::dictionary() {
  std::lock_guard lock(mutex_);
  return loaded();
}

bool UserDefaults::set(std::string_view key, Value value) {
  std::lock_guard lock(mutex_);
  Value& d = loaded();
  const auto it = d.find(std::string(key));
  // After a failed save even an equal value is written, which makes set() a retry.
  if (it != d.end() && *it == value && !unsaved()) return true;
  d[std::string(key)] = std::move(value);
  return save();
}

bool UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (loaded().erase(std::string(key)) == 0 && !unsaved()) return true;
  return save();
}

void UserDefaults::reload() {
  std::lock_guard lock(mutex_);
  // Changes that a failed save left only in memory are dropped as well.
  data_.reset();
}

}  // namespace sys
