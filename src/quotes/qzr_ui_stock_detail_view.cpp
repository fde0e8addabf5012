/*
 * Builds and drives a stock panel whose child views are made lazily by setFrame and then only
 * moved on later calls. SetStockCode stores the stock, name and code, picks the buttons and hands
 * the stock to the visible children; the switching methods request data for a child when it comes
 * into view. Answers come back through UpdateData, which copies a visible chart's quote record
 * into the price panel. Which chart or column view is active is kept only in the hidden flags of
 * the views, so those flags steer layout, requests and updates alike. Button actions leave the
 * panel as hub messages built from the stored code.
 */
#include "quotes/qzr_ui_stock_detail_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "quotes/qzr_user_stock.h"

namespace {

constexpr const char* kDetailPanelTitleBg = "QZRStockBg.png";
constexpr const char* kDetailPanelButtonBg = "QZRButton.png";
constexpr const char* kDetailPanelAddStock = "QZRNavAddStock.png";
constexpr const char* kDetailPanelDelStock = "QZRNavDelStock.png";
constexpr const char* kDetailPanelKLineTitle = "K线";
// The F10 item viewer lives in the information library above: made by name.
constexpr const char* kDetailPanelF10ViewerClass = "qzrStockF10ViewController";
constexpr const char* kDetailPanelTrendTitle = "分时";
// Step and width differ by 2, which is the gap between neighbouring action buttons.
constexpr double kDetailPanelButtonStep = 57;
constexpr double kDetailPanelButtonWidth = 55;

// A view that has not been made yet counts as not shown, so callers may pass null before the first
// layout.
bool detailPanelShown(const ui::View* view) { return view && !view->isHidden(); }

// Whether a quote record holds anything (a chart that has had no answer keeps it zeroed).
bool detailPanelHasRecord(const TNewPriceData* record) {
  // One non-zero byte anywhere in the record is enough to count as an answer; the fields
  // themselves are not interpreted.
  if (!record) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(record);
  return std::any_of(bytes, bytes + sizeof(TNewPriceData), [](unsigned char b) { return b != 0; });
}

}  // namespace

// Stock is tested first, with index codes taken out of it, then Fund, and the rest is Other. For
// example 0x1101 is Stock, while 0x1100 and 0x110E have a non-zero third digit and end in 0 or 14,
// so they are indexes and fall through to Other. 0x1000 stays Stock because its third digit is
// zero. 16 is below 70 but listed as an index, so it is Other too; 111 and 0x2001 are Fund.
qzrDetailButtonGroup qzrDetailButtonGroupOf(int32_t marketType) {
  // The unsigned cast keeps a negative type out of the t < 70 range: -1 becomes 0xFFFFFFFF,
  // matches no mask and ends as Other.
  const auto t = static_cast<uint32_t>(marketType);
  const bool stockLike = t < 70 || t == 210 || t == 211 || (t & 0xF000) == 0x1000;
  const bool index = t == 16 || t == 32 || t == 90 ||
                     ((t & 0xF000) == 0x1000 && (t & 0x0F00) != 0 && ((t & 0x000F) == 0 || (t & 0x000F) == 14));
  if (stockLike && !index) return qzrDetailButtonGroup::Stock;
  if ((t >= 110 && t <= 112) || (t & 0xF000) == 0x2000) return qzrDetailButtonGroup::Fund;
  return qzrDetailButtonGroup::Other;
}

std::shared_ptr<QZRUIStockDetailView> QZRUIStockDetailView::create(gfx::Rect frame) {
  auto panel = std::make_shared<QZRUIStockDetailView>(frame);
  // The child views are made here and not in the constructor, because layout calls self(), and
  // shared_from_this() works only once a shared_ptr owns the panel.
  panel->setFrame(frame);
  return panel;
}

QZRUIStockDetailView::QZRUIStockDetailView(gfx::Rect frame) : QZRUIBaseView(frame) {}

// Turns requests off in the child views while the members still exist; children that were never
// made are skipped.
QZRUIStockDetailView::~QZRUIStockDetailView() { onSetViewRequest(false); }

// Requires that a shared_ptr already owns the panel, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<QZRUIStockDetailView> QZRUIStockDetailView::self() {
  return std::static_pointer_cast<QZRUIStockDetailView>(shared_from_this());
}

