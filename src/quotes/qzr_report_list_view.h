// qzrReportListView: the paged quote list of the quote pages. Rankings, market lists, sector
// lists and their members, the own-stock and the recent list are all one view: it sends one
// list request (the host sets its action, parameter, report type and sort) on the quote
// link, shows the answer in a report grid with the server's colours, pages through long
// lists a third of a window at a time, re-sorts on a title tap, refreshes on the link's
// timer, tells its owner which row was chosen, and gives the detail pages the previous,
// current and next stock of the list.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_view.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/value.h"
#include "platform/ui/gesture_recognizer.h"

class qzrReportListView;

// The sector index row of a sector-member list (report type 5), as the list hands it to its
// owner for the sector header: the answer's titles, the row's cells, the row's market type,
// then the answer's rise, fall and flat counts (fields Price, Volume and ContactID), each
// present only when the answer gave it.
struct qzrBlockIndexInfoArray {
  std::vector<QZRGridDataTitlePtr> titles;
  QZRGridRow cells;
  std::optional<std::string> stockType;
  std::vector<std::string> counts;
};

// What an owner of a quote list may answer beyond the quote-view owner protocol; an owner
// that does not derive from it gets none of these calls.
class qzrReportListViewDelegate {
public:
  virtual ~qzrReportListViewDelegate() = default;
  // The sector index row of a type-5 answer (sender nil: the list does not name itself).
  virtual void qzrBlockIndexInfo_updateInfo(qzrHqBaseView* sender, const qzrBlockIndexInfoArray& info) {}
  // The rows of every answer that is neither an error nor empty, before the grid shows them;
  // bFirst is the list's first-answer flag.
  virtual void qzrGetAllGridData(qzrReportListView& view, const std::vector<QZRGridRowPtr>& rows, bool bFirst) {}
  // A gesture recogniser of the list asked to work together with another one.
  virtual void OnMoveUpOrDown(ui::GestureRecognizer& recognizer) {}
};

class qzrReportListView : public qzrHqBaseView, public qzrGridViewDelegate, public QZRUIMessageBoxDelegate {
public:
  // The box shown for a list without rows, and its tag.
  static constexpr const char* kEmptyListMessage = "查无相应的排名数据!";
  static constexpr int32_t kEmptyListBoxTag = 4660;
  // The action that takes a code list (own and recent stocks).
  static constexpr const char* kCodeListAction = "60";
  // The tool-bar tag the list handles: the current stock to the price-alert page.
  static constexpr int64_t kAlertToolbarTag = 3701;

  // A list with its grid over the frame, listening on the quote link.
  static std::shared_ptr<qzrReportListView> create(gfx::Rect frame);
  explicit qzrReportListView(gfx::Rect frame);
  std::string className() const override { return "qzrReportListView"; }

  // The base's set-up, then the grid (one fixed column, the code in the last column), the
  // window size read from it, sort descending by field 0 from position 1, and the quote
  // link's listener list.
  void initdata();

