/*
 * One flag, bHisDate_, decides whose points the chart asks for: a request with a date sets it and
 * clears the chart, one without a date resets it and continues today's points. Refresh ticks
 * arrive through onRequestData and send nothing while the flag is set, so a past day on show is
 * not replaced by today's.
 */
#include "chart_views/qzr_his_trend_view.h"

#include <utility>

#include "charts/qzr_trend_points.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "platform/sys/format.h"
#include "platform/sys/value.h"
#include "platform/ui/gesture_recognizer.h"

namespace {

constexpr const char* kHisTrendAction = "20109";

}  // namespace

std::shared_ptr<qzrHisTrendView> qzrHisTrendView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrHisTrendView>(frame);
  view->qzrHqBaseView::onSetViewRequest(true);
  // The constructor's own run found no shared owner yet, so this second run is the one that can
  // add the swipes.
  view->initHisData();
  return view;
}

qzrHisTrendView::qzrHisTrendView(gfx::Rect frame) : qzrTrendView(frame) { initHisData(); }

void qzrHisTrendView::initdata() {
  qzrTrendView::initdata();
  initHisData();
}

void qzrHisTrendView::initHisData() {
  setQzrPriceStyle(0);
  bHisDate_ = false;
  // The recognisers need the shared view as their target: made once it is shared.
  if (!swipeLeft() && !weak_from_this().expired()) setBAddSwipe(true);
}

void qzrHisTrendView::onRequestHisData(const std::optional<std::string>& date) {
  const auto stock = pStockInfo();
  if (!stock || !stock->stockCode() || stock->stockCode()->empty()) return;
  if (priceView()) priceView()->setPStockInfo(stock);
  if (!qzrTrendCacheUsed(stock->stockType())) onClearData();

  sys::Value dict = sys::Value::object();
  dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
  int64_t startPos = 0;
  if (date && !date->empty()) {
    bHisDate_ = true;
    onClearData();
    dict["BeginDate"] = *date;
  } else {
    const auto held = static_cast<int64_t>(ayTrendValues().size());
    // The last point held is asked for again, since its minute may have changed: 120 points held
    // give 119, none gives 0.
    startPos = held > 0 ? held - 1 : 0;
    bHisDate_ = false;
  }
  dict["StockCode"] = *stock->stockCode();
  dict["StartPos"] = sys::sprintf("%ld", static_cast<long>(startPos));
  dict["AccountIndex"] = "2";
  // Request number with reqdefone 0: an answer neither clears the chart nor is cached.
  dict["Reqno"] = qzrMakeReqno(*this, nextRequestNo());
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kHisTrendAction, dict);
}

void qzrHisTrendView::onRequestData(bool) {
  if (bRequest() && !bHisDate_) onRequestHisData(std::string());
}

void qzrHisTrendView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  qzrTrendView::touchesEnded(touches, event);
  // Read after the base has handled the touch, so that a cursor it switched counts at once.
  const bool enabled = !bTrendDrawCursor();
  if (swipeLeft()) swipeLeft()->setEnabled(enabled);
  if (swipeRight()) swipeRight()->setEnabled(enabled);
}

void qzrHisTrendView::OnMoveLeftOrRight(ui::GestureRecognizer& recognizer) {
  if (bTrendDrawCursor()) return;
  auto owner = qzrdelegate();
  if (!owner) return;
  // The two swipes are told apart by address; any other recogniser is ignored.
  if (&recognizer == swipeLeft().get()) {
    owner->qzrUIHisTrendChanged(1);
  } else if (&recognizer == swipeRight().get()) {
    owner->qzrUIHisTrendChanged(0);
  }
}
