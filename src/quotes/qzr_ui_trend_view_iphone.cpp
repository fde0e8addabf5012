/*
 * Builds the child views during layout, keeps one of four content views visible and routes stock,
 * refresh and answers by that visibility. A new stock is stored first, then the layout runs,
 * because the tab row and content height follow from its type; after that the header and the
 * content views get their refresh flags. A tab tap switches visibility and then runs the same
 * stock path again with a request. Answers travel the other way: a content view reports to the
 * page, which copies its stock and price record into the header. Child views are null until the
 * first non-empty frame.
 */
#include "quotes/qzr_ui_trend_view_iphone.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart_views/qzr_trend_view.h"
#include "comm/comm_log.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_ext.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "quotes/qzr_detail_view.h"
#include "quotes/qzr_fen_jia_view.h"
#include "quotes/qzr_large_monitor_view.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_user_stock.h"

namespace {

constexpr const char* kTrendTabImage = "QZRTabButtonBg.png";
constexpr const char* kTrendTabSelImage = "QZRTabButtonSelBg.png";

struct TrendPageTab {
  int32_t tag;
  const char* title;
};
// Left to right order of the row. The layout in setBtnFrame divides by three and reserves four
// gaps, so another entry here needs that arithmetic changed too. The large orders have no entry.
constexpr TrendPageTab kTrendPageTabs[] = {
    {qzrUITrendView_iphone::kTabTrend, "分时"},
    {qzrUITrendView_iphone::kTabDetail, "明细"},
    {qzrUITrendView_iphone::kTabFenJia, "分价"},
};

struct TrendTradeButton {
  int32_t kind;
  const char* image;
  const char* creditImage;
};
// The buy entry must stay first: setTradeBtn takes the size of all four buttons from it while
// walking this table.
constexpr TrendTradeButton kTrendTradeButtons[] = {
    {qzrUITrendView_iphone::kTradeBuy, "qzrTrendTradeBuy.png", "qzrTrendRZRQTradeBuy.png"},
    {qzrUITrendView_iphone::kTradeSell, "qzrTrendTradeSell.png", "qzrTrendRZRQTradeSell.png"},
    {qzrUITrendView_iphone::kTradeCancel, "qzrTrendTradeDraw.png", "qzrTrendRZRQTradeDraw.png"},
    {qzrUITrendView_iphone::kTradeHoldings, "qzrTrendTradeStock.png", "qzrTrendRZRQTradeStock.png"},
};

// The account kind of the quick-trade buttons: "KMKMNormal" of the user setting "KMKM"
// (1 or more: the credit account).
bool trendPageCreditAccount() {
  auto dict = qzrLoadDictionaryPlist("KMKM");
  // A setting that is missing, is not a dictionary or lacks the key counts as the normal account.
  if (!dict || !dict->is_object() || !dict->contains("KMKMNormal")) return false;
  return sys::intValue((*dict)["KMKMNormal"]) >= 1;
}

bool trendPageTradeSupported() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bFenShiSupportTrade();
}

}  // namespace

bool qzrUITrendView_iphone::IsTabType(int32_t marketType) {
  const auto t = static_cast<uint32_t>(marketType);
  // The unsigned cast keeps negative types out of the "below 70" range. The mask looks at bits 12
  // to 15 only, so 0x1105 passes and 0x2105 does not.
  return t < 70 || t == 210 || t == 211 || (t & 0xF000u) == 0x1000u;
}

// Each type accepted here also passes IsTabType: the listed ones are below 70 and the rest belong
// to the 0x1000 group. qzrhqView_setStockCode relies on this when it lays out the tab row without
// testing the type.
bool qzrUITrendView_iphone::IsAdoptionType(int32_t marketType) {
  const auto t = static_cast<uint32_t>(marketType);
  switch (t) {
    case 17: case 22: case 26: case 27: case 33: case 37: case 38: case 42: case 43: return true;
    default: break;
  }
  const uint32_t kind = t & 0x0F00u;
  const uint32_t last = t & 0xFu;
  // Bits 4 to 7 are ignored. 0x1101 passes with group 0x1000, kind 0x100 and last digit 1; 0x1203
  // fails on its last digit, 0x1301 on its kind.
  return (t & 0xF000u) == 0x1000u && (kind == 0x100u || kind == 0x200u) &&
         (last == 1 || last == 5 || last == 6 || last == 11 || last == 12);
}

