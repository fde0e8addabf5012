// The graded-fund split and merge page and form: the hub opens a new page for 4022 on phone
// and tablet with the opener's code shown and asked for; the code rule (exactly six
// characters), stale and unknown answers, the checks in their order, the confirmation, the
// order's fields for both directions and the form cleared after the order, directions kept.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange_fixture.h"
#include "framework/qzr_base_title_view.h"
#include "fund/qzr_ui_fund_cf_vc.h"
#include "fund/qzr_ui_fund_fc_view.h"

namespace {

using fundtest::ExchangeTest;
using fundtest::Strings;
using qzrtest::AnswerFields;

// A 151 answer of the code, fields replaced or added.
AnswerFields fcInfo(const std::string& code, AnswerFields extra = {}) {
  // The plain answer is a good one with two accounts, holding 123456 and 8. Each grid row gives
  // account, account type and holding, split by bars and ended by a line break.
  AnswerFields fields = {{"ErrorNo", "0"},
                         {"StockCode", code},
                         {"Title", "青岚中证分级"},
                         {"Grid", "0100000001|SZACCOUNT|123456|\r\n0100000002|SZACCOUNT|8|\r\n"}};
  // A field whose name is already there is replaced in place, and a new one is added at the end.
  // An extra Title of "" therefore gives the answer for an unknown code with its grid still
  // filled.
  for (const auto& field : extra) {
    auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == field.first; });
    if (it == fields.end()) fields.push_back(field);
    else it->second = field.second;
  }
  return fields;
}

class SplitFormTest : public ExchangeTest {
protected:
  // Picks an entry of a drop list as a tap on its row does.
  static void pick(qzrUIFundFCView& form, int64_t tag, int64_t index) {
    auto l = listOf(form, tag);
    // A failed assertion leaves only this helper, so the test goes on with the entry unpicked.
    ASSERT_TRUE(l);
    l->setSelectindex(index);
  }
  // A form in the state most tests start from: code typed, information asked for and answered. The
  // answer needs the request that typing six characters sends.
  std::shared_ptr<qzrUIFundFCView> readyForm() {
    auto form = makeFormOf<qzrUIFundFCView>(4022);
    typeInto(*form, kFundFCCode, "150100");
    link_->answerNow(*link_->last("151"), fcInfo("150100"));
    return form;
  }
};

TEST_F(SplitFormTest, HubOpensANewPageEachTimeWithTheOpenersCodeAskedFor) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    // Keeps the earlier page alive, so a new page cannot get the same address and the comparison
    // below is sound. It also leaves the last page to close after the inner loop.
    std::shared_ptr<qzrUIFundCFVC> previous;
    for (const char* code : {"150100", "150102"}) {
      link_->clear();
      auto page = openPage<qzrUIFundCFVC>(4022, code);
      ASSERT_TRUE(page);
      EXPECT_NE(page, previous) << "a new page each time";
      // The first page is not closed before the second message, so a count of one shows that the
      // new page took its place and was not put on top of it.
      EXPECT_EQ(shownPagesOf<qzrUIFundCFVC>().size(), 1u);
      EXPECT_EQ(page->nMsgType(), 4022);
      EXPECT_EQ(page->qzrTitleView()->nsTitle(), qzrUIFundCFVC::kTitle);
      EXPECT_EQ(page->qzrTitleView()->nType(), pad ? kFundPopoverTitleType : 257) << "the pop-over's bar on a tablet";
      EXPECT_EQ(shownOf(*page), pad ? hubtest::Shown::Popover : hubtest::Shown::Pushed);
      if (pad) EXPECT_EQ(popoverSize(*page), gfx::Size(500, 400));
      auto form = page->pFundTradeCF();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), 4022);
      EXPECT_EQ(editorOf(*form, kFundFCCode), code) << "the opener's code is shown";
      auto info = link_->last("151");
      ASSERT_TRUE(info) << "and asked for";
      // The whole set of fields is compared, so an extra field fails as well as a missing one.
      EXPECT_EQ(fundtest::ownFields(*info), (std::map<std::string, std::string>{
                                                 {"StockCode", code}, {"StartPos", "1"}, {"Maxcount", "100"}, {"NeedCheck", "0"}}));
      previous = page;
    }
    // Closed before the device changes, as the way to close depends on it.
    fundtest::closeFundPage(*previous, pad);
  }
  // Without a stock record the form starts empty and asks nothing.
  link_->clear();
  // Still on the tablet, the device of the last round.
  auto page = openPage<qzrUIFundCFVC>(4022);
  ASSERT_TRUE(page);
  EXPECT_EQ(editorOf(*page->pFundTradeCF(), kFundFCCode), "");
  EXPECT_TRUE(link_->sent().empty());
}

