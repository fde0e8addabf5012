// qzrTrendView: the intraday trend chart of one stock. Data side (qzr_trend_view.cpp): it
// asks the quote link for the day's minutes (action 20109), first the whole day and then, on
// every refresh tick, from the last minute held on (that minute comes again with its newer
// values), merges every answer into its points, keeps the last whole day of a cached market
// type in a cache file, and feeds the embedded price panel with the answer's quote records.
// Drawing and touch (qzr_trend_view_draw.cpp): a price area with a symmetric scale around
// the previous close over a volume pane, time and price axes, lead bars, the gradient-filled
// price area, price, average and open-interest lines, a cursor with its time and price boxes
// and a tip box; a tap shows or hides the cursor, a drag moves it, a tap in the price-label
// column switches prices and percentages.
//
// Made by create(frame): the chart joins the quote link's listeners after construction and
// leaves them in removeFromSuperview or onSetViewRequest(NO), taking its panel along.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart_views/qzr_price_panel.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_trend_points.h"
#include "controls/qzr_control_contract.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/touch.h"

class QZRUIFundFlowsView;
class qzrNewMSParse;

class qzrTrendView : public qzrHqBaseView, public qzrUIBaseViewCheckDelegate {
public:
  // The chart, registered with the quote link.
  static std::shared_ptr<qzrTrendView> create(gfx::Rect frame);
  // Use create(); public only so the factory can make the shared object.
  explicit qzrTrendView(gfx::Rect frame);
  std::string className() const override { return "qzrTrendView"; }

  // Defaults by device (phone: price style 1, panel shown; tablet: no panel, no fund-flow
  // pane), zeroed records, the trading periods of an A-share day, the panel made.
  void initdata();

  // The base's (keep the stock; a non-zero flag clears and requests), the fund-flow pane
  // told the same, then the cached day read.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // Renaming: tells the owner (qzrhqView_setStockCode); nothing else.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock);
  // Joins or leaves the quote link, with the panel.
  void onSetViewRequest(bool request) override;
  // Leaves the quote link with the panel, then the superview.
  void removeFromSuperview() override;

  // Sends the request when bRequest is set and a stock with a code is held: the whole day
  // when nothing is held, else from the last point held on.
  void onRequestData(bool newStock) override;
  // Answers to this chart's latest 20109 request go to dealParse (always answers 0).
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Applies an answer (isRead: it came from the cache file); 1.
  int dealParse(qzrNewMSParse& answer, bool isRead);

  // The cache file of the current stock; nothing when its code cannot name a file.
  std::optional<std::string> getTrendPath() const;
  // Starts reading the cached day (cached market types only); applied on the main loop.
  void readParse();

  void onClearData() override;

  void setQzrPriceStyle(int32_t style);
  int32_t qzrPriceStyle() const { return qzrPriceStyle_; }
  void setBHoriShow(bool flag);
  bool bHoriShow() const { return bHoriShow_; }

  const TNewPriceData* GetNewPriceData() const { return &PriceData_; }
  const TNewTrendHead* GetNewTrendHead() const { return &trendHead_; }
  const TNewPriceDataEx* GetNewPriceDataEx() const { return &PriceDataEx_; }

  // Login hooks: a trade login requests again; a deal login goes to OnBtnNoRights.
  void OnTradeLoginSuccess(uint64_t wParam, uint64_t lParam);
  void OnDealLoginSucc(uint64_t wParam, uint64_t lParam);
  // Hooks without behaviour in the chart (the drawing side and subclasses fill some).
  virtual void OnBtnNoRights(uint64_t lParam) {}
  void qzrUIBaseView_checked(ui::View&, bool) override {}
  virtual void CalculateValue() {}
  virtual void onDrawLead(gfx::Rect) {}

