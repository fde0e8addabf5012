#include "quotes/qzr_report_list_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/color_ext.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/crypto.h"
#include "platform/sys/format.h"
#include "platform/sys/object.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/device.h"
#include "quotes/qzr_report_grid_host.h"

namespace {

// The tablet quote page, which the list asks whether it shows a stock (state 1).
constexpr std::string_view kReportListTabletPage = "QZRUIReportViewController";
constexpr std::int64_t kReportListSectorType = 5;
constexpr std::int64_t kReportListDefaultWindow = 20;

// The menus' default order codes "18" and "19" halve to the sort field 9, by which the
// servers order on the change percentage; the change column's title maps to 0. Either
// field marks that column as the sorted one.
constexpr std::int64_t kReportListServerChangeField = 9;
constexpr std::int64_t kReportListChangeTag = 0;

bool reportListSortsByTitle(std::int64_t tag, std::int64_t accountIndex) {
  return tag == accountIndex || (accountIndex == kReportListServerChangeField && tag == kReportListChangeTag);
}

// Whether the rows, read in the column, are in the order the direction names (descending
// when YES); cells that hold no number ("--") are passed over. The code list answers in the
// list's own order, which a sort mark must not claim to be an order by the column.
bool reportListRowsInOrder(const qzrNewMSParse::Grid& grid, std::size_t column, bool descending) {
  std::optional<double> previous;
  for (std::size_t i = 1; i < grid.size(); ++i) {
    if (column >= grid[i].size()) continue;
    const std::string& text = grid[i][column];
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) continue;
    if (previous && (descending ? value > *previous : value < *previous)) return false;
    previous = value;
  }
  return true;
}

// The shown name of a name cell: "SZ.平安银行" shows "平安银行" (the second piece of the text
// split at "."); a text without "." is kept.
std::string reportListShownName(const std::string& text) {
  if (text.find('.') == std::string::npos) return text;
  const std::vector<std::string> pieces = sys::split(text, ".");
  return pieces.size() > 1 ? pieces[1] : std::string();
}

// Column k of an answer row; a column the row does not reach reads empty (the indexes come
// from the answer and are not trusted).
const std::string& reportListColumn(const std::vector<std::string>& row, std::int64_t k) {
  static const std::string empty;
  if (k < 0 || static_cast<std::size_t>(k) >= row.size()) return empty;
  return row[static_cast<std::size_t>(k)];
}

// The colour bytes of an answer after their two leading bytes, handed out one per cell in
// order; cells past the last byte keep their default colour.
class ReportListColourBytes {
public:
  explicit ReportListColourBytes(std::string bytes) : bytes_(std::move(bytes)), next_(2) {}
  std::optional<gfx::Color> next() {
    if (next_ >= bytes_.size()) {
      ++next_;
      return std::nullopt;
    }
    return colorWithChar(static_cast<std::int8_t>(bytes_[next_++]));
  }

private:
  std::string bytes_;
  std::size_t next_;
};

}  // namespace

std::shared_ptr<qzrReportListView> qzrReportListView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrReportListView>(frame);
  view->initdata();
  return view;
}

qzrReportListView::qzrReportListView(gfx::Rect frame) : qzrHqBaseView(frame) {}

void qzrReportListView::initdata() {
  qzrHqBaseView::initdata();
  if (!reportView_) {
    reportView_ = std::make_shared<QZRUIReportGridView>();
    addSubview(reportView_);
  }
  reportView_->setFrame(bounds());
  reportView_->setFixColCount(1);
  reportView_->setHaveCode(true);
  std::shared_ptr<qzrReportListView> self = std::static_pointer_cast<qzrReportListView>(sharedView());
  reportView_->setDelegate(std::shared_ptr<qzrGridViewDelegate>(self, static_cast<qzrGridViewDelegate*>(this)));
  readWindowSize();
  direction_ = true;
  accountIndex_ = 0;
  reqchange_ = 0;
  pagecount_ = 0;
  valuecount_ = 0;
  startindex_ = 1;
  bFlag_ = true;
  reqAction_.clear();
  onSetViewRequest(true);
}

// ---- set-up -----------------------------------------------------------------------------

void qzrReportListView::readWindowSize() {
  if (!reportView_) return;
  maxcount_ = reportView_->rowCount() > 0 ? reportView_->rowCount() : kReportListDefaultWindow;
  reqAdd_ = reportView_->reqAdd();
}

void qzrReportListView::setReqAction(const std::string& action) { reqAction_ = action; }

