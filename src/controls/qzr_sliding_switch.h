// CUCustomSwitch: an on/off switch drawn from a background image and a half-width slider
// that slides between the "ON" and "OFF" halves in 0.3 s; it flips on touch-down.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class CUCustomSwitch : public ui::Control {
public:
  static std::shared_ptr<CUCustomSwitch> create(gfx::Rect frame);
  CUCustomSwitch();
  std::string className() const override { return "CUCustomSwitch"; }

  // Builds (or re-places) the parts for a width and height.
  void InitFrame(gfx::Rect rect);
  bool on() const { return on_; }
  void setOn(bool on) { setOn(on, true); }
  // With animation the slider moves in 0.3 s and the value change is reported at once;
  // without, the slider jumps and nothing is reported.
  void setOn(bool on, bool animated);
  // The label texts; the getters keep answering the texts the labels were made with.
  void setOnText(const std::string& text);
  void setOffText(const std::string& text);
  const std::string& onText() const { return onText_; }
  const std::string& offText() const { return offText_; }
  void setTextColor(std::optional<gfx::Color> color);
  void setSliderTextColor(std::optional<gfx::Color> color);
  const std::optional<gfx::Color>& textColor() const { return textColor_; }
  const std::optional<gfx::Color>& sliderTextColor() const { return sliderTextColor_; }

  ui::ImageView* imgViewBG() const { return background_.get(); }
  ui::ImageView* imgSlider() const { return slider_.get(); }
  ui::Label* lblOn() const { return lblOn_.get(); }
  ui::Label* lblOff() const { return lblOff_.get(); }

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

private:
  void setSwitchTextColor();
  gfx::Rect sliderFrame() const;

  bool on_ = false;
  std::string onText_ = "ON";
  std::string offText_ = "OFF";
  std::optional<gfx::Color> textColor_ = gfx::Color::white();
  std::optional<gfx::Color> sliderTextColor_ = gfx::Color::grey();
  std::shared_ptr<ui::ImageView> background_;
  std::shared_ptr<ui::ImageView> slider_;
  std::shared_ptr<ui::Label> lblOn_;
  std::shared_ptr<ui::Label> lblOff_;
};
