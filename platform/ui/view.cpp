/*
 * Implements the view tree: geometry, ownership of subviews, layout, hit testing and coordinate
 * conversion. Position is stored as centre, bounds and transform, and frame() is worked out from
 * them. Setters of animatable values pass the old value to recordAnimatedChange() before storing
 * the new one, and the presentation getters put running animations over the stored values. Adding
 * a subview goes through attach() and removing one through detachChild(), which keep the list, the
 * back pointer and the window hooks in step. Layout requests go up to the window, while
 * layoutIfNeeded() and autoresizing work down the tree.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen_changes.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
// A change to a view shows only while the view is in a window.
void noteScreenChange(const View& view) {
  if (view.window()) ScreenChanges::raise();
}

View::HiddenListener& hiddenListener() {
  // Being local to the function, the listener is initialised before its first use, even when that
  // happens during static initialisation elsewhere.
  static View::HiddenListener listener = nullptr;
  return listener;
}
}  // namespace

void View::setHiddenListener(HiddenListener listener) { hiddenListener() = listener; }

View::View() = default;

View::View(gfx::Rect frame) {
  // A frame of {10, 20, 100, 50} becomes bounds {0, 0, 100, 50} and centre {60, 45}.
  bounds_ = gfx::Rect(0, 0, frame.size.width, frame.size.height);
  center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

View::~View() {
  // Subviews may be held by others and outlive this view, so their plain back pointers must not be
  // left dangling.
  for (auto& v : subviews_) v->superview_ = nullptr;
}

// ---- geometry

gfx::Rect View::frame() const {
  // The rectangle is centred on the origin so that the transform acts about the view's centre. A
  // 100 by 50 view centred at {60, 45} and scaled by 2 becomes {-100, -50, 200, 100} here and
  // {-40, -5, 200, 100} after the offset.
  gfx::Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
                  bounds_.size.height);
  if (transform_.isIdentity()) return local.offset(center_.x, center_.y);
  gfx::AffineTransform t = transform_;
  // The translation is taken out because the final offset adds it; left in, it would count twice.
  t.tx = 0;
  t.ty = 0;
  return t.apply(local).offset(center_.x + transform_.tx, center_.y + transform_.ty);
}

void View::setFrame(gfx::Rect frame) {
  if (frame.isNull()) return;
  recordAnimatedChange(*this, "position", center_);
  recordAnimatedChange(*this, "bounds", bounds_);
  gfx::Size old = bounds_.size;
  // Under a transform the frame is only the box around the transformed bounds, so the size is left
  // alone and just the centre moves.
  if (transform_.isIdentity()) {
    bounds_.size = {std::fabs(frame.size.width), std::fabs(frame.size.height)};
  }
  // The signed width is used on purpose: x 100 with width -40 gives centre 80 and width 40, which
  // covers 60 to 100.
  center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  if (!(old == bounds_.size)) {
    applyAutoresizing(old);
    setNeedsLayout();
    setNeedsDisplay();
  }
}

void View::setBounds(gfx::Rect bounds) {
  recordAnimatedChange(*this, "bounds", bounds_);
  gfx::Size old = bounds_.size;
  bounds_ = bounds;
  // Moving only the bounds origin shifts what is shown without resizing subviews or asking for
  // layout.
  if (!(old == bounds_.size)) {
    applyAutoresizing(old);
    setNeedsLayout();
  }
  setNeedsDisplay();
}

void View::setCenter(gfx::Point center) {
  recordAnimatedChange(*this, "position", center_);
  center_ = center;
  noteScreenChange(*this);
}

void View::setTransform(const gfx::AffineTransform& t) {
  recordAnimatedChange(*this, "transform", transform_);
  transform_ = t;
  noteScreenChange(*this);
}

void View::setBackgroundColor(const gfx::Color& c) {
  recordAnimatedChange(*this, "backgroundColor", layer_.backgroundColor);
  layer_.backgroundColor = c;
  setNeedsDisplay();
}

namespace {
// Searches from the end of the list, so the last animation with a value for the present moment
// wins. One that has no value now, or a value of another type, is passed over, and the stored
// value is the fallback.
template <class T>
T presented(const Layer& layer, const char* key, T model) {
  auto list = layer.animationsFor(key);
  if (list.empty()) return model;
  double now = sys::Clock::now();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (auto v = (*it)->valueAt(now)) {
      if (auto* t = std::get_if<T>(&*v)) return *t;
    }
  }
  return model;
}
}  // namespace

gfx::Point View::presentationCenter() const { return presented(layer_, "position", center_); }
gfx::Rect View::presentationBounds() const { return presented(layer_, "bounds", bounds_); }
double View::presentationAlpha() const { return presented(layer_, "opacity", alpha_); }
gfx::AffineTransform View::presentationTransform() const {
  return presented(layer_, "transform", transform_);
}
gfx::Color View::presentationBackgroundColor() const {
  return presented(layer_, "backgroundColor", layer_.backgroundColor);
}

// ---- appearance

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  // Stored before focus is given up and the listener called, so both see the new state.
  hidden_ = hidden;
  noteScreenChange(*this);
  if (hidden && isFirstResponder()) resignFirstResponder();
  if (hiddenListener() && window()) hiddenListener()(*this);
}

void View::setAlpha(double alpha) {
  recordAnimatedChange(*this, "opacity", alpha_);
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  noteScreenChange(*this);
}

// ---- tags

View* View::viewWithTag(long tag) {
  // Tags start at 0, so a search for 0 finds the first view whose tag was left alone, often this
  // one.
  if (tag_ == tag) return this;
  for (auto& v : subviews_) {
    if (View* found = v->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// ---- hierarchy

Window* View::window() const {
  // Climbs to the root on each call, so the answer follows moves in the tree without any cached
  // state. A tree whose root is not a Window gives nullptr.
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

// Returns subviews_.size() when the view is not a direct subview; callers test for that value.
std::size_t View::indexOf(const View* view) const {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == view) return i;
  }
  return subviews_.size();
}

void View::detachChild(std::size_t index) {
  // This copy keeps the child alive through the hooks below, after the list has let go of it.
  std::shared_ptr<View> child = subviews_[index];
  // Read before unlinking, because window() finds its answer through superview_.
  Window* oldWindow = child->window();
  willRemoveSubview(child.get());
  child->willMoveToSuperview(nullptr);
  if (oldWindow) child->willMoveToWindow(nullptr);
  // Editing is ended by force while the child is still linked, so code run by the loss of focus
  // can still find the window.
  if (oldWindow) child->endEditing(true);
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
  child->superview_ = nullptr;
  child->didMoveToSuperview();
  if (oldWindow) child->notifyWindowChange(oldWindow, nullptr);
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
  // Adding a view to itself or to one of its descendants would form a cycle, and the climbs
  // through superview_ would never end.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  std::shared_ptr<View> keep = view;  // may be held only by its old superview
  // A view that is already a subview is only reordered, and no move hooks run.
  if (view->superview_ == this) {
    std::size_t at = indexOf(view.get());
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing shifts later entries down by one. Moving A to index 3 in [A, B, C] leaves [B, C],
    // the index becomes 2 and the result is [B, C, A].
    if (index > at) --index;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    setNeedsDisplay();
    return;
  }
  // The view leaves its old tree first, with all the hooks of a removal, so it enters the new one
  // from no window.
  if (view->superview_) view->removeFromSuperview();
  Window* oldWindow = nullptr;
  Window* newWindow = window();
  view->willMoveToSuperview(this);
  if (newWindow) view->willMoveToWindow(newWindow);
  // Limited only after the hooks have run, as they may have changed the number of subviews.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  // The link is set before the did-move hooks, so they already see the new superview and window.
  view->superview_ = this;
  view->didMoveToSuperview();
  if (newWindow) view->notifyWindowChange(oldWindow, newWindow);
  didAddSubview(view.get());
  view->setNeedsLayout();
  setNeedsDisplay();
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
  didMoveToWindow();
  // A layout requested outside a window could not be scheduled then; the flag has waited for this
  // moment.
  if (newWindow && needsLayout_) newWindow->scheduleLayout();
  // Iterates over a copy, since a hook may add or remove subviews and so invalidate the list's
  // iterators.
  for (auto& v : std::vector<std::shared_ptr<View>>(subviews_)) {
    if (newWindow) v->willMoveToWindow(newWindow); else v->willMoveToWindow(nullptr);
    v->notifyWindowChange(oldWindow, newWindow);
  }
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
  attach(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  std::size_t i = indexOf(sibling);
  // An unknown sibling sends the view to the back. Otherwise it takes the sibling's index: A below
  // C in [A, B, C] asks for 2, which attach() lowers to 1, giving [B, A, C].
  attach(view, i == subviews_.size() ? 0 : i);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  std::size_t i = indexOf(sibling);
  // An unknown sibling puts the view in front of all the others.
  attach(view, i == subviews_.size() ? subviews_.size() : i + 1);
}

void View::bringSubviewToFront(const View* view) {
  std::size_t i = indexOf(view);
  if (i == subviews_.size()) return;
  // The copy holds the view while it is out of the list. The end of the list is the front, which
  // hitTest() tries first.
  auto v = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  subviews_.push_back(v);
  setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
  std::size_t i = indexOf(view);
  if (i == subviews_.size()) return;
  auto v = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  subviews_.insert(subviews_.begin(), v);
  setNeedsDisplay();
}

void View::exchangeSubviews(std::size_t a, std::size_t b) {
  if (a >= subviews_.size() || b >= subviews_.size()) return;
  std::swap(subviews_[a], subviews_[b]);
  setNeedsDisplay();
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The superview may hold the last reference, so this one keeps the view alive until the method
  // returns.
  auto keep = weak_from_this().lock();
  // Copied because detachChild() clears superview_.
  View* parent = superview_;
  parent->detachChild(parent->indexOf(this));
  parent->setNeedsDisplay();
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

// ---- autoresizing and layout

void View::applyAutoresizing(gfx::Size oldSize) {
  if (!autoresizesSubviews_) return;
  // bounds_ must already hold the new size, because each subview compares it with oldSize.
  for (auto& v : subviews_) v->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// Shares a change of the superview's length among the flexible parts of one axis (leading
// margin, length, trailing margin) in proportion to their current sizes; evenly when they
// are all zero.
void distribute(double delta, bool flexLead, bool flexLen, bool flexTrail, double lead,
                double len, double trail, double& newLead, double& newLen) {
  newLead = lead;
  newLen = len;
  int count = flexLead + flexLen + flexTrail;
  // With no flexible part the leading margin and length stay as they are, and the trailing side
  // takes up the change.
  if (count == 0 || delta == 0) return;
  double total = (flexLead ? lead : 0) + (flexLen ? len : 0) + (flexTrail ? trail : 0);
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    // With delta 60, a flexible length of 100 and a flexible trailing margin of 50, the length
    // gains 60 * 100 / 150 = 40. The other 20 falls to the trailing margin, which needs no result
    // of its own.
    return total > 0 ? delta * part / total : delta / count;
  };
  newLead = lead + share(flexLead, lead);
  newLen = len + share(flexLen, len);
}

}  // namespace

void View::resizeWithOldSuperviewSize(gfx::Size oldSize) {
  if (autoresizingMask_ == AutoresizingNone || !superview_) return;
  gfx::Size newSize = superview_->bounds_.size;
  gfx::Rect f = frame();
  unsigned m = autoresizingMask_;
  double x, w, y, h;
  distribute(newSize.width - oldSize.width, m & AutoresizingFlexibleLeftMargin,
             m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin, f.origin.x,
             f.size.width, oldSize.width - f.origin.x - f.size.width, x, w);
  distribute(newSize.height - oldSize.height, m & AutoresizingFlexibleTopMargin,
             m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin, f.origin.y,
             f.size.height, oldSize.height - f.origin.y - f.size.height, y, h);
  // Shrinking can push a length below zero, hence the limit. setFrame() then passes the change on
  // to this view's own subviews.
  setFrame(gfx::Rect(x, y, std::max(0.0, w), std::max(0.0, h)));
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  if (Window* w = window()) {
    w->scheduleLayout();
    ScreenChanges::raise();
  }
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the callbacks, so a request made during layout survives for a later pass.
    needsLayout_ = false;
    auto keep = weak_from_this().lock();
    if (controller_) controller_->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller_) controller_->viewDidLayoutSubviews();
  }
  // Subviews are visited even when this view needed no layout, since one of them may. The copy
  // guards against changes to the list on the way.
  for (auto& v : std::vector<std::shared_ptr<View>>(subviews_)) v->layoutIfNeeded();
}

void View::sizeToFit() {
  gfx::Size s = sizeThatFits(bounds_.size);
  gfx::Rect f = frame();
  setFrame(gfx::Rect(f.origin, s));
}

void View::setNeedsDisplay() {
  needsDisplay_ = true;
  noteScreenChange(*this);
}

// ---- hit testing and coordinates

bool View::pointInside(gfx::Point point, const Event*) const { return bounds_.contains(point); }

View* View::hitTest(gfx::Point point, const Event* event) {
  // These tests also cut off the whole subtree: a subview cannot be hit through a hidden or
  // disabled parent, nor where it sticks out of one. They use stored values, so a view in motion
  // is hit at its target position.
  if (hidden_ || !userInteraction_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* child = it->get();
    if (View* hit = child->hitTest(child->pointFromSuperview(point), event)) return hit;
  }
  return this;
}

gfx::Point View::pointToSuperview(gfx::Point p) const {
  // Measured from the middle of the bounds. With bounds {0, 30, 100, 50} and centre {60, 45}, the
  // point {0, 30} becomes {-50, -25} and, untransformed, lands at {10, 20}.
  gfx::Point rel{p.x - (bounds_.origin.x + bounds_.size.width / 2),
                 p.y - (bounds_.origin.y + bounds_.size.height / 2)};
  gfx::Point t = transform_.apply(rel);
  return {center_.x + t.x, center_.y + t.y};
}

gfx::Point View::pointFromSuperview(gfx::Point p) const {
  gfx::Point rel{p.x - center_.x, p.y - center_.y};
  gfx::Point t = transform_.inverted().apply(rel);
  return {t.x + bounds_.origin.x + bounds_.size.width / 2,
          t.y + bounds_.origin.y + bounds_.size.height / 2};
}

gfx::Point View::convertPointTo(gfx::Point p, const View* view) const {
  // Up to the root (window coordinates), then down to the target.
  const View* v = this;
  // The root's own centre and transform are not applied, so the result is in the root's bounds
  // space.
  while (v && v->superview_) {
    p = v->pointToSuperview(p);
    v = v->superview_;
  }
  if (!view) return p;
  return view->convertPointFrom(p, nullptr);
}

gfx::Point View::convertPointFrom(gfx::Point p, const View* view) const {
  if (view) p = view->convertPointTo(p, nullptr);
  // The chain is gathered upwards but must be applied from the root down, each step undoing one
  // view's placement.
  std::vector<const View*> chain;
  for (const View* v = this; v && v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->pointFromSuperview(p);
  return p;
}

gfx::Rect View::convertRectTo(gfx::Rect r, const View* view) const {
  // All four corners are converted because rotation can make any of them the extreme one. The
  // result is the upright box around them: 100 by 50 turned a quarter becomes 50 by 100.
  gfx::Point a = convertPointTo(r.origin, view);
  gfx::Point b = convertPointTo({r.origin.x + r.size.width, r.origin.y + r.size.height}, view);
  gfx::Point c = convertPointTo({r.origin.x + r.size.width, r.origin.y}, view);
  gfx::Point d = convertPointTo({r.origin.x, r.origin.y + r.size.height}, view);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return gfx::Rect(x0, y0, x1 - x0, y1 - y0);
}

gfx::Rect View::convertRectFrom(gfx::Rect r, const View* view) const {
  gfx::Point a = convertPointFrom(r.origin, view);
  gfx::Point b = convertPointFrom({r.origin.x + r.size.width, r.origin.y + r.size.height}, view);
  gfx::Point c = convertPointFrom({r.origin.x + r.size.width, r.origin.y}, view);
  gfx::Point d = convertPointFrom({r.origin.x, r.origin.y + r.size.height}, view);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return gfx::Rect(x0, y0, x1 - x0, y1 - y0);
}

// ---- gesture recognisers

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  if (!g) return;
  // A recogniser serves one view at a time, so it is taken from its former view first. Adding it
  // again to the same view leaves a single entry.
  if (View* old = g->view(); old && old != this) old->removeGestureRecognizer(g.get());
  if (std::find(recognizers_.begin(), recognizers_.end(), g) == recognizers_.end()) {
    recognizers_.push_back(g);
  }
  g->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                         [&](const auto& r) { return r.get() == g; });
  if (it == recognizers_.end()) return;
  (*it)->setView(nullptr);
  recognizers_.erase(it);
}

// ---- responder chain

Responder* View::nextResponder() const {
  // A controller's root view hands over to the controller instead of the superview.
  if (controller_) return controller_;
  return superview_;
}

bool View::endEditing(bool force) {
  Responder* first = Responder::currentFirstResponder();
  auto* view = dynamic_cast<View*>(first);
  // Nothing to end counts as success: no first responder, one that is not a view, or one outside
  // this tree.
  if (!view || !view->isDescendantOf(this)) return true;
  if (view->resignFirstResponder()) return true;
  if (force) Responder::clearFirstResponder();
  return force;
}

gfx::Color backgroundBehind(const View& view) {
  for (const View* v = &view; v; v = v->superview()) {
    const gfx::Color c = v->backgroundColor();
    // Patterns and colours under half opacity are passed over. An alpha of 0.6 is accepted and
    // returned as solid, while 0.4 moves the search on to the superview.
    if (!c.isPattern() && c.a >= 0.5) return c.withAlpha(1);
  }
  return gfx::Color::white();
}

}  // namespace ui
