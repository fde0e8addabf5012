// Everything the web library registers, in one place.
#include "web/qzr_web_registration.h"

#include <memory>
#include <mutex>

#include "platform/sys/class_registry.h"
#include "quotes/qzr_quotes_registration.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_data_exten.h"
#include "web/qzr_info_base.h"
#include "web/qzr_http_web_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_web_view.h"
#include "web/qzr_web_info_content_view_controller.h"
#include "web/qzr_web_view_controller.h"
#include "web/qzr_zx_center_view_controller.h"
#include "web/qzr_stock_f10_view_controller.h"
#include "web/qzr_zx_content_view_controller.h"

namespace {

template <class T>
sys::ClassRegistry::Factory webPageFactory() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

void registerWebPageClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrZXCenterViewController", webPageFactory<qzrZXCenterViewController>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrZXContentViewController", webPageFactory<qzrZXContentViewController>(),
                      "QZRUIBaseViewController");
}

}  // namespace

void qzrRegisterWebClasses() {
  qzrRegisterQuotesClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_web");
    qzrRegisterInfoItemHooks();
    qzrRegisterInfoTableViewHooks();
    registerWebPageClasses();
    qzrRegisterHTTPWebViewClasses();
    qzrRegisterWebViewClass();
    qzrRegisterWebViewControllerClasses();
    qzrWebInfoContentViewController::registerClass();
    qzrRegisterZXContentHooks();
    qzrRegisterStockF10PageClass();
    qzrRegisterHTTPDataHooks();
  });
  // The shared web-data object lives for the process; making it offers it to the lower
  // layers as their hook target (again after a test reset released it).
  qzrHTTPData::getShareInstance();
}
