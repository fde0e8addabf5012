// The direct cash repayment and direct securities return pages on the fake trading link:
// the hub's four IDs behind the credit-login gate (a new page each time, titles from the
// strings table or fixed, frames, tool bars, rotation); the debt answer's fields, rows and
// currencies; the amount check, confirmation, 421 and its answer; the return form's code
// entry, information answer, checks, confirmation from button and tool bar, 422; and the
// narrowing of the returnable quantity by holdings (403) and debt (408).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "margin/qzr_rzrq_crash_retuen.h"
#include "margin/qzr_rzrq_fund_return.h"
#include "margin/qzr_ui_rzrq_crash_retuen_view_controller.h"
#include "margin/qzr_ui_rzrq_fund_return_view_controller.h"
#include "margin_fixture.h"
#include "platform/sys/clock.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using margintest::AnswerFields;
using margintest::MarginTest;
using margintest::Strings;

// A debt answer with every index field, a RMB and a USD row.
const AnswerFields kDebts = {
    {"ErrorNo", "0"},          {"MONEYTYPEINDEX", "0"},   {"MONEYNAMEINDEX", "1"},    {"FZZJEINDEX", "2"},
    {"FZJEINDEX", "3"},        {"FZLXINDEX", "4"},        {"ZJHKIndex", "5"},         {"DBBLINDEX", "6"},
    {"RZRQINDEX", "7"},        {"FareDebitIndex", "8"},   {"OtherDebitIndex", "9"},   {"CreditBalanceIndex", "10"},
    {"FinanceDebitIndex", "11"}, {"KZCDBINDEX", "12"},
    {"Grid",
     "币种代码|币种|负债总额|融资负债|融资利息|可直接还款|担保比例|融券负债|费用负债|其他负债|信用余额|融资本金|可转出|\r\n"
     "RMB|人民币|15000.00|9899.52|96.58|9899.52|250.00%|5100.48|0.00|0.00|0.00|9802.94|1000.00|\r\n"
     "USD|美元|10.00|10.00|0.10|10.00|300.00%|0.00|0.00|0.00|0.00|9.90|0.00|"}};

