// The margin query and cancel pages on a fake trading link, phone and tablet: the ID-to-
// action table over every row (brand switch, RZRQDRLS, Direction, dates, no request without
// an action), the bottom and tablet tool bars per ID, the in-place switch 3932 <-> 3933,
// selling the selected holding (3923) and the row detail, the cancel rules (no box, the
// refusal, the confirmation, 401 or 431 with their exact fields, the record confirmed is the
// one cancelled, the answers), and the pages the hub opens for every query and cancel ID.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_navigation.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin_fixture.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_ui_list_detail_view_controller.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using margintest::MarginTest;
using margintest::Strings;
using qzrtest::AnswerFields;

// Today's margin orders as the server lists them: contract, code, name, state, flag, account.
constexpr const char* kRzrqOrders =
    "合同号|证券代码|证券名称|委托状态|可撤标志|股东账号|\r\n7|600000|浦发银行|已报|1|E200000001|\r\n"
    "8|600036|招商银行|已成|0|E200000001|\r\n|600006|东风汽车|已报|1|E200000001|";
// Holdings: code, name, quantity, profit or loss, account.
constexpr const char* kRzrqHoldings =
    "证券代码|证券名称|股份余额|浮动盈亏|股东账号|\r\n600000|浦发银行|1000|-120.50|E200000001|\r\n"
    "600036|招商银行|200|88.00|E200000001|";

