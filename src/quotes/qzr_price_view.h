// qzrPriceView: the price panel beside the intraday trend chart. It keeps the stock, the
// quote record (241 bytes) and the level-2 record (108 bytes) the chart hands it, its style
// and landscape flag; it draws nothing yet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "chart_views/qzr_price_panel.h"
#include "charts/qzr_quote_records.h"
#include "framework/qzr_hq_base_view.h"

class qzrPriceView : public qzrHqBaseView, public qzrPricePanel {
public:
  // Zeroed records, style 0, not joined to the quote link (onSetViewRequest does that).
  qzrPriceView();
  std::string className() const override { return "qzrPriceView"; }

  void setQzrPriceStyle(int32_t style) override { qzrPriceStyle_ = style; }
  int32_t qzrPriceStyle() const { return qzrPriceStyle_; }
  void setPriceData(const void* data, std::size_t len) override;
  void setPriceDataEx(const void* data, std::size_t len) override;
  void setBHoriShow(bool flag) override { bHoriShow_ = flag; }
  bool bHoriShow() const { return bHoriShow_; }
  // Zeroes both records.
  void onClearData() override;

  const TNewPriceData& priceData() const { return priceData_; }
  const TNewPriceDataEx& priceDataEx() const { return priceDataEx_; }

private:
  TNewPriceData priceData_{};
  TNewPriceDataEx priceDataEx_{};
  int32_t qzrPriceStyle_ = 0;
  bool bHoriShow_ = false;
};
