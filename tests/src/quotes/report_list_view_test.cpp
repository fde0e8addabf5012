// The quote list on the quote-link double: the request it builds, how it pages and sorts,
// how an answer becomes titles, rows, colours and row types, error and empty answers, stock
// stepping for the detail pages, the tool-bar message, and its lifetime.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/color_ext.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "quotes/qzr_report_list_view.h"
#include "report_list_support.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"

namespace {

using reportlisttest::ListAnswer;
using reportlisttest::rankingAnswer;
using reportlisttest::RecordingOwner;

// Shared fixture for the list tests. The list, the link double and lastSent() come from
// QuoteViewTest. The usual path is open(), then request(), which makes the list send, then
// answer(), which feeds a reply back, after which a test looks at the grid, the list's own state
// and the recording owner.
class ReportListTest : public qzrtest::QuoteViewTest<qzrReportListView> {
protected:

  // A key window of the current device with the list in it (the given height).
  void open(double height = 480) {
    show([&] {
      auto view = qzrReportListView::create(gfx::Rect(0, 0, ui::Device::current().screenBounds().size.width, height));
      // The owner is in place before the view is shown, so whatever the list reports from then on
      // reaches it.
      view->setQzrdelegate(owner);
      return view;
    });
  }
  // Asks for a list of the action with the parameter and market type.
  void request(const std::string& action, const std::string& parameter, int type = 0) {
    // The action goes in before the stock record because setting it sends nothing by itself.
    // setStockInfo() with 1 as its second argument is what starts the request, and by then the
    // action must already be known.
    list->setReqAction(action);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(parameter);
    stock->setStockType(type);
    list->setStockInfo(stock, 1);
  }
  // Replying to the last sent request copies its request number. The list drops an answer whose
  // number is not the current one, so a test that sends twice must answer the newer request.
  void answer(const ListAnswer& a) { link->answerNow(lastSent(), a.fields()); }
  // A ranking of `count` rows loaded for action 20192.
  void loadRanking(int count, std::int64_t total = 100) {
    // The total is separate from the number of rows delivered: with the defaults, loadRanking(5)
    // shows five rows of a ranking that claims 100, which is what paging works from.
    request("20192", "4353");
    answer(rankingAnswer(count, 1, total));
  }
  // Reads the scrolling part of a shown row. A row past the end gives an empty list rather than a
  // crash, and a null cell shows up as "<nil>" so that it can't pass for an empty text.
  std::vector<std::string> shownTexts(std::size_t row) {
    std::vector<std::string> texts;
    const auto& data = list->reportView()->ayData();
    if (row < data.size())
      for (const auto& cell : *data[row]) texts.push_back(cell ? cell->text : "<nil>");
    return texts;
  }
  // A null row and a row without cells both come out empty here, so a test that cares about the
  // difference has to check the pointer itself.
  static std::vector<std::string> texts(const QZRGridRowPtr& cells) {
    std::vector<std::string> out;
    if (cells)
      for (const auto& cell : *cells) out.push_back(cell ? cell->text : "<nil>");
    return out;
  }

