/*
 * Runs the round trip of a fund list: page id to action, request to grid, taps and page moves back
 * to a new request. OnRequestData sends the window given by nStartIndex_ and nMaxCount_.
 * OnCommNotify sorts the answers and passes the list's own to takeListAnswer, which reads the
 * columns, builds the rows and fills the grid. The state shared between these steps is the column
 * positions, the titles of the first window, the start position and reqchange_, which marks a page
 * move still waiting for its answer. The grid must exist first, so a usable frame has to arrive
 * before answers can be shown.
 */
#include "fund/qzr_ui_fund_search_view.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund/qzr_fund_query_catalogue.h"
#include "platform/gfx/color.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "trade/qzr_grid_paging.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade/qzr_trade_search_view.h"

namespace {

// The brand whose six-cell rows order the row's fund on a double tap.
constexpr const char* kFundSearchOrderBrand = "澄岭宝利通";
// Page id on which a single tap, under the brand above, tries the row's order first and hands the
// row to the owner only when no order was sent.
constexpr int64_t kFundSearchSingleTapOrderPage = 12830;
// The page whose can-cancel column keeps its text.
constexpr int64_t kFundSearchKeepsDrawText = 4027;
// The jj* filter fields go out for this page id only; on other pages the stored filters are
// ignored.
constexpr int64_t kFundSearchFilterPage = 4068;

// Answers whose text is shown and after which the list is asked again: the cancels.
bool fundSearchIsCancelAnswer(int action) {
  // The cancel requests of this view go out as 141, 576, 537, 592 and 552. A new cancel action has
  // to be listed here as well, or its answer would neither show its text in a box nor load the
  // list again.
  static constexpr std::array<int, 7> actions = {141, 638, 5213, 552, 592, 576, 537};
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// An index field: -1 when absent or empty.
int64_t fundSearchIndex(qzrNewMSParse& answer, const char* name) {
  const auto text = answer.GetByName(name);
  if (!text || text->empty()) return -1;
  return sys::longLongValue(*text);
}

// The first field when present with a value of 0 or more, else the second (-1 when absent).
int64_t fundSearchIndex(qzrNewMSParse& answer, const char* first, const char* second) {
  // A first field of "0" is a real position and wins; absent, empty or "-1" moves on to the second
  // name.
  const int64_t value = fundSearchIndex(answer, first);
  return value >= 0 ? value : fundSearchIndex(answer, second);
}

// May be null, so callers test the result before using it.
std::shared_ptr<QZRCSystermConfig> fundSearchConfig() { return QZRCSystermConfig::existingShareClass(); }

// The lists' texts and titles: white on the dark skin, black on the light one, whose colour
// fills the grid takes (its band style follows the skin). Read at each call, so the grid takes
// them again after a skin change.
gfx::Color fundSearchTextColour() { return qzrBlackTitle() ? gfx::Color::white() : gfx::Color::black(); }

}  // namespace

// ---- columns and rows

void qzrFundColumns::Read(qzrNewMSParse& answer) {
  // Every position is overwritten on each read, so a column missing from this answer becomes -1
  // even where the struct starts at 0 or an earlier answer had it.
  nStockCodeIndex = fundSearchIndex(answer, "JJDMINDEX", "FundCodeIndex");
  nStockNameIndex = fundSearchIndex(answer, "JJMCINDEX");
  nDrawIndex = fundSearchIndex(answer, "DrawIndex");
  nAccountIndex = fundSearchIndex(answer, "JJACCOUNTINDEX");
  nFundAccountIndex = fundSearchIndex(answer, "AccountIndex");
  nAccountTypeIndex = fundSearchIndex(answer, "MarketIndex");
  nJJGSDM = fundSearchIndex(answer, "JJGSDM", "JJGSDMINDEX");
  nJJGSMC = fundSearchIndex(answer, "JJGSMC", "JJGSMCINDEX");
  nDateIndex = fundSearchIndex(answer, "DATEINDEX", "ORDERDATEINDEX");
  balanceindex = fundSearchIndex(answer, "balanceindex");
  currencycodeindex = fundSearchIndex(answer, "currencycodeindex");
  bankindex = fundSearchIndex(answer, "bankindex");
  currencyindex = fundSearchIndex(answer, "currencyindex");
  nCONTACTINDEX = fundSearchIndex(answer, "CONTACTINDEX");
  nCURRENTSET = fundSearchIndex(answer, "CURRENTSET");
  nSignIndex = fundSearchIndex(answer, "SignIndex");
  nSendSNIndex = fundSearchIndex(answer, "SendSNIndex");
  nSNoIndex = fundSearchIndex(answer, "SNoIndex");
  nBeginDateIndex = fundSearchIndex(answer, "BeginDateIndex");
  nEndDateIndex = fundSearchIndex(answer, "EndDateIndex");
  nTZJEIndex = fundSearchIndex(answer, "TZJEIndex");
  nTZYTIndex = fundSearchIndex(answer, "TZYTIndex");
  nKgzqIndex = fundSearchIndex(answer, "KGZQIndex");
  nKgrqIndex = fundSearchIndex(answer, "KGRQIndex");
  nProductType = fundSearchIndex(answer, "PRODUCTTYPEINDEX");
  nJJKYINDEX = fundSearchIndex(answer, "JJKYINDEX");
  nExpDateIndex = fundSearchIndex(answer, "EXPDATEINDEX");
  nInitDateIndex = fundSearchIndex(answer, "INITDATE");
  nSerialNoIndex = fundSearchIndex(answer, "SERIALNO");
}

// Three outcomes: nothing outside the row, an empty string for a null cell, else the cell's text.
// With 6 cells, columns -1 and 6 give nothing and column 5 gives the last cell, so an unannounced
// column (-1) needs no test by the caller.
std::optional<std::string> qzrFundRowSnapshot::cell(int64_t column) const {
  if (column < 0 || column >= static_cast<int64_t>(cells.size())) return std::nullopt;
  const auto& data = cells[static_cast<std::size_t>(column)];
  return data ? data->text : std::string();
}

// Folds "no such column" and "column without text" into one empty result, for callers that would
// leave the field out in both cases.
std::optional<std::string> qzrFundRowSnapshot::filled(int64_t column) const {
  auto text = cell(column);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// ---- set-up

qzrUIFundSearchView::qzrUIFundSearchView() = default;

qzrUIFundSearchView::~qzrUIFundSearchView() { aytitle_.clear(); }

void qzrUIFundSearchView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const bool toolBar = pTradeToolBar() && !pTradeToolBar()->isHidden();
  // The tool bar's height is taken off only while the bar is visible; a frame lower than the bar
  // gives a grid of height 0, not a negative one.
  const gfx::Rect gridFrame(0, 0, frame.size.width,
                            std::max(0.0, frame.size.height - (toolBar ? kTradeToolBarHeight : 0)));
  if (!pGridView_) {
    pGridView_ = std::make_shared<QZRUIReportGridView>();
    pGridView_->setNsBackBgBySkin();
    pGridView_->setNGridType(1);
    pGridView_->setBGridLines(true);
    pGridView_->setFrame(gridFrame);
    // The grid's row count becomes the window size sent as MaxCount. It is read once, when the
    // grid is made; later frames move the grid and leave the window size as it is.
    nMaxCount_ = pGridView_->rowCount();
    reqAdd_ = pGridView_->reqAdd();
    // shared_from_this needs a shared owner, so the first usable frame must not be set from a
    // constructor or on a view held any other way.
    pGridView_->setDelegate(std::dynamic_pointer_cast<qzrGridViewDelegate>(shared_from_this()));
    addSubview(pGridView_);
    // A plan opened or changed on its form's page shows in the list under it at once.
    std::weak_ptr<qzrUIFundSearchView> weak = std::static_pointer_cast<qzrUIFundSearchView>(shared_from_this());
    // The observer holds the view weakly, so the subscription does not keep it alive, and a
    // notification after its end finds nothing to lock.
    plansChanged_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiFundPlansChanged, [weak](const sys::Notification&) {
      auto self = weak.lock();
      // The page id is looked up when the notification arrives, not when the observer is added, so
      // a view whose id has changed since then reacts by its current list.
      if (self && qzrFundQueryActionFor(self->nMsgType()) == kQzrFundPlanListAction) self->OnRequestData();
    });
  } else {
    pGridView_->setFrame(gridFrame);
  }
  // A newly added grid lies above the earlier subviews, so the bar is raised again to stay visible
  // and tappable.
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

// ---- the query

std::string qzrUIFundSearchView::GetReqAction(int64_t pageId) {
  if (auto action = qzrFundQueryActionFor(pageId)) reqAction_ = *action;
  return reqAction_;
}

void qzrUIFundSearchView::AddSearchInfo(sys::Value& request) {
  const qzrFundQuery* query = qzrFundQueryFor(nMsgType());
  if (!query) return;
  // Account and password fields are left out altogether when empty, while a literal is sent as the
  // catalogue has it.
  for (const qzrFundQueryField& field : query->fields) {
    switch (field.source) {
      case qzrFundQuerySource::Literal: request[field.name] = field.value; break;
      case qzrFundQuerySource::CardAccount:
        if (!QZRAppObj::cardAccount().empty()) request[field.name] = QZRAppObj::cardAccount();
        break;
      case qzrFundQuerySource::CardPassword:
        if (!QZRAppObj::cardPassword().empty()) request[field.name] = QZRAppObj::cardPassword();
        break;
    }
  }
}

void qzrUIFundSearchView::OnRequestData() {
  const std::string action = GetReqAction(nMsgType());
  // An id outside the catalogue still goes out if reqAction_ was set before; only an empty action
  // stops the query.
  if (action.empty()) return;
  sys::Value request = sys::Value::object();
  // A one-page query replaces the grid's window size with kOnePageRows (200), and nMaxCount_ keeps
  // that value after the call.
  if (qzrFundQueryIsOnePage(nMsgType())) {
    nMaxCount_ = kOnePageRows;
    request["MaxCount"] = std::to_string(kOnePageRows);
    if (pGridView_) pGridView_->setNPageCount(0);
  } else {
    request["MaxCount"] = std::to_string(nMaxCount_);
  }
  request["StartPos"] = std::to_string(nStartIndex_);
  if (!nsBeginDate_.empty()) request["BeginDate"] = nsBeginDate_;
  if (!nsEndDate_.empty()) request["EndDate"] = nsEndDate_;
  if (nMsgType() == kFundSearchFilterPage) {
    const std::pair<const char*, const std::string*> filters[] = {{"jjgsdm", &nsJJGSDM_},
                                                                   {"jjdm", &nsJJCode_},
                                                                   {"jjtype", &nsJJKind_},
                                                                   {"jjmc", &nsJJName_},
                                                                   {"jjstate", &nsJJState_}};
    // An empty filter is omitted, so the server gets no field for it rather than a blank one.
    for (const auto& [name, value] : filters)
      if (!value->empty()) request[name] = *value;
  }
  request["Reqno"] = nextReqno(kReqnoLimit);
  // Runs last, so a catalogue field with the same name as one set above replaces it.
  AddSearchInfo(request);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, request);
}

