// The dedicated credit login page and form on the fake trading link, made by class name and
// given a held message: the layout on phone and tablet (bar, choice, form, background, title,
// tool bars), "预设账号", the saved-account list (207) and its split, the default account,
// the communication-password row, the login (104), its recording and the replay of the held
// message, and deleting accounts. Saved accounts list ordinary ones before credit ones, so
// every step that takes a record shows that it takes the credit record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_reqno.h"
#include "comm/qzr_request_watch.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_title_view.h"
#include "margin/qzr_rzrq_login_view.h"
#include "margin/qzr_ui_rzrq_voting_view_controller.h"
#include "margin_fixture.h"
#include "platform/sys/clock.h"
#include "platform/sys/plist.h"
#include "platform/sys/value_text.h"
#include "platform/ui/bars.h"
#include "platform/ui/control.h"
#include "platform/ui/segmented_control.h"
#include "rzrq_login_support.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_add_account_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using margintest::AnswerFields;
using margintest::MarginTest;
using margintest::Strings;

// Ordinary accounts first: positions in the whole list and in the credit list differ.
// Row: account, type, branch code, branch name, communication-password kind, customer id, name.
constexpr const char* kSavedAccounts =
    "10880001|ZJACCOUNT|0001|上海营业部|0|10880001|张三|\r\n"
    "20880001|RZRQZJACCOUNT|0001|上海营业部|1|20880001|李四|\r\n"
    "30880001||0001|上海营业部|1|30880001|王五|\r\n"
    "20880009|rzrqZjAccount|0009||0|20880009|赵六|";

class CreditLoginTest : public MarginTest {
protected:
  void SetUp() override {
    MarginTest::SetUp();
    setLogin(0x10000);  // the system login only
  }
  std::shared_ptr<qzrUIRZRQLoginViewController> show(int64_t heldId = 3956) {
    page_ = margintest::showCreditLoginPage(heldId);
    return page_;
  }
  qzrRZRQLoginView& form() { return *page_->pLoginView(); }
  // Answers the last 207 and lets the 0.5 s pass.
  void answerAccounts(const std::string& grid = kSavedAccounts) {
    answerLast("207", {{"ErrorNo", "0"}, {"Grid", grid}});
    sys::Clock::advance(qzrRZRQLoginView::kPickerDelay);
    sys::MainLoop::shared().drain();
  }
  std::shared_ptr<qzrUIDroplistView> accountList() {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form().qzrTableView()->getViewWithTag(kQzrTradeLoginAccount));
  }
  Strings entries() {
    auto l = accountList();
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  int64_t selection() { return form().qzrTableView()->getComBoxSelctedIndex(kQzrTradeLoginAccount); }
  void choose(int64_t index) {
    auto l = accountList();
    ASSERT_TRUE(l);
    l->setSelectindex(index);
    form().qzrDroplistView_didSelectIndex(*l, index);
    sys::MainLoop::shared().drain();
  }
  // A control whose row is shown.
  bool rowShown(int64_t tag) {
    auto control = form().qzrTableView()->getViewWithTag(tag);
    for (ui::View* v = control.get(); v && v != form().qzrTableView().get(); v = v->superview())
      if (v->isHidden()) return false;
    return control != nullptr;
  }
  void typePassword(const std::string& password, const std::string& comPassword = "") {
    form().qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword, false);
    form().qzrTableView()->setEditorText(comPassword, std::nullopt, kQzrTradeLoginComPassword, false);
  }
  static bool tool(qzrRZRQLoginView& view, long tag) {
    auto button = std::make_shared<ui::Button>();
    button->setTag(tag);
    return view.OnToolbarMenuClick(button.get());
  }
  std::shared_ptr<qzrUIRZRQLoginViewController> page_;
};

// ---- layout ----------------------------------------------------------------------------------

