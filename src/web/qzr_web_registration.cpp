#include "web/qzr_web_registration.h"

#include <mutex>

#include "framework/qzr_framework_registration.h"
#include "web/qzr_info_base.h"

void qzrRegisterWebClasses() {
  qzrRegisterFrameworkClasses();
  static std::once_flag once;
  std::call_once(once, [] { qzrRegisterInfoItemHooks(); });
}
