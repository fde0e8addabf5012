/*
 * Runs a quote list page whose content follows from a report type, a request action and a
 * parameter kept as members. RequestDefaultMenuData fills these from the market menu, viewDidLoad
 * builds the views and hands them to RequestData, and that sets up the list and marks the matching
 * button on the market strip. A choice on the strip either rewrites them and requests again or
 * opens a submenu over the list. A chosen row leaves as hub message 3300, or opens another page of
 * this class when the row is a sector. The report type and request have to be in place before the
 * view loads, because layout and the first request read them.
 */
#include "quotes/qzr_ui_report_view_controller_iphone.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/bars.h"
#include "platform/ui/control.h"
#include "platform/ui/navigation_controller.h"
#include "quotes/qzr_user_stock.h"

namespace {

// Title-bar types of the page: ordinary (back, search), own stocks (back, edit, search) and
// own stocks without the search button.
constexpr int32_t kReportTitleNormal = 257;
constexpr int32_t kReportTitleOwnStocks = 321;
constexpr int32_t kReportTitleOwnStocksNoSearch = 65;

// The code-list actions: own stocks by code (20610-20613), and those that become action 60.
bool reportOwnListAction(int64_t action) { return action >= 20610 && action <= 20613; }
bool reportCodeListAction(int64_t action) { return action == 60 || action == 89 || action == 20193; }

// Lists of sectors, and the member list and report type a chosen sector opens.
struct ReportSectorList {
  // The list's current request action, which is the key of the lookup.
  int64_t action;
  int32_t reportType;
  int32_t memberAction;
};
// A row chosen while the list shows action 20196, for example, opens a page of type
// kTypeSectorMembers that requests 20199 with the sector's code as parameter.
constexpr ReportSectorList kReportSectorLists[] = {
    {20196, qzrUIReportViewController_iphone::kTypeSectorMembers, 20199},
    {20640, qzrUIReportViewController_iphone::kTypeSectorGroupMembers, 20650},
    {20641, qzrUIReportViewController_iphone::kTypeSectorGroupMembers, 20651},
    {20642, qzrUIReportViewController_iphone::kTypeSectorGroupMembers, 20652},
    {20643, qzrUIReportViewController_iphone::kTypeSectorGroupMembers, 20653},
};

// The pointer goes into the constant table, so it stays valid; null means that the action does not
// list sectors and its rows are stocks.
const ReportSectorList* reportSectorListOf(int64_t action) {
  for (const auto& row : kReportSectorLists)
    if (row.action == action) return &row;
  return nullptr;
}

// Splits an entry's "MenuData" text at "|". Missing or empty data gives an empty vector, which
// callers catch with their checks on the field count.
std::vector<std::string> reportEntryFields(const sys::Value& entry) {
  const std::string data = sys::dictText(entry, "MenuData");
  if (data.empty()) return {};
  return sys::split(data, "|");
}

// The last field decides: "F" or "f" hides the entry, whatever the number of fields.
bool reportEntryHidden(const std::vector<std::string>& fields) {
  return !fields.empty() && sys::equalsIgnoreCase(fields.back(), "F");
}

// The market menu's node of an ID. The menu is the start-up object of the application shell,
// reached by its class operation.
std::optional<sys::Value> reportMarketMenuNode(const std::string& menuId) {
  // The menu is called by operation name, so a program without that operation gives no node
  // instead of an error.
  auto fn = sys::Hooks::find("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:");
  if (!fn) return std::nullopt;
  // A class operation has no instance to work on; this empty object stands in as the receiver the
  // hook call needs.
  static sys::Object classObject;
  auto answer = (*fn)(classObject, {sys::Param(), sys::Param(menuId)});
  // An answer that is missing, is not a value or is not an object counts as an unknown ID.
  if (!answer || !answer->asValue() || !answer->asValue()->is_object()) return std::nullopt;
  return *answer->asValue();
}

}  // namespace

qzrUIReportViewController_iphone::qzrUIReportViewController_iphone() = default;

