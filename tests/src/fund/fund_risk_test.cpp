// The fund risk-suitability check through the hub: 4032 and 4033 make one checker each that
// asks 188 ("PMD") with the follow-up ID; the Signed matrix (boxes, their texts, titles and
// buttons, the questionnaire at once, the follow-up page, the session's risk fields); the
// questionnaire score (560) and the signature (510) through the names the web pages call;
// and after every finished or abandoned flow the trading link's listeners, the registry and
// the checker itself are gone. The web page controller is a recording page here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_message_box.h"
#include "fund/qzr_fund_fx_vc.h"
#include "fund_fixture.h"
#include "platform/sys/hooks.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"

namespace fundtest {
namespace {

// Follows one checker from the hub message to its end. A test calls start(), which notes the
// listener count and returns the checker weakly, feeds the status with answerStatus(), works
// through the boxes and pages, and finishes with expectAllGone(), which compares against that
// count. A test that makes its checker itself has to set listenersBefore_ first.
class FundRiskTest : public FundTest {
protected:
  void SetUp() override {
    FundTest::SetUp();
    // With a recording page under this name, webPage() can read back the tag, title, address and
    // delegate the checker set on it.
    hubtest::registerPages({"qzrWebViewController"});
  }
  // A check started through the hub; the checker it made (weakly) and its 188.
  std::weak_ptr<qzrFundFxVC> start(int64_t id, sys::Param w = {}) {
    const std::size_t before = link_->sent().size();
    // Pages left open listen on the link too, so they are closed before the listeners are counted;
    // otherwise the comparison in expectAllGone() would be off.
    closePages();
    listenersBefore_ = qzrMoblieStockComm::getShareInstance()->listenerCount();
    QZRUIBaseVCMsg::OnMsg(id, w, sys::Param());
    sys::MainLoop::shared().drain();
    const auto sent = link_->sent();
    EXPECT_EQ(sent.size(), before + 1);
    EXPECT_EQ(qzrFundFxVC::runningCount(), 1u);
    auto request = link_->last("188");
    // EXPECT, not ASSERT: googletest's ASSERT macros return without a value and cannot be used in
    // a function that returns one. Hence the separate test before the field is read.
    EXPECT_TRUE(request);
    if (request) EXPECT_EQ(request->field("HsString"), "PMD");
    auto running = qzrFundFxVC::runningChecks();
    // Returned weakly so that the test does not keep the checker alive itself; expectAllGone()
    // relies on expired().
    return running.empty() ? std::weak_ptr<qzrFundFxVC>() : running.back();
  }
  void answerStatus(AnswerFields fields) {
    // Puts the success code in front of the caller's fields. A failing status therefore goes
    // through answerLast() directly, as in FailedAnswersEndTheCheck.
    fields.insert(fields.begin(), {"ErrorNo", "0"});
    answerLast("188", fields);
    sys::MainLoop::shared().drain();
  }
  // Every stack back to its root (the pages a check opened listen on the link too).
  void closePages() {
    for (auto& [id, nav] : tabs_) nav->popToRootViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
  }
  // Pages are closed first because an open web page holds the checker as its delegate. Local
  // references to that page or delegate must be dropped by the caller beforehand, or the weak
  // pointer cannot expire.
  void expectAllGone(const std::weak_ptr<qzrFundFxVC>& check) {
    closePages();
    EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);
    EXPECT_EQ(qzrMoblieStockComm::getShareInstance()->listenerCount(), listenersBefore_);
    EXPECT_TRUE(check.expired());
  }
  std::shared_ptr<hubtest::RecordingPage> webPage() const { return pageOf("qzrWebViewController"); }
  // Looks at the newest message box first and at the top alert only when no box is open. The
  // result is -1 when neither is shown, since 0 is a tag a box can have.
  int32_t shownTag() const {
    if (!QZRUIMessageBox::openBoxes().empty()) return static_cast<int32_t>(QZRUIMessageBox::openBoxes().back()->tag());
    if (auto alert = ui::Alerts::topAlert()) return static_cast<int32_t>(alert->tag());
    return -1;
  }
  void logInSession() {
    auto session = std::make_shared<qzrJYLoginInfo>();
    // The session is appended, so index 0 on the next line selects it only while kind 0 has no
    // other session.
    qzrJYLoginInfo::sessionsOfKind(0).push_back(session);
    qzrJYLoginInfo::setCurrentIndex(0, 0);
  }

