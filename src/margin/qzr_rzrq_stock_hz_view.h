// qzrRZRQStockHzView: the collateral transfer form. Shares move between the customer's
// ordinary account and the credit account ("划入信用账户" Direction "1", "划出信用账户" "2").
// The stock list comes from the side the shares leave (117 on the ordinary side under the
// collateral-login token, or 403 on the credit side); a code asks the credit side's accounts
// (429) and, with bRZRQHZLogin, the ordinary side's (151, collateral token), then the
// available quantity (117/403). The ordinary side's answers to 117 (the list) and 151 renew
// the collateral-login token. OK confirms (box 4369) and sends 430; clearing keeps the
// direction.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "margin/qzr_rzrq_base_trade_view.h"

class qzrUIVCBaseView;

class qzrRZRQStockHzView : public qzrRZRQBaseTradeView,
                           public qzrUIButtonDelegate,
                           public qzrUIDroplistViewDelegate,
                           public qzrUIBaseViewTextDelegate {
public:
  using qzrRZRQBaseTradeView::OnCommNotify;
  using qzrRZRQBaseTradeView::OnRequestData;

  // Tags of "qzrRZRQTradeStockHZ".
  static constexpr int64_t kCode = 1000;
  static constexpr int64_t kCreditAccount = 1001;
  static constexpr int64_t kOrdinaryAccount = 1002;
  static constexpr int64_t kDirection = 1003;
  static constexpr int64_t kName = 1004;
  static constexpr int64_t kAvailable = 1005;
  static constexpr int64_t kVolume = 1006;
  static constexpr int64_t kConfirmButton = 5000;
  static constexpr int64_t kClearButton = 5001;
  static constexpr int64_t kRefreshButton = 5002;
  static constexpr const char* kDefinition = "qzrRZRQTradeStockHZ";

  qzrRZRQStockHzView();
  std::string className() const override { return "qzrRZRQStockHzView"; }

  void setFrame(gfx::Rect frame) override;
  // The two directions, into the credit account chosen.
  void SetDefaultData();
  // Empties the code, both account lists, name, quantity and the amount; keeps the direction.
  void ClearData() override;
  // The stock list: 117 (ordinary side, collateral token) or 403 (credit side).
  void onInquireCCData();
  // 429: the credit side's accounts of the code.
  void OnRefresh() override;
  // A transfer's outcome is unknown: the available quantity shows kQzrFigureNotKnown until the
  // code's information asked again brings the server's.
  void ShowMoneyFiguresNotKnown() override;
  // 151: the ordinary side's accounts of the code.
  void OnRequestData() override;
  // The available quantity: 117 or 403 by the direction.
  void OnSendCCQuertStock();
  // The checks and the confirmation; NO when nothing was asked.
  bool CheckInput();
  void getAccountInfo();
  // 430.
  void OnSend();

  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // The available quantity as shown: above 100,000,000 in 亿 with four decimals (exact
  // integer arithmetic, rounded as "%.4f" rounds), else the integer.
  static std::string QuantityText(int64_t quantity);

  const std::shared_ptr<qzrUIVCBaseView>& pStockHz() const { return pStockHz_; }
  const std::string& CurStockCode() const { return CurStockCode_; }
  const std::string& CurStockName() const { return CurStockName_; }
  const std::string& CurAccount() const { return CurAccount_; }
  const std::string& CurPTAccount() const { return CurPTAccount_; }
  const std::vector<std::string>& ayXYAccount() const { return ayXYAccount_; }
  const std::vector<std::string>& ayPTAccount() const { return ayPTAccount_; }
  bool bInquireCC() const { return bInquireCC_; }
  // 0 into the credit account, 1 out of it.
  int64_t DirectionIndex() const;

protected:
  void OnConfirmed(int32_t tag) override;

private:
  void message(const std::string& text);
  // StartPos, Maxcount and StockCode of a code's request; nothing (and the message) when the
  // code is not six characters.
  std::optional<sys::Value> codeRequest();
  // Sends an ordinary-side request (tokentype "0", the collateral token when there is one).
  void sendOrdinary(const std::string& action, sys::Value fields);
  void takeStockList(qzrNewMSParse& answer, const char* codeIndex, const char* nameIndex);
  void takeQuantity(qzrNewMSParse& answer);
  bool takeName(qzrNewMSParse& answer);

  std::shared_ptr<qzrUIVCBaseView> pStockHz_;
  std::string CurStockCode_, CurStockName_, CurAccount_, CurPTAccount_;
  std::vector<std::string> pAyPicker_;
  std::vector<std::string> ayXYAccount_, ayXYType_, ayXYStockNum_;
  std::vector<std::string> ayPTAccount_, ayPTType_;
  int32_t nCurrentSel_ = 0;
  bool bInquireCC_ = false;
};
