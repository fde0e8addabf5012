// qzrPriceView: the price panel of one security, a column of labelled values and the bid/ask
// ladder, laid out by the family of the stock's market type (stock, index, Hong Kong,
// futures, outer market, forex). It either requests its quote record by itself (action 43)
// or is fed the records by a host (the intraday trend chart, the tablet detail panel). In
// style 1 (phone) two switch buttons flip between price information and ladder; style 2
// (tablet) shows the ladder above the price information.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chart_views/qzr_price_panel.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "controls/qzr_ui_check_button.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/scroll_view.h"
#include "quotes/qzr_detail_view.h"
#include "quotes/qzr_scroll_wu_kou.h"

class qzrNewMSParse;

class qzrPriceView : public qzrHqBaseView, public qzrPricePanel, public qzrHqBaseViewDelegate {
public:
  static constexpr const char* kPriceAction = "43";
  static constexpr double kSwitchHeight = 20;
  static constexpr double kTabletTopRowHeight = 56;
  static constexpr double kMaxRowHeight = 35;

  // The panel with its buttons and ladder, joined to the quote link but not requesting
  // (bRequest NO) until the host asks.
  static std::shared_ptr<qzrPriceView> create(gfx::Rect frame = {});
  // Zeroed records only; create() finishes the set-up.
  explicit qzrPriceView(gfx::Rect frame = {});
  std::string className() const override { return "qzrPriceView"; }

  // Zeroes the records, style by device, ladder selected, makes the switch buttons and the
  // ladder's scroll view (once).
  void initdata();

  void setQzrPriceStyle(int32_t style) override { qzrPriceStyle_ = style; }
  int32_t qzrPriceStyle() const { return qzrPriceStyle_; }
  // Each zeroes its buffer and copies at most 241, 108 and 50 bytes.
  void setPriceData(const void* data, std::size_t len) override;
  void setPriceDataEx(const void* data, std::size_t len) override;
  void setTechHeadData(const void* data, std::size_t len);
  void setBHoriShow(bool flag) override;
  bool bHoriShow() const { return bHoriShow_; }
  int32_t nAmount() const { return nAmount_; }
  void setNAmount(int32_t amount) { nAmount_ = amount; }
  bool bPrice() const { return bPrice_; }

  // The stock, and the embedded tick list for the 0x5F40 group.
  void setPStockInfo(std::shared_ptr<qzrStockInfo> stock) override;
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  void onSetViewRequest(bool request) override;
  // Leaves the quote link together with the tick list.
  void removeFromSuperview() override;
  // Zeroes the price record; the level-2 record stays.
  void onClearData() override;

  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void onDrawPrice(gfx::Context& context, gfx::Rect rect);
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  // Target of both switch buttons: the sender's choice becomes current.
  void onClickPrice(ui::View* sender);
  // Flips between price information and ladder (not in styles 0, 2 and 4; not when the
  // owner handles it). Also the ladder view's owner call. Answers whether it was handled.
  std::optional<bool> OnSwitch() override;

  const TNewPriceData& priceData() const { return priceData_; }
  const TNewPriceDataEx& priceDataEx() const { return priceDataEx_; }
  const TNewKLineHead& techData() const { return techData_; }
  const std::shared_ptr<qzrUISwitch>& btnPrice() const { return btnPrice_; }
  const std::shared_ptr<qzrUISwitch>& btnWuKou() const { return btnWuKou_; }
  const std::shared_ptr<qzrDetailView>& pDetailView() const { return pDetailView_; }
  const std::shared_ptr<ui::ScrollView>& pScrollView() const { return pScrollView_; }
  const std::shared_ptr<qzrScrollWuKou>& pScrollViewIn() const { return pScrollViewIn_; }
  gfx::Rect priceDrawRect() const { return PriceDrawRect_; }
  gfx::Rect wuKouDrawRect() const { return WuKouDrawRect_; }
  gfx::Rect newPriceDrawRect() const { return NewPriceDrawRect_; }

private:
  void drawBackGroundRect(gfx::Context& context, gfx::Rect rect);
  void onDrawStockPrice(gfx::Context& context);
  // A fund's figures (a listed fund, or a money fund at its unit value): the day's prices,
  // average, amplitude, volumes, amount, volume ratio, order ratio, outer and inner volume.
  void onDrawFundPrice(gfx::Context& context);
  void onDrawStockWuKou(gfx::Context& context);
  void onDrawIndexPrice(gfx::Context& context, bool outerMarket);
  void onDrawHKPrice(gfx::Context& context);
  void onDrawQHPrice(gfx::Context& context);
  void onDrawWHPrice(gfx::Context& context);
  void onDrawNewPrice(gfx::Context& context);
  void showSwitches(bool show);
  void applyChoice();
  int32_t usedAmount();
  int32_t stockType() const;

  TNewPriceData priceData_{};
  TNewPriceDataEx priceDataEx_{};
  TNewKLineHead techData_{};
  std::shared_ptr<qzrUISwitch> btnPrice_;
  std::shared_ptr<qzrUISwitch> btnWuKou_;
  bool bPrice_ = false;
  gfx::Rect PriceDrawRect_;
  gfx::Rect WuKouDrawRect_;
  gfx::Rect NewPriceDrawRect_;
  int32_t qzrPriceStyle_ = 1;
  std::shared_ptr<qzrDetailView> pDetailView_;
  bool bHoriShow_ = false;
  int32_t nAmount_ = 0;
  std::shared_ptr<ui::ScrollView> pScrollView_;
  std::shared_ptr<qzrScrollWuKou> pScrollViewIn_;
  // The security, slot count and height the ladder's scroll position was last set for.
  std::string ladderOpenedFor_;
};
