// QZRUIFundDTKHVC: the fixed-investment plan page (4024 opens a plan, 4039 changes one). It
// hosts one qzrUIFundDTKHView under the title "基金定投开户" or "基金定投修改" (unless the
// strings table names the ID), with the bottom buttons of "QZRToolTradeFundKH" when the
// configuration shows the bottom tool bar. The opener's plan dictionary (the query grid's
// row) goes to the form, and its "qzrJJDM" is the fund the form starts with.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"
#include "platform/sys/value.h"

class qzrUIFundDTKHView;

class QZRUIFundDTKHVC : public qzrUIFundBaseViewController {
public:
  std::string className() const override { return "QZRUIFundDTKHVC"; }

  std::shared_ptr<qzrUIFundDTKHView> pFundTradeDTKH() const;
  // The plan dictionary (field pDefaultDataDict): nothing for a plan opened without one.
  const std::optional<sys::Value>& pDefaultDateDict() const { return pDefaultDataDict_; }
  void setPDefaultDateDict(std::optional<sys::Value> dict) { pDefaultDataDict_ = std::move(dict); }

  // A tablet turns to any orientation, a phone only to portrait.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // The hook the hub calls by name: "setPDefaultDateDict:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override;
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;

private:
  std::optional<sys::Value> pDefaultDataDict_;
};
