// qzr-webpack: packs web folders into the stored form the client's web-file cache keeps and
// qzr-sim serves. Every file below the source folders (a later folder's file replaces an
// earlier one's of the same path) is written as OUT/<path>.d, and the CRC list of what was
// written goes beside them: OUT/qzrhttpfile.plist (key "/<path>.d", value the CRC as a
// signed decimal text) and OUT/qzrhttpfile.txt (the list text reported to the server).
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/qzr_http_private.h"
#include "core/qzr_web_stored_form.h"
#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "platform/sys/value.h"

namespace fs = std::filesystem;

namespace {

// The packed folders are build outputs that anyone may read, not a user's files.
constexpr unsigned kSharedFolderMode = 0755;
constexpr unsigned kSharedFileMode = 0644;

int webpackUsage(const char* why) {
  std::fprintf(stderr,
               "qzr-webpack: %s\n"
               "usage: qzr-webpack [--key K] --out DIR SRC...\n"
               "  --key K    the download key (32 hexadecimal characters; default the client's)\n"
               "  --out DIR  where the stored files and the CRC list go\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string key = qzrDefaultWebDownloadKey();
  fs::path out;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--key" && i + 1 < argc) {
      key = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg.starts_with("--")) {
      return webpackUsage(("unknown argument " + arg).c_str());
    } else {
      sources.emplace_back(arg);
    }
  }
  if (out.empty() || sources.empty()) return webpackUsage("--out and at least one source folder are needed");
  if (key.size() != 32) return webpackUsage("the key must be 32 characters");

  // "/<relative path>" -> the file it comes from; later folders win.
  std::map<std::string, fs::path> files;
  for (const auto& source : sources) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
      std::fprintf(stderr, "qzr-webpack: not a folder: %s\n", source.c_str());
      return 1;
    }
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const std::string path = "/" + fs::relative(it->path(), source).generic_string();
      if (!qzrHttpPathIsConfined(path)) continue;
      files[path] = it->path();
    }
  }

  sys::Value list = sys::Value::object();
  std::string text;
  for (const auto& [path, file] : files) {
    auto content = sys::readFile(file);
    if (!content) {
      std::fprintf(stderr, "qzr-webpack: cannot read %s\n", file.c_str());
      return 1;
    }
    const std::string stored = qzrPackWebFile(*content, qzrhttpfileIsEnc(path), key);
    const fs::path target = out / (path.substr(1) + ".d");
    if (!sys::createDirectories(target.parent_path(), kSharedFolderMode) ||
        !sys::writeFileAtomic(target, stored, kSharedFileMode)) {
      std::fprintf(stderr, "qzr-webpack: cannot write %s\n", target.c_str());
      return 1;
    }
    const auto stub = qzrUnpackWebFile(stored, false, key);
    list[path + ".d"] = fmt::format("{}", static_cast<int32_t>(stub->crc));
  }
  for (auto it = list.begin(); it != list.end(); ++it)
    text += fmt::format("{}|{}|\r\n", it.key(), static_cast<uint32_t>(std::stoll(it->get<std::string>())));
  const auto listBytes = sys::plistBytes(list);
  if (!sys::createDirectories(out, kSharedFolderMode) || !listBytes ||
      !sys::writeFileAtomic(out / "qzrhttpfile.plist", *listBytes, kSharedFileMode) ||
      !sys::writeFileAtomic(out / "qzrhttpfile.txt", text, kSharedFileMode)) {
    std::fprintf(stderr, "qzr-webpack: cannot write the CRC list in %s\n", out.c_str());
    return 1;
  }
  return 0;
}
