// ui::View: a node of the retained view tree. Geometry (centre, bounds, transform) in
// double points, subview order, tags, visibility, interaction flags, autoresizing, layout
// and display requests, hit testing, coordinate conversion and gesture recognisers.
// A view owns its subviews; the superview link is a plain back pointer.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/layer.h"
#include "platform/ui/responder.h"

namespace gfx {
class Context;
}

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// Which edges and dimensions follow the superview when its size changes.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};

class View : public Responder {
public:
  View();
  explicit View(gfx::Rect frame);
  ~View() override;
  std::string className() const override { return "UIView"; }

  template <class V = View, class... A>
  static std::shared_ptr<V> create(A&&... args) {
    return std::make_shared<V>(std::forward<A>(args)...);
  }
  std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }

  // ---- geometry
  gfx::Rect frame() const;
  // Overridable: subclasses may ignore empty rects or re-lay out on every set.
  virtual void setFrame(gfx::Rect frame);
  gfx::Rect bounds() const { return bounds_; }
  virtual void setBounds(gfx::Rect bounds);
  gfx::Point center() const { return center_; }
  void setCenter(gfx::Point center);
  const gfx::AffineTransform& transform() const { return transform_; }
  void setTransform(const gfx::AffineTransform& t);

  // ---- appearance
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  // What hears (main thread) that a view in a window was hidden or shown again, with that
  // view: what lies in it left the screen or came back. One listener; the web views set it.
  using HiddenListener = void (*)(View& changed);
  static void setHiddenListener(HiddenListener listener);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  gfx::Color backgroundColor() const { return layer_.backgroundColor; }
  void setBackgroundColor(const gfx::Color& c);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool v) { opaque_ = v; }
  bool clearsContextBeforeDrawing() const { return clearsContext_; }
  void setClearsContextBeforeDrawing(bool v) { clearsContext_ = v; }
  bool clipsToBounds() const { return layer_.masksToBounds; }
  void setClipsToBounds(bool v) { layer_.masksToBounds = v; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; setNeedsDisplay(); }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  // What is drawn now: the model values, or the running animations' values.
  gfx::Point presentationCenter() const;
  gfx::Rect presentationBounds() const;
  double presentationAlpha() const;
  gfx::AffineTransform presentationTransform() const;
  gfx::Color presentationBackgroundColor() const;

  // ---- interaction
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool v) { userInteraction_ = v; }
  bool isMultipleTouchEnabled() const { return multipleTouch_; }
  void setMultipleTouchEnabled(bool v) { multipleTouch_ = v; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool v) { exclusiveTouch_ = v; }

  // ---- tags: first match in this tree, self included (depth first, subviews in order)
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  View* viewWithTag(long tag);
  template <class V>
  V* viewWithTagAs(long tag) { return dynamic_cast<V*>(viewWithTag(tag)); }

  // ---- hierarchy
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  virtual Window* window() const;
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(std::size_t a, std::size_t b);
  virtual void removeFromSuperview();
  bool isDescendantOf(const View* view) const;  // true for the view itself

  // Hooks around moves in the tree.
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}

  // ---- autoresizing and layout
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs layoutSubviews here (when requested) and then down the tree.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual gfx::Size sizeThatFits(gfx::Size size) const { return bounds_.size; }
  void sizeToFit();

  // ---- drawing
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  // Draws this view's own content in its bounds coordinates; the context is also current.
  virtual void drawRect(gfx::Context& context, gfx::Rect rect) {}
  void clearNeedsDisplay() { needsDisplay_ = false; }

  // ---- hit testing and coordinates
  // nullptr when hidden, not interactive, nearly transparent or outside.
  virtual View* hitTest(gfx::Point point, const Event* event);
  virtual bool pointInside(gfx::Point point, const Event* event) const;
  // To / from another view of the same window; nullptr means window coordinates.
  gfx::Point convertPointTo(gfx::Point p, const View* view) const;
  gfx::Point convertPointFrom(gfx::Point p, const View* view) const;
  gfx::Rect convertRectTo(gfx::Rect r, const View* view) const;
  gfx::Rect convertRectFrom(gfx::Rect r, const View* view) const;
  // From this view's bounds space to its superview's (and back).
  gfx::Point pointToSuperview(gfx::Point p) const;
  gfx::Point pointFromSuperview(gfx::Point p) const;

  // ---- gesture recognisers (owned by the view)
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // A view may refuse to let a recogniser (its own or an ancestor's) begin.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }

  // ---- responder chain
  Responder* nextResponder() const override;
  // The controller whose root view this is (set by the controller).
  ViewController* viewController() const { return controller_; }
  void setViewController(ViewController* c) { controller_ = c; }
  // Resigns the first responder inside this tree; with force, refusals are ignored.
  bool endEditing(bool force);

private:
  void applyAutoresizing(gfx::Size oldSize);
  void resizeWithOldSuperviewSize(gfx::Size oldSize);
  void detachChild(std::size_t index);
  void attach(const std::shared_ptr<View>& view, std::size_t index);
  void notifyWindowChange(Window* oldWindow, Window* newWindow);
  std::size_t indexOf(const View* view) const;

  gfx::Point center_;
  gfx::Rect bounds_;
  gfx::AffineTransform transform_;
  bool hidden_ = false;
  double alpha_ = 1;
  bool opaque_ = true;
  bool clearsContext_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  Layer layer_;
  bool userInteraction_ = true;
  bool multipleTouch_ = false;
  bool exclusiveTouch_ = false;
  long tag_ = 0;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = false;
  bool needsDisplay_ = true;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  ViewController* controller_ = nullptr;
};

// The colour a view's text lies on: the view's own background colour or that of the nearest
// view above it whose background is opaque enough to read against; white when none is.
gfx::Color backgroundBehind(const View& view);

}  // namespace ui
