// The trading forms that move money or securities against qzr-sim when the link
// misbehaves, one table of forms per family: stock and third-board orders, their cancels,
// and bank transfers (between two fund accounts too); each form goes through every trouble
// of money_form_sim.h (a slow answer with a second confirmation, the connection closed
// instead of the answer, the answer lost after the order was booked, the trading role
// stopped, the answer written twice), on phone and tablet.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_stock_info.h"
#include "money_form_sim.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/renderer.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_third_board.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_sb_trade_buy_sell_view.h"
#include "trade/qzr_sb_trade_with_draw_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_with_draw_view.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

using hubtest::MoneyFormCase;
using qzrtest::pumpUntil;

// Both customers are used twice over: as the account typed at the login and as the owner of the
// orders rested in the sim, so a cancel list shows the rested order only while the two agree.
constexpr const char* kStockCustomer = "10880001";
// This customer also has two fund accounts, 30880001 and 30880002, which the transfers between
// accounts and the multi-bank transfer rely on.
constexpr const char* kBoardCustomer = "30880001";

// Builds the tables of forms. Their open functions capture this fixture and run again for each
// trouble, so a case must not outlive its test, and whatever a form needs afresh (layout, login,
// rested order) belongs inside open.
class MoneyFormsSimTest : public hubtest::MoneyFormSimTest {
protected:
  void configure() override {
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
  }
  // Takes the last of the shown pages of the type, as an earlier opening may have left one of the
  // same type. Gives nullptr when none is shown, which the callers turn into a form that could not
  // be opened.
  template <class Page>
  std::shared_ptr<Page> top() {
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  static std::shared_ptr<qzrStockInfo> stock(const std::string& code, int type) {
    auto record = qzrStockInfo::create();
    record->setStockCode(code);
    record->setStockType(type);
    return record;
  }
  // A field without a text reads as empty, so orderFilled counts it as not filled.
  static std::string editor(qzrStockBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  // Rests an order in the book for a cancel list to show.
  void restStockOrder() {
    sim::SimRequest request;
    request.action = 110;
    // The price comes from the sim's own quote: 0.10 under the best bid, so the buy meets no
    // seller and stays open to be cancelled. With a best bid of 6.80 it is 6.70; the format drops
    // the rounding noise of the subtraction.
    const auto quote = simulator.tradeOrders().quote("600000");
    request.fields = {{"WTAccount", "A100000001"}, {"WTAccountType", "SHACCOUNT"},
                      {"Price", fmt::format("{:.2f}", quote->bids.front().first - 0.10)},
                      {"Volume", "100"}, {"StockCode", "600000"}, {"PriceType", "0"}, {"Direction", "B"}};
    // The order is placed in the sim directly, with no form and no confirmation. Its account must
    // be the one cancelList logs in with.
    sim::SimTradeLogin login;
    login.account = kStockCustomer;
    simulator.tradeOrders().placeOrder(request, login);
  }
  // The third-board counterpart of restStockOrder. It uses a fixed price, the same 3.00 and 1000
  // as the third-board order form, and needs no quote.
  void restBoardOrder() {
    sim::SimRequest request;
    request.action = 178;
    request.fields = {{"WTAccount", "C300000001"}, {"WTAccountType", "SBACCOUNT"}, {"Price", "3.00"},
                      {"Volume", "1000"}, {"StockCode", "830800"}, {"Direction", "B"}, {"PriceType", "b"}};
    sim::SimTradeLogin login;
    login.account = kBoardCustomer;
    simulator.thirdBoard().placeOrder(request, login);
  }
  // An order form filled with a resting price below the market and a whole lot.
  std::shared_ptr<qzrBaseTradeView> fillOrder(std::shared_ptr<qzrStockBuySellView> form, const std::string& price,
                                              const std::string& volume) {
    // The fields are typed only once the form's accounts have come. A missing form or accounts
    // that never come give nullptr, which the callers assert on. For a form that is already open
    // the wait ends at once, so the same function refills it.
    if (!form || !pumpUntil([&] { return !form->ayAccount().empty(); })) return nullptr;
    form->qzrTradeView()->setEditorText(price, std::nullopt, kQzrOrderPrice, false);
    form->qzrTradeView()->setEditorText(volume, std::nullopt, kQzrOrderVolume, false);
    return form;
  }
  // The cancel list of the page, its first row chosen once the rows are there.
  std::shared_ptr<qzrTradeWithDrawView> cancelList(int64_t id, const std::string& account, const std::string& password) {
    // Logs in through the gate of the page's message, so the list is loaded for the customer whose
    // order was rested just before.
    if (!logInThroughGateAs(id, sys::Param(), account, password)) return nullptr;
    std::shared_ptr<qzrTradeWithDrawView> list;
    // The stock and the third-board cancel pages are different types with a common list type, so
    // both are looked up and id need not be examined. The third-board list takes precedence.
    if (auto page = top<qzrUITradeWithDrawViewController>()) list = page->pWithDrawView();
    if (auto page = top<qzrUISBTradeWithDrawViewController>()) list = page->pView();
    if (!list) return nullptr;
    // There is no row to choose until an account is selected and its orders have arrived; an empty
    // list ends in nullptr once the wait is over.
    if (!pumpUntil([&] { return list->nAccountIndex() >= 0 && !list->pGridView()->ayData().empty(); })) return nullptr;
    list->pGridView()->setSelectRow(0);
    list->pGridView()->setCurIndexRow(0);
    return list;
  }

  // Types a text into an order form's field.
  static std::function<void(qzrBaseTradeView&)> orderInput(int64_t tag, std::string text) {
    // The tag and the text are captured by value because the function is kept in the table of
    // forms long after this call. The cast to a reference throws when the view is not an order
    // form, so a wrong table entry fails instead of passing unnoticed.
    return [tag, text](qzrBaseTradeView& view) {
      dynamic_cast<qzrStockBuySellView&>(view).qzrTradeView()->setEditorText(text, std::nullopt, tag, false);
    };
  }
  // Looks at presence, not values: the price and the volume must both still hold some text.
  static bool orderFilled(qzrBaseTradeView& view) {
    auto& form = dynamic_cast<qzrStockBuySellView&>(view);
    return !editor(form, kQzrOrderPrice).empty() && !editor(form, kQzrOrderVolume).empty();
  }
  // Hands the form's toolbar handler a made-up button with the tag, so no button has to be found
  // on the screen. That button lives only until the call returns.
  static void confirmOrder(qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6801).get()); }
  // 可用资金 and 最大可买.
  static std::vector<std::string> orderFigures(qzrBaseTradeView& view) {
    auto& form = dynamic_cast<qzrStockBuySellView&>(view);
    std::vector<std::string> shown;
    // The order gives the index in a failure's message: figure 0 is the funds, figure 1 the
    // largest quantity.
    for (int64_t tag : {kQzrOrderFunds, kQzrOrderLargest})
      shown.push_back(form.qzrTradeView()->getButtonTitle(tag, ui::ControlStateNormal).value_or(""));
    return shown;
  }
  static void confirmCancel(qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6807).get()); }
  // A cancel form has no typed inputs, so it counts as filled while its list still has rows.
  static bool listShown(qzrBaseTradeView& view) {
    return !dynamic_cast<qzrTradeWithDrawView&>(view).pGridView()->ayData().empty();
  }

  // The first entry has to stay the stock buy: other tests take front() and set the delay of
  // action 110 or refill it with a stock price. The refused prices, 6.805 and 3.005, have three
  // decimals, one more than the refusal text allows.
  std::vector<MoneyFormCase> orderForms(bool pad) {
    return {
        {"stock buy", 110, qzrMoneyKind::Order,
         [this, pad] {
           // The layout is chosen before the login, so the login page and the order page are both
           // opened under it.
           usePad(pad);
           // The lambda declares no return type, so each return must have the very same type; a
           // bare nullptr would not match the pointer that fillOrder returns.
           if (!logInThroughGateAs(3803, sys::Param(stock("600000", 4353)), kStockCustomer, "111111")) return std::shared_ptr<qzrBaseTradeView>();
           auto page = top<qzrUIStockBuySellViewController>();
           const auto quote = simulator.tradeOrders().quote("600000");
           return fillOrder(page ? page->pStockBuySell() : nullptr,
                            fmt::format("{:.2f}", quote->bids.front().first - 0.10), "100");
         },
         confirmOrder, orderFilled, 150, orderInput(kQzrOrderPrice, "6.805"), "委托价格最多2位小数!", orderFigures},
        {"third-board fixed-price buy", 178, qzrMoneyKind::Order,
         [this, pad] {
           usePad(pad);
           if (!logInThroughGateAs(3905, sys::Param(stock("830800", 0)), kBoardCustomer, "555555"))
             return std::shared_ptr<qzrBaseTradeView>();
           auto page = top<qzrUISBTradeBuySellViewController>();
           return fillOrder(page ? page->pView() : nullptr, "3.00", "1000");
         },
         confirmOrder, orderFilled, 150, orderInput(kQzrOrderPrice, "3.005"), "委托价格最多2位小数!", orderFigures},
    };
  }
};

