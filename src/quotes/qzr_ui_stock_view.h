// qzrUIStockView: the body of the phone stock detail page. A looping pager of the stock's
// pages with its own page marks, over a 20-point index ticker. Ordinary stocks get three
// pages (intraday "F", K-line "K", information "I"); off-exchange funds get the K-line page
// alone. Only the page in view follows the quote link's refresh and is requested; the other
// pages just hold the stock until they come into view. The pages' requests for a history
// day, a quick trade or a renamed stock go on to the pager's own owner (the detail page).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_paging_view.h"
#include "platform/gfx/geometry.h"

class qzrScrollIndexView;
class qzrUITrendView_iphone;
class qzrUITechView_iphone;
class qzrUIStockInfoView;

class qzrUIStockView : public qzrHqBaseView, public qzrHqBaseViewDelegate, public qzrMutilScrollViewDelegate {
public:
  static constexpr double kTickerHeight = 20;
  // Page-mark keys and their images (normal, selected).
  static constexpr const char* kTrendKey = "F";
  static constexpr const char* kTechKey = "K";
  static constexpr const char* kInfoKey = "I";
  static constexpr const char* kTrendImage = "qzrPage_Trend";
  static constexpr const char* kTrendSelImage = "qzrPage_TrendSel";
  static constexpr const char* kTechImage = "qzrPage_Tech";
  static constexpr const char* kTechSelImage = "qzrPage_TechSel";
  static constexpr const char* kInfoImage = "qzrPage_F10";
  static constexpr const char* kInfoSelImage = "qzrPage_F10Sel";
  // The one-time help over the K-line page, by screen mode.
  static constexpr const char* kTechHelperImage = "qzr_TechHelper@2x.png";
  static constexpr const char* kTechHelperTallImage = "qzr_TechHelper-568h@2x.png";

  // The pager, laid out in the frame (its pages are made by the first non-empty layout).
  static std::shared_ptr<qzrUIStockView> create(gfx::Rect frame);
  explicit qzrUIStockView(gfx::Rect frame);
  ~qzrUIStockView() override;
  std::string className() const override { return "qzrUIStockView"; }

  // Ignored for an empty rectangle. Ticker at the bottom (made, registered and requested
  // once), the three pages made once, the pager above the ticker.
  void setFrame(gfx::Rect frame) override;
  // A new stock: the pages rebuilt on the first stock and between fund and non-fund; the
  // page in view (every page for a fund) requested, the others given the stock only; the
  // ticker follows the stock's market. The flag is not read.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // Rebuilds the page array and the page marks for the current stock.
  void CheckViewShowWithStockCode();
  // The page in view gets the flag, every other page NO; the ticker gets the flag.
  void onSetViewRequest(bool request) override;
  // The page in view's stock; none when the index is outside the pages.
  std::shared_ptr<qzrStockInfo> GetCurrentStock() const;
  // Whether the page in view is the K-line page.
  bool isTechView() const;

  // ---- pager
  // A page came into view: it joins the refresh (the others leave), the K-line page offers
  // its one-time help, and the page asks for the stock.
  void qzrMutilPageViewDidAppear(int64_t page) override;
  // A page went out of view: it leaves the refresh.
  void qzrMutilPageViewDidDisappear(int64_t page);

  // ---- owner of the pages: passed on to this view's owner
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  void qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                 const std::string& nsHisDate) override;
  void qzrQuickBuySell(qzrHqBaseView& view, int32_t kind) override;

  // ---- fields
  const std::vector<std::shared_ptr<qzrHqBaseView>>& pAyViews() const { return pAyViews_; }
  const std::shared_ptr<qzrMutilScrollView>& pMutilViews() const { return pMutilViews_; }
  int64_t nCurrentIndex() const { return nCurrentIndex_; }
  void setNCurrentIndex(int64_t v) { nCurrentIndex_ = v; }
  const std::shared_ptr<qzrScrollIndexView>& pScrollIndex() const { return pScrollIndex_; }
  bool hasNoAddBtn() const { return hasNoAddBtn_; }
  void setHasNoAddBtn(bool v) { hasNoAddBtn_ = v; }
  const std::shared_ptr<qzrUITrendView_iphone>& pTrendView() const { return pTrendView_; }
  const std::shared_ptr<qzrUITechView_iphone>& pTechView() const { return pTechView_; }
  const std::shared_ptr<qzrUIStockInfoView>& pInfoView() const { return pInfoView_; }

private:
  // The page array and the looping pager with its own page marks, owned by this view.
  void initPager();
  std::shared_ptr<qzrHqBaseViewDelegate> asOwner();
  gfx::Rect pagerRect() const;
  // Makes the pages that are missing, with this view's bounds.
  void makePages();
  // The page at an index of the page array; null outside it.
  qzrHqBaseView* pageAt(int64_t index) const;

  std::vector<std::shared_ptr<qzrHqBaseView>> pAyViews_;
  std::shared_ptr<qzrMutilScrollView> pMutilViews_;
  int64_t nCurrentIndex_ = 0;
  std::shared_ptr<qzrScrollIndexView> pScrollIndex_;
  bool hasNoAddBtn_ = false;
  std::shared_ptr<qzrUITrendView_iphone> pTrendView_;
  std::shared_ptr<qzrUITechView_iphone> pTechView_;
  std::shared_ptr<qzrUIStockInfoView> pInfoView_;
};
