/*
 * Runs the tablet quote page, which has two states in nCurTranseType_: 0 shows the menu beside the
 * stock list, 1 shows a narrow list beside the stock's detail panel. On appearance the layout
 * makes the views, then a menu entry is selected; the menu reports it back, and its parameter
 * becomes the list's request. A stock chosen in the list, or stepped to by the title arrows, fills
 * the panel and slides the page into state 1; the full-screen button slides it back. Every layout
 * is derived from the state and listPutAway_, so a state change must be in step with the layout
 * calls around it.
 */
#include "quotes/qzr_ui_report_view_controller.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "quotes/qzr_user_stock.h"

namespace {

// The linear slide between the two states.
constexpr double kQuotePageSlideSeconds = 0.2;
constexpr int64_t kQuotePageRecentAction = 60;
constexpr int64_t kQuotePageHisTrendMsg = 3400;
constexpr double kQuotePageListCellWidth = 80;

// The own-stock actions of the menu: 20610 to 20612 keep their number, 20193 becomes 60.
bool quotePageOwnAction(int64_t action) { return (action >= 20610 && action <= 20612) || action == 20193; }

// The first menu entry of a page type, and whether the pending menu ID is used up.
struct QuotePageFirstMenu {
  // A page type without a row in the table below takes the pending menu ID, or the default menu
  // when none is pending.
  int32_t pageType;
  const char* menuId;
  // True leaves pStrMenuID_ as it is; false clears it when the row is used.
  bool keepsPending;
};
constexpr QuotePageFirstMenu kQuotePageFirstMenus[] = {
    {1, "1", true},
    {8, "70101", false},
    {16, "902", false},
    {32768, "12", true},
};
constexpr const char* kQuotePageDefaultMenu = "302";

ui::AnimationOptions quotePageSlide() {
  ui::AnimationOptions options;
  options.duration = kQuotePageSlideSeconds;
  options.curve = ui::AnimationCurve::Linear;
  return options;
}

// Works on a copy; a negative dx moves left.
gfx::Rect quotePageMoved(gfx::Rect r, double dx) {
  r.origin.x += dx;
  return r;
}

}  // namespace

QZRUIReportViewController::QZRUIReportViewController() = default;

// Repeats what viewDidDisappear does, for a page destroyed without having disappeared first.
QZRUIReportViewController::~QZRUIReportViewController() {
  // The list and the panel listen to the quote link; they leave it with the page.
  if (pReportGrid_) pReportGrid_->onSetViewRequest(false);
  if (pStockDetailView_) pStockDetailView_->onSetViewRequest(false);
}

std::shared_ptr<QZRUIReportViewController> QZRUIReportViewController::selfPage() {
  // Needs the page to be held by a shared_ptr, so it cannot be used in the constructor or the
  // destructor.
  return std::static_pointer_cast<QZRUIReportViewController>(shared_from_this());
}

// ---- page protocol --------------------------------------------------------------------------

void QZRUIReportViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  // The observer holds the page weakly; a strong pointer in the stored closure would keep the page
  // alive. Both notifications share one handler, which tells them apart by name.
  std::weak_ptr<QZRUIReportViewController> weak = selfPage();
  auto observe = [weak](const sys::Notification& n) {
    if (auto page = weak.lock()) page->OnUserStockChanged(n);
  };
  userStockObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiUserStock, observe);
  recentStockObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiRectStock, observe);
}

void QZRUIReportViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  // Each appearance starts from nTranseType_, so a page that was left in the other state goes back
  // to this one.
  if (nCurTranseType_ != nTranseType_) nCurTranseType_ = nTranseType_;
  // The layout comes first: it makes the menu, the list and the panel, and gives the menu the
  // frame without which it has no list to select in.
  LoadLayoutView();
  if (pReportGrid_) pReportGrid_->onSetViewRequest(true);
  if (pStockDetailView_) pStockDetailView_->onSetViewRequest(true);
  // Last, because the selection comes back through DealWithMenu and asks the list for data.
  selectFirstMenu();
  if (qzrLogMask() & kQzrLogTraffic) std::cout << sys::sprintf("%d = %@", nPageType_, pStrMenuID_) << std::endl;
}

void QZRUIReportViewController::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  if (pReportGrid_) pReportGrid_->onSetViewRequest(false);
  if (pStockDetailView_) pStockDetailView_->onSetViewRequest(false);
}

