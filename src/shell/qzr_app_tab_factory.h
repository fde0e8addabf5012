// The tablet's tab pages: the application object's page factory, one navigation stack per
// entry of the tab-bar profile. The phone's tabs come from qzrMainTabFactory, which shares
// the page IDs 0x10001 to 0x10006 with this table.
#pragma once
#include <memory>
#include <vector>

#include "platform/sys/param.h"

namespace ui {
class NavigationController;
}  // namespace ui

struct qzrAppTabFactory {
  // One stack per profile entry in order, entries that yield none left out; empty without a
  // shared profile with entries.
  static std::vector<std::shared_ptr<ui::NavigationController>> makeTabBarViewController();
  // The stack of a profile entry (wParam): only for a QZRPageInfoItem with the flag (lParam)
  // exactly 1. The per-build hook is asked first with the entry's page ID; then the page ID
  // chooses the page. None for an ID outside the table or a page class that is not built.
  static std::shared_ptr<ui::NavigationController> GetTabBarViewController(const sys::Param& msgType,
                                                                           const sys::Param& wParam,
                                                                           const sys::Param& lParam);
};
