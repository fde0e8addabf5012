/*
 * Adds a corner close button to the system alert when its type is 0. The button is made the first
 * time setFrame runs and found again by its tag on later calls. A tap goes through OnBtn, which
 * checks that tag and dismisses the alert with index 0.
 */
#include "controls/qzr_close_alert_view.h"

#include "core/image_ext.h"
#include "platform/ui/button.h"

qzrUIAlertView::qzrUIAlertView(std::string title, std::string message,
                               std::weak_ptr<ui::AlertViewDelegate> delegate, std::string leftBtnTitle,
                               std::string rightBtnTitle, int alertType)
    : ui::AlertView(std::move(title), std::move(message), std::move(delegate), std::move(leftBtnTitle),
                    {std::move(rightBtnTitle)}),
      nType_(alertType) {}

void qzrUIAlertView::setFrame(gfx::Rect frame) {
  ui::AlertView::setFrame(frame);
  if (nType_ != 0) return;
  ui::View* close = nullptr;
  for (const auto& sub : subviews()) {
    if (sub->tag() == kCloseTag) close = sub.get();
  }
  if (!close) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setBackgroundImage(imageQzrNamed("QZRButtonClose.png"), ui::ControlStateNormal);
    // The alert holds the button and the button holds this action, so a strong pointer here would
    // keep the alert alive for ever.
    std::weak_ptr<ui::View> self = sharedView();
    button->addAction([self](ui::Control& sender) {
      if (auto alert = std::dynamic_pointer_cast<qzrUIAlertView>(self.lock())) alert->OnBtn(&sender);
    }, ui::ControlEventTouchUpInside);
    button->setTag(kCloseTag);
    addSubview(button);
    close = button.get();
  }
  close->setFrame({254, 4, 20, 20});
  bringSubviewToFront(close);
}

void qzrUIAlertView::OnBtn(ui::View* sender) {
  if (sender && sender->tag() == kCloseTag) dismissWithClickedButtonIndex(0, true);
}
