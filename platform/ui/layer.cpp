/*
 * Holds the layer tree, its implicit animations and the painting of both. A geometry or opacity
 * setter stores the model value at once and hands the old displayed value to animateImplicitly,
 * which consults the Transaction stack and may add an animation. The presentation getters read
 * running animations and fall back to the model, and paintLayer draws from them, recursing through
 * paintSublayers. Parents own their sublayers through shared pointers, while the link back to the
 * superlayer is a plain pointer that insertSublayer and removeFromSuperlayer keep in step with the
 * list.
 */
#include "platform/ui/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/context.h"
#include "platform/sys/clock.h"

namespace ui {

namespace {

// What a running animation of a key path shows now, the newest animation first.
template <class T>
std::optional<T> layerPresented(const Layer& layer, const std::string& key) {
  auto list = layer.animationsFor(key);
  double now = sys::Clock::now();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (auto v = (*it)->valueAt(now)) {
      // An animation with no value at this time, or with a value of another type, is passed over
      // for the next older one.
      if (auto* t = std::get_if<T>(&*v)) return *t;
    }
  }
  return std::nullopt;
}

// An unset field means that this level says nothing, and the lookup goes on to the enclosing
// transaction. With 1 s set outside and nothing inside, inner changes run for 1 s.
struct TransactionFrame {
  std::optional<double> duration;
  std::optional<bool> disableActions;
};

std::vector<TransactionFrame>& transactionStack() {
  static std::vector<TransactionFrame> stack;
  return stack;
}

constexpr double kImplicitAnimationDuration = 0.25;

}  // namespace

// ---- geometry

void Layer::setPosition(gfx::Point p) {
  if (p == position_) return;
  // The displayed value must be read before the model changes: with no animation running it falls
  // back to position_, and reading it later would give the new value and nothing to animate.
  // During an animation it makes the next one start from where the layer appears now.
  gfx::Point shown = presentationPosition();
  position_ = p;
  animateImplicitly("position", shown, p);
}

void Layer::setBounds(gfx::Rect b) {
  if (b == bounds_) return;
  gfx::Rect shown = presentationBounds();
  bounds_ = b;
  animateImplicitly("bounds", shown, b);
}

void Layer::setOpacity(double o) {
  if (o == opacity_) return;
  double shown = presentationOpacity();
  opacity_ = o;
  animateImplicitly("opacity", shown, o);
}

gfx::Rect Layer::frame() const {
  return gfx::Rect(position_.x - anchor_.x * bounds_.size.width, position_.y - anchor_.y * bounds_.size.height,
                   bounds_.size.width, bounds_.size.height);
}

// The anchor point turns the top-left corner into a position: with the anchor at (0.5, 0.5), the
// frame (10, 20, 100, 40) gives the position (60, 40). The bounds origin is kept, so the content's
// own coordinates do not shift.
void Layer::setFrame(gfx::Rect f) {
  setBounds(gfx::Rect(bounds_.origin.x, bounds_.origin.y, f.size.width, f.size.height));
  setPosition({f.origin.x + anchor_.x * f.size.width, f.origin.y + anchor_.y * f.size.height});
}

gfx::Point Layer::presentationPosition() const { return layerPresented<gfx::Point>(*this, "position").value_or(position_); }
gfx::Rect Layer::presentationBounds() const { return layerPresented<gfx::Rect>(*this, "bounds").value_or(bounds_); }
double Layer::presentationOpacity() const { return layerPresented<double>(*this, "opacity").value_or(opacity_); }

void Layer::animateImplicitly(const char* keyPath, const AnimatedValue& from, const AnimatedValue& to) {
  // Only layers in a tree animate on their own, and never while actions are off.
  if (!superlayer_ || Transaction::disableActions() || from == to) return;
  auto a = std::make_shared<PropertyAnimation>(keyPath, from, to);
  // The duration is fixed here, so a transaction's duration has to be set before the layer changes
  // it should govern.
  a->duration = Transaction::animationDuration();
  // The key path doubles as the animation key, so a new change of the same property replaces the
  // animation in progress.
  addAnimation(a, keyPath);
}

