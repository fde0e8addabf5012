/*
 * Builds the paged body of a stock page: a looping pager above a ticker strip, fed from one page
 * list. A stock arrives through setStockInfo, which stores it, rebuilds the list when the kind of
 * stock changes, then hands it to the pages with a flag saying whether to load. nCurrentIndex_
 * decides which page loads, refreshes and answers queries, and it moves when the pager reports a
 * page as appeared. Views must be made through create, because the pager needs a shared handle to
 * its delegate.
 */
#include "quotes/qzr_ui_stock_view.h"

#include <utility>

#include "core/image_ext.h"
#include "core/qzr_helper_image_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/ui/device.h"
#include "quotes/qzr_scroll_index_view.h"
#include "quotes/qzr_ui_stock_info_view.h"
#include "quotes/qzr_ui_tech_view_iphone.h"
#include "quotes/qzr_ui_trend_view_iphone.h"

namespace {

int32_t stockPagerType(const std::shared_ptr<qzrStockInfo>& stock) { return stock ? stock->stockType() : 0; }

// A null stock, a missing code and an empty code all count as no code.
bool stockPagerHasCode(const std::shared_ptr<qzrStockInfo>& stock) {
  return stock && stock->stockCode() && !stock->stockCode()->empty();
}

}  // namespace

std::shared_ptr<qzrUIStockView> qzrUIStockView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrUIStockView>(frame);
  // initPager takes a shared handle to this view, so it has to run after make_shared and cannot
  // move into the constructor.
  view->initPager();
  view->setFrame(frame);
  return view;
}

qzrUIStockView::qzrUIStockView(gfx::Rect frame) : qzrHqBaseView(frame) {}

qzrUIStockView::~qzrUIStockView() = default;

std::shared_ptr<qzrHqBaseViewDelegate> qzrUIStockView::asOwner() {
  auto me = std::static_pointer_cast<qzrUIStockView>(sharedView());
  // The handle shares ownership with this view but points at its delegate base, so no second owner
  // of the object arises.
  return std::shared_ptr<qzrHqBaseViewDelegate>(me, static_cast<qzrHqBaseViewDelegate*>(this));
}

void qzrUIStockView::initPager() {
  nCurrentIndex_ = 0;
  pAyViews_.clear();
  pMutilViews_ = std::make_shared<qzrMutilScrollView>(pagerRect());
  pMutilViews_->setBUseSysPageControl(false);
  pMutilViews_->setBSupportLoop(true);
  auto me = std::static_pointer_cast<qzrUIStockView>(sharedView());
  pMutilViews_->setQzrdelegate(std::shared_ptr<qzrMutilScrollViewDelegate>(me, static_cast<qzrMutilScrollViewDelegate*>(this)));
  addSubview(pMutilViews_);
}

gfx::Rect qzrUIStockView::pagerRect() const {
  const gfx::Rect B = bounds();
  // The height stops at zero: a 460-point view leaves 440 for the pager, a 15-point one leaves 0
  // and not -5.
  return gfx::Rect(B.origin.x, B.origin.y, B.size.width, B.size.height > kTickerHeight ? B.size.height - kTickerHeight : 0);
}

// Existing pages are kept with whatever they hold. CheckViewShowWithStockCode dereferences the
// pages unchecked and relies on this call.
void qzrUIStockView::makePages() {
  const gfx::Rect B = bounds();
  // Pages join the refresh only while in view (the pager's page-appeared call).
  if (!pTrendView_) {
    pTrendView_ = qzrUITrendView_iphone::create(B);
    pTrendView_->onSetViewRequest(false);
  }
  if (!pTechView_) {
    pTechView_ = qzrUITechView_iphone::create(B);
    pTechView_->onSetViewRequest(false);
  }
  if (!pInfoView_) {
    pInfoView_ = qzrUIStockInfoView::create(B);
    pInfoView_->onSetViewRequest(false);
  }
}

