// The bank transfer page end to end against qzr-sim in-process, phone and tablet: after the
// trading login (through the gate of 3808), 1000.00 moves into the securities account with
// the passwords the bank's flag asks for, and back with 3809; 3811 shows the bank balance; a
// wrong bank password is refused by the sim; 3810 lists both transfers. With every log bit
// on, no password text reaches the log file or the console. The customer with two fund
// accounts fills its more-accounts model from a 340 answer and moves money between them
// (3845), into the second from its own bank (3847) and back with the fund collection (343);
// the credit customer's 3951 shows its 406 funds and sends its transfer on the credit
// session; a customer with one fund account is told a transfer between accounts needs two.
// The pages are drawn to QZR_UI_SAMPLE_DIR when set.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/table_view.h"
#include "platform/ui/renderer.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/pump.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_more_accounts_query.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "support/captured_output.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

class BankDealerSimTest : public hubtest::HubTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    HubTest::SetUp();
    if (pad()) useDevice(true);
    QzrLinkTokenTable::shared().reset();
    qzrSetBundleName("WKVN_iphone");
    ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(Role::Trade));
    comm = qzrMoblieStockComm::getShareInstance();
    comm->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    simulator.tradeBook().reset();
  }
  void TearDown() override {
    qzrBankDealerView::SetCurrentModel(nullptr);
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    HubTest::TearDown();
  }
  static bool pad() { return GetParam(); }
  // The page of a bank id, after the trading login the gate asks for the first time.
  // With `awaitAccounts` the login's question for the further fund accounts is answered first.
  std::shared_ptr<qzrUIBankDealerViewController> openBank(int64_t id, const std::string& account = "10880001",
                                                          const std::string& password = "111111",
                                                          bool awaitAccounts = true) {
    if (auto nav = current()) nav->popToRootViewControllerAnimated(false);
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    if (!qzrJYLoginInfo::HaveLoginAccount() && !logInOnTheLoginPage(account, password, kQzrLoginStock, awaitAccounts))
      return nullptr;
    auto pages = shownPagesOf<qzrUIBankDealerViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Logs in on the login page the gate opened; false when there is none or the login fails.
  bool logInOnTheLoginPage(const std::string& account, const std::string& password, uint64_t loginBit,
                           bool awaitAccounts = true) {
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText(account, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(loginBit); })) return false;
    sys::Clock::advance(0.1);
    // The login's question for the further fund accounts answered.
    if (awaitAccounts) qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    return true;
  }
  // A bank page for a kind no hub row opens (the more-accounts and credit kinds), pushed as the
  // hub pushes the bank page.
  std::shared_ptr<qzrUIBankDealerViewController> pushBank(int64_t kind) {
    auto page = std::make_shared<qzrUIBankDealerViewController>();
    page->setNMsgType(kind);
    current()->pushViewController(page, false);
    sys::MainLoop::shared().drain();
    return page->pBankDealerView() ? page : nullptr;
  }
  // Chooses an item of a drop list as a tap would.
  static void choose(qzrBankDealerView& form, int64_t tag, const std::string& text, int64_t index) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(list);
    form.qzrTableView()->setComBoxText(text, tag);
    form.qzrDroplistView_didSelectIndex(*list, index);
  }
  static std::string label(qzrBankDealerView& form, int64_t tag) {
    return form.qzrTableView()->GetLabelText(tag).value_or("");
  }
  // The balances 194 gave the model, RMB per fund account.
  static std::string shownBalance(const std::string& account) {
    auto model = qzrBankDealerView::CurrentModel();
    return model ? model->getAvailableVolumeByAccount(account, "人民币").value_or("-") : "no model";
  }
  // Types into the form, confirms and waits for the answer's message.
  std::string transfer(qzrBankDealerView& form, const std::string& amount, const std::string& bankPassword,
                       const std::string& fundsPassword) {
    auto table = form.qzrTableView();
    table->setEditorText(amount, std::nullopt, kQzrBankAmount, false);
    table->setEditorText(bankPassword, std::nullopt, kQzrBankBankPassword, false);
    table->setEditorText(fundsPassword, std::nullopt, kQzrBankFundsPassword, false);
    form.Check();
    if (shownMessage().empty()) return "no confirmation";
    answerMessage(0);
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "no answer";
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  double cash(const std::string& account = "10880001") { return simulator.tradeBook().customer(account)->cash.at("RMB"); }
  // Opens the drop list by its button and taps its entry, as a customer does.
  void pick(qzrBankDealerView& form, int64_t tag, long entry) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(list) << "list " << tag;
    ui::Button* open = list->dropbtn() ? list->dropbtn() : list->textbtn();
    ASSERT_TRUE(open && ui::EventInjector::tapView(*open)) << "list " << tag << " opens";
    sys::MainLoop::shared().drain();
    ui::TableView* rows = list->listView();
    ASSERT_TRUE(rows && list->ayValue && entry < static_cast<long>(list->ayValue->size())) << "entry " << entry;
    rows->scrollToRowAtIndexPath({0, entry}, ui::TableViewScrollPosition::Middle, false);
    window_->layoutNow();
    ui::TableViewCell* cell = rows->cellForRowAtIndexPath({0, entry});
    ASSERT_TRUE(cell && ui::EventInjector::tapView(*cell)) << "entry " << entry << " of list " << tag << " takes the tap";
    sys::MainLoop::shared().drain();
  }
  // Types into a field of the form as a customer does.
  void type(qzrBankDealerView& form, int64_t tag, const std::string& text) {
    auto field = std::dynamic_pointer_cast<qzrUITextField>(form.qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(field && ui::EventInjector::tapView(*field)) << "field " << tag;
    ASSERT_TRUE(ui::EventInjector::typeText(std::string(field->text().size(), '\b') + text)) << "typed into " << tag;
    sys::MainLoop::shared().drain();
    // The keyboard put away by a tap on the field's row, left of the field.
    ui::View* row = field.get();
    while (row && !dynamic_cast<qzrUIBaseControlsCell*>(row)) row = row->superview();
    ASSERT_TRUE(row && row->window()) << "the row of field " << tag;
    const gfx::Point inRow{field->convertPointTo({0, 0}, row).x / 2, row->bounds().midY()};
    ui::EventInjector::tapPoint(row->window()->convertToScreen(row->convertPointTo(inRow, nullptr)));
    sys::MainLoop::shared().drain();
  }
  // Taps the form's OK: its own button on a phone, the trade tool bar's on a tablet.
  void tapOK(qzrBankDealerView& form) {
    ui::View* ok = okControl(form);
    ASSERT_TRUE(ok && ui::EventInjector::tapView(*ok)) << "OK takes the tap";
    sys::MainLoop::shared().drain();
  }
  std::string shownIn(qzrBankDealerView& form, int64_t tag) { return form.qzrTableView()->getComBoxText(tag); }
  // The control a customer taps to confirm: the form's own OK on a phone, the tool bar's on a tablet.
  static ui::View* okControl(qzrBankDealerView& form) {
    if (auto own = form.qzrTableView()->getViewWithTag(kQzrBankOK); own && !own->isHidden()) return own.get();
    if (auto bar = form.pTradeToolBar())
      for (ui::Button* button : bar->buttons())
        if (button && button->tag() == 6801) return button;
    return nullptr;
  }
  bool tradeLinkOpen() {
    auto link = comm ? comm->dataSocket() : nullptr;
    return link && link->sessionflag() == kQzrLinkOpen;
  }
  // Lets time pass a second at a time until the further-accounts question of the login is
  // settled (its patience at most) and the trading link is open.
  void settleTheQuestion() {
    for (int step = 0; step <= qzrMoreAccountsQuery::kPatience + 30; ++step) {
      auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
      if (tradeLinkOpen() && !qzrMoreAccountsQuery::Pending(record.get())) break;
      sys::Clock::advance(1);
      qzrtest::settle();
    }
    ASSERT_TRUE(tradeLinkOpen());
  }
  std::size_t count(int action) { return sim::simCountRequests(simulator.requests(), action); }
  void shot(const std::string& stem) {
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    shotNow(stem);
  }
  // The screen as it is, the clock where it stands.
  void shotNow(const std::string& stem) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ctx->writePng(std::filesystem::path(dir) / (stem + (pad() ? "_tablet.png" : "_phone.png")));
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
};

