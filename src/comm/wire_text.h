// Text readings the wire layer needs on request dictionaries: the platform's integer
// reading of a text and lookups that ignore the letter case of keys.
#pragma once
#include <string>
#include <string_view>

#include "platform/sys/value.h"

namespace qzrwire {

// Leading blanks, optional sign, digits up to the first other character; 0 when none;
// saturates at the int range.
int intValue(std::string_view text);
// The integer of a text or number value; 0 for other kinds.
int intOfValue(const sys::Value& value);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The exact key's value, else the value of a key equal to it ignoring case (keys walked
// from the last to the first; the first equal one wins); nullptr when none.
const sys::Value* findIgnoringCase(const sys::Value& dict, std::string_view key);

bool isValidUtf8(std::string_view text);

// Upper-cased form of a field name.
std::string upper(std::string_view text);

// text without white space and line breaks (Unicode's) at both ends.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

}  // namespace qzrwire
