/*
 * Replaces itself with the collateral transfer page on request, and decides on its bottom tool bar
 * by device alone.
 */
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"

#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

std::shared_ptr<qzrRZRQNeedPTLoginView> qzrUIRZRQNeedPTLoginViewController::pLoginView() const {
  return std::dynamic_pointer_cast<qzrRZRQNeedPTLoginView>(pForm());
}

bool qzrUIRZRQNeedPTLoginViewController::BuildsBottomTool() const { return !ui::isPad(); }

void qzrUIRZRQNeedPTLoginViewController::OpenDBPHZView() {
  ui::NavigationController* nav = navigationController();
  if (!nav) return;
  // The page may be released by the pop: keep it until the push is done.
  auto keep = shared_from_this();
  auto transfer = std::make_shared<qzrUIRZRQStockHzViewController>();
  transfer->setNMsgType(nMsgType());
  // Pops only while this page is on top; otherwise the pop would remove some other page. The
  // transfer page is pushed in both cases.
  if (nav->topViewController() == this) nav->popViewControllerAnimated(false);
  nav->pushViewController(transfer, false);
}
