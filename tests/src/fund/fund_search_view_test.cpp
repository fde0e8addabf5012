// The fund query list: the catalogue (action, fixed title, extra fields and the one-page
// ids for every id), the answers (column fallbacks, the can-cancel column, titles, Grid0,
// the row filter, colours, hidden columns, first-row selection, outdated answers, the
// risk-level box) and the paging arithmetic, on a fake trading link.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "fund/qzr_fund_query_catalogue.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund_fixture.h"
#include "fund_search_host.h"
#include "platform/sys/main_loop.h"

namespace {

using fundtest::FundTest;
using qzrtest::AnswerFields;

// Works without the simulator: the link records what the lists send, and the test itself hands
// back each answer. Every field of an answer can thus be chosen, and answers can be given late or
// out of order.
class FundSearchTest : public FundTest {
protected:
  // Nothing is sent here; a test calls OnRequestData when it is ready. The frame matters, because
  // the number of rows that fit sets the window: with the default frame 4010 asks for 33 rows and
  // moves by 11.
  std::shared_ptr<qzrUIFundSearchView> makeList(int64_t id, gfx::Rect frame = gfx::Rect(0, 0, 320, 480)) {
    auto view = std::make_shared<qzrUIFundSearchView>();
    view->setNMsgType(id);
    view->setFrame(frame);
    window_->addSubview(view);
    return view;
  }
  // Sends the query and answers it with the fields (Grid as given).
  void answerQuery(qzrUIFundSearchView& view, AnswerFields fields) {
    // Clearing the link first makes this query the only one recorded, so a second request sent by
    // mistake would fail the size check. ErrorNo "0" is put in front of the given fields to mark
    // success.
    link_->clear();
    view.OnRequestData();
    const auto sent = link_->sent();
    ASSERT_EQ(sent.size(), 1u);
    fields.insert(fields.begin(), {"ErrorNo", "0"});
    link_->answerNow(sent.back(), fields);
  }
  static std::vector<std::string> texts(const QZRGridRowPtr& row) {
    std::vector<std::string> out;
    if (row)
      for (const auto& cell : *row) out.push_back(cell ? cell->text : "<null>");
    return out;
  }
  static std::vector<std::string> titles(const qzrUIFundSearchView& view) {
    std::vector<std::string> out;
    for (const auto& t : view.aytitle()) out.push_back(t->text);
    return out;
  }
};

// ---- the catalogue, written out by hand: id, action ("-" none), fixed title ("-" none)

const char* const kCatalogue = R"(
3822 117 -
4007 134 委托查询
4008 157 委托撤单
4009 145 基金查询
4010 136 历史成交
4011 137 持仓基金
4012 149 开户基金
4013 154 基金开户
4015 137 分红设置
4020 135 历史委托
4023 553 已定投查询
4025 556 -
4027 554 -
4030 558 -
4038 616 基金定投
4043 154 基金公司
4044 635 LOF当日成交
4045 636 LOF历史委托
4046 637 LOF当日委托
4047 637 LOF撤单
4048 189 基金客户风险等级
4052 356 理财撤单
4053 355 理财份额查询
4054 356 理财当日委托查询
4055 137 基金转换
4056 191 评测可购买基金
4057 553 基金定投
4059 553 -
4063 352 产品代码查询
4064 634 LOF历史成交
4065 639 当日成交
4066 664 -
4067 665 -
4068 10213 -
4348 522 查撤委托
14040 522 查撤委托
12342 117 -
12742 553 -
12800 157 委托撤单
12801 134 委托查询
12802 137 持仓基金
12804 637 委托撤单
12805 637 -
12806 593 查撤委托
12822 635 -
12823 149 开户基金
12824 145 基金查询
12825 154 基金公司
12828 189 基金客户风险等级
12830 6020 -
12840 135 历史委托
12841 136 历史成交
12842 530 现金保留额度
12843 541 客户参与状态
13440 157 委托撤单
13450 677 日版综合查询
13451 678 周版综合查询
13461 6016 -
13462 6015 -
13463 6015 -
13464 6017 -
19014 536 -
19016 536 -
19051 581 -
19052 571 -
19053 137 -
19100 530 查询状态
19101 530 -
19102 530 -
19103 536 预约取款撤单
50005 593 查撤委托
50068 157 委托撤单
50069 137 持仓基金
50070 674 资产净比
50071 134 委托查询
50072 135 历史委托
50073 136 委托确认
50105 637 委托撤单
50106 637 查询委托
50107 635 查询成交
50122 - -
50123 - -
50124 - -
50132 - -
50125 134 委托查询
50126 157 委托撤单
50128 136 历史成交
50129 137 持仓产品
50133 137 分红设置
50135 10 青岚客户账号查询
50137 135 历史委托
50206 530 查询状态
50207 536 -
50208 536 -
50209 536 -
)";

