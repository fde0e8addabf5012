// The order page end to end against qzr-sim in-process, on phone and tablet: after the
// trading login the gated 3803 opens the page with the stock; the answer fills name,
// account, largest quantity (consistent with the book's cash) and quote; a limit buy below
// the market is confirmed and sent, rests in the book with its cash frozen and lowers the
// next answer's available cash and largest quantity; a marketable buy fills; a sell beyond
// the sellable shares gets the sim's refusal; nothing reaches the sim before OK; refresh
// ticks change only the quote buttons. The pages are drawn to QZR_UI_SAMPLE_DIR when set.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_button.h"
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
#include "platform/ui/control.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_message_box.h"
#include "trade/qzr_money_request.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using qzrtest::pumpUntil;

class StockBuySellSimTest : public hubtest::HubTest, protected qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    configure();
    ASSERT_TRUE(startSimulatorWithTradeLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
  void configure() {
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
  }
  void usePad(bool pad) {
    if (window_) window_->setHidden(true);
    useDevice(pad);
    setLogin(0);
    configure();
  }
  std::size_t count(int action) { return sim::simCountRequests(simulator.requests(), action); }
  // Logs the demo customer in through the gate of 3803 with the stock; the order page.
  std::shared_ptr<qzrUIStockBuySellViewController> openAfterLogin(const std::string& code) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(4353);
    QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock));
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return nullptr;
    sys::MainLoop::shared().drain();
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText("10880001", kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); })) return nullptr;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIStockBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Waits for the form to have taken the answer to the stock information it asked.
  bool filled(qzrStockBuySellView& form) {
    return pumpUntil([&] {
      return !form.ayAccount().empty() && !form.qzrTradeView()->GetLabelText(kQzrOrderName).value_or("").empty();
    });
  }
  static std::string title(qzrStockBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->getButtonTitle(tag, ui::ControlStateNormal).value_or("");
  }
  static std::string text(qzrStockBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  // Enters price and quantity, confirms with OK and waits for the order's answer.
  void order(qzrStockBuySellView& form, const std::string& price, const std::string& volume) {
    form.qzrTradeView()->setEditorText(price, std::nullopt, kQzrOrderPrice, false);
    form.qzrTradeView()->setEditorText(volume, std::nullopt, kQzrOrderVolume, false);
    const std::size_t before = count(110);
    ASSERT_TRUE(form.CheckInput());
    sys::MainLoop::shared().drain();
    EXPECT_EQ(count(110), before) << "nothing reaches the sim before OK";
    ASSERT_TRUE(answerMessage(0));
    ASSERT_TRUE(pumpUntil([&] { return count(110) > before && !shownMessage().empty(); }));
  }
  // A new day of the book, the demo customer logged in and the order form of 600000 filled;
  // nullptr when it could not be.
  std::shared_ptr<qzrStockBuySellView> freshOrderForm() {
    simulator.tradeBook().reset();
    simulator.tradeOrders().endDay();
    auto page = openAfterLogin("600000");
    auto form = page ? page->pStockBuySell() : nullptr;
    return form && filled(*form) ? form : nullptr;
  }
  // Fills a resting limit buy of 100 shares, confirms it with OK and waits until the sim booked
  // it (or only until it went out, when the sim is still answering an earlier one).
  void confirmRestingBuy(qzrStockBuySellView& form, bool booked = true) {
    const auto quote = simulator.tradeOrders().quote("600000");
    form.qzrTradeView()->setEditorText(fmt::format("{:.2f}", quote->bids.front().first - 0.10), std::nullopt,
                                       kQzrOrderPrice, false);
    form.qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume, false);
    const std::size_t before = simulator.tradeOrders().orders().size();
    ASSERT_TRUE(form.CheckInput());
    ASSERT_TRUE(answerMessage(0));
    // Booked by the sim (which logs the request only with its answer).
    if (booked) ASSERT_TRUE(pumpUntil([&] { return simulator.tradeOrders().orders().size() > before; }));
    else ASSERT_TRUE(form.isMoneyInFlight());
  }
  // Moves the virtual clock on a second at a time for `seconds`, closing every message that
  // shows; the messages in the order they showed.
  std::vector<std::string> messagesOver(int seconds) {
    std::vector<std::string> shown;
    auto collect = [&] {
      qzrtest::settle();
      while (!QZRUIMessageBox::openBoxes().empty()) {
        shown.push_back(QZRUIMessageBox::openBoxes().front()->m_nsContent());
        auto box = QZRUIMessageBox::openBoxes().front();
        box->OnButtonClick(box->ButtonOK());
        qzrtest::settle();
      }
    };
    collect();
    for (int second = 0; second < seconds; ++second) {
      sys::Clock::advance(1);
      collect();
    }
    return shown;
  }
  // The available cash for the sim's book as it stands.
  double bookedUsable() {
    const auto customer = simulator.tradeBook().customer("10880001");
    const auto frozen = customer->frozenCash.find("RMB");
    return customer->cash.at("RMB") - (frozen == customer->frozenCash.end() ? 0.0 : frozen->second);
  }
  // The available cash as the form shows it, for the sim's book as it stands.
  std::string bookedFunds() { return qzrFormatLargeNumber(fmt::format("{:.2f}", bookedUsable()), 2); }
  // The largest buy at the price (whole lots of 100 with the fee), for the sim's book as it stands.
  int64_t bookedLargest(double price) {
    return static_cast<int64_t>(std::floor(bookedUsable() / (price * 1.0003))) / 100 * 100;
  }
  // Taps 最大可买, the form's own button.
  static void tapLargest(qzrStockBuySellView& form) {
    auto button = form.qzrTradeView()->getViewWithTag(kQzrOrderLargest);
    ASSERT_TRUE(button);
    form.OnButton(*button);
  }
  static std::string shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

};

