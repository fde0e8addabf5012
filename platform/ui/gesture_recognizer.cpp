/*
 * Runs each gesture as a small state machine fed by the window's touch delivery. The deliver
 * methods record new fingers and pass the event to the subclass, which judges distance, count or
 * time and asks setState() for a change. setState() lets the delegate and the start gate refuse a
 * beginning, then runs the actions. A finished recogniser stays finished until reset(), which must
 * come before the next sequence. Movement is measured in window coordinates, so it does not depend
 * on the view the recogniser is attached to.
 */
#include "platform/ui/gesture_recognizer.h"

#include <cmath>

#include "platform/sys/main_loop.h"
#include "platform/ui/view.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) { addAction(std::move(action)); }

// Only a weak reference is kept, so a recogniser does not keep its target alive.
void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
  targets_.push_back({std::move(target), true, std::move(action)});
}

void GestureRecognizer::addAction(Action action) {
  // An empty action is dropped here, because calling an empty std::function throws.
  if (action) targets_.push_back({{}, false, std::move(action)});
}

// Disabling in the middle of a gesture cancels it and tells the actions, so they can undo or
// finish what they began. A recogniser that is still Possible keeps its state and merely refuses
// new touches.
void GestureRecognizer::setEnabled(bool v) {
  enabled_ = v;
  if (!v && isActive()) {
    state_ = GestureState::Cancelled;
    sendActions();
  }
}

// The average of the sequence's fingers: (100, 200) and (200, 200) give (150, 200). Lifted fingers
// stay in the list until reset(), so the point does not jump when one of several lifts. With no
// fingers it is the origin.
gfx::Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty()) return {};
  double x = 0, y = 0;
  for (auto& t : touches_) {
    gfx::Point p = t->locationInView(view);
    x += p.x;
    y += p.y;
  }
  return {x / touches_.size(), y / touches_.size()};
}

// Only an explicit no from the delegate refuses the touch; no delegate or no answer accepts it.
bool GestureRecognizer::wantsTouch(const Touch& touch) {
  if (!enabled_ || hasFinished()) return false;
  if (auto d = delegate_.lock()) {
    if (auto answer = d->gestureRecognizerShouldReceiveTouch(*this, touch); answer && !*answer) {
      return false;
    }
  }
  return true;
}

bool GestureRecognizer::isActive() const {
  return state_ == GestureState::Began || state_ == GestureState::Changed;
}

bool GestureRecognizer::hasFinished() const {
  return state_ == GestureState::Ended || state_ == GestureState::Cancelled ||
         state_ == GestureState::Failed;
}

void GestureRecognizer::deliverBegan(const TouchSet& touches, const Event& event) {
  // Recorded before the subclass is called, so its finger counts and average location include the
  // new touches.
  for (auto& t : touches) touches_.push_back(t);
  touchesBegan(touches, event);
}

void GestureRecognizer::deliverMoved(const TouchSet& touches, const Event& event) {
  touchesMoved(touches, event);
}

void GestureRecognizer::deliverEnded(const TouchSet& touches, const Event& event) {
  touchesEnded(touches, event);
}

