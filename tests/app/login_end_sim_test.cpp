// A trading login the server ends, as a customer meets it in the whole client against qzr-sim
// on phone and tablet (where the trading tab keeps its forms): the back end restarts (it knows
// the login no more), or it ends the login with each of the four login-ending numbers.
// Whatever hears it first (an order form's refresh tick, an order, a margin or fund list's
// query) ends the login once: one message,
// with the server's reason, that stays in front of the login page the client returns to (on a
// tablet one alert, never a second over the login pop-over); the refresh ticks stop; the
// client counts itself logged out, and the entry asked again shows the login.
#include <cstddef>
#include <functional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/clock.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/keyboard.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "trade/qzr_money_request.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using apptest::ClientSimTest;

// The order form's + beside the quantity (100 shares more).
constexpr int64_t kQuantityUp = 9001;

// How the back end ends the login, and what it says: of the trading login, or of the credit
// login on a screen behind it.
struct Ending {
  const char* name;
  int errorNo;  // 0: the trading role restarts with an empty book of logins
  const char* said;
  const char* saidOfCredit;
};

const Ending kEndings[] = {
    {"restart", 0, "交易登录已失效,请重新登录", "融资融券登录已失效,请重新登录"},
    {"-207001", -207001, "交易登录已被结束,请重新登录", "融资融券登录已被结束,请重新登录"},
    {"-204009", -204009, "交易登录已被结束,请重新登录", "融资融券登录已被结束,请重新登录"},
    {"-204007", -204007, "交易登录已被结束,请重新登录", "融资融券登录已被结束,请重新登录"},
    {"-204001", -204001, "交易登录已被结束,请重新登录", "融资融券登录已被结束,请重新登录"},
};

class LoginEndSimTest : public ClientSimTest {
public:
  // The requests of an action the simulator received.
  std::size_t sent(int action) const { return requestCount(action); }

  // Where the end is heard: the page a menu entry opens (with a stock for the order forms),
  // what the customer does there before the end, and after it.
  struct Screen {
    const char* name;
    int64_t id;
    const char* stock;  // handed to the page, as the quote page's 买入 does; nullptr: none
    bool credit;        // behind the credit login
    // Before the end, on the open page (a code typed); may be empty.
    std::function<void(LoginEndSimTest&)> before;
    // After the end: what the customer does that makes the client ask the server (nothing
    // for a form that refreshes on the tick, an order confirmed); may be empty.
    std::function<void(LoginEndSimTest&)> after;
    // The page is left before the end and opened after it (its query asks the server).
    bool opensAfterTheEnd = false;
    // Whether the restart is one of its endings.
    bool restarts = true;
  };

protected:

