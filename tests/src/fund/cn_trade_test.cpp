// The on-exchange and money-market fund order form and page: the hub's IDs for the three
// new pages on phone and tablet; captions and the hidden net-value cell by ID; the
// information and order actions by ID; the code rules; the information answer (stale answers,
// unknown codes, account rows, the redemption holding shortened, the usable fallback, the
// price); the checks and confirmation; the order fields; the buttons.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_base_controls_view.h"
#include "framework/qzr_base_title_view.h"
#include "exchange_fixture.h"
#include "fund/qzr_fund_zh_view.h"
#include "fund/qzr_ui_fund_cf_vc.h"
#include "fund/qzr_ui_fund_cn_trade_vc.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_fh_vc.h"
#include "fund/qzr_ui_fund_fh_view.h"
#include "fund/qzr_ui_fund_zh_vc.h"
#include "platform/ui/popover_controller.h"

namespace {

using fundtest::ExchangeTest;
using fundtest::Strings;
using qzrtest::AnswerFields;

// The amount field ends where the code field above it ends: on a tablet it takes the room of
// the hidden 委托, also after the form is built again (the purchase hides its net-value row).
TEST_F(ExchangeTest, TheAmountFieldSpansItsRowWhereTheOrderButtonIsHidden) {
  // The two IDs cover both forms of the table, since 4004 shows the net-value row and 4005 hides
  // it.
  for (bool pad : {false, true}) {
    for (int64_t id : {4004, 4005}) {
      SCOPED_TRACE(testing::Message() << (pad ? "tablet " : "phone ") << id);
      usePad(pad);
      auto page = openPage<qzrUIFundCNTradeVC>(id, "161725");
      ASSERT_TRUE(page);
      auto form = page->pFundTradeCN();
      ASSERT_TRUE(form);
      auto table = form->qzrTradeTable();
      auto amount = table->getViewWithTag(kFundCNAmount);
      auto code = table->getViewWithTag(kFundCNCode);
      auto button = table->getViewWithTag(kFundCNOkLower);
      ASSERT_TRUE(amount && code && button);
      // The button stays in the table when hidden, so it can still be found by its tag on a
      // tablet.
      EXPECT_EQ(button->isHidden(), pad);
      if (pad) {
        EXPECT_DOUBLE_EQ(amount->frame().maxX(), code->frame().maxX());
      } else {
        EXPECT_LT(amount->frame().maxX(), button->frame().minX()) << "beside the shown button";
      }
      // The page is closed as it was opened, from a pop-over on a tablet and from the navigation
      // stack on a phone, so the next pass starts without it.
      fundtest::closeFundPage(*page, pad);
    }
  }
}

TEST_F(ExchangeTest, HubOpensTheOnExchangeConversionAndDividendPages) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // Two families of IDs lead to the same page: 12720 to 12722 behave as 4004 to 4006.
    for (int64_t id : {4004, 4005, 4006, 12720, 12721, 12722}) {
      SCOPED_TRACE(id);
      // Cleared before opening, so the information request found below was sent by this page.
      link_->clear();
      auto page = openPage<qzrUIFundCNTradeVC>(id, "161725");
      ASSERT_TRUE(page);
      EXPECT_EQ(page->nMsgType(), id);
      EXPECT_EQ(page->CurStockCode(), "161725");
      auto form = page->pFundTradeCN();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), id);
      // The code passes from the hub to the page and on to the form, which shows it and asks for
      // it without any typing.
      EXPECT_EQ(editorOf(*form, kFundCNCode), "161725") << "the opener's code is shown";
      // One row of order controls: the amount row's 委托 gives way to the tablet bar's 确定.
      if (id == 4004) EXPECT_EQ(form->ToolBarConfirms(), pad);
      auto lower = form->qzrTradeTable()->getViewWithTag(kFundCNOkLower);
      ASSERT_TRUE(lower);
      EXPECT_EQ(lower->isHidden(), form->ToolBarConfirms());
      // The two redemptions ask with 151 and the other four with 150. The condition as a whole
      // selects the action: 4006 % 10 is 6, and 12722 is named because its last digit is 2.
      auto info = link_->last(id % 10 == 6 || id == 12722 ? "151" : "150");
      ASSERT_TRUE(info) << "and asked for";
      EXPECT_EQ(info->field("StockCode"), "161725");
      EXPECT_EQ(shownOf(*page), pad ? hubtest::Shown::Popover : hubtest::Shown::Pushed);
      if (pad) EXPECT_EQ(popoverSize(*page), gfx::Size(500, 400));
      fundtest::closeFundPage(*page, pad);
    }
    // The conversion page keeps the ID and the code to itself, so its form has to be checked
    // separately from the page.
    for (int64_t id : {4021, 12714}) {
      SCOPED_TRACE(id);
      auto page = openPage<qzrUIFundZHVC>(id, "000003");
      ASSERT_TRUE(page);
      EXPECT_EQ(page->nMsgType(), id);
      EXPECT_EQ(page->CurStockCode(), "000003") << "kept by the page";
      ASSERT_TRUE(page->pFundTradeZH());
      EXPECT_EQ(page->pFundTradeZH()->nMsgType(), 0) << "the form is not given the ID";
      EXPECT_EQ(page->pFundTradeZH()->nsCurStock(), "") << "nor the code";
      EXPECT_EQ(shownOf(*page), pad ? hubtest::Shown::Popover : hubtest::Shown::Pushed);
      if (pad) EXPECT_EQ(popoverSize(*page), gfx::Size(500, 400));
      fundtest::closeFundPage(*page, pad);
    }
    for (int64_t id : {4015, 12713, 4035}) {
      SCOPED_TRACE(id);
      link_->clear();
      auto page = openPage<qzrUIFundFHVC>(id, "000003");
      ASSERT_TRUE(page);
      EXPECT_EQ(page->nMsgType(), id);
      EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed) << "pushed on every device";
      auto form = page->pFundFhView();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), id);
      // Only for 4035 does the page hold a stock record, so pStock() may be null and has to be
      // tested before use.
      if (id == 4035) {
        ASSERT_TRUE(page->pStock());
        EXPECT_EQ(page->pStock()->stockCode(), "000003");
      } else {
        EXPECT_FALSE(page->pStock()) << "only 4035 hands the record over";
      }
      EXPECT_EQ(labelOf(*form, kFundFHCode), "") << "the fund is not preselected";
      // Index -1 means that nothing is selected: the opener's code does not pick a fund in the
      // list.
      EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundFHList), -1);
      EXPECT_TRUE(link_->sent().empty()) << "nothing asked before the list opens";
      // False even on a tablet, because this page is pushed there as well and has no pop-over to
      // close.
      fundtest::closeFundPage(*page, false);
    }
  }
}

