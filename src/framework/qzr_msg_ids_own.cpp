// The pages and actions the hub serves itself: web pages (financial centre, chart F10,
// early warning, simulated trading, version, disclaimer), settings and login pages, the
// own-stock editor and synchronisation, a grid-row detail page, tab switches, the tab-bar
// state file, outside addresses and the location-based page.
#include <filesystem>

#include "core/qzr_base_exten.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_ns_location.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"

using sys::Param;

namespace qzrmsg {
namespace {

// Takes a pointer to the wanted getter, so one function serves several texts. Before the
// configuration object exists the result is an empty string.
std::string mainConfigText(const std::string& (QZRCSystermConfig::*getter)() const) {
  auto config = QZRCSystermConfig::existingShareClass();
  return config ? ((*config).*getter)() : std::string();
}

// A configured address, its place filled with the stock code when it has one and the
// message carries a stock with a code.
std::string withStockCode(const std::string& text, const Param& w) {
  std::string code = stockCodeOf(w);
  if (text.empty() || code.empty() || qzrCountPlaceholders(text) == 0) return text;
  return qzrFillPlaceholders(text, {code});
}

// Nine messages share one page class, and the row has no setup step, so nothing here tells them
// apart except the id passed to openRow.
PageRow settingsRow() {
  return PageRow{{5802, 5803, 5807, 5810, 5815, 5818, 10311, 10312, 10313}, "qzrBaseSetViewController", kQzrTabService,
                 "", false};
}

}  // namespace

// Built once on first use, like the other page tables. OnOwnMsg searches it only after its own
// switch, so an id that has a case there would never reach a row added here.
const std::vector<PageRow>& ownRows() {
  static const std::vector<PageRow> rows = [] {
    std::vector<PageRow> r;
    {
      PageRow row{{3303, 10100}, "qzrUserStockEditViewController", kQzrTabQuotes, "", false};
      row.setup = [](const RowCall& c) { set(c.page, "setTitle:", "编辑自选"); };
      r.push_back(row);
    }
    {
      PageRow row{{3606, 10322}, "qzrWebViewController", kQzrTabHome, "", true};
      row.setup = [](const RowCall& c) {
        set(c.page, "setNHasToolbar:", false);
        set(c.page, "setTitle:", "财经中心");
        set(c.page, "setWebURL:", withStockCode(configText("qzrCJCenter"), c.w));
      };
      r.push_back(row);
    }
    {
      PageRow row{{3701, 10419}, "qzrWebViewController", kQzrTabQuotes, "", true, Show::Popover, {400, 600}};
      // The setup step below sends setNMsgType: itself, between the toolbar and the title, so the
      // row's own setting of it is turned off.
      row.setMsgType = false;
      row.setup = [](const RowCall& c) {
        set(c.page, "setNHasToolbar:", false);
        set(c.page, "setNMsgType:", c.id);
        set(c.page, "setTitle:", "预警设置");
        std::string url = localHttpUrl("EarlyWarning/index.htm");
        std::string code = stockCodeOf(c.w);
        // With the code 600000 the address ends in "index.htm?StockCode=600000". Without a code
        // the query is left off entirely.
        if (!code.empty()) url += "?StockCode=" + code;
        set(c.page, "setLocalWebURL:", url);
      };
      r.push_back(row);
    }
    r.push_back(settingsRow());
    {
      PageRow row{{5806, 10317}, "qzrWebViewController", kQzrTabService, "", true};
      row.setup = [](const RowCall& c) {
        set(c.page, "setTitle:", "免责条款");
        set(c.page, "setNHasToolbar:", false);
      };
      // The text is loaded in the afterShow step, once the page is on screen, while title and
      // toolbar are settled before that.
      row.afterShow = [](const RowCall& c) { set(c.page, "LoadHtmlData:", mainConfigText(&QZRCSystermConfig::strMZTK)); };
      r.push_back(row);
    }
    {
      PageRow row{{5808}, "qzrCommRequstViewController", kQzrTabService, "", true};
      row.setup = [](const RowCall& c) { set(c.page, "setTitle:", "有效期查询"); };
      r.push_back(row);
    }
    r.push_back(PageRow{{5812}, "qzrUIAddOrDelectServerViewController", kQzrTabService, "", true});
    // The push-news receive time, beside the other settings of the service menu.
    r.push_back(PageRow{{kQzrPushNewsSettingsMsg}, "qzrRMQESettingViewController", kQzrTabService, "", true});
    return r;
  }();
  return rows;
}

}  // namespace qzrmsg

