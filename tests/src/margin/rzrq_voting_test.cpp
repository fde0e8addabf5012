// The shareholder voting page on the fake trading link: the hub's two IDs behind the
// credit-login gate (one kept page, brought back with its inputs), the page's title, tool
// bars, frame and rotation; the code entry and its information request (429), the
// information answers (429 and 151), the vote's conditions, its confirmation, 440 and every
// answer's message.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "margin/qzr_rzrq_voting_view.h"
#include "margin/qzr_ui_rzrq_voting_view_controller.h"
#include "margin_fixture.h"
#include "platform/ui/bars.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using margintest::AnswerFields;
using margintest::MarginTest;
using margintest::Strings;

// Drives the voting form over a fake link that keeps the requests it is sent and lets a test
// answer them by hand under their own number. openVoting goes through the hub, typeCode enters a
// code and so causes a 429, answerInfo replies to the latest one, and readyForm chains these into
// a form that can vote. Sending a vote takes two steps, press and then the answer to the
// confirmation box, so tests pair press with answerMessage. Helpers that set work going drain the
// main loop before returning, because the checks read state that queued work may still change.
constexpr const char* kVoteAccounts = "E200000001|SHACCOUNT|1000|\r\nE200000002|SHACCOUNT|0|";

class MarginVotingTest : public MarginTest {
protected:
  // The hub call hands nothing back, so the page is looked up among the shown ones. The result is
  // null when the hub opened no page, and callers assert it before use.
  std::shared_ptr<qzrUIRZRQVotingViewController> openVoting(int64_t id = 3956) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQVotingViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // The page is kept, so a second call in one test returns the same form with whatever the earlier
  // steps left in it.
  std::shared_ptr<qzrRZRQVotingView> votingForm() {
    auto page = openVoting();
    return page ? page->pView() : nullptr;
  }
  // Sets the field and then calls the change handler by hand, the step in which the form takes
  // over the code and asks for its information. A failed ASSERT leaves this helper but not the
  // calling test.
  static void typeCode(qzrRZRQVotingView& form, const std::string& text) {
    auto control = form.qzrTableView()->getViewWithTag(kRZRQVoteCode);
    ASSERT_TRUE(control);
    form.qzrTableView()->setEditorText(text, std::nullopt, kRZRQVoteCode, false);
    form.qzrUIBaseView_textchange(*control, text);
    sys::MainLoop::shared().drain();
  }
  // Fills a field without calling the change handler, which lets a test plant a wrong code without
  // going through the typing path.
  static void setText(qzrRZRQVotingView& form, int64_t tag, const std::string& text) {
    form.qzrTableView()->setEditorText(text, std::nullopt, tag, false);
  }
  static std::string label(qzrRZRQVotingView& form) {
    return form.qzrTableView()->GetLabelText(kRZRQVoteName).value_or("");
  }
  // Reads the list held by the drop-down itself, not the form's ayAccount, so a test can compare
  // the two copies. A missing control or list counts as empty.
  static Strings accounts(qzrRZRQVotingView& form) {
    auto l = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(kRZRQVoteAccount));
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  // The request is looked up as 429 even when the answer goes out as 151, so the reply carries the
  // number of the latest information request. Some 429 must have been sent before, or the ASSERT
  // ends the helper with nothing answered.
  void answerInfo(AnswerFields extra = {}, const char* action = "429") {
    auto request = link_->last("429");
    ASSERT_TRUE(request);
    // The code is echoed from the request because the form ignores an answer for another code.
    AnswerFields fields = {{"ErrorNo", "0"},
                           {"StockCode", request->field("StockCode")},
                           {"Title", "浦发投票"},
                           {"Grid", kVoteAccounts}};
    // A field in extra replaces the default of the same name, and the rest stay: a case that gives
    // just a Grid is still answered with the title 浦发投票.
    merge(fields, extra);
    link_->answer(static_cast<uint16_t>(std::stoi(action)), fields, request->reqno());
    sys::MainLoop::shared().drain();
  }
  // A form with the vote code typed, its accounts answered, price and quantity entered.
  std::shared_ptr<qzrRZRQVotingView> readyForm() {
    auto form = votingForm();
    if (!form) return nullptr;
    // The code has to come first, since answerInfo replies to the request that typing causes. On a
    // kept page these steps also put back the code, the accounts with their types, the price and
    // the quantity, undoing what a previous case spoiled.
    typeCode(*form, "738000");
    answerInfo();
    setText(*form, kRZRQVotePrice, "1.00");
    setText(*form, kRZRQVoteVolume, "1");
    return form;
  }
  // The cast gives null for a missing control as well as for one that is not a button, and the tag
  // in the failure text tells which was wanted. Draining lets a box or request caused by the click
  // appear before the caller looks.
  static void press(qzrRZRQVotingView& form, int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form.qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(button) << tag;
    form.OnButtonClick(*button);
    sys::MainLoop::shared().drain();
  }
  static std::shared_ptr<QZRUIMessageBox> box() {
    auto boxes = QZRUIMessageBox::openBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
};

// ---- the hub and the page --------------------------------------------------------------------

TEST_F(MarginVotingTest, HubOpensOneKeptVotingPageForBothIds) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    auto page = openVoting(3956);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    EXPECT_EQ(page->nMsgType(), 3956);
    EXPECT_EQ(page->nsTitle(), "客户投票");
    // The tablet adds one bit to the phone's value: 257 is 0x101, so the OR gives 0x1101, or 4353.
    EXPECT_EQ(page->qzrTitleView()->nType(), pad ? (257 | 0x1000) : 257);
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    auto form = page->pView();
    ASSERT_TRUE(form);
    typeCode(*form, "738000");
    setText(*form, kRZRQVotePrice, "2.00");

