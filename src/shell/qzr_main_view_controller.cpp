/*
 * Turns tab-bar profile entries into navigation stacks and pages. Two switch tables keyed by page
 * ID do the work: one yields the root page of a new stack, the other a page pushed onto an
 * existing stack, and they set different titles and message types for some IDs. Pages are created
 * by class name and filled through named setters. On both paths a per-build hook runs before the
 * table and can replace it. Without a shared profile there are no tabs; without a configuration
 * the trade page gets only its cell size.
 */
#include "shell/qzr_main_view_controller.h"

#include <algorithm>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/sys/text.h"
#include "platform/ui/navigation_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_nine_grid_view.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar_item.h"

namespace {

constexpr int32_t kMainTabHome = 0x10001;
constexpr int32_t kMainTabMenu = 0x10002;
constexpr int32_t kMainTabInfo = 0x10003;
constexpr int32_t kMainTabNineCell = 0x10004;
constexpr int32_t kMainTabWeb = 0x10006;
constexpr int32_t kMainTabService = 0x10016;
constexpr const char* kMainTabWebPath = "service/index.htm";
constexpr const char* kMainTabServiceProfile = "qzrTableSystemSetting";

// Accepts a number stored as a number or as text. A missing key or another type gives 0, which
// applyTradeGrid replaces with its default.
int64_t mainTabConfigInt(const sys::Value& dict, const char* key) {
  auto it = dict.find(key);
  if (it == dict.end()) return 0;
  if (it->is_number()) return it->get<int64_t>();
  if (it->is_string()) return sys::longLongValue(it->get<std::string>());
  return 0;
}

// A page of a registered class with show type "-3" and the given show kind; none when the
// class is not built.
std::shared_ptr<ui::ViewController> mainTabPage(const char* className, int32_t showKind) {
  auto page = qzrmsg::createPage(className);
  if (!page) return nullptr;
  setVcShowKind(*page, showKind);
  setVcShowType(*page, "-3");
  return page;
}

// Returns a reference to one of its arguments. Callers pass a literal as fallback, so the result
// may refer to a temporary that dies with the calling statement; use it there and do not keep it.
const std::string& titleOr(const std::string& rev1, const std::string& fallback) {
  return rev1.empty() ? fallback : rev1;
}

// The web tab page: no tool bar, the service page on the loopback server.
void mainTabSetUpWebPage(ui::ViewController& page) {
  qzrmsg::set(page, "setNHasToolbar:", 0);
  qzrmsg::set(page, "setLocalWebURL:", qzrmsg::localHttpUrl(kMainTabWebPath));
}

// The page of a profile entry as a tab's root page; none outside the table.
std::shared_ptr<ui::ViewController> mainTabRootPage(const QZRPageInfoItem& item) {
  const auto id = static_cast<int32_t>(item.nPageID);
  std::shared_ptr<ui::ViewController> page;
  switch (id) {
    case kMainTabHome:
      return mainTabPage("qzrHomePageViewController_iphone", id);
    case kMainTabMenu:
      // The assignment sits inside the condition, so a class that cannot be created skips the
      // setters and the null pointer itself is returned.
      if ((page = mainTabPage("qzrMenuViewController_iphone", id))) {
        qzrmsg::set(*page, "setNMsgType:", 12002);
        qzrmsg::set(*page, "setTitle:", titleOr(item.pRev1, "其他市场"));
      }
      return page;
    case kMainTabInfo:
      if ((page = mainTabPage("qzrZXCenterViewController_iphone", id))) {
        qzrmsg::set(*page, "setNMsgType:", 10318);
        qzrmsg::set(*page, "setTitle:", titleOr(item.pRev1, "资讯中心"));
      }
      return page;
    case kMainTabNineCell:
      if ((page = mainTabPage("qzrNineCellViewController", id))) {
        qzrmsg::set(*page, "setNMsgType:", 12250);
        qzrmsg::set(*page, "setTitle:", titleOr(item.pRev1, "委托交易"));
        qzrMainTabFactory::applyTradeGrid(*page);
      }
      return page;
    case kMainTabWeb:
      if ((page = mainTabPage("qzrWebViewController", id))) {
        qzrmsg::set(*page, "setTitle:", titleOr(item.pRev1, "系统设置"));
        mainTabSetUpWebPage(*page);
      }
      return page;
    case kMainTabService:
      // The show kind is the web tab's 0x10006, not this entry's 0x10016. GetTabBarViewController
      // puts the same ID on the stack, so change the two together.
      if ((page = mainTabPage("qzrUIServiceCenterViewController", kMainTabWeb))) {
        qzrmsg::set(*page, "setNMsgType:", 5801);
        if (!item.pRev1.empty()) qzrmsg::set(*page, "setTitle:", item.pRev1);
        qzrmsg::set(*page, "setNsProfileName:", kMainTabServiceProfile);
      }
      return page;
    default:
      return nullptr;
  }
}

// The page of an entry pushed onto an existing stack; none for the home tab, the more tab
// and IDs outside the table.
std::shared_ptr<ui::ViewController> mainTabPushedPage(const QZRPageInfoItem& item) {
  const auto id = static_cast<int32_t>(item.nPageID);
  std::shared_ptr<ui::ViewController> page;
  switch (id) {
    case kMainTabMenu:
      if ((page = mainTabPage("qzrMenuViewController_iphone", id))) {
        qzrmsg::set(*page, "setNMsgType:", 12002);
        // The title is the entry's page name, with no fallback; the root table uses pRev1 or a
        // default.
        qzrmsg::set(*page, "setTitle:", item.nsPageName);
      }
      return page;
    case kMainTabInfo:
      if ((page = mainTabPage("qzrZXCenterViewController_iphone", id))) qzrmsg::set(*page, "setNMsgType:", 10318);
      return page;
    case kMainTabNineCell:
      if ((page = mainTabPage("qzrNineCellViewController", id))) {
        qzrmsg::set(*page, "setNMsgType:", 12250);
        qzrMainTabFactory::applyTradeGrid(*page);
      }
      return page;
    case kMainTabWeb:
      if ((page = mainTabPage("qzrWebViewController", id))) {
        qzrmsg::set(*page, "setTitle:", titleOr(item.pRev1, "系统设置"));
        mainTabSetUpWebPage(*page);
      }
      return page;
    case kMainTabService:
      if ((page = mainTabPage("qzrUIServiceCenterViewController", kMainTabWeb))) {
        // A pushed service page uses 10313 where the root page uses 5801, and gets no title here.
        qzrmsg::set(*page, "setNMsgType:", 10313);
        qzrmsg::set(*page, "setNsProfileName:", kMainTabServiceProfile);
      }
      return page;
    default:
      return nullptr;
  }
}

}  // namespace

