// ui::Layer: the drawing attributes every view carries (background, corner radius, border,
// shadow, clipping, z position) and the animations running on it. A layer also holds
// sublayers: layers of their own (shape and text layers, or custom ones that draw), placed
// by position, anchor point and bounds in their superlayer's space, drawn after the owning
// view's own drawing in z-position order. A view's own layer takes its geometry from the
// view; the geometry fields below apply to layers that are not a view's.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/path.h"
#include "platform/ui/animation.h"

namespace gfx {
class Context;
enum class LineJoin;  // platform/gfx/context.h
}  // namespace gfx

namespace ui {

class Layer {
public:
  Layer();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  gfx::Color backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  gfx::Color borderColor;
  gfx::Color shadowColor;
  gfx::Size shadowOffset{0, -3};
  double shadowOpacity = 0;
  double shadowRadius = 3;
  std::optional<gfx::Rect> shadowPath;  // a rect path; none = the layer's bounds
  bool masksToBounds = false;
  double zPosition = 0;

  // ---- geometry of a layer that is not a view's (its superlayer's coordinates)
  gfx::Point position() const { return position_; }
  // Moves the layer; animated implicitly (see Transaction) when it has a superlayer.
  void setPosition(gfx::Point p);
  gfx::Rect bounds() const { return bounds_; }
  void setBounds(gfx::Rect b);
  // (0, 0) is the bounds' top-left, (1, 1) the bottom-right; the position is where it lies.
  gfx::Point anchorPoint() const { return anchor_; }
  void setAnchorPoint(gfx::Point a) { anchor_ = a; }
  // The rect the layer covers in its superlayer: from position, anchor point and bounds size.
  gfx::Rect frame() const;
  void setFrame(gfx::Rect f);
  double opacity() const { return opacity_; }
  void setOpacity(double o);
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  // Pixels per point of the layer's content (text layers take the screen's).
  double contentsScale = 1;

  // What is drawn now: the model values, or the running animations' values.
  gfx::Point presentationPosition() const;
  gfx::Rect presentationBounds() const;
  double presentationOpacity() const;

  // ---- animatable values by name, for properties a layer class adds ("startAngle")
  // The model value changes at once; the displayed value follows a running animation of that
  // key path (a PropertyAnimation of doubles) until it ends. An unset key reads 0.
  void setValueForKey(const std::string& key, double value) { values_[key] = value; }
  double valueForKey(const std::string& key) const;
  bool hasValueForKey(const std::string& key) const { return values_.count(key) != 0; }
  std::optional<double> presentationValue(const std::string& key) const;
  // The displayed value: the animation's at this moment, else the model value.
  double displayedValue(const std::string& key) const { return presentationValue(key).value_or(valueForKey(key)); }

  // ---- sublayers (owned); order is drawing order among equal z-positions
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  Layer* superlayer() const { return superlayer_; }
  // Appends, or moves to the end when it is already a sublayer here.
  void addSublayer(const std::shared_ptr<Layer>& layer);
  // Inserts at an index (clamped), moving the layer when it is already here.
  void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
  void removeFromSuperlayer();
  // The layer's index among its superlayer's sublayers, or -1.
  long indexInSuperlayer() const;

  // Draws the layer's own content in its bounds coordinates (after its background).
  virtual void drawInContext(gfx::Context& context) {}
  // Whether a point in the layer's bounds space lies on it.
  virtual bool containsPoint(gfx::Point p) const { return bounds_.contains(p); }

  // Animations by key. Adding under a key in use replaces (and stops) the old one.
  void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::shared_ptr<Animation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // Running animations that change the named property ("position", "bounds", "opacity",
  // "transform", "backgroundColor", or a named value), oldest first.
  std::vector<std::shared_ptr<Animation>> animationsFor(const std::string& keyPath) const;
  bool hasAnimations() const { return !animations_.empty(); }

  // Called by the animation when it ends.
  void forget(const Animation* animation);

private:
  void animateImplicitly(const char* keyPath, const AnimatedValue& from, const AnimatedValue& to);

  gfx::Point position_;
  gfx::Rect bounds_;
  gfx::Point anchor_{0.5, 0.5};
  double opacity_ = 1;
  bool hidden_ = false;
  std::map<std::string, double> values_;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
};

// A layer that fills and outlines a path (in its bounds space).
class ShapeLayer : public Layer {
public:
  gfx::Path path;
  std::optional<gfx::Color> fillColor = gfx::Color::black();  // none: not filled
  std::optional<gfx::Color> strokeColor;                       // none: not outlined
  double lineWidth = 1;
  gfx::LineJoin lineJoin;

  ShapeLayer();
  void drawInContext(gfx::Context& context) override;
  // On the filled path (non-zero winding).
  bool containsPoint(gfx::Point p) const override;
};

// A layer that draws a text in its bounds, in one font, aligned.
class TextLayer : public Layer {
public:
  enum class Alignment { Natural, Left, Right, Center, Justified };
  std::string string;
  gfx::Font font = gfx::Font::named("Helvetica", 36);
  gfx::Color foregroundColor = gfx::Color::white();
  Alignment alignmentMode = Alignment::Natural;
  bool wrapped = false;

  void drawInContext(gfx::Context& context) override;
};

// Groups layer changes: a duration for the animations made inside it and whether layer
// changes animate implicitly. Nested transactions inherit from the outer one. Outside any
// transaction, implicit animations run for 0.25 s.
class Transaction {
public:
  static void begin();
  static void commit();
  static void setAnimationDuration(double seconds);
  static double animationDuration();
  // With actions disabled, layer changes take effect at once without animating.
  static void setDisableActions(bool disabled);
  static bool disableActions();
};

// Paints a layer (placed by its presentation geometry in the context's current space) with
// its sublayers; hidden and fully transparent layers are skipped.
void paintLayer(Layer& layer, gfx::Context& context);
// The shadow and background of a layer over a rect (a view's or the layer's bounds), then
// the clip to it when the layer masks to its bounds; the border goes over the content.
void paintLayerBackground(const Layer& layer, gfx::Rect bounds, const gfx::Color& background, gfx::Context& context);
void paintLayerBorder(const Layer& layer, gfx::Rect bounds, gfx::Context& context);
// Paints a layer's sublayers in z-position order (ties in sublayer order).
void paintSublayers(const Layer& layer, gfx::Context& context);

}  // namespace ui
