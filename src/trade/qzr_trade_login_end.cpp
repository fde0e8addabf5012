#include "trade/qzr_trade_login_end.h"

#include <cstddef>

#include "core/qzr_message_box.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/param.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "platform/ui/device.h"
#include "platform/ui/responder.h"
#include "trade/qzr_jy_login_records.h"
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

// The tablet strip's index of the trading tab: the stack whose root is the tablet trade page
// (the tablet's stacks carry no page type); -1 when there is none.
int64_t tabletTradeTabIndex() {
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

}  // namespace

bool qzrIsTradeLoginEndingError(int32_t errorNo) {
  return errorNo == -207001 || errorNo == -204009 || errorNo == -204007 || errorNo == -204001;
}

uint64_t qzrTradeLoginKindOf(int64_t pageId) { return tradeIsCreditPage(pageId) ? kQzrLoginMargin : kQzrLoginStock; }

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
  qzrTradeLogOut(pageId);
  qzrShowMessage(reason.empty() ? kQzrTradeLoginEndedText : reason);
  return true;
}

void qzrTradeReturnAfterLogout(int64_t pageId, bool pad) {
  if (pad) {
    // By index, as the strip's own buttons select; by show kind only when no stack holds
    // the tablet trade page. The tablet's messages are alerts over every page. While the
    // login is off the strip keeps the tab it is on and the hub's 4799 shows the login over
    // it; 4799 carries the trading tab's index, so the tab the login then selects is the
    // trading tab, not the first one.
    const int64_t index = tabletTradeTabIndex();
    if (index >= 0)
      qzrmsg::selectTabIndex(static_cast<long>(index));
    else
      qzrMainViewController::didSelectNavController(kQzrShowKindTrade);
    qzrPageHub::OnMsg(kTradeLoggedOutMsg, sys::Param(), index >= 0 ? sys::Param(index) : sys::Param());
    return;
  }
  if (auto nav = qzrCurrentNavigationController()) nav->popToRootViewControllerAnimated(false);
  // A page made by class name without an id: the trading login itself.
  qzrPageHub::OnMsg(pageId != 0 ? pageId : kTradeLoginMsg, sys::Param(), sys::Param());
  // The reason shown before the return stays readable over the login page it brought.
  QZRUIMessageBox::bringOpenBoxesToFront();
}
