// The subscription, purchase and redemption form against a scripted trading link: the
// table by message ID (captions, hidden cells, actions, verbs, counters), code typing,
// information and list answers, the drop list, the order with its checks and confirmation,
// and the brand's risk levels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_base_controls_view.h"
#include "fund/qzr_fund_kinds.h"
#include "fund_fixture.h"
#include "platform/ui/button.h"

namespace {

using fundtest::AnswerFields;
using fundtest::FundTest;
using fundtest::Strings;

// One row holds what the form must show and send for one message ID. An empty listAction or
// orderAction means the ID has no such request; infoAction has no empty case, because the test
// needs its request in each row to go on.
struct FundIdCase {
  int64_t id;
  const char* listCaption;
  const char* amountCaption;
  const char* amountHolder;
  const char* listHolder;
  const char* usableCaption;  // label 1010
  // A single flag covers both the QZRJJJZ and the QZRJJState cell; it is true just for the
  // redemption IDs.
  bool cellsHidden;
  const char* listAction;     // "" none
  const char* infoAction;
  const char* orderAction;    // "" none
  // Checked twice: as the title of the confirmation and inside its question, as in 确认申购该基金？
  const char* verb;
  // Equal to amountCaption in every row here, but compared with the line in the confirmation text,
  // while amountCaption is compared with the label on the form.
  const char* confirmCaption;
};

// 12710 to 12712 expect the same as 4001 to 4003. The product IDs share the information and order
// actions of their fund counterparts and have their own list actions, 353 and 354, except that
// redemption keeps 137. A new row with an ID of 50000 or more is typed with the code 500001 by the
// test below.
const FundIdCase kFundIdCases[] = {
    {4001, "查可认购基金", "认购金额", "请输入认购金额", "查询可以认购基金", "可用资金", false, "664", "145", "144", "认购", "认购金额"},
    {12710, "查可认购基金", "认购金额", "请输入认购金额", "查询可以认购基金", "可用资金", false, "664", "145", "144", "认购", "认购金额"},
    {4002, "查可申购基金", "申购金额", "请输入申购金额", "查询可以申购基金", "可用资金", false, "665", "145", "139", "申购", "申购金额"},
    {12711, "查可申购基金", "申购金额", "请输入申购金额", "查询可以申购基金", "可用资金", false, "665", "145", "139", "申购", "申购金额"},
    {4003, "查可赎回基金", "赎回份额", "请输入赎回份额", "查询可以赎回基金", "可用份额", true, "137", "666", "140", "赎回", "赎回份额"},
    {12712, "查可赎回基金", "赎回份额", "请输入赎回份额", "查询可以赎回基金", "可用份额", true, "137", "666", "140", "赎回", "赎回份额"},
    {50122, "查可认购产品", "认购金额", "请输入认购金额", "查询可以认购产品", "可用资金", false, "353", "145", "144", "认购", "认购金额"},
    {50123, "查可申购产品", "申购金额", "请输入申购金额", "查询可以申购产品", "可用资金", false, "354", "145", "139", "申购", "申购金额"},
    {50124, "查可赎回产品", "赎回份额", "请输入赎回份额", "查询可以赎回产品", "可用份额", true, "137", "666", "140", "赎回", "赎回份额"},
    // An ID the form does not know: the definition's own captions, no list or order.
    {4099, "查询基金", "委托金额", "请输入金额", "查询基金", "可用资金", false, "", "145", "", "认购", "委托金额"},
};

TEST_F(FundTest, TableByMessageId) {
  // Wealth-product codes pass the product-code check with the prefixes "50" and "16".
  QZRCSystermConfig::getShareClass()->setNsFundCode("50&16");
  for (const auto& c : kFundIdCases) {
    SCOPED_TRACE(c.id);
    // The requests of earlier rows must go, or the check that 4099 sends no list request would see
    // them.
    link_->clear();
    auto form = makeForm(c.id);
    const auto& table = form->qzrTradeTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->tableConfig(), "qzrUITradeFundRGSG");
    EXPECT_EQ(label(*form, kFundRGSGListCaption), c.listCaption);
    EXPECT_EQ(label(*form, kFundRGSGAmountCaption), c.amountCaption);
    EXPECT_EQ(label(*form, kFundRGSGUsableCaption), c.usableCaption);
    auto amount = std::dynamic_pointer_cast<qzrUIBaseViewDelegate>(table->getViewWithTag(kFundRGSGAmount));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->qzrPlaceholder().value_or(""), c.amountHolder);
    EXPECT_EQ(list(*form)->placeholder(), c.listHolder);
    for (const char* name : {"QZRJJJZ", "QZRJJState"}) {
      auto* cell = table->getCellWithFlag(name);
      ASSERT_TRUE(cell) << name;
      EXPECT_EQ(cell->isHidden(), c.cellsHidden) << name;
    }

