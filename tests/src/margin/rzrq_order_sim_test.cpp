// The margin order page end to end against qzr-sim in-process, on phone and tablet: 3922
// without a credit login shows the trade login page with login type 1, and after the credit
// login the held message opens the order form with the stock; the code information fills
// the panel, accounts and funds; a marketable financing buy fills and the ledger shows the
// holding and the financing debt; an ordinary buy below the price rests with its cash frozen.
// The requests are read from the simulator's record with their exact fields.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "margin_sim_fixture.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/scroll_view.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "trade/qzr_money_request.h"

namespace {

using margintest::MarginOrderSimTest;
using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

TEST_F(MarginOrderSimTest, CreditLoginThenOrdersAgainstTheLedger) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    auto page = openAfterCreditLogin("600000");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), 3922);
    auto form = page->pRZRQBuySell();
    ASSERT_TRUE(form);
    ASSERT_TRUE(filled(*form));
    const auto quote = simulator.tradeOrders().quote("600000");
    ASSERT_TRUE(quote);
    EXPECT_EQ(form->CurStockName(), "浦发银行");
    EXPECT_EQ(form->ayAccount(), std::vector<std::string>{"E200000001"});
    EXPECT_EQ(text(*form, kRZRQPrice), fmt::format("{:.2f}", quote->asks.front().first));
    EXPECT_EQ(form->qzrTradeView()->getButtonTitle(5002, ui::ControlStateNormal), fmt::format("{:.2f}", quote->limitUp));
    EXPECT_EQ(form->qzrTradeView()->GetLabelText(kRZRQFunds), "30.00万");
    // The code information as sent: credit token kind, the kind and the side.
    const auto info = requestsOf(428);
    ASSERT_FALSE(info.empty());
    const auto& fields = info.back().request;
    EXPECT_EQ(fields.field("StockCode"), "600000");
    EXPECT_EQ(fields.field("CREDITTYPE"), "1");
    EXPECT_EQ(fields.field("Direction"), "B");
    EXPECT_EQ(fields.field("tokentype"), "1");
    EXPECT_FALSE(fields.field("Token").empty());
    EXPECT_EQ(requestsOf(402).back().request.field("StockCode"), "600000");

    // An ordinary buy below the price rests with its cash frozen.
    const double low = quote->limitDown;
    order(*form, fmt::format("{:.2f}", low), "1000");
    EXPECT_NE(shownMessage().find("合同号:1"), std::string::npos) << shownMessage();
    answerMessage(0);
    const auto sent = requestsOf(400).back().request;
    EXPECT_EQ(sent.field("WTAccount"), "E200000001");
    EXPECT_EQ(sent.field("WTAccountType"), "SHACCOUNT");
    EXPECT_EQ(sent.field("Price"), fmt::format("{:.2f}", low));
    EXPECT_EQ(sent.field("Volume"), "1000");
    EXPECT_EQ(sent.field("CREDITTYPE"), "1");
    EXPECT_EQ(sent.field("Direction"), "B");
    EXPECT_EQ(sent.field("CommBatchEntrustInfo"), "1");
    const auto resting = simulator.creditLedger().order("1");
    ASSERT_TRUE(resting);
    EXPECT_EQ(resting->state, "已报");
    const auto account = simulator.creditLedger().account(kSimCreditAccount);
    EXPECT_GT(account->frozenCash, low * 1000);
    EXPECT_EQ(form->CurStockCode(), "") << "the order answer clears the form";

    // A financing buy at the prefilled best ask fills at once.
    auto financing = open(3924, "600036");
    ASSERT_TRUE(financing);
    auto finForm = financing->pRZRQBuySell();
    ASSERT_TRUE(finForm);
    ASSERT_TRUE(filled(*finForm));
    const auto q36 = simulator.tradeOrders().quote("600036");
    order(*finForm, text(*finForm, kRZRQPrice), "200");
    answerMessage(0);
    const auto after = simulator.creditLedger().account(kSimCreditAccount);
    const auto* holding = after->holding("600036");
    ASSERT_TRUE(holding);
    EXPECT_EQ(holding->quantity, 200);
    ASSERT_FALSE(after->financing.empty());
    const double amount = std::round(q36->asks.front().first * 200 * 100) / 100;
    EXPECT_EQ(after->financing.back().code, "600036");
    EXPECT_NEAR(after->financing.back().amount, amount + std::round(amount * 0.0003 * 100) / 100, 1e-6);
    EXPECT_EQ(requestsOf(400).back().request.field("CREDITTYPE"), "3");
    simulator.creditLedger().endDay();
  }
}

