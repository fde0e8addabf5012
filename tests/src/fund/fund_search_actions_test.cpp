// The fund query list's row actions and cancels: the hub message, record or dictionary of
// every tool-bar tag (with the hub replaced by a recorder, and once through the real hub to
// the plan and dividend pages), the cancel checks, the fields of the five cancels, the row
// captured when the confirmation is shown, and the cancel answers.
#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund_search_host.h"
#include "fund_fixture.h"
#include "hub_harness.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"

namespace {

using fundtest::FundTest;
using qzrtest::AnswerFields;

// One hub message as recordHub saw it. Both parameters are held as the text describeParam makes of
// them, such as "stock:000001" or "int:0", so a test compares plain strings and needs no access to
// the objects that were sent.
struct Recorded {
  int64_t id;
  std::string w, l;
};

// Fixture for the list view alone, without a page around it. listWith makes and fills a view,
// press stands for a tap on its tool bar, and the outcome is read from recorded_ for hub messages
// or from link_ for requests.
class FundSearchActionTest : public FundTest {
protected:
  void TearDown() override {
    // The recorder captures this and is set through a static function, so it has to be taken off
    // before the fixture goes away.
    qzrPageHub::setOnMsg(nullptr);
    FundTest::TearDown();
  }
  // The hub's messages go to recorded_ instead.
  void recordHub() {
    // The parameters are described while the call runs, so changes made to a record or dictionary
    // afterwards do not reach the recorded text. Returning true reports the message as handled.
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      recorded_.push_back({id, hubtest::describeParam(w), hubtest::describeParam(l)});
      return true;
    });
  }
  // A list of the page id answered with the index fields and rows, row 0 selected.
  std::shared_ptr<qzrUIFundSearchView> listWith(int64_t id, AnswerFields fields, const std::string& rows) {
    auto view = std::make_shared<qzrUIFundSearchView>();
    // The page id is set before answerList sends the query, because the request's action depends
    // on it: 4008 queries with 157, for example.
    view->setNMsgType(id);
    view->setFrame(gfx::Rect(0, 0, 320, 480));
    window_->addSubview(view);
    answerList(*view, std::move(fields), rows);
    return view;
  }
  // Makes the view send its query and answers the newest request. It can be called again on the
  // same view to act as a refresh, with new columns and rows. It returns void because ASSERT needs
  // that; a failure leaves this helper but does not stop the calling test.
  void answerList(qzrUIFundSearchView& view, AnswerFields fields, const std::string& rows) {
    link_->clear();
    view.OnRequestData();
    auto request = link_->sent();
    ASSERT_FALSE(request.empty());
    fields.insert(fields.begin(), {"ErrorNo", "0"});
    fields.push_back({"MaxCount", "1"});
    // The first line of Grid holds the titles and the rows follow it, so ayData()[0] is the first
    // line of rows and not the title line.
    fields.push_back({"Grid", "titles\r\n" + rows});
    link_->answerNow(request.back(), fields);
    // The tool-bar actions work on the selected row, so one is selected here, and a refresh
    // selects row 0 again. With an empty answer there is nothing to select.
    if (!view.pGridView()->ayData().empty()) view.pGridView()->setCurIndexRow(0);
    // The query is dropped from the log, so what a test later finds in link_ was sent after the
    // list was filled.
    link_->clear();
  }
  // Returns what the view's handler returns: true for a tag it took, false for one left to others.
  // The button exists just for the call and carries nothing but the tag.
  static bool press(qzrUIFundSearchView& view, long tag) {
    ui::View button;
    button.setTag(tag);
    return view.OnToolbarMenuClick(&button);
  }
  // Appends a session of kind 0 and makes it the current one. The index is taken after the push:
  // with one session already there, the size becomes 2 and the index 1.
  void setSession(const std::string& fundAccount) {
    auto session = std::make_shared<qzrJYLoginInfo>();
    session->setNsFundAccount(fundAccount);
    qzrJYLoginInfo::sessionsOfKind(0).push_back(session);
    qzrJYLoginInfo::setCurrentIndex(0, static_cast<int64_t>(qzrJYLoginInfo::sessionsOfKind(0).size()) - 1);
  }

  // Messages in the order they were sent. Tests that send more than once clear it between steps.
  std::vector<Recorded> recorded_;
};

