// The fixed-investment plan page and form against a fake trading link: the hub's 4024 and
// 4039 (a new page each time, the plan dictionary of the wParam), the defaults on the
// virtual clock, the cycle change, the fund answer with and without a prefill, the usable
// money, the checks and the confirmation from the send the customer taps (the order row's
// 确定 on the phone, the tablet tool bar's), and the fields of 616, 551 and 615.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "exchange_fixture.h"
#include "framework/qzr_base_view_controller.h"
#include "fund/qzr_fund_registration.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "platform/sys/clock.h"
#include "platform/sys/param.h"
#include "platform/sys/value_text.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"

namespace {

using fundtest::ExchangeTest;
using fundtest::Strings;
using qzrtest::AnswerFields;

// 2026-03-10 12:00 in Asia/Shanghai.
constexpr double kNoon = 1773115200.0;

// Gives "1" up to last as text without leading zeros, the form in which the day box lists its
// entries; days(7) serves the weekly cycle and days(31) the monthly one. A last below 1 gives an
// empty list.
Strings days(int last) {
  Strings out;
  for (int d = 1; d <= last; ++d) out.push_back(std::to_string(d));
  return out;
}

// Builds the wParam dictionary from pairs of text. Amounts and dates go in as text too, since the
// tests read them back with dictText and compare them with what the form shows.
sys::Value plan(std::initializer_list<std::pair<const char*, const char*>> entries) {
  sys::Value dict = sys::Value::object();
  for (const auto& [k, v] : entries) dict[k] = v;
  return dict;
}

// Builds a successful 616 answer with a one-row grid. The index fields name the zero-based column
// of each value: JJGSDM "2" points at 80 and JJGSMC "3" at 青岚基金. A shorter index list leaves the
// grid as it is but no longer tells the form where the missing column is.
AnswerFields fundAnswer(const std::string& code, AnswerFields index = {{"JJDMIndex", "0"},
                                                                         {"JJMCIndex", "1"},
                                                                         {"JJGSDM", "2"},
                                                                         {"JJGSMC", "3"}}) {
  // ErrorNo 0 marks the answer as a success; the index fields and the grid follow it.
  AnswerFields fields = {{"ErrorNo", "0"}};
  for (auto& f : index) fields.push_back(f);
  fields.emplace_back("Grid", "基金代码|基金名称|公司代码|公司名称|\r\n" + code + "|青岚成长|80|青岚基金|\r\n");
  return fields;
}

// The fields a request names beyond the ones the link adds to every request.
Strings ownFields(const Strings& names) {
  // The match is exact and case-sensitive, so "from" and "TFrom" are separate entries. A field
  // that the link newly adds to every request has to be listed here, or the exact field lists in
  // the tests fail.
  static const Strings common = {"Action", "Cfrom", "IMEI", "IphoneKey", "MobileCode", "TFrom", "Token", "from", "mobilekind"};
  Strings out;
  for (const auto& n : names)
    if (std::find(common.begin(), common.end(), n) == common.end()) out.push_back(n);
  // The names keep the order they came in; callers compare the result with a sorted list, so the
  // order matters.
  return out;
}

// Fixture for the plan page and its form. Tests either make a bare form with makePlanForm, to look
// at its logic alone, or open the page through the hub with openPlan, where presentation, tool bar
// and taps count. Both run on a virtual clock fixed at kNoon, which makes the default dates
// predictable.
class PlanTest : public ExchangeTest {
protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // The clock has to stand before a form is made, because SetDefaultData takes the begin and end
    // dates from it.
    sys::Clock::useVirtual(kNoon);
    qzrRegisterFundClasses();
  }
  void TearDown() override {
    // A test's handler may capture its local variables by reference. Clearing it here covers a
    // test that a failed ASSERT ended before its own reset.
    qzrPageHub::setOnMsg({});
    ExchangeTest::TearDown();
    // The clock setting is static and outlives the fixture, so it is put back for tests that
    // follow in the same process.
    sys::Clock::useReal();
  }
  // A form made as the page makes it: dictionary and code first, then frame and defaults.
  std::shared_ptr<qzrUIFundDTKHView> makePlanForm(int64_t id, std::optional<sys::Value> dict) {
    auto form = std::make_shared<qzrUIFundDTKHView>();
    form->setNMsgType(id);
    form->setPDefaultDataDict(dict);
    // Without a dictionary no code is set at all, and the form starts with an empty code field and
    // sends no 616.
    if (dict) form->setCurStockCode(sys::dictText(*dict, "qzrJJDM"));
    form->setFrame(gfx::Rect(0, 0, 320, 480));
    // The window holds the form as well as the caller does. Tests that make several forms in a
    // loop therefore take each one out with removeFromSuperview.
    window_->addSubview(form);
    form->SetDefaultData();
    return form;
  }
  // Opens the plan through the same message entry as the app and returns the last of the shown
  // plan pages, or null when none is shown, so callers assert the result first.
  std::shared_ptr<QZRUIFundDTKHVC> openPlan(int64_t id, std::optional<sys::Value> dict) {
    if (dict) {
      QZRUIBaseVCMsg::OnMsg(id, sys::Param::dictionary(*dict), sys::Param());
    } else {
      // No wParam is passed here at all, which differs from passing an empty dictionary: the page
      // must then report that it has none.
      QZRUIBaseVCMsg::OnMsg(id);
    }
    // The main loop is run empty so that queued work of the opening is done before the shown pages
    // are looked up.
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<QZRUIFundDTKHVC>();
    return pages.empty() ? nullptr : pages.back();
  }
  // The shown 确定 of the plan page that a tap reaches: in the form or on its tool bar.
  static ui::Button* sendOnScreen(qzrUIFundDTKHView& form) {
    std::vector<ui::Button*> buttons;
    collectButtons(form, buttons);
    for (auto* b : buttons) {
      if (b->currentTitle() != "确定" || !b->isEnabled()) continue;
      // Scrolling comes before the tap test, because a button below the visible part of the form
      // would otherwise count as unreachable.
      scrollIntoSight(*b);
      if (ui::EventInjector::viewTakesTap(*b)) return b;
    }
    return nullptr;
  }
  // The tag of a tapped button: its form button's tag code (the title sits on an inner
  // button), else its own tag.
  static int64_t tagOf(ui::View& button) {
    for (ui::View* v = &button; v; v = v->superview())
      if (auto* form = dynamic_cast<qzrUIButton*>(v)) return qzrFundBaseTradeView::FundTagOf(*form);
    return button.tag();
  }
  // Scrolls the scroll views around the view so that it is in sight, as a customer scrolls
  // the form down to its last row.
  static void scrollIntoSight(ui::View& view) {
    for (ui::View* v = view.superview(); v; v = v->superview())
      if (auto* scroll = dynamic_cast<ui::ScrollView*>(v))
        scroll->scrollRectToVisible(view.convertRectTo(view.bounds(), scroll), false);
    // Lets work queued by the scrolling finish before the caller tests whether the button takes a
    // tap.
    sys::MainLoop::shared().drain();
  }
  // Collects depth first, a parent before its children. A hidden view ends the walk for its whole
  // subtree, and a button's own subviews are searched too, since a form button can hold the inner
  // button with the title.
  static void collectButtons(ui::View& root, std::vector<ui::Button*>& out) {
    if (root.isHidden()) return;
    if (auto* b = dynamic_cast<ui::Button*>(&root)) out.push_back(b);
    for (const auto& child : root.subviews()) collectButtons(*child, out);
  }
  static std::string comboText(qzrUIFundDTKHView& form, int64_t tag) {
    return form.qzrTradeTable()->getComBoxText(tag);
  }
  // Puts the text straight into the editor by tag, without key events, so a test can also set
  // amounts that typing might not produce, such as "abc".
  static void setAmount(qzrUIFundDTKHView& form, const std::string& amount) {
    form.qzrTradeTable()->setEditorText(amount, std::nullopt, kFundDTAmount, false);
  }
};