std::shared_ptr<qzrUITrendView_iphone> qzrUITrendView_iphone::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrUITrendView_iphone>(frame);
  // The layout runs here and not in the constructor because it needs a shared pointer to the page
  // for the delegates and button targets, and none exists until make_shared has returned.
  view->setFrame(frame);
  return view;
}

qzrUITrendView_iphone::qzrUITrendView_iphone(gfx::Rect frame) : qzrHqBaseView(frame) {}

qzrUITrendView_iphone::~qzrUITrendView_iphone() {
  pAyBtn_.clear();
  setQzrdelegate({});
}

std::shared_ptr<qzrUITrendView_iphone> qzrUITrendView_iphone::self() {
  return std::static_pointer_cast<qzrUITrendView_iphone>(sharedView());
}

// Without a stock the type is 0, which is a tab type, so a page that has no stock yet is laid out
// with the tab row.
int32_t qzrUITrendView_iphone::stockType() const { return pStockInfo() ? pStockInfo()->stockType() : 0; }

bool qzrUITrendView_iphone::tradeBarShown() const { return !trendPageTradeSupported(); }

// Gives null for every tag before the first layout with a tab type, and for the large orders at
// any time.
ui::Button* qzrUITrendView_iphone::tabButton(int32_t tag) const {
  for (auto& b : pAyBtn_)
    if (b->tag() == tag) return b.get();
  return nullptr;
}

ui::Button* qzrUITrendView_iphone::tradeButton(int32_t kind) const {
  for (auto& b : tradeButtons_)
    if (b->tag() == kind) return b.get();
  return nullptr;
}

// Built afresh on each call with raw pointers that can be null before the first layout, so callers
// test each one. The page keeps the ownership; don't store the result.
std::vector<std::pair<qzrHqBaseView*, int32_t>> qzrUITrendView_iphone::contentViews() const {
  return {{pTrendView_.get(), kTabTrend},
          {pDetailView_.get(), kTabDetail},
          {pLargInfoView_.get(), kTabLargeOrders},
          {pFenJiaView_.get(), kTabFenJia}};
}

bool qzrUITrendView_iphone::largeOrdersVisible() const { return pLargInfoView_ && !pLargInfoView_->isHidden(); }

// ---- layout ---------------------------------------------------------------------------------

void qzrUITrendView_iphone::setFrame(gfx::Rect frame) {
  // A page made with an empty rectangle stays without child views until a real frame arrives; an
  // empty frame later leaves the existing layout as it is.
  if (frame.isNull() || frame.isEmpty()) return;
  qzrHqBaseView::setFrame(frame);
  const gfx::Rect B = bounds();
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  auto me = self();
  // Shares ownership with the page but points at its delegate base, which is the type the child
  // views take.
  const std::shared_ptr<qzrHqBaseViewDelegate> owner(me, static_cast<qzrHqBaseViewDelegate*>(this));

  // 1. Header.
  const gfx::Rect headerRect(B.origin.x, B.origin.y, B.size.width, kHeaderHeight);
  if (!pQuoteView_) {
    pQuoteView_ = qzrQuoteView::create(headerRect);
    pQuoteView_->setHasNoAddBtn(hasNoAddBtn_);
    pQuoteView_->setQzrdelegate(owner);
    addSubview(pQuoteView_);
  } else {
    // The setter of this flag only stores it, so a change reaches an existing header at the next
    // layout.
    pQuoteView_->setHasNoAddBtn(hasNoAddBtn_);
    pQuoteView_->setFrame(headerRect);
  }

  // 2. Tab row.
  const bool tabs = IsTabType(stockType());
  // Types without tabs get a row of height 0, and the content moves up to sit directly under the
  // header.
  const double r = tabs ? kTabRowHeight : 0;
  setBtnFrame(gfx::Rect(B.origin.x, B.origin.y + kHeaderHeight, B.size.width, r));

  // 3. Content rectangle, less the trade bar.
  const bool bar = tradeBarShown();
  const double top = B.origin.y + kHeaderHeight + r;
  const double hc = B.size.height - kHeaderHeight - r;
  // With bounds of 320 by 480, tabs and the trade bar, the content starts at 60 + 32 = 92 and is
  // 480 - 60 - 32 = 388 high; the chart gets 388 - 32 = 356. The clamp keeps the height from going
  // negative in a very low frame.
  const gfx::Rect chartRect(B.origin.x, top, B.size.width, std::max(0.0, hc - (bar ? kTradeBarHeight : 0)));

  // 4. Trend chart.
  if (!pTrendView_) {
    pTrendView_ = qzrTrendView::create(chartRect);
    pTrendView_->setQzrdelegate(owner);
    addSubview(pTrendView_);
  } else {
    pTrendView_->setFrame(chartRect);
  }

  // 5. Quick-trade bar.
  if (bar) {
    setTradeBtn(chartRect);
  } else {
    for (auto& b : tradeButtons_) b->setHidden(true);
  }

  // 6. The other content views fill the whole content rectangle.
  const gfx::Rect fullRect(B.origin.x, top, B.size.width, std::max(0.0, hc));
  // Creates a view hidden on the first layout, which leaves the trend chart as the initial
  // content. Later layouts only move it, so the chosen tab survives a new frame.
  auto place = [&](auto& slot, auto make) {
    if (!slot) {
      slot = make(fullRect);
      slot->setHidden(true);
      slot->setQzrdelegate(owner);
      // Only the visible content view is listed with the quote link.
      slot->onSetViewRequest(false);
      addSubview(slot);
    } else {
      slot->setFrame(fullRect);
    }
  };
  place(pDetailView_, [](gfx::Rect f) { return qzrDetailView::create(f); });
  place(pLargInfoView_, [](gfx::Rect f) { return qzrLargeMonitorView::create(f); });
  place(pFenJiaView_, [](gfx::Rect f) { return qzrFenJiaView::create(f); });
}