  // gtest builds a new fixture for each test, so the owner's records start empty every time.
  std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
};

// ---- requests -----------------------------------------------------------------------------

TEST_F(ReportListTest, RequestFieldsByAction) {
  open();
  struct Case {
    std::string action, parameter;
    int type;
    std::map<std::string, std::string> expected;
    std::vector<std::string> absent;
  };
  // The window size follows from the height of the view, so the expected MaxCount is read from the
  // list instead of being written as a number.
  const std::string window = std::to_string(list->maxcount());
  // Action 60 carries its codes in Grid together with StockIndex, while the ranking and sector
  // actions put the parameter in StockCode. The market type travels as decimal text in
  // NewMarketNo, for example 4352 as "4352", and a type of 0 is still sent as "0".
  const std::vector<Case> cases = {
      {"60", "600000,000001,600036", 0,
       {{"Grid", "600000,000001,600036"}, {"StockIndex", "1"}, {"NewMarketNo", "0"}},
       {"StockCode"}},
      {"20192", "4353", 7, {{"StockCode", "4353"}, {"NewMarketNo", "7"}}, {"Grid", "StockIndex"}},
      {"20199", "BK0001", 4352, {{"StockCode", "BK0001"}, {"NewMarketNo", "4352"}}, {"Grid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Clearing for each case makes the count below mean exactly one request for this case.
    link->clear();
    request(c.action, c.parameter, c.type);
    ASSERT_EQ(link->count(c.action), 1u);
    const auto sent = lastSent();
    // Fields that do not depend on the action. A fresh list starts at row 1 and sorts by field 0
    // in descending order, which is Direction "1".
    std::map<std::string, std::string> common = {{"StartPos", "1"},   {"MaxCount", window}, {"AccountIndex", "0"},
                                                 {"Direction", "1"},  {"DeviceType", "0"},  {"Lead", "1"}};
    for (const auto& [key, value] : common) EXPECT_EQ(sent.field(key), value) << key;
    for (const auto& [key, value] : c.expected) EXPECT_EQ(sent.field(key), value) << key;
    for (const auto& key : c.absent) EXPECT_FALSE(sent.has(key)) << key;
    // The request number is sent as text, so it is parsed back before it is compared with the
    // list's own counter.
    EXPECT_EQ(qzrNewReqno::reqnoWithString(sent.reqno()).getReqno(), list->nqzrHqReq());
  }
}

// No setStockInfo() here: onRequestData() is called directly. The parameter fields must then be
// left out altogether, not sent empty, while the market number falls back to 0.
TEST_F(ReportListTest, WithoutAStockRecordNoParameterAndMarketZero) {
  open();
  list->setReqAction("20192");
  list->onRequestData(true);
  const auto sent = lastSent();
  EXPECT_EQ(sent.field("NewMarketNo"), "0");
  EXPECT_FALSE(sent.has("StockCode"));
  EXPECT_FALSE(sent.has("Grid"));
}

// Five rows are loaded first so that the clearing can be seen. An empty code list must not leave
// the previous list on screen, nor a current row that points into it.
TEST_F(ReportListTest, AnEmptyCodeListSendsNothingAndClears) {
  open();
  loadRanking(5);
  ASSERT_EQ(list->reportView()->ayFixData().size(), 5u);
  link->clear();
  request("60", "");
  EXPECT_TRUE(link->sent().empty());
  EXPECT_TRUE(list->reportView()->ayFixData().empty());
  EXPECT_EQ(list->reportView()->curIndexRow(), -1);
  // A refresh tick sends nothing either.
  link->tick();
  EXPECT_TRUE(link->sent().empty());
}

// Two separate conditions hold a request back: an empty action, and the request flag being off.
// The second half sets a valid action first, so that the flag alone is what stops both the direct
// call and the tick.
TEST_F(ReportListTest, NoActionOrNoRequestFlagSendsNothing) {
  open();
  request("", "4353");
  EXPECT_TRUE(link->sent().empty());
  list->setReqAction("20192");
  list->setBRequest(false);
  list->onRequestData(true);
  link->tick();
  EXPECT_TRUE(link->sent().empty());
}

TEST_F(ReportListTest, TheCounterRunsFromOneTo65534) {
  open();
  list->setReqAction("20192");
  list->setPStockInfo(nullptr);
  std::vector<int> seen;
  // The counter is advanced before it is sent: starting from 65533 the first request carries
  // 65534, the next wraps to 1, and 0 is skipped.
  list->setNqzrHqReq(65533);
  for (int i = 0; i < 3; ++i) {
    list->onRequestData(true);
    seen.push_back(qzrNewReqno::reqnoWithString(lastSent().reqno()).getReqno());
  }
  EXPECT_EQ(seen, (std::vector<int>{65534, 1, 2}));
}

TEST_F(ReportListTest, RefreshTicksResendTheSameWindowAndSort) {
  open();
  loadRanking(20);
  list->setAccountIndex(2);
  list->setDirection(false);
  list->setStartindex(21);
  // The setup traffic is dropped here, so the two requests counted below come from the two ticks.
  link->clear();
  link->tick();
  link->tick();
  const auto sent = link->sentOf("20192");
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& s : sent) {
    EXPECT_EQ(s.field("StartPos"), "21");
    EXPECT_EQ(s.field("AccountIndex"), "2");
    EXPECT_EQ(s.field("Direction"), "0");
  }
  // A resend has the same content but a new number, so an answer to the first tick is stale once
  // the second has gone out.
  EXPECT_NE(sent[0].reqno(), sent[1].reqno());
}

// An answer is matched on both request number and action. The test breaks one of them at a time,
// and then shows that a matching answer still gets through, so the earlier ones were refused for
// their mismatch.
TEST_F(ReportListTest, AnAnswerToAnotherRequestOrActionIsIgnored) {
  open();
  request("20192", "4353");
  const auto first = lastSent();
  list->onRequestData(false);  // a newer request: the first one's answer is stale
  link->answerNow(first, rankingAnswer(3).fields());
  EXPECT_TRUE(list->reportView()->ayFixData().empty());
  // Same request number, another action.
  link->answer(20193, rankingAnswer(3).fields(), lastSent().reqno());
  // The answer is delivered through the main loop. Without draining it the next check would pass
  // simply because nothing had arrived yet.
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(list->reportView()->ayFixData().empty());
  answer(rankingAnswer(3));
  EXPECT_EQ(list->reportView()->ayFixData().size(), 3u);
}

// ---- paging -------------------------------------------------------------------------------

class ReportListPagingTest : public ReportListTest {
protected:
  // A list whose window is 60 rows (three screens of 20), loaded at `start` of `total`.
  void openAt(std::int64_t start, std::int64_t total) {
    // The start positions expected in these tests rest on a window of 60 rows and a step of 20,
    // which a height of 840 gives. The two assertions stop the test at once if the row layout
    // changes, instead of letting later numbers fail for no clear reason.
    open(840);
    ASSERT_EQ(list->maxcount(), 60);
    ASSERT_EQ(list->reqAdd(), 20);
    request("20192", "4353");
    // request() has already asked from row 1, so the start is changed and the list asked again.
    // The answer then belongs to the second request and its rows begin at the wanted start.
    list->setStartindex(start);
    list->onRequestData(true);
    answer(rankingAnswer(static_cast<int>(std::min<std::int64_t>(60, total)), static_cast<int>(start), total));
    link->clear();
  }
  // Moves the window and answers the request it sent; the start the grid got back.
  std::int64_t move(bool next, bool answerIt = true) {
    // The count is taken before the move because a move at either end sends nothing, and answering
    // then would reply to an older request.
    const auto before = link->count("20192");
    auto* grid = list->reportView();
    // An absent result becomes -1, which no valid start can be, as rows count from 1.
    const std::int64_t start = (next ? list->qzrGridView_pageNextAtPage(grid, 1)
                                     : list->qzrGridView_pageBackAtPage(grid, 1)).value_or(-1);
    // The reply repeats the list's current total. With another total the limits for the next move
    // would shift.
    if (answerIt && link->count("20192") > before) answer(rankingAnswer(10, static_cast<int>(start), list->valuecount()));
    return start;
  }
};

// The last window starts at total - window + 1 = 100 - 60 + 1 = 41. From 31 a full step would
// reach 51, so it is cut to 41, and a further move has nowhere to go.
TEST_F(ReportListPagingTest, NextStopsAtTheLastWindow) {
  openAt(31, 100);
  EXPECT_EQ(move(true), 41);
  EXPECT_EQ(lastSent().field("StartPos"), "41");
  EXPECT_EQ(list->reqchange(), 0) << "reset after the answer";
  EXPECT_EQ(move(true), 41);
  EXPECT_EQ(link->count("20192"), 1u) << "already at the end: nothing sent";
}

// From 31 one step back gives 11. The next would give -9 and is held at 1. The third move is
// already at 1, so two requests are sent for three moves.
TEST_F(ReportListPagingTest, BackStopsAtTheFirstRow) {
  openAt(31, 100);
  EXPECT_EQ(move(false), 11);
  EXPECT_EQ(move(false), 1);
  EXPECT_EQ(move(false), 1);
  const auto sent = link->sentOf("20192");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].field("StartPos"), "11");
  EXPECT_EQ(sent[1].field("StartPos"), "1");
}