// Fixture for both forms. Its helpers open a page through the hub, put text in by view tag and
// press buttons by tag. Those that can start queued work drain the main loop before returning, so
// a test can check the result on its next line.
class MarginRepayTest : public MarginTest {
protected:
  // Goes the way a menu tap would, through the hub and its credit-login gate, and takes the last
  // page of the wanted class as the newest. The result is null when the gate refuses, so callers
  // test it before use.
  template <class Page>
  std::shared_ptr<Page> openPage(int64_t id) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Opening the page already sends a 406 debt query, so a test may answer "406" straight after
  // this call. Calling it again builds a fresh page and form.
  std::shared_ptr<qzrRZRQFundReturn> repayForm(int64_t id = 3928) {
    auto page = openPage<qzrUIRZRQFundReturnViewController>(id);
    return page ? page->pFundReturn() : nullptr;
  }
  // Unlike the repayment form, this one has sent nothing when it is returned; the first 429 goes
  // out once a code is typed.
  std::shared_ptr<qzrRZRQCrashRetuen> returnForm(int64_t id = 3929) {
    auto page = openPage<qzrUIRZRQCrashRetuenViewController>(id);
    return page ? page->pCrashReturn() : nullptr;
  }
  // A missing view or text reads as "" here, so comparing with "" does not tell an empty field
  // from an absent one.
  static std::string field(const std::shared_ptr<qzrUIVCBaseView>& form, int64_t tag) {
    return form->GetEidtorText(tag).value_or("");
  }
  static std::string label(const std::shared_ptr<qzrUIVCBaseView>& form, int64_t tag) {
    return form->GetLabelText(tag).value_or("");
  }
  // Gives an empty list both when the drop list is missing and when it has no values, so comparing
  // with a non-empty list also proves that the control exists.
  static Strings currencies(const std::shared_ptr<qzrUIVCBaseView>& form) {
    auto l = std::dynamic_pointer_cast<qzrUIDroplistView>(form->getViewWithTag(kRZRQRepayCurrency));
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  // Finds the button in the form's table and hands it to the form's own handler, without a touch
  // event. The casts pick the handler, since OnButtonClick is called on the two concrete classes.
  // A failed ASSERT leaves this helper but not the calling test.
  static void click(qzrBaseTradeView& form, const std::shared_ptr<qzrUIVCBaseView>& table, int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(table->getViewWithTag(tag));
    ASSERT_TRUE(button) << tag;
    if (auto* repay = dynamic_cast<qzrRZRQFundReturn*>(&form)) repay->OnButtonClick(*button);
    if (auto* give = dynamic_cast<qzrRZRQCrashRetuen*>(&form)) give->OnButtonClick(*button);
    sys::MainLoop::shared().drain();
  }
  // A bare button carrying just the tag stands in for a bar button, so the handler's choice by tag
  // is tested without a bar on screen. The result is the form's own answer to whether it handled
  // the tap. Nothing is drained here.
  static bool tool(qzrBaseTradeView& form, long tag) {
    auto button = std::make_shared<ui::Button>();
    button->setTag(tag);
    return form.OnToolbarMenuClick(button.get());
  }
  static std::shared_ptr<QZRUIMessageBox> box() {
    auto boxes = QZRUIMessageBox::openBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  // The return form with a code typed and its information answered.
  std::shared_ptr<qzrRZRQCrashRetuen> readyReturn(AnswerFields extra = {}) {
    // Leaves the form with code 600000, two accounts, the first one selected and 300 shown as
    // returnable. One 429 is already on the link, so tests that count queries start from 1.
    auto form = returnForm();
    if (!form) return nullptr;
    typeCode(*form, "600000");
    // Grid cells are account, account type and quantity. The rows differ in quantity, 300 and 100,
    // so a test can see that the figure shown belongs to the selected first account.
    AnswerFields fields = {{"ErrorNo", "0"},
                           {"StockCode", "600000"},
                           {"Title", "浦发银行"},
                           {"Grid", "E200000001|SHACCOUNT|300|\r\nE200000002|SHACCOUNT|100|"}};
    merge(fields, extra);
    answerLast("429", fields);
    return form;
  }
  // Two steps are needed: the text goes into the field, then the change handler is called by hand
  // with the same text, as typing would do. Six characters make the form send a 429, which the
  // drain lets through.
  static void typeCode(qzrRZRQCrashRetuen& form, const std::string& text) {
    auto control = form.pCrashReturn()->getViewWithTag(kRZRQReturnCode);
    ASSERT_TRUE(control);
    form.pCrashReturn()->setEditorText(text, std::nullopt, kRZRQReturnCode, false);
    form.qzrUIBaseView_textchange(*control, text);
    sys::MainLoop::shared().drain();
  }
};

// ---- the hub and the pages ------------------------------------------------------------------

TEST_F(MarginRepayTest, HubOpensANewRepaymentOrReturnPageForEachId) {
  // Buttons are written as caption|tag. An empty padButtons means the tablet bar offers nothing
  // for that id, so the form's own button row has to stay visible.
  struct Case {
    int64_t id;
    bool repay;
    const char* title;
    Strings padButtons;
  } cases[] = {
      {3928, true, "现金还款", {"确定|6801", "刷新|6802"}},
      {15017, true, "直接还款", {}},
      {3929, false, "直接还券", {"确定|6801", "刷新|6802", "清空|6803"}},
      {15016, false, "直接还券", {}},
  };
  for (bool pad : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (pad ? "tablet " : "phone ") << c.id);
      usePad(pad);
      // The counts below are per case: with the link emptied here, two openings of a repayment
      // page must give exactly two 406 queries.
      link_->clear();
      std::shared_ptr<qzrUIRZRQBaseViewController> page, again;
      // openPage needs the concrete page class at compile time, hence the two branches; the checks
      // after them use the common base class.
      if (c.repay) {
        page = openPage<qzrUIRZRQFundReturnViewController>(c.id);
        again = openPage<qzrUIRZRQFundReturnViewController>(c.id);
        // Two openings leave one shown page of the class, so the later one takes the place of the
        // earlier one instead of piling up.
        EXPECT_EQ(shownPagesOf<qzrUIRZRQFundReturnViewController>().size(), 1u);
      } else {
        page = openPage<qzrUIRZRQCrashRetuenViewController>(c.id);
        again = openPage<qzrUIRZRQCrashRetuenViewController>(c.id);
        EXPECT_EQ(shownPagesOf<qzrUIRZRQCrashRetuenViewController>().size(), 1u);
      }
      ASSERT_TRUE(page && again);
      // Holding the first page in a shared pointer keeps its memory from being reused, so two
      // different pointers really mean two page objects.
      EXPECT_NE(page, again) << "a new page each time";
      EXPECT_EQ(shownOf(*again), hubtest::Shown::Pushed);
      EXPECT_EQ(again->nMsgType(), c.id);
      EXPECT_EQ(again->nsTitle(), c.title);
      // The tablet sets the extra bit 0x1000 on the title type: 257 | 4096 gives 4353, while the
      // phone keeps 257.
      EXPECT_EQ(again->qzrTitleView()->nType(), pad ? (257 | 0x1000) : 257);
      EXPECT_FALSE(again->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
      EXPECT_TRUE(again->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
      auto form = again->pForm();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), c.id);
      // The debts are asked as soon as a repayment page is built; the return page waits.
      EXPECT_EQ(link_->count("406"), c.repay ? 2u : 0u);
      // The debt query counts rows from 0, while the 429 and 403 queries of the return form start
      // at 1.
      if (c.repay) {
        auto debt = link_->last("406");
        ASSERT_TRUE(debt);
        EXPECT_EQ(debt->field("StartPos"), "0");
        EXPECT_EQ(debt->field("Maxcount"), "100");
        EXPECT_EQ(debt->field("tokentype"), "1");
      }
      EXPECT_EQ(link_->count("429"), 0u);
      // The repayment form leaves the tablet bar free; the return form covers it.
      const gfx::Rect b = form->bounds();
      if (pad) {
        ASSERT_TRUE(form->pTradeToolBar());
        EXPECT_EQ(form->pTradeToolBar()->pBtnArray(), c.padButtons);
      }
      // The static casts hold because c.repay also chose the page class that built this form;
      // nothing checks them at run time.
      const auto table = c.repay ? std::static_pointer_cast<qzrRZRQFundReturn>(form)->pFundReturn()
                                 : std::static_pointer_cast<qzrRZRQCrashRetuen>(form)->pCrashReturn();
      ASSERT_TRUE(table);
      // Only the repayment table on the tablet gives up 32 points at the bottom, and it does so
      // for 15017 too, whose bar has no buttons. A form 600 high then has a table of 568; the
      // return table keeps the full 600.
      EXPECT_EQ(table->frame(), gfx::Rect(0, 0, b.size.width, b.size.height - (pad && c.repay ? 32 : 0)));
      // One row of order controls: where the tablet bar confirms, the form's own row is not shown.
      const bool barConfirms = pad && !c.padButtons.empty();
      // A button may exist and still be invisible because a parent is hidden, so the walk goes
      // from the button up to the table and counts a hidden view on the way as not shown. A
      // missing button also counts as not shown.
      auto button = table->getViewWithTag(10000);
      bool shown = button != nullptr;
      for (ui::View* v = button.get(); v && v != table.get(); v = v->superview()) {
        if (v->isHidden()) shown = false;
      }
      EXPECT_EQ(shown, !barConfirms);
    }
  }
}

