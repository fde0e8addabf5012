/*
 * Draws a two-position control as a stack of subviews, the background first, then the half-width
 * slider, then two labels, and keeps its state in on_. Touches and calls from code both end in
 * setOn, which stores the state, recolours the labels and then moves the slider. InitFrame creates
 * the parts on its first call and only re-places them afterwards.
 */
#include "controls/qzr_sliding_switch.h"

#include "core/image_ext.h"
#include "platform/ui/animation.h"

CUCustomSwitch::CUCustomSwitch() = default;

std::shared_ptr<CUCustomSwitch> CUCustomSwitch::create(gfx::Rect frame) {
  auto view = ui::View::create<CUCustomSwitch>();
  view->setFrame(frame);
  view->InitFrame(view->bounds());
  return view;
}

// For a frame 80 wide and 30 high the slider sits at x 0 when off and at x 40 when on, 40 wide in
// both cases.
gfx::Rect CUCustomSwitch::sliderFrame() const {
  const double w = frame().size.width;
  const double h = frame().size.height;
  return on_ ? gfx::Rect{w / 2, 0, w / 2, h} : gfx::Rect{0, 0, w / 2, h};
}

void CUCustomSwitch::InitFrame(gfx::Rect rect) {
  const double w = rect.size.width;
  const double h = rect.size.height;
  if (!background_) {
    background_ = ui::View::create<ui::ImageView>(imageQzrNamed("CUSwitch-A.png"));
    addSubview(background_);
  }
  background_->setFrame({0, 0, w, h});
  setBackgroundColor(gfx::Color::clear());
  if (!slider_) {
    slider_ = ui::View::create<ui::ImageView>(imageQzrNamed("CUSwitch-B.png"));
    addSubview(slider_);
  }
  slider_->setFrame(on_ ? gfx::Rect{w / 2, 0, w / 2, h} : gfx::Rect{0, 0, w / 2, h});
  // Font, alignment and text are set only when a label is made, so a later InitFrame keeps a text
  // given through setOnText or setOffText.
  auto makeLabel = [&](std::shared_ptr<ui::Label>& label, gfx::Rect f, const std::string& text) {
    if (label) {
      label->setFrame(f);
      return;
    }
    label = ui::View::create<ui::Label>(f);
    label->setBackgroundColor(gfx::Color::clear());
    label->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::boldSystem(13));
    label->setText(text);
    addSubview(label);
  };
  makeLabel(lblOn_, {0, 0, w / 2, h}, onText_);
  makeLabel(lblOff_, {w / 2, 0, w / 2, h}, offText_);
  setSwitchTextColor();
}

void CUCustomSwitch::setSwitchTextColor() {
  if (!lblOn_ || !lblOff_) return;
  const gfx::Color under = textColor_.value_or(gfx::Color::white());
  const gfx::Color beside = sliderTextColor_.value_or(gfx::Color::grey());
  // The label under the slider takes the text colour, the other one the slider colour.
  lblOff_->setTextColor(on_ ? under : beside);
  lblOn_->setTextColor(on_ ? beside : under);
}

void CUCustomSwitch::setOn(bool on, bool animated) {
  // on_ must change first, because setSwitchTextColor and sliderFrame both read it.
  on_ = on;
  setSwitchTextColor();
  if (!slider_) return;
  if (animated) {
    ui::animate(0.3, [this] { slider_->setFrame(sliderFrame()); });
    sendActionsForControlEvents(ui::ControlEventValueChanged);
  } else {
    slider_->setFrame(sliderFrame());
  }
}

void CUCustomSwitch::setOnText(const std::string& text) {
  if (lblOn_) lblOn_->setText(text);
}

void CUCustomSwitch::setOffText(const std::string& text) {
  if (lblOff_) lblOff_->setText(text);
}

void CUCustomSwitch::setTextColor(std::optional<gfx::Color> color) {
  textColor_ = color;
  // An empty colour is stored but not drawn at once; the next setSwitchTextColor falls back to
  // white for it.
  if (color) setSwitchTextColor();
}

void CUCustomSwitch::setSliderTextColor(std::optional<gfx::Color> color) {
  sliderTextColor_ = color;
  if (color) setSwitchTextColor();
}

void CUCustomSwitch::touchesBegan(const ui::TouchSet&, const ui::Event&) { setOn(!on_, true); }
