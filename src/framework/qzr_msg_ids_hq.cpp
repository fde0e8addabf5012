// The quote branch: quote lists and menus, stock detail and chart pages, search, the
// information web pages, online service and the service telephone.
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"

using sys::Param;

namespace qzrmsg {
namespace {

// A web page row: web type, title, the URL made from the message.
PageRow webRow(std::vector<IdRange> ids, int32_t kind, std::string type, int webType, std::string title,
               std::function<std::string()> url, gfx::Size popover, bool noToolbar = false) {
  PageRow row{std::move(ids), "qzrWebViewController", kind, std::move(type), true, Show::Popover, popover};
  // The url function is stored, not called, when the table is built. It runs in the setup step of
  // each opening, so configuration text and the local server address are read at that moment,
  // although the table itself is built once and kept.
  row.setup = [webType, title = std::move(title), url = std::move(url), noToolbar](const RowCall& c) {
    set(c.page, "setNWebType:", webType);
    if (noToolbar) set(c.page, "setNHasToolbar:", 0);
    set(c.page, "setTitle:", title);
    set(c.page, "setWebURL:", url());
  };
  return row;
}

// Calls AddRecentStock: only when the message really carries a stock, so callers may pass wParam
// unchecked.
void addRecentStock(const Param& w) {
  if (stockOf(w)) classCall("qzrUserStock", "AddRecentStock:", {w});
}

}  // namespace

// The table is a function-local static, built on the first call and shared by later ones, so the
// lambdas in its rows must not capture anything that belongs to one message. What varies per
// message reaches them through RowCall.
const std::vector<PageRow>& hqRows() {
  static const std::vector<PageRow> rows = [] {
    std::vector<PageRow> r;
    {
      // The inner braces are the id list itself, so 3212 and 12050 are two separate messages for
      // this page and not the ends of a range.
      PageRow row{{3212, 12050}, "qzrMenuViewController_iphone", kQzrTabQuotes, "12002", true};
      row.setup = [](const RowCall& c) { set(c.page, "setTitle:", "综合排名"); };
      r.push_back(row);
    }
    {
      // Phone detail page (the tablet form is handled before the table).
      PageRow row{{3300, 12051}, "qzrUIFenShiViewController_iphone", kQzrTabQuotes, "-2", true};
      row.setup = [](const RowCall& c) {
        // lParam comes in two forms. A dictionary may bring the list view and the column indexes,
        // and an entry it lacks leaves the page's value alone. An object is accepted only when its
        // class name is exactly qzrReportListView.
        if (auto* dict = c.l.asValue(); dict && dict->is_object()) {
          if (auto it = dict->find("View"); it != dict->end()) set(c.page, "setPListView:", c.l);
          if (dict->contains("CodeIndex")) set(c.page, "setNStockCodeIndex:", sys::intValue((*dict)["CodeIndex"]));
          if (dict->contains("nameIndex")) set(c.page, "setNStockNameIndex:", sys::intValue((*dict)["nameIndex"]));
        } else if (auto list = c.l.asObject(); list && list->className() == "qzrReportListView") {
          set(c.page, "setPListView:", c.l);
        }
        // Without a stock in wParam the page keeps the stock it has and no request is started.
        // With one, the stock is set before setStockInfo:nRequest_: is sent.
        if (stockOf(c.w)) {
          addRecentStock(c.w);
          set(c.page, "setPStockInfo:", c.w);
          set(c.page, "setStockInfo:nRequest_:", c.w, 0);
        }
      };
      r.push_back(row);
    }
    {
      PageRow row{{3311, 3312, 12052, 12055}, "qzrUIHQHoriViewController_iphone", kQzrTabPresented, "0", false};
      // The id picks the view kind: 3311 and 12052 give 0, while 3312 and 12055 give 1. The list
      // view is set even when lParam is empty, unlike on the detail page above.
      row.setup = [](const RowCall& c) {
        if (stockOf(c.w)) {
          addRecentStock(c.w);
          set(c.page, "setPStockInfo:", c.w);
        }
        set(c.page, "setViewKind:", (c.id == 3311 || c.id == 12052) ? 0 : 1);
        set(c.page, "setPListView:", c.l);
      };
      r.push_back(row);
    }
    {
      PageRow row{{3400, 12053}, "qzrUIHisTrendViewController", kQzrTabQuotes, "0", true, Show::Popover, {500, 600}};
      // A dictionary carries values only: the stock comes in its dictionary form under
      // "qzrStock", and the view supplying the neighbouring days travels as lParam.
      row.setup = [](const RowCall& c) {
        set(c.page, "setQzrdelegate:", c.l.isObject() ? c.l : Param());
        set(c.page, "setNsHisDate:", sys::dictText(*c.w.asValue(), "qzrHisDate"));
      };
      // Both lambdas of this row dereference wParam's value without a test. They rely on OnHQMsg,
      // which lets 3400 and 12053 through to the table only when wParam holds a dictionary.
      // Another route to this row would have to make the same check.
      row.afterShow = [](const RowCall& c) {
        const sys::Value& d = *c.w.asValue();
        // The stock object is filled only from a dictionary entry. When the qzrStock key is absent
        // the request gets an empty Param instead of this blank stock, so the page can tell the
        // two cases apart.
        auto stock = qzrStockInfo::create();
        auto it = d.find("qzrStock");
        if (it != d.end() && it->is_object()) stock->setStockDict(*it);
        set(c.page, "setRequestDate:pStock_:", sys::dictText(d, "qzrHisDate"), it != d.end() ? Param(stock) : Param());
      };
      r.push_back(row);
    }
    r.push_back(webRow({3208}, kQzrTabHome, "3208", 2, "互动社区", [] { return configText("qzrHudong"); }, {-200, 0},
                       true));
    r.push_back(webRow({3209, 10414}, kQzrTabPresented, "", 3, "汇泽速递",
                       [] { return localHttpUrl("/Investment_ajax/index.htm"); }, {600, 650}));
    r.push_back(webRow({3210, 10415}, kQzrTabPresented, "", 5, "收件箱",
                       [] { return localHttpUrl("/Investment_ajax/Inbox.htm"); }, {-400, 0}));
    r.push_back(webRow({3211, 10416}, kQzrTabPresented, "", 6, "收藏夹",
                       [] { return localHttpUrl("/Investment_ajax/Collect.htm"); }, {-400, 0}));
    return r;
  }();
  return rows;
}

}  // namespace qzrmsg

