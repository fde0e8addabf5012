/*
 * Runs a page around the login form: it builds and sizes the form, hands it the number and
 * account, and turns the outcome into calls on the page's delegate. LoadLayoutView runs on load
 * and again on each appearance, so it has to stay repeatable. A successful login arrives in
 * OnLoginSucc, which leaves the rest to the delegate or closes the page and may replay the held
 * message. Disappearing is reported separately, from the login state at that moment.
 */
#include "shell/qzr_ui_sys_login_view_controller.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/qzr_user_info_deal.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "trade/qzr_jy_login_records.h"

namespace {

constexpr const char* kSysLoginPageTitle = "手机号码验证";

// The order has to match the selector's three parts: message ID, then info, then lParam.
std::vector<sys::Param> sysLoginHeldArgs(const qzrTradePendingMessage& held) {
  return {sys::Param(held.nMsgID), held.pMsgInfo, held.lParam};
}

}  // namespace

void qzrUISysLoginViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  if (pLoginView_) {
    pLoginView_->setControlEnable(true);
    if (auto image = pLoginView_->pImageView()) image->setHidden(true);
  }
}

void qzrUISysLoginViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  // Laying out again passes on a number or account set after viewDidLoad, since the page's setters
  // only store them.
  LoadLayoutView();
  if (pLoginView_) pLoginView_->joinTradeLink();
}

// A page presented over this one (the composer) is not a farewell.
void qzrUISysLoginViewController::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  if (presentedViewController()) return;
  if (pLoginView_) pLoginView_->leaveTradeLink();
  auto target = delegate();
  if (!target) return;
  // The result is read from the system-login state, so closing the page without logging in reports
  // a cancel.
  const char* name = QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem) ? "OnDealLoginSucc:wParam_:lParam_:"
                                                                         : "OnDealLoginCancel:wParam_:lParam_:";
  sys::perform(*target, name, sysLoginHeldArgs(held_));
}

void qzrUISysLoginViewController::LoadLayoutView() {
  const bool pad = ui::isPad();
  if (nsTitle().empty()) setNsTitle(kSysLoginPageTitle);
  onSetQzrTitleView(nsTitle(), pad ? 4096 : 4097);
  if (auto bar = qzrTitleView()) {
    bar->setBHasCloseBtn(pad);
    bar->setNType(pad ? 4096 : 4097);
    bar->setFrame(bar->frame());
  }
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  // With a view 600 high and a bar ending at 64 the form gets 536; a view shorter than the bar
  // gives 0, not a negative height.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  // The page's number and account, when it was given them (an empty one would wipe the
  // number the form is working with).
  auto handOver = [this] {
    if (!nsMobileCode_.empty()) pLoginView_->setNsMobileCode(nsMobileCode_);
    if (pCurZJAccount_) pLoginView_->setPCurZJAccount(pCurZJAccount_);
  };
  if (!pLoginView_) {
    pLoginView_ = std::make_shared<qzrUISysLoginView>();
    // The page owns the form, so the form refers back weakly; a shared pointer here would keep
    // both alive forever.
    pLoginView_->setDelegate(weak_from_this());
    // Both branches hand over before setFrame, so the layout runs with the number and account
    // already in place.
    handOver();
    pLoginView_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pLoginView_);
    else view()->addSubview(pLoginView_);
  } else {
    handOver();
    pLoginView_->setFrame(frame);
  }
  // A subview added later lies above its earlier siblings, so the bar is raised again after the
  // form goes in.
  if (auto bar = qzrTitleView()) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
}

bool qzrUISysLoginViewController::OnToolbarMenuClick(ui::View* sender) {
  if (sender && sender->tag() == kLoginToolbarTag) {
    if (pLoginView_) pLoginView_->OnLogin();
    return true;
  }
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUISysLoginViewController::OnReturnBack() {
  if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem)) qzrJYLoginSetLoginAllOut(true);
  // Cutting the form loose first keeps a login that finishes late from reaching OnLoginSucc and
  // closing a page a second time.
  if (pLoginView_) pLoginView_->setDelegate({});
  qzrPageHub::IPadPopViewController(nullptr);
}

bool qzrUISysLoginViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnReturnBack || QZRUIBaseViewController::responds(op);
}

// Has to agree with supportedInterfaceOrientations: landscape on a tablet, upright portrait on a
// phone.
bool qzrUISysLoginViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (ui::isPad()) return ui::isLandscape(o);
  return o == ui::InterfaceOrientation::Portrait;
}

unsigned qzrUISysLoginViewController::supportedInterfaceOrientations() const {
  if (ui::isPad()) return ui::InterfaceOrientationMaskLandscape;
  return ui::InterfaceOrientationMaskPortrait;
}

void qzrUISysLoginViewController::OnLoginSucc() {
  if (auto target = delegate(); target && sys::perform(*target, "OnDealLoginSuccChangeToNine")) return;
  // The tablet's one-time registration closes without replaying; a verification that
  // follows a trading login replays the page the customer asked for on both devices.
  if (ui::isPad() && !pCurZJAccount_) {
    qzrPageHub::IPadPopViewController(pParentVC());
    return;
  }
  // The callback gets copies and does not capture this, because the page may be gone once it is
  // popped.
  const qzrTradePendingMessage held = held_;
  // ID 0 or -1 fails the first test, so the page closes without a replay.
  const bool replay = held.nMsgID >= 1 && !bIsServer_;
  QZRUIBaseVCMsg::IPadPopViewController(pParentVC(), [held, replay] {
    if (replay) qzrPageHub::OnMsg(held.nMsgID, held.pMsgInfo, held.lParam);
  });
}

void qzrUISysLoginViewController::messageComposeViewControllerDidFinishWithResult(
    ui::MessageComposeViewController& composer, ui::MessageComposeResult) {
  composer.dismissViewControllerAnimated(true);
}

void qzrUISysLoginViewController::registerHooks() {
  using Page = qzrUISysLoginViewController;
  const std::string name = "qzrUISysLoginViewController";
  // Missing arguments become ID -1 and empty values, while a target of another class yields
  // nullopt instead of an empty result.
  sys::Hooks::addBuiltinFn(name, "setMsgID:MsgInfo:LPARAM:",
                           [](sys::Object& target, const std::vector<sys::Param>& args) -> std::optional<sys::Param> {
                             auto* page = dynamic_cast<Page*>(&target);
                             if (!page) return std::nullopt;
                             const sys::Param none;
                             page->setMsgID(args.size() > 0 ? args[0].asInt(-1) : -1, args.size() > 1 ? args[1] : none,
                                            args.size() > 2 ? args[2] : none);
                             return sys::Param();
                           });
  sys::Hooks::addBuiltin<Page>(name, "setDelegate:",
                               [](Page& page, const sys::Param& d) { page.setDelegate(d.asObject<sys::Object>()); });
  sys::Hooks::addBuiltin<Page>(name, "setBIsServer:", [](Page& page, const sys::Param& v) { page.setBIsServer(v.asInt() != 0); });
  // A value that is not text empties the page's number, but the form keeps its own, since
  // LoadLayoutView does not pass on an empty one.
  sys::Hooks::addBuiltin<Page>(name, "setNsMobileCode:",
                               [](Page& page, const sys::Param& v) { page.setNsMobileCode(v.isText() ? v.asText() : ""); });
  sys::Hooks::addBuiltin<Page>(name, "setPCurZJAccount:", [](Page& page, const sys::Param& v) {
    page.setPCurZJAccount(v.asObject<qzrZJAccountInfo>());
  });
}
