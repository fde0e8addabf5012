/*
 * Runs a K-line chart made of up to three stacked panes that draw from one shared vector of bars.
 * Choosing a security, cycle or ex-rights mode clears the bars and asks for the newest page, and
 * scrolling back asks for older ones; for the day cycle a cached page is also read in the
 * background. Live and cached answers both end in dealParse, which checks them against the mode
 * and state of the bars held, merges them, then recomputes the axis width before the visible
 * range. A request counter, a clear counter and the cached/live flags decide which late answers
 * still count.
 */
#include "chart_views/qzr_tech_view.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_parse_cache.h"
#include "core/image_ext.h"
#include "core/qzr_ui_ext.h"
#include "core/qzr_utility.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"

namespace {

// The cycle picker's rows and the indicator picker's rows, in their order.
constexpr int32_t kTechViewCycles[] = {0, 5, 6, 90, 1, 2, 3, 4, 8, 7, 200};
constexpr int32_t kTechViewIndicators[] = {1901, 1902, 1914, 1912, 1913, 1917, 1903, 1904, 1905,
                                           1906, 1907, 1908, 1909, 1910, 1911, 1915, 1916, 1918};

// Bar width by zoom level; the pitch is the width + 2.
constexpr int32_t kTechViewZoomWidths[] = {1, 2, 3, 5, 7, 11};
// Must equal the number of entries in kTechViewZoomWidths, because the clamps below use it as the
// bound for indexing that table.
constexpr int16_t kTechViewZoomLevels = 6;

// Starts at level 1, which gives bars 2 wide at a pitch of 4.
struct TechViewZoom {
  int16_t level = 1;
};

// The function-local static gives all charts the same zoom level. Changing it does not redraw a
// chart by itself; each chart picks it up when onSetTechZoom runs, for instance from
// setTechMapNum.
sys::SharedState<TechViewZoom>& techViewZoom() {
  static sys::SharedState<TechViewZoom> state("qzrTechView.zoomLevel");
  return state;
}

// The request's bar count when no shown pane needs bars.
constexpr int64_t kTechViewDefaultNeed = 50;

bool techViewVerbose() { return (qzrLogMask() & kQzrLogDetails) != 0; }

// |v| as an unsigned number (the smallest 64-bit value included).
uint64_t techViewMagnitude(int64_t v) {
  // Negating in unsigned arithmetic avoids signed overflow: -5 converts to 2^64 - 5 and 0 minus
  // that wraps to 5, while the smallest int64_t gives 2^63.
  return v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

std::shared_ptr<ui::Button> techViewPickerButton(const std::string& title) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  setQzrBackgroundImage(*button, imageQzrNamed("QZR_hqbtn.png"));
  button->titleLabel()->setFont(gfx::Font::named("HelveticaNeue", 12));
  setQzrTitle(*button, title);
  button->setHidden(true);
  return button;
}

std::shared_ptr<ui::Button> techViewZoomButton(const char* image) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setImage(imageQzrNamed(image), ui::ControlStateNormal);
  return button;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------

std::shared_ptr<qzrTechView> qzrTechView::create(gfx::Rect frame) {
  // The steps that need a shared pointer to the chart are done here, since weak_from_this() is
  // still empty while the constructor runs. A chart built without create() would have panes with
  // no owner and buttons with no targets.
  auto view = std::make_shared<qzrTechView>(frame);
  // The panes made during construction get their owner now that the chart is shared.
  std::weak_ptr<qzrTechObjDelegate> owner = std::static_pointer_cast<qzrTechObjDelegate>(view);
  for (auto* pane : {&view->TechObjPKLine_, &view->TechObjVol_, &view->TechObjMACD_}) {
    if (*pane) (*pane)->setTechView(owner);
  }
  view->btnZoomIn_->addTarget(view, &qzrTechView::onClickZoom, ui::ControlEventTouchUpInside);
  view->btnZoomOut_->addTarget(view, &qzrTechView::onClickZoom, ui::ControlEventTouchUpInside);
  view->btnCycle_->addTarget(view, &qzrTechView::onClickCycle, ui::ControlEventTouchUpInside);
  view->btnZhiBiao_->addTarget(view, &qzrTechView::onClickZhiBiao, ui::ControlEventTouchUpInside);
  view->onSetViewRequest(true);
  return view;
}

// Calls initdata before any shared pointer exists, so the panes it makes are left without an owner
// until create() supplies one.
qzrTechView::qzrTechView(gfx::Rect frame) : qzrHqBaseView(frame) { initdata(); }

void qzrTechView::initdata() {
  qzrHqBaseView::initdata();
  KLineZhibiao_ = kTechVOL;
  KLineCycleStyle_ = kQzrCycleDay;
  range_ = {};
  TechCursorY_ = 0;
  bTechMoved_ = false;
  YAxisWidth_ = 0;
  bShowHisBtn_ = bShowTips_ = bSupportTechCursor_ = bTouchParams_ = bShowTechParams_ = true;
  bShowLeftInSide_ = bShowMaxMin_ = needPickerView_ = false;
  // Zeroing by memset requires PriceData_ and techHead_ to stay plain structs; a member such as
  // std::string would be corrupted.
  std::memset(&PriceData_, 0, sizeof PriceData_);
  std::memset(&techHead_, 0, sizeof techHead_);

  // The guard keeps the existing buttons, and the targets create() attached to them, if initdata
  // runs again.
  if (!btnZoomIn_) {
    btnZoomIn_ = techViewZoomButton("QZRZoomIn.png");
    btnZoomOut_ = techViewZoomButton("QZRZoomOut.png");
    btnCycle_ = techViewPickerButton("周期");
    btnZhiBiao_ = techViewPickerButton("指标");
    for (const auto& button : {btnZoomIn_, btnZoomOut_, btnCycle_, btnZhiBiao_}) addSubview(button);
  }
  ayCycle_.assign(std::begin(kTechViewCycles), std::end(kTechViewCycles));
  ayZhiBiao_.assign(std::begin(kTechViewIndicators), std::end(kTechViewIndicators));
  ayTechValue_.clear();
  // Comes last because making the panes reads the indicator, cycle and display flags set above,
  // and the zoom step inside it already computes values from the bars.
  setTechMapNum(kQzrKLinePricePane | kQzrKLineIndicatorPane);
}

// ---- panes ------------------------------------------------------------------------------

std::shared_ptr<qzrTechObj> qzrTechView::makePane(std::shared_ptr<qzrTechObj>& pane, int32_t indicator) {
  // A pane is built once, on first need, and afterwards only changes indicator. A new one copies
  // the chart's current settings, so a pane added late matches its siblings.
  if (!pane) {
    pane = std::make_shared<qzrTechObj>();
    // During construction the chart is not shared yet; create() gives the owner then.
    if (auto self = weak_from_this().lock()) {
      // The aliasing constructor shares ownership with the chart but points at its delegate base,
      // which the type held by weak_from_this() does not give directly.
      pane->setTechView(std::shared_ptr<qzrTechObjDelegate>(self, static_cast<qzrTechObjDelegate*>(this)));
    }
    pane->setBIsDrawParams(bShowTechParams_);
    pane->setBShowLeftInSide(bShowLeftInSide_);
    pane->setKLineCycleStyle(KLineCycleStyle_);
    const qzrPriceScale scale = priceScale();  // the security's scale, as its siblings
    pane->setDiv(scale.power, scale.decimals);
    pane->setKLineZhibiao(indicator);
    addSubview(pane);
  } else {
    pane->setKLineZhibiao(indicator);
  }
  return pane;
}

// Panes left out of the mask are hidden, not destroyed, so they keep their state for later. Axis
// style 3 goes to the last shown pane in the order price, volume, indicator, and 2 to those before
// it: with price and indicator shown, price gets 2 and indicator 3.
void qzrTechView::setTechMapNum(int32_t mask) {
  KLineMapNum_ = mask;
  if (mask & kQzrKLinePricePane) makePane(TechObjPKLine_, kTechKLine);
  if (TechObjPKLine_) {
    TechObjPKLine_->setKLineAxisStyle(mask == kQzrKLinePricePane ? 3 : 2);
    TechObjPKLine_->setHidden((mask & kQzrKLinePricePane) == 0);
  }
  if (mask & kQzrKLineVolumePane) makePane(TechObjVol_, kTechVOL);
  if (TechObjVol_) {
    TechObjVol_->setKLineAxisStyle((mask & kQzrKLineIndicatorPane) ? 2 : 3);
    TechObjVol_->setHidden((mask & kQzrKLineVolumePane) == 0);
  }
  if (mask & kQzrKLineIndicatorPane) makePane(TechObjMACD_, KLineZhibiao_);
  if (TechObjMACD_) {
    TechObjMACD_->setKLineAxisStyle(3);
    TechObjMACD_->setHidden((mask & kQzrKLineIndicatorPane) == 0);
  }
  onSetTechZoom(zoomLevel());
}

// The id is remembered even if no pane takes it now, because makePane uses it when the indicator
// pane is first built. Without an indicator pane in the mask, the volume pane shows the chosen
// indicator instead.
void qzrTechView::setKLineZhibiao(int32_t id) {
  KLineZhibiao_ = id;
  if (KLineMapNum_ & kQzrKLineIndicatorPane) {
    if (TechObjMACD_) TechObjMACD_->setKLineZhibiao(id);
  } else if (TechObjVol_) {
    TechObjVol_->setKLineZhibiao(id);
  }
}

// Only passes the code on. The bars held still belong to the old cycle, so callers follow it with
// onClearData and a new request.
void qzrTechView::setKLineCycleStyle(int32_t cycle) {
  KLineCycleStyle_ = cycle;
  for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
    if (pane) pane->setKLineCycleStyle(cycle);
  }
}

