// The fund query list end to end against qzr-sim in-process, in the test host page, on phone
// and tablet: after the trading login a purchase rests unconfirmed; today's orders (4007)
// and the cancel list (4008) show it; it is cancelled from 4008 with its exact fields and
// the usable cash returns; a second purchase left to the settlement moves to the history
// (4010, through its dates) and the holdings (4011); a long history pages through every row
// exactly once. 4008 and 4011 are drawn to QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund_sim_login.h"
#include "fund/qzr_fund_query_catalogue.h"
#include "fund/qzr_fund_search_view.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "../trade/tablet_trade_fixture.h"
#include "fund/qzr_fund_search_date_view.h"
#include "fund_query_ids.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/renderer.h"
#include "trade/qzr_ui_base_date_view.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"
#include "sim/engine/sim_request_log.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using fundtest::FundSearchTestHost;
using qzrtest::pumpUntil;
using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

using fundtest::kSimFundAccount;
constexpr const char* kAccount = kSimFundAccount;

// Each test runs twice, with the parameter false for the phone and true for the tablet. The
// helpers drive the real pages and read the results from two sides: what the list shows, and what
// the simulator logged or holds in its ledger. Answers arrive only while the main loop is pumped,
// so a check on rows or messages has to wait through pumpUntil first.
class FundSearchSimTest : public fundtest::FundSimTest, public ::testing::WithParamInterface<bool> {
protected:
  // The base set-up comes first because it provides the app and simulator used below. Both books
  // are then reset: the tests name orders by their numbers "1" and "2", compare cash before and
  // after, and count holdings, so nothing may be left over from an earlier test.
  void SetUp() override {
    FundSimTest::SetUp();
    if (pad()) usePad(true);
    simulator.tradeBook().reset();
    simulator.fundLedger().reset();
  }
  static bool pad() { return GetParam(); }

