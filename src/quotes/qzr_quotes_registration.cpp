// Everything the quotes library registers, in one place.
#include "quotes/qzr_quotes_registration.h"

#include <memory>
#include <mutex>

#include "framework/qzr_framework_registration.h"
#include "platform/sys/class_registry.h"
#include "quotes/qzr_user_stock.h"
#include "quotes/qzr_user_stock_edit.h"

namespace {

template <class T>
sys::ClassRegistry::Factory quotesFactoryOf() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

void registerQuotesPageClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrUserStockEditViewController", quotesFactoryOf<qzrUserStockEditViewController>(),
                      "QZRUIBaseViewController");
}

}  // namespace

void qzrRegisterQuotesClasses() {
  qzrRegisterFrameworkClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    registerQuotesPageClasses();
    qzrRegisterUserStockHooks();
  });
}
