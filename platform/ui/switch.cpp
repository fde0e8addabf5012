/*
 * Draws an on or off switch of fixed size and flips its state when a touch ends inside it, then
 * redraws it and reports the change.
 */
#include "platform/ui/switch.h"

#include "platform/gfx/context.h"

namespace ui {

Switch::Switch() : Switch(gfx::Rect()) {}

Switch::Switch(gfx::Rect frame) : Control(gfx::Rect(frame.origin, kSize)) { setOpaque(false); }

void Switch::endTracking(const Touch& touch, const Event& event) {
  if (!pointInside(touch.locationInView(this), &event)) return;
  // The state changes before the action arrives.
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  double h = b.size.height;
  ctx.setFillColor(on_ ? onTint_ : gfx::Color::grey(0.9));
  ctx.addRoundedRect(b, h / 2);
  ctx.fillPath();
  // The knob keeps a 2 point margin: in the 51 by 31 frame it is 27 wide, at x 2 when off and 22
  // when on.
  double d = h - 4;
  double x = on_ ? b.size.width - d - 2 : 2;
  ctx.setFillColor(gfx::Color::white());
  ctx.fillEllipse(gfx::Rect(x, 2, d, d));
}

}  // namespace ui
