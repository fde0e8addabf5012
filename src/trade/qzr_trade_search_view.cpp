/*
 * Runs one query list whose page id selects the server action, the extra request fields and the
 * row colouring. OnRequestData sends the window start and size; OnCommNotify filters what comes
 * back and passes a matching answer to showAnswer. That reads the column numbers first, because
 * building the rows depends on them, and then fills the grid. The paging callbacks move
 * nStartIndex_ and ask again, and reqchange_ stays non-zero until the new window has been shown.
 * setFrame creates the grid and takes the window size from it.
 */
#include "trade/qzr_trade_search_view.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_report_grid_view.h"
#include "core/color_ext.h"
#include "core/qzr_keychain.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"
#include "trade/qzr_grid_paging.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

struct SearchPageRow {
  std::vector<int64_t> ids;
  const char* title;
  const char* action;  // nullptr: the configured SellAction, else 152
};

// Built on the first call and constant afterwards, so the row pointers handed out by searchPageRow
// stay valid.
const std::vector<SearchPageRow>& searchPageTable() {
  static const std::vector<SearchPageRow> rows = {
      {{3805, 12340}, "委托撤单", nullptr},   {{3823, 12341}, "当日委托", "113"},
      {{3824, 12361}, "当日成交", "114"},     {{3826, 12383}, "历史成交", "115"},
      {{3821, 12360}, "查询资金", "116"},     {{3822, 12342}, "查询股票", "117"},
      {{3829, 12380}, "查询交割", "121"},     {{3825, 12362}, "股东资料", "122"},
      {{3827, 12381}, "查询配号", "123"},     {{3828, 12382}, "资金明细", "125"},
      {{3810, 12363}, "转账流水", "127"},     {{12384}, "", "349"},
      {{13848}, "历史委托", "389"},           {{3880}, "对账单查询", "463"},
      {{3851}, "", "511"},                    {{3881}, "资产总值", "631"},
      {{3853}, "", "651"},                    {{4320, 12846}, "", "652"},
      {{13220, 50088}, "行情查询", "5001"},   {{12366}, "", "5013"},
      {{12336}, "", "5014"},                  {{12367}, "成交汇总", "5017"},
      {{12385}, "查询历史委托", "5018"},      {{12365}, "证券出借查询", "7006"},
      {{5808}, "", "10125"},
  };
  return rows;
}

// The lists' texts: white on the dark skin, black on the light one; the titles light text
// on the dark skin. Read at each call, so the grid takes them again after a skin change.
gfx::Color searchCellColour() { return qzrBlackTitle() ? gfx::Color::white() : gfx::Color::black(); }
gfx::Color searchTitleColour() { return qzrBlackTitle() ? gfx::Color::lightText() : gfx::Color::black(); }

// The first row holding the id wins: 12340 is found through the second id of the 3805 row and
// shares its title and action.
const SearchPageRow* searchPageRow(int64_t id) {
  for (const auto& row : searchPageTable())
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
  return nullptr;
}