TEST_P(BankDealerSimTest, MoneyInAndOutTheBalanceAndTheLog) {
  // Every log bit on: the transfers' passwords must reach neither the log file nor the console.
  qzrSetLogMask(0x7FFFFFFF);
  qzrtest::CapturedOutput captured;
  auto page = openBank(3808);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  ASSERT_TRUE(form);
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "工商银行");
  shot("bank_3808");
  const double before = cash();
  // 工商银行's flag "34": a wrong bank password is refused by the sim.
  EXPECT_EQ(transfer(*form, "1000.00", "000000", "222222"), "银行密码错误");
  EXPECT_DOUBLE_EQ(cash(), before);
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrBankBankPassword).value_or(""), "") << "emptied after the answer";
  EXPECT_NE(transfer(*form, "1000.00", "123456", "222222").find("银行转证券成功"), std::string::npos);
  EXPECT_DOUBLE_EQ(cash(), before + 1000.00);

  // 3809: back to the bank (the flag asks for no password that way).
  page = openBank(3809);
  ASSERT_TRUE(page);
  form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  shot("bank_3809");
  EXPECT_NE(transfer(*form, "1000.00", "", "").find("证券转银行成功"), std::string::npos);
  EXPECT_DOUBLE_EQ(cash(), before);

  // 3811: the balance as the message.
  page = openBank(3811);
  ASSERT_TRUE(page);
  form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  shot("bank_3811");
  EXPECT_EQ(transfer(*form, "", "", ""), "银行余额:50000.00元");

  // 3810: both transfers in the log.
  QZRUIBaseVCMsg::OnMsg(3810);
  sys::MainLoop::shared().drain();
  auto lists = shownPagesOf<qzrUITradeSearchViewController>();
  ASSERT_FALSE(lists.empty());
  auto log = lists.back()->pSearchView();
  ASSERT_TRUE(pumpUntil([&] {
    int today = 0;
    for (const auto& row : log->pGridView()->ayData())
      if (row && row->size() > 6 && !(*row)[6]->text.empty()) ++today;
    return today == 2;
  }));

  qzrSetLogMask(0);
  std::string logged = captured.take();
  std::ifstream file(documents() / "qzrlog.plist", std::ios::binary);
  logged.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("接收功能号:126"), std::string::npos) << "the transfers' traffic was logged";
  // A password as a value of its own: not inside a longer run of digits or letters.
  auto standsAlone = [&](const std::string& secret) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.'; };
    for (auto at = logged.find(secret); at != std::string::npos; at = logged.find(secret, at + 1)) {
      const bool before = at > 0 && word(logged[at - 1]);
      const bool after = at + secret.size() < logged.size() && word(logged[at + secret.size()]);
      if (!before && !after) return true;
    }
    return false;
  };
  for (const char* secret : {"123456", "222222", "000000", "111111"}) EXPECT_FALSE(standsAlone(secret)) << secret;
}

