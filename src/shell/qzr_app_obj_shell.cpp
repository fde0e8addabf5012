/*
 * Reacts to three outside events: a URL handed over by another application, a change of network
 * status and a change of trading login. A URL in the application's own scheme waits in the shared
 * state until startupFinished, then may set the skin and goes on to the page hub as action text.
 * The two notification rules, connected by observe, act on the links, the trading tab and the left
 * side page, and both offer their news to the per-build dispatcher. The start-up flag, kept URL
 * and last status share one state; the replaceable link functions have their own.
 */
#include "shell/qzr_app_obj_shell.h"

#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/net/reachability.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"
#include "shell/qzr_vb_km_left_view_controller.h"
#include "trade/qzr_trade_login_end.h"

namespace {

// The hub's web-action entry.
constexpr int64_t kAppShellWebActionMsg = 3100;
constexpr int32_t kAppShellTradeTab = 0x10004;

struct AppShellState {
  bool initApplication = false;
  std::string keptURL;
  // The last status that was not 0. A loss of the network leaves it unchanged, so the next status
  // is compared with the one before the loss.
  int32_t lastReachable = 0;
};

AppShellState& appShellState() {
  static sys::SharedState<AppShellState> s("QZRAppObjShell.state");
  return s.get();
}

struct AppShellLinks {
  std::function<void()> closeAll;
  std::function<void()> reconnectAll;
};

AppShellLinks& appShellLinks() {
  static sys::SharedState<AppShellLinks> s("QZRAppObjShell.links");
  return s.get();
}

void appShellDetail(std::string_view text) {
  if (qzrLogMask() & kQzrLogDetails) std::clog << text << "\n";
}

// Offers the per-build dispatcher an operation by name; nothing when it does not answer.
void appShellOfferOther(std::string_view op, const std::string& text) {
  auto other = qzrUIBaseVCOtherMsg::getShareInstance();
  if (other) sys::perform(*other, op, {sys::Param(text)});
}

std::string appShellSchemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  return sys::toLower(url.substr(0, colon));
}

}  // namespace

bool QZRAppObjShell::applyBgColorIndex(const std::string& value) {
  // The text is saved before its number is examined, so "7" is written to the property list
  // although the skin then stays as it is.
  qzrSaveDictionaryPlist(sys::Value{{kBgColorKey, value}}, kBgColorFile);
  const int index = sys::intValue(value);
  if (index != 0 && index != 1) return false;
  return qzrSetSkinIndex(index);
}

bool QZRAppObjShell::isOwnScheme(std::string_view url) {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return false;
  const std::string own = sys::toLower(sys::dictText(config->pDict(), kOwnSchemeKey));
  return !own.empty() && appShellSchemeOf(url) == own;
}

bool QZRAppObjShell::qzrHandleOpenURL(const std::string& url) {
  if (!isOwnScheme(url)) return true;
  auto& state = appShellState();
  if (!state.initApplication) {
    // The scheme was checked first, so a foreign URL arriving during start-up cannot replace one
    // already kept.
    state.keptURL = url;
    return true;
  }
  const auto sep = url.find("://");
  if (sep == std::string::npos) return true;
  // The text between the first "://" and the next one, if any.
  std::string action = url.substr(sep + 3);
  if (const auto next = action.find("://"); next != std::string::npos) action.resize(next);
  if (auto pairs = GetDictFromParam(action)) {
    const sys::Value* skin = qzrObjectForKey(*pairs, "skinType");
    // The second key counts only when "skinType" is absent. A "skinType" that is empty or not text
    // leaves the skin alone even if "ui" has a value.
    if (!skin) skin = qzrObjectForKey(*pairs, "ui");
    const std::string value = skin && skin->is_string() ? skin->get<std::string>() : std::string();
    if (!value.empty()) {
      applyBgColorIndex(value);
      sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme, sys::Param(action));
    }
  }
  // Sent with or without a skin pair in the action, and after any skin change, so the receiver
  // runs with the new skin already applied.
  QZRUIBaseVCMsg::OnMsg(kAppShellWebActionMsg, sys::Param(action), {});
  return true;
}

