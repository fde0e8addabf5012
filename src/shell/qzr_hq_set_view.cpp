/*
 * Moves the quote and K-line settings between their forms and the shared qzrTechSetting. Both
 * views pick their form on the first usable frame, fill it on a read call and store it on a write
 * call. The writtenOnLeaving flag links those calls to the destructors: a read clears it, a write
 * sets it, and a view destroyed while it is clear stores its values itself, except the K-line view
 * on a tablet.
 */
#include "shell/qzr_hq_set_view.h"

#include <memory>
#include <string>
#include <vector>

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"
#include "shell/qzr_chart_setting_form.h"

// ---- quote settings

qzrHQSetView::~qzrHQSetView() {
  // Covers a view that goes away without a write call after its last read; a failed save shows no
  // message here.
  if (qzrTableView() && !writtenOnLeaving()) storeInterval();
}

void qzrHQSetView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  // The form must be set before the base class lays out for the frame; the test keeps later frames
  // from setting it again.
  if (tableConfig().empty()) onSetTableConfig(kForm);
  qzrUIBaseSetView::setFrame(frame);
}

void qzrHQSetView::onReadWriteSettingValue(bool read) {
  auto form = qzrTableView();
  if (!form) return;
  setWrittenOnLeaving(!read);
  if (read) {
    qzrReadRefreshInterval(*form);
    return;
  }
  if (!storeInterval()) qzrShowMessage("保存失败");
}

bool qzrHQSetView::storeInterval() {
  auto form = qzrTableView();
  // No form means nothing to save, which counts as success so that no failure message appears.
  if (!form) return true;
  qzrChartFormWrite result;
  qzrWriteRefreshInterval(*form, result);
  return !result.changed || qzrTechSetting::getInstance().SaveData();
}

void qzrHQSetView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t) {
  if (!ui::isPad() || list.qzrtagcode() != std::to_string(kQzrSetIntervalTag)) return;
  // Taking the write path also sets writtenOnLeaving, so the destructor does not store the same
  // choice again.
  onReadWriteSettingValue(false);
}

// ---- K-line settings

qzrKLineSetView::~qzrKLineSetView() {
  if (qzrTableView() && !ui::isPad() && !writtenOnLeaving()) storeValues(false);
}

void qzrKLineSetView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  if (tableConfig().empty()) onSetTableConfig(kForm);
  qzrUIBaseSetView::setFrame(frame);
}

void qzrKLineSetView::onReadWriteSettingValue(bool read) {
  auto form = qzrTableView();
  if (!form) return;
  setWrittenOnLeaving(!read);
  if (read) {
    qzrReadChartFields(*form);
    qzrReadRefreshInterval(*form);
    return;
  }
  if (ui::isPad()) return;
  const Stored stored = storeValues(false);
  // A failed save is reported ahead of invalid fields, so just one message is shown.
  if (stored.saveFailed) qzrShowMessage("保存失败");
  else if (!stored.invalid.empty()) qzrShowMessage(qzrInvalidFieldsMessage(stored.invalid));
}

void qzrKLineSetView::OnButtonClick(qzrUIButton& button) {
  if (button.qzrtagcode() != std::to_string(kSaveTag)) return;
  const Stored stored = storeValues(true);
  if (stored.saveFailed) showMessageBox(*this, "保存失败", 0, 0);
  else if (!stored.invalid.empty()) showMessageBox(*this, qzrInvalidFieldsMessage(stored.invalid), 0, 0);
  else showMessageBox(*this, "行情设置成功！", 0, 0);
}

qzrKLineSetView::Stored qzrKLineSetView::storeValues(bool always) {
  Stored out;
  auto form = qzrTableView();
  if (!form) return out;
  qzrChartFormWrite result;
  qzrWriteRefreshInterval(*form, result);
  qzrWriteChartFields(*form, result);
  out.invalid = std::move(result.invalid);
  // SaveData runs when a value changed or when the save button asks for it; invalid fields do not
  // hold it back.
  if ((result.changed || always) && !qzrTechSetting::getInstance().SaveData()) out.saveFailed = true;
  return out;
}