TEST_P(BankDealerSimTest, MoreAccountsMoveMoneyBetweenTheirFundAccounts) {
  ASSERT_TRUE(openBank(3808, "30880001", "555555"));
  auto more = std::dynamic_pointer_cast<qzrCardBankTransform>(qzrJYLoginInfo::GetCurJYLoginInfo(0)->pMoreAccountTranseInfo());
  ASSERT_TRUE(more);
  EXPECT_TRUE(more->HaveBankInfo());
  EXPECT_EQ(more->saAccountList(), (std::vector<std::string>{"30880001", "30880002"})) << "both fund accounts, the first too";

  // 3845: the balances at once, both accounts in both lists, the paying account's amount shown.
  auto page = pushBank(3845);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  EXPECT_EQ(qzrBankDealerView::CurrentModel(), more);
  EXPECT_EQ(form->ayAccount(), (std::vector<std::string>{"(30880001)工商银行", "(30880002)农业银行"}));
  ASSERT_TRUE(pumpUntil([&] { return shownBalance("30880002") == "0.00"; }));
  EXPECT_EQ(shownBalance("30880001"), "60000.00");
  EXPECT_EQ(label(*form, kQzrBankAvailable), "60000.00");
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankOutAccountList), "(30880001)工商银行");
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankInAccountList), "(30880002)农业银行")
      << "the receiving list opens on the other account";
  choose(*form, kQzrBankOutAccountList, "(30880001)工商银行", 0);
  choose(*form, kQzrBankInAccountList, "(30880002)农业银行", 1);
  EXPECT_EQ(form->qzrTableView()->getViewWithTag(kQzrBankOK)->isHidden(), pad()) << "one OK: the tool bar's on a tablet";
  shot("bank_3845");
  const std::string moved = transfer(*form, "2500.50", "", "666666");
  EXPECT_NE(moved.find("资金内转成功"), std::string::npos) << moved;
  // The balances again 0.1 s after the answer: both changed.
  sys::Clock::advance(0.1);
  ASSERT_TRUE(pumpUntil([&] { return shownBalance("30880002") == "2500.50"; }));
  EXPECT_EQ(shownBalance("30880001"), "57499.50");
  choose(*form, kQzrBankOutAccountList, "(30880002)农业银行", 1);
  choose(*form, kQzrBankInAccountList, "(30880001)工商银行", 0);
  EXPECT_EQ(label(*form, kQzrBankAvailable), "2500.50");
  // A wrong funds password is refused by the sim and moves nothing.
  EXPECT_EQ(transfer(*form, "1.00", "", "000000"), "资金密码错误");
  EXPECT_DOUBLE_EQ(cash("30880001"), 60000.00);

  // 3847: into the second fund account from its own bank (农业银行, flag "34").
  page = pushBank(3847);
  ASSERT_TRUE(page);
  form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  choose(*form, kQzrBankBankList, "农业银行", 1);
  EXPECT_EQ(label(*form, kQzrBankFundAccount), "30880002");
  const std::string in = transfer(*form, "100", "333444", "666666");
  EXPECT_NE(in.find("银行转证券成功"), std::string::npos) << in;
  // The login account and the chosen bank's fund account travel with the transfer.
  auto sent = sim::simRequestsOf(simulator.requests(), 345);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.back().request.field("ACCOUNT"), "30880001");
  EXPECT_EQ(sent.back().request.field("FUNDACCOUNT"), "30880002");
  sys::Clock::advance(0.1);
  ASSERT_TRUE(pumpUntil([&] { return shownBalance("30880002") == "2600.50"; }));
  EXPECT_EQ(label(*form, kQzrBankAvailable), "2600.50");

  // The fund collection (the query list's 6817) brings the second account's cash to the first.
  auto list = std::make_shared<qzrTradeSearchView>();
  list->setNMsgType(3844);
  window_->addSubview(list);
  list->setFrame(gfx::Rect(0, 0, 320, 200));
  auto button = std::make_shared<ui::View>();
  button->setTag(6817);
  EXPECT_TRUE(list->OnToolbarMenuClick(button.get()));
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "资金归集成功:人民币2600.50元归集到主资金账号30880001");
  answerMessage(0);
  list->removeFromSuperview();
  form->doQueryBalance();
  ASSERT_TRUE(pumpUntil([&] { return shownBalance("30880002") == "0.00"; }));
  EXPECT_EQ(shownBalance("30880001"), "60100.00");
}

