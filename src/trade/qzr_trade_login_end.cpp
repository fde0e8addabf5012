#include "trade/qzr_trade_login_end.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/qzr_message_box.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/param.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/responder.h"
#include "platform/ui/window.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_login_form_base.h"
#include "trade/qzr_money_confirm.h"
#include "trade/qzr_money_request.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

constexpr int64_t kTradeLoggedOutMsg = 4799;
// The hub's trading login alone (its gate, then nothing more).
constexpr int64_t kTradeLoginMsg = 3801;
// Seconds from the log-out to the return to the login.
constexpr double kTradeReturnDelay = 0.8;

bool tradeIsCreditPage(int64_t pageId) {
  return (pageId >= 3920 && pageId <= 3999) || (pageId >= 15000 && pageId <= 15499);
}

// The logins (their bits) the forms and lists under the view trade under; the trading and
// credit logins' own forms and the add-account form trade under none.
uint64_t tradeLoginsUnder(const ui::View& view) {
  uint64_t logins = 0;
  if (const auto* form = dynamic_cast<const qzrBaseTradeView*>(&view);
      form && form->PageId() != 0 && !dynamic_cast<const qzrLoginFormBase*>(form) &&
      !dynamic_cast<const qzrAddAccountView*>(form))
    logins |= qzrTradeLoginKindOf(form->PageId());
  for (const auto& child : view.subviews()) logins |= tradeLoginsUnder(*child);
  return logins;
}

// The lines that tell what the confirmations closed did not send, one a kind, in the order
// met.
std::string tradeUnsentLines(const std::vector<qzrUnsentConfirmation>& unsent) {
  std::vector<qzrMoneyKind> told;
  std::string lines;
  for (const qzrUnsentConfirmation& confirmation : unsent) {
    if (std::find(told.begin(), told.end(), confirmation.kind) != told.end()) continue;
    told.push_back(confirmation.kind);
    lines += std::string("\n") + qzrMoneyTextsOf(confirmation.kind).notSent;
  }
  return lines;
}

// The words that name the ended logins the confirmations closed were asked under: the trading
// login, the credit login, or both.
const char* tradeEndedLoginsText(const std::vector<qzrUnsentConfirmation>& unsent) {
  uint64_t logins = 0;
  for (const qzrUnsentConfirmation& confirmation : unsent) logins |= qzrTradeLoginKindOf(confirmation.pageId);
  if (logins == (kQzrLoginStock | kQzrLoginMargin)) return kQzrBothTradeLoginsEndedText;
  return logins == kQzrLoginMargin ? kQzrCreditLoginEndedText : kQzrTradeLoginEndedText;
}

// Whether the page shows a form or list of a login that is off.
bool showsEndedLogin(const ui::ViewController& page) {
  const ui::View* view = page.viewIfLoaded();
  if (!view) return false;
  const uint64_t logins = tradeLoginsUnder(*view);
  return (logins & ~QZRUserInfoDeal::tradeLoginMask() & (kQzrLoginStock | kQzrLoginMargin)) != 0;
}

// Whether the login the page trades under shows already: in the pop-over of the top page (a
// tablet's) or presented over a window's pages (a phone's).
bool tradeLoginShownFor(int64_t pageId) {
  const int64_t type = qzrTradeLoginKindOf(pageId) == kQzrLoginMargin ? 1 : 0;
  const auto isLogin = [type](ui::ViewController* page) {
    auto* login = dynamic_cast<qzrUITradeLogindViewController*>(page);
    return login && login->nLoginType() == type;
  };
  if (auto top = qzrmsg::topPage())
    if (auto shown = qzrmsg::openPopoverContent(*top); shown && isLogin(shown.get())) return true;
  for (const auto& window : ui::Application::shared().windows())
    for (ui::ViewController* page = window->rootViewController(); page; page = page->presentedViewController())
      if (isLogin(page)) return true;
  return false;
}

}  // namespace

int64_t qzrTabletTradeTabIndex() {
  // The tablet's stacks carry no page type: the trading tab is the stack whose root is the
  // tablet trade page.
  auto root = qzrRootTabBarController();
  if (!root) return -1;
  auto tabs = root->tabNavigationControllers();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (!tabs[i]) continue;
    const auto& stack = tabs[i]->viewControllers();
    if (!stack.empty() && dynamic_cast<qzrUITradeViewController_iPad*>(stack.front().get())) return static_cast<int64_t>(i);
  }
  return -1;
}

void qzrTradeCloseFormsOfEndedLogins() {
  // A question still open goes first (the end of a login told its own already): what it would
  // have sent is said not sent, under the name of the login it was asked under.
  if (const auto unsent = qzrTradeCloseQuestionsOfEndedLogins(); !unsent.empty())
    qzrShowMessage(tradeEndedLoginsText(unsent) + tradeUnsentLines(unsent));
  if (auto root = qzrRootTabBarController()) {
    for (const auto& nav : root->tabNavigationControllers()) {
      if (!nav) continue;
      const auto stack = nav->viewControllers();
      for (const auto& page : stack) {
        if (auto content = qzrmsg::openPopoverContent(*page); content && showsEndedLogin(*content))
          qzrmsg::popoverDismiss(*page);
      }
      for (std::size_t i = 1; i < stack.size(); ++i) {
        if (!showsEndedLogin(*stack[i])) continue;
        for (auto& popped : nav->popToViewController(stack[i - 1].get(), false)) qzrmsg::historyRemove(popped.get());
        break;
      }
    }
  }
  for (const auto& window : ui::Application::shared().windows()) {
    for (ui::ViewController* page = window->rootViewController(); page; page = page->presentedViewController()) {
      ui::ViewController* shown = page->presentedViewController();
      if (shown && showsEndedLogin(*shown)) {
        page->dismissViewControllerAnimated(false);
        break;
      }
    }
  }
}

