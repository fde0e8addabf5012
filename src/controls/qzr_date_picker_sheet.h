// qzrDatePickerSheet: the small page a tablet date field shows its date picker in, as a
// 270 x 250 pop-over anchored under the field (the modern form of the sheet-style alert
// whose eleven line breaks made room for the picker). The picker sits at (12, 12).
#pragma once
#include <memory>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

class qzrDatePickerSheet : public ui::ViewController {
public:
  static constexpr double kWidth = 270, kHeight = 250;

  explicit qzrDatePickerSheet(std::shared_ptr<ui::DatePicker> picker) : picker_(std::move(picker)) {}
  std::string className() const override { return "qzrDatePickerSheet"; }
  void loadView() override;
  const std::shared_ptr<ui::DatePicker>& picker() const { return picker_; }

  // Shows the sheet as a pop-over of the current stack's top page (else the application's
  // top page) at the horizontal centre of the anchor's bottom edge; nothing without a page.
  static std::shared_ptr<qzrDatePickerSheet> PopUnder(ui::View& anchor, std::shared_ptr<ui::DatePicker> picker);

private:
  std::shared_ptr<ui::DatePicker> picker_;
};
