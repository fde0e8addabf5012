// qzrUIRZRQStockHzViewController: the collateral transfer page ("担保品划转"), which the hub
// opens for 3930 and 15020 once there is a collateral-login token (or bRZRQHZLogin is off),
// and which the pre-login page puts in its own place. A margin page over qzrRZRQStockHzView;
// with bShowbottomTool the bottom buttons "确定|6801", "刷新|6802", "返回|3599".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_stock_hz_view.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQStockHzViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQStockHzViewController"; }

  // The layout, then the form's ordinary-side request (nothing without a code).
  void viewDidLoad() override;

  std::shared_ptr<qzrRZRQStockHzView> pStockHzView() const;

protected:
  std::string FixedTitle(int64_t) const override { return "担保品划转"; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override { return std::make_shared<qzrRZRQStockHzView>(); }
  std::vector<std::string> ToolBarItems() const override { return {"确定|6801", "刷新|6802", "返回|3599"}; }
};