std::shared_ptr<qzrHqBaseViewDelegate> QZRUIStockDetailView::asOwner() {
  return std::static_pointer_cast<qzrHqBaseViewDelegate>(self());
}

// ---- layout -------------------------------------------------------------------------------

void QZRUIStockDetailView::setFrame(gfx::Rect frame) {
  // An empty rect leaves the old layout in place, and on a new panel it leaves the child views
  // unmade. That is why the other methods test their view pointers before use.
  if (frame.isNull() || frame.isEmpty()) return;
  // The base class takes the frame first, since bounds() below is read from it. Hidden flags are
  // set only when a view is made, so a later layout keeps the chart and tab that are on show.
  QZRUIBaseView::setFrame(frame);
  const gfx::Rect B = bounds();
  const double x = B.origin.x, y = B.origin.y, w = B.size.width, h = B.size.height;
  // With a frame of 1024 by 700 the charts get a width of 774 and a height of 450. They run from
  // 40 to 490, which is where the bottom pane starts (700 - 210). The 250 taken off the height
  // equals title row plus bottom pane, 40 + 210, so these constants have to change together.
  const double chartWidth = std::max(0.0, w - kRightColumnWidth);
  LayoutWithTitleView(gfx::Rect(x, y, chartWidth, kTitleRowHeight));

  // The charts, one above the bottom pane.
  const gfx::Rect chart(x, y + kTitleRowHeight, chartWidth, std::max(0.0, h - kRightColumnWidth));
  if (!m_pTrendView_) {
    m_pTrendView_ = qzrTrendView::create(chart);
    m_pTrendView_->setQzrdelegate(asOwner());
    addSubview(m_pTrendView_);
  } else {
    m_pTrendView_->setFrame(chart);
  }
  // The K-line chart lies in the same rectangle as the trend chart and starts hidden; switchCharts
  // keeps one of the two visible.
  if (!m_pTechView_) {
    m_pTechView_ = qzrTechView::create(chart);
    m_pTechView_->setQzrdelegate(asOwner());
    m_pTechView_->setBTechMoved(true);
    m_pTechView_->setHidden(true);
    addSubview(m_pTechView_);
  } else {
    m_pTechView_->setFrame(chart);
  }
  m_pTrendView_->setNeedsDisplay();

  // The right column: price panel, tick list and finance panel in one place.
  const gfx::Rect column(x + chartWidth, y, kRightColumnWidth, std::max(0.0, h - kTabHeight));
  if (!m_pRightView_) {
    m_pRightView_ = qzrPriceView::create(column);
    m_pRightView_->setQzrdelegate(asOwner());
    addSubview(m_pRightView_);
  } else {
    m_pRightView_->setFrame(column);
  }
  if (!m_pDetailView_) {
    m_pDetailView_ = qzrDetailView::create(column);
    m_pDetailView_->setQzrdelegate(asOwner());
    m_pDetailView_->setHidden(true);
    addSubview(m_pDetailView_);
  } else {
    m_pDetailView_->setFrame(column);
  }
  if (!pFinanceView_) {
    pFinanceView_ = qzrFinanceView::create(column);
    pFinanceView_->setQzrdelegate(asOwner());
    pFinanceView_->setHidden(true);
    addSubview(pFinanceView_);
  } else {
    pFinanceView_->setFrame(column);
  }
  m_pRightView_->setNeedsDisplay();

  // The tabs take the last 30 points of the column, the strip left free by the height given to the
  // three column views. The order of the titles must match the indexes in segmentAction.
  const gfx::Rect tabs(x + chartWidth, y + h - kTabHeight, kRightColumnWidth, kTabHeight);
  if (!segmentControl_) {
    segmentControl_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"报价", "明细", "财务"});
    segmentControl_->setFrame(tabs);
    segmentControl_->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    segmentControl_->setTintColor(colorWithQzrRGBStr("150, 150, 150"));
    segmentControl_->addTarget(self(), &QZRUIStockDetailView::segmentAction, ui::ControlEventValueChanged);
    addSubview(segmentControl_);
  } else {
    segmentControl_->setFrame(tabs);
  }
  // The unselected titles lie on the page: the grey tint as it is on the dark skin, darkened
  // on the light skin until it reads there.
  segmentControl_->setUnselectedTitleColor(qzrThemeColor::qzrThemeTextColorOnPage(segmentControl_->tintColor()));

  const gfx::Rect pane(x, y + h - kBottomPaneHeight, chartWidth, kBottomPaneHeight);
  if (!m_pBottomView_) {
    m_pBottomView_ = QZRUIBottomSetView::create(pane);
    m_pBottomView_->setPDelegate(std::static_pointer_cast<sys::Object>(self()));
    addSubview(m_pBottomView_);
  } else {
    m_pBottomView_->setFrame(pane);
  }
}

