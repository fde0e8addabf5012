// qzrUIRZRQFundReturnViewController: the direct cash repayment page. The hub opens a new one
// for 3928 and 15017 behind the credit-login gate; it hosts one qzrRZRQFundReturn and asks
// the debts as soon as it is built.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_fund_return.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrRZRQBuySellView;

class qzrUIRZRQFundReturnViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQFundReturnViewController"; }

  // The base (with the layout), then the debt query of the form.
  void viewDidLoad() override;

  std::shared_ptr<qzrRZRQFundReturn> pFundReturn() const;

  // Fields the page keeps for its callers; nothing here fills them.
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::string& CurStockName() const { return CurStockName_; }
  void setCurStockName(std::string v) { CurStockName_ = std::move(v); }
  bool bBuyFlag() const { return bBuyFlag_; }
  void setBBuyFlag(bool v) { bBuyFlag_ = v; }
  const std::weak_ptr<qzrRZRQBuySellView>& pBuySellView() const { return pBuySellView_; }
  void setPBuySellView(std::weak_ptr<qzrRZRQBuySellView> v) { pBuySellView_ = std::move(v); }
  const std::string& contractNumber() const { return contractNumber_; }
  void setContractNumber(std::string v) { contractNumber_ = std::move(v); }
  const std::string& repaymentAmount() const { return repaymentAmount_; }
  void setRepaymentAmount(std::string v) { repaymentAmount_ = std::move(v); }
  const std::string& backDate() const { return backDate_; }
  void setBackDate(std::string v) { backDate_ = std::move(v); }
  const std::string& debitBalance() const { return debitBalance_; }
  void setDebitBalance(std::string v) { debitBalance_ = std::move(v); }
  const std::string& debitInterest() const { return debitInterest_; }
  void setDebitInterest(std::string v) { debitInterest_ = std::move(v); }
  const std::string& debitType() const { return debitType_; }
  void setDebitType(std::string v) { debitType_ = std::move(v); }

protected:
  std::string FixedTitle(int64_t) const override { return "直接还款"; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  std::vector<std::string> ToolBarItems() const override { return {"确定|6801", "刷新|6802", "返回|3599"}; }

private:
  std::string CurStockCode_, CurStockName_;
  bool bBuyFlag_ = false;
  std::weak_ptr<qzrRZRQBuySellView> pBuySellView_;
  std::string contractNumber_, repaymentAmount_, backDate_, debitBalance_, debitInterest_, debitType_;
};