bool searchPageIn(int64_t id, std::initializer_list<int64_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool searchIsCancelPage(int64_t id) { return id == 3805 || id == 12340; }
// On these pages gridRows colours the cells from column 1 on by gain or loss.
bool searchColoursProfit(int64_t id) { return searchPageIn(id, {3822, 12342, 15122, 3933}); }

// Follow-up actions: their message, then the list again.
bool searchIsFollowUp(int action) {
  // OnCommNotify tests this list before it compares with reqAction_. A page whose own query action
  // stood here would ask again at each answer and never show its rows. 343 and 7017 are sent by
  // this class, 120 by the cancel list.
  static const int actions[] = {111, 120, 537, 343, 198, 401, 431, 383, 384, 385, 640, 386, 7017, 20270};
  return std::find(std::begin(actions), std::end(actions), action) != std::end(actions);
}

// The column number of an index field; -1 when missing or empty.
int64_t searchIndexField(qzrNewMSParse& answer, const char* name) {
  // -1 means "no such column" to the code that uses these numbers; columns count from 0, so 0 is a
  // real column.
  const auto text = answer.GetByName(name);
  if (!text || text->empty()) return -1;
  return sys::intValue(*text);
}

void searchSend(const std::string& action, sys::Value& fields) {
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

}  // namespace

// Inside a constructor the virtual call reaches this class's own initdata, not a derived override;
// an override first runs when setNMsgType brings a different id.
qzrTradeSearchView::qzrTradeSearchView() { initdata(); }

qzrTradeSearchView::~qzrTradeSearchView() { aytitle_.clear(); }

// ---- tables

std::string qzrTradeSearchView::TitleForPage(int64_t pageId) {
  // This id has a title but no row in the table, so ActionForPage returns nothing for it and its
  // action has to come from setReqAction.
  if (pageId == 53201) return "客户经理";
  const SearchPageRow* row = searchPageRow(pageId);
  return row ? row->title : "";
}

std::optional<std::string> qzrTradeSearchView::ActionForPage(int64_t pageId) {
  const SearchPageRow* row = searchPageRow(pageId);
  if (!row) return std::nullopt;
  if (row->action) return std::string(row->action);
  // The configuration may not exist yet, so the pointer is tested; 152 serves both then and when
  // SellAction is empty.
  auto config = QZRCSystermConfig::existingShareClass();
  if (config && !config->sellAction().empty()) return config->sellAction();
  return std::string("152");
}

// Only the listed words give "否": "0" and "FALSE" do, while "1", an unknown word or an empty cell
// gives "是". The cancel list compares the displayed cell with "是", so a change to these two words
// must be made there too.
std::string qzrTradeSearchView::DrawFlagText(const std::string& cell) {
  if (sys::intValue(cell) != 0) return "是";
  static const char* const no[] = {"0", "否", "f", "false", "no", "n", "not", "不可撤"};
  const std::string lower = sys::toLower(cell);
  for (const char* word : no)
    if (lower == word) return "否";
  return "是";
}

// ---- set-up

void qzrTradeSearchView::initdata() {
  // The start index and titles must go with the old page: a start index left at 20 would make
  // gridRows treat the title row of the next list as data. The dates and the window size are kept.
  reqAction_.clear();
  nStartIndex_ = 0;
  reqchange_ = 0;
  nPageCount_ = 1;
  nStockCodeIndex_ = nStockNameIndex_ = nAccountIndex_ = nDrawIndex_ = nContactIndex_ = -1;
  seialnoindex_ = needreturnbalanceindex_ = -1;
  aytitle_.clear();
}

void qzrTradeSearchView::setNMsgType(int64_t id) {
  // The reset runs before the new id is stored, so an initdata override still sees the old one in
  // nMsgType(). Setting the same id again keeps the paging position.
  if (id != nMsgType()) initdata();
  qzrBaseTradeView::setNMsgType(id);
}

void qzrTradeSearchView::setFrame(gfx::Rect frame) {
  // An empty frame creates no grid, which is why other methods test pGridView_ before using it.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const double border = layer().borderWidth;
  const bool toolBar = pTradeToolBar() && !pTradeToolBar()->isHidden();
  // With a border of 1 and no visible tool bar, a 300 by 400 frame gives a 298 by 398 grid at (1,
  // 1). The max keeps the size from going negative when the frame is smaller than its borders and
  // bar.
  gfx::Rect gridFrame(border, border, std::max(0.0, frame.size.width - 2 * border),
                      std::max(0.0, frame.size.height - 2 * border - (toolBar ? kTradeToolBarHeight : 0)));
  if (!pGridView_) {
    pGridView_ = std::make_shared<QZRUIReportGridView>();
    pGridView_->setNsBackBgBySkin();
    pGridView_->setNGridType(1);
    pGridView_->setBGridLines(true);
    // shared_from_this needs a shared_ptr that already owns the view, so setFrame must not be
    // called from a constructor.
    pGridView_->setDelegate(std::dynamic_pointer_cast<qzrGridViewDelegate>(shared_from_this()));
    addSubview(pGridView_);
  }
  pGridView_->setFrame(gridFrame);
  // Read after the grid has its new frame, as the size may change how many rows it holds.
  // nMaxCount_ goes out as the window size and both values feed the page moves.
  nMaxCount_ = pGridView_->rowCount();
  reqAdd_ = pGridView_->reqAdd();
  // A grid added after the tool bar would otherwise lie above it.
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

// ---- requests

std::string qzrTradeSearchView::GetReqAction(int64_t pageId) {
  // An id outside the table leaves reqAction_ alone, so a value given through setReqAction is
  // used. The result is stored because OnCommNotify recognises the list's answer by it.
  if (auto action = ActionForPage(pageId)) reqAction_ = *action;
  return reqAction_;
}

void qzrTradeSearchView::AddSearchInfo(sys::Value& request) {
  const int64_t id = nMsgType();
  // The cancel list replaces this method without calling it and sends "1" for the same pages.
  if (searchIsCancelPage(id)) request["Direction"] = "0";
  if (id == 10422) {
    // Both fields carry the same stored value; if it is absent or not a string, the request goes
    // without them.
    if (auto item = qzrKeyChain::load(kQzrKeyChainUniqueID); item && item->is_string()) {
      request["Mobile_tel"] = item->get<std::string>();
      request["MobileCode"] = item->get<std::string>();
    }
  }
}

void qzrTradeSearchView::OnRequestData() {
  const std::string action = GetReqAction(nMsgType());
  if (action.empty()) return;
  sys::Value request = sys::Value::object();
  // These pages ask for 1000 rows at once. nMaxCount_ itself is not changed, so showAnswer still
  // computes the pages from the grid's row count.
  const bool allRows = searchPageIn(nMsgType(), {50122, 50123, 50124, 50125, 50126, 50128, 50129, 50132, 50133, 50137});
  request["MaxCount"] = allRows ? std::string("1000") : std::to_string(nMaxCount_);
  request["StartPos"] = std::to_string(nStartIndex_);
  if (!nsBeginDate_.empty()) request["BeginDate"] = nsBeginDate_;
  if (!nsEndDate_.empty()) request["EndDate"] = nsEndDate_;
  if (nMsgType() == 3907) request["Direction"] = "1";
  request["Reqno"] = nextReqno();
  // Called after the common fields, so an override can replace them, Direction of 3907 for
  // instance; tokentype and Token are written later and win over it.
  AddSearchInfo(request);
  request["tokentype"] = "0";
  if (nRZRQHZStock() == 1) {
    const std::string token = qzrUserData::getShareClass()->nsDBPLoginToken();
    if (!token.empty()) request["Token"] = token;
  }
  searchSend(action, request);
}

// Goes through SendMoneyRequest, unlike the queries. Its answer counts as a follow-up, so the
// message is shown and the list reloaded.
void qzrTradeSearchView::OnSendGuiJi() {
  sys::Value request = sys::Value::object();
  request["MONEYTYPE"] = "0";
  SendMoneyRequest(qzrMoneyKind::Transfer, "343", std::move(request));
}

void qzrTradeSearchView::onRequestZQ(const std::string& contract) {
  sys::Value request = sys::Value::object();
  request["Reqno"] = nextReqno();
  request["ContactID"] = contract;
  searchSend("7017", request);
}

// ---- answers

std::optional<uint64_t> qzrTradeSearchView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // The order matters: the null test guards the two calls after it, and TakeLoginEnd sees only
  // answers that AcceptAnswer let through.
  if (!answer || !AcceptAnswer(*answer) || TakeLoginEnd(*answer)) return 0;
  const std::weak_ptr<QZRUIMessageBoxDelegate> noDelegate;
  auto showMessage = [this, answer, &noDelegate] {
    const std::string message = answer->GetErrorMessage().value_or("");
    if (!message.empty()) showMessageBox(*this, message, 0, noDelegate);
  };
  const int errorNo = answer->GetErrorNo();
  // A failed page request leaves the old rows on screen and reqchange_ set, so the next page tap
  // repeats the same window.
  if (errorNo < 0) {
    showMessage();
    return 0;
  }
  const int action = answer->GetAction();
  if (searchIsFollowUp(action)) {
    showMessage();
    OnRequestData();
    return 0;
  }
  // 376 and 377 serve derived lists: the hooks they call do nothing in this class.
  if (action == 376) {
    DealOtherRequest(*answer);
    return 0;
  }
  if (action == 377) {
    showMessage();
    SendOtherRequest();
    return 0;
  }
  // There is no return here: when 387 is also the page's own action, the answer still fills the
  // grid below.
  if (action == 387 && ui::isPad()) SendOtherRequest();
  // Answers to other actions are dropped; page 3822, for example, shows only those of 117. An
  // empty reqAction_ means that no query action has been set.
  if (reqAction_.empty() || action != sys::intValue(reqAction_)) return 0;
  if (action == 199) showMessage();
  showAnswer(*answer);
  return 0;
}

// Each field is read again with each answer, so a column the server leaves out becomes -1 instead
// of keeping its number from an earlier answer.
void qzrTradeSearchView::readIndexFields(qzrNewMSParse& answer) {
  const int64_t stockIndex = searchIndexField(answer, "StockIndex");
  // StockCodeIndex counts only when StockIndex is missing, empty or negative.
  nStockCodeIndex_ = stockIndex >= 0 ? stockIndex : searchIndexField(answer, "StockCodeIndex");
  nStockNameIndex_ = searchIndexField(answer, "StockNameIndex");
  nDrawIndex_ = searchIndexField(answer, "DrawIndex");
  nAccountIndex_ = searchIndexField(answer, "AccountIndex");
  nYKIndex_ = searchIndexField(answer, "YKIndex");
  nContactIndex_ = searchIndexField(answer, "ContactIndex");
  seialnoindex_ = static_cast<int32_t>(searchIndexField(answer, "SERIALNOINDEX"));
  needreturnbalanceindex_ = static_cast<int32_t>(searchIndexField(answer, "NEEDRETURNBALANCEINDEX"));
  backdateindex_ = static_cast<int32_t>(searchIndexField(answer, "BACKDATEINDEX"));
  debitbalanceindex_ = static_cast<int32_t>(searchIndexField(answer, "DEBITBALANCEINDEX"));
  debitinterestindex_ = static_cast<int32_t>(searchIndexField(answer, "DEBITINTERESTINDEX"));
  debittypeindex_ = static_cast<int32_t>(searchIndexField(answer, "DEBITTYPEINDEX"));
}

// Besides returning the data rows this appends the titles to aytitle_, so the caller must clear
// them before a first window, and the column numbers must already be read.
std::vector<QZRGridRowPtr> qzrTradeSearchView::gridRows(const std::vector<std::vector<std::string>>& rows) {
  const int64_t id = nMsgType();
  // Colours of the skin are kept as their getters, so the grid follows a skin change at once.
  struct CellColour {
    gfx::Color colour;
    QZRGridSkinColour skin = nullptr;
  };
  auto ofSkin = [](QZRGridSkinColour getter) { return CellColour{getter(), getter}; };
  // 10422 has a fixed colour and therefore no getter; its cells do not follow a skin change.
  const CellColour plain = id == 10422 ? CellColour{colorWithQzrRGBStr("48,48,48")} : ofSkin(&searchCellColour);
  std::string downText;
  if (auto config = QZRCSystermConfig::existingShareClass()) downText = config->defDownColor();
  std::vector<QZRGridRowPtr> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& cells = rows[i];
    // Only the window starting at 0 brings the titles. In a window starting at 10, row 0 is data
    // and the titles taken earlier stay.
    if (i == 0 && nStartIndex_ == 0) {
      for (const auto& text : cells) aytitle_.push_back(QZRGridDataTitle::make(text, &searchTitleColour));
      continue;
    }
    // Cancel pages drop rows whose flag cell is empty. With nDrawIndex_ 4, a row of five cells is
    // tested at cells[4], while a row of four is too short to test and stays.
    if (searchIsCancelPage(id) && nDrawIndex_ >= 1 && static_cast<int64_t>(cells.size()) > nDrawIndex_ &&
        cells[nDrawIndex_].empty())
      continue;
    CellColour rowColor = ofSkin(&qzrThemeColor::qzrThemeHQBalanceColor);
    const bool profitPage = searchColoursProfit(id);
    // A loss falls, a profit rises; a holding that neither gains nor loses ("0.00") stays neutral.
    if (profitPage && nYKIndex_ >= 1 && static_cast<int64_t>(cells.size()) > nYKIndex_ &&
        sys::doubleValue(cells[nYKIndex_]) != 0) {
      // The sign is read from the text: "-12.50" takes the falling colour, "8.30" the rising one.
      if (cells[nYKIndex_][0] == '-') {
        // A configured falling colour goes before the skin's and, being fixed, stays the same when
        // the skin changes.
        rowColor = !downText.empty() ? CellColour{colorWithQzrRGBStr(downText)} : ofSkin(&qzrThemeColor::qzrThemeTextColorDown);
      } else {
        rowColor = ofSkin(&qzrThemeColor::qzrThemeTextColorUp);
      }
    }
    auto row = std::make_shared<QZRGridRow>();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const bool flag = nDrawIndex_ >= 0 && static_cast<int64_t>(c) == nDrawIndex_;
      // Column 0 keeps the plain colour even on the profit pages.
      const CellColour& color = profitPage && c >= 1 ? rowColor : plain;
      auto cell = QZRGridData::make(flag ? DrawFlagText(cells[c]) : cells[c], color.colour);
      cell->skinColour = color.skin;
      row->push_back(std::move(cell));
    }
    out.push_back(row);
  }
  return out;
}

