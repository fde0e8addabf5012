// The conversion and dividend-mode forms against a fake trading link: the holdings list
// asked once while it has entries, its rows and company-column fallback, the company's
// targets, the checks, the conversion's fields and the form left filled; the two dividend
// modes, the name-first fund list, the labels of a chosen fund, the checks, the setting's
// fields, the clearing after it, and the wealth funds' list and definition; a login-ending
// answer logs out and its message is shown once, on either form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_message_box.h"
#include "core/qzr_user_info_deal.h"
#include "exchange_fixture.h"
#include "fund/qzr_fund_zh_view.h"
#include "fund/qzr_ui_fund_fh_view.h"
#include "platform/ui/alert_view.h"

namespace {

using fundtest::ExchangeTest;
using fundtest::Strings;
using qzrtest::AnswerFields;

// Title row put before the rows of each answer built by holdings(). Its six columns stand at the
// positions 0 to 5 that the default index names, and a row may stop early to leave its last
// columns out.
constexpr const char* kHoldingTitles = "基金代码|基金名称|基金公司|可用份额|分红方式|基金净值|\r\n";

// Builds a successful list answer. The index fields tell the form which grid column holds what, so
// a test moves or drops a column by passing another index and leaves the rows alone. A given index
// replaces the default whole; nothing is merged, so a field left out is absent from the answer.
AnswerFields holdings(const std::string& rows, AnswerFields index = {{"JJDMIndex", "0"},
                                                                     {"JJMCIndex", "1"},
                                                                     {"JJGSDM", "2"},
                                                                     {"JJKYIndex", "3"},
                                                                     {"currentset", "4"},
                                                                     {"PriceIndex", "5"}}) {
  AnswerFields fields = {{"ErrorNo", "0"}};
  for (auto& f : index) fields.push_back(f);
  fields.emplace_back("Grid", kHoldingTitles + rows);
  return fields;
}

// The two funds differ in company (80 and 81) and in usable shares, so a value taken from the
// wrong row shows up in the expectations.
constexpr const char* kTwoHeld = "000003|青岚稳健债券|80|3799.50|现金红利|1.0562|\r\n110011|白石价值精选|81|1000.00|红利再投资|2.8710|\r\n";

// ---- conversion

TEST_F(ExchangeTest, ConversionHoldingsAreAskedOnceWhileTheListHasEntries) {
  auto form = makeFormOf<qzrFundZHView>(0, false);
  openList(*form, kFundZHSource);
  const auto requests = sentOf("137");
  // Stops the test here when the count is wrong, because the lines below index requests[0].
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].field("MaxCount"), "100");
  EXPECT_EQ(requests[0].field("StartPos"), "1");
  link_->answerNow(requests[0], holdings(kTwoHeld));
  // This form writes the code first and the name in brackets; the dividend form below does it the
  // other way round.
  EXPECT_EQ(entriesOf(*form, kFundZHSource), (Strings{"000003(青岚稳健债券)", "110011(白石价值精选)"}));
  EXPECT_EQ(valuesOf(*form, kFundZHSource), entriesOf(*form, kFundZHSource));
  // The first entry is selected as soon as the answer arrives, without a choice by the user.
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundZHSource), 0);
  EXPECT_EQ(form->ayZHCode(), (Strings{"000003", "110011"}));
  // Usable shares and companies are looked up by fund code, not by row number.
  EXPECT_EQ(form->ayKYFenE().at("110011"), "1000.00");
  EXPECT_EQ(form->ayZHCompany().at("000003"), "80");
  // Opened again: it has entries, nothing is asked.
  openList(*form, kFundZHSource);
  // Asks through the list's data callback as well, since opening is not the only way to reach the
  // request. The count of 1 below is still the request from the first opening.
  auto l = listOf(*form, kFundZHSource);
  form->qzrDroplistViewGetData(*l);
  EXPECT_EQ(sentOf("137").size(), 1u);
}

