// qzr-sim against the client's frame code over loopback TCP: every fault mode, the
// heartbeat, link tokens, and answers routed by request number.
#include <gtest/gtest.h>

#include <random>

#include "comm/qzr_frame.h"
#include "comm/qzr_link_token.h"
#include "loopback_client.h"
#include "sim/engine/sim_request_log.h"
#include "sim/engine/simulator.h"

namespace {

using simtest::LoopbackClient;
using sim::Fault;

constexpr int kEcho = 9001;           // the tests' own action, added as a handler row
constexpr int kQuotesLinkType = 16;

// Answers with the request's number and text, and as many filler bytes as asked for.
sim::SimAnswer echo(const sim::SimRequest& request) {
  const int size = std::atoi(request.field("Size").c_str());
  std::string filler;
  for (int i = 0; i < size; ++i) {
    filler.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
  }
  return sim::SimAnswer()
      .set("ErrorNo", "0")
      .set("EchoReqno", request.reqno)
      .set("Echo", request.field("Text"))
      .set("Filler", filler);
}

class SimLoopbackTest : public ::testing::Test {
protected:
  void SetUp() override {
    QzrLinkTokenTable::shared().reset();
    simulator.addHandler({kEcho, "echo", echo});
    ASSERT_TRUE(simulator.startAllRoles());
    connect();
  }
  void TearDown() override { QzrLinkTokenTable::shared().reset(); }

  void connect() {
    ASSERT_TRUE(client->connect(simulator.port(sim::Role::Quotes)));
    auto id = simulator.waitForConnection(sim::Role::Quotes, connection_);
    ASSERT_TRUE(id.has_value());
    connection_ = *id;
  }
  sim::ConnectionId connection() const { return connection_; }

  std::string sendEcho(std::int32_t number, int size) {
    return client->send(kEcho, number,
                        {{"Size", std::to_string(size)}, {"Text", "req" + std::to_string(number)}});
  }

  // Checks that every answer routed to a request is that request's own answer: the
  // request number the server read, echoed in the body, is the one the answer was routed by.
  void expectEveryAnswerRoutedRight() {
    for (const auto& routed : client->routed()) {
      if (routed.number == 0) {
        continue;
      }
      auto echoed = routed.answer->GetByName("EchoReqno");
      ASSERT_TRUE(echoed.has_value());
      if (!echoed->empty()) {
        EXPECT_EQ(*echoed, client->outstandingReqno(routed.number));
        EXPECT_EQ(routed.answer->GetByName("Echo"), "req" + std::to_string(routed.number));
      }
    }
  }