TEST_F(MoneyFormsSimTest, StockAndThirdBoardOrdersAreSentOncePerConfirmationAndAlwaysAnswered) {
  // runMoneyTroubles returns at once after a failure, so a form that fails on the phone also
  // leaves the tablet round without troubles run.
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    for (const MoneyFormCase& form : orderForms(pad)) runMoneyTroubles(form);
  }
}

// While the order is in flight the busy panel lies over the whole form, with its text
// whole in the real fonts; the screens go to QZR_UI_SAMPLE_DIR when it is set.
TEST_F(MoneyFormsSimTest, TheBusyPanelCoversTheOrderFormWhileTheOrderIsInFlight) {
  // Set up before a form is opened and kept to the end of the test, so the panel's layout and the
  // measurement below work under the same metrics.
  gfx::ScopedFontMetrics pango(nullptr);
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    auto view = orderForms(pad).front().open();
    ASSERT_TRUE(view);
    // The virtual clock holds the answer back until the test advances it by the same 4 s, so the
    // form stays in flight while it is laid out, measured and drawn.
    simulator.tradeBook().setAnswerDelay(4, 110);
    confirmOrder(*view);
    ASSERT_TRUE(answerMessage(0));
    ASSERT_TRUE(view->isMoneyInFlight());
    // A plain pointer to a view of the form. It must not be used after the answer, when the panel
    // is taken away.
    auto* busy = dynamic_cast<qzrTradeBusyView*>(view->viewWithTag(qzrTradeBusyView::kTag));
    ASSERT_TRUE(busy);
    // The frames compared below are read right after this, so a pending layout has to be carried
    // out first.
    window_->layoutNow();
    EXPECT_EQ(busy->frame(), view->bounds()) << "over the whole form";
    const gfx::Rect panel = busy->panelFrame();
    EXPECT_TRUE(view->bounds().contains(panel));
    EXPECT_EQ(busy->text(), "委托处理中，请稍候");
    const gfx::Size text = gfx::FontMetrics::current().measure(busy->text(), gfx::Font::system(14));
    EXPECT_GT(panel.size.width, text.width) << "the text is whole";
    // The screen is rendered in each run, so drawing the panel is exercised even when no directory
    // is set and no picture is written.
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ctx->writePng(std::filesystem::path(dir) / (pad ? "order_busy_tablet.png" : "order_busy_phone.png"));
    sys::Clock::advance(4);
    ASSERT_TRUE(pumpUntil([&] { return !view->isMoneyInFlight(); }));
    EXPECT_FALSE(view->viewWithTag(qzrTradeBusyView::kTag)) << "gone with the answer";
    closeMessages();
    // Both rounds share the simulator, so a delay left here would also hold back the answers of
    // the next one.
    simulator.tradeBook().setAnswerDelay(0, 110);
  }
}

