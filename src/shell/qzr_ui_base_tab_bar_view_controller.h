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
#include <vector>

#include "framework/qzr_navigation.h"
#include "platform/sys/param.h"
#include "platform/ui/tab_bar_controller.h"
#include "shell/qzr_ui_tool_bar_view.h"

class QZRUIBaseTabBarViewController : public ui::TabBarController,
                                      public qzrRootTabBar,
                                      public QZRUIToolBarViewDelegate {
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
  void didSelectItemByIndex(int64_t index, const sys::Param& options = {});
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

  // ---- layout and orientation
  // Lays the strip over the tab bar (made on the first call) and records it as the shared
  // strip; the tab bar becomes the last of the pan-gesture views.
  void LayoutTabBarItem();
  void loadView() override;
  void viewDidAppear(bool animated) override;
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
};