  // The purchase page after the trading login through the gate.
  std::shared_ptr<qzrUIFoundSGOrRG> logInToPurchase() {
    // Null is returned both when the login fails and when no purchase page is shown, so a caller
    // checks the pointer before using the form. When several such pages are shown, the last one is
    // taken.
    if (!logInThroughGate(4002)) return nullptr;
    auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
    return pages.empty() ? nullptr : pages.back();
  }
  // A purchase through the form: the code, its information, the amount, the confirmation.
  bool purchase(qzrUIFundTradeRGSGView& form, const std::string& code, const std::string& amount) {
    // Filling in the form ends at a confirmation, which the first answerMessage accepts. The next
    // message shown is then the server's reply, and the second answerMessage closes it. True means
    // only that some reply came, not that the order was accepted, so a test that depends on
    // acceptance also looks at the ledger.
    if (!enterFundOrder(form, code, amount) || !answerMessage(0)) return false;
    const bool answered = pumpUntil([&] { return !shownMessage().empty(); });
    answerMessage(0);
    return answered;
  }
  // The host page of a list id, on the current stack (a tablet's pop-overs closed first).
  std::shared_ptr<FundSearchTestHost> showList(int64_t id, const std::string& day = "") {
    // The day is used for both the begin and the end date; left empty, the list gets no dates. The
    // result is null when the host made no list. The first query has been sent by then, but its
    // answer still has to be waited for.
    return fundtest::showFundSearchHost(current(), id, pad(), day);
  }
  static Rows rows(const qzrUIFundSearchView& list) { return fundtest::fundSearchRows(list); }
  template <class Test>
  bool until(const qzrUIFundSearchView& list, Test test) {
    // The rows are read afresh on each try. A list that has not been answered yet is empty too, so
    // a test for no rows proves something only after rows have been seen in the same list.
    return pumpUntil([&] { return test(rows(list)); });
  }
  // A loose view carrying nothing but the tag is enough, since the button is recognised by its
  // tag. The call goes through the host, which offers it to the list first, and the result tells
  // whether it was handled.
  static bool press(FundSearchTestHost& host, long tag) {
    ui::View button;
    button.setTag(tag);
    return host.OnToolbarMenuClick(&button);
  }
  // Cash the customer can still spend: the RMB balance less the frozen part, where a missing
  // frozen entry counts as zero. An order thus lowers the figure whether its amount is frozen or
  // taken off the balance. The customer must exist and hold an RMB balance, as at() throws
  // otherwise.
  double usable() {
    const auto c = simulator.tradeBook().customer(kAccount);
    const auto frozen = c->frozenCash.find("RMB");
    return c->cash.at("RMB") - (frozen == c->frozenCash.end() ? 0.0 : frozen->second);
  }
  // The tablet trade page (stand-in charts) as the trading tab's root, a pop-over closed first.
  std::shared_ptr<qzrUITradeViewController_iPad> showTradePage() {
    // Has to run before the page is created, so that the charts the page holds are the recording
    // ones; the tablet test later casts the trend view to that type and reads its loads.
    tablettest::registerChartStandIns();
    if (auto* top = current()->topViewController()) qzrmsg::popoverDismiss(*top);
    auto page = std::dynamic_pointer_cast<qzrUITradeViewController_iPad>(
        sys::ClassRegistry::shared().create("qzrUITradeViewController_iPad"));
    if (!page) return nullptr;
    // The page becomes the only one in the trading tab, and only then is the tab selected. The
    // layout and the drain afterwards let the page reach its final frames and finish its queued
    // work before a test sends it a menu ID.
    tab(kQzrTabTrade)->setViewControllers({page}, false);
    root_->bar->setSelectedIndex(3);
    qzrmsg::didSelectNavController(kQzrTabTrade);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    return page;
  }
  // The query page on top of the current stack.
  std::shared_ptr<qzrUIFountSearchWTVC> topQueryPage() const {
    auto nav = current();
    if (!nav || nav->viewControllers().empty()) return nullptr;
    // Null also when the top page is of another class, which lets a test see that a query page has
    // closed.
    return std::dynamic_pointer_cast<qzrUIFountSearchWTVC>(nav->viewControllers().back());
  }
  // Each button becomes "title|tag", the form in which ToolBarEntries gives the expected bar, so
  // that the two can be compared directly. A page without a bar gives an empty list, and views
  // that are not buttons are passed over.
  static Strings bottomBar(const qzrUIFountSearchWTVC& page) {
    Strings out;
    if (const auto* bars = page.GetAyToolBar())
      for (const auto& v : *bars)
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(b->currentTitle() + "|" + std::to_string(b->tag()));
    return out;
  }
  // The list's first answer taken, or a message shown instead.
  bool answered(const qzrUIFundSearchView& list) {
    // The titles are empty until the first good answer, so either titles or a message ends the
    // wait. This suits a newly opened list only: one that already has its titles would pass at
    // once, without waiting for a repeated query.
    return pumpUntil([&] { return !list.aytitle().empty() || !shownMessage().empty(); });
  }
  // The request of a list as the simulator received it: its window from the start.
  void expectFirstWindow(const qzrUIFundSearchView& list, const std::string& action) {
    // The action must be a number in text form, because stoi throws on an empty string. A failed
    // ASSERT leaves only this helper and the calling test runs on.
    const auto received = requestsOf(std::stoi(action));
    ASSERT_FALSE(received.empty()) << action;
    const auto& request = received.back().request;
    EXPECT_EQ(request.field("StartPos"), "0");
    EXPECT_EQ(request.field("MaxCount"), std::to_string(list.nMaxCount()));
    // The rows shown are the simulator's first window of its total (the ledger's fund lists
    // and holdings give no total: they fit one window).
    const auto shown = static_cast<int64_t>(rows(list).size());
    // With a total known, the window must be as full as it can be: a total of 40 and a window of
    // 33 require 33 rows, while a total of 1 requires 1. Without a total only the upper bound can
    // be checked.
    if (list.valuecount() > 0) EXPECT_EQ(shown, std::min(list.valuecount(), list.nMaxCount()));
    else EXPECT_LE(shown, list.nMaxCount());
  }

  // The screen after the list has settled, as <stem>_phone.png or <stem>_tablet.png.
  void picture(const std::string& stem) {
    // Moves the test clock on by half a second and then runs what has fallen due, so that delayed
    // work does not leave the picture half finished.
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    shot(stem + (pad() ? "_tablet.png" : "_phone.png"));
  }
};

