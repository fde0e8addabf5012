// The margin query and cancel pages end to end against qzr-sim in-process, on phone and
// tablet: a resting order placed with the order form appears in 当日委托 (3934) with its
// cancel flag, is cancelled there (401 with its exact fields), is gone from 委托撤单 (3972),
// and 查询资金 (3932) shows the cash released; 查询股票 (3933) pages through more holdings
// than one screen with rising and falling colours; 当日资金流水 (15203) goes out under the
// configured RZRQDRLS action, which the simulator answers as 411; 历史成交 (3962) goes through
// the date-range page and sends both dates, and lists only the trades between them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "framework/qzr_theme_color.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin_sim_fixture.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "sim/engine/margin/sim_credit_queries.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"

namespace {

using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

// The simulator answers in its own time, so the tests note the request count before an action and
// then pump until an answer to a later request is in. Expected values come from the simulator's
// ledger and quotes where they can, not from fixed text.
class MarginSearchSimTest : public margintest::MarginOrderSimTest {
protected:
  // Has to be larger than the number of rows a list asks for at once, on the tablet too; the
  // paging test asserts this before it relies on it.
  static constexpr int kManyHoldings = 70;
  // The tool bar handlers choose the action by the sender's tag, so a bare button with the tag
  // stands in for a press on the real bar.
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // The row of the grid whose first cell is text; -1 when none.
  static int64_t rowOf(const qzrTradeSearchView& view, const std::string& text) {
    const auto& rows = view.pGridView()->ayData();
    // Null and empty rows are passed over before the first cell is read, and the first match wins.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i] && !rows[i]->empty() && (*rows[i])[0]->text == text) return static_cast<int64_t>(i);
    return -1;
  }
  // A book whose credit customer holds kManyHoldings stocks, half of them at a loss.
  void loadManyHoldings() {
    // Starts from the simulator's own trade book and replaces only the holdings of the credit
    // customer, so the other accounts and settings stay as they are.
    std::ifstream in(sim::simTradeBookPath());
    sys::Value book = sys::Value::parse(in);
    sys::Value holdings = sys::Value::array();
    int n = 0;
    // Takes stocks in the simulator's order, leaving out those without a positive last price and
    // those whose code starts with neither 6 nor 0.
    for (const sim::SimStock& stock : sim::simStocks()) {
      const auto q = simulator.tradeOrders().quote(stock.code);
      if (!q || q->last <= 0 || (stock.code[0] != '6' && stock.code[0] != '0')) continue;
      sys::Value h = sys::Value::object();
      h["code"] = stock.code;
      // Runs through 100 to 500 shares: n = 0 gives 100, n = 4 gives 500 and n = 5 gives 100
      // again.
      h["quantity"] = 100 * (1 + n % 5);
      // An odd n costs 20 percent above the last price and shows a loss, an even n 20 percent
      // below and shows a gain: at 10.00 the cost is 12.00 or 8.00. Over 70 stocks that makes 35
      // of each, so both colours are needed.
      h["cost"] = q->last * (n % 2 ? 1.2 : 0.8);
      holdings.push_back(h);
      // n is raised before the comparison, so the loop ends right after the seventieth holding is
      // added.
      if (++n == kManyHoldings) break;
    }
    // The reference is needed: a copy of the customer would leave the book itself unchanged.
    for (auto& customer : book["customers"])
      if (customer.value("account", "") == kSimCreditAccount) customer["credit"]["holdings"] = holdings;
    const auto path = home() / "many-holdings.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the ledger loads it.
    std::ofstream(path) << book.dump();
    ASSERT_TRUE(simulator.creditLedger().load(path.string()));
  }
};

// Follows one order through its whole life, so the steps build on each other: placed, listed,
// cancelled, gone from the cancellable list, cash released.
TEST_F(MarginSearchSimTest, RestingOrderIsCancelledOnTheCancelPageAndItsCashReleased) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // Both passes expect the new order to be contract 1 and the balance to be 300000.00, so the
    // second device must not inherit the first one's orders.
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    auto order = openAfterCreditLogin("600000");
    ASSERT_TRUE(order);
    auto form = order->pRZRQBuySell();
    ASSERT_TRUE(filled(*form));
    const auto quote = simulator.tradeOrders().quote("600000");
    // The local variable order hides the fixture's method of that name, hence this->. A buy at the
    // lowest price of the day does not trade at once; it rests and keeps its cash frozen, which
    // the cancel needs.
    this->order(*form, fmt::format("{:.2f}", quote->limitDown), "1000");
    answerMessage(0);
    // Both are preconditions: without a resting order and frozen cash the later checks would prove
    // nothing.
    ASSERT_EQ(simulator.creditLedger().order("1")->state, "已报");
    ASSERT_GT(simulator.creditLedger().account(kSimCreditAccount)->frozenCash, 0);

