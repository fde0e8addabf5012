// The portfolio purchase and information forms (4036, 4042) and the hub's portfolio rows:
// the pages the hub opens with their setters, the web actions' road through message 3100,
// the member text and the batch amounts in cents, the list answer's selection rules, the
// usable money, the buy checks as exact decimals, the orders the forms hand the member page
// and the information form's labels and text boxes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "fund/qzr_fund_portfolio.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "fund/qzr_ui_fund_zhsg_vc.h"
#include "fund/qzr_ui_fund_zhsg_view.h"
#include "fund/qzr_ui_fund_zhsh_view.h"
#include "portfolio_fixture.h"

namespace {

using fundtest::PortfolioTest;
using fundtest::Strings;
using sys::Param;

// Pieces are separated by commas and their fields by ampersands. A piece counts once it has three
// fields: the second is the code and the third the weight, while the first and any further ones
// are ignored, so "x&110011&50&extra" gives 110011 at 50. "b&000002" and "000001&40" have two
// fields and are dropped without spoiling their neighbours, and empty text gives an empty array,
// not a null value.
TEST(FundPortfolio, MemberTextGivesCodeAndWeightOfEveryFullPiece) {
  struct Case {
    const char* text;
    const char* members;  // the member list as JSON
  } cases[] = {
      {"a&000001&40,,b&000002", R"([{"qzrCode":"000001","qzrQZ":"40"}])"},
      {"a&000001&40,a&000002&60", R"([{"qzrCode":"000001","qzrQZ":"40"},{"qzrCode":"000002","qzrQZ":"60"}])"},
      {"x&110011&50&extra", R"([{"qzrCode":"110011","qzrQZ":"50"}])"},
      {"", "[]"},
      {",,", "[]"},
      {"000001&40", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Comparing the serialised text also pins the order of the members and that weights stay
    // strings, "40" and not 40.
    EXPECT_EQ(qzrUIFundZHSGView::GetFundCode(c.text).dump(), sys::Value::parse(c.members).dump());
  }
  // Each code is closed by a semicolon, the last one included. The account check and the member
  // requests carry this same text.
  EXPECT_EQ(qzrFundPortfolioCodes(qzrUIFundZHSGView::GetFundCode("a&000001&40,a&000002&60")), "000001;000002;");
}

// A member's amount is total times weight over 100, rounded to cents without looking at the other
// members, so the amounts need not add up to the total. 1234567.89 at 37 is 456790.1193 and
// becomes 45679012 cents; 0.05 split 50/50 gives 3 and 3, one cent more than was typed.
TEST(FundPortfolio, BatchAmountsAreWholeCentsRoundedHalfUpEachByItself) {
  struct Case {
    const char* total;
    std::vector<int> weights;
    std::vector<int64_t> cents;
  } cases[] = {
      {"1000", {40, 60}, {40000, 60000}},
      {"100", {33, 33, 33}, {3300, 3300, 3300}},  // 99.00 in all, sent as it is
      {"1234567.89", {37, 63}, {45679012, 77777777}},  // 456790.1193 and 777777.7707
      {"0.05", {50, 50}, {3, 3}},                      // 0.025 rounds half up
      {"16777217.01", {100}, {1677721701}},            // beyond a float's exact integers
      {"10.005", {100}, {1001}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    sys::Value members = sys::Value::array();
    // One code serves for all members here because only the weights differ between the cases.
    for (int w : c.weights) members.push_back({{"qzrCode", "000001"}, {"qzrQZ", std::to_string(w)}});
    const auto cents = qzrFundPortfolioAmounts(c.total, members);
    ASSERT_TRUE(cents);
    EXPECT_EQ(*cents, c.cents);
  }
  // The member list is empty, so the refusal can only come from the total: exponent notation is
  // not accepted as an amount, and the result is empty instead of a list without entries.
  EXPECT_FALSE(qzrFundPortfolioAmounts("1e3", sys::Value::array()));
  // Cents turn back into text with two decimals and a leading zero, so 3 reads "0.03" and not ".3"
  // or "0.3".
  EXPECT_EQ(qzrFundCentsText(45679012), "456790.12");
  EXPECT_EQ(qzrFundCentsText(3), "0.03");
}

// The message ID picks the form and the flag picks its variant: the "Ex" tables belong to the form
// that shows one portfolio. An ID that is not one of the two forms, such as 4040, gives an empty
// name.
TEST(FundPortfolio, PageDefinitionByIdAndShowAll) {
  struct Case {
    int64_t id;
    bool showAll;
    const char* config;
  } cases[] = {{4036, true, "qzrUITradeFundZHSG"},    {4036, false, "qzrUITradeFundZHSGEx"},
               {4042, true, "qzrUITradeFundZHInfo"},  {4042, false, "qzrUITradeFundZHInfoEx"},
               {4040, true, ""}};
  for (const auto& c : cases) EXPECT_EQ(qzrUIFundZHSGView::TableConfigFor(c.id, c.showAll), c.config) << c.id;
}

// The first hub parameter is the portfolio index on the forms and the order dictionary on the
// other pages. The second one works inverted on the forms: 0 shows all portfolios, while 1 or an
// absent value shows just one.
TEST_F(PortfolioTest, HubOpensEveryPortfolioPageWithItsSetters) {
  const sys::Value order = fundtest::portfolioOrder({{"000001", "40"}}, "1000");
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // A phone pushes the page; a tablet puts it in a popover of 500 by 400. The size is checked on
    // the tablet alone because a pushed page has no popover.
    const auto shownAs = [&](QZRUIBaseViewController& page) {
      EXPECT_EQ(shownOf(page), pad ? hubtest::Shown::Popover : hubtest::Shown::Pushed);
      if (pad) EXPECT_EQ(popoverSize(page), gfx::Size(500, 400));
    };
    struct FormCase {
      int64_t id;
      Param w, l;
      int64_t index;
      bool showAll;
    } forms[] = {{4036, Param(int64_t{2}), Param(int64_t{0}), 2, true},
                 {4036, Param(int64_t{1}), Param(int64_t{1}), 1, false},
                 {4042, Param(int64_t{3}), Param(), 3, false}};
    for (const auto& c : forms) {
      SCOPED_TRACE(c.id);
      // Without clearing, the list request found below could be left over from the previous form,
      // and a form that never asked would still pass.
      link_->clear();
      auto page = openPortfolioPage<QZRUIFundZHSGViewController>(c.id, c.w, c.l);
      ASSERT_TRUE(page);
      // The information page is looked up through the purchase page's class, so the class name is
      // what tells the two apart.
      EXPECT_EQ(page->className(), c.id == 4036 ? "QZRUIFundZHSGViewController" : "qzrUIFundZHInfoViewController");
      EXPECT_EQ(page->nMsgType(), c.id);
      EXPECT_EQ(page->nCurrentIndex(), c.index);
      EXPECT_EQ(page->bShowAll(), c.showAll);
      auto form = page->pZHSGView();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), c.id);
      // The flag has to reach the inner view before its table is chosen; a late setter would leave
      // the wrong variant here.
      EXPECT_EQ(form->qzrTradeTable()->tableConfig(), qzrUIFundZHSGView::TableConfigFor(c.id, c.showAll));
      EXPECT_EQ(page->nsTitle(), "组合申购");
      EXPECT_TRUE(barTitles(*page).empty()) << "no bottom tool bar";
      // Opening alone sends the list request; the test gives no answer. The forms ask with p_type
      // 2, a field the redemption page leaves out.
      auto list = link_->last("25024");
      ASSERT_TRUE(list);
      EXPECT_EQ(fundtest::ownFields(*list), (std::map<std::string, std::string>{{"p_type", "2"}}));
      shownAs(*page);
    }
    // Both IDs share one page class. The page for 4041 opens while the one for 4040 is still
    // shown, and the count of one proves that it takes its place.
    for (int64_t id : {4040, 4041}) {
      SCOPED_TRACE(id);
      auto page = openPortfolioPage<qzrUIFundZHSGSearchViewController>(id, Param::dictionary(order));
      ASSERT_TRUE(page);
      EXPECT_EQ(page->nMsgType(), id);
      ASSERT_TRUE(page->ayFundCode());
      EXPECT_EQ(*page->ayFundCode(), order);
      EXPECT_EQ(page->nsTitle(), "组合基金");
      shownAs(*page);
      EXPECT_EQ(shownPagesOf<qzrUIFundZHSGSearchViewController>().size(), 1u) << "the open one was replaced";
    }
    auto redeem = openPortfolioPage<qzrUIFundZHSHViewController>(4037, Param::dictionary(order));
    ASSERT_TRUE(redeem);
    EXPECT_EQ(redeem->nMsgType(), 4037);
    ASSERT_TRUE(redeem->ayFundCode());
    EXPECT_EQ(*redeem->ayFundCode(), order);
    EXPECT_EQ(redeem->nsTitle(), "组合赎回");
    shownAs(*redeem);
  }
}

