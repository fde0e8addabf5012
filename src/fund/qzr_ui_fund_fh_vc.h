// qzrUIFundFHVC: the dividend-mode page (4015, 12713 and 4035 from the hub, pushed on every
// device). It hosts one qzrUIFundFHView under a title bar that always reads "分红设置", with
// the bottom buttons of "QZRToolTradeFundKH" when the configuration shows the bottom tool
// bar. The fund record 4035 hands over is kept by the page; the form does not preselect it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrUIFundFHView;
class qzrStockInfo;

class qzrUIFundFHVC : public qzrUIFundBaseViewController {
public:
  static constexpr const char* kTitle = "分红设置";

  std::string className() const override { return "qzrUIFundFHVC"; }

  std::shared_ptr<qzrUIFundFHView> pFundFhView() const;
  const std::shared_ptr<qzrStockInfo>& pStock() const { return pStock_; }
  void setPStock(std::shared_ptr<qzrStockInfo> stock) { pStock_ = std::move(stock); }

  // The hook the hub calls by name: "setPStock:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override { return kTitle; }
  std::string TitleBarText(const std::string&) const override { return kTitle; }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;

private:
  std::shared_ptr<qzrStockInfo> pStock_;
};
