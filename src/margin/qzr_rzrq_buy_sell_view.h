// qzrRZRQBuySellView: the margin order form on the credit account, one class for the six
// kinds (ordinary buy and sell, financing buy, lending sell, buy to return, sell to repay),
// chosen by the page ID through the kind table. For the entered code it shows the name,
// the shareholder accounts with their largest quantities, the five-level bid/ask panel, the
// last price and the funds or debt that matter for the kind; it checks the input, asks for
// confirmation (or refuses a stock with a delisting notice) and sends the order (400).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "margin/qzr_rzrq_base_trade_view.h"
#include "platform/gfx/color.h"

class qzrUIVCBaseView;
class qzrUIButton;
struct qzrRZRQOrderKind;

// Tags of the margin order form's controls.
inline constexpr int64_t kRZRQAccount = 1000;
inline constexpr int64_t kRZRQCode = 2000;
inline constexpr int64_t kRZRQCodeList = 2220;
inline constexpr int64_t kRZRQPrice = 2001;
inline constexpr int64_t kRZRQVolume = 2002;
inline constexpr int64_t kRZRQCombo2020 = 2020;
inline constexpr int64_t kRZRQName = 3000;
inline constexpr int64_t kRZRQCaption1 = 4996;
inline constexpr int64_t kRZRQFunds = 4997;
inline constexpr int64_t kRZRQCaption2 = 4998;
inline constexpr int64_t kRZRQLargest = 4999;
inline constexpr int64_t kRZRQLastPrice = 5000;

class qzrRZRQBuySellView : public qzrRZRQBaseTradeView,
                           public qzrUIButtonDelegate,
                           public qzrUIDroplistViewDelegate,
                           public qzrUIBaseViewTextDelegate {
public:
  using qzrRZRQBaseTradeView::OnCommNotify;
  using qzrRZRQBaseTradeView::OnRequestData;

  // The bid/ask panel's colours: the theme's rise, fall and amount colours, and a level grey
  // that is black under the light skin, so each reads on the skin's form.
  static gfx::Color QuoteGrey();
  static gfx::Color QuoteRed();
  static gfx::Color QuoteGreen();
  static gfx::Color QuoteOrange();
  // White under the dark skin, black under the light one.
  static gfx::Color SkinTextColor();

  qzrRZRQBuySellView();
  ~qzrRZRQBuySellView() override;
  std::string className() const override { return "qzrRZRQBuySellView"; }

  // ---- layout: the form below, less the tablet tool bar while it shows; captions by kind
  void setFrame(gfx::Rect frame) override;
  bool ladderBeside() const { return ladderBeside_; }

  // ---- code entry
  void setStockCode(const std::string& code) override;
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void qzrUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView&, ui::View&) override { return true; }

  // ---- requests
  void OnRefresh() override;
  void OnInquireFund();
  void OnSendRequestData();
  // Answers of the form's latest request, by action.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- ordering
  bool CheckInput();
  void goBuySell();
  void OnSendBuySell();

  // ---- clearing
  void ClearDataWithOutCode();
  void ClearData() override;

  // ---- buttons
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(ui::View& button);

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& qzrTradeView() const { return qzrTradeView_; }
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
  const std::vector<std::string>& ayData() const { return ayData_; }
  int32_t nCurrentSel() const { return nCurrentSel_; }
  // The price step as 1 / 10^nDotValid (the form keeps the decimals; prices are ticks).
  double fMoveStep() const;
  int32_t nDotValid() const { return nDotValid_; }
  bool bBuyFlag() const { return bBuyFlag_; }
  void setBBuyFlag(bool v) { bBuyFlag_ = v; }
  int32_t nLeadTSFlag() const { return nLeadTSFlag_; }
  const std::string& nsTSInfo() const { return nsTSInfo_; }
  void setNsTSInfo(std::string v) { nsTSInfo_ = std::move(v); }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  const qzrRZRQOrderKind* kind() const;
  std::string editorText(int64_t tag) const;
  std::string orderCode() const;
  // The control the order's code comes from: field 2000, or the code list 2220.
  int64_t codeTag() const;
  int64_t selectedAccountRow() const;
  // The price field's text as ticks of the form's decimals.
  std::optional<int64_t> priceTicks() const;
  void setButton(int64_t tag, const std::string& title, const gfx::Color& color);
  void takeStockInfo(qzrNewMSParse& answer);
  void showQuotePanel(const std::string& record);
  void takeFunds402(qzrNewMSParse& answer);
  void takeFunds406(qzrNewMSParse& answer);
  void takeFunds408(qzrNewMSParse& answer);
  void takeCodeList(qzrNewMSParse& answer);
  void stepPrice(int direction);

  std::shared_ptr<qzrUIVCBaseView> qzrTradeView_;
  // The tablet form's price ladder stands beside the order fields (a form wide enough).
  bool ladderBeside_ = false;
  std::string CurStockCode_;
  std::string CurStockName_;
  std::vector<std::string> ayAccount_, ayType_, ayStockNum_;
  std::vector<std::string> ayData_;
  int32_t nCurrentSel_ = 0;
  int32_t nDotValid_ = 2;
  bool bBuyFlag_ = false;
  int32_t nLeadTSFlag_ = 1;
  std::string nsTSInfo_;
  // The price text the form's figures stand for: the price field's text when the code
  // information was last asked for (or the form cleared, or an unusable price left).
  std::string pricedFor_;
};
