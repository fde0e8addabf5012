// The in-flight rule of the trade-form base on a stand-in trading link: one order, cancel or
// transfer at a time with the busy state, its answer taken once even when the form asked
// something else meanwhile and known by requester, number and action together (another
// form numbers from 1 too), a send the link does not take said so, an answer that does not
// come said so after the time-out (on the virtual clock) with the form refreshed and free
// for the next order, and the answer of a form that has gone, or has left the link, shown
// all the same; an order refused with a login-ending number ends the login once.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_money_request.h"
#include "trade/qzr_trade_busy_view.h"
#include "trade_form_fixture.h"

namespace {

using Answer = qzrTradeAnswer;

// A form that counts what the in-flight rule asks of it.
class MoneyForm : public tradetest::RecordingTradeForm {
public:
  void OnRefresh() override { ++refreshes; }
  bool busyShown() { return viewWithTag(qzrTradeBusyView::kTag) != this && viewWithTag(qzrTradeBusyView::kTag); }
  int refreshes = 0;
};

class MoneyRequestTest : public tradetest::TradeFormTest {
protected:
  void SetUp() override {
    TradeFormTest::SetUp();
    qzrUserData::getShareClass();
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock, true);
    link = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    window = makeKeyWindow();
    form = std::make_shared<MoneyForm>();
    form->setNMsgType(3803);
    form->setFrame(gfx::Rect(0, 0, 320, 400));
    window->addSubview(form);
  }
  void TearDown() override {
    form.reset();
    link.reset();
    TradeFormTest::TearDown();
  }
  bool sendOrder() { return sendOrderFrom(*form); }
  static bool sendOrderFrom(MoneyForm& sender, qzrMoneyKind kind = qzrMoneyKind::Order, const std::string& action = "110") {
    sys::Value fields = sys::Value::object();
    fields["StockCode"] = "600000";
    return sender.SendMoneyRequest(kind, action, fields);
  }
  std::shared_ptr<MoneyForm> addForm() {
    auto made = std::make_shared<MoneyForm>();
    made->setNMsgType(3803);
    made->setFrame(gfx::Rect(0, 0, 320, 400));
    window->addSubview(made);
    return made;
  }
  static bool took(const MoneyForm& f) {
    return std::find(f.results.begin(), f.results.end(), Answer::Take) != f.results.end();
  }
  void answer(int action, const std::string& reqno, const std::string& message) {
    link->answer(static_cast<uint16_t>(action), {{"ErrorNo", "0"}, {"ErrorMessage", message}}, reqno);
    sys::MainLoop::shared().drain();
  }
  static std::string openMessage() {
    const auto& boxes = QZRUIMessageBox::openBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
  static void closeMessages() {
    while (!QZRUIMessageBox::openBoxes().empty()) {
      auto box = QZRUIMessageBox::openBoxes().back();
      box->OnButtonClick(box->ButtonOK());
    }
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<MoneyForm> form;
};

TEST_F(MoneyRequestTest, OneRequestInFlightAndItsAnswerTakenOnceWhateverTheFormAskedSince) {
  ASSERT_TRUE(sendOrder());
  const std::string orderReqno = link->sentOf("110").back().reqno();
  EXPECT_TRUE(form->isMoneyInFlight());
  EXPECT_TRUE(form->busyShown());

  // A second confirmation while the first is in flight sends nothing and says why.
  EXPECT_FALSE(sendOrder());
  EXPECT_EQ(link->count("110"), 1u);
  EXPECT_EQ(openMessage(), "委托处理中，请稍候");
  EXPECT_TRUE(form->MoneyRequestBusy());
  closeMessages();

  // The form asks something else meanwhile (a stock-information request): the order's
  // answer still counts, once.
  const std::string later = form->nextReqno();
  answer(110, orderReqno, "委托已提交，合同号:1");
  ASSERT_EQ(form->results.size(), 1u);
  EXPECT_EQ(form->results.back(), Answer::Take);
  EXPECT_FALSE(form->isMoneyInFlight());
  EXPECT_FALSE(form->busyShown());
  answer(110, orderReqno, "委托已提交，合同号:1");
  EXPECT_EQ(form->results.back(), Answer::Outdated) << "the repeated answer";

  // A numbered answer of the current request is taken once too; refresh answers always.
  answer(150, later, "");
  answer(150, later, "");
  EXPECT_EQ(form->results[form->results.size() - 2], Answer::Take);
  EXPECT_EQ(form->results.back(), Answer::Outdated);
  answer(150, qzrMakeReqno(*form, 0), "");
  answer(150, qzrMakeReqno(*form, 0), "");
  EXPECT_EQ(form->results.back(), Answer::Take);

  // The next order may go.
  EXPECT_TRUE(sendOrder());
  EXPECT_EQ(link->count("110"), 2u);
}

TEST_F(MoneyRequestTest, ASendTheLinkDoesNotTakeIsSaidAndNotWatched) {
  link->comm().setSendSink([](std::string_view, const sys::Value&) -> uint64_t { return 0; });
  EXPECT_FALSE(sendOrder());
  EXPECT_EQ(openMessage(), "网络未连接，委托未发送");
  EXPECT_FALSE(form->isMoneyInFlight());
  EXPECT_FALSE(form->busyShown());
  EXPECT_FALSE(form->moneyRequest());
}

TEST_F(MoneyRequestTest, NoAnswerWithinTheTimeOutIsAnUnknownOutcomeAndALateAnswerIsStillShown) {
  ASSERT_TRUE(sendOrder());
  const std::string reqno = link->sentOf("110").back().reqno();
  sys::Clock::advance(qzrMoneyRequest::kAnswerTimeout - 1);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(form->isMoneyInFlight());
  EXPECT_EQ(openMessage(), "");
  sys::Clock::advance(1);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(openMessage(), "委托结果未知，请查询当日委托后再操作");
  EXPECT_FALSE(form->isMoneyInFlight());
  EXPECT_FALSE(form->busyShown());
  EXPECT_EQ(form->refreshes, 1) << "what the order changed is asked again";
  EXPECT_EQ(link->count("110"), 1u) << "never sent again";
  closeMessages();

  answer(110, reqno, "委托已提交，合同号:7");
  ASSERT_FALSE(form->results.empty());
  EXPECT_EQ(form->results.back(), Answer::Take);
  answer(110, reqno, "委托已提交，合同号:7");
  EXPECT_EQ(form->results.back(), Answer::Outdated);
}

TEST_F(MoneyRequestTest, TheCustomerIsToldWhenTheFormHasGone) {
  struct Case {
    const char* name;
    bool answered;
    std::string shown;
  };
  const Case cases[] = {
      {"the answer", true, "委托已提交，合同号:3"},
      {"no answer", false, "委托结果未知，请查询当日委托后再操作"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sendOrder());
    const std::string reqno = link->sentOf("110").back().reqno();
    form->removeFromSuperview();
    form.reset();
    if (c.answered) {
      answer(110, reqno, c.shown);
    } else {
      sys::Clock::advance(qzrMoneyRequest::kAnswerTimeout);
      sys::MainLoop::shared().drain();
    }
    EXPECT_EQ(openMessage(), c.shown);
    closeMessages();
    form = std::make_shared<MoneyForm>();
    window->addSubview(form);
  }
}

// An order refused with a login-ending number, heard by its form or, the form gone, by the
// request itself: the login is ended and the reason told once, with one return to the login;
// when another answer had ended the login already, the order still tells its refusal.
TEST_F(MoneyRequestTest, AnOrderRefusedWithALoginEndingNumberEndsTheLoginOnceAndTellsItsFate) {
  struct Case {
    const char* name;
    bool formGone;
    bool loggedIn;  // the trading login before the answer
  };
  const Case cases[] = {
      {"the form hears it", false, true},
      {"the form hears it after the login ended", false, false},
      {"the form has gone", true, true},
      {"the form has gone, after the login ended", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock, true);
    ASSERT_TRUE(sendOrder());
    const std::string reqno = link->sentOf("110").back().reqno();
    // Another form heard the end while the order was out.
    if (!c.loggedIn) QZRUserInfoDeal::SetTradeLogState(0, kQzrLoginStock, true);
    if (c.formGone) {
      form->removeFromSuperview();
      form.reset();
    }
    hub.clear();
    link->answer(110, {{"ErrorNo", "-204009"}, {"ErrorMessage", "交易登录已失效,请重新登录"}}, reqno);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(openMessage(), "交易登录已失效,请重新登录");
    EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), 1u) << "told once";
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
    sys::Clock::advance(1);
    sys::MainLoop::shared().drain();
    const auto returns = std::count_if(hub.begin(), hub.end(), [](const auto& call) { return call.id == 3803; });
    EXPECT_EQ(returns, c.loggedIn ? 1 : 0) << "the return to the login, after the end this answer brought";
    closeMessages();
    if (c.formGone) form = addForm();
  }
}

