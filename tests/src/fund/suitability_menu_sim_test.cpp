// The shipped fund menus against qzr-sim in-process, on phone (the fund function list the hub
// opens for 4000) and tablet (the trade page's list), each entry tapped on screen:
// - a purchase by a customer never assessed goes through the suitability check to the
//   questionnaire (the configured page, its "sum=" score sent as 560), then the disclosure
//   (510), and only then to the purchase form; no order is sent on the way;
// - a level-2 customer's purchase of the level-4 graded fund 150100 is refused before its
//   confirmation and nothing reaches the simulator, while a level-2 fund is bought; the
//   menu's questionnaire entry offers a new assessment naming the level;
// - every other path to a subscription or purchase form (the fund lists' 认购/申购 buttons,
//   web links of both fund ID sets and of the portfolio purchase, the 组合申购 entry, the
//   tablet trade page's split view) brings a customer never assessed to the questionnaire
//   and no order form opens; an assessed customer's form opens after the check with the
//   fund or portfolio the path named;
// - the cash-product and timed-transfer entries sign the customer up (555, 557) for the
//   brokerage's cash product, which the queries beside them then list.
// Pictures of the menus, the questionnaire and the refusal go to QZR_UI_SAMPLE_DIR when it
// is set.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../trade/tablet_trade_fixture.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund/qzr_fund_agreement_view_controller.h"
#include "fund/qzr_fund_cash_prod_sign_view.h"
#include "fund/qzr_fund_fx_vc.h"
#include "fund/qzr_fund_search_plans_trans_view.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund/qzr_ui_fund_cn_trade_vc.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "fund/qzr_ui_fund_zhsg_vc.h"
#include "fund_menu_tap.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/url.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/popover_controller.h"
#include "support/pump.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"
#include "src/web/web_page_fetch.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"
#include "web/qzr_web_view_controller.h"

namespace {

using qzrtest::pumpUntil;

constexpr const char* kQuestionnaire = "/service/fxcp.htm";
constexpr const char* kDisclosure = "/service/fxjss.htm";

class SuitabilityMenuSimTest : public fundtest::FundSimTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    FundSimTest::SetUp();
    if (pad()) usePad(true);
    qzrmsg::setLocalServerPort(9000);
    // The web pages load at once: the shipped file of a loopback path, else a small document
    // named by its path (the pages' scripts are the web engine's concern, their addresses
    // and links this test's).
    qzrtest::useSynchronousPages([](const ui::URLRequest& r) {
      auto page = qzrtest::pageTitledByPath(r);
      const auto parts = sys::parseUrl(r.url);
      if (auto file = parts ? sys::readFile(std::string(QZR_RESOURCE_DIR) + "/web" + parts->path) : std::nullopt)
        page.body = *file;
      return page;
    });
    simulator.tradeBook().reset();
    simulator.fundLedger().reset();
  }
  void configure() override {
    setConfig(sys::Value{{"qzrFundFXCPURL", kQuestionnaire}, {"qzrFundFXJSSURL", kDisclosure}});
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  }
  static bool pad() { return GetParam(); }
  static std::string device() { return pad() ? "tablet" : "phone"; }

  // The shipped fund menu of the device after the customer logged in on the login page the
  // trading gate shows: the function list of 4000 on a phone, the trade page's list on a
  // tablet (whose trading tab asks for the login first, 4799).
  qzrUITableListView* openFundMenu(const std::string& account, const std::string& password,
                                   const std::string& branch) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRCSystermConfig::getShareClass()->setSYYBCode(branch);
    QZRUIBaseVCMsg::OnMsg(pad() ? 4799 : 4000);
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty() || !fundtest::logInOnPage(*logins.back(), account, password)) return nullptr;
    settle();
    if (pad()) {
      tablettest::registerChartStandIns();
      auto page = std::dynamic_pointer_cast<qzrUITradeViewController_iPad>(
          sys::ClassRegistry::shared().create("qzrUITradeViewController_iPad"));
      if (!page) return nullptr;
      tab(kQzrTabTrade)->setViewControllers({page}, false);
      root_->bar->setSelectedIndex(3);
      qzrmsg::didSelectNavController(kQzrTabTrade);
      settle();
      return page->pTableView().get();
    }
    auto pages = shownPagesOf<qzrUIFuctionListViewController>();
    return pages.empty() ? nullptr : pages.back()->pMenuView();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      window_->layoutNow();
      sys::MainLoop::shared().drain();
    }
  }
  bool tap(qzrUITableListView& menu, const std::string& entry) {
    settle();
    const bool tapped = fundtest::tapMenuEntry(menu, entry);
    settle();
    return tapped;
  }
  bool waitForMessage() { return pumpUntil([&] { return !shownMessage().empty(); }); }
  int32_t shownTag() const {
    if (!QZRUIMessageBox::openBoxes().empty()) return static_cast<int32_t>(QZRUIMessageBox::openBoxes().back()->tag());
    if (auto alert = ui::Alerts::topAlert()) return static_cast<int32_t>(alert->tag());
    return -1;
  }
  std::shared_ptr<qzrWebViewController> webPage() const {
    auto pages = shownPagesOf<qzrWebViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::shared_ptr<qzrUIFoundSGOrRG> purchasePage() const {
    auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
    return pages.empty() ? nullptr : pages.back();
  }
  void closePopover(ui::ViewController& page) {
    if (auto* popover = page.popoverController()) popover->dismissPopoverAnimated(false);
    settle();
  }
};

