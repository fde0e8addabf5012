/*
 * Shows a quote header above a K-line chart, with the chart as the single source of data. Stock
 * and refresh changes go to the chart, and when it reports an answer, UpdateData copies its
 * records into the header, which never asks for itself. A strip of cycle buttons can be built as
 * well; a tap on one ends in the chart's qzrChangeCycle. Child views call back through this view,
 * which handles the watch list itself and passes history requests to its owner.
 */
#include "quotes/qzr_ui_tech_view_iphone.h"

#include <utility>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "controls/qzr_ui_check_button.h"
#include "core/image_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/ui/control.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_user_stock.h"

namespace {

constexpr const char* kTechCycleOnImage = "QZRTabButtonSelBg";
constexpr const char* kTechCycleOffImage = "QZRTabButtonBg";
constexpr double kTechCycleStripHeight = 30;
// The header record lengths the chart's answers carry.
constexpr std::size_t kTechPageHeadLength = 50;
constexpr std::size_t kTechPagePriceLength = 241;

}  // namespace

// The order here is the button order, and each code serves both as the button's tag and as the
// value given to qzrChangeCycle. The list is built once, so the returned reference stays valid.
const std::vector<int32_t>& qzrUITechView_iphone::CycleButtonCodes() {
  static const std::vector<int32_t> codes{0, 90, 1, 2, 3, 4, 5, 6, 8, 7, 200};
  return codes;
}

bool qzrUITechView_iphone::IsFundType(int32_t marketType) { return qzrIsFundMarketType(marketType); }

std::shared_ptr<qzrUITechView_iphone> qzrUITechView_iphone::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrUITechView_iphone>(frame);
  // The layout hands out shared handles to this view, so it can only run once make_shared has
  // finished.
  view->setFrame(frame);
  return view;
}

qzrUITechView_iphone::qzrUITechView_iphone(gfx::Rect frame) : qzrHqBaseView(frame) {}

qzrUITechView_iphone::~qzrUITechView_iphone() = default;

std::shared_ptr<qzrHqBaseViewDelegate> qzrUITechView_iphone::asOwner() {
  auto me = std::static_pointer_cast<qzrUITechView_iphone>(sharedView());
  return std::shared_ptr<qzrHqBaseViewDelegate>(me, static_cast<qzrHqBaseViewDelegate*>(this));
}

// The children are made on the first call and only resized afterwards, so a repeated layout keeps
// their data.
void qzrUITechView_iphone::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  const gfx::Rect B = bounds();
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  const gfx::Rect headerRect(B.origin.x, B.origin.y, B.size.width, kHeaderHeight);
  if (!pQuoteView_) {
    pQuoteView_ = qzrQuoteView::create(headerRect);
    pQuoteView_->setQzrdelegate(asOwner());
    pQuoteView_->setHasNoAddBtn(hasNoAddBtn_);
    // The header is fed from the chart's answers and never asks by itself.
    pQuoteView_->onSetViewRequest(false);
    addSubview(pQuoteView_);
  } else {
    pQuoteView_->setFrame(headerRect);
    // Sent again at each layout so that the header follows the flag's current value.
    pQuoteView_->setHasNoAddBtn(hasNoAddBtn_);
  }
  const gfx::Rect chartRect(B.origin.x, B.origin.y + kHeaderHeight, B.size.width,
                            B.size.height > kHeaderHeight ? B.size.height - kHeaderHeight : 0);
  if (!pTechView_) {
    pTechView_ = qzrTechView::create(chartRect);
    // Made out of view: the chart joins the refresh when its page comes into view.
    pTechView_->onSetViewRequest(false);
    // Passes on a stock that was set before the chart existed.
    pTechView_->setPStockInfo(pStockInfo());
    pTechView_->setQzrdelegate(asOwner());
    pTechView_->setBTechMoved(true);
    addSubview(pTechView_);
  } else {
    pTechView_->setFrame(chartRect);
  }
}

void qzrUITechView_iphone::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  setPStockInfo(stock);
  // A null stock is stored, but the header and chart keep the one they had.
  if (!stock) return;
  // The first fund triggers one extra layout. setStockInfo does not clear the flag, so later funds
  // skip it.
  if (IsFundType(stock->stockType()) && !bHTFund_) {
    setFrame(frame());
    bHTFund_ = true;
  }
  if (pQuoteView_) pQuoteView_->setStockInfo(stock, 0);
  if (pTechView_) pTechView_->setStockInfo(stock, request);
}

// The header is left out on purpose: it was switched off when made and gets its data through
// UpdateData.
void qzrUITechView_iphone::onSetViewRequest(bool request) {
  if (pTechView_) pTechView_->onSetViewRequest(request);
}

std::shared_ptr<qzrStockInfo> qzrUITechView_iphone::GetCurrentStock() const {
  return pTechView_ ? pTechView_->GetCurrentStock() : nullptr;
}