// The extra fields by id (every other id adds none).
const std::map<int64_t, std::map<std::string, std::string>> kExtras = {
    {4008, {{"Direction", "1"}}},  {4052, {{"Direction", "1"}}},  {12800, {{"Direction", "1"}}},
    {13440, {{"Direction", "1"}}}, {50068, {{"Direction", "1"}}}, {50105, {{"Direction", "1"}}},
    {50126, {{"Direction", "1"}}}, {13462, {{"OPERATION", "0"}}}, {13463, {{"OPERATION", "1"}}},
    {19051, {{"Account", "6222001"}}}, {19052, {{"FUNDCODE", ""}, {"JJDJGSDM", ""}}},
    {50135, {{"Account", "6222001"}, {"password", "card-pass"}}},
};

// These IDs ask for 200 rows at once and do not page, whatever the height of the grid.
const std::set<int64_t> kOnePage = {50122, 50123, 50124, 50125, 50126, 50128, 50129, 50132, 50133, 50137};

TEST_F(FundSearchTest, EveryCatalogueIdSendsItsActionWithItsFieldsAndHasItsTitle) {
  // Card 19051 sends the account and 50135 both account and password, and only when they are set,
  // so they are given before the table is walked.
  QZRAppObj::setCardAccount("6222001");
  QZRAppObj::setCardPassword("card-pass");
  std::istringstream lines(kCatalogue);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // The table's text begins with a line break, so its first line is empty and has to be passed
    // over.
    if (line.empty()) continue;
    std::istringstream in(line);
    int64_t id;
    std::string action, title;
    in >> id >> action >> title;
    SCOPED_TRACE(line);
    ++count;
    EXPECT_EQ(qzrFundQueryTitle(id), title == "-" ? "" : title);
    // Checked for every ID, including those without an action, which leave the loop early below.
    EXPECT_EQ(qzrFundQueryIsOnePage(id), kOnePage.count(id) == 1);
    auto view = makeList(id);
    link_->clear();
    view->OnRequestData();
    const auto sent = link_->sent();
    if (action == "-") {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, action);
    EXPECT_EQ(view->reqAction(), action);
    std::map<std::string, std::string> expected = {{"StartPos", "0"}};
    // A one-page ID asks for 200 rows; any other asks for as many as its grid shows.
    expected["MaxCount"] = kOnePage.count(id) ? "200" : std::to_string(view->pGridView()->rowCount());
    if (auto it = kExtras.find(id); it != kExtras.end())
      for (const auto& [k, v] : it->second) expected[k] = v;
    // The whole maps are compared, so a field too many fails just like a missing or wrong one.
    EXPECT_EQ(fundtest::ownFields(sent[0]), expected);
    if (kOnePage.count(id)) {
      EXPECT_EQ(view->nMaxCount(), 200);
      EXPECT_EQ(view->pGridView()->nPageCount(), 0);
    }
  }
  // A catalogue row can hold several IDs, so they are added up row by row. This catches an ID
  // added to the catalogue but not to the table above.
  std::size_t ids = 0;
  for (const auto& row : qzrFundQueryCatalogue()) ids += row.ids.size();
  EXPECT_EQ(count, static_cast<int>(ids)) << "the hand-written table and the catalogue list the same ids";
}

TEST_F(FundSearchTest, ConfiguredEtfWithdrawActionAndCardFieldsOnlyWhenGiven) {
  QZRCSystermConfig::getShareClass()->setEtfWithdrawAction("7020");
  // Both ETF withdraw IDs normally send 522, and the configured number must replace it for each of
  // them.
  for (int64_t id : {4348, 14040}) {
    auto view = makeList(id);
    view->OnRequestData();
    EXPECT_EQ(link_->sent().back().action, "7020");
  }
  // No card handed over: neither field.
  for (int64_t id : {19051, 50135}) {
    auto view = makeList(id);
    view->OnRequestData();
    EXPECT_FALSE(link_->sent().back().has("Account")) << id;
    EXPECT_FALSE(link_->sent().back().has("password")) << id;
  }
}

