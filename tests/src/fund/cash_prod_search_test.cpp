// The cash-product signing list (QZRFundSearchCashProd): only 4027 asks (554), with the
// paging fields; its one-field indexes; white titles and cells and the can-cancel column as
// sent; paging without waiting for a move in flight and without the lower clamp; answers of
// other actions and older requests left alone; the double tap's detail and the tool bar.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "fund/qzr_fund_search_cash_prod.h"
#include "fund_fixture.h"
#include "platform/gfx/color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/main_loop.h"

namespace {

using fundtest::FundTest;
using qzrtest::AnswerFields;

// Puts a signing list into the fixture's window and plays the server for it. The tests send with
// OnRequestData() or a paging call, then answer the newest request.
class CashProdSearchTest : public FundTest {
protected:
  std::shared_ptr<QZRFundSearchCashProd> makeList(int64_t id) {
    // Made through the registry, so the test fails if the class is not registered under this name,
    // even though the type itself compiles.
    auto made = sys::ClassRegistry::shared().create("QZRFundSearchCashProd");
    auto view = std::dynamic_pointer_cast<QZRFundSearchCashProd>(made);
    EXPECT_TRUE(view) << "registered under its name";
    if (!view) return nullptr;
    // The ID has to be set before the first request, since it decides whether there is an action
    // to send.
    view->setNMsgType(id);
    view->setFrame(gfx::Rect(0, 0, 320, 480));
    window_->addSubview(view);
    return view;
  }
  // Answers the view's last request.
  void answer(AnswerFields fields) {
    // The fields are taken by value, so the success code can be put in front without changing the
    // caller's list.
    fields.insert(fields.begin(), {"ErrorNo", "0"});
    // Needs at least one sent request: back() on an empty list is undefined.
    link_->answerNow(link_->sent().back(), fields);
  }
  // Gives each column index a different number, so a mixed-up field shows in the test. JJDMINDEX
  // has to stay first, because a test removes it by position. FundCodeIndex is 7, beyond the six
  // columns used, so reading it by mistake would be noticed.
  static AnswerFields list(const std::string& grid, const std::string& total = "2") {
    return {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"DrawIndex", "2"},   {"CURRENTSET", "3"},
            {"DATEINDEX", "4"}, {"JJGSDM", "5"},    {"FundCodeIndex", "7"}, {"MaxCount", total},
            {"Grid", grid}};
  }
  static std::vector<std::string> texts(const QZRGridRowPtr& row) {
    std::vector<std::string> out;
    for (const auto& cell : *row) out.push_back(cell->text);
    return out;
  }
};

TEST_F(CashProdSearchTest, Only4027AsksForTheSignings) {
  // For these IDs the action stays empty, and without an action nothing is sent.
  for (int64_t id : {4026, 4030, 4007, 0}) {
    SCOPED_TRACE(id);
    auto view = makeList(id);
    link_->clear();
    view->OnRequestData();
    EXPECT_TRUE(link_->sent().empty());
    EXPECT_EQ(view->reqAction(), "");
  }
  auto view = makeList(4027);
  view->setNsBeginDate("20261201");
  link_->clear();
  view->OnRequestData();
  ASSERT_EQ(link_->sent().size(), 1u);
  EXPECT_EQ(link_->sent()[0].action, "554");
  // The size asked for is the number of rows the grid holds, and a new list starts at 0.
  EXPECT_EQ(fundtest::ownFields(link_->sent()[0]),
            (std::map<std::string, std::string>{{"MaxCount", std::to_string(view->pGridView()->rowCount())},
                                                {"StartPos", "0"},
                                                {"BeginDate", "20261201"}}));
  // Another id afterwards keeps the action.
  view->setNMsgType(4030);
  // The action is remembered from the 4027 request. A new list with 4030 has an empty one, as the
  // loop above shows.
  EXPECT_EQ(view->GetReqAction(4030), "554");
}

TEST_F(CashProdSearchTest, RowsKeepTheirTextInWhiteAndIndexesComeFromOneFieldEach) {
  auto view = makeList(4027);
  view->OnRequestData();
  // Cells end with a bar and lines with \r\n. The first line holds the titles, so three lines make
  // two rows.
  answer(list("代码|名称|状态|保留|日期|公司|\r\n000009|青岚货币A|不可撤|10000.00|20261201|80|\r\n000019|现金宝|0|0.00|20261202|80|"));
  const auto& rows = view->pGridView()->ayData();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(texts(rows[0]), (std::vector<std::string>{"000009", "青岚货币A", "不可撤", "10000.00", "20261201", "80"}));
  EXPECT_EQ(texts(rows[1])[2], "0") << "no yes/no column";
  for (const auto& row : rows)
    for (const auto& cell : *row) EXPECT_EQ(cell->textColor, gfx::Color::white());
  ASSERT_EQ(view->aytitle().size(), 6u);
  for (const auto& title : view->aytitle()) EXPECT_EQ(title->textColor, gfx::Color::white());
  // Each index comes from the field the answer names for it. Those for which the answer has no
  // field are -1.
  EXPECT_EQ(view->nStockCodeIndex, 0);
  EXPECT_EQ(view->nDrawIndex, 2);
  EXPECT_EQ(view->nCURRENTSET, 3);
  EXPECT_EQ(view->nDateIndex, 4);
  EXPECT_EQ(view->nJJGSDM, 5);
  EXPECT_EQ(view->nJJGSMC, -1);
  EXPECT_EQ(view->nCONTACTINDEX, -1);

  // Without JJDMINDEX the code index stays -1: FundCodeIndex is no fallback here.
  view->OnRequestData();
  AnswerFields noCode = list("代码|\r\n000009|");
  // Removes JJDMINDEX, the first entry of list(). The earlier answer had set the index to 0, so
  // the -1 below also shows that an old value does not survive a new answer.
  noCode.erase(noCode.begin());
  answer(noCode);
  EXPECT_EQ(view->nStockCodeIndex, -1);
}

