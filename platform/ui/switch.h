// ui::Switch: an on / off control; a tap turns it and then sends value-changed.
#pragma once
#include "platform/ui/control.h"

namespace ui {

class Switch : public Control {
public:
  static constexpr gfx::Size kSize{51, 31};
  Switch();
  explicit Switch(gfx::Rect frame);
  std::string className() const override { return "UISwitch"; }

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false) { on_ = on; setNeedsDisplay(); }
  const gfx::Color& onTintColor() const { return onTint_; }
  void setOnTintColor(gfx::Color c) { onTint_ = std::move(c); }

  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  void endTracking(const Touch& touch, const Event& event) override;

private:
  bool on_ = false;
  gfx::Color onTint_ = gfx::Color::rgb255(76, 217, 100);
};

}  // namespace ui
