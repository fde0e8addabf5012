/*
 * Turns the screen-changed signal into frames: presentIfChanged() takes the signal and, if it was
 * up, renders the screen and hands the bitmap over to present().
 */
#include "platform/ui/screen_host.h"

#include <utility>

#include "platform/gfx/cairo_context.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_changes.h"

namespace ui {

bool ScreenHost::presentIfChanged() {
  if (!ScreenChanges::take()) return false;
  presentNow();
  return true;
}

void ScreenHost::presentNow() {
  auto frame = Renderer::renderScreen(frameScale());
  // What the render's own layout raised is in this frame already.
  ScreenChanges::lower();
  ++frames_;
  present(std::move(frame));
}

HeadlessScreenHost::HeadlessScreenHost(double scale) : scale_(scale) {}

HeadlessScreenHost::~HeadlessScreenHost() = default;

// A scale of zero or less follows the current device, looked up on each call.
double HeadlessScreenHost::frameScale() const { return scale_ > 0 ? scale_ : Device::current().scale(); }

void HeadlessScreenHost::present(std::unique_ptr<gfx::CairoContext> frame) { last_ = std::move(frame); }

}  // namespace ui
