#include "framework/qzr_msg_host.h"

#include <algorithm>
#include <map>

#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"

namespace qzrmsg {
namespace {

struct Identity {
  int32_t kind = 0;
  std::optional<std::string> type;
};

struct HostState {
  std::weak_ptr<ui::NavigationController> current;
  std::vector<std::pair<int32_t, NavPtr>> tabs;
  std::weak_ptr<ui::TabBarController> tabBar;
  SidePanels panels;
  std::function<void(bool)> sidePop;
  std::function<void(bool, bool)> menuBar;
  std::function<void(const sys::Param&)> toolBar;
  int32_t port = 0;
  // Page identity and pop-overs are kept beside the pages, keyed by the page's address
  // and checked against a weak reference so a new page at the same address starts clean.
  std::map<const ui::ViewController*, std::pair<std::weak_ptr<ui::ViewController>, Identity>> identity;
  std::map<const ui::ViewController*, std::pair<std::weak_ptr<ui::ViewController>, std::shared_ptr<ui::PopoverController>>>
      popovers;
  std::vector<std::weak_ptr<ui::ViewController>> history;
};

HostState& state() {
  static HostState s;
  static const bool registered = [] {
    sys::SharedReset::add("qzrmsg::host", [] { reset(); });
    return true;
  }();
  (void)registered;
  return s;
}

PagePtr sharedOf(const ui::ViewController* page) {
  if (!page) return nullptr;
  return std::dynamic_pointer_cast<ui::ViewController>(const_cast<ui::ViewController*>(page)->shared_from_this());
}

Identity* identityOf(const ui::ViewController& page) {
  auto& map = state().identity;
  auto it = map.find(&page);
  if (it == map.end()) return nullptr;
  if (it->second.first.expired()) {
    map.erase(it);
    return nullptr;
  }
  return &it->second.second;
}

Identity& identityFor(ui::ViewController& page) {
  if (auto* id = identityOf(page)) return *id;
  auto& slot = state().identity[&page];
  slot.first = sharedOf(&page);
  slot.second = Identity{};
  return slot.second;
}

// Show types match unless one reads -1; 0 and -2 match any; else equal ignoring case.
bool typesMatch(std::string_view a, std::string_view b) {
  int ia = sys::intValue(a), ib = sys::intValue(b);
  if (ia == -1 || ib == -1) return false;
  if (ia == 0 || ia == -2 || ib == 0 || ib == -2) return true;
  return sys::equalsIgnoreCase(a, b);
}

}  // namespace

// ---- shell state ---------------------------------------------------------------------------

NavPtr currentNav() { return state().current.lock(); }
void setCurrentNav(const NavPtr& nav) { state().current = nav; }

void setTabs(std::vector<std::pair<int32_t, NavPtr>> tabs, std::shared_ptr<ui::TabBarController> tabBar) {
  state().tabs = std::move(tabs);
  state().tabBar = tabBar;
}

NavPtr getNavController(int32_t pageId) {
  if (pageId != kQzrTabCurrent && pageId != kQzrTabPresented) {
    for (auto& [id, nav] : state().tabs) {
      if (id == pageId || (pageId == kQzrTabService && id == kQzrTabService2)) return nav;
    }
  }
  return currentNav();
}

int32_t pageIdOf(const ui::NavigationController* nav) {
  for (auto& [id, tab] : state().tabs)
    if (tab.get() == nav) return id;
  return 0;
}

void didSelectNavController(int32_t pageId) {
  auto& s = state();
  for (std::size_t i = 0; i < s.tabs.size(); ++i) {
    if (s.tabs[i].first != pageId) continue;
    s.current = s.tabs[i].second;
    if (auto bar = s.tabBar.lock()) bar->setSelectedViewController(s.tabs[i].second.get());
    return;
  }
}

void selectTabIndex(long index) {
  auto& s = state();
  if (index < 0 || index >= static_cast<long>(s.tabs.size())) return;
  didSelectNavController(s.tabs[static_cast<std::size_t>(index)].first);
}

SidePanels& sidePanels() { return state().panels; }
void setSidePanelPop(std::function<void(bool)> fn) { state().sidePop = std::move(fn); }
void sidePanelPop(bool animated) {
  if (state().sidePop) state().sidePop(animated);
}

PagePtr appTopViewController() {
  auto& s = state();
  if (auto bar = s.tabBar.lock()) {
    if (auto* nav = dynamic_cast<ui::NavigationController*>(bar->selectedViewController()))
      return sharedOf(nav->topViewController());
    if (auto* more = bar->moreNavigationController()) return sharedOf(more->topViewController());
  }
  return nullptr;
}

PagePtr topPage() {
  if (auto nav = currentNav())
    if (auto* top = nav->topViewController()) return sharedOf(top);
  return appTopViewController();
}

void setMenuBarHiddenHandler(std::function<void(bool, bool)> fn) { state().menuBar = std::move(fn); }
void setMenuBarHidden(bool hidden, bool animated) {
  if (state().menuBar) state().menuBar(hidden, animated);
}

void setToolBarReloader(std::function<void(const sys::Param&)> fn) { state().toolBar = std::move(fn); }
bool reloadToolBar(const sys::Param& param) {
  if (!state().toolBar) return false;
  state().toolBar(param);
  return true;
}

bool isPad() { return ui::Device::current().isPad(); }

// ---- loopback server and outside URLs ------------------------------------------------------

int32_t localServerPort() { return state().port; }
void setLocalServerPort(int32_t port) { state().port = port; }

std::string localHttpUrl(std::string_view path) {
  if (path.size() >= 7 && sys::equalsIgnoreCase(path.substr(0, 7), "http://")) return std::string(path);
  std::string url = "http://127.0.0.1:" + std::to_string(localServerPort());
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

bool isAllowedOutsideScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme = sys::toLower(url.substr(0, colon));
  for (char c : scheme) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto") return true;
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    if (const auto* schemes = config->pDict().is_object() ? &config->pDict() : nullptr) {
      auto it = schemes->find("qzrAppSchemes");
      if (it != schemes->end() && it->is_string()) {
        for (auto& s : sys::split(it->get<std::string>(), "|"))
          if (!s.empty() && sys::equalsIgnoreCase(sys::trimWhitespace(s), scheme)) return true;
      }
    }
  }
  return false;
}

