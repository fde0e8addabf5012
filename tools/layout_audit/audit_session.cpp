#include "audit_session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app_run.h"
#include "audit_menus.h"
#include "walk.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_helper_image_view.h"
#include "core/qzr_message_box.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_menu_list_view.h"
#include "framework/qzr_base_title_view_old.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/app_info.h"
#include "platform/sys/format.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/user_defaults.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/responder.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_pages_own_time.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/qzr_ui_sys_login_view.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_mobile_login.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/simulator.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "web/qzr_info_content_view.h"

namespace fs = std::filesystem;

namespace {

// The simulator's customers: the ordinary and the credit account, and the mobile number the
// phone verification asks for.
constexpr const char* kStockAccount = "10880001";
constexpr const char* kStockPassword = "111111";
constexpr const char* kCreditAccount = "20880001";
constexpr const char* kCreditPassword = "333333";

// The tab buttons carry the tag 1024 plus their index.
constexpr long kFirstTabTag = 1024;

// How long, on the virtual clock, a page has to ask for its data and draw it.
constexpr double kPageSettle = 2.0;
// How long, in real time, a page's web views may take to load and be drawn: the wait ends as
// soon as they are, so the bound only matters on a machine so loaded that the engine's pages
// take this long.
constexpr double kWebSettle = 60.0;
// How long a menu entry's page has to show, when only its class is noted.
constexpr double kMenuSettle = 0.5;
// The tabs of the tab bar.
constexpr long kTabCount = 5;

// Where the shipped configuration names the demo ports, the simulator's own; with `light`
// its skin ("ThemeColor") is the light one, which the client takes at start.
bool writeConfiguration(const fs::path& home, const sim::Simulator& simulator, bool light) {
  std::ifstream in(sys::Resources::root() / "WKVN_iphone.bundle/plist/qzrSystermSetting.plist", std::ios::binary);
  if (!in) return false;
  std::ostringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  for (const sim::RoleInfo& info : sim::roleTable()) {
    const int port = simulator.port(info.role);
    if (port <= 0) continue;
    const std::string from = std::to_string(info.demoPort), to = std::to_string(port);
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  if (light) {
    const std::string key = "<key>ThemeColor</key>";
    const auto at = text.find(key);
    const auto value = at == std::string::npos ? at : text.find("<string>0</string>", at);
    if (value == std::string::npos) return false;
    text.replace(value, 18, "<string>1</string>");
  }
  fs::create_directories(home / "Documents");
  std::ofstream out(home / "Documents/qzrSystermSetting.plist", std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

void resetProcessState() {
  sys::SharedReset::resetAll();
  sys::Resources::reset();
  sys::AppInfo::reset();
  sys::UserDefaults::shared().reload();
  ui::resetPlatformState();
}

void dumpTree(const ui::View& view, int depth, std::string& out) {
  const gfx::Rect f = view.frame();
  out += std::string(depth * 2, ' ') + view.className() + (view.tag() ? "#" + std::to_string(view.tag()) : "") +
         sys::sprintf(" (%.1f,%.1f %.1fx%.1f)", f.x(), f.y(), f.width(), f.height()) + (view.isHidden() ? " hidden" : "") +
         (view.viewController() ? " [" + view.viewController()->className() + "]" : "") + "\n";
  for (const auto& child : view.subviews()) dumpTree(*child, depth + 1, out);
}

void layoutWindows() {
  for (const auto& window : ui::Application::shared().windows()) window->layoutNow();
}

// Lays the windows out (a page makes its views on its first layout), lets the requests go out
// and the answers come back, and lays out again.
void settlePage(double seconds = kPageSettle) {
  layoutWindows();
  sys::MainLoop::shared().runFor(seconds);
  layoutWindows();
}

// The one-time help picture when it lies over the screen, in a window of its own.
qzrUIHelperImageView* shownHelp() {
  for (const auto& window : ui::Application::shared().windows()) {
    if (window->isHidden()) continue;
    for (const auto& child : window->subviews()) {
      if (auto* help = dynamic_cast<qzrUIHelperImageView*>(child.get()); help && !help->isHidden() && help->alpha() > 0.01) {
        return help;
      }
    }
  }
  return nullptr;
}

// The web views on the screen, in every window.
void collectWebViews(ui::View& view, std::vector<ui::WebView*>& webs) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* web = dynamic_cast<ui::WebView*>(&view)) webs.push_back(web);
  for (const auto& child : view.subviews()) collectWebViews(*child, webs);
}

// The article panes on the screen, in every window.
void collectArticlePanes(ui::View& view, std::vector<qzrInfoContentView*>& panes) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* pane = dynamic_cast<qzrInfoContentView*>(&view)) panes.push_back(pane);
  for (const auto& child : view.subviews()) collectArticlePanes(*child, panes);
}

// The title bars on the screen (the pages' own bar class), in every window.
void collectTitleBars(const ui::View& view, std::vector<const ui::View*>& bars) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (dynamic_cast<const QZRUIBaseTitleViewOld*>(&view)) {
    bars.push_back(&view);
    return;
  }
  for (const auto& child : view.subviews()) collectTitleBars(*child, bars);
}

// Whether an open side panel pushes the page and its tab bar aside.
bool sidePanelOpen() {
  for (const auto& window : ui::Application::shared().windows()) {
    if (window->isHidden()) continue;
    if (auto* side = dynamic_cast<ui::SidePanelController*>(window->rootViewController()); side && !side->wasClosed()) {
      return true;
    }
  }
  return false;
}

void collectGrids(ui::View& view, std::vector<QZRUIBaseGridView*>& grids) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* grid = dynamic_cast<QZRUIBaseGridView*>(&view)) grids.push_back(grid);
  for (const auto& child : view.subviews()) collectGrids(*child, grids);
}

// The quote list drawn last on the screen (a grid that holds a window of a longer list's rows).
QZRUIBaseGridView* shownGrid() {
  std::vector<QZRUIBaseGridView*> grids;
  for (const auto& window : ui::Application::shared().windows()) {
    if (!window->isHidden()) collectGrids(*window, grids);
  }
  return grids.empty() ? nullptr : grids.back();
}

