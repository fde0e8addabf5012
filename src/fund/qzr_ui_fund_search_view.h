// qzrUIFundSearchView: the fund query list of a page id (fund holdings, orders, histories,
// fund lists). The fund query page, the tablet trade page and the tablet's fund split and
// dated views host it. This first form keeps the page id and the date range and shows an
// empty list; the query catalogue, the grid and the row actions come with the fund query
// grid.
#pragma once
#include <cstdint>
#include <string>

#include "trade/qzr_base_trade_view.h"

class qzrUIFundSearchView : public qzrBaseTradeView {
public:
  qzrUIFundSearchView() = default;
  std::string className() const override { return "qzrUIFundSearchView"; }

  void OnRequestData() override {}
  // A refresh asks again for the current window.
  void OnRefresh() override { OnRequestData(); }

  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }

private:
  std::string nsBeginDate_;
  std::string nsEndDate_;
};
