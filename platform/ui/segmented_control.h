// ui::SegmentedControl: a row of segments (titles or images); a tap selects one and sends
// value-changed. Each segment's title is a Label subview, so callers can restyle its font.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"

namespace ui {

enum class SegmentedControlStyle { Plain = 0, Bordered = 1, Bar = 2 };

class SegmentedControl : public Control {
public:
  static constexpr long kNoSegment = -1;
  SegmentedControl();
  explicit SegmentedControl(std::vector<std::string> titles);
  std::string className() const override { return "UISegmentedControl"; }

  std::size_t numberOfSegments() const { return segments_.size(); }
  void insertSegmentWithTitle(const std::string& title, std::size_t index);
  void removeAllSegments();
  std::string titleForSegmentAtIndex(std::size_t i) const;
  void setTitle(const std::string& title, std::size_t i);
  void setImage(gfx::ImagePtr image, std::size_t i);
  // One segment; setEnabled(bool) still enables or disables the whole control.
  using Control::setEnabled;
  void setEnabled(bool enabled, std::size_t i);
  void setWidth(double width, std::size_t i);
  long selectedSegmentIndex() const { return selected_; }
  // From code: no value-changed.
  void setSelectedSegmentIndex(long i);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool v) { momentary_ = v; }
  SegmentedControlStyle segmentedControlStyle() const { return style_; }
  void setSegmentedControlStyle(SegmentedControlStyle s) { style_ = s; }
  const gfx::Color& tintColor() const { return tint_; }
  void setTintColor(gfx::Color c) { tint_ = std::move(c); setNeedsLayout(); setNeedsDisplay(); }
  // The titles of the segments not selected: the tint unless set (on a dark page the tint
  // that carries a white selected title is too dark to read beside it).
  void setUnselectedTitleColor(std::optional<gfx::Color> c) {
    unselectedTitle_ = std::move(c);
    setNeedsLayout();
  }
  Label* labelForSegment(std::size_t i) const { return i < segments_.size() ? segments_[i].label.get() : nullptr; }
  gfx::Rect rectForSegment(std::size_t i) const;

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  void endTracking(const Touch& touch, const Event& event) override;

private:
  struct Segment {
    std::shared_ptr<Label> label;
    gfx::ImagePtr image;
    bool enabled = true;
    double width = 0;
  };
  std::vector<Segment> segments_;
  long selected_ = kNoSegment;
  bool momentary_ = false;
  SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
  gfx::Color tint_ = gfx::Color::systemBlue();
  std::optional<gfx::Color> unselectedTitle_;
};

}  // namespace ui