    // 当日委托: the order with its cancel flag.
    std::size_t before = simulator.requestCount();
    // The request count is taken before the page opens, so that an older answer cannot pass for
    // this page's own.
    auto cancelPage = openPage<qzrUIRZRQWithDrawViewController>(3934);
    ASSERT_TRUE(cancelPage);
    auto list = cancelPage->pWithDrawView();
    ASSERT_TRUE(answered(*list, before));
    const int64_t row = rowOf(*list, "1");
    ASSERT_GE(row, 0);
    const auto cells = texts(list->pGridView()->ayData()[row]);
    EXPECT_EQ(cells.at(titleColumn(*list, "可撤标志")), "是");
    EXPECT_EQ(cells.at(titleColumn(*list, "委托状态")), "已报");
    // 3934 lists the day's orders whatever their state, so its Direction is empty; 3972 below
    // sends 1.
    const auto listed = requestsOf(404);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back().request.field("tokentype"), "1");
    EXPECT_EQ(listed.back().request.field("StartPos"), "0");
    EXPECT_EQ(listed.back().request.field("Direction"), "");

    // Cancelled there: the confirmation, 401 with its fields, the answer, the list again.
    list->pGridView()->setCurIndexRow(row);
    cancelPage->OnToolbarMenuClick(button(6807).get());
    ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
    before = simulator.requestCount();
    answerMessage(0);
    // Confirming closes the first box, so a message on screen together with a 401 request is the
    // answer's own box.
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf(401).empty() && !shownMessage().empty(); }));
    const auto sent = requestsOf(401).back().request;
    EXPECT_EQ(sent.field("wtaccount"), "E200000001");
    EXPECT_EQ(sent.field("contactid"), "1");
    // The batch text has an empty first part, then the account, then the contract, closed by a
    // semicolon.
    EXPECT_EQ(sent.field("CommBatchEntrustInfo"), ",E200000001,1;");
    EXPECT_EQ(sent.field("StartPos"), "0");
    EXPECT_EQ(sent.field("count"), "1");
    EXPECT_EQ(sent.field("tokentype"), "1");
    EXPECT_FALSE(sent.field("Token").empty());
    // Searched for as a part of the message, so the answer may carry more text around it.
    EXPECT_NE(shownMessage().find("撤单成功"), std::string::npos) << shownMessage();
    answerMessage(0);
    EXPECT_EQ(simulator.creditLedger().order("1")->state, "已撤");
    // A successful cancel makes the page ask for its list again, which replaces the rows. The row
    // is therefore looked up afresh on each poll, and r >= 0 keeps texts away from a row that is
    // not there.
    ASSERT_TRUE(pumpUntil([&] {
      const int64_t r = rowOf(*list, "1");
      return r >= 0 && texts(list->pGridView()->ayData()[r]).at(titleColumn(*list, "委托状态")) == "已撤";
    }));

    // 委托撤单 lists only what can still be cancelled.
    before = simulator.requestCount();
    auto open = openPage<qzrUIRZRQWithDrawViewController>(3972);
    ASSERT_TRUE(open);
    ASSERT_TRUE(answered(*open->pWithDrawView(), before));
    // The order is still in the ledger as 已撤, so its absence here comes from the narrower list,
    // not from a missing order.
    EXPECT_EQ(rowOf(*open->pWithDrawView(), "1"), -1);
    EXPECT_EQ(requestsOf(404).back().request.field("Direction"), "1");

    // 查询资金: nothing frozen, the cash usable again.
    before = simulator.requestCount();
    auto funds = openPage<qzrUIRZRQSearchViewController>(3932);
    ASSERT_TRUE(funds);
    auto view = funds->pSearchView();
    ASSERT_TRUE(answered(*view, before));
    const auto account = simulator.creditLedger().account(kSimCreditAccount);
    EXPECT_DOUBLE_EQ(account->frozenCash, 0);
    const auto fundRow = texts(view->pGridView()->ayData().at(0));
    EXPECT_EQ(fundRow.at(titleColumn(*view, "冻结资金")), "0.00");
    // Compared with the ledger's own figure, formatted to two decimals as the grid shows it.
    EXPECT_EQ(fundRow.at(titleColumn(*view, "可用资金")), fmt::format("{:.2f}", account->available()));
    EXPECT_EQ(fundRow.at(titleColumn(*view, "资金余额")), "300000.00");
  }
}

