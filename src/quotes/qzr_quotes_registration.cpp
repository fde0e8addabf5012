// Everything the quotes library registers, in one place.
#include "quotes/qzr_quotes_registration.h"

#include <memory>
#include <mutex>

#include "chart_views/qzr_price_panel.h"
#include "framework/qzr_framework_registration.h"
#include "platform/sys/class_registry.h"
#include "quotes/qzr_price_view.h"

namespace {

void registerQuotesOwnClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin(kQzrPriceViewClass,
                      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<qzrPriceView>()); },
                      "qzrHqBaseView");
}

}  // namespace

void qzrRegisterQuotesClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    qzrRegisterFrameworkClasses();
    registerQuotesOwnClasses();
  });
}