TEST_F(CreditLoginTest, LayoutOnPhoneAndTablet) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    setLogin(0x10000);
    link_->clear();
    ASSERT_TRUE(show());
    EXPECT_EQ(shownOf(*page_), pad ? hubtest::Shown::Popover : hubtest::Shown::Presented);
    EXPECT_EQ(page_->nsTitle(), "融资融券登录");
    EXPECT_EQ(page_->qzrTitleView()->nType(), pad ? 4097 : 257);
    EXPECT_EQ(page_->qzrTitleView()->bHasCloseBtn(), pad);
    auto& view = form();
    const gfx::Rect b = view.bounds();
    EXPECT_EQ(view.frame().origin.y, page_->titleBarBottom()) << "below the title bar";
    ASSERT_TRUE(view.pView());
    EXPECT_EQ(view.pView()->frame(), gfx::Rect(0, 0, b.size.width, 44));
    auto segment = view.segmentControl();
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->superview(), view.pView().get());
    EXPECT_EQ(segment->frame(), gfx::Rect((b.size.width - 200) / 2, 5, 200, 33));
    EXPECT_EQ(segment->numberOfSegments(), 2u);
    EXPECT_EQ(segment->titleForSegmentAtIndex(0), "账号登录");
    EXPECT_EQ(segment->titleForSegmentAtIndex(1), "预设账号");
    EXPECT_EQ(segment->selectedSegmentIndex(), 0);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(segment->labelForSegment(i)->font(), gfx::Font::system(14));
      EXPECT_EQ(segment->labelForSegment(i)->textAlignment(), gfx::TextAlignment::Center);
    }
    auto table = view.qzrTableView();
    EXPECT_EQ(table->frame(), gfx::Rect(0, 44, b.size.width, b.size.height - 44));
    EXPECT_EQ(table->tableConfig(), "qzrUITradeLogin");
    const gfx::Color bg = table->backgroundColor();
    EXPECT_NEAR(bg.r, 20 / 255.0, 1e-9) << "near black on the dark theme";
    EXPECT_EQ(bg.r, bg.g);
    if (pad) {
      ASSERT_TRUE(view.pTradeToolBar());
      EXPECT_TRUE(view.pTradeToolBar()->isHidden());
    }
    // The credit form's rows: account and password; the type, check box and account
    // opening are not shown, the communication password only for accounts that need it.
    EXPECT_TRUE(rowShown(kQzrTradeLoginAccount));
    EXPECT_TRUE(rowShown(kQzrTradeLoginPassword));
    EXPECT_TRUE(rowShown(kQzrTradeLoginButton));
    for (int64_t tag : {kQzrTradeLoginAccountType, kQzrTradeLoginComPassword, kQzrTradeLoginComCheck,
                        kQzrTradeLoginOpenAccount})
      EXPECT_FALSE(rowShown(tag)) << tag;
    // The held message reached the form.
    EXPECT_EQ(view.pendingMessage().nMsgID, 3956);
    EXPECT_EQ(link_->count("207"), 1u) << "the list is asked when the page appears";
  }
}

TEST_F(CreditLoginTest, PresetAccountsOpensTheAddAccountPageAndComesBack) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    setLogin(0x10000);
    ASSERT_TRUE(show(3932));
    auto segment = form().segmentControl();
    segment->setSelectedSegmentIndex(1);
    segment->sendActionsForControlEvents(ui::ControlEventValueChanged);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(segment->selectedSegmentIndex(), 0) << "\"账号登录\" is selected again";
    auto adds = shownPagesOf<qzrUIAddAccountViewController>();
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0]->nLoginType(), 1);
    EXPECT_EQ(adds[0]->pendingMessage().nMsgID, 3932);
    if (pad) {
      EXPECT_EQ(shownOf(*adds[0]), hubtest::Shown::Popover);
      EXPECT_EQ(popoverSize(*adds[0]), gfx::Size(500, 600));
    } else {
      EXPECT_EQ(shownOf(*adds[0]), hubtest::Shown::Presented);
      EXPECT_EQ(page_->presentedViewController(), adds[0].get()) << "over the login page";
    }
    // Its "账号登录" segment, tapped, shows the credit login again where it was.
    auto back = adds[0]->pAddAccountView()->segmentControl();
    ASSERT_TRUE(back && tapSegment(*back, 0));
    sys::MainLoop::shared().drain();
    EXPECT_TRUE(shownPagesOf<qzrUIAddAccountViewController>().empty());
    EXPECT_EQ(shownOf(*page_), pad ? hubtest::Shown::Popover : hubtest::Shown::Presented);
    EXPECT_EQ(form().pendingMessage().nMsgID, 3932);
    // The tool bar's 6805 opens it again.
    EXPECT_TRUE(tool(form(), 6805));
    EXPECT_EQ(shownPagesOf<qzrUIAddAccountViewController>().size(), 1u);
  }
}

