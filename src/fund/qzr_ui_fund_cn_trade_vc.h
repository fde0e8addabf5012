// qzrUIFundCNTradeVC: the on-exchange fund subscription, purchase and redemption page (4004-4006,
// 12720-12722 from the hub; the money-market IDs carry their texts too). It hosts one
// qzrUIFundCNTradeView under an ordinary title bar on every device, with the bottom buttons
// of "QZRToolTradeFundKH" when the configuration shows the bottom tool bar; the form shows the
// opener's code and asks for it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrUIFundCNTradeView;

class qzrUIFundCNTradeVC : public qzrUIFundBaseViewController {
public:
  std::string className() const override { return "qzrUIFundCNTradeVC"; }

  std::shared_ptr<qzrUIFundCNTradeView> pFundTradeCN() const;

  // The hook the hub calls by name: "setCurStockCode:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override;
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
};
