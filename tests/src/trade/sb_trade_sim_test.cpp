// Third-board trading end to end against qzr-sim in-process on the phone: the gated 3909
// logs the customer in and opens the quote selection; the list of a code shows the members'
// offers; an intent-to-sell row's 13012 opens the confirmed buy with seat and serial filled,
// which fills against the offer and shows under 3910; a fixed-price buy rests, shows under
// 3908 and is cancelled under 3907, whose list is asked again. Pages are drawn to
// QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_reqno.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "trade/qzr_sb_trade_hq_pages.h"
#include "trade/qzr_sb_trade_with_draw_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using qzrtest::pumpUntil;

class SBTradeSimTest : public hubtest::HubTest, protected qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    ASSERT_TRUE(startSimulatorWithTradeLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
  std::size_t count(int action) { return sim::simCountRequests(simulator.requests(), action); }
  // The customer with a third-board account logs in through the gate of the message.
  bool logInThrough(int64_t id) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000003");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(id);
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    sys::MainLoop::shared().drain();
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText("30880001", kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("555555", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); })) return false;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    return true;
  }
  template <class Page>
  std::shared_ptr<Page> top() {
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // The row of a grid whose column holds the text, or -1.
  static int64_t rowWith(const QZRUIReportGridView& grid, std::size_t column, const std::string& text) {
    const auto& rows = grid.ayData();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i] && rows[i]->size() > column && (*rows[i])[column]->text == text) return static_cast<int64_t>(i);
    return -1;
  }
  // Confirms the form's order with OK and waits for the order's answer.
  bool confirm(qzrSBTradeBuySellView& form) {
    const std::size_t before = count(178);
    if (!form.CheckInput()) return false;
    if (!answerMessage(0)) return false;
    return pumpUntil([&] { return count(178) > before && !shownMessage().empty(); });
  }
  bool formFilled(qzrSBTradeBuySellView& form) {
    return pumpUntil([&] { return !form.ayAccount().empty(); });
  }
  static void shot(const std::string& file) {
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) / file);
  }
  void closePages() {
    if (auto nav = tab(kQzrTabTrade)) nav->popToRootViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
  }
};

