/*
 * Shows the credit login form and carries a pending message to it. setMsgID stores the message in
 * pending_, so it may arrive before the form exists; the first layout hands it over, and later
 * messages also go straight to the form. Each appearance repeats the layout and refreshes the
 * form. The page owns the form through a shared pointer and gives itself to it as a weak delegate,
 * which avoids an ownership cycle.
 */
#include "margin/qzr_ui_rzrq_login_view_controller.h"

#include <algorithm>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "margin/qzr_rzrq_login_view.h"
#include "platform/ui/device.h"
#include "trade/qzr_trade_page_hooks.h"

namespace {

bool creditLoginBottomTool() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool();
}

}  // namespace

void qzrUIRZRQLoginViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
  // The layout above makes the form on the first appearance, so the refresh already reaches it
  // then.
  if (pLoginView_) pLoginView_->OnRefreshData();
}

void qzrUIRZRQLoginViewController::LoadLayoutView() {
  const bool pad = ui::isPad();
  const std::string title = "融资融券登录";
  setNsTitle(title);
  onSetQzrTitleView(title, pad ? kPadTitleType : kPhoneTitleType);
  if (auto bar = qzrTitleView(); bar && pad) {
    bar->setBHasCloseBtn(true);
    bar->setNType(kPadTitleType);
  }
  const bool toolBar = creditLoginBottomTool();
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const double bottom = toolBar ? toolBarHeight() : 0;
  // For a view 600 high with the title bar ending at 64 and a tool bar of 44, the form is 600 - 64
  // - 44 = 492 high. The clamp keeps the height from going below 0.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
  if (!pLoginView_) {
    pLoginView_ = std::make_shared<qzrRZRQLoginView>();
    pLoginView_->setDelegate(weak_from_this());
    pLoginView_->setNMsgType(nMsgType());
    pLoginView_->setMsgID(pending_.nMsgID, pending_.pMsgInfo, pending_.lParam);
    pLoginView_->setFrame(frame);
    // Without a base view the form goes straight onto the page's own view.
    if (auto base = qzrBaseView()) base->addSubview(pLoginView_);
    else view()->addSubview(pLoginView_);
  } else {
    pLoginView_->setFrame(frame);
  }
  if (auto bar = qzrTitleView()) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  if (toolBar) CreateToolBar();
}

void qzrUIRZRQLoginViewController::CreateToolBar() {
  // Tested here as well as in LoadLayoutView, because this virtual method can be called on its
  // own.
  if (!creditLoginBottomTool()) return;
  QZRUIBaseViewController::CreateToolBar();
  std::weak_ptr<qzrUIRZRQLoginViewController> weak =
      std::static_pointer_cast<qzrUIRZRQLoginViewController>(selfShared());
  // The action holds the page weakly, so the buttons do not keep it alive and a late tap does
  // nothing.
  qzrUIBarButtonItem::GetToolBarItemByKey("QZRToolTradeLogin", weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, toolBar().get());
}

bool qzrUIRZRQLoginViewController::OnToolbarMenuClick(ui::View* sender) {
  if (pLoginView_ && pLoginView_->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUIRZRQLoginViewController::OnMenuOK() {
  if (pLoginView_) pLoginView_->OnLogin();
}

void qzrUIRZRQLoginViewController::OnMenuRefresh() {
  if (pLoginView_) pLoginView_->OnRefreshData();
}

void qzrUIRZRQLoginViewController::OnReturnBack() { qzrPageHub::IPadPopViewController(nullptr); }

bool qzrUIRZRQLoginViewController::responds(qzrOwnerOp op) const {
  // Adds OnReturnBack to the base's operations, so a caller that asks first learns that the page
  // handles it.
  return op == qzrOwnerOp::OnReturnBack || QZRUIBaseViewController::responds(op);
}

void qzrUIRZRQLoginViewController::setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) {
  // Stored even when the form already exists, so pendingMessage() gives the latest message.
  pending_.set(msgID, info, lParam);
  if (pLoginView_) pLoginView_->setMsgID(msgID, info, lParam);
}

void qzrUIRZRQLoginViewController::registerHooks() {
  qzrRegisterMsgIDHook<qzrUIRZRQLoginViewController>("qzrUIRZRQLoginViewController");
}