TEST_F(FundSearchTest, FilterFieldsDatesAndAnIdOutsideTheCatalogue) {
  auto view = makeList(4068);
  view->setNsJJGSDM("80");
  view->setNsJJName("青岚");
  view->OnRequestData();
  auto request = link_->last("10213");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("jjgsdm"), "80");
  EXPECT_EQ(request->field("jjmc"), "青岚");
  // A filter that was not set is left out of the request altogether and is not sent as an empty
  // field.
  for (const char* empty : {"jjdm", "jjtype", "jjstate", "BeginDate", "EndDate"}) EXPECT_FALSE(request->has(empty)) << empty;

  auto dated = makeList(4010);
  dated->setNsBeginDate("20261101");
  dated->setNsEndDate("20261130");
  dated->OnRequestData();
  EXPECT_EQ(link_->last("136")->field("BeginDate"), "20261101");
  EXPECT_EQ(link_->last("136")->field("EndDate"), "20261130");

  // An ID that the catalogue lacks must send nothing and leave the list empty.
  link_->clear();
  auto unknown = makeList(4999);
  unknown->OnRequestData();
  EXPECT_TRUE(link_->sent().empty());
  EXPECT_EQ(unknown->reqAction(), "");
  EXPECT_TRUE(unknown->pGridView()->ayData().empty());
}

TEST_F(FundSearchTest, TheCounterRunsToTheLimitThenStartsAgain) {
  auto view = makeList(4007);
  // One below the limit, so the first query reaches 65534 and the next one starts again at 1, not
  // at 0.
  view->setNqzrReqNo(65533);
  view->OnRequestData();
  EXPECT_EQ(view->nqzrReqNo(), 65534);
  view->OnRequestData();
  EXPECT_EQ(view->nqzrReqNo(), 1);
}

// ---- answers

TEST_F(FundSearchTest, ColumnIndexesTakeTheFirstFieldOrTheSecond) {
  struct Case {
    AnswerFields fields;
    int64_t code, company, date;
  };
  // The first name wins if it holds a usable index, and "0" counts as one. With "-1" or an empty
  // text the second name is read: JJDMINDEX "-1" and FundCodeIndex "3" give 3. If neither yields
  // an index the result is -1.
  const std::vector<Case> cases = {
      {{{"JJDMINDEX", "2"}, {"FundCodeIndex", "3"}}, 2, -1, -1},
      {{{"JJDMINDEX", "-1"}, {"FundCodeIndex", "3"}}, 3, -1, -1},
      {{{"JJDMINDEX", ""}, {"FundCodeIndex", "4"}}, 4, -1, -1},
      {{{"FundCodeIndex", ""}}, -1, -1, -1},
      {{{"JJGSDMINDEX", "5"}, {"ORDERDATEINDEX", "6"}}, -1, 5, 6},
      {{{"JJGSDM", "0"}, {"JJGSDMINDEX", "5"}, {"DATEINDEX", "1"}, {"ORDERDATEINDEX", "6"}}, -1, 0, 1},
  };
  for (const auto& c : cases) {
    auto view = makeList(4011);
    AnswerFields fields = c.fields;
    // In a grid, rows are separated by a line break and cells by a bar; in this first window, row
    // 0 holds the titles.
    fields.push_back({"Grid", "代码|名称\r\n000001|青岚成长"});
    answerQuery(*view, fields);
    EXPECT_EQ(view->columns().nStockCodeIndex, c.code);
    EXPECT_EQ(view->columns().nJJGSDM, c.company);
    EXPECT_EQ(view->columns().nDateIndex, c.date);
  }
}

TEST_F(FundSearchTest, TheCanCancelColumnShowsYesOrNoExceptOn4027) {
  // "N", "0", "FALSE" and the text for not cancellable become no. Everything else here becomes
  // yes, even an empty cell and "2".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"N", "否"}, {"不可撤", "否"}, {"", "是"}, {"0", "否"}, {"1", "是"}, {"Y", "是"}, {"FALSE", "否"}, {"2", "是"}};
  for (const auto& [cell, shown] : cases) {
    SCOPED_TRACE(cell);
    for (int64_t id : {4008, 4027}) {
      auto view = makeList(id);
      // DrawIndex names column 1 as the one to translate. The bar at the end of the row must not
      // produce a third cell, which the size check below confirms.
      answerQuery(*view, {{"DrawIndex", "1"}, {"MaxCount", "1"}, {"Grid", "代码|可撤\r\n000001|" + cell + "|"}});
      ASSERT_EQ(view->pGridView()->ayData().size(), 1u);
      const auto row = texts(view->pGridView()->ayData()[0]);
      ASSERT_EQ(row.size(), 2u);
      EXPECT_EQ(row[1], id == 4027 ? cell : shown);
    }
  }
}

