#include "core/qzr_http_file_path.h"

#include <filesystem>

#include "platform/sys/file.h"
#include "platform/sys/home.h"

namespace {

// Only named here, not made: whoever writes below it makes the folders it needs (a path is
// asked for on every request the loopback server answers).
std::filesystem::path httpServerFolder() { return sys::Home::libraryDocumentsDir(false) / "HttpServer"; }

std::string httpServerSubpath(std::string_view folder, std::string_view text) {
  std::string path = (httpServerFolder() / folder).string();
  if (text.empty()) return path;
  if (text.front() != '/') path += '/';
  path += text;
  return path;
}

}  // namespace

std::string qzrHttpfilepath(std::string_view text) { return httpServerSubpath("qzrSite", text); }

std::string qzrHttpPrivateFilepath(std::string_view name) { return httpServerSubpath("qzrPrivate", name); }

std::string qzrhttpcrcPath() { return (httpServerFolder() / "Config" / "qzrhttpfile.plist").string(); }

bool FileExists(std::string_view path) { return !path.empty() && sys::exists(std::filesystem::path(path)); }