// Page type 8 opens "70101" and drops any pending ID. A type outside the table with "45" pending
// opens 45 once; its next appearance, with nothing pending, opens "302".
void QZRUIReportViewController::selectFirstMenu() {
  if (!pMenuView_) return;
  for (const auto& row : kQuotePageFirstMenus) {
    if (row.pageType != nPageType_) continue;
    if (!row.keepsPending) pStrMenuID_.clear();
    pMenuView_->setCurrentMenu(row.menuId);
    return;
  }
  const std::string menu = pStrMenuID_.empty() ? std::string(kQuotePageDefaultMenu) : pStrMenuID_;
  // Cleared before the selection, which works on the copy, so the pending ID serves one appearance
  // only.
  pStrMenuID_.clear();
  pMenuView_->setCurrentMenu(menu);
}

// ---- layout -----------------------------------------------------------------------------

void QZRUIReportViewController::setTitleType(int32_t type) {
  if (auto bar = qzrTitleView()) bar->setNType(type);
}

void QZRUIReportViewController::LoadLayoutView() {
  auto base = qzrBaseView();
  const gfx::Rect B = qzrBounds();
  // With no usable bounds nothing is made, which is why the other methods check the views for
  // null.
  if (!base || B.isNull() || B.isEmpty()) return;
  // The base page makes a bar without a title when it loads; the first layout titles it.
  if (!qzrTitleView() || !titleSet_) {
    titleSet_ = true;
    auto config = QZRCSystermConfig::existingShareClass();
    onSetQzrTitleView(config ? config->strMainTitle() : std::string(), kTitleList);
  } else {
    onSetQzrTitleViewFrame();
  }
  if (auto bar = qzrTitleView()) bar->setNLeftViewWidth(static_cast<int32_t>(kMenuWidth));
  // T is the part of the page's top taken by the title bar: a bar ending at 64 over a page
  // starting at 20 gives 44, and a bar ending above the page gives 0.
  const double T = titleBarBottom() > B.origin.y ? titleBarBottom() - B.origin.y : 0;
  const double W = base->bounds().size.width;
  // Any state other than 0 and 1 leaves the views and the handle as they are.
  if (nCurTranseType_ == 0) LoadLayoutReportView(B, T, W);
  else if (nCurTranseType_ == 1) LoadLayoutDetaiView(B, T, W);
  else return;
  layoutHideButton();
}

// Called by both layouts, so whichever runs first makes the views. The caller must have checked
// the base view. The order of adding puts the panel over the list and the list over the menu.
void QZRUIReportViewController::makeViews(gfx::Rect listFrame) {
  auto base = qzrBaseView();
  auto me = selfPage();
  if (!pMenuView_) {
    pMenuView_ = std::make_shared<QZRUIMenuView>();
    pMenuView_->setPDelegate(std::static_pointer_cast<qzrUITableListViewDelegate>(me));
    base->addSubview(pMenuView_);
  }
  if (!pReportGrid_) {
    pReportGrid_ = qzrReportListView::create(listFrame);
    pReportGrid_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(me));
    pReportGrid_->setBFlag(bFlag_);
    base->addSubview(pReportGrid_);
  }
  if (!pStockDetailView_) {
    pStockDetailView_ = QZRUIStockDetailView::create(listFrame);
    pStockDetailView_->setPDelegate(std::static_pointer_cast<sys::Object>(me));
    // The panel starts hidden; the layout that called for it decides whether it shows.
    pStockDetailView_->setHidden(true);
    base->addSubview(pStockDetailView_);
  }
}

void QZRUIReportViewController::LoadLayoutReportView(gfx::Rect B, double T, double W) {
  setTitleType(kTitleList);
  const double h = std::max(0.0, B.size.height - T);
  // The lower limits of 0 here and below keep a page narrower than the menu, or shorter than the
  // title bar, from getting a negative size.
  const gfx::Rect listFrame(B.origin.x + kMenuWidth, B.origin.y + T, std::max(0.0, W - kMenuWidth), h);
  makeViews(listFrame);
  pMenuView_->setFrame(gfx::Rect(B.origin.x, B.origin.y + T, kMenuWidth, h));
  pMenuView_->setHidden(false);
  pReportGrid_->setFrame(listFrame);
  // The hidden panel waits at the list's frame. OnSelectHQData reads this frame as the place where
  // its slide has to end.
  pStockDetailView_->setFrame(listFrame);
  pStockDetailView_->setHidden(true);
}

