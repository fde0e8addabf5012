/*
 * Keeps a page count and a current index, turns the end of a touch into a step of one page, and
 * draws a dot per page. The two setters clamp and redraw without sending value-changed; a touch
 * sends it, and only when the index really moves.
 */
#include "platform/ui/page_control.h"

#include <algorithm>

#include "platform/gfx/context.h"

namespace ui {

PageControl::PageControl() : PageControl(gfx::Rect()) {}

PageControl::PageControl(gfx::Rect frame) : Control(frame) { setOpaque(false); }

void PageControl::setNumberOfPages(long n) {
  pages_ = std::max(0L, n);
  // Shrinking pulls the index back: on index 4 of 5 pages, a new count of 3 leaves index 2, and a
  // count of 0 leaves 0.
  current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setCurrentPage(long p) {
  current_ = std::clamp(p, 0L, std::max(0L, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::endTracking(const Touch& touch, const Event& event) {
  // The test for no pages must come before the clamp below, whose upper bound would otherwise be
  // -1, under its lower bound.
  if (!pointInside(touch.locationInView(this), &event) || pages_ == 0) return;
  double x = touch.locationInView(this).x;
  double mid = bounds().midX();
  long next = x < mid ? current_ - 1 : current_ + 1;
  next = std::clamp(next, 0L, pages_ - 1);
  if (next == current_) return;
  current_ = next;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawRect(gfx::Context& ctx, gfx::Rect) {
  if (pages_ == 0 || (hidesForSingle_ && pages_ == 1)) return;
  gfx::Rect b = bounds();
  double total = pages_ * 16.0 - 9;
  double x = b.midX() - total / 2;
  for (long i = 0; i < pages_; ++i) {
    ctx.setFillColor(i == current_ ? currentDot_ : dot_);
    ctx.fillEllipse(gfx::Rect(x + i * 16.0, b.midY() - 3.5, 7, 7));
  }
}

}  // namespace ui
