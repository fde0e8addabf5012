// ui::PageControl: a row of dots for pages; a tap left or right of the current dot moves
// one page and sends value-changed.
#pragma once
#include "platform/ui/control.h"

namespace ui {

// Holds the state of a row of page dots and hands out its natural size, while drawing and touch
// handling build on the same few fields. Both setters for count and index keep the index between 0
// and the last page, and a new dot colour asks for a redraw at once.
class PageControl : public Control {
public:
  PageControl();
  explicit PageControl(gfx::Rect frame);
  std::string className() const override { return "UIPageControl"; }

  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long n);
  long currentPage() const { return current_; }
  void setCurrentPage(long p);
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setHidesForSinglePage(bool v) { hidesForSingle_ = v; }
  const gfx::Color& pageIndicatorTintColor() const { return dot_; }
  void setPageIndicatorTintColor(gfx::Color c) { dot_ = std::move(c); setNeedsDisplay(); }
  const gfx::Color& currentPageIndicatorTintColor() const { return currentDot_; }
  void setCurrentPageIndicatorTintColor(gfx::Color c) { currentDot_ = std::move(c); setNeedsDisplay(); }
  // Dots are 7 wide at a step of 16, so the 9-point gap after the last one is taken off: 3 pages
  // give 39. The height is 37 even with no pages.
  gfx::Size sizeForNumberOfPages(long n) const { return {n > 0 ? n * 16.0 - 9 : 0, 37}; }

  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  void endTracking(const Touch& touch, const Event& event) override;

private:
  long pages_ = 0;
  long current_ = 0;
  bool hidesForSingle_ = false;
  gfx::Color dot_ = gfx::Color::grey(1, 0.2);
  gfx::Color currentDot_ = gfx::Color::white();
};

}  // namespace ui