void QZRAppObjShell::startupFinished() {
  auto& state = appShellState();
  // Must be set before the replay below, or qzrHandleOpenURL would keep the URL again instead of
  // handling it.
  state.initApplication = true;
  if (state.keptURL.empty()) return;
  // Emptying the kept URL while taking it stops a second call from replaying it.
  const std::string url = std::exchange(state.keptURL, {});
  qzrHandleOpenURL(url);
}

bool QZRAppObjShell::bInitApplication() { return appShellState().initApplication; }

const std::string& QZRAppObjShell::keptURL() { return appShellState().keptURL; }

void QZRAppObjShell::reachabilityChanged() {
  auto monitor = net::Reachability::shared();
  // A missing monitor counts as status 0, the same as no network.
  const auto status = monitor ? static_cast<int32_t>(monitor->currentReachabilityStatus()) : 0;
  auto& state = appShellState();
  const int32_t before = state.lastReachable;
  const auto& links = appShellLinks();
  if (status == 0 && before != 0) {
    appShellDetail("QZRNotReachable");
    if (links.closeAll) links.closeAll();
    else qzrMoblieStockComm::freeAllInstanceSocket();
  }
  if (status != 0) state.lastReachable = status;
  if (status != before) {
    appShellDetail("AllReconnect");
    if (links.reconnectAll) links.reconnectAll();
    else qzrMoblieStockComm::getAllInstance();
  }
  appShellOfferOther("qzrNetWorkChanged:", status != 0 ? "1" : "0");
}

int32_t QZRAppObjShell::lastReachableStatus() { return appShellState().lastReachable; }

void QZRAppObjShell::qzrLoginStateChanged(std::string_view change) {
  const auto parts = sys::split(change, "|");
  if (parts.empty() || change.empty()) return;
  const long long type = sys::longLongValue(parts[0]);
  // A missing state reads as a login: "1" and "1|1" are both logins of type 1, "1|0" is its
  // logout. The type is tested by bits, so type 3 also includes the stock login 0x1.
  const bool state = parts.size() < 2 || sys::boolValue(parts[1]);
  if (!state && (type & 0x1)) {
    auto nav = qzrMainViewController::getNavController(kAppShellTradeTab);
    if (nav && qzrPageIDOf(nav.get()) == kAppShellTradeTab) nav->popToRootViewControllerAnimated(false);
  }
  // The forms of a login that ended go from every stack, once the state has changed (it is
  // announced before) and outside the answer that may have ended it.
  if (!state) sys::MainLoop::shared().post([] { qzrTradeCloseFormsOfEndedLogins(); });
  // A login of type 3 is offered as "1|1|3". A logout sends plain "1", the same text
  // reachabilityChanged sends while the network is up.
  appShellOfferOther("qzrNetWorkChanged:", state ? "1|1|" + std::to_string(type) : std::string("1"));
  auto root = qzrRootTabBarController();
  auto left = root ? std::dynamic_pointer_cast<qzr_vb_km_LeftViewController>(root->leftVC()) : nullptr;
  if (!left) return;
  // The notice of a login comes before its bit is set: a stock login announced by this very
  // notice counts as existing.
  if (!state) left->qzrTradeLogOut();
  else if ((type & 0x1) || QZRUserInfoDeal::IsHaveTradeLogin(0x1)) left->qzrTradeLogIn();
}

std::vector<sys::ObserverToken> QZRAppObjShell::observe() {
  auto& center = sys::NotificationCenter::shared();
  std::vector<sys::ObserverToken> tokens;
  tokens.push_back(center.addObserver(std::string(net::kReachabilityChangedNotification),
                                      [](const sys::Notification&) { reachabilityChanged(); }));
  tokens.push_back(center.addObserver(kQzrNotifiChangeLoginState, [](const sys::Notification& n) {
    // A notice whose object is not text is dropped here, before any parsing.
    if (n.object.isText()) qzrLoginStateChanged(n.object.asText());
  }));
  return tokens;
}

// Replaces both functions together. An empty one brings back the communication objects for that
// step, since reachabilityChanged tests each before calling it.
void QZRAppObjShell::setLinkControl(std::function<void()> closeAll, std::function<void()> reconnectAll) {
  appShellLinks() = {std::move(closeAll), std::move(reconnectAll)};
}