// An order, cancel or transfer confirmed after the login it trades under had ended (its box
// stayed open through the end) is not sent: the customer is told it was not sent and why, and
// the client returns to the login once. The same confirmation with that login on goes out,
// whatever the other login's state.
TEST_F(MoneyRequestTest, AConfirmationAfterItsLoginEndedSendsNothingTellsWhyAndReturnsToTheLogin) {
  struct Case {
    const char* name;
    int64_t page;
    qzrMoneyKind kind;
    const char* action;
    bool stockLogin, creditLogin;
    const char* told;  // nullptr: sent
  };
  const Case cases[] = {
      {"an order, logged in", 3803, qzrMoneyKind::Order, "110", true, false, nullptr},
      {"an order after the end", 3803, qzrMoneyKind::Order, "110", false, true, "交易登录已经退出，委托未发送"},
      {"a cancel after the end", 3806, qzrMoneyKind::Cancel, "120", false, false, "交易登录已经退出，撤单未发送"},
      {"a transfer after the end", 3813, qzrMoneyKind::Transfer, "343", false, false, "交易登录已经退出，转账未发送"},
      {"a credit order, credit login on", 3922, qzrMoneyKind::Order, "400", false, true, nullptr},
      {"a credit order after the credit login ended", 3922, qzrMoneyKind::Order, "400", true, false,
       "融资融券登录已经退出，委托未发送"},
      {"a credit repayment after both logins ended", 3928, qzrMoneyKind::Repay, "421", false, false,
       "融资融券登录已经退出，还款未发送"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->removeFromSuperview();
    form = addForm();
    form->setNMsgType(c.page);
    QZRUserInfoDeal::SetTradeLogState(c.stockLogin ? 1 : 0, kQzrLoginStock, true);
    QZRUserInfoDeal::SetTradeLogState(c.creditLogin ? 1 : 0, kQzrLoginMargin, true);
    const std::size_t sent = link->count(c.action);
    hub.clear();
    EXPECT_EQ(sendOrderFrom(*form, c.kind, c.action), c.told == nullptr);
    sys::Clock::advance(1);
    sys::MainLoop::shared().drain();
    const auto returns = std::count_if(hub.begin(), hub.end(), [&](const auto& call) { return call.id == c.page; });
    if (c.told) {
      EXPECT_EQ(link->count(c.action), sent) << "nothing sent";
      EXPECT_EQ(openMessage(), c.told);
      EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
      EXPECT_FALSE(form->isMoneyInFlight());
      EXPECT_EQ(returns, 1) << "the return to the login";
    } else {
      EXPECT_EQ(link->count(c.action), sent + 1) << "sent once";
      EXPECT_EQ(openMessage(), "");
      EXPECT_EQ(returns, 0);
      answer(std::stoi(c.action), link->sentOf(c.action).back().reqno(), "");
    }
    closeMessages();
  }
}

// Two forms both number their requests from 1. While form A's order is in flight, answers
// that resemble its answer but are not it leave the order in flight, untaken and unshown:
// the order of form B with the same number and action (B takes it), an answer of A's number
// to another action, an answer of the same action to another number of A's. This holds
// whether A hears the link itself or has left it (its request then judges answers alone).
TEST_F(MoneyRequestTest, AnOrdersAnswerIsKnownByRequesterNumberAndActionTogether) {
  enum class LookAlike { OtherFormSameNumber, OtherAction, OtherNumber };
  struct Case {
    const char* name;
    LookAlike answer;
  };
  const Case cases[] = {
      {"another form's order of the same number", LookAlike::OtherFormSameNumber},
      {"the same number, another action", LookAlike::OtherAction},
      {"the same action, another number", LookAlike::OtherNumber},
  };
  for (bool listening : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (listening ? ", form on the link" : ", form off the link"));
      form->removeFromSuperview();
      form = addForm();
      auto other = addForm();
      ASSERT_TRUE(sendOrder());
      ASSERT_TRUE(sendOrderFrom(*other));
      const std::string mine = link->sentOf("110").at(link->count("110") - 2).reqno();
      const std::string theirs = link->sentOf("110").back().reqno();
      ASSERT_EQ(qzrReqnoNumber(mine), 1);
      ASSERT_EQ(qzrReqnoNumber(theirs), 1) << "both forms number from 1";
      if (!listening) {
        form->removeFromSuperview();  // kept alive, no longer on the link
        ASSERT_FALSE(form->isTradeLinkListener());
      }

      switch (c.answer) {
        case LookAlike::OtherFormSameNumber:
          answer(110, theirs, "委托已提交，合同号:B");
          EXPECT_TRUE(took(*other)) << "the other form's answer is the other form's";
          EXPECT_FALSE(other->isMoneyInFlight());
          break;
        case LookAlike::OtherAction:
          answer(111, mine, "另一个功能的应答");
          break;
        case LookAlike::OtherNumber:
          answer(110, qzrMakeReqno(*form, 2), "另一个请求号的应答");
          break;
      }
      EXPECT_TRUE(form->isMoneyInFlight()) << "the order still awaits its own answer";
      EXPECT_EQ(openMessage(), "") << "nothing shown for it";
      if (c.answer != LookAlike::OtherAction) EXPECT_FALSE(took(*form));

      // Its own answer still ends it, once.
      answer(110, mine, "委托已提交，合同号:A");
      EXPECT_FALSE(form->isMoneyInFlight());
      if (listening) {
        EXPECT_TRUE(took(*form));
        EXPECT_EQ(openMessage(), "");
      } else {
        EXPECT_EQ(openMessage(), "委托已提交，合同号:A") << "told by the request itself";
      }
      closeMessages();
      if (other->isMoneyInFlight()) answer(110, theirs, "委托已提交，合同号:B");
      EXPECT_FALSE(other->isMoneyInFlight());
      other->removeFromSuperview();
    }
  }
}

