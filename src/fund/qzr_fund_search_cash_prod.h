// QZRFundSearchCashProd: the plain paged list of the customer's cash-product signings (554,
// page 4027) in a report grid: the fund query list reduced to one action, one-field column
// indexes and white titles and cells; no cancels, no yes/no column, no row filter. Paging
// moves the window by the grid's step without waiting for a move in flight; a double tap
// opens the row's detail. Nothing in the system opens it; a host lays it out and asks.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_view.h"
#include "trade/qzr_base_trade_view.h"

class QZRUIReportGridView;
class qzrNewMSParse;

class QZRFundSearchCashProd : public qzrBaseTradeView, public qzrGridViewDelegate {
public:
  using qzrBaseTradeView::OnCommNotify;
  using qzrBaseTradeView::OnRequestData;

  static constexpr int64_t kPageId = 4027;
  static constexpr const char* kAction = "554";

  QZRFundSearchCashProd();
  ~QZRFundSearchCashProd() override;
  std::string className() const override { return "QZRFundSearchCashProd"; }

  // Ignored when empty; the first usable frame makes the grid over the whole bounds, later
  // ones move it.
  void setFrame(gfx::Rect frame) override;

  // ---- the query
  // 4027 -> "554"; any other id keeps reqAction. Answers reqAction.
  std::string GetReqAction(int64_t pageId);
  // The query from the current start position; nothing without an action.
  void OnRequestData() override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Called after the column indexes are read; empty here.
  virtual void DealIndexData(qzrNewMSParse&) {}

  // ---- grid delegate
  void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t index, int clicknum,
                                       const QZRGridRow* row) override;
  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* grid, std::int64_t page) override;

  // 6802 asks again (YES); 6808 opens the row's detail (its result); other tags NO.
  bool OnToolbarMenuClick(ui::View* sender) override;

  // ---- accessors
  const std::shared_ptr<QZRUIReportGridView>& pGridView() const { return pGridView_; }
  const std::string& reqAction() const { return reqAction_; }
  const std::vector<QZRGridDataTitlePtr>& aytitle() const { return aytitle_; }
  int64_t nStartIndex() const { return nStartIndex_; }
  void setNStartIndex(int64_t v) { nStartIndex_ = v; }
  int64_t nMaxCount() const { return nMaxCount_; }
  int64_t valuecount() const { return valuecount_; }
  int64_t reqAdd() const { return reqAdd_; }
  void setReqAdd(int64_t v) { reqAdd_ = v; }
  int64_t reqchange() const { return reqchange_; }
  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }

  // Column indexes of the last list answer (-1: the answer has no such column).
  int64_t nStockCodeIndex = -1, nStockNameIndex = -1, nDrawIndex = -1, nAccountIndex = -1, nJJGSDM = -1,
          nJJGSMC = -1, nDateIndex = -1, nCONTACTINDEX = -1, nCURRENTSET = -1;

private:
  void takeList(qzrNewMSParse& answer);
  // Moves the start to n and keeps the move, then asks again.
  int64_t moveTo(int64_t n);

  std::shared_ptr<QZRUIReportGridView> pGridView_;
  std::string reqAction_;
  int64_t nStartIndex_ = 0;
  int64_t nMaxCount_ = 10;
  int64_t valuecount_ = 0;
  int64_t reqAdd_ = 0;
  int64_t reqchange_ = 0;
  std::string nsBeginDate_, nsEndDate_;
  std::vector<QZRGridDataTitlePtr> aytitle_;
};
