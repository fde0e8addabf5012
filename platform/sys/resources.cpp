/*
 * Finds resource files on disk by bundle, folder, name and type. The root folder and the brand
 * bundle's name are shared state behind a mutex, and the lookups read them through the locking
 * getters. Paths are built and checked against the disk with that mutex free. A lookup tries the
 * brand bundle first and falls back to the generic one.
 */
#include "platform/sys/resources.h"

#include <mutex>

#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/shared_instance.h"

#ifndef QZR_RESOURCE_DIR
#define QZR_RESOURCE_DIR "resources"
#endif

namespace fs = std::filesystem;

namespace sys {
namespace {

struct ResourceState {
  std::mutex mutex;
  fs::path root;  // empty: the build's folder
  std::string brand{Resources::kInitialBrandBundle};
};

ResourceState& resourceState() {
  static SharedState<ResourceState> s("sys.resources", [](ResourceState&) {
    Resources::reset();
    AppInfo::reset();
  });
  return s.get();
}

}  // namespace

void Resources::setRoot(const fs::path& root) {
  auto& s = resourceState();
  std::lock_guard lock(s.mutex);
  s.root = root;
}

fs::path Resources::root() {
  auto& s = resourceState();
  std::lock_guard lock(s.mutex);
  // An unset root is resolved here, at each call, so clearing it is enough to go back to the
  // build's folder.
  return s.root.empty() ? fs::path(QZR_RESOURCE_DIR) : s.root;
}

std::string Resources::brandBundleName() {
  auto& s = resourceState();
  std::lock_guard lock(s.mutex);
  return s.brand;
}

void Resources::setBrandBundleName(std::string name) {
  auto& s = resourceState();
  std::lock_guard lock(s.mutex);
  s.brand = std::move(name);
}

fs::path Resources::bundlePath(std::string_view bundleName) {
  return root() / (std::string(bundleName) + ".bundle");
}

std::optional<fs::path> Resources::findInBundle(std::string_view bundleName, std::string_view name,
                                                std::string_view type, std::string_view folder) {
  // The bundle name is joined to the root without confinedPath, so a slash in it is refused here;
  // name and folder are checked below against the bundle.
  if (bundleName.empty() || name.empty() || bundleName.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path bundle = bundlePath(bundleName);
  if (!isDirectory(bundle)) return std::nullopt;
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
  // Name "menu", type "plist" and folder "plist" give "plist/menu.plist".
  std::string relative = folder.empty() ? file : std::string(folder) + "/" + file;
  auto path = confinedPath(bundle, relative);
  if (!path || !sys::exists(*path)) return std::nullopt;
  return path;
}

std::optional<fs::path> Resources::find(std::string_view name, std::string_view type,
                                        std::string_view folder) {
  if (auto p = findInBundle(brandBundleName(), name, type, folder)) return p;
  return findInBundle(kGenericBundle, name, type, folder);
}

void Resources::reset() {
  auto& s = resourceState();
  std::lock_guard lock(s.mutex);
  s.root.clear();
  s.brand = std::string(kInitialBrandBundle);
}

}  // namespace sys