// With 45 rows and a window of 60 the formula for the last start would give -14, so the start must
// stay at 1 and no request goes out.
TEST_F(ReportListPagingTest, ATotalBelowTheWindowKeepsStartOne) {
  openAt(1, 45);
  EXPECT_EQ(move(true), 1);
  EXPECT_TRUE(link->sent().empty());
}

// Pages are counted in steps of 20 rows, rounded up: 100 rows make 5 pages and 101 make 6. The
// current page is (start - 1) / 20 + 1, so start 41 is page 3. An empty list has 0 pages but still
// reports page 1.
TEST_F(ReportListPagingTest, PageCountAndCurrentPage) {
  struct Case {
    std::int64_t total, start, pages, page;
  };
  for (const Case& c : std::vector<Case>{{100, 1, 5, 1}, {101, 1, 6, 1}, {100, 41, 5, 3}, {100, 21, 5, 2}, {0, 1, 0, 1}}) {
    SCOPED_TRACE(c.total);
    openAt(c.start, c.total);
    EXPECT_EQ(list->pagecount(), c.pages);
    EXPECT_EQ(list->reportView()->nPageCount(), c.pages);
    EXPECT_EQ(list->reportView()->nCurPage(), c.page);
    EXPECT_EQ(list->reportView()->nValueCount(), c.total);
    EXPECT_EQ(list->reportView()->indexStarPos(), c.start);
    // Takes this case's list off the link before the next case opens its own, so that two lists
    // don't listen side by side.
    list->removeFromSuperview();
  }
}

// While a move waits for its answer, reqchange() holds the step, here 1 + 20 = 21. A second move
// in that time, even in the other direction, repeats the same start and does not add to it, so
// quick swipes can't run ahead of the data.
TEST_F(ReportListPagingTest, ASecondMoveWhilePendingAsksForTheSameWindow) {
  openAt(1, 100);
  EXPECT_EQ(move(true, false), 21);
  EXPECT_EQ(list->reqchange(), 20);
  EXPECT_EQ(move(false, false), 21) << "the pending move is requested again";
  const auto sent = link->sentOf("20192");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].field("StartPos"), "21");
  // The answer hands the grid the move and ends it.
  answer(rankingAnswer(60, 21, 100));
  EXPECT_EQ(list->reqchange(), 0);
  // The grid's own start position changes with the answer, so it keeps agreeing with the rows it
  // shows.
  EXPECT_EQ(list->reportView()->indexStarPos(), 21);
}

// A refresh goes through the same grid callbacks as a page move but with no step, so both the
// start it returns and the one it sends stay at 21.
TEST_F(ReportListPagingTest, RefreshFromTheGridResendsInPlace) {
  openAt(21, 100);
  EXPECT_EQ(list->qzrGridView_pageRefreshAtPage(list->reportView(), 1), 21);
  EXPECT_EQ(lastSent().field("StartPos"), "21");
  EXPECT_TRUE(list->bFlag());
}

// ---- sorting and answers ------------------------------------------------------------------

TEST_F(ReportListTest, TitleTapsSortWithoutMovingTheWindow) {
  open();
  loadRanking(10);
  list->setStartindex(21);
  // setTagValue() derives the tag from the title's text, and the tap handler sorts by that tag. A
  // title without it could not stand in for one the grid would pass.
  auto title = [](const std::string& text) {
    auto t = QZRGridDataTitle::make(text);
    t->setTagValue();
    return t;
  };
  struct Step {
    std::string title;
    std::string direction, accountIndex;
  };
  // Sorted descending by change % (code 0) at first.
  for (const Step& s : std::vector<Step>{{"涨幅", "0", "0"}, {"涨幅", "1", "0"}, {"总手", "1", "2"}, {"总手", "0", "2"},
                                         {"最新", "1", "8"}}) {
    SCOPED_TRACE(s.title);
    // The flag is put down before each tap so that finding it up afterwards proves the tap counts
    // as a user's request and not as a refresh.
    list->setBFlag(false);
    list->qzrGridView_didClickTitle(list->reportView(), 1, title(s.title));
    const auto sent = lastSent();
    // Tapping the sorted column reverses the order; tapping another column starts descending
    // again. So 涨幅 goes from the initial "1" to "0" and back, and 总手 then begins at "1" with field
    // 2.
    EXPECT_EQ(sent.field("Direction"), s.direction);
    EXPECT_EQ(sent.field("AccountIndex"), s.accountIndex);
    EXPECT_EQ(sent.field("StartPos"), "21");
    EXPECT_TRUE(list->bFlag());
  }
  // A menu's default order "18" sorts by the servers' change field 9: the change column is
  // the sorted one, so a tap on it turns the order round rather than starting over.
  list->setAccountIndex(9);
  // Starting ascending, the first tap must give "1". The field must also stay 9 and not turn into
  // 0, the change title's own tag, until a different column is tapped.
  list->setDirection(false);
  for (const Step& s : std::vector<Step>{{"涨幅", "1", "9"}, {"涨幅", "0", "9"}, {"总手", "1", "2"}}) {
    SCOPED_TRACE(s.title + " from field 9");
    list->qzrGridView_didClickTitle(list->reportView(), 1, title(s.title));
    EXPECT_EQ(lastSent().field("Direction"), s.direction);
    EXPECT_EQ(lastSent().field("AccountIndex"), s.accountIndex);
  }
}