TEST_P(SuitabilityMenuSimTest, UnassessedPurchaseLeadsToTheQuestionnaireNotToAnOrder) {
  auto* menu = openFundMenu("40880001", "777777", "0002");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(tap(*menu, "基金申购"));

  // The check asks and, on OK, opens the configured questionnaire.
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(requestsOf(188).size(), 1u);
  EXPECT_EQ(shownTag(), qzrFundFxVC::kBoxAssess);
  EXPECT_EQ(shownMessage(), "您未做过风险测评所以无法进行此操作，是否进行测评？");
  ASSERT_TRUE(answerMessage(0));
  settle();
  auto page = webPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->ViewTag(), qzrFundFxVC::kQuestionnaireTag);
  EXPECT_EQ(page->nsURL().rfind(std::string("http://127.0.0.1:9000") + kQuestionnaire, 0), 0u) << page->nsURL();
  const std::string loaded = page->pWebView()->getCurWebView()->request().url;
  EXPECT_EQ(loaded.rfind(std::string("http://127.0.0.1:9000") + kQuestionnaire, 0), 0u) << loaded;
  EXPECT_NE(loaded.find("QZRREQUESTCRC="), std::string::npos) << loaded;
  EXPECT_FALSE(shot("fund_menu_questionnaire_" + device() + ".png").empty());

  // The page's submission: its score reaches the simulator, which assesses the customer.
  auto* engine = dynamic_cast<ui::HeadlessWebEngine*>(page->pWebView()->getCurWebView()->engine());
  ASSERT_TRUE(engine);
  engine->tapLink(std::string("http://127.0.0.1:9000") + kQuestionnaire + "?sum=35");
  page.reset();
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(requestsOf(560).back().request.field("SCORE"), "35");
  EXPECT_EQ(shownMessage(), "测评完成，您的风险等级为:稳健型  请返回继续操作。");
  ASSERT_TRUE(answerMessage(0));
  EXPECT_FALSE(webPage()) << "the questionnaire closed itself";
  EXPECT_FALSE(purchasePage()) << "no order form yet";

  // Assessed, not signed: the same entry offers the disclosure, whose button signs it.
  ASSERT_TRUE(tap(*menu, "基金申购"));
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(shownTag(), qzrFundFxVC::kBoxSign);
  ASSERT_TRUE(answerMessage(0));
  settle();
  page = webPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->ViewTag(), qzrFundFxVC::kDisclosureTag);
  EXPECT_NE(page->nsURL().find(kDisclosure), std::string::npos);
  EXPECT_TRUE(page->pWebView()->OnToolbarMenuClick(6818));
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(requestsOf(510).size(), 1u);
  EXPECT_EQ(shownMessage(), "签署成功请继续操作！");
  ASSERT_TRUE(answerMessage(0));
  page->OnReturnBack();
  page.reset();
  settle();
  EXPECT_FALSE(purchasePage());
  EXPECT_TRUE(requestsOf(139).empty());
  EXPECT_TRUE(requestsOf(144).empty());

  // Assessed and signed: the entry opens the purchase form, the level in the session.
  ASSERT_TRUE(tap(*menu, "基金申购"));
  ASSERT_TRUE(pumpUntil([&] { return purchasePage() != nullptr; }));
  EXPECT_EQ(purchasePage()->nMsgType(), 4002);
  auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->bCheckFXCP());
  EXPECT_EQ(session->FundTradefxjb(), 1);
  EXPECT_EQ(requestsOf(188).size(), 3u) << "one check per tap";
  sys::MainLoop::shared().drain();
  EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);
}

