// The phone's tab pages: one navigation stack per entry of the tab-bar profile, the page of
// an entry pushed onto an existing stack, and the placeholder page that stands for a tab
// whose real page is pushed on its first selection. Switching tabs and finding the stack of
// a page ID stay with qzrMainViewController in framework/qzr_navigation.h; this is the rest
// of that class, under C++ names that do not clash with it. The placeholder keeps the class
// name "qzrMainViewController" (the root tab bar recognises it by that name).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/param.h"
#include "platform/ui/view_controller.h"

class QZRPageInfoItem;
namespace ui {
class NavigationController;
}  // namespace ui

// The placeholder page of a tab: the profile entry whose page it stands for.
class qzrMainPlaceholderViewController : public ui::ViewController {
public:
  std::string className() const override { return "qzrMainViewController"; }

  const std::shared_ptr<QZRPageInfoItem>& pPageInfoItem() const { return pPageInfoItem_; }
  void setPPageInfoItem(std::shared_ptr<QZRPageInfoItem> v) { pPageInfoItem_ = std::move(v); }
  int32_t nItemIndex() const { return nItemIndex_; }
  void setNItemIndex(int32_t v) { nItemIndex_ = v; }

private:
  std::shared_ptr<QZRPageInfoItem> pPageInfoItem_;
  int32_t nItemIndex_ = 0;
};

// The class operations that build the phone's tabs.
struct qzrMainTabFactory {
  // One stack per profile entry in order, entries that yield none left out; empty without
  // a shared profile with entries.
  static std::vector<std::shared_ptr<ui::NavigationController>> makeTabBarViewController();
  // The stack of a profile entry (wParam): only for a QZRPageInfoItem with the flag (lParam)
  // exactly 1; the per-build hook is asked first. None for a page ID outside the table or a
  // page class that is not built.
  static std::shared_ptr<ui::NavigationController> GetTabBarViewController(const sys::Param& msgType,
                                                                            const sys::Param& wParam,
                                                                            const sys::Param& lParam);
  // Pushes the page of the entry onto the stack without animation (its own table; nothing
  // for the home tab, the more tab and unknown IDs).
  static void addViewController(const std::shared_ptr<QZRPageInfoItem>& item,
                                const std::shared_ptr<ui::NavigationController>& nav);
  // The trade grid of the nine-cell tab page from the configuration (cell size 60 always;
  // columns, rows and cells only with a non-empty "QZRTradeGrid"). Answers whether the grid
  // came from the configuration.
  static bool applyTradeGrid(ui::ViewController& page);
};