// After the unknown outcome of a lost link (the connection closed instead of the answer, or
// the answer lost after the order was booked) and the link's return, the form is not busy:
// the next confirmation sends a new order, whose own result shows.
TEST_F(MoneyFormsSimTest, AfterTheLinkIsLostAndBackTheNextOrderGoes) {
  const MoneyFormCase form = orderForms(false).front();
  const qzrMoneyTexts texts = qzrMoneyTextsOf(form.kind);
  for (sim::Fault fault : {sim::Fault::Close, sim::Fault::Lost}) {
    SCOPED_TRACE(fault == sim::Fault::Close ? "closed instead of the answer" : "answer lost after booking");
    // Each round starts without the faults and messages of the one before, since a leftover box
    // would be taken for the confirmation or the result.
    simulator.faults().clear();
    closeMessages();
    auto view = form.open();
    ASSERT_TRUE(view) << "opened and filled";
    closeMessages();
    // The sim's request log runs on through both rounds, so the counts are compared with this one.
    // If it is 3, the lost order makes it 4 and the next order 5, which is before + 2.
    const std::size_t before = count(form.action);
    simulator.faults().setForRole(sim::Role::Trade, {fault, 1, form.action});
    confirmWithOk(form, *view);
    ASSERT_TRUE(shownOnceSettled([&] { return shownMessage() == texts.unknown; })) << shownMessage();
    closeMessages();
    ASSERT_TRUE(reopenLink());
    qzrtest::settle();
    // The second order is to get an ordinary answer, so no fault may remain when it is confirmed.
    simulator.faults().clear();

    // Asked before the messages are counted, so a busy text raised by the question itself would be
    // noticed too.
    EXPECT_FALSE(view->MoneyRequestBusy());
    EXPECT_EQ(messagesOnScreen(), 0u) << "no busy text";
    // The same form is filled again in place, so the test does not depend on whether it kept its
    // inputs after the unknown outcome. The quote is read anew because the price must still lie
    // below the bid.
    const auto quote = simulator.tradeOrders().quote("600000");
    ASSERT_TRUE(fillOrder(std::dynamic_pointer_cast<qzrStockBuySellView>(view),
                          fmt::format("{:.2f}", quote->bids.front().first - 0.10), "100"));
    confirmWithOk(form, *view);
    // A message alone is not enough: the request must also have ended, so that what is examined is
    // the outcome and not a text shown while the order is under way.
    ASSERT_TRUE(shownOnceSettled([&] { return messagesOnScreen() > 0 && !view->isMoneyInFlight(); }))
        << "the new order's result";
    qzrtest::settle();
    // Whatever the server says about the new order is accepted; only the busy and the unknown
    // texts would show that the first order still has a hold on the form.
    EXPECT_NE(shownMessage(), texts.busy);
    EXPECT_NE(shownMessage(), texts.unknown);
    EXPECT_EQ(messagesOnScreen(), 1u);
    EXPECT_EQ(count(form.action), before + 2) << "the first once, the second once";
    closeMessages();
  }
}