  // ---- drawing (all in view coordinates; rect is the rectangle drawn)
  // The panel told bHoriShow, then layout, background and grid, trend, time axis, price
  // axis, cursor and tip box (when supported and shown) and the volume pane.
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  // Layout (W, T, panel width, fund-flow place, volume split, panel frame), background and
  // grid; YES.
  bool drawBackGround(gfx::Context& context, gfx::Rect rect);
  void onDrawTrend(gfx::Context& context);
  // The price area under the price line filled with a dark two-stop gradient (only with
  // points).
  void drawTrendPrice(gfx::Context& context, float fDiffWidth, float nMaxDiff, bool bFirst);
  void onDrawVol(gfx::Context& context);
  void onDrawXAxis(gfx::Context& context);
  void onDrawYAxis(gfx::Context& context);
  void onDrawCursor(gfx::Context& context);
  void onDrawTips(gfx::Context& context, gfx::Rect rect);
  // Clips to the rect and paints a linear gradient of the colours (equally spaced) from its
  // origin to its bottom-left corner. The context always extends a gradient past both ends,
  // which is what the options ask of it; no drawing step calls this.
  static void _drawGradientColor(gfx::Context& context, gfx::Rect rect, uint32_t options,
                                 const std::vector<gfx::Color>& colors);

  // ---- arithmetic and texts
  // mid-height of the rect - diff * height / maxdiff (the mid-height when maxdiff is 0).
  static double ValueToVertPos_diff(gfx::Rect rect, double diff, double maxdiff);
  // bottom of the rect - value * height / max (the top when max is 0).
  static double ValueToVertPos_lValue(gfx::Rect rect, double value, double max);
  // A raw price as text in the security's price scale (qzrHeadPriceScale: the head's decimals
  // and divisor; ten-thousandths with the quote record's decimals for the forex family); "-"
  // for 0, the no-value mark and a head whose division power is not 0 to 9.
  std::string getValueString(int64_t value) const;
  // "%.2f%%" of numerator / denominator; "-" for a denominator of 0.
  static std::string getDiffPercent(float numerator, int64_t denominator);
  // Minutes of the day of a clock text; 0 with fewer than two parts.
  static int getTimeData(std::string_view text);
  // The clock text of a point of the day ("" without periods).
  std::string getstrTimeofPos(int64_t index) const;
  // The slot count drawn with: nMaxCount, or 241 while it is below 2.
  int32_t drawSlots() const;

  // ---- touch
  // A double tap goes to the owner only; otherwise the cursor point is taken and a touch in
  // the price-label column switches prices and percentages.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  // Moves the cursor (and an attached fund-flow pane's), tells the owner.
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  // Shows or hides the cursor (a drag leaves it shown), tells the owner and an attached pane.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  // A touch taken by a gesture: no drag is left pending.
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
  // The owner relays the fund-flow chart's cursor: shown or not, at the point.
  void ShowFenshiCurLine(bool show, gfx::Point point);

  // The optional fund-flow pane under the chart. The chart never makes one; no host
  // attaches one either (the tablet detail page wires its pane through its owner), so only
  // tests call this.
  void attachFundFlowsPane(std::shared_ptr<QZRUIFundFlowsView> pane) { fundFlows_ = std::move(pane); }
  const std::shared_ptr<QZRUIFundFlowsView>& fundFlowsPane() const { return fundFlows_; }

  // The embedded panel as a view (null when no panel class is registered).
  const std::shared_ptr<qzrHqBaseView>& priceView() const { return priceView_; }