// Every column a row action reads.
const AnswerFields kWideColumns = {
    {"JJDMINDEX", "0"},       {"JJMCINDEX", "1"},      {"JJGSDM", "2"},         {"JJGSMC", "3"},
    {"JJKYINDEX", "4"},       {"EXPDATEINDEX", "5"},   {"DATEINDEX", "6"},      {"SendSNIndex", "7"},
    {"SNoIndex", "8"},        {"KGZQIndex", "9"},      {"KGRQIndex", "10"},     {"BeginDateIndex", "11"},
    {"EndDateIndex", "12"},   {"TZJEIndex", "13"},     {"TZYTIndex", "14"},     {"PRODUCTTYPEINDEX", "15"},
    {"CURRENTSET", "16"}};
// Seventeen cells, matching indexes 0 to 16 of kWideColumns. A changed position in one has to be
// changed in the other: JJGSDM is "2", so it reads the third cell, "80".
const char* const kWideRow = "000001|青岚成长|80|青岚基金|100.00|20271231|20261215|S1|N1|月|15|20260101|20271231|500.00|养老|1|现金分红";

// Expected text of the dictionary for 4024 and 4039. The whole string is compared, so the spelling
// of the keys and their sorted order count: qzrENTRUSTDATE stands before qzrEndDate because
// capitals sort first.
const char* const kPlanDict =
    R"({"qzrBeginDate":"20260101","qzrENTRUSTDATE":"20261215","qzrEndDate":"20271231","qzrJJDM":"000001","qzrJJGSDM":"80",)"
    R"("qzrJJGSMC":"青岚基金","qzrJJMC":"青岚成长","qzrKKRQ":"15","qzrKKZQ":"月","qzrSENDSN":"S1","qzrSNO":"N1",)"
    R"("qzrTZJE":"500.00","qzrTZYT":"养老"})";
// Expected text for 4060 and 12741. Unlike kPlanDict it carries ProductType from cell 15, spells
// the key qzrSendSN instead of qzrSENDSN, and has neither qzrENTRUSTDATE nor qzrSNO.
const char* const kPlanChangeDict =
    R"({"ProductType":"1","qzrBeginDate":"20260101","qzrEndDate":"20271231","qzrJJDM":"000001","qzrJJGSDM":"80",)"
    R"("qzrJJGSMC":"青岚基金","qzrJJMC":"青岚成长","qzrKKRQ":"15","qzrKKZQ":"月","qzrSendSN":"S1","qzrTZJE":"500.00",)"
    R"("qzrTZYT":"养老"})";