qzrUIReportViewController_iphone::~qzrUIReportViewController_iphone() {
  // The list and the header listen to the quote link; they leave it with the page.
  if (pReportGrid_) pReportGrid_->onSetViewRequest(false);
  if (pQuoteView_) pQuoteView_->onSetViewRequest(false);
}

// ---------------------------------------------------------------- opening

void qzrUIReportViewController_iphone::RequestDefaultMenuData(const std::optional<std::string>& menuId) {
  RequestDefaultMenuData(menuId, std::nullopt);
}

// Prepares the page from a menu node without sending a request: it stores entry ID, sort order,
// title, action and parameter, which viewDidLoad uses later. With showId it takes the visible
// entry of that ID, otherwise the first visible one.
void qzrUIReportViewController_iphone::RequestDefaultMenuData(const std::optional<std::string>& menuId,
                                                              const std::optional<std::string>& showId) {
  if (!menuId) return;
  // This comes first because it loads the node that menuEntries reads and may change the report
  // type, on which the default sort order below depends.
  SetMenuID(*menuId);
  const sys::Value* entries = menuEntries();
  if (!entries || entries->empty()) return;
  std::vector<std::string> taken;
  // An empty showId, or one equal to the menu's own ID, names no particular entry and falls
  // through to the first visible one.
  if (showId && !showId->empty() && !sys::equalsIgnoreCase(*showId, *menuId)) {
    for (const sys::Value& entry : *entries) {
      std::vector<std::string> fields = reportEntryFields(entry);
      // An entry with fewer than three fields ends the whole call, not just this turn of the loop;
      // title and request keep their earlier values.
      if (fields.size() < 3) return;
      if (reportEntryHidden(fields)) continue;
      if (sys::equalsIgnoreCase(fields[0], *showId)) {
        taken = std::move(fields);
        break;
      }
    }
    // The wanted entry is absent or hidden. The new menu ID and node stay set, but title, sort
    // order and request are left as they were.
    if (taken.empty()) return;
  } else {
    for (const sys::Value& entry : *entries) {
      std::vector<std::string> fields = reportEntryFields(entry);
      if (fields.size() < 3) return;
      if (!reportEntryHidden(fields)) {
        taken = std::move(fields);
        break;
      }
    }
    // A node of hidden entries only starts on its last one.
    if (taken.empty()) taken = reportEntryFields(entries->back());
  }
  nsCurrentID_ = taken[0];
  // The fifth field is the sort code. A shorter entry keeps a code set earlier, and the default
  // below applies when the result is still empty.
  if (taken.size() >= 5) nsOrdered_ = taken[4];
  if (nsOrdered_.empty()) {
    nsOrdered_ = (nReportType_ == kTypeOwnStocks || nReportType_ == kTypeSectorMembers) ? "18" : "0";
  }
  setTitle(taken[1]);
  // An entry without a "parameter#action" field names no list: nothing is requested.
  const std::vector<std::string> target = taken.size() >= 4 ? sys::split(taken[3], "#") : std::vector<std::string>();
  // A fourth field of "A#60" gives parameter "A" and action "60". Otherwise the action is cleared,
  // and viewDidLoad takes an empty action as the sign to request nothing.
  if (target.size() >= 2) {
    nsReqAction_ = target[1];
    nsReqParam_ = target[0];
  } else {
    nsReqAction_.clear();
    nsReqParam_.reset();
  }
}

// Loads the node of the menu ID. IDs 1, 2 and 12 also set the report type; other IDs leave the
// type as it was, so a type set beforehand survives.
void qzrUIReportViewController_iphone::SetMenuID(const std::string& menuId) {
  pMenuDict_.reset();
  nsMenuID_ = menuId;
  if (menuId == "1") nReportType_ = kTypeOwnStocks;
  else if (menuId == "2") nReportType_ = kTypeRecentStocks;
  else if (menuId == "12") nReportType_ = kTypeRanking;
  // GetMarketMenu reads nsMenuID_, so the ID must be stored before this call.
  pMenuDict_ = GetMarketMenu();
}

