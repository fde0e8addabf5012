/*
 * Fetches, merges and caches one stock's trend points for a chart, and feeds the price panel from
 * the same answers. onRequestData asks for points from the last one held, the answer arrives
 * through OnCommNotify, and dealParse applies it to the view's state. dealParse also takes a
 * stored day from readParse, which setStockInfo starts for a stock with a code, and it passes
 * whole-day answers of cacheable types to writeCache. liveGeneration_ settles the race between the
 * two sources: a live answer outdates a cache read begun before it.
 */
#include "chart_views/qzr_trend_view.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

#include "chart_views/qzr_fund_flows_view.h"
#include "charts/qzr_tech_setting.h"
#include "charts/qzr_trend_layout.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_parse_cache.h"
#include "core/qzr_utility.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace {

// Sent with the request and matched again in OnCommNotify, so both sides must keep using the same
// value.
constexpr const char* kTrendViewAction = "20109";
// Trading periods in force from initdata until an answer's BeginDate replaces them or onClearData
// empties them.
constexpr const char* kTrendViewDayPeriods = "09:30|11:30|13:00|15:00|";

bool trendViewVerbose() { return (qzrLogMask() & kQzrLogDetails) != 0; }

// A name without the white space, line ends and NULs around it.
std::string trendViewTrimmed(std::string text) {
  const auto blank = [](unsigned char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  // Text made only of blanks is already empty here, so first stays 0 and substr returns an empty
  // string.
  std::size_t first = 0;
  while (first < text.size() && blank(static_cast<unsigned char>(text[first]))) ++first;
  return text.substr(first);
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------

std::shared_ptr<qzrTrendView> qzrTrendView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrTrendView>(frame);
  // The qualified call runs the base version alone and skips the override that would forward the
  // flag to the price panel.
  view->qzrHqBaseView::onSetViewRequest(true);
  return view;
}

// Within a constructor a call to initdata cannot reach an override in a derived class.
qzrTrendView::qzrTrendView(gfx::Rect frame) : qzrHqBaseView(frame) { initdata(); }

void qzrTrendView::initdata() {
  qzrHqBaseView::initdata();
  ayTrendValues_.clear();
  ayTrendInfo_.clear();
  // The records are zeroed as raw bytes, so they must stay trivially copyable; a string or vector
  // member would be corrupted.
  std::memset(&trendHead_, 0, sizeof trendHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  std::memset(&PriceDataEx_, 0, sizeof PriceDataEx_);
  trendTimes_ = kTrendViewDayPeriods;
  nMaxCount_ = kQzrTrendDaySlots;
  trendEndDate_.clear();
  TrendCursor_ = {0, 0};
  bTrendDrawCursor_ = false;
  bSupportTrendCursor_ = bShowAvgPriceLine_ = bShowLeadLine_ = bShowRightRatio_ = bShowTips_ = true;
  bShowMaxMinPrice_ = bHiddenTime_ = bHoriShow_ = bShowLeftPriceInSide_ = bHideVolume_ = false;
  TrendCursorValue_ = TrendCurIndex_ = qzrTrendValue::kNoValue;
  Move_ = false;
  if (ui::isPad()) {
    qzrPriceStyle_ = 0;
    bHide_ = true;
    bHideFundFlows_ = true;
  } else {
    qzrPriceStyle_ = 1;
    bHide_ = false;
    bHideFundFlows_ = false;
  }
  makePricePanel();
  // The axis is as wide as the sample label "999.99" in the chart's text font, plus 1. The same
  // width later goes to the fund flows chart and the owner.
  fYAxisWidth_ = gfx::FontMetrics::current().measure("999.99", qzrTechSetting::getInstance().drawTxtFont()).width + 1;
  extremes_ = QzrTrendExtremes{};
  bPercent_ = false;
  nPriceViewWidth_ = 0;
}

void qzrTrendView::makePricePanel() {
  // A repeated initdata keeps the existing panel instead of adding a second subview.
  if (priceView_) return;
  auto object = sys::ClassRegistry::shared().create(kQzrPriceViewClass);
  auto view = std::dynamic_pointer_cast<qzrHqBaseView>(object);
  auto* panel = dynamic_cast<qzrPricePanel*>(object.get());
  if (!view || !panel) return;
  // pricePanel_ is a non-owning pointer to the object that priceView_ keeps alive, so the two must
  // be set and dropped together.
  priceView_ = std::move(view);
  pricePanel_ = panel;
  addSubview(priceView_);
}

// ---- stock, quote link, clearing ----------------------------------------------------------

void qzrTrendView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  qzrHqBaseView::setStockInfo(stock, request);
  if (fundFlows_) {
    fundFlows_->setFLeftWidth(static_cast<float>(fYAxisWidth_));
    fundFlows_->setNMaxCount(drawSlots());
    fundFlows_->setStockInfo(stock, request);
  }
  if (stock && stock->stockCode() && !stock->stockCode()->empty()) readParse();
}

// Changes nothing in this view: the stock is offered to the owner, and without an owner the call
// has no effect. dealParse uses it to report a new name.
void qzrTrendView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock) {
  if (auto owner = qzrdelegate()) owner->qzrhqView_setStockCode(*this, stock);
}

