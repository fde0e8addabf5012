// qzrTradeSearchView: the one generic query list of trading. Its page id chooses the server
// action (funds, holdings, today's orders and trades, history, shareholder accounts, ...);
// it sends one paged request on the trading link, shows the answer's Grid (row 0 of the
// first window holds the titles) in a report grid, pages through long answers, opens the
// row detail and jumps from a row to the stock detail, a sell order or a few row requests.
// The cancel list, the third-board lists and the margin lists derive from it and replace
// its virtual operations.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_view.h"
#include "platform/sys/value.h"
#include "trade/qzr_base_trade_view.h"

class QZRUIReportGridView;
class qzrNewMSParse;

// The owner's answer to a single tap on a row, when it takes one.
class qzrTradeSearchViewOwner {
public:
  virtual ~qzrTradeSearchViewOwner() = default;
  virtual void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) = 0;
};

class qzrTradeSearchView : public qzrBaseTradeView, public qzrGridViewDelegate {
public:
  using qzrBaseTradeView::OnCommNotify;
  using qzrBaseTradeView::OnRequestData;

  qzrTradeSearchView();
  ~qzrTradeSearchView() override;
  std::string className() const override { return "qzrTradeSearchView"; }

  // The title of a page id in the page table ("" when it has none).
  static std::string TitleForPage(int64_t pageId);
  // The action of a page id in the page table, nothing for an id outside it (3805 and
  // 12340 take the configured SellAction when set).
  static std::optional<std::string> ActionForPage(int64_t pageId);

  // ---- set-up
  virtual void initdata();
  void setFrame(gfx::Rect frame) override;
  // A different id resets the view first.
  void setNMsgType(int64_t id) override;

  // ---- requests and answers
  void OnRequestData() override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // After a cancel whose outcome was unknown: the list is asked again.
  void OnMoneyLinkBack(qzrMoneyKind kind) override { OnRequestData(); }
  // Collects a customer's cash into the main fund account (343).
  void OnSendGuiJi();
  // Asks about a contract (7017).
  void onRequestZQ(const std::string& contract);

  // ---- overridable steps
  virtual std::string GetReqAction(int64_t pageId);
  virtual void AddSearchInfo(sys::Value& request);
  virtual void DealIndexData(qzrNewMSParse& answer) {}
  virtual void DealOtherRequest(qzrNewMSParse& answer) {}
  virtual void SendOtherRequest() {}
  bool OnToolbarMenuClick(ui::View* sender) override;

  // ---- grid delegate
  void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t index, int clicknum,
                                       const QZRGridRow* row) override;
  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* grid, std::int64_t page) override;
  std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* grid, std::int64_t page) override;

  // ---- accessors
  const std::shared_ptr<QZRUIReportGridView>& pGridView() const { return pGridView_; }
  const std::string& reqAction() const { return reqAction_; }
  void setReqAction(std::string v) { reqAction_ = std::move(v); }
  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }
  const std::vector<QZRGridDataTitlePtr>& ayTitle() const { return aytitle_; }
  void setAyTitle(std::vector<QZRGridDataTitlePtr> v) { aytitle_ = std::move(v); }
  int64_t nStartIndex() const { return nStartIndex_; }
  void setNStartIndex(int64_t v) { nStartIndex_ = v; }
  int64_t nMaxCount() const { return nMaxCount_; }
  void setNMaxCount(int64_t v) { nMaxCount_ = v; }
  int64_t reqAdd() const { return reqAdd_; }
  void setReqAdd(int64_t v) { reqAdd_ = v; }
  int64_t reqchange() const { return reqchange_; }
  int64_t valuecount() const { return valuecount_; }
  void setValuecount(int64_t v) { valuecount_ = v; }
  int64_t nStockCodeIndex() const { return nStockCodeIndex_; }
  int64_t nStockNameIndex() const { return nStockNameIndex_; }
  int64_t nAccountIndex() const { return nAccountIndex_; }
  int64_t nDrawIndex() const { return nDrawIndex_; }
  int64_t nYKIndex() const { return nYKIndex_; }
  int64_t nContactIndex() const { return nContactIndex_; }
  int32_t seialnoindex() const { return seialnoindex_; }
  int32_t needreturnbalanceindex() const { return needreturnbalanceindex_; }
  int32_t backdateindex() const { return backdateindex_; }
  int32_t debitbalanceindex() const { return debitbalanceindex_; }
  int32_t debitinterestindex() const { return debitinterestindex_; }
  int32_t debittypeindex() const { return debittypeindex_; }

  // The cancel-flag cell as the list shows it: "是" or "否".
  static std::string DrawFlagText(const std::string& cell);

protected:
  // The grid's current row, when it has cells.
  QZRGridRowPtr currentRow() const;
  // The text of a column of a row; nothing when the column lies outside it.
  static std::optional<std::string> cellText(const QZRGridRow& row, int64_t column);

private:
  void readIndexFields(qzrNewMSParse& answer);
  std::vector<QZRGridRowPtr> gridRows(const std::vector<std::vector<std::string>>& rows);
  void showAnswer(qzrNewMSParse& answer);
  void sendStockDetail(const QZRGridRow& row);

  std::shared_ptr<QZRUIReportGridView> pGridView_;
  std::string reqAction_;
  int64_t nStartIndex_ = 0;
  int64_t nMaxCount_ = 10;
  int64_t nPageCount_ = 1;
  int64_t valuecount_ = 0;
  int64_t reqAdd_ = 0;
  int64_t reqchange_ = 0;
  std::string nsBeginDate_;
  std::string nsEndDate_;
  std::vector<QZRGridDataTitlePtr> aytitle_;
  int64_t nStockCodeIndex_ = -1;
  int64_t nStockNameIndex_ = -1;
  int64_t nAccountIndex_ = -1;
  int64_t nDrawIndex_ = -1;
  int64_t nYKIndex_ = -1;
  int64_t nContactIndex_ = -1;
  int32_t seialnoindex_ = -1;
  int32_t needreturnbalanceindex_ = -1;
  int32_t backdateindex_ = -1;
  int32_t debitbalanceindex_ = -1;
  int32_t debitinterestindex_ = -1;
  int32_t debittypeindex_ = -1;
};