// A form taken out of its view tree but kept alive (a tablet page that swaps its left form
// holds the old one) no longer hears the link: the customer is still told what became of
// the order, by the answer's message or, without an answer, the unknown text; the form is not
// left busy, and back in a tree it takes no answer again and sends the next order.
TEST_F(MoneyRequestTest, AFormThatLeftTheLinkStillTellsTheCustomer) {
  struct Case {
    const char* name;
    bool answered;
    std::string shown;
  };
  const Case cases[] = {
      {"the answer", true, "委托已提交，合同号:5"},
      {"no answer", false, "委托结果未知，请查询当日委托后再操作"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sendOrder());
    const std::string reqno = link->sentOf("110").back().reqno();
    form->removeFromSuperview();
    ASSERT_FALSE(form->isTradeLinkListener());
    ASSERT_TRUE(form->isMoneyInFlight());
    if (c.answered) {
      answer(110, reqno, c.shown);
    } else {
      sys::Clock::advance(qzrMoneyRequest::kAnswerTimeout);
      sys::MainLoop::shared().drain();
    }
    EXPECT_EQ(openMessage(), c.shown);
    EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), 1u) << "told once";
    EXPECT_FALSE(form->isMoneyInFlight());
    EXPECT_FALSE(form->busyShown());
    EXPECT_TRUE(form->results.empty()) << "the form did not hear it";
    closeMessages();

    // Back in a tree it hears the link again: the late answer after the unknown outcome is the
    // form's to show.
    window->addSubview(form);
    if (!c.answered) {
      answer(110, reqno, "委托已提交，合同号:5");
      EXPECT_EQ(openMessage(), "") << "the form takes it, not the request";
      ASSERT_EQ(form->results.size(), 1u);
      EXPECT_EQ(form->results.back(), Answer::Take);
    }
    const std::size_t sent = link->count("110");
    EXPECT_TRUE(sendOrder()) << "the next order goes";
    EXPECT_EQ(link->count("110"), sent + 1);
    answer(110, link->sentOf("110").back().reqno(), "委托已提交，合同号:6");
    EXPECT_FALSE(form->isMoneyInFlight());
    form->results.clear();
    closeMessages();
  }
}

