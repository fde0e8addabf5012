/*
 * Turns a message word into one of four list kinds and steps through it, answering the neighbour
 * as a stock record. set() chooses the kind and fills the members it needs; step() and param()
 * then switch on kind_ and read them. The two view kinds leave the current position to the view,
 * while the two snapshot kinds keep it in currentIndex_, which step() moves. The column indexes
 * outlive a change of list, except that taking a quote list puts them back to -1.
 */
#include "quotes/qzr_stock_list_context.h"

#include <utility>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_foundation_ext.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "quotes/qzr_report_list_view.h"

namespace {

// A missing row gives no texts, which step() reads as no neighbour. A missing cell stays as empty
// text, so the columns after it keep their index.
std::vector<std::string> stockListCellTexts(const QZRGridRowPtr& row) {
  std::vector<std::string> texts;
  if (!row) return texts;
  for (const QZRGridDataPtr& cell : *row) texts.push_back(cell ? cell->text : std::string());
  return texts;
}

// Previous from the first position goes to the last, next from the last to the first.
int64_t stockListWrap(int64_t index, int64_t count) {
  if (count <= 0) return 0;
  // Any overshoot lands on an end: with 5 entries -1 gives 4, while 5 and 9 both give 0.
  if (index < 0) return count - 1;
  if (index >= count) return 0;
  return index;
}

}  // namespace

bool qzrStockListContext::set(const sys::Param& list) {
  if (auto view = list.asObject<qzrReportListView>()) {
    *this = qzrStockListContext{};
    kind_ = Kind::ListView;
    listView_ = std::move(view);
    return true;
  }
  if (auto grid = list.asObject<QZRUIReportGridView>()) {
    // The column indexes can be set apart from the list, so they are carried across the reset.
    const int64_t code = codeIndex_, name = nameIndex_;
    *this = qzrStockListContext{};
    kind_ = Kind::Grid;
    grid_ = std::move(grid);
    codeIndex_ = code;
    nameIndex_ = name;
    return true;
  }
  const sys::Value* dict = list.asValue();
  if (!dict || !dict->is_object()) return false;
  const sys::Value* entries = qzrObjectForKey(*dict, "View");
  if (!entries || !entries->is_array()) return false;
  // Rows of cell texts, or stock dictionaries; the first entry decides.
  const bool rows = !entries->empty() && entries->front().is_array();
  qzrStockListContext next;
  next.codeIndex_ = codeIndex_;
  next.nameIndex_ = nameIndex_;
  if (rows) {
    next.kind_ = Kind::Rows;
    for (const sys::Value& row : *entries) {
      std::vector<std::string> cells;
      if (row.is_array()) {
        for (const sys::Value& cell : row) cells.push_back(sys::asTextOrInteger(&cell));
      }
      // A row that is no array is kept as an empty one, so that "CurIndex" still counts the same
      // rows; stockOfCells() answers nothing for it.
      next.rows_.push_back(std::move(cells));
    }
  } else {
    next.kind_ = Kind::Array;
    for (const sys::Value& entry : *entries) {
      auto stock = qzrStockInfo::create();
      if (entry.is_object()) stock->setStockDict(entry);
      next.stocks_.push_back(std::move(stock));
    }
  }
  // Taken without a range check, as the next step wraps it: with 3 rows and a "CurIndex" of 7,
  // either direction leads to row 0.
  if (const sys::Value* cur = qzrObjectForKey(*dict, "CurIndex")) next.currentIndex_ = sys::intValue(*cur);
  if (const sys::Value* code = qzrObjectForKey(*dict, "CodeIndex")) next.codeIndex_ = sys::intValue(*code);
  if (const sys::Value* name = qzrObjectForKey(*dict, "NameIndex")) next.nameIndex_ = sys::intValue(*name);
  *this = std::move(next);
  return true;
}

std::shared_ptr<qzrStockInfo> qzrStockListContext::stockOfCells(const std::vector<std::string>& cells) const {
  const int64_t code = codeIndex_ < 0 ? 0 : codeIndex_;
  const int64_t name = nameIndex_ < 0 ? 1 : nameIndex_;
  const auto count = static_cast<int64_t>(cells.size());
  // A row without the named cells names no stock.
  if (code >= count || name >= count) return nullptr;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(cells[static_cast<std::size_t>(code)]);
  stock->setStockName(cells[static_cast<std::size_t>(name)]);
  return stock;
}

std::shared_ptr<qzrStockInfo> qzrStockListContext::step(bool next) {
  switch (kind_) {
    case Kind::ListView: {
      const auto cells = stockListCellTexts(next ? listView_->qzrGetNextStock() : listView_->qzrGetPreStock());
      if (cells.empty()) return nullptr;
      auto stock = qzrStockInfo::create();
      // Code from the end and name from the front, which fits rows of two and of three cells.
      stock->setStockCode(cells.back());
      stock->setStockName(cells.front());
      // [name, type, code]; a row of [name, code] carries no type.
      if (cells.size() >= 3) stock->setStockType(sys::intValue(cells[1]));
      return stock;
    }
    case Kind::Grid: {
      const auto cells = stockListCellTexts(next ? grid_->qzrGetNextStock() : grid_->qzrGetPreStock());
      if (cells.empty()) return nullptr;
      return stockOfCells(cells);
    }
    case Kind::Rows: {
      const auto count = static_cast<int64_t>(rows_.size());
      if (count == 0) return nullptr;
      // The position moves even when the row reached names no stock, so a further step goes on
      // past it.
      currentIndex_ = stockListWrap(currentIndex_ + (next ? 1 : -1), count);
      return stockOfCells(rows_[static_cast<std::size_t>(currentIndex_)]);
    }
    case Kind::Array: {
      const auto count = static_cast<int64_t>(stocks_.size());
      if (count == 0) return nullptr;
      // The array runs the other way: previous moves towards its end.
      currentIndex_ = stockListWrap(currentIndex_ + (next ? -1 : 1), count);
      // The list's own record, not a copy: a change made to it shows in later steps and in
      // param().
      return stocks_[static_cast<std::size_t>(currentIndex_)];
    }
    case Kind::None: break;
  }
  return nullptr;
}

sys::Param qzrStockListContext::param() const {
  switch (kind_) {
    case Kind::ListView: return sys::Param(listView_);
    case Kind::Grid: return sys::Param(grid_);
    case Kind::Rows:
    case Kind::Array: {
      sys::Value entries = sys::Value::array();
      if (kind_ == Kind::Rows) {
        for (const auto& row : rows_) entries.push_back(sys::Value(row));
      } else {
        for (const auto& stock : stocks_) entries.push_back(stock->GetStockDict());
      }
      sys::Value dict{{"View", entries}, {"CurIndex", currentIndex_}};
      if (kind_ == Kind::Rows) {
        // Written as they are, so a negative index still means the default column to the receiver.
        dict["CodeIndex"] = codeIndex_;
        dict["NameIndex"] = nameIndex_;
      }
      return sys::Param::dictionary(dict);
    }
    case Kind::None: break;
  }
  return sys::Param();
}
