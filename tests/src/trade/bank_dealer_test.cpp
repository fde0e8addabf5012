// The bank transfer form and page on a fake trading link with fixed metrics, phone and
// tablet: definition and transfer model by kind, the password rows by the bank's flag, the
// list defaults, the amount rule (decimal text, two decimals), the confirmation texts and the
// requests of each kind, the balance queries and their answers, a login-ending error, and the
// pages the hub opens for the bank ids.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "framework/qzr_base_title_view.h"

namespace {

using qzrtest::AnswerFields;

// Each test runs twice, with the parameter false for a phone and true for a tablet. The forms read
// their banks from models hung on login records, and what they send is caught by the link double,
// where a test looks a request up by its number, answers it and then reads the message box or the
// model.
class BankDealerTest : public hubtest::HubTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    HubTest::SetUp();
    if (pad()) useDevice(true);
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    // The double is built on the shared comm instance that the forms send through, so it has to
    // exist before a form is made: some kinds send a query while they open.
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    // The login lists are static and outlive a test. They are emptied before the records below are
    // added, so that no session of an earlier test is left beside them.
    qzrJYLoginInfo::clearAllLogins();
    setLogin(0x10000 | kQzrLoginStock);
    // The third value is the bank's flag. "34" makes a transfer to securities (3808) show both
    // password rows. "12" shows neither there, but its "1" makes a transfer to the bank (3809) ask
    // for the bank password. The first bank matters too: forms fall back on it when no bank is
    // chosen.
    ordinary_ = record(0, model({{"工商银行", "1001", "34"}, {"建设银行", "1002", ""}, {"农业银行", "1004", "12"}}));
    // The credit login sits in its own list, kind 1. Kinds such as 3951 and 15102 take their model
    // from here, not from the ordinary login.
    credit_ = record(1, model({{"招商银行", "1003", "1"}}));
    // The current model is static as well. Clearing it means that a model seen later in a test was
    // set by a form of that test.
    qzrBankDealerView::SetCurrentModel(nullptr);
  }
  void TearDown() override {
    qzrBankDealerView::SetCurrentModel(nullptr);
    qzrJYLoginInfo::clearAllLogins();
    // Released before the base class tears down, while what it was built on in SetUp still stands;
    // the order mirrors SetUp backwards.
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  static bool pad() { return GetParam(); }

  // An empty flag stands for a bank without one: model() then hands nullopt to AddBank, not an
  // empty text.
  struct Bank {
    const char* name;
    const char* code;
    const char* flag;
  };
  // A model with RMB banks (their fund account "F" + code) and the login's password.
  static std::shared_ptr<qzrCardBankTransform> model(const std::vector<Bank>& banks) {
    auto m = std::make_shared<qzrCardBankTransform>();
    for (const Bank& b : banks) {
      m->AddBank(b.name, b.code, *b.flag ? std::optional<std::string_view>(b.flag) : std::nullopt);
      m->AddMoneyType("人民币", "RMB");
      // The link between bank and currency is entered in both directions, since the model keeps
      // banks by currency and currencies by bank through separate calls.
      m->AddBankToMoney(b.name, "人民币");
      m->AddMoneyToBank("人民币", b.name);
      m->AddAccount(std::string("F") + b.code, b.name, "人民币");
    }
    // Marks the model as holding bank data. With false here, the kinds for several accounts pass
    // over a more-accounts model and use the record's own.
    m->ReceiveBankInfoSuc(true);
    m->SetAccount("10880001");
    m->SetAccountPassword("111111");
    return m;
  }
  // Adds a login of this kind and makes it the current one: the new entry is last, so its index is
  // the size less one, 0 for the first. The model is returned as the same shared object, so a test
  // can change it and the form sees the change.
  static std::shared_ptr<qzrCardBankTransform> record(int64_t kind, std::shared_ptr<qzrCardBankTransform> m) {
    auto login = std::make_shared<qzrJYLoginInfo>();
    login->setPBDTranseInfo(m);
    qzrJYLoginInfo::sessionsOfKind(kind).push_back(login);
    qzrJYLoginInfo::setCurrentIndex(kind, static_cast<int64_t>(qzrJYLoginInfo::sessionsOfKind(kind).size()) - 1);
    return m;
  }
  // Both kinds are set before the form joins the window, because they decide its definition, its
  // model and its opening query. When this returns, that query, if the kind has one, can already
  // be found on the link.
  std::shared_ptr<qzrBankDealerView> makeForm(int64_t kind) {
    auto form = std::make_shared<qzrBankDealerView>();
    form->setNMsgType(kind);
    form->setNTransferType(kind);
    window_->addSubview(form);
    form->setFrame(gfx::Rect(0, 0, pad() ? 400 : 320, 460));
    return form;
  }
  // A control counts as shown only if neither it nor a view between it and the table is hidden, so
  // a control inside a hidden row is not shown. The table itself is not looked at.
  static bool shown(qzrBankDealerView& form, int64_t tag) {
    auto control = form.qzrTableView()->getViewWithTag(tag);
    for (ui::View* v = control.get(); v && v != form.qzrTableView().get(); v = v->superview())
      if (v->isHidden()) return false;
    // A tag that is not in the table gives null; the loop is then skipped and the answer is false,
    // the same as for a hidden row.
    return control != nullptr;
  }
  // Writes straight into the editor by its tag, so it can also fill a row that is hidden. The test
  // of the bank's flag uses this to show that a text in a hidden row is not sent.
  static void type(qzrBankDealerView& form, int64_t tag, const std::string& text) {
    form.qzrTableView()->setEditorText(text, std::nullopt, tag, false);
  }
  // Chooses an item of a drop list as a tap would.
  static void choose(qzrBankDealerView& form, int64_t tag, const std::string& text, int64_t index) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(list);
    form.qzrTableView()->setComBoxText(text, tag);
    form.qzrDroplistView_didSelectIndex(*list, index);
  }
  // Check, then OK on the confirmation.
  void confirm(qzrBankDealerView& form) {
    form.Check();
    ASSERT_FALSE(shownMessage().empty());
    answerMessage(0);
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  // The same objects that the login records hold, kept here so that tests can choose a bank or
  // compare identities.
  std::shared_ptr<qzrCardBankTransform> ordinary_, credit_;
};