// 资金内转 never offers a transfer from an account to itself: whichever side the customer
// chooses an account on, the other side moves off it; the confirmation names two accounts and
// the one request sent moves the money between them. Choosing an account the other side does
// not show changes nothing on that side.
TEST_P(BankDealerSimTest, BetweenAccountsTheOtherSideMovesOffTheAccountChosen) {
  ASSERT_TRUE(openBank(3808, "30880001", "555555"));
  auto page = pushBank(3845);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return shownBalance("30880002") == "0.00"; }));
  ASSERT_EQ(form->ayAccount(), (std::vector<std::string>{"(30880001)工商银行", "(30880002)农业银行"}));
  const std::string first = "(30880001)工商银行", second = "(30880002)农业银行";

  pick(*form, kQzrBankOutAccountList, 1);
  EXPECT_EQ(shownIn(*form, kQzrBankOutAccountList), second);
  EXPECT_EQ(shownIn(*form, kQzrBankInAccountList), first) << "the receiving side moved off the paying account";
  EXPECT_EQ(label(*form, kQzrBankAvailable), "0.00") << "the paying account's amount";
  shotNow("bank_3845_paying_second");
  pick(*form, kQzrBankInAccountList, 1);
  EXPECT_EQ(shownIn(*form, kQzrBankInAccountList), second);
  EXPECT_EQ(shownIn(*form, kQzrBankOutAccountList), first) << "the paying side moved off the receiving account";
  EXPECT_EQ(label(*form, kQzrBankAvailable), "60000.00") << "the paying account's amount";
  // The control: an account the other side does not show leaves that side as it is.
  pick(*form, kQzrBankOutAccountList, 0);
  EXPECT_EQ(shownIn(*form, kQzrBankInAccountList), second);

  type(*form, kQzrBankAmount, "10.00");
  type(*form, kQzrBankFundsPassword, "666666");
  tapOK(*form);
  EXPECT_NE(shownMessage().find("转出账号: " + first + "\r\n转入账号: " + second), std::string::npos) << shownMessage();
  answerMessage(0);
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_NE(shownMessage().find("资金内转成功"), std::string::npos) << shownMessage();
  answerMessage(0);
  auto sent = sim::simRequestsOf(simulator.requests(), 344);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.back().request.field("OUTFUNDACCOUNT"), "30880001");
  EXPECT_EQ(sent.back().request.field("INFUNDACCOUNT"), "30880002");
  // The balances asked again after the answer: the money moved.
  sys::Clock::advance(0.1);
  EXPECT_TRUE(pumpUntil([&] { return shownBalance("30880002") == "10.00"; })) << shownBalance("30880002");
  EXPECT_EQ(shownBalance("30880001"), "59990.00");
}