TEST_F(FundSearchActionTest, EveryTagSendsItsHubMessageWithTheRowsRecordOrDictionary) {
  // One press: the page the list belongs to, the tag, the handler's return value and the messages
  // expected in order. An empty list means that nothing may be sent, whether or not the tag is
  // handled.
  struct Case {
    int64_t page;
    long tag;
    bool handled;
    std::vector<Recorded> sent;
  };
  const std::string stock = "stock:000001";
  // The tag and the message id can differ: on 4011 both 4001 and 12710 send 4001, and 6812 sends
  // 4035. The page matters too: 6801 sends 12844 on 12842, 12845 on 12843 and no message on 4011.
  // The 4021 dictionary takes its values from cells 0, 2 and 4 of the wide row.
  const std::vector<Case> cases = {
      {4011, 4001, true, {{4001, stock, "int:0"}}},
      {4011, 12710, true, {{4001, stock, "int:0"}}},
      {4011, 4002, true, {{4002, stock, "int:0"}}},
      {4011, 4003, true, {{4003, stock, "int:0"}}},
      {4011, 12712, true, {{12712, stock, "int:0"}}},
      {4011, 50123, true, {{50123, stock, "int:0"}}},
      {4011, 50124, true, {{50124, stock, "int:0"}}},
      {4011, 4021, true, {{4021, R"(dict:{"qzrJJDM":"000001","qzrJJGSDM":"80","qzrJJKY":"100.00"})", "int:0"}}},
      {4011, 12714, true, {{4021, R"(dict:{"qzrJJDM":"000001","qzrJJGSDM":"80","qzrJJKY":"100.00"})", "int:0"}}},
      {4023, 4024, true, {{4024, std::string("dict:") + kPlanDict, "int:0"}}},
      {4023, 4039, true, {{4039, std::string("dict:") + kPlanDict, "int:0"}}},
      {4023, 4058, true, {{4058, "-", "int:0"}}},
      {4023, 12740, true, {{12740, "-", "int:0"}}},
      {4023, 4060, true, {{4060, std::string("dict:") + kPlanChangeDict, "int:0"}}},
      {4023, 12741, true, {{12741, std::string("dict:") + kPlanChangeDict, "int:0"}}},
      {4011, 6812, true, {{4035, stock, "text:现金分红"}}},
      {4011, 6801, true, {}},
      {12842, 6801, true,
       {{12844, R"(dict:{"qzrExpDate":"20271231","qzrJJDM":"000001","qzrJJGSDM":"80","qzrJJMC":"青岚成长"})", "int:0"}}},
      {12843, 6801, true, {{12845, R"(dict:{"qzrJJDM":"000001","qzrJJMC":"青岚成长"})", "int:0"}}},
      {4011, 9999, false, {}},
  };
  recordHub();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " tag " + std::to_string(c.tag));
    // Each case gets a new view, so nothing an earlier tag did to a view carries over.
    auto view = listWith(c.page, kWideColumns, kWideRow);
    recorded_.clear();
    EXPECT_EQ(press(*view, c.tag), c.handled);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(recorded_.size(), c.sent.size());
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      EXPECT_EQ(recorded_[i].id, c.sent[i].id);
      EXPECT_EQ(recorded_[i].w, c.sent[i].w);
      EXPECT_EQ(recorded_[i].l, c.sent[i].l);
    }
  }
}

TEST_F(FundSearchActionTest, RowsWithoutWhatAnActionNeedsDoNothing) {
  recordHub();
  // 6801 on 12842 without a name column: NO, so the page's own handling runs.
  auto noName = listWith(12842, {{"JJDMINDEX", "0"}}, "000001|x");
  EXPECT_FALSE(press(*noName, 6801));
  // A one-cell row: the order tags send nothing.
  auto oneCell = listWith(4011, {{"JJDMINDEX", "0"}}, "000001");
  // The tag still counts as handled although the row is too short to order from, so true here does
  // not mean that a message went out.
  EXPECT_TRUE(press(*oneCell, 4001));
  // No selected row.
  auto none = listWith(4011, kWideColumns, kWideRow);
  // Undoes the selection made by listWith.
  none->pGridView()->setCurIndexRow(-1);
  EXPECT_TRUE(press(*none, 4021));
  EXPECT_TRUE(press(*none, 6812));
  // Nothing clears recorded_ in this test, so this covers the four presses together.
  EXPECT_TRUE(recorded_.empty());
}

TEST_F(FundSearchActionTest, PreviousAndNextPageOnATabletAndStepTheDetailOnAPhone) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    // The device kind is set before the view is made.
    usePad(pad);
    auto view = listWith(4011, kWideColumns, kWideRow);
    // Both tags return false on either device, so the return value does not tell whether a page
    // was asked for; the count of requests does. On a tablet the two presses send two 137 queries
    // in total, on a phone none.
    EXPECT_FALSE(press(*view, 6810));
    EXPECT_FALSE(press(*view, 6809));
    EXPECT_EQ(link_->count("137"), pad ? 2u : 0u);
  }
}

