// Everything the quotes library registers, in one place.
#include "quotes/qzr_quotes_registration.h"

#include <mutex>

#include "framework/qzr_framework_registration.h"
#include "quotes/qzr_user_stock.h"

void qzrRegisterQuotesClasses() {
  qzrRegisterFrameworkClasses();
  static std::once_flag once;
  std::call_once(once, [] { qzrRegisterUserStockHooks(); });
}
