/*
 * Draws a pie whose slices move to their new angles by animation. reloadData asks the data source
 * for values, turns them into angles, matches them with the slice layers already there and starts
 * two angle animations per slice. While animations run, one timer rebuilds each slice's path and
 * moves its label from the angles displayed at that moment, and touches are tested against the
 * same paths. The slices have no list of their own: sliceLayers reads them from pieView_'s
 * sublayers, whose order is the slice index, so adding, inserting or moving a sublayer renumbers
 * them.
 */
#include "chart_views/qzr_pie_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/path.h"
#include "platform/sys/queue.h"
#include "platform/ui/device.h"
#include "platform/ui/touch.h"

namespace {

// The label is sized for a share over the caption "main-force inflow".
constexpr const char* kPieLabelSample = "100%\r\n主力流入";
constexpr const char* kPieInfoSample = "主力流入";
// The resting z of every slice; the one under the finger gets kTopZPosition until the touch ends.
constexpr double kPieLabelZ = 100;

gfx::Size pieTextSize(const std::string& text, const gfx::Font& font) {
  return gfx::FontMetrics::current().measure(text, font);
}

// Layer changes that must not animate (label placement on every tick, label sizes).
template <class F>
void pieWithoutActions(F&& change) {
  // A transaction of its own confines the switch to change(): reloadData has one open around such
  // calls, and its animation duration must stay in force.
  ui::Transaction::begin();
  ui::Transaction::setDisableActions(true);
  change();
  ui::Transaction::commit();
}

}  // namespace

// ---- qzrSliceLayer

qzrSliceLayer::qzrSliceLayer() {
  borderWidth = 2.0;
  borderColor = gfx::Color::grey();
  zPosition = 0;
  strokeColor = std::nullopt;
}

// Carries over the two angles only; value, colour and the label with its children are left behind.
std::shared_ptr<qzrSliceLayer> qzrSliceLayer::initWithLayer(const qzrSliceLayer& other) {
  auto copy = std::make_shared<qzrSliceLayer>();
  copy->setStartAngle(other.startAngle());
  copy->setEndAngle(other.endAngle());
  return copy;
}

bool qzrSliceLayer::needsDisplayForKey(const std::string& key) { return key == "startAngle" || key == "qzrEndAngle"; }

std::string qzrSliceLayer::qzrDescription() const {
  // The share is printed as a fraction, 0.25 for a quarter of the pie, and the angles in degrees.
  return fmt::sprintf("value:%f, percentage:%0.2f, start:%f, end:%f", value, percentage,
                      startAngle() * 180 / std::numbers::pi, endAngle() * 180 / std::numbers::pi);
}

void qzrSliceLayer::createArcAnimationForKey(const std::string& key, double from, double to,
                                             const std::weak_ptr<ui::AnimationDelegate>& delegate) {
  // A slice that was shown animates from what it shows now; a new one from `from`.
  double start = hasValueForKey(key) ? displayedValue(key) : from;
  auto arc = std::make_shared<ui::PropertyAnimation>(key, start, to);
  arc->duration = ui::Transaction::animationDuration();
  arc->delegate = delegate;
  addAnimation(arc, key);
  // The layer takes the end value at once, so the slice stays there when the animation is gone. It
  // must follow the reading of start, and it makes the next call find the key set.
  setValueForKey(key, to);
}

// Found by place: createSliceLayer has to add the label as the slice's first sublayer. The layer
// tree owns it, so the pointer is good only while the label stays in that tree.
ui::TextLayer* qzrSliceLayer::label() const {
  return sublayers().empty() ? nullptr : dynamic_cast<ui::TextLayer*>(sublayers().front().get());
}

// The label's first child. A slice made while bShowInfo_ was off has none, so callers test for
// null.
ui::TextLayer* qzrSliceLayer::infoLayer() const {
  ui::TextLayer* l = label();
  if (!l || l->sublayers().empty()) return nullptr;
  return dynamic_cast<ui::TextLayer*>(l->sublayers()[0].get());
}