TEST_F(StockBuySellSimTest, OrdersAgainstTheBook) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.tradeOrders().endDay();
    simulator.tradeBook().reset();
    auto page = openAfterLogin("600000");
    ASSERT_TRUE(page);
    auto form = page->pStockBuySell();
    ASSERT_TRUE(form);
    ASSERT_TRUE(filled(*form));
    const auto quote = simulator.tradeOrders().quote("600000");
    ASSERT_TRUE(quote);
    EXPECT_EQ(form->CurStockName(), "浦发银行");
    EXPECT_EQ(form->ayAccount(), std::vector<std::string>{"A100000001"});
    const double cash = simulator.tradeBook().customer("10880001")->cash.at("RMB");
    const double ask1 = quote->asks.front().first;
    // The first request carries no price: the largest buy is at the last price.
    const auto largest = static_cast<int64_t>(std::floor(cash / (quote->last * 1.0003))) / 100 * 100;
    EXPECT_EQ(form->ayStockNum(), std::vector<std::string>{std::to_string(largest)});
    EXPECT_EQ(text(*form, kQzrOrderPrice), fmt::format("{:.2f}", ask1));
    EXPECT_EQ(title(*form, 5002), fmt::format("{:.2f}", quote->limitUp));

    // A limit buy below the market rests with its cash frozen.
    const double low = quote->bids.front().first - 0.10;
    order(*form, fmt::format("{:.2f}", low), "1000");
    EXPECT_EQ(shownMessage(), "委托已提交，合同号:1");
    answerMessage(0);
    const auto resting = simulator.tradeOrders().order("1");
    ASSERT_TRUE(resting);
    EXPECT_EQ(resting->state, "已报");
    EXPECT_EQ(resting->shareholder, "A100000001");
    EXPECT_EQ(resting->quantity, 1000);
    EXPECT_NEAR(resting->price, low, 1e-9) << "the order carries what the confirmation showed";
    const double frozen = simulator.tradeBook().customer("10880001")->frozenCash.at("RMB");
    EXPECT_GT(frozen, low * 1000);
    EXPECT_EQ(form->CurStockCode(), "") << "the order answer clears the form";

    // The next stock information has less cash and a smaller largest quantity.
    form->setStockCode("600000");
    ASSERT_TRUE(filled(*form));
    const auto smaller = static_cast<int64_t>(std::floor((cash - frozen) / (quote->last * 1.0003))) / 100 * 100;
    EXPECT_EQ(form->ayStockNum(), std::vector<std::string>{std::to_string(smaller)});

    // A refresh tick renews the quote buttons only.
    const std::string newLast = fmt::format("{:.2f}", quote->last + 0.05);
    simulator.tradeOrders().setLastPrice("600000", quote->last + 0.05);
    comm->OnRequestData(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return title(*form, kQzrOrderLastPrice) == newLast; }));
    EXPECT_EQ(form->ayStockNum(), std::vector<std::string>{std::to_string(smaller)});
    if (pad) {
      shot("order_buy_tablet.png");
    } else {
      shot("order_buy_phone.png");
    }

    // A marketable buy fills at once and the holding grows.
    form->ClearData();
    form->setStockCode("600000");
    ASSERT_TRUE(filled(*form));
    const auto moved = simulator.tradeOrders().quote("600000");
    order(*form, fmt::format("{:.2f}", moved->asks.front().first), "200");
    EXPECT_EQ(shownMessage(), "委托已提交，合同号:2");
    answerMessage(0);
    const auto filledOrder = simulator.tradeOrders().order("2");
    ASSERT_TRUE(filledOrder);
    EXPECT_EQ(filledOrder->state, "已成");
    int64_t held = 0;
    const auto customer = simulator.tradeBook().customer("10880001");
    for (const auto& h : customer->holdings)
      if (h.code == "600000") held = h.quantity;
    EXPECT_EQ(held, 1200);
    simulator.tradeOrders().setLastPrice("600000", 0);
  }
}

