// The text helpers of the web layer (the extension group NSString(qzrHttpPrivate)) as free
// functions taking the text worked on first: query splitting, URL escaping and decoding,
// menu-item fields, file tests, and the web-file cache's path, type and MIME rules. The hub,
// the web library, the packer and qzr-sim all use these; the cache folder paths themselves
// are in core/qzr_http_file_path.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/qzr_http_file_path.h"
#include "platform/sys/value.h"

// How a part "k=" (nothing after the "=") is read by the query split: the web routes keep it
// as "k" with an empty value; the message hub's parameter texts skip it.
enum class qzrEmptyValue { Keep, Skip };

// The text split at every `sep`; each non-empty part holding "=" gives the entry key (before
// the first "=") -> value (after it). With `decodeurl` the value is URL-decoded and a value
// that does not decode leaves no entry; the key is never decoded. A later key replaces an
// earlier one. Always a dictionary, empty when nothing matched.
sys::Value qzrNSMutableDictionarySeparatedByString(std::string_view text, std::string_view sep, bool decodeurl,
                                                   qzrEmptyValue empty = qzrEmptyValue::Keep);
// The same without decoding.
sys::Value qzrNSMutableDictionarySeparatedByString(std::string_view text, std::string_view sep,
                                                   qzrEmptyValue empty = qzrEmptyValue::Keep);

// Percent-escapes the text in UTF-8 for use as a whole URL: blank, quotation mark, "%", angle
// brackets, backslash, caret, grave accent, braces, vertical bar, control and non-ASCII bytes
// are escaped; "#" and the reserved characters ("&=?/:;@+$,!*'()[]") stay.
std::string qzrencodeURLString(std::string_view text);

// "+" to a blank, then percent escapes read as UTF-8; nothing when an escape is malformed or
// the result is not valid UTF-8.
std::optional<std::string> qzrdecodeURLString(std::string_view text);

// A menu item text split at `sep` into "qzriconname", "qzricontitle", "qzriconmsgtype",
// "qzriconchild" and "qzriconvalue" by position (at most five), with the whole text under
// "qzriconinit". Nothing for an empty text or a comment line (one beginning with ";").
std::optional<sys::Value> qzrPropertySeparatedByString(std::string_view text, std::string_view sep);

// True when a file existed at the path and was removed (a folder is not removed).
bool qzrfiledelete(std::string_view path);

// --- Web-file cache ---

// qzrHttpfilepath of the text with ".d" appended unless it already ends with ".d".
std::string qzrHttpfilepathRSA(std::string_view text);

// A cache path that stays inside the cache folder: no "..", "." or empty component (one
// leading "/" allowed) and no control byte. List keys and request paths are checked with
// it before they name a file.
bool qzrHttpPathIsConfined(std::string_view path);

// Deletes the cache file named by a CRC-list key (which carries ".d"); true when a file
// existed and was removed. A key that is not confined deletes nothing.
bool qzrhttpfiledel(std::string_view key);

// The enciphered types: the path ends with ".htm", ".html", ".css" or ".js" (case counts).
bool qzrhttpfileIsEnc(std::string_view path);

// The MIME type of the path by its lower-cased suffix; "application/binary" for others.
std::string qzrhttpfileExptype(std::string_view path);

// <home>/Library/Documents/HttpServer/Config/qzrhttpopenaccountfile.plist: the CRC list of
// the account-opening web files.
std::string qzrhttpAccountcrcPath();

// The integer value of the key's entry in the web-file CRC list file, 0 when absent.
int32_t qzrhttpfilecrc(std::string_view key);
