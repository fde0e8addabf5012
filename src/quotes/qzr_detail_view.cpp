/*
 * Shows a security's individual trades as a four-column grid and pages through them. A request
 * carries the start position and the window size read back from the grid; the answer updates the
 * market type, quote record, head and ticks in that order, since later steps format with what
 * earlier ones stored. Rows are rebuilt in full from the ticks and handed to the grid with its
 * paging numbers. The grid calls back to page, which moves the start position and asks again. A
 * non-zero reqchange_ marks a move still waiting for its answer.
 */
#include "quotes/qzr_detail_view.h"

#include <cstring>
#include <utility>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_grid_data.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/crypto.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "quotes/qzr_report_grid_host.h"

namespace {

// The height of data rows and of the title row while no positive height has been set on the view.
constexpr double kDetailDefaultRowHeight = 25;

}  // namespace

// The first and last tests look at the low 16 bits: 0x5F40 to 0x5F4F and 0x2000 to 0x2FFF match,
// so 0x2101 is counted in shares. The middle one compares the whole value with 110 to 112.
// Everything else, 0 included, is counted in hands.
bool qzrDetailView::qzrDetailVolumeInShares(std::int32_t type) {
  const auto t = static_cast<std::uint32_t>(type);
  return (t & 0xFFF0u) == 0x5F40u || (t >= 110 && t <= 112) || (t & 0xF000u) == 0x2000u;
}

std::shared_ptr<qzrDetailView> qzrDetailView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrDetailView>(frame);
  // Runs after make_shared and not in the constructor, because initdata takes a shared pointer to
  // the view for the grid's delegate, and none exists during construction.
  view->initdata();
  return view;
}

qzrDetailView::qzrDetailView(gfx::Rect frame) : qzrHqBaseView(frame) {}

void qzrDetailView::initdata() {
  qzrHqBaseView::initdata();
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  // Clearing by memset needs both records to stay plain data; a member such as a std::string would
  // be corrupted by it.
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
  reqchange_ = 0;
  nStartPos_ = 0;
  nMaxCount_ = 20;
  bGridLines_ = true;
  bShowSeconds_ = true;
  // The grid is built once. A later call resets the data and the paging position but keeps the
  // existing grid and its delegate.
  if (!gridView_) {
    gridView_ = std::make_shared<QZRUIReportGridView>();
    gridView_->setNDefaultCellHeight(kDetailDefaultRowHeight);
    const gfx::Rect b = bounds();
    gridView_->setFrame(gfx::Rect(1, 0, b.size.width - 1, b.size.height));
    gridView_->setBLeftTop(true);
    gridView_->setColCount(4);
    gridView_->setNDefaultCellWidth(b.size.width / 4);
    addSubview(gridView_);
    // Replaces the default window of 20 set above with the grid's own row count, once the grid has
    // its cell height and frame.
    readWindowSize();
    gridView_->setFixColCount(0);
    gridView_->setNPageCount(0);
    std::shared_ptr<qzrDetailView> self = std::static_pointer_cast<qzrDetailView>(sharedView());
    // This pointer shares ownership with the view but points at its delegate base, so the grid
    // gets the interface without a second owner count for the same object.
    gridView_->setDelegate(std::shared_ptr<qzrGridViewDelegate>(self, static_cast<qzrGridViewDelegate*>(this)));
  }
  onSetViewRequest(true);
}

void qzrDetailView::readWindowSize() {
  if (!gridView_) return;
  // The row count serves both as the number of ticks to ask for and as the window in the paging
  // sums; reqAdd_ is the step handed to the back and next calculations.
  nMaxCount_ = gridView_->rowCount();
  reqAdd_ = gridView_->reqAdd();
}

void qzrDetailView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  // A frame may be set before initdata has built the grid; there is then nothing to lay out.
  // Below, font and heights go in before the frame, and the window size is read back last.
  if (!gridView_) return;
  gridView_->setPDrawFont(pDrawFont_);
  gridView_->setNDefaultCellHeight(fCellHeight_ > 0 ? fCellHeight_ : kDetailDefaultRowHeight);
  gridView_->setNTopViewHeight(fTopCellHeight_ > 0 ? fTopCellHeight_ : kDetailDefaultRowHeight);
  gridView_->setNDefaultCellWidth(bounds().size.width / 4);
  gridView_->setFrame(bounds());
  readWindowSize();
  gridView_->setNeedsDisplay();
}

void qzrDetailView::setBGridLines(bool v) {
  bGridLines_ = v;
  if (gridView_) gridView_->setBGridLines(v);
}

// ---- request ----------------------------------------------------------------------------