TEST_P(SuitabilityMenuSimTest, LevelTwoCustomerIsRefusedTheLevelFourFund) {
  auto* menu = openFundMenu(fundtest::kSimFundAccount, "111111", "0001");
  ASSERT_TRUE(menu);
  // The tablet's list shows in the refusal's picture, its fund section open.
  if (!pad()) EXPECT_FALSE(shot("fund_menu_phone.png").empty());
  ASSERT_TRUE(tap(*menu, "基金申购"));
  ASSERT_TRUE(pumpUntil([&] { return purchasePage() != nullptr; }));
  EXPECT_EQ(requestsOf(188).size(), 1u);
  auto page = purchasePage();
  auto form = page->pFundTradeRGSG();
  ASSERT_TRUE(form);

  // 150100 is of level 4, the customer of level 2: refused, no confirmation, nothing sent.
  EXPECT_FALSE(enterFundOrder(*form, "150100", "1000"));
  EXPECT_EQ(shownMessage(),
            "该基金的风险等级为4级，与您的风险承受能力(平衡型)不匹配，不能申购。\r\n如您的情况有变化，请重新进行风险测评。");
  sys::Clock::advance(0.5);
  settle();
  EXPECT_FALSE(shot("fund_menu_refusal_" + device() + ".png").empty());
  ASSERT_TRUE(answerMessage(0));
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(requestsOf(139).empty());
  EXPECT_TRUE(simulator.fundLedger().orders().empty());

  // A fund of the customer's level is confirmed and bought.
  ASSERT_TRUE(enterFundOrder(*form, "000001", "1000"));
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(139).empty() && !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "申购委托已提交，合同号:1");
  ASSERT_TRUE(answerMessage(0));
  EXPECT_EQ(requestsOf(139).size(), 1u);
  if (pad()) closePopover(*page);
  else form->OnButton(kFundRGSGBack);
  settle();

  // The questionnaire entry: an assessed customer is offered a new assessment.
  ASSERT_TRUE(tap(*menu, "风险测评"));
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(shownTag(), qzrFundFxVC::kBoxReassess);
  EXPECT_EQ(shownMessage(), "您已经做过风险测评了,当前风险等级为:平衡型。是否要重新进行测评？");
  ASSERT_TRUE(answerMessage(1));
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(webPage());
  EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);
}

