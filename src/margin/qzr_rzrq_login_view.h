// qzrRZRQLoginView: the dedicated credit-account login form. A 44-point bar with the choice
// "账号登录" / "预设账号" sits above the form "qzrUITradeLogin". It asks the server's list of
// saved accounts (207), keeps its credit accounts (account type "RZRQ…", any case) in the
// account list, logs the chosen one in (104) with its password and, when the account needs
// one, its communication password, records the session and then closes the presented page
// and runs the held message. It also deletes saved accounts (209 for server-listed ones)
// and opens the add-account page. A login that gets no answer within the client's request
// time-out, or loses its link, is given up and told, as on the trading login.
//
// The list's selected index is a position in the credit list: the account choice, the
// recorded login and the deletion all take their record from that list.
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

class qzrUIVCBaseView;
class qzrZJAccountInfo;
namespace ui {
class SegmentedControl;
class Toolbar;
}  // namespace ui

class qzrRZRQLoginView : public qzrLoginFormBase, public qzrUIButtonDelegate {
public:
  static constexpr double kBarHeight = 44;
  static constexpr double kSegmentWidth = 200;
  static constexpr double kSegmentHeight = 33;
  static constexpr double kSegmentTop = 5;
  static constexpr double kSegmentFontSize = 14;
  static constexpr double kPickerDelay = 0.5;
  // The request-number limit of this form's requests.
  static constexpr uint16_t kLoginReqnoLimit = 65533;
  // Login type bit of the credit login; the ordinary list serves only type 1.
  static constexpr int64_t kCreditLoginType = 8;

  qzrRZRQLoginView();
  ~qzrRZRQLoginView() override;
  std::string className() const override { return "qzrRZRQLoginView"; }

  // The bar with its centred choice, the form below it on the theme's background (made
  // once), the trade tool bar hidden. Null and empty frames are ignored.
  void setFrame(gfx::Rect frame) override;

  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) { pending_.set(msgID, info, lParam); }
  const qzrTradePendingMessage& pendingMessage() const { return pending_; }

  // ---- the account list
  // The saved accounts from the server (207).
  void OnRefreshData() override;
  // Splits the saved-account list into the ordinary and the credit list.
  void setAccountWithType();
  // The list of the login type (ordinary for 1, credit otherwise); nothing when it is empty.
  std::optional<std::vector<std::shared_ptr<qzrZJAccountInfo>>> getCurrentAccountAy() const;
  // The account numbers of the list, the default credit account selected (else the first);
  // OnDealData 0.5 s later.
  void OnSetPicker();
  // Combo 1000 filled (masked, titled "交易账号") with the selection.
  void OnDealData();
  void SetDefaultData() { OnDealData(); }

  // ---- form events
  void OnButtonClick(qzrUIButton& button) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  // The choice: "预设账号" opens the add-account page and "账号登录" is selected again.
  void doSelect(ui::SegmentedControl* control);
  // Each segment's title centred in the 14-point system font.
  void ChangeSegmentFont(ui::SegmentedControl& control);

  // ---- requests and answers
  // The chosen credit account with its password (104); nothing without both, nor while a
  // login is on its way (qzrLoginFormBase::SendLogin).
  void OnLogin() override;
  void OnButton(ui::View&) { OnLogin(); }
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void doInquireMoreAccount() { OnOK(); }
  // Closes the presented page; after a login also runs the held message.
  void OnOK();
  void OnAddAccount() override;
  void OnDelAccount() override;
  void OnDealAccount() {}

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::shared_ptr<ui::Toolbar>& pView() const { return pView_; }
  const std::shared_ptr<ui::SegmentedControl>& segmentControl() const { return segmentControl_; }
  const std::vector<std::string>& pickerData() const { return pickerData_; }
  const std::vector<std::shared_ptr<qzrZJAccountInfo>>& pickPtData() const { return pickPtData_; }
  const std::vector<std::shared_ptr<qzrZJAccountInfo>>& pickRZRQData() const { return pickRZRQData_; }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t v) { nLoginType_ = v; }
  bool bNeedCommPass() const { return bNeedCommPass_; }

protected:
  qzrUIVCBaseView* loginTable() const override { return qzrTableView_.get(); }
  // Removed from the list and its store, then the credit accounts offered again.
  void ForgetSavedAccount(const std::shared_ptr<qzrZJAccountInfo>& record) override;

private:
  // The record of the current list at an index, or null.
  std::shared_ptr<qzrZJAccountInfo> recordAt(int64_t index) const;
  void takeAccountList(qzrNewMSParse& answer);
  // The saved accounts split and the credit ones offered in the combo.
  void offerAccounts();
  void takeLogin(qzrNewMSParse& answer);
  void showComPassRow(bool show);

  std::shared_ptr<ui::Toolbar> pView_;
  std::shared_ptr<ui::SegmentedControl> segmentControl_;
  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::vector<std::string> pickerData_;
  std::vector<std::shared_ptr<qzrZJAccountInfo>> pickPtData_;
  std::vector<std::shared_ptr<qzrZJAccountInfo>> pickRZRQData_;
  int64_t nLoginType_ = kCreditLoginType;
  bool bNeedCommPass_ = false;
  // The credit record of the login in flight: the one its answer records.
  std::shared_ptr<qzrZJAccountInfo> loginRecord_;
  qzrTradePendingMessage pending_;
};
