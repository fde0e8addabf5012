/*
 * Two list pages, one for queries and one for orders that can be cancelled, built on shared
 * helpers for title, frame and bottom bar. Each lays itself out on load, gives its list form the
 * page id, and only then asks for data. The query page can change between funds (3821) and
 * holdings (3822) in place, keeping its form. The cancel page is laid out again through its
 * pWithDrawView hook when its id has changed. Most taps go to the list form first and then to the
 * base page; the two switching ids are taken by the query page itself.
 */
#include "trade/qzr_ui_trade_search_view_controller.h"

#include <algorithm>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

// Always reserved: both pages ask for a bottom bar whatever the configuration says.
constexpr double kTradeListBottomBar = 44;
constexpr int32_t kTradeListTitleType = 257;

bool tradeListPageIn(int64_t id, std::initializer_list<int64_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The list's frame on a page: under the title bar, above the bottom bar.
gfx::Rect tradeListFrame(QZRUIBaseViewController& page) {
  // With a view 667 high and a title bar ending at 64, the list gets 667 - 64 - 44 = 559.
  const gfx::Rect b = page.view()->bounds();
  const double top = page.titleBarBottom();
  return gfx::Rect(0, top, b.size.width, std::max(0.0, b.size.height - top - kTradeListBottomBar));
}

void tradeListHideFourthButton(QZRUIBaseViewController& page) {
  auto config = QZRCSystermConfig::existingShareClass();
  // Only ever hides the button; without a configuration or with the setting off, it is left as it
  // was.
  if (!config || !config->bNSearchFuncJY()) return;
  if (auto bar = page.qzrTitleView())
    if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
}

// The page's bottom bar carries the list's buttons (刷新, 撤单, ...): the list form's own
// trade tool bar (a tablet's) would be a second row of them, so it goes and the list takes
// its room.
void tradeListFormFrame(QZRUIBaseViewController& page, qzrBaseTradeView& form) {
  form.setFrame(tradeListFrame(page));
  // The form's bar is looked at after the first setFrame, which may be what creates or shows it.
  // Once it is hidden, the second setFrame lays the list out again without it.
  if (form.pTradeToolBar() && !form.pTradeToolBar()->isHidden()) {
    form.ShowTool(false);
    form.setFrame(tradeListFrame(page));
  }
}

template <class Page>
void tradeListBottomBar(Page& page, const std::vector<std::string>& entries) {
  // The action must not own the page, since the bar that stores it sits inside the page's own
  // view.
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto p = weak.lock()) p->OnToolbarMenuClick(&sender);
  };
  // A page without a base view gets no bar.
  if (auto base = page.qzrBaseView()) qzrUIBarButtonItem::getTradeBottomItemByArray(entries, weak, action, *base);
}

std::string tradeListTitle(int64_t id, const std::string& builtIn) {
  // An empty localized name is treated as missing, and the built-in title is used.
  if (auto name = qzrLocalizedFunctionName(id); name && !name->empty()) return *name;
  return builtIn;
}

}  // namespace

// ---- query page

std::vector<std::string> qzrUITradeSearchViewController::ToolBarEntries(int64_t id) {
  // Each entry is a label and a tag. For 3822 with bGPAndZJ set the result is 详细, 刷新, 资金, 卖出.
  // Without a configuration it is 详细, 刷新, 行情, 卖出, and with only bNStockNeedHQ set the quote button
  // drops out as well. Ids outside the two groups keep just the first two buttons.
  std::vector<std::string> entries = {"详细|6808", "刷新|6802"};
  auto config = QZRCSystermConfig::existingShareClass();
  const bool gpAndZj = config && config->bGPAndZJ();
  if (tradeListPageIn(id, {3821, 12360})) {
    if (gpAndZj) entries.push_back("股票|3822");
  } else if (tradeListPageIn(id, {3822, 12342})) {
    if (gpAndZj) {
      entries.push_back("资金|3821");
    } else if (!(config && config->bNStockNeedHQ())) {
      entries.push_back("行情|3300");
    }
    entries.push_back("卖出|3804");
  }
  return entries;
}

void qzrUITradeSearchViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // Asked after the layout, when the form has its id and any dates.
  if (pSearchView_) pSearchView_->OnRequestData();
}

void qzrUITradeSearchViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  // Selects the grid's current row again when the page comes back into view.
  if (pSearchView_ && pSearchView_->pGridView())
    pSearchView_->pGridView()->setSelectRow(pSearchView_->pGridView()->curIndexRow());
}

void qzrUITradeSearchViewController::LoadLayoutView() {
  const std::string title = tradeListTitle(nMsgType(), qzrTradeSearchView::TitleForPage(nMsgType()));
  setNsTitle(title);
  onSetQzrTitleView(title, kTradeListTitleType);
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrTradeSearchView>();
    pSearchView_->setDelegate(weak_from_this());
    // An empty date is not passed on, so it cannot overwrite what the form starts with.
    if (!nsBeginDate_.empty()) pSearchView_->setNsBeginDate(nsBeginDate_);
    if (!nsEndDate_.empty()) pSearchView_->setNsEndDate(nsEndDate_);
    if (auto base = qzrBaseView()) base->addSubview(pSearchView_);
    else view()->addSubview(pSearchView_);
  }
  // Set on every layout, not just when the form is made, so that a page given a new id and laid
  // out again shows the matching list. It comes before the frame, so the form is sized with its id
  // known.
  pSearchView_->setNMsgType(nMsgType());
  tradeListFormFrame(*this, *pSearchView_);
  CreateToolBar();
  tradeListHideFourthButton(*this);
}

void qzrUITradeSearchViewController::setNsBeginDate(std::string v) {
  // Kept for a form made later and passed to one that exists. No request is sent here; the caller
  // has to ask for data afterwards.
  nsBeginDate_ = std::move(v);
  if (pSearchView_) pSearchView_->setNsBeginDate(nsBeginDate_);
}

void qzrUITradeSearchViewController::setNsEndDate(std::string v) {
  nsEndDate_ = std::move(v);
  if (pSearchView_) pSearchView_->setNsEndDate(nsEndDate_);
}

void qzrUITradeSearchViewController::CreateToolBar() { tradeListBottomBar(*this, ToolBarEntries(nMsgType())); }

void qzrUITradeSearchViewController::switchPage(int64_t id, const char* title) {
  // The page's id changes first because CreateToolBar reads it: after a switch to 3821 the bar
  // offers 3822, where bGPAndZJ is set. The form gets the id before it is asked, so the request is
  // for the new list.
  setNMsgType(id);
  if (pSearchView_) {
    pSearchView_->setNMsgType(id);
    pSearchView_->OnRequestData();
  }
  CreateToolBar();
  setNsTitle(title);
  onSetQzrTitleView(std::string(title), kTradeListTitleType);
}

bool qzrUITradeSearchViewController::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  // The two switches are handled ahead of the form, which therefore never sees these tags from
  // here. Others, such as 3804 or 6808, go to the form and then the base page.
  if (tag == 3821) {
    switchPage(3821, "查询资金");
    return true;
  }
  if (tag == 3822) {
    switchPage(3822, "查询股票");
    return true;
  }
  if (pSearchView_ && pSearchView_->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

bool qzrUITradeSearchViewController::responds(qzrOwnerOp op) const {
  // Names the two stepping operations this page implements, for callers that ask first; the rest
  // is the base page's answer.
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || QZRUIBaseViewController::responds(op);
}

void qzrUITradeSearchViewController::OnBtnNextStock(ui::View*) {
  // The list form does the stepping; the page only supplies the form's own grid and column titles.
  // Without a form the tap is dropped.
  if (pSearchView_) pSearchView_->OnGridNextStock(pSearchView_->pGridView().get(), pSearchView_->ayTitle());
}

void qzrUITradeSearchViewController::OnBtnPreStock(ui::View*) {
  if (pSearchView_) pSearchView_->OnGridPreStock(pSearchView_->pGridView().get(), pSearchView_->ayTitle());
}

bool qzrUITradeSearchViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  // Upright on tablets too, unlike the buy/sell pages.
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrUITradeSearchViewController::registerHooks() {
  using Page = qzrUITradeSearchViewController;
  // Gives callers that work by name access to the list form; the value is a null pointer until the
  // layout has made it.
  sys::Hooks::addBuiltin<Page>("qzrUITradeSearchViewController", "pSearchView",
                               [](Page& page) { return sys::Param(page.pSearchView()); });
  sys::Hooks::addBuiltin<Page>("qzrUITradeSearchViewController", "setNsBeginDate:",
                               [](Page& page, const sys::Param& date) { page.setNsBeginDate(date.asText()); });
  sys::Hooks::addBuiltin<Page>("qzrUITradeSearchViewController", "setNsEndDate:",
                               [](Page& page, const sys::Param& date) { page.setNsEndDate(date.asText()); });
}

// ---- cancel page

void qzrUITradeWithDrawViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // The layout has to come first, as it makes the form and sets its id.
  if (pWithDrawView_) pWithDrawView_->OnRequestData();
}

