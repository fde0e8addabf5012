// qzrUIFoundHKVC: the fund account opening page (4014 and 12715 from the hub, pushed on
// every device). It hosts one qzrUIFundKHView: with a company named by the opener (code and
// name, as the risk check hands them) it offers only that one, otherwise the form asks the
// server's company list. Titled "基金开户" ("青岚开户" for 50132); any orientation on a
// tablet, portrait on a phone.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrUIFundKHView;

class qzrUIFoundHKVC : public qzrUIFundBaseViewController {
public:
  std::string className() const override { return "qzrUIFoundHKVC"; }

  std::shared_ptr<qzrUIFundKHView> pFundKhView() const;
  const std::string& nsJJGSDM() const { return nsJJGSDM_; }
  void setNsJJGSDM(std::string v) { nsJJGSDM_ = std::move(v); }
  const std::string& nsJJGSMC() const { return nsJJGSMC_; }
  void setNsJJGSMC(std::string v) { nsJJGSMC_ = std::move(v); }
  int64_t nReturn() const { return nReturn_; }
  void setNReturn(int64_t v) { nReturn_ = v; }

  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // The setters the hub calls by name: "setNsJJGSDM:", "setNsJJGSMC:", "setNReturn:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override { return id == 50132 ? "青岚开户" : "基金开户"; }
  // The form gets the named company or asks the list itself (FormMade).
  bool FormTakesPreset() const override { return false; }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
  void FormMade(qzrFundBaseTradeView& form) override;

private:
  std::string nsJJGSDM_, nsJJGSMC_;
  int64_t nReturn_ = 0;
};
