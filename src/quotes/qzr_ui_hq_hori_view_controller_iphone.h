// qzrUIHQHoriViewController_iphone: the phone page shown while the device is held sideways
// on a stock (hub 3311 / 3312 / 12052 / 12055). A stock title bar over a full-width K-line
// chart; the title bar's arrows step through the list the stock came from (the detail
// page's list forms) without recording recent stocks. View kind 1 gives the chart the stock
// and its requests; view kind 0 (an intraday chart this page does not build) shows the
// chart area only. Turning the device upright closes the page and brings the bottom bar
// back. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_paging_view.h"
#include "platform/sys/param.h"
#include "quotes/qzr_stock_list_context.h"

class qzrTechView;
class qzrTrendView;

class qzrUIHQHoriViewController_iphone : public QZRUIBaseViewController,
                                         public qzrHqBaseViewDelegate,
                                         public qzrMutilScrollViewDelegate {
public:
  static constexpr const char* kClassName = "qzrUIHQHoriViewController_iphone";
  static constexpr int32_t kTitleType = 8209;
  static constexpr double kDefaultToolBarHeight = 54;

  // Hides the bottom bar when pushed.
  qzrUIHQHoriViewController_iphone();
  ~qzrUIHQHoriViewController_iphone() override;
  std::string className() const override { return kClassName; }

  // A given stock becomes the page's; with a code the title shows it and, in view kind 1,
  // the chart joins the refresh and asks for it (the flag is not read).
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request);
  void setPListView(const sys::Param& list);
  const qzrStockListContext& listContext() const { return list_; }

  // ---- title-bar arrows
  void OnBtnPreStock(ui::View* sender) override;
  void OnBtnNextStock(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;

  // ---- pager (not made by this page; the calls do nothing without one)
  void qzrMutilPageViewDidAppear(int64_t page) override;
  void qzrMutilPageViewDidDisappear(int64_t page);

  // No tool bar, no "more" menu.
  void CreateToolBar() override {}
  void OnMore() override {}
  void qzrNineGridView_clickCellData(ui::View*, int64_t) override {}

  // ---- page protocol
  void viewDidLoad() override;
  // The chart follows the refresh in view kind 1; a help overlay on screen goes.
  void viewWillAppear(bool animated) override;
  // A device already in landscape lays the page out for it.
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }
  // YES for landscape; asked for upright while in landscape, the page closes and asks the
  // device to turn upright.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // Upright from landscape: the bottom bar back, the page closed. Otherwise the landscape
  // layout.
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
  // Landscape: the landscape layout (the base's layout is the upright page's).
  void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
  // The page area, view and content frames for landscape, then the layout.
  void layoutForLandscape();

  // ---- fields
  int32_t viewkind() const { return viewkind_; }
  void setViewKind(int32_t kind) { viewkind_ = kind; }
  const std::shared_ptr<qzrTechView>& techView() const { return techView_; }
  const std::shared_ptr<qzrTrendView>& trendView() const { return trendView_; }
  const std::shared_ptr<qzrMutilScrollView>& pMutilViews() const { return pMutilViews_; }
  void setPMutilViews(std::shared_ptr<qzrMutilScrollView> v) { pMutilViews_ = std::move(v); }
  const std::vector<std::shared_ptr<ui::View>>& pAyViews() const { return pAyViews_; }
  void setPAyViews(std::vector<std::shared_ptr<ui::View>> v) { pAyViews_ = std::move(v); }

private:
  // Closes the page on the way back upright.
  void closeForUpright();

  int32_t viewkind_ = 0;
  std::shared_ptr<qzrTrendView> trendView_;
  std::shared_ptr<qzrTechView> techView_;
  qzrStockListContext list_;
  std::shared_ptr<qzrMutilScrollView> pMutilViews_;
  std::vector<std::shared_ptr<ui::View>> pAyViews_;
};

// The class and the setters the hub calls on it.
void qzrRegisterHQHoriPageClass();
