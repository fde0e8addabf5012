// qzrUIFundCFVC: the graded-fund split and merge page (4022 from the hub). It hosts one
// qzrUIFundFCView under the title "基金合并拆分" (the strings table's name of 4022 first),
// with the bottom buttons of "QZRToolTradeFundKH" when the configuration shows the bottom
// tool bar. The opener's fund code is shown in the form and asked for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrUIFundFCView;

class qzrUIFundCFVC : public qzrUIFundBaseViewController {
public:
  static constexpr const char* kTitle = "基金合并拆分";

  std::string className() const override { return "qzrUIFundCFVC"; }

  std::shared_ptr<qzrUIFundFCView> pFundTradeCF() const;
  // Any orientation on a tablet, portrait on a phone.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // The hook the hub calls by name: "setCurStockCode:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t) const override { return kTitle; }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
};