  // ---- set-up by the host
  // Keeps a non-empty action; an empty one leaves the list without one (it sends nothing).
  void setReqAction(const std::string& action);
  const std::string& reqAction() const { return reqAction_; }
  // A changed type makes the grid size its window again at the next layout.
  void setNReportType(std::int64_t type);
  std::int64_t nReportType() const { return nReportType_; }
  void setFixRowCount(std::int32_t count);
  std::int32_t fixRowCount() const { return fixRowCount_; }
  // Lays the grid over the new bounds and re-reads the window size and paging step.
  void setFrame(gfx::Rect frame) override;
  // Applies the current frame again (hosts call it before a new request).
  void qzrShowNewType();
  // The background style name, passed to the grid as well.
  void setNsBackColor(std::string name);
  void setAccountIndex(std::int64_t v) { accountIndex_ = v; }
  std::int64_t accountIndex() const { return accountIndex_; }
  void setDirection(bool v) { direction_ = v; }
  bool direction() const { return direction_; }
  void setStartindex(std::int64_t v) { startindex_ = v; }
  std::int64_t startindex() const { return startindex_; }
  void setReqchange(std::int64_t v) { reqchange_ = v; }
  std::int64_t reqchange() const { return reqchange_; }
  void setBFlag(bool v) { bFlag_ = v; }
  bool bFlag() const { return bFlag_; }
  void setMaxcount(std::int64_t v) { maxcount_ = v; }
  std::int64_t maxcount() const { return maxcount_; }
  std::int64_t reqAdd() const { return reqAdd_; }
  std::int64_t pagecount() const { return pagecount_; }
  std::int64_t valuecount() const { return valuecount_; }
  // The grid's current row.
  void setCurrentIndex(std::int64_t row);
  // The stock the owner shows beside the list (the tablet quote page's detail panel), or
  // none. The first answer of a request chooses its row when the list holds it (same code,
  // and same market type where both rows say one), else the first row: a list asked for again
  // (the tab shown again, the own stocks changed) keeps the stock the panel shows.
  void setShownStock(std::shared_ptr<qzrStockInfo> stock) { shownStock_ = std::move(stock); }
  const std::vector<std::string>& ayStockType() const { return ayStockType_; }
  // Code, Name and StockType of every shown row of the last answer.
  const std::vector<sys::Value>& ayStockData() const { return ayStockData_; }
  QZRUIReportGridView* reportView() const { return reportView_.get(); }
  // The grid's top-left pane; the empty rectangle without a grid.
  gfx::Rect getLeftTopViewFrame() const;

  // ---- requests and answers
  // Sends the list request (YES: asked for by the host or the user; NO: a refresh tick).
  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Back to the first window, nothing shown.
  void onClearData() override;

  // ---- grid delegate
  void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t index, int clicknum,
                                       const QZRGridRow* row) override;
  void qzrGridView_didClickTitle(QZRUIReportGridView* grid, std::int64_t index,
                                 const QZRGridDataTitlePtr& title) override;
  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* grid, std::int64_t page) override;

  // ---- stock stepping for the detail pages: [name, type, code] cells ([name, code] when the
  // row has no known type); nullptr without a grid, empty when the grid holds no such row.
  QZRGridRowPtr qzrGetPreStock();
  QZRGridRowPtr qzrGetNextStock();
  QZRGridRowPtr qzrGetCurStock();
  QZRGridRowPtr qzrGetCurrent();

  // Tag 3701 sends the current row's stock to the hub (YES); any other tag is not taken.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // The list's own recognisers work together with others; the owner hears of each query.
  std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                                     ui::GestureRecognizer& other) override;
  // The empty-list box needs nothing further.
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override {}

  // Tablet only: the quote background with an outline.
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  enum class StepKind { Previous, Next, Current, Unchanged };
  QZRGridRowPtr stepStock(StepKind kind);
  void readWindowSize();
  void emptyGrid();
  std::int64_t requestMovedWindow(std::int64_t start);
  std::shared_ptr<qzrReportListViewDelegate> listOwner() const;
  bool ownerShowsStockDetail() const;
  // The type text of shown row r: type-5 lists skip the sector index row.
  std::optional<std::string> shownRowType(std::int64_t row) const;
  // The row of the last answer that holds the shown stock (setShownStock), else 0.
  std::int64_t rowToChoose() const;

  std::shared_ptr<QZRUIReportGridView> reportView_;
  bool direction_ = true;
  std::int64_t accountIndex_ = 0;
  std::int64_t startindex_ = 1;
  std::int64_t maxcount_ = 20;
  std::int64_t pagecount_ = 0;
  std::int64_t valuecount_ = 0;
  std::int64_t reqAdd_ = 0;
  std::int64_t reqchange_ = 0;
  std::string reqAction_;
  bool bFlag_ = true;
  std::vector<std::string> ayStockType_;
  std::int32_t fixRowCount_ = 0;
  std::int64_t nReportType_ = 0;
  std::vector<sys::Value> ayStockData_;
  std::shared_ptr<qzrStockInfo> shownStock_;
};