TEST_P(BankDealerTest, DefinitionAndModelByKind) {
  auto more = model({{"农业银行", "1004", "34"}});
  qzrJYLoginInfo::GetCurJYLoginInfo(0)->setPMoreAccountTranseInfo(more);
  const struct {
    int64_t kind;
    const char* definition;
    std::shared_ptr<qzrCardBankTransform> model;
  } cases[] = {
      {3808, "qzrUITradeBankDealer_NewVersion", ordinary_},  {12331, "qzrUITradeDealerBank_NewVersion", ordinary_},
      {3811, "qzrUITradeBankMoney_NewVersion", ordinary_},   {3951, "qzrUITradeDealerBank_NewVersion", credit_},
      {15102, "qzrUITradeBankMoney_NewVersion", credit_},    {3847, "qzrUITradeBankDealer_NewVersion", more},
      {12513, "qzrUITradeBankNeiZhuan_NewVersion", more},
  };
  for (const auto& c : cases) {
    auto form = makeForm(c.kind);
    EXPECT_EQ(form->qzrTableView()->tableConfig(), c.definition) << c.kind;
    // Compares the pointers, so a model with equal content would not pass. Each form replaces the
    // static current model, which is why it is read while its own form is the newest.
    EXPECT_EQ(qzrBankDealerView::CurrentModel(), c.model) << c.kind;
    form->removeFromSuperview();
  }
  // Without bank data in the more-accounts model the record's own model serves.
  more->ReceiveBankInfoSuc(false);
  makeForm(3848);
  EXPECT_EQ(qzrBankDealerView::CurrentModel(), ordinary_);
}