// The sort mark is worked out when an answer is turned into titles, so field and direction are set
// before loading. Order 1 goes with the down arrow, 2 with the up arrow and 0 with no mark. Fields
// 0 and 9 both mark the change column.
TEST_F(ReportListTest, TitlesGetTheirTagsAndTheSortMark) {
  open();
  struct Case {
    std::int64_t accountIndex;
    bool descending;
    std::vector<std::string> texts;
    std::vector<int> orders;
  };
  const std::vector<Case> cases = {
      {2, true, {"最新", "涨幅", "总手↓"}, {0, 0, 1}},
      {2, false, {"最新", "涨幅", "总手↑"}, {0, 0, 2}},
      {0, true, {"最新", "涨幅↓", "总手"}, {0, 1, 0}},
      // The servers' change field of the menus' default order "18"/"19".
      {9, false, {"最新", "涨幅↑", "总手"}, {0, 2, 0}},
      {9, true, {"最新", "涨幅↓", "总手"}, {0, 1, 0}},
      // A field no title sorts by marks none.
      {41, true, {"最新", "涨幅", "总手"}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.accountIndex) + (c.descending ? " descending" : " ascending"));
    list->setDirection(c.descending);
    list->setAccountIndex(c.accountIndex);
    loadRanking(3);
    const auto& titles = list->reportView()->ayGridTitle().titles;
    // The answer has five titles. The name moves to the fixed part and the code is hidden, which
    // leaves three.
    ASSERT_EQ(titles.size(), 3u);
    std::vector<std::string> texts;
    std::vector<int> orders;
    for (const auto& t : titles) {
      texts.push_back(t->text);
      orders.push_back(static_cast<int>(t->order));
    }
    // The fixed title is the name; the code column is not shown.
    EXPECT_EQ(list->reportView()->ayFixTitle().titles[0]->text, "名称");
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(orders, c.orders);
    EXPECT_EQ(titles[2]->tag, 2);
  }
}

// For a code list the order asked for says little, as the rows may come back in the list's own
// order. The mark is therefore checked against the change cells themselves. In the last case "--"
// holds no number and is passed over: 1.08, -0.20, -0.85 still counts as descending.
TEST_F(ReportListTest, TheCodeListMarksTheChangeColumnOnlyWhenItsRowsAreInThatOrder) {
  open();
  struct Case {
    std::string label;
    std::vector<std::string> changes;  // the rows' 幅度 cells, in the order answered
    bool descending;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"the list's own order", {"-0.20%", "1.08%", "-0.85%"}, false, "幅度"},
      {"the list's own order, descending asked", {"-0.20%", "1.08%", "-0.85%"}, true, "幅度"},
      {"rows that came ascending", {"-0.85%", "-0.20%", "1.08%"}, false, "幅度↑"},
      {"rows that came descending", {"1.08%", "--", "-0.20%", "-0.85%"}, true, "幅度↓"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    list->setAccountIndex(9);  // the own-stock menu's order "18"
    list->setDirection(c.descending);
    ListAnswer a;
    a.titles = {"名称", "幅度", "代码"};
    for (std::size_t i = 0; i < c.changes.size(); ++i) a.rows.push_back({"股" + std::to_string(i), c.changes[i], "60000" + std::to_string(i)});
    a.total = static_cast<int>(c.changes.size());
    request(qzrReportListView::kCodeListAction, "600000,600001,600002,600003");
    answer(a);
    const auto& titles = list->reportView()->ayGridTitle().titles;
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles[0]->text, c.shown);
  }
  // A list the server sorts keeps its mark whatever its rows hold.
  list->setAccountIndex(9);
  list->setDirection(false);
  ListAnswer ranked;
  ranked.titles = {"名称", "幅度", "代码"};
  // These rows fall while ascending order is asked for, so the check used for code lists would
  // have removed the mark here.
  ranked.rows = {{"甲", "1.00%", "600000"}, {"乙", "-1.00%", "600001"}};
  ranked.total = 2;
  request("20192", "4353");
  answer(ranked);
  EXPECT_EQ(list->reportView()->ayGridTitle().titles[0]->text, "幅度↑");
}

