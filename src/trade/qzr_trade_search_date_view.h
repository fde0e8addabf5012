// qzrTradeSearchDateView: a tablet history list under its date bar. The bar (40 points) sits
// across the top, the query list fills the rest; the list asks with the bar's dates, and
// the bar's OK asks again with the new ones.
#pragma once
#include <memory>
#include <string>

#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_base_date_view.h"

class qzrTradeSearchDateView : public qzrBaseTradeView, public qzrUIBaseDateViewDelegate {
public:
  static constexpr double kBarHeight = 40;

  qzrTradeSearchDateView() = default;
  ~qzrTradeSearchDateView() override;
  std::string className() const override { return "qzrTradeSearchDateView"; }

  // The bar and the list, made once, re-framed later; the list gets the page id again.
  void setFrame(gfx::Rect frame) override;
  // The list asks with the bar's dates.
  void OnRequestData() override;
  void OnSetData_NextData(const std::string& begin, const std::string& end) override;
  bool OnToolbarMenuClick(ui::View* sender) override;

  const std::shared_ptr<qzrUIBaseDateView>& pDateView() const { return pDateView_; }
  const std::shared_ptr<qzrTradeSearchView>& pSearchView() const { return pSearchView_; }

private:
  std::shared_ptr<qzrUIBaseDateView> pDateView_;
  std::shared_ptr<qzrTradeSearchView> pSearchView_;
};