// In a tablet's pop-over a fund page has the pop-over's title bar: back arrow, title and a
// close button, and no stock search field; pushed on a phone it keeps the ordinary bar.
TEST_F(ExchangeTest, TabletPopoversHaveThePopoversTitleBar) {
  // The three IDs open three different page classes, so the bar is checked as something they share
  // and not as part of one page.
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    for (int64_t id : {12721, 4021, 4022}) {
      SCOPED_TRACE(id);
      std::shared_ptr<qzrUIFundBaseViewController> page;
      if (id == 4021) page = openPage<qzrUIFundZHVC>(id);
      else if (id == 4022) page = openPage<qzrUIFundCFVC>(id);
      else page = openPage<qzrUIFundCNTradeVC>(id);
      ASSERT_TRUE(page);
      auto bar = page->qzrTitleView();
      ASSERT_TRUE(bar);
      EXPECT_EQ(bar->nType(), pad ? kFundPopoverTitleType : 257);
      EXPECT_EQ(bar->bHasCloseBtn(), pad);
      // The field counts as shown only if it exists, is not hidden and sits in a view. Being
      // absent, hidden or detached is equally good for a pop-over.
      const bool searchShown = bar->pSearchBar() && !bar->pSearchBar()->isHidden() && bar->pSearchBar()->superview();
      // On a phone this passes whatever the bar holds, so the search field is tested for tablets
      // only.
      EXPECT_FALSE(pad && searchShown) << "no stock search field in a fund pop-over";
      EXPECT_TRUE(bar->titlelabel() && !bar->titlelabel()->isHidden());
      fundtest::closeFundPage(*page, pad);
    }
  }
}