// Follows two orders to their different ends. Order "1" is cancelled and must give back its cash;
// order "2" is settled and must appear in the history and the holdings. The contract numbers in
// column 1 tell the two apart, as both buy the same fund.
TEST_P(FundSearchSimTest, PurchaseListedCancelledAndSettledIntoHistoryAndHoldings) {
  auto page = logInToPurchase();
  ASSERT_TRUE(page);
  // Taken before the order so that the same figure can be checked twice: 1000.00 lower while the
  // order rests, and back to the full amount after the cancel.
  const double before = usable();
  ASSERT_TRUE(purchase(*page->pFundTradeRGSG(), "000001", "1000.00"));
  ASSERT_EQ(simulator.fundLedger().order("1")->state, "已报");
  EXPECT_DOUBLE_EQ(usable(), before - 1000.00);
  const std::string today = sim::SimTradeBook::today();

  // Today's orders and the cancel list show it, cancellable.
  auto orders = showList(4007);
  ASSERT_TRUE(orders);
  ASSERT_TRUE(until(*orders->list(), [](const Rows& r) { return r.size() == 1; }));
  // The columns read here are 1 for the contract number, 2 for the fund code, 6 for the state and
  // 8 for whether the order can still be cancelled.
  EXPECT_EQ(rows(*orders->list())[0][1], "1");
  EXPECT_EQ(rows(*orders->list())[0][2], "000001");
  EXPECT_EQ(rows(*orders->list())[0][6], "已报");
  EXPECT_EQ(rows(*orders->list())[0][8], "是");
  auto cancels = showList(4008);
  ASSERT_TRUE(cancels);
  auto list = cancels->list();
  ASSERT_TRUE(until(*list, [](const Rows& r) { return r.size() == 1; }));
  // The cancel list sends Direction "1" with its action 157; the list of today's orders uses
  // action 134 and adds no such field.
  EXPECT_EQ(requestsOf(157).back().request.field("Direction"), "1");
  // The cancel works on the selected row, so the row has to be selected before the button is
  // pressed.
  list->pGridView()->setSelectRow(0);
  picture("fund_query_4008");

  // The cancel: confirmed, sent with the row's fields, answered, the list asked again.
  EXPECT_TRUE(press(*cancels, 6807));
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  ASSERT_TRUE(answerMessage(0));
  // Waits for both the request and the message, because the simulator logs the request before the
  // page has shown its answer.
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(141).empty() && !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "撤单成功,合同号:1");
  const auto sent = requestsOf(141).back();
  EXPECT_EQ(sent.request.field("FUNDCODE"), "000001");
  EXPECT_EQ(sent.request.field("ContactID"), "1");
  EXPECT_EQ(sent.request.field("ENTRUSTDATE"), today);
  answerMessage(0);
  // The list held one row before, so finding it empty now shows that it was asked again after the
  // cancel and took the new answer.
  ASSERT_TRUE(until(*list, [](const Rows& r) { return r.empty(); }));
  EXPECT_EQ(simulator.fundLedger().order("1")->state, "已撤");
  EXPECT_DOUBLE_EQ(usable(), before);

  // A second purchase, settled: in the history of its day and in the holdings.
  if (pad()) qzrmsg::popoverDismiss(*current()->topViewController());
  // The hosts of 4007 and 4008 were pushed on this stack, and going back to the root removes them
  // before the purchase form is looked for.
  current()->popToRootViewControllerAnimated(false);
  page = shownPagesOf<qzrUIFoundSGOrRG>().empty() ? nullptr : shownPagesOf<qzrUIFoundSGOrRG>().back();
  // If the form went away with the pages above the root, its message 4002 opens it again. The
  // trading login made earlier still holds, so the gate is not passed a second time.
  if (!page) {
    QZRUIBaseVCMsg::OnMsg(4002);
    sys::MainLoop::shared().drain();
    page = shownPagesOf<qzrUIFoundSGOrRG>().back();
  }
  ASSERT_TRUE(purchase(*page->pFundTradeRGSG(), "000001", "2000.00"));
  // settle returns how many orders it confirmed. One is expected although two were placed, because
  // order "1" was already cancelled.
  EXPECT_EQ(simulator.fundLedger().settle(), 1);
  auto history = showList(4010, today);
  ASSERT_TRUE(history);
  ASSERT_TRUE(until(*history->list(), [](const Rows& r) { return r.size() == 1; }));
  EXPECT_EQ(requestsOf(136).back().request.field("BeginDate"), today);
  EXPECT_EQ(rows(*history->list())[0][1], "2");
  EXPECT_EQ(rows(*history->list())[0][6], "已确认");
  auto holdings = showList(4011);
  ASSERT_TRUE(holdings);
  // Looks for the fund among the rows and does not count them, as the ledger starts with holdings
  // of its own. While the list is unanswered there are no rows and the search simply fails, so the
  // wait goes on.
  ASSERT_TRUE(until(*holdings->list(), [](const Rows& r) {
    return std::any_of(r.begin(), r.end(), [](const auto& row) { return !row.empty() && row[0] == "000001"; });
  }));
  EXPECT_EQ(holdings->list()->columns().nStockCodeIndex, 0);
  picture("fund_query_4011");
}