// The number before the slash chooses the page and selectindex gives the portfolio. Without
// selectindex the index is -1, which the form turns into the first row when the list arrives.
// Pages opened this way show a single portfolio.
TEST_F(PortfolioTest, WebActionsOpenThePurchaseAndInformationPagesThroughTheHub) {
  struct Case {
    const char* action;
    const char* cls;
    int64_t index;
  } cases[] = {{"2608/?selectindex=1", "QZRUIFundZHSGViewController", 1},
               {"2615/?selectindex=2", "qzrUIFundZHInfoViewController", 2},
               {"2608", "QZRUIFundZHSGViewController", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    usePad(false);
    QZRUIBaseVCMsg::OnMsg(3100, Param(c.action));
    // Work queued on the main loop has to run before the opened pages are looked up.
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<QZRUIFundZHSGViewController>();
    // The information page also matches this class, so a page left over from the case before would
    // make the count two.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->className(), c.cls);
    EXPECT_EQ(pages[0]->nCurrentIndex(), c.index);
    EXPECT_FALSE(pages[0]->bShowAll());
  }
}

// Tests on this fixture start from a form whose list is already answered. A null form means that
// the page, its view or its list request did not appear.
class PurchaseFormTest : public PortfolioTest {
protected:
  // The purchase page opened with an index and flag, its list answered.
  std::shared_ptr<qzrUIFundZHSGView> openForm(int64_t index, bool showAll = true, int64_t id = 4036,
                                              fundtest::AnswerFields list = fundtest::portfolioList()) {
    // The flag is inverted on its way to the hub: showing all travels as 0, showing one as 1.
    auto page = openPortfolioPage<QZRUIFundZHSGViewController>(id, Param(index), Param(int64_t{showAll ? 0 : 1}));
    if (!page || !page->pZHSGView()) return nullptr;
    auto request = link_->last("25024");
    if (!request) return nullptr;
    // The answer fills the form before it is returned, and the row it selects sends the money
    // request that later tests read with last("132").
    link_->answerNow(*request, list);
    return page->pZHSGView();
  }
  static std::string label(qzrUIFundZHSGView& form, int64_t tag) { return form.FundLabelText(tag); }
  // The cast gives null when the control under this tag is not a drop list, which is how the
  // single-portfolio form is recognised.
  static std::shared_ptr<qzrUIDroplistView> groups(qzrUIFundZHSGView& form) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(kFundZHSGGroup));
  }
};