void QZRUIReportViewController::LoadLayoutDetaiView(gfx::Rect B, double T, double W) {
  setTitleType(detailTitleType());
  const double h = std::max(0.0, B.size.height - T);
  // The list starts right of the menu handle, which stands at the page's left edge in
  // this state: over the list it hid the first characters of each row's name.
  const gfx::Rect listFrame(kHideButtonWidth, B.origin.y + T, kMenuWidth - kHideButtonWidth, h);
  makeViews(listFrame);
  // Parked left of the page while the detail panel shows: hidden there, so neither taps
  // nor a reader reach it.
  pMenuView_->setFrame(gfx::Rect(B.origin.x - kMenuWidth, B.origin.y + T, kMenuWidth, h));
  pMenuView_->setHidden(true);
  if (listPutAway_) {
    // Put away by the handle: out of sight at the left, the panel from the handle's strip on
    // (a turn lays the page out again and keeps it so, as the handle's picture says).
    pReportGrid_->setFrame(gfx::Rect(-listFrame.size.width, listFrame.origin.y, listFrame.size.width, h));
    pStockDetailView_->setFrame(gfx::Rect(kHideButtonWidth, B.origin.y + T, std::max(0.0, W - kHideButtonWidth), h));
  } else {
    pReportGrid_->setFrame(listFrame);
    pStockDetailView_->setFrame(gfx::Rect(kMenuWidth, B.origin.y + T, std::max(0.0, W - kMenuWidth), h));
  }
  pStockDetailView_->setHidden(false);
}

void QZRUIReportViewController::layoutHideButton() {
  auto base = qzrBaseView();
  if (!base) return;
  const double height = base->bounds().size.height;
  // Centred vertically in the whole base view, title bar included, at the left edge.
  const gfx::Rect frame(0, (height - kHideButtonHeight) / 2, kHideButtonWidth, kHideButtonHeight);
  if (!pBtHidden_) {
    pBtHidden_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    pBtHidden_->addTarget(selfPage(), &QZRUIReportViewController::OnHiddenMenu, ui::ControlEventTouchUpInside);
    base->addSubview(pBtHidden_);
  } else {
    pBtHidden_->setFrame(frame);
  }
  // ">" while the list is put away, "<" while it shows.
  pBtHidden_->setBackgroundImage(imageQzrNamed(listPutAway_ ? kOpenMenuImage : kHiddenMenuImage),
                                 ui::ControlStateNormal);
  // This only hides the handle; OnSelectHQData shows it when a stock opens the detail state.
  if (nCurTranseType_ == 0) pBtHidden_->setHidden(true);
  // The list slides to x 0 on the way into the detail state and would cover the handle if it were
  // in front.
  base->bringSubviewToFront(pBtHidden_.get());
}

// ---- menu and list ------------------------------------------------------------------------

void QZRUIReportViewController::DealWithMenu(int64_t, const std::string& param,
                                             const std::optional<std::vector<std::string>>& fields) {
  // The title follows the chosen entry even when its parameter asks for nothing. Without a menu
  // the title becomes empty; with a menu that has no title the old one stays.
  const std::optional<std::string> title = pMenuView_ ? pMenuView_->GetCurrentMenuTitle() : std::optional<std::string>("");
  if (title) setTitle(*title);

  const std::vector<std::string> pieces = sys::split(param, "#");
  // An entry without an action, such as a plain heading, changes nothing in the list.
  if (pieces.size() < 2) return;
  const int64_t action = sys::intValue(pieces[1]);
  std::string request = param;
  if (action == kQuotePageRecentAction) {
    const std::string codes = qzrUserStock::GetNSRecentStock();
    // With no recent stocks the user gets a message and the list keeps what it showed.
    if (codes.empty()) {
      showMessageBox(kRecentEmpty, 0, 0);
      return;
    }
    request = sys::sprintf("%@#%d", codes, kQuotePageRecentAction);
  } else if (quotePageOwnAction(action)) {
    // A list never saved is seeded with the configured defaults; one the user emptied stays
    // empty.
    const std::string codes = qzrUserStock::GetNSUserStock();
    // For codes C, action 20193 asks for "C#60" and action 20611 for "C#20611". Unlike the recent
    // stocks, an empty own list is still asked for, so the list can show it as empty.
    request = sys::sprintf("%@#%d", codes, action == 20193 ? kQuotePageRecentAction : action);
  }

  std::string sortCode;
  // The entry's fifth field is its own sort code and wins when present; otherwise page types 1, 2
  // and 32768 sort by "18" and the rest by "0".
  if (fields && fields->size() >= 5 && !(*fields)[4].empty()) sortCode = (*fields)[4];
  else sortCode = (nPageType_ == 1 || nPageType_ == 2 || nPageType_ == 32768) ? "18" : "0";

  if (pReportGrid_ && pReportGrid_->reportView()) pReportGrid_->reportView()->setNDefaultCellWidth(kQuotePageListCellWidth);
  RequestData(request, sortCode);
}

