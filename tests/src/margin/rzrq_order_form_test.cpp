// The margin order form on a fake trading link: code entry and the code-information request,
// its answer (name, accounts, panel, price step, prefill), the funds and debt labels, the
// code lists, the price and quantity buttons, the request counters, and placing the order
// (delisting gate, confirmation, the order request, its answers and the session end).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "core/qzr_skin.h"
#include "core/qzr_user_data.h"
#include "framework/qzr_navigation.h"
#include "margin_fixture.h"
#include "platform/sys/clock.h"
#include "platform/ui/device.h"

namespace {

using margintest::AnswerFields;
using margintest::MarginTest;
using margintest::Strings;

// ---- code entry -----------------------------------------------------------------------------

TEST_F(MarginTest, TypingSendsTheCodeInformationAtTheSixthCharacterOnly) {
  // The direction follows the buy flag, but the credit type follows the order ID: 3922 and 15014
  // both buy through 428 and still send 1 and 5.
  const struct {
    int64_t id;
    bool buy;
    const char* action;
    const char* direction;
    const char* creditType;
  } cases[] = {{3922, true, "428", "B", "1"}, {3925, false, "429", "S", "4"}, {15014, true, "428", "B", "5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    link_->clear();
    auto form = makeForm(c.id, c.buy);
    // A complete answer comes first, so that there is a name, an account list and a panel for the
    // five characters below to wipe out.
    type(*form, "600000");
    answerInfo(*form);
    ASSERT_EQ(label(*form, kRZRQName), "浦发银行");
    // Counting restarts here: the first 600036 gives the single request read below, and the repeat
    // brings the count to 2.
    link_->clear();
    type(*form, "60003");
    EXPECT_TRUE(link_->sent().empty()) << "five characters send nothing";
    EXPECT_EQ(label(*form, kRZRQName), "") << "and clear the form";
    EXPECT_EQ(shown(*form, kRZRQAccount), Strings{});
    EXPECT_EQ(title(*form, 5004), "");
    EXPECT_EQ(form->CurStockCode(), "");
    type(*form, "600036");
    ASSERT_EQ(link_->sent().size(), 1u);
    const auto request = link_->sent()[0];
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.field("StockCode"), "600036");
    EXPECT_EQ(request.field("CommBatchEntrustInfo"), "1");
    EXPECT_EQ(request.field("StartPos"), "1");
    EXPECT_EQ(request.field("NeedCheck"), "1");
    EXPECT_EQ(request.field("Maxcount"), "100");
    EXPECT_EQ(request.field("tokentype"), "1");
    EXPECT_EQ(request.field("CREDITTYPE"), c.creditType);
    EXPECT_EQ(request.field("Direction"), c.direction);
    // No price above zero is in the field at this point, so PRICE is left out of the request
    // rather than sent empty or as 0.
    EXPECT_FALSE(request.has("PRICE"));
    // A request number holds two things: the listener key of the form that asked, and the form's
    // own counter, which later tells a current answer from an older one.
    EXPECT_EQ(qzrNewReqno(request.reqno()).getIphoneKey(), form->qzrListenerKey());
    EXPECT_EQ(qzrReqnoNumber(request.reqno()), form->nqzrReqNo());
    // The same code again asks again.
    type(*form, "600036");
    EXPECT_EQ(link_->count(c.action), 2u);
    form->removeFromSuperview();
  }
}

// OnRefresh repeats the code-information request, which lets the test read what the price field
// adds to it. The text goes unformatted, so 10.5 is not padded to 10.50.
TEST_F(MarginTest, PriceAboveZeroTravelsAsTheFieldsText) {
  auto form = readyForm(3924, true);
  setText(*form, kRZRQPrice, "10.5");
  link_->clear();
  form->OnRefresh();
  auto request = link_->last("428");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("PRICE"), "10.5");
  setText(*form, kRZRQPrice, "0.00");
  form->OnRefresh();
  // The link was not cleared in between, so the earlier request with 10.5 is still recorded;
  // last() has to return the newer one for this to hold.
  EXPECT_FALSE(link_->last("428")->has("PRICE"));
}