  // The form's own send control: its order row's button on a phone, the trade tool bar's OK
  // on a tablet.
  static ui::View* sendControl(qzrStockBuySellView& form) {
    if (auto* row = form.qzrTradeView()->getViewWithTag(kQzrOrderSend).get(); row && tappable(*row)) return row;
    if (auto bar = form.pTradeToolBar())
      for (const auto& button : bar->buttons())
        if (button && button->tag() == 6801 && tappable(*button)) return button;
    return nullptr;
  }
  // Opens the screen as a customer does: on a tablet a function of the trading tab from its
  // list (the code typed into the order form), any other page by its menu entry's message.
  void open(const Screen& screen) {
    if (tablet() && !qzrUITradeViewController_iPad::ContentClassFor(screen.id).empty()) {
      auto page = tradePage();
      ASSERT_TRUE(page) << "the trading tab";
      page->DealWithMenu(screen.id, "", std::nullopt);
      settle();
      if (screen.stock) {
        auto* form = shownOrderForm();
        ASSERT_TRUE(form) << "the trading tab's order form";
        typeInto(*form, kQzrOrderCode, screen.stock);
      }
      return;
    }
    sys::Param w;
    if (screen.stock) {
      // Kept: the message holds it weakly, also while a login gate holds the message.
      stock_ = qzrStockInfo::create();
      stock_->setStockCode(screen.stock);
      stock_->setStockType(4353);
      w = sys::Param(stock_);
    }
    QZRUIBaseVCMsg::OnMsg(screen.id, w);
    settle();
  }
  // The page of the screen opened and its logins filled in.
  void openLoggedIn(const Screen& screen) {
    goHome();
    open(screen);
    if (passLogins()) {
      goHome();
      open(screen);
    }
    closeAlerts();
  }
  void endLogin(const Ending& ending, bool credit) {
    if (ending.errorNo == 0) {
      const auto before = simulator.connections(sim::Role::Trade);
      const sim::ConnectionId last = before.empty() ? 0 : before.back();
      simulator.stopRole(sim::Role::Trade);
      simulator.tradeBook().reset();
      ASSERT_TRUE(simulator.restartRole(sim::Role::Trade));
      // The client notices the drop and connects again by itself: at once after the first
      // failure, after the link's fail-over wait after another. The link open on a connection
      // made after the restart (the old one can still read as open until its end is seen).
      auto comm = qzrMoblieStockComm::getShareInstance();
      auto state = [&] {
        auto link = comm->dataSocket();
        return link ? link->sessionflag() : 0u;
      };
      auto reconnected = [&] {
        const auto now = simulator.connections(sim::Role::Trade);
        return !now.empty() && now.back() > last && state() == kQzrLinkOpen;
      };
      const double until = sys::Clock::now() + 60;
      while (!reconnected() && sys::Clock::now() < until) {
        settle(0.1);
        qzrtest::settle();
      }
      ASSERT_TRUE(reconnected()) << "the trading link open on a new connection within a minute of its time; link state "
                                 << state() << ", trade connections " << simulator.connections(sim::Role::Trade).size();
      return;
    }
    simulator.tradeBook().endLogin(credit ? apptest::kClientCreditAccount : apptest::kClientStockAccount,
                                   ending.errorNo);
  }
  // Lets the seconds pass one by one, each only once what was under way has happened (the
  // simulator's answers too), as slow as the machine is.
  static void passSeconds(int seconds) {
    for (int second = 0; second < seconds; ++second) {
      settle(1);
      qzrtest::settle();
    }
  }
  static std::size_t messagesOpen() { return QZRUIMessageBox::openBoxes().size() + ui::Alerts::visible().size(); }
  // Whether the message on top is in front of everything else on the screen: a tablet's
  // alerts are; a phone's box is when nothing of its window lies over it.
  bool messageInFront() const {
    if (tablet()) return ui::Alerts::top() != nullptr;
    if (QZRUIMessageBox::openBoxes().empty()) return false;
    const auto& box = QZRUIMessageBox::openBoxes().back();
    ui::View* window = box->superview();
    return window && !window->subviews().empty() && window->subviews().back() == box;
  }
  // The request numbers of the stock-information requests (the refresh ticks among them) in
  // the trading role's log: each carries its time, so a later request adds one.
  std::set<std::string> stockInfoAsked() const {
    std::set<std::string> asked;
    for (const auto& record : simulator.requests())
      if (record.request.role == sim::Role::Trade && (record.request.action == 150 || record.request.action == 151))
        asked.insert(record.request.reqno);
    return asked;
  }
  std::shared_ptr<qzrStockInfo> stock_;
  uint64_t loginOf(const Screen& screen) const { return screen.credit ? kQzrLoginMargin : kQzrLoginStock; }

  // One screen with one ending: the customer reads the one message slowly (it stays open 30
  // s), then closes it; nothing more shows and nothing more is asked for another 30 s.
  void endsOnce(const Screen& screen, const Ending& ending) {
    openLoggedIn(screen);
    ASSERT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(loginOf(screen))) << "logged in";
    ASSERT_FALSE(messageShown()) << shownMessage();
    if (screen.before) screen.before(*this);
    if (screen.opensAfterTheEnd) goHome();
    qzrtest::settle();
    endLogin(ending, screen.credit);
    if (screen.opensAfterTheEnd) open(screen);
    if (screen.after) screen.after(*this);
    passSeconds(30);
    EXPECT_EQ(messagesOpen(), 1u) << "one message, shown: " << shownMessage();
    EXPECT_EQ(shownMessage(), screen.credit ? ending.saidOfCredit : ending.said);
    EXPECT_TRUE(messageInFront()) << "readable in front of the login page";
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(loginOf(screen))) << "counted logged out";
    EXPECT_TRUE(shownPage<qzrUITradeLogindViewController>()) << "the login page came back";
    closeAlerts();
    const std::set<std::string> asked = stockInfoAsked();
    passSeconds(30);
    EXPECT_FALSE(messageShown()) << "nothing more: " << shownMessage();
    for (const std::string& reqno : stockInfoAsked()) EXPECT_TRUE(asked.contains(reqno)) << "a refresh after the end: " << reqno;
    // The entry asked again asks for the login first.
    goHome();
    QZRUIBaseVCMsg::OnMsg(screen.id);
    settle();
    EXPECT_TRUE(shownPage<qzrUITradeLogindViewController>()) << "the login asked for";
    goHome();
  }
  static const std::vector<Screen>& screens();
  static const Screen& screen(std::string_view name);
  void endsOnceForEveryEnding(const Screen& screen) {
    for (const Ending& ending : kEndings) {
      if (ending.errorNo == 0 && !screen.restarts) continue;
      SCOPED_TRACE(std::string(screen.name) + ", " + ending.name);
      endsOnce(screen, ending);
      if (HasFatalFailure()) return;
    }
  }
};

