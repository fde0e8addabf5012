// UTF-8 decoding for text measuring and truncation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gfx {

// Code points of a UTF-8 text; each byte that does not start a valid sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view chars);

}  // namespace gfx
