/*
 * Converts between gfx::Color and a palette byte, a packed integer or a comma-separated text, and
 * inverts colours. Text input goes through readRGB, and both outputs take their components from
 * getQzrRed, whose one pattern check serves them. No state is kept between calls.
 */
#include "core/color_ext.h"

#include <algorithm>

#include "platform/sys/text.h"

namespace {
double channel(int value) { return std::max(0, value) / 255.0; }

// r, g, b of an "r,g,b" text by the notation's rules.
void readRGB(std::string_view text, int rgb[3]) {
  auto parts = sys::split(text, ",");
  // Empty text counts as no parts, whatever split gives for it, so all three channels become 255.
  if (text.empty()) parts.clear();
  for (int i = 0; i < 3; ++i)
    rgb[i] = i < static_cast<int>(parts.size()) ? sys::intValue(parts[static_cast<std::size_t>(i)]) : 255;
}

int truncated255(double component) { return static_cast<int>(component * 255); }
}  // namespace

gfx::Color colorWithChar(std::int8_t c) {
  // The masks drop the sign bits a negative c brings in: for c = -32, red is 7 * 36 - 16 = 236,
  // while green and blue come out as -16 and -40, which channel raises to 0.
  int r = ((c >> 5) & 7) * 36 - 16;
  int g = ((c >> 2) & 7) * 36 - 16;
  int b = (c & 3) * 84 - 40;
  return gfx::Color::rgba(channel(r), channel(g), channel(b), 1);
}

gfx::Color colorWithRGBULong(std::uint32_t rgb) {
  return gfx::Color::rgba(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, 1);
}

gfx::Color colorWithQzrRGBStr(std::string_view text) {
  int rgb[3];
  readRGB(text, rgb);
  return gfx::Color::rgba(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1);
}

gfx::Color colorXORWithQzrRGBStr(std::string_view text) {
  int rgb[3];
  readRGB(text, rgb);
  return gfx::Color::rgba((255 - rgb[0]) / 255.0, (255 - rgb[1]) / 255.0, (255 - rgb[2]) / 255.0, 1);
}

gfx::Color colorXORUIColor(const gfx::Color& color) {
  if (color.isPattern()) return color;
  return gfx::Color::rgba(1 - color.r, 1 - color.g, 1 - color.b, color.a);
}

bool getQzrRed(const gfx::Color& color, double* red, double* green, double* blue, double* alpha) {
  double r = 0, g = 0, b = 0, a = 1;
  bool ok = !color.isPattern();
  if (ok) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
  }
  // Outputs are written even when the answer is false; a null pointer skips that component.
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
  if (alpha) *alpha = a;
  return ok;
}

std::uint32_t colorToRGBULong(const gfx::Color& color) {
  double r, g, b, a;
  if (!getQzrRed(color, &r, &g, &b, &a)) return 0xFFFFFF;
  // Without the clamp a component of 2.0 would give 510, which needs nine bits and would spill
  // into the neighbouring channel.
  auto ch = [](double c) { return static_cast<std::uint32_t>(std::clamp(truncated255(c), 0, 255)); };
  return (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

std::string colorToRGBStr(const gfx::Color& color) {
  double r, g, b, a;
  if (!getQzrRed(color, &r, &g, &b, &a)) return {};
  return std::to_string(truncated255(r)) + "," + std::to_string(truncated255(g)) + "," +
         std::to_string(truncated255(b));
}
