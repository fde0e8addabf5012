// qzrTradeLoginView: the trading login form. It offers the saved accounts of the login type
// (a typed account works too), sends the login (action 100 for the ordinary login, 104 for
// every other type), saves the account and registers the login record from a successful
// answer, then continues: the page closes and the pending message runs, or the
// phone-verification page follows when the device has no verified mobile number. After an
// ordinary login it asks the customer's further fund accounts (340) for the multi-bank
// transfer forms and goes on without waiting for them (qzrMoreAccountsQuery). One login is
// sent per tap, and none while one is on its way or made: 登 录 is disabled meanwhile; a login
// that gets no answer within the client's request time-out, or loses its link, is given up
// and told (qzrLoginFormBase::SendLogin). A form
// that leaves its window between the login and its continuation on a device without a
// verified mobile number logs that login out, as the verification page's own back does. It
// also deletes saved accounts (on the server for accounts a server listed) and opens the
// add-account page.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/param.h"
#include "trade/qzr_login_form_base.h"
#include "trade/qzr_trade_pending_message.h"

class qzrJYLoginInfo;
class qzrUIVCBaseView;
class qzrZJAccountInfo;
namespace ui {
class TextView;
}

// Tags and rows of the page definition "qzrUITradeLogin" (the account list's tag,
// kQzrTradeLoginAccount, is the login forms' shared one).
inline constexpr int64_t kQzrTradeLoginAccountType = 1001;
inline constexpr int64_t kQzrTradeLoginPassword = 2000;
inline constexpr int64_t kQzrTradeLoginComPassword = 2001;
inline constexpr int64_t kQzrTradeLoginComCheck = 5000;
inline constexpr int64_t kQzrTradeLoginOpenAccount = 4001;
// The account buttons carry the tool-bar tags they stand for: add and delete an account.
inline constexpr int64_t kQzrTradeLoginAddAccount = 6805;
inline constexpr int64_t kQzrTradeLoginDelAccount = 6806;

class qzrTradeLoginView : public qzrLoginFormBase, public qzrUIButtonDelegate, public qzrUIBaseViewCheckDelegate {
public:
  static constexpr double kFormTop = 3;
  static constexpr double kFormHeight = 150;
  static constexpr double kPickerDelay = 0.5;

  qzrTradeLoginView();
  ~qzrTradeLoginView() override;
  std::string className() const override { return "qzrTradeLoginView"; }

