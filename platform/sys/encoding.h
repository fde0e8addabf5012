// Conversions between UTF-8 texts and the byte encodings the servers use: GB18030 (names in
// packed quote records), GBK (the older protocol's code page), UTF-16 and 7-bit ASCII.
// Every conversion answers nothing when its input cannot be converted whole.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// UTF-8 text to GB18030 bytes, at most maxBytes of them: a character cut at the limit stays
// cut, as when a fixed-size field is filled. Nothing for invalid UTF-8.
std::optional<std::string> encodeGB18030(std::string_view text,
                                         std::size_t maxBytes = std::string_view::npos);
// GB18030 bytes to UTF-8; NUL bytes stay in the text as NUL characters; nothing when a
// byte sequence is invalid or cut.
std::optional<std::string> decodeGB18030(std::string_view bytes);

std::optional<std::string> encodeGBK(std::string_view text);   // nothing if not representable
std::optional<std::string> decodeGBK(std::string_view bytes);

// UTF-16 bytes to UTF-8: a byte-order mark decides the order and is dropped; without one the
// bytes are little-endian. Nothing for an odd length or a lone surrogate.
std::optional<std::string> decodeUtf16(std::string_view bytes);
std::string encodeUtf16LE(std::string_view text);

// 7-bit ASCII: nothing when any byte is 0x80 or above (both ways: ASCII is UTF-8).
std::optional<std::string> encodeAscii(std::string_view text);
std::optional<std::string> decodeAscii(std::string_view bytes);

// UTF-8 text to Mac OS Roman bytes; nothing when a character has no Mac OS Roman form.
std::optional<std::string> encodeMacRoman(std::string_view text);

}  // namespace sys
