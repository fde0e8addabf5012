/*
 * Base for views that show data of one stock: it keeps the stock, joins or leaves the shared
 * communication object's listeners, and pairs answers with requests. Setting a stock can clear the
 * old data and ask for new. The request number kept here goes into both the outgoing request key
 * and the test of an answer. Construction does not list the view as a listener;
 * onSetViewRequest(true) does.
 */
#include "framework/qzr_hq_base_view.h"

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_theme_color.h"

qzrHqBaseView::qzrHqBaseView() { initdata(); }

qzrHqBaseView::qzrHqBaseView(gfx::Rect frame) : ui::View(frame) { initdata(); }

qzrHqBaseView::~qzrHqBaseView() {
  qzrdelegate_.reset();
  if (auto comm = qzrMoblieStockComm::gethqInstance()) comm->removeObj(this);
}

void qzrHqBaseView::initdata() {
  nqzrHqReq_ = 0;
  nsBackColor_ = std::string(1, '0');  // background style "0"
  bRequest_ = true;
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
}

std::shared_ptr<qzrSocketDataDelegate> qzrHqBaseView::selfAsListener() {
  // Points at the listener part but shares the whole view's ownership count. The view must already
  // be held by a shared_ptr, so this cannot run in a constructor or destructor.
  return std::shared_ptr<qzrSocketDataDelegate>(shared_from_this(), static_cast<qzrSocketDataDelegate*>(this));
}

void qzrHqBaseView::onSetViewRequest(bool request) {
  bRequest_ = request;
  if (request) {
    qzrMoblieStockComm::getSharehqInstance()->addObj(selfAsListener());
  } else if (auto comm = qzrMoblieStockComm::gethqInstance()) {
    comm->removeObj(this);
  }
}

void qzrHqBaseView::removeFromSuperview() {
  // Done before the base call, because the superview may hold the last strong reference to this
  // view. bRequest_ keeps its value, so it does not tell whether the view is still listed.
  if (auto comm = qzrMoblieStockComm::gethqInstance()) comm->removeObj(this);
  ui::View::removeFromSuperview();
}

std::optional<uint64_t> qzrHqBaseView::OnRequestData(uint64_t, uint64_t) {
  onRequestData(false);
  return 1;
}

std::optional<uint64_t> qzrHqBaseView::OnCommNotify(qzrNewMSParse*, const qzrMessageEvent*) { return 0; }

void qzrHqBaseView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  // A missing stock or one without a code leaves the previous stock in place, yet a nonzero
  // request below still clears and asks again.
  if (stock && stock->stockCode()) pStockInfo_ = stock;
  if (request != 0) {
    onClearData();
    bRequest_ = true;
    onRequestData(true);
  }
}

void qzrHqBaseView::setStockCode(std::optional<std::string_view> code, int32_t request) {
  if (!code || code->empty()) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string(*code));
  stock->setStockName(std::string());
  stock->setStockType(0);
  setStockInfo(stock, request);
}

uint16_t qzrHqBaseView::nextRequestNo() {
  // The new number is stored, so from here on IsMyAnswer tests answers against it and not against
  // the previous one.
  nqzrHqReq_ = qzrNextRequestCounter(nqzrHqReq_);
  return nqzrHqReq_;
}

std::string qzrHqBaseView::currentReqno() const { return qzrMakeReqno(*this, nqzrHqReq_); }

bool qzrHqBaseView::IsMyAnswer(qzrNewMSParse& answer, std::string_view action) const {
  return answer.IsIphoneKey(qzrListenerKey(), nqzrHqReq_) && answer.IsAction(action);
}

void qzrHqBaseView::setBAddSwipe(bool add) {
  bAddSwipe_ = add;
  // The recognizers are made once; a repeated true adds no second pair, and false changes just the
  // flag.
  if (!add || swipeLeft_) return;
  auto self = std::static_pointer_cast<qzrHqBaseView>(sharedView());
  std::weak_ptr<ui::GestureRecognizerDelegate> asDelegate =
      std::shared_ptr<ui::GestureRecognizerDelegate>(self, static_cast<ui::GestureRecognizerDelegate*>(this));
  auto make = [&](unsigned direction) {
    auto g = std::make_shared<ui::SwipeGestureRecognizer>();
    g->direction = direction;
    // The view owns the recognizer, so a strong reference to the view in this handler would form a
    // cycle and keep both alive.
    g->addTarget(std::weak_ptr<void>(self), [this](ui::GestureRecognizer& r) { SwipeLeftOrRight(r); });
    g->setDelegate(asDelegate);
    addGestureRecognizer(g);
    return g;
  };
  swipeLeft_ = make(ui::SwipeDirectionLeft);
  swipeRight_ = make(ui::SwipeDirectionRight);
}

void qzrHqBaseView::SwipeLeftOrRight(ui::GestureRecognizer& recognizer) {
  if (auto owner = qzrdelegate_.lock()) owner->qzrOnSwipe(recognizer, *this);
}