// The label's second child, which is why the info layer has to be added before the arrow.
qzrArrowLayer* qzrSliceLayer::arrowLayer() const {
  ui::TextLayer* l = label();
  if (!l || l->sublayers().size() < 2) return nullptr;
  return dynamic_cast<qzrArrowLayer*>(l->sublayers()[1].get());
}

// ---- qzrArrowLayer

std::vector<gfx::Point> qzrArrowLayer::triangle() const {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const double y0 = frame().origin.y;
  // With bounds of 60 by 14 and a frame y of 0, position 3 gives the corners (5, 0), (30, 14) and
  // (20, 0). A position outside 0 to 3 gives none, which drawInContext takes as nothing to draw.
  switch (nPosition) {
    case 0: return {{5, y0}, {w / 2, h - 10}, {w / 2 - 10, y0}};
    case 1: return {{w / 2, y0}, {w / 2 - 15, 0}, {w / 2 - 5, h}};
    case 2: return {{25, y0}, {w / 2 - 8, 0}, {w / 2 - 13, h}};
    case 3: return {{5, y0}, {w / 2, h}, {w / 2 - 10, y0}};
    default: return {};
  }
}

void qzrArrowLayer::drawInContext(gfx::Context& context) {
  ui::TextLayer::drawInContext(context);
  // Layers draw straight into the shared context here, so there is no backing store of
  // the arrow's own to clear: what lies below stays.
  auto corners = triangle();
  // drawColor stays unset until reloadData hands the arrow its slice's colour.
  if (corners.empty() || !drawColor) return;
  context.setAntialias(true);
  context.setFillColor(*drawColor);
  context.setStrokeColor(*drawColor);
  context.beginPath();
  context.addLines(corners);
  context.closePath();
  context.drawPath();
}

// ---- qzrPieView

std::shared_ptr<qzrPieView> qzrPieView::initWithFrame(gfx::Rect frame) { return ui::View::create<qzrPieView>(frame); }

std::shared_ptr<qzrPieView> qzrPieView::initWithFrame(gfx::Rect frame, gfx::Point center, double radius) {
  auto pie = initWithFrame(frame);
  // The label font, label radius and selection offset were worked out by the constructor from the
  // frame; they keep those values when the radius changes here.
  pie->setFPieRadius(radius);
  pie->setFPieCener(center);
  return pie;
}

qzrPieView::qzrPieView(gfx::Rect frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  // pieView_ has to exist before setFPieRadius and setFPieCener run further down, as both change
  // its frame.
  pieView_ = ui::View::create<ui::View>(gfx::Rect(0, 0, frame.size.width, frame.size.height));
  pieView_->setBackgroundColor(gfx::Color::clear());
  pieView_->setOpaque(false);
  addSubview(pieView_);
  nSelectSliceIndex_ = -1;
  animations_.clear();
  fAnimationSpeed_ = 0.5;
  // Three quarters of a turn from the x axis, which is twelve o'clock where y grows downwards.
  fStartPieAngle_ = std::numbers::pi * 3 / 2;
  fSelectedSliceStroke_ = 3.0;
  // A frame of 200 by 160 gives a radius of 70, ten short of the nearer edges. The lines below
  // read that radius: a font size of 7, a label radius of 35 and a selection offset of 10, its
  // lower limit.
  setFPieRadius(std::min(frame.size.width / 2, frame.size.height / 2) - 10);
  setFPieCener({frame.size.width / 2, frame.size.height / 2});
  labelFont_ = gfx::Font::named("HelveticaNeue", std::max(5.0, fPieRadius_ / 10));
  labelColor_ = gfx::Color::white();
  fLabelRadius_ = fPieRadius_ / 2;
  fSelectedSliceOffsetRadius_ = std::max(fPieRadius_ / 10, 10.0);
  bShowLabel_ = true;
  bShowPercentage_ = true;
}