TEST_F(ExchangeTest, PagesTitlesAndTheirBars) {
  // The page's title and the bar's title are separate values, so both are compared although they
  // read the same.
  struct Case {
    int64_t id;
    const char* title;
    const char* bar;
  } cases[] = {{4004, "场内基金认购", "场内基金认购"}, {12722, "场内基金赎回", "场内基金赎回"},
               {4021, "基金转换", "基金转换"},         {4015, "分红设置", "分红设置"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::shared_ptr<qzrUIFundBaseViewController> page;
    if (c.id == 4021) page = openPage<qzrUIFundZHVC>(c.id);
    else if (c.id == 4015) page = openPage<qzrUIFundFHVC>(c.id);
    else page = openPage<qzrUIFundCNTradeVC>(c.id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nsTitle(), c.title);
    ASSERT_TRUE(page->qzrTitleView());
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), c.bar);
    EXPECT_EQ(page->qzrTitleView()->nType(), 257);
    fundtest::closeFundPage(*page, false);
  }
}

TEST_F(ExchangeTest, CaptionsAndTheHiddenCellById) {
  // The net-value cell is shown for the subscriptions and for 12728 and 12729, and hidden for
  // purchases and redemptions. The last two IDs have a caption and a placeholder that do not match
  // word for word, so one cannot be derived from the other.
  struct Case {
    int64_t id;
    const char* caption;
    const char* placeholder;
    const char* usableCaption;
    bool netValueShown;
  } cases[] = {
      {4004, "认购金额", "请输入认购金额", "可用资金", true},   {12720, "认购金额", "请输入认购金额", "可用资金", true},
      {50002, "认购金额", "请输入认购金额", "可用资金", true},  {4005, "申购金额", "请输入申购金额", "可用资金", false},
      {12721, "申购金额", "请输入申购金额", "可用资金", false}, {12760, "申购金额", "请输入申购金额", "可用资金", false},
      {50003, "申购金额", "请输入申购金额", "可用资金", false}, {4006, "赎回份额", "请输入赎回份额", "可用份额", false},
      {12722, "赎回份额", "请输入赎回份额", "可用份额", false}, {12761, "赎回份额", "请输入赎回份额", "可用份额", false},
      {50004, "赎回份额", "请输入赎回份额", "可用份额", false}, {12728, "委托金额", "请输入金额", "可用资金", true},
      {12729, "委托金额", "请输入金额", "可用资金", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto form = makeFormOf<qzrUIFundCNTradeView>(c.id);
    EXPECT_EQ(labelOf(*form, kFundCNAmountCaption), c.caption);
    EXPECT_EQ(labelOf(*form, kFundCNUsableCaption), c.usableCaption);
    auto amount = form->qzrTradeTable()->getViewWithTag(kFundCNAmount);
    // A cast across to the base-control interface, which is where the placeholder can be read. The
    // pointer is not owned and is valid only while `amount` holds the view.
    auto* field = dynamic_cast<qzrUIBaseViewDelegate*>(amount.get());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->qzrPlaceholder(), c.placeholder);
    auto* cell = form->qzrTradeTable()->getCellWithFlag(qzrUIFundCNTradeView::kNetValueCell);
    // A missing cell and a hidden one both count as not shown.
    EXPECT_EQ(cell && !cell->isHidden(), c.netValueShown);
    form->removeFromSuperview();
  }
}

// One information answer for the code now in the form.
AnswerFields cnInfo(const std::string& code, AnswerFields extra = {}) {
  // By default a good answer with two accounts, the first holding 123456 and the second 50.
  AnswerFields fields = {{"ErrorNo", "0"},
                         {"StockCode", code},
                         {"Title", "白石白酒指数"},
                         {"Grid", "0100000001|SZACCOUNT|123456|\r\n0200000002|SZACCOUNT|50|\r\n"},
                         {"Usable", "100000.00"},
                         {"Price", "1.3050"}};
  // An extra field replaces the default of the same name and is otherwise added at the end.
  // {"Usable", ""} thus empties a default, while {"Banklsh", "1.00"} adds a field the defaults
  // lack.
  for (const auto& [k, v] : extra) {
    bool replaced = false;
    for (auto& [k2, v2] : fields)
      if (k2 == k) v2 = v, replaced = true;
    if (!replaced) fields.emplace_back(k, v);
  }
  return fields;
}