std::optional<sys::Value> qzrUIReportViewController_iphone::GetMarketMenu() const {
  if (nsMenuID_.empty()) return std::nullopt;
  return reportMarketMenuNode(nsMenuID_);
}

// The returned pointer goes into pMenuDict_ and is no longer valid once SetMenuID replaces the
// node. Null means no node or no "tradelist" array.
const sys::Value* qzrUIReportViewController_iphone::menuEntries() const {
  if (!pMenuDict_ || !pMenuDict_->is_object()) return nullptr;
  auto it = pMenuDict_->find("tradelist");
  if (it == pMenuDict_->end() || !it->is_array()) return nullptr;
  return &*it;
}

// ---------------------------------------------------------------- the request

void qzrUIReportViewController_iphone::sortListBy(const std::string& order) {
  if (!pReportGrid_) return;
  // One number carries both field and direction. A non-empty nsDirection_ overrides the direction
  // derived from the code, but not the field.
  const int64_t n = sys::intValue(order);
  pReportGrid_->setAccountIndex(sortFieldOf(n));
  pReportGrid_->setDirection(nsDirection_.empty() ? sortDescendingOf(n) : sys::boolValue(nsDirection_));
}

// Sends the list request. An action below 1 falls back on nsReqAction_ and a missing parameter on
// nsReqParam_, so RequestData(0, nullopt) repeats the stored request.
void qzrUIReportViewController_iphone::RequestData(int32_t action, const std::optional<std::string>& param) {
  int64_t a = action < 1 ? sys::intValue(nsReqAction_) : action;
  std::optional<std::string> p = param ? param : nsReqParam_;
  if (pReportGrid_) pReportGrid_->setNReportType(nReportType_);
  if (nReportType_ == kTypeSectorMembers || nReportType_ == kTypeSectorGroupMembers) {
    setVcShowType(*this, "3");
  } else if (pReportGrid_) {
    pReportGrid_->setFixRowCount(0);
  }
  // Type, fixed rows and sort go to the list before setStockInfo passes it the codes at the end.
  sortListBy(nsOrdered_);

  if (reportOwnListAction(a)) {
    // The user's own codes replace whatever parameter was passed, while the action stays as it is.
    // If there are none, a download is started and the call goes on with an empty code; on an
    // own-stocks page OnUserStockChanged asks again when the notification arrives.
    p = qzrUserStock::GetNSUserStock();
    if (p->empty()) qzrUserStock::getShareClass()->Download();
  } else if (reportCodeListAction(a)) {
    // Actions 60, 89 and 20193 all become the code-list action, also in the stored request. The
    // parameter is replaced on the recent and own pages; other report types keep the one they were
    // given.
    nsReqAction_ = qzrReportListView::kCodeListAction;
    a = 60;
    if (nReportType_ == kTypeRecentStocks) {
      p = qzrUserStock::GetNSRecentStock();
    } else if (nReportType_ == kTypeOwnStocks) {
      p = qzrUserStock::GetNSUserStock();
      if (p->empty()) qzrUserStock::getShareClass()->Download();
    }
  }
  // No parameter from the caller, the stored value or the stock lists: nothing is requested,
  // though the list's type and sort are already set. An empty parameter does pass.
  if (!p) return;
  // Text after the first "#" is dropped, so "A#60" sends "A" as the code.
  const std::string first = sys::split(*p, "#").front();
  if (pMarketView_) {
    // The key names the button to mark. With entry ID 5, action 20610 gives "#20610#5", without
    // the codes, and action 60 with parameter "A" gives "A#60#5".
    pMarketView_->setSelBtIndex(reportOwnListAction(a) ? sys::sprintf("#%d#%@", a, nsCurrentID_)
                                                       : sys::sprintf("%@#%d#%@", first, a, nsCurrentID_));
  }
  if (!pReportGrid_) return;
  pReportGrid_->setReqAction(std::to_string(a));
  auto stock = qzrStockInfo::create();
  stock->setStockCode(first);
  pReportGrid_->qzrShowNewType();
  pReportGrid_->setStockInfo(stock, 1);
}

