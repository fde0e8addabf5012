#include "platform/ui/keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/sys/notification_center.h"
#include "platform/ui/device.h"
#include "platform/ui/responder.h"
#include "platform/ui/view.h"

namespace ui {

namespace {
bool g_visible = false;
gfx::Rect g_frame;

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

void Keyboard::reset() {
  g_visible = false;
  g_frame = {};
}

void Keyboard::responderChanged(Responder*, Responder* now) {
  if (now && now->usesKeyboard()) {
    gfx::Rect end = frameFor(*now);
    gfx::Rect begin = g_visible ? g_frame : offscreen(end);
    g_visible = true;
    g_frame = end;
    post(KeyboardWillShowNotification, begin, end);
    post(KeyboardDidShowNotification, begin, end);
  } else if (g_visible) {
    gfx::Rect begin = g_frame;
    gfx::Rect end = offscreen(begin);
    g_visible = false;
    post(KeyboardWillHideNotification, begin, end);
    post(KeyboardDidHideNotification, begin, end);
  }
}

sys::Value Keyboard::rectValue(const gfx::Rect& r) {
  return sys::Value::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

gfx::Rect Keyboard::rectFromValue(const sys::Value& v) {
  if (!v.is_array() || v.size() != 4) return {};
  return gfx::Rect(v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>());
}

}  // namespace ui