  sim::ConnectionId connection_ = 0;
  sim::Simulator simulator;
  std::shared_ptr<LoopbackClient> client = LoopbackClient::create(kQuotesLinkType);
};

// What the client sees of the first of two answers when the server misbehaves on it.
enum class FirstAnswer {
  Answered,      // delivered to its request, intact
  Merged,        // delivered intact, in the same write as the second
  HeaderOnly,    // delivered to its request with no body fields
  Dropped,       // failed the body checks; nothing delivered
  Unmatched,     // delivered, but its number names no outstanding request
  Lost,          // never answered
  ClosedByPeer,  // the server closed the connection
  StreamFault,   // the announced length ends the stream; the client reconnects
  Twice,         // delivered to its request, intact, twice
};

struct FaultCase {
  Fault fault;
  FirstAnswer first;
};

constexpr FaultCase kFaultCases[] = {
    {Fault::None, FirstAnswer::Answered},
    {Fault::Close, FirstAnswer::ClosedByPeer},
    {Fault::Silent, FirstAnswer::Lost},
    {Fault::Noise, FirstAnswer::Answered},
    {Fault::Split, FirstAnswer::Answered},
    {Fault::Merge, FirstAnswer::Merged},
    {Fault::ZeroLength, FirstAnswer::Answered},
    {Fault::BadCheck, FirstAnswer::Dropped},
    {Fault::BadInflate, FirstAnswer::HeaderOnly},
    {Fault::Oversized, FirstAnswer::StreamFault},
    {Fault::WrongReqno, FirstAnswer::Unmatched},
    // The client routes by listener key and number; the time part is the requester's to check.
    {Fault::ReqnoTime, FirstAnswer::Answered},
    {Fault::Delay, FirstAnswer::Answered},  // no delay given: at once
    {Fault::Twice, FirstAnswer::Twice},
    {Fault::Lost, FirstAnswer::ClosedByPeer},
};

TEST(SimFaultCases, CoverEveryFault) {
  for (Fault fault : sim::allFaults()) {
    EXPECT_TRUE(std::any_of(std::begin(kFaultCases), std::end(kFaultCases),
                            [&](const FaultCase& c) { return c.fault == fault; }))
        << sim::faultName(fault);
  }
}

// The server misbehaves on the first answer only; the second must come through intact on
// the same connection (or, after a close or stream fault, on the next), and nothing may
// reach a request that did not ask for it. Small bodies go plain, large ones compressed.
TEST_F(SimLoopbackTest, EveryFaultModeLeavesTheClientRoutingRight) {
  std::int32_t number = 0;
  for (const FaultCase& c : kFaultCases) {
    for (int size : {0, 4000}) {
      SCOPED_TRACE(std::string(sim::faultName(c.fault)) + " size " + std::to_string(size));
      QzrLinkTokenTable::shared().reset();
      std::size_t logged = simulator.requests().size();
      int droppedBefore = client->dropped(), unmatchedBefore = client->unmatched();
      int disconnectsBefore = client->disconnects(), faultsBefore = client->streamFaults();
      simulator.faults().setForConnection(connection(), {c.fault, 1, kEcho});

      const std::int32_t first = ++number;
      sendEcho(first, size);
      ASSERT_TRUE(simulator.waitForRequests(logged + 1));
      switch (c.first) {
        case FirstAnswer::Answered:
        case FirstAnswer::HeaderOnly:
          ASSERT_TRUE(client->waitForAnswers(first));
          break;
        case FirstAnswer::Twice:
          ASSERT_TRUE(client->waitForAnswers(first, 2));
          break;
        case FirstAnswer::Dropped:
          ASSERT_TRUE(client->waitUntil([&] { return client->droppedLocked() > droppedBefore; }));
          break;
        case FirstAnswer::Unmatched:
          ASSERT_TRUE(
              client->waitUntil([&] { return client->unmatchedLocked() > unmatchedBefore; }));
          break;
        case FirstAnswer::ClosedByPeer:
        case FirstAnswer::StreamFault:
          ASSERT_TRUE(
              client->waitUntil([&] { return client->disconnectsLocked() > disconnectsBefore; }));
          connect();
          break;
        case FirstAnswer::Merged:
        case FirstAnswer::Lost:
          break;
      }
      const std::int32_t second = ++number;
      sendEcho(second, size);
      ASSERT_TRUE(client->waitForAnswers(second));
      if (c.first == FirstAnswer::Merged) {
        ASSERT_TRUE(client->waitForAnswers(first));
      }

      auto firstAnswers = client->answersTo(first);
      auto secondAnswers = client->answersTo(second);
      ASSERT_EQ(secondAnswers.size(), 1u);
      EXPECT_EQ(secondAnswers[0].answer->GetByName("Filler").value_or("?").size(), std::size_t(size));
      const bool delivered = c.first == FirstAnswer::Answered || c.first == FirstAnswer::Merged ||
                             c.first == FirstAnswer::HeaderOnly || c.first == FirstAnswer::Twice;
      ASSERT_EQ(firstAnswers.size(), delivered ? (c.first == FirstAnswer::Twice ? 2u : 1u) : 0u);
      if (c.first == FirstAnswer::HeaderOnly) {
        EXPECT_EQ(firstAnswers[0].answer->GetAction(), kEcho);
        EXPECT_EQ(firstAnswers[0].answer->GetByName("REQNO"), client->outstandingReqno(first));
        EXPECT_EQ(firstAnswers[0].answer->GetNSData("EchoReqno"), std::nullopt);
      } else if (delivered) {
        EXPECT_EQ(firstAnswers[0].answer->GetByName("Filler").value_or("?").size(), std::size_t(size));
      }
      EXPECT_EQ(client->dropped() - droppedBefore, c.first == FirstAnswer::Dropped ? 1 : 0);
      EXPECT_EQ(client->unmatched() - unmatchedBefore, c.first == FirstAnswer::Unmatched ? 1 : 0);
      EXPECT_EQ(client->streamFaults() - faultsBefore, c.first == FirstAnswer::StreamFault ? 1 : 0);

      // The link token: the client sends back the token of the last answer whose header it
      // read before the second request went out, also when that answer's body was bad.
      auto log = simulator.requests();
      const sim::RequestRecord& firstRecord = log[logged];
      const sim::RequestRecord& secondRecord = log.back();
      EXPECT_EQ(firstRecord.fault, c.fault);
      const bool tokenSeen = c.first == FirstAnswer::Answered || c.first == FirstAnswer::HeaderOnly ||
                             c.first == FirstAnswer::Dropped || c.first == FirstAnswer::Unmatched ||
                             c.first == FirstAnswer::Twice;
      EXPECT_EQ(secondRecord.request.token, tokenSeen ? firstRecord.answerToken : "");
      // The request log says whether an answer left at all.
      const bool neverSent = c.fault == sim::Fault::Lost || c.fault == sim::Fault::Close || c.fault == sim::Fault::Silent;
      EXPECT_NE(sim::requestLogLine(firstRecord).find(neverSent ? "answered=no" : "answered=yes"), std::string::npos)
          << sim::requestLogLine(firstRecord);
    }
  }
  expectEveryAnswerRoutedRight();
}

// Many requests in flight, each answer with a fault drawn at random: whatever arrives is
// routed only by the number it carries, and every request gets at most one answer.
TEST_F(SimLoopbackTest, RandomFaultsNeverMisrouteAnswers) {
  const Fault kinds[] = {Fault::None,  Fault::None,      Fault::Noise,    Fault::Split,
                         Fault::Merge, Fault::ZeroLength, Fault::BadCheck, Fault::BadInflate,
                         Fault::WrongReqno, Fault::Silent};
  std::mt19937 random(20131);
  std::map<std::int32_t, Fault> applied;
  for (std::int32_t number = 1; number <= 150; ++number) {
    Fault fault = kinds[random() % std::size(kinds)];
    simulator.faults().setForConnection(connection(), {fault, 1, kEcho});
    sendEcho(number, static_cast<int>(random() % 3) * 700);
    ASSERT_TRUE(simulator.waitForRequests(static_cast<std::size_t>(number)));
    applied[number] = fault;
  }
  const std::int32_t last = 151;
  sendEcho(last, 10);
  ASSERT_TRUE(client->waitForAnswers(last));

  int wrong = 0;
  for (const auto& [number, fault] : applied) {
    SCOPED_TRACE("request " + std::to_string(number) + " " + std::string(sim::faultName(fault)));
    auto answers = client->answersTo(number);
    switch (fault) {
      case Fault::BadCheck:
      case Fault::Silent:
      case Fault::WrongReqno:
        EXPECT_TRUE(answers.empty());
        wrong += fault == Fault::WrongReqno;
        break;
      case Fault::BadInflate:
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].answer->GetNSData("EchoReqno"), std::nullopt);
        break;
      default:
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].answer->GetByName("EchoReqno"), client->outstandingReqno(number));
        break;
    }
  }
  EXPECT_EQ(client->unmatched(), wrong);
  EXPECT_EQ(client->streamFaults(), 0);
  expectEveryAnswerRoutedRight();
}