void QZRUIStockDetailView::LayoutWithTitleView(gfx::Rect rect) {
  if (!m_pTitleView_) {
    makeTitleRow(rect);
  } else {
    m_pTitleView_->setFrame(rect);
  }
  // The action buttons may start at 214: the own-stock button begins at 185, is 24 wide, and 5
  // points of space follow.
  const double buttonsLeft = 185 + 24 + 5;
  setButtonFrame(gfx::Rect(buttonsLeft, 0, std::max(0.0, rect.size.width - buttonsLeft), rect.size.height));
}

// Needs m_pTitleView_ to exist, as the button is added to it at once. The caller stores the result
// and places it through setButtonFrame, since no frame is set here.
std::shared_ptr<ui::Button> QZRUIStockDetailView::makeActionButton(const char* title,
                                                                   void (QZRUIStockDetailView::*action)()) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->setBackgroundImage(imageQzrNamed(kDetailPanelButtonBg), ui::ControlStateNormal);
  button->setTitle(std::string(title), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button->titleLabel()->setFont(gfx::Font::system(15));
  button->setShowsTouchWhenHighlighted(true);
  button->addTarget(self(), action, ui::ControlEventTouchUpInside);
  m_pTitleView_->addSubview(button);
  return button;
}

void QZRUIStockDetailView::makeTitleRow(gfx::Rect rect) {
  // The title view comes first because the label and all the buttons below are added to it.
  m_pTitleView_ = std::make_shared<ui::View>(rect);
  if (auto pattern = imageQzrNamed(kDetailPanelTitleBg)) m_pTitleView_->setBackgroundColor(gfx::Color::patternImage(pattern));
  addSubview(m_pTitleView_);

  // The label ends at 180, 5 points before the own-stock button. No member keeps it: SetStockCode
  // finds it again by its tag, so the tag must stay unique within the title row.
  auto name = std::make_shared<ui::Label>(gfx::Rect(0, 0, 180, kTitleRowHeight));
  name->setTag(kTagName);
  name->setText(sys::sprintf(" %@ %@", m_nsStockName_, nsStockCode()));
  name->setBackgroundColor(gfx::Color::clear());
  name->setTextAlignment(gfx::TextAlignment::Left);
  name->setFont(gfx::Font::named("HelveticaNeue", 18));
  name->setTextColor(gfx::Color::yellow());
  name->setAdjustsFontSizeToFitWidth(true);
  name->setMinimumScaleFactor(0.5);  // a long name and code ("恒指期货2612 HSI2612") shrink to fit
  m_pTitleView_->addSubview(name);

  auto own = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(185, 8, 24, 24));
  // 24 points high at an offset of 8 centres the button in the 40-point row. It starts with the
  // add image, and SetStockCode replaces that once it knows whether the stock is in the own list.
  own->setTag(kTagOwnStock);
  own->setBackgroundImage(imageQzrNamed(kDetailPanelAddStock), ui::ControlStateNormal);
  own->setContentMode(ui::ContentMode::Center);
  own->setShowsTouchWhenHighlighted(true);
  own->addTarget(self(), &QZRUIStockDetailView::OnDelOrAddUserStock, ui::ControlEventTouchUpInside);
  m_pTitleView_->addSubview(own);

  pBtnYuJing_ = makeActionButton("预警", &QZRUIStockDetailView::OnYuJing);
  pBtnF9_ = makeActionButton("F9", &QZRUIStockDetailView::OnF9);
  pBtnF10_ = makeActionButton("F10", &QZRUIStockDetailView::OnF10);
  pBtnBuy_ = makeActionButton("买入", &QZRUIStockDetailView::OnBuy);
  pBtnSell_ = makeActionButton("卖出", &QZRUIStockDetailView::OnSell);
  pBtnKLine_ = makeActionButton(kDetailPanelKLineTitle, &QZRUIStockDetailView::OnKLine);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>();
  // The handler holds the panel weakly. The panel owns the button and the button its recognizer,
  // so a strong pointer here would close a cycle and the panel would never be destroyed.
  std::weak_ptr<QZRUIStockDetailView> weakPanel = self();
  press->addTarget(std::weak_ptr<void>(self()), [weakPanel](ui::GestureRecognizer& g) {
    // Acting on Began alone means one long press opens one viewer, whatever states follow it.
    if (g.state() != ui::GestureState::Began) return;
    if (auto panel = weakPanel.lock()) panel->OnF10Items();
  });
  pBtnF10_->addGestureRecognizer(press);
  // These three depend on the market type and stay hidden until SetStockCode knows it. Buy, sell
  // and the chart switch are visible from the start.
  pBtnF10_->setHidden(true);
  pBtnF9_->setHidden(true);
  pBtnYuJing_->setHidden(true);
  ayBtn_ = {pBtnKLine_, pBtnSell_, pBtnBuy_, pBtnF10_, pBtnF9_, pBtnYuJing_};
}

