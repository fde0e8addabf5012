// ui::ViewController: owns a page's view (made on first use), gets the load, appearance,
// layout and rotation calls, carries the title, navigation item and tab-bar item, holds
// child controllers, and presents other controllers modally (one at a time).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/device.h"
#include "platform/ui/responder.h"

namespace ui {

class NavigationController;
class PopoverController;
class TabBarController;
class View;
class Window;

enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3, OverFullScreen = 5 };
enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8, RectEdgeAll = 15 };

// Size of a form sheet on the tablet.
inline constexpr gfx::Size kFormSheetSize{540, 620};

class ViewController : public Responder {
public:
  ViewController();
  ~ViewController() override;
  std::string className() const override { return "UIViewController"; }

  // ---- the view
  std::shared_ptr<View> view();
  View* viewIfLoaded() const { return view_.get(); }
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // Whether the view is on screen as far as appearance calls go.
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }

  // Containers call these around showing or hiding the view; repeated calls in the same
  // direction are ignored. Visible child controllers get the same calls.
  void beginAppearanceTransition(bool appearing, bool animated = false);
  void endAppearanceTransition();
  // The children that follow this controller's appearance.
  virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

  // ---- identity and items
  const std::string& title() const { return title_; }
  virtual void setTitle(std::string title);
  NavigationItem& navigationItem() { return navigationItem_; }
  TabBarItem& tabBarItem() { return *tabBarItem_; }
  // The item as an object: a subclass of TabBarItem can replace the plain one (never null;
  // setting none puts a new plain item back).
  const std::shared_ptr<TabBarItem>& tabBarItemPtr() const { return tabBarItem_; }
  void setTabBarItem(std::shared_ptr<TabBarItem> item);
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool v) { hidesBottomBar_ = v; }
  unsigned edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(unsigned e) { edges_ = e; }
  gfx::Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(gfx::Size s) { preferredContentSize_ = s; }

  // ---- containment
  ViewController* parentViewController() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) {}
  virtual void didMoveToParentViewController(ViewController* parent) {}
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;
  // The pop-over showing this controller (or an ancestor), if any.
  PopoverController* popoverController() const;
  void setPopoverController(PopoverController* p) { popover_ = p; }

  // ---- orientation
  virtual bool shouldAutorotate() const { return true; }
  virtual unsigned supportedInterfaceOrientations() const;
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const;
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation o, double duration);
  virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double duration);
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from);
  InterfaceOrientation interfaceOrientation() const { return Device::current().orientation(); }

  // ---- modal presentation
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
  // Presents over this controller's hierarchy. Refused (false, with a warning) while that
  // hierarchy already presents one, when the view is not in a window, or inside a pop-over.
  bool presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller presents, or, when it presents nothing, itself.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  ViewController* presentedViewController() const;
  ViewController* presentingViewController() const { return presenting_; }
  bool wasPresentedAnimated() const { return presentedAnimated_; }
  bool wasDismissedAnimated() const { return dismissedAnimated_; }

  // The frame the view gets as a window's root.
  virtual gfx::Rect frameForRootIn(const Window& window) const;

  Responder* nextResponder() const override;

protected:
  // Appearance forwarding for containers that manage their children's calls themselves.
  virtual void forwardAppearanceToChildren(bool appearing, bool animated, bool begin);

private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  ViewController* presentationRoot();
  void placePresented(Window& window);

  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_ = std::make_shared<TabBarItem>();
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  bool hidesBottomBar_ = false;
  unsigned edges_ = RectEdgeAll;
  gfx::Size preferredContentSize_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  PopoverController* popover_ = nullptr;
  Appearance appearance_ = Appearance::Disappeared;
  bool pendingAnimated_ = false;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<View> presentationContainer_;  // dimming view holding a form sheet
  bool presentedAnimated_ = false;
  bool dismissedAnimated_ = false;
};

// Warnings the platform gives instead of raising (refused presentations, pop-overs on the
// phone); kept for tests and written to standard error.
void uiWarn(std::string message);
const std::vector<std::string>& uiWarnings();
void clearUiWarnings();

}  // namespace ui