bool qzrMainTabFactory::applyTradeGrid(ui::ViewController& page) {
  // A page of another class is left untouched. The cell size set next stays even when a later
  // check answers false.
  auto* grid = dynamic_cast<qzrNineCellViewController*>(&page);
  if (!grid) return false;
  grid->setFCellSize(60);
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->pDict().is_object()) return false;
  const sys::Value& dict = config->pDict();
  auto it = dict.find("QZRTradeGrid");
  if (it == dict.end() || !it->is_array() || it->empty()) return false;
  auto cells = qzrUINineGridView::cellTexts(*it);
  int64_t cols = mainTabConfigInt(dict, "qzrNineCol");
  if (cols < 1) cols = 3;
  int64_t rows = mainTabConfigInt(dict, "qzrNineRow");
  if (rows < 1) rows = 4;
  const auto count = static_cast<int64_t>(it->size());
  // Rounds up so a partly filled last row counts, with the configured rows as a minimum. With 3
  // columns and 4 rows, 14 cells need (14 + 2) / 3 = 5 rows, so 5 is used; 7 cells need 3, so 4
  // stays.
  rows = std::max((count + cols - 1) / cols, rows);
  grid->setNCol(cols);
  grid->setNRow(rows);
  grid->setPAyNineCell(std::move(cells));
  return true;
}

std::vector<std::shared_ptr<ui::NavigationController>> qzrMainTabFactory::makeTabBarViewController() {
  std::vector<std::shared_ptr<ui::NavigationController>> tabs;
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (!profile || !profile->HaveTabBarItem()) return tabs;
  for (const auto& item : profile->ayTabBarItem) {
    if (auto nav = GetTabBarViewController(0, item, 1)) tabs.push_back(std::move(nav));
  }
  return tabs;
}

std::shared_ptr<ui::NavigationController> qzrMainTabFactory::GetTabBarViewController(const sys::Param& msgType,
                                                                                     const sys::Param& wParam,
                                                                                     const sys::Param& lParam) {
  auto item = wParam.asObject<QZRPageInfoItem>();
  if (!item || !lParam.isInt() || lParam.asInt() != 1) return nullptr;
  if (auto hooked = qzrUIBaseVCOtherMsg::GetTabBarViewController(msgType, wParam, lParam)) {
    // A controller from the hook is final: if it is not a navigation stack, the cast gives null
    // and the entry gets no tab, with no return to the table.
    return std::dynamic_pointer_cast<ui::NavigationController>(hooked);
  }
  auto page = mainTabRootPage(*item);
  if (!page) return nullptr;
  auto nav = qzrUINavigationController::create(page);
  const auto id = static_cast<int32_t>(item->nPageID);
  // A service stack carries the web tab's ID, so a search for 0x10016 would not match it.
  nav->setNPageID(id == kMainTabService ? kMainTabWeb : id);
  nav->setNavigationBarHidden(true, false);
  nav->setTabBarItem(CreateTabBarItem(*item));
  return nav;
}

void qzrMainTabFactory::addViewController(const std::shared_ptr<QZRPageInfoItem>& item,
                                          const std::shared_ptr<ui::NavigationController>& nav) {
  // The hook runs before the null checks, so it may receive an empty stack, and it gets null in
  // place of the entry. When it answers true, nothing is pushed here.
  if (qzrUIBaseVCOtherMsg::addViewController(nullptr, nav)) return;
  if (!item || !nav) return;
  if (auto page = mainTabPushedPage(*item)) nav->pushViewController(page, false);
}