void qzrUITechView_iphone::UpdateData(qzrHqBaseView& view) {
  // Reports from other views are ignored; the records below belong to the chart alone.
  if (!pTechView_ || &view != pTechView_.get() || !pQuoteView_) return;
  const auto stock = pTechView_->GetCurrentStock();
  const int32_t type = stock ? stock->stockType() : 0;
  if (IsFundType(type)) {
    const TNewKLineHead* head = pTechView_->GetNewKLineHead();
    // A fund needs the K-line head, while its price record is optional. Other stocks need the
    // price record. If the required one is absent, the header keeps its old contents.
    if (!head) return;
    pQuoteView_->setStockInfo(stock, 0);
    pQuoteView_->setTechHeadData(head, kTechPageHeadLength);
    if (const TNewPriceData* record = pTechView_->GetNewPriceData()) {
      pQuoteView_->setPriceData(record, kTechPagePriceLength);
    }
  } else {
    const TNewPriceData* record = pTechView_->GetNewPriceData();
    if (!record) return;
    pQuoteView_->setStockInfo(stock, 0);
    pQuoteView_->setPriceData(record, kTechPagePriceLength);
  }
  // The labels are updated once, after the stock and the records are in place.
  pQuoteView_->UpdateLabelData();
}

void qzrUITechView_iphone::qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                                     const std::string& nsHisDate) {
  if (auto owner = qzrdelegate()) owner->qzrhqView_RequestHisTrend(view, stock, nsHisDate);
}

void qzrUITechView_iphone::qzrhqView_AddOrDelStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) {
  if (!stock) return;
  // Works as a toggle: a negative index means the stock is not in the user's list, so it is added;
  // otherwise it is removed.
  if (qzrUserStock::IndexUserStock(stock.get()) < 0) qzrUserStock::AddUserStock(stock.get());
  else qzrUserStock::DelUserStock(stock.get());
}

void qzrUITechView_iphone::LoadCycleBtn() {
  const gfx::Rect B = bounds();
  const gfx::Rect strip(B.origin.x, B.origin.y + kHeaderHeight, B.size.width, kTechCycleStripHeight);
  if (!pScrollView_) {
    pScrollView_ = std::make_shared<ui::ScrollView>(strip);
    addSubview(pScrollView_);
  } else {
    pScrollView_->setFrame(strip);
  }
  // Old buttons leave both the view and the array, so calling this again does not stack a second
  // set.
  for (auto& button : pAyBtnData_) button->removeFromSuperview();
  pAyBtnData_.clear();
  // This view owns the buttons and the buttons own their actions. A strong handle in an action
  // would close that circle and keep the page alive for good.
  std::weak_ptr<qzrUITechView_iphone> weak = std::static_pointer_cast<qzrUITechView_iphone>(sharedView());
  const auto& codes = CycleButtonCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto button = qzrUISwitch::create();
    const std::string title = qzrKLineCycleName(codes[i]);
    // Both states share one title, so the background image is what shows the selection.
    button->yestitle = title;
    button->notitle = title;
    button->fontSize = 12;
    if (auto* label = button->titleLabel()) label->setFont(gfx::Font::named("HelveticaNeue", 12));
    button->yesImage = imageQzrNamed(kTechCycleOnImage);
    button->noImage = imageQzrNamed(kTechCycleOffImage);
    button->switched = false;
    button->setTag(codes[i]);
    // Button i starts at 4 plus i pitches, so the third starts at 4 + 2 pitches. In the 30-point
    // strip each is 26 high, with 2 points free above and below.
    button->setFrame(gfx::Rect(4 + kCycleButtonPitch * static_cast<double>(i), 2, kCycleButtonWidth,
                               strip.size.height - 4));
    button->setChecked(codes[i] == 0);
    // The plain pointer is taken before the button is moved into the array. It is used only by the
    // button's own action, so the button exists when it runs.
    ui::View* sender = button.get();
    button->addAction([weak, sender](ui::Control&) {
      if (auto page = weak.lock()) page->OnClick(sender);
    }, ui::ControlEventTouchUpInside);
    pScrollView_->addSubview(button);
    pAyBtnData_.push_back(std::move(button));
  }
  pScrollView_->setContentSize(
      gfx::Size(kCycleButtonPitch * static_cast<double>(codes.size()) + 4, strip.size.height));
}

void qzrUITechView_iphone::OnClick(ui::View* sender) {
  if (!sender) return;
  const long tag = sender->tag();
  // The kQzrCycleChuQuan button does not take part in the exclusive choice: tapping it changes no
  // check mark and only informs the chart.
  if (tag != kQzrCycleChuQuan) {
    for (auto& button : pAyBtnData_) {
      // The loop stops at that button, so it and those after it keep their state. Before it, the
      // tapped button alone ends up checked.
      if (button->tag() == kQzrCycleChuQuan) break;
      button->setChecked(button.get() == sender);
    }
  }
  if (pTechView_) pTechView_->qzrChangeCycle(static_cast<int32_t>(tag), nullptr);
}