    // Called for the row without a list action too, to prove that nothing is sent then.
    form->OnSendRequest();
    if (*c.listAction) {
      auto request = link_->last(c.listAction);
      ASSERT_TRUE(request);
      EXPECT_EQ(request->field("StartPos"), "0");
      EXPECT_EQ(request->field("MaxCount"), "2000");
      EXPECT_TRUE(request->has("MaxCount")) << "spelt MaxCount";
    } else {
      EXPECT_TRUE(link_->sent().empty());
    }
    // A product form refuses codes outside the prefixes set above, so 000001 would never reach the
    // information request there; 500001 begins with 50 and passes.
    const std::string code = c.id >= 50000 ? "500001" : "000001";
    type(*form, code);
    auto info = link_->last(c.infoAction);
    ASSERT_TRUE(info) << "the sixth character asks for the information";
    EXPECT_EQ(info->field("FUNDCODE"), code);
    EXPECT_EQ(info->field("StartPos"), "0");
    // The field is spelt with a small c here, unlike MaxCount in the list request, so the two
    // names must not be merged.
    EXPECT_EQ(info->field("Maxcount"), "100");

    // The confirmation and the order below depend on this answer: it supplies the name 青岚成长 and
    // the company 80 that goes out as JJDJGSDM.
    answerInfo();
    setAmount(*form, "1000");
    ASSERT_TRUE(form->CheckInput());
    EXPECT_EQ(shownMessageTitle(), c.verb);
    // CheckInput sends no order itself; it puts up this text. For 4002 the third line is 申购金额:1000
    // and the question is 确认申购该基金？
    EXPECT_EQ(shownMessage(), std::string("基金代码:") + code + "\r\n基金名称:青岚成长\r\n" + c.confirmCaption +
                                  ":1000\r\n\r\n确认" + c.verb + "该基金？\r\n\r\n");
    // Button 0 confirms; button 1 cancels, as a later test shows. The loop is drained before the
    // link is inspected, so that work queued by the answer has run.
    ASSERT_TRUE(answerMessage(0));
    sys::MainLoop::shared().drain();
    // 4099 gets as far as the confirmation, with the verb 认购, but has no order action to look for.
    if (*c.orderAction) {
      auto order = link_->last(c.orderAction);
      ASSERT_TRUE(order);
      // Price and Money both carry the typed amount, for a redemption as well, where the amount is
      // a number of shares.
      EXPECT_EQ(order->field("Price"), "1000");
      EXPECT_EQ(order->field("Money"), "1000");
      EXPECT_EQ(order->field("FUNDCODE"), code);
      EXPECT_EQ(order->field("JJDJGSDM"), "80");
    }
    form->removeFromSuperview();
  }
}

// The message ID and the width flag are set before the frame, because the first frame with a size
// makes the table and picks its definition.
TEST_F(FundTest, FullWidthDefinitionWhenAsked) {
  auto form = std::make_shared<qzrUIFundTradeRGSGView>();
  form->setNMsgType(4002);
  form->setIsFullWidth(true);
  form->setFrame(gfx::Rect(0, 0, 500, 400));
  EXPECT_EQ(form->qzrTradeTable()->tableConfig(), "qzrUITradeFundRGSGFull");
  // An empty frame is ignored and makes nothing.
  auto later = std::make_shared<qzrUIFundTradeRGSGView>();
  later->setNMsgType(4002);
  later->setFrame(gfx::Rect());
  EXPECT_FALSE(later->qzrTradeTable());
}