qzrPieView::~qzrPieView() {
  // The timer's callback holds the view only weakly, so the view can go while the timer runs;
  // cancelling ends the ticks.
  if (animationTimer_) animationTimer_->cancel();
}

void qzrPieView::setFPieRadius(double r) {
  fPieRadius_ = r;
  // The square keeps the pie's centre where it was.
  gfx::Point origin = pieView_->frame().origin;
  // With origin (30, 10), centre (70, 70) and r = 50 the new origin is (50, 30), so the middle
  // stays at (100, 80).
  pieView_->setFrame(gfx::Rect(origin.x + fPieCenter_.x - r, origin.y + fPieCenter_.y - r, r * 2, r * 2));
  pieView_->layer().cornerRadius = r;
  // The stored centre is in pieView_'s own coordinates, hence (r, r) for a square of side 2r.
  fPieCenter_ = {r, r};
}

// p is in this view's coordinates and moves the whole square; the stored centre ends as half the
// square's size, whatever p is.
void qzrPieView::setFPieCener(gfx::Point p) {
  pieView_->setCenter(p);
  gfx::Rect f = pieView_->frame();
  fPieCenter_ = {f.size.width / 2, f.size.height / 2};
}

void qzrPieView::setPieBackgroudColor(const gfx::Color& color) { pieView_->setBackgroundColor(color); }

// Returns a snapshot that shares ownership, so a caller can move or remove layers while it walks
// the result. After such a change the indices of an older snapshot no longer hold.
std::vector<std::shared_ptr<qzrSliceLayer>> qzrPieView::sliceLayers() const {
  std::vector<std::shared_ptr<qzrSliceLayer>> out;
  for (const auto& l : pieView_->layer().sublayers()) {
    if (auto slice = std::dynamic_pointer_cast<qzrSliceLayer>(l)) out.push_back(slice);
  }
  return out;
}

// The index is signed because -1 stands for no slice; that and an index past the end both give
// null.
std::shared_ptr<qzrSliceLayer> qzrPieView::sliceAt(int64_t index) const {
  if (index < 0) return nullptr;
  auto slices = sliceLayers();
  return static_cast<std::size_t>(index) < slices.size() ? slices[static_cast<std::size_t>(index)] : nullptr;
}

// Weak, so that a slice's running animation does not keep the view alive.
std::weak_ptr<ui::AnimationDelegate> qzrPieView::weakAnimationDelegate() {
  std::shared_ptr<ui::AnimationDelegate> self = std::static_pointer_cast<qzrPieView>(sharedView());
  return self;
}