// Walks the list from its end and counts only visible buttons, so a hidden one leaves no hole.
// With a right edge of 774 the last visible button starts at 717 and ends at 772, and the next one
// starts at 660.
void QZRUIStockDetailView::setButtonFrame(gfx::Rect rect) {
  const double right = rect.origin.x + rect.size.width;
  double k = 0;
  for (auto it = ayBtn_.rbegin(); it != ayBtn_.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    (*it)->setFrame(gfx::Rect(right - kDetailPanelButtonStep - kDetailPanelButtonStep * k, rect.origin.y + 4,
                              kDetailPanelButtonWidth, std::max(0.0, rect.size.height - 8)));
    ++k;
  }
}

// ---- stock --------------------------------------------------------------------------------

void QZRUIStockDetailView::showOwnStockImage(bool own) {
  // The image shows what a tap will do: delete for a stock already in the own list, add for one
  // that is not.
  if (!m_pTitleView_) return;
  if (auto* button = m_pTitleView_->viewWithTagAs<ui::Button>(kTagOwnStock))
    button->setBackgroundImage(imageQzrNamed(own ? kDetailPanelDelStock : kDetailPanelAddStock), ui::ControlStateNormal);
}

void QZRUIStockDetailView::SetStockCode(const std::shared_ptr<qzrStockInfo>& stock) {
  // The stock is stored before the check, so one without a valid code still becomes pStockInfo(),
  // while the title, the buttons and the child views keep what they had.
  setPStockInfo(stock);
  if (!stock || !stock->isVaildStock()) return;
  std::string name = stock->stockName().value_or(std::string());
  // A dotted name is cut to its second piece: "A.B" becomes "B", and "A.B.C" also becomes "B". A
  // name without a dot is kept whole.
  if (const std::vector<std::string> pieces = sys::split(name, "."); pieces.size() >= 2) name = pieces[1];
  // The code is dereferenced without a test of its own; the isVaildStock() check above is what
  // this relies on.
  setNsStockCode(*stock->stockCode());
  m_nsStockName_ = name;
  qzrUserStock::AddRecentStock(stock.get());

  if (m_pTitleView_) {
    if (auto* label = m_pTitleView_->viewWithTagAs<ui::Label>(kTagName))
      label->setText(sys::sprintf(" %@ %@", m_nsStockName_, nsStockCode()));
    showOwnStockImage(qzrUserStock::IndexUserStock(stock.get()) >= 0);
    // Each case lists the buttons from left to right and hides those it leaves out. Hiding matters
    // because setButtonFrame visits only ayBtn_, so a dropped button would otherwise stay visible
    // at its old place.
    switch (qzrDetailButtonGroupOf(stock->stockType())) {
      case qzrDetailButtonGroup::Stock:
        ayBtn_ = {pBtnYuJing_, pBtnF9_, pBtnF10_, pBtnBuy_, pBtnSell_, pBtnKLine_};
        break;
      case qzrDetailButtonGroup::Fund:
        ayBtn_ = {pBtnYuJing_, pBtnF9_, pBtnBuy_, pBtnSell_, pBtnKLine_};
        pBtnF10_->setHidden(true);
        break;
      case qzrDetailButtonGroup::Other:
        ayBtn_ = {pBtnBuy_, pBtnSell_, pBtnKLine_};
        pBtnYuJing_->setHidden(true);
        pBtnF9_->setHidden(true);
        pBtnF10_->setHidden(true);
        break;
    }
    // Unhiding has to come before setFrame, which skips hidden buttons when it places the row. It
    // also brings back buttons that an earlier stock of another group had hidden.
    for (auto& button : ayBtn_) button->setHidden(false);
    setFrame(frame());
  }

  // Hidden views are passed over to save their requests. They get the stock later from
  // segmentAction or switchCharts, which request when they show a view.
  for (qzrHqBaseView* view : {static_cast<qzrHqBaseView*>(m_pTrendView_.get()),
                              static_cast<qzrHqBaseView*>(m_pTechView_.get()),
                              static_cast<qzrHqBaseView*>(m_pDetailView_.get()),
                              static_cast<qzrHqBaseView*>(pFinanceView_.get())}) {
    if (detailPanelShown(view)) view->setStockInfo(stock, 1);
  }
  if (m_pRightView_) {
    // Another security's panel starts empty, never with the figures of the one before. The
    // charts feed it, except a fund's K-line, whose answer carries net values rather than its
    // trading quote: with that chart shown the panel asks its own quote.
    const std::shared_ptr<qzrStockInfo>& held = m_pRightView_->pStockInfo();
    if (!held || held->stockCode() != stock->stockCode()) m_pRightView_->onClearData();
    const bool ownQuote = detailPanelShown(m_pTechView_.get()) && qzrIsFundMarketType(stock->stockType());
    // The request flag is cleared first, and the call after it passes 1 only when the panel has to
    // fetch its own quote. Unlike the views above, the price panel gets the stock even while
    // hidden, because UpdateData goes on filling it.
    m_pRightView_->setBRequest(false);
    m_pRightView_->setStockInfo(stock, ownQuote ? 1 : 0);
    m_pRightView_->setNeedsDisplay();
  }
  if (m_pBottomView_) m_pBottomView_->SetStock(stock);
}