// The pointers do not own the panes; use them at once and do not store them.
std::vector<qzrTechObj*> qzrTechView::shownPanes() const {
  std::vector<qzrTechObj*> shown;
  for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
    if (pane && !pane->isHidden()) shown.push_back(pane);
  }
  return shown;
}

int16_t qzrTechView::zoomLevel() { return techViewZoom().get().level; }

// Stores the level, clamped to 0 through 5, without applying it; onSetTechZoom does that.
void qzrTechView::setZoomLevel(int16_t level) {
  techViewZoom().get().level = std::clamp<int16_t>(level, 0, kTechViewZoomLevels - 1);
}

bool qzrTechView::onSetTechZoom(int16_t level) {
  const int32_t width = kTechViewZoomWidths[std::clamp<int16_t>(level, 0, kTechViewZoomLevels - 1)];
  const int32_t pitch = width + 2;
  // The pitch last applied serves as the record of the current zoom, so an unchanged level costs
  // nothing and returns false. Level 3 gives width 5 and pitch 7.
  if (pitch == KLineCellWidth_) return false;
  KLineCellWidth_ = pitch;
  for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
    if (!pane) continue;
    pane->setKLineWidth(width);
    pane->setKLineCellWidth(pitch);
  }
  // CalculateValue has to precede CalculateDrawIndex, which reads the draw rectangle and axis
  // width it sets.
  CalculateValue();
  CalculateDrawIndex(kQzrKLineRangeZoomed);
  return true;
}