void qzrDetailView::onRequestData(bool newStock) {
  if (qzrCommLogOn(8)) qzrCommLog(8, "成交明细请求数据");
  const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
  const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
  // Without a stock code nothing is sent, but the base class is still called at the end. A code
  // that is not empty also proves that stock is not null, which the market number below relies on.
  if (bRequest() && !code.empty()) {
    sys::Value dict = sys::Value::object();
    dict["StockCode"] = code;
    dict["StartPos"] = sys::sprintf("%lld", static_cast<long long>(nStartPos_));
    dict["MaxCount"] = sys::sprintf("%lld", static_cast<long long>(nMaxCount_));
    dict["Level"] = "1";
    dict["AccountIndex"] = "1";
    dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
    // The number advances before it is read, so the dictionary carries this request's number and
    // not the previous one's.
    nextRequestNo();
    dict["Reqno"] = currentReqno();
    qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kDetailAction, dict);
  }
  qzrHqBaseView::onRequestData(newStock);
}

// Drops the head and the ticks but not the quote record, the paging position or the rows already
// in the grid; ClearGridData empties the grid separately.
void qzrDetailView::onClearData() {
  qzrHqBaseView::onClearData();
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  ayDetailData_.clear();
}

void qzrDetailView::ClearGridData() {
  if (gridView_) gridView_->ClearGridData();
}

// ---- answer -----------------------------------------------------------------------------

std::optional<uint64_t> qzrDetailView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // The result is 1 for an answer to another action and for one handled here, and 0 for a null
  // answer or one that is not this view's own.
  if (!answer) return 0;
  if (!answer->IsAction(kDetailAction)) return 1;
  if (!IsMyAnswer(*answer, kDetailAction)) return 0;

  // 1. Market type.
  std::string type = answer->GetByName("NewMarketNo").value_or("");
  if (type.empty()) type = answer->GetByName("stocktype").value_or("");
  const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
  // Stored before anything is formatted, because the volume unit and the price scale below both
  // read the type from the stock. The stock object is shared, so its other holders see the change
  // too.
  if (!type.empty() && stock) stock->setStockType(sys::intValue(type));

  // 2. Quote record, offered to the owner.
  const std::optional<std::string> quote = answer->GetNSData("WTAccount");
  if (quote && !quote->empty()) {
    qzrParsePriceData(PriceData_, *quote);
    // The owner is called while the head and the ticks still hold the previous answer, so at this
    // point it can rely on PriceData_ alone being new.
    if (auto owner = qzrdelegate()) owner->UpdateData(*this);
  }

  // 3. Head.
  qzrParseDetailHead(tNewDetailHead_, answer->GetByName("BinData").value_or(""));

  // 4, 5. Ticks, with their seconds when there is exactly one byte per tick.
  const std::string grid = sys::base64Decode(answer->GetByName("Grid").value_or("")).value_or(std::string());
  const std::string seconds =
      sys::base64Decode(answer->GetByName("Level2Bin").value_or("")).value_or(std::string());
  const std::vector<QzrTickRecord> records = qzrParseTickRecords(grid);
  // Seconds are all or nothing: 20 ticks with 19 bytes show no seconds at all, as there is no
  // telling which tick lacks its byte. With a full set, 9:31 and a byte of 5 give "09:31:05".
  const bool withSeconds = bShowSeconds_ && !records.empty() && seconds.size() == records.size();
  ayDetailData_.clear();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const QzrTickRecord& r = records[i];
    qzrDetailValue value;
    value.nstime = sys::sprintf("%02d:%02d", r.hour, r.minute);
    if (withSeconds) value.nstime = sys::sprintf("%s:%02d", value.nstime.c_str(), static_cast<signed char>(seconds[i]));
    value.ulNewPrice = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.price));
    value.nHand = r.volume;
    value.nFlag = r.flag;
    ayDetailData_.push_back(std::move(value));
  }

  // 6. Titles.
  const bool inShares = qzrDetailVolumeInShares(stock ? stock->stockType() : 0);
  std::vector<QZRGridDataTitlePtr> titles;
  // These four titles, the grid's column count of 4 and the four cells pushed for each row must
  // keep the same number and order.
  for (const char* text : {"时", "新", inShares ? "量" : "手", "涨跌"}) titles.push_back(QZRGridDataTitle::make(text));

  // 7. Rows: prices on the security's scale (the head's thousandths; ten-thousandths with the
  // quote record's decimals for the forex family), each price and its change coloured by how
  // the price prints against the printed previous close, so a change reads red when it rises
  // whichever side traded it; the change is the printed price less the printed close.
  const qzrPriceScale scale =
      qzrHeadPriceScale(stock ? stock->stockType() : 0, {3, tNewDetailHead_.ucDecimal}, PriceData_.ucDecimal);
  const std::int32_t decimals = scale.decimals;
  const std::int32_t divisor = scale.divisor();
  const std::int64_t preClose = tNewDetailHead_.nPreClosePrice;
  std::vector<QZRGridRowPtr> rows;
  rows.reserve(ayDetailData_.size());
  for (const qzrDetailValue& v : ayDetailData_) {
    // Takes the low 32 bits back as a signed number, undoing the widening done when the tick was
    // stored; a price of -5 comes back as -5.
    const auto price = static_cast<std::int64_t>(static_cast<std::int32_t>(v.ulNewPrice));
    const gfx::Color priceColour = qzrThemeColor::qzrThemeHQPriceColor(price, preClose, decimals, divisor);
    std::string volume;
    if (!inShares) {
      volume = qzrPriceString(v.nHand, 0, 0, 100);
    } else if (v.nHand > 10000000) {
      volume = qzrPriceString(v.nHand / 1000000, 0, 0, 1) + "m";
    } else if (v.nHand > 10000) {
      volume = qzrPriceString(v.nHand / 1000, 0, 0, 1) + "k";
    } else {
      volume = qzrPriceString(v.nHand, 0, 0, 1);
    }
    gfx::Color volumeColour = qzrThemeColor::qzrThemeHQAxisTextColor();
    // The tick's flag colours the volume cell alone; a value other than 1 or 2 keeps the neutral
    // axis colour.
    if (v.nFlag == 1) volumeColour = qzrThemeColor::qzrThemeHQUpColor();
    else if (v.nFlag == 2) volumeColour = qzrThemeColor::qzrThemeHQDownColor();
    auto cells = std::make_shared<QZRGridRow>();
    cells->push_back(QZRGridData::make(v.nstime, qzrThemeColor::qzrThemeHQBalanceColor()));
    cells->push_back(QZRGridData::make(qzrPriceString(price, 0, decimals, divisor), priceColour));
    cells->push_back(QZRGridData::make(volume, volumeColour));
    cells->push_back(
        QZRGridData::make(qzrPriceString(qzrPrintedChange(price, preClose, decimals, divisor), 0, decimals, divisor),
                          priceColour));
    rows.push_back(std::move(cells));
  }

  // 8. Paging numbers and the grid.
  if (gridView_) {
    // In the answer this name carries the total used for paging, whereas in the request it is the
    // size of the window.
    valuecount_ = sys::longLongValue(answer->GetByName("MaxCount").value_or(""));
    std::int64_t pageCount = 0;
    if (nMaxCount_ > 0) {
      // A page is a third of the window, rounded up over the total: 100 ticks in a window of 21
      // give (300 + 20) / 21 = 15 pages. The other branch avoids dividing by zero.
      pageCount = (3 * valuecount_ + nMaxCount_ - 1) / nMaxCount_;
    } else {
      pageCount = valuecount_ > 0 ? 1 : 0;
    }
    const std::int64_t third = nMaxCount_ / 3;
    std::int64_t page = 0;
    if (third > 0) {
      // Also rounded up: with a window of 21 a third is 7, so start 14 is page 2 and start 15 is
      // page 3. A window under 3 has no whole third, and the start position itself is used.
      page = nStartPos_ / third + (nStartPos_ % third != 0 ? 1 : 0);
    } else {
      page = nStartPos_ + (nStartPos_ > 0 ? 1 : 0);
    }
    gridView_->setNValueCount(valuecount_);
    gridView_->setNPageCount(pageCount);
    gridView_->setNCurPage(page);
    gridView_->setIndexStarPos(nStartPos_);
    gridView_->CreatePageData(rows, titles, reqchange_);
    // Cleared once the grid has been told how far the rows moved; until then back and next cannot
    // move the start again.
    reqchange_ = 0;
  }
  return 1;
}

