/*
 * Turns the chart settings' day margin into a default start moment and passes date texts through
 * the sys date functions with one fixed zone, so formatting and parsing agree on where a day
 * begins.
 */
#include "trade/qzr_history_dates.h"

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "platform/sys/date.h"

namespace {
constexpr int32_t kHistoryFallbackMargin = 30;
constexpr double kHistorySecondsPerDay = 86400;
}  // namespace

const char* qzrHistoryTimeZone() { return qzrUIVCBaseView::kTimeZone; }

int32_t qzrHistoryDateMargin() {
  const int32_t margin = qzrTechSetting::getInstance().nDateMargin();
  return margin >= 1 ? margin : kHistoryFallbackMargin;
}

// Moments are in seconds: a margin of 30 subtracts 2,592,000.
double qzrHistoryDefaultBegin(double now) { return now - qzrHistoryDateMargin() * kHistorySecondsPerDay; }

std::string qzrHistoryDateText(std::string_view pattern, double when) {
  return sys::formatDate(pattern, when, qzrUIVCBaseView::kTimeZone);
}

std::optional<double> qzrHistoryParseDate(std::string_view pattern, std::string_view text) {
  return sys::parseDate(pattern, text, qzrUIVCBaseView::kTimeZone);
}