// An answer has to pass two checks, the request number and the code. The first answer below has
// the right code under an old number, the second the latest number with the wrong code; either
// mismatch alone is enough to drop it.
TEST_F(MarginTest, AnswersForAnotherCodeOrAnOlderRequestAreIgnored) {
  auto form = makeForm(3922, true);
  type(*form, "600000");
  // Kept before the second typing, because from then on last() returns the newer request.
  auto first = link_->last("428");
  ASSERT_TRUE(first);
  type(*form, "600000");
  // The older request's answer.
  link_->answerNow(*first, {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", "浦发银行"}});
  EXPECT_EQ(label(*form, kRZRQName), "");
  // The latest number for a code the user typed over.
  answerInfo(*form, {{"StockCode", "600036"}});
  EXPECT_EQ(label(*form, kRZRQName), "");
  // A fresh request answered with matching number and code, which also shows that the two dropped
  // answers did not leave the form stuck.
  type(*form, "600000");
  answerInfo(*form);
  EXPECT_EQ(label(*form, kRZRQName), "浦发银行");
  EXPECT_EQ(form->CurStockName(), "浦发银行");
}

// An empty Title is how the server reports an unknown code, even though the answer itself arrives
// as a success. The form stops there, without the funds request that normally follows.
TEST_F(MarginTest, EmptyTitleSaysTheCodeDoesNotExist) {
  auto form = makeForm(3922, true);
  type(*form, "699999");
  answerInfo(*form, {{"Title", ""}});
  EXPECT_EQ(shownMessage(), "该股票代码不存在!");
  EXPECT_EQ(label(*form, kRZRQName), "");
  EXPECT_EQ(link_->count("402"), 0u) << "nothing else: no funds request";
}

TEST_F(MarginTest, AnswerFillsAccountsLargestQuantityAndAsksForFunds) {
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    // Set before the form is made, so that the form is built and filled under the skin being
    // checked.
    qzrSetSkinIndex(skin);
    link_->clear();
    auto form = readyForm(3924, true);
    // The three lists run in parallel: index 0 is account E200000001 of type SHACCOUNT with 12300,
    // index 1 is E200000002 with 500. Adding or dropping an entry in one list alone would pair an
    // account with another's type or quantity.
    EXPECT_EQ(form->ayAccount(), (Strings{"E200000001", "E200000002"}));
    EXPECT_EQ(form->ayType(), (Strings{"SHACCOUNT", "SHACCOUNT"}));
    EXPECT_EQ(form->ayStockNum(), (Strings{"12300", "500"}));
    EXPECT_EQ(shown(*form, kRZRQAccount), (Strings{"E200000001", "E200000002"}));
    EXPECT_EQ(form->qzrTradeView()->getComBoxSelctedIndex(kRZRQAccount), 0);
    // The quantity belongs to the selected account, index 0: 12300 / 10000 = 1.23, shown with 万.
    // The shortened text is for display; the full 12300 stays in ayStockNum.
    EXPECT_EQ(title(*form, kRZRQLargest), "1.23万");
    // Neutral text changes with the skin, white on 0 and black on 1, while the quote colours stay
    // the same on both.
    const gfx::Color text = skin == 0 ? gfx::Color::white() : gfx::Color::black();
    EXPECT_EQ(titleColor(*form, kRZRQLargest), text);
    EXPECT_EQ(title(*form, kRZRQLastPrice), "10.01");
    EXPECT_EQ(titleColor(*form, kRZRQLastPrice), qzrRZRQBuySellView::QuoteRed());
    // The test never asks for funds itself: accepting the code information sends this request. Its
    // StartPos is 0, where the code information uses 1.
    auto funds = link_->last("406");
    ASSERT_TRUE(funds);
    EXPECT_EQ(funds->field("StockCode"), "600000");
    EXPECT_EQ(funds->field("StartPos"), "0");
    EXPECT_EQ(funds->field("Maxcount"), "100");
    EXPECT_EQ(funds->field("tokentype"), "1");
    form->removeFromSuperview();
  }
  // The skin setting outlasts this test's forms, so it is put back to 0 for the tests that follow.
  qzrSetSkinIndex(0);
}

// Of the three rows, E1 has no quantity column and is dropped, the second has no account and is
// dropped, and E2 stays although its type is empty. The empty type is stored as an empty string,
// so that the lists keep the same length.
TEST_F(MarginTest, ShortRowsAreSkippedAndAnEmptyGridLeavesNoLargest) {
  auto form = readyForm(3923, false, {{"Grid", "E1|SHACCOUNT|\r\n|SHACCOUNT|5|\r\nE2||7|"}, {"Price", ""}});
  EXPECT_EQ(form->ayAccount(), Strings{"E2"});
  EXPECT_EQ(form->ayType(), Strings{""});
  EXPECT_EQ(title(*form, kRZRQLastPrice), "-");
  // With no row there is no selected account, and the button is left blank instead of showing 0.
  auto other = readyForm(3923, false, {{"Grid", ""}});
  EXPECT_EQ(title(*other, kRZRQLargest), "");
}

TEST_F(MarginTest, BidAskPanelItemsByButtonWithTheirColours) {
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    qzrSetSkinIndex(skin);
    auto form = readyForm(3922, true);
    const gfx::Color text = skin == 0 ? gfx::Color::white() : gfx::Color::black();
    // Where a price and its quantity are both listed, the quantity's tag is the price's plus 13,
    // as in 5004 and 5017 or 5013 and 5026. Prices are red above the reference and green below it,
    // quantities are orange, and the total volume takes the skin's text colour.
    const struct {
      int64_t tag;
      const char* title;
      gfx::Color color;
    } cases[] = {
        {5001, "123.45万", text},  // the total volume shortened as the stock order form shortens it
        {5004, "10.02", qzrRZRQBuySellView::QuoteRed()},
        {5017, "300", qzrRZRQBuySellView::QuoteOrange()},
        {5009, "10.01", qzrRZRQBuySellView::QuoteRed()},
        {5022, "500", qzrRZRQBuySellView::QuoteOrange()},
        {5002, "11.00", qzrRZRQBuySellView::QuoteRed()},
        {5003, "9.00", qzrRZRQBuySellView::QuoteGreen()},
        {5005, "10.03", qzrRZRQBuySellView::QuoteRed()},
        {5018, "1.20万", qzrRZRQBuySellView::QuoteOrange()},
        {5008, "10.06", qzrRZRQBuySellView::QuoteRed()},
        {5021, "600", qzrRZRQBuySellView::QuoteOrange()},
        {5010, "9.99", qzrRZRQBuySellView::QuoteGreen()},
        {5013, "9.96", qzrRZRQBuySellView::QuoteGreen()},
        {5026, "1000", qzrRZRQBuySellView::QuoteOrange()},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(title(*form, c.tag), c.title) << c.tag;
      EXPECT_EQ(titleColor(*form, c.tag), c.color) << c.tag;
    }
    form->removeFromSuperview();
  }
  qzrSetSkinIndex(0);
  // Fewer than 6 items: no reference, every shown price grey; equal to the reference grey.
  auto form = readyForm(3922, true, {{"buysell", "100|10.02|300|10.01"}});
  EXPECT_EQ(title(*form, 5001), "100") << "a total below 10000 is shown whole";
  EXPECT_EQ(titleColor(*form, 5004), qzrRZRQBuySellView::QuoteGrey());
  EXPECT_EQ(titleColor(*form, 5009), qzrRZRQBuySellView::QuoteGrey());
  // The sixth item, 10.00, is the reference. The second item equals it and turns grey; the fourth
  // is 0, which is below the reference but must not turn green.
  auto equal = readyForm(3922, true, {{"buysell", "100|10.00|300|0|500|10.00"}});
  EXPECT_EQ(titleColor(*equal, 5004), qzrRZRQBuySellView::QuoteGrey());
  EXPECT_EQ(titleColor(*equal, 5009), qzrRZRQBuySellView::QuoteGrey()) << "a zero item is grey";
}