// ---- paging -----------------------------------------------------------------------------

std::optional<std::int64_t> qzrDetailView::qzrGridView_pageRefreshAtPage(QZRUIReportGridView*, std::int64_t) {
  onRequestData(true);
  return nStartPos_;
}

std::optional<std::int64_t> qzrDetailView::qzrGridView_pageBackAtPage(QZRUIReportGridView*, std::int64_t) {
  // While a move is pending, another call repeats the request for the same start instead of moving
  // further. If 40 became 30, reqchange_ is -10, and a second back before the answer asks for 30
  // again.
  if (reqchange_ == 0) {
    const std::int64_t start = qzrReportGridBackStart(nStartPos_, reqAdd_, 0);
    reqchange_ = start - nStartPos_;
    nStartPos_ = start;
  }
  onRequestData(true);
  return nStartPos_;
}

std::optional<std::int64_t> qzrDetailView::qzrGridView_pageNextAtPage(QZRUIReportGridView*, std::int64_t) {
  if (reqchange_ == 0) {
    // Uses the total from the last answer and the current window as well as the step, so paging
    // forward depends on an answer having arrived.
    const std::int64_t start = qzrReportGridNextStart(nStartPos_, reqAdd_, valuecount_, nMaxCount_, 0);
    reqchange_ = start - nStartPos_;
    nStartPos_ = start;
  }
  onRequestData(true);
  return nStartPos_;
}

// Draws just the frame; titles and rows are painted by the grid, which is a subview.
void qzrDetailView::drawRect(gfx::Context& context, gfx::Rect rect) { qzrDrawReportGridFrame(context, rect); }
