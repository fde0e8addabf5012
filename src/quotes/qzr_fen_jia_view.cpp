/*
 * Fetches a security's traded volume per price and turns the answer into grid rows.
 * onRequestData() sends the request, and OnCommNotify() accepts the matching answer, fills the
 * quote record, head and levels, and builds the rows from them. The grid calls back through the
 * paging methods, which adjust nStartPos_ and send the request again. reqchange_ joins the two
 * directions: a paging move sets it, and the next accepted answer passes it to the grid and clears
 * it.
 */
#include "quotes/qzr_fen_jia_view.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_grid_data.h"
#include "core/qzr_skin.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/crypto.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"

namespace {

constexpr double kFenJiaDefaultRowHeight = 25;
}  // namespace

// Set-up is a second step because initdata() needs a shared pointer to the view for the grid's
// delegate, and none exists while the constructor runs.
std::shared_ptr<qzrFenJiaView> qzrFenJiaView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrFenJiaView>(frame);
  view->initdata();
  return view;
}

qzrFenJiaView::qzrFenJiaView(gfx::Rect frame) : qzrHqBaseView(frame) {}

// Resets the data and paging state on each call but builds the grid only once, so a repeated call
// keeps the existing grid.
void qzrFenJiaView::initdata() {
  qzrHqBaseView::initdata();
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayData_.clear();
  reqchange_ = 0;
  nStartPos_ = 0;
  nMaxCount_ = 20;
  if (!gridView_) {
    gridView_ = std::make_shared<QZRUIReportGridView>();
    gridView_->setNDefaultCellHeight(kFenJiaDefaultRowHeight);
    const gfx::Rect b = bounds();
    gridView_->setFrame(b);
    gridView_->setNDefaultCellWidth(b.size.width / 4);
    readWindowSize();
    gridView_->setColCount(4);
    gridView_->setFixColCount(0);
    gridView_->setNPageCount(0);
    std::shared_ptr<qzrFenJiaView> self = std::static_pointer_cast<qzrFenJiaView>(sharedView());
    // The aliasing pointer shares ownership with the view while pointing at its delegate base,
    // whose address can differ from the view's own under multiple inheritance.
    gridView_->setDelegate(std::shared_ptr<qzrGridViewDelegate>(self, static_cast<qzrGridViewDelegate*>(this)));
    addSubview(gridView_);
  }
  onSetViewRequest(true);
}

void qzrFenJiaView::readWindowSize() {
  if (!gridView_) return;
  nMaxCount_ = gridView_->rowCount();
  reqAdd_ = gridView_->reqAdd();
}

// The font and height setters only store their values; they reach the grid here, so a change takes
// effect with the next setFrame(). A height of zero or less becomes 25. Before initdata() has made
// the grid, only the base is resized.
void qzrFenJiaView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  if (!gridView_) return;
  gridView_->setPDrawFont(pDrawFont_);
  gridView_->setBLeftTop(true);
  gridView_->setNDefaultCellHeight(fCellHeight_ > 0 ? fCellHeight_ : kFenJiaDefaultRowHeight);
  gridView_->setNTopViewHeight(fTopCellHeight_ > 0 ? fTopCellHeight_ : kFenJiaDefaultRowHeight);
  gridView_->setNDefaultCellWidth(bounds().size.width / 3);
  gridView_->setFrame(bounds());
  readWindowSize();
  gridView_->setNeedsDisplay();
}

void qzrFenJiaView::setBGridLines(bool v) {
  bGridLines_ = v;
  if (gridView_) gridView_->setBGridLines(v);
}

// ---- request ----------------------------------------------------------------------------

void qzrFenJiaView::onRequestData(bool newStock) {
  if (qzrCommLogOn(8)) qzrCommLog(8, "分价请求数据");
  if (!bRequest()) {
    qzrHqBaseView::onRequestData(newStock);
    return;
  }
  const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
  const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
  if (code.empty()) {
    if (qzrCommLogOn(2)) qzrCommLog(2, "分价请求－－－股票代码有误！！！");
    return;
  }
  sys::Value dict = sys::Value::object();
  dict["StockCode"] = code;
  // A fixed window of 200 levels from position 0: nStartPos_ and nMaxCount_ are not sent.
  dict["StartPos"] = "0";
  dict["MaxCount"] = "200";
  dict["AccountIndex"] = "1";
  dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
  nextRequestNo();
  dict["Reqno"] = currentReqno();
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kFenJiaAction, dict);
  qzrHqBaseView::onRequestData(newStock);
}

// PriceData_ is left alone, so GetNewPriceData() still gives the last quote record after a clear.
void qzrFenJiaView::onClearData() {
  qzrHqBaseView::onClearData();
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  ayData_.clear();
}

// ---- answer -----------------------------------------------------------------------------

