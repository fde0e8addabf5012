#include "core/image_ext.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/qzr_skin.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"

namespace {

// The first of the names found as "<name>.<ext>" in the bundle's "image" folder.
std::optional<std::filesystem::path> findFirst(std::string_view bundle,
                                               const std::vector<std::string>& names,
                                               std::string_view ext) {
  for (const auto& n : names) {
    auto path = sys::Resources::findInBundle(bundle, n, ext, "image");
    if (path && !path->empty() && sys::exists(*path) && !sys::isDirectory(*path)) return path;
  }
  return std::nullopt;
}

// Where a name's pictures lie: the file found in the bundles, and the names the platform's
// own look-up tries after it, each with its file in the resources root (or none).
struct ImageFiles {
  std::optional<std::filesystem::path> bundleFile;
  std::vector<std::pair<std::string, std::optional<std::filesystem::path>>> fallbacks;
};

// The look-ups by resources root, brand, skin and name. The shipped resources do not change
// while the client runs, so a name is looked up on the file system once: a page of form rows
// asks for the same few pictures hundreds of times, and each look-up tries up to a dozen paths.
struct ImageFilesCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const ImageFiles>> byKey;
};

ImageFilesCache& imageFilesCache() {
  static sys::SharedState<ImageFilesCache> cache("imageQzrNamedFiles", [](ImageFilesCache& c) {
    std::lock_guard lock(c.mutex);
    c.byKey.clear();
  });
  return cache.get();
}

std::shared_ptr<const ImageFiles> lookUp(std::string_view name, const std::filesystem::path& root,
                                         const std::string& brandBundle, int skin) {
  auto parts = sys::split(name, ".");
  std::string ext = "png", base(name);
  if (parts.size() >= 2) {
    ext = parts.back();
    base.clear();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) base += (i ? "." : "") + parts[i];
  }
  const std::string n1 = skin >= 1 ? base + "_" + std::to_string(skin) : base;
  const std::string n2 = n1 + "@2x", n3 = base + ".9", n4 = base + ".9@2x";

  std::vector<std::string> brand{n1, n2, n3, n4};
  if (skin >= 1) {
    brand.push_back(base + "@2x");
    brand.push_back(base);
  }
  auto files = std::make_shared<ImageFiles>();
  files->bundleFile = findFirst(brandBundle, brand, ext);
  if (!files->bundleFile) files->bundleFile = findFirst(sys::Resources::kGenericBundle, {n1, n2, base + "@2x", base}, ext);
  for (std::string candidate : {std::string(name), n2 + "." + ext, n3 + "." + ext, n4 + "." + ext}) {
    auto file = gfx::ImageStore::findFile(root, candidate);
    files->fallbacks.emplace_back(std::move(candidate), std::move(file));
  }
  return files;
}

}  // namespace

gfx::ImagePtr imageQzrNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  const std::filesystem::path root = sys::Resources::root();
  const std::string brandBundle = sys::Resources::brandBundleName();
  const int skin = qzrSkinIndex();
  std::string key = root.string();
  key += '\n';
  key += brandBundle;
  key += '\n';
  key += std::to_string(skin);
  key += '\n';
  key += name;

  auto& cache = imageFilesCache();
  std::shared_ptr<const ImageFiles> files;
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.byKey.find(key); it != cache.byKey.end()) files = it->second;
  }
  if (!files) {
    files = lookUp(name, root, brandBundle, skin);
    std::lock_guard lock(cache.mutex);
    cache.byKey.emplace(std::move(key), files);
  }

  auto& store = gfx::ImageStore::shared();
  if (files->bundleFile) {
    if (auto image = store.loadFile(*files->bundleFile)) return image;
  }
  // The platform's own named look-up: a registered image, then the file in the resources root.
  for (const auto& [candidate, file] : files->fallbacks) {
    if (auto image = store.registered(candidate)) return image;
    if (file) {
      if (auto image = store.loadFile(*file)) return image;
    }
  }
  return nullptr;
}

gfx::ImagePtr qzrCreateImageWithColor(const gfx::Color& color) {
  return gfx::Image::solid(color, {1, 1});
}