// ---- values, axis and visible range ------------------------------------------------------

gfx::Rect qzrTechView::paneBounds() const {
  gfx::Rect area = bounds();
  // A docked picker takes the right 70 points.
  if (needPickerView_) area.size.width = std::max(0.0, area.size.width - kQzrTechDockedPickerWidth);
  return area;
}

gfx::Rect qzrTechView::chartArea() const {
  gfx::Rect area = paneBounds();
  area.origin.y += qzrTechSetting::getInstance().chinaTxtSize().height + 2;
  return area;
}

void qzrTechView::layoutPanes() {
  const QzrKLinePaneRects rects = qzrKLinePaneRects(KLineMapNum_, paneBounds(), false);
  const std::pair<qzrTechObj*, const std::optional<gfx::Rect>*> panes[] = {
      {TechObjPKLine_.get(), &rects.price}, {TechObjVol_.get(), &rects.volume}, {TechObjMACD_.get(), &rects.indicator}};
  // The rectangles are optional because a pane outside the mask has none, so each is tested before
  // it is dereferenced.
  for (const auto& [pane, rect] : panes) {
    if (pane && !pane->isHidden() && *rect) pane->drawBackGround(**rect, 1.0);
  }
}

// Finds one axis width that fits the widest label of the shown panes and gives it to every pane,
// hidden ones included. It then refreshes the draw rectangle and lays the panes out, so it must
// run after any change to the bars.
void qzrTechView::CalculateValue() {
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  for (qzrTechObj* pane : shownPanes()) {
    pane->CalculateValue();
    const uint64_t m = std::max(techViewMagnitude(pane->MaxValue()), techViewMagnitude(pane->MinValue()));
    // The larger magnitude of the two extremes is measured: a maximum of 1250 and a minimum of
    // -3000 give 3000. From 2147483647 upwards, 0 is measured instead, so such a value does not
    // widen the axis.
    const int64_t shown = m >= 2147483647u ? 0 : static_cast<int64_t>(m);
    const std::string label = sys::sprintf("-%@", pane->getValueString(shown));
    // The previous width takes part in the max, so the axis grows but does not shrink while the
    // labels are on. Turning them off resets it to 0 below.
    YAxisWidth_ = std::max(YAxisWidth_, metrics.measure(label, setting.drawTxtFont()).width);
  }
  if (!bShowTechParams_) YAxisWidth_ = 0;
  for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
    if (pane) pane->setYAxisWidth(YAxisWidth_);
  }
  KLineDrawRect_ = chartArea();
  layoutPanes();
}