// A shorter way than RequestData for refreshing the own (true) or recent (false) codes: it leaves
// sort, strip and the stored request alone and starts no download.
void qzrUIReportViewController_iphone::requestCodeList(bool own) {
  if (!pReportGrid_) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(own ? qzrUserStock::GetNSUserStock() : qzrUserStock::GetNSRecentStock());
  pReportGrid_->setReqAction(qzrReportListView::kCodeListAction);
  pReportGrid_->setStockInfo(stock, 1);
}

// ---------------------------------------------------------------- callbacks

void qzrUIReportViewController_iphone::qzrhqView_setStockCode(qzrHqBaseView& view,
                                                              const std::shared_ptr<qzrStockInfo>& stock) {
  // Passes on to the pointer form, which also accepts a choice that comes without a view.
  qzrhqView_setStockCode(&view, stock);
}

void qzrUIReportViewController_iphone::qzrhqView_setStockCode(qzrHqBaseView* view,
                                                              const std::shared_ptr<qzrStockInfo>& stock) {
  if (!stock) return;
  // Asks the list for its action, not nsReqAction_, because requestCodeList changes the list's
  // action without touching the stored one.
  const int64_t action = pReportGrid_ ? sys::intValue(pReportGrid_->reqAction()) : 0;
  if (const ReportSectorList* sectors = reportSectorListOf(action)) {
    openSectorPage(stock, sectors->reportType, sectors->memberAction);
    return;
  }
  if (view) {
    // The list goes with the stock, so the detail page can step through it.
    qzrPageHub::OnMsg(3300, sys::Param(stock), sys::Param(std::static_pointer_cast<sys::Object>(view->sharedView())));
    return;
  }
  // This writes to the caller's stock object, not to a copy: a stock without a name leaves here
  // with an empty one.
  if (!stock->stockName()) stock->setStockName(std::string());
  // Without a view there is no list to step through, so an array of this one stock takes its place
  // as the second parameter.
  sys::Value one{{"Code", stock->stockCode().value_or(std::string())},
                 {"Name", stock->stockName().value_or(std::string())},
                 {"StockType", std::to_string(stock->stockType())}};
  qzrPageHub::OnMsg(3300, sys::Param(stock), sys::Param::dictionary(sys::Value::array({one})));
}

// Opens the members of a sector on a page of this same class, with the sector's code as request
// parameter and its name as title.
void qzrUIReportViewController_iphone::openSectorPage(const std::shared_ptr<qzrStockInfo>& sector, int32_t reportType,
                                                      int32_t memberAction) {
  QZRUIBaseVCMsg::CheckCurrentViewContrllers(kClassName);
  bool isNew = true;
  auto made = qzrFindOrCreateViewController(kClassName, kQzrShowKindMarket, std::string_view("3"), &isNew, false);
  auto page = std::dynamic_pointer_cast<qzrUIReportViewController_iphone>(made);
  // The page is found or made by class name, so the cast can fail; then nothing is pushed.
  if (!page) return;
  // These values are set before the push because viewDidLoad reads the action and parameter for
  // its first request, and LoadLayoutView reads the report type to make room for the sector
  // header.
  page->setNReportType(reportType);
  page->setPStockInfo(sector);
  page->setNsReqAction(std::to_string(memberAction));
  page->setNsReqParam(sector->stockCode().value_or(std::string()));
  page->setTitle(sector->stockName().value_or(std::string()));
  if (auto nav = qzrCurrentNavigationController()) nav->pushViewController(page, false);
}

// The header has no request of its own here: the figures reach the page as delegate and are passed
// on to it.
void qzrUIReportViewController_iphone::qzrBlockIndexInfo_updateInfo(qzrHqBaseView*, const qzrBlockIndexInfoArray& info) {
  if (pQuoteView_) pQuoteView_->qzrBlockIndexInfo_updateInfo(pQuoteView_.get(), info);
}