// Volume in this answer is the number of decimals, not a quantity as it is in an order. With 3 the
// step becomes 0.001, so one press of 8001 takes 1.234 to 1.235.
TEST_F(MarginTest, VolumeSetsTheDecimalsAndTheStepWithinZeroToSix) {
  auto form = readyForm(3922, true, {{"Volume", "3"}, {"ContactID", "1.234"}});
  EXPECT_EQ(form->nDotValid(), 3);
  EXPECT_DOUBLE_EQ(form->fMoveStep(), 0.001);
  EXPECT_EQ(text(*form, kRZRQPrice), "1.234");
  press(*form, 8001);
  EXPECT_EQ(text(*form, kRZRQPrice), "1.235");
  // 7 and -1 lie just outside the accepted range, and x is not a number; reading x as 0 would be
  // wrong, since 0 is itself in range. The same form is used throughout, so the 3 from the first
  // answer has to survive each of them.
  for (const char* bad : {"7", "-1", "x"}) {
    // Typing the code again sends a new request, which the next answer can then match.
    type(*form, "600000");
    answerInfo(*form, {{"Volume", bad}});
    EXPECT_EQ(form->nDotValid(), 3) << bad << " keeps the previous decimals";
  }
}

// The first answer finds the field empty and fills in 10.02. A price the user has set, 9.50, must
// survive a refresh.
TEST_F(MarginTest, ContactIdFillsAnEmptyOrTooLowPriceOnly) {
  auto form = readyForm(3922, true);
  EXPECT_EQ(text(*form, kRZRQPrice), "10.02");
  setText(*form, kRZRQPrice, "9.50");
  form->OnRefresh();
  answerInfo(*form);
  EXPECT_EQ(text(*form, kRZRQPrice), "9.50");
  // 0.001 is below one step of 0.01, so it counts as no price and is replaced by ContactID. That
  // is empty in this answer, so the field ends up empty rather than keeping 0.001.
  setText(*form, kRZRQPrice, "0.001");
  form->OnRefresh();
  answerInfo(*form, {{"ContactID", ""}});
  EXPECT_EQ(text(*form, kRZRQPrice), "");
}

// ---- funds, debt and code lists ------------------------------------------------------------

