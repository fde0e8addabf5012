// The trading login page and form, opened through the real hub's trade-login gate, on a
// fake trading link (requests kept, answers made from field tables) with fixed metrics on
// the virtual clock: the login request by login type, the answers, the account picker, the
// account choice and deletion, what follows a login (OnOK) and the add-account opening.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_view.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_add_account_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// The two branch codes differ so that a request's YybCode shows which configured branch it was
// built from: 0001 is set as the ordinary branch and 0009 as the credit one.
constexpr const char* kLoginTestBranch = "0001";
constexpr const char* kLoginTestCreditBranch = "0009";

// Builds the record in memory; the caller decides whether it goes to the store (saveAccounts) or
// straight into savedAccounts. The branch is kLoginTestBranch for credit types too. A filled
// cellName makes the deletion test's account a server-listed one, and a comKind other than 0 asks
// for the second password row.
std::shared_ptr<qzrZJAccountInfo> loginTestSavedAccount(const std::string& number, const std::string& type,
                                               int64_t comKind = 0, const std::string& cellName = "") {
  auto record = std::make_shared<qzrZJAccountInfo>();
  record->setNsAccount(number);
  record->setNsAccountType(type);
  record->setNsCellIndex(kLoginTestBranch);
  record->setNsCellName(cellName);
  record->setNNeedComPwd(comKind);
  return record;
}

// Fixture shared by the tests below. A test opens the page with openLogin, takes its form, fills
// the fields with type, and calls OnLogin; the request then waits in link_ until the test answers
// it. Delayed work runs when the test advances the virtual clock and drains the main loop, so a
// step that forgets either sees the state from before.
class TradeLoginTest : public hubtest::HubTest {
protected:
  // The base set-up comes first because the configuration and page registration use its services.
  // Fixed metrics are in place before a page is laid out, so frame checks don't depend on the
  // fonts of the machine.
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    configure();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    // Registers the two follow-up pages by name, so that the hub can open them and the tests can
    // find them with pageOf and read the calls they recorded.
    hubtest::registerPages({"qzrUISysLoginViewController", "qzrUIStockBuySellViewController"});
  }
  // Takes things down in the reverse order of SetUp: the link double goes before the base class
  // clears up beneath it.
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // Run by SetUp and again by usePad, so that a device switch ends with the same help text and
  // branches. The help text holds a written-out backslash r backslash n, not line-break
  // characters; the page test expects the form to turn it into a real CR LF.
  void configure() {
    setConfig({{"RegistHelp", "第一行\\r\\n第二行"}});
    auto config = QZRCSystermConfig::getShareClass();
    config->setSYYBCode(kLoginTestBranch);
    config->setSRZRQYYBCode(kLoginTestCreditBranch);
  }
  // Also serves as a fresh start between table rows, even when the device stays the same. It sets
  // the login state to 0, so verifyMobile and SetTradeLogState belong after this call.
  void usePad(bool pad) {
    useDevice(pad);
    setLogin(0);
    configure();
  }
  // A control of the form that exists and whose row is shown.
  static bool shown(qzrTradeLoginView& form, int64_t tag) {
    // Walks from the control up to the table, because a row is hidden on the view around the
    // control and the control's own flag may still say visible. The table's own flag isn't looked
    // at. A tag that doesn't exist gives false, so a false result doesn't tell a hidden row from a
    // missing one.
    auto control = form.qzrTableView()->getViewWithTag(tag);
    for (ui::View* v = control.get(); v && v != form.qzrTableView().get(); v = v->superview())
      if (v->isHidden()) return false;
    return control != nullptr;
  }

  // The gate opens the login page for a trading message of the login type.
  std::shared_ptr<qzrUITradeLogindViewController> openLogin(uint64_t type, int64_t id = 3803,
                                                            const sys::Param& w = {}) {
    // The gate returns false because no trading login exists yet, and opens the login page instead
    // of going on. The message id and its parameters become the page's pending message, which runs
    // after the login.
    EXPECT_FALSE(QZRUIBaseVCMsg::qzrTradeLogin(id, w, sys::Param(), type));
    auto pages = shownPagesOf<qzrUITradeLogindViewController>();
    if (pages.empty()) return nullptr;
    // Lets work queued by the opening finish before a test looks at the page. The virtual clock
    // doesn't move here, so the picker's half second is still ahead.
    sys::MainLoop::shared().drain();
    return pages.back();
  }
  // Passes a null page on as a null form, so a caller can write formOf(openLogin(...)) and needs
  // one ASSERT_TRUE for both failures.
  std::shared_ptr<qzrTradeLoginView> formOf(const std::shared_ptr<qzrUITradeLogindViewController>& page) {
    return page ? page->pTradeLoginView() : nullptr;
  }
  // Writes straight into the account combo box and the password editor and makes no selection
  // call, so the stored default account and the second password row aren't touched by it.
  static void type(qzrTradeLoginView& form, const std::string& account, const std::string& password) {
    form.qzrTableView()->setComBoxText(account, kQzrTradeLoginAccount);
    form.qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
  }
  // The account drop list's shown entries and selection.
  // The account drop list once the picker's half second has passed.
  static std::shared_ptr<qzrUIDroplistView> pickerShown(qzrTradeLoginView& form) {
    // Moving the clock makes the delayed fill due and the drain runs it; both are needed. The list
    // is looked up afterwards, so the caller gets the view that belongs to the form as it is then.
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(kQzrTradeLoginAccount));
  }
  // Gives an empty list both when the control is missing and when it has no data yet. The picker
  // test uses the second case to show that the fill is delayed.
  static Strings accountEntries(qzrTradeLoginView& form) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(kQzrTradeLoginAccount));
    return list && list->ayValue ? *list->ayValue : Strings{};
  }
  static int64_t accountSelection(qzrTradeLoginView& form) {
    return form.qzrTableView()->getComBoxSelctedIndex(kQzrTradeLoginAccount);
  }
  // Answers a login as accepted. Extra fields are appended and don't replace the defaults: with
  // creditfund 1 passed in, the list holds creditfund 0 first and 1 after it, so an override must
  // stay behind the default.
  void answerLogin(const qzrtest::SentRequest& request, AnswerFields extra = {}) {
    AnswerFields fields = {{"ErrorNo", "0"},       {"FundAccount", "10880001"}, {"Token", "T-1"},
                           {"UserName", "张三"},    {"mobileno", "13800000001"}, {"creditfund", "0"}};
    for (auto& f : extra) fields.push_back(f);
    link_->answerNow(request, fields);
  }
  // The answer to the further fund accounts the form asks after an ordinary login.
  void answerMoreAccounts(AnswerFields fields = {{"ErrorNo", "0"}}) {
    // The request 340 goes out a tenth of a second after the login answer, so the clock must have
    // been advanced before this helper is called.
    auto asked = link_->last("340");
    // A failed ASSERT leaves this helper but not the test that called it; the calling test runs on
    // with the failure recorded.
    ASSERT_TRUE(asked) << "the further fund accounts were asked";
    link_->answerNow(*asked, fields);
  }
  // Saves in the order given. The tests rely on that order, as they address accounts by their row
  // in the picker.
  static void saveAccounts(const std::vector<std::shared_ptr<qzrZJAccountInfo>>& records) {
    for (const auto& r : records) r->SaveAccountInfo();
  }
  // Saved accounts live in two places, the files under documents() and the static list in
  // qzrZJAccountInfo. Both must be emptied, or accounts of one table row would show up in the
  // next.
  void clearDocuments() {
    std::filesystem::remove_all(documents());
    std::filesystem::create_directories(documents());
    qzrZJAccountInfo::savedAccounts().clear();
  }
  // Sets the number and the mobile-login state together. The form wants the state: with a number
  // alone it still sends the customer to the phone verification page.
  void verifyMobile() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  }

  // Members are destroyed in reverse order of declaration, so link_ goes before metrics_ even if
  // TearDown didn't reset them, the same order TearDown uses.
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