TEST_F(MarginRepayTest, WithoutTheCreditLoginNoPageOpens) {
  logIn(false);
  QZRUIBaseVCMsg::OnMsg(3928);
  QZRUIBaseVCMsg::OnMsg(3929);
  // Draining first matters: a page opened late from the queue would otherwise slip past the empty
  // checks below.
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(shownPagesOf<qzrUIRZRQFundReturnViewController>().empty());
  EXPECT_TRUE(shownPagesOf<qzrUIRZRQCrashRetuenViewController>().empty());
  EXPECT_EQ(link_->count("406"), 0u);
}

TEST_F(MarginRepayTest, BottomToolBarIsTheFixedListWithTheConfigurationFlag) {
  // The flag is set before the pages are opened, so it is already in force while they build their
  // bars and lay out the form.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  for (int64_t id : {3928, 3929}) {
    SCOPED_TRACE(id);
    std::shared_ptr<qzrUIRZRQBaseViewController> page;
    if (id == 3928) {
      page = openPage<qzrUIRZRQFundReturnViewController>(id);
    } else {
      page = openPage<qzrUIRZRQCrashRetuenViewController>(id);
    }
    ASSERT_TRUE(page && page->toolBar());
    // Both ids must give the same three tags in the same order. The return page gets no 6803 here,
    // although its tablet bar has a clear button with that tag.
    std::vector<long> tags;
    for (const auto& item : page->toolBar()->items()) tags.push_back(item->tag());
    EXPECT_EQ(tags, (std::vector<long>{6801, 6802, 3599}));
    // The form gets what the title view and the 44-point bottom bar leave over: a page of 600 with
    // a title of 64 gives a form of 492.
    EXPECT_EQ(page->pForm()->frame().size.height,
              page->qzrBounds().size.height - page->qzrTitleView()->frame().size.height - 44);
  }
}

// ---- cash repayment -------------------------------------------------------------------------

