// Animations timed by sys::Clock. The model value changes at once (a view reads its final
// state immediately); the animation only changes what is drawn until it ends. Start and
// stop callbacks run on the main loop in order: start after the delay, stop after the
// duration (or at once, unfinished, when removed).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/screen_changes.h"

namespace ui {

class Animation;
class Layer;
class View;

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
using AnimatedValue = std::variant<double, gfx::Point, gfx::Rect, gfx::AffineTransform, gfx::Color>;

// The curve applied to a linear fraction of time.
double applyCurve(AnimationCurve curve, double t);
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double f);

class AnimationDelegate {
public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(Animation&) {}
  virtual void animationDidStop(Animation&, bool finished) {}
};

class Animation : public std::enable_shared_from_this<Animation> {
public:
  virtual ~Animation() = default;

  double duration = 0.25;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  std::weak_ptr<AnimationDelegate> delegate;
  std::function<void(Animation&)> onStart;
  std::function<void(Animation&, bool finished)> onStop;
  std::string name;  // free-form identity ("animationID")

  // The property it changes ("position", "bounds", "opacity", "transform",
  // "backgroundColor"); empty for transitions.
  virtual std::string keyPath() const { return {}; }
  // The drawn value at a time, nothing before it starts.
  virtual std::optional<AnimatedValue> valueAt(double now) const { return std::nullopt; }

  bool hasStarted() const { return started_; }
  bool hasStopped() const { return stopped_; }
  double beginTime() const { return begin_; }
  // Fraction of the duration elapsed at a time, curve applied, clamped to 0..1.
  double progress(double now) const;

  // Used by the layer.
  void start(Layer* layer);
  void stop(bool finished);
  void detach();

private:
  void fireStart();
  Layer* layer_ = nullptr;
  double begin_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  // Holds the screen-changed signal up from start to stop.
  std::optional<ScreenChanges::Motion> motion_;
};

// From one value to another.
class PropertyAnimation : public Animation {
public:
  PropertyAnimation(std::string keyPath, AnimatedValue from, AnimatedValue to)
      : key_(std::move(keyPath)), from_(std::move(from)), to_(std::move(to)) {}
  std::string keyPath() const override { return key_; }
  std::optional<AnimatedValue> valueAt(double now) const override;
  const AnimatedValue& fromValue() const { return from_; }
  const AnimatedValue& toValue() const { return to_; }

private:
  std::string key_;
  AnimatedValue from_;
  AnimatedValue to_;
};

// Through values at key times (fractions of the duration, rising from 0 to 1).
class KeyframeAnimation : public Animation {
public:
  KeyframeAnimation(std::string keyPath, std::vector<AnimatedValue> values, std::vector<double> keyTimes = {});
  std::string keyPath() const override { return key_; }
  std::optional<AnimatedValue> valueAt(double now) const override;

private:
  std::string key_;
  std::vector<AnimatedValue> values_;
  std::vector<double> keyTimes_;
};

// A layer transition ("push", "moveIn", "reveal", "fade") from a side ("fromRight",
// "fromLeft", "fromTop", "fromBottom"): the new content slides or fades in.
class Transition : public Animation {
public:
  Transition(std::string type, std::string subtype = {}) : type(std::move(type)), subtype(std::move(subtype)) {}
  std::string type;
  std::string subtype;
};

// View animation blocks. Property changes made inside `animations` animate from their old
// values; completion(finished) runs once after the longest of them (or the duration).
struct AnimationOptions {
  double duration = 0.2;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  bool beginFromCurrentState = false;
};

void animate(double duration, const std::function<void()>& animations,
             std::function<void(bool)> completion = {});
void animate(const AnimationOptions& options, const std::function<void()>& animations,
             std::function<void(bool)> completion = {});
// Applies changes without animating, even inside an animation block.
void performWithoutAnimation(const std::function<void()>& changes);

// The older begin / commit form, with a named animation and start / stop callbacks.
void beginAnimations(std::string animationID);
void setAnimationDuration(double seconds);
void setAnimationDelay(double seconds);
void setAnimationCurve(AnimationCurve curve);
void setAnimationBeginsFromCurrentState(bool v);
void setAnimationWillStartAction(std::function<void(const std::string& animationID)> fn);
void setAnimationDidStopAction(std::function<void(const std::string& animationID, bool finished)> fn);
void commitAnimations();

// Called by views before a property changes inside an animation block.
void recordAnimatedChange(View& view, const char* keyPath, const AnimatedValue& oldValue);
bool isAnimating();

}  // namespace ui
