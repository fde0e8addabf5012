// qzrRZRQNeedPTLoginView: the collateral transfer's pre-login form. It shows the current
// credit session's customer code (label 3000), takes the ordinary account's trading password
// (field 2000) and sends login 100 under the credit session (tokentype "1"); the answer's
// Token becomes the user record's collateral-login token (no session, no login bit), and the
// hosting page then shows the transfer page. The password reaches only the request. The login
// goes out through a qzrLoginRequest: one at a time, 登 录 disabled while it is on its way,
// given up and told when no answer comes within the client's request time-out or its link is
// lost (登 录 then works again), and its late answer makes no collateral login.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_control_contract.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_login_request.h"

class qzrJYLoginInfo;
class qzrUIVCBaseView;

class qzrRZRQNeedPTLoginView : public qzrBaseTradeView, public qzrUIButtonDelegate {
public:
  static constexpr int64_t kAccountLabel = 3000;
  static constexpr int64_t kPasswordField = 2000;
  static constexpr int64_t kLoginButton = 5000;
  static constexpr const char* kDefinition = "qzrRZRQPTJYLoginSetting";

  qzrRZRQNeedPTLoginView();
  std::string className() const override { return "qzrRZRQNeedPTLoginView"; }

  // The form at the first non-empty frame, then SetAccountInfo; later only resized.
  void setFrame(gfx::Rect frame) override;
  void didMoveToWindow() override;
  // The current credit session's customer code in label 3000.
  void SetAccountInfo();
  // YES with a password typed; else the form asks for it (the field's words) and answers NO.
  bool CheckInput();
  // 100 with accounttype "ZJACCOUNT", YybCode, account, password, Maxcount "100", tokentype "1";
  // nothing while a login of the form is on its way.
  void Login();
  bool loginOnItsWay() const { return login_.onItsWay(); }
  // The transfer page in place of this one (through the page).
  void OnOK();
  void ClearData() override;
  // 6801: the login after CheckInput (YES also when the check refused it).
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnButtonClick(qzrUIButton& button) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // The link failed (event 8): a login on its way is given up.
  std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event) override;

  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  std::shared_ptr<qzrJYLoginInfo> pAccount() const { return pAccount_.lock(); }

private:
  // 登 录 (tag 5000) enabled unless a login is on its way.
  void updateLoginButton();

  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::weak_ptr<qzrJYLoginInfo> pAccount_;
  qzrLoginRequest login_;
};