TEST_F(SBTradeSimTest, QuotesConfirmedBuyFillsAndAFixedPriceBuyIsCancelled) {
  ASSERT_TRUE(logInThrough(3909));
  auto select = top<qzrUISBTradeHQSelectViewController>();
  ASSERT_TRUE(select);
  shot("sb_select_phone.png");

  // All offers of one code.
  auto& form = *select->pView()->qzrTradeView();
  std::dynamic_pointer_cast<qzrUIDroplistView>(form.getViewWithTag(kQzrSBSelectType))->setSelectindex(2);
  form.setEditorText("830799", std::nullopt, kQzrSBSelectCode, false);
  select->OnOK();
  sys::MainLoop::shared().drain();
  auto quotes = top<qzrUISBTradeSearchViewController>();
  ASSERT_TRUE(quotes);
  auto grid = quotes->pView()->pGridView();
  ASSERT_TRUE(pumpUntil([&] { return !grid->ayData().empty(); }));
  EXPECT_EQ(grid->ayData().size(), 4u);
  shot("sb_quote_list_phone.png");

  // The intent-to-sell row opens the confirmed buy with its seat and serial.
  const int64_t sellRow = rowWith(*grid, 3, "意向卖出");
  ASSERT_GE(sellRow, 0);
  grid->setCurIndexRow(sellRow);
  EXPECT_TRUE(quotes->pView()->OnToolbarMenuClick(button(13012).get()));
  sys::MainLoop::shared().drain();
  auto order = top<qzrUISBTradeBuySellViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->nMsgType(), 13012);
  auto buy = order->pView();
  EXPECT_EQ(buy->qzrTradeView()->GetEidtorText(kQzrOrderCode), "830799");
  EXPECT_EQ(buy->qzrTradeView()->GetEidtorText(kQzrOrderSeat), "002001");
  EXPECT_EQ(buy->qzrTradeView()->GetEidtorText(kQzrOrderSerial), "20261201001");
  ASSERT_TRUE(formFilled(*buy));
  EXPECT_EQ(buy->ayAccount(), std::vector<std::string>{"C300000001"});
  buy->qzrTradeView()->setEditorText("1.52", std::nullopt, kQzrOrderPrice, false);
  buy->qzrTradeView()->setEditorText("1000", std::nullopt, kQzrOrderVolume, false);
  shot("sb_confirmed_buy_phone.png");
  const double cash = simulator.tradeBook().customer("30880001")->cash.at("RMB");
  ASSERT_TRUE(confirm(*buy));
  EXPECT_EQ(shownMessage(), "股转委托已提交，合同号:S1");
  answerMessage(0);
  EXPECT_EQ(simulator.thirdBoard().position("C300000001", "830799"), 6000);
  EXPECT_NEAR(simulator.tradeBook().customer("30880001")->cash.at("RMB"), cash - 1520 - 0.46, 1e-6);

  // The trade shows under 3910.
  closePages();
  QZRUIBaseVCMsg::OnMsg(3910);
  sys::MainLoop::shared().drain();
  auto trades = top<qzrUISBTradeWithDrawViewController>();
  ASSERT_TRUE(trades);
  ASSERT_TRUE(pumpUntil([&] { return !trades->pView()->pGridView()->ayData().empty(); }));
  EXPECT_GE(rowWith(*trades->pView()->pGridView(), 9, "20261201001"), 0);
  shot("sb_trades_phone.png");

  // A fixed-price buy rests and shows under 3908.
  closePages();
  auto record = qzrStockInfo::create();
  record->setStockCode("830800");
  QZRUIBaseVCMsg::OnMsg(3905, sys::Param(record), sys::Param());
  sys::MainLoop::shared().drain();
  auto fixed = top<qzrUISBTradeBuySellViewController>();
  ASSERT_TRUE(fixed);
  ASSERT_TRUE(formFilled(*fixed->pView()));
  fixed->pView()->qzrTradeView()->setEditorText("3.00", std::nullopt, kQzrOrderPrice, false);
  fixed->pView()->qzrTradeView()->setEditorText("1000", std::nullopt, kQzrOrderVolume, false);
  ASSERT_TRUE(confirm(*fixed->pView()));
  EXPECT_EQ(shownMessage(), "股转委托已提交，合同号:S2");
  answerMessage(0);
  ASSERT_EQ(simulator.thirdBoard().orderList().size(), 2u);
  EXPECT_EQ(simulator.thirdBoard().orderList()[1].state, "已报");

  closePages();
  QZRUIBaseVCMsg::OnMsg(3908);
  sys::MainLoop::shared().drain();
  auto today = top<qzrUISBTradeWithDrawViewController>();
  ASSERT_TRUE(today);
  ASSERT_TRUE(pumpUntil([&] { return today->pView()->pGridView()->ayData().size() == 2u; }));
  EXPECT_GE(rowWith(*today->pView()->pGridView(), 0, "S2"), 0);

  // ... and is cancelled under 3907, which then lists no open order.
  closePages();
  QZRUIBaseVCMsg::OnMsg(3907);
  sys::MainLoop::shared().drain();
  auto cancel = top<qzrUISBTradeWithDrawViewController>();
  ASSERT_TRUE(cancel);
  auto cancelGrid = cancel->pView()->pGridView();
  ASSERT_TRUE(pumpUntil([&] { return cancelGrid->ayData().size() == 1u; }));
  shot("sb_cancel_phone.png");
  cancelGrid->setCurIndexRow(0);
  const std::size_t queries = count(179);
  EXPECT_TRUE(cancel->OnToolbarMenuClick(button(6807).get()));
  ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(pumpUntil([&] { return count(198) == 1u && !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "撤单已提交，合同号:S2");
  answerMessage(0);
  ASSERT_TRUE(pumpUntil([&] { return count(179) > queries && cancelGrid->ayData().empty(); }));
  EXPECT_EQ(simulator.thirdBoard().orderList()[1].state, "已撤");
  EXPECT_EQ(simulator.tradeBook().customer("30880001")->frozenCash.count("RMB") == 0 ||
                simulator.tradeBook().customer("30880001")->frozenCash.at("RMB") == 0,
            true);
}

// The fixed-price buy (3901) asks its stock information (150) once for a code the customer
// typed: the answer fills the empty price field, and a tap beside the fields (which puts every
// keyboard of the form away, the price field reporting its focus going) asks nothing more for
// that price, on phone and tablet. The control: a price the customer typed, left by a tap
// beside, is asked for once with that price.
TEST_F(SBTradeSimTest, ATapBesideAsksNothingForThePriceTheAnswerFilled) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    if (window_) window_->setHidden(true);
    useDevice(pad);
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    ASSERT_TRUE(logInThrough(3901));
    auto page = top<qzrUISBTradeBuySellViewController>();
    ASSERT_TRUE(page && page->pView());
    auto& form = *page->pView();
    auto& fields = *form.qzrTradeView();
    // The form's numbered stock-information requests, by the price they carry.
    const auto asked = [&] {
      std::vector<std::string> prices;
      for (const auto& record : requestsOf(150))
        if (qzrReqnoNumber(record.request.field("Reqno")) != 0) prices.push_back(record.request.field("PRICE"));
      return prices;
    };
    const auto typeInto = [&](int64_t tag, const std::string& typed) {
      auto field = fields.getViewWithTag(tag);
      ASSERT_TRUE(field && ui::EventInjector::tapView(*field)) << "field " << tag << " takes the tap";
      sys::MainLoop::shared().drain();
      const std::string now = fields.GetEidtorText(tag).value_or("");
      ASSERT_TRUE(ui::EventInjector::typeText(std::string(now.size(), '\b') + typed));
      sys::MainLoop::shared().drain();
    };
    const auto tapBeside = [&] {
      auto name = fields.getViewWithTag(kQzrOrderName);
      ASSERT_TRUE(name);
      const gfx::Rect rect = name->convertRectTo(name->bounds(), nullptr);
      ASSERT_TRUE(ui::EventInjector::tapPoint({rect.midX(), rect.midY()}));
      sys::MainLoop::shared().drain();
      qzrtest::settle();
    };
    ASSERT_NO_FATAL_FAILURE(typeInto(kQzrOrderCode, "830799"));
    ASSERT_TRUE(formFilled(form));
    qzrtest::settle();
    const std::string filledPrice = fields.GetEidtorText(kQzrOrderPrice).value_or("");
    ASSERT_FALSE(filledPrice.empty()) << "the answer filled the price";
    std::size_t before = asked().size();
    ASSERT_NO_FATAL_FAILURE(tapBeside());
    EXPECT_EQ(asked().size(), before) << "a tap beside, the price the answer filled";
    before = asked().size();
    ASSERT_NO_FATAL_FAILURE(typeInto(kQzrOrderPrice, "1.50"));
    ASSERT_NO_FATAL_FAILURE(tapBeside());
    const auto prices = asked();
    ASSERT_EQ(prices.size(), before + 1) << "a typed price left by a tap beside";
    EXPECT_EQ(prices.back(), "1.50");
    closePages();
  }
}

}  // namespace