// An index outside the rows falls back to 0. With two rows, 1 is the last valid index, 2 is the
// first one past the end, and -1 stands for no choice. Row 1 has no minimum, so its label is empty
// instead of keeping 1000.00.
TEST_F(PurchaseFormTest, ListSelectsTheIndexWithinTheRowsAndAsksForTheMoney) {
  struct Case {
    int64_t index;
    int64_t selected;
    const char* minimum;
  } cases[] = {{-1, 0, "1000.00"}, {1, 1, ""}, {2, 0, "1000.00"}, {99, 0, "1000.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // The money request is sent again for each case, so older ones must be gone for the check
    // below to mean anything.
    link_->clear();
    auto form = openForm(c.index);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->nCurrentIndex(), c.selected);
    EXPECT_EQ(form->pAyData().size(), 2u);
    auto list = groups(*form);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ayValue, (std::optional<Strings>{{"稳健", "成长"}}));
    EXPECT_EQ(list->selectindex(), c.selected);
    EXPECT_EQ(label(*form, kFundZHSGMinimum), c.minimum);
    auto money = link_->last("132");
    ASSERT_TRUE(money) << "the usable money is asked on every selection";
    EXPECT_EQ(fundtest::ownFields(*money), (std::map<std::string, std::string>{{"StartPos", "0"}, {"Maxcount", "100"}}));
  }
}

// The index still selects the row when only one portfolio is shown: index 1 puts the second name
// into the text field.
TEST_F(PurchaseFormTest, TheOnePortfolioIsShownByNameWithoutTheDropList) {
  auto form = openForm(1, false);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->qzrTradeTable()->tableConfig(), "qzrUITradeFundZHSGEx");
  EXPECT_EQ(form->FundEditorText(kFundZHSGGroup), "成长");
  EXPECT_FALSE(groups(*form)) << "a text field, not a drop list";
}

