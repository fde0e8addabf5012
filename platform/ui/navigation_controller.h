// ui::NavigationController: a stack of pages under a navigation bar (at the status bar's
// foot: the title bar is 64 points with it), with an optional tool bar at the bottom.
// Push, pop, pop to, pop to root and set the whole stack; the delegate hears will / did show.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController&, ViewController&, bool animated) {}
  virtual void didShowViewController(NavigationController&, ViewController&, bool animated) {}
};

class NavigationController : public ViewController {
public:
  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> root);
  std::string className() const override { return "UINavigationController"; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  ViewController* visibleViewController() const;

  virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // nullptr when only the root is left.
  virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  virtual std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController* controller, bool animated);
  virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  // The animated flag of the last push or pop (tests read the history).
  bool lastTransitionAnimated() const { return lastAnimated_; }

  NavigationBar* navigationBar() const { return bar_.get(); }
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  Toolbar* toolbar() const { return toolbar_.get(); }
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);
  bool interactivePopGestureEnabled() const { return popGesture_; }
  void setInteractivePopGestureEnabled(bool v) { popGesture_ = v; }

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

  // Brings the bars in line with the top page (title, items, tool bar items).
  void updateBars();
  // The frame a page's view gets in this controller's view.
  gfx::Rect contentFrame(const ViewController& page) const;
  // Height of the navigation bar with the status bar above it (64), or 0 when hidden.
  double topBarHeight() const;

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  bool shouldAutorotate() const override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override;

private:
  class ContainerView;
  void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated);
  void layoutChildren();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<Toolbar> toolbar_;
  bool barHidden_ = false;
  bool toolbarHidden_ = true;
  bool popGesture_ = true;
  bool lastAnimated_ = false;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace ui