TEST_F(SimLoopbackTest, HeartbeatIsAnsweredWithItsNumberAndTheTokenUnchanged) {
  client->send(kEcho, 1, {{"Text", "req1"}});
  ASSERT_TRUE(client->waitForAnswers(1));
  const std::string token = QzrLinkTokenTable::shared().token(kQuotesLinkType);
  ASSERT_FALSE(token.empty());

  client->send(kQzrHeartbeatAction, 2);
  ASSERT_TRUE(client->waitUntil([&] { return client->heartbeatsLocked() == 1; }));
  auto log = simulator.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].request.action, kQzrHeartbeatAction);
  EXPECT_EQ(log[1].request.token, token);
  EXPECT_EQ(log[1].answerToken, token);
  EXPECT_TRUE(client->answersTo(2).empty());
}

TEST_F(SimLoopbackTest, EveryAnswerCarriesANewTokenThatTheClientSendsBack) {
  for (std::int32_t number = 1; number <= 3; ++number) {
    client->send(kEcho, number, {{"Text", "req" + std::to_string(number)}});
    ASSERT_TRUE(client->waitForAnswers(number));
  }
  auto log = simulator.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].request.token, "");
  EXPECT_NE(log[0].answerToken, log[1].answerToken);
  EXPECT_NE(log[1].answerToken, log[2].answerToken);
  for (std::size_t i = 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i].request.token, log[i - 1].answerToken);
    EXPECT_EQ(log[i].lastIssuedToken, log[i - 1].answerToken);
  }
  EXPECT_EQ(QzrLinkTokenTable::shared().token(kQuotesLinkType), log[2].answerToken);
}