    // A second message brings the same page back with what was typed.
    auto again = openVoting(3956);
    // Comparing pointers proves it is the same object, not a new page with the texts copied over.
    EXPECT_EQ(again, page);
    EXPECT_EQ(shownPagesOf<qzrUIRZRQVotingViewController>().size(), 1u);
    EXPECT_EQ(again->pView(), form);
    EXPECT_EQ(form->qzrTableView()->GetEidtorText(kRZRQVoteCode).value_or(""), "738000");
    EXPECT_EQ(form->qzrTableView()->GetEidtorText(kRZRQVotePrice).value_or(""), "2.00");
    auto twin = openVoting(15019);
    EXPECT_EQ(twin, page);
    // The kept page takes the ID of the latest message, so nMsgType does not tell which ID first
    // created it.
    EXPECT_EQ(twin->nMsgType(), 15019);

    // The form covers the whole bounds; the tablet bar has no buttons for voting.
    const gfx::Rect b = form->bounds();
    EXPECT_EQ(form->qzrTableView()->frame(), gfx::Rect(0, 0, b.size.width, b.size.height));
    if (pad) {
      ASSERT_TRUE(form->pTradeToolBar());
      EXPECT_TRUE(form->pTradeToolBar()->pBtnArray().empty());
    }
  }
}

TEST_F(MarginVotingTest, NoPageWithoutTheCreditLoginAndNoBottomToolBar) {
  // 3956 is known from the test above to open the page when the login is there, so an empty page
  // list here is the work of the login gate.
  logIn(false);
  QZRUIBaseVCMsg::OnMsg(3956);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(shownPagesOf<qzrUIRZRQVotingViewController>().empty());
  logIn(true);
  // The bottom bar is switched on in the configuration first; otherwise its absence could come
  // from the setting and would prove nothing about the page.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  auto page = openVoting(15019);
  ASSERT_TRUE(page);
  EXPECT_TRUE(!page->toolBar() || page->toolBar()->items().empty()) << "voting has no bottom tool bar";
  // The form's button is the only way to vote: the tool bar's 6801 is not the form's.
  auto form = page->pView();
  // This button belongs to no bar. The false result means that the form left the click unhandled.
  auto button = std::make_shared<ui::Button>();
  button->setTag(6801);
  EXPECT_FALSE(form->OnToolbarMenuClick(button.get()));
}

// ---- code entry and information ----------------------------------------------------------------