TEST_F(ExchangeTest, ConversionListRowsAndTheCompanyColumn) {
  // One answer and the codes that must survive it. The index is passed to holdings() in place of
  // the default, so each case states the complete set of columns the form is told about.
  struct Case {
    const char* name;
    AnswerFields index;
    std::string rows;
    Strings codes;
  } cases[] = {
      {"company from JJGSDMINDEX when JJGSDM is absent",
       {{"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"JJGSDMINDEX", "2"}, {"JJKYIndex", "3"}},
       kTwoHeld,
       {"000003", "110011"}},
      {"an empty JJGSDM counts as absent",
       {{"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"JJGSDM", ""}, {"JJGSDMINDEX", "2"}, {"JJKYIndex", "3"}},
       kTwoHeld,
       {"000003", "110011"}},
      {"no company column: an empty list", {{"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"JJKYIndex", "3"}}, kTwoHeld, {}},
      {"rows without the usable column skipped",
       {{"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"JJGSDM", "2"}, {"JJKYIndex", "3"}},
       "000003|青岚稳健债券|80|\r\n110011|白石价值精选|81|1000.00|\r\n|空|80|1|\r\n",
       {"110011"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case: a form whose list already has entries would not ask again, and the
    // answer would then go to the previous case's request.
    auto form = makeFormOf<qzrFundZHView>(0, false);
    openList(*form, kFundZHSource);
    link_->answerNow(*link_->last("137"), holdings(c.rows, c.index));
    // In the last case the first row ends after the company, so column 3 does not exist, and the
    // third row has an empty code. Only 110011 has both and stays.
    EXPECT_EQ(form->ayZHCode(), c.codes);
    EXPECT_EQ(entriesOf(*form, kFundZHSource).size(), c.codes.size());
    form->removeFromSuperview();
  }
}

// Follows one conversion through its chain of requests: 137 lists the holdings, choosing one sends
// 145, the company in that answer goes into 10109 for the targets, and the confirmed form sends
// 143. Each step needs the answer to the one before it.
TEST_F(ExchangeTest, ConversionSourceCompanyTargetsAndOrder) {
  auto form = makeFormOf<qzrFundZHView>(0, false);
  // Confirm with no fund chosen, then with no target: the form says which is missing, before
  // the confirmation and at sending; nothing is sent.
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSend(); }, "转出基金代码不能为空！");
  openList(*form, kFundZHSource);
  link_->answerNow(*link_->last("137"), holdings(kTwoHeld));
  // Forgets the requests recorded so far, so the 145 requests collected below can only come from
  // choosing the fund.
  link_->clear();
  // The source passes the check now, through the entry selected when the holdings arrived, so the
  // refusal moves on to the target.
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSend(); }, "转入基金代码不能为空！");
  EXPECT_FALSE(link_->last("143"));

  chooseIn(*form, kFundZHSource, 0);
  EXPECT_EQ(editorOf(*form, kFundZHSourceCode), "000003");
  EXPECT_EQ(form->nsCurStock(), "000003");
  EXPECT_EQ(labelOf(*form, kFundZHUsable), "3799.50");
  // The number of information requests is left open; the test relies only on the last one carrying
  // the chosen fund.
  const auto infos = sentOf("145");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().field("FUNDCODE"), "000003");
  EXPECT_EQ(infos.back().field("StartPos"), "1");
  EXPECT_EQ(infos.back().field("Maxcount"), "100");
  // The answer to an older information request is not used; the latest names the company.
  const AnswerFields info = {{"ErrorNo", "0"}, {"JJGSDM", "2"}, {"Grid", "代码|名称|公司|\r\n000003|青岚稳健债券|80|\r\n"}};
  // Runs only when choosing the fund sent more than one request; with a single request there is no
  // older answer to try.
  if (infos.size() > 1) {
    link_->answerNow(infos.front(), info);
    EXPECT_TRUE(sentOf("10109").empty());
  }
  // JJGSDM is a column position here, not a company: position 2 of the row 000003 holds 80, and
  // that value must reach the target request.
  link_->answerNow(infos.back(), info);
  const auto targets = sentOf("10109");
  ASSERT_EQ(targets.size(), 1u);
  // The company code travels in the field called Filename.
  EXPECT_EQ(targets[0].field("Filename"), "80");
  EXPECT_EQ(targets[0].field("StartPos"), "1");
  EXPECT_EQ(targets[0].field("Direction"), "1");
  // The target 000001 has an empty usable column and is listed all the same, and the source fund
  // 000003 appears among its own targets. The rule that skips holdings without usable shares
  // therefore does not apply to this list.
  link_->answerNow(targets[0], holdings("000001|青岚成长混合|80||||\r\n000003|青岚稳健债券|80|3799.50|||\r\n"));
  EXPECT_EQ(form->ayZRCode(), (Strings{"000001", "000003"}));
  EXPECT_EQ(entriesOf(*form, kFundZHTarget), (Strings{"000001(青岚成长混合)", "000003(青岚稳健债券)"}));
  // The first target is selected without a choice, which is why the confirmation below names
  // 000001.
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundZHTarget), 0);

  // Source and target are in place, so the missing share count is the next thing refused.
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "转换份额不能为空！");
  answerMessage(0);
  form->qzrTradeTable()->setEditorText("1200.50", std::nullopt, kFundZHShares, false);
  form->OnButton(kFundZHOk);
  EXPECT_EQ(shownMessage(), "转出基金代码:000003\r\n转入基金代码:000001\r\n委托数量:1200.50\r\n\r\n");
  EXPECT_EQ(shownMessageTitle(), "基金转换");
  // Button 0 accepts the confirmation, and only then is the order looked for.
  answerMessage(0);
  const auto order = link_->last("143");
  ASSERT_TRUE(order);
  // OFUNDCODE carries the fund given up and IFUNDCODE the fund received; exchanging them would
  // convert in the wrong direction. The volume goes out as the text typed, 1200.50, with its
  // decimals.
  EXPECT_EQ(order->field("OFUNDCODE"), "000003");
  EXPECT_EQ(order->field("VOLUME"), "1200.50");
  EXPECT_EQ(order->field("IFUNDCODE"), "000001");
  link_->answerNow(*order, {{"ErrorNo", "0"}, {"ErrorMessage", "转换委托已提交，合同号:1"}});
  EXPECT_EQ(shownMessage(), "转换委托已提交，合同号:1");
  answerMessage(0);
  // The form stays filled; the clear button does nothing.
  form->OnButton(kFundZHClear);
  EXPECT_EQ(editorOf(*form, kFundZHShares), "1200.50");
  EXPECT_EQ(editorOf(*form, kFundZHSourceCode), "000003");
  EXPECT_EQ(form->ayZRCode().size(), 2u);
}

TEST_F(ExchangeTest, ConversionWithoutACompanyAsksNoTargets) {
  auto form = makeFormOf<qzrFundZHView>(0, false);
  openList(*form, kFundZHSource);
  link_->answerNow(*link_->last("137"), holdings(kTwoHeld));
  chooseIn(*form, kFundZHSource, 1);
  // Three answers that must not lead to a target request. The last one does hold a company, 81 at
  // position 0, but comes with a message, and the message alone is enough to stop the chain.
  struct Case {
    const char* name;
    AnswerFields answer;
  } cases[] = {
      {"no company column", {{"ErrorNo", "0"}, {"Grid", "代码|\r\n110011|\r\n"}}},
      {"an empty company", {{"ErrorNo", "0"}, {"JJGSDM", "1"}, {"Grid", "代码|公司|\r\n110011||\r\n"}}},
      {"a message", {{"ErrorNo", "0"}, {"ErrorMessage", "基金不存在"}, {"JJGSDM", "0"}, {"Grid", "公司|\r\n81|\r\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refreshes before each answer so that it goes to the newest information request; an answer to
    // an older one is ignored and would prove nothing about the case.
    form->OnRefresh();
    link_->answerNow(*link_->last("145"), c.answer);
    EXPECT_TRUE(sentOf("10109").empty());
    // Only the last case shows a message. It is closed here so that no box stays open after the
    // loop.
    if (shownMessage() == "基金不存在") answerMessage(0);
  }
  EXPECT_TRUE(entriesOf(*form, kFundZHTarget).empty()) << "the target list stays as it was";
}

// ---- dividend mode

AnswerFields fhList(const std::string& rows) {
  // Names no company or usable column, although the rows still contain them, so the setting and
  // the price keep positions 4 and 5.
  return holdings(rows, {{"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"currentset", "4"}, {"PriceIndex", "5"}});
}

TEST_F(ExchangeTest, DividendModesAndTheNameFirstList) {
  auto form = makeFormOf<qzrUIFundFHView>(4015);
  EXPECT_EQ(form->qzrTradeTable()->tableConfig(), "qzrUITradeFundKSetFH");
  // The two lists run in parallel: 现金分红 at 0 goes with "1" and 份额分红 at 1 with "0". Reordering one
  // without the other would set the opposite mode.
  EXPECT_EQ(form->ayType(), (Strings{"现金分红", "份额分红"}));
  EXPECT_EQ(form->ayTypeData(), (Strings{"1", "0"}));
  EXPECT_EQ(entriesOf(*form, kFundFHMode), form->ayType());
  EXPECT_EQ(valuesOf(*form, kFundFHMode), form->ayType());
  // No mode is selected at first, unlike the conversion lists, so the user has to pick one before
  // the check passes.
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundFHMode), -1);

  openList(*form, kFundFHList);
  const auto request = link_->last("137");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("Maxcount"), "1000");
  // This form starts at 0 and spells the count Maxcount, while the conversion form sends StartPos
  // 1 and MaxCount in its 137 request.
  EXPECT_EQ(request->field("StartPos"), "0");
  // A row without the setting or the price column is listed too; a row without a name
  // column or code is not.
  link_->answerNow(*request, fhList("000003|青岚稳健债券|80|3799.50|现金红利|1.0562|\r\n110011|白石价值精选|81|1000.00|\r\n"
                                   "|无代码|80|1|现金红利|1|\r\n500002|\r\n"));
  // The row with an empty code and the row 500002, which ends after its code, are both left out.
  EXPECT_EQ(entriesOf(*form, kFundFHList), (Strings{"青岚稳健债券(000003)", "白石价值精选(110011)"}));
  EXPECT_EQ(labelOf(*form, kFundFHCode), "") << "nothing chosen yet";
  chooseIn(*form, kFundFHList, 0);
  EXPECT_EQ(labelOf(*form, kFundFHCode), "000003");
  EXPECT_EQ(labelOf(*form, kFundFHPrice), "1.0562");
  EXPECT_EQ(labelOf(*form, kFundFHCurrent), "现金红利");
  chooseIn(*form, kFundFHList, 1);
  EXPECT_EQ(labelOf(*form, kFundFHCode), "110011");
  // The row of 110011 ends after the usable shares. Its price and setting must come out empty
  // rather than keep 1.0562 and 现金红利 from the fund chosen before.
  EXPECT_EQ(labelOf(*form, kFundFHPrice), "");
  EXPECT_EQ(labelOf(*form, kFundFHCurrent), "");

  // Opening the list again empties the shown fund and its entries before any answer.
  chooseIn(*form, kFundFHMode, 0);
  openList(*form, kFundFHList);
  EXPECT_EQ(labelOf(*form, kFundFHCode), "");
  EXPECT_TRUE(entriesOf(*form, kFundFHList).empty());
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundFHList), "");
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundFHMode), "");
  // Each opening asks again here, even though the list had entries; the conversion list would have
  // stayed silent.
  EXPECT_EQ(sentOf("137").size(), 2u);
  // Titles only: the server's message, the list as it was; no rows at all: no data.
  link_->answerNow(*link_->last("137"), {{"ErrorNo", "0"}, {"ErrorMessage", "没有持仓基金"}, {"JJDMIndex", "0"}, {"Grid", "代码|\r\n"}});
  EXPECT_EQ(shownMessage(), "没有持仓基金");
  answerMessage(0);
  form->OnSendRequestData();
  // The only row has an empty code and is skipped, which leaves nothing to list and brings up the
  // form's own message.
  link_->answerNow(*link_->last("137"), fhList("|x|\r\n"));
  EXPECT_EQ(shownMessage(), "查无相关数据!");
  answerMessage(0);
  // Without the code index the answer is dropped.
  form->OnSendRequestData();
  link_->answerNow(*link_->last("137"), {{"ErrorNo", "0"}, {"JJMCIndex", "1"}, {"Grid", "a|b|\r\n000003|x|\r\n"}});
  EXPECT_EQ(shownMessage(), "");
  EXPECT_TRUE(form->ayFundData().empty());
}

// Takes the checks in their order (fund, mode, code label), then declines the confirmation once,
// accepts it once and looks at the form after the answer.
TEST_F(ExchangeTest, DividendChecksSettingAndClearing) {
  auto form = makeFormOf<qzrUIFundFHView>(4035);
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "基金代码错误！");
  answerMessage(0);
  openList(*form, kFundFHList);
  link_->answerNow(*link_->last("137"), fhList("000003|青岚稳健债券|80|3799.50|现金红利|1.0562|\r\n"));
  chooseIn(*form, kFundFHList, 0);
  // No mode chosen, then no company code: asked for before the confirmation and at its OK.
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSendFH(); }, "请选择分红方式");
  chooseIn(*form, kFundFHMode, 1);
  // Empties only the code label while the list still shows the fund. This gives a different
  // refusal from the one for no fund chosen.
  form->qzrTradeTable()->setLabelText("", kFundFHCode);
  expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSendFH(); }, "基金公司代码有误，请刷新重试！");
  EXPECT_FALSE(link_->last("142")) << "no code, no setting";
  // Choosing the fund again fills the code label back in, so the confirmation can open.
  chooseIn(*form, kFundFHList, 0);
  link_->clear();
  form->OnButton(kFundFHOk);
  EXPECT_EQ(shownMessage(), "基金代码:000003\r\n分红方式:份额分红\r\n\r\n");
  EXPECT_EQ(shownMessageTitle(), "分红设置");
  // Button 1 declines: the box closes and no request of any kind goes out.
  answerMessage(1);
  EXPECT_TRUE(link_->sent().empty());
  // CheckInput opens the confirmation itself and returns true, so accepting the box is what sends
  // the setting.
  ASSERT_TRUE(form->CheckInput());
  answerMessage(0);
  auto setting = link_->last("142");
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->field("FUNDCODE"), "000003");
  // Mode index 1, 份额分红, is sent as its code "0", not as the index or the label.
  EXPECT_EQ(setting->field("FHTYPE"), "0");
  link_->answerNow(*setting, {{"ErrorNo", "0"}, {"ErrorMessage", "分红方式已设置为红利再投资"}});
  EXPECT_EQ(shownMessage(), "分红方式已设置为红利再投资");
  answerMessage(0);
  // Cleared: the fund must be chosen again.
  EXPECT_EQ(labelOf(*form, kFundFHCode), "");
  EXPECT_EQ(labelOf(*form, kFundFHCurrent), "");
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundFHList), "");
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundFHMode), "");
  EXPECT_EQ(form->qzrTradeTable()->getComBoxSelctedIndex(kFundFHMode), -1);
  EXPECT_FALSE(form->CheckInput());
}