void qzrUITrendView_iphone::setBtnFrame(gfx::Rect rect) {
  const bool tabs = IsTabType(stockType());
  // The 24 points are four gaps of 6: one at each edge and two between the buttons. For a width of
  // 320, (320 - 24) / 3 is cut to 98, and the buttons start at 6, 110 and 214.
  const double width = std::trunc((rect.size.width - 24) / 3);
  const double height = std::max(0.0, rect.size.height - 6);
  double x = rect.origin.x + 6;
  for (const TrendPageTab& tab : kTrendPageTabs) {
    const gfx::Rect frame(x, rect.origin.y + 3, std::max(0.0, width), height);
    x += width + 6;
    ui::Button* button = tabButton(tab.tag);
    if (!button && tabs) {
      auto made = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
      made->setTag(tab.tag);
      // The trend button starts with the selected image, matching the chart that is visible after
      // the first layout.
      const bool first = tab.tag == kTabTrend;
      made->setBackgroundImage(imageQzrNamed(first ? kTrendTabSelImage : kTrendTabImage), ui::ControlStateNormal);
      made->setBackgroundImage(imageQzrNamed(kTrendTabSelImage), ui::ControlStateHighlighted);
      if (auto* label = made->titleLabel()) {
        label->setFont(gfx::Font::named("HelveticaNeue", 15));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
      }
      setQzrTitle(*made, tab.title);
      setQzrTitleColor(*made, qzrThemeColor::qzrThemeTextColorTabButton());
      made->addTarget(self(), &qzrUITrendView_iphone::OnBtnClick, ui::ControlEventTouchUpInside);
      addSubview(made);
      pAyBtn_.push_back(made);
      button = made.get();
    }
    // A type without tabs makes no buttons, so there may be nothing to move; buttons left from an
    // earlier tab type are hidden below.
    if (!button) continue;
    button->setFrame(frame);
    button->setHidden(!tabs);
  }
}

void qzrUITrendView_iphone::setTradeBtn(gfx::Rect chartRect) {
  // The setting is read only while the bar has no buttons. Images are set when a button is made,
  // so the value used on later layouts has no effect.
  const bool credit = tradeButtons_.empty() ? trendPageCreditAccount() : false;
  gfx::Size size;
  double x = 3;
  for (const TrendTradeButton& kind : kTrendTradeButtons) {
    ui::Button* button = tradeButton(kind.kind);
    if (!button) {
      auto made = std::make_shared<ui::Button>(ui::ButtonType::Custom);
      made->setTag(kind.kind);
      made->setBackgroundImage(imageQzrNamed(credit ? kind.creditImage : kind.image), ui::ControlStateNormal);
      made->addTarget(self(), &qzrUITrendView_iphone::onTradeClick, ui::ControlEventTouchUpInside);
      addSubview(made);
      tradeButtons_.push_back(made);
      button = made.get();
    }
    button->setHidden(false);
    if (kind.kind == kTradeBuy) {
      // Every button takes the buy button's size: half its image, or its bounds once made.
      const gfx::Size bounds = button->bounds().size;
      // On the first pass the button has no size yet and half its image counts: an image of 150 by
      // 60 gives 75 by 30, so the buttons start at x 3, 83, 163 and 243, one point below the
      // chart. If there is no image either, the size stays zero and the next layout tries again.
      if (bounds.width > 0 && bounds.height > 0) {
        size = bounds;
      } else if (auto image = button->backgroundImageForState(ui::ControlStateNormal)) {
        size = gfx::Size(image->size().width / 2, image->size().height / 2);
      }
    }
    const double y = chartRect.origin.y + chartRect.size.height + (kTradeBarHeight - size.height) / 2;
    button->setFrame(gfx::Rect(x, y, size.width, size.height));
    x += size.width + 5;
  }
}

