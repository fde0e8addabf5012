// qzrScrollWuKou: the self-drawing bid/ask ladder of one security inside the price panel's
// scroll view: five sell levels over five buy levels, or twenty level slots (sell 10 to buy
// 10) for level-2 capable Hong Kong types. It keeps its own copies of the quote record and
// the level-2 record, which the panel hands over before each draw; a tap asks the owner to
// flip between price information and ladder (`OnSwitch`).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "charts/qzr_quote_records.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

class qzrScrollWuKou : public ui::View, public ui::GestureRecognizerDelegate {
public:
  // Rows taller than this are not used; the gap between the sell and the buy half.
  static constexpr double kMaxRowHeight = 35;
  static constexpr double kHalvesGap = 4;

  // A ladder with zeroed records and its tap recogniser (initData).
  static std::shared_ptr<qzrScrollWuKou> create(gfx::Rect frame = {});
  explicit qzrScrollWuKou(gfx::Rect frame = {});
  std::string className() const override { return "qzrScrollWuKou"; }

  // Zeroes both records, sets the quote background and adds the one-tap recogniser (once).
  void initData();

  // The ladder's tap goes together with the scroll view's own gestures.
  std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&,
                                                                     ui::GestureRecognizer&) override {
    return true;
  }
  // Asks the owner to flip (its answer is not used); nothing without an owner that flips.
  void tapped(ui::GestureRecognizer& recognizer);

  // Zero the record, then copy at most its size (241 and 108 bytes). No redraw.
  void setPriceData(const void* data, std::size_t len);
  void setPriceDataEx(const void* data, std::size_t len);
  const TNewPriceData& priceData() const { return TrendpriceData_; }
  const TNewPriceDataEx& priceDataEx() const { return TrendpriceDataEx_; }

  const std::shared_ptr<qzrStockInfo>& pStockInfo() const { return pStockInfo_; }
  void setPStockInfo(std::shared_ptr<qzrStockInfo> stock) { pStockInfo_ = std::move(stock); }
  // Shares per trading unit; below 1 it becomes 100 at the next draw.
  int32_t nAmount() const { return nAmount_; }
  void setNAmount(int32_t amount) { nAmount_ = amount; }
  std::shared_ptr<qzrHqBaseViewDelegate> qzrDelegate() const { return qzrDelegate_.lock(); }
  void setQzrDelegate(std::weak_ptr<qzrHqBaseViewDelegate> owner) { qzrDelegate_ = std::move(owner); }
  const std::shared_ptr<ui::TapGestureRecognizer>& tgr() const { return tgr_; }

  // Twenty slots for the stock's type (level-2 capable Hong Kong types), else five levels.
  bool usesTwentySlots() const;
  // The height of one slot drawn in a rectangle of that height: min(height / slots - 0.2, 35).
  double rowHeight(double height) const;
  // Where the sell half ends and the buy half begins in the view's bounds: the middle of the
  // gap after the 卖1 slot.
  double spreadY() const;

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void onDrawPrice(gfx::Context& context, gfx::Rect rect);

private:
  TNewPriceData TrendpriceData_{};
  TNewPriceDataEx TrendpriceDataEx_{};
  std::shared_ptr<ui::TapGestureRecognizer> tgr_;
  int32_t nAmount_ = 0;
  std::shared_ptr<qzrStockInfo> pStockInfo_;
  std::weak_ptr<qzrHqBaseViewDelegate> qzrDelegate_;
};
