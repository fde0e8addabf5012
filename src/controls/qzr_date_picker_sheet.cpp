/*
 * Wraps a date picker in a small white page and shows it below a given view. PopUnder finds a
 * presenting page, builds the sheet around the picker and hands the sheet and its window position
 * to that page. loadView puts the picker into the sheet's own view.
 */
#include "controls/qzr_date_picker_sheet.h"

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/color.h"

namespace {

// The page that presents the pop-over: the current stack's top page, else the application's.
std::shared_ptr<QZRUIBaseViewController> datePickerSheetPresenter() {
  if (auto nav = qzrCurrentNavigationController(); nav && !nav->viewControllers().empty()) {
    // A top page of another class falls through to the tab bar's, as an empty stack does.
    if (auto top = std::dynamic_pointer_cast<QZRUIBaseViewController>(nav->viewControllers().back())) return top;
  }
  if (auto root = qzrRootTabBarController())
    return std::dynamic_pointer_cast<QZRUIBaseViewController>(root->GetTopViewController());
  return nullptr;
}

}  // namespace

void qzrDatePickerSheet::loadView() {
  auto root = std::make_shared<ui::View>(gfx::Rect(0, 0, kWidth, kHeight));
  root->setBackgroundColor(gfx::Color::white());
  if (picker_) {
    picker_->setFrame(gfx::Rect(12, 12, kWidth, kHeight));
    root->addSubview(picker_);
  }
  setView(root);
}

std::shared_ptr<qzrDatePickerSheet> qzrDatePickerSheet::PopUnder(ui::View& anchor,
                                                                 std::shared_ptr<ui::DatePicker> picker) {
  auto presenter = datePickerSheetPresenter();
  if (!presenter) return nullptr;
  auto sheet = std::make_shared<qzrDatePickerSheet>(std::move(picker));
  // With no target view the result is in window coordinates: an anchor 100 wide at x 40 centres
  // the pop-over on x 90.
  const gfx::Rect inWindow = anchor.convertRectTo(anchor.bounds(), nullptr);
  presenter->PopViewController(sheet, gfx::Rect(inWindow.origin.x + inWindow.size.width / 2, inWindow.maxY(), kWidth,
                                                kHeight));
  return sheet;
}