bool openOutsideURL(const std::string& url) {
  if (!isAllowedOutsideScheme(url)) {
    qzrWriteLog("refused to open an outside address of an unknown scheme", qzrLogMask() & kQzrLogToFile);
    return false;
  }
  return ui::Application::shared().openURL(url);
}

// ---- page identity, history, find-or-create ------------------------------------------------

bool isPageOfClass(const ui::ViewController& page, std::string_view className) {
  auto name = page.className();
  return name == className || sys::ClassRegistry::shared().isSubclassOf(name, className);
}

PagePtr createPage(std::string_view className) {
  return std::dynamic_pointer_cast<ui::ViewController>(sys::ClassRegistry::shared().create(className));
}

void setVcShowKind(ui::ViewController& page, int32_t kind) { identityFor(page).kind = kind; }
int32_t getVcShowKind(const ui::ViewController& page) {
  auto* id = identityOf(page);
  return id ? id->kind : 0;
}
void setVcShowType(ui::ViewController& page, std::string type) { identityFor(page).type = std::move(type); }
std::optional<std::string> getVcShowType(const ui::ViewController& page) {
  auto* id = identityOf(page);
  return id ? id->type : std::nullopt;
}

bool isKindofVcKind(const ui::ViewController& page, int32_t kind, std::string_view type) {
  if (getVcShowKind(page) != kind) return false;
  return typesMatch(type, getVcShowType(page).value_or(""));
}

std::vector<PagePtr> pageHistory() {
  std::vector<PagePtr> out;
  for (auto& w : state().history)
    if (auto p = w.lock()) out.push_back(p);
  return out;
}

void historyRemove(const ui::ViewController* page) {
  auto& h = state().history;
  h.erase(std::remove_if(h.begin(), h.end(),
                         [&](const std::weak_ptr<ui::ViewController>& w) {
                           auto p = w.lock();
                           return !p || p.get() == page;
                         }),
          h.end());
}

void historyAppend(const PagePtr& page) {
  if (page) state().history.push_back(page);
}

void historyClear() { state().history.clear(); }

void pushPage(const NavPtr& nav, const PagePtr& page, bool animated) {
  if (!nav || !page) return;
  if (getVcShowType(*page).value_or("") != "-3") {
    historyRemove(page.get());
    historyAppend(page);
  }
  nav->pushViewController(page, animated);
}

void setStack(const NavPtr& nav, std::vector<PagePtr> stack) {
  if (nav) nav->setViewControllers(std::move(stack), false);
}