TEST_F(MarginTest, FundsLabelByAnswer) {
  // With several rows the last one counts, so 88 is shown and not 123456.78. An empty index or a
  // row shorter than the header leaves the label blank. 35000.5 / 10000 is shown as 3.50万, the
  // index is also found under its upper-case name, and an empty cell reads as 0. For 3926 the
  // amount comes from the row whose stockindex column holds the form's code; another code, an
  // index of -1 or no index gives 0.
  const struct {
    int64_t id;
    const char* action;
    AnswerFields fields;
    const char* shown;
  } cases[] = {
      {3922, "402", {{"UsableIndex", "1"}, {"Grid", "币种|可用|余额|\r\n人民币|123456.78|2|\r\n美元|88|3|"}}, "88"},
      {3922, "402", {{"UsableIndex", ""}, {"Grid", "a|b|c|\r\n1|2|3|"}}, ""},
      {3922, "402", {{"UsableIndex", "1"}, {"Grid", "a|b|c|\r\n1|2|"}}, ""},
      {3924, "406", {{"fzzjeindex", "2"}, {"Grid", "a|b|c|\r\n1|2|35000.5|"}}, "3.50万"},
      {3924, "406", {{"FZZJEINDEX", "2"}, {"Grid", "a|b|c|\r\n1|2||"}}, "0"},
      {3926, "408", {{"DebitaMountIndex", "1"}, {"stockindex", "0"}, {"Grid", "代码|负债|x|\r\n600000|800|x|"}}, "800"},
      {3926, "408", {{"DebitaMountIndex", "1"}, {"stockindex", "0"}, {"Grid", "600036|800|x|"}}, "0"},
      {3926, "408", {{"DebitaMountIndex", "-1"}, {"stockindex", "0"}, {"Grid", "600000|800|x|"}}, "0"},
      {3926, "408", {{"stockindex", "0"}, {"Grid", "600000|800|x|"}}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.action << " " << c.shown);
    link_->clear();
    auto form = readyForm(c.id, c.id != 3923);
    // A row lists just the fields that matter to it; the success code is common to them and goes
    // in front.
    AnswerFields fields = {{"ErrorNo", "0"}};
    for (const auto& f : c.fields) fields.push_back(f);
    // This answers the funds request that the code information set off inside readyForm, which is
    // why no inquiry is made here.
    answerLast(c.action, fields);
    EXPECT_EQ(label(*form, kRZRQFunds), c.shown);
    form->removeFromSuperview();
  }
}

TEST_F(MarginTest, CodeListRequestAndItsColumnFallbacks) {
  auto form = makeForm(3925, false);
  auto combo = list(*form, kRZRQCodeList);
  ASSERT_TRUE(combo);
  form->qzrDroplistViewGetData(*combo);
  auto request = link_->last("416");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("StartPos"), "0");
  // This request spells its fields MaxCount and Stockcode, unlike the Maxcount and StockCode of
  // the code information, so the names cannot be shared between the two.
  EXPECT_EQ(request->field("MaxCount"), "1000");
  // has() tells a Stockcode sent with an empty value from one that was left out; the list request
  // needs the former.
  EXPECT_TRUE(request->has("Stockcode"));
  EXPECT_EQ(request->field("Stockcode"), "");
  EXPECT_EQ(request->field("tokentype"), "1");

  // The name column is StockName, or StockNameIndex when that is -1; the code column is
  // StockCodeIndex, or StockIndex when that is missing or -1. In the first case StockName 1 wins
  // over StockNameIndex 0. In the last no name column is given, so the brackets stay empty, and
  // the row without a code is dropped.
  const struct {
    AnswerFields fields;
    Strings entries;
  } cases[] = {
      {{{"StockName", "1"}, {"StockNameIndex", "0"}, {"StockCodeIndex", "0"}, {"Grid", "代码|名称|\r\n600000|浦发银行|"}},
       {"600000(浦发银行)"}},
      {{{"StockName", "-1"}, {"StockNameIndex", "1"}, {"StockIndex", "0"}, {"Grid", "代码|名称|\r\n600000|浦发银行|"}},
       {"600000(浦发银行)"}},
      {{{"StockCodeIndex", "-1"}, {"StockIndex", "1"}, {"Grid", "名称|代码|\r\n浦发银行|600000|\r\n空||"}}, {"600000()"}},
  };
  for (const auto& c : cases) {
    // The list is asked for again in every round, so that each answer belongs to a current
    // request.
    form->qzrDroplistViewGetData(*combo);
    AnswerFields fields = {{"ErrorNo", "0"}};
    for (const auto& f : c.fields) fields.push_back(f);
    answerLast("416", fields);
    EXPECT_EQ(shown(*form, kRZRQCodeList), c.entries);
    EXPECT_EQ(form->ayData(), c.entries);
  }
  // Ordinary buy has no code list.
  link_->clear();
  auto buy = makeForm(3922, true);
  buy->qzrDroplistViewGetData(*list(*buy, kRZRQCodeList));
  EXPECT_TRUE(link_->sent().empty());
}