// ---- named values

double Layer::valueForKey(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0.0 : it->second;
}

std::optional<double> Layer::presentationValue(const std::string& key) const { return layerPresented<double>(*this, key); }

// ---- sublayers

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  // The argument may refer to an element of the very list that the removal edits, so a copy keeps
  // both the pointer and the layer valid.
  std::shared_ptr<Layer> keep = layer;
  if (keep->superlayer_) keep->removeFromSuperlayer();
  // The index is clamped after the removal and counts without the moved layer: in [A, B, C],
  // moving A to index 2 gives [B, C, A]. It also brings the old size passed by addSublayer back
  // into range.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superlayer_ = this;
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  superlayer_ = nullptr;
  auto& list = parent->sublayers_;
  // This may release the last reference to the layer, so no member is touched afterwards; a caller
  // that goes on using the layer must hold its own reference, as insertSublayer does.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& l) { return l.get() == this; }), list.end());
}

long Layer::indexInSuperlayer() const {
  if (!superlayer_) return -1;
  const auto& list = superlayer_->sublayers_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<long>(i);
  }
  return -1;
}

// ---- shape and text layers

ShapeLayer::ShapeLayer() : lineJoin(gfx::LineJoin::Miter) {}

void ShapeLayer::drawInContext(gfx::Context& context) {
  if (path.isEmpty()) return;
  if (fillColor && !fillColor->isClear()) {
    context.setFillColor(*fillColor);
    context.beginPath();
    context.addPath(path);
    context.fillPath();
  }
  // The outline is drawn after the fill and so lies over its edge; the path is added afresh for
  // it.
  if (strokeColor && !strokeColor->isClear() && lineWidth > 0) {
    context.setStrokeColor(*strokeColor);
    context.setLineWidth(lineWidth);
    context.setLineJoin(lineJoin);
    context.beginPath();
    context.addPath(path);
    context.strokePath();
  }
}

// Only the path counts: a point inside hits even when fillColor is none, and the part of an
// outline outside the path does not.
bool ShapeLayer::containsPoint(gfx::Point p) const { return path.contains(p, gfx::FillRule::Winding); }

void TextLayer::drawInContext(gfx::Context& context) {
  if (string.empty()) return;
  gfx::TextOptions options;
  options.lineBreak = wrapped ? gfx::LineBreakMode::WordWrap : gfx::LineBreakMode::Clip;
  switch (alignmentMode) {
    case Alignment::Right: options.alignment = gfx::TextAlignment::Right; break;
    case Alignment::Center: options.alignment = gfx::TextAlignment::Center; break;
    // Natural and Justified are drawn left-aligned too.
    default: options.alignment = gfx::TextAlignment::Left; break;
  }
  context.setFillColor(foregroundColor);
  context.drawText(string, bounds(), font, options);
}

// ---- transactions

void Transaction::begin() { transactionStack().emplace_back(); }

void Transaction::commit() {
  if (!transactionStack().empty()) transactionStack().pop_back();
}

void Transaction::setAnimationDuration(double seconds) {
  // Outside any transaction there is no level to hold the setting, so the call does nothing.
  if (!transactionStack().empty()) transactionStack().back().duration = seconds;
}

double Transaction::animationDuration() {
  const auto& stack = transactionStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->duration) return *it->duration;
  }
  return kImplicitAnimationDuration;
}

void Transaction::setDisableActions(bool disabled) {
  if (!transactionStack().empty()) transactionStack().back().disableActions = disabled;
}

bool Transaction::disableActions() {
  const auto& stack = transactionStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->disableActions) return *it->disableActions;
  }
  return false;
}

// ---- painting