// The screens where the end is heard, one test each (a test's client runs them for every
// ending).
const std::vector<LoginEndSimTest::Screen>& LoginEndSimTest::screens() {
  static const std::vector<Screen> screens = {
      {"stock order form, refresh tick", 3803, "600000", false, {}, {}},
      {"third-board order form, refresh tick",
       3901,
       nullptr,
       false,
       [](LoginEndSimTest&) {
         auto* form = shownOrderForm();
         ASSERT_TRUE(form);
         typeInto(*form, kQzrOrderCode, "830800");
       },
       {}},
      // The back end ends the login while the order's confirmation is open; its OK sends it.
      {"stock order, its answer",
       3803,
       "600000",
       false,
       [](LoginEndSimTest&) {
         auto* form = shownOrderForm();
         ASSERT_TRUE(form);
         // 100 shares more by the quantity's +, which leaves no keyboard over the tablet's tool
         // bar (the trading tab's form keeps what an earlier order left).
         auto plus = form->qzrTradeView()->getViewWithTag(kQuantityUp);
         ASSERT_TRUE(plus && tappable(*plus)) << "the quantity's +";
         ui::EventInjector::tapView(*plus);
         settle(0.5);
         ASSERT_FALSE(form->qzrTradeView()->GetEidtorText(kQzrOrderVolume).value_or("").empty());
         auto* send = sendControl(*form);
         ASSERT_TRUE(send) << "the form's send";
         ui::EventInjector::tapView(*send);
         settle(0.5);
         qzrtest::settle();  // the form's refresh on leaving its fields is answered
         ASSERT_EQ(messagesOpen(), 1u) << "the confirmation alone: " << shownMessage();
       },
       [](LoginEndSimTest& test) {
         const std::size_t orders = test.sent(110);
         answerMessage(0);
         settle();
         EXPECT_EQ(test.sent(110), orders + 1) << "one order per confirmation";
       },
       false,
       // While the client connects to the restarted back end the form's refresh ticks go
       // out, and one of them hears the end first (the first row).
       false},
      {"margin list, its query", 3932, nullptr, true, {}, {}, true},
      {"fund list, its query", 4007, nullptr, false, {}, {}, true},
  };
  return screens;
}

const LoginEndSimTest::Screen& LoginEndSimTest::screen(std::string_view name) {
  for (const auto& screen : screens())
    if (screen.name == name) return screen;
  throw std::invalid_argument(std::string(name));
}

TEST_P(LoginEndSimTest, AnOrderFormsRefreshTick) { endsOnceForEveryEnding(screen("stock order form, refresh tick")); }

TEST_P(LoginEndSimTest, AThirdBoardOrderFormsRefreshTick) {
  endsOnceForEveryEnding(screen("third-board order form, refresh tick"));
}

TEST_P(LoginEndSimTest, AnOrdersAnswer) { endsOnceForEveryEnding(screen("stock order, its answer")); }

TEST_P(LoginEndSimTest, AMarginListsQuery) { endsOnceForEveryEnding(screen("margin list, its query")); }

TEST_P(LoginEndSimTest, AFundListsQuery) { endsOnceForEveryEnding(screen("fund list, its query")); }

// The customer is typing a quantity into the order form when the back end ends the login
// (on a tablet the form stays behind the login pop-over): the form's field gives the keyboard
// up, so nothing typed goes into the form behind the login; the login's own password field
// then takes the keyboard and the typing.
TEST_P(LoginEndSimTest, AFieldInEditGivesUpTheKeyboardAndTheLoginTakesTheTyping) {
  for (const Ending& ending : {kEndings[0], kEndings[2]}) {
    SCOPED_TRACE(ending.name);
    openLoggedIn(screen("stock order form, refresh tick"));
    auto* form = shownOrderForm();
    ASSERT_TRUE(form) << "the order form";
    typeInto(*form, kQzrOrderVolume, "100");
    ASSERT_TRUE(ui::Keyboard::isVisible()) << "the keyboard up for the quantity";
    const std::string quantity = form->qzrTradeView()->GetEidtorText(kQzrOrderVolume).value_or("");
    endLogin(ending, false);
    passSeconds(10);
    EXPECT_EQ(shownMessage(), ending.said);
    closeAlerts();
    EXPECT_FALSE(ui::Keyboard::isVisible()) << "the keyboard still up over the login";
    auto login = shownPage<qzrUITradeLogindViewController>();
    ASSERT_TRUE(login) << "the login page came back";
    auto table = login->pTradeLoginView()->qzrTableView();
    auto password = table->getViewWithTag(kQzrTradeLoginPassword);
    ASSERT_TRUE(password && tappable(*password)) << "the login's password field";
    ui::EventInjector::tapView(*password);
    settle(0.3);
    EXPECT_TRUE(ui::Keyboard::isVisible()) << "the keyboard up for the login's password";
    ASSERT_TRUE(ui::EventInjector::typeText("111111"));
    settle();
    EXPECT_EQ(table->GetEidtorText(kQzrTradeLoginPassword).value_or(""), "111111");
    if (auto* behind = shownOrderForm()) EXPECT_EQ(behind->qzrTradeView()->GetEidtorText(kQzrOrderVolume).value_or(""), quantity);
    goHome();
  }
}