// The parameter is "<list>#<action>": the part before "#" travels as the stock code, even when it
// holds several codes, and the part after it is the request action.
void QZRUIReportViewController::RequestData(const std::string& param, const std::string& sortCode) {
  const std::vector<std::string> pieces = sys::split(param, "#");
  if (pieces.size() < 2) {
    if (qzrLogMask() & kQzrLogDetails)
      std::cout << sys::sprintf("QZRUIBaseSearchGridView--%@", "请求数据参数错误") << std::endl;
    return;
  }
  if (!pReportGrid_) return;
  // One number carries both sort direction and sort field; the two helpers take it apart.
  const int64_t n = sys::intValue(sortCode);
  pReportGrid_->setReqAction(pieces[1]);
  pReportGrid_->setDirection(sortDirectionOf(n));
  pReportGrid_->setAccountIndex(sortFieldOf(n));
  // A new list starts at its first row, so both the start index and the scroll position of the old
  // one are reset.
  pReportGrid_->setStartindex(0);
  if (auto* grid = pReportGrid_->reportView(); grid && grid->centerview()) grid->centerview()->setContentOffset({0, 0});
  auto stock = qzrStockInfo::create();
  stock->setStockCode(pieces[0]);
  pReportGrid_->qzrShowNewType();
  // Handed over last, with the request flag 1, once action, sorting and start index are in place.
  pReportGrid_->setStockInfo(stock, 1);
}

void QZRUIReportViewController::qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) {
  // While bFlag_ is false, the list's first report shows the page's own stock instead of the one
  // reported, then sets the flag on page and list. Without a page stock OnSelectHQData returns at
  // once and the page stays as it was. Later reports show the stock they bring.
  if (!bFlag_) {
    OnSelectHQData(pStockInfo());
    bFlag_ = true;
    if (pReportGrid_) pReportGrid_->setBFlag(true);
    return;
  }
  OnSelectHQData(stock);
}

// ---- stock display ------------------------------------------------------------------------

void QZRUIReportViewController::OnSelectHQData(const std::shared_ptr<qzrStockInfo>& stock) {
  if (!stock) return;
  if (qzrLogMask() & kQzrLogDetails)
    std::cout << sys::sprintf("OnSelectHQData :code:%@ name:%@", stock->stockCode().value_or(""),
                              stock->stockName().value_or(""))
              << std::endl;
  if (pStockDetailView_) {
    pStockDetailView_->SetStockCode(stock);
    // In the list state this puts the hidden panel at its final place, which the slide below reads
    // back; in the detail state it just refreshes the layout.
    LoadLayoutView();
  }
  // The list asked for again (the page shown again, the own stocks changed) keeps this stock.
  if (pReportGrid_) pReportGrid_->setShownStock(stock);
  if (nCurTranseType_ != 1 && pMenuView_ && pReportGrid_ && pStockDetailView_) {
    // Set before the slide, so that a layout arriving meanwhile, and the check when the slide
    // ends, already see the detail state.
    nCurTranseType_ = 1;
    const gfx::Rect panelFrame = pStockDetailView_->frame();
    // The panel starts one panel width to the right and slides in to panelFrame.
    pStockDetailView_->setFrame(quotePageMoved(panelFrame, panelFrame.size.width));
    pStockDetailView_->setHidden(false);
    const double menuWidth = pMenuView_->frame().size.width;
    // The end of the slide comes later, when the page may be gone or back in the list state; hence
    // the weak pointer and the state check.
    std::weak_ptr<QZRUIReportViewController> weak = selfPage();
    ui::animate(
        quotePageSlide(),
        [&] {
          pMenuView_->setFrame(quotePageMoved(pMenuView_->frame(), -menuWidth));
          gfx::Rect list = quotePageMoved(pReportGrid_->frame(), -menuWidth);
          // The list moves from beside the menu to x 0 and narrows to the menu's width plus 20
          // points.
          list.size.width = menuWidth + 20;
          pReportGrid_->setFrame(list);
          pStockDetailView_->setFrame(panelFrame);
        },
        [weak](bool) {
          // The slide leaves the list a little wider under the panel; the detail layout
          // puts it right once the slide has ended.
          if (auto page = weak.lock(); page && page->nCurTranseType_ == 1) page->LoadLayoutView();
        });
  } else if (nCurTranseType_ != 1) {
    nCurTranseType_ = 1;
  }
  // Must follow LoadLayoutView: a layout run in the list state has just set the list title and
  // hidden the handle. The title, the stock in it and the handle are therefore put right here.
  setTitleType(detailTitleType());
  if (auto bar = qzrTitleView())
    bar->setCurrentStockInfo(stock->stockCode().value_or(std::string()), stock->stockName().value_or(std::string()));
  if (pBtHidden_) pBtHidden_->setHidden(false);
}