// The flag goes to hidden views as well as visible ones. Null children are skipped, so the
// destructor can call this on a panel that was never laid out.
void QZRUIStockDetailView::onSetViewRequest(bool request) {
  for (qzrHqBaseView* view :
       {static_cast<qzrHqBaseView*>(m_pTrendView_.get()), static_cast<qzrHqBaseView*>(m_pTechView_.get()),
        static_cast<qzrHqBaseView*>(m_pDetailView_.get()), static_cast<qzrHqBaseView*>(m_pRightView_.get()),
        static_cast<qzrHqBaseView*>(pFinanceView_.get())}) {
    if (view) view->onSetViewRequest(request);
  }
  if (m_pBottomView_) m_pBottomView_->onSetViewRequest(request);
}

void QZRUIStockDetailView::segmentAction(ui::SegmentedControl* control) {
  if (!control) return;
  qzrHqBaseView* shown = nullptr;
  switch (control->selectedSegmentIndex()) {
    case 0: shown = m_pRightView_.get(); break;
    case 1: shown = m_pDetailView_.get(); break;
    case 2: shown = pFinanceView_.get(); break;
    // An index outside 0 to 2, such as no selection, returns before any view is hidden, so the
    // column keeps its content.
    default: return;
  }
  for (qzrHqBaseView* view : {static_cast<qzrHqBaseView*>(m_pRightView_.get()),
                              static_cast<qzrHqBaseView*>(m_pDetailView_.get()),
                              static_cast<qzrHqBaseView*>(pFinanceView_.get())}) {
    if (view) view->setHidden(view != shown);
  }
  // The request is made on every change of tab, since SetStockCode skipped this view if it was
  // hidden when the stock changed.
  if (shown) shown->setStockInfo(pStockInfo(), 1);
}