TEST_P(BankDealerTest, PasswordRowsFollowTheBanksFlag) {
  // Chosen before the form is made, so the form opens on this bank and its rows are laid out by
  // its flag from the start.
  ordinary_->SetBank("农业银行");  // flag "12": nothing to securities
  auto form = makeForm(3808);
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "农业银行");
  EXPECT_FALSE(shown(*form, kQzrBankBankPassword));
  EXPECT_FALSE(shown(*form, kQzrBankFundsPassword));
  EXPECT_FALSE(shown(*form, kQzrBankFundAccount)) << "3808 hides the fund account row";
  type(*form, kQzrBankAmount, "100");
  confirm(*form);
  auto sent = link_->last("126");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("BANKINDENT"), "1004");
  // In this direction a password that is not asked for still travels as an empty field. In the
  // other direction, 3809, the bank password field is left out altogether.
  EXPECT_TRUE(sent->has("BANKPASSWORD")) << "sent, empty";
  EXPECT_EQ(sent->field("BANKPASSWORD"), "");
  EXPECT_TRUE(sent->has("FETCHPASSWORD"));
  EXPECT_EQ(sent->field("FETCHPASSWORD"), "");
  link_->answerNow(*sent, {{"ErrorNo", "0"}});
  // Another bank asks for both: the rows come back.
  choose(*form, kQzrBankBankList, "工商银行", 0);
  EXPECT_TRUE(shown(*form, kQzrBankBankPassword));
  EXPECT_TRUE(shown(*form, kQzrBankFundsPassword));
  type(*form, kQzrBankAmount, "1000.01");
  type(*form, kQzrBankBankPassword, "123456");
  type(*form, kQzrBankFundsPassword, "222222");
  // Without this, last("126") could still find the transfer to the first bank and the checks below
  // would read the wrong request.
  link_->clear();
  confirm(*form);
  sent = link_->last("126");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("BANKVOLUME"), "1000.01") << "the amount as typed, as a decimal";
  EXPECT_EQ(sent->field("BANKPASSWORD"), "123456");
  EXPECT_EQ(sent->field("FETCHPASSWORD"), "222222");
  // "0" is from bank to securities; the amount test expects "1" for the opposite direction.
  EXPECT_EQ(sent->field("BANKDIRECTION"), "0");
}

TEST_P(BankDealerTest, SecuritiesToBankCarriesTheBankPasswordOnlyWhereTheFlagAsks) {
  const struct {
    const char* bank;
    int64_t index;
    // "农业银行" has "12", which holds a "1"; "工商银行" has "34", which does not.
    bool asked;  // the flag holds "1"
  } cases[] = {{"农业银行", 2, true}, {"工商银行", 0, false}};
  for (const auto& c : cases) {
    auto form = makeForm(3809);
    choose(*form, kQzrBankBankList, c.bank, c.index);
    EXPECT_EQ(shown(*form, kQzrBankBankPassword), c.asked) << c.bank;
    type(*form, kQzrBankAmount, "10");
    // Typed in both cases, even where the row is hidden, so that a missing field below is due to
    // the flag and not to an empty editor.
    type(*form, kQzrBankBankPassword, "123456");
    link_->clear();
    confirm(*form);
    auto sent = link_->last("126");
    ASSERT_TRUE(sent) << c.bank;
    EXPECT_EQ(sent->has("BANKPASSWORD"), c.asked) << c.bank;
    if (c.asked) EXPECT_EQ(sent->field("BANKPASSWORD"), "123456");
    form->removeFromSuperview();
  }
}

TEST_P(BankDealerTest, BankListDefaults) {
  // No chosen bank, remembered index 2: the first bank takes the default; both indexes 0.
  {
    ordinary_->SetBank("");
    // Built by hand and not with makeForm, because the remembered index has to be set before the
    // form joins the window. Index 2 would be "农业银行", yet the form must go back to the first bank.
    auto form = std::make_shared<qzrBankDealerView>();
    form->setNMsgType(3809);
    form->setNTransferType(3809);
    form->setNBankTypeIndex(2);
    window_->addSubview(form);
    form->setFrame(gfx::Rect(0, 0, 320, 460));
    EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "工商银行");
    EXPECT_EQ(ordinary_->GetBankName(), "工商银行");
    EXPECT_EQ(form->nBankTypeIndex(), 0);
    EXPECT_EQ(form->nMoneyTypeIndex(), 0);
    EXPECT_EQ(form->ayBank(), (std::vector<std::string>{"工商银行", "建设银行", "农业银行"}));
    form->removeFromSuperview();
  }
  // The model's chosen bank is the third: it is shown and chosen.
  ordinary_->SetBank("农业银行");
  auto form = makeForm(3809);
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "农业银行");
  // The fund account follows the chosen bank: code "1004" gives "F1004" in model().
  EXPECT_EQ(ordinary_->GetFundAccount(), "F1004");
}