TEST_P(SuitabilityMenuSimTest, CashProductAndTimedTransferEntriesSignUp) {
  auto* menu = openFundMenu(fundtest::kSimFundAccount, "111111", "0001");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(tap(*menu, "现金产品签约"));
  auto cashPages = shownPagesOf<QZRFundCashProdSignViewController>();
  ASSERT_EQ(cashPages.size(), 1u);
  auto cash = cashPages.back()->pFundTradeZH();
  ASSERT_TRUE(cash);
  auto table = cash->qzrTradeTable();
  EXPECT_EQ(table->GetLabelText(kFundAgreeCode).value_or(""), "519800");
  EXPECT_EQ(table->GetLabelText(kFundAgreeName).value_or(""), "现金添利");
  EXPECT_EQ(table->GetLabelText(kFundAgreeCompany).value_or(""), "上海登记");
  table->setEditorText("13800000001", std::nullopt, kFundCashPhone, false);
  table->setEditorText("zhang@example.com", std::nullopt, kFundCashEmail, false);
  table->setEditorText("5000", std::nullopt, kFundCashLowmat, false);
  ASSERT_TRUE(cash->CheckInput());
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(shownMessage(), "现金产品519800签约成功");
  ASSERT_TRUE(answerMessage(0));
  const auto signing = requestsOf(555).back().request;
  EXPECT_EQ(signing.field("OPERATION"), "A");
  EXPECT_EQ(signing.field("JJDJGSDM"), "19");
  cashPages.back()->OnReturnBack();
  settle();

  ASSERT_TRUE(tap(*menu, "定时定额转账"));
  auto transferPages = shownPagesOf<QZRFundSearchPlansTransVC>();
  ASSERT_EQ(transferPages.size(), 1u);
  auto transfer = transferPages.back()->pFundTrade();
  ASSERT_TRUE(transfer);
  transfer->qzrTradeTable()->setEditorText("500", std::nullopt, kFundTransAmount, false);
  ASSERT_TRUE(transfer->CheckInput());
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(waitForMessage());
  EXPECT_EQ(shownMessage(), "定时定额转账签约成功,每月1日转账");
  ASSERT_TRUE(answerMessage(0));
  EXPECT_EQ(requestsOf(557).back().request.field("FUNDCODE"), "519800");
  transferPages.back()->OnReturnBack();
  settle();

  // The agreements in the queries beside the entries.
  const auto agreements = simulator.fundLedger().customer(fundtest::kSimFundAccount);
  ASSERT_TRUE(agreements);
  EXPECT_EQ(agreements->cashSignings.size(), 1u);
  EXPECT_EQ(agreements->timedTransfers.size(), 1u);
  ASSERT_TRUE(tap(*menu, "现金产品签约查询"));
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(554).empty(); }));
  std::shared_ptr<qzrUIFundSearchView> list;
  if (pad()) {
    list = std::dynamic_pointer_cast<qzrUIFundSearchView>(
        shownPagesOf<qzrUITradeViewController_iPad>().back()->pBaseView());
  } else {
    auto queries = shownPagesOf<qzrUIFountSearchWTVC>();
    if (!queries.empty()) list = queries.back()->pSearchView();
  }
  ASSERT_TRUE(list);
  EXPECT_EQ(list->nMsgType(), 4027);
  ASSERT_TRUE(pumpUntil([&] { return !fundtest::fundSearchRows(*list).empty(); }));
  EXPECT_EQ(fundtest::fundSearchRows(*list)[0][0], "519800");
}