// Nothing is answered unless a test does it: link_ records what a page sends, and answer feeds
// fields back to the latest request of an action. Tests clear link_ before the step they examine,
// so what it holds afterwards was sent by that step.
class MarginSearchTest : public MarginTest {
protected:
  // A test may install a hub hook that refers to its own local variables, so the hook must go
  // before another test sends a message.
  void TearDown() override {
    qzrPageHub::setOnMsg({});
    MarginTest::TearDown();
  }
  // Puts a bare list into the window without its page. The cancel tests pass the derived view
  // type. The ID is set before the frame and the window, so the view already knows it when those
  // take effect. Callers that loop remove the list again, so the next case starts alone.
  template <class View = qzrRZRQSearchView>
  std::shared_ptr<View> makeList(int64_t id) {
    auto list = std::make_shared<View>();
    list->setNMsgType(id);
    list->setFrame(gfx::Rect(0, 0, 320, 400));
    window_->addSubview(list);
    return list;
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // Answers the latest request of the action at once, with no main loop in between. The assertion
  // doubles as a check that the request was sent at all since the link was last cleared.
  void answer(const char* action, AnswerFields fields) {
    auto request = link_->last(action);
    ASSERT_TRUE(request) << action;
    link_->answerNow(*request, fields);
  }
  // A good answer for three orders, with extra laid over it: passing ContactIndex 9 replaces the 0
  // and leaves the rest. The indexes count the columns of kRzrqOrders from 0, so DrawIndex 4 is
  // 可撤标志 and AccountIndex 5 is 股东账号.
  static AnswerFields ordersAnswer(AnswerFields extra = {}) {
    AnswerFields fields = {{"ErrorNo", "0"},      {"Grid", kRzrqOrders},   {"MaxCount", "3"},
                           {"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"},
                           {"DrawIndex", "4"},    {"AccountIndex", "5"}};
    merge(fields, extra);
    return fields;
  }
  // The "title|tag" texts of the bottom bar on a page's base view.
  static Strings bottomBar(QZRUIBaseViewController& page) {
    // Views on the bar that are not buttons are left out, and a page without a base view gives an
    // empty list. Order is kept, so comparisons check it as well.
    Strings out;
    if (auto base = page.qzrBaseView())
      for (const auto& v : base->GetAyToolBar())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(b->currentTitle() + "|" + std::to_string(b->tag()));
    return out;
  }
  // A view without a trade tool bar gives the same empty list as a bar without buttons.
  static Strings tradeToolBar(qzrBaseTradeView& view) {
    Strings out;
    if (view.pTradeToolBar())
      for (auto* b : view.pTradeToolBar()->buttons()) out.push_back(b->currentTitle() + "|" + std::to_string(b->tag()));
    return out;
  }
  // Presses OK on the date page's table.
  static void pressDateOk(QZRUIDateViewController& page) {
    // The OK button sits in the third row of the table's first section. The loop is drained at the
    // end, so the query page that OK opens is there when the helper returns.
    auto* cell = page.pDateView()->pTableV()->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell, nullptr);
    auto* ok = dynamic_cast<ui::Control*>(cell->contentView()->viewWithTag(qzrUIDateView::kOkButtonTag));
    ASSERT_NE(ok, nullptr);
    ok->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    sys::MainLoop::shared().drain();
  }
  // Own fields of a request: those the link's header does not add.
  static Strings own(const qzrtest::SentRequest& request) {
    // Compared with a complete list of names, so a field added or lost in a request fails the
    // test, not only a wrong value. Reqno is not among the header names and therefore appears in
    // the expected lists. Sorting puts capitals before small letters, for example StartPos before
    // contactid.
    static const Strings header = {"Action", "Cfrom", "IMEI", "IphoneKey", "MobileCode", "TFrom", "Token", "from", "mobilekind"};
    Strings out;
    for (const auto& [key, value] : request.dict.items())
      if (std::find(header.begin(), header.end(), key) == header.end()) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(MarginSearchTest, IdToActionTableOverEveryRow) {
  // IDs on one row share an action. The last row holds IDs that must send nothing.
  const struct {
    std::vector<int64_t> ids;
    const char* action;  // "" none
  } rows[] = {
      {{3932, 15200}, "402"},        {{3933, 15122}, "403"},        {{3934, 15121}, "404"},
      {{3972, 15120}, "404"},        {{3935, 15201}, "405"},        {{3936, 15210}, "406"},
      {{15261, 3937, 15208, 3971}, "407"}, {{3938, 15209}, "408"},  {{3939, 15219, 3960, 15203}, "411"},
      {{3940, 15300}, "412"},        {{3941, 15124, 3975, 15123}, "413"}, {{3942, 15205}, "414"},
      {{3943, 15215, 15262}, "415"}, {{3944, 15216, 15263}, "416"}, {{3945, 15211}, "417"},
      {{3946, 15212}, "418"},        {{3947, 15303}, "419"},        {{3948, 15125}, "420"},
      {{3952, 15202}, "426"},        {{3962, 15302}, "433"},        {{3974, 15304}, "434"},
      {{3966, 15260}, "437"},        {{3967}, "438"},               {{3969}, "441"},
      {{3968, 15218}, "442"},        {{3970, 15221}, "445"},        {{3965, 15305}, "446"},
      {{3959, 15206}, "448"},        {{3961}, "454"},               {{3957}, "455"},
      {{3958}, "456"},               {{3963, 15301}, "463"},        {{15308}, "465"},
      {{3973}, "472"},               {{15306}, "474"},              {{15307}, "475"},
      {{15220}, "7101"},             {{15309}, "7102"},             {{15310}, "7103"},
      {{3931, 3949, 3954, 15217, 15499}, ""},
  };
  auto config = QZRCSystermConfig::getShareClass();
  // Runs the table under four configurations, with and without the brand and with and without a
  // configured day flows action, since both settings redirect some rows.
  for (const auto& brand : {std::string(), std::string("澄岭宝利通")}) {
    for (const auto& drls : {std::string(), std::string("9411")}) {
      config->setStrMainTitle(brand);
      config->setRzrqDRLS(drls);
      for (const auto& row : rows) {
        for (int64_t id : row.ids) {
          SCOPED_TRACE(id);
          std::string expected = row.action;
          // With the brand set, 3945 and 15211 send 407 in place of 417, and 3946 and 15212 send
          // 408 in place of 418.
          if (!brand.empty() && expected == "417") expected = "407";
          if (!brand.empty() && expected == "418") expected = "408";
          // Only 15203 follows the setting; 3939, 15219 and 3960 share its row and keep 411.
          if (id == 15203 && !drls.empty()) expected = drls;
          // Leaves only this list's request in the link, which the size check below counts.
          link_->clear();
          auto list = makeList(id);
          list->OnRequestData();
          const auto sent = link_->sent();
          // An ID without an action must leave the link untouched and reqAction empty, not send a
          // request with an empty Action.
          if (expected.empty()) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(list->reqAction(), "");
            list->removeFromSuperview();
            continue;
          }
          ASSERT_EQ(sent.size(), 1u);
          const auto& request = sent[0];
          EXPECT_EQ(request.field("Action"), expected);
          // Taken from the list itself, so the test does not fix a number of rows.
          EXPECT_EQ(request.field("MaxCount"), std::to_string(list->nMaxCount()));
          EXPECT_EQ(request.field("StartPos"), "0");
          EXPECT_EQ(request.field("tokentype"), "1");
          // Related IDs differ here: 15123 shares action 413 with 3975 but carries no Direction,
          // and 15121 shares 404 with 15120 and carries none either.
          const bool direction = id == 3972 || id == 3975 || id == 15120;
          EXPECT_EQ(request.has("Direction"), direction);
          if (direction) EXPECT_EQ(request.field("Direction"), "1");
          // The dates are sent only once they have been set on the list, so even a dated ID such
          // as 3962 leaves them out here.
          EXPECT_FALSE(request.has("BeginDate"));
          EXPECT_FALSE(request.has("EndDate"));
          list->removeFromSuperview();
        }
      }
    }
  }
  // A dated page sends both dates.
  config->setStrMainTitle("");
  link_->clear();
  auto dated = makeList(3962);
  dated->setNsBeginDate("20261101");
  dated->setNsEndDate("20261130");
  dated->OnRequestData();
  ASSERT_TRUE(link_->last("433"));
  EXPECT_EQ(own(*link_->last("433")), (Strings{"BeginDate", "EndDate", "MaxCount", "Reqno", "StartPos", "tokentype"}));
  EXPECT_EQ(link_->last("433")->field("BeginDate"), "20261101");
  EXPECT_EQ(link_->last("433")->field("EndDate"), "20261130");
}

// The first part asks the static function for the entries without any page; the second opens pages
// and reads the bar they really show.
TEST_F(MarginSearchTest, BottomToolBarSetsPerIdAndConfiguration) {
  auto config = QZRCSystermConfig::getShareClass();
  const struct {
    int64_t id;
    bool gpAndZj;
    const char* brand;
    Strings entries;
  } cases[] = {
      {3932, false, "", {"详细|6808", "刷新|6802"}},
      {15200, true, "", {"详细|6808", "刷新|6802", "股票|3933"}},
      {3933, false, "", {"详细|6808", "刷新|6802", "卖出|3923"}},
      {15122, true, "", {"详细|6808", "刷新|6802", "资金|3932", "卖出|3923"}},
      {3941, true, "", {"详细|6808", "撤单|6807", "刷新|6802"}},
      {15124, false, "", {"详细|6808", "撤单|6807", "刷新|6802"}},
      {15444, false, "北沐云行客", {"确定|6808", "取消|3599"}},
      {15445, true, "北沐云行客", {"确定|6808", "取消|3599"}},
      {15444, false, "", {"详细|6808", "刷新|6802"}},
      {3962, true, "北沐云行客", {"详细|6808", "刷新|6802"}},
  };
  // The funds and holdings switch adds one button after 刷新: 15122 gets 资金 before 卖出, and 3933
  // without the switch keeps 卖出 alone. The brand turns only 15444 and 15445 into 确定 and 取消; 3962
  // under the same brand is unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    config->setBGPAndZJ(c.gpAndZj);
    config->setStrMainTitle(c.brand);
    EXPECT_EQ(qzrUIRZRQSearchViewController::ToolBarEntries(c.id), c.entries);
  }
  // The last case leaves a brand set, and the page opened below is expected to have the 资金 button.
  config->setBGPAndZJ(true);
  config->setStrMainTitle("");
  // The bar shows although the loaded configuration turns bShowbottomTool off, 44 points
  // under the list.
  config->setBShowbottomTool(false);
  QZRUIBaseVCMsg::OnMsg(3933);
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIRZRQSearchViewController>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(bottomBar(*pages[0]), (Strings{"详细|6808", "刷新|6802", "资金|3932", "卖出|3923"}));
  const gfx::Rect list = pages[0]->pSearchView()->frame();
  const gfx::Rect bounds = pages[0]->qzrBounds();
  // The list fills the space between the title and the bar: in bounds 460 points high starting at
  // 0, it ends at 416.
  EXPECT_DOUBLE_EQ(list.origin.y + list.size.height, bounds.origin.y + bounds.size.height - 44);
  EXPECT_DOUBLE_EQ(list.origin.y, bounds.origin.y + pages[0]->qzrTitleView()->frame().size.height);
  QZRUIBaseVCMsg::OnMsg(3972);
  sys::MainLoop::shared().drain();
  auto cancel = shownPagesOf<qzrUIRZRQWithDrawViewController>();
  ASSERT_EQ(cancel.size(), 1u);
  // The cancel page puts 撤单 last, while ToolBarEntries gives it second for 3941 and 15124.
  EXPECT_EQ(bottomBar(*cancel[0]), (Strings{"详细|6808", "刷新|6802", "撤单|6807"}));
}