// Moves the visible range over the bars held, according to mode. It depends on KLineDrawRect_ and
// YAxisWidth_, so CalculateValue must have run for the current bars and size.
bool qzrTechView::CalculateDrawIndex(int mode) {
  return qzrKLineDrawIndex(range_, mode, KLineDrawRect_, YAxisWidth_, static_cast<double>(KLineCellWidth_),
                           static_cast<int64_t>(ayTechValue_.size()));
}

// Every pane gets the same vector by reference, so the bars are stored once and a clear or merge
// shows in all panes at the next read.
const std::vector<qzrTechValue>& qzrTechView::qzrTechObjAyValue(const qzrTechPane&) { return ayTechValue_; }

// ---- security, clearing and refresh -----------------------------------------------------

void qzrTechView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  setTechCursorPoint({0, 0});
  // A null stock, or one without a code, leaves the previous security and panes in place, but the
  // cursor is reset either way and a nonzero request still reloads.
  if (stock && stock->stockCode()) {
    setPStockInfo(stock);
    const int32_t type = stock->stockType();
    if (qzrIsFundMarketType(type)) {
      setTechMapNum(kQzrKLinePricePane);
      // TechObjPKLine_ can be dereferenced because setTechMapNum has just made it; both masks used
      // here contain the price pane.
      TechObjPKLine_->setKLineOutFund(qzrIsMoneyFundMarketType(type) ? 2 : 1);
      btnCycle_->setHidden(true);
    } else {
      setTechMapNum(kQzrKLinePricePane | kQzrKLineIndicatorPane);
      TechObjPKLine_->setKLineOutFund(0);
    }
  }
  if (request == 0) return;
  std::memset(&PriceData_, 0, sizeof PriceData_);
  // Clearing comes before both the request and the cache read: it drops the old page record and
  // moves clearEpoch_ on, and readParse captures the new value.
  onClearData();
  // onRequestData sends nothing while this flag is off, so a request stopped earlier has to be
  // enabled again.
  setBRequest(true);
  onRequestData(true);
  if (KLineCycleStyle_ == kQzrCycleDay) {
    readParse();
  } else {
    setNeedsDisplay();
  }
}

// Unlike the overload with a request argument, this one itself neither clears bars nor sends a
// request, which lets dealParse call it halfway through an answer when the name changes.
void qzrTechView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock) {
  setPStockInfo(stock);
  if (auto owner = qzrdelegate()) owner->qzrhqView_setStockCode(*this, stock);
}

void qzrTechView::onClearData() {
  qzrHqBaseView::onClearData();
  range_.nStartPos = 0;
  ayTechValue_.clear();
  // Makes any cache read still running stale, since readParse compares this number when the result
  // arrives.
  ++clearEpoch_;
  page_.reset();
  barsMode_.reset();
  cachedPage_ = false;
  // Until a live newest page arrives again, a cached page may fill the chart.
  liveNewestPage_ = false;
  for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
    if (pane) pane->onClearData();
  }
}

void qzrTechView::onCacluteTechArray() {
  if (!ayTechValue_.empty()) qzrMergeKLineBars(ayTechValue_);
}

// Bars are merged first, then the axis is measured, then the range is set. A chart scrolled away
// from index 0 keeps its place; one at 0 goes to the newest bars.
void qzrTechView::OnRefresh() {
  onCacluteTechArray();
  CalculateValue();
  CalculateDrawIndex(range_.TechStartIndex > 0 ? kQzrKLineRangeKeep : kQzrKLineRangeNewest);
}

