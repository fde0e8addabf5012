// The tablet trade page against qzr-sim in-process: views swapped out of the content area
// leave the trading link and go (refresh ticks reach only the views on screen), and the
// trading walk through the page: log in, buy from the two-pane form, see the order under 3823,
// cancel it under 3805, move money under 3808, query 3829 through its date bar, log out with
// 3802. The pages are drawn to QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "tablet_trade_fixture.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_date_view.h"
#include "trade/qzr_trade_with_draw_view.h"
#include "trade/qzr_ui_base_date_view.h"
#include "trade/qzr_ui_right_search_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using qzrtest::pumpUntil;

class TabletTradeSimTest : public tablettest::TabletTradeTest, public qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    TabletTradeTest::SetUp();
    useDevice(true);
    tablettest::registerChartStandIns();
    qzrSetBundleName("WKVN_iphone");
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    ASSERT_TRUE(startSimulatorWithTradeLink());
    simulator.tradeBook().reset();
    simulator.tradeOrders().endDay();
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
  }
  void TearDown() override {
    closePage();
    qzrBankDealerView::SetCurrentModel(nullptr);
    stopSimulator();
    TabletTradeTest::TearDown();
  }
  // The trading tab's log-in (hub 4799 with the tab's index): the gate's login page, the
  // account typed in; YES once logged in and the trading tab shows the page.
  bool logIn() {
    QZRUIBaseVCMsg::OnMsg(4799, sys::Param(), sys::Param(int64_t{3}));
    sys::MainLoop::shared().drain();
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText("10880001", kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); })) return false;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    return current() == tab(kQzrTabTrade);
  }
  qzrUIRightSearchView* twoPane() { return dynamic_cast<qzrUIRightSearchView*>(page->pBaseView().get()); }
  // The order form of the two-pane view after a holding's code went into it.
  bool orderFormTakes(qzrStockBuySellView& form, const std::string& code) {
    return pumpUntil([&] {
      return form.CurStockCode() == code && !form.ayAccount().empty() &&
             !form.qzrTradeView()->GetLabelText(kQzrOrderName).value_or("").empty();
    });
  }
  static std::vector<std::vector<std::string>> rows(const qzrTradeSearchView& list) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : list.pGridView()->ayData()) {
      std::vector<std::string> cells;
      for (const auto& cell : *row) cells.push_back(cell->text);
      out.push_back(cells);
    }
    return out;
  }
  // The listener keys of the requests the sim read from position `from` on.
  std::multiset<std::string> requestersSince(std::size_t from) {
    std::multiset<std::string> keys;
    const auto all = simulator.requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      const std::string& reqno = all[i].request.reqno;
      keys.insert(reqno.substr(0, reqno.find('=')));
    }
    return keys;
  }
  static std::string keyOf(const qzrBaseTradeView& view) { return std::to_string(view.qzrListenerKey()); }
  static void shot(const std::string& file) {
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }
  std::string answered() {
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "no answer";
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }

};

