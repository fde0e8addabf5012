// qzrUIBaseVCOtherMsg: where this build adds to the shared message hub. The hub offers it
// every message first; the system-login gate offers it the held message through the hook
// "qzrSystermLogin:". In this build it opens the information pages, the trading tab, the
// trading function lists, the version and agreement pages, runs the first half of the
// re-activation, and puts the trading login before the mobile-number login.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/sys/object.h"
#include "platform/sys/param.h"

class QZRUIMessage;
namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

class qzrUIBaseVCOtherMsg : public sys::Object {
public:
  static std::shared_ptr<qzrUIBaseVCOtherMsg> getShareInstance();
  static void freeShareInstance();
  std::string className() const override { return "qzrUIBaseVCOtherMsg"; }

  // 1 = dealt with, 0 = the hub goes on.
  static int32_t OnMsg(int64_t nMsgID, const sys::Param& wParam, const sys::Param& lParam);
  // The per-build system-login hook: -1 = a login page keeps the message, 0 = the gate goes
  // on. Without a message only the mobile-number login is asked for. The gate's delegate and
  // server flag go to the mobile-number login page it shows, so the page can tell the
  // delegate of the login (the trading login asked for first gets neither).
  int32_t qzrSystermLogin(const QZRUIMessage* message);
  int32_t qzrSystermLogin(const QZRUIMessage* message, const std::shared_ptr<sys::Object>& delegate, bool isServer);
  // Non-zero = go on, 0 = a login page keeps the message.
  static int32_t CheckSysAndTradeLogin(int64_t nMsgID, const sys::Param& wParam, const sys::Param& lParam);

  // No extra tab pages and no extra root-page handling in this build.
  static std::shared_ptr<ui::ViewController> GetTabBarViewController(const sys::Param&, const sys::Param&,
                                                                     const sys::Param&) {
    return nullptr;
  }
  static bool addViewController(const std::shared_ptr<ui::ViewController>&,
                                const std::shared_ptr<ui::NavigationController>&) {
    return false;
  }

  // The profile (menu property list) of a function-list message ID; "" for other IDs.
  static const char* FunctionListProfile(int64_t nMsgID);
  // Reads the mobile number an older build left in the Documents file "qzrMobileCodeFile",
  // keeps it as an unverified mobile number when it is a valid one, and empties the file.
  // The login state is never set from it.
  static void MigrateMobileCodeFile();
};
