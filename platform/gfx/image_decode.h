// Decoders of JPEG (libjpeg-turbo) and GIF (giflib) bytes into Cairo ARGB32 surfaces; PNG
// goes through Cairo itself. Included by .cpp files of the drawing library only.
#pragma once

#include <string_view>

#include "platform/gfx/drawing_libraries.h"

namespace gfx::decode {

// Pictures larger than this many pixels are refused before anything is allocated.
inline constexpr long long kMaxDecodedPixels = 32LL * 1024 * 1024;

// Checks PNG bytes whole without decoding them into pixels: the signature, the header (a
// size Cairo can hold, a known colour type and depth), each critical chunk's CRC, a palette
// where one is needed, and image data that inflates to at least the rows the header asks
// for. On success sets the size in pixels. The bytes that pass decode later as they would
// have at once.
bool pngIsWhole(std::string_view bytes, int* width, int* height);

bool isJpeg(std::string_view bytes);
bool isGif(std::string_view bytes);

// A new surface, or nullptr when the bytes do not decode: a broken or truncated file, or one
// larger than the cap. A GIF gives its first frame on its logical screen.
cairo_surface_t* jpegSurface(std::string_view bytes);
cairo_surface_t* gifSurface(std::string_view bytes);

}  // namespace gfx::decode