TEST_F(TabletTradeSimTest, SwappedOutViewsLeaveTheLinkAndGoSoTicksReachOnlyTheViewsOnScreen) {
  ASSERT_TRUE(logIn());
  openPage();
  ASSERT_TRUE(twoPane());
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3803) << "the first appearance chose the buy form";
  std::vector<std::weak_ptr<qzrBaseTradeView>> gone;
  std::set<std::string> goneKeys;
  auto swapOut = [&](const std::shared_ptr<qzrBaseTradeView>& view) {
    gone.push_back(view);
    goneKeys.insert(keyOf(*view));
    if (auto* two = dynamic_cast<qzrUIRightSearchView*>(view.get())) {
      gone.push_back(two->pBaseView());
      gone.push_back(two->pSearchView());
      goneKeys.insert(keyOf(*two->pBaseView()));
      goneKeys.insert(keyOf(*two->pSearchView()));
    }
  };
  // The buy form with a code asks on every tick.
  twoPane()->DealSelectRow(tablettest::gridRow({"600000"}), 0);
  auto buy = std::dynamic_pointer_cast<qzrStockBuySellView>(twoPane()->pBaseView());
  ASSERT_TRUE(buy && orderFormTakes(*buy, "600000"));
  qzrtest::settle();
  std::size_t before = simulator.requests().size();
  comm->OnRequestData(0, 0);
  qzrtest::settle();
  EXPECT_EQ(requestersSince(before).count(keyOf(*buy)), 1u) << "the form on screen asks on a tick";
  buy.reset();
  swapOut(page->pBaseView());

  for (int64_t id : {3821, 3804}) {
    page->DealWithMenu(id, {}, std::nullopt);
    qzrtest::settle();
    if (id == 3804) {
      twoPane()->DealSelectRow(tablettest::gridRow({"600000"}), 0);
      auto sell = std::dynamic_pointer_cast<qzrStockBuySellView>(twoPane()->pBaseView());
      ASSERT_TRUE(sell && orderFormTakes(*sell, "600000"));
    }
    swapOut(page->pBaseView());
  }
  page->DealWithMenu(3808, {}, std::nullopt);
  qzrtest::settle();
  auto bank = twoPane();
  ASSERT_TRUE(bank);
  std::set<std::string> shown = {keyOf(*bank), keyOf(*bank->pBaseView()), keyOf(*bank->pSearchView())};

  for (const auto& view : gone) EXPECT_TRUE(view.expired()) << "a swapped-out view is destroyed";
  before = simulator.requests().size();
  for (int tick = 0; tick < 3; ++tick) {
    comm->OnRequestData(0, 0);
    qzrtest::settle();
  }
  for (const auto& key : requestersSince(before)) {
    EXPECT_EQ(goneKeys.count(key), 0u) << "a swapped-out view asked: " << key;
    EXPECT_EQ(shown.count(key), 1u) << "only the views on screen ask: " << key;
  }
}