// A customer with one fund account has nothing to move money between: 资金内转 says so when
// it opens, and again at its OK, and sends nothing; the multi-bank 银行转证券 still moves
// money into that account.
TEST_P(BankDealerSimTest, OneFundAccountIsToldATransferBetweenAccountsNeedsTwo) {
  ASSERT_TRUE(openBank(3808));
  auto page = pushBank(3845);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  EXPECT_EQ(form->ayAccount(), (std::vector<std::string>{"(10880001)工商银行"}));
  qzrtest::settle();
  EXPECT_EQ(shownMessage(), kQzrBankTwoAccountsNeeded) << "told when the form opens";
  answerMessage(0);
  type(*form, kQzrBankAmount, "100");
  type(*form, kQzrBankFundsPassword, "222222");
  tapOK(*form);
  EXPECT_EQ(shownMessage(), kQzrBankTwoAccountsNeeded);
  answerMessage(0);
  qzrtest::settle();
  EXPECT_EQ(sim::simCountRequests(simulator.requests(), 344), 0u) << "nothing sent";

  page = pushBank(3847);
  ASSERT_TRUE(page);
  form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  const double before = cash();
  const std::string in = transfer(*form, "100", "123456", "222222");
  EXPECT_NE(in.find("银行转证券成功"), std::string::npos) << in;
  EXPECT_DOUBLE_EQ(cash(), before + 100);
  auto sent = sim::simRequestsOf(simulator.requests(), 345);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.back().request.field("ACCOUNT"), "10880001");
  EXPECT_EQ(sent.back().request.field("FUNDACCOUNT"), "10880001");
}

// A further-accounts question that failed after the login (refused, never answered, lost with
// its connection) is asked again when a multi-bank form opens: the form waits under its panel,
// its OK out of reach, and fills its lists from the answer: 资金内转 with both accounts,
// 银行转证券 with each bank's fund account. The control: after an answered question the forms
// ask nothing.
TEST_P(BankDealerSimTest, AFailedFurtherAccountsQuestionIsAskedAgainWhenAFormOpens) {
  enum class Fate { Refused, NeverAnswered, ConnectionClosed, Answered };
  const std::pair<const char*, Fate> fates[] = {{"refused", Fate::Refused},
                                                {"never answered", Fate::NeverAnswered},
                                                {"connection closed", Fate::ConnectionClosed},
                                                {"answered", Fate::Answered}};
  for (const auto& [name, fate] : fates) {
    SCOPED_TRACE(name);
    qzrJYLoginInfo::clearAllLogins();
    simulator.faults().clear();
    if (fate == Fate::Refused) simulator.tradeBook().failNext(340, 1, "-1", "多资金账号查询失败");
    if (fate == Fate::NeverAnswered) simulator.faults().setForRole(Role::Trade, {sim::Fault::Silent, 1, 340});
    if (fate == Fate::ConnectionClosed) simulator.faults().setForRole(Role::Trade, {sim::Fault::Close, 1, 340});
    ASSERT_TRUE(openBank(3808, "30880001", "555555", false));
    settleTheQuestion();
    simulator.faults().clear();
    EXPECT_EQ(shownMessage(), "") << "the login says nothing of the question";
    const std::size_t asked = count(340);

    // The answer held a second, so that the wait can be seen.
    simulator.tradeBook().setAnswerDelay(1, 340);
    auto page = pushBank(3845);
    ASSERT_TRUE(page);
    auto form = page->pBankDealerView();
    if (fate == Fate::Answered) {
      EXPECT_FALSE(form->awaitsAccounts());
    } else {
      EXPECT_TRUE(form->awaitsAccounts());
      ASSERT_TRUE(form->viewWithTag(kQzrBankAccountsWaitTag)) << "the wait shown";
      EXPECT_EQ(label(*form, kQzrBankAvailable), "") << "no amount beside an empty list";
      ui::View* ok = okControl(*form);
      ASSERT_TRUE(ok);
      EXPECT_FALSE(ui::EventInjector::viewTakesTap(*ok)) << "no OK while the accounts are asked";
      qzrtest::settle();  // the question is at the simulator, its answer held
      if (fate == Fate::Refused) shotNow("bank_3845_asking");
      EXPECT_TRUE(form->awaitsAccounts());
      sys::Clock::advance(1);
      ASSERT_TRUE(pumpUntil([&] { return !form->awaitsAccounts(); }));
    }
    simulator.tradeBook().setAnswerDelay(0, 340);
    EXPECT_EQ(count(340), asked + (fate == Fate::Answered ? 0 : 1));
    EXPECT_FALSE(form->viewWithTag(kQzrBankAccountsWaitTag));
    EXPECT_EQ(form->ayAccount(), (std::vector<std::string>{"(30880001)工商银行", "(30880002)农业银行"}));
    EXPECT_EQ(shownIn(*form, kQzrBankInAccountList), "(30880002)农业银行");
    EXPECT_EQ(shownMessage(), "");
    ASSERT_TRUE(pumpUntil([&] { return label(*form, kQzrBankAvailable) == "60000.00"; })) << label(*form, kQzrBankAvailable);
    if (fate == Fate::Refused) shotNow("bank_3845_asked_again");
    current()->popViewControllerAnimated(false);

    page = pushBank(3847);
    ASSERT_TRUE(page);
    form = page->pBankDealerView();
    EXPECT_EQ(label(*form, kQzrBankFundAccount), "30880001");
    pick(*form, kQzrBankBankList, 1);
    EXPECT_EQ(label(*form, kQzrBankFundAccount), "30880002") << "the chosen bank's fund account";
    EXPECT_EQ(count(340), asked + (fate == Fate::Answered ? 0 : 1)) << "asked once";
    current()->popViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
  }
}

