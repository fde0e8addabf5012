// qzrUIRightSearchView: the tablet's two-pane order view. The order, bank-transfer or
// third-board form of the page id sits on the left (pLeftWidth wide); the customer's
// holdings (the query list of page 3822) fill the right, so that tapping a holding puts its
// code into the form. The tablet trade page puts it into its content area.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_ui_right_search_delegate.h"

class qzrTradeSearchView;

class qzrUIRightSearchView : public qzrBaseTradeView, public qzrUIRightSearchDelegate {
public:
  static constexpr float kLeftWidth = 400;
  static constexpr int64_t kHoldingsPage = 3822;

  qzrUIRightSearchView() = default;
  explicit qzrUIRightSearchView(gfx::Rect frame) : qzrBaseTradeView(frame) {}
  std::string className() const override { return "qzrUIRightSearchView"; }

  // The left-pane form of a page id, made with the id and its side or transfer kind;
  // nothing for an id without one.
  static std::shared_ptr<qzrBaseTradeView> MakeLeftView(int64_t pageId);

  // Border, the left form (an empty placeholder until one is set) and the holdings list,
  // made once and querying at once.
  void setFrame(gfx::Rect frame) override;
  // Replaces the left form by the one of the page id, in the old form's frame.
  void SetLeftViewByPageType() override;
  // NO hides the holdings and lays the view out again with the left pane 400 wide.
  void ShowRightView(bool show) override;
  void OnRefresh() override;

  // A tapped holding: the owner loads its charts, then the form takes the code.
  void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) override;
  void SetStockBySelectStock(const std::string& code, const std::string& name) override;

  const std::shared_ptr<qzrTradeSearchView>& pSearchView() const { return pSearchView_; }
  const std::shared_ptr<qzrBaseTradeView>& pBaseView() const { return pBaseView_; }
  float pLeftWidth() const { return pLeftWidth_; }

private:
  std::shared_ptr<qzrTradeSearchView> pSearchView_;
  std::shared_ptr<qzrBaseTradeView> pBaseView_;
  float pLeftWidth_ = kLeftWidth;
  // The list stays hidden once ShowRightView NO was asked, even before it is made.
  bool bShowRight_ = true;
};