TEST_F(StockBuySellSimTest, SellBeyondTheSellableSharesGetsTheSimsRefusal) {
  simulator.tradeBook().reset();
  simulator.tradeOrders().endDay();
  auto buyPage = openAfterLogin("600000");
  ASSERT_TRUE(buyPage);
  buyPage->pushQHView();
  sys::MainLoop::shared().drain();
  auto page = shownPagesOf<qzrUIStockBuySellViewController>().back();
  ASSERT_FALSE(page->bBuyFlag());
  auto form = page->pStockBuySell();
  ASSERT_TRUE(form);
  ASSERT_TRUE(filled(*form));
  EXPECT_EQ(form->ayStockNum(), std::vector<std::string>{"1000"});
  order(*form, fmt::format("{:.2f}", simulator.tradeOrders().quote("600000")->bids.front().first), "1100");
  EXPECT_EQ(shownMessage(), "可卖数量不足，可卖1000股");
  answerMessage(0);
  EXPECT_TRUE(simulator.tradeOrders().orders().empty());
  shot("order_sell_phone.png");
  form->ClearData();
  form->setStockCode("600000");
  ASSERT_TRUE(filled(*form));
  form->qzrTradeView()->setEditorText("500", std::nullopt, kQzrOrderVolume, false);
  ASSERT_TRUE(form->CheckInput());
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  shot("order_confirm_phone.png");
  answerMessage(1);
}

