// The trading logins as a customer meets them in the whole client against qzr-sim, on phone
// and tablet with the shipped configuration: a page behind the credit or the trading login,
// asked for from a menu entry or a qzrmobile:// link, opens by itself once the login and the
// run's phone verification have succeeded; the ordinary login's 添加账号 and 删除账号
// buttons add an account at the server (208) and remove a saved one (209 for an account the
// server knows, on the device for one it does not).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "shell/qzr_app_delegate.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_ui_add_account_view_controller.h"

namespace {

using apptest::ClientSimTest;

class LoginPathsSimTest : public ClientSimTest {
protected:
  // The login the gate showed, then the phone verification, filled in as a customer does;
  // true when both showed.
  bool logInAndVerify(int64_t loginType) {
    settle();
    auto login = shownPage<qzrUITradeLogindViewController>();
    if (!login || login->nLoginType() != loginType) return false;
    logIn(*login);
    auto verify = shownPage<qzrUISysLoginViewController>();
    if (!verify) return false;
    verifyPhone(*verify);
    settle();
    return QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem);
  }
  // The ordinary login page, opened by the trading login message.
  std::shared_ptr<qzrUITradeLogindViewController> openLogin() {
    QZRUIBaseVCMsg::OnMsg(3801);
    settle();
    return shownPage<qzrUITradeLogindViewController>();
  }
};

TEST_P(LoginPathsSimTest, AMenuEntryBehindTheCreditLoginOpensItsPageAfterTheLogin) {
  // 直接还款, as its menu entry sends it.
  QZRUIBaseVCMsg::OnMsg(3928);
  ASSERT_TRUE(logInAndVerify(1));
  EXPECT_TRUE(shownPage<ui::ViewController>() && topPage() && topPage()->className() == "qzrUIRZRQFundReturnViewController")
      << (topPage() ? topPage()->className() : "nothing on top");
}

TEST_P(LoginPathsSimTest, ALinkBehindTheTradingLoginOpensItsPageAfterTheLogin) {
  for (const auto& [url, page] : {std::pair{"qzrmobile://4024", "QZRUIFundDTKHVC"},
                                  std::pair{"qzrmobile://3807", "qzrUIChangePWViewController"}}) {
    SCOPED_TRACE(url);
    goHome();
    ASSERT_TRUE(run->delegate()->handleOpenURL(url));
    if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) ASSERT_TRUE(logInAndVerify(0));
    settle();
    closeAlerts();
    ASSERT_TRUE(topPage());
    EXPECT_EQ(topPage()->className(), page);
  }
}

TEST_P(LoginPathsSimTest, TheLoginsAccountButtonsAddAndRemoveAccounts) {
  auto login = openLogin();
  ASSERT_TRUE(login);
  // 添加账号 opens the account page, whose lists come from the server.
  ASSERT_TRUE(tapTitled("添加账号"));
  auto add = shownPage<qzrUIAddAccountViewController>();
  ASSERT_TRUE(add);
  auto form = add->pAddAccountView();
  ASSERT_TRUE(form);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !form->ayType().empty() && !form->ayYYB().empty(); }));
  auto table = form->qzrTableView();
  table->setEditorText("10880009", std::nullopt, kQzrAddAccountNumber);
  table->setEditorText("999999", std::nullopt, kQzrAddAccountPassword);
  const std::size_t adds = requestCount(208);
  auto button = table->getViewWithTag(kQzrAddAccountButton);
  ASSERT_TRUE(button && tappable(*button));
  ui::EventInjector::tapView(*button);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return messageShown(); }));
  EXPECT_EQ(requestCount(208), adds + 1) << "one tap, one request";
  EXPECT_FALSE(shownMessage().empty()) << "the server's answer is shown";
  closeAlerts();
  goHome();

  // The account the server now knows is offered on the login; 删除账号 removes it there.
  login = openLogin();
  ASSERT_TRUE(login);
  const auto& saved = qzrZJAccountInfo::savedAccounts();
  ASSERT_FALSE(saved.empty());
  const std::size_t before = saved.size();
  const std::size_t removes = requestCount(209);
  ASSERT_TRUE(tapTitled("删除账号"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return messageShown() || qzrZJAccountInfo::savedAccounts().size() < before; }));
  // A saved account with a branch is removed at the server (its answer shown), one without
  // on the device.
  if (requestCount(209) > removes) {
    EXPECT_EQ(requestCount(209), removes + 1);
    EXPECT_FALSE(shownMessage().empty());
  } else {
    EXPECT_LT(qzrZJAccountInfo::savedAccounts().size(), before);
  }
  closeAlerts();
}

INSTANTIATE_TEST_SUITE_P(Devices, LoginPathsSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