TEST_F(CreditLoginTest, BottomToolBarIsTheConfiguredLoginSet) {
  setConfig({{"QZRToolTradeLogin", {"登录|6801", "刷新|6802", "添加|6805", "删除|6806"}}});
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  ASSERT_TRUE(show());
  ASSERT_TRUE(page_->toolBar());
  std::vector<long> tags;
  for (const auto& item : page_->toolBar()->items()) tags.push_back(item->tag());
  EXPECT_EQ(tags, (std::vector<long>{6801, 6802, 6805, 6806}));
  EXPECT_EQ(form().frame().size.height,
            page_->view()->bounds().size.height - page_->titleBarBottom() - page_->toolBarHeight());
  // The page passes the bar's taps to the form: 6802 asks the list again.
  link_->clear();
  auto button = std::make_shared<ui::Button>();
  button->setTag(6802);
  EXPECT_TRUE(page_->OnToolbarMenuClick(button.get()));
  EXPECT_EQ(link_->count("207"), 1u);
  for (long tag : {6803L, 6805L}) EXPECT_TRUE(tool(form(), tag)) << tag;
  EXPECT_FALSE(tool(form(), 6807));
}

// ---- the account list ------------------------------------------------------------------------

TEST_F(CreditLoginTest, AccountListIsSplitAndTheCreditAccountsOffered) {
  ASSERT_TRUE(show());
  auto request = link_->last("207");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->reqno().empty());
  for (const char* name : {"account", "password", "accounttype"}) EXPECT_FALSE(request->has(name)) << name;
  answerLast("207", {{"ErrorNo", "0"}, {"Grid", kSavedAccounts}});
  EXPECT_TRUE(entries().empty()) << "the combo is filled 0.5 s later";
  EXPECT_EQ(form().pickerData(), (Strings{"20880001", "20880009"}));
  sys::Clock::advance(qzrRZRQLoginView::kPickerDelay);
  sys::MainLoop::shared().drain();

  Strings ordinary, credit;
  for (const auto& r : form().pickPtData()) ordinary.push_back(r->nsAccount());
  for (const auto& r : form().pickRZRQData()) credit.push_back(r->nsAccount());
  EXPECT_EQ(ordinary, (Strings{"10880001", "30880001"})) << "a record without type is ordinary";
  EXPECT_EQ(credit, (Strings{"20880001", "20880009"})) << "the prefix in any case";
  EXPECT_EQ(qzrZJAccountInfo::savedAccounts().size(), 4u) << "the saved list keeps every account";
  EXPECT_EQ(entries(), (Strings{"20880001", "20880009"}));
  EXPECT_EQ(selection(), 0);
  auto list = accountList();
  EXPECT_TRUE(list->droplistViewType & qzrUIDroplistView::kListSecure) << "masked";
  EXPECT_EQ(list->title, "交易账号");
  EXPECT_EQ(list->text(), "20880001");
  EXPECT_TRUE(rowShown(kQzrTradeLoginComPassword)) << "the first credit account needs it";

  // The default credit account is selected when it is listed.
  qzrJYLoginInfo::SetDefaultAccount(std::string("20880009"), 1);
  form().OnRefreshData();
  answerAccounts();
  EXPECT_EQ(selection(), 1);
  EXPECT_EQ(list->text(), "20880009");
  EXPECT_FALSE(rowShown(kQzrTradeLoginComPassword));

  // Without credit accounts the combo stays empty.
  form().OnRefreshData();
  answerAccounts("10880001|ZJACCOUNT|0001|上海营业部|0|10880001|张三|");
  EXPECT_TRUE(form().pickerData().empty());
  EXPECT_TRUE(form().pickRZRQData().empty());
  EXPECT_TRUE(entries().empty()) << "no entry of the earlier list stays";
  EXPECT_EQ(list->text(), "");
  EXPECT_EQ(selection(), -1);
}

