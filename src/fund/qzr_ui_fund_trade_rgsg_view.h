// qzrUIFundTradeRGSGView: the fund subscription, purchase and redemption form (and the same
// for wealth products), chosen by the page ID. The fund is picked from the server's list or
// typed as a six-character code; the form shows its name, state, net value and the usable
// money or shares, asks for the amount, confirms and sends the order on the trading link.
// Under the brand "北沐云行客" it also keeps the fund's and the customer's risk levels. A
// subscription or purchase that does not suit the customer's assessed level is refused before
// its confirmation (qzr_fund_suitability.h).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"

class qzrUIVCBaseView;
class qzrUIButton;
struct qzrFundRGSGKind;

// Tags of the form's controls.
inline constexpr int64_t kFundRGSGCode = 1000;
inline constexpr int64_t kFundRGSGName = 2000;
inline constexpr int64_t kFundRGSGState = 3000;
inline constexpr int64_t kFundRGSGPrice = 4000;
inline constexpr int64_t kFundRGSGList = 5000;
inline constexpr int64_t kFundRGSGListCaption = 5001;
inline constexpr int64_t kFundRGSGUsable = 6000;
inline constexpr int64_t kFundRGSGAmountCaption = 7000;
inline constexpr int64_t kFundRGSGAmount = 8000;
inline constexpr int64_t kFundRGSGUsableCaption = 1010;
inline constexpr int64_t kFundRGSGSpare = 9000;
inline constexpr int64_t kFundRGSGOk = 10000;
inline constexpr int64_t kFundRGSGBack = 10001;

class qzrUIFundTradeRGSGView : public qzrFundBaseTradeView,
                               public qzrUIButtonDelegate,
                               public qzrUIDroplistViewDelegate,
                               public qzrUIBaseViewTextDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  // The page definitions.
  static constexpr const char* kTableConfig = "qzrUITradeFundRGSG";
  static constexpr const char* kTableConfigFull = "qzrUITradeFundRGSGFull";
  // The brand whose forms ask for the risk levels.
  static constexpr const char* kRiskBrand = "北沐云行客";

  qzrUIFundTradeRGSGView();
  ~qzrUIFundTradeRGSGView() override;
  std::string className() const override { return "qzrUIFundTradeRGSGView"; }

  // ---- layout: the form made on the first non-empty frame (less the tablet tool bar while
  // it shows), the cells of redemption hidden, the captions of the ID; later frames resize
  void setFrame(gfx::Rect frame) override;

  // ---- the code
  void setCurStockCode(const std::string& code) override { CurStockCode_ = code; }
  void SetDefaultData() override;
  void setStockCode(const std::string& code) override;
  void DealWithStockCode(const std::optional<std::string>& code);
  // Value change of field 1000 (as the text change's handling of the code).
  void inputFieldDidChangeValue(ui::View& field);
  // End of system editing of field 1000: its text becomes the code and is asked for.
  void DealWithSysTextField(ui::View& field);
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;

  // ---- the drop list 5000
  void qzrDroplistViewBeginShowData(qzrUIDroplistView& list) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;

  // ---- requests
  void OnRefresh() override;
  // An order's outcome is unknown: the usable cash (or, redeeming, the usable shares) shows
  // kQzrFigureNotKnown until the fund's information asked again brings the server's.
  void ShowMoneyFiguresNotKnown() override;
  void OnSendRequest();
  void fundCustomerInqireLevel();
  bool CheckInput() override;
  void OnSendBuySell();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- clearing
  void ClearData() override;
  void ClearDataEx();

  // ---- buttons
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(int64_t tag);

  // YES when the fund's risk level does not suit the customer's.
  static bool fundRisk(double fundLevel, double customerLevel);

  // ---- accessors
  const std::string& CurStockCode() const { return CurStockCode_; }
  const std::string& nsJJGSCode() const { return nsJJGSCode_; }
  const std::vector<std::map<std::string, std::string>>& ayFundData() const { return ayFundData_; }
  bool isFullWidth() const { return isFullWidth_; }
  void setIsFullWidth(bool v) { isFullWidth_ = v; }
  float nKHFXJB() const { return nKHFXJB_; }
  const std::string& KHFXJB() const { return KHFXJB_; }
  float nRiskLevel() const { return nRiskLevel_; }
  const std::string& RiskLevel() const { return RiskLevel_; }

protected:
  void OnConfirmed(int32_t tag) override;
  bool FundRefreshAndClear() const override { return true; }

private:
  const qzrFundRGSGKind* kind() const;
  bool riskBrand() const;
  void takeInformation(qzrNewMSParse& answer);
  void takeFundRisk(qzrNewMSParse& answer);
  void takeCustomerRisk(qzrNewMSParse& answer);
  void takeList(qzrNewMSParse& answer);

  std::string CurStockCode_;
  std::string nsJJGSCode_;
  std::vector<std::map<std::string, std::string>> ayFundData_;
  bool isFullWidth_ = false;
  float nKHFXJB_ = -1.0f;
  std::string KHFXJB_;
  float nRiskLevel_ = -1.0f;
  std::string RiskLevel_;
  // The code of the last fund information taken and the fund's risk level it named (empty:
  // none), for the suitability gate before a subscription or purchase is confirmed.
  std::string suitabilityCode_;
  std::string suitabilityLevel_;
};