TEST_F(ExchangeTest, WealthFundsUseTheirListAndDefinition) {
  for (int64_t id : {18001, 18002, 4015, 12713}) {
    SCOPED_TRACE(id);
    // Empties the record for each ID, so that exactly one request, the list's own, is expected
    // below.
    link_->clear();
    auto form = makeFormOf<qzrUIFundFHView>(id);
    // Enough to tell the four IDs apart: 18001 and 18002 are the wealth funds, 4015 and 12713 lie
    // below. They differ in table definition and list action, while the answer is read the same
    // way.
    const bool wealth = id >= 18001;
    EXPECT_EQ(form->qzrTradeTable()->tableConfig(), wealth ? "qzrUITradeLCFundKSetFH" : "qzrUITradeFundKSetFH");
    openList(*form, kFundFHList);
    ASSERT_EQ(link_->sent().size(), 1u);
    EXPECT_EQ(link_->sent()[0].action, wealth ? "355" : "137");
    link_->answerNow(link_->sent()[0], fhList("500002|青岚理财二号|82|20000.00|红利再投资|1.0150|\r\n"));
    EXPECT_EQ(entriesOf(*form, kFundFHList), Strings{"青岚理财二号(500002)"});
    form->removeFromSuperview();
  }
}

TEST_F(ExchangeTest, LoginEndingAnswersLogOutWithTheirMessage) {
  struct Case {
    const char* name;
    bool conversion;
    const char* shown;
  } cases[] = {{"conversion: the answer rule's message", true, "会话已失效"},
               {"dividend mode: the form's message", false, "会话已失效"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Logs in again for each case, because the case before ended the login.
    logIn();
    // Held through the common base so that both forms share the removal at the end of the loop.
    std::shared_ptr<qzrFundBaseTradeView> form;
    if (c.conversion) {
      auto zh = makeFormOf<qzrFundZHView>(0, false);
      openList(*zh, kFundZHSource);
      form = zh;
    } else {
      auto fh = makeFormOf<qzrUIFundFHView>(4015);
      openList(*fh, kFundFHList);
      form = fh;
    }
    link_->answerNow(*link_->last("137"), {{"ErrorNo", "-204009"}, {"ErrorMessage", "会话已失效"}});
    EXPECT_EQ(shownMessage(), c.shown);
    // Adds message boxes and alerts together, so the message counts as told once whichever of the
    // two shows it, and a second copy in the other would be noticed.
    EXPECT_EQ(QZRUIMessageBox::openBoxes().size() + ui::Alerts::visible().size(), 1u) << "told once";
    EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock)) << "logged out";
    if (!shownMessage().empty()) answerMessage(0);
    form->removeFromSuperview();
  }
}

}  // namespace