// The buttons follow the exact ID, not the action: 3972 and 15120 send the same query, yet only
// 3972 has buttons.
TEST_F(MarginSearchTest, TabletTradeToolBarPerId) {
  usePad(true);
  const struct {
    int64_t id;
    Strings buttons;
  } cases[] = {
      {3931, {"刷新|6802", "撤单|6807"}}, {3972, {"刷新|6802", "撤单|6807"}}, {3975, {"刷新|6802", "撤单|6807"}},
      {3934, {}},                       {3941, {}},                       {15120, {}},
      {3932, {"刷新|6802"}},             {3962, {"刷新|6802"}},             {15261, {"刷新|6802"}},
      {15305, {"刷新|6802"}},            {15200, {}},                      {15122, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The cancel IDs need the derived view. The cast to the base type gives both branches of the
    // conditional one common type.
    auto list = c.id == 3931 || c.id == 3972 || c.id == 3975 || c.id == 3934 || c.id == 3941 || c.id == 15120
                    ? std::static_pointer_cast<qzrRZRQSearchView>(makeList<qzrRZRQTradeWithDrawView>(c.id))
                    : makeList(c.id);
    EXPECT_EQ(tradeToolBar(*list), c.buttons);
    list->removeFromSuperview();
  }
}

// Keeps hold of the page and the view from the start, so the later checks are made on the same two
// objects and would fail if the switch opened a new page.
TEST_F(MarginSearchTest, FundsAndHoldingsSwitchInPlace) {
  // Needed before the page opens; without it the bar has no button to switch with.
  QZRCSystermConfig::getShareClass()->setBGPAndZJ(true);
  QZRUIBaseVCMsg::OnMsg(3932);
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIRZRQSearchViewController>();
  ASSERT_EQ(pages.size(), 1u);
  auto page = pages[0];
  auto view = page->pSearchView();
  ASSERT_TRUE(view);
  EXPECT_EQ(page->nsTitle(), "查询资金");
  answer("402", {{"ErrorNo", "0"}, {"Grid", "币种|资金余额|可用资金|\r\n人民币|300000.00|280000.00|"}, {"MaxCount", "1"}});
  // Three titles although the header line ends with a separator: the closing bar does not start a
  // fourth column.
  ASSERT_EQ(view->ayTitle().size(), 3u);
  // A start other than 0, so the StartPos check after the switch shows that the position was
  // reset.
  view->setNStartIndex(4);
  link_->clear();
  page->OnToolbarMenuClick(button(3933).get());
  // Page and view each hold the ID and must change together, since the page's bar and the view's
  // query both depend on it.
  EXPECT_EQ(page->nMsgType(), 3933);
  EXPECT_EQ(view->nMsgType(), 3933);
  EXPECT_EQ(page->nsTitle(), "查询股票");
  EXPECT_TRUE(view->ayTitle().empty()) << "the column titles go with the old ID";
  EXPECT_EQ(bottomBar(*page), (Strings{"详细|6808", "刷新|6802", "资金|3932", "卖出|3923"}));
  ASSERT_EQ(link_->sent().size(), 1u) << "one query";
  EXPECT_EQ(link_->last("403")->field("StartPos"), "0");
  // Holdings: the cells after the first take the profit or loss colour.
  answer("403", {{"ErrorNo", "0"}, {"Grid", kRzrqHoldings}, {"MaxCount", "2"}, {"StockCodeIndex", "0"}, {"YKIndex", "3"}});
  const auto& rows = view->pGridView()->ayData();
  ASSERT_EQ(rows.size(), 2u);
  // YKIndex 3 points at -120.50 in the first row and 88.00 in the second, so the rows take the
  // falling and the rising colour.
  EXPECT_EQ((*rows[0])[2]->textColor, qzrThemeColor::qzrThemeHQDownColor());
  EXPECT_EQ((*rows[1])[2]->textColor, qzrThemeColor::qzrThemeHQUpColor());
  EXPECT_NE((*rows[0])[0]->textColor, qzrThemeColor::qzrThemeHQDownColor());
  link_->clear();
  page->OnToolbarMenuClick(button(3932).get());
  EXPECT_EQ(page->nsTitle(), "查询资金");
  // Going back rebuilds the bar too: 股票 returns, and 资金 and 卖出 are gone.
  EXPECT_EQ(bottomBar(*page), (Strings{"详细|6808", "刷新|6802", "股票|3933"}));
  EXPECT_TRUE(link_->last("402"));
}

TEST_F(MarginSearchTest, SellTheSelectedHoldingAndTheRowDetail) {
  std::vector<std::pair<int64_t, std::string>> calls;
  // Held weakly so that the test does not keep the record alive itself; otherwise the later expiry
  // check could not fail.
  std::weak_ptr<qzrStockInfo> sentStock;
  // Notes the ID together with the stock code when the message carries a stock record, or with its
  // text when it does not.
  qzrPageHub::setOnMsg([&](int64_t id, const sys::Param& w, const sys::Param&) {
    auto stock = w.asObject<qzrStockInfo>();
    if (stock) sentStock = stock;
    calls.push_back({id, stock ? stock->stockCode().value_or("") : w.asText()});
    return true;
  });
  auto list = makeList(3933);
  list->OnRequestData();
  // Without rows: handled, nothing sent.
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3923).get()));
  EXPECT_TRUE(calls.empty());
  answer("403", {{"ErrorNo", "0"}, {"Grid", kRzrqHoldings}, {"MaxCount", "2"}, {"StockCodeIndex", "0"}, {"YKIndex", "3"}});
  // Row 1 and not the first row, so that a code taken from the wrong row would show up as 600000.
  list->pGridView()->setCurIndexRow(1);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3923).get()));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::pair<int64_t, std::string>{3923, "600036"}));
  EXPECT_FALSE(sentStock.expired()) << "the view keeps the record the message holds weakly";
  // A code column outside the row: nothing.
  answer("403", {{"ErrorNo", "0"}, {"Grid", kRzrqHoldings}, {"MaxCount", "2"}, {"StockCodeIndex", "9"}});
  list->OnRequestData();
  answer("403", {{"ErrorNo", "0"}, {"Grid", kRzrqHoldings}, {"MaxCount", "2"}, {"StockCodeIndex", "9"}});
  list->pGridView()->setCurIndexRow(0);
  EXPECT_TRUE(list->OnToolbarMenuClick(button(3923).get()));
  // A holding has five cells, so code column 9 points past the row. The count stays at the one
  // message from the earlier sale.
  EXPECT_EQ(calls.size(), 1u);
  // 6808: the row detail over the grid; 6802 the same window again.
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6808).get()));
  EXPECT_TRUE(list->detailView());
  // A refresh keeps the window at 5, unlike the switch between funds and holdings, which goes back
  // to 0.
  list->setNStartIndex(5);
  link_->clear();
  EXPECT_TRUE(list->OnToolbarMenuClick(button(6802).get()));
  EXPECT_EQ(link_->last("403")->field("StartPos"), "5");
}

