// The change-password page and the history date page end to end against qzr-sim in-process
// on the phone: the trade password is changed, the login ends, the old password is refused
// and the new one accepted; the history of trades over the default range of 30 days lists
// exactly the book's trades of that range and pages through them. The pages are drawn to
// QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "support/pump.h"
#include "trade/qzr_change_pw_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_date_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_change_pw_view_controller.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

// All tests log in with this account, look it up in the simulator's book and filter the book's
// history by it, so the expected and the shown records belong to one customer.
constexpr const char* kPasswordSimAccount = "10880001";

// Runs a trade simulator in the test process and connects the client's own link to it over
// 127.0.0.1. Tests drive the pages as a customer would and then compare what is shown with the
// simulator's book, which is read directly.
class PasswordDatesSimTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    qzrSetBundleName("WKVN_iphone");
    // The simulator is asked for port 0 and the port it really got is read back with port() below,
    // so it has to be running before the server list is filled.
    ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(Role::Trade));
    comm = qzrMoblieStockComm::getShareInstance();
    comm->onInitGCDDataSocket();
    // The link opens asynchronously and dataSocket() may still be null, hence the pumping. If it
    // does not open, the fatal failure in SetUp keeps the test body from running, while TearDown
    // still does its work.
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    // Every test first logs in with 111111 and two of them change a password in the book, so the
    // book and the client's static list of logins both start afresh.
    simulator.tradeBook().reset();
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    // Only the system login is set here. The trade login is left to logInThrough, which needs the
    // login page to come up.
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  }
  // The client's link is released and its pending work settled while the simulator still runs;
  // only then is the simulator stopped.
  void TearDown() override {
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    HubTest::TearDown();
  }
  // Sends a trade message without a login: the gate's login page, where the password is
  // typed; YES once a login is registered.
  bool logInThrough(int64_t id, const std::string& password) {
    // The message is not lost when the login page comes up instead: its own page opens once the
    // login is through, which is how the tests reach the page they want.
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText(kPasswordSimAccount, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    // Either outcome ends the wait: a registered login, or a message such as a refusal, which is
    // left open for the caller to read. A message still open from before would end the wait at
    // once, so callers answer theirs first.
    if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount() || !shownMessage().empty(); })) return false;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    return qzrJYLoginInfo::HaveLoginAccount();
  }
  // Copies the texts of the rows now in the grid, so they can be kept while the list pages on. The
  // callers read cell 0 of a row as its date.
  static std::vector<std::vector<std::string>> rows(const qzrTradeSearchView& list) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : list.pGridView()->ayData()) {
      std::vector<std::string> cells;
      for (const auto& cell : *row) cells.push_back(cell->text);
      out.push_back(cells);
    }
    return out;
  }
  // Moves the virtual clock on by half a second, so work that is due in that time runs. The screen
  // is rendered even without QZR_UI_SAMPLE_DIR; only writing the file depends on it.
  static void shot(const std::string& file) {
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }

  sim::Simulator simulator;
  // Declared after the simulator and therefore destroyed before it.
  std::shared_ptr<qzrMoblieStockComm> comm;
};

TEST_F(PasswordDatesSimTest, AChangedTradePasswordEndsTheLoginAndOnlyTheNewOneLogsIn) {
  ASSERT_TRUE(logInThrough(3807, "111111"));
  auto pages = shownPagesOf<qzrUIChangePWViewController>();
  ASSERT_EQ(pages.size(), 1u) << "the held message opens the page after the login";
  auto form = pages[0]->pChangeView();
  form->qzrTableView()->setEditorText("111111", std::nullopt, qzrChangePWView::kOldPassword);
  form->qzrTableView()->setEditorText("246810", std::nullopt, qzrChangePWView::kNewPassword);
  form->qzrTableView()->setEditorText("246810", std::nullopt, qzrChangePWView::kNewPasswordAgain);
  shot("change_password_phone.png");
  // Check() only asks the question; the change goes out after button 0 is answered below.
  form->Check();
  ASSERT_EQ(shownMessage(), "确认修改密码?");
  answerMessage(0);
  // Waiting for the exact text makes any other message fail the test by time-out.
  ASSERT_TRUE(pumpUntil([&] { return shownMessage() == "密码修改成功，请重新登录!"; }));
  // Read from the book itself, so the success text alone does not pass the test.
  EXPECT_EQ(simulator.tradeBook().customer(kPasswordSimAccount)->tradePassword, "246810");
  answerMessage(0);
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());

  // A wrong old password is refused with the server's message.
  EXPECT_FALSE(logInThrough(3807, "111111"));
  // A non-empty message also shows that logInThrough returned false because of a refusal, not
  // because no login page came up.
  EXPECT_NE(shownMessage().find("密码"), std::string::npos) << shownMessage();
  answerMessage(0);
  ASSERT_TRUE(logInThrough(3807, "246810"));
  EXPECT_FALSE(shownPagesOf<qzrUIChangePWViewController>().empty());
  // The old password no longer changes anything.
  form = shownPagesOf<qzrUIChangePWViewController>().back()->pChangeView();
  form->qzrTableView()->setEditorText("111111", std::nullopt, qzrChangePWView::kOldPassword);
  form->qzrTableView()->setEditorText("1", std::nullopt, qzrChangePWView::kNewPassword);
  form->qzrTableView()->setEditorText("1", std::nullopt, qzrChangePWView::kNewPasswordAgain);
  // Called directly instead of through Check(), so no question opens first and the next message is
  // the outcome of the change.
  form->OnChangePW();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "原密码错误");
  EXPECT_EQ(simulator.tradeBook().customer(kPasswordSimAccount)->tradePassword, "246810");
}

