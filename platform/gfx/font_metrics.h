// Text measuring: the size of a text on one line or wrapped in a width, and line heights.
// Pango measures in real runs; FixedMetrics gives exact, simple numbers for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

namespace gfx {

// How text breaks into lines and what happens to the part that does not fit. The values are
// those the page definitions and views give as numbers.
enum class LineBreakMode {
  WordWrap = 0,
  CharacterWrap = 1,
  Clip = 2,
  TruncatingHead = 3,
  TruncatingTail = 4,
  TruncatingMiddle = 5,
};

enum class TextAlignment {
  Left = 0,
  Center = 1,
  Right = 2,
};

class FontMetrics {
 public:
  virtual ~FontMetrics();

  // The text on one line: width of the widest line, height = lines x line height. Explicit
  // line breaks ("\n", "\r\n", "\r") start new lines; an empty text measures 0 x 0.
  virtual Size measure(std::string_view text, const Font& font) const = 0;
  // The text laid out within constraint.width, broken as the mode says (the truncating
  // modes and Clip break at words, as WordWrap; CharacterWrap breaks anywhere), keeping the
  // lines that fit in constraint.height (always at least one). A constraint of 0 or less
  // means no limit. Width = widest kept line (at most the constraint width), height = kept
  // lines x line height.
  virtual Size measureIn(std::string_view text, const Font& font, Size constraint,
                         LineBreakMode mode) const = 0;
  // Height of the text wrapped in a width without a height limit.
  double wrappedHeight(std::string_view text, const Font& font, double width,
                       LineBreakMode mode = LineBreakMode::WordWrap) const;
  // The height of one line.
  virtual double lineHeight(const Font& font) const = 0;
  // Distance from the top of a line to its baseline.
  virtual double ascent(const Font& font) const = 0;
  // The largest size from font.size down to minimumSize (never below kSmallestTextSize) at
  // which the text fits in width on one line (that lower limit when none does; font.size when
  // it is already at or under it).
  double fittingFontSize(std::string_view text, const Font& font, double width,
                         double minimumSize) const;

  // The metrics in use (Pango unless replaced). Replace only while no one measures (tests in
  // SetUp); nullptr restores Pango.
  static const FontMetrics& current();
  static void setCurrent(std::shared_ptr<const FontMetrics> metrics);
  static std::shared_ptr<const FontMetrics> currentShared();
  // True when current() would answer at once: the metrics are made and no other thread is
  // making them. Never waits.
  static bool currentReady();
  // Makes the current metrics and measures a line of the system font: the drawing libraries
  // are opened and the fonts found and loaded. For a worker at a program's start, so that
  // the first text measured or picture decoded on the main thread does not wait for them.
  static void prepareCurrent();
};

// Measures with Pango and the installed faces Font::installedFamilies names.
class PangoMetrics : public FontMetrics {
 public:
  PangoMetrics();
  ~PangoMetrics() override;
  Size measure(std::string_view text, const Font& font) const override;
  Size measureIn(std::string_view text, const Font& font, Size constraint,
                 LineBreakMode mode) const override;
  double lineHeight(const Font& font) const override;
  double ascent(const Font& font) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Exact metrics for tests, the same for every family and for bold:
// - advance of a character: size x 0.5 for code points below U+1100 (ASCII, Latin, Greek,
//   Cyrillic...), size x 1.0 from U+1100 up (CJK, Hangul, full-width forms);
// - line height: size x 1.25; ascent: size x 1.0;
// - a width or height of 0 or less in a constraint means no limit;
// - lines break at explicit line breaks; WordWrap breaks after a space (the spaces at the
//   break are dropped) or on either side of a wide character, and inside a word only when
//   the word alone is wider than the line; CharacterWrap breaks before the first character
//   that does not fit.
class FixedMetrics : public FontMetrics {
 public:
  static double advance(char32_t ch, double size);

  Size measure(std::string_view text, const Font& font) const override;
  Size measureIn(std::string_view text, const Font& font, Size constraint,
                 LineBreakMode mode) const override;
  double lineHeight(const Font& font) const override { return font.size * 1.25; }
  double ascent(const Font& font) const override { return font.size; }
};

// Installs metrics for the life of the object and puts back the previous ones after.
class ScopedFontMetrics {
 public:
  explicit ScopedFontMetrics(std::shared_ptr<const FontMetrics> metrics);
  ~ScopedFontMetrics();
  ScopedFontMetrics(const ScopedFontMetrics&) = delete;
  ScopedFontMetrics& operator=(const ScopedFontMetrics&) = delete;

 private:
  std::shared_ptr<const FontMetrics> previous_;
};

// The UTF-8 text split into its lines at "\n", "\r\n" and "\r".
std::vector<std::string_view> splitLines(std::string_view text);

}  // namespace gfx