TEST_P(FundSearchSimTest, ALongHistoryPagesThroughEveryRowExactlyOnce) {
  ASSERT_TRUE(logInToPurchase());
  sim::SimTradeLogin login;
  login.account = kAccount;
  // The forty orders go straight into the ledger, which is much quicker than filling in the form
  // each time. The first field of each answer must be "0", the code for success. The amounts run
  // from 100.00 to 139.00.
  for (int i = 0; i < 40; ++i) {
    sim::SimRequest request;
    request.action = 139;
    request.fields = {{"FUNDCODE", "000003"}, {"Money", fmt::format("{}.00", 100 + i)}};
    ASSERT_EQ(simulator.fundLedger().placeOrder(request, login, sim::SimFundOperation::Purchase).fields[0].second, "0");
  }
  // The history lists confirmed orders, so they have to be settled before 4010 is opened.
  simulator.fundLedger().settle();
  auto host = showList(4010, sim::SimTradeBook::today());
  ASSERT_TRUE(host);
  auto list = host->list();
  ASSERT_TRUE(pumpUntil([&] { return list->valuecount() > 0 && !list->aytitle().empty(); }));
  // A small window moved by a third of it, so the rows take several windows.
  list->setNMaxCount(6);
  // With 6 rows in a window and a step of 2, neighbouring windows share four rows. The start goes
  // from 0 to 3, then 5, 7 and so on up to 35, which makes 17 moves for 40 rows.
  list->setReqAdd(2);
  list->OnRequestData();
  ASSERT_TRUE(pumpUntil([&] { return rows(*list).size() == 6; }));
  const int64_t total = list->valuecount();
  ASSERT_EQ(total, 40);
  std::set<std::string> seen;
  // Notes each visible row as "position:contract". Starts 0 and 1 both mean the first row, hence
  // the lower limit of 1; a window starting at 3 gives the positions 3 to 8. Rows seen again in an
  // overlapping window give the same key and add nothing to the set.
  auto take = [&] {
    const int64_t first = std::max<int64_t>(list->nStartIndex(), 1);
    const auto r = rows(*list);
    for (std::size_t i = 0; i < r.size(); ++i) seen.insert(std::to_string(first + static_cast<int64_t>(i)) + ":" + r[i][1]);
  };
  take();
  // The last start is 40 - 6 + 1 = 35, where the window shows rows 35 to 40. The limit of 100
  // moves ends the loop should the list stop making progress.
  for (int moves = 0; moves < 100 && list->nStartIndex() < total - 6 + 1; ++moves) {
    const int64_t was = list->nStartIndex();
    list->qzrGridView_pageNextAtPage(list->pGridView().get(), 0);
    // reqchange holds the move under way and returns to 0 when its answer is taken. Reading the
    // rows any earlier would pair the new start with the old rows.
    ASSERT_TRUE(pumpUntil([&] { return list->reqchange() == 0; }));
    ASSERT_GT(list->nStartIndex(), was);
    take();
    EXPECT_EQ(list->aytitle()[0]->text, "委托日期") << "the titles stay";
    // Windows after the first bring data from their first row on. A title line taken for data
    // would show up here as a row that begins with the heading of the date column.
    for (const auto& row : rows(*list)) EXPECT_NE(row[0], "委托日期") << "titles only once";
  }
  // The keys are split again into positions and contracts, so that gaps and mismatches can be told
  // apart by comparing the sizes of the three sets.
  std::set<int64_t> positions;
  std::set<std::string> contracts;
  for (const auto& key : seen) {
    positions.insert(std::stoll(key.substr(0, key.find(':'))));
    contracts.insert(key.substr(key.find(':') + 1));
  }
  EXPECT_EQ(static_cast<int64_t>(positions.size()), total);
  // If position 5 had shown contract 8 in one window and 9 in the next, the keys "5:8" and "5:9"
  // would make two entries for one position. Equal sizes rule that out.
  EXPECT_EQ(positions.size(), seen.size()) << "no position with two different rows";
  EXPECT_EQ(static_cast<int64_t>(contracts.size()), total) << "every order once";
}