std::shared_ptr<qzrSliceLayer> qzrPieView::createSliceLayer() {
  auto slice = std::make_shared<qzrSliceLayer>();
  auto label = std::make_shared<ui::TextLayer>();
  label->contentsScale = ui::Device::current().scale();
  label->font = labelFont_;
  label->setAnchorPoint({0.5, 0.5});
  label->alignmentMode = ui::TextLayer::Alignment::Center;
  label->backgroundColor = gfx::Color::clear();
  if (labelShadowColor_) {
    label->shadowColor = *labelShadowColor_;
    label->shadowOffset = {0, 0};
    label->shadowOpacity = 0;
    label->shadowRadius = 0.5;
  }
  pieWithoutActions([&] {
    gfx::Size size = pieTextSize(kPieLabelSample, labelFont_);
    label->setFrame(gfx::Rect(0, 0, size.width, size.height));
    // The label starts at angle 0, right of the centre; updateTimerFired moves it to the middle of
    // its slice.
    label->setPosition({fPieCenter_.x + fLabelRadius_, fPieCenter_.y});
  });
  slice->addSublayer(label);
  // Read when the slice is made: a slice reused by a later reload keeps the children it was given
  // here.
  if (bShowInfo_) {
    gfx::Size size = pieTextSize(kPieInfoSample, labelFont_);
    auto info = std::make_shared<ui::TextLayer>();
    info->contentsScale = ui::Device::current().scale();
    info->font = labelFont_.withSize(12);
    info->setAnchorPoint({0, 1});
    info->alignmentMode = ui::TextLayer::Alignment::Center;
    info->backgroundColor = gfx::Color::clear();
    info->foregroundColor = gfx::Color::grey();
    info->setFrame(gfx::Rect(label->frame().origin.x, 0, size.width, size.height));
    // Anchored at (0, 1), the caption is placed by its lower left corner and so fills 0 to
    // size.height; the arrow, anchored at its top left, starts right below it.
    info->setPosition({0, size.height});
    auto arrow = std::make_shared<qzrArrowLayer>();
    arrow->font = labelFont_.withSize(12);
    arrow->setAnchorPoint({0, 0});
    arrow->alignmentMode = ui::TextLayer::Alignment::Center;
    arrow->backgroundColor = gfx::Color::clear();
    arrow->foregroundColor = gfx::Color::grey();
    arrow->setFrame(gfx::Rect(0, 0, size.width, size.height));
    arrow->setPosition({0, size.height});
    label->addSublayer(info);
    label->addSublayer(arrow);
  }
  return slice;
}

// Reads layer.percentage, so the caller sets that first. A share of 0.25 shows as "25%"; a value
// of 0 or a share under one per cent gets no text. It can hide the label but does not show it
// again, which is left to reloadData.
void qzrPieView::updateLabelForLayer(qzrSliceLayer& layer, double value) {
  ui::TextLayer* label = layer.label();
  if (!label) return;
  if (!bShowLabel_) {
    label->setHidden(true);
    return;
  }
  const std::string text = bShowPercentage_ ? fmt::sprintf("%0.0f%%", layer.percentage * 100) : fmt::sprintf("%0.0f", value);
  pieWithoutActions([&] {
    if (value > 0 && layer.percentage * 100 >= 1) {
      label->string = text;
      gfx::Size size = pieTextSize(text, labelFont_);
      // The extra 10 and 2 leave a margin round the text, which shows because reloadData gives the
      // label the slice's colour as background.
      label->setBounds(gfx::Rect(0, 0, size.width + 10, size.height + 2));
    } else {
      label->string.clear();
      label->setHidden(true);
    }
  });
}

void qzrPieView::placeInfoAndArrow(qzrSliceLayer& layer, double s, double e) {
  ui::TextLayer* info = layer.infoLayer();
  qzrArrowLayer* arrow = layer.arrowLayer();
  if (!info || !arrow) return;
  const double ha = arrow->bounds().size.height;
  const double hi = info->bounds().size.height;
  // s and e are radians counted from the pie's start, without fStartPieAngle_. The limits lie just
  // above a quarter turn (1.571) and a half turn (3.142), so an exact quarter still falls in the
  // first case: shares of 25% and 75% give e = 1.571 and position 0, then s = 1.571 with e = 6.283
  // and position 1.
  if (e <= 1.575) {
    arrow->nPosition = 0;
    // The position names the caption's lower edge, so 0 puts it directly above the label's top.
    info->setPosition({0, 0});
    arrow->setPosition({0, ha});
  } else if (e <= 3.15) {
    arrow->nPosition = s <= 0.7875 && e < 2.3625 ? 0 : 1;
    info->setPosition({0, 0});
    arrow->setPosition({0, ha});
  } else {
    if (s <= 1.575) {
      arrow->nPosition = 1;
    } else if (s <= 3.15) {
      arrow->setPosition({0, -ha});
      arrow->nPosition = 2;
    } else {
      arrow->setPosition({0, -ha});
      arrow->nPosition = 3;
    }
    // Again the lower edge: a caption 14 high spans 19 to 33 below the label's top.
    info->setPosition({0, 2 * hi + 5});
  }
}