TEST_F(FundSearchTest, TitlesComeOnlyWithTheFirstWindowAndGrid0StandsInForAnEmptyGrid) {
  auto view = makeList(4007);
  answerQuery(*view, {{"MaxCount", "40"}, {"Grid", "代码|名称\r\n000001|甲\r\n000002|乙"}});
  EXPECT_EQ(titles(*view), (std::vector<std::string>{"代码", "名称"}));
  EXPECT_EQ(view->pGridView()->ayData().size(), 2u);
  // A later window: row 0 is data, the titles stay.
  view->setNStartIndex(12);
  // The start was set to 12, so this counts as a later window: both rows are data and the earlier
  // titles have to survive.
  answerQuery(*view, {{"MaxCount", "40"}, {"Grid", "000012|丙\r\n000013|丁"}});
  EXPECT_EQ(titles(*view), (std::vector<std::string>{"代码", "名称"}));
  ASSERT_EQ(view->pGridView()->ayData().size(), 2u);
  EXPECT_EQ(texts(view->pGridView()->ayData()[0])[0], "000012");
  // Back at the start with only Grid0.
  view->setNStartIndex(0);
  // Grid is missing here and Grid0 is read in its place. As the start is 0 again, its first row
  // replaces the titles.
  answerQuery(*view, {{"MaxCount", "1"}, {"Grid0", "基金|份额\r\n000003|100"}});
  EXPECT_EQ(titles(*view), (std::vector<std::string>{"基金", "份额"}));
  ASSERT_EQ(view->pGridView()->ayData().size(), 1u);
  // No rows at all: list and titles empty.
  answerQuery(*view, {{"MaxCount", "0"}});
  EXPECT_TRUE(view->aytitle().empty());
  EXPECT_TRUE(view->pGridView()->ayData().empty());
}

TEST_F(FundSearchTest, OnePageIdsDropRowsOutsideTheConfiguredProductCodes) {
  // The codes are prefixes joined by "&": 500001 matches 50 and 600002 matches 60, while 000001
  // and the row without a code are dropped.
  QZRCSystermConfig::getShareClass()->setNsFundCode("50&60");
  auto view = makeList(50129);
  answerQuery(*view, {{"JJDMINDEX", "0"}, {"Grid", "代码|名称\r\n500001|甲\r\n000001|乙\r\n600002|丙\r\n|丁"}});
  std::vector<std::string> codes;
  for (const auto& row : view->pGridView()->ayData()) codes.push_back(texts(row)[0]);
  EXPECT_EQ(codes, (std::vector<std::string>{"500001", "600002"}));
  EXPECT_EQ(view->nStartIndex(), 0);
  EXPECT_EQ(view->pGridView()->nReqPage(), 0);
  // Other ids keep every row.
  auto other = makeList(4011);
  answerQuery(*other, {{"JJDMINDEX", "0"}, {"Grid", "代码|名称\r\n500001|甲\r\n000001|乙"}});
  EXPECT_EQ(other->pGridView()->ayData().size(), 2u);
}

TEST_F(FundSearchTest, ColoursFollowTheSkinAndTheBackgroundStyle) {
  struct Case {
    bool dark;
    const char* style;  // nullptr: as the view chose it
    gfx::Color title, cell;
  };
  // The title follows the skin, while the cell follows the grid's background style. The last case
  // separates the two: a light skin with style "0" gives a black title over white cells.
  const std::vector<Case> cases = {
      {true, nullptr, gfx::Color::white(), gfx::Color::white()},
      {false, nullptr, gfx::Color::black(), gfx::Color::black()},
      {false, "0", gfx::Color::black(), gfx::Color::white()},
  };
  for (const auto& c : cases) {
    // The skin must be set before the list is made, because the view picks its background style
    // from it. A style given by the test must in turn be set before the answer, since the cells
    // get their colour when the rows are built.
    qzrSetBlackTitle(c.dark);
    auto view = makeList(4011);
    EXPECT_EQ(view->pGridView()->nsBackBg(), c.dark ? "0" : "1");
    if (c.style) view->pGridView()->setNsBackBg(c.style);
    answerQuery(*view, {{"Grid", "代码\r\n000001"}});
    ASSERT_EQ(view->aytitle().size(), 1u);
    EXPECT_EQ(view->aytitle()[0]->textColor, c.title);
    ASSERT_EQ(view->pGridView()->ayData().size(), 1u);
    EXPECT_EQ((*view->pGridView()->ayData()[0])[0]->textColor, c.cell);
  }
}

