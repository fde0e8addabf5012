// qzrFundSearchView: the tablet's fund split view. The fund form of the page id sits on the
// left (pLeftWidth wide), a fund query list on the right; tapping a row of the list puts its
// fund code into the form. The tablet trade page puts it into its content area for the fund
// order, account-opening and dividend ids.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "trade/qzr_two_pane_trade_view.h"

class qzrUIFundSearchView;

class qzrFundSearchView : public qzrTwoPaneTradeView {
public:
  qzrFundSearchView() = default;
  std::string className() const override { return "qzrFundSearchView"; }

  // The form class of a page id ("" for none) and the page id of the list beside it (0 for
  // none: the list keeps its id, and with none asks nothing).
  static std::string LeftClassFor(int64_t pageId);
  static int64_t ListPageFor(int64_t pageId);

  // The form (an empty placeholder until one is set) and the list, made once.
  void setFrame(gfx::Rect frame) override;
  void SetLeftViewByPageType() override;
  // The form's default data, then the list's query.
  void OnRequestData() override;

  const std::shared_ptr<qzrUIFundSearchView>& pFundSearch() const { return pFundSearch_; }

protected:
  qzrBaseTradeView* rightPane() const override;

private:
  std::shared_ptr<qzrUIFundSearchView> pFundSearch_;
};
