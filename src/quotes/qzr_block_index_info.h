// qzrBlockIndexInfo: the 60-point sector header over a sector's member list on the phone.
// It shows the sector index's name, last price, change and change percentage, and either its
// turnover, open, high and low (price form, block type 0) or the numbers of rising, falling
// and unchanged members (counts form). It sends nothing: the list hands it the sector index
// row of each type-5 answer through the page, and a tap opens the index through the owner.
// A price panel by descent (its set-up runs at creation), it draws and frames itself and
// uses none of the panel's data. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_report_list_view.h"

// The header's owner for a tap: the sector index as a stock, with no view (the index is not
// a row of any list).
class qzrBlockIndexInfoDelegate {
public:
  virtual ~qzrBlockIndexInfoDelegate() = default;
  virtual void qzrhqView_setStockCode(qzrHqBaseView* view, const std::shared_ptr<qzrStockInfo>& stock) = 0;
};

class qzrBlockIndexInfo : public qzrPriceView {
public:
  static constexpr double kHeight = 60;
  static constexpr const char* kNoPrice = "-.-";
  static constexpr const char* kNoTurnover = "-.-%";
  static constexpr const char* kNoCount = "--";

  // The header with the price panel's set-up and its placeholders.
  static std::shared_ptr<qzrBlockIndexInfo> create(gfx::Rect frame = {});
  explicit qzrBlockIndexInfo(gfx::Rect frame = {});
  std::string className() const override { return "qzrBlockIndexInfo"; }

  // Fills the fields from the sector index row of a list answer, starting again from the
  // placeholders; `sender` is not used.
  void qzrBlockIndexInfo_updateInfo(qzrHqBaseView* sender, const qzrBlockIndexInfoArray& info);
  // The placeholders of every field the update sets (code and type keep their values).
  void intdata();

  // Ignores empty rectangles.
  void setFrame(gfx::Rect frame) override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void drawDataNormal(gfx::Context& context, gfx::Rect rect);
  void drawDataEx(gfx::Context& context, gfx::Rect rect);
  // A tap: the index to the owner.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  const std::vector<std::string>& pArrayValue() const { return pArrayValue_; }
  const std::string& nsNewPrice() const { return nsNewPrice_; }
  const std::string& nsStockCode() const { return nsStockCode_; }
  void setNsStockCode(std::string v) { nsStockCode_ = std::move(v); }
  const std::string& nsRatio() const { return nsRatio_; }
  const std::string& nsRange() const { return nsRange_; }
  const std::string& nsChangeValue() const { return nsChangeValue_; }
  const std::string& nsClosePrice() const { return nsClosePrice_; }
  const std::string& nsOpenPrice() const { return nsOpenPrice_; }
  const std::string& nsMaxPrice() const { return nsMaxPrice_; }
  const std::string& nsMinPrice() const { return nsMinPrice_; }
  const std::string& nsStockName() const { return nsStockName_; }
  void setNsStockName(std::string v) { nsStockName_ = std::move(v); }
  const gfx::Color& clNewPriceColor() const { return clNewPriceColor_; }
  const gfx::Color& clOpenColor() const { return clOpenColor_; }
  const gfx::Color& clMaxColor() const { return clMaxColor_; }
  const gfx::Color& clMinColor() const { return clMinColor_; }
  uint32_t nStockType() const { return nStockType_; }
  void setNStockType(uint32_t v) { nStockType_ = v; }
  int32_t qzrBlockType() const { return qzrBlockType_; }
  void setQzrBlockType(int32_t v);
  const std::string& nsUpStocks() const { return nsUpStocks_; }
  const std::string& nsDownStocks() const { return nsDownStocks_; }
  const std::string& nsDrawStocks() const { return nsDrawStocks_; }

private:
  std::vector<std::string> pArrayValue_;
  std::string nsNewPrice_;
  std::string nsStockCode_;
  std::string nsRatio_;
  std::string nsRange_;
  std::string nsChangeValue_;
  std::string nsClosePrice_;
  std::string nsOpenPrice_;
  std::string nsMaxPrice_;
  std::string nsMinPrice_;
  std::string nsStockName_;
  gfx::Color clNewPriceColor_;
  gfx::Color clOpenColor_;
  gfx::Color clMaxColor_;
  gfx::Color clMinColor_;
  uint32_t nStockType_ = 0;
  int32_t qzrBlockType_ = 0;
  std::string nsUpStocks_;
  std::string nsDownStocks_;
  std::string nsDrawStocks_;
};