TEST_P(FundSearchSimTest, TheCardCheckAndAConfiguredEtfWithdrawAction) {
  ASSERT_TRUE(logInToPurchase());
  // 50135 sends the card handed over at start-up; the password never shows in the sim's log.
  QZRAppObj::setCardAccount(kAccount);
  // The account and password have to be in place before the list opens, since the host sends the
  // first query as soon as the list is laid out.
  QZRAppObj::setCardPassword("111111");
  auto card = showList(50135);
  ASSERT_TRUE(card);
  ASSERT_TRUE(until(*card->list(), [](const Rows& r) { return r.size() == 1; }));
  EXPECT_EQ(rows(*card->list())[0][0], kAccount);
  const auto checks = requestsOf(10);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].request.field("Account"), kAccount);
  EXPECT_EQ(checks[0].request.field("password"), "111111");
  // The request itself does carry the password, as checked just above, but the line written to the
  // log from it must not contain it.
  const std::string line = sim::requestLogLine(checks[0]);
  EXPECT_EQ(line.find("111111"), std::string::npos) << line;
  // A wrong password: the server's message, no rows.
  QZRAppObj::setCardPassword("222222");
  // The same list is asked again, which shows that the password is read at the time of each query
  // and not kept from the first one.
  card->list()->OnRequestData();
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "客户账号或密码错误");
  answerMessage(0);

  // The configured ETF withdraw action, answered as 522.
  QZRCSystermConfig::getShareClass()->setEtfWithdrawAction("7020");
  // The simulator answers 7020 with its own handler for 522, so the list gets the usual ETF
  // columns under the configured number. The handler must be there before the list is shown and
  // sends its first query.
  simulator.addHandler({7020, "configured ETF withdraw list", simulator.handlerOf(522)});
  auto etf = showList(4348);
  ASSERT_TRUE(etf);
  ASSERT_TRUE(pumpUntil([&] { return !etf->list()->aytitle().empty(); }));
  EXPECT_EQ(etf->list()->aytitle()[1]->text, "合同号");
  // The configured action takes the place of 522 and is not sent in addition to it: one request
  // under 7020, none under 522.
  EXPECT_EQ(requestsOf(7020).size(), 1u);
  EXPECT_TRUE(requestsOf(522).empty());
}