TEST_F(MarginRepayTest, DebtAnswerFillsTheFirstRowAndTheCurrencies) {
  // The cases go from a full answer to broken ones. A null moneyType means the field must be
  // absent from the 421, which is not the same as being sent empty.
  struct Case {
    const char* name;
    AnswerFields fields;
    Strings shown;  // 2000, 2001, 2002
    Strings currencies;
    const char* moneyType;  // nullptr: not sent
  } cases[] = {
      {"every field", kDebts, {"9899.52", "96.58", "9899.52"}, {"人民币", "美元"}, "RMB"},
      {"no currency columns",
       {{"ErrorNo", "0"}, {"FZJEINDEX", "0"}, {"FZLXINDEX", "1"}, {"ZJHKIndex", "2"},
        {"Grid", "融资负债|融资利息|可直接还款|\r\n500.00|5.00|505.00|"}},
       {"500.00", "5.00", "505.00"},
       {"人民币"},
       nullptr},
      {"title row only", {{"ErrorNo", "0"}, {"FZJEINDEX", "0"}, {"Grid", "融资负债|融资利息|可直接还款|"}},
       {"旧1", "旧2", "旧3"}, {"人民币"}, nullptr},
      {"an index beyond the row",
       {{"ErrorNo", "0"}, {"FZJEINDEX", "0"}, {"FZLXINDEX", "20"}, {"ZJHKIndex", "-1"},
        {"Grid", "融资负债|\r\n700.00|"}},
       {"700.00", "旧2", "旧3"}, {"人民币"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case keeps currencies and indexes read from one answer out of the next.
    auto form = repayForm();
    ASSERT_TRUE(form);
    const auto& table = form->pFundReturn();
    // The three old texts are markers. A cell the answer cannot supply must leave its marker
    // standing, which shows "not written" apart from "written as empty".
    table->setEditorText("旧1", std::nullopt, kRZRQRepayDebt, false);
    table->setEditorText("旧2", std::nullopt, kRZRQRepayInterest, false);
    table->setEditorText("旧3", std::nullopt, kRZRQRepayable, false);
    answerLast("406", c.fields);
    // In the last case index 0 finds 700.00, while 20 lies past the end of the row and -1 is no
    // column, so the other two fields keep their markers.
    EXPECT_EQ((Strings{field(table, kRZRQRepayDebt), field(table, kRZRQRepayInterest), field(table, kRZRQRepayable)}),
              c.shown);
    // Answers without a currency column fall back to the single entry 人民币; the list does not
    // become empty.
    EXPECT_EQ(currencies(table), c.currencies);
    EXPECT_EQ(form->nCurrentSelect(), 0);
    // A second currency chosen changes neither the fields nor the currency sent.
    if (c.currencies.size() > 1) {
      // The selection is set on the list and then reported to the table by hand, since no touch is
      // involved here.
      auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(table->getViewWithTag(kRZRQRepayCurrency));
      list->setSelectindex(1);
      table->qzrDroplistView_didSelectIndex(*list, 1);
      EXPECT_EQ(field(table, kRZRQRepayDebt), c.shown[0]);
    }
    table->setEditorText("1.00", std::nullopt, kRZRQRepayAmount, false);
    // Called directly, OnSend sends the 421 without the confirmation box, which keeps this test on
    // the content of the request.
    form->OnSend(true);
    auto sent = link_->last("421");
    ASSERT_TRUE(sent);
    // Presence is checked apart from the value, because reading an absent field might look the
    // same as reading an empty one. With the full answer the value stays RMB even after the USD
    // row was chosen.
    EXPECT_EQ(sent->has("MoneyType"), c.moneyType != nullptr);
    if (c.moneyType) {
      EXPECT_EQ(sent->field("MoneyType"), c.moneyType);
    }
  }
}

TEST_F(MarginRepayTest, EveryIndexFieldIsReadAndAnAnswerWithoutGridChangesNothing) {
  auto form = repayForm();
  ASSERT_TRUE(form);
  answerLast("406", kDebts);
  // kDebts gives every index field a different number from 0 to 12, so two getters mixed up with
  // each other would show as a wrong order in this list.
  const std::vector<int32_t> indexes = {form->nMoneyTypeIndex(),    form->nMoneyNameIndex(),     form->nFZZJEIndex(),
                                        form->nFZJEIndex(),         form->nFZLXIndex(),          form->nZJHKIndex(),
                                        form->nDBBLIndex(),         form->nRZRQIndex(),          form->nFareDebitIndex(),
                                        form->nOtherDebitIndex(),   form->nCreditBalanceIndex(), form->nFinanceDebitIndex(),
                                        form->nKZCDBIndex()};
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // The grid has three lines, but the title line is not kept as data, which leaves the RMB and USD
  // rows.
  EXPECT_EQ(form->pAyData().size(), 2u);
  // A second query is sent so that there is a new 406 to answer; the reply then lacks both the
  // grid and most index fields.
  form->OnRequestData();
  answerLast("406", {{"ErrorNo", "0"}, {"FZJEINDEX", ""}});
  EXPECT_EQ(form->nFZJEIndex(), -1) << "an empty index field is -1";
  EXPECT_EQ(form->nKZCDBIndex(), -1);
  // The stored rows are dropped while the text on screen stays, so code that reads the rows must
  // cope with an empty list beside filled fields.
  EXPECT_TRUE(form->pAyData().empty());
  EXPECT_EQ(field(form->pFundReturn(), kRZRQRepayDebt), "9899.52") << "the shown row stays";
  EXPECT_EQ(currencies(form->pFundReturn()), (Strings{"人民币", "美元"}));
}

TEST_F(MarginRepayTest, AmountMustBeWholeCentsOfAtLeastOneCent) {
  // 0.009 fails as less than a cent and 12.345 for its third decimal. Twelve digits before the
  // point pass and fourteen fail; exponent and sign are refused. The exact upper limit between
  // those two is not fixed by this table.
  struct Case {
    const char* amount;
    bool valid;
  } cases[] = {{"", false},      {"0", false},     {"0.009", false},  {"0.01", true},
               {"12.345", false}, {"12.34", true}, {"abc", false},    {"999999999999.99", true},
               {"99999999999999.99", false}, {"1e3", false}, {"-5", false}};
  // 3928 has a function name that becomes the message title. With 0 in its place the title must be
  // something else, while the verdict on each amount stays the same.
  for (int64_t id : {3928, 0}) {
    auto form = repayForm();
    ASSERT_TRUE(form);
    form->setNMsgType(id);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << id << " '" << c.amount << "'");
      form->pFundReturn()->setEditorText(c.amount, std::nullopt, kRZRQRepayAmount, false);
      // CheckInput puts up the message itself, so the result and the box are checked together.
      EXPECT_EQ(form->CheckInput(), c.valid);
      if (!c.valid) {
        EXPECT_EQ(shownMessage(), "还款金额输入不正确!");
        if (id == 3928) {
          EXPECT_EQ(shownMessageTitle(), "现金还款") << "the page's function name";
        } else {
          EXPECT_NE(shownMessageTitle(), "现金还款");
        }
        // The box is closed before the next amount; left open, it would be taken for the next
        // case's message.
        answerMessage(0);
      } else {
        EXPECT_EQ(shownMessage(), "");
      }
    }
  }
  // Checking alone sends nothing, even for the amounts that pass.
  EXPECT_EQ(link_->count("421"), 0u);
}