void QZRUIReportViewController::OnBtnFullScreen(ui::View*) {
  if (nCurTranseType_ != 1) return;
  // Back in the list state the list shows again, and shows beside the next stock's panel.
  listPutAway_ = false;
  // Runs while the state is still 1, so the slide starts from the normal detail frames even if the
  // list was put away. With the state set to 0 first, the views would jump straight to their end
  // places.
  LoadLayoutView();
  nCurTranseType_ = 0;
  // No stock is on show in the list state, so the list must not keep one.
  if (pReportGrid_) pReportGrid_->setShownStock(nullptr);
  setTitleType(kTitleList);
  if (auto bar = qzrTitleView()) bar->setCurrentStockInfo(std::string(), std::string());
  auto base = qzrBaseView();
  if (!base || !pMenuView_ || !pReportGrid_ || !pStockDetailView_) return;
  const double W = base->bounds().size.width;
  const double menuWidth = pMenuView_->frame().size.width;
  pStockDetailView_->setHidden(false);
  // The detail layout hid the menu; it has to be visible again to be seen sliding in.
  pMenuView_->setHidden(false);
  ui::animate(quotePageSlide(), [&] {
    const gfx::Rect menu = quotePageMoved(pMenuView_->frame(), menuWidth);
    pMenuView_->setFrame(menu);
    // The list goes back beside the menu (in the detail state it stood right of the handle).
    gfx::Rect list = pReportGrid_->frame();
    // The menu goes from minus its width to 0, so with a width of 200 the list starts at 200 and
    // takes the remaining W - 200.
    list.origin.x = menu.maxX();
    list.size.width = W - menuWidth;
    pReportGrid_->setFrame(list);
    pStockDetailView_->setFrame(quotePageMoved(pStockDetailView_->frame(), pStockDetailView_->frame().size.width));
  });
  // Ends as LoadLayoutReportView would leave it: hidden, at the list's frame.
  pStockDetailView_->setFrame(pReportGrid_->frame());
  pStockDetailView_->setHidden(true);
  if (pBtHidden_) pBtHidden_->setHidden(true);
}

void QZRUIReportViewController::showSteppedStock(const QZRGridRowPtr& cells) {
  // A missing or empty row leaves the current stock on show.
  if (!cells || cells->empty()) return;
  auto stock = qzrStockInfo::create();
  const auto text = [&](std::size_t i) { return (*cells)[i] ? (*cells)[i]->text : std::string(); };
  // The code is always the last cell and the name the first, so [name, type, code] and [name,
  // code] are read the same way. A null cell counts as empty text.
  stock->setStockCode(text(cells->size() - 1));
  stock->setStockName(text(0));
  // A row without a known type gives [name, code]: its code is no market type.
  if (cells->size() >= 3) stock->setStockType(static_cast<int32_t>(sys::intValue(text(1))));
  // Goes the same way as a tap in the list, so the panel, the title and the list's shown stock
  // change together.
  OnSelectHQData(stock);
}

void QZRUIReportViewController::OnBtnPreStock(ui::View*) {
  if (pReportGrid_) showSteppedStock(pReportGrid_->qzrGetPreStock());
}

void QZRUIReportViewController::OnBtnNextStock(ui::View*) {
  if (pReportGrid_) showSteppedStock(pReportGrid_->qzrGetNextStock());
}

// Adds the three title-bar operations handled here to those the base page answers.
bool QZRUIReportViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnFullScreen || op == qzrOwnerOp::OnBtnPreStock || op == qzrOwnerOp::OnBtnNextStock ||
         QZRUIBaseViewController::responds(op);
}