// Needs no fixture, as the function works on its text alone. It takes what lies between the first
// opening and the first closing bracket, so "(a)(b)" gives "a". Where there is no such text, as
// with no brackets, an empty pair or a closing bracket that comes first, the whole text comes back
// unchanged.
TEST(BankDealerFundAccount, TheTextBetweenTheFirstBrackets) {
  const struct {
    const char* text;
    const char* account;
  } cases[] = {{"(30880001)工商银行", "30880001"}, {"30880001", "30880001"}, {"()工商银行", "()工商银行"},
               {")x(", ")x("},                      {"(a)(b)", "a"},       {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(qzrBankDealerView::GetFundAccount(c.text), c.account) << c.text;
}

TEST_P(BankDealerTest, AmountRule) {
  // The limit lies at the second decimal: 0.01 passes, while 0.001 is refused with the same
  // message as zero, an empty editor or text that is no number.
  const struct {
    const char* amount;
    bool sent;
  } cases[] = {{"", false}, {"0.001", false}, {"0", false}, {"abc", false}, {"0.01", true}, {"1234567.89", true}};
  for (const auto& c : cases) {
    auto form = makeForm(3809);
    type(*form, kQzrBankAmount, c.amount);
    // The link keeps requests from earlier cases, so it is emptied before each check; otherwise a
    // refused amount could seem to have been sent.
    link_->clear();
    form->Check();
    if (!c.sent) {
      EXPECT_EQ(shownMessage(), "输入金额无效，请重新输入!") << c.amount;
      answerMessage(0);
      EXPECT_FALSE(link_->last("126")) << c.amount;
    } else {
      // The bank and currency were never chosen here. They are the form's defaults, and the amount
      // is quoted just as it was typed.
      EXPECT_EQ(shownMessage(), std::string("转账币种: 人民币\r\n转账银行: 工商银行\r\n转账金额: ") + c.amount +
                                    "\r\n\r\n确认操作？");
      EXPECT_EQ(shownMessageTitle(), "证券转银行");
      answerMessage(0);
      ASSERT_TRUE(link_->last("126")) << c.amount;
      EXPECT_EQ(link_->last("126")->field("BANKVOLUME"), c.amount);
      EXPECT_EQ(link_->last("126")->field("BANKDIRECTION"), "1");
    }
    form->removeFromSuperview();
  }
  // Cancel sends nothing.
  auto form = makeForm(3809);
  type(*form, kQzrBankAmount, "5");
  link_->clear();
  form->Check();
  // Button 0 is OK and button 1 is Cancel.
  answerMessage(1);
  EXPECT_FALSE(link_->last("126"));
}

TEST_P(BankDealerTest, AnEmptyBankListSaysSoBeforeAnyConfirmation) {
  // Drops the fixture's records, so the empty model becomes the only ordinary login and no bank
  // can come from ordinary_.
  qzrJYLoginInfo::clearAllLogins();
  auto empty = std::make_shared<qzrCardBankTransform>();
  empty->ReceiveBankInfoSuc(true);
  record(0, empty);
  auto form = makeForm(3808);
  // A valid amount, so that the refusal can only be about the bank.
  type(*form, kQzrBankAmount, "100");
  link_->clear();
  form->Check();
  EXPECT_EQ(shownMessage(), "请选择转账银行!");
  answerMessage(0);
  // Calls the step behind the confirmation directly. It has to check the bank again by itself, as
  // it may be reached with a list that has changed since Check.
  form->doOK();
  EXPECT_EQ(shownMessage(), "请选择转账银行!");
  answerMessage(0);
  EXPECT_FALSE(link_->last("126"));
}

TEST_P(BankDealerTest, AListEmptiedBeforeTheConfirmationsOKSaysWhatIsMissing) {
  // The confirmation was shown with a bank and a currency; the list is emptied before its OK
  // (loaded anew): the OK asks for it and sends nothing. Left as it was, the OK sends.
  const struct {
    const char* name;
    int64_t emptied;  // 0: nothing emptied
    const char* message;
  } cases[] = {{"bank", kQzrBankBankList, "请选择转账银行!"},
               {"currency", kQzrBankCurrencyList, "请选择币种!"},
               {"both kept", 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = makeForm(3809);
    type(*form, kQzrBankAmount, "5");
    link_->clear();
    form->Check();
    // Makes sure that the box on screen is the confirmation and not a refusal, since the OK below
    // is meant for it.
    ASSERT_EQ(shownMessageTitle(), "证券转银行");
    // Empties the list while the confirmation is still open. The case with 0 skips this and shows
    // that an untouched form does send.
    if (c.emptied) form->qzrTableView()->setComBoxText("", c.emptied);
    answerMessage(0);
    EXPECT_EQ(shownMessage(), c.message);
    // Closes whatever is still shown before the next case. The limit of four keeps a message that
    // returns each time from looping for ever.
    for (int i = 0; i < 4 && !shownMessage().empty(); ++i) answerMessage(0);
    // A request must be there exactly when nothing was emptied.
    EXPECT_EQ(static_cast<bool>(link_->last("126")), c.emptied == 0);
    form->removeFromSuperview();
  }
}

TEST_P(BankDealerTest, BalanceKindConfirmsCurrencyAndBankAndSends128) {
  auto form = makeForm(3811);
  EXPECT_FALSE(shown(*form, kQzrBankFundAccount));
  form->Check();
  EXPECT_EQ(shownMessage(), "查询币种: 人民币\r\n查询银行: 工商银行\r\n\r\n确认操作？");
  answerMessage(0);
  ASSERT_TRUE(link_->last("128"));
  // The answer's message is the balance; the editors are emptied.
  type(*form, kQzrBankBankPassword, "123456");
  link_->answerNow(*link_->last("128"), {{"ErrorNo", "0"}, {"ErrorMessage", "银行余额:50000.00元"}});
  EXPECT_EQ(shownMessage(), "银行余额:50000.00元");
  answerMessage(0);
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrBankBankPassword).value_or(""), "");
}

TEST_P(BankDealerTest, CreditKindAsks406AndKeepsItsAmount) {
  credit_->SetBank("");
  auto form = makeForm(3951);
  auto query = link_->last("406");
  ASSERT_TRUE(query);
  EXPECT_EQ(query->field("tokentype"), "1");
  // ZJKYINDEX counts columns from 0 and the first grid line is the heading: column 1 of
  // "人民币|1234.50|" is 1234.50.
  link_->answerNow(*query, {{"ErrorNo", "0"}, {"Grid", "币种|可用资金|\r\n人民币|1234.50|"}, {"ZJKYINDEX", "1"}});
  answerMessage(0);
  EXPECT_EQ(form->nsKYMoney(), "1234.50");
  EXPECT_EQ(form->qzrTableView()->GetLabelText(kQzrBankAvailable).value_or(""), "1234.50");
  // A bank chosen keeps the credit amount (3951 hides the amount row, whose label goes with it).
  choose(*form, kQzrBankBankList, "招商银行", 0);
  EXPECT_EQ(form->nsKYMoney(), "1234.50");
  EXPECT_NE(form->qzrTableView()->GetLabelText(kQzrBankAvailable).value_or(""), "0");
  // The transfer carries tokentype "1" and goes as 425.
  type(*form, kQzrBankAmount, "10");
  confirm(*form);
  ASSERT_TRUE(link_->last("425"));
  EXPECT_EQ(link_->last("425")->field("tokentype"), "1");
  // Without the index: "0.0".
  auto other = makeForm(3951);
  // The newest 406 belongs to the second form. Its answer names no column, so the label shows the
  // fallback even though the grid has a row.
  link_->answerNow(*link_->last("406"), {{"ErrorNo", "0"}, {"Grid", "a|\r\n1|"}});
  EXPECT_EQ(other->qzrTableView()->GetLabelText(kQzrBankAvailable).value_or(""), "0.0");
}

TEST_P(BankDealerTest, BalanceQueriesOnOpeningAndAfterAnAnswer) {
  auto more = model({{"工商银行", "1001", "3"}, {"农业银行", "1004", "34"}});
  qzrJYLoginInfo::GetCurJYLoginInfo(0)->setPMoreAccountTranseInfo(more);
  link_->clear();
  auto plain = makeForm(3808);
  EXPECT_FALSE(link_->last("194")) << "3808 asks no balance";
  auto form = makeForm(3847);
  auto query = link_->last("194");
  ASSERT_TRUE(query);
  EXPECT_EQ(query->field("MaxCount"), "10");
  // Both amount columns: 3847 takes the available one.
  const AnswerFields balances = {{"ErrorNo", "0"},
                                 {"Grid", "资金账号|币种|可用|可取|\r\nF1001|人民币|100.00|90.00|\r\nF1004|人民币|5.00|4.00|"},
                                 {"FUNDACCOUNTINDEX", "0"},
                                 {"CURRENCYINDEX", "1"},
                                 {"AVAILABLEINDEX", "2"},
                                 {"USABLEINDEX", "3"}};
  link_->answerNow(*query, balances);
  EXPECT_EQ(more->getAvailableVolumeByAccount("F1001", "人民币"), "100.00");
  // A transfer answer: the message, then the balances again 0.1 s later.
  type(*form, kQzrBankAmount, "10");
  type(*form, kQzrBankBankPassword, "111222");
  confirm(*form);
  auto transfer = link_->last("345");
  ASSERT_TRUE(transfer);
  // Removes the opening balance query, so that a 194 found further down can only be the one sent
  // after the transfer.
  link_->clear();
  link_->answerNow(*transfer, {{"ErrorNo", "0"}, {"ErrorMessage", "银行转证券成功"}});
  EXPECT_EQ(shownMessage(), "银行转证券成功");
  answerMessage(0);
  EXPECT_FALSE(link_->last("194"));
  // Both steps are needed: the clock makes the delayed query due and the drain runs it. Until then
  // none has been sent, as the check above shows.
  sys::Clock::advance(0.1);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(link_->last("194"));
  // 3845 takes the usable column.
  auto between = makeForm(3845);
  // The same answer as before, now for 3845. It overwrites the 100.00 that 3847 had stored for the
  // same account and currency.
  link_->answerNow(*link_->last("194"), balances);
  EXPECT_EQ(more->getAvailableVolumeByAccount("F1001", "人民币"), "90.00");
}

TEST_P(BankDealerTest, BetweenAccountsNeedsBothAccounts) {
  auto more = model({{"工商银行", "1001", "3"}, {"农业银行", "1004", "34"}});
  qzrJYLoginInfo::GetCurJYLoginInfo(0)->setPMoreAccountTranseInfo(more);
  auto form = makeForm(3845);
  // An entry is the account in brackets followed by its bank. The request carries only the part in
  // brackets, so "(F1001)工商银行" goes out as "F1001".
  EXPECT_EQ(form->ayAccount(), (std::vector<std::string>{"(F1001)工商银行", "(F1004)农业银行"}));
  choose(*form, kQzrBankOutAccountList, "(F1001)工商银行", 0);
  choose(*form, kQzrBankInAccountList, "(F1004)农业银行", 1);
  type(*form, kQzrBankAmount, "2500.5");
  type(*form, kQzrBankFundsPassword, "666666");
  form->Check();
  EXPECT_EQ(shownMessage(),
            "转账币种: 人民币\r\n转出账号: (F1001)工商银行\r\n转入账号: (F1004)农业银行\r\n转账金额: 2500.5\r\n\r\n确认操作？");
  EXPECT_EQ(shownMessageTitle(), "资金内转");
  answerMessage(0);
  auto sent = link_->last("344");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("OUTFUNDACCOUNT"), "F1001");
  EXPECT_EQ(sent->field("INFUNDACCOUNT"), "F1004");
  // The confirmation quotes "2500.5" as typed, while the request carries two decimals.
  EXPECT_EQ(sent->field("BANKVOLUME"), "2500.50");
  link_->answerNow(*sent, {{"ErrorNo", "0"}});
  // Without either account the form says so instead of a confirmation that could send
  // nothing.
  for (const auto& [list, refusal] : {std::pair{kQzrBankInAccountList, "转入账号不能为空！"},
                                      std::pair{kQzrBankOutAccountList, "转出账号不能为空！"}}) {
    SCOPED_TRACE(refusal);
    for (int i = 0; i < 4 && !shownMessage().empty(); ++i) answerMessage(0);
    form->qzrTableView()->setComBoxText("", list);
    link_->clear();
    // Entered again in each pass, so that the amount is valid and cannot be the reason for the
    // refusal.
    type(*form, kQzrBankAmount, "1");
    form->Check();
    EXPECT_EQ(shownMessage(), refusal);
    EXPECT_NE(shownMessageTitle(), "资金内转") << "no confirmation";
    answerMessage(0);
    EXPECT_FALSE(link_->last("344"));
  }
}