// The device's saved accounts (in memory and in "qzrLoginUserList") change only with a list
// the server gave: a refused 207, whatever its number, leaves them and the form's entries as
// they were and says nothing; an accepted list replaces them, an accepted empty one too.
TEST_F(CreditLoginTest, OnlyAnAcceptedAccountListReplacesTheSavedAccounts) {
  const Strings kAll{"10880001", "20880001", "30880001", "20880009"};
  const Strings kCredit{"20880001", "20880009"};
  struct Case {
    const char* name;
    AnswerFields answer;
    Strings saved, offered;
  };
  const Case cases[] = {
      {"refused", {{"ErrorNo", "-1"}, {"ErrorMessage", "账号查询失败"}}, kAll, kCredit},
      {"refused with a login-ending number", {{"ErrorNo", "-207001"}, {"ErrorMessage", "账号查询失败"}}, kAll, kCredit},
      {"another list", {{"ErrorNo", "0"}, {"Grid", "40880001|RZRQZJACCOUNT|0001|上海营业部|0|40880001|钱七|"}},
       {"40880001"}, {"40880001"}},
      {"an empty list", {{"ErrorNo", "0"}}, {}, {}},
  };
  const auto savedOnDevice = [&] {
    Strings memory, file;
    for (const auto& r : qzrZJAccountInfo::savedAccounts()) memory.push_back(r->nsAccount());
    if (auto list = sys::readPlistArray(documents() / "qzrLoginUserList.plist"))
      for (const auto& entry : *list) file.push_back(sys::dictText(entry, "nsAccount"));
    EXPECT_EQ(file, memory) << "the file holds what the device lists";
    return memory;
  };
  ASSERT_TRUE(show());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form().OnRefreshData();
    answerAccounts();
    ASSERT_EQ(savedOnDevice(), kAll);
    form().OnRefreshData();
    answerLast("207", c.answer);
    sys::Clock::advance(qzrRZRQLoginView::kPickerDelay);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(savedOnDevice(), c.saved);
    EXPECT_EQ(entries(), c.offered);
    EXPECT_EQ(shownMessage(), "");
  }
}

TEST_F(CreditLoginTest, ChoosingAnAccountFollowsTheCreditRecord) {
  ASSERT_TRUE(show());
  qzrJYLoginInfo::SetDefaultAccount(std::string("20880009"), 1);
  answerAccounts();
  ASSERT_EQ(selection(), 1);
  EXPECT_FALSE(form().bNeedCommPass());
  typePassword("123456");
  // Credit entry 0 needs the communication password (entry 0 of the whole list does not).
  choose(0);
  EXPECT_TRUE(form().bNeedCommPass());
  EXPECT_TRUE(rowShown(kQzrTradeLoginComPassword));
  EXPECT_EQ(entries(), (Strings{"20880001", "20880009"})) << "the list survives the rebuild";
  EXPECT_EQ(qzrJYLoginInfo::GetDefaultAccount(1).value_or(""), "20880001");
  typePassword("123456", "909090");
  choose(0);
  EXPECT_EQ(form().qzrTableView()->GetEidtorText(kQzrTradeLoginPassword).value_or(""), "")
      << "the same need empties the password";
  choose(1);
  EXPECT_FALSE(form().bNeedCommPass());
  EXPECT_FALSE(rowShown(kQzrTradeLoginComPassword)) << "hidden again";
  choose(0);
  EXPECT_TRUE(rowShown(kQzrTradeLoginComPassword)) << "and shown again";
}

// ---- login -----------------------------------------------------------------------------------

