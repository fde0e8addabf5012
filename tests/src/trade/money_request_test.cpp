// The in-flight rule of the trade-form base on a stand-in trading link: one order, cancel or
// transfer at a time with the busy state, its answer taken once even when the form asked
// something else meanwhile, a send the link does not take said so, an answer that does not
// come said so after the time-out (on the virtual clock) with the form refreshed, and the
// answer of a form that has gone shown all the same.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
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
  bool sendOrder() {
    sys::Value fields = sys::Value::object();
    fields["StockCode"] = "600000";
    return form->SendMoneyRequest(qzrMoneyKind::Order, "110", fields);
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
