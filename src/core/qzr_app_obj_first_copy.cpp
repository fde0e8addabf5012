// QZRAppObj's first-start copies: the brand bundle's web folders into the web-file cache
// with their check values, and single files (the stock database among them) into the
// Documents folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/qzr_app_obj.h"
#include "core/qzr_data_base.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_utility.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/queue.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"

namespace fs = std::filesystem;

namespace {

void firstCopyLog(int bit, const std::string& line) {
  if (qzrLogMask() & bit) std::fprintf(stderr, "%s\n", line.c_str());
}

// Copies the folder tree: folders and regular files only (anything else, or any failed
// step, fails the copy). Names come from the listing and are confined to the destination.
bool copyWebTree(const fs::path& from, const fs::path& to) {
  if (!sys::createDirectories(to)) return false;
  for (const auto& name : sys::listDirectory(from)) {
    auto source = sys::confinedPath(from, name);
    auto target = sys::confinedPath(to, name);
    if (!source || !target) return false;
    std::error_code ec;
    const auto status = fs::symlink_status(*source, ec);
    if (ec) return false;
    if (fs::is_directory(status)) {
      if (!copyWebTree(*source, *target)) return false;
    } else if (fs::is_regular_file(status)) {
      auto bytes = sys::readFile(*source);
      if (!bytes || !sys::writeFileAtomic(*target, *bytes)) return false;
    } else {
      return false;
    }
  }
  return true;
}

#ifndef QZR_RESOURCE_DIR
#define QZR_RESOURCE_DIR "resources"
#endif

// The web folder to copy: the bundle's own, else, while the resources are the build's
// own, the build's packed copy of the shipped web folders (the packed bundle the build
// writes beside its resources).
std::optional<fs::path> webSourceFolder(std::string_view bundleName, std::string_view folder) {
  auto source = sys::confinedPath(sys::Resources::bundlePath(bundleName), folder);
  if (!source || sys::isDirectory(*source)) return source;
#ifdef QZR_BUILT_WEB_BUNDLE
  const bool buildResources =
      sys::Resources::root().lexically_normal() == fs::path(QZR_RESOURCE_DIR).lexically_normal();
  if (buildResources && bundleName == fs::path(QZR_BUILT_WEB_BUNDLE).stem().string()) {
    auto built = sys::confinedPath(QZR_BUILT_WEB_BUNDLE, folder);
    if (built && sys::isDirectory(*built)) return built;
  }
#endif
  return source;
}

// The cache folder's path of a relative path, confined to the cache folder.
std::optional<fs::path> webCachePath(std::string_view relative) {
  return sys::confinedPath(qzrHttpfilepath(""), relative);
}


// Copies one web folder into the cache through a staging folder; answers whether it was
// copied (nothing when it is there already or cannot be).
bool copyWebFolder(std::string_view bundleName, std::string_view folder) {
  const fs::path bundle = sys::Resources::bundlePath(bundleName);
  if (bundleName.empty() || !sys::isDirectory(bundle)) {
    firstCopyLog(kQzrLogTraffic, "web folder copy: no bundle " + std::string(bundleName));
    return false;
  }
  auto source = webSourceFolder(bundleName, folder);
  auto destination = webCachePath(folder);
  if (!source || !destination) return false;
  // A folder is copied once and never refreshed from the bundle.
  if (FileExists(destination->string())) return false;
  if (!sys::isDirectory(*source)) {
    firstCopyLog(kQzrLogTraffic, "web folder copy: no source folder " + source->string());
    return false;
  }
  const fs::path staging = destination->parent_path() / ("." + destination->filename().string() + ".copying");
  sys::removePath(staging);
  std::error_code ec;
  if (!sys::createDirectories(destination->parent_path()) || !copyWebTree(*source, staging)) {
    sys::removePath(staging);
    firstCopyLog(kQzrLogTraffic, "web folder copy failed: " + source->string());
    return false;
  }
  fs::rename(staging, *destination, ec);
  if (ec) {
    sys::removePath(staging);
    firstCopyLog(kQzrLogTraffic, "web folder copy failed: " + ec.message());
    return false;
  }
  return true;
}

// The check values of the folders copied, added to the check list in one write.
void recordCopiedFolders(const std::vector<std::string>& copied) {
  if (copied.empty()) return;
  const fs::path listPath = qzrhttpcrcPath();
  sys::createDirectories(listPath.parent_path());
  sys::Value list = sys::readPlistDictionaryOrEmpty(listPath);
  for (const std::string& folder : copied) QZRAppObj::qzrGetAjaxFileCrc(folder, list);
  if (!sys::writePlist(listPath, list)) firstCopyLog(kQzrLogErrors, "web file check list not written");
  firstCopyLog(kQzrLogTraffic, list.dump());
}

struct WebFolderCopy {
  std::mutex mutex;
  std::shared_future<void> done;  // valid once a background copy was started
};

sys::SharedInstance<WebFolderCopy>& webFolderCopy() {
  static sys::SharedInstance<WebFolderCopy> shared("qzrWebFolderCopy");
  return shared;
}

}  // namespace

