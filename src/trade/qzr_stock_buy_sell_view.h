// qzrStockBuySellView: the order form of the ordinary trading account. The customer enters a
// stock code (or picks a held stock), chooses the shareholder account and the price type,
// enters price and quantity; the form shows the stock name, the quote ladder, the available
// funds and the largest quantity, asks for confirmation (box tag 4369) and sends the order
// (action 110) on the trading link. One class serves every order page: the page id chooses
// the form layout, the request variants, the confirmation title and the price-type codes.
// The third-board form replaces CheckInput, OnSendBuySell, ClearData and
// ClearDataWithOutCode.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_paging_view.h"
#include "platform/sys/value.h"
#include "trade/qzr_base_trade_view.h"

class qzrUIVCBaseView;
class qzrUIButton;

// The intraday chart under the form with bBuySellWithTrend, made by class name (the chart
// library lies beside this one); its price style is set through the hook below.
inline constexpr const char* kQzrOrderTrendClass = "qzrTrendView";
inline constexpr const char* kQzrOrderTrendPriceStyleHook = "setQzrPriceStyle:";

// Tags of the order form's controls.
inline constexpr int64_t kQzrOrderAccount = 1000;
inline constexpr int64_t kQzrOrderPriceType = 1001;
inline constexpr int64_t kQzrOrderCode = 2000;
inline constexpr int64_t kQzrOrderCodeList = 2220;
inline constexpr int64_t kQzrOrderPrice = 2001;
inline constexpr int64_t kQzrOrderVolume = 2002;
inline constexpr int64_t kQzrOrderSerial = 2003;
inline constexpr int64_t kQzrOrderSeat = 2004;
inline constexpr int64_t kQzrOrderName = 3000;
inline constexpr int64_t kQzrOrderLastPrice = 4998;
inline constexpr int64_t kQzrOrderTotal = 4999;
inline constexpr int64_t kQzrOrderFunds = 5000;
// The available cash while the outcome of an order is unknown.
inline constexpr const char* kQzrOrderFundsNotKnown = "--";
inline constexpr int64_t kQzrOrderLargest = 5001;
inline constexpr int64_t kQzrOrderSend = 5030;
inline constexpr int64_t kQzrOrderConfirmTag = 4369;

// What the order form asks of its page: the other side of the same kind.
class qzrStockBuySellViewDelegate {
public:
  virtual ~qzrStockBuySellViewDelegate() = default;
  virtual void pushQHView() = 0;
};

