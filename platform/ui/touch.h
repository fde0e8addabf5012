// Touches and touch events delivered to responders and gesture recognisers.
#pragma once
#include <memory>
#include <vector>

#include "platform/gfx/geometry.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in window coordinates and converted on request.
class Touch {
public:
  Touch(Window* window, gfx::Point locationInWindow, double timestamp, int tapCount = 1);

  gfx::Point locationInView(const View* view) const;          // nullptr: the window
  gfx::Point previousLocationInView(const View* view) const;
  gfx::Point locationInWindow() const { return location_; }
  int tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }
  TouchPhase phase() const { return phase_; }
  Window* window() const { return window_; }
  View* view() const;  // the view the touch began in (hit-tested), nullptr once it went away

  // Used by the event source.
  void moveTo(gfx::Point locationInWindow, double timestamp, TouchPhase phase);
  void setView(const std::shared_ptr<View>& view);
  void setTapCount(int n) { tapCount_ = n; }

private:
  Window* window_;
  gfx::Point location_;
  gfx::Point previous_;
  double timestamp_;
  int tapCount_;
  TouchPhase phase_ = TouchPhase::Began;
  std::weak_ptr<View> view_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The event a set of touches belongs to: every finger currently down.
struct Event {
  TouchSet allTouches;
  double timestamp = 0;
};

}  // namespace ui
