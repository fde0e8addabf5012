// QZRUIStockDetailView: the stock detail panel of the tablet quote page. For one stock: a
// title row (name and code, the own-stock button and the action buttons the market type
// allows), the intraday or the K-line chart, a 250-point column at the right with the price
// panel, the tick list or the finance panel chosen by a three-way tab control, and the
// bottom pane with news, fund flows or large orders. The panel owns both charts: it feeds the
// price panel from their quote records, lines the fund-flow chart up with the trend chart,
// relays cursor moves between them, and passes history requests on to the page.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_trend_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view.h"
#include "quotes/qzr_detail_view.h"
#include "quotes/qzr_finance_view.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_ui_bottom_set_view.h"

// The market-type groups of the panel's action buttons.
enum class qzrDetailButtonGroup { Stock, Fund, Other };
qzrDetailButtonGroup qzrDetailButtonGroupOf(int32_t marketType);

class QZRUIStockDetailView : public QZRUIBaseView, public qzrHqBaseViewDelegate {
public:
  static constexpr double kRightColumnWidth = 250;
  static constexpr double kTitleRowHeight = 40;
  static constexpr double kTabHeight = 30;
  static constexpr double kBottomPaneHeight = 210;
  static constexpr long kTagName = 4132;
  static constexpr long kTagOwnStock = 4133;
  // Messages of the action buttons.
  static constexpr int64_t kMsgAlert = 3701;
  static constexpr int64_t kMsgF9 = 3608;
  static constexpr int64_t kMsgF10 = 3607;
  static constexpr int64_t kMsgBuy = 12310;
  static constexpr int64_t kMsgSell = 12311;
  static constexpr int64_t kMsgArticle = 3602;

  static std::shared_ptr<QZRUIStockDetailView> create(gfx::Rect frame);
  // Empty name and code, no views yet; use create().
  explicit QZRUIStockDetailView(gfx::Rect frame);
  ~QZRUIStockDetailView() override;
  std::string className() const override { return "QZRUIStockDetailView"; }

  // Lays the panel out in its bounds, making its views on the first call; ignores an empty
  // rect.
  void setFrame(gfx::Rect frame) override;
  // Shows a stock (nothing without a code): title row, action buttons by market type, and
  // requests for the views on show only.
  void SetStockCode(const std::shared_ptr<qzrStockInfo>& stock);
  // Passed to the charts, the right column and the bottom pane.
  void onSetViewRequest(bool request);
  // The tab control of the right column: 0 price panel, 1 tick list, 2 finance panel.
  void segmentAction(ui::SegmentedControl* control);
  // Switches between the trend and the K-line chart and retitles the button.
  void OnKLine();
  // The same switch, the button title left as it is.
  void ChangeHQView(ui::View* sender);
  // Adds the stock to the own stocks or removes it.
  void OnDelOrAddUserStock();
  // The action buttons: their messages with a stock holding only the code.
  void OnYuJing();
  void OnF9();
  void OnF10();
  // A long press on the F10 button: the F10 item viewer of the stock (class
  // "qzrStockF10ViewController", made by name) in a pop-over of the top page; nothing
  // without a code or without that class.
  void OnF10Items();
  void OnBuy();
  void OnSell();
  // Lays the visible action buttons out right to left against the rect's right edge.
  void setButtonFrame(gfx::Rect rect);
  // An article chosen in the bottom pane: hub 3602 with the item and the pane.
  void SetInfoItem(ui::View& sender, const std::shared_ptr<sys::Object>& item);

  // ---- chart owner
  void UpdateData(qzrHqBaseView& view) override;
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  void qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                 const std::string& nsHisDate) override;
  void qzrhqView_MaxCount(qzrHqBaseView& view, int32_t count, int32_t leftWidth) override;
  void MoveFenshiCurLine(gfx::Point point) override;
  void ShowFenshiCurLine(bool show, gfx::Point point) override;
  void MoveZJLXCurLine(gfx::Point point) override;
  void ShowZJLXCurLine(bool show, gfx::Point point) override;

  // ---- views and state
  const std::string& m_nsStockName() const { return m_nsStockName_; }
  ui::View* m_pTitleView() const { return m_pTitleView_.get(); }
  qzrTrendView* m_pTrendView() const { return m_pTrendView_.get(); }
  qzrTechView* m_pTechView() const { return m_pTechView_.get(); }
  qzrDetailView* m_pDetailView() const { return m_pDetailView_.get(); }
  qzrPriceView* m_pRightView() const { return m_pRightView_.get(); }
  QZRUIBottomSetView* m_pBottomView() const { return m_pBottomView_.get(); }
  ui::SegmentedControl* segmentControl() const { return segmentControl_.get(); }
  qzrFinanceView* pFinanceView() const { return pFinanceView_.get(); }
  ui::Button* pBtnYuJing() const { return pBtnYuJing_.get(); }
  ui::Button* pBtnF9() const { return pBtnF9_.get(); }
  ui::Button* pBtnF10() const { return pBtnF10_.get(); }
  ui::Button* pBtnBuy() const { return pBtnBuy_.get(); }
  ui::Button* pBtnSell() const { return pBtnSell_.get(); }
  ui::Button* pBtnKLine() const { return pBtnKLine_.get(); }
  // The action buttons in layout order (the last visible one is the rightmost).
  const std::vector<std::shared_ptr<ui::Button>>& ayBtn() const { return ayBtn_; }

private:
  std::shared_ptr<QZRUIStockDetailView> self();
  std::shared_ptr<qzrHqBaseViewDelegate> asOwner();
  void LayoutWithTitleView(gfx::Rect rect);
  void makeTitleRow(gfx::Rect rect);
  std::shared_ptr<ui::Button> makeActionButton(const char* title, void (QZRUIStockDetailView::*action)());
  void switchCharts(bool retitle);
  void sendAction(int64_t msg);
  void showOwnStockImage(bool own);

  std::string m_nsStockName_;
  std::shared_ptr<ui::View> m_pTitleView_;
  std::shared_ptr<qzrTrendView> m_pTrendView_;
  std::shared_ptr<qzrTechView> m_pTechView_;
  std::shared_ptr<qzrDetailView> m_pDetailView_;
  std::shared_ptr<qzrPriceView> m_pRightView_;
  std::shared_ptr<QZRUIBottomSetView> m_pBottomView_;
  std::shared_ptr<ui::SegmentedControl> segmentControl_;
  std::shared_ptr<qzrFinanceView> pFinanceView_;
  std::shared_ptr<ui::Button> pBtnYuJing_, pBtnF9_, pBtnF10_, pBtnBuy_, pBtnSell_, pBtnKLine_;
  std::vector<std::shared_ptr<ui::Button>> ayBtn_;
};