// After the unknown outcome of a time-out the form is not busy: a new confirmation sends a
// new order, and only that order's answer ends it (the first order's late answer, still taken
// and shown, does not).
TEST_F(MoneyRequestTest, AfterATimeOutTheNextOrderGoes) {
  ASSERT_TRUE(sendOrder());
  const std::string first = link->sentOf("110").back().reqno();
  sys::Clock::advance(qzrMoneyRequest::kAnswerTimeout);
  sys::MainLoop::shared().drain();
  ASSERT_EQ(openMessage(), "委托结果未知，请查询当日委托后再操作");
  closeMessages();

  EXPECT_FALSE(form->MoneyRequestBusy());
  EXPECT_EQ(openMessage(), "") << "no busy text";
  ASSERT_TRUE(sendOrder());
  EXPECT_EQ(link->count("110"), 2u);
  const std::string second = link->sentOf("110").back().reqno();
  EXPECT_NE(second, first);
  EXPECT_TRUE(form->isMoneyInFlight());
  EXPECT_TRUE(form->busyShown());

  form->results.clear();
  answer(110, first, "委托已提交，合同号:1");
  EXPECT_TRUE(form->isMoneyInFlight()) << "the first order's late answer is not the second's";
  EXPECT_EQ(form->results, std::vector<Answer>{Answer::Take}) << "but it is taken: its fate is told";
  EXPECT_TRUE(form->busyShown());
  answer(110, second, "委托已提交，合同号:2");
  EXPECT_FALSE(form->isMoneyInFlight());
  EXPECT_FALSE(form->busyShown());
  ASSERT_FALSE(form->results.empty());
  EXPECT_EQ(form->results.back(), Answer::Take);
}