TEST_F(FundSearchActionTest, PlanAndDividendActionsReachTheirPagesThroughTheHub) {
  // No recorder is set here, so messages take the hub's real path and end at recording pages
  // registered under these two class names. Those note the calls made on them.
  hubtest::registerPages({"QZRUIFundDTKHVC", "qzrUIFundFHVC"});
  auto view = listWith(4023, kWideColumns, kWideRow);
  EXPECT_TRUE(press(*view, 4024));
  // The page is looked up after the main loop has run its pending work.
  sys::MainLoop::shared().drain();
  auto plan = pageOf("QZRUIFundDTKHVC");
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->called("setPDefaultDateDict:"));
  EXPECT_EQ(hubtest::describeParam(plan->last("setPDefaultDateDict:")->at(0)), std::string("dict:") + kPlanDict);

  auto holdings = listWith(4011, kWideColumns, kWideRow);
  // Set after the plan step, so sent_ holds the dividend message alone.
  recordSentMessages();
  EXPECT_TRUE(press(*holdings, 6812));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 4035);
  EXPECT_EQ(sent_[0].w, "stock:000001");
  EXPECT_EQ(sent_[0].l, "text:现金分红");
  sys::MainLoop::shared().drain();
  auto dividend = pageOf("qzrUIFundFHVC");
  ASSERT_TRUE(dividend);
  // The page receives the id of the message, 4035, and not the tag 6812 that was pressed.
  EXPECT_EQ(dividend->intOf("setNMsgType:"), 4035);
  // The record reached the page while the message was on its way (the page keeps it; the
  // recording page only notes the call).
  EXPECT_TRUE(dividend->called("setPStock:"));
}

// ---- row taps

TEST_F(FundSearchActionTest, TheBrandsSixCellRowsOrderTheirFundOnADoubleTap) {
  // The main title selects the brand whose six-cell rows can be ordered by tapping. It is set
  // before the lists are made and tapped.
  QZRCSystermConfig::getShareClass()->setStrMainTitle("澄岭宝利通");
  const AnswerFields columns = {{"JJDMINDEX", "0"}};
  // Cell 5 "0": the purchase (12711) through the hub.
  recordHub();
  auto purchase = listWith(4063, columns, "500002|青岚理财二号|1.0150|2|82|0");
  // The arguments after the grid are the row index and the number of taps, followed by the row's
  // data. The sixth cell, "0" here, decides what the tap does.
  purchase->qzrGridView_didSelectRowAtIndex(purchase->pGridView().get(), 0, 2, purchase->pGridView()->ayData()[0].get());
  ASSERT_EQ(recorded_.size(), 1u);
  EXPECT_EQ(recorded_[0].id, 12711);
  EXPECT_EQ(recorded_[0].w, "stock:500002");
  // The purchase also leaves the grid with a blue background.
  EXPECT_EQ(purchase->pGridView()->backgroundColor(), gfx::Color::blue());
  // Any other cell 5: nothing.
  recorded_.clear();
  auto other = listWith(4063, columns, "500002|青岚理财二号|1.0150|2|82|7");
  other->qzrGridView_didSelectRowAtIndex(other->pGridView().get(), 0, 2, other->pGridView()->ayData()[0].get());
  EXPECT_TRUE(recorded_.empty());
  // A single tap on 12830 does the same; a row without the order kind goes to the host.
  auto single = listWith(12830, columns, "500002|青岚理财二号|1.0150|2|82|0");
  single->qzrGridView_didSelectRowAtIndex(single->pGridView().get(), 0, 1, single->pGridView()->ayData()[0].get());
  ASSERT_EQ(recorded_.size(), 1u);
  EXPECT_EQ(recorded_[0].id, 12711);
  // With the recorder off, the next tap can open a real page, which is then looked for among the
  // shown pages.
  qzrPageHub::setOnMsg(nullptr);

  // Cell 5 "1": the subscription (12710) straight through the hub's fund handler.
  auto subscribe = listWith(4063, columns, "500001|青岚理财一号|1.0000|2|82|1");
  subscribe->qzrGridView_didSelectRowAtIndex(subscribe->pGridView().get(), 0, 2,
                                             subscribe->pGridView()->ayData()[0].get());
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nMsgType(), 12710);
  ASSERT_TRUE(pages[0]->pFundTradeRGSG());
  EXPECT_EQ(pages[0]->pFundTradeRGSG()->CurStockCode(), "500001");
}