TEST_F(PasswordDatesSimTest, AFundsPasswordChangeKeepsTheLoginAndChangesTheBook) {
  ASSERT_TRUE(logInThrough(3807, "111111"));
  auto form = shownPagesOf<qzrUIChangePWViewController>().back()->pChangeView();
  // Taken from the book, so the test does not depend on the value the funds password is seeded
  // with.
  const std::string old = simulator.tradeBook().customer(kPasswordSimAccount)->fundsPassword;
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(qzrChangePWView::kKindList));
  ASSERT_TRUE(list);
  // The list counts from 0 and the password type does not: index 1 gives type 2, the funds
  // password.
  form->qzrDroplistView_didSelectIndex(*list, 1);
  ASSERT_EQ(form->nPWType(), 2);
  form->qzrTableView()->setEditorText(old, std::nullopt, qzrChangePWView::kOldPassword);
  form->qzrTableView()->setEditorText("135790", std::nullopt, qzrChangePWView::kNewPassword);
  form->qzrTableView()->setEditorText("135790", std::nullopt, qzrChangePWView::kNewPasswordAgain);
  form->OnChangePW();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "资金密码修改成功!");
  EXPECT_EQ(simulator.tradeBook().customer(kPasswordSimAccount)->fundsPassword, "135790");
  // Unlike a changed trade password, a changed funds password leaves the stock login on.
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
}

TEST_F(PasswordDatesSimTest, HistoryTradesOverThirtyDaysListTheBooksTradesOfTheRangeAndPage) {
  qzrTechSetting::getInstance().setNDateMargin(0);  // the 30-day default
  ASSERT_TRUE(logInThrough(3826, "111111"));
  auto dates = shownPagesOf<QZRUIDateViewController>();
  ASSERT_EQ(dates.size(), 1u);
  auto view = dates[0]->pDateView();
  // The range is turned into text to compare with the book's dates. Text order is date order only
  // while both sides are year-first digits of equal width, as 20240131 sorts before 20240201.
  const std::string begin = std::to_string(view->pBeginDateStr());
  const std::string end = std::to_string(view->pEndDateStr());
  shot("date_page_sim_phone.png");
  view->goOk();
  auto pages = shownPagesOf<qzrUITradeSearchViewController>();
  ASSERT_EQ(pages.size(), 1u);
  auto list = pages[0]->pSearchView();
  // A small window, so the month's records take several.
  list->setNMaxCount(2);
  list->setReqAdd(1);
  list->OnRequestData();
  ASSERT_TRUE(pumpUntil([&] { return list->valuecount() > 0 && !list->ayTitle().empty(); }));
  // The book's trades of the account in the range.
  std::multiset<std::string> expected;
  // A multiset, because several trades can fall on one day and each has to count.
  for (const auto& e : simulator.tradeBook().history())
    if (e.kind == "trade" && e.account == kPasswordSimAccount && e.date >= begin && e.date <= end) expected.insert(e.date);
  ASSERT_GT(expected.size(), 2u) << "the seeded history fills more than one window";
  EXPECT_EQ(list->valuecount(), static_cast<int64_t>(expected.size()));
  bool outside = false;
  // Without an older trade of this account in the book, a list that ignored the begin date would
  // pass as well.
  for (const auto& e : simulator.tradeBook().history())
    outside = outside || (e.kind == "trade" && e.account == kPasswordSimAccount && e.date < begin);
  EXPECT_TRUE(outside) << "the book reaches back beyond the range";
  // Keyed by the record's position in the whole list, so a record that two overlapping windows
  // both show is counted once.
  std::map<int64_t, std::string> byPosition;
  auto take = [&] {
    // Positions count from 1 and a start index of 0 is read as 1. A window of two starting at 3
    // fills positions 3 and 4.
    const int64_t first = std::max<int64_t>(list->nStartIndex(), 1);
    const auto r = rows(*list);
    for (std::size_t i = 0; i < r.size(); ++i) byPosition[first + static_cast<int64_t>(i)] = r[i][0];
  };
  take();
  shot("history_3826_phone.png");
  const int64_t total = list->valuecount();
  // Stops once the window reaches the last record: with 5 records and a window of 2 it pages while
  // the start is below 4. The limit of 100 moves bounds the loop.
  for (int moves = 0; moves < 100 && list->nStartIndex() < total - list->nMaxCount() + 1; ++moves) {
    const int64_t was = list->nStartIndex();
    list->qzrGridView_pageNextAtPage(list->pGridView().get(), 0);
    ASSERT_TRUE(pumpUntil([&] { return list->reqchange() == 0; }));
    // The start must have moved on, otherwise take() would read the old window again.
    ASSERT_GT(list->nStartIndex(), was);
    take();
  }
  std::multiset<std::string> seen;
  for (const auto& [position, date] : byPosition) seen.insert(date);
  // Equality catches missing records, surplus ones and dates outside the range alike.
  EXPECT_EQ(seen, expected);
}