void qzrReportListView::setNReportType(std::int64_t type) {
  if (type == nReportType_) return;
  nReportType_ = type;
  if (reportView_) {
    reportView_->setRowCount(0);
    reportView_->setNReportType(type);
  }
}

void qzrReportListView::setFixRowCount(std::int32_t count) {
  fixRowCount_ = count;
  if (!reportView_) return;
  reportView_->setFixRowCount(count);
  readWindowSize();
  reportView_->setNeedsDisplay();
}

void qzrReportListView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  if (!reportView_) return;
  reportView_->setFrame(bounds());
  readWindowSize();
}

void qzrReportListView::qzrShowNewType() { setFrame(frame()); }

void qzrReportListView::setNsBackColor(std::string name) {
  qzrHqBaseView::setNsBackColor(name);
  if (reportView_) reportView_->setBackBg(std::move(name));
}

void qzrReportListView::setCurrentIndex(std::int64_t row) {
  if (reportView_) reportView_->setCurIndexRow(row);
}

gfx::Rect qzrReportListView::getLeftTopViewFrame() const {
  return reportView_ ? reportView_->getLeftTopViewFrame() : gfx::Rect();
}

// ---- request ----------------------------------------------------------------------------

void qzrReportListView::onRequestData(bool newStock) {
  if (qzrCommLogOn(8)) qzrCommLog(8, "onRequestData");
  if (!bRequest()) {
    qzrHqBaseView::onRequestData(newStock);
    return;
  }
  if (reqAction_.empty()) return;

  sys::Value dict = sys::Value::object();
  const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
  const std::string parameter = stock && stock->stockCode() ? *stock->stockCode() : std::string();
  if (reqAction_ == kCodeListAction) {
    if (parameter.empty()) {
      onClearData();
      return;
    }
    dict["Grid"] = parameter;
    dict["StockIndex"] = "1";
  } else if (!parameter.empty()) {
    dict["StockCode"] = parameter;
  }
  dict["NewMarketNo"] = sys::sprintf("%d", stock ? stock->stockType() : 0);
  dict["StartPos"] = sys::sprintf("%lld", static_cast<long long>(startindex_));
  dict["MaxCount"] = sys::sprintf("%lld", static_cast<long long>(maxcount_));
  dict["AccountIndex"] = sys::sprintf("%lld", static_cast<long long>(accountIndex_));
  dict["Direction"] = direction_ ? "1" : "0";
  dict["DeviceType"] = "0";
  dict["Lead"] = "1";
  nextRequestNo();
  dict["Reqno"] = currentReqno();
  // A request asked for by the host or the user joins the listeners again: an empty answer
  // left them, and this request's answer must still reach the list.
  if (newStock) onSetViewRequest(true);
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(reqAction_, dict);
  qzrHqBaseView::onRequestData(newStock);
}

void qzrReportListView::onClearData() {
  qzrHqBaseView::onClearData();
  reqchange_ = 0;
  pagecount_ = 0;
  startindex_ = 1;
  bFlag_ = true;
  valuecount_ = 0;
  if (reportView_) {
    reportView_->ClearGridData();
    reportView_->setNeedsDisplay();
  }
}

// ---- answer -----------------------------------------------------------------------------

void qzrReportListView::emptyGrid() {
  if (reportView_) {
    reportView_->CreatePageData(std::vector<QZRGridRowPtr>(), std::vector<QZRGridDataTitlePtr>(), reqchange_);
  }
  reqchange_ = 0;
}