TEST_F(FundSearchActionTest, ADoubleTapOpensTheRowDetailAndASingleTapGoesToTheHost) {
  recordHub();
  // Five cells, or another brand: the row detail (a page of its own through 6808, or the
  // view over the grid).
  auto view = listWith(4011, kWideColumns, kWideRow);
  view->qzrGridView_didSelectRowAtIndex(view->pGridView().get(), 0, 2, view->pGridView()->ayData()[0].get());
  // Either form of the detail is accepted: the first message being 6808, or a detail view held by
  // the list.
  const bool detailPage = !recorded_.empty() && recorded_[0].id == 6808;
  EXPECT_TRUE(detailPage || view->detailView());
  qzrPageHub::setOnMsg(nullptr);

  auto host = std::make_shared<fundtest::FundSearchTestHost>();
  host->setNMsgType(12830);
  // The host's own list sends the 6020 query once the page is pushed and the loop has run. The
  // next step dereferences that request, so the drain has to come first.
  current()->pushViewController(host, false);
  sys::MainLoop::shared().drain();
  link_->answerNow(*link_->last("6020"), {{"ErrorNo", "0"}, {"JJDMINDEX", "0"}, {"Grid", "代码|名称\r\n500002|二号"}});
  auto list = host->list();
  // This row has two cells, so it is not of the order kind, and the single tap is passed to the
  // host with its cells and the code column's index.
  list->qzrGridView_didSelectRowAtIndex(list->pGridView().get(), 0, 1, list->pGridView()->ayData()[0].get());
  ASSERT_EQ(host->selected.size(), 1u);
  EXPECT_EQ(host->selected[0].cells, (std::vector<std::string>{"500002", "二号"}));
  EXPECT_EQ(host->selected[0].codeIndex, 0);
  // Tap counts other than 1 and 2: nothing.
  list->qzrGridView_didSelectRowAtIndex(list->pGridView().get(), 0, 3, list->pGridView()->ayData()[0].get());
  EXPECT_EQ(host->selected.size(), 1u);
}

// ---- cancels