// Handles a button of the strip. "qzrParam" holds parameter and action joined by "#",
// "qzrMenuData" the entry's fields joined by "|". An entry that names a list is requested, one
// that names a submenu shows pMenuView_ instead.
void qzrUIReportViewController_iphone::qzrUIMarket_DidSelectMarket(qzrUIMarketView& strip, const sys::Value& dict,
                                                                   const sys::Value&) {
  if (&strip != pMarketView_.get() || !dict.is_object() || dict.empty()) return;
  if (pReportGrid_) {
    // The old selection and scroll position belong to the previous list, so they are reset before
    // the request. This also happens when the entry turns out to be a submenu.
    pReportGrid_->setCurrentIndex(-1);
    pReportGrid_->setStartindex(1);
    pReportGrid_->setReqchange(-32768);
  }
  const std::vector<std::string> param = sys::split(sys::dictText(dict, "qzrParam"), "#");
  const std::vector<std::string> fields = sys::split(sys::dictText(dict, "qzrMenuData"), "|");
  if (param.size() < 2 || fields.size() < 2) return;
  const std::string field3 = fields.size() >= 4 ? fields[3] : std::string();
  const std::string entryId = fields.size() >= 3 ? fields[0] : std::string();
  // The mark is counted from the end: index 2 of five fields, index 3 of six.
  const std::string mark = fields.size() >= 3 ? fields[fields.size() - 3] : std::string();
  const std::vector<std::string> target = sys::split(field3, "#");
  // Either sign makes a submenu: the mark "S", or a fourth field whose action is below 1, such as
  // "A#0". A fourth field without "#" does not count as the second sign.
  const bool isMenu = sys::equalsIgnoreCase(mark, "S") || (target.size() >= 2 && sys::intValue(target[1]) < 1);
  if (!isMenu) {
    // Cleared first so that an entry with fewer than five fields does not leave the previous ID in
    // the key RequestData builds for the strip.
    nsCurrentID_.clear();
    if (fields.size() >= 5) {
      nsCurrentID_ = fields[0];
      nsOrdered_ = fields[4];
      sortListBy(nsOrdered_);
    }
    setTitle(sys::dictText(dict, "qzrTitle"));
    // Stored as well as passed, so that a later call without arguments repeats this choice.
    nsReqAction_ = param[1];
    nsReqParam_ = param[0];
    RequestData(sys::intValue(nsReqAction_), nsReqParam_);
    // The submenu has the same frame as the list and would cover the new rows.
    if (pMenuView_) pMenuView_->setHidden(true);
    return;
  }
  const int64_t action = target.size() >= 2 ? sys::intValue(target[1]) : 0;
  // The fourth field already holds "parameter#action", so "A#0" with ID 12 gives "A#0#12", the
  // same form as the key in RequestData.
  strip.setSelBtIndex(reportOwnListAction(action) ? sys::sprintf("#%d#%@", action, entryId)
                                                   : sys::sprintf("%@#%@", field3, entryId));
  if (!pMenuView_) return;
  const std::optional<sys::Value> node = reportMarketMenuNode(entryId);
  // An unknown node or one without entries gives an empty array, which clears the rows of the
  // submenu shown before.
  sys::Value items = sys::Value::array();
  if (node) {
    if (auto it = node->find("tradelist"); it != node->end() && it->is_array()) items = *it;
  }
  pMenuView_->setAyListInfo(items);
  pMenuView_->setHidden(false);
  // List and submenu share one frame, so the submenu has to be raised to be seen.
  if (ui::View* parent = pMenuView_->superview()) parent->bringSubviewToFront(pMenuView_.get());
  pMenuView_->reloadData();
}

