/*
 * Runs the phone flow from picking a quote type and stock code to a list of matching quotes. The
 * form's OK button and the bottom bar's 6801 end in the same OnOK of the selection page, which
 * reads the form, turns the chosen text into a type code and pushes a new list page. That page
 * hands page id, code and type to its list view before the first request, since the request is
 * built from them. Both pages build their view once and afterwards only resize it.
 */
#include "trade/qzr_sb_trade_hq_pages.h"

#include <algorithm>

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

namespace {

constexpr double kSBQuoteBottomBar = 44;
constexpr int32_t kSBQuoteTitleType = 257;
constexpr const char* kSBQuoteTitle = "股转行情";

// Whether the selection page gets a bottom bar. It is also false when no configuration exists yet,
// so that page then uses the full height and its form's own buttons.
bool sbQuoteBottomTool() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool();
}

// A localized name for the page id wins; a missing or empty one falls back to the built-in title.
std::string sbQuoteTitle(int64_t pageId, const std::string& builtIn) {
  if (auto name = qzrLocalizedFunctionName(pageId); name && !name->empty()) return *name;
  return builtIn;
}

// The page must already be owned by a shared_ptr, because shared_from_this is used here. The
// button action holds the page weakly, so a tap after the page is gone does nothing, and the bar
// does not keep its own page alive.
template <class Page>
void sbQuoteBottomBar(Page& page, const std::vector<std::string>& entries) {
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto p = weak.lock()) p->OnToolbarMenuClick(&sender);
  };
  if (auto base = page.qzrBaseView()) qzrUIBarButtonItem::getTradeBottomItemByArray(entries, weak, action, *base);
}

// Views go into the page's base view when it has one, the same view the bottom bar is attached to,
// and otherwise straight into the page's view.
void sbQuoteAddToPage(QZRUIBaseViewController& page, const std::shared_ptr<ui::View>& view) {
  if (auto base = page.qzrBaseView()) base->addSubview(view);
  else page.view()->addSubview(view);
}

}  // namespace

// ---- selection view

void qzrSBTradeHQSelectView::setFrame(gfx::Rect frame) {
  QZRUIBaseView::setFrame(frame);
  // An empty frame builds nothing, so the form is created at the first real size; later frames
  // only resize it and keep what the user typed and chose.
  if (frame.isEmpty()) return;
  const gfx::Rect formFrame(0, 0, frame.size.width, frame.size.height);
  if (qzrTradeView_) {
    qzrTradeView_->setFrame(formFrame);
    return;
  }
  qzrTradeView_ = qzrUIVCBaseView::create(formFrame);
  qzrTradeView_->setQzrDelegate(weak_from_this());
  qzrTradeView_->setTableConfig("qzrUISBTradeSelectHQ");
  addSubview(qzrTradeView_);
  // The list is filled only here, at creation, so setAyType has to run before the first non-empty
  // frame. With no types the index is -1, meaning no selection, and OnOK of the page then refuses
  // to go on.
  qzrTradeView_->setComBoxData(ayType_, ayType_, ayType_.empty() ? -1 : 0, kQzrSBSelectType);
}

bool qzrSBTradeHQSelectView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender || sender->tag() != 6803) return false;
  if (qzrTradeView_) qzrTradeView_->setEditorText("", std::nullopt, kQzrSBSelectCode, false);
  return true;
}

void qzrSBTradeHQSelectView::OnButtonClick(qzrUIButton& button) {
  // A tag code from the form's layout takes precedence over the button's numeric tag; the latter
  // is used only when the code is empty.
  const int64_t tag = !button.qzrtagcode().empty() ? sys::intValue(button.qzrtagcode()) : button.tag();
  if (tag == kQzrSBSelectOK) {
    // The page is held through a general delegate, so the cast both finds the OnOK interface and
    // skips the call when the page is gone or is of another kind.
    if (auto owner = std::dynamic_pointer_cast<qzrSBTradeHQSelectOwner>(pDelegate())) owner->OnOK();
    return;
  }
  if (tag != kQzrSBSelectBack) return;
  auto nav = qzrCurrentNavigationController();
  if (!nav) return;
  nav->popViewControllerAnimated(false);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  // Base pages are left to manage their own bars. If the page now on top is not one of them, or
  // there is none, the navigation bar and the menu bar are brought back here.
  if (!dynamic_cast<QZRUIBaseViewController*>(nav->topViewController())) {
    nav->setNavigationBarHidden(false);
    qzrSetMenuBarHidden(false, true);
  }
}

// ---- selection page

std::vector<std::string> qzrUISBTradeHQSelectViewController::TypesFor(const std::string& mainTitle) {
  if (mainTitle == "北沐云行客") return {"定价买入", "定价卖出"};
  return {"定价买入", "定价卖出", "查询全部", "限价买入", "限价卖出"};
}

void qzrUISBTradeHQSelectViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUISBTradeHQSelectViewController::LoadLayoutView() {
  const std::string title = sbQuoteTitle(nMsgType(), kSBQuoteTitle);
  setNsTitle(title);
  onSetQzrTitleView(title, kSBQuoteTitleType);
  view()->setBackgroundColor(qzrTechSetting::getInstance().backgroundColor());
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const double bottom = sbQuoteBottomTool() ? kSBQuoteBottomBar : 0;
  // The space between title bar and bottom bar, never negative. With a height of 800, a title bar
  // ending at 64 and a bottom bar of 44, the form gets 692.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
  if (!pView_) {
    pView_ = std::make_shared<qzrSBTradeHQSelectView>();
    pView_->setPDelegate(weak_from_this());
    auto config = QZRCSystermConfig::existingShareClass();
    // Delegate and types are set before the frame, because setFrame creates the form and fills its
    // type list from them.
    pView_->setAyType(TypesFor(config ? config->strMainTitle() : std::string()));
    pView_->setFrame(frame);
    sbQuoteAddToPage(*this, pView_);
  } else {
    pView_->setFrame(frame);
  }
  CreateToolBar();
}

void qzrUISBTradeHQSelectViewController::CreateToolBar() {
  if (sbQuoteBottomTool()) sbQuoteBottomBar(*this, {"确定|6801", "清空|6803"});
}

bool qzrUISBTradeHQSelectViewController::OnToolbarMenuClick(ui::View* sender) {
  // The view is asked first and takes only 6803; 6801 is handled here, and other tags go on to the
  // base page.
  if (pView_ && pView_->OnToolbarMenuClick(sender)) return true;
  if (sender && sender->tag() == 6801) {
    OnOK();
    return true;
  }
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUISBTradeHQSelectViewController::OnOK() {
  if (!pView_ || !pView_->qzrTradeView()) return;
  auto& form = *pView_->qzrTradeView();
  const std::string code = form.GetEidtorText(kQzrSBSelectCode).value_or("");
  const int64_t index = form.getComBoxSelctedIndex(kQzrSBSelectType);
  const auto& types = pView_->ayType();
  // Guards the lookup below against no selection (-1) and an index past the list.
  if (index < 0 || index >= static_cast<int64_t>(types.size())) return;
  auto list = std::make_shared<qzrUISBTradeSearchViewController>();
  // Everything is set before the push because the list page reads it when its view loads. The page
  // id goes along since it decides the request's action and the title; index 0, "定价买入", becomes
  // type code "OB".
  list->setNMsgType(nMsgType());
  list->setNsStock(code);
  list->setNsType(qzrSBQuoteTypeCode(types[static_cast<std::size_t>(index)]));
  setVcShowKind(*list, kQzrShowKindTrade);
  auto nav = qzrCurrentNavigationController();
  if (nav) nav->pushViewController(list, false);
}

bool qzrUISBTradeHQSelectViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

// ---- quote list page

void qzrUISBTradeSearchViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // The first request waits until the layout has created the list and given it page id, code and
  // type.
  if (pView_) pView_->OnRequestData();
}

void qzrUISBTradeSearchViewController::LoadLayoutView() {
  const int64_t id = nMsgType();
  const std::string title = sbQuoteTitle(id, id == 3909 || id == 13020 ? kSBQuoteTitle : "");
  setNsTitle(title);
  onSetQzrTitleView(title, kSBQuoteTitleType);
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - kSBQuoteBottomBar));
  if (!pView_) {
    pView_ = std::make_shared<qzrSBTradeSearchView>();
    pView_->setDelegate(weak_from_this());
    pView_->setNMsgType(id);
    // An empty code is not passed on, so the view's optional stays unset and the request carries
    // no StockCode at all. The type is treated the same way and then does not filter.
    if (!nsStock_.empty()) pView_->setNsStock(nsStock_);
    if (!nsType_.empty()) pView_->setNsHQType(nsType_);
    pView_->setFrame(frame);
    sbQuoteAddToPage(*this, pView_);
  } else {
    pView_->setFrame(frame);
  }
  CreateToolBar();
}

void qzrUISBTradeSearchViewController::CreateToolBar() {
  sbQuoteBottomBar(*this, {"详细|6808", "分时|3300", "刷新|6802"});
}

bool qzrUISBTradeSearchViewController::OnToolbarMenuClick(ui::View* sender) {
  if (pView_ && pView_->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

// Announces the next and previous stock operations as supported, on top of what the base page
// answers, so callers that ask first will find the two handlers below.
bool qzrUISBTradeSearchViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || QZRUIBaseViewController::responds(op);
}

void qzrUISBTradeSearchViewController::OnBtnNextStock(ui::View*) {
  // Stepping is left to the list view, which gets its own grid and titles back and so moves within
  // the rows it shows.
  if (pView_) pView_->OnGridNextStock(pView_->pGridView().get(), pView_->ayTitle());
}

void qzrUISBTradeSearchViewController::OnBtnPreStock(ui::View*) {
  if (pView_) pView_->OnGridPreStock(pView_->pGridView().get(), pView_->ayTitle());
}

bool qzrUISBTradeSearchViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}