  std::size_t listenersBefore_ = 0;
};

TEST_F(FundRiskTest, HubMakesOneCheckerPerMessageWithItsFollowUp) {
  // The follow-up ID may arrive as a number, as text ("4003") or not at all, which the table
  // writes as 0.
  const struct {
    int64_t id;
    sys::Param w;
    int64_t followUp;
  } cases[] = {{4032, sys::Param(int64_t{4002}), 4002}, {4033, sys::Param("4003"), 4003}, {4033, sys::Param(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The status says signed: the follow-up (when there is one) opens and the check ends.
    recordSentMessages();
    auto check = start(c.id, c.w);
    answerStatus({{"Signed", "2"}, {"levname", "稳健型"}, {"LEVID", "2"}});
    if (c.followUp) {
      ASSERT_FALSE(sent_.empty());
      EXPECT_EQ(sent_.back().id, c.followUp);
      EXPECT_EQ(sent_.back().w, "-");
    } else {
      EXPECT_EQ(shownMessage(), "您已经签署过风险揭示书了!");
      answerMessage(0);
    }
    expectAllGone(check);
  }
}

// Only the system login is set, so the message stops at the gate: no 188 is sent and no checker is
// registered.
TEST_F(FundRiskTest, WithoutTheTradingLoginTheGateHoldsTheCheck) {
  setLogin(kQzrLoginSystem);
  QZRUIBaseVCMsg::OnMsg(4033, sys::Param(int64_t{4002}), sys::Param());
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(link_->last("188"));
  EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);
}

// "2" opens the follow-up; without one, 4032 offers a new assessment and 4033 only says it is
// signed. "1" asks for the signature under both IDs. "0" opens the questionnaire at once for 4032,
// while 4033 asks first. Another, empty or absent value ends the check with nothing shown.
TEST_F(FundRiskTest, SignedMatrix) {
  struct Case {
    const char* name;
    int64_t id;
    int64_t followUp;
    const char* state;  // nullptr: absent
    const char* message;  // the box shown ("" none)
    // -1 leaves the tag unchecked; 0 is a real expectation, used by the plain notice.
    int32_t tag;
    const char* title;
    bool questionnaire;  // the questionnaire page opens at once
    bool followUpOpens;
  };
  // Contains the level name, so it matches only while the loop below answers with the same
  // levname.
  const char* reassess = "您已经做过风险测评了,当前风险等级为:稳健型。是否要重新进行测评？";
  const char* sign = "您未签署风险风险揭示书所以无法进行此操作，是否进行签署？";
  const char* assess = "您未做过风险测评所以无法进行此操作，是否进行测评？";
  const Case cases[] = {
      {"2 4032 without", 4032, 0, "2", reassess, 13107, "风险测评", false, false},
      {"2 4033 without", 4033, 0, "2", "您已经签署过风险揭示书了!", 0, "", false, false},
      {"2 4032 with", 4032, 4002, "2", "", -1, "", false, true},
      {"2 4033 with", 4033, 4002, "2", "", -1, "", false, true},
      {"1 4032 without", 4032, 0, "1", sign, 8738, "风险揭示书", false, false},
      {"1 4033 with", 4033, 4002, "1", sign, 8738, "风险揭示书", false, false},
      {"0 4032 with", 4032, 4002, "0", "", -1, "", true, false},
      {"0 4032 without", 4032, 0, "0", "", -1, "", true, false},
      {"0 4033 without", 4033, 0, "0", assess, 4369, "风险测评", false, false},
      {"0 4033 with", 4033, 4002, "0", assess, 4369, "风险测评", false, false},
      {"another value", 4033, 4002, "3", "", -1, "", false, false},
      {"absent", 4032, 4002, nullptr, "", -1, "", false, false},
      {"empty", 4033, 0, "", "", -1, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recordSentMessages();
    // A row without a follow-up passes an empty parameter, not the number 0.
    auto check = start(c.id, c.followUp ? sys::Param(c.followUp) : sys::Param());
    AnswerFields fields = {{"levname", "稳健型"}, {"LEVID", "2"}};
    // nullptr leaves the field out altogether, while "" sends it without a value; the rows
    // "absent" and "empty" cover both.
    if (c.state) fields.emplace_back("Signed", c.state);
    answerStatus(fields);
    EXPECT_EQ(shownMessage(), c.message);
    if (c.tag >= 0) EXPECT_EQ(shownTag(), c.tag);
    if (*c.title) EXPECT_EQ(shownMessageTitle(), c.title);
    EXPECT_EQ(static_cast<bool>(webPage()), c.questionnaire);
    if (c.questionnaire) {
      EXPECT_EQ(webPage()->intOf("setViewTag:"), 1122);
      EXPECT_EQ(webPage()->textOf("setTitle:"), "风险问卷测评");
      EXPECT_NE(webPage()->textOf("setLocalWebURL:").find("/service/fxcp.htm"), std::string::npos);
      EXPECT_EQ(shownOf(*webPage()), hubtest::Shown::Pushed);
    }
    // Compared by ID, so another recorded message does not count as the follow-up having opened.
    const bool opened = !sent_.empty() && sent_.back().id == c.followUp;
    EXPECT_EQ(opened, c.followUpOpens);
    // Cancel of any box does nothing but end the check; a page closed without a result
    // ends it too.
    if (!std::string(c.message).empty()) answerMessage(c.tag > 0 ? 1 : 0);
    // The page variable lives only in this statement, so it no longer holds the page, and through
    // it the checker, when expectAllGone() runs.
    if (auto page = webPage()) current()->popToRootViewControllerAnimated(false);
    EXPECT_FALSE(webPage());
    expectAllGone(check);
    EXPECT_TRUE(shownMessage().empty());
  }
}

// Runs the same answer twice: first without a session, where there is nowhere to write the level
// but the follow-up still opens, then with one. There levname becomes the name, LEVID "4" the
// number 4, and bCheckFXCP() turns true.
TEST_F(FundRiskTest, SignedStatusWritesTheSessionsRiskFields) {
  recordSentMessages();
  auto check = start(4033, sys::Param(int64_t{4002}));
  answerStatus({{"Signed", "2"}, {"levname", "积极型"}, {"LEVID", "4"}});
  EXPECT_EQ(sent_.back().id, 4002) << "the follow-up opens without a session";
  expectAllGone(check);

  logInSession();
  check = start(4033, sys::Param(int64_t{4002}));
  answerStatus({{"Signed", "2"}, {"levname", "积极型"}, {"LEVID", "4"}});
  auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->FundTradefxmc(), "积极型");
  EXPECT_EQ(session->FundTradefxjb(), 4);
  EXPECT_TRUE(session->bCheckFXCP());
  EXPECT_EQ(sent_.back().id, 4002);
  expectAllGone(check);
}

// Ownership moves along with the flow: the registry holds the checker until the page opens, the
// page holds it as delegate while the customer answers, and the registry takes it back while 560
// is under way. The running count goes 1, 0, 1 and back to 0.
TEST_F(FundRiskTest, QuestionnaireScoreSendsAndShowsTheResult) {
  auto check = start(4033);
  answerStatus({{"Signed", "0"}});
  ASSERT_EQ(shownTag(), 4369);
  answerMessage(0);
  sys::MainLoop::shared().drain();
  auto page = webPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(qzrFundFxVC::runningCount(), 0u) << "the page holds the checker";
  auto owner = page->last("setQzrDelegate:");
  ASSERT_TRUE(owner);
  // A strong reference, needed because popping and releasing the page below would otherwise end
  // the checker before the score is delivered.
  auto delegate = (*owner)[0].asObject<sys::Object>();
  ASSERT_TRUE(delegate);
  // What the web view does with "sum=35": the page pops, the owner gets the score.
  current()->popViewControllerAnimated(false);
  page.reset();
  ASSERT_TRUE(sys::perform(*delegate, "DoSendFXCP:", {int64_t{35}}));
  auto score = link_->last("560");
  ASSERT_TRUE(score);
  EXPECT_EQ(score->field("SCORE"), "35");
  // From here the test no longer holds the checker, so the count of 1 shows that it is registered
  // again while it waits for the answer.
  delegate.reset();
  EXPECT_EQ(qzrFundFxVC::runningCount(), 1u);
  answerLast("560", {{"ErrorNo", "0"}, {"ErrorMessage", "测评完成，您的风险等级为:稳健型"}});
  sys::MainLoop::shared().drain();
  // The server's message is shown with a fixed request to go back and continue added at its end.
  EXPECT_EQ(shownMessage(), "测评完成，您的风险等级为:稳健型  请返回继续操作。");
  answerMessage(0);
  expectAllGone(check);
}

TEST_F(FundRiskTest, DisclosureSignsFromItsToolBar) {
  // The first round answers without a message and expects the built-in text; the second expects
  // the server's own.
  for (const char* message : {"", "已签署"}) {
    SCOPED_TRACE(message);
    auto check = start(4032);
    answerStatus({{"Signed", "1"}});
    ASSERT_EQ(shownTag(), 8738);
    answerMessage(0);
    sys::MainLoop::shared().drain();
    auto page = webPage();
    ASSERT_TRUE(page);
    // The disclosure's tag is 1123, against 1122 for the questionnaire; DealToolClick: tells its
    // sender by this number.
    EXPECT_EQ(page->intOf("setViewTag:"), 1123);
    EXPECT_EQ(page->intOf("setNWebType:"), 10);
    EXPECT_EQ(page->textOf("setTitle:"), "风险揭示书");
    EXPECT_NE(page->textOf("setLocalWebURL:").find("/service/fxjss.htm"), std::string::npos);
    auto delegate = (*page->last("setQzrDelegate:"))[0].asObject<sys::Object>();
    ASSERT_TRUE(delegate);
    // A sender of another tag signs nothing; the disclosure's web view (1123) does.
    auto other = std::make_shared<ui::View>();
    other->setTag(1122);
    sys::perform(*delegate, "DealToolClick:", {sys::Param(other)});
    EXPECT_FALSE(link_->last("510"));
    auto web = std::make_shared<ui::View>();
    web->setTag(1123);
    sys::perform(*delegate, "DealToolClick:", {sys::Param(web)});
    auto signing = link_->last("510");
    ASSERT_TRUE(signing);
    // Reqno only: the fields of the status request less its HsString.
    auto status = link_->last("188");
    ASSERT_TRUE(status);
    // One field fewer than the status request, and the next line shows that the one left out is
    // HsString.
    EXPECT_EQ(signing->dict.size() + 1, status->dict.size());
    EXPECT_FALSE(signing->has("HsString"));
    EXPECT_FALSE(signing->reqno().empty());
    AnswerFields answer = {{"ErrorNo", "0"}};
    if (*message) answer.emplace_back("ErrorMessage", message);
    answerLast("510", answer);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownMessage(), *message ? message : "签署成功请继续操作！");
    answerMessage(0);
    // The page is popped and both local references are dropped before expectAllGone(), since each
    // of them would keep the checker alive.
    current()->popToRootViewControllerAnimated(false);
    delegate.reset();
    page.reset();
    expectAllGone(check);
    // Empties the sent requests, or the next round would find this round's 510 when it checks that
    // the wrong sender signs nothing.
    link_->clear();
  }
}

// A status answer with an error number shows the server's text unchanged, and the check ends once
// that box is answered.
TEST_F(FundRiskTest, FailedAnswersEndTheCheck) {
  auto check = start(4033);
  answerLast("188", {{"ErrorNo", "-1"}, {"ErrorMessage", "系统忙"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "系统忙");
  answerMessage(0);
  expectAllGone(check);
}

TEST_F(FundRiskTest, AccountAgreementOpensTheAccountOpening) {
  closePages();
  // The checker is made here without start(), so the listener count for expectAllGone() is taken
  // by hand, again after the pages are closed.
  listenersBefore_ = qzrMoblieStockComm::getShareInstance()->listenerCount();
  auto check = qzrFundFxVC::create();
  std::weak_ptr<qzrFundFxVC> weak = check;
  check->doOpenAccount("白石基金", "81", 4002);
  // Drops the test's own reference while the agreement box is open; the answer below still has to
  // reach the checker.
  check.reset();
  EXPECT_EQ(shownMessageTitle(), "请阅读以下开户协议");
  EXPECT_EQ(shownTag(), 4014);
  EXPECT_NE(shownMessage().find("基金账户"), std::string::npos);
  recordSentMessages();
  answerMessage(0);
  sys::MainLoop::shared().drain();
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().id, 4014);
  // The opening page gets code, name and follow-up joined by "|", with the code first although
  // doOpenAccount() takes the name first.
  EXPECT_EQ(sent_.back().w, "text:81|白石基金|4002");
  answerMessage(1);  // whatever the opened page shows
  expectAllGone(weak);
}

}  // namespace
}  // namespace fundtest