// Fits the present layers to the new values. An equal count reuses them in place, more slices
// insert new layers where the values differ, and fewer push unmatched layers to the end, where
// they are removed. Without a living data source nothing changes.
void qzrPieView::reloadData() {
  auto source = dataSource_.lock();
  if (!source) return;

  // Selection goes; every present slice may be removed unless reused below.
  auto existing = sliceLayers();
  for (std::size_t i = 0; i < existing.size(); ++i) {
    if (existing[i]->isSelected) setSliceDeselectedAtIndex(static_cast<int64_t>(i));
  }
  // The selection is dropped without a call to the delegate.
  nSelectSliceIndex_ = -1;
  std::vector<std::shared_ptr<qzrSliceLayer>> removal = existing;
  auto keep = [&](const std::shared_ptr<qzrSliceLayer>& l) { std::erase(removal, l); };

  const int32_t count = std::max(0, source->numberOfSlicesInPieView(*this));
  const std::size_t n = static_cast<std::size_t>(count);
  std::vector<double> values(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = source->qzrPieView_valueForSliceAtIndex(*this, i);
    sum += values[i];
  }
  std::vector<double> angles(n);
  // Values 30 and 90 give a quarter and three quarters of a turn; a sum of 0 gives zero angles in
  // place of a division by zero.
  for (std::size_t i = 0; i < n; ++i) angles[i] = sum == 0 ? 0 : values[i] / sum * 2 * std::numbers::pi;

  // Opened before the slices change so that all angle animations take the same duration; both ways
  // out below have to commit it.
  ui::Transaction::begin();
  ui::Transaction::setAnimationDuration(fAnimationSpeed_);
  pieView_->setUserInteractionEnabled(false);
  const auto delegate = weakAnimationDelegate();

  if (!existing.empty() && (n == 0 || sum == 0)) {
    // Everything shrinks to nothing at the start angle; touches stay off until a reload
    // with data.
    for (std::size_t i = 0; i < n && i < existing.size(); ++i) {
      auto& layer = *existing[i];
      updateLabelForLayer(layer, 0);
      const bool hide = sum <= 0 || values[i] <= 0.001;
      if (auto* l = layer.label()) {
        l->setHidden(!bShowLabel_);
        l->setHidden(hide);
      }
      if (auto* info = layer.infoLayer()) info->setHidden(hide);
      if (auto* arrow = layer.arrowLayer()) arrow->setHidden(hide);
      layer.createArcAnimationForKey("startAngle", fStartPieAngle_, fStartPieAngle_, delegate);
      layer.createArcAnimationForKey("endAngle", fStartPieAngle_, fStartPieAngle_, delegate);
    }
    ui::Transaction::commit();
    return;
  }

  const bool growFromStart = existing.empty();
  // Layers still to add (positive) or to push away (negative): 5 slices over 3 layers give 2. The
  // casts matter, as an unsigned difference would wrap round.
  long surplus = static_cast<long>(n) - static_cast<long>(existing.size());
  ui::Layer& host = pieView_->layer();
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = s + angles[i];
    // A layer new to a pie already shown starts at its final angles and so does not sweep. On a
    // first load both ends start at the start angle and the pie opens from there. A layer that
    // already has angles starts from those displayed.
    double startFrom = fStartPieAngle_ + s;
    double endFrom = fStartPieAngle_ + e;
    std::shared_ptr<qzrSliceLayer> layer;
    auto live = sliceLayers();
    if (i >= live.size()) {
      layer = createSliceLayer();
      if (growFromStart) startFrom = endFrom = fStartPieAngle_;
      host.addSublayer(layer);
      --surplus;
    } else {
      auto candidate = live[i];
      // Once the counts agree, layers are reused by position even if their values differ, and
      // animate to the new angles.
      if (surplus == 0 || candidate->value == values[i]) {
        layer = candidate;
        keep(layer);
      } else if (surplus > 0) {
        layer = createSliceLayer();
        // Going from 10, 30 to 10, 20, 30: at i = 1 the new layer goes in front of 30, which is
        // then found at i = 2 and reused.
        host.insertSublayer(layer, i);
        --surplus;
      } else {
        // Fewer slices: layers that do not match move to the end until one with this
        // value comes here or the surplus is used up.
        while (surplus < 0) {
          // Going from 10, 20, 30 to 10, 30: at i = 1 the layer of 20 moves behind 30, surplus
          // reaches 0 and the layer of 30 is kept. The layer of 20 stays on the removal list.
          host.addSublayer(candidate);
          ++surplus;
          candidate = sliceLayers()[i];
          if (candidate->value == values[i] || surplus == 0) break;
        }
        layer = candidate;
        keep(layer);
      }
    }

    layer->value = values[i];
    layer->percentage = sum == 0 ? 0 : values[i] / sum;
    std::optional<gfx::Color> color = source->qzrPieView_colorForSliceAtIndex(*this, i);
    if (!color) {
      // Default colours take eight saturations, 0.3 to 1.0, for each hue: slice 0 gets hue 0.02
      // and saturation 0.3, slice 9 gets 0.07 and 0.4. They repeat after 160 slices.
      const double hue = static_cast<double>((i / 8) % 20) / 20.0 + 0.02;
      const double saturation = static_cast<double>(i % 8 + 3) / 10.0;
      color = gfx::Color::hsb(hue, saturation, 0.91, 1);
    }
    layer->fillColor = *color;
    // Without a text from the source a reused layer keeps its earlier one.
    if (auto text = source->qzrPieChart_textForSliceAtIndex(*this, i)) layer->text = *text;

    updateLabelForLayer(*layer, values[i]);
    ui::TextLayer* label = layer->label();
    ui::TextLayer* info = layer->infoLayer();
    qzrArrowLayer* arrow = layer->arrowLayer();
    const bool hide = sum <= 0 || values[i] <= 0.001;
    if (label) {
      label->setHidden(!bShowLabel_);
      label->setHidden(hide);
    }
    if (info) info->setHidden(hide);
    if (arrow) arrow->setHidden(hide);
    // The lines above may have shown the label of a tiny slice again: for 1 out of 200 hide is
    // false, yet the share is only 0.5%.
    if (layer->percentage * 100 < 1) {
      if (label) label->setHidden(true);
      if (info) info->setHidden(true);
      if (arrow) arrow->setHidden(true);
    }
    if (bShowLabel_ && sum > 0) {
      if (info) info->string = layer->text;
      if (label) label->backgroundColor = *color;
      if (bShowInfo_ && arrow) {
        arrow->ptCenter = fPieCenter_;
        arrow->drawColor = *color;
        placeInfoAndArrow(*layer, s, e);
      }
    }
    layer->createArcAnimationForKey("startAngle", startFrom, s + fStartPieAngle_, delegate);
    layer->createArcAnimationForKey("endAngle", endFrom, e + fStartPieAngle_, delegate);
    s = e;
  }

  // Done after the loop, whose indices count on the unmatched layers still being among the
  // sublayers.
  pieWithoutActions([&] {
    for (auto& gone : removal) {
      gone->fillColor = backgroundColor();
      gone->zPosition = 0;
      gone->removeFromSuperlayer();
    }
    removal.clear();
    for (auto& slice : sliceLayers()) slice->zPosition = kPieLabelZ;
  });
  pieView_->setUserInteractionEnabled(true);
  ui::Transaction::commit();
}

