/*
 * Builds bar button items and answers what bars ask of them: the text to show and what a tap does.
 * A bar reads displayTitle while building its button, and that button's touch calls trigger.
 */
#include "platform/ui/bar_items.h"

#include "platform/ui/view.h"

namespace ui {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(gfx::ImagePtr image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem system, Action action)
    : system_(system), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

std::string BarButtonItem::displayTitle() const {
  // An explicit title wins over the system item's text. Kinds without a case, such as the spaces,
  // give an empty string.
  if (!title_.empty()) return title_;
  switch (system_) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "+";
    case BarButtonSystemItem::Search: return "Search";
    case BarButtonSystemItem::Refresh: return "Refresh";
    case BarButtonSystemItem::Stop: return "Stop";
    case BarButtonSystemItem::Trash: return "Trash";
    case BarButtonSystemItem::Undo: return "Undo";
    case BarButtonSystemItem::Redo: return "Redo";
    default: return "";
  }
}

void BarButtonItem::trigger() {
  if (!enabled_ || !action_) return;
  if (hasTarget_ && target_.expired()) return;
  // The action may drop the last reference to this item or replace its own action. The shared
  // pointer and the copied function keep both alive until the call returns.
  auto keep = weak_from_this().lock();
  Action a = action_;
  a(*this);
}

}  // namespace ui
