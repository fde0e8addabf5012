/*
 * Builds colours from byte, hue and hex values, and adjusts text colours until they stand out from
 * a background. Hex text is parsed into one word, which fromHex splits into bytes and rgb255
 * scales to 0-1. The readability functions all rest on contrastRatio: titleColorOn picks white or
 * black with it, readableOn steps towards that pick, and dimmedOn fades the text first and then
 * hands the result to readableOn.
 */
#include "platform/gfx/color.h"

#include <algorithm>
#include <cmath>

namespace gfx {

Color Color::rgb255(int red, int green, int blue, double alpha) {
  return rgba(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::hsb(double hue, double saturation, double brightness, double alpha) {
  // Keeping only the fraction wraps the hue both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  double h = hue - std::floor(hue);
  double s = std::clamp(saturation, 0.0, 1.0);
  double v = std::clamp(brightness, 0.0, 1.0);
  // The whole part picks one of six hue ranges and the fraction f blends inside it. Hue 0.5 at
  // full saturation and brightness gives sector 3, f 0, p 0 and q 1, so case 3 returns (0, 1, 1),
  // cyan.
  double sector = h * 6;
  int i = static_cast<int>(std::floor(sector)) % 6;
  double f = sector - std::floor(sector);
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return rgba(v, t, p, alpha);
    case 1: return rgba(q, v, p, alpha);
    case 2: return rgba(p, v, t, alpha);
    case 3: return rgba(p, q, v, alpha);
    case 4: return rgba(t, p, v, alpha);
    default: return rgba(v, p, q, alpha);
  }
}

Color Color::fromHex(std::uint32_t rgb, double alpha) {
  return rgb255((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

std::optional<Color> Color::fromHexText(std::string_view text) {
  if (text.starts_with('#')) {
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  // Eight digits fill 32 bits exactly, so this check also keeps the loop below from overflowing
  // value.
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char ch : text) {
    int digit;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (text.size() == 6) return fromHex(value);
  // The last two digits are alpha: "11223380" gives 0x112233 with alpha 128/255, about 0.5.
  return fromHex(value >> 8, (value & 0xff) / 255.0);
}

Color Color::patternImage(std::shared_ptr<const Image> image) {
  Color c = grey(0, 1);
  c.pattern = std::move(image);
  return c;
}

Color Color::withAlpha(double alpha) const {
  Color c = *this;
  c.a = alpha;
  return c;
}

std::uint32_t Color::toRGB() const {
  auto part = [](double v) {
    // Without the clamp a component above 1 would spill into its neighbour's byte once shifted.
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0);
  };
  return (part(r) << 16) | (part(g) << 8) | part(b);
}

namespace {
// sRGB channel to linear light, as WCAG defines relative luminance.
double linearLight(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
double luminance(const Color& c) {
  return 0.2126 * linearLight(c.r) + 0.7152 * linearLight(c.g) + 0.0722 * linearLight(c.b);
}
}  // namespace

double contrastRatio(const Color& first, const Color& second) {
  const double l1 = luminance(first), l2 = luminance(second);
  // The 0.05 terms keep the divisor above zero for black; white against black gives 1.05 / 0.05 =
  // 21.
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

Color readableOn(const Color& text, const Color& background, double ratio) {
  if (text.isPattern() || background.isPattern() || contrastRatio(text, background) >= ratio) return text;
  const Color toward = titleColorOn(background);
  constexpr int kSteps = 40;
  Color mixed = text;
  // Each step mixes from the original text, so step 40 arrives at white or black. That end colour
  // is returned even if a high ratio is still not met.
  for (int step = 1; step <= kSteps && contrastRatio(mixed, background) < ratio; ++step) {
    const double t = static_cast<double>(step) / kSteps;
    mixed = Color::rgba(text.r + (toward.r - text.r) * t, text.g + (toward.g - text.g) * t,
                        text.b + (toward.b - text.b) * t, text.a);
  }
  return mixed;
}

Color dimmedOn(const Color& text, const Color& background, double ratio) {
  if (text.isPattern() || background.isPattern()) return text.withAlpha(text.a * 0.5);
  // Over an opaque background the half-way colour is what half the alpha would show.
  const double a = std::clamp(text.a, 0.0, 1.0);
  // Alpha is folded into the colour here, so the result is opaque. Black at alpha 0.5 on white is
  // seen as 0.5 grey, and half becomes 0.75 grey before readableOn darkens it.
  const Color seen = Color::rgba(background.r + (text.r - background.r) * a, background.g + (text.g - background.g) * a,
                                 background.b + (text.b - background.b) * a);
  const Color half = Color::rgba((seen.r + background.r) / 2, (seen.g + background.g) / 2, (seen.b + background.b) / 2);
  return readableOn(half, background, ratio);
}

Color titleColorOn(const Color& background) {
  return contrastRatio(Color::white(), background) >= contrastRatio(Color::black(), background) ? Color::white()
                                                                                                : Color::black();
}

}  // namespace gfx
