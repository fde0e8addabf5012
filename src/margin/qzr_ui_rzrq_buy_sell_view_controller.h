// qzrUIRZRQBuySellViewController: the margin order page. The hub opens a new one for the
// order IDs (3922-3927, 15010-15015) behind the credit-login gate, with the buy flag and the
// code of a stock record; it hosts one qzrRZRQBuySellView and opens the opposite kind with
// tool-bar tag 6804.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_buy_sell_view.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrStockInfo;

class qzrUIRZRQBuySellViewController : public qzrUIRZRQBaseViewController {
public:
  static constexpr long kOppositeTag = 6804;

  std::string className() const override { return "qzrUIRZRQBuySellViewController"; }

  // The layout again, as every appearance does.
  void viewDidAppear(bool animated) override;
  // The opposite kind (new stock record with the form's code) through the hub.
  void OnOpposite();
  // Retitles the page for the ID (title type 1), keeps the ID and the flag.
  void qzrChangeMsgType(int64_t id, bool buy);
  // contractNumber = item 1, repaymentAmount = item 2.
  void acquireInfo(const std::vector<std::string>& items);

  std::shared_ptr<qzrRZRQBuySellView> pRZRQBuySell() const;
  bool bBuyFlag() const { return bBuyFlag_; }
  void setBBuyFlag(bool v) { bBuyFlag_ = v; }
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::vector<std::string>& ayTitle() const { return ayTitle_; }
  const std::string& contractNumber() const { return contractNumber_; }
  const std::string& repaymentAmount() const { return repaymentAmount_; }
  // The record the last 6804 sent, kept while the page lives (a message holds it weakly).
  const std::shared_ptr<qzrStockInfo>& oppositeStock() const { return oppositeStock_; }

  // The hooks the hub calls by name: "setCurStockCode:", "setBBuyFlag:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override;
  int32_t TitleType() const override { return 1; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  void FormMade(qzrBaseTradeView& form) override;
  std::optional<std::string> ToolBarSet() const override { return std::string("QZRToolRZRQStockBuy"); }
  bool BottomToolOnPhoneOnly() const override { return true; }
  bool RotatesOnPad() const override { return true; }
  bool OnPageToolbarTag(ui::View& sender) override;

private:
  bool bBuyFlag_ = false;
  std::string CurStockCode_;
  std::vector<std::string> ayTitle_;
  std::string contractNumber_;
  std::string repaymentAmount_;
  std::shared_ptr<qzrStockInfo> oppositeStock_;
};
