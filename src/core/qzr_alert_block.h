// UIView(qzrblock): show a system alert or action sheet and receive the clicked button's
// index in a block instead of through a delegate object. While a block is attached the view
// answers its own clicks; after the first click it has its previous delegate back (the
// block stays attached).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/gfx/geometry.h"
#include "platform/ui/alert_view.h"

namespace ui {
class BarButtonItem;
class View;
}  // namespace ui

using QzrAlertBlock = std::function<void(int64_t index)>;

// With no block nothing happens. Otherwise, the first time only, the current delegate is
// kept as the previous one and the view becomes its own delegate; the block (replacing an
// earlier one) is attached.
void qzrconfig(ui::AlertView& alert, QzrAlertBlock block);
void qzrconfig(ui::ActionSheet& sheet, QzrAlertBlock block);

// qzrconfig (when a block is given), then the alert's show; the alert shows without one too.
void qzrshowWithCompletionHandler(ui::AlertView& alert, QzrAlertBlock block);

// qzrconfig, then the sheet's own show.
void qzrshowInView(ui::ActionSheet& sheet, ui::View* view, QzrAlertBlock block);
void qzrshowFromToolbar(ui::ActionSheet& sheet, ui::View* toolbar, QzrAlertBlock block);
void qzrshowFromTabBar(ui::ActionSheet& sheet, ui::View* tabBar, QzrAlertBlock block);
void qzrshowFromRect(ui::ActionSheet& sheet, gfx::Rect rect, ui::View* inView, bool animated,
                     QzrAlertBlock block);
void qzrshowFromBarButtonItem(ui::ActionSheet& sheet, const ui::BarButtonItem* item, bool animated,
                              QzrAlertBlock block);
