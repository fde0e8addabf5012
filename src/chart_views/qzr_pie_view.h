// qzrPieView: an animated pie chart. A data source gives the slices and their values; each
// slice is a wedge from twelve o'clock running clockwise, animated when the data change,
// labelled with its share (or value), optionally with an info text and a small arrow
// pointing towards its slice. Touching a slice highlights it; lifting the finger selects it,
// pulling it out of the circle, and tells the delegate.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"

class qzrPieView;

// One slice: the wedge (its filled path), its value and share, its angles as animatable
// values "startAngle" and "endAngle", and the info text.
class qzrSliceLayer : public ui::ShapeLayer {
public:
  qzrSliceLayer();
  // A slice carrying the other's angles (the displayed copy of a slice).
  static std::shared_ptr<qzrSliceLayer> initWithLayer(const qzrSliceLayer& other);
  // The keys whose change asks for a redraw.
  static bool needsDisplayForKey(const std::string& key);

  bool isSelected = false;
  double value = 0;
  double percentage = 0;  // value / sum of all values, a fraction
  std::string text;

  double startAngle() const { return valueForKey("startAngle"); }
  void setStartAngle(double a) { setValueForKey("startAngle", a); }
  double endAngle() const { return valueForKey("endAngle"); }
  void setEndAngle(double a) { setValueForKey("endAngle", a); }
  // The angles drawn at this moment.
  double displayedStartAngle() const { return displayedValue("startAngle"); }
  double displayedEndAngle() const { return displayedValue("endAngle"); }

  std::string qzrDescription() const;
  // Animates a key from the displayed value (or `from` when the slice was never shown) to
  // `to` over the current transaction's duration; the model value becomes `to` at once.
  void createArcAnimationForKey(const std::string& key, double from, double to,
                                const std::weak_ptr<ui::AnimationDelegate>& delegate);

  // The label (a text layer), its info text and arrow (present when info was on at creation).
  ui::TextLayer* label() const;
  ui::TextLayer* infoLayer() const;
  class qzrArrowLayer* arrowLayer() const;
};

// The small triangle beside a slice's info text; nPosition picks its shape.
class qzrArrowLayer : public ui::TextLayer {
public:
  int32_t nPosition = 0;
  std::optional<gfx::Color> drawColor;
  gfx::Point ptCenter;

  void drawInContext(gfx::Context& context) override;
  // The triangle's corners for nPosition (none for other values), in the layer's bounds.
  std::vector<gfx::Point> triangle() const;
};

class qzrPieViewDataSource {
public:
  virtual ~qzrPieViewDataSource() = default;
  virtual int32_t numberOfSlicesInPieView(qzrPieView& pie) = 0;
  virtual double qzrPieView_valueForSliceAtIndex(qzrPieView& pie, std::size_t index) = 0;
  // Optional: nothing means the data source gives no colour (the default palette is used).
  virtual std::optional<gfx::Color> qzrPieView_colorForSliceAtIndex(qzrPieView& pie, std::size_t index) {
    return std::nullopt;
  }
  // Optional: nothing means not implemented (the slice keeps its text).
  virtual std::optional<std::string> qzrPieChart_textForSliceAtIndex(qzrPieView& pie, std::size_t index) {
    return std::nullopt;
  }
};

// Every operation is optional; one not implemented does nothing.
class qzrPieViewDelegate {
public:
  virtual ~qzrPieViewDelegate() = default;
  virtual void qzrPieView_willSelectSlictAtIndex(qzrPieView& pie, std::size_t index) {}
  virtual void qzrPieView_didSelectSliceAtIndex(qzrPieView& pie, std::size_t index) {}
  virtual void qzrPieView_willDeselectSliceAtIndex(qzrPieView& pie, std::size_t index) {}
  virtual void qzrPieView_didDeselectSliceAtIndex(qzrPieView& pie, std::size_t index) {}
};

class qzrPieView : public ui::View, public ui::AnimationDelegate {
public:
  // One frame of the animation tick (0.0166666675 s, as single precision holds 1/60).
  static constexpr double kTickInterval = 0.0166666675;
  // The z-position of the slice under the finger: the largest single-precision value.
  static constexpr double kTopZPosition = 3.4028234663852886e38;

  static std::shared_ptr<qzrPieView> initWithFrame(gfx::Rect frame);
  static std::shared_ptr<qzrPieView> initWithFrame(gfx::Rect frame, gfx::Point center, double radius);
  explicit qzrPieView(gfx::Rect frame);
  ~qzrPieView() override;
  std::string className() const override { return "qzrPieView"; }

