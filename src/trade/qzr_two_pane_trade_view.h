// The tablet's two-pane trade views: a form on the left (pLeftWidth wide) and a list on the
// right, whose tapped row puts its code into the form. qzrUIRightSearchDelegate is what the
// tablet trade page answers for the views in its content area: a tapped list row (its code
// loads the charts) and a stock chosen in a form.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_search_view.h"

class qzrUIRightSearchDelegate : public qzrTradeSearchViewOwner {
public:
  // A stock entered or picked in a form: its code and name.
  virtual void SetStockBySelectStock(const std::string& code, const std::string& name) = 0;
};

class qzrTwoPaneTradeView : public qzrBaseTradeView, public qzrUIRightSearchDelegate {
public:
  static constexpr float kLeftWidth = 400;

  // NO hides the list and lays the view out again with the form 400 wide; the list stays
  // hidden even when it is made later.
  void ShowRightView(bool show) override;
  // The base's, then the form's and the list's.
  void OnRefresh() override;
  // A row outside its code column is ignored; the owner hears of it when it takes rows, then
  // the form clears, takes the code and refreshes.
  void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) override;
  // Passed on to the owner when it takes it.
  void SetStockBySelectStock(const std::string& code, const std::string& name) override;

  const std::shared_ptr<qzrBaseTradeView>& pBaseView() const { return pBaseView_; }
  float pLeftWidth() const { return pLeftWidth_; }

protected:
  // The list on the right; none before the first layout.
  virtual qzrBaseTradeView* rightPane() const = 0;
  // The form in the frame given: made as an empty placeholder when there is none yet.
  void layoutLeftPane(gfx::Rect frame);
  // The form replaced by `form` (none: the left side stays empty), in the old form's frame.
  void replaceLeftPane(std::shared_ptr<qzrBaseTradeView> form);
  bool bShowRight() const { return bShowRight_; }

private:
  std::shared_ptr<qzrBaseTradeView> pBaseView_;
  float pLeftWidth_ = kLeftWidth;
  bool bShowRight_ = true;
};
