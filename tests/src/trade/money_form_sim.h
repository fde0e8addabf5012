// The forms that move money or securities against qzr-sim when the input or the link
// misbehaves: one table of troubles every such form goes through, so each form family's test
// is a table of its forms. For every trouble the form is opened and filled afresh, then:
// - an input the rules refuse: its message instead of the confirmation, nothing sent;
// and, confirmed:
// - a slow answer: a second confirmation while the first is in flight shows the busy text
//   and sends nothing; one request reaches the sim and one result shows;
// - the connection closed instead of the answer, or the request carried out and the
//   answer lost with the connection: the unknown text shows, the form asks again what the
//   request changed once the link is open, and the request is never sent again; the figures
//   the request changes show as not known until the answer asked again comes (held a few
//   seconds), then the server's;
// - the trading role stopped: the "not sent" text, the form keeps its inputs, and nothing
//   reaches the sim when it listens again;
// - the answer written twice: one result shows;
// - an answer with nothing to read (its body does not inflate, or carries no field): the form
//   keeps its inputs and stays busy until the time-out, then the unknown text shows and the
//   form asks again what the request changed; the request is never sent again; the figures
//   show as not known until the answer asked again comes (held a few seconds), then the
//   server's;
// - the client hears that the server ended the login while the confirmation is open: the
//   confirmation goes with the login, one message tells the end's reason and that the request
//   was not sent, the confirmation never shows again, nothing is sent, and the login shows;
// - the login the page trades under ends with no word of the server (its login bit cleared, as
//   a log-out does) while the confirmation is open: the client's next turn takes the
//   confirmation away and says, naming that login ("交易登录" or "融资融券登录"), that it ended
//   and the request was not sent; nothing is sent;
// - the same end, the customer's OK reaching the confirmation before that turn: nothing is
//   sent, the customer is told that the request was not sent because that login ended, in
//   words naming it, and the login follows.
//
// Header-only: include it ("src/trade/money_form_sim.h") from a test program that links
// qzr_hubtest, the trading library and qzr_sim_engine.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_message_box.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_sim_trade.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/pump.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_money_request.h"
#include "trade/qzr_trade_busy_view.h"
#include "trade/qzr_trade_login_end.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace hubtest {

// One form of a family, as a test drives it.
struct MoneyFormCase {
  std::string name;
  int action = 0;  // the request that moves money or securities
  qzrMoneyKind kind = qzrMoneyKind::Order;
  // Opens the form's page and fills the form, ready to confirm; nullptr when it could not.
  std::function<std::shared_ptr<qzrBaseTradeView>()> open;
  // What the customer taps to confirm (the form then shows its confirmation box).
  std::function<void(qzrBaseTradeView&)> confirm;
  // Whether the form still holds what the customer entered.
  std::function<bool(qzrBaseTradeView&)> filled;
  // The request the form sends to refresh what it changed once the link is back (0: none).
  int refreshAction = 0;
  // Puts an input the rules refuse into the filled form (none for a form without inputs),
  // and the message that then shows instead of the confirmation.
  std::function<void(qzrBaseTradeView&)> breakInput;
  std::string refusal;
  // The figures the form shows that the request changes (the cash, the most it can buy, an
  // amount or quantity it can repay or move), as they read now; none when it shows none.
  std::function<std::vector<std::string>(qzrBaseTradeView&)> figures;
  // The login the form's page trades under, as the customer knows it.
  std::string login = "交易登录";
};

enum class MoneyLinkTrouble {
  InputOutsideTheRules,
  SlowAnswer,
  ClosedInsteadOfAnswer,
  AnswerLostAfterBooking,
  RoleStopped,
  DoubledAnswer,
  BadInflate,
  EmptyBody,
  LoginEndedWhileConfirming,
  LoginOffWhileConfirming,
  OkAfterLoginOff
};