// A submenu row goes to the hub as message 12002 with the entry ID and the full text. With fewer
// than four fields the ID sent is "0".
std::optional<bool> qzrUIReportViewController_iphone::qzrUITableListView_withMsgType(
    qzrUITableListView&, int64_t, const std::optional<std::string>& msgValue) {
  const std::string value = msgValue.value_or(std::string());
  const std::vector<std::string> fields = sys::split(value, "|");
  const std::string menuId = fields.size() >= 4 ? fields[0] : std::string("0");
  qzrPageHub::OnMsg(12002, sys::Param(menuId), sys::Param(value));
  return true;
}

// The cell's command number is itself the hub message. It goes out with the stock of the list's
// current row.
void qzrUIReportViewController_iphone::qzrNineGridView_clickCellData(ui::View*, int64_t cmdid) {
  if (!pReportGrid_) return;
  auto stock = qzrStockInfo::create();
  QZRGridRowPtr row = pReportGrid_->qzrGetCurStock();
  std::string code;
  // The code is taken from the row's last cell. Without a current row, or with a null last cell,
  // the message still goes out with an empty code.
  if (row && !row->empty() && row->back()) code = row->back()->text;
  stock->setStockCode(code);
  qzrPageHub::OnMsg(cmdid, sys::Param(stock), sys::Param());
}

void qzrUIReportViewController_iphone::OnBtnEditUserStock(ui::View*) { qzrPageHub::OnMsg(3303, {}, {}); }

bool qzrUIReportViewController_iphone::responds(qzrOwnerOp op) const {
  // Adds the edit button to the operations the base page answers for; other operations are left to
  // the base.
  return op == qzrOwnerOp::OnBtnEditUserStock || QZRUIBaseViewController::responds(op);
}

// Name and report type must match, since both observers call this method: a change of the recent
// stocks does nothing on the own-stocks page.
void qzrUIReportViewController_iphone::OnUserStockChanged(const sys::Notification& notification) {
  if (!pReportGrid_) return;
  if (notification.name == kQzrNotifiUserStock && nReportType_ == kTypeOwnStocks) requestCodeList(true);
  else if (notification.name == kQzrNotifiRectStock && nReportType_ == kTypeRecentStocks) requestCodeList(false);
}

// ---------------------------------------------------------------- page protocol

void qzrUIReportViewController_iphone::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  // The observers hold the page weakly, so a registration does not keep it alive and a late
  // notification finds no page.
  std::weak_ptr<qzrUIReportViewController_iphone> weak =
      std::static_pointer_cast<qzrUIReportViewController_iphone>(shared_from_this());
  auto observe = [weak](const sys::Notification& n) {
    if (auto page = weak.lock()) page->OnUserStockChanged(n);
  };
  userStockObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiUserStock, observe);
  recentStockObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiRectStock, observe);
  // The views must exist before RequestData, which skips the strip and ends without a request when
  // they are null.
  LoadLayoutView();
  if (toolBar()) view()->bringSubviewToFront(toolBar().get());
  if (!nsReqAction_.empty()) {
    // Tells the next viewWillAppear that a request has just gone out, so it does not send a second
    // one.
    bFirst_ = true;
    RequestData(sys::intValue(nsReqAction_), nsReqParam_);
  }
}

void qzrUIReportViewController_iphone::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (!pReportGrid_) return;
  pReportGrid_->onSetViewRequest(true);
  // Own and recent stocks can change while another page shows, so their codes are read afresh at
  // each appearance, the first included.
  if (nReportType_ == kTypeOwnStocks || nReportType_ == kTypeRecentStocks) {
    requestCodeList(nReportType_ == kTypeOwnStocks);
    return;
  }
  // After the request from viewDidLoad the first appearance skips this; clearing the flag lets
  // later appearances refresh the list.
  if (!bFirst_) pReportGrid_->onRequestData(true);
  bFirst_ = false;
}

void qzrUIReportViewController_iphone::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  // The counterpart of viewWillAppear: a page out of sight stops its list's requests until it
  // appears again.
  if (pReportGrid_) pReportGrid_->onSetViewRequest(false);
}

bool qzrUIReportViewController_iphone::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