// ---- the hub

// The tablet's plan pop-over holds the whole form: its last row (投资金额) ends inside the
// pop-over, not cut by its lower edge, for a new and a changed plan.
TEST_F(PlanTest, TheTabletPopoverHoldsEveryRowOfTheForm) {
  usePad(true);
  for (int64_t id : {4024, 4039}) {
    SCOPED_TRACE(id);
    auto page = openPlan(id, plan({{"qzrJJDM", "000001"}}));
    ASSERT_TRUE(page);
    auto form = page->pFundTradeDTKH();
    ASSERT_TRUE(form);
    // The rows have their final frames only after layout, and the measuring below relies on them.
    window_->layoutNow();
    const auto table = form->qzrTradeTable();
    double lowest = 0;
    for (const auto& part : table->tables()) {
      for (const auto& row : part->getAyCells()) {
        // Each row's lower edge is converted into the page view's coordinates, so rows of
        // different tables can be compared with one pop-over height. Hidden rows take no part.
        if (!row->isHidden()) lowest = std::max(lowest, row->convertRectTo(row->bounds(), page->view().get()).maxY());
      }
    }
    const double popover = popoverSize(*page).height;
    // Guards the next check: if no visible row were found, lowest would stay 0 and the comparison
    // with the pop-over would pass without testing anything.
    EXPECT_GT(lowest, 0);
    EXPECT_LE(lowest, popover) << "the last row ends inside the pop-over";
    // A pop-over 480 high, for example, needs a screen at least 608 high, 480 plus 128.
    EXPECT_LE(popover, ui::Device::current().screenBounds().size.height - 2 * 64) << "and it still fits the screen";
    fundtest::closeFundPage(*page, true);
  }
}