// Pages through the list and gathers the codes seen, to show that no holding is skipped between
// two windows.
TEST_F(MarginSearchSimTest, HoldingsPageThroughMoreThanOneScreenWithTheirColours) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.tradeBook().reset();
    // The book goes in before the login and the page, so the first query already sees the 70
    // holdings.
    loadManyHoldings();
    ASSERT_TRUE(openAfterCreditLogin("600000"));
    std::size_t before = simulator.requestCount();
    auto page = openPage<qzrUIRZRQSearchViewController>(3933);
    ASSERT_TRUE(page);
    auto view = page->pSearchView();
    ASSERT_TRUE(answered(*view, before));
    const int64_t window = view->nMaxCount();
    ASSERT_LT(window, kManyHoldings) << "more holdings than one screen";
    EXPECT_EQ(requestsOf(403).back().request.field("MaxCount"), std::to_string(window));
    // valuecount is the total the server holds, not the number of rows in the present window.
    EXPECT_EQ(view->valuecount(), kManyHoldings);
    // A set, because neighbouring windows may overlap and a holding shown twice must count once.
    std::set<std::string> seen;
    const int yk = titleColumn(*view, "浮动盈亏");
    // A missing column would give a negative index, which the lambda below would use to read a
    // cell.
    ASSERT_GE(yk, 0);
    auto take = [&] {
      for (const auto& row : view->pGridView()->ayData()) {
        const auto cells = texts(row);
        if (cells.empty()) continue;
        seen.insert(cells[0]);
        // The sign of the profit text decides the colour. No holding breaks even, since its cost
        // is 20 percent away from the price. The colour is read from the second cell because the
        // first one is not coloured by profit.
        const gfx::Color expected =
            cells.at(yk)[0] == '-' ? qzrThemeColor::qzrThemeHQDownColor() : qzrThemeColor::qzrThemeHQUpColor();
        EXPECT_EQ((*row)[1]->textColor, expected) << cells[0];
      }
    };
    take();
    // Page forward until the last window: each answer arrives and adds holdings.
    for (int step = 0; step < 20 && view->nStartIndex() + window <= kManyHoldings; ++step) {
      const int64_t start = view->nStartIndex();
      before = simulator.requestCount();
      view->qzrGridView_pageNextAtPage(view->pGridView().get(), 0);
      // An unmoved start means there is no further page; going on would wait for a request that
      // paging did not make.
      if (view->nStartIndex() == start) break;
      // Waits for the request to reach the simulator and also for reqchange to return to 0, so
      // that take reads the new rows and not the old ones.
      ASSERT_TRUE(pumpUntil([&] { return simulator.requestCount() > before && view->reqchange() == 0; }));
      EXPECT_EQ(requestsOf(403).back().request.field("StartPos"),
                std::to_string(view->nStartIndex()));
      take();
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kManyHoldings)) << "every holding was shown";
  }
}