// The price field left by a tap on the form beside its fields, as a customer puts the keyboard
// away (a tap that closes every control's keyboard, so the field reports its focus going
// several times): a new usable price asks for the stock information once, for that price; the
// same price left again asks nothing; an emptied price asks nothing and blanks the largest
// quantity, which no longer stands for a price; a price typed again asks once more.
TEST_F(StockBuySellSimTest, LeavingThePriceFieldAsksOnceForANewPrice) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    auto form = freshOrderForm();
    ASSERT_TRUE(form);
    qzrUIVCBaseView& fields = *form->qzrTradeView();
    ASSERT_NE(text(*form, kQzrOrderPrice), "6.88");
    const struct {
      const char* what;
      const char* typed;
      std::size_t asks;
      bool largest;  // a largest quantity shown after
    } cases[] = {
        {"a new price", "\b\b\b\b\b\b\b\b6.88", 1, true},
        {"the same price left again", "", 0, true},
        {"the price emptied", "\b\b\b\b\b\b\b\b", 0, false},
        {"the price typed again", "6.88", 1, true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto price = fields.getViewWithTag(kQzrOrderPrice);
      auto name = fields.getViewWithTag(kQzrOrderName);
      ASSERT_TRUE(price && name);
      const std::size_t asked = requestsOf(150).size();
      // The keyboard put away by a tap on the stock's name, beside the fields.
      ASSERT_TRUE(editThenTapBeside(*price, c.typed, *name));
      // Every request the tap sent has reached the simulator and been answered.
      qzrtest::settle();
      const auto requests = requestsOf(150);
      EXPECT_EQ(requests.size(), asked + c.asks) << "stock-information requests for one tap";
      if (c.asks > 0 && requests.size() > asked) EXPECT_EQ(requests.back().request.field("PRICE"), "6.88");
      EXPECT_EQ(!title(*form, kQzrOrderLargest).empty(), c.largest) << title(*form, kQzrOrderLargest);
    }
  }
}