TEST_F(PasswordDatesSimTest, OnATabletTheDatedDeliveryListShowsTheRangeAndPages) {
  // The login is made through the phone's pages; only afterwards is the phone's window hidden and
  // the device switched to the tablet.
  ASSERT_TRUE(logInThrough(3821, "111111"));
  window_->setHidden(true);
  useDevice(true);
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
  auto page = std::make_shared<QZRUIBaseViewController>();
  current()->pushViewController(page, false);
  sys::MainLoop::shared().drain();
  auto view = std::make_shared<qzrTradeSearchDateView>();
  view->setNMsgType(3829);
  const gfx::Rect b = page->view()->bounds();
  view->setFrame(gfx::Rect(0, 64, b.size.width, b.size.height - 64));
  page->view()->addSubview(view);
  auto list = view->pSearchView();
  // Set before the bar's button sends the request, so the first answer already comes in windows of
  // two.
  list->setNMaxCount(2);
  list->setReqAdd(1);
  // Twenty days back from today (the bar's first range is the default one).
  const std::string end = view->pDateView()->GetEndDate();
  // The end date is read from its button's title and becomes seconds, so twenty days are 20 *
  // 86400. The begin button gets its title in the same form, and GetBegDate() then gives the begin
  // date the expected records are chosen by.
  const double endDay = *qzrUIBaseDateView::NSStringToDate(
      view->pDateView()->pBtnEndDate()->titleForState(ui::ControlStateNormal).value_or(""));
  view->pDateView()->pBtnBegDate()->setTitle(qzrUIBaseDateView::DateToNSString(endDay - 20 * 86400.0, "yyyy-MM-dd"),
                                            ui::ControlStateNormal);
  const std::string begin = view->pDateView()->GetBegDate();
  view->pDateView()->OnButton(view->pDateView()->pBtnOnOK().get());
  ASSERT_TRUE(pumpUntil([&] { return list->valuecount() > 0 && !list->ayTitle().empty(); }));
  std::multiset<std::string> expected;
  // Same selection as in the phone test, but of the book's deliveries.
  for (const auto& e : simulator.tradeBook().history())
    if (e.kind == "delivery" && e.account == kPasswordSimAccount && e.date >= begin && e.date <= end) expected.insert(e.date);
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(list->valuecount(), static_cast<int64_t>(expected.size()));
  std::map<int64_t, std::string> byPosition;
  auto take = [&] {
    const int64_t first = std::max<int64_t>(list->nStartIndex(), 1);
    const auto r = rows(*list);
    for (std::size_t i = 0; i < r.size(); ++i) byPosition[first + static_cast<int64_t>(i)] = r[i][0];
  };
  take();
  shot("deliveries_3829_tablet.png");
  const int64_t total = list->valuecount();
  // Pages as the phone test does, until the window of two covers the last record.
  for (int moves = 0; moves < 100 && list->nStartIndex() < total - list->nMaxCount() + 1; ++moves) {
    const int64_t was = list->nStartIndex();
    list->qzrGridView_pageNextAtPage(list->pGridView().get(), 0);
    ASSERT_TRUE(pumpUntil([&] { return list->reqchange() == 0; }));
    ASSERT_GT(list->nStartIndex(), was);
    take();
  }
  std::multiset<std::string> seen;
  for (const auto& [position, date] : byPosition) seen.insert(date);
  EXPECT_EQ(seen, expected);
}

}  // namespace
