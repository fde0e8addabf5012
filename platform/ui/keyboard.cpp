/*
 * Keeps one shared keyboard window in step with the first responder. A change arriving in
 * responderChanged works out the end frame from the responder's input view or the device's
 * keyboard height, records it in g_visible and g_frame, fills the window, and then posts the Will
 * and Did notifications. screenTurned repeats the showing half for a keyboard that is already up,
 * while reset takes it down without posting. State and window change before anything is posted, so
 * an observer of a show notification finds the new frame and window in place.
 */
#include "platform/ui/keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/device.h"
#include "platform/ui/responder.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// Stands for the system keyboard, which this platform does not draw: the area a layout
// makes room for, asking the person to type on the computer's keyboard.
class SystemKeyboardPanel : public View {
public:
  std::string className() const override { return "UIKeyboardPanel"; }
  void drawRect(gfx::Context& ctx, gfx::Rect) override {
    gfx::Rect b = bounds();
    ctx.setFillColor(gfx::Color::rgba(0.82, 0.84, 0.87, 1));
    ctx.fillRect(b);
    ctx.setFillColor(gfx::Color::rgba(0.25, 0.27, 0.30, 1));
    gfx::TextOptions centre;
    centre.alignment = gfx::TextAlignment::Center;
    ctx.drawText(Keyboard::kPanelText, gfx::Point{0, b.size.height / 2 - 9}, b.size.width, gfx::Font::system(15), centre);
  }
};

bool g_visible = false;
gfx::Rect g_frame;

// The keyboard window and what it shows; made once, kept for the process.
struct KeyboardHost {
  std::shared_ptr<Window> window;
  std::shared_ptr<View> panel;
  std::shared_ptr<View> shown;
};
// The host is allocated once and not deleted, so its window and views are not destroyed along with
// the static objects at process exit.
KeyboardHost& keyboardHost() {
  static auto* host = new KeyboardHost;
  return *host;
}

void hideKeyboardWindow() {
  KeyboardHost& h = keyboardHost();
  if (h.shown) {
    // The input view may have been put under another parent since it was shown, so it is detached
    // only while it still sits in this window. Resetting shown then drops the host's reference to
    // it.
    if (h.shown->superview() == h.window.get()) h.shown->removeFromSuperview();
    h.shown.reset();
  }
  if (h.window) h.window->setHidden(true);
}

// Shows the responder's input view, or the panel for the system keyboard, at the frame.
void showKeyboardWindow(const Responder& r, const gfx::Rect& frame) {
  KeyboardHost& h = keyboardHost();
  if (!h.window) {
    h.window = std::make_shared<Window>(frame);
    h.window->setWindowLevel(WindowLevelKeyboard);
    h.panel = std::make_shared<SystemKeyboardPanel>();
  }
  std::shared_ptr<View> content = r.inputView();
  if (!content) content = h.panel;
  // Two responders may share one input view, which then stays where it is; a different one is
  // taken out first so the old view does not remain beside the new.
  if (h.shown && h.shown != content && h.shown->superview() == h.window.get()) h.shown->removeFromSuperview();
  h.window->setFrame(frame);
  if (content == h.panel) {
    content->setFrame(gfx::Rect(0, 0, frame.size.width, frame.size.height));
  } else {
    // The input view keeps its own size, centred across the keyboard area.
    gfx::Size s = content->frame().size;
    // A view 300 wide in a frame 320 wide goes to x = 10. It starts at y = 0 because frameFor took
    // the frame's height from this same view.
    content->setFrame(gfx::Rect((frame.size.width - s.width) / 2, 0, s.width, s.height));
  }
  if (content->superview() != h.window.get()) h.window->addSubview(content);
  h.shown = content;
  h.window->setHidden(false);
}

// On a 320 x 480 screen an input view 200 high gives (0, 280, 320, 200); offscreen then moves that
// to y = 480, just below the screen.
gfx::Rect frameFor(const Responder& r) {
  gfx::Rect screen = Device::current().screenBounds();
  double h = Device::current().keyboardHeight();
  if (auto input = r.inputView()) h = input->frame().size.height;
  return gfx::Rect(0, screen.size.height - h, screen.size.width, h);
}

gfx::Rect offscreen(const gfx::Rect& f) {
  return gfx::Rect(f.origin.x, Device::current().screenBounds().size.height, f.size.width,
                   f.size.height);
}

void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
  sys::Value info = sys::Value::object();
  info[KeyboardFrameBeginUserInfoKey] = Keyboard::rectValue(begin);
  info[KeyboardFrameEndUserInfoKey] = Keyboard::rectValue(end);
  info[KeyboardAnimationDurationUserInfoKey] = Keyboard::kAnimationDuration;
  sys::NotificationCenter::shared().post(name, {}, info);
}
}  // namespace

bool Keyboard::isVisible() { return g_visible; }

gfx::Rect Keyboard::frame() { return g_frame; }

std::shared_ptr<Window> Keyboard::window() {
  KeyboardHost& h = keyboardHost();
  return g_visible ? h.window : nullptr;
}

void Keyboard::reset() {
  hideKeyboardWindow();
  g_visible = false;
  g_frame = {};
}

void Keyboard::responderChanged(Responder*, Responder* now) {
  if (now && now->usesKeyboard()) {
    gfx::Rect end = frameFor(*now);
    // With the keyboard already up, a move of focus starts from the present frame and posts the
    // show pair again, even if the frame stays the same.
    gfx::Rect begin = g_visible ? g_frame : offscreen(end);
    g_visible = true;
    g_frame = end;
    showKeyboardWindow(*now, end);
    post(KeyboardWillShowNotification, begin, end);
    post(KeyboardDidShowNotification, begin, end);
  } else if (g_visible) {
    gfx::Rect begin = g_frame;
    gfx::Rect end = offscreen(begin);
    g_visible = false;
    hideKeyboardWindow();
    post(KeyboardWillHideNotification, begin, end);
    post(KeyboardDidHideNotification, begin, end);
  }
}

void Keyboard::screenTurned() {
  if (!g_visible) return;
  Responder* r = Responder::currentFirstResponder();
  if (!r || !r->usesKeyboard()) return;
  gfx::Rect begin = g_frame;
  // Both the screen and the height are asked for again, since either may differ after the turn.
  gfx::Rect end = frameFor(*r);
  g_frame = end;
  showKeyboardWindow(*r, end);
  post(KeyboardWillShowNotification, begin, end);
  post(KeyboardDidShowNotification, begin, end);
}

sys::Value Keyboard::rectValue(const gfx::Rect& r) {
  return sys::Value::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

gfx::Rect Keyboard::rectFromValue(const sys::Value& v) {
  // Only the array's shape is checked here; the four elements must be numbers.
  if (!v.is_array() || v.size() != 4) return {};
  return gfx::Rect(v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>());
}

}  // namespace ui
