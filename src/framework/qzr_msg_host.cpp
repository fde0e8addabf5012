/*
 * Gives the message hub one set of free functions for the navigation stacks, side panels, local
 * page server, pages and pop-overs, so that its code need not reach the shell classes itself. What
 * must outlast a call sits in a single HostState: callbacks, the server port, pop-overs of
 * non-base pages and the log of unlisted calls. Pages are driven by setter or operation name: the
 * call is checked against the hub's table, tried directly on a base page, then handed to
 * sys::perform. Callbacks have to be installed before the functions that use them do anything, and
 * reset() puts the whole state back to its defaults.
 */
#include "framework/qzr_msg_host.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_utility.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_tables.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"

namespace qzrmsg {
namespace {

// Callbacks start empty and the port at 0, so each reader has to cope with nothing having been
// installed yet.
struct HostState {
  std::function<void(bool)> sidePop;
  std::function<void(const sys::Param&)> toolBar;
  int32_t port = 0;
  // Kept apart from the port because a stopped server leaves its last port behind; the two answer
  // different questions.
  bool serverRunning = false;
  // Pop-overs shown by pages, keyed by the page's address and checked against a weak
  // reference so a new page at the same address starts clean.
  std::map<const ui::ViewController*, std::pair<std::weak_ptr<ui::ViewController>, std::shared_ptr<ui::PopoverController>>>
      popovers;
  std::vector<std::string> undeclared;  // "class name" of calls the hub's table does not list
  MessageWatcher watcher;
};

// Everything here goes through this one accessor, so reset() can replace the contents without
// leaving another copy behind.
HostState& state() {
  static sys::SharedState<HostState> s("qzrmsg::host");
  return s.get();
}

// Turns a borrowed pointer into an owning one. The const_cast is needed because shared_from_this()
// on a const object yields a pointer to const, which PagePtr cannot hold. The page must already be
// owned by a shared pointer.
PagePtr sharedOf(const ui::ViewController* page) {
  if (!page) return nullptr;
  return std::dynamic_pointer_cast<ui::ViewController>(const_cast<ui::ViewController*>(page)->shared_from_this());
}

// A page that is itself a navigation controller answers for itself, before its own parent stack is
// asked; otherwise the result is the stack holding the page, or null when it is in none.
NavPtr navOf(const PagePtr& page) {
  if (!page) return nullptr;
  if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(page)) return nav;
  if (auto* nav = page->navigationController())
    return std::dynamic_pointer_cast<ui::NavigationController>(nav->shared_from_this());
  return nullptr;
}

}  // namespace

// ---- shell state ---------------------------------------------------------------------------

NavPtr currentNav() { return qzrCurrentNavigationController(); }
NavPtr getNavController(int32_t pageId) { return qzrMainViewController::getNavController(pageId); }
int32_t pageIdOf(const ui::NavigationController* nav) { return qzrPageIDOf(nav); }
void didSelectNavController(int32_t pageId) { qzrMainViewController::didSelectNavController(pageId); }

void selectTabIndex(long index) {
  // By index: the tablet's tab stacks carry no page type of their own.
  if (auto root = qzrRootTabBarController()) root->didSelectItemByIndex(index, {});
}

int sideToClose() { return qzrSideToClose(); }
bool sidePanelIgnoresTouch() {
  auto root = qzrRootTabBarController();
  return root && root->IgnoredTouch();
}
// With no root controller the panel counts as closed, so callers need no separate check before the
// shell is built.
bool sidePanelClosed() {
  auto root = qzrRootTabBarController();
  return !root || root->wasClosed();
}
NavPtr leftPanelNav() {
  auto root = qzrRootTabBarController();
  return root ? navOf(root->leftVC()) : nullptr;
}
// Side 4 picks the right panel's stack and side 2 the left one's; with another value no panel is
// taken as open and the answer is null.
NavPtr openPanelNav() {
  auto root = qzrRootTabBarController();
  if (!root) return nullptr;
  int side = root->getSideToClose();
  if (side == 4) return navOf(root->rightVC());
  if (side == 2) return navOf(root->leftVC());
  return nullptr;
}
void setSidePanelPop(std::function<void(bool)> fn) { state().sidePop = std::move(fn); }
void sidePanelPop(bool animated) {
  if (state().sidePop) state().sidePop(animated);
}