void qzrUIStockView::setFrame(gfx::Rect frame) {
  // After an empty first frame the ticker and pages are still null, which is why other methods
  // test for the ticker.
  if (frame.isNull() || frame.isEmpty()) return;
  qzrHqBaseView::setFrame(frame);
  const gfx::Rect B = bounds();
  const gfx::Rect tickerRect(B.origin.x, B.size.height - kTickerHeight, B.size.width, kTickerHeight);
  if (!pScrollIndex_) {
    pScrollIndex_ = qzrScrollIndexView::create(tickerRect);
    addSubview(pScrollIndex_);
    pScrollIndex_->onSetViewRequest(true);
    pScrollIndex_->onRequestData(true);
  } else {
    pScrollIndex_->setFrame(tickerRect);
  }
  makePages();
  if (pMutilViews_) pMutilViews_->setFrame(pagerRect());
}

qzrHqBaseView* qzrUIStockView::pageAt(int64_t index) const {
  // The sign is tested before the cast, since -1 would turn into a huge unsigned position.
  if (index < 0 || index >= static_cast<int64_t>(pAyViews_.size())) return nullptr;
  return pAyViews_[static_cast<std::size_t>(index)].get();
}

void qzrUIStockView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t) {
  // 1. The type held before.
  const int32_t old = stockPagerType(pStockInfo());
  // Storing the stock overwrites the previous one, so the old type has to be read first.
  setPStockInfo(stock);
  const int32_t now = stockPagerType(stock);
  const bool fund = qzrUITechView_iphone::IsFundType(now);
  // 2. The first stock, or a change between fund and non-fund, rebuilds the pages.
  if (old == 0 || qzrUITechView_iphone::IsFundType(old) != fund) {
    // The rebuild passes the stock with flag 0; loading is left to the loop below, which already
    // runs over the new list.
    CheckViewShowWithStockCode();
    if (pMutilViews_) pMutilViews_->setFrame(pagerRect());
  }
  // 3. The page in view asks; a fund's pages all ask; the others only hold the stock.
  if (stockPagerHasCode(stock)) {
    for (std::size_t i = 0; i < pAyViews_.size(); ++i) {
      // Moving from the information page (index 2) to a fund leaves a single page at position 0.
      // It does not match the index, so the fund test is what makes it load.
      const bool request = static_cast<int64_t>(i) == nCurrentIndex_ || fund;
      pAyViews_[i]->setStockInfo(stock, request ? 1 : 0);
    }
  }
  // 4. The ticker follows the market.
  if (pScrollIndex_) {
    pScrollIndex_->setNMarketType(now);
    pScrollIndex_->onRequestData(true);
  }
}

// The page list and the mark pattern are filled in the same order, so position i means the same
// page in both: "K" for a fund, "FKI" otherwise.
void qzrUIStockView::CheckViewShowWithStockCode() {
  makePages();
  pAyViews_.clear();
  qzrPageControl* marks = pMutilViews_ ? pMutilViews_->pageControl() : nullptr;
  if (marks) marks->removeAllObjects();
  const auto stock = pStockInfo();
  const auto owner = asOwner();
  std::string pattern;
  auto addMark = [&](const char* key, const char* normal, const char* selected) {
    if (marks) marks->setImage(imageQzrNamed(normal), imageQzrNamed(selected), key);
    pattern += key;
  };
  auto setUp = [&](qzrHqBaseView& page) {
    page.setQzrdelegate(owner);
    page.setStockInfo(stock, 0);
  };
  if (qzrUITechView_iphone::IsFundType(stockPagerType(stock))) {
    pTechView_->setHasNoAddBtn(hasNoAddBtn_);
    setUp(*pTechView_);
    pAyViews_.push_back(pTechView_);
    addMark(kTechKey, kTechImage, kTechSelImage);
  } else {
    pTrendView_->setHasNoAddBtn(hasNoAddBtn_);
    setUp(*pTrendView_);
    pTechView_->setHasNoAddBtn(hasNoAddBtn_);
    setUp(*pTechView_);
    pInfoView_->setStockInfo(stock, 0);
    pAyViews_.push_back(pTrendView_);
    pAyViews_.push_back(pTechView_);
    pAyViews_.push_back(pInfoView_);
    addMark(kTrendKey, kTrendImage, kTrendSelImage);
    addMark(kTechKey, kTechImage, kTechSelImage);
    addMark(kInfoKey, kInfoImage, kInfoSelImage);
  }
  if (marks) marks->setPattern(pattern);
  if (!pMutilViews_) return;
  // The new views go in before the page number, so the number applies to the new set.
  pMutilViews_->setPageViews(std::vector<std::shared_ptr<ui::View>>(pAyViews_.begin(), pAyViews_.end()));
  pMutilViews_->setNCurPage(nCurrentIndex_);
}