TEST_F(PlanTest, HubOpensANewPlanPageWithTheDictionary) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // Holding the earlier page keeps it alive after it is replaced, so its address cannot be used
    // again and the comparison of pointers below really tells two pages apart.
    std::shared_ptr<QZRUIFundDTKHVC> previous;
    for (int64_t id : {4024, 4039}) {
      SCOPED_TRACE(id);
      auto page = openPlan(id, plan({{"qzrJJDM", "000001"}, {"qzrTZJE", "300"}}));
      ASSERT_TRUE(page);
      EXPECT_NE(page, previous) << "an open plan page is replaced";
      // Exactly one page may be shown, so the earlier one has to be gone and not merely covered.
      EXPECT_EQ(shownPagesOf<QZRUIFundDTKHVC>().size(), 1u);
      EXPECT_EQ(page->nMsgType(), id);
      ASSERT_TRUE(page->pDefaultDateDict());
      EXPECT_EQ(sys::dictText(*page->pDefaultDateDict(), "qzrTZJE"), "300");
      EXPECT_EQ(page->CurStockCode(), "000001");
      EXPECT_EQ(page->nsTitle(), id == 4039 ? "基金定投修改" : "基金定投开户");
      auto form = page->pFundTradeDTKH();
      ASSERT_TRUE(form);
      EXPECT_EQ(editorOf(*form, kFundDTCode), "000001");
      // Opening with a fund code is enough to send 616 for that code; nothing is typed here.
      EXPECT_EQ(link_->last("616")->field("FUNDCODE"), "000001");
      if (pad) {
        EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
        EXPECT_EQ(popoverSize(*page), gfx::Size(500, 480));
        // On the tablet the table takes 60% of the form's width: a form 500 wide would have a
        // table of 300.
        EXPECT_DOUBLE_EQ(form->qzrTradeTable()->frame().size.width, form->frame().size.width * 0.6);
      } else {
        EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
        EXPECT_DOUBLE_EQ(form->qzrTradeTable()->frame().size.width, form->frame().size.width);
      }
      EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft), pad);
      previous = page;
    }
    // The last page of the loop is still open here, so this opening also has to replace a page,
    // and none of that page's dictionary or code may carry over.
    auto bare = openPlan(4024, std::nullopt);
    ASSERT_TRUE(bare);
    EXPECT_NE(bare, previous);
    EXPECT_FALSE(bare->pDefaultDateDict()) << "without a wParam the page has no dictionary";
    EXPECT_EQ(editorOf(*bare->pFundTradeDTKH(), kFundDTCode), "");
    fundtest::closeFundPage(*bare, pad);
  }
}

// ---- defaults

