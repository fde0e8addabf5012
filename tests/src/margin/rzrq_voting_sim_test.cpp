// Shareholder voting and the dedicated credit login form end to end against qzr-sim
// in-process, on phone and tablet: a vote code's information (429 with CREDITTYPE "4") and a
// vote (440) whose success text is shown, the same vote again refused with the simulator's
// message; the credit login form lists the saved accounts (207), logs the credit account in
// (104) and runs its held 3932, which opens the funds query; after the credit log-out (3999)
// the form logs in again and its held message runs; a refused list costs nothing and ends no
// login. The voting and login pages are written as PNG files to QZR_UI_SAMPLE_DIR when it is
// set.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_zj_account_info.h"
#include "margin/qzr_rzrq_login_view.h"
#include "margin/qzr_rzrq_voting_view.h"
#include "margin/qzr_ui_rzrq_login_view_controller.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin/qzr_ui_rzrq_voting_view_controller.h"
#include "margin_sim_fixture.h"
#include "platform/sys/clock.h"
#include "rzrq_login_support.h"
#include "sim/engine/sim_request_log.h"

namespace {

using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

class MarginVotingSimTest : public margintest::MarginOrderSimTest {
protected:
  // Types the vote code and waits for the information's name.
  bool typeCode(qzrRZRQVotingView& form, const std::string& code, const std::string& name) {
    auto control = form.qzrTableView()->getViewWithTag(kRZRQVoteCode);
    if (!control) return false;
    form.qzrTableView()->setEditorText(code, std::nullopt, kRZRQVoteCode, false);
    form.qzrUIBaseView_textchange(*control, code);
    return pumpUntil([&] { return form.qzrTableView()->GetLabelText(kRZRQVoteName).value_or("") == name; });
  }
  // Price and quantity, the button, OK on the confirmation; the answer's message shown
  // (and closed), returned.
  std::string vote(qzrRZRQVotingView& form, const std::string& price, const std::string& volume) {
    form.qzrTableView()->setEditorText(price, std::nullopt, kRZRQVotePrice, false);
    form.qzrTableView()->setEditorText(volume, std::nullopt, kRZRQVoteVolume, false);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form.qzrTableView()->getViewWithTag(kRZRQVoteButton));
    if (!button) return "no button";
    form.OnButtonClick(*button);
    const std::size_t before = requestsOf(440).size();
    if (shownMessageTitle() != "客户投票" || !answerMessage(0)) return "no confirmation";
    if (!pumpUntil([&] { return requestsOf(440).size() > before && !shownMessage().empty(); })) return "no answer";
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  // The dedicated form with its held message: the saved accounts listed, the credit account
  // chosen, its password typed and the login sent; true once the credit login is recorded.
  bool logInThroughForm(int64_t heldId, const std::string& stem = "", bool pad = false) {
    auto page = margintest::showCreditLoginPage(heldId);
    if (!page || !page->pLoginView()) return false;
    auto& form = *page->pLoginView();
    if (!pumpUntil([&] { return !form.pickerData().empty(); })) return false;
    sys::Clock::advance(qzrRZRQLoginView::kPickerDelay);
    sys::MainLoop::shared().drain();
    if (form.qzrTableView()->getComBoxText(kQzrTradeLoginAccount) != kSimCreditAccount) return false;
    form.qzrTableView()->setEditorText("333333", std::nullopt, kQzrTradeLoginPassword, false);
    if (!stem.empty()) shot(stem, pad);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form.qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    if (!button) return false;
    form.OnButtonClick(*button);
    if (!pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin); })) return false;
    sys::Clock::advance(qzrRZRQLoginView::kAnswerStepDelay);
    sys::MainLoop::shared().drain();
    return shownPagesOf<qzrUIRZRQLoginViewController>().empty();
  }
  // The ordinary customer through the hub's trading-login gate (the hub passes the credit
  // log-out 3999 only with an ordinary login); the held 3818 only selects the trading tab.
  bool logInOrdinary() {
    QZRUIBaseVCMsg::qzrTradeLogin(3818, sys::Param(), sys::Param(), 0);
    sys::MainLoop::shared().drain();
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText("10880001", kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock); })) return false;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    return pumpUntil([&] { return shownPagesOf<qzrUITradeLogindViewController>().empty(); });
  }
  void systemLoginOnly() {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    setLogin(0);
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  }
};

