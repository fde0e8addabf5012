// The query and cancel lists end to end against qzr-sim in-process: after the
// trading login a limit buy below the market rests; today's orders list it as 已报 and
// cancellable, the funds show the frozen cash, the cancel list lists it; the cancel is
// confirmed and sent, the list asks again without it, today's orders show 已撤 and the
// funds are back; a marketable buy shows under today's trades and in the holdings; the
// history pages through the seeded records without gaps or repeats. Phone and tablet; the
// pages are drawn to QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/pump.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_list_detail_view_controller.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

class TradeSearchSimTest : public hubtest::HubTest, public ::testing::WithParamInterface<bool> {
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
    simulator.tradeOrders().endDay();
  }
  void TearDown() override {
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    HubTest::TearDown();
  }
  static std::shared_ptr<qzrStockInfo> stock600000() {
    auto stock = qzrStockInfo::create();
    stock->setStockCode("600000");
    stock->setStockType(4353);
    return stock;
  }
  // The order page of 600000 after the trading login through the gate.
  std::shared_ptr<qzrUIStockBuySellViewController> orderPage() {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock600000()));
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return nullptr;
    sys::MainLoop::shared().drain();
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText("10880001", kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); })) return nullptr;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIStockBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Places an order through the form and waits for its answer.
  bool order(qzrStockBuySellView& form, const std::string& price, const std::string& volume) {
    form.ClearData();
    form.setStockCode("600000");
    if (!pumpUntil([&] {
          return !form.ayAccount().empty() && !form.qzrTradeView()->GetLabelText(kQzrOrderName).value_or("").empty();
        }))
      return false;
    form.qzrTradeView()->setEditorText(price, std::nullopt, kQzrOrderPrice, false);
    form.qzrTradeView()->setEditorText(volume, std::nullopt, kQzrOrderVolume, false);
    if (!form.CheckInput()) return false;
    answerMessage(0);
    const bool answered = pumpUntil([&] { return !shownMessage().empty(); });
    answerMessage(0);
    return answered;
  }
  // Opens (or, on a phone, finds) the list page of an id. A tablet's hub only gives a page it
  // finds the new id (its trading pages live in the trade container), so there the stack goes
  // back to its root first and each list is a page of its own.
  template <class Page>
  std::shared_ptr<Page> openList(int64_t id) {
    if (pad())
      if (auto nav = current()) {
        // The order page's pop-over goes too: the lists are looked at without it.
        if (auto top = nav->topViewController()) qzrmsg::popoverDismiss(*top);
        nav->popToRootViewControllerAnimated(false);
        if (auto root = nav->topViewController()) qzrmsg::popoverDismiss(*root);
      }
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  static std::vector<std::vector<std::string>> rows(const qzrTradeSearchView& list) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : list.pGridView()->ayData()) {
      std::vector<std::string> cells;
      for (const auto& cell : *row) cells.push_back(cell->text);
      out.push_back(cells);
    }
    return out;
  }
  // Waits until the list's rows satisfy the test.
  template <class Test>
  bool until(qzrTradeSearchView& list, Test test) {
    return pumpUntil([&] { return test(rows(list)); });
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  static bool pad() { return GetParam(); }
  // Draws the screen to QZR_UI_SAMPLE_DIR/<stem>_<device>.png when that folder is set.
  static void shot(const std::string& stem) {
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ctx->writePng(std::filesystem::path(dir) / (stem + (pad() ? "_tablet.png" : "_phone.png")));
  }
  std::size_t count152() { return sim::simCountRequests(simulator.requests(), 152); }
  double usable() {
    const auto c = simulator.tradeBook().customer("10880001");
    const auto frozen = c->frozenCash.find("RMB");
    return c->cash.at("RMB") - (frozen == c->frozenCash.end() ? 0.0 : frozen->second);
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
};

TEST_P(TradeSearchSimTest, BuyListCancelAndTheFundsComeBack) {
  auto page = orderPage();
  ASSERT_TRUE(page);
  auto form = page->pStockBuySell();
  const auto quote = simulator.tradeOrders().quote("600000");
  const std::string before = fmt::format("{:.2f}", usable());
  ASSERT_TRUE(order(*form, fmt::format("{:.2f}", quote->bids.front().first - 0.10), "100"));
  ASSERT_EQ(simulator.tradeOrders().order("1")->state, "已报");

  // Today's orders: 已报 and cancellable.
  auto today = openList<qzrUITradeWithDrawViewController>(3823);
  ASSERT_TRUE(today);
  auto todayList = today->pWithDrawView();
  ASSERT_TRUE(until(*todayList, [](const auto& r) { return r.size() == 1; }));
  EXPECT_EQ(rows(*todayList)[0][0], "1");
  EXPECT_EQ(rows(*todayList)[0][8], "已报");
  EXPECT_EQ(rows(*todayList)[0][9], "是");
  shot("query_3823");

  // Funds: the frozen amount.
  auto funds = openList<qzrUITradeSearchViewController>(3821);
  ASSERT_TRUE(funds);
  auto fundList = funds->pSearchView();
  ASSERT_TRUE(until(*fundList, [](const auto& r) { return !r.empty(); }));
  EXPECT_EQ(rows(*fundList)[0][2], fmt::format("{:.2f}", usable()));
  EXPECT_NE(rows(*fundList)[0][3], "0.00") << "the frozen cash";
  shot("query_3821");

  // The cancel list, the confirmation, the cancel: the list asks again without the order.
  auto cancel = openList<qzrUITradeWithDrawViewController>(3805);
  ASSERT_TRUE(cancel);
  if (!pad()) EXPECT_EQ(cancel, today) << "the phone keeps one cancel page";
  EXPECT_EQ(cancel->nsTitle(), "委托撤单");
  auto cancelList = cancel->pWithDrawView();
  ASSERT_TRUE(pumpUntil([&] { return count152() == 1 && cancelList->nAccountIndex() >= 0; }));
  ASSERT_TRUE(until(*cancelList, [](const auto& r) { return r.size() == 1 && r[0][0] == "1"; }));
  cancelList->pGridView()->setSelectRow(0);
  cancelList->pGridView()->setCurIndexRow(0);
  cancel->OnToolbarMenuClick(button(6807).get());
  ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  shot("query_3805_confirm");
  answerMessage(0);
  ASSERT_TRUE(pumpUntil([&] { return shownMessage() == "撤单成功，合同号:1"; }));
  answerMessage(0);
  EXPECT_TRUE(until(*cancelList, [](const auto& r) { return r.empty(); }));
  EXPECT_EQ(count152(), 2u) << "the list and its second asking after the cancel";
  EXPECT_EQ(simulator.tradeOrders().order("1")->state, "已撤");

  // Today's orders: 已撤; the funds as before the order.
  today = openList<qzrUITradeWithDrawViewController>(3823);
  EXPECT_TRUE(until(*today->pWithDrawView(), [](const auto& r) { return r.size() == 1 && r[0][8] == "已撤"; }));
  EXPECT_EQ(rows(*today->pWithDrawView())[0][9], "否");
  funds = openList<qzrUITradeSearchViewController>(3821);
  EXPECT_TRUE(until(*funds->pSearchView(), [&](const auto& r) { return !r.empty() && r[0][2] == before; }));

  // A marketable buy: today's trades and the holdings. A tablet opens its order pop-over again.
  if (pad()) {
    QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock600000()));
    sys::MainLoop::shared().drain();
    ASSERT_FALSE(shownPagesOf<qzrUIStockBuySellViewController>().empty());
    form = shownPagesOf<qzrUIStockBuySellViewController>().back()->pStockBuySell();
  }
  ASSERT_TRUE(order(*form, fmt::format("{:.2f}", simulator.tradeOrders().quote("600000")->asks.front().first), "200"));
  auto trades = openList<qzrUITradeSearchViewController>(3824);
  ASSERT_TRUE(trades);
  EXPECT_TRUE(until(*trades->pSearchView(), [](const auto& r) { return r.size() == 1 && r[0][5] == "200"; }));
  auto holdings = openList<qzrUITradeSearchViewController>(3822);
  ASSERT_TRUE(holdings);
  EXPECT_TRUE(until(*holdings->pSearchView(), [](const auto& r) { return !r.empty() && r[0][0] == "600000" && r[0][2] == "1200"; }));
  shot("query_3822");
  // The row detail: over the grid on a phone, a page of its own on a tablet.
  holdings->pSearchView()->pGridView()->setCurIndexRow(0);
  holdings->OnToolbarMenuClick(button(6808).get());
  if (pad()) EXPECT_FALSE(shownPagesOf<qzrUIListDetailViewController>().empty());
  else EXPECT_TRUE(holdings->pSearchView()->detailView());
  shot("query_detail");
}