void qzrTechView::qzrStopRequest(bool flag) {
  if (qzrTechSetting::getInstance().nRequestTimer() != 0) setBRequest(flag);
}

// ---- cycles -------------------------------------------------------------------------------

void qzrTechView::qzrChangeCycle(int32_t code) {
  // This code is a switch for the ex-rights mode, not a cycle, so KLineCycleStyle_ and the button
  // title stay as they are.
  if (code == kQzrCycleChuQuan) {
    onChangeChuQuan();
    return;
  }
  if (code == KLineCycleStyle_) return;
  setKLineCycleStyle(code);
  setQzrTitle(*btnCycle_, qzrKLineCycleName(code));
  onClearData();
  onRequestData(true);
  if (code == kQzrCycleDay) readParse();
}

void qzrTechView::qzrChangeCustomCycle(int32_t code, uint64_t count) {
  // Other codes are ignored. The same code is not skipped as in qzrChangeCycle, because the count
  // may differ: going from 5 to 10 minutes keeps the code but needs new bars.
  if (code != kQzrCycleCustomDays && code != kQzrCycleCustomMinutes) return;
  qzrTechSetting& setting = qzrTechSetting::getInstance();
  if (code == kQzrCycleCustomDays) {
    setting.setNTechCustomDay(count);
    setQzrTitle(*btnCycle_, sys::sprintf("%ld日线", static_cast<long>(count)));
  } else {
    setting.setNTechCustomMin(count);
    setQzrTitle(*btnCycle_, sys::sprintf("%ld分钟", static_cast<long>(count)));
  }
  setKLineCycleStyle(code);
  setting.SaveData();
  onClearData();
  onRequestData(true);
}

void qzrTechView::onChangeChuQuan() {
  qzrTechSetting& setting = qzrTechSetting::getInstance();
  // Zero becomes 1 and any other value becomes 0. The request must follow this line, since
  // sendRequest reads the mode from the settings.
  setting.setNKLineChuQuan(setting.nKLineChuQuan() == 0 ? 1 : 0);
  onClearData();
  onRequestData(true);
}

// ---- the request ----------------------------------------------------------------------------

void qzrTechView::onRequestData(bool) {
  if (bRequest()) sendRequest(0);
}

// Asks for older bars without checking bRequest(), so paging works while refreshes are stopped.
void qzrTechView::OnMovess(int64_t startPos) {
  range_.nStartPos = startPos;
  sendRequest(startPos);
}

void qzrTechView::sendRequest(int64_t startPos) {
  const auto& stock = pStockInfo();
  if (!stock || !stock->stockCode() || stock->stockCode()->empty()) return;

  // The panes' widths decide how many bars they need: lay them out first.
  layoutPanes();
  int64_t needed = 0;
  for (qzrTechObj* pane : shownPanes()) needed = std::max<int64_t>(needed, pane->getNeedNumber());
  if (needed < 1) needed = kTechViewDefaultNeed;

  const uint16_t counter = nextRequestNo();
  // Only a request for the newest bars is a first page (a page of older bars never is,
  // whatever its start).
  const int32_t reqdefone = startPos == 0 ? KLineCycleStyle_ + 1 : 0;
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  // Counter and mode are recorded together because the setting may change before the answer comes.
  // An older page is also kept in page_, so a later refresh that overwrites latest_ does not lose
  // it.
  latest_ = {counter, setting.nKLineChuQuan()};
  if (startPos != 0) page_ = latest_;

  sys::Value dict = sys::Value::object();
  dict["Reqno"] = qzrMakeReqnoEx(*this, counter, 0, 0, reqdefone);
  dict["StockCode"] = *stock->stockCode();
  dict["StartPos"] = sys::sprintf("%ld", static_cast<long>(startPos));
  // The count includes the bars before the start: a start of 200 with 80 needed sends 280.
  const std::string maxCount = sys::sprintf("%ld", static_cast<long>(startPos + needed));
  dict["MaxCount"] = maxCount;
  dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
  dict["StockNumIndex"] = "1";
  // One-minute bars are requested as custom minutes with a count of 1, which is why Volume is set
  // to 1 for that cycle below.
  dict["StockIndex"] = sys::sprintf("%d", KLineCycleStyle_ == kQzrCycleOneMinute ? kQzrCycleCustomMinutes
                                                                                 : KLineCycleStyle_);
  if (KLineCycleStyle_ == kQzrCycleCustomDays) {
    dict["Volume"] = sys::sprintf("%ld", static_cast<long>(setting.nTechCustomDay()));
  } else if (KLineCycleStyle_ == kQzrCycleCustomMinutes) {
    dict["Volume"] = sys::sprintf("%ld", static_cast<long>(setting.nTechCustomMin()));
  } else if (KLineCycleStyle_ == kQzrCycleOneMinute) {
    dict["Volume"] = "1";
  }
  dict["Direction"] = "0";
  dict["BankDirection"] = sys::sprintf("%ld", static_cast<long>(latest_.mode));
  dict["AccountIndex"] = "2";
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction("64", dict);
  if (techViewVerbose()) std::clog << sys::sprintf("ReqCount = %@", maxCount) << "\n";
}