TEST_P(BankDealerTest, BetweenAccountsOffersOnlyRealAccountsAndNeedsTwo) {
  // The model as a login leaves it (banks and currencies, no fund accounts: no more-accounts
  // answer came), then with one and with two fund accounts. The balances answer names the
  // login's own fund account as well.
  const struct {
    const char* name;
    std::vector<const char*> accounts;  // the fund account of each bank ("" for none)
    std::vector<std::string> offered;
    bool confirms;
  } cases[] = {
      {"no account known", {"", ""}, {}, false},
      {"one account", {"F1001", ""}, {"(F1001)工商银行"}, false},
      {"two accounts", {"F1001", "F1002"}, {"(F1001)工商银行", "(F1002)建设银行"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 4 && !shownMessage().empty(); ++i) answerMessage(0);
    auto more = std::make_shared<qzrCardBankTransform>();
    const char* banks[][2] = {{"工商银行", "1001"}, {"建设银行", "1002"}};
    for (std::size_t b = 0; b < 2; ++b) {
      more->AddBank(banks[b][0], banks[b][1], std::nullopt);
      more->AddMoneyType("人民币", "RMB");
      more->AddBankToMoney(banks[b][0], "人民币");
      more->AddMoneyToBank("人民币", banks[b][0]);
      if (*c.accounts[b]) more->AddAccount(c.accounts[b], banks[b][0], "人民币");
    }
    more->ReceiveBankInfoSuc(true);
    qzrJYLoginInfo::GetCurJYLoginInfo(0)->setPMoreAccountTranseInfo(more);
    link_->clear();
    auto form = makeForm(3845);
    // The first row names the login's own account, 10880001, which is not among the model's fund
    // accounts. It must not turn up as an entry in either list.
    link_->answerNow(*link_->last("194"), {{"ErrorNo", "0"},
                                           {"Grid", "资金账号|币种|可用|\r\n10880001|人民币|100.00|\r\nF1001|人民币|5.00|"},
                                           {"FUNDACCOUNTINDEX", "0"},
                                           {"CURRENCYINDEX", "1"},
                                           {"USABLEINDEX", "2"}});
    for (int64_t list : {kQzrBankOutAccountList, kQzrBankInAccountList}) {
      auto drop = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(list));
      ASSERT_TRUE(drop);
      // A list that was never filled has no value; it is treated here like an empty one.
      EXPECT_EQ(drop->ayValue.value_or(std::vector<std::string>{}), c.offered) << list;
      const std::string shown = form->qzrTableView()->getComBoxText(list);
      // A drop list may show nothing, but a text that it shows must be one of its entries, or the
      // user could send an account that was never offered.
      EXPECT_TRUE(shown.empty() || std::find(c.offered.begin(), c.offered.end(), shown) != c.offered.end())
          << list << " shows \"" << shown << "\", no entry of its own";
    }
    type(*form, kQzrBankAmount, "100");
    // Only the incoming account is chosen. The outgoing list stays as it opened, and the request
    // below shows that this is the first account, F1001.
    if (c.confirms) choose(*form, kQzrBankInAccountList, c.offered[1], 1);
    form->Check();
    if (c.confirms) {
      EXPECT_EQ(shownMessageTitle(), "资金内转");
      answerMessage(0);
      auto sent = link_->last("344");
      ASSERT_TRUE(sent);
      EXPECT_EQ(sent->field("OUTFUNDACCOUNT"), "F1001");
      EXPECT_EQ(sent->field("INFUNDACCOUNT"), "F1002");
    } else {
      EXPECT_EQ(shownMessage(), kQzrBankTwoAccountsNeeded);
      EXPECT_NE(shownMessageTitle(), "资金内转") << "no confirmation";
      answerMessage(0);
      EXPECT_FALSE(link_->last("344"));
    }
    form->removeFromSuperview();
  }
}