TEST_F(CreditLoginTest, LoginSendsTheChosenCreditRecord) {
  ASSERT_TRUE(show());
  answerAccounts();
  // Without a password nothing is sent.
  form().OnLogin();
  EXPECT_EQ(link_->count("104"), 0u);
  typePassword("333333", "909090");
  form().OnLogin();
  auto login = link_->last("104");
  ASSERT_TRUE(login);
  const std::vector<std::pair<const char*, const char*>> fields = {
      {"accounttype", "RZRQZJACCOUNT"}, {"YybCode", "0001"}, {"account", "20880001"}, {"password", "333333"},
      {"Maxcount", "100"}, {"ComPassword", "909090"}, {"tokentype", "1"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(login->field(name), value) << name;
  EXPECT_EQ(qzrReqnoNumber(login->reqno()), 2) << "after the list's request";
  // Refused: the next login may go.
  answerLast("104", {{"ErrorNo", "-100001"}, {"ErrorMessage", "交易密码错误"}});
  answerMessage(0);

  // No selection: nothing.
  link_->clear();
  form().qzrTableView()->setComBoxData(Strings{}, Strings{}, -1, kQzrTradeLoginAccount);
  form().OnLogin();
  EXPECT_EQ(link_->count("104"), 0u);
  // A record without type or branch leaves those fields out.
  form().OnRefreshData();
  answerAccounts("X9|RZRQ|||0|X9|无|");
  typePassword("1");
  form().OnLogin();
  login = link_->last("104");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->field("accounttype"), "RZRQ");
  EXPECT_FALSE(login->has("YybCode"));
}

TEST_F(CreditLoginTest, LoginIsRecordedThenThePageClosesAndTheHeldMessageRuns) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    setLogin(0x10000);
    qzrJYLoginInfo::clearAllLogins();
    ASSERT_TRUE(show(3956));
    answerAccounts();
    choose(1);
    typePassword("333333");
    form().OnLogin();
    answerLast("104", {{"ErrorNo", "0"},        {"FundAccount", "20880009"}, {"Token", "CT-1"},
                       {"UserName", "赵六"},     {"creditfund", "1"},         {"UserCode", "20880009"}});
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
    auto session = qzrJYLoginInfo::GetCurJYLoginInfo(1);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->nsPassword(), "333333");
    ASSERT_TRUE(session->ZjAccountInfo());
    EXPECT_EQ(session->ZjAccountInfo()->nsAccount(), "20880009") << "the chosen credit record is recorded";
    EXPECT_EQ(session->ZjAccountInfo()->nsAccountType(), "rzrqZjAccount");
    EXPECT_NE(shownOf(*page_), hubtest::Shown::None) << "0.1 s later";
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQVotingViewController>().empty());
    sys::Clock::advance(qzrRZRQLoginView::kAnswerStepDelay);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownOf(*page_), hubtest::Shown::None) << "the page is closed";
    EXPECT_EQ(shownPagesOf<qzrUIRZRQVotingViewController>().size(), 1u) << "the held message ran";
  }
}

// One login on its way at a time: 登 录 is disabled and a second login sends nothing. A login
// without an answer within the client's request time-out is given up and told, 登 录 works
// again, and its answer, should it still come, records nothing; the next login goes out and
// logs in.
TEST_F(CreditLoginTest, ALoginWithoutAnAnswerIsGivenUpAndTold) {
  const AnswerFields made = {{"ErrorNo", "0"}, {"FundAccount", "20880001"}, {"Token", "CT-1"},
                             {"UserName", "李四"}, {"creditfund", "1"}, {"UserCode", "20880001"}};
  qzrJYLoginInfo::clearAllLogins();
  ASSERT_TRUE(show(3956));
  answerAccounts();
  auto button = std::dynamic_pointer_cast<ui::Control>(form().qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
  ASSERT_TRUE(button);
  choose(0);
  typePassword("333333");
  form().OnLogin();
  auto first = link_->last("104");
  ASSERT_TRUE(first);
  EXPECT_TRUE(form().loginInFlight());
  EXPECT_FALSE(button->isEnabled());
  form().OnLogin();
  EXPECT_EQ(link_->count("104"), 1u) << "one login on its way";

  sys::Clock::advance(kQzrRequestTimeout - 0.5);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "") << "waited for until the time-out";
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), kQzrRequestTimeoutText);
  EXPECT_FALSE(form().loginInFlight());
  EXPECT_TRUE(button->isEnabled());
  answerMessage(0);
  link_->answerNow(*first, made);
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin)) << "a late answer records nothing";
  EXPECT_EQ(shownMessage(), "");

  form().OnLogin();
  EXPECT_EQ(link_->count("104"), 2u);
  answerLast("104", made);
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
}