TEST_P(FundSearchSimTest, TheTabletTradePageShowsTheFundListsAndTheirRows) {
  if (!pad()) GTEST_SKIP() << "the trade page is the tablet's";
  auto purchasePage = logInToPurchase();
  ASSERT_TRUE(purchasePage);
  ASSERT_TRUE(purchase(*purchasePage->pFundTradeRGSG(), "000001", "1000.00"));
  auto page = showTradePage();
  ASSERT_TRUE(page);

  // 4008: the cancel list in the content area; a tapped row loads its fund into the charts.
  page->DealWithMenu(4008, "", std::nullopt);
  auto list = std::dynamic_pointer_cast<qzrUIFundSearchView>(page->pBaseView());
  ASSERT_TRUE(list);
  ASSERT_TRUE(until(*list, [](const Rows& r) { return r.size() == 1; }));
  list->pGridView()->setSelectRow(0);
  // The reference cast throws if the page holds some other chart. The last load is the one
  // compared, because the chart may have been given other codes earlier.
  auto& trend = dynamic_cast<tablettest::ChartStandIn&>(*page->pTrendView());
  ASSERT_FALSE(trend.loads.empty());
  EXPECT_EQ(trend.loads.back(), "000001");
  picture("fund_trade_page_4008");
  // Its tool bar's cancel: confirmed, sent, the list empties.
  ui::View cancel;
  cancel.setTag(6807);
  EXPECT_TRUE(list->OnToolbarMenuClick(&cancel));
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(141).empty() && !shownMessage().empty(); }));
  answerMessage(0);
  ASSERT_TRUE(until(*list, [](const Rows& r) { return r.empty(); }));

  // 4011 the holdings, and 4010 the dated history with the bar's dates.
  page->DealWithMenu(4011, "", std::nullopt);
  auto holdings = std::dynamic_pointer_cast<qzrUIFundSearchView>(page->pBaseView());
  ASSERT_TRUE(holdings);
  // Two holdings are the ledger's own: the purchase made in this test was cancelled above and adds
  // none.
  ASSERT_TRUE(until(*holdings, [](const Rows& r) { return r.size() == 2; }));
  picture("fund_trade_page_4011");
  page->DealWithMenu(4010, "", std::nullopt);
  auto dated = std::dynamic_pointer_cast<qzrFundSearchDateView>(page->pBaseView());
  ASSERT_TRUE(dated);
  // A dated history sits in a view of its own, with the date bar and the list together, so the
  // request is compared with the dates shown in that bar.
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(136).empty(); }));
  EXPECT_EQ(requestsOf(136).back().request.field("EndDate"), dated->pDateView()->GetEndDate());
}

// ---- the fund query page and the tablet's fund views, each ID as the customer opens it


TEST_P(FundSearchSimTest, EveryQueryIdTheHubOpensShowsItsTitleButtonsAndTheSimsFirstPage) {
  auto purchasePage = logInToPurchase();
  ASSERT_TRUE(purchasePage);
  ASSERT_TRUE(purchase(*purchasePage->pFundTradeRGSG(), "000001", "1000.00"));
  if (pad()) qzrmsg::popoverDismiss(*current()->topViewController());
  for (int64_t id : fundtest::kHubQueryIds) {
    SCOPED_TRACE(id);
    const std::string action = qzrFundQueryActionFor(id).value_or("");
    // Several IDs share one action, for instance 4007 and 12801 with 134. The count is therefore
    // taken before the page opens, and only the increase of one is checked.
    const std::size_t before = requestsOf(std::stoi(action)).size();
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto page = topQueryPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nsTitle(), qzrUIFountSearchWTVC::TitleFor(id));
    EXPECT_FALSE(page->nsTitle().empty());
    EXPECT_EQ(bottomBar(*page), qzrUIFountSearchWTVC::ToolBarEntries(id));
    auto list = page->pSearchView();
    ASSERT_TRUE(list);
    ASSERT_TRUE(answered(*list));
    ASSERT_EQ(requestsOf(std::stoi(action)).size(), before + 1) << "one first query";
    if (id == 4048 || id == 12828) {
      // The risk level is a message; its OK closes the page.
      EXPECT_EQ(shownMessage(), "您的风险承受能力等级为:平衡型(2级)");
      ASSERT_TRUE(answerMessage(0));
      sys::MainLoop::shared().drain();
      // Pages are left on the stack from one ID to the next, so after the close another query
      // page, or none, may be on top; it just must not be this one.
      EXPECT_NE(topQueryPage(), page);
      continue;
    }
    EXPECT_EQ(shownMessage(), "") << "the simulator answers every list";
    expectFirstWindow(*list, action);
    if (id == 4007) {
      ASSERT_EQ(rows(*list).size(), 1u);
      EXPECT_EQ(rows(*list)[0][2], "000001");
      list->pGridView()->setSelectRow(0);
      picture("fund_query_page_4007");
    }
    if (id == 4009) picture("fund_query_page_4009");
    if (id == 4038) picture("fund_query_page_4038");
  }
}