void qzrPieView::setBShowPercentage(bool v) {
  bShowPercentage_ = v;
  for (auto& slice : sliceLayers()) {
    ui::TextLayer* label = slice->label();
    if (!label) continue;
    label->setHidden(!bShowLabel_);
    if (!bShowLabel_) return;
    // Two decimals here, while the next reloadData writes labels with none.
    const std::string text = v ? fmt::sprintf("%.2f%%", slice->percentage * 100) : fmt::sprintf("%.2f", slice->value);
    gfx::Size size = pieTextSize(text, labelFont_);
    // The text has to fit the slice's arc at the label radius: with a radius of 35 and a share of
    // 0.1 the arc is about 22 long, so a text 30 wide is cleared.
    if (2 * std::numbers::pi * fLabelRadius_ * slice->percentage < std::max(size.width, size.height)) {
      label->string.clear();
    } else {
      label->string = text;
      label->setBounds(gfx::Rect(0, 0, size.width, size.height));
    }
  }
}

// ---- selection

int64_t qzrPieView::getCurrentSelectedOnTouch(gfx::Point point) {
  int64_t selected = -1;
  auto slices = sliceLayers();
  for (std::size_t i = 0; i < slices.size(); ++i) {
    auto& slice = *slices[i];
    // The point has to be in pieView_'s coordinates, in which updateTimerFired builds the paths.
    if (slice.path.contains(point, gfx::FillRule::Winding)) {
      slice.lineWidth = fSelectedSliceStroke_;
      slice.strokeColor = gfx::Color::white();
      slice.lineJoin = gfx::LineJoin::Bevel;
      slice.zPosition = kTopZPosition;
      selected = static_cast<int64_t>(i);
    } else {
      slice.zPosition = kPieLabelZ;
      // The width alone switches the outline off; the stroke colour stays as it was.
      slice.lineWidth = 0;
    }
  }
  return selected;
}

