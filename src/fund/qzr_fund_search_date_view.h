// qzrFundSearchDateView: the tablet's dated fund history (orders 4010, confirmations 4020):
// the date bar (40 points) across the top, the fund query list under it; the list asks with
// the bar's dates, and the bar's OK asks again with the new ones.
#pragma once
#include <memory>
#include <string>

#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_ui_base_date_view.h"

class qzrUIFundSearchView;

class qzrFundSearchDateView : public qzrBaseTradeView, public qzrUIBaseDateViewDelegate {
public:
  static constexpr double kBarHeight = 40;

  qzrFundSearchDateView() = default;
  std::string className() const override { return "qzrFundSearchDateView"; }

  // The bar and the list, made once, re-framed later; the list gets the page id again.
  void setFrame(gfx::Rect frame) override;
  void OnRequestData() override;
  void OnSetData_NextData(const std::string& begin, const std::string& end) override;

  const std::shared_ptr<qzrUIBaseDateView>& pDateView() const { return pDateView_; }
  const std::shared_ptr<qzrUIFundSearchView>& pSearchView() const { return pSearchView_; }

private:
  std::shared_ptr<qzrUIBaseDateView> pDateView_;
  std::shared_ptr<qzrUIFundSearchView> pSearchView_;
};