std::optional<uint64_t> qzrReportListView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || reqAction_.empty() || !IsMyAnswer(*answer, reqAction_)) return 0;

  // 1. An error with its message stops the list until the host sets an action again.
  const std::string error = answer->GetErrorMessage().value_or("");
  if (answer->GetErrorNo() < 0 && !error.empty()) {
    reqAction_.clear();
    emptyGrid();
    qzrShowMessage(error);
    return 0;
  }

  // 2. No rows: the list stops and leaves the link until a request is asked for again.
  qzrNewMSParse::Grid grid = answer->GetArrayByName("Grid");
  if (grid.empty()) {
    reqAction_.clear();
    emptyGrid();
    onSetViewRequest(false);
    std::weak_ptr<QZRUIMessageBoxDelegate> boxOwner = std::shared_ptr<QZRUIMessageBoxDelegate>(
        std::static_pointer_cast<qzrReportListView>(sharedView()), static_cast<QZRUIMessageBoxDelegate*>(this));
    auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 1, boxOwner);
    box->setTag(kEmptyListBoxTag);
    box->setM_nsContent(kEmptyListMessage);
    box->showForView(this);
    return 0;
  }

  // 3. Name and code columns.
  const auto columnIndex = [&](std::string_view field) -> std::int64_t {
    const std::string text = answer->GetByName(field).value_or("");
    return text.empty() ? -1 : sys::longLongValue(text);
  };
  const std::int64_t nameColumn = std::max<std::int64_t>(columnIndex("stocknameindex"), 0);
  std::int64_t codeColumn = columnIndex("stockcodeindex");
  if (codeColumn < 0 && grid.size() > 1) codeColumn = static_cast<std::int64_t>(grid[1].size()) - 1;

  // 6. Row types, from NewMarketNo or else DeviceType.
  std::string types = answer->GetByName("NewMarketNo").value_or("");
  if (types.empty()) types = answer->GetByName("DeviceType").value_or("");
  ayStockType_.clear();
  if (!types.empty()) {
    for (std::string& piece : sys::split(types, "|")) ayStockType_.push_back(piece.empty() ? "0" : std::move(piece));
  }

  // 4, 5, 7. Titles and rows with their colours; none at all without colour data.
  std::vector<QZRGridDataTitlePtr> titles;
  std::vector<QZRGridRowPtr> rows;
  ayStockData_.clear();
  const std::optional<std::string> binData = answer->GetNSData("BinData");
  if (binData && !binData->empty()) {
    ReportListColourBytes colours(sys::base64Decode(*binData).value_or(std::string()));
    titles.reserve(grid[0].size());
    rows.reserve(grid.size());
    ayStockData_.reserve(grid.size());
    const bool ownOrder = reqAction_ == kCodeListAction;
    for (std::size_t column = 0; column < grid[0].size(); ++column) {
      const std::string& text = grid[0][column];
      auto title = QZRGridDataTitle::make(text);
      if (auto colour = colours.next()) title->textColor = *colour;
      title->setTagValue();
      if (reportListSortsByTitle(title->tag, accountIndex_) &&
          (!ownOrder || reportListRowsInOrder(grid, column, direction_))) {
        title->order = direction_ ? 1 : 2;
        title->text = sys::sprintf("%s%s", text.c_str(), direction_ ? "↓" : "↑");
      }
      titles.push_back(std::move(title));
    }
    // The rows and cells of the answer are made in two blocks, each row and cell sharing its
    // block's ownership: two allocations instead of one per cell and row.
    std::size_t cellCount = 0;
    for (std::size_t i = 1; i < grid.size(); ++i) cellCount += grid[i].size();
    auto cellBlock = std::make_shared<std::vector<QZRGridData>>(cellCount);
    auto rowBlock = std::make_shared<std::vector<QZRGridRow>>(grid.size());
    std::size_t nextCell = 0;
    for (std::size_t i = 1; i < grid.size(); ++i) {
      std::vector<std::string>& columns = grid[i];
      // The name and code columns: an index at or past the row's end reads empty.
      const std::string name = reportListShownName(reportListColumn(columns, nameColumn));
      sys::Value stockDict = sys::Value::object();
      stockDict["Name"] = name;
      stockDict["Code"] = reportListColumn(columns, codeColumn);
      if (nameColumn < static_cast<std::int64_t>(columns.size())) columns[static_cast<std::size_t>(nameColumn)] = name;
      QZRGridRowPtr cells(rowBlock, &(*rowBlock)[i]);
      cells->reserve(columns.size());
      for (std::string& text : columns) {
        QZRGridDataPtr cell(cellBlock, &(*cellBlock)[nextCell++]);
        if (auto colour = colours.next()) cell->textColor = *colour;
        cell->text = std::move(text);
        cells->push_back(std::move(cell));
      }

      if (nReportType_ == kReportListSectorType && i == 1) {
        if (auto owner = listOwner()) {
          qzrBlockIndexInfoArray info;
          info.titles = titles;
          info.cells = *cells;
          if (!ayStockType_.empty()) info.stockType = ayStockType_[0];
          for (std::string_view field : {"Price", "Volume", "ContactID"}) {
            std::string value = answer->GetByName(field).value_or("");
            if (!value.empty()) info.counts.push_back(std::move(value));
          }
          owner->qzrBlockIndexInfo_updateInfo(nullptr, info);
        }
        continue;
      }
      const std::size_t typeIndex = i - 1;
      stockDict["StockType"] =
          std::to_string(typeIndex < ayStockType_.size() ? sys::intValue(ayStockType_[typeIndex]) : 0);
      ayStockData_.push_back(std::move(stockDict));
      rows.push_back(std::move(cells));
    }
  }

  // 8. The owner sees the rows first.
  if (auto owner = listOwner()) owner->qzrGetAllGridData(*this, rows, bFlag_);

  // 9. Paging numbers and the window.
  if (reportView_) {
    valuecount_ = sys::longLongValue(answer->GetByName("MaxCount").value_or(""));
    const std::int64_t window = std::max<std::int64_t>(maxcount_, 1);
    pagecount_ = 3 * valuecount_ / window + (3 * valuecount_ % window != 0 ? 1 : 0);
    const std::int64_t step = std::max<std::int64_t>(maxcount_ / 3, 1);
    const std::int64_t page = std::max<std::int64_t>(startindex_ / step + (startindex_ % step != 0 ? 1 : 0), 1);
    reportView_->setNValueCount(valuecount_);
    reportView_->setNPageCount(pagecount_);
    reportView_->setNCurPage(page);
    reportView_->setIndexStarPos(startindex_);
    reportView_->setAyStockType(ayStockType_);
    reportView_->CreatePageData(rows, titles, reqchange_);
  }

  // 10. On a tablet the first answer of a user-driven request chooses a row when the tablet
  // quote page shows a stock: the stock shown when the list holds it, else the first.
  if (bFlag_ && ui::isPad()) {
    if (reportView_ && ownerShowsStockDetail()) reportView_->setSelectRow(rowToChoose());
    bFlag_ = false;
  }
  reqchange_ = 0;
  return 0;
}

