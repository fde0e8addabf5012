// The quote-link test double: requests are kept instead of sent, answers take the
// communication object's own answer path, ticks reach every listener.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "support/comm/quote_link_double.h"

namespace {

struct DoubleListener : qzrSocketDataDelegate {
  using qzrSocketDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    answers.push_back(std::make_shared<qzrNewMSParse>(*answer));
    return 0;
  }
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    ++ticks;
    return 0;
  }
  std::vector<std::shared_ptr<qzrNewMSParse>> answers;
  int ticks = 0;
};

class QuoteLinkDoubleTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    HomeTest::TearDown();
  }
};

TEST_F(QuoteLinkDoubleTest, KeepsRequestsWithHeaderFieldsAndMakesNoLink) {
  qzrtest::QuoteLinkDouble link;
  sys::Value dict = sys::Value::object();
  dict["StockCode"] = "600000";
  dict["Reqno"] = "77";
  EXPECT_EQ(link.comm().onSendDataAction("64", dict), 1u);
  sys::Value second = sys::Value::object();
  EXPECT_EQ(link.comm().onSendDataAction("20109", second), 2u);

  EXPECT_EQ(link.comm().dataSocket(), nullptr);
  ASSERT_EQ(link.sent().size(), 2u);
  const auto request = link.last("64");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("stockcode"), "600000");
  EXPECT_EQ(request->field("Action"), "64");
  EXPECT_EQ(request->reqno(), "77");
  // The header hooks ran before the request was kept.
  EXPECT_TRUE(request->has("TFrom"));
  EXPECT_TRUE(request->has("IphoneKey"));
  EXPECT_EQ(link.count("20109"), 1u);
  link.clear();
  EXPECT_TRUE(link.sent().empty());
}

// A test that reads a request that was never sent fails with the reason, and the program goes
// on with its other tests, instead of reading past the end of the record.
TEST_F(QuoteLinkDoubleTest, ReadingARequestNeverSentThrowsInsteadOfCrashing) {
  qzrtest::QuoteLinkDouble link;
  EXPECT_FALSE(link.last("64"));
  EXPECT_THROW((void)link.last("64")->field("StockCode"), std::out_of_range);
  EXPECT_THROW((void)*link.last("64"), std::out_of_range);
  EXPECT_THROW((void)link.sent().back(), std::out_of_range);
  EXPECT_THROW((void)link.sentOf("64").front(), std::out_of_range);
  sys::Value dict = sys::Value::object();
  link.comm().onSendDataAction("64", dict);
  EXPECT_EQ(link.sent().back().action, "64");
  EXPECT_THROW((void)link.sent()[1], std::out_of_range);
}

TEST_F(QuoteLinkDoubleTest, AnswersReachEveryListenerParsedOnTheMainLoop) {
  qzrtest::QuoteLinkDouble link;
  auto a = std::make_shared<DoubleListener>();
  auto b = std::make_shared<DoubleListener>();
  link.comm().addObj(a);
  link.comm().addObj(b);
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = qzrNewReqno::key(1234, 5);
  link.comm().onSendDataAction("64", dict);

  // Big enough to be compressed on the wire: the answer is opened by the link's own code.
  const std::string grid(4000, 'x');
  link.answer(*link.last("64"), {{"ErrorNo", "0"}, {"Grid", grid}, {"Name", "浦发银行"}});
  EXPECT_TRUE(a->answers.empty()) << "delivered only when the main loop runs";
  sys::MainLoop::shared().drain();

  for (const auto& listener : {a, b}) {
    ASSERT_EQ(listener->answers.size(), 1u);
    qzrNewMSParse& answer = *listener->answers[0];
    EXPECT_TRUE(answer.IsAction("64"));
    EXPECT_EQ(answer.GetReqno(), 5);
    EXPECT_TRUE(answer.IsIphoneKey(1234, 5));
    EXPECT_EQ(answer.GetByName("Grid").value_or(""), grid);
    EXPECT_EQ(answer.GetByName("Name").value_or(""), "浦发银行");
  }
}

TEST_F(QuoteLinkDoubleTest, TicksReachEveryListenerAndTheLinkComesBackAfterwards) {
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<DoubleListener>();
  {
    qzrtest::QuoteLinkDouble link(comm);
    comm->addObj(a);
    link.tick();
    link.tick();
    EXPECT_EQ(a->ticks, 2);
    // An answer posted after the object is gone is dropped quietly.
    link.answer(64, {{"ErrorNo", "0"}});
  }
  comm->removeObj(a.get());
  comm.reset();
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(a->answers.empty());
}

}  // namespace