TEST_P(FundSearchSimTest, EveryDatedIdPassesTheDatePageAndSendsBothDates) {
  ASSERT_TRUE(logInToPurchase());
  if (pad()) qzrmsg::popoverDismiss(*current()->topViewController());
  for (int64_t id : fundtest::kDatedQueryIds) {
    SCOPED_TRACE(id);
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto dates = shownPagesOf<QZRUIDateViewController>();
    ASSERT_FALSE(dates.empty());
    auto view = dates.back()->pDateView();
    // Dates are held in seconds, so ten days are 10 * 86400. Moving the begin date makes it differ
    // from the end date, and a request with the two mixed up would be noticed.
    view->SetBegDate(view->pEndDate().value() - 10 * 86400.0);
    view->goOk();
    sys::MainLoop::shared().drain();
    auto page = topQueryPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), id);
    EXPECT_EQ(page->nsTitle(), qzrUIFountSearchWTVC::TitleFor(id));
    auto list = page->pSearchView();
    ASSERT_TRUE(list);
    ASSERT_TRUE(answered(*list));
    EXPECT_EQ(shownMessage(), "");
    const std::string action = qzrFundQueryActionFor(id).value_or("");
    expectFirstWindow(*list, action);
    const auto requests = requestsOf(std::stoi(action));
    ASSERT_FALSE(requests.empty());
    const auto& request = requests.back().request;
    // The view is still held here although its page has been left, so its dates can be compared
    // with those sent. They are numbers of eight digits, which to_string turns into the text of
    // the field.
    EXPECT_EQ(request.field("BeginDate"), std::to_string(view->pBeginDateStr()));
    EXPECT_EQ(request.field("EndDate"), std::to_string(view->pEndDateStr()));
    EXPECT_EQ(request.field("BeginDate").size(), 8u);
    if (id == 4020) picture("fund_query_page_4020");
    // Back to the root, so that the next ID opens its date page from the same starting point.
    current()->popToRootViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
  }
}