// ---- the page ------------------------------------------------------------------------------

TEST_F(TradeLoginTest, PageByLoginTypeAndDevice) {
  // Type 2 looks like type 0 on the page, with the same title and a visible account-type row,
  // although its request goes out as the credit action 104. Type 1 has the credit title and hides
  // the type row, on both devices.
  struct Case {
    bool pad;
    uint64_t type;
    const char* title;
    int32_t titleType;
    bool typeRowShown;
  } cases[] = {
      {false, 0, "交易登录", 1, true},       {false, 1, "融资融券登录", 1, false},
      {false, 2, "交易登录", 1, true},       {true, 0, "交易登录", 4096, true},
      {true, 1, "融资融券登录", 4096, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pad ? "tablet" : "phone") << " type " << c.type);
    usePad(c.pad);
    auto page = openLogin(c.type);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), c.pad ? hubtest::Shown::Popover : hubtest::Shown::Presented);
    if (c.pad) {
      EXPECT_EQ(popoverSize(*page), gfx::Size(500, 500));
    }
    EXPECT_EQ(page->nsTitle(), c.title);
    ASSERT_TRUE(page->qzrTitleView());
    EXPECT_EQ(page->qzrTitleView()->nType(), c.titleType);
    EXPECT_EQ(page->qzrTitleView()->bHasCloseBtn(), c.pad);
    EXPECT_EQ(page->pendingMessage().nMsgID, 3803);
    auto form = formOf(page);
    ASSERT_TRUE(form);
    // The page hands both the login type and the pending message to its form; the form is what
    // acts on them after the answer.
    EXPECT_EQ(form->nLoginType(), static_cast<int64_t>(c.type));
    EXPECT_EQ(form->pendingMessage().nMsgID, 3803);
    EXPECT_EQ(form->frame().origin.y, page->titleBarBottom());
    const gfx::Rect table = form->qzrTableView()->frame();
    EXPECT_EQ(table.origin, gfx::Point(0, 3));
    EXPECT_EQ(table.size.width, form->bounds().size.width);
    EXPECT_GE(table.size.height, 150);
    auto button = form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton);
    ASSERT_TRUE(button);
    // The button sits inside a table row, so its bounds are converted to the form's coordinates
    // first; the table's frame is already in them. Without the conversion the two bottoms couldn't
    // be compared.
    EXPECT_LE(button->convertRectTo(button->bounds(), form.get()).maxY(), table.maxY()) << "the login button shows";
    EXPECT_EQ(form->pHelpInfo()->text(), "第一行\r\n第二行");
    EXPECT_EQ(form->pHelpInfo()->frame().origin.y, table.maxY());
    EXPECT_EQ(shown(*form, kQzrTradeLoginAccountType), c.typeRowShown);
    // No account has been chosen yet, so no second password is asked for. Its check box is on from
    // the start all the same, which gives the communication-password placeholder when the row
    // appears.
    EXPECT_FALSE(shown(*form, kQzrTradeLoginComPassword));
    EXPECT_TRUE(form->isTradeLinkListener());
    EXPECT_TRUE(form->qzrTableView()->getCheckBoxValue(kQzrTradeLoginComCheck));
  }
}