TEST_F(MoneyFormsSimTest, CancelsAreSentOncePerConfirmationAndAlwaysAnswered) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    // The three empty entries mean no input to break, no refusal and no figures: the trouble with
    // refused input is skipped and the figure checks have nothing to compare.
    const std::vector<MoneyFormCase> forms = {
        {"order cancel", 120, qzrMoneyKind::Cancel,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           // Rested anew at each opening, as an earlier trouble may have cancelled the last one,
           // and before the login, so the order is in the book when the list is asked for.
           restStockOrder();
           return cancelList(3805, kStockCustomer, "111111");
         },
         confirmCancel, listShown, 152, {}, {}, {}},
        {"third-board cancel", 198, qzrMoneyKind::Cancel,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           restBoardOrder();
           return cancelList(3907, kBoardCustomer, "555555");
         },
         confirmCancel, listShown, 179, {}, {}, {}},
    };
    for (const MoneyFormCase& form : forms) runMoneyTroubles(form);
  }
}

TEST_F(MoneyFormsSimTest, BankTransfersAreSentOncePerConfirmationAndAlwaysAnswered) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    // Refresh action 0 and no figures: after an unknown outcome this case checks the text, the end
    // of the busy state and that nothing is sent again, but no refresh.
    const MoneyFormCase transfer = {
        "bank to securities", 126, qzrMoneyKind::Transfer,
        [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
          usePad(pad);
          if (!logInThroughGateAs(3808, sys::Param(), kStockCustomer, "111111")) return nullptr;
          auto page = top<qzrUIBankDealerViewController>();
          auto form = page ? page->pBankDealerView() : nullptr;
          // The bank list arrives after the page opens; the fields are typed once it is there.
          if (!form || !pumpUntil([&] { return !form->ayBank().empty(); })) return nullptr;
          auto table = form->qzrTableView();
          table->setEditorText("1000.00", std::nullopt, kQzrBankAmount, false);
          table->setEditorText("123456", std::nullopt, kQzrBankBankPassword, false);
          table->setEditorText("222222", std::nullopt, kQzrBankFundsPassword, false);
          return form;
        },
        [](qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6801).get()); },
        [](qzrBaseTradeView& view) {
          // Looks at the amount alone, so a form that has cleared its passwords still counts as
          // filled.
          return !dynamic_cast<qzrBankDealerView&>(view).qzrTableView()->GetEidtorText(kQzrBankAmount).value_or("").empty();
        },
        0,
        [](qzrBaseTradeView& view) {
          // Three decimals, so the amount is refused before a confirmation shows.
          dynamic_cast<qzrBankDealerView&>(view).qzrTableView()->setEditorText("100.005", std::nullopt, kQzrBankAmount, false);
        },
        "输入金额无效，请重新输入!", {}};
    runMoneyTroubles(transfer);
    // 资金内转 for the customer with two fund accounts, from the first to the second (the
    // accounts the login's further fund accounts gave). No hub row opens it: its page is
    // pushed as the hub pushes the bank page.
    const MoneyFormCase between = {
        "between fund accounts", 344, qzrMoneyKind::Transfer,
        [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
          usePad(pad);
          // The login goes through the ordinary bank page, which stays a page of the same class as
          // the one pushed next. The form is therefore taken from the pushed page itself and not
          // looked up by type.
          if (!logInThroughGateAs(3808, sys::Param(), kBoardCustomer, "555555")) return nullptr;
          auto page = std::make_shared<qzrUIBankDealerViewController>();
          // Set before the push, so the page already has its message type when it is shown.
          page->setNMsgType(3845);
          current()->pushViewController(page, false);
          sys::MainLoop::shared().drain();
          auto form = page->pBankDealerView();
          // No wait is needed here: the login helper has already waited for the further fund
          // accounts.
          if (!form || form->ayAccount().size() != 2) return nullptr;
          // The balances it asks on opening are in before anything else is asked.
          auto model = qzrBankDealerView::CurrentModel();
          if (!model || !pumpUntil([&] { return model->getAvailableVolumeByAccount("30880001", "人民币").has_value(); }))
            return nullptr;
          // No bank password is typed, unlike in the bank transfers: the money moves between two
          // fund accounts.
          auto table = form->qzrTableView();
          table->setEditorText("100.00", std::nullopt, kQzrBankAmount, false);
          table->setEditorText("666666", std::nullopt, kQzrBankFundsPassword, false);
          return form;
        },
        transfer.confirm, transfer.filled, 194, transfer.breakInput, "输入金额无效，请重新输入!", {}};
    runMoneyTroubles(between);
    // 多银行转账's 银行转证券 into the second fund account from its own bank (农业银行, whose
    // flag asks for both passwords), with the further fund accounts the login asked.
    const MoneyFormCase multiBank = {
        "multi-bank bank to securities", 345, qzrMoneyKind::Transfer,
        [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
          usePad(pad);
          if (!logInThroughGateAs(3808, sys::Param(), kBoardCustomer, "555555")) return nullptr;
          auto page = std::make_shared<qzrUIBankDealerViewController>();
          page->setNMsgType(3847);
          current()->pushViewController(page, false);
          sys::MainLoop::shared().drain();
          auto form = page->pBankDealerView();
          // Both conditions are needed: the accounts must be in, and the list must hold two banks
          // before its second one can be chosen.
          if (!form || !pumpUntil([&] { return !form->awaitsAccounts() && form->ayBank().size() == 2; })) return nullptr;
          auto model = qzrBankDealerView::CurrentModel();
          if (!model || !pumpUntil([&] { return model->getAvailableVolumeByAccount("30880002", "人民币").has_value(); }))
            return nullptr;
          auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTableView()->getViewWithTag(kQzrBankBankList));
          if (!list) return nullptr;
          // Setting the text changes what the box shows; the call after it tells the form which
          // row was picked, as a tap would. The text and the row index 1 must name the same bank.
          form->qzrTableView()->setComBoxText("农业银行", kQzrBankBankList);
          form->qzrDroplistView_didSelectIndex(*list, 1);
          auto table = form->qzrTableView();
          // Typed after the bank is chosen, so nothing the form does on that choice can undo the
          // inputs.
          table->setEditorText("100.00", std::nullopt, kQzrBankAmount, false);
          table->setEditorText("333444", std::nullopt, kQzrBankBankPassword, false);
          table->setEditorText("666666", std::nullopt, kQzrBankFundsPassword, false);
          return form;
        },
        transfer.confirm, transfer.filled, 194, transfer.breakInput, "输入金额无效，请重新输入!", {}};
    runMoneyTroubles(multiBank);
  }
}

}  // namespace
