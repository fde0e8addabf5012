// qzrUIRightSearchDelegate: what the tablet trade page answers for the views in its content
// area: a tapped list row (its code column loads the charts) and a stock chosen in a form.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "trade/qzr_trade_search_view.h"

class qzrBaseTradeView;

class qzrUIRightSearchDelegate : public qzrTradeSearchViewOwner {
public:
  // A stock entered or picked in a form: its code and name.
  virtual void SetStockBySelectStock(const std::string& code, const std::string& name) = 0;
};

// A row tapped in the list of a two-pane view: ignored unless the code column lies inside
// the row; the two-pane view's owner hears of it when it takes rows (its charts), then the
// form clears, takes the code and refreshes.
void qzrTwoPaneSelectRow(const std::shared_ptr<sys::Object>& owner, qzrBaseTradeView* form, const QZRGridRow& row,
                         int64_t stockCodeIndex);
// A stock chosen in the form of a two-pane view goes on to the view's owner when it takes it.
void qzrTwoPaneSelectStock(const std::shared_ptr<sys::Object>& owner, const std::string& code, const std::string& name);
