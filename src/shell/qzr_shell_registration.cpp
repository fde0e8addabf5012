// Everything the application shell registers, in one place.
#include "shell/qzr_shell_registration.h"

#include <memory>
#include <mutex>

#include "core/qzr_app_obj.h"
#include "platform/sys/class_registry.h"
#include "quotes/qzr_quotes_registration.h"
#include "shell/qzr_add_or_delet_server_view.h"
#include "shell/qzr_app_obj_service.h"
#include "shell/qzr_base_set_view_controller.h"
#include "shell/qzr_check_server_list_view.h"
#include "shell/qzr_hq_set_view.h"
#include "shell/qzr_home_page_info_view.h"
#include "shell/qzr_home_page_view_controller.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_send_to_friend_view.h"
#include "shell/qzr_server_setting_view.h"
#include "shell/qzr_system_setting_view.h"
#include "shell/qzr_ui_base_set_view.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell/qzr_ui_service_center_view_controller_ipad.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "shell/qzr_menu_view_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_nine_grid_view.h"
#include "shell/qzr_push_data_obj.h"
#include "shell/qzr_rmqe_setting_view.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_toolbar_more_view.h"
#include "shell/qzr_ui_tab_bar.h"
#include "shell/qzr_ui_tab_bar_item.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "shell/qzr_vb_km_left_view_controller.h"
#include "shell/qzr_zx_center_view_controller_iphone.h"
#include "fund/qzr_fund_registration.h"
#include "margin/qzr_margin_registration.h"
#include "trade/qzr_trade_registration.h"
#include "web/qzr_web_registration.h"

namespace {

// Builds a factory that default-constructs a new T on each call and hands it out as sys::Object. T
// must derive from sys::Object and have a constructor without arguments. It suits classes that
// need no further step after construction; a class whose create() does more must be registered
// with a lambda calling create(), or that step is skipped.
template <class T>
sys::ClassRegistry::Factory shellPageFactory() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

// The function pages: home, menu, information centre and nine-cell pages, and their hooks.
void registerShellFunctionPages() {
  auto& registry = sys::ClassRegistry::shared();
  // The first text is the name the class is made by and the last names its parent class. Both are
  // plain strings the compiler does not compare with the C++ types, so renaming a class or
  // changing its base means editing them by hand.
  registry.addBuiltin("qzrHomePageViewController_iphone", shellPageFactory<qzrHomePageViewController_iphone>(),
                      "QZRUIBaseViewController");
  // Goes through the view's own create(), so that registry-made views and views made directly in
  // code are set up the same way.
  registry.addBuiltin("qzrHomePageInfoView",
                      [] { return std::static_pointer_cast<sys::Object>(qzrHomePageInfoView::create()); },
                      "qzrHqBaseView");
  registry.addBuiltin("qzrMenuViewController_iphone", shellPageFactory<qzrMenuViewController_iphone>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrZXCenterViewController_iphone", shellPageFactory<qzrZXCenterViewController_iphone>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrNineCellViewController", shellPageFactory<qzrNineCellViewController>(),
                      "QZRUIBaseViewController");
  // The placeholder page of a phone tab.
  registry.addBuiltin("qzrMainViewController", shellPageFactory<qzrMainPlaceholderViewController>(),
                      "UIViewController");
  // Registered under its platform parent, not under "QZRUIBaseViewController" like the pages
  // above.
  registry.addBuiltin("QZRUIBaseTabBarViewController",
                      [] { return std::static_pointer_cast<sys::Object>(QZRUIBaseTabBarViewController::create()); },
                      "UITabBarController");
  // These calls add to what the class entries above provide; each module keeps its own
  // registration, so a new hook belongs there and not in this list.
  qzrRegisterLeftViewController();
  qzrRegisterHomePageHooks();
  qzrRegisterMenuViewControllerHooks();
  qzrRegisterZXCenterIphoneHooks();
}

// The mobile-number login page and the settings views made by class name.
void registerShellLoginAndSettings() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrUISysLoginViewController", shellPageFactory<qzrUISysLoginViewController>(),
                      "QZRUIBaseViewController");
  // Static, so no login page has to exist for its hooks to be in place.
  qzrUISysLoginViewController::registerHooks();
  registry.addBuiltin("qzrUIBaseSetView", shellPageFactory<qzrUIBaseSetView>(), "QZRUIBaseView");
  // create() is essential here: it joins the view to the trading link. With shellPageFactory the
  // view would open and send, but would not receive the server's answer.
  registry.addBuiltin("qzrSendToFriendView",
                      [] { return std::static_pointer_cast<sys::Object>(qzrSendToFriendView::create()); },
                      "qzrUIBaseSetView");
  registry.addBuiltin("qzrBaseSetViewController", shellPageFactory<qzrBaseSetViewController>(),
                      "QZRUIBaseViewController");
  // Plain construction is enough for the system and server settings views: they apply their form
  // in setFrame() and join no link. Their parent name matches their C++ base, qzrUIBaseSetView.
  registry.addBuiltin("qzrSystemSettingView", shellPageFactory<qzrSystemSettingView>(), "qzrUIBaseSetView");
  registry.addBuiltin("qzrServerSettingView", shellPageFactory<qzrServerSettingView>(), "qzrUIBaseSetView");
  registry.addBuiltin("qzrHQSetView", shellPageFactory<qzrHQSetView>(), "qzrUIBaseSetView");
  registry.addBuiltin("qzrKLineSetView", shellPageFactory<qzrKLineSetView>(), "qzrUIBaseSetView");
  registry.addBuiltin("qzrCheckServerListView", shellPageFactory<qzrCheckServerListView>(), "qzrUIBaseSetView");
  // The spellings "Delect" here and "Delet" below are part of the names. A lookup has to use the
  // same letters, so correcting one side alone would break it.
  registry.addBuiltin("qzrUIAddOrDelectServerViewController", shellPageFactory<qzrUIAddOrDelectServerViewController>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrAddOrDeletServerView",
                      [] { return std::static_pointer_cast<sys::Object>(qzrAddOrDeletServerView::create()); },
                      "QZRUIBaseView");
}