void qzrPieView::setSliceSelectedAtIndex(int64_t index) {
  // An offset of 0 or less turns this off as a whole: isSelected does not change either.
  if (fSelectedSliceOffsetRadius_ <= 0) return;
  auto layer = sliceAt(index);
  if (!layer || layer->isSelected) return;
  // The slice moves out along its middle angle: from 270 to 360 degrees that is 315, so an offset
  // of 10 adds about (7.07, -7.07).
  const double m = (layer->startAngle() + layer->endAngle()) / 2;
  gfx::Point p = layer->position();
  layer->setPosition({p.x + fSelectedSliceOffsetRadius_ * std::cos(m), p.y + fSelectedSliceOffsetRadius_ * std::sin(m)});
  layer->isSelected = true;
}

void qzrPieView::setSliceDeselectedAtIndex(int64_t index) {
  if (fSelectedSliceOffsetRadius_ <= 0) return;
  auto layer = sliceAt(index);
  if (!layer || !layer->isSelected) return;
  // The paths already carry each slice's place in the pie, so the resting position is the origin.
  layer->setPosition({0, 0});
  layer->isSelected = false;
}

void qzrPieView::notifyDelegateOfSelectionChangeFrom(int64_t previous, int64_t next) {
  // Locked once for the whole change, so the delegate cannot go between a "will" call and its
  // "did" call.
  auto delegate = delegate_.lock();
  auto call = [&](void (qzrPieViewDelegate::*op)(qzrPieView&, std::size_t), int64_t index) {
    if (delegate) (delegate.get()->*op)(*this, static_cast<std::size_t>(index));
  };
  // Tapping the same slice again toggles it. nSelectSliceIndex_ is kept, so isSelected, not the
  // index, tells whether the slice stands out, and a further tap selects it again. Two misses in a
  // row, both -1, do nothing.
  if (previous == next) {
    if (previous == -1 || fSelectedSliceOffsetRadius_ <= 0) return;
    auto layer = sliceAt(previous);
    if (!layer) return;
    if (layer->isSelected) {
      call(&qzrPieViewDelegate::qzrPieView_willDeselectSliceAtIndex, previous);
      setSliceDeselectedAtIndex(previous);
      call(&qzrPieViewDelegate::qzrPieView_didDeselectSliceAtIndex, previous);
    } else {
      call(&qzrPieViewDelegate::qzrPieView_willSelectSlictAtIndex, previous);
      setSliceSelectedAtIndex(previous);
      call(&qzrPieViewDelegate::qzrPieView_didSelectSliceAtIndex, previous);
    }
    return;
  }
  if (previous != -1) call(&qzrPieViewDelegate::qzrPieView_willDeselectSliceAtIndex, previous);
  nSelectSliceIndex_ = next;
  if (next != -1) {
    call(&qzrPieViewDelegate::qzrPieView_willSelectSlictAtIndex, next);
    if (previous != -1) call(&qzrPieViewDelegate::qzrPieView_didDeselectSliceAtIndex, previous);
    call(&qzrPieViewDelegate::qzrPieView_didSelectSliceAtIndex, next);
    setSliceSelectedAtIndex(next);
  }
  if (previous != -1) {
    setSliceDeselectedAtIndex(previous);
    call(&qzrPieViewDelegate::qzrPieView_didDeselectSliceAtIndex, previous);
  }
}