namespace {

using namespace qzrmsg;

// Translates a shortcut message into a menu id, which OnHQMsg then sends on as wParam of message
// 12002. For example 3204 and 12003 both give "2". Neither 3201 nor 12002 may be listed here:
// 12002 would then be forwarded to itself without end. An id that is not listed gives null.
const char* forwardedMenuId(int64_t id) {
  static const struct {
    std::initializer_list<int64_t> ids;
    const char* menu;
  } kForward[] = {
      {{3202, 12100}, "1"}, {{3203, 12001}, "12"}, {{3204, 12003}, "2"}, {{3220, 12004}, "3"},
      {{3213, 12005}, "6"}, {{3214, 12006}, "7"},  {{12007}, "11"},      {{12008}, "8"},
      {{3205, 12009}, "9"}, {{12011}, "14"},       {{3206, 12013}, "4"}, {{12014}, "13"},
      {{3250, 12015}, "10"},
  };
  for (auto& f : kForward)
    for (auto i : f.ids)
      if (i == id) return f.menu;
  return nullptr;
}

// Brings a tab back to its first page and selects it. The pages popped on the way are taken out of
// the history, then the remaining page is removed and appended again, so it becomes the latest
// entry without being listed twice. The tab is selected even when it has no navigation controller.
void popTabToRoot(int32_t pageId) {
  auto nav = getNavController(pageId);
  if (nav)
    for (auto& popped : nav->popToRootViewControllerAnimated(false)) historyRemove(popped.get());
  didSelectNavController(pageId);
  if (nav && nav->topViewController()) {
    auto top = std::dynamic_pointer_cast<ui::ViewController>(nav->topViewController()->shared_from_this());
    historyRemove(top.get());
    historyAppend(top);
  }
}

std::string marketMenuData(const std::string& menuId) {
  // The shared market menu belongs to the start-up sequence (made there on first use).
  auto sub = classCall("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:", {Param(), Param(menuId)});
  if (!sub || !sub->asValue()) return {};
  return sys::dictText(*sub->asValue(), "MenuData");
}

// Opens a menu or a quote list, depending on the menu data. A true result means the message is
// dealt with, even if no page was opened. False is returned when a login takes over or a page
// cannot be made.
bool openListOrMenu(int64_t id, const Param& w, const Param& l) {
  // No wParam at all means "go to the quotes tab", not "open a menu with an empty id".
  if (w.isNone()) {
    popTabToRoot(kQzrTabQuotes);
    return true;
  }
  std::string menuId = w.isInt() ? std::to_string(w.asInt()) : w.asText();
  // Text in lParam takes precedence, and the shared market menu is asked only when there is none.
  // The menu id may arrive as a number or as text, so 12 and "12" find the same menu.
  std::string data = (l.isText() && !l.asText().empty()) ? l.asText() : marketMenuData(menuId);
  if (menuId == "1") {
    // Menu "1" may need a login first. When SystermLogin returns true the function stops here. It
    // is given the original id and parameters, so the same request can be repeated from them.
    auto config = QZRCSystermConfig::existingShareClass();
    if (config && config->bUserStockNeedLogin() && QZRUIBaseVCMsg::SystermLogin(id, w, l)) return false;
  }
  if (data.empty()) return true;
  // The data is lowered once so that the marker is found in either case: "|S|" and "|s|" both lead
  // to the menu page. Data without that marker goes to the report page.
  std::string lower = sys::toLower(data);
  bool isNew = true;
  if (lower.find("|s|") != std::string::npos) {
    // The menu id serves as the page type here, which keeps the pages of different menus apart
    // when an existing one is looked for. The report page below uses just "1" or "2" for this.
    auto page = findOrCreate("qzrMenuViewController_iphone", kQzrTabQuotes, menuId, isNew, false);
    if (!page) return false;
    set(*page, "setNMsgType:", id);
    set(*page, "setNsMenuID:", menuId);
    showPage(page, Show::Push, {}, isNew);
    return true;
  }
  std::string type = lower.find("#20196|") != std::string::npos ? "2" : "1";
  auto page = findOrCreate("qzrUIReportViewController_iphone", kQzrTabQuotes, type, isNew, false);
  if (!page) return false;
  set(*page, "setNMsgType:", id);
  set(*page, "RequestDefaultMenuData:", menuId);
  showPage(page, Show::Push, {}, isNew);
  return true;
}

// Shows the service address in the nearest web page available: first the page on top, then the
// content of a popover open over it, and last a new or found service page. In the first two cases
// only the address changes, and title and message type stay as they were.
bool openOnlineService(int64_t id) {
  // Messages 3207 and 3314 have no test of their own and take the last key. A key without
  // configured text falls back to the fixed path below.
  const char* key = id == 3307 ? "qzrOnline" : id == 3308 ? "qzrOnlineMy" : id == 3309 ? "qzrOnlineHot" : "qzrOnlineCJWT";
  std::string path = configText(key);
  if (path.empty()) path = "serviceajax/index.htm";
  std::string url = localHttpUrl(path);
  if (auto nav = currentNav(); nav && nav->topViewController()) {
    auto& top = *nav->topViewController();
    if (isPageOfClass(top, "qzrWebViewController")) {
      set(top, "setWebURL:", url);
      return true;
    }
    if (auto shown = openPopoverContent(top); shown && isPageOfClass(*shown, "qzrWebViewController")) {
      set(*shown, "setWebURL:", url);
      return true;
    }
  }
  bool isNew = true;
  auto page = findOrCreate("qzrWebViewController", kQzrTabService, "1", isNew, true);
  if (!page) return false;
  set(*page, "setNMsgType:", id);
  set(*page, "setNWebType:", 1);
  set(*page, "setTitle:", "在线客服");
  set(*page, "setWebURL:", url);
  showPage(page, Show::Popover, {-200, 0}, isNew);
  return true;
}

bool callServicePhone(const Param& w) {
  std::string number = w.asText();
  if (number.empty()) number = qzrServicePhoneNumber();
  // A base page on top is given the number and presents it itself. Only without such a page is a
  // tel: address opened, and if the number cannot be escaped nothing is opened, though the message
  // still counts as handled.
  if (auto nav = currentNav(); nav && nav->topViewController() && isBasePage(*nav->topViewController())) {
    call(*nav->topViewController(), "OnShowPhoneList:", number);
    return true;
  }
  if (auto escaped = sys::percentEscapeMacRoman(number)) openOutsideURL("tel:" + *escaped);
  return true;
}

bool openPushDetail(const Param& w) {
  auto parts = sys::split(w.asText(), "|");
  std::string format = configText("qzrPushInfo");
  // At least two fields are needed. With "12|34" the format is filled with the local port, "12"
  // and "34" in that order, and fields after the second are ignored. Bad text or a missing format
  // ends the message quietly.
  if (w.asText().empty() || parts.size() < 2 || format.empty()) return true;
  std::string url = qzrFillPlaceholders(format, {std::to_string(localServerPort()), parts[0], parts[1]});
  if (qzrLogMask() & kQzrLogDetails) qzrWriteLog(url, 1);
  bool isNew = true;
  auto page = findOrCreate("qzrWebViewController", kQzrTabInfo, "3216", isNew, true);
  if (!page) return false;
  set(*page, "setNMsgType:", 3216);
  set(*page, "setNWebType:", 5);
  set(*page, "setTitle:", "详细信息");
  set(*page, "setWebURL:", url);
  showPage(page, Show::Popover, {-200, 0}, isNew);
  return true;
}

bool openSearch(int64_t id, const Param& w) {
  if (auto user = qzrUserData::existingShareClass()) user->setBNeedShowLock(false);
  if (!isPad()) {
    bool isNew = true;
    auto page = findOrCreate("qzrUISearchStockViewController", kQzrTabPresented, "0", isNew, true);
    if (!page) return false;
    set(*page, "setNMsgType:", id);
    set(*page, "setBShowSearchView:", true);
    set(*page, "setTitle:", "个股查询");
    QZRUIBaseVCMsg::IPadPushViewController(currentNav(), page);
    return true;
  }
  // The tablet form makes a new page for each search, while the phone form above looks for an
  // existing one first. Since findOrCreate is not used, the show kind is set by hand.
  auto page = createPage("qzrUISearchStockViewController_iPad");
  if (!page) return false;
  setVcShowKind(*page, kQzrTabPresented);
  set(*page, "setNMsgType:", id);
  set(*page, "setNKeyBordType:", 0);
  // The popover is anchored at the middle of the search bar when wParam is a view, otherwise at
  // the top left corner. A bar at (100, 20) sized 200 by 40 gives the origin (200, 40), with 600
  // by 300 as the size.
  gfx::Point origin{0, 0};
  if (auto bar = w.asObject<ui::View>()) {
    set(*page, "setPSearchBar:", w);
    gfx::Rect f = bar->frame();
    origin = {f.midX(), f.midY()};
  }
  if (auto top = topPage()) popoverWithArrow(*top, page, gfx::Rect{origin, {600, 300}});
  return true;
}

}  // namespace