TEST_F(PlanTest, DefaultsCycleAndDatesOnTheVirtualClock) {
  auto form = makePlanForm(4024, std::nullopt);
  // The new form starts monthly, so it offers 31 days whatever the length of the current month.
  EXPECT_EQ(form->ayZqData(), days(31));
  EXPECT_EQ(entriesOf(*form, kFundDTDay), days(31));
  EXPECT_EQ(comboText(*form, kFundDTDay), "1");
  EXPECT_EQ(comboText(*form, kFundDTCycle), "每月");
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundDTCycle), 0);
  EXPECT_EQ(comboText(*form, kFundDTBegin), "20260310");
  // The default end is the day after the begin date: with the clock on 2026-03-10 the plan ends on
  // 20260311.
  EXPECT_EQ(comboText(*form, kFundDTEnd), "20260311");
  EXPECT_TRUE(link_->sent().empty()) << "no code, no request";
  // Without a plan's fund the customer types the code; a plan's fund stays, on every frame.
  for (const auto& [dict, typed] : {std::pair{std::optional<sys::Value>{}, true},
                                    std::pair{std::optional<sys::Value>{plan({{"qzrJJDM", "000001"}})}, false}}) {
    // The first pair reuses the form without a dictionary; the second makes a change form whose
    // fund comes from the plan.
    auto made = dict ? makePlanForm(4039, dict) : form;
    auto field = std::dynamic_pointer_cast<ui::Control>(made->qzrTradeTable()->getViewWithTag(kFundDTCode));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->isEnabled(), typed);
    // A new frame makes the form place its parts again, which must not unlock or lock the code
    // field.
    made->setFrame(gfx::Rect(0, 0, 320, 500));
    EXPECT_EQ(field->isEnabled(), typed) << "after another frame";
  }
  // Drops the request that the form with the plan's fund has sent.
  link_->clear();

  // Entry 1 of the cycle box is weekly. The day list shrinks to 7 and the chosen day goes back to
  // "1".
  chooseIn(*form, kFundDTCycle, 1);
  EXPECT_EQ(entriesOf(*form, kFundDTDay), days(7));
  EXPECT_EQ(comboText(*form, kFundDTDay), "1");
  chooseIn(*form, kFundDTCycle, 0);
  EXPECT_EQ(entriesOf(*form, kFundDTDay), days(31));

  // A minute before midnight in Shanghai, whatever the process's zone.
  const char* zone = std::getenv("TZ");
  // The value is copied because the pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::string saved = zone ? zone : "";
  setenv("TZ", "America/New_York", 1);
  // This is 43140 seconds, or 11 hours 59 minutes, after kNoon.
  sys::Clock::useVirtual(1773158340.0);  // 2026-03-10 23:59 +08:00
  auto late = makePlanForm(4024, std::nullopt);
  EXPECT_EQ(comboText(*late, kFundDTBegin), "20260310");
  EXPECT_EQ(comboText(*late, kFundDTEnd), "20260311");
  // A variable that was not set before is removed again, not set to an empty text, since the two
  // can mean different zones.
  if (zone) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
}

TEST_F(PlanTest, WithoutADictionaryTheTypedFundIsAskedForAndSent) {
  auto form = makePlanForm(4024, std::nullopt);
  // A valid amount is in place, so only the missing fund code can cause the refusals that follow.
  setAmount(*form, "100");
  // CheckInput returns true although the input is refused. The message that is shown, not the
  // return value, tells the outcome.
  EXPECT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "基金代码输入不正确，请重新输入!");
  answerMessage(0);
  // OnSend called directly runs the code check as well, so it cannot get around CheckInput's
  // refusal.
  form->OnSend();
  EXPECT_EQ(shownMessage(), "基金代码输入不正确，请重新输入!");
  answerMessage(0);
  EXPECT_FALSE(link_->last("551"));

  // The customer types the fund's code: at six characters its name and company are asked.
  auto field = std::dynamic_pointer_cast<qzrUITextField>(form->qzrTradeTable()->getViewWithTag(kFundDTCode));
  ASSERT_TRUE(field);
  // The typed text goes to the first responder, so the code field needs the focus first.
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(ui::EventInjector::typeText("000001"));
  sys::MainLoop::shared().drain();
  const auto info = link_->last("616");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->field("FUNDCODE"), "000001");
  link_->answerNow(*info, fundAnswer("000001"));
  EXPECT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessageTitle(), "基金定投");
  // Button 0 of the confirmation sends the plan; button 1 would cancel it.
  answerMessage(0);
  const auto sent = link_->last("551");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("FundCode"), "000001");
  // The company code was never typed: it is the 80 of the fund answer's third column.
  EXPECT_EQ(sent->field("JJDJGSDM"), "80");
}