std::optional<uint64_t> qzrFenJiaView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  if (!answer->IsAction(kFenJiaAction)) return 1;
  if (!IsMyAnswer(*answer, kFenJiaAction)) return 0;

  // Market type: 0 unless the answer names one.
  const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
  if (stock) {
    // NewMarketNo is preferred, with stocktype as the fallback. The result is stored in the stock
    // itself, from which the next request takes its NewMarketNo.
    std::string type = answer->GetByName("NewMarketNo").value_or("");
    if (type.empty()) type = answer->GetByName("stocktype").value_or("");
    stock->setStockType(type.empty() ? 0 : sys::intValue(type));
  }

  // Quote record, offered to the owner.
  const std::optional<std::string> quote = answer->GetNSData("WTAccount");
  if (quote && !quote->empty()) {
    // The owner is told before the head and levels are parsed: during UpdateData() the quote
    // record is new while detailHead() and ayData() still hold the earlier state. An answer
    // without this record keeps the old PriceData_, whose decimals are still passed to the scale
    // below.
    qzrParsePriceData(PriceData_, *quote);
    if (auto owner = qzrdelegate()) owner->UpdateData(*this);
  }

  qzrParseDetailHead(tNewDetailHead_, answer->GetByName("BinData").value_or(""));

  const std::string grid = sys::base64Decode(answer->GetByName("Grid").value_or("")).value_or(std::string());
  ayData_.clear();
  for (const QzrPriceLevelRecord& r : qzrParsePriceLevelRecords(grid)) ayData_.push_back({r.price, r.volume});

  // Highest price first: the answer lists the levels from the lowest.
  // Prices on the security's scale (the head's thousandths; ten-thousandths with the quote
  // record's decimals for the forex family), coloured by how each prints against the printed
  // reference.
  const qzrPriceScale scale =
      qzrHeadPriceScale(stock ? stock->stockType() : 0, {3, tNewDetailHead_.ucDecimal}, PriceData_.ucDecimal);
  const std::int32_t decimals = scale.decimals;
  const std::int32_t divisor = scale.divisor();
  const std::int64_t reference = tNewDetailHead_.nPreClosePrice;
  const gfx::Color level = qzrSkinIndex() == 0 ? gfx::Color::white() : gfx::Color::grey(1.0 / 3);
  std::vector<QZRGridRowPtr> rows;
  rows.reserve(ayData_.size());
  for (auto it = ayData_.rbegin(); it != ayData_.rend(); ++it) {
    const auto price = static_cast<std::int64_t>(it->nPrice);
    const int side = qzrComparePrinted(price, reference, decimals, divisor);
    gfx::Color colour = level;
    if (side > 0) colour = qzrThemeColor::qzrThemeHQUpColor();
    else if (side < 0) colour = qzrThemeColor::qzrThemeHQDownColor();
    auto cells = std::make_shared<QZRGridRow>();
    cells->push_back(QZRGridData::make(qzrPriceString(price, 0, decimals, divisor), colour));
    cells->push_back(QZRGridData::make("", colour));
    // Integer division drops an incomplete hand: 250 shares give 2, and 99 give 0.
    cells->push_back(QZRGridData::make(qzrAmountStringU(it->nCount / 100), gfx::Color::orange()));
    rows.push_back(std::move(cells));
  }

  if (gridView_) {
    std::vector<QZRGridDataTitlePtr> titles;
    for (const char* text : {"价格", "", "数量"}) titles.push_back(QZRGridDataTitle::make(text));
    gridView_->setRowCount(static_cast<std::int64_t>(rows.size()));
    gridView_->CreatePageData(rows, titles, reqchange_);
  }
  // Cleared only after the grid has taken it; from here a paging move may change the position
  // again.
  reqchange_ = 0;
  return 1;
}

// ---- paging: the request always asks from position 0, so a move re-sends it -------------

std::optional<std::int64_t> qzrFenJiaView::qzrGridView_pageRefreshAtPage(QZRUIReportGridView*, std::int64_t) {
  onRequestData(true);
  return nStartPos_;
}

std::optional<std::int64_t> qzrFenJiaView::qzrGridView_pageBackAtPage(QZRUIReportGridView*, std::int64_t) {
  // A non-zero reqchange_ marks a move still without an answer: the position then stays put and
  // the request is merely sent again. The position stops at 0, so from 10 with a step of 20 the
  // recorded change is -10.
  if (reqchange_ == 0) {
    const std::int64_t start = std::max<std::int64_t>(0, nStartPos_ - reqAdd_);
    reqchange_ = start - nStartPos_;
    nStartPos_ = start;
  }
  onRequestData(true);
  return nStartPos_;
}

std::optional<std::int64_t> qzrFenJiaView::qzrGridView_pageNextAtPage(QZRUIReportGridView*, std::int64_t) {
  if (reqchange_ == 0) {
    std::int64_t start = nStartPos_ + reqAdd_;
    if (start > valuecount_ - nMaxCount_) start = valuecount_ - nMaxCount_ + 1;
    start = std::max<std::int64_t>(start, 0);
    reqchange_ = start - nStartPos_;
    nStartPos_ = start;
  }
  onRequestData(true);
  return nStartPos_;
}