// A multi-bank form that opens while the login's own further-accounts question is still out
// (its answer held back) waits on that question under its panel, its OK out of reach, and
// sends no question of its own; the answer, when it comes, fills its lists and takes the panel
// away. (The forms opened after the question settled: the tests above.)
TEST_P(BankDealerSimTest, AFormOpenedWhileTheLoginsQuestionIsOutWaitsOnIt) {
  simulator.tradeBook().setAnswerDelay(2, 340);
  ASSERT_TRUE(openBank(3808, "30880001", "555555", false));
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(record);
  qzrtest::settle();  // the login's question at the simulator, its answer held back (recorded when it goes out)
  ASSERT_TRUE(qzrMoreAccountsQuery::Pending(record.get())) << "the login asked";

  auto page = pushBank(3845);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  EXPECT_TRUE(form->awaitsAccounts());
  ASSERT_TRUE(form->viewWithTag(kQzrBankAccountsWaitTag)) << "the wait shown";
  ui::View* ok = okControl(*form);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ui::EventInjector::viewTakesTap(*ok)) << "no OK while the accounts are asked";
  qzrtest::settle();
  EXPECT_TRUE(form->awaitsAccounts());

  sys::Clock::advance(2);
  ASSERT_TRUE(pumpUntil([&] { return !form->awaitsAccounts(); })) << "the form heard the question settle";
  simulator.tradeBook().setAnswerDelay(0, 340);
  EXPECT_FALSE(form->viewWithTag(kQzrBankAccountsWaitTag));
  EXPECT_EQ(form->ayAccount(), (std::vector<std::string>{"(30880001)工商银行", "(30880002)农业银行"}));
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(count(340), 1u) << "asked once: the form waited on the login's question";
}