// An answer that lacks the name column yields no rows, and the stored data is emptied. The
// controls are not rewritten, so the drop list and the minimum still show the first answer while
// pAyData is already empty.
TEST_F(PurchaseFormTest, ListWithoutNameColumnKeepsWhatTheFormShowed) {
  auto form = openForm(0);
  ASSERT_TRUE(form);
  auto list = fundtest::portfolioList();
  list.erase(list.begin() + 2);  // GroupNameIndex
  // The refresh sends a new list request, and it is this one that the shortened answer goes to.
  form->OnRefresh();
  link_->answerNow(*link_->last("25024"), list);
  EXPECT_TRUE(form->pAyData().empty());
  EXPECT_EQ(groups(*form)->ayValue, (std::optional<Strings>{{"稳健", "成长"}}));
  EXPECT_EQ(label(*form, kFundZHSGMinimum), "1000.00");
}

// The row is found by its currency name and the column by usableindex. The dollar row stands first
// on purpose: taking the first row would show 9.00 instead of 98000.00.
TEST_F(PurchaseFormTest, UsableMoneyComesFromTheRenminbiRowOnly) {
  auto form = openForm(0);
  ASSERT_TRUE(form);
  const auto money = [&](const std::string& grid) {
    link_->answerNow(*link_->last("132"),
                     {{"ErrorNo", "0"}, {"currencyindex", "0"}, {"usableindex", "2"}, {"Grid", grid}});
  };
  money("币种|余额|可用|\r\n美元|10.00|9.00|\r\n人民币|100000.00|98000.00|");
  EXPECT_EQ(label(*form, kFundZHSGUsable), "98000.00");
  // A new query is needed so that the second answer belongs to a request of its own.
  form->OnQueryFund();
  money("币种|余额|可用|\r\n美元|10.00|9.00|");
  EXPECT_EQ(label(*form, kFundZHSGUsable), "98000.00") << "no renminbi row: the label keeps its text";
}

TEST_F(PurchaseFormTest, BuyChecksTheAmountAsExactDecimalsAndOpensTheMemberPage) {
  struct Case {
    const char* amount;
    const char* minimum;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"0.005", "1000.00", "申购金额输入不正确!"},
      {"", "", "申购金额输入不正确!"},
      {"abc", "", "申购金额输入不正确!"},
      {"100", "1000.00", "申购金额不能低于最小金额!"},
      {"1000", "1000.00", nullptr},
      {"5", "", nullptr},
      {"5", "无", nullptr},
      {"1000000.01", "1000000.02", "申购金额不能低于最小金额!"},
      {"1000000.02", "1000000.01", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " / " + c.minimum);
    usePad(false);
    auto form = openForm(0);
    ASSERT_TRUE(form);
    // The check reads the minimum from the label, so writing the label is enough to replace the
    // 1000.00 of the list answer.
    form->qzrTradeTable()->setLabelText(c.minimum, kFundZHSGMinimum);
    form->qzrTradeTable()->setEditorText(c.amount, std::nullopt, kFundZHSGAmount, false);
    // Recording starts after the form is open, so the messages that opened it are not counted.
    recordSentMessages();
    form->OnButton(kFundZHSGBuy);
    sys::MainLoop::shared().drain();
    if (c.message) {
      EXPECT_EQ(shownMessage(), c.message);
      EXPECT_TRUE(sentOf(4041).empty());
      // The message is dismissed so that the next case reads its own.
      answerMessage(0);
      continue;
    }
    ASSERT_EQ(sentOf(4041).size(), 1u);
    // The typed text goes into the order unchanged: "1000000.02" is neither rounded nor
    // reformatted.
    const auto order = fundtest::portfolioOrder({{"000001", "40"}, {"000002", "60"}}, c.amount);
    EXPECT_EQ(sentOf(4041)[0].w, "dict:" + order.dump());
    // The buy button passes 0 here; a purchase opened by an account check answer passes 1.
    EXPECT_EQ(sentOf(4041)[0].l, "int:0");
    auto members = shownPagesOf<qzrUIFundZHSGSearchViewController>();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->nMsgType(), 4041);
  }
}

// Without a member column the order leaves out qzrStockList altogether instead of sending an empty
// array, and both buttons still send their message. The member page tells a dictionary without the
// list from no dictionary at all.
TEST_F(PurchaseFormTest, OrdersCarryTheMembersOnlyWhenThereIsAMemberColumn) {
  auto list = fundtest::portfolioList();
  list.erase(list.begin() + 8);  // GroupStockIndex
  auto form = openForm(0, false, 4036, list);
  ASSERT_TRUE(form);
  form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundZHSGAmount, false);
  recordSentMessages();
  form->OnButton(kFundZHSGBuy);
  form->OnButton(kFundZHSGMembers);
  ASSERT_EQ(sentOf(4041).size(), 1u);
  EXPECT_EQ(sentOf(4041)[0].w, R"(dict:{"qzrGroupName":"稳健","qzrVolume":"2000"})");
  ASSERT_EQ(sentOf(4040).size(), 1u);
  EXPECT_EQ(sentOf(4040)[0].w, R"(dict:{"qzrGroupName":"稳健"})");
}

