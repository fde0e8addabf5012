// qzrUIFundZHGridPage: the base of the portfolio pages with a grid, the member page (4040,
// 4041) and the redemption page (4037). Under the title bar a one-line form (the
// portfolio's name, or the drop list of portfolios), under it the page's grid view, and 44
// points at the bottom for the row of trade buttons; in the hub's pop-over on a tablet the
// page is 500 x 400. Every layout makes the tool bar and sends the view's request again (the
// page base lays out again on rotation and theme change).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"

class qzrUIFundSearchView;
class qzrUIVCBaseView;

class qzrUIFundZHGridPage : public QZRUIBaseViewController {
public:
  static constexpr int32_t kTitleType = 257;
  static constexpr double kBottomHeight = 44;
  static constexpr double kPopoverWidth = 500;
  static constexpr double kPopoverHeight = 400;
  // The one-line form's portfolio control.
  static constexpr int64_t kGroupTag = 1000;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Title, the grid view and the one-line form (each made once; the form again at a new
  // width), the title bar in front, the tool bar, the view's request.
  void LoadLayoutView() override;
  // The page's items as a row of trade buttons; a tap goes to OnToolbarMenuClick.
  void CreateToolBar() override;

  const std::shared_ptr<qzrUIVCBaseView>& pView() const { return pView_; }

protected:
  // ---- what a page states
  virtual std::string FixedTitle() const = 0;
  // The text the title bar shows.
  virtual std::string TitleBarText(const std::string& title) const { return title; }
  virtual std::string FormTableConfig() const = 0;
  // The one-line form's top below the title bar of that height.
  virtual double FormTop(double titleHeight) const = 0;
  virtual std::vector<std::string> ToolBarItems() const = 0;
  // The grid view (the base gives it its frame and adds it).
  virtual std::shared_ptr<qzrUIFundSearchView> MakeGridView() = 0;
  // A new one-line form is in the page; then every layout.
  virtual void FormMade(qzrUIVCBaseView& form) {}
  virtual void LaidOut() {}

  std::shared_ptr<qzrUIFundSearchView> gridView_;
  std::shared_ptr<qzrUIVCBaseView> pView_;
};
