// ui::TabBarController: pages side by side behind a tab bar; the delegate may refuse a
// selection. More than five pages put the rest under a "More" navigation controller.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;
class TabBarController;
class Window;

class TabBarControllerDelegate {
public:
  virtual ~TabBarControllerDelegate() = default;
  // Nothing = not implemented (the selection goes ahead).
  virtual std::optional<bool> shouldSelectViewController(TabBarController&, ViewController&) { return {}; }
  virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
public:
  static constexpr std::size_t kMaxTabs = 5;
  TabBarController();
  std::string className() const override { return "UITabBarController"; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  const std::vector<std::shared_ptr<ViewController>>& customizableViewControllers() const { return customizable_; }
  void setCustomizableViewControllers(std::vector<std::shared_ptr<ViewController>> v) { customizable_ = std::move(v); }

  long selectedIndex() const { return selected_; }
  void setSelectedIndex(long index);
  ViewController* selectedViewController() const;
  void setSelectedViewController(ViewController* controller);
  // A tap on tab i: asks the delegate, then selects and tells it.
  void tapTab(std::size_t index);

  TabBar* tabBar() const { return tabBar_.get(); }
  // The navigation controller holding the pages beyond the fifth tab (made when needed).
  NavigationController* moreNavigationController() const { return more_.get(); }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

  // Hides the tab bar while the selected stack holds a page that asks for it.
  void updateTabBarVisibility();
  bool isTabBarHidden() const;
  // The top of the tab bar shown along the window's foot by the tab-bar controller at the
  // window's root or held by it (as a side-panel container holds one), in window
  // coordinates: the foot of what the window shows above its tab bar. The window's foot
  // when no tab bar is shown there.
  static double tabBarTopIn(const Window& window);

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  bool shouldAutorotate() const override;
  unsigned supportedInterfaceOrientations() const override;

private:
  class ContainerView;
  void layoutChildren();
  // The controller shown for tab i (the "More" stack for the last tab when there are more).
  std::shared_ptr<ViewController> shownFor(long index) const;
  void show(long index);

  std::vector<std::shared_ptr<ViewController>> controllers_;
  std::vector<std::shared_ptr<ViewController>> customizable_;
  std::shared_ptr<NavigationController> more_;
  std::shared_ptr<TabBar> tabBar_;
  long selected_ = -1;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