// A name with dots is cut down to its second piece, so "A.B.C" gives "B" and "SZ.平安银行" loses its
// prefix, in the record as well as in the name cell shown. Without a name index column 0 is taken,
// and without a code index the last column. An index past the row gives an empty text, not a
// neighbouring cell.
TEST_F(ReportListTest, NamesCodesAndTheirColumns) {
  open();
  struct Case {
    std::string label;
    std::vector<std::string> titles;
    std::vector<std::string> row;
    // nullopt means the answer names no column, which is a different case from naming one that
    // does not exist.
    std::optional<std::string> nameIndex, codeIndex;
    std::string name, code;
    std::string shownFirst;
  };
  const std::vector<Case> cases = {
      {"dotted name", {"名称", "最新", "代码"}, {"A.B.C", "1.00", "600000"}, std::nullopt, std::nullopt, "B", "600000", "B"},
      {"market prefix", {"名称", "代码"}, {"SZ.平安银行", "000001"}, std::nullopt, std::nullopt, "平安银行", "000001",
       "平安银行"},
      {"no code index: last column", {"最新", "名称", "涨幅", "代码"}, {"9.00", "万科", "1%", "000002"}, "1", std::nullopt,
       "万科", "000002", "9.00"},
      {"no name index: column 0", {"名称", "代码", "最新"}, {"SH.浦发", "600000", "8.00"}, std::nullopt, "1", "浦发", "600000",
       "浦发"},
      {"indexes past the row", {"名称", "a", "b", "c", "代码"}, {"X", "1", "2", "3", "600001"}, "12", "12", "", "", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ListAnswer a;
    a.titles = c.titles;
    a.rows = {c.row};
    a.nameIndex = c.nameIndex;
    a.codeIndex = c.codeIndex;
    a.total = 1;
    request("20192", "4353");
    answer(a);
    ASSERT_EQ(list->ayStockData().size(), 1u);
    EXPECT_EQ(list->ayStockData()[0]["Name"], c.name);
    EXPECT_EQ(list->ayStockData()[0]["Code"], c.code);
    ASSERT_FALSE(shownTexts(0).empty());
    // Where the name is in column 1, the first cell shown is still the price "9.00", untouched:
    // the cut at the dot applies to the name column, not to whatever comes first.
    EXPECT_EQ(shownTexts(0)[0], c.shownFirst);
  }
}

// NewMarketNo wins when it has content, and DeviceType is used when it is empty. An empty piece
// between bars keeps its place as "0", so later types stay with their rows.
TEST_F(ReportListTest, RowTypesFromNewMarketNoOrDeviceType) {
  open();
  struct Case {
    std::string newMarketNo, deviceType;
    std::vector<std::string> types;
    std::vector<std::string> dictTypes;
  };
  const std::vector<Case> cases = {
      {"", "1|2|3", {"1", "2", "3"}, {"1", "2", "3"}},
      {"4353|4609|4352", "1|2|3", {"4353", "4609", "4352"}, {"4353", "4609", "4352"}},
      {"4353||4609", "", {"4353", "0", "4609"}, {"4353", "0", "4609"}},
      {"4353", "", {"4353"}, {"4353", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newMarketNo + "/" + c.deviceType);
    ListAnswer a = rankingAnswer(3);
    a.newMarketNo = c.newMarketNo;
    a.deviceType = c.deviceType;
    request("20192", "4353");
    answer(a);
    EXPECT_EQ(list->ayStockType(), c.types);
    ASSERT_EQ(list->ayStockData().size(), 3u);
    // The type list may be shorter than the rows. It is not padded itself, but the stock records
    // are: a single "4353" for three rows gives 4353, 0, 0.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list->ayStockData()[i]["StockType"], c.dictTypes[i]);
  }
}

// One byte per cell runs through the titles first and then row by row, with the code column
// included. With five columns, cell k of row r is at 5 + 5r + k, so the second row begins at byte
// 10 and its third cell, at 12, is past the twelve bytes given.
TEST_F(ReportListTest, ServerColoursAsFarAsTheBytesReach) {
  open();
  ListAnswer a = rankingAnswer(2);
  // Five titles, then the first row's five cells, then only two cells of the second row.
  a.colourBytes = {0xE0, 0x1C, 0x03, 0xFF, 0x00, 0xE0, 0x1C, 0xE0, 0x1C, 0x6D, 0x1C, 0xE0};
  request("20192", "4353");
  answer(a);
  const auto& rows = list->reportView()->ayData();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(list->reportView()->ayFixTitle().titles[0]->textColor, colorWithChar(static_cast<std::int8_t>(0xE0)));
  EXPECT_EQ(list->reportView()->ayGridTitle().titles[0]->textColor, colorWithChar(0x1C));
  const std::vector<std::uint8_t> firstRow = {0xE0, 0x1C, 0xE0, 0x1C};  // the code cell is grey
  // Stops before the fifth cell: the code takes up a byte in the data but does not get its colour
  // from it.
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_EQ((*rows[0])[k]->textColor, colorWithChar(static_cast<std::int8_t>(firstRow[k]))) << k;
  EXPECT_EQ((*rows[1])[0]->textColor, colorWithChar(0x1C));
  EXPECT_EQ((*rows[1])[1]->textColor, colorWithChar(static_cast<std::int8_t>(0xE0)));
  EXPECT_EQ((*rows[1])[2]->textColor, gfx::Color::white()) << "past the bytes: the default colour";
  EXPECT_EQ((*rows[1])[3]->textColor, gfx::Color::white());
}

// The total and the row contents are handled separately. Without the binary part the rows and
// titles are dropped, yet the total is still passed to the grid, and the owner is told once with a
// row count of 0.
TEST_F(ReportListTest, WithoutColourDataNothingIsShownButCountsAreTaken) {
  open();
  ListAnswer a = rankingAnswer(5, 1, 77);
  a.withBinData = false;
  request("20192", "4353");
  answer(a);
  EXPECT_TRUE(list->reportView()->ayFixData().empty());
  EXPECT_TRUE(list->reportView()->ayFixTitle().titles.empty());
  EXPECT_TRUE(list->reportView()->ayGridTitle().titles.empty());
  EXPECT_TRUE(list->ayStockData().empty());
  EXPECT_EQ(list->valuecount(), 77);
  EXPECT_EQ(list->reportView()->nValueCount(), 77);
  ASSERT_EQ(owner->allData.size(), 1u);
  EXPECT_EQ(owner->allData[0].first, 0u);
}

TEST_F(ReportListTest, TheSectorIndexRowGoesToTheOwner) {
  open();
  // Report type 5 makes the list treat the first answer row as the sector's own index: it is
  // handed to the owner and taken out of the rows shown, while the type list keeps its entry.
  list->setNReportType(5);
  ListAnswer a = rankingAnswer(3);
  a.rows[0][0] = "银行板块";
  a.newMarketNo = "4352|4353|4609";
  a.extra = {{"Price", "12"}, {"Volume", ""}, {"ContactID", "3"}};
  request("20199", "BK0001");
  answer(a);
  ASSERT_EQ(owner->sectorInfos.size(), 1u);
  const auto& info = owner->sectorInfos[0];
  EXPECT_EQ(owner->senders[0], nullptr);
  EXPECT_EQ(info.titles.size(), 5u);
  ASSERT_EQ(info.cells.size(), 5u);
  EXPECT_EQ(info.cells[0]->text, "银行板块");
  EXPECT_EQ(info.stockType, "4352");
  EXPECT_EQ(info.counts, (std::vector<std::string>{"12", "3"})) << "the empty Volume is left out";
  // Two rows shown; their types are the entries after the index row's.
  ASSERT_EQ(list->reportView()->ayData().size(), 2u);
  EXPECT_EQ(list->ayStockData()[0]["StockType"], "4353");
  // Shown row 0 is the second answer row, so its type is read one place further on, at index 1,
  // giving 4353 and not the index row's 4352.
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 0, 1, list->reportView()->ayData()[0].get());
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->stockType(), 4353);
  EXPECT_EQ(owner->chosen[0]->stockCode(), "600002");
  // The last shown row's type lies beyond the list: no type.
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 2, 1, list->reportView()->ayData()[1].get());
  EXPECT_EQ(owner->chosen.back()->stockType(), 0);
}