TEST_F(CreditLoginTest, WithoutALoginOkOnlyCloses) {
  ASSERT_TRUE(show(3956));
  recordSentMessages();
  form().OnOK();
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownOf(*page_), hubtest::Shown::None);
  EXPECT_TRUE(sent_.empty());
  // A refused login shows its message and records nothing.
  ASSERT_TRUE(show(3956));
  answerAccounts();
  typePassword("1");
  form().OnLogin();
  answerLast("104", {{"ErrorNo", "-100001"}, {"ErrorMessage", "交易密码错误"}});
  EXPECT_EQ(shownMessage(), "交易密码错误");
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
}

// ---- deleting --------------------------------------------------------------------------------

TEST_F(CreditLoginTest, DeletingTakesTheCreditRecord) {
  ASSERT_TRUE(show());
  answerAccounts();
  // Credit entry 0 came from the server (it has a branch name): the list asks first, then
  // 209 for it.
  EXPECT_TRUE(tool(form(), 6806));
  EXPECT_NE(shownMessage().find("20880**1"), std::string::npos) << "the entry as the list shows it: " << shownMessage();
  EXPECT_EQ(link_->count("209"), 0u);
  answerMessage(0);
  auto removal = link_->last("209");
  ASSERT_TRUE(removal);
  EXPECT_EQ(removal->field("account"), "20880001");
  EXPECT_EQ(removal->field("accounttype"), "RZRQZJACCOUNT");
  EXPECT_EQ(removal->field("YybCode"), "0001");
  answerLast("209", {{"ErrorNo", "0"}, {"ErrorMessage", "删除账号成功"}});
  EXPECT_EQ(shownMessage(), "删除账号成功");
  EXPECT_EQ(shownMessageTitle(), "删除账号");
  answerMessage(0);
  link_->clear();
  sys::Clock::advance(qzrRZRQLoginView::kAnswerStepDelay);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(link_->count("207"), 1u) << "the list again 0.1 s later";

  // Credit entry 1 has no branch name: removed here.
  answerAccounts();
  auto list = accountList();
  list->setSelectindex(1);
  EXPECT_EQ(form().qzrDroplistView_didDeleteIndex(*list, 1), std::optional<bool>(true));
  sys::Clock::advance(qzrRZRQLoginView::kPickerDelay);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(link_->count("209"), 0u);
  Strings saved;
  for (const auto& r : qzrZJAccountInfo::savedAccounts()) saved.push_back(r->nsAccount());
  EXPECT_EQ(saved, (Strings{"10880001", "20880001", "30880001"}));
  EXPECT_EQ(entries(), (Strings{"20880001"}));

  // Without a chosen account: the message.
  qzrZJAccountInfo::setSavedAccountIndex(-1);
  accountList()->setSelectindex(-1);
  EXPECT_TRUE(tool(form(), 6806));
  EXPECT_EQ(shownMessage(), "没有账号可以操作!");
  answerMessage(0);
  // A server-listed record without branch code, account or type: nothing.
  form().OnRefreshData();
  answerAccounts("Y1|RZRQZJACCOUNT||某营业部|0|Y1|某|");
  link_->clear();
  EXPECT_TRUE(tool(form(), 6806));
  answerMessage(0);
  EXPECT_EQ(link_->count("209"), 0u);
  EXPECT_EQ(shownMessage(), "");
}

}  // namespace
