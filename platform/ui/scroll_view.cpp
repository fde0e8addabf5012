/*
 * Scrolls by moving the bounds origin: drags, animated offsets and settling all go through
 * setContentOffset(offset), which asks for layout and tells the delegate. A pan runs beginDrag,
 * moveDrag and endDrag; the release picks a resting offset, lets the delegate change it and jumps
 * there at once. Only the end callback waits for kSettleDuration, and a generation counter makes
 * the callbacks of superseded settles do nothing.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/context.h"
#include "platform/sys/main_loop.h"

namespace ui {

ScrollView::ScrollView() : ScrollView(gfx::Rect()) {}

ScrollView::ScrollView(gfx::Rect frame) : View(frame) {
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->addAction([this](GestureRecognizer& g) { onPan(static_cast<PanGestureRecognizer&>(g)); });
  addGestureRecognizer(pan_);
}

gfx::Point ScrollView::minimumOffset() const { return {-contentInset_.left, -contentInset_.top}; }

gfx::Point ScrollView::maximumOffset() const {
  gfx::Size b = bounds().size;
  // The maximum is kept at or above this, since std::clamp needs its low bound first. Content 1000
  // high with a bottom inset of 50 in a view 480 high gives 570; content too short to scroll gives
  // the minimum itself.
  gfx::Point min = minimumOffset();
  return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

gfx::Point ScrollView::clamp(gfx::Point p) const {
  gfx::Point lo = minimumOffset(), hi = maximumOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(gfx::Point offset) {
  gfx::Rect b = bounds();
  // An unchanged offset asks for no layout and sends no callback.
  if (b.origin == offset) return;
  b.origin = offset;
  setBounds(b);
  setNeedsLayout();
  if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
  if (!animated) {
    // Outdates a pending settle, so its end is not reported after this jump.
    ++settleGeneration_;
    settling_.reset();
    setContentOffset(offset);
    return;
  }
  unsigned generation = ++settleGeneration_;
  settling_.emplace();
  setContentOffset(offset);
  std::weak_ptr<sys::Object> weak = weak_from_this();
  sys::MainLoop::shared().postAfter(kSettleDuration, [weak, generation] {
    auto self = std::dynamic_pointer_cast<ScrollView>(weak.lock());
    if (self) self->finishSettle(generation, false);
  });
}

void ScrollView::finishSettle(unsigned generation, bool deceleration) {
  if (generation != settleGeneration_) return;
  settling_.reset();
  auto d = delegate_.lock();
  if (deceleration) {
    decelerating_ = false;
    if (d) d->scrollViewDidEndDecelerating(*this);
  } else if (d) {
    d->scrollViewDidEndScrollingAnimation(*this);
  }
}

void ScrollView::scrollRectToVisible(gfx::Rect r, bool animated) {
  gfx::Rect b = bounds();
  gfx::Point o = b.origin;
  // The far edge is fitted first and the near edge last, so a rect larger than the view shows its
  // start. In a view 100 high at offset 0, a rect from 150 to 180 gives offset 80.
  if (r.maxX() > o.x + b.size.width) o.x = r.maxX() - b.size.width;
  if (r.minX() < o.x) o.x = r.minX();
  if (r.maxY() > o.y + b.size.height) o.y = r.maxY() - b.size.height;
  if (r.minY() < o.y) o.y = r.minY();
  setContentOffset(clamp(o), animated);
}

void ScrollView::scrollToTop() {
  if (!scrollsToTop_) return;
  auto d = delegate_.lock();
  if (d) {
    // Only an explicit false refuses; an empty answer lets the scroll go on.
    if (auto answer = d->scrollViewShouldScrollToTop(*this); answer && !*answer) return;
  }
  setContentOffset({contentOffset().x, minimumOffset().y}, true);
  if (d) d->scrollViewDidScrollToTop(*this);
}

void ScrollView::setScrollEnabled(bool v) {
  scrollEnabled_ = v;
  pan_->setEnabled(v);
}

void ScrollView::setCanCancelContentTouches(bool v) {
  canCancel_ = v;
  pan_->setCancelsTouchesInView(v);
}

// ---- dragging

void ScrollView::onPan(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began: beginDrag(); break;
    case GestureState::Changed: moveDrag(pan.translationInView(this)); break;
    case GestureState::Ended: endDrag(pan.velocityInView(this)); break;
    // A cancelled pan releases with zero velocity, so an offset beyond the edges still settles
    // back.
    case GestureState::Cancelled: endDrag({}); break;
    default: break;
  }
}

void ScrollView::beginDrag() {
  ++settleGeneration_;
  settling_.reset();
  decelerating_ = false;
  tracking_ = true;
  dragging_ = true;
  dragStart_ = contentOffset();
  if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::moveDrag(gfx::Point translation) {
  if (!dragging_) return;
  // The translation counts from the start of the drag, so it is taken from the start offset and
  // not from the current one, which bouncing may have altered.
  gfx::Point want{dragStart_.x - translation.x, dragStart_.y - translation.y};
  gfx::Size b = bounds().size;
  // The insets are scroll room too: content no taller than the view scrolls by its insets.
  bool canX = contentSize_.width + contentInset_.left + contentInset_.right > b.width || bounceH_;
  bool canY = contentSize_.height + contentInset_.top + contentInset_.bottom > b.height || bounceV_;
  if (!canX) want.x = dragStart_.x;
  if (!canY) want.y = dragStart_.y;
  gfx::Point inside = clamp(want);
  // With a maximum of 570, a wanted 610 becomes 590 when bouncing and 570 when not.
  if (bounces_) {
    // Beyond the edges the content follows at half the finger's pace.
    want = {inside.x + (want.x - inside.x) / 2, inside.y + (want.y - inside.y) / 2};
  } else {
    want = inside;
  }
  setContentOffset(want);
}

gfx::Point ScrollView::restingOffset(gfx::Point offset, gfx::Point velocity) const {
  gfx::Size b = bounds().size;
  if (paging_ && b.width > 0 && b.height > 0) {
    auto page = [](double off, double size, double v, double start) {
      double nearest = std::round(off / size);
      double from = std::round(start / size);
      // A release faster than 100 points per second turns at least one page from where the drag
      // began: with start 0, page width 320, offset 40 and velocity 500, the nearest page is 0 but
      // the result is page 1, offset 320.
      if (v > 100) nearest = std::max(nearest, from + 1);
      if (v < -100) nearest = std::min(nearest, from - 1);
      return nearest * size;
    };
    return clamp({page(offset.x, b.width, velocity.x, dragStart_.x),
                  page(offset.y, b.height, velocity.y, dragStart_.y)});
  }
  // Travel is half of velocity times kSettleDuration: offset 100 at 400 points per second rests at
  // 160, if the content reaches that far.
  return clamp({offset.x + velocity.x * kSettleDuration / 2, offset.y + velocity.y * kSettleDuration / 2});
}

void ScrollView::endDrag(gfx::Point velocity) {
  if (!dragging_) return;
  // Velocity of the content is opposite to the finger's.
  gfx::Point contentVelocity{-velocity.x, -velocity.y};
  gfx::Point target = restingOffset(contentOffset(), contentVelocity);
  auto d = delegate_.lock();
  if (d) d->scrollViewWillEndDragging(*this, contentVelocity, target);
  tracking_ = false;
  dragging_ = false;
  // Compared after the delegate had its chance to change the target; an equal one ends the drag
  // with no deceleration callbacks.
  bool decelerate = !(target == contentOffset());
  if (d) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) return;
  decelerating_ = true;
  if (d) d->scrollViewWillBeginDecelerating(*this);
  unsigned generation = ++settleGeneration_;
  settling_.emplace();
  setContentOffset(target);
  std::weak_ptr<sys::Object> weak = weak_from_this();
  sys::MainLoop::shared().postAfter(kSettleDuration, [weak, generation] {
    auto self = std::dynamic_pointer_cast<ScrollView>(weak.lock());
    if (self) self->finishSettle(generation, true);
  });
}

void ScrollView::drag(gfx::Point translation, gfx::Point velocity) {
  beginDrag();
  const int steps = 4;
  for (int i = 1; i <= steps; ++i) {
    moveDrag({translation.x * i / steps, translation.y * i / steps});
  }
  endDrag(velocity);
}

void ScrollView::dragTo(gfx::Point offset) {
  gfx::Point now = contentOffset();
  drag({now.x - offset.x, now.y - offset.y});
}

void ScrollView::drawRect(gfx::Context& ctx, gfx::Rect) {
  if (!dragging_ && !decelerating_) return;
  gfx::Rect b = bounds();
  ctx.setFillColor(indicatorStyle_ == ScrollIndicatorStyle::White ? gfx::Color::grey(1, 0.5)
                                                                   : gfx::Color::grey(0, 0.35));
  if (showsV_ && contentSize_.height > b.size.height) {
    // In a view 480 high with content 1920 high the bar is 120 high, and at offset 720, halfway,
    // it starts 180 below the visible top. The bounds origin is added because drawing uses bounds
    // coordinates, which move with the scroll.
    double h = std::max(20.0, b.size.height * b.size.height / contentSize_.height);
    double y = b.origin.y + (b.size.height - h) * (contentOffset().y / std::max(1.0, contentSize_.height - b.size.height));
    ctx.addRoundedRect(gfx::Rect(b.maxX() - 5, y, 2.5, h), 1.25);
    ctx.fillPath();
  }
}

}  // namespace ui