bool qzrUIReportViewController_iphone::showsToolBar() {
  auto config = QZRCSystermConfig::existingShareClass();
  // Without a configuration object the tool bar counts as shown.
  return !config || config->bShowbottomTool();
}

// Can run more than once: each view is made on the first pass, while frames, title type and
// visibility are worked out anew each time.
void qzrUIReportViewController_iphone::LoadLayoutView() {
  auto base = qzrBaseView();
  if (!base) return;
  int32_t titleType = kReportTitleNormal;
  if (nReportType_ == kTypeOwnStocks) {
    auto config = QZRCSystermConfig::existingShareClass();
    titleType = config && config->bNSearchFunc() ? kReportTitleOwnStocksNoSearch : kReportTitleOwnStocks;
  }
  onSetQzrTitleView(nsTitle(), titleType);

  gfx::Rect B = qzrBounds();
  // A bottom tool bar takes its height from the page's content.
  if (showsToolBar()) B.size.height = std::max(0.0, B.size.height - 44);
  // T is how far the title bar reaches into the content. With the content at y 20 and the bar's
  // bottom at 64, T is 44; a bar ending above the content gives 0.
  const double T = titleBarBottom() > B.origin.y ? titleBarBottom() - B.origin.y : 0;
  const bool sector = nReportType_ == kTypeSectorMembers || nReportType_ == kTypeSectorGroupMembers;
  const double H = sector ? kHeaderHeight : 0;
  // With y 20, height 460, T 44 and no tool bar or sector header, the list starts at 64 and is 416
  // high. The max calls keep heights from going negative.
  gfx::Rect listFrame(B.origin.x, B.origin.y + T + H, B.size.width, std::max(0.0, B.size.height - T - H));

  if (!pReportGrid_) {
    pReportGrid_ = qzrReportListView::create(listFrame);
    auto self = std::static_pointer_cast<qzrUIReportViewController_iphone>(shared_from_this());
    pReportGrid_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
    base->addSubview(pReportGrid_);
  }
  if (qzrSkinIndex() == 1) pReportGrid_->setNsBackColor("1");

  if (!pMenuView_) {
    pMenuView_ = qzrUITableListView::create(listFrame);
    pMenuView_->setBackgroundColor(gfx::Color::black());
    auto self = std::static_pointer_cast<qzrUIReportViewController_iphone>(shared_from_this());
    pMenuView_->setQzrdelegate(std::static_pointer_cast<qzrUITableListViewDelegate>(self));
    pMenuView_->setBLocalTitle(false);
    pMenuView_->setHidden(true);
    base->addSubview(pMenuView_);
  }

  if (!pQuoteView_) {
    pQuoteView_ = qzrBlockIndexInfo::create(gfx::Rect(B.origin.x, B.origin.y + T, B.size.width, H));
    auto self = std::static_pointer_cast<qzrUIReportViewController_iphone>(shared_from_this());
    pQuoteView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
    pQuoteView_->setQzrBlockType(0);
    base->addSubview(pQuoteView_);
  }
  // Set on every pass, not just at creation, because the report type decides whether the header
  // has a height or is hidden with height 0.
  pQuoteView_->setFrame(gfx::Rect(B.origin.x, B.origin.y + T, B.size.width, H));
  pQuoteView_->setHidden(!sector);
  pQuoteView_->setQzrBlockType(nReportType_);
  if (sector) {
    // The negative offset throws the shadow upwards, onto the header above the list.
    pReportGrid_->layer().shadowOffset = gfx::Size(0, -5);
    pReportGrid_->layer().shadowColor = gfx::Color::red();
  }

  if (!pMarketView_) {
    pMarketView_ = qzrUIMarketView::create();
    pMarketView_->setHidden(true);
    auto self = std::static_pointer_cast<qzrUIReportViewController_iphone>(shared_from_this());
    pMarketView_->setPDelegate(std::static_pointer_cast<sys::Object>(self));
    base->addSubview(pMarketView_);
  }
  const sys::Value* entries = menuEntries();
  // A single entry leaves nothing to choose between, so the strip needs at least two.
  const bool strip = entries && entries->size() >= 2;
  const bool stripOnTop = nMarketPosition_ >= 1;
  if (strip) {
    // The strip takes its height from the list; when it sits on top, the list also moves down by
    // that height.
    listFrame.size.height = std::max(0.0, listFrame.size.height - kStripHeight);
    if (stripOnTop) listFrame.origin.y += kStripHeight;
    pMarketView_->SetMarketData(*pMenuDict_);
  }
  // The bottom position is measured from B, which has already lost the tool bar's 44 points, so
  // the strip lies above the tool bar.
  const double stripY = stripOnTop ? B.origin.y + T : B.origin.y + B.size.height - kStripHeight;
  pMarketView_->setFrame(gfx::Rect(0, stripY, B.size.width, kStripHeight));
  pMarketView_->setHidden(!strip);
  pReportGrid_->setFrame(listFrame);
  pMenuView_->setFrame(listFrame);
  // Views added above would otherwise lie over the title bar.
  if (auto bar = qzrTitleView(); bar && bar->superview()) bar->superview()->bringSubviewToFront(bar.get());
  CreateToolBar();
}