TEST_F(ExchangeTest, InformationAndOrderActionsById) {
  // An ID may ask for information and still have no order, as 50002, 12728 and 12729 do; 4001 and
  // 9999 have neither. The price goes only with the orders 146, 147 and 148, not with 590 and 591.
  struct Case {
    int64_t id;
    const char* info;
    const char* order;  // nullptr: none
    bool price;
  } cases[] = {
      {4004, "150", "146", true},    {12720, "150", "146", true},   {4005, "150", "147", true},
      {12721, "150", "147", true},   {4006, "151", "148", true},    {12722, "151", "148", true},
      {50002, "150", nullptr, false}, {12760, "150", "590", false}, {50003, "150", "590", false},
      {12761, "151", "591", false},  {50004, "151", "591", false},  {12728, "150", nullptr, false},
      {12729, "151", nullptr, false}, {4001, nullptr, nullptr, false}, {9999, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    link_->clear();
    auto form = makeFormOf<qzrUIFundCNTradeView>(c.id);
    typeInto(*form, kFundCNCode, "161725");
    if (!c.info) {
      EXPECT_TRUE(link_->sent().empty());
      form->removeFromSuperview();
      continue;
    }
    // Exactly one request: typing the whole code asks once, not once for each character.
    ASSERT_EQ(link_->sent().size(), 1u);
    // A copy, since the order sent later joins the same list and could move its entries.
    const auto info = link_->sent().back();
    EXPECT_EQ(info.action, c.info);
    EXPECT_EQ(info.field("StockCode"), "161725");
    EXPECT_EQ(info.field("StartPos"), "1");
    EXPECT_EQ(info.field("Maxcount"), "100");
    EXPECT_EQ(info.field("NeedCheck"), "0");
    EXPECT_FALSE(info.has("PriceType"));
    link_->answerNow(info, cnInfo("161725"));
    form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundCNAmount, false);
    // Sends straight away, without the question that CheckInput() puts first, so no message has to
    // be answered here.
    form->OnSend();
    if (!c.order) {
      EXPECT_EQ(link_->sent().size(), 1u) << "no order";
    } else {
      ASSERT_EQ(link_->sent().size(), 2u);
      const auto order = link_->sent().back();
      EXPECT_EQ(order.action, c.order);
      EXPECT_EQ(order.field("FUNDCODE"), "161725");
      EXPECT_EQ(order.field("VOLUME"), "1000");
      // The account and its type come from the first row of the grid, which the answer selects by
      // itself.
      EXPECT_EQ(order.field("WTACCOUNT"), "0100000001");
      EXPECT_EQ(order.field("WTACCOUNTTYPE"), "SZACCOUNT");
      EXPECT_EQ(order.has("PRICE"), c.price);
      // The price is sent as the answer gave it, with its four decimals.
      if (c.price) EXPECT_EQ(order.field("PRICE"), "1.3050");
    }
    form->removeFromSuperview();
  }
}

TEST_F(ExchangeTest, CodeRulesClearAndAskAgain) {
  // Follows one form through a series of edits, so each step depends on what the last one left in
  // the fields.
  auto form = makeFormOf<qzrUIFundCNTradeView>(4005);
  typeInto(*form, kFundCNCode, "161725");
  link_->answerNow(*link_->last("150"), cnInfo("161725"));
  EXPECT_EQ(labelOf(*form, kFundCNName), "白石白酒指数");
  form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundCNAmount, false);

  // The same code again keeps what was shown, and asks again.
  link_->clear();
  // The amount already typed survives, because only a change of code clears the form.
  typeInto(*form, kFundCNCode, "161725");
  EXPECT_EQ(labelOf(*form, kFundCNName), "白石白酒指数");
  EXPECT_EQ(editorOf(*form, kFundCNAmount), "1000");
  EXPECT_EQ(link_->sent().size(), 1u);

  // Five characters clear everything but the code and ask nothing.
  link_->clear();
  // Fewer than six characters are no code yet. What belonged to the old code has to go at once, or
  // an order could combine it with the new one.
  typeInto(*form, kFundCNCode, "16172");
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_EQ(labelOf(*form, kFundCNName), "");
  EXPECT_EQ(labelOf(*form, kFundCNUsable), "");
  EXPECT_EQ(labelOf(*form, kFundCNPrice), "");
  EXPECT_EQ(editorOf(*form, kFundCNAmount), "");
  EXPECT_TRUE(form->ayAccount().empty());
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundCNAccount), -1);
  EXPECT_EQ(editorOf(*form, kFundCNCode), "16172") << "the code stays as typed";
  EXPECT_TRUE(link_->sent().empty());

  // An empty field clears the form; a value change asks at six characters.
  typeInto(*form, kFundCNCode, "");
  EXPECT_EQ(form->CurStockCode(), "");
  // Setting the text does not ask by itself, so the change handler is called by hand on the next
  // line. The requests were cleared earlier, so the 150 found below comes from that call.
  form->qzrTradeTable()->setEditorText("501088", std::nullopt, kFundCNCode, false);
  form->inputFieldDidChangeValue(*form->qzrTradeTable()->getViewWithTag(kFundCNCode));
  EXPECT_EQ(form->CurStockCode(), "501088");
  ASSERT_TRUE(link_->last("150"));
  EXPECT_EQ(link_->last("150")->field("StockCode"), "501088");
}

