// qzrUIStockBuySellViewController: the buy/sell page. The hub opens it for the order ids
// (3803, 3804, 12310, 12311, 12319) after the trade-login gate, with the buy flag and the
// code of a stock that can be ordered; it hosts one order form per side and switches sides
// by opening the other order page (tool-bar tag 6804).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_stock_buy_sell_view.h"

class qzrUIStockBuySellViewController : public QZRUIBaseViewController, public qzrStockBuySellViewDelegate {
public:
  qzrUIStockBuySellViewController() = default;
  std::string className() const override { return "qzrUIStockBuySellViewController"; }

  // Phone: lays out when loaded; tablet: when about to appear.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Ends with OnRequestData.
  void viewDidAppear(bool animated) override;
  // Title by page id (type 257; a tablet 4096 with a close button), the form below it (made
  // once per side), the title view in front.
  void LoadLayoutView() override;
  // With a code: the form cleared, given the code and asked; without one only cleared.
  void OnRequestData();
  // The page has no tool bar of its own.
  void CreateToolBar() override {}
  bool OnToolbarMenuClick(ui::View* sender) override;
  // The other side of the same stock: 3804 when buying, 3803 when selling (lParam 1).
  void pushQHView() override;
  // A push's refresh: passed on to the form when the form answers it by name (the order form
  // does not; a form of another kind may).
  void qzrRefreshData();
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  bool bBuyFlag() const { return bBuyFlag_; }
  void setBBuyFlag(bool v);
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::shared_ptr<qzrStockBuySellView>& pStockBuySell() const { return pStockBuySell_; }

  // The hooks called by name: "setCurStockCode:", "setBBuyFlag:", "OnRequestData" (the hub)
  // and "qzrRefreshData" (a push).
  static void registerHooks();

private:
  std::shared_ptr<qzrStockBuySellView> pStockBuySell_;
  bool bBuyFlag_ = false;
  bool rebuild_ = false;
  std::string CurStockCode_;
};