// ---- answers

std::optional<uint64_t> qzrUIFundSearchView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // The tests run left to right: a null answer is never dereferenced, and TakeLoginEnd sees only
  // an answer that AcceptAnswer let through.
  if (!answer || !AcceptAnswer(*answer) || TakeLoginEnd(*answer)) return 0;
  const int errorNo = answer->GetErrorNo();
  const std::string message = answer->GetErrorMessage().value_or("");
  // Only negative numbers count as errors; 0 and positive ones go on to the branches below, with
  // their message still at hand.
  if (errorNo < 0) {
    qzrShowMessage(message);
    return 0;
  }
  const int action = answer->GetAction();
  if (fundSearchIsCancelAnswer(action)) {
    showMessageBox(*this, message, 0, 0);
    // Asks for the same window again, since nStartIndex_ is untouched, so the list shows the state
    // after the cancel.
    OnRequestData();
    return 0;
  }
  if (action == 189) {
    // This view is the box's delegate, so the button returns through
    // QZRUIMessageBox_clickedButtonAtIndex, where kRiskLevelTag picks the handling.
    showMessageBox(*this, message, 1, kRiskLevelTag,
                   std::dynamic_pointer_cast<QZRUIMessageBoxDelegate>(shared_from_this()));
    return 0;
  }
  // Only the answer to the action last asked fills the grid. 624 and 625 are kept out even when
  // they are that action; like the answers of other actions they reach just the OnDealOtherData
  // hook.
  if (!reqAction_.empty() && action == sys::intValue(reqAction_) && action != 624 && action != 625)
    takeListAnswer(*answer);
  OnDealOtherData(*answer);
  return 0;
}

