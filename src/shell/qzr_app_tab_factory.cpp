/*
 * Builds the tablet's tab stacks from the shared tab-bar profile. makeTabBarViewController asks
 * GetTabBarViewController for a stack per entry; that tries the per-build hook first and otherwise
 * gets a page and its kind of wrapping from appTabPageOf. Pages are created by class name and
 * filled through named setters, so a class that is not built gives a null page, and the null
 * travels back until the entry is dropped. The profile must therefore be filled before the call,
 * and the call may shorten it.
 */
#include "shell/qzr_app_tab_factory.h"

#include <cstdint>
#include <string>
#include <vector>

#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_menu_view_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar_item.h"

namespace {

// How a tab page is wrapped: the framework's navigation controller (optionally carrying the
// page ID) or the platform's plain one.
enum class AppTabWrap { App, AppWithID, Plain };

constexpr const char* kAppTabHiddenMenus = "1|12|5|10|13";
constexpr const char* kAppTabServiceProfile = "qzrTableSystemSetting";

// A null page means that the entry yields no tab, whatever the wrap says. The default wrap lets
// table rows that name just a page get the framework's controller without a page ID.
struct AppTabPage {
  std::shared_ptr<ui::ViewController> page;
  AppTabWrap wrap = AppTabWrap::App;
};

void appTabTitle(ui::ViewController& page, const QZRPageInfoItem& item) {
  qzrmsg::set(page, "setTitle:", item.nsPageName);
}

// The two numbers are set before the title and come from the table row, not from the entry; the
// entry supplies the title alone.
std::shared_ptr<ui::ViewController> appTabReport(int transType, int32_t pageType, const QZRPageInfoItem& item) {
  auto page = qzrmsg::createPage("QZRUIReportViewController");
  if (!page) return nullptr;
  qzrmsg::set(*page, "setNTransType:", transType);
  qzrmsg::set(*page, "setNPageType:", pageType);
  appTabTitle(*page, item);
  return page;
}

// A titled page of a class; none when the class is not built.
std::shared_ptr<ui::ViewController> appTabTitled(const char* className, const QZRPageInfoItem& item) {
  auto page = qzrmsg::createPage(className);
  if (page) appTabTitle(*page, item);
  return page;
}

// A titled page with show type "-3" in a plain navigation controller.
AppTabPage appTabPlain(const char* className, const QZRPageInfoItem& item) {
  auto page = appTabTitled(className, item);
  if (page) setVcShowType(*page, "-3");
  return {page, AppTabWrap::Plain};
}

// Maps the page ID to a page and its wrapping. An unknown ID gives an empty result, which the
// caller treats like a class that could not be created.
AppTabPage appTabPageOf(const QZRPageInfoItem& item) {
  switch (item.nPageID) {
    case 0x1: return {appTabReport(1, 0x1, item)};
    case 0x4: return {appTabReport(0, 0x4, item)};
    case 0x8000: return {appTabReport(1, 0x8000, item)};
    case 0x100: return {appTabTitled("qzrUITradeViewController_iPad", item)};
    case 0x101: return {appTabTitled("qzrUIRZRQTradeViewController_iPad", item)};
    case 0x1000: return {appTabTitled("qzrZXCenterViewController", item)};
    case 0x1001: return appTabPlain("qzrUIDVQViewController", item);
    case 0x1010: return appTabPlain("qzrUITQViewController", item);
    case 0x4000: return {appTabTitled("qzrUIServiceCenterViewController_iPad", item)};
    case 0x10000: return {appTabTitled("qzrUIDVQSWebVC", item)};
    case 0x1002:
    case 0x1005:
    case 0x10008:
    // These four IDs share a bare base page without a title, so their entries still keep a place
    // in the strip.
    case 0x10013: return {qzrmsg::createPage("QZRUIBaseViewController")};
    case 0x10001: return {qzrmsg::createPage("qzrHomePageViewController_iphone"), AppTabWrap::AppWithID};
    case 0x10002: {
      auto page = qzrmsg::createPage("qzrMenuViewController_iphone");
      if (page) {
        // This title is fixed; the entry's own name is not used for the page.
        qzrmsg::set(*page, "setTitle:", std::string("综合排名"));
        if (auto* menu = dynamic_cast<qzrMenuViewController_iphone*>(page.get()))
          menu->setNsHiddenMenuID(kAppTabHiddenMenus);
      }
      return {page, AppTabWrap::AppWithID};
    }
    case 0x10003: return {qzrmsg::createPage("qzrZXCenterViewController_iphone"), AppTabWrap::AppWithID};
    case 0x10004: {
      auto page = qzrmsg::createPage("qzrNineCellViewController");
      // The page may be null here: the cast then gives null too, the grid step is skipped and the
      // null page is returned as usual.
      auto* grid = dynamic_cast<qzrNineCellViewController*>(page.get());
      // The title depends on the grid having been applied; otherwise the page keeps the title it
      // was created with.
      if (grid && qzrMainTabFactory::applyTradeGrid(*grid)) grid->setNsTitle("委托交易");
      return {page, AppTabWrap::AppWithID};
    }
    case 0x10006: {
      auto page = qzrmsg::createPage("qzrUIServiceCenterViewController");
      if (page) {
        qzrmsg::set(*page, "setNsProfileName:", std::string(kAppTabServiceProfile));
        // The title comes from pRev1 rather than the page name, and an empty pRev1 leaves the
        // page's own title in place.
        if (!item.pRev1.empty()) qzrmsg::set(*page, "setTitle:", item.pRev1);
        qzrmsg::set(*page, "setNMsgType:", 5801);
      }
      return {page, AppTabWrap::AppWithID};
    }
    default: return {};
  }
}

}  // namespace

