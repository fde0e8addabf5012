// Stock search on the phone: how an answer becomes results by the phone's and the tablet's
// rules, the view's action-32 request on each typed change and its counter, the table and
// the not-found line, the own-stock button of a row, and a chosen row going to the owner or
// to the detail page (hub 3300).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_ui_text_field.h"
#include "platform/sys/resources.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "quotes/qzr_ui_search_stock_view.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"

namespace {

// Table-driven checks call the answer parser directly, and a view fixture drives the phone search
// over a quote link double with no simulator. In the fixture a typed text makes the view send a
// request, the test answers that request by hand, and the rows, the not-found line or the outgoing
// calls are then examined. Hub messages and pop-over closings are caught by handlers that SetUp
// installs and TearDown removes. Since answerLast replies to the newest request, it has to follow
// the typing it belongs to.
struct SearchParseCase {
  const char* name;
  // The initialisers run in the order BinData, NewMarketNo, stockType, DeviceType. BinData holds
  // code and name pairs, the others hold types, and "|" separates the entries in each.
  qzrSearchStockAnswer answer;
  bool tablet;
  // Runs parallel to types: entry i of both describes result i, and the length is the expected
  // number of results.
  std::vector<std::string> codes;
  std::vector<int32_t> types;
};

// A result needs a pair and a type, so the shorter side sets the count: two pairs with the single
// type 4353 give just 600000. Without NewMarketNo the front ends differ. For two pairs with
// stockType "4353" and DeviceType "4353|4609", the phone takes DeviceType and returns both, while
// the tablet takes stockType and returns one.
TEST(SearchStockResults, FollowTheTypeRulesOfEachFrontEnd) {
  const std::vector<SearchParseCase> cases = {
      {"two pairs, two types", {"600000|浦发银行|600004|白云机场|", "4353|4609", {}, {}}, false,
       {"600000", "600004"}, {4353, 4609}},
      {"two pairs, one type", {"600000|浦发银行|600004|白云机场|", "4353", {}, {}}, false, {"600000"}, {4353}},
      {"one pair, NewMarketNo empty: stockType", {"600000|浦发银行|", "", "4353", "17"}, false, {"600000"}, {4353}},
      {"one pair, tablet, no NewMarketNo: stockType", {"600000|浦发银行|", std::nullopt, "4353", "17"}, true,
       {"600000"}, {4353}},
      {"two pairs, phone: DeviceType", {"600000|浦发银行|000001|平安银行", "", "4353", "4353|4609"}, false,
       {"600000", "000001"}, {4353, 4609}},
      {"two pairs, tablet: stockType when present", {"600000|浦发银行|000001|平安银行", "", "4353", "4353|4609"}, true,
       {"600000"}, {4353}},
      {"two pairs, tablet without stockType: DeviceType", {"600000|浦发银行|000001|平安银行", "", "", "4353|4609"},
       true, {"600000", "000001"}, {4353, 4609}},
      {"no BinData", {"", "4353", {}, {}}, false, {}, {}},
      {"a code without its name", {"600000", "4353", {}, {}}, false, {}, {}},
  };
  for (const SearchParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto results = qzrSearchStockResults(c.answer, c.tablet);
    // Has to be fatal, because the loop below indexes the expected lists by the number of results.
    ASSERT_EQ(results.size(), c.codes.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i]->stockCode(), c.codes[i]);
      EXPECT_EQ(results[i]->stockType(), c.types[i]);
    }
  }
  const auto named = qzrSearchStockResults({"600000|浦发银行|", "4353", {}, {}}, false);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0]->stockName(), "浦发银行");
}

// Stands in for the view's owner and keeps each chosen stock alive, so that it can be compared
// after the selection has returned.
class SearchOwner : public qzrHqBaseViewDelegate {
public:
  void qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
    chosen.push_back(stock);
  }
  std::vector<std::shared_ptr<qzrStockInfo>> chosen;
};

struct HubCall {
  int64_t id;
  sys::Param w, l;
};

