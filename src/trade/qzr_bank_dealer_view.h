// qzrBankDealerView: the bank transfer form. One form serves every transfer kind: bank to
// securities, securities to bank, the bank balance and (for a customer with several fund
// accounts) a transfer between two of them. The kind chooses the page definition, the rows
// shown, the checks, the confirmation text and the request, which the login record's
// transfer model (qzrCardBankTransform) builds. The amount is read as decimal text (two
// decimals at most) and handed to the model as a decimal; the passwords reach only the
// request and the in-memory model, and the editors are emptied after every answer and when
// the form leaves its window.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_more_accounts_query.h"
#include "trade/qzr_trade_confirm_box.h"

class qzrCardBankTransform;
class qzrUIVCBaseView;

// Tags of the bank transfer definitions.
inline constexpr int64_t kQzrBankCurrencyList = 1000;
inline constexpr int64_t kQzrBankBankList = 1001;
inline constexpr int64_t kQzrBankInAccountList = 1002;
inline constexpr int64_t kQzrBankOutAccountList = 1003;
inline constexpr int64_t kQzrBankAmount = 2000;
inline constexpr int64_t kQzrBankBankPassword = 2001;
inline constexpr int64_t kQzrBankFundsPassword = 2002;
inline constexpr int64_t kQzrBankAvailable = 3000;
inline constexpr int64_t kQzrBankFundAccount = 3001;
inline constexpr int64_t kQzrBankOK = 4000;
inline constexpr int32_t kQzrBankConfirmTag = 4369;
// What a transfer between the customer's own accounts says when fewer than two are listed.
inline constexpr const char* kQzrBankTwoAccountsNeeded = "资金内转需要两个资金账号，可选的资金账号不足两个！";
// What a multi-bank form shows while it asks the customer's further fund accounts, and says
// when that question fails without words of the server's.
inline constexpr const char* kQzrBankAccountsAsking = "正在查询资金账号，请稍候";
inline constexpr const char* kQzrBankAccountsUnknown = "资金账号查询失败，请稍后再试！";
// The tag of the panel over the form while the further fund accounts are asked.
inline constexpr long kQzrBankAccountsWaitTag = 8997;

class qzrBankDealerView : public qzrBaseTradeView,
                          public qzrUIButtonDelegate,
                          public qzrUIDroplistViewDelegate,
                          public qzrTradeConfirmBoxes {
public:
  using qzrBaseTradeView::OnCommNotify;

  qzrBankDealerView() = default;
  std::string className() const override { return "qzrBankDealerView"; }

  // ---- kinds
  static bool IsBankToDealer(int64_t kind);
  static bool IsDealerToBank(int64_t kind);
  static bool IsBalance(int64_t kind);
  static bool IsBetweenAccounts(int64_t kind);  // 3845, 12513
  // The multi-bank kinds, which work on the further fund accounts: 3845, 3847, 3848, 3850,
  // 12510-12513.
  static bool IsMultiAccount(int64_t kind);
  // The page definition of a kind; empty for a kind the form does not know.
  static std::string DefinitionForKind(int64_t kind);

  // The process-wide transfer model the bank forms work on; chosen by the kind at every
  // non-empty frame (left as it was for a kind outside the table).
  static std::shared_ptr<qzrCardBankTransform> CurrentModel();
  static void SetCurrentModel(std::shared_ptr<qzrCardBankTransform> model);
  static void ChooseModelForKind(int64_t kind);

  // ---- layout: the form is built at the first non-empty frame. A multi-bank form whose
  // login has no answer of further fund accounts asks them (qzrMoreAccountsQuery) and lies
  // under a wait panel until the question is settled; then its lists are filled from the
  // answer, or the failure is told (the server's words, else kQzrBankAccountsUnknown) and the
  // form works from the login's bank list. 资金内转 with fewer than two accounts says so
  // (kQzrBankTwoAccountsNeeded) as soon as it knows.
  void setFrame(gfx::Rect frame) override;
  void didMoveToWindow() override;

  // ---- filling
  void SetDefaultData();
  // Lists 0 (banks), 1 (currencies), 5 and 6 (receiving and paying accounts).
  void LoadListData(int list);
  void ShowOrHiddenPassControl(bool reload);
  // Whether the form waits for the answer of the further fund accounts.
  bool awaitsAccounts() const { return awaitsAccounts_; }
  // The text between the first "(" and the first ")" when both are there in that order with
  // something between them; else the text as it is.
  static std::string GetFundAccount(const std::string& text);
  void updateAvailableVolume();

  // ---- actions
  // The checks and the confirmation (box 4369); nothing without a model or a form.
  void Check();
  // Builds and sends the request of the kind.
  void doOK();
  // 194, or 406 with tokentype "1" on 3951 and 15101.
  void doQueryBalance();
  void ClearData() override;
  // After a transfer whose outcome was unknown: the balances again, where the form shows them.
  void OnMoneyLinkBack(qzrMoneyKind kind) override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- accessors
  int64_t nTransferType() const { return nTransferType_; }
  void setNTransferType(int64_t kind) { nTransferType_ = kind; }
  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::vector<std::string>& ayBank() const { return ayBank_; }
  const std::vector<std::string>& ayMoney() const { return ayMoney_; }
  const std::vector<std::string>& ayAccount() const { return ayAccount_; }
  int64_t bNeedBankPW() const { return bNeedBankPW_; }
  int64_t bNeedFundPW() const { return bNeedFundPW_; }
  int64_t nMoneyTypeIndex() const { return nMoneyTypeIndex_; }
  int64_t nBankTypeIndex() const { return nBankTypeIndex_; }
  void setNBankTypeIndex(int64_t v) { nBankTypeIndex_ = v; }
  void setNMoneyTypeIndex(int64_t v) { nMoneyTypeIndex_ = v; }
  const std::string& nsKYMoney() const { return nsKYMoney_; }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  // The title of the confirmation box and of the page for the kind.
  std::string checkTitle() const;
  // The amount check of the transfer kinds: a message and false for a missing, malformed or
  // too small amount.
  bool amountUsable(const std::string& text);
  void showText(const std::string& text);
  void setAvailableFromAccount(qzrCardBankTransform& model, const std::string& account);
  // 可用金额 of the account shown, when the form shows one and its amount is known (the
  // definition's rows are rebuilt by a bank choice, which empties the label).
  void showKnownAvailable();
  // Between accounts: the list `tag` (1002 or 1003), when it shows `account`, moves to the
  // first other account it offers and hands it to the model, so the two sides never name
  // the same account.
  void moveOffAccount(int64_t tag, const std::string& account);
  // The further fund accounts: asked when the login has no answer of them (the form waits),
  // and what their answer or failure does to the form.
  void askFurtherAccounts();
  void takeFurtherAccounts(const qzrMoreAccountsQuery::Result& result);
  void showAccountsWait(bool show);
  // 资金内转 with fewer than two accounts says so, once the form is on the screen.
  void tellWhenFewerThanTwo();
  void answerWithMessage(qzrNewMSParse& answer);

  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  int64_t nTransferType_ = 3808;
  std::vector<std::string> ayBank_, ayMoney_, ayAccount_;
  int64_t bNeedBankPW_ = -1;
  int64_t bNeedFundPW_ = -1;
  int64_t nMoneyTypeIndex_ = -1;
  int64_t nBankTypeIndex_ = -1;
  std::string nsKYMoney_;
  bool awaitsAccounts_ = false;
};