const AnswerFields kOrderColumns = {
    {"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"CONTACTINDEX", "2"}, {"DATEINDEX", "3"}, {"DrawIndex", "4"}};

// The DrawIndex cell decides: "否" gives the refusal at once, without a question and without a
// request. A list that lacks a CONTACTINDEX column shows no message, yet the press still counts as
// handled.
TEST_F(FundSearchActionTest, AnOrderThatCannotBeCancelledSaysSoWithoutABox) {
  auto view = listWith(4008, kOrderColumns, "000001|青岚成长|7|20261215|否");
  EXPECT_TRUE(press(*view, 6807));
  EXPECT_EQ(shownMessage(), "该委托不可撤!");
  EXPECT_EQ(shownMessageTitle(), "撤单提示");
  ASSERT_TRUE(answerMessage(0));
  EXPECT_TRUE(link_->sent().empty());

  auto noContract = listWith(4008, {{"JJDMINDEX", "0"}, {"DrawIndex", "1"}}, "000001|1");
  EXPECT_TRUE(press(*noContract, 6807));
  EXPECT_EQ(shownMessage(), "");
}

TEST_F(FundSearchActionTest, EachCancelSendsItsFieldsAfterOk) {
  // One cancel from press to request: the list to build, the text and title of the confirmation,
  // then the action and the exact fields. The field maps are compared whole, so an extra field
  // fails the test just as a missing one does.
  struct Case {
    const char* name;
    int64_t page;
    long tag;
    AnswerFields columns;
    std::string row;
    std::string confirmation, title;
    std::string action;
    std::map<std::string, std::string> fields;
  };
  // The plan cancel takes its FUNDACCOUNT from this session. The money fund cancel reads
  // FundAccount from its own row instead, which is why the two accounts differ.
  setSession("F10880001");
  const std::string orderConfirm = "确定要对该委托进行撤单处理么?";
  // The page and tag pick the action: 6807 gives 141, 576, 537 or 592 depending on the page, while
  // 6813 on 4023 gives 552. Missing columns are not treated alike: an order without a date column
  // omits ENTRUSTDATE, whereas a plan sends SENDSN, SNO and ENTRUSTDATE empty but omits JJDJGSDM
  // and ProductType.
  const std::vector<Case> cases = {
      {"order", 4008, 6807, kOrderColumns, "000001|青岚成长|7|20261215|是", orderConfirm, "撤单提示", "141",
       {{"FUNDCODE", "000001"}, {"ContactID", "7"}, {"ENTRUSTDATE", "20261215"}}},
      {"order without a date column", 4008, 6807, {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}}, "000001|7",
       orderConfirm, "撤单提示", "141", {{"FUNDCODE", "000001"}, {"ContactID", "7"}}},
      {"reserved withdrawal", 19051, 6807,
       {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}, {"bankindex", "2"}, {"currencycodeindex", "3"},
        {"balanceindex", "4"}, {"DATEINDEX", "5"}},
       "000009|R1|0102|RMB|5000.00|20261215", orderConfirm, "撤单提示", "576",
       {{"BankIndent", "0102"}, {"MONEYTYPE", "RMB"}, {"Balance", "5000.00"}, {"DealDate", "20261215"}}},
      {"withdrawal reservation", 19103, 6807,
       {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}, {"JJGSDM", "2"}, {"INITDATE", "3"}, {"SERIALNO", "4"}},
       "000009|R2|80|20261214|SN9", orderConfirm, "撤单提示", "537",
       {{"FUNDCODE", "000009"}, {"JJDJGSDM", "80"}, {"INITDATE", "20261214"}, {"SERIALNO", "SN9"}}},
      {"money fund", 12806, 6807,
       {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}, {"AccountIndex", "2"}, {"MarketIndex", "3"}, {"DATEINDEX", "4"}},
       "000009|M1|F80000001|1|20261215", orderConfirm, "撤单提示", "592",
       {{"FUNDCODE", "000009"}, {"ContactID", "M1"}, {"FundAccount", "F80000001"}, {"WTAccountType", "1"},
        {"ENTRUSTDATE", "20261215"}}},
      {"plan", 4023, 6813,
       {{"JJDMINDEX", "0"}, {"SendSNIndex", "1"}, {"SNoIndex", "2"}, {"DATEINDEX", "3"}, {"JJGSDM", "4"},
        {"PRODUCTTYPEINDEX", "5"}},
       "000001|S1|N1|20261201|80|1", "基金代码:000001\r\n申请编号:S1\r\n是否同意发出请求？", "销户信息确认", "552",
       {{"FUNDCODE", "000001"}, {"FUNDACCOUNT", "F10880001"}, {"SENDSN", "S1"}, {"SNO", "N1"},
        {"ENTRUSTDATE", "20261201"}, {"JJDJGSDM", "80"}, {"ProductType", "1"}}},
      {"plan without its numbers", 4023, 6813, {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}}, "000001|青岚成长",
       "基金代码:000001\r\n申请编号:\r\n是否同意发出请求？", "销户信息确认", "552",
       {{"FUNDCODE", "000001"}, {"FUNDACCOUNT", "F10880001"}, {"SENDSN", ""}, {"SNO", ""}, {"ENTRUSTDATE", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = listWith(c.page, c.columns, c.row);
    EXPECT_TRUE(press(*view, c.tag));
    EXPECT_EQ(shownMessage(), c.confirmation);
    EXPECT_EQ(shownMessageTitle(), c.title);
    // Showing the question must not send anything; the request may follow only after the answer.
    // Button 0 is OK and button 1 is Cancel.
    EXPECT_TRUE(link_->sent().empty());
    ASSERT_TRUE(answerMessage(0));
    sys::MainLoop::shared().drain();
    auto sent = link_->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, c.action);
    EXPECT_EQ(fundtest::ownFields(sent[0]), c.fields);
    // Cancel in the box: nothing.
    link_->clear();
    // The same view is pressed again. The first request was never answered, so the list and its
    // selected row are unchanged.
    EXPECT_TRUE(press(*view, c.tag));
    ASSERT_TRUE(answerMessage(1));
    sys::MainLoop::shared().drain();
    EXPECT_TRUE(link_->sent().empty());
  }
}

