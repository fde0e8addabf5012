// The chart settings as the settings forms show them: the refresh-interval drop list (3000),
// the ex-rights check box (7000) and the number fields 2000, 2001, 2002 and 2005, moved
// between a form and qzrTechSetting. Writing stores only what the user changed and what is
// valid; an invalid field keeps its stored value and is named in the result, so the view
// can say which. A control the form does not have is neither read nor written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class qzrUIVCBaseView;

inline constexpr int64_t kQzrSetIntervalTag = 3000;
inline constexpr int64_t kQzrSetChuQuanTag = 7000;
inline constexpr int64_t kQzrSetCustomDayTag = 2000;
inline constexpr int64_t kQzrSetCustomMinTag = 2001;
inline constexpr int64_t kQzrSetMANumTag = 2002;
inline constexpr int64_t kQzrSetDateMarginTag = 2005;
// The interval choice that turns the periodic refresh off.
inline constexpr const char* kQzrIntervalOff = "关闭";

// The interval choices in order: "关闭", "5", "10", "15", "20", "25", "30".
const std::vector<std::string>& qzrRefreshIntervalChoices();
// The choices for a stored interval: the standard ones, with a stored value that is not
// among them added in its numeric place (so it is shown and kept, not turned off).
std::vector<std::string> qzrRefreshIntervalChoicesFor(int32_t interval);

struct qzrChartFormWrite {
  bool changed = false;              // a chart setting was set
  std::vector<std::string> invalid;  // names of fields that kept their stored value
};

// Fills drop list 3000 with the choices and selects the stored interval.
void qzrReadRefreshInterval(qzrUIVCBaseView& form);
// Sets the interval from drop list 3000 when its text is a choice that differs from the
// stored interval.
void qzrWriteRefreshInterval(qzrUIVCBaseView& form, qzrChartFormWrite& result);
// Check box 7000 and the fields 2000, 2001, 2002, 2005 from the chart settings.
void qzrReadChartFields(qzrUIVCBaseView& form);
// The changed ones back: the check box as it is; a field only when it holds a whole number
// within its setting's range (days 1-999, minutes 1-999, averages 1-5, date margin 1-3650),
// else it is named in result.invalid.
void qzrWriteChartFields(qzrUIVCBaseView& form, qzrChartFormWrite& result);

// "以下输入无效，已保留原值：" followed by the names, "、" between them.
std::string qzrInvalidFieldsMessage(const std::vector<std::string>& names);
