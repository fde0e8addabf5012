// qzrUIFoundSGOrRG: the fund subscription, purchase and redemption page (4001-4003,
// 12710-12712 from the hub; the wealth-product IDs 50122-50124 carry their texts too). It
// hosts one qzrUIFundTradeRGSGView; on a tablet it shows in the hub's pop-over at 500 x 580
// with a close button and turns with the device, on a phone it is pushed, stays upright and
// has the bottom buttons of "QZRToolTradeFundKH".
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrUIFundTradeRGSGView;

class qzrUIFoundSGOrRG : public qzrUIFundBaseViewController {
public:
  static constexpr double kPopoverWidth = 500;
  static constexpr double kPopoverHeight = 580;

  std::string className() const override { return "qzrUIFoundSGOrRG"; }

  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  std::shared_ptr<qzrUIFundTradeRGSGView> pFundTradeRGSG() const;

  // The hook the hub calls by name: "setCurStockCode:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override;
  int32_t TitleBarType() const override;
  bool TitleHasCloseButton() const override;
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
  void FormMade(qzrFundBaseTradeView& form) override;
  bool HasToolBar() const override;
  bool BottomButtonRow() const override { return true; }
  // 500 x 580 in the hub's pop-over.
  std::optional<gfx::Size> PopoverContentSize() const override;
};
