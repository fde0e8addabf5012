// The on-screen keyboard as the responder chain raises it: its frame, the show / hide
// notifications and a window of its own follow the first responder as on the device. The
// window shows a custom input view itself; for the system keyboard, which this platform does
// not draw, it shows a panel of the same size.
#pragma once
#include <memory>

#include "platform/gfx/geometry.h"
#include "platform/sys/value.h"

namespace ui {

class Responder;
class Window;

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class Keyboard {
public:
  static bool isVisible();
  // Screen frame of the keyboard (or custom input view) while visible; where it would rise
  // from otherwise.
  static gfx::Rect frame();
  // Posts show / hide notifications for a change of first responder.
  static void responderChanged(Responder* old, Responder* now);
  // The screen was turned: a visible keyboard goes to the foot of the turned screen, as wide
  // as it, and says so with the show notifications (begin: where it stood).
  static void screenTurned();
  static void reset();
  // The keyboard window while the keyboard is visible: at frame(), at WindowLevelKeyboard,
  // showing the first responder's input view, or a panel standing for the system keyboard.
  static std::shared_ptr<Window> window();
  // The panel speaks the application's language.
  static constexpr const char* kPanelText = "请用电脑键盘输入";

  // Frames travel in user info as [x, y, width, height].
  static sys::Value rectValue(const gfx::Rect& r);
  static gfx::Rect rectFromValue(const sys::Value& v);
  static constexpr double kAnimationDuration = 0.25;
};

}  // namespace ui
