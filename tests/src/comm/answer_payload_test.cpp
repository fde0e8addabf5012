// Answer payloads on a link: heartbeat filter, token stored before decoding, dropped and
// header-only answers, and the token table shared by links on their own threads.
#include <gtest/gtest.h>

#include <thread>

#include "comm/data_ext.h"
#include "comm/qzr_link_token.h"
#include "wire_test_util.h"

using wiretest::payloadOf;
using wiretest::recordsOf;
using wiretest::Records;
using wiretest::u16;
using wiretest::u32;
using Kind = QzrAnswerDelivery::Kind;

namespace {

// The token table is shared by the whole process, so it is emptied before and after each test;
// otherwise a token left by one test could satisfy or break another test's check on the same link
// number.
class AnswerPayload : public ::testing::Test {
protected:
  void SetUp() override { QzrLinkTokenTable::shared().reset(); }
  void TearDown() override { QzrLinkTokenTable::shared().reset(); }
};

std::string answer(std::uint16_t action, std::string_view reqno, std::string_view token,
                   std::string_view records) {
  auto frame = qzrEncodeFrame({action, 77, reqno, token}, records);
  EXPECT_TRUE(frame);
  return payloadOf(*frame);
}

std::string payloadRecord(std::string_view k, std::string_view v) {
  std::string out;
  qzrAppendBodyRecord(out, k, v);
  return out;
}

}  // namespace

TEST_F(AnswerPayload, DeliversTheHeaderAsReceivedAndThePlainBody) {
  const std::string payload = answer(25026, "5=1=0=0=0=1.000", "T1", payloadRecord("Code", "600000"));
  QzrAnswerDelivery d = qzrReceiveAnswerPayload(payload, 16);
  ASSERT_EQ(d.kind, Kind::Deliver);
  EXPECT_EQ(d.action, 25026);
  const auto header = qzrParsePayloadHeader(payload);
  ASSERT_TRUE(header);
  // The delivered buffer is the received header, byte for byte, followed by the decoded body. The
  // header's bodyOffset therefore fits both the payload and the buffer.
  EXPECT_EQ(d.buffer.substr(0, header->bodyOffset), payload.substr(0, header->bodyOffset));
  EXPECT_EQ(recordsOf(std::string_view(d.buffer).substr(header->bodyOffset)), (Records{{"Code", "600000"}}));
  EXPECT_EQ(QzrLinkTokenTable::shared().token(16), "T1");
}

TEST_F(AnswerPayload, HeartbeatAnswerIsDroppedAndLeavesTheToken) {
  QzrLinkTokenTable::shared().setToken(1, "keep");
  EXPECT_EQ(qzrReceiveAnswerPayload(answer(46, "", "other", ""), 1).kind, Kind::Heartbeat);
  EXPECT_EQ(QzrLinkTokenTable::shared().token(1), "keep");
}

TEST_F(AnswerPayload, TokenIsStoredEvenWhenTheBodyFailsItsChecks) {
  std::string payload = answer(300, "", "fresh", payloadRecord("A", "1"));
  // The last byte belongs to the encoded body, so the header still parses while the body fails its
  // check. That separates storing the token from decoding.
  payload.back() = static_cast<char>(payload.back() ^ 0x55);
  QzrAnswerDelivery d = qzrReceiveAnswerPayload(payload, 8);
  EXPECT_EQ(d.kind, Kind::Dropped);
  EXPECT_TRUE(d.buffer.empty());
  EXPECT_EQ(QzrLinkTokenTable::shared().token(8), "fresh");
}

