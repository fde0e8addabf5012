// QZRUIBaseTabBarViewController: the root tab-bar controller. Its tabs are the navigation
// stacks built from the tab-bar profile; the drawn tab strip (QZRUIToolBarView) is laid over
// the platform tab bar, whose own taps switch nothing, so every tab change goes through
// didSelectItemAtIndex: the login gates, the profile page IDs that stand for hub messages,
// the options for the page of the new tab, and the current navigation controller.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/qzr_navigation.h"
#include "platform/sys/param.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "shell/qzr_ui_tool_bar_view.h"

class qzr_vb_km_LeftViewController;
class qzrUINavigationController;

class QZRUIBaseTabBarViewController : public ui::TabBarController,
                                      public qzrRootTabBar,
                                      public QZRUIToolBarViewDelegate,
                                      public ui::SidePanelControllerDelegate {
public:
  static std::shared_ptr<QZRUIBaseTabBarViewController> create();
  // Use create(); public for make_shared only.
  QZRUIBaseTabBarViewController();
  std::string className() const override { return "QZRUIBaseTabBarViewController"; }

  // ---- tab selection
  // YES when the tab was selected; NO for an index out of range or when a gate or a hub
  // message took over.
  std::optional<bool> didSelectItemAtIndex(int64_t index, const sys::Param& options) override;
  // The strip selects the tab of the first profile entry with the page ID (0x10006 also
  // matches 0x10016; -1 when none), then the tab bar takes touches again.
  void didSelectItemByPageType(int32_t pageType, const sys::Param& options = {}) override;
  void didSelectItemByIndex(int64_t index, const sys::Param& options = {}) override;
  void OnSelectDefault();
  // Back to the strip's previously selected tab (the application's return-back asks it).
  bool OnReturnPreSelect() override;

  // ---- what the page framework asks of the root tab bar
  std::vector<std::shared_ptr<ui::NavigationController>> tabNavigationControllers() const override;
  std::shared_ptr<ui::ViewController> GetTopViewController() const override;
  ui::NavigationController* moreNavigationController() const override;

  // NO for none; otherwise the page is asked for setInfoViewFrame (the home page folds its
  // news box back) and the answer is YES.
  static bool IsHomePage(ui::ViewController* page);
  // Login gates: YES when the gate took over and the tab must not be selected.
  static bool IsYuJingNeedSysLogin(ui::ViewController* page);
  static bool IsJYNeedLogin(ui::ViewController* page);
  static bool IsNeedJYLogin(ui::ViewController* page);
  static bool IsNeedSystermLogin(ui::ViewController* page);
  static bool IsRZRQNeedJYLogin(ui::ViewController* page);
  static bool IsTQNeedJYLogin(ui::ViewController* page);

  // ---- side panels (phone)
  static constexpr double kSideOffset = 32;
  static constexpr double kPreloadSeconds = 0.3;
  // The side-panel container around this controller, set up as the phone's root needs it:
  // this controller its delegate, no bounce, and while closed a pan only from a navigation
  // bar. The caller owns it (the application object keeps it as the window's root).
  std::shared_ptr<ui::SidePanelController> makeSidePanelContainer();
  // The container this controller sits in (none on a tablet or before it is wrapped).
  ui::SidePanelController* revealSideViewController() const;
  // Makes the two side pages once, each the root of a navigation controller with a hidden
  // bar, gives the container's sides 32 points, and preloads both pages 0.3 s later (a
  // pending preload is cancelled first). The hub's side-panel pop goes to the container.
  void initSideViewController();
  void preloadLeft();
  void preloadRight();
  // Freezes tab bar and strip, then opens the left side.
  void ShowLeftVC() override;
  void ShowRightVC() override;
  void LoadWebURL(std::string_view url, bool bLeft) override;
  // Asks the container to install its pan again on the views it takes it on.
  void RefreshAddCustomsViews();
  int32_t getSideToClose() const override;
  bool wasClosed() const override;
  bool IgnoredTouch() const override;
  std::shared_ptr<ui::ViewController> leftVC() const override;
  std::shared_ptr<ui::ViewController> rightVC() const override;
  const std::shared_ptr<qzr_vb_km_LeftViewController>& leftPage() const { return leftVC_; }
  const std::shared_ptr<qzr_vb_km_LeftViewController>& rightPage() const { return rightVC_; }
  const std::shared_ptr<qzrUINavigationController>& pLeftNav() const { return pLeftNav_; }
  const std::shared_ptr<qzrUINavigationController>& pRightNav() const { return pRightNav_; }

  // ---- what the container asks of its delegate
  std::vector<std::shared_ptr<ui::View>> sidePanelPanGestureViews(ui::SidePanelController&) override;
  std::optional<unsigned> sidePanelDirectionsAllowedForPanning(ui::SidePanelController&, ui::View& view) override;
  // A side will open: tab bar, strip and the page on top stop taking touches, the page is
  // told it disappeared, and the left page scrolls to its top.
  void sidePanelWillOpen(ui::SidePanelController&, ui::ViewController& panel, ui::SidePanelSide side) override;
  // A side will close: the three take touches again and the page is told it will appear.
  void sidePanelWillClose(ui::SidePanelController&, ui::ViewController& panel, ui::SidePanelSide side) override;

  // ---- layout and orientation
  // Lays the strip over the tab bar (made on the first call) and records it as the shared
  // strip; the tab bar becomes the last of the pan-gesture views.
  void LayoutTabBarItem();
  void loadView() override;
  void viewDidAppear(bool animated) override;
  void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // The platform tab bar's own tap report: a console line, no tab change.
  void tabBarDidSelectItem(std::size_t index);

  // ---- accessors
  const std::shared_ptr<QZRUIToolBarView>& m_pToolBarView() const { return m_pToolBarView_; }
  const std::shared_ptr<ui::ViewController>& CurrentVC() const { return CurrentVC_; }
  void setCurrentVC(std::shared_ptr<ui::ViewController> v) { CurrentVC_ = std::move(v); }
  int32_t nDefaultIndex() const { return nDefaultIndex_; }
  void setNDefaultIndex(int32_t v) { nDefaultIndex_ = v; }
  const std::vector<std::shared_ptr<ui::View>>& ayViews() const { return ayViews_; }
  int32_t maxDisplay() const { return maxDisplay_; }
  void setMaxDisplay(int32_t v) { maxDisplay_ = v; }

private:
  // Step 12: the options handed to the top page of the new tab.
  static void applyOptions(ui::ViewController* top, const sys::Param& options);

  std::shared_ptr<QZRUIToolBarView> m_pToolBarView_;
  std::shared_ptr<ui::ViewController> CurrentVC_;
  int32_t nDefaultIndex_ = 0;
  std::vector<std::shared_ptr<ui::View>> ayViews_;
  int32_t maxDisplay_ = -1;
  int64_t previousIndex_ = -1;  // the tab left by the last switch (-1: none)
  std::shared_ptr<qzr_vb_km_LeftViewController> leftVC_;
  std::shared_ptr<qzr_vb_km_LeftViewController> rightVC_;
  std::shared_ptr<qzrUINavigationController> pLeftNav_;
  std::shared_ptr<qzrUINavigationController> pRightNav_;
  std::weak_ptr<ui::View> frozenPage_;  // the page view frozen while a side is open
  char preloadOwner_ = 0;               // tags the delayed preloads
};