std::vector<std::shared_ptr<ui::NavigationController>> qzrAppTabFactory::makeTabBarViewController() {
  std::vector<std::shared_ptr<ui::NavigationController>> tabs;
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (!profile || !profile->HaveTabBarItem()) return tabs;
  // An entry whose page this build cannot make leaves the profile too, so the drawn strip,
  // the tab indexes and the page-ID lookups stay in line with the tabs that exist.
  auto& items = profile->ayTabBarItem;
  // Stacks are collected in the same pass that drops entries, so both lists end with equal length.
  // Of three entries whose second yields no stack, two entries and two stacks remain. The list
  // belongs to the shared profile, so a dropped entry is also gone for a later call.
  std::erase_if(items, [&](const std::shared_ptr<QZRPageInfoItem>& item) {
    if (!item) return true;
    auto nav = GetTabBarViewController(0, item, 1);
    if (!nav) return true;
    tabs.push_back(std::move(nav));
    return false;
  });
  return tabs;
}

std::shared_ptr<ui::NavigationController> qzrAppTabFactory::GetTabBarViewController(const sys::Param&,
                                                                                    const sys::Param& wParam,
                                                                                    const sys::Param& lParam) {
  auto item = wParam.asObject<QZRPageInfoItem>();
  if (!item || !lParam.isInt() || lParam.asInt() != 1) return nullptr;
  // A result from the hook is final. If it is not a navigation controller the cast gives null and
  // the entry yields no stack; the table is not tried. A hooked stack is returned as it is,
  // without the bar and tab-item steps at the end.
  if (auto hooked = qzrUIBaseVCOtherMsg::GetTabBarViewController(static_cast<int64_t>(item->nPageID), wParam, 1)) {
    return std::dynamic_pointer_cast<ui::NavigationController>(hooked);
  }
  auto made = appTabPageOf(*item);
  if (!made.page) return nullptr;
  std::shared_ptr<ui::NavigationController> nav;
  if (made.wrap == AppTabWrap::Plain) {
    nav = std::make_shared<ui::NavigationController>(made.page);
  } else {
    auto appNav = qzrUINavigationController::create(made.page);
    // Set while the type is still the framework's controller, because the variable returned below
    // has the platform's base type. Stacks wrapped as App or Plain get no page ID here.
    if (made.wrap == AppTabWrap::AppWithID) appNav->setNPageID(static_cast<int32_t>(item->nPageID));
    nav = appNav;
  }
  nav->setNavigationBarHidden(true, false);
  nav->setTabBarItem(CreateTabBarItem(*item));
  return nav;
}
