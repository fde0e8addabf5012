/*
 * Shows a row of check buttons and keeps at most one of them checked after a tap. create only
 * stores the items; the buttons are made by layoutSubviews and are found again by tag, kFirstTag
 * plus the item's index. A tap arrives in qzrUIBaseView_checked, which stores the index, unchecks
 * the others and then tells the delegate.
 */
#include "controls/qzr_radio_group.h"

#include "controls/qzr_ui_check_button.h"
#include "core/image_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"

qzrGroupRadioView::qzrGroupRadioView() = default;

std::shared_ptr<qzrGroupRadioView> qzrGroupRadioView::create(gfx::Rect frame, const std::vector<std::string>& items,
                                                             gfx::ImagePtr selectedImage) {
  auto group = ui::View::create<qzrGroupRadioView>();
  group->setFrame(frame);
  for (const auto& text : items) {
    if (text.empty()) continue;
    std::vector<std::string> parts = sys::split(text, "|");
    group->items_.push_back({parts[0], parts.size() > 1 ? parts[1] : std::string()});
  }
  group->selectedImage_ = std::move(selectedImage);
  return group;
}

void qzrGroupRadioView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const auto n = static_cast<double>(items_.size());
  if (items_.empty()) return;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const gfx::Rect column{static_cast<double>(i) * w / n, 0, w / n, h};
    const long tag = kFirstTag + static_cast<long>(i);
    // The group itself may carry the searched tag; without the second test it would shrink itself
    // to one column.
    if (ui::View* existing = viewWithTag(tag); existing && existing != this) {
      existing->setFrame(column);
      continue;
    }
    // A title cannot hold "|", since create split the item there, so it cannot cut this property
    // string short.
    auto button = qzrUICheckButton::initWithProperty(
        sys::sprintf("tag=%d|type=left|title=%@|textalignment=left|font=12|", static_cast<int>(tag), items_[i].title));
    button->setCheckButtonImage(imageQzrNamed(items_[i].image), ui::ControlStateNormal);
    button->setCheckButtonImage(nullptr, ui::ControlStateHighlighted);
    button->setCheckButtonImage(selectedImage_, ui::ControlStateSelected);
    // shared_from_this needs the group to be owned by a shared_ptr already, as create ensures.
    button->setQzrdelegate(std::dynamic_pointer_cast<qzrUIBaseViewCheckDelegate>(shared_from_this()));
    button->setFrame(column);
    button->setTag(tag);
    addSubview(button);
  }
}

void qzrGroupRadioView::qzrUIBaseView_checked(ui::View& button, bool state) {
  // Tag 4662 gives index 2. It must be stored before updateStates(), which spares the button at
  // selectedIndex_.
  selectedIndex_ = static_cast<std::uint64_t>(button.tag() - kFirstTag);
  updateStates();
  if (auto d = delegate_.lock()) d->qzrGroupRadioView_selectAtIndex(this, selectedIndex_, state);
}

void qzrGroupRadioView::updateStates(std::uint64_t index) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i == index) continue;
    if (auto* button = dynamic_cast<qzrUICheckButton*>(viewWithTag(kFirstTag + static_cast<long>(i)))) {
      button->setCheckButtonState(false);
    }
  }
}