TEST_F(TradeLoginTest, RotationAndTheBottomToolBar) {
  auto page = openLogin(0);
  ASSERT_TRUE(page);
  // The allowed orientation depends on the device: portrait and not landscape left on a phone, the
  // other way round on a tablet, as the end of this test checks.
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(page->toolBar()) << "no bottom tool bar unless configured";

  // Configured on a phone: the login tool bar's tags reach the form.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  // An entry is a title and a tag divided by a bar: "登录|6801" becomes an item with tag 6801. The
  // tag is what OnToolbarMenuClick later decides by.
  setConfig({{"QZRToolTradeLogin", {"登录|6801", "刷新|6802", "添加|6805", "删除|6806"}}});
  // The page was laid out before the tool bar was configured, so it has to lay itself out again to
  // take the change up.
  page->LoadLayoutView();
  ASSERT_TRUE(page->toolBar());
  std::vector<long> tags;
  for (const auto& item : page->toolBar()->items()) tags.push_back(item->tag());
  EXPECT_EQ(tags, (std::vector<long>{6801, 6802, 6805, 6806}));
  // The form gives up the height of the tool bar: its bottom edge is the page height less
  // toolBarHeight, so the bar covers no part of it.
  EXPECT_EQ(page->pTradeLoginView()->frame().maxY(), page->view()->bounds().size.height - page->toolBarHeight());

  usePad(true);
  // Switched on again after usePad, so that the missing bar is due to the tablet and not to a
  // setting lost in the device switch.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  auto pad = openLogin(0);
  ASSERT_TRUE(pad);
  EXPECT_FALSE(pad->toolBar()) << "never on a tablet";
  EXPECT_TRUE(pad->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(pad->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
}

// ---- the login request -----------------------------------------------------------------------

TEST_F(TradeLoginTest, InputChecksAndTheRequestByLoginType) {
  // One row is one press of the login button. The second row has two faults, no account and a
  // five-character password, and expects the account message: the account is checked first. Five
  // characters are refused and six are sent, which fixes the limit. Type 2 sends the credit action
  // on the credit branch but leaves accounttype out, since the kind of account isn't known before
  // the answer.
  struct Case {
    uint64_t type;
    const char* account;
    const char* password;
    const char* message;  // nullptr: sent
    const char* action;
    const char* accountType;  // nullptr: no field
    const char* branch;
  } cases[] = {
      {0, "", "123456", "输入的账号不能为空!", nullptr, nullptr, nullptr},
      {0, "", "12345", "输入的账号不能为空!", nullptr, nullptr, nullptr},
      {0, "10880001", "12345", "交易密码不能小于6位!", nullptr, nullptr, nullptr},
      {0, "10880001", "123456", nullptr, "100", "ZJACCOUNT", kLoginTestBranch},
      {1, "20880001", "333333", nullptr, "104", "RZRQZJACCOUNT", kLoginTestCreditBranch},
      {2, "20880001", "3333333", nullptr, "104", nullptr, kLoginTestCreditBranch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " account '" << c.account << "' password " << c.password);
    usePad(false);
    auto form = formOf(openLogin(c.type));
    ASSERT_TRUE(form);
    link_->clear();  // the device's account list asked for on opening
    type(*form, c.account, c.password);
    form->OnLogin();
    // A refused row must show its message and send nothing. It ends here because its action and
    // branch are null and the checks below would read them.
    if (c.message) {
      EXPECT_EQ(shownMessage(), c.message);
      EXPECT_TRUE(link_->sent().empty());
      continue;
    }
    EXPECT_EQ(shownMessage(), "");
    auto sent = link_->last(c.action);
    ASSERT_TRUE(sent);
    EXPECT_EQ(link_->sent().size(), 1u);
    // The request number combines the form as listener with its own counter. Answers are matched
    // against it, so a wrong number would leave the form waiting without any message.
    EXPECT_EQ(sent->reqno(), qzrMakeReqno(*form, form->nqzrReqNo()));
    EXPECT_EQ(sent->has("accounttype"), c.accountType != nullptr);
    if (c.accountType) {
      EXPECT_EQ(sent->field("accounttype"), c.accountType);
    }
    EXPECT_EQ(sent->field("YybCode"), c.branch);
    EXPECT_EQ(sent->field("account"), c.account);
    EXPECT_EQ(sent->field("password"), c.password);
    EXPECT_EQ(sent->field("Maxcount"), "10");
    EXPECT_EQ(sent->field("needmobile"), "1");
    EXPECT_EQ(sent->field("tokentype"), "0");
    // The form fills its current account while sending, before any answer has come. Type 2 leaves
    // the account type empty in the record, just as the request carries no such field.
    EXPECT_EQ(form->pCurZJAccount()->nsAccount(), c.account);
    EXPECT_EQ(form->pCurZJAccount()->nsCellIndex(), c.branch);
    EXPECT_EQ(form->pCurZJAccount()->nsAccountType(), c.accountType ? c.accountType : "");
  }
}

TEST_F(TradeLoginTest, LoginButtonAndToolBarTagsCheckTheInputFirst) {
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  link_->clear();  // the device's account list asked for on opening
  type(*form, "10880001", "");
  auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
  ASSERT_TRUE(button);
  form->OnButtonClick(*button);
  EXPECT_TRUE(link_->sent().empty()) << "the form's own check stops an empty password";
  // Closes the message box of the refusal, so that the second attempt starts without one.
  answerMessage(0);

  type(*form, "10880001", "111111");
  // The tool bar handler goes by the tag of the view it is given, so a bare view with a tag is
  // enough. 6801 logs in with the same input, 6803 is also handled, and 6807 is no tag of this
  // form and gives false.
  ui::View tagged;
  tagged.setTag(6801);
  EXPECT_TRUE(form->OnToolbarMenuClick(&tagged));
  EXPECT_EQ(link_->count("100"), 1u);
  tagged.setTag(6803);
  EXPECT_TRUE(form->OnToolbarMenuClick(&tagged));
  tagged.setTag(6807);
  EXPECT_FALSE(form->OnToolbarMenuClick(&tagged));

  // Button 4001 opens the online account opening (hub 3702).
  recordSentMessages();
  auto open = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginOpenAccount));
  ASSERT_TRUE(open);
  form->OnButtonClick(*open);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3702);
  EXPECT_EQ(sent_[0].w, "-");
  EXPECT_EQ(sent_[0].l, "int:0");
}

// ---- answers ---------------------------------------------------------------------------------