  // ---- state
  const std::vector<qzrTrendValue>& ayTrendValues() const { return ayTrendValues_; }
  void setAyTrendValues(std::vector<qzrTrendValue> v) { ayTrendValues_ = std::move(v); }
  const std::vector<std::string>& ayTrendInfo() const { return ayTrendInfo_; }
  void setAyTrendInfo(std::vector<std::string> v) { ayTrendInfo_ = std::move(v); }
  const std::string& trendTimes() const { return trendTimes_; }
  void setTrendTimes(std::string v) { trendTimes_ = std::move(v); }
  const std::string& trendEndDate() const { return trendEndDate_; }
  void setTrendEndDate(std::string v) { trendEndDate_ = std::move(v); }
  int32_t nMaxCount() const { return nMaxCount_; }
  void setNMaxCount(int32_t v) { nMaxCount_ = v; }
  int32_t nMaxVol() const { return extremes_.nMaxVol; }
  int32_t nMaxChiCangL() const { return extremes_.nMaxChiCangL; }
  int32_t nMinChiCangL() const { return extremes_.nMinChiCangL; }
  double fYAxisWidth() const { return fYAxisWidth_; }
  bool bHide() const { return bHide_; }
  bool bPercent() const { return bPercent_; }
  void setBPercent(bool v) { bPercent_ = v; }
  bool bHideVolume() const { return bHideVolume_; }
  void setBHideVolume(bool v) { bHideVolume_ = v; }
  bool bHideFundFlows() const { return bHideFundFlows_; }
  void setBHideFundFlows(bool v) { bHideFundFlows_ = v; }
  gfx::Point TrendCursor() const { return TrendCursor_; }
  void setTrendCursor(gfx::Point p) { TrendCursor_ = p; }
  bool bTrendDrawCursor() const { return bTrendDrawCursor_; }
  void setBTrendDrawCursor(bool v) { bTrendDrawCursor_ = v; }
  int64_t TrendCursorValue() const { return TrendCursorValue_; }
  int64_t TrendCurIndex() const { return TrendCurIndex_; }
  bool bSupportTrendCursor() const { return bSupportTrendCursor_; }
  void setBSupportTrendCursor(bool v) { bSupportTrendCursor_ = v; }
  bool bShowMaxMinPrice() const { return bShowMaxMinPrice_; }
  void setBShowMaxMinPrice(bool v) { bShowMaxMinPrice_ = v; }
  bool bShowLeadLine() const { return bShowLeadLine_; }
  void setBShowLeadLine(bool v) { bShowLeadLine_ = v; }
  bool bShowAvgPriceLine() const { return bShowAvgPriceLine_; }
  void setBShowAvgPriceLine(bool v) { bShowAvgPriceLine_ = v; }
  bool bShowRightRatio() const { return bShowRightRatio_; }
  void setBShowRightRatio(bool v) { bShowRightRatio_ = v; }
  bool bHiddenTime() const { return bHiddenTime_; }
  void setBHiddenTime(bool v) { bHiddenTime_ = v; }
  bool bShowLeftPriceInSide() const { return bShowLeftPriceInSide_; }
  void setBShowLeftPriceInSide(bool v) { bShowLeftPriceInSide_ = v; }
  bool bShowTips() const { return bShowTips_; }
  void setBShowTips(bool v) { bShowTips_ = v; }
  int32_t nPriceViewWidth() const { return nPriceViewWidth_; }
  void setNPriceViewWidth(int32_t v) { nPriceViewWidth_ = v; }
  const std::shared_ptr<ui::Button>& pBtnDetail() const { return pBtnDetail_; }
  void setPBtnDetail(std::shared_ptr<ui::Button> b) { pBtnDetail_ = std::move(b); }
  const std::shared_ptr<ui::Button>& pBtnNoRights() const { return pBtnNoRights_; }
  void setPBtnNoRights(std::shared_ptr<ui::Button> b) { pBtnNoRights_ = std::move(b); }
  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  double radius() const { return radius_; }
  void setRadius(double v) { radius_ = v; }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double v) { animationDuration_ = v; }
  double pulseInterval() const { return pulseInterval_; }
  void setPulseInterval(double v) { pulseInterval_ = v; }
  bool Move() const { return Move_; }
  gfx::Rect TrendDrawRect() const { return TrendDrawRect_; }
  gfx::Rect VolParamRect() const { return VolParamRect_; }
  gfx::Rect VolDrawRect() const { return VolDrawRect_; }
  gfx::Rect PriceDrawRect() const { return PriceDrawRect_; }
  gfx::Rect FundFlowsRect() const { return FundFlowsRect_; }
  // Tests and hosts that hold a head of their own (a chart fed without the link).
  void setTrendHead(const TNewTrendHead& head) { trendHead_ = head; }
  void setExtremes(const QzrTrendExtremes& extremes) { extremes_ = extremes; }

