// The fixed-investment plan end to end against qzr-sim in-process, on phone and tablet with
// the shipped configuration (no bottom tool bar), through the pages a customer uses: on the
// phone the fund query page of the plan-fund list (4038) and of the plans (4023), on the
// tablet the trading tab's page with those lists from its function list. The buttons are
// tapped on the screen: "申请" opens the form with the selected row, the form's send (the
// order row's 确定 on the phone, the tool bar's on the tablet) shows the confirmation, whose
// 定投 sends one 551; the new plan is listed by 4023 with the exact fields qzr-sim received;
// "编辑" changes its amount (615), which the list shows when the customer is back at it; at
// its deduction day the settlement places its purchase,
// listed by 4007; "删除" ends it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "exchange_fixture.h"
#include "framework/qzr_msg_host.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund_menu_tap.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/scroll_view.h"
#include "support/pump.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

using qzrtest::pumpUntil;
using Rows = std::vector<std::vector<std::string>>;

void collectButtons(ui::View& root, std::vector<ui::Button*>& out) {
  if (root.isHidden()) return;
  if (auto* b = dynamic_cast<ui::Button*>(&root)) out.push_back(b);
  for (const auto& child : root.subviews()) collectButtons(*child, out);
}

class PlanSimTest : public fundtest::FundSimTest, public ::testing::WithParamInterface<bool> {
protected:
  // The shipped configuration never shows the pages' bottom tool bar.
  void configure() override {
    FundSimTest::configure();
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(false);
  }
  void SetUp() override {
    FundSimTest::SetUp();
    if (pad()) usePad(true);
    simulator.tradeBook().reset();
    simulator.fundLedger().reset();
  }
  static bool pad() { return GetParam(); }
  static void settle() {
    sys::MainLoop::shared().drain();
    for (const auto& window : ui::Application::shared().windows()) window->layoutNow();
    sys::MainLoop::shared().drain();
  }
  // The list of a plan query as the customer reaches it: the phone's fund query page from
  // the hub (the function lists' entry), the tablet trading tab's function from its list.
  std::shared_ptr<qzrUIFundSearchView> showList(int64_t id, const std::string& title) {
    if (!pad()) {
      QZRUIBaseVCMsg::OnMsg(id);
      settle();
      auto pages = shownPagesOf<qzrUIFountSearchWTVC>();
      return pages.empty() ? nullptr : pages.back()->pSearchView();
    }
    if (!tradePage_) {
      tradePage_ = std::dynamic_pointer_cast<qzrUITradeViewController_iPad>(
          sys::ClassRegistry::shared().create("qzrUITradeViewController_iPad"));
      if (!tradePage_) return nullptr;
      tab(kQzrTabTrade)->setViewControllers({tradePage_}, false);
      root_->bar->setSelectedIndex(3);
      qzrmsg::didSelectNavController(kQzrTabTrade);
      settle();
    }
    if (!fundtest::tapMenuEntry(*tradePage_->pTableView(), title)) return nullptr;
    settle();
    return std::dynamic_pointer_cast<qzrUIFundSearchView>(tradePage_->pBaseView());
  }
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
  // Taps the button with the title that the customer sees on the screen: false when no
  // shown button carries it or the tap would land elsewhere.
  static bool tap(const std::string& title) {
    std::vector<ui::Button*> buttons;
    for (const auto& window : ui::Application::shared().windows())
      if (!window->isHidden()) collectButtons(*window, buttons);
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      if ((*it)->currentTitle() != title || !(*it)->isEnabled()) continue;
      // The customer scrolls a form down to a row below the fold.
      for (ui::View* v = (*it)->superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(v))
          scroll->scrollRectToVisible((*it)->convertRectTo((*it)->bounds(), scroll), false);
      sys::MainLoop::shared().drain();
      if (!ui::EventInjector::viewTakesTap(**it)) continue;
      const bool tapped = ui::EventInjector::tapView(**it);
      settle();
      return tapped;
    }
    return false;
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
  // Sends the plan with the form's 确定 and the confirmation's 定投; the server's message.
  std::string confirm() {
    const std::size_t opened = requestsOf(551).size() + requestsOf(615).size();
    if (!tap("确定")) return "no 确定 on the screen";
    if (shownMessageTitle() != "基金定投" || !answerMessage(0)) return "no confirmation";
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "";
    const std::string message = shownMessage();
    EXPECT_EQ(requestsOf(551).size() + requestsOf(615).size(), opened + 1) << "one confirmation, one request";
    answerMessage(0);
    return message;
  }
  void closePlan(QZRUIFundDTKHVC& page) {
    fundtest::closeFundPage(page, pad());
    settle();
  }