// A question that fails again at the form is told in words (the server's, else
// kQzrBankAccountsUnknown), and nothing is sent: 银行转证券 then works from the login's bank
// list with the login's fund account; 资金内转, told too, asks once more at its OK, whose
// answer fills its lists, and the next OK confirms a transfer between the two accounts.
TEST_P(BankDealerSimTest, AFurtherAccountsQuestionThatFailsAgainIsTold) {
  const struct {
    const char* name;
    bool refused;
    const char* told;
  } cases[] = {{"refused", true, "多资金账号查询失败"}, {"never answered", false, kQzrBankAccountsUnknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qzrJYLoginInfo::clearAllLogins();
    simulator.faults().clear();
    // The login's question, 银行转证券's and 资金内转's on opening.
    if (c.refused) simulator.tradeBook().failNext(340, 3, "-1", "多资金账号查询失败");
    else simulator.faults().setForRole(Role::Trade, {sim::Fault::Silent, 3, 340});
    ASSERT_TRUE(openBank(3808, "30880001", "555555", false));
    settleTheQuestion();
    const std::size_t asked = count(340);

    for (int64_t kind : {3847, 3845}) {
      SCOPED_TRACE(kind);
      auto page = pushBank(kind);
      ASSERT_TRUE(page);
      auto form = page->pBankDealerView();
      qzrtest::settle();
      if (!c.refused) sys::Clock::advance(qzrMoreAccountsQuery::kPatience);
      qzrtest::settle();
      EXPECT_EQ(shownMessage(), c.told) << "the failure told";
      answerMessage(0);
      EXPECT_FALSE(form->viewWithTag(kQzrBankAccountsWaitTag));
      if (kind == 3847) {
        EXPECT_EQ(label(*form, kQzrBankFundAccount), "30880001") << "the login's fund account";
        current()->popViewControllerAnimated(false);
        continue;
      }
      EXPECT_TRUE(form->ayAccount().empty());
      type(*form, kQzrBankAmount, "10.00");
      type(*form, kQzrBankFundsPassword, "666666");
      tapOK(*form);
      EXPECT_EQ(shownMessage(), "") << "no confirmation: the accounts are asked";
      ASSERT_TRUE(pumpUntil([&] { return !form->awaitsAccounts(); }));
      EXPECT_EQ(count(340), asked + 3) << "asked once more";
      EXPECT_EQ(form->ayAccount().size(), 2u);
      EXPECT_EQ(count(344), 0u) << "nothing sent";
      tapOK(*form);
      EXPECT_NE(shownMessage().find("转出账号: (30880001)工商银行\r\n转入账号: (30880002)农业银行"), std::string::npos)
          << shownMessage();
      answerMessage(1);
      current()->popViewControllerAnimated(false);
    }
    sys::MainLoop::shared().drain();
    EXPECT_EQ(count(344), 0u);
  }
}

// 可用金额 of the multi-bank forms follows the fund account of the bank chosen and stays
// through every later choice (back to the first bank too); 银行余额 shows it from the start.
TEST_P(BankDealerSimTest, TheAvailableAmountFollowsTheBankChosen) {
  ASSERT_TRUE(openBank(3808, "30880001", "555555"));
  for (int64_t kind : {3847, 3848, 3850}) {
    SCOPED_TRACE(kind);
    auto page = pushBank(kind);
    ASSERT_TRUE(page);
    auto form = page->pBankDealerView();
    ASSERT_TRUE(pumpUntil([&] { return label(*form, kQzrBankAvailable) == "60000.00"; }))
        << "工商银行's fund account, 30880001: " << label(*form, kQzrBankAvailable);
    pick(*form, kQzrBankBankList, 1);
    EXPECT_EQ(shownIn(*form, kQzrBankBankList), "农业银行");
    EXPECT_EQ(label(*form, kQzrBankFundAccount), "30880002");
    EXPECT_EQ(label(*form, kQzrBankAvailable), "0.00");
    shotNow("bank_" + std::to_string(kind) + "_second_bank");
    pick(*form, kQzrBankBankList, 0);
    EXPECT_EQ(label(*form, kQzrBankFundAccount), "30880001");
    EXPECT_EQ(label(*form, kQzrBankAvailable), "60000.00");
    // Once more: the amount stays.
    pick(*form, kQzrBankBankList, 1);
    pick(*form, kQzrBankBankList, 0);
    EXPECT_EQ(label(*form, kQzrBankAvailable), "60000.00");
    current()->popViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
  }
}

// The ordinary 银行余额 shows the login's fund account's available amount from the start.
TEST_P(BankDealerSimTest, TheOrdinaryBankBalanceShowsTheAvailableAmount) {
  auto page = openBank(3811);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return label(*form, kQzrBankAvailable) == "100000.00"; }))
      << label(*form, kQzrBankAvailable);
  shotNow("bank_3811_available");
  pick(*form, kQzrBankBankList, 1);
  EXPECT_EQ(shownIn(*form, kQzrBankBankList), "建设银行");
  EXPECT_EQ(label(*form, kQzrBankAvailable), "100000.00") << "the same fund account";
}

