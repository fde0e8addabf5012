// The fixed-investment plan end to end against qzr-sim in-process, through the fund query
// grid's host page, on phone and tablet: the plan-fund list (4038) opens the form with its
// row ("申请|4024"), the new plan is listed by 4023 with the exact fields qzr-sim received;
// "编辑|4039" changes its amount; at its deduction day the settlement places its purchase,
// listed by 4007; "删除|6813" ends it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_msg_host.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "support/pump.h"

namespace {

using fundtest::FundSearchTestHost;
using qzrtest::pumpUntil;
using Rows = std::vector<std::vector<std::string>>;

class PlanSimTest : public fundtest::FundSimTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    FundSimTest::SetUp();
    if (pad()) usePad(true);
    simulator.tradeBook().reset();
    simulator.fundLedger().reset();
  }
  static bool pad() { return GetParam(); }
  std::shared_ptr<FundSearchTestHost> showList(int64_t id) { return fundtest::showFundSearchHost(current(), id, pad()); }
  static Rows rows(const qzrUIFundSearchView& list) { return fundtest::fundSearchRows(list); }
  // Selects the first row whose cell 0 is the code; its index, or -1.
  static long selectCode(qzrUIFundSearchView& list, const std::string& code) {
    const Rows r = rows(list);
    for (std::size_t i = 0; i < r.size(); ++i)
      if (!r[i].empty() && r[i][0] == code) {
        list.pGridView()->setSelectRow(static_cast<long>(i));
        return static_cast<long>(i);
      }
    return -1;
  }
  static bool press(ui::ViewController& page, long tag) {
    ui::View button;
    button.setTag(tag);
    if (auto* host = dynamic_cast<FundSearchTestHost*>(&page)) return host->OnToolbarMenuClick(&button);
    return dynamic_cast<QZRUIBaseViewController&>(page).OnToolbarMenuClick(&button);
  }
  // The plan page the row action opened, once its fund and money are shown.
  std::shared_ptr<QZRUIFundDTKHVC> planPage() {
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<QZRUIFundDTKHVC>();
    if (pages.empty()) return nullptr;
    auto form = pages.back()->pFundTradeDTKH();
    if (!form || !pumpUntil([&] { return !form->FundLabelText(kFundDTUsable).empty(); })) return nullptr;
    return pages.back();
  }
  // Confirms the plan on the page and waits for the server's message; the message.
  std::string confirm(QZRUIFundDTKHVC& page) {
    if (!press(page, 6801) || !answerMessage(0)) return "";
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "";
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
};

