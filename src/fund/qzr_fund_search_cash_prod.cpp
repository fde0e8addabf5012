/*
 * Shows a paged list in a report grid that fills the whole view. setFrame creates the grid and
 * takes the page size from it, OnRequestData asks for the page at nStartIndex_, and OnCommNotify
 * passes the matching answer to takeList, which fills the grid. The grid's back and next callbacks
 * go through moveTo, which sets the new start and asks again. nStartIndex_ is shared by request
 * and answer, and reqchange_ carries the distance moved from the paging call to the next answer.
 */
#include "fund/qzr_fund_search_cash_prod.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/color.h"
#include "platform/sys/text.h"
#include "trade/qzr_grid_paging.h"

namespace {

// An index field: -1 when absent or empty.
int64_t cashProdIndex(qzrNewMSParse& answer, const char* name) {
  const auto text = answer.GetByName(name);
  return !text || text->empty() ? -1 : sys::longLongValue(*text);
}

}  // namespace

QZRFundSearchCashProd::QZRFundSearchCashProd() = default;

QZRFundSearchCashProd::~QZRFundSearchCashProd() { aytitle_.clear(); }

void QZRFundSearchCashProd::setFrame(gfx::Rect frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect gridFrame(0, 0, frame.size.width, frame.size.height);
  if (pGridView_) {
    pGridView_->setFrame(gridFrame);
    return;
  }
  pGridView_ = std::make_shared<QZRUIReportGridView>();
  pGridView_->setFrame(gridFrame);
  // Page size and paging step are read once, when the grid is made; later frames resize the grid
  // and leave both as they are.
  nMaxCount_ = pGridView_->rowCount();
  reqAdd_ = pGridView_->reqAdd();
  // shared_from_this needs a shared_ptr that already owns this view, so the first non-empty frame
  // must not be set from the constructor.
  pGridView_->setDelegate(std::dynamic_pointer_cast<qzrGridViewDelegate>(shared_from_this()));
  addSubview(pGridView_);
}

// ---- the query

std::string QZRFundSearchCashProd::GetReqAction(int64_t pageId) {
  // The action is stored because OnCommNotify compares answers with it; another page id gets
  // whatever was stored before.
  if (pageId == kPageId) reqAction_ = kAction;
  return reqAction_;
}

void QZRFundSearchCashProd::OnRequestData() {
  const std::string action = GetReqAction(nMsgType());
  if (action.empty()) return;
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount_);
  request["StartPos"] = std::to_string(nStartIndex_);
  if (!nsBeginDate_.empty()) request["BeginDate"] = nsBeginDate_;
  if (!nsEndDate_.empty()) request["EndDate"] = nsEndDate_;
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, request);
}

std::optional<uint64_t> QZRFundSearchCashProd::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // The order counts: TakeLoginEnd sees an answer only after its key and request number have
  // matched this view.
  if (!answer || !answer->IsIphoneKey(qzrListenerKey(), nqzrReqNo()) || TakeLoginEnd(*answer)) return 0;
  const int errorNo = answer->GetErrorNo();
  if (errorNo < 0) {
    qzrShowMessage(answer->GetErrorMessage().value_or(""));
    return 0;
  }
  if (reqAction_.empty() || answer->GetAction() != sys::intValue(reqAction_)) return 0;
  takeList(*answer);
  return 0;
}