void qzrUIFundSearchView::takeListAnswer(qzrNewMSParse& answer) {
  // The order matters: BuildRows needs the stock-code and draw columns, the DealIndexData hook may
  // act on them before that, and AddColumns must extend rows and titles before the grid takes
  // both.
  columns_.Read(answer);
  DealIndexData(answer);
  std::vector<QZRGridRowPtr> rows = BuildRows(answer);
  AddColumns(answer, rows, aytitle_);
  UpdateGrid(answer, rows);
}

std::vector<QZRGridRowPtr> qzrUIFundSearchView::BuildRows(qzrNewMSParse& answer) {
  // Titles arrive with the first window only, so later windows keep the ones already held.
  if (nStartIndex_ == 0) aytitle_.clear();
  auto grid = answer.GetArrayByName("Grid");
  if (grid.empty()) grid = answer.GetArrayByName("Grid0");
  // Cell texts follow the skin while the grid's band style does; a band style of the grid's
  // own keeps the colour that reads on it: white over the image bands, black over plain rows,
  // the cell's default over any other.
  const bool bySkin = !pGridView_ || pGridView_->nsBackBgBySkin();
  // Without a grid the style counts as "0", but bySkin is then true and the style is not used.
  const std::string style = pGridView_ ? pGridView_->nsBackBg() : std::string("0");
  const std::optional<gfx::Color> ownColour =
      style == "1" ? std::optional(gfx::Color::black()) : style == "0" ? std::optional(gfx::Color::white()) : std::nullopt;
  auto cellOf = [&](std::string text) {
    if (bySkin) return QZRGridData::make(std::move(text), &fundSearchTextColour);
    auto cell = std::make_shared<QZRGridData>();
    cell->text = std::move(text);
    if (ownColour) cell->textColor = *ownColour;
    return cell;
  };
  const bool flagColumn = nMsgType() != kFundSearchKeepsDrawText;
  const auto config = fundSearchConfig();
  std::vector<QZRGridRowPtr> rows;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const auto& cells = grid[i];
    // 0 drops the row, a negative value ends the list there, anything else keeps it; without a
    // configuration all rows stay. Row 0 is checked too, before it is taken as the titles.
    const int keep = config ? config->CheckValidRow(&cells, static_cast<int64_t>(i), columns_.nStockCodeIndex,
                                                    nMsgType(), true)
                            : 1;
    if (keep == 0) continue;
    if (keep < 0) break;
    // In the first window 11 grid rows give the titles and up to 10 data rows; from start 10 on,
    // row 0 is data like the rest.
    if (i == 0 && nStartIndex_ == 0) {
      for (const auto& text : cells) aytitle_.push_back(QZRGridDataTitle::make(text, &fundSearchTextColour));
      continue;
    }
    auto row = std::make_shared<QZRGridRow>();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // An unannounced draw column is -1 and matches no cell. The converted text is what the
      // cancel checks later read from the row and compare with "是" and "否", so a change of wording
      // here changes what can be cancelled.
      const bool flag = flagColumn && static_cast<int64_t>(c) == columns_.nDrawIndex;
      row->push_back(cellOf(flag ? qzrTradeSearchView::DrawFlagText(cells[c]) : cells[c]));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void qzrUIFundSearchView::UpdateGrid(qzrNewMSParse& answer, const std::vector<QZRGridRowPtr>& rows) {
  if (!pGridView_) return;
  if (qzrFundQueryIsOnePage(nMsgType())) {
    // The whole list came in one answer, so the start goes back to 0 and the next query begins at
    // the top.
    nStartIndex_ = 0;
    pGridView_->setNReqPage(0);
  } else {
    // In the answer MaxCount is the total number of entries, whereas the request uses the same
    // name for the window size. A missing field counts as 0.
    valuecount_ = sys::longLongValue(answer.GetByName("MaxCount").value_or("0"));
    const qzrGridPageValues page = qzrGridPageValuesFor(valuecount_, nMaxCount_, nStartIndex_);
    pGridView_->setNValueCount(valuecount_);
    pGridView_->setNPageCount(page.pageCount);
    pGridView_->setNCurPage(page.curPage);
    pGridView_->setIndexStarPos(page.startPos);
  }
  if (auto hide = answer.GetByName("HideSegmentIndex"); hide && !hide->empty())
    pGridView_->setNMaxColNum(sys::longLongValue(*hide));
  // The grid gets the pending page change along with the rows; clearing it afterwards lets the
  // next page move change the start again.
  pGridView_->CreatePageData(rows, aytitle_, reqchange_);
  reqchange_ = 0;
  // Selected only once the new rows are in the grid, so the selection falls on this answer's first
  // row.
  if (auto config = fundSearchConfig(); config && config->bSelectFirstRow()) pGridView_->setSelectRow(0);
  pGridView_->setNeedsDisplay();
}

// ---- paging: a move changes the start only when none is in flight; the query goes again

std::optional<std::int64_t> qzrUIFundSearchView::qzrGridView_pageRefreshAtPage(QZRUIReportGridView*, std::int64_t) {
  OnRequestData();
  return nStartIndex_;
}

std::optional<std::int64_t> qzrUIFundSearchView::qzrGridView_pageBackAtPage(QZRUIReportGridView*, std::int64_t) {
  // While a move waits for its answer, another tap leaves the start alone and asks for the same
  // window again; otherwise quick taps would move the start past windows not yet shown.
  if (reqchange_ == 0) {
    const qzrGridPageMove move = qzrGridPageBack(nStartIndex_, reqAdd_);
    nStartIndex_ = move.start;
    reqchange_ = move.change;
  }
  OnRequestData();
  return nStartIndex_;
}

std::optional<std::int64_t> qzrUIFundSearchView::qzrGridView_pageNextAtPage(QZRUIReportGridView*, std::int64_t) {
  if (reqchange_ == 0) {
    // Unlike a move back, this one also needs the total and the window size, as the end of the
    // list depends on both.
    const qzrGridPageMove move = qzrGridPageNext(nStartIndex_, reqAdd_, valuecount_, nMaxCount_);
    nStartIndex_ = move.start;
    reqchange_ = move.change;
  }
  OnRequestData();
  return nStartIndex_;
}

// ---- row taps

void qzrUIFundSearchView::qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t, int clicknum,
                                                          const QZRGridRow* row) {
  // Without a row a single tap does nothing, while a double tap still opens the detail, on the
  // view's own grid if none was passed.
  if (row) tapRow(grid, clicknum, *row);
  else if (clicknum == 2) OnDetail(grid ? grid : pGridView_.get(), aytitle_);
}