TEST_F(SimLoopbackTest, AnswersFromTheTableAndAnErrorForUnknownActions) {
  client->send(41040, 1, {{"Grid", "report"}});
  client->send(12345, 2);
  ASSERT_TRUE(client->waitForAnswers(1));
  ASSERT_TRUE(client->waitForAnswers(2));
  auto& report = *client->answersTo(1)[0].answer;
  EXPECT_EQ(report.GetAction(), 41040);
  EXPECT_EQ(report.GetErrorNo(), 0);
  auto& unknown = *client->answersTo(2)[0].answer;
  EXPECT_EQ(unknown.GetAction(), 12345);
  EXPECT_EQ(unknown.GetErrorNo(), -1);
  EXPECT_FALSE(unknown.GetErrorMessage().value_or("").empty());
  auto log = simulator.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].request.field("grid"), "report");
}

TEST_F(SimLoopbackTest, RoleAndGlobalRulesReachConnectionsAndRunOut) {
  simulator.faults().setForRole(sim::Role::Quotes, {Fault::Silent, 2, 0});
  simulator.faults().setGlobal({Fault::WrongReqno, 1, 0});
  for (std::int32_t number = 1; number <= 4; ++number) {
    sendEcho(number, 0);
  }
  ASSERT_TRUE(client->waitForAnswers(4));
  auto log = simulator.requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].fault, Fault::Silent);
  EXPECT_EQ(log[1].fault, Fault::Silent);
  EXPECT_EQ(log[2].fault, Fault::WrongReqno);
  EXPECT_EQ(log[3].fault, Fault::None);
  EXPECT_EQ(client->unmatched(), 1);
  EXPECT_TRUE(client->answersTo(3).empty());
}

TEST_F(SimLoopbackTest, StopClosesConnectionsAndListeners) {
  const int port = simulator.port(sim::Role::Quotes);
  simulator.stop();
  ASSERT_TRUE(client->waitUntil([&] { return client->disconnectsLocked() == 1; }));
  EXPECT_EQ(simulator.port(sim::Role::Quotes), 0);
  EXPECT_TRUE(simulator.connections(sim::Role::Quotes).empty());
  // Listening again on the same port works at once.
  ASSERT_TRUE(simulator.start({{sim::Role::Quotes, port}}));
  EXPECT_EQ(simulator.port(sim::Role::Quotes), port);
  connect();
  sendEcho(1, 0);
  EXPECT_TRUE(client->waitForAnswers(1));
}

TEST_F(SimLoopbackTest, ServerSideCloseReachesTheClient) {
  simulator.closeConnection(connection());
  ASSERT_TRUE(client->waitUntil([&] { return client->disconnectsLocked() == 1; }));
  EXPECT_TRUE(simulator.waitForConnectionCount(sim::Role::Quotes, 0));
}

}  // namespace