void paintSublayers(const Layer& layer, gfx::Context& context) {
  if (layer.sublayers().empty()) return;
  // Sorting a copy leaves the sublayer order itself unchanged, and the stable sort keeps that
  // order among equal z-positions.
  std::vector<std::shared_ptr<Layer>> order = layer.sublayers();
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a->zPosition < b->zPosition; });
  for (auto& child : order) paintLayer(*child, context);
}

// Leaves the clip active on the context when the layer masks to its bounds, so the caller must
// save before this call and restore after painting the content.
void paintLayerBackground(const Layer& layer, gfx::Rect b, const gfx::Color& background, gfx::Context& ctx) {
  if (layer.shadowOpacity > 0 && !background.isClear()) {
    gfx::Rect shadow = layer.shadowPath.value_or(b).offset(layer.shadowOffset.width, layer.shadowOffset.height);
    ctx.setFillColor(layer.shadowColor.withAlpha(layer.shadowColor.a * layer.shadowOpacity * 0.5));
    // The shadow is a flat shape grown by half the radius on each side: radius 4 and corner radius
    // 8 give 2 points of growth and corners of 10.
    ctx.addRoundedRect(shadow.inset(-layer.shadowRadius / 2, -layer.shadowRadius / 2),
                       layer.cornerRadius + layer.shadowRadius / 2);
    ctx.fillPath();
  }
  if (!background.isClear()) {
    ctx.setFillColor(background);
    if (layer.cornerRadius > 0) {
      ctx.addRoundedRect(b, layer.cornerRadius);
      ctx.fillPath();
    } else {
      ctx.fillRect(b);
    }
  }
  if (layer.masksToBounds) {
    if (layer.cornerRadius > 0) {
      ctx.addRoundedRect(b, layer.cornerRadius);
      ctx.clip();
    } else {
      ctx.clipToRect(b);
    }
  }
}

void paintLayerBorder(const Layer& layer, gfx::Rect b, gfx::Context& ctx) {
  if (layer.borderWidth <= 0 || layer.borderColor.isClear() || b.isEmpty()) return;
  ctx.save();
  ctx.setStrokeColor(layer.borderColor);
  ctx.setLineWidth(layer.borderWidth);
  // A stroke straddles its path, so the path is moved in by half the border width to keep the
  // border inside the bounds. A border 2 wide on corners of 8 follows a path with corners of 7.
  gfx::Rect r = b.inset(layer.borderWidth / 2, layer.borderWidth / 2);
  if (layer.cornerRadius > 0) ctx.addRoundedRect(r, std::max(0.0, layer.cornerRadius - layer.borderWidth / 2));
  else ctx.addRect(r);
  ctx.strokePath();
  ctx.restore();
}

void paintLayer(Layer& layer, gfx::Context& ctx) {
  if (layer.isHidden()) return;
  double alpha = layer.presentationOpacity();
  if (alpha <= 0) return;
  gfx::Point pos = layer.presentationPosition();
  gfx::Rect b = layer.presentationBounds();
  gfx::Point anchor = layer.anchorPoint();
  ctx.save();
  // Puts the bounds origin at the frame's top-left. Position (60, 40), a centred anchor and bounds
  // (0, 10, 100, 40) translate by (10, 10), so the content's y = 10 lands at 20.
  ctx.translate(pos.x - anchor.x * b.size.width - b.origin.x, pos.y - anchor.y * b.size.height - b.origin.y);
  // Opacity multiplies down the tree: a layer at 0.5 inside another at 0.5 is drawn at 0.25.
  ctx.setAlpha(ctx.state().alpha * alpha);
  // The three saves nest: the outer holds the translation and alpha, this one the clip, and the
  // innermost whatever drawInContext changes. The clip is dropped before the border is painted,
  // while the translation still applies to it.
  ctx.save();
  paintLayerBackground(layer, b, layer.backgroundColor, ctx);
  ctx.save();
  layer.drawInContext(ctx);
  ctx.restore();
  paintSublayers(layer, ctx);
  ctx.restore();
  paintLayerBorder(layer, b, ctx);
  ctx.restore();
}

}  // namespace ui