TEST_F(MarginVotingTest, CodeOfSixCharactersAsksTheVotingInformation) {
  auto form = votingForm();
  ASSERT_TRUE(form);
  // The length is counted in characters, not bytes: 浦发投票代码 has six characters but 18 bytes in
  // UTF-8, and it must ask just as 738000 does.
  struct Case {
    const char* typed;
    bool asks;
  } cases[] = {{"73800", false}, {"7380001", false}, {"", false}, {"738000", true}, {"浦发投票代码", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without this the count below would include the requests of earlier cases.
    link_->clear();
    typeCode(*form, c.typed);
    // The form takes over the text whatever its length; the length decides just whether a request
    // goes out.
    EXPECT_EQ(form->CurStockCode(), c.typed);
    EXPECT_EQ(link_->count("429"), c.asks ? 1u : 0u);
    EXPECT_EQ(shownMessage(), "") << "typing shows no message";
  }
  // The request's fields.
  typeCode(*form, "738000");
  auto info = link_->last("429");
  ASSERT_TRUE(info);
  const std::vector<std::pair<const char*, const char*>> fields = {
      {"StockCode", "738000"}, {"StartPos", "1"}, {"NeedCheck", "1"},  {"MaxCount", "100"},
      {"CommBatchEntrustInfo", "1"}, {"CREDITTYPE", "4"}, {"Direction", "S"}, {"tokentype", "1"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(info->field(name), value) << name;
  // The number may not be empty, because answers are sent back under it.
  EXPECT_FALSE(info->reqno().empty());

  // A refresh with another length shows the message and sends nothing.
  for (const char* code : {"73800", "7380000"}) {
    // Five and seven characters are both refused, so six is an exact length and not a minimum.
    // Unlike typing, which stays silent on a wrong length, a refresh speaks up.
    link_->clear();
    setText(*form, kRZRQVoteCode, code);
    form->OnRefresh();
    EXPECT_EQ(shownMessage(), "请输入正确的证券代码!");
    answerMessage(0);
    EXPECT_EQ(link_->count("429"), 0u);
  }
}

TEST_F(MarginVotingTest, InformationAnswers) {
  auto form = votingForm();
  ASSERT_TRUE(form);
  typeCode(*form, "738000");
  answerInfo();
  EXPECT_EQ(label(*form), "浦发投票");
  EXPECT_EQ(form->ayAccount(), (Strings{"E200000001", "E200000002"}));
  EXPECT_EQ(form->ayType(), (Strings{"SHACCOUNT", "SHACCOUNT"}));
  EXPECT_EQ(accounts(*form), form->ayAccount());
  // A new list comes with its first account selected, so the customer can vote without touching
  // the drop-down.
  EXPECT_EQ(form->qzrTableView()->getComBoxSelctedIndex(kRZRQVoteAccount), 0);
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kRZRQVoteAccount), "E200000001");

  // The cases share one form and build on each other, so their order matters: E3 from the second
  // case must survive the third, and E5 from the fourth must survive the two ignored answers. In
  // the fourth, the first row has an empty account and the E4 row just two cells, which leaves E5.
  struct Case {
    const char* name;
    AnswerFields extra;
    const char* action;
    std::string label;
    Strings accounts;
  } cases[] = {
      {"151 is taken too", {{"Title", "平安投票"}, {"Grid", "0600000001|SZACCOUNT|0|"}}, "151", "平安投票",
       {"0600000001"}},
      {"an empty Title empties the label but lists the accounts", {{"Title", ""}, {"Grid", "E3|SHACCOUNT|1|"}}, "429",
       "", {"E3"}},
      {"no rows keep the accounts", {{"Title", "浦发投票"}, {"Grid", ""}}, "429", "浦发投票", {"E3"}},
      {"rows without an account or with two cells are skipped",
       {{"Grid", "|SHACCOUNT|1|\r\nE4|SHACCOUNT\r\nE5||1|"}}, "429", "浦发投票", {"E5"}},
      {"another code is ignored", {{"StockCode", "360001"}, {"Title", "别的"}, {"Grid", "X|Y|1|"}}, "429", "浦发投票",
       {"E5"}},
      {"an empty code is ignored", {{"StockCode", ""}, {"Title", "别的"}}, "429", "浦发投票", {"E5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh 429 to reply to. The refresh can send it because 738000 is still in
    // the code field.
    form->OnRefresh();
    answerInfo(c.extra, c.action);
    EXPECT_EQ(label(*form), c.label);
    EXPECT_EQ(form->ayAccount(), c.accounts);
    EXPECT_EQ(accounts(*form), c.accounts);
  }
  // This comes from the row E5||1|, which has an account and enough cells. The row is listed, but
  // a vote with an empty type is refused, as the next test shows.
  EXPECT_EQ(form->ayType(), (Strings{""})) << "an empty account type is kept as empty";
}

// ---- voting ------------------------------------------------------------------------------------

TEST_F(MarginVotingTest, EachIncompleteInputSaysWhatIsMissingAndSendsNothing) {
  struct Case {
    const char* name;
    // Spoils one input of a complete form, so the message can be traced to that input. With an
    // empty type list the selected index 0 lies outside a list of size 0 although the account text
    // is still shown; with {""} the index is valid but the type it finds is empty.
    std::function<void(qzrRZRQVotingView&)> spoil;
    const char* message;  // what the form asks for
  } cases[] = {
      {"code shorter than six", [](qzrRZRQVotingView& f) { setText(f, kRZRQVoteCode, "73800"); },
       "请输入正确的证券代码!"},
      {"no code", [](qzrRZRQVotingView& f) { setText(f, kRZRQVoteCode, ""); }, "请输入投票代码"},
      {"no price", [](qzrRZRQVotingView& f) { setText(f, kRZRQVotePrice, ""); }, "请输入议案编号"},
      {"no quantity", [](qzrRZRQVotingView& f) { setText(f, kRZRQVoteVolume, ""); }, "请输入投票意见"},
      {"no account shown", [](qzrRZRQVotingView& f) { f.qzrTableView()->setComBoxText("", kRZRQVoteAccount); },
       "请选择股东账号"},
      {"selection outside the types", [](qzrRZRQVotingView& f) { f.setAyType({}); }, "请选择股东账号"},
      {"empty account type", [](qzrRZRQVotingView& f) { f.setAyType({""}); }, "请选择股东账号"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link_->clear();
    auto form = readyForm();
    ASSERT_TRUE(form);
    c.spoil(*form);
    press(*form, kRZRQVoteButton);
    EXPECT_EQ(shownMessage(), c.message);
    ASSERT_TRUE(box());
    // The refusal is itself a message box, so a box being open says little; its type tells it from
    // the confirmation.
    EXPECT_NE(box()->m_nType(), 3) << "no confirmation";
    answerMessage(0);
    // The confirmation's OK with the input gone meanwhile says the same.
    form->OnOK(true);
    // The conditions are checked again on the path that would send the vote, because the inputs
    // can change while the confirmation is open. Dropping that second check would let an
    // incomplete 440 out.
    EXPECT_EQ(shownMessage(), c.message);
    answerMessage(0);
    EXPECT_EQ(link_->count("440"), 0u);
  }
}

TEST_F(MarginVotingTest, ConfirmationThenTheVoteWithItsFields) {
  auto form = readyForm();
  ASSERT_TRUE(form);
  setText(*form, kRZRQVotePrice, "2.00");
  setText(*form, kRZRQVoteVolume, "3");
  press(*form, kRZRQVoteButton);
  EXPECT_EQ(link_->count("440"), 0u) << "never without the confirmation";
  auto confirm = box();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->tag(), 1024);
  EXPECT_EQ(confirm->m_nsTitle(), "客户投票");
  EXPECT_EQ(confirm->m_nsContent(), "委托账号:E200000001\r\n证券代码:738000\r\n投票价格:2.00\r\n委托数量:3\r\n\r\n确认投票?");
  EXPECT_EQ(confirm->ButtonOK()->titleForState(ui::ControlStateNormal).value_or(""), "投票");
  EXPECT_EQ(confirm->ButtonCancel()->titleForState(ui::ControlStateNormal).value_or(""), "取消");
  // Index 1 presses cancel and index 0 the OK button. Cancelling leaves the inputs alone, so the
  // next press can open the confirmation again without retyping.
  answerMessage(1);
  EXPECT_EQ(link_->count("440"), 0u) << "cancel sends nothing";

  press(*form, kRZRQVoteButton);
  // Set while the confirmation is open, since the number is taken when the vote is sent and not
  // when the button is pressed. After 65534 comes 1, so 65535 and 0 are both passed over.
  form->setNqzrReqNo(65534);
  answerMessage(0);
  auto vote = link_->last("440");
  ASSERT_TRUE(vote);
  const std::vector<std::pair<const char*, const char*>> fields = {{"StockCode", "738000"}, {"Price", "2.00"},
                                                                   {"Volume", "3"},          {"WTACCOUNT", "E200000001"},
                                                                   {"WTACCOUNTTYPE", "SHACCOUNT"}, {"tokentype", "1"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(vote->field(name), value) << name;
  EXPECT_EQ(qzrReqnoNumber(vote->reqno()), 1) << "the vote's counter wraps after 65534";

  // Price and quantity go as typed.
  setText(*form, kRZRQVotePrice, "abc");
  setText(*form, kRZRQVoteVolume, "-1");
  press(*form, kRZRQVoteButton);
  answerMessage(0);
  // The form refuses these two fields when they are empty but does not look at their format, so
  // judging abc or -1 is left to the other side's answer.
  EXPECT_EQ(link_->last("440")->field("Price"), "abc");
  EXPECT_EQ(link_->last("440")->field("Volume"), "-1");
}

TEST_F(MarginVotingTest, EveryAnswerShowsItsMessageAndTheInputsStay) {
  struct Case {
    const char* errorNo;
    const char* message;
  } cases[] = {{"0", "投票成功:浦发投票 议案1.00"}, {"440006", "议案1.00已投票,不能重复投票"}, {"-440003", "股东账号不正确"}};
  // One form serves the three rounds and nothing is typed again, so the second and third press
  // reach the confirmation just because the answers left the inputs in place.
  auto form = readyForm();
  ASSERT_TRUE(form);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errorNo);
    press(*form, kRZRQVoteButton);
    answerMessage(0);
    answerLast("440", {{"ErrorNo", c.errorNo}, {"ErrorMessage", c.message}});
    EXPECT_EQ(shownMessage(), c.message);
    answerMessage(0);
    EXPECT_EQ(form->qzrTableView()->GetEidtorText(kRZRQVoteCode).value_or(""), "738000");
    EXPECT_EQ(form->qzrTableView()->GetEidtorText(kRZRQVotePrice).value_or(""), "1.00");
    EXPECT_EQ(form->qzrTableView()->GetEidtorText(kRZRQVoteVolume).value_or(""), "1");
    EXPECT_EQ(label(*form), "浦发投票");
    // A negative number alone does not end the login: -440003 is an ordinary refusal, while
    // -204009 at the end of this test logs out.
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
  }
  // A success without a message shows nothing; a positive number on an information answer
  // is a refusal: the accounts stay.
  press(*form, kRZRQVoteButton);
  answerMessage(0);
  answerLast("440", {{"ErrorNo", "0"}});
  EXPECT_EQ(shownMessage(), "");
  form->OnRefresh();
  // The code matches and the Grid holds a well-formed row, so the error number is the one reason
  // for not taking account X.
  answerLast("429", {{"ErrorNo", "7"}, {"ErrorMessage", "暂停投票"}, {"StockCode", "738000"}, {"Grid", "X|Y|1|"}});
  EXPECT_EQ(shownMessage(), "暂停投票");
  answerMessage(0);
  EXPECT_EQ(form->ayAccount(), (Strings{"E200000001", "E200000002"}));

  // A session end logs out and shows its message.
  press(*form, kRZRQVoteButton);
  answerMessage(0);
  // This has to stay the last step, because it ends the credit login that the earlier rounds rely
  // on.
  answerLast("440", {{"ErrorNo", "-204009"}, {"ErrorMessage", "会话已失效"}});
  EXPECT_EQ(shownMessage(), "会话已失效");
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
}

}  // namespace
