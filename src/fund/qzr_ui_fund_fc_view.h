// qzrUIFundFCView: the graded-fund split and merge form. The customer types the six-character
// fund code; the server answers the fund's name and the customer's shareholder accounts with
// the holding on each; the customer picks an account and the direction (split "{" or merge
// "}"), enters the quantity and confirms, and the form sends the order as an exchange order
// (110) whose direction carries the split or merge code. After the order the form is
// cleared; the two directions stay.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"

class qzrUIButton;

// Tags of the form's controls.
inline constexpr int64_t kFundFCCode = 1000;
inline constexpr int64_t kFundFCAccount = 2000;
inline constexpr int64_t kFundFCDirection = 3000;
inline constexpr int64_t kFundFCName = 4000;
inline constexpr int64_t kFundFCHolding = 5000;
inline constexpr int64_t kFundFCQuantity = 7000;
inline constexpr int64_t kFundFCOk = 5001;

class qzrUIFundFCView : public qzrFundBaseTradeView, public qzrUIButtonDelegate, public qzrUIBaseViewTextDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kTableConfig = "qzrUITradeFundCF";
  static constexpr const char* kConfirmTitle = "基金拆分合并";

  qzrUIFundFCView();
  ~qzrUIFundFCView() override;
  std::string className() const override { return "qzrUIFundFCView"; }

  // The form over the whole bounds on the first non-empty frame, with the two directions
  // (the first selected); later frames resize.
  void setFrame(gfx::Rect frame) override;

  // ---- the code
  // The opener's code: shown in field 1000 by SetDefaultData and asked for.
  void setCurStockCode(const std::string& code) override { CurStockCode_ = code; }
  void SetDefaultData() override;
  // Exactly six characters typed become the code and are asked for; other lengths change
  // nothing.
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void DealWithSysTextField(ui::View&) {}

  // ---- requests and answers
  // The code's information (151), while the code has six characters.
  void OnRefresh() override;
  // A split's or merge's outcome is unknown: the held quantity shows kQzrFigureNotKnown until
  // the code's information asked again brings the server's.
  void ShowMoneyFiguresNotKnown() override;
  bool CheckInput() override;
  // The split or merge order (110) for the selected account and direction.
  void OnSend();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // Empties the code, name, accounts, holding, quantity and the code kept; the directions stay.
  void ClearData() override;

  // ---- buttons: 5001 confirms
  void OnButtonClick(qzrUIButton& button) override;

  // ---- accessors
  const std::string& CurStockCode() const { return CurStockCode_; }
  static const std::vector<std::string>& ayType();
  static const std::vector<std::string>& ayTypeData();
  const std::vector<std::string>& ayAccount() const { return ayAccount_; }
  const std::vector<std::string>& ayAccountType() const { return ayAccountType_; }
  const std::vector<std::string>& ayStockNum() const { return ayStockNum_; }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  void takeInformation(qzrNewMSParse& answer);
  // The selected account row when it lies within the accounts and their types, else -1.
  int64_t selectedAccount() const;
  // The code of the selected direction; nothing without one.
  std::optional<std::string> selectedDirection() const;

  std::string CurStockCode_;
  std::vector<std::string> ayAccount_, ayAccountType_, ayStockNum_;
};
