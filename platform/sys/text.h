// Text helpers with a touch platform's rules, which stored values and answers rely on: numbers
// and flags read from the start of a text, lengths and indexes in UTF-16 units, splitting, trimming, case handling and UTF-8
// validation. Texts are UTF-8 std::string throughout.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/value.h"

namespace sys {

// Number and flag readings. Leading white space (Unicode blanks and line ends) is skipped,
// then an optional "+" or "-", then ASCII digits up to the first other character; 0 when
// there are no digits. Other scripts' digits ("٣") are not digits here.
int intValue(std::string_view text);              // clamps to INT_MIN / INT_MAX on overflow
long long longLongValue(std::string_view text);   // clamps to LLONG_MIN / LLONG_MAX
// Decimal number with optional fraction and exponent ("1e3" is 1000); HUGE_VAL on overflow,
// 0 when the text does not start with a number. No hex, "inf" or "nan".
double doubleValue(std::string_view text);
// True for a leading "Y", "y", "T", "t" or digit 1-9, after blanks, one optional sign and
// any zeros ("-0" is false, "007" and "+5" are true).
bool boolValue(std::string_view text);

// The same readings of a value: numbers and booleans convert (reals truncate toward zero),
// texts are read as above, anything else gives 0 / false.
int intValue(const Value& value);
long long longLongValue(const Value& value);
double doubleValue(const Value& value);
bool boolValue(const Value& value);

// Texts given as std::string or C strings take the text rules (without these, both
// overloads above would fit).
inline int intValue(const std::string& text) { return intValue(std::string_view(text)); }
inline int intValue(const char* text) { return intValue(std::string_view(text ? text : "")); }
inline long long longLongValue(const std::string& text) {
  return longLongValue(std::string_view(text));
}
inline long long longLongValue(const char* text) {
  return longLongValue(std::string_view(text ? text : ""));
}
inline double doubleValue(const std::string& text) { return doubleValue(std::string_view(text)); }
inline double doubleValue(const char* text) {
  return doubleValue(std::string_view(text ? text : ""));
}
inline bool boolValue(const std::string& text) { return boolValue(std::string_view(text)); }
inline bool boolValue(const char* text) { return boolValue(std::string_view(text ? text : "")); }

// UTF-16 view of UTF-8 texts. Each byte of an invalid UTF-8 sequence counts as one unit
// (it would be one replacement character).
std::size_t utf16Length(std::string_view text);
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);  // lone surrogates become U+FFFD
// Byte offset of a UTF-16 index. An index inside a character (the second half of a
// surrogate pair) rounds down to the character's start; past the end gives text.size().
std::size_t utf16ToByteOffset(std::string_view text, std::size_t utf16Index);
// Substrings by UTF-16 positions; positions are clamped to the text and rounded down to
// character boundaries, so no character is ever cut in half.
std::string utf16Substring(std::string_view text, std::size_t start,
                           std::size_t length = std::string_view::npos);
std::string utf16SubstringTo(std::string_view text, std::size_t end);      // [0, end)
std::string utf16SubstringFrom(std::string_view text, std::size_t start);  // [start, end)
// The UTF-16 unit at an index (0 when out of range).
char16_t utf16At(std::string_view text, std::size_t utf16Index);
// UTF-16 position of the first occurrence of needle; nothing when absent or needle empty.
std::optional<std::size_t> utf16Find(std::string_view text, std::string_view needle);

// Splits at every occurrence of sep, keeping empty pieces: "a|b|" gives "a", "b", "".
// An empty text gives one empty piece; an empty separator gives the whole text.
std::vector<std::string> split(std::string_view text, std::string_view sep);
// Replaces every occurrence of from (non-empty) with to.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Characters (code points) trimmed by trimWhitespace: blanks and line ends.
inline constexpr std::string_view kWhitespaceAndNewlines =
    " \t\n\v\f\r\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83"
    "\xE2\x80\x84\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A"
    "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80";
// Removes from both ends every character contained in chars (a UTF-8 set of characters).
std::string trim(std::string_view text, std::string_view chars);
std::string trimWhitespace(std::string_view text);

// Case-insensitive comparison with Unicode case folding (ASCII fast path).
int compareIgnoreCase(std::string_view a, std::string_view b);  // <0, 0, >0
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Locale-independent full Unicode case mapping ("ß" upper-cases to "SS").
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
// ASCII-only case handling for protocol and markup texts (schemes, tag and field names):
// other bytes stay as they are, so offsets into the text stay valid.
std::string asciiLower(std::string_view text);
bool startsWithIgnoringAsciiCase(std::string_view text, std::size_t at, std::string_view word);
// Offset of the first occurrence of word at or after from; npos when none.
std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view word, std::size_t from = 0);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool isValidUtf8(std::string_view bytes);

}  // namespace sys