void GestureRecognizer::deliverCancelled(const TouchSet& touches, const Event& event) {
  touchesCancelled(touches, event);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (isActive()) {
    setState(GestureState::Cancelled);
  } else if (state_ == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

void GestureRecognizer::liftContinuous() {
  if (isActive()) {
    setState(GestureState::Ended);
  } else if (state_ == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
  recognized_ = false;
  touches_.clear();
  // The gate lasts for one sequence and has to be set again for the next.
  gate_ = nullptr;
  didReset();
}

void GestureRecognizer::setState(GestureState s) {
  // Ended, Cancelled and Failed are final until reset(), so late moves or lifts cannot revive the
  // gesture or run its actions twice.
  if (hasFinished()) return;
  // Going straight from Possible to Ended is how taps and swipes are recognised, so it passes the
  // same checks as Began. The delegate is asked first, and the gate only if the delegate did not
  // refuse. A refusal fails the recogniser without running actions.
  bool starting = state_ == GestureState::Possible &&
                  (s == GestureState::Began || s == GestureState::Ended);
  if (starting) {
    bool allowed = true;
    if (auto d = delegate_.lock()) {
      if (auto answer = d->gestureRecognizerShouldBegin(*this); answer && !*answer) allowed = false;
    }
    if (allowed && gate_ && !gate_(*this)) allowed = false;
    if (!allowed) {
      state_ = GestureState::Failed;
      return;
    }
    recognized_ = true;
  }
  // Set before the actions run, as they read state() to tell a beginning from a change or an end.
  state_ = s;
  if (s != GestureState::Failed && s != GestureState::Possible) sendActions();
}

void GestureRecognizer::sendActions() {
  // An action may drop the last reference to this recogniser or change its targets. The extra
  // reference and the copied list keep the loop valid in both cases.
  auto keep = weak_from_this().lock();
  std::vector<Target> targets = targets_;
  for (auto& t : targets) {
    if (t.hasOwner) {
      // Held while the action runs, so the target cannot be destroyed halfway through it.
      auto owner = t.owner.lock();
      if (!owner) continue;
      t.action(*this);
    } else {
      t.action(*this);
    }
  }
}

// ---- tap

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  // Taken again as each finger lands. Otherwise a second finger at 200 beside one at 100 would
  // shift the average to 150 and look like 50 points of movement.
  start_ = locationInView(nullptr);
  if (static_cast<int>(this->touches().size()) > numberOfTouchesRequired) {
    setState(GestureState::Failed);
  }
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  gfx::Point p = locationInView(nullptr);
  // The limit itself still counts as a tap: with the default 10, a shift of (6, 8) passes and (7,
  // 8) fails.
  if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) {
    setState(GestureState::Failed);
  }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  if (state() != GestureState::Possible) return;
  // Fingers may lift one after another; the tap is judged when the last one is up.
  for (auto& t : event.allTouches) {
    if (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled) return;
  }
  int taps = touches.empty() ? 0 : touches.front()->tapCount();
  // The count comes with the touch, so no earlier tap has to be remembered. With two taps
  // required, count 1 leaves the recogniser Possible and count 2 recognises. With one required,
  // count 2 fails, so the second tap of a double tap does not fire it again.
  if (static_cast<int>(this->touches().size()) == numberOfTouchesRequired &&
      taps == numberOfTapsRequired) {
    setState(GestureRecognized);
  } else if (taps >= numberOfTapsRequired) {
    setState(GestureState::Failed);
  }
}

// ---- swipe

bool SwipeGestureRecognizer::matches(gfx::Point now) const {
  double dx = now.x - start_.x, dy = now.y - start_.y;
  // The travel across must be less than half the travel along. With the default distance of 30,
  // (40, 10) is horizontal, while (40, 25) is neither and waits for more movement. The y axis
  // points down, so a negative dy is an upward swipe. The direction is a bit mask and may allow
  // several.
  bool horizontal = std::fabs(dx) >= minimumDistance && std::fabs(dy) < std::fabs(dx) / 2;
  bool vertical = std::fabs(dy) >= minimumDistance && std::fabs(dx) < std::fabs(dy) / 2;
  return (horizontal && dx > 0 && (direction & SwipeDirectionRight)) ||
         (horizontal && dx < 0 && (direction & SwipeDirectionLeft)) ||
         (vertical && dy < 0 && (direction & SwipeDirectionUp)) ||
         (vertical && dy > 0 && (direction & SwipeDirectionDown));
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  start_ = locationInView(nullptr);
  if (static_cast<int>(touches().size()) > numberOfTouchesRequired) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  // Recognised during the movement, as soon as the distance is reached, without waiting for the
  // lift.
  if (state() == GestureState::Possible && matches(locationInView(nullptr)) &&
      static_cast<int>(touches().size()) == numberOfTouchesRequired) {
    setState(GestureRecognized);
  }
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  // The lift position gets a last check, since a fast swipe may cover its final stretch between
  // the last move and the lift.
  touchesMoved(touches, event);
  if (state() == GestureState::Possible) setState(GestureState::Failed);
}

// ---- pan

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  int n = static_cast<int>(this->touches().size());
  if (n > maximumNumberOfTouches) {
    // One finger too many ends a pan already under way, so its actions see a normal finish; a pan
    // that has not begun fails.
    setState(isActive() ? GestureState::Ended : GestureState::Failed);
    return;
  }
  // Each new finger shifts the average location, so measuring restarts there and the translation
  // counts from zero again instead of jumping.
  start_ = last_ = locationInView(nullptr);
  lastTime_ = event.timestamp;
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  gfx::Point p = locationInView(nullptr);
  double dt = event.timestamp - lastTime_;
  // Two events with the same stamp keep the previous velocity instead of dividing by zero.
  if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
  last_ = p;
  lastTime_ = event.timestamp;
  if (state() == GestureState::Possible) {
    if (static_cast<int>(touches().size()) < minimumNumberOfTouches) return;
    // The starting point is not moved up when the pan begins, so the first translation already
    // contains the distance travelled to get there, at least 10 points by default.
    if (std::hypot(p.x - start_.x, p.y - start_.y) >= hysteresis) setState(GestureState::Began);
  } else if (isActive()) {
    setState(GestureState::Changed);
  }
}