class SearchStockViewTest : public qzrtest::QuoteViewTest<qzrUISearchStockView> {
protected:
  void SetUp() override {
    QuoteViewTest::SetUp();
    sys::Resources::setBrandBundleName("WKVN_iphone");  // the search form's definition
    // Records the message and reports it as handled, so a test can read the id and both parameters
    // later.
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      hub.push_back({id, w, l});
      return true;
    });
    qzrPageHub::setIPadPopViewController([this](std::shared_ptr<ui::ViewController>) { ++pops; });
    show([] { return qzrUISearchStockView::create(gfx::Rect(0, 0, 320, 460), true); });
  }
  void TearDown() override {
    // Both handlers capture this fixture by pointer and would dangle if they outlived it.
    qzrPageHub::setOnMsg(nullptr);
    qzrPageHub::setIPadPopViewController(nullptr);
    // Own stocks are reached through static calls, so they are released here to keep one test's
    // additions out of the next.
    qzrUserStock::freeShareClass();
    QuoteViewTest::TearDown();
    sys::Resources::reset();
  }
  qzrUITextField* field() const {
    return dynamic_cast<qzrUITextField*>(list->searchView()->getViewWithTag(kQzrSearchStockField).get());
  }
  // Types the text as the keyboard does (the form reports each change).
  void type(const std::string& text) {
    ASSERT_NE(field(), nullptr);
    // Clearing first makes the new text replace the old one instead of being added to it. An empty
    // text on an empty field therefore causes no change at all.
    if (field()->hasText()) field()->clear();
    if (!text.empty()) field()->insertText(text);
  }
  void answerLast(const qzrtest::AnswerFields& fields) { link->answerNow(lastSent(), fields); }
  // Both rows get type 4353, with 600000 as row 0 and 600004 as row 1; the row tests rely on this
  // order.
  void answerTwo() {
    answerLast({{"ErrorNo", "0"}, {"BinData", "600000|浦发银行|600004|白云机场|"}, {"NewMarketNo", "4353|4353"}});
  }

  std::vector<HubCall> hub;
  int pops = 0;
};

TEST_F(SearchStockViewTest, FormFieldRequestAndCounter) {
  ASSERT_NE(list->searchView(), nullptr);
  EXPECT_EQ(list->searchView()->frame().size.height, 50);
  ASSERT_NE(field(), nullptr);
  EXPECT_EQ(field()->maxlen(), 6);
  // The table starts where the form, 50 high, ends.
  EXPECT_EQ(list->pContentView()->frame().origin.y, 50);

  type("60");
  // Kept as a copy so that it can be answered after the next request has gone out.
  const auto first = lastSent();
  EXPECT_EQ(first.action, "32");
  EXPECT_EQ(first.field("StockCode"), "60");
  EXPECT_EQ(first.field("Account"), "1");
  EXPECT_EQ(first.field("NewMarketNo"), "0");
  type("600");
  const auto second = lastSent();
  // The request number is what tells the two answers apart, so a new search must not reuse the
  // previous one.
  EXPECT_NE(first.reqno(), second.reqno());

  // The slower answer to "60" arrives after "600" was sent: ignored.
  link->answerNow(first, {{"ErrorNo", "0"}, {"BinData", "601988|中国银行|"}, {"NewMarketNo", "4353"}});
  // Had the late answer been accepted, 601988 would be listed under the text "600".
  EXPECT_TRUE(list->pStockArray().empty());
  link->answerNow(second, {{"ErrorNo", "0"}, {"BinData", "600000|浦发银行|"}, {"NewMarketNo", "4353"}});
  ASSERT_EQ(list->pStockArray().size(), 1u);
  EXPECT_EQ(list->pStockArray()[0]->stockCode(), "600000");

  // Refresh ticks never search again.
  const auto sent = link->count("32");
  link->tick();
  EXPECT_EQ(link->count("32"), sent);
}