TEST_F(TradeLoginTest, SuccessfulAnswerSavesRegistersContinuesAndAsksTheFurtherAccounts) {
  // With the mobile number verified the form may go on to the pending message 3805; without it the
  // phone verification page would come in between and the message would wait.
  verifyMobile();
  auto page = openLogin(0, 3805);
  auto form = formOf(page);
  ASSERT_TRUE(form);
  type(*form, "10880001", "111111");
  form->OnLogin();
  // Recording starts before the answer, so a message sent directly out of the answer handler would
  // be caught by the empty check further down.
  recordSentMessages();
  answerLogin(*link_->last("100"));
  EXPECT_EQ(form->nsMobileNo(), "13800000001");
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  // The session record keeps the password in memory while the customer is logged in. The copies
  // read back from the store below show what survives on the device, where the password is left
  // out.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->nsAccount(), "10880001");
  EXPECT_EQ(record->nsPassword(), "111111");
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
  qzrZJAccountInfo last;
  last.ReadLastSaveData(0);
  EXPECT_EQ(last.nsAccount(), "10880001");
  EXPECT_EQ(last.nsPassword(), "") << "the password is never stored";
  // The store holds two things after a login: the last login by type, read above, and the list of
  // accounts that feeds the picker, read here.
  std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->nsAccount(), "10880001");

  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(shownOf(*page) != hubtest::Shown::None);
  // The two steps sit on either side of the tenth of a second: 0.09 is too early for both the 340
  // request and message 3805, and another 0.01 lets both go.
  sys::Clock::advance(0.09);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(link_->last("340"));
  sys::Clock::advance(0.01);
  sys::MainLoop::shared().drain();
  // A tenth of a second after the answer: the further fund accounts asked, and the login goes
  // on without waiting for them.
  auto asked = link_->last("340");
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->field("tokentype"), "0");
  EXPECT_EQ(shownOf(*page), hubtest::Shown::None) << "dismissed";
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3805);
  // The page is already dismissed while the form still waits for this answer. The test's own
  // pointer keeps the form alive until it comes.
  EXPECT_TRUE(form->awaitsMoreAccounts());
  // The grid's first line is the header, lines end in CR LF and columns are divided by bars. The
  // Index fields say which column holds what: fundaccountIndex 0 points at the account number,
  // CurrencyIndex 4 at the currency name. Read that way the two rows give the accounts 10880001
  // and 10880002; the second has an empty password flag and is still listed.
  answerMoreAccounts({{"ErrorNo", "0"},
                      {"FundAccount", "10880001"},
                      {"Grid", "资金账号|银行代码|银行名称|币种代码|币种|密码标志|\r\n10880001|1001|工商银行|RMB|人民币|34|\r\n"
                               "10880002|1002|建设银行|RMB|人民币||"},
                      {"fundaccountIndex", "0"},
                      {"bankIndex", "1"},
                      {"banknameIndex", "2"},
                      {"CurrencyCodeIndex", "3"},
                      {"CurrencyIndex", "4"},
                      {"PasswordIdentifyIndex", "5"}});
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(form->awaitsMoreAccounts());
  EXPECT_EQ(sent_.size(), 1u) << "the message ran once";
  // The accounts are attached to the session record made by the login answer, the same object read
  // before 340 was even asked. Code that holds the record sees them without fetching it again.
  auto more = std::dynamic_pointer_cast<qzrCardBankTransform>(record->pMoreAccountTranseInfo());
  ASSERT_TRUE(more);
  EXPECT_EQ(more->saAccountList(), (std::vector<std::string>{"10880001", "10880002"}));
}

TEST_F(TradeLoginTest, CreditAnswerOfALoginTypeTwoRegistersACreditRecord) {
  auto form = formOf(openLogin(2));
  ASSERT_TRUE(form);
  type(*form, "20880001", "333333");
  form->OnLogin();
  // Login type 2 leaves the kind of account to the server. With creditfund 1 in the answer the
  // session is filed under type 1, for the record, the login state and the last saved data alike,
  // and nothing is left under 2.
  answerLogin(*link_->last("104"), {{"creditfund", "1"}});
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(1);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->nLoginType(), 1);
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
  EXPECT_FALSE(qzrJYLoginInfo::GetCurJYLoginInfo(2));
  qzrZJAccountInfo last;
  last.ReadLastSaveData(1);
  EXPECT_EQ(last.nsAccount(), "20880001");
}

TEST_F(TradeLoginTest, FailedAnswersOtherRequestsAndNoTokenSlot) {
  auto page = openLogin(0);
  auto form = formOf(page);
  ASSERT_TRUE(form);
  type(*form, "10880001", "000000");
  form->OnLogin();
  // The request is copied out now, because it gets its real answer only after two answers that
  // must be ignored.
  const auto request = *link_->last("100");
  // Another requester's answer and an older number of this form are not taken.
  QzrListenerKey other;
  // This answer differs from the right one in the listener key, the next one in the number (the
  // form's number plus 1), so both halves of the request number are tested apart. Both carry an
  // error text, and a wrongly taken answer would show itself as a message.
  link_->answer(100, {{"ErrorNo", "-1"}, {"ErrorMessage", "别人的"}}, qzrMakeReqno(other, form->nqzrReqNo()));
  link_->answer(100, {{"ErrorNo", "-1"}, {"ErrorMessage", "旧的"}}, qzrMakeReqno(*form, form->nqzrReqNo() + 1));
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "");
  link_->answerNow(request, {{"ErrorNo", "-100001"}, {"ErrorMessage", "交易密码错误"}});
  EXPECT_EQ(shownMessage(), "交易密码错误");
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
  qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", list);
  EXPECT_TRUE(list.empty()) << "nothing saved for a refused login";
  answerMessage(0);

  // Every ordinary token slot is taken: the session is refused with its message.
  auto user = qzrUserData::getShareClass();
  // The call itself takes a slot, so the empty loop runs until none of kind 0 is left. It would
  // not end if the call merely reported a free slot.
  while (user->getCanUseTokenOfKind(0)) {
  }
  type(*form, "10880001", "111111");
  form->OnLogin();
  answerLogin(*link_->last("100"));
  EXPECT_EQ(shownMessage(), std::string(qzrJYLoginInfo::NoTokenSlotMessage()));
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  recordSentMessages();
  // A full second is well past the tenth of a second after which a login goes on, so the silence
  // means that no continuation was scheduled, not that it is still to come.
  sys::Clock::advance(1);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(sent_.empty());
  EXPECT_NE(shownOf(*page), hubtest::Shown::None) << "the page stays";
}

TEST_F(TradeLoginTest, AccountTypeAnswerFillsTheTypeList) {
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  form->OnLogin();  // gives the form a request number (refused: no account)
  answerMessage(0);
  type(*form, "10880001", "111111");
  form->OnLogin();
  link_->answerNow(*link_->last("100"), {{"ErrorNo", "0"}});
  // No request 201 was recorded to answer, so the number is built by hand from the form's current
  // one, which is why OnLogin ran before. A line reads type, bar, name, bar. The empty line and
  // BAD, which has no bar, are skipped, leaving two entries: the types go to pickerTypeData and
  // the names to the visible list, in the same order.
  link_->answer(201, {{"ErrorNo", "0"}, {"AccountType", "ZJACCOUNT|资金账号|\r\n\r\nBAD\r\nRZRQZJACCOUNT|信用账号|"}},
                qzrMakeReqno(*form, form->nqzrReqNo()));
  sys::MainLoop::shared().drain();
  EXPECT_EQ(form->pickerTypeData(), (Strings{"ZJACCOUNT", "RZRQZJACCOUNT"}));
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginAccountType));
  ASSERT_TRUE(list && list->ayValue);
  EXPECT_EQ(*list->ayValue, (Strings{"资金账号", "信用账号"}));
  EXPECT_EQ(form->qzrTableView()->getComBoxSelctedIndex(kQzrTradeLoginAccountType), 0);
}

// ---- the account picker ------------------------------------------------------------------------

