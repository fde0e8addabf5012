/*
 * Turns a host's pointer and keyboard events into injected touches and editing calls. A press
 * picks one finger or a pinch and keeps that choice in mode_, which decides how later moves and
 * the release are sent until a release or cancel clears it. The keyboard side holds no state: each
 * call looks up the current first responder afresh and returns false when there is none to act on.
 */
#include "platform/ui/host_input.h"

#include <algorithm>
#include <vector>

#include "platform/ui/event_injector.h"
#include "platform/ui/responder.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "platform/ui/web_view.h"

namespace ui {

namespace {

// The first responder when it edits text.
struct TextResponder {
  TextField* field = nullptr;
  TextView* area = nullptr;
  WebView* page = nullptr;  // a web page with a field of its own focused
  explicit operator bool() const { return field || area || page; }
  // Gives null when no member is set, so callers test the struct first.
  View* view() const { return field ? static_cast<View*>(field) : area ? static_cast<View*>(area) : page; }
};

// A failed cast leaves its member null, as does having no first responder. A web page counts only
// while usesKeyboard() says so; otherwise typing is turned down.
TextResponder firstTextResponder() {
  Responder* r = Responder::currentFirstResponder();
  auto* page = dynamic_cast<WebView*>(r);
  return {dynamic_cast<TextField*>(r), dynamic_cast<TextView*>(r), page && page->usesKeyboard() ? page : nullptr};
}

// Half the nearest the fingers of a pinch come.
constexpr double kPinchMinimumHalfSpan = 5;

}  // namespace

// With the centre at (100, 100), a pointer at (120, 110) gives dx = 40 + 20 = 60 and dy = 10, so
// the fingers are at (160, 110) and (40, 90). Moving 50 to the left would give dx = -10, which is
// raised to 5 and keeps them 10 apart.
std::pair<gfx::Point, gfx::Point> HostInput::pinchFingers(gfx::Point pointer) const {
  // Sideways spreads or closes the fingers (they never meet or cross); up and down turns them.
  const double dx = std::max(kPinchMinimumHalfSpan, kPinchHalfSpan + (pointer.x - pinchCentre_.x));
  const double dy = pointer.y - pinchCentre_.y;
  return {{pinchCentre_.x + dx, pinchCentre_.y + dy}, {pinchCentre_.x - dx, pinchCentre_.y - dy}};
}

bool HostInput::pointerDown(gfx::Point p, int clickCount, bool pinch) {
  // A press that arrives before the last one ended cancels it first, so its touches are not left
  // down.
  if (mode_ != Mode::None) pointerCancel();
  if (pinch) {
    // Must be set before pinchFingers(), which measures from it.
    pinchCentre_ = p;
    auto [a, b] = pinchFingers(p);
    // The mode changes only once the touches are accepted, so after a refused press the moves and
    // the release send nothing.
    if (!EventInjector::touchesDown({a, b})) return false;
    mode_ = Mode::Pinch;
    return true;
  }
  if (!EventInjector::touchDown(p, clickCount)) return false;
  mode_ = Mode::Finger;
  return true;
}

void HostInput::pointerMove(gfx::Point p) {
  if (mode_ == Mode::Finger) {
    EventInjector::touchMove(p);
  } else if (mode_ == Mode::Pinch) {
    auto [a, b] = pinchFingers(p);
    EventInjector::touchesMove({a, b});
  }
}

void HostInput::pointerUp(gfx::Point p) {
  if (mode_ == Mode::Finger) {
    EventInjector::touchUp(p);
  } else if (mode_ == Mode::Pinch) {
    auto [a, b] = pinchFingers(p);
    EventInjector::touchesUp({a, b});
  }
  mode_ = Mode::None;
}

void HostInput::pointerCancel() {
  if (mode_ == Mode::None) return;
  // The one call serves both a single finger and a pinch.
  EventInjector::touchesCancel();
  mode_ = Mode::None;
}

bool HostInput::wheel(gfx::Point p, gfx::Point delta) { return EventInjector::wheelScroll(p, delta); }

bool HostInput::commitText(const std::string& utf8) {
  TextResponder r = firstTextResponder();
  // Empty text counts as not inserted, so pasting an empty clipboard returns false.
  if (!r || utf8.empty()) return false;
  if (r.page) return r.page->insertText(utf8);
  return r.field ? r.field->insertText(utf8) : r.area->insertText(utf8);
}

bool HostInput::deleteBackward() {
  TextResponder r = firstTextResponder();
  if (!r) return false;
  if (r.page) return r.page->deleteBackward();
  return r.field ? r.field->deleteBackward() : r.area->deleteBackward();
}

bool HostInput::pressReturn() {
  TextResponder r = firstTextResponder();
  if (!r) return false;
  if (r.page) return r.page->pressReturn();
  // A text view takes Return as a typed line break, through the same call as other text.
  return r.field ? r.field->pressReturn() : r.area->insertText("\n");
}

bool HostInput::resignFirstResponder() {
  Responder* r = Responder::currentFirstResponder();
  // Applies to any first responder, not only those that edit text.
  return r && r->resignFirstResponder();
}

bool HostInput::isTextResponderFirst() { return static_cast<bool>(firstTextResponder()); }

std::optional<gfx::Rect> HostInput::textInputRect() {
  TextResponder r = firstTextResponder();
  if (!r) return std::nullopt;
  View* v = r.view();
  Window* w = v->window();
  // A view that is in no window has no place on the screen, so there is no rectangle to give.
  if (!w) return std::nullopt;
  gfx::Rect inWindow = v->convertRectTo(v->bounds(), nullptr);
  gfx::Point origin = w->convertToScreen(inWindow.origin);
  return gfx::Rect(origin, inWindow.size);
}

}  // namespace ui