TEST_F(MarginTest, CodeListShowsTheTypedStockOrOpensTheList) {
  // Without a stock shown: no selection, the list opens, the text is emptied.
  auto form = makeForm(3923, false);
  // Loads the list directly, without the user opening it; for 3923 the list comes from 403.
  form->OnSendRequestData();
  answerLast("403", {{"ErrorNo", "0"}, {"StockCodeIndex", "0"}, {"StockNameIndex", "1"},
                     {"Grid", "代码|名称|\r\n600000|浦发银行|\r\n600036|招商银行|"}});
  auto combo = list(*form, kRZRQCodeList);
  ASSERT_TRUE(combo->listView());
  EXPECT_FALSE(combo->listView()->isHidden()) << "the list opens";
  EXPECT_EQ(combo->text(), "");

  // Picking an entry takes the code up to "(" and asks for it.
  link_->clear();
  // Stands in for a tap: the index is set on the control first, then the form's handler is called
  // with it.
  combo->setSelectindex(1);
  form->qzrDroplistView_didSelectIndex(*combo, 1);
  EXPECT_EQ(form->CurStockCode(), "600036");
  EXPECT_EQ(combo->text(), "600036");
  EXPECT_EQ(form->nCurrentSel(), 1);
  auto info = link_->last("429");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->field("StockCode"), "600036");

  // With a name shown and six characters in field 2000: the entry stays selected, closed.
  setText(*form, kRZRQCode, "600036");
  answerInfo(*form, {{"Title", "招商银行"}});
  // The list is loaded a second time, now with a stock shown. 600036 is the second row after the
  // header, hence index 1, and the control shows the whole entry instead of the bare code.
  form->OnSendRequestData();
  answerLast("403", {{"ErrorNo", "0"}, {"StockCodeIndex", "0"}, {"StockNameIndex", "1"},
                     {"Grid", "代码|名称|\r\n600000|浦发银行|\r\n600036|招商银行|"}});
  EXPECT_EQ(combo->selectindex(), 1);
  EXPECT_EQ(combo->text(), "600036(招商银行)");
}

// ---- buttons --------------------------------------------------------------------------------

TEST_F(MarginTest, PriceAndQuantityButtons) {
  auto form = readyForm(3924, true);
  link_->clear();
  press(*form, 5005);
  EXPECT_EQ(text(*form, kRZRQPrice), "10.03");
  EXPECT_EQ(link_->count("428"), 1u) << "buying asks again at the new price";
  press(*form, kRZRQLastPrice);
  EXPECT_EQ(text(*form, kRZRQPrice), "10.01");
  // The button reads 1.23万, but the field has to receive the exact 12300.
  press(*form, kRZRQLargest);
  EXPECT_EQ(text(*form, kRZRQVolume), "12300");
  // The quantity buttons move by 100: 12300 + 100 = 12400, and below, 50 - 100 stops at 0 instead
  // of going negative.
  press(*form, 9001);
  EXPECT_EQ(text(*form, kRZRQVolume), "12400");
  setText(*form, kRZRQVolume, "50");
  press(*form, 9000);
  EXPECT_EQ(text(*form, kRZRQVolume), "0");
  setText(*form, kRZRQPrice, "0.01");
  press(*form, 8000);
  EXPECT_EQ(text(*form, kRZRQPrice), "0.00") << "below one step is 0 with the decimals";
  // Cleared so that the count of 1 below belongs to the 8001 press alone.
  link_->clear();
  press(*form, 8001);
  EXPECT_EQ(text(*form, kRZRQPrice), "0.01");
  EXPECT_EQ(link_->count("428"), 1u);

  // Selling: the price buttons do not ask again.
  auto sell = readyForm(3923, false);
  link_->clear();
  press(*sell, 5009);
  EXPECT_EQ(text(*sell, kRZRQPrice), "10.01");
  EXPECT_TRUE(link_->sent().empty());
  press(*sell, 5001);
  EXPECT_EQ(text(*sell, kRZRQPrice), "10.01") << "5001 is not tappable";
}

