/*
 * Drives two margin list pages: a query page whose bottom bar depends on the message ID, and a
 * cancel page with a fixed bar. Both let the margin base make the form and then ask it for data at
 * the end of viewDidLoad. Tags 3932 and 3933 turn the query page into the other list in place,
 * keeping the same form. The two pages share the helpers that build the bar and step through row
 * details.
 */
#include "margin/qzr_ui_rzrq_search_view_controller.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/control.h"

namespace {

bool rzrqPageIdIn(int64_t id, std::initializer_list<int64_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The bottom bar on the page's base view, its taps to the page's OnToolbarMenuClick.
template <class Page>
void rzrqPageBottomBar(Page& page, const std::vector<std::string>& entries) {
  // The page must already be owned by a shared_ptr, as shared_from_this requires.
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto p = weak.lock()) p->OnToolbarMenuClick(&sender);
  };
  // Unlike the margin base's CreateToolBar, this does not look at bShowbottomTool. Without a base
  // view no bar is built.
  if (auto base = page.qzrBaseView()) qzrUIBarButtonItem::getTradeBottomItemByArray(entries, weak, action, *base);
}

// Serves both form types, since each offers pGridView, ayTitle and the two step methods. A missing
// form makes the step do nothing.
template <class View>
void rzrqStepDetail(const std::shared_ptr<View>& view, bool next) {
  if (!view) return;
  if (next) view->OnGridNextStock(view->pGridView().get(), view->ayTitle());
  else view->OnGridPreStock(view->pGridView().get(), view->ayTitle());
}

}  // namespace

// ---- query page

std::vector<std::string> qzrUIRZRQSearchViewController::ToolBarEntries(int64_t id) {
  auto config = QZRCSystermConfig::existingShareClass();
  // A missing configuration counts as bGPAndZJ being off.
  const bool gpAndZj = config && config->bGPAndZJ();
  // Under a different main title these two IDs fall through to the detail and refresh entries
  // below.
  if (rzrqPageIdIn(id, {15444, 15445}) && config && config->strMainTitle() == "北沐云行客") return {"确定|6808", "取消|3599"};
  if (rzrqPageIdIn(id, {3941, 15124})) return {"详细|6808", "撤单|6807", "刷新|6802"};
  std::vector<std::string> entries = {"详细|6808", "刷新|6802"};
  // The number after the bar is the tag of the tap, so this entry can reach switchPage(3933)
  // through OnPageToolbarTag.
  if (rzrqPageIdIn(id, {3932, 15200}) && gpAndZj) entries.push_back("股票|3933");
  // With bGPAndZJ on, 3933 gives 详细, 刷新, 资金, 卖出 in that order; with it off, 资金 is left out.
  if (rzrqPageIdIn(id, {3933, 15122})) {
    if (gpAndZj) entries.push_back("资金|3932");
    entries.push_back("卖出|3923");
  }
  return entries;
}