TEST_F(MoneyRequestTest, AnAnswerWithNothingToReadLeavesTheRequestInFlightUntilItsTimeOut) {
  for (const bool formGone : {false, true}) {
    SCOPED_TRACE(formGone ? "the form has gone" : "the form listens");
    ASSERT_TRUE(sendOrder());
    const std::string reqno = link->sentOf("110").back().reqno();
    std::weak_ptr<qzrMoneyRequest> request = form->moneyRequest();
    if (formGone) {
      form->removeFromSuperview();
      form.reset();
    }
    // Nothing beyond its header: the body's one record repeats the header's, which is not
    // read (as a body that did not inflate gives the header alone).
    link->answer(110, {{"Reqno", reqno}}, reqno);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(openMessage(), "");
    ASSERT_FALSE(request.expired());
    EXPECT_TRUE(request.lock()->inFlight());
    if (!formGone) {
      EXPECT_TRUE(form->isMoneyInFlight());
      EXPECT_TRUE(form->busyShown());
    }
    sys::Clock::advance(qzrMoneyRequest::kAnswerTimeout);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(openMessage(), "委托结果未知，请查询当日委托后再操作");
    if (!formGone) {
      EXPECT_FALSE(form->isMoneyInFlight());
      EXPECT_EQ(form->refreshes, 1) << "what the order changed is asked again";
    }
    closeMessages();
    if (formGone) {
      form = std::make_shared<MoneyForm>();
      window->addSubview(form);
    }
  }
}

}  // namespace