void qzrTrendView::onSetViewRequest(bool request) {
  qzrHqBaseView::onSetViewRequest(request);
  if (priceView_) priceView_->onSetViewRequest(request);
}

void qzrTrendView::removeFromSuperview() {
  // The link holds its listeners strongly: the panel leaves it with the chart.
  if (priceView_) priceView_->onSetViewRequest(false);
  qzrHqBaseView::removeFromSuperview();
}

// With the points gone, the next onRequestData finds nothing held and asks from position 0.
// liveGeneration_ is left alone, so clearing does not by itself outdate a pending cache read.
void qzrTrendView::onClearData() {
  qzrHqBaseView::onClearData();
  ayTrendValues_.clear();
  ayTrendInfo_.clear();
  std::memset(&trendHead_, 0, sizeof trendHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  trendTimes_.clear();
  nMaxCount_ = 0;
  extremes_ = QzrTrendExtremes{};
  trendEndDate_.clear();
  if (priceView_) priceView_->onClearData();
}

bool qzrTrendView::stockCached() const {
  const auto& stock = pStockInfo();
  return qzrTrendCacheUsed(stock ? stock->stockType() : 0);
}

// ---- settings -----------------------------------------------------------------------------

void qzrTrendView::setQzrPriceStyle(int32_t style) {
  // Style 0 hides the panel without passing the style on; another style is handed to the panel and
  // unhides it. bHide_ reaches priceView_ when dealParse next runs.
  if (style == qzrPriceStyle_) return;
  qzrPriceStyle_ = style;
  if (style != 0) {
    if (pricePanel_) pricePanel_->setQzrPriceStyle(style);
    bHide_ = false;
  } else {
    bHide_ = true;
  }
  setNeedsDisplay();
}

void qzrTrendView::setBHoriShow(bool flag) {
  bHoriShow_ = flag;
  if (pricePanel_) pricePanel_->setBHoriShow(flag);
}

void qzrTrendView::OnTradeLoginSuccess(uint64_t, uint64_t) { onRequestData(true); }

void qzrTrendView::OnDealLoginSucc(uint64_t, uint64_t lParam) { OnBtnNoRights(lParam); }

// ---- the request ----------------------------------------------------------------------------

void qzrTrendView::onRequestData(bool) {
  if (trendViewVerbose()) std::clog << "onRequestData\n";
  const auto stock = pStockInfo();
  if (!bRequest() || !stock || !stock->stockCode() || stock->stockCode()->empty()) return;
  if (priceView_) priceView_->setPStockInfo(stock);
  // Types without a cache start over on each request, so held is 0 below and the whole day is
  // asked for.
  if (!qzrTrendCacheUsed(stock->stockType())) onClearData();

  const int64_t held = static_cast<int64_t>(ayTrendValues_.size());
  // The last held point is asked for again, not the one after it. With 120 points held, StartPos
  // is 119 and the request marker below is 2; with none or one held, StartPos is 0 and the marker
  // is 1.
  const int64_t startPos = held > 0 ? held - 1 : 0;
  sys::Value dict = sys::Value::object();
  if (held > 0 && !trendEndDate_.empty()) dict["EndDate"] = trendEndDate_;
  dict["StockCode"] = *stock->stockCode();
  dict["StartPos"] = sys::sprintf("%ld", static_cast<long>(startPos));
  dict["AccountIndex"] = "2";
  const uint16_t counter = nextRequestNo();
  dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
  if (qzrIsLevel2MarketType(stock->stockType())) dict["level"] = "2";
  dict["Reqno"] = qzrMakeReqnoEx(*this, counter, 0, 0, startPos == 0 ? 1 : 2);
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kTrendViewAction, dict);
}

// ---- the answer -----------------------------------------------------------------------------