TEST_F(ExchangeTest, InformationAnswerFillsAccountsUsableAndPrice) {
  // Each row changes as little of the standard answer as its rule needs. For the usable amount an
  // empty field counts as missing: Banklsh is taken first, then Usable, then BankVolume, and with
  // none of them the label stays empty.
  struct Case {
    const char* name;
    int64_t id;
    AnswerFields extra;
    // A redemption shows the first account's holding instead. From ten thousand up it is cut and
    // not rounded: 123456 is 12.3456 ten-thousands and shows as "12.34万", where rounding would
    // give 12.35. 9999 stays as it is.
    std::string usable;
    // A row needs an account and a holding to count. Of the four rows in the skipping case, the
    // first has no holding, the second no account and the fourth no holding, so only 0300000001 is
    // left.
    Strings accounts;
    std::string price;
  } cases[] = {
      {"redemption shows the first holding shortened", 4006, {}, "12.34万", {"0100000001", "0200000002"}, "1.3050"},
      {"a holding below ten thousand as it is", 4006, {{"Grid", "0100000001|SZACCOUNT|9999|\r\n"}}, "9999",
       {"0100000001"}, "1.3050"},
      {"short rows and empty accounts skipped", 4005,
       {{"Grid", "0100000001|SZACCOUNT|\r\n|SZACCOUNT|5|\r\n0300000001|SZACCOUNT|7|\r\n0400000001|SH|"}}, "100000.00",
       {"0300000001"}, "1.3050"},
      {"Banklsh first", 4005, {{"Banklsh", "1.00"}, {"BankVolume", "3.00"}}, "1.00", {"0100000001", "0200000002"},
       "1.3050"},
      {"then Usable", 4004, {{"Banklsh", ""}, {"BankVolume", "3.00"}}, "100000.00", {"0100000001", "0200000002"},
       "1.3050"},
      {"then BankVolume", 4004, {{"Usable", ""}, {"BankVolume", "3.00"}}, "3.00", {"0100000001", "0200000002"}, "1.3050"},
      {"none of them", 4004, {{"Usable", ""}}, "", {"0100000001", "0200000002"}, "1.3050"},
      {"no price keeps the label", 4005, {{"Price", ""}}, "100000.00", {"0100000001", "0200000002"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = makeFormOf<qzrUIFundCNTradeView>(c.id);
    typeInto(*form, kFundCNCode, "161725");
    // 4006 is the only redemption in the table, so it alone is looked up under 151.
    auto info = link_->last(c.id == 4006 ? "151" : "150");
    ASSERT_TRUE(info);
    link_->answerNow(*info, cnInfo("161725", c.extra));
    EXPECT_EQ(labelOf(*form, kFundCNName), "白石白酒指数");
    EXPECT_EQ(labelOf(*form, kFundCNUsable), c.usable);
    EXPECT_EQ(labelOf(*form, kFundCNPrice), c.price);
    EXPECT_EQ(form->ayAccount(), c.accounts);
    EXPECT_EQ(entriesOf(*form, kFundCNAccount), c.accounts) << "accounts shown";
    // Accounts and types are parallel lists: the type at an index belongs to the account at the
    // same index, so a skipped row has to be missing from both.
    EXPECT_EQ(valuesOf(*form, kFundCNAccount), form->ayType()) << "types behind them";
    if (!c.accounts.empty()) EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundCNAccount), 0);
    form->removeFromSuperview();
  }
}