TEST_F(TradeLoginTest, PickerFollowsTheSavedAccountsOfTheTypeAfterHalfASecond) {
  // Expected rows count within the filtered list. In the credit case 999 is the third account
  // saved but the second credit account, so row 1 is chosen. The type is compared without regard
  // to case, as "rzrqZJACCOUNT" is listed too. Types 1 and 2 both list credit accounts.
  struct Case {
    const char* name;
    uint64_t type;
    std::vector<std::shared_ptr<qzrZJAccountInfo>> saved;
    std::optional<std::string> preferred;
    Strings shown;
    int64_t selected;
  } cases[] = {
      {"no default: row 0", 0, {loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("222", "ZJACCOUNT")}, std::nullopt,
       {"111", "222"}, 0},
      {"default chosen", 0, {loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("222", "ZJACCOUNT")}, "222",
       {"111", "222"}, 1},
      {"unknown default: row 0", 0, {loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("222", "ZJACCOUNT")}, "999",
       {"111", "222"}, 0},
      {"credit accounts only for type 1", 1,
       {loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("888", "rzrqZJACCOUNT"), loginTestSavedAccount("999", "RZRQZJACCOUNT")},
       "999", {"888", "999"}, 1},
      {"type 2 lists the credit accounts", 2, {loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("888", "RZRQZJACCOUNT")},
       std::nullopt, {"888"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearDocuments();
    usePad(false);
    saveAccounts(c.saved);
    // The default is stored by login type, so it must be set for the type about to be opened, and
    // before the opening, which reads it.
    if (c.preferred) qzrJYLoginInfo::SetDefaultAccount(*c.preferred, static_cast<int64_t>(c.type));
    auto form = formOf(openLogin(c.type));
    ASSERT_TRUE(form);
    // The form's own data and the chosen index are ready as soon as the page opens; the visible
    // drop list follows half a second later. Code that reads the control in between sees no
    // entries.
    EXPECT_EQ(form->pickerData(), c.shown);
    EXPECT_EQ(qzrZJAccountInfo::savedAccountIndex(), c.selected);
    EXPECT_TRUE(accountEntries(*form).empty()) << "filled half a second later";
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(accountEntries(*form), c.shown);
    EXPECT_EQ(accountSelection(*form), c.selected);
    // The shared list is cut down to the accounts of the login type, so that a row of the picker
    // and an index into savedAccounts mean the same account. Deletion and selection depend on
    // that.
    ASSERT_EQ(qzrZJAccountInfo::savedAccounts().size(), c.shown.size());
  }
}

TEST_F(TradeLoginTest, NoSavedAccountOfTheTypeLeavesTheListAsItWas) {
  // The one saved account is an ordinary one and the form is opened for type 1, so the filter
  // finds nothing.
  saveAccounts({loginTestSavedAccount("111", "ZJACCOUNT")});
  auto form = formOf(openLogin(1));
  ASSERT_TRUE(form);
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  // Put in after the opening's own half second has passed, so the entry can be lost only through
  // the refresh that follows. If it survives, the refresh left the control alone.
  form->qzrTableView()->setComBoxData(Strings{"typed"}, Strings{"typed"}, 0, kQzrTradeLoginAccount);
  qzrZJAccountInfo::setSavedAccountIndex(0);
  form->OnRefreshData();
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(form->pickerData().empty());
  EXPECT_EQ(accountEntries(*form), Strings{"typed"});
  EXPECT_EQ(qzrZJAccountInfo::savedAccounts().size(), 1u) << "the saved list keeps every account";
  EXPECT_EQ(qzrZJAccountInfo::savedAccountIndex(), 0);
}

TEST_F(TradeLoginTest, TheLastMatchingDefaultWins) {
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  // The list is filled directly, without the store, and holds 111 twice, at rows 0 and 2. With 111
  // as default the search runs on after the first match and ends at row 2.
  qzrZJAccountInfo::savedAccounts() = {loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("222", "ZJACCOUNT"),
                                       loginTestSavedAccount("111", "ZJACCOUNT")};
  qzrJYLoginInfo::SetDefaultAccount(std::string("111"), 0);
  // The filter by type has to come first, as OnSetPicker chooses an index within the filtered
  // list.
  form->setAccountWithType();
  form->OnSetPicker();
  EXPECT_EQ(qzrZJAccountInfo::savedAccountIndex(), 2);
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(accountSelection(*form), 2);
}

// ---- choosing and deleting accounts ----------------------------------------------------------

TEST_F(TradeLoginTest, ChoosingAnAccountStoresTheDefaultAndFollowsItsCommunicationPassword) {
  // The kinds 0, 2 and 1 are picked for how they compare with the form's flag, which is 0 or 1.
  // Kinds 0 and 1 can equal it, and then the form isn't rebuilt; kind 2 can't, so choosing it
  // rebuilds the form even when the row is already there.
  saveAccounts({loginTestSavedAccount("111", "ZJACCOUNT", 0), loginTestSavedAccount("222", "ZJACCOUNT", 2),
                loginTestSavedAccount("333", "ZJACCOUNT", 1)});
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  auto list = pickerShown(*form);
  ASSERT_TRUE(list);
  // Does what a tap does in two steps: the list moves its selection and then tells the form, which
  // stores the default and sets up the password rows.
  auto choose = [&](int64_t index) {
    list->setSelectindex(index);
    form->qzrDroplistView_didSelectIndex(*list, index);
  };
  auto comRowShown = [&] { return shown(*form, kQzrTradeLoginComPassword); };
  EXPECT_FALSE(comRowShown());

  // Filled in so that the emptying can be seen. A password typed for one account must not stay in
  // the field when another is chosen.
  form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
  choose(0);  // kind 0, flag 0: only the password is emptied
  EXPECT_EQ(qzrJYLoginInfo::GetDefaultAccount(0), std::optional<std::string>("111"));
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrTradeLoginPassword), std::optional<std::string>(""));
  EXPECT_FALSE(form->bNeedCommPass());

  choose(1);  // kind 2: the row shows
  EXPECT_TRUE(form->bNeedCommPass());
  EXPECT_TRUE(comRowShown());
  // The form grew with the row; the login button stays above the help text.
  auto button = form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton);
  const gfx::Rect table = form->qzrTableView()->frame();
  EXPECT_LE(button->convertRectTo(button->bounds(), form.get()).maxY(), table.maxY());
  EXPECT_EQ(form->pHelpInfo()->frame().origin.y, table.maxY());
  choose(1);  // kind 2 again differs from the flag (1): rebuilt again
  EXPECT_TRUE(form->bNeedCommPass());
  EXPECT_TRUE(comRowShown());
  form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
  choose(2);  // kind 1 equals the flag: the password is emptied
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrTradeLoginPassword), std::optional<std::string>(""));
  choose(0);
  EXPECT_FALSE(form->bNeedCommPass());
  EXPECT_FALSE(comRowShown());
  EXPECT_EQ(qzrJYLoginInfo::GetDefaultAccount(0), std::optional<std::string>("111"));

  // The account-type list is no account list.
  auto types = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginAccountType));
  ASSERT_TRUE(types);
  // Row 1 of the account list would be 222, so a form that took this list for the account list
  // would change the default from 111.
  form->qzrDroplistView_didSelectIndex(*types, 1);
  EXPECT_EQ(qzrJYLoginInfo::GetDefaultAccount(0), std::optional<std::string>("111"));
}