std::optional<uint64_t> qzrTrendView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (answer && IsMyAnswer(*answer, kTrendViewAction)) dealParse(*answer, false);
  return 0;
}

// Applies a live answer (isRead false) or a cached one (isRead true) to the view. The order
// matters: clearing comes before merging, and the market type is set before the level-2 button and
// the cache path depend on it.
int qzrTrendView::dealParse(qzrNewMSParse& answer, bool isRead) {
  // 1. A cached day replaces whatever is shown.
  if (isRead) onClearData();
  const auto stock = pStockInfo();

  // 2. Market type.
  std::string market = answer.GetByName("NewMarketNo").value_or("");
  if (market.empty()) market = answer.GetByName("stocktype").value_or("");
  // The answer may correct the stock's type; steps 18 and 21 and getTrendPath then work with the
  // corrected one.
  if (!market.empty() && stock) stock->setStockType(sys::intValue(market));
  if (priceView_) priceView_->setPStockInfo(stock);

  // 3. Whole day or increment.
  const int32_t reqdefone = qzrNewReqno::reqnoWithString(answer.GetByName("Reqno").value_or("")).getReqdefOne();
  // Set by marker 1 or by a merge that returns true. Step 21 also requires reqdefone to be at
  // least 1 before it writes the cache.
  bool wholeDay = false;
  if (!isRead) {
    // Even an increment outdates a cache read still under way, since replaying it would wipe the
    // newer points.
    ++liveGeneration_;
    if (reqdefone == 1) {
      onClearData();
      wholeDay = true;
    }
    // Must follow onClearData, which empties this field. The next request sends it back as
    // EndDate; after a cached day it is empty and is left out.
    trendEndDate_ = answer.GetValueData("EndDate").value_or("");
  }

  // 4. Slots across the chart.
  if (auto maxCount = answer.GetByName("MaxCount"); maxCount && !maxCount->empty()) {
    const int32_t value = sys::intValue(*maxCount);
    nMaxCount_ = qzrTrendSlots(value);
    if (auto owner = qzrdelegate()) owner->qzrhqView_MaxCount(*this, nMaxCount_, static_cast<int32_t>(fYAxisWidth_));
    if (!bHideFundFlows_ && fundFlows_) {
      fundFlows_->setFLeftWidth(static_cast<float>(fYAxisWidth_));
      fundFlows_->setNMaxCount(nMaxCount_);
      fundFlows_->setNeedsDisplay();
    }
  }

  // 5, 6. Point count and the position the answer starts at.
  const int64_t count = answer.GetIntByName("ErrorNo");
  // Defaults to the last held point, mirroring the request: 120 held gives 119, and an empty list
  // gives 0 instead of -1. A StartPos in the answer overrides it.
  int64_t position = static_cast<int64_t>(ayTrendValues_.size()) - 1;
  if (position < 0) position = 0;
  if (auto start = answer.GetByName("StartPos"); start && !start->empty()) {
    position = static_cast<int32_t>(sys::longLongValue(*start));
  }

  // 7. Listed positions.
  if (auto title = answer.GetNSDataBase64("Title")) {
    for (auto& text : qzrTrendTitlePositions(*title, position)) ayTrendInfo_.push_back(std::move(text));
  }

  // 8 to 15. The points, when the grid and the head are whole.
  QzrTrendAnswerPoints points;
  points.grid = answer.GetNSDataBase64("Grid").value_or("");
  // ErrorNo carries the point count here. If the grid does not match it, no points are merged, yet
  // the periods, quote records and redraw below still run.
  if (qzrTrendGridMatches(points.grid, count)) {
    points.lead = answer.GetNSDataBase64("Lead");
    points.chiCangL = answer.GetNSDataBase64("ChiCangL");
    if (trendViewVerbose()) {
      for (const auto& [label, data] : {std::pair{"Lead", &points.lead}, std::pair{"ChiCangL", &points.chiCangL}}) {
        // The copy below reads 4 bytes, so shorter data is skipped. The log shows the first value
        // and the number of 4-byte values: 480 bytes give 120.
        if (!*data || data->value().size() < 4) continue;
        int32_t first = 0;
        std::memcpy(&first, data->value().data(), 4);
        std::clog << sys::sprintf("%@ = %d / %ld", std::string(label), first, static_cast<long>(data->value().size() / 4))
                  << "\n";
      }
    }
    const std::string head = answer.GetNSData("BinData").value_or("");
    if (!head.empty()) {
      qzrParseTrendHead(trendHead_, head);
      // A nonzero reset flag drops the held points before the new ones are merged.
      if (trendHead_.cReset != 0) ayTrendValues_.clear();
      if (qzrMergeTrendPoints(ayTrendValues_, extremes_, position, trendHead_.nLowPrice, points)) wholeDay = true;
    }
  }

  // 16. Trading periods.
  if (auto periods = answer.GetValueData("BeginDate"); periods && !periods->empty()) {
    trendTimes_ = *periods;
    if (trendViewVerbose()) std::clog << sys::sprintf("BeginDate = %@", trendTimes_) << "\n";
  }

  // 17. Quote records to the panel.
  if (auto record = answer.GetByName("WTAccount"); record && !record->empty()) {
    // The quote record travels in the WTAccount field and the extended one in AnswerNo, whatever
    // those names suggest.
    qzrParsePriceData(PriceData_, *record);
    if (pricePanel_) pricePanel_->setPriceData(&PriceData_, sizeof PriceData_);
  }
  if (auto record = answer.GetByName("AnswerNo"); record && !record->empty()) {
    qzrParsePriceDataEx(PriceDataEx_, *record);
    if (pricePanel_) pricePanel_->setPriceDataEx(&PriceDataEx_, sizeof PriceDataEx_);
  }

  // 18. The level-2 button.
  const int32_t type = stock ? stock->stockType() : 0;
  if (pBtnNoRights_) pBtnNoRights_->setHidden(!qzrIsLevel2MarketType(type));

  // 19. The name the quote record gives, reported to the owner when it changed.
  if (!isRead && stock) {
    // Taken before setStockName so that a change can be detected. An empty name in the record
    // leaves the stock's name as it was, and an unchanged name does not reach the owner.
    const std::string before = stock->stockName().value_or("");
    const std::string name = trendViewTrimmed(qzrPriceDataStockName(PriceData_).value_or(""));
    if (!name.empty()) stock->setStockName(name);
    const std::string after = stock->stockName().value_or("");
    if (!after.empty() && after != before) setStockInfo(stock);
  }

  // 20. Values, redraw, the panel, the owner.
  CalculateValue();
  setNeedsDisplay();
  if (priceView_) {
    priceView_->setHidden(bHide_);
    if (!bHide_) priceView_->setNeedsDisplay();
  }
  if (auto owner = qzrdelegate()) owner->UpdateData(*this);

  // 21. The whole day of a cached type goes to the cache file.
  if (!isRead && wholeDay && reqdefone >= 1 && qzrTrendCacheUsed(type)) writeCache(answer);
  return 1;
}

