// QZRUIBottomSetView: the bottom pane of the tablet stock detail panel. A row of buttons
// chosen by the stock's market type switches between the stock's news list, its fund-flow
// chart and its large-order monitor; only the view on show is asked for data when the
// stock changes. The news list is made by class name (it lives in the web library); the
// other two are made on first use. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart_views/qzr_fund_flows_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "quotes/qzr_info_panels.h"
#include "quotes/qzr_large_monitor_view.h"

class QZRUIBottomSetView : public QZRUIBaseView, public qzrHqBaseViewDelegate, public qzrInfoListOwner {
public:
  // Button kinds; a button's tag is kButtonTagBase + kind.
  enum Kind { kNews = 0, kShBBD = 1, kSzBBD = 2, kFundFlows = 3, kLargeOrders = 4 };
  static constexpr long kButtonTagBase = 200;
  static constexpr double kButtonRowHeight = 36;
  static constexpr double kButtonWidth = 100;
  // The information list ID of a stock's news.
  static constexpr const char* kNewsListId = "000";

  static std::shared_ptr<QZRUIBottomSetView> create(gfx::Rect frame);
  // Empty current and previous stocks; use create().
  explicit QZRUIBottomSetView(gfx::Rect frame);
  ~QZRUIBottomSetView() override;
  std::string className() const override { return "QZRUIBottomSetView"; }

  // Lays out the news list (made once), the fund-flow chart and the large-order monitor
  // (when made) under the button row, and the row's background; ignores an empty rect.
  void setFrame(gfx::Rect frame) override;
  // A new stock: nothing without a code or for the current code; else only the view on
  // show is served, then the button row is rebuilt when the market type asks for it.
  void SetStock(const std::shared_ptr<qzrStockInfo>& stock);
  // The button row for the current stock (see the rules in the source).
  void GreatButtonArray();
  // The kind of a button title; -1 for any other title.
  static int GetViewTypeByBtnName(std::string_view title);
  // A button of the row: shows the view of its kind.
  void OnButton(ui::View* sender);
  // Passed to the news list, the fund-flow chart and the large-order monitor.
  void onSetViewRequest(bool request);

  // A row chosen in the news list: the article page (hub 3602) with the item and the list.
  void SetInfoItem(ui::View& list, const std::shared_ptr<sys::Object>& item) override;
  // Fund-flow chart cursor, passed on to the owner (the detail panel).
  void MoveFenshiCurLine(gfx::Point point) override;
  void ShowFenshiCurLine(bool show, gfx::Point point) override;

  // ---- state
  qzrHqBaseView* pInfoView() const { return pInfoView_.get(); }
  QZRUIFundFlowsView* pFundFlowsView() const { return pFundFlowsView_.get(); }
  qzrLargeMonitorView* pLargeView() const { return pLargeView_.get(); }
  const std::shared_ptr<qzrStockInfo>& pStock() const { return pStock_; }
  const std::shared_ptr<qzrStockInfo>& pPreStock() const { return pPreStock_; }
  ui::ImageView* uImageView() const { return uImageView_.get(); }
  // The buttons of the row, left to right.
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  int32_t nMaxCount() const { return nMaxCount_; }
  // The trend chart's point count and price-axis width; an existing fund-flow chart takes
  // them at once, so it lines up with the trend chart above it.
  void setNMaxCount(int32_t count);
  float fLeftWidth() const { return fLeftWidth_; }
  void setFLeftWidth(float width);

private:
  std::shared_ptr<QZRUIBottomSetView> self();
  gfx::Rect contentFrame() const;
  void makeNewsList();
  void showOnly(ui::View* shown);
  // Shows one of the charts made on first use, asked for the current stock.
  void showRequested(qzrHqBaseView& view, bool asksWhenShown);
  static bool visible(const ui::View* view) { return view && !view->isHidden(); }

  std::shared_ptr<qzrHqBaseView> pInfoView_;
  qzrInfoListPanel* infoList_ = nullptr;  // pInfoView_ as the information-list interface
  std::shared_ptr<QZRUIFundFlowsView> pFundFlowsView_;
  std::shared_ptr<qzrLargeMonitorView> pLargeView_;
  std::shared_ptr<qzrStockInfo> pPreStock_;
  std::shared_ptr<qzrStockInfo> pStock_;
  std::shared_ptr<ui::ImageView> uImageView_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  bool rowBuilt_ = false;
  int32_t nMaxCount_ = 0;
  float fLeftWidth_ = 0;
};