TEST_F(TradeLoginTest, CheckBoxSwitchesTheSecondPasswordPlaceholder) {
  saveAccounts({loginTestSavedAccount("222", "ZJACCOUNT", 1)});
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginAccount));
  // Choosing the account of kind 1 brings up the second password row, whose field and check box
  // the rest of the test uses.
  form->qzrDroplistView_didSelectIndex(*list, 0);
  auto field = std::dynamic_pointer_cast<qzrUIBaseViewDelegate>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginComPassword));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->qzrPlaceholder(), std::optional<std::string>("输入通讯密码"));
  form->qzrTableView()->setEditorText("abc", std::nullopt, kQzrTradeLoginComPassword);
  auto box = form->qzrTableView()->getViewWithTag(kQzrTradeLoginComCheck);
  ASSERT_TRUE(box);
  // Setting the box's value and telling the form about it are separate steps. The text typed
  // before is there to show that the switch empties the field: what was typed as one kind of
  // password isn't kept for the other.
  form->qzrTableView()->setCheckBoxValue(false, kQzrTradeLoginComCheck);
  form->qzrUIBaseView_checked(*box, false);
  EXPECT_EQ(field->qzrPlaceholder(), std::optional<std::string>("输入动态密码"));
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrTradeLoginComPassword), std::optional<std::string>(""));
}

TEST_F(TradeLoginTest, DeletingSavedAccounts) {
  // Four accounts for three ways to delete. 111 has no cell name and counts as local; 222 and 444
  // have a cell name and a type and are removed through the server; 333 has a cell name but no
  // type, so no request can be made for it.
  saveAccounts({loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("222", "ZJACCOUNT", 0, "上海营业部"),
                loginTestSavedAccount("333", "", 0, "深圳营业部"), loginTestSavedAccount("444", "ZJACCOUNT", 0, "上海营业部")});
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  auto list = pickerShown(*form);
  ASSERT_TRUE(list);
  // Reads the store afresh on every call and not the list in memory, so the checks show what would
  // still be there after a restart.
  const auto stored = [] {
    std::vector<std::shared_ptr<qzrZJAccountInfo>> records;
    qzrZJAccountInfo::ReadAccountInfo("qzrAccountData", records);
    Strings numbers;
    for (const auto& r : records) numbers.push_back(r->nsAccount());
    return numbers;
  };
  // The list as it shows once the refresh 0.1 s after an answer and the picker's half
  // second have passed.
  const auto listAgain = [&] {
    // Two steps and not one of 0.6: the picker's half second begins when the refresh runs, in the
    // first drain. A single jump would leave it still waiting.
    for (double step : {qzrTradeLoginView::kAnswerStepDelay, 0.5}) {
      sys::Clock::advance(step);
      sys::MainLoop::shared().drain();
    }
    return accountEntries(*form);
  };

  // A server-listed account goes through 209 with its branch, number and type; once the
  // server has removed it the device forgets it too, and a removal the server refuses keeps
  // the account.
  const struct {
    long index;
    const char* account;
    AnswerFields answer;
    const char* shown;
    Strings kept;
  } removals[] = {
      {1, "222", {{"ErrorNo", "0"}, {"ErrorMessage", "删除账号成功"}}, "删除账号成功", {"111", "333", "444"}},
      {2, "444", {{"ErrorNo", "-1"}, {"ErrorMessage", "资金账号不存在"}}, "资金账号不存在", {"111", "333", "444"}},
  };
  for (const auto& r : removals) {
    SCOPED_TRACE(r.account);
    link_->clear();
    const Strings before = stored();
    // The result is true as soon as the deletion is taken on; it says nothing about the server's
    // decision, which comes with the answer to 209.
    EXPECT_EQ(form->qzrDroplistView_didDeleteIndex(*list, r.index), std::optional<bool>(true));
    auto sent = link_->last("209");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("YybCode"), kLoginTestBranch);
    EXPECT_EQ(sent->field("account"), r.account);
    EXPECT_EQ(sent->field("accounttype"), "ZJACCOUNT");
    EXPECT_EQ(sent->reqno(), qzrMakeReqno(*form, form->nqzrReqNo()));
    EXPECT_EQ(stored(), before) << "kept until the server answers";
    link_->answerNow(*sent, r.answer);
    EXPECT_EQ(shownMessage(), r.shown);
    if (r.index == 1) EXPECT_EQ(shownMessageTitle(), "删除账号");
    answerMessage(0);
    EXPECT_EQ(stored(), r.kept);
    EXPECT_EQ(listAgain(), r.kept);
  }

  // A server-listed account without a type: nothing is sent.
  link_->clear();
  // After the round above row 1 is 333, the account without a type.
  form->qzrDroplistView_didDeleteIndex(*list, 1);
  EXPECT_TRUE(link_->sent().empty());

  // A local account is removed from the store and the list.
  form->qzrDroplistView_didDeleteIndex(*list, 0);
  EXPECT_EQ(stored(), (Strings{"333", "444"}));
  EXPECT_EQ(listAgain(), (Strings{"333", "444"}));

  // No valid selection.
  qzrZJAccountInfo::setSavedAccountIndex(-1);
  // An index of -1 points at no account. The form must say so before it looks into the list, and
  // it asks no question.
  form->OnDelAccount();
  EXPECT_EQ(shownMessage(), "没有账号可以操作!");
}