// ---- the fund answer and the prefill

TEST_F(PlanTest, FundAnswerPrefillsAMatchingPlan) {
  // A complete weekly plan: in these cases qzrKKZQ "3" gives 每周, and qzrKKRQ "5" is then one of
  // the seven days.
  const sys::Value full = plan({{"qzrJJDM", "000001"},
                                {"qzrKKZQ", "3"},
                                {"qzrKKRQ", "5"},
                                {"qzrBeginDate", "20260401"},
                                {"qzrEndDate", "20271231"},
                                {"qzrTZYT", "子女教育"},
                                {"qzrTZJE", "500"}});
  // Each case pairs a plan with a fund answer and lists what the form must show. Where the
  // dictionary has no dates, as in the monthly case, the clock's defaults 20260310 and 20260311
  // stay.
  struct Case {
    const char* name;
    sys::Value dict;
    AnswerFields answer;
    bool prefill;
    const char* cycleText;
    Strings dayList;
    const char* begin;
    const char* end;
  } cases[] = {
      {"weekly plan of the answered fund", full, fundAnswer("000001"), true, "每周", days(7), "20260401", "20271231"},
      {"another cycle value is monthly",
       plan({{"qzrJJDM", "000001"}, {"qzrKKZQ", "1"}, {"qzrKKRQ", "28"}, {"qzrTZJE", "200"}}), fundAnswer("000001"),
       true, "每月", days(31), "20260310", "20260311"},
      {"another fund: no prefill", full, fundAnswer("000002"), false, "每月", days(31), "20260310", "20260311"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link_->clear();
    auto form = makePlanForm(4039, c.dict);
    auto info = link_->last("616");
    ASSERT_TRUE(info);
    EXPECT_EQ(form->nsCompanyCode(), "");
    link_->answerNow(*info, c.answer);
    // Name and company come from the answer, so they are filled in even where its fund differs
    // from the plan's and the prefill is left out.
    EXPECT_EQ(labelOf(*form, kFundDTName), "青岚成长");
    EXPECT_EQ(labelOf(*form, kFundDTCompany), "青岚基金");
    EXPECT_EQ(form->nsCompanyCode(), "80");
    EXPECT_EQ(comboText(*form, kFundDTCycle), c.cycleText);
    EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundDTCycle), 0) << "the index stays";
    EXPECT_EQ(entriesOf(*form, kFundDTDay), c.dayList);
    EXPECT_EQ(comboText(*form, kFundDTBegin), c.begin);
    EXPECT_EQ(comboText(*form, kFundDTEnd), c.end);
    if (c.prefill) {
      EXPECT_EQ(comboText(*form, kFundDTDay), sys::dictText(c.dict, "qzrKKRQ"));
      EXPECT_EQ(editorOf(*form, kFundDTAmount), sys::dictText(c.dict, "qzrTZJE"));
    } else {
      EXPECT_EQ(comboText(*form, kFundDTDay), "1");
      EXPECT_EQ(editorOf(*form, kFundDTAmount), "");
    }
    // The request for the usable money follows the fund answer, not the prefill, so the case with
    // another fund has it as well.
    ASSERT_TRUE(link_->last("132")) << "the usable money is asked in every case";
    EXPECT_EQ(link_->last("132")->field("StartPos"), "0");
    EXPECT_EQ(link_->last("132")->field("Maxcount"), "100");
    // The weekly text with index 0 still sends the monthly mode.
    if (c.prefill) {
      form->OnSend();
      ASSERT_TRUE(link_->last("615"));
      EXPECT_EQ(link_->last("615")->field("ACTIONMODE"), "0");
    }
    // Takes the form out of the window so the next case does not run beside it.
    form->removeFromSuperview();
  }
  // The title of the plan shows only when the plan names one.
  auto titled = makePlanForm(4039, full);
  link_->answerNow(*link_->last("616"), fundAnswer("000001"));
  EXPECT_EQ(comboText(*titled, kFundDTTitle), "子女教育");
}