TEST_F(MarginVotingSimTest, AVoteIsTakenOnceAndRefusedTheSecondTime) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.creditLedger().reset();
    ASSERT_TRUE(logInCreditThroughGate(3956));
    auto pages = shownPagesOf<qzrUIRZRQVotingViewController>();
    ASSERT_EQ(pages.size(), 1u) << "the held 3956 opened the voting page";
    auto form = pages[0]->pView();
    ASSERT_TRUE(form);
    ASSERT_TRUE(typeCode(*form, "738000", "浦发投票"));
    auto info = requestsOf(429).back().request;
    EXPECT_EQ(info.field("CREDITTYPE"), "4");
    EXPECT_EQ(form->qzrTableView()->GetLabelText(kRZRQVoteName).value_or(""), "浦发投票");
    EXPECT_EQ(form->ayAccount(), (std::vector<std::string>{"E200000001"}));
    EXPECT_EQ(form->ayType(), (std::vector<std::string>{"SHACCOUNT"}));

    EXPECT_EQ(vote(*form, "1.00", "1"), "投票成功:浦发投票 议案1.00 关于2026年度利润分配方案的议案 同意");
    shot("rzrq_voting", pad);
    const auto sent = requestsOf(440).back().request;
    EXPECT_EQ(sent.field("WTACCOUNT"), "E200000001");
    EXPECT_EQ(sent.field("WTACCOUNTTYPE"), "SHACCOUNT");
    EXPECT_EQ(vote(*form, "1.00", "2"), "议案1.00已投票,不能重复投票") << "one vote per motion";
    EXPECT_EQ(vote(*form, "2", "3"), "投票成功:浦发投票 议案2.00 关于续聘会计师事务所的议案 弃权");
    EXPECT_EQ(vote(*form, "9.00", "1"), "投票价格不正确,请输入议案编号");
    const auto votes = simulator.creditLedger().votes();
    ASSERT_EQ(votes.size(), 2u);
    EXPECT_EQ(votes[0], (sim::SimShareholderVote{kSimCreditAccount, "E200000001", "738000", "1.00", 1}));
    EXPECT_EQ(votes[1].choice, 3);
    EXPECT_EQ(form->qzrTableView()->GetEidtorText(kRZRQVoteCode).value_or(""), "738000") << "the inputs stay";

    // A stock code is no vote code: the lending information answers it, and a vote on it is
    // refused.
    ASSERT_TRUE(typeCode(*form, "600000", "浦发银行"));
    EXPECT_EQ(vote(*form, "1.00", "1"), "该证券没有股东大会投票:600000");
    // An unknown code: an empty name, the accounts stay.
    ASSERT_TRUE(typeCode(*form, "739999", "")) << shownMessage();
    EXPECT_FALSE(form->ayAccount().empty());
  }
}

TEST_F(MarginVotingSimTest, TheCreditLoginFormRunsItsHeldMessageAgainAfterTheLogOut) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    systemLoginOnly();
    ASSERT_TRUE(logInOrdinary());
    ASSERT_TRUE(logInThroughForm(3932, "rzrq_login", pad));
    // The passwords reach the simulator but never its log.
    const auto record = requestsOf(104).back();
    EXPECT_EQ(record.request.field("password"), "333333");
    EXPECT_EQ(sim::requestLogLine(record).find("333333"), std::string::npos);
    EXPECT_NE(sim::requestLogLine(record).find("ComPassword=***"), std::string::npos);
    const auto login = record.request;
    EXPECT_EQ(login.field("account"), kSimCreditAccount);
    EXPECT_EQ(login.field("accounttype"), "RZRQZJACCOUNT");
    EXPECT_EQ(login.field("YybCode"), "0001");
    auto session = qzrJYLoginInfo::GetCurJYLoginInfo(1);
    ASSERT_TRUE(session && session->ZjAccountInfo());
    EXPECT_EQ(session->ZjAccountInfo()->nsAccount(), kSimCreditAccount);
    auto queries = shownPagesOf<qzrUIRZRQSearchViewController>();
    ASSERT_EQ(queries.size(), 1u) << "the held 3932 opened the funds query";
    EXPECT_EQ(queries[0]->nMsgType(), 3932);
    auto view = queries[0]->pSearchView();
    ASSERT_TRUE(pumpUntil([&] { return !view->ayTitle().empty(); })) << "the query is answered on the new login";

    // The credit log-out, then the form again.
    QZRUIBaseVCMsg::OnMsg(3999);
    EXPECT_EQ(shownMessage(), "融资融券登录已经退出！");
    answerMessage(0);
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
    EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) << "the ordinary login stays";
    EXPECT_FALSE(qzrJYLoginInfo::sessionsOfKind(1).empty()) << "the sessions stay in their list";
    const std::size_t logins = requestsOf(104).size();
    ASSERT_TRUE(logInThroughForm(3956));
    EXPECT_EQ(requestsOf(104).size(), logins + 1);
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
    EXPECT_EQ(shownPagesOf<qzrUIRZRQVotingViewController>().size(), 1u) << "the held message ran";
  }
}

// The credit login's saved-account list (207) refused, as the ordinary login's: nothing is said
// over the form, and a login-ending number in the refusal ends no login (the ordinary one the
// customer holds stays); the form stays for the next try.
TEST_F(MarginVotingSimTest, ARefusedSavedAccountListCostsTheCustomerNothing) {
  struct Refusal {
    const char* errorNo;
    const char* message;
  };
  for (bool pad : {false, true}) {
    for (const Refusal& refusal : {Refusal{"-1", "账号查询失败"}, Refusal{"-207001", "账号查询失败"}}) {
      SCOPED_TRACE(std::string(pad ? "tablet, " : "phone, ") + refusal.errorNo);
      usePad(pad);
      systemLoginOnly();
      ASSERT_TRUE(logInOrdinary());
      simulator.tradeBook().failNext(207, 1, refusal.errorNo, refusal.message);
      const std::size_t asked = requestsOf(207).size();
      auto page = margintest::showCreditLoginPage(3932);
      ASSERT_TRUE(page && page->pLoginView());
      ASSERT_TRUE(pumpUntil([&] { return requestsOf(207).size() > asked; })) << "the list asked";
      qzrtest::settle();
      sys::Clock::advance(1);
      qzrtest::settle();
      EXPECT_EQ(shownMessage(), "") << "nothing said about the list";
      EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock)) << "the ordinary login stays";
      EXPECT_TRUE(qzrJYLoginInfo::GetCurJYLoginInfo(0)) << "and its session";
      EXPECT_EQ(shownPagesOf<qzrUIRZRQLoginViewController>().size(), 1u) << "the form stays";
      while (answerMessage(0)) qzrtest::settle();
    }
  }
}

}  // namespace
