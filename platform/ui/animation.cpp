/*
 * Turns property changes into timed animations and reports when they start and stop. Views record
 * old values into the innermost open block; closing the block compares them with the current
 * values, makes one animation per differing property and adds it to the view's layer. The layer
 * owns its running animations, while each animation posts its own start and stop to the main loop
 * and leaves the layer when it stops. The stack of open blocks and the suppression counter are
 * shared by all views, so begins and commits must pair up.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"

namespace ui {

namespace {

// Cubic bezier timing with control points (x1, y1, x2, y2), solved for x by bisection.
double bezier(double x1, double y1, double x2, double y2, double t) {
  // One coordinate of the curve at parameter s; the end points are fixed at 0 and 1, so just the
  // two middle control values are passed.
  auto coord = [](double a, double b, double s) {
    return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
  };
  double lo = 0, hi = 1, s = t;
  // Halving works because x rises with s while x1 and x2 lie in 0..1. Forty rounds narrow s to
  // about 1e-12.
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (coord(x1, x2, s) < t) lo = s; else hi = s;
  }
  return coord(y1, y2, s);
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace

double applyCurve(AnimationCurve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // The ends skip the bisection, which would land just short of 1. interpolate() needs an exact 1
  // to switch over values it can't blend.
  if (t == 0 || t == 1) return t;
  switch (curve) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return bezier(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut: return bezier(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut: return bezier(0.42, 0, 0.58, 1, t);
  }
  return t;
}

AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double f) {
  // Values of different kinds can't be blended: the old one holds until f reaches 1, then the new
  // one takes over.
  if (from.index() != to.index()) return f < 1 ? from : to;
  if (auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), f);
  if (auto* a = std::get_if<gfx::Point>(&from)) {
    auto& b = std::get<gfx::Point>(to);
    return gfx::Point{lerp(a->x, b.x, f), lerp(a->y, b.y, f)};
  }
  if (auto* a = std::get_if<gfx::Rect>(&from)) {
    auto& b = std::get<gfx::Rect>(to);
    return gfx::Rect(lerp(a->origin.x, b.origin.x, f), lerp(a->origin.y, b.origin.y, f),
                     lerp(a->size.width, b.size.width, f), lerp(a->size.height, b.size.height, f));
  }
  // The six matrix entries are blended separately: going from scale 1 to scale 2, f = 0.25 gives
  // 1.25.
  if (auto* a = std::get_if<gfx::AffineTransform>(&from)) {
    auto& b = std::get<gfx::AffineTransform>(to);
    return gfx::AffineTransform{lerp(a->a, b.a, f), lerp(a->b, b.b, f), lerp(a->c, b.c, f),
                                lerp(a->d, b.d, f), lerp(a->tx, b.tx, f), lerp(a->ty, b.ty, f)};
  }
  // Color is the one kind left here. A new alternative in AnimatedValue needs its own branch
  // above, or std::get throws.
  auto& a = std::get<gfx::Color>(from);
  auto& b = std::get<gfx::Color>(to);
  if (a.isPattern() || b.isPattern()) return f < 1 ? from : to;
  return gfx::Color::rgba(lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), lerp(a.a, b.a, f));
}

// ---- Animation

double Animation::progress(double now) const {
  if (!started_ && now < begin_) return 0;
  // Also keeps the division below from dividing by zero. With begin 10 and duration 0.25, time
  // 10.125 gives a linear fraction of 0.5.
  if (duration <= 0) return 1;
  return applyCurve(curve, (now - begin_) / duration);
}

// The animation must already be owned by a shared_ptr, or shared_from_this() throws. `layer` is
// kept as a plain pointer, which the layer's destructor clears through detach().
void Animation::start(Layer* layer) {
  layer_ = layer;
  if (!motion_) motion_.emplace();
  begin_ = sys::Clock::now() + delay;
  // The posted tasks hold weak pointers, so a timer doesn't keep a dropped animation alive, and
  // one already stopped is passed over.
  std::weak_ptr<Animation> weak = shared_from_this();
  sys::MainLoop::shared().postAfter(delay, [weak] {
    if (auto self = weak.lock(); self && !self->stopped_) self->fireStart();
  });
  // A negative duration counts as 0. Start and stop then fall due together, and stop() runs the
  // start callbacks itself if they haven't come yet.
  sys::MainLoop::shared().postAfter(delay + std::max(0.0, duration), [weak] {
    if (auto self = weak.lock(); self && !self->stopped_) self->stop(true);
  });
}

void Animation::detach() { layer_ = nullptr; }

void Animation::fireStart() {
  if (started_) return;
  started_ = true;
  // A callback may drop the last outside reference, so this one keeps the object alive until the
  // method returns.
  auto keep = shared_from_this();
  if (onStart) onStart(*this);
  if (auto d = delegate.lock()) d->animationDidStart(*this);
}

void Animation::stop(bool finished) {
  if (stopped_) return;
  auto keep = shared_from_this();
  // An animation removed during its delay still reports its start first, so listeners can pair
  // each stop with a start.
  fireStart();
  // Set before the layer and the callbacks are reached, so a stop() called from them returns at
  // once, as does the timer task still waiting.
  stopped_ = true;
  motion_.reset();
  if (layer_) {
    // forget() drops the layer's reference, which `keep` outlives. The callbacks below run after
    // that, so they find the key free and can add a new animation under it.
    Layer* layer = layer_;
    layer_ = nullptr;
    layer->forget(this);
  }
  if (onStop) onStop(*this, finished);
  if (auto d = delegate.lock()) d->animationDidStop(*this, finished);
}

std::optional<AnimatedValue> PropertyAnimation::valueAt(double now) const {
  if (now < beginTime()) return std::nullopt;
  return interpolate(from_, to_, progress(now));
}

KeyframeAnimation::KeyframeAnimation(std::string keyPath, std::vector<AnimatedValue> values,
                                     std::vector<double> keyTimes)
    : key_(std::move(keyPath)), values_(std::move(values)), keyTimes_(std::move(keyTimes)) {
  // Missing or mismatched key times are replaced by even spacing: three values get 0, 0.5 and 1, a
  // single value gets 0.
  if (keyTimes_.size() != values_.size()) {
    keyTimes_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i) {
      keyTimes_.push_back(values_.size() > 1 ? static_cast<double>(i) / static_cast<double>(values_.size() - 1) : 0);
    }
  }
}

std::optional<AnimatedValue> KeyframeAnimation::valueAt(double now) const {
  if (values_.empty() || now < beginTime()) return std::nullopt;
  // The curve shapes the whole run, not each segment. With key times 0, 0.5 and 1, a curved
  // fraction of 0.75 lies halfway between the second and third values.
  double t = progress(now);
  if (t <= keyTimes_.front()) return values_.front();
  for (std::size_t i = 1; i < values_.size(); ++i) {
    if (t <= keyTimes_[i]) {
      double span = keyTimes_[i] - keyTimes_[i - 1];
      double f = span > 0 ? (t - keyTimes_[i - 1]) / span : 1;
      return interpolate(values_[i - 1], values_[i], f);
    }
  }
  // Reached when the last key time is below 1: the last value then holds to the end.
  return values_.back();
}

// ---- Layer bookkeeping

Layer::Layer() : borderColor(gfx::Color::black()), shadowColor(gfx::Color::black()) {}

Layer::~Layer() {
  // Sublayers can be held elsewhere and outlive this layer, so their back pointers are cleared.
  for (auto& child : sublayers_) child->superlayer_ = nullptr;
  // The owner is going away: the animations end unfinished on the next turn, so their
  // callbacks never run inside a destructor.
  auto all = std::move(animations_);
  for (auto& [key, a] : all) {
    // Detaching first keeps the later stop() from calling forget() on a destroyed layer; the
    // posted task owns the animation until then.
    a->detach();
    sys::MainLoop::shared().post([a = a] { a->stop(false); });
  }
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
  if (!animation) return;
  // An animation already under this key ends unfinished, and its callbacks run before the new one
  // is in the list.
  removeAnimation(key);
  // The list must own the animation before it starts, since its timers hold it weakly.
  animations_.emplace_back(key, animation);
  animation->start(this);
}

void Layer::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& p) { return p.first == key; });
  if (it == animations_.end()) return;
  auto a = it->second;
  // Erased before stop(), because the callbacks may change the list and invalidate the iterator.
  animations_.erase(it);
  a->stop(false);
}

void Layer::removeAllAnimations() {
  // The loop runs over a separate list, so callbacks can add or remove animations without
  // disturbing it.
  auto all = std::move(animations_);
  animations_.clear();
  for (auto& [key, a] : all) a->stop(false);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
  for (auto& [k, a] : animations_) {
    if (k == key) return a;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (auto& [k, a] : animations_) keys.push_back(k);
  return keys;
}

// Keeps the order in which they were added; commit() relies on this to let the latest drawn value
// win.
std::vector<std::shared_ptr<Animation>> Layer::animationsFor(const std::string& keyPath) const {
  std::vector<std::shared_ptr<Animation>> out;
  for (auto& [k, a] : animations_) {
    if (a->keyPath() == keyPath) out.push_back(a);
  }
  return out;
}

void Layer::forget(const Animation* animation) {
  animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                   [&](auto& p) { return p.second.get() == animation; }),
                    animations_.end());
}

// ---- animation blocks

namespace {

// `view` tells whether the object is still alive; `raw` gives access to it as a View and may be
// used just while `view` locks.
struct Change {
  std::weak_ptr<sys::Object> view;
  View* raw;
  std::string keyPath;
  AnimatedValue oldValue;
};

struct Block {
  AnimationOptions options;
  std::vector<Change> changes;
  std::string animationID;
  std::function<void(const std::string&)> willStart;
  std::function<void(const std::string&, bool)> didStop;
  std::function<void(bool)> completion;
};

std::vector<Block>& blocks() {
  static std::vector<Block> stack;
  return stack;
}
// A counter rather than a flag, so nested performWithoutAnimation() calls stay suppressed until
// the outermost one returns.
int g_suppressed = 0;

// The keys must match those passed to recordAnimatedChange(); a change with another key is dropped
// at commit.
std::optional<AnimatedValue> currentValue(View& v, const std::string& key) {
  if (key == "position") return v.center();
  if (key == "bounds") return v.bounds();
  if (key == "opacity") return v.alpha();
  if (key == "transform") return v.transform();
  if (key == "backgroundColor") return v.backgroundColor();
  return std::nullopt;
}

// Runs the completion and the stop callback once every animation of the block has stopped.
struct Group {
  int pending = 0;
  bool finished = true;
  bool started = false;
  std::string id;
  std::function<void(const std::string&)> willStart;
  std::function<void(const std::string&, bool)> didStop;
  std::function<void(bool)> completion;

  void begin() {
    if (started) return;
    started = true;
    if (willStart) willStart(id);
  }
  void end() {
    // Makes sure willStart has run before the stop callbacks.
    begin();
    if (didStop) didStop(id, finished);
    if (completion) completion(finished);
  }
};

void commit(Block block) {
  auto group = std::make_shared<Group>();
  group->id = block.animationID;
  group->willStart = std::move(block.willStart);
  group->didStop = std::move(block.didStop);
  group->completion = std::move(block.completion);
  std::vector<std::pair<View*, std::shared_ptr<PropertyAnimation>>> made;
  for (auto& c : block.changes) {
    auto alive = c.view.lock();
    if (!alive) continue;
    // The model already holds its final value, so what the view reports now is the animation's
    // target.
    auto now = currentValue(*c.raw, c.keyPath);
    if (!now) continue;
    AnimatedValue from = c.oldValue;
    if (block.options.beginFromCurrentState) {
      // Must be read before addAnimation() below stops the running animation. If opacity is drawn
      // at 0.5 on its way from 1 to 0, the new animation starts at 0.5.
      for (auto& a : c.raw->layer().animationsFor(c.keyPath)) {
        if (auto v = a->valueAt(sys::Clock::now())) from = *v;
      }
    }
    // A property set back to its starting value needs no animation.
    if (from == *now) continue;
    auto a = std::make_shared<PropertyAnimation>(c.keyPath, from, *now);
    a->duration = block.options.duration;
    a->delay = block.options.delay;
    a->curve = block.options.curve;
    a->name = block.animationID;
    made.emplace_back(c.raw, a);
  }
  if (made.empty()) {
    // Nothing to animate: the callbacks still come after the delay and duration.
    double wait = block.options.delay + block.options.duration;
    // Both callbacks go through the main loop even with no wait, and `finished` stays true.
    sys::MainLoop::shared().postAfter(block.options.delay, [group] { group->begin(); });
    sys::MainLoop::shared().postAfter(wait, [group] { group->end(); });
    return;
  }
  // The full count is set before any animation is added, so an early stop can't bring it to 0
  // while others are still to come.
  group->pending = static_cast<int>(made.size());
  for (auto& [view, a] : made) {
    a->onStart = [group](Animation&) { group->begin(); };
    a->onStop = [group](Animation&, bool finished) {
      // One unfinished animation makes the whole group unfinished; the last stop of the group
      // reports it.
      if (!finished) group->finished = false;
      if (--group->pending == 0) group->end();
    };
    // Using the key path as key means a new block replaces the running animation of the same
    // property.
    view->layer().addAnimation(a, a->keyPath());
  }
}

}  // namespace

void recordAnimatedChange(View& view, const char* keyPath, const AnimatedValue& oldValue) {
  if (blocks().empty() || g_suppressed > 0) return;
  Block& b = blocks().back();
  for (auto& c : b.changes) {
    // The first old value wins: alpha going 1, 0.5, 0 within one block animates from 1 to 0.
    if (c.raw == &view && c.keyPath == keyPath) return;
  }
  b.changes.push_back({view.weak_from_this(), &view, keyPath, oldValue});
}

// True while a block is open for recording, not while its animations play afterwards.
bool isAnimating() { return !blocks().empty() && g_suppressed == 0; }

void animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
  AnimationOptions o;
  o.duration = duration;
  animate(o, animations, std::move(completion));
}

void animate(const AnimationOptions& options, const std::function<void()>& animations,
             std::function<void(bool)> completion) {
  Block b;
  b.options = options;
  b.completion = std::move(completion);
  blocks().push_back(std::move(b));
  if (animations) animations();
  Block done = std::move(blocks().back());
  // The block is closed before commit, so callbacks run from there don't record into it.
  blocks().pop_back();
  commit(std::move(done));
}

void performWithoutAnimation(const std::function<void()>& changes) {
  ++g_suppressed;
  changes();
  --g_suppressed;
}

void beginAnimations(std::string animationID) {
  Block b;
  b.animationID = std::move(animationID);
  blocks().push_back(std::move(b));
}

// This and the setters below act on the innermost open block and do nothing without one. Their
// values are read at commit, so they may come after the property changes.
void setAnimationDuration(double seconds) {
  if (!blocks().empty()) blocks().back().options.duration = seconds;
}
void setAnimationDelay(double seconds) {
  if (!blocks().empty()) blocks().back().options.delay = seconds;
}
void setAnimationCurve(AnimationCurve curve) {
  if (!blocks().empty()) blocks().back().options.curve = curve;
}
void setAnimationBeginsFromCurrentState(bool v) {
  if (!blocks().empty()) blocks().back().options.beginFromCurrentState = v;
}
void setAnimationWillStartAction(std::function<void(const std::string&)> fn) {
  if (!blocks().empty()) blocks().back().willStart = std::move(fn);
}
void setAnimationDidStopAction(std::function<void(const std::string&, bool)> fn) {
  if (!blocks().empty()) blocks().back().didStop = std::move(fn);
}

void commitAnimations() {
  if (blocks().empty()) return;
  Block done = std::move(blocks().back());
  blocks().pop_back();
  commit(std::move(done));
}

}  // namespace ui