// How far the list's first row lies above what it shows: the rows before the window it holds
// and the part of the window scrolled past. Zero at its top.
double distanceFromTop(const QZRUIBaseGridView& grid) {
  const QZRUIScrollView* rows = grid.centerview();
  const double scrolled = rows ? rows->contentOffset().y - rows->minimumOffset().y : 0;
  return std::max<int64_t>(grid.indexStarPos() - 1, 0) * grid.nDefaultCellHeight() + std::max(scrolled, 0.0);
}

// A list flung back to its top shows its first row there.
std::vector<ui::LayoutFinding> listTopFindings() {
  std::vector<ui::LayoutFinding> findings;
  QZRUIBaseGridView* grid = shownGrid();
  if (!grid || grid->nDefaultCellHeight() <= 0) return findings;
  const double away = distanceFromTop(*grid);
  if (away <= 0.5) return findings;
  const long first = 1 + std::lround(away / grid->nDefaultCellHeight());
  findings.push_back({ui::LayoutCheck::ListTop, ui::layoutViewName(*grid), "",
                      "flung back to its top, the list shows row " + std::to_string(first) + " first",
                      grid->convertRectTo(grid->bounds(), nullptr)});
  return findings;
}

// The whole screen's rules: the tab bar, the title bars, the root page, the status bar and the
// keyboard.
std::vector<ui::LayoutFinding> wholeScreenFindings() {
  ui::WholeScreenSettings rules;
  for (const auto& window : ui::Application::shared().windows()) {
    if (!window->isHidden()) collectTitleBars(*window, rules.titleBars);
  }
  rules.pageAside = sidePanelOpen();
  return ui::auditWholeScreen(rules);
}

bool shownOnScreen(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0.01) return false;
  }
  return view.window() != nullptr && !view.window()->isHidden();
}

// The controllers whose views are on the screen, in painting order (the last is on top).
void collectShownPages(const ui::View& view, std::vector<ui::ViewController*>& pages) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* controller = view.viewController()) pages.push_back(controller);
  for (const auto& child : view.subviews()) collectShownPages(*child, pages);
}

std::vector<ui::ViewController*> shownPages() {
  std::vector<ui::ViewController*> pages;
  for (const auto& window : ui::Application::shared().windows()) {
    if (!window->isHidden()) collectShownPages(*window, pages);
  }
  return pages;
}

template <class Page>
std::shared_ptr<Page> shownPage() {
  auto pages = shownPages();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    if (auto* page = dynamic_cast<Page*>(*it); page && shownOnScreen(*page->view())) {
      return std::static_pointer_cast<Page>(page->shared_from_this());
    }
  }
  return nullptr;
}

// The page of the class drawn last on the screen.
ui::ViewController* shownPageOf(const std::string& className) {
  auto pages = shownPages();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    if ((*it)->className() == className && (*it)->isViewLoaded() && shownOnScreen(*(*it)->view())) return *it;
  }
  return nullptr;
}

bool classShown(const std::string& className) { return shownPageOf(className) != nullptr; }

// The class of the page drawn last on the screen, containers left out.
std::string topClass() {
  auto pages = shownPages();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    if (dynamic_cast<ui::NavigationController*>(*it) || dynamic_cast<ui::TabBarController*>(*it) ||
        dynamic_cast<ui::SidePanelController*>(*it)) {
      continue;
    }
    return (*it)->className();
  }
  return "";
}

std::shared_ptr<qzrStockInfo> auditStock(AuditStock kind, const std::string& code = {}) {
  auto stock = qzrStockInfo::create();
  switch (kind) {
    case AuditStock::None: return nullptr;
    case AuditStock::Code: {
      const sim::SimStock* security = sim::findSimStock(code);
      if (!security) return nullptr;
      stock->setStockCode(security->code);
      stock->setStockName(security->name);
      stock->setStockType(security->marketType);
      break;
    }
    case AuditStock::Share: {
      // The Shanghai A share with the highest price: the widest figures a page shows.
      const sim::SimStock* widest = nullptr;
      for (const auto& s : sim::simStocks()) {
        if (s.marketType == 4353 && (!widest || s.preClose > widest->preClose)) widest = &s;
      }
      if (!widest) return nullptr;
      stock->setStockCode(widest->code);
      stock->setStockName(widest->name);
      stock->setStockType(widest->marketType);
      break;
    }
    case AuditStock::Index:
      stock->setStockCode("999999");
      stock->setStockName("上证指数");
      stock->setStockType(sim::kShanghaiIndex);
      break;
    case AuditStock::News:
      stock->setStockCode("600000");
      stock->setStockName("浦发银行");
      stock->setStockType(4353);
      break;
    case AuditStock::Fund:
      stock->setStockCode("510050");
      stock->setStockName("上证五十基金");
      stock->setStockType(113);
      break;
  }
  return stock;
}

class Session {
public:
  Session(const AuditSessionSettings& settings, bool checking) : settings_(settings), checking_(checking) {}

  std::vector<AuditedPage> run() {
    if (launch()) {
      checkTargets();
      walkPaths();
    }
    finish();
    return std::move(pages_);
  }

