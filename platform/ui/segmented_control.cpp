/*
 * Shows a row of segments in one bordered box and selects the enabled one a touch ends in. Titles
 * are label subviews, while the selected fill, border, dividers and images are painted in
 * drawRect. Layout, painting and hit testing all take their geometry from rectForSegment, so they
 * agree. The selection sets both label colours and the fill, so picking a segment asks for layout
 * and display.
 */
#include "platform/ui/segmented_control.h"

#include <algorithm>

#include "platform/gfx/context.h"

namespace ui {

SegmentedControl::SegmentedControl() : Control(gfx::Rect(0, 0, 0, 29)) { setOpaque(false); }

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : SegmentedControl() {
  for (std::size_t i = 0; i < titles.size(); ++i) insertSegmentWithTitle(titles[i], i);
  gfx::Size size{0, 29};
  // Text width plus 16, but at least 40: texts 20 and 50 wide give 40 + 66 = 106.
  for (auto& s : segments_) size.width += std::max(40.0, s.label->sizeThatFits({}).width + 16);
  setFrame(gfx::Rect(gfx::Point{}, size));
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, std::size_t index) {
  Segment s;
  s.label = std::make_shared<Label>();
  s.label->setText(title);
  s.label->setFont(gfx::Font::system(13));
  s.label->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(s.label);
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), std::move(s));
  // The selection stays with its segment: inserting at 1 while 2 is selected moves it to 3.
  if (selected_ >= static_cast<long>(index)) ++selected_;
  setNeedsLayout();
}

void SegmentedControl::removeAllSegments() {
  for (auto& s : segments_) s.label->removeFromSuperview();
  segments_.clear();
  selected_ = kNoSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t i) const {
  return i < segments_.size() ? segments_[i].label->text() : std::string();
}

void SegmentedControl::setTitle(const std::string& title, std::size_t i) {
  if (i < segments_.size()) segments_[i].label->setText(title);
}

void SegmentedControl::setImage(gfx::ImagePtr image, std::size_t i) {
  if (i < segments_.size()) segments_[i].image = std::move(image);
  setNeedsDisplay();
}

void SegmentedControl::setEnabled(bool enabled, std::size_t i) {
  if (i < segments_.size()) segments_[i].enabled = enabled;
}

void SegmentedControl::setWidth(double width, std::size_t i) {
  if (i < segments_.size()) segments_[i].width = width;
  setNeedsLayout();
}

void SegmentedControl::setSelectedSegmentIndex(long i) {
  // An index outside the segments, negative ones included, clears the selection. No action is sent
  // from here, unlike a selection by touch.
  selected_ = i >= 0 && i < static_cast<long>(segments_.size()) ? i : kNoSegment;
  setNeedsLayout();
  setNeedsDisplay();
}

gfx::Rect SegmentedControl::rectForSegment(std::size_t i) const {
  gfx::Rect b = bounds();
  double fixed = 0;
  int flexible = 0;
  for (auto& s : segments_) {
    if (s.width > 0) fixed += s.width; else ++flexible;
  }
  // Segments without a width of their own share what the fixed ones leave: in 300 points with one
  // fixed at 60, two others get 120 each. If the fixed widths use up the bar, the others get zero.
  double each = flexible > 0 ? std::max(0.0, b.size.width - fixed) / flexible : 0;
  double x = 0;
  for (std::size_t k = 0; k < segments_.size(); ++k) {
    double w = segments_[k].width > 0 ? segments_[k].width : each;
    if (k == i) return gfx::Rect(x, 0, w, b.size.height);
    x += w;
  }
  return gfx::Rect::zero();
}

void SegmentedControl::layoutSubviews() {
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    segments_[i].label->setFrame(rectForSegment(i));
    bool on = static_cast<long>(i) == selected_;
    segments_[i].label->setTextColor(on ? gfx::titleColorOn(tint_) : unselectedTitle_.value_or(tint_));
  }
}

void SegmentedControl::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  // The fill goes first, so the border, dividers and images are drawn over it.
  if (selected_ >= 0) {
    ctx.setFillColor(tint_);
    ctx.fillRect(rectForSegment(static_cast<std::size_t>(selected_)));
  }
  ctx.setStrokeColor(tint_);
  ctx.setLineWidth(1);
  // Moved in by half the line width, so the whole 1-point stroke falls within the bounds.
  ctx.addRoundedRect(b.inset(0.5, 0.5), 4);
  ctx.strokePath();
  for (std::size_t i = 1; i < segments_.size(); ++i) {
    double x = rectForSegment(i).origin.x;
    ctx.strokeLine({x, 0}, {x, b.size.height});
  }
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (!segments_[i].image) continue;
    gfx::Rect r = rectForSegment(i);
    gfx::Size s = segments_[i].image->size();
    ctx.drawImage(*segments_[i].image, gfx::Point{r.midX() - s.width / 2, r.midY() - s.height / 2});
  }
}

void SegmentedControl::endTracking(const Touch& touch, const Event&) {
  gfx::Point p = touch.locationInView(this);
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (!rectForSegment(i).contains(p) || !segments_[i].enabled) continue;
    long old = selected_;
    selected_ = static_cast<long>(i);
    setNeedsLayout();
    setNeedsDisplay();
    // Picking the selected segment again sends nothing unless the control is momentary. A
    // momentary selection is cleared only after the action, so handlers can still read the index.
    if (momentary_ || old != selected_) sendActionsForControlEvents(ControlEventValueChanged);
    if (momentary_) selected_ = kNoSegment;
    return;
  }
}

}  // namespace ui
