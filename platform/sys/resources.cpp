#include "platform/sys/resources.h"

#include <mutex>

#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/shared_reset.h"

#ifndef QZR_RESOURCE_DIR
#define QZR_RESOURCE_DIR "resources"
#endif

namespace fs = std::filesystem;

namespace sys {
namespace {

std::mutex gMutex;
fs::path gRoot;  // empty: the build's folder
std::string gBrand{Resources::kInitialBrandBundle};

[[maybe_unused]] const bool gResetRegistered = [] {
  SharedReset::add("sys.resources", [] {
    Resources::reset();
    AppInfo::reset();
  });
  return true;
}();

}  // namespace

void Resources::setRoot(const fs::path& root) {
  std::lock_guard lock(gMutex);
  gRoot = root;
}

fs::path Resources::root() {
  std::lock_guard lock(gMutex);
  return gRoot.empty() ? fs::path(QZR_RESOURCE_DIR) : gRoot;
}

std::string Resources::brandBundleName() {
  std::lock_guard lock(gMutex);
  return gBrand;
}

void Resources::setBrandBundleName(std::string name) {
  std::lock_guard lock(gMutex);
  gBrand = std::move(name);
}

fs::path Resources::bundlePath(std::string_view bundleName) {
  return root() / (std::string(bundleName) + ".bundle");
}

std::optional<fs::path> Resources::findInBundle(std::string_view bundleName, std::string_view name,
                                                std::string_view type, std::string_view folder) {
  if (bundleName.empty() || name.empty() || bundleName.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path bundle = bundlePath(bundleName);
  if (!isDirectory(bundle)) return std::nullopt;
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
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
  std::lock_guard lock(gMutex);
  gRoot.clear();
  gBrand = std::string(kInitialBrandBundle);
}

}  // namespace sys