// Uses the real hub where the test before it only recorded the message, so it covers the receiving
// side: the order page opens for selling with the code filled in.
TEST_F(MarginSearchTest, HoldingSellOpensTheOrdinarySellFormWithItsCode) {
  QZRUIBaseVCMsg::OnMsg(3933);
  sys::MainLoop::shared().drain();
  auto page = shownPagesOf<qzrUIRZRQSearchViewController>().at(0);
  answer("403", {{"ErrorNo", "0"}, {"Grid", kRzrqHoldings}, {"MaxCount", "2"}, {"StockCodeIndex", "0"}});
  page->pSearchView()->pGridView()->setCurIndexRow(0);
  page->OnToolbarMenuClick(button(3923).get());
  sys::MainLoop::shared().drain();
  auto orders = shownPagesOf<qzrUIRZRQBuySellViewController>();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]->nMsgType(), 3923);
  EXPECT_FALSE(orders[0]->bBuyFlag());
  EXPECT_EQ(orders[0]->CurStockCode(), "600000");
}

TEST_F(MarginSearchTest, CancelRules) {
  // The cases follow the order in which a cancel can stop: no row, no usable contract column, no
  // contract number, no account. Only the missing account is told to the user.
  const struct {
    const char* name;
    AnswerFields answer;
    int64_t row;
    const char* message;  // "" no box
    const char* title;
  } cases[] = {
      {"no row", ordersAnswer(), -1, "", ""},
      {"no contract column", ordersAnswer({{"ContactIndex", ""}}), 0, "", ""},
      {"contract column outside the row", ordersAnswer({{"ContactIndex", "9"}}), 0, "", ""},
      {"empty contract", ordersAnswer(), 2, "", ""},
      {"no account column", ordersAnswer({{"AccountIndex", ""}}), 0, "该委托不可撤!", "撤单提示"},
      {"the confirmation", ordersAnswer(), 0, "确定要对该委托进行撤单处理么?", "撤单提示"},
      {"a filled order is asked too", ordersAnswer(), 1, "确定要对该委托进行撤单处理么?", "撤单提示"},
  };
  // The third order has an empty first cell, hence row 2 for the empty contract. The filled order
  // in row 1 has flag 0 and still gets the confirmation, so the view leaves the refusal to the
  // server's answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = makeList<qzrRZRQTradeWithDrawView>(3934);
    list->OnRequestData();
    answer("404", c.answer);
    list->pGridView()->setCurIndexRow(c.row);
    // Drops the list query, so the check for an empty link below sees only what the press sent.
    link_->clear();
    // A row without a contract number goes on to the query list, which does not know 6807.
    EXPECT_EQ(list->OnToolbarMenuClick(button(6807).get()), std::string(c.name) != "empty contract");
    EXPECT_EQ(shownMessage(), c.message);
    EXPECT_EQ(shownMessageTitle(), c.title);
    // Closes the box, so the next case does not read this one's message. On the confirmation
    // button 0 sends the cancel, which is why that message is excepted from the check that
    // follows.
    if (!std::string(c.message).empty()) answerMessage(0);
    if (std::string(c.message) != "确定要对该委托进行撤单处理么?") EXPECT_TRUE(link_->sent().empty());
    list->removeFromSuperview();
  }
}

