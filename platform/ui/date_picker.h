// ui::DatePicker: picks a date and / or time (seconds since 1970) within optional limits,
// in a locale and time zone. A pick by the user is held to the limits and sends
// value-changed; a date set from code is kept as given. The wheel shows the chosen value on
// a band at its middle with the neighbouring steps above and below it: a tap on a row the
// wheel shows picks that row's value, and a drag turns the wheel by the rows it passes.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/control.h"

namespace ui {

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePicker : public Control {
public:
  // The height of a row of the wheel; the chosen value's row (the band) lies at the middle.
  static constexpr double kRowHeight = 36;
  DatePicker();
  explicit DatePicker(gfx::Rect frame);
  std::string className() const override { return "UIDatePicker"; }

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode m) { mode_ = m; setNeedsDisplay(); }
  double date() const { return date_; }
  void setDate(double secondsSince1970, bool animated = false) { date_ = secondsSince1970; setNeedsDisplay(); }
  const std::optional<double>& minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<double> d) { minimum_ = d; }
  const std::optional<double>& maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<double> d) { maximum_ = d; }
  const std::string& locale() const { return locale_; }
  void setLocale(std::string l) { locale_ = std::move(l); }
  const std::string& timeZone() const { return timeZone_; }
  void setTimeZone(std::string tz) { timeZone_ = std::move(tz); }
  long minuteInterval() const { return minuteInterval_; }
  void setMinuteInterval(long m) { minuteInterval_ = m > 0 ? m : 1; }
  double countDownDuration() const { return countDown_; }
  void setCountDownDuration(double s) { countDown_ = s; }
  // How the wheels show a date (by default in the picker's time zone, UTC when none is
  // set); callers that format otherwise install their own.
  void setFormatter(std::function<std::string(double, DatePickerMode)> f) { formatter_ = std::move(f); }

  // A pick by the user: held to the limits, then value-changed.
  void pickDate(double secondsSince1970);
  double clamped(double secondsSince1970) const;

  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  bool beginTracking(const Touch& touch, const Event& event) override;
  void endTracking(const Touch& touch, const Event& event) override;

private:
  // The step between two rows of the wheel: a day, or the minute interval.
  double step() const;
  double trackedFrom_ = 0;
  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  double date_ = 0;
  std::optional<double> minimum_;
  std::optional<double> maximum_;
  std::string locale_;
  std::string timeZone_;
  long minuteInterval_ = 1;
  double countDown_ = 0;
  std::function<std::string(double, DatePickerMode)> formatter_;
};

}  // namespace ui