// The owner gets the number of rows and the flag that tells a first load from a refresh. A refresh
// is reported too, so the owner can't take each call as a new list.
TEST_F(ReportListTest, TheOwnerSeesEveryAnswerWithTheFirstFlag) {
  open();
  loadRanking(4);
  list->onRequestData(false);
  answer(rankingAnswer(4));
  ASSERT_EQ(owner->allData.size(), 2u);
  EXPECT_EQ(owner->allData[0], std::make_pair(std::size_t{4}, true));
  EXPECT_EQ(owner->allData[1].first, 4u);
}

TEST_F(ReportListTest, ARowChosenGoesToTheOwner) {
  open();
  loadRanking(3);
  const auto& rows = list->reportView()->ayData();
  // The third argument is the number of taps. A single tap with a real row makes a choice; two
  // taps or a null row are ignored, and each is tried on its own first so that the one record at
  // the end must come from the last call.
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 1, 2, rows[1].get());
  EXPECT_TRUE(owner->chosen.empty()) << "a double tap is not a choice";
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 1, 1, nullptr);
  EXPECT_TRUE(owner->chosen.empty());
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 1, 1, rows[1].get());
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->stockName(), "股票2");
  EXPECT_EQ(owner->chosen[0]->stockCode(), "600002");
  EXPECT_EQ(owner->chosen[0]->stockType(), 4353);
}

// ---- error and empty answers --------------------------------------------------------------

TEST_F(ReportListTest, AnErrorAnswerShowsItsMessageAndStopsTheRefresh) {
  open();
  loadRanking(5);
  request("20192", "4353");
  link->answerNow(lastSent(), {{"ErrorNo", "-3"}, {"ErrorMessage", "服务器忙"}});
  ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
  EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "服务器忙");
  EXPECT_TRUE(list->reqAction().empty());
  EXPECT_TRUE(list->reportView()->ayFixData().empty());
  link->clear();
  link->tick();
  EXPECT_TRUE(link->sent().empty());
  // The host asks again: answered and shown.
  request("20192", "4353");
  answer(rankingAnswer(4));
  EXPECT_EQ(list->reportView()->ayFixData().size(), 4u);
}

TEST_F(ReportListTest, AnErrorNumberWithoutMessageIsANormalAnswer) {
  open();
  request("20192", "4353");
  auto fields = rankingAnswer(2).fields();
  // Relies on fields() putting ErrorNo first; the rest of the answer stays a normal one. A
  // negative number counts as an error when a message comes with it.
  fields[0] = {"ErrorNo", "-1"};
  link->answerNow(lastSent(), fields);
  EXPECT_EQ(list->reportView()->ayFixData().size(), 2u);
  EXPECT_EQ(list->reqAction(), "20192");
}

// An answer without rows or error is treated as the end of the list: besides emptying the action
// it also turns the request flag off.
TEST_F(ReportListTest, AnEmptyAnswerShowsBox4660AndLeavesTheLinkUntilAskedAgain) {
  open();
  loadRanking(5);
  request("20192", "4353");
  link->answerNow(lastSent(), {{"ErrorNo", "0"}, {"MaxCount", "0"}});
  ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
  const auto box = QZRUIMessageBox::openBoxes().back();
  EXPECT_EQ(box->m_nsContent(), "查无相应的排名数据!");
  EXPECT_EQ(box->tag(), 4660);
  EXPECT_EQ(box->m_nType(), 1);
  EXPECT_TRUE(list->reportView()->ayFixData().empty());
  EXPECT_FALSE(list->bRequest());
  EXPECT_TRUE(list->reqAction().empty());
  link->clear();
  link->tick();
  EXPECT_TRUE(link->sent().empty()) << "off the link: no refresh";

  // A new list asked for with YES (a new menu entry, an own-stock change) is answered.
  request("60", "600000,000001");
  // The request flag was off, and onRequestData(true) alone would send nothing in that state.
  // Going through request() is enough to lift it.
  ASSERT_EQ(link->count("60"), 1u);
  answer(rankingAnswer(2));
  EXPECT_EQ(list->reportView()->ayFixData().size(), 2u);
  // And the refresh runs again.
  link->clear();
  link->tick();
  // Exactly one request per tick also shows that coming back to the link did not sign the list up
  // twice.
  EXPECT_EQ(link->count("60"), 1u);
}

// ---- stepping and the tool bar ------------------------------------------------------------

TEST_F(ReportListTest, SteppingWrapsAndCarriesTheRowType) {
  open();
  ListAnswer a = rankingAnswer(3);
  a.newMarketNo = "4353|4609";  // the third row has no type
  request("20192", "4353");
  answer(a);
  list->setCurrentIndex(0);
  EXPECT_EQ(texts(list->qzrGetCurrent()), (std::vector<std::string>{"股票1", "4353", "600001"}));
  EXPECT_EQ(texts(list->qzrGetNextStock()), (std::vector<std::string>{"股票2", "4609", "600002"}));
  EXPECT_EQ(texts(list->qzrGetNextStock()), (std::vector<std::string>{"股票3", "600003"})) << "beyond the types";
  EXPECT_EQ(texts(list->qzrGetNextStock()), (std::vector<std::string>{"股票1", "4353", "600001"})) << "wraps";
  EXPECT_EQ(texts(list->qzrGetPreStock()), (std::vector<std::string>{"股票3", "600003"})) << "wraps back";
  // Even with no current row the call gives back a stock, and it moves the grid to that row as
  // well.
  list->setCurrentIndex(-1);
  EXPECT_EQ(texts(list->qzrGetCurStock()), (std::vector<std::string>{"股票3", "600003"}));
  EXPECT_EQ(list->reportView()->curIndexRow(), 2);
}