TEST_F(SplitFormTest, TheAnswerFillsNameAccountsAndTheFirstHolding) {
  auto form = readyForm();
  EXPECT_EQ(labelOf(*form, kFundFCName), "青岚中证分级");
  // The three lists run in parallel: the same index gives the account, its type and its holding.
  // The direction list pairs its entries with the values to send in the same way.
  EXPECT_EQ(form->ayAccount(), (Strings{"0100000001", "0100000002"}));
  EXPECT_EQ(form->ayAccountType(), (Strings{"SZACCOUNT", "SZACCOUNT"}));
  EXPECT_EQ(form->ayStockNum(), (Strings{"123456", "8"}));
  // The shortening cuts and does not round: 123456 / 10000 is 12.3456, shown as 12.34, where
  // rounding would give 12.35. The full number stays in ayStockNum.
  EXPECT_EQ(labelOf(*form, kFundFCHolding), "12.34万") << "the first holding shortened";
  EXPECT_EQ(entriesOf(*form, kFundFCAccount), form->ayAccount());
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundFCAccount), 0);
  EXPECT_EQ(entriesOf(*form, kFundFCDirection), (Strings{"拆分", "合并"}));
  EXPECT_EQ(valuesOf(*form, kFundFCDirection), (Strings{"{", "}"}));
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundFCDirection), 0);
}

TEST_F(SplitFormTest, OnlySixCharactersAskAndStaleOrUnknownAnswersChangeNothing) {
  auto form = readyForm();
  link_->clear();
  typeInto(*form, kFundFCCode, "15010");
  EXPECT_TRUE(link_->sent().empty()) << "five characters send nothing";
  EXPECT_EQ(form->CurStockCode(), "150100");
  EXPECT_EQ(labelOf(*form, kFundFCName), "青岚中证分级") << "and keep what is shown";
  EXPECT_EQ(form->ayAccount().size(), 2u);

  typeInto(*form, kFundFCCode, "150101");
  // The request is copied, because the next typed code makes last return a newer one.
  const auto first = *link_->last("151");
  typeInto(*form, kFundFCCode, "150102");
  // This answer fits its own request but no longer the latest one, so the request is what rules it
  // out. The next answer has the opposite fault: the latest request, but the code 150101 where
  // 150102 was asked for.
  link_->answerNow(first, fcInfo("150101", {{"Title", "青岚中证A"}}));
  EXPECT_EQ(labelOf(*form, kFundFCName), "青岚中证分级") << "an older request's answer is dropped";
  link_->answerNow(*link_->last("151"), fcInfo("150101", {{"Title", "青岚中证A"}}));
  EXPECT_EQ(labelOf(*form, kFundFCName), "青岚中证分级") << "an answer of another code is dropped";
  EXPECT_EQ(form->ayStockNum(), (Strings{"123456", "8"}));

  typeInto(*form, kFundFCCode, "999999");
  // Request and code both match here, and the empty title alone marks the code as unknown. The
  // user gets a message, and the name shown before stays.
  link_->answerNow(*link_->last("151"), fcInfo("999999", {{"Title", ""}}));
  EXPECT_EQ(shownMessage(), "该基金代码不存在!");
  answerMessage(0);
  EXPECT_EQ(labelOf(*form, kFundFCName), "青岚中证分级");
}

TEST_F(SplitFormTest, ChecksInTheirOrderThenTheConfirmation) {
  auto form = makeFormOf<qzrUIFundFCView>(4022);
  auto table = form->qzrTradeTable();
  // The steps add up on one form: each change mends what the last check complained of, so the next
  // check in line is the one that speaks. Moving a step changes the messages of those after it.
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* message;
  } steps[] = {
      {"no code", [] {}, "基金公司代码不能为空！"},
      {"the name label empty", [&] { typeInto(*form, kFundFCCode, "150100"); }, "数据错误!"},
      {"no account",
       [&] { link_->answerNow(*link_->last("151"), fcInfo("150100", {{"Grid", "|SZACCOUNT|1|\r\n"}})); },
       "没有可用资金账号进行交易!"},
      {"no direction",
       [&] {
         // A good answer first brings the account back, which the step before had left empty. Then
         // the direction list is emptied with index -1, so that only the direction is missing.
         typeInto(*form, kFundFCCode, "150100");
         link_->answerNow(*link_->last("151"), fcInfo("150100"));
         table->setComBoxData(std::nullopt, std::nullopt, -1, kFundFCDirection);
       },
       "委托类型错误!"},
      {"no quantity", [&] { table->setComBoxData(qzrUIFundFCView::ayTypeData(), qzrUIFundFCView::ayType(), 1, kFundFCDirection); },
       "请输入委托数量!"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    // A failed check returns false and shows one message, which is closed so that the next step's
    // message is the one read.
    EXPECT_FALSE(form->CheckInput());
    EXPECT_EQ(shownMessage(), s.message);
    answerMessage(0);
  }
  table->setEditorText("600", std::nullopt, kFundFCQuantity, false);
  link_->clear();
  // True means that the confirmation is up and not that an order went out. It reads 合并 because the
  // last step chose entry 1, and the account is the first one of the good answer.
  ASSERT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "基金代码:150100\r\n基金名称:青岚中证分级\r\n委托账号:0100000001\r\n委托类型:合并\r\n委托数量:600\r\n\r\n");
  EXPECT_EQ(shownMessageTitle(), "基金拆分合并");
  // Answer 1 is the cancel button and 0 is OK.
  answerMessage(1);
  EXPECT_TRUE(link_->sent().empty()) << "cancel sends nothing";
}