// Tries the shortcut menus first, then the messages that need code of their own, and the page
// table last. False from the final line means that the id is not known to this branch.
bool QZRUIBaseVCMsg::OnHQMsg(int64_t id, const Param& w, const Param& l) {
  if (const char* menu = forwardedMenuId(id)) {
    OnMsg(12002, Param(menu), Param());
    return true;
  }
  switch (id) {
    case 3201:
    case 12002: return openListOrMenu(id, w, l);
    case 3207:
    case 3307:
    case 3308:
    case 3309:
    case 3314: return openOnlineService(id);
    case 3217: return callServicePhone(w);
    case 3216: return openPushDetail(w);
    // These two messages are accepted and do nothing. Returning true keeps them from being looked
    // up in the table.
    case 3301:
    case 12054: return true;
    case 3302:
    case 12057: return openSearch(id, w);
    case 3300:
    case 12051:
      // On a tablet this message never reaches the table, whose row is the phone page. The stock
      // goes to the report page if that is on top, and is otherwise dropped.
      if (isPad()) {
        if (auto nav = currentNav(); nav && nav->topViewController() &&
                                     isPageOfClass(*nav->topViewController(), "QZRUIReportViewController"))
          call(*nav->topViewController(), "OnSelectHQData:", w);
        return true;
      }
      break;
    case 3400:
    case 12053:
      if (!w.asValue() || !w.asValue()->is_object()) return true;
      break;
    default: break;
  }
  if (auto* row = findRow(hqRows(), id)) return openRow(*row, id, w, l);
  return false;
}