PagePtr findOrCreate(std::string_view className, int32_t showKind, std::string_view showType, bool& isNew, bool keep,
                     const PagePtr& spare) {
  if (!sys::ClassRegistry::shared().has(className)) return nullptr;
  isNew = true;
  if (sidePanels().sideToClose == 0) {
    NavPtr nav = getNavController(showKind);
    if (nav) {
      didSelectNavController(pageIdOf(nav.get()));
      auto stack = nav->viewControllers();
      for (std::size_t i = stack.size(); i-- > 1;) {
        auto& page = stack[i];
        if (!isPageOfClass(*page, className) || !isKindofVcKind(*page, showKind, showType)) continue;
        PagePtr found = page;
        stack.erase(stack.begin() + static_cast<long>(i));
        if (!keep && found->className() != "qzrUIFenShiViewController_iphone") {
          historyRemove(found.get());
          setStack(nav, std::move(stack));
          break;
        }
        stack.push_back(found);
        setStack(nav, std::move(stack));
        isNew = false;
        return found;
      }
    }
  }
  PagePtr page = (spare && sys::equalsIgnoreCase(className, "QZRUserStockDetailViewController")) ? spare
                                                                                                 : createPage(className);
  if (!page) return nullptr;
  setVcShowKind(*page, showKind);
  setVcShowType(*page, std::string(showType));
  return page;
}

// ---- base-page operations ------------------------------------------------------------------

void set(ui::ViewController& page, std::string_view setter, sys::Param a, sys::Param b, sys::Param c) {
  std::vector<sys::Param> args{std::move(a), std::move(b), std::move(c)};
  if (sys::perform(page, setter, args)) return;
  if (setter == "setTitle:" || setter == "SetTitle:") page.setTitle(args[0].asText());
}

std::optional<sys::Param> call(ui::ViewController& page, std::string_view op, sys::Param a, sys::Param b) {
  return sys::perform(page, op, {std::move(a), std::move(b)});
}

bool isBasePage(const ui::ViewController& page) { return isPageOfClass(page, "QZRUIBaseViewController"); }

namespace {
void presentPopover(ui::ViewController& top, const PagePtr& page, gfx::Rect rect, unsigned arrows) {
  if (!page) return;
  popoverDismiss(top);
  auto popover = std::make_shared<ui::PopoverController>(page);
  popover->setPopoverContentSize(rect.size);
  page->setPreferredContentSize(rect.size);
  setVcShowKind(*page, kQzrTabPresented);
  ui::View* view = top.viewIfLoaded();
  if (!view || !popover->presentPopoverFromRect(rect, view, arrows, true)) {
    qzrWriteLog(qzrErrorLogHead(__FILE__, __func__, __LINE__) + "PopViewController refused",
                qzrLogMask() & kQzrLogToFile);
    return;
  }
  state().popovers[&top] = {sharedOf(&top), popover};
}
}  // namespace

void popoverWithoutArrow(ui::ViewController& top, const PagePtr& page, gfx::Rect rect) {
  presentPopover(top, page, rect, ui::PopoverArrowDirectionNone);
}

void popoverWithArrow(ui::ViewController& top, const PagePtr& page, gfx::Rect rect) {
  presentPopover(top, page, rect, ui::PopoverArrowDirectionAny);
}

PagePtr openPopoverContent(ui::ViewController& page) {
  auto& map = state().popovers;
  auto it = map.find(&page);
  if (it == map.end() || it->second.first.expired() || !it->second.second->isPopoverVisible()) return nullptr;
  return sharedOf(it->second.second->contentViewController());
}

void popoverDismiss(ui::ViewController& page) {
  auto& map = state().popovers;
  auto it = map.find(&page);
  if (it == map.end()) return;
  auto popover = it->second.second;
  map.erase(it);
  if (popover->isPopoverVisible()) popover->dismissPopoverAnimated(false);
}

void setParentVC(ui::ViewController& page, ui::ViewController* parent) {
  set(page, "setPParentVC:", parent ? sys::Param(sharedOf(parent)) : sys::Param());
}

void setHidesBottomBar(ui::ViewController& page, bool hide) {
  page.setHidesBottomBarWhenPushed(hide);
  call(page, "SetToolbarHiddens:", hide);
}

void showMessage(const std::string& text) {
  auto alert = std::make_shared<ui::AlertView>("提示信息", text, std::weak_ptr<ui::AlertViewDelegate>(), "确定");
  alert->show();
}

void showQuestion(const std::string& text, std::function<void(long)> done, const std::string& title) {
  auto alert = std::make_shared<ui::AlertView>(title, text, std::weak_ptr<ui::AlertViewDelegate>(), "确定",
                                               std::vector<std::string>{"取消"});
  alert->setCompletion(std::move(done));
  alert->show();
}

std::optional<sys::Param> classCall(std::string_view className, std::string_view op, std::vector<sys::Param> args) {
  auto fn = sys::Hooks::find(className, op);
  if (!fn) return std::nullopt;
  static sys::Object classObject;
  return (*fn)(classObject, args);
}

void reset() {
  auto& s = state();
  s = HostState{};
}

}  // namespace qzrmsg
