// qzrUITrendView_iphone: the first page of the phone stock detail pager. A quote header at
// the top, a row of tab buttons under it and one content view at a time: the intraday trend
// chart ("分时"), the tick list ("明细"), the price distribution ("分价") or the large-order
// monitor, which only shows after the system login. Under the trend chart a bar of four
// quick-trade buttons can sit. Only the visible content view joins the quote link's refresh
// and is requested; the header is filled from the answers of the visible view (and asks by
// itself only while the large orders show, whose answers carry no quote record).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"

class qzrTrendView;
class qzrQuoteView;
class qzrDetailView;
class qzrLargeMonitorView;
class qzrFenJiaView;

class qzrUITrendView_iphone : public qzrHqBaseView, public qzrHqBaseViewDelegate {
public:
  // Tabs (button tags) and the content view each shows.
  static constexpr int32_t kTabTrend = 13107;
  static constexpr int32_t kTabDetail = 13108;
  static constexpr int32_t kTabLargeOrders = 13109;  // no button in the row; behind the system login
  static constexpr int32_t kTabFenJia = 13111;
  // Quick-trade kinds (button tags).
  static constexpr int32_t kTradeBuy = 16384;
  static constexpr int32_t kTradeSell = 16385;
  static constexpr int32_t kTradeCancel = 16386;
  static constexpr int32_t kTradeHoldings = 16388;
  static constexpr double kHeaderHeight = 60;
  static constexpr double kTabRowHeight = 32;
  static constexpr double kTradeBarHeight = 32;

  // Market types with the tab row: below 70, 210, 211, and the 0x1000 group.
  static bool IsTabType(int32_t marketType);
  // Types whose stock the trend chart's answers may rename (the page adopts the chart's).
  static bool IsAdoptionType(int32_t marketType);

  // The page with the pager's bounds; its views are made by the first layout.
  static std::shared_ptr<qzrUITrendView_iphone> create(gfx::Rect frame);
  explicit qzrUITrendView_iphone(gfx::Rect frame);
  ~qzrUITrendView_iphone() override;
  std::string className() const override { return "qzrUITrendView_iphone"; }

  // Header, tab row, content rectangle, trend chart, trade bar and the other content views
  // (ignored for an empty rectangle).
  void setFrame(gfx::Rect frame) override;
  // The tab row in the rectangle; buttons are made for tab types only.
  void setBtnFrame(gfx::Rect rect);
  // The quick-trade bar under the chart's rectangle.
  void setTradeBtn(gfx::Rect chartRect);
  // A new stock (nothing for none or one without a code): layout, the forced trend view of
  // types without tabs, the header, and each content view by whether it is visible.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // The visible content view joins the refresh with the flag; the header only with the large
  // orders shown.
  void onSetViewRequest(bool request) override;

  // A tab: switch to it, then request the stock.
  void OnBtnClick(ui::View* sender);
  // Switches the visible content view (the large orders first pass the system login).
  void setTrendView(ui::View* button);
  // A quick-trade button: the owner's qzrQuickBuySell with the button's tag.
  void onTradeClick(ui::View* sender);
  // From the system login page after a login: message ID 0 (the one this view handed the
  // gate) brings back the tab button that asked for it.
  void OnDealLoginSucc(int64_t msgId, const sys::Param& wParam, const sys::Param& lParam);

  // The trend chart's stock; none without a chart.
  std::shared_ptr<qzrStockInfo> GetCurrentStock() const;

  // ---- owner of the views it holds
  void UpdateData(qzrHqBaseView& view) override;
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  void qzrhqView_AddOrDelStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;

  // ---- fields
  const std::shared_ptr<qzrTrendView>& pTrendView() const { return pTrendView_; }
  const std::shared_ptr<qzrQuoteView>& pQuoteView() const { return pQuoteView_; }
  const std::shared_ptr<qzrDetailView>& pDetailView() const { return pDetailView_; }
  const std::shared_ptr<qzrLargeMonitorView>& pLargInfoView() const { return pLargInfoView_; }
  const std::shared_ptr<qzrFenJiaView>& pFenJiaView() const { return pFenJiaView_; }
  const std::vector<std::shared_ptr<ui::Button>>& pAyBtn() const { return pAyBtn_; }
  bool hasNoAddBtn() const { return hasNoAddBtn_; }
  void setHasNoAddBtn(bool v) { hasNoAddBtn_ = v; }
  int32_t nStockType() const { return nStockType_; }
  void setNStockType(int32_t v) { nStockType_ = v; }

  // The tab button of a tag in the row (null when not made).
  ui::Button* tabButton(int32_t tag) const;
  // The quick-trade button of a kind (null when not made).
  ui::Button* tradeButton(int32_t kind) const;

private:
  std::shared_ptr<qzrUITrendView_iphone> self();
  int32_t stockType() const;
  bool tradeBarShown() const;
  // The content views with the tab each belongs to.
  std::vector<std::pair<qzrHqBaseView*, int32_t>> contentViews() const;
  // Shows the content view of the tab and hides the others.
  void showContent(int32_t tag);
  bool largeOrdersVisible() const;

  std::shared_ptr<qzrTrendView> pTrendView_;
  std::shared_ptr<qzrQuoteView> pQuoteView_;
  std::shared_ptr<qzrDetailView> pDetailView_;
  std::shared_ptr<qzrLargeMonitorView> pLargInfoView_;
  std::shared_ptr<qzrFenJiaView> pFenJiaView_;
  std::vector<std::shared_ptr<ui::Button>> pAyBtn_;
  std::vector<std::shared_ptr<ui::Button>> tradeButtons_;
  bool hasNoAddBtn_ = false;
  int32_t nStockType_ = 0;
};

// The system login page calls the view back by name ("OnDealLoginSucc:wParam_:lParam_:").
void qzrRegisterTrendPageHooks();