// The column numbers, including those a derived list reads in DealIndexData, must be in place
// before gridRows uses them.
void qzrTradeSearchView::showAnswer(qzrNewMSParse& answer) {
  readIndexFields(answer);
  DealIndexData(answer);
  // Later windows bring no titles, so clearing them there would leave the grid without any.
  if (nStartIndex_ == 0) aytitle_.clear();
  const std::vector<QZRGridRowPtr> rows = gridRows(answer.GetArrayByName("Grid"));
  if (!pGridView_) return;
  // MaxCount differs by direction: in the request it is the window size, in the answer the count
  // from which the pages are computed.
  valuecount_ = sys::intValue(answer.GetByName("MaxCount").value_or("0"));
  const qzrGridPageValues page = qzrGridPageValuesFor(valuecount_, nMaxCount_, nStartIndex_);
  pGridView_->setNValueCount(valuecount_);
  // A grid that holds no rows counts as one page, and its current page is left as it was.
  pGridView_->setNPageCount(nMaxCount_ == 0 ? 1 : page.pageCount);
  if (auto hide = answer.GetByName("HideSegmentIndex"); hide && !hide->empty())
    pGridView_->setNMaxColNum(sys::intValue(*hide));
  if (nMaxCount_ != 0) pGridView_->setNCurPage(page.curPage);
  pGridView_->setIndexStarPos(page.startPos);
  // The grid gets the pending move before it is cleared; clearing it afterwards lets the next page
  // tap move on.
  pGridView_->CreatePageData(rows, aytitle_, reqchange_);
  reqchange_ = 0;
  auto config = QZRCSystermConfig::existingShareClass();
  // Selected after CreatePageData, so that the choice falls on the new rows.
  if (config && config->bSelectFirstRow()) pGridView_->setSelectRow(0);
}