TEST_F(MarginRepayTest, ConfirmationThenRepaymentThenTheDebtsAgain) {
  auto form = repayForm();
  ASSERT_TRUE(form);
  // The debts are answered first because the RMB sent later as MoneyType comes from this answer.
  answerLast("406", kDebts);
  const auto& table = form->pFundReturn();
  // Button 10000, the tool bar's 6801 and button 4000's tag all confirm first.
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    // 100.5 has one decimal on purpose: the confirmation must repeat the amount as typed and not
    // pad it to 100.50.
    table->setEditorText("100.5", std::nullopt, kRZRQRepayAmount, false);
    if (way == 0) {
      click(*form, table, 10000);
    } else {
      EXPECT_TRUE(tool(*form, 6801));
    }
    auto confirm = box();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->tag(), 4369);
    EXPECT_EQ(confirm->m_nsTitle(), "直接还款");
    EXPECT_EQ(confirm->m_nsContent(), "还款类型:现金还款\r\n还款金额:100.5\r\n是否确认还款？");
    EXPECT_EQ(confirm->ButtonOK()->titleForState(ui::ControlStateNormal).value_or(""), "还款");
    EXPECT_EQ(confirm->ButtonCancel()->titleForState(ui::ControlStateNormal).value_or(""), "取消");
    EXPECT_EQ(link_->count("421"), 0u) << "nothing before OK";
    // Answer 1 is the cancel button. The zero count of 421 in the second round also proves that
    // cancelling the first round sent nothing.
    answerMessage(1);
  }
  EXPECT_FALSE(tool(*form, 6801 + 100)) << "other tags are not the form's";
  table->setEditorText("", std::nullopt, kRZRQRepayAmount, false);
  // False here means the tap did not lead to a confirmation; the form has still shown its amount
  // message, which the next line closes.
  EXPECT_FALSE(tool(*form, 6801)) << "an invalid amount is not handled";
  answerMessage(0);

  // An answer with an empty text falls back to the form's own success message, while a text from
  // the answer is shown unchanged.
  struct Case {
    const char* answerText;
    const char* shown;
  } answers[] = {{"", "还款成功!"}, {"还款成功，归还利息96.58元", "还款成功，归还利息96.58元"}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.shown);
    // The amount is typed anew in each round because a successful repayment empties the field.
    table->setEditorText("100.50", std::nullopt, kRZRQRepayAmount, false);
    click(*form, table, 10000);
    // Set after the box is open and before OK, so that the next number taken is the repayment's
    // own. From 65533 it goes back to 1.
    form->setNqzrReqNo(65533);
    answerMessage(0);
    auto sent = link_->last("421");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("Volume"), "100.50");
    EXPECT_EQ(sent->field("MoneyType"), "RMB");
    EXPECT_EQ(sent->field("tokentype"), "1");
    EXPECT_EQ(qzrReqnoNumber(sent->reqno()), 1) << "the repayment wraps after 65533";
    // Counted just before the answer, so the difference of one belongs to the query that a
    // successful repayment triggers.
    const std::size_t queries = link_->count("406");
    answerLast("421", {{"ErrorNo", "0"}, {"ErrorMessage", a.answerText}});
    EXPECT_EQ(shownMessage(), a.shown);
    answerMessage(0);
    EXPECT_EQ(field(table, kRZRQRepayAmount), "");
    EXPECT_EQ(link_->count("406"), queries + 1) << "the debts are asked again";
  }
  // Refresh by tool bar and by button.
  const std::size_t before = link_->count("406");
  EXPECT_TRUE(tool(*form, 6802));
  click(*form, table, 10001);
  EXPECT_EQ(link_->count("406"), before + 2);
  // The two requests wrap at different values: the repayment already at 65533, the debt query one
  // later. Using the same start value for both would hide that difference.
  form->setNqzrReqNo(65534);
  form->OnRequestData();
  EXPECT_EQ(qzrReqnoNumber(link_->last("406")->reqno()), 1) << "the debt query wraps after 65534";
}

TEST_F(MarginRepayTest, RefusedRepaymentShowsTheMessageAndASessionEndLogsOut) {
  auto form = repayForm();
  ASSERT_TRUE(form);
  answerLast("406", kDebts);
  // 20000 is more than the 9899.52 owed and is still sent. The form checks the shape of the
  // amount; the limit comes from the answer.
  form->pFundReturn()->setEditorText("20000", std::nullopt, kRZRQRepayAmount, false);
  form->OnSend(true);
  answerLast("421", {{"ErrorNo", "-421005"}, {"ErrorMessage", "还款金额超过应还负债9899.52"}});
  EXPECT_EQ(shownMessage(), "还款金额超过应还负债9899.52");
  answerMessage(0);
  EXPECT_EQ(field(form->pFundReturn(), kRZRQRepayAmount), "20000") << "a refusal keeps the amount";

  // A token is planted first, so that finding it empty at the end proves it was cleared and not
  // just unset from the start.
  qzrUserData::getShareClass()->setNsDBPLoginToken("DBP-TOKEN");
  form->OnSend(true);
  // This error number ends the session, unlike -421005 above: the message is shown in the same
  // way, but the margin login and the token go as well.
  answerLast("421", {{"ErrorNo", "-204009"}, {"ErrorMessage", "会话已超时"}});
  EXPECT_EQ(shownMessage(), "会话已超时");
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
  EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), "");
}