// An order's confirmation is open when the order form's refresh tick hears that the server
// ended the login: the confirmation goes with the form, and one message tells the reason and
// that the order was not sent; the client returns to the login (on a phone the order page
// closes). Once the customer has read it, the login shows and the old confirmation never comes
// back; nothing is sent. Logged in again, the customer is where the return meant to take
// them: on a tablet the trading tab (not the first tab), on a phone the order page again. The
// order form is the stock's order page (on a tablet the pop-over the stock page's 买入 opens
// over it) and, on a tablet, the trading tab's.
TEST_P(LoginEndSimTest, AnOrdersOpenConfirmationGoesWithTheEndedLogin) {
  struct Place {
    const char* name;
    bool tradingTab;
  };
  for (const Place& place : {Place{"the order page", false}, Place{"the trading tab", true}}) {
    if (place.tradingTab && !tablet()) continue;
    SCOPED_TRACE(place.name);
    if (place.tradingTab || !tablet()) {
      openLoggedIn(screen("stock order form, refresh tick"));
    } else {
      goHome();
      ASSERT_TRUE(tradePage()) << "logged in";
      goHome();
      stock_ = qzrStockInfo::create();
      stock_->setStockCode("600000");
      stock_->setStockType(4353);
      QZRUIBaseVCMsg::OnMsg(3300, sys::Param(stock_));
      settle();
      ASSERT_TRUE(tapTitled("买入")) << "the stock page's 买入";
      settle();
    }
    closeAlerts();
    ASSERT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) << "logged in";
    auto* form = shownOrderForm();
    ASSERT_TRUE(form) << "the order form";
    auto plus = form->qzrTradeView()->getViewWithTag(kQuantityUp);
    ASSERT_TRUE(plus && tappable(*plus)) << "the quantity's +";
    ui::EventInjector::tapView(*plus);
    settle(0.5);
    auto* send = sendControl(*form);
    ASSERT_TRUE(send) << "the form's send";
    ui::EventInjector::tapView(*send);
    settle(0.5);
    qzrtest::settle();
    ASSERT_EQ(messagesOpen(), 1u) << "the confirmation alone: " << shownMessage();
    picture("login_end", std::string(place.tradingTab ? "trading_tab" : "order_page") + "_confirmation_open");
    const std::size_t orders = sent(110);
    const std::size_t lists = sent(207);

    endLogin(kEndings[1], false);
    passSeconds(10);
    EXPECT_EQ(sent(207), lists + 1) << "the login page back asks the device's account list once";
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) << "the tick heard the end";
    EXPECT_EQ(shownMessage(), std::string(kEndings[1].said) + "\n" + qzrMoneyTextsOf(qzrMoneyKind::Order).notSent);
    EXPECT_EQ(messagesOpen(), 1u) << "the end's message alone: " << shownMessage();
    EXPECT_TRUE(messageInFront()) << "readable in front of the login page";
    picture("login_end", std::string(place.tradingTab ? "trading_tab" : "order_page") + "_confirmation_ended");
    answerMessage(0);
    passSeconds(2);
    picture("login_end", std::string(place.tradingTab ? "trading_tab" : "order_page") + "_confirmation_gone");
    EXPECT_FALSE(messageShown()) << "the confirmation came back: " << shownMessage();
    EXPECT_EQ(sent(110), orders) << "nothing sent";
    ASSERT_TRUE(shownPage<qzrUITradeLogindViewController>()) << "the login";
    EXPECT_EQ(sent(207), lists + 1) << "the login shown asks nothing more";
    ASSERT_TRUE(passLogins());
    settle();
    closeAlerts();
    if (tablet())
      EXPECT_TRUE(shownPage<qzrUITradeViewController_iPad>()) << "logged in again: the trading tab";
    else
      EXPECT_TRUE(shownOrderForm()) << "logged in again: the order page";
    goHome();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LoginEndSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
