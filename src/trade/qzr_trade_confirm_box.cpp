/*
 * Ties a form to its confirmation box: ShowConfirm opens the box with the form as delegate, and
 * both click callbacks turn button 0 into OnConfirmed with the box's tag, ignoring other buttons.
 */
#include "trade/qzr_trade_confirm_box.h"

#include <memory>

#include "core/qzr_view_ext.h"
#include "platform/sys/object.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/view.h"

void qzrTradeConfirmBoxes::ShowConfirm(ui::View& over, const std::string& text, int32_t tag,
                                       std::optional<std::string> title, std::optional<std::string> ok,
                                       std::optional<std::string> cancel) {
  std::weak_ptr<QZRUIMessageBoxDelegate> self;
  // The delegate pointer shares the form's own ownership count, so the weak reference expires with
  // the form. It stays empty when the form is no sys::Object or no shared_ptr owns it.
  if (auto* object = dynamic_cast<sys::Object*>(this)) {
    if (auto shared = object->weak_from_this().lock())
      self = std::shared_ptr<QZRUIMessageBoxDelegate>(shared, static_cast<QZRUIMessageBoxDelegate*>(this));
  }
  showMessageBox(over, text, 3, tag, self, title.value_or(""), ok.value_or(""), cancel.value_or(""));
}

void qzrTradeConfirmBoxes::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  if (index == 0) OnConfirmed(static_cast<int32_t>(box.tag()));
}

void qzrTradeConfirmBoxes::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (index == 0) OnConfirmed(static_cast<int32_t>(alert.tag()));
}