  // The page classes the tabs, the side panel and every shipped menu entry show.
  AuditReachability reach() {
    AuditReachability result;
    result.device = device();
    if (!launch()) {
      result.problem = pages_.empty() ? "the client did not start" : pages_.back().problem;
      finish();
      return result;
    }
    auto note = [&] {
      for (auto* page : shownPages()) result.opened.insert(page->className());
    };
    note();
    for (long tab = 0; tab < kTabCount; ++tab) {
      goHome();
      const std::string tap = "tap " + std::to_string(kFirstTabTag + tab);
      walk(tap, "tab");
      settlePage(kMenuSettle);
      // A tab behind a login shows the tab before it again: the customer taps it once more.
      if (passLogins(note)) {
        walk(tap, "tab");
        settlePage(kMenuSettle);
      }
      note();
    }
    if (!settings_.tablet) {
      goHome();
      walk("drag 20,548 280,548", "side panel");
      note();
    }
    for (int64_t id : shippedMenuMessageIds(settings_.tablet)) {
      goHome();
      QZRUIBaseVCMsg::OnMsg(id);
      settlePage(kMenuSettle);
      if (passLogins(note)) {
        // A login that ends elsewhere: the customer taps the entry again.
        QZRUIBaseVCMsg::OnMsg(id);
        settlePage(kMenuSettle);
        passLogins(note);
      }
      note();
    }
    goHome();
    finish();
    return result;
  }

private:
  void say(const std::string& line) {
    if (settings_.say) settings_.say(line);
  }
  // With QZR_AUDIT_TREE set, the view trees as they are (for finding out why a page did not open).
  void sayTree() {
    if (!std::getenv("QZR_AUDIT_TREE")) return;
    std::string tree;
    for (const auto& window : ui::Application::shared().windows()) dumpTree(*window, 0, tree);
    say(tree);
  }
  std::string device() const { return settings_.tablet ? "tablet" : "phone"; }

  // A page that could not be checked, with a picture of what the screen showed instead.
  AuditedPage failed(const std::string& page, const std::string& problem) {
    AuditedPage p;
    p.device = device();
    p.page = page;
    p.problem = problem;
    if (!settings_.pictures.empty() && run_) {
      p.picture = settings_.pictures / (pictureName(page) + "-not-shown.png");
      ui::Renderer::writeScreenPng(p.picture);
    }
    sayTree();
    return p;
  }

  static std::string pictureName(std::string name) {
    for (char& c : name) {
      if (c == '#' || c == '/' || c == ' ' || c == '(' || c == ')') c = '_';
    }
    return name;
  }

  // A fresh home, the simulator and the client up to its start page; false (with the reason
  // among the pages) when it did not come up.
  bool launch() {
    // In the temporary folder the environment names (a test run's own).
    std::error_code noTemp;
    std::string pattern = (fs::temp_directory_path(noTemp) / "qzr-layout-audit-XXXXXX").string();
    if (noTemp || !mkdtemp(pattern.data())) {
      pages_.push_back(failed("(start)", "no temporary home folder"));
      return false;
    }
    home_ = pattern;
    resetProcessState();
    sys::Home::setRoot(home_);
    sys::Clock::useVirtual();
    std::string error;
    if (!simulator_.startAllRoles(&error)) {
      pages_.push_back(failed("(start)", "qzr-sim did not start: " + error));
      return false;
    }
    if (!writeConfiguration(home_, simulator_, settings_.light)) {
      pages_.push_back(failed("(start)", "cannot write the configuration"));
      return false;
    }
    QzrAppRunSettings settings;
    settings.tablet = settings_.tablet;
    run_ = std::make_unique<QzrAppRun>(settings, [](const std::string&) {});
    run_->launch();
    // The start-up screen while its state machine runs.
    if (sys::MainLoop::shared().runUntil([] { return classShown("QZRInitViewController"); }, 10) &&
        checking_ && wanted("(start-up)")) {
      layoutWindows();
      check("(start-up)", "QZRInitViewController");
    }
    if (!sys::MainLoop::shared().runUntil([&] { return run_->rootBuilt(); }, 60)) {
      pages_.push_back(failed("(start)", "the real root was not built"));
      return false;
    }
    // The disclaimer shows once, over the start page.
    sys::MainLoop::shared().runUntil([] { return ui::Alerts::top() != nullptr; }, 5);
    settlePage();
    if (checking_ && wanted("(disclaimer)")) check("(disclaimer)", "");
    closeAlerts();
    settlePage();
    if (checking_ && wanted("(start-page)")) check("(start-page)", "");
    return true;
  }

  void checkTargets() {
    for (const auto& target : settings_.targets ? *settings_.targets : auditTargets()) {
      if (!(target.devices & (settings_.tablet ? kAuditTablet : kAuditPhone)) || !wanted(target.page)) continue;
      open(target);
      goHome();
    }
  }

  // The paths between screens: after every step the whole screen is held to its rules.
  void walkPaths() {
    for (const auto& path : settings_.paths ? *settings_.paths : auditPaths()) {
      const std::string name = "(path)" + path.name;
      if (!(path.devices & (settings_.tablet ? kAuditTablet : kAuditPhone)) || !wanted(name)) continue;
      say(device() + " " + name);
      goHome();
      int number = 0;
      for (const std::string& step : path.steps) {
        const std::string page = name + "#" + (number < 9 ? "0" : "") + std::to_string(number + 1);
        ++number;
        if (!pathStep(step, page)) break;
      }
      goHome();
    }
  }

  // One step and the checks after it; false when the step could not be taken.
  bool pathStep(const std::string& step, const std::string& page) {
    if (step == "check") {
      check(page + "-page", "");
      return true;
    }
    if (step == "stock-page" || step.rfind("message ", 0) == 0) {
      const int64_t id = step == "stock-page" ? 3300 : std::stoll(step.substr(8));
      stock_ = auditStock(AuditStock::Share);
      const sys::Param w = step == "stock-page" ? sys::Param(std::static_pointer_cast<sys::Object>(stock_)) : sys::Param();
      QZRUIBaseVCMsg::OnMsg(id, w);
      settlePage();
      if (passLogins()) {
        QZRUIBaseVCMsg::OnMsg(id, w);
        settlePage();
        passLogins();
      }
      closeAlerts();
      passHelp();
      checkScreen(page, step);
      return true;
    }
    if (step == "groups") return openGroups(page);
    if (step == "scroll-through") return scrollThrough(page);
    if (step == "edit") return editField(page);
    if (step.rfind("turn ", 0) == 0) return turn(step.substr(5), page);
    if (step == "fling-top") return flingTop(page);
    if (step.rfind("entries ", 0) == 0) return tapEntries(step.substr(8), page);
    if (step.rfind("entry ", 0) == 0) return tapEntry(step.substr(6), page);
    if (step == "drop-lists") return openDropLists(page);
    if (step == "login") {
      passLogins();
      closeAlerts();
      checkScreen(page, "the logins asked for filled in");
      return true;
    }
    QzrActionContext context;
    context.rootBuilt = [] { return true; };
    const QzrWalkOutcome outcome = qzrRunWalkText(step, page, context, 0.5);
    if (outcome.status != 0) {
      pages_.push_back(failed(page, step + ": " + outcome.message + "; on top: " + topClass()));
      return false;
    }
    settlePage(0.5);
    passHelp();
    checkScreen(page, step);
    return true;
  }