// Orders listed by 404 are cancelled with 401; those listed by 413 and 420 are cancelled with 431.
// The fields are the same for both.
TEST_F(MarginSearchTest, CancelRequestsByIdWithTheirExactFields) {
  const struct {
    int64_t id;
    const char* list;
    const char* cancel;
  } cases[] = {{3934, "404", "401"},  {3972, "404", "401"},  {15120, "404", "401"}, {15121, "404", "401"},
               {3941, "413", "431"},  {15124, "413", "431"}, {3975, "413", "431"},  {15123, "413", "431"},
               {3948, "420", "431"},  {15125, "420", "431"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto list = makeList<qzrRZRQTradeWithDrawView>(c.id);
    list->OnRequestData();
    answer(c.list, ordersAnswer());
    // The contract column comes from the answer's ContactIndex, so a list has to be answered
    // before it can cancel.
    EXPECT_EQ(list->nContactIDIndex(), 0);
    // Moves the list off its first window, so that a StartPos of 0 in the cancel cannot have come
    // from the list.
    list->setNStartIndex(7);
    list->pGridView()->setCurIndexRow(0);
    link_->clear();
    list->OnToolbarMenuClick(button(6807).get());
    ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
    answerMessage(0);
    const auto sent = link_->sent();
    // One request only: the list is not asked again before the cancel has been answered.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("Action"), c.cancel);
    EXPECT_EQ(own(sent[0]), (Strings{"CommBatchEntrustInfo", "Reqno", "StartPos", "contactid", "count", "tokentype",
                                     "wtaccount"}));
    EXPECT_EQ(sent[0].field("wtaccount"), "E200000001");
    EXPECT_EQ(sent[0].field("contactid"), "7");
    EXPECT_EQ(sent[0].field("StartPos"), "0") << "whatever window the list shows";
    EXPECT_EQ(sent[0].field("count"), "1");
    // Account and contract appear both in their own fields and in this batch text, which starts
    // with a comma for its empty first part. Both copies must name the same order.
    EXPECT_EQ(sent[0].field("CommBatchEntrustInfo"), ",E200000001,7;");
    EXPECT_EQ(sent[0].field("tokentype"), "1");
    list->removeFromSuperview();
  }
}

// One list goes through several cancels in a row, so each step also relies on the one before it
// having released the view for another cancel.
TEST_F(MarginSearchTest, CancelSendsTheRecordConfirmedAndFollowsItsAnswer) {
  auto list = makeList<qzrRZRQTradeWithDrawView>(3972);
  list->OnRequestData();
  answer("404", ordersAnswer());
  list->pGridView()->setCurIndexRow(0);
  list->OnToolbarMenuClick(button(6807).get());
  ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  // A refresh answered while the box is open puts another order in that row.
  list->OnRequestData();
  answer("404", ordersAnswer({{"Grid", "合同号|证券代码|证券名称|委托状态|可撤标志|股东账号|\r\n9|600006|东风汽车|已报|1|E2|"}}));
  list->pGridView()->setCurIndexRow(0);
  // Drops the earlier list queries. The next answer to 404 can then only find a request that the
  // cancel's success made.
  link_->clear();
  answerMessage(0);
  ASSERT_TRUE(link_->last("401"));
  // The refresh put contract 9 in the selected row, but the user agreed to contract 7. The view
  // must therefore send what it kept when the box opened, not read the row again.
  EXPECT_EQ(link_->last("401")->field("contactid"), "7");
  EXPECT_EQ(link_->last("401")->field("CommBatchEntrustInfo"), ",E200000001,7;");
  // No second cancel while it is in flight.
  list->OnToolbarMenuClick(button(6807).get());
  EXPECT_EQ(shownMessage(), "撤单处理中，请稍候");
  answerMessage(0);
  // The second press only showed the notice, and closing it did not send another 401.
  EXPECT_EQ(link_->count("401"), 1u);
  // Ends the cancel in flight. A success without a text still makes the list ask again, which the
  // following answer needs.
  answer("401", {{"ErrorNo", "0"}});
  answer("404", ordersAnswer());
  list->pGridView()->setCurIndexRow(0);
  // Cancel in the box sends nothing.
  link_->clear();
  list->OnToolbarMenuClick(button(6807).get());
  // Button 0 of the confirmation agrees and button 1 declines.
  answerMessage(1);
  EXPECT_TRUE(link_->sent().empty());
  // A success shows its text and asks the same window again.
  list->setNStartIndex(4);
  list->OnToolbarMenuClick(button(6807).get());
  answerMessage(0);
  answer("401", {{"ErrorNo", "0"}, {"ErrorMessage", "撤单成功，合同号:9"}});
  EXPECT_EQ(shownMessage(), "撤单成功，合同号:9");
  answerMessage(0);
  // Exactly one list query follows the success, for the window at 4 and with the Direction that
  // belongs to 3972.
  ASSERT_EQ(link_->count("404"), 1u);
  EXPECT_EQ(link_->last("404")->field("StartPos"), "4");
  EXPECT_EQ(link_->last("404")->field("Direction"), "1");
  // A failure shows its text and does not ask again.
  answer("404", ordersAnswer());
  list->pGridView()->setCurIndexRow(0);
  link_->clear();
  list->OnToolbarMenuClick(button(6807).get());
  answerMessage(0);
  // An ErrorNo other than 0 marks the failure; the text is the server's own and is shown
  // unchanged.
  answer("401", {{"ErrorNo", "-401003"}, {"ErrorMessage", "合同号7:委托已成，不能撤单"}});
  EXPECT_EQ(shownMessage(), "合同号7:委托已成，不能撤单");
  answerMessage(0);
  // The order was not changed, so the rows on screen still hold and no new query is sent.
  EXPECT_EQ(link_->count("404"), 0u);
}

// Queries, cancels and dated queries are kept in separate lists because the hub opens a different
// kind of page for each.
TEST_F(MarginSearchTest, HubOpensEveryQueryAndCancelIdOnBothDevices) {
  const std::vector<int64_t> queries = {3932,  3933,  3935,  3936,  3937,  3938,  3942,  3943,  3944,  3945,  3946,
                                        3952,  3957,  3958,  3959,  3960,  3961,  3966,  3967,  3968,  3969,  3971,
                                        3973,  15122, 15200, 15201, 15202, 15203, 15205, 15206, 15208, 15209, 15210,
                                        15211, 15212, 15215, 15216, 15218, 15220, 15260, 15261, 15262, 15263};
  // 3931 has no action of its own, yet its page must open like the others.
  const std::vector<int64_t> cancels = {3931, 3934, 3941, 3948, 3972, 3975, 15120, 15121, 15123, 15124, 15125};
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    if (pad) window_->setHidden(true);
    usePad(pad);
    for (int64_t id : queries) {
      SCOPED_TRACE(id);
      auto before = shownPagesOf<qzrUIRZRQSearchViewController>();
      QZRUIBaseVCMsg::OnMsg(id);
      sys::MainLoop::shared().drain();
      auto after = shownPagesOf<qzrUIRZRQSearchViewController>();
      ASSERT_EQ(after.size(), 1u) << "an open query page is replaced";
      // Even where neighbouring IDs share a layout, the hub makes a new page; only the 3932 and
      // 3933 buttons change a page in place.
      EXPECT_TRUE(before.empty() || before[0] != after[0]) << "a new page each time";
      EXPECT_EQ(after[0]->nMsgType(), id);
      EXPECT_EQ(after[0]->pSearchView()->nMsgType(), id);
      EXPECT_EQ(getVcShowType(*after[0]), "-2");
      EXPECT_EQ(after[0]->nsTitle(), qzrRZRQSearchView::TitleForPage(id));
    }
    // The cancel pages have their own controller type and their own titles, so they are looked up
    // and compared separately.
    for (int64_t id : cancels) {
      SCOPED_TRACE(id);
      auto before = shownPagesOf<qzrUIRZRQWithDrawViewController>();
      QZRUIBaseVCMsg::OnMsg(id);
      sys::MainLoop::shared().drain();
      auto after = shownPagesOf<qzrUIRZRQWithDrawViewController>();
      ASSERT_EQ(after.size(), 1u);
      EXPECT_TRUE(before.empty() || before[0] != after[0]);
      EXPECT_EQ(after[0]->pWithDrawView()->nMsgType(), id);
      EXPECT_EQ(after[0]->nsTitle(), qzrUIRZRQWithDrawViewController::CancelTitle(id));
    }
  }
  // The history IDs open the date page; its OK opens the query page with both dates.
  const std::vector<int64_t> dated = {3939,  3940,  3947,  3962,  3963,  3965,  3970,  15219, 15221, 15300,
                                      15301, 15302, 15303, 15305, 15306, 15307, 15308, 15309, 15310};
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    window_->setHidden(true);
    usePad(pad);
    for (int64_t id : dated) {
      SCOPED_TRACE(id);
      QZRUIBaseVCMsg::OnMsg(id);
      sys::MainLoop::shared().drain();
      auto dates = shownPagesOf<QZRUIDateViewController>();
      ASSERT_FALSE(dates.empty());
      // The page opened last is at the back, and it must carry the ID so that OK knows which query
      // to open.
      EXPECT_EQ(dates.back()->nMsgType(), id);
    }
    link_->clear();
    auto page = shownPagesOf<QZRUIDateViewController>().back();
    // Only the date page on top is confirmed, the one for the final ID in the list, 15310; this is
    // why the checks below expect its title and action 7103.
    pressDateOk(*page);
    auto queries = shownPagesOf<qzrUIRZRQSearchViewController>();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]->nMsgType(), 15310);
    EXPECT_EQ(queries[0]->nsTitle(), "新股中签查询");
    const auto request = link_->last("7103");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("BeginDate"), std::to_string(page->pDateView()->pBeginDateStr()));
    EXPECT_EQ(request->field("EndDate"), std::to_string(page->pDateView()->pEndDateStr()));
    // Eight characters make up a full date, such as 20261101, so a day or month that lost its
    // leading zero would fail.
    EXPECT_EQ(request->field("BeginDate").size(), 8u);
  }
  // The cancel titles win over the query table's; 3931 shows the table's over an empty list.
  EXPECT_EQ(qzrUIRZRQWithDrawViewController::CancelTitle(3941), "划转查询");
  EXPECT_EQ(qzrUIRZRQWithDrawViewController::CancelTitle(15123), "划转撤单");
  EXPECT_EQ(qzrUIRZRQWithDrawViewController::CancelTitle(3931), "撤单查询");
  // Without the credit login the gate holds the message and opens the login page instead.
  logIn(false);
  link_->clear();
  QZRUIBaseVCMsg::OnMsg(3933);
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(link_->last("403"));
}