TEST_F(FundSearchTest, PageValuesHiddenColumnsAndTheFirstRowSelection) {
  auto view = makeList(4010);
  ASSERT_EQ(view->nMaxCount(), 33);
  ASSERT_EQ(view->reqAdd(), 11);
  // A start of 23 makes this a later window, so the single row of the answer is data and not
  // titles.
  view->setNStartIndex(23);
  answerQuery(*view, {{"MaxCount", "100"}, {"HideSegmentIndex", "3"}, {"Grid", "1|2|3|4"}});
  const auto& grid = *view->pGridView();
  EXPECT_EQ(grid.nValueCount(), 100);
  EXPECT_EQ(grid.nPageCount(), 10);  // ceil(300 / 33)
  EXPECT_EQ(grid.nCurPage(), 3);     // ceil(23 / 11)
  EXPECT_EQ(grid.indexStarPos(), 23);
  // The answer has four columns and hides from index 3 on, which leaves three.
  EXPECT_EQ(grid.nMaxColNum(), 3);
  EXPECT_EQ(grid.curIndexRow(), -1);

  QZRCSystermConfig::getShareClass()->setBSelectFirstRow(true);
  // The first-row selection is reported to the delegate, so a host page is needed to record it; a
  // bare list would show only the selected index.
  auto host = std::make_shared<fundtest::FundSearchTestHost>();
  host->setNMsgType(4007);
  current()->pushViewController(host, false);
  sys::MainLoop::shared().drain();
  ASSERT_TRUE(host->list());
  link_->answerNow(*link_->last("134"), {{"ErrorNo", "0"}, {"JJDMINDEX", "0"}, {"MaxCount", "2"},
                                         {"Grid", "代码|名称\r\n000001|甲\r\n000002|乙"}});
  EXPECT_EQ(host->list()->pGridView()->curIndexRow(), 0);
  ASSERT_EQ(host->selected.size(), 1u);
  EXPECT_EQ(host->selected[0].cells[0], "000001");
  // The column index comes from JJDMINDEX in the answer and is passed on to the delegate with the
  // row.
  EXPECT_EQ(host->selected[0].codeIndex, 0);
}

TEST_F(FundSearchTest, AnOlderRequestsAnswerIsIgnored) {
  auto view = makeList(4007);
  view->OnRequestData();
  // A copy is kept, as the second query becomes the last one on the link under the same action.
  const auto first = *link_->last("134");
  view->OnRequestData();
  // The answer to the first query arrives when a newer one is already out, so neither its rows nor
  // its titles may be taken.
  link_->answerNow(first, {{"ErrorNo", "0"}, {"Grid", "代码\r\n000001"}});
  EXPECT_TRUE(view->pGridView()->ayData().empty());
  EXPECT_TRUE(view->aytitle().empty());
  link_->answerNow(*link_->last("134"), {{"ErrorNo", "0"}, {"Grid", "代码\r\n000001"}});
  EXPECT_EQ(view->pGridView()->ayData().size(), 1u);
}

TEST_F(FundSearchTest, AFailedAnswerShowsItsMessageAndKeepsTheRows) {
  auto view = makeList(4007);
  answerQuery(*view, {{"Grid", "代码\r\n000001"}});
  view->OnRequestData();
  // An ErrorNo other than "0" marks failure. Only the message may appear; the row from the earlier
  // answer stays in view.
  link_->answerNow(*link_->last("134"), {{"ErrorNo", "-1"}, {"ErrorMessage", "查询失败"}});
  EXPECT_EQ(shownMessage(), "查询失败");
  EXPECT_EQ(view->pGridView()->ayData().size(), 1u);
}

