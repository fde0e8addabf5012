/*
 * Moves the chart settings and the quick-trade account kind between the form and their stores.
 * Reading fills the fields; writeSettings() does the storing for three callers: leaving the page,
 * a form button and the destructor. The written-on-leaving flag ties them together: a read clears
 * it, a write on leaving sets it, and the destructor stores only while it is clear.
 */
#include "shell/qzr_system_setting_view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "shell/qzr_chart_setting_form.h"

namespace {

// The position in this list is the stored value: 0 for "普通", 1 for "信用". A third kind would not
// survive, since storedQuickTradeIndex() answers only 0 or 1.
const std::vector<std::string>& quickTradeKinds() {
  static const std::vector<std::string> kinds = {"普通", "信用"};
  return kinds;
}

}  // namespace

qzrSystemSettingView::~qzrSystemSettingView() {
  // A view released without its page (the tablet service centre) still stores its values.
  if (qzrTableView() && !writtenOnLeaving()) writeSettings();
}

void qzrSystemSettingView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  if (tableConfig().empty()) onSetTableConfig(kForm);
  qzrUIBaseSetView::setFrame(frame);
}

int64_t qzrSystemSettingView::storedQuickTradeIndex() {
  auto dict = qzrLoadDictionaryPlist(kQuickTradeFile);
  // A missing file, a file that is not a dictionary or a missing key counts as 0.
  if (!dict || !dict->is_object() || !dict->contains(kQuickTradeKey)) return 0;
  return sys::boolValue((*dict)[kQuickTradeKey]) ? 1 : 0;
}

void qzrSystemSettingView::onReadWriteSettingValue(bool read) {
  auto form = qzrTableView();
  if (!form) return;
  setWrittenOnLeaving(!read);
  if (read) {
    qzrReadChartFields(*form);
    qzrReadRefreshInterval(*form);
    form->setComBoxData(quickTradeKinds(), quickTradeKinds(), storedQuickTradeIndex(), kQuickTradeTag);
    return;
  }
  const WriteResult result = writeSettings();
  // A failed save is reported ahead of invalid fields, so only one message appears.
  if (result.saveFailed) qzrShowMessage("保存失败");
  else if (!result.invalid.empty()) qzrShowMessage(qzrInvalidFieldsMessage(result.invalid));
}

void qzrSystemSettingView::OnButtonClick(qzrUIButton&) {
  const WriteResult result = writeSettings();
  if (result.saveFailed) qzrShowMessage("保存失败");
  else if (!result.invalid.empty()) qzrShowMessage(qzrInvalidFieldsMessage(result.invalid));
  else qzrShowMessage("保存成功!");
}

qzrSystemSettingView::WriteResult qzrSystemSettingView::writeSettings() {
  WriteResult out;
  auto form = qzrTableView();
  if (!form) return out;
  // Both writers collect into the same object, so the chart settings are saved at most once. Valid
  // changes are saved even when another field is invalid.
  qzrChartFormWrite chart;
  qzrWriteRefreshInterval(*form, chart);
  qzrWriteChartFields(*form, chart);
  out.invalid = std::move(chart.invalid);
  if (chart.changed && !qzrTechSetting::getInstance().SaveData()) out.saveFailed = true;

  const int64_t index = form->getComBoxSelctedIndex(kQuickTradeTag);
  // No selection (-1) and an unchanged kind leave the file alone.
  if (index >= 0 && index < static_cast<int64_t>(quickTradeKinds().size()) && index != storedQuickTradeIndex()) {
    // The whole dictionary is read back and changed in place so that its other keys survive the
    // save; a fresh one is used only when none can be read.
    std::optional<sys::Value> dict = qzrLoadDictionaryPlist(kQuickTradeFile);
    if (!dict || !dict->is_object()) dict = sys::Value::object();
    (*dict)[kQuickTradeKey] = std::to_string(index);
    if (!qzrSaveDictionaryPlist(*dict, kQuickTradeFile)) out.saveFailed = true;
  }
  return out;
}
