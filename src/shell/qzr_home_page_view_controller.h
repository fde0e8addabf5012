// qzrHomePageViewController_iphone: the phone home page (tab page 0x10001): under the title
// bar the one-line ranking strip, the function grid of "QZRMainGrid" and the news box, which
// can take the whole page below the title. No tool bar; its "more" panel shows the cells of
// "QZRToolbarMoreSys".
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "shell/qzr_home_page_info_view.h"
#include "shell/qzr_nine_grid_view.h"

class qzrHomePageViewController_iphone : public QZRUIBaseViewController,
                                         public qzrNineGridViewDelegate,
                                         public qzrHqBaseViewDelegate,
                                         public qzrHomePageInfoViewDelegate {
public:
  static constexpr double kReportHeight = 48;
  static constexpr double kGridHeight = 150;
  static constexpr int32_t kTitleType = 258;

  qzrHomePageViewController_iphone();
  ~qzrHomePageViewController_iphone() override;
  std::string className() const override { return "qzrHomePageViewController_iphone"; }

  void viewDidLoad() override;
  // Title bar, ranking strip, grid and news box: made on the first call, re-framed after.
  void CreateSigleView();
  void LoadLayoutView() override { CreateSigleView(); }
  void CreateToolBar() override {}
  // The news box requests again after a disappearance; the strip refreshes while visible.
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // A grid cell: its message ID with no stock.
  // The grid's cell choice; the page's own overload (by message ID) stays callable.
  using QZRUIBaseViewController::qzrNineGridView_clickCellData;
  void qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) override;
  // A ranking row: the stock detail page (3300) of the stock.
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  // The news box over the whole page below the title, or back under the grid; animated.
  void qzrHomePageInfoView_fullscreen(qzrHomePageInfoView& box, bool full) override;
  // A full-screen news box back to its normal place (the home tab chosen again).
  void setInfoViewFrame();
  // Toggles the "more" panel with the cells of "QZRToolbarMoreSys".
  void OnMore() override;

  const std::shared_ptr<qzrHqBaseView>& pReportPageView() const { return pReportPageView_; }
  const std::shared_ptr<qzrUINineGridView>& pNineGridView() const { return pNineGridView_; }
  const std::shared_ptr<qzrHomePageInfoView>& pInfoTableView() const { return pInfoTableView_; }
  bool bLoad() const { return bLoad_; }
  bool bIsFull() const { return bIsFull_; }

private:
  // The news box's frame for bIsFull.
  gfx::Rect infoBoxFrame() const;

  std::shared_ptr<qzrHqBaseView> pReportPageView_;
  std::shared_ptr<qzrUINineGridView> pNineGridView_;
  std::shared_ptr<qzrHomePageInfoView> pInfoTableView_;
  bool bLoad_ = false;
  bool bIsFull_ = false;
};

// The tab bar's call when the home tab is chosen again ("setInfoViewFrame").
void qzrRegisterHomePageHooks();