TEST_F(SplitFormTest, BothDirectionsOrderAsExchangeOrdersAndTheFormClears) {
  for (int64_t direction : {0, 1}) {
    SCOPED_TRACE(direction);
    // A fresh form for each direction, because a successful order empties it.
    auto form = readyForm();
    // The second account is picked to show that the order follows the choice and not the first
    // row. It holds only 8 shares and the order for 1000 still goes out, so the form leaves that
    // limit to the server.
    pick(*form, kFundFCAccount, 1);
    pick(*form, kFundFCDirection, direction);
    form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundFCQuantity, false);
    link_->clear();
    // Takes the user's full path: the OK button runs the checks and shows the confirmation, and
    // only answer 0 to it sends the 110.
    form->OnButtonClick(*std::dynamic_pointer_cast<qzrUIButton>(form->qzrTradeTable()->getViewWithTag(kFundFCOk)));
    answerMessage(0);
    auto order = link_->last("110");
    ASSERT_TRUE(order);
    EXPECT_EQ(fundtest::ownFields(*order), (std::map<std::string, std::string>{{"StockCode", "150100"},
                                                                               {"VOLUME", "1000"},
                                                                               {"Price", ""},
                                                                               {"Direction", direction ? "}" : "{"},
                                                                               {"WTACCOUNT", "0100000002"},
                                                                               {"WTACCOUNTTYPE", "SZACCOUNT"},
                                                                               {"CommBatchEntrustInfo", "1"}}));
    // The form shows the server's text as it comes, so the same wording serves both directions
    // here. ErrorNo 0 is what makes the form clear itself.
    link_->answerNow(*order, {{"ErrorNo", "0"}, {"ErrorMessage", "拆分委托已提交，合同号:1"}});
    EXPECT_EQ(shownMessage(), "拆分委托已提交，合同号:1");
    answerMessage(0);
    EXPECT_EQ(editorOf(*form, kFundFCCode), "");
    EXPECT_EQ(labelOf(*form, kFundFCName), "");
    EXPECT_EQ(labelOf(*form, kFundFCHolding), "");
    EXPECT_EQ(editorOf(*form, kFundFCQuantity), "");
    EXPECT_EQ(form->CurStockCode(), "");
    // The accounts belong to the cleared code and go with it; the directions are fixed and fit any
    // code.
    EXPECT_TRUE(entriesOf(*form, kFundFCAccount).empty());
    EXPECT_EQ(entriesOf(*form, kFundFCDirection), (Strings{"拆分", "合并"})) << "the directions stay";
    form->removeFromSuperview();
  }
  // A failed order keeps the form as it is.
  auto form = readyForm();
  form->qzrTradeTable()->setEditorText("3", std::nullopt, kFundFCQuantity, false);
  // Called directly, without CheckInput and its confirmation, so the odd quantity 3 reaches the
  // link and the refusal comes from the server's answer.
  form->OnSend();
  link_->answerNow(*link_->last("110"), {{"ErrorNo", "-1"}, {"ErrorMessage", "拆分合并数量必须为2的整数倍"}});
  EXPECT_EQ(shownMessage(), "拆分合并数量必须为2的整数倍");
  answerMessage(0);
  // With ErrorNo -1 nothing is cleared, so the user can correct the quantity without typing the
  // code again.
  EXPECT_EQ(editorOf(*form, kFundFCQuantity), "3");
  EXPECT_EQ(form->CurStockCode(), "150100");
  // The tool bar's confirm; other tags go to the page.
  auto tool = std::make_shared<ui::View>();
  tool->setTag(6801);
  // The form is still filled from the failed order, so the confirmation comes up and is cancelled.
  // For 6802 the form returns false, which tells the caller that the tap is still to be handled.
  EXPECT_TRUE(form->OnToolbarMenuClick(tool.get()));
  answerMessage(1);
  tool->setTag(6802);
  EXPECT_FALSE(form->OnToolbarMenuClick(tool.get()));
}

}  // namespace
