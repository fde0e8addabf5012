#include "core/image_ext.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/qzr_skin.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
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

// The platform's own named lookup: registered images, then the resources root.
gfx::ImagePtr platformNamed(std::string_view name) {
  return gfx::ImageStore::shared().find(name, {sys::Resources::root()});
}

}  // namespace

gfx::ImagePtr imageQzrNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  auto parts = sys::split(name, ".");
  std::string ext = "png", base(name);
  if (parts.size() >= 2) {
    ext = parts.back();
    base.clear();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) base += (i ? "." : "") + parts[i];
  }
  const int skin = qzrSkinIndex();
  const std::string n1 = skin >= 1 ? base + "_" + std::to_string(skin) : base;
  const std::string n2 = n1 + "@2x", n3 = base + ".9", n4 = base + ".9@2x";

  std::vector<std::string> brand{n1, n2, n3, n4};
  if (skin >= 1) {
    brand.push_back(base + "@2x");
    brand.push_back(base);
  }
  auto path = findFirst(sys::Resources::brandBundleName(), brand, ext);
  if (!path) path = findFirst(sys::Resources::kGenericBundle, {n1, n2, base + "@2x", base}, ext);
  if (path) {
    if (auto image = gfx::ImageStore::shared().loadFile(*path)) return image;
  }
  for (const std::string& candidate :
       {std::string(name), n2 + "." + ext, n3 + "." + ext, n4 + "." + ext}) {
    if (auto image = platformNamed(candidate)) return image;
  }
  return nullptr;
}

gfx::ImagePtr qzrCreateImageWithColor(const gfx::Color& color) {
  return gfx::Image::solid(color, {1, 1});
}