class SuitabilityPathSimTest : public SuitabilityMenuSimTest {
protected:
  // A path other than the fund menus' 4033 entries to a form that subscribes or buys.
  struct OrderPath {
    const char* name;
    bool padOnly;
    std::function<bool(SuitabilityPathSimTest&, qzrUITableListView&)> take;
  };
  // The fund list of 4009 (funds open for subscription), its first row chosen and the
  // button of the tag pressed, as the customer taps it.
  bool pressListButton(long tag) {
    QZRUIBaseVCMsg::OnMsg(4009);
    settle();
    auto pages = shownPagesOf<qzrUIFountSearchWTVC>();
    if (pages.empty()) return false;
    auto list = pages.back()->pSearchView();
    if (!list || !pumpUntil([&] { return !fundtest::fundSearchRows(*list).empty(); })) return false;
    list->pGridView()->setSelectRow(0);
    list->pGridView()->setCurIndexRow(0);
    ui::View button;
    button.setTag(tag);
    pages.back()->OnToolbarMenuClick(&button);
    settle();
    return true;
  }
  static void webLink(const std::string& action) { QZRUIBaseVCMsg::OnMsg(3100, sys::Param(action)); }
  std::shared_ptr<qzrUITradeViewController_iPad> tradePage() const {
    auto pages = shownPagesOf<qzrUITradeViewController_iPad>();
    return pages.empty() ? nullptr : pages.back();
  }
  bool anOrderFormShows() const {
    if (purchasePage() || !shownPagesOf<qzrUIFundCNTradeVC>().empty() ||
        !shownPagesOf<QZRUIFundZHSGViewController>().empty() || !shownPagesOf<QZRUIFundDTKHVC>().empty() ||
        !shownPagesOf<qzrUIFundZHSGSearchViewController>().empty())
      return true;
    auto page = pad() ? tradePage() : nullptr;
    return page && page->pBaseView() && page->pBaseView()->className() == "qzrFundSearchView";
  }
  std::size_t orders() {
    std::size_t n = 0;
    for (int action : {139, 144, 146, 147, 551, 622}) n += requestsOf(action).size();
    return n;
  }
  static std::vector<OrderPath> paths() {
    return {
        {"the list's 认购 button", false, [](auto& t, auto&) { return t.pressListButton(4001); }},
        {"the list's 申购 button", false, [](auto& t, auto&) { return t.pressListButton(4002); }},
        {"the 组合申购 entry", false, [](auto& t, auto& menu) { return t.tap(menu, "组合申购"); }},
        {"a web link to the purchase", false, [](auto&, auto&) { return webLink("12711/?fundcode=000001"), true; }},
        {"a web link to the subscription", false, [](auto&, auto&) { return webLink("12710/?fundcode=000001"), true; }},
        {"a web link to the portfolio purchase", false, [](auto&, auto&) { return webLink("2608/?selectindex=1"), true; }},
        {"the second set's on-exchange purchase", false,
         [](auto&, auto&) { return QZRUIBaseVCMsg::OnMsg(12721), true; }},
        {"a fixed-investment plan", false, [](auto&, auto&) { return QZRUIBaseVCMsg::OnMsg(4024), true; }},
        {"a plan from the plan list", false, [](auto&, auto&) { return QZRUIBaseVCMsg::OnMsg(4039), true; }},
        {"the portfolio members' purchase", false, [](auto&, auto&) { return QZRUIBaseVCMsg::OnMsg(4040), true; }},
        {"the portfolio members' purchase by its second number", false,
         [](auto&, auto&) { return QZRUIBaseVCMsg::OnMsg(4041), true; }},
        {"the trade page's split view", true, [](auto& t, auto&) {
           auto page = t.tradePage();
           if (!page) return false;
           page->DealWithMenu(4002, "", std::nullopt);
           return true;
         }},
    };
  }
};

TEST_P(SuitabilityPathSimTest, EveryPathToAnOrderFormLeadsAnUnassessedCustomerToTheQuestionnaire) {
  for (const OrderPath& path : paths()) {
    if (path.padOnly && !pad()) continue;
    SCOPED_TRACE(path.name);
    auto* menu = openFundMenu("40880001", "777777", "0002");
    ASSERT_TRUE(menu);
    const std::size_t checks = requestsOf(188).size();
    ASSERT_TRUE(path.take(*this, *menu));
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(requestsOf(188).size(), checks + 1);
    EXPECT_EQ(shownTag(), qzrFundFxVC::kBoxAssess);
    EXPECT_EQ(shownMessage(), "您未做过风险测评所以无法进行此操作，是否进行测评？");
    EXPECT_FALSE(anOrderFormShows());
    ASSERT_TRUE(answerMessage(0));
    settle();
    auto page = webPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ViewTag(), qzrFundFxVC::kQuestionnaireTag);
    EXPECT_FALSE(anOrderFormShows());
    page->OnReturnBack();
    page.reset();
    settle();
    EXPECT_FALSE(anOrderFormShows());
    EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);
  }
  EXPECT_EQ(orders(), 0u) << "no order reached the simulator";
  EXPECT_TRUE(simulator.fundLedger().orders().empty());
}