void QZRFundSearchCashProd::takeList(qzrNewMSParse& answer) {
  const std::pair<int64_t*, const char*> indexes[] = {
      {&nStockCodeIndex, "JJDMINDEX"}, {&nStockNameIndex, "JJMCINDEX"}, {&nDrawIndex, "DrawIndex"},
      {&nAccountIndex, "JJACCOUNTINDEX"}, {&nJJGSDM, "JJGSDM"},      {&nJJGSMC, "JJGSMC"},
      {&nDateIndex, "DATEINDEX"},        {&nCONTACTINDEX, "CONTACTINDEX"}, {&nCURRENTSET, "CURRENTSET"}};
  for (const auto& [field, name] : indexes) *field = cashProdIndex(answer, name);
  DealIndexData(answer);

  if (nStartIndex_ == 0) aytitle_.clear();
  const auto grid = answer.GetArrayByName("Grid");
  std::vector<QZRGridRowPtr> rows;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    // Titles are taken at start 0. With a later start, row 0 becomes a data row like the others
    // and aytitle_ keeps the titles it had.
    if (i == 0 && nStartIndex_ == 0) {
      for (const auto& text : grid[i]) {
        auto title = QZRGridDataTitle::make(text);
        title->textColor = gfx::Color::white();
        aytitle_.push_back(std::move(title));
      }
      continue;
    }
    auto row = std::make_shared<QZRGridRow>();
    for (const auto& text : grid[i]) {
      auto cell = std::make_shared<QZRGridData>();
      cell->text = text;
      cell->textColor = gfx::Color::white();
      row->push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  if (!pGridView_) return;
  // MaxCount has two meanings: in the request it is the number of rows per page, in the answer the
  // total from which the paging is worked out.
  valuecount_ = sys::longLongValue(answer.GetByName("MaxCount").value_or("0"));
  const qzrGridPageValues page = qzrGridPageValuesFor(valuecount_, nMaxCount_, nStartIndex_);
  pGridView_->setNValueCount(valuecount_);
  pGridView_->setNPageCount(page.pageCount);
  pGridView_->setNCurPage(page.curPage);
  pGridView_->setIndexStarPos(page.startPos);
  pGridView_->CreatePageData(rows, aytitle_, reqchange_);
  reqchange_ = 0;
  pGridView_->setNeedsDisplay();
}

// ---- paging: every move goes at once, from the start as it stands

int64_t QZRFundSearchCashProd::moveTo(int64_t n) {
  // Starts below 2 become 0, which also catches negative ones: from 5 back by 10 gives -5, so 0,
  // and reqchange_ is -5. nStartIndex_ has to be set before OnRequestData, which sends it as
  // StartPos.
  if (n < 2) n = 0;
  reqchange_ = n - nStartIndex_;
  nStartIndex_ = n;
  OnRequestData();
  return nStartIndex_;
}

std::optional<std::int64_t> QZRFundSearchCashProd::qzrGridView_pageRefreshAtPage(QZRUIReportGridView*, std::int64_t) {
  OnRequestData();
  // A refresh stays at the same start, so no shift may be left over for CreatePageData.
  reqchange_ = 0;
  return nStartIndex_;
}

std::optional<std::int64_t> QZRFundSearchCashProd::qzrGridView_pageBackAtPage(QZRUIReportGridView*, std::int64_t) {
  return moveTo(nStartIndex_ - reqAdd_);
}

std::optional<std::int64_t> QZRFundSearchCashProd::qzrGridView_pageNextAtPage(QZRUIReportGridView*, std::int64_t) {
  // The start is held at the last full page: with 50 rows, 20 a page and a step of 20, it goes
  // from 0 to 20 and then to 31, since min(40, 50 - 20 + 1) is 31. With 5 rows the limit is -14,
  // which moveTo turns into 0.
  return moveTo(std::min(nStartIndex_ + reqAdd_, valuecount_ - nMaxCount_ + 1));
}

// ---- taps and the tool bar

void QZRFundSearchCashProd::qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t, int clicknum,
                                                            const QZRGridRow*) {
  // Opens the detail on a double tap; a null grid pointer is replaced by the view's own grid.
  if (clicknum == 2) OnDetail(grid ? grid : pGridView_.get(), aytitle_);
}

bool QZRFundSearchCashProd::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6802: OnRequestData(); return true;
    case 6808: return OnDetail(pGridView_.get(), aytitle_);
    default: return false;
  }
}