TEST_F(FundSearchTest, TheRiskLevelShowsInABoxWhoseOkClosesThePage) {
  for (int64_t id : {4048, 12828}) {
    SCOPED_TRACE(id);
    auto host = std::make_shared<fundtest::FundSearchTestHost>();
    host->setNMsgType(id);
    current()->pushViewController(host, false);
    sys::MainLoop::shared().drain();
    ASSERT_EQ(current()->topViewController(), host.get());
    // The answer brings a grid with one row, yet for these IDs only the message counts, and the
    // list must remain empty.
    link_->answerNow(*link_->last("189"), {{"ErrorNo", "0"}, {"ErrorMessage", "您的风险等级为:稳健型"},
                                           {"Grid", "风险名称|风险等级\r\n稳健型|2"}});
    EXPECT_EQ(shownMessage(), "您的风险等级为:稳健型");
    EXPECT_TRUE(host->list()->pGridView()->ayData().empty());
    EXPECT_TRUE(host->list()->aytitle().empty());
    ASSERT_TRUE(answerMessage(0));
    sys::MainLoop::shared().drain();
    EXPECT_NE(current()->topViewController(), host.get());
  }
}

// ---- paging

TEST_F(FundSearchTest, PagingMovesTheStartAndResendsTheSameStartWhileAMoveIsInFlight) {
  // A move counts from row 1 even if the start is 0: 1 + 11 gives 12, and going back from 12 gives
  // 0 again. The end limits it: from 60 the next start would be 71, but the last full window
  // starts at 100 - 33 + 1 = 68, so the change is 8. A total of 20 fits one window and does not
  // move.
  struct Case {
    const char* name;
    int64_t start;
    bool next;
    int64_t total;
    int64_t newStart, change;
  };
  // Window 33 rows, step 11.
  const std::vector<Case> cases = {
      {"back from the start", 0, false, 100, 0, 0},
      {"back from row 1", 1, false, 100, 0, 0},
      {"back to the first window", 12, false, 100, 0, -11},
      {"back from the middle", 34, false, 100, 23, -11},
      {"next from the start", 0, true, 100, 12, 11},
      {"next from the middle", 23, true, 100, 34, 11},
      {"next beyond the end", 60, true, 100, 68, 8},
      {"next in a short list", 0, true, 20, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeList(4010);
    view->setNStartIndex(c.start);
    view->setValuecount(c.total);
    link_->clear();
    const auto start = c.next ? view->qzrGridView_pageNextAtPage(view->pGridView().get(), 1)
                              : view->qzrGridView_pageBackAtPage(view->pGridView().get(), 1);
    EXPECT_EQ(start, c.newStart);
    EXPECT_EQ(view->reqchange(), c.change);
    // A move that leads nowhere still sends one query, with the unchanged start.
    ASSERT_EQ(link_->count("136"), 1u);
    EXPECT_EQ(link_->last("136")->field("StartPos"), std::to_string(c.newStart));
    if (c.change == 0) continue;
    // A second move before the answer: the same start again.
    const auto again = c.next ? view->qzrGridView_pageNextAtPage(view->pGridView().get(), 1)
                              : view->qzrGridView_pageBackAtPage(view->pGridView().get(), 1);
    // While reqchange is not 0, another tap must not add a further step. It sends the same start
    // once more, so quick taps do not skip rows.
    EXPECT_EQ(again, c.newStart);
    ASSERT_EQ(link_->count("136"), 2u);
    EXPECT_EQ(link_->last("136")->field("StartPos"), std::to_string(c.newStart));
    // The answer hands the move to the grid and ends it.
    link_->answerNow(*link_->last("136"), {{"ErrorNo", "0"}, {"MaxCount", std::to_string(c.total)}, {"Grid", "a|b"}});
    EXPECT_EQ(view->reqchange(), 0);
    // The grid counts its rows from 1, so a start of 0 is handed to it as 1; other starts are
    // passed on as they are.
    EXPECT_EQ(view->pGridView()->indexStarPos(), c.newStart == 0 ? 1 : c.newStart);
  }
}

TEST_F(FundSearchTest, AOnePageIdStaysAtTheStart) {
  auto view = makeList(50125);
  answerQuery(*view, {{"MaxCount", "500"}, {"Grid", "代码\r\n000001"}});
  // The total of 500 is larger than the window of 200, so an ordinary list would move on here. A
  // one-page ID keeps its start at 0 and asks again for 200 rows.
  view->qzrGridView_pageNextAtPage(view->pGridView().get(), 1);
  link_->answerNow(*link_->last("134"), {{"ErrorNo", "0"}, {"MaxCount", "500"}, {"Grid", "000200"}});
  EXPECT_EQ(view->nStartIndex(), 0);
  EXPECT_EQ(link_->last("134")->field("MaxCount"), "200");
}

}  // namespace