void qzrUITradeWithDrawViewController::LoadLayoutView() {
  const int64_t id = nMsgType();
  // Used only when no localized name exists: 12341 gives "当日委托", and an id in neither group gives
  // an empty title.
  const char* builtIn = tradeListPageIn(id, {3805, 12340}) ? "委托撤单" : tradeListPageIn(id, {3823, 12341}) ? "当日委托" : "";
  const std::string title = tradeListTitle(id, builtIn);
  setNsTitle(title);
  onSetQzrTitleView(title, kTradeListTitleType);
  if (!pWithDrawView_) {
    pWithDrawView_ = std::make_shared<qzrTradeWithDrawView>();
    pWithDrawView_->setDelegate(weak_from_this());
    if (auto base = qzrBaseView()) base->addSubview(pWithDrawView_);
    else view()->addSubview(pWithDrawView_);
  }
  // Repeated on every layout, which is what lets the hook below move an existing form to another
  // id.
  pWithDrawView_->setNMsgType(id);
  tradeListFormFrame(*this, *pWithDrawView_);
  CreateToolBar();
  tradeListHideFourthButton(*this);
}

void qzrUITradeWithDrawViewController::CreateToolBar() {
  tradeListBottomBar(*this, {"详细|6808", "刷新|6802", "撤单|6807"});
}

bool qzrUITradeWithDrawViewController::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  // The result is kept rather than returned at once, because one tag needs a second receiver. A
  // handled 6808 stops at the next line, while a handled 6807 goes on.
  const bool handled = pWithDrawView_ && pWithDrawView_->OnToolbarMenuClick(sender);
  if (handled && tag != 6807) return true;
  // 6807 reaches the page base too, which closes an open row detail.
  return QZRUIBaseViewController::OnToolbarMenuClick(sender) || handled;
}

bool qzrUITradeWithDrawViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || QZRUIBaseViewController::responds(op);
}

void qzrUITradeWithDrawViewController::OnBtnNextStock(ui::View*) {
  // Uses the cancel list's own grid and titles, in the same way as the query page.
  if (pWithDrawView_) pWithDrawView_->OnGridNextStock(pWithDrawView_->pGridView().get(), pWithDrawView_->ayTitle());
}

void qzrUITradeWithDrawViewController::OnBtnPreStock(ui::View*) {
  if (pWithDrawView_) pWithDrawView_->OnGridPreStock(pWithDrawView_->pGridView().get(), pWithDrawView_->ayTitle());
}

bool qzrUITradeWithDrawViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrUITradeWithDrawViewController::registerHooks() {
  using Page = qzrUITradeWithDrawViewController;
  // The hub asks a page it found for its list, after giving the page the new id: a list of
  // another id (委托撤单 found as 当日委托) is laid out for it first, so it asks its own action.
  sys::Hooks::addBuiltin<Page>("qzrUITradeWithDrawViewController", "pWithDrawView", [](Page& page) {
    // A page without a form skips the layout and hands back a null pointer. The layout itself
    // sends no request; that is left to the caller.
    if (page.pWithDrawView() && page.pWithDrawView()->nMsgType() != page.nMsgType()) page.LoadLayoutView();
    return sys::Param(page.pWithDrawView());
  });
}