// The troubles on top of a fixture that derives from HubSimTradeTest (the hub's window with
// the simulator behind the trading link), so each family keeps its own fixture's helpers.
template <class Fixture>
class MoneyTroubles : public Fixture {
protected:
  std::size_t count(int action) { return sim::simCountRequests(this->simulator.requests(), action); }
  static std::size_t messagesOnScreen() { return QZRUIMessageBox::openBoxes().size() + ui::Alerts::visible().size(); }
  void closeMessages() {
    while (messagesOnScreen() > 0 && this->answerMessage(0)) sys::MainLoop::shared().drain();
  }
  static std::shared_ptr<ui::Button> tapped(long tag) {
    auto button = std::make_shared<ui::Button>();
    button->setTag(tag);
    return button;
  }
  // The customer logs in on the page the gate of the message opens (the ordinary or the credit
  // login, by `login`); the held message runs.
  bool logInThroughGateAs(int64_t id, const sys::Param& w, const std::string& account, const std::string& password,
                        uint64_t login = kQzrLoginStock) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000009");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(id, w);
    auto logins = this->template shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    sys::MainLoop::shared().drain();
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText(account, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText(password, std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!qzrtest::pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(login); })) return false;
    sys::Clock::advance(0.1);
    // The login goes on once its question for the further fund accounts is answered.
    qzrtest::pumpUntil([&] { return !form->awaitsMoreAccounts(); });
    sys::MainLoop::shared().drain();
    return true;
  }
  // Waits for what the customer is to be shown after a confirmation: until nothing is in flight
  // (on the virtual clock nothing more happens then until the test moves time), and briefly
  // after for work that lands just then. A result that is not shown fails in seconds, not
  // after the whole patience.
  static bool shownOnceSettled(const std::function<bool()>& shown) {
    if (shown()) return true;
    sys::MainLoop::shared().pumpUntilQuiet(qzrtest::kPatience);
    return qzrtest::pumpUntil(shown, 2);
  }
  bool linkOpen() {
    auto link = this->comm ? this->comm->dataSocket() : nullptr;
    return link && link->sessionflag() == kQzrLinkOpen;
  }
  // Lets the link's reconnect timers run on the virtual clock until it is open again.
  bool reopenLink() {
    for (int step = 0; step < 60 && !linkOpen(); ++step) {
      sys::Clock::advance(1);
      qzrtest::settle();
    }
    qzrtest::settle();
    return linkOpen();
  }
  static std::vector<std::string> figuresOf(const MoneyFormCase& form, qzrBaseTradeView& view) {
    return form.figures ? form.figures(view) : std::vector<std::string>();
  }
  // While the outcome is unknown every figure shows as not known, never as before.
  static void expectNotKnown(const std::vector<std::string>& figures) {
    for (std::size_t i = 0; i < figures.size(); ++i)
      EXPECT_EQ(figures[i], kQzrFigureNotKnown) << "figure " << i << " while the outcome is unknown";
  }
  // Once the answer asked again came: the server's figures.
  static void expectServers(const std::vector<std::string>& now) {
    for (std::size_t i = 0; i < now.size(); ++i)
      EXPECT_NE(now[i], kQzrFigureNotKnown) << "figure " << i << " refreshed from the server";
  }
  // The answer to what the form asks again after an unknown outcome comes this much later, so
  // that what shows until then can be seen.
  static constexpr double kRefreshDelay = 3;
  void holdRefresh(const MoneyFormCase& form, double seconds) {
    if (form.refreshAction) this->simulator.tradeBook().setAnswerDelay(seconds, form.refreshAction);
  }
  // Lets time pass a second at a time (the link's reconnect, the held answer) until the sim has
  // answered more of the form's refresh than `before`.
  bool refreshAnswered(const MoneyFormCase& form, std::size_t before) {
    return this->answeredWithin(form.refreshAction, before, 2 * kRefreshDelay + 31);
  }
  // The confirmation, then its OK.
  void confirmWithOk(const MoneyFormCase& form, qzrBaseTradeView& view) {
    form.confirm(view);
    ASSERT_GT(messagesOnScreen(), 0u) << "the confirmation";
    this->answerMessage(0);
    sys::MainLoop::shared().drain();
  }

  // Runs every trouble on the form; each from a freshly opened page. The first failure ends
  // the test's troubles (of this form and the forms after it): a form that fails one waits
  // out its patience, and would wait it out again in each trouble and form that follows.
  void runMoneyTroubles(const MoneyFormCase& form) {
    const qzrMoneyTexts texts = qzrMoneyTextsOf(form.kind);
    for (MoneyLinkTrouble trouble :
         {MoneyLinkTrouble::InputOutsideTheRules, MoneyLinkTrouble::SlowAnswer, MoneyLinkTrouble::ClosedInsteadOfAnswer,
          MoneyLinkTrouble::AnswerLostAfterBooking, MoneyLinkTrouble::RoleStopped, MoneyLinkTrouble::DoubledAnswer,
          MoneyLinkTrouble::BadInflate, MoneyLinkTrouble::EmptyBody, MoneyLinkTrouble::LoginEndedWhileConfirming,
          MoneyLinkTrouble::LoginOffWhileConfirming, MoneyLinkTrouble::OkAfterLoginOff}) {
      if (::testing::Test::HasFailure()) return;
      if (trouble == MoneyLinkTrouble::InputOutsideTheRules && !form.breakInput) continue;
      SCOPED_TRACE(form.name + ", trouble " + std::to_string(static_cast<int>(trouble)));
      this->simulator.faults().clear();
      this->simulator.tradeBook().setAnswerDelay(0, form.action);
      closeMessages();
      auto view = form.open();
      ASSERT_TRUE(view) << "opened and filled";
      closeMessages();
      const std::size_t before = count(form.action);
      switch (trouble) {
        case MoneyLinkTrouble::InputOutsideTheRules: {
          form.breakInput(*view);
          form.confirm(*view);
          EXPECT_EQ(this->shownMessage(), form.refusal) << "refused before any confirmation";
          EXPECT_EQ(messagesOnScreen(), 1u);
          closeMessages();
          qzrtest::settle();
          EXPECT_EQ(count(form.action), before) << "nothing sent";
          break;
        }
        case MoneyLinkTrouble::SlowAnswer: {
          this->simulator.tradeBook().setAnswerDelay(4, form.action);
          confirmWithOk(form, *view);
          // The sim logs a request with its answer: the client's word that it went is all
          // there is until the delay is over.
          ASSERT_TRUE(view->isMoneyInFlight());
          EXPECT_TRUE(view->viewWithTag(qzrTradeBusyView::kTag)) << "the busy state";
          // Confirmed again within the delay: the busy text, no second request.
          form.confirm(*view);
          EXPECT_EQ(this->shownMessage(), texts.busy);
          closeMessages();
          qzrtest::settle();
          sys::Clock::advance(4);
          ASSERT_TRUE(shownOnceSettled([&] { return messagesOnScreen() > 0; })) << "the result";
          qzrtest::settle();
          EXPECT_EQ(messagesOnScreen(), 1u) << "one result";
          EXPECT_FALSE(view->isMoneyInFlight());
          // A second request would have been answered by now, 4 s after the first.
          sys::Clock::advance(4);
          qzrtest::settle();
          EXPECT_EQ(count(form.action), before + 1);
          this->simulator.tradeBook().setAnswerDelay(0, form.action);
          break;
        }
        case MoneyLinkTrouble::ClosedInsteadOfAnswer:
        case MoneyLinkTrouble::AnswerLostAfterBooking: {
          const bool booked = trouble == MoneyLinkTrouble::AnswerLostAfterBooking;
          this->simulator.faults().setForRole(sim::Role::Trade, {booked ? sim::Fault::Lost : sim::Fault::Close, 1, form.action});
          const std::size_t refreshes = form.refreshAction ? count(form.refreshAction) : 0;
          holdRefresh(form, kRefreshDelay);
          confirmWithOk(form, *view);
          ASSERT_TRUE(shownOnceSettled([&] { return this->shownMessage() == texts.unknown; })) << this->shownMessage();
          EXPECT_FALSE(view->isMoneyInFlight());
          expectNotKnown(figuresOf(form, *view));
          closeMessages();
          ASSERT_TRUE(reopenLink());
          if (form.refreshAction) EXPECT_TRUE(refreshAnswered(form, refreshes)) << "asked again once the link is open";
          holdRefresh(form, 0);
          // A form that also asks on its refresh tick may have had that answered first.
          sys::Clock::advance(kRefreshDelay);
          qzrtest::settle();
          expectServers(figuresOf(form, *view));
          EXPECT_EQ(count(form.action), before + 1) << "never sent again";
          break;
        }
        case MoneyLinkTrouble::RoleStopped: {
          this->simulator.stopRole(sim::Role::Trade);
          ASSERT_TRUE(qzrtest::pumpUntil([&] { return !linkOpen(); }));
          qzrtest::settle();  // the main loop has heard of it too
          confirmWithOk(form, *view);
          EXPECT_EQ(this->shownMessage(), texts.refused);
          EXPECT_TRUE(form.filled(*view)) << "the inputs stay";
          EXPECT_FALSE(view->isMoneyInFlight());
          closeMessages();
          ASSERT_TRUE(this->simulator.restartRole(sim::Role::Trade));
          ASSERT_TRUE(reopenLink());
          qzrtest::settle();
          EXPECT_EQ(count(form.action), before) << "nothing sent later";
          break;
        }
        case MoneyLinkTrouble::DoubledAnswer: {
          this->simulator.faults().setForRole(sim::Role::Trade, {sim::Fault::Twice, 1, form.action});
          confirmWithOk(form, *view);
          ASSERT_TRUE(shownOnceSettled([&] { return messagesOnScreen() > 0; })) << "the result";
          qzrtest::settle();
          EXPECT_EQ(messagesOnScreen(), 1u) << "one result for the answer written twice";
          EXPECT_EQ(count(form.action), before + 1);
          break;
        }
        case MoneyLinkTrouble::BadInflate:
        case MoneyLinkTrouble::EmptyBody: {
          // The sim books the request either way; only its answer has nothing to read.
          const sim::SimHandler booking = this->simulator.handlerOf(form.action);
          if (trouble == MoneyLinkTrouble::BadInflate) {
            this->simulator.faults().setForRole(sim::Role::Trade, {sim::Fault::BadInflate, 1, form.action});
          } else {
            ASSERT_TRUE(booking) << "the sim answers " << form.action;
            // An empty body does not pass the link's checks; a body whose one record repeats
            // the header's reaches the form with no fields.
            this->simulator.addHandler({form.action, "empty body", [booking](const sim::SimRequest& request) {
                                          booking(request);
                                          return sim::SimAnswer().set("Reqno", "0");
                                        }});
          }
          const std::size_t refreshes = form.refreshAction ? count(form.refreshAction) : 0;
          confirmWithOk(form, *view);
          qzrtest::settle();
          if (trouble == MoneyLinkTrouble::EmptyBody) this->simulator.addHandler({form.action, "restored", booking});
          EXPECT_EQ(count(form.action), before + 1);
          EXPECT_TRUE(view->isMoneyInFlight()) << "no answer yet";
          EXPECT_TRUE(view->viewWithTag(qzrTradeBusyView::kTag)) << "the busy state";
          EXPECT_TRUE(form.filled(*view)) << "the inputs stay";
          EXPECT_EQ(messagesOnScreen(), 0u) << this->shownMessage();
          holdRefresh(form, kRefreshDelay);
          sys::Clock::advance(qzrMoneyRequest::kAnswerTimeout);
          ASSERT_TRUE(shownOnceSettled([&] { return this->shownMessage() == texts.unknown; })) << this->shownMessage();
          EXPECT_FALSE(view->isMoneyInFlight());
          expectNotKnown(figuresOf(form, *view));
          if (form.refreshAction) EXPECT_TRUE(refreshAnswered(form, refreshes)) << "asked again what the request changed";
          holdRefresh(form, 0);
          // A form that also asks on its refresh tick may have had that answered first.
          sys::Clock::advance(kRefreshDelay);
          qzrtest::settle();
          expectServers(figuresOf(form, *view));
          closeMessages();
          qzrtest::settle();
          EXPECT_EQ(count(form.action), before + 1) << "never sent again";
          break;
        }
        case MoneyLinkTrouble::LoginEndedWhileConfirming: {
          form.confirm(*view);
          ASSERT_EQ(messagesOnScreen(), 1u) << "the confirmation";
          // The page the form is on holds it, not the test: the return may close the page.
          const int64_t page = view->nMsgType();
          view.reset();
          // What the client does when an answer says the server ended the login.
          ASSERT_TRUE(qzrTradeEndLogin(page, "交易登录已被结束,请重新登录"));
          sys::Clock::advance(1);  // the return to the login
          qzrtest::settle();
          EXPECT_EQ(this->shownMessage(), "交易登录已被结束,请重新登录\n" + texts.notSent);
          EXPECT_EQ(messagesOnScreen(), 1u) << "told once, the confirmation gone";
          this->answerMessage(0);
          qzrtest::settle();
          EXPECT_EQ(messagesOnScreen(), 0u) << "the confirmation came back: " << this->shownMessage();
          sys::Clock::advance(1);
          qzrtest::settle();
          EXPECT_FALSE(this->template shownPagesOf<qzrUITradeLogindViewController>().empty()) << "the login shows";
          EXPECT_EQ(count(form.action), before) << "nothing sent";
          break;
        }
        case MoneyLinkTrouble::LoginOffWhileConfirming:
        case MoneyLinkTrouble::OkAfterLoginOff: {
          form.confirm(*view);
          ASSERT_EQ(messagesOnScreen(), 1u) << "the confirmation";
          const int64_t page = view->nMsgType();
          view.reset();
          // The login the page trades under goes off, with no word of the server.
          QZRUserInfoDeal::SetTradeLogState(0, qzrTradeLoginKindOf(page));
          if (trouble == MoneyLinkTrouble::OkAfterLoginOff) {
            // The customer's OK comes before the client's next turn.
            ASSERT_TRUE(this->answerMessage(0));
            EXPECT_EQ(this->shownMessage(), form.login + "已经退出，" + texts.notSent);
            EXPECT_EQ(messagesOnScreen(), 1u) << "told once";
            closeMessages();
            sys::Clock::advance(1);  // the return to the login
            qzrtest::settle();
            EXPECT_FALSE(this->template shownPagesOf<qzrUITradeLogindViewController>().empty()) << "the login shows";
          } else {
            // What the application object runs once a login went off (its login-state handler,
            // not part of this window).
            qzrTradeCloseFormsOfEndedLogins();
            sys::MainLoop::shared().drain();
            EXPECT_EQ(this->shownMessage(), form.login + "已经退出！\n" + texts.notSent);
            EXPECT_EQ(messagesOnScreen(), 1u) << "told once, the confirmation gone";
            closeMessages();
            qzrtest::settle();
            EXPECT_EQ(messagesOnScreen(), 0u) << "the confirmation came back: " << this->shownMessage();
          }
          EXPECT_EQ(count(form.action), before) << "nothing sent";
          break;
        }
      }
      closeMessages();
      this->simulator.faults().clear();
    }
  }
};

using MoneyFormSimTest = MoneyTroubles<HubSimTradeTest>;

}  // namespace hubtest