// The typed 0 would be refused by the buy button, but the members button does not check the amount
// and leaves qzrVolume out.
TEST_F(PurchaseFormTest, MembersButtonSendsTheMembersAndNameWithoutAmount) {
  auto form = openForm(0);
  ASSERT_TRUE(form);
  form->qzrTradeTable()->setEditorText("0", std::nullopt, kFundZHSGAmount, false);
  recordSentMessages();
  form->OnButton(kFundZHSGMembers);
  ASSERT_EQ(sentOf(4040).size(), 1u);
  EXPECT_EQ(sentOf(4040)[0].w, "dict:" + fundtest::portfolioOrder({{"000001", "40"}, {"000002", "60"}}, "").dump());
}

// The form can run the account check itself: 620 goes out with the codes joined by semicolons, and
// an answer with ErrorNo 0 and no rows leads on to the purchase.
TEST_F(PurchaseFormTest, AccountCheckAnswerOpensThePurchaseWithTheMembers) {
  auto form = openForm(0);
  ASSERT_TRUE(form);
  form->OnQueryOpenAccount(qzrUIFundZHSGView::GetFundCode("a&000001&40,a&000002&60"));
  auto check = link_->last("620");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->field("CommBatchEntrustInfo"), "000001;000002;");
  recordSentMessages();
  link_->answerNow(*check, {{"ErrorNo", "0"}, {"Grid", ""}});
  ASSERT_EQ(sentOf(4041).size(), 1u);
  EXPECT_EQ(sentOf(4041)[0].l, "int:1");
}

// The information form reuses the purchase form's tags for other contents, so the tag names
// mislead here: the usable-money label shows the update date, the minimum label the founding date
// and the amount label the portfolio type. The count is the number of members, 2 for the first
// portfolio.
TEST_F(PurchaseFormTest, InformationFormShowsTheLabelsAndTheTextBoxes) {
  auto page = openPortfolioPage<QZRUIFundZHSGViewController>(4042, Param(int64_t{0}), Param(int64_t{0}));
  ASSERT_TRUE(page);
  auto form = page->pZHSGView();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->qzrTradeTable()->tableConfig(), "qzrUITradeFundZHInfoEx");
  // Clearing and refreshing leaves only this refresh's requests on the link, so the missing 132
  // says something about the information form alone.
  link_->clear();
  form->OnRefresh();
  link_->answerNow(*link_->last("25024"), fundtest::portfolioList());
  EXPECT_FALSE(link_->last("132")) << "no money on the information form";
  EXPECT_EQ(form->FundEditorText(kFundZHSGGroup), "稳健");
  EXPECT_EQ(label(*form, kFundZHSGInfoAmount), "1000.00");
  EXPECT_EQ(label(*form, kFundZHSGUsable), "20261130");
  EXPECT_EQ(label(*form, kFundZHSGMinimum), "20250106");
  EXPECT_EQ(label(*form, kFundZHSGAmount), "稳健型");
  EXPECT_EQ(label(*form, kFundZHSGCount), "2");
  struct Case {
    int64_t index;
    int64_t button;
    const char* title;
    const char* text;
  } cases[] = {{0, kFundZHSGOverview, "组合概况", "概况一"},
               {0, kFundZHSGRiskWarning, "风险提示", "风险一"},
               {1, kFundZHSGOverview, "组合概况", "无相关信息"},
               {1, kFundZHSGRiskWarning, "风险提示", "无相关信息"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text box reads the row of the current index at the moment of the press, so setting the
    // index is enough. The second row has empty overview and risk columns, which gives the
    // fallback text instead of an empty box.
    form->setNCurrentIndex(c.index);
    form->OnButton(c.button);
    EXPECT_EQ(shownMessage(), c.text);
    EXPECT_EQ(shownMessageTitle(), c.title);
    answerMessage(0);
  }
  recordSentMessages();
  form->OnButton(kFundZHSGBuy);
  EXPECT_TRUE(sent_.empty()) << "no buying from the information form";
  form->OnButton(kFundZHSGMembers);
  ASSERT_EQ(sentOf(4040).size(), 1u);
}

}  // namespace
