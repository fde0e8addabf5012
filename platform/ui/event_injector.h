// Event injection for tests and scripts: taps on views and points, swipes and drags as
// touch sequences through the windows, typing into the first responder, bringing a scroll
// view to rest, pressing alert buttons and turning the device.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/device.h"

namespace ui {

class ScrollView;
class View;
class Window;

class EventInjector {
public:
  // A tap at a screen point, in the front-most window that takes it. tapCount > 1 makes
  // that many taps in a row (the last one carries the count). False when no window takes it
  // or interaction is being ignored.
  static bool tapPoint(gfx::Point screenPoint, int tapCount = 1);
  // A tap at the centre of a view; false when the touch would land elsewhere (the view is
  // hidden, covered, not interactive or outside its window).
  static bool tapView(const View& view, int tapCount = 1);
  // Whether tapView would reach the view now.
  static bool viewTakesTap(const View& view);
  // One finger from a screen point to another in steps over a duration (seconds of event
  // time; the clock is not moved).
  static bool swipe(gfx::Point from, gfx::Point to, int steps = 6, double duration = 0.15);
  // Touch phases one by one, for tests and hosts that hold a finger down; the touch carries
  // the tap count (a host's click count).
  static bool touchDown(gfx::Point screenPoint, int tapCount = 1);
  static void touchMove(gfx::Point screenPoint);
  static void touchUp(gfx::Point screenPoint);
  // Several fingers at once (a pinch): down, moved and lifted together, one point per
  // finger in the order given, all in the window under the first point. Without a time
  // stamp each event is stamped as touchMove does; with one, the event carries exactly that
  // time (a test may repeat a stamp). touchesMove and touchesUp need as many points as
  // fingers down; one finger down this way is also moved by touchMove / touchUp.
  static bool touchesDown(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp = {});
  static void touchesMove(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp = {});
  static void touchesUp(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp = {});
  // Cancels the fingers held down where they are (the pointer left the window or the window
  // lost focus): their views and recognisers see the touches cancelled.
  static void touchesCancel();
  // How many fingers are held down.
  static std::size_t heldTouchCount();
  // A scroll-wheel turn over a screen point: the nearest scroll view under it that can move
  // that way is dragged so its content moves by `delta` (positive y: the content moves up,
  // as the wheel turned towards the person), released with the speed of a short flick, and
  // decelerates, with the delegate calls of a real drag. False when no such view is there.
  static bool wheelScroll(gfx::Point screenPoint, gfx::Point delta);
  // One tap whose touch carries the tap count (the count the n-th tap of a quick series
  // carries), wherever the previous tap was.
  static bool tapPointWithCount(gfx::Point screenPoint, int tapCount);
  // Characters into the first responder: "\n" presses return, "\b" deletes backward.
  static bool typeText(const std::string& text);
  // Drags the scroll view so it comes to rest at the offset, then lets it settle.
  static void dragScrollView(ScrollView& view, gfx::Point offset);
  static bool pressAlertButton(long index);
  // Turns the device: the interface follows when the key window's root controller allows it.
  static bool rotate(InterfaceOrientation orientation);
  // Lets time pass on the virtual clock (animations, deceleration, delayed work) and runs
  // what is due on the main loop.
  static void settle(double seconds = 1.0);
};

}  // namespace ui