// ---- paging

std::optional<std::int64_t> qzrTradeSearchView::qzrGridView_pageNextAtPage(QZRUIReportGridView*, std::int64_t) {
  // A move is still waiting for its answer, so the tap asks for the same window again. If the
  // start has already moved to 20, a second tap requests 20 once more and skips nothing.
  if (reqchange_ != 0) {
    OnRequestData();
    return nStartIndex_;
  }
  const qzrGridPageMove move = qzrGridPageNext(nStartIndex_, reqAdd_, valuecount_, nMaxCount_);
  reqchange_ = move.change;
  nStartIndex_ = move.start;
  // A change of 0 means there is no page to move to, and nothing is sent.
  if (reqchange_ != 0) OnRequestData();
  return nStartIndex_;
}

std::optional<std::int64_t> qzrTradeSearchView::qzrGridView_pageBackAtPage(QZRUIReportGridView*, std::int64_t) {
  // This also holds for a pending move forward: the back tap repeats that window instead of
  // undoing the move.
  if (reqchange_ != 0) {
    OnRequestData();
    return nStartIndex_;
  }
  const qzrGridPageMove move = qzrGridPageBack(nStartIndex_, reqAdd_);
  reqchange_ = move.change;
  nStartIndex_ = move.start;
  if (reqchange_ != 0) OnRequestData();
  return nStartIndex_;
}