TEST_F(PlanTest, FundAnswerWithoutACodeColumnChangesNothing) {
  auto form = makePlanForm(4039, plan({{"qzrJJDM", "000001"}, {"qzrTZJE", "300"}}));
  // JJDMIndex is left out while the grid still holds the code. The form cannot tell which fund was
  // answered, so it shows neither name nor prefill and does not go on to ask for the money.
  link_->answerNow(*link_->last("616"), fundAnswer("000001", {{"JJMCIndex", "1"}, {"JJGSDM", "2"}}));
  EXPECT_EQ(labelOf(*form, kFundDTName), "");
  EXPECT_EQ(editorOf(*form, kFundDTAmount), "");
  EXPECT_FALSE(link_->last("132"));
}

TEST_F(PlanTest, UsableMoneyFromTheRenminbiRow) {
  auto form = makePlanForm(4024, plan({{"qzrJJDM", "000001"}}));
  link_->answerNow(*link_->last("616"), fundAnswer("000001"));
  // Answers the latest 132 and returns the label's text afterwards. A further answer needs a new
  // request, which is why OnQueryFund is called between the uses.
  const auto answer132 = [&](AnswerFields fields) {
    link_->answerNow(*link_->last("132"), fields);
    return labelOf(*form, kFundDTUsable);
  };
  // The row is found by its currency and not by its position: the dollar row comes first with
  // 10.00, yet the label must show 8800.50 from the second row.
  EXPECT_EQ(answer132({{"ErrorNo", "0"}, {"usableindex", "1"}, {"currencyindex", "0"},
                       {"Grid", "币种|可用|\r\n美元|10.00|\r\n人民币|8800.50|\r\n"}}),
            "8800.50");
  form->OnQueryFund();
  // The answer carries 1.00, which differs from the text already shown, so a label that took it
  // would be noticed.
  EXPECT_EQ(answer132({{"ErrorNo", "0"}, {"usableindex", "1"}, {"Grid", "币种|可用|\r\n人民币|1.00|\r\n"}}), "8800.50")
      << "without the currency column the label keeps its text";
  form->OnQueryFund();
  // A failed query shows the server's message and leaves the last known amount standing.
  EXPECT_EQ(answer132({{"ErrorNo", "-1"}, {"ErrorMessage", "查询失败"}}), "8800.50");
  EXPECT_EQ(shownMessage(), "查询失败");
}

// ---- checks and sending