TEST_F(CashProdSearchTest, AnswersOfOtherActionsAndOlderRequestsLeaveTheListAlone) {
  auto view = makeList(4027);
  view->OnRequestData();
  answer(list("代码|名称|\r\n000009|青岚货币A|"));
  ASSERT_EQ(view->pGridView()->ayData().size(), 1u);
  view->OnRequestData();
  // A copy, because the next request is added to the same list and could move its entries.
  const auto older = link_->sent().back();
  view->OnRequestData();
  link_->answerNow(older, {{"ErrorNo", "0"}, {"Grid", "代码|\r\n111111|\r\n222222|"}});
  EXPECT_EQ(view->pGridView()->ayData().size(), 1u) << "an older request";
  // The request number is the newest one, so it is the action 141 alone that gets this answer
  // refused. Its two rows would have changed the count of 1.
  link_->answer(141, list("代码|\r\n111111|\r\n222222|"), link_->sent().back().reqno());
  sys::MainLoop::shared().drain();
  EXPECT_EQ(view->pGridView()->ayData().size(), 1u) << "a cancel answer";
  link_->answerNow(link_->sent().back(), {{"ErrorNo", "-1"}, {"ErrorMessage", "查询失败"}});
  EXPECT_EQ(view->pGridView()->ayData().size(), 1u) << "a failure";
}

TEST_F(CashProdSearchTest, PagingMovesAtOnceFromTheStartAsItStands) {
  auto view = makeList(4027);
  view->setReqAdd(5);
  view->OnRequestData();
  answer(list("代码|\r\n000009|", "1000"));
  const int64_t window = view->nMaxCount();
  auto grid = view->pGridView().get();
  // The moves run on from each other with no answer in between: 0, 5, 10, 5, 0, 0. The start
  // therefore moves when the request is sent. The change is the difference actually made, so going
  // back from 0 gives 0 and not -5.
  struct Step {
    const char* name;
    int move;  // -1 back, 0 refresh, 1 next
    int64_t start, change;
  } steps[] = {
      {"back from 0 stays at 0", -1, 0, 0},
      {"next", 1, 5, 5},
      {"next again before the answer", 1, 10, 5},
      {"back one step", -1, 5, -5},
      {"back from 5 goes to 0", -1, 0, -5},
      {"refresh", 0, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    link_->clear();
    std::optional<int64_t> start;
    if (s.move < 0) start = view->qzrGridView_pageBackAtPage(grid, 0);
    else if (s.move > 0) start = view->qzrGridView_pageNextAtPage(grid, 0);
    else start = view->qzrGridView_pageRefreshAtPage(grid, 0);
    EXPECT_EQ(start, s.start);
    EXPECT_EQ(view->reqchange(), s.change);
    ASSERT_EQ(link_->sent().size(), 1u);
    EXPECT_EQ(fundtest::ownFields(link_->sent()[0])["StartPos"], std::to_string(s.start));
  }
  // Next beyond the end: the last full window.
  view->setNStartIndex(998);
  // A step of 5 from 998 would give 1003, past the total of 1000. With a window of 20 the start
  // becomes 981, and 981 to 1000 are the last twenty rows.
  EXPECT_EQ(view->qzrGridView_pageNextAtPage(grid, 0), 1000 - window + 1);
  // From 1 back: 0 with the change -1 (no clamp of the start to 1).
  view->setNStartIndex(1);
  // A step back gives 1 - 5 = -4, which is raised to 0, and the change is then 0 - 1 = -1.
  EXPECT_EQ(view->qzrGridView_pageBackAtPage(grid, 0), 0);
  EXPECT_EQ(view->reqchange(), -1);
}

TEST_F(CashProdSearchTest, TheToolBarAsksAgainAndOpensTheDetail) {
  auto view = makeList(4027);
  auto tool = std::make_shared<ui::View>();
  link_->clear();
  tool->setTag(6802);
  // The return value tells whether the tag was handled: 6802 sends the request again, while 6801
  // and 6807 are left to others.
  EXPECT_TRUE(view->OnToolbarMenuClick(tool.get()));
  EXPECT_EQ(link_->sent().size(), 1u);
  tool->setTag(6801);
  EXPECT_FALSE(view->OnToolbarMenuClick(tool.get()));
  tool->setTag(6807);
  EXPECT_FALSE(view->OnToolbarMenuClick(tool.get()));
  tool->setTag(6808);
  EXPECT_TRUE(view->OnToolbarMenuClick(tool.get())) << "the detail of no row is done at once";
}

}  // namespace