// The refresh swaps the code and contact columns as well as the values. Reading the row at OK
// would give 000003 and 8, and the new row with the old columns would give 8 as the code. The
// expected 000001 and 7 come out only if the values were taken when the box was shown.
TEST_F(FundSearchActionTest, AListAnswerWhileTheBoxIsOpenDoesNotChangeWhatOkCancels) {
  for (auto [page, tag, action] : {std::tuple{4008, 6807L, "141"}, std::tuple{12806, 6807L, "592"},
                                   std::tuple{4023, 6813L, "552"}}) {
    SCOPED_TRACE(page);
    const AnswerFields columns = {{"JJDMINDEX", "0"}, {"CONTACTINDEX", "1"}, {"AccountIndex", "2"},
                                  {"MarketIndex", "3"}, {"SendSNIndex", "4"}};
    auto view = listWith(page, columns, "000001|7|F1|1|S7");
    EXPECT_TRUE(press(*view, tag));
    // A refresh answered before OK: other rows, other columns, another row selected.
    answerList(*view, {{"JJDMINDEX", "1"}, {"CONTACTINDEX", "0"}, {"AccountIndex", "2"}, {"MarketIndex", "3"},
                       {"SendSNIndex", "4"}},
               "8|000003|F2|2|S8");
    ASSERT_TRUE(answerMessage(0));
    sys::MainLoop::shared().drain();
    // answerList cleared the log after the refresh, so this request can only come from OK.
    auto request = link_->last(action);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("FUNDCODE"), "000001");
    // A plan is identified by its application number and the other two by the contact number. S7
    // belongs to the first answer, S8 to the refresh.
    if (page != 4023) EXPECT_EQ(request->field("ContactID"), "7");
    else EXPECT_EQ(request->field("SENDSN"), "S7");
  }
}

TEST_F(FundSearchActionTest, EachCancelAnswerShowsItsTextAndQueriesAgain) {
  // Each action is answered to a list of page 4008, whose query is 157, so the same request is
  // expected again whichever cancel was answered.
  for (const char* action : {"141", "576", "537", "592", "552", "638", "5213"}) {
    SCOPED_TRACE(action);
    auto view = listWith(4008, kOrderColumns, "000001|青岚成长|7|20261215|是");
    // The cancel request's own number, as the view numbers every request.
    view->OnRequestData();
    // Read before the log is cleared. The answer below carries this number so that it reaches this
    // view.
    const auto reqno = link_->last("157")->reqno();
    link_->clear();
    link_->answer(static_cast<uint16_t>(std::stoi(action)), {{"ErrorNo", "0"}, {"ErrorMessage", "撤单成功"}}, reqno);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownMessage(), "撤单成功");
    // The log was emptied before the answer, so the single 157 is the query that the answer
    // caused.
    EXPECT_EQ(link_->count("157"), 1u);
    // The message is closed so that the next round starts without one on the screen.
    ASSERT_TRUE(answerMessage(0));
  }
}

}  // namespace