bool QZRAppObj::qzrCopyAjaxDataFromBundle(std::string_view bundleName, std::string_view folder) {
  return qzrCopyWebFolders(bundleName, {std::string(folder)}) == 1;
}

int QZRAppObj::qzrCopyWebFolders(std::string_view bundleName, const std::vector<std::string>& folders) {
  std::vector<std::string> copied;
  for (const std::string& folder : folders) {
    if (copyWebFolder(bundleName, folder)) copied.push_back(folder);
  }
  recordCopiedFolders(copied);
  return static_cast<int>(copied.size());
}

void QZRAppObj::qzrCopyWebFoldersInBackground(std::string bundleName, std::vector<std::string> folders) {
  auto copy = webFolderCopy().get();
  std::lock_guard lock(copy->mutex);
  if (copy->done.valid()) return;
  auto task = std::make_shared<std::packaged_task<void()>>(
      [bundleName = std::move(bundleName), folders = std::move(folders)] { qzrCopyWebFolders(bundleName, folders); });
  copy->done = task->get_future().share();
  sys::Queue::global()->async([task] { (*task)(); });
}

bool QZRAppObj::qzrWebFoldersCopied() {
  auto copy = webFolderCopy().get();
  std::lock_guard lock(copy->mutex);
  return !copy->done.valid() ||
         copy->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void QZRAppObj::qzrWaitForWebFolders() {
  auto copy = webFolderCopy().get();
  std::shared_future<void> done;
  {
    std::lock_guard lock(copy->mutex);
    done = copy->done;
  }
  if (done.valid()) done.wait();
}

void QZRAppObj::qzrGetAjaxFileCrc(std::string_view folder, sys::Value& ayFileCrc) {
  if (folder.empty()) return;
  if (!ayFileCrc.is_object()) ayFileCrc = sys::Value::object();
  auto root = webCachePath(folder);
  if (!root || !sys::isDirectory(*root)) return;
  for (const auto& name : sys::listDirectory(*root)) {
    firstCopyLog(kQzrLogTraffic, name);
    const std::string relative = std::string(folder) + "/" + name;
    auto path = webCachePath(relative);
    if (!path) continue;
    if (sys::isDirectory(*path)) {
      qzrGetAjaxFileCrc(relative, ayFileCrc);
      continue;
    }
    auto bytes = sys::readFile(*path);
    // A file shorter than four bytes has no check value.
    if (!bytes || bytes->size() < 4) continue;
    const auto* tail = reinterpret_cast<const unsigned char*>(bytes->data() + bytes->size() - 4);
    const uint32_t raw = static_cast<uint32_t>(tail[0]) | static_cast<uint32_t>(tail[1]) << 8 |
                         static_cast<uint32_t>(tail[2]) << 16 | static_cast<uint32_t>(tail[3]) << 24;
    ayFileCrc["/" + std::string(folder) + "/" + name] = std::to_string(static_cast<int32_t>(raw));
  }
}

bool QZRAppObj::qzrCopyDataBaseFromBundle(std::string_view bundleName, std::string_view fileName) {
  if (fileName == kQzrStockDataBaseName) return qzrPrepareStockDataBase(bundleName);
  auto destination = sys::confinedPath(sys::Home::documentsDir(), fileName);
  if (!destination) return false;
  if (sys::exists(*destination)) return true;
  auto source = sys::confinedPath(sys::Resources::bundlePath(bundleName), fileName);
  if (bundleName.empty() || !source || !sys::exists(*source)) {
    firstCopyLog(kQzrLogErrors, "file copy: no source " + std::string(fileName));
    return false;
  }
  auto bytes = sys::readFile(*source);
  if (!bytes || !sys::createDirectories(destination->parent_path()) || !sys::writeFileAtomic(*destination, *bytes)) {
    firstCopyLog(kQzrLogErrors, "file copy failed: " + source->string());
    return false;
  }
  return true;
}