namespace {

using namespace qzrmsg;

constexpr std::string_view kActionPrefix = "http://action:";

// Searching backwards from position 0 can match only at the very start, so the rest of a long text
// is not scanned.
bool startsWith(std::string_view text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

void saveTabBarState(const Param& w) {
  std::filesystem::path path = qzrHttpfilepath(kQzrTabbarStatusFile);
  // Missing wParam and text that cannot be parsed both end as an empty dictionary, so the file is
  // written in either case and replaces the earlier state.
  sys::Value dict = w.isNone() ? sys::Value::object() : GetDictFromParam(w.asText()).value_or(sys::Value::object());
  // The directory must exist before the file is written, which it may not on a first run.
  sys::createDirectories(path.parent_path());
  sys::writePlist(path, dict);
  reloadToolBar(w);
}

// The web page on top of the current stack or the open side panel, to be reused.
PagePtr currentWebPage() {
  PagePtr page = QZRUIBaseVCMsg::CheckCurrentViewContrllers("qzrWebViewController");
  NavPtr panel = openPanelNav();
  if (panel && panel->topViewController())
    page = std::dynamic_pointer_cast<ui::ViewController>(panel->topViewController()->shared_from_this());
  return page;
}

// Sends an address to one of four places, tested in this order: the action handler, the web view
// given in lParam, a web page already showing, or a new page. Empty text does nothing.
void openWebAddress(const Param& w, const Param& l) {
  std::string address = w.asText();
  if (address.empty()) return;
  if (startsWith(address, kActionPrefix)) {
    QZRUIBaseVCMsg::OnMsg(3100, Param(address.substr(kActionPrefix.size())), l);
    return;
  }
  if (auto web = l.asObject(); web && sys::ClassRegistry::shared().isSubclassOf(web->className(), "qzrBaseUIWebView")) {
    // The script is the part between the first and second equals sign, and it is decoded only
    // after the split. An equals sign inside the script must therefore arrive encoded as %3D.
    auto parts = sys::split(address, "=");
    if (startsWith(address, "JsFuncName=") && parts.size() >= 2) {
      objectCall(*web, "qzrStringByEvaluatingJavaScriptFromString:", {qzrdecodeURLStringOrText(parts[1])});
    } else {
      objectCall(*web, "setWebURL:", {localHttpUrl(address)});
    }
    return;
  }
  bool isHttp = startsWith(address, "http://");
  PagePtr reuse = currentWebPage();
  // Reuse is limited to local addresses and to pages whose show type is not "-3". A full http
  // address gets a page of its own, so the current one stays underneath.
  if (reuse && isPageOfClass(*reuse, "qzrWebViewController") && !isHttp && getVcShowType(*reuse).value_or("") != "-3") {
    set(*reuse, "setNHasToolbar:", true);
    set(*reuse, "setNWebType:", 8);
    // The old address is cleared before the new one is set.
    call(*reuse, "CleanWebURL");
    set(*reuse, "setWebURL:", localHttpUrl(address));
    return;
  }
  auto page = createPage("qzrWebViewController");
  if (!page) return;
  set(*page, "setNHasToolbar:", true);
  set(*page, "setNWebType:", 8);
  pushPage(currentNav(), page, false);
  set(*page, "setWebURL:", isHttp ? address : localHttpUrl(address));
}

// Returns the tab to its first page before selecting it. Popped pages leave the history, and the
// page that remains is removed and appended again to become the latest entry. Selection takes
// place even without a navigation controller.
void switchTab(int32_t pageId) {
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

void openChartF10(int64_t id, const Param& w) {
  auto stock = stockOf(w);
  bool isNew = true;
  PagePtr page;
  // Only a stock of an information type gets a page. For anything else page stays null, and so it
  // does when creation fails, so one test below covers these cases with the same message box.
  if (stock && isInfoStockType(stock->stockType()))
    page = findOrCreate("qzrWebViewController", kQzrTabQuotes, std::to_string(id), isNew, true);
  if (!page) {
    showInfoBox("提示信息", "暂无资讯内容");
    return;
  }
  set(*page, "setNMsgType:", id);
  set(*page, "setTitle:", "图表F10");
  // A configured "f10.htm?c=%@" and the code 600000 give "f10.htm?c=600000". An address without
  // the mark is used as it is, and with no configured text the page receives no address.
  if (std::string f10 = configText("qzrWebF10"); !f10.empty()) set(*page, "setWebURL:", [&] {
      std::string code = stockCodeOf(w);
      return (f10.find("%@") != std::string::npos && !code.empty()) ? qzrFillPlaceholders(f10, {code}) : f10;
    }());
  showPage(page, Show::Push, {}, isNew);
}

void openStockWebPopover(int64_t id, const Param& w) {
  auto stock = stockOf(w);
  // Unlike the chart page above, an unsuitable stock ends the call here without telling the user.
  if (!stock || !isInfoStockType(stock->stockType())) return;
  bool isNew = true;
  auto page = findOrCreate("qzrWebViewController", kQzrTabQuotes, std::to_string(id), isNew, true);
  if (!page) return;
  set(*page, "setNMsgType:", id);
  if (isPad()) set(*page, "setNHasToolbar:", false);
  // Messages 3607 and 12068 use the F10 text, and the other two that come here, 3608 and 12060,
  // use F9.
  std::string text = configText(id == 3607 || id == 12068 ? "qzrWSTF10" : "qzrWSTF9");
  std::string code = stockCodeOf(w);
  set(*page, "setWebURL:", (!text.empty() && !code.empty() && qzrCountPlaceholders(text) > 0)
                               ? qzrFillPlaceholders(text, {code})
                               : text);
  if (auto top = topPage()) {
    gfx::Rect rect = centreRect(*top, {0, 0});
    // Moves the anchor 25 points to the left, so a centre at x 512 becomes 487.
    rect.origin.x -= 25;
    popoverWithoutArrow(*top, page, rect);
  }
}

void openSimTrading(const Param& w) {
  bool isNew = true;
  auto page = findOrCreate("qzrWebViewController", kQzrTabTrade, "3702", isNew, true);
  if (!page) return;
  set(*page, "setNHasToolbar:", false);
  set(*page, "setNMsgType:", 3702);
  set(*page, "setTitle:", "模拟交易");
  set(*page, "setLocalWebURL:", localHttpUrl("mncgregisterajax/mnjy.htm"));
  // The tablet shows the page in a popover each time. On the phone only a new page is pushed, as
  // one that was found must not be pushed a second time.
  if (isPad()) {
    showPage(page, Show::Popover, {400, 600}, isNew);
  } else if (isNew) {
    // On the phone wParam is expected to be the presenting controller. Without one, no parent is
    // recorded.
    auto presenter = w.asObject<ui::ViewController>();
    if (presenter) setParentVC(*page, presenter.get());
    QZRUIBaseVCMsg::IPadPushViewController(presenter, page);
  }
}

// Both pairs of login messages open the same page with message type 10301. They differ only in the
// popover size, which matters on a tablet alone.
void openSysLogin(int64_t id, gfx::Size popover) {
  auto page = createPage("qzrUISysLoginViewController");
  if (!page) return;
  setVcShowKind(*page, kQzrTabPresented);
  set(*page, "setNMsgType:", 10301);
  (void)id;
  if (isPad()) {
    if (auto top = topPage()) popoverWithoutArrow(*top, page, centreRect(*top, popover));
  } else {
    QZRUIBaseVCMsg::IPadPushViewController(currentNav(), page);
  }
  applyMarketLoginTitle(*page);
}

// Shows the page first and fills it afterwards, either from the configured address or from a
// template in the bundle. The title is sent again at the end, after the content.
void openVersion(int64_t id) {
  bool isNew = true;
  auto page = findOrCreate("qzrWebViewController", kQzrTabCurrent, std::to_string(id), isNew, true);
  if (!page) return;
  // The title of the entry tapped ("关于我们"), which the page keeps when it cannot be shown
  // (the page's own title replaces it once it loads).
  const auto name = qzrLocalizedFunctionName(id);
  const std::string title = name && !name->empty() ? *name : std::string("版本信息");
  set(*page, "setNMsgType:", id);
  set(*page, "setTitle:", title);
  set(*page, "setNHasToolbar:", false);
  showPage(page, Show::Push, {}, isNew);
  std::string copyright = mainConfigText(&QZRCSystermConfig::strAboutCopyright);
  if (std::string about = configText("qzrAboutURL"); !about.empty()) {
    set(*page, "setWebURL:", qzrFillPlaceholders(about, {std::to_string(localServerPort())}));
  } else {
    std::string html = copyright;
    // Skin index 0 takes the black template, and 1 or more the white one.
    auto path = qzrBundleResourcePath(qzrSkinIndex() >= 1 ? "qzrhtmlwhite" : "qzrhtmlblack", "html", "plist");
    if (path) {
      auto text = sys::readFile(*path);
      if (text && !text->empty() && sys::isValidUtf8(*text))
        html = qzrFillTemplateMarks(*text, {title, copyright}).value_or(copyright);
    }
    set(*page, "LoadHtmlData:", html);
  }
  set(*page, "setTitle:", title);
}

void openGridDetail(const Param& w) {
  const sys::Value* dict = w.asValue();
  if (!dict || !dict->is_object()) return;
  // A missing key becomes an empty Param. The setters below are still called with it, so a page
  // that was found does not keep data from the previous row.
  auto entry = [&](const char* key) {
    auto it = dict->find(key);
    return it == dict->end() ? Param() : Param::dictionary(*it);
  };
  // The page is typed by the grid's own message number from the dictionary, not by 6808, so
  // details of different grids are kept as different pages.
  int64_t gridMsg = sys::longLongValue(sys::dictText(*dict, "qzrMsgType"));
  bool isNew = true;
  auto page = findOrCreate("qzrUIListDetailViewController", kQzrTabHome, std::to_string(gridMsg), isNew, true);
  if (!page) return;
  set(*page, "setNMsgType:", gridMsg);
  set(*page, "setPAyData:", entry("GridDATA"));
  set(*page, "setNCurIndex:", sys::intValue(sys::dictText(*dict, "CurIndex")));
  set(*page, "setPAyTitle:", entry("TitleData"));
  set(*page, "setPAyToolBar:", entry("qzrToolBarBtn"));
  set(*page, "setPDictIndex:", entry("qzrDictIndex"));
  set(*page, "setNMsgType:", gridMsg);
  // A page found on the phone is neither shown nor pushed again. It only lays itself out anew,
  // which has to happen after the setters above have given it the new data.
  if (isPad()) {
    showPage(page, Show::Popover, {400, 500}, isNew);
  } else if (isNew) {
    pushPage(currentNav(), page, false);
  } else {
    call(*page, "LoadLayoutView");
  }
}

// The order of the keys is their priority. An entry that is present but empty is passed over like
// a missing one.
std::string firstNonEmpty(const sys::Value& d, std::initializer_list<const char*> keys) {
  for (auto* k : keys)
    if (auto v = sys::dictText(d, k); !v.empty()) return v;
  return {};
}

// Opens a page made of two parts, described by fields separated by "&&". Without text or without
// fields it does nothing.
void openTwoPartPage(const Param& w, const Param& l) {
  if (w.asText().empty()) return;
  sys::Value d = qzrNSMutableDictionarySeparatedByString(w.asText(), "&&", qzrEmptyValue::Skip);
  if (d.empty()) return;
  // Values are decoded only after the text has been split, so an encoded "&&" inside an address
  // cannot break it into extra fields.
  for (auto& [key, value] : d.items())
    if (value.is_string()) value = qzrdecodeURLStringOrText(value.get<std::string>());
  std::string second = sys::dictText(d, "secondtype");
  // The second type may also be given simply as "type", so "type=2" has the same effect as
  // "secondtype=2".
  if (second.empty()) second = sys::dictText(d, "type");
  int secondType = sys::intValue(second);
  int firstType = sys::intValue(sys::dictText(d, "firsttype"));
  int fullScreen = sys::intValue(sys::dictText(d, "fullscreen"));
  std::string address = sys::dictText(d, "url");
  std::string secondUrl = firstNonEmpty(d, {"secondurl", "secondjsfuncname", "secondsysfunction"});
  std::string firstUrl = firstNonEmpty(d, {"firsturl", "firstjsfuncname", "firstsysfunction"});

  if (auto current = currentWebPage(); current && isPageOfClass(*current, "qzrWebViewController")) {
    auto has = call(*current, "IsHaveWebView");
    // Only an explicit 0 from the page removes it from the stack. If the call yields no answer,
    // the page stays.
    if (has && has->asInt() == 0)
      if (auto nav = currentNav())
        if (auto popped = nav->popViewControllerAnimated(false)) historyRemove(popped.get());
  }
  auto page = createPage("qzrWebInfoContentViewController");
  if (!page) return;
  // Text that cannot be escaped is passed on unchanged, not replaced by nothing.
  auto escaped = [](const std::string& s) { return sys::percentEscapeUtf8(s).value_or(s); };
  set(*page, "setNHasToolbar:", false);
  set(*page, "setNMsgType:", 10061);
  set(*page, "setNSecondType:", secondType);
  set(*page, "setNFirstType:", firstType);
  set(*page, "setNFullScreen:", fullScreen);
  set(*page, "setNsCurrenctURL:", address);
  set(*page, "setNsSecondURL:", escaped(secondUrl));
  set(*page, "setNsFirstURL:", escaped(firstUrl));
  set(*page, "setDictWebParams:", Param::dictionary(d));
  // The new page is pushed only for an ordinary address. With an action address the text after the
  // prefix goes out as message 3100 instead, and with an empty address nothing is shown.
  if (startsWith(address, kActionPrefix)) {
    QZRUIBaseVCMsg::OnMsg(3100, Param(address.substr(kActionPrefix.size())), l);
  } else if (!address.empty()) {
    set(*page, "setWebURL:", escaped(localHttpUrl(address)));
    QZRUIBaseVCMsg::qzrPushViewContrller(page, false, fullScreen);
  }
}

void openLocationPage(const Param& w) {
  sys::Value d = qzrNSMutableDictionarySeparatedByString(w.asText(), "&&", qzrEmptyValue::Skip);
  std::string address = sys::dictText(d, "url");
  if (address.empty()) return;
  auto location = qzrNSLocation::getShareClass();
  location->setBHiddenTips(false);
  // The address is captured by copy because the answer may come after this function has returned.
  // The current stack is looked up inside the callback for the same reason: the user may have
  // changed pages in between.
  location->getLocation([address](const std::string& x, const std::string& y) {
    // With x as "1.5", "a.htm?x=($qzrgpsx)" becomes "a.htm?x=1.5" before the local server address
    // is added.
    std::string url = localHttpUrl(sys::replaceAll(sys::replaceAll(address, "($qzrgpsx)", x), "($qzrgpsy)", y));
    auto nav = currentNav();
    if (nav && nav->topViewController() && isPageOfClass(*nav->topViewController(), "qzrWebViewController")) {
      set(*nav->topViewController(), "setWebURL:", url);
      return;
    }
    auto page = createPage("qzrWebViewController");
    if (!page) return;
    set(*page, "setNTitleType:", 1);
    set(*page, "setNHasToolbar:", false);
    set(*page, "setWebURL:", url);
    pushPage(nav, page, false);
  });
}

void openOutsideApp(const Param& w) {
  auto d = GetDictFromParam(w.asText());
  if (!d) return;
  std::string app = sys::dictText(*d, "appurl");
  if (app.empty()) return;
  // The download address is tried only when the app address could not be opened, and its absence
  // simply ends the call.
  if (openOutsideURL(qzrdecodeURLStringOrText(app))) return;
  std::string download = sys::dictText(*d, "downloadurl");
  if (!download.empty()) openOutsideURL(qzrdecodeURLStringOrText(download));
}

// Works out an address, then decides by login type whether to open it now through message 3230 or
// to hand it to a login first.
void openBehindLogin(const Param& w, const Param& l) {
  const std::string& text = w.asText();
  auto d = GetDictFromParam(text);
  if (!d) return;
  std::string address;
  // Everything after "url=" is taken, so an address keeps its own query:
  // "logintype=1&url=a.htm?b=2&c=3" gives "a.htm?b=2&c=3". The url field therefore has to come
  // last in the text.
  if (auto at = text.find("url="); at != std::string::npos) address = text.substr(at + 4);
  else address = sys::dictText(*d, "url");
  if (!address.empty()) address = qzrdecodeURLStringOrText(address);
  if (address.empty()) {
    std::string js = sys::dictText(*d, "JsFuncName");
    // Rebuilds the "JsFuncName=" form that openWebAddress recognises, so a script can travel
    // through the login in the place of an address.
    if (!js.empty()) address = "JsFuncName=" + js;
  }
  std::string loginText = sys::dictText(*d, "logintype");
  // A missing type counts as 1, the trade login.
  int loginType = loginText.empty() ? 1 : sys::intValue(loginText);
  if (loginType == 1) {
    if (QZRUserInfoDeal::IsHaveTradeLogin(1)) {
      QZRUIBaseVCMsg::OnMsg(3230, Param(address), l);
      return;
    }
    // The system login is asked with 10090 and the original parameters, not with 3230, so
    // repeating that message would pass through the trade check again. Only if it returns false
    // does the trade login follow, carrying the finished address.
    if (QZRUIBaseVCMsg::SystermLogin(10090, w, l)) return;
    QZRUIBaseVCMsg::qzrTradeLogin(3230, Param(address), l);
    return;
  }
  // Other types need the system login alone. True means that it has taken over, so the address is
  // opened here only on false.
  if (!QZRUIBaseVCMsg::SystermLogin(3230, Param(address), l)) QZRUIBaseVCMsg::OnMsg(3230, Param(address), l);
}

}  // namespace

// Messages with a case return true whether or not a page came up, as their helpers report nothing
// back. Ids without a case go to the page table, and false means that the hub does not own the
// message.
bool QZRUIBaseVCMsg::OnOwnMsg(int64_t id, const Param& w, const Param& l) {
  switch (id) {
    case 1901: saveTabBarState(w); return true;
    case 3230: openWebAddress(w, l); return true;
    case 3304:
    case 10103: classCall("qzrUserStock", "UploadUserStock:", {1}); return true;
    case 3305:
    case 10104: classCall("qzrUserStock", "DownloadUserStock"); return true;
    case 3306:
    case 10105: classCall("qzrUserStock", "MergerUserStock"); return true;
    case 3601:
    case 10318: switchTab(kQzrTabInfo); return true;
    case 5801:
    case 10310: switchTab(kQzrTabService); return true;
    case 3605:
    case 12059: openChartF10(id, w); return true;
    case 3607:
    case 12068:
    case 3608:
    case 12060: openStockWebPopover(id, w); return true;
    case 3702: openSimTrading(w); return true;
    case 5804:
    case 10301: openSysLogin(id, {500, 500}); return true;
    case 5805:
    case 10315: openVersion(id); return true;
    case 5811:
    case 10314: openSysLogin(id, {500, 600}); return true;
    case 6808: openGridDetail(w); return true;
    case 10061: openTwoPartPage(w, l); return true;
    case 10062: openLocationPage(w); return true;
    case 10073: openOutsideApp(w); return true;
    case 10090: openBehindLogin(w, l); return true;
    default: break;
  }
  if (auto* row = findRow(ownRows(), id)) return openRow(*row, id, w, l);
  return false;
}
