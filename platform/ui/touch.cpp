/*
 * Holds one finger's current and previous positions in window coordinates and converts them to a
 * view's own on request.
 */
#include "platform/ui/touch.h"

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

Touch::Touch(Window* window, gfx::Point locationInWindow, double timestamp, int tapCount)
    : window_(window), location_(locationInWindow), previous_(locationInWindow),
      timestamp_(timestamp), tapCount_(tapCount) {}

gfx::Point Touch::locationInView(const View* view) const {
  if (!view) return location_;
  return view->convertPointFrom(location_, window_);
}

gfx::Point Touch::previousLocationInView(const View* view) const {
  if (!view) return previous_;
  return view->convertPointFrom(previous_, window_);
}

// The returned pointer owns nothing, so it must not be kept beyond the view's life.
View* Touch::view() const { return view_.lock().get(); }

void Touch::setView(const std::shared_ptr<View>& view) { view_ = view; }

void Touch::moveTo(gfx::Point locationInWindow, double timestamp, TouchPhase phase) {
  // The old location has to be saved before it is overwritten.
  previous_ = location_;
  location_ = locationInWindow;
  timestamp_ = timestamp;
  phase_ = phase;
}

}  // namespace ui