void qzrUIStockView::onSetViewRequest(bool request) {
  // A fund's pages are all requested, so all follow the flag: its one page must get its
  // answers even while the index kept from a stock's pages lies past it.
  const bool fund = qzrUITechView_iphone::IsFundType(stockPagerType(pStockInfo()));
  for (std::size_t i = 0; i < pAyViews_.size(); ++i) {
    const bool inView = static_cast<int64_t>(i) == nCurrentIndex_ || fund;
    pAyViews_[i]->onSetViewRequest(inView ? request : false);
  }
  if (pScrollIndex_) pScrollIndex_->onSetViewRequest(request);
}

std::shared_ptr<qzrStockInfo> qzrUIStockView::GetCurrentStock() const {
  qzrHqBaseView* page = pageAt(nCurrentIndex_);
  if (!page) return nullptr;
  // Pages are asked through their own classes, because a GetCurrentStock declared without
  // override, as in the information page, need not be reached through the base pointer.
  if (page == pTrendView_.get()) return pTrendView_->GetCurrentStock();
  if (page == pTechView_.get()) return pTechView_->GetCurrentStock();
  if (page == pInfoView_.get()) return pInfoView_->GetCurrentStock();
  return page->GetCurrentStock();
}

bool qzrUIStockView::isTechView() const {
  qzrHqBaseView* page = pageAt(nCurrentIndex_);
  return page && page == pTechView_.get();
}

void qzrUIStockView::qzrMutilPageViewDidAppear(int64_t index) {
  qzrHqBaseView* page = pageAt(index);
  if (!page) return;
  // The index must be set before onSetViewRequest, which reads it to choose the page that joins
  // the refresh.
  nCurrentIndex_ = index;
  onSetViewRequest(true);
  if (page == pTechView_.get()) {
    const gfx::Size mode = ui::Device::current().screenModeSize();
    const bool tall = mode.width == 640 && mode.height == 1136;
    qzrUIHelperImageView::qzrShowHelperView(tall ? kTechHelperTallImage : kTechHelperImage, page->className());
  }
  // Until now the page may only have held the stock; flag 1 makes it load.
  page->setStockInfo(pStockInfo(), 1);
}

void qzrUIStockView::qzrMutilPageViewDidDisappear(int64_t index) {
  // The index stays as it is; the next appeared call moves it.
  if (qzrHqBaseView* page = pageAt(index)) page->onSetViewRequest(false);
}

void qzrUIStockView::qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) {
  // The page itself is passed on as the sender, and without an owner the call is dropped.
  if (auto owner = qzrdelegate()) owner->qzrhqView_setStockCode(view, stock);
}

void qzrUIStockView::qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                               const std::string& nsHisDate) {
  if (auto owner = qzrdelegate()) owner->qzrhqView_RequestHisTrend(view, stock, nsHisDate);
}

void qzrUIStockView::qzrQuickBuySell(qzrHqBaseView& view, int32_t kind) {
  if (auto owner = qzrdelegate()) owner->qzrQuickBuySell(view, kind);
}
