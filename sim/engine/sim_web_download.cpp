/*
 * Serves web files over HTTP GET and tells a client which of its cached copies are out of date. A
 * request path is looked up first among the versions put in place, then in the folder, and both
 * hold the packed stored form. Download requests get that form as it is, while page requests get
 * it unpacked with the current key. Settings, versions and key share one mutex, taken separately
 * for each read, so a change made during an answer may reach only its later steps.
 */
#include "sim/engine/sim_web_download.h"

#include <fmt/format.h>

#include "core/qzr_http_private.h"
#include "core/qzr_web_stored_form.h"
#include "platform/sys/file.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"

namespace sim {

namespace {

constexpr std::string_view kWebDownloadPrefix = "/download";

// Content-Length counts the body given here, so a cut answer must be shortened through sendBytes
// afterwards, not by passing less body.
std::string webAnswer(int status, std::string_view type, std::string_view body) {
  const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
  return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", status,
                     reason, type, body.size()) +
         std::string(body);
}

SimWebReply webNotFound() {
  SimWebReply reply;
  reply.status = 404;
  reply.bytes = webAnswer(404, "text/plain", "not found");
  return reply;
}

bool webEndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::filesystem::path SimWebFiles::defaultFolder() {
#ifdef QZR_SIM_WEB_DIR
  return QZR_SIM_WEB_DIR;
#else
  return {};
#endif
}

SimWebFiles::SimWebFiles() : folder_(defaultFolder()), key_(qzrDefaultWebDownloadKey()) {}

void SimWebFiles::setFolder(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::filesystem::path SimWebFiles::folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

void SimWebFiles::setKey(std::string key) {
  std::lock_guard lock(mutex_);
  key_ = std::move(key);
}

std::string SimWebFiles::key() const {
  std::lock_guard lock(mutex_);
  return key_;
}

// An enciphered version is packed with the key of this moment and is not repacked by a later
// setKey(), so set the key first. The path is the exact look-up key of stored(): leading slash, no
// ".d".
void SimWebFiles::put(const std::string& path, std::string_view content) {
  std::lock_guard lock(mutex_);
  versions_[path] = qzrPackWebFile(content, qzrhttpfileIsEnc(path), key_);
}

void SimWebFiles::setControls(SimWebControls controls) {
  std::lock_guard lock(mutex_);
  controls_ = controls;
}

SimWebControls SimWebFiles::controls() const {
  std::lock_guard lock(mutex_);
  return controls_;
}

std::optional<std::string> SimWebFiles::stored(std::string_view path) const {
  // Checked before both look-ups, so a version put under an unconfined path is not served either.
  if (!qzrHttpPathIsConfined(path)) return std::nullopt;
  std::filesystem::path folder;
  {
    // The lock covers only the look-up and the copy of the folder name; the disk is read after it
    // is released.
    std::lock_guard lock(mutex_);
    if (auto it = versions_.find(std::string(path)); it != versions_.end()) return it->second;
    folder = folder_;
  }
  if (folder.empty()) return std::nullopt;
  auto file = sys::confinedPath(folder, std::string(path.substr(path.front() == '/' ? 1 : 0)) + ".d");
  if (!file || !sys::exists(*file) || sys::isDirectory(*file)) return std::nullopt;
  return sys::readFile(*file);
}

SimWebReply SimWebFiles::versionAnswer(std::string_view head, std::string_view path) const {
  // The client's versioned picture download asks "<picture URL><the version it holds>" and
  // expects the picture's address and current version back.
  const std::size_t digits = path.find_last_not_of("0123456789") + 1;
  // For "/img/a.gif12" digits is 10, which leaves "/img/a.gif"; the 12 itself is not compared. A
  // path with no trailing digits is no version query, and one of digits alone wraps npos + 1 to 0.
  if (digits == path.size() || digits == 0) return webNotFound();
  const std::string picture(path.substr(0, digits));
  auto bytes = stored(picture);
  if (!bytes) return webNotFound();
  auto file = qzrUnpackWebFile(*bytes, qzrhttpfileIsEnc(picture), key());
  std::string host = "127.0.0.1";
  // A bare "Host:" line keeps the default address; if several lines match, the last one wins.
  for (const std::string& line : sys::split(head, "\r\n"))
    if (line.size() > 5 && sys::startsWithIgnoringAsciiCase(line, 0, "host:")) host = sys::trimWhitespace(line.substr(5));
  SimWebReply reply;
  reply.status = 200;
  reply.bytes = webAnswer(200, "text/plain",
                          fmt::format("<img_url>http://{}{}</img_url><img_version>{}</img_version>", host, picture,
                                      file ? static_cast<uint32_t>(file->crc) : 0u));
  return reply;
}

SimWebReply SimWebFiles::reply(std::string_view head, bool pages) const {
  // Request line: "GET <target> HTTP/1.x".
  const std::string_view line = head.substr(0, head.find("\r\n"));
  if (!line.starts_with("GET ")) return webNotFound();
  std::string_view target = line.substr(4);
  target = target.substr(0, target.find(' '));
  // The query goes before decoding, so an encoded "%3F" stays part of the path.
  target = target.substr(0, target.find('?'));
  auto decoded = sys::percentDecode(target);
  if (!decoded || decoded->empty() || decoded->front() != '/') return webNotFound();
  std::string path = *decoded;
  const SimWebControls controls = this->controls();

  SimWebReply reply;
  // Only answers built on this reply carry the delay; not-found and version answers are made
  // separately.
  reply.delaySeconds = controls.delaySeconds;
  if (path.starts_with(kWebDownloadPrefix) && webEndsWith(path, ".d")) {
    // "/download/a.htm.d" has 17 characters; less 9 and 2 that leaves the 6 of "/a.htm".
    // "/download.d" leaves none and is refused below.
    const std::string filePath = path.substr(kWebDownloadPrefix.size(), path.size() - kWebDownloadPrefix.size() - 2);
    auto bytes = filePath.empty() ? std::nullopt : stored(filePath);
    if (!bytes) return webNotFound();
    if (controls.fiveByteBody && bytes->size() >= 5) *bytes = bytes->substr(0, 1) + bytes->substr(bytes->size() - 4);
    reply.status = 200;
    reply.bytes = webAnswer(200, "application/octet-stream", *bytes);
    // A 100-byte body sends its first 49 bytes under a Content-Length of 100. The extra 1 makes
    // even a one-byte body fall short.
    if (controls.cutShort) reply.sendBytes = reply.bytes.size() - bytes->size() / 2 - 1;
    return reply;
  }
  if (!pages) return webNotFound();
  if (path.back() == '/') path += "index.htm";
  auto bytes = stored(path);
  // An exact file wins, so a stored name ending in digits is served as itself and not taken for a
  // version query.
  if (!bytes) return versionAnswer(head, path);
  const bool enciphered = qzrhttpfileIsEnc(path);
  auto file = qzrUnpackWebFile(*bytes, enciphered, key());
  std::optional<std::string> content;
  // Enciphered files hold gzip data once unpacked; others are ready as they are. A failure in
  // either step ends as not found.
  if (file) content = enciphered ? qzrGunzip(file->payload) : std::optional<std::string>(file->payload);
  if (!content) return webNotFound();
  reply.status = 200;
  reply.bytes = webAnswer(200, qzrhttpfileExptype(path), *content);
  if (controls.cutShort) reply.sendBytes = reply.bytes.size() - content->size() / 2 - 1;
  return reply;
}

namespace {

// The CRC a client reports for its stored form, or nothing for a line that names none.
std::optional<uint32_t> reportedCrc(std::string_view text) {
  // Ten digits are enough for 4294967295 and keep stoull from overflowing; the digit test also
  // bars the signs and spaces it would accept.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const unsigned long long value = std::stoull(std::string(text));
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

SimAnswer webCheckAnswer(const SimWebFiles& files, const SimRequest& request) {
  if (request.role != Role::Info && request.role != Role::AccountOpening) return unknownActionAnswer(request);
  std::string grid;
  for (const std::string& line : sys::split(request.field("grid"), "\r\n")) {
    const auto cells = sys::split(line, "|");
    if (cells.size() < 2 || cells[0].empty()) continue;
    const std::string& key = cells[0];
    // Assumed changed until both CRCs are known and equal, so a missing file, a key without ".d"
    // or an unreadable CRC is reported too.
    bool changed = true;
    if (webEndsWith(key, ".d")) {
      if (auto bytes = files.stored(key.substr(0, key.size() - 2)); bytes && bytes->size() >= 4) {
        const auto crc = qzrUnpackWebFile(*bytes, false, {});
        const auto reported = reportedCrc(cells[1]);
        changed = !crc || !reported || crc->crc != *reported;
      }
    }
    if (changed) grid += key + "|\r\n";
  }
  SimAnswer answer;
  answer.set("ErrorNo", "0");
  if (!grid.empty()) answer.set("Grid", grid);
  return answer;
}

}  // namespace

// The files are read at each request, not when the rows are made, so a later put() shows in the
// next check.
std::vector<SimHandlerRow> webCheckHandlers(const SimWebFiles& files) {
  return {{3010, "web-file check", [&files](const SimRequest& request) { return webCheckAnswer(files, request); }}};
}

}  // namespace sim