// ---- tabs -----------------------------------------------------------------------------------

void qzrUITrendView_iphone::OnBtnClick(ui::View* sender) {
  // The switch has to come first, since setStockInfo picks the view to request by visibility. If a
  // login page opened instead, the view still showing is requested again.
  setTrendView(sender);
  setStockInfo(pStockInfo(), 1);
}

void qzrUITrendView_iphone::showContent(int32_t tag) {
  // A tag that belongs to none of the four views would hide them all.
  for (auto& [view, tab] : contentViews())
    if (view) view->setHidden(tab != tag);
}

void qzrUITrendView_iphone::setTrendView(ui::View* button) {
  // No button means the trend tab. setStockInfo depends on this for types without tabs, where the
  // trend button may never have been made.
  const int32_t tag = button ? static_cast<int32_t>(button->tag()) : kTabTrend;
  // 1. The large orders pass the system login first; a kept message means a login page opened.
  if (tag == kTabLargeOrders) {
    // The button travels through the login as a parameter and comes back in OnDealLoginSucc, which
    // repeats the tap with it. Until then images and content stay on the old tab.
    sys::Param w = button ? sys::Param(std::static_pointer_cast<sys::Object>(button->sharedView())) : sys::Param();
    if (QZRUIBaseVCMsg::SystermLogin(0, w, sys::Param(), std::static_pointer_cast<sys::Object>(sharedView()), false))
      return;
  }
  // 2. Images.
  const gfx::ImagePtr normal = imageQzrNamed(kTrendTabImage);
  for (auto& b : pAyBtn_) b->setBackgroundImage(normal, ui::ControlStateNormal);
  // The sender may be a plain view carrying a tab's tag; it still switches the content but gets no
  // image.
  if (auto* b = dynamic_cast<ui::Button*>(button)) b->setBackgroundImage(imageQzrNamed(kTrendTabSelImage), ui::ControlStateNormal);
  // 3. The content view of the tab.
  showContent(tag);
  // 4. The header asks by itself only while the large orders show.
  if (pQuoteView_) pQuoteView_->onSetViewRequest(tag == kTabLargeOrders);
}

void qzrUITrendView_iphone::OnDealLoginSucc(int64_t msgId, const sys::Param& wParam, const sys::Param&) {
  if (msgId != 0) return;
  auto button = wParam.asObject<ui::View>();
  if (!button) return;
  OnBtnClick(button.get());
}

void qzrUITrendView_iphone::onTradeClick(ui::View* sender) {
  if (qzrCommLogOn(kQzrLogTraffic)) qzrCommLog(kQzrLogTraffic, "请添加快速买卖处理事件");
  if (auto owner = qzrdelegate()) owner->qzrQuickBuySell(*this, sender ? static_cast<int32_t>(sender->tag()) : 0);
}

// ---- stock and registration -----------------------------------------------------------------

void qzrUITrendView_iphone::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  if (!stock || !stock->isVaildStock()) return;
  // 1. The stock, and the layout of its type (tab row shown or not).
  setPStockInfo(stock);
  // Must follow the line above, because the layout reads the type from the stored stock. The frame
  // is unchanged; only the tab row and the content height can differ.
  setFrame(frame());
  // 2. Types without tabs always show the trend chart.
  if (!IsTabType(stock->stockType())) setTrendView(tabButton(kTabTrend));
  // 3. The header asks by itself only for the large orders.
  if (pQuoteView_) pQuoteView_->setStockInfo(stock, request && largeOrdersVisible() ? 1 : 0);
  // 4. The visible content view joins and asks; the hidden ones leave and keep their stock.
  for (auto& [view, tab] : contentViews()) {
    if (!view) continue;
    if (!view->isHidden()) {
      // Hidden views are not given the new stock here. They receive it when their tab is tapped,
      // as OnBtnClick runs this method again after switching.
      view->onSetViewRequest(request != 0);
      view->setStockInfo(stock, request);
    } else {
      view->onSetViewRequest(false);
    }
  }
}

