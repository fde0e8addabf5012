/*
 * Turns screen points into Touch objects in window coordinates and sends them through
 * Window::sendTouches(), so injected fingers take the same path as the window's other touches.
 * Taps and swipes play a whole sequence in one call with made-up event times. The touchesDown(),
 * touchesMove() and touchesUp() family spreads a sequence over several calls and keeps its fingers
 * in one shared record between them. Wheel turns, typed text and rotation bypass touches and call
 * the scroll view, first responder or application directly. Nothing here waits: work due later
 * runs when settle() moves a virtual clock on and drains the main loop.
 */
#include "platform/ui/event_injector.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/utf8.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "platform/ui/web_view.h"

namespace ui {

namespace {

// The fingers currently down for touchDown / touchMove / touchUp and the touches* calls.
struct Held {
  std::shared_ptr<Window> window;
  TouchSet touches;
  double time = 0;
};
// One record for the whole process, since the injector's methods are static and a down, its moves
// and its up arrive as separate calls.
Held& held() {
  static Held h;
  return h;
}

// Null while interaction is ignored or when no window takes the point. The shared pointer keeps
// the window alive while its handlers run, even if one of them closes it.
std::shared_ptr<Window> windowFor(gfx::Point screenPoint) {
  if (Application::shared().isIgnoringInteractionEvents()) return nullptr;
  Window* w = Application::shared().windowAt(screenPoint);
  if (!w) return nullptr;
  return std::static_pointer_cast<Window>(w->sharedView());
}

void send(Window& w, TouchPhase phase, const std::shared_ptr<Touch>& t, double time) {
  Event e;
  e.timestamp = time;
  e.allTouches = {t};
  w.sendTouches(phase, {t}, e);
}

void sendAll(Window& w, TouchPhase phase, const TouchSet& touches, double time) {
  Event e;
  e.timestamp = time;
  e.allTouches = touches;
  w.sendTouches(phase, touches, e);
}

// A wheel turn is released with the speed of its distance over this time.
constexpr double kWheelFlickSeconds = 0.6;

// Puts fingers down and holds them, each touch carrying the tap count.
bool holdDown(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp, int tapCount) {
  if (screenPoints.empty()) return false;
  // The first finger picks the window. The other points are converted into that same window, even
  // if they lie over another one.
  auto w = windowFor(screenPoints.front());
  if (!w) return false;
  Held& h = held();
  h.window = w;
  h.time = timestamp ? *timestamp : sys::Clock::now();
  h.touches.clear();
  for (gfx::Point p : screenPoints) {
    h.touches.push_back(std::make_shared<Touch>(w.get(), w->convertFromScreen(p), h.time, tapCount));
  }
  sendAll(*w, TouchPhase::Began, h.touches, h.time);
  return true;
}

// The time of the next event of the held fingers.
double nextHeldTime(const Held& h, std::optional<double> given) {
  // Without a given time the stamp moves on by at least 0.02 s, even when a virtual clock stands
  // still: a finger held at 5.00 with the clock at 5.00 moves at 5.02. Recognisers divide by the
  // time between events, so equal stamps would give them no new velocity. A given time is taken as
  // it is.
  return given ? *given : std::max(h.time + 0.02, sys::Clock::now());
}

// Began and Ended come at the same point 0.05 s apart in event time, with no real wait between
// them.
bool tapOnce(gfx::Point screenPoint, int tapCount, double time) {
  auto w = windowFor(screenPoint);
  if (!w) return false;
  gfx::Point p = w->convertFromScreen(screenPoint);
  auto t = std::make_shared<Touch>(w.get(), p, time, tapCount);
  send(*w, TouchPhase::Began, t, time);
  t->moveTo(p, time + 0.05, TouchPhase::Ended);
  send(*w, TouchPhase::Ended, t, time + 0.05);
  return true;
}

}  // namespace

bool EventInjector::tapPoint(gfx::Point screenPoint, int tapCount) {
  double time = sys::Clock::now();
  // Taps start 0.1 s apart with rising counts: for a double tap, count 1 runs from 0 to 0.05 s and
  // count 2 from 0.1 to 0.15 s. Each tap looks up the window afresh, because the one before may
  // have opened or closed something. If a later tap finds no window the result is false, though
  // the earlier taps were delivered.
  for (int i = 1; i <= tapCount; ++i) {
    if (!tapOnce(screenPoint, i, time)) return false;
    time += 0.1;
  }
  return true;
}

namespace {

// The screen point of a view's centre when a touch there would reach the view.
std::optional<gfx::Point> viewTapPoint(const View& view) {
  Window* w = view.window();
  if (!w) return std::nullopt;
  gfx::Rect b = view.bounds();
  gfx::Point inWindow = view.convertPointTo({b.midX(), b.midY()}, nullptr);
  gfx::Point screen = w->convertToScreen(inWindow);
  // A different window here means that another one covers the centre; null means that interaction
  // is ignored or no window takes the point.
  auto target = windowFor(screen);
  if (target.get() != w) return std::nullopt;
  // A hit on a subview counts too, as a label inside a button would. A hit on anything outside the
  // view's subtree means the view is covered or takes no touches.
  View* hit = w->hitTest(inWindow, nullptr);
  if (!hit || !hit->isDescendantOf(&view)) return std::nullopt;
  return screen;
}

}  // namespace

bool EventInjector::viewTakesTap(const View& view) { return viewTapPoint(view).has_value(); }

bool EventInjector::tapView(const View& view, int tapCount) {
  const auto screen = viewTapPoint(view);
  return screen && tapPoint(*screen, tapCount);
}

bool EventInjector::swipe(gfx::Point from, gfx::Point to, int steps, double duration) {
  auto w = windowFor(from);
  if (!w) return false;
  double time = sys::Clock::now();
  // At least one step, which also keeps the division below from dividing by zero.
  steps = std::max(1, steps);
  double dt = duration / steps;
  auto t = std::make_shared<Touch>(w.get(), w->convertFromScreen(from), time);
  send(*w, TouchPhase::Began, t, time);
  for (int i = 1; i <= steps; ++i) {
    // With the default 6 steps over 0.15 s, a swipe of 60 points moves 10 points every 0.025 s,
    // which a pan reads as 400 points per second. The last step lands on the end point.
    gfx::Point s{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    time += dt;
    t->moveTo(w->convertFromScreen(s), time, TouchPhase::Moved);
    send(*w, TouchPhase::Moved, t, time);
  }
  // The finger lifts half a step later where it already is. No Moved event is sent for this, so a
  // pan keeps the speed of the last step.
  time += dt / 2;
  t->moveTo(w->convertFromScreen(to), time, TouchPhase::Ended);
  send(*w, TouchPhase::Ended, t, time);
  return true;
}

bool EventInjector::touchDown(gfx::Point screenPoint, int tapCount) {
  return holdDown({screenPoint}, {}, std::max(1, tapCount));
}

void EventInjector::touchMove(gfx::Point screenPoint) {
  // Ignored unless exactly one finger is down, since a single point cannot say where several
  // fingers go.
  if (held().touches.size() == 1) touchesMove({screenPoint});
}

void EventInjector::touchUp(gfx::Point screenPoint) {
  if (held().touches.size() == 1) touchesUp({screenPoint});
}

bool EventInjector::touchesDown(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp) {
  return holdDown(screenPoints, timestamp, 1);
}

void EventInjector::touchesCancel() {
  Held& h = held();
  if (h.touches.empty()) return;
  h.time = nextHeldTime(h, {});
  // The touches are already in window coordinates, so they are cancelled in place with no
  // conversion from the screen.
  for (auto& t : h.touches) t->moveTo(t->locationInWindow(), h.time, TouchPhase::Cancelled);
  sendAll(*h.window, TouchPhase::Cancelled, h.touches, h.time);
  h = Held{};
}

std::size_t EventInjector::heldTouchCount() { return held().touches.size(); }

bool EventInjector::wheelScroll(gfx::Point screenPoint, gfx::Point delta) {
  auto w = windowFor(screenPoint);
  if (!w) return false;
  // The search starts at the deepest view under the pointer and climbs, so an inner scroll view is
  // asked before the one around it. With no hit the loop does not run and the result is false.
  View* hit = w->hitTest(w->convertFromScreen(screenPoint), nullptr);
  for (View* v = hit; v; v = v->superview()) {
    // A web page scrolls itself.
    if (auto* web = dynamic_cast<WebView*>(v); web && web->scrollPage(delta)) return true;
    auto* scroll = dynamic_cast<ScrollView*>(v);
    if (!scroll || !scroll->isScrollEnabled()) continue;
    gfx::Point lo = scroll->minimumOffset(), hi = scroll->maximumOffset();
    // An axis counts when the content has any range along it, whatever the present offset. A
    // scroll view already at its end therefore still takes the turn, while one whose content fits
    // passes it on to the views above.
    const bool canY = delta.y != 0 && hi.y > lo.y;
    const bool canX = delta.x != 0 && hi.x > lo.x;
    if (!canX && !canY) continue;
    // The finger moves against the content; a short flick's speed carries it a little further.
    gfx::Point translation{canX ? -delta.x : 0, canY ? -delta.y : 0};
    // A delta of 60 down the y axis becomes a translation of -60 and a velocity of -100 points per
    // second. An axis without range stays at 0 in both.
    gfx::Point velocity{translation.x / kWheelFlickSeconds, translation.y / kWheelFlickSeconds};
    // Holds the scroll view through the drag, as its delegate calls may remove it from the window.
    auto keep = scroll->sharedView();
    scroll->drag(translation, velocity);
    return true;
  }
  return false;
}

void EventInjector::touchesMove(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp) {
  Held& h = held();
  // Points are matched to fingers by index, so a call with the wrong number of points is dropped
  // whole.
  if (h.touches.empty() || screenPoints.size() != h.touches.size()) return;
  h.time = nextHeldTime(h, timestamp);
  for (std::size_t i = 0; i < screenPoints.size(); ++i) {
    h.touches[i]->moveTo(h.window->convertFromScreen(screenPoints[i]), h.time, TouchPhase::Moved);
  }
  sendAll(*h.window, TouchPhase::Moved, h.touches, h.time);
}

void EventInjector::touchesUp(const std::vector<gfx::Point>& screenPoints, std::optional<double> timestamp) {
  Held& h = held();
  if (h.touches.empty() || screenPoints.size() != h.touches.size()) return;
  h.time = nextHeldTime(h, timestamp);
  for (std::size_t i = 0; i < screenPoints.size(); ++i) {
    h.touches[i]->moveTo(h.window->convertFromScreen(screenPoints[i]), h.time, TouchPhase::Ended);
  }
  sendAll(*h.window, TouchPhase::Ended, h.touches, h.time);
  // Cleared after delivery, so handlers running during the send still see the fingers counted by
  // heldTouchCount(). This also lets go of the window.
  h = Held{};
}

// Sends a single touch and none of the lower counts before it, unlike tapPoint().
bool EventInjector::tapPointWithCount(gfx::Point screenPoint, int tapCount) {
  return tapOnce(screenPoint, std::max(1, tapCount), sys::Clock::now());
}

// False only when the first responder is neither a text field nor a text view. Once editing moves
// elsewhere the remaining characters are dropped, yet the result is still true.
bool EventInjector::typeText(const std::string& text) {
  Responder* r = Responder::currentFirstResponder();
  auto* field = dynamic_cast<TextField*>(r);
  auto* area = dynamic_cast<TextView*>(r);
  if (!field && !area) return false;
  for (char32_t c : sys::decodeUtf8(text)) {
    if (c == U'\b') {
      if (field) field->deleteBackward(); else area->deleteBackward();
    } else if (c == U'\n' && field) {
      // Only a text field treats a newline as return; in a text view it is inserted like any other
      // character.
      field->pressReturn();
    } else {
      std::string s;
      sys::appendUtf8(s, c);
      if (field) field->insertText(s); else area->insertText(s);
    }
    // Returning may end editing.
    if (Responder::currentFirstResponder() != r) break;
  }
  return true;
}

void EventInjector::dragScrollView(ScrollView& view, gfx::Point offset) {
  view.dragTo(offset);
  // The extra 0.05 s carries a virtual clock past the end of the settling, not just up to it.
  settle(ScrollView::kSettleDuration + 0.05);
}

bool EventInjector::pressAlertButton(long index) { return Alerts::pressButton(index); }

bool EventInjector::rotate(InterfaceOrientation o) {
  Window* w = Application::shared().keyWindow();
  // With no key window or no root controller nobody can refuse, and the rotation goes ahead.
  ViewController* root = w ? w->rootViewController() : nullptr;
  if (root) {
    if (!root->shouldAutorotate()) return false;
    if (!root->shouldAutorotateToInterfaceOrientation(o)) return false;
  }
  Application::shared().setStatusBarOrientation(o, 0.3);
  return true;
}

void EventInjector::settle(double seconds) {
  // Only a virtual clock can be moved. On a real clock no time passes here and just the work
  // already due is run.
  if (sys::Clock::isVirtual()) sys::Clock::advance(seconds);
  sys::MainLoop::shared().drain();
}

}  // namespace ui