// The velocity is left as the last move set it, so an action can read the release speed at Ended.
void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event&) { liftContinuous(); }

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
  // Translations are differences, so only the rotation and scale of the view matter.
  gfx::Point a = view ? view->convertPointFrom(start_, nullptr) : start_;
  gfx::Point b = view ? view->convertPointFrom(last_, nullptr) : last_;
  return {b.x - a.x, b.y - a.y};
}

// Moves the starting point so that the present finger position yields the given translation: with
// the finger at x 150 and a translation of 20, the start becomes 130. Setting zero after each
// change lets an action work with increments.
void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
  gfx::Point lastIn = view ? view->convertPointFrom(last_, nullptr) : last_;
  gfx::Point startIn{lastIn.x - translation.x, lastIn.y - translation.y};
  start_ = view ? view->convertPointTo(startIn, nullptr) : startIn;
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
  if (!view) return velocity_;
  // A velocity has no position, so the converted origin is subtracted to cancel the view's offset
  // and leave only its rotation and scale.
  gfx::Point o = view->convertPointFrom({0, 0}, nullptr);
  gfx::Point v = view->convertPointFrom(velocity_, nullptr);
  return {v.x - o.x, v.y - o.y};
}

void PanGestureRecognizer::didReset() { velocity_ = {}; }

// ---- pinch

double PinchGestureRecognizer::span() const {
  const TouchSet& t = touches();
  if (t.size() < 2) return 0;
  // Measured in the window, where the distance does not change when the pinch itself rescales the
  // view.
  const gfx::Point a = t[0]->locationInWindow(), b = t[1]->locationInWindow();
  return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  const std::size_t n = touches().size();
  if (n > 2) {
    setState(isActive() ? GestureState::Ended : GestureState::Failed);
    return;
  }
  // A first finger alone sets nothing; the reference distance is taken when the second lands.
  if (n == 2) {
    startSpan_ = span();
    lastTime_ = event.timestamp;
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  // Two fingers that landed on the same point have no distance to divide by, so such a pinch never
  // begins.
  if (touches().size() != 2 || startSpan_ <= 0) return;
  const double now = span();
  const double scale = now / startSpan_;
  const double dt = event.timestamp - lastTime_;
  if (dt > 0) velocity_ = (scale - scale_) / dt;
  lastTime_ = event.timestamp;
  if (state() == GestureState::Possible) {
    // Works for spreading and closing alike. With the default 8 and a start of 100 points, 106
    // does nothing, and 108 begins the pinch with a scale of 1.08 rather than 1.
    if (std::abs(now - startSpan_) < hysteresis) return;
    // Stored before the state changes, because the actions run inside setState() and read scale().
    scale_ = scale;
    setState(GestureState::Began);
  } else if (isActive()) {
    scale_ = scale;
    setState(GestureState::Changed);
  }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) { liftContinuous(); }

void PinchGestureRecognizer::didReset() {
  startSpan_ = 0;
  scale_ = 1;
  velocity_ = 0;
}

// ---- long press

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  start_ = locationInView(nullptr);
  // Each new finger restarts the wait, and the raised number makes timers from earlier fingers do
  // nothing.
  unsigned generation = ++generation_;
  // The timer must not keep the recogniser alive, hence the weak reference. The recogniser has to
  // be owned by a shared_ptr, or shared_from_this() throws.
  std::weak_ptr<GestureRecognizer> weak = shared_from_this();
  sys::MainLoop::shared().postAfter(minimumPressDuration, [weak, generation] {
    auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    if (!self || self->generation_ != generation) return;
    // By now the press may have failed through movement or an early lift; only one still waiting
    // with a finger down begins.
    if (self->state() == GestureState::Possible && self->numberOfTouches() > 0) {
      self->setState(GestureState::Began);
    }
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  gfx::Point p = locationInView(nullptr);
  // The movement limit applies only while waiting. Once the press has begun the finger may travel
  // any distance, and each move is reported as a change.
  if (state() == GestureState::Possible) {
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) {
      setState(GestureState::Failed);
    }
  } else if (isActive()) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (isActive()) {
    setState(GestureState::Ended);
  } else if (state() == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

// Disarms a timer still pending. After a reset the state is Possible again, so an old timer could
// otherwise begin the next press too early.
void LongPressGestureRecognizer::didReset() { ++generation_; }

}  // namespace ui
