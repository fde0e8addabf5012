// The portfolio member page (4040, 4041) and the redemption page (4037) on the scripted
// trading link: the account check, account opening and member list states with the tool
// bar they choose, the weight and amount columns, the confirmed batch purchase and batch
// redemption with exactly the lines shown, the refused empty batch, and the holdings grid
// filled from 625 on every selection and refresh.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "fund/qzr_ui_fund_zhsh_view.h"
#include "fund_search_host.h"
#include "platform/sys/text.h"
#include "portfolio_fixture.h"

namespace {

using fundtest::AnswerFields;
using fundtest::PortfolioTest;
using fundtest::Strings;
using sys::Param;
using Fields = std::map<std::string, std::string>;

// The last row has no line break after it and must still be counted.
constexpr const char* kMembersGrid = "基金代码|基金名称|基金公司|\r\n000001|青岚成长|80|\r\n000002|青岚新锐|80|";
// The third column holds the company codes, which the account opening request collects from these
// rows.
constexpr const char* kLackingGrid = "基金代码|基金名称|基金公司代码|\r\n110011|白石价值|81|\r\n110012|白石成长|81|";

// The same shape serves two requests: as the answer to 624 its rows are the members, as the answer
// to 620 they are the funds that still lack an account.
AnswerFields membersAnswer(const char* grid = kMembersGrid, const char* errorNo = "2") {
  return {{"ErrorNo", errorNo}, {"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"JJGSDM", "2"}, {"MaxCount", "2"}, {"Grid", grid}};
}

class MemberPageTest : public PortfolioTest {
protected:
  // Without an order the page gets an empty parameter and so has no dictionary, which is a
  // different state from an empty dictionary.
  std::shared_ptr<qzrUIFundZHSGSearchViewController> openMembers(int64_t id, std::optional<sys::Value> order) {
    return openPortfolioPage<qzrUIFundZHSGSearchViewController>(id, order ? Param::dictionary(*order) : Param());
  }
  static std::vector<Strings> rows(qzrUIFundZHSGSearchViewController& page) {
    return fundtest::fundSearchRows(*page.pSearchView());
  }
  // A missing title becomes empty text, so the remaining titles keep their column positions.
  static Strings titles(qzrUIFundZHSGSearchViewController& page) {
    Strings out;
    for (const auto& t : page.pSearchView()->aytitle()) out.push_back(t ? t->text : "");
    return out;
  }
  // The purchase page past its account check, with its member rows.
  std::shared_ptr<qzrUIFundZHSGSearchViewController> readyToBuy(const sys::Value& order, const char* grid = kMembersGrid) {
    auto page = openMembers(4041, order);
    if (!page) return nullptr;
    // This order is fixed: 624 is not sent until the check is answered, so reading it earlier
    // would dereference an empty request. ErrorNo 0 with only a header row means that no account
    // is missing.
    link_->answerNow(*link_->last("620"), {{"ErrorNo", "0"}, {"Grid", "基金代码|\r\n"}});
    link_->answerNow(*link_->last("624"), membersAnswer(grid));
    return page;
  }
};

// The check's answer sets the flag on the view and on the page, and the page then swaps the
// open-account button for the buy button and asks for the members. The last two columns are not in
// the answer but come from the order: 40 of 1000 gives 400.00.
TEST_F(MemberPageTest, CheckedAccountsLeadToTheMemberListAndTheBuyButton) {
  auto page = openMembers(4041, fundtest::portfolioOrder({{"000001", "40"}, {"000002", "60"}}, "1000"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pView()->GetEidtorText(1000).value_or(""), "稳健");
  auto check = link_->last("620");
  ASSERT_TRUE(check);
  EXPECT_EQ(fundtest::ownFields(*check),
            (Fields{{"CommBatchEntrustInfo", "000001;000002;"}, {"MaxCount", std::to_string(page->pSearchView()->nMaxCount())},
                    {"StartPos", "0"}}));
  EXPECT_EQ(barTitles(*page), (Strings{"详细", "刷新", "开户"}));
  // The member list waits for the check's answer.
  EXPECT_FALSE(link_->last("624"));
  link_->answerNow(*check, {{"ErrorNo", "0"}, {"Grid", "基金代码|\r\n"}});
  EXPECT_EQ(page->nOpenAccountFlag(), 1) << "the page was told";
  EXPECT_EQ(page->pSearchView()->nOpenAccountFlag(), 1);
  EXPECT_EQ(barTitles(*page), (Strings{"详细", "刷新", "下单"}));
  auto members = link_->last("624");
  ASSERT_TRUE(members);
  EXPECT_EQ(members->field("CommBatchEntrustInfo"), "000001;000002;");
  link_->answerNow(*members, membersAnswer());
  EXPECT_EQ(titles(*page), (Strings{"基金代码", "基金名称", "基金公司", "基金权重", "基金金额"}));
  EXPECT_EQ(rows(*page), (std::vector<Strings>{{"000001", "青岚成长", "80", "40", "400.00"},
                                               {"000002", "青岚新锐", "80", "60", "600.00"}}));
}

// When the check returns rows, the page shows them and keeps the open-account button. What follows
// 621 depends on its answer: a message marks the accounts as opened and brings the member list,
// while a grid alone is only displayed and the flag stays 0.
TEST_F(MemberPageTest, MissingAccountsAreOpenedBeforeTheMemberList) {
  for (bool message : {true, false}) {
    SCOPED_TRACE(message ? "621 with a message" : "621 with a grid only");
    usePad(false);
    link_->clear();
    auto page = openMembers(4041, fundtest::portfolioOrder({{"110011", "50"}, {"110012", "50"}}, "2000"));
    ASSERT_TRUE(page);
    link_->answerNow(*link_->last("620"), membersAnswer(kLackingGrid, "2"));
    EXPECT_EQ(page->pSearchView()->nErrorNO(), 2);
    EXPECT_EQ(rows(*page).size(), 2u) << "the check's rows";
    EXPECT_EQ(barTitles(*page), (Strings{"详细", "刷新", "开户"}));
    EXPECT_FALSE(link_->last("624"));
    // The third bar button keeps the tag 6801 whatever its title. It opens accounts here, buys
    // once the check has passed, and redeems on the redemption page.
    press(*page, 6801);
    auto open = link_->last("621");
    ASSERT_TRUE(open);
    // One company code per row, each with a semicolon in front. Equal codes are not merged, so two
    // rows of company 81 give ";81;81".
    EXPECT_EQ(open->field("Title"), ";81;81");
    EXPECT_TRUE(open->dict.contains("FUNDACCOUNT"));
    AnswerFields answer = {{"ErrorNo", "0"}, {"Grid", "基金公司代码|结果|\r\n81|开户成功|"}};
    if (message) answer.push_back({"ErrorMessage", "开户成功"});
    link_->answerNow(*open, answer);
    if (message) {
      EXPECT_EQ(shownMessage(), "开户成功");
      EXPECT_EQ(page->nOpenAccountFlag(), 1);
      EXPECT_TRUE(link_->last("624")) << "the member list follows";
    } else {
      // Without a message the text is built from the grid, one "title:value" line per cell.
      EXPECT_EQ(shownMessage(), "基金公司代码:81\r\n结果:开户成功\r\n");
      EXPECT_EQ(page->nOpenAccountFlag(), 0) << "the open-account button stays";
      EXPECT_FALSE(link_->last("624"));
    }
    answerMessage(0);
  }
}

// The order has two members. Answers with three rows or one row do not match them, so neither
// column is added; otherwise a weight could stand beside the wrong fund. With two rows both
// columns appear, and without a volume the amounts read 0.00.
TEST_F(MemberPageTest, WeightAndAmountColumnsOnlyWhenTheRowsAreTheMembers) {
  struct Case {
    std::optional<std::string> volume;
    const char* grid;
    std::vector<Strings> rows;
  } cases[] = {
      {"1000", "代码|\r\n000001|\r\n000002|\r\n000003|", {{"000001"}, {"000002"}, {"000003"}}},
      {"1000", "代码|\r\n000001|", {{"000001"}}},
      {std::nullopt, "代码|\r\n000001|\r\n000002|", {{"000001", "40", "0.00"}, {"000002", "60", "0.00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    usePad(false);
    auto page = openMembers(c.volume ? 4041 : 4040,
                            fundtest::portfolioOrder({{"000001", "40"}, {"000002", "60"}}, c.volume.value_or("")));
    ASSERT_TRUE(page);
    // Only 4041 has a check to answer first; 4040 has already sent 624. An answer with no grid at
    // all passes the check too.
    if (c.volume) link_->answerNow(*link_->last("620"), {{"ErrorNo", "0"}});
    link_->answerNow(*link_->last("624"), {{"ErrorNo", "1"}, {"JJDMINDEX", "0"}, {"MaxCount", "3"}, {"Grid", c.grid}});
    EXPECT_EQ(rows(*page), c.rows);
  }
}

// Without a dictionary the field is absent, with a dictionary that has no member list it is
// present but empty, and with one member it is "000001;".
TEST_F(MemberPageTest, RequestFieldsFollowTheDictionaryAndEveryLayoutSendsAgain) {
  struct Case {
    std::optional<sys::Value> order;
    std::optional<std::string> entrust;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {sys::Value{{"qzrGroupName", "空"}}, ""},
      {fundtest::portfolioOrder({{"000001", "100"}}, ""), "000001;"},
  };
  for (const auto& c : cases) {
    usePad(false);
    link_->clear();
    auto page = openMembers(4040, c.order);
    ASSERT_TRUE(page);
    auto request = link_->last("624");
    ASSERT_TRUE(request) << "4040 lists the members at once";
    EXPECT_EQ(request->dict.contains("CommBatchEntrustInfo"), c.entrust.has_value());
    if (c.entrust) EXPECT_EQ(request->field("CommBatchEntrustInfo"), *c.entrust);
    EXPECT_EQ(barTitles(*page), (Strings{"详细", "刷新"}));
    const std::size_t before = link_->sent().size();
    // Laying the page out is not free of side effects: each call sends the member request once
    // more.
    page->LoadLayoutView();
    EXPECT_EQ(link_->sent().size(), before + 1);
    EXPECT_EQ(link_->sent().back().action, "624");
  }
}

// The confirmation and the request carry the same rounded amounts, and the total is the sum of
// those lines, not the typed volume: 100 at three times 33 gives 99.00.
TEST_F(MemberPageTest, BatchPurchaseGoesOutOnlyAfterItsConfirmationWithTheAmountsShown) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> members;
    const char* volume;
    const char* grid;
    const char* entrust;
    const char* total;
  } cases[] = {
      {{{"000001", "40"}, {"000002", "60"}}, "1000", kMembersGrid, "000001,400.00;000002,600.00;", "合计:1000.00"},
      {{{"000001", "33"}, {"000002", "33"}, {"000003", "33"}},
       "100",
       "代码|\r\n000001|\r\n000002|\r\n000003|",
       "000001,33.00;000002,33.00;000003,33.00;",
       "合计:99.00"},
      {{{"000001", "37"}, {"000002", "63"}}, "1234567.89", kMembersGrid, "000001,456790.12;000002,777777.77;",
       "合计:1234567.89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entrust);
    usePad(false);
    link_->clear();
    auto page = readyToBuy(fundtest::portfolioOrder(c.members, c.volume), c.grid);
    ASSERT_TRUE(page);
    press(*page, 6801);
    EXPECT_FALSE(link_->last("622")) << "nothing before the confirmation";
    const std::string shown = shownMessage();
    // The request writes "code,amount;" where the confirmation writes "code:amount", so each line
    // is rebuilt before it is searched for. The closing semicolon leaves an empty last piece,
    // which is skipped.
    for (const std::string& line : sys::split(c.entrust, ";")) {
      if (line.empty()) continue;
      const auto comma = line.find(',');
      EXPECT_NE(shown.find(line.substr(0, comma) + ":" + line.substr(comma + 1)), std::string::npos) << shown;
    }
    EXPECT_NE(shown.find(c.total), std::string::npos) << shown;
    ASSERT_TRUE(answerMessage(0));
    auto batch = link_->last("622");
    ASSERT_TRUE(batch);
    EXPECT_EQ(fundtest::ownFields(*batch), (Fields{{"CommBatchEntrustInfo", c.entrust}}));
    link_->answerNow(*batch, {{"ErrorNo", "0"}, {"Grid", "基金代码|合同号|\r\n000001|7|"}});
    EXPECT_EQ(shownMessage(), "基金代码:000001\r\n合同号:7\r\n");
    answerMessage(0);
  }
  // Cancelled: nothing goes out.
  usePad(false);
  // The cases above did send 622, so the link must be emptied before its absence can prove the
  // cancel.
  link_->clear();
  auto page = readyToBuy(fundtest::portfolioOrder({{"000001", "40"}, {"000002", "60"}}, "1000"));
  press(*page, 6801);
  // Button 1 cancels; button 0 confirmed the purchases above.
  answerMessage(1);
  EXPECT_FALSE(link_->last("622"));
}

class RedemptionPageTest : public PortfolioTest {
protected:
  // The page opens without an order here and takes its portfolios from the list answer, which
  // selects the first one and thereby sends the 625 that the tests answer.
  std::shared_ptr<qzrUIFundZHSHViewController> openRedemption() {
    auto page = openPortfolioPage<qzrUIFundZHSHViewController>(4037);
    if (!page) return nullptr;
    auto list = link_->last("25024");
    if (!list) return nullptr;
    link_->answerNow(*list, fundtest::portfolioList());
    return page;
  }
  // KYIndex names the column with the redeemable shares, the quantity that goes into the batch.
  static AnswerFields holdings(const char* grid) {
    return {{"ErrorNo", "0"}, {"JJDMIndex", "0"}, {"JJMCIndex", "1"}, {"KYIndex", "2"}, {"MaxCount", "2"}, {"Grid", grid}};
  }
};

TEST_F(RedemptionPageTest, ListAndHoldingsFollowEverySelectionAndRefresh) {
  auto page = openRedemption();
  ASSERT_TRUE(page);
  // The request is copied, because later steps add to the list of sent requests. Nothing else has
  // been sent before it in this test.
  auto list = link_->sent().front();
  EXPECT_EQ(list.action, "25024");
  EXPECT_FALSE(list.dict.contains("p_type"));
  EXPECT_TRUE(list.dict.contains("MaxCount"));
  EXPECT_TRUE(list.dict.contains("StartPos"));
  EXPECT_EQ(barTitles(*page), (Strings{"详细", "刷新", "赎回"}));
  // Tag 1000 is the portfolio drop list on this page, while on the member page it is the field
  // with the portfolio name.
  auto groups = std::dynamic_pointer_cast<qzrUIDroplistView>(page->pView()->getViewWithTag(1000));
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->ayValue, (std::optional<Strings>{{"稳健", "成长"}}));
  auto ask = link_->last("625");
  ASSERT_TRUE(ask) << "the holdings of the selected portfolio";
  EXPECT_EQ(ask->field("CommBatchEntrustInfo"), "000001;000002;");
  link_->answerNow(*ask, holdings("基金代码|基金名称|可用份额|\r\n000001|青岚成长|1000.00|\r\n000002|青岚新锐|500.00|"));
  EXPECT_EQ(fundtest::fundSearchRows(*page->pZHSHView()),
            (std::vector<Strings>{{"000001", "青岚成长", "1000.00"}, {"000002", "青岚新锐", "500.00"}}));
  EXPECT_EQ(page->pZHSHView()->nKYIndex(), 2);

  const std::size_t before = link_->sent().size();
  // The refresh button asks for the holdings again but not for the portfolios, so exactly one
  // request is added and the selection stays.
  press(*page, 6802);
  ASSERT_EQ(link_->sent().size(), before + 1);
  EXPECT_EQ(link_->sent().back().action, "625") << "refresh repeats the selection, not the list";
  // The callback is called directly, as the drop list does on a choice. Row 1 holds only 000003,
  // so the next 625 must carry that code alone.
  page->qzrDroplistView_didSelectIndex(*groups, 1);
  EXPECT_EQ(page->nCurrentSelect(), 1);
  EXPECT_EQ(link_->last("625")->field("CommBatchEntrustInfo"), "000003;");
}

// Four rows show which lines go out. The empty share cell is kept and sent as "000002,", the row
// without a code is left out, and so is the short row that ends before the share column.
TEST_F(RedemptionPageTest, BatchRedemptionSendsTheGridLinesAfterItsConfirmation) {
  auto page = openRedemption();
  ASSERT_TRUE(page);
  link_->answerNow(*link_->last("625"),
                   holdings("基金代码|基金名称|可用份额|\r\n000001|青岚成长|1000.00|\r\n000002|青岚新锐||\r\n|无代码|5.00|\r\n"
                            "000003|短行|"));
  press(*page, 6801);
  EXPECT_FALSE(link_->last("623")) << "nothing before the confirmation";
  // The confirmation separates the lines with line breaks, the request below with semicolons; the
  // lines themselves are the same.
  EXPECT_NE(shownMessage().find("000001,1000.00\r\n000002,\r\n"), std::string::npos) << shownMessage();
  ASSERT_TRUE(answerMessage(0));
  auto batch = link_->last("623");
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->field("CommBatchEntrustInfo"), "000001,1000.00;000002,;");
  EXPECT_TRUE(batch->dict.contains("FundAccount"));
  link_->answerNow(*batch, {{"ErrorNo", "0"}, {"ErrorMessage", "赎回委托已提交"}});
  EXPECT_EQ(shownMessage(), "赎回委托已提交");
  answerMessage(0);
}

// A grid with only its header leaves no lines to send. The refusal is a plain message and not a
// confirmation, so answering it with button 0 must not send 623 either.
TEST_F(RedemptionPageTest, AnEmptyBatchIsRefused) {
  auto page = openRedemption();
  ASSERT_TRUE(page);
  link_->answerNow(*link_->last("625"), holdings("基金代码|基金名称|可用份额|"));
  press(*page, 6801);
  EXPECT_EQ(shownMessage(), qzrUIFundZHSHView::kEmptyBatch);
  answerMessage(0);
  EXPECT_FALSE(link_->last("623"));
}

}  // namespace
