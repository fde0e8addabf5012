// qzrRZRQCrashRetuen: the direct securities return form of the credit account. For the code
// typed (six characters) it asks the stock's information for a return (429): the name, the
// credit shareholder accounts and the returnable quantity; it checks the quantity, always
// asks for confirmation and sends the return (422). It also narrows the returnable quantity
// to the smaller of the available holding (403) and the stock's debt (408) when a caller
// starts that with OnInquireFund; the holding maximum is kept as an integer and only shown
// in "亿" above 100,000,000.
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

// Tags of the securities return form's controls.
inline constexpr int64_t kRZRQReturnAccount = 1000;
inline constexpr int64_t kRZRQReturnCode = 1001;
inline constexpr int64_t kRZRQReturnable = 1002;
inline constexpr int64_t kRZRQReturnVolume = 1003;
inline constexpr int64_t kRZRQReturnName = 1004;

// A holding maximum as shown: the integer, or above 100,000,000 in "亿" with four decimals
// (rounded), made from the integer.
std::string qzrRZRQFormatMaxReturn(int64_t quantity);

class qzrRZRQCrashRetuen : public qzrRZRQBaseTradeView, public qzrUIButtonDelegate, public qzrUIBaseViewTextDelegate {
public:
  using qzrRZRQBaseTradeView::OnCommNotify;
  using qzrRZRQBaseTradeView::OnRequestData;

  qzrRZRQCrashRetuen();
  ~qzrRZRQCrashRetuen() override;
  std::string className() const override { return "qzrRZRQCrashRetuen"; }

  // The form over the full bounds, the tablet trade tool bar's area included; the bar stays
  // in front so that its buttons take taps.
  void setFrame(gfx::Rect frame) override;

  // ---- code entry
  void setStockCode(const std::string& code) override;
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void inputFieldDidChangeValue(ui::View& control, const std::string& text) { qzrUIBaseView_textchange(control, text); }
  void ClearData() override;

  // ---- requests
  // The stock's information for a return (429).
  void OnRefresh() override;
  // A return's outcome is unknown: the returnable quantity shows kQzrFigureNotKnown until the
  // stock's information asked again brings the server's.
  void ShowMoneyFiguresNotKnown() override;
  // The holdings (403), then the debt (408), narrow the returnable quantity.
  void OnInquireFund();
  void OnrequestMaxReturn();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- returning
  // YES when the confirmation was shown.
  bool CheckInput();
  // The return (422).
  void OnSend();

  // ---- buttons: 6801 (after the page-definition check: the confirmation), 6802, 6803
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(ui::View&) {}

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& pCrashReturn() const { return pCrashReturn_; }
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::string& CurStockName() const { return CurStockName_; }
  void setCurStockName(std::string v) { CurStockName_ = std::move(v); }
  const std::vector<std::string>& ayAccount() const { return ayAccount_; }
  void setAyAccount(std::vector<std::string> v) { ayAccount_ = std::move(v); }
  const std::vector<std::string>& ayType() const { return ayType_; }
  void setAyType(std::vector<std::string> v) { ayType_ = std::move(v); }
  const std::vector<std::string>& ayStockNum() const { return ayStockNum_; }
  void setAyStockNum(std::vector<std::string> v) { ayStockNum_ = std::move(v); }
  // The holding maximum of the last matching holdings answer (0 at creation) and its text.
  int64_t nMaxReturn() const { return nMaxReturn_; }
  void setNMaxReturn(int64_t v) { nMaxReturn_ = v; }
  std::string nsMaxReturn() const { return qzrRZRQFormatMaxReturn(nMaxReturn_); }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  std::string editorText(int64_t tag) const;
  // The selected account row within both arrays, else -1.
  int64_t selectedAccountRow() const;
  // The request of an action for the current code (at least 6 characters).
  void sendForCode(const char* action, bool returnInfo);
  void takeStockInfo(qzrNewMSParse& answer);
  void takeHoldings(qzrNewMSParse& answer);
  void takeDebt(qzrNewMSParse& answer);

  std::shared_ptr<qzrUIVCBaseView> pCrashReturn_;
  std::string CurStockCode_;
  std::string CurStockName_;
  std::vector<std::string> ayAccount_, ayType_, ayStockNum_;
  int64_t nMaxReturn_ = 0;
};