bool qzrIsTradeLoginEndingError(int32_t errorNo) {
  return errorNo == -207001 || errorNo == -204009 || errorNo == -204007 || errorNo == -204001;
}

uint64_t qzrTradeLoginKindOf(int64_t pageId) { return tradeIsCreditPage(pageId) ? kQzrLoginMargin : kQzrLoginStock; }

const char* qzrTradeLoginNameOf(int64_t pageId) { return tradeIsCreditPage(pageId) ? "融资融券登录" : "交易登录"; }

bool qzrTradeLoginIsOn(int64_t pageId) { return QZRUserInfoDeal::IsHaveTradeLogin(qzrTradeLoginKindOf(pageId)); }

void qzrTradeLogOut(int64_t pageId) {
  if (tradeIsCreditPage(pageId)) qzrUserData::getShareClass()->setNsDBPLoginToken(std::string());
  QZRUserInfoDeal::SetTradeLogState(0, qzrTradeLoginKindOf(pageId));
  qzrJYLoginSetLoginAllOut(true);
  // The forms of the ended login take no more typing: a field left in edit gives the keyboard
  // up, which on a tablet stayed over the login brought in front of that form.
  if (auto* first = ui::Responder::currentFirstResponder(); first && !first->resignFirstResponder())
    ui::Responder::clearFirstResponder();
  qzrTradeReturnSoon(pageId);
}

void qzrTradeReturnSoon(int64_t pageId) {
  // The timer keeps what the return needs, so it happens also when the form has gone.
  const bool pad = ui::isPad();
  sys::Timer::once(sys::Queue::main(), kTradeReturnDelay, [pageId, pad] { qzrTradeReturnAfterLogout(pageId, pad); });
}

bool qzrTradeEndLogin(int64_t pageId, const std::string& reason) {
  if (!qzrTradeLoginIsOn(pageId)) return false;
  // Every login ends with it: the customer is told of the other one too.
  const bool credit = qzrTradeLoginKindOf(pageId) == kQzrLoginMargin;
  const bool otherWasOn = QZRUserInfoDeal::IsHaveTradeLogin(credit ? kQzrLoginStock : kQzrLoginMargin);
  qzrTradeLogOut(pageId);
  std::string text = !reason.empty() ? reason : credit ? kQzrCreditLoginEndedText : kQzrTradeLoginEndedText;
  if (otherWasOn) text += std::string("\n") + kQzrBothTradeLoginsEndedText;
  // The confirmations of the ended logins go with their forms, in the same message.
  text += tradeUnsentLines(qzrTradeCloseQuestionsOfEndedLogins());
  qzrShowMessage(text);
  return true;
}

void qzrTradeReturnAfterLogout(int64_t pageId, bool pad) {
  // The login shows already (an earlier return brought it): one login page, whose account
  // list is asked once, and the reason shown stays in front of it.
  if (tradeLoginShownFor(pageId)) {
    QZRUIMessageBox::bringOpenBoxesToFront();
    return;
  }
  if (pad && qzrTradeLoginKindOf(pageId) == kQzrLoginMargin) {
    // The credit login over the page on the screen (its forms have gone), holding the page.
    qzrPageHub::OnMsg(pageId, sys::Param(), sys::Param());
    return;
  }
  if (pad) {
    // By index, as the strip's own buttons select; by show kind only when no stack holds
    // the tablet trade page. The tablet's messages are alerts over every page. While the
    // login is off the strip keeps the tab it is on and the hub's 4799 shows the login over
    // it; 4799 carries the trading tab's index, so the tab the login then selects is the
    // trading tab, not the first one.
    const int64_t index = qzrTabletTradeTabIndex();
    if (index >= 0)
      qzrmsg::selectTabIndex(static_cast<long>(index));
    else
      qzrMainViewController::didSelectNavController(kQzrShowKindTrade);
    // The strip's own gate may have shown the login for the trading tab already: one login
    // page, whose account list is asked once.
    if (!tradeLoginShownFor(pageId))
      qzrPageHub::OnMsg(kTradeLoggedOutMsg, sys::Param(), index >= 0 ? sys::Param(index) : sys::Param());
    return;
  }
  if (auto nav = qzrCurrentNavigationController()) nav->popToRootViewControllerAnimated(false);
  // A page made by class name without an id: the trading login itself.
  qzrPageHub::OnMsg(pageId != 0 ? pageId : kTradeLoginMsg, sys::Param(), sys::Param());
  // The reason shown before the return stays readable over the login page it brought.
  QZRUIMessageBox::bringOpenBoxesToFront();
}
