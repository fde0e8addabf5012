/*
 * Shows the add-account form under the title bar and takes the user back to wherever the page was
 * opened from. The page is laid out at every appearance, but the form is made only at the first
 * one; later layouts just set its frame again. Until the form exists a message given to the page
 * waits in pending_, and the first layout hands it on with the page id and login type. Going back
 * tries the remembered login page first, then a presenting or parent page, then the navigation
 * stack, and last the hub.
 */
#include "trade/qzr_ui_add_account_view_controller.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "trade/qzr_trade_page_hooks.h"

namespace {
// The trading login's pop-over, as the login gate shows it.
constexpr gfx::Size kLoginPopoverSize{500, 500};
}  // namespace

void qzrUIAddAccountViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

void qzrUIAddAccountViewController::LoadLayoutView() {
  const bool pad = ui::isPad();
  const std::string title = "账号管理";
  setNsTitle(title);
  onSetQzrTitleView(title, pad ? 4096 : 257);
  if (auto bar = qzrTitleView(); bar && pad) {
    bar->setBShowSearchBar(false);
    bar->setBHasCloseBtn(true);
    bar->setNType(4096);
    // The frame is set to its own value after the flags, so whatever the bar does in setFrame sees
    // the new settings.
    bar->setFrame(bar->frame());
  }
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  // The height is clamped: with bounds 40 high and a bar ending at 64 it is 0, not -24.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  if (!pAddAccountView_) {
    pAddAccountView_ = std::make_shared<qzrAddAccountView>();
    pAddAccountView_->setDelegate(weak_from_this());
    pAddAccountView_->setNMsgType(nMsgType());
    // The login type reaches the form only here, so setNLoginType has to be called before the
    // first appearance.
    pAddAccountView_->setNLoginType(nLoginType_);
    pAddAccountView_->setMsgID(pending_.nMsgID, pending_.pMsgInfo, pending_.lParam);
    pAddAccountView_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pAddAccountView_);
    else view()->addSubview(pAddAccountView_);
    pAddAccountView_->OnRefreshData();
  } else {
    pAddAccountView_->setFrame(frame);
  }
  // The form was added after the bar and would lie over it, so the bar is brought forward again.
  if (auto bar = qzrTitleView()) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
}

void qzrUIAddAccountViewController::OnPopSelf() {
  // The exchange empties returnPage_ on a phone too, so the login is used for one return at most.
  // When there is no top page to show it on, control falls through to the ways below.
  if (auto login = std::exchange(returnPage_, nullptr); login && ui::isPad()) {
    // The login shows again where this page is, at its own size.
    if (auto top = qzrmsg::topPage()) {
      gfx::Size size = login->preferredContentSize();
      if (size.width <= 0 || size.height <= 0) size = kLoginPopoverSize;
      qzrmsg::popoverWithoutArrow(*top, login, qzrmsg::centreRect(*top, size));
      return;
    }
  }
  if (presentingViewController() || pParentVC()) {
    qzrPageHub::IPadPopViewController(pParentVC());
    return;
  }
  if (auto* nav = navigationController()) {
    // A page with another one above it pops nothing, and the history loses an entry only for a
    // page really popped.
    if (nav->topViewController() == this) {
      if (auto popped = nav->popViewControllerAnimated(true)) qzrmsg::historyRemove(popped.get());
    }
    return;
  }
  // Shown in a pop-over: the current stack's top page closes it.
  qzrPageHub::IPadPopViewController(nullptr);
}

bool qzrUIAddAccountViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

bool qzrUIAddAccountViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnReturnBack || QZRUIBaseViewController::responds(op);
}

void qzrUIAddAccountViewController::setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) {
  // Stored even when the form exists, so pendingMessage() gives the latest message.
  pending_.set(msgID, info, lParam);
  if (pAddAccountView_) pAddAccountView_->setMsgID(msgID, info, lParam);
}

void qzrUIAddAccountViewController::registerHooks() {
  qzrRegisterTradePageHooks<qzrUIAddAccountViewController>("qzrUIAddAccountViewController", [](qzrUIAddAccountViewController& page) { return page.pAddAccountView(); });
}