std::optional<std::int64_t> qzrTradeSearchView::qzrGridView_pageRefreshAtPage(QZRUIReportGridView*, std::int64_t) {
  // Reloads the current window without marking a move, so the position stays.
  OnRequestData();
  return nStartIndex_;
}

// ---- rows

void qzrTradeSearchView::qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t, int clicknum,
                                                         const QZRGridRow* row) {
  if (clicknum == 2 || (clicknum == 1 && bDetailNew())) {
    sys::Value index = sys::Value::object();
    index["StockCodeIndex"] = std::to_string(nStockCodeIndex_);
    index["StockNameIndex"] = std::to_string(nStockNameIndex_);
    // The column numbers travel as text, and -1 is passed on as "-1" when the answer named no
    // column.
    OnDetail(grid ? grid : pGridView_.get(), aytitle_, index);
    return;
  }
  if (clicknum != 1 || !row) return;
  // Only a delegate that implements qzrTradeSearchViewOwner hears of a single tap.
  if (auto owner = std::dynamic_pointer_cast<qzrTradeSearchViewOwner>(delegate())) owner->DealSelectRow(*row, nStockCodeIndex_);
}

QZRGridRowPtr qzrTradeSearchView::currentRow() const {
  if (!pGridView_) return nullptr;
  QZRGridRowPtr row = pGridView_->qzrGetCurrent();
  return row && !row->empty() ? row : nullptr;
}

