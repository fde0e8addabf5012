/*
 * Turns web-layer texts into dictionaries, paths and numbers. The query split and the menu-item
 * split each cut a text at a separator and fill an object, while the cache helpers build paths on
 * qzrHttpfilepath and read the check-value list afresh from disk at each lookup. No state is kept
 * between calls, so there is no call order to respect. Bad input shows in the return value: an
 * empty dictionary, nothing, false or 0.
 */
#include "core/qzr_http_private.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"

namespace {

bool httpPrivateEndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

sys::Value qzrNSMutableDictionarySeparatedByString(std::string_view text, std::string_view sep, bool decodeurl,
                                                   qzrEmptyValue empty) {
  sys::Value dict = sys::Value::object();
  if (text.empty()) return dict;
  for (auto& piece : sys::split(text, sep)) {
    // Only the first "=" divides the part: "a=b=c" gives "a" -> "b=c". "=v" is kept under an empty
    // key.
    const auto eq = piece.find('=');
    if (piece.empty() || eq == std::string::npos) continue;
    // For "k=" the "=" is at 1 and the size is 2, so Skip drops it; under Keep, substr(2) at the
    // end of the text is legal and gives an empty value.
    if (empty == qzrEmptyValue::Skip && eq + 1 >= piece.size()) continue;
    std::string key = piece.substr(0, eq);
    std::string value = piece.substr(eq + 1);
    if (decodeurl) {
      auto decoded = qzrdecodeURLString(value);
      if (!decoded) continue;  // nil-ignoring setter: no entry, an earlier one stays
      value = std::move(*decoded);
    }
    dict[key] = std::move(value);
  }
  return dict;
}

sys::Value qzrNSMutableDictionarySeparatedByString(std::string_view text, std::string_view sep, qzrEmptyValue empty) {
  return qzrNSMutableDictionarySeparatedByString(text, sep, false, empty);
}

// "%" is not among the kept characters, so text that is already escaped gets escaped again: "%20"
// becomes "%2520".
std::string qzrencodeURLString(std::string_view text) {
  // Letters, digits and "-._~" are kept by the escaper itself.
  return sys::percentEscapeExcept(text, "!#$&'()*+,/:;=?@[]");
}

std::optional<std::string> qzrdecodeURLString(std::string_view text) { return sys::formDecode(text); }

std::optional<sys::Value> qzrPropertySeparatedByString(std::string_view text, std::string_view sep) {
  if (text.empty() || text.front() == ';') return std::nullopt;
  static const char* const kKeys[] = {"qzriconname", "qzricontitle", "qzriconmsgtype", "qzriconchild", "qzriconvalue"};
  auto pieces = sys::split(text, sep);
  sys::Value item = sys::Value::object();
  // With fewer than five pieces the later keys are absent, not empty. A sixth piece gets no key of
  // its own and survives only in the whole text under "qzriconinit".
  for (std::size_t i = 0; i < pieces.size() && i < 5; ++i) item[kKeys[i]] = pieces[i];
  item["qzriconinit"] = std::string(text);
  return item;
}

bool qzrfiledelete(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  const std::filesystem::path p(path);
  // symlink_status looks at a link itself, not its target. A link to a folder is therefore no
  // directory here and the link is removed, and a dangling link still counts as existing.
  if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return false;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(p, ec))) return false;
  return std::filesystem::remove(p, ec) && !ec;
}

std::string qzrHttpfilepathRSA(std::string_view text) {
  std::string path = qzrHttpfilepath(text);
  // "a.js" gives a path ending in "a.js.d", and "a.js.d" stays as it is, so list keys that already
  // carry the suffix can be passed too.
  if (!httpPrivateEndsWith(path, ".d")) path += ".d";
  return path;
}

bool qzrHttpPathIsConfined(std::string_view path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  // One slash only is taken off: "/a/b" passes as "a/b", while "//a" leaves "/a", whose first
  // component is empty, and is refused.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return false;
  for (auto& part : sys::split(path, "/"))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

bool qzrhttpfiledel(std::string_view key) {
  // The test has to come before the path is built, because qzrHttpfilepath joins the text as given
  // and would let ".." climb out of the cache folder.
  if (!qzrHttpPathIsConfined(key)) return false;
  return qzrfiledelete(qzrHttpfilepath(key));
}

bool qzrhttpfileIsEnc(std::string_view path) {
  // The very end of the path is compared, so a stored name such as "index.html.d" answers false;
  // pass the name without ".d".
  return httpPrivateEndsWith(path, ".htm") || httpPrivateEndsWith(path, ".html") ||
         httpPrivateEndsWith(path, ".css") || httpPrivateEndsWith(path, ".js");
}

std::string qzrhttpfileExptype(std::string_view path) {
  struct MimeRow {
    std::string_view suffix;
    std::string_view type;
  };
  static constexpr MimeRow kMimeRows[] = {
      {".htm", "text/html"},        {".html", "text/html"},       {".gif", "image/gif"},
      {".bmp", "image/bmp"},        {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
      {".tif", "image/tiff"},       {".tiff", "image/tiff"},      {".txt", "text/plain"},
      {".css", "text/css"},         {".wav", "audio/x-wav"},      {".ico", "image/x-icon"},
      {".pdf", "application/pdf"},  {".doc", "application/msword"}, {".png", "image/png"},
      {".xml", "text/xml"},         {".xhtml", "application/xhtml+xml"}, {".js", "text/javascript"},
  };
  const std::string lower = sys::toLower(path);
  // The dot in each suffix keeps the rows apart ("a.xhtml" does not end with ".html"), so their
  // order does not matter.
  for (const auto& row : kMimeRows)
    if (httpPrivateEndsWith(lower, row.suffix)) return std::string(row.type);
  return "application/binary";
}

std::string qzrhttpAccountcrcPath() {
  return (sys::Home::libraryDocumentsDir() / "HttpServer" / "Config" / "qzrhttpopenaccountfile.plist").string();
}

int32_t qzrhttpfilecrc(std::string_view key) {
  auto list = sys::readPlistDictionaryOrEmpty(qzrhttpcrcPath());
  auto it = list.find(std::string(key));
  if (it == list.end()) return 0;
  // The entry may be a number or a decimal text. Either is read as 64 bits and then narrowed, so
  // 4294967295 comes out as -1; compare it with a value that is also an int32_t.
  if (it->is_number_integer()) return static_cast<int32_t>(it->get<int64_t>());
  if (!it->is_string()) return 0;
  // strtoll stops at the first non-digit: "12ab" gives 12 and "ab" gives 0, the same answer as an
  // absent key.
  return static_cast<int32_t>(std::strtoll(it->get<std::string>().c_str(), nullptr, 10));
}