std::string qzrUIRZRQSearchViewController::FixedTitle(int64_t id) const {
  // The cancel IDs of the second set show their cancel page's titles; this page has none.
  if (id == 15120 || id == 15123) return "";
  return qzrRZRQSearchView::TitleForPage(id);
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQSearchViewController::MakeForm() {
  auto view = std::make_shared<qzrRZRQSearchView>();
  // The page's dates reach the form only here, when it is made. An empty date is not passed, so
  // the form keeps its own.
  if (!nsBeginDate_.empty()) view->setNsBeginDate(nsBeginDate_);
  if (!nsEndDate_.empty()) view->setNsEndDate(nsEndDate_);
  return view;
}

std::shared_ptr<qzrRZRQSearchView> qzrUIRZRQSearchViewController::pSearchView() const {
  return std::dynamic_pointer_cast<qzrRZRQSearchView>(pForm());
}

void qzrUIRZRQSearchViewController::viewDidLoad() {
  qzrUIRZRQBaseViewController::viewDidLoad();
  if (auto view = pSearchView()) view->OnRequestData();
}

void qzrUIRZRQSearchViewController::CreateToolBar() { rzrqPageBottomBar(*this, ToolBarEntries(nMsgType())); }

void qzrUIRZRQSearchViewController::switchPage(int64_t id, const char* title) {
  // The page's ID changes first because the tool bar below is chosen from nMsgType(). The form
  // likewise gets the ID before its request, so that it asks for the new list.
  setNMsgType(id);
  if (auto view = pSearchView()) {
    view->setNMsgType(id);
    view->OnRequestData();
  }
  // The entries differ by ID: with bGPAndZJ on, going from 3932 to 3933 calls for 资金 and 卖出 in
  // place of 股票.
  CreateToolBar();
  setNsTitle(title);
  onSetQzrTitleView(std::string(title), TitleBarType());
}

// Reached only when the form has not handled the tap. Returning false passes other tags on to the
// base page.
bool qzrUIRZRQSearchViewController::OnPageToolbarTag(ui::View& sender) {
  if (sender.tag() == 3932) {
    switchPage(3932, "查询资金");
    return true;
  }
  if (sender.tag() == 3933) {
    switchPage(3933, "查询股票");
    return true;
  }
  return false;
}

bool qzrUIRZRQSearchViewController::responds(qzrOwnerOp op) const {
  // Reports the two step operations handled below in addition to those of the base.
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || qzrUIRZRQBaseViewController::responds(op);
}

void qzrUIRZRQSearchViewController::OnBtnNextStock(ui::View*) { rzrqStepDetail(pSearchView(), true); }
void qzrUIRZRQSearchViewController::OnBtnPreStock(ui::View*) { rzrqStepDetail(pSearchView(), false); }

void qzrUIRZRQSearchViewController::registerHooks() {
  using Page = qzrUIRZRQSearchViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQSearchViewController", "setNsBeginDate:",
                               [](Page& page, const sys::Param& date) { page.setNsBeginDate(date.asText()); });
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQSearchViewController", "setNsEndDate:",
                               [](Page& page, const sys::Param& date) { page.setNsEndDate(date.asText()); });
  // Hands out the current form by name; the pointer is null while no form exists.
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQSearchViewController", "pSearchView",
                               [](Page& page) { return sys::Param(page.pSearchView()); });
}

// ---- cancel page

std::string qzrUIRZRQWithDrawViewController::CancelTitle(int64_t id) {
  if (rzrqPageIdIn(id, {3934, 15121})) return "当日委托";
  if (rzrqPageIdIn(id, {3972, 15120})) return "委托撤单";
  if (rzrqPageIdIn(id, {3941, 15124})) return "划转查询";
  if (rzrqPageIdIn(id, {3975, 15123})) return "划转撤单";
  if (rzrqPageIdIn(id, {3948, 15125})) return "非交易过户委托";
  // 3931 has no built-in cancel title: the query table's.
  if (id == 3931) return qzrRZRQSearchView::TitleForPage(id);
  return "";
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQWithDrawViewController::MakeForm() {
  return std::make_shared<qzrRZRQTradeWithDrawView>();
}

std::shared_ptr<qzrRZRQTradeWithDrawView> qzrUIRZRQWithDrawViewController::pWithDrawView() const {
  return std::dynamic_pointer_cast<qzrRZRQTradeWithDrawView>(pForm());
}

void qzrUIRZRQWithDrawViewController::viewDidLoad() {
  qzrUIRZRQBaseViewController::viewDidLoad();
  // Runs after the base has made the form; if there is none, nothing is requested.
  if (auto view = pWithDrawView()) view->OnRequestData();
}

void qzrUIRZRQWithDrawViewController::CreateToolBar() {
  rzrqPageBottomBar(*this, {"详细|6808", "刷新|6802", "撤单|6807"});
}

bool qzrUIRZRQWithDrawViewController::OnToolbarMenuClick(ui::View* sender) {
  // A null sender counts as tag 0, so it cannot be taken for 6807.
  const long tag = sender ? sender->tag() : 0;
  auto view = pWithDrawView();
  const bool handled = view && view->OnToolbarMenuClick(sender);
  if (handled && tag != 6807) return true;
  // 6807 reaches the page base too, which closes an open row detail.
  return QZRUIBaseViewController::OnToolbarMenuClick(sender) || handled;
}

bool qzrUIRZRQWithDrawViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || qzrUIRZRQBaseViewController::responds(op);
}

void qzrUIRZRQWithDrawViewController::OnBtnNextStock(ui::View*) { rzrqStepDetail(pWithDrawView(), true); }
void qzrUIRZRQWithDrawViewController::OnBtnPreStock(ui::View*) { rzrqStepDetail(pWithDrawView(), false); }
