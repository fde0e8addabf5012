#include "web/qzr_web_registration.h"

#include "framework/qzr_framework_registration.h"
#include "web/qzr_info_base.h"

void qzrRegisterWebClasses() {
  qzrRegisterFrameworkClasses();
  qzrRegisterInfoItemHooks();
}