TEST_P(SuitabilityPathSimTest, AnAssessedCustomersFormOpensAfterTheCheckWithWhatThePathNamed) {
  auto* menu = openFundMenu(fundtest::kSimFundAccount, "111111", "0001");
  ASSERT_TRUE(menu);
  webLink("12711/?fundcode=000001");
  ASSERT_TRUE(pumpUntil([&] { return purchasePage() != nullptr; }));
  EXPECT_EQ(requestsOf(188).size(), 1u);
  EXPECT_EQ(purchasePage()->nMsgType(), 12711);
  EXPECT_EQ(purchasePage()->pFundTradeRGSG()->CurStockCode(), "000001");
  if (pad()) closePopover(*purchasePage());
  else purchasePage()->pFundTradeRGSG()->OnButton(kFundRGSGBack);
  settle();

  // Checked once in the session: the next path opens its form at once.
  webLink("2608/?selectindex=1");
  settle();
  auto portfolios = shownPagesOf<QZRUIFundZHSGViewController>();
  ASSERT_EQ(portfolios.size(), 1u);
  EXPECT_EQ(portfolios.back()->nCurrentIndex(), 1);
  EXPECT_FALSE(portfolios.back()->bShowAll());
  EXPECT_EQ(requestsOf(188).size(), 1u);
}

TEST_P(SuitabilityPathSimTest, ALevelThreeFundOnTheExchangeIsRefusedByTheServerAndTheCustomerTold) {
  // The on-exchange form knows no fund level: qzr-sim refuses the order, as a back end does.
  auto* menu = openFundMenu(fundtest::kSimFundAccount, "111111", "0001");
  ASSERT_TRUE(menu);
  QZRUIBaseVCMsg::OnMsg(12721);
  ASSERT_TRUE(pumpUntil([&] { return !shownPagesOf<qzrUIFundCNTradeVC>().empty(); }));
  auto form = shownPagesOf<qzrUIFundCNTradeVC>().back()->pFundTradeCN();
  ASSERT_TRUE(form);
  auto field = form->qzrTradeTable()->getViewWithTag(kFundCNCode);
  ASSERT_TRUE(field);
  form->qzrTradeTable()->setEditorText("161725", std::nullopt, kFundCNCode, false);
  form->qzrUIBaseView_textchange(*field, "161725");
  ASSERT_TRUE(pumpUntil([&] { return !form->qzrTradeTable()->GetLabelText(kFundCNName).value_or("").empty(); }));
  form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundCNAmount, false);
  ASSERT_TRUE(form->CheckInput());
  ASSERT_TRUE(answerMessage(0)) << "the confirmation";
  ASSERT_TRUE(pumpUntil([&] { return !requestsOf(147).empty() && !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "该基金风险等级为3级，高于您的风险承受能力(平衡型)，不能申购");
  EXPECT_EQ(requestsOf(147).size(), 1u);
  EXPECT_FALSE(form->isMoneyInFlight());
  EXPECT_TRUE(simulator.fundLedger().orders().empty());
  ASSERT_TRUE(answerMessage(0));
}

INSTANTIATE_TEST_SUITE_P(Devices, SuitabilityPathSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

INSTANTIATE_TEST_SUITE_P(Devices, SuitabilityMenuSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