// ---- touches

void qzrPieView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) { touchesMoved(touches, event); }

void qzrPieView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  // Only the highlight is wanted here; the selection changes when the finger is lifted.
  getCurrentSelectedOnTouch(touches.front()->locationInView(pieView_.get()));
}

void qzrPieView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  if (!touches.empty()) {
    // Lifting the finger outside the slices gives -1, which deselects the slice selected before.
    int64_t index = getCurrentSelectedOnTouch(touches.front()->locationInView(pieView_.get()));
    notifyDelegateOfSelectionChangeFrom(nSelectSliceIndex_, index);
  }
  // The hit test has just drawn its highlight again, so this has to come last.
  touchesCancelled(touches, event);
}

void qzrPieView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  for (auto& slice : sliceLayers()) {
    slice->zPosition = kPieLabelZ;
    slice->lineWidth = 0;
  }
}

// ---- animation tick

void qzrPieView::animationDidStart(ui::Animation& animation) {
  // The first animation to start makes the timer and the others share it. Its callback holds the
  // view weakly because the view owns the timer; a strong pointer would keep both alive.
  if (!animationTimer_) {
    std::weak_ptr<qzrPieView> weak = std::static_pointer_cast<qzrPieView>(sharedView());
    animationTimer_ = sys::Timer::every(sys::Queue::main(), kTickInterval, [weak] {
      if (auto self = weak.lock()) self->updateTimerFired();
    });
  }
  // The pointers serve only to count the running animations and are not followed.
  animations_.push_back(&animation);
}

void qzrPieView::animationDidStop(ui::Animation& animation, bool) {
  // An animation that was cut short counts as ended too, so the timer stops with the last one
  // either way.
  std::erase(animations_, &animation);
  if (animations_.empty() && animationTimer_) {
    animationTimer_->cancel();
    animationTimer_.reset();
    // The last tick may have come just before the end: draw the final angles.
    updateTimerFired();
  }
}

void qzrPieView::updateTimerFired() {
  for (auto& slice : sliceLayers()) {
    // The displayed angles, not the final ones, make the wedge follow the animation.
    const double s = slice->displayedStartAngle();
    const double e = slice->displayedEndAngle();
    gfx::Path wedge;
    wedge.moveTo(fPieCenter_);
    wedge.arc(fPieCenter_, fPieRadius_, s, e, true);
    wedge.close();
    slice->path = std::move(wedge);
    if (ui::TextLayer* label = slice->label()) {
      const double m = (s + e) / 2;
      pieWithoutActions([&] {
        // With centre (70, 70), label radius 35 and a slice from 270 to 360 degrees the label's
        // centre comes to about (94.7, 45.3).
        label->setPosition({fPieCenter_.x + fLabelRadius_ * std::cos(m), fPieCenter_.y + fLabelRadius_ * std::sin(m)});
      });
    }
  }
  setNeedsDisplay();
}
