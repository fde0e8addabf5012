/*
 * Measures and draws a label's text, shrinking a single line to the width when asked. The setters
 * store a value and mark the view for redrawing where needed, and those that affect fitting also
 * invalidate fit_. Drawing runs from drawRect through drawTextInRect, which takes one path for a
 * single line and another, by way of textRectForBounds, for several.
 */
#include "platform/ui/label.h"

#include <algorithm>

#include "platform/gfx/context.h"

namespace ui {

Label::Label() : Label(gfx::Rect()) {}

Label::Label(gfx::Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(std::string text) {
  if (text != text_) {
    text_ = std::move(text);
    fit_.valid = false;
  }
  setNeedsDisplay();
}

void Label::setFont(gfx::Font font) {
  font_ = std::move(font);
  fit_.valid = false;
  setNeedsDisplay();
}

// The scale factor wins over the absolute minimum: a 20 point font with scale 0.5 may shrink to
// 10. With neither set the result is the font's own size, which leaves no room to shrink.
double Label::minimumSizeForShrink() const {
  if (minimumScale_ > 0) return font_.size * minimumScale_;
  if (minimumFontSize_ > 0) return minimumFontSize_;
  return font_.size;
}

double Label::fittedFontSize() const { return fittedFontSizeIn(bounds().size.width); }

double Label::fittedFontSizeIn(double width) const {
  if (!adjusts_ || lines_ != 1) return font_.size;
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  // One result is kept, so asking for another width or under other metrics measures again and
  // replaces it.
  if (!fit_.valid || fit_.width != width || fit_.metrics != &metrics) {
    fit_.size = metrics.fittingFontSize(text_, font_, width, minimumSizeForShrink());
    fit_.metrics = &metrics;
    fit_.width = width;
    fit_.valid = true;
  }
  return fit_.size;
}

gfx::Rect Label::textRectForBounds(gfx::Rect bounds, int numberOfLines) const {
  const auto& m = gfx::FontMetrics::current();
  gfx::Font f = font_.withSize(fittedFontSize());
  double maxHeight = numberOfLines > 0 ? numberOfLines * m.lineHeight(f) : 0;
  if (bounds.size.height > 0) {
    // Zero means no height limit. Two lines of 20 in bounds 30 high are limited to 30, and in
    // bounds 50 high to 40.
    maxHeight = maxHeight > 0 ? std::min(maxHeight, bounds.size.height) : bounds.size.height;
  }
  gfx::Size s = numberOfLines == 1
                    ? gfx::Size{std::min(m.measure(text_, f).width, bounds.size.width),
                                text_.empty() ? 0 : m.lineHeight(f)}
                    : m.measureIn(text_, f, {bounds.size.width, maxHeight}, lineBreak_);
  return gfx::Rect(bounds.origin.x, bounds.origin.y, s.width, s.height);
}

// A single line reports its full width at the unshrunk font size, whatever size is offered;
// several lines wrap to the offered width, and the offered height is ignored.
gfx::Size Label::sizeThatFits(gfx::Size size) const {
  const auto& m = gfx::FontMetrics::current();
  if (lines_ == 1) {
    gfx::Size s = m.measure(text_, font_);
    return {s.width, text_.empty() ? 0 : m.lineHeight(font_)};
  }
  double maxHeight = lines_ > 0 ? lines_ * m.lineHeight(font_) : 0;
  return m.measureIn(text_, font_, {size.width, maxHeight}, lineBreak_);
}

void Label::drawTextInRect(gfx::Context& ctx, gfx::Rect rect) {
  if (text_.empty()) return;
  const auto& m = gfx::FontMetrics::current();
  gfx::Font f = font_;
  gfx::TextOptions options;
  options.alignment = alignment_;
  options.lineBreak = lineBreak_;
  gfx::Color color = highlighted_ ? highlightedTextColor_ : textColor_;
  // Dimming comes after the highlight choice, so a disabled label dims whichever colour it would
  // have shown.
  if (!enabled_) color = gfx::dimmedOn(color, backgroundBehind(*this));
  ctx.setFillColor(color);
  if (lines_ == 1) {
    double h = m.lineHeight(f.withSize(fittedFontSize()));
    double y = rect.origin.y + (rect.size.height - h) / 2;
    // The text is drawn at the size fitted to the rect's width (kept, see fit_); the context
    // finds that it fits at once.
    if (adjusts_) {
      options.minimumFontSize = minimumSizeForShrink();
      f.size = fittedFontSizeIn(rect.size.width);
    }
    ctx.drawText(text_, gfx::Point{rect.origin.x, y}, rect.size.width, f, options);
    return;
  }
  gfx::Rect used = textRectForBounds(rect, lines_);
  double y = rect.origin.y + (rect.size.height - used.size.height) / 2;
  // The full width is passed on, not the used width, so that alignment works across the whole
  // rect; only the height is narrowed for centring.
  ctx.drawText(text_, gfx::Rect(rect.origin.x, y, rect.size.width, used.size.height), f, options);
}

void Label::drawRect(gfx::Context& ctx, gfx::Rect) { drawTextInRect(ctx, bounds()); }

}  // namespace ui
