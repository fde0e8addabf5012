#include "shell/qzr_ui_base_set_view.h"

#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_skin.h"
#include "framework/qzr_theme_color.h"
#include "platform/ui/device.h"

void qzrUIBaseSetView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  QZRUIBaseView::setFrame(frame);
  gfx::Rect form = bounds();
  if (qzrSkinIndex() == 0) form = gfx::Rect(form.origin.x + 10, form.origin.y + 5, form.size.width - 20, form.size.height - 10);
  if (ui::isPad()) form.size.width /= 2;
  // The form's tables keep the frames they were made with; a form of another width (a skin
  // change's inset) lays them across it again, as the view opened afresh has them.
  const bool widthChanged = qzrTableView_ && qzrTableView_->frame().size.width != form.size.width;
  if (!qzrTableView_) {
    qzrTableView_ = qzrUIVCBaseView::create(form);
    qzrTableView_->setQzrDelegate(weak_from_this());
    addSubview(qzrTableView_);
  } else {
    qzrTableView_->setFrame(form);
    if (widthChanged) qzrTableView_->relayTablesAcross();
  }
  if (!tableConfig_.empty()) {
    qzrTableView_->setTableConfig(tableConfig_);
    onReadWriteSettingValue(true);
  }
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
}

void qzrUIBaseSetView::onSetTableConfig(const std::string& name) {
  tableConfig_ = name;
  if (name.empty() || !qzrTableView_) return;
  qzrTableView_->setTableConfig(name);
  onReadWriteSettingValue(true);
}