TEST_P(BankDealerTest, ALoginEndingErrorLogsOutThenShowsTheMessage) {
  auto form = makeForm(3809);
  type(*form, kQzrBankAmount, "5");
  confirm(*form);
  // The error comes as the answer to an ordinary transfer. It must clear the login flag set in
  // SetUp, and its text must still be on screen after the logout.
  link_->answerNow(*link_->last("126"), {{"ErrorNo", "-204009"}, {"ErrorMessage", "登录已失效"}});
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
  EXPECT_EQ(shownMessage(), "登录已失效");
}

TEST_P(BankDealerTest, HubOpensThePageWithItsKindAndTitle) {
  const struct {
    int64_t id;
    const char* title;
    const char* definition;
  } cases[] = {{3808, "银行转证券", "qzrUITradeBankDealer_NewVersion"},
               {3809, "证券转银行", "qzrUITradeDealerBank_NewVersion"},
               {12332, "银行余额", "qzrUITradeBankMoney_NewVersion"}};
  for (const auto& c : cases) {
    QZRUIBaseVCMsg::OnMsg(c.id);
    // The page is looked for only after the main loop has run what the message queued.
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIBankDealerViewController>();
    ASSERT_FALSE(pages.empty()) << c.id;
    // Pages of earlier cases are not closed, so the newest one is taken from the end.
    auto page = pages.back();
    EXPECT_EQ(page->nMsgType(), c.id);
    EXPECT_EQ(page->nsTitle(), c.title);
    ASSERT_TRUE(page->pBankDealerView());
    EXPECT_EQ(page->pBankDealerView()->nTransferType(), c.id);
    EXPECT_EQ(page->pBankDealerView()->qzrTableView()->tableConfig(), c.definition);
    EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    // The title is drawn on both devices; one OK: the form's own on a phone, the tool bar's on
    // a tablet.
    auto bar = page->qzrTitleView();
    ASSERT_TRUE(bar && bar->titlelabel()) << c.id;
    EXPECT_FALSE(bar->titlelabel()->isHidden()) << c.id;
    EXPECT_EQ(bar->titlelabel()->text(), c.title);
    // The form's OK and the tool bar's exclude each other: the phone shows the first and has no
    // tool bar, the tablet hides the first and has the bar.
    EXPECT_EQ(shown(*page->pBankDealerView(), kQzrBankOK), !pad()) << c.id;
    auto toolBar = page->pBankDealerView()->pTradeToolBar();
    EXPECT_EQ(toolBar != nullptr, pad());
    if (toolBar) EXPECT_EQ(toolBar->pBtnArray(), std::vector<std::string>{"确定|6801"});
  }
}

TEST_P(BankDealerTest, WithoutAToolBarOKTheFormKeepsItsOwn) {
  // 12510-12513 have no OK in the tablet's tool-bar sets: the form's own button stays.
  auto more = model({{"工商银行", "1001", "3"}});
  qzrJYLoginInfo::GetCurJYLoginInfo(0)->setPMoreAccountTranseInfo(more);
  auto form = makeForm(12510);
  EXPECT_TRUE(shown(*form, kQzrBankOK));
  // Compared with pad() so that one line serves both devices: on the phone the button must be
  // shown (true != false), on the tablet hidden (false != true).
  EXPECT_TRUE(shown(*makeForm(3847), kQzrBankOK) != pad());
}

// The last argument names the runs, so a failure reads as Devices/BankDealerTest.AmountRule/Phone
// and not as a number.
INSTANTIATE_TEST_SUITE_P(Devices, BankDealerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
