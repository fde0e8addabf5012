// The margin query lists. qzrRZRQSearchView is the trade query list (qzrTradeSearchView) of
// the credit account: its page ID chooses the action of the margin query table (funds,
// holdings, debts, flows, contracts, targets, history), every request goes with tokentype
// "1" (the credit session's token), 3972, 3975 and 15120 ask only the cancellable records
// (Direction "1"), and tool-bar tag 3923 sells the selected holding on the margin order
// form. qzrRZRQTradeWithDrawView adds the cancel: the confirmation, then action 401 for
// orders or 431 for transfers, with the account and contract captured when the confirmation
// was shown. qzrRZRQXQHQView is the configuration-driven form "qzrRZRQXQHQ" that no page opens.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/qzr_message_box.h"
#include "trade/qzr_trade_search_view.h"

class qzrStockInfo;
class qzrUIVCBaseView;

class qzrRZRQSearchView : public qzrTradeSearchView {
public:
  std::string className() const override { return "qzrRZRQSearchView"; }

  // The title of a page ID in the margin query table ("" when it has none).
  static std::string TitleForPage(int64_t pageId);
  // The action of a page ID: 417 and 418 become 407 and 408 under the main title
  // "澄岭宝利通", 15203 takes the configured RZRQDRLS text when set; nothing for an ID
  // without an action (3931, 3949) or outside the table.
  static std::optional<std::string> ActionForPage(int64_t pageId);

  // The table's action for the page ID into reqAction; an ID without one leaves it as it is.
  std::string GetReqAction(int64_t pageId) override;
  // MaxCount, StartPos, the dates when set, Reqno, tokentype "1" and the page's extra field.
  void OnRequestData() override;
  // Direction "1" for 3972, 3975 and 15120.
  void AddSearchInfo(sys::Value& request) override;
  // 3923 (sell the selected holding), 6802, 6808; the rest as any query list.
  bool OnToolbarMenuClick(ui::View* sender) override;

  // The record the last 3923 sent, kept while the view lives (a message holds it weakly).
  const std::shared_ptr<qzrStockInfo>& sellStock() const { return sellStock_; }

private:
  std::shared_ptr<qzrStockInfo> sellStock_;
};

class qzrRZRQTradeWithDrawView : public qzrRZRQSearchView, public QZRUIMessageBoxDelegate {
public:
  using ui::AlertViewDelegate::clickedButtonAtIndex;

  std::string className() const override { return "qzrRZRQTradeWithDrawView"; }

  // The cancel action of a page ID: 401 for the order lists (3934, 3972, 15120, 15121),
  // 431 for the others.
  static std::string CancelActionForPage(int64_t pageId);

  // nContactIDIndex from ContactIndex (-1 when missing or empty).
  void DealIndexData(qzrNewMSParse& answer) override;
  // 6807: the cancel check; the rest as the query list.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Sends the cancel of the record confirmed (nothing when none is pending).
  void OnWithDraw();
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  int32_t nContactIDIndex() const { return nContactIDIndex_; }
  void setNContactIDIndex(int32_t v) { nContactIDIndex_ = v; }

private:
  struct Pending {
    std::string account, contract;
  };
  // The confirmation, "该委托不可撤!" without an account column, or the list's handling of
  // a row without a contract number; nothing without a row or contract column.
  bool checkWithDraw(ui::View* sender);

  int32_t nContactIDIndex_ = -1;
  std::optional<Pending> pending_;
};

class qzrRZRQXQHQView : public qzrBaseTradeView {
public:
  std::string className() const override { return "qzrRZRQXQHQView"; }

  // The form, made once at the view's full size from "qzrRZRQXQHQ", then only resized.
  void setFrame(gfx::Rect frame) override;
  // Reads editor 2000; sends nothing.
  void OnRefresh() override;

  const std::shared_ptr<qzrUIVCBaseView>& qzrTradeTable() const { return qzrTradeTable_; }
  // The text OnRefresh read last.
  const std::string& refreshedCode() const { return refreshedCode_; }

private:
  std::shared_ptr<qzrUIVCBaseView> qzrTradeTable_;
  std::string refreshedCode_;
};