TEST_F(ExchangeTest, StaleAndUnknownInformationAnswers) {
  auto form = makeFormOf<qzrUIFundCNTradeView>(4005);
  typeInto(*form, kFundCNCode, "161725");
  // Copied before the second code is typed, so the older request can still be answered after a
  // newer one exists.
  const auto first = *link_->last("150");
  typeInto(*form, kFundCNCode, "501088");
  const auto second = *link_->last("150");
  // The answer to the first request is not the form's latest: dropped.
  link_->answerNow(first, cnInfo("161725"));
  // The answer is complete and would fill the form. It is dropped because its request is no longer
  // the latest.
  EXPECT_EQ(labelOf(*form, kFundCNName), "");
  // The latest request answered for another code: dropped.
  link_->answerNow(second, cnInfo("161725"));
  EXPECT_EQ(labelOf(*form, kFundCNName), "");
  EXPECT_TRUE(form->ayAccount().empty());
  // The last request has been used up, so the same code is typed again to get a new one.
  typeInto(*form, kFundCNCode, "501088");
  link_->answerNow(*link_->last("150"), cnInfo("501088", {{"StockCode", ""}}));
  EXPECT_EQ(labelOf(*form, kFundCNName), "") << "an answer without a code is dropped";
  // An unknown code: the message and nothing else.
  typeInto(*form, kFundCNCode, "501088");
  // An empty title is the sign of an unknown code. The answer still carries accounts and a price,
  // and none of it may reach the form.
  link_->answerNow(*link_->last("150"), cnInfo("501088", {{"Title", ""}}));
  EXPECT_EQ(shownMessage(), "该证券代码不存在!");
  EXPECT_TRUE(form->ayAccount().empty());
  EXPECT_EQ(labelOf(*form, kFundCNPrice), "");
  answerMessage(0);
}

TEST_F(ExchangeTest, ChecksInTheirOrderAndTheConfirmation) {
  auto form = makeFormOf<qzrUIFundCNTradeView>(4005);
  // Nothing typed: the code is asked for; a code whose answer lists no account: the
  // account, in its list's words. Nothing is sent.
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "基金公司代码不能为空！");
  answerMessage(0);
  typeInto(*form, kFundCNCode, "161725");
  // The only row has no account name and is skipped, which leaves the account list empty although
  // the code is known.
  link_->answerNow(*link_->last("150"), cnInfo("161725", {{"Grid", "|SZACCOUNT|1|\r\n"}}));
  ASSERT_TRUE(form->ayAccount().empty());
  // Checking and sending have to refuse with the same words. The amount is empty as well, so the
  // account is checked before it.
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSend(); }, "请选择股东账号");
  EXPECT_FALSE(link_->last("147"));
  typeInto(*form, kFundCNCode, "161725");
  link_->answerNow(*link_->last("150"), cnInfo("161725", {{"Grid", "|SZACCOUNT|1|\r\n0100000001|SZACCOUNT|2|\r\n"}}));
  ASSERT_EQ(form->ayAccount(), Strings{"0100000001"});

  // Each step restores what the one before took away. The amount stays empty throughout, so the
  // first two messages also show that the code and the name are checked before it.
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* message;
  } steps[] = {
      {"no code", [&] { form->qzrTradeTable()->setEditorText("", std::nullopt, kFundCNCode, false); }, "基金公司代码不能为空！"},
      {"the name label empty",
       [&] {
         // The code is put back without typing, so no new request is made and no answer fills the
         // name again.
         form->qzrTradeTable()->setEditorText("161725", std::nullopt, kFundCNCode, false);
         form->qzrTradeTable()->setLabelText("", kFundCNName);
       },
       "数据错误!"},
      {"no amount", [&] { form->qzrTradeTable()->setLabelText("白石白酒指数", kFundCNName); }, "申购金额不能为空！"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    EXPECT_FALSE(form->CheckInput());
    EXPECT_EQ(shownMessage(), s.message);
    answerMessage(0);
  }
  form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundCNAmount, false);
  // True means that the question has been put, not that the order was sent.
  ASSERT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "基金代码:161725\r\n申购金额:2000\r\n账号:0100000001\r\n基金名称:白石白酒指数\r\n\r\n");
  EXPECT_EQ(shownMessageTitle(), "场内基金申购");
  link_->clear();
  // Button 1 cancels. The form keeps its fields, so the check can be repeated at once and then
  // accepted with button 0.
  answerMessage(1);
  EXPECT_TRUE(link_->sent().empty()) << "cancel sends nothing";
  ASSERT_TRUE(form->CheckInput());
  answerMessage(0);
  ASSERT_TRUE(link_->last("147"));

  // The redemption's caption in the amount check.
  auto redemption = makeFormOf<qzrUIFundCNTradeView>(4006);
  typeInto(*redemption, kFundCNCode, "161725");
  link_->answerNow(*link_->last("151"), cnInfo("161725"));
  EXPECT_FALSE(redemption->CheckInput());
  EXPECT_EQ(shownMessage(), "赎回份额不能为空！");
  answerMessage(0);
}

