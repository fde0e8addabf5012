// qzrUIFundSearchView: the one list view behind every fund query. Its page id chooses the
// server action from the fund query catalogue; it sends a paged query on the trading link,
// shows the answer's Grid in a report grid (row 0 of the first window holds the titles),
// keeps the column positions the answer announces and acts on the selected row from the
// page's tool bar: cancels of orders, money-fund orders and plans (each confirmed in a box
// first, the request built from the row as it was when the box was shown), and the order
// and setting pages of the row's fund through the hub. The portfolio lists derive from it
// and replace its overridable steps.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_view.h"
#include "core/qzr_message_box.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"
#include "trade/qzr_base_trade_view.h"

class QZRUIReportGridView;
class qzrNewMSParse;

// The column positions a list answer announces; -1 when the answer has no such column.
struct qzrFundColumns {
  int64_t nStockCodeIndex = -1, nStockNameIndex = -1, nDrawIndex = -1, nAccountIndex = -1;
  int64_t nFundAccountIndex = -1, nAccountTypeIndex = -1, nJJGSDM = -1, nJJGSMC = -1, nDateIndex = -1;
  int64_t balanceindex = 0, currencycodeindex = 0, bankindex = 0, currencyindex = 0;
  int64_t nCONTACTINDEX = -1, nCURRENTSET = -1, nSignIndex = 0, nSendSNIndex = 0, nSNoIndex = 0;
  int64_t nBeginDateIndex = 0, nEndDateIndex = 0, nTZJEIndex = 0, nTZYTIndex = 0, nKgzqIndex = 0, nKgrqIndex = 0;
  int64_t nProductType = 0, nJJKYINDEX = 0, nExpDateIndex = -1, nInitDateIndex = -1, nSerialNoIndex = -1;

  // Every index read again from a list answer: one field, or the first of two when it is
  // present with a value of 0 or more, else the second when present and non-empty.
  void Read(qzrNewMSParse& answer);
};

// A row as a cancel reads it: its cells and the columns they were announced with.
struct qzrFundRowSnapshot {
  QZRGridRow cells;
  qzrFundColumns columns;

  // The text of a column: nothing when the column lies outside the row.
  std::optional<std::string> cell(int64_t column) const;
  // The text when the column exists and the text is non-empty.
  std::optional<std::string> filled(int64_t column) const;
};

class qzrUIFundSearchView : public qzrBaseTradeView, public qzrGridViewDelegate, public QZRUIMessageBoxDelegate {
public:
  using qzrBaseTradeView::OnCommNotify;
  using qzrBaseTradeView::OnRequestData;
  using ui::AlertViewDelegate::clickedButtonAtIndex;

  // Box tags: order cancel, plan cancel, risk-level result.
  static constexpr int32_t kWithDrawTag = 13107;
  static constexpr int32_t kPlanCancelTag = 4369;
  static constexpr int32_t kRiskLevelTag = 8738;
  static constexpr int64_t kOnePageRows = 200;

  qzrUIFundSearchView();
  ~qzrUIFundSearchView() override;
  std::string className() const override { return "qzrUIFundSearchView"; }

  // ---- set-up
  // Ignored when empty; the first usable frame makes the grid, later ones move it. A list
  // of plans asks again whenever a plan was opened or changed (kQzrNotifiFundPlansChanged).
  void setFrame(gfx::Rect frame) override;

  // ---- the query
  // Looks the id up in the catalogue and keeps its action in reqAction (unchanged for an id
  // outside it); answers reqAction.
  virtual std::string GetReqAction(int64_t pageId);
  // The query of the page id from the current start position; nothing without an action.
  void OnRequestData() override;
  // A refresh (the host choosing the list again) asks again for the current window.
  void OnRefresh() override { OnRequestData(); }
  // The catalogue's extra fields of the page id.
  virtual void AddSearchInfo(sys::Value& request);

  // ---- answers
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Hooks of the portfolio lists: after the columns are read, and after every answer that
  // is neither an error, a cancel answer nor the risk level.
  virtual void DealIndexData(qzrNewMSParse& answer) {}
  virtual void OnDealOtherData(qzrNewMSParse& answer) {}