TEST_F(MarginTest, PriceLeavingFocusAsksAgainExceptForSellKinds) {
  // 3925 sells and asks again all the same, while 3923 and 15015 do not, so the rule goes by the
  // kind of order and cannot be reduced to the buy flag.
  const struct {
    int64_t id;
    bool buy;
    bool asks;
  } cases[] = {{3922, true, true}, {3925, false, true}, {3923, false, false}, {15015, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto form = readyForm(c.id, c.buy);
    auto field = form->qzrTradeView()->getViewWithTag(kRZRQPrice);
    ASSERT_TRUE(field);
    link_->clear();
    setText(*form, kRZRQPrice, "10.50");
    // Setting the text sends nothing by itself; the request comes from this handler, called here
    // as it would be when the field loses focus.
    form->qzrUIBaseView_focuseChanged(*field, "10.50");
    EXPECT_EQ(link_->count(c.buy ? "428" : "429"), c.asks ? 1u : 0u);
    // Read before the price becomes 0: kinds that do not ask again must keep exactly this title,
    // while the others lose theirs.
    const std::string largest = title(*form, kRZRQLargest);
    setText(*form, kRZRQPrice, "0");
    form->qzrUIBaseView_focuseChanged(*field, "0");
    EXPECT_EQ(title(*form, kRZRQLargest), c.asks ? "" : largest) << "no usable price, no largest quantity";
    EXPECT_EQ(title(*form, 5001), "123.45万") << "the total volume does not depend on the price";
    form->removeFromSuperview();
  }
}

// One counter serves the form's requests, but the wrap differs. From 65533 a code list or an order
// goes straight to 1, while the code information still uses 65534 and wraps on the request after
// it. The wrap lands on 1, not 0.
TEST_F(MarginTest, RequestCountersWrapByRequest) {
  auto form = readyForm(3923, false);
  form->setNqzrReqNo(65533);
  form->OnSendRequestData();
  EXPECT_EQ(qzrReqnoNumber(link_->last("403")->reqno()), 1) << "code lists wrap after 65533";
  // The code list has just moved the shared counter to 1, so it is set back to the edge for the
  // next kind of request.
  form->setNqzrReqNo(65533);
  form->OnRefresh();
  EXPECT_EQ(qzrReqnoNumber(link_->last("429")->reqno()), 65534);
  form->OnRefresh();
  EXPECT_EQ(qzrReqnoNumber(link_->last("429")->reqno()), 1) << "the others after 65534";
  form->setNqzrReqNo(65534);
  form->OnInquireFund();
  EXPECT_EQ(qzrReqnoNumber(link_->last("402")->reqno()), 1);

  auto buy = readyForm(3922, true);
  // Without a quantity the input check would refuse the order, and there would be no 400 to read a
  // number from.
  setText(*buy, kRZRQVolume, "100");
  buy->setNqzrReqNo(65533);
  buy->OnSendBuySell();
  EXPECT_EQ(qzrReqnoNumber(link_->last("400")->reqno()), 1) << "orders wrap after 65533";
}

// ---- ordering -------------------------------------------------------------------------------

TEST_F(MarginTest, DelistingFlagGatesTheOrder) {
  // -1 with a notice: only the notice.
  auto form = readyForm(3922, true, {{"CommBatchEntrustInfo", "-1"}, {"BankMoney", "该股票已终止上市。"}});
  // Price and quantity are both valid, so it is the flag alone that holds the order back.
  setText(*form, kRZRQVolume, "100");
  form->goBuySell();
  EXPECT_EQ(shownMessage(), "该股票已终止上市。");
  EXPECT_EQ(shownMessageTitle(), "退市提醒");
  // Pressing the notice's button must not send the order. It also closes the box, so that the
  // silent case below starts with no message on screen.
  answerMessage(0);
  EXPECT_EQ(link_->count("400"), 0u);
  // -1 without one: nothing visible.
  auto silent = readyForm(3922, true, {{"CommBatchEntrustInfo", "-1"}});
  setText(*silent, kRZRQVolume, "100");
  silent->goBuySell();
  EXPECT_EQ(shownMessage(), "");
  // 0: the notice ends the confirmation.
  auto notice = readyForm(3922, true, {{"CommBatchEntrustInfo", "0"}, {"BankMoney", "退市整理期"}});
  setText(*notice, kRZRQVolume, "100");
  notice->goBuySell();
  // The notice goes on a line of its own after the question. The order details in front of it are
  // checked in the confirmation test, so a search is enough here.
  const std::string message = shownMessage();
  EXPECT_NE(message.find("确认买入该股票？\r\n退市整理期"), std::string::npos) << message;
}

TEST_F(MarginTest, ConfirmationByKindAndTheOrderRequest) {
  // One row for each credit type from 1 to 6, taken from both sets of order IDs. Types 3 and 4 put
  // their own name in the box title, the others use the general one; the OK button names the
  // direction.
  const struct {
    int64_t id;
    bool buy;
    const char* boxTitle;
    const char* ok;
    const char* creditType;
  } cases[] = {
      {3922, true, "系统提示", "买入", "1"},  {3923, false, "系统提示", "卖出", "2"}, {3924, true, "融资买入", "买入", "3"},
      {15013, false, "融券卖出", "卖出", "4"}, {3926, true, "系统提示", "买入", "5"}, {15015, false, "系统提示", "卖出", "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    link_->clear();
    auto form = readyForm(c.id, c.buy);
    setText(*form, kRZRQVolume, "200");
    auto page = form;  // the tool bar's OK goes through the definition's check
    auto ok = std::make_shared<ui::Button>();
    ok->setTag(6801);
    EXPECT_TRUE(page->OnToolbarMenuClick(ok.get()));
    ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
    auto box = QZRUIMessageBox::openBoxes().back();
    // The form recognises its own confirmation by this tag when a button is pressed; a box with
    // another tag does not send an order.
    EXPECT_EQ(box->tag(), 4369);
    EXPECT_EQ(box->m_nsTitle(), c.boxTitle);
    // The price is never set in this test: 10.02 is the one filled in by the code information. The
    // account is the selected first entry.
    EXPECT_EQ(box->m_nsContent(),
              std::string("委托账号:E200000001\r\n股票代码:600000\r\n股票名称:浦发银行\r\n委托价格:10.02\r\n委托数量:200\r\n\r\n确认") +
                  (c.buy ? "买入" : "卖出") + "该股票？");
    EXPECT_EQ(box->ButtonOK()->titleForState(ui::ControlStateNormal).value_or(""), c.ok);
    EXPECT_EQ(box->ButtonCancel()->titleForState(ui::ControlStateNormal).value_or(""), "取消");
    // Button 0 is OK, and pressing it is what sends the order; button 1 is cancel.
    answerMessage(0);
    auto order = link_->last("400");
    ASSERT_TRUE(order);
    // The account and its type come from the same index of the form's parallel lists, so both must
    // follow the selection together.
    EXPECT_EQ(order->field("WTAccount"), "E200000001");
    EXPECT_EQ(order->field("WTAccountType"), "SHACCOUNT");
    EXPECT_EQ(order->field("Price"), "10.02");
    EXPECT_EQ(order->field("Volume"), "200");
    EXPECT_EQ(order->field("StockCode"), "600000");
    EXPECT_EQ(order->field("tokentype"), "1");
    EXPECT_EQ(order->field("CREDITTYPE"), c.creditType);
    EXPECT_EQ(order->field("Direction"), c.buy ? "B" : "S");
    EXPECT_EQ(order->field("CommBatchEntrustInfo"), "1");
    form->removeFromSuperview();
  }
}

TEST_F(MarginTest, CancelOrAnotherBoxSendsNothing) {
  auto form = readyForm(3922, true);
  setText(*form, kRZRQVolume, "100");
  // True means that the confirmation is showing, not that an order went out.
  EXPECT_TRUE(form->CheckInput());
  answerMessage(1);
  EXPECT_EQ(link_->count("400"), 0u);
  // Button 0 would confirm in the form's own box. Here it comes from a box with a different tag,
  // so the form has to ignore it.
  QZRUIMessageBox other{gfx::Rect(0, 0, 100, 100)};
  other.setTag(39321);
  form->QZRUIMessageBox_clickedButtonAtIndex(other, 0);
  EXPECT_EQ(link_->count("400"), 0u);
}

TEST_F(MarginTest, InputChecksShareOneTickRule) {
  // The lowest valid price is one tick, 0.01, and the limit itself is included. 0.001 is above
  // zero but still refused, and text that is not a number is treated like a missing price.
  const struct {
    const char* price;
    const char* volume;
    const char* message;  // "" = the confirmation shows
  } cases[] = {
      {"0.01", "100", ""},  // one tick: confirmed and sent
      {"0.00", "100", "委托价格输入有误!"},
      {"0.001", "100", "委托价格输入有误!"},
      {"abc", "100", "委托价格输入有误!"},
      {"10.00", "0", "委托数量输入有误!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    link_->clear();
    auto form = readyForm(3922, true);
    // Set after readyForm, whose answer has already put 10.02 in the field.
    setText(*form, kRZRQPrice, c.price);
    setText(*form, kRZRQVolume, c.volume);
    const bool shown = form->CheckInput();
    if (*c.message) {
      EXPECT_FALSE(shown);
      EXPECT_EQ(shownMessage(), c.message);
      // Closes the refusal, so that the next round does not find this message still open.
      answerMessage(0);
      continue;
    }
    ASSERT_TRUE(shown);
    answerMessage(0);
    auto order = link_->last("400");
    ASSERT_TRUE(order) << "one tick is accepted at sending too";
    EXPECT_EQ(order->field("Price"), "0.01");
    form->removeFromSuperview();
  }
  // At sending the same rule with full-width marks.
  auto form = readyForm(3922, true);
  setText(*form, kRZRQPrice, "0");
  setText(*form, kRZRQVolume, "100");
  // Called directly, skipping CheckInput and the confirmation, because sending checks the input
  // again by itself. Its messages end in ！ where CheckInput uses !, which shows which of the two
  // checks answered.
  form->OnSendBuySell();
  EXPECT_EQ(shownMessage(), "委托价格输入有误！");
  answerMessage(0);
  // The price has to be valid now, or its message would come up before the quantity is looked at.
  setText(*form, kRZRQPrice, "10.00");
  setText(*form, kRZRQVolume, "");
  form->OnSendBuySell();
  EXPECT_EQ(shownMessage(), "委托数量输入有误！");
}

TEST_F(MarginTest, NoAccountOrCodeSaysWhichIsMissingAndSendsNothing) {
  // 3924 takes its code from the list (none chosen yet); 3922 has its code typed and its
  // information answered without an account.
  auto noCode = makeForm(3924, true);
  // Price and quantity are filled in so that the missing code is the one reason left to refuse.
  setText(*noCode, kRZRQPrice, "10.00");
  setText(*noCode, kRZRQVolume, "100");
  // The expected message is the code list's own placeholder, read from the control instead of
  // being repeated here. It must not be empty, or a missing message would pass as a match.
  const std::string codeWords = noCode->qzrTradeView()->GetPlaceholder(kRZRQCodeList);
  ASSERT_FALSE(codeWords.empty());
  expectCheckAndSendRefuse([&] { return noCode->CheckInput(); }, [&] { noCode->OnSendBuySell(); }, codeWords);
  noCode->removeFromSuperview();

  auto noAccount = readyForm(3922, true);
  // Empties the account list after the answer has filled it and leaves nothing selected (-1),
  // while code, price and quantity stay valid.
  noAccount->qzrTradeView()->setComBoxData(std::nullopt, std::nullopt, -1, kRZRQAccount);
  setText(*noAccount, kRZRQVolume, "100");
  expectCheckAndSendRefuse([&] { return noAccount->CheckInput(); }, [&] { noAccount->OnSendBuySell(); }, "请选择股东账号");
  EXPECT_EQ(link_->count("400"), 0u);
}

TEST_F(MarginTest, OrderAnswerShowsTheServerTextAndClears) {
  auto form = readyForm(3924, true);
  setText(*form, kRZRQVolume, "100");
  form->OnSendBuySell();
  // An accepted order shows the server's text unchanged, then empties the form, so that the same
  // order is not left ready to be sent again.
  answerLast("400", {{"ErrorNo", "0"}, {"ErrorMessage", "委托已提交，合同号:7"}});
  EXPECT_EQ(shownMessage(), "委托已提交，合同号:7");
  EXPECT_EQ(text(*form, kRZRQCode), "");
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_EQ(label(*form, kRZRQName), "");
}

TEST_F(MarginTest, RefusedOrderShowsTheMessageAndKeepsTheForm) {
  auto form = readyForm(3924, true);
  setText(*form, kRZRQVolume, "100");
  form->OnSendBuySell();
  answerLast("400", {{"ErrorNo", "-400010"}, {"ErrorMessage", "融资额度不足"}});
  EXPECT_EQ(shownMessage(), "融资额度不足");
  // Tag 0 and not the confirmation's 4369, so closing this box cannot send the order a second
  // time.
  EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->tag(), 0);
  EXPECT_EQ(text(*form, kRZRQCode), "600000");
  EXPECT_EQ(text(*form, kRZRQVolume), "100");
  // An ordinary refusal leaves the margin login in place; the session-end answer in the next test
  // does not.
  EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
}

TEST_F(MarginTest, SessionEndLogsTheCreditAccountOutAndReturns) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // Given a value first, so that finding it empty after the session end proves it was cleared.
    qzrUserData::getShareClass()->setNsDBPLoginToken("DBP-TOKEN");
    auto page = open(15012, "600000");
    ASSERT_TRUE(page);
    auto form = page->pRZRQBuySell();
    recordSentMessages();
    answerInfo(*form);
    setText(*form, kRZRQVolume, "100");
    form->OnSendBuySell();
    // This error number ends the session: the message is shown as for a refusal, but the token and
    // the margin login are dropped as well.
    answerLast("400", {{"ErrorNo", "-204009"}, {"ErrorMessage", "会话已超时"}});
    EXPECT_EQ(shownMessage(), "会话已超时");
    EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), "");
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
    answerMessage(0);
    // Forgets what was sent so far, so that the checks below see just the delayed return.
    sent_.clear();
    sys::Clock::advance(0.7);
    sys::MainLoop::shared().drain();
    EXPECT_TRUE(sent_.empty()) << "the return waits 0.8 s";
    // 0.7 + 0.2 = 0.9 s, now past the 0.8 s delay. The clock is moved by hand, and drain() then
    // runs what has come due, so the test does not really wait.
    sys::Clock::advance(0.2);
    sys::MainLoop::shared().drain();
    ASSERT_FALSE(sent_.empty());
    // The credit login's gate, on both devices (the tablet's 4799 would show the trading login).
    EXPECT_EQ(sent_[0].id, 15012);
    if (!pad) {
      EXPECT_TRUE(shownPagesOf<qzrUIRZRQBuySellViewController>().empty()) << "popped to the root";
    }
  }
}

}  // namespace
