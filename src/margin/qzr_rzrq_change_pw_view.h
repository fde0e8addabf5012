// qzrRZRQChangePWView: the credit account's change-password form. The ordinary form with the
// credit kinds ("交易密码" code 2, always and first; "资金密码" code 1 with the configuration's
// bSupportChangeFundPW), action 432 with PASSWORDTYPE = the code and tokentype "1"; a funds
// password change keeps the sessions, a trade password change ends the credit session after
// the success box (the ordinary form's log-out for the credit pages 3964 and 15018).
#pragma once
#include <string>

#include "trade/qzr_change_pw_view.h"

class qzrRZRQChangePWView : public qzrChangePWView {
public:
  std::string className() const override { return "qzrRZRQChangePWView"; }

  void OnSetPicker() override;

protected:
  std::string ChangeAction() const override { return "432"; }
  std::string PasswordTypeSent() const override;
  bool SendsCreditToken() const override { return true; }
  bool KeepsSessions() const override { return nPWType() == 1; }
};