// The type for shown row r is looked up at r + 1, then at r, and is left out if both are past the
// list. Row 2 with "1|2|3" thus gets "3", while a tap on that index gives type 0, as the sector
// test above expects.
TEST_F(ReportListTest, SteppingInASectorListSkipsTheIndexType) {
  open();
  list->setNReportType(5);
  struct Case {
    std::string types;
    std::int64_t row;
    std::vector<std::string> expected;
  };
  // Shown rows 0..2 (answer rows 2..4); ayStockType[0] is the index row's.
  const std::vector<Case> cases = {
      {"1|2|3|4", 0, {"股票2", "2", "600002"}},
      {"1|2|3|4", 2, {"股票4", "4", "600004"}},
      {"1|2|3", 2, {"股票4", "3", "600004"}} /* r + 1 beyond: ayStockType[r] */,
      {"1|2", 2, {"股票4", "600004"}} /* r beyond: no type cell */,
      {"1||3|4", 0, {"股票2", "0", "600002"}} /* an empty piece reads "0" */,
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types + " row " + std::to_string(c.row));
    ListAnswer a = rankingAnswer(4);
    a.newMarketNo = c.types;
    request("20199", "BK0001");
    answer(a);
    list->setCurrentIndex(c.row);
    // Shown row 0 holds the second answer row, hence code 600002 for r = 0 and 600004 for r = 2.
    EXPECT_EQ(texts(list->qzrGetCurrent()), c.expected);
  }
}

TEST_F(ReportListTest, SteppingWithoutRows) {
  open();
  EXPECT_TRUE(texts(list->qzrGetNextStock()).empty());
  // The result is an empty row and not null, so a detail page may look at its size without a null
  // check first.
  EXPECT_NE(list->qzrGetNextStock(), nullptr);
}

TEST_F(ReportListTest, Tag3701SendsTheCurrentStockToTheHub) {
  struct Sent {
    int64_t id;
    std::shared_ptr<qzrStockInfo> stock;
    bool lNil;
  };
  std::vector<Sent> sent;
  // The stock travels in the first parameter and the second must stay empty. Returning true marks
  // the message as handled.
  qzrPageHub::setOnMsg([&](int64_t id, const sys::Param& w, const sys::Param& l) {
    sent.push_back({id, w.asObject<qzrStockInfo>(), l.isNone()});
    return true;
  });
  open();
  ListAnswer a = rankingAnswer(3);
  a.newMarketNo = "4353|4609";
  request("20192", "4353");
  answer(a);
  auto button = ui::View::create();
  button->setTag(3702);
  // Another tag returns false, so the caller can offer the button elsewhere. Tag 3701 returns true
  // even when there is no row to send.
  EXPECT_FALSE(list->OnToolbarMenuClick(button.get()));
  button->setTag(3701);
  list->setCurrentIndex(-1);
  EXPECT_TRUE(list->OnToolbarMenuClick(button.get())) << "no current row: nothing sent";
  EXPECT_TRUE(sent.empty());
  list->setCurrentIndex(1);
  EXPECT_TRUE(list->OnToolbarMenuClick(button.get()));
  // Row 2 has no entry in the two types given, so its stepping row has two cells. The stock sent
  // must carry type 0, not the code read as a number.
  list->setCurrentIndex(2);
  EXPECT_TRUE(list->OnToolbarMenuClick(button.get()));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, 3701);
  ASSERT_TRUE(sent[0].stock);
  EXPECT_EQ(sent[0].stock->stockCode(), "600002");
  EXPECT_EQ(sent[0].stock->stockName(), "股票2");
  EXPECT_EQ(sent[0].stock->stockType(), 4609);
  EXPECT_TRUE(sent[0].lNil);
  ASSERT_TRUE(sent[1].stock);
  EXPECT_EQ(sent[1].stock->stockCode(), "600003");
  EXPECT_EQ(sent[1].stock->stockType(), 0) << "a row without a type: the code is not read as one";
  // The handler refers to the local vector above, so it is taken out of the hub before that vector
  // goes away.
  qzrPageHub::setOnMsg({});
}

// ---- tablet ------------------------------------------------------------------------------

// Stands in for the tablet quote page, which reports its state by name.
class TabletQuotePageStandIn : public sys::Object, public qzrHqBaseViewDelegate {
public:
  // Must match the name that the tests register and hook below, since that is how the page is
  // recognised.
  std::string className() const override { return "QZRUIReportViewController"; }
  // With 1 the page counts as showing a stock, so the first row gets chosen; with 0 it does not.
  // Tests change it between loads.
  int64_t state = 1;
};

// Three things must come together for the choice: a tablet, an owner recognised as the quote page,
// and its state being 1. The test adds them step by step, so each missing one is seen to leave the
// row at -1.
TEST_F(ReportListTest, OnATabletTheFirstRowIsChosenWhenTheQuotePageShowsAStock) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto page = std::make_shared<TabletQuotePageStandIn>();
  open();
  list->setQzrdelegate(page);
  // Without the class registered the owner is not the quote page.
  sys::ClassRegistry::shared().remove("QZRUIReportViewController");
  loadRanking(3);
  EXPECT_EQ(list->reportView()->curIndexRow(), -1);
  // On a tablet an answer puts the first flag down again even when no row is chosen. On a phone it
  // stays up.
  EXPECT_FALSE(list->bFlag());

  sys::ClassRegistry::shared().add("QZRUIReportViewController", nullptr, "QZRUIBaseViewController");
  // The hook reads the state from the page at the time of the call, so the loop can switch it
  // without hooking again.
  sys::Hooks::add<TabletQuotePageStandIn>("QZRUIReportViewController", "nCurTranseType",
                                          [](TabletQuotePageStandIn& p) { return sys::Param(p.state); });
  for (int64_t state : {0, 1}) {
    SCOPED_TRACE(state);
    page->state = state;
    loadRanking(3);
    EXPECT_EQ(list->reportView()->curIndexRow(), state == 1 ? 0 : -1);
    EXPECT_FALSE(list->bFlag());
    // A refresh answer (not user-driven) changes nothing.
    list->setCurrentIndex(2);
    // Asks as a refresh, with the flag false. If this chose a row too, each tick would pull the
    // user back to the first row.
    list->onRequestData(false);
    answer(rankingAnswer(3));
    EXPECT_EQ(list->reportView()->curIndexRow(), 2);
  }
}