TEST_F(MarginSearchTest, PageStepsTheRowDetailAndStaysUpright) {
  QZRUIBaseVCMsg::OnMsg(3935);
  sys::MainLoop::shared().drain();
  auto page = shownPagesOf<qzrUIRZRQSearchViewController>().at(0);
  // The page must announce both operations, since the row detail steps through its owner.
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnBtnNextStock));
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnBtnPreStock));
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  // Any grid with several rows would do here: the test looks only at which row is current, not at
  // the columns.
  answer("405", {{"ErrorNo", "0"}, {"Grid", kRzrqOrders}, {"MaxCount", "3"}});
  auto view = page->pSearchView();
  view->pGridView()->setCurIndexRow(0);
  page->OnToolbarMenuClick(button(6808).get());
  ASSERT_TRUE(view->detailView());
  page->OnBtnNextStock(nullptr);
  // Stepping moves the grid's own selection, 0 to 1 and back, so a later action on the list
  // applies to the row that the detail shows.
  EXPECT_EQ(view->pGridView()->curIndexRow(), 1);
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(view->pGridView()->curIndexRow(), 0);
}

TEST_F(MarginSearchTest, TheConfigurationDrivenFormReadsItsCodeAndSendsNothing) {
  auto form = std::make_shared<qzrRZRQXQHQView>();
  // An empty frame builds no table; the first frame with a size does.
  form->setFrame(gfx::Rect());
  EXPECT_FALSE(form->qzrTradeTable());
  form->setFrame(gfx::Rect(0, 0, 320, 300));
  window_->addSubview(form);
  ASSERT_TRUE(form->qzrTradeTable());
  EXPECT_TRUE(form->isTradeLinkListener());
  // Kept to compare with after the resize below.
  auto table = form->qzrTradeTable();
  // Fills the code field by its tag, 2000, as if the user had typed it.
  form->qzrTradeTable()->setEditorText("600000", std::nullopt, 2000, false);
  link_->clear();
  form->OnRefresh();
  // The refresh only reads the code from the table into the form; the link stays empty.
  EXPECT_EQ(form->refreshedCode(), "600000");
  EXPECT_TRUE(link_->sent().empty());
  form->setFrame(gfx::Rect(0, 0, 300, 200));
  // A later frame resizes the existing table. Building a new one would lose the code typed into
  // the old one.
  EXPECT_EQ(form->qzrTradeTable(), table);
  EXPECT_DOUBLE_EQ(table->frame().size.width, 300);
}

}  // namespace