// The stock information (150) is asked once for what the customer does once. The answer fills
// the empty price field, and its figures stand for that price: a tap beside the fields (which
// puts every keyboard of the form away, the price field reporting its focus going each time)
// asks nothing, whether the keyboard was up or down, and 刷新 (the tablet's trade tool bar; the
// phone's form has none) asks once. Each case starts from the page the stock's 买入 opens or from
// a code the customer typed, the answer having filled the price. The control: a price the
// customer typed, left by a tap beside the fields, is asked for once with that price, and 刷新
// asks once more with it.
TEST_F(StockBuySellSimTest, ATapBesideOrRefreshAsksTheStockInformationAtMostOnce) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    ASSERT_TRUE(freshOrderForm());
    // The stock-information requests of the form's own (numbered) asking, by the price they
    // carry; the refresh tick's carry the number 0 and ask for the quote only.
    const auto asked = [&] {
      std::vector<std::string> prices;
      for (const auto& record : requestsOf(150))
        if (qzrReqnoNumber(record.request.field("Reqno")) != 0) prices.push_back(record.request.field("PRICE"));
      return prices;
    };
    std::shared_ptr<qzrStockBuySellView> form;
    const auto field = [&](int64_t tag) { return form->qzrTradeView()->getViewWithTag(tag); };
    const auto typeInto = [&](int64_t tag, const std::string& typed) {
      auto view = field(tag);
      ASSERT_TRUE(view && ui::EventInjector::tapView(*view)) << "field " << tag << " takes the tap";
      sys::MainLoop::shared().drain();
      ASSERT_TRUE(ui::EventInjector::typeText(std::string(text(*form, tag).size(), '\b') + typed));
      sys::MainLoop::shared().drain();
    };
    const auto tapBeside = [&] {
      auto name = field(kQzrOrderName);
      ASSERT_TRUE(name);
      const gfx::Rect rect = name->convertRectTo(name->bounds(), nullptr);
      ASSERT_TRUE(ui::EventInjector::tapPoint({rect.midX(), rect.midY()}));
    };
    const auto tapRefresh = [&] {
      ui::Button* refresh = nullptr;
      for (ui::Button* button : buttonsTitled(*form, "刷新"))
        if (ui::EventInjector::viewTakesTap(*button)) refresh = button;
      ASSERT_TRUE(refresh && ui::EventInjector::tapView(*refresh)) << "刷新 takes the tap";
    };
    // The page as the stock's 买入 opens it, the answer filled in.
    const auto fromStockPage = [&] {
      auto stock = qzrStockInfo::create();
      stock->setStockCode("600000");
      stock->setStockType(4353);
      QZRUIBaseVCMsg::OnMsg(3803, sys::Param(stock));
      sys::MainLoop::shared().drain();
      auto pages = shownPagesOf<qzrUIStockBuySellViewController>();
      ASSERT_FALSE(pages.empty());
      form = pages.back()->pStockBuySell();
      ASSERT_TRUE(form && filled(*form));
    };
    // The customer types the code on the page shown.
    const auto typedCode = [&] {
      form = shownPagesOf<qzrUIStockBuySellViewController>().back()->pStockBuySell();
      typeInto(kQzrOrderCode, "600000");
      ASSERT_TRUE(filled(*form));
    };
    const auto quantityTyped = [&] { typeInto(kQzrOrderVolume, "100"); };
    const auto priceTyped = [&] { typeInto(kQzrOrderPrice, "6.88"); };
    struct Case {
      const char* what;
      bool tablet;  // 刷新 is the tablet's
      std::function<void()> open;
      std::vector<std::function<void()>> taps;
      std::vector<std::string> prices;  // asked for, in order; "" the one the answer filled
    };
    const Case cases[] = {
        {"刷新 on the page the stock opened", true, fromStockPage, {tapRefresh}, {""}},
        {"刷新 after typing the code", true, typedCode, {tapRefresh}, {""}},
        {"a tap beside on the page the stock opened", false, fromStockPage, {tapBeside}, {}},
        {"a tap beside after typing the code", false, typedCode, {tapBeside}, {}},
        {"the quantity typed, then a tap beside", false, fromStockPage, {quantityTyped, tapBeside}, {}},
        {"the quantity typed, a tap beside, then 刷新", true, fromStockPage, {quantityTyped, tapBeside, tapRefresh}, {""}},
        {"a typed price, left by a tap beside", false, fromStockPage, {priceTyped, tapBeside}, {"6.88"}},
        {"a typed price, a tap beside, then 刷新", true, fromStockPage, {priceTyped, tapBeside, tapRefresh}, {"6.88", "6.88"}},
    };
    for (const Case& c : cases) {
      if (c.tablet && !pad) continue;
      SCOPED_TRACE(c.what);
      ASSERT_NO_FATAL_FAILURE(c.open());
      qzrtest::settle();
      const std::string filledPrice = text(*form, kQzrOrderPrice);
      ASSERT_FALSE(filledPrice.empty()) << "the answer filled the price";
      const std::size_t before = asked().size();
      for (const auto& tap : c.taps) {
        ASSERT_NO_FATAL_FAILURE(tap());
        sys::MainLoop::shared().drain();
        qzrtest::settle();
      }
      std::vector<std::string> expected;
      for (const auto& price : c.prices) expected.push_back(price.empty() ? filledPrice : price);
      const auto prices = asked();
      EXPECT_EQ(std::vector<std::string>(prices.begin() + static_cast<std::ptrdiff_t>(std::min(before, prices.size())), prices.end()), expected)
          << "the prices asked for";
    }
  }
}

TEST_F(StockBuySellSimTest, ReverseRepurchaseLendsCashThroughTheRepoForm) {
  simulator.tradeBook().reset();
  simulator.tradeOrders().endDay();
  ASSERT_TRUE(openAfterLogin("600000"));
  auto repo = qzrStockInfo::create();
  repo->setStockCode("204001");
  repo->setStockType(4355);
  QZRUIBaseVCMsg::OnMsg(12319, sys::Param(repo));
  sys::MainLoop::shared().drain();
  auto page = shownPagesOf<qzrUIStockBuySellViewController>().back();
  auto form = page->pStockBuySell();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->nMsgType(), 12319);
  ASSERT_TRUE(filled(*form));
  EXPECT_EQ(form->CurStockName(), "GC001");
  EXPECT_EQ(form->nDotValid(), 3);
  EXPECT_EQ(form->ayStockNum(), std::vector<std::string>{"990"});
  const auto quote = simulator.tradeOrders().quote("204001");
  order(*form, fmt::format("{:.3f}", quote->bids.front().first), "100");
  EXPECT_EQ(shownMessage(), "委托已提交，合同号:1");
  answerMessage(0);
  const auto lent = simulator.tradeOrders().order("1");
  ASSERT_TRUE(lent);
  EXPECT_TRUE(lent->repo);
  EXPECT_EQ(lent->direction, 'S');
  EXPECT_EQ(lent->state, "已成");
  EXPECT_NEAR(simulator.tradeBook().customer("10880001")->cash.at("RMB"), 100000.0 - 10000.0 - 0.1, 1e-6);
}