void qzrUIReportViewController_iphone::CreateToolBar() {
  if (!showsToolBar()) return;
  // The base call comes first, as the items below are put into the bar that toolBar() returns.
  QZRUIBaseViewController::CreateToolBar();
  std::weak_ptr<QZRUIBaseViewController> weak = std::static_pointer_cast<QZRUIBaseViewController>(shared_from_this());
  std::optional<std::string_view> key;
  // Own stocks have their own set of buttons; for other types the key stays empty.
  if (nReportType_ == kTypeOwnStocks) key = "QZRToolUserStock";
  qzrUIBarButtonItem::GetToolBarItemByKey(key, weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, toolBar().get());
}

void qzrUIReportViewController_iphone::OnMore() {
  const char* key = nReportType_ == kTypeOwnStocks ? "QZRToolbarMoreUserStock" : "QZRToolbarMoreHQ";
  auto config = QZRCSystermConfig::existingShareClass();
  // A panel without an entry in the configuration is not opened.
  if (!config || !config->pDict().is_object() || !config->pDict().contains(key)) return;
  toggleMorePanel(key);
}

// ---------------------------------------------------------------- registration

void qzrRegisterReportPageClasses() {
  using Page = qzrUIReportViewController_iphone;
  sys::ClassRegistry::shared().addBuiltin(
      Page::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "RequestDefaultMenuData:", [](Page& page, const sys::Param& id) {
    if (id.isNone()) return;
    // The ID may arrive as a number or as text; 12 and "12" select the same menu.
    page.RequestDefaultMenuData(id.isInt() ? std::to_string(id.asInt()) : id.asText());
  });
  // What the quote header's sector button sets on the page it opens by class name.
  auto text = [](const sys::Param& p) { return p.isInt() ? std::to_string(p.asInt()) : p.asText(); };
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNReportType:", [text](Page& page, const sys::Param& type) {
    page.setNReportType(static_cast<int32_t>(sys::intValue(text(type))));
  });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNsReqAction:",
                               [text](Page& page, const sys::Param& action) { page.setNsReqAction(text(action)); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNsReqParam:", [text](Page& page, const sys::Param& param) {
    // No value is kept apart from empty text: RequestData stops when it finds no parameter, but
    // sends an empty one.
    page.setNsReqParam(param.isNone() ? std::nullopt : std::optional<std::string>(text(param)));
  });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "RequestData:nsParam_:",
                               [text](Page& page, const sys::Param& action, const sys::Param& param) {
                                 // An action of 0 and a missing parameter select the page's stored
                                 // request.
                                 page.RequestData(static_cast<int32_t>(sys::intValue(text(action))),
                                                  param.isNone() ? std::nullopt : std::optional<std::string>(text(param)));
                               });
}