TEST_P(FundSearchSimTest, TheTabletTradePageShowsTheSplitAndDatedFundViews) {
  if (!pad()) GTEST_SKIP() << "the trade page is the tablet's";
  auto purchasePage = logInToPurchase();
  ASSERT_TRUE(purchasePage);
  ASSERT_TRUE(purchase(*purchasePage->pFundTradeRGSG(), "000001", "1000.00"));
  ASSERT_EQ(simulator.fundLedger().settle(), 1);
  auto page = showTradePage();
  ASSERT_TRUE(page);

  // What a menu ID must show on the split page: the class of the form on the left and the list ID
  // on the right. A list of 0 goes with an action of 0 and means that the form stands alone.
  struct Split {
    int64_t id;
    const char* form;
    int64_t list;
    int action;  // the simulator's list action, 0 for none
  };
  const std::vector<Split> splits = {
      {4001, "qzrUIFundTradeRGSGView", 4066, 664}, {4002, "qzrUIFundTradeRGSGView", 4067, 665},
      {4003, "qzrUIFundTradeRGSGView", 4011, 137}, {4004, "qzrUIFundCNTradeView", 3822, 117},
      {4005, "qzrUIFundCNTradeView", 3822, 117},   {4006, "qzrUIFundCNTradeView", 3822, 117},
      {4014, "qzrUIFundKHView", 0, 0},             {4015, "qzrUIFundFHView", 0, 0},
      {12713, "qzrUIFundFHView", 0, 0},
  };
  for (const auto& c : splits) {
    SCOPED_TRACE(c.id);
    const std::size_t before = c.action ? requestsOf(c.action).size() : 0;
    // The sum of the two holdings queries, 137 and 117, before the menu choice. For the forms
    // without a list it must stay the same, which shows that the hidden list asks for nothing.
    const std::size_t lists = requestsOf(137).size() + requestsOf(117).size();
    page->DealWithMenu(c.id, "", std::nullopt);
    auto view = std::dynamic_pointer_cast<qzrFundSearchView>(page->pBaseView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->pBaseView());
    EXPECT_EQ(view->pBaseView()->className(), c.form);
    EXPECT_EQ(view->pBaseView()->frame().size.width, 400);
    auto list = view->pFundSearch();
    ASSERT_TRUE(list);
    if (!c.action) {
      EXPECT_TRUE(list->isHidden());
      // A query sent late would escape a check made at once, so half a second is let pass before
      // the counts are compared.
      sys::Clock::advance(0.5);
      sys::MainLoop::shared().drain();
      EXPECT_EQ(requestsOf(137).size() + requestsOf(117).size(), lists) << "no list, no list query";
      if (c.id == 4015) picture("fund_split_4015");
      continue;
    }
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->nMsgType(), c.list);
    EXPECT_EQ(list->frame().origin.x, 400);
    ASSERT_TRUE(answered(*list));
    EXPECT_EQ(shownMessage(), "");
    ASSERT_EQ(requestsOf(c.action).size(), before + 1);
    expectFirstWindow(*list, std::to_string(c.action));
    ASSERT_FALSE(rows(*list).empty()) << "the ledger's rows";
    if (c.id == 4001) picture("fund_split_4001");
    if (c.id == 4003) {
      // The settled holding: a tap puts its code into the redemption form, which asks for it.
      const auto r = rows(*list);
      // The row is looked up by its code because the ledger's own holdings are listed as well; its
      // distance from the first row is the index to select.
      const auto held = std::find_if(r.begin(), r.end(), [](const auto& row) { return !row.empty() && row[0] == "000001"; });
      ASSERT_NE(held, r.end());
      list->pGridView()->setSelectRow(static_cast<int64_t>(held - r.begin()));
      ASSERT_TRUE(pumpUntil([&] { return !requestsOf(145).empty() && requestsOf(145).back().request.field("FUNDCODE") == "000001"; }));
    }
    if (c.id == 4004) {
      // A holding of the on-exchange list: its code into the on-exchange form, which asks.
      const int64_t codeColumn = list->columns().nStockCodeIndex;
      ASSERT_GE(codeColumn, 0);
      const auto r = rows(*list);
      const auto held = std::find_if(r.begin(), r.end(), [&](const auto& row) {
        // The length is checked before the cell is read, so a row too short to hold a code is
        // passed over.
        return static_cast<int64_t>(row.size()) > codeColumn && row[static_cast<std::size_t>(codeColumn)] == "161725";
      });
      ASSERT_NE(held, r.end()) << "the listed fund held on the exchange";
      // The form may already have asked with action 150, so the wait is for one request more than
      // before the tap.
      const std::size_t asked = requestsOf(150).size();
      list->pGridView()->setSelectRow(static_cast<int64_t>(held - r.begin()));
      ASSERT_TRUE(pumpUntil([&] { return requestsOf(150).size() > asked; }));
      EXPECT_EQ(requestsOf(150).back().request.field("StockCode"), "161725");
      // The class name is tested first, and the cast result is used only when it matches. The code
      // may reach the form later than the request reaches the simulator, hence a second wait.
      ASSERT_TRUE(pumpUntil([&] { return view->pBaseView()->className() == "qzrUIFundCNTradeView" &&
                                         std::dynamic_pointer_cast<qzrUIFundCNTradeView>(view->pBaseView())
                                                 ->CurStockCode() == "161725"; }));
      EXPECT_EQ(shownMessage(), "");
      picture("fund_split_4004");
    }
  }

  for (int64_t id : {4010, 4020}) {
    SCOPED_TRACE(id);
    const int action = id == 4010 ? 136 : 135;
    const std::size_t before = requestsOf(action).size();
    page->DealWithMenu(id, "", std::nullopt);
    auto dated = std::dynamic_pointer_cast<qzrFundSearchDateView>(page->pBaseView());
    ASSERT_TRUE(dated);
    ASSERT_TRUE(answered(*dated->pSearchView()));
    ASSERT_EQ(requestsOf(action).size(), before + 1);
    EXPECT_EQ(requestsOf(action).back().request.field("BeginDate"), dated->pDateView()->GetBegDate());
    EXPECT_EQ(requestsOf(action).back().request.field("EndDate"), dated->pDateView()->GetEndDate());
    if (id == 4010) {
      EXPECT_EQ(rows(*dated->pSearchView()).size(), 1u) << "the settled purchase";
      picture("fund_dated_4010");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, FundSearchSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