// The ordinary (one-bank) transfers name the login's account: 银行转证券 and 证券转银行 of the
// device's menu (the phone's 银证转账 grid, 12330/12331; the tablet's list, 3808/3809), filled
// in and confirmed by taps, send "ACCOUNT" as the account that logged in, beside its password,
// and move the money. The control: 银行余额 (12332/3811) sends no "ACCOUNT" of its own, and the
// trading header names the account in its "Account", as before.
TEST_P(BankDealerSimTest, OrdinaryTransfersNameTheLoginsAccount) {
  struct Case {
    int64_t phone, tablet;
    const char* amount;
    const char* bankPassword;  // typed when the bank's flag asks for it ("34": into the securities)
    const char* fundsPassword;
    int action;
    const char* told;
  };
  const Case cases[] = {
      {12330, 3808, "100.00", "123456", "222222", 126, "银行转证券成功"},
      {12331, 3809, "100.00", nullptr, nullptr, 126, "证券转银行成功"},
      {12332, 3811, nullptr, "123456", nullptr, 128, "银行余额"},
  };
  for (const Case& c : cases) {
    const int64_t id = pad() ? c.tablet : c.phone;
    SCOPED_TRACE(id);
    auto page = openBank(id);
    ASSERT_TRUE(page);
    auto form = page->pBankDealerView();
    ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
    const auto shown = [&](int64_t tag) {
      auto field = form->qzrTableView()->getViewWithTag(tag);
      return field && !field->isHidden() && field->window();
    };
    if (c.amount) type(*form, kQzrBankAmount, c.amount);
    if (c.bankPassword && shown(kQzrBankBankPassword)) type(*form, kQzrBankBankPassword, c.bankPassword);
    if (c.fundsPassword && shown(kQzrBankFundsPassword)) type(*form, kQzrBankFundsPassword, c.fundsPassword);
    const std::size_t before = count(c.action);
    tapOK(*form);
    ASSERT_FALSE(shownMessage().empty()) << "the confirmation";
    answerMessage(0);
    ASSERT_TRUE(pumpUntil([&] { return count(c.action) > before && !shownMessage().empty(); })) << "the answer";
    EXPECT_NE(shownMessage().find(c.told), std::string::npos) << shownMessage();
    answerMessage(0);
    // The field read ignoring case, as the trading header's "Account" and the request's own
    // "ACCOUNT" are one field to the server.
    EXPECT_EQ(sim::simRequestsOf(simulator.requests(), c.action).back().request.field("ACCOUNT"), "10880001");
  }
}

TEST_P(BankDealerSimTest, CreditKindShowsItsFundsAndTransfersOnTheCreditSession) {
  // The credit-login gate of a credit bank id logs the credit customer in; the page itself is
  // the margin library's, so the form is shown here on the bank page.
  qzrUserData::getShareClass()->setNsMobileCode("13800000002");
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  QZRCSystermConfig::getShareClass()->setSRZRQYYBCode("0001");
  QZRUIBaseVCMsg::OnMsg(3951);
  sys::MainLoop::shared().drain();
  ASSERT_TRUE(logInOnTheLoginPage("20880001", "333333", kQzrLoginMargin));
  const auto before = simulator.creditLedger().account("20880001");
  ASSERT_TRUE(before);
  auto page = pushBank(3951);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  const std::string usable = fmt::format("{:.2f}", before->available());
  ASSERT_TRUE(pumpUntil([&] { return form->nsKYMoney() == usable; }));
  EXPECT_EQ(label(*form, kQzrBankAvailable), usable);
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "招商银行");
  EXPECT_TRUE(form->qzrTableView()->getViewWithTag(kQzrBankBankPassword)) << "flag \"1\": the bank password to the bank";
  shot("bank_3951");
  const double bankBefore = simulator.tradeBook().customer("20880001")->banks.front().balance;
  const std::string out = transfer(*form, "100.00", "654321", "");
  EXPECT_NE(out.find("证券转银行成功"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(simulator.creditLedger().account("20880001")->cash, before->cash - 100.00);
  EXPECT_DOUBLE_EQ(simulator.tradeBook().customer("20880001")->banks.front().balance, bankBefore + 100.00);
  auto sent = sim::simRequestsOf(simulator.requests(), 425);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().request.field("tokentype"), "1");
  EXPECT_EQ(sent.back().request.field("ACCOUNT"), "20880001") << "the credit login's account";
  EXPECT_EQ(form->nsKYMoney(), usable) << "3951 asks its funds only on opening";
}

INSTANTIATE_TEST_SUITE_P(Devices, BankDealerSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