PagePtr appTopViewController() {
  auto root = qzrRootTabBarController();
  return root ? root->GetTopViewController() : nullptr;
}

// The current stack's top page wins; the root controller is asked only when there is no current
// stack or it is empty.
PagePtr topPage() {
  if (auto nav = currentNav())
    if (auto* top = nav->topViewController()) return sharedOf(top);
  return appTopViewController();
}

void setMenuBarHidden(bool hidden, bool animated) { qzrSetMenuBarHidden(hidden, animated); }

void setToolBarReloader(std::function<void(const sys::Param&)> fn) { state().toolBar = std::move(fn); }
// The result tells the caller whether a reloader was installed, not whether the reload succeeded.
bool reloadToolBar(const sys::Param& param) {
  if (!state().toolBar) return false;
  state().toolBar(param);
  return true;
}

bool isPad() { return ui::isPad(); }

// ---- loopback server and outside URLs ------------------------------------------------------

int32_t localServerPort() { return state().port; }
// A port of 0 or below is stored but marks the server as not running, so one call covers both a
// start and a failed start.
void setLocalServerPort(int32_t port) {
  state().port = port;
  state().serverRunning = port > 0;
}
// Leaves the port in place: localHttpUrl() goes on building addresses with it, while
// localServerRunningPort() drops to 0 and isOwnPageAddress() stops accepting them.
void setLocalServerStopped() { state().serverRunning = false; }
int32_t localServerRunningPort() { return state().serverRunning ? state().port : 0; }

