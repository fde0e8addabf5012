// Plain helpers every part of the client uses: lookups in the resource bundles, files and
// property lists in the Documents folder with their fallbacks to the resources, a search
// in a text array, date formatting, the error log file and the short source-file name
// used in log heads, and the two process-wide values they depend on (log mask, brand
// bundle name). The zlib wrappers and the stream cipher are in core/qzr_compress.h.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/value.h"

// Log mask bits: 1 errors to the log file, 2 errors to the console, 4 traffic, 8 details.
inline constexpr int kQzrLogToFile = 1;
inline constexpr int kQzrLogErrors = 2;
inline constexpr int kQzrLogTraffic = 4;
inline constexpr int kQzrLogDetails = 8;

// The process-wide log mask: 3 at load.
int qzrLogMask();
void qzrSetLogMask(int mask);

// The brand resource bundle's name: "qzr_iphone" at load.
std::string qzrBundleName();
void qzrSetBundleName(std::string name);

// Log mask and brand bundle name back to their values at load.
void qzrResetUtilityGlobals();

// The folder of the brand bundle that holds the tablet's versions of resources, laid out as
// the bundle itself ("ipad/plist", "ipad/image").
inline constexpr std::string_view kQzrTabletOverlayFolder = "ipad";

// Path of "name.type" in `folder` of the brand bundle, else of the generic bundle "qzr";
// nothing when neither has it. On a tablet the brand bundle's tablet overlay is asked first.
std::optional<std::string> qzrBundleResourcePath(std::string_view name, std::string_view type,
                                                 std::string_view folder);
// qzrBundleResourcePath(name, "plist", "plist").
std::optional<std::string> qzrBundlePlistPath(std::string_view name);

// Path of the file in the Documents folder when it exists. When missing: with log bit 8 the
// Documents path is printed; nothing without `create`; with it, the Documents folder and an
// empty file are made and the path returned. A name that would leave the folder (absolute,
// "..") gives nothing.
std::optional<std::string> qzrDocumentPath(std::string_view fileName, bool create);

// Writes a dictionary or array atomically as a property list to Documents/fileName (the
// folder made first); true when written.
bool qzrWriteDocumentFile(const sys::Value& data, std::string_view fileName);
// The same write done on a background queue (sys::writeFileAtomicLater); false, with nothing
// written, when the value has no property-list form or the folder cannot be made.
bool qzrWriteDocumentFileLater(const sys::Value& data, std::string_view fileName);

// The dictionary in Documents/fileName; nothing when missing, unreadable or not a dictionary.
std::optional<sys::Value> qzrReadDocumentDictionary(std::string_view fileName);

// qzrDocumentPath of name + ".plist"; nothing for an empty name.
std::optional<std::string> qzrDocumentPlistPath(std::string_view name, bool create);

// Writes Documents/name.plist atomically (the file made first); false for a value of the
// wrong kind or when there is no path.
bool qzrSaveDictionaryPlist(const sys::Value& dict, std::string_view name);
bool qzrSaveArrayPlist(const sys::Value& array, std::string_view name);

// The first dictionary (array) found in: Documents/name.plist, the bundles' "plist" folder
// (qzrBundlePlistPath), the name itself taken as a path. Nothing for an empty name or when
// all fail.
std::optional<sys::Value> qzrLoadDictionaryPlist(std::string_view name);
std::optional<sys::Value> qzrLoadArrayPlist(std::string_view name);

// Rewrites a text file of CR LF lines "key=value" (the older configuration files): the value
// of every line keyed `key` (up to the next "=", as the readers take it) becomes
// `edit(value)`; every other byte stays. The file is written only when a value changed.
void qzrRewriteKeyValueFile(const std::filesystem::path& path, std::string_view key,
                            const std::function<std::string(const std::string&)>& edit);
// Empties every line keyed `key` after its "=" (a secret leaves the file whole, whatever
// "=" it held).
void qzrBlankKeyValueFile(const std::filesystem::path& path, std::string_view key);

// Index of the first element that is a text equal to `text` (exact); -1 for an array that
// is empty or no array, or when none matches.
long qzrIndexOfString(const sys::Value& array, std::string_view text);
long qzrIndexOfString(const std::vector<std::string>& array, std::string_view text);

// The moment (seconds since 1970; 0 = now) in the device's time zone with a fixed Gregorian
// locale, by the date pattern (nothing = "yMdHms").
std::string qzrFormatDate(std::optional<std::string_view> format, double seconds);
// The leading integer of qzrFormatDate, for single fields ("e" weekday, "H" hour, "m" minute).
int qzrFormatDateInt(std::optional<std::string_view> format, double seconds);

// With flag 0 nothing happens. Otherwise the message is echoed to the console under log bit
// 8 and appended to the log file Documents/qzrlog.plist as "<br><time>\r\n<message>\r\n";
// a log file longer than 2,097,152 bytes is emptied first. Answers the message.
std::string qzrWriteLog(std::string_view message, int flag);

// The part of a source path after its last "/" and before the last "." that follows it;
// the whole text when it has neither; nothing for a null text. The result always owns its
// bytes, whatever `copy` says.
std::optional<std::string> qzrFileStem(const char* text, bool copy = true);

// "File=<stem>\r\nFunction=<function>\r\nLine=<line>\r\n", the head of logged errors.
std::string qzrErrorLogHead(const char* sourcePath, std::string_view function, int line);
