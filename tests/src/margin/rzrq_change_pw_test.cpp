// The credit account's change-password page on a fake link, phone and tablet: the hub opens
// it for 3964 and 15018 and reuses an open one; the kinds by SupportChangeFundPW (trade password code
// 2 first, funds password code 1); the input messages; action 432 with PASSWORDTYPE "2" or
// "1" and tokentype "1"; a funds password success keeps the sessions; a trade password
// success and OK empty the collateral token and log the credit session out (an ordinary
// session made current), then open the margin menu (3921) on a phone or select the first tab
// on a tablet; the 500 x 500 pop-over size and the tablet's title bar.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "margin/qzr_rzrq_change_pw_view.h"
#include "margin/qzr_ui_rzrq_change_pw_view_controller.h"
#include "margin_fixture.h"
#include "platform/ui/button.h"
#include "support/recorded.h"

namespace {

using margintest::MarginTest;

// The helpers form a chain: openPage gives the page, its pChangeView is the form, chooseKind picks
// the password kind, and change fills in and confirms the form and returns the request. The test
// answers that request itself through link_.
class RZRQChangePWTest : public MarginTest {
protected:
  // The hook set by the trade password test captures this fixture. Clearing it here also covers a
  // failed ASSERT that leaves the test before its own reset.
  void TearDown() override {
    qzrPageHub::setOnMsg({});
    qzrJYLoginInfo::clearAllLogins();
    MarginTest::TearDown();
  }
  // Drains the main loop before looking for the page. With no such page shown the result is null,
  // so callers assert it first.
  std::shared_ptr<qzrUIRZRQChangePWViewController> openPage(int64_t id = 3964) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQChangePWViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // The one text serves as account and fund account. The type is the session kind that
  // sessionsOfKind counts: 1 for credit, 0 for ordinary.
  static std::shared_ptr<qzrJYLoginInfo> record(const std::string& fund, int64_t type) {
    auto r = std::make_shared<qzrJYLoginInfo>();
    r->setNsAccount(fund);
    r->setNsFundAccount(fund);
    r->setBGetInfoSuc(true);
    qzrJYLoginInfo::placeRegisteredRecord(r, type);
    return r;
  }
  static void type(qzrChangePWView& form, const std::string& old, const std::string& fresh, const std::string& again) {
    form.qzrTableView()->setEditorText(old, std::nullopt, qzrChangePWView::kOldPassword);
    form.qzrTableView()->setEditorText(fresh, std::nullopt, qzrChangePWView::kNewPassword);
    form.qzrTableView()->setEditorText(again, std::nullopt, qzrChangePWView::kNewPasswordAgain);
  }
  // The button is not one from the page; it only carries the tag 6801 into the form's tool bar
  // handler.
  static bool pressOK(qzrChangePWView& form) {
    auto button = std::make_shared<ui::Button>();
    button->setTag(6801);
    return form.OnToolbarMenuClick(button.get());
  }
  // Calls the list's selection callback directly. With both kinds offered, index 0 stands for code
  // "2" and index 1 for "1". A failed ASSERT here ends only this helper, not the calling test.
  void chooseKind(qzrChangePWView& form, int64_t index) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(qzrChangePWView::kKindList));
    ASSERT_TRUE(list);
    form.qzrDroplistView_didSelectIndex(*list, index);
  }
  // A complete form confirmed; the 432 sent.
  qzrtest::Found<qzrtest::SentRequest> change(qzrChangePWView& form) {
    type(form, "333333", "444444", "444444");
    // Emptied first, so the 432 returned below cannot be one left from an earlier change.
    link_->clear();
    pressOK(form);
    // Any other text, or none, means the form did not reach the confirmation; callers see the
    // empty result and assert on it.
    if (shownMessage() != "确认修改密码?") return std::nullopt;
    answerMessage(0);
    return link_->last("432");
  }
  std::vector<int64_t> hubCalls_;
};

TEST_F(RZRQChangePWTest, KindsFollowSupportChangeFundPW) {
  for (bool funds : {true, false}) {
    SCOPED_TRACE(funds);
    QZRCSystermConfig::getShareClass()->setBSupportChangeFundPW(funds);
    qzrRZRQChangePWView form;
    // This form has no page around it, so the test fills the kinds itself before reading them.
    form.OnSetPicker();
    // The parentheses around the two-entry vector keep the macro from splitting its arguments at
    // the comma inside the braces.
    EXPECT_EQ(form.ayPWData(), funds ? (std::vector<std::string>{"交易密码", "资金密码"}) : std::vector<std::string>{"交易密码"});
    EXPECT_EQ(form.ayPWType(), funds ? (std::vector<std::string>{"2", "1"}) : std::vector<std::string>{"2"});
    EXPECT_EQ(form.nPWType(), 2);
  }
}