TEST_P(TradeSearchSimTest, HistoryPagesWithoutGapsOrRepeats) {
  ASSERT_TRUE(orderPage());
  auto page = openList<qzrUITradeSearchViewController>(3821);
  ASSERT_TRUE(page);
  auto list = page->pSearchView();
  // The history of trades on the same list (115 needs the date page; its action is set here).
  list->setNMsgType(3826);
  // A small window moved by a third of it, so the seeded records take several windows.
  list->setNMaxCount(6);
  list->setReqAdd(2);
  list->OnRequestData();
  ASSERT_TRUE(pumpUntil([&] { return list->valuecount() > 0 && !list->ayTitle().empty(); }));
  const int64_t total = list->valuecount();
  const int64_t window = list->nMaxCount();
  ASSERT_GT(total, window) << "enough seeded history to page";
  std::set<std::string> seen;
  auto take = [&] {
    const int64_t first = std::max<int64_t>(list->nStartIndex(), 1);
    const auto r = rows(*list);
    for (std::size_t i = 0; i < r.size(); ++i) seen.insert(std::to_string(first + static_cast<int64_t>(i)) + ":" + r[i][0] + r[i][1] + r[i][4]);
  };
  take();
  EXPECT_EQ(list->ayTitle()[0]->text, "成交日期");
  for (int moves = 0; moves < 100 && list->nStartIndex() < total - window + 1; ++moves) {
    const int64_t was = list->nStartIndex();
    list->qzrGridView_pageNextAtPage(list->pGridView().get(), 0);
    ASSERT_TRUE(pumpUntil([&] { return list->reqchange() == 0; }));
    ASSERT_GT(list->nStartIndex(), was);
    take();
    EXPECT_EQ(list->ayTitle()[0]->text, "成交日期") << "the titles stay";
    for (const auto& row : rows(*list)) EXPECT_NE(row[0], "成交日期") << "titles only once";
  }
  // Every position seen once with one record.
  std::set<int64_t> positions;
  for (const auto& key : seen) positions.insert(std::stoll(key.substr(0, key.find(':'))));
  EXPECT_EQ(static_cast<int64_t>(positions.size()), total);
  EXPECT_EQ(positions.size(), seen.size()) << "no position with two different records";
}

INSTANTIATE_TEST_SUITE_P(Devices, TradeSearchSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