private:
  // Whether the current stock's answers are cached (no stock: yes, as type 0).
  bool stockCached() const;
  // Queues the answer's write to the cache file of the stock it answers.
  void writeCache(const qzrNewMSParse& answer);
  // The panel made by class name, when one is registered.
  void makePricePanel();
  // Drawing helpers: the light variant (a non-zero background style), the fonts, the price
  // height of a raw price, the x of a point, a point's index clamped into the points held.
  bool lightVariant() const;
  gfx::Font axisFont() const;
  gfx::Font layoutFont() const;
  // D, the half span of the price scale around the previous close: the day's larger move
  // from it, or for a day that never moved one percent of it (two printed units at least).
  int64_t halfSpan() const;
  // The scale the head's prices print on (the shared price rule).
  qzrPriceScale headScale() const;
  double priceY(int64_t price) const;
  double pointX(int64_t index) const;
  int64_t clampedIndex(int64_t index) const;
  gfx::Color priceColor(int64_t value) const;
  // Where the cursor stands: the point under it, snapped into the points held, its x, and
  // its y (at the point's price when it has one); when that x lies on the chart, its time and
  // the time box under the volume pane; the price at its height and the price box over the
  // label column (or inside the chart's left edge).
  struct CursorPlace {
    int64_t index = 0;
    double x = 0;
    double y = 0;
    std::string time;
    std::optional<gfx::Rect> timeBox;
    int64_t value = 0;
    std::string priceText;
    gfx::Rect priceBox;
  };
  CursorPlace cursorPlace() const;
  // Whether a drawing pass draws the cursor (supported, shown, with points and a chart).
  bool cursorDrawn() const;

  std::shared_ptr<qzrHqBaseView> priceView_;
  qzrPricePanel* pricePanel_ = nullptr;  // the same object as priceView_
  std::vector<qzrTrendValue> ayTrendValues_;
  std::vector<std::string> ayTrendInfo_;
  std::string trendTimes_;
  TNewTrendHead trendHead_{};
  TNewPriceData PriceData_{};
  TNewPriceDataEx PriceDataEx_{};
  bool bHide_ = false;
  bool bPercent_ = false;
  bool bHideVolume_ = false;
  int32_t nMaxCount_ = 0;
  gfx::Point TrendCursor_;
  bool bTrendDrawCursor_ = false;
  int64_t TrendCursorValue_ = 0;
  int64_t TrendCurIndex_ = 0;
  double fYAxisWidth_ = 0;
  gfx::Rect TrendDrawRect_, VolParamRect_, VolDrawRect_, PriceDrawRect_, FundFlowsRect_;
  QzrTrendExtremes extremes_;
  int32_t qzrPriceStyle_ = 0;
  std::string trendEndDate_;
  std::shared_ptr<QZRUIFundFlowsView> fundFlows_;
  bool Move_ = false;
  // The current touch began as the second tap of a double tap: it is the owner's alone.
  bool doubleTapped_ = false;
  bool bHideFundFlows_ = false;
  gfx::Point preClickPoint_;
  bool bSupportTrendCursor_ = false, bShowMaxMinPrice_ = false, bShowLeadLine_ = false, bShowAvgPriceLine_ = false,
       bShowRightRatio_ = false, bHiddenTime_ = false, bHoriShow_ = false, bShowLeftPriceInSide_ = false,
       bShowTips_ = false;
  int32_t nPriceViewWidth_ = 0;
  std::shared_ptr<ui::Button> pBtnDetail_;
  std::shared_ptr<ui::Button> pBtnNoRights_;
  std::string nsAccount_;
  double radius_ = 0, animationDuration_ = 0, pulseInterval_ = 0;
  // Counts the live answers applied: a cache read started before one is dropped when it
  // finishes (an earlier day must not replace today's points).
  uint64_t liveGeneration_ = 0;
};
