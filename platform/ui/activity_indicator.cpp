/*
 * Draws a spinner of twelve spokes whose size and colour follow its style. It starts hidden;
 * starting shows it, and stopping hides it unless hidesWhenStopped_ is off.
 */
#include "platform/ui/activity_indicator.h"

#include <cmath>

#include "platform/gfx/context.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setStyle(style);
  setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
  style_ = s;
  color_ = s == ActivityIndicatorStyle::Gray ? gfx::Color::grey(0.5) : gfx::Color::white();
  gfx::Rect f = frame();
  // Reads style_, which therefore has to be set first; the origin stays where it was.
  gfx::Size size = sizeThatFits({});
  setFrame(gfx::Rect(f.origin, size));
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const {
  return style_ == ActivityIndicatorStyle::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool v) {
  hidesWhenStopped_ = v;
  setHidden(v && !animating_);
}

void ActivityIndicatorView::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  double r = std::min(b.size.width, b.size.height) / 2;
  ctx.setLineWidth(r / 6);
  ctx.setLineCap(gfx::LineCap::Round);
  for (int i = 0; i < 12; ++i) {
    // Spokes stand 30 degrees apart.
    double a = i * M_PI / 6;
    // Opacity climbs from 0.25 at the first spoke to 1 at the last.
    ctx.setStrokeColor(color_.withAlpha(0.25 + 0.75 * i / 11.0));
    // In a 20 x 20 view r is 10, so a spoke runs from 5 to 9.5 from the centre.
    ctx.strokeLine({b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5},
                   {b.midX() + std::cos(a) * r * 0.95, b.midY() + std::sin(a) * r * 0.95});
  }
}

}  // namespace ui
