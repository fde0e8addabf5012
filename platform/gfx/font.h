// A font as the application names it (family, size, bold), and the installed faces it maps
// to for drawing and measuring.
#pragma once

#include <string>
#include <string_view>

namespace gfx {

// The smallest size text is shrunk to when it must fit a width (a label, a field, a grid cell,
// the ladder's figures); the layout audit reports text drawn smaller than this.
inline constexpr double kSmallestTextSize = 9;

struct Font {
  // The family as the application named it, without a "-Bold" suffix ("HelveticaNeue").
  std::string family = "HelveticaNeue";
  double size = 12;
  bool bold = false;

  // The platform's system font (and its bold face).
  static Font system(double size);
  static Font boldSystem(double size);
  // A font by the platform's face name: "HelveticaNeue", "HelveticaNeue-Bold", ...; a
  // "-Bold" suffix selects the bold face. Unknown names draw with the default face.
  static Font named(std::string_view name, double size);

  // The platform face name: the family, with "-Bold" for the bold face.
  std::string name() const;
  Font withSize(double newSize) const;
  // The installed families (a Pango family list) this font draws with. Every mapping ends in
  // the CJK-capable face so Chinese text always has glyphs.
  std::string installedFamilies() const;

  bool operator==(const Font&) const = default;
};

// The system font's family name as the application sees it.
inline constexpr std::string_view kSystemFontFamily = ".SFUIText";
// The CJK-capable face every font falls back to (package fonts-wqy-microhei).
inline constexpr std::string_view kCjkFamily = "WenQuanYi Micro Hei";

}  // namespace gfx