TEST_F(FundTest, FiveCharactersClearTheLabelsAndTheSixthAsksOnce) {
  auto form = readyForm(4002);
  EXPECT_EQ(label(*form, kFundRGSGName), "青岚成长");
  EXPECT_EQ(label(*form, kFundRGSGState), "正常");
  EXPECT_EQ(label(*form, kFundRGSGPrice), "1.2345");
  EXPECT_EQ(label(*form, kFundRGSGUsable), "100000.00");
  EXPECT_EQ(form->nsJJGSCode(), "80");
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundRGSGList), "000001(青岚成长)");
  // Filled by hand so that the label certainly has something to lose when the code becomes
  // incomplete.
  form->qzrTradeTable()->setLabelText("x", kFundRGSGSpare);
  link_->clear();
  // With five characters there is no current code: the form forgets 000001 at once instead of
  // keeping it until the next full code, and sends nothing.
  type(*form, "00000");
  for (int64_t tag : {kFundRGSGName, kFundRGSGState, kFundRGSGPrice, kFundRGSGUsable, kFundRGSGSpare})
    EXPECT_EQ(label(*form, tag), "") << tag;
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_TRUE(link_->sent().empty());
  type(*form, "000002");
  EXPECT_EQ(link_->count("145"), 1u);
  EXPECT_EQ(link_->last("145")->field("FUNDCODE"), "000002");
  EXPECT_EQ(form->CurStockCode(), "000002");
}

// An answer is matched against the typed code before use. On a mismatch the whole answer is
// dropped, including the usable money and the company, not just the row.
TEST_F(FundTest, InformationForAnotherCodeOrWithoutIndexFieldsChangesNothing) {
  auto form = makeForm(4002);
  type(*form, "000001");
  // Another code in the code column.
  answerInfo({{"Grid", "代码|名称|状态|净值|公司|\r\n000009|别的基金|正常|2.0000|81|"}});
  EXPECT_EQ(label(*form, kFundRGSGName), "");
  EXPECT_EQ(label(*form, kFundRGSGUsable), "");
  EXPECT_EQ(form->nsJJGSCode(), "");
  // A later row of another code drops the rows before it too.
  answerInfo({{"Grid", "代码|名称|状态|净值|公司|\r\n000001|青岚成长|正常|1.0000|80|\r\n000009|别的基金|正常|2.0000|81|"}});
  EXPECT_EQ(label(*form, kFundRGSGName), "");
  // None of the six index fields.
  const auto request = link_->last("145");
  ASSERT_TRUE(request);
  link_->answerNow(*request, {{"ErrorNo", "0"},
                              {"Grid", "代码|名称|\r\n000001|青岚成长|"},
                              {"Usable", "1.00"},
                              {"RiskLevelIndex", "0"}});
  EXPECT_EQ(label(*form, kFundRGSGName), "");
  EXPECT_EQ(label(*form, kFundRGSGUsable), "");
  // One index field is enough; columns outside a row are left alone (answering the next
  // request: each answer is taken once).
  form->OnRefresh();
  // PRICEINDEX is the one index field left with a value, which is enough for the answer to be
  // accepted and the usable money shown. Column 9 lies beyond the row, so the price stays empty,
  // and the blank JJMCINDEX leaves the name empty.
  answerInfo({{"JJSTATEINDEX", ""}, {"JJMCINDEX", ""}, {"JJSFFSINDEX", ""}, {"PRICEINDEX", "9"}, {"JJGSDM", ""}});
  EXPECT_EQ(label(*form, kFundRGSGName), "");
  EXPECT_EQ(label(*form, kFundRGSGPrice), "");
  EXPECT_EQ(label(*form, kFundRGSGUsable), "100000.00");
}