TEST_F(TabletTradeSimTest, BuyListCancelTransferDatedQueryAndLogOutThroughThePage) {
  gfx::ScopedFontMetrics pango(nullptr);
  ASSERT_TRUE(logIn());
  openPage();
  ASSERT_TRUE(twoPane());
  auto holdings = twoPane()->pSearchView();
  ASSERT_TRUE(pumpUntil([&] { return !rows(*holdings).empty(); })) << "the holdings list asks at once";

  // Buy: a holding's code goes into the form; a price under the market rests.
  const auto quote = simulator.tradeOrders().quote("600000");
  twoPane()->DealSelectRow(tablettest::gridRow({"600000", "浦发银行"}), 0);
  EXPECT_EQ(trend().loads.back(), "600000");
  auto form = std::dynamic_pointer_cast<qzrStockBuySellView>(twoPane()->pBaseView());
  ASSERT_TRUE(form && orderFormTakes(*form, "600000"));
  form->qzrTradeView()->setEditorText(fmt::format("{:.2f}", quote->bids.front().first - 0.10), std::nullopt,
                                      kQzrOrderPrice, false);
  form->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume, false);
  shot("tablet_trade_3803.png");
  ASSERT_TRUE(form->CheckInput());
  answerMessage(0);
  answered();
  ASSERT_TRUE(simulator.tradeOrders().order("1"));
  EXPECT_EQ(simulator.tradeOrders().order("1")->state, "已报");

  // 3823: today's orders list it.
  page->DealWithMenu(3823, {}, std::nullopt);
  auto today = std::dynamic_pointer_cast<qzrTradeWithDrawView>(page->pBaseView());
  ASSERT_TRUE(today);
  ASSERT_TRUE(pumpUntil([&] { return rows(*today).size() == 1 && rows(*today)[0][8] == "已报"; }));

  // 3805: the cancel list, the row chosen, confirmed, cancelled.
  page->DealWithMenu(3805, {}, std::nullopt);
  auto cancel = std::dynamic_pointer_cast<qzrTradeWithDrawView>(page->pBaseView());
  ASSERT_TRUE(cancel && cancel != today);
  ASSERT_TRUE(pumpUntil([&] { return rows(*cancel).size() == 1 && cancel->nAccountIndex() >= 0; }));
  cancel->pGridView()->setSelectRow(0);
  cancel->pGridView()->setCurIndexRow(0);
  shot("tablet_trade_3805.png");
  auto button = std::make_shared<ui::Button>();
  button->setTag(6807);
  cancel->OnToolbarMenuClick(button.get());
  ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  answerMessage(0);
  EXPECT_EQ(answered(), "撤单成功，合同号:1");
  EXPECT_EQ(simulator.tradeOrders().order("1")->state, "已撤");

  // 3808: bank to securities in the two-pane view.
  page->DealWithMenu(3808, {}, std::nullopt);
  auto bank = std::dynamic_pointer_cast<qzrBankDealerView>(twoPane()->pBaseView());
  ASSERT_TRUE(bank);
  ASSERT_TRUE(pumpUntil([&] { return !bank->ayBank().empty(); }));
  shot("tablet_trade_3808.png");
  const double cash = simulator.tradeBook().customer("10880001")->cash.at("RMB");
  auto table = bank->qzrTableView();
  table->setEditorText("1000.00", std::nullopt, kQzrBankAmount, false);
  table->setEditorText("123456", std::nullopt, kQzrBankBankPassword, false);
  table->setEditorText("222222", std::nullopt, kQzrBankFundsPassword, false);
  bank->Check();
  answerMessage(0);
  EXPECT_NE(answered().find("银行转证券成功"), std::string::npos);
  EXPECT_DOUBLE_EQ(simulator.tradeBook().customer("10880001")->cash.at("RMB"), cash + 1000.00);

  // 3829: the deliveries of the bar's range.
  page->DealWithMenu(3829, {}, std::nullopt);
  auto dated = std::dynamic_pointer_cast<qzrTradeSearchDateView>(page->pBaseView());
  ASSERT_TRUE(dated);
  // Twenty days back from the bar's end, confirmed with its OK.
  auto bar = dated->pDateView();
  const double endDay =
      *qzrUIBaseDateView::NSStringToDate(bar->pBtnEndDate()->titleForState(ui::ControlStateNormal).value_or(""));
  bar->pBtnBegDate()->setTitle(qzrUIBaseDateView::DateToNSString(endDay - 20 * 86400.0, "yyyy-MM-dd"),
                               ui::ControlStateNormal);
  bar->OnButton(bar->pBtnOnOK().get());
  ASSERT_TRUE(pumpUntil([&] { return dated->pSearchView()->valuecount() > 0; }));
  EXPECT_EQ(dated->pSearchView()->nsBeginDate(), bar->GetBegDate());
  EXPECT_EQ(dated->pSearchView()->nsEndDate(), dated->pDateView()->GetEndDate());
  shot("tablet_trade_3829.png");

  // A third-board form beside the holdings.
  page->DealWithMenu(3901, {}, std::nullopt);
  ASSERT_TRUE(twoPane() && twoPane()->pBaseView());
  EXPECT_EQ(twoPane()->pBaseView()->className(), "qzrSBTradeBuySellView");
  qzrtest::settle();
  shot("tablet_trade_3901.png");

  // 3802: the login ends, the first tab shows; the page opens its first section next time.
  page->DealWithMenu(3802, {}, std::nullopt);
  qzrtest::settle();
  EXPECT_EQ(shownMessage(), "交易登录已经退出！");
  answerMessage(0);
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  EXPECT_EQ(current(), tab(kQzrTabHome));
  EXPECT_TRUE(page->bIsFirst());
}

}  // namespace