TEST_F(PlanTest, TheSendOnTheScreenChecksAndConfirms) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    std::vector<int64_t> hub;
    // The handler is in place before the page opens, and the list must still be empty at the end:
    // neither the opening through QZRUIBaseVCMsg nor the taps may arrive here.
    qzrPageHub::setOnMsg([&](int64_t id, const sys::Param&, const sys::Param&) {
      hub.push_back(id);
      return true;
    });
    auto page = openPlan(4024, plan({{"qzrJJDM", "000001"}}));
    ASSERT_TRUE(page);
    auto form = page->pFundTradeDTKH();
    link_->answerNow(*link_->last("616"), fundAnswer("000001"));
    // The send the customer sees: the order row's 确定 on the phone; on the tablet the tool
    // bar's, which replaces the row.
    ui::Button* send = sendOnScreen(*form);
    ASSERT_TRUE(send) << "no 确定 the customer can tap";
    EXPECT_EQ(tagOf(*send), pad ? 6801 : kFundDTOk);
    // The limit lies between 0.009, which is refused, and 0.01, the smallest amount that passes. A
    // null message stands for the confirmation.
    const struct {
      const char* amount;
      const char* message;
    } amounts[] = {
        {"", "金额输入不正确，请重新输入!"},     {"0.009", "金额输入不正确，请重新输入!"},
        {"abc", "金额输入不正确，请重新输入!"},  {"-5", "金额输入不正确，请重新输入!"},
        {"0.01", nullptr},                       {"1000", nullptr},
    };
    for (const auto& a : amounts) {
      SCOPED_TRACE(a.amount);
      setAmount(*form, a.amount);
      // A real tap on the button found above, so the path from the touch to the check is tested
      // along with the check itself.
      ASSERT_TRUE(ui::EventInjector::tapView(*send));
      sys::MainLoop::shared().drain();
      if (a.message) {
        EXPECT_EQ(shownMessage(), a.message);
      } else {
        EXPECT_EQ(shownMessageTitle(), "基金定投");
        EXPECT_EQ(shownMessage(), std::string("基金代码:000001\r\n基金公司:青岚基金\r\n基金名称:青岚成长\r\n扣款周期:每月\r\n"
                                              "扣款日期:1\r\n开始日期:20260310\r\n结束日期:20260311\r\n定投金额:") +
                                      a.amount + "\r\n 确认定投？");
      }
      // A refusal has OK only; the confirmation is cancelled.
      answerMessage(a.message ? 0 : 1);
    }
    // The short code is refused before the amount.
    form->qzrTradeTable()->setEditorText("00001", std::nullopt, kFundDTCode, false);
    // The amount still holds 1000 from the last round, so this refusal comes from the
    // five-character code alone.
    ASSERT_TRUE(ui::EventInjector::tapView(*send));
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownMessage(), "基金代码输入不正确，请重新输入!");
    answerMessage(0);
    EXPECT_EQ(link_->count("551"), 0u) << "nothing is sent without the confirmation's 定投";
    EXPECT_TRUE(hub.empty()) << "the send never reaches the hub";
    // The handler refers to this round's hub list, which ends with the loop body, so it is removed
    // first.
    qzrPageHub::setOnMsg({});
    fundtest::closeFundPage(*page, pad);
  }
}

