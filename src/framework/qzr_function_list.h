// qzrUIFuctionListViewController: the page that shows one menu list (the "QZRTradeGrid" list
// of a menu property list): trading, fund, margin, third-board and bank-transfer function
// lists. A tapped item becomes a message to the hub, with the item's value (its fifth field)
// as wParam when it has one; message 1234 opens a further list page, and the re-activation
// items ask for a confirmation first.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_menu_list_view.h"

class qzrUIFuctionListViewController : public QZRUIBaseViewController, public qzrUITableListViewDelegate {
public:
  std::string className() const override { return "qzrUIFuctionListViewController"; }

  // Keeps the name when it is not empty.
  void setProfileName(const std::string& name);
  const std::string& nsProfileName() const { return nsProfileName_; }
  // The page title and the title bar's text (none changes nothing).
  void SetTitle(const std::optional<std::string>& title);
  int32_t nFixBackColor() const { return nFixBackColor_; }
  void setNFixBackColor(int32_t v) { nFixBackColor_ = v; }
  qzrUITableListView* pMenuView() const { return pMenuView_.get(); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Title bar (type 257) on top, the list below it.
  void LoadLayoutView() override;
  void reloadTheme() override;
  // The page has no tool bar.
  void CreateToolBar() override {}

  // The list's selection: always handled.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                     const std::optional<std::string>& msgValue) override;
  // Unhandled headers are ignored.
  bool respondsDidSelectSection() const override { return true; }
  void qzrUITableListView_didSelectSection(qzrUITableListView&, qzrUITableListInfo&) override {}
  // The re-activation confirmation's answer (box tag 4369).
  void QZRUIMessageBox_clickedButtonAtIndex(long tag, long index);

  static constexpr long kReactivateTag = 4369;

private:
  std::shared_ptr<qzrUITableListView> pMenuView_;
  std::string nsProfileName_;
  int32_t nFixBackColor_ = 0;
};
