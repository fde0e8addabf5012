// qzrUIFundZHSGSearchViewController: the portfolio member page (4040 members, 4041 purchase).
// Its one-line form shows the portfolio's name over the member grid
// (qzrUIFundZHSGSearchView); its tool bar offers the detail, refresh and, for a purchase,
// "开户" until the accounts exist and "下单" after.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fund/qzr_ui_fund_zh_grid_page.h"
#include "platform/sys/value.h"

class qzrUIFundZHSGSearchView;

class qzrUIFundZHSGSearchViewController : public qzrUIFundZHGridPage {
public:
  static constexpr const char* kTitle = "组合基金";
  static constexpr const char* kTableConfig = "qzrUITradeFundZHSH";

  std::string className() const override { return "qzrUIFundZHSGSearchViewController"; }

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

  std::shared_ptr<qzrUIFundZHSGSearchView> pSearchView() const;

  // The hook the hub calls by name: "setAyFundCode:".
  static void registerHooks();

protected:
  std::string FixedTitle() const override { return kTitle; }
  std::string FormTableConfig() const override { return kTableConfig; }
  double FormTop(double titleHeight) const override { return titleHeight + 5; }
  std::vector<std::string> ToolBarItems() const override;
  std::shared_ptr<qzrUIFundSearchView> MakeGridView() override;
  // Text field 1000 shows the portfolio's name.
  void LaidOut() override;

private:
  std::optional<sys::Value> ayFundCode_;
  int32_t nOpenAccountFlag_ = 0;
};
