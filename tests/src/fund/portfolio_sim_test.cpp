// The fund portfolios end to end against qzr-sim in-process, on phone and tablet: 4036
// through the trading-login gate lists the portfolios; the one with a member at a company
// where the customer has no account goes through the account check (620), the account
// opening (621) and the member list (624); the confirmed batch purchase (622) leaves one
// unconfirmed purchase per member with exactly the amounts shown; after the settlement the
// redemption page (4037) shows the holdings (625) and redeems them in one confirmed batch
// (623); the sim's cash and shares agree with the sums. Pictures of 4036, 4041, 4042 and
// 4037 go to QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_base_view.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "fund/qzr_ui_fund_zhsg_vc.h"
#include "fund/qzr_ui_fund_zhsg_view.h"
#include "fund/qzr_ui_fund_zhsh_view.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "support/pump.h"

namespace {

using fundtest::kSimFundAccount;
using qzrtest::pumpUntil;
using Rows = std::vector<std::vector<std::string>>;

class PortfolioSimTest : public fundtest::FundSimTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    FundSimTest::SetUp();
    if (pad()) usePad(true);
    simulator.tradeBook().reset();
    simulator.fundLedger().reset();
  }
  static bool pad() { return GetParam(); }
  static std::string device() { return pad() ? "tablet" : "phone"; }
  static bool press(QZRUIBaseViewController& page, long tag) {
    ui::View button;
    button.setTag(tag);
    return page.OnToolbarMenuClick(&button);
  }
  template <class Page>
  std::shared_ptr<Page> shown() {
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  int64_t cash() { return sim::fundCentsOf(simulator.tradeBook().customer(kSimFundAccount)->cash["RMB"]); }
  int64_t shares(const std::string& code) {
    const auto customer = simulator.fundLedger().customer(kSimFundAccount);
    const auto* holding = customer ? customer->holding(code) : nullptr;
    return holding ? holding->shares : 0;
  }
  // Waits for a message box and presses OK; its text.
  std::string acknowledge() {
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "";
    const std::string text = shownMessage();
    answerMessage(0);
    sys::MainLoop::shared().drain();
    return text;
  }
};

