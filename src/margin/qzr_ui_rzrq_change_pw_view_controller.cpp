/*
 * Adapts the ordinary change-password page to the credit account by running the inherited steps
 * first and then adjusting size and title bar.
 */
#include "margin/qzr_ui_rzrq_change_pw_view_controller.h"

#include "framework/qzr_base_title_view.h"
#include "platform/ui/device.h"
#include "platform/ui/popover_controller.h"

void qzrUIRZRQChangePWViewController::viewWillAppear(bool animated) {
  qzrUIChangePWViewController::viewWillAppear(animated);
  const gfx::Size side(kPopoverSide, kPopoverSide);
  setPreferredContentSize(side);
  if (auto* popover = popoverController()) popover->setPopoverContentSize(side, false);
  LoadLayoutView();
}

void qzrUIRZRQChangePWViewController::LoadLayoutView() {
  qzrUIChangePWViewController::LoadLayoutView();
  if (!ui::isPad()) return;
  // Follows the inherited layout so that it cannot overwrite these tablet settings.
  if (auto bar = qzrTitleView()) {
    bar->setBShowSearchBar(false);
    bar->setBHasCloseBtn(true);
    bar->setNType(kPadTitleType);
    // The frame keeps its value; it is set last so that whatever the bar does on setFrame sees the
    // new type and buttons.
    bar->setFrame(bar->frame());
  }
}

void qzrUIRZRQChangePWViewController::CreateToolBar() {
  if (ui::isPad()) return;
  qzrUIChangePWViewController::CreateToolBar();
}