// One tap of 刷新 (the form's own button on a phone, the trade tool bar's on a tablet) asks
// the code information (428) once, also right after the first answer filled the price field:
// the tap puts the form's keyboards away first, and the price field then reports its focus
// going, with the price the answer's figures stand for. The control: a price the customer
// typed, left by a tap beside the field, is asked for once with that price.
TEST_F(MarginOrderSimTest, OneRefreshAsksTheCodeInformationOnce) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    auto page = openAfterCreditLogin("600000");
    ASSERT_TRUE(page);
    auto form = page->pRZRQBuySell();
    ASSERT_TRUE(form);
    ASSERT_TRUE(filled(*form));
    qzrtest::settle();
    ASSERT_FALSE(text(*form, kRZRQPrice).empty()) << "the answer filled the price";
    ui::View* refresh = nullptr;
    for (auto* b : buttonsTitled(*form, "刷新"))
      if (ui::EventInjector::viewTakesTap(*b)) refresh = b;
    ASSERT_TRUE(refresh) << "a 刷新 the customer can tap";
    auto price = form->qzrTradeView()->getViewWithTag(kRZRQPrice);
    ASSERT_TRUE(price);
    // Types a price into the price field as a customer does.
    const auto typePrice = [&](const std::string& typed) {
      for (ui::View* v = price->superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(v))
          scroll->scrollRectToVisible(price->convertRectTo(price->bounds(), scroll), false);
      window_->layoutNow();
      ASSERT_TRUE(ui::EventInjector::tapView(*price)) << "the price field takes the tap";
      sys::Clock::advance(0.3);
      sys::MainLoop::shared().drain();
      ASSERT_TRUE(ui::EventInjector::typeText(std::string(text(*form, kRZRQPrice).size(), '\b') + typed));
      sys::MainLoop::shared().drain();
    };
    const auto asksOnce = [&](const std::function<void()>& tap, const std::string& what) {
      const std::size_t before = requestsOf(428).size();
      tap();
      sys::MainLoop::shared().drain();
      qzrtest::settle();
      EXPECT_EQ(requestsOf(428).size(), before + 1) << what;
    };
    const auto tapRefresh = [&] { ASSERT_TRUE(ui::EventInjector::tapView(*refresh)); };
    asksOnce(tapRefresh, "刷新 after the first answer");
    asksOnce(tapRefresh, "刷新 again");
    // The control: a typed price, the field left by a tap on its row, left of it.
    typePrice("8.89");
    asksOnce(
        [&] {
          ui::View* row = price.get();
          while (row && !dynamic_cast<qzrUIBaseControlsCell*>(row)) row = row->superview();
          ASSERT_TRUE(row && row->window());
          const gfx::Point inRow{price->convertPointTo({0, 0}, row).x / 2, row->bounds().midY()};
          ASSERT_TRUE(ui::EventInjector::tapPoint(row->window()->convertToScreen(row->convertPointTo(inRow, nullptr))));
        },
        "a typed price left by a tap beside it");
    EXPECT_EQ(requestsOf(428).back().request.field("PRICE"), "8.89");
    asksOnce(tapRefresh, "刷新 with the typed price");
    EXPECT_EQ(requestsOf(428).back().request.field("PRICE"), "8.89");
  }
}

