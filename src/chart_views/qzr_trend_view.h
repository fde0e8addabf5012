// qzrTrendView: the intraday trend chart of one stock, data side. It asks the quote link for
// the day's minutes (action 20109), first the whole day and then, on every refresh tick,
// from the last minute held on (that minute comes again with its newer values), merges
// every answer into its points, keeps the last whole day of a cached market type in a
// cache file, and feeds the embedded price panel with the answer's quote records.
//
// Made by create(frame): the chart joins the quote link's listeners after construction and
// leaves them in removeFromSuperview or onSetViewRequest(NO), taking its panel along.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart_views/qzr_price_panel.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_trend_points.h"
#include "controls/qzr_control_contract.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"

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
  int32_t nMaxVol() const { return extremes_.nMaxVol; }
  int32_t nMaxChiCangL() const { return extremes_.nMaxChiCangL; }
  int32_t nMinChiCangL() const { return extremes_.nMinChiCangL; }
  double fYAxisWidth() const { return fYAxisWidth_; }
  bool bHide() const { return bHide_; }
  bool bPercent() const { return bPercent_; }
  bool bHideVolume() const { return bHideVolume_; }
  void setBHideVolume(bool v) { bHideVolume_ = v; }
  bool bHideFundFlows() const { return bHideFundFlows_; }
  void setBHideFundFlows(bool v) { bHideFundFlows_ = v; }
  gfx::Point TrendCursor() const { return TrendCursor_; }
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

private:
  // Whether the current stock's answers are cached (no stock: yes, as type 0).
  bool stockCached() const;
  // Queues the answer's write to the cache file of the stock it answers.
  void writeCache(const qzrNewMSParse& answer);
  // The panel made by class name, when one is registered.
  void makePricePanel();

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
  QzrTrendExtremes extremes_;
  int32_t qzrPriceStyle_ = 0;
  std::string trendEndDate_;
  std::shared_ptr<QZRUIFundFlowsView> fundFlows_;
  bool Move_ = false;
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
