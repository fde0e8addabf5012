// QZRUIBaseVCMsg: the message hub. Every page change is a message (an ID with two typed
// words, wParam and lParam) sent to OnMsg, which offers it in a fixed order to the web
// actions, the per-build dispatcher, the system-login gate, the menu and system messages,
// the quote branch, the trade branch (with its fund, margin and third-board parts) and last
// the pages the hub opens itself. The class also holds the login gates and the ways pages
// are shown and closed. Class operations only; main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/sys/param.h"

namespace ui {
class ViewController;
}

class QZRUIBaseVCMsg {
public:
  QZRUIBaseVCMsg() = delete;
  using Param = sys::Param;

  // ---- dispatch
  static void OnMsg(int64_t nMsgID, const Param& wParam = {}, const Param& lParam = {});
  // Web actions of message 3100; YES when dealt with (wParam is the action text).
  static bool OnAjaxAction(int64_t nMsgID, const Param& wParam, const Param& lParam);

  // ---- login gates. The system gate's YES means it kept the message (stop); the trade
  // gate's YES means the login is present (go on).
  static bool SystermLogin(int64_t nMsgID, const Param& wParam, const Param& lParam,
                           const std::shared_ptr<sys::Object>& delegate, bool isServer);
  static bool SystermLogin(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool qzrTradeLogin(int64_t nMsgID, const Param& wParam, const Param& lParam, uint64_t lLoginType,
                            const std::shared_ptr<sys::Object>& delegate);
  static bool qzrTradeLogin(int64_t nMsgID, const Param& wParam, const Param& lParam, uint64_t lLoginType);
  static bool qzrTradeLogin(int64_t nMsgID, const Param& wParam, const Param& lParam);
  // True for the IDs the hub asks the system-login gate about.
  static bool IsSystermLoginMsg(int64_t nMsgID);

  // ---- branches; YES when dealt with
  static bool OnMenuActionMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool OnMenuMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool OnSysMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool OnHQMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool OnTradeMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool OnTradeFundMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  // YES for an ID of a fund form that subscribes or buys while the current ordinary session
  // has not passed the suitability check: the fund branch runs the check (4033) first.
  static bool NeedsFundSuitabilityCheck(int64_t nMsgID);
  static bool OnTradeRZRQMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  static bool OnTradeSBTradeMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);
  // The ETF ranges are swallowed; Hong Kong and the THB ranges are declined.
  static bool OnTradeETFMsg(int64_t, const Param&, const Param&) { return true; }
  static bool OnTradeHKMsg(int64_t, const Param&, const Param&) { return false; }
  static bool OnTradeTHBMsg(int64_t, const Param&, const Param&) { return false; }
  // The hub's own pages and actions (the last step of OnMsg).
  static bool OnOwnMsg(int64_t nMsgID, const Param& wParam, const Param& lParam);

  // ---- showing and closing pages
  using PagePtr = std::shared_ptr<ui::ViewController>;
  // Phone push that respects the side panel; answers 1.
  static int32_t qzrPushViewContrller(const PagePtr& page, bool animated, int32_t fullScreen);
  // Modal form sheet from a presenter (a navigation controller or a page).
  static void IPadPushViewController(const PagePtr& presenter, const PagePtr& page);
  // Closes the presented page of a navigation controller or page (none: the current
  // navigation controller).
  static void IPadPopViewController(const PagePtr& target);
  static void IPadPopViewController(const PagePtr& target, std::function<void()> completion);
  static void IPadPopViewController(const PagePtr& target, bool bUseAnima);
  static void IPadPopViewControllerEx(const PagePtr& target, bool bUseAnima, std::function<void()> completion);
  // The page of the class on top of the current (or open panel's) stack; a deeper one is
  // taken out of the stack and none comes back.
  static PagePtr CheckCurrentViewContrllers(std::string_view className);
  static void CheckWebViewControllers(int64_t webType);
  static PagePtr GetSameClassViewController(std::string_view className);
};
