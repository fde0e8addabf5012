// qzr-sim's web-file download service. The information role answers "GET /download<path>.d"
// with the stored form of a web file (the client's cache loader asks there); the web-download
// role answers the same and also "GET <path>" with the file's unpacked content and its MIME
// type (the outside page URLs of the sample configuration), and the version query of a
// picture ("GET <path><version held>"). Files come from a download
// folder that qzr-webpack wrote (<path>.d in stored form), or from versions a test put in
// place. Test controls make answers slow, cut short or 5 bytes long.
#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

// One HTTP answer: the bytes to send, a pause before them, and where to stop sending.
struct SimWebReply {
  int status = 404;
  std::string bytes;         // status line, headers and body
  double delaySeconds = 0;   // real time before the bytes go out
  std::size_t sendBytes = std::string::npos;  // send only this many, then close
};

// What a test sets about the next answers (all answers while set).
struct SimWebControls {
  double delaySeconds = 0;  // answer slowly
  bool cutShort = false;    // announce the whole body, send half of it, close
  bool fiveByteBody = false;  // the stored form served is 5 bytes: one payload byte and the CRC
};

class SimWebFiles {
public:
  // The build's download folder (written by qzr-webpack over resources/web and sim/web).
  static std::filesystem::path defaultFolder();

  SimWebFiles();

  void setFolder(std::filesystem::path folder);
  std::filesystem::path folder() const;
  // The key the files in the folder are enciphered with, and the key of put() versions.
  void setKey(std::string key);
  std::string key() const;

  // A new version of the file at `path` ("/a/b.htm"): its content packed in stored form
  // (a new CRC); served in place of the folder's until the simulator goes away.
  void put(const std::string& path, std::string_view content);
  void setControls(SimWebControls controls);
  SimWebControls controls() const;

  // The answer to an HTTP request head ("GET /download/a.htm.d HTTP/1.1\r\n..."); `pages`
  // allows the plain "GET <path>" form (the web-download role).
  SimWebReply reply(std::string_view head, bool pages) const;

  // The stored form of `path` ("/a/b.htm"), nothing when there is none or the path is not
  // inside the folder.
  std::optional<std::string> stored(std::string_view path) const;

private:
  // "GET <path><digits>" for a file at <path>: its address on this host and its version
  // ("<img_url>...</img_url><img_version>...</img_version>"), as the client's versioned
  // picture download asks.
  SimWebReply versionAnswer(std::string_view head, std::string_view path) const;

  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  std::string key_;
  std::map<std::string, std::string> versions_;
  SimWebControls controls_;
};

// The web-file check (3010) on the information and account-opening roles: each line of
// "grid" ("<key>|<crc>|", the key a cached file's path with ".d") whose file these web
// files no longer have, or have with another CRC, comes back as a "Grid" row naming the key.
// `files` must outlive the rows.
std::vector<SimHandlerRow> webCheckHandlers(const SimWebFiles& files);

}  // namespace sim