TEST_P(PortfolioSimTest, ABatchPurchaseWithAnAccountOpeningThenABatchRedemption) {
  assessAsLevelThree();  // the second portfolio holds 110011, of level 3
  ASSERT_TRUE(logInThroughGate(4036));
  const int64_t cashBefore = cash();

  // 4036: the list, the second portfolio chosen, its minimum and the usable money shown.
  auto purchase = shown<QZRUIFundZHSGViewController>();
  ASSERT_TRUE(purchase);
  auto form = purchase->pZHSGView();
  ASSERT_TRUE(pumpUntil([&] { return form->pAyData().size() == 3; }));
  EXPECT_EQ(requestsOf(25024).back().request.field("p_type"), "2");
  auto groups = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTradeTable()->getViewWithTag(kFundZHSGGroup));
  ASSERT_TRUE(groups);
  groups->setSelectindex(1);
  form->qzrDroplistView_didSelectIndex(*groups, 1);
  EXPECT_EQ(form->FundLabelText(kFundZHSGMinimum), "2000.00");
  ASSERT_TRUE(pumpUntil([&] { return !form->FundLabelText(kFundZHSGUsable).empty(); }));
  EXPECT_EQ(form->FundLabelText(kFundZHSGUsable), "100000.00");
  form->qzrTradeTable()->setEditorText("3000", std::nullopt, kFundZHSGAmount, false);
  shot("portfolio_4036_" + device() + ".png");

  // Buy: the member page checks the accounts; 110011's company (81) has none.
  form->OnButton(kFundZHSGBuy);
  auto members = shown<qzrUIFundZHSGSearchViewController>();
  ASSERT_TRUE(members);
  auto view = members->pSearchView();
  ASSERT_TRUE(pumpUntil([&] { return !fundtest::fundSearchRows(*view).empty(); }));
  EXPECT_EQ(requestsOf(620).back().request.field("CommBatchEntrustInfo"), "000001;110011;");
  EXPECT_EQ(fundtest::fundSearchRows(*view).size(), 1u) << "the member lacking an account";
  EXPECT_EQ(members->nOpenAccountFlag(), 0);
  press(*members, 6801);
  EXPECT_EQ(acknowledge(), "基金账户开户成功");
  const auto opened = requestsOf(621).back().request;
  EXPECT_EQ(opened.field("Title"), ";81");
  EXPECT_EQ(opened.field("FUNDACCOUNT"), kSimFundAccount);
  EXPECT_TRUE(simulator.fundLedger().customer(kSimFundAccount)->accountAt("81"));

  // The member list with each member's weight and amount.
  ASSERT_TRUE(pumpUntil([&] { return fundtest::fundSearchRows(*view).size() == 2 && !requestsOf(624).empty(); }));
  EXPECT_EQ(members->nOpenAccountFlag(), 1);
  const Rows rows = fundtest::fundSearchRows(*view);
  EXPECT_EQ(rows, (Rows{{"000001", "青岚成长混合", "50", "1500.00"}, {"110011", "白石价值精选", "50", "1500.00"}}));
  shot("portfolio_4041_" + device() + ".png");

  // The confirmed batch: one unconfirmed purchase per member with the shown amounts.
  press(*members, 6801);
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_NE(shownMessage().find("合计:3000.00"), std::string::npos) << shownMessage();
  EXPECT_TRUE(requestsOf(622).empty());
  answerMessage(0);
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(622).empty(); }));
  EXPECT_EQ(requestsOf(622).back().request.field("CommBatchEntrustInfo"), "000001,1500.00;110011,1500.00;");
  EXPECT_NE(acknowledge().find("申购金额:1500.00"), std::string::npos);
  std::vector<sim::SimFundOrder> bought;
  for (const auto& o : simulator.fundLedger().orders())
    if (o.operation == sim::SimFundOperation::Purchase) bought.push_back(o);
  ASSERT_EQ(bought.size(), 2u);
  for (const auto& o : bought) {
    EXPECT_EQ(o.amount, 150000) << o.code;
    EXPECT_FALSE(o.confirmed());
  }
  EXPECT_EQ(cash(), cashBefore) << "frozen until the settlement";

  // The information page of the same portfolio.
  QZRUIBaseVCMsg::OnMsg(4042, sys::Param(int64_t{1}), sys::Param(int64_t{0}));
  auto info = shown<qzrUIFundZHInfoViewController>();
  ASSERT_TRUE(info);
  ASSERT_TRUE(pumpUntil([&] { return info->pZHSGView()->pAyData().size() == 3; }));
  EXPECT_EQ(info->pZHSGView()->FundEditorText(kFundZHSGGroup), "双子成长组合");
  EXPECT_EQ(info->pZHSGView()->FundLabelText(kFundZHSGCount), "3");
  shot("portfolio_4042_" + device() + ".png");

  // Settled: the redemption page lists the holdings of the portfolio and redeems them.
  EXPECT_EQ(simulator.fundLedger().settle(), 2);
  const int64_t held1 = shares("000001"), held2 = shares("110011");
  EXPECT_GT(held1, 0);
  EXPECT_GT(held2, 0);
  QZRUIBaseVCMsg::OnMsg(4037);
  auto redeem = shown<qzrUIFundZHSHViewController>();
  ASSERT_TRUE(redeem);
  ASSERT_TRUE(pumpUntil([&] { return redeem->portfolioRows().size() == 3; }));
  auto redeemGroups = std::dynamic_pointer_cast<qzrUIDroplistView>(redeem->pView()->getViewWithTag(1000));
  ASSERT_TRUE(redeemGroups);
  redeemGroups->setSelectindex(1);
  redeem->qzrDroplistView_didSelectIndex(*redeemGroups, 1);
  // The grid shows the first portfolio's holdings (000001, 000003) until the answer for the
  // chosen one comes: wait for its members, not for any two rows.
  const auto codes = [&] {
    std::vector<std::string> out;
    for (const auto& row : fundtest::fundSearchRows(*redeem->pZHSHView())) out.push_back(row.empty() ? "" : row[0]);
    return out;
  };
  ASSERT_TRUE(pumpUntil([&] { return codes() == std::vector<std::string>{"000001", "110011"}; }));
  EXPECT_EQ(requestsOf(625).back().request.field("CommBatchEntrustInfo"), "000001;110011;");
  shot("portfolio_4037_" + device() + ".png");
  press(*redeem, 6801);
  ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
  answerMessage(0);
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(623).empty(); }));
  const auto batch = requestsOf(623).back().request;
  EXPECT_EQ(batch.field("CommBatchEntrustInfo"),
            "000001," + sim::fundMoney(held1) + ";110011," + sim::fundMoney(held2) + ";");
  EXPECT_EQ(batch.field("FundAccount"), kSimFundAccount);
  EXPECT_NE(acknowledge().find("赎回份额:"), std::string::npos);

  // Settled again: the shares are gone and the cash is what the orders confirmed.
  EXPECT_EQ(simulator.fundLedger().settle(), 2);
  EXPECT_EQ(shares("000001"), 0);
  EXPECT_EQ(shares("110011"), 0);
  int64_t paid = 0, received = 0;
  for (const auto& o : simulator.fundLedger().orders()) {
    EXPECT_TRUE(o.confirmed());
    if (o.operation == sim::SimFundOperation::Purchase) paid += o.confirmedCash;
    else received += o.confirmedCash;
  }
  EXPECT_EQ(paid, 300000);
  EXPECT_EQ(cash(), cashBefore - paid + received);
}

INSTANTIATE_TEST_SUITE_P(Devices, PortfolioSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