std::string localHttpUrl(std::string_view path) {
  if (path.substr(0, 4) == "http") return std::string(path);
  std::string url = "http://127.0.0.1:" + std::to_string(localServerPort());
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

namespace {

// Tells whether a file URL's path lies strictly inside the resource or home directory. The test
// compares path components, not text: with a root of /app, the file /app2/x is "../app2/x"
// relative to it and is refused, though the strings share a prefix.
bool isApplicationFile(std::string_view urlPath) {
  const std::string decoded = sys::percentDecode(urlPath).value_or(std::string(urlPath));
  if (decoded.empty() || decoded.front() != '/') return false;
  std::error_code ec;
  // Resolves links and ".." before comparing, so /app/www/../../etc/x is judged as /etc/x. The
  // roots get the same treatment below; otherwise a root reached through a link would never match
  // its own files.
  const std::filesystem::path file = std::filesystem::weakly_canonical(decoded, ec);
  if (ec) return false;
  for (const std::filesystem::path& root : {sys::Resources::root(), sys::Home::root(false)}) {
    if (root.empty()) continue;
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
    if (ec) continue;
    const std::filesystem::path inside = file.lexically_relative(base);
    // An empty result means no relative path exists, a leading ".." means the file is outside, and
    // "." is the root directory itself, which does not count as a file in it.
    if (!inside.empty() && *inside.begin() != ".." && inside != ".") return true;
  }
  return false;
}

}  // namespace

bool isOwnPageAddress(std::string_view url) {
  const auto parts = sys::parseUrl(url);
  if (!parts) return false;
  if (parts->scheme == "file") return isApplicationFile(parts->path);
  const int32_t port = localServerRunningPort();
  // Scheme, host and port must all match, so another port on the same machine is not an own page,
  // and nothing matches once the server has stopped.
  return port > 0 && sys::urlOrigin(url) == sys::UrlOrigin{"http", "127.0.0.1", port};
}

// Decides by the address of the frame that raised the dialog, not by the page around it, so a
// foreign frame inside an own page is not taken for one.
bool isOwnPageDialog(const ui::WebView& view, const ui::ScriptDialog& dialog) {
  if (dialog.frameURL.empty()) return false;
  if (isOwnPageAddress(dialog.frameURL)) return true;
  // A page loaded from an HTML string may carry an address that isOwnPageAddress() does not
  // accept. It still counts, but only for the main frame and only while the frame's address equals
  // the one committed with that string.
  return dialog.mainFrame && view.hasCommittedPage() && view.committedFromHTMLString() &&
         view.committedRequest().url == dialog.frameURL;
}

// Compares the lower-cased text before the first colon, so "TEL:123" passes as "tel". An address
// with no colon, or with nothing before it, is refused.
bool isAllowedOutsideScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme = sys::toLower(url.substr(0, colon));
  for (char c : scheme) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto") return true;
  // Further schemes come from the configuration as one text separated by "|". Blanks and case are
  // ignored: "abc| Def" admits both "abc:" and "def:" addresses. Without a configuration only the
  // four schemes above pass.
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

// False covers both a refused scheme and a failed open; only the refusal is logged here.
bool openOutsideURL(const std::string& url) {
  if (!isAllowedOutsideScheme(url)) {
    qzrWriteLog("refused to open an outside address of an unknown scheme", qzrLogMask() & kQzrLogToFile);
    return false;
  }
  return ui::Application::shared().openURL(url);
}

// ---- page identity, history, find-or-create ------------------------------------------------

PagePtr createPage(std::string_view className) {
  // The cast makes the result null when the class made is not a view controller, so callers must
  // check it.
  return std::dynamic_pointer_cast<ui::ViewController>(sys::ClassRegistry::shared().create(className));
}

void historyRemove(const ui::ViewController* page) { qzrUINavigationController::historyRemove(page); }
void historyAppend(const PagePtr& page) {
  if (page) qzrUINavigationController::historyAppend(page);
}
void historyClear() { qzrUINavigationController::history().clear(); }

void pushPage(const NavPtr& nav, const PagePtr& page, bool animated) {
  if (nav && page) nav->pushViewController(page, animated);
}

void setStack(const NavPtr& nav, std::vector<PagePtr> stack) {
  if (nav) nav->setViewControllers(std::move(stack), false);
}

PagePtr findOrCreate(std::string_view className, int32_t showKind, std::string_view showType, bool& isNew, bool keep,
                     const PagePtr& spare) {
  return qzrFindOrCreateViewControllerEx(className, showKind, showType, &isNew, keep, spare);
}

// ---- base-page operations ------------------------------------------------------------------

namespace {
// Keeps "no text given" distinct from an empty text, which a plain asText() would not show.
std::optional<std::string> optionalText(const sys::Param& p) {
  return p.isText() ? std::optional<std::string>(p.asText()) : std::nullopt;
}

// The base page's own setters, called directly (virtual, so a page's override is honoured).
bool setOnBasePage(QZRUIBaseViewController& page, std::string_view setter, const sys::Param& a) {
  // Names are matched exactly, colon included. False means the setter is not one of these, which
  // sends set() on to the call by name.
  if (setter == "setNMsgType:") page.setNMsgType(a.asInt());
  else if (setter == "setPStockInfo:") page.setPStockInfo(a.asObject<qzrStockInfo>());
  else if (setter == "setPParentVC:") page.setPParentVC(a.asObject<ui::ViewController>());
  else if (setter == "setNsTitle:") page.setNsTitle(a.asText());
  else if (setter == "setQzrDelegate:") page.setQzrDelegate(a.asObject<sys::Object>());
  else return false;
  return true;
}

std::optional<std::optional<sys::Param>> callOnBasePage(QZRUIBaseViewController& page, std::string_view op,
                                                        const sys::Param& a) {
  // Two levels of optional: an empty outer one means the operation is not handled here, so call()
  // goes on by name, while a filled one ends the search. These operations return nothing, hence
  // the empty Param as their answer.
  if (op == "OnShowPhoneList:") page.OnShowPhoneList(optionalText(a));
  else if (op == "LoadLayoutView") page.LoadLayoutView();
  else if (op == "OnReturnBack") page.OnReturnBack();
  else if (op == "PopViewControllerDismiss") page.PopViewControllerDismiss();
  else if (op == "OnCloseKeybord") page.OnCloseKeybord();
  else return std::nullopt;
  return std::optional<sys::Param>(sys::Param());
}
}  // namespace

// A call by name the hub's table does not list is still made, and logged and noted.
void checkDeclared(const sys::Object& target, std::string_view name, bool isPage) {
  std::string className = target.className();
  if (declaresCall(className, name, isPage)) return;
  qzrWriteLog(qzrErrorLogHead(__FILE__, __func__, __LINE__) + "call by name not in the hub's table: " + className +
                  " " + std::string(name),
              qzrLogMask() & kQzrLogToFile);
  // One entry is added for each call, so a name used repeatedly appears repeatedly.
  state().undeclared.push_back(className + " " + std::string(name));
}

// Tries the base page's setter first, then the call by name, and last the plain title. The direct
// route uses only the first argument; a setter with several parts has to go by name.
void set(ui::ViewController& page, std::string_view setter, sys::Param a, sys::Param b, sys::Param c) {
  checkDeclared(page, setter, true);
  if (auto* base = dynamic_cast<QZRUIBaseViewController*>(&page); base && setOnBasePage(*base, setter, a)) return;
  // The arguments are moved only after the direct route has declined, since it reads the first
  // one. The vector holds three entries whatever the setter takes, which also keeps args[0] valid
  // for the title below.
  std::vector<sys::Param> args{std::move(a), std::move(b), std::move(c)};
  if (sys::perform(page, setter, args)) return;
  if (setter == "setTitle:" || setter == "SetTitle:") page.setTitle(args[0].asText());
}

// Here an empty result means that nobody answered the operation, whereas a base page operation
// without a value answers with an empty Param.
std::optional<sys::Param> call(ui::ViewController& page, std::string_view op, sys::Param a, sys::Param b) {
  checkDeclared(page, op, true);
  if (auto* base = dynamic_cast<QZRUIBaseViewController*>(&page))
    if (auto answer = callOnBasePage(*base, op, a)) return *answer;
  return sys::perform(page, op, {std::move(a), std::move(b)});
}

bool isBasePage(const ui::ViewController& page) { return isPageOfClass(page, "QZRUIBaseViewController"); }

namespace {
void presentPopover(ui::ViewController& top, const PagePtr& page, gfx::Rect rect, unsigned arrows) {
  if (!page) return;
  // A base page shows, keeps and closes its pop-over itself.
  if (auto* base = dynamic_cast<QZRUIBaseViewController*>(&top)) {
    if (arrows == ui::PopoverArrowDirectionNone) base->PopViewControllerWithoutArrow(page, rect);
    else base->PopViewController(page, rect);
    return;
  }
  // Closes the page's earlier pop-over first, as a page has a single entry in the map and the
  // assignment at the end would otherwise drop one still on screen.
  popoverDismiss(top);
  auto popover = std::make_shared<ui::PopoverController>(page);
  popover->setPopoverContentSize(rect.size);
  page->setPreferredContentSize(rect.size);
  ::setVcShowKind(*page, kQzrTabPresented);
  ui::View* view = top.viewIfLoaded();
  // Presented from the rectangle's origin as a point, as a base page does: the rectangle
  // gives where the pop-over points and how large it is.
  if (!view || !popover->presentPopoverFromRect(gfx::Rect(rect.origin.x, rect.origin.y, 0, 0), view, arrows, true)) {
    // Reached when the page has no view loaded yet or the presentation fails; nothing is recorded,
    // so the page then counts as having no pop-over.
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

// Null unless a pop-over is visible right now. For other pages an expired weak reference means the
// entry belonged to a page since destroyed whose address was reused, and it is ignored.
PagePtr openPopoverContent(ui::ViewController& page) {
  if (auto* base = dynamic_cast<QZRUIBaseViewController*>(&page)) {
    const auto& popover = base->PopViewController();
    return popover && popover->isPopoverVisible() ? sharedOf(popover->contentViewController()) : nullptr;
  }
  auto& map = state().popovers;
  auto it = map.find(&page);
  if (it == map.end() || it->second.first.expired() || !it->second.second->isPopoverVisible()) return nullptr;
  return sharedOf(it->second.second->contentViewController());
}

void popoverDismiss(ui::ViewController& page) {
  if (auto* base = dynamic_cast<QZRUIBaseViewController*>(&page)) {
    base->PopViewControllerDismiss();
    return;
  }
  auto& map = state().popovers;
  auto it = map.find(&page);
  if (it == map.end()) return;
  // The pointer is copied out because erasing destroys the entry that holds it. Erasing before
  // dismissing means that a lookup made during the dismissal no longer finds this pop-over.
  auto popover = it->second.second;
  map.erase(it);
  if (popover->isPopoverVisible()) popover->dismissPopoverAnimated(false);
}

void setParentVC(ui::ViewController& page, ui::ViewController* parent) {
  // Base pages keep their parent page; other pages take it by name when they have it.
  set(page, "setPParentVC:", parent ? sys::Param(sharedOf(parent)) : sys::Param());
}

void setHidesBottomBar(ui::ViewController& page, bool hide) { SetHidesBottomBarWhenPushed(page, hide); }

void applyMarketLoginTitle(ui::ViewController& page) {
  auto config = QZRCSystermConfig::existingShareClass();
  // Only a configuration with exactly this main title changes the page; with another title, or no
  // configuration, the page keeps its own.
  if (config && config->strMainTitle() == "澄岭宝利通") set(page, "setTitle:", "行情登录");
}

void showMessage(const std::string& text) { qzrShowMessage(text); }

// An empty callback is allowed: the question is still shown and its answer is dropped.
void showQuestion(const std::string& text, std::function<void(long)> done, const std::string& title) {
  qzrShowMessageWithBlock(text, title, {}, 3, [done = std::move(done)](int64_t tag) {
    if (done) done(static_cast<long>(tag));
  });
}

void showInfoBox(const std::string& title, const std::string& text) {
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 0, {});
  box->setM_nsTitle(title);
  box->setM_nsContent(text);
  box->showForView(nullptr);
}

// Checked as a non-page, so the names any page accepts, such as "setTitle:", count as unlisted
// here unless the table gives them for the target's class or a base of it.
std::optional<sys::Param> objectCall(sys::Object& target, std::string_view op, std::vector<sys::Param> args) {
  checkDeclared(target, op, false);
  return sys::perform(target, op, std::move(args));
}

// Does its own check and log, because checkDeclared() needs an object to take the class name from.
// An unlisted operation still runs if a hook exists for it.
std::optional<sys::Param> classCall(std::string_view className, std::string_view op, std::vector<sys::Param> args) {
  if (!declaresCall(className, op, false)) {
    qzrWriteLog("class operation by name not in the hub's table: " + std::string(className) + " " + std::string(op),
                qzrLogMask() & kQzrLogToFile);
    state().undeclared.push_back(std::string(className) + " " + std::string(op));
  }
  auto fn = sys::Hooks::find(className, op);
  if (!fn) return std::nullopt;
  // A hook expects a target object and a class operation has none, so one plain object is shared
  // by these calls; hooks must not keep per-class state in it.
  static sys::Object classObject;
  return (*fn)(classObject, args);
}

// A reference to the live list: it grows with later calls and is emptied by reset(), so copy it to
// keep a snapshot.
const std::vector<std::string>& undeclaredCalls() { return state().undeclared; }

void setMessageWatcher(MessageWatcher fn) { state().watcher = std::move(fn); }
void watchMessage(int64_t id, const sys::Param& w, const sys::Param& l) {
  // Calls a copy of the watcher, so that it may replace or clear itself through
  // setMessageWatcher() while it runs.
  if (auto watcher = state().watcher) watcher(id, w, l);
}

// Drops callbacks, port, watcher and the list of unlisted calls together. Pop-overs are released,
// not dismissed, so close those still showing first.
void reset() {
  auto& s = state();
  s = HostState{};
}

}  // namespace qzrmsg