  void setQzrDataSource(const std::weak_ptr<qzrPieViewDataSource>& d) { dataSource_ = d; }
  std::shared_ptr<qzrPieViewDataSource> qzrDataSource() const { return dataSource_.lock(); }
  void setQzrDelegate(const std::weak_ptr<qzrPieViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<qzrPieViewDelegate> qzrDelegate() const { return delegate_.lock(); }

  double fStartPieAngle() const { return fStartPieAngle_; }
  void setFStartPieAngle(double a) { fStartPieAngle_ = a; }
  double fAnimationSpeed() const { return fAnimationSpeed_; }
  void setFAnimationSpeed(double s) { fAnimationSpeed_ = s; }
  gfx::Point fPieCener() const { return fPieCenter_; }
  // Centres the host view on p; the pie's centre becomes the host's middle.
  void setFPieCener(gfx::Point p);
  double fPieRadius() const { return fPieRadius_; }
  // The host view becomes the 2r square around the previous centre, corner radius r.
  void setFPieRadius(double r);
  void setPieBackgroudColor(const gfx::Color& color);
  bool bShowLabel() const { return bShowLabel_; }
  void setBShowLabel(bool v) { bShowLabel_ = v; }
  const gfx::Font& labelFont() const { return labelFont_; }
  void setLabelFont(const gfx::Font& f) { labelFont_ = f; }
  const gfx::Color& labelColor() const { return labelColor_; }
  void setLabelColor(const gfx::Color& c) { labelColor_ = c; }
  const std::optional<gfx::Color>& labelShadowColor() const { return labelShadowColor_; }
  void setLabelShadowColor(std::optional<gfx::Color> c) { labelShadowColor_ = std::move(c); }
  double fLabelRadius() const { return fLabelRadius_; }
  void setFLabelRadius(double r) { fLabelRadius_ = r; }
  double fSelectedSliceStroke() const { return fSelectedSliceStroke_; }
  void setFSelectedSliceStroke(double w) { fSelectedSliceStroke_ = w; }
  double fSelectedSliceOffsetRadius() const { return fSelectedSliceOffsetRadius_; }
  void setFSelectedSliceOffsetRadius(double r) { fSelectedSliceOffsetRadius_ = r; }
  bool bShowPercentage() const { return bShowPercentage_; }
  // Stores the flag and re-labels the slices with two decimals.
  void setBShowPercentage(bool v);
  bool bShowInfo() const { return bShowInfo_; }
  void setBShowInfo(bool v) { bShowInfo_ = v; }
  int64_t nSelectSliceIndex() const { return nSelectSliceIndex_; }

  // The circular host view whose layer holds the slice layers.
  ui::View* pieView() const { return pieView_.get(); }
  // The slice layers in drawing order.
  std::vector<std::shared_ptr<qzrSliceLayer>> sliceLayers() const;
  // Whether the animation tick runs, and the animations under way.
  bool isTicking() const { return animationTimer_ != nullptr; }
  std::size_t runningAnimations() const { return animations_.size(); }

  // Rebuilds the slices from the data source, animating from what is shown.
  void reloadData();

  // Selection.
  void setSliceSelectedAtIndex(int64_t index);
  void setSliceDeselectedAtIndex(int64_t index);
  // Highlights the slices whose wedge holds the point (host view space); the last one's
  // index, or -1.
  int64_t getCurrentSelectedOnTouch(gfx::Point point);
  void notifyDelegateOfSelectionChangeFrom(int64_t previous, int64_t next);

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

  void animationDidStart(ui::Animation& animation) override;
  void animationDidStop(ui::Animation& animation, bool finished) override;
  // One tick: every wedge rebuilt from its displayed angles, labels moved to the mid-angle.
  void updateTimerFired();

private:
  std::shared_ptr<qzrSliceLayer> createSliceLayer();
  void updateLabelForLayer(qzrSliceLayer& layer, double value);
  void placeInfoAndArrow(qzrSliceLayer& layer, double start, double end);
  std::weak_ptr<ui::AnimationDelegate> weakAnimationDelegate();
  std::shared_ptr<qzrSliceLayer> sliceAt(int64_t index) const;

  std::weak_ptr<qzrPieViewDataSource> dataSource_;
  std::weak_ptr<qzrPieViewDelegate> delegate_;
  double fStartPieAngle_ = 0;
  double fAnimationSpeed_ = 0;
  gfx::Point fPieCenter_;
  double fPieRadius_ = 0;
  bool bShowLabel_ = true;
  gfx::Font labelFont_;
  gfx::Color labelColor_ = gfx::Color::white();
  std::optional<gfx::Color> labelShadowColor_;
  double fLabelRadius_ = 0;
  double fSelectedSliceStroke_ = 0;
  double fSelectedSliceOffsetRadius_ = 0;
  bool bShowPercentage_ = true;
  bool bShowInfo_ = false;
  int64_t nSelectSliceIndex_ = -1;
  std::shared_ptr<ui::View> pieView_;
  std::shared_ptr<sys::Timer> animationTimer_;
  std::vector<ui::Animation*> animations_;
};