// ---- the answer -----------------------------------------------------------------------------

std::optional<uint64_t> qzrTechView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  // The current request is matched first, then the remembered older page; an answer matching
  // neither is ignored and returns 0.
  if (answer->IsIphoneKey(qzrListenerKey(), nqzrHqReq())) return static_cast<uint64_t>(dealParse(*answer, false));
  // The older page a refresh tick overtook.
  if (page_ && answer->IsIphoneKey(qzrListenerKey(), page_->counter)) {
    const uint64_t mode = page_->mode;
    // Cleared before parsing so that the page is taken once; the mode is copied out first because
    // the reset destroys it.
    page_.reset();
    return static_cast<uint64_t>(dealParse(*answer, false, mode));
  }
  return 0;
}

// Takes both live answers and cached ones (isRead). It returns 0 for a different action and 1
// otherwise, even if no bars were taken. The caller passes mode when the answer does not belong to
// the latest request.
int qzrTechView::dealParse(qzrNewMSParse& answer, bool isRead, std::optional<uint64_t> mode) {
  if (answer.GetAction() != 64) return 0;
  // A cached page older than the live one already shown is left out whole.
  if (isRead && liveNewestPage_) return 1;
  const uint64_t answerMode = mode.value_or(latest_.mode);
  const bool newest = qzrNewReqno::reqnoWithString(answer.GetByName("Reqno").value_or("")).getReqdefOne() != 0;
  const auto& stock = pStockInfo();

  const auto head = answer.GetNSData("BinData");
  if (head && !head->empty()) qzrParseKLineHead(techHead_, *head);

  if (auto record = answer.GetNSData("WTAccount"); record && !record->empty()) {
    qzrParsePriceData(PriceData_, *record);
    if (stock) {
      const std::string before = stock->stockName().value_or("");
      if (auto name = qzrPriceDataStockName(PriceData_)) {
        // Cuts the name at its first NUL, so padding from the fixed-size record does not make an
        // unchanged name look different.
        name->erase(std::find(name->begin(), name->end(), '\0'), name->end());
        stock->setStockName(std::move(*name));
      }
      const std::string after = stock->stockName().value_or("");
      if (techViewVerbose()) std::clog << "K-line name " << before << " -> " << after << "\n";
      if (!after.empty() && after != before) setStockInfo(stock);
    }
  }

  // A missing, zero or negative Volume counts as 1.
  const int unit = std::max(answer.GetIntByName("Volume"), 1);

  std::string market = answer.GetByName("NewMarketNo").value_or("");
  if (market.empty()) market = answer.GetByName("stocktype").value_or("");
  if (!market.empty() && stock) stock->setStockType(sys::intValue(market));

  if (head && !head->empty()) {
    // Every pane shows its values in the security's scale, read once the answer's market type
    // and quote record are in (a pane keeps its scale when the head's power is out of range).
    const qzrPriceScale scale = priceScale();
    for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
      if (pane) pane->setDiv(scale.power, scale.decimals);
    }
  }

  const bool otherMode = barsMode_ && *barsMode_ != answerMode && !ayTechValue_.empty();
  // An older page in another mode than the bars held is dropped, since mixing them would join
  // differently adjusted prices. A newest page in another mode is taken, and replaces the bars
  // below.
  const bool takeBars = newest || !otherMode;
  if (auto grid = answer.GetNSDataBase64("Grid"); takeBars && grid && !grid->empty()) {
    // The live newest page replaces a cached page whole (cached bars of an earlier day
    // would leave a gap that paging cannot fill); bars of another mode are replaced too.
    if (otherMode || (!isRead && newest && cachedPage_)) {
      ayTechValue_.clear();
      range_.nStartPos = 0;
      page_.reset();
      cachedPage_ = false;
    }
    const std::string years = answer.GetNSDataBase64("price").value_or("");
    // Marks where the new bars begin: with 120 held, the appended ones start at index 120. The two
    // calls that follow need this boundary to tell old bars from new.
    const std::size_t held = ayTechValue_.size();
    bool ragged = false;
    qzrAppendKLineBars(ayTechValue_, *grid, years, unit, &ragged);
    if (ragged && (qzrLogMask() & kQzrLogToFile)) {
      qzrWriteLog(qzrErrorLogHead(__FILE__, __func__, __LINE__) + "K线数据解析错误", kQzrLogToFile);
    }
    qzrCompleteKLineYears(ayTechValue_, held, newest);
    if (qzrMergeKLineAnswer(ayTechValue_, held, newest)) {
      // Bars counted from another day went: the older pages have to be asked again.
      range_.nStartPos = 0;
      page_.reset();
    }
    // Set only after bars were taken, so it describes the bars in the vector and not the last
    // answer seen.
    barsMode_ = answerMode;
    if (isRead) {
      cachedPage_ = true;
    } else if (newest) {
      cachedPage_ = false;
      // From here a cached page that finishes loading late is refused at the top of this function,
      // until the next clear.
      liveNewestPage_ = true;
    }
    CalculateValue();
    CalculateDrawIndex(kQzrKLineRangeKeep);
    setNeedsDisplay();
  }

  // The owner is told even when no bars were taken, because the head, quote record or market type
  // may have changed.
  if (auto owner = qzrdelegate()) owner->UpdateData(*this);

  // The value 1 is cycle code 0 plus one, as built in sendRequest, so only a live first page of
  // that cycle is saved. Cached answers are not written back.
  if (!isRead && qzrNewReqno::reqnoWithString(answer.GetByName("Reqno").value_or("")).getReqdefOne() == 1) {
    writeCache(answer, answerMode);
  }
  return 1;
}

