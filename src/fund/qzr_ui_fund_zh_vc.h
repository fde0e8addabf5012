// qzrUIFundZHVC: the fund conversion page (4021, 12714 from the hub). It hosts one
// qzrFundZHView under a title bar that always reads "基金转换", with the bottom buttons of
// "QZRToolTradeFundKH" when the configuration shows the bottom tool bar. The opener's fund
// code stays with the page: the form starts from the holdings list.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrFundZHView;

class qzrUIFundZHVC : public qzrUIFundBaseViewController {
public:
  static constexpr const char* kTitle = "基金转换";

  std::string className() const override { return "qzrUIFundZHVC"; }

  std::shared_ptr<qzrFundZHView> pFundTradeZH() const;

  // The hook the hub calls by name: "setCurStockCode:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override { return kTitle; }
  std::string TitleBarText(const std::string&) const override { return kTitle; }
  bool FormTakesMsgType() const override { return false; }
  bool FormTakesPreset() const override { return false; }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
};
