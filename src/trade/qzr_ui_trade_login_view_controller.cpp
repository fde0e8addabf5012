/*
 * Hosts the trading login form and holds its login type, bISHz flag and pending message until the
 * form exists. Each appearance lays the page out and then refreshes the form. The login type and
 * the flag are copied only when the form is made, so they must be set before that; setMsgID
 * reaches a form that is already there as well. The bottom tool bar exists on phones only, and its
 * taps go to the form, then the base page, with 6819 leaving the page afterwards.
 */
#include "trade/qzr_ui_trade_login_view_controller.h"

#include <algorithm>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/bars.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_page_hooks.h"

namespace {

constexpr long kTradeLoginPopStack = 6819;

// Layout, bar creation and tap handling all ask this one question, so they cannot disagree about
// whether there is a bar. No configuration means no bar.
bool tradeLoginBottomToolBar() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool() && !ui::isPad();
}

}  // namespace

void qzrUITradeLogindViewController::viewWillAppear(bool animated) {
  setPreferredContentSize(gfx::Size(500, 500));
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
  // Comes after the layout, which makes the form on the first appearance.
  if (pTradeLoginView_) pTradeLoginView_->OnRefreshData();
}

void qzrUITradeLogindViewController::LoadLayoutView() {
  const bool pad = ui::isPad();
  const std::string title = nLoginType_ == 1 ? "融资融券登录" : "交易登录";
  setNsTitle(title);
  onSetQzrTitleView(title, pad ? 4096 : 1);
  if (auto bar = qzrTitleView()) {
    bar->setBShowSearchBar(false);
    if (pad) {
      bar->setBHasCloseBtn(true);
      bar->setNType(4096);
      // The frame is unchanged; setting it makes setFrame run once more with the new type and
      // close button.
      bar->setFrame(bar->frame());
    }
  }
  const bool toolBar = tradeLoginBottomToolBar();
  // The bar is made before its height is read below.
  if (toolBar) CreateToolBar();

  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const double bottom = toolBar ? toolBarHeight() : 0;
  // If the view is 667 high, the title bar ends at 64 and the tool bar takes 49, the form gets
  // 554. The height never drops below 0.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
  if (!pTradeLoginView_) {
    pTradeLoginView_ = std::make_shared<qzrTradeLoginView>();
    pTradeLoginView_->setDelegate(weak_from_this());
    pTradeLoginView_->setNMsgType(nMsgType());
    pTradeLoginView_->setNLoginType(nLoginType_);
    pTradeLoginView_->setBISHz(bISHz_);
    // Hands over a message that arrived before there was a form. Later ones go straight through
    // setMsgID.
    pTradeLoginView_->setMsgID(pending_.nMsgID, pending_.pMsgInfo, pending_.lParam);
    pTradeLoginView_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pTradeLoginView_);
    else view()->addSubview(pTradeLoginView_);
  } else {
    pTradeLoginView_->setFrame(frame);
  }
  if (auto bar = qzrTitleView()) {
    // The form was added over the title bar, so the bar is brought back to the top.
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
}

void qzrUITradeLogindViewController::CreateToolBar() {
  // Tested here too, since this is a virtual method that can be called without going through
  // LoadLayoutView.
  if (!tradeLoginBottomToolBar()) return;
  QZRUIBaseViewController::CreateToolBar();
  // Held weakly, so that the action stored with the page's own bar does not keep the page alive.
  std::weak_ptr<qzrUITradeLogindViewController> weak =
      std::static_pointer_cast<qzrUITradeLogindViewController>(selfShared());
  qzrUIBarButtonItem::GetToolBarItemByKey("QZRToolTradeLogin", weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, toolBar().get());
}

bool qzrUITradeLogindViewController::OnToolbarMenuClick(ui::View* sender) {
  // Without the bar no tap is handled, not even by the form.
  if (!tradeLoginBottomToolBar()) return false;
  // The base page gets only what the form leaves. Neither outcome ends the method: 6819 below is
  // acted on even if the form has taken it.
  if (!pTradeLoginView_ || !pTradeLoginView_->OnToolbarMenuClick(sender))
    QZRUIBaseViewController::OnToolbarMenuClick(sender);
  if (sender && sender->tag() == kTradeLoginPopStack) {
    if (auto nav = qzrmsg::currentNav()) {
      // popped keeps the removed page alive while historyRemove works with its raw pointer. It is
      // null when nothing was popped, and the history then stays as it is.
      if (auto popped = nav->popViewControllerAnimated(true)) qzrmsg::historyRemove(popped.get());
    }
  }
  return true;
}

void qzrUITradeLogindViewController::OnMenuOK() {
  // Does nothing before the form is made.
  if (pTradeLoginView_) pTradeLoginView_->OnLogin();
}

void qzrUITradeLogindViewController::OnMenuRefresh() {
  if (pTradeLoginView_) pTradeLoginView_->OnRefreshData();
}

void qzrUITradeLogindViewController::OnReturnBack() { qzrPageHub::IPadPopViewController(nullptr); }

bool qzrUITradeLogindViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  // A tablet allows both landscape directions and no portrait; a phone allows upright portrait
  // only.
  if (ui::isPad()) return ui::isLandscape(o);
  return o == ui::InterfaceOrientation::Portrait;
}

bool qzrUITradeLogindViewController::responds(qzrOwnerOp op) const {
  // Announces the OnReturnBack override to callers that ask before they call; other operations are
  // left to the base page.
  return op == qzrOwnerOp::OnReturnBack || QZRUIBaseViewController::responds(op);
}

void qzrUITradeLogindViewController::setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) {
  // Stored even when a form exists, so pendingMessage() and the form hold the same message.
  pending_.set(msgID, info, lParam);
  if (pTradeLoginView_) pTradeLoginView_->setMsgID(msgID, info, lParam);
}

void qzrUITradeLogindViewController::registerHooks() {
  // The form is fetched through a function at call time, because hooks are registered for the
  // class, before a page or its form exists.
  qzrRegisterTradePageHooks<qzrUITradeLogindViewController>("qzrUITradeLogindViewController", [](qzrUITradeLogindViewController& page) { return page.pTradeLoginView(); });
}
