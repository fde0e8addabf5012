#include "trade/qzr_trade_registration.h"

#include <mutex>

#include "core/qzr_jy_login_info.h"
#include "framework/qzr_framework_registration.h"
#include "platform/sys/hooks.h"
#include "platform/sys/object.h"
#include "platform/sys/param.h"
#include "trade/qzr_jy_login_records.h"

void qzrRegisterTradeClasses() {
  qzrRegisterFrameworkClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    sys::Hooks::addBuiltin("qzrJYLoginInfo", "SetLoginAllOut", [](sys::Object&) {
      return sys::Param(qzrJYLoginSetLoginAllOut(true));
    });
    sys::Hooks::addBuiltin("qzrJYLoginInfo", "getcreditfund",
                           [](sys::Object&) { return sys::Param(qzrJYLoginInfo::getcreditfund()); });
  });
}