void qzrUIFundSearchView::tapRow(QZRUIReportGridView* grid, int clicknum, const QZRGridRow& row) {
  auto config = fundSearchConfig();
  const bool brand = config && config->strMainTitle() == kFundSearchOrderBrand;
  if (clicknum == 2) {
    // A six-cell brand row ends the double tap here whether or not an order went out, so its
    // detail does not open.
    if (brand && row.size() == 6) {
      if (pGridView_) pGridView_->setBackgroundColor(gfx::Color::blue());
      sendBrandRowOrder(row);
      return;
    }
    OnDetail(grid ? grid : pGridView_.get(), aytitle_);
    return;
  }
  if (clicknum != 1) return;
  // At least six cells are required because sendBrandRowOrder reads index 5 without a check of its
  // own.
  if (nMsgType() == kFundSearchSingleTapOrderPage && brand && row.size() >= 6) {
    if (pGridView_) pGridView_->setBackgroundColor(gfx::Color::blue());
    if (sendBrandRowOrder(row)) return;
  }
  // The row is passed on only when the delegate implements the owner interface; otherwise the tap
  // ends here.
  if (auto owner = std::dynamic_pointer_cast<qzrTradeSearchViewOwner>(delegate()))
    owner->DealSelectRow(row, columns_.nStockCodeIndex);
}

bool qzrUIFundSearchView::sendBrandRowOrder(const QZRGridRow& row) {
  // The sixth cell chooses the order: "0" sends 12711 through the page hub, "1" sends 12710
  // through OnTradeFundMsg, and anything else, a null cell included, sends nothing and returns
  // false.
  const std::string kind = row[5] ? row[5]->text : std::string();
  if (kind != "0" && kind != "1") return false;
  // The message words hold the record weakly: it lives here until the call returns.
  auto stock = qzrStockInfo::create();
  // With no code in the first cell the order page is still opened, with a record whose code was
  // not set.
  if (row[0] && !row[0]->text.empty()) stock->setStockCode(row[0]->text);
  if (kind == "0") qzrPageHub::OnMsg(12711, sys::Param(stock), sys::Param(int64_t{0}));
  else QZRUIBaseVCMsg::OnTradeFundMsg(12710, sys::Param(stock), sys::Param(int64_t{0}));
  return true;
}