TEST_F(TradeLoginTest, DeleteButtonAsksFirstAboutTheChosenAccount) {
  saveAccounts({loginTestSavedAccount("111", "ZJACCOUNT"), loginTestSavedAccount("222", "ZJACCOUNT")});
  auto form = formOf(openLogin(0));
  ASSERT_TRUE(form);
  auto list = pickerShown(*form);
  ASSERT_TRUE(list);
  // The customer chooses the second account in the list.
  list->didSelectRowAtIndexPath(*list->listView(), ui::IndexPath{0, 1});
  auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginDelAccount));
  ASSERT_TRUE(button);
  // Reads the list in memory, which the picker's rows refer to, in contrast to the deletion test
  // above, which reads the store.
  const auto saved = [] {
    Strings numbers;
    for (const auto& r : qzrZJAccountInfo::savedAccounts()) numbers.push_back(r->nsAccount());
    return numbers;
  };

  // The button asks the list's question about that account; cancel keeps it.
  form->OnButtonClick(*button);
  // Looks for the number and not the whole sentence: what matters is that the question names the
  // chosen second account and not the first.
  EXPECT_NE(shownMessage().find("222"), std::string::npos) << shownMessage();
  answerMessage(1);
  EXPECT_EQ(saved(), (Strings{"111", "222"}));
  // The tool bar's 6806 asks the same; OK removes it.
  ui::View tagged;
  tagged.setTag(6806);
  EXPECT_TRUE(form->OnToolbarMenuClick(&tagged));
  EXPECT_NE(shownMessage().find("222"), std::string::npos) << shownMessage();
  answerMessage(0);
  EXPECT_EQ(saved(), (Strings{"111"}));
}

// ---- after the login ---------------------------------------------------------------------------

TEST_F(TradeLoginTest, NoLoginBitPopsTheStack) {
  auto page = openLogin(0);
  auto form = formOf(page);
  ASSERT_TRUE(form);
  // The navigation controller is taken before the push, so that its stack can be counted after
  // OnOK.
  auto nav = current();
  auto pushed = std::make_shared<hubtest::RecordingPage>("tradeTestPushed");
  nav->pushViewController(pushed, false);
  recordSentMessages();
  form->OnOK();
  // With no login of either kind OnOK goes back to the first page of the stack and drops the
  // pending message 3803, which needs a login.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(TradeLoginTest, WithoutAVerifiedMobileThePhoneVerificationPageFollows) {
  struct Case {
    const char* name;
    bool numberOnly;  // the record has a number but no mobile-number login
    bool pad;
  } cases[] = {{"nothing verified", false, false},
               {"a number alone is not verified", true, false},
               {"tablet", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    usePad(c.pad);
    setLogin(0);
    // This number differs from the one in the login answer on purpose. The verification page
    // further down must receive 13800000001, which shows that the number comes from the answer and
    // not from the user data.
    if (c.numberOnly) qzrUserData::getShareClass()->setNsMobileCode("13800000009");
    auto stock = qzrStockInfo::create();
    stock->setStockCode("600000");
    auto page = openLogin(0, 3803, sys::Param(stock));
    auto form = formOf(page);
    ASSERT_TRUE(form);
    type(*form, "10880001", "111111");
    form->OnLogin();
    answerLogin(*link_->last("100"));
    recordSentMessages();
    sys::Clock::advance(0.1);
    sys::MainLoop::shared().drain();
    answerMoreAccounts();
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
    auto verify = pageOf("qzrUISysLoginViewController");
    ASSERT_TRUE(verify);
    EXPECT_EQ(shownOf(*verify), hubtest::Shown::Presented);
    // Reads the recorded arguments of the last call by name: the message id comes first and the
    // stock second. The verification page takes over the pending message this way, to run it after
    // its own work.
    auto* held = verify->last("setMsgID:MsgInfo:LPARAM:");
    ASSERT_TRUE(held && held->size() >= 2);
    EXPECT_EQ((*held)[0].asInt(), 3803);
    EXPECT_EQ(hubtest::describeParam((*held)[1]), "stock:600000");
    EXPECT_EQ(verify->textOf("setNsMobileCode:"), "13800000001");
    auto* account = verify->last("setPCurZJAccount:");
    ASSERT_TRUE(account && !account->empty());
    // Compares the addresses: the verification page gets the form's own account record and not a
    // copy with the same values.
    EXPECT_EQ((*account)[0].asObject().get(), form->pCurZJAccount().get());
    EXPECT_TRUE(sent_.empty()) << "the message waits for the verification";
    stock.reset();
  }
}

TEST_F(TradeLoginTest, VerifiedLoginRunsThePendingMessageOnceWithItsStock) {
  verifyMobile();
  // The stock record exists only for the message: the gate's caller lets it go.
  std::shared_ptr<qzrUITradeLogindViewController> page;
  {
    auto stock = qzrStockInfo::create();
    stock->setStockCode("600000");
    stock->setStockType(1);
    QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock));
  }
  auto pages = shownPagesOf<qzrUITradeLogindViewController>();
  ASSERT_EQ(pages.size(), 1u);
  page = pages[0];
  sys::MainLoop::shared().drain();
  auto form = formOf(page);
  ASSERT_TRUE(form);
  type(*form, "10880001", "111111");
  form->OnLogin();
  recordSentMessages();
  answerLogin(*link_->last("100"));
  sys::Clock::advance(0.1);
  sys::MainLoop::shared().drain();
  answerMoreAccounts();
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
  // The message that opened the login page goes through the hub a second time. Now the login
  // exists, so the gate lets it pass and the order page opens with the stock it was called with.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3803);
  EXPECT_EQ(sent_[0].w, "stock:600000");
  auto order = pageOf("qzrUIStockBuySellViewController");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->textOf("setCurStockCode:"), "600000");
  // A second continuation runs nothing more.
  form->OnOK();
  // The first continuation uses the pending message up. Without that a late answer or a second
  // call would open the order page twice.
  EXPECT_EQ(sent_.size(), 1u);
}