TEST_P(PlanSimTest, APlanOpenedChangedDeductedAndEndedFromTheGrid) {
  ASSERT_TRUE(logInThroughGate(4038));
  // Tomorrow's day of the month is the plan's deduction day.
  const double tomorrow = sys::Clock::now() + 86400;
  const std::string deductionDay = std::to_string(std::stoi(qzrUIFundDTKHView::Tomorrow().substr(6, 2)));

  // 4038 lists the plan funds; "申请|4024" opens the form with the row.
  auto funds = showList(4038);
  ASSERT_TRUE(funds);
  ASSERT_TRUE(pumpUntil([&] { return !rows(*funds->list()).empty(); }));
  for (const auto& r : rows(*funds->list())) EXPECT_TRUE(r[0] == "000001" || r[0] == "000003" || r[0] == "110011") << r[0];
  ASSERT_GE(selectCode(*funds->list(), "000003"), 0);
  EXPECT_TRUE(press(*funds, 4024));
  // A plan buys: its form opens once the suitability check has passed.
  ASSERT_TRUE(pumpUntil([&] { return planPage() != nullptr; }));
  auto page = planPage();
  ASSERT_TRUE(page);
  auto form = page->pFundTradeDTKH();
  EXPECT_EQ(form->FundLabelText(kFundDTName), "青岚稳健债券");
  EXPECT_EQ(form->FundLabelText(kFundDTCompany), "青岚基金");
  EXPECT_EQ(form->FundLabelText(kFundDTUsable), "100000.00");
  const auto fundAsk = requestsOf(616).back().request;
  EXPECT_EQ(fundAsk.field("FUNDCODE"), "000003");
  EXPECT_EQ(fundAsk.field("Maxcount"), "1");
  auto table = form->qzrTradeTable();
  auto day = std::dynamic_pointer_cast<qzrUIDroplistView>(table->getViewWithTag(kFundDTDay));
  const long dayIndex = std::stol(deductionDay) - 1;
  day->setSelectindex(dayIndex);
  form->qzrDroplistView_didSelectIndex(*day, dayIndex);
  table->setEditorText("300", std::nullopt, kFundDTAmount, false);
  EXPECT_NE(confirm(*page).find("定投开户成功"), std::string::npos);
  const auto opened = requestsOf(551).back().request;
  EXPECT_EQ(opened.field("FundCode"), "000003");
  EXPECT_EQ(opened.field("JJDJGSDM"), "80");
  EXPECT_EQ(opened.field("SendDay"), deductionDay);
  EXPECT_EQ(opened.field("BeginDate"), qzrUIFundDTKHView::Today());
  EXPECT_EQ(opened.field("EndDate"), qzrUIFundDTKHView::Tomorrow());
  EXPECT_EQ(opened.field("Volume"), "300");
  EXPECT_EQ(opened.field("ACTIONMODE"), "0");
  const auto plans = simulator.fundLedger().customer(fundtest::kSimFundAccount)->plans;
  ASSERT_EQ(plans.size(), 2u);
  const sim::SimFundPlan made = plans.back();

  // 4023 lists it; "编辑|4039" changes its amount with its numbers.
  auto listed = showList(4023);
  ASSERT_TRUE(listed);
  ASSERT_TRUE(pumpUntil([&] { return rows(*listed->list()).size() == 2; }));
  ASSERT_GE(selectCode(*listed->list(), "000003"), 0);
  EXPECT_TRUE(press(*listed, 4039));
  page = planPage();
  ASSERT_TRUE(page);
  form = page->pFundTradeDTKH();
  EXPECT_EQ(page->nsTitle(), "基金定投修改");
  EXPECT_EQ(form->FundEditorText(kFundDTAmount), "300.00") << "the plan's values prefilled";
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundDTDay), deductionDay);
  form->qzrTradeTable()->setEditorText("500", std::nullopt, kFundDTAmount, false);
  EXPECT_NE(confirm(*page).find("定投修改成功"), std::string::npos);
  const auto changed = requestsOf(615).back().request;
  EXPECT_EQ(changed.field("SENDSN"), made.sendSn);
  EXPECT_EQ(changed.field("SNO"), made.sno);
  EXPECT_EQ(changed.field("ENTRUSTDATE"), made.date);
  EXPECT_EQ(changed.field("Volume"), "500");
  EXPECT_EQ(simulator.fundLedger().customer(fundtest::kSimFundAccount)->plans.back().amount, 50000);

  // Its deduction day: the settlement places the purchase, listed by 4007.
  // The link is closed over the day (a day without heartbeats would drop it) and opened again;
  // the trading login's token stays valid in the simulator.
  comm->freeSocketComm();
  sys::Clock::advanceTo(tomorrow);
  ASSERT_TRUE(openTradeLink());
  auto today = showList(4007);
  ASSERT_TRUE(today);
  ASSERT_TRUE(pumpUntil([&] {
    const Rows r = rows(*today->list());
    return std::any_of(r.begin(), r.end(), [](const auto& row) {
      return std::find(row.begin(), row.end(), "000003") != row.end() && std::find(row.begin(), row.end(), "500.00") != row.end();
    });
  }));

  // "删除|6813" ends it.
  listed = showList(4023);
  ASSERT_TRUE(pumpUntil([&] { return rows(*listed->list()).size() == 2; }));
  ASSERT_GE(selectCode(*listed->list(), "000003"), 0);
  EXPECT_TRUE(press(*listed, 6813));
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(552).empty() && !shownMessage().empty(); }));
  answerMessage(0);
  EXPECT_EQ(requestsOf(552).back().request.field("SNO"), made.sno);
  EXPECT_EQ(simulator.fundLedger().customer(fundtest::kSimFundAccount)->plans.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlanSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