void QZRUIStockDetailView::switchCharts(bool retitle) {
  // Both charts must exist, as one is always hidden in favour of the other.
  if (!m_pTrendView_ || !m_pTechView_) return;
  // The K-line chart's hidden flag decides the direction; the button title plays no part. The
  // title names the chart the next tap leads to, so it reads 分时 while the K-line is shown.
  if (m_pTechView_->isHidden()) {
    m_pTechView_->setHidden(false);
    m_pTrendView_->setHidden(true);
    // The chart coming into view gets the current stock with a request, as it may still hold an
    // earlier one from before it was hidden.
    m_pTechView_->setStockInfo(pStockInfo(), 1);
    if (retitle && pBtnKLine_) pBtnKLine_->setTitle(std::string(kDetailPanelTrendTitle), ui::ControlStateNormal);
  } else {
    if (retitle && pBtnKLine_) pBtnKLine_->setTitle(std::string(kDetailPanelKLineTitle), ui::ControlStateNormal);
    m_pTechView_->setHidden(true);
    m_pTrendView_->setHidden(false);
    m_pTrendView_->setStockInfo(pStockInfo(), 1);
  }
}

void QZRUIStockDetailView::OnKLine() { switchCharts(true); }

void QZRUIStockDetailView::ChangeHQView(ui::View*) { switchCharts(false); }

void QZRUIStockDetailView::OnDelOrAddUserStock() {
  // Works from the code and name stored by SetStockCode in a fresh record, which carries no market
  // type. A negative index means the stock is not in the own list, and the image is changed along
  // with the list.
  auto stock = qzrStockInfo::create();
  stock->setStockCode(nsStockCode());
  stock->setStockName(m_nsStockName_);
  if (qzrUserStock::IndexUserStock(stock.get()) < 0) {
    qzrUserStock::AddUserStock(stock.get());
    showOwnStockImage(true);
  } else {
    qzrUserStock::DelUserStock(stock.get());
    showOwnStockImage(false);
  }
}

// Alert, F9, F10, buy and sell all end here and differ only in the message number. The chart
// switch does not pass through here, as the panel handles it itself.
void QZRUIStockDetailView::sendAction(int64_t msg) {
  // The message word holds the record weakly; it lives here through the call.
  auto stock = qzrStockInfo::create();
  stock->setStockCode(nsStockCode());
  qzrPageHub::OnMsg(msg, sys::Param(std::static_pointer_cast<sys::Object>(stock)), sys::Param());
}

void QZRUIStockDetailView::OnYuJing() { sendAction(kMsgAlert); }
void QZRUIStockDetailView::OnF9() { sendAction(kMsgF9); }
void QZRUIStockDetailView::OnF10() { sendAction(kMsgF10); }
void QZRUIStockDetailView::OnF10Items() {
  // Beyond a code, this needs the title row to have been built, because the position is taken from
  // pBtnF10_.
  if (nsStockCode().empty()) return;
  // The cast gives null both when the class could not be made and when it is not a page, so the
  // one check below covers both.
  auto page = std::dynamic_pointer_cast<QZRUIBaseViewController>(
      sys::ClassRegistry::shared().create(kDetailPanelF10ViewerClass));
  auto top = std::dynamic_pointer_cast<QZRUIBaseViewController>(qzrmsg::topPage());
  if (!page || !top) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(nsStockCode());
  stock->setStockName(m_nsStockName());
  // The type comes from the stored stock, since the panel keeps only name and code as strings.
  // Without a stored stock the new record keeps its default type.
  if (pStockInfo()) stock->setStockType(pStockInfo()->stockType());
  page->setPStockInfo(stock);
  // The button's frame is in title-row coordinates and is converted to those of the top page's
  // view, where the pop-over is placed. If that view is not loaded, the unconverted frame is used.
  gfx::Rect anchor = pBtnF10_->frame();
  if (auto* topView = top->viewIfLoaded(); topView && pBtnF10_->superview()) {
    anchor = pBtnF10_->superview()->convertRectTo(anchor, topView);
  }
  // The pop-over's rectangle: its point at the button's centre, the viewer's size.
  top->PopViewController(page, gfx::Rect(anchor.midX(), anchor.midY(), 600, 680));
}

void QZRUIStockDetailView::OnBuy() { sendAction(kMsgBuy); }
void QZRUIStockDetailView::OnSell() { sendAction(kMsgSell); }

void QZRUIStockDetailView::SetInfoItem(ui::View& sender, const std::shared_ptr<sys::Object>& item) {
  // Only the panel's own bottom pane is accepted, compared by address; another sender or a null
  // item is dropped.
  if (&sender != m_pBottomView_.get() || !item) return;
  qzrPageHub::OnMsg(kMsgArticle, sys::Param(item), sys::Param(std::static_pointer_cast<sys::Object>(m_pBottomView_)));
}