// ---- the cache file -----------------------------------------------------------------------------

std::optional<std::string> qzrTrendView::getTrendPath() const {
  // Code and type together choose the cache file, so there is no path without a code.
  const auto& stock = pStockInfo();
  if (!stock || !stock->stockCode()) return std::nullopt;
  return qzrTrendCachePath(*stock->stockCode(), stock->stockType());
}

// Stores the answer itself rather than the merged points, which lets readParse replay it through
// dealParse.
void qzrTrendView::writeCache(const qzrNewMSParse& answer) {
  // The path is taken now, from the stock this answer was applied to.
  if (auto path = getTrendPath()) qzrWriteParseInBackground(answer, *path);
}

void qzrTrendView::readParse() {
  const auto& stock = pStockInfo();
  if (!stock || !stockCached()) return;
  auto path = getTrendPath();
  if (!path) return;
  // A result for another stock, or one that would replace a live answer applied since the
  // read started, is dropped.
  const std::string code = *stock->stockCode();
  const int32_t type = stock->stockType();
  const uint64_t generation = liveGeneration_;
  // A weak reference lets the view be destroyed while the read is pending; the callback then does
  // nothing.
  std::weak_ptr<qzrTrendView> weak = std::static_pointer_cast<qzrTrendView>(weak_from_this().lock());
  qzrReadParseInBackground(std::move(*path), [weak, code, type, generation](std::shared_ptr<qzrNewMSParse> answer) {
    auto self = weak.lock();
    if (!self || !answer) return;
    const auto& now = self->pStockInfo();
    // stockCode is optional, and an empty one compares unequal to the saved code, so a stock that
    // lost its code also drops the result.
    if (!now || now->stockCode() != code || now->stockType() != type || self->liveGeneration_ != generation) return;
    // Passing true keeps the replay from raising liveGeneration_ or writing the same day back to
    // the cache.
    self->dealParse(*answer, true);
  });
}
