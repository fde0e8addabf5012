// The application's colour notation: "r,g,b" texts on 0-255, 0xRRGGBB integers, a 3-3-2
// byte palette, and inverse colours; free functions over gfx::Color.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/color.h"

// 3-3-2 palette: red ((c>>5)&7)*36-16, green ((c>>2)&7)*36-16, blue (c&3)*84-40, over 255;
// negative components are taken as 0.
gfx::Color colorWithChar(std::int8_t c);
gfx::Color colorWithRGBULong(std::uint32_t rgb);
// "r,g,b": a missing part counts 255, a part that is not a number 0; a fourth part is ignored.
gfx::Color colorWithQzrRGBStr(std::string_view text);
gfx::Color colorXORWithQzrRGBStr(std::string_view text);
// 1 - each component, alpha kept; a pattern colour is returned as it is.
gfx::Color colorXORUIColor(const gfx::Color& color);

// Sets 0,0,0,1 first; answers whether the components could be read (not for patterns).
bool getQzrRed(const gfx::Color& color, double* red, double* green, double* blue, double* alpha);
// Channels as component*255 truncated; 0xFFFFFF / "" when the components cannot be read.
std::uint32_t colorToRGBULong(const gfx::Color& color);
std::string colorToRGBStr(const gfx::Color& color);