// ---- chart owner --------------------------------------------------------------------------

void QZRUIStockDetailView::UpdateData(qzrHqBaseView& view) {
  // The tick list, the finance panel and the price panel also report to this owner. They match
  // neither chart, so their record stays null and nothing is copied.
  if (!m_pRightView_) return;
  const TNewPriceData* record = nullptr;
  if (&view == m_pTrendView_.get()) {
    record = m_pTrendView_->GetNewPriceData();
  } else if (&view == m_pTechView_.get()) {
    // A fund's K-line answer carries its net values (ten-thousandths, for the net-value
    // header), not a trading quote: the price panel keeps the intraday chart's.
    const auto stock = m_pTechView_->GetCurrentStock();
    if (stock && qzrIsFundMarketType(stock->stockType())) return;
    record = m_pTechView_->GetNewPriceData();
  }
  // An answer that arrives after its chart was hidden is ignored, so it cannot overwrite the
  // figures of the visible chart. An all-zero record is ignored too, which keeps the last real
  // quote on the panel.
  if (!record || view.isHidden() || !detailPanelHasRecord(record)) return;
  m_pRightView_->setPriceData(record, sizeof(TNewPriceData));
  m_pRightView_->setNeedsDisplay();
}

void QZRUIStockDetailView::qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) {
  // Passed on only if the panel's delegate is itself a chart owner; with another kind of delegate,
  // or none, the call ends here.
  if (auto owner = std::dynamic_pointer_cast<qzrHqBaseViewDelegate>(pDelegate())) owner->qzrhqView_setStockCode(view, stock);
}

void QZRUIStockDetailView::qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                                     const std::string& nsHisDate) {
  if (auto owner = std::dynamic_pointer_cast<qzrHqBaseViewDelegate>(pDelegate()))
    owner->qzrhqView_RequestHisTrend(view, stock, nsHisDate);
}

void QZRUIStockDetailView::qzrhqView_MaxCount(qzrHqBaseView&, int32_t count, int32_t leftWidth) {
  // Hands the chart's point count and left margin to the bottom pane, so that the same x means the
  // same time in both charts. The cursor methods below rely on this when they pass x across
  // unchanged.
  if (!m_pBottomView_) return;
  m_pBottomView_->setNMaxCount(count);
  m_pBottomView_->setFLeftWidth(static_cast<float>(leftWidth));
}

void QZRUIStockDetailView::MoveFenshiCurLine(gfx::Point point) {
  if (!m_pTrendView_) return;
  // The trend chart's cursor follows the fund-flow chart's across time.
  gfx::Point cursor = m_pTrendView_->TrendCursor();
  // Only x is taken over; y belongs to the other chart's scale, so the trend cursor keeps its own
  // height.
  cursor.x = point.x;
  m_pTrendView_->setTrendCursor(cursor);
  m_pTrendView_->setNeedsDisplay();
}

void QZRUIStockDetailView::ShowFenshiCurLine(bool show, gfx::Point point) {
  if (!m_pTrendView_) return;
  // The flag is set before the move because MoveFenshiCurLine asks for the redraw. The redraw also
  // happens when show is false, and that is what takes the line off the screen.
  m_pTrendView_->setBTrendDrawCursor(show);
  MoveFenshiCurLine(point);
}

void QZRUIStockDetailView::MoveZJLXCurLine(gfx::Point point) {
  // The opposite direction of MoveFenshiCurLine: the fund-flow cursor takes x from the trend chart
  // and keeps its own y. Without a bottom pane or a fund-flow chart nothing happens.
  QZRUIFundFlowsView* flows = m_pBottomView_ ? m_pBottomView_->pFundFlowsView() : nullptr;
  if (!flows) return;
  flows->setPCurPoint(gfx::Point(point.x, flows->pCurPoint().y));
  flows->setNeedsDisplay();
}

void QZRUIStockDetailView::ShowZJLXCurLine(bool show, gfx::Point point) {
  QZRUIFundFlowsView* flows = m_pBottomView_ ? m_pBottomView_->pFundFlowsView() : nullptr;
  if (!flows) return;
  // As in ShowFenshiCurLine, the flag comes first and the move that follows triggers the redraw.
  flows->setBCursorLine(show);
  MoveZJLXCurLine(point);
}
