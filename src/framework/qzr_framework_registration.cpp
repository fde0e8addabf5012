// Everything the page framework registers, in one place: adding a page class of this
// library is adding a line here.
#include "framework/qzr_framework_registration.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "comm/qzr_comm_registration.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_base_title_view_old.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/ui_registration.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/navigation_controller.h"

namespace {

template <class T>
sys::ClassRegistry::Factory factoryOf() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

void registerPageClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("QZRUIBaseViewController", factoryOf<QZRUIBaseViewController>(), "UIViewController");
  registry.addBuiltin("qzrUIFuctionListViewController", factoryOf<qzrUIFuctionListViewController>(),
                      "QZRUIBaseViewController");
  // The document page has one shared instance (getShareInstance); it is not made by name.
  registry.addBuiltin("qzrUIDocumentViewController", nullptr, "QZRUIBaseViewController");
  registry.addBuiltin("qzrUIEmptyPopViewController", factoryOf<qzrUIEmptyPopViewController>(), "UIViewController");
  registry.addBuiltin("qzrUINavigationController", nullptr, "UINavigationController");
}

// The base page's operations other parts reach by name, and the setters the message hub
// calls by name on the pages it opens.
void registerBasePageHooks() {
  using Page = QZRUIBaseViewController;
  const std::string cls = "QZRUIBaseViewController";
  sys::Hooks::addBuiltin<Page>(cls, "OnReturnBack", [](Page& p) { p.OnReturnBack(); });
  sys::Hooks::addBuiltin<Page>(cls, "OnMore", [](Page& p) { p.OnMore(); });
  sys::Hooks::addBuiltin<Page>(cls, "LoadLayoutView", [](Page& p) { p.LoadLayoutView(); });
  sys::Hooks::addBuiltin<Page>(cls, "ShowHelperImageView", [](Page& p) { p.ShowHelperImageView(); });
  sys::Hooks::addBuiltin<Page>(cls, "PopViewControllerDismiss", [](Page& p) { p.PopViewControllerDismiss(); });
  sys::Hooks::addBuiltin<Page>(cls, "OnCloseKeybord", [](Page& p) { p.OnCloseKeybord(); });
  sys::Hooks::addBuiltin<Page>(cls, "SetToolbarHiddens:",
                               [](Page& p, const sys::Param& flag) { p.SetToolbarHiddens(flag.asInt() != 0); });
  sys::Hooks::addBuiltin<Page>(cls, "setNMsgType:", [](Page& p, const sys::Param& id) { p.setNMsgType(id.asInt()); });
  sys::Hooks::addBuiltin<Page>(cls, "setTitle:", [](Page& p, const sys::Param& text) {
    p.setTitle(text.isText() ? text.asText() : "(null)");
  });
  sys::Hooks::addBuiltin<Page>(cls, "setNsTitle:", [](Page& p, const sys::Param& text) { p.setNsTitle(text.asText()); });
  sys::Hooks::addBuiltin<Page>(cls, "setPStockInfo:", [](Page& p, const sys::Param& stock) {
    p.setPStockInfo(stock.asObject<qzrStockInfo>());
  });
  sys::Hooks::addBuiltin<Page>(cls, "setPParentVC:", [](Page& p, const sys::Param& parent) {
    p.setPParentVC(parent.asObject<ui::ViewController>());
  });
  sys::Hooks::addBuiltin<Page>(cls, "setQzrDelegate:",
                               [](Page& p, const sys::Param& d) { p.setQzrDelegate(d.asObject<sys::Object>()); });
  sys::Hooks::addBuiltin<Page>(cls, "OnShowPhoneList:", [](Page& p, const sys::Param& number) {
    p.OnShowPhoneList(number.isText() ? std::optional<std::string>(number.asText()) : std::nullopt);
  });
}

// The web-data object's own initialisation hook, until the web library registers the real
// object: no page can be swiped back.
void registerWebDataStandInHooks() {
  sys::Hooks::addBuiltin("qzrHTTPData", "qzrInitWithRootViewController:", [](sys::Object&, const sys::Param& nav) {
    if (auto controller = nav.asObject<ui::NavigationController>()) controller->setInteractivePopGestureEnabled(false);
  });
}

}  // namespace

void qzrRegisterFrameworkClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_framework");
    qzrRegisterCommServices();
    ui::registerPlatformUiClasses();
    registerPageClasses();
    registerBasePageHooks();
    registerWebDataStandInHooks();
    qzrSetTitleBarCloseAction(&QZRUIBaseViewController::closeTopPageFromTitleBar);
    // Every web view's page alerts and confirms (service pages, articles, F10, information)
    // show in the message box over their page, titled after the host of a page not the
    // client's own.
    qzrInstallScriptPanels(qzrmsg::isOwnPageDialog);
  });
}
