// qzrUIFundZHSGSearchViewController: the portfolio member page (4040 members, 4041 purchase).
// Under its title a one-line form shows the portfolio's name, and under that the member
// grid (qzrUIFundZHSGSearchView); its tool bar offers the detail, refresh and, for a
// purchase, "开户" until the accounts exist and "下单" after. Every layout sends the current
// request again.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "platform/sys/value.h"

class qzrUIFundZHSGSearchView;
class qzrUIVCBaseView;

class qzrUIFundZHSGSearchViewController : public QZRUIBaseViewController {
public:
  static constexpr const char* kTitle = "组合基金";
  static constexpr const char* kTableConfig = "qzrUITradeFundZHSH";
  static constexpr int32_t kTitleType = 257;
  static constexpr double kBottomHeight = 44;
  static constexpr double kPopoverWidth = 500;
  static constexpr double kPopoverHeight = 400;

  std::string className() const override { return "qzrUIFundZHSGSearchViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Title, the name form and the grid (made once), the name, the tool bar and the request.
  void LoadLayoutView() override;
  void CreateToolBar() override;
  // The view's own buttons first; 6801 then buys or opens accounts by the flag; what the
  // view did not handle goes to the base page.
  bool OnToolbarMenuClick(ui::View* sender) override;

  // The portfolio order dictionary (the hub's wParam).
  const std::optional<sys::Value>& ayFundCode() const { return ayFundCode_; }
  void setAyFundCode(std::optional<sys::Value> order) { ayFundCode_ = std::move(order); }
  // The view's flag: the tool bar is made again.
  int32_t nOpenAccountFlag() const { return nOpenAccountFlag_; }
  void setOpenAccountFlag(int32_t flag);
  void setDefaultData(const sys::Value&) {}

  const std::shared_ptr<qzrUIVCBaseView>& pView() const { return pView_; }
  const std::shared_ptr<qzrUIFundZHSGSearchView>& pSearchView() const { return pSearchView_; }

  // The hook the hub calls by name: "setAyFundCode:".
  static void registerHooks();

private:
  std::shared_ptr<qzrUIVCBaseView> pView_;
  std::shared_ptr<qzrUIFundZHSGSearchView> pSearchView_;
  std::optional<sys::Value> ayFundCode_;
  int32_t nOpenAccountFlag_ = 0;
};
