/*
 * Moves the chart settings between a settings form and the shared qzrTechSetting object, with a
 * read and a write function for each group of controls. The number fields run off one table that
 * gives each its form tag, display name, range, getter and setter, so reading and writing walk the
 * same entries. Text from the form goes through one digit parser before it is compared with the
 * stored value. The write functions add to the caller's qzrChartFormWrite without clearing it, so
 * one result can collect several writes.
 */
#include "shell/qzr_chart_setting_form.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_vc_base_view.h"

namespace {

// A whole decimal number of at most nine digits, blanks around it allowed; none otherwise.
std::optional<int64_t> settingFormNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Nine digits stop at 999999999, which fits a 32-bit integer, so the narrowing casts in the
  // setters and in qzrWriteRefreshInterval lose nothing.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct ChartSettingField {
  int64_t tag;
  const char* name;
  int64_t min, max;
  int64_t (*get)(const qzrTechSetting&);
  void (*set)(qzrTechSetting&, int64_t);
};

const std::vector<ChartSettingField>& chartSettingFields() {
  static const std::vector<ChartSettingField> fields = {
      {kQzrSetCustomDayTag, "自定义日线", 1, 999,
       [](const qzrTechSetting& s) { return static_cast<int64_t>(s.nTechCustomDay()); },
       [](qzrTechSetting& s, int64_t v) { s.setNTechCustomDay(static_cast<uint64_t>(v)); }},
      {kQzrSetCustomMinTag, "自定义分钟", 1, 999,
       [](const qzrTechSetting& s) { return static_cast<int64_t>(s.nTechCustomMin()); },
       [](qzrTechSetting& s, int64_t v) { s.setNTechCustomMin(static_cast<uint64_t>(v)); }},
      {kQzrSetMANumTag, "均线个数", 1, 5,
       [](const qzrTechSetting& s) { return static_cast<int64_t>(s.getTechParamSettingMAnum()); },
       [](qzrTechSetting& s, int64_t v) { s.setTechParamSettingMAnum(static_cast<int32_t>(v)); }},
      {kQzrSetDateMarginTag, "查询间隔", 1, 3650,
       [](const qzrTechSetting& s) { return static_cast<int64_t>(s.nDateMargin()); },
       [](qzrTechSetting& s, int64_t v) { s.setNDateMargin(static_cast<int32_t>(v)); }},
  };
  return fields;
}

// An interval of 0 or below reads as off, matching the 0 that qzrWriteRefreshInterval stores for
// that choice.
std::string refreshIntervalText(int32_t interval) { return interval >= 1 ? std::to_string(interval) : kQzrIntervalOff; }

}  // namespace

const std::vector<std::string>& qzrRefreshIntervalChoices() {
  static const std::vector<std::string> choices = {kQzrIntervalOff, "5", "10", "15", "20", "25", "30"};
  return choices;
}

std::vector<std::string> qzrRefreshIntervalChoicesFor(int32_t interval) {
  std::vector<std::string> choices = qzrRefreshIntervalChoices();
  const std::string text = refreshIntervalText(interval);
  if (std::find(choices.begin(), choices.end(), text) != choices.end()) return choices;
  // The search skips the first choice because it is not a number and std::stoi would throw on it.
  // A stored 12 goes in before "15"; a stored 60 finds no larger choice and goes at the end.
  auto at = std::find_if(choices.begin() + 1, choices.end(),
                         [interval](const std::string& c) { return std::stoi(c) > interval; });
  choices.insert(at, text);
  return choices;
}

void qzrReadRefreshInterval(qzrUIVCBaseView& form) {
  const int32_t interval = qzrTechSetting::getInstance().nRequestTimer();
  const std::vector<std::string> choices = qzrRefreshIntervalChoicesFor(interval);
  const std::string text = refreshIntervalText(interval);
  // The text is always found, since qzrRefreshIntervalChoicesFor adds it when the standard list
  // lacks it, so the index below is valid.
  const auto at = std::find(choices.begin(), choices.end(), text);
  form.setComBoxData(choices, choices, at - choices.begin(), kQzrSetIntervalTag);
}

void qzrWriteRefreshInterval(qzrUIVCBaseView& form, qzrChartFormWrite& result) {
  const std::string text = form.getComBoxText(kQzrSetIntervalTag);
  std::optional<int64_t> value;
  if (text == kQzrIntervalOff) value = 0;
  else value = settingFormNumber(text);
  auto& setting = qzrTechSetting::getInstance();
  // Text that is neither the off choice nor a number, an empty one included, leaves the stored
  // interval alone.
  if (!value || *value == setting.nRequestTimer()) return;
  setting.setNRequestTimer(static_cast<int32_t>(*value));
  result.changed = true;
}

void qzrReadChartFields(qzrUIVCBaseView& form) {
  const auto& setting = qzrTechSetting::getInstance();
  form.setCheckBoxValue(setting.nKLineChuQuan() != 0, kQzrSetChuQuanTag);
  for (const ChartSettingField& field : chartSettingFields()) {
    form.setEditorText(std::to_string(field.get(setting)), std::nullopt, field.tag);
  }
}

void qzrWriteChartFields(qzrUIVCBaseView& form, qzrChartFormWrite& result) {
  auto& setting = qzrTechSetting::getInstance();
  if (std::dynamic_pointer_cast<qzrUICheckButton>(form.getViewWithTag(kQzrSetChuQuanTag))) {
    const bool on = form.getCheckBoxValue(kQzrSetChuQuanTag);
    if (on != (setting.nKLineChuQuan() != 0)) {
      setting.setNKLineChuQuan(on ? 1 : 0);
      result.changed = true;
    }
  }
  for (const ChartSettingField& field : chartSettingFields()) {
    const std::optional<std::string> text = form.GetEidtorText(field.tag);
    if (!text) continue;
    const std::optional<int64_t> value = settingFormNumber(*text);
    // For the averages field " 3 " parses to 3 and is accepted, while "0", "6", "2.5" and an empty
    // text are named as invalid.
    if (!value || *value < field.min || *value > field.max) {
      result.invalid.push_back(field.name);
      continue;
    }
    // An equal value is skipped so that changed stays false when the user edited nothing.
    if (*value == field.get(setting)) continue;
    field.set(setting, *value);
    result.changed = true;
  }
}

std::string qzrInvalidFieldsMessage(const std::vector<std::string>& names) {
  std::string text = "以下输入无效，已保留原值：";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += "、";
    text += names[i];
  }
  return text;
}
