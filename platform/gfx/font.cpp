#include "platform/gfx/font.h"

#include <string>

namespace gfx {

namespace {

constexpr std::string_view kBoldSuffix = "-Bold";

}  // namespace

Font Font::system(double size) { return Font{std::string(kSystemFontFamily), size, false}; }

Font Font::boldSystem(double size) { return Font{std::string(kSystemFontFamily), size, true}; }

Font Font::named(std::string_view name, double size) {
  bool bold = false;
  if (name.ends_with(kBoldSuffix)) {
    name.remove_suffix(kBoldSuffix.size());
    bold = true;
  }
  return Font{std::string(name), size, bold};
}

std::string Font::name() const { return bold ? family + std::string(kBoldSuffix) : family; }

Font Font::withSize(double newSize) const {
  Font f = *this;
  f.size = newSize;
  return f;
}

std::string Font::installedFamilies() const {
  // The application's faces (Helvetica Neue, the system face) are sans-serif: the CJK face's
  // own Latin glyphs are of that kind and keep Latin and Chinese on one baseline, so it comes
  // first; DejaVu Sans covers what it lacks.
  if (family.starts_with("Courier") || family.starts_with("Menlo")) {
    return "DejaVu Sans Mono, " + std::string(kCjkFamily) + ", monospace";
  }
  return std::string(kCjkFamily) + ", DejaVu Sans, sans-serif";
}

}  // namespace gfx
