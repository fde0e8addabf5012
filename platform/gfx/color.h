// Colours: RGBA components from 0 to 1, or a pattern that tiles an image.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace gfx {

class Image;

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;
  // When set, the colour paints this image tiled from the origin (components unused).
  std::shared_ptr<const Image> pattern;

  static Color rgba(double red, double green, double blue, double alpha = 1) {
    return Color{red, green, blue, alpha, {}};
  }
  // Components 0-255.
  static Color rgb255(int red, int green, int blue, double alpha = 1);
  // Hue, saturation and brightness, each 0-1 (a hue of 1 wraps to 0).
  static Color hsb(double hue, double saturation, double brightness, double alpha = 1);
  // 0xRRGGBB.
  static Color fromHex(std::uint32_t rgb, double alpha = 1);
  // "#RRGGBB", "0xRRGGBB", "RRGGBB", and the same with 8 digits (RRGGBBAA);
  // nothing for other texts.
  static std::optional<Color> fromHexText(std::string_view text);
  static Color grey(double white, double alpha = 1) { return Color{white, white, white, alpha, {}}; }
  static Color patternImage(std::shared_ptr<const Image> image);

  static Color clear() { return grey(0, 0); }
  static Color black() { return grey(0); }
  static Color white() { return grey(1); }
  static Color darkGrey() { return grey(1.0 / 3); }
  static Color grey() { return grey(0.5); }
  static Color lightGrey() { return grey(2.0 / 3); }
  static Color lightText() { return grey(1, 0.6); }
  static Color darkText() { return grey(0); }
  static Color red() { return rgba(1, 0, 0); }
  static Color green() { return rgba(0, 1, 0); }
  static Color blue() { return rgba(0, 0, 1); }
  static Color yellow() { return rgba(1, 1, 0); }
  static Color orange() { return rgba(1, 0.5, 0); }
  static Color cyan() { return rgba(0, 1, 1); }
  static Color magenta() { return rgba(1, 0, 1); }
  static Color purple() { return rgba(0.5, 0, 0.5); }
  static Color brown() { return rgba(0.6, 0.4, 0.2); }
  // The default tint of buttons, bars and segmented controls (0, 100, 210): a blue that reads
  // at 4.5:1 on white and light grey and carries white titles when it fills a control.
  static Color systemBlue() { return rgb255(0, 100, 210); }
  // Hints in empty fields (115, 115, 115): as readable on white as the text a user types.
  static Color placeholderGrey() { return rgb255(115, 115, 115); }
  // The platform's system grey (142, 142, 147).
  static Color systemGrey() { return rgb255(142, 142, 147); }
  static Color groupTableViewBackground() { return rgb255(239, 239, 244); }

  bool isPattern() const { return pattern != nullptr; }
  bool isClear() const { return !pattern && a <= 0; }
  Color withAlpha(double alpha) const;
  // Components as 0-255 integers, truncated (not rounded).
  std::uint32_t toRGB() const;

  bool operator==(const Color& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a && pattern == o.pattern;
  }
};

// WCAG's contrast ratio of two colours taken as opaque (1 to 21).
double contrastRatio(const Color& first, const Color& second);

// White or black, whichever reads better on `background`: the title of a control it fills.
Color titleColorOn(const Color& background);

// `text` as it is when it reaches `ratio` on `background`; else mixed towards white (on a dark
// background) or black (on a light one) until it does. Colours from data (a server's colour
// byte) keep their hue and become readable on the row they are drawn on.
Color readableOn(const Color& text, const Color& background, double ratio = 4.5);

// The text of a disabled field or button: `text` taken half-way towards `background`, so it
// looks dimmed beside an enabled one, then made readable on it as readableOn does. A figure
// shown in a field the customer cannot edit must still be read.
Color dimmedOn(const Color& text, const Color& background, double ratio = 4.5);

}  // namespace gfx