  // The form at (0, 3, width, 150; taller when its rows need it) and the help text below
  // it, made once.
  void setFrame(gfx::Rect frame) override;
  // Leaving the window between a login and its continuation: see the class comment.
  void didMoveToWindow() override;

  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) { pending_.set(msgID, info, lParam); }
  const qzrTradePendingMessage& pendingMessage() const { return pending_; }

  // Rows for the login type, tables rebuilt, saved accounts read and split, picker filled.
  void OnRefreshData() override;
  void setAccountWithType();
  // A copy of the ordinary accounts for login type 0, of the credit accounts otherwise;
  // nothing when that list is empty.
  std::optional<std::vector<std::shared_ptr<qzrZJAccountInfo>>> getCurrentAccountAy() const;
  void OnSetPicker();
  void OnDealData();
  void SetZJAccountInfo(const std::string& account);
  void SetHZ();

  // ---- form events
  void OnButtonClick(qzrUIButton& button) override;
  void qzrUIBaseView_checked(ui::View& control, bool checked) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;

  // ---- requests and answers
  // Sends the login; nothing while a login of the form is on its way or made.
  void OnLogin() override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Asks the customer's further fund accounts (340) after an ordinary login, whose answer
  // fills the login record's more-accounts model, and goes on (OnOK) at once.
  void doInquireMoreAccount();
  // Whether the further fund accounts of the login the form made are still being asked.
  bool awaitsMoreAccounts() const;
  // After a login: close, or the phone-verification page, or close and run the message.
  void OnOK();
  void OnAddAccount() override;
  void OnDelAccount() override;
  // Opens the add-account page for a login form: found among the presented pages of the
  // current stack (show type as given) or made, given the login type and the held message;
  // a 500 x 600 pop-over from the centre of the top page on a tablet; on a phone, when new,
  // presented over the form's page (which is itself presented), so going back shows the
  // login again.
  static void OpenAddAccountPage(qzrBaseTradeView& form, const std::string& showType, int64_t loginType,
                                 const qzrTradePendingMessage& message);

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::shared_ptr<ui::TextView>& pHelpInfo() const { return pHelpInfo_; }
  const std::vector<std::string>& pickerData() const { return pickerData_; }
  const std::vector<std::string>& pickerTypeData() const { return pickerTypeData_; }
  const std::vector<std::shared_ptr<qzrZJAccountInfo>>& pickPtData() const { return pickPtData_; }
  const std::vector<std::shared_ptr<qzrZJAccountInfo>>& pickRZRQData() const { return pickRZRQData_; }
  const std::shared_ptr<qzrZJAccountInfo>& pCurZJAccount() const { return pCurZJAccount_; }
  bool bNeedCommPass() const { return bNeedCommPass_; }
  bool bISHz() const { return bISHz_; }
  void setBISHz(bool v) { bISHz_ = v; }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t v) { nLoginType_ = v; }
  bool bHasMobileCode() const { return bHasMobileCode_; }
  // The device's accounts the server listed (207), with their branches.
  const std::vector<std::shared_ptr<qzrZJAccountInfo>>& deviceAccounts() const { return deviceAccounts_; }
  const std::string& nsMobileNo() const { return nsMobileNo_; }

  // The help text shown under the form: the configuration's "RegistHelp" with every
  // written-out "\r\n" made a line break ("" without a configuration).
  static std::string helpText();

protected:
  qzrUIVCBaseView* loginTable() const override { return qzrTableView_.get(); }
  void ForgetSavedAccount(const std::shared_ptr<qzrZJAccountInfo>& record) override;
  bool LoginHeld() const override { return loginMade_; }

private:
  // The saved account of that number (and type, when both name one) that carries a branch
  // code, else such an account of the device's list; nullptr when none.
  std::shared_ptr<qzrZJAccountInfo> savedAccountWithBranch(const std::string& account,
                                                          const std::string& accountType) const;
  void handleLoginAnswer(qzrNewMSParse& answer);
  // 0.1 s after a login: the further fund accounts asked (an ordinary login), then OnOK;
  // nothing when the form left its window meanwhile.
  void goOnAfterLogin();
  // The device's account list (207), kept for the branches of accounts typed in.
  void takeDeviceAccounts(qzrNewMSParse& answer);
  void fillAccountTypes(qzrNewMSParse& answer);
  void setComPassRow(bool show);
  void rebuildTables();
  void layoutForm();
  void setComPassPlaceholder();

  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::shared_ptr<ui::TextView> pHelpInfo_;
  std::vector<std::string> pickerData_;
  std::vector<std::string> pickerTypeData_;
  std::vector<std::shared_ptr<qzrZJAccountInfo>> pickPtData_;
  std::vector<std::shared_ptr<qzrZJAccountInfo>> pickRZRQData_;
  std::vector<std::shared_ptr<qzrZJAccountInfo>> deviceAccounts_;
  std::shared_ptr<qzrZJAccountInfo> pCurZJAccount_;
  bool bNeedCommPass_ = false;
  bool comPassChecked_ = true;
  bool rebuilding_ = false;
  qzrTradePendingMessage pending_;
  bool bISHz_ = false;
  int64_t nLoginType_ = 0;
  bool bHasMobileCode_ = false;
  std::string nsMobileNo_;
  // The device's account list (207) was asked and not refused.
  bool deviceAccountsAsked_ = false;
  // A login made whose continuation (OnOK) has not run yet, and whether it was a credit one.
  bool loginMade_ = false;
  bool madeCredit_ = false;
  // The record of the ordinary login the form made, whose further fund accounts it asked.
  std::weak_ptr<qzrJYLoginInfo> madeRecord_;
};