TEST_F(ExchangeTest, OrderAnswerClearsAndButtons) {
  auto form = makeFormOf<qzrUIFundCNTradeView>(4004);
  typeInto(*form, kFundCNCode, "501088");
  link_->answerNow(*link_->last("150"), cnInfo("501088"));
  form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundCNAmount, false);
  form->OnSend();
  ASSERT_TRUE(link_->last("146"));
  // The answer to the order shows its message and clears the form, so the same order cannot be
  // sent again by another press.
  link_->answerNow(*link_->last("146"), {{"ErrorNo", "0"}, {"ErrorMessage", "场内认购委托已提交，合同号:1"}});
  EXPECT_EQ(shownMessage(), "场内认购委托已提交，合同号:1");
  answerMessage(0);
  EXPECT_EQ(editorOf(*form, kFundCNCode), "");
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_TRUE(form->ayAccount().empty());
  // After ClearData the code is gone: every confirm asks for it and sends nothing.
  link_->clear();
  // Both buttons and a direct send have to end in the same check. The lambdas have different
  // types, so they are stored as std::function to share one loop.
  for (const std::function<void()>& confirm : std::vector<std::function<void()>>{
           [&] { form->OnButton(kFundCNOk); }, [&] { form->OnButton(kFundCNOkLower); }, [&] { form->OnSend(); }}) {
    confirm();
    EXPECT_EQ(shownMessage(), "基金公司代码不能为空！");
    answerMessage(0);
  }
  EXPECT_TRUE(link_->sent().empty());

  // The buttons of the page: 10001 clears then leaves, 10002 only leaves; the tool bar's.
  for (int64_t button : {kFundCNClearAndBack, kFundCNBack}) {
    SCOPED_TRACE(button);
    auto page = openPage<qzrUIFundCNTradeVC>(4005, "161725");
    ASSERT_TRUE(page);
    // Holds the form after its page has left the screen, so its fields can still be read below.
    auto shown = page->pFundTradeCN();
    link_->answerNow(*link_->last("150"), cnInfo("161725"));
    ASSERT_EQ(labelOf(*shown, kFundCNName), "白石白酒指数");
    shown->OnButton(button);
    // Leaving the page is finished on the main loop, so it has to run before the pages are
    // counted.
    sys::MainLoop::shared().drain();
    EXPECT_TRUE(shownPagesOf<qzrUIFundCNTradeVC>().empty());
    // Back leaves the fields as they were, while the other button has already emptied them when
    // the page goes.
    EXPECT_EQ(editorOf(*shown, kFundCNCode), button == kFundCNBack ? "161725" : "");
    EXPECT_EQ(labelOf(*shown, kFundCNName), button == kFundCNBack ? "白石白酒指数" : "");
  }
  // A plain view is enough here, since only its tag is set for the form to choose the action by.
  auto tool = std::make_shared<ui::View>();
  auto other = makeFormOf<qzrUIFundCNTradeView>(4005);
  typeInto(*other, kFundCNCode, "161725");
  link_->clear();
  tool->setTag(6802);
  EXPECT_TRUE(other->OnToolbarMenuClick(tool.get()));
  EXPECT_TRUE(link_->last("150")) << "6802 asks again";
  // Clears the form but keeps it on screen. It has to come before 6801, whose result below depends
  // on the code being gone.
  tool->setTag(6803);
  EXPECT_TRUE(other->OnToolbarMenuClick(tool.get()));
  EXPECT_EQ(editorOf(*other, kFundCNCode), "");
  tool->setTag(6801);
  EXPECT_FALSE(other->OnToolbarMenuClick(tool.get())) << "nothing to confirm";
  tool->setTag(6804);
  // A tag the form does not handle also gives false, so the result alone does not tell this case
  // from a refused confirmation.
  EXPECT_FALSE(other->OnToolbarMenuClick(tool.get()));
}

}  // namespace
