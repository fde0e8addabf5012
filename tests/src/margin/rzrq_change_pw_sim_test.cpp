// The credit account's change-password page end to end against qzr-sim in-process, on phone
// and tablet: 3964 passes the credit-login gate; the funds password changes and the session
// stays; the trade password changes, OK on the success box ends the credit session and empties
// the collateral token; the next credit login with the old trade password is refused, the new
// one is taken. The page is drawn to QZR_UI_SAMPLE_DIR when set.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_systerm_config.h"
#include "margin/qzr_rzrq_change_pw_view.h"
#include "margin/qzr_ui_rzrq_change_pw_view_controller.h"
#include "margin_sim_fixture.h"
#include "platform/ui/button.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace {

using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

class RZRQChangePWSimTest : public margintest::MarginOrderSimTest {
protected:
  // Chooses the kind, types the passwords, confirms; the answer's box text ("" when none came).
  std::string change(qzrChangePWView& form, int64_t kind, const std::string& old, const std::string& fresh) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(qzrChangePWView::kKindList));
    if (!list) return "no kind list";
    form.qzrDroplistView_didSelectIndex(*list, kind);
    form.qzrTableView()->setEditorText(old, std::nullopt, qzrChangePWView::kOldPassword);
    form.qzrTableView()->setEditorText(fresh, std::nullopt, qzrChangePWView::kNewPassword);
    form.qzrTableView()->setEditorText(fresh, std::nullopt, qzrChangePWView::kNewPasswordAgain);
    auto ok = std::make_shared<ui::Button>();
    ok->setTag(6801);
    form.OnToolbarMenuClick(ok.get());
    if (shownMessage() != "确认修改密码?") return "no confirmation: " + shownMessage();
    const std::size_t before = requestsOf(432).size();
    answerMessage(0);
    if (!pumpUntil([&] { return requestsOf(432).size() > before && !shownMessage().empty(); })) return "";
    return shownMessage();
  }
  // The credit login page the hub opened: the password typed and sent; true when the credit
  // login took, false when the login was refused with a message.
  bool submitCreditLogin(const std::string& password) {
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText(kSimCreditAccount, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    if (!button) return false;
    form->OnButtonClick(*button);
    pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin) || !shownMessage().empty(); });
    return QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin);
  }
};

TEST_F(RZRQChangePWSimTest, ATradePasswordChangeRefusesTheOldPasswordAtTheNextLogin) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.tradeBook().reset();
    QZRCSystermConfig::getShareClass()->setBSupportChangeFundPW(true);
    ASSERT_TRUE(logInCreditThroughGate(3964));
    auto pages = shownPagesOf<qzrUIRZRQChangePWViewController>();
    ASSERT_EQ(pages.size(), 1u);
    auto form = pages.back()->pChangeView();
    ASSERT_TRUE(form);
    shot("rzrq_change_pw", pad);

    // The funds password: the session stays.
    const std::string funds = simulator.tradeBook().customer(kSimCreditAccount)->fundsPassword;
    EXPECT_EQ(change(*form, 1, funds, "135790"), "资金密码修改成功!");
    answerMessage(0);
    EXPECT_EQ(simulator.tradeBook().customer(kSimCreditAccount)->fundsPassword, "135790");
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
    EXPECT_EQ(requestsOf(432).back().request.field("PASSWORDTYPE"), "1");

    // A wrong old password is the server's refusal; nothing changes.
    EXPECT_EQ(change(*form, 0, "000000", "246802"), "原密码错误");
    answerMessage(0);
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));

    // The trade password: OK on the success box ends the credit session and the token.
    qzrUserData::getShareClass()->setNsDBPLoginToken("collateral");
    EXPECT_EQ(change(*form, 0, "333333", "246802"), "密码修改成功，请重新登录!");
    EXPECT_EQ(requestsOf(432).back().request.field("PASSWORDTYPE"), "2");
    EXPECT_EQ(requestsOf(432).back().request.field("tokentype"), "1");
    answerMessage(0);
    sys::MainLoop::shared().drain();
    EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
    EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), "");
    // A phone goes back to the root (and opens the margin menu); a tablet selects its first
    // tab, the trading stack keeps the page underneath.
    if (pad) {
      EXPECT_EQ(current(), tabs_.front().second);
      for (const auto& [id, nav] : tabs_) nav->popToRootViewControllerAnimated(false);
    }
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQChangePWViewController>().empty());

    // The next credit login: the old password is refused, the new one taken.
    QZRUIBaseVCMsg::OnMsg(3964);
    sys::MainLoop::shared().drain();
    ASSERT_FALSE(shownPagesOf<qzrUITradeLogindViewController>().empty());
    EXPECT_FALSE(submitCreditLogin("333333"));
    EXPECT_NE(shownMessage().find("密码错误"), std::string::npos) << shownMessage();
    answerMessage(0);
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQChangePWViewController>().empty());
    EXPECT_TRUE(submitCreditLogin("246802"));
    sys::Clock::advance(0.1);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownPagesOf<qzrUIRZRQChangePWViewController>().size(), 1u) << "the held 3964 runs";
    current()->popToRootViewControllerAnimated(false);
  }
}

}  // namespace
