// qzrUIFundCNTradeView: the on-exchange (and money-market) fund order form. The customer types
// the six-character code; the server answers the fund's name, the customer's shareholder
// accounts with their types and holdings, the usable money and the price; the customer picks
// an account, enters the amount (shares on a redemption), confirms, and the form sends the
// order for the account on the trading link. The page ID chooses captions and actions.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"

class qzrUIVCBaseView;
class qzrUIButton;
class qzrStockInfo;
struct qzrFundCNKind;

// Tags of the form's controls.
inline constexpr int64_t kFundCNCode = 1000;
inline constexpr int64_t kFundCNAccount = 2000;
inline constexpr int64_t kFundCNAmount = 3000;
inline constexpr int64_t kFundCNName = 4000;
inline constexpr int64_t kFundCNUsable = 5000;
inline constexpr int64_t kFundCNAmountCaption = 6000;
inline constexpr int64_t kFundCNUsableCaption = 6001;
inline constexpr int64_t kFundCNPrice = 7000;
inline constexpr int64_t kFundCNOk = 10000;
inline constexpr int64_t kFundCNOkLower = 5001;
inline constexpr int64_t kFundCNClearAndBack = 10001;
inline constexpr int64_t kFundCNBack = 10002;

class qzrUIFundCNTradeView : public qzrFundBaseTradeView,
                             public qzrUIButtonDelegate,
                             public qzrUIDroplistViewDelegate,
                             public qzrUIBaseViewTextDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kTableConfig = "qzrUITradeFundCN";
  // The cell of the net value, hidden on purchase and redemption.
  static constexpr const char* kNetValueCell = "QZRJJJZ";

  qzrUIFundCNTradeView();
  ~qzrUIFundCNTradeView() override;
  std::string className() const override { return "qzrUIFundCNTradeView"; }

  // ---- layout: the form made on the first non-empty frame (less the tablet tool bar while
  // it shows); later frames resize
  void setFrame(gfx::Rect frame) override;

  // ---- the code
  // The code the page hands over; SetDefaultData shows it and asks for its information.
  void setCurStockCode(const std::string& code) override { CurStockCode_ = code; }
  // Captions by ID (once), then the preset: pStock's code and name, else the handed code.
  void SetDefaultData() override;
  void setStockCode(const std::string& code) override;
  void DealWithStockCode(const std::string& code);
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  // Value change of field 1000: the text becomes the code, asked for at six characters.
  void inputFieldDidChangeValue(ui::View& field);
  // End of system editing: nothing.
  void DealWithSysTextField(ui::View&) {}

  // ---- requests and answers
  void OnRefresh() override;
  // An order's outcome is unknown: the usable cash (or, redeeming, the usable shares) shows
  // kQzrFigureNotKnown until the code's information asked again brings the server's.
  void ShowMoneyFiguresNotKnown() override;
  bool CheckInput() override;
  void OnSend();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- clearing
  void ClearData() override;
  void ClearDataWithOutCode();

  // ---- buttons
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(int64_t tag);

  // ---- accessors
  const std::string& CurStockCode() const { return CurStockCode_; }
  const std::shared_ptr<qzrStockInfo>& pStock() const { return pStock_; }
  void setPStock(std::shared_ptr<qzrStockInfo> stock) { pStock_ = std::move(stock); }
  const std::vector<std::string>& ayAccount() const { return ayAccount_; }
  const std::vector<std::string>& ayType() const { return ayType_; }
  const std::vector<std::string>& ayStockNum() const { return ayStockNum_; }

protected:
  void OnConfirmed(int32_t tag) override;
  bool FundRefreshAndClear() const override { return true; }

private:
  const qzrFundCNKind* kind() const;
  // Where the tool bar confirms, the amount row's 委托 is hidden and the amount field takes
  // its room; run again after each rebuild of the form, which shows the button again.
  void FitAmountRow();
  // The selected account row when it lies within ayAccount and ayType, else -1.
  int64_t selectedAccount() const;
  void takeInformation(qzrNewMSParse& answer);

  std::string CurStockCode_;
  std::shared_ptr<qzrStockInfo> pStock_;
  std::vector<std::string> ayAccount_, ayType_, ayStockNum_;
  bool captionsSet_ = false;
};
