// The application's resources: bundles "<name>.bundle" (with their "plist" and "image"
// folders), web content, database source and Info.plist, under one root folder (the build's
// resources/ by default). Lookups go to the brand bundle first ("qzr_iphone" at load; the
// start-up switches it to the brokerage's), then to the generic bundle "qzr".
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

class Resources {
public:
  static constexpr std::string_view kGenericBundle = "qzr";
  static constexpr std::string_view kInitialBrandBundle = "qzr_iphone";

  // An empty path goes back to the default (the QZR_RESOURCE_DIR the build names).
  static void setRoot(const std::filesystem::path& root);
  static std::filesystem::path root();

  static std::string brandBundleName();
  static void setBrandBundleName(std::string name);

  // root/"<name>.bundle", whether or not it exists.
  static std::filesystem::path bundlePath(std::string_view bundleName);

  // "<name>.<type>" (just name when type is empty) in the folder of the named bundle; nothing
  // when the bundle or the file is missing, or when name or folder would leave the bundle.
  static std::optional<std::filesystem::path> findInBundle(std::string_view bundleName,
                                                           std::string_view name,
                                                           std::string_view type,
                                                           std::string_view folder);

  // findInBundle in the brand bundle, then in the generic bundle.
  static std::optional<std::filesystem::path> find(std::string_view name, std::string_view type,
                                                   std::string_view folder);

  // Root and brand bundle back to their values at load.
  static void reset();
};

}  // namespace sys