// The stock the tablet quote page shows beside the list keeps its row when the list is asked
// for again: the same code (blanks aside) and, where both say one, the same market type;
// otherwise the first row.
TEST_F(ReportListTest, OnATabletTheShownStocksRowIsChosenWhenTheListHoldsIt) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto page = std::make_shared<TabletQuotePageStandIn>();
  open();
  list->setQzrdelegate(page);
  sys::ClassRegistry::shared().add("QZRUIReportViewController", nullptr, "QZRUIBaseViewController");
  sys::Hooks::add<TabletQuotePageStandIn>("QZRUIReportViewController", "nCurTranseType",
                                          [](TabletQuotePageStandIn& p) { return sys::Param(p.state); });
  struct Case {
    const char* code;  // nullptr: no stock shown
    int32_t type;
    int64_t row;
  };
  // The 4609 case follows one that left row 2 chosen, so its result of 0 is a new choice and not a
  // leftover.
  for (const Case& c : {Case{nullptr, 0, 0}, Case{"600002", 4353, 1}, Case{"600003", 0, 2}, Case{" 600003 ", 4353, 2},
                        Case{"600002", 4609, 0}, Case{"999999", 4353, 0}}) {
    SCOPED_TRACE(c.code ? c.code : "none");
    std::shared_ptr<qzrStockInfo> shown;
    if (c.code) {
      shown = qzrStockInfo::create();
      shown->setStockCode(c.code);
      shown->setStockType(c.type);
    }
    // Set before loading, because the row is picked while the answer is handled.
    list->setShownStock(shown);
    loadRanking(3);
    EXPECT_EQ(list->reportView()->curIndexRow(), c.row);
  }
}

TEST_F(ReportListTest, OnAPhoneTheFirstFlagStays) {
  open();
  loadRanking(3);
  EXPECT_TRUE(list->bFlag());
  EXPECT_EQ(list->reportView()->curIndexRow(), -1);
}

// Stepping on a tablet selects the row in the grid, and the grid reports that like a tap. The
// owner is therefore told of a choice as a result of qzrGetNextStock(), and code in the owner must
// expect this.
TEST_F(ReportListTest, TabletSteppingSelectsTheRow) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  open();
  loadRanking(3);
  list->setCurrentIndex(0);
  list->qzrGetNextStock();
  ASSERT_FALSE(owner->chosen.empty()) << "the grid reports the selected row";
  EXPECT_EQ(owner->chosen.back()->stockCode(), "600002");
}

TEST_F(ReportListTest, DrawsItsFrameOnlyOnATablet) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    ui::Device::current().setIdiom(idiom);
    auto view = qzrReportListView::create(gfx::Rect(0, 0, 300, 200));
    gfx::RecordingContext context;
    // Drawing is called directly on a recording context, so the check needs no window: no recorded
    // operations on a phone, at least one on a tablet.
    view->drawRect(context, view->bounds());
    EXPECT_EQ(context.ops().empty(), idiom == ui::Idiom::Phone);
    view->removeFromSuperview();
  }
}

// ---- the owner protocol and lifetime ------------------------------------------------------

TEST_F(ReportListTest, GestureQueriesAreReportedToTheOwner) {
  open();
  // Two recognizers are used so that the pointer check shows which one is passed on, namely the
  // first. The answer is true whether or not the owner can be told.
  ui::PanGestureRecognizer mine, other;
  EXPECT_EQ(list->gestureRecognizerShouldRecognizeSimultaneously(mine, other), true);
  ASSERT_EQ(owner->moves.size(), 1u);
  EXPECT_EQ(owner->moves[0], &mine);
  // An owner without the list protocol is simply not told.
  auto plain = std::make_shared<qzrHqBaseViewDelegate>();
  list->setQzrdelegate(plain);
  EXPECT_EQ(list->gestureRecognizerShouldRecognizeSimultaneously(mine, other), true);
  EXPECT_EQ(owner->moves.size(), 1u);
}

// Once it has left its superview and the fixture has let go of it, nothing else may keep the list
// alive, neither the link nor its own grid. A strong reference back to the list would make the
// weak pointer check fail.
TEST_F(ReportListTest, AListRemovedFromItsSuperviewLeavesTheLinkAndIsFreed) {
  open();
  loadRanking(3);
  std::weak_ptr<qzrReportListView> weak = list;
  EXPECT_GT(qzrMoblieStockComm::getSharehqInstance()->listenerCount(), 0u);
  // Compared as a difference, since other listeners may be signed up on the shared link.
  const auto listeners = qzrMoblieStockComm::getSharehqInstance()->listenerCount();
  list->removeFromSuperview();
  EXPECT_EQ(qzrMoblieStockComm::getSharehqInstance()->listenerCount(), listeners - 1);
  list.reset();
  EXPECT_TRUE(weak.expired());
  link->clear();
  link->tick();
  EXPECT_TRUE(link->sent().empty());
}

// The grid decides how many rows to ask for; the list copies that count as its window and pages by
// a third of it.
TEST_F(ReportListTest, SetUpReadsTheWindowFromTheGrid) {
  open(480);
  const auto first = list->maxcount();
  EXPECT_GT(first, 0);
  EXPECT_EQ(list->reqAdd(), first / 3);
  EXPECT_EQ(list->maxcount(), list->reportView()->rowCount());
  // A new report type makes the grid size its window again at the next layout.
  list->setNReportType(5);
  // A row count of 0 means the grid has not been sized yet. The new size comes with setFrame(),
  // and at half the height the window must be smaller than the first one.
  EXPECT_EQ(list->reportView()->rowCount(), 0);
  EXPECT_EQ(list->reportView()->nReportType(), 5);
  list->setFrame(gfx::Rect(0, 0, 320, 240));
  EXPECT_LT(list->maxcount(), first);
  EXPECT_EQ(list->reportView()->frame(), gfx::Rect(0, 0, 320, 240));
  list->setFixRowCount(1);
  EXPECT_EQ(list->reportView()->fixRowCount(), 1);
  list->setNsBackColor("1");
  EXPECT_EQ(list->reportView()->nsBackBg(), "1");
  EXPECT_EQ(list->nsBackColor(), "1");
  // One fixed column holds the name, and the grid is told that the rows include a code. The split
  // of titles and cells checked in the tests above depends on these two settings.
  EXPECT_EQ(list->reportView()->fixColCount(), 1);
  EXPECT_TRUE(list->reportView()->haveCode());
}

}  // namespace
