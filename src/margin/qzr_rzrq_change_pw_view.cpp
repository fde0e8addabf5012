/*
 * Offers the password kinds the configuration allows and gives the chosen one as decimal text.
 */
#include "margin/qzr_rzrq_change_pw_view.h"

#include <vector>

#include "core/qzr_systerm_config.h"

void qzrRZRQChangePWView::OnSetPicker() {
  std::vector<std::string> names = {"交易密码"}, codes = {"2"};
  if (QZRCSystermConfig::getShareClass()->bSupportChangeFundPW()) {
    // Names and codes pair by position, so both lists must grow together.
    names.push_back("资金密码");
    codes.push_back("1");
  }
  SetKinds(std::move(names), std::move(codes), 2);
}

std::string qzrRZRQChangePWView::PasswordTypeSent() const {
  return nPWType() == 0 ? std::string("0") : std::to_string(nPWType());
}