// The first order's answer held 36 s: at 30 s its outcome is told unknown, the customer
// confirms the same order again, and the first order's late answer still shows, then the
// second's; each confirmation sent one request. An answer with nothing to read (its header
// only) for the first order, arriving after the second went out, is not its answer: the real
// one (合同号) is still taken and shown.
TEST_F(StockBuySellSimTest, ALateOrderAnswerShowsAfterALaterOrder) {
  for (bool emptyAnswerFirst : {false, true}) {
    SCOPED_TRACE(emptyAnswerFirst ? "an empty answer comes first" : "the answer alone");
    auto form = freshOrderForm();
    ASSERT_TRUE(form);
    const std::size_t orders = count(110);
    simulator.tradeBook().setAnswerDelay(36, 110);
    const std::string unknown = qzrMoneyTextsOf(qzrMoneyKind::Order).unknown;
    confirmRestingBuy(*form);
    ASSERT_TRUE(form->moneyRequest());
    const int32_t first = form->moneyRequest()->number();
    EXPECT_EQ(messagesOver(30), std::vector<std::string>{unknown});
    // The sim takes the second order once the first one's answer is out.
    confirmRestingBuy(*form, false);
    if (emptyAnswerFirst) {
      const std::string reqno = qzrMakeReqno(*form, first);
      auto buffer = qzrtest::QuoteLinkDouble::answerBuffer(110, {{"Reqno", reqno}}, reqno, comm->ntranstype());
      ASSERT_TRUE(buffer);
      qzrtest::QuoteLinkDouble::deliver(*comm, std::make_shared<const std::string>(*buffer));
      EXPECT_EQ(messagesOver(1), std::vector<std::string>{}) << "nothing to read, nothing said";
    }
    EXPECT_EQ(messagesOver(6), std::vector<std::string>{"委托已提交，合同号:1"}) << "the first order's late answer";
    EXPECT_EQ(messagesOver(40), (std::vector<std::string>{unknown, "委托已提交，合同号:2"}));
    EXPECT_EQ(count(110), orders + 2) << "one request per confirmation";
    simulator.tradeBook().setAnswerDelay(0, 110);
  }
}