  // The whole-screen rules after a step, and the step's own (`more`), with a picture of the
  // screen.
  void checkScreen(const std::string& name, const std::string& step,
                   const std::function<std::vector<ui::LayoutFinding>()>& more = {}) {
    AuditedPage page;
    page.device = device();
    page.page = name;
    page.shown = topClass() + " after " + step;
    const std::function<void()> takeAway = settings_.faultAt ? settings_.faultAt(name) : nullptr;
    if (!settings_.pictures.empty()) {
      page.picture = settings_.pictures / (pictureName(name) + ".png");
      ui::Renderer::writeScreenPng(page.picture);
    }
    page.findings = wholeScreenFindings();
    if (more) {
      for (auto& finding : more()) page.findings.push_back(std::move(finding));
    }
    if (takeAway) takeAway();
    pages_.push_back(std::move(page));
  }

  // The menu list drawn last on the screen.
  static qzrUITableListView* shownMenu() {
    qzrUITableListView* found = nullptr;
    std::function<void(ui::View&)> visit = [&](ui::View& view) {
      if (view.isHidden() || view.alpha() <= 0.01) return;
      if (auto* list = dynamic_cast<qzrUITableListView*>(&view)) found = list;
      for (const auto& child : view.subviews()) visit(*child);
    };
    for (const auto& window : ui::Application::shared().windows()) {
      if (!window->isHidden()) visit(*window);
    }
    return found;
  }

  // Taps a group's header as a person does, scrolling the list to it first when it is out
  // of sight.
  bool tapGroup(qzrUITableListView& menu, long section) {
    ui::TableView* table = menu.tableview();
    ui::View* header = table->headerViewForSection(section);
    const gfx::Rect seen = table->convertRectTo(table->bounds(), nullptr);
    auto inSight = [&](ui::View* v) {
      if (!v || !shownOnScreen(*v)) return false;
      const gfx::Rect r = v->convertRectTo(v->bounds(), nullptr);
      return r.minY() >= seen.minY() - 0.5 && r.maxY() <= seen.maxY() + 0.5;
    };
    if (!inSight(header)) {
      table->scrollRectToVisible(table->rectForHeaderInSection(section), false);
      settlePage(0.3);
      header = table->headerViewForSection(section);
    }
    if (!inSight(header)) return false;
    ui::EventInjector::tapView(*header);
    settlePage(0.5);
    return true;
  }

  bool openGroups(const std::string& page) {
    qzrUITableListView* menu = shownMenu();
    if (!menu) {
      pages_.push_back(failed(page, "no menu on the screen; on top: " + topClass()));
      return false;
    }
    std::vector<long> groups;
    for (std::size_t i = 0; i < menu->aylist().size(); ++i) {
      if (!menu->aylist()[i]->cellayChild().empty()) groups.push_back(static_cast<long>(i));
    }
    int step = 0;
    auto tapEach = [&](const std::vector<long>& order, const char* what) {
      for (long section : order) {
        const std::string name = page + "-" + (step < 9 ? "0" : "") + std::to_string(step + 1);
        ++step;
        const std::string title = menu->aylist()[static_cast<std::size_t>(section)]->cellTitle();
        if (!tapGroup(*menu, section)) {
          pages_.push_back(failed(name, std::string("the group ") + title + " cannot be tapped; on top: " + topClass()));
          return false;
        }
        checkScreen(name, std::string(what) + " " + title);
        if (shownMenu() != menu) {
          pages_.push_back(failed(name, "the menu went away when its group " + title + " was tapped; on top: " + topClass()));
          return false;
        }
      }
      return true;
    };
    // The groups a tablet shows open are closed by the first round and opened by the second.
    if (!tapEach(groups, "group tapped")) return false;
    std::vector<long> back(groups.rbegin(), groups.rend());
    return tapEach(back, "group tapped again");
  }

  bool scrollThrough(const std::string& page) {
    qzrUITableListView* menu = shownMenu();
    if (!menu) {
      pages_.push_back(failed(page, "no menu on the screen; on top: " + topClass()));
      return false;
    }
    ui::TableView* table = menu->tableview();
    const gfx::Rect r = table->convertRectTo(table->bounds(), nullptr);
    const gfx::Point middle{r.midX(), r.midY()};
    ui::EventInjector::wheelScroll(middle, {0, 5000});
    settlePage(0.5);
    checkScreen(page + "-end", "scrolled to the end");
    ui::EventInjector::wheelScroll(middle, {0, -5000});
    settlePage(0.5);
    checkScreen(page + "-start", "scrolled back");
    return true;
  }