TEST_F(RZRQChangePWTest, HubOpensAndReusesThePageWhichChecksAndSends432) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    QZRCSystermConfig::getShareClass()->setBSupportChangeFundPW(true);
    auto page = openPage(3964);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nsTitle(), "修改密码");
    EXPECT_EQ(page->preferredContentSize(), gfx::Size(500, 500));
    EXPECT_EQ(page->qzrTitleView()->nType(), pad ? 4096 : 257);
    EXPECT_EQ(openPage(3964), page) << "reused while in the stack";
    ASSERT_TRUE(openPage(15018));
    // The form taken below must belong to the page on show, so the page is fetched again after
    // 15018.
    page = openPage(3964);
    auto form = std::dynamic_pointer_cast<qzrRZRQChangePWView>(page->pChangeView());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->ayPWType(), (std::vector<std::string>{"2", "1"}));
    // The input messages, in order; nothing is sent.
    const struct {
      // Each row is meant to stop at one check. The third, "1", "2", "", also has differing new
      // passwords, so it shows that the empty repeat is reported before the mismatch.
      const char *old, *fresh, *again, *message;
    } incomplete[] = {{"", "1", "1", "请输入旧密码!"},
                      {"1", "", "1", "请输入新密码!"},
                      {"1", "2", "", "请再次输入新密码!"},
                      {"1", "2", "3", "确认密码和新密码必须一致!"}};
    for (const auto& c : incomplete) {
      type(*form, c.old, c.fresh, c.again);
      link_->clear();
      pressOK(*form);
      EXPECT_EQ(shownMessage(), c.message);
      // Dismissed so that the next row reads its own message.
      answerMessage(0);
      EXPECT_FALSE(link_->last("432"));
    }
    // The trade password, then the funds password.
    for (const auto& [index, code] : {std::pair<int64_t, const char*>{0, "2"}, {1, "1"}}) {
      chooseKind(*form, index);
      // The first kind's 432 is never answered, and the second kind's is still expected to go out.
      auto request = change(*form);
      ASSERT_TRUE(request) << code;
      EXPECT_EQ(request->field("PASSWORDTYPE"), code);
      EXPECT_EQ(request->field("password"), "333333");
      EXPECT_EQ(request->field("NewPassword"), "444444");
      EXPECT_EQ(request->field("tokentype"), "1");
      EXPECT_FALSE(link_->last("112"));
    }
    current()->popToRootViewControllerAnimated(false);
  }
}

TEST_F(RZRQChangePWTest, AFundsPasswordSuccessKeepsTheSessions) {
  record("C1", 1);
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& form = *page->pChangeView();
  chooseKind(form, 1);
  auto request = change(form);
  ASSERT_TRUE(request);
  // The server's text differs from the one expected below, which shows that the form words the
  // success itself.
  link_->answerNow(*request, {{"ErrorNo", "0"}, {"ErrorMessage", "密码修改成功"}});
  EXPECT_EQ(shownMessage(), "资金密码修改成功!");
  answerMessage(0);
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(1).size(), 1u);
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
}

TEST_F(RZRQChangePWTest, ATradePasswordSuccessEndsTheCreditSession) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // Each round ends with P1 still logged in, so the next one starts by clearing the sessions.
    qzrJYLoginInfo::clearAllLogins();
    setLogin(0x10000 | kQzrLoginMargin | kQzrLoginStock);
    record("C1", 1);
    // The ordinary session that must be left, and become current, once C1 is logged out.
    record("P1", 0);
    qzrUserData::getShareClass()->setNsDBPLoginToken("collateral-token");
    auto page = openPage();
    ASSERT_TRUE(page);
    // No kind is chosen here, so the form's default, the trade password, is what changes.
    auto request = change(*page->pChangeView());
    ASSERT_TRUE(request);
    hubCalls_.clear();
    // Set only after the page is open, so that the list holds just the ids that follow the answer,
    // not the 3964 that opened the page.
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param&, const sys::Param&) {
      hubCalls_.push_back(id);
      return true;
    });
    link_->answerNow(*request, {{"ErrorNo", "0"}, {"ErrorMessage", "ok"}});
    EXPECT_EQ(shownMessage(), "密码修改成功，请重新登录!");
    answerMessage(0);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), "");
    EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(1).empty());
    // C1 was the only credit session, so the margin login flag goes with it while the stock flag
    // stays.
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin)) << "the last credit session";
    EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
    ASSERT_TRUE(qzrJYLoginInfo::GetCurJYLoginInfo(0));
    EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0)->nsFundAccount(), "P1");
    if (pad) {
      EXPECT_EQ(current(), tabs_.front().second) << "the first tab";
      EXPECT_TRUE(hubCalls_.empty());
    } else {
      EXPECT_EQ(hubCalls_, (std::vector<int64_t>{3921}));
      // Only the root page is left, so the password page has been popped as well.
      EXPECT_EQ(current()->viewControllers().size(), 1u);
    }
    // Removed before the next round, whose openPage goes through the hub again.
    qzrPageHub::setOnMsg({});
  }
}

}  // namespace
