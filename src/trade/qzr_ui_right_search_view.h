// qzrUIRightSearchView: the tablet's two-pane order view. The order, bank-transfer or
// third-board form of the page id sits on the left (pLeftWidth wide); the customer's
// holdings (the query list of page 3822) fill the right, so that tapping a holding puts its
// code into the form. The tablet trade page puts it into its content area.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "trade/qzr_two_pane_trade_view.h"

class qzrTradeSearchView;

class qzrUIRightSearchView : public qzrTwoPaneTradeView {
public:
  static constexpr int64_t kHoldingsPage = 3822;

  qzrUIRightSearchView() = default;
  std::string className() const override { return "qzrUIRightSearchView"; }

  // The left-pane form of a page id, made with the id and its side or transfer kind;
  // nothing for an id without one.
  static std::shared_ptr<qzrBaseTradeView> MakeLeftView(int64_t pageId);

  // Border, the form and the holdings list, made once and querying at once.
  void setFrame(gfx::Rect frame) override;
  // Replaces the form by the one of the page id, in the old form's frame.
  void SetLeftViewByPageType() override;

  const std::shared_ptr<qzrTradeSearchView>& pSearchView() const { return pSearchView_; }

protected:
  qzrBaseTradeView* rightPane() const override;

private:
  std::shared_ptr<qzrTradeSearchView> pSearchView_;
};