// Registers the shell's bars, grids and start page, then lets the other shell modules and the two
// helpers above add theirs, and finally prepares start-up. It runs inside the call_once of
// qzrRegisterShellClasses(), so it has no guard of its own against being run twice.
void registerShellOwnClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("QZRUIToolBarView",
                      [] { return std::static_pointer_cast<sys::Object>(QZRUIToolBarView::create()); },
                      "QZRUIBaseView");
  // The item's constructor takes arguments, so shellPageFactory does not fit. An item made by name
  // starts with empty texts, a null pointer and a weak pointer that refers to nothing; whoever
  // makes it has to fill it in.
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
  registry.addBuiltin("qzrUINineGridView",
                      [] { return std::static_pointer_cast<sys::Object>(qzrUINineGridView::create()); }, "UIView");
  registry.addBuiltin("qzrNineCellView",
                      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<qzrNineCellView>()); },
                      "UIView");
  qzrRegisterToolbarMoreView();
  // The push object and the push-news receive-window pages.
  qzrRegisterPushDataObj();
  qzrRegisterRMQESettingClasses();
  // Only sets up the holder of the shared profile. getShareInstance() is not called, so the
  // profile can still be read later, by the start-up step below.
  QZRTabBarProfile::registerSharedInstance();
  qzrRegisterInitReportMarketMenuHooks();
  registerShellFunctionPages();
  registerShellLoginAndSettings();
  qzrRegisterServiceCenterClasses();
  // The server-list step of start-up makes the start-up request object and loads the
  // tab-bar profile.
  QZRAppObj::setStartupRequestMaker([] {
    // Called for its effect of making the shared object; the result is not needed.
    QZRInitReportMarketMenu::getShareInstance();
    // Both tests look without creating anything. The profile is loaded here only when the service
    // object exists and no profile is held yet, so one that is already in use is not read again
    // and its items are not replaced under the tab bar.
    if (QZRAppObjService::existing() && !QZRTabBarProfile::existingShareInstance()) {
      QZRTabBarProfile::getShareInstance()->LoadTabBarItem();
    }
  });
  QZRAppObjService::install();
}

}  // namespace

void qzrRegisterShellClasses() {
  static std::once_flag once;
  // Later calls return without doing anything, and a call from another thread waits until the
  // first has finished. If a registration throws, the flag stays unset and the next call starts
  // again from the top. Nothing called in here may call qzrRegisterShellClasses() itself: entering
  // the same flag again would deadlock.
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_shell");
    // The linked libraries register first and the shell last, so their entries are already in
    // place when the shell's own registration and start-up hooks run. A further library belongs in
    // this group, before registerShellOwnClasses().
    qzrRegisterQuotesClasses();
    qzrRegisterWebClasses();
    qzrRegisterTradeClasses();
    qzrRegisterMarginClasses();
    qzrRegisterFundClasses();
    registerShellOwnClasses();
  });
}