void QZRUIReportViewController::OnHiddenMenu(ui::View*) {
  // Ignored in the list state: flipping listPutAway_ there would show nothing now and put the list
  // away at the next stock.
  if (!pReportGrid_ || !pStockDetailView_ || nCurTranseType_ != 1) return;
  // Either way the handle keeps its strip at the left edge: the list, or the panel when
  // the list is put away, starts right of it. The state is kept, so every later layout (a
  // turn) keeps it too.
  listPutAway_ = !listPutAway_;
  // The layout both moves the list and the panel and swaps the handle's picture.
  LoadLayoutView();
}

// ---- other callbacks ----------------------------------------------------------------------

void QZRUIReportViewController::OnUserStockChanged(const sys::Notification& notification) {
  // Only a page that shows the changed list reacts: type 1 for the own stocks, type 2 for the
  // recent ones. Sorting, start index and scroll position are not touched, unlike in RequestData,
  // so the user keeps their place. Empty codes are sent on too, which lets a cleared list go
  // empty.
  if (!pReportGrid_) return;
  std::string codes;
  if (notification.name == kQzrNotifiUserStock && nPageType_ == 1) codes = qzrUserStock::GetNSUserStock();
  else if (notification.name == kQzrNotifiRectStock && nPageType_ == 2) codes = qzrUserStock::GetNSRecentStock();
  else return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(codes);
  pReportGrid_->setReqAction(qzrReportListView::kCodeListAction);
  pReportGrid_->setStockInfo(stock, 1);
}

void QZRUIReportViewController::qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                                          const std::string& nsHisDate) {
  // The chart travels as lParam: a dictionary word holds values only.
  sys::Value dict = sys::Value::object();
  // A key is added only when there is a value for it, so the receiver finds it missing and not
  // empty.
  if (stock) dict["qzrStock"] = stock->GetStockDict();
  if (!nsHisDate.empty()) dict["qzrHisDate"] = nsHisDate;
  qzrPageHub::OnMsg(kQuotePageHisTrendMsg, sys::Param::dictionary(dict),
                    sys::Param(std::static_pointer_cast<sys::Object>(view.sharedView())));
}

void QZRUIReportViewController::setPStockInfo(std::shared_ptr<qzrStockInfo> stock) {
  // The base keeps the stock even if it is not valid or the panel does not exist yet;
  // qzrhqView_setStockCode can pick it up from there later.
  QZRUIBaseViewController::setPStockInfo(stock);
  if (!stock || !stock->isVaildStock() || !pStockDetailView_) return;
  if (pReportGrid_) pReportGrid_->setBFlag(false);
  // The panel and title are filled directly, without OnSelectHQData, so the page neither changes
  // state nor slides.
  pStockDetailView_->SetStockCode(stock);
  if (auto bar = qzrTitleView())
    bar->setCurrentStockInfo(stock->stockCode().value_or(std::string()), stock->stockName().value_or(std::string()));
}

// ---- registration -------------------------------------------------------------------------

void qzrRegisterTabletQuotePageClass() {
  using Page = QZRUIReportViewController;
  // The page is made by its class name, inside a shared_ptr as selfPage requires.
  sys::ClassRegistry::shared().addBuiltin(
      Page::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "OnSelectHQData:", [](Page& page, const sys::Param& stock) {
    page.OnSelectHQData(stock.asObject<qzrStockInfo>());
  });
  // Numbers may arrive as integers or as text: 8 and "8" both give 8.
  auto number = [](const sys::Param& p) {
    return static_cast<int32_t>(p.isInt() ? p.asInt() : sys::intValue(p.asText()));
  };
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNTransType:",
                               [number](Page& page, const sys::Param& v) { page.setNTransType(number(v)); });
  // selectFirstMenu reads the page type and the pending menu ID on appearance, so both should be
  // set before the page is shown.
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNPageType:",
                               [number](Page& page, const sys::Param& v) { page.setNPageType(number(v)); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setPStrMenID:", [](Page& page, const sys::Param& v) {
    // Menu IDs are kept as text, so the integer 302 becomes "302".
    page.setPStrMenID(v.isInt() ? std::to_string(v.asInt()) : v.asText());
  });
  // The quote list asks its owner for the state by name.
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "nCurTranseType",
                               [](Page& page) { return sys::Param(static_cast<int64_t>(page.nCurTranseType())); });
}