  // Taps the text fields of the pages on the screen, the page on top first, each as a person
  // taps it (where a tap at its middle reaches it), until one raises the keyboard.
  bool editField(const std::string& page) {
    auto pages = shownPages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
      if (!(*it)->isViewLoaded()) continue;
      std::vector<ui::TextField*> fields;
      collectFields(*(*it)->view(), fields);
      for (ui::TextField* field : fields) {
        if (!shownOnScreen(*field) || !ui::EventInjector::viewTakesTap(*field)) continue;
        ui::EventInjector::tapView(*field);
        settlePage(0.5);
        if (ui::Keyboard::isVisible()) {
          checkScreen(page, "the field " + ui::layoutViewName(*field) + " tapped");
          return true;
        }
      }
    }
    pages_.push_back(failed(page, "no text field on the screen raises the keyboard; on top: " + topClass()));
    return false;
  }

  static void collectFields(ui::View& view, std::vector<ui::TextField*>& fields) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
      fields.push_back(field);
      return;
    }
    for (const auto& child : view.subviews()) collectFields(*child, fields);
  }

  // Turns the device as a person does; a page that does not turn holds it as it is.
  bool turn(const std::string& name, const std::string& page) {
    static const std::map<std::string, ui::InterfaceOrientation> kOrientations = {
        {"portrait", ui::InterfaceOrientation::Portrait},
        {"landscape-left", ui::InterfaceOrientation::LandscapeLeft},
        {"landscape-right", ui::InterfaceOrientation::LandscapeRight},
    };
    const auto named = kOrientations.find(name);
    if (named == kOrientations.end()) {
      pages_.push_back(failed(page, "no orientation \"" + name + "\""));
      return false;
    }
    const bool turned = ui::EventInjector::rotate(named->second);
    settlePage(1);
    checkScreen(page, turned ? "turned " + name : "a turn to " + name + " that the page does not take");
    return true;
  }

  // The quote list on the screen dragged down until it holds a later window of the list's rows
  // (at most four drags of most of its height), then flung back in one swipe quick enough to
  // carry it past its first row: it comes to rest at its top, showing its first row.
  bool flingTop(const std::string& page) {
    QZRUIBaseGridView* grid = shownGrid();
    QZRUIScrollView* rows = grid ? grid->centerview() : nullptr;
    if (!rows || !shownOnScreen(*rows)) {
      pages_.push_back(failed(page, "no list on the screen; on top: " + topClass()));
      return false;
    }
    const gfx::Rect r = rows->convertRectTo(rows->bounds(), nullptr);
    const gfx::Point low{r.midX(), r.minY() + r.height() * 0.85}, high{r.midX(), r.minY() + r.height() * 0.15};
    for (int drag = 0; drag < 4 && grid->indexStarPos() <= 1; ++drag) {
      ui::EventInjector::swipe(low, high, 16, 0.8);
      settlePage(1);
    }
    checkScreen(page + "-down", "the list dragged down");
    // A swipe carries the content on by half the settle time at the finger's speed: the speed
    // that takes it twice as far as the list's first row lies.
    const double stroke = low.y - high.y, away = distanceFromTop(*grid);
    const double speed = std::max(stroke / 0.15, 2 * (away - stroke) / (ui::ScrollView::kSettleDuration / 2));
    ui::EventInjector::swipe(high, low, 6, stroke / speed);
    settlePage(2);
    checkScreen(page + "-top", "the list flung back to its top", listTopFindings);
    return true;
  }

  // Every entry of the menu shown tapped in turn, each group opened for its rows; after an
  // entry that leaves the menu, the walk line `back` brings it back.
  bool tapEntries(const std::string& back, const std::string& page) {
    qzrUITableListView* menu = shownMenu();
    if (!menu) {
      pages_.push_back(failed(page, "no menu on the screen; on top: " + topClass()));
      return false;
    }
    // The entries as the menu lists them: each group's rows, or the item itself.
    std::vector<std::size_t> rowsOf;
    for (const auto& item : menu->aylist()) rowsOf.push_back(item->cellayChild().size());
    int number = 0;
    for (std::size_t section = 0; section < rowsOf.size(); ++section) {
      const std::size_t rows = rowsOf[section];
      for (std::size_t row = 0; row < std::max<std::size_t>(rows, 1); ++row) {
        const std::string name = page + "-" + (number < 9 ? "0" : "") + std::to_string(number + 1);
        ++number;
        if (!menu) menu = menuAgain(back);
        if (!menu || section >= menu->aylist().size() || menu->aylist()[section]->cellayChild().size() != rows) {
          pages_.push_back(failed(name, "\"" + back + "\" did not bring the menu back; on top: " + topClass()));
          return false;
        }
        std::string title = menu->aylist()[section]->cellTitle();
        bool tapped = false;
        if (rows == 0) {
          tapped = tapGroup(*menu, static_cast<long>(section));
        } else {
          title += " " + menu->aylist()[section]->cellayChild()[row]->cellTitle();
          tapped = tapRow(*menu, static_cast<long>(section), static_cast<long>(row));
        }
        if (!tapped) {
          pages_.push_back(failed(name, "the entry " + title + " cannot be tapped; on top: " + topClass()));
          return false;
        }
        passLogins();
        closeAlerts();
        passHelp();
        checkScreen(name, "the entry " + title + " tapped");
        // An entry that opened a page over the menu, or left it, takes the way back.
        if (shownMenu() != menu || !ui::EventInjector::viewTakesTap(*menu->tableview())) menu = nullptr;
      }
    }
    return true;
  }

  // The entry that shows `text` on the screen tapped, as a person looks for it and taps it.
  bool tapEntry(const std::string& text, const std::string& page) {
    std::vector<ui::Label*> labels;
    for (const auto& window : ui::Application::shared().windows()) {
      if (!window->isHidden()) collectLabels(*window, text, labels);
    }
    for (ui::Label* label : labels) {
      const gfx::Rect r = label->convertRectTo(label->bounds(), nullptr);
      const gfx::Point middle{r.midX(), r.midY()};
      ui::Window* window = ui::Application::shared().windowAt(middle);
      ui::View* hit = window ? window->hitTest(window->convertFromScreen(middle), nullptr) : nullptr;
      if (!hit || !(label->isDescendantOf(hit) || hit->isDescendantOf(label)) || !ui::EventInjector::tapPoint(middle)) {
        continue;
      }
      settlePage();
      passLogins();
      closeAlerts();
      passHelp();
      checkScreen(page, "the entry " + text + " tapped");
      return true;
    }
    pages_.push_back(failed(page, "no entry " + text + " on the screen to tap; on top: " + topClass()));
    return false;
  }

  // Every drop list of the screen that has entries opened in turn by its drop button, as a
  // customer opens it, the screen checked whole with the list open, and closed again by the
  // same button. A screen without such a drop list is a page not checked.
  bool openDropLists(const std::string& page) {
    std::vector<qzrUIDroplistView*> lists;
    std::function<void(ui::View&)> visit = [&](ui::View& view) {
      if (view.isHidden() || view.alpha() <= 0.01) return;
      if (auto* list = dynamic_cast<qzrUIDroplistView*>(&view); list && list->ayValue && !list->ayValue->empty() &&
                                                                  list->dropbtn() &&
                                                                  ui::EventInjector::viewTakesTap(*list->dropbtn())) {
        lists.push_back(list);
      }
      for (const auto& child : view.subviews()) visit(*child);
    };
    for (const auto& window : ui::Application::shared().windows()) {
      if (!window->isHidden()) visit(*window);
    }
    int number = 0;
    for (qzrUIDroplistView* list : lists) {
      const std::string name = page + "-" + (number < 9 ? "0" : "") + std::to_string(number + 1);
      ++number;
      ui::EventInjector::tapView(*list->dropbtn());
      settlePage(0.5);
      if (list->listView()->isHidden()) {
        pages_.push_back(failed(name, "the drop list " + list->text() + " did not open; on top: " + topClass()));
        return false;
      }
      check(name, "");
      ui::EventInjector::tapView(*list->dropbtn());
      settlePage(0.5);
    }
    if (lists.empty()) pages_.push_back(failed(page, "no drop list with entries on the screen; on top: " + topClass()));
    return !lists.empty();
  }

  static void collectLabels(ui::View& view, const std::string& text, std::vector<ui::Label*>& labels) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (auto* label = dynamic_cast<ui::Label*>(&view); label && label->text() == text) labels.push_back(label);
    for (const auto& child : view.subviews()) collectLabels(*child, text, labels);
  }

  // The menu again after an entry left it: back to the start, then the walk line.
  qzrUITableListView* menuAgain(const std::string& back) {
    goHome();
    walk(back, "back to the menu");
    settlePage();
    passLogins();
    closeAlerts();
    return shownMenu();
  }

  // Taps a row of a group as a person does: the group opened when closed, the row scrolled
  // into sight.
  bool tapRow(qzrUITableListView& menu, long section, long row) {
    ui::TableView* table = menu.tableview();
    if (row >= table->numberOfRowsInSection(section) && !tapGroup(menu, section)) return false;
    if (row >= table->numberOfRowsInSection(section)) return false;
    const ui::IndexPath path{section, row};
    table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
    settlePage(0.3);
    ui::TableViewCell* cell = table->cellForRowAtIndexPath(path);
    if (!cell || !ui::EventInjector::viewTakesTap(*cell)) return false;
    ui::EventInjector::tapView(*cell);
    settlePage();
    return true;
  }

  void finish() {
    if (run_) run_->end();
    run_.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    sys::MainLoop::shared().pumpUntilQuiet();
    simulator_.stop();
    resetProcessState();
    // The web engine keeps its caches in this home: it ends before the home goes, so none of
    // its processes writes into a folder that is gone.
    ui::WebKitWebEngine::endProcess();
    sys::Home::setRoot({});
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  bool wanted(const std::string& page) const {
    if (settings_.only.empty()) return true;
    for (std::size_t from = 0; from <= settings_.only.size();) {
      const std::size_t comma = std::min(settings_.only.find(',', from), settings_.only.size());
      const std::string prefix = settings_.only.substr(from, comma - from);
      if (!prefix.empty() && page.rfind(prefix, 0) == 0) return true;
      from = comma + 1;
    }
    return false;
  }

  void open(const AuditTarget& target) {
    say(device() + " " + target.page);
    if (target.made) {
      auto page = std::dynamic_pointer_cast<ui::ViewController>(sys::ClassRegistry::shared().create(target.className));
      auto nav = qzrCurrentNavigationController();
      if (!page || !nav) {
        pages_.push_back(failed(target.page, "cannot make the page or find the navigation controller"));
        return;
      }
      // A page about a stock is given it, as its opener gives it.
      if (auto base = std::dynamic_pointer_cast<QZRUIBaseViewController>(page); base && target.stock != AuditStock::None) {
        base->setPStockInfo(auditStock(target.stock, target.code));
      }
      auto top = std::dynamic_pointer_cast<QZRUIBaseViewController>(nav->topViewController()
                                                                        ? nav->topViewController()->shared_from_this()
                                                                        : nullptr);
      if (target.popoverWidth > 0 && top) {
        const gfx::Rect screen = ui::Device::current().screenBounds();
        top->PopViewController(page, gfx::Rect(screen.midX(), screen.midY(), target.popoverWidth, target.popoverHeight));
      } else {
        nav->pushViewController(page, false);
      }
    }
    if (target.id != 0) {
      // Messages hold their objects weakly: the session keeps the stock.
      stock_ = auditStock(target.stock == AuditStock::None ? AuditStock::Share : target.stock, target.code);
      sys::Param w = target.stock != AuditStock::None ? sys::Param(std::static_pointer_cast<sys::Object>(stock_))
                                                      : messageWord(target.word);
      QZRUIBaseVCMsg::OnMsg(target.id, w, messageWord(target.param));
      settlePage();
      // A login the message asked for may end elsewhere: the customer asks again.
      if (passLogins() && !classShown(target.className)) QZRUIBaseVCMsg::OnMsg(target.id, w, messageWord(target.param));
    }
    settlePage();
    passLogins();
    closeAlerts();
    if (!target.steps.empty()) {
      QzrActionContext context;
      context.rootBuilt = [] { return true; };
      const QzrWalkOutcome outcome = qzrRunWalkText(target.steps, target.page, context, 0.5);
      if (outcome.status != 0) {
        pages_.push_back(failed(target.page, outcome.message + "; on top: " + topClass()));
        return;
      }
      settlePage();
      passLogins();
      closeAlerts();
    }
    if (!classShown(target.className)) {
      pages_.push_back(failed(target.page, "not shown; on top: " + topClass()));
      return;
    }
    check(target.page, target.className);
  }

  // A message's word from its text: a JSON object as a dictionary (with the stock's
  // dictionary and the trading day before the simulator's filled in), else the text.
  sys::Param messageWord(std::string text) {
    if (text.empty()) return {};
    auto fill = [&](const std::string& mark, const std::string& value) {
      for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
      }
    };
    const uint32_t today = simulator_.market().now().date;
    fill("{day}", std::to_string(sim::SimMarket::tradingDate(today - 1).value_or(today)));
    fill("{stock}", sys::Value{{"Code", stock_->stockCode().value_or("")},
                               {"Name", stock_->stockName().value_or("")},
                               {"StockType", stock_->stockType()}}
                        .dump());
    sys::Value dict = sys::Value::parse(text, nullptr, false);
    return dict.is_object() ? sys::Param::dictionary(dict) : sys::Param(text);
  }

  // The logins the hub's gates open are filled in as a customer would, each pictured and
  // checked the first time it shows.
  // True when one was filled in. `seen` hears of each login page before it is filled in.
  bool passLogins(const std::function<void()>& seen = {}) {
    bool filled = false;
    for (int step = 0; step < 4; ++step, filled = true) {
      if (seen) seen();
      if (auto page = shownPage<qzrUISysLoginViewController>()) {
        if (checking_ && wanted("qzrUISysLoginViewController") && !checkedOnce("qzrUISysLoginViewController")) {
          check("qzrUISysLoginViewController", "qzrUISysLoginViewController");
        }
        verifyPhone(*page);
      } else if (auto login = shownPage<qzrUITradeLogindViewController>()) {
        const std::string name = login->nLoginType() == 0 ? "qzrUITradeLogindViewController"
                                                          : "qzrUITradeLogindViewController#" +
                                                                std::to_string(login->nLoginType());
        if (checking_ && wanted(name) && !checkedOnce(name)) check(name, "qzrUITradeLogindViewController");
        logIn(*login);
      } else {
        return filled;
      }
      settlePage();
    }
    return filled;
  }

  bool checkedOnce(const std::string& name) { return !checkedLogins_.insert(name).second; }

  void logIn(qzrUITradeLogindViewController& page) {
    const bool credit = page.nLoginType() != 0;
    auto form = page.pTradeLoginView();
    form->qzrTableView()->setComBoxText(credit ? kCreditAccount : kStockAccount, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText(credit ? kCreditPassword : kStockPassword, std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    if (button) form->OnButtonClick(*button);
    settlePage();
    closeAlerts();
  }

  void verifyPhone(qzrUISysLoginViewController& page) {
    auto view = page.pLoginView();
    std::string mobile = view->pLoginView()->GetEidtorText(kQzrSysLoginMobileTag).value_or("");
    if (mobile.empty()) {
      mobile = "13800138000";
      view->pLoginView()->setEditorText(mobile, std::nullopt, kQzrSysLoginMobileTag);
    }
    view->GetYZM();
    settlePage(1);
    closeAlerts();
    view->pLoginView()->setEditorText(sim::SimMobileLogins::codeFor(mobile), std::nullopt, kQzrSysLoginCodeTag);
    view->OnLogin();
    settlePage();
    closeAlerts();
  }

  // Answers the platform's alerts and the application's message boxes with their first
  // button, as a customer reading them would.
  // Runs walk lines; a step that fails is said, not fatal.
  void walk(const std::string& steps, const std::string& what) {
    QzrActionContext context;
    context.rootBuilt = [] { return true; };
    const QzrWalkOutcome outcome = qzrRunWalkText(steps, what, context, 0.5);
    if (outcome.status != 0) say(outcome.message);
  }

  void closeAlerts() {
    for (int i = 0; i < 8; ++i) {
      if (!QZRUIMessageBox::openBoxes().empty()) {
        auto box = QZRUIMessageBox::openBoxes().back();
        box->OnButtonClick(box->ButtonOK() ? box->ButtonOK() : box->ButtonCancel());
      } else if (ui::Alerts::top()) {
        ui::EventInjector::pressAlertButton(0);
      } else {
        return;
      }
      sys::MainLoop::shared().runFor(0.5);
    }
  }

  // Back to the start: alerts answered, a keyboard put away, pop-overs and presented pages
  // closed, every tab's stack at its first page, the first tab selected and the side panels
  // closed.
  void goHome() {
    closeAlerts();
    // A field left in edit: its keyboard put away, as its hide key does.
    if (ui::Responder* editing = ui::Responder::currentFirstResponder()) editing->resignFirstResponder();
    // A one-time help picture lies over every page in a window of its own until tapped away.
    qzrUIHelperImageView::qzrHelperViewDismiss();
    // A page audited in landscape leaves the phone turned: it is turned back upright.
    if (!settings_.tablet && ui::Device::current().orientation() != ui::InterfaceOrientation::Portrait) {
      ui::EventInjector::rotate(ui::InterfaceOrientation::Portrait);
      sys::MainLoop::shared().runFor(0.5);
    }
    for (int round = 0; round < 3; ++round) {
      std::vector<ui::ViewController*> pages = shownPages();
      for (auto* page : pages) {
        if (auto* popover = page->popoverController(); popover && popover->isPopoverVisible()) {
          popover->dismissPopoverAnimated(false);
        }
      }
      for (const auto& window : ui::Application::shared().windows()) {
        ui::ViewController* root = window->rootViewController();
        if (!root) continue;
        while (auto* presented = root->presentedViewController()) {
          ui::ViewController* top = presented;
          while (top->presentedViewController()) top = top->presentedViewController();
          top->dismissViewControllerAnimated(false);
          sys::MainLoop::shared().runFor(0.3);
          if (top == root->presentedViewController() && top->presentedViewController() == nullptr &&
              root->presentedViewController() == presented) {
            break;
          }
        }
        resetContainers(*root);
      }
      sys::MainLoop::shared().runFor(0.5);
    }
    // The first tab, as a customer selects it.
    for (const auto& window : ui::Application::shared().windows()) {
      if (ui::View* first = window->viewWithTag(kFirstTabTag); first && shownOnScreen(*first)) {
        ui::EventInjector::tapView(*first);
        break;
      }
    }
    settlePage(0.5);
    closeAlerts();
  }

  void resetContainers(ui::ViewController& controller) {
    if (auto* side = dynamic_cast<ui::SidePanelController*>(&controller)) side->popViewControllerAnimated(false);
    if (auto* nav = dynamic_cast<ui::NavigationController*>(&controller)) nav->popToRootViewControllerAnimated(false);
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(&controller)) {
      for (const auto& child : tabs->viewControllers()) resetContainers(*child);
    }
    for (const auto& child : controller.childViewControllers()) resetContainers(*child);
  }

  // A one-time help picture over the page is checked once (the first time one shows, as the
  // page "(help)"), then tapped away as a customer does: the page is checked as it is seen
  // after that.
  void passHelp() {
    qzrUIHelperImageView* help = shownHelp();
    if (!help) return;
    if (!helpChecked_ && wanted("(help)")) {
      helpChecked_ = true;
      AuditedPage page;
      page.device = device();
      page.page = "(help)";
      page.shown = "qzrUIHelperImageView " + help->nsImageName();
      if (!settings_.pictures.empty()) {
        page.picture = settings_.pictures / "_help_.png";
        ui::Renderer::writeScreenPng(page.picture);
      }
      ui::LayoutAuditSettings audit;
      audit.scope = help;
      page.findings = ui::auditScreen(audit);
      pages_.push_back(std::move(page));
    }
    ui::EventInjector::tapView(*help);
    sys::MainLoop::shared().runFor(qzrUIHelperImageView::kFadeSeconds + 0.2);
    if (shownHelp()) qzrUIHelperImageView::qzrHelperViewDismiss();
    sys::MainLoop::shared().runFor(qzrUIHelperImageView::kFadeSeconds + 0.2);
    layoutWindows();
  }

  void check(const std::string& name, const std::string& shownClass) {
    passHelp();
    if (settings_.web) auditSettleWebPages(kWebSettle);
    AuditedPage page;
    page.device = device();
    page.page = name;
    page.shown = shownClass.empty() ? topClass() : shownClass;
    const std::function<void()> takeAway = settings_.faultAt ? settings_.faultAt(name) : nullptr;
    if (!settings_.pictures.empty()) {
      page.picture = settings_.pictures / (pictureName(name) + ".png");
      ui::Renderer::writeScreenPng(page.picture);
    }
    ui::LayoutAuditSettings audit;
    audit.webPages = settings_.web;
    if (!shownClass.empty()) {
      if (auto* shown = shownPageOf(shownClass)) audit.scope = shown->view().get();
    }
    page.findings = ui::auditScreen(audit);
    for (auto& finding : wholeScreenFindings()) page.findings.push_back(std::move(finding));
    if (takeAway) takeAway();
    sayTree();
    pages_.push_back(std::move(page));
  }

  const AuditSessionSettings& settings_;
  bool helpChecked_ = false;
  bool checking_;  // pages are pictured and checked (not only noted)
  fs::path home_;
  sim::Simulator simulator_;
  std::unique_ptr<QzrAppRun> run_;
  std::vector<AuditedPage> pages_;
  std::set<std::string> checkedLogins_;
  std::shared_ptr<qzrStockInfo> stock_;
};

}  // namespace