// While an order's outcome is unknown the available cash and the most the customer can buy
// (最大可买) shown are never the figures from before it: at the time-out they show as not
// known, and 最大可买 then puts nothing into the quantity; the server's figures, asked again
// once the link is back after a lost answer, are shown when they come even though the
// customer's next order went out before them and took a newer request number, and 最大可买
// then puts the server's figure into the quantity.
TEST_F(StockBuySellSimTest, TheFundsShownWhileAnOutcomeIsUnknownAreNeverThoseFromBeforeTheOrder) {
  const std::string unknown = qzrMoneyTextsOf(qzrMoneyKind::Order).unknown;
  {
    SCOPED_TRACE("the answer held past the time-out");
    auto form = freshOrderForm();
    ASSERT_TRUE(form);
    const std::string before = title(*form, kQzrOrderFunds);
    const std::string largestBefore = title(*form, kQzrOrderLargest);
    ASSERT_EQ(before, bookedFunds());
    simulator.tradeBook().setAnswerDelay(36, 110);
    confirmRestingBuy(*form);
    EXPECT_EQ(messagesOver(30), std::vector<std::string>{unknown});
    for (int second = 30; second < 40; ++second) {
      EXPECT_NE(title(*form, kQzrOrderFunds), before) << "at " << second << " s";
      EXPECT_NE(title(*form, kQzrOrderLargest), largestBefore) << "at " << second << " s";
      messagesOver(1);
    }
    simulator.tradeBook().setAnswerDelay(0, 110);
  }
  {
    SCOPED_TRACE("the answer lost, the refresh answered after the next order went out");
    auto form = freshOrderForm();
    ASSERT_TRUE(form);
    const std::string before = title(*form, kQzrOrderFunds);
    const std::size_t orders = count(110);
    // The refresh's answer comes 10 s after it is asked, however soon the link is back.
    simulator.tradeBook().setAnswerDelay(10, 150);
    const std::size_t asked = count(150);
    simulator.faults().setForRole(sim::Role::Trade, {sim::Fault::Lost, 1, 110});
    confirmRestingBuy(*form);
    ASSERT_TRUE(pumpUntil([&] { return shownMessage() == unknown; })) << shownMessage();
    EXPECT_EQ(title(*form, kQzrOrderFunds), kQzrFigureNotKnown);
    EXPECT_EQ(title(*form, kQzrOrderLargest), kQzrFigureNotKnown);
    answerMessage(0);
    const std::string volume = text(*form, kQzrOrderVolume);
    tapLargest(*form);
    EXPECT_EQ(text(*form, kQzrOrderVolume), volume) << "最大可买 not known: the quantity stays";
    const std::string afterFirst = bookedFunds();
    ASSERT_NE(afterFirst, before) << "the first order was booked";
    // The second order's answer comes 10 s after the refresh's (within its 30 s).
    simulator.tradeBook().setAnswerDelay(10, 110);
    ASSERT_TRUE(tradeLinkBack([&] {
      return form->moneyRequest() && form->moneyRequest()->state() == qzrMoneyRequest::State::Done;
    })) << "the link back, the first order let go";
    confirmRestingBuy(*form, false);
    EXPECT_EQ(title(*form, kQzrOrderFunds), kQzrFigureNotKnown) << "not known until the server's figure";
    EXPECT_EQ(title(*form, kQzrOrderLargest), kQzrFigureNotKnown) << "not known until the server's figure";
    // The refresh asked the largest buy at the price in the form; the server figures it from
    // the cash the first order left.
    const int64_t largestAfterFirst = bookedLargest(std::atof(text(*form, kQzrOrderPrice).c_str()));
    ASSERT_TRUE(answeredWithin(150, asked, 15)) << "the refresh answered";
    qzrtest::settle();
    EXPECT_EQ(title(*form, kQzrOrderFunds), afterFirst) << "the server's figure after the first order";
    EXPECT_EQ(title(*form, kQzrOrderLargest), qzrFormatLargeNumber(std::to_string(largestAfterFirst), 2));
    tapLargest(*form);
    EXPECT_EQ(text(*form, kQzrOrderVolume), std::to_string(largestAfterFirst)) << "最大可买 into the quantity";
    EXPECT_TRUE(form->isMoneyInFlight()) << "the second order still awaits its answer";
    EXPECT_EQ(messagesOver(12), std::vector<std::string>{"委托已提交，合同号:2"});
    EXPECT_EQ(count(110), orders + 2) << "one request per confirmation";
    simulator.tradeBook().setAnswerDelay(0, 150);
    simulator.tradeBook().setAnswerDelay(0, 110);
  }
}