TEST_F(AnswerPayload, EmptyTokenClearsTheLinksTokenForTheNextRequest) {
  QzrLinkTokenTable::shared().setToken(4, "old");
  ASSERT_EQ(qzrReceiveAnswerPayload(answer(300, "", "", payloadRecord("A", "1")), 4).kind, Kind::Deliver);
  // hasEntry tells a token that was cleared by an answer from a link that never had one: the entry
  // remains, holding an empty string, and the next request frame carries that empty token.
  EXPECT_TRUE(QzrLinkTokenTable::shared().hasEntry(4));
  sys::Value request = {{"Action", "300"}};
  auto frame = qzrBuildRequestFrame(request, 4);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(qzrParsePayloadHeader(payloadOf(frame->bytes))->token.empty());

  QzrLinkTokenTable::shared().setToken(4, "new");
  frame = qzrBuildRequestFrame(request, 4);
  EXPECT_EQ(qzrParsePayloadHeader(payloadOf(frame->bytes))->token, "new");
}

TEST_F(AnswerPayload, FailedInflationYieldsTheHeaderAlone) {
  // 700 equal bytes go out compressed, and the header keeps the length before compression, 700.
  std::string payload = answer(300, "9=9", "t", std::string(700, 'q'));
  const auto header = qzrParsePayloadHeader(payload);
  ASSERT_TRUE(header);
  ASSERT_EQ(header->rawLength, 700u);
  // The raw length is the last four header bytes, just ahead of the body. Raising it to 701 leaves
  // the encoded body intact, so its checks pass and the length mismatch shows up at inflation.
  payload.replace(header->bodyOffset - 4, 4, u32(701));
  QzrAnswerDelivery d = qzrReceiveAnswerPayload(payload, 1);
  ASSERT_EQ(d.kind, Kind::Deliver);
  EXPECT_EQ(d.buffer, payload.substr(0, header->bodyOffset));
}

TEST_F(AnswerPayload, BadHeadersAreDroppedAndRawLengthAboveTheCapFaultsTheStream) {
  QzrLinkTokenTable::shared().setToken(1, "keep");
  EXPECT_EQ(qzrReceiveAnswerPayload("", 1).kind, Kind::Dropped);
  // The third field announces a reqno of 40 bytes but five follow, so the header cannot be parsed
  // and the stored token must stay.
  EXPECT_EQ(qzrReceiveAnswerPayload(u16(300) + u16(0) + u16(40) + "short", 1).kind, Kind::Dropped);
  EXPECT_EQ(QzrLinkTokenTable::shared().token(1), "keep");
  // A well-formed header with empty reqno and token, whose raw length is one above the cap. This
  // is reported as StreamFault and not as Dropped, so a caller can tell it from a single bad
  // answer.
  const std::string big = u16(300) + u16(0) + u16(0) + u16(0) + u32(kQzrMaxRawLength + 1) + qzrencodeddata("x");
  EXPECT_EQ(qzrReceiveAnswerPayload(big, 1).kind, Kind::StreamFault);
}

TEST_F(AnswerPayload, LinksKeepTheirOwnTokensUnderConcurrentAnswers) {
  // A failed ASSERT returns from this lambda alone: it ends that link's loop, and the joins below
  // still complete.
  auto run = [](int link, std::string prefix) {
    for (int i = 0; i < 300; ++i) {
      const std::string token = prefix + std::to_string(i);
      const auto frame = qzrEncodeFrame({300, 0, "", token}, payloadRecord("A", "1"));
      // Cuts off the six bytes ahead of the payload, the frame marker and the four-byte length.
      // The view points into frame, which lives until the end of the iteration.
      const QzrAnswerDelivery d = qzrReceiveAnswerPayload(std::string_view(*frame).substr(6), link);
      ASSERT_EQ(d.kind, Kind::Deliver);
      ASSERT_EQ(QzrLinkTokenTable::shared().token(link), token);
    }
  };
  std::thread a(run, 1, "trade-"), b(run, 16, "quote-");
  a.join();
  b.join();
  EXPECT_EQ(QzrLinkTokenTable::shared().token(1), "trade-299");
  EXPECT_EQ(QzrLinkTokenTable::shared().token(16), "quote-299");
}