  // ---- grid delegate
  void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t index, int clicknum,
                                       const QZRGridRow* row) override;
  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* grid, std::int64_t page) override;

  // ---- row actions and cancels
  // YES when the view handled the button's tag, NO when the page's own handling should run.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Sends the cancel of the order confirmed (of the current row when none is pending).
  virtual void OnWithDraw();
  // Money-fund cancel: NO asks for the confirmation, YES sends.
  void onHBJJWithDraw(bool send);
  // Plan cancel: YES asks for the confirmation, NO sends.
  void OnDTXH(bool ask);
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // ---- accessors
  const std::shared_ptr<QZRUIReportGridView>& pGridView() const { return pGridView_; }
  const std::string& reqAction() const { return reqAction_; }
  void setReqAction(std::string action) { reqAction_ = std::move(action); }
  const std::vector<QZRGridDataTitlePtr>& aytitle() const { return aytitle_; }
  const qzrFundColumns& columns() const { return columns_; }
  int64_t nStartIndex() const { return nStartIndex_; }
  void setNStartIndex(int64_t v) { nStartIndex_ = v; }
  int64_t nMaxCount() const { return nMaxCount_; }
  void setNMaxCount(int64_t v) { nMaxCount_ = v; }
  int64_t valuecount() const { return valuecount_; }
  void setValuecount(int64_t v) { valuecount_ = v; }
  int64_t reqAdd() const { return reqAdd_; }
  void setReqAdd(int64_t v) { reqAdd_ = v; }
  int64_t reqchange() const { return reqchange_; }
  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }
  void setNsJJGSDM(std::string v) { nsJJGSDM_ = std::move(v); }
  void setNsJJCode(std::string v) { nsJJCode_ = std::move(v); }
  void setNsJJKind(std::string v) { nsJJKind_ = std::move(v); }
  void setNsJJName(std::string v) { nsJJName_ = std::move(v); }
  void setNsJJState(std::string v) { nsJJState_ = std::move(v); }

protected:
  // A list answer into the grid: the columns read, DealIndexData, the rows (AddColumns may
  // extend them and the titles), the grid's page values.
  void takeListAnswer(qzrNewMSParse& answer);
  virtual void AddColumns(qzrNewMSParse& answer, std::vector<QZRGridRowPtr>& rows,
                          std::vector<QZRGridDataTitlePtr>& titles) {}
  // The cells of a list answer's rows (titles into aytitle on the first window).
  std::vector<QZRGridRowPtr> BuildRows(qzrNewMSParse& answer);
  // The grid's page values, the rows and the selection of the first row.
  void UpdateGrid(qzrNewMSParse& answer, const std::vector<QZRGridRowPtr>& rows);
  // The grid's current row (qzrGetCurrent) or current stock (qzrGetCurStock) with the
  // columns; nothing without a grid or row.
  std::optional<qzrFundRowSnapshot> CurrentRow(bool curStock);

private:
  void tapRow(QZRUIReportGridView* grid, int clicknum, const QZRGridRow& row);
  bool sendBrandRowOrder(const QZRGridRow& row);
  // Row actions.
  bool openSettingPage();
  void openDividendPage();
  void openOrderPage(int64_t msg);
  void openRowDictionaryPage(int64_t msg, bool curStock, const std::vector<const char*>& keys);
  void checkWithDraw();
  void sendWithDraw(const qzrFundRowSnapshot& row);
  bool checkHBJJ(const qzrFundRowSnapshot& row);
  void sendHBJJ(const qzrFundRowSnapshot& row);
  std::optional<qzrFundRowSnapshot> checkPlan(std::optional<qzrFundRowSnapshot> row);
  void sendPlanCancel(const qzrFundRowSnapshot& row);
  void confirmCancel(qzrFundRowSnapshot row, const std::string& text, const std::string& title, int32_t tag);
  std::optional<qzrFundRowSnapshot> takePending(int32_t tag, bool curStock);
  void onBoxButton(int64_t tag, int64_t index);
  bool isMoneyFundPage() const;

  std::shared_ptr<QZRUIReportGridView> pGridView_;
  std::string reqAction_;
  int64_t nStartIndex_ = 0;
  int64_t nMaxCount_ = 10;
  int64_t nPageCount_ = 1;
  int64_t valuecount_ = 0;
  int64_t reqAdd_ = 0;
  int64_t reqchange_ = 0;
  std::string nsBeginDate_, nsEndDate_;
  std::string nsJJGSDM_, nsJJCode_, nsJJKind_, nsJJName_, nsJJState_;
  std::vector<QZRGridDataTitlePtr> aytitle_;
  qzrFundColumns columns_;
  // The row a confirmation box was shown for, with the box's tag.
  std::optional<qzrFundRowSnapshot> pending_;
  int32_t pendingTag_ = 0;
  sys::ObserverToken plansChanged_;
};
