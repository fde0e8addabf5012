// qzrStockListContext: the list a stock detail page was opened from, so its previous and
// next buttons can step through it. Three forms arrive as a message word:
// - a qzrReportListView object (the quote list; its own stepping, which keeps the list's
//   current row);
// - a dictionary whose "View" is an array of stock dictionaries ("Code", "Name",
//   "StockType"): stepping from "CurIndex" (0 when absent), previous towards the end of the
//   array and next towards its start, each wrapping;
// - a dictionary whose "View" is an array of rows, each an array of the cell texts shown:
//   a snapshot of a grid, the current row from "CurIndex", code and name from the columns
//   "CodeIndex" and "NameIndex" (keys read ignoring case), previous from the first row to
//   the last and next from the last to the first. The snapshot does not follow the grid.
// A report grid object (QZRUIReportGridView) is taken too and steps with its own rows.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_stock_info.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"

class qzrReportListView;
class QZRUIReportGridView;

class qzrStockListContext {
public:
  enum class Kind { None, ListView, Grid, Rows, Array };

  // Takes a list form; anything else leaves the list as it was (answers NO). Column indexes
  // and the current index given in a dictionary are taken too.
  bool set(const sys::Param& list);
  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::None; }

  // The neighbouring stock (next: YES), or nothing when the list gives none. Only a quote
  // list's steps are recorded as recent stocks by the pages (see recordsRecent).
  std::shared_ptr<qzrStockInfo> step(bool next);
  bool recordsRecent() const { return kind_ == Kind::ListView; }

  // The list as a message word in the form set() takes (for handing it to another page).
  sys::Param param() const;

  // The current position in an array or row list.
  int64_t currentIndex() const { return currentIndex_; }
  void setCurrentIndex(int64_t v) { currentIndex_ = v; }
  // Grid columns of code and name; negative = columns 0 and 1.
  int64_t codeIndex() const { return codeIndex_; }
  void setCodeIndex(int64_t v) { codeIndex_ = v; }
  int64_t nameIndex() const { return nameIndex_; }
  void setNameIndex(int64_t v) { nameIndex_ = v; }

  const std::shared_ptr<qzrReportListView>& listView() const { return listView_; }

private:
  std::shared_ptr<qzrStockInfo> stockOfCells(const std::vector<std::string>& cells) const;

  Kind kind_ = Kind::None;
  std::shared_ptr<qzrReportListView> listView_;
  std::shared_ptr<QZRUIReportGridView> grid_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::shared_ptr<qzrStockInfo>> stocks_;
  int64_t currentIndex_ = 0;
  int64_t codeIndex_ = -1;
  int64_t nameIndex_ = -1;
};