std::int64_t qzrReportListView::rowToChoose() const {
  if (!shownStock_) return 0;
  const std::string code = sys::trimWhitespace(shownStock_->stockCode().value_or(""));
  if (code.empty()) return 0;
  const std::int64_t type = shownStock_->stockType();
  for (std::size_t row = 0; row < ayStockData_.size(); ++row) {
    const sys::Value& stock = ayStockData_[row];
    if (sys::trimWhitespace(sys::dictText(stock, "Code")) != code) continue;
    const std::int64_t rowType = sys::intValue(sys::dictText(stock, "StockType"));
    if (type != 0 && rowType != 0 && rowType != type) continue;
    return static_cast<std::int64_t>(row);
  }
  return 0;
}

std::shared_ptr<qzrReportListViewDelegate> qzrReportListView::listOwner() const {
  return std::dynamic_pointer_cast<qzrReportListViewDelegate>(qzrdelegate());
}

bool qzrReportListView::ownerShowsStockDetail() const {
  auto owner = std::dynamic_pointer_cast<sys::Object>(qzrdelegate());
  if (!owner) return false;
  const sys::ClassRegistry& registry = sys::ClassRegistry::shared();
  if (!registry.has(kReportListTabletPage)) return false;
  const std::string own = owner->className();
  if (own != kReportListTabletPage && !registry.isSubclassOf(own, kReportListTabletPage)) return false;
  const std::optional<sys::Param> state = qzrperformSelector(*owner, "nCurTranseType");
  return state && state->asInt() == 1;
}

// ---- paging and sorting -----------------------------------------------------------------

std::int64_t qzrReportListView::requestMovedWindow(std::int64_t start) {
  if (reqchange_ == 0) {
    reqchange_ = start - startindex_;
    startindex_ = start;
    if (reqchange_ == 0) return startindex_;
  }
  // A move still pending is simply asked for again with the same start.
  bFlag_ = true;
  onRequestData(true);
  return startindex_;
}

std::optional<std::int64_t> qzrReportListView::qzrGridView_pageNextAtPage(QZRUIReportGridView*, std::int64_t) {
  return requestMovedWindow(qzrReportGridNextStart(startindex_, reqAdd_, valuecount_, maxcount_, 1));
}

std::optional<std::int64_t> qzrReportListView::qzrGridView_pageBackAtPage(QZRUIReportGridView*, std::int64_t) {
  return requestMovedWindow(qzrReportGridBackStart(startindex_, reqAdd_, 1));
}

std::optional<std::int64_t> qzrReportListView::qzrGridView_pageRefreshAtPage(QZRUIReportGridView*, std::int64_t) {
  bFlag_ = true;
  onRequestData(true);
  return startindex_;
}