// Redemption asks with 666 instead of 145, and the same label then holds shares: 5000.00 here,
// against the 100000.00 of money on a purchase form.
TEST_F(FundTest, RedemptionShowsUsableShares) {
  auto form = readyForm(4003);
  EXPECT_TRUE(link_->last("666"));
  EXPECT_FALSE(link_->last("145"));
  EXPECT_EQ(label(*form, kFundRGSGUsable), "5000.00");
}

TEST_F(FundTest, AnswersToOlderRequestsAndFailuresAreNotUsed) {
  auto form = makeForm(4002);
  type(*form, "000001");
  // Copied before the second code is typed, since last() returns the newer request from then on.
  const auto first = *link_->last("145");
  type(*form, "000002");
  link_->answerNow(first, {{"ErrorNo", "0"}, {"JJMCINDEX", "1"}, {"Grid", "t|t|\r\n000001|旧的|"}});
  EXPECT_EQ(label(*form, kFundRGSGName), "") << "an older request of the form";
  // The grid holds the right code and a name, yet a negative ErrorNo means that only the message
  // is used and no row is read.
  answerLast("145", {{"ErrorNo", "-1"}, {"ErrorMessage", "基金不存在"}, {"JJMCINDEX", "1"}, {"Grid", "t|t|\r\n000002|x|"}});
  EXPECT_EQ(shownMessage(), "基金不存在");
  EXPECT_EQ(label(*form, kFundRGSGName), "");
}

