/*
 * Keeps the one set of text metrics the program measures with, and holds the simple fixed-width
 * implementation beside it. The shared slot is read and written only under its mutex and is filled
 * with Pango metrics on first use; a scoped object can swap in others and put the old ones back.
 * Height-in-width and shrink-to-fit are built on the virtual measuring calls, so they follow
 * whichever metrics are installed. The fixed metrics split text into paragraphs at explicit
 * breaks, break each into line widths, then derive the size from those.
 */
#include "platform/gfx/font_metrics.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/sys/utf8.h"

namespace gfx {

namespace {

// A local static is made on first use, so metrics can be asked for even while other static objects
// are being constructed. It guards currentSlot.
std::mutex& currentMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const FontMetrics>& currentSlot() {
  static std::shared_ptr<const FontMetrics> slot;
  return slot;
}

// Absorbs rounding in summed widths, so text exactly as wide as its limit still counts as fitting.
constexpr double kEpsilon = 1e-9;

}  // namespace

FontMetrics::~FontMetrics() = default;

double FontMetrics::wrappedHeight(std::string_view text, const Font& font, double width,
                                  LineBreakMode mode) const {
  // A height of 0 means unlimited, so every wrapped line counts.
  return measureIn(text, font, Size{width, 0}, mode).height;
}

double FontMetrics::fittingFontSize(std::string_view text, const Font& font, double width,
                                    double minimumSize) const {
  // Shrinking stops at the smallest readable size, whatever the caller allows.
  minimumSize = std::max(minimumSize, kSmallestTextSize);
  double full = measure(text, font).width;
  if (full <= width + kEpsilon || font.size <= minimumSize) return font.size;
  // Scales in proportion: size 20, measured 100 wide for a width of 80, gives 16. For a width of
  // 30 it gives 6, which the lower limit raises to at least 9.
  double candidate = std::max(minimumSize, font.size * width / full);
  // Text width is close to proportional to the size; step down where hinting or kerning
  // make it a little wider.
  while (candidate > minimumSize &&
         measure(text, font.withSize(candidate)).width > width + kEpsilon) {
    // The limit ends the loop, and it is returned even when the text is still too wide there.
    candidate = std::max(minimumSize, candidate - 0.5);
  }
  return candidate;
}

const FontMetrics& FontMetrics::current() {
  std::lock_guard lock(currentMutex());
  auto& slot = currentSlot();
  // Made while the lock is held, so threads arriving meanwhile wait and then share the same
  // object.
  if (!slot) slot = std::make_shared<PangoMetrics>();
  return *slot;
}

bool FontMetrics::currentReady() {
  // A lock held by another thread, even briefly, reads as not ready; the answer may be a false no
  // but the call never blocks.
  std::unique_lock lock(currentMutex(), std::try_to_lock);
  return lock.owns_lock() && currentSlot() != nullptr;
}

void FontMetrics::prepareCurrent() { current().lineHeight(Font::system(12)); }

std::shared_ptr<const FontMetrics> FontMetrics::currentShared() {
  // Fills an empty slot first. It must run before the lock below, because current() takes the same
  // non-recursive mutex.
  current();
  std::lock_guard lock(currentMutex());
  return currentSlot();
}

void FontMetrics::setCurrent(std::shared_ptr<const FontMetrics> metrics) {
  std::lock_guard lock(currentMutex());
  // A null pointer empties the slot, and the next current() then makes new Pango metrics.
  currentSlot() = std::move(metrics);
}

// Reading the previous metrics creates the Pango ones if none were in use. Nested objects must end
// in reverse order, or an older set is put back too early.
ScopedFontMetrics::ScopedFontMetrics(std::shared_ptr<const FontMetrics> metrics)
    : previous_(FontMetrics::currentShared()) {
  FontMetrics::setCurrent(std::move(metrics));
}

ScopedFontMetrics::~ScopedFontMetrics() { FontMetrics::setCurrent(std::move(previous_)); }

// The views point into the caller's text, which must outlive them. There is always at least one
// line, and a final break adds an empty one: "a\r\n" gives "a" and "".
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

// ---- FixedMetrics ----

namespace {

bool isWide(char32_t ch) { return ch >= 0x1100; }
bool isSpace(char32_t ch) { return ch == U' ' || ch == U'\t'; }

// Widths of the lines one paragraph breaks into.
std::vector<double> breakParagraph(const std::u32string& chars, double size, double width,
                                   LineBreakMode mode) {
  std::vector<double> lines;
  auto adv = [size](char32_t ch) { return FixedMetrics::advance(ch, size); };
  // An empty paragraph still takes up one line of height.
  if (chars.empty()) return {0.0};
  bool limited = width > 0;

  if (mode == LineBreakMode::CharacterWrap) {
    double line = 0;
    bool any = false;
    for (char32_t ch : chars) {
      double a = adv(ch);
      // The any flag puts at least one character on each line, so one wider than the limit cannot
      // stall the wrapping. At size 10 and width 12, "abcd" gives lines of 10 and 10.
      if (limited && any && line + a > width + kEpsilon) {
        lines.push_back(line);
        line = 0;
        any = false;
      }
      line += a;
      any = true;
    }
    lines.push_back(line);
    return lines;
  }

  // Word wrap: segments are a wide character or a run of narrow characters, each with the
  // spaces that follow it. Spaces at the start of a paragraph belong to the first segment.
  double line = 0;        // visible width of the current line
  // Added to the width only when another segment joins the line, so spaces at a break or at the
  // end are not counted. At size 10 and width 30, "ab cd ef" gives 25 and 10.
  double pending = 0;     // spaces after the last segment on the line
  bool lineUsed = false;  // the current line holds at least one segment
  std::size_t i = 0;
  while (i < chars.size()) {
    std::size_t bodyStart = i;
    double body = 0;
    if (isWide(chars[i])) {
      body = adv(chars[i]);
      ++i;
    } else {
      bool sawText = false;
      // Spaces count as part of the body until text is seen, which keeps a paragraph's indent.
      // Later spaces never start a segment, because the loop below has already consumed them.
      while (i < chars.size() && !isWide(chars[i]) && !(isSpace(chars[i]) && sawText)) {
        sawText = sawText || !isSpace(chars[i]);
        body += adv(chars[i]);
        ++i;
      }
    }
    std::size_t bodyEnd = i;
    double trail = 0;
    while (i < chars.size() && isSpace(chars[i])) {
      trail += adv(chars[i]);
      ++i;
    }

    if (limited && lineUsed && line + pending + body > width + kEpsilon) {
      lines.push_back(line);
      line = 0;
      pending = 0;
      lineUsed = false;
    }
    if (limited && !lineUsed && body > width + kEpsilon) {
      // A word wider than the line breaks by character.
      double part = 0;
      bool any = false;
      for (std::size_t k = bodyStart; k < bodyEnd; ++k) {
        double a = adv(chars[k]);
        if (any && part + a > width + kEpsilon) {
          lines.push_back(part);
          part = 0;
          any = false;
        }
        part += a;
        any = true;
      }
      // The leftover piece stays open, so following words can join it: at size 10 and width 12,
      // "abcde" gives 10 and 10, with 5 carried on.
      line = part;
    } else {
      line += pending + body;
    }
    pending = trail;
    lineUsed = true;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

double FixedMetrics::advance(char32_t ch, double size) {
  return isWide(ch) ? size : size * 0.5;
}

Size FixedMetrics::measure(std::string_view text, const Font& font) const {
  if (text.empty()) return {};
  double widest = 0;
  std::size_t count = 0;
  for (std::string_view line : splitLines(text)) {
    double w = 0;
    for (char32_t ch : sys::decodeUtf8(line)) w += advance(ch, font.size);
    widest = std::max(widest, w);
    ++count;
  }
  return {widest, static_cast<double>(count) * lineHeight(font)};
}

Size FixedMetrics::measureIn(std::string_view text, const Font& font, Size constraint,
                             LineBreakMode mode) const {
  if (text.empty()) return {};
  std::vector<double> widths;
  for (std::string_view paragraph : splitLines(text)) {
    auto lines = breakParagraph(sys::decodeUtf8(paragraph), font.size, constraint.width, mode);
    widths.insert(widths.end(), lines.begin(), lines.end());
  }
  double lh = lineHeight(font);
  std::size_t kept = widths.size();
  if (constraint.height > 0) {
    auto fit = static_cast<std::size_t>(std::floor(constraint.height / lh + kEpsilon));
    // At size 12 a line is 15 high, so a height of 40 keeps 2 lines and a height of 10 still keeps
    // 1. The lower bound also keeps the range searched below from being empty.
    kept = std::clamp<std::size_t>(fit, 1, widths.size());
  }
  double widest = *std::max_element(widths.begin(), widths.begin() + kept);
  // A single character wider than the limit can overflow its line; the reported width is capped
  // all the same.
  if (constraint.width > 0) widest = std::min(widest, constraint.width);
  return {widest, static_cast<double>(kept) * lh};
}

}  // namespace gfx
