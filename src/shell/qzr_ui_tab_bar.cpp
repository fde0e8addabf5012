/*
 * Draws a strip of items in fixed-width cells and turns a touch into a selection. Drawing and
 * hit-testing both take their cells from InitDrawRect, so a change there moves both together. A
 * touch records the new and the previous index, then either marks a drag or starts the bounce and
 * tells the delegate. The bounce is a chain of one-shot timers that advance moveOffset_, which
 * drawRect turns into a shift for the clicked item.
 */
#include "shell/qzr_ui_tab_bar.h"

#include <algorithm>
#include <cmath>

#include "core/image_ext.h"
#include "platform/sys/queue.h"
#include "platform/ui/touch.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar_item.h"

QZRUITabBar::~QZRUITabBar() { EndMovieTimer(); }

int QZRUITabBar::GetDisplayCount() const {
  const int items = static_cast<int>(ayItemList_.size());
  return maxDisplay_ > 0 ? std::min(maxDisplay_, items) : items;
}

void QZRUITabBar::SetItemList(std::vector<std::shared_ptr<QZRUITabBarItem>> items) {
  ayItemList_ = std::move(items);
  setNeedsDisplay();
}

// Half of the leftover width, at least 0, serves both as the lead-in before item 0 and as the gap
// between items. A bar 320 wide with no head or tail and two items of 64 gives m = (320 - 128) / 2
// = 96, so the items start at 96 and 256.
gfx::Rect QZRUITabBar::InitDrawRect(int index, int* margin, int* width) const {
  auto profile = QZRTabBarProfile::existingShareInstance();
  const int head = profile ? profile->nMarginHead : 0;
  const int tail = profile ? profile->nMarginTail : 0;
  const int w = profile && profile->nFixedIconWidth >= 10 ? profile->nFixedIconWidth : 64;
  const gfx::Rect b = bounds();
  int m = (static_cast<int>(b.size.width - head - tail) - w * GetDisplayCount()) / 2;
  if (m < 0) m = 0;
  if (margin) *margin = m;
  if (width) *width = w;
  return gfx::Rect(head + m + index * (w + m), 0, w, b.size.height);
}

int QZRUITabBar::GetPointAtIndex(gfx::Point point) const {
  auto profile = QZRTabBarProfile::existingShareInstance();
  const int head = profile ? profile->nMarginHead : 0;
  if (!(point.x > head)) return -1;
  for (int i = 0; i < GetDisplayCount(); ++i) {
    int margin = 0, width = 0;
    const gfx::Rect r = InitDrawRect(i, &margin, &width);
    // The gap is shared by its neighbours: in that example item 0 answers up to 96 + 64 + 48 =
    // 208, and x = 210 falls to item 1.
    if (r.origin.x + width + margin / 2 > point.x) return i;
  }
  return -1;
}

void QZRUITabBar::UndoSelect() {
  selectIndex_ = preSelIndex_;
  setNeedsDisplay();
}

void QZRUITabBar::ChangeSelect(int index) {
  if (index == selectIndex_) return;
  preSelIndex_ = selectIndex_;
  selectIndex_ = index;
  setNeedsDisplay();
}

void QZRUITabBar::StartMovieTimer() {
  // Cancelling first keeps at most one tick pending; the weak capture lets the strip die while a
  // tick waits.
  EndMovieTimer();
  std::weak_ptr<QZRUITabBar> weak = std::static_pointer_cast<QZRUITabBar>(shared_from_this());
  movieTimer_ = sys::Timer::once(sys::Queue::main(), kBounceInterval, [weak] {
    if (auto self = weak.lock()) self->OnMoved();
  });
}

void QZRUITabBar::EndMovieTimer() {
  if (movieTimer_) movieTimer_->cancel();
  movieTimer_.reset();
}

void QZRUITabBar::OnMoved() {
  EndMovieTimer();
  ++moveOffset_;
  setNeedsDisplay();
  // Counts 1 to 50 arm the next tick; count 51, three rounds of the 17 shifts, goes back to 0 and
  // ends the chain.
  if (moveOffset_ < kBounceTicks) StartMovieTimer();
  else moveOffset_ = 0;
}

void QZRUITabBar::drawRect(gfx::Context& context, gfx::Rect) {
  const gfx::Rect b = bounds();
  if (auto background = imageQzrNamed("QZRTabBarBG.png")) context.drawImage(*background, b);
  if (auto logo = imageQzrNamed("QZRLogo.png")) {
    const gfx::Size s = logo->size();
    const double y = b.size.height > s.height ? b.size.height - s.height : 0;
    rectLogo_ = gfx::Rect(10, y, s.width, s.height);
    context.drawImage(*logo, rectLogo_);
  }
  for (int i = 0; i < GetDisplayCount(); ++i) {
    const auto& item = ayItemList_[static_cast<std::size_t>(i)];
    if (!item) continue;
    const gfx::Rect r = InitDrawRect(i, nullptr, nullptr);
    item->drawRect = r;
    // Tick 23 reads entry 23 % 17 = 6, a shift of -6.
    const double shift = i == moveClick_ && moveOffset_ >= 1 ? kBounce[moveOffset_ % 17] : 0;
    item->DrawInRect(context, shift, r, i == selectIndex_);
  }
}

void QZRUITabBar::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (ayItemList_.empty() || touches.empty()) return;
  const int index = GetPointAtIndex(touches.front()->locationInView(this));
  if (index < 0) return;
  // Unlike ChangeSelect, this also records a repeated touch, which makes IsSelectTheSameItem true.
  preSelIndex_ = selectIndex_;
  selectIndex_ = index;
  moveClick_ = index;
  setNeedsDisplay();
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (profile && profile->nHandleMove != 0) {
    bDragged_ = true;
    return;
  }
  auto d = delegate();
  if (d && d->respondsToTabBarItemClicked()) {
    moveOffset_ = 0;
    StartMovieTimer();
    d->tabBarItemClicked(ayItemList_[static_cast<std::size_t>(index)]);
  }
}