// Only a stock record is kept by the pending message; any other object stays weak, as the
// hub holds it, so a page that closed meanwhile is not kept alive.
TEST_F(TradeLoginTest, PendingMessageKeepsAStockButNoOtherObject) {
  auto page = openLogin(0);
  ASSERT_TRUE(page);
  auto stock = qzrStockInfo::create();
  stock->setStockCode("000001");
  auto other = std::make_shared<hubtest::RecordingPage>("tradeTestClosedPage");
  std::weak_ptr<hubtest::RecordingPage> otherWatch = other;
  // The page passes both parameters on to its form. After the test lets go of its own pointers,
  // the first must still read as the stock and the second must report an expired object, so code
  // using lParam has to check before it reads.
  page->setMsgID(3803, sys::Param(stock), sys::Param(other));
  std::weak_ptr<qzrStockInfo> stockWatch = stock;
  stock.reset();
  other.reset();
  EXPECT_TRUE(otherWatch.expired());
  ASSERT_FALSE(stockWatch.expired());
  EXPECT_EQ(hubtest::describeParam(page->pTradeLoginView()->pendingMessage().pMsgInfo), "stock:000001");
  EXPECT_TRUE(page->pTradeLoginView()->pendingMessage().lParam.isExpiredObject());
}

TEST_F(TradeLoginTest, NoPendingMessageOnlyClosesThePage) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    verifyMobile();
    QZRUIBaseVCMsg::OnMsg(10401);
    auto pages = shownPagesOf<qzrUITradeLogindViewController>();
    ASSERT_EQ(pages.size(), 1u);
    auto page = pages[0];
    sys::MainLoop::shared().drain();
    // An id of -1 stands for no pending message. The page was opened by the hub with 10401, which
    // is replaced here so that there is nothing to continue with.
    page->setMsgID(-1, sys::Param(), sys::Param());
    auto form = formOf(page);
    // Without this state OnOK would take the path for a missing login, tested above, and not the
    // one that closes the page.
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
    recordSentMessages();
    form->OnOK();
    EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
    EXPECT_TRUE(sent_.empty());
  }
}

// ---- the add-account page ------------------------------------------------------------------------

TEST_F(TradeLoginTest, AddAccountOpensOverTheLoginOnAPhoneAndInAPopoverOnATablet) {
  // Opened for type 1 with message 3922, values that the add-account page must take over; a page
  // that ignored them would show its own defaults.
  auto page = openLogin(1, 3922);
  auto form = formOf(page);
  ASSERT_TRUE(form);
  ui::View tagged;
  tagged.setTag(6805);
  EXPECT_TRUE(form->OnToolbarMenuClick(&tagged));
  auto adds = shownPagesOf<qzrUIAddAccountViewController>();
  ASSERT_EQ(adds.size(), 1u);
  auto add = adds[0];
  EXPECT_EQ(shownOf(*add), hubtest::Shown::Presented);
  EXPECT_EQ(page->presentedViewController(), add.get()) << "over the login page";
  EXPECT_EQ(add->nLoginType(), 1);
  EXPECT_EQ(add->pendingMessage().nMsgID, 3922);
  // The add-account page knows the login page it came from, which lets it hand control back to
  // that page.
  EXPECT_EQ(add->pParentVC().get(), page.get());
  // "账号登录" goes back to the login.
  add->OnPopSelf();
  EXPECT_EQ(page->presentedViewController(), nullptr);
  EXPECT_NE(shownOf(*page), hubtest::Shown::None);

  usePad(true);
  // A new page for the tablet; from here on page and form refer to this one and no longer to the
  // phone's.
  page = openLogin(0, 3803);
  form = formOf(page);
  ASSERT_TRUE(form);
  form->OnAddAccount();
  adds = shownPagesOf<qzrUIAddAccountViewController>();
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(shownOf(*adds[0]), hubtest::Shown::Popover);
  EXPECT_EQ(popoverSize(*adds[0]), gfx::Size(500, 600));
  EXPECT_EQ(adds[0]->pendingMessage().nMsgID, 3803);
  // Its "账号登录" segment, tapped, brings the login back into the pop-over, still holding
  // the message it logs in for.
  auto segments = adds[0]->pAddAccountView()->segmentControl();
  ASSERT_TRUE(segments && tapSegment(*segments, 0));
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(shownPagesOf<qzrUIAddAccountViewController>().empty());
  // Compares pointers, so it is the login page opened before that returns, not a new one. That is
  // how the pending message survives the detour, and the pop-over goes back from 500 by 600 to 500
  // by 500.
  ASSERT_EQ(shownPagesOf<qzrUITradeLogindViewController>(), std::vector{page});
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
  EXPECT_EQ(popoverSize(*page), gfx::Size(500, 500));
  EXPECT_EQ(page->pTradeLoginView()->pendingMessage().nMsgID, 3803);
}

// ---- through the hub ---------------------------------------------------------------------------

TEST_F(TradeLoginTest, HubOpensTheRealPages) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    verifyMobile();
    QZRUIBaseVCMsg::OnMsg(3805);
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(shownOf(*logins[0]), pad ? hubtest::Shown::Popover : hubtest::Shown::Presented);
    if (pad) {
      EXPECT_EQ(popoverSize(*logins[0]), gfx::Size(500, 500));
    }
    EXPECT_EQ(logins[0]->pendingMessage().nMsgID, 3805);
    // The page keeps two ids apart: 10401 for the kind of page the hub opened and 3805 for the
    // message that waits for the login.
    EXPECT_EQ(logins[0]->nMsgType(), 10401);
  }
  usePad(false);
  QZRUIBaseVCMsg::OnMsg(10403);
  auto adds = shownPagesOf<qzrUIAddAccountViewController>();
  ASSERT_EQ(adds.size(), 1u);
  // Opened by the hub on a phone the page is pushed, whereas the login form presents it. OnPopSelf
  // must therefore handle both ways of closing.
  EXPECT_EQ(shownOf(*adds[0]), hubtest::Shown::Pushed);
  EXPECT_EQ(adds[0]->pendingMessage().nMsgID, 10403);
  adds[0]->OnPopSelf();
  EXPECT_TRUE(shownPagesOf<qzrUIAddAccountViewController>().empty()) << "a pushed page is popped";

  // 3842 asks for the trading login first, then opens the page.
  usePad(false);
  // A verified mobile number is not a trading login, so 3842 still ends at the login page. The
  // second round adds the trading state, and the same message opens the add-account page.
  verifyMobile();
  QZRUIBaseVCMsg::OnMsg(3842);
  EXPECT_TRUE(shownPagesOf<qzrUIAddAccountViewController>().empty());
  EXPECT_EQ(shownPagesOf<qzrUITradeLogindViewController>().size(), 1u);
  usePad(false);
  verifyMobile();
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
  QZRUIBaseVCMsg::OnMsg(3842);
  EXPECT_EQ(shownPagesOf<qzrUIAddAccountViewController>().size(), 1u);
}

}  // namespace
