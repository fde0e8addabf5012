// qzrUIStockInfoView: the third page of the phone stock detail pager, for stocks that are
// not funds. A row of tabs switches between the information list (the "信息地雷" items or
// the F10 company data of the stock), a web view with the chart F10 page, and the finance
// panel. Which tabs exist follows two configuration switches. The list and the web view are
// the web library's, made by class name (qzr_info_panels.h); a chosen row goes to the hub's
// information page (message 3602). Only the finance panel follows the refresh.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"
#include "quotes/qzr_info_panels.h"

class qzrFinanceView;

class qzrUIStockInfoView : public qzrHqBaseView, public qzrHqBaseViewDelegate, public qzrInfoListOwner {
public:
  // Tabs (button tags), in row order 信息地雷, F10, 图表F10, 财务.
  static constexpr int32_t kTabInfoMine = 4370;
  static constexpr int32_t kTabF10 = 4369;
  static constexpr int32_t kTabChartF10 = 4372;
  static constexpr int32_t kTabFinance = 4371;
  // The information list's IDs.
  static constexpr const char* kInfoMineListId = "000";
  static constexpr const char* kF10ListId = "";
  // The notice page of kinds without a chart F10 page.
  static constexpr const char* kNoticeTitle = "提示信息";
  static constexpr const char* kNoticeText = "暂无资讯内容";

  // The tags of the tabs the configuration gives, in row order.
  static std::vector<int32_t> TabTags();
  // Whether a market type has a chart F10 page (a stock type that is not an index).
  static bool HasChartF10(int32_t marketType);
  // The chart F10 address for a code from the configuration's "qzrWebF10" (its "%@" filled
  // with the escaped code); nothing without the entry.
  static std::optional<std::string> ChartF10Url(const std::string& code);
  // The notice page: the template "qzrhtmlblack" filled with the title and text, or the bare
  // text without a template.
  static std::string NoticePage();

  // The page with the pager's bounds; its views are made by the first layout.
  static std::shared_ptr<qzrUIStockInfoView> create(gfx::Rect frame);
  explicit qzrUIStockInfoView(gfx::Rect frame);
  ~qzrUIStockInfoView() override;
  std::string className() const override { return "qzrUIStockInfoView"; }

  // Tabs, then the content views under them (ignored for an empty rectangle).
  void setFrame(gfx::Rect frame) override;
  void setBtnFrame(gfx::Rect rect);
  // A tab: the content view shown, and for the list and finance tabs the stock requested.
  void OnBtnClick(ui::View* sender);
  // The chart F10 tab: OnBtnClick, then the page loaded for the stock.
  void OnBtnF10(ui::View* sender);
  // The stock; with the flag, the visible content view loads it.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // Passed to the finance panel only.
  void onSetViewRequest(bool request) override;
  // The information list's stock.
  std::shared_ptr<qzrStockInfo> GetCurrentStock() const;

  // A row chosen in its own list: hub message 3602 with the item and the list.
  void SetInfoItem(ui::View& list, const std::shared_ptr<sys::Object>& item) override;

  // ---- fields
  const std::shared_ptr<qzrFinanceView>& pFinanceView() const { return pFinanceView_; }
  // The information list as a view, and as the list it is (null when no list class is
  // registered).
  const std::shared_ptr<qzrHqBaseView>& pInfoTableView() const { return pInfoTableView_; }
  qzrInfoListPanel* infoList() const { return infoList_; }
  const std::shared_ptr<ui::View>& pF10View() const { return pF10View_; }
  qzrWebPanel* webPanel() const { return webPanel_; }
  const std::vector<std::shared_ptr<ui::Button>>& pAyButton() const { return pAyButton_; }
  ui::Button* pBtnF10() const { return pBtnF10_; }
  ui::Button* pBtnTBF10() const { return pBtnTBF10_; }
  ui::Button* pBtnXXDL() const { return pBtnXXDL_; }
  ui::Button* pBtnFinance() const { return pBtnFinance_; }
  ui::Button* tabButton(int32_t tag) const;

private:
  std::shared_ptr<qzrUIStockInfoView> self();
  void loadChartF10(const std::shared_ptr<qzrStockInfo>& stock);

  std::shared_ptr<qzrFinanceView> pFinanceView_;
  std::shared_ptr<qzrHqBaseView> pInfoTableView_;
  qzrInfoListPanel* infoList_ = nullptr;
  std::shared_ptr<ui::View> pF10View_;
  qzrWebPanel* webPanel_ = nullptr;
  std::vector<std::shared_ptr<ui::Button>> pAyButton_;
  ui::Button* pBtnF10_ = nullptr;
  ui::Button* pBtnTBF10_ = nullptr;
  ui::Button* pBtnXXDL_ = nullptr;
  ui::Button* pBtnFinance_ = nullptr;
};
