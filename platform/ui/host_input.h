// ui::HostInput: a screen host's pointer and keyboard turned into the platform's input, in
// screen points. The pointer is one finger (down, moved, up, or cancelled when it leaves
// the window), a pinch drag is two fingers mirrored around the press point, and the wheel
// drags the scroll view under the pointer; committed text, Backspace, Return, a paste and
// Escape go to the first responder through the controls' own editing calls, so their
// filters and length limits apply. The desktop window and the walk host share it.
#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/gfx/geometry.h"

namespace ui {

class HostInput {
public:
  // Half the distance between the two fingers of a pinch when it begins.
  static constexpr double kPinchHalfSpan = 40;

  // The pointer goes down: one finger carrying the click count, or with `pinch` two
  // fingers around the point. False when no window takes it.
  bool pointerDown(gfx::Point screenPoint, int clickCount = 1, bool pinch = false);
  void pointerMove(gfx::Point screenPoint);
  void pointerUp(gfx::Point screenPoint);
  // The pointer left the window or the window lost focus with the button down.
  void pointerCancel();
  bool isPointerDown() const { return mode_ != Mode::None; }
  bool isPinching() const { return mode_ == Mode::Pinch; }
  // A wheel turn over a point; positive y scrolls the content up (towards later rows).
  static bool wheel(gfx::Point screenPoint, gfx::Point delta);

  // Text for the first responder when it edits text; false when none does (or it refused).
  static bool commitText(const std::string& utf8);
  // The clipboard's text, inserted at once as one edit.
  static bool paste(const std::string& utf8) { return commitText(utf8); }
  static bool deleteBackward();
  // The field's return key (a line break in a text view).
  static bool pressReturn();
  // Escape: the first responder resigns.
  static bool resignFirstResponder();
  // Whether a text-editing responder is first, and its screen rect (for the host's input
  // method window).
  static bool isTextResponderFirst();
  static std::optional<gfx::Rect> textInputRect();

private:
  enum class Mode { None, Finger, Pinch };
  // The two fingers of a pinch for a pointer position.
  std::pair<gfx::Point, gfx::Point> pinchFingers(gfx::Point pointer) const;
  Mode mode_ = Mode::None;
  gfx::Point pinchCentre_;
};

}  // namespace ui
