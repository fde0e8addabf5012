// qzrFundSearchView: the tablet's fund split view. The fund form of the page id sits on the
// left (pLeftWidth wide), a fund query list on the right; tapping a row of the list puts its
// fund code into the form. The tablet trade page puts it into its content area for the fund
// order, account-opening and dividend ids.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_ui_right_search_delegate.h"

class qzrUIFundSearchView;

class qzrFundSearchView : public qzrBaseTradeView, public qzrUIRightSearchDelegate {
public:
  static constexpr float kLeftWidth = 400;

  qzrFundSearchView() = default;
  std::string className() const override { return "qzrFundSearchView"; }

  // The form class of a page id ("" for none) and the page id of the list beside it.
  static std::string LeftClassFor(int64_t pageId);
  static int64_t ListPageFor(int64_t pageId);

  // The form (an empty placeholder until one is set) and the list, made once.
  void setFrame(gfx::Rect frame) override;
  void SetLeftViewByPageType() override;
  // NO hides the list and lays the view out again with the form 400 wide.
  void ShowRightView(bool show) override;
  // The form's default data, then the list's query.
  void OnRequestData() override;
  void OnRefresh() override;

  void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) override;
  void SetStockBySelectStock(const std::string& code, const std::string& name) override;

  const std::shared_ptr<qzrUIFundSearchView>& pFundSearch() const { return pFundSearch_; }
  const std::shared_ptr<qzrBaseTradeView>& pBaseView() const { return pBaseView_; }
  float pLeftWidth() const { return pLeftWidth_; }

private:
  std::shared_ptr<qzrUIFundSearchView> pFundSearch_;
  std::shared_ptr<qzrBaseTradeView> pBaseView_;
  float pLeftWidth_ = kLeftWidth;
  // The list stays hidden once ShowRightView NO was asked, even before it is made.
  bool bShowRight_ = true;
};