// ---- securities return ----------------------------------------------------------------------

TEST_F(MarginRepayTest, CodeEntryAsksAtSixCharactersAndKeepsWhatWasShown) {
  auto form = readyReturn();
  ASSERT_TRUE(form);
  auto info = link_->last("429");
  ASSERT_TRUE(info);
  // Typing one code must ask once; the later checks rely on this count to show that other lengths
  // ask nothing.
  ASSERT_EQ(link_->count("429"), 1u);
  EXPECT_EQ(info->field("StockCode"), "600000");
  EXPECT_EQ(info->field("StartPos"), "1");
  EXPECT_EQ(info->field("Maxcount"), "100");
  EXPECT_EQ(info->field("Direction"), "0w");
  EXPECT_EQ(info->field("CREDITTYPE"), "0");
  EXPECT_EQ(info->field("tokentype"), "1");
  const auto& table = form->pCrashReturn();
  EXPECT_EQ(label(table, kRZRQReturnName), "浦发银行");
  EXPECT_EQ(label(table, kRZRQReturnable), "300");
  EXPECT_EQ(form->ayAccount(), (Strings{"E200000001", "E200000002"}));
  EXPECT_EQ(form->ayType(), (Strings{"SHACCOUNT", "SHACCOUNT"}));
  EXPECT_EQ(table->getComBoxSelctedIndex(kRZRQReturnAccount), 0);

  // Seven and five characters lie on both sides of the required length. Neither sends a query nor
  // clears the name and accounts already shown.
  typeCode(*form, "6000001");
  typeCode(*form, "60000");
  EXPECT_EQ(link_->count("429"), 1u) << "only six characters ask";
  EXPECT_EQ(label(table, kRZRQReturnName), "浦发银行") << "nothing is cleared";
  EXPECT_EQ(form->ayAccount().size(), 2u);
  // The current code follows the field even when it is too short to be asked for.
  EXPECT_EQ(form->CurStockCode(), "60000");
  // An answer for another code is ignored.
  typeCode(*form, "600036");
  // The field now holds 600036, so a reply for 600000 is stale. Without the comparison of codes, a
  // slow answer to an earlier entry would overwrite the name and accounts of the newer one.
  answerLast("429", {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", "别的"}, {"Grid", "X|Y|1|"}});
  EXPECT_EQ(label(table, kRZRQReturnName), "浦发银行");
}

TEST_F(MarginRepayTest, InformationAnswerWithoutTitleOrAccounts) {
  auto form = readyReturn();
  ASSERT_TRUE(form);
  const auto& table = form->pCrashReturn();
  // Refresh asks 429 again for the code in the field, which gives the next answerLast a request to
  // reply to.
  form->OnRefresh();
  // An empty title means the code is unknown. The grid of this answer is then not used either, so
  // X does not replace the two accounts.
  answerLast("429", {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", ""}, {"Grid", "X|Y|1|"}});
  EXPECT_EQ(shownMessage(), "该股票代码不存在!");
  answerMessage(0);
  EXPECT_EQ(form->ayAccount().size(), 2u) << "the accounts stay";
  form->OnRefresh();
  // The first row has an empty account and the second has two cells where three are needed, so
  // neither is stored and the list ends up empty.
  answerLast("429", {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", "浦发银行"}, {"Grid", "||x|\r\nE1|SH|"}});
  EXPECT_TRUE(form->ayAccount().empty()) << "rows without an account or with too few cells are skipped";
  EXPECT_EQ(label(table, kRZRQReturnable), "300") << "no account row leaves the quantity";
}

TEST_F(MarginRepayTest, ButtonAndToolBarBothConfirmBeforeTheReturn) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "button" : "tool bar");
    // Each way starts from an empty link, otherwise the 422 of the first round would break the
    // zero count in the second.
    link_->clear();
    auto form = readyReturn();
    ASSERT_TRUE(form);
    const auto& table = form->pCrashReturn();
    table->setEditorText("200", std::nullopt, kRZRQReturnVolume, false);
    if (way == 0) {
      click(*form, table, 10000);
    } else {
      EXPECT_TRUE(tool(*form, 6801));
    }
    EXPECT_EQ(link_->count("422"), 0u) << "never without the confirmation";
    auto confirm = box();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->tag(), 4369);
    EXPECT_EQ(confirm->m_nsTitle(), "现券还券");
    EXPECT_EQ(confirm->m_nsContent(), "委托账号:E200000001\r\n股票代码:600000\r\n委托数量:200\r\n\r\n确认现券还券该股票？");
    EXPECT_EQ(confirm->ButtonOK()->titleForState(ui::ControlStateNormal).value_or(""), "现券还券");
    EXPECT_EQ(confirm->ButtonCancel()->titleForState(ui::ControlStateNormal).value_or(""), "取消");
    // The counter is set while the box is open, because the 429 sent earlier has already used
    // numbers of its own.
    form->setNqzrReqNo(65533);
    answerMessage(0);
    auto sent = link_->last("422");
    ASSERT_TRUE(sent);
    // Account and type come from the selected row of the 429 answer, not from text typed by the
    // user.
    EXPECT_EQ(sent->field("WTAccount"), "E200000001");
    EXPECT_EQ(sent->field("WTAccountType"), "SHACCOUNT");
    EXPECT_EQ(sent->field("Volume"), "200");
    EXPECT_EQ(sent->field("StockCode"), "600000");
    EXPECT_EQ(sent->field("Direction"), "B");
    EXPECT_EQ(sent->field("tokentype"), "1");
    EXPECT_EQ(qzrReqnoNumber(sent->reqno()), 1) << "the return wraps after 65533";
    answerLast("422", {{"ErrorNo", "0"}, {"ErrorMessage", "还券成功，还券数量:200"}});
    EXPECT_EQ(shownMessage(), "还券成功，还券数量:200");
    answerMessage(0);
    EXPECT_EQ(field(table, kRZRQReturnCode), "");
    EXPECT_EQ(field(table, kRZRQReturnVolume), "");
    EXPECT_EQ(label(table, kRZRQReturnName), "");
    EXPECT_EQ(label(table, kRZRQReturnable), "");
    // After a successful return the form is back to its blank state: -1 means no account is
    // selected, so the next return needs a new code first.
    EXPECT_EQ(table->getComBoxSelctedIndex(kRZRQReturnAccount), -1);
  }
}

TEST_F(MarginRepayTest, TheTabletBarsOkIsTappableAndConfirmsFirst) {
  usePad(true);
  auto form = readyReturn();
  ASSERT_TRUE(form);
  form->pCrashReturn()->setEditorText("100", std::nullopt, kRZRQReturnVolume, false);
  // The bar's buttons need their final frames before a tap can be aimed at them, so layout is
  // forced here.
  window_->layoutNow();
  ASSERT_TRUE(form->pTradeToolBar());
  const auto buttons = form->pTradeToolBar()->buttons();
  ASSERT_EQ(buttons.size(), 3u);
  // A tap goes through the event injector, not straight to the handler as tool() does. That
  // matters because the return table spans the full height of the form on the tablet, and the bar
  // still has to receive the touch.
  ASSERT_TRUE(ui::EventInjector::tapView(*buttons[0]));
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessageTitle(), "现券还券") << "the bar's 确定 reaches the form";
  EXPECT_EQ(link_->count("422"), 0u);
  answerMessage(0);
  EXPECT_EQ(link_->count("422"), 1u);
}

TEST_F(MarginRepayTest, QuantityChecksBeforeTheConfirmationAndAtSending) {
  auto form = readyReturn();
  ASSERT_TRUE(form);
  const auto& table = form->pCrashReturn();
  // The same bad quantities go through both entry points. OnSend checks again by itself, with its
  // own wording, so calling it without CheckInput still sends nothing.
  for (const char* volume : {"", "0", "-3", "abc"}) {
    SCOPED_TRACE(volume);
    table->setEditorText(volume, std::nullopt, kRZRQReturnVolume, false);
    EXPECT_FALSE(form->CheckInput());
    EXPECT_EQ(shownMessage(), "还款数量输入有误!");
    answerMessage(0);
    form->OnSend();
    EXPECT_EQ(shownMessage(), "委托数量输入有误！");
    answerMessage(0);
  }
  // No code or no account: the form asks for it in the field's words, before the
  // confirmation and at sending; nothing is sent.
  table->setEditorText("100", std::nullopt, kRZRQReturnVolume, false);
  // The quantity is valid by now, so the missing code is what stops the form. The code is then put
  // back before the account is removed, to test one missing item at a time.
  table->setEditorText("", std::nullopt, kRZRQReturnCode, false);
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSend(); }, "请输入证券代码");
  table->setEditorText("600000", std::nullopt, kRZRQReturnCode, false);
  table->setComBoxData(std::nullopt, std::nullopt, -1, kRZRQReturnAccount);
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSend(); }, "请选择股东账号");
  EXPECT_EQ(link_->count("422"), 0u);
  // Refresh and clear, by button and tool bar.
  const std::size_t asked = link_->count("429");
  click(*form, table, 10001);
  EXPECT_TRUE(tool(*form, 6802));
  EXPECT_EQ(link_->count("429"), asked + 2);
  EXPECT_TRUE(tool(*form, 6803));
  EXPECT_EQ(label(table, kRZRQReturnName), "");
}