// The screen is painted as a display would paint it: a page waits to be drawn before it loads.
// The virtual clock is left alone: the engine's deadlines are its own. The wait counts the own
// time of what brings the pages: on a loaded machine a page is late, not a finding.
void auditSettleWebPages(double seconds) {
  ui::WebPagesOwnTime own(seconds);
  const gfx::Size screen = ui::Device::current().screenBounds().size;
  for (;;) {
    layoutWindows();
    gfx::CairoContext frame(screen, 1);
    ui::Renderer::paintScreen(frame, false);
    sys::MainLoop::shared().drain();
    std::vector<ui::WebView*> webs;
    std::vector<qzrInfoContentView*> panes;
    for (const auto& window : ui::Application::shared().windows()) {
      if (window->isHidden()) continue;
      collectWebViews(*window, webs);
      collectArticlePanes(*window, panes);
    }
    const bool busy =
        std::any_of(webs.begin(), webs.end(), [](ui::WebView* w) { return w->isLoading() || w->isDrawingPending(); }) ||
        std::any_of(panes.begin(), panes.end(), [](qzrInfoContentView* p) { return p->isLoadingArticle(); });
    if (!busy) return;
    const auto wait = own.nextWait();
    if (!wait) {
      // The page is checked as it is; its finding says what is not done, this what was awaited.
      for (ui::WebView* w : webs) {
        if (!w->isLoading() && !w->isDrawingPending()) continue;
        std::fprintf(stderr, "layout audit: waited %g s (%.1f s in all) for the web view %s (%s) to load and be drawn; still %s\n",
                     seconds, own.realSeconds(), ui::layoutViewName(*w).c_str(), w->request().url.c_str(),
                     w->isLoading() ? "loading" : "waiting for its picture");
      }
      for (qzrInfoContentView* p : panes) {
        if (!p->isLoadingArticle()) continue;
        std::fprintf(stderr, "layout audit: waited %g s (%.1f s in all) for the article pane %s to draw its article; "
                     "it shows its loading sign\n", seconds, own.realSeconds(), ui::layoutViewName(*p).c_str());
      }
      return;
    }
    std::this_thread::sleep_for(std::min(std::chrono::duration<double>(0.05), std::chrono::duration<double>(*wait)));
  }
}

std::vector<AuditedPage> runAuditSession(const AuditSessionSettings& settings) { return Session(settings, true).run(); }

AuditReachability runReachabilitySession(const AuditSessionSettings& settings) {
  return Session(settings, false).reach();
}