// While an order's outcome is unknown the funds (4997) and the largest quantity (4999) shown
// are never those from before it: they show as not known, and 4999 then puts nothing into the
// quantity. What the form asks again once the link is back after a lost answer (the code
// information with the largest quantity, then the funds) shows when it comes, even though the
// customer's next order went out before it and took a newer request number.
TEST_F(MarginOrderSimTest, TheFiguresAskedAgainAfterAnUnknownOutcomeShowEvenAfterTheNextOrder) {
  const std::string unknown = qzrMoneyTextsOf(qzrMoneyKind::Order).unknown;
  simulator.creditLedger().reset();
  simulator.tradeBook().reset();
  auto page = openAfterCreditLogin("600000");
  ASSERT_TRUE(page);
  auto form = page->pRZRQBuySell();
  ASSERT_TRUE(form);
  ASSERT_TRUE(filled(*form));
  const std::string before = form->qzrTradeView()->GetLabelText(kRZRQFunds).value_or("");
  const auto quote = simulator.tradeOrders().quote("600000");
  const std::string price = fmt::format("{:.2f}", quote->limitDown);
  auto confirm = [&] {
    form->qzrTradeView()->setEditorText(price, std::nullopt, kRZRQPrice, false);
    form->qzrTradeView()->setEditorText("100", std::nullopt, kRZRQVolume, false);
    ASSERT_TRUE(form->CheckInput());
    ASSERT_TRUE(answerMessage(0));
  };
  auto largest = [&] { return form->qzrTradeView()->getButtonTitle(kRZRQLargest, ui::ControlStateNormal).value_or(""); };

  // The code information asked again is answered 10 s after it is asked.
  simulator.tradeBook().setAnswerDelay(10, 428);
  const std::size_t asked = requestsOf(428).size();
  simulator.faults().setForRole(sim::Role::Trade, {sim::Fault::Lost, 1, 400});
  confirm();
  ASSERT_TRUE(pumpUntil([&] { return shownMessage() == unknown; })) << shownMessage();
  EXPECT_EQ(form->qzrTradeView()->GetLabelText(kRZRQFunds), kQzrFigureNotKnown);
  EXPECT_EQ(largest(), kQzrFigureNotKnown);
  answerMessage(0);
  form->OnButton(*form->qzrTradeView()->getViewWithTag(kRZRQLargest));
  EXPECT_EQ(text(*form, kRZRQVolume), "100") << "4999 not known: the quantity stays";

  // The second order's answer comes 10 s after the code information's (within its 30 s): the
  // sim answers a connection's requests in turn.
  simulator.tradeBook().setAnswerDelay(10, 400);
  ASSERT_TRUE(tradeLinkBack([&] {
    return form->moneyRequest() && form->moneyRequest()->state() == qzrMoneyRequest::State::Done;
  })) << "the link back, the first order let go";
  confirm();
  ASSERT_TRUE(form->isMoneyInFlight()) << "the second order went out";
  EXPECT_EQ(form->qzrTradeView()->GetLabelText(kRZRQFunds), kQzrFigureNotKnown) << "not known until the server's";
  const std::size_t ordersAnswered = requestsOf(400).size();
  ASSERT_TRUE(answeredWithin(428, asked, 15)) << "the code information answered";
  qzrtest::settle();
  EXPECT_NE(largest(), kQzrFigureNotKnown) << "the server's largest quantity, though the next order went first";
  EXPECT_TRUE(form->isMoneyInFlight()) << "the second order still awaits its answer";
  // The funds asked after the code information come after the second order's answer.
  ASSERT_TRUE(answeredWithin(400, ordersAnswered, 15)) << "the second order answered";
  ASSERT_TRUE(pumpUntil([&] { return shownMessage().find("合同号:2") != std::string::npos; })) << shownMessage();
  answerMessage(0);
  qzrtest::settle();
  ASSERT_TRUE(pumpUntil(
      [&] {
        const std::string funds = form->qzrTradeView()->GetLabelText(kRZRQFunds).value_or("");
        return !funds.empty() && funds != kQzrFigureNotKnown;
      }))
      << "the server's funds, asked after the code information";
  EXPECT_NE(form->qzrTradeView()->GetLabelText(kRZRQFunds), before) << "the orders froze cash";
  EXPECT_EQ(requestsOf(400).size(), 2u) << "one request per confirmation";
  simulator.tradeBook().setAnswerDelay(0, 428);
  simulator.tradeBook().setAnswerDelay(0, 400);
}

// The price field left by a tap on the form beside its fields, as a customer puts the keyboard
// away (a tap that closes every control's keyboard, so the field reports its focus going
// several times): a new usable price asks for the code information once, for that price; the
// same price left again asks nothing; an emptied price asks nothing and blanks the largest
// quantity, which no longer stands for a price. The market's total volume (总量) stays.
TEST_F(MarginOrderSimTest, LeavingThePriceFieldAsksOnceForANewPriceAndKeepsTheTotalVolume) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    auto page = openAfterCreditLogin("600000");
    ASSERT_TRUE(page);
    auto form = page->pRZRQBuySell();
    ASSERT_TRUE(form);
    ASSERT_TRUE(filled(*form));
    qzrUIVCBaseView& fields = *form->qzrTradeView();
    const auto title = [&](int64_t tag) { return fields.getButtonTitle(tag, ui::ControlStateNormal).value_or(""); };
    const std::string total = title(5001);
    ASSERT_FALSE(total.empty());
    ASSERT_NE(total, "--");
    ASSERT_NE(text(*form, kRZRQPrice), "8.88");
    const struct {
      const char* what;
      const char* typed;
      std::size_t asks;
      bool largest;  // a largest quantity shown after
    } cases[] = {
        {"a new price", "\b\b\b\b\b\b\b\b8.88", 1, true},
        {"the same price left again", "", 0, true},
        {"the price emptied", "\b\b\b\b\b\b\b\b", 0, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto price = fields.getViewWithTag(kRZRQPrice);
      auto name = fields.getViewWithTag(kRZRQName);
      ASSERT_TRUE(price && name);
      const std::size_t asked = requestsOf(428).size();
      // The keyboard put away by a tap on the stock's name, beside the fields.
      ASSERT_TRUE(editThenTapBeside(*price, c.typed, *name));
      // Every request the tap sent has reached the simulator and been answered.
      qzrtest::settle();
      const auto requests = requestsOf(428);
      EXPECT_EQ(requests.size(), asked + c.asks) << "code-information requests for one tap";
      if (c.asks > 0 && !requests.empty()) EXPECT_EQ(requests.back().request.field("PRICE"), "8.88");
      EXPECT_EQ(!title(kRZRQLargest).empty(), c.largest);
      EXPECT_EQ(title(5001), total) << "总量 is the market's, whatever the price";
    }
  }
}
}  // namespace
