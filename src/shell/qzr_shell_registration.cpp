// Everything the application shell registers, in one place.
#include "shell/qzr_shell_registration.h"

#include <memory>
#include <mutex>

#include "core/qzr_app_obj.h"
#include "platform/sys/class_registry.h"
#include "quotes/qzr_quotes_registration.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar.h"
#include "shell/qzr_ui_tab_bar_item.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "web/qzr_web_registration.h"

namespace {

void registerShellOwnClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("QZRUIToolBarView",
                      [] { return std::static_pointer_cast<sys::Object>(QZRUIToolBarView::create()); },
                      "QZRUIBaseView");
  registry.addBuiltin("QZRUITabBarItem", [] {
    return std::static_pointer_cast<sys::Object>(
        std::make_shared<QZRUITabBarItem>("", nullptr, std::weak_ptr<sys::Object>(), ""));
  }, "UITabBarItem");
  registry.addBuiltin("QZRUITabBar",
                      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<QZRUITabBar>()); },
                      "UITabBar");
  registry.addBuiltin("QZRInitViewController",
                      [] { return std::static_pointer_cast<sys::Object>(QZRInitViewController::create()); },
                      "UIViewController");
  QZRTabBarProfile::registerSharedInstance();
  qzrRegisterInitReportMarketMenuHooks();
  // The connections step of start-up makes the start-up request object.
  QZRAppObj::setStartupRequestMaker([] { QZRInitReportMarketMenu::getShareInstance(); });
}

}  // namespace

void qzrRegisterShellClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    qzrRegisterQuotesClasses();
    qzrRegisterWebClasses();
    registerShellOwnClasses();
  });
}
