/*
 * Turns touches into control events and delivers them to the registered targets. Each touch
 * handler first updates the inside, tracking and highlight flags, then sends its events in one
 * call, so actions see the new state. The event bits of one call are matched against each target's
 * mask, and a target runs at most once per call however many bits match. A disabled control
 * ignores touches.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/gesture_recognizer.h"

namespace ui {

namespace {
// Compares the owned object, not a locked pointer, so it still works after the target has died.
bool sameOwner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}
}  // namespace

void Control::addTarget(std::weak_ptr<void> target, std::string actionName, Action action,
                        unsigned events) {
  for (auto& t : targets_) {
    // On a repeat the first action is kept and the new one dropped; only the event mask grows.
    if (t.hasOwner && sameOwner(t.owner, target) && t.name == actionName) {
      t.events |= events;
      return;
    }
  }
  targets_.push_back({std::move(target), true, std::move(actionName), std::move(action), events});
}

void Control::addAction(Action action, unsigned events) {
  // hasOwner is false, so the expiry check when sending does not skip this entry although its
  // owner is empty.
  targets_.push_back({{}, false, {}, std::move(action), events});
}

void Control::removeTarget(const std::weak_ptr<void>& target, const std::string& actionName,
                           unsigned events) {
  // True only for a weak pointer that never had an object. An expired one is still distinct from
  // it and matches just its own entries.
  bool anyTarget = !target.owner_before(std::weak_ptr<void>()) &&
                   !std::weak_ptr<void>().owner_before(target);
  for (auto& t : targets_) {
    if (!anyTarget && !(t.hasOwner && sameOwner(t.owner, target))) continue;
    if (!actionName.empty() && t.name != actionName) continue;
    // Clears only the given bits; an entry goes away below once none are left. Removing TouchDown
    // from a TouchDown and TouchUpInside pair keeps the latter.
    t.events &= ~events;
  }
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const Target& t) { return t.events == 0; }),
                 targets_.end());
}

std::size_t Control::targetActionCount(unsigned events) const {
  return static_cast<std::size_t>(std::count_if(
      targets_.begin(), targets_.end(), [&](const Target& t) { return (t.events & events) != 0; }));
}

unsigned Control::allControlEvents() const {
  unsigned all = 0;
  for (auto& t : targets_) all |= t.events;
  return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
  // An action may release the last outside reference to this control; holding one here keeps it
  // alive until the loop ends.
  auto keep = weak_from_this().lock();
  std::vector<Target> targets = targets_;  // an action may add or remove targets
  for (auto& t : targets) {
    if (!(t.events & events)) continue;
    if (t.hasOwner && t.owner.expired()) continue;
    t.action(*this);
  }
}

void Control::setEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  // Set directly, so the virtual setHighlighted() is not called and one layout and display request
  // serves both changes.
  if (!v) highlighted_ = false;
  setNeedsLayout();
  setNeedsDisplay();
}

void Control::setSelected(bool v) {
  if (selected_ == v) return;
  selected_ = v;
  setNeedsLayout();
  setNeedsDisplay();
}

void Control::setHighlighted(bool v) {
  if (highlighted_ == v) return;
  highlighted_ = v;
  setNeedsLayout();
  setNeedsDisplay();
}

// Flags combine: highlighted and selected gives 1 | 4 = 5, disabled alone gives 2.
unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  const Touch& touch = *touches.front();
  touchInside_ = true;
  tracking_ = beginTracking(touch, event);
  setHighlighted(true);
  unsigned events = ControlEventTouchDown;
  // A second tap sends both events together, so a target registered for both is called once.
  if (touch.tapCount() > 1) events |= ControlEventTouchDownRepeat;
  sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  const Touch& touch = *touches.front();
  bool inside = pointInside(touch.locationInView(this), &event);
  // The previous value must be read before it is overwritten, since enter and exit are the
  // difference between the two.
  bool wasInside = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Once a hook has returned false, it is not asked again until a new touch begins.
  if (tracking_) tracking_ = continueTracking(touch, event);
  unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
  if (inside && !wasInside) events |= ControlEventTouchDragEnter;
  if (!inside && wasInside) events |= ControlEventTouchDragExit;
  sendActionsForControlEvents(events);
}

bool Control::pointInside(gfx::Point point, const Event*) const { return bounds().inset(hitInsets_).contains(point); }

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  const Touch& touch = *touches.front();
  // Tested again at the lift point, as the finger may have moved since the last move event; this
  // decides between up inside and up outside.
  bool inside = pointInside(touch.locationInView(this), &event);
  touchInside_ = inside;
  if (tracking_) endTracking(touch, event);
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event& event) {
  if (!enabled_) return;
  if (tracking_) cancelTracking(event);
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel);
}

// Recognizers on the control itself may begin, as may all when it is disabled. From other views, a
// one-finger single tap or a swipe is refused, while a double tap or other kinds may still begin.
bool Control::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  if (!enabled_ || g.view() == this) return true;
  if (auto* tap = dynamic_cast<TapGestureRecognizer*>(&g)) {
    return !(tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1);
  }
  if (dynamic_cast<SwipeGestureRecognizer*>(&g)) return false;
  return true;
}

}  // namespace ui
