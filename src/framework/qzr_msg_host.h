// What the message hub needs from the application shell and the page framework, in one
// place, over the page framework's navigation services (current navigation controller, root
// tab bar, page identity, history, find-or-create): the tab switch, side panels, the top
// page, the base-page operations the hub calls by name, the loopback server's address, the
// open-URL service, messages to the user and class operations of later subsystems.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/param.h"

namespace ui {
class NavigationController;
class TabBarController;
class ViewController;
class WebView;
struct ScriptDialog;
}  // namespace ui

// Tab page IDs (show kinds), as the hub's tables name them.
inline constexpr int32_t kQzrTabCurrent = kQzrShowKindCurrent;
inline constexpr int32_t kQzrTabHome = kQzrShowKindHome;
inline constexpr int32_t kQzrTabQuotes = kQzrShowKindMarket;
inline constexpr int32_t kQzrTabInfo = kQzrShowKindInfo;
inline constexpr int32_t kQzrTabTrade = kQzrShowKindTrade;
inline constexpr int32_t kQzrTabService = kQzrShowKindService;
inline constexpr int32_t kQzrTabPresented = kQzrShowKindPopover;

namespace qzrmsg {

using PagePtr = std::shared_ptr<ui::ViewController>;
using NavPtr = std::shared_ptr<ui::NavigationController>;

// ---- shell state (kept by the page framework's navigation services) ----------------------

// The navigation controller of the selected tab (or open side panel); none before start-up.
NavPtr currentNav();
// The tab navigation controller of a page ID (0x10006 also matches 0x10016); for 0x10000,
// 0x10007 and unknown IDs the current navigation controller.
NavPtr getNavController(int32_t pageId);
int32_t pageIdOf(const ui::NavigationController* nav);
// Selects the tab of the page ID; its navigation controller becomes the current one.
void didSelectNavController(int32_t pageId);
// Selects the tab at an index of the tab bar (the drawn tool bar's selection).
void selectTabIndex(long index);

// The side panels of the phone layout: 4 right open, 2 left open, 0 none.
int sideToClose();
bool sidePanelIgnoresTouch();
// YES when no side panel is open (the container's wasClosed); YES without a root tab bar.
bool sidePanelClosed();
// The navigation controller of the open panel (right for 4, left for 2), or none.
NavPtr openPanelNav();
NavPtr leftPanelNav();
// The side-panel container pops its own page (the panel closes).
void setSidePanelPop(std::function<void(bool animated)> fn);
void sidePanelPop(bool animated);

// The root tab bar's top page: stands in when the current stack is empty.
PagePtr appTopViewController();
// The top page of the current stack, or the application's top page when it is empty.
PagePtr topPage();
void setMenuBarHidden(bool hidden, bool animated);

// The drawn tool bar of the root tab bar: reload from the per-tab status file. Nothing
// without one.
void setToolBarReloader(std::function<void(const sys::Param&)> fn);
bool reloadToolBar(const sys::Param& param);

bool isPad();

// ---- loopback server and outside URLs ----------------------------------------------------

// The port page URLs name: the one the loopback server reported at its last start, kept
// while it is stopped (stored URLs name it for the life of the process).
int32_t localServerPort();
// The loopback server listens at this port (it says so at each start): URLs name it and
// its origin is the application's own.
void setLocalServerPort(int32_t port);
// The loopback server is not listening (stopped, or its start failed): its origin belongs
// to nobody until it starts again, so nothing trusts a page of it or sends it the secret.
void setLocalServerStopped();
// The port while the loopback server is listening, else 0 (main thread).
int32_t localServerRunningPort();
// "http://127.0.0.1:<port>" + path, a "/" put in front of a path without one; a text that
// begins with "http" (https addresses included) comes back unchanged. The port is the one the
// loopback server reports at each start. These URLs carry no secret (the hub may append its
// own query to them); the web container adds it where it adds the check parameter.
std::string localHttpUrl(std::string_view path);
// Whether an address is one of the client's own pages: a page of the loopback server while it
// listens (http://127.0.0.1 at its port), or a file inside the application's resource or home
// folder (after decoding, "." and ".." resolved, symbolic links followed).
bool isOwnPageAddress(std::string_view url);
// Whether a page's alert or confirm comes from one of the client's own pages: the frame the
// engine names as its opener shows an own address, or it is the main frame of HTML text the
// client loaded itself into the view. A dialog whose frame the engine could not name is not.
bool isOwnPageDialog(const ui::WebView& view, const ui::ScriptDialog& dialog);

// Opens an outside URL through the platform's open-URL service. Only http, https, tel,
// mailto and the configured application schemes ("qzrAppSchemes" in the configuration,
// "|"-separated) are opened; anything else is refused and logged.
bool openOutsideURL(const std::string& url);
bool isAllowedOutsideScheme(std::string_view url);

// ---- page identity, history, find-or-create ----------------------------------------------

using ::isPageOfClass;
// A new page of a registered class; none when the class is unknown or is no page.
PagePtr createPage(std::string_view className);

void historyRemove(const ui::ViewController* page);
void historyAppend(const PagePtr& page);
void historyClear();

// Pushes on a navigation controller (a tab's controller keeps the page history).
void pushPage(const NavPtr& nav, const PagePtr& page, bool animated);
void setStack(const NavPtr& nav, std::vector<PagePtr> stack);

// The find-or-create rule: none only when the class is unknown.
PagePtr findOrCreate(std::string_view className, int32_t showKind, std::string_view showType, bool& isNew,
                     bool keep, const PagePtr& spare = {});

// ---- base-page operations ----------------------------------------------------------------

// Calls a setter of a page by name ("setNMsgType:", "setCurStockCode:", ...); a page that
// does not have it ignores it. "setTitle:" falls back to the platform title.
void set(ui::ViewController& page, std::string_view setter, sys::Param a = {}, sys::Param b = {},
         sys::Param c = {});
// Calls an operation by name; the answer when the page has it.
std::optional<sys::Param> call(ui::ViewController& page, std::string_view op, sys::Param a = {},
                               sys::Param b = {});
// Calls an operation by name on an object the hub holds that is no page (a check object,
// a web view); the answer when it has it.
std::optional<sys::Param> objectCall(sys::Object& target, std::string_view op, std::vector<sys::Param> args = {});
bool isBasePage(const ui::ViewController& page);
// The top page shows `page` in a pop-over without arrow at `rect` (in its view).
void popoverWithoutArrow(ui::ViewController& top, const PagePtr& page, gfx::Rect rect);
// The same with an arrow.
void popoverWithArrow(ui::ViewController& top, const PagePtr& page, gfx::Rect rect);
// The pop-over the page shows, if any.
PagePtr openPopoverContent(ui::ViewController& page);
void popoverDismiss(ui::ViewController& page);
void setParentVC(ui::ViewController& page, ui::ViewController* parent);
void setHidesBottomBar(ui::ViewController& page, bool hide);
// Titles the page "行情登录" (market login) when the configured main title is "澄岭宝利通",
// the build whose market pages ask for a login.
void applyMarketLoginTitle(ui::ViewController& page);

// A message to the user (the message shortcut: a box on phones, an alert on tablets), a
// question with OK (index 0) and cancel (index 1) whose answer goes to `done`, and a box of
// type 0 (closed by a touch) with a title.
void showMessage(const std::string& text);
void showQuestion(const std::string& text, std::function<void(long index)> done, const std::string& title = {});
void showInfoBox(const std::string& title, const std::string& text);

// Class operations of other subsystems called by name (the own-stock store, the market
// menu, the trading sessions, the location service): the hook `op` registered for
// `className` with sys::Hooks, called with `args`. Nothing when it is not registered.
std::optional<sys::Param> classCall(std::string_view className, std::string_view op, std::vector<sys::Param> args = {});

// A watcher of every message that reaches the hub (QZRUIBaseVCMsg::OnMsg), told before the
// message is dispatched; tests follow the messages the hub sends itself this way.
using MessageWatcher = std::function<void(int64_t id, const sys::Param& w, const sys::Param& l)>;
void setMessageWatcher(MessageWatcher fn);
void watchMessage(int64_t id, const sys::Param& w, const sys::Param& l);

// Back to the start state (tests).
void reset();

}  // namespace qzrmsg
