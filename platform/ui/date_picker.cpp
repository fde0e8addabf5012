#include "platform/ui/date_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/gfx/context.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/ui/touch.h"

namespace ui {

namespace {
// The wheel's text in the picker's zone.
std::string zoneText(double seconds, DatePickerMode mode, const std::string& zone) {
  const char* pattern = mode == DatePickerMode::Date ? "yyyy-MM-dd" : mode == DatePickerMode::Time ? "HH:mm" : "yyyy-MM-dd HH:mm";
  return sys::formatDate(pattern, seconds, zone);
}

std::string utcText(double seconds, DatePickerMode mode) {
  std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  const char* pattern = mode == DatePickerMode::Date ? "%Y-%m-%d" : mode == DatePickerMode::Time ? "%H:%M" : "%Y-%m-%d %H:%M";
  std::strftime(buf, sizeof buf, pattern, &tm);
  return buf;
}
}  // namespace

DatePicker::DatePicker() : DatePicker(gfx::Rect(0, 0, 320, 216)) {}

DatePicker::DatePicker(gfx::Rect frame) : Control(frame), date_(sys::Clock::now()) {
  setBackgroundColor(gfx::Color::white());
}

double DatePicker::clamped(double s) const {
  if (minimum_ && s < *minimum_) s = *minimum_;
  if (maximum_ && s > *maximum_) s = *maximum_;
  return s;
}

void DatePicker::pickDate(double s) {
  date_ = clamped(s);
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

double DatePicker::step() const {
  return mode_ == DatePickerMode::Date ? 86400.0 : 60.0 * static_cast<double>(minuteInterval_);
}

bool DatePicker::beginTracking(const Touch& touch, const Event&) {
  trackedFrom_ = touch.locationInView(this).y;
  return true;
}

void DatePicker::endTracking(const Touch& touch, const Event&) {
  // A finger that moved less than a third of a row tapped the row it lifted on; one that
  // moved further turned the wheel by the rows it passed (the content follows the finger,
  // so a drag up brings later values to the band).
  const double y = touch.locationInView(this).y;
  const double moved = y - trackedFrom_;
  const bool tap = std::abs(moved) < kRowHeight / 3;
  const long rows = std::lround(tap ? (y - bounds().midY()) / kRowHeight : -moved / kRowHeight);
  if (rows == 0) return;
  const double value = date_ + static_cast<double>(rows) * step();
  // A tapped row beyond the limits shows nothing and picks nothing.
  if (tap && clamped(value) != value) return;
  pickDate(value);
}

void DatePicker::drawRect(gfx::Context& ctx, gfx::Rect) {
  // A wheel: the current value on the selection band, with the neighbouring steps (a day, or
  // the minute interval) above and below in grey, as far as the limits allow. The greys fade
  // with the distance but stay readable (4.5:1 on the white wheel).
  gfx::Rect b = bounds();
  const double step = this->step();
  const double rowHeight = kRowHeight;
  gfx::Font font = gfx::Font::system(21);
  const auto& m = gfx::FontMetrics::current();
  gfx::TextOptions o;
  o.alignment = gfx::TextAlignment::Center;
  const int reach = static_cast<int>(std::floor((b.size.height / 2 - rowHeight / 2) / rowHeight));
  for (int k = -reach; k <= reach; ++k) {
    const double value = date_ + k * step;
    if (k != 0 && clamped(value) != value) continue;
    ctx.setFillColor(k == 0 ? gfx::Color::black() : gfx::Color::grey(std::abs(k) == 1 ? 0.42 : 0.46));
    const std::string text = formatter_             ? formatter_(value, mode_)
                             : !timeZone_.empty() ? zoneText(value, mode_, timeZone_)
                                                  : utcText(value, mode_);
    ctx.drawText(text, gfx::Point{0, b.midY() + k * rowHeight - m.lineHeight(font) / 2}, b.size.width, font, o);
  }
  ctx.setFillColor(gfx::Color::grey(0.8));
  ctx.fillRect(gfx::Rect(0, b.midY() - rowHeight / 2, b.size.width, 0.5));
  ctx.fillRect(gfx::Rect(0, b.midY() + rowHeight / 2, b.size.width, 0.5));
}

}  // namespace ui