// Presses the real OK button of the date page, so the dates travel the same way as for a user.
TEST_F(MarginSearchSimTest, HistoryGoesThroughTheDatePageWithBothDates) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.creditLedger().reset();
    ASSERT_TRUE(openAfterCreditLogin("600000"));
    QZRUIBaseVCMsg::OnMsg(3962);
    sys::MainLoop::shared().drain();
    auto dates = shownPagesOf<QZRUIDateViewController>();
    ASSERT_FALSE(dates.empty());
    auto dateView = dates.back()->pDateView();
    // Dates are counted in seconds here, so 20 days are 20 * 86400 = 1728000 seconds before the
    // end date.
    dateView->SetBegDate(dateView->pEndDate().value() - 20 * 86400.0);
    auto* cell = dateView->pTableV()->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell, nullptr);
    // The cast also gives null when no view has the tag, so the one assertion below covers a
    // missing button and one of the wrong type.
    auto* ok = dynamic_cast<ui::Control*>(cell->contentView()->viewWithTag(qzrUIDateView::kOkButtonTag));
    ASSERT_NE(ok, nullptr);
    const std::size_t before = simulator.requestCount();
    ok->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    sys::MainLoop::shared().drain();
    auto page = shownPagesOf<qzrUIRZRQSearchViewController>();
    ASSERT_EQ(page.size(), 1u);
    auto view = page[0]->pSearchView();
    ASSERT_TRUE(answered(*view, before));
    const auto sent = requestsOf(433).back().request;
    // Taken from the date view itself, so the test does not depend on the day it runs.
    const std::string begin = std::to_string(dateView->pBeginDateStr()), end = std::to_string(dateView->pEndDateStr());
    EXPECT_EQ(sent.field("BeginDate"), begin);
    EXPECT_EQ(sent.field("EndDate"), end);
    EXPECT_EQ(sent.field("tokentype"), "1");
    // Without this, an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(view->pGridView()->ayData().empty()) << "the seeded history has trades in 20 days";
    for (const auto& row : view->pGridView()->ayData()) {
      const std::string date = texts(row).at(0);
      // Plain text comparison is enough: the dates are written year, month, day at a fixed width,
      // so text order is date order.
      EXPECT_GE(date, begin);
      EXPECT_LE(date, end);
    }
  }
}

TEST_F(MarginSearchSimTest, ConfiguredDayFlowsActionIsAnsweredAs411) {
  // The same handler answers under a second number, so the request log can tell the configured
  // action from the built-in 411.
  simulator.addHandler({9411, "configured day flows", simulator.handlerOf(411)});
  ASSERT_TRUE(openAfterCreditLogin("600000"));
  // Must be set before the page opens, because the page's first request already uses it.
  QZRCSystermConfig::getShareClass()->setRzrqDRLS("9411");
  std::size_t before = simulator.requestCount();
  auto page = openPage<qzrUIRZRQSearchViewController>(15203);
  ASSERT_TRUE(page);
  ASSERT_TRUE(answered(*page->pSearchView(), before));
  // Exactly one request under the configured number, and a first title of 日期 shows that its answer
  // reached the list.
  EXPECT_EQ(sim::simCountRequests(simulator.requests(), 9411), 1u);
  EXPECT_EQ(page->pSearchView()->ayTitle().at(0)->text, "日期");
  before = simulator.requestCount();
  auto other = openPage<qzrUIRZRQSearchViewController>(3960);
  ASSERT_TRUE(answered(*other->pSearchView(), before));
  // The 15203 page was logged under 9411, so the single 411 request can only be the one from 3960.
  EXPECT_EQ(sim::simCountRequests(simulator.requests(), 411), 1u) << "3960 keeps 411";
}

}  // namespace