TEST_F(FundTest, ListAnswers) {
  struct Case {
    const char* name;
    int64_t id;
    AnswerFields fields;
    Strings entries;     // the drop list afterwards
    const char* message;  // "" none
  };
  const AnswerFields indexes = {{"ErrorNo", "0"}, {"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"JJGSDM", "2"}};
  // Puts the extra fields after the common ones. The case with the name column repeats JJMCIndex,
  // first 1 and then 3, and expects the name from column 3, so the later value has to win.
  auto with = [&](AnswerFields extra) {
    AnswerFields all = indexes;
    for (auto& f : extra) all.push_back(f);
    return all;
  };
  // The last row has no code and is left out of both lists. With the prefixes 50 and 16 the
  // product list also loses 000001, which leaves 500001 and 161725.
  const char* grid = "代码|名称|公司|\r\n000001|青岚成长|80|\r\n500001|青岚理财一号|80|\r\n161725|白酒指数|81|\r\n|无代码|80|";
  // An empty result has three outcomes: a grid with only its title row shows the server's message,
  // rows that are all filtered out show 查无相关数据!, and a missing code index shows nothing. In the
  // case with name column 3, the row of 000002 has only columns 0 to 2 and is skipped, while
  // 000001 gets the name 成长.
  const Case cases[] = {
      {"fund list keeps every coded row", 4002, with({{"Grid", grid}}),
       {"000001(青岚成长)", "500001(青岚理财一号)", "161725(白酒指数)"}, ""},
      {"wealth list keeps the configured prefixes", 50123, with({{"Grid", grid}}),
       {"500001(青岚理财一号)", "161725(白酒指数)"}, ""},
      {"title row only shows the server's message", 4002,
       with({{"Grid", "代码|名称|公司|"}, {"ErrorMessage", "没有可申购的基金"}}), {}, "没有可申购的基金"},
      {"everything filtered", 50123, with({{"Grid", "代码|名称|公司|\r\n000001|青岚成长|80|"}}), {}, "查无相关数据!"},
      {"without a code index the answer is dropped", 4002,
       {{"ErrorNo", "0"}, {"JJMCIndex", "1"}, {"Grid", grid}}, {}, ""},
      {"a name column outside a row skips it", 4002,
       with({{"JJMCIndex", "3"}, {"Grid", "代码|名称|公司|x|\r\n000001|青岚成长|80|成长|\r\n000002|短行|80|"}}),
       {"000001(成长)"}, ""},
      {"without a name index the name is empty", 4002,
       {{"ErrorNo", "0"}, {"JJDMIndex", "0"}, {"Grid", "代码|\r\n000001|"}}, {"000001()"}, ""},
  };
  QZRCSystermConfig::getShareClass()->setNsFundCode("50&16");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = makeForm(c.id);
    form->OnSendRequest();
    // Only the list actions of the two IDs in the table are known here; a case with another ID
    // needs its own action.
    answerLast(c.id == 50123 ? "354" : "665", c.fields);
    EXPECT_EQ(shown(*form), c.entries);
    EXPECT_EQ(shownMessage(), c.message);
    // front() must not be called on an empty list. Where there are entries, ayFundData has one
    // record for each, in the same order at least for the first, with code and name under separate
    // keys.
    if (!c.entries.empty()) {
      EXPECT_EQ(form->ayFundData().size(), c.entries.size());
      EXPECT_EQ(form->ayFundData().front().at("qzrJJCode") + "(" + form->ayFundData().front().at("qzrJJName") + ")",
                c.entries.front());
    }
    // Closes the box so that its text is not read as the next case's message; cases without a box
    // ignore the result.
    answerMessage(0);
    form->removeFromSuperview();
  }
}

// A list answer replaces the entries but not the text of the closed list, which keeps showing the
// typed fund even when the new entries do not contain it.
TEST_F(FundTest, ListTextShowsTheTypedFundAfterAList) {
  auto form = readyForm(4002);
  form->OnSendRequest();
  answerLast("665", {{"ErrorNo", "0"}, {"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"Grid", "代码|名称|\r\n000002|别的|"}});
  EXPECT_EQ(shown(*form), Strings{"000002(别的)"});
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundRGSGList), "000001(青岚成长)");
}

TEST_F(FundTest, DropListChoicePutsTheCodeIntoTheField) {
  // The code is what stands before the opening bracket. Without a bracket, or with nothing before
  // it, the field is left empty and no information is asked for.
  struct Case {
    const char* entry;
    const char* code;  // field 1000 afterwards
    bool asks;
  } cases[] = {{"000003(青岚价值)", "000003", true}, {"000003", "", false}, {"(000003)", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    auto form = readyForm(4002);
    setAmount(*form, "100");
    form->qzrTradeTable()->setComBoxData(Strings{c.entry}, Strings{c.entry}, -1, kFundRGSGList);
    link_->clear();
    auto l = list(*form);
    // The delegate is called directly below, so the test first puts the chosen entry's text into
    // the list itself.
    l->setText(std::string(c.entry));
    form->qzrDroplistView_didSelectIndex(*l, 0);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(text(*form, kFundRGSGCode), c.code);
    EXPECT_EQ(text(*form, kFundRGSGAmount), "") << "cleared";
    EXPECT_EQ(label(*form, kFundRGSGName), "");
    EXPECT_EQ(link_->count("145"), c.asks ? 1u : 0u);
    if (c.asks) EXPECT_EQ(link_->last("145")->field("FUNDCODE"), c.code);
    form->removeFromSuperview();
  }
}

// Opening the list takes two calls: the first clears the typed code, the second sends the list
// request, 664 for this ID.
TEST_F(FundTest, DropListOpeningClearsAndAsksForTheList) {
  auto form = readyForm(4001);
  auto l = list(*form);
  form->qzrDroplistViewBeginShowData(*l);
  EXPECT_EQ(text(*form, kFundRGSGCode), "");
  EXPECT_EQ(form->CurStockCode(), "");
  form->qzrDroplistViewGetData(*l);
  EXPECT_EQ(link_->count("664"), 1u);
}

// The checks run in order: code present, amount present, value valid and at least 0.01, then
// decimals. So 0.009 is reported as a wrong amount although it also has three decimals. The
// decimals are counted in the text, not the value: 0.010 equals the accepted 0.01 and is still
// refused. Exponents such as 1e3 are refused too.
TEST_F(FundTest, OrderChecksAndAmounts) {
  struct Case {
    int64_t id;
    const char* code;
    const char* amount;
    const char* message;  // nullptr: the confirmation shows
  };
  const Case cases[] = {
      {4002, "", "100", "请输入基金代码！"},
      {4002, "000001", "", "请输入金额！"},
      {4002, "000001", "0.009", "申购金额输入不正确，请重新输入!"},
      {4003, "000001", "0.001", "赎回金额输入不正确，请重新输入!"},
      {4001, "000001", "0", "认购金额输入不正确，请重新输入!"},
      {4002, "000001", "abc", "申购金额输入不正确，请重新输入!"},
      {4002, "000001", "0.01", nullptr},
      {4002, "000001", "0.010", "申购金额最多2位小数!"},
      {4002, "000001", "100.005", "申购金额最多2位小数!"},
      {4002, "000001", "1e3", "申购金额输入不正确，请重新输入!"},
      {4002, "000001", "-5", "申购金额输入不正确，请重新输入!"},
      {4003, "000001", "1000.50", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.code << " " << c.amount);
    auto form = makeForm(c.id);
    // No information request is answered in this test, so an order does not need one; it then goes
    // out without the company field.
    form->qzrTradeTable()->setEditorText(c.code, std::nullopt, kFundRGSGCode, false);
    setAmount(*form, c.amount);
    link_->clear();
    EXPECT_EQ(form->CheckInput(), c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(shownMessage(), c.message);
      answerMessage(0);
    } else {
      ASSERT_TRUE(answerMessage(0));
      sys::MainLoop::shared().drain();
      auto order = link_->last(c.id == 4003 ? "140" : "139");
      ASSERT_TRUE(order);
      // The amount travels as typed: 1000.50 keeps its last zero.
      EXPECT_EQ(order->field("Price"), c.amount);
      EXPECT_EQ(order->field("Money"), c.amount);
      EXPECT_FALSE(order->has("JJDJGSDM")) << "no company before an information answer";
    }
    EXPECT_EQ(link_->count("139") + link_->count("140"), c.message ? 0u : 1u);
    form->removeFromSuperview();
  }
}

TEST_F(FundTest, CancelSendsNothingAndTheOrderAnswerClearsTheForm) {
  auto form = readyForm(4002);
  setAmount(*form, "500");
  ASSERT_TRUE(form->CheckInput());
  // Cancelling keeps the code and the amount, so the tool bar's OK below can bring the
  // confirmation up again without retyping.
  ASSERT_TRUE(answerMessage(1));
  EXPECT_EQ(link_->count("139"), 0u);
  // Through the tool bar's OK.
  ui::Button ok;
  ok.setTag(6801);
  ASSERT_TRUE(form->OnToolbarMenuClick(&ok));
  ASSERT_TRUE(answerMessage(0));
  sys::MainLoop::shared().drain();
  answerLast("139", {{"ErrorNo", "0"}, {"ErrorMessage", "委托已提交，合同号:1"}});
  EXPECT_EQ(shownMessage(), "委托已提交，合同号:1");
  EXPECT_EQ(text(*form, kFundRGSGCode), "");
  EXPECT_EQ(text(*form, kFundRGSGAmount), "");
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_EQ(label(*form, kFundRGSGName), "");
}

// Tag 6802 asks for the information again, 6803 clears the form and 6801 is OK. The result tells
// the caller whether the form handled the button: false for an unknown tag and for a form whose
// table has not been made.
TEST_F(FundTest, ToolBarButtons) {
  auto form = readyForm(4002);
  ui::Button button;
  link_->clear();
  button.setTag(6802);
  EXPECT_TRUE(form->OnToolbarMenuClick(&button));
  EXPECT_EQ(link_->count("145"), 1u);
  button.setTag(6803);
  EXPECT_TRUE(form->OnToolbarMenuClick(&button));
  EXPECT_EQ(text(*form, kFundRGSGCode), "");
  button.setTag(3599);
  EXPECT_FALSE(form->OnToolbarMenuClick(&button));
  auto unmade = std::make_shared<qzrUIFundTradeRGSGView>();
  button.setTag(6801);
  EXPECT_FALSE(unmade->OnToolbarMenuClick(&button)) << "no form yet";
}

TEST_F(FundTest, WealthProductCodesAreCheckedBeforeAsking) {
  QZRCSystermConfig::getShareClass()->setNsFundCode("50&16");
  auto form = makeForm(50123);
  type(*form, "000001");
  // The check runs when the sixth character arrives, and a refused code costs no request.
  EXPECT_EQ(shownMessage(), "请输入正确的青岚理财产品代码");
  EXPECT_EQ(link_->count("145"), 0u);
  answerMessage(0);
  type(*form, "161725");
  EXPECT_EQ(link_->count("145"), 1u);
  // The fund IDs do not check.
  auto fund = makeForm(4002);
  type(*fund, "000001");
  // The link was not cleared, so this counts the product form's request plus the one just sent.
  EXPECT_EQ(link_->count("145"), 2u);
}

// Each action raises the shared request number and goes back to 1, not 0, after its own limit. For
// 665, 65533 gives 65534 and 65534 gives 1; for 145, 65534 gives 65535 and 65535 gives 1.
TEST_F(FundTest, CountersWrapAtTheirLimits) {
  auto form = makeForm(4002);
  type(*form, "000001");
  struct Case {
    const char* action;
    uint16_t limit;
  } cases[] = {{"665", 65534}, {"145", 65535}, {"189", 65535}, {"139", 65534}};  // the order last: its answer clears the form
  // Needed for the 189 step. That request is never answered here, so the customer level stays
  // unknown and the second round can ask again.
  QZRCSystermConfig::getShareClass()->setStrMainTitle(qzrUIFundTradeRGSGView::kRiskBrand);
  setAmount(*form, "10");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    for (uint16_t start : {static_cast<uint16_t>(c.limit - 1), c.limit}) {
      form->setNqzrReqNo(start);
      link_->clear();
      const std::string action = c.action;
      if (action == "665") form->OnSendRequest();
      if (action == "139") {
        // An order is sent once its amount and code are there.
        form->qzrTradeTable()->setEditorText("000001", std::nullopt, kFundRGSGCode, false);
        setAmount(*form, "10");
        // Filling in the code may send a request of its own and move the number on, so the
        // starting value is set again just before the order.
        form->setNqzrReqNo(start);
        form->OnSendBuySell();
      }
      if (action == "145") form->OnRefresh();
      if (action == "189") form->fundCustomerInqireLevel();
      ASSERT_EQ(link_->count(c.action), 1u);
      const uint16_t expected = start == c.limit ? 1 : c.limit;
      EXPECT_EQ(link_->last(c.action)->reqno(), qzrMakeReqno(*form, expected)) << start;
      // The order is answered before the next one may go.
      if (action == "139") link_->answerNow(*link_->last("139"), {{"ErrorNo", "0"}});
    }
  }
}

TEST_F(FundTest, BrandRiskLevels) {
  // Without the brand nothing is asked and no level is read.
  {
    auto page = open(4002, "000001");
    ASSERT_TRUE(page);
    EXPECT_EQ(link_->count("189"), 0u);
    answerInfo();
    // -1 stands for a level that has not been read, which keeps it apart from a real level 0.
    EXPECT_EQ(page->pFundTradeRGSG()->nRiskLevel(), -1.0f);
    page->pFundTradeRGSG()->OnButton(kFundRGSGBack);
  }
  QZRCSystermConfig::getShareClass()->setStrMainTitle(qzrUIFundTradeRGSGView::kRiskBrand);
  qzrUserData::getShareClass()->setNsDBPLoginToken("DBP-TOKEN");
  link_->clear();
  auto page = open(4001, "000001");
  ASSERT_TRUE(page);
  auto form = page->pFundTradeRGSG();
  ASSERT_EQ(link_->count("189"), 1u) << "once, after the form is made";
  EXPECT_EQ(link_->last("189")->field("Token"), "DBP-TOKEN");
  // Customer level: every non-empty row, the last wins; a row without the column says so.
  answerLast("189", {{"ErrorNo", "0"}, {"KHFXJBIndex", "1"}, {"Grid", "名称|级别|\r\n稳健|2|\r\n\r\n积极|3|"}});
  // Column 1 holds the level. The rows give 2 and then 3, the empty line between them is passed
  // over, and 3 remains.
  EXPECT_EQ(form->KHFXJB(), "3");
  EXPECT_EQ(form->nKHFXJB(), 3.0f);
  form->fundCustomerInqireLevel();
  EXPECT_EQ(link_->count("189"), 1u) << "not again once known";
  // Fund level from 145 (asked again: the preset code's request went out before 189, and
  // the form takes only the answer to its latest request).
  form->OnRefresh();
  answerInfo();
  EXPECT_EQ(form->RiskLevel(), "3");
  EXPECT_EQ(form->nRiskLevel(), 3.0f);
  EXPECT_EQ(shownMessage(), "");
  form->OnRefresh();
  // An empty index and, below, index 12 beyond the end of the row are treated alike: the level
  // cannot be read and the user is told so. The space at the end belongs to the message.
  answerInfo({{"RiskLevelIndex", ""}});
  EXPECT_EQ(shownMessage(), "无法获取基金风险等级 ");
  answerMessage(0);
  form->OnRefresh();
  answerInfo({{"RiskLevelIndex", "12"}});
  EXPECT_EQ(shownMessage(), "无法获取基金风险等级 ");
  answerMessage(0);
}

// The grid does have a level column, but without KHFXJBIndex the form does not guess it from the
// title row. The text stays empty and the number stays -1.
TEST_F(FundTest, CustomerRiskWithoutItsColumnSaysSo) {
  QZRCSystermConfig::getShareClass()->setStrMainTitle(qzrUIFundTradeRGSGView::kRiskBrand);
  auto form = makeForm(4002);
  form->fundCustomerInqireLevel();
  EXPECT_NE(link_->last("189")->field("Token"), "DBP-TOKEN") << "no collateral token of an earlier test";
  answerLast("189", {{"ErrorNo", "0"}, {"Grid", "名称|级别|\r\n稳健|2|"}});
  EXPECT_EQ(shownMessage(), "无法获取客户风险评估 ");
  EXPECT_EQ(form->KHFXJB(), "");
  EXPECT_EQ(form->nKHFXJB(), -1.0f);
}

// fundRisk answers true when the fund does not suit the customer. It is not a plain greater-than:
// customer 2 gets true for funds 3 and 4 but false for 5, customer 0 gets true for 1 to 5, and the
// customer levels 5 and -1 get true for each fund level tried. A customer level of 2.000001 counts
// as 2.
TEST(FundRisk, FundAgainstCustomerLevels) {
  struct Case {
    double customer;
    std::vector<double> unsuitable;  // fund levels 0-5 that answer YES
  } cases[] = {
      {4, {}}, {3, {4}}, {2, {3, 4}}, {1, {2, 3, 4}}, {0, {1, 2, 3, 4, 5}}, {5, {0, 1, 2, 3, 4, 5}}, {-1, {0, 1, 2, 3, 4, 5}},
      {2.000001, {3, 4}},
  };
  for (const auto& c : cases) {
    for (double fund : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
      // Exact comparison of doubles works here because both sides come from the same whole-number
      // literals.
      const bool expected = std::find(c.unsuitable.begin(), c.unsuitable.end(), fund) != c.unsuitable.end();
      EXPECT_EQ(qzrUIFundTradeRGSGView::fundRisk(fund, c.customer), expected) << c.customer << " / " << fund;
    }
  }
  EXPECT_TRUE(qzrUIFundTradeRGSGView::fundRisk(3.5, 1)) << "a level between the named ones";
}

}  // namespace
