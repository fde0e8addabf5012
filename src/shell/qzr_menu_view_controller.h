// qzrMenuViewController_iphone: the menu page of the phone layout. It lists one node of the
// shared market menu (the whole menu without a menu ID) and sends a chosen entry to the hub
// as 12002 with its menu ID, which opens the market list or, for a node marked "|S|", a
// further menu page of this class.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_menu_list_view.h"
#include "platform/sys/value.h"

class qzrMenuViewController_iphone : public QZRUIBaseViewController, public qzrUITableListViewDelegate {
public:
  qzrMenuViewController_iphone();
  std::string className() const override { return "qzrMenuViewController_iphone"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Title bar, the list under it (made once, later re-framed and reloaded), list colours.
  void LoadLayoutView() override;
  // The node taken once from the market menu, hidden IDs, entries, and the node's title.
  void qzrRefreshData();
  // Nothing for an empty text; else the title, shown in the title bar when there is one.
  void setTitle(std::string title) override;
  // Only with the configuration's bottom-tool-bar flag.
  void CreateToolBar() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // An entry of the list: 12002 with its menu ID (the value's first field when it has four
  // or more, else "0") and the whole value. Always handled.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                     const std::optional<std::string>& msgValue) override;
  // The title bar's contact button opens the root tab bar's left panel.
  void OnContactUS(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;

  const std::shared_ptr<qzrUITableListView>& pMenuView() const { return pMenuView_; }
  const std::optional<sys::Value>& pCurrentDict() const { return pCurrentDict_; }
  const std::optional<std::string>& nsMenuID() const { return nsMenuID_; }
  void setNsMenuID(std::optional<std::string> v) { nsMenuID_ = std::move(v); }
  const std::string& nsHiddenMenuID() const { return nsHiddenMenuID_; }
  void setNsHiddenMenuID(std::string v) { nsHiddenMenuID_ = std::move(v); }
  int32_t nQzrTitleType() const { return nQzrTitleType_; }
  void setNQzrTitleType(int32_t v) { nQzrTitleType_ = v; }
  int32_t nFixBackColor() const { return nFixBackColor_; }
  void setNFixBackColor(int32_t v) { nFixBackColor_ = v; }

private:
  std::shared_ptr<qzrUITableListView> pMenuView_;
  std::optional<sys::Value> pCurrentDict_;
  bool currentTaken_ = false;
  std::optional<std::string> nsMenuID_;
  std::string nsHiddenMenuID_;
  int32_t nQzrTitleType_ = 257;
  int32_t nFixBackColor_ = 0;
};

// The hub's setters of the menu page ("setNsMenuID:").
void qzrRegisterMenuViewControllerHooks();
