// qzrRZRQFundReturn: the direct cash repayment form of the credit account. It asks the
// account's debts (406) as soon as its page is built, shows the financing debt, its interest
// and the directly repayable amount of the first debt row with the currencies of all rows,
// checks the amount (whole cents, at least 0.01), asks for confirmation and sends the
// repayment (421); a success clears the amount and asks the debts again.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "margin/qzr_rzrq_base_trade_view.h"

class qzrUIVCBaseView;
class qzrUIButton;

// Tags of the cash repayment form's controls.
inline constexpr int64_t kRZRQRepayCurrency = 1000;
inline constexpr int64_t kRZRQRepayDebt = 2000;
inline constexpr int64_t kRZRQRepayInterest = 2001;
inline constexpr int64_t kRZRQRepayable = 2002;
inline constexpr int64_t kRZRQRepayAmount = 2003;

class qzrRZRQFundReturn : public qzrRZRQBaseTradeView, public qzrUIButtonDelegate {
public:
  using qzrRZRQBaseTradeView::OnCommNotify;
  using qzrRZRQBaseTradeView::OnRequestData;

  qzrRZRQFundReturn();
  ~qzrRZRQFundReturn() override;
  std::string className() const override { return "qzrRZRQFundReturn"; }

  // The form below, less the tablet trade tool bar while it shows.
  void setFrame(gfx::Rect frame) override;

  void SetDefaultData() {}
  // Empties the amount.
  void ClearData() override;
  // The debt query (406).
  void OnRequestData() override;
  // After a repayment whose outcome was unknown: the debts again.
  void OnMoneyLinkBack(qzrMoneyKind kind) override;
  // A repayment's outcome is unknown: the debt, the interest and the amount that can be repaid
  // show kQzrFigureNotKnown until the debts asked again come.
  void ShowMoneyFiguresNotKnown() override;
  // YES when the amount is valid; otherwise "还款金额输入不正确!" is shown.
  bool CheckInput();
  // NO: the confirmation; YES: the repayment (421).
  void OnSend(bool send);
  // Shows debt row i (when there is one).
  void setSelectData(int32_t row);
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // 6801 (when the amount is valid) and 6802; NO otherwise.
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(ui::View&) {}

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& pFundReturn() const { return pFundReturn_; }
  const std::vector<std::vector<std::string>>& pAyData() const { return pAyData_; }
  void setPAyData(std::vector<std::vector<std::string>> rows) { pAyData_ = std::move(rows); }
  int32_t nCurrentSelect() const { return nCurrentSelect_; }
  int32_t nDBBLIndex() const { return nDBBLIndex_; }
  int32_t nFZZJEIndex() const { return nFZZJEIndex_; }
  int32_t nFZJEIndex() const { return nFZJEIndex_; }
  int32_t nFZLXIndex() const { return nFZLXIndex_; }
  int32_t nZJHKIndex() const { return nZJHKIndex_; }
  int32_t nRZRQIndex() const { return nRZRQIndex_; }
  int32_t nFareDebitIndex() const { return nFareDebitIndex_; }
  int32_t nOtherDebitIndex() const { return nOtherDebitIndex_; }
  int32_t nCreditBalanceIndex() const { return nCreditBalanceIndex_; }
  int32_t nFinanceDebitIndex() const { return nFinanceDebitIndex_; }
  int32_t nMoneyTypeIndex() const { return nMoneyTypeIndex_; }
  int32_t nMoneyNameIndex() const { return nMoneyNameIndex_; }
  int32_t nKZCDBIndex() const { return nKZCDBIndex_; }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  std::string editorText(int64_t tag) const;
  void takeDebts(qzrNewMSParse& answer);

  std::shared_ptr<qzrUIVCBaseView> pFundReturn_;
  int32_t nDBBLIndex_ = -1, nFZZJEIndex_ = -1, nFZJEIndex_ = -1, nFZLXIndex_ = -1, nZJHKIndex_ = -1, nRZRQIndex_ = -1,
          nFareDebitIndex_ = -1, nOtherDebitIndex_ = -1, nCreditBalanceIndex_ = -1, nFinanceDebitIndex_ = -1,
          nMoneyTypeIndex_ = -1, nMoneyNameIndex_ = -1, nKZCDBIndex_ = -1;
  int32_t nCurrentSelect_ = 0;
  std::vector<std::vector<std::string>> pAyData_;
};