// ---- the day-cycle cache ----------------------------------------------------------------------

std::optional<std::string> qzrTechView::getTechPath() const {
  const auto& stock = pStockInfo();
  if (!stock || !stock->stockCode()) return std::nullopt;
  return qzrKLineCachePath(*stock->stockCode(), stock->stockType(), qzrTechSetting::getInstance().nKLineChuQuan());
}

// The mode comes from the caller and not from the settings, which may have been switched while the
// answer was on its way; otherwise the page could land in the other mode's file.
void qzrTechView::writeCache(const qzrNewMSParse& answer, uint64_t mode) {
  // The path is taken now: the answer is the current security's, whatever shows later, in
  // the mode it was asked in.
  const auto& stock = pStockInfo();
  if (!stock || !stock->stockCode()) return;
  if (auto path = qzrKLineCachePath(*stock->stockCode(), stock->stockType(), mode)) {
    qzrWriteParseInBackground(answer, *path);
  }
}

void qzrTechView::readParse() {
  const auto& stock = pStockInfo();
  if (!stock || !qzrKLineCacheReadable(stock->stockType())) {
    setNeedsDisplay();
    return;
  }
  auto path = getTechPath();
  if (!path) return;
  // What the read was for; a result that arrives after a switch of security or cycle, or
  // after any other clear (a change of ex-rights mode among them), belongs to data no longer
  // shown and is dropped.
  const std::string code = *stock->stockCode();
  const int32_t cycle = KLineCycleStyle_;
  const uint64_t epoch = clearEpoch_;
  const uint64_t mode = qzrTechSetting::getInstance().nKLineChuQuan();
  // A weak pointer lets the chart be destroyed while the read is running; the callback then finds
  // nothing to lock and returns.
  std::weak_ptr<qzrTechView> weak = std::static_pointer_cast<qzrTechView>(weak_from_this().lock());
  qzrReadParseInBackground(std::move(*path), [weak, code, cycle, epoch, mode](std::shared_ptr<qzrNewMSParse> answer) {
    auto self = weak.lock();
    if (!self || !answer) return;
    const auto& now = self->pStockInfo();
    if (!now || now->stockCode() != code || self->KLineCycleStyle_ != cycle || self->clearEpoch_ != epoch) return;
    // Passes the mode captured when the path was built, because latest_.mode describes the live
    // request and not this file.
    self->dealParse(*answer, true, mode);
  });
}