TEST_F(PlanTest, FieldsOfTheFundRequestAndThePlan) {
  // The same dictionary serves opening and changing. In the open case its serial numbers must not
  // appear in 551.
  const sys::Value serials = plan({{"qzrJJDM", "000001"}, {"qzrENTRUSTDATE", "20260301"}, {"qzrSENDSN", "SQ7"}, {"qzrSNO", "DT7"}});
  struct Case {
    const char* name;
    int64_t id;
    sys::Value dict;
    const char* action;
    Strings extra;
  } cases[] = {
      {"open", 4024, serials, "551", {}},
      {"change with serial numbers", 4039, serials, "615", {"ENTRUSTDATE", "SENDSN", "SNO"}},
      {"change from a row without them", 4039, plan({{"qzrJJDM", "000001"}}), "615", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link_->clear();
    auto form = makePlanForm(c.id, c.dict);
    const auto info = link_->last("616");
    ASSERT_TRUE(info);
    // The whole list is compared, so an extra field fails the test just as a missing one does.
    EXPECT_EQ(ownFields(namesOf(*info)), (Strings{"FUNDCODE", "Maxcount", "Reqno", "StartPos"}));
    EXPECT_EQ(info->field("StartPos"), "0");
    EXPECT_EQ(info->field("Maxcount"), "1");
    link_->answerNow(*info, fundAnswer("000001"));
    // The cycle is chosen before the day, because a change of cycle replaces the day list and sets
    // the day back to "1".
    chooseIn(*form, kFundDTCycle, 1);
    // Index 2 is the third entry, so SendDay is "3" further down.
    chooseIn(*form, kFundDTDay, 2);
    chooseIn(*form, kFundDTTitle, 1);
    setAmount(*form, "300");
    // With all input valid this opens the confirmation, and the answer 0 after it sends the
    // request.
    ASSERT_TRUE(form->CheckInput());
    answerMessage(0);
    const auto sent = link_->last(c.action);
    ASSERT_TRUE(sent);
    Strings names = {"ACTIONMODE", "BeginDate", "EndDate", "FundAccount", "FundCode", "JJDJGSDM", "Reqno", "SendDay",
                     "Title", "Volume"};
    for (const auto& e : c.extra) names.push_back(e);
    // The serial numbers were added at the end, so the list is sorted again to match the order of
    // the request's names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ownFields(namesOf(*sent)), names);
    // There may be no login for this index; FundAccount is then expected to be empty, but the
    // field itself is still sent.
    auto login = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    EXPECT_EQ(sent->field("FundAccount"), login ? login->nsFundAccount() : "");
    EXPECT_EQ(sent->field("FundCode"), "000001");
    EXPECT_EQ(sent->field("JJDJGSDM"), "80");
    EXPECT_EQ(sent->field("SendDay"), "3");
    EXPECT_EQ(sent->field("BeginDate"), "20260310");
    EXPECT_EQ(sent->field("EndDate"), "20260311");
    EXPECT_EQ(sent->field("Title"), entriesOf(*form, kFundDTTitle).at(1));
    EXPECT_EQ(sent->field("Volume"), "300");
    EXPECT_EQ(sent->field("ACTIONMODE"), "3");
    if (!c.extra.empty()) {
      EXPECT_EQ(sent->field("ENTRUSTDATE"), "20260301");
      EXPECT_EQ(sent->field("SENDSN"), "SQ7");
      EXPECT_EQ(sent->field("SNO"), "DT7");
    }
    // A successful answer shows the server's own text, and the form is neither cleared nor closed
    // by it.
    link_->answerNow(*sent, {{"ErrorNo", "0"}, {"ErrorMessage", "定投申请已受理"}});
    EXPECT_EQ(shownMessage(), "定投申请已受理");
    answerMessage(0);
    EXPECT_EQ(editorOf(*form, kFundDTAmount), "300") << "the form keeps its content";
    form->removeFromSuperview();
  }
}

// ---- pictures

TEST_F(PlanTest, PicturesOfANewPlanAndAChange) {
  // Without this variable no picture is written, but the pages are still opened, checked and
  // rendered.
  const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
  // Laid out and drawn with the real font metrics, as the screen shows it.
  metrics_.reset();
  for (bool pad : {false, true}) {
    for (int64_t id : {4024, 4039}) {
      SCOPED_TRACE(id);
      usePad(pad);
      // The new plan carries only its fund; the change carries a full plan, so its picture shows
      // the prefilled rows.
      const sys::Value dict = id == 4024 ? plan({{"qzrJJDM", "000001"}})
                                         : plan({{"qzrJJDM", "000001"},
                                                 {"qzrKKZQ", "3"},
                                                 {"qzrKKRQ", "4"},
                                                 {"qzrBeginDate", "20260312"},
                                                 {"qzrEndDate", "20281231"},
                                                 {"qzrTZYT", "子女教育"},
                                                 {"qzrTZJE", "800"},
                                                 {"qzrSENDSN", "SQ000001"},
                                                 {"qzrSNO", "DT000001"}});
      auto page = openPlan(id, dict);
      ASSERT_TRUE(page);
      link_->answerNow(*link_->last("616"), fundAnswer("000001"));
      // Here the usable money is column 2, next to a different balance in column 1, so the label
      // must show 98800.00 and not 100000.00.
      link_->answerNow(*link_->last("132"), {{"ErrorNo", "0"}, {"usableindex", "2"}, {"currencyindex", "0"},
                                             {"Grid", "币种|余额|可用|\r\n人民币|100000.00|98800.00|\r\n"}});
      // Work queued by the two answers is done before the label is read and the screen drawn.
      sys::MainLoop::shared().drain();
      auto form = page->pFundTradeDTKH();
      EXPECT_EQ(labelOf(*form, kFundDTUsable), "98800.00");
      EXPECT_FALSE(page->toolBar()) << "the shipped configuration shows no bottom tool bar";
      EXPECT_TRUE(sendOnScreen(*form)) << "the send shows on the screen";
      auto ctx = ui::Renderer::renderScreen();
      ASSERT_TRUE(ctx);
      // The name joins plan and device, as in fund_plan_change_pad.png, so the four rounds write
      // four different files.
      if (dir)
        ctx->writePng(std::filesystem::path(dir) /
                      (std::string("fund_plan_") + (id == 4024 ? "new" : "change") + (pad ? "_pad" : "_phone") + ".png"));
      // The page is closed so that the next round's picture does not show it.
      fundtest::closeFundPage(*page, pad);
    }
  }
}

}  // namespace