class qzrStockBuySellView : public qzrBaseTradeView,
                            public qzrUIButtonDelegate,
                            public qzrUIDroplistViewDelegate,
                            public qzrUIBaseViewTextDelegate,
                            public QZRUIMessageBoxDelegate,
                            public qzrMutilScrollViewDelegate,
                            public qzrHqBaseViewDelegate {
public:
  using qzrBaseTradeView::OnCommNotify;
  using qzrBaseTradeView::OnRequestData;
  using ui::AlertViewDelegate::clickedButtonAtIndex;

  qzrStockBuySellView() = default;
  ~qzrStockBuySellView() override;
  std::string className() const override { return "qzrStockBuySellView"; }

  // The page-definition name of a page id, side and device.
  static std::string TableConfigFor(int64_t pageId, bool buy, bool pad);
  // The market name of an account type (letter case ignored); other types unchanged.
  static std::string transType2Content(const std::string& type);
  // The price-type codes and names of an account type's market.
  static std::vector<std::string> TransTypeCodes(const std::string& type);
  static std::vector<std::string> TransTypeNames(const std::string& type);

  // ---- layout
  void setFrame(gfx::Rect frame) override;
  // The intraday chart, when there is one, takes the current code and name and requests.
  void requestTrend();
  void qzrMutilPageViewDidAppear(int64_t) override {}

  // ---- clearing (overridable for the third-board form)
  virtual void ClearDataWithOutCode();
  void ClearData() override;
  void clearUnusedData();

  // ---- code entry and controls
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void qzrUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void setAppointmentSerial(const std::string& text);
  void setTradeUnit(const std::string& text);
  void setStockCode(const std::string& code) override;
  void setCanChange(bool v) { bCanChange_ = v; }

  // ---- requests and answers
  void OnRefresh() override;
  virtual void transferType() {}
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  bool wantsRefreshTicks() const override { return true; }
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // An order's outcome is unknown: the available cash shown is from before it, so it shows
  // kQzrOrderFundsNotKnown until a stock-information answer brings the server's figure.
  void OnMoneyResultUnknown(qzrMoneyKind kind) override;
  void DealWithBuySell(qzrNewMSParse& answer);
  void OnRequestStockData();
  void OnFenXiang(const std::string& remark, const sys::Value& record);

  // ---- ordering (overridable for the third-board form)
  virtual bool CheckInput();
  void goBuySell();
  virtual void OnSendBuySell();

  // ---- buttons, lists and boxes
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(ui::View& button);
  void SetTransType(const std::string& type, int64_t index);
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView&, ui::View&) override { return true; }
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& qzrTradeView() const { return qzrTradeView_; }
  // With bBuySellWithTrend: the five-level panel, the pager and the chart (else null).
  const std::shared_ptr<qzrUIVCBaseView>& qzrWudangView() const { return qzrWudangView_; }
  const std::shared_ptr<qzrMutilScrollView>& qzrPageView() const { return qzrPageView_; }
  const std::shared_ptr<qzrHqBaseView>& qzrTrend() const { return qzrTrend_; }
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::string& CurStockName() const { return CurStockName_; }
  const std::vector<std::string>& ayAccount() const { return ayAccount_; }
  const std::vector<std::string>& ayType() const { return ayType_; }
  const std::vector<std::string>& ayStockNum() const { return ayStockNum_; }
  const std::vector<std::string>& ayTransType() const { return ayTransType_; }
  int64_t nAccountIndex() const { return nAccountIndex_; }
  float fMoveStep() const { return fMoveStep_; }
  int32_t nDotValid() const { return nDotValid_; }
  bool bBuyFlag() const { return bBuyFlag_; }
  void setBBuyFlag(bool v) { bBuyFlag_ = v; }
  int32_t nLeadTSFlag() const { return nLeadTSFlag_; }
  const std::string& nsTSInfo() const { return nsTSInfo_; }
  void setNsTSInfo(std::string v) { nsTSInfo_ = std::move(v); }
  const std::string& nsNewPrice() const { return nsNewPrice_; }
  bool bCanChange() const { return bCanChange_; }
  std::shared_ptr<qzrStockBuySellViewDelegate> qzrStockDelegate() const { return stockDelegate_.lock(); }
  void setQzrStockDelegate(std::weak_ptr<qzrStockBuySellViewDelegate> d) { stockDelegate_ = std::move(d); }

protected:
  // The code an order is for: field 2000 when the form has it, else CurStockCode.
  std::string orderCode() const;
  // The selected account row when it lies within ayAccount and ayType, else -1.
  int64_t selectedAccountRow() const;
  std::string editorText(int64_t tag) const;
  // Whether the selected price type is a market type (the price field says "市价委托").
  bool marketPriceSelected() const;
  // The message for the first price or quantity that breaks the input rules (the price only
  // for a limit order), or nothing.
  std::optional<std::string> orderInputMessage(const std::string& price, const std::string& volume) const;
  // The price field's value written with nDotValid decimals.
  std::string formatPrice(double value) const;
  void setPriceField(const std::string& text, bool notify = false);
  gfx::Color quoteColor(double value, double reference) const;
  gfx::Color defaultQuoteColor() const;

private:
  void fillFromStockAnswer(qzrNewMSParse& answer);
  void fillHeldStocks(qzrNewMSParse& answer);
  std::string priceTypeForRequest() const;
  void stepPrice(int direction);
  void setQuoteButton(int64_t tag, const std::string& title, const gfx::Color& color);

  void layoutTrendPager(gfx::Rect frame, bool toolBar);
  // The view holding the quote buttons: the five-level panel with the chart, else the form.
  qzrUIVCBaseView* quoteButtonsView() const;

  std::shared_ptr<qzrUIVCBaseView> qzrTradeView_;
  std::shared_ptr<qzrUIVCBaseView> qzrWudangView_;
  std::shared_ptr<qzrMutilScrollView> qzrPageView_;
  std::shared_ptr<qzrHqBaseView> qzrTrend_;
  std::string CurStockCode_;
  std::string CurStockName_;
  std::vector<std::string> ayAccount_, ayType_, ayTypeContent_, ayStockNum_, ayTransType_;
  int64_t nAccountIndex_ = -1;
  float fMoveStep_ = 0.01f;
  int32_t nDotValid_ = 2;
  bool bBuyFlag_ = false;
  int32_t nLeadTSFlag_ = 1;
  std::string nsTSInfo_;
  std::string nsNewPrice_;
  // The price text the form's figures stand for: the price field's text when the stock
  // information was last asked for (or the form cleared, or an unusable price left).
  std::string pricedFor_;
  bool bCanChange_ = true;
  std::weak_ptr<qzrStockBuySellViewDelegate> stockDelegate_;
};
