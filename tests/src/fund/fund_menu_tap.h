// Taps an entry of a menu list (the fund function lists, the tablet trade page's list) as a
// user does: a section's header, or a row of a section (the header first when the section
// is closed), each scrolled into view and tapped on screen.
#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include "framework/qzr_menu_list_view.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/table_view.h"

namespace fundtest {

// Scrolls the table so the rectangle's top is in view (as far as the content allows).
inline void scrollMenuTo(ui::TableView& table, const gfx::Rect& rect) {
  const double most = std::max(0.0, table.contentSize().height - table.bounds().size.height);
  table.setContentOffset(gfx::Point(0, std::min(rect.origin.y, most)));
  sys::MainLoop::shared().drain();
}

inline bool tapMenuHeader(qzrUITableListView& list, long section) {
  auto* table = list.tableview();
  scrollMenuTo(*table, table->rectForHeaderInSection(section));
  const ui::View* header = table->headerViewForSection(section);
  const bool tapped = header && ui::EventInjector::tapView(*header);
  sys::MainLoop::shared().drain();
  return tapped;
}

// False when no section or row of a section carries that title, or the tap did not land.
inline bool tapMenuEntry(qzrUITableListView& list, const std::string& title) {
  for (std::size_t s = 0; s < list.aylist().size(); ++s) {
    const auto section = list.aylist()[s];
    const long index = static_cast<long>(s);
    if (section->cellTitle() == title) return tapMenuHeader(list, index);
    const auto& children = section->cellayChild();
    const bool inSection = std::any_of(children.begin(), children.end(),
                                       [&](const auto& child) { return child->cellTitle() == title; });
    if (!inSection) continue;
    if (!section->cellExpand() && !tapMenuHeader(list, index)) return false;
    for (int32_t row = 0; row < section->getShowChildCount(false); ++row) {
      int32_t walk = row;
      const auto item = section->childAtIndex(walk);
      if (!item || item->cellTitle() != title) continue;
      auto* table = list.tableview();
      const ui::IndexPath path{index, row};
      scrollMenuTo(*table, table->rectForRowAtIndexPath(path));
      const ui::TableViewCell* cell = table->cellForRowAtIndexPath(path);
      const bool tapped = cell && ui::EventInjector::tapView(*cell);
      sys::MainLoop::shared().drain();
      return tapped;
    }
    return false;
  }
  return false;
}

}  // namespace fundtest
