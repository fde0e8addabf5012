// The trading login of the fund tests against qzr-sim: on the login page the hub's gate
// opened, the account and password are entered and the login button pressed; answers once
// the ordinary trading login is set and the held message has had its turn.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "support/pump.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace fundtest {

inline bool logInOnPage(qzrUITradeLogindViewController& page, const std::string& account,
                        const std::string& password) {
  sys::MainLoop::shared().drain();
  auto form = page.pTradeLoginView();
  form->qzrTableView()->setComBoxText(account, kQzrTradeLoginAccount);
  form->qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
  auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
  form->OnButtonClick(*button);
  if (!qzrtest::pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock); })) return false;
  sys::Clock::advance(0.1);
  // The login goes on once its question for the further fund accounts is answered.
  qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
  sys::MainLoop::shared().drain();
  return true;
}

}  // namespace fundtest