TEST_F(SearchStockViewTest, EmptyTextSendsNothingAndNotFoundReplacesTheTable) {
  type("");
  EXPECT_EQ(link->count("32"), 0u);
  EXPECT_FALSE(list->pContentView()->isHidden());
  EXPECT_TRUE(list->pLabel()->isHidden());

  type("999");
  // The answer reports success with no pairs in it; that, not an error number, is what brings up
  // the not-found line.
  answerLast({{"ErrorNo", "0"}, {"BinData", ""}, {"NewMarketNo", ""}});
  EXPECT_TRUE(list->pContentView()->isHidden());
  EXPECT_FALSE(list->pLabel()->isHidden());
  // The four leading spaces are part of the label's text.
  EXPECT_EQ(list->pLabel()->text(), "    股票代码不存在");

  // Results after a miss have to undo both changes: the table comes back and the line goes away.
  type("600");
  answerTwo();
  EXPECT_FALSE(list->pContentView()->isHidden());
  EXPECT_TRUE(list->pLabel()->isHidden());
  EXPECT_EQ(list->pContentView()->numberOfRowsInSection(0), 2);

  // Emptying the field clears the results and shows the (empty) table.
  type("");
  EXPECT_TRUE(list->pStockArray().empty());
  EXPECT_FALSE(list->pContentView()->isHidden());
  EXPECT_TRUE(list->pLabel()->isHidden());
}

TEST_F(SearchStockViewTest, RowButtonAddsAndRemovesTheOwnStock) {
  type("600");
  answerTwo();
  auto& table = *list->pContentView();
  // The cell is requested straight from the view's table method, for section 0, row 1, so no
  // layout or scrolling is needed.
  auto cell = std::dynamic_pointer_cast<qzrUISearchStockTableCell>(list->cellForRowAtIndexPath(table, {0, 1}));
  ASSERT_NE(cell, nullptr);
  // The button's tag carries its row: 8738 plus the row, here 8739. The labels' tags have no such
  // offset in this row.
  EXPECT_EQ(cell->nBtnTag(), 1 + 8738);
  EXPECT_EQ(cell->codeLabel()->tag(), 4369);
  EXPECT_EQ(cell->nameLabel()->tag(), 4370);
  EXPECT_EQ(cell->codeLabel()->text(), "600004");
  EXPECT_FALSE(cell->showsRemove());
  const auto stock = list->pStockArray()[1];
  // A negative index means the stock is not among the own stocks. The test needs that start,
  // because the same button both adds and removes.
  ASSERT_LT(qzrUserStock::IndexUserStock(stock.get()), 0);

  cell->button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_GE(qzrUserStock::IndexUserStock(stock.get()), 0);
  // Fetched anew after the tap, so the remove state is read from a cell filled with the changed
  // own-stock list.
  auto again = std::dynamic_pointer_cast<qzrUISearchStockTableCell>(list->cellForRowAtIndexPath(table, {0, 1}));
  EXPECT_TRUE(again->showsRemove());

  again->button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_LT(qzrUserStock::IndexUserStock(stock.get()), 0);
  EXPECT_FALSE(std::dynamic_pointer_cast<qzrUISearchStockTableCell>(list->cellForRowAtIndexPath(table, {0, 1}))
                   ->showsRemove());
  // The other row was never touched.
  EXPECT_LT(qzrUserStock::IndexUserStock(list->pStockArray()[0].get()), 0);
}

TEST_F(SearchStockViewTest, ChosenRowGoesToTheOwnerElseToTheDetailPage) {
  type("600");
  answerTwo();
  // No owner is set yet, so the choice goes to the hub, with the stock itself as the first
  // parameter and nothing as the second.
  list->selectRow(1);
  ASSERT_EQ(hub.size(), 1u);
  EXPECT_EQ(hub[0].id, 3300);
  auto sent = hub[0].w.asObject<qzrStockInfo>();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->stockCode(), "600004");
  EXPECT_TRUE(hub[0].l.isNone());
  EXPECT_EQ(pops, 1);

  auto owner = std::make_shared<SearchOwner>();
  list->setQzrdelegate(owner);
  list->selectRow(0);
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->stockCode(), "600000");
  // The hub count stays at one because the owner took the choice in its place. The pop-over is
  // closed on both routes, so pops goes on to two.
  EXPECT_EQ(hub.size(), 1u);
  EXPECT_EQ(pops, 2);

  // With two results, row 5 does not exist; the selection has to be dropped without reaching the
  // owner.
  list->selectRow(5);  // beyond the results
  EXPECT_EQ(owner->chosen.size(), 1u);
}

}  // namespace
