// Gesture recognisers: tap, swipe, pan, pinch and long press. They see a window's touches before
// the touched view does; recognising may cancel the view's touches. A delegate may refuse a
// touch or the start of a gesture, and allow simultaneous recognition.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/touch.h"

namespace ui {

class GestureRecognizer;
class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState GestureRecognized = GestureState::Ended;

// Every operation is optional: nothing = not implemented, the recogniser's default applies.
class GestureRecognizerDelegate {
public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) { return {}; }
  virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return {}; }
  virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other) { return {}; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
  using Action = std::function<void(GestureRecognizer&)>;
  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer() = default;

  // The action runs while the target lives; an action without a target always runs.
  void addTarget(std::weak_ptr<void> target, Action action);
  void addAction(Action action);
  void removeAllTargets() { targets_.clear(); }

  GestureState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  gfx::Point locationInView(const View* view) const;
  std::size_t numberOfTouches() const { return touches_.size(); }

  // ---- driven by the window's event delivery
  bool wantsTouch(const Touch& touch);
  void deliverBegan(const TouchSet& touches, const Event& event);
  void deliverMoved(const TouchSet& touches, const Event& event);
  void deliverEnded(const TouchSet& touches, const Event& event);
  void deliverCancelled(const TouchSet& touches, const Event& event);
  // Back to Possible once every touch of the sequence ended.
  void reset();
  bool isActive() const;   // began or changed
  bool hasFinished() const;
  bool recognizedThisSequence() const { return recognized_; }
  // Used by the event delivery to refuse or allow starts; answers whether it may begin.
  using ShouldBegin = std::function<bool(GestureRecognizer&)>;
  void setStartGate(ShouldBegin gate) { gate_ = std::move(gate); }
  void setView(View* v) { view_ = v; }
  // Another recogniser took the touches: a recogniser still possible fails.
  void failIfPossible() { if (state_ == GestureState::Possible) state_ = GestureState::Failed; }

protected:
  virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
  virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
  virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  virtual void didReset() {}
  // Moves the state machine; Began / Ended from Possible pass the start checks first.
  void setState(GestureState s);
  // The fingers of a continuous gesture (pan, pinch) lifted: an active one ends, one that
  // never began fails.
  void liftContinuous();
  const TouchSet& touches() const { return touches_; }

private:
  void sendActions();

  struct Target {
    std::weak_ptr<void> owner;
    bool hasOwner = false;
    Action action;
  };
  std::vector<Target> targets_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool recognized_ = false;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  TouchSet touches_;
  ShouldBegin gate_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  // A touch that moves farther than this from where it began is not a tap.
  double allowableMovement = 10;

protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
  gfx::Point start_;
};

enum SwipeDirection : unsigned {
  SwipeDirectionRight = 1 << 0,
  SwipeDirectionLeft = 1 << 1,
  SwipeDirectionUp = 1 << 2,
  SwipeDirectionDown = 1 << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  unsigned direction = SwipeDirectionRight;
  int numberOfTouchesRequired = 1;
  // Travel along the direction that makes a swipe, and the most it may stray across it.
  double minimumDistance = 30;

protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
  bool matches(gfx::Point now) const;
  gfx::Point start_;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  int minimumNumberOfTouches = 1;
  int maximumNumberOfTouches = 10;
  double hysteresis = 10;  // movement before the pan begins

  gfx::Point translationInView(const View* view) const;
  void setTranslation(gfx::Point translation, const View* view);
  gfx::Point velocityInView(const View* view) const;

protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void didReset() override;

private:
  gfx::Point start_;       // window coordinates
  gfx::Point last_;
  double lastTime_ = 0;
  gfx::Point velocity_;
};

// Two fingers moving apart or together: scale is the fingers' distance over their distance
// when the pinch began. It begins once the distance changed by `hysteresis` points, ends when
// a finger lifts, and fails with a third finger.
class PinchGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  double hysteresis = 8;

  double scale() const { return scale_; }
  // The scale's change per second at the last move.
  double velocity() const { return velocity_; }

protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void didReset() override;

private:
  double span() const;
  double startSpan_ = 0;
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;

protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void didReset() override;

private:
  gfx::Point start_;
  unsigned generation_ = 0;
};

}  // namespace ui