// The order's answer held past the time-out: at the unknown outcome the form asks its figures
// again at once, and the link goes (the client lets it go) before that answer came. Until the
// link is back the figures show as not known; once it is, the form asks once more and shows
// the server's.
TEST_F(StockBuySellSimTest, FiguresAskedAgainAtTheTimeOutAndLostWithTheLinkAreAskedOnceMoreWhenItIsBack) {
  auto form = freshOrderForm();
  ASSERT_TRUE(form);
  // The sim answers a connection's requests in turn: what the form asks at the time-out waits
  // behind the order's held answer.
  simulator.tradeBook().setAnswerDelay(36, 110);
  confirmRestingBuy(*form);
  EXPECT_EQ(messagesOver(30), std::vector<std::string>{qzrMoneyTextsOf(qzrMoneyKind::Order).unknown});
  qzrMoblieStockComm::freeAllInstanceSocket();
  messagesOver(10);
  EXPECT_EQ(title(*form, kQzrOrderFunds), kQzrFigureNotKnown) << "not known while the link is away";
  EXPECT_EQ(title(*form, kQzrOrderLargest), kQzrFigureNotKnown);
  qzrMoblieStockComm::getAllInstance();
  ASSERT_TRUE(pumpUntil([&] {
    auto link = comm->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  }));
  qzrtest::settle();
  EXPECT_EQ(title(*form, kQzrOrderFunds), bookedFunds()) << "asked once more once the link is back";
  EXPECT_EQ(title(*form, kQzrOrderLargest),
            qzrFormatLargeNumber(std::to_string(bookedLargest(std::atof(text(*form, kQzrOrderPrice).c_str()))), 2));
  EXPECT_EQ(simulator.tradeOrders().orders().size(), 1u) << "one order";
  simulator.tradeBook().setAnswerDelay(0, 110);
}

// An order in flight when the client lets its links go (in the background, or the network
// reported off) past its time-out: the loss is told as an unknown outcome, and once the links
// are back the form asks again and shows the cash the booked order left.
TEST_F(StockBuySellSimTest, TheFundsShownAfterAnOutcomeLostInTheBackgroundAreTheServersCurrentOnes) {
  auto form = freshOrderForm();
  ASSERT_TRUE(form);
  const std::string before = title(*form, kQzrOrderFunds);
  EXPECT_EQ(before, bookedFunds());
  simulator.tradeBook().setAnswerDelay(36, 110);
  confirmRestingBuy(*form);
  qzrMoblieStockComm::freeAllInstanceSocket();
  EXPECT_EQ(messagesOver(31), std::vector<std::string>{qzrMoneyTextsOf(qzrMoneyKind::Order).unknown});
  ASSERT_TRUE(simulator.tradeOrders().order("1")) << "the order was booked";
  ASSERT_NE(bookedFunds(), before);
  const std::size_t asked = count(150);
  qzrMoblieStockComm::getAllInstance();
  ASSERT_TRUE(pumpUntil([&] {
    auto link = comm->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  }));
  qzrtest::settle();
  EXPECT_GT(count(150), asked) << "asked again once the link is open";
  EXPECT_EQ(title(*form, kQzrOrderFunds), bookedFunds());
  EXPECT_EQ(simulator.tradeOrders().orders().size(), 1u);
  simulator.tradeBook().setAnswerDelay(0, 110);
}

// The back end restarts and knows the trading login no more: the form's next request is
// refused as a login that has ended, and the customer is told why before the login page
// comes back.
TEST_F(StockBuySellSimTest, ALoginLostWhenTheBackEndRestartsIsExplained) {
  auto form = freshOrderForm();
  ASSERT_TRUE(form);
  simulator.stopRole(sim::Role::Trade);
  simulator.tradeBook().reset();
  ASSERT_TRUE(simulator.restartRole(sim::Role::Trade));
  comm->dataSocket()->onDisReconnect();
  auto open = [&] {
    auto link = comm->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  };
  for (int step = 0; step < 60 && !open(); ++step) {
    sys::Clock::advance(1);
    qzrtest::settle();
  }
  ASSERT_TRUE(open());
  while (answerMessage(0)) qzrtest::settle();
  form->setStockCode("600036");
  EXPECT_EQ(messagesOver(1), std::vector<std::string>{"交易登录已失效,请重新登录"});
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_FALSE(qzrJYLoginInfo::HaveLoginAccount());
  EXPECT_FALSE(shownPagesOf<qzrUITradeLogindViewController>().empty()) << "the login page is back";
}

}  // namespace