void qzrUITrendView_iphone::onSetViewRequest(bool request) {
  // A true flag still reaches hidden views as false, so resuming the page does not bring them all
  // into the refresh.
  for (auto& [view, tab] : contentViews())
    if (view) view->onSetViewRequest(request && !view->isHidden());
  if (pQuoteView_) pQuoteView_->onSetViewRequest(request && largeOrdersVisible());
}

std::shared_ptr<qzrStockInfo> qzrUITrendView_iphone::GetCurrentStock() const {
  return pTrendView_ ? pTrendView_->GetCurrentStock() : nullptr;
}

// ---- the views' owner -------------------------------------------------------------------------

void qzrUITrendView_iphone::UpdateData(qzrHqBaseView& view) {
  if (!pQuoteView_) return;
  // The views are told apart by address, so a match also proves that the member is not null. The
  // large-order view matches neither branch and leaves the header alone.
  if (&view == pTrendView_.get()) {
    const TNewPriceData* record = pTrendView_->GetNewPriceData();
    // The chart can have no record yet; the header then keeps what it shows. The other two views
    // return references and need no such test.
    if (!record) return;
    // The stock is passed without a request because the record that follows comes from the answer
    // already received.
    pQuoteView_->setStockInfo(pTrendView_->GetCurrentStock(), 0);
    pQuoteView_->setPriceData(record, sizeof *record);
  } else if (&view == pDetailView_.get() || &view == pFenJiaView_.get()) {
    const TNewPriceData& record =
        &view == pDetailView_.get() ? pDetailView_->GetNewPriceData() : pFenJiaView_->GetNewPriceData();
    pQuoteView_->setStockInfo(view.GetCurrentStock(), 0);
    pQuoteView_->setPriceData(&record, sizeof record);
    pQuoteView_->UpdateLabelData();
  }
}

void qzrUITrendView_iphone::qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) {
  if (stock && IsAdoptionType(stock->stockType())) {
    setPStockInfo(stock);
    const gfx::Rect B = bounds();
    // Only the tab row is laid out again and nothing is requested. The full row height is right
    // because each adopted type has tabs.
    setBtnFrame(gfx::Rect(B.origin.x, B.origin.y + kHeaderHeight, B.size.width, kTabRowHeight));
  }
  // The owner is told in every case, also for a null stock or a type the page did not adopt.
  if (auto owner = qzrdelegate()) owner->qzrhqView_setStockCode(view, stock);
}

void qzrUITrendView_iphone::qzrhqView_AddOrDelStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) {
  if (!stock) return;
  // A negative index means the stock is not in the list, but also that it is not valid;
  // AddUserStock ignores an invalid one, so the list then stays unchanged.
  if (qzrUserStock::IndexUserStock(stock.get()) < 0) qzrUserStock::AddUserStock(stock.get());
  else qzrUserStock::DelUserStock(stock.get());
}

void qzrRegisterTrendPageHooks() {
  sys::ClassRegistry::shared().addBuiltin(
      "qzrUITrendView_iphone",
      [] { return std::static_pointer_cast<sys::Object>(qzrUITrendView_iphone::create(gfx::Rect())); },
      "qzrHqBaseView");
  sys::Hooks::addBuiltinFn("qzrUITrendView_iphone", "OnDealLoginSucc:wParam_:lParam_:",
                           [](sys::Object& target, const std::vector<sys::Param>& args) -> std::optional<sys::Param> {
                             auto* view = dynamic_cast<qzrUITrendView_iphone*>(&target);
                             if (!view) return std::nullopt;
                             // Static because the lambda below returns a reference to it whenever
                             // the caller passed fewer than three arguments.
                             static const sys::Param none;
                             auto arg = [&](std::size_t i) -> const sys::Param& { return i < args.size() ? args[i] : none; };
                             view->OnDealLoginSucc(arg(0).asInt(), arg(1), arg(2));
                             return sys::Param();
                           });
}