TEST_F(MarginRepayTest, NarrowingTakesTheSmallerOfHoldingAndDebtAsIntegers) {
  // The shown figure is the smaller of holding and debt: 300 and 200 give 200, 300 and 500 give
  // 300. A missing debt row or an empty debt cell counts as 0, so nothing is returnable.
  struct Case {
    const char* name;
    const char* available;  // the holding's available quantity, nullptr: no matching row
    const char* debtGrid;
    const char* shown;
  } cases[] = {
      {"holding 300, debt 200", "300", "证券代码|证券名称|负债数量|\r\n600000|浦发银行|200|", "200"},
      {"holding 300, debt 300", "300", "证券代码|证券名称|负债数量|\r\n600000|浦发银行|300|", "300"},
      {"holding 300, debt 500", "300", "证券代码|证券名称|负债数量|\r\n600000|浦发银行|500|", "300"},
      {"holding 500, title row only", "500", "证券代码|证券名称|负债数量|", "0"},
      {"holding above 1亿, smaller debt", "150000000", "证券代码|证券名称|负债数量|\r\n600000|浦发银行|120000000|",
       "120000000"},
      {"holding above 1亿, larger debt", "150000000", "证券代码|证券名称|负债数量|\r\n600000|浦发银行|200000000|",
       "1.5000亿"},
      {"empty debt cell", "300", "证券代码|证券名称|负债数量|\r\n600000|浦发银行||", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = readyReturn();
    ASSERT_TRUE(form);
    // readyReturn leaves 300 in the label, which is also the expected figure of some cases.
    // Emptying it first makes sure the 300 comes from the narrowing.
    form->pCrashReturn()->setLabelText("", kRZRQReturnable);
    form->OnInquireFund();
    auto holdings = link_->last("403");
    ASSERT_TRUE(holdings);
    EXPECT_EQ(holdings->field("StockCode"), "600000");
    EXPECT_EQ(holdings->field("StartPos"), "1");
    EXPECT_EQ(holdings->field("Maxcount"), "100");
    // The row for 600036 stands first so that a match by position would fail: the code column
    // decides, and KYIndex 3 picks the available quantity from the matching row, not the 1 beside
    // it.
    answerLast("403", {{"ErrorNo", "0"},
                       {"STOCKCODEINDEX", "0"},
                       {"KYIndex", "3"},
                       {"Grid", std::string("证券代码|证券名称|股份余额|可卖数量|\r\n600036|招商银行|9|9|\r\n600000|浦发银行|1|") +
                                    c.available + "|"}});
    ASSERT_EQ(link_->last("408")->field("StockCode"), "600000") << "the debt follows the holdings";
    // This answer completes the pair: the maximum kept from the 403 is now compared with column 2
    // of the debt row. For 150000000 against 200000000 the holding wins and is shown as 1.5000亿; a
    // smaller debt is shown in plain digits.
    answerLast("408", {{"ErrorNo", "0"}, {"DebitaMountIndex", "2"}, {"Grid", c.debtGrid}});
    EXPECT_EQ(label(form->pCrashReturn(), kRZRQReturnable), c.shown);
  }
  // Without a grid the maximum is 0; a holdings row of another code keeps it.
  auto form = readyReturn();
  form->OnInquireFund();
  // A grid without a title row works too: the first line matches the code, and column 1 gives 700.
  answerLast("403", {{"ErrorNo", "0"}, {"KYIndex", "1"}, {"STOCKCODEINDEX", "0"}, {"Grid", "600000|700|x|"}});
  EXPECT_EQ(form->nMaxReturn(), 700);
  form->OnInquireFund();
  answerLast("403", {{"ErrorNo", "0"}, {"KYIndex", "1"}, {"STOCKCODEINDEX", "0"}, {"Grid", "600036|900|x|"}});
  EXPECT_EQ(form->nMaxReturn(), 700);
  form->OnInquireFund();
  // No grid at all resets the maximum to 0, unlike a grid that merely lacks the code, which left
  // 700 in place.
  answerLast("403", {{"ErrorNo", "0"}, {"KYIndex", "1"}});
  EXPECT_EQ(form->nMaxReturn(), 0);
  // The short form starts above 100000000, so exactly that value stays in digits. 123456789012
  // divided by 100000000 is 1234.56789012, rounded to four decimals.
  EXPECT_EQ(qzrRZRQFormatMaxReturn(100000000), "100000000");
  EXPECT_EQ(qzrRZRQFormatMaxReturn(123456789012), "1234.5679亿");
}

TEST_F(MarginRepayTest, ReturnSessionEndLogsOutAndSaysWhy) {
  auto form = readyReturn();
  ASSERT_TRUE(form);
  form->pCrashReturn()->setEditorText("100", std::nullopt, kRZRQReturnVolume, false);
  // Sending directly skips the confirmation, so the first box on screen is the one from the 422
  // answer.
  form->OnSend();
  answerLast("422", {{"ErrorNo", "-204009"}, {"ErrorMessage", "会话已超时"}});
  EXPECT_EQ(shownMessage(), "会话已超时");
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
  answerMessage(0);
  // The form still sends its query after the logout, which lets the same test check an ordinary
  // failure number, -400, on the 429 answer.
  form->OnRefresh();
  answerLast("429", {{"ErrorNo", "-400"}, {"ErrorMessage", "系统忙"}});
  EXPECT_EQ(shownMessage(), "系统忙") << "other failures show their message";
}

}  // namespace