void qzrReportListView::qzrGridView_didClickTitle(QZRUIReportGridView*, std::int64_t,
                                                  const QZRGridDataTitlePtr& title) {
  if (!title) return;
  if (!reportListSortsByTitle(title->tag, accountIndex_)) {
    accountIndex_ = title->tag;
    direction_ = true;
  } else {
    direction_ = !direction_;
  }
  bFlag_ = true;
  onRequestData(true);
}

// ---- rows chosen and stepping -----------------------------------------------------------

std::optional<std::string> qzrReportListView::shownRowType(std::int64_t row) const {
  const std::int64_t index = nReportType_ == kReportListSectorType ? row + 1 : row;
  if (index < 0 || static_cast<std::size_t>(index) >= ayStockType_.size()) return std::nullopt;
  return ayStockType_[static_cast<std::size_t>(index)];
}

void qzrReportListView::qzrGridView_didSelectRowAtIndex(QZRUIReportGridView*, std::int64_t index, int clicknum,
                                                        const QZRGridRow* row) {
  if (clicknum != 1 || !row || row->empty()) return;
  auto stock = qzrStockInfo::create();
  const QZRGridDataPtr& first = row->front();
  const QZRGridDataPtr& last = row->back();
  stock->setStockCode(last ? last->text : std::string());
  stock->setStockName(reportListShownName(first ? first->text : std::string()));
  if (const std::optional<std::string> type = shownRowType(index); type && !type->empty()) {
    stock->setStockType(sys::intValue(*type));
  }
  if (auto owner = qzrdelegate()) owner->qzrhqView_setStockCode(*this, stock);
}

QZRGridRowPtr qzrReportListView::stepStock(StepKind kind) {
  if (!reportView_) return nullptr;
  QZRGridRowPtr found;
  switch (kind) {
    case StepKind::Previous: found = reportView_->qzrGetPreStock(); break;
    case StepKind::Next: found = reportView_->qzrGetNextStock(); break;
    case StepKind::Current: found = reportView_->qzrGetCurStock(); break;
    case StepKind::Unchanged: found = reportView_->qzrGetCurrent(); break;
  }
  auto cells = std::make_shared<QZRGridRow>();
  if (!found || found->empty()) return cells;
  cells->push_back(found->front());
  cells->push_back(found->back());

  const std::int64_t r = reportView_->curIndexRow();
  if (r >= 0 && static_cast<std::size_t>(r) < ayStockType_.size()) {
    std::optional<std::string> text = ayStockType_[static_cast<std::size_t>(r)];
    if (nReportType_ == kReportListSectorType && static_cast<std::size_t>(r) + 1 < ayStockType_.size()) {
      // The entry after r; an empty one gives a cell without text.
      const std::string& next = ayStockType_[static_cast<std::size_t>(r) + 1];
      text = next.empty() ? std::nullopt : std::optional<std::string>(next);
    }
    cells->insert(cells->begin() + 1, QZRGridData::make(text.value_or(std::string())));
  }
  if ((kind == StepKind::Previous || kind == StepKind::Next) && ui::isPad()) reportView_->setSelectRow(r);
  return cells;
}

QZRGridRowPtr qzrReportListView::qzrGetPreStock() { return stepStock(StepKind::Previous); }
QZRGridRowPtr qzrReportListView::qzrGetNextStock() { return stepStock(StepKind::Next); }
QZRGridRowPtr qzrReportListView::qzrGetCurStock() { return stepStock(StepKind::Current); }
QZRGridRowPtr qzrReportListView::qzrGetCurrent() { return stepStock(StepKind::Unchanged); }

bool qzrReportListView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender || sender->tag() != kAlertToolbarTag) return false;
  const QZRGridRowPtr cells = qzrGetCurrent();
  if (!cells || cells->empty()) return true;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(cells->back() ? cells->back()->text : std::string());
  stock->setStockName(cells->front() ? cells->front()->text : std::string());
  // The type cell sits between name and code; a row without a type has only those two.
  if (cells->size() >= 3 && (*cells)[1]) stock->setStockType(sys::intValue((*cells)[1]->text));
  qzrPageHub::OnMsg(kAlertToolbarTag, sys::Param(stock), sys::Param());
  return true;
}

std::optional<bool> qzrReportListView::gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                                                       ui::GestureRecognizer&) {
  if (auto owner = listOwner()) owner->OnMoveUpOrDown(recognizer);
  return true;
}

void qzrReportListView::drawRect(gfx::Context& context, gfx::Rect rect) { qzrDrawReportGridFrame(context, rect); }