// Accepts the raw index fields, since -1, a column past the end and a null cell all give nothing.
// An empty cell gives an empty string, which callers must tell apart from nothing.
std::optional<std::string> qzrTradeSearchView::cellText(const QZRGridRow& row, int64_t column) {
  if (column < 0 || column >= static_cast<int64_t>(row.size()) || !row[column]) return std::nullopt;
  return row[column]->text;
}

void qzrTradeSearchView::sendStockDetail(const QZRGridRow& row) {
  auto code = cellText(row, nStockCodeIndex_);
  if (!code) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(*code);
  if (auto name = cellText(row, nStockNameIndex_); name && !name->empty()) stock->setStockName(*name);
  // The list travels as the texts of its rows with the current row and the two columns.
  sys::Value rows = sys::Value::array();
  int64_t current = -1;
  if (pGridView_) {
    const auto& data = pGridView_->ayData();
    for (std::size_t i = 0; i < data.size(); ++i) {
      sys::Value cells = sys::Value::array();
      // A null row still adds an empty array, so that CurIndex keeps pointing at the right entry.
      if (data[i])
        for (const auto& cell : *data[i]) cells.push_back(cell ? cell->text : std::string());
      rows.push_back(std::move(cells));
    }
    current = pGridView_->curIndexRow();
  }
  sys::Value list = sys::Value::object();
  list["View"] = std::move(rows);
  list["CurIndex"] = current;
  list["CodeIndex"] = std::to_string(nStockCodeIndex_);
  list["NameIndex"] = std::to_string(nStockNameIndex_);
  qzrPageHub::OnMsg(3300, sys::Param(stock), sys::Param::dictionary(list));
}

bool qzrTradeSearchView::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  switch (tag) {
    case 6802:
      OnRequestData();
      return true;
    case 6808:
      return OnDetail(pGridView_.get(), aytitle_);
    case 6809:
      // On a pad this button turns the page; elsewhere it steps to the previous stock. 6810 does
      // the same forwards.
      if (ui::isPad()) qzrGridView_pageBackAtPage(pGridView_.get(), 0);
      else OnGridPreStock(pGridView_.get(), aytitle_);
      return false;
    case 6810:
      if (ui::isPad()) qzrGridView_pageNextAtPage(pGridView_.get(), 0);
      else OnGridNextStock(pGridView_.get(), aytitle_);
      return false;
    case 6817:
      OnSendGuiJi();
      return true;
    // These tags need a current row, so they leave the switch for the shared checks below.
    case 3300:
    case 3333:
    case 3804:
    case 12311:
    case 13012:
    case 13013:
    case 15401:
      break;
    default:
      return false;
  }
  // The row buttons: without a current row or the column they need, handled and nothing.
  const QZRGridRowPtr row = currentRow();
  if (!row) return true;
  // Handled before the stock code is looked up, because the contract request works without that
  // column.
  if (tag == 3333) {
    if (auto contract = cellText(*row, nContactIndex_)) onRequestZQ(*contract);
    return true;
  }
  const auto code = cellText(*row, nStockCodeIndex_);
  if (!code) return true;
  if (tag == 3300) {
    sendStockDetail(*row);
  } else if (tag == 3804 || tag == 12311) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(*code);
    // 12311 is sent on as 3804 too, so both buttons open the same page.
    qzrPageHub::OnMsg(3804, sys::Param(stock), sys::Param());
  } else if (tag == 13012 || tag == 13013) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(*code);
    // Columns 2 and 6 are fixed positions, not taken from the answer's index fields, so these
    // buttons fit only lists laid out that way. A shorter row gives empty texts.
    stock->setTradeUnit(cellText(*row, 2).value_or(""));
    stock->setAppointmentSerial(cellText(*row, 6).value_or(""));
    qzrPageHub::OnMsg(tag, sys::Param(stock), sys::Param());
  } else if (tag == 15401) {
    qzrPageHub::OnMsg(15401, sys::Param(*code), sys::Param());
  }
  return true;
}
