// Reading a text out of a sys::Value dictionary entry, in the two ways the client reads
// one: a text only, or a text or a whole number (in decimal). Anything else (no dictionary,
// no such key, another kind of value) reads as "".
#pragma once
#include <string>
#include <string_view>

#include "platform/sys/value.h"

namespace sys {

// The text under `key` (the exact key).
std::string dictText(const Value& dict, std::string_view key);
// The text under `key`, or the decimal form of a whole number there.
std::string dictTextOrInteger(const Value& dict, std::string_view key);

// The same readings of a value found some other way (a key looked up ignoring case); a null
// pointer reads as "".
std::string asText(const Value* value);
std::string asTextOrInteger(const Value* value);

}  // namespace sys
