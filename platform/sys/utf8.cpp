/*
 * Converts whole texts with the header's one-character codec.
 */
#include "platform/sys/utf8.h"

namespace sys {

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decodeUtf8Char(text, pos);
    out.push_back(c.cp);
    // At least 1 even for an invalid byte, so the loop always ends.
    pos += c.bytes;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t cp : chars) appendUtf8(out, cp);
  return out;
}

}  // namespace sys
