// Property lists (XML and binary) to and from sys::Value, through libplist.
// Mapping: dictionary <-> object, array <-> array, string <-> text, integer <-> integer,
// real <-> real, boolean <-> boolean, data <-> binary; a date reads as a real holding
// seconds since 1970 (there is no date kind in Value, so one is never written). A Value
// holding null cannot be written.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/value.h"

namespace sys {

enum class PlistFormat { Xml, Binary };

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
inline constexpr double kPlistDateEpoch = 978307200.0;

// Either format, told apart by its first bytes; nothing when the bytes are not a whole,
// well-formed property list (a text or key that is not UTF-8 included).
std::optional<Value> parsePlist(std::string_view bytes);
std::optional<Value> readPlist(const std::filesystem::path& path);

// Nothing when the value holds a null (no property-list form), or a text or key holding a
// NUL or bytes that are not UTF-8 (they would not come back as written).
std::optional<std::string> plistBytes(const Value& value, PlistFormat format = PlistFormat::Xml);

// Written atomically (write, then rename); false when the folder is missing or the value
// has no property-list form.
bool writePlist(const std::filesystem::path& path, const Value& value,
                PlistFormat format = PlistFormat::Xml);

// The file's contents when it reads as a dictionary; nothing otherwise.
std::optional<Value> readPlistDictionary(const std::filesystem::path& path);
// The file's contents when it reads as an array; nothing otherwise.
std::optional<Value> readPlistArray(const std::filesystem::path& path);

// The dictionary in the file, or a new empty dictionary when the file is missing, empty or
// holds anything else (files that are created empty before their first write).
Value readPlistDictionaryOrEmpty(const std::filesystem::path& path);

bool isNonEmptyDictionary(const Value& value);

}  // namespace sys