  std::shared_ptr<qzrUITradeViewController_iPad> tradePage_;
};

TEST_P(PlanSimTest, APlanOpenedChangedDeductedAndEndedFromTheGrid) {
  ASSERT_TRUE(logInThroughGate(4038));
  // Tomorrow's day of the month is the plan's deduction day.
  const double tomorrow = sys::Clock::now() + 86400;
  const std::string deductionDay = std::to_string(std::stoi(qzrUIFundDTKHView::Tomorrow().substr(6, 2)));

  // 4038 lists the plan funds; "申请|4024" opens the form with the row.
  auto funds = showList(4038, "基金定投");
  ASSERT_TRUE(funds);
  ASSERT_TRUE(pumpUntil([&] { return !rows(*funds).empty(); }));
  for (const auto& r : rows(*funds)) EXPECT_TRUE(r[0] == "000001" || r[0] == "000003" || r[0] == "110011") << r[0];
  ASSERT_GE(selectCode(*funds, "000003"), 0);
  EXPECT_TRUE(tap("申请"));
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
  EXPECT_NE(confirm().find("定投开户成功"), std::string::npos);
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
  closePlan(*page);

  // 4023 lists it; "编辑|4039" changes its amount with its numbers.
  auto listed = showList(4023, "已定投查询");
  ASSERT_TRUE(listed);
  ASSERT_TRUE(pumpUntil([&] { return rows(*listed).size() == 2; }));
  ASSERT_GE(selectCode(*listed, "000003"), 0);
  EXPECT_TRUE(tap("编辑"));
  page = planPage();
  ASSERT_TRUE(page);
  form = page->pFundTradeDTKH();
  EXPECT_EQ(page->nsTitle(), "基金定投修改");
  EXPECT_EQ(form->FundEditorText(kFundDTAmount), "300.00") << "the plan's values prefilled";
  EXPECT_EQ(form->qzrTradeTable()->getComBoxText(kFundDTDay), deductionDay);
  form->qzrTradeTable()->setEditorText("500", std::nullopt, kFundDTAmount, false);
  const auto listAsked = listed->nqzrReqNo();
  EXPECT_NE(confirm().find("定投修改成功"), std::string::npos);
  const auto changed = requestsOf(615).back().request;
  EXPECT_EQ(changed.field("SENDSN"), made.sendSn);
  EXPECT_EQ(changed.field("SNO"), made.sno);
  EXPECT_EQ(changed.field("ENTRUSTDATE"), made.date);
  EXPECT_EQ(changed.field("Volume"), "500");
  EXPECT_EQ(simulator.fundLedger().customer(fundtest::kSimFundAccount)->plans.back().amount, 50000);
  closePlan(*page);
  // The list the customer comes back to asks again and shows the plan as changed.
  ASSERT_NE(listed->nqzrReqNo(), listAsked) << "the plan list did not ask again";
  const auto planRow = [&] {
    for (const auto& r : rows(*listed))
      if (!r.empty() && r[0] == "000003") return r;
    return std::vector<std::string>{};
  };
  EXPECT_TRUE(pumpUntil([&] {
    const auto r = planRow();
    return std::find(r.begin(), r.end(), "500.00") != r.end();
  })) << ::testing::PrintToString(planRow());

  // Its deduction day: the settlement places the purchase, listed by 4007.
  // The link is closed over the day (a day without heartbeats would drop it) and opened again;
  // the trading login's token stays valid in the simulator.
  comm->freeSocketComm();
  sys::Clock::advanceTo(tomorrow);
  ASSERT_TRUE(openTradeLink());
  auto today = showList(4007, "基金当日委托");
  ASSERT_TRUE(today);
  ASSERT_TRUE(pumpUntil([&] {
    const Rows r = rows(*today);
    return std::any_of(r.begin(), r.end(), [](const auto& row) {
      return std::find(row.begin(), row.end(), "000003") != row.end() && std::find(row.begin(), row.end(), "500.00") != row.end();
    });
  }));

  // "删除|6813" ends it.
  listed = showList(4023, "已定投查询");
  ASSERT_TRUE(listed);
  ASSERT_TRUE(pumpUntil([&] { return rows(*listed).size() == 2; }));
  ASSERT_GE(selectCode(*listed, "000003"), 0);
  EXPECT_TRUE(tap("删除"));
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(552).empty() && !shownMessage().empty(); }));
  answerMessage(0);
  EXPECT_EQ(requestsOf(552).back().request.field("SNO"), made.sno);
  EXPECT_EQ(simulator.fundLedger().customer(fundtest::kSimFundAccount)->plans.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlanSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
